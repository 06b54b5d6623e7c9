#pragma once
// oCMOB: the static game object a player can focus, with a display name looked up in the
// scripts ("MOBNAME_" constants), an owner, a sound material and a destroyed look. oCMobMsg: the
// message that starts, changes and ends the use of interactive objects. Main thread only.

#include <cstdint>

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/world/zEventMessage.h"
#include "game/items/oVob.h"

class oCNpc;
class zCModel;

class oCMOB : public oCVob {
    zCLASS_DECLARATION(oCMOB)
public:
    oCMOB();
    ~oCMOB() override;

    // ---- operations added to the game vob, in slot order ----
    // Binds the display-name constant (the script symbol of the name); focusName stays.
    virtual void SetName(const zSTRING& name);
    // The display-name constant's text; empty without one.
    virtual zSTRING GetName();
    virtual zCModel* GetModel();
    // The kind of object: its visual's name before the first "_"; empty without one.
    virtual zSTRING GetScemeName();
    // Breaks the object once: sound, dust, then the destroyed visual or out of the world.
    virtual void Destroy();
    virtual int AllowDiscardingOfSubtree() { return 1; }

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    void OnDamage(zCVob*, zCVob*, float, int, const zVEC3&) override {}
    void OnMessage(zCEventMessage*, zCVob*) override {}
    int CanThisCollideWith(zCVob* vob) override;
    void SetVisual(zCVisual* visual) override;
    void SetVisual(const zSTRING& name) override { zCVob::SetVisual(name); }
    int IsOwnedByGuild(int guild) override;
    int IsOwnedByNpc(int instance) override;
    void GetSoundMaterial_AM(int& medium, int& material, int) override;
    void SetSoundMaterial(oTSndMaterial mat) override { soundMaterial = static_cast<unsigned>(mat) & 7; }
    oTSndMaterial GetSoundMaterial() override { return static_cast<oTSndMaterial>(soundMaterial); }

    void SetMoveable(int on) { moveable = on ? -1 : 0; }
    int IsMoveable() const { return moveable ? 1 : 0; }
    // Stores both names and resolves them: the owner's symbol index, the guild constant's value.
    void SetOwner(const zSTRING& ownerName, const zSTRING& guildName);
    void SetOwner(int index, int guild) { ownerIndex = index, ownerGuildValue = guild; }
    int IsOwner(oCNpc* npc);
    void Hit(int) {}
    void InsertInIgnoreList(zCVob* vob);
    void RemoveFromIgnoreList(zCVob* vob);

    // The display-name constant a stored focus name binds ("Dark-Chest": "MOBNAME_DARK_CHEST").
    static zSTRING MakeNameConstant(const zSTRING& focusName);
    // Appends the constant to "MOBSI.D" in the script directory once per run (developer switch).
    static void WriteNameConstant(const zSTRING& constant, const zSTRING& focusName);

    zSTRING focusName;
    std::int32_t hitpoints : 12 = 10;
    std::int32_t damage : 12 = 0;
    // Signed one-bit flags: set reads -1, which the archive stores.
    std::int32_t isDestroyed : 1 = 0;
    std::int32_t moveable : 1 = 0;
    std::int32_t takeable : 1 = 0;
    std::int32_t focusOverride : 1 = 0;
    std::uint32_t soundMaterial : 3 = SND_MAT_WOOD;
    zSTRING visualDestroyed;
    zSTRING owner;
    zSTRING ownerGuild;
    int ownerIndex = -1;
    int ownerGuildValue = -1;
    int focusNameIndex = -1;
    zCList<zCVob> ignoreVobList; // no references

    // 1: stored focus names become "MOBNAME_" constants; 0: bound as stored.
    static int mobNameConv;
    // Developer switch for the "MOBSI.D" writer; nothing in the program sets it.
    static int mobSaveConv;
    static zCArray<zSTRING> mobList;
};

class oCMobMsg : public zCEventMessage {
    zCLASS_DECLARATION(oCMobMsg)
public:
    enum TMobMsgSubType : std::uint16_t {
        EV_STARTINTERACTION = 0,
        EV_STARTSTATECHANGE = 1,
        EV_ENDINTERACTION = 2,
        EV_UNLOCK = 3,
        EV_LOCK = 4,
        EV_CALLSCRIPT = 5
    };
    oCMobMsg() = default;
    oCMobMsg(TMobMsgSubType sub, oCNpc* npc) : zCEventMessage(sub), npc(npc) {}
    // Only the lowest bit of flag counts.
    oCMobMsg(TMobMsgSubType sub, oCNpc* npc, int flag) : zCEventMessage(sub), npc(npc), flag(flag & 1) {}
    // A state change from one state to another (-1: the character leaves the object).
    oCMobMsg(TMobMsgSubType sub, oCNpc* npc, int from, int to)
        : zCEventMessage(sub), npc(npc), from(from), to(to) {}

    int IsNetRelevant() override { return 1; }
    int MD_GetNumOfSubTypes() override { return 5; }
    zSTRING MD_GetSubTypeString(int index) override;
    void Pack(zCBuffer& buffer, zCEventManager* em) override;
    void Unpack(zCBuffer& buffer, zCEventManager* em) override;

    oCNpc* npc = nullptr; // no reference
    int from = 0;
    std::int32_t to : 31 = 0;
    // EV_UNLOCK: set picks to the left.
    std::uint32_t flag : 1 = 0;
};

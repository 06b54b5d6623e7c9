#pragma once
// The character messages: what a character is asked to do over time (move, handle weapons,
// attack, use items and mobs, start states, talk and play animations, cast, take damage),
// queued on its event manager and carried out by oCNpc::OnMessage. oCNpcMessage is the common
// base; each class names its sub-types, the traits the event manager asks for, its archive
// entries, its packed form and its editor descriptions. Vob references in messages are plain
// pointers, except that a vob an archive read gave a message is held by it until it dies.
// Reference counted; main thread only.

#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/world/zEventMessage.h"
#include "game/npc/oDamageDescriptor.h"

#include <cstdint>

class zCRoute;
class zCVob;
class oCNpc;

class oCNpcMessage : public zCEventMessage {
    zCLASS_DECLARATION(oCNpcMessage)
public:
    oCNpcMessage() = default;
    explicit oCNpcMessage(std::uint16_t subType) : zCEventMessage(subType) {}
    // Gives up the vob an archive read left it.
    ~oCNpcMessage() override;

    // Sub-type, then in save games the flags "highPriority", "inUse", "deleted".
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;

    int IsOverlay() override { return 0; }
    int IsNetRelevant() override { return 0; }
    int IsHighPriority() override { return highPriority; }
    int IsJob() override { return 1; }
    int GetIgnoreCutsceneMode() override { return 0; }
    void Delete() override { deleted = 1; }
    int IsDeleteable() override { return 1; }
    int IsDeleted() override { return deleted; }

    virtual void SetInUse(int on) { inUse = on & 1; }
    virtual int IsInUse() { return inUse; }
    virtual void SetHighPriority(int on) { highPriority = on & 1; }

    zSTRING targetVobName;
    std::uint32_t highPriority : 1 = 0;
    std::uint32_t deleted : 1 = 0;
    std::uint32_t inUse : 1 = 0;

protected:
    // An object from the archive under name: a vob (the read's reference is kept until the
    // message dies, so that a vob only the archive knew stays valid), else null.
    zCVob* ReadVobReference(zCArchiver& arc, const char* name);

private:
    zCObject* m_readReference = nullptr;
};

// ---- movement ------------------------------------------------------------------------------

class oCMsgMovement : public oCNpcMessage {
    zCLASS_DECLARATION(oCMsgMovement)
public:
    enum TMovementSubType : std::uint16_t {
        EV_ROBUSTTRACE,
        EV_GOTOPOS,
        EV_GOTOVOB,
        EV_GOROUTE,
        EV_TURN,
        EV_TURNTOPOS,
        EV_TURNTOVOB,
        EV_TURNAWAY,
        EV_JUMP,
        EV_SETWALKMODE,
        EV_WHIRLAROUND,
        EV_STANDUP,
        EV_CANSEENPC,
        EV_STRAFE,
        EV_GOTOFP,
        EV_DODGE,
        EV_BEAMTO,
        EV_ALIGNTOFP,
        EV_MOVE_MAX
    };

    oCMsgMovement() = default;
    oCMsgMovement(TMovementSubType sub, const zSTRING& name) : oCNpcMessage(sub), targetName(name) {}
    // Keeps the vob's position of this moment in targetPos.
    oCMsgMovement(TMovementSubType sub, zCVob* vob);
    oCMsgMovement(TMovementSubType sub, const zVEC3& pos) : oCNpcMessage(sub), targetPos(pos) {}
    oCMsgMovement(TMovementSubType sub, float angle) : oCNpcMessage(sub), angle(angle) {}
    oCMsgMovement(TMovementSubType sub, int mode) : oCNpcMessage(sub), targetMode(mode) {}
    // Deletes the route.
    ~oCMsgMovement() override;

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    int MD_GetNumOfSubTypes() override { return EV_MOVE_MAX; }
    zSTRING MD_GetSubTypeString(int index) override;
    zSTRING MD_GetVobRefName() override;
    void MD_SetVobRefName(const zSTRING& name) override { targetVobName = name; }
    void MD_SetVobParam(zCVob* vob) override { targetVob = vob; }
    zTTimeBehavior MD_GetTimeBehavior() override;
    float MD_GetMinTime() override { return 3.0f; }

    // Deletes the route the message owns and keeps the new one.
    void SetRoute(zCRoute* newRoute);

    zSTRING targetName;
    zCRoute* route = nullptr; // owned
    zCVob* targetVob = nullptr;
    zVEC3 targetPos;
    float angle = 0;
    float timer = 0;
    int targetMode = 0;
    int ani = -1;
};

// ---- weapons -------------------------------------------------------------------------------

class oCMsgWeapon : public oCNpcMessage {
    zCLASS_DECLARATION(oCMsgWeapon)
public:
    enum TWeaponSubType : std::uint16_t {
        EV_DRAWWEAPON,
        EV_DRAWWEAPON1,
        EV_DRAWWEAPON2,
        EV_REMOVEWEAPON,
        EV_REMOVEWEAPON1,
        EV_REMOVEWEAPON2,
        EV_CHOOSEWEAPON,
        EV_FORCEREMOVEWEAPON,
        EV_ATTACK,
        EV_EQUIPBESTWEAPON,
        EV_EQUIPBESTARMOR,
        EV_UNEQUIPWEAPONS,
        EV_UNEQUIPARMOR,
        EV_EQUIPARMOR,
        EV_WEAPON_MAX
    };

    oCMsgWeapon() = default;
    // useFist: its lowest bit.
    oCMsgWeapon(TWeaponSubType sub, int targetMode, int useFist)
        : oCNpcMessage(sub), targetMode(targetMode), useFist(static_cast<std::uint32_t>(useFist) & 1) {}

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    int MD_GetNumOfSubTypes() override { return EV_WEAPON_MAX; }
    zSTRING MD_GetSubTypeString(int index) override;
    zTTimeBehavior MD_GetTimeBehavior() override { return TBZero; }
    float MD_GetMinTime() override { return 0.0f; }

    int targetMode = 0;
    std::uint32_t duringRun : 1 = 0;
    std::uint32_t initDone : 1 = 0;
    std::uint32_t firstTime : 1 = 1;
    std::uint32_t useFist : 1 = 0;
    std::uint32_t showMagicCircle : 1 = 1;
    int ani = -1;
};

// ---- attacks -------------------------------------------------------------------------------

class oCMsgAttack : public oCNpcMessage {
    zCLASS_DECLARATION(oCMsgAttack)
public:
    enum TAttackSubType : std::uint16_t {
        EV_ATTACKFORWARD,
        EV_ATTACKLEFT,
        EV_ATTACKRIGHT,
        EV_ATTACKRUN,
        EV_ATTACKFINISH,
        EV_PARADE,
        EV_AIMAT,
        EV_SHOOTAT,
        EV_STOPAIM,
        EV_DEFEND,
        EV_ATTACKBOW,   // no name
        EV_ATTACKMAGIC, // no name
        EV_ATTACK_MAX
    };

    oCMsgAttack() = default;
    oCMsgAttack(TAttackSubType sub, int hitAni, int combo)
        : oCNpcMessage(sub), combo(combo), hitAni(hitAni) {}
    oCMsgAttack(TAttackSubType sub, zCVob* target, float aimTime)
        : oCNpcMessage(sub), target(target), aimTime(aimTime) {}

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    int IsOverlay() override { return subType == EV_AIMAT || subType == EV_DEFEND; }
    int IsNetRelevant() override { return 1; }
    int MD_GetNumOfSubTypes() override { return EV_ATTACK_MAX; }
    zSTRING MD_GetSubTypeString(int index) override;
    // combo, enableNextHit (0 or -1), aimTime, the name of hitAni in the host's model.
    void Pack(zCBuffer& buffer, zCEventManager* em) override;
    void Unpack(zCBuffer& buffer, zCEventManager* em) override;

    int combo = 0;
    zCVob* target = nullptr;
    int hitAni = -1;
    float aimTime = 0; // ms
    std::uint32_t enableNextHit : 1 = 0;
    std::uint32_t finishStarted : 1 = 0;
};

// ---- drinking ------------------------------------------------------------------------------

class oCMsgUseItem : public oCNpcMessage {
    zCLASS_DECLARATION(oCMsgUseItem)
public:
    enum TUseItemSubType : std::uint16_t { EV_DRINK, EV_USEITEM_MAX };

    oCMsgUseItem() = default;
    oCMsgUseItem(TUseItemSubType sub, zCVob* item) : oCNpcMessage(sub), item(item), ani(0) {}

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    int IsNetRelevant() override { return 1; }
    int MD_GetNumOfSubTypes() override { return 0; }
    zSTRING MD_GetSubTypeString(int) override { return zSTRING(); }
    // The item reference and state.
    void Pack(zCBuffer& buffer, zCEventManager* em) override;
    void Unpack(zCBuffer& buffer, zCEventManager* em) override;

    zCVob* item = nullptr;
    int ani = -1;
    int state = 0;
};

// ---- states --------------------------------------------------------------------------------

class oCMsgState : public oCNpcMessage {
    zCLASS_DECLARATION(oCMsgState)
public:
    enum TStateSubType : std::uint16_t {
        EV_STARTSTATE,
        EV_WAIT,
        EV_SETNPCSTOSTATE,
        EV_SETTIME,
        EV_APPLYTIMEDOVERLAY,
        EV_STATE_MAX
    };

    oCMsgState() = default;
    oCMsgState(TStateSubType sub, float time) : oCNpcMessage(sub), time(time) {}
    oCMsgState(TStateSubType sub, int function) : oCNpcMessage(sub), function(function) {}
    // endOldState: its lowest bit.
    oCMsgState(TStateSubType sub, int function, int endOldState, const zSTRING& wp)
        : oCNpcMessage(sub), function(function), wp(wp),
          endOldState(static_cast<std::uint32_t>(endOldState) & 1) {}

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    int IsOverlay() override { return subType == EV_APPLYTIMEDOVERLAY; }
    int MD_GetNumOfSubTypes() override { return EV_STATE_MAX; }
    zSTRING MD_GetSubTypeString(int index) override;
    zTTimeBehavior MD_GetTimeBehavior() override { return TBFix; }
    float MD_GetMinTime() override;

    int function = -1; // script function; the hour of EV_SETTIME
    int minute = 0;    // the minute of EV_SETTIME; the radius (cm) of EV_SETNPCSTOSTATE
    zSTRING wp;
    float time = 0; // ms
    oCNpc* other = nullptr;
    oCNpc* victim = nullptr;
    std::uint32_t endOldState : 1 = 0;
    std::uint32_t inRoutine : 1 = 0;
};

// ---- manipulation --------------------------------------------------------------------------

class oCMsgManipulate : public oCNpcMessage {
    zCLASS_DECLARATION(oCMsgManipulate)
public:
    enum TManipulateSubType : std::uint16_t {
        EV_TAKEVOB,
        EV_DROPVOB,
        EV_THROWVOB,
        EV_EXCHANGE,
        EV_USEMOB,
        EV_USEITEM,
        EV_INSERTINTERACTITEM,
        EV_REMOVEINTERACTITEM,
        EV_CREATEINTERACTITEM,
        EV_DESTROYINTERACTITEM,
        EV_PLACEINTERACTITEM,
        EV_EXCHANGEINTERACTITEM,
        EV_USEMOBWITHITEM,
        EV_CALLSCRIPT,
        EV_EQUIPITEM,
        EV_USEITEMTOSTATE,
        EV_TAKEMOB,
        EV_DROPMOB,
        EV_MANIP_MAX
    };

    oCMsgManipulate() = default;
    explicit oCMsgManipulate(TManipulateSubType sub) : oCNpcMessage(sub) {}
    oCMsgManipulate(TManipulateSubType sub, zCVob* vob) : oCNpcMessage(sub), targetVob(vob) {}
    oCMsgManipulate(TManipulateSubType sub, int state) : oCNpcMessage(sub), targetState(state) {}
    oCMsgManipulate(TManipulateSubType sub, const zSTRING& scheme, int state)
        : oCNpcMessage(sub), schemeName(scheme), targetState(state) {}
    oCMsgManipulate(TManipulateSubType sub, zCVob* vob, int state)
        : oCNpcMessage(sub), targetVob(vob), targetState(state) {}
    // targetState 0.
    oCMsgManipulate(TManipulateSubType sub, const zSTRING& scheme, const zSTRING& slot)
        : oCNpcMessage(sub), schemeName(scheme), slot(slot), targetState(0) {}

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    int IsNetRelevant() override { return subType >= EV_INSERTINTERACTITEM && subType <= EV_EQUIPITEM; }
    int MD_GetNumOfSubTypes() override { return EV_MANIP_MAX; }
    zSTRING MD_GetSubTypeString(int index) override;
    zSTRING MD_GetVobRefName() override;
    void MD_SetVobRefName(const zSTRING& name) override { targetVobName = name; }
    void MD_SetVobParam(zCVob* vob) override { targetVob = vob; }
    zTTimeBehavior MD_GetTimeBehavior() override;
    float MD_GetMinTime() override { return 6.0f; }
    // Sub-type (2 bytes), schemeName, slot, targetVob, targetState, stateEffectCalled.
    void Pack(zCBuffer& buffer, zCEventManager* em) override;
    void Unpack(zCBuffer& buffer, zCEventManager* em) override;

    zSTRING schemeName;
    zSTRING slot;
    zCVob* targetVob = nullptr;
    int stateEffectCalled = 0;
    float aniCombY = 0.5f;
    int targetState = -1;
};

// ---- conversation, animations and sounds ----------------------------------------------------

class oCMsgConversation : public oCNpcMessage {
    zCLASS_DECLARATION(oCMsgConversation)
public:
    enum TConversationSubType : std::uint16_t {
        EV_PLAYANISOUND,
        EV_PLAYANI,
        EV_PLAYSOUND,
        EV_LOOKAT,
        EV_OUTPUT,
        EV_OUTPUTSVM,
        EV_CUTSCENE,
        EV_WAITTILLEND,
        EV_ASK,
        EV_WAITFORQUESTION,
        EV_STOPLOOKAT,
        EV_STOPPOINTAT,
        EV_POINTAT,
        EV_QUICKLOOK,
        EV_PLAYANI_NOOVERLAY,
        EV_PLAYANI_FACE,
        EV_PROCESSINFOS,
        EV_STOPPROCESSINFOS,
        EV_OUTPUTSVM_OVERLAY,
        EV_SNDPLAY,
        EV_SNDPLAY3D,   // no name
        EV_PRINTSCREEN, // no name
        EV_STARTFX,     // no name
        EV_STOPFX,      // no name
        EV_CONV_MAX
    };

    oCMsgConversation() = default;
    explicit oCMsgConversation(TConversationSubType sub) : oCNpcMessage(sub) {}
    oCMsgConversation(TConversationSubType sub, const zSTRING& name) : oCNpcMessage(sub), name(name) {}
    oCMsgConversation(TConversationSubType sub, const zSTRING& name, const zSTRING& text)
        : oCNpcMessage(sub), text(text), name(name) {}
    oCMsgConversation(TConversationSubType sub, zCVob* vob) : oCNpcMessage(sub), targetVob(vob) {}
    // The question form.
    oCMsgConversation(TConversationSubType sub, int paramA, int paramB, float timer)
        : oCNpcMessage(sub), timer(timer), paramB(paramB), paramA(paramA) {}

    // A wait lets go of its watched message.
    ~oCMsgConversation() override;
    // The message a wait (EV_WAITTILLEND) watches, held by one reference, so that a freed and
    // reused message can neither prolong nor end the wait.
    void SetWatchedMessage(zCEventMessage* msg);

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    int IsOverlay() override;
    // EV_PROCESSINFOS stays while the dialogue runs.
    void Delete() override;
    int MD_GetNumOfSubTypes() override { return EV_CONV_MAX; }
    zSTRING MD_GetSubTypeString(int index) override;
    zSTRING MD_GetVobRefName() override { return targetVobName; }
    void MD_SetVobRefName(const zSTRING& n) override { targetVobName = n; }
    void MD_SetVobParam(zCVob* vob) override { targetVob = vob; }
    zTTimeBehavior MD_GetTimeBehavior() override;
    float MD_GetMinTime() override;

    zSTRING text;
    zSTRING name;
    zCVob* targetVob = nullptr;
    zVEC3 targetPos;
    int ani = -1;
    zCObject* refObject = nullptr;
    int handle = 0;
    float timer = 0;
    int number = -1;
    int paramB = 0;
    int paramA = 0;
};

// ---- magic ---------------------------------------------------------------------------------

class oCMsgMagic : public oCNpcMessage {
    zCLASS_DECLARATION(oCMsgMagic)
public:
    enum TConversationSubType : std::uint16_t {
        EV_OPEN,
        EV_CLOSE,
        EV_MOVE,
        EV_INVEST,
        EV_CAST,
        EV_SETLEVEL,
        EV_SHOWSYMBOL,
        EV_SETFRONTSPELL,
        EV_CASTSPELL,
        EV_READY,
        EV_UNREADY,
        EV_MAGIC_MAX
    };

    oCMsgMagic() = default;
    explicit oCMsgMagic(TConversationSubType sub) : oCNpcMessage(sub) {}
    oCMsgMagic(TConversationSubType sub, int what, int removeSymbol)
        : oCNpcMessage(sub), what(what), removeSymbol(removeSymbol) {}

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    // Only casting is a job; everything else goes first, whatever the flag says.
    int IsJob() override { return subType == EV_CASTSPELL; }
    int IsHighPriority() override { return subType != EV_CASTSPELL; }
    int MD_GetNumOfSubTypes() override { return EV_MAGIC_MAX; }
    zSTRING MD_GetSubTypeString(int index) override;
    // Sub-type (2 bytes), what, removeSymbol, level, manaInvested, investParam, activeSpell,
    // target, targetPos.
    void Pack(zCBuffer& buffer, zCEventManager* em) override;
    void Unpack(zCBuffer& buffer, zCEventManager* em) override;

    int what = 0;
    int level = 0;
    int removeSymbol = 0;
    int manaInvested = 0;
    int investParam = 0;
    zCVob* target = nullptr;
    zVEC3 targetPos;
    int activeSpell = 0;
};

// ---- damage --------------------------------------------------------------------------------

class oCMsgDamage : public oCNpcMessage {
    zCLASS_DECLARATION(oCMsgDamage)
public:
    enum TDamageSubType : std::uint16_t { EV_DAMAGE_ONCE, EV_DAMAGE_PER_FRAME, EV_DAMAGE_MAX };

    oCMsgDamage() = default;
    explicit oCMsgDamage(TDamageSubType sub) : oCNpcMessage(sub) {}
    // A copy of the descriptor (with its effect references).
    oCMsgDamage(TDamageSubType sub, const oCNpc::oSDamageDescriptor& desc)
        : oCNpcMessage(sub), damage_descriptor(desc) {}

    // The descriptor as one raw block of 208 bytes under "damage_descriptor".
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    int IsOverlay() override { return subType == EV_DAMAGE_PER_FRAME; }
    int IsNetRelevant() override { return 1; }
    // Asking makes it so.
    int IsHighPriority() override {
        highPriority = 1;
        return 1;
    }
    int IsDeleteable() override { return 0; }
    int MD_GetNumOfSubTypes() override { return EV_DAMAGE_MAX; }
    zSTRING MD_GetSubTypeString(int index) override;

    oCNpc::oSDamageDescriptor damage_descriptor;
};

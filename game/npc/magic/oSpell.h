#pragma once
// One castable spell of one character: its id, the values the scripts give that id (the 48-byte
// script block), the mana invested, a status the scripts drive, and the visual effect that shows
// it in the hand, while investing and when cast. The spell book owns it and replaces it after
// every cast, stop and kill. Never archived: save games rebuild spells from the items.

#include "engine/base/zHookAbsent.h"
#include "engine/base/zObject.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"

#include <cstdint>

class oCNpc;
class oCVisualFX;
class zCVob;

// The values the script instance "SPELL_" + name writes, in this order (48 bytes).
struct oTSpellScript {
    float manaIntervalMs = 2000.0f;
    std::int32_t effectDamage = 0;
    std::int32_t effectDamageType = 4;
    std::int32_t category = 0;
    std::int32_t faceEnemyWhileHeld = 1;
    std::int32_t retargetWhileInvesting = 1;
    std::int32_t multiTarget = 0;
    std::int32_t targetMode = 4;
    std::int32_t targetTypeMask = 4;
    std::int32_t targetRangeCm = 10000;
    std::int32_t targetMaxAzimuth = 180;
    std::int32_t targetMaxElevation = 90;
};
static_assert(sizeof(oTSpellScript) == 48);

// What a transformation needs of the session, an upward table: oCWorld::CreateVob of a character
// of the script instance (one reference for the caller, or null). It starts as zHookAbsent, which
// makes none, so no transformation can start; S_SetHooks keeps that for an entry given as null.
struct oTSpellHooks {
    oCNpc* (*createNpc)(int instance) = &zHookAbsent;
};

class oCSpell : public zCObject {
    zCLASS_DECLARATION(oCSpell)
public:
    enum : int {
        SPL_STATUS_DONTINVEST = 0,
        SPL_STATUS_CANINVEST = 1,
        SPL_STATUS_CAST = 2,
        SPL_STATUS_STOP = 3,
        SPL_STATUS_NEXTLEVEL = 4,
        SPL_STATUS_FORCEINVEST = 65536
    };
    static constexpr int kNoKey = 32565;

    oCSpell();
    explicit oCSpell(int id);
    ~oCSpell() override;

    void InitValues(int id);
    static zSTRING GetSpellInstanceName(int id);
    void InitByScript(const zSTRING& name);
    oCVisualFX* CreateEffect();
    void SetEnabled(int on);
    int GetEnabled() const { return enabled; }

    // ---- aiming, investing, casting (through the book) ----
    virtual void Setup(zCVob* caster, zCVob* target, int force);
    virtual int IsValidTarget(zCVob* vob);
    // Whether the vob is of a kind the target-type mask accepts: 1 alone anything (null too);
    // else 2 items, 4 living characters, 8, 16, 32 living characters by their true guild
    // (above 54; below 16; 20, 21, 31, 32, 34 or 37), 64 nothing.
    static int IsTargetTypeValid(zCVob* vob, int mask);
    virtual int Invest();
    // The caster let go of the cast key.
    virtual void SetReleaseStatus();
    virtual int Cast();
    virtual int Stop();
    virtual int Kill();
    virtual void Open();
    virtual void Close();
    virtual void Reset();
    void StopTargetEffects(zCVob* vob);
    void CallScriptInvestedMana();
    void DoLogicInvestEffect() {}

    // ---- queries ----
    zCVob* GetVob();
    virtual oCVisualFX* GetVisualFX() { return effect; }
    int GetSpellID() const { return spellID; }
    int GetEnergyType() const { return energyAttribute; }
    virtual int GetCategory() { return script.category; }
    virtual int GetLevel() { return level; }
    int GetSpellStatus() const { return spellStatus; }
    virtual zSTRING GetName();
    virtual int IsInvestSpell() { return spellID == 29 ? 1 : 0; }
    void SetInvestedMana(int n);
    virtual void SetSpellInfo(int value) { spellInfo = value; }

    // ---- the caster's active spells call these once a frame ----
    virtual void DoTimedEffect();
    virtual int CanBeDeleted() { return canBeDeleted; }
    virtual int DeleteCaster() { return IsTransformation() ? 1 : 0; }
    virtual int CastSpecificSpell();
    // Ends the effect over time now (a transformation gives the caster back his shape).
    virtual void EndTimedEffect();

    bool IsTransformation() const { return spellID >= 47 && spellID <= 58; }

    static void S_SetHooks(const oTSpellHooks& h) { s_hooks.createNpc = zHookOrAbsent(h.createNpc); }
    static const oTSpellHooks& S_GetHooks() { return s_hooks; }

    int keyNumber = kNoKey;
    oCVisualFX* effect = nullptr; // one reference
    zCVob* caster = nullptr;
    oCNpc* casterNpc = nullptr;
    zCVob* target = nullptr;
    oCNpc* targetNpc = nullptr;
    oCNpc* casterBeforeTransform = nullptr; // one reference while set
    float investTime = 0;
    int manaInvested = 0;
    int level = 0;
    int spellStatus = SPL_STATUS_CANINVEST; // the human AI also writes it
    int spellID = 0;
    int spellInfo = 0;
    int enabled = 0;
    int isSetUp = 0;
    int canBeDeleted = 1;
    int energyAttribute = 2;
    oTSpellScript script;
    // The names the characters' magic control reads.
    std::int32_t& canTurnDuringInvest = script.faceEnemyWhileHeld;
    std::int32_t& canChangeTargetDuringInvest = script.retargetWhileInvesting;

private:
    void InitEffect(zCVob* origin, zCVob* aim);
    void BuildTargetList(zCArray<zCVob*>& list);
    void PlayNoPlaceFX(const zVEC3& pos);

    static oTSpellHooks s_hooks;
};

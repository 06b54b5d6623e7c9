#pragma once
// The human animation controller oCAniCtrl_Human and the human AI oCAIHuman derived from it, in
// their narrow form: what the character code calls of them. Binding a character makes the
// controller follow the character's vob and model; everything else (animation tables, walk and
// weapon modes, the player's control, the per-frame driver) comes with character control, which
// replaces these classes. Main thread only.

#include "engine/spatial/zAIPlayer.h"

class oCNpc;

class oCAniCtrl_Human : public zCAIPlayer {
    zCLASS_DECLARATION(oCAniCtrl_Human)
public:
    oCAniCtrl_Human() = default;

    // Binds the controller to the character: its vob, model and world.
    virtual void Init(oCNpc* npc);
    // Re-reads the animations after the model's overlays changed.
    virtual void InitAnimations() {}
    // Re-reads the fight animations of a weapon mode; SetFightAnis selects them.
    virtual void InitFightAnis(int weaponMode) { (void)weaponMode; }
    virtual void SetFightAnis(int weaponMode) { (void)weaponMode; }
    // 0 dry, 1 wading, 2 deeper.
    virtual int GetWaterLevel() { return 0; }
    virtual int IsStanding() { return 1; }
    virtual void SearchStandAni(int force) { (void)force; }
    // Stops the turning animations (layer 20).
    virtual void StopTurnAnis() {}
    // "1HS", "2HS", "BOW", "CBOW" for the weapon modes 3 to 6; empty for the others.
    static zSTRING GetWeaponHitString(int weaponMode);

    oCNpc* aiNpc = nullptr; // not reference counted
};

class oCAIHuman : public oCAniCtrl_Human {
    zCLASS_DECLARATION(oCAIHuman)
public:
    oCAIHuman() = default;

    // The character's collision ignores the vob, or stops ignoring it.
    virtual void AddIgnoreCD(zCVob* vob) { (void)vob; }
    virtual void SubIgnoreCD(zCVob* vob) { (void)vob; }
};

// The AI of a character that is only to stand on the ground (no controller, no script AI).
class oCAIHuman_Stand : public zCAIBase {
    zCLASS_DECLARATION(oCAIHuman_Stand)
public:
    oCAIHuman_Stand() = default;
    explicit oCAIHuman_Stand(zCVob*) {}
    void DoAI(zCVob*, int& vobDeleted) override { vobDeleted = 0; }
};

#pragma once
// oCAIHuman: the AI object of every human character, at once its movement controller, its
// animation controller (the base) and its per-frame driver: DoAI puts the character's frame
// together in a fixed order (movement controller, special states, one AI state step, the hero's
// control step or the simple AI and perception, look-at, roll, spells, slots, bleeding and the
// character's own processing). oCAIHuman_Stand keeps a character standing on the floor;
// oCAICamera flies a camera vob on raw keys. Reference counted; main thread only.
//
// The frame calls the control's, the interaction's, the magic's, the fight's and the character's
// own steps directly; upward it reaches the world's life (the spawn manager) through the game
// services (oServices::Life()).

#include "engine/base/zContainer.h"
#include "game/npc/control/oAniCtrl_Human.h"

class zCAICamera;
class zCModelPrototype;
class oCAIHuman;
class oCMobInter;

// Caps Lock acts as the slow key: read from the keyboard's state, switched on the program's own
// flag (the desktop's keyboard is never touched).
int CapsLock();
void SetCapsLock(int on);
void ToggleCapsLock();

class oCAIHuman : public oCAniCtrl_Human {
    zCLASS_DECLARATION(oCAIHuman)
public:
    // Every flag clear but spellReleased; automatic rolling on (speed 0.006, at most 15 degrees).
    oCAIHuman();
    // Removes the sprint and swim overlays; the last one lets the shared overlays go.
    ~oCAIHuman() override;

    // The character's frame (the world calls it while the vob is awake).
    void DoAI(zCVob* host, int& vobDeleted) override;
    // 0 for a vob of the ignore list.
    int CanThisCollideWith(zCVob* vob) override;
    // With a character: the controller's binding, then the roll reset; null does nothing.
    void Init(oCNpc* npc) override;
    // At the front of the list (a vob added twice needs two removals); no reference taken.
    virtual void AddIgnoreCD(zCVob* vob);
    virtual void SubIgnoreCD(zCVob* vob);
    // The frame's repairs: arrows and burnt-out torches on the hero, frozen animations.
    virtual void DoHackSpecials();

    // A non-player character's frame: getting up from a fall, the body state while standing;
    // 1 when a getting-up animation was started.
    int DoSimpleAI();
    void SetShowAI(int on) { showAI = on & 1; }
    int GetShowAI() const { return showAI; }

    // ---- interaction and stand actions (oAIHuman_Interact.cpp) ----
    // Keeps or switches the hero's focus (collect: CollectFocusVob's argument).
    virtual void CheckFocusVob(int collect);
    // The action key while standing empty-handed: plunder, talk, call, use, take; 1 when an
    // action was started.
    virtual int StandActions();
    // 0 when the character uses no interactive object; 1 while the interaction takes the frame.
    virtual int CheckMobInteraction();
    // 0 without an item interaction, else 1.
    virtual int CheckItemInteraction();

    // ---- player movement control (oAIHuman_Player.cpp) ----
    virtual void _WalkCycle();
    int PC_ActionMove(int actionHeld);
    int PC_SpecialMove(int held);
    int PC_WeaponMove(int held);
    int PC_SlowMove(int held);
    int PC_Sneak(int pressed);
    int PC_Strafe(int);
    // Turning by keys and mouse; force turns even while the action key is held.
    void PC_Turnings(int force);
    void PC_Turn(float amount, int animated) { Turn(amount, animated); }
    void PC_Diving();
    // 1 while the hero is held in a special state (hanging, lying).
    virtual int PC_CheckSpecialStates();
    // The shared sprint and slow-swim overlays (human guilds only).
    void SetSprintMode(int on);
    void SetCrawlMode(int on);
    int Pressed(int key);
    int Toggled(int key);

    // ---- player fight control (game/npc/combat/oAIHuman_Fight.cpp) ----
    // The keys of the melee modes 1 to 4 / of the bow and crossbow; 1 when they took the frame.
    int FightMelee();
    int BowMode(int actionHeld);
    // Weapon and spell choice while the action mode is 7.
    void WeaponChoose();
    // The hero's threat status (oHEROSTATUS): 0 calm, 1 threatened, 2 fighting.
    int GetEnemyThreat();
    // Throws the character back after a heavy hit; dir is scaled in place.
    void StartFlyDamage(float damage, zVEC3& dir);
    // The armed characters near the hero found by the last GetEnemyThreat (no references).
    static zCArray<oCNpc*> s_threatList;
    static int s_threatStatus;

    // ---- player magic control (oAIHuman_Magic.cpp) ----
    // The action key's spell cycle while the hero holds magic; 1 when MagicInvestSpell ran.
    int MagicMode();
    // One invest step on the current focus; 1 when the caster could invest.
    int MagicInvestSpell();
    // Casts, stops or releases the selected spell by its status; 0 without one.
    int MagicCheckSpellStates(int investCalled);
    // Enter ends the running transformation with the lowest spell id; 1 when it did.
    virtual int CheckActiveSpells();

    // ---- camera modes and player-made perceptions (oAIHuman_Camera.cpp) ----
    virtual void ChangeCamModeBySituation();
    // -1: the character's current weapon mode.
    void InitCamModes(int weaponMode);
    // Camera requests of the control code; they have no effect.
    void SetCamMode(const zSTRING&, int) {}
    void ChangeCamMode(const zSTRING& mode) { SetCamMode(mode, 1); }
    void SetCamModeMob(oCMobInter*) {}
    int MoveCamera() { return 0; }
    void CamMessages() {}
    void DoMonsterSpecial() {}
    void CreateObserveSuspect(int);
    static void ResetObserveSuspectCounter();
    void CreateFootStepSound(int reset);
    void CreateAssessUseMob();
    static void ResetAssessUseMobCounter();
    // Program-wide timers of the perceptions (ms) and the third-person lock (-1: not read).
    static float s_observeSuspectTimer, s_assessUseMobTimer, s_footStepTimer;
    static int s_dontSwitchToThirdPerson;

    // The camera modes the hero's control hands to the camera.
    static zSTRING Cam_Normal, Cam_Run, Cam_Fight;
    // Living human AIs.
    static int S_GetNumInstances() { return s_numInstances; }

    // ==== data ==================================================================================
    zCList<zCVob> ignoreVobList; // no references
    zCAICamera* aiCam = nullptr;
    std::uint32_t lookActive : 1 = 0;
    std::uint32_t sprintMode : 1 = 0;
    std::uint32_t crawlMode : 1 = 0;
    std::uint32_t showAI : 1 = 0;
    std::uint32_t wasMoving : 1 = 0;
    std::uint32_t castFailShown : 1 = 0;
    std::uint32_t spellReleased : 1 = 1;
    std::uint32_t spellCastDone : 1 = 0;
    std::uint32_t eyeBlinkActive : 1 = 0;
    std::uint32_t resumeFirstPerson : 1 = 0;

    // The sprint and the swim overlay, shared by all human AIs (loaded by the player's control,
    // released with the last human AI).
    static zCModelPrototype* s_sprintOverlay;
    static zCModelPrototype* s_swimOverlay;

protected:
    // The hero's control step, while his message queue is free.
    void Moving();

private:
    // Registers or removes the face's blinking as the character wakes and sleeps.
    void CheckEyeBlink();
    // The hero's melee focus and combo target while his message queue is busy.
    void KeepMeleeTarget();

    static int s_numInstances;
};

// The AI of a character that is only to stand on the floor.
class oCAIHuman_Stand : public zCAIBase {
    zCLASS_DECLARATION(oCAIHuman_Stand)
public:
    oCAIHuman_Stand() = default;
    // The vob is not kept: DoAI receives it every frame.
    explicit oCAIHuman_Stand(zCVob*) {}
    // Sets the vob down 4 above the floor within 1000 below it, physics off.
    void DoAI(zCVob* vob, int& vobDeleted) override;
};

// A free-flight camera on raw keys: arrows move and turn, Alt strafes, A and Y rise and sink,
// page up and down pitch, Shift speeds up.
class oCAICamera : public zCAIBase {
    zCLASS_DECLARATION(oCAICamera)
public:
    oCAICamera() = default;
    void DoAI(zCVob* vob, int& vobDeleted) override;
    int HasAIDetectedCollision() override { return 0; }
};

#pragma once
// oCAniCtrl_Human: the animation controller of every human-shaped character, over the movement
// controller zCAIPlayer. It composes the names of every animation the character may play from
// the weapon and walk words once per model change, keeps their ids (-1: the model has none) in
// plain fields and per-weapon-mode tables, and from then on decides by comparing and starting
// ids: walk modes and water, standing, turning, dying, looking at things, combined animations,
// the three basic movements and the spell transitions. oTGilValues holds the per-guild values
// of the script instance "GIL_VALUES". Everything runs on the main thread; the guild values are
// shared by all characters without locks.

#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/model/zAIPlayer.h"

#include <cstdint>

class zCArchiver;
class zCModelAni;
class zCModelAniActive;
class zCModelNodeInst;
class zCVob;
class oCNpc;
class oCItem;
template <class T> class zCList;

// The per-guild values, one entry per guild 0 to 61, in the order of the script class of
// "GIL_VALUES", which lies over the record at class offset 0.
struct oTGilValues {
    static constexpr int kGuilds = 62;

    int waterDepthKnee[kGuilds];
    int waterDepthChest[kGuilds];
    int jumpUpHeight[kGuilds];
    int swimTime[kGuilds]; // seconds
    int diveTime[kGuilds]; // seconds
    int stepHeight[kGuilds];
    int jumpLowHeight[kGuilds];
    int jumpMidHeight[kGuilds];
    int slideAngle1[kGuilds]; // degrees
    int slideAngle2[kGuilds];
    int disableAutoroll[kGuilds];
    int surfaceAlign[kGuilds];
    int climbHeadingAngle[kGuilds];
    int climbHorizAngle[kGuilds];
    int climbGroundAngle[kGuilds];
    int fightRangeBase[kGuilds];
    int fightRangeFist[kGuilds];
    int fightRangeG[kGuilds];
    int reserved[4][kGuilds];
    int fallDownHeight[kGuilds];
    int fallDownDamage[kGuilds];
    int bloodDisabled[kGuilds];
    int bloodMaxDistance[kGuilds];
    int bloodAmount[kGuilds];
    int bloodFlow[kGuilds];
    zSTRING bloodEmitter[kGuilds];
    zSTRING bloodTexture[kGuilds];
    int turnSpeed[kGuilds]; // thousandths of a degree per millisecond

    // Every entry 0, every string empty.
    void Clear();

    // The script class's members in order: 31 members of 62 entries, 28 ints, 2 strings, 1 int.
    static constexpr int kMembers = 31;
    static constexpr int kScriptSize = 28 * kGuilds * 4 + 2 * kGuilds * 20 + kGuilds * 4;
};

// The one record of the program, filled once per run by SetScriptValues.
extern oTGilValues TGilValues;

// When 0, Turn never rotates a character.
extern int ANI_ENABLE_TURN;
// Milliseconds a combined animation takes to swing one coordinate from 0 to 1.
extern int INTERPOLATE_MAX_TIME;

class oCAniCtrl_Human : public zCAIPlayer {
    zCLASS_DECLARATION(oCAniCtrl_Human)
public:
    // Action modes.
    enum : int {
        ANI_ACTION_NORMAL = 0,
        ANI_ACTION_RESET = 1,
        ANI_ACTION_WADE = 4,
        ANI_ACTION_SWIM = 5,
        ANI_ACTION_DIVE = 6,
        ANI_ACTION_CHOOSEWEAPON = 7
    };
    // Walk modes.
    enum : int {
        ANI_WALKMODE_RUN = 0,
        ANI_WALKMODE_WALK = 1,
        ANI_WALKMODE_SNEAK = 2,
        ANI_WALKMODE_WATER = 3,
        ANI_WALKMODE_SWIM = 4,
        ANI_WALKMODE_DIVE = 5
    };
    // Model layers: the character's state and the turn animations.
    static constexpr int kLayerState = 1;
    static constexpr int kLayerTurn = 20;
    // Entries of every per-weapon-mode table (0 to 7 filled).
    static constexpr int kModes = 10;

    // Movement-controller defaults, the look straight ahead, every id 0 until the look-up.
    oCAniCtrl_Human();
    // Lets go of the look target.
    ~oCAniCtrl_Human() override;

    // Save games only: after the movement controller's entries, the character, the walk and
    // weapon-change state and the action mode.
    void Archive(zCArchiver& arc) override;
    // Save games only: binds to the character read (Init) and restores the same fields.
    void Unarchive(zCArchiver& arc) override;

    // Starts the current stand loop.
    void StartStandAni() override;

    // Binds the controller to the character (null: only forgets the old one): its vob, model
    // and the game's world, the guild values, the stop-at-chasm flag and the animations.
    virtual void Init(oCNpc* npc);

    // ---- animation tables (oAniCtrl_Human.cpp) ----
    // Looks up every animation id of the model; nothing without a model. The character calls
    // it again whenever its model, overlays or skills change.
    virtual void InitAnimations();
    // The per-mode tables, the wading, swimming and diving sets, the fight tables.
    void InitAllAnis();
    // The fight tables of one weapon mode (1 to 7; other modes change nothing).
    virtual void InitFightAnis(int weaponMode);
    // Copies one mode's fight tables into the current fight slots; the fist range for mode 1.
    virtual void SetFightAnis(int weaponMode);
    // Reads "GIL_VALUES" once per run and applies the row of the character's true guild.
    void SetScriptValues();
    // "FIST", "1H" (modes 2 and 3), "2H", "BOW", "CBOW", "MAG"; empty for the others.
    static zSTRING GetWeaponString(int weaponMode);
    // "FIST", "DAG", "1HS", "2HS", "BOW", "CBOW", "MAG"; empty for the others.
    static zSTRING GetWeaponHitString(int weaponMode);
    int GetActionMode() const { return actionMode; }
    // The animation of an id as the model plays it: the last overlay that has it, down to the
    // base prototype; null for -1, a missing one or without a model.
    zCModelAni* GetAni(int aniID) const;
    // Whether an animation of that id plays (on any layer).
    int IsActive(int aniID) const;
    // Starts by id with a follow-up (-1: none); false for -1, a missing or disabled animation,
    // or when the follow-up could not be attached.
    int StartAni(int aniID, int nextAniID = -1);
    // Gives the playing animation of aniID the follow-up (-1 or missing: none).
    void SetNextAni(int aniID, int nextAniID);
    // Chooses the walk mode whose stand exists for the weapon mode and starts that stand.
    virtual void SearchStandAni(int force = 0);
    // Back to run and the stand, after the character was put to a position.
    void Reset();
    // The playing back-to-stand animations continue into aniID.
    void SetInterruptFollowAni(int aniID);
    // The five angle fields in degrees from the movement controller's radians.
    void InitAngleValuesForConsole();

    // ---- walk modes and water (oAniCtrl_Walk.cpp) ----
    // Fills the current walk slots for the mode (0 to 5; others change nothing).
    void SetWalkMode(int mode);
    // "RUN", "WALK", "SNEAK" for the dry modes, empty for the others.
    zSTRING GetWalkModeString() const;
    // Prepares the transition into the dry mode 0, 1 or 2; true when it can be played.
    int CanToggleWalkModeTo(int target);
    // The same for the next mode of the cycle run -> sneak (or walk) -> run.
    int CanToggleWalkMode();
    // Plays what one of the two above prepared, with the follow-up, and switches the mode.
    void ToggleWalkMode(int nextAniID = -1);
    // The always-walk key's state: each press toggles the switch once.
    void SetAlwaysWalk(int pressed);
    int IsAlwaysWalk();
    // Fades out stands of other weapon modes; a stand again when nothing plays on layer 1.
    void CorrectAniStates();
    // The per-frame water check: dry ground, wading, swimming. Always 0.
    int CheckWaterLevel();

    // ---- state queries, dying, turning (oAniCtrl_State.cpp) ----
    // Layer 1 plays only this animation.
    int IsStateAniActive(int aniID) const;
    int IsStateAniActive(zCModelAni* ani) const;
    virtual int IsStanding();
    int IsJumpStanding() const;
    int IsWalking() const;
    int IsWalkingBackward() const;
    int IsRunning() const;
    int IsFallen() const;
    int IsAiming() const;
    int IsDefending() const;
    // The first playing animation on the layer, or null.
    zCModelAni* GetLayerAni(int layer) const;
    // -1 when anything plays on the layer, else 0 (the name is not used).
    int CheckLayerAni(int layer, const zSTRING& name) const;
    // -1, 0 or +1: the side of stopTurnVob as the character sees it.
    int GetStopTurnVobSign();
    // The dying driver, once per frame: 0 while the character lives or falls; true once the
    // body lies or has drowned.
    int IsDead();
    virtual void StopTurnAnis();
    // Degrees turned this frame; direction -1 (left) to +1, scaled by the turn speed.
    float Turn(float direction, int playAnis);
    void TurnDegrees(float degrees, int playAnis);
    void DoAutoRoll();
    // A ray of that length ahead of the character hits something.
    int WallInFront(float distance);
    // Pushes a fighter back from its opponent when they stand too close.
    void CorrectFightPosition();

    // ---- look-at, combined animations, movement, spells (oAniCtrl_Move.cpp) ----
    // current moved toward target by time / duration, never past it.
    static float CombineAniLerp(float current, float target, float time, float duration);
    // One frame toward (x, y); true when the animation already stood there.
    int InterpolateCombineAni(float x, float y, int aniID);
    void LookAtTarget();
    void SetLookAtTarget(float x, float y);
    void SetLookAtTarget(const zVEC3& point);
    void SetLookAtTarget(zCVob* vob);
    void StopLookAtTarget();
    // Ranges in degrees: the full swing is reached at half the range.
    void StartCombineAni(const zVEC3& point, int aniID, float verticalRange, float horizontalRange);
    void StartCombineAni(zCVob* vob, int aniID, float verticalRange, float horizontalRange);
    void StopCombineAni(int aniID);
    void SetActionMode(int mode);
    void _Stand();
    void _Forward();
    void _Backward();
    // The six spell animation ids of the spell word (the weapon mode is not used).
    void SetAnimations(int weaponMode, const zSTRING& spellWord);
    int TransitionToInvest();
    int TransitionToCast();
    int TransitionToStand();
    int IsInCastAni() const;
    int IsInWeaponChoose() const;
    // The foot in front in the step loop: 1 left, 2 right, 0 undecided or not stepping.
    int GetFootPos() const;
    // 0 dry, 1 wading, 2 swimming depth, only while the water lies above the feet.
    virtual int GetWaterLevel();
    int IsInWater();

    // ---- stepping, strafing, jumping, climbing out of water (oAniCtrl_Jump.cpp) ----
    // Nothing while swimming; else the strafe transition, body state walk.
    void StrafeLeft();
    void StrafeRight();
    // One step with the free-space test: blocked or halted, the stand.
    void PC_GoForward();
    void PC_GoBackward();
    // The jump the special-move key asked for: from the run when nothing is in the way, else
    // from the stand (JumpForward).
    void PC_JumpForward();
    // 1 low, 2 mid, 3 high climb, 4 forward jump, 0 nothing.
    virtual int JumpForward();
    // The start animation of jump kind 0 (forward) .. 3 (up) exists.
    virtual int CanJump(int kind);
    // 0 none, 1 low, 2 mid, 3 high ledge in reach (runs the ledge scan).
    virtual int CanJumpLedge();
    int Swim_CanClimbLedge();
    void Swim_ClimbLedge();
    // The floor of that normal can be walked on.
    virtual int CanWalkOnPoly(const zVEC3& normal) const;
    void StartAniWithOffset(int, float) {}
    void DoAniWithOffset() {}

    // ---- fall, jump and special states; feet and hand (oAniCtrl_Fall.cpp) ----
    // The start of the movement frame for the vob.
    void StartUp(zCVob* host);
    // Every frame: jump-up, hang, climb, forward jump, fall checks, root smoothing.
    virtual void CheckSpecialStates();
    void CheckFallStates();
    // While a forward jump plays: water, landing, physics in the air.
    virtual void CheckJump();
    // "S_FALLDN", unless wading, unconscious, landing or dead.
    void StartFallDownAni() override;
    // Lifts a character stuck under the water surface into swimming (no callers).
    void HackNPCToSwim();
    // Moves the vob so that the feet reach target exactly when the climb animations end.
    void LerpFeetToTarget(int curAniID, int finalAniID, const zVEC3& target);
    // Pulls the vob so that its hands hang at the ledge.
    void RelaxHandToTarget(const zVEC3& ledgePoint, const zVEC3& ledgeNormal, int applyForces,
                           float stiffness);
    // depth in: the wanted search depth below the feet; out: the depth found.
    virtual int DetectChasm(const zVEC3& start, const zVEC3& dir, float& depth, zVEC3& normal);
    int IsInCriticalAni();

    // ---- melee hits, combos and parades (oAniCtrl_Fight.cpp) ----
    // Starts the attack animation as step 0 of a combo at the target (may be null), advances
    // the model once so that its tags are read, and reads them (GetFightLimbs).
    void StartHitCombo(int aniID, zCVob* target);
    // An attack without combo; vob is watched until it crosses the character's front.
    void StartHitGraphical(int aniID, zCVob* vob);
    void SetComboHitTarget(zCVob* vob) { hitTarget = vob; }
    // The striking limbs, hit frames, end frames, combo windows, parade window, directions and
    // the damage multiplier from the tags of the animations that started this frame.
    void GetFightLimbs();
    // One frame of the combo (input: a combo key this frame); true while a further step follows.
    int HitCombo(int input);
    int HitGraphical();
    // The vob a striking limb touches (the target, or any vob in range for a graphical hit).
    zCVob* CheckHitTarget();
    // The blow on target (null: nothing): the damage road for a character, old-style damage
    // for other vobs, the attack sound, the fight sound perception.
    void CreateHit(zCVob* target);
    // Ends the attack at once.
    void HitInterrupt();
    // The phase of the running step against its combo window.
    int IsInPreHit() const;
    virtual int IsInCombo() const;
    int IsInPostHit() const;
    // Sparks and sound when a striking limb meets the level before the hit (weapon may be null);
    // true when it did.
    int CheckMeleeWeaponHitsLevel(oCItem* weapon);
    // The first playing animation whose name holds "PARADE" after its first letter, or null.
    zCModelAniActive* IsParadeRunning() const;
    // Whether this (defending) character parades the attacker's blow now.
    int CanParade(oCNpc* attacker);
    // Sparks and sound of a parried blow against the other character.
    void StartParadeEffects(oCNpc* other);
    // A one-shot particle effect of that emitter at a world position in the character's world.
    void DoSparks(const zVEC3& position, const zSTRING& emitter);
    // One segment of the weapon trail (melee weapons only).
    void ShowWeaponTrail();
    // A node of the list has exactly that name.
    static int CheckLimbHit(const zSTRING& nodeName, zCList<zCModelNodeInst>& nodes);
    void FirstPersonDrawWeapon() {}
    // The direction of the running step for the parade's animation name: always "0".
    zSTRING GetHitDirection() const;

    // ---- drawing, choosing and removing weapons (oAniCtrl_Weapon.cpp) ----
    // Each is called once per frame by its message handler and reports whether its phase has
    // reached its goal pose (or cannot be played).
    int DrawWeapon1(int targetMode, int useFist, int showMagicCircle);
    int ChooseNextWeapon2(int direction);
    int DrawWeapon2();
    int RemoveWeapon1();
    int RemoveWeapon2();

    // The camera's standing test (zTAICameraLinks::targetIsStanding): whether the vob is a
    // character whose animation controller stands; 0 for any other vob.
    static int S_IsTargetStanding(zCVob* target);

    // The look target (held), or null.
    zCVob* GetLookTarget() const { return lookTargetVob; }
    // The collision-correction scaler's first reading is made again on the next call.
    static void S_ResetFightPositionScaler();
    // SetScriptValues reads "GIL_VALUES" again on its next call.
    static void S_ResetScriptValues();

    // ==== data, in the design's order ==========================================================
    float angleSlide1Deg = 0, angleSlide2Deg = 0, angleClimbHeadingDeg = 0, angleClimbHorizDeg = 0,
          angleClimbGroundDeg = 0;
    oCNpc* aiNpc = nullptr;         // not reference counted
    zCVob* lookTargetVob = nullptr; // one reference
    zCVob* stopTurnVob = nullptr;
    int stopTurnVobSign = 0;
    zCModelNodeInst* hitLimbs[4] = {};
    int actionMode = 0;
    int weaponMode = 0;
    int wmodeLast = 0;
    int wmodeSelect = 0;
    int changeWeapon = 0;
    int walkMode = 0;
    int nextWalkMode = 0;
    int lastWalkMode = 0;
    int alwaysWalk = 0;
    int jumpSpecial = 0;
    int surfaceAlignMode = 0;
    float lastTurnAmount = 0;
    float lookAtX = 0.5f, lookAtY = 0.5f;
    zVEC3 hitPosition;
    zSTRING hitLimbName;
    float paradeBeginFrame = 0, paradeEndFrame = 0;
    std::uint8_t canEnableNextCombo : 1 = 0;
    std::uint8_t endCombo : 1 = 0;
    std::uint8_t comboCanHit : 1 = 0;
    std::uint8_t hitPosUsed : 1 = 0;
    std::uint8_t hitGraphical : 1 = 0;
    std::uint8_t canDoCollisionFX : 1 = 0;
    int comboNr = 0;
    int comboMax = 0;
    float lastHitAniFrame = 0;
    int hitAniID = -1;
    zCVob* hitTarget = nullptr;
    struct oTComboInfo {
        int spare = 0;
        int hitOptFrame = 0;
        int hitEndFrame = 0;
        int comboStartFrame = 0;
        int comboEndFrame = 0;
        int comboDir = 0;
    } comboInfo[10];
    int spare0[4] = {0, 0, 0, -1};

    int s_dead = 0, s_deadb = 0, s_hang = 0, t_hang_2_stand = 0;

    // run family, with the jump back and the mode changes
    int s_run[kModes] = {}, t_run_2_runl[kModes] = {}, t_runl_2_run[kModes] = {}, s_runl[kModes] = {},
        t_runl_2_runr[kModes] = {}, t_runr_2_runl[kModes] = {}, s_runr[kModes] = {},
        t_runr_2_run[kModes] = {};
    int t_runturnl[kModes] = {}, t_runturnr[kModes] = {}, t_runstrafel[kModes] = {},
        t_runstrafer[kModes] = {};
    int t_run_2_runbl[kModes] = {}, t_runbl_2_run[kModes] = {}, s_runbl[kModes] = {},
        t_runbl_2_runbr[kModes] = {}, t_runbr_2_runbl[kModes] = {}, s_runbr[kModes] = {},
        t_runbr_2_run[kModes] = {};
    int t_jumpb[kModes] = {};
    int t_run_2_walk[kModes] = {}, t_walk_2_run[kModes] = {}, t_run_2_sneak[kModes] = {},
        t_sneak_2_run[kModes] = {};
    // walk family
    int s_walk[kModes] = {}, t_walk_2_walkl[kModes] = {}, t_walkl_2_walk[kModes] = {}, s_walkl[kModes] = {},
        t_walkl_2_walkr[kModes] = {}, t_walkr_2_walkl[kModes] = {}, s_walkr[kModes] = {},
        t_walkr_2_walk[kModes] = {}, t_walkturnl[kModes] = {}, t_walkturnr[kModes] = {},
        t_walkstrafel[kModes] = {}, t_walkstrafer[kModes] = {}, t_walk_2_walkbl[kModes] = {},
        t_walkbl_2_walk[kModes] = {}, s_walkbl[kModes] = {}, t_walkbl_2_walkbr[kModes] = {},
        t_walkbr_2_walkbl[kModes] = {}, s_walkbr[kModes] = {}, t_walkbr_2_walk[kModes] = {};
    // jumps from the run
    int t_runl_2_jump[kModes] = {}, t_runr_2_jump[kModes] = {}, t_jump_2_runl[kModes] = {};
    int t_stand_2_jumpuplow = 0, s_jumpuplow = 0, t_jumpuplow_2_stand = 0, t_stand_2_jumpupmid = 0,
        s_jumpupmid = 0, t_jumpupmid_2_stand = 0;
    // sneak family
    int s_sneak[kModes] = {}, t_sneak_2_sneakl[kModes] = {}, t_sneakl_2_sneak[kModes] = {},
        s_sneakl[kModes] = {}, t_sneakl_2_sneakr[kModes] = {}, t_sneakr_2_sneakl[kModes] = {},
        s_sneakr[kModes] = {}, t_sneakr_2_sneak[kModes] = {}, t_sneakturnl[kModes] = {},
        t_sneakturnr[kModes] = {}, t_sneakstrafel[kModes] = {}, t_sneakstrafer[kModes] = {},
        t_sneak_2_sneakbl[kModes] = {}, t_sneakbl_2_sneak[kModes] = {}, s_sneakbl[kModes] = {},
        t_sneakbl_2_sneakbr[kModes] = {}, t_sneakbr_2_sneakbl[kModes] = {}, s_sneakbr[kModes] = {},
        t_sneakbr_2_sneak[kModes] = {};

    // fight tables
    int t_walkl_2_aim[kModes] = {}, t_walkr_2_aim[kModes] = {}, t_walk_2_aim[kModes] = {}, s_aim[kModes] = {},
        t_aim_2_walk[kModes] = {}, t_attackl[kModes] = {}, t_attackr[kModes] = {}, t_reload[kModes] = {},
        s_attack[kModes] = {}, s_shoot[kModes] = {};
    int spareFight0[kModes] = {}, spareFight1[kModes] = {}, spareFight2[kModes] = {};
    int t_parades[kModes] = {};
    int spareFight3[kModes] = {}, spareFight4[kModes] = {};
    int t_attackmove[kModes] = {};

    int t_stumble = 0, t_stumbleb = 0, t_fallen_2_stand = 0, t_fallenb_2_stand = 0;

    // wading set
    int t_walk_2_walkwl = 0, t_walkwl_2_walk = 0, s_walkwl = 0, t_walkwl_2_walkwr = 0, t_walkwr_2_walkwl = 0,
        s_walkwr = 0, t_walkwr_2_walk = 0, t_walk_2_walkwbl = 0, t_walkwbl_2_walk = 0, s_walkwbl = 0,
        t_walkwbl_2_walkwbr = 0, t_walkwbr_2_walkwbl = 0, s_walkwbr = 0, t_walkwbr_2_walk = 0;

    // current walk slots
    int _s_walk = 0, _t_walk_2_walkl = 0, _t_walkl_2_walk = 0, _s_walkl = 0, _t_walkl_2_walkr = 0,
        _t_walkr_2_walkl = 0, _s_walkr = 0, _t_walkr_2_walk = 0, _t_turnl = 0, _t_turnr = 0, _t_strafel = 0,
        _t_strafer = 0, _t_walk_2_walkbl = 0, _t_walkbl_2_walk = 0, _s_walkbl = 0, _t_walkbl_2_walkbr = 0,
        _t_walkbr_2_walkbl = 0, _s_walkbr = 0, _t_walkbr_2_walk = 0;

    // jump set (with the current jump back)
    int s_jumpstand = 0, t_stand_2_jumpstand = 0, t_jumpstand_2_stand = 0, _t_jumpb = 0, t_stand_2_jump = 0,
        s_jump = 0, t_jump_2_stand = 0, t_stand_2_jumpup = 0, s_jumpup = 0, t_jumpup_2_falldn = 0,
        t_jump_2_falldn = 0;

    // swim and dive set
    int t_walkwl_2_swimf = 0, s_swimf = 0, t_swimf_2_walkwl = 0, t_walkwbl_2_swimb = 0, s_swimb = 0,
        t_swimb_2_walkwbl = 0, t_swimf_2_swim = 0, s_swim = 0, t_swim_2_swimf = 0, t_swim_2_swimb = 0,
        t_swimb_2_swim = 0, t_warn = 0, t_swim_2_dive = 0, s_dive = 0, t_divef_2_swim = 0, t_dive_2_divef = 0,
        s_divef = 0, t_divef_2_dive = 0, t_dive_2_drowned = 0, s_drowned = 0, t_swimturnl = 0,
        t_swimturnr = 0, t_diveturnl = 0, t_diveturnr = 0;

    // current fight slots
    int _t_walkl_2_aim = 0, _t_walkr_2_aim = 0, _t_walk_2_aim = 0, _s_aim = 0, _t_aim_2_walk = 0,
        _t_attackl = 0, _t_attackr = 0, _t_reload = 0, _s_attack = 0, _spareFight0 = 0, _s_shoot = 0,
        _spareFight1 = 0, _t_defend = 0, _spareFight2 = 0, _t_parades = 0, _spareFight3 = 0, _spareFight4 = 0,
        _t_attackmove = 0;

    // item set
    int t_stand_2_iaim = 0, s_iaim = 0, t_iaim_2_stand = 0, t_iaim_2_idrop = 0, s_idrop = 0,
        t_idrop_2_stand = 0, t_iaim_2_ithrow = 0, s_ithrow = 0, t_ithrow_2_stand = 0, t_stand_2_iget = 0,
        s_iget = 0, t_iget_2_stand = 0, s_oget = 0, t_stand_2_torch = 0, s_torch = 0, t_torch_2_stand = 0;

    int spareIds0[4] = {};
    int s_fall = 0, s_fallb = 0, s_fallen = 0, s_fallenb = 0, s_falldn = 0;
    int _t_runl_2_jump = 0, _t_runr_2_jump = 0, _t_jump_2_runl = 0;
    int t_look = 0, t_point = 0;
    int spareIds1[4] = {};
    int s_weapon[kModes] = {};
    int toggleTransitionAni = 0;

    // the spell slots of SetAnimations
    int _t_magrun_2_cast = 0, _s_cast = 0, _t_cast_2_shoot = 0, _t_cast_2_stand = 0, _s_magshoot = 0,
        _t_magshoot_2_stand = 0;
    int spare1 = 0;

private:
    // The id of a name in the model's base prototype; -1 without a model.
    int AniID(const zSTRING& name) const;
    // 1 when the animation exists and is not of the disabled kind.
    int IsUsable(int aniID) const;
    // The transition from the current dry walk mode to the target: from the stand or from the
    // left foot's step; -1 when neither plays or there is nothing to change.
    int ToggleTransitionTo(int target) const;
    // The water surface of the character's collision object lies above the feet.
    int WaterAboveFeet() const;
    // The look blend toward a point: straight ahead beyond 90 degrees to the side.
    void LookAtPoint(const zVEC3& point);

    // Starts an attack or parade animation, advances the model once and reads the tags.
    void StartAttackAni(int aniID);
    // The cached index of "GIL_VALUES"; negative until it was found.
    static int s_gilValuesIndex;
};

#pragma once
// oCVisualFX: the scripted visual effect. An effect vob whose behaviour comes from one instance of
// the visual-effect script's class "CFX_BASE" (laid over the effect), changed at the phases of a
// spell by emitter keys (instances of "C_PARTICLEFXEMITKEY", laid over oCEmitterKey). It shows one
// visual chosen by the extension of its visual name, moves along an oCTrajectory from its origin
// to its target, and may own child effects. The visual-effect parser is one for all effects.
// Effects are reference counted, never archived, and live on the main thread only.
//
// Magic lies below the session. The tables it calls up through, filled by the program:
// - oTSpellHooks (oSpell.h): a spell's summoned character made in the session's game world.
// - oTMagFrontierHooks (oMagFrontier.h): the border guard asks the session (game world, its name,
//   test mode and text view), the camera world's cutscene player and the game manager's videos.

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/world/zAI.h"
#include "engine/world/zVobEffects.h"
#include "game/npc/magic/oTrajectory.h"

#include <cstdint>

class zCCollisionReport;
class zCConsole;
class zCEarthquake;
class zCMaterial;
class zCParser;
class zCSoundFX;
class zCVisual;
class zCVobLight;
class zCVobScreenFX;
class zCModelNodeInst;
class oCVisualFX;

// The data of the script class "C_PARTICLEFXEMITKEY" (352 bytes), from the key's first byte.
#pragma pack(push, 4)
struct oTEmitterKeyScript {
    zSTRING KEYVISUAL;
    float KEYVISSIZESCALE = 0;
    float KEYSCALEDURATION = 1.0f;
    float KEYEMITRATE = 0;
    int KEYTOGGLE28 = 0;
    int KEYTOGGLELOOP = 0;
    float KEYPFXSCALE = 0;
    zSTRING KEYGRAVITY_S;
    zSTRING KEYSHAPEDIM_S;
    int KEYTOGGLE144 = 0;
    float KEYEMITFLOAT220 = 0;
    float KEYEMITFLOAT140 = 0;
    zSTRING KEYSHAPEOFFSET_S;
    zSTRING KEYEMITSTRING120;
    zSTRING KEYDIRMODE_S;
    zSTRING KEYEMITSTRING244;
    zSTRING KEYDIRFLAG_S;
    zSTRING KEYDIRTARGET_S;
    float KEYEMITFLOAT320 = 0;
    float KEYEMITFLOAT328 = 0;
    float KEYEMITFLOAT496 = 0;
    zSTRING KEYLIGHTPRESET;
    float KEYLIGHTRANGE = 0;
    zSTRING SFXID;
    int KEYSFXAMBIENT = 0;
    zSTRING KEYCASTFX;
    float KEYGRAVITY = 0;
    zSTRING KEYSPIN_S;
    zSTRING KEYTRJMODE_S;
    float KEYEASESPEED = 0;
    int KEYCHECKCOLLISION = 0;
    float KEYLIFETIME = 0;
};

// The data of the script class "CFX_BASE" (616 bytes), laid over the effect.
struct oTVisualFXScript {
    zSTRING VISNAME;
    zSTRING VISSCALE_S;
    float VISOPACITY = 1.0f;
    zSTRING VISBLENDMODE_S = zSTRING("ADD");
    float VISANIRATE = 0;
    int VISANILOOP = 0;
    zSTRING EMTRJMODE_S;
    zSTRING EMTRJSTARTNODE;
    zSTRING EMTRJENDNODE;
    float EMTRJAIMDIST = 5.0f; // metres
    float EMTRJAIMYAW = 0;     // degrees
    float EMTRJAIMPITCH = 0;   // degrees
    int EMTRJNUMKEYS = 1;
    int EMTRJNUMKEYSRANGE = 0;
    float EMTRJPITCHJITTER = 0;
    float EMTRJYAWJITTER = 0;
    float EMTRJKEYDISTJITTER = 0;
    zSTRING EMTRJREPEAT_S;
    zSTRING EMTRJEASING_S;
    float EMTRJEASESPEED = 0;
    float EMTRJREAIMDELAY = 0.1f;
    int EMTRJREAIMTARGETONLY = 0;
    zSTRING EMFXSPAWN_S;
    zSTRING EMFXCHARGEORIGIN_S;
    zSTRING EMFXCHARGETARGET_S;
    float EMFXSTARTDELAY = 0;
    int EMFXSPAWNOWNTRJ = 0;
    zSTRING EMCOLLDYNACTION_S;
    zSTRING EMCOLLSTATACTION_S;
    zSTRING EMCOLLSTATFX;
    zSTRING EMCOLLDYNFX;
    zSTRING EMCOLLDYNTARGETFX;
    zSTRING EMCOLLSTATALIGN_S;
    zSTRING EMCOLLDYNALIGN_S;
    float EMFXLIFETIME = -1.0f;
    int EMCHECKCOLLISION = 0;
    int EMFITSHAPETOORIGIN = 0;
    float EMCHARGEKEYSTEP = 0;
    float EMGRAVITY = 0;
    zSTRING EMSPIN_S;
    zSTRING USERTEXT[5];
    zSTRING LIGHTPRESETNAME;
    zSTRING SFXID;
    int SFXAMBIENT = 0;
    int SENDSASSESSMAGIC = 0;
    float DAMAGEINTERVAL = -1.0f;
};
#pragma pack(pop)

// Bits of trajectory modes (oCVisualFX::trjMode, oCEmitterKey::keyTrjMode).
enum : int {
    zTRJ_FIXED = 1,
    zTRJ_TARGET = 2,
    zTRJ_LINE = 4,
    zTRJ_SPLINE = 8,
    zTRJ_RANDOM = 16,
    zTRJ_CIRCLE = 32, // set by no word
    zTRJ_FOLLOW = 64,
    zTRJ_MISSILE = 128,
};
// Loop modes (loopMode) and easings (easeFunc).
enum : int { zTRJ_LOOP_NONE = 0, zTRJ_LOOP_RESTART = 1, zTRJ_LOOP_PINGPONG = 2, zTRJ_LOOP_HALT = 3 };
enum : int { zTRJ_EASE_LINEAR = 0, zTRJ_EASE_SINE = 1, zTRJ_EASE_EXP = 2 };
// Reactions to collisions (collDynFlags, collStatFlags).
enum : int {
    zVFX_COLL_COLLIDE = 1,
    zVFX_COLL_BOUNCE = 2,
    zVFX_COLL_CREATE = 4,
    zVFX_COLL_CREATEONCE = 8,
    zVFX_COLL_NORESP = 16,
    zVFX_COLL_CREATEQUAD = 32,
};

// The word parsers the effect and its keys share. Words are found as substrings of the text.
// The trajectory bits; "MISSILE" draws from the engine generator (bit 2 up to 0.7, else 128).
int oVisFX_ParseTrajectoryWords(const zSTRING& upperText);
// The first three blank-separated words as decimal numbers (a missing or non-numeric word: 0).
zVEC3 oVisFX_ParseVector(const zSTRING& text);

// An emitter key: the changes an effect takes over at one phase. A plain object owned by its
// effect.
class oCEmitterKey : public oTEmitterKeyScript {
public:
    oCEmitterKey() = default;
    oCEmitterKey(const oCEmitterKey&) = delete;
    oCEmitterKey& operator=(const oCEmitterKey&) = delete;
    ~oCEmitterKey();

    // Lays the instance of that name (upper-cased) over the key; an unknown name is reported and
    // the key keeps its defaults, but takes the name all the same.
    void SetByScript(const zSTRING& name);
    // The run-time fields from the script strings.
    void ParseStrings();

    zVEC3 gravityVec, shapeOffsetVec, dirTargetVec, spinVec;
    int dirMode = 0; // 1 DIR, 2 TARGET, 3 MESH
    int dirFlag = 0;
    int keyTrjMode = 0;
    zSTRING keyName;
    zCSoundFX* keySound = nullptr; // one reference
    int keySoundHandle = 0;

    // ---- the effect editor (oVisFX_Edit) ----
    // The key console opened on this key's script instance, with the focus.
    void Edit();
    // Fills the key from the effect's current values (and its particle emitter's), then parses
    // its strings.
    void SetDefaultByFX(oCVisualFX* fx);
    // Appends an empty key instance of the name to "system\visualfx\visualfxinst.d" and
    // reparses; the refusal or failure for the console, empty when it was appended.
    static zSTRING CreateNewScriptKey(const zSTRING& name);
};

// The effect's AI: reports collisions to its host and lets the world delete it.
class oCVisualFXAI : public zCAIBase {
    zCLASS_DECLARATION(oCVisualFXAI)
public:
    oCVisualFXAI() = default;

    void DoAI(zCVob* host, int& vobDeleted) override;
    void ReportCollisionToAI(const zCCollisionReport& report) override;
    void HostVobAddedToWorld(zCVob* host, zCWorld* world) override;

    oCVisualFX* GetHost() const { return host; }

    oCVisualFX* host = nullptr; // not referenced
    int deleteHost = 0;
};

// A vob collision waiting for the next tick.
struct zSVisualFXColl {
    zCVob* vob = nullptr; // referenced while queued
    zVEC3 contactPoint;
    zVEC3 normal;
};

class oCVisualFX : public zCEffect, public oTVisualFXScript {
    zCLASS_DECLARATION(oCVisualFX)
public:
    static constexpr int kScriptClassSize = 616;
    static constexpr int kEmitterKeyClassSize = 352;

    // Defaults of the script class set, the AI made and installed; makes the parser when there
    // is none yet.
    oCVisualFX();
    // Keys, children, held vobs, light, auxiliary vobs and sound go, in that order.
    ~oCVisualFX() override;

    // Only the vob's own data (effects are never written into world archives anyway).
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    void OnTick() override;
    int CanThisCollideWith(zCVob* vob) override;

    // ---- the effect's own operations, in slot order ----
    // The phases, Open to Reset: each tests its guard on fxState, applies its phase's key, starts
    // or ends sound, light, invest effects and special visuals, and goes on to the children. An
    // effect is placed into a world by the first of Open, Init and Cast; one that finds no world
    // is refused with a warning and finished at once.
    virtual void Open();
    virtual void SetOrigin(zCVob* vob);
    virtual void SetTarget(const zVEC3& pos);
    virtual void SetTarget(zCVob* vob);
    virtual void SetInflictor(zCVob* vob);
    virtual zCVob* GetOrigin() { return origin; }
    virtual zCVob* GetTarget() { return target; }
    virtual zCVob* GetInflictor() { return inflictor; }
    virtual void Init(const zCArray<zCVob*>& vobs);
    virtual void Init(zCVob* origin, zCVob* target, zCVob* inflictor);
    virtual void Init(zCVob* origin, const zVEC3& targetPos);
    virtual void InvestNext();
    virtual void SetLevel(int level);
    virtual int GetLevel() { return GetLevelBits(); }
    virtual void Cast(int arg);
    virtual void Stop(int arg);
    virtual void Kill();
    virtual void Play(float, const zMAT4*, const zMAT4*) {}
    virtual int CanBeDeleted();
    virtual int IsFinished();
    virtual int IsLooping();
    virtual void SetByScript(const zSTRING& name);
    virtual void SetDuration(float seconds) { EMFXLIFETIME = seconds; }
    virtual void Reset();
    virtual void ReportCollision(const zCCollisionReport& report);
    virtual void SetCollisionEnabled(int on);
    virtual void SetCollisionCandidates(const zCArray<zCVob*>& vobs);
    virtual void GetCollisionCandidates(zCArray<zCVob*>& out);
    virtual int GetNumCollisionCandidates() { return collisionCandidates.GetNum(); }
    virtual int GetCollidedCandidates(zCArray<zCVob*>& out);
    virtual void SetDamage(float d) { damage = d; }
    virtual void SetDamageType(int t) { damageType = t; }
    virtual float GetDamage() { return damage; }
    virtual int GetDamageType() { return damageType; }
    virtual int IsASpell() { return SENDSASSESSMAGIC; }
    virtual void SetSpellType(int t) { spellType = t; }
    virtual int GetSpellType() { return spellType; }
    virtual int GetSpellTargetTypes() { return spellTargetTypes; }
    virtual void SetSpellTargetTypes(int t) { spellTargetTypes = t; }
    virtual int GetSendsAssessMagic();
    virtual void SetSendsAssessMagic(int on);
    virtual int GetIsProjectile() { return isProjectile; }
    virtual void SetIsProjectile(int on) { isProjectile = on; }
    // The phase (fxState), as the characters' magic control reads it.
    virtual int GetState() { return fxState; }

    // The script instance name, upper case.
    const zSTRING& GetName() const { return fxName; }
    // Shows (1) or hides (0) the visual of the effect and of all its children.
    void SetShowVisual(int show);

    // ---- the visual-effect script ----
    // Makes the parser ("C: *** Visual FX Implementation v0.5") or resets it, and loads
    // "system\visualfx.src" (compiled with "REPARSEVIS" or the parse switch, else its twin).
    static void InitParser();
    static void ExitParser();

    // ---- creation ----
    // A new effect of the instance (or its "_L" + level variant), initialised on origin and
    // target and cast: one reference for the caller; null for an empty or unknown id.
    static oCVisualFX* CreateAndPlay(const zSTRING& id, zCVob* origin, zCVob* target, int level, float damage,
                                     int damageType, int isProjectile);
    // The same from a position (a sleeping vob "_VFX" there is the origin).
    static oCVisualFX* CreateAndPlay(const zSTRING& id, const zVEC3& pos, zCVob* target, int level,
                                     float damage, int damageType, int isProjectile);
    // Takes every living vob of the class that is in a world out of it (the world lets go of it).
    static void RemoveInstancesOfClass(zCClassDef* classDef, int unused);
    static void PreSaveGameProcessing(int) {}
    static void PostSaveGameProcessing() {}

    // The word tables and vector strings of the string members, read again whenever a key or
    // the effect tools change a string.
    void ParseStrings();
    // The effects shown while mana is invested, each made once.
    void CreateInvestFX();

    // A new effect of the name placed at the victim, in its world, and initialised there with
    // the inflictor, not cast: one reference for the caller; null for an unknown name. The
    // damage road's effect on its victim ("VOB_BURN" among them).
    static oCVisualFX* CreateOnVictim(const zSTRING& name, zCVob* victim, zCVob* inflictor, int level,
                                      float damage, int damageType, int spellType);

    // ---- emitter keys ----
    // Applies the key (nothing for null or the key applied already).
    void UpdateFXByEmitterKey(oCEmitterKey* key);
    // Index of the first key whose name holds "_KEY_" + word, or -1.
    int FindKey(const zSTRING& word);
    void CreateBackup() {}

    // ---- fxFlags ----
    enum : std::uint32_t {
        kFlagCollided = 1u << 0,
        kFlagShown = 1u << 1,
        kFlagSharedTrj = 1u << 2,
        kFlagEnded = 1u << 3,
        kFlagPlaced = 1u << 4,
        kFlagKilled = 1u << 5,
        kFlagLightning = 1u << 6,
        kFlagOriginInvestInit = 1u << 7,
        kFlagTargetInvestInit = 1u << 8,
        kFlagInvestStopped = 1u << 9,
        kFlagSlowTime = 1u << 10,
        kFlagFovMorph = 1u << 11,
        kFlagFovMorphEnd = 1u << 12,
    };
    static constexpr int kLevelShift = 13; // bits 13 to 17
    static constexpr std::uint32_t kLevelMask = 31u << kLevelShift;
    // The request waiting for the effect to enter a world, bits 21 to 25: 31 none, 30 the next
    // invest level, else a level.
    static constexpr int kPendingShift = 21;
    static constexpr std::uint32_t kPendingMask = 31u << kPendingShift;
    static constexpr int kPendingNone = 31, kPendingInvestNext = 30;
    int GetLevelBits() const { return static_cast<int>((fxFlags & kLevelMask) >> kLevelShift); }
    void SetLevelBits(int level);
    int GetPendingRequest() const { return static_cast<int>((fxFlags & kPendingMask) >> kPendingShift); }
    void SetPendingRequest(int request);

    // ---- data (the script block lies in the base oTVisualFXScript) ----
    zVEC3 visScale, visScaleFrom, visScaleTo, visScaleCastTo;
    int trjMode = zTRJ_FIXED;
    int collDynFlags = 0, collStatFlags = 0;
    zVEC3 spinVelocity;
    int easeFunc = zTRJ_EASE_LINEAR, loopMode = zTRJ_LOOP_NONE;
    int fxState = 0;
    oCVisualFX* root = nullptr;             // this effect after construction
    oCVisualFX* parent = nullptr;           // this effect after construction
    oCVisualFX* chargeFXOrigin = nullptr;   // one reference
    oCVisualFX* chargeFXTarget = nullptr;   // one reference
    oCVisualFXAI* fxAI = nullptr;           // one reference (the vob holds another)
    zCArray<oCVisualFX*> ownTrjChildren;    // one reference each, kept at a root
    zCArray<oCVisualFX*> sharedTrjChildren; // one reference each
    zCArray<oCEmitterKey*> emitterKeys;     // owned, in load order
    oCEmitterKey* actKey = nullptr;
    oCEmitterKey* lastSetKey = nullptr;
    zCArray<zCVob*> trjVobs;             // one reference each
    zCArray<zCVob*> collisionCandidates; // one reference each
    zCArray<zCVob*> collidedCandidates;  // one reference each
    zCArray<zSVisualFXColl> queuedCollisions;
    zCArray<zCVob*> onceHitVobs; // one reference each
    oCTrajectory trajectory;
    zCEarthquake* earthquakeVob = nullptr; // one reference
    zCVobScreenFX* screenFXVob = nullptr;  // one reference
    int screenFXReverse = 0;
    zCModelNodeInst* originNode = nullptr;
    zCModelNodeInst* targetNode = nullptr;
    zCVisual* lastVisual = nullptr; // compared only
    zCVob* origin = nullptr;        // referenced unless it is the effect itself
    zCVob* inflictor = nullptr;     // referenced unless it is the effect itself
    zCVob* target = nullptr;        // referenced
    zCVobLight* light = nullptr;    // one reference
    float lightRange = 0;
    zCSoundFX* sound = nullptr; // one reference
    int soundHandle = 0;
    zSTRING fxName;
    float age = 0; // seconds
    float savedFOVX = 0, savedFOVY = 0;
    std::uint32_t fxFlags = 0;
    float damage = 0;
    int damageType = 1;
    int spellType = 0;
    int spellTargetTypes = 1;
    int isProjectile = 0;
    float emitterRate = 0, emitterSizeX = 0, emitterSizeY = 0;
    // phases, movement and collision
    float frameTime = 0, keyTime = 0, lifeAge = 0, fadeTime = 0, damageTimer = 0, startTime = 0;
    float screenFXTimer = 0;
    zVEC3 targetPos;
    zVEC3 moveDir;
    float trjDistance = 0, easeFraction = 0, speedFactor = 1.0f, reaimTimer = 0;
    zVEC3 followSamples[10];
    int followSampleIndex = -1;
    int followSampleHit = 0;
    int collisionCounter = 0;

    // More than this many bounces in a row stop a cast effect.
    static constexpr int zVFX_MAX_CONTINOUS_COLL = 20;
    // The effect being moved: its position when its movement began.
    static zVEC3 lastTrjPos;

    // The visual-effect parser (null until the first InitParser) and the effect being edited.
    static zCParser* fxParser;
    static oCVisualFX* actFX;
    // The effect tools' drawing switches.
    static int showTarget;
    static int drawBBox;
    static int drawTrj;
    // What the key console's "PLAY" passes on.
    static float playTime;

    // ---- the effect editor (oVisFX_Edit) ----
    // Hides zcon and opens the effect console on this effect's script instance (and the key
    // console on its first key, which becomes lastSetKey); the effect console takes the focus.
    void Edit();
    // The editor's consoles' evaluators: 1 when they handled the command, the reply filled.
    static int FxConsole_EvalFunc(const zSTRING& command, zSTRING& reply);
    static int EmConsole_EvalFunc(const zSTRING& command, zSTRING& reply);
    // Told the member a console changed in the edited effect's or key's instance.
    static void FxConsole_ParameterChanged(const zSTRING& member);
    static void EmConsole_ParameterChanged(const zSTRING& member);
    // Appends an empty effect instance of the name to "config\visualfxinst.d" and reparses; the
    // refusal or failure for the console, empty when it was appended.
    static zSTRING CreateNewScriptFX(const zSTRING& name);
    // Fills every key of the effect and of its trajectory children from their effects.
    void SetupEmitterKeysByVisual();
    // "EDIT FX" on zcon with its help text and FxConsole_EvalFunc (once).
    static void RegisterEditCommand();
    // The editor's consoles, edit vob (the hero, else "help fx edit vob") and edited effect go.
    static void ResetEditor();
    static zCConsole* GetFxConsole();
    static zCConsole* GetEmConsole();
    static zCVob* GetEditVob();

protected:
    virtual void SetVisualByString(const zSTRING& name);
    // Rebuilds the trajectory; with reaimTargetOnly set only its end moves.
    virtual void CalcTrajectory(const int& reaimTargetOnly);
    virtual void Collide(int arg);
    virtual void CollisionResponse(const zVEC3& normal, int alignToNormal);

    oCVisualFX* CreateAndCastFX(const zSTRING& id, zCVob* origin, zCVob* inflictor);
    oCVisualFX* CreateAndCastFX(const zSTRING& id, const zMAT4& pose);

    void InitValues();
    // Takes vobs as trjVobs with a reference each, dropping the old ones; 0 when they are the
    // same list (nothing changes).
    int TakeTrjVobs(const zCArray<zCVob*>& vobs);

private:
    // ---- the life cycle ----
    // Applies the first key whose name holds "_KEY_" + word (none: nothing changes).
    void SelectKey(const zSTRING& word);
    void InitInvestFX();
    void StopInvestFX();
    // Puts the effect into a world, names it, makes its visual and carries out a pending
    // request; true when it is placed.
    bool InitEffect();
    void EndEffect(int removeOrFade);
    int CheckDeletion();
    int CheckDelayedTrigger();
    void UpdateEffects();
    // The pulse and fade of a screen blend: fades it in (0) or out (1) with the user texts.
    void StartScreenBlend(int fadeOut);
    // The sound of the effect in 3D at the vob, slot 7.
    void StartSound();
    // Slow time ends: the motion factor and the origin model's time scale back to 1.
    void EndSlowTime();

    // ---- movement ----
    void DoMovements();
    void AdjustShapeToOrigin();
    void UpdateActKey();

    // ---- collision ----
    int ProcessCollision(zSVisualFXColl& coll);
    int ProcessQueuedCollisions();

    void CreateHierachy();
    void DisposeHierachy();
    // The end pose of the trajectory: the target's (or its node's), the target position, or none.
    bool GetTargetPose(zMAT4& pose);
    void ApplyMaterialSettings(zCMaterial* material) const;
    void ApplyVobOpacity();
    // "_L" + level of the id when the parser has that instance, else the id.
    static zSTRING LevelVariant(const zSTRING& upperId, int level);
    static oCVisualFX* CreateFromId(const zSTRING& id, const char* caller, zSTRING& upperId);
    // Both CreateAndPlay forms: from the origin, or from a place vob at pos when pos is set.
    static oCVisualFX* Start(const zSTRING& id, const zVEC3* pos, zCVob* origin, zCVob* target, int level,
                             float damage, int damageType, int isProjectile);
    // The effect of the id with this effect's spell data and level, loaded; null for an unknown id.
    oCVisualFX* NewCastEffect(const zSTRING& id);
};

// The aim point r from P along A turned by a (degrees, about the up axis through R) and raised
// by e (degrees); the construction the trajectory and the missile share.
zVEC3 oVisFX_AimPoint(const zVEC3& P, const zVEC3& A, const zVEC3& R, float r, float aDeg, float eDeg);

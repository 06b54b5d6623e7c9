#pragma once
// zCAIPlayer: the movement controller of characters on animated models. Each frame it samples
// floor, water and ceiling through the vob's character collision object, derives the feet and
// head heights and the movement state (ground, air, swim, dive), switches the rigid body on and
// off for falls, slides and landings, tilts the body to the ground, answers ledge and free-space
// questions, and keeps the water, dust, blood and weapon-trail effect vobs. It decides nothing
// the character wants: its owner (the human animation controller) calls Begin, plays its
// animations and moves the vob, then calls End. Main thread only; the ledge cache and the ledge
// scan's context are process-wide and unguarded.

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zTypes3D.h"
#include "engine/world/spatial/zRayCache.h"
#include "engine/world/zAI.h"

#include <cstdint>

class zCArchiver;
class zCCollObjectCharacter;
class zCModel;
class zCModelAni;
class zCModelNodeInst;
class zCPolygon;
class zCVisual;
class zCVob;
class zCWorld;

// Effect parameters of a quad mark: an int followed by two floats.
struct zTAIPlayerQuadMarkParams {
    int value0 = 0;
    float value1 = 0, value2 = 0;
};

// What the controller's effects ask of particle effects, quad marks and poly strips until the
// effects subsystem provides them; installed by it with zCAIPlayer::S_SetEffectLink. A missing
// entry switches its effect off (no particle effect, no blood, no trail). The particle effect's
// keep-alive flag and its one-shot emission go through zCEffect's hooks (zTEffectHooks).
struct zTAIPlayerEffectLink {
    // Whether any emitter preset is loaded.
    int (*hasEmitterPresets)() = nullptr;
    // A new particle effect visual, one reference for the caller.
    zCVisual* (*createParticleFX)() = nullptr;
    // Copies the preset into the effect's emitter; start also starts emitting. 1 on success.
    int (*setEmitter)(zCVisual* pfx, const zSTRING& preset, int start) = nullptr;
    // The emitter's shape extents along x and z and its particles per second.
    void (*setEmitterShape)(zCVisual* pfx, float extentX, float extentZ, float perSecond) = nullptr;
    // The particles' visual size (x and y) and its end-scale factor.
    void (*setEmitterVisSize)(zCVisual* pfx, float size, float endScale) = nullptr;
    // A new quad-mark visual, one reference for the caller.
    zCVisual* (*createQuadMark)() = nullptr;
    void (*quadMarkSetTexture)(zCVisual* quadMark, const zSTRING& texture) = nullptr;
    // Traces the ray from pos through the vob's world and places a quad of that size on the hit;
    // with a texture name the mark first gets a material with that texture. params may be null.
    void (*quadMarkCreate)(zCVisual* quadMark, const zVEC3& pos, const zVEC3& ray, const zVEC2& size,
                           const zSTRING* texture, const zTAIPlayerQuadMarkParams* params) = nullptr;
    // A new poly-strip visual, one reference for the caller.
    zCVisual* (*createPolyStrip)() = nullptr;
    // Room for that many segments, the alpha fade per ms and the material's texture.
    void (*polyStripSetup)(zCVisual* strip, int segments, float alphaFadeSpeed,
                           const zSTRING& texture) = nullptr;
    // The strip material's colour alpha, 0 .. 255.
    void (*polyStripSetAlpha)(zCVisual* strip, int alpha) = nullptr;
    // Appends a segment between two world points and recomputes the strip's box.
    void (*polyStripAddSegment)(zCVisual* strip, const zVEC3& a, const zVEC3& b) = nullptr;
    // The renderer's fog colour when the active sky is an outdoor one: 1 and c; else 0.
    int (*outdoorFogColor)(zCOLOR& c) = nullptr;
};

class zCAIPlayer : public zCAIBase {
    zCLASS_DECLARATION(zCAIPlayer)
public:
    enum zTMovementState : std::uint8_t { zMOVE_GROUND = 0, zMOVE_AIR = 1, zMOVE_SWIM = 2, zMOVE_DIVE = 3 };

    // A ledge in front of the character (world coordinates).
    struct zTLedgeInfo {
        zTLedgeInfo() = default;
        // What the ledge cache makes for a new key: all zero.
        explicit zTLedgeInfo(const zCAIPlayer*) {}
        zVEC3 ledgePoint;         // where the wall meets the top
        zVEC3 ledgeNormal;        // into the wall
        zVEC3 ledgeCont;          // unit: from the edge over the top
        float maxMoveForward = 0; // free depth of the top minus 10, at most 20
    };

    struct zTBloodVobTrack {
        zCVob* vob = nullptr; // one reference; its visual is a quad mark
        float alpha = 1.0f;   // remaining life
    };

    // Clears everything; the configuration stays 0 until SetVob.
    zCAIPlayer();
    // Removes the effect vobs and this controller's ledge information.
    ~zCAIPlayer() override;

    // Save games only: the heights of the collision object and the fall state.
    void Archive(zCArchiver& arc) override;
    // Save games only, into the archive's parent vob (nothing is read without one).
    void Unarchive(zCArchiver& arc) override;

    void DoAI(zCVob*, int&) override {}
    void HostVobRemovedFromWorld(zCVob* vob, zCWorld* world) override;
    // The base has no stand animation: starts nothing.
    virtual void StartStandAni();
    // Starts "S_FALLDN".
    virtual void StartFallDownAni();

    // ---- life and frame ----
    // Binds the vob (its model, world and head node), mass 80, configuration defaults by size.
    void SetVob(zCVob* vob);
    // Start of the owner's frame: state from the collision object, drift, roll, alignment.
    void Begin(zCVob* vob);
    // End of the owner's frame: hands the coming state to the collision object, effects.
    void End();

    // ---- queries and commands ----
    zCModel* GetModel() const { return model; }
    zCVob* GetVob() const { return vob; }
    // cm reached by a jump of jumpUpForce under gravity 981.
    float GetJumpUpHeight();
    void SetJumpUpForceByHeight(float h);
    int IsSliding() const;
    int ShouldCorrectFloorHeight() const { return aboveFloor <= stepHeight ? 1 : 0; }
    // The soles' height when the model stands upright.
    float GetModelFloorWorld() const;
    float GetProtoYHeight() const;
    void AlignToFloor(float floorY);
    void SetCDStat(int on);
    void SetPhysicsEnabled(int on);
    void StartPhysicsWithVel();
    // When the last movement was blocked: starts the animation, clears the bit, 1.
    int CheckForceModelHalt(zCModelAni* ani);
    int CheckForceModelHalt(const zSTRING& aniName);
    void CalcModelAnisInPlace();

    // ---- ground, slopes, falling (zAIPlayer_Ground.cpp) ----
    void CheckPhysics();
    // 1 when this call started a slide or threw the character off a slope.
    int CheckFloorSliding();
    void LandAndStartAni(zCModelAni* ani);
    void LandAndStartAni(const zSTRING& aniName);
    void DoAutoRoll();
    void ResetAutoRoll();
    // Degrees; positive pitches the nose down, the pitch stays within 80 of the horizontal.
    void DiveRotateX(const float& angle);
    void DoSurfaceAlignment();
    zVEC3 GetSurfaceAlignScanOrigin();
    // The floor polygon's normal and its angle from level (radians); zero without a floor.
    void GetFloorNormalAngle(zVEC3& normal, float& angle) const;

    // ---- ledges and space (zAIPlayer_Ledge.cpp) ----
    // 1 and the edge point when a ledge was found (details in the ledge information); 0 and the
    // information deleted otherwise. jump: the range a jump reaches from the feet, else above
    // the head.
    int DetectClimbUpLedge(zVEC3& out, int jump);
    void CreateLedgeInfo();
    // Refreshes and returns this controller's ledge information; null (none made) without.
    zTLedgeInfo* GetLedgeInfo() const;
    int GetFoundLedge() const;
    void ClearFoundLedge();
    // Puts the hands on the found ledge in the animation's pose; 0 (nothing done) without a
    // found ledge.
    int AlignModelToLedge(const zSTRING& aniName);
    zVEC3 GetHandPositionWorld();
    int CheckEnoughSpaceMoveDir(const zVEC3& dir, int noChasmCheck);
    int CheckEnoughSpaceMoveForward(int noChasmCheck);
    int CheckEnoughSpaceMoveBackward(int noChasmCheck);
    int CheckEnoughSpaceMoveRight(int noChasmCheck);
    int CheckEnoughSpaceMoveLeft(int noChasmCheck);

    // ---- effects (zAIPlayer_Effects.cpp) ----
    void AddBlood(const zVEC3& pos, const zVEC3& dir, float size, int fade, zSTRING* texture);
    void SetBloodDefaultTexture(const zSTRING& name) { bloodDefaultTexture = name; }
    void AddWeaponTrailSegment(const zVEC3& a, const zVEC3& b);
    void RemoveEffects();

    // Debug output hooks; nothing is shown.
    void Print(const zSTRING&) {}
    void Line3D(const zVEC3&, const zVEC3&, int) {}
    void PrintScreen(int, int, zSTRING) {}

    static void S_SetEffectLink(const zTAIPlayerEffectLink& link) { s_effectLink = link; }
    static const zTAIPlayerEffectLink& S_GetEffectLink() { return s_effectLink; }
    // The global ledge information, keyed by controller (13 slots, age limit 100 frames).
    static zCCache<const zCAIPlayer*, zTLedgeInfo>& S_GetLedgeCache();

    // ---- configuration (cm, radians) ----
    float minSpaceMoveForward = 0;
    float chasmScanDistance = 0;
    float stepHeight = 0;
    float jumpUpMinCeiling = 0;
    float waterDepthKnee = 0;
    float waterDepthChest = 0;
    float swimClimbOutMaxHeight = 0;
    float jumpUpForce = 0;
    float jumpLowMaxHeight = 0;
    float jumpMidMaxHeight = 0;
    float slideAngle = 0;
    float slideAngle2 = 0;
    float maxGroundAngle = 0;
    float climbHeadingAngle = 0;
    float climbHorizAngle = 0;
    float climbGroundAngle = 0;

    // ---- bound objects (no references) ----
    zCVob* vob = nullptr;
    zCModel* model = nullptr;
    zCWorld* world = nullptr;
    zCModelNodeInst* headNode = nullptr;

    // ---- per-frame state ----
    zVEC3 position;
    float feetY = 0;
    float headY = 0;
    float aboveFloor = 0;
    int waterLevel = 0;
    float speedSquared = 0;
    zVEC3 velocity;
    float fallDistY = 0;
    float fallStartY = 0;
    zVEC3 lastSlideNormal;
    float lookAhead = 0;

    // ---- options ----
    std::uint8_t surfaceAlign : 2 = 0;
    std::uint8_t detectChasm : 1 = 0;
    std::uint8_t wallSliding : 1 = 0;
    std::uint8_t floorCorrection : 1 = 0;
    std::uint8_t cdStatAllowed : 1 = 0;
    std::uint8_t cdStat : 1 = 0;
    // ---- per-frame flags ----
    std::uint8_t dustOnLanding : 1 = 0;
    std::uint8_t forceModelHalt : 1 = 0;
    std::uint8_t autoRollEnabled : 1 = 1;
    std::uint8_t modelAnisInPlace : 1 = 0;
    // ---- state ----
    std::uint8_t state : 3 = zMOVE_GROUND;
    std::uint8_t nextState : 3 = zMOVE_GROUND;
    std::uint8_t collState : 4 = 0;
    std::uint8_t prevCollState : 4 = 0;

    // ---- effects ----
    zCArray<zTBloodVobTrack> bloodVobTracks; // oldest first
    float bloodFlow = 0;                     // 0: no dripping
    zVEC3 lastBloodPos;
    float bloodNextDist2 = 0;
    zCVob* weaponTrailVob = nullptr; // one reference
    zCVob* waterRingVob = nullptr;   // one reference
    float waterRingTimer = 0;        // ms

    // ---- auto roll ----
    float autoRoll = 0;
    float autoRollTarget = 1.0f;
    float autoRollSpeed = 0.003f; // per ms
    float autoRollMaxAngle = 10;  // degrees

    zSTRING bloodDefaultTexture;

    // The probes' ray caches: up (ceiling and scan origin), front and back (surface alignment).
    zCRayCache rayCacheUp, rayCacheFront, rayCacheBack;

private:
    zCCollObjectCharacter* GetCollObj() const;
    int IsModelFlying() const;
    zTBBox3D GetModelBBoxLocal() const;
    float GetSizeFactor() const;
    zCVisual* CurrentPFX() const;

    void CalcStateVars();
    void DoProceduralMovement();
    void BeginStateSwitch();
    void PropagateCollObjectStates(zTMovementState ms);
    void CalcForceModelHalt();
    void UpdateEffects();
    zCVisual* GetBloodQuadMark();
    // A new effect vob with the visual at p in the character's world (one reference kept by the
    // caller), or null without a world.
    zCVob* CreateEffectVob(zCVisual* visual, const zVEC3& p);

    static zCModelAni* s_stateAniStand; // stays null: the base stands with no animation
    static zTAIPlayerEffectLink s_effectLink;
};

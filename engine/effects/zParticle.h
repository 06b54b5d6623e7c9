#pragma once
// Particle effects: the emitter presets of the particle script ("system\ParticleFX.src"), the
// global pool of particles, the effect visual zCParticleFX with its emission, simulation and
// drawing, and the list that keeps effects that are not drawn moving or frozen. Main thread
// only.

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zTypes3D.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zVisual.h"
#include "engine/render/zRenderer.h"
#include "engine/script/zParser_Symbol.h"

#include <cstdint>

class zCMesh;
class zCParser;
class zCParticleFX;
class zCTexture;
class zCVob;
class zCWorld;

// The data of the script class "C_PARTICLEFX", laid over the emitter from its first byte.
#pragma pack(push, 4)
struct zTParticleEmitterScript {
    float rateValue = 0;
    zSTRING rateKeys_S;
    int rateKeysLoop = 0;
    int rateKeysSmooth = 0;
    float rateKeysFPS = 0;
    zSTRING childEmitter_S;
    float childDelay = 0;
    zSTRING shapeType_S;
    zSTRING shapeFrame_S;
    zSTRING shapeOffset_S;
    zSTRING shapeDistrib_S;
    float shapeWalkSpeed = 0;
    int shapeVolume = 0;
    zSTRING shapeDim_S;
    zSTRING shapeMesh_S;
    int shapeMeshRender = 0;
    zSTRING shapeScaleKeys_S;
    int shapeScaleLoop = 0;
    int shapeScaleSmooth = 0;
    float shapeScaleFPS = 0;
    zSTRING launchMode_S;
    zSTRING launchFrame_S;
    zSTRING launchTargetFrame_S;
    zSTRING launchTargetPos_S;
    float launchHeading = 0;
    float launchHeadingVar = 0;
    float launchElevation = 0;
    float launchElevationVar = 0;
    float launchSpeed = 0;
    float launchSpeedVar = 0;
    float lifeTime = 0;
    float lifeTimeVar = 0;
    zSTRING motionGravity_S;
    int motionCollide = 0;
    zSTRING lookVisual_S;
    zSTRING lookOrientation_S;
    int lookQuad = 0;
    float lookTexFPS = 0;
    int lookTexLoop = 0;
    zSTRING lookColorStart_S;
    zSTRING lookColorEnd_S;
    zSTRING lookSizeStart_S;
    float lookSizeEndScale = 0;
    zSTRING lookBlend_S;
    float lookAlphaStart = 0;
    float lookAlphaEnd = 0;
    float trailFadeSpeed = 0;
    zSTRING trailTexture_S;
    float trailWidth = 0;
    float markFadeSpeed = 0;
    zSTRING markTexture_S;
    float markSize = 0;
    zSTRING swayMode_S;
    float swayStrength = 0;
    int attachToEmitter = 0;
    zSTRING activeHours_S;
    int ambient = 0;
};
#pragma pack(pop)
zPAR_BLOCK_OFFSET(zTParticleEmitterScript, rateKeys_S,
                  4) zPAR_BLOCK_OFFSET(zTParticleEmitterScript, childEmitter_S,
                                       36) zPAR_BLOCK_OFFSET(zTParticleEmitterScript, shapeType_S, 60)
    zPAR_BLOCK_OFFSET(zTParticleEmitterScript, shapeWalkSpeed, 140) zPAR_BLOCK_OFFSET(zTParticleEmitterScript,
                                                                                      shapeScaleKeys_S, 192)
        zPAR_BLOCK_OFFSET(zTParticleEmitterScript, launchMode_S,
                          224) zPAR_BLOCK_OFFSET(zTParticleEmitterScript, launchHeading, 304)
            zPAR_BLOCK_OFFSET(zTParticleEmitterScript, motionGravity_S,
                              336) zPAR_BLOCK_OFFSET(zTParticleEmitterScript, lookVisual_S, 360)
                zPAR_BLOCK_OFFSET(zTParticleEmitterScript, lookColorStart_S,
                                  412) zPAR_BLOCK_OFFSET(zTParticleEmitterScript, lookBlend_S, 476)
                    zPAR_BLOCK_OFFSET(zTParticleEmitterScript, trailTexture_S,
                                      508) zPAR_BLOCK_OFFSET(zTParticleEmitterScript, markTexture_S, 536)
                        zPAR_BLOCK_OFFSET(zTParticleEmitterScript, swayMode_S, 560)
                            zPAR_BLOCK_OFFSET(zTParticleEmitterScript, activeHours_S, 588)
                                zPAR_BLOCK_OFFSET(zTParticleEmitterScript, ambient,
                                                  608) static_assert(sizeof(zTParticleEmitterScript) == 612,
                                                                     "particle script class size");

// An emitter preset: the script block (written by the particle script's instances) and what
// UpdateInternals derives from it. A plain object owned by whoever made it: the preset list,
// or the effect that holds a private copy.
class zCParticleEmitter : public zTParticleEmitterScript {
public:
    // All numbers 0, all strings and key lists empty, all pointers null.
    zCParticleEmitter() = default;
    // Copies every field, pointers included, without taking references (the caller then
    // calls AddCompoundReferences).
    zCParticleEmitter(const zCParticleEmitter& o);
    // The editor's assignment: copies every field and keeps the references balanced (the
    // old objects are released, the new ones referenced once).
    zCParticleEmitter& operator=(const zCParticleEmitter& o);
    // Releases the five textures and meshes.
    ~zCParticleEmitter();

    // Takes one reference on each texture and mesh that is set; clears shapeMeshPoly.
    void AddCompoundReferences();
    // Back to the constructed state (references released).
    void Reset();
    void ResetStrings();
    void UpdateVelocity() {}
    // Derives every derived field from the script fields; releases and reloads textures
    // and meshes.
    void UpdateInternals();
    // The launch box around a unit direction.
    void SetOutputDir(const zVEC3& dir);
    void ConvertAnglesIntoBox();

    // The first three (two) blank-separated words as floats; a missing word reads as 0.
    static zVEC3 String2Vec3(const zSTRING& s);
    static zVEC2 String2Vec2(const zSTRING& s);

    // A birth position relative to the shape's centre (reads the spread parameter).
    zVEC3 GetPosition();
    // A launch velocity for a particle that already has its position.
    zVEC3 GetVelocity(const struct zSParticle& p, const zCParticleFX& fx);

    // ---- derived fields ----
    zSTRING name;
    zCArray<float> rateKeyList;
    zCParticleEmitter* childEmitter = nullptr;
    int shapeKind = 0;
    float shapeDimScalar = 0;
    zVEC3 shapeDimVec{0, 0, 0};
    zCMesh* shapeMeshObj = nullptr;
    zCPolygon* shapeMeshPoly = nullptr;
    int shapeIsObjectFrame = 0;
    int shapeDistribKind = 0;
    zVEC3 shapeOffsetVec{0, 0, 0};
    zCArray<float> shapeScaleKeyList;
    int launchKind = 0;
    int launchFrameKind = 0;
    int launchTargetIsObjectFrame = 0;
    zVEC3 launchTargetVec{0, 0, 0};
    zTBBox3D launchBox{};
    zVEC3 launchBoxDim{0, 0, 0};
    zVEC3 gravityVec{0, 0, 0};
    zCTexture* visualTexture = nullptr;
    zCMesh* visualMesh = nullptr;
    int orientationKind = 0;
    zVEC2 sizeStartVec{0, 0};
    zVEC3 colorStartVec{0, 0, 0};
    zVEC3 colorEndVec{0, 0, 0};
    zTRnd_AlphaBlendFunc blendFunc = zRND_ALPHA_FUNC_MAT_DEFAULT;
    zCTexture* trailTextureObj = nullptr;
    zCTexture* markTextureObj = nullptr;
    int isOneShot = 0;
    float headingVarRad = 0;
    float elevationVarRad = 0;
    int swayKind = 0;
    float alphaRangeInv = 0;
    float activeStartHour = 0;
    float activeEndHour = 0;

private:
    void ReleaseCompounds();
    void CopyFrom(const zCParticleEmitter& o);
};

// Mode values derived by UpdateInternals.
enum : int {
    zPFX_SHAPE_POINT = 0,
    zPFX_SHAPE_LINE = 1,
    zPFX_SHAPE_BOX = 2,
    zPFX_SHAPE_CIRCLE = 3,
    zPFX_SHAPE_SPHERE = 4,
    zPFX_SHAPE_MESH = 5,
    zPFX_DISTRIB_RAND = 0,
    zPFX_DISTRIB_UNI = 1,
    zPFX_DISTRIB_WALK = 2,
    zPFX_LAUNCH_RANDOM = 0,
    zPFX_LAUNCH_DIR = 1,
    zPFX_LAUNCH_TARGET = 2,
    zPFX_LAUNCH_MESH = 3,
    zPFX_FRAME_WORLD = 0,
    zPFX_FRAME_OBJECT = 1,
    zPFX_FRAME_FOLLOW = 2,
    zPFX_ORIENT_NONE = 0,
    zPFX_ORIENT_VEL = 1,
    zPFX_ORIENT_VOB = 2,
    zPFX_ORIENT_VELO3D = 3,
    zPFX_SWAY_NONE = 0,
    zPFX_SWAY_WIND = 1,
    zPFX_SWAY_PLANTS = 2,
    zPFX_SWAY_RAND = 3,
};

// One particle of the global pool.
struct zSParticle {
    zSParticle* next = nullptr;
    zVEC3 localPosition{0, 0, 0};
    zVEC3 worldPosition{0, 0, 0};
    zVEC3 velocity{0, 0, 0};
    float deathTime = 0;
    float alpha = 0, alphaRate = 0;
    zVEC2 size{0, 0}, sizeRate{0, 0};
    zVEC3 color{0, 0, 0}, colorRate{0, 0, 0};
    float swayPhase = 0;
    class zCPolyStrip* trail = nullptr;
};

// A particle effect: a visual that emits particles of its preset around its host vob.
class zCParticleFX : public zCVisual {
    zCLASS_DECLARATION(zCParticleFX)
public:
    zCParticleFX();
    // Frees its particles, its private preset copy, its marks; leaves the effect list.
    ~zCParticleFX() override;

    // Draws and simulates one frame: 1 when handled, 0 when not drawn.
    int Render(zTRenderContext& ctx) override;
    int IsBBox3DLocal() override { return 0; }
    zTBBox3D GetBBox3D() override;
    // The preset name + ".pfx", or empty.
    zSTRING GetVisualName() override;
    int GetVisualDied() override { return visualDied; }
    // Makes the vob the host (ignored by ray tests).
    void SetVisualUsedBy(zCVob* vob) override;
    std::uint32_t GetRenderSortKey() override {
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(activeEmitter));
    }
    void HostVobRemovedFromWorld(zCVob*, zCWorld*) override {}
    // Registers the effect list's per-frame pass with the world (once per world).
    void HostVobAddedToWorld(zCVob*, zCWorld* world) override;
    const zSTRING* GetFileExtension(int index) override;
    zCVisual* LoadVisualVirtual(const zSTRING& name) const override;

    // ---- preset ----
    // 0 for null (nothing changes); else uses the preset itself (copy 0) or a private copy.
    int SetEmitter(zCParticleEmitter* preset, int copy = 0);
    // Cuts the name at its first ".", upper-cases it and searches the preset list.
    int SetEmitter(const zSTRING& name, int copy = 0);
    // SetEmitter, then one CreateParticles.
    int SetAndStartEmitter(zCParticleEmitter* preset, int copy = 0);
    int SetAndStartEmitter(const zSTRING& name, int copy = 0);
    void RemoveEmitter();
    zCParticleEmitter* GetEmitter() const { return activeEmitter; }

    // ---- emission and simulation ----
    void StopEmitterOutput() { outputStopped = 1; }
    void RestoreEmitterOutput();
    // Emits this frame's new particles.
    void CreateParticles();
    // 1 when the effect has ended.
    int CalcIsDead();
    void FreeParticles();
    int GetNumParticles() const;
    zSParticle* GetFirstParticle() const { return firstParticle; }
    // Frees dead particles, moves the others, emits, and removes the host vob once ended.
    void UpdateParticleFX();
    void UpdateParticle(zSParticle* p);
    void CreateParticlesUpdateDependencies();
    void CheckDependentEmitter();

    // A new effect for the preset of the name (shared), or null.
    static zCParticleFX* Load(const zSTRING& name);
    static float PartRand();

    // ---- start-up ----
    // Builds the pool and the two particle meshes, then parses the particle script.
    static void InitParticleFX();
    // Releases meshes, pool, parser and presets.
    static void CleanupParticleFX();
    // Loads every preset of "system\ParticleFX.src" (nothing with "ZNOPFX").
    static void ParseParticleFXScript();
    // Binary search for exactly this (upper-case) name; null when absent.
    static zCParticleEmitter* SearchParticleEmitter(const zSTRING& name);
    static int CompareEmitterNames(zCParticleEmitter* const* a, zCParticleEmitter* const* b);
    static int GetNumFreeParticles();

    // The effects most recently drawn first; ProcessList keeps those not drawn moving, or
    // freezes and frees them.
    class zCStaticPfxList {
    public:
        void InsertPfxHead(zCParticleFX* fx);
        void RemovePfx(zCParticleFX* fx);
        // To the front (inserted when absent); stamps the effect as drawn now.
        void TouchPfx(zCParticleFX* fx);
        // Once per frame (a second call at the same total time does nothing).
        void ProcessList();
        bool IsInList(zCParticleFX* fx) const;

        zCParticleFX* first = nullptr;
        zCParticleFX* last = nullptr;
        int count = 0;
        int lastProcessTime = -1;
        int numUpdated = 0, numFreezing = 0;
    };

    static zCArraySort<zCParticleEmitter*> s_emitterPresetList;
    static zCParticleEmitter s_emitterDummyDefault;
    static zCParser* s_pfxParser;
    static zSParticle* s_globPartList;
    static int s_globNumPart;
    static zSParticle* s_globFreePart;
    static zCMesh* s_partMeshTri;
    static zCMesh* s_partMeshQuad;
    static zCStaticPfxList s_pfxList;
    static int s_showDebugInfo;
    static int s_bAmbientPFXEnabled;
    static constexpr int kPoolSize = 4096;

    // ---- data ----
    zSParticle* firstParticle = nullptr;
    float rateKeyTime = 0;
    float rateAccum = 0;
    float childTimer = 0;
    int childStarted = 0;
    float shapeKeyTime = 0;
    float spreadStart = 0, spreadStep = 0;
    zCParticleEmitter* activeEmitter;
    zTBBox3D bbox{};
    zCVob* hostVob = nullptr;
    int bboxCountdown = 0;
    std::uint8_t ownsEmitter : 1 = 0;
    std::uint8_t keepWhenDone : 1 = 0;
    std::uint8_t visualDied : 1 = 0;
    std::uint8_t outputStopped : 1 = 0;
    std::uint8_t updateWhenUnseen : 1 = 0;
    std::uint8_t underwaterOnly : 1 = 0;
    zCParticleFX* listNext = nullptr;
    zCParticleFX* listPrev = nullptr;
    float localTime = 0;
    float lastRenderTime = 0;
    float speedFactor = 1.0f;
    float timeStep = 0;
    class zCQuadMark* marks = nullptr;
    zTBBox3D marksBBox{};
    float plantsInvHeight = 0;
    zCTexAniCtrl texAniCtrl;

private:
    void InitEmitterVars();
    int GetNumParticlesThisFrame();
    float GetShapeScaleThisFrame();
    // The host's object-to-world matrix with its translation moved by the shape offset.
    zMAT4 GetEmitterTrafo() const;
    void RecalcWorldPosition(zSParticle* p);
    void FreeParticle(zSParticle* p);
    // Whether the effect's preset emits now by the hours of the day.
    bool IsActiveHour() const;
    void BoxAroundHost();
    // The box of the marks when there are any, else the host's position +- 1.
    void BoxAroundHostOrMarks();
    void MakeMark(const zSParticle* p, const zTTraceRayReport& hit);
    friend class zCParticleEmitter;
};

// Whether the hour of the sky's time (0 at noon .. 1) lies in the window start..end (hours of
// the clock; a window with start above end wraps past midnight; an empty window never).
bool zPFX_HourInWindow(float skyTime, float start, float end);
// The corners of a camera-space particle at q (NONE, VEL, VELO3D) with the camera-space unit
// flight direction d; returns 3 or 4.
int zPFX_CalcCamCorners(int orientation, int quad, const zVEC3& q, const zVEC2& size, const zVEC3& d,
                        zVEC3 out[4]);
// The world-space corners of a "VOB" particle at p: in the plane of the host's right and at
// axes, size.x along right and size.y along at.
void zPFX_CalcVobCorners(const zMAT4& hostTrafo, const zVEC3& p, const zVEC2& size, zVEC3 out[4]);
// The drawn alpha: the particle's, or for texture loop mode 2 its rise-and-fall over the range.
float zPFX_DrawnAlpha(const zCParticleEmitter& e, float alpha);
// Under alpha-polygon pressure: whether the pool record of that index is skipped.
bool zPFX_SkipUnderPressure(int poolIndex);

// Sets the counter that picks the updates with a collision test (bit 2 of the incremented
// value clear); seeded from the generator on first use otherwise.
void zPFX_SeedCollisionCounter(int value);

// Installs the effect hooks of the world's effect vobs (particle-effect controller).
void zParticleFX_InstallEffectHooks();

// Gives the character movement controller its splash, dust, water-ring, blood and weapon-trail
// effects (0 takes them back). Done by InitParticleFX and CleanupParticleFX.
void zParticleFX_InstallAIPlayerEffectLink(int on);

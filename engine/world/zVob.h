#pragma once
// zCVob: the placed world object. It owns its transform and world box, shows one visual,
// optionally carries an AI object, an event manager and a rigid body (both made on demand), a
// collision object, and its node in the world's vob tree. Every move goes through a movement
// bracket (BeginMovement .. EndMovement) whose close runs the collision step, the touch
// reports, and brings the box, the spatial index, the child vobs and the ground up to date.
// Reference counted; main thread only.

#include "engine/base/zContainer.h"
#include "engine/base/zObject.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zTypes3D.h"
#include "engine/mesh/zVisual.h"

#include <cfloat>
#include <cstdint>

class zCAIBase;
class zCArchiver;
class zCBuffer;
class zCBspLeaf;
class zCBspTree;
class zCCollisionObject;
class zCCollisionObjectDef;
class zCCollisionReport;
class zCEventManager;
class zCEventMessage;
class zCMesh;
class zCModelNodeInst;
class zCPolygon;
class zCRigidBody;
class zCCollisionDetector;
class zCWorld;
struct zTCollisionContext;

enum zTVobType : int {
    zVOB_TYPE_NORMAL = 0,
    zVOB_TYPE_LIGHT = 1,
    zVOB_TYPE_LEVEL_COMPONENT = 3,
    zVOB_TYPE_STARTPOINT = 6,
    zVOB_TYPE_WAYPOINT = 7,
    zVOB_TYPE_MOB = 128,
    zVOB_TYPE_ITEM = 129,
    zVOB_TYPE_NSC = 130
};

enum zTVobSleepingMode : int { zVOB_SLEEPING = 0, zVOB_AWAKE = 1, zVOB_AWAKE_DOAI_ONLY = 2 };
enum zTMovementMode : int { zVOB_MOVE_MODE_NOTINBLOCK = 0, zVOB_MOVE_MODE_INBLOCK = 1 };
enum zTAnimationMode : int { zVISUAL_ANIMODE_NONE = 0, zVISUAL_ANIMODE_WIND = 1, zVISUAL_ANIMODE_WIND2 = 2 };
enum zTVobCharClass : int { zVOB_CHAR_CLASS_NONE = 0, zVOB_CHAR_CLASS_PC = 1, zVOB_CHAR_CLASS_NPC = 2 };

// What the vob asks of an animated model visual. The model library installs these with
// zCVob::S_SetModelHooks; until then no visual counts as a model.
struct zTVobModelHooks {
    // Whether the visual's class is exactly the model class.
    bool (*isModel)(zCVisual* visual) = nullptr;
    void (*advanceAnis)(zCVisual* model) = nullptr;
    // The frame's root motion: translation in model space, and the rotation while doVobRot.
    zVEC3 (*getVobTrans)(zCVisual* model) = nullptr;
    int (*getDoVobRot)(zCVisual* model) = nullptr;
    zCQuat (*getVobRot)(zCVisual* model) = nullptr;
    // The model's root velocity in model space (cm/s).
    zVEC3 (*getVelocityRing)(zCVisual* model) = nullptr;
    // The node's transform into model space; null node: identity.
    zMAT4 (*getTrafoNodeToModel)(zCVisual* model, zCModelNodeInst* node) = nullptr;
    zCModelNodeInst* (*searchNode)(zCVisual* model, const zSTRING& name) = nullptr;
    // The model's visible flag: whether its last render drew anything.
    void (*setVisible)(zCVisual* model, int visible) = nullptr;
};

// The vobs a box query of the tree found inside one leaf, kept while the query box, the tree and
// the boxes the leaf holds are as they were (the leaf's count of changes of its vob boxes): a vob
// whose neighbours stood still finds the same ones again without a walk, in their places' order.
struct zTKeptNearVobs {
    zTBBox3D box{};
    const zCBspTree* tree = nullptr;
    std::uint32_t level = 0; // zCBspTree::s_levelChanges then; 0: nothing kept
    const zCBspLeaf* leaf = nullptr;
    std::uint32_t changes = 0;
    zCArray<zCVob*> found;
};

// The level polygons a box query of the tree found, kept while the box and the level's polygons
// (zCBspTree::s_levelChanges) are as they were.
struct zTKeptLevelPolys {
    zTBBox3D box{};
    const zCBspTree* tree = nullptr;
    std::uint32_t level = 0; // 0: nothing kept
    zCArray<zCPolygon*> found;
};

class zCVob : public zCObject {
    zCLASS_DECLARATION(zCVob)
public:
    zCVob();
    // A vob still referenced logs a fault; it leaves its world either way.
    ~zCVob() override;

    // ---- virtual interface ----
    virtual void OnTrigger(zCVob* other, zCVob* instigator);
    virtual void OnUntrigger(zCVob* other, zCVob* instigator);
    virtual void OnTouch(zCVob* other);
    virtual void OnUntouch(zCVob* other);
    virtual void OnTouchLevel();
    virtual void OnDamage(zCVob* other, zCVob* instigator, float damage, int damageType,
                          const zVEC3& hitLocation);
    virtual void OnMessage(zCEventMessage* msg, zCVob* source);
    // Every frame the vob is awake.
    virtual void OnTick();
    // When nextOnTimer is reached.
    virtual void OnTimer();
    virtual void PostLoad();
    virtual zTVobCharClass GetCharacterClass() { return zVOB_CHAR_CLASS_NONE; }
    virtual void SetSleepingMode(zTVobSleepingMode mode);
    virtual void EndMovement();
    virtual int CanThisCollideWith(zCVob*) { return 1; }
    // Draws the visual; 1 when something was drawn.
    virtual int Render(zTRenderContext& ctx);
    // Loads the visual by name (upper-cased); an empty name keeps the visual.
    virtual void SetVisual(const zSTRING& name);
    // Takes a reference on the visual (null removes it).
    virtual void SetVisual(zCVisual* visual);
    virtual int GetScriptInstance(zSTRING*& name, int& index);
    virtual int SetByScriptInstance(const zSTRING* name, int index);
    virtual int GetCSStateFlags() { return 0; }
    // Ray test against the vob: its box (or its visual when the visual can trace rays).
    virtual int TraceRay(const zVEC3& start, const zVEC3& ray, int flags, zTTraceRayReport& report);
    virtual const zSTRING* GetTriggerTarget(int) { return nullptr; }
    virtual void ThisVobAddedToWorld(zCWorld* world);
    virtual void ThisVobRemovedFromWorld(zCWorld* world);

    // ---- archive (zVob_Archive.cpp) ----
    // Packed record in save games and binary archives, one entry per property otherwise; a
    // reader takes either form. Save games add the sleep mode, the timer and the rigid body.
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    // Position and Euler angles, six 32-bit floats; unpacking moves the vob in a bracket.
    void PackStateBinary(zCBuffer& buffer) const;
    void UnpackStateBinary(zCBuffer& buffer);

    // ---- accessors ----
    zCVisual* GetVisual() const { return visual; }
    zCWorld* GetHomeWorld() const { return homeWorld; }
    zTVobType GetVobType() const { return type; }
    zVEC3 GetPositionWorld() const { return trafoObjToWorld.GetTranslation(); }
    void GetPositionWorld(float& x, float& y, float& z) const;
    zVEC3 GetRightVectorWorld() const { return trafoObjToWorld.GetRightVector(); }
    zVEC3 GetUpVectorWorld() const { return trafoObjToWorld.GetUpVector(); }
    zVEC3 GetAtVectorWorld() const { return trafoObjToWorld.GetAtVector(); }
    const zMAT4& GetTrafoObjToWorld() const { return trafoObjToWorld; }
    const zTBBox3D& GetBBox3DWorld() const { return bbox3D; }
    zTVobSleepingMode GetSleepingMode() const { return static_cast<zTVobSleepingMode>(sleepingMode); }
    int GetSleeping() const { return sleepingMode == zVOB_SLEEPING; }
    zCAIBase* GetAI() const { return ai; }
    const zCArray<zCVob*>& GetTouchList() const { return touchList; }
    zCPolygon* GetGroundPoly() const { return groundPoly; }

    void SetStaticVob(int on) { staticVob = on ? 1 : 0; }
    int GetStaticVob() const { return staticVob; }
    void SetDrawBBox3D(int on) { drawBBox3D = on ? 1 : 0; }
    void SetShowVisual(int on) { showVisual = on ? 1 : 0; }
    int GetShowVisual() const { return showVisual; }
    void SetCollDet(int on);
    void SetCollDetStat(int on) { collDetStat = on ? 1 : 0; }
    void SetCollDetDyn(int on) { collDetDyn = on ? 1 : 0; }
    int GetCollDetStat() const { return collDetStat; }
    int GetCollDetDyn() const { return collDetDyn; }
    // Nothing on a static vob; stops the rigid body's motion.
    void SetPhysicsEnabled(int on);
    int GetPhysicsEnabled() const { return physicsEnabled; }

    // Keeps the world's name hash right across the rename.
    void SetVobName(const zSTRING& name);
    const zSTRING& GetVobName() const { return GetObjectName(); }
    // Nothing is kept: archives carry an empty preset name.
    void SetVobPresetName(const zSTRING&) {}
    const zSTRING& GetVobPresetName() const;

    static void ResetIDCtr() { s_nextFreeID = 0; }
    static std::uint32_t GetNextFreeVobID() { return s_nextFreeID; }
    // Back to a number taken before a read that was only a check.
    static void SetNextFreeVobID(std::uint32_t id) { s_nextFreeID = id; }
    void SetVobID(const unsigned long&) {}
    // The number that stands for this vob in packed messages (never 0, unique in the run).
    std::uint32_t GetVobRefID() const { return vobRefID; }

    // Null releases the AI; the same AI again changes nothing.
    void SetAI(zCAIBase* ai);
    // The event manager, made on first use unless dontCreate is set.
    zCEventManager* GetEM(int dontCreate = 0) { return eventManager || dontCreate ? eventManager : MakeEM(); }
    // Made on first use; owned by the vob.
    zCRigidBody* GetRigidBody();

    void SetSleeping(int sleep) { SetSleepingMode(sleep ? zVOB_SLEEPING : zVOB_AWAKE); }
    // Fires OnTimer deltaMs of frame time from now; wakes a sleeping vob for its AI.
    void SetOnTimer(float deltaMs);
    void ResetOnTimer() { nextOnTimer = FLT_MAX; }
    int IsOnTimer() const { return nextOnTimer < FLT_MAX; }
    void ProcessOnTimer();

    // The per-frame step; called by the world for each awake vob.
    void DoFrameActivity();
    // Recomputes bbox3D from the visual.
    void UpdateVisualDependencies();
    zMAT4 GetTrafoModelNodeToWorld(const zSTRING& nodeName);
    zMAT4 GetTrafoModelNodeToWorld(zCModelNodeInst* node);

    // ---- world membership ----
    void RemoveVobFromWorld();
    void RemoveVobSubtreeFromWorld();
    void RemoveVobFromBspTree();
    // Called by the world when it removes the vob; may release the world's reference last.
    void RemoveWorldDependencies(int removeFromGlobalVobTree);
    void RemoveVobFromGlobalVobTree();
    void AddVobToWorld_CorrectParentDependencies();
    void AddRefVobSubtree(zCTree<zCVob>* node = nullptr, int isChild = 0);
    void ReleaseVobSubtree(zCTree<zCVob>* node = nullptr);
    zSTRING GetVobInfo();
    zCVob* GetParentVob() const;
    int HasParentVob() const { return GetParentVob() != nullptr; }

    // ---- movement (zVobMove.cpp) ----
    void BeginMovement();
    void ResetToOldMovementState();
    // Marks the bracket moved without changing the transform.
    void TouchMovement();
    zMAT4& GetNewTrafoObjToWorld();
    const zMAT4& GetNewTrafoObjToWorld() const;
    // Inside a bracket only; sets no mark.
    void SetNewTrafoObjToWorld(const zMAT4& m);
    void SetInMovement(int on);
    void SetInMovementMode(zTMovementMode mode);
    int IsInMovement() const { return inMovementMode != zVOB_MOVE_MODE_NOTINBLOCK; }

    void SetBBox3DWorld(const zTBBox3D& box);
    void SetBBox3DLocal(const zTBBox3D& box);
    zTBBox3D GetBBox3DLocal() const;

    void CreateTrafoLocal() const;
    void DoneWithTrafoLocal();
    const zMAT4* GetTrafoLocal() const { return trafoLocal; }

    zCCollisionObject* GetCollisionObject() const { return collisionObject; }
    void SetCollisionObject(zCCollisionObject* obj);
    void SetCollisionClass(zCCollisionObjectDef* cls);
    zCCollisionObjectDef* GetCollisionClass() const { return collisionObjectClass; }
    void CreateCollisionObject();
    void DestroyCollisionObject(int force);
    void SetCollTypeDefaultFromVisual();

    void Move(float dx, float dy, float dz);
    void MoveWorld(float dx, float dy, float dz) { Move(dx, dy, dz); }
    void MoveLocal(float dx, float dy, float dz);
    void SetPositionWorld(const zVEC3& p);
    void SetPositionLocal(const zVEC3& p);
    void SetTrafoObjToWorld(const zMAT4& m);
    void SetTrafo(const zMAT4& m);
    void SetRotationWorld(const zCQuat& q);
    void RotateWorld(const zVEC3& axis, float angle);
    void RotateWorldX(float angle) { RotateWorld(zVEC3(1, 0, 0), angle); }
    void RotateWorldY(float angle) { RotateWorld(zVEC3(0, 1, 0), angle); }
    void RotateWorldZ(float angle) { RotateWorld(zVEC3(0, 0, 1), angle); }
    void RotateLocal(const zVEC3& axis, float angle);
    void RotateLocalX(float angle);
    void RotateLocalY(float angle);
    void RotateLocalZ(float angle);
    void ResetRotationsWorld();
    void ResetRotationsLocal();
    void SetHeadingAtWorld(const zVEC3& at);
    void SetHeadingWorld(const zVEC3& point);
    void SetHeadingWorld(zCVob* vob);
    void ResetXZRotationsWorld();
    void SetHeadingYWorld(const zVEC3& point);
    void SetHeadingYWorld(zCVob* vob);
    void SetHeadingAtLocal(const zVEC3& at);
    void SetHeadingLocal(const zVEC3& point);
    void ResetXZRotationsLocal();
    void SetHeadingYLocal(const zVEC3& point);

    void GetPositionLocal(float& x, float& y, float& z) const;
    float GetDistanceToVob(const zCVob& other) const;
    float GetDistanceToVob2(const zCVob& other) const;
    float GetDistanceToVobApprox(const zCVob& other) const;
    // Rigid body velocity with physics, else a model's root velocity in world space, else 0.
    zVEC3 GetVelocity();

    // ---- collision (zVobCollision.cpp) ----
    // Whether the vob would collide at trafo (its pending move with null); moves nothing.
    int DetectCollision(zMAT4* trafo);
    static zCVob* GetAutoLinkParent(zCVob* vob);
    static int CanAutoLinkWith(zCVob* vob, zCVob* mover);
    static void CheckAutoLink(zCVob* vob, zCVob* mover);
    static void CheckAutoUnlink(zCVob* vob);

    // ---- ground (zVobPhysics.cpp) ----
    void CalcGroundPoly();
    void CalcWaterVob();
    int IsInWater() const { return isInWater; }

    // ---- rendering (zVob_Render.cpp) ----
    // The visual to draw at the distance and its alpha (fading out towards the far distance,
    // which grows with the box's volume).
    void CalcRenderAlpha(float distance, zCVisual*& visual, float& alpha);
    // "INVISIBLE_" + class name + ".3DS", else "INVISIBLE_DEFAULT.3DS"; looked up once per class.
    zCVisual* GetClassHelperVisual() const;
    // The blob shadow on the ground polygon; its size follows the height above the ground.
    void RenderGroundShadow(zTRenderContext& ctx);
    // Unpacked from groundShadowSizePacked: x low 16 bits / 8, y high 16 bits / 8.
    zVEC2 GetGroundShadowSize() const;
    void SetGroundShadowSize(const zVEC2& size);
    // The box's rectangle on the active camera's screen; the whole plane when its centre is 2 or
    // less in front of the camera.
    void GetScreenBBox2D(zTBBox2D& box);
    // Releases the helper visuals.
    static void CleanupClassHelperVisuals();

    // ---- light sampling (zVob_LightSample.cpp) ----
    // The static colour, recomputed when dirty (moving towards its target over frames); without
    // a lightmap under the vob, the sky's day-light colour for its intensity.
    zCOLOR GetLightColorStat();
    // The cached static colour, recomputed when dirty; no sky conversion.
    zCOLOR GetLightColorStatGroundPoly();
    // The dynamic lights of the vob's leafs at its origin, recomputed when dirty.
    zCOLOR GetLightColorDyn();
    // Static plus dynamic colour (packed saturating add); black with alpha 255 outside a world.
    zCOLOR CalcLightSampleAtOrigin();
    // The uncached static colour (0..255 per channel); 0 when it fell back to grey.
    int CalcStaticLight(zVEC3& color);
    const char* GetSectorNameVobIsIn() const;
    // Every light of the vob's leafs at its origin, uncached.
    zCOLOR GetLightColorAtCenter() const;
    // The lights of the vob's leafs, each once: wantStatic 1 static, 0 dynamic, -1 all.
    void CollectLeafLights(zCArray<class zCVobLight*>& out, int wantStatic) const;

    // ---- system ----
    // After meshes: the blob-shadow mesh and the collision detector.
    static void InitVobSystem();
    static void CleanupVobSystem();
    // Resets illegal (NaN, infinite, far-out) elements; 1 when anything changed.
    static int RepairIllegalFloats(zMAT4& m);
    static void S_SetModelHooks(const zTVobModelHooks& hooks) { s_modelHooks = hooks; }
    static const zTVobModelHooks& S_GetModelHooks() { return s_modelHooks; }
    static bool IsModelVisual(zCVisual* v) { return v && s_modelHooks.isModel && s_modelHooks.isModel(v); }
    static void SetAnimationsEnabled(int on) { s_enableAnimations = on; }
    static int GetAnimationsEnabled() { return s_enableAnimations; }
    static void SetShowHelperVisuals(int on) { s_showHelperVisuals = on; }
    static int GetShowHelperVisuals() { return s_showHelperVisuals; }

    static int s_renderVobs;
    static int s_enableAnimations;
    static int s_showHelperVisuals;
    static int s_ignoreVisuals;
    static int s_vobAlreadyInMovement;
    static zCMesh* s_shadowMesh;
    static std::uint32_t s_nextFreeID;
    static zCCollisionDetector* s_poCollisionDetector;

    // ---- data (read by the world, the spatial index and the collision objects) ----
    zCTree<zCVob>* vobTreeNode = nullptr;
    int lastRenderFrame = -1;
    std::uint32_t lastCollectStamp = 0;
    // What the collision step reads of each neighbour it finds (the collect stamp above, the
    // flags, the collision class and object, the AI, the transform and the box, then the event
    // manager of a touch) lies together, so that a neighbour costs few cache lines.
    // group 1
    std::uint8_t showVisual : 1 = 1;
    std::uint8_t drawBBox3D : 1 = 0;
    std::uint8_t useVisualAlpha : 1 = 0;
    std::uint8_t physicsEnabled : 1 = 0;
    std::uint8_t staticVob : 1 = 0;
    std::uint8_t traceRayIgnored : 1 = 0;
    std::uint8_t collDetStat : 1 = 0;
    std::uint8_t collDetDyn : 1 = 0;
    // group 2
    std::uint8_t dynShadow : 2 = 0;
    std::uint8_t statLightDirty : 1 = 1;
    std::uint8_t dynLightDirty : 1 = 1;
    // group 3
    std::uint8_t inMovementMode : 2 = 0;
    // group 4
    std::uint8_t sleepingMode : 2 = 0;
    std::uint8_t trafoFromParent : 1 = 0;
    std::uint8_t inEndMovement : 1 = 0;
    // Set while the vob's frame step holds a reference on it, which its EndMovement then needs
    // not take again.
    std::uint8_t heldByFrameStep : 1 = 0;
    // group 5
    std::uint8_t visualCamAlign : 2 = 0;
    // group 6
    std::uint8_t emergencySleepCounter : 4 = 0;
    std::uint8_t dontWriteIntoArchive : 1 = 0;
    std::uint8_t isInWater : 1 = 0;
    std::uint8_t isAmbient : 1 = 0;

    zCCollisionObjectDef* collisionObjectClass;
    zCCollisionObject* collisionObject = nullptr;
    zCAIBase* ai = nullptr;
    zMAT4 trafoObjToWorld = zMAT4::s_identity;
    zTBBox3D bbox3D{};
    zCEventManager* eventManager = nullptr;
    zCWorld* homeWorld = nullptr;
    zCArray<zCBspLeaf*> leafList;
    // The vob's place in a leaf's list (most often its first leaf's) when the tree last put it
    // there: a guess, checked before use, that spares a re-sort the search of a full leaf.
    int leafSlotHint = -1;
    // The box the tree last sorted the vob into its leafs by, while the tree is as it was then
    // (zCBspTree::s_levelChanges; 0: not sorted by a box since): a vob whose box is the same
    // stays where it stands.
    zTBBox3D leafSortBox{};
    std::uint32_t leafSortLevel = 0;
    // What the collision step's queries last found: the box the move sweeps (for the collision
    // object's local box and its old and new transforms, bit for bit), the vobs and the level
    // polygons the tree holds in it.
    struct zTKeptSweep {
        zTBBox3D local{}, box{};
        float from[12] = {}, to[12] = {}; // the transforms' top three rows
        bool valid = false;
    } keptSweep;
    zTKeptNearVobs keptNearVobs;
    zTKeptLevelPolys keptLevelPolys;
    zTBSphere3D cachedBSphere{};
    zCArray<zCVob*> touchList;
    zTVobType type = zVOB_TYPE_NORMAL;
    std::uint32_t groundShadowSizePacked = 0;
    zCPolygon* groundPoly = nullptr;
    // What the ground and water tests after a move last found, while the level's polygons are
    // as they were then (zCBspTree::s_levelChanges; 0: nothing kept): the ground polygon seen
    // under that box centre, and in that world the nearest polygon (or none) above that point.
    // A vob that stands where it stood takes them again without a trace.
    struct zTStandingTests {
        zVEC3 groundAt, waterAt;
        const zCPolygon* ground = nullptr;
        zCPolygon* waterAbove = nullptr;
        const zCWorld* waterWorld = nullptr;
        std::uint32_t groundLevel = 0, waterLevel = 0;
    } standingTests;
    mutable zMAT4* trafoLocal = nullptr;
    zCVisual* visual = nullptr;
    float visualAlpha = 1.0f;
    float vobFarClipZScale = 1.0f;
    zTAnimationMode visualAniMode = zVISUAL_ANIMODE_NONE;
    float visualAniModeStrength = 0;
    int zbias = 1;
    zCRigidBody* rigidBody = nullptr;
    zCOLOR lightColorStat;
    zCOLOR lightColorDyn;
    zVEC3 statLightDir;
    zSTRING* vobPresetName = nullptr;
    float nextOnTimer = FLT_MAX;

private:
    friend class zCWorld;

    // archive
    void ArchivePacked(zCArchiver& arc, int saveGame);
    void ArchiveVerbose(zCArchiver& arc, int saveGame);
    void UnarchivePacked(zCArchiver& arc, int saveGame, int pack);
    void UnarchiveVerbose(zCArchiver& arc, int saveGame);
    void UnarchiveVisualAndAI(zCArchiver& arc, bool readVisualObject, bool readAI);
    void UnarchiveEventManager(zCArchiver& arc, bool packed);
    void UnarchiveVisualName(const zSTRING& name);

    zCEventManager* MakeEM();

    // movement
    void CorrectTrafo();
    void ResetCollisionObjectState();
    void AdoptCollObjResults();
    zTBBox3D CalcDestinationBBox3DWorld() const;
    void MoveChildren();
    // Opens a bracket when none is open; returns whether it did.
    bool BeginOwnMovement();
    void EndOwnMovement(bool opened);
    void MarkMoved(int translated, int rotated);

    // collision
    void CheckAndResolveCollisions();
    // withLevel: the level polygons are wanted too (their query goes in the same walk).
    void CollectCollisionContext_Vobs(const zTBBox3D& box, zTCollisionContext& ctx, bool withLevel);
    // Only for a vob that tests the level (CollectCollisionContext asks).
    void CollectCollisionContext_Static(const zTBBox3D& box, zTCollisionContext& ctx);
    void CollectCollisionContext(zTCollisionContext& ctx);
    void CleanupCollisionContext(zTCollisionContext& ctx);
    void NotifyCollisionPair(zCCollisionReport* report, const zCArray<zCCollisionReport*>& list, int noBump);
    void ExecuteCollisionResponse(const zCArray<zCCollisionReport*>& list, int& repeat);
    void UpdateTouchList(const zCArray<zCVob*>& newList);
    int IsColliding();

    // physics
    void UpdatePhysics();
    void CheckEmergencyPutToSleep();
    void PutToSleepAfterPhysics();

    std::uint32_t vobRefID = 0;
    bool inDestructor = false;

    static zTVobModelHooks s_modelHooks;
};

#pragma once
// The model instance zCModel: one pose of a shared prototype, the animations it plays (at most
// six at a time), blending between them, animation events and the root motion it reports to
// its vob. A model never moves its vob: the vob reads vobTrans (and vobRot while doVobRot).
// Main thread only; nothing here is locked.

#include "engine/mesh/zVisual.h"
#include "engine/model/zModel.h"
#include "engine/sound/base/zSound.h"

#include <cstdint>

class zCModel;
class zCBuffer;
class zCMaterial;
class zCModelAniActive;
class zCOBBox3D;
class zCProgMeshProto;
class zCRenderLightContainer;
class zCTexture;
class zCVob;
class zCWorld;

// ---- effects of animation events -------------------------------------------------------------

// What animation events ask of the sound and effect subsystems until those exist. Every entry
// may be null (the event is then only collected). Installed once with zCModel::S_SetEventLink.
struct zTModelEventLink {
    // Plays sound `index` of a sound event at the vob (0 for a plain sound, the material group
    // for a ground sound), radius in cm, slot flag; a handle, negative when nothing plays. For
    // ground sounds only a sound already in the cache plays (the link requests the others).
    zTSoundHandle (*playSound)(const zCModelAniEvent& event, int index, zCVob* vob, int slot,
                               float radius) = nullptr;
    // The emitter of a particle event: 0 when it has none; else its name and settings.
    int (*getEmitter)(const zCModelAniEvent& event, zSTRING& name, int& isLooping, int& isOneShot) = nullptr;
    // A new particle-effect visual of the event's emitter (one reference for the caller).
    zCVisual* (*createEffect)(const zCModelAniEvent& event) = nullptr;
    // Starts emitting; called after the visual is on its vob.
    void (*startEffect)(zCVisual* effect, const zCModelAniEvent& event) = nullptr;
    // Stops the output of a particle-effect visual (ignores other visuals).
    void (*stopEffect)(zCVisual* visual) = nullptr;
};

// ---- node instances --------------------------------------------------------------------------

// A model's own texture variants of a node visual or an applied mesh library: the distinct
// textures (at most 4) and, per animation channel, the frame each is to show. Meshes are shared,
// so the frames are written into the textures right before this model draws them.
struct zCModelTexAniState {
    static constexpr int kMaxTex = 4;

    // Collect the distinct textures in order of first appearance (nulls skipped). A polygon
    // mesh also resets its materials' own texture animation (frame 0, one-shot).
    static void AddTexListFromMesh(zCMesh* mesh, zCArray<zCTexture*>& list);
    static void AddTexListFromProgMesh(zCProgMeshProto* mesh, zCArray<zCTexture*>& list);
    static void AddTexListFromMeshLib(zCModelMeshLib* lib, zCArray<zCTexture*>& list);
    // Replace the list; 0 (fault logged, list left empty) for more than kMaxTex textures. The
    // frames stay.
    int FinishTexList(zCArray<zCTexture*>& list);
    int BuildTexListFromMesh(zCMesh* mesh);
    int BuildTexListFromProgMesh(zCProgMeshProto* mesh);
    int BuildTexListFromMeshLib(zCModelMeshLib* lib);
    // By the visual's exact class: polygon mesh, soft skin or progressive mesh.
    int BuildTexListFromVisual(zCVisual* visual);
    void DeleteTexList();
    // Channel 0 or 1: the frame of every texture whose name contains texNamePart (all when null).
    void SetChannelVariation(int channel, int frame, const zSTRING* texNamePart);
    // Writes both channels' frames into the textures.
    void UpdateTexList();

    int numNodeTex = 0;
    zCTexture** nodeTexList = nullptr; // not referenced: the meshes hold the textures
    int actAniFrames[2][kMaxTex] = {};
};

// One node of a model instance. Owned by its model (allocated in one block).
class zCModelNodeInst {
public:
    static constexpr int kMaxNodeAnis = 6;
    enum : int { zMDL_BLEND_STATE_FADEIN = 0, zMDL_BLEND_STATE_FULL = 1, zMDL_BLEND_STATE_FADEOUT = 2 };

    struct zTNodeAni {
        zCModelAniActive* modelAni = nullptr;
        float weight = 0;
        float weightSpeed = 0; // weight per second
        int blendState = zMDL_BLEND_STATE_FADEIN;
        zCQuat quat;
    };

    zCModelNodeInst() = default;
    explicit zCModelNodeInst(zCModelNode* node) { InitByModelProtoNode(node); }
    zCModelNodeInst(const zCModelNodeInst&) = delete;
    zCModelNodeInst& operator=(const zCModelNodeInst&) = delete;
    // Releases the visual.
    ~zCModelNodeInst();

    // Resets as new, takes the node's visual and rest transform.
    void InitByModelProtoNode(zCModelNode* node);
    // One reference on the new visual (null allowed), the old one released.
    void SetNodeVisualS(zCVisual* v, int buildTexList);

    // ---- blending ----
    void AddNodeAni(zCModelAniActive* ani);
    void RemoveNodeAni(zCModelAniActive* ani);
    void RemoveAllNodeAnis() { numNodeAnis = 0, masterAni = -1; }
    void FadeOutNodeAni(zCModelAniActive* ani);
    void FindMasterAni();
    int GetNodeAniListIndex(const zCModelAniActive* ani) const;
    void AddToNodeAniWeight(int index, float delta);
    // Weight change of this frame; may stop animations whose fade-out reached 0.
    void CalcWeights(zCModel* model);
    // CalcWeights, then the weighted rotation into trafo (translation column kept).
    void CalcBlending(zCModel* model);

    zCModelNodeInst* parentNode = nullptr;
    zCModelNode* protoNode = nullptr;
    zCVisual* nodeVisual = nullptr;
    zMAT4 trafo = zMAT4::s_identity;
    zMAT4 trafoObjToCam = zMAT4::s_identity;
    zTBBox3D bbox3DWorld{};
    zCModelTexAniState texAniState;
    zTNodeAni nodeAniList[kMaxNodeAnis];
    int numNodeAnis = 0;
    int masterAni = -1;

private:
    void Reset();
    // Master among the entries not fading out, highest layer, later entries winning ties.
    int CalcMasterIndex() const;
};

// ---- playing animations ----------------------------------------------------------------------

struct zTRandAni {
    int randAniProtoID = -1;
    int prob = 0;
};

// Random-animation settings of one animation identifier; owned by the model.
struct zTAniAttachment {
    int aniID = -1;
    zCArray<zTRandAni> randAniList;
    float randAniFreq = 1.0f; // seconds
    int randAniProbSum = 0;
};

enum zTMdl_AniDir : int { zMDL_ANIDIR_FORWARD = 0, zMDL_ANIDIR_REVERSE = 1, zMDL_ANIDIR_ENDFASTEST = 2 };

// The record of one playing animation; one of six in the model's pool.
class zCModelAniActive {
public:
    void SetDirection(zTMdl_AniDir d);
    float GetProgressPercent() const;
    void SetProgressPercent(float p);
    // Clamped to 0 .. frames - 1.
    void SetActFrame(float f);
    // Fills the combined animation's own samples of frame and (unless -1) nextFrame.
    void DoCombineAni(zCModel* model, int frame, int nextFrame);

    zCModelAni* protoAni = nullptr; // null: free record
    zCModelAni* nextAni = nullptr;
    int advanceDir = 1;
    float actFrame = 0;
    int actAniEvent = 0;
    float combAniX = 0.5f, combAniY = 0.5f;
    int isFadingOut = 0;
    int freezeBlocker = 1;
    zCModelAni* pendingNextAni = nullptr;
    float blendInSpeed = 0, blendOutSpeed = 0;
    zVEC3 lastRootPos, thisRootPos;
    zCQuat lastRootQuat{0, 0, 0, 0}, thisRootQuat{0, 0, 0, 0};
    zCQuat frozenRootQuat{0, 0, 0, 0};
    int rootQuatUnset = 1;
    float rootWeight = 0;
    zTAniAttachment* randAniAttach = nullptr;
    float randAniTimer = 0; // ms
};

struct zTMdl_NodeVobAttachment {
    zCVob* vob = nullptr; // one reference
    zCModelNodeInst* mnode = nullptr;
};
struct zTMdl_StartedVobFX {
    zCVob* vob = nullptr; // one reference
    float vobFXHandle = 0;
};
struct zTMeshLibEntry {
    zCModelTexAniState texAniState;
    zCModelMeshLib* meshLib = nullptr; // one reference
};

// One thing a model's limb hits (owned by the caller's list; delete it with DeleteListDatas).
struct zTModelLimbColl {
    zCVob* collVob = nullptr;           // the vob hit (no reference)
    zCMaterial* collMaterial = nullptr; // the material hit (level checks)
    zCList<zCModelNodeInst> collNodes;  // the other model's nodes touched
    zVEC3 contactPos;                   // approximate world point, when asked for
};

// ---- the model -------------------------------------------------------------------------------

class zCModel : public zCVisualAnimate, public zCModelMeshHost {
    zCLASS_DECLARATION(zCModel)
public:
    static constexpr int kMaxActiveAnis = 6;
    static constexpr int kAniHistorySize = 16;

    // A model without a prototype (what the class registry creates).
    zCModel();
    // Takes over the caller's reference on proto (from zCModelPrototype::Load).
    explicit zCModel(zCModelPrototype* proto);
    ~zCModel() override;

    // ---- visual interface ----
    // Draws the node visuals and soft skins of the last advanced pose with the active camera,
    // moves attached vobs along; 1 when anything was drawn (isVisible). Leaves the camera's
    // object-to-camera transform as it last set it.
    int Render(zTRenderContext& ctx) override;
    int IsBBox3DLocal() override { return 1; }
    zTBBox3D GetBBox3D() override { return bbox3D; }
    // The base prototype's file name, empty without one.
    zSTRING GetVisualName() override;
    // Stores the vob (no reference); a vob gets a blob shadow and zbias 0.
    void SetVisualUsedBy(zCVob* vob) override;
    std::uint32_t GetRenderSortKey() override;
    int CanTraceRay() override { return 1; }
    // Model-space ray against the node visuals (never hits a soft-skinned model); the nearest
    // hit, or with flag 0x1000 the first node hit in list order. Point (and with 0x80 the
    // normal) in model space.
    int TraceRay(const zVEC3& start, const zVEC3& ray, int flags, zTTraceRayReport& report) override;
    // Removes and releases the started effect vobs and the attached vobs.
    void HostVobRemovedFromWorld(zCVob* vob, zCWorld* world) override;
    const zSTRING* GetFileExtension(int index) override;
    // A new model on the prototype of that name (one reference for the caller), or null.
    zCVisual* LoadVisualVirtual(const zSTRING& name) const override;
    void StartAnimation(const zSTRING& name) override { StartAni(name, 0); }
    void StopAnimation(const zSTRING& name) override;
    int IsAnimationActive(const zSTRING& name) override;
    // The name of animation 0 as this model plays it, null without animations.
    const zSTRING* GetAnyAnimation() override;

    // ---- mesh host (mesh libraries) ----
    zCModelPrototype* GetBaseModelProto() override;
    int GetNumNodeInst() override { return nodeList.GetNum(); }
    int SearchNodeInstIndex(const zSTRING& name) override;
    zCModelNode* GetNodeInstProtoNode(int index) override { return nodeList[index]->protoNode; }
    zCVisual* GetNodeInstVisual(int index) override { return nodeList[index]->nodeVisual; }
    void SetNodeInstVisualS(int index, zCVisual* v, int rebuildTexList) override {
        nodeList[index]->SetNodeVisualS(v, rebuildTexList);
    }
    zCArray<zCMeshSoftSkin*>& GetMeshSoftSkinList() override { return meshSoftSkinList; }

    // ---- prototypes and overlays ----
    // Searches the overlays from the last back to the base; null for -1 or none.
    zCModelAni* GetAniFromAniID(int id) const;
    int GetAniIDFromAniName(const zSTRING& name) const;
    zCModelAni* GetAniFromAniName(const zSTRING& name) const {
        return GetAniFromAniID(GetAniIDFromAniName(name));
    }
    int ApplyModelProtoOverlay(const zSTRING& name);
    int ApplyModelProtoOverlay(zCModelPrototype* overlay);
    int HasAppliedModelProtoOverlay(const zSTRING& name) const;
    int HasAppliedModelProtoOverlay(zCModelPrototype* overlay) const;
    void RemoveModelProtoOverlay(const zSTRING& name);
    void RemoveModelProtoOverlay(zCModelPrototype* overlay);

    // ---- nodes ----
    // Exact, case-sensitive name.
    zCModelNodeInst* SearchNode(const zSTRING& name);
    void SetNodeVisual(zCModelNodeInst* node, zCVisual* visual, int buildTexList);
    // Identity for a null node.
    zMAT4 GetTrafoNodeToModel(zCModelNodeInst* node) const;
    // Node transforms and boxes in world space, once per world frame; needs a home vob in a world.
    void CalcNodeListBBoxWorld();
    zTBBox3D GetBBox3DNodeWorld(zCModelNodeInst* node);
    zVEC3 GetNodePositionWorld(zCModelNodeInst* node);

    // ---- drawing and attached vobs ----
    // The lighting mode of this draw (0: the reduced one of a far character, whose lights then
    // come from its light sample alone).
    int PrepareLighting(const zTRenderContext& ctx, zCRenderLightContainer& lights) const;
    // The lines from every node to its parent, in world space, through the debug line sink.
    void DrawSkeleton(const zMAT4& objToWorld) const;
    // Node transforms chained from camObj (the object-to-camera transform) into trafoObjToCam,
    // nodeMatrices[i] pointing at them; then each node visual inside the frustum drawn.
    void RenderNodeList(zTRenderContext& ctx, zCArray<zMAT4*>& nodeMatrices, zCRenderLightContainer& lights,
                        int lightingMode, const zMAT4& camObj);
    // One reference on the vob, which takes the node's model-space transform (nothing for nulls).
    void AttachChildVobToNode(zCVob* vob, zCModelNodeInst* node);
    void RemoveChildVobFromNode(zCVob* vob);
    void RemoveAllChildVobsFromNode();
    // Moves attached vobs to their nodes; detaches (and forgets as started effects) those whose
    // visual died or is gone.
    void UpdateAttachedVobs();

    // ---- node collision ----
    // Adds every node of this model whose box meets the oriented box of other's node; otherToThis
    // takes this model's space into other's. Nodes may enter twice; hits is not cleared.
    void CheckNodeCollision(zCModel* other, zCModelNodeInst* otherNode, const zMAT4& otherToThis,
                            zCList<zCModelNodeInst>& hits);
    // boxToModel takes this model's space into the box's.
    void CheckNodeCollisionList(const zCOBBox3D& box, const zMAT4& boxToModel, zCList<zCModelNodeInst>& hits);

    // ---- state packing (networked play) ----
    // The playing animations with frames and root state, and the nodes' blend lists, into buf
    // (write mode). Animations go by identifier: both sides need the same prototype and overlays.
    void PackStateBinary(zCBuffer& buf);
    // Restores a packed state (read mode). A state that does not fit this model (unknown
    // animation, damaged or cut data) is logged and leaves no animation playing.
    void UnpackStateBinary(zCBuffer& buf);
    void psb_WriteAniBlock(zCBuffer& buf, int index, int withFading);
    // 0 when the animation cannot be resolved or the buffer runs out.
    int psb_ReadAniBlock(zCBuffer& buf, int withFading, zCModelAniActive* rec);

    // ---- limb collision ----
    // The vobs that node of vob's model (an exact zCModel in a world) touches, each as a new
    // record at the front of result: other models with the nodes they are touched at, others by
    // their oriented box trees (when both sides have one) or their boxes. Nothing without a
    // node, a model visual or a world.
    static void CheckModelLimbCollision(zCVob* vob, zCModelNodeInst* node, int calcApproxPos,
                                        zCList<zTModelLimbColl>& result);
    // The level and small static objects around the node: the vobs' progressive meshes and
    // polygon meshes (only with calcApproxPos), then the level's polygons in the node box.
    static void CheckModelLimbCollisionLevel(zCVob* vob, zCModelNodeInst* node, int calcApproxPos,
                                             zCList<zTModelLimbColl>& result);
    // The first of the world polygons the node touches (portals, polygons without collision
    // and the vob's ground polygon passed over): one record with its material.
    static void CheckModelLimbCollisionPolys(zCVob* vob, zCModelNodeInst* node, int calcApproxPos,
                                             zCPolygon** polys, const int& numPolys,
                                             zCList<zTModelLimbColl>& result);

    // ---- texture variants ----
    // The first node of that exact name: 0 for none or a slot node ("ZS_"); channel 2 or more
    // gives 1 and changes nothing.
    int SetNodeMeshTexture(const zSTRING& nodeName, int channel, int frame, const zSTRING* texNamePart);
    // An applied library by file name (directory and extension ignored): 0 when not applied.
    int SetMeshLibTexture(const zSTRING& libName, int channel, int frame, const zSTRING* texNamePart);
    void UpdateMeshLibTexAniState();

    // ---- mesh libraries ----
    // 1 when the library was loaded (or built from its source) and applied; 0 otherwise, also
    // (fault logged) for a library with more textures than a model can vary.
    int ApplyMeshLib(const zSTRING& name);
    int RemoveMeshLib(const zSTRING& name);
    void RemoveMeshLibAll();

    // ---- scale and boxes ----
    void SetModelScale(const zVEC3& s);
    void CalcModelBBox3DWorld();

    // ---- playback ----
    void StartAni(zCModelAni* ani, int mode = 0);
    void StartAni(int aniID, int mode = 0) { StartAni(GetAniFromAniID(aniID), mode); }
    // Logs a warning for an unknown name.
    void StartAni(const zSTRING& name, int mode = 0);
    void StopAni(int aniID) { StopAni(GetActiveAni(aniID)); }
    void StopAni(zCModelAni* ani) { StopAni(GetActiveAni(ani)); }
    void StopAni(zCModelAniActive* ani);
    void StopAnisLayerRange(int lo, int hi);
    void FadeOutAni(int aniID) { FadeOutAni(GetActiveAni(aniID)); }
    void FadeOutAni(zCModelAni* ani) { FadeOutAni(GetActiveAni(ani)); }
    void FadeOutAni(zCModelAniActive* ani);
    void FadeOutAnisLayerRange(int lo, int hi);
    zCModelAniActive* GetActiveAni(int aniID) const;
    zCModelAniActive* GetActiveAni(zCModelAni* ani) const;
    int IsAniActive(zCModelAni* ani) const { return ani && GetActiveAni(ani) ? 1 : 0; }
    int IsStateActive(const zCModelAni* ani) const;
    // 0 for an animation that does not play.
    float GetProgressPercent(const zSTRING& name) const;
    float GetProgressPercent(int aniID) const;
    void SetCombineAniXY(int aniID, float x, float y);
    int GetCombineAniXY(int aniID, float& x, float& y) const;
    int CorrectAniFreezer();

    // ---- random animations ----
    void SetRandAnisEnabled(int on);
    void InsertRandAni(int aniID, int randAniID, int prob);
    void DeleteRandAniList(int aniID);
    void SetRandAniFreq(int aniID, float seconds);
    float GetRandAniFreq(int aniID) const;
    void RemoveAniAttachment(int aniID);
    void RemoveAllAniAttachments();
    zTAniAttachment* SearchAniAttachment(int aniID) const;

    // ---- history and debug displays (on the screen view; nothing without one) ----
    void ShowAniListAdd(zCModelAni* ani);
    // The history, oldest first, from 17 text lines above the bottom at column x.
    void ShowAniList(int x);
    // The table of playing animations at x, y (virtual units).
    void PrintStatus(int x, int y);

    // ---- per-frame advance (frame time from ztimer) ----
    void AdvanceAnis();
    void AdvanceAni(zCModelAniActive* ani, int& outOfRange);
    void RecalcRootPosLocal(int highest);
    zVEC3 GetAniTransLerp(zCModelAni* ani, float progress, int nodeIndex) const;
    // Average of the last eight root velocities, cm per second.
    zVEC3 GetVelocityRing() const;
    void ResetVelocity();

    // ---- events ----
    void DoAniEvents(zCModelAniActive* ani);
    void RemoveStartedVobFX(zCVob* vob);
    void RemoveAllVobFX();

    // ---- blending ----
    void CalcTransBlending();
    void CalcNodeListAniBlending();
    void GetAniMinMaxWeight(zCModelAniActive* ani, float& min, float& max);

    static void S_SetEventLink(const zTModelEventLink& link) { s_eventLink = link; }
    static const zTModelEventLink& S_GetEventLink() { return s_eventLink; }
    // Puts the model behind the vob's model hooks and reads [ENGINE] zSmoothModelRootNode (done
    // once, by the first construction, as well).
    static void S_InstallVobHooks();
    // Gives the character collision object the model's sizes, root position, flight and
    // collision volume scale (done by S_InstallVobHooks).
    static void S_InstallCollisionLink();
    // Lets movers with a model visual play its state animations.
    static void S_InstallMoverHooks();

    static int s_bSmoothRootNode;
    // Every drawn model also draws its node hierarchy as lines (the console's switch).
    static int s_drawSkeleton;

    // ---- state (field order of the design) ----
    int numActiveAnis = 0;
    zCModelAniActive* aniChannels[kMaxActiveAnis] = {};
    zCModelAniActive* aniActivePool = nullptr; // kMaxActiveAnis records, created on first start
    zCArray<zTSoundHandle> aniSoundHandles;
    zCVob* homeVob = nullptr;
    zCArray<zCModelPrototype*> modelProtoList;
    zCArray<zCModelNodeInst*> nodeList;
    zCArray<zCMeshSoftSkin*> meshSoftSkinList;
    zCArraySort<zTAniAttachment*> aniAttachList;
    zCArray<zTMdl_NodeVobAttachment> attachedVobList;
    zCArray<zTMdl_StartedVobFX> startedVobFXList;
    zCArray<zTMeshLibEntry*> meshLibList;
    int lastNodeBoxFrame = -1; // world frame of the node boxes (-1: none yet)
    zCArray<zCModelAniEvent*> aniEventsThisFrame;
    zTBBox3D bbox3D{};
    zTBBox3D protoBBox3D{};
    zTBBox3D protoCollBBox3D{};
    float rootNodeCamDist = 0;
    int lightAtRootNode = 0;
    float fatness = 0;
    zVEC3 modelScale{1, 1, 1};
    zVEC3 aniTransScale{1, 1, 1};
    zVEC3 rootPosLocal;
    zVEC3 vobTrans;
    zVEC3 vobTransSmoothed;
    int newAniStarted = 1;
    int smoothRootNode = 1;
    float smoothRamp = 0.1f;
    int drawHandVisualsOnly = 0;
    zCQuat vobRot;
    zVEC3 lastVobTrans;
    int velocityRingPos = 0;
    zVEC3 velocityRing[8];
    std::uint8_t isVisible : 1 = 1;
    std::uint8_t isFlying : 1 = 0;
    std::uint8_t randAnisEnabled : 1 = 1;
    std::uint8_t lerpSamples : 1 = 1;
    std::uint8_t modelScaleOn : 1 = 0;
    std::uint8_t doVobRot : 1 = 0;
    float timeScale = 1.0f;
    zCModelAni** aniHistory = nullptr; // kAniHistorySize entries, newest last

private:
    void Init();
    void CopyProtoNodeList();
    // The follower of an animation: its own next animation or the base's of its identifier.
    zCModelAni* FollowerOf(zCModelAni* ani) const;
    // Starts a resolved animation with the given blend speeds (ANIBLEND / ANISYNC do).
    void StartAniRecord(zCModelAni* ani, int mode, float blendIn, float blendOut, float replacedBlendOut,
                        int sync);
    void DrawRandAni(zCModelAniActive* ani, int frameMs);
    void DoEvent(zCModelAniEvent& event);
    void DoPFXEvent(zCModelAniEvent& event);
    void DoPFXStopEvent(zCModelAniEvent& event);

    zCModelNodeInst* nodeBlock = nullptr;
    static zTModelEventLink s_eventLink;
};

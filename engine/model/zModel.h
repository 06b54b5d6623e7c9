#pragma once
// Animated models, shared part: the model prototype (skeleton, animation table, soft skins,
// boxes) with its hierarchy file .MDH, the animation with its packed samples and its file .MAN,
// animation events, and the mesh library with its file .MDM. Every reader of these files
// treats a damaged file as a failed load of that model: logged, result 0, nothing half-used.
// Main thread only: the prototype list, the sample packing pair and the loader hooks are
// process-wide and unlocked.
//
// Calls out of this library that cross upward (filled by the program at start-up):
// - zTModelEventLink: the animation events to the particle effects and the program's sound
//   module.

#include "engine/base/zContainer.h"
#include "engine/base/zObject.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zTypes3D.h"

#include <cstdint>

class zCFileBIN;
class zCMesh;
class zCMeshSoftSkin;
class zCModelPrototype;
class zCVisual;

// ---- nodes -----------------------------------------------------------------------------------

// One bone of a prototype's skeleton; owned by its prototype.
class zCModelNode {
public:
    // Identity transforms, no parent, no visual.
    zCModelNode();
    // Copies name, visual (one more reference), transforms, axis and angle; no parent.
    zCModelNode(const zCModelNode& other);
    zCModelNode& operator=(const zCModelNode&) = delete;
    // Releases the visual.
    ~zCModelNode();

    // Releases the old visual and holds one reference on the new one (null allowed).
    void SetNodeVisualS(zCVisual* v);
    const zSTRING& GetName() const { return nodeName; }

    zCModelNode* parentNode = nullptr;
    zSTRING nodeName;
    zCVisual* visual = nullptr;
    zMAT4 trafo;
    zVEC3 nodeRotAxis;
    float nodeRotAngle = 0;
    zVEC3 translation;
    zMAT4 trafoObjToWorld;
    zMAT4* nodeTrafoList = nullptr; // importer's working pointer
};

// ---- samples ---------------------------------------------------------------------------------

// One packed pose of a node: 12 bytes, rotation x, y, z then translation x, y, z.
struct zTMdl_AniSample {
    std::uint16_t rotation[3];
    std::uint16_t position[3];

    void PackQuat(const zCQuat& q);
    // w >= 0; a unit xyz with w 0 when the packed components square-sum above 1.
    zCQuat UnpackQuat() const;
    // With the global pair (SetSamplePosConstants first).
    void PackTrans(const zVEC3& v);
    zVEC3 UnpackTrans() const;
    void Pack(const zCQuat& q, const zVEC3& v) { PackQuat(q), PackTrans(v); }
    void Unpack(zCQuat& q, zVEC3& v) const { q = UnpackQuat(), v = UnpackTrans(); }

    static void SetSamplePosConstants(float rangeMin, float scaler);
    // Minimum and step = width / 65535.
    static void CalcSamplePosConstants(float rangeMin, float range);
    static float GetSamplePosRangeMin();
    static float GetSamplePosScaler();
    // The rotation step shared by every quaternion (bit pattern 0x380666EC).
    static float GetQuatStep();
};
static_assert(sizeof(zTMdl_AniSample) == 12);

// ---- events ----------------------------------------------------------------------------------

enum zTMdl_AniEventType : int {
    zMDL_EVENT_TAG = 0,
    zMDL_EVENT_SOUND = 1,
    zMDL_EVENT_SOUND_GRND = 2,
    zMDL_EVENT_SWAPMESH = 4,
    zMDL_EVENT_PFX = 6,
    zMDL_EVENT_PFX_GRND = 7,
    zMDL_EVENT_PFX_STOP = 8,
    zMDL_EVENT_SETMESH = 9,
    zMDL_EVENT_MM_STARTANI = 10,
    zMDL_EVENT_CAM_TREMOR = 11
};

// An event of an animation at one frame; what the strings and values mean depends on the type.
class zCModelAniEvent {
public:
    // Writes the record (reserved word 0).
    void Save(zCFileBIN& file) const;
    // False when the record is cut off (the event is then undefined).
    bool Load(zCFileBIN& file);
    // Bytes of the shortest record (empty strings).
    static constexpr int kMinRecordSize = 4 + 4 + 5 + 16 + 4;

    int aniEventType = zMDL_EVENT_TAG;
    int frameNr = 0;
    zSTRING tagString;
    zSTRING string[4];
    float value1 = 0, value2 = 0, value3 = 0, value4 = 0;
    // Sound of a sound event, emitter of a particle event, as the model script names them;
    // the event link looks them up (not stored in .MAN files).
    zSTRING resourceName;
};

// ---- animations ------------------------------------------------------------------------------

enum zTMdl_AniType : int {
    zMDL_ANI_TYPE_NORMAL = 0,
    zMDL_ANI_TYPE_BLEND = 1,
    zMDL_ANI_TYPE_SYNC = 2,
    zMDL_ANI_TYPE_ALIAS = 3,
    zMDL_ANI_TYPE_BATCH = 4,
    zMDL_ANI_TYPE_COMB = 5,
    zMDL_ANI_TYPE_DISABLED = 6
};

enum : std::uint8_t {
    zMDL_ANIFLAG_ROTATE = 0x01,
    zMDL_ANIFLAG_MOVE = 0x02,
    zMDL_ANIFLAG_QUEUE = 0x04,
    zMDL_ANIFLAG_FLY = 0x08,
    zMDL_ANIFLAG_IDLE = 0x10,
    zMDL_ANIFLAG_INPLACE = 0x20,
    zMDL_ANIFLAG_ROOTRETURNS = 0x40
};

// One skeletal animation: numFrames x numNodes packed samples (frame-major) plus attributes.
// Reference counted; the prototype holds one reference per table slot.
class zCModelAni : public zCObject {
    zCLASS_DECLARATION(zCModelAni)
public:
    zCModelAni();
    // Frees samples, node list and events unless it is an alias (which borrows them).
    ~zCModelAni() override;

    static constexpr int kMaxEvents = 63;
    static constexpr int kManFileVersion = 12;

    const zSTRING& GetAniName() const { return aniName; }
    zTMdl_AniType GetAniType() const { return aniType; }
    int GetAniID() const { return aniID; }

    // Samples of frame and node (no range check: callers stay below numFrames / numNodes).
    zCQuat GetQuat(int frame, int node) const;
    zVEC3 GetTrans(int frame, int node) const;
    void SetQuat(int frame, int node, const zCQuat& q);
    void SetTrans(int frame, int node, const zVEC3& v);
    zTMdl_AniSample& Sample(int frame, int node) { return aniSampleMatrix[frame * numNodes + node]; }

    // trafos[n][f]: the matrix of node n at source frame f (numFrames and numNodes set, frames
    // = source frames). fpsLimit -1: no resampling. Fills the samples and their pair.
    void AddTrafoMatrix(zMAT4** trafos, float fpsLimit = -1);
    // The nodes of the given tree nodes (numNodes of them).
    void AddNodeList(zCTree<zCModelNode>** treeNodes);

    void SetFlags(const zSTRING& letters);
    void SetBlendingSec(float blendIn, float blendOut);
    void GetBlendingSec(float& blendIn, float& blendOut) const;
    // Root translation last frame minus first (zero without a root).
    zVEC3 GetAniTranslation() const;
    // Units per millisecond.
    float GetAniVelocity() const;
    void CalcInPlaceFlag();
    void CorrectRootNodeIdleMovement();

    // 1 unless an alias or combination could not be bound (logged).
    int ResolveAlias(zCModelPrototype* proto);
    int ResolveComb(zCModelPrototype* proto);

    // Writes "<model>-<ani>.man" in the compiled-animations directory. 1 when put in place.
    int SaveMAN(zCModelPrototype* proto, const zSTRING& definition);
    // Reads DIR_COMPILED_ANIMS + model name + "-" + fileName. 1 when the file was complete and
    // fits the prototype; 0 (animation unchanged) for a missing, stale, foreign or damaged file.
    int LoadMAN(const zSTRING& fileName, zCModelPrototype* proto, const zSTRING& definition);

    zSTRING aniName;
    zSTRING ascName;
    int aniID = 0;
    zSTRING aliasName;
    zCList<zCModelAni> combAniList;
    int layer = 0;
    float blendInSpeed = 0;
    float blendOutSpeed = 0;
    zTBBox3D aniBBox3DObjSpace{};
    float collisionVolumeScale = 1.0f;
    zCModelAni* nextAni = nullptr;
    zSTRING nextAniName;
    zCModelAniEvent* aniEvents = nullptr; // numAniEvents entries
    float fpsRate = 0;
    float fpsRateSource = 0;
    int rootNodeIndex = -1;
    zCArray<int> nodeIndexList;
    zCModelNode** nodeList = nullptr;           // numNodes entries
    zTMdl_AniSample* aniSampleMatrix = nullptr; // numFrames * numNodes entries
    float samplePosRangeMin = 0;
    float samplePosScaler = 0;
    std::int16_t numFrames = 0;
    std::int16_t numNodes = 0;
    zTMdl_AniType aniType = zMDL_ANI_TYPE_NORMAL;
    int aniDir = 0;
    int numAniEvents = 0;
    std::uint8_t flags = 0;

private:
    // Whether this animation frees the three shared arrays.
    bool OwnsData() const { return !sharesData; }
    void FreeData();
    bool sharesData = false; // an alias bound to its target
};

// ---- the model instance as the mesh library sees it ------------------------------------------

// What a model instance offers a mesh library; the instance implements it.
class zCModelMeshHost {
public:
    virtual ~zCModelMeshHost() = default;
    virtual zCModelPrototype* GetBaseModelProto() = 0;
    virtual int GetNumNodeInst() = 0;
    // Position of the node instance of that exact name, or -1.
    virtual int SearchNodeInstIndex(const zSTRING& name) = 0;
    virtual zCModelNode* GetNodeInstProtoNode(int index) = 0;
    virtual zCVisual* GetNodeInstVisual(int index) = 0;
    virtual void SetNodeInstVisualS(int index, zCVisual* visual, int rebuildTexList) = 0;
    // The instance's soft skins; every entry holds one reference.
    virtual zCArray<zCMeshSoftSkin*>& GetMeshSoftSkinList() = 0;
};

// ---- the prototype ---------------------------------------------------------------------------

// The shared, read-only definition of an animated model. Not a zCObject: it carries its own
// reference count and is found again by its upper-case file name.
class zCModelPrototype {
public:
    enum zTFileSourceType : int { zFROM_MDS = 0, zFROM_ASC = 1 };

    // A loader fills the prototype from the name, 1 on success. Names with ".ASC" load through
    // zCModelImportASC::LoadModelASC, the others through zCModelScript::LoadModelScript.
    using zTLoader = int (*)(zCModelPrototype* proto, const zSTRING& fileName);
    // A test seam: a stand-in for the model-script loader; null puts LoadModelScript back.
    static void S_SetScriptLoader(zTLoader loader);

    // One more reference for the caller, or null. A base makes the new prototype an overlay.
    static zCModelPrototype* Load(const zSTRING& fileName, zCModelPrototype* base = nullptr);
    // For loaders that fill a prototype themselves; count 1, listed.
    zCModelPrototype();
    // New count; destroys the prototype at 0 or below.
    int Release();
    int AddRef() { return ++refCtr; }
    int GetRefCtr() const { return refCtr; }

    static int NumInList();
    static zCModelPrototype* SearchName(const zSTRING& fileName);
    const zSTRING& GetModelProtoFileName() const { return modelProtoFileName; }
    const zSTRING& GetModelProtoName() const { return modelProtoName; }
    void SetModelProtoName(const zSTRING& name);
    void SetFileSourceType(zTFileSourceType type);

    zCModelNode* SearchNode(const zSTRING& name) const;
    int FindNodeListIndex(const zSTRING& name) const;
    zCTree<zCModelNode>* FindMeshTreeNode(const zSTRING& name, zCTree<zCModelNode>* start = nullptr);
    int SearchAniIndex(const zSTRING& name) const;
    zCModelAni* SearchAni(const zSTRING& name) const;

    // Takes over the caller's reference. 0 (logged, reference released) for a name already in
    // the table.
    int AddAni(zCModelAni* ani);
    // Appends a node under parent (null: top node); the prototype owns it.
    void AddNode(zCModelNode* node, zCModelNode* parent);
    int PrepareAsModelProtoOverlay(zCModelPrototype* base);
    void CalcNodeListChecksum();
    void CollectNodeMeshes(zCArray<zCModelNode*>& out) const;
    void ReleaseMeshSoftSkinList();
    void ReleaseMeshes();
    void Clear();
    void DescribeTree(zCTree<zCModelNode>* start = nullptr, int depth = 0);

    // Animation box over every pose of the animation (the prototype's box when there is no
    // geometry).
    void CalcAniBBox(zCModelAni* ani);
    // Sorts and numbers the table, links next animations, aliases and combinations. 0 (logged)
    // when an alias or combination could not be bound.
    int ResolveReferences();

    static std::uint32_t GetMDHFileVersion() { return 3; }
    // DIR_COMPILED_ANIMS + name. 0 for a missing, stale or damaged file.
    int LoadMDH(const zSTRING& fileName);
    int LoadMDH(zCFileBIN& file);
    // modelProtoName + ".mdh" in DIR_COMPILED_ANIMS; 1 when put in place.
    int SaveMDH();
    void SaveMDH(zCFileBIN& file);

    static zCModelPrototype* s_modelRoot;
    static int s_autoConvertAnis;
    static int s_autoConvertMeshes;

    zCModelPrototype* next = nullptr;
    zCModelPrototype* prev = nullptr;
    int refCtr = 1;
    zSTRING modelProtoName;
    zSTRING modelProtoFileName;
    zCTree<zCModelNode> meshTree;
    zCArraySort<zCModelAni*> protoAnis;
    zCArray<zCModelAniEvent*> modelEvents;
    zCArray<zCModelNode*> nodeList;
    std::uint32_t nodeListChecksum = 0;
    zCArray<zCMeshSoftSkin*> meshSoftSkinList;
    zSTRING hierarchySourceASC;
    zTBBox3D bbox3D{};
    zTBBox3D bbox3DCollDet{};
    zCModelPrototype* baseModelProto = nullptr;
    zVEC3 rootNodeTrans;
    zTFileSourceType fileSourceType = zFROM_MDS;
    zCArray<zCMesh*> sourceMeshSoftAniList;

    // Name order of the animation table.
    static int CompareAniNames(zCModelAni* const* a, zCModelAni* const* b);

private:
    static zTLoader s_scriptLoader;
    ~zCModelPrototype();
    void Init();
    // Tree node of the node (by identity), or null.
    zCTree<zCModelNode>* TreeNodeOf(const zCModelNode* node);
};

// ---- mesh libraries --------------------------------------------------------------------------

// Meshes for the nodes of a skeleton plus soft skins, shared by name (the upper-case mesh file
// name without directory and extension).
class zCModelMeshLib : public zCObject {
    zCLASS_DECLARATION(zCModelMeshLib)
public:
    struct zTNodeMesh {
        zCVisual* visual = nullptr; // one reference
        int nodeIndex = 0;
    };

    zCModelMeshLib() = default;
    ~zCModelMeshLib() override;

    static std::uint32_t GetMDMFileVersion() { return 0x04090506u; }

    // A prototype or a model (never both). With out: the library with one reference for the
    // caller; otherwise it is applied. Converts the source once when the compiled file fails.
    static int LoadMDM(const zSTRING& fileName, zCModelPrototype* proto, zCModelMeshHost* model,
                       zCModelMeshLib** out);
    static int LoadMDM(zCFileBIN& file, zCModelPrototype* proto, zCModelMeshHost* model,
                       zCModelMeshLib** out);
    static int LoadMDM_Try(const zSTRING& fileName, zCModelPrototype* proto, zCModelMeshHost* model,
                           zCModelMeshLib** out);
    // Writes the .MDM from the mesh source; the prototype's meshes are as before. 0 when the
    // source does not import.
    static int ConvertMDM(const zSTRING& fileName, zCModelPrototype* proto);
    // Library name + ".mdm" in DIR_COMPILED_ANIMS; 1 when put in place.
    int SaveMDM(zCModelPrototype* proto);
    // 0 when an entry names no node or a node whose visual is no progressive mesh.
    int SaveMDM(zCFileBIN& file, zCModelPrototype* proto);

    void BuildFromModel(zCModelPrototype* proto);
    void BuildFromModel(zCModelMeshHost* model);
    void ApplyToModel(zCModelPrototype* proto);
    void ApplyToModel(zCModelMeshHost* model);
    void RemoveFromModel(zCModelMeshHost* model);

    void ReleaseData();
    void AllocNumNodeVisuals(int n) { meshNodeList.AllocAbs(n); }
    void AddNodeVisual(int nodeIndex, zCVisual* visual);
    void AddMeshSoftSkin(zCMeshSoftSkin* skin);

    zCArray<zTNodeMesh> meshNodeList;
    zCArray<zCMeshSoftSkin*> meshSoftSkinList;
};

// "ZS_" nodes are attachment slots, never part of a mesh library.
bool zMdl_IsSlotNodeName(const zSTRING& name);

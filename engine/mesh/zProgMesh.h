#pragma once
// zCProgMeshProto: the progressive mesh, the visual of every static object mesh and the mesh
// part of models and morph meshes. Its positions are ordered so that any prefix of them forms a
// coarser mesh; the level of detail picks the prefix per frame. One sub-mesh per material; all
// lists are views into one data block, which the compiled ".MRM" file stores byte for byte.
// Rendered through the shared static vertex buffer (static paths) or, with positions computed
// on the processor (wind, soft skins, morph meshes), through one dynamic buffer.
//
// Main thread only: the class statics are scratch storage shared by every mesh, so meshes are
// neither rendered nor loaded concurrently or recursively.

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zBVolume.h"
#include "engine/math/zTypes3D.h"
#include "engine/mesh/zVisual.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class zCFileBIN;
class zCMaterial;
class zCMesh;
class zCVertexBuffer;
class zCVertexBufferDyn;
class zCRenderLightContainer;
class zCTexture;

// A non-owning view of count elements at array (memory owned elsewhere).
template <class T> class zCArrayAdapt {
public:
    // Binds the view; returns the byte size of the bound array.
    std::size_t SetArray(T* data, int count) {
        array = data;
        numInArray = data ? count : 0;
        return sizeof(T) * static_cast<std::size_t>(numInArray);
    }
    void Clear() { SetArray(nullptr, 0); }
    int GetNum() const { return numInArray; }
    T& operator[](int i) { return array[i]; }
    const T& operator[](int i) const { return array[i]; }
    T* GetArray() const { return array; }

    T* array = nullptr;
    int numInArray = 0;
};

// ---- element records, copied byte for byte to and from the ".MRM" file ----------------------
// Packed: the lists follow each other in the data block without padding, so their records
// carry no alignment of their own.
#pragma pack(push, 1)
struct zTPMTriangle {
    std::uint16_t wedge[3];
};
struct zTPMWedge {
    float normal[3];
    float texUV[2];
    std::uint16_t position; // index into posList
    std::uint16_t padding;
    zVEC3 GetNormal() const { return zVEC3(normal[0], normal[1], normal[2]); }
    zVEC2 GetTexUV() const { return zVEC2(texUV[0], texUV[1]); }
    void SetNormal(const zVEC3& n) { normal[0] = n.x, normal[1] = n.y, normal[2] = n.z; }
    void SetTexUV(const zVEC2& t) { texUV[0] = t.x, texUV[1] = t.y; }
};
struct zTPMVertexUpdate {
    std::uint16_t numTri;
    std::uint16_t numWedge;
};
struct zTPMTriangleEdges {
    std::uint16_t edge[3]; // edge k joins corners k and k + 1 (edge 2: corners 2 and 0)
};
struct zTPMEdge {
    std::uint16_t wedge[2];
};
// A zTPlane in the data block: distance, then normal.
struct zTPMPlane {
    float distance;
    float normal[3];
    zTPlane Get() const { return zTPlane(distance, zVEC3(normal[0], normal[1], normal[2])); }
    void Set(const zTPlane& p) {
        distance = p.distance;
        normal[0] = p.normal.x, normal[1] = p.normal.y, normal[2] = p.normal.z;
    }
};
// A float or 16-bit value in the data block.
struct zTPMFloat {
    float value;
};
struct zTPMIndex {
    std::uint16_t value;
};
#pragma pack(pop)
static_assert(sizeof(zTPMTriangle) == 6 && sizeof(zTPMWedge) == 24 && sizeof(zTPMVertexUpdate) == 4);
static_assert(sizeof(zTPMTriangleEdges) == 6 && sizeof(zTPMEdge) == 4 && sizeof(zTPMPlane) == 16);
static_assert(sizeof(zTPMFloat) == 4 && sizeof(zTPMIndex) == 2 && sizeof(zVEC3) == 12);

// Level-of-detail parameters, stored as 16 bytes in this order.
struct zTLODParams {
    float strength = 1.0f;
    float distOffsetSq = 0;  // subtracted from the squared camera distance
    float morphFraction = 0; // geomorph step as a fraction of the position count; 0 none
    std::int32_t minVerts = 0;
};

// 1 full lighting, 0 reduced (the light container's fast path).
enum zTPMLightingMode : int { zPM_LIGHTING_REDUCED = 0, zPM_LIGHTING_FULL = 1 };

// Render flags of RenderProgMesh.
enum : int {
    zPM_RENDER_FLAG_SW_TRAFO_VERTS = 1, // transform the positions on the processor now
    zPM_RENDER_FLAG_DYNAMIC = 2,        // a dynamic path
    zPM_RENDER_FLAG_DONT_SET_TRAFO = 4, // static paths leave the camera's transforms alone
    zPM_RENDER_FLAG_WIND = 8            // wind displacement while transforming
};

// Build flags of BuildProgMeshProto.
enum : int {
    zPM_BUILD_FLAG_NO_LOD = 1,
    zPM_BUILD_FLAG_NO_TRIPLANES = 2,
    zPM_BUILD_FLAG_NO_POSNORMALS = 4,
    zPM_BUILD_FLAG_SMOOTH_NORMALS = 8,
    zPM_BUILD_FLAG_KEEP_DEGENERATE = 16,
    zPM_BUILD_FLAG_SUBDIV_DATA = 32
};

class zCProgMeshProto;

// The progressive-mesh builder: builds target from source; posRemap (may be null) receives for
// each final position the index of the source vertex it came from. 1 on success.
using zTProgMeshBuildFunc = int (*)(zCMesh* source, zCProgMeshProto* target, zCArray<int>* posRemap,
                                    int buildFlags);

// What the progressive mesh reads of the world and its sky; installed by them.
struct zTProgMeshWorldLink {
    // The active sky controller, when it is an outdoor one: its GetGlobalWindVec (1 with the
    // wind vector filled, 0 without wind). Null or 0: no wind.
    int (*getGlobalWindVec)(zVEC3& wind, int aniMode) = nullptr;
    // The world's vob far-clip distance (base value times scale); null: 5000.
    float (*getVobFarClipZ)(zCWorld* world) = nullptr;
};

class zCProgMeshProto : public zCVisual {
    zCLASS_DECLARATION(zCProgMeshProto)
public:
    zCProgMeshProto();
    // Gives back its share of the static buffer, releases materials, frees the block.
    ~zCProgMeshProto() override;

    // One material's part of the mesh; its lists are views into the mesh's data block.
    class zCSubMesh {
    public:
        zCSubMesh() = default;
        // Releases the material; the data stay in the mesh's block.
        ~zCSubMesh();
        zCSubMesh(const zCSubMesh&) = delete;
        zCSubMesh& operator=(const zCSubMesh&) = delete;

        zCMaterial* material = nullptr; // one reference
        zCArrayAdapt<zTPMTriangle> triList;
        zCArrayAdapt<zTPMWedge> wedgeList;
        zCArrayAdapt<zTPMFloat> colorList;
        zCArrayAdapt<zTPMIndex> triPlaneIndexList;
        zCArrayAdapt<zTPMPlane> triPlaneList;
        zCArrayAdapt<zTPMTriangleEdges> triEdgeList;
        zCArrayAdapt<zTPMEdge> edgeList;
        zCArrayAdapt<zTPMFloat> edgeScoreList;
        zCArrayAdapt<zTPMIndex> wedgeMap; // 0xFFFF: none
        zCArrayAdapt<zTPMVertexUpdate> vertexUpdates;
        int vbStartIndex = 0;
    };

    // Filled by CalcLODRenderArgs.
    struct zTLODRenderArgs {
        float vertPerc = 0; // 1 or more full detail, above 1 subdivision, 0 nothing
        int numPos = 0;
        int numMinPos = 0; // geomorphing starts from here
        float morphFrac = 0;
    };
    struct zTLODRenderArgsSubMesh {
        int numTri = 0;
        int numWedge = 0;
        int numMinWedge = 0;
        int numSubdivEdges = 0;
    };

    static constexpr int zPM_MAX_POS = 2048;
    static constexpr int zPM_MAX_WEDGES = 4096;
    static constexpr int zPM_MAX_SUBMESHES = 32; // a mesh has fewer

    // ---- visual ------------------------------------------------------------------------------
    // Wind decision, then RenderProgMesh. 1 when drawn.
    int Render(zTRenderContext& ctx) override;
    int IsBBox3DLocal() override { return 1; }
    zTBBox3D GetBBox3D() override { return bbox3D; }
    zCOBBox3D* GetOBBox3D() override { return &obbox3D; }
    zSTRING GetVisualName() override { return GetObjectName(); }
    void DynLightVisual(const zCArray<zCVobLight*>&, zMAT4*) override {}
    std::uint32_t GetRenderSortKey() override { return renderSortKey; }
    int CanTraceRay() override { return 1; }
    // Object space, the segment start .. start + ray, against the full-detail triangles.
    // Reads zRAYFLAG_POLY_NORMAL, _IGNORE_TRANSP, _TEST_WATER, _TWO_SIDED, _FIRST_HIT. Returns
    // the found flag; hitPoly is cleared.
    int TraceRay(const zVEC3& start, const zVEC3& ray, int flags, zTTraceRayReport& report) override;
    // Index 0: ".3DS".
    const zSTRING* GetFileExtension(int index) override;
    int GetAlphaTestingEnabled() const override { return alphaTestingEnabled; }
    void SetAlphaTestingEnabled(int on) override { alphaTestingEnabled = on; }
    // Load (name): one reference for the caller, or null.
    zCVisual* LoadVisualVirtual(const zSTRING& name) const override;

    // ---- the compiled file (chunks 0xB100 .. 0xB1FF) ------------------------------------------
    // (zCMaterial archive version << 8) + 5 = 0x0905.
    static std::uint16_t GetFileVersion();
    // Writes the mesh chunk and the end chunk; 1 when everything was written.
    virtual int Save(zCFileBIN& file);
    // Reads from the file's position up to the end chunk 0xB1FF (its header read, nothing
    // skipped) or the end of the file. 1 on success; 0 (logged, mesh empty) on a wrong version,
    // a material that cannot be read, or damaged data.
    virtual int Load(zCFileBIN& file);
    // The mesh of a visual name with one reference for the caller: a living one of the object
    // name (file name and extension, upper case), else the compiled file (DIR_COMPILED_MESHES,
    // base name + ".MRM"), else the imported and built source (DIR_MESHES or below), whose
    // compiled file is then written. While zCMaterial::s_matUsageDefault is 0, the plain
    // imported polygon mesh is returned instead. Null (warning logged) when nothing loads.
    static zCVisual* Load(const zSTRING& name);

    // ---- data --------------------------------------------------------------------------------
    // Every wedge into the shared static vertex buffer (acquired on first use); the buffer stays
    // locked until the manager unlocks its open buffers.
    void PackStaticVertexBuffers();
    void CalcRenderSortKey();
    // Over all sub-meshes.
    int GetNumTri() const;
    int GetNumPos() const { return posList.GetNum(); }
    // Frees data block and sub-meshes (materials released); boxes and parameters stay.
    void ClearData();
    // A data block of size bytes (zeroed), replacing the old one; 0 size frees it. The lists
    // must be bound into it afterwards (builders and loaders).
    std::uint8_t* AllocDataPool(int size);
    // A fresh array of n sub-meshes (the old ones released).
    void AllocSubMeshes(int n);
    // Every list lies inside the data block and every index inside its list. 1 when so; else
    // 0 with a description of the first fault.
    int CheckData(zSTRING& fault) const;

    // zCProgMeshBuilder, or the stand-in a test put in its place (S_SetBuilder).
    static int BuildProgMeshProto(zCMesh* source, zCProgMeshProto* target, zCArray<int>* posRemap,
                                  int buildFlags);
    // A test seam: a stand-in builder in place of zCProgMeshBuilder; null puts the real one back.
    static void S_SetBuilder(zTProgMeshBuildFunc builder);
    // The builder in use: zCProgMeshBuilder::S_Build unless a test put a stand-in there.
    static zTProgMeshBuildFunc S_GetBuilder();
    static void S_SetWorldLink(const zTProgMeshWorldLink& link);
    static const zTProgMeshWorldLink& S_GetWorldLink();

    // ---- level of detail and rendering --------------------------------------------------------
    // value clamped to 0..1: modifier = (1 - value) * 0.6 - 0.45 + 1.
    static void SetLODParamStrengthModifier(float value);
    // Negative removes the override.
    static void SetLODParamStrength(float value);
    // Engine start-up, after the renderer: scratch cleared, dynamic buffer made, options read,
    // the morph-mesh link installed unless one is.
    static void InitProgMeshProto();
    static void CleanupProgMeshProto();

    // 1 when something is to be drawn.
    int CalcLODRenderArgs(const zTRenderContext& ctx, zTLODRenderArgs& args);
    // 0 when the sub-mesh has no vertex updates.
    int CalcLODRenderArgsSubMesh(const zTRenderContext& ctx, const zTLODRenderArgs& args,
                                 const zCSubMesh& subMesh, zTLODRenderArgsSubMesh& out) const;
    // The single drawing entry. lodArgs null: computed here; lights null: collected here.
    // fatness pushes positions along their position normals and scale multiplies them (dynamic
    // paths only). 1 when drawn.
    int RenderProgMesh(zTRenderContext& ctx, int renderFlags, zTLODRenderArgs* lodArgs,
                       zCRenderLightContainer* lights, float fatness, float scale);

    // ---- conversion --------------------------------------------------------------------------
    // A new polygon mesh of every triangle (vertices shared by position), named after this
    // mesh; the caller owns it (one reference).
    zCMesh* GetMesh(int unused = 0);

    // ---- fields --------------------------------------------------------------------------------
    zCArrayAdapt<zVEC3> posList;
    zCArrayAdapt<zVEC3> posNormalList; // empty: no fatness, no subdivision
    zTBBox3D bbox3D{};
    zCOBBox3D obbox3D;
    zCVertexBuffer* vertexBufferStatic = nullptr; // one reference through the manager
    zCSubMesh* subMeshList = nullptr;
    int numSubMeshes = 0;
    std::uint8_t* dataPool = nullptr;
    int dataSize = 0;
    float avgArea = 0;
    int alphaTestingEnabled = 0;
    zTLODParams lodParams;
    int fullLightingAllowed = zPM_LIGHTING_FULL;
    std::uint32_t instanceIndex = 0;
    std::uint32_t renderSortKey = 0;

    // ---- class statics (scratch and settings shared by every mesh) ----------------------------
    static int s_frameCtr;
    static int s_subMeshRenderDir;
    static float s_lodParamStrengthOverride;
    static float s_lodParamStrengthModifier;
    static std::uint16_t s_wedgeRemap[zPM_MAX_WEDGES];
    static zVEC3 s_posCacheList[zPM_MAX_POS];
    static zVEC3 s_posNormalCSList[zPM_MAX_POS];
    static zCArray<std::uint16_t> s_workIndexList;
    static int s_autoSubdivEnabled;
    static std::uint32_t s_classCtorCtr;
    static int s_markMeshMaterials;
    static zCVertexBufferDyn* s_vertBufferColor;
    static zCVertexBufferDyn* s_vertBufferNormal;
    static zVEC3 s_windVec;
    static int s_windMode;
    static float s_windFactor;

protected:
    // The software transform into s_posCacheList for positions below numPos.
    void SoftwareTransformVerts(int renderFlags, const zTLODRenderArgs& args, float fatness, float scale);

private:
    float CalcLODRenderVertPerc(const zTRenderContext& ctx);
    int RenderStatic(zTRenderContext& ctx, int renderFlags, zCRenderLightContainer& lights);
    int RenderStaticLOD(zTRenderContext& ctx, int renderFlags, const zTLODRenderArgs& args,
                        zCRenderLightContainer& lights);
    // The static paths' set-up: the object's transform (unless the flags keep it), the lights, the
    // packed static buffer unlocked; false without a buffer.
    bool BeginStaticDraw(zTRenderContext& ctx, int renderFlags, zCRenderLightContainer& lights);
    int RenderDynamicLOD(zTRenderContext& ctx, int renderFlags, const zTLODRenderArgs& args,
                         zCRenderLightContainer& lights, float fatness, float scale);
    int RenderDynamicSubdiv(zTRenderContext& ctx, int renderFlags, const zTLODRenderArgs& args,
                            zCRenderLightContainer& lights, float fatness, float scale);
    // The subdivision vertices of one sub-mesh behind its wedges.
    void CalcSubdivSubMesh(const zCSubMesh& subMesh, zCVertexBuffer* vb, std::uint32_t first,
                           const zTLODRenderArgs& args, const zCRenderLightContainer& lights,
                           zTLODRenderArgsSubMesh& counts);
    static int CalcNumSubdivEdges(float vertPerc, int numEdges);
    // The remap table and s_workIndexList for the first numTri triangles at numWedge wedges.
    void BuildLODIndexList(const zCSubMesh& subMesh, int numTri, int numWedge);
    void DrawSubMesh(zTRenderContext& ctx, zCSubMesh& subMesh, zCVertexBuffer* vb, int first, int count,
                     std::uint16_t* indices, unsigned long numIndices);
    // The walking order of the sub-meshes for this path call (flips the shared flag).
    static void NextSubMeshOrder(int numSubMeshes, int& begin, int& end, int& step);
    static int RecreateLostVBCallback(zCVertexBuffer* vb, void* userData);
    int CheckRayPolyIntersection(const zCSubMesh& subMesh, int tri, const zVEC3& start, const zVEC3& ray,
                                 zVEC3& hit, float& t) const;
    int CheckRayPolyIntersection2Sided(const zCSubMesh& subMesh, int tri, const zVEC3& start,
                                       const zVEC3& ray, zVEC3& hit, float& t) const;
    int LoadMeshChunk(zCFileBIN& file);
};

// Progressive mesh: life, data block, shared static vertex buffer, sort key, class statics.
#include "engine/mesh/zProgMesh.h"

#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/zProgMeshBuilder.h"
#include "engine/render/zRenderer.h"
#include "engine/render/zVertexBuffer.h"

#include <algorithm>

// Keeps the data of a progressive mesh in one byte block that the mesh owns, with the position
// lists and the sub-mesh lists lying inside it. Data is made by AllocDataPool and AllocSubMeshes,
// can be tested by CheckData, and is copied by PackStaticVertexBuffers into a range of a vertex
// buffer, after which the sort key is computed again. Building goes through an exchangeable
// function pointer. The work arrays and dynamic buffers are class-wide, set up by
// InitProgMeshProto, with the buffers freed by CleanupProgMeshProto.
zCLASS_DEFINITION(zCProgMeshProto, zCVisual, zCLASS_FLAG_SHARED, 1);

// Stays at -1 until InitProgMeshProto sets it to 0.
int zCProgMeshProto::s_frameCtr = -1;
int zCProgMeshProto::s_subMeshRenderDir = 1;
float zCProgMeshProto::s_lodParamStrengthOverride = -1.0f;
float zCProgMeshProto::s_lodParamStrengthModifier = 1.0f;
std::uint16_t zCProgMeshProto::s_wedgeRemap[zPM_MAX_WEDGES];
zVEC3 zCProgMeshProto::s_posCacheList[zPM_MAX_POS];
zVEC3 zCProgMeshProto::s_posNormalCSList[zPM_MAX_POS];
zCArray<std::uint16_t> zCProgMeshProto::s_workIndexList;
int zCProgMeshProto::s_autoSubdivEnabled = 0;
// Source of instanceIndex: each constructor takes the current value and raises it, and destruction
// does not give a number back.
std::uint32_t zCProgMeshProto::s_classCtorCtr = 0;
int zCProgMeshProto::s_markMeshMaterials = 0;
zCVertexBufferDyn* zCProgMeshProto::s_vertBufferColor = nullptr;
zCVertexBufferDyn* zCProgMeshProto::s_vertBufferNormal = nullptr;
zVEC3 zCProgMeshProto::s_windVec(0, 0, 0);
int zCProgMeshProto::s_windMode = 0;
float zCProgMeshProto::s_windFactor = 0;

namespace {

// PackStaticVertexBuffers writes exactly these three parts, position, normal and one texture
// coordinate pair, so a change of format has to be matched there.
constexpr std::uint32_t kVertFormat =
    zVBUFFER_VERTFORMAT_XYZ | zVBUFFER_VERTFORMAT_NORMAL | zVBUFFER_VERTFORMAT_TEXUV1;
static_assert(kVertFormat == 21);
constexpr std::uint32_t kCreateFlags = zVBUFFER_CREATE_WRITEONLY;                             // 8
constexpr std::uint32_t kLockFlags = zVBUFFER_LOCK_WRITEONLY | zVBUFFER_LOCK_DISCARDCONTENTS; // 24

// Never null, because S_SetBuilder puts the default back when handed null; BuildProgMeshProto
// therefore calls it without a test.
zTProgMeshBuildFunc g_builder = &zCProgMeshBuilder::S_Build;

// Tells whether a list lies wholly inside the pool. An empty list passes whatever its pointer is,
// which also covers a mesh without a pool.
template <class T> bool ListInPool(const zCArrayAdapt<T>& list, const std::uint8_t* pool, int poolSize) {
    if (list.GetNum() == 0) return true;
    const auto* begin = reinterpret_cast<const std::uint8_t*>(list.GetArray());
    // Must come before the subtraction, whose negative result would turn into a huge unsigned
    // offset.
    if (begin < pool) return false;
    const std::size_t offset = static_cast<std::size_t>(begin - pool);
    const std::size_t bytes = sizeof(T) * static_cast<std::size_t>(list.GetNum());
    // Compares with the room left instead of adding offset and bytes, so the sum cannot overflow.
    // In a pool of 100 bytes, a list of 12 bytes at offset 92 fails because only 8 bytes remain.
    return offset <= static_cast<std::size_t>(poolSize) &&
           bytes <= static_cast<std::size_t>(poolSize) - offset;
}

} // namespace

// ---- life -------------------------------------------------------------------------------------

zCProgMeshProto::zCSubMesh::~zCSubMesh() {
    // The sub-mesh owns one reference to its material, so deleting the sub-mesh array gives back
    // the references of all its materials.
    if (material) material->Release();
    material = nullptr;
}

zCProgMeshProto::zCProgMeshProto() {
    // Has to precede the sort key, which contains the instance index.
    instanceIndex = s_classCtorCtr++;
    CalcRenderSortKey();
}

zCProgMeshProto::~zCProgMeshProto() {
    if (vertexBufferStatic) {
        // The callback holds a bare pointer to this mesh, so it is taken off before the mesh goes
        // away; function and user data must be the same pair that PackStaticVertexBuffers
        // registered.
        vertexBufferStatic->RemoveRecreateLostVBCallback(&RecreateLostVBCallback, this);
        zvertexBufferMan.ReleaseVertexBuffer(vertexBufferStatic);
        vertexBufferStatic = nullptr;
    }
    ClearData();
}

// Only index 0 has an extension, and any other index gives null. The string is static, so the
// returned pointer stays valid after the call.
const zSTRING* zCProgMeshProto::GetFileExtension(int index) {
    static const zSTRING ext(".3DS");
    return index == 0 ? &ext : nullptr;
}

zCVisual* zCProgMeshProto::LoadVisualVirtual(const zSTRING& name) const {
    return Load(name);
}

// ---- data -------------------------------------------------------------------------------------

void zCProgMeshProto::ClearData() {
    // Sub-meshes go before the block their lists lie in, and their destructors release the
    // materials.
    delete[] subMeshList;
    subMeshList = nullptr;
    numSubMeshes = 0;
    posList.Clear();
    posNormalList.Clear();
    delete[] dataPool;
    dataPool = nullptr;
    dataSize = 0;
}

std::uint8_t* zCProgMeshProto::AllocDataPool(int size) {
    // The position lists point into the block, so they are emptied before it is freed. The
    // sub-mesh lists are not touched here and have to be set anew for the new block.
    posList.Clear();
    posNormalList.Clear();
    delete[] dataPool;
    dataPool = nullptr;
    dataSize = 0;
    if (size <= 0) return nullptr;
    // The trailing parentheses zero the block, so parts that are not filled later read as 0.
    dataPool = new std::uint8_t[static_cast<std::size_t>(size)]();
    dataSize = size;
    return dataPool;
}

// Replaces the whole array, which releases the materials of the old sub-meshes. A count of zero or
// less leaves no array and a count of 0.
void zCProgMeshProto::AllocSubMeshes(int n) {
    delete[] subMeshList;
    subMeshList = n > 0 ? new zCSubMesh[static_cast<std::size_t>(n)] : nullptr;
    numSubMeshes = n > 0 ? n : 0;
}

int zCProgMeshProto::GetNumTri() const {
    int n = 0;
    for (int i = 0; i < numSubMeshes; ++i)
        n += subMeshList[i].triList.GetNum();
    return n;
}

// Checks that the lists lie in the block and that the stored indices stay inside the lists they
// refer to. Stops at the first fault, describes it in fault and returns 0; on success it returns 1
// and leaves fault unchanged.
int zCProgMeshProto::CheckData(zSTRING& fault) const {
    auto bad = [&fault](const zSTRING& what) {
        fault = what;
        return 0;
    };
    if (!ListInPool(posList, dataPool, dataSize) || !ListInPool(posNormalList, dataPool, dataSize))
        return bad("position list outside the data block");
    if (posNormalList.GetNum() != 0 && posNormalList.GetNum() < posList.GetNum())
        return bad("fewer position normals than positions");
    // The limit itself is already refused, so the highest accepted count is zPM_MAX_SUBMESHES - 1.
    if (numSubMeshes < 0 || numSubMeshes >= zPM_MAX_SUBMESHES) return bad("too many sub-meshes");
    const int numPos = posList.GetNum();
    // The first sub-mesh sets the length for the rest: one vertex update index is used across all
    // sub-meshes, so their lists must be equally long.
    const int numUpdates = numSubMeshes > 0 ? subMeshList[0].vertexUpdates.GetNum() : 0;
    for (int s = 0; s < numSubMeshes; ++s) {
        const zCSubMesh& m = subMeshList[s];
        const zSTRING where = " (sub-mesh " + zSTRING(s) + ")";
        // Runs before the loops below, which read the elements of these lists.
        if (!ListInPool(m.triList, dataPool, dataSize) || !ListInPool(m.wedgeList, dataPool, dataSize) ||
            !ListInPool(m.colorList, dataPool, dataSize) ||
            !ListInPool(m.triPlaneIndexList, dataPool, dataSize) ||
            !ListInPool(m.triPlaneList, dataPool, dataSize) ||
            !ListInPool(m.triEdgeList, dataPool, dataSize) || !ListInPool(m.edgeList, dataPool, dataSize) ||
            !ListInPool(m.edgeScoreList, dataPool, dataSize) || !ListInPool(m.wedgeMap, dataPool, dataSize) ||
            !ListInPool(m.vertexUpdates, dataPool, dataSize))
            return bad("list outside the data block" + where);
        const int numWedge = m.wedgeList.GetNum();
        const int numTri = m.triList.GetNum();
        // With at most 65535 wedges the highest index is 65534, which keeps 0xFFFF free as the
        // wedge map's mark for no entry.
        if (numWedge > 0xFFFF) return bad("too many wedges" + where);
        for (int i = 0; i < numWedge; ++i)
            if (m.wedgeList[i].position >= numPos) return bad("wedge position outside the positions" + where);
        for (int i = 0; i < numTri; ++i)
            for (int k = 0; k < 3; ++k)
                if (m.triList[i].wedge[k] >= numWedge)
                    return bad("triangle wedge outside the wedges" + where);
        if (m.wedgeMap.GetNum() != 0 && m.wedgeMap.GetNum() != numWedge)
            return bad("wedge map does not match the wedges" + where);
        for (int i = 0; i < m.wedgeMap.GetNum(); ++i)
            if (m.wedgeMap[i].value != 0xFFFF && m.wedgeMap[i].value >= numWedge)
                return bad("wedge map entry outside the wedges" + where);
        if (m.vertexUpdates.GetNum() != numUpdates)
            return bad("vertex update lists differ in length" + where);
        // With 10 positions up to 11 updates are accepted. Lists of 0 or 1 update are exempt here
        // and from the wedge map rule below.
        if (numUpdates > 1 && numUpdates > numPos + 1)
            return bad("more vertex updates than positions" + where);
        if (numUpdates > 1 && m.wedgeMap.GetNum() != numWedge)
            return bad("level of detail without wedge map" + where);
        // These are counts, not indices, so being equal to the list length is allowed.
        for (int i = 0; i < numUpdates; ++i)
            if (m.vertexUpdates[i].numTri > numTri || m.vertexUpdates[i].numWedge > numWedge)
                return bad("vertex update beyond the lists" + where);
        // Plane indices are optional, but when present there must be one for each triangle.
        if (m.triPlaneIndexList.GetNum() != 0 && m.triPlaneIndexList.GetNum() != numTri)
            return bad("plane indices do not match the triangles" + where);
        for (int i = 0; i < m.triPlaneIndexList.GetNum(); ++i)
            if (m.triPlaneIndexList[i].value >= m.triPlaneList.GetNum())
                return bad("plane index outside the planes" + where);
        if (m.triEdgeList.GetNum() != 0 && m.triEdgeList.GetNum() != numTri)
            return bad("triangle edges do not match the triangles" + where);
        for (int i = 0; i < m.triEdgeList.GetNum(); ++i)
            for (int k = 0; k < 3; ++k)
                if (m.triEdgeList[i].edge[k] >= m.edgeList.GetNum())
                    return bad("triangle edge outside the edges" + where);
        for (int i = 0; i < m.edgeList.GetNum(); ++i)
            if (m.edgeList[i].wedge[0] >= numWedge || m.edgeList[i].wedge[1] >= numWedge)
                return bad("edge wedge outside the wedges" + where);
        // More scores than edges are accepted; only a shortage is a fault.
        if (m.edgeScoreList.GetNum() < m.edgeList.GetNum())
            return bad("fewer edge scores than edges" + where);
    }
    return 1;
}

// ---- builder ----------------------------------------------------------------------------------

void zCProgMeshProto::S_SetBuilder(zTProgMeshBuildFunc builder) {
    g_builder = builder ? builder : &zCProgMeshBuilder::S_Build;
}

zTProgMeshBuildFunc zCProgMeshProto::S_GetBuilder() {
    return g_builder;
}

int zCProgMeshProto::BuildProgMeshProto(zCMesh* source, zCProgMeshProto* target, zCArray<int>* posRemap,
                                        int buildFlags) {
    if (!source || !target) return 0;
    return g_builder(source, target, posRemap, buildFlags);
}

// ---- the static vertex buffer ----------------------------------------------------------------

int zCProgMeshProto::RecreateLostVBCallback(zCVertexBuffer*, void* userData) {
    static_cast<zCProgMeshProto*>(userData)->PackStaticVertexBuffers();
    return 1;
}

// Copies the wedges of all sub-meshes into the static vertex buffer. The first call acquires a
// range and fixes where each sub-mesh starts; later calls, such as the one from
// RecreateLostVBCallback, write to the same places again.
void zCProgMeshProto::PackStaticVertexBuffers() {
    int numWedges = 0;
    for (int i = 0; i < numSubMeshes; ++i)
        numWedges += subMeshList[i].wedgeList.GetNum();
    if (numWedges <= 0) return;

    bool isNew = false;
    std::uint32_t index = 0;
    if (!vertexBufferStatic) {
        // On success index receives the first vertex of the range given to this mesh, which need
        // not be 0 because the buffer can be shared.
        vertexBufferStatic = zvertexBufferMan.AcquireVertexBuffer(
            kVertFormat, static_cast<std::uint32_t>(numWedges), kCreateFlags, kLockFlags, index);
        if (!vertexBufferStatic) return;
        isNew = true;
    }
    zCVertexBuffer* vb = vertexBufferStatic;
    // A buffer that is already locked is written as it stands; Lock is called only when it is not.
    if (!vb->IsLocked() && !vb->Lock(kLockFlags)) {
        zerr.Warning("C: zCProgMeshProto::PackStaticVertexBuffers(): VB lock failed!");
        return;
    }
    if (!vb->XYZPtr || !vb->normalPtr || !vb->texUV0Ptr) {
        // a buffer without writable data (a renderer without vertex buffers) stays unfilled
        zerr.Warning("C: zCProgMeshProto::PackStaticVertexBuffers(): VB lock failed!");
        return;
    }
    const std::uint32_t stride = vb->arrayStride;
    for (int s = 0; s < numSubMeshes; ++s) {
        zCSubMesh& m = subMeshList[s];
        // On the first pack index runs on from one sub-mesh to the next: a range starting at 100
        // with sub-meshes of 10 and 20 wedges gives the start indices 100 and 110. On a later pack
        // the stored start is used.
        if (isNew)
            m.vbStartIndex = static_cast<int>(index);
        else
            index = static_cast<std::uint32_t>(m.vbStartIndex);
        for (int w = 0; w < m.wedgeList.GetNum(); ++w, ++index) {
            // Keeps the writes inside the buffer.
            if (index >= vb->numVertex) break;
            const zTPMWedge& wedge = m.wedgeList[w];
            // A wedge holds only the index of its position, so a position shared by several wedges
            // is written once for each of them.
            vb->SetXYZ(index, posList[wedge.position]);
            // The stride is the step from one vertex to the next; 12 bytes are the three floats of
            // the normal, and the 8 below are the two texture coordinates.
            std::memcpy(vb->normalPtr + index * stride, wedge.normal, 12);
            std::memcpy(vb->texUV0Ptr + index * stride, wedge.texUV, 8);
        }
    }
    // Registered only with a newly acquired buffer, so packing again does not add the callback
    // twice.
    if (isNew) vb->AddRecreateLostVBCallback(&RecreateLostVBCallback, this);
    CalcRenderSortKey();
}

void zCProgMeshProto::CalcRenderSortKey() {
    // The low 12 bits of the buffer id move to bits 16 to 27, above the instance index, so meshes
    // in the same buffer get neighbouring keys. Buffer id 5 with instance 3 gives 0xF0050003;
    // without a buffer the same mesh gets 0xF0000003.
    if (vertexBufferStatic)
        renderSortKey = ((vertexBufferStatic->vbID | 0xFFFFF000u) << 16) | instanceIndex;
    else
        renderSortKey = 0xF0000000u | instanceIndex;
}

// ---- settings ---------------------------------------------------------------------------------

void zCProgMeshProto::SetLODParamStrengthModifier(float value) {
    value = std::clamp(value, 0.0f, 1.0f);
    // Maps the setting the other way round: 0 gives 1.15, 0.75 gives 1.0 and 1 gives 0.55. Values
    // outside 0 to 1 were clamped above.
    s_lodParamStrengthModifier = (1.0f - value) * 0.6f - 0.45f + 1.0f;
}

void zCProgMeshProto::SetLODParamStrength(float value) {
    s_lodParamStrengthOverride = value;
}

void zCProgMeshProto::InitProgMeshProto() {
    for (zVEC3& p : s_posCacheList)
        p = zVEC3(0, 0, 0);
    std::fill(std::begin(s_wedgeRemap), std::end(s_wedgeRemap), std::uint16_t(0));
    s_frameCtr = 0;
    // Only ever grows the list, so a larger allocation from earlier is kept.
    if (s_workIndexList.GetNumAlloc() < 1024) s_workIndexList.AllocAbs(1024);
    // Created only when missing, so calling this twice does not leak the first buffer.
    if (!s_vertBufferNormal) s_vertBufferNormal = new zCVertexBufferDyn(kVertFormat, zPM_MAX_WEDGES);
    // Without an options object the flag keeps its present value.
    if (zoptions) s_autoSubdivEnabled = zoptions->ReadBool(zOPT_SEC_ENGINE, "zSubdivSurfacesEnabled", 0);
}

void zCProgMeshProto::CleanupProgMeshProto() {
    s_frameCtr = 0;
    // Deleting a null buffer does nothing, and setting both pointers to null afterwards allows a
    // second cleanup and lets InitProgMeshProto create its buffer again.
    delete s_vertBufferColor;
    delete s_vertBufferNormal;
    s_vertBufferColor = nullptr;
    s_vertBufferNormal = nullptr;
}

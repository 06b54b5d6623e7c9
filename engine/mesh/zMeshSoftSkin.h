#pragma once
// zCMeshSoftSkin: a progressive mesh whose positions follow the nodes of an animated model. Each
// position is bound to one or more nodes with weights and keeps its place in each node's space;
// per frame the model passes the node matrices (node space to camera space, by node index) and
// the blended positions are drawn through the dynamic paths of the progressive mesh. One
// oriented box per influencing node serves the model as hit boxes. Stored inside model mesh
// libraries as chunk 0xE100 .. 0xE110. Main thread only (the mesh's class statics).

#include "engine/base/zContainer.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zBVolume.h"
#include "engine/mesh/zProgMesh.h"

#include <cstdint>

class zCMeshSoftSkin : public zCProgMeshProto {
    zCLASS_DECLARATION(zCMeshSoftSkin)
public:
    zCMeshSoftSkin();
    // Frees the stream and the node boxes.
    ~zCMeshSoftSkin() override;

#pragma pack(push, 1)
    // One weight of a position: 17 bytes in the stream.
    struct zTWeightEntry {
        float weight;
        float vertPosOS[3]; // the position in the node's space
        std::uint8_t nodeIndex;
        zVEC3 GetPos() const { return zVEC3(vertPosOS[0], vertPosOS[1], vertPosOS[2]); }
        void SetPos(const zVEC3& p) { vertPosOS[0] = p.x, vertPosOS[1] = p.y, vertPosOS[2] = p.z; }
    };
    // Kept as found in files and written back unchanged; nothing reads them.
    struct zTNodeWedgeNormal {
        std::uint8_t data[16];
    };
#pragma pack(pop)
    static_assert(sizeof(zTWeightEntry) == 17 && sizeof(zTNodeWedgeNormal) == 16);

    // ---- the weight stream: per position a 32-bit count, then count 17-byte entries ---------
    // Room for numVerts counts and numWeights entries; the iterator at its start.
    void AllocVertWeightStream(int numVerts, int numWeights);
    void DeleteVertWeightStream();
    // Writes at the iterator and advances it; nothing once the stream is full.
    void AddNumWeightEntry(int count);
    void AddWeightEntry(const zTWeightEntry& entry);
    void ResetVertWeightIterator() {
        vertWeightIterator = vertWeightStream;
    }
    // Bytes of the stream's records for every position (what the file stores).
    int GetVertWeightStreamSize() const;
    // Whether the stream holds a complete record for every position.
    int CheckVertWeightStream() const;
    const std::uint8_t* GetVertWeightStream() const {
        return vertWeightStream;
    }

    // Every node index of the stream, in order of first occurrence.
    void BuildNodeIndexList();
    // One box per entry of nodeIndexList around the triangles at the positions whose first
    // (primary) node it is, its extents times 0.8; a tiny box at the origin when there are none.
    void BuildNodeOBBList();
    void DeleteNodeOBBList();

    // ---- file --------------------------------------------------------------------------------
    static int GetFileVersion() {
        return 4;
    }
    // Chunk 0xE100 with the embedded progressive mesh, then the header of chunk 0xE110.
    int Save(zCFileBIN& file) override;
    // Reads up to and including the header of chunk 0xE110. 0 (logged) on a wrong version, a
    // mesh that does not load or damaged data.
    int Load(zCFileBIN& file) override;

    // ---- drawing -----------------------------------------------------------------------------
    // nodeMatrices: by node index, node space to camera space. Entries naming a node beyond the
    // list (or a null matrix) are left out of the blend. 0 when nothing is drawn.
    int RenderSoftSkin(zTRenderContext& ctx, const zCArray<zMAT4*>& nodeMatrices,
                       zCRenderLightContainer* lights, float fatness);
    // The skinned positions below numPos into s_posCacheList (and, with subdivision, the
    // rotated position normals into s_posNormalCSList). Part of RenderSoftSkin.
    void SkinPositions(const zCArray<zMAT4*>& nodeMatrices, const zTLODRenderArgs& args, float fatness,
                       int withNormals);

    zCArray<int> nodeIndexList;
    zCArray<zCOBBox3D*> nodeOBBList; // owned
    zCArray<zTNodeWedgeNormal> nodeWedgeNormalList;
    std::uint8_t* vertWeightStream = nullptr; // owned
    std::uint8_t* vertWeightIterator = nullptr;
    int vertWeightStreamAlloc = 0; // bytes allocated

private:
    // Per position its first node (-1 without entries).
    void CollectPrimaryNodes(zCArray<int>& primary) const;
};

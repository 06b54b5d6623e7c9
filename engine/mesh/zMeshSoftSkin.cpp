// Soft skin: the weight stream, node boxes, the chunk 0xE100 .. 0xE110 and skinning.
#include "engine/mesh/zMeshSoftSkin.h"

#include "engine/base/zError.h"
#include "engine/mesh/zFile3d.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

// Keeps a byte stream of node weights beside the progressive mesh and turns it into skinned
// positions each frame. The stream runs parallel to posList: record i belongs to position i, and
// since records vary in length it can only be walked from the start. Building code allocates the
// stream, appends a count and its entries per position, then derives the node index list and, from
// that, the node boxes. Save and Load carry all of this behind the embedded mesh's data.
// RenderSoftSkin picks the detail level, blends positions into the class-wide caches and has the
// base class draw from them.
zCLASS_DEFINITION(zCMeshSoftSkin, zCProgMeshProto, 0, 0);

namespace {

constexpr std::uint16_t kChunkSkin = 0xE100;
constexpr std::uint16_t kChunkSkinEnd = 0xE110;
// 17 through the byte packing of the struct: weight at offset 0, position at 4, node index at 16.
// Records therefore fall on unaligned addresses, which is why counts and floats are copied with
// memcpy and the node is read as byte 16.
constexpr int kEntrySize = static_cast<int>(sizeof(zCMeshSoftSkin::zTWeightEntry));

void Damaged(const zSTRING& what) {
    zerr.Warning("D: zCMeshSoftSkin::Load(): damaged soft skin: " + what);
}

std::int32_t ReadCount(const std::uint8_t* p) {
    std::int32_t c;
    std::memcpy(&c, p, 4);
    return c;
}

} // namespace

zCMeshSoftSkin::zCMeshSoftSkin() = default;

zCMeshSoftSkin::~zCMeshSoftSkin() {
    DeleteVertWeightStream();
    DeleteNodeOBBList();
}

// ---- the weight stream --------------------------------------------------------------------------

void zCMeshSoftSkin::AllocVertWeightStream(int numVerts, int numWeights) {
    // The old stream goes first, so a refused size leaves no stream at all, and the Add methods
    // then do nothing. The size is summed in 64 bits because the allocation count is an int. For 2
    // positions and 3 weights it is 2 * 4 + 3 * 17 = 59 bytes.
    DeleteVertWeightStream();
    const long long bytes =
        4LL * std::max(numVerts, 0) + static_cast<long long>(kEntrySize) * std::max(numWeights, 0);
    if (bytes <= 0 || bytes > std::numeric_limits<int>::max()) return;
    // The trailing parentheses zero the buffer, so a count that was never written reads as 0
    // entries.
    vertWeightStream = new std::uint8_t[static_cast<std::size_t>(bytes)]();
    vertWeightStreamAlloc = static_cast<int>(bytes);
    vertWeightIterator = vertWeightStream;
}

void zCMeshSoftSkin::DeleteVertWeightStream() {
    delete[] vertWeightStream;
    vertWeightStream = vertWeightIterator = nullptr;
    vertWeightStreamAlloc = 0;
}

// Starts the record of the next position. The caller must follow it with exactly this many
// AddWeightEntry calls, in posList order, because readers find the next record only through the
// count.
void zCMeshSoftSkin::AddNumWeightEntry(int count) {
    if (!vertWeightStream || vertWeightIterator + 4 > vertWeightStream + vertWeightStreamAlloc) return;
    const std::int32_t c = count;
    std::memcpy(vertWeightIterator, &c, 4);
    vertWeightIterator += 4;
}

void zCMeshSoftSkin::AddWeightEntry(const zTWeightEntry& entry) {
    if (!vertWeightStream || vertWeightIterator + kEntrySize > vertWeightStream + vertWeightStreamAlloc)
        return;
    std::memcpy(vertWeightIterator, &entry, kEntrySize);
    vertWeightIterator += kEntrySize;
}

// Walks the records instead of returning the allocation, which may be larger than what is in use.
// Stops before the first record that does not fit, so the result covers whole records only; a
// negative count is taken as 0.
int zCMeshSoftSkin::GetVertWeightStreamSize() const {
    if (!vertWeightStream) return 0;
    long long pos = 0;
    for (int i = 0; i < posList.GetNum(); ++i) {
        if (pos + 4 > vertWeightStreamAlloc) break;
        const std::int32_t c = ReadCount(vertWeightStream + pos);
        const long long next = pos + 4 + static_cast<long long>(kEntrySize) * std::max(c, 0);
        if (next > vertWeightStreamAlloc) break;
        pos = next;
    }
    return static_cast<int>(pos);
}

// Stricter than the size walk: a negative count or a record running past the allocation fails. A
// mesh without positions passes even with no stream. Walks that rely on this check, such as
// BuildNodeIndexList, read without bounds tests of their own.
int zCMeshSoftSkin::CheckVertWeightStream() const {
    if (posList.GetNum() == 0) return 1;
    if (!vertWeightStream) return 0;
    long long pos = 0;
    for (int i = 0; i < posList.GetNum(); ++i) {
        if (pos + 4 > vertWeightStreamAlloc) return 0;
        const std::int32_t c = ReadCount(vertWeightStream + pos);
        if (c < 0) return 0;
        // Widened before multiplying, so a huge count from a file cannot wrap round and appear to
        // fit.
        pos += 4 + static_cast<long long>(kEntrySize) * c;
        if (pos > vertWeightStreamAlloc) return 0;
    }
    return 1;
}

void zCMeshSoftSkin::CollectPrimaryNodes(zCArray<int>& primary) const {
    primary.SetNum(posList.GetNum());
    const std::uint8_t* it = vertWeightStream;
    const std::uint8_t* end = vertWeightStream + vertWeightStreamAlloc;
    for (int i = 0; i < posList.GetNum(); ++i) {
        primary[i] = -1;
        if (!it || it + 4 > end) continue;
        const std::int32_t c = ReadCount(it);
        it += 4;
        // Primary means the first entry stored, not the one with the largest weight; the order in
        // which entries were added decides it.
        if (c > 0 && it + kEntrySize <= end) primary[i] = it[16];
        it += static_cast<std::ptrdiff_t>(kEntrySize) * std::max(c, 0);
    }
}

// The list ends up empty when the stream check fails. Node indices are single bytes, so it never
// exceeds 256 entries and the linear search stays short.
void zCMeshSoftSkin::BuildNodeIndexList() {
    nodeIndexList.EmptyList();
    if (!CheckVertWeightStream()) return;
    const std::uint8_t* it = vertWeightStream;
    for (int i = 0; i < posList.GetNum(); ++i) {
        const std::int32_t c = ReadCount(it);
        it += 4;
        for (int e = 0; e < c; ++e, it += kEntrySize) {
            const int node = it[16];
            if (!nodeIndexList.IsInList(node)) nodeIndexList.InsertEnd(node);
        }
    }
}

void zCMeshSoftSkin::DeleteNodeOBBList() {
    for (int i = 0; i < nodeOBBList.GetNum(); ++i)
        delete nodeOBBList[i];
    nodeOBBList.EmptyList();
}

// Needs nodeIndexList built beforehand, since box n belongs to nodeIndexList[n]. Boxes are
// appended, so nodeOBBList must be empty on entry for that pairing to hold.
void zCMeshSoftSkin::BuildNodeOBBList() {
    zCArray<int> primary;
    CollectPrimaryNodes(primary);
    const int numNodes = nodeIndexList.GetNum();
    std::vector<zTBBox3D> boxes(static_cast<std::size_t>(numNodes));
    std::vector<char> used(static_cast<std::size_t>(numNodes), 0);
    for (zTBBox3D& b : boxes)
        b.Init();
    for (int s = 0; s < numSubMeshes; ++s) {
        const zCSubMesh& m = subMeshList[s];
        for (int t = 0; t < m.triList.GetNum(); ++t) {
            const zTPMTriangle& tri = m.triList[t];
            for (int k = 0; k < 3; ++k) {
                const int node = primary[m.wedgeList[tri.wedge[k]].position];
                const int slot = node < 0 ? -1 : nodeIndexList.Search(node);
                if (slot < 0) continue;
                // All three corners are added, not just the one bound to this node. A triangle
                // whose corners have primary nodes 3, 3 and 7 thus lies wholly in the boxes of
                // both 3 and 7.
                for (int c = 0; c < 3; ++c)
                    boxes[static_cast<std::size_t>(slot)].AddPoint(
                        posList[m.wedgeList[tri.wedge[c]].position]);
                used[static_cast<std::size_t>(slot)] = 1;
            }
        }
    }
    for (int n = 0; n < numNodes; ++n) {
        auto* obb = new zCOBBox3D;
        if (used[static_cast<std::size_t>(n)]) {
            obb->SetByBBox3D(boxes[static_cast<std::size_t>(n)]);
            // Shrinks the box about its unchanged centre: an extent of 10 becomes 8.
            obb->extent *= 0.8f;
        } else {
            // Nodes that are nobody's primary still get a box, which keeps the two lists the same
            // length; Save reports an error otherwise.
            obb->center = zVEC3(0, 0, 0);
            obb->extent = zVEC3(0.0001f, 0.0001f, 0.0001f);
            obb->axis[0] = zVEC3(1, 0, 0);
            obb->axis[1] = zVEC3(0, 1, 0);
            obb->axis[2] = zVEC3(0, 0, 1);
        }
        nodeOBBList.InsertEnd(obb);
    }
}

// ---- file ---------------------------------------------------------------------------------------

int zCMeshSoftSkin::Save(zCFileBIN& file) {
    file.BinStartChunk(kChunkSkin);
    file.BinWriteInt(GetFileVersion());
    // The base class writes its own chunks here. What follows goes into the last one it leaves
    // open, and Load reads it back from there, so no new chunk may be started before the node
    // boxes are out.
    int ok = zCProgMeshProto::Save(file);
    const int size = GetVertWeightStreamSize();
    file.BinWriteInt(size);
    if (size > 0) file.BinWrite(vertWeightStream, size);
    file.BinWriteInt(nodeWedgeNormalList.GetNum());
    for (int i = 0; i < nodeWedgeNormalList.GetNum(); ++i)
        file.BinWrite(nodeWedgeNormalList[i].data, 16);
    // A mismatch fails the save but does not cut the layout short. With 3 indices and 2 boxes, 3
    // indices, 2 boxes and one default box are written, so the number of boxes still agrees with
    // the stored count.
    if (nodeIndexList.GetNum() > 0xFFFF || nodeOBBList.GetNum() != nodeIndexList.GetNum()) {
        zerr.Fault("D: MDL: zCMeshSoftSkin::Save(): node lists do not match");
        ok = 0;
    }
    const int numNodes = std::min(nodeIndexList.GetNum(), 0xFFFF);
    file.BinWriteWord(static_cast<std::uint16_t>(numNodes));
    for (int i = 0; i < numNodes; ++i)
        file.BinWriteInt(nodeIndexList[i]);
    zCFileBINSink sink(file);
    for (int i = 0; i < numNodes; ++i) {
        if (i < nodeOBBList.GetNum() && nodeOBBList[i])
            nodeOBBList[i]->SaveBIN(sink);
        else
            zCOBBox3D().SaveBIN(sink);
    }
    file.BinStartChunk(kChunkSkinEnd);
    zERR_MESSAGE(3, 0,
                 "D: MDL: Saving SoftSkin, polys: " + zSTRING(GetNumTri()) +
                     ", verts: " + zSTRING(posList.GetNum()) + ", mem: " + zSTRING(size));
    return ok && !file.BinWriteFailed() ? 1 : 0;
}

// Loops over chunks, skipping unknown ones, until the end chunk is opened. An end chunk before a
// skin chunk gives 0. After a failure the object may hold partly read data, which the next Load or
// the destructor releases.
int zCMeshSoftSkin::Load(zCFileBIN& file) {
    bool haveSkin = false;
    while (!file.BinEof()) {
        std::uint16_t id = 0;
        std::int32_t length = 0;
        if (!file.BinOpenChunk(id, length)) break;
        if (id == kChunkSkinEnd) return haveSkin ? 1 : 0;
        if (id != kChunkSkin) {
            file.BinSkipChunk();
            continue;
        }
        std::int32_t version = 0;
        if (!file.BinReadInt(version) || version != GetFileVersion()) {
            zerr.Warning("D: zCMeshSoftSkin::Load(): wrong soft-skin version: " + zSTRING(int(version)));
            return 0;
        }
        if (!zCProgMeshProto::Load(file)) return 0;
        // the rest lies in the end chunk of the embedded mesh, which is not skipped
        DeleteVertWeightStream();
        DeleteNodeOBBList();
        nodeIndexList.EmptyList();
        nodeWedgeNormalList.EmptyList();
        std::int32_t size = 0;
        if (!file.BinReadInt(size) || size < 0 || size > file.BinChunkRemaining()) {
            Damaged("stream size");
            return 0;
        }
        if (size > 0) {
            vertWeightStream = new std::uint8_t[static_cast<std::size_t>(size)];
            vertWeightStreamAlloc = size;
            vertWeightIterator = vertWeightStream;
            if (!file.BinRead(vertWeightStream, size)) {
                Damaged("cut stream");
                return 0;
            }
        }
        // Possible only now, as the check needs the posList that the embedded mesh has just
        // loaded.
        if (!CheckVertWeightStream()) {
            Damaged("the stream does not cover every position");
            return 0;
        }
        std::int32_t numNormals = 0;
        // Dividing the remaining bytes avoids overflow in a product and bounds the allocation by
        // the data present: 100 bytes left allow at most 6 normals.
        if (!file.BinReadInt(numNormals) || numNormals < 0 || numNormals > file.BinChunkRemaining() / 16) {
            Damaged("node wedge normals");
            return 0;
        }
        nodeWedgeNormalList.SetNum(numNormals);
        for (int i = 0; i < numNormals; ++i)
            if (!file.BinRead(nodeWedgeNormalList[i].data, 16)) {
                Damaged("cut node wedge normals");
                return 0;
            }
        std::uint16_t numNodes = 0;
        if (!file.BinReadWord(numNodes) || numNodes > file.BinChunkRemaining() / 4) {
            Damaged("node count");
            return 0;
        }
        nodeIndexList.SetNum(numNodes);
        for (int i = 0; i < numNodes; ++i) {
            std::int32_t node = 0;
            if (!file.BinReadInt(node)) {
                Damaged("cut node indices");
                return 0;
            }
            nodeIndexList[i] = node;
        }
        zCFileBINSource src(file);
        for (int i = 0; i < numNodes; ++i) {
            auto* obb = new zCOBBox3D;
            // Listed before it is read, so the list already owns the box if LoadBIN fails.
            nodeOBBList.InsertEnd(obb);
            if (!obb->LoadBIN(src)) {
                Damaged("node box " + zSTRING(i));
                return 0;
            }
        }
        haveSkin = true;
    }
    if (!haveSkin) Damaged("no soft-skin chunk");
    return haveSkin ? 1 : 0;
}

// ---- drawing ------------------------------------------------------------------------------------

void zCMeshSoftSkin::SkinPositions(const zCArray<zMAT4*>& nodeMatrices, const zTLODRenderArgs& args,
                                   float fatness, int withNormals) {
    // The class-wide caches are written by index, so the count is also held to zPM_MAX_POS.
    // Positions below numPos are the first records of the stream, so a reduced detail level simply
    // stops the walk early.
    const int numPos = std::min(std::min(args.numPos, posList.GetNum()), static_cast<int>(zPM_MAX_POS));
    const bool useFat = fatness != 0 && posNormalList.GetNum() >= numPos;
    // Below 60 percent of the vertices, blending is dropped: the first entry alone places the
    // position and its weight is ignored.
    const bool rigid = args.vertPerc < 0.6f;
    const int numNodes = nodeMatrices.GetNum();
    zMAT4* const* mats = nodeMatrices.GetArray();
    const std::uint8_t* it = vertWeightStream;
    const std::uint8_t* const end = vertWeightStream + vertWeightStreamAlloc;
    withNormals = withNormals && posNormalList.GetNum() >= numPos;
    for (int i = 0; i < numPos; ++i) {
        zVEC3 sum(0, 0, 0);
        const zMAT4* primary = nullptr;
        std::int32_t c = 0;
        if (it && end - it >= 4) {
            c = ReadCount(it);
            it += 4;
        }
        // a count beyond the stream takes only the entries that are there
        if (c < 0) c = 0;
        // With 40 bytes left and a count of 5, 40 / 17 gives 2 entries. Fewer than 17 bytes then
        // remain, so later positions get no entries and land at the origin.
        if (c > (end - it) / kEntrySize) c = static_cast<std::int32_t>((end - it) / kEntrySize);
        const zVEC3 fat = useFat ? posNormalList[i] * fatness : zVEC3(0, 0, 0);
        const int used = rigid ? std::min(c, 1) : c;
        for (int e = 0; e < used; ++e) {
            const std::uint8_t* rec = it + e * kEntrySize;
            const int node = rec[16];
            // Skipped weights are not shared among the others, so the blended sum is not
            // renormalised.
            if (node >= numNodes || !mats[node]) continue;
            float w;
            float place[3];
            std::memcpy(&w, rec, 4);
            std::memcpy(place, rec + 4, 12);
            const zMAT4& m = *mats[node];
            if (e == 0) primary = &m;
            zVEC3 p(place[0], place[1], place[2]);
            // Added before the matrix is applied, so the offset turns with the node.
            if (useFat) p += fat;
            if (rigid)
                sum = m * p;
            else
                sum += (m * p) * w;
        }
        // Steps over every entry of the record, including those rigid mode did not use; otherwise
        // the next count would be read from the middle of an entry.
        it += static_cast<std::ptrdiff_t>(c) * kEntrySize;
        s_posCacheList[i] = sum;
        if (withNormals)
            s_posNormalCSList[i] = primary ? primary->Rotate(posNormalList[i]) : posNormalList[i];
    }
    vertWeightIterator = const_cast<std::uint8_t*>(it);
}

int zCMeshSoftSkin::RenderSoftSkin(zTRenderContext& ctx, const zCArray<zMAT4*>& nodeMatrices,
                                   zCRenderLightContainer* lights, float fatness) {
    zTLODRenderArgs args;
    if (!CalcLODRenderArgs(ctx, args)) return 0;
    ResetVertWeightIterator();
    // Rotated normals are prepared only when subdivision can happen: full detail and edge data in
    // the first submesh.
    const int subdiv = s_autoSubdivEnabled && args.vertPerc >= 1 && numSubMeshes > 0 &&
                       subMeshList[0].triEdgeList.GetNum() > 0;
    SkinPositions(nodeMatrices, args, fatness, subdiv);
    // The cached positions are already in camera space, hence the flag against setting a
    // transform. The caches are shared by the class, so drawing must follow skinning directly,
    // before another mesh overwrites them.
    return RenderProgMesh(ctx, zPM_RENDER_FLAG_DYNAMIC | zPM_RENDER_FLAG_DONT_SET_TRAFO, &args, lights, 0, 1);
}

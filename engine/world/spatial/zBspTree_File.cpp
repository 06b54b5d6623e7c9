// The compiled tree block of a world file: the version word and length, the level mesh, then the
// tree chunks 0xC000..0xC0FF (docs/formats/compiled-bsp.md). The reader trusts nothing: every
// count is checked against the bytes of its chunk and every index against the list it names.

#include "engine/world/spatial/zBspTree.h"

#include "engine/base/zError.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zFile3d.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/render/zRenderer.h"

#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {
// The tree chunks are written in the order of these ids, and the order matters to the reader: the
// polygon list has to be known before the tree records that point into it, and the tree before the
// sectors that name its leafs.
constexpr std::uint16_t kChunkInfo = 0xC000;
constexpr std::uint16_t kChunkPolys = 0xC010;
constexpr std::uint16_t kChunkTree = 0xC040;
constexpr std::uint16_t kChunkLight = 0xC045;
constexpr std::uint16_t kChunkSectors = 0xC050;
constexpr std::uint16_t kChunkEnd = 0xC0FF;
constexpr std::uint32_t kMaxBlockLen = 90000000u;
// Six floats of box, then the first index and the count of the polygon run: 32 bytes. A node adds
// one flag byte and four plane floats, 49 bytes. LoadBIN checks the announced counts with these
// sizes, so they must change together with SaveBINRec and ReadElement.
constexpr long kLeafRecordBytes = 6 * 4 + 4 + 4;
constexpr long kNodeRecordBytes = kLeafRecordBytes + 1 + 4 * 4;
// Deeper than any builder makes; keeps a hostile file from exhausting the stack.
constexpr int kMaxDepth = 4096;

void WriteU32(zCFileBIN& f, std::uint32_t v) {
    f.BinWriteInt(static_cast<std::int32_t>(v));
}

// The bytes of one chunk with a bounded cursor.
struct tChunkIn {
    // Holds the whole payload, so a bad count inside a chunk can run out of these bytes but can't
    // read on into the next chunk.
    std::vector<std::uint8_t> bytes;
    std::size_t pos = 0;
    // Stays false after the first failed read. The readers below then return zeros, so a caller
    // may read several values in a row and test this once, before it uses them.
    bool ok = true;

    // Can't wrap below zero, because pos moves only after a length check or to just past a line
    // feed that was found.
    std::size_t Remaining() const { return bytes.size() - pos; }
    bool Get(void* out, std::size_t n) {
        // A short read copies nothing and leaves pos alone; the value the caller set beforehand
        // stays.
        if (!ok || Remaining() < n) return ok = false;
        std::memcpy(out, bytes.data() + pos, n);
        pos += n;
        return true;
    }
    // Puts the bytes together low byte first whatever the machine's own order: 10 27 00 00 gives
    // 0x2710, which is 10000. After a failed read the result is 0, which on its own can't be told
    // from a stored 0.
    std::uint32_t U32() {
        std::uint8_t b[4] = {};
        Get(b, 4);
        return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
               (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    }
    std::uint16_t U16() {
        std::uint8_t b[2] = {};
        Get(b, 2);
        return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    }
    std::uint8_t U8() {
        std::uint8_t b = 0;
        Get(&b, 1);
        return b;
    }
    // The bits are copied instead of converted, so a float comes back exactly as it was stored.
    float F32() {
        const std::uint32_t u = U32();
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    // A line up to its line feed (without it).
    bool Line(zSTRING& out) {
        // Without a line feed in the rest of the chunk the read fails and out keeps its old value.
        // A line feed right at pos gives an empty string and still succeeds.
        for (std::size_t i = pos; ok && i < bytes.size(); ++i)
            if (bytes[i] == 0x0A) {
                out = zSTRING(reinterpret_cast<const char*>(bytes.data() + pos), i - pos);
                pos = i + 1;
                return true;
            }
        return ok = false;
    }
};

// Takes in what is left of the open chunk in one go, so the file stands behind the payload even
// when the chunk's case uses only part of it. An empty chunk is no failure here; the first read
// from it fails instead.
bool ReadChunk(zCFileBIN& file, tChunkIn& in) {
    const long rest = file.BinChunkRemaining();
    in.bytes.resize(static_cast<std::size_t>(rest > 0 ? rest : 0));
    in.pos = 0;
    in.ok = rest <= 0 || file.BinRead(in.bytes.data(), rest);
    return in.ok;
}

// Portal names "P:A_B" give A and B; sector names "S:A" and "S:A_X" give A.
std::string_view AfterFirst(std::string_view s, char c) {
    // Without the character the whole string comes back, here and in BeforeFirst. That is how
    // "S:A", which has no underscore, still yields "A". The views point into the caller's string
    // and must not outlive it.
    const auto p = s.find(c);
    return p == std::string_view::npos ? s : s.substr(p + 1);
}
std::string_view BeforeFirst(std::string_view s, char c) {
    const auto p = s.find(c);
    return p == std::string_view::npos ? s : s.substr(0, p);
}

// The reading state of the record walk.
struct tTreeRead {
    // One of these is passed by reference through the whole recursion. The two counters are the
    // next free slots in the tree's nodes and leafs arrays, so array order becomes record order.
    zCBspTree* tree = nullptr;
    tChunkIn* in = nullptr;
    int nodesUsed = 0;
    int leafsUsed = 0;
    // Stays null when a read merely ran out of bytes; LoadBIN then reports its general text about
    // mismatched counts.
    const char* fault = nullptr;
};

// Reads the part that nodes and leafs share. The polygon run becomes a pointer into treePolys, not
// a copy, so AllocTree must have made that array before, and it has to outlive the element.
bool ReadElementHead(tTreeRead& rd, zCBspBase* e) {
    tChunkIn& in = *rd.in;
    e->bbox3D.mins.x = in.F32();
    e->bbox3D.mins.y = in.F32();
    e->bbox3D.mins.z = in.F32();
    e->bbox3D.maxs.x = in.F32();
    e->bbox3D.maxs.y = in.F32();
    e->bbox3D.maxs.z = in.F32();
    const std::uint32_t first = in.U32();
    const std::uint32_t count = in.U32();
    if (!in.ok) return false;
    // An empty run gets a null list whatever its first index says. Counts above 0x7fffffff are
    // refused because numPolys is an int.
    if (count == 0 || count > 0x7fffffffu) {
        e->polyList = nullptr;
        e->numPolys = 0;
        if (count != 0) rd.fault = "polygon run too long";
        return count == 0;
    }
    // Added in 64 bits, since in 32 bits a first index of 0xFFFFFFFF with a count of 2 would wrap
    // to 1 and pass the test.
    const std::uint64_t end = static_cast<std::uint64_t>(first) + count;
    if (end > static_cast<std::uint64_t>(rd.tree->numPolys)) {
        rd.fault = "polygon run outside the tree polygon list";
        return false;
    }
    e->polyList = rd.tree->treePolys + first;
    e->numPolys = static_cast<int>(count);
    return true;
}

// Reads one record and then its subtree, front before back, just as SaveBINRec writes it. A record
// doesn't say what it is itself: the parent's flags decide whether the child is read as a leaf or
// a node. Null means failure and is handed up through every level, which stops the walk at once.
zCBspBase* ReadElement(tTreeRead& rd, bool leaf, zCBspNode* parent, int depth) {
    zCBspTree& t = *rd.tree;
    if (depth > kMaxDepth) {
        rd.fault = "tree too deep";
        return nullptr;
    }
    if (leaf) {
        // Tested before the slot is taken, so flags that ask for more leafs than the chunk
        // announced can't run past the array. The nodes have the same test below.
        if (rd.leafsUsed >= t.numLeafs) {
            rd.fault = "more leaf records than leafs";
            return nullptr;
        }
        zCBspLeaf* l = &t.leafs[rd.leafsUsed++];
        l->parent = parent;
        return ReadElementHead(rd, l) ? l : nullptr;
    }
    if (rd.nodesUsed >= t.numNodes) {
        rd.fault = "more node records than nodes";
        return nullptr;
    }
    zCBspNode* n = &t.nodes[rd.nodesUsed++];
    n->parent = parent;
    if (!ReadElementHead(rd, n)) return nullptr;
    tChunkIn& in = *rd.in;
    const std::uint8_t flags = in.U8();
    n->plane.distance = in.F32();
    n->plane.normal.x = in.F32();
    n->plane.normal.y = in.F32();
    n->plane.normal.z = in.F32();
    if (!in.ok) return nullptr;
    n->CalcPlaneSignbits(&t);
    // Leafs are handed out in reading order, so those below this node form one unbroken stretch
    // that starts here. If 3 are used already and both children are leafs, leafList is &leafs[3]
    // and numLeafs becomes 2.
    const int firstLeaf = rd.leafsUsed;
    n->leafList = firstLeaf < t.numLeafs ? &t.leafs[firstLeaf] : nullptr;
    // Bit 1 says there is a front child and bit 4 that it is a leaf; bits 2 and 8 say the same for
    // the back. A child that is absent by its flag is valid, while one that is announced and fails
    // to read isn't.
    if (flags & 1) {
        n->front = ReadElement(rd, (flags & 4) != 0, n, depth + 1);
        if (!n->front) return nullptr;
    }
    if (flags & 2) {
        n->back = ReadElement(rd, (flags & 8) != 0, n, depth + 1);
        if (!n->back) return nullptr;
    }
    // Can be counted only after both children are read, as each of them moves leafsUsed on.
    n->numLeafs = rd.leafsUsed - firstLeaf;
    if (n->numLeafs == 0) n->leafList = nullptr;
    return n;
}
} // namespace

// ---- writing --------------------------------------------------------------------------------

int zCBspTree::GetFileVersion() {
    return 3;
}

std::uint32_t zCBspTree::GetBlockVersion() {
    // Ties the block to the mesh format as well: a mesh version of 9 would give 0x03090000.
    // LoadBIN wants an exact match, so raising the mesh version makes it turn down tree blocks
    // stored earlier.
    return (static_cast<std::uint32_t>(zCMesh::GetFileVersion()) + 0x0300u) << 16;
}

// Writes the element and then its children in the order front, back, with no lengths or markers
// between records. Any change of order or fields has to be made in ReadElementHead and ReadElement
// too.
void zCBspBase::SaveBINRec(zCFileBIN& file, const zCBspTree& tree) const {
    file.BinWriteFloat(bbox3D.mins.x);
    file.BinWriteFloat(bbox3D.mins.y);
    file.BinWriteFloat(bbox3D.mins.z);
    file.BinWriteFloat(bbox3D.maxs.x);
    file.BinWriteFloat(bbox3D.maxs.y);
    file.BinWriteFloat(bbox3D.maxs.z);
    const bool hasPolys = polyList && numPolys > 0;
    // Stored as an offset into treePolys, so polyList must point into that array. A missing or
    // empty run is written as 0, 0.
    WriteU32(file, hasPolys ? static_cast<std::uint32_t>(polyList - tree.treePolys) : 0u);
    WriteU32(file, hasPolys ? static_cast<std::uint32_t>(numPolys) : 0u);
    if (IsLeaf()) return;
    const auto* node = static_cast<const zCBspNode*>(this);
    std::uint8_t flags = 0;
    // 5 is 1 plus 4 and 10 is 2 plus 8: child present and leaf. A node with a leaf in front and a
    // node behind gets 5 | 2 = 7.
    if (node->front) flags |= node->front->IsLeaf() ? 5 : 1;
    if (node->back) flags |= node->back->IsLeaf() ? 10 : 2;
    file.BinWriteByte(flags);
    file.BinWriteFloat(node->plane.distance);
    file.BinWriteFloat(node->plane.normal.x);
    file.BinWriteFloat(node->plane.normal.y);
    file.BinWriteFloat(node->plane.normal.z);
    if (node->front) node->front->SaveBINRec(file, tree);
    if (node->back) node->back->SaveBINRec(file, tree);
}

// Returns 1 only if the mesh, every polygon lookup and the file writes succeeded. A failed lookup
// doesn't stop the writing, so the block keeps its layout, but the caller must heed the 0. It also
// reorders the level mesh it saves.
int zCBspTree::SaveBIN(zCFileBIN& file) {
    RebuildIfDirty();
    zFILE* f = file.BinGetFile();
    if (!f) return 0;
    zCPolygon::S_ResetMorphedVerts();
    const long start = f->Pos();
    WriteU32(file, GetBlockVersion());
    // Holds the place of the block length, which is known only at the end and filled in there.
    WriteU32(file, 0);

    // The mesh follows the tree's polygon order, so a stored tree reads back in the same order.
    zCMesh* m = mesh;
    // Both branches leave one reference that belongs to this function. The single Release at the
    // end therefore frees a temporary mesh but leaves the tree's own alive.
    if (m)
        m->AddRef();
    else
        m = new zCMesh; // a tree without a level mesh stores an empty one
    if (numPolys > 0 && treePolys) m->SortPolysByList(treePolys, numPolys);
    m->CreateListsFromArrays();
    // Must be built after the sorting above, because it maps each polygon to its place in the mesh
    // as stored. Without it each index written below would need a search through the mesh.
    std::unordered_map<const zCPolygon*, std::uint32_t> polyIndex;
    polyIndex.reserve(static_cast<std::size_t>(m->numPoly));
    for (int i = 0; i < m->numPoly; ++i)
        polyIndex.emplace(m->SharePoly(i), static_cast<std::uint32_t>(i));
    int ok = m->SaveMSH(file);

    file.BinStartChunk(kChunkInfo);
    file.BinWriteWord(static_cast<std::uint16_t>(GetFileVersion()));
    WriteU32(file, static_cast<std::uint32_t>(bspTreeMode));

    // A polygon that isn't in the mesh is written as index 0, to keep the count and the entries in
    // step, and the save is reported as failed through ok.
    auto indexOf = [&](const zCPolygon* p) -> std::uint32_t {
        const auto it = polyIndex.find(p);
        if (it != polyIndex.end()) return it->second;
        zERR_FAULT("D: BSP: SAVEBIN: a tree polygon is not in the level mesh");
        ok = 0;
        return 0;
    };
    file.BinStartChunk(kChunkPolys);
    WriteU32(file, static_cast<std::uint32_t>(numPolys));
    for (int i = 0; i < numPolys; ++i)
        WriteU32(file, indexOf(treePolys[i]));

    file.BinStartChunk(kChunkTree);
    // Both counts come before the records so that the reader can check the size and allocate
    // before it starts the recursion.
    WriteU32(file, static_cast<std::uint32_t>(numNodes));
    WriteU32(file, static_cast<std::uint32_t>(numLeafs));
    if (root) root->SaveBINRec(file, *this);

    file.BinStartChunk(kChunkLight);
    // Goes by array order and carries no leaf numbers. The reader numbers leafs in record order,
    // so this chunk and the sector lists fit only if the leafs array is in the front-first order
    // of SaveBINRec.
    for (int i = 0; i < numLeafs; ++i) {
        file.BinWriteFloat(leafs[i].staticLightPos.x);
        file.BinWriteFloat(leafs[i].staticLightPos.y);
        file.BinWriteFloat(leafs[i].staticLightPos.z);
    }

    // Without sectors the chunk is left out altogether, and the list of portal polygons at its end
    // with it.
    if (sectorList.GetNum() > 0) {
        file.BinStartChunk(kChunkSectors);
        WriteU32(file, static_cast<std::uint32_t>(sectorList.GetNum()));
        for (const zCBspSector* s : sectorList) {
            file.BinWriteString(s->sectorName);
            WriteU32(file, static_cast<std::uint32_t>(s->sectorNodes.GetNum()));
            WriteU32(file, static_cast<std::uint32_t>(s->sectorPortals.GetNum()));
            for (const zCBspBase* e : s->sectorNodes) {
                // The check comes before the cast: the number stored below is the distance from
                // the start of leafs, which has a meaning only for an element of that array.
                if (!e || !e->IsLeaf()) zERR_FATAL("D: Save-BSP: Leafs expected !!!");
                WriteU32(file, static_cast<std::uint32_t>(static_cast<const zCBspLeaf*>(e) - leafs));
            }
            for (const zCPolygon* p : s->sectorPortals)
                WriteU32(file, indexOf(p));
        }
        WriteU32(file, static_cast<std::uint32_t>(portalPolys.GetNum()));
        for (const zCPolygon* p : portalPolys)
            WriteU32(file, indexOf(p));
    }

    file.BinStartChunk(kChunkEnd);
    file.BinWriteByte(0x42);
    // Comes before the position is taken, so that the end chunk is complete and counted in the
    // block length.
    file.BinEndChunk();

    const long end = f->Pos();
    // The length leaves out the version and length words themselves: a block from 100 to 1108 has
    // length 1000, and the number goes to offset 104.
    const long len = end - start - 8;
    if (len > static_cast<long>(kMaxBlockLen))
        zERR_FAULT("D: BSP: SAVEBIN: problem !!?? An Hersteller wenden :( !!! chunkLen: " +
                   zSTRING(static_cast<int>(len)));
    f->Seek(start + 4);
    const std::uint32_t len32 = static_cast<std::uint32_t>(len);
    const std::uint8_t lb[4] = {static_cast<std::uint8_t>(len32), static_cast<std::uint8_t>(len32 >> 8),
                                static_cast<std::uint8_t>(len32 >> 16),
                                static_cast<std::uint8_t>(len32 >> 24)};
    if (f->Write(lb, 4) != 4) ok = 0;
    // Back to the end of the block, or whatever is saved next would overwrite the mesh.
    f->Seek(end);
    if (file.BinWriteFailed()) ok = 0;
    m->Release();
    return ok;
}

// ---- reading --------------------------------------------------------------------------------

int zCBspTree::LoadBIN(zCFileBIN& file, int skip) {
    // Returns 1 only for a tree that was read in full; a skipped block gives 0 just as a failed
    // one does. Once the two header words are read, each way out leaves the file at the end of the
    // block, so the caller can go on with what follows.
    zERR_MESSAGE(3, 0, "D: BSP: Loading Mesh & BSP..");
    // A skipped block leaves the tree as it was (the keep modes of the world loader).
    if (!skip) DisposeTree();
    zFILE* f = file.BinGetFile();
    if (!f) return 0;
    std::uint32_t version = 0, length = 0;
    const long fileSize = file.BinSize();
    if (!file.BinReadInt(reinterpret_cast<std::int32_t&>(version)) ||
        !file.BinReadInt(reinterpret_cast<std::int32_t&>(length))) {
        zERR_WARNING("D: BSP: the compiled tree block is cut off");
        return 0;
    }
    if (length > kMaxBlockLen)
        zERR_FAULT("D: BSP: LOADBIN: problem !!?? An Hersteller wenden :( !!! chunkLen: " +
                   zSTRING(static_cast<unsigned int>(length)));
    const long blockStart = f->Pos();
    // The comparison with blockStart in the next test catches a sum that wrapped where long has 32
    // bits.
    long blockEnd = blockStart + static_cast<long>(length);
    // A length past the file's end is cut to it: the rest of the file is never read as tree.
    if (blockEnd > fileSize || blockEnd < blockStart) blockEnd = fileSize;
    auto toEnd = [&]() { f->Seek(blockEnd); };

    if (skip) {
        zERR_MESSAGE(3, 0, "D: BSP: Skipping BSP/Mesh File-Chunk..");
        toEnd();
        return 0;
    }
    // The old tree is gone by now, so a block of another version leaves the tree empty, with the
    // file placed behind the block.
    if (version != GetBlockVersion()) {
        zERR_WARNING("D: BSP: Skipping BSP/Mesh Chunk, cannot read old format, file: " +
                     zSTRING(static_cast<unsigned int>(version)) +
                     ", now: " + zSTRING(static_cast<unsigned int>(GetBlockVersion())));
        toEnd();
        return 0;
    }

    sectorList.EmptyList();
    zERR_MESSAGE(3, 0, "D: MESH: Loading Mesh..");
    mesh = new zCMesh;
    // A mesh that reads well but ends behind the block is refused too, since the chunks would then
    // be looked for in foreign data.
    if (!mesh->LoadMSH(file, 1) || f->Pos() > blockEnd) {
        zERR_WARNING("D: BSP: the level mesh of the compiled tree could not be read");
        DisposeTree();
        toEnd();
        return 0;
    }
    // The file shares the features of equal corners; the renderer keeps a polygon's queued
    // corners from frame to frame only while no other polygon writes their light, so each polygon
    // gets its own, as a tree compiled in memory has them (the polygons stay where they are).
    mesh->UnshareFeatures();
    // The upper limit for every polygon index in the chunks below.
    const int meshPolys = mesh->numPoly;

    zERR_MESSAGE(3, 0, "D: BSP : Loading Tree..");
    std::vector<std::uint32_t> polyIndices;
    bool havePolys = false, haveTree = false;
    const char* fault = nullptr;
    // A chunk head takes 6 bytes, 2 for the id and 4 for the length. With fewer left in the block
    // the loop ends without a fault, and the checks behind it decide.
    while (!fault && f->Pos() + 6 <= blockEnd) {
        std::uint16_t id = 0;
        std::int32_t chunkLen = 0;
        if (!file.BinOpenChunk(id, chunkLen)) break;
        // Tested before ReadChunk, which sizes its buffer by the chunk's length; a false length
        // could otherwise ask for a huge buffer.
        if (file.GetNextChunkPos() > blockEnd) {
            fault = "chunk runs past the end of the block";
            break;
        }
        tChunkIn in;
        if (id != kChunkEnd && !ReadChunk(file, in)) {
            fault = "cut chunk";
            break;
        }
        switch (id) {
        case kChunkInfo: {
            const std::uint16_t v = in.U16();
            const std::uint32_t mode = in.U32();
            if (!in.ok) {
                fault = "cut tree info";
            } else if (v != GetFileVersion()) {
                // A file of another tree version is refused, not fatal: the level stays loadable
                // without its compiled part.
                zERR_FAULT("D: zBSP(zCBspTree::LoadBIN): wrong bsp-file version, engine: " +
                           zSTRING(GetFileVersion()) + ", file: " + zSTRING(static_cast<int>(v)));
                fault = "wrong tree version";
            } else if (mode > 1) {
                fault = "unknown tree mode";
            } else {
                bspTreeMode = static_cast<zTBspTreeMode>(mode);
            }
            break;
        }
        case kChunkPolys: {
            const std::uint32_t n = in.U32();
            // Multiplied in 64 bits and checked before the resize: in 32 bits a count of
            // 0x40000000 times 4 would be 0 and pass.
            if (!in.ok || static_cast<std::uint64_t>(n) * 4 > in.Remaining()) {
                fault = "tree polygon count larger than its chunk";
                break;
            }
            polyIndices.resize(n);
            for (std::uint32_t i = 0; i < n; ++i) {
                polyIndices[i] = in.U32();
                if (polyIndices[i] >= static_cast<std::uint32_t>(meshPolys)) {
                    fault = "tree polygon index outside the level mesh";
                    break;
                }
            }
            havePolys = true;
            break;
        }
        case kChunkTree: {
            const std::uint32_t nn = in.U32(), nl = in.U32();
            // For 3 nodes and 4 leafs this is 3 * 49 + 4 * 32 = 275 bytes. As the product has to
            // fit the chunk, the counts also fit the ints they are cast to below.
            const std::uint64_t need = static_cast<std::uint64_t>(nn) * kNodeRecordBytes +
                                       static_cast<std::uint64_t>(nl) * kLeafRecordBytes;
            // A second tree chunk is refused, and so is a tree without a leaf: even an empty level
            // has its root leaf.
            if (!in.ok || haveTree || nl < 1 || need > in.Remaining()) {
                fault = "node and leaf counts do not fit the chunk";
                break;
            }
            // The size of treePolys comes from the polygon chunk read earlier, and the records'
            // runs are checked against it.
            if (!AllocTree(static_cast<int>(nn), static_cast<int>(nl),
                           static_cast<int>(polyIndices.size()))) {
                fault = "tree arrays could not be made";
                break;
            }
            for (std::size_t i = 0; i < polyIndices.size(); ++i)
                treePolys[i] = mesh->SharePoly(static_cast<int>(polyIndices[i]));
            tTreeRead rd;
            rd.tree = this;
            rd.in = &in;
            // A tree without inner nodes (an empty compiled level) stores its root leaf alone.
            root = ReadElement(rd, nn == 0, nullptr, 0);
            // Fewer records than announced are a fault as well, as the slots left over would never
            // have been filled from the file.
            if (!root || rd.nodesUsed != numNodes || rd.leafsUsed != numLeafs)
                fault = rd.fault ? rd.fault : "records do not match the node and leaf counts";
            haveTree = true;
            break;
        }
        case kChunkLight: {
            // Light data ahead of the tree is passed over, not refused, because there are no leafs
            // yet to take it.
            if (!haveTree) break;
            if (static_cast<std::uint64_t>(numLeafs) * 12 > in.Remaining()) {
                fault = "leaf light chunk too short";
                break;
            }
            for (int i = 0; i < numLeafs; ++i) {
                leafs[i].staticLightPos.x = in.F32();
                leafs[i].staticLightPos.y = in.F32();
                leafs[i].staticLightPos.z = in.F32();
            }
            break;
        }
        case kChunkSectors: {
            if (!haveTree) {
                fault = "sectors before the tree";
                break;
            }
            const std::uint32_t ns = in.U32();
            // The smallest sector has 9 bytes: a line feed for an empty name and two counts of 4
            // bytes.
            if (!in.ok || static_cast<std::uint64_t>(ns) * 9 > in.Remaining()) {
                fault = "sector count larger than its chunk";
                break;
            }
            for (std::uint32_t i = 0; i < ns && !fault; ++i) {
                auto* s = new zCBspSector;
                // Entered in the list before it is filled, so that a sector broken off by a fault
                // still hangs on the tree when DisposeTree runs.
                sectorList.InsertEnd(s);
                s->sectorIndex = static_cast<int>(i);
                // If the name can't be read, both counts come out as 0 and the test of in.ok below
                // reports the fault.
                const std::uint32_t numN = in.Line(s->sectorName) ? in.U32() : 0;
                const std::uint32_t numP = in.U32();
                if (!in.ok || (static_cast<std::uint64_t>(numN) + numP) * 4 > in.Remaining()) {
                    fault = "sector lists larger than their chunk";
                    break;
                }
                for (std::uint32_t k = 0; k < numN; ++k) {
                    const std::uint32_t li = in.U32();
                    if (li >= static_cast<std::uint32_t>(numLeafs)) {
                        fault = "sector leaf index outside the leafs";
                        break;
                    }
                    s->sectorNodes.InsertEnd(&leafs[li]);
                }
                for (std::uint32_t k = 0; k < numP && !fault; ++k) {
                    const std::uint32_t pi = in.U32();
                    if (pi >= static_cast<std::uint32_t>(meshPolys)) {
                        fault = "sector portal index outside the level mesh";
                        break;
                    }
                    s->sectorPortals.InsertEnd(mesh->SharePoly(static_cast<int>(pi)));
                    // One entry for each portal, so both lists have the same length and share
                    // their index.
                    s->portalInfoList.InsertEnd(zCBspSector::zTPortalInfo{});
                }
            }
            if (fault) break;
            // Needs the complete sector list, since it looks sectors up by name, and the materials
            // that came with the mesh.
            ConnectMaterialsToSectors();
            const std::uint32_t np = in.U32();
            if (!in.ok || static_cast<std::uint64_t>(np) * 4 > in.Remaining()) {
                fault = "portal polygon count larger than its chunk";
                break;
            }
            for (std::uint32_t k = 0; k < np; ++k) {
                const std::uint32_t pi = in.U32();
                if (pi >= static_cast<std::uint32_t>(meshPolys)) {
                    fault = "portal polygon index outside the level mesh";
                    break;
                }
                portalPolys.InsertEnd(mesh->SharePoly(static_cast<int>(pi)));
            }
            break;
        }
        // The regular end: the tree is accepted here and anything left in the block is jumped
        // over. The byte stored in this chunk isn't looked at.
        case kChunkEnd:
            file.BinSkipChunk();
            if (!haveTree) {
                fault = "no tree in the block";
                break;
            }
            toEnd();
            return 1;
        default:
            break;
        }
    }
    // Reached when the block ran out without an end chunk; that is accepted as long as a tree was
    // read.
    if (!fault && !haveTree) fault = "no tree in the block";
    if (!fault && havePolys && static_cast<int>(polyIndices.size()) != numPolys)
        fault = "polygon list mismatch";
    if (fault) {
        zERR_WARNING(zSTRING("D: BSP: the compiled tree is damaged and was not loaded: ") + fault);
        // All or nothing: whatever was read before the fault goes too, so callers never meet a
        // half-filled tree.
        DisposeTree();
        toEnd();
        return 0;
    }
    toEnd();
    return 1;
}

// ---- sectors --------------------------------------------------------------------------------

zCBspSector* zCBspTree::GetBspSectorByName(const zSTRING& name) const {
    // An empty name finds nothing, even if a sector has an empty name. Otherwise the first match
    // in list order is returned; it still belongs to the tree.
    if (name.Length() == 0) return nullptr;
    for (zCBspSector* s : sectorList)
        if (s->sectorName == name) return s;
    return nullptr;
}

// Goes through every material in the class's object list, not just those of this mesh. A name
// whose sector isn't in this tree sets the pointer to null, which also clears links to an earlier
// tree.
void zCBspTree::ConnectMaterialsToSectors() {
    for (zCObject* o : zCMaterial::classDef.objectList) {
        auto* mat = static_cast<zCMaterial*>(o);
        const std::string_view name = mat->GetName().View();
        // The length test has to come first, as name[1] is read right after it.
        if (name.size() < 2 || name[1] != ':') continue;
        if (name[0] == 'P') {
            // "P:HALL_YARD" is cut to "HALL_YARD" and then to "HALL" for the front; the back takes
            // what follows the first underscore, "YARD".
            const std::string_view front = BeforeFirst(AfterFirst(name, ':'), '_');
            const std::string_view back = AfterFirst(name, '_');
            mat->alphaFunc = zRND_ALPHA_FUNC_BLEND;
            mat->bspSectorFront = GetBspSectorByName(zSTRING(front));
            mat->bspSectorBack = GetBspSectorByName(zSTRING(back));
        } else if (name[0] == 'S') {
            zCBspSector* s = GetBspSectorByName(zSTRING(BeforeFirst(AfterFirst(name, ':'), '_')));
            // A sector's own surface has the same sector on both sides, unlike a portal.
            mat->bspSectorFront = s;
            mat->bspSectorBack = s;
        }
    }
}

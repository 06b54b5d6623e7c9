// The compiled tree block: byte-exact round trips (built tree, empty level, sectors), the
// structure read back, and refusal of damaged blocks without a crash.

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/mesh/zFile3d.h"
#include "engine/render/zRenderer.h"
#include "tests/engine/world/spatial/level_support.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace leveltest;

namespace {

// Copies the bytes because a word in the block may lie at an unaligned offset. The caller keeps at
// + 4 within the string.
std::uint32_t U32At(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
// Overwrites four bytes in place, so the block keeps its size and all later chunks keep their
// offsets.
void PutU32(std::string& b, std::size_t at, std::uint32_t v) {
    std::memcpy(b.data() + at, &v, 4);
}

// Offset of the data of the first chunk with that id after the mesh (chunks from offset 8).
std::size_t ChunkData(const std::string& b, std::uint16_t id) {
    // The first 8 bytes are the version word and the block length. Each chunk then has a 2-byte
    // id, a 4-byte length and its data, and the length leaves out those six header bytes. A chunk
    // at 8 with length 10 has its data at 14, and the next header is at 24.
    std::size_t at = 8;
    while (at + 6 <= b.size()) {
        std::uint16_t cid = 0;
        std::memcpy(&cid, b.data() + at, 2);
        const std::uint32_t len = U32At(b, at + 2);
        if (cid == id) return at + 6;
        at += 6 + len;
    }
    return std::string::npos;
}

// Gives each test its own scratch directory and gathers the engine's log lines, so that a test can
// check the reason for a refusal as well as the refusal.
struct BspFileTest : ::testing::Test, testsupport::ScratchTree {
    std::vector<std::string> log;

    void SetUp() override {
        root = testsupport::ScratchDir("bspfile");
        zFILE::SetRootDirectory(zSTRING(root));
        zerr.SetTarget(0);
        zerr.SetFilterLevel(10);
        // The listener captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        zerr.SetLineListener([this](const zSTRING& l) { log.push_back(l.ToStdString()); });
    }
    void TearDown() override {
        zerr.SetLineListener(nullptr);
        zerr.SetFilterLevel(-1);
        zFILE::SetRootDirectory(zSTRING(std::filesystem::current_path().string()));
        // The trees are locals of the test body and are already destroyed here, so a mesh still
        // counted was leaked, for instance by a load that was refused halfway.
        EXPECT_EQ(zCMesh::s_numMeshes, 0) << "every level mesh is released with its tree";
    }

    // Writes the tree through the engine and returns the file's raw bytes. The file is closed
    // before it is read back so that everything written is in it. The checks are EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    std::string Save(zCBspTree& tree, const char* name) {
        zCFileBIN f;
        EXPECT_TRUE(f.BinCreate(zSTRING(name)));
        EXPECT_TRUE(tree.SaveBIN(f));
        EXPECT_TRUE(f.BinClose());
        return Read(name);
    }
    // Writes the bytes to a file, loads them into the tree and returns LoadBIN's result. The file
    // position is checked for every outcome, be it loaded, refused or skipped.
    int Load(zCBspTree& tree, const std::string& bytes, int skip = 0) {
        Write("in.bin", bytes);
        zCFileBIN f(zSTRING("in.bin"));
        EXPECT_TRUE(f.BinOpen());
        const int ok = tree.LoadBIN(f, skip);
        // The reader always ends at the block's end (or the file's, for a cut block).
        if (bytes.size() >= 8) {
            // The second word counts the bytes after the first 8. A whole block of 108 bytes holds
            // 100 there and has to end at 108; cut to 50 bytes, it has to end at 50. Input under 8
            // bytes has no complete length word, so it is not checked.
            EXPECT_EQ(f.BinGetFile()->Pos(),
                      static_cast<long>(std::min<std::size_t>(bytes.size(), 8 + U32At(bytes, 4))));
        }
        f.BinClose();
        return ok;
    }
    bool Logged(const std::string& part) const { return testsupport::CountContaining(log, part) > 0; }

    // Supplies the intact block that the skip, damage and cut tests start from. The mesh can be
    // released right after the build because the tree holds its own reference.
    std::string BuiltBlock() {
        zCBspTree tree;
        zCMesh* mesh = MakeFloorMesh(4);
        BuildLevel(tree, mesh);
        mesh->Release();
        tree.leafs[1].staticLightPos = zVEC3(1, 2, 3);
        return Save(tree, "a.bin");
    }
};

// Pointers are compared as offsets into their own tree's arrays, since the two trees lie at
// different addresses. The counts are asserted first so that the loops stay inside both trees.
void ExpectSameStructure(zCBspTree& a, zCBspTree& b) {
    ASSERT_EQ(a.numNodes, b.numNodes);
    ASSERT_EQ(a.numLeafs, b.numLeafs);
    ASSERT_EQ(a.numPolys, b.numPolys);
    auto check = [&](zCBspBase* ea, zCBspBase* eb) {
        EXPECT_EQ(ea->IsLeaf(), eb->IsLeaf());
        EXPECT_EQ(ea->numPolys, eb->numPolys);
        // A null list counts as -1, which no real offset can be, so an absent list never matches
        // one that starts at 0.
        EXPECT_EQ(ea->polyList ? ea->polyList - a.treePolys : -1,
                  eb->polyList ? eb->polyList - b.treePolys : -1);
        const auto pa = ea->parent ? ea->parent - a.nodes : -1;
        const auto pb = eb->parent ? eb->parent - b.nodes : -1;
        EXPECT_EQ(pa, pb);
        EXPECT_EQ(ea->bbox3D.mins.x, eb->bbox3D.mins.x);
        EXPECT_EQ(ea->bbox3D.maxs.z, eb->bbox3D.maxs.z);
    };
    for (int i = 0; i < a.numNodes; ++i) {
        check(&a.nodes[i], &b.nodes[i]);
        EXPECT_EQ(a.nodes[i].plane.distance, b.nodes[i].plane.distance);
        EXPECT_EQ(a.nodes[i].planeSignbits, b.nodes[i].planeSignbits);
        EXPECT_EQ(a.nodes[i].numLeafs, b.nodes[i].numLeafs);
        EXPECT_EQ(a.nodes[i].leafList - a.leafs, b.nodes[i].leafList - b.leafs);
    }
    for (int i = 0; i < a.numLeafs; ++i) {
        check(&a.leafs[i], &b.leafs[i]);
        EXPECT_EQ(a.leafs[i].staticLightPos.y, b.leafs[i].staticLightPos.y);
    }
}

TEST_F(BspFileTest, BuiltTreeRoundTripsByteForByte) {
    zCBspTree tree;
    zCMesh* mesh = MakeFloorMesh(4);
    BuildLevel(tree, mesh);
    mesh->Release();
    // More than one inner node is needed for the parent links, planes and leaf runs to be worth
    // comparing.
    ASSERT_GT(tree.numNodes, 1);
    tree.leafs[1].staticLightPos = zVEC3(1, 2, 3);
    const std::string first = Save(tree, "a.bin");
    EXPECT_EQ(U32At(first, 0), zCBspTree::GetBlockVersion());
    EXPECT_EQ(U32At(first, 4), first.size() - 8);
    EXPECT_EQ(ChunkData(first, 0xC050), std::string::npos) << "no sectors, no sector chunk";
    const std::size_t end = ChunkData(first, 0xC0FF);
    ASSERT_NE(end, std::string::npos);
    // The end chunk's length word lies just before its data and says that the data is a single
    // byte.
    EXPECT_EQ(U32At(first, end - 4), 1u);
    EXPECT_EQ(first[end], 'B');

    zCBspTree back;
    ASSERT_EQ(Load(back, first), 1);
    ASSERT_NE(back.GetMesh(), nullptr);
    // A floor of 4 by 4 tiles gives 16 polygons.
    EXPECT_EQ(back.GetMesh()->numPoly, 16);
    ExpectSameStructure(tree, back);
    EXPECT_TRUE(back.sectorList.GetNum() == 0);
    for (int i = 0; i < back.numPolys; ++i)
        EXPECT_EQ(back.treePolys[i]->vertex[0]->position.x, tree.treePolys[i]->vertex[0]->position.x);
    // The loaded tree answers queries over the loaded mesh.
    zVEC3 hit;
    zCPolygon* poly = nullptr;
    EXPECT_TRUE(back.TraceRay(zVEC3(30, 50, 30), zVEC3(30, -50, 30), 0, hit, poly, nullptr));
    EXPECT_NEAR(hit.y, 0, 1e-3);
    // each polygon lights its own corners, as the built tree's do: the renderer keeps the corners
    // of such polygons queued from one frame to the next
    for (int i = 0; i < back.numPolys; ++i) {
        const zCPolygon* p = back.treePolys[i];
        const zCVertFeature* own = p->GetOwnFeatureBlock();
        ASSERT_NE(own, nullptr) << "polygon " << i;
        for (int c = 0; c < p->polyNumVert; ++c)
            EXPECT_EQ(p->feature[c], own + c) << "polygon " << i << " corner " << c;
    }
    // Saving the loaded tree again also catches a loss in fields that the structure check does not
    // compare.
    EXPECT_EQ(Save(back, "b.bin"), first);
}

TEST_F(BspFileTest, EmptyLevelWithLeafRootRoundTrips) {
    zCBspTree tree;
    // Nothing was built, so the root is a lone leaf and there are no inner nodes.
    ASSERT_TRUE(tree.GetRoot()->IsLeaf());
    const std::string first = Save(tree, "a.bin");
    zCBspTree back;
    ASSERT_EQ(Load(back, first), 1);
    EXPECT_EQ(back.numNodes, 0);
    EXPECT_EQ(back.numLeafs, 1);
    EXPECT_TRUE(back.GetRoot()->IsLeaf());
    EXPECT_EQ(back.GetRoot()->parent, nullptr);
    EXPECT_EQ(Save(back, "b.bin"), first);
}

TEST_F(BspFileTest, SectorsRoundTripAndLinkTheirMaterials) {
    zCBspTree tree;
    zCMesh* mesh = MakeFloorMesh(2);
    BuildLevel(tree, mesh);
    mesh->Release();
    // Both materials have to exist before the load, which links sectors to them by name. They are
    // not assigned to any polygon of the level here.
    auto* portalMat = new zCMaterial(zSTRING("P:HOUSE1_OUTSIDE"));
    auto* roofMat = new zCMaterial(zSTRING("S:HOUSE1_ROOF"));
    auto* house = new zCBspSector;
    house->sectorName = "HOUSE1";
    // The sector points into the saved tree's arrays. After loading, the same entries have to
    // point into the new tree's leaves and mesh.
    house->sectorNodes.InsertEnd(&tree.leafs[0]);
    house->sectorPortals.InsertEnd(tree.treePolys[0]);
    tree.sectorList.InsertEnd(house);
    auto* outside = new zCBspSector;
    outside->sectorName = "OUTSIDE";
    outside->sectorNodes.InsertEnd(&tree.leafs[tree.numLeafs - 1]);
    tree.sectorList.InsertEnd(outside);
    tree.portalPolys.InsertEnd(tree.treePolys[0]);
    const std::string first = Save(tree, "a.bin");
    ASSERT_NE(ChunkData(first, 0xC050), std::string::npos);

    zCBspTree back;
    ASSERT_EQ(Load(back, first), 1);
    ASSERT_EQ(back.sectorList.GetNum(), 2);
    zCBspSector* h = back.GetBspSectorByName("HOUSE1");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->sectorIndex, 0);
    ASSERT_EQ(h->sectorNodes.GetNum(), 1);
    EXPECT_EQ(h->sectorNodes[0], &back.leafs[0]);
    ASSERT_EQ(h->sectorPortals.GetNum(), 1);
    EXPECT_EQ(h->sectorPortals[0], back.GetMesh()->SharePoly(0));
    EXPECT_EQ(back.GetBspSectorByName("house1"), nullptr) << "names compare case-sensitively";
    EXPECT_EQ(back.GetBspSectorByName(""), nullptr);
    // The portal name holds two sector names, so HOUSE1 becomes the front and OUTSIDE the back.
    // The S: name holds just one, and its material gets HOUSE1 on both sides. Loading also
    // switches the portal material to blending.
    EXPECT_EQ(portalMat->bspSectorFront, h);
    EXPECT_EQ(portalMat->bspSectorBack, back.GetBspSectorByName("OUTSIDE"));
    EXPECT_EQ(portalMat->alphaFunc, zRND_ALPHA_FUNC_BLEND);
    EXPECT_EQ(roofMat->bspSectorFront, h);
    EXPECT_EQ(roofMat->bspSectorBack, h);
    EXPECT_EQ(back.portalPolys.GetNum(), 1);
    EXPECT_EQ(Save(back, "b.bin"), first);
    back.DisposeTree();
    EXPECT_EQ(back.sectorList.GetNum(), 0);
    portalMat->Release();
    roofMat->Release();
}

TEST_F(BspFileTest, SkipFlagPassesOverTheBlockAndKeepsTheTree) {
    const std::string block = BuiltBlock();
    zCBspTree tree;
    zCMesh* mesh = MakeFloorMesh(2);
    BuildLevel(tree, mesh);
    mesh->Release();
    const int nodes = tree.numNodes;
    // Skipping returns 0 just as a refusal does, so the log line and the unchanged tree tell the
    // two apart. Load also checks that the file stands at the end of the block.
    EXPECT_EQ(Load(tree, block, 1), 0);
    EXPECT_TRUE(Logged("Skipping BSP/Mesh File-Chunk"));
    EXPECT_EQ(tree.numNodes, nodes);
    EXPECT_NE(tree.GetMesh(), nullptr);
}

// One way to spoil a good block, with a piece of the log line that its refusal has to produce. A
// plain function pointer is enough because the lambdas capture nothing.
struct Damage {
    const char* name;
    void (*apply)(std::string& b);
    const char* logged;
};

// The offsets follow the chunk data. 0xC000 holds a 2-byte version and then the mode. 0xC010 holds
// the polygon count and then the indices, where 16 is the first one outside a mesh of 16. 0xC040
// holds the node count, the leaf count at +4 and the records from +8. Writing at the data offset
// minus 4 changes the chunk's own length.
const Damage kDamages[] = {
    {"WrongVersionWord", [](std::string& b) { PutU32(b, 0, 0x03080000); }, "cannot read old format"},
    {"WrongTreeVersion", [](std::string& b) { b[ChunkData(b, 0xC000)] = 2; }, "wrong bsp-file version"},
    {"UnknownTreeMode", [](std::string& b) { PutU32(b, ChunkData(b, 0xC000) + 2, 7); }, "unknown tree mode"},
    {"PolyIndexOutsideMesh", [](std::string& b) { PutU32(b, ChunkData(b, 0xC010) + 4, 16); },
     "outside the level mesh"},
    {"PolyCountPastChunk", [](std::string& b) { PutU32(b, ChunkData(b, 0xC010), 0x40000000); },
     "larger than its chunk"},
    {"NodeCountPastChunk", [](std::string& b) { PutU32(b, ChunkData(b, 0xC040), 0x7fffffff); },
     "do not fit the chunk"},
    {"NoLeafs", [](std::string& b) { PutU32(b, ChunkData(b, 0xC040) + 4, 0); }, "do not fit the chunk"},
    {"FewerNodesThanRecords", [](std::string& b) { PutU32(b, ChunkData(b, 0xC040), 1); },
     "more node records"},
    {"PolyRunPastList",
     [](std::string& b) {
         // In the first record the polygon run's start is at +24 and its count at +28. A run of
         // one polygon starting at 1000 has a harmless count but lies beyond the list.
         PutU32(b, ChunkData(b, 0xC040) + 8 + 24, 1000);
         PutU32(b, ChunkData(b, 0xC040) + 8 + 28, 1);
     },
     "polygon run outside"},
    {"RunCountHuge", [](std::string& b) { PutU32(b, ChunkData(b, 0xC040) + 8 + 28, 0xffffffff); },
     "polygon run"},
    {"ChunkPastBlock", [](std::string& b) { PutU32(b, ChunkData(b, 0xC040) - 4, 0x00ffffff); },
     "past the end of the block"},
};

class BspFileDamageTest : public BspFileTest, public ::testing::WithParamInterface<Damage> {};

// A refused load has to leave the tree like a new one, with no mesh, no nodes and a leaf as root,
// even when the damage is in a tree chunk and the mesh data is intact.
TEST_P(BspFileDamageTest, IsRefusedWithAnEmptyTree) {
    std::string b = BuiltBlock();
    GetParam().apply(b);
    zCBspTree tree;
    EXPECT_EQ(Load(tree, b), 0);
    EXPECT_TRUE(Logged(GetParam().logged)) << GetParam().name;
    EXPECT_EQ(tree.GetMesh(), nullptr);
    EXPECT_EQ(tree.numNodes, 0);
    EXPECT_TRUE(tree.GetRoot()->IsLeaf());
}

// The case name becomes part of the test name, so it has to be unique and made of characters that
// GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Cases, BspFileDamageTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BspFileTest, EveryCutOfTheBlockLoadsOrIsRefused) {
    const std::string b = BuiltBlock();
    // Steps back over the six header bytes to where the first tree chunk begins.
    const std::size_t tree = ChunkData(b, 0xC000) - 6;
    // Cuts are 211 bytes apart before the tree chunks and 7 apart from there on, which keeps the
    // number of loads down while sampling the tree records closely. The first cut is an empty
    // file.
    for (std::size_t len = 0; len < b.size(); len += (len < tree ? 211 : 7)) {
        zCBspTree t;
        const int ok = Load(t, b.substr(0, len));
        // Whatever was accepted is a whole tree over a whole mesh.
        if (ok) {
            ASSERT_NE(t.GetMesh(), nullptr) << len;
            EXPECT_GE(t.numLeafs, 1);
        } else {
            // A refused cut may not leave a partly read mesh behind in the tree.
            EXPECT_EQ(t.GetMesh(), nullptr) << len;
        }
    }
}

} // namespace

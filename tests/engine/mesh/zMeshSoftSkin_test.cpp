// The soft skin: weight stream, node boxes, its chunk and the skinned positions.
#include "tests/engine/mesh/mesh_support.h"
#include "tests/engine/mesh/progmesh_support.h"

#include "engine/mesh/zFile3d.h"
#include "engine/mesh/zMeshSoftSkin.h"

#include <functional>

namespace {

using namespace pmtest;
using tEntry = zCMeshSoftSkin::zTWeightEntry;

// The node index is narrowed to one byte, so it must stay within 0 to 255. An entry takes 17 bytes
// in the stream: 4 for the weight, 12 for the position in the node's space and 1 for the node.
tEntry Entry(float weight, zVEC3 pos, int node) {
    tEntry e{};
    e.weight = weight;
    e.SetPos(pos);
    e.nodeIndex = static_cast<std::uint8_t>(node);
    return e;
}

zMAT4 Translation(const zVEC3& t) {
    zMAT4 m = zMAT4::s_identity;
    m.SetTranslation(t);
    return m;
}

// The fixture holds one reference to the material from SetUp until TearDown, which drops it before
// the base class tears down.
struct SoftSkinTest : MeshTest {
    tFakeRenderer textures;
    zCMaterial* mat = nullptr;
    zMAT4 m0 = Translation(zVEC3(100, 0, 0)), m1 = Translation(zVEC3(0, 50, 0));
    // Points at the members m0 and m1. There is no matrix for node 2, although Skin() weights
    // position 4 to it.
    zCArray<zMAT4*> nodes;

    void SetUp() override {
        MeshTest::SetUp();
        mat = new zCMaterial("SKIN_MAT");
        nodes.InsertEnd(&m0);
        nodes.InsertEnd(&m1);
    }
    void TearDown() override {
        mat->Release();
        MeshTest::TearDown();
    }
    // A quad of two triangles on positions 0..3 and a fifth position on no triangle. Positions 0
    // and 1 follow node 0, position 2 node 1, position 3 both (node 0 first), position 4 node 2.
    tRef<zCMeshSoftSkin> Skin() {
        tRef<zCMeshSoftSkin> skin(new zCMeshSoftSkin);
        SubSpec s;
        s.material = mat;
        s.wedges = {Wedge(0), Wedge(1), Wedge(2), Wedge(3)};
        s.tris = {{0, 1, 2}, {2, 1, 3}};
        const zVEC3 up(0, 1, 0);
        Fill(*skin, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}, {5, 5, 5}}, {up, up, up, up, up}, {s});
        // Room for five positions and 1 + 1 + 1 + 2 + 1 = 6 entries. Both numbers must agree with
        // the table below.
        skin->AllocVertWeightStream(5, 6);
        const std::vector<std::vector<tEntry>> weights = {
            {Entry(1, {1, 2, 3}, 0)}, {Entry(1, {4, 5, 6}, 0)},
            {Entry(1, {7, 8, 9}, 1)}, {Entry(0.25f, {2, 0, 0}, 0), Entry(0.75f, {0, 2, 0}, 1)},
            {Entry(1, {1, 1, 1}, 2)},
        };
        // The stream stores no position index: the n-th count written belongs to position n. So
        // the count goes first, its entries follow at once, and the positions come in ascending
        // order.
        for (const auto& w : weights) {
            skin->AddNumWeightEntry(int(w.size()));
            for (const tEntry& e : w)
                skin->AddWeightEntry(e);
        }
        // The stream must be complete by now, because the nodes in use are named only in its
        // entries.
        skin->BuildNodeIndexList();
        skin->BuildNodeOBBList();
        return skin;
    }
    // Skins the whole mesh and returns one position of it. The results land in a static cache, so
    // the value is read right after the call and returned as a copy. The stream iterator is
    // rewound first so that repeated calls on one skin start at position 0 again.
    zVEC3 Skinned(zCMeshSoftSkin& skin, float vertPerc, int pos, float fatness = 0) {
        zCProgMeshProto::zTLODRenderArgs args{vertPerc, 5, 5, 1};
        skin.ResetVertWeightIterator();
        skin.SkinPositions(nodes, args, fatness, 0);
        return zCProgMeshProto::s_posCacheList[pos];
    }
};

TEST_F(SoftSkinTest, StreamNodeListAndBoxes) {
    auto skin = Skin();
    // Five 4-byte counts and six 17-byte entries: 20 + 102 = 122 bytes, the figure that the chunk
    // tests below use as well.
    EXPECT_EQ(skin->GetVertWeightStreamSize(), 5 * 4 + 6 * 17);
    EXPECT_EQ(skin->CheckVertWeightStream(), 1);
    ASSERT_EQ(skin->nodeIndexList.GetNum(), 3);
    EXPECT_EQ(skin->nodeIndexList[1], 1);
    EXPECT_EQ(skin->nodeIndexList[2], 2);
    ASSERT_EQ(skin->nodeOBBList.GetNum(), 3);
    // node 0 is primary at positions 0, 1 and 3, which touch both triangles: the whole quad
    const zCOBBox3D& b0 = *skin->nodeOBBList[0];
    EXPECT_EQ(b0.center, zVEC3(5, 5, 0));
    // The quad's half-width is 5 but the expected extent is 4, so the box is tighter than the
    // triangles it is built from.
    EXPECT_NEAR(b0.extent.x, 4, 1e-5f);
    EXPECT_NEAR(b0.extent.y, 4, 1e-5f);
    // node 2 is primary only at a position on no triangle
    const zCOBBox3D& b2 = *skin->nodeOBBList[2];
    // A node with no triangle to enclose still gets a box, a tiny one at the origin, which keeps
    // the box list as long as nodeIndexList.
    EXPECT_EQ(b2.center, zVEC3(0, 0, 0));
    EXPECT_EQ(b2.extent, zVEC3(0.0001f, 0.0001f, 0.0001f));
    EXPECT_EQ(b2.axis[2], zVEC3(0, 0, 1));
}

TEST_F(SoftSkinTest, PositionsFollowTheirNodes) {
    auto skin = Skin();
    // a single entry of weight 1 lands on M x place in both modes
    EXPECT_EQ(Skinned(*skin, 1, 0), zVEC3(101, 2, 3));
    EXPECT_EQ(Skinned(*skin, 0.3f, 0), zVEC3(101, 2, 3));
    // Node 1 adds 50 to y: (7, 8, 9) becomes (7, 58, 9).
    EXPECT_EQ(Skinned(*skin, 1, 2), zVEC3(7, 58, 9));
    // below 0.6 a two-node position follows its first node only
    EXPECT_EQ(Skinned(*skin, 0.59f, 3), zVEC3(102, 0, 0));
    // The mix is (25.5, 0, 0) + (0, 39, 0) = (25.5, 39, 0). At 0.59 the first node counted in
    // full, x being 102 and not a quarter of it, so the weight 0.25 plays no part there.
    const zVEC3 blended = zVEC3(102, 0, 0) * 0.25f + zVEC3(0, 52, 0) * 0.75f;
    EXPECT_EQ(Skinned(*skin, 0.6f, 3), blended);
    // fatness pushes along the position normal before the node matrix
    EXPECT_EQ(Skinned(*skin, 1, 0, 2), zVEC3(101, 4, 3));
    // a node beyond the matrices passed is left out
    EXPECT_EQ(Skinned(*skin, 1, 4), zVEC3(0, 0, 0));
}

TEST_F(SoftSkinTest, ChunkRoundTrips) {
    auto skin = Skin();
    zCMeshSoftSkin::zTNodeWedgeNormal record{};
    for (int i = 0; i < 16; ++i)
        record.data[i] = std::uint8_t(i * 3);
    // Skin() adds no such record, so one is put in by hand to send this list through the file too.
    // Its last byte is 15 * 3 = 45.
    skin->nodeWedgeNormalList.InsertEnd(record);
    {
        zCFileBIN f;
        ASSERT_TRUE(f.BinCreate("\\COMPILED\\SKIN.BIN"));
        ASSERT_EQ(skin->Save(f), 1);
        ASSERT_TRUE(f.BinClose());
    }
    EXPECT_TRUE(Logged("D: MDL: Saving SoftSkin, polys: 2, verts: 5, mem: 122"));
    const std::string a = Read("COMPILED/SKIN.BIN");
    // Bytes 0 and 1 are the chunk id, low byte first, bytes 2 to 5 its length, and byte 6 starts
    // its contents.
    EXPECT_EQ(std::uint8_t(a[0]), 0x00);
    EXPECT_EQ(std::uint8_t(a[1]), 0xE1);
    EXPECT_EQ(std::uint8_t(a[2]), 4) << "the skin chunk ends where the mesh chunk starts";
    EXPECT_EQ(std::uint8_t(a[6]), 4);
    EXPECT_EQ(a.substr(a.size() - 6, 2), std::string("\x10\xE1", 2));

    tRef<zCMeshSoftSkin> back(new zCMeshSoftSkin);
    {
        zCFileBIN f("\\COMPILED\\SKIN.BIN");
        ASSERT_TRUE(f.BinOpen());
        ASSERT_EQ(back->Load(f), 1);
    }
    ASSERT_EQ(back->GetVertWeightStreamSize(), skin->GetVertWeightStreamSize());
    EXPECT_EQ(std::memcmp(back->GetVertWeightStream(), skin->GetVertWeightStream(),
                          std::size_t(skin->GetVertWeightStreamSize())),
              0);
    ASSERT_EQ(back->nodeIndexList.GetNum(), 3);
    EXPECT_EQ(back->nodeIndexList[2], 2);
    ASSERT_EQ(back->nodeOBBList.GetNum(), 3);
    EXPECT_EQ(back->nodeOBBList[0]->extent, skin->nodeOBBList[0]->extent);
    ASSERT_EQ(back->nodeWedgeNormalList.GetNum(), 1);
    EXPECT_EQ(back->nodeWedgeNormalList[0].data[15], 45);
    EXPECT_EQ(back->GetNumTri(), 2);
    {
        // Saving the loaded skin again and comparing the bytes also covers fields that the checks
        // above do not look at.
        zCFileBIN f;
        ASSERT_TRUE(f.BinCreate("\\COMPILED\\AGAIN.BIN"));
        ASSERT_EQ(back->Save(f), 1);
        ASSERT_TRUE(f.BinClose());
    }
    EXPECT_EQ(Read("COMPILED/AGAIN.BIN"), a);
}

TEST_F(SoftSkinTest, DamagedChunksAreRefused) {
    {
        auto skin = Skin();
        zCFileBIN f;
        ASSERT_TRUE(f.BinCreate("\\COMPILED\\SKIN.BIN"));
        skin->Save(f);
        f.BinClose();
    }
    const std::string good = Read("COMPILED/SKIN.BIN");
    // the soft-skin data begin after the end chunk header of the embedded mesh
    const std::size_t endHdr = good.find(std::string("\xFF\xB1", 2), 12);
    ASSERT_NE(endHdr, std::string::npos);
    const std::size_t sizeAt = endHdr + 6;
    const std::size_t nodesAt = sizeAt + 4 + 122 + 4; // after the stream and the normal count 0
    auto put32 = [](std::string& b, std::size_t at, std::uint32_t v) { std::memcpy(&b[at], &v, 4); };
    // In the row for the short stream, 63 = 3 * (4 + 17) skips positions 0 to 2, and 0x7F goes
    // into the high byte of the next count, turning 2 into 0x7F000002. The cut of 30 bytes takes
    // the 6-byte closing header and 24 bytes before it.
    const struct {
        const char* what;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"version", [](std::string& b) { b[6] = 5; }},
        {"stream size past the chunk", [&](std::string& b) { put32(b, sizeAt, 0x40000000u); }},
        {"stream too short for the positions",
         [&](std::string& b) { b[sizeAt + 4 + 63 + 3] = 0x7F; }}, // position 3's count
        {"node count past the chunk",
         [&](std::string& b) {
             // Filling the two low bytes turns the count of 3 into 65535.
             b[nodesAt] = char(0xFF);
             b[nodesAt + 1] = char(0xFF);
         }},
        {"cut inside the boxes", [&](std::string& b) { b.resize(b.size() - 30); }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bad = good;
        c.damage(bad);
        const std::string name = "BAD" + std::to_string(n++) + ".BIN"; // one file each: no stale sizes
        Write("COMPILED/" + name, bad);
        // A new skin for each row, so nothing left by a refused load can reach the next one.
        tRef<zCMeshSoftSkin> skin(new zCMeshSoftSkin);
        zCFileBIN f(("\\COMPILED\\" + name).c_str());
        ASSERT_TRUE(f.BinOpen());
        EXPECT_EQ(skin->Load(f), 0);
    }
}

} // namespace

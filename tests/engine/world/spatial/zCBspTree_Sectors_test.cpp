// Outdoor sectors from portal materials: the names and sides, the portal kinds, the flood into
// the room, the switches, the refused sector; their take-over by the runtime tree. Indoor
// portals: twins, rooms as sectors, empty leafs.

#include "tests/engine/world/spatial/builder_support.h"

#include "engine/base/zoption.h"
#include "engine/world/spatial/zBspTree.h"

#include <gtest/gtest.h>

using namespace buildtest;

namespace {

// Gives an empty string for a polygon without a material, so a comparison fails with readable text
// instead of following a null pointer.
std::string MatOf(const zCPolygon* p) {
    return p->GetMaterial() ? p->GetMaterial()->GetName().ToStdString() : "";
}

// Swaps the global zoptions for the length of a test. It starts as null, so switches of the test
// run itself can't filter sectors, and TearDown puts the old pointer back before the options
// member goes away.
struct SectorTest : ::testing::Test {
    zCOption options;
    zCOption* saved = nullptr;
    void SetUp() override {
        saved = zoptions;
        zoptions = nullptr;
    }
    void TearDown() override { zoptions = saved; }
    // Parses cmd into the fixture's own options and makes them the global ones. Call it before
    // CreateBspSectors, whose result depends on the switches; a later call replaces the earlier
    // switches.
    void Switches(const char* cmd) {
        options.Init(cmd, false);
        zoptions = &options;
    }
};

TEST_F(SectorTest, APortalNamesItsSectorAndTheFloodGivesTheRoomSectorMaterials) {
    zCCBspTree tree;
    tree.SetBspTreeMode(zBSP_MODE_OUTDOOR);
    Hut hut = MakeHut(tree.GetMesh(), 0, 0, "P:HUT_OUT");
    tree.BuildTree(1.0f);
    // The recorder starts after BuildTree, so the lines checked below come from the sector pass.
    LogRecorder log;
    ASSERT_EQ(tree.CreateBspSectors(), 1);
    ASSERT_EQ(tree.sectorList.GetNum(), 1);
    zCBspSector* s = tree.sectorList[0];
    EXPECT_EQ(s->sectorName, "HUT");
    EXPECT_EQ(s->sectorPortals.GetNum(), 1);
    EXPECT_EQ(hut.portal->flags.portalType, 1) << "a door of 100 x 200 is small";
    EXPECT_EQ(hut.portal->flags.portalFacesAway, 0);
    // With a single portal the sector's centre is the centre of that portal, not the middle of the
    // room.
    EXPECT_EQ(s->sectorCenter, hut.portal->GetCenter());
    // A polygon reached by the flood gets a material named from S:, the sector, an underscore and
    // a surface name: S: + HUT + _ + HUTFLOOR.
    EXPECT_EQ(MatOf(hut.floor), "S:HUT_HUTFLOOR");
    // The sector is stored on the material, not on the polygon. That is why the room needs
    // materials of its own: a material shared with the ground would carry the sector outside.
    EXPECT_EQ(hut.floor->GetMaterial()->bspSectorFront, s);
    EXPECT_EQ(MatOf(hut.inside[1]), "S:HUT_HUTROOF");
    for (std::size_t i = 2; i < 7; ++i)
        EXPECT_EQ(MatOf(hut.inside[i]), "S:HUT_HUTWALL") << i;
    EXPECT_TRUE(hut.floor->flags.sectorPoly);
    EXPECT_EQ(MatOf(hut.ground), "GROUND") << "the flood stays inside";
    EXPECT_FALSE(hut.ground->flags.sectorPoly);
    EXPECT_TRUE(log.Has("D: BSP: numPortalTypes: 1, 0, 0"));
    EXPECT_TRUE(log.Has("D: BSP: Creating BSP Sectors: 1"));
    EXPECT_TRUE(log.Has("D: BSP: Sector#: 0, \"HUT\", portals: 1"));

    // The runtime tree takes the sector over with the leafs of its polygons.
    tree.DeleteTree();
    tree.MarkGhostOccluder();
    tree.BuildTree(1.0f);
    zCBspTree runtime;
    runtime.Build(tree);
    ASSERT_EQ(runtime.sectorList.GetNum(), 1);
    // The sector object itself moves: the builder's list is emptied and the runtime tree holds the
    // same pointer, so the two trees don't both hold it.
    EXPECT_EQ(tree.sectorList.GetNum(), 0);
    EXPECT_EQ(runtime.sectorList[0], s);
    EXPECT_EQ(s->sectorPortals.GetNum(), 1);
    EXPECT_GT(s->sectorNodes.GetNum(), 0);
    EXPECT_EQ(hut.portal->GetMaterial()->alphaFunc, 2);
    EXPECT_EQ(hut.portal->GetMaterial()->bspSectorFront, s);
    EXPECT_EQ(hut.portal->GetMaterial()->bspSectorBack, nullptr) << "no sector OUT";
    EXPECT_TRUE(runtime.portalPolys.IsInList(hut.portal));
    // A leaf of the hut's floor belongs to the sector.
    zCBspLeaf* leaf = runtime.FindLeaf(zVEC3(300, 1, 300));
    ASSERT_NE(leaf, nullptr);
    EXPECT_TRUE(s->sectorNodes.IsInList(leaf));
}

// One portal material name and what must follow from it: the side, the portal kind, and whether
// the sector is refused.
struct NameCase {
    const char* name;
    const char* material;
    bool facesAway;
    int portalType;
    bool refused;
};

class SectorNameTest : public SectorTest, public ::testing::WithParamInterface<NameCase> {};

// After the prefix the name reads front_back. HUT_OUT names HUT in front; _HUT has an empty front
// part, so HUT is the back name and the portal faces away from its sector.
TEST_P(SectorNameTest, TheMaterialNameGivesSectorSideAndKind) {
    const NameCase& c = GetParam();
    zCCBspTree tree;
    tree.SetBspTreeMode(zBSP_MODE_OUTDOOR);
    Hut hut = MakeHut(tree.GetMesh(), 0, 0, c.material);
    tree.BuildTree(1.0f);
    LogRecorder log;
    // The result says whether the pass succeeded, not how many sectors exist: the refused case
    // returns 0 although its sector is in the list, as the next check shows.
    EXPECT_EQ(tree.CreateBspSectors(), c.refused ? 0 : 1);
    ASSERT_EQ(tree.sectorList.GetNum(), 1);
    EXPECT_EQ(tree.sectorList[0]->sectorName, "HUT");
    EXPECT_EQ(hut.portal->flags.portalFacesAway, c.facesAway ? 1 : 0);
    EXPECT_EQ(hut.portal->flags.portalType, c.portalType);
    EXPECT_EQ(tree.sectorList[0]->hasPNPortal, c.portalType == 3 ? 1 : 0);
    EXPECT_EQ(log.Has("Illegal Sector Portals: HUT"), c.refused);
    // A refused sector gets no flood, so the floor keeps its old material name.
    EXPECT_EQ(MatOf(hut.floor) == "S:HUT_HUTFLOOR", !c.refused);
    // No runtime tree takes these sectors over, so the test deletes them itself and then empties
    // the list, which would otherwise keep pointers to deleted objects.
    for (zCBspSector* s : tree.sectorList)
        delete s;
    tree.sectorList.EmptyList();
}

// The door has the same size in all three cases, so the kind 3 of the last one comes from its
// prefix PN alone.
INSTANTIATE_TEST_SUITE_P(Cases, SectorNameTest,
                         ::testing::Values(NameCase{"FrontName", "P:HUT_OUT", false, 1, false},
                                           NameCase{"BackNameOnlyIsRefused", "P:_HUT", true, 1, true},
                                           NameCase{"PNPortal", "PN:HUT_OUT", false, 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The area doesn't decide: 400 x 400 covers 160,000 square units and is small, while 600 x 100
// covers just 60,000 and is big. What counts is how far the portal extends.
TEST_F(SectorTest, PortalSizeDecidesSmallOrBig) {
    struct {
        float w, h;
        int type;
    } const cases[] = {{100, 200, 1}, {400, 400, 1}, {600, 100, 2}, {700, 700, 2}};
    for (const auto& c : cases) {
        zCCBspTree tree;
        tree.SetBspTreeMode(zBSP_MODE_OUTDOOR);
        Floor(tree.GetMesh(), -2000, 2000, -2000, 2000, 0, "GROUND");
        // The portal stands upright in the plane x = 0, with its width along z and its height
        // along y.
        zCPolygon* p = Poly(tree.GetMesh(), {{0, 0, 0}, {0, c.h, 0}, {0, c.h, c.w}, {0, 0, c.w}}, "P:SIZE_X");
        tree.BuildTree(1.0f);
        // The result is left unchecked: there is no room behind this portal, and the test needs
        // just the kind that the pass writes into the flags.
        tree.CreateBspSectors();
        EXPECT_EQ(p->flags.portalType, c.type) << c.w << " x " << c.h;
        for (zCBspSector* s : tree.sectorList)
            delete s;
        tree.sectorList.EmptyList();
    }
}

TEST_F(SectorTest, PortalsOfTwoNamesForOneSectorMakeOneSector) {
    zCCBspTree tree;
    tree.SetBspTreeMode(zBSP_MODE_OUTDOOR);
    Hut hut = MakeHut(tree.GetMesh(), 0, 0, "P:HUT_A");
    // A second door of 100 x 200. Its material differs from the first one's, but the front name is
    // HUT again, so the sector has to be found by name and not by material.
    zCPolygon* second =
        Poly(tree.GetMesh(), {{600, 1, 250}, {600, 201, 250}, {600, 201, 350}, {600, 1, 350}}, "P:HUT_B");
    tree.BuildTree(1.0f);
    tree.CreateBspSectors();
    ASSERT_EQ(tree.sectorList.GetNum(), 1);
    EXPECT_TRUE(tree.sectorList[0]->sectorPortals.IsInList(hut.portal));
    EXPECT_TRUE(tree.sectorList[0]->sectorPortals.IsInList(second));
    for (zCBspSector* s : tree.sectorList)
        delete s;
    tree.sectorList.EmptyList();
}

// Two huts stand 3000 units apart, with the sectors HUT and SHED. Selecting each in turn shows
// that the filter goes by name and not by position in the mesh; BARN matches neither, which leaves
// no sector. Portals that are filtered out are missing from the type counts as well.
TEST_F(SectorTest, TheSwitchesFilterOrSkipSectors) {
    struct {
        const char* cmd;
        int sectors;
        const char* counts;
    } const cases[] = {{"-ZSKIPSECTORS", 0, "numPortalTypes: 0, 0, 0"},
                       {"-ZSECTOR:HUT", 1, "numPortalTypes: 1, 0, 0"},
                       {"-ZSECTOR:SHED", 1, "numPortalTypes: 1, 0, 0"},
                       {"-ZSECTOR:BARN", 0, "numPortalTypes: 0, 0, 0"}};
    for (const auto& c : cases) {
        Switches(c.cmd);
        zCCBspTree tree;
        tree.SetBspTreeMode(zBSP_MODE_OUTDOOR);
        MakeHut(tree.GetMesh(), 0, 0, "P:HUT_OUT");
        MakeHut(tree.GetMesh(), 3000, 0, "P:SHED_OUT");
        tree.BuildTree(1.0f);
        LogRecorder log;
        tree.CreateBspSectors();
        EXPECT_EQ(tree.sectorList.GetNum(), c.sectors) << c.cmd;
        EXPECT_TRUE(log.Has(c.counts)) << c.cmd;
        for (zCBspSector* s : tree.sectorList)
            delete s;
        tree.sectorList.EmptyList();
    }
}

// The material name decides: WALL_GHOSTOCCLUDER is marked, WALL is not. A marked polygon also gets
// portalType 1, so code that tests portalType alone will meet ghost occluders among the portals.
TEST_F(SectorTest, GhostOccludersAreMarkedAndCounted) {
    zCCBspTree tree;
    zCPolygon* g = Floor(tree.GetMesh(), 0, 10, 0, 10, 0, "WALL_GHOSTOCCLUDER");
    zCPolygon* plain = Floor(tree.GetMesh(), 20, 30, 0, 10, 0, "WALL");
    LogRecorder log;
    tree.MarkGhostOccluder();
    EXPECT_TRUE(g->flags.ghostOccluder && g->flags.occluder);
    EXPECT_EQ(g->flags.portalType, 1);
    EXPECT_FALSE(plain->flags.ghostOccluder);
    EXPECT_TRUE(log.Has("D: BSP: Num GhostOccluder: 1"));
}

// ---- indoor portals ----

// Two rooms (x -1000..-10 and 10..1000, z 0..1000, height 500) of inward faces, joined by a
// doorway tunnel (z 400..600, up to 300) through the wall between them; a portal facing +x closes
// the tunnel at x = 0, where the tunnel's faces are halved.
struct TwoRooms {
    zCPolygon* portal = nullptr;
    // Room A is the side with x < 0, room B the side with x > 0. The polygons live in the mesh;
    // these lists merely point to them.
    std::vector<zCPolygon*> roomA, roomB;
};

// Side 0 runs from x = -1000 to -10 and side 1 from 10 to 1000. The corner order of each face
// matters, since it sets the normal, and all faces must look into the rooms.
TwoRooms MakeTwoRooms(zCMesh* m) {
    TwoRooms r;
    for (int side = 0; side < 2; ++side) {
        const float x0 = side == 0 ? -1000.0f : 10.0f, x1 = x0 + 990;
        std::vector<zCPolygon*>& room = side == 0 ? r.roomA : r.roomB;
        // The floor and ceiling in three strips along z, so that the doorway corners are theirs.
        for (auto [z0, z1] : {std::pair{0.0f, 400.0f}, {400.0f, 600.0f}, {600.0f, 1000.0f}}) {
            room.push_back(Poly(m, {{x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}}, "FLOOR"));
            room.push_back(Poly(m, {{x0, 500, z0}, {x1, 500, z0}, {x1, 500, z1}, {x0, 500, z1}}, "CEIL"));
        }
        room.push_back(Poly(m, {{x0, 0, 1000}, {x0, 500, 1000}, {x1, 500, 1000}, {x1, 0, 1000}}, "WALL"));
        room.push_back(Poly(m, {{x0, 0, 0}, {x1, 0, 0}, {x1, 500, 0}, {x0, 500, 0}}, "WALL"));
        // The outer end wall and the wall with the doorway, both facing into the room.
        auto wallPlus = [&](float x, float y0, float y1, float z0, float z1) {
            // Going up in y first and then along z gives a normal towards +x; wallMinus goes along
            // z first and faces -x.
            room.push_back(Poly(m, {{x, y0, z0}, {x, y1, z0}, {x, y1, z1}, {x, y0, z1}}, "WALL"));
        };
        auto wallMinus = [&](float x, float y0, float y1, float z0, float z1) {
            room.push_back(Poly(m, {{x, y0, z0}, {x, y0, z1}, {x, y1, z1}, {x, y1, z0}}, "WALL"));
        };
        const float xd = side == 0 ? x1 : x0; // the doorway wall
        // The sides are mirrored: room A has its outer wall at the low x and the doorway at the
        // high x, room B the other way round, so the two lambdas change places.
        if (side == 0) {
            wallPlus(x0, 0, 500, 0, 1000);
            // Three pieces leave the opening free: left of z = 400, right of z = 600, and the
            // strip above y = 300.
            wallMinus(xd, 0, 500, 0, 400), wallMinus(xd, 0, 500, 600, 1000),
                wallMinus(xd, 300, 500, 400, 600);
        } else {
            wallMinus(x1, 0, 500, 0, 1000);
            wallPlus(xd, 0, 500, 0, 400), wallPlus(xd, 0, 500, 600, 1000), wallPlus(xd, 300, 500, 400, 600);
        }
        // This room's half of the tunnel (x between the doorway wall and 0).
        const float ta = side == 0 ? -10.0f : 0.0f, tb = ta + 10;
        // Side 0 gets x = -10..0 and side 1 x = 0..10. No tunnel face crosses the portal's plane,
        // so each half can be assigned to one room.
        room.push_back(Poly(m, {{ta, 0, 400}, {ta, 0, 600}, {tb, 0, 600}, {tb, 0, 400}}, "FLOOR"));
        room.push_back(Poly(m, {{ta, 300, 400}, {tb, 300, 400}, {tb, 300, 600}, {ta, 300, 600}}, "CEIL"));
        room.push_back(Poly(m, {{ta, 0, 400}, {tb, 0, 400}, {tb, 300, 400}, {ta, 300, 400}}, "WALL"));
        room.push_back(Poly(m, {{ta, 0, 600}, {ta, 300, 600}, {tb, 300, 600}, {tb, 0, 600}}, "WALL"));
    }
    // The portal fills the tunnel's cross-section exactly, 200 wide and 300 high, and shares its
    // corner positions with the tunnel faces that end at x = 0. A gap here would join the rooms.
    r.portal = Poly(m, {{0, 0, 400}, {0, 300, 400}, {0, 300, 600}, {0, 0, 600}}, "P:DOOR");
    return r;
}

// The order of calls matters: the portals are prepared first, so that the twins are in the mesh
// when the cells are built; then comes the runtime tree, and last the sectors, which need its
// leafs. The portals array carries the pairs from the first step to the last.
TEST(IndoorPortalTest, TwinsAndRoomsBecomeSectorsWithTheirLeafs) {
    zCCBspTree builder;
    TwoRooms rooms = MakeTwoRooms(builder.GetMesh());
    // All checks on front and back below depend on this direction.
    ASSERT_GT(rooms.portal->GetPlane().normal.x, 0.99f);
    zCBspTree tree;
    zCArray<zCBuildPortal*> portals;
    LogRecorder log;
    const int before = builder.GetMesh()->numPoly;
    tree.PreprocessIndoorPortals(builder.GetMesh(), portals);
    ASSERT_EQ(portals.GetNum(), 1);
    EXPECT_EQ(builder.GetMesh()->numPoly, before + 1) << "the twin joins the mesh";
    zCPolygon* twin = portals[0]->portalPolyBack;
    EXPECT_EQ(portals[0]->portalPoly, rooms.portal);
    EXPECT_LT(twin->GetPlane().normal.x, -0.99f);
    // The twin uses the same vertex objects in reverse order, which turns its normal round.
    EXPECT_EQ(twin->vertex[0], rooms.portal->vertex[3]);
    EXPECT_EQ(tree.portalPolys.GetNum(), 2);
    // Indoors a door of 200 x 300 gets kind 2, although outdoors even 400 x 400 is kind 1; the
    // size rule doesn't apply here.
    EXPECT_EQ(rooms.portal->flags.portalType, 2);
    EXPECT_EQ(rooms.portal->GetMaterial()->alphaFunc, 2);
    EXPECT_TRUE(log.Has("D: BSP: numIndoorPortals: 1"));

    builder.BuildTree(1.0f);
    tree.Build(builder);
    EXPECT_EQ(tree.portalPolys.GetNum(), 2) << "the build keeps the portals";
    ASSERT_EQ(tree.PostprocessIndoorPortals(portals), 1);
    ASSERT_EQ(tree.sectorList.GetNum(), 2);
    EXPECT_TRUE(log.Has("D: BSP: numIndoorSectors: 2"));
    // The portal names the sector behind it; its twin the one in front.
    const int front = twin->flags.sectorIndex, back = rooms.portal->flags.sectorIndex;
    EXPECT_NE(front, back);
    // Room B lies in front of the portal (its normal points +x).
    for (zCPolygon* p : rooms.roomB)
        EXPECT_TRUE(p->flags.sectorIndex == front || (p->flags.sectorIndex & 0x8000)) << MatOf(p);
    // Room A lies behind the portal and so expects the portal's own index. An index with bit
    // 0x8000 set is accepted for both rooms.
    for (zCPolygon* p : rooms.roomA)
        EXPECT_TRUE(p->flags.sectorIndex == back || (p->flags.sectorIndex & 0x8000)) << MatOf(p);
    zCBspLeaf* inB = tree.FindLeaf(zVEC3(900, 1, 900));
    zCBspLeaf* inA = tree.FindLeaf(zVEC3(-900, 1, 900));
    ASSERT_TRUE(inA && inB);
    // sectorIndex is the position in the tree's sectorList, so it can be used directly to look the
    // sector up.
    EXPECT_TRUE(tree.sectorList[front]->sectorNodes.IsInList(inB));
    EXPECT_TRUE(tree.sectorList[back]->sectorNodes.IsInList(inA));
    EXPECT_TRUE(log.Has("INDOOR: emptyLeafs, numAssocs; ")) << "the log block indents the line";
    // The pairs remain the caller's after both passes and are deleted here; the twin polygon
    // itself has joined the mesh.
    for (zCBuildPortal* p : portals)
        delete p;
}

TEST(IndoorPortalTest, ANonEmptySectorListFailsThePassNotTheProgram) {
    zCCBspTree builder;
    MakeTwoRooms(builder.GetMesh());
    zCBspTree tree;
    zCArray<zCBuildPortal*> portals;
    tree.PreprocessIndoorPortals(builder.GetMesh(), portals);
    builder.BuildTree(1.0f);
    tree.Build(builder);
    // Sector indices are positions in this list, so the pass needs to start with an empty one. A
    // single foreign entry is enough to break that condition.
    tree.sectorList.InsertEnd(new zCBspSector);
    LogRecorder log;
    // The pass reports the broken condition in the log and returns 0. The list is empty
    // afterwards, and the caller still has to delete the pairs.
    EXPECT_EQ(tree.PostprocessIndoorPortals(portals), 0);
    EXPECT_TRUE(log.Has("sectorList.GetNum()==0"));
    EXPECT_EQ(tree.sectorList.GetNum(), 0);
    for (zCBuildPortal* p : portals)
        delete p;
}

} // namespace

// The construction tree: cell splitting and stop rules per mode, vertex tolerance, on-plane and
// straddling polygons, the ray clip to a cell, outdoor leaf merging, its logs; the dormant
// portals; the runtime tree built from it.

#include "tests/engine/world/spatial/builder_support.h"

#include "engine/world/spatial/zBspTree.h"
#include "engine/world/zVob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace buildtest;

namespace {

// Gives -1 for a null node, which keeps a child that doesn't exist apart from one with an empty
// list, 0.
int ListCount(const zCCBspNode* n) {
    return n ? n->polyList.GetNum() : -1;
}

// Compares by pointer and looks at the node's own list, not at its children, so it answers for a
// leaf. The node must not be null.
bool Lists(const zCCBspNode* n, const zCPolygon* p) {
    for (const zTPolyNode* e = n->polyList.head; e; e = e->next)
        if (e->poly == p) return true;
    return false;
}

TEST(CBspBuildTest, IndoorCellsSplitAboveFourPolysAndTheVolumeOfA500Cube) {
    LogRecorder log;
    zCCBspTree tree;
    zCMesh* m = tree.GetMesh();
    // x -600..600, y and z 0..600: the root halves x at 0 into two 600 cubes.
    Poly(m, {{600, 0, 0}, {600, 600, 600}, {300, 0, 600}}, "A");
    Poly(m, {{-600, 0, 0}, {-300, 600, 0}, {-600, 600, 600}}, "A");
    // The loop puts floors at x = 50, 150, 250 and 350 in front and mirrors the first three
    // behind. With one triangle on each side that makes 4 + 1 = 5 in front and 3 + 1 = 4 behind,
    // just above and just at the limit.
    for (int i = 0; i < 4; ++i) {
        const float x = 50.0f + 100.0f * static_cast<float>(i);
        Floor(m, x, x + 10, 100, 110, 50, "A");
        if (i < 3) Floor(m, -x - 10, -x, 100, 110, 50, "A");
    }
    tree.BuildTree(1.0f);
    const zCCBspNode& root = tree.rootNode;
    EXPECT_EQ(root.plane.normal, zVEC3(1, 0, 0));
    EXPECT_FLOAT_EQ(root.plane.distance, 0);
    ASSERT_TRUE(root.front && root.back);
    EXPECT_FALSE(root.front->IsLeaf()) << "5 polygons in a 600 cube";
    EXPECT_TRUE(root.back->IsLeaf()) << "4 polygons";
    EXPECT_EQ(ListCount(root.back), 4);
    // Indoor boxes are the cells.
    EXPECT_EQ(root.back->bbox3D.mins, zVEC3(-600, 0, 0));
    EXPECT_EQ(root.back->bbox3D.maxs, zVEC3(0, 600, 600));
    EXPECT_TRUE(log.Has("D: BSP: Start BuildTree..."));
    EXPECT_TRUE(log.Has("D: BSP: * Polys, before: 9, after: 9"));
    // The builder's CountNodes includes the leafs, so a leaf enters the logged byte figure through
    // both counts. The factors 76 and 92 are part of the expected text and don't follow the size
    // of the classes.
    const int nodes = root.CountNodes(), leafs = root.CountLeafs();
    EXPECT_TRUE(log.Has("D: BSP: * Num Nodes: " + std::to_string(nodes) + ", Leafs: " +
                        std::to_string(leafs) + "(" + std::to_string(nodes * 76 + leafs * 92) + " bytes)"));
}

// A cell extent, a split strategy (1 indoor, 0 outdoor) and the axis that must be chosen, 0 for x
// to 2 for z.
struct AxisCase {
    const char* name;
    zVEC3 extent;
    int strategy;
    int axis;
};

class CBspAxisTest : public ::testing::TestWithParam<AxisCase> {};

// No polygons are needed: SelectPlaneOctree is called on a bare node and works from its cell box.
// The box starts at 0, so the middle is half the extent; 30 along x gives a distance of 15.
TEST_P(CBspAxisTest, TheLongestAllowedAxisIsHalved) {
    const AxisCase& c = GetParam();
    zCCBspTree tree;
    tree.splitStrategy = c.strategy;
    zCCBspNode node;
    node.cellBBox3D.mins = zVEC3(0, 0, 0);
    node.cellBBox3D.maxs = c.extent;
    zTPlane plane;
    node.SelectPlaneOctree(tree, plane, 1);
    EXPECT_EQ(plane.normal[c.axis], 1.0f);
    EXPECT_FLOAT_EQ(plane.distance, c.extent[c.axis] * 0.5f);
}

// On a tie x loses, so it has to be strictly the longest. Outdoors y is left out altogether: with
// extents 10, 99 and 5 the cell is halved along x, not along the far longer y.
INSTANTIATE_TEST_SUITE_P(Cases, CBspAxisTest,
                         ::testing::Values(AxisCase{"IndoorXLongest", {30, 10, 20}, 1, 0},
                                           AxisCase{"IndoorXYTieGoesToY", {20, 20, 10}, 1, 1},
                                           AxisCase{"IndoorXZTieGoesToZ", {20, 10, 20}, 1, 2},
                                           AxisCase{"OutdoorXZTieGoesToZ", {20, 10, 20}, 0, 2},
                                           AxisCase{"OutdoorNeverY", {10, 99, 5}, 0, 0},
                                           AxisCase{"OutdoorZLonger", {10, 99, 50}, 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// One position for the floor's far edge close to the root plane, and the number of polygons then
// expected in front.
struct ToleranceCase {
    const char* name;
    float edge;     // x of the test floor's far edge; the root plane is x = 0
    int frontCount; // polygons listed in front of the root plane
};

class CBspToleranceTest : public ::testing::TestWithParam<ToleranceCase> {};

TEST_P(CBspToleranceTest, CornersWithinFiveThousandthsLieOnThePlane) {
    zCCBspTree tree;
    zCMesh* m = tree.GetMesh();
    Floor(m, -100, -10, 0, 100, 0, "A");
    Floor(m, 10, 100, 0, 100, 0, "A");
    // The first two floors stretch the box to x = -100..100 and so fix the root plane at x = 0.
    // This one starts at -50: an edge at 0.004 counts as lying on the plane and keeps the floor
    // behind it, while 0.006 is beyond the tolerance of 0.005, makes it a straddler and lists it
    // in front too.
    Floor(m, -50, GetParam().edge, 0, 100, 0, "A");
    tree.BuildTree(1.0f);
    ASSERT_NE(tree.rootNode.front, nullptr);
    EXPECT_EQ(tree.rootNode.front->CountPolys(), GetParam().frontCount);
}

INSTANTIATE_TEST_SUITE_P(Cases, CBspToleranceTest,
                         ::testing::Values(ToleranceCase{"OnPlane", 0.004f, 1},
                                           ToleranceCase{"Beyond", 0.006f, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A polygon in the plane has no corner on either side, so its normal decides. The two walls take
// up the same place and differ in corner order alone.
TEST(CBspBuildTest, APolygonInTheSplitPlaneGoesToTheSideItFaces) {
    for (const bool facesFront : {true, false}) {
        zCCBspTree tree;
        zCMesh* m = tree.GetMesh();
        Floor(m, -100, -10, 0, 100, 0, "A");
        Floor(m, 10, 100, 0, 100, 0, "A");
        zCPolygon* wall = facesFront ? Poly(m, {{0, 0, 0}, {0, 50, 0}, {0, 50, 100}, {0, 0, 100}}, "A")
                                     : Poly(m, {{0, 0, 0}, {0, 0, 100}, {0, 50, 100}, {0, 50, 0}}, "A");
        ASSERT_NEAR(std::fabs(wall->GetPlane().normal.x), 1.0f, 1e-6f);
        ASSERT_EQ(wall->GetPlane().normal.x > 0, facesFront);
        tree.BuildTree(1.0f);
        // Looking at the child's own list is enough, because three polygons are too few to split
        // the halves again.
        EXPECT_EQ(Lists(tree.rootNode.front, wall), facesFront);
        EXPECT_EQ(Lists(tree.rootNode.back, wall), !facesFront);
    }
}

TEST(CBspBuildTest, ARaySegmentIsClippedToTheCellOfItsNode) {
    // Root x = 0; its front child splits z = 0.
    zCCBspNode root;
    root.plane.normal = zVEC3(1, 0, 0);
    root.plane.distance = 0;
    // The child is given its parent, since the ray has to be clipped by the planes above a node
    // before the node's own plane is tested.
    root.front = new zCCBspNode(&root);
    zCCBspNode* child = root.front;
    child->plane.normal = zVEC3(0, 0, 1);
    child->plane.distance = 0;
    // The expected codes are 0 for the front half, 1 for the back half, 3 for a ray that goes from
    // the back to the front, and -1 for one outside the cell. The first ray meets x = 0 after a
    // quarter of its way, at z = -5; the part left inside the cell runs from z = -10 to -5, so the
    // answer is 1 although the whole ray crosses z = 0.
    struct {
        zVEC3 a, b;
        int expected;
    } const cases[] = {
        {{10, 0, -10}, {-30, 0, 10}, 1},   // beyond z = 0 only outside the cell
        {{10, 0, -10}, {30, 0, 10}, 3},    // really reaches both halves
        {{-10, 0, -10}, {-30, 0, 10}, -1}, // wholly behind the root plane
        {{10, 0, 5}, {20, 0, 10}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(child->ClassifyRayToNode(c.a, c.b), c.expected) << c.a.GetString().ToStdString();
}

// A level depth just below or above the limit, and whether the front child then remains a leaf.
struct OutdoorCase {
    const char* name;
    float depth; // z extent of the level
    bool childIsLeaf;
};

class CBspOutdoorTest : public ::testing::TestWithParam<OutdoorCase> {};

// The limit is an area of 1000 x 1000 units. A child cell of 1000 x 999 covers 999,000 square
// units and stays whole; 1000 x 1001 covers 1,001,000 and is split. Both halves hold nine floors,
// so the number of polygons is the same in both cases.
TEST_P(CBspOutdoorTest, CellsBelowTenMetresSquareStayLeafs) {
    zCCBspTree tree;
    tree.SetBspTreeMode(zBSP_MODE_OUTDOOR);
    zCMesh* m = tree.GetMesh();
    const float d = GetParam().depth;
    // x -1000..1000: the root halves x, each child cell is 1000 x depth.
    for (float x : {-1000.0f, -600.0f, -200.0f, 100.0f, 500.0f, 900.0f})
        for (float z : {0.0f, d * 0.5f, d - 100})
            Floor(m, x, x + 100, z, z + 100, 0, "A");
    tree.BuildTree(1.0f);
    ASSERT_NE(tree.rootNode.front, nullptr);
    EXPECT_EQ(tree.rootNode.front->IsLeaf(), GetParam().childIsLeaf);
}

INSTANTIATE_TEST_SUITE_P(Cases, CBspOutdoorTest,
                         ::testing::Values(OutdoorCase{"Below", 999, true},
                                           OutdoorCase{"Above", 1001, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CBspBuildTest, OutdoorLeafsHoldingOnlyTheSameStraddlerAreMerged) {
    LogRecorder log;
    zCCBspTree tree;
    tree.SetBspTreeMode(zBSP_MODE_OUTDOOR);
    // The single floor crosses x = 0, and outdoors a straddler is listed on both sides instead of
    // being cut. The two halves then hold the same list and separate nothing, so they are merged
    // back into their parent.
    zCPolygon* big = Floor(tree.GetMesh(), -1000, 1000, -600, 600, 0, "A");
    tree.BuildTree(1.0f);
    EXPECT_TRUE(tree.rootNode.IsLeaf()) << "both halves listed only the straddler";
    EXPECT_TRUE(Lists(&tree.rootNode, big));
    // The pair of children that disappears counts as one killed node.
    EXPECT_TRUE(log.Has("D: BSP: Killed Nodes: 1"));
}

// The log shows the value as it was passed in, the field the one that is used. A caller who reads
// candidateFraction back therefore doesn't get the 0 it gave.
TEST(CBspBuildTest, AnOptimisationOfZeroIsStoredAsATinyFraction) {
    LogRecorder log;
    zCCBspTree tree;
    tree.BuildTree(0);
    EXPECT_TRUE(log.Has("D: BSP: Optimize: 0"));
    EXPECT_FLOAT_EQ(tree.candidateFraction, 0.00001f);
    EXPECT_TRUE(tree.rootNode.IsLeaf()) << "an empty mesh gives a root leaf";
}

// Choosing the outdoor mode overwrites portalize, so a caller who sets that switch before the mode
// loses it.
TEST(CBspBuildTest, TheModeSelectsTheStrategyAndSwitchesPortalsOff) {
    zCCBspTree tree;
    tree.portalize = 1;
    tree.SetBspTreeMode(zBSP_MODE_OUTDOOR);
    EXPECT_EQ(tree.splitStrategy, 0);
    EXPECT_EQ(tree.spanningPolyMode, 2);
    EXPECT_EQ(tree.portalize, 0);
    tree.SetBspTreeMode(zBSP_MODE_INDOOR);
    EXPECT_EQ(tree.splitStrategy, 1);
}

TEST(CBspBuildTest, SplittingModeCutsStraddlersIntoTheMesh) {
    zCCBspTree tree;
    // Mode 0 cuts polygons at the plane, in contrast to mode 2, which lists them on both sides.
    tree.spanningPolyMode = 0;
    zCMesh* m = tree.GetMesh();
    Floor(m, -100, -10, 0, 100, 0, "A");
    Floor(m, 10, 100, 0, 100, 0, "A");
    Floor(m, -50, 50, 0, 100, 0, "A");
    LogRecorder log;
    tree.BuildTree(1.0f);
    EXPECT_EQ(zCCBspTree::s_numSplits, 1);
    // The mesh itself changes during the build: 3 floors, less the cut one, plus its 2 pieces make
    // 4. Code that keeps a polygon count from before the build must read it again.
    EXPECT_EQ(m->numPoly, 4) << "the straddler became two pieces";
    EXPECT_TRUE(log.Has("D: BSP: * Splits: 1"));
    // Each piece lies in one leaf, so the tree's count equals the mesh's. With straddlers listed
    // twice it would be higher.
    EXPECT_EQ(tree.rootNode.CountPolys(), 4);
}

// ---- builder portals ----

// A closed box of inward faces, each face a grid of 2 x 2 squares.
void MakeBox(zCMesh* m, float h) {
    // s is half a square's edge, so s * 2 equals h. With a and b at -h and 0, four squares cover
    // each face from -h to h, 24 polygons in all; for h = 1000 each square is 1000 wide.
    const float s = h / 2;
    for (float a : {-h, 0.0f})
        for (float b : {-h, 0.0f}) {
            // The corner order turns with each face so that all normals point into the box; this
            // one is the floor and faces up.
            Poly(m, {{a, -h, b}, {a, -h, b + s * 2}, {a + s * 2, -h, b + s * 2}, {a + s * 2, -h, b}}, "BOX");
            Poly(m, {{a, h, b}, {a + s * 2, h, b}, {a + s * 2, h, b + s * 2}, {a, h, b + s * 2}}, "BOX");
            Poly(m, {{h, a, b}, {h, a, b + s * 2}, {h, a + s * 2, b + s * 2}, {h, a + s * 2, b}}, "BOX");
            Poly(m, {{-h, a, b}, {-h, a + s * 2, b}, {-h, a + s * 2, b + s * 2}, {-h, a, b + s * 2}}, "BOX");
            Poly(m, {{a, b, h}, {a, b + s * 2, h}, {a + s * 2, b + s * 2, h}, {a + s * 2, b, h}}, "BOX");
            Poly(m, {{a, b, -h}, {a + s * 2, b, -h}, {a + s * 2, b + s * 2, -h}, {a, b + s * 2, -h}}, "BOX");
        }
}

TEST(CBspPortalTest, ASingleLeafGetsNoPortals) {
    LogRecorder log;
    zCCBspTree tree;
    tree.portalize = 1;
    // The empty mesh gives a root that is a leaf. Without a split plane there is nothing a portal
    // could lie on, and the pass notes this in the log and carries on.
    tree.BuildTree(1.0f);
    EXPECT_TRUE(log.Has("D: BSP:PORTAL: Leaf without Portals !"));
    EXPECT_TRUE(log.Has("D: BSP: * Num Portals: 0"));
    EXPECT_EQ(tree.rootNode.CheckPortalConsistency(), 0);
}

TEST(CBspPortalTest, PortalsConnectTwoLeafsAfterClassification) {
    zCCBspTree tree;
    MakeBox(tree.GetMesh(), 1000);
    tree.portalize = 1;
    LogRecorder log;
    tree.BuildTree(1.0f);
    ASSERT_TRUE(log.Has("D: BSP: ... Finished Portalizing."));
    std::vector<int> counts;
    // The portal count is logged twice, before and after the portals are classified. The prefix is
    // 23 characters long, so the number starts at p + 23; a changed log text needs a changed
    // offset.
    for (const std::string& l : log.lines)
        if (auto p = l.find("D: BSP: * Num Portals: "); p != std::string::npos)
            counts.push_back(std::stoi(l.substr(p + 23)));
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_GT(counts[1], 0);
    // The second step can drop portals but not add any.
    EXPECT_LE(counts[1], counts[0]);
    // Every remaining portal joins two leafs that list it.
    std::vector<const zCCBspNode*> stack{&tree.rootNode};
    int seen = 0;
    while (!stack.empty()) {
        const zCCBspNode* n = stack.back();
        stack.pop_back();
        if (n->front) stack.push_back(n->front);
        if (n->back) stack.push_back(n->back);
        for (const zTPolyNode* e = n->polyList.head; e; e = e->next) {
            // Portals stand in the same list as level polygons, and the cast below depends on this
            // flag. It works here because the polygons of the box carry no portalType.
            if (!e->poly->flags.portalType) continue;
            auto* p = static_cast<const zCPortal*>(e->poly);
            ASSERT_TRUE(p->frontNode && p->backNode);
            EXPECT_TRUE(p->frontNode->IsLeaf() && p->backNode->IsLeaf());
            EXPECT_TRUE(Lists(p->frontNode, p) && Lists(p->backNode, p));
            EXPECT_GE(p->polyNumVert, 3);
            // Counts list entries: a portal between two leafs is met once in each. The logged
            // figure agrees with this, so it isn't the number of different portals.
            ++seen;
        }
    }
    EXPECT_EQ(seen, counts[1]);
    // The runtime tree takes the level polygons only; the portals go with the builder.
    zCBspTree runtime;
    runtime.Build(tree);
    // CountPolys includes the portal entries, so these have to be subtracted to get the number of
    // level polygons.
    EXPECT_EQ(runtime.numPolys, tree.rootNode.CountPolys() - seen);
    for (int i = 0; i < runtime.numPolys; ++i)
        EXPECT_FALSE(zCPortal::IsPortal(runtime.treePolys[i]));
}

TEST(CBspPortalTest, PiecesOfMoreThanTwentyOneCornersAreKept) {
    zCCBspTree tree;
    // The split runs here without BuildTree, so the test has to name the current tree itself; the
    // corners made at the cut belong to that tree.
    zCCBspTree::s_currentBuildTree = &tree;
    zCCBspNode node;
    node.plane.normal = zVEC3(1, 0, 0);
    node.plane.distance = 0;
    node.front = new zCCBspNode(&node);
    node.back = new zCCBspNode(&node);
    // A 40-corner disc in the plane z = 0, centred at x = 90: the plane x = 0 cuts a small cap.
    std::vector<std::unique_ptr<zCVertex>> corners;
    // The disc reaches from x = -10 to 190 with a corner every 9 degrees. Five corners lie behind
    // x = 0 and 35 in front; with the two new corners on the cut, the pieces have 7 and 37, the
    // latter well above 21.
    auto* portal = new zCPortal;
    portal->AllocVerts(40);
    for (int i = 0; i < 40; ++i) {
        const float a = static_cast<float>(i) * 6.2831853f / 40.0f;
        corners.push_back(std::make_unique<zCVertex>(zVEC3(90 + 100 * std::cos(a), 100 * std::sin(a), 0)));
        // The portal holds plain pointers. Each vertex is allocated separately, so its address
        // stays the same while the vector grows.
        portal->vertex[i] = corners.back().get();
    }
    portal->CalcNormal();
    // The portal must know its node before the split, which then replaces this link by the child
    // that takes the piece, as the check on frontNode below shows.
    portal->frontNode = &node;
    node.AddPoly(portal);
    LogRecorder log;
    node.SplitPortals();
    EXPECT_FALSE(log.Has("degenerate"));
    ASSERT_EQ(node.front->polyList.GetNum(), 1);
    ASSERT_EQ(node.back->polyList.GetNum(), 1);
    const zCPolygon* bigPiece = node.front->polyList.head->poly;
    EXPECT_GT(bigPiece->polyNumVert, 21);
    EXPECT_EQ(node.front->polyList.head->poly, static_cast<const zCPortal*>(bigPiece));
    EXPECT_EQ(static_cast<const zCPortal*>(bigPiece)->frontNode, node.front);
    // The portals are the test's to free; their corners belong to the tree.
    for (zCCBspNode* c : {node.front, node.back}) {
        // The pointer is read first, because DeleteList removes the entry that holds it. The list
        // is emptied before the portal is deleted, so the node isn't left with an entry for a
        // deleted polygon.
        zCPolygon* p = c->polyList.head->poly;
        c->polyList.DeleteList();
        delete static_cast<zCPortal*>(p);
    }
    // The tree is a local object, so the static pointer must not keep its address after the test.
    zCCBspTree::s_currentBuildTree = nullptr;
}

// A node's first portal is a square of 20,000 on its plane, laid out from the plane's main axis.
TEST(CBspPortalTest, APortalOfAPlaneIsItsSquareFromTheMainAxis) {
    // A plane and the in-plane direction from which the square is laid out; the second direction
    // follows as a cross product.
    struct Case {
        zVEC3 normal;
        float distance;
        zVEC3 u; // the reference direction's part in the plane
    };
    const float r = std::sqrt(0.5f);
    const Case cases[] = {
        {zVEC3(1, 0, 0), 50, zVEC3(0, 0, 1)},   // x: from z
        {zVEC3(0, -1, 0), -20, zVEC3(0, 0, 1)}, // y: from z
        {zVEC3(0, 0, 1), 7, zVEC3(1, 0, 0)},    // z: from x
        {zVEC3(r, 0, r), 0, zVEC3(-r, 0, r)},   // x and z equal: the first
        {zVEC3(0, r, -r), 10, zVEC3(0, r, r)},  // y and z equal: the first
    };
    for (const Case& c : cases) {
        const zTPlane plane{c.distance, c.normal};
        LogRecorder log;
        zCPortal portal(plane, nullptr);
        EXPECT_FALSE(log.Has("no axis found"));
        // p is the point of the plane nearest the origin, and the corners lie 10,000 units from it
        // along both u and w. For the first case w is (0, 1, 0) and p is (50, 0, 0), so corner 0
        // is (50, -10000, -10000) and corner 1 is (50, 10000, -10000).
        const zVEC3 w = c.u ^ c.normal, p = c.normal * c.distance;
        const zVEC3 want[4] = {p - (c.u + w) * 10000.0f, p + (w - c.u) * 10000.0f, p + (c.u + w) * 10000.0f,
                               p + (c.u - w) * 10000.0f};
        ASSERT_EQ(portal.polyNumVert, 4);
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(portal.vertex[i]->position[k], want[i][k], 0.05f)
                    << c.normal[0] << c.normal[1] << i;
        // The comparison is exact: the portal takes over the plane it was given, where recomputing
        // it from such distant corners could bring in rounding.
        EXPECT_EQ(portal.GetPlane().normal.x, c.normal.x);
        EXPECT_EQ(portal.GetPlane().distance, c.distance);
        EXPECT_EQ(portal.flags.portalType, 1);
        EXPECT_EQ(portal.index, -1);
        // The portal leaves its corners to its user, so they are deleted here, while the portal
        // still lists them.
        for (int i = 0; i < 4; ++i)
            delete portal.vertex[i];
    }
    LogRecorder log;
    // Comparisons with NAN are false, so no component can win as the main axis. The loop below
    // goes by polyNumVert because the number of corners isn't fixed on this path.
    zCPortal nowhere(zTPlane{0, zVEC3(NAN, NAN, NAN)}, nullptr);
    EXPECT_TRUE(log.Has("D: zBSP(zCPortal::CreateFromPlane): no axis found"));
    for (int i = 0; i < nowhere.polyNumVert; ++i)
        delete nowhere.vertex[i];
}

// ---- the runtime tree from the builder ----

TEST(CBspToRuntimeTest, TheRuntimeTreeMirrorsTheBuilderAndKeepsItsVobs) {
    zCCBspTree builder;
    MakeBox(builder.GetMesh(), 1000);
    builder.BuildTree(1.0f);
    zCBspTree tree;
    zCVob* vob = nullptr;
    {
        zTBBox3D b;
        b.mins = zVEC3(-10, -10, -10);
        b.maxs = zVEC3(10, 10, 10);
        vob = new zCVob;
        // The box is set before AddVob, which picks the leafs by it. The vob enters the still
        // empty tree and has to be carried over by the Build below.
        vob->SetBBox3DWorld(b);
        tree.AddVob(vob);
    }
    LogRecorder log;
    tree.Build(builder);
    const int leafs = builder.rootNode.CountLeafs();
    EXPECT_EQ(tree.numLeafs, leafs);
    // The builder counts leafs among its nodes, the runtime tree keeps them in an array of their
    // own, hence the subtraction.
    EXPECT_EQ(tree.numNodes, builder.rootNode.CountNodes() - leafs);
    EXPECT_EQ(tree.numPolys, builder.rootNode.CountPolys());
    // Both trees refer to the same mesh object; nothing is copied, so a change to its polygons is
    // seen by both.
    EXPECT_EQ(tree.GetMesh(), builder.GetMesh());
    EXPECT_EQ(tree.bspTreeMode, zBSP_MODE_INDOOR);
    EXPECT_TRUE(log.Has("D: RBSP: ... Finished Building RENDER-BSP."));
    // Indoor: the root's run covers every leaf's.
    EXPECT_EQ(tree.GetRoot()->numPolys, tree.numPolys);
    EXPECT_GT(vob->leafList.GetNum(), 0) << "the vob was moved into the new leafs";
    // The point lies one unit above the box's floor at y = -1000, in the middle of a floor square,
    // so its leaf must have polygons.
    zCBspLeaf* leaf = tree.FindLeaf(zVEC3(-500, -999, -500));
    ASSERT_NE(leaf, nullptr);
    EXPECT_GT(leaf->numPolys, 0);
    tree.RemoveVob(vob);
    vob->Release();
}

} // namespace

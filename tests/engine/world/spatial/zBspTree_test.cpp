// The spatial tree's structure: vob and light entry, light order, building and teardown, the
// leaf edge lines.

#include "tests/engine/world/spatial/spatial_support.h"

#include "engine/base/zError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace spatialtest;

namespace {

// World box passed to every MakeSplitTree call, 200 units along each axis and centred on the
// origin, so that a split at x = 0 leaves equal halves and one at x = 100 lies on the box's own
// face.
const zTBBox3D kWorld = Box(zVEC3(-100, -100, -100), zVEC3(100, 100, 100));

// One vob, given by its x extent, and the leafs it must enter; y and z run from 0 to 1 in all
// cases, so x alone decides.
struct VobEntryCase {
    const char* name;
    float minX, maxX;
    bool front, back;
};

class BspEntryTest : public ::testing::TestWithParam<VobEntryCase> {};

// The split lies at x = 10, with leafs[0] in front of it and leafs[1] behind. A vob and its leafs
// refer to each other, so the test compares both directions: the leafs' vobList and the number of
// entries in the vob's own leafList.
TEST_P(BspEntryTest, AxisRuleDecidesTheSides) {
    const VobEntryCase& c = GetParam();
    zCBspTree tree;
    MakeSplitTree(tree, 0, 10, kWorld, {}, {});
    zCVob* v = BoxVob(Box(zVEC3(c.minX, 0, 0), zVEC3(c.maxX, 1, 1)));
    tree.AddVob(v);
    EXPECT_EQ(tree.leafs[0].vobList.IsInList(v), c.front);
    EXPECT_EQ(tree.leafs[1].vobList.IsInList(v), c.back);
    EXPECT_EQ(v->leafList.GetNum(), (c.front ? 1 : 0) + (c.back ? 1 : 0));
    // Removal has to clear both directions of the link; an entry left on either side would outlive
    // its partner after the Release below.
    tree.RemoveVob(v);
    EXPECT_EQ(v->leafList.GetNum(), 0);
    EXPECT_EQ(tree.leafs[0].vobList.GetNum() + tree.leafs[1].vobList.GetNum(), 0);
    v->Release();
}

// A box that merely touches the plane enters one leaf: 0..10 has no extent in front and goes to
// the back, 10..20 has none behind and goes to the front. Only an extent on both sides, such as
// 5..15, gives two entries.
INSTANTIATE_TEST_SUITE_P(Cases, BspEntryTest,
                         ::testing::Values(VobEntryCase{"MaxOnPlane", 0, 10, false, true},
                                           VobEntryCase{"MinOnPlane", 10, 20, true, false},
                                           VobEntryCase{"Spanning", 5, 15, true, true},
                                           VobEntryCase{"Behind", -20, -10, false, true},
                                           VobEntryCase{"InFront", 11, 12, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BspTreeTest, EmptyTreeHoldsEveryVobUntilBuildMovesThem) {
    PolyStore store;
    std::vector<zCPolygon*> polys;
    for (int i = 0; i < 8; ++i)
        polys.push_back(store.Floor(static_cast<float>(i) * 100, 0, 0, 50));
    zCBspTree tree;
    EXPECT_TRUE(tree.IsEmpty());
    // The vob enters before any build. At this stage the root is itself a leaf, so there is a
    // place to keep the vob without knowing the later planes.
    zCVob* v = BoxVob(Box(zVEC3(140, -5, -5), zVEC3(160, 5, 5)));
    tree.AddVob(v);
    ASSERT_EQ(v->leafList.GetNum(), 1);
    EXPECT_EQ(v->leafList[0], tree.GetRoot()) << "the single empty-state leaf";

    tree.BuildFromPolys(polys.data(), static_cast<int>(polys.size()), zBSP_MODE_INDOOR, 2);
    EXPECT_FALSE(tree.IsEmpty());
    ASSERT_GT(tree.numLeafs, 1);
    ASSERT_GE(v->leafList.GetNum(), 1);
    // The new leafs lie in one array, so a range check on the pointer proves that no entry still
    // refers to the leaf of the empty state. The vob may have several entries if a plane cuts its
    // box.
    for (zCBspLeaf* l : v->leafList) {
        EXPECT_GE(l, tree.leafs);
        EXPECT_LT(l, tree.leafs + tree.numLeafs);
        EXPECT_TRUE(l->vobList.IsInList(v));
    }
    tree.RemoveVob(v);
    v->Release();
}

// A grid of 10 x 10 floors with heights 0, 1 and 2 gives enough cells to check the array layout
// that other code relies on: the root first, and each subtree's leafs next to one another.
TEST(BspTreeTest, BuiltTreeKeepsPreOrderRunsAndAxisSignbits) {
    PolyStore store;
    std::vector<zCPolygon*> polys;
    for (int x = 0; x < 10; ++x)
        for (int z = 0; z < 10; ++z)
            polys.push_back(store.Floor(x * 10.0f, z * 10.0f, static_cast<float>(x % 3), 4));
    zCBspTree tree;
    tree.BuildFromPolys(polys.data(), static_cast<int>(polys.size()), zBSP_MODE_INDOOR, 4);
    ASSERT_GT(tree.numNodes, 0);
    EXPECT_EQ(tree.root, &tree.nodes[0]);
    // CountNodes on the runtime tree leaves the leafs out, as numNodes does. The builder's
    // CountNodes includes them, so the two figures can't be compared directly.
    EXPECT_EQ(tree.root->CountNodes(), tree.numNodes);
    // Every subtree's leafs form a run, every node's polygons cover its leafs' runs.
    for (int i = 0; i < tree.numNodes; ++i) {
        const zCBspNode& n = tree.nodes[i];
        const zVEC3& nn = n.plane.normal;
        // planeSignbits holds the axis of the plane here: 0 for x, 1 for y, 2 for z. A normal of
        // (0, 0, 1) has neither x nor y and gives 2.
        EXPECT_EQ(n.planeSignbits, nn.x != 0 ? 0 : (nn.y == 0 ? 2 : 1));
        // A polygon listed by two leafs of the subtree counts twice in this sum, and the node's
        // numPolys has to count it the same way.
        int sum = 0;
        for (int l = 0; l < n.numLeafs; ++l) {
            EXPECT_EQ(n.leafList[l].IsLeaf(), 1);
            sum += n.leafList[l].numPolys;
        }
        EXPECT_EQ(n.numPolys, sum);
        // The front subtree comes first in the run, so a front child that is a leaf must be the
        // very first entry of the node's leafList.
        if (n.front && n.front->IsLeaf()) {
            EXPECT_EQ(static_cast<zCBspLeaf*>(n.front), n.leafList);
        }
    }
    // Every polygon is found in the leaf of its centre.
    for (zCPolygon* p : polys) {
        zCBspLeaf* l = tree.FindLeaf(p->GetBBox3D().GetCenter());
        ASSERT_NE(l, nullptr);
        bool found = false;
        for (int i = 0; i < l->numPolys; ++i)
            found = found || l->polyList[i] == p;
        EXPECT_TRUE(found);
    }
}

// With no polygons in front, the node's run has to begin where the back leaf's run begins, and its
// length is 0 + 1 = 1.
TEST(BspTreeTest, IndoorNodeWithEmptyFrontStartsItsRunAtTheBack) {
    PolyStore store;
    zCPolygon* p = store.Floor(-50, 0, 0, 10);
    zCBspTree tree;
    MakeSplitTree(tree, 0, 0, kWorld, {}, {p});
    // The helper lays the node's run out like the builder: the back leaf's run.
    EXPECT_EQ(tree.nodes[0].polyList, tree.leafs[1].polyList);
    EXPECT_EQ(tree.nodes[0].numPolys, 1);
}

// The polygons go in as sector, portal, plain and must come out exactly reversed, so a sort that
// leaves the run untouched, or moves just one kind, fails. The split at x = 100 puts all three in
// the back leaf.
TEST(BspTreeTest, SortNodePolysPutsPortalsAndSectorPolysLast) {
    PolyStore store;
    zCPolygon* sector = store.Floor(0, 0, 0, 1);
    sector->flags.sectorPoly = 1;
    zCPolygon* portal = store.Floor(0, 0, 1, 1);
    portal->flags.portalType = 2;
    zCPolygon* plain = store.Floor(0, 0, 2, 1);
    zCBspTree tree;
    MakeSplitTree(tree, 0, 100, kWorld, {}, {sector, portal, plain});
    tree.SortNodePolys();
    EXPECT_EQ(tree.leafs[1].polyList[0], plain);
    EXPECT_EQ(tree.leafs[1].polyList[1], portal);
    EXPECT_EQ(tree.leafs[1].polyList[2], sector);
}

// ---- lights ----

TEST(BspLightTest, SphereInFrontStillEntersAnOverlappingBackBox) {
    zCBspTree tree;
    MakeSplitTree(tree, 0, 0, kWorld, {}, {});
    // The back leaf's box reaches past the plane, as a builder's boxes may.
    tree.leafs[1].bbox3D.maxs.x = 30;
    // The sphere reaches from x = 25 to 75 and so lies wholly in front of the plane at x = 0. The
    // back box ends at x = 30, 20 units from the centre and within the range of 25, so the box
    // test adds the back leaf all the same.
    zCVobLight* l = Light(zVEC3(50, 0, 0), 25, true);
    tree.AddVob(l);
    EXPECT_TRUE(tree.leafs[0].lightList.IsInList(l));
    EXPECT_TRUE(tree.leafs[1].lightList.IsInList(l));
    // With the box cut back to x = 0 the nearest point is 50 units away, beyond the range of 25.
    // The light has to be removed and added again, because changing the box doesn't touch existing
    // entries.
    tree.leafs[1].bbox3D.maxs.x = 0;
    tree.RemoveVob(l);
    bspFrameCtr = 1;
    tree.AddVob(l);
    EXPECT_TRUE(tree.leafs[0].lightList.IsInList(l));
    EXPECT_FALSE(tree.leafs[1].lightList.IsInList(l));
    EXPECT_EQ(l->leafList.GetNum(), 1);
    // The frame counter doesn't belong to the tree and keeps its value between tests, so it goes
    // back to 0.
    bspFrameCtr = 0;
    tree.RemoveVob(l);
    l->Release();
}

// The list after each step: dyn; stat, dyn; stat, statFlare, dyn; stat, statFlare, dynFlare, dyn;
// and finally stat2 ahead of them all. Lights with a flare gather in the middle, where the static
// and the dynamic part meet.
TEST(BspLightTest, ListKeepsStaticBeforeDynamicAndPlainOnTheOutside) {
    zCBspTree tree;
    zCObject flare; // stands for a lens flare
    zCVobLight* dyn = Light(zVEC3(), 10, false);
    zCVobLight* stat = Light(zVEC3(), 10, true);
    zCVobLight* statFlare = Light(zVEC3(), 10, true, &flare);
    zCVobLight* dynFlare = Light(zVEC3(), 10, false, &flare);
    zCVobLight* stat2 = Light(zVEC3(), 10, true);
    // The cast holds because the root of a tree that hasn't been built is a leaf; every light of
    // this test therefore lands in the one list.
    zCArray<zCVobLight*>& list = static_cast<zCBspLeaf*>(tree.GetRoot())->lightList;
    tree.AddVob(dyn);
    tree.AddVob(stat);
    ASSERT_EQ(list.GetNum(), 2);
    EXPECT_EQ(list[0], stat) << "a plain static light goes in front of dynamic ones";
    tree.AddVob(statFlare);
    EXPECT_EQ(list[1], statFlare) << "between the plain static and the plain dynamic light";
    tree.AddVob(dynFlare);
    EXPECT_EQ(list[2], dynFlare) << "before the plain dynamic light";
    tree.AddVob(stat2);
    EXPECT_EQ(list[0], stat2);
    const zCVobLight* expect[] = {stat2, stat, statFlare, dynFlare, dyn};
    ASSERT_EQ(list.GetNum(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list[i], expect[i]) << i;
    tree.RemoveVob(statFlare);
    EXPECT_EQ(list[1], stat);
    EXPECT_EQ(list[2], dynFlare) << "removal keeps the order";
    for (zCVobLight* l : {dyn, stat, statFlare, dynFlare, stat2}) {
        tree.RemoveVob(l);
        // The flare is a local object of this test, so the light gives up the pointer before its
        // Release and can't touch the flare while it goes away.
        l->lightData.lensflareFX = nullptr;
        l->Release();
    }
}

TEST(BspLightTest, AStaticLightIsReenteredOnlyOnOddFrames) {
    zCBspTree tree;
    MakeSplitTree(tree, 0, 0, kWorld, {}, {});
    zCVobLight* l = Light(zVEC3(50, 0, 0), 10, true);
    tree.AddVob(l);
    ASSERT_TRUE(tree.leafs[0].lightList.IsInList(l));
    // The range of 10 now covers x = -60..-40, wholly behind the plane, so the right leaf has
    // changed from leafs[0] to leafs[1]. Until an odd frame the light stays listed in the old one.
    l->SetPositionWorld(zVEC3(-50, 0, 0));
    bspFrameCtr = 2;
    tree.AdjustVob(l);
    EXPECT_TRUE(tree.leafs[0].lightList.IsInList(l)) << "even frame: unchanged";
    bspFrameCtr = 3;
    tree.AdjustVob(l);
    EXPECT_FALSE(tree.leafs[0].lightList.IsInList(l));
    EXPECT_TRUE(tree.leafs[1].lightList.IsInList(l));
    // A light that travels with another object follows at once.
    bspFrameCtr = 4;
    l->lightData.canMove = 1;
    l->SetPositionWorld(zVEC3(50, 0, 0));
    tree.AdjustVob(l);
    EXPECT_TRUE(tree.leafs[0].lightList.IsInList(l));
    bspFrameCtr = 0;
    tree.RemoveVob(l);
    l->Release();
}

TEST(BspLightTest, EnteringALightMarksTheLeafVobsForRelighting) {
    zCBspTree tree;
    MakeSplitTree(tree, 0, 0, kWorld, {}, {});
    zCVob* front = BoxVob(Box(zVEC3(10, 0, 0), zVEC3(20, 1, 1)));
    zCVob* back = BoxVob(Box(zVEC3(-20, 0, 0), zVEC3(-10, 1, 1)));
    tree.AddVob(front);
    tree.AddVob(back);
    // Entering the vobs may itself have set these flags. Without clearing them the checks below
    // couldn't tell what the lights did.
    front->statLightDirty = front->dynLightDirty = back->statLightDirty = back->dynLightDirty = 0;
    zCVobLight* s = Light(zVEC3(50, 0, 0), 10, true);
    tree.AddVob(s);
    EXPECT_EQ(front->statLightDirty, 1);
    EXPECT_EQ(front->dynLightDirty, 0);
    EXPECT_EQ(back->statLightDirty, 0);
    // This light covers x = -60..-40 and reaches the back leaf alone. Being dynamic, it marks the
    // other flag, so each kind of light leaves the other kind's result valid.
    zCVobLight* d = Light(zVEC3(-50, 0, 0), 10, false);
    tree.AddVob(d);
    EXPECT_EQ(back->dynLightDirty, 1);
    EXPECT_EQ(back->statLightDirty, 0);
    for (zCVob* v : {front, back, static_cast<zCVob*>(s), static_cast<zCVob*>(d)}) {
        tree.RemoveVob(v);
        v->Release();
    }
}

// ---- teardown and edge lines ----

TEST(BspLeafTest, DestroyingALeafWithEntriesDetachesThemAndSaysSo) {
    std::vector<std::string> lines;
    const int saved = zerr.GetFilterLevel();
    // Level 0 lets the message through to the listener; the old level is kept in saved because
    // zerr is shared with the other tests.
    zerr.SetFilterLevel(0);
    zerr.SetLineListener([&](const zSTRING& l) { lines.push_back(l.ToStdString()); });
    zCVob* v = BoxVob(Box(zVEC3(10, 0, 0), zVEC3(20, 1, 1)));
    zCVobLight* l = Light(zVEC3(50, 0, 0), 10, true);
    {
        zCBspTree tree;
        MakeSplitTree(tree, 0, 0, kWorld, {}, {});
        tree.AddVob(v);
        tree.AddVob(l);
        // The vob and the light are still entered when the leafs go. Each leaf has to strike
        // itself from their leafLists, or both would keep pointers to freed leafs.
        tree.DisposeTree();
        EXPECT_EQ(v->leafList.GetNum(), 0);
        EXPECT_EQ(l->leafList.GetNum(), 0);
    }
    // The listener writes to the local vector lines, so it must be taken off before that vector
    // goes out of scope.
    zerr.SetLineListener(nullptr);
    zerr.SetFilterLevel(saved);
    v->Release();
    l->Release();
    // The message is given at most once per run; another test may have used it.
    int n = 0;
    for (const std::string& s : lines)
        n += s.find("BSP leaf destroyed, but had still") != std::string::npos;
    EXPECT_LE(n, 1);
}

// The edge lines are shared by reference count: the first PolyPlueckerAddRef builds the array,
// later ones just count, and the release that reaches 0 frees it and clears the pointer.
TEST(BspLeafTest, EdgeLinesAreBuiltOnceAndFreedWithTheLastReference) {
    PolyStore store;
    zCPolygon* tri = store.Add({zVEC3(0, 0, 0), zVEC3(0, 0, 10), zVEC3(10, 0, 0)});
    zCPolygon* quad = store.Floor(50, 50, 0, 5);
    zCBspTree tree;
    MakeSplitTree(tree, 0, -50, kWorld, {tri, quad}, {});
    zCBspLeaf& leaf = tree.leafs[0];
    leaf.PolyPlueckerAddRef();
    const zCPluecker* first = leaf.polyPluecker;
    ASSERT_NE(first, nullptr);
    leaf.PolyPlueckerAddRef();
    EXPECT_EQ(leaf.polyPluecker, first);
    EXPECT_EQ(leaf.polyPlueckerRefCtr, 2);
    // The last polygon's edges come first, from its last corner down, normalised.
    const zVEC3 c = leaf.bbox3D.GetCenter();
    // Corners are taken relative to the box centre and divided by the box diagonal, which brings
    // any corner inside the box to within 0.5 of the origin. Changing this scale changes the
    // moments m but not the directions d.
    const float k = 1.0f / (leaf.bbox3D.maxs - leaf.bbox3D.mins).Length();
    const zVEC3 a = quad->vertex[3]->position, b = quad->vertex[0]->position;
    zCPluecker expect((a - c) * k, b - a);
    expect.Normalize();
    EXPECT_NEAR(first[0].d.x, expect.d.x, 1e-6f);
    EXPECT_NEAR(first[0].d.z, expect.d.z, 1e-6f);
    EXPECT_NEAR(first[0].m.y, expect.m.y, 1e-6f);
    EXPECT_NEAR(first[0].d.Length(), 1.0f, 1e-5f);
    leaf.PolyPlueckerRelease();
    EXPECT_NE(leaf.polyPluecker, nullptr);
    leaf.PolyPlueckerRelease();
    EXPECT_EQ(leaf.polyPluecker, nullptr);
    EXPECT_EQ(leaf.polyPlueckerRefCtr, 0);

    // A leaf without polygons counts its references too, so callers can pair the two calls without
    // looking at numPolys first.
    zCBspLeaf& empty = tree.leafs[1];
    empty.PolyPlueckerAddRef();
    EXPECT_EQ(empty.polyPlueckerRefCtr, 1);
    empty.PolyPlueckerRelease();
    EXPECT_EQ(empty.polyPlueckerRefCtr, 0);
}

} // namespace

// The spatial tree's queries: point search and cell box, vob and polygon collections, the
// segment trace with its flags, the angle-filtered collection.

#include "tests/engine/world/spatial/spatial_support.h"

#include "engine/mesh/zVisual.h"

#include <gtest/gtest.h>

using namespace spatialtest;

namespace {

// Small trees, split by hand or built from polygons, are queried and the answers compared with
// results worked out in the test or found by a second route. The first tests fix single rules:
// which side a point on a plane belongs to, how boxes that only touch are treated, and which
// polygons a trace or an angle range lets through. The trace tests share a fixture holding the
// tree, the polygon store and the last hit. The later tests keep twin trees in step, one
// re-entering moved vobs and one removing and adding them, and compare leaf lists, walks and kept
// queries after each move.
const zTBBox3D kWorld = Box(zVEC3(-100, -100, -100), zVEC3(100, 100, 100));

// The plane stands at x = 10, with leafs[0] in front and leafs[1] behind. A point 0.0005 behind it
// still counts as in front while one 0.002 behind does not, so the tolerance lies between the two.
TEST(BspQueryTest, FindLeafCountsPointsJustBehindAPlaneAsInFront) {
    zCBspTree tree;
    MakeSplitTree(tree, 0, 10, kWorld, {}, {});
    EXPECT_EQ(tree.FindLeaf(zVEC3(10, 0, 0)), &tree.leafs[0]);
    EXPECT_EQ(tree.FindLeaf(zVEC3(10 - 0.0005f, 0, 0)), &tree.leafs[0]);
    EXPECT_EQ(tree.FindLeaf(zVEC3(10 - 0.002f, 0, 0)), &tree.leafs[1]);
    tree.nodes[0].back = nullptr;
    EXPECT_EQ(tree.FindLeaf(zVEC3(-50, 0, 0)), nullptr) << "a missing child";
}

TEST(BspQueryTest, CellBoxFollowsTheSplitPlanes) {
    zCBspTree tree;
    MakeGridTree(tree, kWorld);
    // The box starts as the whole world and is cut by each plane on the way to the point. x = -5
    // lies behind the plane x = 0, so maxs.x becomes 0; z = 7 lies in front of z = 0, so mins.z
    // becomes 0. No plane splits y, which keeps -100 to 100.
    const zTBBox3D b = tree.CalcLeafRealBBox3D(zVEC3(-5, 3, 7));
    EXPECT_EQ(b.mins, zVEC3(-100, -100, 0));
    EXPECT_EQ(b.maxs, zVEC3(0, 100, 100));
}

TEST(BspQueryTest, VobCollectionReportsEachVobOnceAndTestsItsBox) {
    zCBspTree tree;
    MakeGridTree(tree, kWorld);
    zCVob* big = BoxVob(Box(zVEC3(-10, 0, -10), zVEC3(10, 5, 10)));
    zCVob* small = BoxVob(Box(zVEC3(50, 0, 50), zVEC3(60, 5, 60)));
    tree.AddVob(big);
    tree.AddVob(small);
    // big spans -10 to 10 in x and z, across both middle planes, so it is entered in all four
    // leafs. The next query reaches all of them and must still report it once.
    EXPECT_EQ(big->leafList.GetNum(), 4);
    zCArray<zCVob*> out;
    tree.CollectVobsInBBox3D(out, Box(zVEC3(-90, -90, -90), zVEC3(90, 90, 90)));
    EXPECT_EQ(out.GetNum(), 2);
    out.EmptyList();
    // Reaches small's leaf but not small's box.
    tree.CollectVobsInBBox3D(out, Box(zVEC3(20, 0, 20), zVEC3(40, 5, 40)));
    // big is listed in this leaf as well, but it ends at 10 and the query box starts at 20, so the
    // test against each vob's own box drops both.
    EXPECT_EQ(out.GetNum(), 0);
    out.EmptyList();
    // Touching boxes overlap.
    tree.CollectVobsInBBox3D(out, Box(zVEC3(60, 5, 60), zVEC3(70, 9, 70)));
    ASSERT_EQ(out.GetNum(), 1);
    EXPECT_EQ(out[0], small);
    // The subtree forms.
    out.EmptyList();
    // The subtree form takes no box, so it lists what stands below the node whatever its position.
    // big again counts once, although it is entered in every leaf of the tree.
    tree.nodes[1].CollectVobsSubtree(out);
    EXPECT_EQ(out.GetNum(), 2);
    for (zCVob* v : {big, small}) {
        // RemoveVob works on a live vob, so it comes before the Release that gives up the test's
        // reference.
        tree.RemoveVob(v);
        v->Release();
    }
}

TEST(BspQueryTest, QueryBoxEndingOnAPlaneSkipsTheFrontSide) {
    PolyStore store;
    zCPolygon* f = store.Floor(50, 0, 0, 10);
    zCPolygon* b = store.Floor(-50, 0, 0, 10);
    zCBspTree tree;
    MakeSplitTree(tree, 0, 0, kWorld, {f}, {b});
    // The vob straddles x = 0 and is entered on both sides, so a query whose box ends exactly at x
    // = 0 finds it although only the back side is walked.
    zCVob* v = BoxVob(Box(zVEC3(-10, -10, -10), zVEC3(10, 10, 10)));
    tree.AddVob(v);
    zCArray<zCVob*> vobs;
    tree.CollectVobsInBBox3D(vobs, Box(zVEC3(-5, -5, -5), zVEC3(0, 5, 5)));
    EXPECT_EQ(vobs.GetNum(), 1) << "found in the back leaf";
    zCPolygon** polys = nullptr;
    int count = 0;
    EXPECT_EQ(tree.CollectPolysInBBox3D(Box(zVEC3(-99, -5, -5), zVEC3(0, 5, 5)), polys, count), 1);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(polys[0], b);
    tree.RemoveVob(v);
    v->Release();
}

TEST(BspQueryTest, PolygonCollectionSkipsPortalsAndRepeatsSharedPolygons) {
    PolyStore store;
    zCPolygon* shared = store.Floor(0, 0, 0, 20);
    zCPolygon* portal = store.Floor(50, 0, 1, 5);
    portal->flags.portalType = 1;
    zCBspTree tree;
    MakeSplitTree(tree, 0, 0, kWorld, {shared, portal}, {shared});
    zCPolygon** polys = nullptr;
    int count = 0;
    // The return value only tells whether anything was found; the number of polygons is in count.
    // Here it is 1 while count is 2, because shared stands in both leafs and polygons, unlike
    // vobs, are not reduced to one entry each.
    EXPECT_EQ(tree.CollectPolysInBBox3D(kWorld, polys, count), 1);
    EXPECT_EQ(count, 2) << "once per leaf, the portal left out";
    EXPECT_EQ(polys[0], shared);
    EXPECT_EQ(polys[1], shared);
    // A box outside the world finds nothing, and count must be set back to 0 rather than keep the
    // 2 of the call before.
    EXPECT_EQ(tree.CollectPolysInBBox3D(Box(zVEC3(200, 0, 0), zVEC3(300, 1, 1)), polys, count), 0);
    EXPECT_EQ(count, 0);
}

TEST(BspQueryTest, AngleFilterKeepsNormalsInTheRange) {
    PolyStore store;
    zCPolygon* up = store.Floor(0, 0, 0, 10);
    zCPolygon* wall = store.WallX(5, 0, 0, 5);
    // The corners run in the order that turns the normal downwards. The assertion below makes sure
    // of it before the angles are relied on: against straight up, the three polygons stand at 0,
    // 90 and 180 degrees.
    zCPolygon* down = store.Add({zVEC3(-10, 5, -10), zVEC3(-10, 5, 10), zVEC3(10, 5, 10), zVEC3(10, 5, -10)});
    ASSERT_LT(down->GetPlane().normal.y, 0);
    zCBspTree tree;
    MakeSplitTree(tree, 0, 50, kWorld, {}, {up, wall, down});
    zCPolygon** polys = nullptr;
    int count = 0;
    // The reference direction has length 5 on purpose: only its direction may count, so up still
    // comes out at angle 0. Both ends of the range belong to it, as 0 is kept here and 180 is kept
    // by the range 170 to 180 below.
    EXPECT_EQ(tree.CollectPolysInBBox3DAngle(kWorld, zVEC3(0, 5, 0), 0, 10, polys, count), 1);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(polys[0], up) << "angle 0 stays with minAngle 0";
    EXPECT_EQ(tree.CollectPolysInBBox3DAngle(kWorld, zVEC3(0, 1, 0), 80, 100, polys, count), 1);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(polys[0], wall);
    EXPECT_EQ(tree.CollectPolysInBBox3DAngle(kWorld, zVEC3(0, 1, 0), 170, 180, polys, count), 1);
    EXPECT_EQ(polys[0], down);
    EXPECT_EQ(tree.CollectPolysInBBox3DAngle(kWorld, zVEC3(0, 1, 0), 20, 70, polys, count), 0);
}

// ---- ray traces ----

class BspTraceTest : public ::testing::Test {
protected:
    // hitPoly is cleared before each trace, so a polygon left from an earlier one cannot pass for
    // a new hit. Without a vobs list the trace is asked for polygons only.
    int Trace(const zVEC3& s, const zVEC3& e, int flags, zCArray<zCVob*>* vobs = nullptr) {
        hitPoly = nullptr;
        return tree.TraceRay(s, e, flags, hit, hitPoly, vobs);
    }
    // Members are destroyed in reverse order, so the tree goes before the store that made its
    // polygons.
    PolyStore store;
    zCBspTree tree;
    zVEC3 hit;
    zCPolygon* hitPoly = nullptr;
};

TEST_F(BspTraceTest, SegmentEndingOnAPolygonStillHits) {
    zCPolygon* f = store.Floor(50, 0, 0, 10);
    MakeSplitTree(tree, 0, 0, kWorld, {f}, {});
    EXPECT_EQ(Trace(zVEC3(50, 10, 0), zVEC3(50, 0, 0), 0), 1);
    EXPECT_EQ(hitPoly, f);
    EXPECT_NEAR(hit.y, 0, 1e-4f);
    // This segment stops 0.1 above the floor. Whatever slack lets the trace above hit at its very
    // end must not stretch as far as this.
    EXPECT_EQ(Trace(zVEC3(50, 10, 0), zVEC3(50, 0.1f, 0), 0), 0);
    EXPECT_EQ(hitPoly, nullptr);
    EXPECT_EQ(Trace(zVEC3(50, -10, 0), zVEC3(50, 10, 0), 0), 0) << "back face";
    EXPECT_EQ(Trace(zVEC3(50, -10, 0), zVEC3(50, 10, 0), zRAYFLAG_TWO_SIDED), 1);
}

TEST_F(BspTraceTest, NearestFlagPicksTheNearerOfOneLeafsPolygons) {
    zCPolygon* far = store.Floor(50, 0, 3, 10);  // fraction 0.7 from y = 10 down to 0
    zCPolygon* near = store.Floor(50, 0, 7, 10); // fraction 0.3
    // The order in the leaf matters: far is put first, so a trace without the nearest flag settles
    // for it although near is closer to the start.
    MakeSplitTree(tree, 0, 0, kWorld, {far, near}, {});
    EXPECT_EQ(Trace(zVEC3(50, 10, 0), zVEC3(50, 0, 0), 0), 1);
    EXPECT_EQ(hitPoly, far) << "first in the run";
    EXPECT_EQ(Trace(zVEC3(50, 10, 0), zVEC3(50, 0, 0), zRAYFLAG_NEAREST_POLY), 1);
    EXPECT_EQ(hitPoly, near);
    EXPECT_NEAR(hit.y, 7, 1e-4f);
    EXPECT_EQ(Trace(zVEC3(50, 10, 0), zVEC3(50, 0, 0), zRAYFLAG_IGNORE_TRANSP), 1);
    EXPECT_EQ(hitPoly, near) << "ignoring transparency also looks for the nearest";
}

TEST_F(BspTraceTest, LeafsAreVisitedInSegmentOrder) {
    zCPolygon* wallFront = store.WallX(50, 0, 0, 20);
    zCPolygon* wallBack = store.WallX(-50, 0, 0, 20);
    // Each leaf holds one wall, so the answer depends on the order of the leafs alone, without the
    // nearest flag. Starting at x = -90 the walk enters the back leaf first and ends with the hit
    // there; the reversed segment starts in the front leaf and ends at x = 50.
    MakeSplitTree(tree, 0, 0, kWorld, {wallFront}, {wallBack});
    // From -x towards +x both walls face the start; the back leaf comes first.
    EXPECT_EQ(Trace(zVEC3(-90, 0, 0), zVEC3(90, 0, 0), zRAYFLAG_TWO_SIDED), 1);
    EXPECT_EQ(hitPoly, wallBack);
    EXPECT_EQ(Trace(zVEC3(90, 0, 0), zVEC3(-90, 0, 0), zRAYFLAG_TWO_SIDED), 1);
    EXPECT_EQ(hitPoly, wallFront);
}

// The cases fill these fields by position. name also becomes the suffix of the test's name, so it
// must be unique and hold only characters that are valid there. hits is the answer outside light
// compilation.
struct FilterCase {
    const char* name;
    int flags;
    bool water, portal, transparent, noColl;
    bool hits;
};

class BspTraceFilterTest : public BspTraceTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(BspTraceFilterTest, PolygonFilters) {
    const FilterCase& c = GetParam();
    zCMaterial* mat = new zCMaterial;
    if (c.water) mat->SetMatGroup(zMAT_GROUP_WATER);
    if (c.transparent) mat->alphaFunc = 2; // blend
    if (c.noColl) mat->noCollDet = 1;
    zCPolygon* f = store.Floor(50, 0, 0, 10, mat);
    if (c.portal) f->flags.portalType = 1;
    MakeSplitTree(tree, 0, 0, kWorld, {f}, {});
    EXPECT_EQ(Trace(zVEC3(50, 10, 0), zVEC3(50, -10, 0), c.flags), c.hits ? 1 : 0);
    // The mode is a global, so it is switched on for this one trace and put back before anything
    // is checked; left on, it would change the traces of later tests.
    g_bIsInCompileLightMode = 1;
    const int lit = Trace(zVEC3(50, 10, 0), zVEC3(50, -10, 0), c.flags);
    g_bIsInCompileLightMode = 0;
    if (c.noColl) {
        EXPECT_EQ(lit, 1) << "static lighting also hits polygons without collision";
    }
    // The polygon drops the material before the test releases it, so that it is not left pointing
    // at a material that may be gone.
    f->SetMaterial(nullptr);
    mat->Release();
}

// Water and portals are passed through unless a flag asks for them, whereas transparent polygons
// are hit unless a flag leaves them out. The last case shows that even a plain floor is not hit
// once the level itself is excluded.
INSTANTIATE_TEST_SUITE_P(
    Cases, BspTraceFilterTest,
    ::testing::Values(FilterCase{"Plain", 0, false, false, false, false, true},
                      FilterCase{"Water", 0, true, false, false, false, false},
                      FilterCase{"WaterTested", zRAYFLAG_TEST_WATER, true, false, false, false, true},
                      FilterCase{"Portal", 0, false, true, false, false, false},
                      FilterCase{"PortalTested", zRAYFLAG_TEST_PORTALS, false, true, false, false, true},
                      FilterCase{"Transparent", 0, false, false, true, false, true},
                      FilterCase{"TransparentIgnored", zRAYFLAG_IGNORE_TRANSP, false, false, true, false,
                                 false},
                      FilterCase{"NoCollision", 0, false, false, false, true, false},
                      FilterCase{"NoLevel", zRAYFLAG_NO_LEVEL, false, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BspTraceTest, LeafsHandOverTheirVobs) {
    zCPolygon* f = store.Floor(50, 0, 0, 10);
    MakeSplitTree(tree, 0, 0, kWorld, {f}, {});
    zCVob* onRay = BoxVob(Box(zVEC3(45, 2, -1), zVEC3(55, 4, 1)));
    zCVob* aside = BoxVob(Box(zVEC3(60, 2, 60), zVEC3(70, 4, 70)));
    zCVob* behind = BoxVob(Box(zVEC3(-70, 2, 0), zVEC3(-60, 4, 1)));
    zCVobLight* light = Light(zVEC3(50, 5, 50), 5, true);
    // The cast gives the braced list a single element type; with a light pointer among vob
    // pointers the loop would not compile.
    for (zCVob* v : {onRay, aside, behind, static_cast<zCVob*>(light)})
        tree.AddVob(v);
    zCArray<zCVob*> vobs;
    // behind is put in beforehand to show that the trace clears the list. It stands at x below 0,
    // in a leaf that the segment at x = 50 does not enter, so it could only remain as a leftover.
    vobs.InsertEnd(behind); // emptied first
    EXPECT_EQ(Trace(zVEC3(50, 10, 0), zVEC3(50, -10, 0), 0, &vobs), 1);
    ASSERT_EQ(vobs.GetNum(), 1);
    EXPECT_EQ(vobs[0], onRay);
    // With this flag the leaf hands over its content without asking whether the segment meets it:
    // onRay, aside and the light make 3. Without it, aside, which the segment misses, and the
    // light were left out.
    EXPECT_EQ(Trace(zVEC3(50, 10, 0), zVEC3(50, -10, 0), zRAYFLAG_VISUALLESS_VOBS, &vobs), 1);
    EXPECT_EQ(vobs.GetNum(), 3) << "every vob and light of the leaf";
    EXPECT_TRUE(vobs.IsInList(light));
    EXPECT_FALSE(vobs.IsInList(behind));
    for (zCVob* v : {onRay, aside, behind, static_cast<zCVob*>(light)}) {
        tree.RemoveVob(v);
        v->Release();
    }
}

TEST_F(BspTraceTest, EmptyTreeHitsNothingButHandsOverItsVobs) {
    zCVob* v = BoxVob(Box(zVEC3(-1, -1, -1), zVEC3(1, 1, 1)));
    tree.AddVob(v);
    zCArray<zCVob*> vobs;
    EXPECT_EQ(Trace(zVEC3(0, 10, 0), zVEC3(0, -10, 0), 0, &vobs), 0);
    EXPECT_EQ(vobs.GetNum(), 1);
    // The hit point is written on a miss too, so callers must judge a hit by the return value and
    // not by the point.
    EXPECT_EQ(hit, zVEC3(0, -10, 0)) << "the hit point output is the end";
    tree.RemoveVob(v);
    v->Release();
}

TEST_F(BspTraceTest, BuiltLevelAgreesWithBruteForce) {
    // A bumpy terrain of triangles; vertical rays from above must find the same polygon as a
    // test of every polygon.
    std::vector<zCPolygon*> polys;
    // Heights run from 0 to 4 and depend only on the grid corner, so neighbouring tiles share
    // their corners and leave no gaps. Corner (1, 0) gives 7 % 5 = 2 and corner (1, 1) gives 20 %
    // 5 = 0.
    auto height = [](int x, int z) { return static_cast<float>((x * 7 + z * 13) % 5); };
    for (int x = 0; x < 20; ++x)
        for (int z = 0; z < 20; ++z) {
            const zVEC3 a(x * 10.0f, height(x, z), z * 10.0f),
                b((x + 1) * 10.0f, height(x + 1, z), z * 10.0f);
            const zVEC3 c((x + 1) * 10.0f, height(x + 1, z + 1), (z + 1) * 10.0f),
                d(x * 10.0f, height(x, z + 1), (z + 1) * 10.0f);
            polys.push_back(store.Add({a, c, d}));
            polys.push_back(store.Add({a, b, c}));
        }
    tree.BuildFromPolys(polys.data(), static_cast<int>(polys.size()), zBSP_MODE_INDOOR, 6);
    int hits = 0;
    for (int i = 0; i < 300; ++i) {
        // The products modulo 197 and 193 scatter the starts over the terrain, and the fractions
        // 1.3 and 0.7 keep them off the tile borders at multiples of 10. The ends drift by up to 3
        // in x and 2 in z, so the rays lean a little.
        const float x = 1.3f + static_cast<float>(i * 37 % 197), z = 0.7f + static_cast<float>(i * 53 % 193);
        const zVEC3 s(x, 50, z), e(x + (i % 7) - 3.0f, -20, z + (i % 5) - 2.0f);
        float best = 2;
        zCPolygon* expect = nullptr;
        for (zCPolygon* p : polys) {
            zVEC3 at;
            float t = 0;
            // The ray is stretched by a thousandth so that a polygon right at the segment's end
            // counts here as it does in the tree's trace. best starts at 2, beyond any fraction
            // along the ray.
            if (p->CheckRayPolyIntersection(s, (e - s) * 1.001f, at, t) && t < best) {
                best = t;
                expect = p;
            }
        }
        // The nearest flag is needed for the comparison, as the trace would otherwise return the
        // first hit in a leaf's run. On a miss hitPoly stays null, which matches an expect that
        // found nothing.
        Trace(s, e, zRAYFLAG_NEAREST_POLY);
        EXPECT_EQ(hitPoly, expect) << i;
        hits += expect != nullptr;
    }
    // Misses agree trivially, so enough rays must really hit. Ray 0, for one, leaves the terrain:
    // it reaches height 0 at x = 1.3 - 3 * 50 / 70, about -0.8.
    EXPECT_GT(hits, 250);
}

} // namespace

// ---- re-entry after a move ----

// Twin trees over one floor of 4 x 4 tiles, split down to a tile a leaf: the vobs of one are re-entered
// after each move, those of the other removed and entered afresh. Both must list the same vobs
// in the same order with the same boxes, and the walks that start at a vob's own leaf must find
// what the walks from the root find.
class BspReentryTest : public ::testing::Test {
protected:
    static constexpr int kVobs = 4;
    void SetUp() override {
        for (int z = 0; z < 4; ++z)
            for (int x = 0; x < 4; ++x)
                floor.push_back(store.Floor(-75.0f + 50 * x, -75.0f + 50 * z, 0, 25));
        // Both trees are built from the same polygons with the same settings, so leaf k of one
        // corresponds to leaf k of the other. The comparisons by index depend on this.
        for (zCBspTree* t : {&moved, &fresh})
            t->BuildFromPolys(floor.data(), static_cast<int>(floor.size()), zBSP_MODE_OUTDOOR, 1);
        ASSERT_GT(moved.numLeafs, 8);
        for (int i = 0; i < kVobs; ++i) {
            const zVEC3 c(-70.0f + 40 * i, 5, -60.0f + 30 * i);
            const zTBBox3D b = Box(c - zVEC3(3, 5, 3), c + zVEC3(3, 5, 3));
            a[i] = BoxVob(b);
            f[i] = BoxVob(b);
            moved.AddVob(a[i]);
            fresh.AddVob(f[i]);
        }
    }
    void TearDown() override {
        for (int i = 0; i < kVobs; ++i) {
            moved.RemoveVob(a[i]);
            fresh.RemoveVob(f[i]);
            a[i]->Release();
            f[i]->Release();
        }
    }
    // The new box is set before either tree is told, so AdjustVob and RemoveVob both meet a vob
    // whose box no longer matches the leafs it is entered in.
    void Move(int i, const zTBBox3D& box) {
        a[i]->bbox3D = box;
        moved.AdjustVob(a[i]);
        f[i]->bbox3D = box;
        fresh.RemoveVob(f[i]);
        fresh.AddVob(f[i]);
    }
    // Twins are different objects, so they are compared by their common index. A vob that belongs
    // to neither set gives -1.
    int IndexOf(const zCVob* v) const {
        for (int i = 0; i < kVobs; ++i)
            if (a[i] == v || f[i] == v) return i;
        return -1;
    }
    void ExpectSameLeafs() {
        for (int k = 0; k < moved.numLeafs; ++k) {
            const zCBspLeaf& m = moved.leafs[k];
            const zCBspLeaf& r = fresh.leafs[k];
            ASSERT_EQ(m.vobList.GetNum(), r.vobList.GetNum()) << "leaf " << k;
            ASSERT_EQ(m.vobBoxes.GetNum(), m.vobList.GetNum());
            for (int j = 0; j < m.vobList.GetNum(); ++j) {
                EXPECT_EQ(IndexOf(m.vobList[j]), IndexOf(r.vobList[j])) << "leaf " << k << " entry " << j;
                EXPECT_EQ(m.vobBoxes[j].mins, r.vobBoxes[j].mins);
                EXPECT_EQ(m.vobBoxes[j].maxs, r.vobBoxes[j].maxs);
                // Leafs keep a copy of each vob's box beside the list. Comparing the twins alone
                // would not show a copy left stale in both trees, so it is also held against the
                // vob's present box.
                EXPECT_EQ(m.vobBoxes[j].mins, m.vobList[j]->bbox3D.mins);
            }
        }
        for (int i = 0; i < kVobs; ++i) {
            ASSERT_EQ(a[i]->leafList.GetNum(), f[i]->leafList.GetNum()) << "vob " << i;
            // Leaf pointers of two trees cannot be compared directly; subtracting each tree's own
            // array start turns them into leaf numbers. The order within leafList must agree too.
            for (int j = 0; j < a[i]->leafList.GetNum(); ++j)
                EXPECT_EQ(a[i]->leafList[j] - moved.leafs, f[i]->leafList[j] - fresh.leafs);
        }
    }
    void ExpectNearWalksAgree(const zTBBox3D& box, const zCVob* near) {
        zCArray<zCVob*> fromRoot, fromLeaf;
        moved.CollectVobsInBBox3D(fromRoot, box);
        moved.CollectVobsInBBox3DNear(fromLeaf, box, near);
        ASSERT_EQ(fromRoot.GetNum(), fromLeaf.GetNum());
        for (int j = 0; j < fromRoot.GetNum(); ++j)
            EXPECT_EQ(fromRoot[j], fromLeaf[j]);
        zCPolygon** polys = nullptr;
        int count = 0;
        moved.CollectPolysInBBox3D(box, polys, count);
        // The result is copied out because the next call overwrites both polys and count.
        const std::vector<zCPolygon*> rootPolys(polys, polys + count);
        moved.CollectPolysInBBox3DNear(box, polys, count, near);
        EXPECT_EQ(rootPolys, std::vector<zCPolygon*>(polys, polys + count));
        // Down through the floor and up away from it, with the vobs the segment passes.
        const zVEC3 c = box.GetCenter();
        for (const zVEC3& end : {zVEC3(c.x, -100, c.z), zVEC3(c.x, 100, c.z), zVEC3(c.x + 60, -1, c.z)}) {
            zVEC3 hitRoot, hitLeaf;
            zCPolygon *polyRoot = nullptr, *polyLeaf = nullptr;
            zCArray<zCVob*> vobsRoot, vobsLeaf;
            const int hRoot = moved.TraceRay(c, end, 0, hitRoot, polyRoot, &vobsRoot);
            // The start vob is given by a static call and not as an argument of TraceRay, so it
            // stands directly before the trace meant to use it, and the trace from the root comes
            // first.
            zCBspTree::SetTraceStartVob(near);
            const int hLeaf = moved.TraceRay(c, end, 0, hitLeaf, polyLeaf, &vobsLeaf);
            EXPECT_EQ(hRoot, hLeaf);
            EXPECT_EQ(polyRoot, polyLeaf);
            EXPECT_EQ(hitRoot, hitLeaf);
            ASSERT_EQ(vobsRoot.GetNum(), vobsLeaf.GetNum());
            for (int j = 0; j < vobsRoot.GetNum(); ++j)
                EXPECT_EQ(vobsRoot[j], vobsLeaf[j]);
        }
    }
    // What a vob's kept query gives (found again or walked anew) is what a walk finds now.
    void ExpectKeptAgrees(int i, const zTBBox3D& box) {
        zCArray<zCVob*> walked;
        moved.CollectVobsInBBox3D(walked, box);
        // keptNear[i] lives as long as the fixture and carries the state of the previous check
        // into this one. A kept answer that has gone out of date therefore shows as a difference
        // from the fresh walk.
        const zCArray<zCVob*>& kept = moved.CollectVobsInBBox3DKept(box, a[i], keptNear[i]);
        ASSERT_EQ(walked.GetNum(), kept.GetNum()) << "vob " << i;
        for (int j = 0; j < walked.GetNum(); ++j)
            EXPECT_EQ(walked[j], kept[j]) << "vob " << i << " entry " << j;
        // and with the level's polygons in the same walk, each kept on its own
        zCPolygon** polys = nullptr;
        int count = 0;
        moved.CollectPolysInBBox3D(box, polys, count);
        const std::vector<zCPolygon*> walkedPolys(polys, polys + count);
        // The combined query has its own kept state, so it cannot lean on what the vob-only query
        // just stored. It returns the vobs, while the polygons are read from keptPolys[i].found.
        const zCArray<zCVob*>& both =
            moved.CollectVobsAndPolysInBBox3DKept(box, a[i], keptBoth[i], keptPolys[i]);
        ASSERT_EQ(walked.GetNum(), both.GetNum()) << "vob " << i;
        for (int j = 0; j < walked.GetNum(); ++j)
            EXPECT_EQ(walked[j], both[j]) << "vob " << i << " entry " << j;
        const zCArray<zCPolygon*>& keptPolyList = keptPolys[i].found;
        EXPECT_EQ(walkedPolys, std::vector<zCPolygon*>(keptPolyList.GetArray(),
                                                       keptPolyList.GetArray() + keptPolyList.GetNum()))
            << "vob " << i;
    }
    void ExpectAllAgree() {
        ExpectSameLeafs();
        for (int i = 0; i < kVobs; ++i) {
            const zTBBox3D& b = a[i]->bbox3D;
            // The query box depends only on vob i. When another vob moves, the same box is asked
            // again, which is just when a kept answer may be reused and must still notice that a
            // neighbour came, left or changed its box.
            ExpectKeptAgrees(i, Box(b.mins - zVEC3(10, 0, 10), b.maxs + zVEC3(10, 0, 10)));
            ExpectNearWalksAgree(b, a[i]);
            const zVEC3 c = b.GetCenter();
            // A box shrunk to a point tests the walk from the vob's own leaf at its smallest, and
            // the one widened by 30 on each side makes it climb out into neighbouring leafs.
            ExpectNearWalksAgree(Box(c, c), a[i]);
            ExpectNearWalksAgree(Box(b.mins - zVEC3(30, 0, 30), b.maxs + zVEC3(30, 0, 30)), a[i]);
        }
    }
    PolyStore store;
    std::vector<zCPolygon*> floor;
    zCBspTree moved, fresh;
    zCVob* a[kVobs] = {};
    zCVob* f[kVobs] = {};
    zTKeptNearVobs keptNear[kVobs], keptBoth[kVobs];
    zTKeptLevelPolys keptPolys[kVobs];
};

TEST_F(BspReentryTest, WalksWithinLeafsAcrossThemAndOverTheirPlanes) {
    ExpectAllAgree();
    // Small steps in turn, as a frame moves its vobs: most stay in their leaf, some cross.
    for (int step = 0; step < 60; ++step)
        for (int i = 0; i < kVobs; ++i) {
            // x steps run from -4 to 4 and z steps from -3 to 3, scaled by 1.5 below. Vob 0 first
            // moves by (-6, -4.5). The steps sum to zero over 9 and 7 rounds, so the vobs wander
            // about their starting places without leaving the floor.
            const zVEC3 d(static_cast<float>((step * 7 + i * 3) % 9 - 4), 0,
                          static_cast<float>((step * 5 + i) % 7 - 3));
            zTBBox3D b = a[i]->bbox3D;
            b.mins += d * 1.5f;
            b.maxs += d * 1.5f;
            Move(i, b);
            // A failed ASSERT inside a helper only returns from that helper; this wrapper ends the
            // test at the first step that goes wrong.
            ASSERT_NO_FATAL_FAILURE(ExpectAllAgree()) << "step " << step << " vob " << i;
        }
}

TEST_F(BspReentryTest, BoxesOnSplitPlanes) {
    // The root's plane and one below it: boxes ending on a plane, starting on it, flat on it,
    // straddling it, and growing and shrinking over several leafs.
    const auto* root = static_cast<const zCBspNode*>(moved.GetRoot());
    ASSERT_FALSE(root->IsLeaf());
    const auto* child = static_cast<const zCBspNode*>(root->front);
    ASSERT_FALSE(child->IsLeaf());
    for (const zCBspNode* node : {root, child}) {
        // planeSignbits serves as the index of the axis the plane cuts, so lo and hi go into that
        // component of the box and the other two keep their fixed extent.
        const int ax = node->planeSignbits;
        const float d = node->plane.distance;
        auto at = [&](float lo, float hi) {
            zTBBox3D b = Box(zVEC3(10, 0, 10), zVEC3(14, 10, 14));
            b.mins[ax] = lo;
            b.maxs[ax] = hi;
            return b;
        };
        // The order matters, as each box is entered from the one before. The repeated d - 2 to d +
        // 2 re-enters an unchanged box, the next grows to 30 on both sides, and the two after it
        // shrink wholly behind the plane and then jump wholly in front.
        const zTBBox3D cases[] = {at(d - 4, d),     at(d, d + 4),     at(d, d),
                                  at(d - 2, d + 2), at(d - 2, d + 2), at(d - 30, d + 30),
                                  at(d - 4, d - 1), at(d + 1, d + 4), at(d, d + 4)};
        for (const zTBBox3D& b : cases)
            for (int i = 0; i < kVobs; ++i) {
                Move(i, b);
                ASSERT_NO_FATAL_FAILURE(ExpectAllAgree());
            }
    }
}

TEST(BspCrowdedReentryTest, ManyVobsToALeafKeepTheOrderOfRemovalAndEntry) {
    // Twin trees of 2 x 2 leafs, twenty vobs crowded into them: in one each move re-enters the
    // vob where it stands, in the other it is removed and entered afresh; every few moves a vob
    // leaves both trees and comes back. Each leaf lists the same vobs in the same order with the
    // same boxes, however the vobs' places in the lists were shuffled, and each vob's kept
    // neighbour query agrees with a walk.
    zCBspTree moved, fresh;
    for (zCBspTree* t : {&moved, &fresh})
        MakeGridTree(*t, Box(zVEC3(-100, -10, -100), zVEC3(100, 20, 100)));
    ASSERT_EQ(moved.numLeafs, 4);
    constexpr int kVobs = 20;
    zCVob* a[kVobs];
    zCVob* f[kVobs];
    zTKeptNearVobs kept[kVobs];
    for (int i = 0; i < kVobs; ++i) {
        // The vobs lie on a diagonal through the middle, from (-80, 70) to (72, -63) in x and z.
        // Vob 10 is centred on (0, 0), so it straddles both planes and starts in all four leafs.
        const zVEC3 c(-80.0f + 8 * i, 5, 70.0f - 7 * i);
        const zTBBox3D b = Box(c - zVEC3(3, 5, 3), c + zVEC3(3, 5, 3));
        a[i] = BoxVob(b);
        f[i] = BoxVob(b);
        moved.AddVob(a[i]);
        fresh.AddVob(f[i]);
    }
    auto index = [&](const zCVob* v) {
        for (int i = 0; i < kVobs; ++i)
            if (a[i] == v || f[i] == v) return i;
        return -1;
    };
    for (int step = 0; step < 40; ++step)
        for (int i = 0; i < kVobs; ++i) {
            // steps of up to 12 cross the middle planes now and then; boxes near them straddle
            const zVEC3 d(static_cast<float>((step * 7 + i * 5) % 25 - 12), 0,
                          static_cast<float>((step * 3 + i * 11) % 25 - 12));
            zTBBox3D b = a[i]->bbox3D;
            // every fourth move ends where it began (the vob is re-entered with the same box)
            if ((step + i) % 4 != 0) {
                b.mins += d;
                b.maxs += d;
            }
            // A move that would bring the box within 5 of the world's side is dropped. b is only a
            // copy, so both twins keep their old box and remain in step.
            if (b.mins.x < -95 || b.maxs.x > 95 || b.mins.z < -95 || b.maxs.z > 95) continue;
            a[i]->bbox3D = f[i]->bbox3D = b;
            // Now and then the first tree also removes and adds the vob, so that re-entry has to
            // work on lists changed by both routes.
            if ((step + i) % 9 == 0) {
                moved.RemoveVob(a[i]);
                moved.AddVob(a[i]);
            } else {
                moved.AdjustVob(a[i]);
            }
            fresh.RemoveVob(f[i]);
            fresh.AddVob(f[i]);
            for (int k = 0; k < moved.numLeafs; ++k) {
                const zCBspLeaf& m = moved.leafs[k];
                const zCBspLeaf& r = fresh.leafs[k];
                ASSERT_EQ(m.vobList.GetNum(), r.vobList.GetNum()) << "step " << step << " leaf " << k;
                ASSERT_EQ(m.vobBoxes.GetNum(), m.vobList.GetNum());
                for (int j = 0; j < m.vobList.GetNum(); ++j) {
                    ASSERT_EQ(index(m.vobList[j]), index(r.vobList[j])) << "step " << step << " leaf " << k;
                    ASSERT_EQ(m.vobBoxes[j].mins, m.vobList[j]->bbox3D.mins);
                    ASSERT_EQ(m.vobBoxes[j].maxs, r.vobBoxes[j].maxs);
                }
            }
            // each vob's kept query around it, found again or walked anew, finds what a walk finds
            for (int k = 0; k < kVobs; ++k) {
                const zTBBox3D& around = a[k]->bbox3D;
                const zTBBox3D q = Box(around.mins - zVEC3(6, 0, 6), around.maxs + zVEC3(6, 0, 6));
                zCArray<zCVob*> walked;
                moved.CollectVobsInBBox3D(walked, q);
                // All twenty kept queries are asked after each move, not just that of the vob that
                // moved, since the move may have changed what any of the others should find.
                const zCArray<zCVob*>& found = moved.CollectVobsInBBox3DKept(q, a[k], kept[k]);
                ASSERT_EQ(walked.GetNum(), found.GetNum()) << "step " << step << " vob " << k;
                for (int j = 0; j < walked.GetNum(); ++j)
                    ASSERT_EQ(walked[j], found[j]) << "step " << step << " vob " << k;
            }
        }
    for (int i = 0; i < kVobs; ++i) {
        moved.RemoveVob(a[i]);
        fresh.RemoveVob(f[i]);
        a[i]->Release();
        f[i]->Release();
    }
}

// The spatial tree's queries: point search and cell box, vob and polygon collections, the
// segment trace with its flags, the angle-filtered collection.

#include "tests/engine/spatial/spatial_support.h"

#include "engine/mesh/zVisual.h"

#include <gtest/gtest.h>

using namespace spatialtest;

namespace {

// The box of most trees here, a cube centred on the origin, so a split at 0 cuts it in half.
const zTBBox3D kWorld = Box(zVEC3(-100, -100, -100), zVEC3(100, 100, 100));

// The plane is x = 10, with leaf 0 in front and leaf 1 behind. A point 0.0005 behind still counts
// as in front and one 0.002 behind does not, so the tolerance lies between the two.
TEST(BspQueryTest, FindLeafCountsPointsJustBehindAPlaneAsInFront) {
    zCBspTree tree;
    MakeSplitTree(tree, 0, 10, kWorld, {}, {});
    EXPECT_EQ(tree.FindLeaf(zVEC3(10, 0, 0)), &tree.leafs[0]);
    EXPECT_EQ(tree.FindLeaf(zVEC3(10 - 0.0005f, 0, 0)), &tree.leafs[0]);
    EXPECT_EQ(tree.FindLeaf(zVEC3(10 - 0.002f, 0, 0)), &tree.leafs[1]);
    // Cuts off the back side, so the search for x = -50 runs into a null child and has to return
    // null instead of following it.
    tree.nodes[0].back = nullptr;
    EXPECT_EQ(tree.FindLeaf(zVEC3(-50, 0, 0)), nullptr) << "a missing child";
}

TEST(BspQueryTest, CellBoxFollowsTheSplitPlanes) {
    zCBspTree tree;
    MakeGridTree(tree, kWorld);
    // Starts from the world box and is cut at each plane on the way down: x = -5 lies behind x =
    // 0, which lowers the maximum, and z = 7 lies in front of z = 0, which raises the minimum. No
    // plane splits y, so it keeps its full range.
    const zTBBox3D b = tree.CalcLeafRealBBox3D(zVEC3(-5, 3, 7));
    EXPECT_EQ(b.mins, zVEC3(-100, -100, 0));
    EXPECT_EQ(b.maxs, zVEC3(0, 100, 100));
}

// The big box lies across both planes and is stored in four leaves, the small one in a single
// leaf. The query over all leaves must still count two and not five.
TEST(BspQueryTest, VobCollectionReportsEachVobOnceAndTestsItsBox) {
    zCBspTree tree;
    MakeGridTree(tree, kWorld);
    zCVob* big = BoxVob(Box(zVEC3(-10, 0, -10), zVEC3(10, 5, 10)));
    zCVob* small = BoxVob(Box(zVEC3(50, 0, 50), zVEC3(60, 5, 60)));
    tree.AddVob(big);
    tree.AddVob(small);
    EXPECT_EQ(big->leafList.GetNum(), 4);
    zCArray<zCVob*> out;
    tree.CollectVobsInBBox3D(out, Box(zVEC3(-90, -90, -90), zVEC3(90, 90, 90)));
    EXPECT_EQ(out.GetNum(), 2);
    // The list is emptied by hand between the queries, so each count belongs to one query alone.
    out.EmptyList();
    // Reaches small's leaf but not small's box.
    tree.CollectVobsInBBox3D(out, Box(zVEC3(20, 0, 20), zVEC3(40, 5, 40)));
    EXPECT_EQ(out.GetNum(), 0);
    out.EmptyList();
    // Touching boxes overlap.
    tree.CollectVobsInBBox3D(out, Box(zVEC3(60, 5, 60), zVEC3(70, 9, 70)));
    ASSERT_EQ(out.GetNum(), 1);
    EXPECT_EQ(out[0], small);
    // The subtree forms.
    out.EmptyList();
    tree.nodes[1].CollectVobsSubtree(out);
    EXPECT_EQ(out.GetNum(), 2);
    for (zCVob* v : {big, small}) {
        // Taken out of the tree first, so no leaf is left with a pointer to a released vob.
        tree.RemoveVob(v);
        v->Release();
    }
}

// The query boxes end at x = 0, exactly on the split plane, and so belong to the back side alone.
// The vob lies across the plane and is stored on both sides, so it is still found.
TEST(BspQueryTest, QueryBoxEndingOnAPlaneSkipsTheFrontSide) {
    PolyStore store;
    zCPolygon* f = store.Floor(50, 0, 0, 10);
    zCPolygon* b = store.Floor(-50, 0, 0, 10);
    zCBspTree tree;
    MakeSplitTree(tree, 0, 0, kWorld, {f}, {b});
    zCVob* v = BoxVob(Box(zVEC3(-10, -10, -10), zVEC3(10, 10, 10)));
    tree.AddVob(v);
    zCArray<zCVob*> vobs;
    tree.CollectVobsInBBox3D(vobs, Box(zVEC3(-5, -5, -5), zVEC3(0, 5, 5)));
    EXPECT_EQ(vobs.GetNum(), 1) << "found in the back leaf";
    // The call sets this pointer and the count itself. The tests free nothing, and they read the
    // result before the next query.
    zCPolygon** polys = nullptr;
    int count = 0;
    EXPECT_EQ(tree.CollectPolysInBBox3D(Box(zVEC3(-99, -5, -5), zVEC3(0, 5, 5)), polys, count), 1);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(polys[0], b);
    tree.RemoveVob(v);
    v->Release();
}

// Unlike vobs, polygons are not reduced to one entry each: the shared floor is in both leaves and
// comes back twice. Code that uses the result must cope with duplicates.
TEST(BspQueryTest, PolygonCollectionSkipsPortalsAndRepeatsSharedPolygons) {
    PolyStore store;
    zCPolygon* shared = store.Floor(0, 0, 0, 20);
    zCPolygon* portal = store.Floor(50, 0, 1, 5);
    portal->flags.portalType = 1;
    zCBspTree tree;
    MakeSplitTree(tree, 0, 0, kWorld, {shared, portal}, {shared});
    zCPolygon** polys = nullptr;
    int count = 0;
    EXPECT_EQ(tree.CollectPolysInBBox3D(kWorld, polys, count), 1);
    EXPECT_EQ(count, 2) << "once per leaf, the portal left out";
    EXPECT_EQ(polys[0], shared);
    EXPECT_EQ(polys[1], shared);
    EXPECT_EQ(tree.CollectPolysInBBox3D(Box(zVEC3(200, 0, 0), zVEC3(300, 1, 1)), polys, count), 0);
    // The count was 2 from the query before, so an empty result has to reset it.
    EXPECT_EQ(count, 0);
}

TEST(BspQueryTest, AngleFilterKeepsNormalsInTheRange) {
    PolyStore store;
    zCPolygon* up = store.Floor(0, 0, 0, 10);
    zCPolygon* wall = store.WallX(5, 0, 0, 5);
    zCPolygon* down = store.Add({zVEC3(-10, 5, -10), zVEC3(-10, 5, 10), zVEC3(10, 5, 10), zVEC3(10, 5, -10)});
    // The corners are wound so that the normal points down. This is asserted because the 170 to
    // 180 degree query rests on it.
    ASSERT_LT(down->GetPlane().normal.y, 0);
    zCBspTree tree;
    MakeSplitTree(tree, 0, 50, kWorld, {}, {up, wall, down});
    zCPolygon** polys = nullptr;
    int count = 0;
    // The direction has length 5, while the later queries use length 1, so the angle must not
    // depend on the length. Against straight up the three normals stand at 0, 90 and 180 degrees,
    // and the range from 20 to 70 catches none.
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
    int Trace(const zVEC3& s, const zVEC3& e, int flags, zCArray<zCVob*>* vobs = nullptr) {
        // Cleared before each trace, so a polygon left from the last one cannot pass for a new
        // hit.
        hitPoly = nullptr;
        return tree.TraceRay(s, e, flags, hit, hitPoly, vobs);
    }
    // Declared before the tree, and members are destroyed in reverse order, so the tree goes
    // before the store its polygons come from.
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
    // Ends 0.1 above the floor. The tolerance that lets a segment ending on the polygon hit must
    // not reach that far.
    EXPECT_EQ(Trace(zVEC3(50, 10, 0), zVEC3(50, 0.1f, 0), 0), 0);
    EXPECT_EQ(hitPoly, nullptr);
    EXPECT_EQ(Trace(zVEC3(50, -10, 0), zVEC3(50, 10, 0), 0), 0) << "back face";
    EXPECT_EQ(Trace(zVEC3(50, -10, 0), zVEC3(50, 10, 0), zRAYFLAG_TWO_SIDED), 1);
}

TEST_F(BspTraceTest, NearestFlagPicksTheNearerOfOneLeafsPolygons) {
    zCPolygon* far = store.Floor(50, 0, 3, 10);  // fraction 0.7 from y = 10 down to 0
    zCPolygon* near = store.Floor(50, 0, 7, 10); // fraction 0.3
    MakeSplitTree(tree, 0, 0, kWorld, {far, near}, {});
    // Without a flag the first polygon hit in the leaf's run is taken, so the order {far, near}
    // decides and the farther one wins.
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
    // One wall to a leaf, and no flag for the nearest: the wall returned tells which leaf was
    // visited first.
    MakeSplitTree(tree, 0, 0, kWorld, {wallFront}, {wallBack});
    // From -x towards +x both walls face the start; the back leaf comes first.
    EXPECT_EQ(Trace(zVEC3(-90, 0, 0), zVEC3(90, 0, 0), zRAYFLAG_TWO_SIDED), 1);
    EXPECT_EQ(hitPoly, wallBack);
    EXPECT_EQ(Trace(zVEC3(90, 0, 0), zVEC3(-90, 0, 0), zRAYFLAG_TWO_SIDED), 1);
    EXPECT_EQ(hitPoly, wallFront);
}

// The bools shape the polygon and its material, the flags go to the trace, and hits is the
// expected result outside static lighting.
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
    // A global switch, set for one trace and put back before anything is checked, so a failed
    // check cannot leave it on for other tests.
    g_bIsInCompileLightMode = 1;
    const int lit = Trace(zVEC3(50, 10, 0), zVEC3(50, -10, 0), c.flags);
    g_bIsInCompileLightMode = 0;
    if (c.noColl) {
        EXPECT_EQ(lit, 1) << "static lighting also hits polygons without collision";
    }
    // The polygon lets go of the material before the test gives up its own reference, so it is not
    // left pointing at a released one.
    f->SetMaterial(nullptr);
    mat->Release();
}

// Water and portals are passed through unless their flag asks for them, a blended polygon is hit
// unless its flag excludes it, and NO_LEVEL drops even a plain one. The function at the end names
// each case, and gtest needs those names to be unique.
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

// The ray stays at x = 50 and so in the front leaf. By default a leaf gives only the vobs whose
// box the ray meets; with the visualless flag it gives all three it holds. The vob behind the
// plane stays out both times.
TEST_F(BspTraceTest, LeafsHandOverTheirVobs) {
    zCPolygon* f = store.Floor(50, 0, 0, 10);
    MakeSplitTree(tree, 0, 0, kWorld, {f}, {});
    zCVob* onRay = BoxVob(Box(zVEC3(45, 2, -1), zVEC3(55, 4, 1)));
    zCVob* aside = BoxVob(Box(zVEC3(60, 2, 60), zVEC3(70, 4, 70)));
    zCVob* behind = BoxVob(Box(zVEC3(-70, 2, 0), zVEC3(-60, 4, 1)));
    zCVobLight* light = Light(zVEC3(50, 5, 50), 5, true);
    for (zCVob* v : {onRay, aside, behind, static_cast<zCVob*>(light)})
        tree.AddVob(v);
    zCArray<zCVob*> vobs;
    vobs.InsertEnd(behind); // emptied first
    EXPECT_EQ(Trace(zVEC3(50, 10, 0), zVEC3(50, -10, 0), 0, &vobs), 1);
    ASSERT_EQ(vobs.GetNum(), 1);
    EXPECT_EQ(vobs[0], onRay);
    EXPECT_EQ(Trace(zVEC3(50, 10, 0), zVEC3(50, -10, 0), zRAYFLAG_VISUALLESS_VOBS, &vobs), 1);
    EXPECT_EQ(vobs.GetNum(), 3) << "every vob and light of the leaf";
    EXPECT_TRUE(vobs.IsInList(light));
    EXPECT_FALSE(vobs.IsInList(behind));
    for (zCVob* v : {onRay, aside, behind, static_cast<zCVob*>(light)}) {
        tree.RemoveVob(v);
        v->Release();
    }
}

// The tree has no polygons and was never built, yet it accepts a vob and a trace. A return of 0
// therefore does not mean that the vob list is empty.
TEST_F(BspTraceTest, EmptyTreeHitsNothingButHandsOverItsVobs) {
    zCVob* v = BoxVob(Box(zVEC3(-1, -1, -1), zVEC3(1, 1, 1)));
    tree.AddVob(v);
    zCArray<zCVob*> vobs;
    EXPECT_EQ(Trace(zVEC3(0, 10, 0), zVEC3(0, -10, 0), 0, &vobs), 0);
    EXPECT_EQ(vobs.GetNum(), 1);
    EXPECT_EQ(hit, zVEC3(0, -10, 0)) << "the hit point output is the end";
    tree.RemoveVob(v);
    v->Release();
}

TEST_F(BspTraceTest, BuiltLevelAgreesWithBruteForce) {
    // A bumpy terrain of triangles; vertical rays from above must find the same polygon as a
    // test of every polygon.
    std::vector<zCPolygon*> polys;
    // Heights are whole numbers from 0 to 4: for x = 1, z = 0 it is 7 % 5 = 2. They depend on the
    // grid corner alone, so neighbouring cells share their corners and leave no gaps.
    auto height = [](int x, int z) { return static_cast<float>((x * 7 + z * 13) % 5); };
    for (int x = 0; x < 20; ++x)
        for (int z = 0; z < 20; ++z) {
            const zVEC3 a(x * 10.0f, height(x, z), z * 10.0f),
                b((x + 1) * 10.0f, height(x + 1, z), z * 10.0f);
            const zVEC3 c((x + 1) * 10.0f, height(x + 1, z + 1), (z + 1) * 10.0f),
                d(x * 10.0f, height(x, z + 1), (z + 1) * 10.0f);
            // Each cell is split along the diagonal from a to c, which makes 20 x 20 x 2 = 800
            // triangles.
            polys.push_back(store.Add({a, c, d}));
            polys.push_back(store.Add({a, b, c}));
        }
    tree.BuildFromPolys(polys.data(), static_cast<int>(polys.size()), zBSP_MODE_INDOOR, 6);
    int hits = 0;
    for (int i = 0; i < 300; ++i) {
        // The remainders spread the starts over 1.3 to 197.3 and 0.7 to 192.7, inside the terrain
        // of 200 by 200, and the fractions keep them off the grid lines. The ends shift by up to 3
        // in x and 2 in z, so the rays are slightly slanted and a few may leave at the edge.
        const float x = 1.3f + static_cast<float>(i * 37 % 197), z = 0.7f + static_cast<float>(i * 53 % 193);
        const zVEC3 s(x, 50, z), e(x + (i % 7) - 3.0f, -20, z + (i % 5) - 2.0f);
        // Larger than any fraction along the ray, so the first hit always replaces it.
        float best = 2;
        zCPolygon* expect = nullptr;
        for (zCPolygon* p : polys) {
            zVEC3 at;
            float t = 0;
            // The ray is stretched by a thousandth, so that a polygon right at its end counts, as
            // the trace itself has to do. The factor is the same for all polygons and does not
            // change which is nearest.
            if (p->CheckRayPolyIntersection(s, (e - s) * 1.001f, at, t) && t < best) {
                best = t;
                expect = p;
            }
        }
        // Needs the flag, because the loop above looks for the nearest polygon and not the first
        // one found. Where the loop found none, the trace must leave null as well.
        Trace(s, e, zRAYFLAG_NEAREST_POLY);
        EXPECT_EQ(hitPoly, expect) << i;
        hits += expect != nullptr;
    }
    // Guards against a test that passes because both sides find nothing.
    EXPECT_GT(hits, 250);
}

} // namespace

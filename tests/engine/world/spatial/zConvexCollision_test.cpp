// Convex primitives, their collision search, the gap along an axis and the pair cache.
#include "tests/engine/world/spatial/collision_support.h"

#include "engine/world/spatial/zConvexCollision.h"

#include <cmath>

using namespace colltest;

namespace {

zMAT4 At(const zVEC3& p) {
    zMAT4 m = zMAT4::s_identity;
    m.SetTranslation(p);
    return m;
}

zTBBox3D Box(const zVEC3& mins, const zVEC3& maxs) {
    zTBBox3D b;
    b.mins = mins;
    b.maxs = maxs;
    return b;
}

// The pair cache is static and outlives a test, so it is cleared on both sides of each one. The
// cache member belongs to the fixture object, which is built anew per test, and so starts out
// empty.
class ConvexTest : public ::testing::Test {
protected:
    void SetUp() override { zCConvexPrimitive::S_ClearCache(); }
    void TearDown() override { zCConvexPrimitive::S_ClearCache(); }
    zCConvexPrimitive* sphere = &zCConvexPrimitiveUnitSphere::s_unitSphere;
    zCConvexCollisionCache cache;
};

TEST_F(ConvexTest, SpheresApartAreSeparatedByTheCentreAxisWithoutSearching) {
    // The counters are static and keep running across tests, so the checks compare differences and
    // not absolute values.
    unsigned int calls0, it0, calls1, it1;
    zCConvexPrimitive::S_GetStatistics(calls0, it0);
    zVEC3 contact, axis;
    float distance = 0;
    EXPECT_EQ(zCConvexPrimitive::CheckCollision(sphere, sphere, At(zVEC3()), At(zVEC3(3, 0, 0)), &cache,
                                                contact, distance, axis),
              0);
    // The centres are 3 apart and each radius is 1, which leaves a gap of 1.
    EXPECT_FLOAT_EQ(distance, 1);
    EXPECT_EQ(axis, zVEC3(1, 0, 0));
    EXPECT_EQ(cache.axis, zVEC3(1, 0, 0)) << "an empty cache takes the centre axis";
    zCConvexPrimitive::S_GetStatistics(calls1, it1);
    EXPECT_EQ(calls1, calls0 + 1);
    EXPECT_EQ(it1, it0) << "no loop iteration";
}

TEST_F(ConvexTest, OverlappingSpheresReportPenetrationAndContact) {
    zVEC3 contact, axis;
    float distance = 0;
    EXPECT_EQ(zCConvexPrimitive::CheckCollision(sphere, sphere, At(zVEC3()), At(zVEC3(1, 0, 0)), &cache,
                                                contact, distance, axis),
              1);
    // A negative distance is the penetration depth: centres 1 apart less two radii of 1 give -1.
    // The contact lies midway between the centres, at 0.5.
    EXPECT_NEAR(distance, -1, 1e-5f);
    EXPECT_NEAR(axis.x, 1, 1e-5f);
    EXPECT_NEAR(contact.x, 0.5f, 1e-5f);
    EXPECT_NEAR(contact.y, 0, 1e-5f);

    // the same centre: the search starts from the vertical
    zCConvexCollisionCache fresh;
    EXPECT_EQ(zCConvexPrimitive::CheckCollision(sphere, sphere, At(zVEC3()), At(zVEC3()), &fresh, contact,
                                                distance, axis),
              1);
    // Equal centres give no centre axis, so the vertical stands in for it. The depth is then both
    // radii, hence -2.
    EXPECT_EQ(fresh.axis, zVEC3(0, 1, 0));
    EXPECT_NEAR(distance, -2, 1e-5f);
}

TEST_F(ConvexTest, AStaleCacheAxisStillFindsTheSeparation) {
    // The cached axis points sideways; the search must not call two apart ellipsoids touching.
    zCConvexPrimitiveEllipsoid a(Box(zVEC3(-40, 0, -40), zVEC3(40, 180, 40)), 1);
    a.UpdateBBox();
    // Along z the two overlap by 80, so this axis cannot separate them. Along x the radii of 40
    // leave a gap of 20 between centres 100 apart, and the search has to turn to it.
    cache.axis = zVEC3(0, 0, 1);
    zVEC3 contact, axis;
    float distance = 0;
    const int hit = zCConvexPrimitive::CheckCollision(&a, &a, At(zVEC3()), At(zVEC3(100, 0, 0)), &cache,
                                                      contact, distance, axis);
    EXPECT_EQ(hit, 0);
    EXPECT_GT(distance, 0);
    // Centres 60 apart overlap by 20 along x. The call starts from the axis the previous one left
    // in the cache, and the result must still point from the first body to the second.
    EXPECT_EQ(zCConvexPrimitive::CheckCollision(&a, &a, At(zVEC3()), At(zVEC3(60, 0, 0)), &cache, contact,
                                                distance, axis),
              1);
    EXPECT_GT(axis.x, 0.9f) << "from the first to the second";
}

TEST_F(ConvexTest, DistanceAlongAnAxisFollowsTheTransforms) {
    zCConvexPrimitiveEllipsoid e(Box(zVEC3(-10, -20, -30), zVEC3(10, 20, 30)), 0);
    zVEC3 mid, diff;
    // Centres 100 apart less a z radius of 30 on both sides leave 40, and the middle of the gap is
    // at 50.
    EXPECT_NEAR(
        zCConvexPrimitive::Distance(&e, &e, At(zVEC3()), At(zVEC3(0, 0, 100)), zVEC3(0, 0, 1), mid, diff), 40,
        1e-3f);
    EXPECT_NEAR(mid.z, 50, 1e-3f);
    // turned a quarter about y, the first one's 30 cm radius lies along x
    zMAT4 turned = Alg_Rotation3D(zVEC3(0, 1, 0), 90);
    // Only the first transform is turned, so the radii along x differ, 30 and 10, and the gap is
    // 60. Applying one transform to both would give 40 or 80.
    EXPECT_NEAR(zCConvexPrimitive::Distance(&e, &e, turned, At(zVEC3(100, 0, 0)), zVEC3(1, 0, 0), mid, diff),
                100 - 30 - 10, 1e-2f);
}

TEST_F(ConvexTest, EllipsoidSnapsCloseRadiiAndUpdatesItsBox) {
    // With the second constructor argument set to 1, side radii of 40 and 50 are close enough to
    // be replaced by their mean, 45, which makes the body symmetric about y. Radii of 20 and 50
    // are too far apart and stay.
    const struct {
        zTBBox3D box;
        zVEC3 radii;
        int symmetric;
    } cases[] = {
        {Box(zVEC3(-40, 0, -50), zVEC3(40, 180, 50)), zVEC3(45, 90, 45), 1},
        {Box(zVEC3(-20, 0, -50), zVEC3(20, 180, 50)), zVEC3(20, 90, 50), 0},
    };
    for (const auto& c : cases) {
        zCConvexPrimitiveEllipsoid e(c.box, 1);
        EXPECT_EQ(e.scale, c.radii);
        EXPECT_EQ(e.trans, zVEC3(0, 90, 0));
        // A marker value; it is replaced by the symmetry axis when there is one, and is not
        // examined otherwise.
        zVEC3 axis(7, 7, 7);
        EXPECT_EQ(e.SymetryRotation(axis), c.symmetric);
        if (c.symmetric) {
            EXPECT_EQ(axis, zVEC3(0, 1, 0));
        }
        EXPECT_EQ(e.SymetrySphere(), 0);
    }
    // With 0 as the second argument the radii 40 and 45 are kept as given, which the box checks
    // below depend on.
    zCConvexPrimitiveEllipsoid e(Box(zVEC3(-40, 0, -45), zVEC3(40, 180, 45)), 0);
    EXPECT_EQ(e.bbox.maxs, zVEC3()) << "no box before UpdateBBox";
    e.UpdateBBox();
    EXPECT_EQ(e.bbox.mins, zVEC3(-40, 0, -45));
    EXPECT_EQ(e.bbox.maxs, zVEC3(40, 180, 45));
    EXPECT_TRUE(e.PointIsInLocal(zVEC3(0, 170, 0)));
    // This point is inside the bounding box but outside the ellipsoid, so a mere box test would
    // wrongly accept it.
    EXPECT_FALSE(e.PointIsInLocal(zVEC3(39, 10, 40)));
    zVEC3 c;
    e.GetCenterLocal(c);
    EXPECT_EQ(c, zVEC3(0, 90, 0));
    zVEC3 top;
    e.PointNearestToPlaneLocal(zVEC3(0, 1, 0), top);
    EXPECT_NEAR(top.y, 180, 1e-3f);
}

TEST_F(ConvexTest, PairCacheIsSharedAndOrientedByTheCallersOrder) {
    // The integers' values are not used; their addresses serve as the keys of the pairs.
    int p = 0, q = 0;
    zCConvexCollisionCache* first = zCConvexPrimitive::GetCache(&p, &q);
    EXPECT_EQ(first->axis, zVEC3()) << "a new entry is empty";
    first->axis = zVEC3(1, 0, 0);
    zCConvexCollisionCache* second = zCConvexPrimitive::GetCache(&q, &p);
    EXPECT_EQ(second, first);
    // Both callers get the same entry, and its axis is flipped in place when the order changes. A
    // pointer kept from an earlier call therefore sees the axis in the order of the latest
    // GetCache call.
    EXPECT_EQ(second->axis, zVEC3(-1, 0, 0));
    EXPECT_EQ(zCConvexPrimitive::GetCache(&q, &p)->axis, zVEC3(-1, 0, 0)) << "not negated twice";
    EXPECT_EQ(zCConvexPrimitive::GetCache(&p, &q)->axis, zVEC3(1, 0, 0));
    int r = 0;
    EXPECT_NE(zCConvexPrimitive::GetCache(&p, &r), first);
}

TEST_F(ConvexTest, StatisticsAreLoggedWhenTheCallCountDoublesAndTheLevelAllows) {
    unsigned int calls = 0, iterations = 0;
    zCConvexPrimitive::S_GetStatistics(calls, iterations);
    // run up to the next power-of-two threshold at or above 1024
    unsigned int threshold = 1024;
    while (threshold <= calls)
        threshold *= 2;
    zVEC3 contact, axis;
    float distance;
    for (unsigned int i = calls; i < threshold; ++i)
        zCConvexPrimitive::CheckCollision(sphere, sphere, At(zVEC3()), At(zVEC3(3, 0, 0)), &cache, contact,
                                          distance, axis);
    {
        LogCapture log;
        zerr.SetFilterLevel(3);
        zCConvexPrimitive::CheckCollision(sphere, sphere, At(zVEC3()), At(zVEC3(3, 0, 0)), &cache, contact,
                                          distance, axis);
        EXPECT_EQ(log.Count("Collision staticstics"), 0) << "below level 4 nothing is written";
    }
    // The quiet call above was number threshold + 1, so threshold - 1 more bring the count to
    // twice the threshold.
    for (unsigned int i = threshold + 1; i < threshold * 2; ++i)
        zCConvexPrimitive::CheckCollision(sphere, sphere, At(zVEC3()), At(zVEC3(3, 0, 0)), &cache, contact,
                                          distance, axis);
    LogCapture log;
    zerr.SetFilterLevel(4);
    zCConvexPrimitive::CheckCollision(sphere, sphere, At(zVEC3()), At(zVEC3(3, 0, 0)), &cache, contact,
                                      distance, axis);
    // The message appears on the call after the count is reached and names the count before that
    // call: 2048 when the threshold was 1024. The spelling is part of the text being matched.
    EXPECT_EQ(log.Count("M: Collision staticstics: number of calls: " + std::to_string(threshold * 2)), 1);
}

} // namespace

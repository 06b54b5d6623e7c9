// The ray cache: candidate lists per leaf, skipping repeated rays, chain order, teardown, and
// agreement with the uncached trace.

#include "tests/engine/world/spatial/spatial_support.h"

#include "engine/base/zRandom.h"
#include "engine/mesh/zVisual.h"
#include "engine/world/spatial/zRayCache.h"

#include <gtest/gtest.h>

using namespace spatialtest;

namespace {

const zTBBox3D kWorld = Box(zVEC3(-100, -100, -100), zVEC3(100, 100, 100));

// A tree with two leafs, one on each side of x = 0. Leaf 0 in front holds two polygons and leaf 1
// behind holds one, and the element counts and skip counts in the tests follow from this.
class RayCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        front = store.Floor(50, 0, 0, 20);
        back = store.Floor(-50, 0, 0, 20);
        // The second polygon in the front leaf lies off the rays used here. It is there so that a
        // leaf has a candidate besides the one that is hit.
        MakeSplitTree(tree, 0, 0, kWorld, {front, store.Floor(80, 80, 0, 5)}, {back});
    }
    // The cache is installed before each trace because the tree uses it for one trace only; null
    // gives an uncached trace. The last hit is cleared first, so a miss cannot show the polygon of
    // an earlier trace.
    int Trace(zCRayCache* cache, const zVEC3& s, const zVEC3& e, int flags = 0) {
        zCBspTree::SetRayCache(cache);
        hitPoly = nullptr;
        return tree.TraceRay(s, e, flags, hit, hitPoly, nullptr);
    }
    PolyStore store;
    zCBspTree tree;
    zCPolygon* front = nullptr;
    zCPolygon* back = nullptr;
    zVEC3 hit;
    zCPolygon* hitPoly = nullptr;
};

TEST_F(RayCacheTest, FirstTraceRecomputesAndARepeatSkipsWithTheSameHit) {
    zCRayCache cache;
    ASSERT_EQ(Trace(&cache, zVEC3(50, 10, 1), zVEC3(50, -10, 1)), 1);
    EXPECT_EQ(hitPoly, front);
    EXPECT_EQ(zCRayCache::GetNumRecomputed(), 2) << "every polygon of the leaf";
    EXPECT_EQ(zCRayCache::GetNumSkipped(), 0);
    // Copied because the next trace writes to the same member.
    const zVEC3 first = hit;
    ASSERT_EQ(Trace(&cache, zVEC3(50, 10, 1), zVEC3(50, -10, 1)), 1);
    EXPECT_EQ(hitPoly, front);
    EXPECT_EQ(hit, first);
    // The counters describe the last trace only. The repeat reports 0 recomputed and 2 skipped,
    // not sums over both traces, and its effort is 0 since no candidate was computed again.
    EXPECT_EQ(zCRayCache::GetNumRecomputed(), 0);
    EXPECT_EQ(zCRayCache::GetNumSkipped(), 2);
    EXPECT_FLOAT_EQ(zCRayCache::LastTraceRayEffort(), 0.0f);
}

TEST_F(RayCacheTest, ChainFollowsTheLeafsTheRayTested) {
    zCRayCache cache;
    // Crosses from the back leaf into the front leaf without a hit.
    Trace(&cache, zVEC3(-90, 5, 0), zVEC3(90, 5, 0));
    ASSERT_EQ(cache.GetNumElements(), 2);
    // The ray starts at x = -90, so the back leaf comes first. The chain lists leafs in the order
    // the ray meets them.
    EXPECT_EQ(cache.GetElementLeaf(0), &tree.leafs[1]);
    EXPECT_EQ(cache.GetElementLeaf(1), &tree.leafs[0]);
    // The same leafs in the same order keep the chain.
    Trace(&cache, zVEC3(-90, 6, 0), zVEC3(90, 6, 0));
    EXPECT_EQ(cache.GetNumElements(), 2);
    EXPECT_EQ(cache.GetElementLeaf(0), &tree.leafs[1]);
    // A ray that only reaches the front leaf: a new element in front, the rest cut behind it.
    Trace(&cache, zVEC3(90, 5, 0), zVEC3(10, 5, 0));
    ASSERT_EQ(cache.GetNumElements(), 1);
    EXPECT_EQ(cache.GetElementLeaf(0), &tree.leafs[0]);
    // A ray that tests no leaf leaves the chain alone.
    Trace(&cache, zVEC3(0, 500, 0), zVEC3(0, 600, 0));
    EXPECT_EQ(cache.GetNumElements(), 1);
    // The reverse direction: the back leaf now comes second, reached one place later.
    Trace(&cache, zVEC3(90, 5, 0), zVEC3(-90, 5, 0));
    // The front leaf left over from the earlier ray still matches as the first one, so only the
    // back leaf is added behind it.
    ASSERT_EQ(cache.GetNumElements(), 2);
    EXPECT_EQ(cache.GetElementLeaf(0), &tree.leafs[0]);
    EXPECT_EQ(cache.GetElementLeaf(1), &tree.leafs[1]);
}

TEST_F(RayCacheTest, CacheServesOneTraceOnly) {
    zCRayCache cache;
    Trace(&cache, zVEC3(50, 10, 1), zVEC3(50, -10, 1));
    ASSERT_EQ(cache.GetNumElements(), 1);
    hitPoly = nullptr;
    // Calls the tree directly, because Trace would install a cache again.
    EXPECT_EQ(tree.TraceRay(zVEC3(-50, 10, 1), zVEC3(-50, -10, 1), 0, hit, hitPoly, nullptr), 1);
    EXPECT_EQ(hitPoly, back);
    EXPECT_EQ(cache.GetNumElements(), 1) << "the second trace ran uncached";
}

TEST_F(RayCacheTest, CachedTestSeesFrontFacesOnly) {
    zCRayCache cache;
    // The ray comes from below and meets the back of the floor. Even with the two-sided flag the
    // cached trace misses it while the uncached one hits, so a caller who needs back faces must
    // trace without a cache.
    EXPECT_EQ(Trace(&cache, zVEC3(50, -10, 1), zVEC3(50, 10, 1), zRAYFLAG_TWO_SIDED), 0);
    EXPECT_EQ(Trace(nullptr, zVEC3(50, -10, 1), zVEC3(50, 10, 1), zRAYFLAG_TWO_SIDED), 1);
}

TEST_F(RayCacheTest, DestroyingACachedLeafDropsOnlyItsElements) {
    zCRayCache a, b;
    Trace(&a, zVEC3(-90, 5, 0), zVEC3(90, 5, 0));
    Trace(&b, zVEC3(50, 10, 1), zVEC3(50, -10, 1));
    ASSERT_EQ(a.GetNumElements(), 2);
    ASSERT_EQ(b.GetNumElements(), 1);
    zCBspLeaf* gone = &tree.leafs[0];
    // Removes the leaf from every cache: a keeps its back leaf, while b held only this leaf and
    // ends up empty. The tree still owns the leaf, so its reference count can be read afterwards.
    zCRayCache::NodeDeleted(gone);
    ASSERT_EQ(a.GetNumElements(), 1);
    EXPECT_EQ(a.GetElementLeaf(0), &tree.leafs[1]);
    EXPECT_EQ(b.GetNumElements(), 0);
    EXPECT_EQ(gone->polyPlueckerRefCtr, 0) << "no reference is left behind";
    // Leaf teardown goes the same way.
    tree.DisposeTree();
    // Destroying the tree drops the remaining elements too, so a cache may outlive the tree it was
    // used on.
    EXPECT_EQ(a.GetNumElements(), 0);
}

TEST_F(RayCacheTest, IdleCachesArePurgedOneElementAtATime) {
    zCRayCache idle, busy;
    Trace(&idle, zVEC3(-90, 5, 0), zVEC3(90, 5, 0));
    ASSERT_EQ(idle.GetNumElements(), 2);
    // While the idle cache is among the last 100 users it keeps its chain.
    for (int i = 0; i < 98; ++i)
        Trace(&busy, zVEC3(50, 10, 1), zVEC3(50, -10, 1));
    EXPECT_EQ(idle.GetNumElements(), 2);
    EXPECT_EQ(busy.GetNumElements(), 1) << "a recent user is never purged";
    for (int i = 0; i < 200; ++i)
        Trace(&busy, zVEC3(50, 10, 1), zVEC3(50, -10, 1));
    // The 200 further traces push the idle cache out of the last 100 users and leave enough purge
    // steps to take both of its elements.
    EXPECT_EQ(idle.GetNumElements(), 0);
    EXPECT_EQ(busy.GetNumElements(), 1);
}

TEST_F(RayCacheTest, JitteredRaysAgreeWithTheUncachedTrace) {
    // A level of many small polygons; a family of nearly equal rays, cached and not.
    PolyStore level;
    std::vector<zCPolygon*> polys;
    // Each of the 144 cells of 10 x 10 becomes two triangles, 288 in all, at base heights from 0
    // to 3, so nearby rays often change from one polygon to another.
    for (int x = 0; x < 12; ++x)
        for (int z = 0; z < 12; ++z) {
            const float y = static_cast<float>((x * 3 + z) % 4);
            polys.push_back(
                level.Add({zVEC3(x * 10.0f, y, z * 10.0f), zVEC3(x * 10.0f + 10, y + 1, z * 10.0f + 10),
                           zVEC3(x * 10.0f, y, z * 10.0f + 10)}));
            polys.push_back(
                level.Add({zVEC3(x * 10.0f, y, z * 10.0f), zVEC3(x * 10.0f + 10, y + 1, z * 10.0f),
                           zVEC3(x * 10.0f + 10, y + 1, z * 10.0f + 10)}));
        }
    zCBspTree big;
    big.BuildFromPolys(polys.data(), static_cast<int>(polys.size()), zBSP_MODE_INDOOR, 5);
    // A fixed seed makes the family of rays repeatable, so a failure at step i can be found again.
    zSRand(7);
    zCRayCache cache;
    zVEC3 s(5, 30, 5), e(60, -10, 70);
    int hits = 0, skippedTraces = 0;
    for (int i = 0; i < 400; ++i) {
        auto jitter = [](float amount) { return zRandF2() * 0.5f * amount; };
        // The offsets add up, so the ray wanders slowly over the level. Each ray is close to the
        // one before it, which is the case the cache is meant for.
        s += zVEC3(jitter(0.4f), jitter(0.1f), jitter(0.4f));
        e += zVEC3(jitter(0.4f), jitter(0.1f), jitter(0.4f));
        zVEC3 h1, h2;
        zCPolygon* p1 = nullptr;
        zCPolygon* p2 = nullptr;
        const int r1 = big.TraceRay(s, e, zRAYFLAG_NEAREST_POLY, h1, p1, nullptr);
        // Installed between the two traces because the next trace uses it up; set any earlier, it
        // would serve the trace meant to run without it.
        zCBspTree::SetRayCache(&cache);
        const int r2 = big.TraceRay(s, e, zRAYFLAG_NEAREST_POLY, h2, p2, nullptr);
        ASSERT_EQ(r1, r2) << i;
        EXPECT_EQ(p1, p2) << i;
        // The hit points are compared only after a hit, and then for exact equality: the cache may
        // save work but must not change the result.
        if (r1) {
            EXPECT_EQ(h1, h2) << i;
        }
        hits += r1;
        skippedTraces += zCRayCache::GetNumSkipped() > 0;
    }
    // Guards against an empty success, since rays that all miss or never reuse a candidate would
    // agree as well.
    EXPECT_GT(hits, 200);
    EXPECT_GT(skippedTraces, 100) << "nearby rays reuse candidates";
}

} // namespace

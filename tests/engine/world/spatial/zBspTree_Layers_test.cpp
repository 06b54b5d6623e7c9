// Traces through a level of two floors, one 2000 below the other, with the tree built over
// both: from above, every trace form (tree and world, first and nearest hit, with and without a
// ray cache) must stop at the upper floor; from between the floors, the lower floor is the one
// below and the upper one is only met from its back.

#include "engine/mesh/zVisual.h"
#include "engine/world/spatial/zRayCache.h"
#include "engine/world/zWorld.h"
#include "tests/engine/world/spatial/level_support.h"
#include "tests/engine/world/spatial/spatial_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr float kUpperY = 0;
constexpr float kLowerY = -2000;

// How the level is laid out and built: tiles per side, leaf size of the build, and whether the
// lower floor's polygons come first in the build list.
struct LayoutCase {
    const char* name;
    int tiles;
    int maxLeafPolys;
    bool lowerFirst;
};
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

// One trace: first or nearest hit, through the tree or the world, with or without a cache.
struct TraceForm {
    bool nearest;
    bool world;
    bool cached;
    std::string Name() const {
        return std::string(world ? "world " : "tree ") + (nearest ? "nearest" : "first") +
               (cached ? " cached" : "");
    }
};

const TraceForm kForms[] = {
    {false, false, false}, {true, false, false}, {false, false, true}, {true, false, true},
    {false, true, false},  {true, true, false},  {false, true, true},  {true, true, true},
};

class BspLayersTest : public ::testing::TestWithParam<LayoutCase> {
protected:
    void SetUp() override {
        const LayoutCase& c = GetParam();
        upper = leveltest::MakeFloorMesh(c.tiles, kUpperY, "UPPER");
        lower = leveltest::MakeFloorMesh(c.tiles, kLowerY, "LOWER");
        upper->CreateListsFromArrays();
        lower->CreateListsFromArrays();
        std::vector<zCPolygon*> polys(upper->polyList, upper->polyList + upper->numPoly);
        polys.insert(c.lowerFirst ? polys.begin() : polys.end(), lower->polyList,
                     lower->polyList + lower->numPoly);
        world = std::make_unique<zCWorld>();
        world->GetBspTree().BuildFromPolys(polys.data(), static_cast<int>(polys.size()), zBSP_MODE_INDOOR,
                                           c.maxLeafPolys);
        half = 50.0f * static_cast<float>(c.tiles);
    }
    void TearDown() override {
        caches.clear();
        world.reset();
        upper->Release();
        lower->Release();
    }

    bool IsUpper(const zCPolygon* p) const {
        return p && std::find(upper->polyList, upper->polyList + upper->numPoly, p) !=
                        upper->polyList + upper->numPoly;
    }
    bool IsLower(const zCPolygon* p) const {
        return p && std::find(lower->polyList, lower->polyList + lower->numPoly, p) !=
                        lower->polyList + lower->numPoly;
    }

    // Traces start .. end in the given form; the cache of a form lives across its traces, as a
    // character's probe cache does.
    int Trace(const TraceForm& f, const zVEC3& start, const zVEC3& end, int extraFlags = 0) {
        zCRayCache* cache = nullptr;
        if (f.cached) {
            const std::size_t slot = (f.world ? 2u : 0u) + (f.nearest ? 1u : 0u);
            if (caches.size() <= slot) caches.resize(slot + 1);
            if (!caches[slot]) caches[slot] = std::make_unique<zCRayCache>();
            cache = caches[slot].get();
        }
        hitPoly = nullptr;
        hit = zVEC3(-1, -1, -1);
        if (f.world) {
            const int flags = zRAYFLAG_NO_VOBS | extraFlags;
            const zVEC3 ray = end - start;
            int r = 0;
            if (f.cached)
                r = f.nearest ? world->TraceRayNearestHitCache(start, ray, static_cast<zCVob*>(nullptr),
                                                               flags, cache)
                              : world->TraceRayFirstHitCache(start, ray, static_cast<zCVob*>(nullptr), flags,
                                                             cache);
            else
                r = f.nearest ? world->TraceRayNearestHit(start, ray, static_cast<zCVob*>(nullptr), flags)
                              : world->TraceRayFirstHit(start, ray, static_cast<zCVob*>(nullptr), flags);
            hitPoly = world->traceRayReport.hitPoly;
            hit = world->traceRayReport.hitPoint;
            return r;
        }
        if (cache) zCBspTree::SetRayCache(cache);
        const int flags = (f.nearest ? zRAYFLAG_NEAREST_POLY : 0) | extraFlags;
        return world->GetBspTree().TraceRay(start, end, flags, hit, hitPoly, nullptr);
    }

    // Points spread over the floor, none on a tile edge.
    std::vector<zVEC3> Spots(float y) const {
        std::vector<zVEC3> out;
        for (int i = 0; i < 12; ++i) {
            const float u = -half + 3.7f + static_cast<float>((i * 37) % 97) / 97.0f * (2 * half - 7.4f);
            const float v = -half + 1.3f + static_cast<float>((i * 61) % 89) / 89.0f * (2 * half - 2.6f);
            out.emplace_back(u, y, v);
        }
        return out;
    }

    zCMesh* upper = nullptr;
    zCMesh* lower = nullptr;
    std::unique_ptr<zCWorld> world;
    std::vector<std::unique_ptr<zCRayCache>> caches;
    float half = 0;
    zVEC3 hit;
    zCPolygon* hitPoly = nullptr;
};

TEST_P(BspLayersTest, NoLeafHoldsBothFloors) {
    // The leaf test takes polygons in list order, so a leaf that holds both floors could answer
    // with the lower one although the segment meets the upper one first.
    const zCBspTree& tree = world->GetBspTree();
    for (int i = 0; i < tree.numLeafs; ++i) {
        const zCBspLeaf& leaf = tree.leafs[i];
        bool up = false, down = false;
        for (int k = 0; k < leaf.numPolys; ++k) {
            up = up || IsUpper(leaf.polyList[k]);
            down = down || IsLower(leaf.polyList[k]);
        }
        EXPECT_FALSE(up && down) << "leaf " << i;
    }
}

TEST_P(BspLayersTest, TracesFromAboveStopAtTheUpperFloor) {
    for (const TraceForm& f : kForms)
        for (const zVEC3& p : Spots(kUpperY)) {
            // Straight down through both floors, ending on the lower one, and a slanted ray.
            const struct {
                zVEC3 start, end;
            } rays[] = {{p + zVEC3(0, 100, 0), p + zVEC3(0, kLowerY - kUpperY, 0)},
                        {p + zVEC3(0, 10, 0), p + zVEC3(0, kLowerY - kUpperY - 500, 0)},
                        {p + zVEC3(-3, 400, 2), p + zVEC3(6, -2400, -4)}};
            for (const auto& r : rays) {
                SCOPED_TRACE(f.Name() + " from (" + std::to_string(r.start.x) + ", " +
                             std::to_string(r.start.y) + ", " + std::to_string(r.start.z) + ")");
                ASSERT_EQ(Trace(f, r.start, r.end), 1);
                EXPECT_TRUE(IsUpper(hitPoly));
                EXPECT_NEAR(hit.y, kUpperY, 0.01f);
                // The point where the segment crosses the floor.
                const float t = (kUpperY - r.start.y) / (r.end.y - r.start.y);
                EXPECT_NEAR(hit.x, r.start.x + (r.end.x - r.start.x) * t, 0.01f);
                EXPECT_NEAR(hit.z, r.start.z + (r.end.z - r.start.z) * t, 0.01f);
            }
        }
}

TEST_P(BspLayersTest, TracesFromBetweenTheFloors) {
    for (const TraceForm& f : kForms)
        for (const zVEC3& p : Spots(0.5f * (kUpperY + kLowerY))) {
            SCOPED_TRACE(f.Name());
            // Down: the lower floor.
            ASSERT_EQ(Trace(f, p, p + zVEC3(2, -1100, -1)), 1);
            EXPECT_TRUE(IsLower(hitPoly));
            EXPECT_NEAR(hit.y, kLowerY, 0.01f);
            // Up: the floors face up, so only the two-sided test meets the upper one; the cached
            // test knows front faces only.
            EXPECT_EQ(Trace(f, p, p + zVEC3(-1, 1100, 2)), 0);
            if (f.cached) continue;
            ASSERT_EQ(Trace(f, p, p + zVEC3(-1, 1100, 2), zRAYFLAG_TWO_SIDED), 1);
            EXPECT_TRUE(IsUpper(hitPoly));
            EXPECT_NEAR(hit.y, kUpperY, 0.01f);
        }
}

// A floor that lies on a split plane is listed on both sides; a segment that starts just above
// it must still reach it, whichever way it crosses the plane.
TEST(BspSplitFloorTest, SegmentsStartingNextToAFloorOnAPlaneHitIt) {
    spatialtest::PolyStore store;
    zCPolygon* floor = store.Floor(0, 0, 0, 50);
    zCBspTree tree;
    spatialtest::MakeSplitTree(tree, 1, 0, spatialtest::Box(zVEC3(-100, -100, -100), zVEC3(100, 100, 100)),
                               {floor}, {floor});
    const struct {
        float startY, endY;
        int flags;
    } cases[] = {{0.05f, -10, 0},
                 {0.05f, -10, zRAYFLAG_NEAREST_POLY},
                 {0.001f, -0.2f, 0},
                 {-0.05f, 10, zRAYFLAG_TWO_SIDED},
                 {-0.001f, 0.2f, zRAYFLAG_TWO_SIDED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.startY) + " to " + std::to_string(c.endY));
        zVEC3 hit;
        zCPolygon* hitPoly = nullptr;
        ASSERT_EQ(tree.TraceRay(zVEC3(10, c.startY, 5), zVEC3(10, c.endY, 5), c.flags, hit, hitPoly, nullptr),
                  1);
        EXPECT_EQ(hitPoly, floor);
        EXPECT_NEAR(hit.y, 0, 0.001f);
    }
}

// Small levels put the whole of a floor, or both floors, within the leaf size of the build.
INSTANTIATE_TEST_SUITE_P(Layouts, BspLayersTest,
                         ::testing::Values(LayoutCase{"OneTileLeafsOfTwo", 1, 2, false},
                                           LayoutCase{"OneTileLowerListedFirst", 1, 2, true},
                                           LayoutCase{"FourTilesInOneLeaf", 2, 8, false},
                                           LayoutCase{"FourTilesInOneLeafLowerFirst", 2, 8, true},
                                           LayoutCase{"FourByFourLeafsOfEight", 4, 8, true},
                                           LayoutCase{"WideLevelLeafsOfTwo", 24, 2, true}),
                         [](const ::testing::TestParamInfo<LayoutCase>& i) { return i.param.name; });

} // namespace

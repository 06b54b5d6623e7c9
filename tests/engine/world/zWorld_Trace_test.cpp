// The world's traces: level before vobs in the first-hit trace, the nearest of both, the flag
// table, the single-vob variants, the cached variants and picking.

#include "tests/engine/world/world_support.h"

#include "engine/mesh/render/zCamera.h"
#include "engine/world/spatial/zRayCache.h"

#include <string>

using namespace worldtest;

namespace {

// A vob whose character class the test sets.
class CharVob : public RecVob {
public:
    using RecVob::RecVob;
    zTVobCharClass GetCharacterClass() override { return charClass; }
    int TraceRay(const zVEC3& start, const zVEC3& ray, int flags, zTTraceRayReport& report) override {
        ++traced;
        return RecVob::TraceRay(start, ray, flags, report);
    }
    zTVobCharClass charClass = zVOB_CHAR_CLASS_NONE;
    int traced = 0;
};

class WorldTraceTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // A wall at x = 100 facing the start at the origin, and a floor far below.
        wall =
            AddLevelQuad(zVEC3(100, -50, -50), zVEC3(100, 50, -50), zVEC3(100, 50, 50), zVEC3(100, -50, 50));
        ASSERT_LT(wall->GetPlane().normal.x, 0);
        floor = AddLevelQuad(zVEC3(-500, -100, 500), zVEC3(-500, -100, -500), zVEC3(500, -100, -500),
                             zVEC3(500, -100, 500));
        // A vob with a visual between the start and the wall.
        vob = new CharVob(&events, "BOX");
        visual = new tstBoxVisual;
        vob->SetVisual(visual);
        vob->SetPositionWorld(zVEC3(50, 0, 0));
        vob->SetCollDetDyn(1);
        world->AddVob(vob);
        vobs.push_back(vob);
    }
    void TearDown() override {
        visual->Release();
        WorldFixture::TearDown();
    }
    int First(int flags, zCVob* ignore = nullptr) {
        return world->TraceRayFirstHit(zVEC3(0, 0, 0), zVEC3(200, 0, 0), ignore, flags);
    }
    int Nearest(int flags, zCVob* ignore = nullptr) {
        return world->TraceRayNearestHit(zVEC3(0, 0, 0), zVEC3(200, 0, 0), ignore, flags);
    }
    const zTTraceRayReport& R() const { return world->traceRayReport; }

    zCPolygon* wall = nullptr;
    zCPolygon* floor = nullptr;
    CharVob* vob = nullptr;
    tstBoxVisual* visual = nullptr;
};

TEST_F(WorldTraceTest, FirstHitDecidesTheLevelFirstNearestHitTakesTheVob) {
    ASSERT_EQ(First(0), 1);
    EXPECT_EQ(R().hitVob, nullptr);
    EXPECT_EQ(R().hitPoly, wall);
    EXPECT_NEAR(R().hitPoint.x, 100, 1e-3f);
    ASSERT_EQ(Nearest(0), 1);
    EXPECT_EQ(R().hitVob, vob);
    EXPECT_EQ(R().hitPoly, nullptr);
    EXPECT_NEAR(R().hitPoint.x, 40, 1e-3f) << "the near face of the box";
}

struct TraceFlagCase {
    const char* name;
    int flags;
    // What the vob is like: 0 as set up, 1 no visual, 2 visual hidden, 3 ignored by traces,
    // 4 a character, 5 without dynamic collision.
    int vobState;
    // Expected nearest-hit result: 0 nothing, 1 the wall, 2 the vob.
    int nearest;
    int first;
    bool tested; // whether the world asked the vob's own trace
};

class WorldTraceFlagTest : public WorldTraceTest, public ::testing::WithParamInterface<TraceFlagCase> {};

TEST_P(WorldTraceFlagTest, FlagsAndVobStateDecideWhatIsTested) {
    const TraceFlagCase& c = GetParam();
    switch (c.vobState) {
    case 1:
        vob->SetVisual(nullptr);
        break;
    case 2:
        vob->SetShowVisual(0);
        break;
    case 3:
        vob->traceRayIgnored = 1;
        break;
    case 4:
        vob->charClass = zVOB_CHAR_CLASS_NPC;
        break;
    case 5:
        vob->SetCollDetDyn(0);
        break;
    default:
        break;
    }
    auto what = [this](int hit) {
        if (!hit) return 0;
        return R().hitVob == vob ? 2 : (R().hitPoly == wall ? 1 : -1);
    };
    vob->traced = 0;
    EXPECT_EQ(what(Nearest(c.flags)), c.nearest);
    EXPECT_EQ(vob->traced > 0, c.tested);
    EXPECT_EQ(what(First(c.flags)), c.first);
    EXPECT_EQ(world->rayIgnoreList.GetNum(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorldTraceFlagTest,
    ::testing::Values(TraceFlagCase{"Plain", 0, 0, 2, 1, true},
                      TraceFlagCase{"NoVobs", zRAYFLAG_NO_VOBS, 0, 1, 1, false},
                      TraceFlagCase{"NoLevel", zRAYFLAG_NO_LEVEL, 0, 2, 2, true},
                      TraceFlagCase{"NoLevelNoVobs", zRAYFLAG_NO_LEVEL | zRAYFLAG_NO_VOBS, 0, 0, 0, false},
                      TraceFlagCase{"NoVisual", 0, 1, 1, 1, false},
                      // Asked, but without a helper visual file the vob has nothing to hit.
                      TraceFlagCase{"NoVisualVisualless", zRAYFLAG_VISUALLESS_VOBS | zRAYFLAG_NO_LEVEL, 1, 0,
                                    0, true},
                      TraceFlagCase{"HiddenVisual", 0, 2, 1, 1, false},
                      TraceFlagCase{"IgnoredByTraces", zRAYFLAG_NO_LEVEL, 3, 0, 0, false},
                      TraceFlagCase{"Character", 0, 4, 2, 1, true},
                      TraceFlagCase{"CharacterSkipped", zRAYFLAG_NO_CHARACTERS, 4, 1, 1, false},
                      TraceFlagCase{"DynCollOnly", zRAYFLAG_DYNCOLL_VOBS_ONLY, 0, 2, 1, true},
                      TraceFlagCase{"DynCollOff", zRAYFLAG_DYNCOLL_VOBS_ONLY, 5, 1, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldTraceTest, IgnoredVobsAndPolygonNormals) {
    ASSERT_EQ(Nearest(zRAYFLAG_POLY_NORMAL, vob), 1);
    EXPECT_EQ(R().hitPoly, wall);
    EXPECT_EQ(R().hitNormal, wall->GetPlane().normal);
    EXPECT_EQ(world->rayIgnoreList.GetNum(), 0);
    zCArray<zCVob*> ignore;
    ignore.InsertEnd(vob);
    ASSERT_EQ(world->TraceRayNearestHit(zVEC3(), zVEC3(200, 0, 0), &ignore, 0), 1);
    EXPECT_EQ(R().hitPoly, wall);
    // A vob hit keeps the normal the vob's trace reported.
    ASSERT_EQ(Nearest(zRAYFLAG_POLY_NORMAL), 1);
    EXPECT_EQ(R().hitVob, vob);
    EXPECT_NE(R().hitNormal, wall->GetPlane().normal);
    // Nothing along the segment.
    EXPECT_EQ(world->TraceRayNearestHit(zVEC3(), zVEC3(0, 50, 0), nullptr, 0), 0);
    EXPECT_EQ(R().hit, 0);
}

TEST_F(WorldTraceTest, CachedTracesRepeatTheSameHits) {
    zCRayCache cache;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(world->TraceRayFirstHitCache(zVEC3(0, 0, 0), zVEC3(200, 0, 0), nullptr, 0, &cache), 1);
        EXPECT_EQ(R().hitPoly, wall);
        EXPECT_NEAR(R().hitPoint.x, 100, 1e-3f);
        ASSERT_EQ(world->TraceRayNearestHitCache(zVEC3(0, 0, 0), zVEC3(200, 0, 0), nullptr, 0, &cache), 1);
        EXPECT_EQ(R().hitVob, vob);
        ASSERT_EQ(world->TraceRayNearestHitCache(zVEC3(0, 0, 0), zVEC3(200, 0, 0), vob, 0, &cache), 1);
        EXPECT_EQ(R().hitPoly, wall);
    }
    EXPECT_GT(cache.GetNumElements(), 0);
    EXPECT_EQ(world->rayIgnoreList.GetNum(), 0);
}

class PickTest : public WorldTraceTest {
protected:
    void SetUp() override {
        WorldTraceTest::SetUp();
        cam.vpXCenter = 50;
        cam.vpYCenter = 40;
        cam.viewDistXInv = 1.0f / 50;
        cam.viewDistYInv = 1.0f / 40;
        // At the origin looking along +x: camera z is world x, camera x is world -z.
        zMAT4 m = zMAT4::s_identity;
        m.v[0] = zVEC4(0, 0, 1, 0);
        m.v[1] = zVEC4(0, 1, 0, 0);
        m.v[2] = zVEC4(-1, 0, 0, 0);
        cam.trafoViewInv = m;
    }
    zCCamera cam;
};

TEST_F(PickTest, PickingFindsIgnoredVobsAndNamesTheNearestVertex) {
    vob->traceRayIgnored = 1;
    ASSERT_EQ(First(0), 1);
    EXPECT_EQ(R().hitVob, nullptr) << "ordinary traces pass it";
    ASSERT_EQ(world->PickScene(cam, 50, 40, 0), 1);
    EXPECT_EQ(R().hitVob, vob);
    EXPECT_EQ(world->rayHitsIgnoredVobs, 0);
    // Aim at the wall beside the vob, near its upper corner at z = -50 (pixel x grows with -z).
    ASSERT_EQ(world->PickScene(cam, 74, 20, 0), 1);
    ASSERT_EQ(R().hitPoly, wall);
    ASSERT_NE(R().hitVertex, nullptr);
    EXPECT_EQ(R().hitVertex->position, zVEC3(100, 50, -50));
}

TEST_F(PickTest, RangeShortensThePick) {
    world->RemoveVob(vob);
    EXPECT_EQ(world->PickScene(cam, 50, 40, 500), 1);
    EXPECT_EQ(R().hitPoly, wall);
    EXPECT_EQ(world->PickScene(cam, 50, 40, 90), 0) << "the wall lies 100 away";
}

} // namespace

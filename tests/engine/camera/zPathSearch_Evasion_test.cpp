// The camera search's evasion: the sphere coordinate cache, the sphere sweep with its thinning
// and loop orders, the scores, the shoulder and panic placements, the rule option lists, the
// sequence per movement and mode, and the report with its hysteresis.

#include "tests/engine/camera/pathsearch_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace pathtest;

namespace {

using Options = zSEvasionSearchDesc::zSEvasionSearchOptions;

// Placements are given as azimuth and elevation in degrees plus range, around the player at about
// (0, 100, 0). Azimuth 0, elevation 0 and range 300 is the point (0, 100, -300) behind the player,
// positive azimuths lie towards +x and positive elevations above.
class PathEvasion : public PathSearchFixture {
protected:
    void SetUp() override {
        // The base fixture comes first: the two lines below write through tracker and search,
        // which it provides.
        PathSearchFixture::SetUp();
        // Side sign 0 turns off the 0.2 penalty for samples on the other side, so scores depend on
        // the placement alone until a test sets a side.
        tracker->sideSignX = 0;
        // The threshold equals the first-person score, the lowest one a placement gets here, so
        // even that last resort can be accepted.
        search->options.minScore = 0.000001f;
    }
    // A wall facing the camera side (-z) in the plane z = z0.
    zCPolygon* WallZBack(float z0, float x0, float x1, float y0, float y1) {
        // The order of the corners decides which side the quad faces. Reversing it turns the wall
        // round, which is why a wall that must block from both sides is added twice.
        return AddLevelQuad(zVEC3(x1, y0, z0), zVEC3(x1, y1, z0), zVEC3(x0, y1, z0), zVEC3(x0, y0, z0));
    }
    // Builds one sweep. Each vector holds azimuth, elevation and range in x, y and z, and the
    // first letter of loop names the innermost loop, the one that changes fastest.
    static Options Sweep(const char* loop, const zVEC3& sign, const zVEC3& density, const zVEC3& start,
                         const zVEC3& end) {
        Options o;
        o.loopOrder = loop;
        o.dirSign = sign;
        o.density = density;
        o.sweepStart = start;
        o.sweepEnd = end;
        return o;
    }
    // Wraps a single sweep in a description so that SphereSearch can run it without the rule
    // lists.
    static zSEvasionSearchDesc One(const Options& o) {
        zSEvasionSearchDesc d;
        d.name = "TEST";
        d.searchOptions.InsertEnd(o);
        return d;
    }
    // No world: every ray is free.
    void NoWorld() { search->world = nullptr; }
};

// ---- the cache ----

TEST_F(PathEvasion, CacheKeysWithinOneUnitNameTheSameEntry) {
    zSPathSearchState_Internal* a = nullptr;
    zSPathSearchState_Internal* b = nullptr;
    zCSphereCoordsCache& cache = search->sphereCache;
    // The result tells whether the entry was there before: 0 means this call created it, 1 that it
    // was found.
    EXPECT_EQ(cache.GetSphereCoordLazy(10, 20, 300, a), 0);
    struct Case {
        float azi, elev, range;
        int same;
    } cases[] = {{10.6f, 20.4f, 300.9f, 1}, {9.5f, 19.2f, 299.1f, 1}, {11.0f, 20, 300, 0},
                 {10, 21.0f, 300, 0},       {10, 20, 301.0f, 0},      {8.9f, 20, 300, 0}};
    // The two hits must run before the misses, because a miss inserts a new entry. Once 11.0 is in
    // the cache, 10.6 would lie within one unit of both 10 and 11. A distance of exactly 1 already
    // counts as a different entry.
    for (const Case& c : cases) {
        const int existed = cache.GetSphereCoordLazy(c.azi, c.elev, c.range, b);
        EXPECT_EQ(existed, c.same) << c.azi << " " << c.elev << " " << c.range;
        EXPECT_EQ(b == a, c.same == 1) << c.azi << " " << c.elev << " " << c.range;
    }
}

TEST_F(PathEvasion, CacheCastsOneRayPerDirectionAndKeepsItsLevelsSorted) {
    WallZ(-240, -60, 60, 0, 400);
    zCSphereCoordsCache& cache = search->sphereCache;
    zSPathSearchState_Internal* e = nullptr;
    // Azimuth 30 goes in first and 0 and -10 later, so the ascending order checked below cannot
    // come from the order of insertion.
    cache.GetSphereCoordLazy(30, 0, 300, e);
    // the wall straight behind the player is 240 away
    cache.GetSphereCoordLazy(0, 0, 300, e);
    EXPECT_NEAR(std::sqrt(e->freeDist2), 240, 0.5f);
    // The free distance belongs to the direction, not to the range asked for: at range 150 the
    // entry still reports the wall at 240.
    cache.GetSphereCoordLazy(0, 0, 150, e);
    EXPECT_NEAR(std::sqrt(e->freeDist2), 240, 0.5f);
    cache.GetSphereCoordLazy(-10, 0, 300, e);
    // At elevation 60 the ray has climbed about 416 units when it reaches the wall's plane (240 *
    // tan 60), so it passes over the top at 400.
    cache.GetSphereCoordLazy(0, 60, 300, e);
    // far from the wall: the whole reach of the mode
    EXPECT_FLOAT_EQ(e->freeDist2, 620.0f * 620.0f);
    // Five lookups use four directions, (30, 0), (0, 0), (-10, 0) and (0, 60), because ranges 300
    // and 150 share one. That makes four rays but five entries.
    EXPECT_EQ(cache.GetNumDirectionRays(), 4);
    EXPECT_EQ(camAI->raysCast, 4);
    EXPECT_EQ(cache.GetNumEntries(), 5);
    ASSERT_EQ(cache.aziList.GetNum(), 3);
    EXPECT_EQ(cache.aziList[0]->azimuth, -10);
    EXPECT_EQ(cache.aziList[1]->azimuth, 0);
    EXPECT_EQ(cache.aziList[2]->azimuth, 30);
    ASSERT_EQ(cache.aziList[1]->elevList.GetNum(), 2);
    // Index 0 is elevation 0, the lower of the two under azimuth 0. Its ranges were added as 300,
    // then 150, and must come out sorted.
    const auto& ranges = cache.aziList[1]->elevList[0]->rangeList;
    ASSERT_EQ(ranges.GetNum(), 2);
    EXPECT_EQ(ranges[0]->range, 150);
    EXPECT_EQ(ranges[1]->range, 300);
    cache.DeleteList();
    EXPECT_EQ(cache.GetNumEntries(), 0);
}

TEST_F(PathEvasion, BestScoredEntryIsTheFirstOfTheHighest) {
    zCSphereCoordsCache& cache = search->sphereCache;
    float a = 1, e = 2, r = 3;
    zSPathSearchState_Internal* best = nullptr;
    // an empty cache reports nothing and leaves the outputs alone
    EXPECT_EQ(cache.GetBestScoredSearch(a, e, r, best), 0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(e, 2);
    EXPECT_EQ(r, 3);
    EXPECT_EQ(best, nullptr);
    NoWorld();
    // Two entries tie at 0.7. The one at azimuth 50 is inserted first, yet the one at 10 must win,
    // since the search walks the sorted cache and a later equal score does not replace the best so
    // far.
    const struct {
        float azi, elev, range, score;
    } entries[] = {{50, 0, 300, 0.7f}, {-20, 10, 300, 0.5f}, {10, 0, 300, 0.7f}, {10, 0, 200, 0.2f}};
    for (const auto& x : entries) {
        zSPathSearchState_Internal* s = nullptr;
        cache.GetSphereCoordLazy(x.azi, x.elev, x.range, s);
        // The lookup hands out the cache's own entry, so writing through s sets the score that the
        // search below compares.
        s->score = x.score;
    }
    EXPECT_EQ(cache.GetBestScoredSearch(a, e, r, best), 1);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(e, 0);
    EXPECT_EQ(r, 300);
    EXPECT_FLOAT_EQ(best->score, 0.7f);
}

// ---- the sphere sweep ----

TEST_F(PathEvasion, SweepAcceptsTheFirstEvaluatedSampleOfTheThinnedGrid) {
    NoWorld();
    // azimuth 0 .. 30 in four values, elevation and range held
    struct Case {
        const char* name;
        float sign, range, elev, start, end;
        float found;
    } cases[] = {
        {"far samples are all evaluated", 1, 400, 0, 0, 30, 0},
        {"near samples: every second", 1, 100, 0, 0, 30, 10},
        {"near and steep: only the sweep's edge", 1, 100, 90, 0, 30, 30},
        {"the sign gives the direction", -1, 100, 0, 0, 30, -10},
        {"a span of 0 stays at the start", 1, 100, 0, 5, 5, 5},
    };
    // The four azimuths are 0, 10, 20 and 30. Thinning to every second sample skips index 0 and
    // evaluates index 1, hence 10, while a near and steep sweep waits for the edge at 30. The sign
    // is applied to the size of the span: with -1 the same 0 to 30 runs 0, -10, and so on. A span
    // of 0 has one sample, which is evaluated despite the thinning.
    for (const Case& c : cases) {
        // Cache and state outlive a search, so both are reset; otherwise a check could read what
        // the previous case left behind.
        search->sphereCache.DeleteList();
        search->state = zSPathSearchState();
        const zSEvasionSearchDesc d =
            One(Sweep("AER", zVEC3(c.sign, 1, 1), zVEC3(1, 1, 1), zVEC3(c.start, c.elev, c.range),
                      zVEC3(c.end, c.elev, c.range)));
        ASSERT_EQ(search->SphereSearch(d), 1) << c.name;
        EXPECT_FLOAT_EQ(search->state.foundAzimuth, c.found) << c.name;
        EXPECT_FLOAT_EQ(search->state.foundElevation, c.elev) << c.name;
        EXPECT_FLOAT_EQ(search->state.foundRange, c.range) << c.name;
        // lerpModesFound is a set of bits, and the mask checks that the glide bit is in it
        // whatever else was found.
        EXPECT_EQ(search->state.lerpModesFound & zPATHLERP_GLIDE, zPATHLERP_GLIDE) << c.name;
    }
}

TEST_F(PathEvasion, LoopOrderDecidesWhichFreeSampleComesFirst) {
    // the wall behind the player cuts off ranges beyond 240 near azimuth 0
    WallZ(-240, -60, 60, 0, 400);
    // With R innermost the azimuth stays at 0 while the range shrinks in steps of 25: 300, 275 and
    // 250 lie behind the wall at 240, and 225 is the first in front of it.
    const Options rangeInner =
        Sweep("RAE", zVEC3(1, 0, -1), zVEC3(1, 1, 1), zVEC3(0, 0, 300), zVEC3(40, 0, 200));
    ASSERT_EQ(search->SphereSearch(One(rangeInner)), 1);
    EXPECT_FLOAT_EQ(search->state.foundAzimuth, 0);
    EXPECT_FLOAT_EQ(search->state.foundRange, 225);
    // the direction's one ray served all four ranges
    EXPECT_EQ(search->sphereCache.GetNumDirectionRays(), 1);

    // Emptied so that the second order searches from scratch instead of meeting entries of the
    // first.
    search->sphereCache.DeleteList();
    Options aziInner = rangeInner;
    aziInner.loopOrder = "ARE";
    ASSERT_EQ(search->SphereSearch(One(aziInner)), 1);
    // With A innermost the range stays at 300 and the azimuth grows in steps of 13.333. At 13.333
    // the ray meets the wall's plane at x = 57, still inside its half width of 60; at 26.667 it
    // passes at x = 120 and is free.
    EXPECT_NEAR(search->state.foundAzimuth, 26.667f, 0.01f);
    EXPECT_FLOAT_EQ(search->state.foundRange, 300);
}

TEST_F(PathEvasion, NoValidSampleMeansNoPlacement) {
    WallZ(-240, -200, 200, 0, 400);
    // Even at the ends of the sweep, 10 degrees off, the wall is 240 / cos 10 = 244 away, so each
    // sample at range 300 lies behind it.
    const Options o = Sweep("AER", zVEC3(1, 0, 0), zVEC3(1, 1, 1), zVEC3(-10, 0, 300), zVEC3(10, 0, 300));
    EXPECT_EQ(search->SphereSearch(One(o)), 0);
    EXPECT_EQ(search->state.lerpModesFound, 0);
}

// ---- scores ----

TEST_F(PathEvasion, ScoresRankLerpModesAndPenaliseTheOtherSide) {
    zSPathSearchState s;
    const auto score = [&](float azi, float elev, float range) {
        // Entries keep their ray result and score. Without emptying the cache, a repeated 0, 20,
        // 300 would meet the entry made under the earlier side sign, camera or options.
        search->sphereCache.DeleteList();
        s.sampleAzimuth = azi, s.sampleElevation = elev, s.sampleRange = range;
        search->CalcStateScores(s);
        zSPathSearchState_Internal* e = nullptr;
        // CalcStateScores leaves its result in the cache, and this lookup of the same key fetches
        // that entry.
        search->sphereCache.GetSphereCoordLazy(azi, elev, range, e);
        // Returns a copy, because the next call empties the cache while ideal and cut are still
        // compared.
        return *e;
    };
    // at the mode's first position with a free line from the camera
    const zSPathSearchState_Internal ideal = score(0, 20, 300);
    EXPECT_EQ(s.lerpMode, zPATHLERP_GLIDE);
    EXPECT_FLOAT_EQ(ideal.rankScore, 27.0f / 64);
    EXPECT_GT(ideal.idealScore, 0.98f);
    // The score is the mean of a fifth of the rank score and the ideal score. For a glide at the
    // ideal place this gives (0.2 * 0.4219 + 1) / 2 = 0.54 at most.
    EXPECT_NEAR(ideal.score, (0.2f * ideal.rankScore + ideal.idealScore) * 0.5f, 1e-6f);
    // a sample on the side opposite to the camera's side loses 0.2, azimuth 0 included
    tracker->sideSignX = 1;
    EXPECT_NEAR(score(0, 20, 300).score, ideal.score - 0.2f, 1e-5f);
    // Taking 0.2 from both sides leaves the score at 5 about 0.2 above the score at -5: with side
    // sign 1 the sample at -5 pays the penalty and the one at 5 does not. The tolerance of 0.02
    // covers the small difference in their ideal scores.
    EXPECT_NEAR(score(5, 20, 300).score + 0.2f, score(-5, 20, 300).score + 0.4f, 0.02f);
    tracker->sideSignX = 0;
    // far off the ideal position: clamped to the least valid score
    tracker->sideSignX = -1;
    // The clamp keeps a reachable but poor sample, 0.00011, apart from a failed one, which scores
    // 0.
    EXPECT_FLOAT_EQ(score(180, 0, 600).score, 0.00011f);
    tracker->sideSignX = 0;

    // the camera behind a wall: a cut
    WallZBack(-450, -300, 300, 0, 500);
    // The camera stands at z = -600 and the sample at about z = -282, so the wall at -450 cuts the
    // way between them but not the view from the sample to the player.
    SetCam(zVEC3(0, 150, -600));
    const zSPathSearchState_Internal cut = score(0, 20, 300);
    EXPECT_EQ(cut.lerpMode, zPATHLERP_CUT);
    EXPECT_FLOAT_EQ(cut.rankScore, 30.0f / 64);
    // a cut is not enough when a glide is asked for
    search->options.minLerpMode = zPATHLERP_GLIDE;
    // A mode below the one asked for turns the whole score to 0, in the cache entry as well as in
    // the state.
    EXPECT_EQ(score(0, 20, 300).score, 0);
    EXPECT_EQ(s.score, 0);
}

TEST_F(PathEvasion, SamplesBeyondTheFirstObstacleScoreNothing) {
    WallZ(-240, -60, 60, 0, 400);
    zSPathSearchState s;
    s.sampleAzimuth = 0, s.sampleElevation = 0, s.sampleRange = 300;
    search->CalcStateScores(s);
    EXPECT_EQ(s.score, 0);
    EXPECT_EQ(s.lerpMode, zPATHLERP_NONE);
    // a second look comes from the cache without another ray
    const int rays = camAI->raysCast;
    search->CalcStateScores(s);
    EXPECT_EQ(camAI->raysCast, rays);
    // The same direction at range 200 is in front of the wall at 240, so it gets a score above the
    // failure value.
    s.sampleRange = 200;
    search->CalcStateScores(s);
    EXPECT_GT(s.score, 0.0001f);
}

// ---- shoulder and panic ----

TEST_F(PathEvasion, PanicPlacementsByNameAndRange) {
    NoWorld();
    struct Case {
        const char* name;
        zVEC3 cam;
        const char* method;
        // The panic score is the next float above the first-person score. The two differ by the
        // smallest possible step, so panic ranks higher, and the check below must compare exactly,
        // not within a tolerance.
        float score;
    } cases[] = {
        {"__FP__", zVEC3(0, 100, -100), "First Person", 0.000001f},
        {"Panic Cam", zVEC3(0, 100, -100), "Panic", std::nextafter(0.000001f, 1.0f)},
        {"Panic Cam", zVEC3(0, 150, -300), "First Person", 0.000001f},
    };
    for (const Case& c : cases) {
        // For Panic Cam the camera's distance decides: 100 behind the player it yields the panic
        // placement, and about 304 away it falls back to first person.
        SetCam(c.cam);
        zSEvasionSearchDesc d;
        d.name = c.name;
        EXPECT_EQ(search->PanicSearch(d), 1);
        EXPECT_EQ(std::string(search->state.methodName.ToChar()), c.method) << c.name;
        EXPECT_EQ(search->state.score, c.score) << c.name;
        EXPECT_EQ(search->state.lerpMode, zPATHLERP_POSE);
        EXPECT_EQ(std::string(search->state.searchName.ToChar()), c.name);
    }
    // the look-at point came back after the panic test
    EXPECT_EQ(tracker->lookAtPos, zVEC3(0, 170, 500));
}

TEST_F(PathEvasion, ShoulderPlacementFailsOnlyWhenItHidesThePlayer) {
    // 0x16 is the 22 that CallerOptions passes, that is bits 2, 4 and 16.
    search->options.testFlags = 0x16;
    zSEvasionSearchDesc d;
    d.name = "Shoulder Cam";
    ASSERT_EQ(search->ShoulderSearch(d), 1);
    EXPECT_EQ(std::string(search->state.methodName.ToChar()), "Shoulder");
    // The fixed score sits between the groups: below the least valid sweep score of 0.00011 and
    // above the panic and first-person scores near 0.000001.
    EXPECT_EQ(search->state.score, 0.00001f);
    EXPECT_EQ(search->state.foundElevation, 85);
    zSPathSearchState_Internal* e = nullptr;
    // A result of 1 shows that the search itself entered its placement in the cache, at azimuth 0,
    // elevation 85 and range 150.
    EXPECT_EQ(search->sphereCache.GetSphereCoordLazy(0, 85, 150, e), 1);
    EXPECT_EQ(e->score, 0.00001f);
    EXPECT_EQ(e->lerpMode, zPATHLERP_NONE);
    // a crate between the player and the shoulder camera
    const zVEC3 shoulder = tracker->GetShoulderCamMat().GetTranslation();
    // The crate sits halfway between the shoulder camera and the player. The cached entry of the
    // first search is still there, so the failure below also shows that visibility is tested anew.
    Box("CRATE", (shoulder + tracker->playerPos) * 0.5f, zVEC3(30, 30, 30));
    EXPECT_EQ(search->ShoulderSearch(d), 0);
}

TEST_F(PathEvasion, SlerpedPositionsOrbitTheFocusPoint) {
    const zCQuat q1 = tracker->GetLocalRot(0, 0);
    const zCQuat q2 = tracker->GetLocalRot(0, 30);
    const float zero = 0, one = 1, r = 300;
    // Time 0 gives the first rotation's position and time 1 the second's; both lie at distance r
    // from the player.
    const zVEC3 start = search->DoSlerpRotQuat(q1, q2, zero, r);
    EXPECT_NEAR((start - zVEC3(0, 100, -300)).Length(), 0, 0.5f);
    const zVEC3 end = search->DoSlerpRotQuat(q1, q2, one, r);
    EXPECT_NEAR((end - tracker->playerPos).Length(), 300, 0.5f);
    EXPECT_NEAR(tracker->GetElevation(end), 30, 0.5f);
    // The capture starts after the two calls with valid times, so the count covers the call with
    // 1.5 alone.
    testsupport::LogCapture log;
    const float beyond = 1.5f;
    search->DoSlerpRotQuat(q1, q2, beyond, r);
    EXPECT_EQ(log.Count("C: zCMovementTracker::DoSlerpRotQuat():rotTime not in range [0..1]:"), 1);
}

TEST_F(PathEvasion, BestLerpModeGlidesOnlyAlongAFreePath) {
    search->options.testFlags = zPATHTEST_PLAYER_VISIBLE | zPATHTEST_BODY_POINTS;
    // One point is straight behind the player, the other on its left side, both 300 away.
    const zVEC3 from(0, 100, -300), to(-300, 100, 0);
    EXPECT_EQ(search->GetBestLerpMode(from, to), zPATHLERP_GLIDE);
    // a wall across the way between the two, not between the player and the end
    AddLevelQuad(zVEC3(-250, 0, -250), zVEC3(-250, 300, -250), zVEC3(-100, 300, -100), zVEC3(-100, 0, -100));
    // The same quad with its corners reversed, so that the wall blocks from either side. The
    // straight way between the two points crosses it at x = z = -150, inside its extent from -250
    // to -100.
    AddLevelQuad(zVEC3(-100, 0, -100), zVEC3(-100, 300, -100), zVEC3(-250, 300, -250), zVEC3(-250, 0, -250));
    EXPECT_EQ(search->GetBestLerpMode(from, to), zPATHLERP_CUT);
    // the state form: from behind the player to its left side, across the wall
    zSPathSearchState s;
    s.startAzimuth = 0, s.startElevation = 0, s.startRange = 300;
    s.sampleAzimuth = -90, s.sampleElevation = 0, s.sampleRange = 300;
    EXPECT_EQ(search->GetBestLerpMode(s), zPATHLERP_CUT);
    // Azimuth 90 is the mirror position on the right side, where no wall stands, so the same start
    // can glide.
    s.sampleAzimuth = 90;
    EXPECT_EQ(search->GetBestLerpMode(s), zPATHLERP_GLIDE);
    // an end the player cannot be seen from
    WallZ(-150, 50, 400, 0, 300);
    // The line from this end to the player crosses z = -150 at x = 100, inside the wall from 50 to
    // 400. A hidden player rules out even a cut.
    EXPECT_EQ(search->GetBestLerpMode(from, zVEC3(200, 100, -300)), zPATHLERP_NONE);
    // CanEvadeTo judges the found placement, not the sample fields that GetBestLerpMode(s) reads,
    // so the found fields are set here.
    s.foundAzimuth = -90, s.foundElevation = 0, s.foundRange = 300;
    EXPECT_EQ(search->CanEvadeTo(s), 1);
    // This is nearly the point (200, 100, -300) from above in angles: atan(200 / 300) = 33.7
    // degrees and a distance of about 360.
    s.foundAzimuth = 33.7f, s.foundRange = 360;
    EXPECT_EQ(search->CanEvadeTo(s), 0);
}

// ---- the rules ----

struct Row {
    // One expected sweep, with its fields in the order in which the tables below list them.
    const char* loop;
    zVEC3 sign, density, start, end;
    const char* name;
};

void ExpectRows(const zSEvasionSearchDesc& d, const char* descName, const std::vector<Row>& rows) {
    EXPECT_EQ(std::string(d.name.ToChar()), descName);
    // The count must match before the loop, which indexes rows by the description's own length. A
    // failed ASSERT leaves this helper, not the test that called it.
    ASSERT_EQ(d.searchOptions.GetNum(), static_cast<int>(rows.size())) << descName;
    for (int i = 0; i < d.searchOptions.GetNum(); ++i) {
        const Options& o = d.searchOptions[i];
        const Row& r = rows[i];
        const std::string where = std::string(descName) + " row " + std::to_string(i + 1);
        EXPECT_EQ(std::string(o.loopOrder.ToChar()), r.loop) << where;
        EXPECT_EQ(o.dirSign, r.sign) << where;
        EXPECT_EQ(o.density, r.density) << where;
        // Starts and ends may be computed from angles, so they are compared within a small
        // distance, while signs and densities must match exactly.
        EXPECT_NEAR((o.sweepStart - r.start).Length(), 0, 0.001f) << where;
        EXPECT_NEAR((o.sweepEnd - r.end).Length(), 0, 0.001f) << where;
        EXPECT_EQ(std::string(o.optionName.ToChar()), r.name) << where;
    }
}

TEST_F(PathEvasion, IdealConeSweepsAroundTheBestPlacementAndMirrorsWideAzimuths) {
    camAI->camSys.bestAzimuth = 25;
    zCArray<zSEvasionSearchDesc> list;
    zCPathSearchTestAccess::IdealCone(search, list);
    ASSERT_EQ(list.GetNum(), 2);
    // The start is the mode's best placement, with the best range of 3 appearing as 300. From
    // there the cone reaches 10 degrees to either side, 30 up to 50, down to 0, and 10 units in
    // range. The four rows that move closer come before the four that move away.
    const zVEC3 d(0.3f, 0.3f, 0.3f), s(25, 20, 300);
    ExpectRows(list[0], "Ideal Cone",
               {{"RAE", zVEC3(1, 1, -1), d, s, zVEC3(35, 50, 290), "IC A(+)E(+)R(-)"},
                {"RAE", zVEC3(1, -1, -1), d, s, zVEC3(35, 0, 290), "IC A(+)E(-)R(-)"},
                {"RAE", zVEC3(-1, -1, -1), d, s, zVEC3(15, 0, 290), "IC A(-)E(-)R(-)"},
                {"RAE", zVEC3(-1, 1, -1), d, s, zVEC3(15, 50, 290), "IC A(-)E(+)R(-)"},
                {"RAE", zVEC3(-1, 1, 1), d, s, zVEC3(15, 50, 310), "IC A(-)E(+)R(+)"},
                {"RAE", zVEC3(-1, -1, 1), d, s, zVEC3(15, 0, 310), "IC A(-)E(-)R(+)"},
                {"RAE", zVEC3(1, -1, 1), d, s, zVEC3(35, 0, 310), "IC A(+)E(-)R(+)"},
                {"RAE", zVEC3(1, 1, 1), d, s, zVEC3(35, 50, 310), "IC A(+)E(+)R(+)"}});
    // The mirrored cone starts at the negated azimuth. It reaches just as far sideways and in
    // range but ends at elevation 40 instead of 50.
    const zVEC3 m(-25, 20, 300);
    ExpectRows(list[1], "",
               {{"RAE", zVEC3(1, 1, -1), d, m, zVEC3(-15, 40, 290), "IC A(+)E(+)R(-)"},
                {"RAE", zVEC3(1, -1, -1), d, m, zVEC3(-15, 0, 290), "IC A(+)E(-)R(-)"},
                {"RAE", zVEC3(-1, -1, -1), d, m, zVEC3(-35, 0, 290), "IC A(-)E(-)R(-)"},
                {"RAE", zVEC3(-1, 1, -1), d, m, zVEC3(-35, 40, 290), "IC A(-)E(+)R(-)"},
                {"RAE", zVEC3(-1, 1, 1), d, m, zVEC3(-35, 40, 310), "IC A(-)E(+)R(+)"},
                {"RAE", zVEC3(-1, -1, 1), d, m, zVEC3(-35, 0, 310), "IC A(-)E(-)R(+)"},
                {"RAE", zVEC3(1, -1, 1), d, m, zVEC3(-15, 0, 310), "IC A(+)E(-)R(+)"},
                {"RAE", zVEC3(1, 1, 1), d, m, zVEC3(-15, 40, 310), "IC A(+)E(+)R(+)"}});
    // Just under 20 degrees the mirrored cone is dropped, whereas 25 produced it.
    camAI->camSys.bestAzimuth = 19.9f;
    // The rules append to the list they are given, so it is emptied before the sweeps are counted
    // or indexed again.
    list.EmptyList();
    zCPathSearchTestAccess::IdealCone(search, list);
    EXPECT_EQ(list.GetNum(), 1);
    // ends clamp: a cone at the top of the range
    camAI->camSys.bestAzimuth = 175, camAI->camSys.bestElevation = 80;
    list.EmptyList();
    zCPathSearchTestAccess::IdealCone(search, list);
    // 175 + 10 stops at 180 and 80 + 30 stops at 89; the range end is still 300 - 10.
    EXPECT_EQ(list[0].searchOptions[0].sweepEnd, zVEC3(180, 89, 290));
}

TEST_F(PathEvasion, RotatedRuleTurnsWithThePlayer) {
    zCArray<zSEvasionSearchDesc> list;
    const zVEC3 d(0.5f, 0.5f, 0.5f), s(0, 20, 300);
    tracker->messages = zCAMMSG_TURNING | zCAMMSG_TURN_LEFT;
    zCPathSearchTestAccess::Rotated(search, list);
    // A left turn tries positive azimuths first. The last two rows keep the end at 30 although
    // their sign is -1: the sweep takes the size of the span and the sign separately, so they run
    // from 0 towards -30.
    ExpectRows(list[0], "Player invisible, rotated",
               {{"REA", zVEC3(1, 1, -1), d, s, zVEC3(30, 60, 100), "PIR A(+)E(+)R(-)"},
                {"REA", zVEC3(1, -1, -1), d, s, zVEC3(30, -10, 100), "PIR A(+)E(-)R(-)"},
                {"REA", zVEC3(-1, -1, -1), d, s, zVEC3(30, -10, 100), "PIR A(-)E(-)R(-)"},
                {"REA", zVEC3(-1, 1, -1), d, s, zVEC3(30, -20, 100), "PIR A(-)E(+)R(-)"}});
    tracker->messages = zCAMMSG_TURNING | zCAMMSG_TURN_RIGHT;
    // A steep start brings the upper limit into play: 70 + 40 is held at 89.9. The right turn also
    // reverses the order of the azimuth signs.
    camAI->camSys.bestElevation = 70;
    const zVEC3 s2(0, 70, 300);
    zCPathSearchTestAccess::Rotated(search, list);
    // The list was not emptied, so the second call's description is at index 1.
    ExpectRows(list[1], "Player invisible, rotated",
               {{"REA", zVEC3(-1, 1, -1), d, s2, zVEC3(-30, 89.9f, 100), "PIR A(-)E(+)R(-)"},
                {"REA", zVEC3(-1, -1, -1), d, s2, zVEC3(-30, 40, 100), "PIR A(-)E(-)R(-)"},
                {"REA", zVEC3(1, -1, -1), d, s2, zVEC3(-30, 40, 100), "PIR A(+)E(-)R(-)"},
                {"REA", zVEC3(1, 1, -1), d, s2, zVEC3(-30, 30, 100), "PIR A(+)E(+)R(-)"}});
}

TEST_F(PathEvasion, BackwardRuleSweepsTheCameraSideFirst) {
    zCArray<zSEvasionSearchDesc> list;
    const zVEC3 d(0.5f, 0.2f, 0.5f), s(0, 20, 300);
    // The camera stands at positive x, so the sweeps towards azimuth 100 must come before those
    // towards -100.
    SetCam(zVEC3(100, 150, -300));
    zCPathSearchTestAccess::Backward(search, list);
    ExpectRows(list[0], "Player moved backward",
               {{"ARE", zVEC3(1, 1, -1), d, s, zVEC3(100, 50, 100), "PIMBR A(+)E(+)R(-)"},
                {"ARE", zVEC3(1, -1, -1), d, s, zVEC3(100, -10, 100), "PIMBR A(+)E(-)R(-)"},
                {"ARE", zVEC3(-1, 1, -1), d, s, zVEC3(-100, 50, 100), "PIMBR A(-)E(+)R(-)"},
                {"ARE", zVEC3(-1, -1, -1), d, s, zVEC3(-100, -10, 100), "PIMBR A(-)E(+)R(-)"}});
    SetCam(zVEC3(-100, 150, -300));
    // From -40 the upward end is -10, 30 higher as before, but the downward end stops at -60
    // instead of reaching -70.
    camAI->camSys.bestElevation = -40;
    const zVEC3 s2(0, -40, 300);
    zCPathSearchTestAccess::Backward(search, list);
    ExpectRows(list[1], "Player moved backward",
               {{"ARE", zVEC3(-1, 1, -1), d, s2, zVEC3(-100, -10, 100), "PIMBL A(-)E(+)R(-)"},
                {"ARE", zVEC3(-1, -1, -1), d, s2, zVEC3(-100, -60, 100), "PIMBL A(-)E(-)R(-)"},
                {"ARE", zVEC3(1, 1, -1), d, s2, zVEC3(100, -10, 100), "PIMBL A(+)E(+)R(-)"},
                {"ARE", zVEC3(1, -1, -1), d, s2, zVEC3(100, -60, 100), "PIMBL A(+)E(+)R(-)"}});
}

TEST_F(PathEvasion, ForwardRuleStartsAtTheCurrentCamera) {
    zCArray<zSEvasionSearchDesc> list;
    SetCam(zVEC3(100, 150, -300));
    const float a = tracker->GetAzimuth(), e = tracker->GetElevation();
    // The camera's azimuth is about 18 degrees. The check makes sure it is well away from the best
    // azimuth of 0, so a rule that started at the best placement would fail the rows below.
    ASSERT_GT(a, 10);
    // Angles come from the current camera, but the range does not: the camera is about 320 from
    // the player while the start stays at the mode's 300.
    const zVEC3 d(0.5f, 0.5f, 0.5f), s(a, e, 300);
    zCPathSearchTestAccess::Forward(search, list);
    ExpectRows(list[0], "Player moved forward",
               {{"REA", zVEC3(1, 1, -1), d, s, zVEC3(a + 20, e + 40, 100), "PIMBR A(+)E(+)R(-)"},
                {"REA", zVEC3(1, -1, -1), d, s, zVEC3(a + 20, e - 40, 100), "PIMBR A(+)E(+)R(-)"},
                {"REA", zVEC3(-1, 1, -1), d, s, zVEC3(a - 20, e + 40, 100), "PIMBR A(-)E(+)R(-)"},
                {"REA", zVEC3(-1, -1, -1), d, s, zVEC3(a - 20, e - 40, 100), "PIMBR A(-)E(+)R(-)"}});
}

// The left shoulder hidden by a post standing beside the player (faces on both sides).
class PathEvasionMoved : public PathEvasion {
protected:
    void SetUp() override {
        PathEvasion::SetUp();
        WallZ(-20, -40, -10, 100, 200);
        WallZBack(-20, -40, -10, 100, 200);
        tracker->messages = zCAMMSG_MOVING | zCAMMSG_MOVE_LEFT;
    }
    // The left shoulder's ring last saw it at p; the head's and the right shoulder's rings hold
    // the point mirrored at the shoulder, so that asking the wrong ring turns the sweep round.
    void LastSeen(const zVEC3& p) {
        // Point reflection at the shoulder: for p = shoulder + 20 in x it gives shoulder - 20, the
        // opposite movement.
        const zVEC3 mirrored = tracker->leftShoulderPos * 2 - p;
        // Each slot of a ring gets the same point, so the result does not depend on which way
        // point the rule picks.
        for (int ring = 0; ring < 3; ++ring)
            for (zVEC3& w : tracker->wayPoints[ring])
                w = ring == 1 ? p : mirrored;
    }
};

TEST_F(PathEvasionMoved, LeftShoulderLostWhileMovingLeftSweepsTheAzimuthFirst) {
    // the camera last saw the shoulder 20 further right: it moved left in camera space
    LastSeen(tracker->leftShoulderPos + zVEC3(20, 0, 0));
    zCArray<zSEvasionSearchDesc> list;
    zCPathSearchTestAccess::Moved(search, list);
    ASSERT_EQ(list.GetNum(), 1);
    const zVEC3 s(0, 20, 300);
    // The first sweep follows the lost shoulder sideways at a held elevation. The other two are
    // fallbacks that vary the elevation, from 20 up to 80 and down to -40.
    ExpectRows(
        list[0], "Player Invisible, moved left/right",
        {{"AER", zVEC3(1, 0, -1), zVEC3(0.5f, 0.5f, 0.5f), s, zVEC3(100, 20, 100), "PIML A(+)E(0)R(-)"},
         {"EAR", zVEC3(0, 1, 0), zVEC3(0.2f, 0.2f, 0.2f), s, zVEC3(0, 80, 100), "PIMLR A(0)E(+)R(0)"},
         {"ERA", zVEC3(0, -1, 0), zVEC3(0.2f, 0.2f, 0.2f), s, zVEC3(0, -40, 100), "PIMLR A(0)E(-)R(0)"}});
}

TEST_F(PathEvasionMoved, ADiagonalMoveSweepsBothAngles) {
    // seen last up and to the left: the horizontal and vertical test points are free
    LastSeen(tracker->leftShoulderPos + zVEC3(-40, 60, 0));
    zCArray<zSEvasionSearchDesc> list;
    zCPathSearchTestAccess::Moved(search, list);
    ASSERT_EQ(list.GetNum(), 1);
    const zVEC3 s(0, 20, 300), d(0.5f, 0.2f, 0.2f);
    // moved right (d.x > 0) and down (d.y < 0), more down than right
    ExpectRows(list[0], "Player Invisible, moved diagonally",
               {{"EAR", zVEC3(-1, 1, -1), d, s, zVEC3(-100, 89.9f, 100), "PIMLRUD1"},
                {"EAR", zVEC3(1, 1, -1), d, s, zVEC3(100, 89.9f, 100), "PIMLRUD2"},
                {"EAR", zVEC3(-1, -1, -1), d, s, zVEC3(-100, -69.9f, 100), "PIMLRUD3"},
                {"EAR", zVEC3(1, -1, -1), d, s, zVEC3(100, -60, 100), "PIMLRUD4"}});
}

TEST_F(PathEvasion, SequencePerMovementAndMode) {
    // The sequence is built without running a search. Each case gives the expected descriptions in
    // order and the test bits the movement or mode adds; 0 means the caller's flags must stay as
    // they were.
    struct Case {
        const char* name;
        int mode, messages;
        std::vector<std::string> descs;
        int addedTests;
    } cases[] = {
        {"first person", zPATHSEARCH_MODE_FIRST_PERSON, zCAMMSG_MOVING, {"__FP__"}, 0},
        {"standing still",
         zPATHSEARCH_MODE_NORMAL,
         zCAMMSG_STILL | zCAMMSG_NOT_TURNING,
         {"Ideal Cone", "Player invisible, rotated", "Shoulder Cam", "Panic Cam"},
         zPATHTEST_BODY_POINTS | zPATHTEST_TARGET_ON_SCREEN},
        {"turning",
         zPATHSEARCH_MODE_NORMAL,
         zCAMMSG_TURNING | zCAMMSG_TURN_LEFT,
         {"Ideal Cone", "Player invisible, rotated", "Shoulder Cam", "Panic Cam"},
         0},
        {"walking forward in view",
         zPATHSEARCH_MODE_NORMAL,
         zCAMMSG_MOVING | zCAMMSG_MOVE_FORWARD,
         {"Ideal Cone", "Player moved forward", "Shoulder Cam", "Panic Cam"},
         0},
        {"walking backward in view: the cone comes after",
         zPATHSEARCH_MODE_NORMAL,
         zCAMMSG_MOVING | zCAMMSG_MOVE_BACKWARD,
         {"Player moved backward", "Ideal Cone", "Shoulder Cam", "Panic Cam"},
         0},
        {"turning while walking sideways",
         zPATHSEARCH_MODE_NORMAL,
         zCAMMSG_MOVING | zCAMMSG_MOVE_LEFT | zCAMMSG_TURNING,
         {"Ideal Cone", "Player invisible, rotated", "Shoulder Cam", "Panic Cam"},
         0},
        {"target hidden",
         zPATHSEARCH_MODE_TARGET_INVISIBLE,
         zCAMMSG_MOVING | zCAMMSG_MOVE_FORWARD,
         {"Ideal Cone", "Player invisible, rotated", "Shoulder Cam", "Panic Cam"},
         zPATHTEST_TARGET_ON_SCREEN},
        {"after a reset: the ordinary sequence",
         zPATHSEARCH_MODE_SPECIAL_MOVE,
         zCAMMSG_STILL | zCAMMSG_NOT_TURNING,
         {"Ideal Cone", "Player invisible, rotated", "Shoulder Cam", "Panic Cam"},
         zPATHTEST_BODY_POINTS | zPATHTEST_TARGET_ON_SCREEN},
    };
    for (const Case& c : cases) {
        // Building a sequence adds bits to testFlags, so the options start fresh each time; bits
        // from one case would otherwise show up in the next.
        search->options = zCPathSearch::zSPathSearchOptions();
        search->options.testFlags = 0x16;
        search->options.searchMode = c.mode;
        tracker->messages = c.messages;
        zCArray<zSEvasionSearchDesc> list;
        EXPECT_EQ(zCPathSearchTestAccess::Sequence(search, list), 1) << c.name;
        std::vector<std::string> names;
        for (int i = 0; i < list.GetNum(); ++i)
            names.push_back(list[i].name.ToChar());
        EXPECT_EQ(names, c.descs) << c.name;
        EXPECT_EQ(search->options.testFlags, 0x16 | c.addedTests) << c.name;
    }
    // the first-person entry goes straight to the first-person matrix
    zCArray<zSEvasionSearchDesc> list;
    zCPathSearchTestAccess::NoEvasion(search, list);
    ASSERT_EQ(list.GetNum(), 1);
    NoWorld();
    // Each description carries the function that runs it, and it is called with that same
    // description.
    EXPECT_EQ(list[0].searchFunc(list[0]), 1);
    EXPECT_EQ(std::string(search->state.methodName.ToChar()), "First Person");
}

// ---- the whole evasion ----

zCPathSearch::zSPathSearchOptions CallerOptions(int mode = zPATHSEARCH_MODE_NORMAL) {
    zCPathSearch::zSPathSearchOptions o;
    // The same value as 0x16 above, so bits that the search adds can be told apart from the
    // caller's.
    o.testFlags = 22;
    o.minLerpMode = 16;
    o.searchMode = mode;
    return o;
}

TEST_F(PathEvasion, EvasionFillsTheReportFromTheFirstAcceptedPlacement) {
    tracker->messages = zCAMMSG_TURNING | zCAMMSG_TURN_LEFT;
    zSPathSearchResult& report = *zCPathSearch::GetReport();
    // The report is reached through a static function and outlives a single search, so it is
    // cleared here lest old values satisfy the checks.
    report = zSPathSearchResult();
    ASSERT_EQ(search->FindBestEvasion(CallerOptions()), 1);
    EXPECT_EQ(report.found, 1);
    EXPECT_EQ(report.startPos, tracker->camPos);
    EXPECT_EQ(report.lerpMode, zPATHLERP_GLIDE);
    // Exact equality, not a mask: no other mode was recorded, in line with a search that ends at
    // its first accepted placement.
    EXPECT_EQ(report.lerpModesFound, zPATHLERP_GLIDE);
    EXPECT_EQ(report.veloTrans, 40);
    EXPECT_EQ(report.veloRot, 30);
    // the ideal cone's start is taken at once
    EXPECT_FLOAT_EQ(search->state.foundAzimuth, 0);
    EXPECT_FLOAT_EQ(search->state.foundElevation, 20);
    EXPECT_FLOAT_EQ(search->state.foundRange, 300);
    EXPECT_NEAR((report.endPos - tracker->CalcAziElevRangeApprox(0, 20, 300)).Length(), 0, 0.01f);
    // Turning adds no test bits in the sequence, so the camera path bit comes from the evasion
    // itself.
    EXPECT_EQ(search->options.testFlags, 22 | zPATHTEST_CAMERA_PATH);
    EXPECT_EQ(search->options.minScore, 0.000001f);
    // The accepted placement is kept as lastState, which the next search weighs against its own
    // result.
    EXPECT_EQ(search->lastState.score, search->state.score);
}

TEST_F(PathEvasion, FirstPersonEvasionIsAPoseAtTheHead) {
    NoWorld();
    zSPathSearchResult& report = *zCPathSearch::GetReport();
    // This mode's sequence holds the first-person entry alone, so no sweep can win before it.
    ASSERT_EQ(search->FindBestEvasion(CallerOptions(zPATHSEARCH_MODE_FIRST_PERSON)), 1);
    EXPECT_EQ(report.lerpMode, zPATHLERP_POSE);
    EXPECT_EQ(report.endPos, tracker->headPos);
}

TEST_F(PathEvasion, HysteresisKeepsAStillValidPreviousPlacement) {
    tracker->messages = zCAMMSG_TURNING | zCAMMSG_TURN_LEFT;
    zSPathSearchResult& report = *zCPathSearch::GetReport();
    // Plants a previous placement at a chosen score and azimuth. Its mode is a cut while the new
    // placement is a glide, so the report shows which of the two won.
    const auto previous = [&](float score, float azi) {
        search->lastState = zSPathSearchState();
        search->lastState.score = score;
        search->lastState.foundAzimuth = azi;
        search->lastState.foundElevation = 20;
        search->lastState.foundRange = 300;
        search->lastState.lerpMode = zPATHLERP_CUT;
    };
    // the new placement scores about 0.54
    ASSERT_EQ(search->FindBestEvasion(CallerOptions()), 1);
    const float fresh = search->state.score;
    ASSERT_GT(fresh, 0.5f);
    struct Case {
        const char* name;
        float lastScore;
        bool kept;
    } cases[] = {
        {"clearly better before", fresh + 0.1f, true},
        {"a little better before", fresh + 0.05f, false},
        {"worse before", fresh - 0.1f, false},
    };
    for (const Case& c : cases) {
        // Planted again in each round because every search may overwrite lastState.
        previous(c.lastScore, -30);
        ASSERT_EQ(search->FindBestEvasion(CallerOptions()), 1) << c.name;
        const zVEC3 last = tracker->CalcAziElevRangeApprox(-30, 20, 300);
        if (c.kept) {
            EXPECT_EQ(report.endPos, last) << c.name;
            EXPECT_EQ(report.lerpMode, zPATHLERP_CUT) << c.name;
            // A kept placement retains its old score, so the next new one has to compete with that
            // same value.
            EXPECT_EQ(search->lastState.score, c.lastScore) << c.name;
        } else {
            EXPECT_NE(report.endPos, last) << c.name;
            EXPECT_EQ(report.lerpMode, zPATHLERP_GLIDE) << c.name;
            EXPECT_EQ(search->lastState.score, fresh) << c.name;
        }
    }
    // the previous placement is no longer valid: the new one wins
    previous(fresh + 0.1f, -30);
    // The crate stands at range 150, halfway to the old placement at 300, and hides the player
    // from it. The score lead is the same as in the kept case, so validity alone makes the
    // difference.
    Box("CRATE", tracker->CalcAziElevRangeApprox(-30, 20, 150), zVEC3(40, 40, 40));
    ASSERT_EQ(search->FindBestEvasion(CallerOptions()), 1);
    EXPECT_EQ(report.lerpMode, zPATHLERP_GLIDE);
}

TEST_F(PathEvasion, AValidShoulderPlacementHoldsAgainstNearSteepOnes) {
    // a mode that wants the camera close and high
    camAI->camSys.bestRange = 2, camAI->camSys.bestElevation = 70;
    tracker->messages = zCAMMSG_TURNING | zCAMMSG_TURN_LEFT;
    zSPathSearchResult& report = *zCPathSearch::GetReport();
    search->lastState = zSPathSearchState();
    // This is the score ShoulderSearch gives. It is far below what a sweep scores, so the score
    // margin alone would drop this placement.
    search->lastState.score = 0.00001f;
    search->lastState.foundAzimuth = 0, search->lastState.foundElevation = 30,
    search->lastState.foundRange = 300;
    search->lastState.lerpMode = zPATHLERP_POSE;
    ASSERT_EQ(search->FindBestEvasion(CallerOptions()), 1);
    // These two checks confirm that the new placement is both near and steep, the condition under
    // which the old one may hold.
    EXPECT_LT(search->state.sampleRange, 250);
    EXPECT_GT(search->state.sampleElevation, 60);
    EXPECT_EQ(report.endPos, tracker->CalcAziElevRangeApprox(0, 30, 300));
    EXPECT_EQ(report.lerpMode, zPATHLERP_POSE);
    EXPECT_EQ(search->lastState.score, 0.00001f);
    // a far placement replaces it
    camAI->camSys.bestRange = 3, camAI->camSys.bestElevation = 20;
    ASSERT_EQ(search->FindBestEvasion(CallerOptions()), 1);
    EXPECT_EQ(report.lerpMode, zPATHLERP_GLIDE);
    EXPECT_EQ(search->lastState.score, search->state.score);
}

} // namespace

// The camera search's validity tests: each test bit against walls, the hero and small vobs,
// ignorable vobs, wall contact, pulling points out of walls and the near-clip repair.

#include "tests/engine/camera/pathsearch_support.h"

#include "engine/mesh/render/zCamera.h"
#include "engine/render/zRenderer.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace pathtest;

namespace {

// Fixture whose wall lies in the plane z = -150, from x = 50 to 400 and y = 0 to 300. Points at x
// = 0 therefore look past its edge, while points around x = 200 have it in front of or behind
// them.
class PathValidity : public PathSearchFixture {
protected:
    void SetUp() override {
        PathSearchFixture::SetUp();
        // a wall right of the camera, between the player and the points beyond it
        wall = WallZ(-150, 50, 400, 0, 300);
        // The wall's front has to face +z: the cases below count z = -140 as touching the wall and
        // z = -160 as behind it. A fatal failure here keeps the test body from running.
        ASSERT_GT(wall->GetPlane().normal.z, 0);
    }
    zCPolygon* wall = nullptr;
};

// Apart from the first, each case asks for a single bit, so the reason can come from that test
// alone. The same point appears under different bits to show that a fault goes unreported when its
// test is not asked for.
TEST_F(PathValidity, EachTestBitFailsWithItsReason) {
    struct Case {
        const char* name;
        zVEC3 p;
        int bits;
        int valid;
        zTPoseFailReason reason;
    };
    // Traced for the hidden point: the line from (200,100,-300) to the focus point (0,100,0)
    // crosses z = -150 at x = 100, inside the wall. The camera stands at (0,150,-300), so the path
    // from the same point to it stays at z = -300 and is free. From (200,100,-100) it is the other
    // way round: the camera path crosses the wall at x = 150.
    const Case cases[] = {
        {"free behind the player", zVEC3(0, 150, -250), 0x16 | zPATHTEST_TARGET_ON_SCREEN, 1, zPOSEFAIL_NONE},
        {"wall between player and point", zVEC3(200, 100, -300), zPATHTEST_PLAYER_VISIBLE, 0,
         zPOSEFAIL_PLAYER_HIDDEN},
        {"hidden point, visibility not asked", zVEC3(200, 100, -300), zPATHTEST_CAMERA_PATH, 1,
         zPOSEFAIL_NONE},
        {"wall between point and camera", zVEC3(200, 100, -100), zPATHTEST_CAMERA_PATH, 0,
         zPOSEFAIL_NO_CAMERA_PATH},
        {"visible point before the wall", zVEC3(200, 100, -100), zPATHTEST_PLAYER_VISIBLE, 1, zPOSEFAIL_NONE},
        {"the hero blocks the camera path", zVEC3(0, 100, 100), zPATHTEST_CAMERA_PATH, 0,
         zPOSEFAIL_NO_CAMERA_PATH},
        {"the hero does not hide itself", zVEC3(0, 100, 100), zPATHTEST_PLAYER_VISIBLE, 1, zPOSEFAIL_NONE},
        {"sphere touches the wall's face", zVEC3(200, 100, -140), zPATHTEST_NOT_NEAR_WALL, 0,
         zPOSEFAIL_NEAR_WALL},
        {"behind the wall is no wall", zVEC3(200, 100, -160), zPATHTEST_NOT_NEAR_WALL, 1, zPOSEFAIL_NONE},
        {"too near for the mode", zVEC3(0, 100, -80), zPATHTEST_MODE_LIMITS, 0, zPOSEFAIL_RANGE},
        {"too far for the mode", zVEC3(0, 100, -650), zPATHTEST_MODE_LIMITS, 0, zPOSEFAIL_RANGE},
        {"within the mode's ranges", zVEC3(0, 100, -550), zPATHTEST_MODE_LIMITS, 1, zPOSEFAIL_NONE},
        {"look-at point behind the test camera", zVEC3(0, 100, 300), zPATHTEST_TARGET_ON_SCREEN, 0,
         zPOSEFAIL_TARGET_OFF_SCREEN},
        {"look-at point beside the view", zVEC3(400, 100, 0), zPATHTEST_TARGET_ON_SCREEN, 0,
         zPOSEFAIL_TARGET_OFF_SCREEN},
        {"exactly at the focus point", zVEC3(0, 100, 0), zPATHTEST_TARGET_ON_SCREEN, 1, zPOSEFAIL_NONE},
    };
    for (const Case& c : cases) {
        // No case expects this start value, so an accepted point must have its reason written too,
        // as zPOSEFAIL_NONE.
        zTPoseFailReason reason = zPOSEFAIL_AZIMUTH;
        EXPECT_EQ(search->IsPointValid(c.p, c.bits, reason), c.valid) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
    }
}

TEST_F(PathValidity, ModeLimitsCheckAzimuthAndElevation) {
    // The limits are set on the camera AI itself, where the search reads them while it tests a
    // point.
    camAI->camSys.minAzimuth = -30, camAI->camSys.maxAzimuth = 30;
    camAI->camSys.minElevation = -10, camAI->camSys.maxElevation = 45;
    struct Case {
        float azi, elev;
        zTPoseFailReason reason;
    } cases[] = {{0, 20, zPOSEFAIL_NONE},      {40, 20, zPOSEFAIL_AZIMUTH},   {-40, 20, zPOSEFAIL_AZIMUTH},
                 {0, 60, zPOSEFAIL_ELEVATION}, {0, -20, zPOSEFAIL_ELEVATION}, {25, 40, zPOSEFAIL_NONE}};
    for (const Case& c : cases) {
        // The range of 300 lies within the mode's limits, as 80 is too near and 550 still allowed,
        // so only the angles can refuse the point.
        const zVEC3 p = tracker->CalcAziElevRangeApprox(c.azi, c.elev, 300);
        zTPoseFailReason reason = zPOSEFAIL_NONE;
        search->IsPointValid(p, zPATHTEST_MODE_LIMITS, reason);
        EXPECT_EQ(reason, c.reason) << c.azi << " " << c.elev;
    }
}

// The beam spans y = 120 to 200 at z = -100, and the focus ray runs level at y = 100 beneath it. A
// ray from a head above z = 0 has covered a third of its way there, so it meets the beam if it
// starts at 130 or higher: 130 - 30 / 3 = 120.
TEST_F(PathValidity, BodyPointsTestFromHeadAndShoulders) {
    // a beam at head height hides the head from the point, the focus ray passes below it
    WallZ(-100, -100, 100, 120, 200);
    const zVEC3 p(0, 100, -300);
    zTPoseFailReason reason = zPOSEFAIL_NONE;
    EXPECT_EQ(search->IsPointValid(p, zPATHTEST_PLAYER_VISIBLE, reason), 1);
    // Drops what the first call drew, so the count below is that of the second call.
    lines.clear();
    EXPECT_EQ(search->IsPointValid(p, zPATHTEST_PLAYER_VISIBLE | zPATHTEST_BODY_POINTS, reason), 0);
    EXPECT_EQ(reason, zPOSEFAIL_PLAYER_HIDDEN);
    // the head ray goes first and fails at once, drawn red
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].from, tracker->headPos);
    EXPECT_EQ(lines[0].color, GFX_RED);
}

TEST_F(PathValidity, RaysAreCountedAndDrawnInTestOrder) {
    zTPoseFailReason reason = zPOSEFAIL_NONE;
    // The point must pass, because a failing test ends the call early and the later rays would be
    // missing from the counts.
    ASSERT_EQ(search->IsPointValid(zVEC3(0, 150, -250), 0x16 | zPATHTEST_TARGET_ON_SCREEN, reason), 1);
    // focus ray, on-screen test, camera path; the wall test casts nothing
    EXPECT_EQ(camAI->raysCast, 3);
    // Fewer lines are drawn than rays counted. The size is asserted because both entries are
    // indexed next.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].color, GFX_ORANGE);
    EXPECT_EQ(lines[1].color, GFX_WHITE);
    EXPECT_EQ(lines[1].to, tracker->camPos);
    // the on-screen test moved the camera vob only for its projection
    EXPECT_EQ(camVob->GetPositionWorld(), zVEC3(0, 150, -300));
}

// skipTests takes the visibility test out of the requested bits, yet the on-screen test needs the
// focus ray as well. A blocked ray there gives zPOSEFAIL_PLAYER_HIDDEN, not
// zPOSEFAIL_TARGET_OFF_SCREEN.
TEST_F(PathValidity, SkippedVisibilityStillCastsTheFocusRayOfTheScreenTest) {
    search->skipTests = zPATHTEST_PLAYER_VISIBLE;
    zTPoseFailReason reason = zPOSEFAIL_NONE;
    const zVEC3 hidden(200, 100, -300);
    EXPECT_EQ(search->IsPointValid(hidden, zPATHTEST_PLAYER_VISIBLE, reason), 1);
    EXPECT_EQ(search->IsPointValid(hidden, zPATHTEST_PLAYER_VISIBLE | zPATHTEST_TARGET_ON_SCREEN, reason), 0);
    EXPECT_EQ(reason, zPOSEFAIL_PLAYER_HIDDEN);
}

TEST_F(PathValidity, WithoutCollisionEverythingIsValidAndNothingIsCast) {
    search->collisionEnabled = 0;
    // With collision off the call returns without writing the reason, so this value has to survive
    // it.
    zTPoseFailReason reason = zPOSEFAIL_ELEVATION;
    EXPECT_EQ(search->IsPointValid(zVEC3(200, 100, -300), 0x51E, reason), 1);
    EXPECT_EQ(reason, zPOSEFAIL_ELEVATION);
    EXPECT_EQ(search->LineOfSight(zVEC3(200, 100, -300), tracker->playerPos), 1);
    EXPECT_EQ(search->IsPointNearWall(zVEC3(200, 100, -140)), 0);
    zVEC3 p(200, 100, -300);
    EXPECT_EQ(search->AdjustCenterSphere(p, tracker->playerPos, 20), 0);
    EXPECT_EQ(p, zVEC3(200, 100, -300));
    // Counts over all the calls above: none of them may cast a ray.
    EXPECT_EQ(camAI->raysCast, 0);
}

TEST_F(PathValidity, WithoutAWorldNoRayIsCastAndEveryPositionIsFree) {
    world->RemoveVob(camVob);
    testsupport::LogCapture log;
    // The search keeps the world it took from the camera vob, so it must be told after the vob has
    // left the world. The log capture has to exist before this call to see its line.
    search->CamVobChanged();
    EXPECT_EQ(log.Count("C: zCPathSearch::CamVobChanged(). HomeWorld == 0"), 1);
    ASSERT_EQ(search->GetWorld(), nullptr);
    zTPoseFailReason reason = zPOSEFAIL_NONE;
    EXPECT_EQ(search->IsPointValid(zVEC3(200, 100, -300), 0x416, reason), 1);
    EXPECT_EQ(search->LineOfSight(zVEC3(200, 100, -300), tracker->playerPos), 1);
    EXPECT_EQ(search->IsPointNearWall(zVEC3(200, 100, -140)), 0);
    EXPECT_EQ(camAI->raysCast, 0);
}

// ---- ignorable vobs ----

TEST_F(PathValidity, TransparentThinAndSmallVobsAreIgnorable) {
    // half holds half extents, so a box is twice as wide as its numbers.
    struct Case {
        const char* name;
        zVEC3 half;
        bool alphaTested;
        float alpha; // < 0: no visual alpha
        int ignorable;
    };
    // The cases stand on both sides of each limit: a visual alpha of 0.2 passes and 0.3 does not,
    // a pole of half width 8 passes and a pillar of 11 does not, a small box of 9 passes and one
    // of 10 does not. Being thin in one direction counts only together with alpha testing.
    const Case cases[] = {
        {"a big crate", zVEC3(50, 50, 50), false, -1, 0},
        {"a glass pane", zVEC3(50, 50, 50), false, 0.2f, 1},
        {"a dim but solid pane", zVEC3(50, 50, 50), false, 0.3f, 0},
        {"an alpha-tested fence", zVEC3(100, 100, 2), true, -1, 1},
        {"a thin plank without alpha test", zVEC3(100, 100, 2), false, -1, 0},
        {"a pole", zVEC3(8, 300, 8), false, -1, 1},
        {"a thick pillar", zVEC3(11, 300, 11), false, -1, 0},
        {"a small object", zVEC3(9, 9, 9), false, -1, 1},
        {"an object just not small", zVEC3(10, 10, 10), false, -1, 0},
    };
    // A null vob is answered with 0 and not dereferenced.
    EXPECT_EQ(IsVobIgnorable(nullptr), 0);
    for (const Case& c : cases) {
        zCVob* v = Box(c.name, zVEC3(1000, 0, 1000), c.half, c.alphaTested);
        // A negative alpha leaves useVisualAlpha untouched, so the box is judged by its size and
        // material alone.
        if (c.alpha >= 0) {
            v->useVisualAlpha = 1;
            v->visualAlpha = c.alpha;
        }
        EXPECT_EQ(IsVobIgnorable(v), c.ignorable) << c.name;
    }
}

// The two questions treat small vobs differently: LineOfSight looks through them, while the
// visibility test of IsPointValid lets them hide the player.
TEST_F(PathValidity, IgnorableVobsLetTheLineOfSightPassButHideThePlayer) {
    const zVEC3 p(0, 100, -300);
    // With half extents of 5 the cup is below the small-object limit, and it stands right on the
    // line between player and point.
    zCVob* cup = Box("CUP", zVEC3(0, 100, -150), zVEC3(5, 5, 5));
    EXPECT_EQ(search->LineOfSight(tracker->playerPos, p), 1);
    zTPoseFailReason reason = zPOSEFAIL_NONE;
    EXPECT_EQ(search->IsPointValid(p, zPATHTEST_PLAYER_VISIBLE, reason), 0);
    EXPECT_EQ(reason, zPOSEFAIL_PLAYER_HIDDEN);
    // The cup leaves before the crate takes its place, so the next result is the crate's alone.
    world->RemoveVob(cup);
    Box("CRATE", zVEC3(0, 100, -150), zVEC3(40, 40, 40));
    EXPECT_EQ(search->LineOfSight(tracker->playerPos, p), 0);
    // The crate ends at z = -190, so a line from -250 to -300 lies wholly beyond it.
    EXPECT_EQ(search->LineOfSight(zVEC3(0, 100, -250), p), 1);
    // the level blocks too
    EXPECT_EQ(search->LineOfSight(tracker->playerPos, zVEC3(200, 100, -300)), 0);
}

// ---- walls ----

TEST_F(PathValidity, TransparentAndAlphaMaterialsAreNoWalls) {
    // The glass and the stone wall are both tested from 10 in front of their face, so only the
    // material can make the difference.
    zCMaterial* glass = Material();
    glass->alphaFunc = zRND_ALPHA_FUNC_BLEND;
    WallZ(500, -100, 100, 0, 300, glass);
    EXPECT_EQ(search->IsPointNearWall(zVEC3(0, 100, 510)), 0);
    zCMaterial* stone = Material();
    WallZ(800, -100, 100, 0, 300, stone);
    EXPECT_EQ(search->IsPointNearWall(zVEC3(0, 100, 810)), 1);
    // out of reach of the sphere
    EXPECT_EQ(search->IsPointNearWall(zVEC3(0, 100, 821)), 0);
    // The same point touched the stone wall just above; the 0 now comes from the world not being
    // compiled.
    world->compiled = 0;
    EXPECT_EQ(search->IsPointNearWall(zVEC3(0, 100, 810)), 0);
}

// The return value says whether something was hit on the way from the centre to the point, and the
// point is changed in place.
TEST_F(PathValidity, AdjustCenterSphereKeepsTheSphereOnTheFreeSide) {
    const zVEC3 c(200, 100, 0);
    // nothing between: unchanged
    zVEC3 p(200, 100, -100);
    EXPECT_EQ(search->AdjustCenterSphere(p, c, 20), 0);
    EXPECT_EQ(p, zVEC3(200, 100, -100));
    // behind the wall: pulled to the radius before it
    p = zVEC3(200, 100, -200);
    // The wall at -150 plus the radius of 20 gives z = -130. The point moves along the line to the
    // centre, so x stays 200.
    EXPECT_EQ(search->AdjustCenterSphere(p, c, 20), 1);
    EXPECT_NEAR(p.z, -130, 0.01f);
    EXPECT_NEAR(p.x, 200, 0.01f);
    // the wall closer to the centre than the radius: onto the centre
    p = zVEC3(200, 100, -200);
    // This centre is 10 from the wall, less than the radius. Stopping at -130 would carry the
    // point past the centre, so it ends on the centre instead.
    const zVEC3 near(200, 100, -140);
    EXPECT_EQ(search->AdjustCenterSphere(p, near, 20), 1);
    EXPECT_EQ(p, near);
    // the same point is no distance
    p = c;
    EXPECT_EQ(search->AdjustCenterSphere(p, c, 20), 0);
    // a small vob is handled but moves nothing
    Box("CUP", zVEC3(-300, 100, -100), zVEC3(5, 5, 5));
    p = zVEC3(-300, 100, -200);
    // The result is 1 although p stays where it was, so a caller cannot read the return value as
    // "moved".
    EXPECT_EQ(search->AdjustCenterSphere(p, zVEC3(-300, 100, 0), 20), 1);
    EXPECT_EQ(p, zVEC3(-300, 100, -200));
}

TEST(PathPolyNearestPoint, IsTheTrueNearestPointOfThePolygon) {
    // The polygon is given the vertices' addresses, so they are declared before it and outlive it.
    zCVertex a(zVEC3(0, 0, 0)), b(zVEC3(0, 100, 0)), c(zVEC3(100, 100, 0)), d(zVEC3(100, 0, 0));
    zCPolygon poly;
    poly.AllocVerts(4);
    poly.SetVertex(0, &a), poly.SetVertex(1, &b), poly.SetVertex(2, &c), poly.SetVertex(3, &d);
    // The normal is derived from the corners and can be calculated only after they are set.
    poly.CalcNormal();
    struct Case {
        // Traced for the corner case: (-20,130,10) drops to (-20,130,0) in the plane, which lies
        // outside both the left and the upper edge, so the nearest point is their shared corner
        // (0,100,0).
        zVEC3 p, nearest;
    } cases[] = {
        {zVEC3(50, 50, 30), zVEC3(50, 50, 0)},   // over the face
        {zVEC3(50, 50, -30), zVEC3(50, 50, 0)},  // behind the face
        {zVEC3(150, 40, 20), zVEC3(100, 40, 0)}, // beside an edge
        {zVEC3(-20, 130, 10), zVEC3(0, 100, 0)}, // beyond a corner
        {zVEC3(500, 60, 0), zVEC3(100, 60, 0)},  // far out in the plane
    };
    for (const Case& k : cases) {
        const zVEC3 q = zCPathSearch::GetPolyNearestPoint(&poly, k.p);
        EXPECT_NEAR((q - k.nearest).Length(), 0, 0.01f) << k.p.x << " " << k.p.y << " " << k.p.z;
    }
}

TEST_F(PathValidity, NearClipFollowsTheNearestWall) {
    // Kept to prove further down that the near clip returns to this value when no wall is close.
    const float standard = camera->GetNearClipZ();
    ASSERT_NE(standard, 1.0f);
    // a wall 15 in front of the point; beyond its corner the corner is nearest
    WallZ(700, -100, 100, 0, 300);
    zVEC3 p(0, 100, 715);
    EXPECT_EQ(search->CorrectPosForNearClip(p), 1);
    EXPECT_NEAR(camera->GetNearClipZ(), 15, 0.01f);
    EXPECT_EQ(p, zVEC3(0, 100, 715));
    zVEC3 corner(120, 320, 710);
    EXPECT_EQ(search->CorrectPosForNearClip(corner), 1);
    // The nearest corner is (100,300,700), so the offsets are 20, 20 and 10 and the distance is
    // the root of 900, which is 30.
    EXPECT_NEAR(camera->GetNearClipZ(), std::sqrt(20.0f * 20 + 20 * 20 + 10 * 10), 0.01f);
    // a material without collision is no wall here
    zCMaterial* ghost = Material();
    ghost->noCollDet = 1;
    WallZ(900, -100, 100, 0, 300, ghost);
    zVEC3 free(0, 100, 910);
    // The near clip still stands at 30 from the corner case, so the call must put the standard
    // value back as well as answer 0.
    EXPECT_EQ(search->CorrectPosForNearClip(free), 0);
    EXPECT_EQ(camera->GetNearClipZ(), standard);
    // behind a wall the face does not count
    zVEC3 behind(0, 100, 690);
    EXPECT_EQ(search->CorrectPosForNearClip(behind), 0);
}

} // namespace

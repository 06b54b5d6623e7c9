// Orbit geometry around the focus point and the camera matrices: the angle tables with the
// player at the origin heading along +z, the table-sine approximation against the exact forms,
// and the orientation the camera turns toward.
#include "tests/engine/camera/aicamera_support.h"

#include <cmath>

using namespace aicamtest;

namespace {

// Checks the orbit math around the player: turning points into azimuth, elevation and range,
// applying such values to points, and building camera orientations and matrices from them. SetUp
// places the player at the origin with an identity pose and the camera 300 units behind, so
// expected values can be read as plain coordinates. The tests write the tracker's fields directly
// and then call the method under test, with no frame update in between. Some results depend on the
// camera position as well as on the arguments, so the order of those writes matters.
class Geometry : public AICamFixture {
protected:
    void SetUp() override {
        AICamFixture::SetUp();
        tracker->playerPos = zVEC3(0, 0, 0);
        tracker->playerPose = zMAT4::s_identity;
        // The pose and its inverse are separate fields and have to agree; the identity is its own
        // inverse.
        tracker->playerPoseInv = zMAT4::s_identity;
        tracker->camPos = zVEC3(0, 0, -300);
        tracker->ClearMessages();
    }
    static void ExpectNear(const zVEC3& a, const zVEC3& b, float tol, const char* what) {
        // The tolerance applies to each axis by itself, and a tolerance of 0 demands equal values.
        EXPECT_NEAR(a.x, b.x, tol) << what;
        EXPECT_NEAR(a.y, b.y, tol) << what;
        EXPECT_NEAR(a.z, b.z, tol) << what;
    }
};

TEST_F(Geometry, AzimuthAndElevationOfPointsAroundThePlayer) {
    struct Case {
        zVEC3 p;
        float azimuth, elevation;
    };
    // Azimuth is 0 behind the player, positive to the right and negative to the left, and straight
    // ahead gives -180, not 180. Elevation is positive upward, so (0, 300, -300) gives 45. Points
    // straight above or below have no horizontal direction and yield an azimuth of -90, as does
    // the player's own position.
    const Case cases[] = {
        {zVEC3(0, 0, -300), 0, 0},     {zVEC3(300, 0, 0), 90, 0},      {zVEC3(-300, 0, 0), -90, 0},
        {zVEC3(0, 300, -300), 0, 45},  {zVEC3(0, -300, -300), 0, -45}, {zVEC3(0, 300, 0), -90, 90},
        {zVEC3(0, -300, 0), -90, -90}, {zVEC3(0, 0, 300), -180, 0},    {zVEC3(300, 0, -300), 45, 0},
        {zVEC3(0, 0, 0), -90, 90},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(tracker->GetAzimuth(c.p), c.azimuth, 0.01f) << c.p.GetString().ToStdString();
        EXPECT_NEAR(tracker->GetElevation(c.p), c.elevation, 0.05f) << c.p.GetString().ToStdString();
    }
    // The range includes the height: the root of 300² + 400² is 500.
    EXPECT_NEAR(tracker->GetRange(zVEC3(0, 300, -400)), 500, 1e-3f);
    EXPECT_NEAR(tracker->GetAzimuth(), 0, 0.01f); // of the camera
    // a turned player turns the frame: heading +x puts -x behind it
    tracker->playerPose = Alg_Rotation3DN(zVEC3(0, 1, 0), 90);
    EXPECT_NEAR(tracker->GetAzimuth(zVEC3(-300, 0, 0)), 0, 0.01f);
    // With the heading along +x, the world's -z side lies to the player's right.
    EXPECT_NEAR(tracker->GetAzimuth(zVEC3(0, 0, -300)), 90, 0.01f);
}

TEST_F(Geometry, ApplyingAnglesAndRangesToPoints) {
    // Only the direction around the player changes; the height of 50 and the horizontal distance
    // of 200 are kept.
    ExpectNear(tracker->ApplyAziToPoint(0, zVEC3(200, 50, 0)), zVEC3(0, 50, -200), 1e-3f, "behind");
    ExpectNear(tracker->ApplyAziToPoint(90, zVEC3(0, 0, -100)), zVEC3(100, 0, 0), 1e-3f, "right");
    ExpectNear(tracker->ApplyAziToPoint(-90, zVEC3(0, 0, -100)), zVEC3(-100, 0, 0), 1e-3f, "left");
    for (const zVEC3& p : {zVEC3(120, 0, -70), zVEC3(-40, 0, 300), zVEC3(-250, 0, -10)})
        ExpectNear(tracker->ApplyAziToPoint(tracker->GetAzimuth(p), p), p, 0.05f, "round trip");

    // The full distance of 500 is kept, not the horizontal 400.
    ExpectNear(tracker->ApplyElevToPoint(0, zVEC3(0, 300, -400)), zVEC3(0, 0, -500), 1e-3f, "level");
    // The height is 200 x sin 30 = 100 and the distance behind is 200 x cos 30 = 173.205.
    ExpectNear(tracker->ApplyElevToPoint(30, zVEC3(0, 0, -200)), zVEC3(0, 100, -173.205f), 1e-2f, "raised");
    // straight above: tilted down on the camera's side (the camera is behind)
    ExpectNear(tracker->ApplyElevToPoint(0, zVEC3(0, 200, 0)), zVEC3(0, 0, -200), 1e-2f, "above");
    // A point straight below has no side of its own, so the camera's position supplies it and the
    // result lands on +x.
    tracker->camPos = zVEC3(300, 0, 0);
    ExpectNear(tracker->ApplyElevToPoint(0, zVEC3(0, -200, 0)), zVEC3(200, 0, 0), 1e-2f,
               "below, camera right");

    // The focus has no direction to stretch along, so it stays where it is.
    ExpectNear(tracker->ApplyRangeToPoint(500, zVEC3(0, 0, 0)), zVEC3(0, 0, 0), 0, "at the focus");
    // The point is scaled by 100 / 500 = 0.2.
    ExpectNear(tracker->ApplyRangeToPoint(100, zVEC3(0, 300, -400)), zVEC3(0, 60, -80), 1e-3f, "range");
    // The setters below move the camera itself and each one starts from the result of the last:
    // 150 behind, then to the right, then overhead.
    tracker->camPos = zVEC3(0, 0, -300);
    tracker->SetRange(150);
    ExpectNear(tracker->camPos, zVEC3(0, 0, -150), 1e-3f, "SetRange");
    tracker->SetAzimuth(90);
    ExpectNear(tracker->camPos, zVEC3(150, 0, 0), 1e-3f, "SetAzimuth");
    tracker->SetElevation(90);
    ExpectNear(tracker->camPos, zVEC3(0, 150, 0), 1e-2f, "SetElevation");
}

TEST_F(Geometry, TableSineApproximationStaysCloseToTheExactForms) {
    // the table is indexed by 0.001 rad and wraps after 6.284 rad (elevations are taken plus
    // 360 degrees): within 0.0015 x range of the exact point
    tracker->playerPos = zVEC3(100, 50, -20);
    // A turned player away from the origin makes the approximation account for both pose and
    // position.
    tracker->playerPose = Alg_Rotation3DN(zVEC3(0, 1, 0), 37);
    tracker->playerPose.SetTranslation(tracker->playerPos);
    tracker->camPos = tracker->playerPos + zVEC3(0, 0, -300);
    const float r = 400;
    float worst = 0;
    // The sweep stops at 85 degrees up and down, short of the vertical where the azimuth loses its
    // meaning.
    for (float azi = -180; azi <= 180; azi += 15)
        for (float elev = -85; elev <= 85; elev += 17) {
            const zVEC3 level = tracker->playerPos - tracker->playerPose.GetAtVector() * r;
            const zVEC3 exact = tracker->ApplyElevToPoint(elev, tracker->ApplyAziToPoint(azi, level));
            const zVEC3 approx = tracker->CalcAziElevRangeApprox(azi, elev, r);
            worst = std::fmax(worst, (exact - approx).Length());
        }
    // At a range of 400 the largest permitted error is 0.6 units.
    EXPECT_LT(worst, 0.0015f * r);
    // one shared result
    EXPECT_EQ(&tracker->CalcAziElevRangeApprox(0, 0, 1), &tracker->CalcAziElevRangeApprox(10, 0, 1));
}

TEST_F(Geometry, LocalRotationLooksAtTheFocus) {
    const zCQuat q = tracker->GetLocalRot(90, 0);
    zMAT4 m = zMAT4::s_identity;
    q.QuatToMatrix4(m);
    // a camera on the right looks along -x
    ExpectNear(m.GetAtVector(), zVEC3(-1, 0, 0), 1e-4f, "at");
    const zCQuat behind = tracker->GetLocalRot(0, 0);
    // A w of 1 or -1 means no rotation, since a quaternion and its negative describe the same one.
    EXPECT_NEAR(std::fabs(behind.w), 1, 1e-4f);
}

TEST_F(Geometry, OrientationToTurnTowardWithItsOffsets) {
    tracker->camVob = camVob;
    zMAT4 camTrafo = Alg_Rotation3DN(zVEC3(0, 1, 0), 33);
    camTrafo.SetTranslation(zVEC3(5, 6, 7));
    camVob->SetTrafoObjToWorld(camTrafo);
    tracker->ReceiveMsg(zCAMMSG_RESET);
    // While a reset is pending, the camera's own transform is returned unchanged.
    EXPECT_EQ(tracker->GetLocalRotEnd(), camTrafo);
    tracker->ClearMessages();
    tracker->camPos = tracker->playerPos;
    // A camera standing on the focus has no direction to look in, so the player's pose is used.
    EXPECT_EQ(tracker->GetLocalRotEnd(), tracker->playerPose);

    ai->camSys = zTCamSys{};
    ai->camSys.bestElevation = 30;
    ai->camSys.rotOffsetX = 10;
    struct Case {
        const zSTRING* mode;
        float elevation, pitch;
    };
    // In normal mode the offset of 10 is scaled by elevation over best elevation and limited to
    // the full offset: 15 / 30 gives 5, 60 / 30 stays at 10, and -15 gives -5. In melee mode the
    // full 10 applies whatever the elevation.
    const Case cases[] = {{&CamModNormal, 15, 5}, {&CamModNormal, 60, 10}, {&CamModNormal, -15, -5},
                          {&CamModRun, 30, 10},   {&CamModMelee, 15, 10},  {&CamModMelee, -15, 10}};
    for (const Case& c : cases) {
        ai->curMode = *c.mode;
        tracker->camPos = tracker->ApplyElevToPoint(c.elevation, zVEC3(0, 0, -300));
        const zMAT4 look =
            GetPoseOfHeading(tracker->camPos, (tracker->playerPos - tracker->camPos).NormalizeSafe());
        const zMAT4 end = tracker->GetLocalRotEnd();
        const zVEC3 expected = (look * Alg_Rotation3DN(zVEC3(1, 0, 0), -c.pitch)).GetAtVector();
        // Only the viewing direction is compared, so a roll about it would not be noticed.
        ExpectNear(end.GetAtVector(), expected, 1e-4f, c.mode->ToChar());
    }
    // with the mouse steering the offset is not scaled
    ai->curMode = CamModNormal;
    // The elevation of 15 gave a pitch of 5 in the table above; here the full 10 is expected.
    tracker->mouseControl = 1;
    tracker->camPos = tracker->ApplyElevToPoint(15, zVEC3(0, 0, -300));
    const zMAT4 look =
        GetPoseOfHeading(tracker->camPos, (tracker->playerPos - tracker->camPos).NormalizeSafe());
    ExpectNear(tracker->GetLocalRotEnd().GetAtVector(),
               (look * Alg_Rotation3DN(zVEC3(1, 0, 0), -10)).GetAtVector(), 1e-4f, "mouse");
}

TEST_F(Geometry, IdealOrientationWithinOneAndAHalfDegrees) {
    ai->camSys.bestAzimuth = 20;
    ai->camSys.bestElevation = 30;
    struct Case {
        float da, de;
        int ideal;
    };
    // (1.5 itself comes back from the round trip a hair below 1.5)
    const Case cases[] = {{0, 0, 1},      {1.4f, 1.4f, 1}, {-1.4f, -1.4f, 1},
                          {1.501f, 0, 0}, {0, -1.501f, 0}, {3, 3, 0}};
    for (const Case& c : cases) {
        const zVEC3 level = tracker->ApplyAziToPoint(20 + c.da, zVEC3(0, 0, -300));
        // Azimuth is applied to the level point first and elevation after it, which leaves the
        // azimuth as set.
        tracker->camPos = tracker->ApplyElevToPoint(30 + c.de, level);
        EXPECT_EQ(tracker->IsIdealOrientation(), c.ideal) << c.da << "/" << c.de;
    }
}

TEST_F(Geometry, SpecialCameraMatrices) {
    tracker->target = Character("HERO", zVEC3(0, 0, 0));
    tracker->headPos = zVEC3(0, 180, 0);
    // no model: the first-person view sits at the head looking along the heading
    const zMAT4 fp = tracker->GetFirstPersonCamMat();
    ExpectNear(fp.GetTranslation(), zVEC3(0, 180, 0), 1e-4f, "first person");
    ExpectNear(fp.GetAtVector(), zVEC3(0, 0, 1), 1e-4f, "first person at");

    // The averaged and the current position differ in height, so the check shows which of them the
    // panic view uses.
    tracker->camPosAvg = zVEC3(0, 100, -300);
    tracker->camPos = zVEC3(0, 0, -300);
    ai->camSys = zTCamSys{};
    const zMAT4 panic = tracker->GetPanicCamMat();
    ExpectNear(panic.GetTranslation(), tracker->camPosAvg, 1e-4f, "panic");
    // The view is close to level. Aiming from there at the player's origin would give about 300 /
    // 316 = 0.95, outside the tolerance.
    EXPECT_NEAR(panic.GetAtVector().z, 1, 1e-2f);

    const zMAT4 shoulder = tracker->GetShoulderCamMat();
    const zVEC3 p = shoulder.GetTranslation();
    EXPECT_NEAR(p.Length(), 150, 0.01f); // range 150 at elevation 85 behind
    // The factor turns degrees into radians. The bound is about 148.2, and 150 x sin 85 is about
    // 149.4.
    EXPECT_GT(p.y, 149 * std::sin(84 * 0.0174533f));
    EXPECT_LT(p.z, 0);
    // The shoulder view aims at a point 10 above and 200 ahead of the player.
    const zVEC3 toTarget = (zVEC3(0, 10, 200) - p).NormalizeSafe();
    ExpectNear(shoulder.GetAtVector(), toTarget, 1e-4f, "shoulder at");
}

} // namespace

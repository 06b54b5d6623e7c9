// The camera AI's behaviours one by one: zoom keys and mouse steering with their clamps, the
// under-water test over a water surface, the looking camera's focus shift and head view, the
// first-person eye, the ordinary camera's shoulder view, the fading and the two geometry helpers.
#include "tests/engine/camera/camfollow_support.h"

#include "engine/model/zAIPlayer.h"

#include <cmath>

using namespace camfollow;

namespace {

class Behaviour : public FollowFixture {
protected:
    void SetUp() override {
        FollowFixture::SetUp();
        FakeSight();
        ai->camSys = zTCamSys();
        ai->camSys.minRange = 1;
        ai->camSys.bestRange = 3;
        ai->camSys.maxRange = 6;
        ai->zoomOffset = 0;
        ai->extentOffset = 0;
        ai->curMode = "CAMMODNORMAL";
        tracker->frameTime = 0.1f;
    }
    void TearDown() override {
        zCAICamera::s_iLookAroundSgn = 1;
        FollowFixture::TearDown();
    }
};

TEST_F(Behaviour, ZoomKeysEndExactlyAtTheModesRangeLimits) {
    steer.mouse = 0;
    struct Case {
        int key;
        float end;
    };
    for (const Case& c : {Case{0x4E, 6}, Case{0x4A, 1}}) {
        steer.raw = {c.key};
        for (int i = 0; i < 200; ++i)
            ai->CheckKeys();
        EXPECT_FLOAT_EQ(ai->camSys.bestRange + ai->extentOffset + ai->zoomOffset, c.end) << c.key;
    }
    EXPECT_EQ(zCAICamera::mouseSteering, 0);
    EXPECT_EQ(tracker->mouseControl, 0);
}

TEST_F(Behaviour, TheMouseSteersElevationAndAzimuthPerModeWithinClamps) {
    struct Case {
        const char* mode;
        int lookFP;
        float x, y, z;
        float elev, azi, zoom; // after one call from 0, 0, 0
    };
    const float t = 0.1f;
    const Case cases[] = {
        {"CAMMODNORMAL", 0, 10, 10, 0, t * 1.5f * 50, 0, 0},
        {"CAMMODNORMAL", 1, 0, 10, 0, t * 2.0f * 50, 0, 0},
        {"CAMMODNORMAL", 0, 0, 500, 0, t * 1.5f * 500, 0, 0}, // 500 counts act as 100
        {"CAMMODNORMAL", 1, 0, 100, 0, 84.999f, 0, 0},
        {"CAMMODNORMAL", 0, 0, -100, 0, -60, 0, 0},
        {"CAMMODDIVE", 1, 10, 10, 0, 0, 0, 0},
        {"CAMMODLOOK", 0, 10, 0, 0, 0, -t * 2.5f * 50, 0},
        {"CAMMODLOOK", 1, 10, 0, 0, 0, t * 4.0f * 50, 0},
        {"CAMMODMOBSIT", 0, 10, 0, 0, 0, -t * 2.0f * 50, 0},
        {"CAMMODINVENTORY", 0, 0, 0, 1, 0, 0, 0},
        {"CAMMODNORMAL", 0, 0, 0, 3, 0, 0, -t * 5},
        {"CAMMODFOCUS", 0, 10, 10, 1, 0, 0, 0}, // not a steered mode
    };
    for (const Case& c : cases) {
        ai->curMode = c.mode;
        ai->lookFirstPerson = c.lookFP;
        ai->camSys.bestElevation = ai->camSys.bestAzimuth = 0;
        ai->zoomOffset = 0;
        steer.mx = c.x, steer.my = c.y, steer.mz = c.z;
        ai->CheckKeys();
        EXPECT_FLOAT_EQ(ai->camSys.bestElevation, c.elev) << c.mode << c.lookFP;
        EXPECT_FLOAT_EQ(ai->camSys.bestAzimuth, c.azi) << c.mode << c.lookFP;
        EXPECT_FLOAT_EQ(ai->zoomOffset, c.zoom) << c.mode;
        EXPECT_EQ(tracker->mouseControl, 1) << c.mode;
    }
    // azimuth clamps: wide in the inventory, death and object modes, else -80 .. 89.999
    struct Clamp {
        const char* mode;
        float from, to;
    };
    steer.mx = steer.my = steer.mz = 0;
    for (const Clamp& c : {Clamp{"CAMMODNORMAL", 120, 89.999f}, Clamp{"CAMMODNORMAL", -120, -80},
                           Clamp{"CAMMODINVENTORY", 170, 170}, Clamp{"CAMMODMOBLADDER", -200, -180}}) {
        ai->curMode = c.mode;
        ai->camSys.bestAzimuth = c.from;
        ai->CheckKeys();
        EXPECT_FLOAT_EQ(ai->camSys.bestAzimuth, c.to) << c.mode;
    }
    // the inverted look and an open menu's wheel
    zCAICamera::s_iLookAroundSgn = -1;
    ai->curMode = "CAMMODNORMAL";
    ai->camSys.bestElevation = 0;
    steer.my = 10;
    ai->CheckKeys();
    EXPECT_FLOAT_EQ(ai->camSys.bestElevation, -t * 1.5f * 50);
}

TEST_F(Behaviour, CrossingTheWaterSurfaceTogglesTheSkysUnderWaterLook) {
    Surface(0, -1000, 1000, -1000, 1000, water);
    auto* hero2 = hero;
    struct Step {
        zVEC3 wayPoint, cam;
        int result, underWater, rays;
    };
    const Step steps[] = {
        {zVEC3(0, 60, -300), zVEC3(0, -50, -300), 1, 1, 3},  // dived through the surface
        {zVEC3(0, -60, -300), zVEC3(0, -40, -300), 0, 1, 1}, // stays below: the first ray finds no water
        {zVEC3(0, -60, -300), zVEC3(0, 50, -300), 0, 0, 3},  // back above: the new value 0
        {zVEC3(0, 200, -300), zVEC3(0, 150, -300), 0, 0, 1}, // above: nothing to cross
    };
    int i = 0;
    for (const Step& s : steps) {
        tracker->ResetWayPoints(s.wayPoint, zWAYPOINT_CAM);
        camVob->SetPositionWorld(s.cam);
        ai->raysCast = 0;
        const int r = ai->CheckUnderWaterFX();
        EXPECT_EQ(r, s.result) << i;
        EXPECT_EQ(ai->underWater, s.underWater) << i;
        EXPECT_EQ(ai->raysCast, s.rays) << i;
        ++i;
    }
    EXPECT_EQ(sky.switches.back(), 0);
    // a diving player below the camera switches it on at once, without rays
    auto* body = new zCAIPlayer;
    body->waterLevel = 2;
    hero2->SetAI(body);
    body->Release();
    hero2->SetPositionWorld(zVEC3(0, 300, 0));
    camVob->SetPositionWorld(zVEC3(0, 150, -300));
    ai->raysCast = 0;
    EXPECT_EQ(ai->CheckUnderWaterFX(), 0);
    EXPECT_EQ(ai->underWater, 1);
    EXPECT_EQ(sky.switches.back(), 1);
    EXPECT_EQ(ai->raysCast, 0);
    // out of the water and below the camera: off again
    body->waterLevel = 0;
    hero2->SetPositionWorld(zVEC3(0, 0, 0));
    EXPECT_EQ(ai->CheckUnderWaterFX(), 0);
    EXPECT_EQ(ai->underWater, 0);
    EXPECT_EQ(sky.switches.back(), 0);
    // without a world nothing happens
    world->RemoveVob(camVob);
    const std::size_t n = sky.switches.size();
    EXPECT_EQ(ai->CheckUnderWaterFX(), 0);
    EXPECT_EQ(sky.switches.size(), n);
    world->AddVob(camVob);
}

TEST_F(Behaviour, TheLookingCamShiftsTheFocusAndSettlesInTheHead) {
    ai->curMode = "CAMMODLOOK";
    ai->camSys.bestElevation = 45;
    tracker->Update();
    tracker->frameTime = 0.01f;
    std::vector<float> offsets;
    for (int i = 0; i < 8; ++i) {
        ai->AI_LookingCam();
        offsets.push_back(ai->camSys.targetOffsetZ);
    }
    EXPECT_NEAR(offsets[0], 9, 1e-4f);
    EXPECT_NEAR(offsets[4], 45, 1e-3f);
    EXPECT_NEAR(offsets[7], 50, 1e-3f);
    ai->camSys.bestElevation = 0;
    ai->AI_LookingCam();
    EXPECT_EQ(ai->camSys.targetOffsetZ, 0);
    EXPECT_EQ(ai->lookFirstPerson, 0);
    // a position within 65 of the focus switches to the head view, which stays
    ai->camSys.bestRange = ai->camSys.minRange = 0.3f;
    camVob->SetPositionWorld(tracker->playerPos + zVEC3(0, 0, -30));
    ai->AI_LookingCam();
    EXPECT_EQ(ai->lookFirstPerson, 1);
    ai->camSys.bestRange = ai->camSys.minRange = 3;
    camVob->SetPositionWorld(zVEC3(0, 100, -300));
    ai->AI_LookingCam();
    EXPECT_EQ(ai->lookFirstPerson, 1);
    // in the head view "left" turns the other way: +200 t, then -900 t
    ai->camSys.bestAzimuth = 0;
    steer.logical = {kLeft};
    ai->AI_LookingCam();
    EXPECT_NEAR(ai->camSys.bestAzimuth, -0.01f * 700, 1e-4f);
    steer.logical = {kDown};
    ai->camSys.bestElevation = 0;
    ai->AI_LookingCam();
    EXPECT_NEAR(ai->camSys.bestElevation, 0.01f * 260, 1e-4f);
}

TEST_F(Behaviour, TheFirstPersonEyeLeadsTheHeadWhileWalking) {
    ai->curMode = "CAMMODFIRSTPERSON";
    tracker->Update();
    tracker->frameTime = 1; // the eye jumps there in one frame
    tracker->mouseControl = 1;
    steer.my = 10;
    ai->AI_FirstPerson();
    EXPECT_FLOAT_EQ(ai->camSys.rotOffsetX, 6);
    const zVEC3 eye = tracker->headPos + zVEC3(0, 10, 0);
    EXPECT_TRUE(Near(zCPathSearch::GetReport()->endPos, eye, 1e-3f));
    steer.my = 1000;
    steer.logical = {kUp};
    ai->AI_FirstPerson();
    EXPECT_FLOAT_EQ(ai->camSys.rotOffsetX, 89);
    const zVEC3 ahead = eye + hero->GetTrafoObjToWorld().GetAtVector() * 28;
    EXPECT_TRUE(Near(zCPathSearch::GetReport()->endPos, ahead, 1e-3f));
    // standing still (the character control's answer) keeps the eye at the head
    zTAICameraLinks links = zCAICamera::S_GetLinks();
    links.targetIsStanding = [](zCVob*) { return 1; };
    zCAICamera::S_SetLinks(links);
    ai->AI_FirstPerson();
    EXPECT_TRUE(Near(zCPathSearch::GetReport()->endPos, eye, 1e-3f));
}

TEST_F(Behaviour, TheOrdinaryCameraHeadsForTheFirstPositionOrOverTheShoulder) {
    tracker->Update();
    ai->camSys.bestRange = 3;
    ai->camSys.veloTrans = 7;
    ai->GetCamSysFirstPos();
    ai->AI_Normal();
    zSPathSearchResult& r = *zCPathSearch::GetReport();
    EXPECT_EQ(r.lerpMode, zPATHLERP_GLIDE);
    EXPECT_EQ(r.endPos, ai->camSysFirstPos);
    EXPECT_EQ(r.veloTrans, 7);
    // a first position within 80 of the focus: the shoulder view
    ai->camSys.bestRange = ai->camSys.minRange = 0.5f;
    ai->GetCamSysFirstPos();
    ai->AI_Normal();
    EXPECT_EQ(r.lerpMode, zPATHLERP_POSE);
    const zMAT4 shoulder = tracker->GetShoulderCamMat();
    EXPECT_TRUE(Near(r.endPos, shoulder.GetTranslation(), 1e-3f));
}

TEST_F(Behaviour, TheTargetFadesSmoothlyAsTheCameraNearsItsHead) {
    ai->camSys.minRange = 2; // m = 200; n = 80
    struct Case {
        float d, alpha;
        int on;
    };
    const Case cases[] = {{0, 0, 1}, {40, 0.5f, 1}, {79, 0.9996f, 1}, {80, 1, 0}, {150, 1, 0}};
    for (const Case& c : cases) {
        tracker->headPos = tracker->playerPos = zVEC3(0, 150, 0);
        tracker->camPos = tracker->headPos + zVEC3(0, 0, -c.d);
        ai->PlayerFading();
        EXPECT_NEAR(hero->visualAlpha, c.alpha, 2e-3f) << c.d;
        EXPECT_EQ(hero->useVisualAlpha, c.on) << c.d;
    }
    ai->ShowTargetFully();
    EXPECT_EQ(hero->visualAlpha, 1);
    EXPECT_EQ(hero->useVisualAlpha, 0);
}

TEST(CameraGeometry, AziElevRangeIsLevelAroundThePose) {
    struct Case {
        float azi, elev, range;
        zVEC3 expected;
    };
    const Case cases[] = {
        {0, 0, 100, zVEC3(0, 0, -100)},   {90, 0, 100, zVEC3(100, 0, 0)},
        {-90, 0, 100, zVEC3(-100, 0, 0)}, {180, 0, 50, zVEC3(0, 0, 50)},
        {0, 90, 100, zVEC3(0, 100, 0)},   {0, 30, 200, zVEC3(0, 100, -173.205f)},
    };
    for (const Case& c : cases) {
        const zVEC3 p = zCAICamera::CalcAziElevRange(c.azi, c.elev, c.range, zMAT4::s_identity);
        EXPECT_NEAR((p - c.expected).Length(), 0, 1e-2f) << c.azi << " " << c.elev;
    }
    // a pitched pose at (10, 20, 30): the orbit stays level and the elevation is about the vertical
    zMAT4 pose = Alg_Rotation3D(zVEC3(1, 0, 0), 40);
    pose.SetTranslation(zVEC3(10, 20, 30));
    const zVEC3 p = zCAICamera::CalcAziElevRange(0, 0, 100, pose);
    EXPECT_NEAR(p.y, 20, 1e-3f);
    EXPECT_NEAR((p - zVEC3(10, 20, 30)).Length(), 100, 1e-2f);
}

TEST(CameraGeometry, MinimumSphereHoldsEveryPointAndAnEmptyListGivesZero) {
    zCArray<zVEC3> none;
    const zTBSphere3D zero = zCAICamera::CalcMinimumBSphere(none);
    EXPECT_EQ(zero.center, zVEC3());
    EXPECT_EQ(zero.radius, 0);
    zCArray<zVEC3> one;
    one.InsertEnd(zVEC3(3, 4, 5));
    EXPECT_EQ(zCAICamera::CalcMinimumBSphere(one).center, zVEC3(3, 4, 5));
    EXPECT_EQ(zCAICamera::CalcMinimumBSphere(one).radius, 0);
    // the widest axis pair first, then growth toward outliers
    zCArray<zVEC3> pts;
    for (const zVEC3& v : {zVEC3(-10, 0, 0), zVEC3(10, 0, 0), zVEC3(0, 3, 0), zVEC3(0, 0, 2)})
        pts.InsertEnd(v);
    zTBSphere3D s = zCAICamera::CalcMinimumBSphere(pts);
    EXPECT_EQ(s.center, zVEC3());
    EXPECT_EQ(s.radius, 10);
    pts.InsertEnd(zVEC3(0, 20, 0));
    s = zCAICamera::CalcMinimumBSphere(pts);
    // the vertical pair is now the widest (squared 500 against 400); one growth step follows
    EXPECT_NEAR(s.radius, 14.604f, 1e-2f);
    for (int i = 0; i < pts.GetNum(); ++i)
        EXPECT_LE((pts[i] - s.center).Length(), s.radius + 1e-3f) << i;
}

} // namespace

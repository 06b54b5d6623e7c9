// The tracker's way-point rings and its interpolation toward a search result: store timing and
// the fall-back point, the speed rules, the glide fall-backs, the jumps, the mouse limit, the
// upright camera and the re-placement after a reset message.
#include "tests/engine/camera/camfollow_support.h"

#include "engine/base/zRandom.h"

#include <cmath>

using namespace camfollow;

namespace {

class Interpolate : public FollowFixture {
protected:
    void SetUp() override {
        FollowFixture::SetUp();
        FakeSight();
        tracker->Update();
        tracker->SaveFrameStates();
    }
};

TEST_F(Interpolate, RingsStoreAfterAThirdOfASecondOfFreeViewAndAnswerThePointBeforeTheNewest) {
    const zVEC3 p(5, 6, 7);
    tracker->ResetWayPoints(p, zWAYPOINT_TARGET);
    tracker->ResetWayPoints(zVEC3(1, 2, 3), zWAYPOINT_CAM);
    for (int w : {zWAYPOINT_TARGET, zWAYPOINT_TARGET_HEAD, zWAYPOINT_TARGET_LEFT, zWAYPOINT_TARGET_RIGHT})
        EXPECT_EQ(tracker->GetLastValidWayPoint(w), p) << w;
    EXPECT_EQ(tracker->GetLastValidWayPoint(zWAYPOINT_CAM), zVEC3(1, 2, 3));
    EXPECT_EQ(tracker->GetLastValidWayPoint(7), zVEC3());

    // frames of 0.2 s with the head in view: a store on every second frame
    tracker->frameTime = 0.2f;
    std::vector<int> stored;
    for (int frame = 0; frame < 6; ++frame) {
        tracker->headPos = zVEC3(0, 180, float(frame));
        const int before = tracker->wayPointNext[0];
        tracker->StoreWayPoints(zWAYPOINT_TARGET);
        if (tracker->wayPointNext[0] != before) stored.push_back(frame);
    }
    EXPECT_EQ(stored, (std::vector<int>{1, 3, 5}));
    // just after the store: the one before it; once 0.15 s have passed in view: the newest
    EXPECT_EQ(tracker->GetLastValidWayPoint(zWAYPOINT_TARGET_HEAD), zVEC3(0, 180, 3));
    tracker->frameTime = 0.1f;
    tracker->StoreWayPoints(zWAYPOINT_TARGET);
    EXPECT_EQ(tracker->GetLastValidWayPoint(zWAYPOINT_TARGET_HEAD), zVEC3(0, 180, 3));
    tracker->StoreWayPoints(zWAYPOINT_TARGET);
    EXPECT_EQ(tracker->GetLastValidWayPoint(zWAYPOINT_TARGET_HEAD), zVEC3(0, 180, 5));
    // values without a ring store nothing
    const int next = tracker->wayPointNext[0];
    for (int w : {int(zWAYPOINT_TARGET_LEFT), int(zWAYPOINT_TARGET_RIGHT), 9})
        tracker->StoreWayPoints(w);
    EXPECT_EQ(tracker->wayPointNext[0], next);
    EXPECT_FLOAT_EQ(tracker->wayPointTimer[0], 0.2f);
}

TEST_F(Interpolate, AHiddenHeadStopsItsRingsClockAndEachPointCostsOneRay) {
    WallZ(-150, -400, 400, -100, 400);
    tracker->ResetWayPoints(zVEC3(), zWAYPOINT_TARGET);
    tracker->frameTime = 0.2f;
    tracker->camPos = zVEC3(0, 100, -300);
    tracker->headPos = zVEC3(0, 180, 0);
    ai->raysCast = 0;
    tracker->StoreWayPoints(zWAYPOINT_TARGET);
    EXPECT_EQ(ai->raysCast, 3);
    EXPECT_EQ(tracker->wayPointTimer[0], 0) << "the wall hides the head";
    // in front of the wall the head is seen again
    tracker->camPos = zVEC3(0, 100, -100);
    tracker->StoreWayPoints(zWAYPOINT_TARGET);
    EXPECT_FLOAT_EQ(tracker->wayPointTimer[0], 0.2f);
}

TEST_F(Interpolate, SpeedFollowsDistanceVisibilityModeAndSteering) {
    struct Case {
        const char* mode;
        bool visible, mouse;
        float veloTrans, dist, frame, fraction;
    };
    const Case cases[] = {
        {"CAMMODNORMAL", true, false, 5, 100, 1 / 30.0f, 0.4f},  // v = 2 (5 + 5 x 0.2) = 12
        {"CAMMODMELEE", true, false, 5, 100, 1 / 30.0f, 0.6f},   // m = 25: v = 18
        {"CAMMODNORMAL", false, false, 0, 500, 1 / 30.0f, 1.0f}, // v = 30
        {"CAMMODNORMAL", false, false, 0, 800, 0.1f, 1.0f},      // clamped to the end
        {"CAMMODNORMAL", false, false, 25, 100, 0.01f, 0.78f},   // m = 30: v = 78
        {"CAMMODNORMAL", true, true, 5, 100, 0.1f, 0.22f},       // steered: 5 x 1 x 0.44
    };
    for (const Case& c : cases) {
        ai->curMode = c.mode;
        tracker->mouseControl = c.mouse;
        tracker->frameTime = c.frame;
        tracker->playerPos = zVEC3(0, 0, 1000);
        s_sight = [&c, this](const zVEC3& a, const zVEC3& b) {
            return (a == tracker->playerPos || b == tracker->playerPos) ? int(c.visible) : 1;
        };
        const zVEC3 start(0, 100, -300), end = start + zVEC3(c.dist, 0, 0);
        tracker->camPosAvg = start;
        // the pose mode glides without the glide check
        tracker->InterpolateTo(Result(start, end, zPATHLERP_POSE, c.veloTrans));
        const zVEC3 q = start + (end - start) * c.fraction;
        zVEC3 expected = q;
        if (!c.mouse) {
            expected = start;
            tracker->UpdateAverage(expected, q, tracker->sampleCountCam);
        }
        EXPECT_NEAR(tracker->camPos.x, expected.x, 1e-2f) << c.mode << " " << c.dist;
        EXPECT_EQ(tracker->camPos, tracker->camPosAvg);
        EXPECT_TRUE(Near(camVob->GetPositionWorld(), tracker->camPos, 1e-3f));
    }
}

TEST_F(Interpolate, GlidesFallBackToDetoursOrJump) {
    const zVEC3 start(0, 100, -300), end(200, 100, -300);
    tracker->playerPos = zVEC3(0, 0, 0);
    tracker->headPos = zVEC3(0, 180, 0);
    tracker->frameTime = 0.01f;
    tracker->mouseControl = 0;
    ai->curMode = "CAMMODNORMAL";
    // a jump lands on its end whatever the speed
    for (zTPathLerpMode m : {zPATHLERP_CUT, zPATHLERP_CUT_POSE}) {
        tracker->InterpolateTo(Result(start, end, m, 0, 0));
        EXPECT_EQ(tracker->camPos, end) << m;
        EXPECT_EQ(camVob->GetPositionWorld(), end) << m;
    }
    // free straight path, but from the end nothing leads to the focus: the head at once
    s_sight = [&](const zVEC3& a, const zVEC3& b) {
        return (a == end || b == end) ? int(a == start || b == start) : 1;
    };
    tracker->InterpolateTo(Result(start, end, zPATHLERP_GLIDE, 0, 0));
    EXPECT_EQ(tracker->camPos, tracker->headPos);
    // blocked straight path and no detour: a jump to its own end
    s_sight = [&](const zVEC3& a, const zVEC3& b) { return (a == end || b == end) ? 0 : 1; };
    tracker->InterpolateTo(Result(start, end, zPATHLERP_GLIDE, 0, 0));
    EXPECT_EQ(tracker->camPos, end);
    // blocked straight path with the head free both ways: a glide toward the head
    s_sight = [&](const zVEC3& a, const zVEC3& b) {
        return !((a == start && b == end) || (a == end && b == start));
    };
    tracker->camPosAvg = start;
    tracker->InterpolateTo(Result(start, end, zPATHLERP_GLIDE, 5, 0));
    EXPECT_LT((tracker->camPos - tracker->headPos).Length(), (start - tracker->headPos).Length());
    EXPECT_NE(tracker->camPos, tracker->headPos);
    // the mouse brings a far glide end to 250 from the start
    s_sight = nullptr;
    tracker->mouseControl = 1;
    tracker->frameTime = 1;
    tracker->InterpolateTo(Result(start, start + zVEC3(1000, 0, 0), zPATHLERP_GLIDE, 100));
    EXPECT_TRUE(Near(tracker->camPos, start + zVEC3(250, 0, 0), 1e-3f));
}

TEST_F(Interpolate, TheCameraStaysUprightWhateverItIsToldToTurnTo) {
    zSRand(11);
    const auto rnd = [] { return float(zRand()) / 32767.0f * 2 - 1; };
    tracker->playerPos = zVEC3(0, 90, 0);
    for (int i = 0; i < 200; ++i) {
        zCQuat q(rnd(), rnd(), rnd(), rnd());
        q.Unit();
        const zTPathLerpMode modes[] = {zPATHLERP_POSE, zPATHLERP_CUT_POSE, zPATHLERP_GLIDE, zPATHLERP_CUT};
        const zVEC3 start = camVob->GetPositionWorld();
        const zVEC3 end(rnd() * 400, rnd() * 400, rnd() * 400);
        zSPathSearchResult r = Result(start, end, modes[i % 4], 5, 50);
        r.endRot = q;
        tracker->frameTime = 0.05f;
        tracker->InterpolateTo(r);
        const zMAT4& m = camVob->GetTrafoObjToWorld();
        EXPECT_GE(m.GetUpVector().y, 0) << i;
        EXPECT_TRUE(m.IsUpper3x3Orthonormal()) << i;
        tracker->SaveFrameStates();
    }
    // turned upside down on purpose: the up axis still points up
    zMAT4 flipped = Alg_Rotation3D(zVEC3(0, 0, 1), 180);
    zSPathSearchResult r = Result(camVob->GetPositionWorld(), zVEC3(0, 100, -300), zPATHLERP_CUT_POSE);
    r.endRot.Matrix4ToQuat(flipped);
    tracker->InterpolateTo(r);
    EXPECT_GT(camVob->GetTrafoObjToWorld().GetUpVector().y, 0.99f);
}

TEST_F(Interpolate, AResetMessageJumpsTheCameraToTheModesFirstPositionInThatFrame) {
    ai->SetMode("CAMMODNORMAL", zCArray<zCVob*>());
    hero->SetPositionWorld(zVEC3(1000, 0, 1000));
    camVob->SetPositionWorld(zVEC3(-2000, 500, 0));
    tracker->ReceiveMsg(zCAMMSG_RESET);
    tracker->Update();
    EXPECT_EQ(tracker->playerPos.x, 1000);
    const zVEC3 first = ai->GetCamSysFirstPos();
    EXPECT_TRUE(Near(camVob->GetPositionWorld(), first, 1e-2f));
    EXPECT_LT((first - hero->GetPositionWorld()).Length(), 1000);
    EXPECT_EQ(tracker->GetLastValidWayPoint(zWAYPOINT_CAM), tracker->camPos);
    EXPECT_EQ(tracker->GetLastValidWayPoint(zWAYPOINT_TARGET), zVEC3(1000, 0, 1000));
    // a playing camera path keeps its hands on the camera
    tracker->SaveFrameStates();
    camVob->SetPositionWorld(zVEC3(-2000, 500, 0));
    tracker->ReceiveMsg(zCAMMSG_RESET);
    zCCSCamera::playing = 1;
    EXPECT_EQ(tracker->CheckSpecialMoves(), 0);
    zCCSCamera::playing = 0;
    EXPECT_EQ(camVob->GetPositionWorld(), zVEC3(-2000, 500, 0));
    tracker->ClearMessages();
    EXPECT_EQ(tracker->CheckSpecialMoves(), 0) << "no reset message";
}

} // namespace

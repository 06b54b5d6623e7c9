// The movement tracker on a scripted target: frame-rate independent averages in real time, the
// focus, head and shoulder points, the message word, the jump reset and the consistency guard.
#include "tests/engine/camera/aicamera_support.h"

#include "engine/model/zModelInstance.h"

#include <cmath>
#include <limits>

using namespace aicamtest;

namespace {

class Tracker : public AICamFixture {
protected:
    zCVob* hero = nullptr;
    void SetUp() override {
        AICamFixture::SetUp();
        camVob->SetPositionWorld(zVEC3(0, 100, -300));
        hero = Character("HERO", zVEC3(0, 0, 0), 90);
        ai->SetVob(camVob);
        ai->SetTarget(hero);
        ztimer.frameTimeFloat = 25;
    }
    void Step() {
        tracker->Update();
        tracker->SaveFrameStates();
    }
};

TEST_F(Tracker, AveragesFollowAtTheSamePaceWhateverTheFrameRate) {
    // the same 0.2 s at 40 and at 10 frames per second lands close, and the far sample is
    // followed faster than the near one
    struct Case {
        float dist;
        int frames40, frames10;
    };
    for (float dist : {10.0f, 400.0f}) {
        zVEC3 a40, a10;
        tracker->frameTime = 0.025f;
        for (int i = 0; i < 8; ++i)
            tracker->UpdateAverage(a40, zVEC3(dist, 0, 0), 2);
        tracker->frameTime = 0.1f;
        for (int i = 0; i < 2; ++i)
            tracker->UpdateAverage(a10, zVEC3(dist, 0, 0), 2);
        EXPECT_NEAR(a40.x / dist, a10.x / dist, 0.08f) << dist;
        EXPECT_GT(a40.x, 0);
        EXPECT_LT(a40.x, dist);
    }
    // one step by the formula: d = 0.01 for 31.62..., f = 1 x 1.04 / 1.01
    zVEC3 a;
    tracker->frameTime = 0.05f;
    const float x = std::sqrt(1000.0f);
    tracker->UpdateAverage(a, zVEC3(x, 0, 0), 2);
    const float f = 1.0f * (1 + 4 * 0.01f) / (1 + 0.01f);
    EXPECT_NEAR(a.x, x * f / (1 + f), 1e-4f);
}

TEST_F(Tracker, FrameTimeIsRealTimeAndAFrozenGameDividesByNothing) {
    struct Case {
        float frameMs, factor, seconds;
    };
    const Case cases[] = {{25, 1, 0.025f}, {12.5f, 0.5f, 0.025f}, {50, 2, 0.025f}, {25, 0, 0.025f}};
    for (const Case& c : cases) {
        ztimer.factorMotion = c.factor;
        ztimer.frameTimeFloat = c.frameMs;
        tracker->Update();
        EXPECT_FLOAT_EQ(tracker->frameTime, c.seconds) << c.factor;
        EXPECT_TRUE(std::isfinite(tracker->playerPos.x));
    }
    ztimer.factorMotion = 1;
    // a frame of no time leaves everything but the frame time
    tracker->SaveFrameStates();
    const zVEC3 cam = tracker->camPos, focus = tracker->playerPos;
    hero->SetPositionWorld(zVEC3(50, 0, 0));
    camVob->SetPositionWorld(zVEC3(10, 100, -300));
    ztimer.frameTimeFloat = 0;
    tracker->Update();
    EXPECT_EQ(tracker->frameTime, 0);
    EXPECT_EQ(tracker->camPos, cam);
    EXPECT_EQ(tracker->playerPos, focus);
}

TEST_F(Tracker, FocusHeadAndShouldersOfATargetWithoutModel) {
    Step();
    EXPECT_NEAR(tracker->headPos.y, 90 + 10, 1e-3f); // the top of the box
    EXPECT_NEAR((tracker->rightShoulderPos - tracker->playerPos).x, 15, 1e-3f);
    EXPECT_NEAR((tracker->leftShoulderPos - tracker->playerPos).x, -15, 1e-3f);
    EXPECT_EQ(tracker->sideSignX, 0); // straight ahead of the camera
    EXPECT_NEAR(tracker->range, (tracker->camPos - tracker->playerPos).Length(), 1e-3f);
    // the look-at point runs along the heading to the far clipping distance without a wall
    EXPECT_NEAR(tracker->lookAtPos.z, zCCamera::activeCam->GetFarClipZ(), 1e-2f);
    // after the target's rings (one ray for each of their three points) one ray for the look-at
    // point, counted up to the special moves that end the update
    static int atTargetRings, atSpecialMoves;
    atTargetRings = atSpecialMoves = -1;
    zTAICameraLinks links = zCAICamera::S_GetLinks();
    links.traceStage = [](const char* stage) {
        const std::string s = stage;
        if (s == "ring:target") atTargetRings = zCAICamera::GetCurrent()->raysCast;
        if (s == "special") atSpecialMoves = zCAICamera::GetCurrent()->raysCast;
    };
    zCAICamera::S_SetLinks(links);
    tracker->Update();
    links.traceStage = nullptr;
    zCAICamera::S_SetLinks(links);
    EXPECT_EQ(atSpecialMoves - atTargetRings, 3 + 1);

    // a wall ahead stops it one unit before the surface
    AddLevelQuad(zVEC3(-500, -500, 400), zVEC3(500, -500, 400), zVEC3(500, 500, 400), zVEC3(-500, 500, 400));
    AddLevelQuad(zVEC3(-500, 500, 400), zVEC3(500, 500, 400), zVEC3(500, -500, 400), zVEC3(-500, -500, 400));
    tracker->Update();
    EXPECT_NEAR(tracker->lookAtPos.z, 399, 0.01f);

    // the focus stays right of the camera's view axis once the camera moves left
    camVob->SetPositionWorld(zVEC3(-100, 100, -300));
    tracker->Update();
    EXPECT_EQ(tracker->sideSignX, 1);
}

TEST_F(Tracker, LowModelsAreSampledAboveTheirOrigin) {
    for (float height : {30.0f, 180.0f}) {
        auto* model = new zCModel();
        model->bbox3D.mins = zVEC3(-25, 0, -25);
        model->bbox3D.maxs = zVEC3(25, height, 25);
        hero->SetVisual(model);
        model->Release();
        tracker->ReceiveMsg(zCAMMSG_RESET);
        tracker->Update();
        EXPECT_FLOAT_EQ(tracker->sampledPlayerPos.y, height < 40 ? 20.0f : 0.0f) << height;
        EXPECT_NEAR((tracker->rightShoulderPos - tracker->playerPos).x, 20, 1e-3f); // 0.8 x 25
        tracker->SaveFrameStates();
    }
}

TEST_F(Tracker, MessageBitsFromTheMovementInCameraSpace) {
    tracker->ClearMessages();
    EXPECT_EQ(tracker->messages, 0x5000);
    struct Case {
        zVEC3 move;
        int bits;
    };
    const Case cases[] = {
        {zVEC3(0, 0, 0), 0x5000},     {zVEC3(1.5f, 0.5f, 3.5f), 0x5000}, // the tests are strict
        {zVEC3(1.6f, 0, 0), 0x4810},  {zVEC3(-1.6f, 0, 0), 0x4808},      {zVEC3(0, 0.6f, 0), 0x4820},
        {zVEC3(0, -0.6f, 0), 0x4840}, {zVEC3(0, 0, 3.6f), 0x4802},       {zVEC3(0, 0, -3.6f), 0x4804},
        {zVEC3(2, 1, 4), 0x4832},
    };
    tracker->lastPlayerPoseInv = zMAT4::s_identity;
    tracker->playerPose = zMAT4::s_identity;
    for (const Case& c : cases) {
        tracker->ClearMessages();
        tracker->movementCamSpace = c.move;
        tracker->AutoSetMessages();
        tracker->UpdateMessages();
        EXPECT_EQ(tracker->messages, c.bits) << c.move.GetString().ToStdString();
    }
    // forward and a turn to the right
    tracker->ClearMessages();
    tracker->movementCamSpace = zVEC3(0, 0, 5);
    tracker->playerPose = Alg_Rotation3DN(zVEC3(0, 1, 0), 10);
    tracker->AutoSetMessages();
    tracker->UpdateMessages();
    EXPECT_EQ(tracker->messages, 0x2902);
    tracker->ClearMessages();
    tracker->playerPose = Alg_Rotation3DN(zVEC3(0, 1, 0), -10);
    tracker->AutoSetMessages();
    tracker->UpdateMessages();
    EXPECT_EQ(tracker->messages, 0x2882);
}

TEST_F(Tracker, WalkingAwayFromTheCameraSetsForward) {
    Step();
    // the target average takes a few frames to pick up the pace of 20 per frame
    for (int i = 0; i < 30; ++i) {
        hero->SetPositionWorld(hero->GetPositionWorld() + zVEC3(0, 0, 20));
        tracker->Update();
        const int m = tracker->messages;
        tracker->SaveFrameStates();
        if (i < 20) continue;
        EXPECT_EQ(m & 0x7FFF, zCAMMSG_MOVE_FORWARD | zCAMMSG_MOVING | zCAMMSG_NOT_TURNING) << i;
    }
    EXPECT_EQ(tracker->messages, 0x5000); // cleared at the end of the frame
}

TEST_F(Tracker, AJumpResetsTheAveragesAtTheNewPlace) {
    Step();
    hero->SetPositionWorld(zVEC3(6000, 0, 0));
    tracker->Update();
    EXPECT_TRUE(tracker->messages & zCAMMSG_RESET);
    // the jump is seen after the sample was taken; the next frame samples without delay
    tracker->SaveFrameStates();
    tracker->ReceiveMsg(zCAMMSG_RESET);
    tracker->Update();
    EXPECT_EQ(tracker->sampledPlayerPosAvg, zVEC3(6000, 0, 0));
    tracker->SaveFrameStates();
    EXPECT_FALSE(tracker->messages & zCAMMSG_RESET);
    // a short step averages
    hero->SetPositionWorld(zVEC3(6100, 0, 0));
    tracker->Update();
    EXPECT_LT(tracker->sampledPlayerPosAvg.x, 6100);
    EXPECT_GT(tracker->sampledPlayerPosAvg.x, 6000);
    // in the first-person mode the sample is taken as it is
    ai->curMode = CamModFirstPerson;
    hero->SetPositionWorld(zVEC3(6200, 0, 0));
    tracker->Update();
    EXPECT_EQ(tracker->sampledPlayerPosAvg, zVEC3(6200, 0, 0));
}

TEST_F(Tracker, BrokenCameraTransformGoesBackToTheLastValidOne) {
    Step();
    const zMAT4 good = camVob->GetTrafoObjToWorld();
    zMAT4 bad = good;
    bad[0][3] = std::numeric_limits<float>::quiet_NaN();
    bad[2][1] = std::numeric_limits<float>::infinity();
    camVob->SetTrafoObjToWorld(bad);
    LogCapture log;
    tracker->SaveFrameStates();
    EXPECT_EQ(log.Count("C: zAICamera(zCAICamera::DoAI):Matrix-inconsistency!"), 1);
    EXPECT_EQ(camVob->GetTrafoObjToWorld(), good);
    EXPECT_EQ(tracker->lastValidCamTrafo, good);
}

TEST_F(Tracker, BookkeepingAtTheEndOfTheFrame) {
    tracker->Update();
    tracker->SaveFrameStates();
    EXPECT_EQ(tracker->lastPlayerPos, tracker->playerPos);
    EXPECT_EQ(tracker->lastSampledPlayerPos, tracker->sampledPlayerPos);
    EXPECT_NEAR(tracker->lastRange, (tracker->camPos - tracker->playerPos).Length(), 1e-3f);
    // the camera looks straight at the focus: no local offset (the camera vob faces +z, the
    // focus lies 100 below the view axis, so the offset is a pitch only)
    const zVEC3 at = tracker->camLocalRotOffset.GetAtVector();
    EXPECT_NEAR(at.x, 0, 1e-4f);
    ai->curMode = CamModFirstPerson;
    tracker->SaveFrameStates();
    EXPECT_EQ(tracker->camLocalRotOffset, zMAT4::s_identity);
}

TEST_F(Tracker, TurningTheTargetIsFollowedUntilRotationIsSwitchedOff) {
    tracker->inertiaTargetRot = 0;
    tracker->RecalcRingPositions();
    Step();
    zMAT4 turned = Alg_Rotation3DN(zVEC3(0, 1, 0), 90);
    turned.SetTranslation(hero->GetPositionWorld());
    hero->SetTrafoObjToWorld(turned);
    Step();
    EXPECT_NEAR(tracker->playerPose.GetAtVector().x, 1, 1e-3f);
    LogCapture log;
    zerr.SetFilterLevel(10);
    ai->SetRotateEnabled(0);
    EXPECT_EQ(log.Count("C: zCMovementTracker::SetRotateEnabled() rotateflag changed: 0"), 1);
    ai->SetRotateEnabled(0);
    EXPECT_EQ(log.Count("rotateflag changed"), 1);
    hero->SetTrafoObjToWorld(zMAT4::s_identity);
    Step();
    EXPECT_NEAR(tracker->playerPose.GetAtVector().x, 1, 1e-3f); // kept
    EXPECT_EQ(tracker->fixedPlayerPose.GetTranslation(), tracker->playerPos);
    ai->SetRotateEnabled(1);
    Step();
    EXPECT_NEAR(tracker->playerPose.GetAtVector().z, 1, 1e-3f);
}

TEST_F(Tracker, NonOrthonormalTargetIsRepaired) {
    zMAT4 m = zMAT4::s_identity;
    m[0][0] = 2;
    hero->SetTrafoObjToWorld(m);
    LogCapture log;
    tracker->Update();
    EXPECT_EQ(log.Count("C: zCMovementTracker::CalcFocusPose(): Player trafoObjToWorld is not orthonormal, "
                        "orthonormalizing..."),
              1);
    EXPECT_EQ(hero->GetTrafoObjToWorld().IsUpper3x3Orthonormal(), 1);
}

} // namespace

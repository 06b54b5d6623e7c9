// Camera path trajectories and playback on a fake active camera with a hand-set frame clock: key
// times, the motion curves, the key search, loop modes, look-at, field of view, roll, time scale
// and the ease keys.
#include "tests/engine/camera/camera_support.h"

#include <cmath>

using namespace camtest;

namespace {

// The cases set key times and motion types, start with Play and step the clock with Frames, mostly
// by 100 ms, so a frame count divided by ten is the expected path time in seconds.
class PlaybackTest : public CamFixture {
protected:
    void Play(zCCSCamera* path, float time = -1.0f) {
        zCCSCamera_EventMsg* m = Msg(EV_CAM_PLAY, time);
        // Starting a path already evaluates it once. With a frame time of 0 that doesn't move the
        // clock, so the frame counts of the cases start from time 0.
        ztimer.frameTimeFloat = 0;
        path->OnMessage(m, nullptr);
        m->Release();
    }
};

// Collects the camera keys' times in key order, as they stand after the last timing pass.
std::vector<float> Times(const zCCSCamera* path) {
    std::vector<float> t;
    for (int i = 0; i < path->GetNumCamKeys(); ++i)
        t.push_back(path->GetCamKey(i)->time);
    return t;
}

TEST_F(PlaybackTest, NewKeysMoveFromAnEvenSpreadToArcLengthTimes) {
    zCCSCamera* path = Path({zVEC3(0, 0, 0), zVEC3(100, 0, 0)});
    // The second insertion ran the first pass; a third key arrives unset.
    zCCamTrj_KeyFrame* k = Key(zVEC3(400, 0, 0));
    // With automatic times off, the insertion doesn't run a timing pass. The keys can then be set
    // back to -1, unset, and each Changed call below runs one pass.
    path->autoKeyTimesEnabled = 0;
    path->InsertCamKey(k);
    k->Release();
    for (zCCamTrj_KeyFrame* key : path->camKeys)
        key->time = -1;
    path->autoKeyTimesEnabled = 1;
    path->Changed();
    std::vector<float> t = Times(path);
    EXPECT_NEAR(t[0], 0, 1e-5f);
    // The first pass spaces unset keys by the total divided by the number of keys, 10 / 3, so the
    // last one falls short of the total.
    EXPECT_NEAR(t[1], 3.3333333f, 1e-4f);
    EXPECT_NEAR(t[2], 6.6666667f, 1e-4f);
    path->Changed();
    t = Times(path);
    // The second pass scales the times until the last key meets the total: 10 / 6.667 = 1.5, and
    // 3.333 * 1.5 = 5.
    EXPECT_NEAR(t[1], 5, 1e-4f);
    EXPECT_NEAR(t[2], 10, 1e-4f);
    // From here on the times follow the distance along the path (100 of 400 to the middle key).
    path->GetCamKey(2)->time = 10;
    path->Changed();
    t = Times(path);
    EXPECT_NEAR(t[0], 0, 1e-3f);
    // The middle key moves from 5 s to 100 / 400 * 10 = 2.5 s.
    EXPECT_NEAR(t[1], 2.5f, 0.1f);
    EXPECT_NEAR(t[2], 10, 1e-3f);
}

// A row gives the times before and after one pass. Where fixed is shorter than in, the remaining
// keys count as not fixed.
struct KeyTimeCase {
    const char* name;
    std::vector<float> in;
    std::vector<int> fixed;
    std::vector<float> out;
    int warnings;
};

TEST_F(PlaybackTest, KeyTimesAreAssignedByTheTable) {
    // Scaled: 10 / 2.5 = 4, so 1 becomes 4. Not ascending: 2 after 6 brings the even spread of 10
    // / 3 and one warning. Equal times: the second 5 moves up by 0.0001, so no span has zero
    // length. All at 0: the last time can't serve as a divisor, so the keys are spread evenly,
    // without a warning.
    const KeyTimeCase cases[] = {
        {"single key", {4}, {}, {0}, 0},
        {"scaled to the total", {0, 1, 2.5f}, {}, {0, 4, 10}, 0},
        {"not ascending: spread evenly", {0, 6, 2}, {}, {0, 3.3333333f, 6.6666667f}, 1},
        {"equal times kept apart", {0, 5, 5, 10}, {1, 1, 1, 1}, {0, 5, 5.0001f, 10}, 0},
        {"all at 0: spread evenly", {0, 0, 0}, {}, {0, 3.3333333f, 6.6666667f}, 0},
    };
    for (const KeyTimeCase& c : cases) {
        SCOPED_TRACE(c.name);
        zCArray<zCCamTrj_KeyFrame*> keys;
        for (std::size_t i = 0; i < c.in.size(); ++i) {
            zCCamTrj_KeyFrame* k = Key(zVEC3(100.0f * i, 0, 0), c.in[i]);
            // The keys aren't inserted into a path here, so their current pose is filled in by
            // hand before the pass runs.
            k->actPose = k->GetTrafoObjToWorld();
            k->timeIsFixed = i < c.fixed.size() ? c.fixed[i] : 0;
            keys.InsertEnd(k);
        }
        // The path lends its default total of 10 s, which the expected times are scaled to.
        auto* path = new zCCSCamera;
        LogCapture log;
        path->AutoSetKeyTimes(keys);
        EXPECT_EQ(log.Count("C: zCCSCamera :: AutoSetKeyTimes: Key Times are not ascending"), c.warnings);
        for (std::size_t i = 0; i < c.out.size(); ++i)
            EXPECT_NEAR(keys[int(i)]->time, c.out[i], 2e-5f) << i;
        for (zCCamTrj_KeyFrame* k : keys)
            k->Release();
        path->Release();
    }
}

// One sample: GetMotionCurve(s, e) returns the curve for a pair of key types, and that curve maps
// the fraction u of the span to the fraction of the way covered.
struct CurveCase {
    int s, e;
    float u;
    float expect;
};

TEST(MotionCurve, FollowsTheTableOfStartAndEndTypes) {
    const int SM = zCAMTRJ_KEY_MOTION_SMOOTH, LI = zCAMTRJ_KEY_MOTION_LINEAR, ST = zCAMTRJ_KEY_MOTION_STEP,
              SL = zCAMTRJ_KEY_MOTION_SLOW, FA = zCAMTRJ_KEY_MOTION_FAST, CU = zCAMTRJ_KEY_MOTION_CUSTOM,
              UN = zCAMTRJ_KEY_MOTION_UNDEF;
    // The pair decides, not one side alone. LINEAR to SLOW at 0.5 gives sin(45 degrees), about
    // 0.71; SLOW to SMOOTH gives 1 - cos(45 degrees), about 0.29. A STEP end jumps to 1 at once,
    // but an UNDEF start stays linear even then. The expected values use the engine's own
    // approximations, since the exact sine could miss the tolerance of 1e-5.
    const CurveCase cases[] = {
        {SM, LI, 0.25f, 0.25f},
        {SM, ST, 0.25f, 1},
        {LI, SL, 0.5f, zSinApprox(0.5f * 1.5707964f)},
        {SM, FA, 0.25f, 0.125f},
        {SM, FA, 0.75f, 0.625f},
        {SL, SM, 0.5f, 1 - zCosApprox(0.5f * 1.5707964f)},
        {SL, SL, 0.25f, (zSinApprox(0.25f * 3.1415927f - 1.5707964f) + 1) * 0.5f},
        {ST, FA, 0.5f, 0.25f},
        {SL, CU, 0.25f, (zSinApprox(0.25f * 3.1415927f - 1.5707964f) + 1) * 0.5f},
        {FA, SM, 0.25f, 0.375f},
        {FA, SM, 0.75f, 0.875f},
        {FA, SL, 0.5f, 0.75f},
        {FA, FA, 0.5f, 0.5f},
        {FA, FA, 0.25f, 0.33333334f},
        {FA, CU, 0.25f, 0.25f},
        {CU, SL, 0.5f, zSinApprox(0.5f * 1.5707964f)},
        {CU, FA, 0.25f, 0.25f},
        {CU, ST, 0.25f, 1},
        {UN, ST, 0.25f, 0.25f},
        {UN, SL, 0.25f, 0.25f},
    };
    for (const CurveCase& c : cases)
        EXPECT_NEAR(GetMotionCurve(c.s, c.e)(c.u), c.expect, 1e-5f) << c.s << " -> " << c.e << " at " << c.u;
}

TEST_F(PlaybackTest, KeySearchFindsTheSpanAndPassesSmoothKeys) {
    zCCSCamera* path = Path({zVEC3(0, 0, 0), zVEC3(100, 0, 0), zVEC3(200, 0, 0), zVEC3(300, 0, 0)});
    FixTimes(path, {0, 2, 5, 10});
    int prev, next, act;
    // Time 3 lies between key 1 (2 s) and key 2 (5 s), so act is 1. prev and next reach outward
    // over SMOOTH keys, here to both ends of the path.
    path->CalcPrevNextActKeyOfTime(3, path->camKeys, prev, next, act);
    EXPECT_EQ(act, 1);
    EXPECT_EQ(prev, 0) << "SMOOTH keys are passed";
    EXPECT_EQ(next, 3);
    path->CalcPrevNextActKeyOfTime(10, path->camKeys, prev, next, act);
    // The last key has no segment behind it; returning 3 would leave the caller without a
    // following key.
    EXPECT_EQ(act, 2) << "the last key's time uses the last segment";
    path->GetCamKey(1)->motionType = zCAMTRJ_KEY_MOTION_SLOW;
    path->GetCamKey(2)->motionType = zCAMTRJ_KEY_MOTION_SLOW;
    // The two SLOW keys now bound the motion, so prev and next stop at them.
    path->CalcPrevNextActKeyOfTime(3, path->camKeys, prev, next, act);
    EXPECT_EQ(prev, 1);
    EXPECT_EQ(next, 2);
    path->CalcPrevNextActKeyOfTime(5, path->camKeys, prev, next, act);
    EXPECT_EQ(act, 2) << "a time on a key starts its segment";
}

TEST_F(PlaybackTest, AOneKeyPathHoldsTheCameraAtThatKey) {
    // the camera AI's under-water check runs on every frame of the path
    static int underWaterChecks;
    // A static keeps its value when the test is repeated in the same process, so it is set back by
    // hand.
    underWaterChecks = 0;
    zTAICameraLinks links = zCAICamera::S_GetLinks();
    links.traceStage = [](const char* stage) { underWaterChecks += std::string(stage) == "water" ? 1 : 0; };
    zCAICamera::S_SetLinks(links);
    PathAI();
    zCCSCamera* path = Path({zVEC3(10, 20, 30)});
    Play(path);
    EXPECT_EQ(zCCSCamera::playing, 1);
    Frames(path, 20, 100);
    // The links are shared, so they go back to the defaults before the checks; the counting hook
    // would otherwise stay installed for later cases.
    zCAICamera::S_SetLinks(zTAICameraLinks());
    EXPECT_EQ(CamPos(), zVEC3(10, 20, 30));
    // One check from the evaluation at the start and one for each of the 20 frames.
    EXPECT_EQ(underWaterChecks, 21);
}

TEST_F(PlaybackTest, TheCameraRunsTheSplineOnRealTimeWhateverTheGamesMotionFactor) {
    zCCSCamera* path = Path({zVEC3(0, 0, 0), zVEC3(1000, 0, 0)});
    FixTimes(path, {0, 10});
    path->GetCamKey(0)->motionType = zCAMTRJ_KEY_MOTION_LINEAR;
    path->GetCamKey(1)->motionType = zCAMTRJ_KEY_MOTION_LINEAR;
    // 50 frames are 5 s of real time. Had the path followed the slowed game time, its clock would
    // read 2.5 s.
    ztimer.factorMotion = 0.5f; // slow motion
    Play(path, 10);
    Frames(path, 50, 100);
    EXPECT_NEAR(path->csTime, 5, 1e-3f);
    EXPECT_NEAR(CamPos().x, 500, 60);
    EXPECT_EQ(ztimer.factorMotion, 0.5f) << "no time-scale keys: the saved factor";
}

struct LoopCase {
    int loopMode;
    int frames;
    float time;
    float direction;
};

TEST_F(PlaybackTest, LoopModesDecideWhatHappensAtTheEnd) {
    // NONE: 11 s of frames stop at 10. RESTART: 10.1 s wrap to about 0. PINGPONG: after 11 s it
    // has turned at 10 and come back to about 9, running backward; after 20.5 s it has turned
    // again at 0 and runs forward near 0.5.
    const LoopCase cases[] = {
        {zCAMTRJ_LOOPMODE_NONE, 110, 10, 1},
        {zCAMTRJ_LOOPMODE_RESTART, 101, 0, 1},
        {zCAMTRJ_LOOPMODE_PINGPONG, 110, 9.05f, -1},
        {zCAMTRJ_LOOPMODE_PINGPONG, 205, 0.45f, 1},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.loopMode);
        zCCSCamera* path = Path({zVEC3(0, 0, 0), zVEC3(1000, 0, 0)});
        path->loopMode = c.loopMode;
        // The path must not end itself at the last key, since the NONE case checks that it is
        // still started there.
        path->autoCamUntriggerOnLastKey = 0;
        zCCSCamera_EventMsg* play = Msg(EV_CAM_PLAY, 10);
        play->AddRef();
        Send(path, play);
        Frames(path, c.frames, 100);
        EXPECT_NEAR(path->csTime, c.time, 0.11f); // a frame either way of the turn
        EXPECT_EQ(path->timeDirection, c.direction);
        if (c.loopMode == zCAMTRJ_LOOPMODE_NONE) {
            EXPECT_TRUE(play->IsDeleted()) << "the play message is finished at the end";
            EXPECT_TRUE(path->evMsgList.IsEmpty());
            EXPECT_NEAR(CamPos().x, 1000, 1e-2f) << "held at the end pose";
            EXPECT_TRUE(path->started);
        } else {
            // A looping path has no end at which to finish its job, so the play stays held until
            // something stops the path.
            EXPECT_FALSE(play->IsDeleted());
        }
        play->Release();
        // Stopped and taken out of the world, so that the next row begins without a running path.
        path->EV_Stop(nullptr);
        world->RemoveVob(path);
    }
}

TEST_F(PlaybackTest, FieldOfViewRollAndTimeScaleFollowTheirKeys) {
    zCCSCamera* path = Path({zVEC3(0, 0, 0), zVEC3(1000, 0, 0)});
    zCCamTrj_KeyFrame* b = path->GetCamKey(1);
    // The first key keeps the defaults: FOV scale 1, no roll, time scale 1. Half way to this key,
    // with linear motion, the values are 0.75, 20 degrees and 0.75.
    b->camFOVScale = 0.5f;
    b->angleRollDeg = 40;
    b->timeScale = 0.5f;
    b->motionTypeFOV = b->motionTypeRoll = b->motionTypeTimeScale = zCAMTRJ_KEY_MOTION_LINEAR;
    path->GetCamKey(0)->motionTypeFOV = path->GetCamKey(0)->motionTypeRoll = zCAMTRJ_KEY_MOTION_LINEAR;
    path->GetCamKey(0)->motionTypeTimeScale = zCAMTRJ_KEY_MOTION_LINEAR;
    FixTimes(path, {0, 10});
    // This path has no target keys, so the field of view is read from the camera keys.
    EXPECT_EQ(path->fovKeySource, zCSCAM_KEYSRC_CAM);
    Play(path, 10);
    // Half way on real time (the path sets the motion factor it then divides out).
    Frames(path, 50, 100);
    EXPECT_NEAR(path->csTime, 5, 1e-3f);
    EXPECT_NEAR(camera->GetFOV(), 90 * 0.75f, 0.05f);
    EXPECT_NEAR(ztimer.factorMotion, 0.75f, 1e-3f);
    // Rolled about its own forward axis: the up vector leans.
    const zVEC3 up = camVob->GetUpVectorWorld();
    // The y part of the up vector is the cosine of the roll, cos(20 degrees) or about 0.94,
    // whichever side the camera leans to.
    EXPECT_NEAR(std::fabs(up.y), std::cos(20 * 3.14159265f / 180), 2e-2f);
    // Changed only after the play has begun, and it still counts: the stop reads it to choose
    // between the saved state and the camera AI.
    path->autoCamPlayerMovable = 0;
    path->EV_Stop(nullptr);
    EXPECT_NEAR(camera->GetFOV(), 90, 1e-3f) << "the stop hands the saved state back";
    EXPECT_NEAR(ztimer.factorMotion, 1, 1e-6f);
}

TEST_F(PlaybackTest, AZeroTimeScaleNeverStopsThePathClock) {
    zCCSCamera* path = Path({zVEC3(0, 0, 0), zVEC3(1000, 0, 0)});
    // With both scales at 0 the motion factor would be 0 along the whole path. The path clock
    // divides by that factor, so it has to stay above 0 or csTime would become infinite or not a
    // number.
    path->GetCamKey(0)->timeScale = 0;
    path->GetCamKey(1)->timeScale = 0;
    FixTimes(path, {0, 10});
    Play(path, 10);
    Frames(path, 30, 100);
    EXPECT_NEAR(path->csTime, 3, 1e-2f);
    EXPECT_GT(ztimer.factorMotion, 0);
    EXPECT_TRUE(std::isfinite(path->csTime));
}

TEST_F(PlaybackTest, TheCameraLooksAtTheTargetKeys) {
    zCCSCamera* path = Path({zVEC3(0, 0, 0), zVEC3(0, 0, 1000)});
    zCCamTrj_KeyFrame* t = Key(zVEC3(500, 0, 500));
    path->InsertTargetKey(t);
    t->Release();
    Play(path, 10);
    Frames(path, 50, 100);
    const zVEC3 at = camVob->GetAtVectorWorld();
    // The wanted direction is taken from where the camera really is, so the check doesn't depend
    // on how far the motion curve has brought it.
    zVEC3 want = zVEC3(500, 0, 500) - CamPos();
    want.Normalize();
    EXPECT_NEAR(at.x, want.x, 1e-3f);
    EXPECT_NEAR(at.z, want.z, 1e-3f);
}

TEST_F(PlaybackTest, ObjectFramesFollowTheReferenceVob) {
    zCCSCamera* path = Add(new zCCSCamera, "PATH");
    path->adaptToSurroundings = 0;
    path->camTrjFOR = zCAMTRJ_KEY_FOR_OBJECT;
    zCVob* ref = Rec("REF");
    auto* setRef = new zCCSCamera_EventMsgActivate(EV_CAM_SETPOSREFERENCE);
    // The reference is passed as a vob pointer here, before the key goes in and the path starts.
    setRef->MD_SetVobParam(ref);
    path->OnMessage(setRef, nullptr);
    setRef->Release();
    zCCamTrj_KeyFrame* k = Key(zVEC3(0, 100, -200));
    path->InsertCamKey(k);
    k->Release();
    Play(path, 10);
    // The reference vob still stands at the origin, so the key's offset and its world position are
    // the same.
    EXPECT_EQ(CamPos(), zVEC3(0, 100, -200));
    ref->SetPositionWorld(zVEC3(1000, 0, 0));
    Frames(path, 30, 100); // the smoothed reference pose settles
    EXPECT_NEAR(CamPos().x, 1000, 1e-2f);
    EXPECT_NEAR(CamPos().z, -200, 1e-2f);
}

TEST_F(PlaybackTest, EaseKeysLeadFromTheCameraIntoThePath) {
    camVob->SetPositionWorld(zVEC3(-500, 0, 0));
    zCCSCamera* path = Path({zVEC3(0, 0, 0), zVEC3(1000, 0, 0)});
    path->easeToFirstKey = 1;
    Play(path, 10);
    // The ease key adds 1 s in front: the total grows from 10 to 11, and the former first key
    // moves from 0 to 1 s. The stop has to undo both, or repeated plays would stretch the path.
    EXPECT_EQ(path->totalTime, 11);
    ASSERT_EQ(path->GetNumCamKeys(), 3);
    EXPECT_EQ(path->firstKeyEaseBlocked, 0);
    EXPECT_EQ(path->GetCamKey(0)->time, 0);
    EXPECT_NEAR(path->GetCamKey(1)->time, 1, 1e-5f);
    EXPECT_EQ(path->GetCamKey(0)->motionType, zCAMTRJ_KEY_MOTION_SLOW);
    EXPECT_NEAR(CamPos().x, -500, 1e-2f) << "starts at the camera's pose";
    path->EV_Stop(nullptr);
    EXPECT_EQ(path->GetNumCamKeys(), 2) << "the stop takes the ease key out again";
    EXPECT_EQ(path->totalTime, 10);
    EXPECT_NEAR(path->GetCamKey(0)->time, 0, 1e-5f);

    // A wall between the camera and the first key: no ease key.
    AddLevelQuad(zVEC3(-250, -100, 100), zVEC3(-250, 100, 100), zVEC3(-250, 100, -100),
                 zVEC3(-250, -100, -100));
    // No frame ran during the first play, so the camera is still at x = -500 and the wall at x =
    // -250 cuts its way to the first key at 0.
    Play(path, 10);
    EXPECT_EQ(path->firstKeyEaseBlocked, 1);
    EXPECT_EQ(path->totalTime, 10);
    EXPECT_EQ(path->GetNumCamKeys(), 2);
    path->EV_Stop(nullptr);
}

TEST_F(PlaybackTest, TheClosingEaseKeyLiesTwoSecondsAfterTheLastKey) {
    camVob->SetPositionWorld(zVEC3(0, 0, -500));
    zCCSCamera* path = Path({zVEC3(0, 0, 0), zVEC3(1000, 0, 0)});
    FixTimes(path, {0, 10});
    path->easeFromLastKey = 1;
    path->splLerpMode = zTSPL_LERP_PATH_ROT_SAMPLES;
    // Taken before the play, because inserting the closing key is the step that could turn the
    // last key.
    const zMAT4 lastRot = path->GetCamKey(1)->GetTrafoObjToWorld();
    Play(path, 10);
    ASSERT_EQ(path->GetNumCamKeys(), 3);
    EXPECT_EQ(path->totalTime, 11);
    // The closing key sits at 10 + 2 = 12 s while the total grows by just 1 s to 11, so playback
    // ends before it reaches that key.
    EXPECT_NEAR(path->GetCamKey(2)->time, 12, 1e-5f);
    EXPECT_EQ(path->GetCamKey(1)->GetTrafoObjToWorld(), lastRot)
        << "rotation samples keep the key's rotation";
    path->EV_Stop(nullptr);
    EXPECT_EQ(path->GetNumCamKeys(), 2);
    EXPECT_EQ(path->totalTime, 10);
    EXPECT_EQ(CamPos(), zVEC3(0, 0, -500)) << "an eased-out path gives the saved pose back";
}

TEST_F(PlaybackTest, KeysOfEqualTimeArePassedAtOnce) {
    zCCSCamera* path = Path({zVEC3(0, 0, 0), zVEC3(500, 0, 0), zVEC3(1000, 0, 0)});
    for (zCCamTrj_KeyFrame* k : path->camKeys)
        k->motionType = zCAMTRJ_KEY_MOTION_LINEAR;
    // A scale of 2 on the middle key would show in the field of view if playback got stuck on the
    // empty span. Once past it, the last key's scale of 1 gives 90 again.
    path->GetCamKey(1)->camFOVScale = 2;
    // Keys 1 and 2 share a time. Dividing by the length of their span would give a fraction that
    // isn't finite.
    FixTimes(path, {0, 5, 5});
    Play(path, 10);
    Frames(path, 70, 100);
    EXPECT_TRUE(std::isfinite(CamPos().x));
    EXPECT_TRUE(std::isfinite(camera->GetFOV()));
    EXPECT_GE(CamPos().x, 500) << "past the span of no length";
    EXPECT_LE(CamPos().x, 1000);
    EXPECT_NEAR(camera->GetFOV(), 90, 1e-3f) << "the FOV span of no length is passed at once";
}

TEST_F(PlaybackTest, APathWithoutACameraWaits) {
    zCCSCamera* path = Path({zVEC3(0, 0, 0), zVEC3(1000, 0, 0)});
    Play(path, 10);
    zCCamera::activeCam = nullptr;
    Frames(path, 10, 100);
    // The clock stands still while there is no camera, and the lost second isn't made up: ten
    // frames after its return the path is at 1 s, not 2.
    EXPECT_EQ(path->csTime, 0);
    zCCamera::activeCam = camera;
    Frames(path, 10, 100);
    EXPECT_NEAR(path->csTime, 1, 1e-3f);
}

TEST_F(PlaybackTest, TheFrameRateEvaluationReportsItsAverage) {
    zCCSCamera* path = Path({zVEC3(0, 0, 0), zVEC3(1000, 0, 0)});
    zCCSCamera::evaluateAvgFPS = 1;
    Play(path, 1);
    LogCapture log;
    Frames(path, 15, 100);
    // 15 frames run past the total of 1 s. The end of the path writes the report and clears the
    // request, so one request gives one report.
    EXPECT_EQ(zCCSCamera::evaluateAvgFPS, 0);
    EXPECT_EQ(log.Count("C: evaluated avg fps:"), 1);
    // A stop without a counted frame reports 0 instead of dividing by zero.
    zCCSCamera::evaluateAvgFPS = 1;
    path->avgFPSFrames = 0;
    path->avgFPSSum = 0;
    path->EV_Stop(nullptr);
    // The log still holds the first report, so the second one brings the count to 2.
    EXPECT_EQ(log.Count("C: evaluated avg fps:"), 2);
}

} // namespace

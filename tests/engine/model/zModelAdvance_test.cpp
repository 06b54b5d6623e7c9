// The per-frame advance: stepping and the ends of animations, root motion with its scaling and
// smoothing, the velocity ring, and animation events per cycle.

#include "tests/engine/model/model_instance_support.h"

#include <gtest/gtest.h>

using namespace mdltest;

namespace {

using ModelAdvance = InstanceTest;

// Both 40 ms frames advance one animation frame each at 25 fps, so the record stands at 2. The
// zero-length frame must clear the last step's motion, or the vob would be moved a second time by
// the same translation, while the animation position stays where it was.
TEST_F(ModelAdvance, ZeroFrameTimeOnlyClearsTheRootMotion) {
    AddAni("S_WALK", 10, 1, "M", "S_WALK");
    Make();
    model->StartAni("S_WALK");
    Frame(40);
    Frame(40);
    ASSERT_NE(model->vobTrans, zVEC3());
    // Set by hand because S_WALK carries the M flag and not R, so the advance would not raise it
    // here and its clearing would go untested.
    model->doVobRot = 1;
    Frame(0);
    EXPECT_EQ(model->vobTrans, zVEC3());
    EXPECT_FALSE(model->doVobRot);
    EXPECT_FLOAT_EQ(Active("S_WALK")->actFrame, 2.0f);
}

// 500 ms at 25 fps are 12.5 frames, so a 10-frame loop ends at 12.5 - 10 = 2.5. The finished
// cycle's events all fire in that one advance. Frame 0 of the new cycle has also been passed, but
// its event waits for the next advance: the index is back at 0 and E0 appears once.
TEST_F(ModelAdvance, LoopWrapsAndFiresTheEventsPastTheEnd) {
    zCModelAni* a = AddAni("S_LOOP", 10, 1, "", "S_LOOP");
    AddTags(a, {0, 5, 9});
    Make();
    Home();
    model->StartAni("S_LOOP");
    Frame(500);
    zCModelAniActive* rec = Active("S_LOOP");
    EXPECT_FLOAT_EQ(rec->actFrame, 2.5f);
    EXPECT_EQ(rec->actAniEvent, 0);
    EXPECT_EQ(Tags(), "E0 E5 E9");
}

// At 1e25 fps a 40 ms step is 4e23 frames. Neighbouring floats of that size lie much further apart
// than 10, so taking off one loop length at a time would never change the value. The wrap has to
// end for such a step too, and for a negative rate that leaves through the start.
TEST_F(ModelAdvance, ALoopAtAnyRateComesBackInsideTheAnimation) {
    zCModelAni* a = AddAni("S_LOOP", 10, 1, "", "S_LOOP");
    Make();
    // rates a damaged file could give: one step passes the end more often than a float counts
    for (const float rate : {1e25f, -1e25f, 3e38f, 1e7f}) {
        SCOPED_TRACE(rate);
        a->fpsRate = rate;
        model->StartAni("S_LOOP");
        for (int i = 0; i < 3; ++i) {
            Frame(40);
            zCModelAniActive* rec = Active("S_LOOP");
            ASSERT_NE(rec, nullptr);
            // The range is half open: the frames are numbered 0 to 9, so a position of exactly 10
            // must already have wrapped to the start.
            EXPECT_GE(rec->actFrame, 0.0f);
            EXPECT_LT(rec->actFrame, 10.0f);
        }
        // Stopping removes the record, so the next rate begins from a fresh start instead of the
        // position this one left behind.
        model->StopAni(a);
    }
}

// An event fires once the position is strictly past its frame. 40 + 160 ms land exactly on frame 5
// and give nothing; the next 40 ms reach 6 and fire E5. E9 fires in the advance that reaches 10
// and wraps to 0, and E0 of the new cycle follows one advance later.
TEST_F(ModelAdvance, EventsFireOncePerCycle) {
    zCModelAni* a = AddAni("S_LOOP", 10, 1, "", "S_LOOP");
    AddTags(a, {0, 5, 9});
    Make();
    Home();
    model->StartAni("S_LOOP");
    struct Step {
        float ms;
        const char* tags;
    } steps[] = {{40, "E0"}, {160, ""}, {40, "E5"}, {120, ""}, {40, "E9"}, {40, "E0"}, {160, ""}, {40, "E5"}};
    for (const Step& s : steps) {
        // Tags() hands out what was collected since the last call, so each step is compared with
        // its own events.
        Frame(s.ms);
        EXPECT_EQ(Tags(), s.tags) << "after " << s.ms << " ms, frame " << Active("S_LOOP")->actFrame;
    }
}

// The advance to frame 1 fires E0, and StopAni fires the two that are still pending. An animation
// cut short therefore still delivers its whole cycle, in order.
TEST_F(ModelAdvance, StoppingHalfwayFiresTheRestOfTheCycle) {
    zCModelAni* a = AddAni("S_LOOP", 10, 1, "", "S_LOOP");
    AddTags(a, {0, 5, 9});
    Make();
    Home();
    model->StartAni("S_LOOP");
    Frame(40);
    model->StopAni(A("S_LOOP"));
    EXPECT_EQ(Tags(), "E0 E5 E9");
}

TEST_F(ModelAdvance, BackwardAnimationFiresItsEventsFromTheEnd) {
    zCModelAni* a = AddAni("S_BACK", 10, 1, "", "S_BACK");
    AddTags(a, {1, 8});
    Make();
    Home();
    // The direction must be set before the start, which takes the first position from it: 9.9999
    // for a reversed 10-frame animation instead of 0.
    A("S_BACK")->aniDir = zMDL_ANIDIR_REVERSE;
    model->StartAni("S_BACK");
    Frame(40); // 9.9999 -> 8.9999
    EXPECT_EQ(Tags(), "");
    Frame(40);
    EXPECT_EQ(Tags(), "E8");
    // Seven frames lead from 7.9999 to 0.9999. E1 stays pending there and comes with the wrap in
    // the next advance.
    Frame(280);
    EXPECT_EQ(Tags(), "");
    Frame(40); // through frame 0: the first event fires, then the loop starts at the end again
    EXPECT_EQ(Tags(), "E1");
    // With two events the index restarts at 1, the last one, because a reversed cycle works
    // through the list from its end.
    EXPECT_EQ(Active("S_BACK")->actAniEvent, 1);
}

// Home() is left out on purpose. Frame 1 is past the event at 0, yet the event index must not move
// either.
TEST_F(ModelAdvance, NoHomeVobInAWorldFiresAndCollectsNothing) {
    zCModelAni* a = AddAni("S_LOOP", 10, 1, "", "S_LOOP");
    AddTags(a, {0});
    Make();
    model->StartAni("S_LOOP");
    Frame(40);
    EXPECT_EQ(Tags(), "");
    EXPECT_EQ(Active("S_LOOP")->actAniEvent, 0);
}

// 440 ms are 11 frames, one more than each animation has, so every Frame(440) here runs into an
// end. What happens then depends on the follower and on what else is playing.
TEST_F(ModelAdvance, EndsOfAnimations) {
    AddAni("T_ONCE", 10, 1, "", "S_NEXT", 0.5f, 0.5f);
    AddAni("S_NEXT", 10, 1, "", "S_NEXT", 0.5f, 0.5f);
    AddAni("S_ALONE", 10, 2);
    AddAni("S_OTHER", 10, 3, "", "S_OTHER");
    Make();

    // with a follower: held on its last frame while the two cross-fade
    model->StartAni("T_ONCE");
    Frame(440);
    zCModelAniActive* once = Active("T_ONCE");
    ASSERT_NE(once, nullptr);
    // The hold position lies just below 10 so that it still falls into the last frame, number 9.
    // An advanceDir of 0 then keeps later advances from moving it.
    EXPECT_FLOAT_EQ(once->actFrame, 10 - 0.0001f);
    EXPECT_EQ(once->advanceDir, 0);
    EXPECT_TRUE(once->isFadingOut);
    EXPECT_NE(Active("S_NEXT"), nullptr);
    // Clears the cross-fading pair from the layers, since S_ALONE must be the only active
    // animation for the next case.
    model->StopAnisLayerRange(0, 10);

    // the only animation without a follower is stopped
    model->StartAni("S_ALONE");
    Frame(440);
    EXPECT_EQ(model->numActiveAnis, 0);

    // with others playing it is held and faded instead
    model->StartAni("S_OTHER");
    model->StartAni("S_ALONE");
    Frame(440);
    zCModelAniActive* alone = Active("S_ALONE");
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->advanceDir, 0);
    EXPECT_TRUE(alone->isFadingOut);
}

// The unscaled walk moves 1 along x per frame. Both scales multiply that step, so a translation
// scale of 2 and a model scale of 3 give 6.
struct RootCase {
    const char* what;
    zVEC3 aniTransScale, modelScale;
    float stepX; // expected vobTrans.x of every advance after the first
};

class RootMotion : public InstanceTest, public ::testing::WithParamInterface<RootCase> {};

// Root motion is the difference between two successive root positions, so the first advance has
// nothing to compare with and gives 0.
TEST_P(RootMotion, SameStepEveryFrameAlsoAcrossTheLoopPoint) {
    const RootCase& c = GetParam();
    AddAni("S_WALK", 10, 1, "M", "S_WALK");
    Make();
    model->aniTransScale = c.aniTransScale;
    model->SetModelScale(c.modelScale);
    model->StartAni("S_WALK");
    Frame(40);
    EXPECT_NEAR(model->vobTrans.x, 0, 1e-3f) << "the first advance stands";
    // 24 advances over 10 frames cross the loop point twice. A plain difference there would be 0 -
    // 9 = -9; the step has to stay as it is everywhere else.
    for (int i = 1; i < 24; ++i) {
        Frame(40);
        EXPECT_NEAR(model->vobTrans.x, c.stepX, 2e-3f) << "advance " << i;
        EXPECT_NEAR(model->vobTrans.y, 0, 1e-3f);
    }
    EXPECT_EQ(model->nodeList[0]->trafo.GetTranslation(), zVEC3()) << "the root stays in place";
}

INSTANTIATE_TEST_SUITE_P(ModelAdvance, RootMotion,
                         ::testing::Values(RootCase{"plain", {1, 1, 1}, {1, 1, 1}, 1},
                                           RootCase{"translation scale", {2, 1, 1}, {1, 1, 1}, 2},
                                           RootCase{"model scale", {1, 1, 1}, {3, 1, 1}, 3},
                                           RootCase{"both", {2, 1, 1}, {3, 1, 1}, 6}),
                         [](const ::testing::TestParamInfo<RootCase>& i) {
                             // Test names may hold letters and digits but no spaces, so the index
                             // is used instead of the text in what.
                             return "Case" + std::to_string(i.index);
                         });

// vobRot holds the turn of one advance, not the sum: it is SampleQuat(1) after the second advance
// and again after the third. The root node has to keep its first pose because the vob now carries
// the turn; otherwise it would be applied twice. Node 1 plays on normally.
TEST_F(ModelAdvance, RootRotationTurnsTheVobAndFreezesTheRoot) {
    AddAni("S_TURN", 10, 1, "R", "S_TURN");
    Make();
    model->StartAni("S_TURN");
    Frame(40);
    EXPECT_FALSE(model->doVobRot) << "no rotation in the first advance";
    Frame(40);
    ASSERT_TRUE(model->doVobRot);
    EXPECT_TRUE(QuatNear(model->vobRot, SampleQuat(1)));
    Frame(40);
    EXPECT_TRUE(QuatNear(model->vobRot, SampleQuat(1)));
    EXPECT_TRUE(QuatNear(RotationOf(model->nodeList[0]->trafo), SampleQuat(0)))
        << "the root keeps its first pose";
    EXPECT_TRUE(QuatNear(RotationOf(model->nodeList[1]->trafo), SampleQuat(2)));
    EXPECT_TRUE(zCVob::S_GetModelHooks().getDoVobRot(model));
}

// The ramp starts at 0.1 and grows by 1.25 per second, which is 0.05 per 40 ms, so the first
// advance ends at 0.15. The cap of 2.5 is reached after 48 advances, well within the 61 made here.
TEST_F(ModelAdvance, SmoothingRampRestartsWithEveryStart) {
    AddAni("S_WALK", 10, 1, "M", "S_WALK");
    Make();
    model->smoothRootNode = 1;
    model->StartAni("S_WALK");
    Frame(40);
    EXPECT_FLOAT_EQ(model->smoothRamp, 0.1f + 0.04f * 1.25f);
    for (int i = 0; i < 60; ++i)
        Frame(40);
    EXPECT_FLOAT_EQ(model->smoothRamp, 2.5f);
    // the filter follows the steady step of 1
    EXPECT_NEAR(model->vobTrans.x, 1.0f, 0.05f);
    // S_WALK is still looping at this point, so the ramp must restart even when the started
    // animation is already active.
    model->StartAni("S_WALK", 2);
    Frame(40);
    EXPECT_NEAR(model->smoothRamp, 0.15f, 1e-6f);
}

// Twelve advances are more than the eight slots, so the zero step of the first one has left the
// ring. Eight steps of 1 in 40 ms average to 1 / 0.04 = 25 per second.
TEST_F(ModelAdvance, VelocityRingAveragesTheLastEightSteps) {
    AddAni("S_WALK", 10, 1, "M", "S_WALK");
    Make();
    model->StartAni("S_WALK");
    for (int i = 0; i < 12; ++i)
        Frame(40);
    EXPECT_NEAR(model->GetVelocityRing().x, 25.0f, 0.1f) << "1 cm per 40 ms";
    EXPECT_NEAR(model->lastVobTrans.x, 0.0f, 1e-6f) << "steps of 1 cm stay below the mark";
    model->ResetVelocity();
    EXPECT_EQ(model->GetVelocityRing(), zVEC3());
}

TEST_F(ModelAdvance, RootPositionAndTranslationLerp) {
    AddAni("S_WALK", 10, 1, "M", "S_WALK");
    Make();
    A("S_WALK")->SetTrans(4, 0, zVEC3(4, 2, 0));
    model->StartAni("S_WALK");
    // Between frames 4 and 5 the root position comes from sample 4 unmixed: x is 4 and y is 2,
    // where interpolation would give about 4.5 and 1.
    Active("S_WALK")->actFrame = 4.5f;
    model->RecalcRootPosLocal(1);
    EXPECT_NEAR(model->rootPosLocal.x, 4.0f, 1e-3f);
    EXPECT_NEAR(model->rootPosLocal.y, 2.0f, 1e-3f);
    model->RecalcRootPosLocal(0);
    EXPECT_EQ(model->rootPosLocal, zVEC3()) << "nothing below the origin";
    // Here the position is a fraction of the whole animation and is interpolated: 0.5 of the 9
    // intervals is frame 4.5, and 1.0 is the last sample, x = 9.
    EXPECT_NEAR(model->GetAniTransLerp(A("S_WALK"), 0.5f, 1).x, 4.5f, 1e-3f);
    EXPECT_NEAR(model->GetAniTransLerp(A("S_WALK"), 1.0f, 1).x, 9.0f, 1e-3f);
}

// actFrame shows whether an advance stepped: 1, still 1, then 2. Nothing but the camera distance
// changes before the third advance, so that is what ends the skip.
TEST_F(ModelAdvance, UnseenIdleModelSkipsTheStep) {
    AddAni("S_IDLE", 10, 1, "I", "S_IDLE");
    Make();
    model->StartAni("S_IDLE");
    Frame(40); // the new record blocks the skip once
    EXPECT_FLOAT_EQ(Active("S_IDLE")->actFrame, 1.0f);
    Frame(40);
    EXPECT_FLOAT_EQ(Active("S_IDLE")->actFrame, 1.0f);
    model->rootNodeCamDist = 500; // drawn near the camera
    Frame(40);
    EXPECT_FLOAT_EQ(Active("S_IDLE")->actFrame, 2.0f);
}

} // namespace

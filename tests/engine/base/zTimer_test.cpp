#include "engine/base/zTimer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A clock that moves only when told to (or when the timer sleeps).
struct FakeClock : zCTimerClock {
    double now = 1000.0;
    std::vector<double> sleeps;
    double NowMs() override { return now; }
    void SleepMs(double ms) override {
        sleeps.push_back(ms);
        now += ms;
    }
};

TEST(Timer, FrameTimeIsScaledCappedAndSummed) {
    FakeClock clock;
    zCTimer t(&clock);
    EXPECT_EQ(t.GetFrameTimeF(), 1.0f); // before the first measurement
    EXPECT_EQ(t.GetFrameTime(), 1u);
    struct Step {
        double elapsed;
        float factor;
        float frame;
    } steps[] = {
        {16.5, 1.0f, 16.5f}, {20, 0.5f, 10.0f}, {250, 1.0f, 100.0f}, {80, 2.0f, 100.0f}, {0, 1.0f, 0.0f}};
    float total = 0;
    for (const auto& s : steps) {
        clock.now += s.elapsed;
        t.SetMotionFactor(s.factor);
        t.FrameUpdate();
        total += s.frame;
        EXPECT_FLOAT_EQ(t.GetFrameTimeF(), s.frame) << s.elapsed;
        EXPECT_EQ(t.GetFrameTime(), static_cast<unsigned>(s.frame));
        EXPECT_FLOAT_EQ(t.GetFrameTimeFSecs(), s.frame / 1000.0f);
    }
    EXPECT_FLOAT_EQ(t.GetTotalTimeF(), total);
    EXPECT_EQ(t.GetTotalTime(), static_cast<unsigned>(total));
    t.factorMotion = 0.0f; // written directly: everything stands still
    clock.now += 30;
    t.FrameUpdate();
    EXPECT_EQ(t.GetFrameTimeF(), 0.0f);
}

TEST(Timer, ASetFrameTimeHoldsForTheNextFrameAndResetReturnsToRealTime) {
    FakeClock clock;
    zCTimer t(&clock);
    clock.now += 10;
    t.FrameUpdate();
    t.SetFrameTime(0.0f); // a paused game
    EXPECT_EQ(t.GetFrameTimeF(), 0.0f);
    clock.now += 33;
    t.FrameUpdate();
    EXPECT_EQ(t.GetFrameTimeF(), 0.0f);
    t.SetFrameTime(40.0f); // one single step
    clock.now += 16;
    t.FrameUpdate();
    EXPECT_EQ(t.GetFrameTimeF(), 40.0f);
    clock.now += 16;
    t.FrameUpdate(); // the forced time held for one frame only
    EXPECT_EQ(t.GetFrameTimeF(), 16.0f);
    EXPECT_FLOAT_EQ(t.GetTotalTimeF(), 10 + 0 + 40 + 16);

    // ResetTimer measures since the previous reset (a stopwatch of its own) and drops a forced time
    zCTimer own(&clock);
    clock.now += 7;
    own.ResetTimer();
    EXPECT_EQ(own.GetFrameTimeF(), 7.0f);
    own.SetFrameTime(0.0f);
    own.ResetTimer();
    clock.now += 5;
    own.FrameUpdate();
    EXPECT_EQ(own.GetFrameTimeF(), 12.0f);
}

TEST(Timer, LimitFPSWaitsOutTheRestOfTheFrame) {
    FakeClock clock;
    zCTimer t(&clock);
    t.LimitFPS(50); // 20 ms a frame
    clock.now += 5;
    t.FrameUpdate();
    ASSERT_EQ(clock.sleeps.size(), 1u);
    EXPECT_DOUBLE_EQ(clock.sleeps[0], 15.0);
    EXPECT_FLOAT_EQ(t.GetFrameTimeF(), 20.0f);
    clock.now += 30;
    t.FrameUpdate(); // slow frames are not delayed
    EXPECT_EQ(clock.sleeps.size(), 1u);
    t.LimitFPS(0);
    EXPECT_EQ(t.GetMaxFPS(), 0);
    t.SetMaxFPS(-5);
    EXPECT_EQ(t.GetMaxFPS(), 0);
    zCTimer::S_SetMaxFPS(60);
    EXPECT_EQ(zCTimer::S_GetMaxFPS(), 60);
    zCTimer::S_SetMaxFPS(0);
}

TEST(Timer, SystemClockAdvances) {
    std::uint32_t a = sysGetTime();
    zCTimer t;
    zCTimerClock::System()->SleepMs(3);
    t.FrameUpdate();
    EXPECT_GE(t.GetFrameTimeF(), 2.0f);
    EXPECT_GE(sysGetTime(), a);
}

} // namespace

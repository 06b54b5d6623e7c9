// Weather: rain periods and their ramp, rain and snow, the weather sound volume, the
// global wind and its gust cycles.
#include "tests/engine/effects/sky_support.h"

namespace skytest {
namespace {

// Weather fixture: the dome is off as well, and no world is made active, so the tests set time,
// period and weight on the controller directly.
struct Weather : SkyTest {
    void SetUp() override {
        SkyTest::SetUp();
        zoptions->WriteBool("SKY_OUTDOOR", "zSkyDome", 0);
    }
};

// The weight says how much of the period already lies behind now: start = now - weight * duration,
// stop = now + (1 - weight) * duration, both held within 0..1. For now 0.02 and weight 1 the start
// of -0.08 becomes 0 and the stop stays 0.02, so cutting the start does not push the stop back. A
// negative duration leaves an empty period at now.
TEST_F(Weather, RainPeriodsLieAroundNow) {
    zCSkyControler_Outdoor sky;
    const struct {
        float now, weight, duration, start, stop;
    } cases[] = {
        {0.4f, 0.5f, 0.1f, 0.35f, 0.45f},
        {0.95f, 0.0f, 0.1f, 0.95f, 1.0f},
        {0.02f, 1.0f, 0.1f, 0.0f, 0.02f},
        {0.5f, 2.0f, -1.0f, 0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        sky.SetTime(c.now);
        sky.SetRainFXWeight(c.weight, c.duration);
        EXPECT_NEAR(sky.rainStart, c.start, 1e-6);
        EXPECT_NEAR(sky.rainStop, c.stop, 1e-6);
    }
    zCSkyControler::s_skyEffectsEnabled = 0;
    // With effects on, this call at time 0.5 would move the start to 0.45.
    sky.SetRainFXWeight(0.5f, 0.1f);
    EXPECT_NEAR(sky.rainStart, 0.5f, 1e-6) << "sky effects off: unchanged";
}

// The period is 0.1 long, so each ramp takes 0.02. At 0.21 the weight is 0.01 / 0.02 = 0.5, and at
// 0.29 the remaining 0.01 gives 0.5 again. Both ends and the times outside give 0.
TEST_F(Weather, RainRampsOverTheFirstAndLastFifth) {
    zCSkyControler_Outdoor sky;
    sky.rainStart = 0.2f, sky.rainStop = 0.3f;
    const struct {
        float t, w;
    } cases[] = {{0.19f, 0}, {0.2f, 0}, {0.21f, 0.5f}, {0.25f, 1}, {0.29f, 0.5f}, {0.3f, 0}, {0.31f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        sky.SetTime(c.t);
        sky.ProcessRainFX();
        EXPECT_NEAR(sky.rainWeight, c.w, 1e-4);
    }
    sky.SetTime(0.4f);
    // This puts the period at 0.35 to 0.45 with now in its middle, past the first ramp, so the
    // weight is full at once. The dragon island flag then forces 0 although the period has not
    // changed.
    sky.SetRainFXWeight(0.5f, 0.1f);
    sky.ProcessRainFX();
    EXPECT_FLOAT_EQ(sky.rainWeight, 1);
    sky.isDragonIsland = 1;
    sky.ProcessRainFX();
    EXPECT_EQ(sky.rainWeight, 0);
}

// The counter goes up on the change from dry to raining, not on each call. Two calls at 0.25 count
// one period, and coming back to 0.25 after a dry call counts a second one, even with the same
// start and stop.
TEST_F(Weather, ARainPeriodIsCountedOnceAndEndsWhenTheSplashesAreGone) {
    zCSkyControler_Outdoor sky;
    zCSkyControler::s_activeSkyControler = &sky;
    sky.rainStart = 0.2f, sky.rainStop = 0.3f;
    sky.SetTime(0.25f);
    sky.ProcessRainFX();
    sky.ProcessRainFX();
    EXPECT_EQ(sky.isRaining, 1);
    EXPECT_EQ(sky.rainCtr, 1);
    EXPECT_EQ(sky.rainFX->numDropsTarget, 1024);
    sky.SetTime(0.5f);
    sky.ProcessRainFX();
    EXPECT_EQ(sky.isRaining, 0) << "no splashes left";
    sky.SetTime(0.25f);
    sky.ProcessRainFX();
    EXPECT_EQ(sky.rainCtr, 2);
}

TEST_F(Weather, WeatherTypeChangesOnlyBetweenRainPeriods) {
    zCSkyControler_Outdoor sky;
    sky.SetTime(0.4f);
    // A weight above 0 means a period is still running, so the request for snow is ignored.
    sky.rainWeight = 0.3f;
    sky.SetWeatherType(zTWEATHER_SNOW);
    EXPECT_EQ(sky.GetWeatherType(), zTWEATHER_RAIN);
    sky.rainWeight = 0;
    sky.SetWeatherType(zTWEATHER_SNOW);
    EXPECT_EQ(sky.GetWeatherType(), zTWEATHER_SNOW);
    EXPECT_EQ(sky.rainFX->GetWeatherType(), zTWEATHER_SNOW);
    // A successful change also opens a new period that starts now and lasts 0.1.
    EXPECT_NEAR(sky.rainStart, 0.4f, 1e-6);
    EXPECT_NEAR(sky.rainStop, 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(sky.rainFX->fallSpeed, 0.25f);
    EXPECT_EQ(sound.loads.back(), "snow_01.wav");
}

TEST_F(Weather, SoundVolumeAimsAtAQuarterInsideAndMovesSlowly) {
    zCSkyControler_Outdoor sky;
    zCSkyControler::s_activeSkyControler = &sky;
    sky.rainStart = 0.0f, sky.rainStop = 1.0f;
    sky.SetTime(0.5f);
    ztimer.frameTimeFloat = 100;
    sky.ProcessRainFX();
    EXPECT_FLOAT_EQ(sky.rainSndVol, 0.05f);
    EXPECT_EQ(sound.plays, 1);
    EXPECT_FLOAT_EQ(sound.volume, 0.05f);
    EXPECT_EQ(sound.lastFreq, -1);
    EXPECT_FLOAT_EQ(sound.lastPan, -2.0f);
    // Set one step above the inside target: 0.3 - 0.05 = 0.25 is reached in a single call. The
    // sector timer adds the frame time on each inside call, 100 and then 200.
    sky.rainSndVol = 0.3f;
    sky.SetCameraLocationHint(zCSkyControler::zCAM_INSIDE_SECTOR_CANT_SEE_OUTSIDE);
    sky.ProcessRainFX();
    EXPECT_FLOAT_EQ(sky.rainSndVol, 0.25f) << "down to a quarter of the weight";
    EXPECT_FLOAT_EQ(sky.rainSctTimer, 100);
    sky.ProcessRainFX();
    EXPECT_FLOAT_EQ(sky.rainSctTimer, 200);
    EXPECT_EQ(sound.plays, 1) << "the loop keeps playing";
    sky.SetTime(0.0f);
    sky.rainStart = 0.5f;
    sky.ProcessRainFX();
    EXPECT_EQ(sky.rainWeight, 0);
}

TEST_F(Weather, WindSwellsAndFadesOverItsCycleOnASeededGenerator) {
    zCSkyControler_Outdoor sky(1);
    zoptions->WriteReal("ENGINE", "zWindCycleTimeVar", 0);
    zoptions->WriteReal("ENGINE", "zWindStrengthVar", 0);
    zoptions->WriteReal("ENGINE", "zWindAngleVeloVar", 0);
    // Seeded after construction, so the wind's draws start from a known point whatever was drawn
    // before. The three variation options are 0, which leaves cycle length and strength fixed.
    zSRand(3);
    ztimer.frameTimeFloat = 500; // half a second per frame; cycle 3 s
    float strengths[14];
    for (float& s : strengths) {
        sky.CalcGlobalWind();
        zVEC3 w;
        ASSERT_EQ(sky.GetGlobalWindVec(w, zTAnimationMode(1)), 1);
        EXPECT_NEAR(w.y, 0, 1e-4) << "horizontal";
        s = w.Length();
    }
    // up for six frames to the (possibly calm) strength, then down to 0
    const float top = strengths[5];
    // The gust is either a full one of 100 or a calm one of 35, and the test accepts both because
    // the seed decides.
    EXPECT_TRUE(std::fabs(top - 100) < 0.5f || std::fabs(top - 35) < 0.5f) << top;
    // Compares frames 0 to 5 on the way up. The loop after it covers frames 6 to 11 on the way
    // down, so the pair around the peak is not compared.
    for (int i = 0; i < 5; i++)
        EXPECT_LT(strengths[i], strengths[i + 1]) << i;
    for (int i = 6; i < 11; i++)
        EXPECT_LT(strengths[i + 1], strengths[i]) << i;
    EXPECT_NEAR(strengths[11], 0, 1e-3);
}

TEST_F(Weather, CalmCyclesReachAThirdOfTheStrength) {
    zoptions->WriteReal("ENGINE", "zWindStrengthVar", 0);
    zoptions->WriteReal("ENGINE", "zWindCycleTimeVar", 0);
    // One frame as long as the whole 3 s rise, so a single CalcGlobalWind call ends at the peak.
    ztimer.frameTimeFloat = 3000; // straight to the top of the gust
    int calm = 0, full = 0;
    for (std::uint32_t seed = 1; seed <= 40; seed++) {
        // Each seed needs a gust cycle of its own, so the process state is reset before the next
        // controller is built.
        zCSkyControler_Outdoor::S_ResetProcessState();
        zCSkyControler_Outdoor sky(1);
        zSRand(seed);
        sky.CalcGlobalWind();
        zVEC3 w;
        sky.GetGlobalWindVec(w, zTAnimationMode(1));
        const float s = w.Length();
        if (std::fabs(s - 35) < 0.5f)
            calm++;
        else if (std::fabs(s - 100) < 0.5f)
            full++;
        else
            ADD_FAILURE() << s;
    }
    EXPECT_GT(calm, 0);
    EXPECT_GT(full, calm);
}

TEST_F(Weather, WindSwitchedOffByOptionGivesNoWind) {
    zoptions->WriteBool("ENGINE", "zWindEnabled", 0);
    zCSkyControler_Outdoor sky(1);
    sky.CalcGlobalWind();
    // Filled with known values to show that a return of 0 leaves the caller's vector alone.
    zVEC3 w(1, 2, 3);
    EXPECT_EQ(sky.GetGlobalWindVec(w, zTAnimationMode(1)), 0);
    EXPECT_EQ(w.x, 1);
    EXPECT_EQ(zCVob::GetAnimationsEnabled(), 0);
    // The animation switch is static and outlives this test, so it is turned on again for whatever
    // runs next.
    zCVob::SetAnimationsEnabled(1);
    // Built without the argument, a controller reports no wind either.
    zCSkyControler_Outdoor plain;
    EXPECT_EQ(plain.GetGlobalWindVec(w, zTAnimationMode(1)), 0);
}

TEST_F(Weather, CloudShadowFollowsTheRain) {
    zCSkyControler_Outdoor sky;
    sky.SetCloudShadowScale(0.8f);
    EXPECT_FLOAT_EQ(sky.GetCloudShadowScale(), 0.8f);
    EXPECT_EQ(sky.daylightChanged, 1);
    // Half rain halves the set scale: 0.8 * (1 - 0.5) = 0.4. Snow of the same weight gives 0.5
    // instead, so the result depends on the type too.
    sky.rainWeight = 0.5f;
    sky.Interpolate();
    EXPECT_FLOAT_EQ(sky.cloudShadowScale, 0.4f);
    sky.weatherType = zTWEATHER_SNOW;
    sky.Interpolate();
    EXPECT_FLOAT_EQ(sky.cloudShadowScale, 0.5f);
}

} // namespace
} // namespace skytest

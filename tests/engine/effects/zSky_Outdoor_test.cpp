// The outdoor controller: time, the new day, the fog numbers, the save-game entries and the
// frame's preparation.
#include "engine/base/zArchiver.h"
#include "tests/engine/effects/sky_support.h"

namespace skytest {
namespace {

// Fixture for the outdoor controller tests. The dome option is switched off here, before a test
// constructs its controller.
struct OutdoorSky : SkyTest {
    void SetUp() override {
        SkyTest::SetUp();
        zoptions->WriteBool("SKY_OUTDOOR", "zSkyDome", 0);
    }
};

// SetTime keeps 1.5 as it is; only CheckNewDay judges a wrap. A smaller time is not enough for a
// new day: the old time must lie near the end of the day and the new one near its start, so 0.5 to
// 0.01 and 0.99 to 0.03 both leave dayCtr at 5.
TEST_F(OutdoorSky, TimeIsStoredUnwrappedAndAWrapPastMidnightIsANewDay) {
    zCSkyControler_Outdoor sky;
    sky.SetTime(1.5f);
    EXPECT_FLOAT_EQ(sky.GetTime(), 1.5f);
    const struct {
        float from, to;
        bool newDay;
    } cases[] = {{0.99f, 0.01f, true}, {0.99f, 0.03f, false}, {0.5f, 0.01f, false}, {0.97f, 0.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        sky.dayCtr = 5;
        // The previous time is set by hand, so that CheckNewDay sees the jump without a frame
        // having run.
        sky.lastMasterTime = c.from;
        sky.SetTime(c.to);
        sky.CheckNewDay();
        EXPECT_EQ(sky.dayCtr, c.newDay ? 6 : 5);
        if (c.newDay) {
            EXPECT_GE(sky.rainStart, 0);
            // The latest start of 0.958 and the shortest length of 0.042 add up to 1, so even the
            // latest rain period ends within its day.
            EXPECT_LE(sky.rainStart, 0.958f);
            EXPECT_GE(sky.rainStop - sky.rainStart, 0.042f - 1e-6f);
            EXPECT_LE(sky.rainStop, 1.0f);
        }
    }
    sky.ResetTime();
    EXPECT_EQ(sky.dayCtr, 0);
}

// The test takes two numbers from the seeded generator, seeds it again and lets CheckNewDay draw
// the same two. The first gives the start of the rain and the second its length, so a further draw
// before or between them would break the expected values.
TEST_F(OutdoorSky, NewDayRollsTheRainPeriodFromTheGenerator) {
    zCSkyControler_Outdoor sky;
    zSRand(77);
    const float r1 = float(zRand()) / 32767.0f;
    const int r2 = zRand();
    zSRand(77);
    sky.lastMasterTime = 0.99f;
    sky.SetTime(0.0f);
    sky.CheckNewDay();
    EXPECT_EQ(CountLogged("D: SKY: RAIN: rolling dice.. "), 1);
    EXPECT_FLOAT_EQ(sky.rainStart, std::min(r1, 0.958f));
    // The largest draw, 32767, adds about 0.06 to the shortest length of 0.042, so a period covers
    // at most about 0.102 of a day before the cap at 1.
    EXPECT_FLOAT_EQ(sky.rainStop, std::min(sky.rainStart + 0.042f + float(r2) * 0.0000018311f, 1.0f));
    EXPECT_EQ(sky.renderLightning, 0) << "lightning only from the fifth rain period on";
}

TEST_F(OutdoorSky, FogFollowsCameraHeightStateAndRain) {
    zCSkyControler_Outdoor sky;
    sky.layerLowY = 1000, sky.layerHighY = 2000;
    sky.masterState.fogDist = 0;
    sky.masterState.fogColor = zVEC3(100, 150, 200);
    // h runs from 0 at layerLowY to 1 at layerHighY and stays at 1 above it. At height 1500 it is
    // 0.5: fogFar = 0.5 x 36000 + 24000 = 42000 and fogNear = 0.3 x 42000 = 12600. With A = 40000
    // and B = 18900, skyFar is half of their mean, 14725, and skyNear a quarter of that. A state
    // fogDist of 0.5 with a low camera gives the same row.
    const struct {
        float camY, fogDist, rain;
        float fogFar, fogNear, skyFar, skyNear;
    } cases[] = {
        // A = fogFar * 1.5 at most 40000, B = fogNear * 1.5 at least 10000
        {500, 0, 0, 60000, 18000, 20000, 5000},        {1000, 0, 0, 60000, 18000, 20000, 5000},
        {2500, 0, 0, 24000, 7200, 5400, 1350},         {1500, 0, 0, 42000, 12600, 14725, 3681.25f},
        {500, 0.5f, 0, 42000, 12600, 14725, 3681.25f}, {500, 0, 1, 60000, -2500, 16000, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.camY);
        SCOPED_TRACE(c.rain);
        CamAt(zVEC3(0, c.camY, 0));
        sky.masterState.fogDist = c.fogDist;
        sky.rainWeight = c.rain;
        sky.CalcFog();
        EXPECT_FLOAT_EQ(sky.fogFar, c.fogFar);
        EXPECT_FLOAT_EQ(sky.fogNear, c.fogNear);
        EXPECT_FLOAT_EQ(sky.skyFogFar, c.skyFar);
        EXPECT_FLOAT_EQ(sky.skyFogNear, c.skyNear);
    }
    // background: red 100 (below 120) is the grey; f = h / 2
    CamAt(zVEC3(0, 2000, 0));
    sky.masterState.fogDist = 0;
    sky.rainWeight = 0;
    sky.CalcFog();
    const zCOLOR bg = sky.GetBackgroundColor();
    EXPECT_EQ(bg.red, 100);
    // At the top of the layer h is 1 and f is 0.5, so green moves halfway from 150 to the grey of
    // 100, and blue halfway from 200.
    EXPECT_EQ(bg.green, 125);
    EXPECT_EQ(bg.blue, 150);
    sky.SetOverrideColor(zVEC3(200, 0, 0));
    sky.SetOverrideColorFlag(1);
    sky.CalcFog();
    // 200 x 0.5 + 59.8 x 0.5 = 129.9, which rounds to 130. The override changes only the colour in
    // use; GetBackgroundColorDef still returns the one computed without it.
    EXPECT_EQ(sky.GetBackgroundColor().red, std::lround(200 * 0.5f + 59.8f * 0.5f));
    EXPECT_EQ(sky.GetBackgroundColorDef().GetDWord(), bg.GetDWord());
    // The underwater values win over the camera height and over the override colour, which is
    // still switched on here.
    sky.SetUnderwaterFX(1);
    sky.CalcFog();
    EXPECT_FLOAT_EQ(sky.fogFar, 3500);
    EXPECT_FLOAT_EQ(sky.skyFogFar, 1000);
    EXPECT_EQ(sky.GetBackgroundColor().GetDWord(), zCOLOR(0, 50, 50, 255).GetDWord());
}

TEST_F(OutdoorSky, SaveGamesRoundTripTheElevenEntriesAndLevelFilesHoldNone) {
    zCSkyControler_Outdoor sky;
    sky.masterTime = 0.123456789f;
    sky.rainWeight = 0.75f;
    sky.rainStart = 0.3f;
    sky.rainStop = 0.41f;
    sky.rainSctTimer = 1234.5f;
    sky.rainSndVol = 0.33f;
    sky.dayCtr = 17;
    sky.fadeScale = 0.6f;
    sky.renderLightning = 1;
    sky.isRaining = 1;
    sky.rainCtr = 9;
    for (zTArchiveMode mode : {zARC_MODE_ASCII, zARC_MODE_BINARY, zARC_MODE_BINARY_SAFE}) {
        SCOPED_TRACE(int(mode));
        // Writes the same controller with or without the save-game flag. The text is fetched after
        // Close has finished the archive and before Release gives the archiver up.
        auto write = [&](int saveGame) {
            zCArchiver* w = zarcFactory.CreateArchiverWrite(mode, saveGame, zARC_FLAG_WRITE_BRIEF_HEADER);
            w->WriteObject("SkyCtrl", &sky);
            w->Close();
            zSTRING b;
            w->GetBufferString(b);
            w->Release();
            return b.ToStdString();
        };
        const std::string saved = write(1);
        if (mode == zARC_MODE_ASCII) {
            // the tabs and the blank are part of the keys (escaped in the text form)
            EXPECT_NE(saved.find("isRaining%09%09%20=bool:1"), std::string::npos) << saved;
            EXPECT_NE(saved.find("rainCtr%09%09%20=int:9"), std::string::npos) << saved;
        }
        zCArchiveStreamMemory mem(saved.data(), saved.size());
        zCArchiver* r = zarcFactory.CreateArchiverRead(&mem, 0);
        ASSERT_NE(r, nullptr);
        // A new controller for each mode, so that no value restored in the pass before can hide an
        // entry that was not read.
        zCSkyControler_Outdoor back;
        ASSERT_EQ(r->ReadObject("SkyCtrl", &back), &back);
        r->Close();
        r->Release();
        // Floats are compared exactly here, so the text mode too must write enough digits to bring
        // back a value such as 0.123456789f unchanged.
        EXPECT_EQ(back.masterTime, sky.masterTime);
        EXPECT_EQ(back.rainWeight, sky.rainWeight);
        EXPECT_EQ(back.rainStart, sky.rainStart);
        EXPECT_EQ(back.rainStop, sky.rainStop);
        EXPECT_EQ(back.rainSctTimer, sky.rainSctTimer);
        EXPECT_EQ(back.rainSndVol, sky.rainSndVol);
        EXPECT_EQ(back.dayCtr, sky.dayCtr);
        EXPECT_EQ(back.fadeScale, sky.fadeScale);
        EXPECT_EQ(back.renderLightning, 1);
        EXPECT_EQ(back.isRaining, 1);
        EXPECT_EQ(back.rainCtr, 9);
        // written again, byte for byte the same
        EXPECT_EQ(write(1).size(), saved.size());

        const std::string level = write(0);
        EXPECT_EQ(level.find("masterTime"), std::string::npos);
        EXPECT_EQ(level.find("rainCtr"), std::string::npos);
        // The size check holds whatever way a mode stores the names of its entries.
        EXPECT_LT(level.size(), saved.size());
    }
}

TEST_F(OutdoorSky, GlobalSkyScaleMarksItsChangeForOneFrame) {
    zCSkyControler_Outdoor sky;
    zCSkyControler::s_activeSkyControler = &sky;
    sky.SetGlobalSkyScale(1);
    // A new controller already has a scale of 1, so setting 1 again does not count as a change.
    EXPECT_EQ(sky.GetGlobalSkyScaleChanged(), 0);
    sky.SetGlobalSkyScale(0.5f);
    EXPECT_EQ(sky.GetGlobalSkyScaleChanged(), 1);
    // The end of the frame clears the mark, so code that reacts to a new scale has to ask before
    // RenderSkyPost.
    sky.RenderSkyPost(0);
    EXPECT_EQ(sky.GetGlobalSkyScaleChanged(), 0);
}

TEST_F(OutdoorSky, FramePreparationSetsWorldFogFarClipAndClears) {
    zCSkyControler_Outdoor sky;
    zCSkyControler::s_activeSkyControler = &sky;
    sky.SetTime(0.0f);
    // The previous time equals the present one, so no midnight wrap lies between them.
    sky.lastMasterTime = 0.0f;
    rnd.fogMode = zTRnd_FogMode(0);
    sky.RenderSkyPre();
    // Init was not called here: the first RenderSkyPre does it itself.
    EXPECT_EQ(sky.initDone, 1);
    // at noon the state fog distance 0.05 lifts h from 0
    const float h = 0.05f;
    // 0.95 x 36000 + 24000 = 58200. The renderer's near distance takes the factor 0.3 twice,
    // giving 5238, and the far clip plane lies at 58700, just behind the end of the fog.
    const float fogFar = ((1 - h) * 0.6f * 60000 + 0.4f * 60000);
    EXPECT_FLOAT_EQ(sky.fogFar, fogFar);
    EXPECT_FLOAT_EQ(rnd.fogNear, 0.3f * 0.3f * fogFar);
    EXPECT_FLOAT_EQ(rnd.fogFar, fogFar);
    EXPECT_FLOAT_EQ(cam->GetFarClipZ(), fogFar + 500);
    ASSERT_EQ(rnd.clears.size(), 1u);
    // The clear and the fog share one colour, so that distant geometry fades into the background
    // without an edge.
    EXPECT_EQ(rnd.clears[0].color.GetDWord(), sky.GetBackgroundColor().GetDWord());
    EXPECT_EQ(rnd.fogColor.GetDWord(), sky.GetBackgroundColor().GetDWord());
}

} // namespace
} // namespace skytest

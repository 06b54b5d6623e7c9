// The day cycle: the state pair and weight, the blended colours, the texture search per
// layer, per-level textures with their fall-back, the daily frame and fog colour, the
// daylight table and the relight flag.
#include "engine/mesh/zMaterial.h"
#include "tests/engine/effects/sky_support.h"

namespace skytest {
namespace {

// Fixture for the day cycle. The base SetUp runs first, then the dome option is switched off
// before a test builds its controller. The active world link keeps pointing at the member world,
// so a test that needs another level only changes world.name.
struct DayCycle : SkyTest {
    NamedWorld world;
    void SetUp() override {
        SkyTest::SetUp();
        zoptions->WriteBool("SKY_OUTDOOR", "zSkyDome", 0);
        world.name = "forest";
        zCSkyWorldLink::S_SetActive(&world);
    }
    // Searches by pointer identity, so two states with equal contents still count as different. A
    // state that is not in the list, null included, gives -1.
    int IndexOf(zCSkyControler_Outdoor& sky, zCSkyState* s) {
        for (int i = 0; i < sky.stateList.GetNum(); i++)
            if (sky.stateList[i] == s) return i;
        return -1;
    }
};

TEST_F(DayCycle, TimeFindsTheStatePairAndWeight) {
    zCSkyControler_Outdoor sky;
    zCSkyControler::s_activeSkyControler = &sky;
    const struct {
        float t;
        int s0, s1;
        float w;
    } cases[] = {
        {0.0f, 0, 1, 0.0f},  {0.1f, 0, 1, 0.4f},     {0.35f, 3, 4, 0.0f},  {0.9f, 7, 0, 0.6f},
        {0.75f, 7, 0, 0.0f}, {0.6f, 4, 5, 2.0f / 3}, {0.99f, 7, 0, 0.96f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        sky.SetTime(c.t);
        sky.Interpolate();
        EXPECT_EQ(IndexOf(sky, sky.state0), c.s0);
        EXPECT_EQ(IndexOf(sky, sky.state1), c.s1);
        const zCSkyState& a = *sky.state0;
        const zCSkyState& b = *sky.state1;
        // The expected value is rebuilt from the two states the controller chose, so a wrong pair
        // or a wrong weight shows up here as a wrong blend.
        EXPECT_NEAR(sky.masterState.fogColor.x, a.fogColor.x + (b.fogColor.x - a.fogColor.x) * c.w, 1e-3);
        EXPECT_NEAR(sky.masterState.polyColor.y, a.polyColor.y + (b.polyColor.y - a.polyColor.y) * c.w, 1e-3);
        EXPECT_NEAR(sky.masterState.fogDist, a.fogDist + (b.fogDist - a.fogDist) * c.w, 1e-5);
    }
}

TEST_F(DayCycle, PresetsHoldTheirTimesColoursAndLayers) {
    zCSkyControler_Outdoor sky;
    // Fatal on purpose: the indexed checks below need all eight entries.
    ASSERT_EQ(sky.stateList.GetNum(), 8);
    const float times[8] = {0.0f, 0.25f, 0.3f, 0.35f, 0.5f, 0.65f, 0.7f, 0.75f};
    for (int i = 0; i < 8; i++) {
        EXPECT_FLOAT_EQ(sky.stateList[i]->time, times[i]);
        EXPECT_EQ(sky.stateList[i]->domeColor0.x, sky.stateList[i]->fogColor.x);
    }
    EXPECT_EQ(sky.stateList[3]->layer[0].texScale, 4);
    EXPECT_FLOAT_EQ(sky.stateList[7]->layer[1].texSpeed.x, 0.2f);
    EXPECT_EQ(sky.stateList[4]->layer[1].texName, "SKYNIGHT_LAYER1_A0.TGA");
    EXPECT_EQ(sky.stateList[3]->sunOn, 0);
}

// A state may name no texture for a layer, in which case the search moves on to another state that
// does. From state 1, layer 0 finds state 3 while layer 1 finds state 7, so each layer keeps its
// own texture state.
TEST_F(DayCycle, EachLayerSearchesItsTextureState) {
    zCSkyControler_Outdoor sky;
    // for state0 index 0..7: the texture state of layer 0 and layer 1
    const int expect[8][2] = {{0, 7}, {3, 7}, {3, 7}, {3, 3}, {3, 4}, {3, 5}, {3, 7}, {7, 7}};
    for (int s0 = 0; s0 < 8; s0++) {
        SCOPED_TRACE(s0);
        // The small offset lands just past the state's start, so rounding cannot select the state
        // before it. The narrowest gap between states is 0.05, so it never reaches the next one.
        sky.SetTime(sky.stateList[s0]->time + 0.001f);
        sky.Interpolate();
        ASSERT_EQ(IndexOf(sky, sky.state0), s0);
        EXPECT_EQ(IndexOf(sky, sky.texState0), expect[s0][0]);
        EXPECT_EQ(IndexOf(sky, sky.texState1), expect[s0][1]);
    }
    // The last argument is the direction: 1 looks forward from state 1 and finds 3, 0 looks
    // backward and finds 0.
    EXPECT_EQ(sky.GetStateTextureSearch(1, 0, 1), 3);
    EXPECT_EQ(sky.GetStateTextureSearch(1, 0, 0), 0);
    for (auto* s : {sky.stateList[0], sky.stateList[3], sky.stateList[7]})
        s->layer[0].texName.Clear();
    EXPECT_EQ(sky.GetStateTextureSearch(2, 0, 1), 2) << "no name anywhere: the state itself";
}

TEST_F(DayCycle, LevelTexturesFallBackToThePlainNameWithAWarning) {
    // This is the one level texture on disk. State 0 asks for it in its layer 0 and gets it, while
    // the level's LAYER0 texture is absent and has to fall back. The digit in a file name is
    // therefore not the index of the layer that uses it.
    Write("TEXTURES/SKYDAY_FOREST_LAYER1_A0.TGA", Tga24(2, 2, [](int, int) {
              return std::array<int, 3>{1, 2, 3};
          }));
    zCSkyControler_Outdoor sky;
    zCSkyControler::s_activeSkyControler = &sky;
    sky.SetTime(0.1f);
    sky.Interpolate();
    ASSERT_NE(sky.stateList[0]->layer[0].tex, nullptr);
    EXPECT_EQ(sky.stateList[0]->layer[0].tex->GetObjectName().ToStdString(), "SKYDAY_FOREST_LAYER1_A0.TGA");
    EXPECT_FALSE(Logged("SKYDAY_FOREST_LAYER1_A0.TGA does not exists"));
    EXPECT_TRUE(
        Logged("C: sky-texture SKYDAY_FOREST_LAYER0_A0.TGA does not exists, trying default sky texture"));
    ASSERT_NE(sky.stateList[7]->layer[1].tex, nullptr);
    EXPECT_EQ(sky.stateList[7]->layer[1].tex->GetObjectName().ToStdString(), "SKYDAY_LAYER0_A0.TGA");
    EXPECT_EQ(sky.skyLayer[0].GetLayerMaterial()->GetTexture(), sky.stateList[0]->layer[0].tex);
    // blended layer alpha: 215 + (0 - 215) * 0.4
    EXPECT_EQ(sky.skyLayer[0].GetLayerMaterial()->color.alpha, 129);
}

TEST_F(DayCycle, TheDayNumberPicksTheFogColourOfTheDay) {
    // Entry i holds just two words, for example "21 22" for i = 2, which leaves the third
    // component to its default. The options are written before the controller exists because its
    // list is already filled after construction.
    for (int i = 0; i < 4; i++)
        zoptions->WriteString("SKY_OUTDOOR", zSTRING("zDayColor") + zSTRING(i),
                              zSTRING(10 * i + 1) + " " + zSTRING(10 * i + 2));
    zoptions->WriteString("SKY_OUTDOOR", "zDayColor2_OW", "7 8 9");
    zCSkyControler_Outdoor sky;
    ASSERT_EQ(sky.fogColorsDay.GetNum(), 4);
    EXPECT_EQ(sky.fogColorsDay[1].z, 0) << "a missing word gives 0";
    sky.dayCtr = 3;
    sky.SetTime(0.2f);
    sky.Interpolate(); // frame = int(3 - 1 + 0.2 + 0.5) % 1 = 0 for a still texture
    EXPECT_EQ(sky.stateList[0]->fogColor.x, 1);
    // Entry 2 is "21 22", so day state 7 takes 21 while state 3 keeps its 20.
    sky.ApplyFogColorsFromINI(2);
    EXPECT_EQ(sky.stateList[7]->fogColor.x, 21);
    EXPECT_EQ(sky.stateList[3]->fogColor.x, 20) << "night states keep theirs";
    // With the flag set, the same index reads the _OW entry "7 8 9", hence a z of 9 instead of 0.
    sky.isOldWorld = 1;
    sky.ApplyFogColorsFromINI(2);
    EXPECT_EQ(sky.stateList[1]->fogColor.z, 9);
    sky.ApplyFogColorsFromINI(4); // beyond the list: nothing
    EXPECT_EQ(sky.stateList[1]->fogColor.z, 9);
}

TEST_F(DayCycle, OldWorldDimsTheSunAndTakesItsFogColours) {
    // Replaces the fixture's name before Init, which derives the world flags from it.
    world.name = "oldworld";
    zCSkyControler_Outdoor sky;
    zCSkyControler::s_activeSkyControler = &sky;
    sky.Init();
    EXPECT_EQ(sky.isOldWorld, 1);
    EXPECT_EQ(sky.isDragonIsland, 0);
    EXPECT_EQ(sky.planets[0].GetMaterial()->color.alpha, 50);
    EXPECT_EQ(sky.stateList[0]->fogColor.x, 90) << "the _OW day colour";
}

// The expected values fit colour * (i + 1) / 256 cut to a whole number. Intensity 127 is exactly
// half: 127.5, 125 and 117.5 become 127, 125 and 117. A scale of i / 255 would give 124 for green.
TEST_F(DayCycle, DaylightTableRunsFromOneStepAboveBlackToThePolygonColour) {
    zCSkyControler_Outdoor sky;
    sky.CalcPolyLightCLUT(zVEC3(0, 0, 0), zVEC3(255, 250, 235));
    auto rgb = [](zCOLOR c) { return std::array<int, 4>{c.red, c.green, c.blue, c.alpha}; };
    EXPECT_EQ(rgb(sky.GetDaylightColorFromIntensity(255)), (std::array<int, 4>{255, 250, 235, 255}));
    EXPECT_EQ(rgb(sky.GetDaylightColorFromIntensity(0)), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(rgb(sky.GetDaylightColorFromIntensity(127)), (std::array<int, 4>{127, 125, 117, 255}));
}

// The flag describes the latest Interpolate call only: a second call with nothing changed clears
// it again, so a reader has to look at it before the next call.
TEST_F(DayCycle, RelightFlagFollowsFogColourAndLevelChanges) {
    zCSkyControler_Outdoor sky;
    zCSkyControler::s_activeSkyControler = &sky;
    sky.SetTime(0.1f);
    sky.Interpolate();
    EXPECT_EQ(sky.daylightChanged, 1);
    sky.Interpolate();
    EXPECT_EQ(sky.daylightChanged, 0) << "same colour, same level";
    sky.levelChanged = 1;
    sky.Interpolate();
    EXPECT_EQ(sky.daylightChanged, 1) << "a new level relights even with the same fog colour";
    sky.SetTime(0.5f);
    sky.Interpolate();
    EXPECT_EQ(sky.daylightChanged, 1);
}

} // namespace
} // namespace skytest

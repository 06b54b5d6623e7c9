// The indoor sky and the middle class: time wrap, view range scale, the background clear,
// the screen blend and the underwater switch.
#include "engine/world/zWorld.h"
#include "tests/engine/effects/sky_support.h"

namespace skytest {
namespace {

using IndoorSky = SkyTest;

// Drives the indoor sky controller through its setters and render steps, and checks what reaches
// the fixture's camera, renderer and sound objects, which record fog, clears, polygons and
// occlusion values. Those records pile up within a test, so later checks count on from earlier
// ones. Some settings are static and shared by all controllers, so tests that change them set them
// again. The last two tests turn to the world: what the sky's link reads from it, and how it owns
// its sky controllers and reports a disposed level.
TEST_F(IndoorSky, TimeWrapsByWholeDaysAndCountsRelightSteps) {
    zCSkyControler_Indoor sky;
    const struct {
        // Whole days are taken off or added until the time lies in 0 to 1: 2.25 loses two days,
        // -0.5 gains one. Exactly 1.0 is kept and does not become 0.
        float in, out;
    } cases[] = {{2.25f, 0.25f}, {-0.5f, 0.5f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.75f, 0.75f}};
    for (const auto& c : cases) {
        sky.SetTime(c.in);
        EXPECT_FLOAT_EQ(sky.GetTime(), c.out) << c.in;
    }
    // A second controller, because the loop above has already moved the time of the first one and
    // may have raised its counter.
    zCSkyControler_Indoor fresh;
    fresh.SetTime(0.00001f);
    EXPECT_EQ(fresh.GetRelightCtr(), 0) << "a step below relightTime does not count";
    fresh.SetTime(0.1f);
    EXPECT_EQ(fresh.GetRelightCtr(), 1);
    fresh.ResetTime();
    EXPECT_EQ(fresh.GetRelightCtr(), 2);
    EXPECT_FLOAT_EQ(fresh.GetTime(), 0);
}

TEST_F(IndoorSky, ViewRangeScaleIsKeptWithinZeroToFour) {
    zCSkyControler_Indoor sky;
    // Naming std::pair in the first element fixes the type of the list, so the other two can be
    // plain braces. Values out of range stop at the nearer limit: 7 becomes 4 and -1 becomes 0.
    for (auto [in, out] : {std::pair{7.0f, 4.0f}, {-1.0f, 0.0f}, {2.5f, 2.5f}}) {
        sky.SetFarZScalability(in);
        EXPECT_FLOAT_EQ(sky.GetFarZScalability(), out) << in;
    }
}

TEST_F(IndoorSky, PreparesFogRangeFarClipAndClearsInItsColour) {
    zCSkyControler_Indoor sky;
    sky.SetBackgroundColor(zCOLOR(10, 20, 30, 255));
    sky.SetFarZScalability(2);
    sky.RenderSkyPre();
    // With a scale of 2 the far clip is 10000. Fog starts at a quarter of that, 2500, and ends at
    // 95 percent, 9500.
    EXPECT_FLOAT_EQ(cam->GetFarClipZ(), 10000);
    EXPECT_FLOAT_EQ(rnd.fogNear, 2500);
    EXPECT_FLOAT_EQ(rnd.fogFar, 9500);
    EXPECT_EQ(rnd.fogColor.GetDWord(), zCOLOR(10, 20, 30, 255).GetDWord());
    ASSERT_EQ(rnd.clears.size(), 1u);
    EXPECT_EQ(rnd.clears[0].which, 3);
    EXPECT_EQ(rnd.clears[0].color.GetDWord(), zCOLOR(10, 20, 30, 255).GetDWord());

    // without fill only depth is cleared; under water the water colour and range take over
    sky.SetFillBackground(0);
    sky.SetUnderwaterFX(1);
    sky.RenderSkyPre();
    ASSERT_EQ(rnd.clears.size(), 2u);
    EXPECT_EQ(rnd.clears[1].which, 2);
    // The scale is still 2 here, yet the range drops from 10000 to 3500 and fog begins right at
    // the camera.
    EXPECT_FLOAT_EQ(cam->GetFarClipZ(), 3500);
    EXPECT_FLOAT_EQ(rnd.fogNear, 0);
    EXPECT_EQ(rnd.fogColor.GetDWord(), zCOLOR(0, 50, 50, 255).GetDWord());
}

TEST_F(IndoorSky, OnlyTheFirstControllerReadsTheEngineOptions) {
    // A negative value in this static stands for options not read yet, so the next controller
    // built counts as the first. Both options have to be written before that happens.
    zCSkyControler::sunMaxScreenBlendScale = -1;
    zoptions->WriteBool("ENGINE", "zCloudShadowScale", 1);
    zoptions->WriteReal("ENGINE", "zSunMaxScreenBlendScale", 0.5f);
    zCSkyControler_Indoor first;
    EXPECT_FLOAT_EQ(first.cloudShadowScale, 1);
    EXPECT_FLOAT_EQ(zCSkyControler::sunMaxScreenBlendScale, 0.5f);
    zCSkyControler_Indoor second;
    EXPECT_FLOAT_EQ(second.cloudShadowScale, 0) << "a later controller keeps 0";
    // The static outlives this test, so a usable value is put back for the controllers built
    // later.
    zCSkyControler::sunMaxScreenBlendScale = 0.8f;
}

TEST_F(IndoorSky, ScreenBlendDrawsFromAlphaTenAndAlwaysUnderWater) {
    zCSkyControler::sunMaxScreenBlendScale = 0.8f;
    zCSkyControler_Indoor sky;
    sky.SetScreenBlendAlpha(255);
    // The setter applies the maximum scale: 255 * 0.8 = 204. Writing the field directly, as below,
    // skips the scaling, so the limit can be tested with exact values.
    EXPECT_EQ(sky.screenBlendAlpha, 204);

    sky.screenBlendAlpha = 9;
    sky.RenderScreenBlend();
    EXPECT_EQ(rnd.polys, 0) << "alpha 9 draws nothing";
    sky.screenBlendAlpha = 10;
    sky.RenderScreenBlend();
    EXPECT_EQ(rnd.polys, 1);
    EXPECT_EQ(rnd.lastPolyColor.alpha, 10);
    EXPECT_EQ(rnd.lastPolyFunc, zRND_ALPHA_FUNC_ADD);

    sky.screenBlendAlpha = 0;
    sky.SetUnderwaterFX(1);
    // The blend alpha is 0, so the single new polygon is the water tint. It is blended over the
    // picture with alpha 170, whereas the screen blend is added to it.
    sky.RenderSkyPost(0);
    EXPECT_EQ(rnd.polys, 2);
    EXPECT_EQ(rnd.lastPolyColor.GetDWord(), zCOLOR(0, 50, 50, 170).GetDWord());
    EXPECT_EQ(rnd.lastPolyFunc, zRND_ALPHA_FUNC_BLEND);
}

TEST_F(IndoorSky, UnderwaterSavesTheFieldOfViewOnceAndMufflesSound) {
    zCSkyControler_Indoor sky;
    cam->SetFOV(80, 60);
    sky.SetUnderwaterFX(1);
    // A changed field of view between two switch-on calls: if the second call saved again,
    // switching off would restore 10 by 10 instead of 80 by 60.
    cam->SetFOV(10, 10);
    sky.SetUnderwaterFX(1); // no second save
    EXPECT_EQ(sound.occlusions, std::vector<float>{0.9f});
    sky.SetUnderwaterFX(0);
    float h = 0, v = 0;
    cam->GetFOV(h, v);
    EXPECT_NEAR(h, 80, 1e-3);
    EXPECT_NEAR(v, 60, 1e-3);
    EXPECT_EQ(sound.occlusions, (std::vector<float>{0.9f, 0.0f}));

    // without a camera only the flag changes
    zCCamera::activeCam = nullptr;
    sky.SetUnderwaterFX(1);
    EXPECT_EQ(sky.GetUnderwaterFX(), 1);
    // Still the two entries from before: without a camera no new occlusion value is sent.
    EXPECT_EQ(sound.occlusions.size(), 2u);
}

TEST_F(IndoorSky, UnderwaterWobbleStartsWideAndSettles) {
    zCSkyControler_Indoor sky;
    cam->SetFOV(90, 70);
    ztimer.totalTimeFloat = 1000;
    sky.SetUnderwaterFX(1);
    // The wobble weight w is 1 at the moment of switching on. The angle is then 90 + 53 * sin(2.05
    // * pi), about 98.3 degrees.
    ztimer.totalTimeFloat = 1000; // dt 0: w = 1, a = 53, f = 2.05
    sky.RenderSkyPre();
    float h = 0, v = 0;
    cam->GetFOV(h, v);
    EXPECT_NEAR(h, 90 + 53 * std::sin(2.05 * M_PI), 0.2) << "the fast cosine";
    // The phase counts from the switch-on, so 6000 - 1000 ms gives the 5.0 below. The angles come
    // to about 93.8 and 73.6 degrees.
    ztimer.totalTimeFloat = 1000 + 5000; // past two seconds: a = 5, f = 1.05
    sky.RenderSkyPre();
    cam->GetFOV(h, v);
    EXPECT_NEAR(h, 90 + 5 * std::sin(1.05 * (5.0 + M_PI)), 0.05);
    EXPECT_NEAR(v, 70 + 3.75 * std::sin(1.05 * (3.0 + 1.5 * M_PI)), 0.05);
}

TEST(UnderwaterParticles, FadeWithDistanceAndReturnOntoTheSphere) {
    zTSkyUnderwaterParticle p[2];
    p[0].pos = zVEC3(50, 0, 0);
    p[0].sizeX = 0;
    p[1].pos = zVEC3(0, 0, 500); // outside a sphere of 100
    p[1].sizeX = 1;
    zVEC3 last(0, 0, -10);
    zCSkyUnderwaterPFX::ProcessParticles(p, 2, 100, zVEC3(0, 0, 0), last, 0);
    // Distance is an estimate, 0.9375 times the largest component plus 0.375 times the others. At
    // (50, 0, 0) that is 46.875, so alpha is (1 - 0.46875) * 255, about 135.
    EXPECT_NEAR(p[0].alpha, (1 - 0.9375f * 50 / 100) * 255, 1.0f);
    EXPECT_FLOAT_EQ(p[1].alpha, 10);
    const zVEC3 off = p[1].pos;
    const float ax = std::fabs(off.x), ay = std::fabs(off.y), az = std::fabs(off.z);
    const float m = std::max(ax, std::max(ay, az));
    // The radius has to be measured with the same estimate that placed the particle. The true
    // length of the offset can differ from 100.
    EXPECT_NEAR(0.9375f * m + 0.375f * (ax + ay + az - m), 100, 0.01) << "back on the sphere";
    // The caller's variable is updated to the position passed just before it, so z goes from -10
    // to 0.
    EXPECT_EQ(last.z, 0);
}

} // namespace
} // namespace skytest

namespace skytest {
namespace {

using SkyWorld = SkyTest;

TEST_F(SkyWorld, TheBaseLinkReadsTheWorldItself) {
    zCSkyWorldLink& link = zCSkyWorldLink::S_Get();
    zCWorld world;
    EXPECT_EQ(link.GetLevelName(&world).ToStdString(), "");
    world.levelName = "FOREST";
    world.worldFlags = 2;
    EXPECT_EQ(link.GetLevelName(&world).ToStdString(), "FOREST");
    EXPECT_EQ(link.GetWorldFlags(&world), 2);
    EXPECT_EQ(link.GetLevelName(nullptr).ToStdString(), "");
    EXPECT_EQ(link.GetWorldFlags(nullptr), 0);
    // The flag is static, so its old value is saved here and put back after the loop for whatever
    // runs next.
    const int saved = zCWorld::s_bAlternateRenderOrder;
    for (int order : {1, 0}) {
        zCWorld::s_bAlternateRenderOrder = order;
        EXPECT_EQ(link.GetAlternateRenderOrder(), order);
    }
    zCWorld::s_bAlternateRenderOrder = saved;
}

TEST_F(SkyWorld, AWorldOwnsItsSkiesAndTellsTheActiveOneWhenItsLevelGoes) {
    auto* outdoor = new zCSkyControler_Outdoor(0);
    auto* indoor = new zCSkyControler_Indoor;
    // The world takes over the reference from new. This extra one keeps the outdoor controller
    // alive after the world is gone, while the indoor one must not be touched after the block.
    outdoor->AddRef();
    {
        zCWorld world;
        world.SetSkyControlerIndoor(indoor);
        world.SetSkyControlerOutdoor(outdoor);
        EXPECT_EQ(world.GetActiveSkyControler(), indoor) << "an empty tree is an indoor one";
        // Cleared first, so that the values checked below come from DisposeStaticWorld alone.
        outdoor->levelChanged = 0;
        // The notice goes to the controller in this static, not to the world's own choice, which
        // is the indoor one here. It is sent when compiled is set, and disposing clears that flag
        // again.
        zCSkyControler::s_activeSkyControler = outdoor;
        world.DisposeStaticWorld();
        EXPECT_EQ(outdoor->levelChanged, 0) << "no level was there";
        world.compiled = 1;
        world.DisposeStaticWorld();
        EXPECT_EQ(outdoor->levelChanged, 1);
        EXPECT_EQ(world.compiled, 0);
    }
    // the world released both; the test's own reference keeps the outdoor one
    EXPECT_EQ(outdoor->GetRefCtr(), 1);
    EXPECT_EQ(zCSkyControler::s_activeSkyControler, outdoor);
    outdoor->Release();
    EXPECT_EQ(zCSkyControler::s_activeSkyControler, nullptr) << "a sky that goes is no longer the active one";
}

} // namespace
} // namespace skytest

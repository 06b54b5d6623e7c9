// The rain effect: drop slots by weight, emission limits and the beam cache, landing and
// splashes, the camera jump, wind on the fall, the looping sound and a failed buffer lock.
#include "engine/math/zPolygon.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/zWorld.h"
#include "tests/engine/effects/sky_support.h"

namespace skytest {
namespace {

// Fixture with a world whose single floor polygon stops the traces of the drops. The context holds
// bare pointers to the camera and the world, so a test can take the world away by setting
// ctx.world to null.
struct RainFX : SkyTest {
    std::unique_ptr<zCWorld> world;
    std::vector<std::unique_ptr<zCVertex>> verts;
    std::vector<std::unique_ptr<zCPolygon>> polys;
    zTRenderContext ctx;

    void SetUp() override {
        SkyTest::SetUp();
        world = std::make_unique<zCWorld>();
        // a floor facing up at y = 0 around the camera
        AddQuad(zVEC3(-20000, 0, -20000), zVEC3(20000, 0, -20000), zVEC3(20000, 0, 20000),
                zVEC3(-20000, 0, 20000));
        zoptions->WriteBool("SKY_OUTDOOR", "zSkyDome", 0);
        ctx.cam = cam.get();
        ctx.world = world.get();
        CamAt(zVEC3(0, 200, 0));
    }
    void TearDown() override {
        // The world goes first because its tree refers to the polygons, and these refer to the
        // vertices; the fixture owns both.
        world.reset();
        polys.clear();
        verts.clear();
        SkyTest::TearDown();
    }
    zCPolygon* AddQuad(const zVEC3& a, const zVEC3& b, const zVEC3& c, const zVEC3& d) {
        polys.push_back(std::make_unique<zCPolygon>());
        zCPolygon* poly = polys.back().get();
        poly->AllocVerts(4);
        const zVEC3 corners[4] = {a, b, c, d};
        for (int i = 0; i < 4; ++i) {
            verts.push_back(std::make_unique<zCVertex>(corners[i]));
            poly->SetVertex(i, verts.back().get());
        }
        // The normal is computed from the corners, so all four must be set before; their order
        // decides which side the quad faces.
        poly->CalcNormal();
        world->GetBspTree().AddPoly(poly);
        return poly;
    }
    // Counts the drops on their way. state is at most 1 during the fall, while a free slot holds
    // 100.
    static int Falling(const zCOutdoorRainFX& fx) {
        int n = 0;
        for (int i = 0; i < fx.numDrops; i++)
            n += fx.drops[i].state <= 1 ? 1 : 0;
        return n;
    }
};

TEST_F(RainFX, WeightGivesDropSlotsAndShrinkingFreesNothing) {
    zCOutdoorRainFX fx;
    fx.SetEffectWeight(0.5f, 0);
    EXPECT_EQ(fx.numDrops, 512);
    EXPECT_EQ(fx.freeDrops.GetNum(), 512);
    // A weight of 0.25 leaves 256 slots in use, but the free list keeps its 512 entries. Growing
    // to 1024 then adds only the 512 slots that were never listed.
    fx.SetEffectWeight(0.25f, 0);
    EXPECT_EQ(fx.numDrops, 256);
    EXPECT_EQ(fx.freeDrops.GetNum(), 512);
    fx.SetEffectWeight(1, 0);
    EXPECT_EQ(fx.numDrops, 1024);
    EXPECT_EQ(fx.freeDrops.GetNum(), 1024) << "slots already free are not listed twice";
}

TEST_F(RainFX, EmissionIsLimitedPerFrameAndReusesCachedBeams) {
    zCOutdoorRainFX fx;
    // With the last position equal to the camera's, the first call does not take the distance for
    // a camera jump, which would lift the limit per frame.
    fx.lastCamPos = zVEC3(0, 200, 0);
    fx.SetEffectWeight(1, 0);
    fx.CreateParticles(ctx);
    // The limit is 45 drops a frame at full weight. Each of them is traced here and fills one
    // cache entry, so the index moves on by 45 too.
    EXPECT_EQ(Falling(fx), 45);
    EXPECT_EQ(fx.beamCacheIndex, 45);
    for (int i = 0; i < fx.numDrops; i++)
        if (fx.drops[i].state <= 1) {
            // pos is the point where the drop will land, already known when it is emitted, not its
            // present place in the air.
            EXPECT_NEAR(fx.drops[i].pos.y, 0, 1e-2) << "landing on the floor";
            EXPECT_GT(fx.drops[i].normal.y, 0.99f);
        }
}

TEST_F(RainFX, ACachedBeamNearTheEmissionCentreIsTakenWithoutATrace) {
    zCOutdoorRainFX fx;
    fx.lastCamPos = zVEC3(0, 200, 0);
    // 45 x 23 / 1024 is about 1.01, which rounds to one drop.
    fx.SetEffectWeight(23.0f / 1024, 0);         // one drop per frame
    fx.beamCache[0].pos = zVEC3(10, -300, 1300); // within reach of the centre (0, 200, 1250)
    // The floor's normal points up, so this sideways one shows that the drop took its values from
    // the cache.
    fx.beamCache[0].normal = zVEC3(0, 0, 1);
    fx.CreateParticles(ctx);
    ASSERT_EQ(Falling(fx), 1);
    const zCOutdoorRainFX::zSParticle* d = nullptr;
    for (int i = 0; i < fx.numDrops; i++)
        if (fx.drops[i].state <= 1) d = &fx.drops[i];
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->pos.y, -300) << "no trace: the cached point, not the floor";
    EXPECT_EQ(d->normal.z, 1);
    EXPECT_EQ(fx.beamCacheIndex, 1);
    // beyond 800 in height the entry is traced anew and overwritten
    fx.beamCache[1].pos = zVEC3(0, -700, 1250);
    // The index now stands at entry 1, whose height of -700 is 900 below the centre at 200. The
    // new trace replaces it with the floor at 0.
    fx.CreateParticles(ctx);
    EXPECT_NEAR(fx.beamCache[1].pos.y, 0, 1e-2);
}

TEST_F(RainFX, ACameraJumpReemitsEveryDropAtRandomHeights) {
    zCOutdoorRainFX fx;
    fx.lastCamPos = zVEC3(0, 200, 0);
    fx.SetEffectWeight(0.5f, 0);
    fx.CreateParticles(ctx);
    ASSERT_EQ(Falling(fx), 23); // round(22.5)
    CamAt(zVEC3(5000, 200, 0));
    fx.CreateParticles(ctx);
    // After a jump the limit of 23 does not apply: all 512 slots are filled at once. Their
    // differing states spread them over the fall, so the rain does not come down as one sheet.
    EXPECT_EQ(Falling(fx), 512);
    int distinct = 0;
    for (int i = 1; i < 512; i++)
        distinct += fx.drops[i].state != fx.drops[0].state ? 1 : 0;
    EXPECT_GT(distinct, 400);
    // CreateParticles left the last position at (5000, 200, 0). A move of about 2000 is no jump;
    // the next one is well over 5000 and frees every drop, and emitting them again is left to
    // CreateParticles.
    EXPECT_EQ(fx.CheckCameraBeam(zVEC3(3000, 0, 0)), 0);
    EXPECT_EQ(fx.CheckCameraBeam(zVEC3(0, 0, 5000)), 1);
    EXPECT_EQ(Falling(fx), 0);
}

TEST_F(RainFX, LandingMakesSplashesOnlyOnGroundFacingUp) {
    zCOutdoorRainFX fx;
    fx.SetEffectWeight(3.0f / 1024, 0);
    ASSERT_EQ(fx.numDrops, 3);
    // A normal pointing straight down is also what a drop gets whose trace hits nothing, so one
    // test of the normal rules out both misses and overhangs.
    const zVEC3 normals[3] = {{0, 1, 0}, {0, -1, 0}, {0, -0.5f, 0.866f}}; // floor, miss, overhang
    for (int i = 0; i < 3; i++) {
        // So little of the fall is left that a frame of 10 ms completes it.
        fx.drops[i].state = 0.005f;
        fx.drops[i].normal = normals[i];
        fx.drops[i].pos = zVEC3(float(i), 0, 0);
    }
    ztimer.frameTimeFloat = 10;
    fx.UpdateParticles();
    EXPECT_EQ(fx.numSplashes, 1);
    EXPECT_EQ(fx.splashes[0].pos.x, 0);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(fx.drops[i].state, 100) << "landed within the target: free again";
    // a rain splash lives 300 ms
    ztimer.frameTimeFloat = 280;
    fx.UpdateParticles();
    EXPECT_EQ(fx.numSplashes, 1);
    // The 280 ms before were short of the lifetime; these 20 ms use up the rest.
    ztimer.frameTimeFloat = 20;
    fx.UpdateParticles();
    EXPECT_EQ(fx.numSplashes, 0);
}

TEST_F(RainFX, ADropThatHitsNothingLandsBelowItsStartWithoutSplash) {
    zCOutdoorRainFX fx;
    // Without a world there is nothing to trace against, so each drop gets a landing point up to
    // 500 below the camera's height, between -300 and 200, and the normal (0, -1, 0) that prevents
    // a splash.
    ctx.world = nullptr;
    camVob->SetPositionWorld(zVEC3(0, 200, 0));
    fx.lastCamPos = zVEC3(0, 200, 0);
    fx.SetEffectWeight(1, 0);
    fx.CreateParticles(ctx);
    for (int i = 0; i < fx.numDrops; i++)
        if (fx.drops[i].state <= 1) {
            EXPECT_EQ(fx.drops[i].normal.y, -1);
            EXPECT_GE(fx.drops[i].pos.y, 200 - 500);
            EXPECT_LE(fx.drops[i].pos.y, 200);
        }
}

TEST_F(RainFX, WindTiltsTheFallOnlyWithAPositiveScale) {
    zCSkyControler_Outdoor sky(1);
    // The effect takes the wind from the active controller, so it must be set before
    // CreateParticles.
    zCSkyControler::s_activeSkyControler = &sky;
    sky.windVec = zVEC3(1, 0, 0);
    zCOutdoorRainFX fx;
    fx.SetEffectWeight(0.1f, 0);
    fx.CreateParticles(ctx);
    EXPECT_EQ(fx.fallDir.x, 0) << "default -1: straight down";
    zCSkyControler_Outdoor::zRainWindScale = 1;
    fx.CreateParticles(ctx);
    // Straight down plus the wind of 1 along x gives (1, -1, 0), brought to a length of 1.5: about
    // 1.06 sideways and as much downwards.
    EXPECT_NEAR(fx.fallDir.x, 1.5f / std::sqrt(2.0f), 1e-4);
    EXPECT_NEAR(fx.fallDir.y, -1.5f / std::sqrt(2.0f), 1e-4);
}

TEST_F(RainFX, TheWeatherSoundLoopsWhileThereIsVolume) {
    zCOutdoorRainFX fx;
    fx.SetEffectWeight(1, 0.5f);
    EXPECT_EQ(sound.loads, std::vector<std::string>{"rain_01.wav"});
    EXPECT_EQ(sound.plays, 1);
    EXPECT_EQ(sound.lastSlot, 0);
    // A new volume goes to the sound already playing instead of starting it again; only a volume
    // of 0 stops it.
    fx.SetEffectWeight(1, 0.7f);
    EXPECT_EQ(sound.plays, 1);
    EXPECT_FLOAT_EQ(sound.volume, 0.7f);
    fx.SetEffectWeight(0, 0);
    EXPECT_EQ(sound.stops, 1);
    fx.SetWeatherType(zTWEATHER_SNOW);
    EXPECT_EQ(sound.loads.back(), "snow_01.wav");
    EXPECT_FLOAT_EQ(fx.fallTime, 8000);

    sound.missing = 1;
    zCOutdoorRainFX silent;
    silent.SetEffectWeight(1, 1);
    // The count still stands at 1 from the first effect, so the second one has started nothing.
    EXPECT_EQ(sound.plays, 1) << "a missing sound leaves the effect silent";
}

TEST_F(RainFX, AFailedBufferLockEndsTheFramesDrawingWithAWarning) {
    const auto grey = [](int, int) { return std::array<int, 4>{200, 200, 200, 255}; };
    Write("TEXTURES/SKYRAIN.TGA", Tga32(4, 4, grey));
    zCOutdoorRainFX fx;
    fx.lastCamPos = zVEC3(0, 200, 0);
    fx.SetEffectWeight(0.1f, 0);
    fx.CreateParticles(ctx);
    // Puts the drops in front of the camera, so that there is something to draw and the buffer is
    // needed.
    for (int i = 0; i < fx.numDrops; i++)
        fx.drops[i].pos = zVEC3(0, 100, 2000);
    fx.RenderParticles(ctx, zCOLOR(255, 255, 255, 255));
    // Several drops are falling but there is one warning: the first failed lock ends the drawing.
    EXPECT_EQ(CountLogged("C: zCOutdoorRainFX::RenderParticles(): could not lock vertex buffer"), 1);
}

} // namespace
} // namespace skytest

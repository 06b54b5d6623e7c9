// The outdoor sky's sun and moon: directions over a day, colours and alpha with fog and rain,
// the sun's flare and glare fades (also behind the level and below the horizon), and the
// night-sky bursts on a seeded generator with the demo's particle presets.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/base/zRandom.h"
#include "engine/effects/zLensflare.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/world/zWorld.h"
#include "tests/engine/effects/particle_support.h"

namespace {

using Sky = zCSkyControler_Outdoor;

class PlanetTest : public pfxtest::ParticleTest {
protected:
    bool WithDemoPresets() const override { return true; }

    void SetUp() override {
        ParticleTest::SetUp();
        zCCameraLink::S_SetActive(&camLink);
        cam->vpXCenter = 320, cam->vpYCenter = 240;
        cam->vpXMax = 639, cam->vpYMax = 479;
        cam->SetFOV(90, 73.74f);
        Write("TEXTURES/RING.TGA", Tga24(8, 8, [](int, int) { return std::array<int, 3>{200, 200, 200}; }));
        sky = std::make_unique<Sky>();
        zCSkyControler::s_activeSkyControler = sky.get();
        sky->Init();
        sky->fogHeight = 0;
        zCLensFlareFX::LoadLensFlareScript(); // the meshes only
    }
    void TearDown() override {
        if (flare) flare->Release();
        if (world) {
            world->RemoveVob(camVob);
            world.reset();
        }
        polys.clear();
        verts.clear();
        zCSkyControler::s_activeSkyControler = nullptr;
        sky.reset();
        zCLensFlareFX::ReleaseLensFlareScript();
        zCCameraLink::S_SetActive(nullptr);
        ParticleTest::TearDown();
    }
    // The camera at the origin looking along d.
    void Look(const zVEC3& d) {
        camVob->SetPositionWorld(zVEC3(0, 0, 0));
        camVob->SetHeadingAtWorld(d);
    }
    // "ZSUN_FLARE" with one flare record at the sun.
    void MakeSunFlare() {
        flare = new zCLensFlareFX;
        flare->SetObjectName("ZSUN_FLARE");
        zCLensFlareFX::zTVobLightLensFlare r;
        r.type = zCLensFlareFX::FT_FLARE;
        r.size = 250;
        r.material = new zCMaterial;
        r.material->SetTexture(zSTRING("RING.TGA"));
        flare->flareList.InsertEnd(r);
        flare->UpdateFlareMix();
    }
    int FlareAlpha() const { return flare->flareList[0].material->color.alpha; }
    // The camera in a world with a wall at distance 500 along d.
    void WallAhead(const zVEC3& d) {
        world = std::make_unique<zCWorld>();
        world->AddVob(camVob);
        zVEC3 side = zVEC3(0, 1, 0) ^ d;
        side.Normalize();
        const zVEC3 up = d ^ side;
        const zVEC3 c = d * 500.0f;
        const zVEC3 corner[4] = {c - side * 2000 - up * 2000, c + side * 2000 - up * 2000,
                                 c + side * 2000 + up * 2000, c - side * 2000 + up * 2000};
        polys.push_back(std::make_unique<zCPolygon>());
        zCPolygon* p = polys.back().get();
        p->AllocVerts(4);
        for (int i = 0; i < 4; ++i) {
            verts.push_back(std::make_unique<zCVertex>(corner[i]));
            p->SetVertex(i, verts.back().get());
        }
        p->CalcNormal();
        world->GetBspTree().AddPoly(p);
    }
    void Frame() {
        sky->RenderPlanets();
        sky->RenderSunFlare();
    }

    skytest::VobCamLink camLink;
    std::unique_ptr<Sky> sky;
    zCLensFlareFX* flare = nullptr;
    std::unique_ptr<zCWorld> world;
    std::vector<std::unique_ptr<zCVertex>> verts;
    std::vector<std::unique_ptr<zCPolygon>> polys;
};

TEST_F(PlanetTest, DirectionsOverADay) {
    struct Case {
        float time;
        int planet;
        float y, z;
    } cases[] = {
        {0.5f, 1, 0.936f, 0},        // the moon at its highest: pos turned by -90 degrees
        {0.3f, 0, 0, -0.857f},       // both on the horizon at 0.3 and 0.7
        {0.3f, 1, 0, 0.936f},        //
        {0.7f, 0, 0, 0.857f},        //
        {0.7f, 1, 0, -0.936f},       //
        {0.0f, 0, 0.606f, 0.606f},   // noon: the sun 45 degrees up
        {0.25f, 0, 0.328f, -0.792f}, // 18:00
        {0.5f, 0, -0.857f, 0},       // midnight: straight below
    };
    for (const Case& c : cases) {
        const zVEC3 d = sky->planets[c.planet].CalcDirection(c.time, c.planet);
        SCOPED_TRACE(testing::Message() << c.time << " planet " << c.planet);
        EXPECT_NEAR(d.x, sky->planets[c.planet].pos.x, 1e-5f) << "turns about x only";
        EXPECT_NEAR(d.y, c.y, 1e-3f);
        EXPECT_NEAR(d.z, c.z, 1e-3f);
    }
    for (float t = 0; t <= 1; t += 0.05f)
        for (int i = 0; i < 2; ++i)
            EXPECT_NEAR(sky->planets[i].CalcDirection(t, i).Length(), 1, 1e-5f);
}

TEST_F(PlanetTest, ColourAndAlphaWithFogAndRain) {
    struct Case {
        float time;
        int planet;
        float fog, rain;
        int drawn;
        float r, g, b, alpha;
    } cases[] = {
        {0.5f, 1, 0, 0, 1, 255, 255, 255, 255},
        {0.5f, 1, 0, 0.5f, 1, 255, 255, 255, 127.5f},
        {0.5f, 1, 0.5f, 0, 1, 255, 255, 255, 246.84f}, // 255 - (1 - 0.936) x 0.5 x 255
        {0.3f, 1, 0, 0, 0, 0, 0, 0, 0},                // -450 + 705 x 0.6 = -27
        {0.3f, 0, 0, 0, 1, 255, 168, 72, 201},         // 0.6 of the way to the high colour
        {0.3f, 0, 0, 1, 0, 255, 168, 72, 0},           // rain hides the sun
        {0.25f, 0, 0, 0, 1, 255, 200, 120, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.time << " planet " << c.planet << " fog " << c.fog << " rain " << c.rain);
        sky->masterTime = c.time;
        sky->fogHeight = c.fog;
        sky->rainWeight = c.rain;
        Look(sky->planets[c.planet].CalcDirection(c.time, c.planet));
        const int before = rnd.polys;
        sky->RenderPlanets();
        const zCSkyPlanet& p = sky->planets[c.planet];
        EXPECT_EQ(p.drawn, c.drawn);
        EXPECT_EQ(rnd.polys - before, c.drawn + sky->planets[1 - c.planet].drawn);
        if (c.drawn || c.planet == 0) {
            EXPECT_NEAR(p.color.x, c.r, 0.01f);
            EXPECT_NEAR(p.color.y, c.g, 0.01f);
            EXPECT_NEAR(p.color.z, c.b, 0.01f);
            EXPECT_NEAR(p.alpha, c.alpha, 0.05f);
        }
        if (c.drawn) {
            EXPECT_EQ(p.mesh->SharePoly(0)->feature[0]->lightDyn.alpha, std::lround(c.alpha));
        }
    }
    // with full rain neither planet shows and there is no glare
    sky->rainWeight = 1;
    sky->fadeScale = 1;
    sky->masterTime = 0.25f;
    sky->RenderPlanets();
    EXPECT_EQ(sky->screenBlendAlpha, 0);
}

TEST_F(PlanetTest, ASunBehindTheCameraLeavesNoFlare) {
    MakeSunFlare();
    sky->masterTime = 0.25f;
    Look(sky->planets[0].CalcDirection(0.25f, 0) * -1.0f);
    sky->fadeScale = 0.5f;
    Frame();
    EXPECT_EQ(Sky::s_sunScreenPos.x, -1);
    EXPECT_EQ(sky->screenBlendAlpha, 0);
    EXPECT_FLOAT_EQ(sky->fadeScale, 0.5f) << "the flare step does not run";
}

// Looking at the sun at 18:00: d = 1 - 0.6, flare alpha 100, glare 204 scaled by the fade of the
// frame before and the screen blend scale 0.8; then a wall hides the sun and both fade out.
TEST_F(PlanetTest, FlareAndGlareFadeWithTheVisibilityRay) {
    MakeSunFlare();
    ztimer.frameTimeFloat = 50; // 0.25 a frame
    sky->masterTime = 0.25f;
    const zVEC3 sun = sky->planets[0].CalcDirection(0.25f, 0);
    Look(sun);
    struct Step {
        int wall;
        float fade;
        int flareAlpha;  // the definition's alpha after the step, -1 unchanged
        int screenBlend; // set by RenderPlanets from the fade before
    } steps[] = {{0, 0.25f, 25, 0}, {0, 0.5f, 50, 40},   {0, 0.75f, 75, 81}, {0, 1, 100, 122},
                 {0, 1, 100, 163},  {1, 0.75f, 75, 163}, {1, 0.5f, 50, 122}, {1, 0.25f, 25, 81},
                 {1, 0, 0, 40},     {1, 0, -1, 0}};
    int last = -1;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        if (s.wall && !world) WallAhead(sun);
        Frame();
        SCOPED_TRACE(i);
        EXPECT_EQ(sky->sunVisible, s.wall ? 0 : 1);
        EXPECT_EQ(Sky::s_sunFlareAlpha, 100);
        EXPECT_FLOAT_EQ(sky->fadeScale, s.fade);
        EXPECT_EQ(sky->screenBlendAlpha, s.screenBlend);
        EXPECT_EQ(FlareAlpha(), s.flareAlpha < 0 ? last : s.flareAlpha);
        last = FlareAlpha();
        EXPECT_NEAR(Sky::s_sunScreenPos.x, 320, 0.5f);
        EXPECT_NEAR(Sky::s_sunScreenPos.y, 240, 0.5f);
    }
    EXPECT_EQ(sky->screenBlendColor, zCOLOR(255, 200, 120, 255));
}

TEST_F(PlanetTest, GlareFadesInWhileTheSunIsBelowTheHorizon) {
    ztimer.frameTimeFloat = 180; // 0.01 a frame
    const zVEC3 low = sky->planets[0].CalcDirection(0.32f, 0);
    ASSERT_LT(low.y, 0);
    ASSERT_GT(low.y, -0.3f);
    sky->masterTime = 0.32f;
    Look(low);
    for (int i = 0; i < 10; ++i)
        sky->RenderPlanets();
    EXPECT_EQ(sky->planets[0].drawn, 1);
    EXPECT_NEAR(Sky::s_sunGlareFade, 0.1f, 1e-4f);
    for (int i = 0; i < 200; ++i)
        sky->RenderPlanets();
    EXPECT_FLOAT_EQ(Sky::s_sunGlareFade, 1) << "kept within 0 .. 1";
    sky->fadeScale = 1;
    sky->RenderPlanets();
    EXPECT_EQ(sky->screenBlendAlpha, 0) << "a full glare fade leaves no glare";
    sky->masterTime = 0.25f;
    Look(sky->planets[0].CalcDirection(0.25f, 0));
    sky->RenderPlanets();
    EXPECT_NEAR(Sky::s_sunGlareFade, 0.99f, 1e-4f) << "falls again once the sun is up";
}

// Below -0.3 the sun is not drawn, but in front of the camera the flare and glare steps still run:
// on the horizon colour at alpha 0 and a flare alpha of 0, whatever earlier frames left.
TEST_F(PlanetTest, AnUndrawnSunInFrontFadesOutOnItsOwnValues) {
    MakeSunFlare();
    for (float t : {0.36f, 0.4f}) {
        SCOPED_TRACE(t);
        const zVEC3 d = sky->planets[0].CalcDirection(t, 0);
        ASSERT_LT(d.y, -0.3f);
        sky->masterTime = t;
        Look(d);
        Sky::s_sunFlareAlpha = 77;
        sky->fadeScale = 1;
        sky->screenBlendColor = zCOLOR(1, 2, 3, 4);
        Frame();
        EXPECT_EQ(sky->planets[0].drawn, 0);
        EXPECT_NEAR(Sky::s_sunScreenPos.x, 320, 0.5f);
        EXPECT_EQ(Sky::s_sunFlareAlpha, 0);
        EXPECT_EQ(sky->screenBlendAlpha, 0);
        EXPECT_EQ(sky->screenBlendColor, zCOLOR(255, 120, 0, 0));
        EXPECT_EQ(FlareAlpha(), 0);
    }
    // below the ground the ray hits the level and the flare fades
    ztimer.frameTimeFloat = 50;
    WallAhead(sky->planets[0].CalcDirection(0.4f, 0));
    Frame();
    EXPECT_EQ(sky->sunVisible, 0);
    EXPECT_FLOAT_EQ(sky->fadeScale, 0.75f);
}

TEST_F(PlanetTest, RenderSkyPreRunsTheSunFlareStep) {
    MakeSunFlare();
    ztimer.frameTimeFloat = 50;
    sky->SetTime(0.25f);
    Look(sky->planets[0].CalcDirection(0.25f, 0));
    sky->RenderSkyPre();
    EXPECT_NE(Sky::s_sunScreenPos.x, -1);
    EXPECT_FLOAT_EQ(sky->fadeScale, 0.25f);
    EXPECT_GT(FlareAlpha(), 0);
}

TEST_F(PlanetTest, PlanetsTakeTheirTexturesAndSizes) {
    EXPECT_EQ(sky->planets[0].size, 100);
    EXPECT_EQ(sky->planets[1].size, 400);
    for (int i = 0; i < 2; ++i) {
        zCMaterial* m = sky->planets[i].GetMaterial();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetName(), zSTRING(i == 0 ? "ZSKYPLANET0" : "ZSKYPLANET1"));
        EXPECT_EQ(m->alphaFunc, zRND_ALPHA_FUNC_ADD);
        EXPECT_EQ(m->color.alpha, 255);
        EXPECT_EQ(sky->planets[i].mesh->SharePoly(0)->feature[0]->lightStat, zCOLOR(255, 255, 255, 180));
    }
}

// ---- the night sky ----

struct Burst {
    int frame;
    zVEC3 pos;
    float timer;
};

class NightSkyTest : public PlanetTest {
protected:
    // The same whole state before a night: no particles, no pause, the clock at `clock`, the
    // process-wide collision counter unseeded (its first use draws from the generator), the seed.
    void StartNight(zCParticleFX* fx, float clock, int seed) {
        fx->FreeParticles();
        sky->skyPFXTimer = 0;
        ztimer.totalTimeFloat = clock;
        zPFX_SeedCollisionCounter(-1);
        zSRand(seed);
    }
    // Frames of 20 ms at the time; the bursts begun.
    std::vector<Burst> Run(float time, float rain, int frames) {
        sky->masterTime = time;
        sky->rainWeight = rain;
        std::vector<Burst> out;
        for (int f = 0; f < frames; ++f) {
            const float before = sky->skyPFXTimer;
            sky->RenderSkyPFX();
            ztimer.totalTimeFloat += ztimer.frameTimeFloat;
            // a burst sets the next pause
            if (sky->skyPFXTimer > before)
                out.push_back({f, sky->skyPFXVob->GetPositionWorld(), sky->skyPFXTimer});
        }
        return out;
    }
};

TEST_F(NightSkyTest, BurstsOnlyAtNightWithoutHeavyRain) {
    auto* fx = dynamic_cast<zCParticleFX*>(sky->skyPFXVob->GetVisual());
    ASSERT_NE(fx, nullptr);
    ASSERT_EQ(fx->GetEmitter(), Preset("ZSKYNIGHT1")) << "the demo's preset";
    EXPECT_EQ(sky->skyPFXVob->GetPositionWorld(), zVEC3(0, 500, -1000));
    camVob->SetPositionWorld(zVEC3(100, 50, 200));
    camVob->SetHeadingAtWorld(zVEC3(1, 0, 0));
    struct Case {
        float time, rain;
        bool bursts;
    } cases[] = {{0.3f, 0, false},   {0.65f, 0, false}, {0.5f, 0.41f, false}, {0.1f, 0, false},
                 {0.5f, 0.4f, true}, {0.31f, 0, true},  {0.64f, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time << " rain " << c.rain);
        fx->FreeParticles();
        sky->skyPFXTimer = 0;
        zSRand(7);
        const std::vector<Burst> b = Run(c.time, c.rain, 5);
        ASSERT_EQ(!b.empty(), c.bursts);
        if (!c.bursts) continue;
        EXPECT_EQ(b[0].frame, 0);
        EXPECT_GE(b[0].timer, 500);
        EXPECT_LE(b[0].timer, 2500.01f);
        const zVEC3 off = b[0].pos - camVob->GetPositionWorld();
        EXPECT_NEAR(off.Length(), 800, 0.1f);
        EXPECT_GT(off.y, 0) << "above the horizon";
        EXPECT_GT(off.x, 0) << "ahead of the camera";
        EXPECT_GT(fx->GetNumParticles(), 0);
    }
}

TEST_F(NightSkyTest, BurstsRepeatAfterTheParticlesAndThePause) {
    Look(zVEC3(0, 0, 1));
    auto* fx = dynamic_cast<zCParticleFX*>(sky->skyPFXVob->GetVisual());
    const float startTime = ztimer.totalTimeFloat;
    StartNight(fx, startTime, 11);
    const std::vector<Burst> first = Run(0.5f, 0, 600); // 12 seconds
    ASSERT_GE(first.size(), 3u);
    for (std::size_t i = 1; i < first.size(); ++i) {
        // the particles live at least 1000 ms, then the pause of the burst before
        const float gapMs = float(first[i].frame - first[i - 1].frame) * 20;
        EXPECT_GE(gapMs, 1000 + first[i - 1].timer - 20) << i;
        EXPECT_GT(first[i].pos.z, 0) << "ahead";
    }
    // the same seed gives the same night
    StartNight(fx, startTime, 11);
    const std::vector<Burst> again = Run(0.5f, 0, 600);
    ASSERT_EQ(again.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(again[i].frame - again[0].frame, first[i].frame - first[0].frame);
        EXPECT_FLOAT_EQ(again[i].timer, first[i].timer);
    }
}

} // namespace

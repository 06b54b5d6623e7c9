// Particle emission and simulation on a seeded generator: one-shot and rate presets, key
// interpolation, the pool limit, collisions with a floor, the daytime window, the end of an
// effect and the effect list's freezing and freeing of unseen effects.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/math/zPolygon.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/zWorld.h"
#include "tests/engine/effects/particle_support.h"

namespace {

// Fixture with a world holding one floor quad at y = 0, which the collision test needs. The
// world's tree gets raw polygon pointers and the polygons get raw vertex pointers, so the two
// vectors own that geometry and must outlive the world. Holding each object through a unique_ptr
// keeps its address fixed while the vectors grow.
struct EmitTest : pfxtest::ParticleTest {
    std::unique_ptr<zCWorld> world;
    std::vector<std::unique_ptr<zCVertex>> verts;
    std::vector<std::unique_ptr<zCPolygon>> polys;

    std::string Presets() const override {
        // FALL, STOP and KILL differ only in flyCollDet_B, so the collision test can put a
        // difference in outcome down to that value. Presets with neither ppsIsLooping nor rate
        // keys emit a single batch; a lifetime of 100000 ms keeps particles from dying during a
        // test that counts them.
        return R"(
instance ONESHOT (C_PARTICLEFX) { ppsValue = 30; lspPartAvg = 1000; };
instance RATE (C_PARTICLEFX) { ppsValue = 100; ppsIsLooping = 1; lspPartAvg = 100000; };
instance KEYS (C_PARTICLEFX) { ppsValue = 100; ppsScaleKeys_S = "1 0.5"; ppsFPS = 2; lspPartAvg = 100000; };
instance SMOOTH (C_PARTICLEFX) { ppsValue = 1000; ppsScaleKeys_S = "1 0"; ppsFPS = 1; ppsIsSmooth = 1; ppsIsLooping = 1; lspPartAvg = 100000; };
instance HUGE (C_PARTICLEFX) { ppsValue = 5000; lspPartAvg = 1000; };
instance FALL (C_PARTICLEFX) { ppsValue = 1; lspPartAvg = 100000; dirMode_S = "DIR"; dirAngleElev = -90; velAvg = 1; flyCollDet_B = 1; };
instance KILL (C_PARTICLEFX) { ppsValue = 1; lspPartAvg = 100000; dirMode_S = "DIR"; dirAngleElev = -90; velAvg = 1; flyCollDet_B = 4; };
instance STOP (C_PARTICLEFX) { ppsValue = 1; lspPartAvg = 100000; dirMode_S = "DIR"; dirAngleElev = -90; velAvg = 1; flyCollDet_B = 3; };
instance AGING (C_PARTICLEFX) { ppsValue = 1; lspPartAvg = 95; visAlphaStart = 0; visAlphaEnd = 200; visSizeStart_S = "10 10"; visSizeEndScale = 3; visTexColorStart_S = "0 0 0"; visTexColorEnd_S = "100 50 0"; flyGravity_S = "0 -1 0"; };
instance NIGHT (C_PARTICLEFX) { ppsValue = 100; ppsIsLooping = 1; lspPartAvg = 100000; timeStartEnd_S = "20 6"; };
instance ATTACHED (C_PARTICLEFX) { ppsValue = 1; lspPartAvg = 100000; useEmittersFOR = 1; shpOffsetVec_S = "0 10 0"; };
)";
    }
    void SetUp() override {
        ParticleTest::SetUp();
        world = std::make_unique<zCWorld>();
        zCPolygon* floor = AddQuad(zVEC3(-2000, 0, -2000), zVEC3(2000, 0, -2000), zVEC3(2000, 0, 2000),
                                   zVEC3(-2000, 0, 2000));
        (void)floor;
    }
    void TearDown() override {
        // The order matters: the world goes first because its tree refers to the polygons, then
        // the polygons because they refer to the vertices, and the base fixture last.
        world.reset();
        polys.clear();
        verts.clear();
        ParticleTest::TearDown();
    }
    // Builds a four-cornered polygon and enters it in the world's tree. The normal is computed
    // from the corners, so all four must be set before CalcNormal, and the polygon must be
    // complete before AddPoly. The order of a to d is the winding that the normal depends on.
    zCPolygon* AddQuad(const zVEC3& a, const zVEC3& b, const zVEC3& c, const zVEC3& d) {
        polys.push_back(std::make_unique<zCPolygon>());
        zCPolygon* poly = polys.back().get();
        poly->AllocVerts(4);
        const zVEC3 corners[4] = {a, b, c, d};
        for (int i = 0; i < 4; ++i) {
            verts.push_back(std::make_unique<zCVertex>(corners[i]));
            poly->SetVertex(i, verts.back().get());
        }
        poly->CalcNormal();
        world->GetBspTree().AddPoly(poly);
        return poly;
    }
    // One simulated frame of an effect that is not drawn.
    static void Frame(zCParticleFX* fx) { fx->UpdateParticleFX(); }
};

TEST_F(EmitTest, OneShotBurstsOnceAndRateCarriesItsFraction) {
    zCParticleFX* one = NewEffect();
    ASSERT_EQ(one->SetAndStartEmitter("ONESHOT"), 1);
    // Starting already emits the first batch, so the 30 particles exist before any frame has run.
    // The ten frames that follow cover 200 ms, well within the 1000 ms lifetime, so the count
    // could only change through a second burst.
    EXPECT_EQ(one->GetNumParticles(), 30);
    for (int i = 0; i < 10; ++i)
        Frame(one);
    EXPECT_EQ(one->GetNumParticles(), 30);

    zCVob* rateHost = new zCVob;
    auto* rate = new zCParticleFX();
    rateHost->SetVisual(rate);
    // Drops the creator's reference; from here the host vob keeps the effect alive, so the host
    // must not be released before the last use of rate.
    rate->Release();
    ASSERT_EQ(rate->SetAndStartEmitter("RATE"), 1);
    EXPECT_EQ(rate->GetNumParticles(), 2); // 100 per s at 20 ms
    ztimer.frameTimeFloat = 15;            // 1.5 per frame: the half is carried
    // Traced from a carry of 0: 1.5 gives 1 and carries 0.5, then 0.5 + 1.5 gives 2 and carries 0,
    // and the pattern repeats. Without the carry each frame would add the same whole number and
    // the rate would drift.
    const int counts[] = {2 + 1, 2 + 1 + 2, 2 + 1 + 2 + 1, 2 + 1 + 2 + 1 + 2};
    for (int expected : counts) {
        Frame(rate);
        EXPECT_EQ(rate->GetNumParticles(), expected);
    }
    rateHost->Release();
}

TEST_F(EmitTest, RateKeysPlayThenStop) {
    zCParticleFX* fx = NewEffect();
    // SetEmitter assigns the preset without emitting, unlike SetAndStartEmitter, so the count
    // starts at 0. The loop then calls CreateParticles alone, which leaves the particles unaged.
    ASSERT_EQ(fx->SetEmitter(zSTRING("KEYS")), 1);
    EXPECT_FALSE(fx->outputStopped);
    int frames = 0;
    // The bound of 200 frames ends the loop even if output never stops; the frame count checked
    // below then fails instead of the test hanging.
    while (!fx->outputStopped && frames < 200) {
        fx->CreateParticles();
        ++frames;
        if (frames == 25) { // 500 ms at the full rate
            EXPECT_NEAR(fx->GetNumParticles(), 50, 1);
        }
    }
    EXPECT_NEAR(frames, 50, 1); // then 500 ms at half the rate, and output stops
    // Two keys at 2 keys per second last 500 ms each: 100 per second gives 50 particles, then 50
    // per second gives 25 more. The tolerance allows for rounding at the key change and at the
    // end.
    EXPECT_NEAR(fx->GetNumParticles(), 75, 2);
    EXPECT_FALSE(fx->CalcIsDead()); // its particles still live
    // An effect counts as dead only when its output has stopped and it has no particles left;
    // freeing them meets the second condition.
    fx->FreeParticles();
    EXPECT_TRUE(fx->CalcIsDead());
}

TEST_F(EmitTest, SmoothKeysInterpolateTowardsTheNextKey) {
    zCParticleFX* fx = NewEffect();
    ASSERT_EQ(fx->SetEmitter(zSTRING("SMOOTH")), 1);
    // At 1000 particles per second a 100 ms frame yields 100 at factor 1. The factor falls by 0.1
    // per frame, because the keys go from 1 to 0 within one second.
    ztimer.frameTimeFloat = 100;
    // keys 1, 0 at 1 key/s, smooth: factors 1, 0.9, 0.8 ... per 100 ms frame of 100 particles
    const int perFrame[] = {100, 90, 80, 70, 60};
    int total = 0;
    for (int n : perFrame) {
        fx->CreateParticles();
        total += n;
        // The running totals are 100, 190, 270, 340 and 400. Comparing totals with a tolerance of
        // 1 means that rounding errors may not add up from frame to frame.
        EXPECT_NEAR(fx->GetNumParticles(), total, 1);
    }
}

TEST_F(EmitTest, PoolLimitDropsTheRestOfTheBatch) {
    zCParticleFX* fx = NewEffect();
    // The one-shot batch asks for 5000 particles at once, more than the pool holds. Starting must
    // still succeed with as many as there are. The pool is shared by all effects, so the exact
    // counts also require that no other effect holds particles.
    ASSERT_EQ(fx->SetAndStartEmitter("HUGE"), 1);
    EXPECT_EQ(fx->GetNumParticles(), zCParticleFX::kPoolSize);
    EXPECT_EQ(zCParticleFX::GetNumFreeParticles(), 0);
    fx->FreeParticles();
    EXPECT_EQ(zCParticleFX::GetNumFreeParticles(), zCParticleFX::kPoolSize);
}

TEST_F(EmitTest, ParticlesAgeByTheirRates) {
    zCParticleFX* fx = NewEffect();
    ASSERT_EQ(fx->SetAndStartEmitter("AGING"), 1);
    zSParticle* p = fx->GetFirstParticle();
    ASSERT_NE(p, nullptr);
    // life 95 ms: k = 1/100 per ms
    EXPECT_FLOAT_EQ(p->alphaRate, 2.0f);
    // Size goes from 10 to 10 * 3 = 30, so the rate is 20 / 100 = 0.2 per ms. Red goes from 0 to
    // 100, a rate of 1, and green from 0 to 50, a rate of 0.5.
    EXPECT_FLOAT_EQ(p->sizeRate.x, 0.2f);
    EXPECT_FLOAT_EQ(p->colorRate.x, 1.0f);
    // UpdateParticle is called directly here, so the step it reads has to be set by hand. After 20
    // ms alpha is 2 * 20 = 40, size 10 + 0.2 * 20 = 14 and green 0.5 * 20 = 10.
    fx->timeStep = 20;
    fx->UpdateParticle(p);
    EXPECT_FLOAT_EQ(p->alpha, 40);
    EXPECT_FLOAT_EQ(p->size.x, 14);
    EXPECT_FLOAT_EQ(p->color.y, 10);
    EXPECT_FLOAT_EQ(p->velocity.y, -20); // gravity per ms of flight
    // Six frames of 20 ms on top of the 20 ms already simulated make 140 ms, past the 95 ms
    // lifetime.
    for (int i = 0; i < 6; ++i)
        Frame(fx);
    EXPECT_EQ(fx->GetNumParticles(), 0); // dead after 95 ms, and the one-shot is over
    EXPECT_TRUE(fx->visualDied);
}

// Each preset launches one particle straight down (elevation -90) at speed 1 from 5 units above
// the floor, so a single 10 ms step is enough to meet it. The speedAfter of KILL is not compared,
// since that case only checks the death.
TEST_F(EmitTest, CollisionsBounceStopOrKill) {
    struct Case {
        const char* preset;
        float speedAfter; // |velocity.y| after the hit
        bool dies;
    } cases[] = {{"FALL", 0.6f, false}, {"STOP", 0.0f, false}, {"KILL", 1.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        zCVob* v = new zCVob;
        v->SetPositionWorld(zVEC3(0, 5, 0));
        // The floor belongs to this world, so the vob has to be in it for its particle to have
        // something to hit.
        world->AddVob(v);
        auto* fx = new zCParticleFX();
        v->SetVisual(fx);
        ASSERT_EQ(fx->SetAndStartEmitter(c.preset), 1);
        zSParticle* p = fx->GetFirstParticle();
        ASSERT_NE(p, nullptr);
        ztimer.frameTimeFloat = 10;
        fx->timeStep = 10;
        // Collisions are not tested on every update, so the counter is seeded again for each case;
        // otherwise the single update below could pass without a test.
        zPFX_SeedCollisionCounter(7); // the next update tests for collisions
        fx->UpdateParticle(p);
        // A particle that missed the floor would still be alive and falling, so either death or a
        // velocity that no longer points down shows a hit. This also rules out a leftover downward
        // speed passing the fabs check below.
        const bool hit = p->deathTime == 0 || p->velocity.y >= 0;
        ASSERT_TRUE(hit);
        if (c.dies) {
            EXPECT_EQ(p->deathTime, 0);
        } else {
            EXPECT_NEAR(std::fabs(p->velocity.y), c.speedAfter, 5e-3); // approximate unit launch
            EXPECT_EQ(p->worldPosition.y, 5.0f);                       // a hit does not move the particle
            world->RemoveVob(v);
        }
        fx->Release();
        v->Release();
    }
}

TEST_F(EmitTest, DaytimeWindowUsesTheClockAndWraps) {
    // sky time 0 is noon; hours of the clock
    struct Case {
        float skyTime;
        float start, end;
        bool active;
    } cases[] = {
        {8.0f / 24, 20, 6, true},  // 20:00
        {14.0f / 24, 20, 6, true}, // 02:00
        {2.0f / 24, 20, 6, false}, // 14:00
        {20.0f / 24, 6, 10, true}, // 08:00: a morning window
        {0.0f, 6, 10, false},      // 12:00
        {0.0f, 12, 12, false},     // an empty window
    };
    // The hour is 12 + skyTime * 24, wrapped at 24: 14/24 gives 26, which is 02:00. A start later
    // than the end means a window across midnight, so 20 to 6 includes 02:00 but not 14:00. The
    // start hour itself is inside, yet equal start and end hours give no active time at all.
    for (const Case& c : cases)
        EXPECT_EQ(zPFX_HourInWindow(c.skyTime, c.start, c.end), c.active) << c.skyTime * 24 << " " << c.start;
}

TEST_F(EmitTest, AttachedParticlesFollowTheVobByOneRule) {
    world->AddVob(host);
    // The host is placed before the start, because the particle's first position is the vob's
    // position plus the preset's offset of (0, 10, 0).
    host->SetPositionWorld(zVEC3(100, 0, 0));
    zCParticleFX* fx = NewEffect();
    ASSERT_EQ(fx->SetAndStartEmitter("ATTACHED"), 1);
    zSParticle* p = fx->GetFirstParticle();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->worldPosition, zVEC3(100, 10, 0));
    host->SetPositionWorld(zVEC3(200, 0, 0));
    fx->timeStep = 20;
    fx->UpdateParticle(p);
    // The moved vob carries the particle along: the new origin plus offset is (200, 10, 0), and
    // localPosition adds the particle's own movement. Using the old origin would leave x near 100.
    EXPECT_EQ(p->worldPosition, zVEC3(200, 10, 0) + p->localPosition);
}

TEST_F(EmitTest, UnseenLoopingEffectsFreezeThenFreeAndEndedOnesRemoveTheirVob) {
    // The effect list is static, so its last processing time could carry over from another test
    // and distort the first elapsed time on the clock set below.
    zCParticleFX::s_pfxList.lastProcessTime = -1;
    ztimer.totalTimeFloat = 1000;
    zCVob* loopVob = new zCVob;
    world->AddVob(loopVob);
    auto* loop = new zCParticleFX();
    loopVob->SetVisual(loop);
    loop->Release();
    ASSERT_EQ(loop->SetAndStartEmitter("RATE"), 1);
    const int born = loop->GetNumParticles();

    zCVob* oneVob = new zCVob;
    world->AddVob(oneVob);
    auto* one = new zCParticleFX();
    oneVob->SetVisual(one);
    one->Release();
    ASSERT_EQ(one->SetAndStartEmitter("AGING"), 1);
    // From here only the world keeps this vob. Once the effect removes it, oneVob must not be
    // dereferenced; below it serves only as a key for the search.
    oneVob->Release(); // the world holds it: the effect ends it

    // Ten passes of 20 ms cover 200 ms: enough for the AGING particle to outlive its 95 ms and end
    // its effect, while the looping one would gain about 20 particles if it were not frozen.
    for (int i = 0; i < 10; ++i) {
        ztimer.totalTimeFloat += 20;
        zCParticleFX::s_pfxList.ProcessList();
    }
    EXPECT_EQ(loop->GetNumParticles(), born); // frozen
    EXPECT_EQ(world->SearchVob(oneVob), nullptr) << "the ended effect removed its vob";
    EXPECT_TRUE(zCParticleFX::s_pfxList.IsInList(loop));
    // Jumps to 10000.5 ms after the start, where the unseen looping effect no longer just freezes
    // but gives up its particles and its place in the list. Its vob stays in the world, so the
    // test removes it itself.
    ztimer.totalTimeFloat = 1000 + 10000.5f;
    zCParticleFX::s_pfxList.ProcessList();
    EXPECT_EQ(loop->GetNumParticles(), 0);
    EXPECT_FALSE(zCParticleFX::s_pfxList.IsInList(loop));
    world->RemoveVob(loopVob);
    loopVob->Release();
}

} // namespace

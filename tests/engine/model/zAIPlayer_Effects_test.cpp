// The movement controller's effects through a recording effect link: splash and hit sound,
// landing dust, water rings and their timing, blood drops and splats with their tracks, the
// weapon trail, and their removal.
#include "tests/engine/model/zAIPlayer_support.h"

#include "engine/sound/base/zSound.h"
#include "engine/sound/zSoundMan.h"
#include "engine/world/zVobEffects.h"

#include <string>
#include <vector>

using namespace aitest;

namespace {

// What the link did to one effect visual.
class tstFxVisual;
// Kept in the order of creation, since erasing leaves the rest in place.
std::vector<tstFxVisual*> g_made; // the living ones, no references
// Counts strips made since SetUp and does not fall when one is destroyed, so a replaced trail
// shows up here but not in g_made.
int g_stripsMade = 0;

// Stands in for particle effects, quad marks and strips alike; kind tells them apart. The link's
// functions write their arguments into the fields instead of drawing. The destructor strikes the
// object from g_made, so a test can see whether the controller really let go of an effect.
class tstFxVisual : public zCVisual {
    zCLASS_DECLARATION(tstFxVisual)
public:
    tstFxVisual() = default;
    ~tstFxVisual() override { std::erase(g_made, this); }
    int Render(zTRenderContext&) override { return 1; }
    zTBBox3D GetBBox3D() override { return box; }
    zSTRING GetVisualName() override { return "FX"; }

    std::string kind, preset, texture;
    // An alpha of -1 means that none was ever set.
    int started = 0, keepAlive = 0, bursts = 0, segmentsAlloc = 0, alpha = -1;
    float extentX = 0, extentZ = 0, perSecond = 0, size = 0, endScale = 0, fade = 0;
    struct Mark {
        zVEC3 pos, ray;
        float size;
        std::string texture;
        bool params;
    };
    std::vector<Mark> marks;
    int segments = 0;
    zTBBox3D box{zVEC3(-1, -1, -1), zVEC3(1, 1, 1)};
};
zCLASS_DEFINITION(tstFxVisual, zCVisual, 0, 0);

// Read by the link at each call, so a test can switch presets or the outdoor sky on between two
// frames.
int g_presets = 1;
int g_outdoor = 0;
// Copied into a quad mark when it is made, so a change affects later marks only. The small default
// lets blood drops join one mark; a large box makes each splat start its own.
zTBBox3D g_quadMarkBox{zVEC3(-1, -1, -1), zVEC3(1, 1, 1)};

tstFxVisual* Fx(zCVisual* v) {
    // The cast is unchecked and holds because the link's create functions all go through Make.
    return static_cast<tstFxVisual*>(v);
}
tstFxVisual* Make(const char* kind) {
    auto* v = new tstFxVisual;
    v->kind = kind;
    g_stripsMade += v->kind == "strip" ? 1 : 0;
    // The list takes no reference; the one from creation passes to the caller.
    g_made.push_back(v);
    return v;
}

// Takes the place of the sound manager and notes hit sounds with their arguments instead of
// playing them.
class tstSoundManager : public zCSoundManager {
public:
    zTSoundHandle StartSlideSound(zCVob*, int) override { return 0; }
    void StartHitSound(zCVob* vob, int m1, int m2, int a, int b, const zCCollisionReport*) override {
        hits.push_back({vob, m1, m2, a, b});
    }
    struct Hit {
        zCVob* vob;
        int m1, m2, a, b;
    };
    std::vector<Hit> hits;
};

class AIPlayerEffectsTest : public AIPlayerWorld {
protected:
    void SetUp() override {
        AIPlayerWorld::SetUp();
        // The globals outlive a single test, so each one starts by putting them back to their
        // defaults.
        g_made.clear();
        g_stripsMade = 0;
        g_presets = 1;
        g_outdoor = 0;
        g_quadMarkBox = zTBBox3D{zVEC3(-1, -1, -1), zVEC3(1, 1, 1)};
        // The link, the hooks and the sound manager are shared by the whole program. They are
        // saved before the first replacement so that TearDown can put them back.
        savedLink = zCAIPlayer::S_GetEffectLink();
        savedHooks = zCEffect::S_GetHooks();
        savedSound = zsndMan;
        zsndMan = &sound;
        zTAIPlayerEffectLink L;
        // The lambdas capture nothing; they reach the test's state through the visual they are
        // given and the globals above.
        L.hasEmitterPresets = [] { return g_presets; };
        L.createParticleFX = []() -> zCVisual* { return Make("pfx"); };
        L.setEmitter = [](zCVisual* v, const zSTRING& p, int start) {
            Fx(v)->preset = p.ToStdString();
            Fx(v)->started = start;
            return 1;
        };
        L.setEmitterShape = [](zCVisual* v, float x, float z, float pps) {
            Fx(v)->extentX = x, Fx(v)->extentZ = z, Fx(v)->perSecond = pps;
        };
        L.setEmitterVisSize = [](zCVisual* v, float s, float e) { Fx(v)->size = s, Fx(v)->endScale = e; };
        L.createQuadMark = []() -> zCVisual* {
            tstFxVisual* v = Make("quadmark");
            v->box = g_quadMarkBox;
            return v;
        };
        L.quadMarkSetTexture = [](zCVisual* v, const zSTRING& t) { Fx(v)->texture = t.ToStdString(); };
        // Parameters are optional, but if given they must hold exactly these three values. A null
        // texture is noted as an empty name, and only the x part of the size is kept.
        L.quadMarkCreate = [](zCVisual* v, const zVEC3& pos, const zVEC3& ray, const zVEC2& size,
                              const zSTRING* tex, const zTAIPlayerQuadMarkParams* params) {
            bool ok = !params || (params->value0 == 3 && params->value1 == 0.5f && params->value2 == 0.8f);
            EXPECT_TRUE(ok);
            Fx(v)->marks.push_back({pos, ray, size.x, tex ? tex->ToStdString() : "", params != nullptr});
        };
        L.createPolyStrip = []() -> zCVisual* { return Make("strip"); };
        L.polyStripSetup = [](zCVisual* v, int n, float fade, const zSTRING& t) {
            Fx(v)->segmentsAlloc = n, Fx(v)->fade = fade, Fx(v)->texture = t.ToStdString();
        };
        L.polyStripSetAlpha = [](zCVisual* v, int a) { Fx(v)->alpha = a; };
        L.polyStripAddSegment = [](zCVisual* v, const zVEC3&, const zVEC3&) { ++Fx(v)->segments; };
        // The colour is white in either case; the return value alone tells whether there is an
        // outdoor sky.
        L.outdoorFogColor = [](zCOLOR& c) {
            c = zCOLOR(255, 255, 255, 255);
            return g_outdoor;
        };
        zCAIPlayer::S_SetEffectLink(L);
        // Starts from the saved hooks, so all but the two replaced below keep working as before.
        zTEffectHooks H = savedHooks;
        H.pfxSetKeepAlive = [](zCVisual* v, int on) { Fx(v)->keepAlive = on; };
        H.pfxCreateParticles = [](zCVisual* v) { ++Fx(v)->bursts; };
        zCEffect::S_SetHooks(H);
    }
    void TearDown() override {
        // The base is taken down while the fakes are still installed, so effects that go with the
        // world meet hooks that know their visuals. The sound manager must be put back afterwards,
        // because zsndMan points at a member of this fixture.
        AIPlayerWorld::TearDown();
        zCAIPlayer::S_SetEffectLink(savedLink);
        zCEffect::S_SetHooks(savedHooks);
        zsndMan = savedSound;
    }
    // Returns the living visuals of a kind in order of creation; without a preset any will do. The
    // result is a snapshot, and its pointers dangle once an effect is removed, so ask again after
    // a removal.
    std::vector<tstFxVisual*> Made(const char* kind, const char* preset = nullptr) const {
        std::vector<tstFxVisual*> out;
        for (tstFxVisual* v : g_made)
            if (v->kind == kind && (!preset || v->preset == preset)) out.push_back(v);
        return out;
    }
    // The effect vob showing the visual: never archived, never colliding, in the world.
    void ExpectEffectVob(zCVisual* visual) {
        struct Finder : zCVobCallback {
            zCVisual* visual;
            zCVob* vob = nullptr;
            void HandleVob(zCVob* v, void*) override {
                // Matches by the visual's address, so the vob is found whatever its name or place.
                if (v->GetVisual() == visual) vob = v;
            }
        } f;
        f.visual = visual;
        world->TraverseVobTree(f, nullptr, nullptr);
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_NE(f.vob, nullptr);
        EXPECT_EQ(f.vob->dontWriteIntoArchive, 1);
        EXPECT_EQ(f.vob->GetCollDetStat(), 0);
        EXPECT_EQ(f.vob->GetCollDetDyn(), 0);
    }

    zTAIPlayerEffectLink savedLink;
    zTEffectHooks savedHooks;
    zCSoundEvents* savedSound = nullptr;
    tstSoundManager sound;
};

TEST_F(AIPlayerEffectsTest, SplashAndHitSoundEveryFrameTheSurfaceLiesBetweenFeetAndHead) {
    AddFloor(-300, -300, 300, 400, 0);
    WaterSurface(150);
    zCVob* v = Character(0, 0, 0);
    // The falling state together with a surface at 150 brings a splash in both frames below, each
    // with a visual of its own.
    Model(v)->isFlying = 1; // falling
    v->SetPhysicsEnabled(1);
    Frame(v);
    Frame(v);
    ASSERT_EQ(ai->waterLevel, 1);
    const auto splashes = Made("pfx", "PFX_WATERSPLASH");
    ASSERT_EQ(splashes.size(), 2u);
    EXPECT_EQ(splashes[0]->started, 1);
    ExpectEffectVob(splashes[0]);
    ASSERT_EQ(sound.hits.size(), 2u);
    EXPECT_EQ(sound.hits[0].vob, v);
    EXPECT_EQ(sound.hits[0].m1, 0);
    EXPECT_EQ(sound.hits[0].m2, 3);
    EXPECT_EQ(sound.hits[0].a, 0);
    EXPECT_EQ(sound.hits[0].b, 5);
    // a splash also rings the water
    EXPECT_EQ(Made("pfx", "ZWATERRING").size(), 1u);
}

TEST_F(AIPlayerEffectsTest, LandingDustSizedToTheCharacter) {
    AddFloor(-300, -300, 300, 400, 0);
    zCVob* v = Character(0, 0, 0);
    // Without presets the landing flag has to wait; it is cleared only by the frame that makes the
    // dust.
    g_presets = 0;
    ai->dustOnLanding = 1;
    Frame(v);
    EXPECT_TRUE(Made("pfx").empty());
    EXPECT_EQ(ai->dustOnLanding, 1) << "kept while there are no presets";
    g_presets = 1;
    Frame(v);
    EXPECT_EQ(ai->dustOnLanding, 0);
    const auto dust = Made("pfx", "PFX_DUST");
    ASSERT_EQ(dust.size(), 1u);
    EXPECT_EQ(dust[0]->started, 0);
    EXPECT_FLOAT_EQ(dust[0]->extentX, 10);
    EXPECT_FLOAT_EQ(dust[0]->extentZ, 10);
    // The product is 4, so the lower bound of 8 decides.
    EXPECT_FLOAT_EQ(dust[0]->perSecond, 8) << "clamp(10 x 10 x 0.04, 8, 64)";
    EXPECT_EQ(dust[0]->bursts, 1);
    ExpectEffectVob(dust[0]);
    // The flag is now cleared, so a further frame adds no second cloud.
    Frame(v);
    EXPECT_EQ(Made("pfx", "PFX_DUST").size(), 1u);
}

TEST_F(AIPlayerEffectsTest, WaterRingsEvery500MsStandingInKneeDeepWater) {
    AddFloor(-300, -300, 300, 400, 0);
    WaterSurface(60);
    zCVob* v = Character(0, 0, 0);
    ztimer.frameTimeFloat = 100;
    // Bursts 500 ms apart at 100 ms a frame fall at 0, 500 and 1000 ms, which is three in eleven
    // frames.
    for (int i = 0; i < 11; ++i)
        Frame(v);
    const auto rings = Made("pfx", "ZWATERRING");
    ASSERT_EQ(rings.size(), 1u) << "one persistent ring effect";
    EXPECT_EQ(rings[0]->keepAlive, 1);
    EXPECT_EQ(rings[0]->bursts, 3) << "frames 1, 6 and 11";
    const float e = 50 * 0.0225178f;
    EXPECT_NEAR(rings[0]->size, e, 1e-5f);
    EXPECT_NEAR(rings[0]->endScale, 52, 1e-4f);
    // One unit above the surface at 60.
    EXPECT_NEAR(ai->waterRingVob->GetPositionWorld().y, 61, 1e-3f);
    // fast: a burst at once
    SetModelVelocity(v, zVEC3(0, 0, 300));
    // Only 100 ms after the last burst, so the speed and not the interval brings this one.
    Frame(v);
    EXPECT_EQ(rings[0]->bursts, 4);
    EXPECT_LT(ai->waterRingTimer, 500 - 100);
    // diving rings nothing
    ai->RemoveEffects();
    // A frame of 600 ms is longer than the interval, so time alone would not hold a ring back. The
    // count is taken after the old ring is gone, so a new one would raise it.
    ztimer.frameTimeFloat = 600;
    SetModelVelocity(v, zVEC3());
    const std::size_t made = g_made.size();
    ai->Begin(v);
    // The state is set between Begin and End so that End already works with diving.
    ai->nextState = zCAIPlayer::zMOVE_DIVE;
    ai->End();
    EXPECT_EQ(g_made.size(), made);
}

TEST_F(AIPlayerEffectsTest, BloodDropsFollowTheFlow) {
    AddFloor(-300, -300, 300, 400, 0);
    zCVob* v = Character(0, 0, 0);
    g_presets = 0;
    ai->bloodFlow = 1;
    // About 1.126, the unit in which the drop sizes and distances below are given.
    const float e = 50 * 0.0225178f;
    Frame(v);
    EXPECT_TRUE(Made("quadmark").empty()) << "not moved yet";
    v->SetPositionWorld(zVEC3(10, 100, 0));
    Frame(v);
    // The visual lives on through the later frames, so marks[0] shows drops added after this call.
    auto marks = Made("quadmark");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0]->texture, "ZBLOODSPLAT2.TGA");
    ASSERT_EQ(marks[0]->marks.size(), 1u);
    EXPECT_EQ(marks[0]->marks[0].ray, zVEC3(0, -500, 0));
    // The size varies from drop to drop, so only its range is checked, about 7.9 to 52.9.
    EXPECT_GE(marks[0]->marks[0].size, 7 * e - 1e-3f);
    EXPECT_LE(marks[0]->marks[0].size, 47 * e + 1e-3f);
    EXPECT_FLOAT_EQ(ai->bloodNextDist2, 900 * e * e) << "a full flow drops every 30 x e";
    ExpectEffectVob(marks[0]);
    // 30 further: not yet; 40: the next drop joins the same quad mark
    v->SetPositionWorld(zVEC3(40, 100, 0));
    Frame(v);
    EXPECT_EQ(marks[0]->marks.size(), 1u);
    v->SetPositionWorld(zVEC3(50, 100, 0));
    Frame(v);
    EXPECT_EQ(marks[0]->marks.size(), 2u);
    EXPECT_EQ(ai->bloodVobTracks.GetNum(), 1);

    // a weaker flow leaves smaller drops further apart
    ai->bloodFlow = 0.3f;
    v->SetPositionWorld(zVEC3(100, 100, 0));
    Frame(v);
    ASSERT_EQ(marks[0]->marks.size(), 3u);
    EXPECT_LE(marks[0]->marks[2].size, 47 * 0.6f * e + 1e-3f);
    EXPECT_GE(ai->bloodNextDist2, 900 * e * e);
    // The bounds are the squares of 30 x e and 170 x e, about 33.8 and 191 units; the added 1
    // allows for rounding.
    EXPECT_LE(ai->bloodNextDist2, 28900 * e * e + 1);
}

TEST_F(AIPlayerEffectsTest, NoBloodDropsInWater) {
    AddFloor(-300, -300, 300, 400, 0);
    WaterSurface(60);
    zCVob* v = Character(0, 0, 0);
    g_presets = 0;
    ai->bloodFlow = 1;
    // Steps of 50 exceed the 33.8 units of a full flow, so on dry ground this walk would leave
    // drops.
    for (float x : {0.0f, 50.0f, 100.0f}) {
        v->SetPositionWorld(zVEC3(x, 100, 0));
        Frame(v);
    }
    EXPECT_TRUE(Made("quadmark").empty());
}

TEST_F(AIPlayerEffectsTest, BloodSplatsAndTheAgeingOfOldTracks) {
    AddFloor(-300, -300, 300, 400, 0);
    zCVob* v = Character(0, 0, 0);
    Frame(v);
    // each splat's quad mark covers more than 5 x 5 m, so each starts a track of its own
    g_quadMarkBox = zTBBox3D{zVEC3(-300, 0, -300), zVEC3(300, 1, 300)};
    zSTRING tex("OWN.TGA");
    ai->AddBlood(zVEC3(0, 100, 0), zVEC3(0, -200, 0), 12, 1, &tex);
    ai->AddBlood(zVEC3(0, 100, 0), zVEC3(0, -200, 0), 12, 0, nullptr);
    for (int i = 0; i < 3; ++i)
        ai->AddBlood(zVEC3(0, 100, 0), zVEC3(0, -200, 0), 12, 0, nullptr);
    ASSERT_EQ(ai->bloodVobTracks.GetNum(), 5);
    const auto marks = Made("quadmark");
    ASSERT_EQ(marks.size(), 5u);
    ASSERT_EQ(marks[0]->marks.size(), 1u);
    EXPECT_EQ(marks[0]->marks[0].texture, "OWN.TGA");
    EXPECT_TRUE(marks[0]->marks[0].params);
    EXPECT_EQ(marks[1]->marks[0].texture, "");
    EXPECT_FALSE(marks[1]->marks[0].params);

    ztimer.frameTimeFloat = 1000;
    // At 1000 ms a frame an old track loses 0.01, so this one falls below zero in the next frame
    // while track 1 only goes from 1 to 0.99. Tracks 2 to 4 are the three newest.
    ai->bloodVobTracks[0].alpha = 0.005f;
    world->masterFrameCtr = 3;
    Frame(v);
    ASSERT_EQ(ai->bloodVobTracks.GetNum(), 5) << "seen within the last five frames: kept";
    EXPECT_NEAR(ai->bloodVobTracks[1].alpha, 0.99f, 1e-5f);
    EXPECT_FLOAT_EQ(ai->bloodVobTracks[2].alpha, 1.0f) << "the three newest never age";
    // Remembered before the removal, which moves the track from index 1 to 0.
    zCVob* second = ai->bloodVobTracks[1].vob;
    // At frame 3 the spent track still counted as seen lately; at 10 it no longer does and is
    // dropped. Track 1 still has alpha left and stays.
    world->masterFrameCtr = 10;
    Frame(v);
    ASSERT_EQ(ai->bloodVobTracks.GetNum(), 4);
    EXPECT_EQ(ai->bloodVobTracks[0].vob, second) << "the order of the rest is kept";
}

TEST_F(AIPlayerEffectsTest, WeaponTrail) {
    AddFloor(-300, -300, 300, 400, 0);
    zCVob* v = Character(0, 0, 0);
    Frame(v);
    // With no time passing, a segment must not even create the trail.
    ztimer.frameTimeFloat = 0;
    ai->AddWeaponTrailSegment(zVEC3(0, 100, 0), zVEC3(0, 150, 0));
    EXPECT_EQ(ai->weaponTrailVob, nullptr);
    EXPECT_TRUE(Made("strip").empty());
    ztimer.frameTimeFloat = 10;
    ai->AddWeaponTrailSegment(zVEC3(0, 100, 0), zVEC3(0, 150, 0));
    ai->AddWeaponTrailSegment(zVEC3(0, 100, 10), zVEC3(0, 150, 10));
    auto strips = Made("strip");
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0]->segmentsAlloc, 256);
    EXPECT_FLOAT_EQ(strips[0]->fade, 1.0f) << "not the player";
    EXPECT_EQ(strips[0]->texture, "ZWEAPONTRAIL.TGA");
    EXPECT_EQ(strips[0]->alpha, 200) << "grey without an outdoor sky";
    EXPECT_EQ(strips[0]->segments, 2);
    ExpectEffectVob(strips[0]);
    g_outdoor = 1;
    // The alpha is set anew with each segment, so the change of sky shows on the existing strip.
    ai->AddWeaponTrailSegment(zVEC3(0, 100, 20), zVEC3(0, 150, 20));
    EXPECT_EQ(strips[0]->alpha, 255) << "bright fog, capped";

    // removal takes every effect vob out of the world; the next segment makes a new trail
    g_quadMarkBox = zTBBox3D{zVEC3(-300, 0, -300), zVEC3(300, 1, 300)};
    ai->AddBlood(zVEC3(0, 100, 0), zVEC3(0, -200, 0), 12, 0, nullptr);
    // Counted after the splat, so the trail and the blood mark are the two vobs that go.
    const int before = world->GetNumVobs();
    ai->RemoveEffects();
    EXPECT_EQ(ai->weaponTrailVob, nullptr);
    EXPECT_EQ(ai->waterRingVob, nullptr);
    EXPECT_EQ(ai->bloodVobTracks.GetNum(), 0);
    EXPECT_EQ(world->GetNumVobs(), before - 2);
    ai->AddWeaponTrailSegment(zVEC3(0, 100, 0), zVEC3(0, 150, 0));
    EXPECT_NE(ai->weaponTrailVob, nullptr);
    // One living strip out of two made shows that the first was destroyed and not just taken out
    // of the world. The pointers in strips are no longer valid here.
    EXPECT_EQ(Made("strip").size(), 1u);
    EXPECT_EQ(g_stripsMade, 2);
    // leaving the world removes them as well
    ai->HostVobRemovedFromWorld(v, world.get());
    EXPECT_EQ(ai->weaponTrailVob, nullptr);
}

} // namespace

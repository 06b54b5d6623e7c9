// The effect's life cycle: the phase guards and their keys, invest levels and the request that
// waits for a world, the participants of an initialisation, the lifetime with its two-second
// fade and the world's deletion, decals ended at once, a visual that dies before the cast, the
// delayed start, the damage interval, killing a hierarchy, the effect that finds no world,
// showing and hiding, the screen blend, reset, and the log lines of the phases.
#include "tests/game/npc/magic/vfx_fixture.h"

#include "engine/world/zVobScreenFX.h"
#include "game/npc/oNpc.h"

#include <functional>
#include <utility>

namespace {

using vfxtest::TestFX;
using vfxtest::VfxTest;

// An effect with a key for every phase and for the invest levels 1 to 20.
std::string PhasedEffect() {
    // Each phase gets its own emit rate, but the tests tell the keys apart by name, through
    // KeyName. The part after FX_PHASED_KEY_ is what ties a key to its phase, so renaming one
    // breaks the table of phases below.
    std::string s = R"(
instance FX_PHASED (CFX_BASE) { visName = "TEST_PFX"; emTrjMode_S = "FIXED"; sfxId = "PHASED_SOUND"; sfxAmbient = 1; };
instance FX_PHASED_KEY_OPEN (C_PARTICLEFXEMITKEY) { keyEmitRate = 11; };
instance FX_PHASED_KEY_INIT (C_PARTICLEFXEMITKEY) { keyEmitRate = 12; };
instance FX_PHASED_KEY_CAST (C_PARTICLEFXEMITKEY) { keyEmitRate = 13; };
instance FX_PHASED_KEY_STOP (C_PARTICLEFXEMITKEY) { keyEmitRate = 14; };
instance FX_PHASED_KEY_COLLIDE (C_PARTICLEFXEMITKEY) { keyEmitRate = 15; };
)";
    // Appends the invest keys in rising order with rates 101 to 120, so level 7 gives
    // FX_PHASED_KEY_INVEST_7 with rate 107. The bound of 20 has to agree with the highest level
    // the effect accepts, which the invest test checks by asking for more.
    for (int level = 1; level <= 20; ++level)
        s += "instance FX_PHASED_KEY_INVEST_" + std::to_string(level) +
             " (C_PARTICLEFXEMITKEY) { keyEmitRate = " + std::to_string(100 + level) + "; };\n";
    return s;
}

// FX_FOREVER sets no lifetime, so nothing but its visual or a call can end it. In the family
// FX_FAMILY names only the shared effect, and that one names FX_FAMILY_OWN with emFXSpawnOwnTrj
// set; the tests nevertheless find both as children of the root, one in each list.
const char* const kEffects = R"(
instance FX_LIFE (CFX_BASE) { visName = "TEST_PFX"; emTrjMode_S = "FIXED"; emFXLifeTime = 3; lightPresetName = "TEST_LIGHT"; };
instance FX_DECAL (CFX_BASE) { visName = "SPOT.TGA"; visScale_S = "20 20"; emTrjMode_S = "FIXED"; emFXLifeTime = 3; };
instance FX_FOREVER (CFX_BASE) { visName = "TEST_PFX"; emTrjMode_S = "FIXED"; };
instance FX_DELAYED (CFX_BASE) { visName = "TEST_PFX"; emTrjMode_S = "FIXED"; emFXStartDelay = 1.5; sfxId = "LATE_SOUND"; };
instance FX_DELAYED_BLEND (CFX_BASE) {
    visName = "RED.SCX"; emTrjMode_S = "FIXED"; emFXStartDelay = 1.5;
    USERTEXT[0] = "1000"; USERTEXT[1] = "255 0 0 200"; USERTEXT[2] = "0.5"; USERTEXT[3] = "RED.TGA"; USERTEXT[4] = "7";
};
instance FX_BLEND (CFX_BASE) {
    visName = "RED.SCX"; emTrjMode_S = "FIXED"; emFXLifeTime = 1;
    USERTEXT[0] = "1000"; USERTEXT[1] = "255 0 0 200"; USERTEXT[2] = "0.5"; USERTEXT[3] = "RED.TGA"; USERTEXT[4] = "7";
};
instance FX_DRAIN (CFX_BASE) { visName = "TEST_PFX"; emTrjMode_S = "FIXED"; damageInterval = 0.5; };
instance FX_FAMILY (CFX_BASE) { visName = "TEST_PFX"; emFXSpawn_S = "FX_FAMILY_SHARED"; };
instance FX_FAMILY_SHARED (CFX_BASE) { visName = "TEST_PFX"; emFXSpawn_S = "FX_FAMILY_OWN"; emFXSpawnOwnTrj = 1; };
instance FX_FAMILY_OWN (CFX_BASE) { visName = "TEST_PFX"; };
instance FX_INVEST10 (CFX_BASE) { visName = "TEST_PFX"; };
)";

std::string Invest10Keys() {
    std::string s;
    // Ten levels are the smallest number for which one key name is the beginning of another:
    // FX_INVEST10_KEY_INVEST_1 starts FX_INVEST10_KEY_INVEST_10. The rising order matters too,
    // because the lookup depends on which of the two was loaded first.
    for (int level = 1; level <= 10; ++level)
        s += "instance FX_INVEST10_KEY_INVEST_" + std::to_string(level) + " (C_PARTICLEFXEMITKEY) {};\n";
    return s;
}

struct LifeCycleTest : vfxtest::VisualVfxTest {
    // The three scripts are joined into one text, with the keys of FX_INVEST10 after the instance
    // they belong to.
    std::string Effects() const override { return PhasedEffect() + kEffects + Invest10Keys(); }
    std::string Presets() const override {
        return VfxTest::Presets() + R"(
instance TEST_ONCE (C_PARTICLEFX) { ppsValue = 20; ppsIsLooping = 0; visSizeStart_S = "4 4"; lspPartAvg = 200; };
)";
    }

    // An effect that has had no key yet gives "(none)", so a failed comparison prints a readable
    // name and no null pointer is followed.
    static std::string KeyName(const oCVisualFX& fx) {
        return fx.lastSetKey ? fx.lastSetKey->keyName.ToStdString() : std::string("(none)");
    }
    // Frames until the condition holds, at most max; the seconds they took (-1: never).
    template <class F> float SecondsUntil(F done, int max = 200, float ms = 100) {
        // The condition is tested before each frame, so one that already holds gives exactly 0
        // without any time passing; the decal case of the lifetime test relies on that. With max
        // 100 and 100 ms the checks run from 0 to 10 s, and a condition that first holds after 30
        // frames gives 3.0.
        for (int i = 0; i <= max; ++i) {
            if (done()) return static_cast<float>(i) * ms * 0.001f;
            Frame(ms);
        }
        return -1;
    }
};

// Runs short sequences of phase calls on a fresh effect each and compares the state, the last key
// and the number of log lines. A refused call shows itself by leaving the state and key of the
// call before it and by adding no line.
TEST_F(LifeCycleTest, EachPhaseTestsItsGuardAndAppliesItsKey) {
    using Step = std::function<void(TestFX&)>;
    const Step open = [](TestFX& fx) { fx.Open(); };
    const Step init = [this](TestFX& fx) { fx.Init(caster, victim, nullptr); };
    const Step initPos = [this](TestFX& fx) { fx.Init(caster, zVEC3(0, 0, 400)); };
    const Step invest = [](TestFX& fx) { fx.InvestNext(); };
    const Step cast = [](TestFX& fx) { fx.Cast(1); };
    const Step stop = [](TestFX& fx) { fx.Stop(1); };
    const Step collide = [](TestFX& fx) { fx.Collide(1); };
    const Step reset = [](TestFX& fx) { fx.Reset(); };
    // The states read from the cases are 0 new, 1 opened, 2 initialised, 3 investing, 4 cast, 5
    // stopped and 6 collided. The text in line is only the beginning of the log line, since what
    // follows it can be a pointer that changes from run to run; lines is how often it must appear.
    const struct {
        const char* name;
        std::vector<Step> steps;
        int state;
        const char* key;
        const char* line;
        int lines;
    } cases[] = {
        {"open", {open}, 1, "FX_PHASED_KEY_OPEN", "C: VIS: Spell open: ", 1},
        {"open twice acts once", {open, open}, 1, "FX_PHASED_KEY_OPEN", "C: VIS: Spell open: ", 1},
        {"init after open", {open, init}, 2, "FX_PHASED_KEY_INIT", "C: Spell init with vob as target ", 1},
        {"init again keeps investing",
         {init, invest, init},
         3,
         "FX_PHASED_KEY_INVEST_1",
         "C: Spell init with vob as target ",
         2},
        {"init at a position while investing does nothing",
         {init, invest, initPos},
         3,
         "FX_PHASED_KEY_INVEST_1",
         "C: VIS: Spell init with position as target ",
         0},
        {"init at a position",
         {initPos},
         2,
         "FX_PHASED_KEY_INIT",
         "C: VIS: Spell init with position as target ",
         1},
        {"invest",
         {init, invest},
         3,
         "FX_PHASED_KEY_INVEST_1",
         "C: VIS: Spell invest next level:1 : TEST_PFX",
         1},
        {"cast on a new effect", {cast}, 4, "FX_PHASED_KEY_CAST", "C: VIS: Spell cast TEST_PFX ,ptr: ", 1},
        {"init after cast does nothing",
         {cast, init},
         4,
         "FX_PHASED_KEY_CAST",
         "C: Spell init with vob as target ",
         0},
        {"invest after cast does nothing",
         {init, cast, invest},
         4,
         "FX_PHASED_KEY_CAST",
         "C: VIS: Spell invest next level:",
         0},
        {"stop on a new effect", {stop}, 5, "FX_PHASED_KEY_STOP", "C: VIS: Spell stop: TEST_PFX ,ptr: ", 1},
        {"cast after stop does nothing",
         {init, stop, cast},
         5,
         "FX_PHASED_KEY_STOP",
         "C: VIS: Spell cast ",
         0},
        {"stop twice acts once", {cast, stop, stop}, 5, "FX_PHASED_KEY_STOP", "C: VIS: Spell stop: ", 1},
        {"collide after stop", {cast, stop, collide}, 6, "FX_PHASED_KEY_COLLIDE", "", 0},
        {"reset after cast", {cast, reset}, 0, "FX_PHASED_KEY_CAST", "C: VIS: Spell reset: TEST_PFX", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is shared by all cases. Without clearing it, "init again keeps investing" would
        // count the line of "init after open" as well and find 3 instead of 2.
        lines.clear();
        TestFX* fx = New("FX_PHASED");
        for (const Step& step : c.steps)
            step(*fx);
        EXPECT_EQ(fx->GetState(), c.state);
        // Reset does not clear the last key: the final case expects state 0 together with the key
        // of the cast.
        EXPECT_EQ(KeyName(*fx), c.key);
        // An empty text means that the log is not compared, as in the collide case.
        if (*c.line) {
            EXPECT_EQ(CountLogged(c.line), c.lines);
        }
        // Kill also gives up the reference that came with New, so no Release follows it here. A
        // test that wants to look at the effect afterwards has to take a reference of its own
        // first.
        fx->Kill();
    }
}

TEST_F(LifeCycleTest, InvestLevelsRiseToTwentyAndWaitForAWorld) {
    TestFX* fx = New("FX_PHASED");
    // The origin is set without placing the effect. It gives Open a world to find later, while
    // InvestNext still meets an effect that is in none and can only note the request.
    fx->SetOrigin(caster);
    fx->InvestNext();
    EXPECT_EQ(fx->GetLevel(), 0) << "not in a world yet";
    EXPECT_EQ(fx->GetPendingRequest(), oCVisualFX::kPendingInvestNext);
    fx->SetLevel(0);
    EXPECT_EQ(fx->GetPendingRequest(), oCVisualFX::kPendingInvestNext) << "level 0 is ignored";
    // Open places the effect first and then carries out the waiting request, which is why the
    // level goes from 0 to 1 without another InvestNext.
    fx->Open();
    EXPECT_EQ(fx->GetHomeWorld(), world) << "placed at its origin's world";
    EXPECT_EQ(fx->GetLevel(), 1) << "the request ran once the effect was placed";
    EXPECT_EQ(fx->GetPendingRequest(), oCVisualFX::kPendingNone);
    // Starts at 2 because the waiting request already gave level 1. From i = 21 on the level stays
    // at 20, and so does the key.
    for (int i = 2; i <= 25; ++i) {
        fx->InvestNext();
        EXPECT_EQ(fx->GetLevel(), std::min(i, 20));
        EXPECT_EQ(KeyName(*fx), "FX_PHASED_KEY_INVEST_" + std::to_string(std::min(i, 20)));
    }
    EXPECT_EQ(fx->GetState(), 3);
    EXPECT_TRUE(Logged("C: VIS: Spell invest next level:20 : TEST_PFX"));
    // Unlike InvestNext, SetLevel can also go down. Its range is closed at both ends in different
    // ways: 0 is ignored and keeps the old level, while 99 is cut to 20.
    fx->SetLevel(3);
    EXPECT_EQ(fx->GetLevel(), 3);
    EXPECT_EQ(KeyName(*fx), "FX_PHASED_KEY_INVEST_3");
    fx->SetLevel(0);
    EXPECT_EQ(fx->GetLevel(), 3);
    fx->SetLevel(99);
    EXPECT_EQ(fx->GetLevel(), 20);
    fx->Kill();

    // a level asked for before the first initialisation stays with it (effects made by name)
    TestFX* made = New("FX_PHASED");
    // Here the level is asked for with no origin and no world. Init keeps the 4, yet the state
    // becomes 2 and not 3, so asking for a level in advance does not count as investing.
    made->SetLevel(4);
    made->Init(caster, victim, nullptr);
    EXPECT_EQ(made->GetLevel(), 4);
    EXPECT_EQ(made->GetState(), 2);
    made->Kill();
}

TEST_F(LifeCycleTest, InvestKeysAreFoundInLoadOrder) {
    TestFX* fx = InWorld("FX_INVEST10");
    // Stops the test if a key is missing, since the swap below reaches for the indices 0 and 9.
    ASSERT_EQ(fx->emitterKeys.GetNum(), 10);
    fx->SetLevel(1);
    EXPECT_EQ(KeyName(*fx), "FX_INVEST10_KEY_INVEST_1");
    fx->SetLevel(10);
    EXPECT_EQ(KeyName(*fx), "FX_INVEST10_KEY_INVEST_10");
    // the key of level 10 loaded first answers for level 1 as well
    std::swap(fx->emitterKeys[0], fx->emitterKeys[9]);
    // The lookup takes the first key in the list whose name fits, and the name for level 10 also
    // fits level 1 because it begins the same way. In load order index 0 holds level 1 and wins;
    // after the swap index 0 holds level 10 and answers for both.
    fx->SetLevel(1);
    EXPECT_EQ(KeyName(*fx), "FX_INVEST10_KEY_INVEST_10");
    fx->Kill();
}

TEST_F(LifeCycleTest, InitTakesItsParticipantsAndStartsTheSoundOnce) {
    TestFX* fx = New("FX_PHASED");
    fx->Init(caster, victim, nullptr);
    EXPECT_EQ(fx->GetOrigin(), caster);
    EXPECT_EQ(fx->GetTarget(), victim);
    EXPECT_EQ(fx->GetInflictor(), caster) << "no inflictor: the origin";
    EXPECT_EQ(fx->targetPos, victim->GetPositionWorld());
    EXPECT_EQ(fx->GetVobName().ToStdString(), "FX_PHASED VOB");
    EXPECT_EQ(fx->GetPositionWorld(), caster->GetPositionWorld());
    // Has to be an ASSERT, as the lines below read the first entry.
    ASSERT_EQ(soundSys.plays.size(), 1u);
    EXPECT_EQ(soundSys.plays[0].name, "PHASED_SOUND");
    EXPECT_EQ(soundSys.plays[0].vob, fx);
    EXPECT_EQ(soundSys.plays[0].slot, 7);
    EXPECT_EQ(soundSys.plays[0].params.ambient, 1);
    // The second call replaces all the participants: the inflictor given now is used in place of
    // the origin, and a null target clears the earlier one instead of keeping it.
    fx->Init(caster, nullptr, victim);
    EXPECT_EQ(soundSys.plays.size(), 1u) << "a second initialisation starts no sound";
    EXPECT_EQ(fx->GetInflictor(), victim);
    EXPECT_EQ(fx->GetTarget(), nullptr);
    fx->Kill();

    // without an origin: a place vob where the effect stands (in front of the camera here)
    world->AddVob(camVob);
    // With no origin the effect is placed from the camera, so the camera needs a world and a known
    // position. It looks along +z, and -500 + 300 gives the z of -200 expected below, with the
    // height of 100 unchanged.
    camVob->SetPositionWorld(zVEC3(0, 100, -500));
    TestFX* lost = New("FX_PHASED");
    lost->Init(nullptr, nullptr, nullptr);
    EXPECT_TRUE(Logged("C: oCVisualFX :: InitEffect(): vob not in world!"));
    EXPECT_TRUE(Logged("C: oCVisualFX::Init() origin vob is NULL"));
    EXPECT_EQ(lost->GetHomeWorld(), world);
    EXPECT_EQ(lost->GetPositionWorld(), zVEC3(0, 100, -200)) << "300 in front of the camera";
    zCVob* place = lost->GetOrigin();
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->GetObjectName(), "_VFX");
    EXPECT_EQ(place->GetHomeWorld(), world);
    EXPECT_TRUE(place->GetSleeping());
    EXPECT_EQ(place->GetPositionWorld(), lost->GetPositionWorld());
    place->AddRef(); // the effect holds the only other reference: kept to look at it after the end
    lost->Kill();
    // The extra reference taken above makes both halves visible: the place vob has left the world,
    // and the count of 1 shows that the effect dropped its own reference.
    EXPECT_EQ(place->GetHomeWorld(), nullptr) << "the effect's end takes its place vob away";
    EXPECT_EQ(place->GetRefCtr(), 1) << "and lets it go";
    place->Release();
    world->RemoveVob(camVob);
}

TEST_F(LifeCycleTest, AnEffectThatFindsNoWorldIsFinishedNotTheGame) {
    // This vob is never added to a world, so the effect has no place to take its world from.
    zCVob* outside = new zCVob;
    oCVisualFX* fx = oCVisualFX::CreateAndPlay("FX_FOREVER", outside, nullptr, 1, 0, 0, 0);
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(Logged("C: oVisFX(oCVisualFX::Open): vob not in world"));
    // The failure must end in a log line and a finished effect, not in a fatal error. The caller
    // still gets an object back and has to release it.
    EXPECT_EQ(fatals, 0);
    EXPECT_EQ(fx->GetHomeWorld(), nullptr);
    EXPECT_TRUE(fx->IsFinished());
    EXPECT_TRUE(fx->CanBeDeleted());
    fx->Release();
    outside->Release();
}

TEST_F(LifeCycleTest, TheLifetimeEndsAnEffectThatFadesOverTwoSecondsAndIsDeleted) {
    struct Case {
        const char* instance;
        float ended;  // seconds after the cast, -1: never within 10 s
        float killed; // seconds after it ended
    };
    const Case cases[] = {
        {"FX_LIFE", 3.0f, 2.0f},  // a particle visual fades once its particles are gone
        {"FX_DECAL", 3.0f, 0.0f}, // a decal is killed on the frame it ends
        {"FX_FOREVER", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instance);
        TestFX* fx = New(c.instance);
        fx->Init(caster, nullptr, nullptr);
        fx->Cast(1);
        // The second reference keeps the object readable after the world has let it go. The effect
        // that ends by itself leaves both to the test, while in the endless case Kill takes one
        // and a single Release remains.
        fx->AddRef();
        const float ended = SecondsUntil([&] { return (fx->fxFlags & oCVisualFX::kFlagEnded) != 0; }, 100);
        if (c.ended < 0) {
            EXPECT_EQ(ended, -1) << "runs until stopped";
            fx->Kill();
            fx->Release();
            continue;
        }
        // The tolerance leaves room for one frame of 100 ms, the finest step in which the end can
        // be noticed.
        EXPECT_NEAR(ended, c.ended, 0.15f);
        // Only FX_LIFE comes in here; the visual of a decal is no particle effect and the cast
        // gives null.
        if (auto* pfx = dynamic_cast<zCParticleFX*>(fx->GetVisual())) {
            EXPECT_TRUE(pfx->outputStopped) << "its emitter stopped";
            EXPECT_EQ(pfx->GetEmitter()->rateKeysLoop, 0);
        }
        // Counts from the frame on which the effect ended, not from the cast. The decal has its
        // killed flag by then, so the first check already holds and the result is 0.
        const float dead = SecondsUntil([&] { return (fx->fxFlags & oCVisualFX::kFlagKilled) != 0; }, 100);
        if (c.killed == 0) {
            EXPECT_EQ(dead, 0);
        } else {
            // the particles live half a second, then the fade runs
            EXPECT_GE(dead, c.killed);
            // The extra second covers the half second the last particles live and the rounding to
            // whole frames.
            EXPECT_LE(dead, c.killed + 1.0f);
        }
        // Being killed and leaving the world are two steps: the flag is set while the effect is
        // still in the world, and the frames that follow take it out.
        EXPECT_EQ(fx->GetHomeWorld(), world);
        Frame();
        Frame();
        EXPECT_EQ(fx->GetHomeWorld(), nullptr) << "the world deleted it through its AI";
        EXPECT_EQ(fx->GetRefCtr(), 2) << "the test's own two references only";
        fx->Release();
        fx->Release();
    }
}

TEST_F(LifeCycleTest, TheFadeEasesLightAndAlphaFromOneToNothing) {
    TestFX* fx = New("FX_LIFE");
    fx->Init(caster, nullptr, nullptr);
    fx->Cast(1);
    ASSERT_NE(fx->light, nullptr);
    // The full range is remembered before the fade starts, as the light's own range shrinks with
    // it.
    const float range = fx->lightRange;
    auto* pfx = dynamic_cast<zCParticleFX*>(fx->GetVisual());
    ASSERT_NE(pfx, nullptr);
    // Both loops rely on the script to come to an end: the lifetime of 3 s ends the effect, and
    // the stopped emitter lets the last particles die. The fade does not run before the second has
    // happened.
    while (!(fx->fxFlags & oCVisualFX::kFlagEnded))
        Frame();
    while (!pfx->CalcIsDead())
        Frame();
    EXPECT_GT(fx->fadeTime, 0);
    Frame(1000);
    // cos-eased: half way at one second
    EXPECT_NEAR(fx->fadeTime, 1.0f, 0.11f);
    // Half way through two seconds the eased value is (1 + cos(pi / 2)) / 2 = 0.5. The time may be
    // off by the frame in which the fade began; at 1.1 s the value is about 0.42, which the
    // tolerance of 0.1 still accepts.
    EXPECT_NEAR(fx->light->GetRange(), 0.5f * range, 0.1f * range);
    EXPECT_TRUE(fx->useVisualAlpha);
    EXPECT_NEAR(fx->visualAlpha, 0.5f, 0.1f);
    fx->Kill();
}

TEST_F(LifeCycleTest, AVisualThatDiesBeforeTheCastIsReportedEveryFrameAndNotEnded) {
    TestFX* fx = New("FX_FOREVER");
    fx->Init(caster, nullptr, nullptr);
    auto* pfx = dynamic_cast<zCParticleFX*>(fx->GetVisual());
    ASSERT_NE(pfx, nullptr);
    // Stopping the output and freeing the particles together make the visual count as dead at
    // once, without waiting for particles to run out.
    pfx->StopEmitterOutput();
    pfx->FreeParticles();
    Frame();
    Frame();
    EXPECT_EQ(
        CountLogged(
            "C: VIS: (oCVisualFX :: CheckDeletion()): Visual died before spell was casted. Name:TEST_PFX"),
        2);
    EXPECT_FALSE(fx->fxFlags & oCVisualFX::kFlagEnded);
    // FX_FOREVER has no lifetime, so the end seen after the next frame comes from the dead visual
    // alone. The cast is what turns the report into an end.
    fx->Cast(1);
    Frame();
    EXPECT_TRUE(fx->fxFlags & oCVisualFX::kFlagEnded) << "finished after the cast: it ends";
    fx->Kill();
}

TEST_F(LifeCycleTest, ADelayedStartShowsNothingUntilItsTime) {
    TestFX* fx = New("FX_DELAYED");
    fx->Init(caster, nullptr, nullptr);
    EXPECT_EQ(fx->GetVisual(), nullptr);
    EXPECT_TRUE(soundSys.plays.empty());
    const zVEC3 at = fx->GetPositionWorld();
    // The origin is moved away during the delay so that an effect already following it would be
    // noticed.
    caster->SetPositionWorld(zVEC3(0, 0, 50));
    // 14 frames of 100 ms are 1.4 s, just short of the delay of 1.5 s; the single frame further
    // down completes it.
    for (int i = 0; i < 14; ++i)
        Frame();
    EXPECT_EQ(fx->GetVisual(), nullptr) << "1.4 s: still waiting";
    EXPECT_TRUE(soundSys.plays.empty());
    EXPECT_EQ(fx->GetPositionWorld(), at) << "a waiting effect does not move";
    Frame();
    EXPECT_NE(dynamic_cast<zCParticleFX*>(fx->GetVisual()), nullptr) << "1.5 s: the visual";
    ASSERT_EQ(soundSys.plays.size(), 1u);
    EXPECT_EQ(soundSys.plays[0].name, "LATE_SOUND");
    // The delay is used up by setting it to 0, so it cannot hold the effect back a second time.
    EXPECT_EQ(fx->EMFXSTARTDELAY, 0);
    fx->Kill();
    caster->SetPositionWorld(zVEC3(0, 0, 0));

    // a cast during the delay starts the blend at its end
    TestFX* blend = New("FX_DELAYED_BLEND");
    // Init and Cast both come while the delay runs. The cast is remembered: the blend has not
    // started right after it, but does after 15 frames, with no second cast.
    blend->Init(caster, nullptr, nullptr);
    blend->Cast(1);
    EXPECT_FALSE(Logged("C: VIS: starting blend effect"));
    for (int i = 0; i < 15; ++i)
        Frame();
    EXPECT_TRUE(Logged("C: VIS: starting blend effect"));
    ASSERT_NE(blend->screenFXVob, nullptr);
    blend->Kill();
}

TEST_F(LifeCycleTest, AScreenBlendFadesInWithTheUserTextsAndOutAtTheEnd) {
    TestFX* fx = New("FX_BLEND");
    fx->Init(caster, nullptr, nullptr);
    // The screen vob is there after Init already; the cast only starts the blend on it.
    ASSERT_NE(fx->screenFXVob, nullptr);
    fx->Cast(1);
    EXPECT_TRUE(Logged("C: VIS: starting blend effect"));
    // A reference and not a copy. The values come from the user texts: entry 1 is the colour, 3
    // the texture and 4 its frames per second.
    const zCVobScreenFX::zTScreenFXSet& set = fx->screenFXVob->blend;
    EXPECT_EQ(set.texName, "RED.TGA");
    EXPECT_FLOAT_EQ(set.texAniFPS, 7);
    EXPECT_EQ(set.color.GetDescription(), "255 0 0 200");
    EXPECT_LT(set.weight, 0.1f) << "fading in from nothing";
    EXPECT_GT(set.velo, 0);
    // 11 frames are 1.1 s, one more than the lifetime of 1 s needs. The sign of velo gives the
    // direction of the blend, positive while it comes in and negative while it goes out.
    for (int i = 0; i < 11; ++i)
        Frame();
    EXPECT_TRUE(fx->fxFlags & oCVisualFX::kFlagEnded);
    EXPECT_LT(fx->screenFXVob->blend.velo, 0) << "fading out at the end of its life";
    fx->Kill();
}

TEST_F(LifeCycleTest, TheDamageIntervalTakesHitPointsFromACharacterOrigin) {
    auto* npc = new oCNpc;
    npc->attribute[NPC_ATR_HITPOINTS] = npc->attribute[NPC_ATR_HITPOINTSMAX] = 20;
    world->AddVob(npc);
    TestFX* fx = New("FX_DRAIN");
    // The character is the origin and there is no target: the points are taken from the one the
    // effect stands on. 20 frames of 100 ms hold four intervals of 0.5 s, so 20 - 4 leaves 16.
    fx->Init(npc, nullptr, nullptr);
    fx->Cast(1);
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(npc->attribute[NPC_ATR_HITPOINTS], 16) << "one point every half second for two seconds";
    fx->Kill();
    world->RemoveVob(npc);
    npc->Release();
}

TEST_F(LifeCycleTest, KillingARootKillsItsChildrenAndAKilledRootWaitsForItsOwnChildren) {
    TestFX* fx = New("FX_FAMILY");
    ASSERT_EQ(fx->sharedTrjChildren.GetNum(), 1);
    ASSERT_EQ(fx->ownTrjChildren.GetNum(), 1);
    oCVisualFX* own = fx->ownTrjChildren[0];
    fx->Init(caster, victim, nullptr);
    EXPECT_EQ(own->GetHomeWorld(), world) << "the children are placed with it";
    // The flag is set by hand because Kill would take the children along. This leaves a root that
    // is marked as killed while its own child plays on, the state in which CanBeDeleted has to
    // refuse.
    fx->fxFlags |= oCVisualFX::kFlagKilled;
    EXPECT_FALSE(fx->CanBeDeleted()) << "its own child still plays";
    // Keeps the child alive past its Kill, so that its flag can still be read.
    own->AddRef();
    fx->ownTrjChildren[0]->Kill();
    EXPECT_TRUE(own->fxFlags & oCVisualFX::kFlagKilled);
    own->Release();
    EXPECT_TRUE(fx->CanBeDeleted());
    // Takes the hand-set mark back, so that the Kill at the end of the test meets a root that is
    // not marked yet.
    fx->fxFlags &= ~oCVisualFX::kFlagKilled;

    TestFX* family = New("FX_FAMILY");
    family->Init(caster, victim, nullptr);
    // Counted after Init and with the first effect still alive. That one is in both counts, so the
    // difference belongs to this family alone.
    const int living = oCVisualFX::classDef.GetNumLivingObjects();
    family->Kill();
    EXPECT_EQ(oCVisualFX::classDef.GetNumLivingObjects(), living - 3) << "the root and both children";
    EXPECT_TRUE(Logged("C: VIS: Spell kill: TEST_PFX ,ptr: "));
    fx->Kill();
}

TEST_F(LifeCycleTest, ShowingAndHidingReachTheChildren) {
    TestFX* fx = New("FX_FAMILY");
    fx->Init(caster, victim, nullptr);
    oCVisualFX* shared = fx->sharedTrjChildren[0];
    ASSERT_NE(fx->GetVisual(), nullptr);
    ASSERT_NE(shared->GetVisual(), nullptr);
    // Hiding takes the visual off the root and its child instead of making it invisible, and
    // showing builds it again from VISNAME. A pointer to the old visual must not be kept across
    // the two calls.
    fx->SetShowVisual(0);
    EXPECT_EQ(fx->GetVisual(), nullptr);
    EXPECT_EQ(shared->GetVisual(), nullptr);
    EXPECT_FALSE(fx->fxFlags & oCVisualFX::kFlagShown);
    EXPECT_EQ(fx->VISNAME, "TEST_PFX") << "the name stays for showing it again";
    fx->SetShowVisual(1);
    EXPECT_NE(dynamic_cast<zCParticleFX*>(fx->GetVisual()), nullptr);
    EXPECT_NE(shared->GetVisual(), nullptr);
    EXPECT_TRUE(fx->fxFlags & oCVisualFX::kFlagShown);
    // a collision that does not end the effect hides it
    fx->Cast(1);
    // The argument 0 asks for a collision without an end: the state moves to 6 and the visual
    // goes, but the ended flag stays clear.
    fx->Collide(0);
    EXPECT_EQ(fx->GetState(), 6);
    EXPECT_EQ(fx->GetVisual(), nullptr);
    EXPECT_FALSE(fx->fxFlags & oCVisualFX::kFlagEnded);
    fx->Kill();
}

TEST_F(LifeCycleTest, ResetTakesTheEffectBackToNew) {
    TestFX* fx = New("FX_PHASED");
    fx->Init(caster, victim, nullptr);
    fx->InvestNext();
    for (int i = 0; i < 3; ++i)
        Frame();
    // Taken after a few frames so that it is not 0; otherwise an age set back by Reset would look
    // the same as one that was kept.
    const float age = fx->age;
    fx->Reset();
    EXPECT_EQ(fx->GetState(), 0);
    EXPECT_EQ(fx->GetOrigin(), nullptr);
    EXPECT_EQ(fx->GetTarget(), nullptr);
    EXPECT_EQ(fx->GetInflictor(), nullptr);
    EXPECT_FALSE(fx->fxFlags & oCVisualFX::kFlagPlaced);
    EXPECT_FLOAT_EQ(fx->age, age) << "the age stays";
    EXPECT_EQ(fx->keyTime, 0);
    ASSERT_FALSE(soundSys.stops.empty()) << "its sound stops";
    // Initialising an investing effect leaves it in state 3, as the table of phases shows.
    // Reaching 2 here therefore proves that Reset really gave up the invest phase.
    fx->Init(caster, nullptr, nullptr);
    EXPECT_EQ(fx->GetState(), 2) << "initialised again from new";
    fx->Kill();
}

} // namespace

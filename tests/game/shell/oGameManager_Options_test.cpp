// Applying the saved options into fakes of the engine and the game and into the built classes
// (camera, sky, particle and world switches): one table of entries and their effects, the
// texture-detail thresholds on stored values, live-only changes, the run without a session and
// the options save.
#include "game/shell/oGameManager.h"
#include "engine/camera/zAICamera.h"
#include "engine/effects/zParticle.h"
#include "engine/effects/zSky.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/render/zTexture.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"
#include "tests/game/shell/options_fixture.h"

#include <filesystem>
#include <functional>

namespace {

using shelltest::ShellTest;

// The session world's sky, recording what the options give it.
struct RecSky : zCSkyControler_Indoor {
    // Both start at -1, a value none of the table's cases expects, so a setter that was never
    // called can't pass for one that was. The run without a session relies on this and expects
    // farZScale still at -1.
    float farZScale = -1, cloudShadow = -1;
    void SetFarZScalability(float s) override { farZScale = s; }
    void SetCloudShadowScale(float s) override { cloudShadow = s; }
};

// Joins the fakes of ShellTest with one real zCWorld. The fake game hands that world out as the
// session's, so settings meant for the world land in its members or in the recording sky, and the
// tests read them there.
class ApplySettings : public ShellTest {
public:
    zCWorld world;
    RecSky* sky = nullptr;
    int savedWave = 0, savedFade = 0, savedAmbient = 0, savedAnis = 0, savedPfx = 0, savedEnv = 0;
    int savedSkyEffects = 0;
    std::int16_t savedLook = 0;
    void SetUp() override {
        ShellTest::SetUp();
        sky = new RecSky;
        world.SetSkyControlerIndoor(sky);
        game.world = &world;
        // These switches are statics that outlive the test. They are read before the first Apply
        // and written back in TearDown, or later tests would start from whatever the last case
        // left.
        savedWave = zCWorld::s_bWaveAnisEnabled, savedFade = zCWorld::s_bFadeOutFarVerts;
        savedAmbient = zCWorld::s_bAmbientVobsEnabled, savedAnis = zCVob::GetAnimationsEnabled();
        savedPfx = zCParticleFX::s_bAmbientPFXEnabled, savedEnv = zCWorld::s_bEnvMappingEnabled;
        savedSkyEffects = zCSkyControler::s_skyEffectsEnabled;
        savedLook = zCAICamera::s_iLookAroundSgn;
        // Start values that no case accepts as a result: the switches end as 0 or 1 and the
        // look-around sign as 1 or -1. A step that Apply skips therefore shows up as a failure.
        zCParticleFX::s_bAmbientPFXEnabled = zCWorld::s_bEnvMappingEnabled = -1;
        zCSkyControler::s_skyEffectsEnabled = -1;
        zCAICamera::s_iLookAroundSgn = 0;
    }
    void TearDown() override {
        zCWorld::s_bWaveAnisEnabled = savedWave, zCWorld::s_bFadeOutFarVerts = savedFade;
        zCWorld::s_bAmbientVobsEnabled = savedAmbient;
        zCVob::SetAnimationsEnabled(savedAnis);
        zCParticleFX::s_bAmbientPFXEnabled = savedPfx, zCWorld::s_bEnvMappingEnabled = savedEnv;
        zCSkyControler::s_skyEffectsEnabled = savedSkyEffects;
        zCAICamera::s_iLookAroundSgn = savedLook;
        // The sky is taken off the world before the base teardown runs, so the order is the
        // reverse of SetUp.
        world.SetSkyControlerIndoor(nullptr);
        ShellTest::TearDown();
    }
    // Each call uses a new, temporary manager, so no member of it carries over to the next Apply.
    // What lasts between two calls lives in the options, the fakes and the statics.
    void Apply() { CGameManager().ApplySomeSettings(); }
};

TEST_F(ApplySettings, EachEntryReachesItsTarget) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> entries; // "SECTION/key", value
        std::function<bool(ApplySettings&)> effect;
        // Part of a log line that must occur exactly once, such as "Value=20," without the factor
        // behind it. Null means the log is not checked, not that nothing was logged.
        const char* logged;
    };
    // The sight index moves in steps of 20 percent from 20: 0 gives 20 and factor 0.2, 4 gives 100
    // and 1.0, 14 gives 300 and 3.0, while -3 is raised to 0. Blood detail is held to 0..3, so 7
    // becomes 3. The sky effects are on for 1 and off for 2, though the log shows the 2. A cloud
    // shadow scale of 0.4 arrives as 1.0, so it acts as a switch.
    const std::vector<Case> cases = {
        {{{"GAME/camLookaroundInverse", "1"}},
         [](auto&) { return zCAICamera::s_iLookAroundSgn == -1; },
         "B: OPT: Lookaround inverse = 1"},
        {{{"GAME/camLookaroundInverse", "0"}},
         [](auto&) { return zCAICamera::s_iLookAroundSgn == 1; },
         nullptr},
        {{{"INTERNAL/soundProviderIndex", "2"}, {"INTERNAL/soundSpeakerIndex", "1"}},
         [](auto& t) { return t.snd.provider == 2 && t.snd.speaker == 1; },
         nullptr},
        {{{"SOUND/musicVolume", "0.25"}, {"SOUND/soundVolume", "0.75"}},
         [](auto&) { return soundVolumes.empty() && musicVolumes.empty(); },
         "B: OPT: Music-Volume: Value=0.25"},
        {{{"GAME/enableMouse", "1"}, {"GAME/mouseSensitivity", "1"}},
         [](auto& t) { return t.input.mouse == 1 && t.input.sensX == 0.8f && t.input.sensY == 0.8f; },
         "B: OPT: Mouse-Sensitivity = 0.800000012"},
        {{{"GAME/enableMouse", "0"}},
         [](auto& t) { return t.input.mouse == 0; },
         "B: OPT: Mouse-Enabled = 0"},
        {{{"PERFORMANCE/sightValue", "0"}},
         [](auto& t) { return t.sky->farZScale == 0.2f; },
         "B: OPT: Level-Sight: Value=20, resulting factor=0.200000003"},
        {{{"PERFORMANCE/sightValue", "4"}},
         [](auto& t) { return t.sky->farZScale == 1.0f; },
         "B: OPT: Level-Sight: Value=100, resulting factor=1"},
        {{{"PERFORMANCE/sightValue", "14"}},
         [](auto& t) { return t.sky->farZScale == 3.0f; },
         "B: OPT: Level-Sight: Value=300, resulting factor=3"},
        {{{"PERFORMANCE/sightValue", "-3"}},
         [](auto& t) { return t.sky->farZScale == 0.2f; },
         "B: OPT: Level-Sight: Value=20,"},
        {{{"GAME/skyEffects", "1"}},
         [](auto&) { return zCSkyControler::s_skyEffectsEnabled == 1; },
         "B: OPT: Sky: Value=1"},
        {{{"GAME/skyEffects", "2"}},
         [](auto&) { return zCSkyControler::s_skyEffectsEnabled == 0; },
         "B: OPT: Sky: Value=2"},
        {{{"GAME/bloodDetail", "7"}},
         [](auto& t) { return t.game.blood == 3; },
         "B: OPT: Blood-Details: Value=3"},
        {{{"GAME/bloodDetail", "-2"}},
         [](auto& t) { return t.game.blood == 0; },
         "B: OPT: Blood-Details: Value=0"},
        // without an entry the default follows the extended menu
        {{{"INTERNAL/extendedMenu", "1"}}, [](auto& t) { return t.game.blood == 3; }, nullptr},
        {{}, [](auto& t) { return t.game.blood == 0; }, nullptr},
        {{{"ENGINE/zCloudShadowScale", "0.4"}}, [](auto& t) { return t.sky->cloudShadow == 1.0f; }, nullptr},
        {{{"ENGINE/zCloudShadowScale", "0"}}, [](auto& t) { return t.sky->cloudShadow == 0.0f; }, nullptr},
        {{{"ENGINE/zWaterAniEnabled", "0"},
          {"ENGINE/zEnvMappingEnabled", "0"},
          {"ENGINE/zFarClipAlphaFade", "0"},
          {"ENGINE/zWindEnabled", "0"},
          {"ENGINE/zAmbientVobsEnabled", "0"},
          {"ENGINE/zAmbientPFXEnabled", "0"}},
         [](auto&) {
             return zCWorld::s_bWaveAnisEnabled == 0 && zCWorld::s_bEnvMappingEnabled == 0 &&
                    zCWorld::s_bFadeOutFarVerts == 0 && zCVob::GetAnimationsEnabled() == 0 &&
                    zCWorld::s_bAmbientVobsEnabled == 0 && zCParticleFX::s_bAmbientPFXEnabled == 0;
         },
         nullptr},
        {{},
         [](auto&) {
             // With no entries all six switches default to on. The case before required them all
             // to be 0, so this one can't pass on values left over from it.
             return zCWorld::s_bWaveAnisEnabled == 1 && zCWorld::s_bEnvMappingEnabled == 1 &&
                    zCWorld::s_bFadeOutFarVerts == 1 && zCVob::GetAnimationsEnabled() == 1 &&
                    zCWorld::s_bAmbientVobsEnabled == 1 && zCParticleFX::s_bAmbientPFXEnabled == 1;
         },
         nullptr},
        {{{"GAME/useKorvad1Controls", "0"}, {"GAME/useSpeechReverbLevel", "0.5"}},
         [](auto& t) { return t.game.oldControls == 0 && t.game.reverb == 0.5f; },
         nullptr},
        {{{"RENDERER_D3D/zFogRadial", "1"}},
         [](auto& t) { return t.rnd.radialFog == std::vector<int>{1}; },
         nullptr},
        {{{"GAME/highlightMeleeFocus", "2"}, {"GAME/highlightInteractFocus", "1"}},
         [](auto& t) { return t.game.melee == 2 && t.game.interact == 1; },
         nullptr},
        {{{"GAME/subTitlesPlayer", "0"}, {"GAME/subTitlesNoise", "0"}},
         [](auto& t) {
             // Two of the four talk switches are turned off by the entries, and the two without an
             // entry stay at their default of 1. The view counters must show exactly one update
             // for one Apply.
             return t.game.talk[0] == 1 && t.game.talk[1] == 0 && t.game.talk[2] == 1 &&
                    t.game.talk[3] == 0 && t.game.infoViews == 1 && t.game.sessionViews == 1;
         },
         nullptr},
        {{{"VIDEO/zVidGamma", "0.3"}, {"VIDEO/zVidContrast", "0.6"}, {"VIDEO/zVidBrightness", "0.7"}},
         [](auto& t) { return t.rnd.gamma == 0.3f && t.rnd.contrast == 0.6f && t.rnd.brightness == 0.7f; },
         nullptr},
        {{{"PERFORMANCE/modelDetail", "1.5"}},
         [](auto&) { return zCProgMeshProto::s_lodParamStrengthModifier == 1.0f - 0.45f; },
         "B: OPT: Model-Details: Value=1"},
        {{{"PERFORMANCE/modelDetail", "-1"}}, [](auto&) { return true; }, "B: OPT: Model-Details: Value=0"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // Entries and log lines of the case before must be gone. The case without entries expects
        // blood 0 right after the one where extendedMenu=1 gave 3, and the log counts expect
        // exactly one line.
        Restart();
        for (const auto& [name, value] : cases[i].entries) {
            // "GAME/bloodDetail" splits at index 4 into "GAME" and "bloodDetail". Each name in the
            // table needs its slash: without one, npos + 1 wraps to 0 and the whole name would
            // serve as both section and key.
            const size_t slash = name.find('/');
            Set(name.substr(0, slash).c_str(), name.substr(slash + 1).c_str(), value);
        }
        Apply();
        EXPECT_TRUE(cases[i].effect(*this));
        if (cases[i].logged) {
            EXPECT_EQ(Logged(cases[i].logged), 1) << cases[i].logged;
        }
    }
}

TEST_F(ApplySettings, VobSightScalesTheSessionWorld) {
    Set("ENGINE", "zVobFarClipZScale", "4");
    Apply();
    // The scale is linear in the stored value: 4 * 0.22142857 + 0.4 is about 1.2857. It is read
    // from the real world object, not from a recording fake.
    EXPECT_FLOAT_EQ(world.vobFarClipZScalability, 4.0f * 0.22142857f + 0.4f);
    EXPECT_EQ(Logged("B: OPT: Vob-Sight: Value=4"), 1);
}

TEST_F(ApplySettings, TextureDetailThresholdsOnStoredValues) {
    struct Case {
        const char* stored;
        int size;
    };
    // The sizes change near 0.15, 0.35, 0.55, 0.75 and 0.95, and the table probes these edges. As
    // floats, 0.35 and 0.95 lie just below their decimal value and get the smaller size, 64 and
    // 512, while 0.15 and 0.55 lie just above and get the larger, 64 and 256. Values outside 0..1
    // take the end sizes: -1 gives 32 and 1.7 gives 16384.
    for (const Case& c :
         {Case{"1.0", 16384}, Case{"0.96", 16384}, Case{"0.95", 512}, Case{"0.75", 512}, Case{"0.55", 256},
          Case{"0.35", 64}, Case{"0.15", 64}, Case{"0.14", 32}, Case{"0.1", 32}, Case{"0.2", 64},
          Case{"0.4", 128}, Case{"0.6", 256}, Case{"0.8", 512}, Case{"1.7", 16384}, Case{"-1", 32}}) {
        SCOPED_TRACE(c.stored);
        Set("INTERNAL", "texDetailIndex", c.stored);
        // A size of 1 differs from all expected ones, so Apply has a change to make in each case.
        // Were the size already right, it would neither refresh nor log.
        Set("VIDEO", "zTexMaxSize", "1");
        log.lines.clear();
        Apply();
        EXPECT_EQ(Saved("VIDEO", "zTexMaxSize"), std::to_string(c.size));
        EXPECT_EQ(Logged("B: OPT: TextureDetails: Value="), 1);
        EXPECT_EQ(Logged(", resulting size = " + std::to_string(c.size)), 1);
        // The mapping function must agree with what Apply stored, so the two can't drift apart.
        EXPECT_EQ(oTexDetailToSize(options.ReadReal("INTERNAL", "texDetailIndex", 0)), c.size);
    }
    // the size in force already: nothing is refreshed or logged
    log.lines.clear();
    // The last case left -1 stored and 32 as the size, so this second run finds nothing to change.
    Apply();
    EXPECT_EQ(Logged("TextureDetails"), 0);
    // The loop ends with the texture limit at 32. It is raised to the largest size of the table
    // again, since the limit is held by the texture class and not by this test.
    zCTexture::RefreshTexMaxSize(16384);
}

TEST_F(ApplySettings, TheSavedValueCountsNotALiveOnlyChange) {
    Set("PERFORMANCE", "sightValue", "0");
    // The last argument makes this a live-only change: the saved value stays 0 while reads now
    // give 14. Apply must use the saved 0, which is factor 0.2, and not 14, which would be 3.0.
    options.WriteInt("PERFORMANCE", "sightValue", 14, 1);
    Set("GAME", "bloodDetail", "1");
    options.WriteInt("GAME", "bloodDetail", 3, 1);
    // A precondition: reads must prefer live values at this point, or the test could not tell a
    // saved value from a live one.
    ASSERT_TRUE(options.GetReadTemp());
    Apply();
    EXPECT_FLOAT_EQ(sky->farZScale, 0.2f);
    EXPECT_EQ(game.blood, 1);
    // the read setting is back, and the live value is still the live one
    EXPECT_TRUE(options.GetReadTemp());
    EXPECT_EQ(options.ReadInt("PERFORMANCE", "sightValue", -1), 14);
}

TEST_F(ApplySettings, WithoutASessionOnlyTheEngineWideSteps) {
    // Only the session flag is turned off. The fake still holds the world and its sky, so values
    // that stay unchanged below are due to the flag and not to a missing target.
    game.session = false;
    Set("GAME", "bloodDetail", "2");
    Set("GAME", "camLookaroundInverse", "1");
    Set("GAME", "enableMouse", "1");
    Set("INTERNAL", "soundProviderIndex", "1");
    Set("VIDEO", "zVidGamma", "0.25");
    // Starts at 1 against an entry of 0, so the expectation of 1 below proves that the world
    // switch was not applied.
    zCWorld::s_bWaveAnisEnabled = 1;
    Set("ENGINE", "zWaterAniEnabled", "0");
    Apply();
    EXPECT_EQ(zCAICamera::s_iLookAroundSgn, -1);
    EXPECT_EQ(snd.provider, 1);
    EXPECT_EQ(input.mouse, 1);
    EXPECT_FLOAT_EQ(rnd.gamma, 0.25f);
    EXPECT_EQ(game.blood, -1);
    EXPECT_EQ(sky->farZScale, -1.0f);
    EXPECT_EQ(zCSkyControler::s_skyEffectsEnabled, -1);
    EXPECT_EQ(game.talk[0], -1);
    EXPECT_EQ(game.infoViews, 0);
    EXPECT_EQ(zCWorld::s_bWaveAnisEnabled, 1);
    EXPECT_TRUE(rnd.radialFog.empty());
    for (const char* part : {"Level-Sight", "Vob-Sight", "Sky: Value", "Model-Details", "Blood-Details"})
        EXPECT_EQ(Logged(part), 0) << part;
    // The opening line is still logged, so the absence of the other lines is not a silent log.
    EXPECT_EQ(Logged("B: OPT: Applying settings ..."), 1);
}

TEST_F(ApplySettings, SavesTheOptionsFileNamedByTheSwitch) {
    Set("GAME", "bloodDetail", "2");
    Apply();
    EXPECT_TRUE(std::filesystem::exists(tree.Host("korvad.ini")));
    EXPECT_NE(tree.Read("korvad.ini").find("bloodDetail=2"), std::string::npos);

    // The name of the options file comes from the command line, so a new Init redirects the next
    // save.
    options.Init("-ini:other.ini", false);
    Apply();
    // Either spelling will do, because the host's file system may or may not tell upper from lower
    // case.
    EXPECT_TRUE(std::filesystem::exists(tree.Host("OTHER.INI")) ||
                std::filesystem::exists(tree.Host("other.ini")));
}

} // namespace

// The sound system interface: the parameter defaults, the reverb preset names, the effect
// cache limits, and the silent systems.
#include "engine/sound/base/zMusic.h"
#include "engine/sound/base/zSound.h"

#include <gtest/gtest.h>

namespace {

TEST(SoundInterface, ParameterDefaultsAndPresetNames) {
    zCSoundSystem::zTSound3DParams p;
    // Every field checked below is first moved off its default, so a field that SetDefaults forgot
    // would show.
    p.obstruction = 0.5f, p.volume = 0.2f, p.radius = 10, p.loopMode = 1, p.coneAngle = 90;
    p.reverbLevel = 0.1f, p.ambient = 1, p.pitchOffset = 3;
    p.SetDefaults();
    EXPECT_EQ(p.obstruction, 0.0f);
    EXPECT_EQ(p.volume, 1.0f);
    EXPECT_EQ(p.radius, -1.0f);
    EXPECT_EQ(p.loopMode, 0);
    EXPECT_EQ(p.coneAngle, 0.0f);
    EXPECT_EQ(p.reverbLevel, 1.0f);
    EXPECT_EQ(p.ambient, 0);
    EXPECT_EQ(p.pitchOffset, -999999.0f);

    zCSoundSystemDummy silent;
    EXPECT_EQ(silent.GetNumReverbPresets(), 26);
    ASSERT_NE(zCSoundSystem::GetReverbPresetName(0), nullptr);
    EXPECT_EQ(*zCSoundSystem::GetReverbPresetName(0), "GENERIC");
    EXPECT_EQ(*zCSoundSystem::GetReverbPresetName(8), "CAVE");
    EXPECT_EQ(*zCSoundSystem::GetReverbPresetName(25), "PSYCHOTIC");
    // The valid numbers are 0 to 25. Just outside them on either side the answer is null, so
    // callers must test the pointer before reading the name.
    EXPECT_EQ(zCSoundSystem::GetReverbPresetName(26), nullptr);
    EXPECT_EQ(zCSoundSystem::GetReverbPresetName(-1), nullptr);
}

// Up to 256 MB the limits stay at 20000 and 20000000, at 384 and 512 they are doubled and at 1024
// tripled.
TEST(SoundInterface, EffectCacheGrowsWithTheMachinesMemory) {
    struct Case {
        std::uint32_t mb, time, bytes;
    };
    for (const Case& c : {Case{128, 20000, 20000000}, Case{256, 20000, 20000000}, Case{384, 40000, 40000000},
                          Case{512, 40000, 40000000}, Case{1024, 60000, 60000000}}) {
        // CalcCacheConfig takes both by reference and changes them, so they start afresh for each
        // case.
        std::uint32_t time = 20000, bytes = 20000000;
        zCSoundFX::CalcCacheConfig(c.mb, time, bytes);
        EXPECT_EQ(time, c.time) << c.mb;
        EXPECT_EQ(bytes, c.bytes) << c.mb;
    }
    // read once and kept
    zCSoundFXDummy fx;
    // Zeros are no possible answer, so the lower bound below also shows that the call wrote its
    // outputs. The real limits depend on the machine running the test, hence only a bound and a
    // comparison of two reads.
    std::uint32_t t1 = 0, b1 = 0, t2 = 0, b2 = 0;
    fx.GetCacheConfig(t1, b1);
    fx.GetCacheConfig(t2, b2);
    EXPECT_GE(t1, 20000u);
    EXPECT_EQ(t1, t2);
    EXPECT_EQ(b1, b2);
}

// Loading by file name gives a real object even here, with one reference that the caller must
// release, while loading by script name gives null. Plays return the handle 0, which stands for no
// sound.
TEST(SoundInterface, TheSilentSystemsAnswerWithoutPlaying) {
    zCSoundSystemDummy silent;
    zCSoundFX* a = silent.LoadSoundFX("door.wav");
    zCSoundFX* b = silent.LoadSoundFX("door.wav");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b) << "a new silent effect on every load";
    EXPECT_EQ(a->GetRefCtr(), 1);
    EXPECT_EQ(a->GetNumChannels(), 0);
    EXPECT_EQ(a->GetPlayingTimeMSEC(), 0.0f);
    EXPECT_EQ(silent.LoadSoundFXScript("DOOR"), nullptr);
    EXPECT_EQ(silent.GetSFXParser(), nullptr);
    EXPECT_EQ(silent.PlaySound(a, 0), 0);
    EXPECT_EQ(silent.PlaySound(a, 1, 22050, 1.0f, 0.0f), 0);
    EXPECT_EQ(silent.PlaySound3D(a, nullptr, 0, nullptr), 0);
    EXPECT_EQ(silent.PlaySound3D("DOOR", nullptr, 0, nullptr), 0);
    zCSoundSystem::zTSound3DParams p;
    EXPECT_EQ(silent.GetSound3DProps(1, p), 0);
    EXPECT_EQ(silent.UpdateSound3D(1, nullptr), 0);
    EXPECT_EQ(silent.IsSoundActive(1), 0);
    EXPECT_EQ(silent.GetMasterVolume(), 1.0f);
    EXPECT_EQ(silent.GetCPULoad(), -1.0f);
    EXPECT_EQ(silent.GetReverbEnabled(), 1);
    EXPECT_EQ(silent.GetNumProvider(), 1);
    // One provider is counted but it has no name, so a caller listing providers has to expect
    // null.
    EXPECT_EQ(silent.GetProviderName(0), nullptr);
    EXPECT_EQ(silent.SetProvider(3), 1);
    a->Release();
    b->Release();

    zCMusicSys_Dummy music;
    zCMusicTheme* theme = music.LoadThemeByScript("SYS_MENU");
    zCMusicJingle* jingle = music.LoadJingle("j.sgt");
    ASSERT_NE(theme, nullptr);
    ASSERT_NE(jingle, nullptr);
    EXPECT_EQ(theme->IsActive(), 0);
    EXPECT_EQ(jingle->refCtr, 1);
    EXPECT_EQ(music.GetActiveTheme(), nullptr);
    music.SetVolume(0.25f);
    EXPECT_EQ(music.GetVolume(), 0.25f);
    // The theme is deleted outright, whereas the jingle is counted and goes with its last
    // reference.
    delete theme;
    jingle->Release();
}

} // namespace

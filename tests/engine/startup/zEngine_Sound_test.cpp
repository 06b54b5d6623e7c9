// The engine start-up's sound module on OpenAL's null output, in a scratch installation with
// the demo's sound script and waves: which sound and music systems the switches choose, the
// volume option, the sky's and the models' links into the sound system, and the shut-down.
#include <gtest/gtest.h>

#include "engine/startup/zEngine.h"
#include "engine/startup/zEngine_Sound.h"
#include "engine/window/zWin32.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/effects/zSky.h"
#include "engine/model/zModel.h"
#include "engine/model/zModelInstance.h"
#include "engine/sound/base/zMusic.h"
#include "engine/sound/zMusic_DM.h"
#include "engine/sound/zSndMSS.h"
#include "engine/world/zVob.h"
#include "platform/soundlib/soundlib_record.h"
#include "tests/engine/startup/startup_scripts.h"
#include "tests/support/testsupport.h"

#include <filesystem>
#include <string>
#include <typeinfo>

namespace {

class EngineSound : public ::testing::Test {
protected:
    testsupport::ScratchTree tree;
    zSTRING savedCommandLine;

    void SetUp() override {
        tree.root = testsupport::ScratchDir("engine-sound");
        tree.Write("paths.d", "const string DIR_SYSTEM = \"\\system\\\";\n"
                              "const string DIR_TEX = \"\\textures\\\";\n"
                              "const string DIR_COMPILED_TEXTURES = \"\\textures\\_compiled\\\";\n"
                              "const string DIR_SCRIPTS = \"\\scripts\\\";\n"
                              "const string DIR_COMPILED_SCRIPTS = \"\\scripts\\_compiled\\\";\n"
                              "const string DIR_SOUND = \"\\sound\\\";\n");
        for (const char* d : {"system", "textures/_compiled", "scripts/_compiled"})
            std::filesystem::create_directories(tree.Host(d));
        const std::string demo = std::string(KORVAD_SOURCE_DIR) + "/demo/data/";
        // the sound effects and the particle presets the start-up parses
        starttest::CopySystemScripts(tree);
        for (const char* f : {"DEFAULT.WAV", "STEP_1.WAV", "STEP_2.WAV", "STEP_3.WAV", "rain_01.wav"})
            tree.Write(std::string("sound/") + f, testsupport::ReadFileBytes(demo + "sound/" + f));
        zFILE::SetRootDirectory(zSTRING(tree.root.c_str()));
        savedCommandLine = sysCommandLine;
        zengineProgramPath = "/nowhere/bin/korvad";
        // the sound half of the program's links
        zTModelEventLink link;
        link.playSound = &zSound_PlayModelEvent;
        zCModel::S_SetEventLink(link);
        zerr.SetTarget(0);
        zerr.SetFilterLevel(-1);
        zerr.SetMessageBoxHandler(nullptr);
    }
    void TearDown() override {
        sysCommandLine = savedCommandLine;
        zengineProgramPath.clear();
        zCModel::S_SetEventLink(zTModelEventLink());
        zFILE::FlushDirectoryCache();
    }
};

TEST_F(EngineSound, TheSoundLibrarySystemStartsAndTheLinksPlayThroughIt) {
    sysCommandLine = "-zwindow -zres:320,240,32";
    ASSERT_EQ(zCEngine::Init(nullptr), 1);
    ASSERT_NE(zsound, nullptr);
    EXPECT_EQ(typeid(*zsound), typeid(zCSndSys_MSS));
    EXPECT_NE(dynamic_cast<zCMusicSys_DirectMusic*>(zmusic), nullptr)
        << "the music system, without themes here";

    // the volume option reaches the master volume
    zoptions->WriteReal(zOPT_SEC_SOUND, "soundVolume", 0.5f);
    EXPECT_EQ(zsound->GetMasterVolume(), 0.5f);

    // the sky's weather plays in 2D through the system
    zCSoundFX* rain = zsound->LoadSoundFX("rain_01.wav");
    ASSERT_NE(rain, nullptr);
    EXPECT_EQ(rain->GetObjectName(), "%RAIN_01.WAV");
    const zTSoundHandle h = zsound->PlaySound(rain, 0, -1, 0.5f, -2.0f);
    EXPECT_GT(h, 0);
    EXPECT_EQ(zsound->IsSoundActive(h), 1);
    int freq = 0;
    float vol = 0, pan = 0;
    zsound->GetSoundProps(h, freq, vol, pan);
    EXPECT_FLOAT_EQ(vol, 63.0f / 127.0f);
    zsound->StopSound(h);
    EXPECT_EQ(zsound->IsSoundActive(h), 0);
    rain->Release();

    // a model's sound event plays the script instance of its name at the vob
    const zTModelEventLink& link = zCModel::S_GetEventLink();
    ASSERT_NE(link.playSound, nullptr);
    zCModelAniEvent event;
    event.aniEventType = zMDL_EVENT_SOUND;
    event.resourceName = "STEP";
    auto* vob = new zCVob;
    EXPECT_GT(link.playSound(event, 0, vob, 0, 2500), 0);
    event.resourceName = "NO_SUCH_STEP";
    EXPECT_LT(link.playSound(event, 0, vob, 0, 2500), 0);

    zCEngine::Shutdown();
    EXPECT_EQ(zsound, nullptr);
    vob->Release();
}

TEST_F(EngineSound, SwitchesChooseTheSilentSystems) {
    sysCommandLine = "-zwindow -zres:320,240,32 -znosound -znomusic";
    ASSERT_EQ(zCEngine::Init(nullptr), 1);
    ASSERT_NE(zsound, nullptr);
    EXPECT_EQ(typeid(*zsound), typeid(zCSoundSystemDummy));
    ASSERT_NE(zmusic, nullptr);
    EXPECT_EQ(typeid(*zmusic), typeid(zCMusicSys_Dummy));
    EXPECT_EQ(zoptions->ReadBool(zOPT_SEC_SOUND, "soundEnabled", 1), 0);
    zCSoundFX* fx = zsound->LoadSoundFX("rain_01.wav");
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(zsound->PlaySound(fx, 0), 0);
    fx->Release();
    zCEngine::Shutdown();
    EXPECT_EQ(zsound, nullptr);
    EXPECT_EQ(zmusic, nullptr);
}

} // namespace

// The program's own start-up path on a copy of the demo installation: the hooks and links the
// program installs (oProgram_InstallHooks, as MainProg does) and the game manager's start-up,
// headless, on OpenAL's null output. The table of what the sound system fills, and the sound of
// a menu selection on the sound library's recording.
#include <gtest/gtest.h>

#include "app/oGameLink_Program.h"
#include "app/oGameManager.h"
#include "app/oProgramHooks.h"
#include "app/zEngine.h"
#include "app/zEngine_Sound.h"
#include "app/zWin32.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/effects/zSky.h"
#include "engine/model/zModelInstance.h"
#include "engine/sound/zSndMSS.h"
#include "engine/ui/zMenu.h"
#include "platform/soundlib/soundlib_record.h"
#include "tests/support/testsupport.h"

#include <filesystem>
#include <string>
#include <typeinfo>

// Mesa keeps memory of its own past exit: no leak checking in this binary.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

namespace {

class ProgramStartup : public ::testing::Test {
protected:
    std::string root;
    zSTRING savedCommandLine;
    CGameManager* manager = nullptr;

    void SetUp() override {
        root = testsupport::ScratchDir("program");
        const std::filesystem::path demo = std::filesystem::path(KORVAD_SOURCE_DIR) / "demo";
        std::filesystem::copy(demo, root, std::filesystem::copy_options::recursive);
        // a fresh installation: no settings or reports of earlier runs
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(root) / "system"))
            if (e.path().extension() != ".d") std::filesystem::remove_all(e.path());
        zFILE::SetRootDirectory(zSTRING(root.c_str()));
        savedCommandLine = sysCommandLine;
        zengineHooks = zTEngineHooks();
    }
    void TearDown() override {
        if (manager) {
            manager->Done();
            delete manager;
        }
        sysCommandLine = savedCommandLine;
        soundlib::SetRecording(false);
        soundlib::ClearRecords();
        zengineHooks = zTEngineHooks();
        zCSkySoundLink::S_SetActive(nullptr);
        zCModel::S_SetEventLink(zTModelEventLink());
        oCGameLink::S_SetActive(nullptr);
        zFILE::FlushDirectoryCache();
    }
    // What MainProg runs before its game manager's main loop; the ordered exit at the end.
    void Start(const char* commandLine) {
        sysCommandLine = commandLine;
        oProgram_InstallHooks();
        manager = new CGameManager;
        HWND none = nullptr;
        manager->Init(none);
    }
};

TEST_F(ProgramStartup, TheSoundSystemAndItsHooksAndLinksAreInstalled) {
    Start("-zres:320,240,32 -ZNOFASTEXIT");
    ASSERT_NE(zsound, nullptr);
    EXPECT_EQ(typeid(*zsound), typeid(zCSndSys_MSS));
    EXPECT_EQ(zengineHooks.startSound, &zSound_StartUp);
    EXPECT_EQ(zengineHooks.shutDownSound, &zSound_ShutDown);
    EXPECT_EQ(zengineHooks.setSoundVolume, &zSound_SetVolume);
    EXPECT_NE(typeid(zCSkySoundLink::S_Get()), typeid(zCSkySoundLink)) << "the sky's sound link";
    EXPECT_NE(zCModel::S_GetEventLink().playSound, nullptr) << "the models' sound events";
    EXPECT_EQ(typeid(oCGameLink::S_Get()), typeid(oCGameLinkProgram)) << "StopAllSounds and PlaySound2D";
    // the demo's sound script: its configuration and the menus' sounds
    EXPECT_EQ(zCActiveSnd::maxChannels, 32);
    ASSERT_NE(zCMenu::browseSnd, nullptr);
    ASSERT_NE(zCMenu::selectSnd, nullptr);
    ASSERT_NE(zCMenu::escSnd, nullptr);

    // a selection moving in the main menu sounds its wave
    zCMenu* main = zCMenu::Create("MENU_MAIN");
    ASSERT_NE(main, nullptr);
    soundlib::ClearRecords();
    soundlib::SetRecording(true);
    main->HandleEvent(0xD0); // down
    soundlib::SetRecording(false);
    main->Release();
    const std::vector<std::string> records = soundlib::Records();
    const std::string browse =
        std::to_string(testsupport::ReadFileBytes(root + "/data/sound/MENU_BROWSE.WAV").size());
    auto has = [&](const std::string& prefix, const std::string& part) {
        for (const std::string& r : records)
            if (r.rfind(prefix, 0) == 0 && r.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("AIL_set_sample_file", " " + browse + " ")) << "the browse wave";
    EXPECT_TRUE(has("AIL_start_sample", ""));
}

TEST_F(ProgramStartup, NoSoundGivesTheSilentSystem) {
    Start("-zres:320,240,32 -ZNOFASTEXIT -ZNOSOUND");
    ASSERT_NE(zsound, nullptr);
    EXPECT_EQ(typeid(*zsound), typeid(zCSoundSystemDummy));
    EXPECT_EQ(zCMenu::browseSnd, nullptr) << "the silent system has no script sounds";
    EXPECT_EQ(zoptions->ReadBool(zOPT_SEC_SOUND, "soundEnabled", 1), 0);
}

} // namespace

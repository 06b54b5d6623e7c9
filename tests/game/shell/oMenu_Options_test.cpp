// The options pages' built-ins on a fake mode list, device list and sound system: the offered
// resolutions, the choice texts, applying the video page with its fall-back, the performance
// presets, the apply sound and the music switch.
#include "game/shell/oMenu_Options.h"
#include "tests/game/shell/options_fixture.h"

namespace {

using shelltest::ShellTest;

// Runs the option built-ins against lists held in memory: a test fills the modes, devices, sound
// effects and option entries, calls a built-in, and then reads the returned text, the saved
// entries, the log, the mode switches and the played sounds. The fixture's objects are shared by
// the steps of a test, so a later step sees what an earlier one set. Tests that call Restart set
// the lists and entries they depend on after it.
class MenuOptions : public ShellTest {
public:
    void SetUp() override {
        ShellTest::SetUp();
        // The order matters: the resolution box lists the offered modes in this order, and
        // vidResIndex counts only those. Without the extended menu 640x480x16 and 800x600x24 drop
        // out, so index 0 is 800x600x16, index 1 is 1024x768x32 (position 3 here) and index 2 is
        // 1600x1200x32.
        rnd.modes = {Mode(640, 480, 16),   Mode(800, 600, 16),   Mode(800, 600, 24),   Mode(1024, 768, 32),
                     Mode(1280, 1024, 32), Mode(1920, 1200, 32), Mode(1600, 1200, 32), Mode(2048, 1536, 32)};
        rnd.devices = {"Primary display", "Second card"};
        snd.scriptEffects = {"MENU_APPLY", "TORCH_ENLIGHT"};
    }
    // The flag starts as false, so a true comes from the built-in. It is kept apart from the text
    // because a filled box can still have an empty text.
    std::string Text(const char* name, bool* filledOut = nullptr) {
        bool filled = false;
        const std::string t = oMenuChoiceBoxText(name, filled).ToStdString();
        if (filledOut) *filledOut = filled;
        return t;
    }
};

// Each mode is asked twice, with the extended menu off and on. Being 4:3 is not enough for the
// plain menu: 2048x1536x32 has that shape and still needs the extended one. Sizes below 800 or 600
// and depths of 8 or 24 bits fail in both.
TEST_F(MenuOptions, OfferedResolutions) {
    struct Case {
        int w, h, bpp;
        int plain, extended;
    };
    for (const Case& c : {Case{1024, 768, 32, 1, 1}, Case{1600, 1200, 16, 1, 1}, Case{800, 600, 16, 1, 1},
                          Case{1152, 864, 32, 1, 1}, Case{1280, 960, 32, 1, 1}, Case{1280, 1024, 32, 0, 1},
                          Case{1920, 1200, 32, 0, 1}, Case{1280, 720, 32, 0, 1}, Case{2048, 1536, 32, 0, 1},
                          Case{800, 600, 24, 0, 0}, Case{1024, 768, 8, 0, 0}, Case{640, 480, 16, 0, 0},
                          Case{799, 600, 32, 0, 0}, Case{800, 599, 32, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << c.bpp);
        // The previous case leaves the switch at 1, so it has to go back to 0 first.
        Set("INTERNAL", "extendedMenu", "0");
        EXPECT_EQ(VidIsResolutionValid(c.w, c.h, c.bpp), c.plain);
        Set("INTERNAL", "extendedMenu", "1");
        EXPECT_EQ(VidIsResolutionValid(c.w, c.h, c.bpp), c.extended);
    }
}

TEST_F(MenuOptions, ChoiceTextsJoinTheMachinesEntries) {
    bool filled = false;
    EXPECT_EQ(Text("MENUITEM_VID_RESOLUTION_CHOICE", &filled), "800x600x16|1024x768x32|1600x1200x32");
    EXPECT_TRUE(filled);
    // 1920x1200 stays ahead of 1600x1200: the text follows the machine's order and is not sorted
    // by size.
    Set("INTERNAL", "extendedMenu", "1");
    EXPECT_EQ(Text("MENUITEM_VID_RESOLUTION_CHOICE"),
              "800x600x16|1024x768x32|1280x1024x32|1920x1200x32|1600x1200x32|2048x1536x32");
    EXPECT_EQ(Text("MENUITEM_VID_DEVICE_CHOICE"), "Primary display|Second card");
    rnd.devices = {"Only"};
    EXPECT_EQ(Text("MENUITEM_VID_DEVICE_CHOICE"), "Only");
    // An empty mode list still counts as filled, with an empty text, unlike a box the function
    // does not handle.
    rnd.modes.clear();
    EXPECT_EQ(Text("MENUITEM_VID_RESOLUTION_CHOICE", &filled), "");
    EXPECT_TRUE(filled);

    // providers only where the sound system offers a choice
    snd.providers = {"Software", "Hardware 3D", "Surround"};
    EXPECT_EQ(Text("MENUITEM_AUDIO_PROVIDER_CHOICE", &filled), "");
    EXPECT_FALSE(filled);
    snd.providerChoice = 1;
    EXPECT_EQ(Text("MENUITEM_AUDIO_PROVIDER_CHOICE", &filled), "Software|Hardware 3D|Surround");
    EXPECT_TRUE(filled);
    zsound = nullptr;
    Text("MENUITEM_AUDIO_PROVIDER_CHOICE", &filled);
    EXPECT_FALSE(filled);

    Text("MENUITEM_SOMETHING_ELSE", &filled);
    EXPECT_FALSE(filled);
}

TEST_F(MenuOptions, VideoPageSwitchesToTheOfferedModeOfTheIndex) {
    // This is a position in the mode list, while vidResIndex counts offered modes.
    rnd.activeMode = 1; // 800x600x16
    Set("INTERNAL", "vidResIndex", "1");
    Apply_Options_Video();
    ASSERT_EQ(rnd.setModes.size(), 1u);
    // The recorded switch is a list position, so it is looked up. Had index 1 been used as a
    // position, the width would be 800.
    EXPECT_EQ(rnd.modes[static_cast<size_t>(rnd.setModes[0])].xdim, 1024);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->pixelWidth, 1024);
    EXPECT_EQ(Saved("VIDEO", "zVidResFullscreenX"), "1024");
    EXPECT_EQ(Saved("VIDEO", "zVidResFullscreenY"), "768");
    EXPECT_EQ(Saved("VIDEO", "zVidResFullscreenBPP"), "32");
    EXPECT_EQ(Logged("B: MENUE_APPLY_VIDEO"), 1);
    EXPECT_EQ(Logged("B: New Resolution: 1024 x 768 x 32"), 1);
    EXPECT_EQ(snd.played, std::vector<std::string>{"MENU_APPLY@0"});
}

// Choosing the running mode skips the switch, so no screen is made, but the entries are still
// written and the sound still plays.
TEST_F(MenuOptions, ModeAlreadyActiveStillWritesAndSounds) {
    rnd.activeMode = 3; // 1024x768x32, the offered index 1
    Set("INTERNAL", "vidResIndex", "1");
    Apply_Options_Video();
    EXPECT_TRUE(rnd.setModes.empty());
    EXPECT_EQ(screen, nullptr);
    EXPECT_EQ(Saved("VIDEO", "zVidResFullscreenX"), "1024");
    EXPECT_EQ(snd.played.size(), 1u);
}

TEST_F(MenuOptions, ForbiddenResolutionFallsBackTo800x600x16) {
    for (const char* index : {"3", "99", "-1"}) {
        SCOPED_TRACE(index);
        Restart();
        // Three of these modes are offered, with indices 0 to 2, so "3" is the first one past the
        // end. 800x600x16 sits at position 2 to show that the fall-back is found by its size and
        // not taken from the front.
        rnd.modes = {Mode(640, 480, 16), Mode(1024, 768, 32), Mode(800, 600, 16), Mode(1600, 1200, 32)};
        Set("INTERNAL", "vidResIndex", index);
        Apply_Options_Video();
        EXPECT_EQ(Logged("B: Forbidden Resolution: -1 x -1 x -1"), 1);
        EXPECT_EQ(Logged("B: New Resolution: 800 x 600 x 16"), 1);
        EXPECT_EQ(Saved("VIDEO", "zVidResFullscreenX"), "800");
        EXPECT_EQ(Saved("VIDEO", "zVidResFullscreenY"), "600");
        EXPECT_EQ(Saved("VIDEO", "zVidResFullscreenBPP"), "16");
        ASSERT_EQ(rnd.setModes.size(), 1u);
        EXPECT_EQ(rnd.setModes[0], 2);
    }
    // no mode at all
    Restart();
    // With nothing to switch to, the fall-back values are still saved.
    rnd.modes.clear();
    Apply_Options_Video();
    EXPECT_EQ(Logged("B: Forbidden Resolution: -1 x -1 x -1"), 1);
    EXPECT_EQ(Saved("VIDEO", "zVidResFullscreenBPP"), "16");
}

// The entries start at 9 and 1, so a preset that changes nothing can be told apart. Index 0 and
// index 4, past the last preset, leave both as they were; 1, 2 and 3 set the sight to 2, 3 and 4,
// and index 1 also turns the music off.
TEST_F(MenuOptions, PerformancePresetsByIndex) {
    struct Case {
        const char* index;
        const char* sight;
        const char* music;
    };
    for (const Case& c : {Case{"0", "9", "1"}, Case{"1", "2", "0"}, Case{"2", "3", "1"}, Case{"3", "4", "1"},
                          Case{"4", "9", "1"}}) {
        SCOPED_TRACE(c.index);
        Restart();
        snd.scriptEffects = {"MENU_APPLY"};
        Set("PERFORMANCE", "sightValue", "9");
        Set("SOUND", "musicEnabled", "1");
        Set("INTERNAL", "perfQualityIndex", c.index);
        Apply_Options_Performance();
        EXPECT_EQ(Saved("PERFORMANCE", "sightValue"), c.sight);
        EXPECT_EQ(Saved("SOUND", "musicEnabled"), c.music);
        // the machine is scored whatever the index
        EXPECT_EQ(Logged("B: SYS: Scoring your system ..."), 1);
        EXPECT_EQ(snd.played.size(), 1u);
    }
}

// The sound falls back step by step: MENU_APPLY, then TORCH_ENLIGHT, then silence when neither
// effect exists. The log line does not depend on the sound, so four calls leave four lines.
TEST_F(MenuOptions, ApplySoundAndPageLogs) {
    struct Case {
        int (*apply)();
        const char* title;
    };
    for (const Case& c : {Case{&Apply_Options_Audio, "B: MENUE_APPLY_AUDIO"},
                          Case{&Apply_Options_Game, "B: MENUE_APPLY_GAME"},
                          Case{&Apply_Options_Controls, "B: MENUE_APPLY_CONTROLS"}}) {
        SCOPED_TRACE(c.title);
        Restart();
        snd.scriptEffects = {"MENU_APPLY", "TORCH_ENLIGHT"};
        c.apply();
        EXPECT_EQ(Logged(c.title), 1);
        EXPECT_EQ(snd.played, std::vector<std::string>{"MENU_APPLY@0"});
        snd.scriptEffects = {"TORCH_ENLIGHT"};
        c.apply();
        EXPECT_EQ(snd.played.back(), "TORCH_ENLIGHT@0");
        snd.scriptEffects.clear();
        c.apply();
        // Still two from the first two calls: the third found no effect to play.
        EXPECT_EQ(snd.played.size(), 2u);
        zsound = nullptr;
        c.apply();
        EXPECT_EQ(Logged(c.title), 4);
    }
}

// The handler hangs on musicEnabled alone, so both volumes are set before the switch is written
// and are read when it changes.
TEST_F(MenuOptions, MusicSwitchAndClampedVolumes) {
    options.InsertChangeHandler("SOUND", "musicEnabled", &ChangeMusicEnabled);
    Set("SOUND", "soundVolume", "1.7");
    Set("SOUND", "musicVolume", "-0.2");
    // This first write logs one "Turned ON", which is why the count further down is 2.
    Set("SOUND", "musicEnabled", "1");
    Set("SOUND", "musicEnabled", "0");
    EXPECT_EQ(game.disableMusic.back(), 1);
    EXPECT_EQ(game.autochange.back(), 0);
    EXPECT_EQ(Logged("B: MUSIC: Turned OFF"), 1);
    // 1.7 is clamped to 1 and -0.2 to 0.
    EXPECT_EQ(soundVolumes.back(), 1.0f);
    EXPECT_EQ(musicVolumes.back(), 0.0f);

    Set("SOUND", "soundVolume", "0.25");
    Set("SOUND", "musicVolume", "0.5");
    Set("SOUND", "musicEnabled", "1");
    EXPECT_EQ(game.disableMusic.back(), 0);
    EXPECT_EQ(game.autochange.back(), 1);
    EXPECT_EQ(Logged("B: MUSIC: Turned ON"), 2);
    EXPECT_EQ(soundVolumes.back(), 0.25f);
    EXPECT_EQ(musicVolumes.back(), 0.5f);

    // without a music system the music volume goes nowhere; without sound nor the sound volume
    game.music = false;
    zsound = nullptr;
    // The counts are taken before the switch, since the last recorded volumes would look the same
    // whether or not a new one was added.
    const size_t sounds = soundVolumes.size(), musics = musicVolumes.size();
    Set("SOUND", "musicEnabled", "0");
    EXPECT_EQ(soundVolumes.size(), sounds);
    EXPECT_EQ(musicVolumes.size(), musics);
    EXPECT_EQ(game.disableMusic.back(), 1);
}

} // namespace

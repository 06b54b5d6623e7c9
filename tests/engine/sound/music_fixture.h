/*
 * Each test starts with a music system that has just loaded its scripts and ends with the global
 * state put back. Time stands still until a test moves it, and moving it also lets the library do
 * what has come due, so starts and ends can be checked to the exact second. What the system did is
 * read from the recorded calls, which are used up by reading. A derived fixture changes the
 * scripts or leaves out the default segment before the set-up runs.
 */
#pragma once
// The music system's tests: a scratch installation with the demo's music classes, the test's
// themes and jingles, segment files with tone streams, the music library's calls recorded on a
// clock the test moves, and the captured log.
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/script/zParser.h"
#include "engine/sound/zMusic_DM.h"
#include "platform/dmusic/dmusic.h"
#include "tests/platform/soundlib/wave_images.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace musictest {

// Tempo 120 in 4/4: a beat is 0.5 s, a measure 2 s.
inline const char* const kInstances = R"(
instance musicSysConfig (C_MUSICSYS_CFG) { volume = 0.5; };
instance CAMP_DAY_STD (C_MUSICTHEME) { file = "camp.sgt"; transType = 2; transSubType = 3; reverbMix = -10; reverbTime = 3000; };
instance CAMP_NGT_STD (C_MUSICTHEME) { file = "night.sgt"; transType = 1; transSubType = 1; };
instance CAMP_DAY_FGT (C_MUSICTHEME) { file = "fight.sgt"; transType = 4; transSubType = 2; };
instance LOST_THEME (C_MUSICTHEME) { file = "nowhere.sgt"; transType = 2; };
instance BROKEN_THEME (C_MUSICTHEME) { file = "broken.sgt"; transType = 2; };
instance JINGLE_A (C_MUSICJINGLE) { name = "HEY"; transSubType = 2; };
instance JINGLE_NONE (C_MUSICJINGLE) { name = "NOSUCHMOTIF"; };
)";

struct MusicTest : ::testing::Test {
    std::string root;
    std::vector<std::string> lines;
    double now = 0;
    // Counts calls of the exit handler in place of ending the process; a test fails at the end if
    // there was one.
    int fatals = 0;
    zCMusicSys_DirectMusic* music = nullptr;
    // Has to be changed before SetUp, which is where the default segment is written or left out.
    bool withDefault = true;

    // Called from SetUp, so an override takes effect before the music system reads its scripts.
    virtual std::string Instances() const { return kInstances; }
    // The cache is flushed so that a file added after a directory was first looked at can still be
    // found.
    void Write(const std::string& rel, const std::string& bytes) {
        testsupport::ScratchTree{root}.Write(rel, bytes);
        zFILE::FlushDirectoryCache();
    }
    // A measure lasts beats * 60 / tempo seconds: 2 s for camp and fight, 3 s for night (3 * 60 /
    // 60) and 2.4 s for the default.
    static std::string Segment(int tempo, int beats, const std::string& band) {
        return "tempo " + std::to_string(tempo) + "\nbeats " + std::to_string(beats) + "\nband " + band +
               "\nmotif HEY hey   # the jingle\n";
    }
    void SetUp() override {
        root = testsupport::ScratchDir("music");
        zFILE::SetRootDirectory(zSTRING(root));
        zoptions = new zCOption();
        zoptions->SetDirString(DIR_SCRIPTS, "\\SCRIPTS\\");
        zoptions->SetDirString(DIR_COMPILED_SCRIPTS, "\\SCRIPTS\\_COMPILED\\");
        zoptions->SetDirString(DIR_MUSIC, "\\MUSIC\\");
        std::filesystem::create_directories(root + "/SCRIPTS/_COMPILED");
        Write("SCRIPTS/SYSTEM/MUSIC/MUSICCLASS.D",
              testsupport::ReadFileBytes(std::string(KORVAD_SOURCE_DIR) +
                                         "/demo/data/scripts/system/music/musicclass.d"));
        Write("SCRIPTS/SYSTEM/MUSIC/MUSICINST.D", Instances());
        // The class file is listed first, because the instances refer to its classes.
        Write("SCRIPTS/SYSTEM/MUSIC.SRC", "MUSIC\\MUSICCLASS.D\nMUSIC\\MUSICINST.D\n");
        Write("MUSIC/CAMP.SGT", Segment(120, 4, "CAMP_BAND"));
        Write("MUSIC/CAMP.WAV", wavetest::Tone(22050, 22050, 440));
        // The theme names just night.sgt, so the file has to be found in a subdirectory. A jingle
        // stream of the same name lies next to it and in the main directory.
        Write("MUSIC/SUB/NIGHT.SGT", Segment(60, 3, "CAMP_BAND"));
        Write("MUSIC/SUB/NIGHT.WAV", wavetest::Tone(22050, 22050, 330));
        Write("MUSIC/SUB/HEY.WAV", wavetest::Tone(22050, 5512, 1320));
        Write("MUSIC/FIGHT.SGT", Segment(120, 4, "FIGHT_BAND"));
        Write("MUSIC/FIGHT.WAV", wavetest::Tone(22050, 22050, 550));
        Write("MUSIC/HEY.WAV", wavetest::Tone(22050, 5512, 1320));
        // The tempo is not a number, so BROKEN_THEME has a file that exists but cannot be used,
        // while LOST_THEME names one that is not written here.
        Write("MUSIC/BROKEN.SGT", "tempo fast\n");
        if (withDefault) {
            Write("MUSIC/DEFAULT.SGT", Segment(100, 4, "CAMP_BAND"));
            Write("MUSIC/DEFAULT.WAV", wavetest::Tone(22050, 11025, 262));
        }
        zerr.SetTarget(0);
        zerr.SetFilterLevel(10);
        zerr.SetLineListener([this](const zSTRING& l) { lines.push_back(l.ToStdString()); });
        zerr.SetExitHandler([this] { ++fatals; });
        // The clock and the recording are in place before the music system is created, so it runs
        // on the test's time from the start.
        dmusic::SetClock([this] { return now; });
        dmusic::ClearRecords();
        dmusic::SetRecording(true);
        zCMusicSystem::DisableMusicSystem(0);
        music = new zCMusicSys_DirectMusic;
        zmusic = music;
        // Drops the calls made during construction; a test sees only what it caused itself.
        dmusic::ClearRecords();
    }
    void TearDown() override {
        // The global pointer is cleared before the object goes, so nothing can reach it in
        // between.
        zmusic = nullptr;
        delete music;
        dmusic::SetRecording(false);
        dmusic::ClearRecords();
        // The clock, like the listener and the exit handler, refers to this fixture and must be
        // removed before the fixture is destroyed. The music system is deleted first, while they
        // still work.
        dmusic::SetClock(nullptr);
        zerr.SetLineListener(nullptr);
        zerr.SetExitHandler(nullptr);
        zerr.SetFilterLevel(-1);
        delete zoptions;
        zoptions = nullptr;
        // Checked last, so that a fatal error while the music system is deleted counts too.
        EXPECT_EQ(fatals, 0);
    }
    // Moves the clock and lets the library start and end what is due.
    void At(double t) {
        now = t;
        dmusic::Pump();
    }
    // The records since the last call that contain part.
    std::vector<std::string> Calls(const std::string& part = "") {
        // The other records are dropped as well, not only the matching ones. To look at one
        // stretch of time in several ways, take them once without an argument and use Filter on
        // the result.
        std::vector<std::string> out;
        for (const std::string& r : dmusic::Records())
            if (r.find(part) != std::string::npos) out.push_back(r);
        dmusic::ClearRecords();
        return out;
    }
    static std::vector<std::string> Filter(const std::vector<std::string>& calls, const std::string& part) {
        std::vector<std::string> out;
        for (const std::string& r : calls)
            if (r.find(part) != std::string::npos) out.push_back(r);
        return out;
    }
    int Logged(const std::string& part) const { return testsupport::CountContaining(lines, part); }
    std::string Active() const {
        // Empty when no theme is active, so a test can compare the result without checking for
        // null.
        return music->GetActiveTheme() ? music->GetActiveTheme()->name.ToStdString() : std::string();
    }
};

} // namespace musictest

// The music system on the music library's recording: theme transitions and their boundaries,
// the default segment and the refusals, jingles over the theme, mute, volume, the disabled
// system, the channel blocks and the console.
#include "engine/ui/zConsole.h"
#include "platform/dmusic/dmusic_decode.h"
#include "tests/engine/sound/music_fixture.h"

#include <algorithm>
#include <cstdlib>

#include <tuple>

namespace {

using musictest::MusicTest;

// Both functions are static, so no music system is started here. The types 8 and -1 lie outside
// the table and give a groove, as 0 does.
TEST(MusicTables, TypesBecomeCommandsAndSubtypesBoundaries) {
    const std::vector<std::pair<int, int>> commands = {
        {0, dmusic::COMMAND_GROOVE}, {1, dmusic::COMMAND_NONE},        {2, dmusic::COMMAND_GROOVE},
        {3, dmusic::COMMAND_FILL},   {4, dmusic::COMMAND_BREAK},       {5, dmusic::COMMAND_INTRO},
        {6, dmusic::COMMAND_END},    {7, dmusic::COMMAND_ENDANDINTRO}, {8, dmusic::COMMAND_GROOVE},
        {-1, dmusic::COMMAND_GROOVE}};
    for (auto [type, command] : commands)
        EXPECT_EQ(zCMusicSys_DirectMusic::TransitionCommand(type), command) << type;
    // Each entry holds the subtype, the boundary when the flag is true and the one when it is
    // false. Only subtype 1 tells the two apart; 0 and the unknown 9 both give the default.
    const std::vector<std::tuple<int, int, int>> boundaries = {
        {1, dmusic::BOUNDARY_GRID, dmusic::BOUNDARY_IMMEDIATE},
        {2, dmusic::BOUNDARY_BEAT, dmusic::BOUNDARY_BEAT},
        {3, dmusic::BOUNDARY_MEASURE, dmusic::BOUNDARY_MEASURE},
        {0, dmusic::BOUNDARY_DEFAULT, dmusic::BOUNDARY_DEFAULT},
        {9, dmusic::BOUNDARY_DEFAULT, dmusic::BOUNDARY_DEFAULT}};
    for (auto [sub, primary, composed] : boundaries) {
        EXPECT_EQ(zCMusicSys_DirectMusic::Boundary(sub, true), primary) << sub;
        EXPECT_EQ(zCMusicSys_DirectMusic::Boundary(sub, false), composed) << sub;
    }
}

TEST_F(MusicTest, StartUpSetsThePortTheChannelsTheReverbAndTheVolume) {
    // the fixture's system started before recording was read: start a second time
    zmusic = nullptr;
    // The global is cleared first so that it never points to a deleted system. The Calls after the
    // delete discards the records of the first system and its shutdown, leaving only those of the
    // second start.
    delete music;
    Calls();
    music = new zCMusicSys_DirectMusic;
    zmusic = music;
    const std::vector<std::string> calls = Calls();
    auto has = [&](const std::string& r) { return std::find(calls.begin(), calls.end(), r) != calls.end(); };
    EXPECT_TRUE(has("Performance::CreatePort voices 64 groups 2 reverb"));
    EXPECT_TRUE(has("Performance::AssignPChannelBlock 0 1"));
    EXPECT_TRUE(has("Performance::AssignPChannelBlock 1 2"));
    EXPECT_TRUE(has("Port::SetReverb 0.000 -45.000 9000.000 0.001"));
    // The volume maps linearly onto 0 to -3334, so 0.5 gives -3334 * (1 - 0.5) = -1667.
    EXPECT_TRUE(has("Performance::SetMasterVolume -1667")); // musicSysConfig's 0.5
    EXPECT_FLOAT_EQ(music->GetVolume(), 0.5f);

    // [ENGINE] zMusic16ChannelsOnly: block 0 alone
    zoptions->WriteBool(zOPT_SEC_ENGINE, "zMusic16ChannelsOnly", 1);
    // The option was written before this restart, so the new system finds it while it sets up its
    // channels.
    zmusic = nullptr;
    delete music;
    Calls();
    music = new zCMusicSys_DirectMusic;
    zmusic = music;
    EXPECT_EQ(Calls("AssignPChannelBlock"),
              (std::vector<std::string>{"Performance::AssignPChannelBlock 0 1"}));
}

TEST_F(MusicTest, ThemesChangeWithTheirTransitionAtTheirBoundary) {
    int done = -1;
    // The name is given in lower case and comes back from Active in upper case: the lookup ignores
    // case.
    music->PlayThemeByScript("camp_day_std", 0, &done);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Active(), "CAMP_DAY_STD");
    const std::vector<std::string> first = Calls();
    // The boundary is a measure, yet the time is 0.000: with nothing playing there is no measure
    // to wait for.
    EXPECT_EQ(Filter(first, "AutoTransition"),
              (std::vector<std::string>{"Composer::AutoTransition CAMP groove measure at 0.000"}));
    EXPECT_EQ(Filter(first, "Port::SetReverb"),
              (std::vector<std::string>{"Port::SetReverb 0.000 -10.000 3000.000 0.001"}));

    // the active theme again, by name or by another object: nothing restarts
    music->PlayThemeByScript("CAMP_DAY_STD", 1, &done);
    // Loading the theme that is already active hands back the same object, so comparing pointers
    // is enough to see that nothing was replaced.
    zCMusicTheme* same = music->LoadThemeByScript("CAMP_DAY_STD");
    EXPECT_EQ(same, music->GetActiveTheme());
    EXPECT_TRUE(Calls("Composer").empty());

    struct Case {
        double t;
        const char* theme;
        int manipulate;
        const char* call;
    };
    // The cases build on each other: each one leaves the music that the next one changes. The camp
    // has a beat every half second, so a request at 1.3 takes effect at 1.500. The night starts at
    // 2.625 with measures of three seconds, so a request at 4.2 waits until 2.625 + 3 = 5.625.
    const std::vector<Case> cases = {
        // the theme's own break on the next beat
        {1.3, "CAMP_DAY_FGT", 0, "Composer::AutoTransition FIGHT break beat at 1.500"},
        // manipulate 2: no transition, on the theme's own grid (a quarter beat of the fight)
        {2.6, "CAMP_NGT_STD", 2, "Performance::PlaySegment NIGHT primary grid at 2.625"},
        // manipulate 1: an end on the measure (three beats at 60)
        {4.2, "CAMP_DAY_STD", 1, "Composer::AutoTransition CAMP end measure at 5.625"},
    };
    for (const Case& c : cases) {
        At(c.t);
        // Discards what happened while the clock moved up to this case, so that the first record
        // below answers this request.
        Calls();
        music->PlayThemeByScript(c.theme, c.manipulate, nullptr);
        // Keeps only the records that carry a time. Further ones may follow the request, so just
        // the first is compared.
        const std::vector<std::string> calls = Calls(" at ");
        ASSERT_FALSE(calls.empty()) << c.theme;
        EXPECT_EQ(calls[0], c.call);
        EXPECT_EQ(Active(), c.theme);
    }
    // the end lets the night fade out over its measure before the camp starts
    At(7.0);
    EXPECT_TRUE(Calls("start").empty());
    At(8.7);
    EXPECT_EQ(Calls(" at "), (std::vector<std::string>{"end NIGHT at 8.625", "start CAMP primary at 8.625"}));
}

TEST_F(MusicTest, MissingSegmentsFallBackAndUnknownNamesLeaveTheMusicPlaying) {
    music->PlayThemeByScript("CAMP_DAY_STD", 0, nullptr);
    // Starting from -1 shows that the call itself wrote the result, be it 0 or 1.
    int done = -1;
    // no such file: DEFAULT.SGT with a warning
    music->PlayThemeByScript("LOST_THEME", 0, &done);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Logged("could not load segment: NOWHERE.SGT, using default segment"), 1);
    EXPECT_EQ(Active(), "LOST_THEME");
    // Fetching the records here also empties them, so the check for AutoTransition further down
    // covers just the two refused requests that follow.
    EXPECT_EQ(Calls("AutoTransition DEFAULT").size(), 1u);
    // a segment the loader cannot read: a warning, no theme
    music->PlayThemeByScript("BROKEN_THEME", 0, &done);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(
        Logged("could not get object BROKEN_THEME with filename BROKEN.SGT error: DMUS_E_LOADER_FAILEDOPEN"),
        1);
    // an unknown name: a warning and nothing else
    music->PlayThemeByScript("NO_SUCH_THEME", 0, &done);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(Logged("Unknown Theme ID: NO_SUCH_THEME"), 1);
    // Both refusals leave the last theme that could be loaded active, here the one that plays the
    // default segment.
    EXPECT_EQ(Active(), "LOST_THEME");
    EXPECT_TRUE(Calls("AutoTransition").empty());
    EXPECT_EQ(music->LoadJingleByScript("NO_SUCH_JINGLE"), nullptr);
    EXPECT_EQ(Logged("Unknown Jingle ID: NO_SUCH_JINGLE"), 1);
}

TEST_F(MusicTest, NamesOfAnotherClassAreUnknownAndWriteOverNothing) {
    music->PlayThemeByScript("CAMP_DAY_STD", 0, nullptr);
    Calls("");
    // The volume and the theme are noted beforehand because these are what a mix-up would change:
    // the configuration carries a volume, and the theme's fields could be filled from an instance
    // of another class.
    const float volume = music->GetVolume();
    const auto* theme = music->GetActiveTheme();
    int done = -1;
    // the music system's own configuration, and a jingle, asked for as a theme
    for (const char* name : {"MUSICSYSCONFIG", "JINGLE_A"}) {
        music->PlayThemeByScript(name, 0, &done);
        EXPECT_EQ(done, 0) << name;
        // Checked before LoadThemeByScript asks for the same name, so the message has been logged
        // once.
        EXPECT_EQ(Logged(std::string("Unknown Theme ID: ") + name), 1) << name;
        EXPECT_EQ(music->LoadThemeByScript(name), nullptr) << name;
    }
    // the configuration and a theme, asked for as a jingle
    for (const char* name : {"MUSICSYSCONFIG", "CAMP_DAY_STD"}) {
        EXPECT_EQ(music->LoadJingleByScript(name), nullptr) << name;
        EXPECT_EQ(music->PlayJingleByScript(name), 0) << name;
        // Here both the load and the play have already been refused, each with its own message,
        // hence 2.
        EXPECT_EQ(Logged(std::string("Unknown Jingle ID: ") + name), 2) << name;
    }
    EXPECT_EQ(music->GetActiveTheme(), theme);
    EXPECT_EQ(Active(), "CAMP_DAY_STD");
    // The theme object must be unchanged inside as well, not merely still be the active one.
    EXPECT_EQ(theme->fileName, "camp.sgt");
    EXPECT_EQ(music->GetVolume(), volume);
    const std::vector<std::string> calls = Calls();
    EXPECT_TRUE(Filter(calls, "PlaySegment").empty());
    EXPECT_TRUE(Filter(calls, "AutoTransition").empty());
}

TEST_F(MusicTest, AMonoStreamPlaysAtItsOwnLevelOnBothSpeakers) {
    // the same tone as one channel and as two
    Write("MUSIC/MONO.WAV", wavetest::Tone(22050, 4410, 440, 0.5f, 1));
    Write("MUSIC/STEREO.WAV", wavetest::Tone(22050, 4410, 440, 0.5f, 2));
    // Returns the highest level on each side. The decoder delivers interleaved pairs even for a
    // mono file, so even positions are left and odd ones right; the loop stops before an
    // incomplete pair.
    const auto peaks = [&](const char* name) {
        std::vector<std::int16_t> pcm;
        std::string problem;
        EXPECT_TRUE(dmusic::DecodeAudioFile(root + "/MUSIC/" + name, 22050, pcm, problem)) << problem;
        int left = 0, right = 0;
        for (std::size_t i = 0; i + 1 < pcm.size(); i += 2) {
            // Widened to int before abs, because -32768 has no positive counterpart in 16 bits.
            left = std::max(left, std::abs(int(pcm[i])));
            right = std::max(right, std::abs(int(pcm[i + 1])));
        }
        return std::pair(left, right);
    };
    const auto [monoLeft, monoRight] = peaks("MONO.WAV");
    const auto [stereoLeft, stereoRight] = peaks("STEREO.WAV");
    // Half of full scale is about 16383, so this shows that the tone is really there; two silent
    // results would otherwise agree as well. The tolerance of 1 below leaves room for rounding.
    EXPECT_GT(stereoLeft, 16000);
    EXPECT_NEAR(monoLeft, stereoLeft, 1);
    EXPECT_NEAR(monoRight, stereoRight, 1);
}

// An MPEG audio stream names its channels in every frame: silent frames whose channels go from
// two to one and back by turns after the first two frames (48 kHz, 128 kbit/s, 384 samples a
// frame) decode as a whole, each frame converted as it comes.
TEST_F(MusicTest, AStreamThatChangesItsChannelsDecodesFrameByFrame) {
    std::string mpeg;
    constexpr int kFrames = 100;
    for (int f = 0; f < kFrames; ++f) {
        // Frames 0 to 2 have two channels; after that the odd ones, from 3 to 99, have one and the
        // even ones two.
        const char header[4] = {char(0xFF), char(0xFF), char(0x44), char(f > 1 && f % 2 ? 0xC0 : 0x00)};
        mpeg.append(header, 4);
        // A frame lasts 384 / 48000 s = 8 ms, which at 128 kbit/s is 1024 bits or 128 bytes: the 4
        // of the header and these 124.
        mpeg.append(124, '\0'); // no bits allocated: silence
    }
    Write("MUSIC/TURNS.WAV", mpeg);
    std::vector<std::int16_t> pcm;
    std::string problem;
    ASSERT_TRUE(dmusic::DecodeAudioFile(root + "/MUSIC/TURNS.WAV", 22050, pcm, problem)) << problem;
    // The output is in pairs, so half its size is the number of sample frames. 100 frames of 8 ms
    // make 0.8 s, with two frames (16 ms) of tolerance. One-channel frames that were not widened
    // to pairs would shorten the result to about 0.6 s.
    const double seconds = double(pcm.size() / 2) / 22050;
    EXPECT_NEAR(seconds, kFrames * 384 / 48000.0, 384 / 48000.0 * 2);
    for (std::int16_t v : pcm)
        ASSERT_EQ(v, 0);
}

struct MusicWithoutDefault : MusicTest {
    void SetUp() override {
        // Has to be set before the base SetUp runs, since that is where the installation and the
        // system are made.
        withDefault = false;
        MusicTest::SetUp();
    }
};

// The same request succeeds in the test with the default segment present; here the theme is
// refused and none becomes active.
TEST_F(MusicWithoutDefault, AMissingSegmentWithoutTheDefaultIsAWarning) {
    int done = -1;
    music->PlayThemeByScript("LOST_THEME", 0, &done);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(Logged("LoadThemeByScript):file not found: NOWHERE.SGT"), 1);
    EXPECT_EQ(music->GetActiveTheme(), nullptr);
}

TEST_F(MusicTest, JinglesPlayOverTheThemeAndCountTheirReferences) {
    // A jingle needs a theme to play over, so without one it is refused with a message and nothing
    // is sent to the performance.
    EXPECT_EQ(music->PlayJingleByScript("JINGLE_A"), 0);
    EXPECT_EQ(Logged("PlayJingleByScript): No active Theme!"), 1);
    EXPECT_TRUE(Calls("secondary").empty());

    music->PlayThemeByScript("CAMP_DAY_STD", 0, nullptr);
    At(0.7);
    music->PlayJingleByScript("JINGLE_A");
    // The jingle's own subtype is 2, the beat. With a beat every half second, a request at 0.7
    // starts it at 1.000.
    EXPECT_EQ(Calls("PlaySegment"),
              (std::vector<std::string>{"Performance::PlaySegment HEY secondary beat at 1.000"}));
    At(1.1);
    // The jingle is over at 1.25, but the end is only noticed when the clock is next moved, so the
    // record says 1.400.
    At(1.4); // a quarter second of jingle
    EXPECT_EQ(Calls(" at "), (std::vector<std::string>{"start HEY secondary at 1.000", "end HEY at 1.400"}));

    music->PlayJingleByScript("JINGLE_NONE");
    EXPECT_EQ(Logged("PlayJingle): No such motif: NOSUCHMOTIF"), 1);

    // a jingle lives while it is referenced
    zCMusicJingle* jingle = music->LoadJingleByScript("jingle_a");
    ASSERT_NE(jingle, nullptr);
    EXPECT_EQ(jingle->name, "JINGLE_A");
    EXPECT_EQ(jingle->motifName, "HEY");
    EXPECT_EQ(jingle->transSubType, 2);
    jingle->AddRef();
    // Back to the single reference that LoadJingleByScript gave the caller.
    EXPECT_EQ(jingle->Release(), 1);
    float volume = 1;
    // Overrides the jingle's own beat. At 1.4 the next beat would be 1.500 too, so it is the word
    // grid in the record that shows which value was used.
    int sub = 1; // the caller's immediately: on the grid
    music->PlayJingle(jingle, volume, sub);
    EXPECT_EQ(Calls("PlaySegment"),
              (std::vector<std::string>{"Performance::PlaySegment HEY secondary grid at 1.500"}));
    // That was the last reference, so the pointer must not be used after this line.
    EXPECT_EQ(jingle->Release(), 0);
}

TEST_F(MusicTest, MutingStopsAndUnmutingResumesTheThemeOnTheMeasure) {
    music->PlayThemeByScript("CAMP_DAY_STD", 0, nullptr);
    EXPECT_EQ(Calls("Band::"), (std::vector<std::string>{"Band::Download CAMP_BAND"}));
    At(3.0);
    // Mute is a toggle: this call silences the music and the same call further down brings it
    // back.
    music->Mute();
    EXPECT_TRUE(music->IsMuted());
    EXPECT_EQ(Calls("Band::Unload").size(), 1u);
    At(3.2);
    // Reads the records directly, without a filter, so that a call of any kind would show. The
    // fetch above had emptied them.
    EXPECT_EQ(dmusic::Records().size(), 0u); // nothing plays
    music->Mute();
    EXPECT_FALSE(music->IsMuted());
    const std::vector<std::string> back = Calls();
    EXPECT_EQ(Filter(back, "Band::Download").size(), 1u);
    // no music runs: the theme comes back at once
    EXPECT_EQ(Filter(back, "AutoTransition"),
              (std::vector<std::string>{"Composer::AutoTransition CAMP groove measure at 3.200"}));
    EXPECT_EQ(Active(), "CAMP_DAY_STD");

    // a second band is downloaded before the first goes
    music->PlayThemeByScript("CAMP_DAY_FGT", 0, nullptr);
    // The comparison depends on the order: the new band has to come before the old one is given
    // up.
    EXPECT_EQ(Calls("Band::"),
              (std::vector<std::string>{"Band::Download FIGHT_BAND", "Band::Unload CAMP_BAND"}));
}

TEST_F(MusicTest, VolumeIsHundredthsOfADecibelAndDisablingIgnoresThemes) {
    // The expected values follow -3334 * (1 - v) with the fraction cut off: 0.25 gives -2500.5 and
    // so -2500.
    const std::vector<std::pair<float, std::string>> volumes = {
        {1.0f, "Performance::SetMasterVolume 0"},
        {0.0f, "Performance::SetMasterVolume -3334"},
        {0.25f, "Performance::SetMasterVolume -2500"}};
    for (auto [v, call] : volumes) {
        music->SetVolume(v);
        EXPECT_EQ(Calls("SetMasterVolume"), (std::vector<std::string>{call}));
        EXPECT_FLOAT_EQ(music->GetVolume(), v);
    }

    music->PlayThemeByScript("CAMP_DAY_STD", 0, nullptr);
    // A static switch, not a property of this one system, so it is turned back on before the test
    // ends. While it is on, playing is ignored and loading returns null.
    zCMusicSystem::DisableMusicSystem(1);
    EXPECT_EQ(music->GetActiveTheme(), nullptr); // stopped
    music->PlayThemeByScript("CAMP_DAY_FGT", 0, nullptr);
    EXPECT_EQ(music->LoadThemeByScript("CAMP_DAY_FGT"), nullptr);
    EXPECT_EQ(music->LoadJingleByScript("JINGLE_A"), nullptr);
    EXPECT_EQ(music->GetActiveTheme(), nullptr);
    zCMusicSystem::DisableMusicSystem(0);
    // The theme refused a moment ago is asked for again and now plays.
    music->PlayThemeByScript("CAMP_DAY_FGT", 0, nullptr);
    EXPECT_EQ(Active(), "CAMP_DAY_FGT");
}

TEST_F(MusicTest, TheConsolePlaysKnownNamesAndRepliesForTheOthers) {
    // The lines run in this order on one system: the first starts the theme that the jingle needs,
    // and the last mutes the music, which is checked after the loop.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"play theme camp_day_std", "now playing theme CAMP_DAY_STD"},
        {"PLAY THEME NOTHEME", "theme identifier not found: NOTHEME"},
        {"play jingle jingle_a", "now playing jingle JINGLE_A"},
        {"play jingle nojingle", "jingle identifier not found: NOJINGLE"},
        {"play theme jingle_a", "theme identifier not found: JINGLE_A"},
        {"play jingle camp_day_std", "jingle identifier not found: CAMP_DAY_STD"},
        {"play theme musicsysconfig", "theme identifier not found: MUSICSYSCONFIG"},
        {"stop jingle jingle_a", "stop playing jingle(s) JINGLE_A"},
        {"toggle music", "ok"}};
    for (auto [line, answer] : cases) {
        zSTRING reply;
        // The result 1 only says that the line was understood, even when the name was not found;
        // the outcome is in the reply. A line of another kind, like the one at the end, gives 0.
        EXPECT_EQ(zCMusicSys_DirectMusic::EvalFunc(line, reply), 1) << line;
        EXPECT_EQ(reply, answer) << line;
    }
    EXPECT_TRUE(music->IsMuted());
    // Muting keeps the active theme, so there is something to resume.
    EXPECT_EQ(Active(), "CAMP_DAY_STD");
    zSTRING reply;
    EXPECT_EQ(zCMusicSys_DirectMusic::EvalFunc("play sound x", reply), 0);
}

} // namespace

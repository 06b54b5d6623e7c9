// The sound system's start-up on the fake device: the driver's fall-backs, the provider's
// fall-back, the configuration script, reverb weights, providers, speakers, volume and the
// console commands.
#include "tests/engine/sound/sound_fixture.h"

#include "engine/ui/zConsole.h"

namespace sndtest {
namespace {

// The fixture is told not to start the system, because these tests must first set the options and
// the fake device that a start reads. Each of them calls Start itself.
struct Startup : SoundTest {
    bool StartSystem() const override { return false; }
};

struct DriverCase {
    const char* name;
    int rateIndex;
    // What the fake device accepts: an open succeeds when both its rate and its depth are listed
    // here.
    std::vector<int> rates, bits;
    bool directFails;
    std::vector<int> wavOutRates;
    const char* description;
    std::vector<std::string> opens; // "rate/bits/driver" of every attempt
    const char* logged;             // a line the start leaves ("" none)
    int fatal;
};

// Each depth is tried with falling rates before the depth drops from 16 to 8 bits, and the whole
// ladder runs on DirectSound before it is repeated on wave-out. With a device that takes just
// 11025 at 8 bits, the fourth attempt succeeds. An emulated DirectSound does open, but is given up
// for wave-out.
TEST_F(Startup, TheDriverFallsBackThroughRatesDepthsAndDrivers) {
    const std::vector<DriverCase> cases = {
        {"first try",
         0,
         {22050},
         {16},
         false,
         {},
         "Fake",
         {"22050/16/direct"},
         "SND: success :Device: Fake",
         0},
        {"44100 asked, 22050 taken",
         1,
         {22050},
         {16},
         false,
         {},
         "Fake",
         {"44100/16/direct", "22050/16/direct"},
         "",
         0},
        {"8 bits only",
         0,
         {11025},
         {8},
         false,
         {},
         "Fake",
         {"22050/16/direct", "11025/16/direct", "22050/8/direct", "11025/8/direct"},
         "",
         0},
        {"plain wave-out",
         0,
         {22050},
         {16},
         true,
         {},
         "Fake",
         {"22050/16/direct", "11025/16/direct", "22050/8/direct", "11025/8/direct", "22050/16/waveout"},
         "trying to open standard windows MME driver",
         0},
        {"emulated",
         0,
         {22050},
         {16},
         false,
         {},
         "Emulated Fake",
         {"22050/16/direct", "22050/16/waveout"},
         "DirectSound is emulated, switching to MME",
         0},
        {"nothing opens",
         0,
         {48000},
         {16},
         false,
         {},
         "Fake",
         {"22050/16/direct", "11025/16/direct", "22050/8/direct", "11025/8/direct", "22050/16/waveout",
          "11025/16/waveout", "22050/8/waveout", "11025/8/waveout"},
         "failed to initialize sound, MSS reported",
         1},
    };
    for (const DriverCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A start may change library preferences, such as the choice of wave-out, and these would
        // otherwise carry over into the next case.
        soundlib::ResetPreferences();
        fake.rates = c.rates;
        fake.bits = c.bits;
        fake.directFails = c.directFails;
        fake.wavOutRates = c.wavOutRates;
        fake.description = c.description;
        fake.wavOutDescription = "Fake Wave Out";
        soundlib::SetFakeDevice(&fake);
        // Index 0 asks for 22050 and index 1 for 44100; the option is read at the start, so it has
        // to be written before it.
        zoptions->WriteInt(zOPT_SEC_INTERNAL, "soundSampleRateIndex", c.rateIndex);
        lines.clear();
        fatals = 0;
        // When nothing opens, the start reports a fatal error. It is announced as expected here
        // and counted below.
        expectedFatals = c.fatal;
        Record();
        Start();
        std::vector<std::string> opens;
        for (const std::string& r : Calls("AIL_waveOutOpen")) {
            std::vector<std::string> w;
            // Splits the line at single spaces. For the last word, find returns npos, substr then
            // takes the rest, and the same npos ends the loop.
            for (std::size_t at = 0; at != std::string::npos;) {
                const std::size_t end = r.find(' ', at);
                w.push_back(r.substr(at, end == std::string::npos ? end : end - at));
                at = end == std::string::npos ? end : end + 1;
            }
            // "AIL_waveOutOpen tag channels rate bits align bytes driver"
            opens.push_back(w[3] + "/" + w[4] + "/" + w[7]);
        }
        EXPECT_EQ(opens, c.opens);
        if (*c.logged) {
            EXPECT_EQ(Logged(c.logged), 1);
        }
        EXPECT_EQ(fatals, c.fatal);
        if (c.fatal) {
            EXPECT_EQ(Logged("(start with -ZNOSOUND to play without sound)"), 1) << "the way out is named";
        }
        Stop();
    }
}

// A provider that cannot start does not stop the system: it falls back to row 0 and writes that
// index to the options, so the next start does not run into the same failure.
TEST_F(Startup, AProviderThatFailsLeavesTheDefaultInTheOptions) {
    fake.failingProviders = {"Creative Labs EAX 2 (TM)"};
    soundlib::SetFakeDevice(&fake);
    zoptions->WriteInt(zOPT_SEC_INTERNAL, "soundProviderIndex", 2);
    Start();
    EXPECT_EQ(Logged("could not initialize 3d provider, reason: Creative Labs EAX 2 (TM) does not start"), 1);
    EXPECT_EQ(zoptions->ReadInt(zOPT_SEC_INTERNAL, "soundProviderIndex", -1), 0);
    EXPECT_EQ(zCSndSys_MSS::GetProviderMilesName(), "Miles Fast 2D Positional Audio");
    EXPECT_EQ(zCSndSys_MSS::GetProviderIndex(), 0);
    EXPECT_EQ(zCSndSys_MSS::prefs.numProviders, 1);
    Stop();

    // an index that names no row is the default too
    zoptions->WriteInt(zOPT_SEC_INTERNAL, "soundProviderIndex", 13);
    lines.clear();
    Start();
    EXPECT_EQ(Logged("soundProviderIndex 13 names no provider, using MILES"), 1);
    EXPECT_EQ(zCSndSys_MSS::GetProviderIndex(), 0);
    Stop();

    zoptions->WriteInt(zOPT_SEC_INTERNAL, "soundProviderIndex", 7);
    Start();
    EXPECT_EQ(zCSndSys_MSS::GetProviderMilesName(), "DirectSound3D 7+ Software - Light HRTF");
    // The count is the chosen index plus one: 8 for index 7 here, and 1 for index 0 after the
    // fall-back above.
    EXPECT_EQ(zCSndSys_MSS::prefs.numProviders, 8);
}

TEST_F(Startup, TheConfigurationScriptSetsTheChannels) {
    Start();
    // The 24 channels of the script appear twice, as the limit used by the active sounds and in
    // the preferences; the two must agree.
    EXPECT_EQ(zCActiveSnd::maxChannels, 24);
    EXPECT_EQ(zCSndSys_MSS::prefs.script.numChannels, 24);
    EXPECT_EQ(zCSndSys_MSS::prefs.script.sampleRate, 22050) << "the rate the driver opened with";
    // This radius applies to 3D plays that pass no params of their own.
    EXPECT_EQ(sys->GetSound3DDefaultRadius(), 3500.0f);
    EXPECT_EQ(Logged("*** Miles Sound System implementation v 0.1"), 1);
    EXPECT_EQ(Logged("used 3d sound provider: Miles Fast 2D Positional Audio"), 1);
    EXPECT_EQ(Logged("SND: found filter: Reverb3 Filter"), 1);
    EXPECT_NE(zCSndSys_MSS::GetReverbFilter(), 0u);
}

struct ReverbCase {
    int preset;
    float weight;
    int room;
    // The weight kept after the provider's halving, for example 0.3 for a requested 0.6.
    float stored;
    bool called;
};

// The rows build on each other, so their order matters: repeating a preset and weight makes no
// library call, while a change does. Room 0 stores weight 0 whatever was asked, as the row with
// 0.8 shows.
TEST_F(Startup, ReverbWeightsAreHalvedUnlessTheProviderIsTheSecondEax) {
    Start();
    // Recording begins after the start, so the call that set room 0 is not counted for the first
    // row.
    Record();
    // the start applied room 0 with weight 0
    EXPECT_EQ(zCSndSys_MSS::GetRoomType(), 0);
    EXPECT_EQ(zCSndSys_MSS::GetReverbWeight(), 0.0f);
    const std::vector<ReverbCase> miles = {
        {2, 0.6f, 2, 0.3f, true},  {2, 0.6f, 2, 0.3f, false}, {0, 0.0f, 0, 0.0f, true},
        {0, 0.0f, 0, 0.0f, false}, {8, 1.0f, 8, 0.5f, true},  {0, 0.8f, 0, 0.0f, true},
    };
    for (const ReverbCase& c : miles) {
        sys->SetGlobalReverbPreset(c.preset, c.weight);
        EXPECT_EQ(zCSndSys_MSS::GetRoomType(), c.room);
        EXPECT_FLOAT_EQ(zCSndSys_MSS::GetReverbWeight(), c.stored);
        EXPECT_EQ(Calls("AIL_set_3D_room_type").size(), c.called ? 1u : 0u) << c.preset << " " << c.weight;
    }
    sys->SetGlobalReverbPreset(5, 1.0f);
    sys->SetReverbEnabled(0);
    EXPECT_EQ(zCSndSys_MSS::GetRoomType(), 0) << "switching reverb off returns to the plain room";
    // While reverb is off, a new preset is ignored and the plain room stays.
    sys->SetGlobalReverbPreset(3, 1.0f);
    EXPECT_EQ(zCSndSys_MSS::GetRoomType(), 0);
    Stop();

    zoptions->WriteInt(zOPT_SEC_INTERNAL, "soundProviderIndex", 2);
    Start();
    // After the restart presets are accepted again, and with the provider of row 2 the weight of
    // 0.6 is kept without halving.
    sys->SetGlobalReverbPreset(2, 0.6f);
    EXPECT_FLOAT_EQ(zCSndSys_MSS::GetReverbWeight(), 0.6f);
}

TEST_F(Startup, ProvidersSpeakersAndVolume) {
    Start();
    EXPECT_EQ(sys->GetNumProvider(), 3);
    ASSERT_NE(sys->GetProviderName(2), nullptr);
    EXPECT_EQ(*sys->GetProviderName(2), "Creative EAX 2");
    EXPECT_EQ(sys->GetProviderName(13), nullptr);
    // The longer list is available at once, without a restart, since the option is read when the
    // count is asked for.
    zoptions->WriteBool(zOPT_SEC_SOUND, "extendedProviders", 1);
    EXPECT_EQ(sys->GetNumProvider(), 13);
    // The return value 1 means the request was accepted, not that the provider changed: the
    // running one stays at index 0.
    EXPECT_EQ(sys->SetProvider(5), 1);
    EXPECT_EQ(zCSndSys_MSS::GetProviderIndex(), 0) << "the provider is chosen at start-up";

    Record();
    sys->SetSpeakerType(zCSoundSystem::zSPEAKER_TYPE_4_SPEAKER);
    EXPECT_EQ(Calls("AIL_set_3D_speaker_type"), (std::vector<std::string>{"AIL_set_3D_speaker_type 0 3"}));
    // An unknown type is logged and not sent to the library, yet GetSpeakerType reports it
    // afterwards. The value read back is thus the last one requested.
    sys->SetSpeakerType(static_cast<zCSoundSystem::zTSpeakerType>(9));
    EXPECT_EQ(Calls("AIL_set_3D_speaker_type").size(), 0u);
    EXPECT_EQ(Logged("speaker type not supported"), 1);
    EXPECT_EQ(sys->GetSpeakerType(), 9);

    sys->SetMasterVolume(0.5f);
    EXPECT_EQ(Calls("master_volume"), (std::vector<std::string>{"AIL_set_digital_master_volume_level 0.5"}));
    EXPECT_EQ(sys->GetMasterVolume(), 0.5f);
    // Muting is a toggle: the first call sends 0, the second sends the stored 0.5 again. The
    // stored volume must therefore survive the mute.
    sys->MuteSFX();
    EXPECT_EQ(Calls("master_volume"), (std::vector<std::string>{"AIL_set_digital_master_volume_level 0"}));
    sys->MuteSFX();
    EXPECT_EQ(Calls("master_volume"), (std::vector<std::string>{"AIL_set_digital_master_volume_level 0.5"}));
    // The -1 is stored as it is, while the library receives the full level 1.
    sys->SetMasterVolume(-1.0f);
    EXPECT_EQ(Calls("master_volume"), (std::vector<std::string>{"AIL_set_digital_master_volume_level 1"}));
    EXPECT_EQ(sys->GetMasterVolume(), -1.0f) << "the default volume";
    fake.cpuPercent = 30;
    soundlib::SetFakeDevice(&fake);
    EXPECT_FLOAT_EQ(sys->GetCPULoad(), 0.3f);
}

TEST_F(Startup, ConsoleCommandsAndTheirAnswers) {
    Start();
    struct Case {
        const char* command;
        int handled;
        const char* answer;
    };
    // The toggles come in pairs, since each flips a static flag and its answer depends on the
    // state before. The second of each pair also leaves the flag as it was. Upper and lower case
    // are treated alike.
    const Case cases[] = {
        {"toggle soundinfo", 1, "sound debug messages enabled"},
        {"TOGGLE SOUNDINFO", 1, "sound debug messages disabled"},
        {"toggle soundupdate", 1, "no sound update on"},
        {"toggle soundupdate", 1, "no sound update off"},
        {"ztoggle showsounds", 1, "sound cache messages enabled"},
        {"ztoggle showsounds", 1, "sound cache messages disabled"},
        {"soundstat", 1, "sound Mem Used: 0"},
        {"edit sound", 1, ""},
        {"edit sound sndsysconfig", 1, "Sound Identifier \"SNDSYSCONFIG\" unknown !"},
        {"toggle something", 0, ""},
    };
    for (const Case& c : cases) {
        // A fresh string per command, so that an empty answer cannot be hidden by text from the
        // command before.
        zSTRING answer;
        EXPECT_EQ(zCSndSys_MSS::EvalFunc(c.command, answer), c.handled) << c.command;
        EXPECT_EQ(answer, c.answer) << c.command;
    }
    EXPECT_EQ(Logged("Actual loaded waves:"), 1);
}

// The editor works on a frame of its own. Edits stay there until FrmCon_ParamChanged carries them
// to the effect's frames and to sounds already playing.
TEST_F(Startup, EditingASoundChangesItsFramesAndPlayingSounds) {
    Start();
    zCSndFX_MSS* tone = Script("TONE");
    const zTSoundHandle h = sys->PlaySound(tone, 0);
    ASSERT_GT(h, 0);
    zSTRING answer;
    zCSndSys_MSS::EvalFunc("EDIT SOUND TONE", answer);
    zCSndFrame* edit = zCSndSys_MSS::GetEditFrame();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->instance, "TONE");
    EXPECT_EQ(edit->script.file, "TONE.WAV");
    // the editor's lines write the edited frame
    ASSERT_NE(zCConsole::cur_console, nullptr);
    zCConsole::cur_console->Eval("VOL = 33");
    EXPECT_EQ(edit->script.volume, 33);
    // what the editor changed reaches every frame of that instance and its playing sound
    edit->script.volume = 40;
    edit->script.file = "HALF.WAV";
    // Starts a fresh record, so the calls below stem from the change and not from the first play.
    Record();
    // A new file means a new wave for a sample in use, so the sample is stopped, given the new
    // data and resumed. The new volume 40/127 arrives as 0.315, and the pan stays at 64/127.
    zCSndSys_MSS::FrmCon_ParamChanged("FILE");
    zCSndFrame* frame = tone->channels[0]->frames[0];
    EXPECT_EQ(frame->script.volume, 40);
    EXPECT_EQ(frame->script.file, "HALF.WAV");
    ASSERT_NE(frame->wave, nullptr);
    EXPECT_EQ(frame->wave->GetName(), "HALF.WAV");
    const std::vector<std::string> calls = Calls("AIL_");
    // Gives the position of the first call beginning with the text, or -1 if there is none, so
    // that the order of calls can be compared.
    auto at = [&](const std::string& what) {
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].find(what) == 0) return int(i);
        return -1;
    };
    // Needed before the comparisons below: a missing stop call would give -1, and any later
    // position would pass as greater.
    EXPECT_GE(at("AIL_stop_sample"), 0);
    EXPECT_GT(at("AIL_set_sample_file"), at("AIL_stop_sample"));
    EXPECT_GT(at("AIL_resume_sample"), at("AIL_set_sample_file"));
    EXPECT_NE(std::find(calls.begin(), calls.end(), "AIL_set_sample_volume_pan S1 0.315 0.5039"),
              calls.end());
    tone->Release();
}

} // namespace
} // namespace sndtest

/*
 * Gives each test its own installation on disk, a sound system on a fake device and a world with
 * one listener, and takes them apart again afterwards. SetUp writes the scripts and waves,
 * installs the log handlers and the fake device, makes the world, and starts the system last, as
 * its constructor takes no arguments and depends on shared state being ready. Derived fixtures
 * steer this through Instances and StartSystem. A test then places vobs, plays effects through sys
 * and checks the library's records or the captured log.
 */
#pragma once
// The sound system's tests: a scratch installation with the demo's sound-effect classes, the
// test's own instances and waves, the sound library on its fake device (playback held, calls
// recorded on demand), a world with the listener, and the captured log.

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"
#include "engine/script/zParser.h"
#include "engine/sound/zSndMSS.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"
#include "platform/soundlib/soundlib_record.h"
#include "tests/platform/soundlib/wave_images.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sndtest {

// The test's effects: waves by file name, alternatives, voices, a stereo, an ADPCM and a
// missing wave, a looping and a fixed-to-be one.
inline const char* const kInstances = R"(
instance sndSysConfig (C_SNDSYS_CFG) {
    volume = 1.0; bitResolution = 16; sampleRate = 44100; useStereo = 1; numSFXChannels = 24;
};
instance TONE (C_SFX_DEF)      { file = "tone.wav"; };
instance TONE2 (C_SFX_DEF)     { file = "tone.wav"; vol = 64; };
instance HALF (C_SFX_DEF)      { file = "half.wav"; };
instance STEP (C_SFX_DEF)      { file = "step1.wav"; };
instance STEP_A1 (C_SFX_DEF)   { file = "step2.wav"; };
instance STEP_A2 (C_SFX_DEF)   { file = "step3.wav"; };
instance SWORD_V0 (C_SFX_DEF)  { file = "tone.wav"; };
instance SWORD_V1 (C_SFX_DEF)  { file = "step1.wav"; };
instance SWORD_V1_A1 (C_SFX_DEF) { file = "step2.wav"; };
instance SWORD_V2 (C_SFX_DEF)  { file = "step3.wav"; };
instance AMB_V0 (C_SFX_DEF)    { file = "half.wav"; };
instance AMB_V1 (C_SFX_DEF)    { file = "tone.wav"; };
instance ONLY_V1 (C_SFX_DEF)   { file = "tone.wav"; };
instance AMB_V12 (C_SFX_DEF)   { file = "tone.wav"; };
instance WIDE (C_SFX_DEF)      { file = "stereo.wav"; };
instance THUNDER (C_SFX_DEF)   { file = "thunder.wav"; };
instance LOST (C_SFX_DEF)      { file = "nowhere.wav"; };
instance BROKEN (C_SFX_DEF)    { file = "broken.wav"; };
instance BADPCM (C_SFX_DEF)    { file = "badpcm.wav"; };
instance HUM (C_SFX_DEF)       { file = "tone.wav"; loop = 1; };
instance PITCHED (C_SFX_DEF)   { file = "tone.wav"; pitchOff = 12.0; };
instance VARIED (C_SFX_DEF)    { file = "tone.wav"; pitchVar = 2.0; };
instance ROOMY (C_SFX_DEF)     { file = "tone.wav"; reverbLevel = 0.8; };
instance GSM (C_SFX_DEF)       { file = "gsm.wav"; };
instance MPEG (C_SFX_DEF)      { file = "mpeg.wav"; };
instance SIX (C_SFX_DEF)       { file = "six.wav"; };
instance MSADPCM (C_SFX_DEF)   { file = "msadpcm.wav"; };
)";

struct SoundTest : ::testing::Test {
    std::string root;
    std::vector<std::string> lines;
    int fatals = 0;
    // A test that provokes fatal errors sets this to their number; TearDown compares it with what
    // the exit handler counted.
    int expectedFatals = 0;
    soundlib::FakeDevice fake;
    zCSndSys_MSS* sys = nullptr;
    std::unique_ptr<zCWorld> world;
    zCVob* listener = nullptr;
    // One reference to each vob made by AddVob, released in TearDown.
    std::vector<zCVob*> vobs;
    int parsingBefore = 0;

    // What the test adds to the scripts, the waves it writes, and whether the system starts.
    virtual std::string Instances() const { return kInstances; }
    // Returning false leaves sys null, so that a test can first change files, options or the fake
    // device and then call Start itself.
    virtual bool StartSystem() const { return true; }

    static std::string ReadDemo(const std::string& rel) {
        return testsupport::ReadFileBytes(testsupport::Source("demo/data/" + rel));
    }
    // The directory cache is flushed after every write, so that a file added in the middle of a
    // test does not meet a listing from before it existed.
    void Write(const std::string& rel, const std::string& bytes) {
        testsupport::ScratchTree{root}.Write(rel, bytes);
        zFILE::FlushDirectoryCache();
    }
    void WriteWave(const std::string& name, const std::string& bytes) { Write("SOUND/" + name, bytes); }

    void SetUp() override {
        root = testsupport::ScratchDir("sound");
        zFILE::SetRootDirectory(zSTRING(root));
        zoptions = new zCOption();
        zoptions->SetDirString(DIR_SCRIPTS, "\\SCRIPTS\\");
        zoptions->SetDirString(DIR_COMPILED_SCRIPTS, "\\SCRIPTS\\_COMPILED\\");
        zoptions->SetDirString(DIR_SOUND, "\\SOUND\\");
        std::filesystem::create_directories(root + "/SCRIPTS/_COMPILED");
        Write("SCRIPTS/SYSTEM/SFX/SFXCLASS.D", ReadDemo("scripts/system/sfx/sfxclass.d"));
        Write("SCRIPTS/SYSTEM/SFX/SFX.D", Instances());
        // The class file comes first because every instance in SFX.D is declared with a class from
        // it.
        Write("SCRIPTS/SYSTEM/SFX.SRC", "SFX\\SFXCLASS.D\nSFX\\SFX.D\n");
        // The second argument is the number of samples: 22050 at 22050 Hz last one second, the
        // 11025 of HALF.WAV half a second and the 2205 of a step 100 ms.
        WriteWave("TONE.WAV", wavetest::Tone(22050, 22050, 440));
        WriteWave("HALF.WAV", wavetest::Tone(22050, 11025, 660));
        WriteWave("STEP1.WAV", wavetest::Noise(22050, 2205, 0.5f, 1));
        WriteWave("STEP2.WAV", wavetest::Noise(22050, 2205, 0.5f, 2));
        WriteWave("STEP3.WAV", wavetest::Noise(22050, 2205, 0.5f, 3));
        WriteWave("STEREO.WAV", wavetest::Tone(22050, 2205, 440, 0.5f, 2));
        WriteWave("THUNDER.WAV", ReadDemo("sound/THUNDER.WAV"));
        WriteWave("DEFAULT.WAV", wavetest::Tone(22050, 1102, 330));
        // The length is given because the text holds NUL bytes, which would otherwise end it
        // early: 4 + 4 + 4 + 8 = 20 bytes. After the WAVE tag comes no format chunk, only filler.
        WriteWave("BROKEN.WAV", std::string("RIFF\x10\0\0\0WAVEjunkjunk", 20));
        WriteWave("GSM.WAV", wavetest::Gsm610());
        WriteWave("MPEG.WAV", wavetest::MpegInWave());
        WriteWave("SIX.WAV", wavetest::SixChannels());
        // 16 blocks of 734 samples at 8000 Hz: 1468 ms
        WriteWave("MSADPCM.WAV", wavetest::MsAdpcmSilence(8000, 373, 16));
        std::string badpcm = wavetest::ImaConstant(1000);
        // The count is stored low byte first: 3 * 256 + 0xE8 (232) = 1000.
        badpcm[38] = static_cast<char>(0xE8), badpcm[39] = 3; // 1000 samples a block: no such block
        WriteWave("BADPCM.WAV", badpcm);
        parsingBefore = zCParser::enableParsing;
        zerr.SetTarget(0);
        zerr.SetFilterLevel(10);
        // This listener and the exit handler below capture this, so TearDown has to remove both
        // before the fixture is gone.
        zerr.SetLineListener([this](const zSTRING& l) { lines.push_back(l.ToStdString()); });
        zerr.SetExitHandler([this] { ++fatals; });
        zerr.SetMessageBoxHandler(nullptr);
        // A fixed clock and a fixed random seed keep whatever depends on them the same from run to
        // run.
        ztimer.frameTimeFloat = 20;
        ztimer.totalTimeFloat = 1000;
        zSRand(1);
        soundlib::ResetPreferences();
        fake.rates = {11025, 22050, 44100};
        fake.bits = {8, 16};
        fake.holdPlayback = true;
        // The device has to be in place, with its rates and sample widths filled in, before Start
        // creates the system.
        soundlib::SetFakeDevice(&fake);
        world = std::make_unique<zCWorld>();
        // Made even when the system is not started, since a later Start passes it to SetListener.
        listener = AddVob(zVEC3(0, 0, 0));
        if (StartSystem()) Start();
    }
    // Overwrites sys, so a system that is already running has to be ended with Stop first.
    void Start() {
        sys = new zCSndSys_MSS;
        zsound = sys;
        sys->SetListener(listener);
    }
    // Clears the global only if it still points to this system, and does so before the delete.
    // With sys already null a further call has no effect, which lets TearDown call it after a test
    // has done so.
    void Stop() {
        if (zsound == sys) zsound = nullptr;
        delete sys;
        sys = nullptr;
    }
    // The system goes first, while the device, the world and the listener it uses still exist.
    void TearDown() override {
        Stop();
        soundlib::SetRecording(false);
        soundlib::ClearRecords();
        soundlib::SetFakeDevice(nullptr);
        soundlib::ResetPreferences();
        // The world is destroyed before the test's own references are released, so the vobs stay
        // alive while it lets go of them.
        world.reset();
        for (zCVob* v : vobs)
            v->Release();
        vobs.clear();
        zCParser::enableParsing = parsingBefore;
        zerr.SetLineListener(nullptr);
        zerr.SetExitHandler(nullptr);
        zerr.SetFilterLevel(-1);
        delete zoptions;
        zoptions = nullptr;
        // The log is only printed when the number of fatal errors is unexpected; each captured
        // line then becomes a failure of its own.
        if (fatals != expectedFatals)
            for (const std::string& l : lines)
                ADD_FAILURE() << l;
    }

    // A vob in the world at p (one reference kept by the test).
    zCVob* AddVob(const zVEC3& p) {
        auto* v = new zCVob;
        v->SetCollDet(0);
        v->SetPositionWorld(p);
        world->AddVob(v);
        vobs.push_back(v);
        return v;
    }
    // Moves only the world's frame counter; the times in ztimer stay where SetUp put them.
    void NextFrame() { ++world->masterFrameCtr; }

    // The records since the last call that contain part (all with "").
    std::vector<std::string> Calls(const std::string& part = "") {
        std::vector<std::string> out;
        for (const std::string& r : soundlib::Records())
            if (r.find(part) != std::string::npos) out.push_back(r);
        // Drops the records that did not match as well. To check two kinds of call from one step,
        // fetch all of them once and filter the result.
        soundlib::ClearRecords();
        return out;
    }
    void Record() {
        soundlib::ClearRecords();
        soundlib::SetRecording(true);
    }
    // Counts over the whole test, as the captured lines are not cleared between checks; a message
    // logged twice gives 2.
    int Logged(const std::string& part) const { return testsupport::CountContaining(lines, part); }

    // An effect of the sound script (one reference, owned by the caller).
    zCSndFX_MSS* Script(const char* name) { return static_cast<zCSndFX_MSS*>(sys->LoadSoundFXScript(name)); }
};

} // namespace sndtest

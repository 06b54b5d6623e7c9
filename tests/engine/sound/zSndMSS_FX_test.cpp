// Sound effects over a fixture script: loading by file and by instance, sharing by name,
// alternatives and voices, frame properties and pitch; the wave cache: sharing, the fall-back,
// faulty files, ADPCM and the format check, the playing time.
#include "tests/engine/sound/sound_fixture.h"

#include <cmath>
#include <set>

namespace sndtest {
namespace {

using FX = SoundTest;

TEST_F(FX, LoadsByFileOrInstanceAndShareOneEffectByName) {
    zCSoundFX* a = sys->LoadSoundFX("door.wav");
    zCSoundFX* b = sys->LoadSoundFX("DOOR.WAV");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    // A sound loaded by file name carries a percent sign before the upper-case file name, so it
    // cannot be mistaken for a script instance, whose object name stays plain, as TONE below.
    EXPECT_EQ(a->GetObjectName(), "%DOOR.WAV");
    EXPECT_EQ(a->GetRefCtr(), 2);
    EXPECT_EQ(a->GetNumChannels(), 1);
    EXPECT_EQ(a->GetNumChannelFrames(0), 1);
    auto* fx = static_cast<zCSndFX_MSS*>(a);
    EXPECT_EQ(fx->channels[0]->frames[0]->instance, "Internal");
    EXPECT_EQ(fx->channels[0]->frames[0]->script.file, "DOOR.WAV");
    // Both pointers are the same object with a count of 2, so two releases are needed to give back
    // the two loads.
    a->Release();
    b->Release();

    EXPECT_EQ(sys->LoadSoundFX("music.mp3"), nullptr);
    EXPECT_EQ(Logged("MP3 Files are not supported directly"), 1);
    // An empty name is not passed over in silence: it fails like an unknown instance and is
    // reported under the identifier NOWAVE.
    EXPECT_EQ(sys->LoadSoundFX(""), nullptr);
    EXPECT_EQ(Logged("Sound Identifier \"NOWAVE\" unknown"), 1);
    EXPECT_EQ(sys->LoadSoundFXScript("NO_SUCH_SOUND"), nullptr);
    EXPECT_EQ(Logged("Sound Identifier \"NO_SUCH_SOUND\" unknown"), 1);

    zCSndFX_MSS* t1 = Script("tone");
    zCSndFX_MSS* t2 = Script("TONE");
    EXPECT_EQ(t1, t2);
    EXPECT_EQ(t1->GetObjectName(), "TONE");
    EXPECT_EQ(t1->GetRefCtr(), 2);
    EXPECT_EQ(t1->channels[0]->frames[0]->script.file, "TONE.WAV") << "upper case after loading";
    t1->Release();
    t2->Release();
}

TEST_F(FX, AlternativesPlayAtRandomAndVoicesLoadByChannel) {
    zCSndFX_MSS* step = Script("STEP");
    ASSERT_EQ(step->GetNumChannels(), 1);
    ASSERT_EQ(step->GetNumChannelFrames(0), 3);
    EXPECT_EQ(step->channels[0]->frames[2]->instance, "STEP_A2");
    std::set<std::string> played;
    // Each play picks one of three frames at random. With an even choice, the chance that 60 plays
    // miss one of them is about 3 * (2/3)^60, below one in a billion, so the exact comparison of
    // the set below is stable.
    for (int i = 0; i < 60; ++i) {
        const zTSoundHandle h = sys->PlaySound(step, 0);
        ASSERT_GT(h, 0);
        // The frame that was picked is read through the handle while the sound is still active, so
        // this has to come before StopSound.
        played.insert(zCActiveSnd::GetHandleSound(std::uint32_t(h))->sourceFrm->script.file.ToStdString());
        sys->StopSound(h);
    }
    EXPECT_EQ(played, (std::set<std::string>{"STEP1.WAV", "STEP2.WAV", "STEP3.WAV"}));
    step->SetChannelFrame(0, 1);
    EXPECT_EQ(step->actFrame, 1);
    step->Release();

    // The suffix _V1 selects channel 1 of the effect SWORD. The effect is created with all three
    // channels, but only the requested one is loaded; the others wait until a name asks for them.
    zCSndFX_MSS* sword = Script("SWORD_V1");
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->GetObjectName(), "SWORD");
    ASSERT_EQ(sword->GetNumChannels(), 3);
    EXPECT_EQ(sword->GetNumChannelFrames(1), 2);
    EXPECT_EQ(sword->channels[0]->loaded, 0);
    EXPECT_EQ(sword->channels[1]->loaded, 1);
    EXPECT_EQ(sword->channels[2]->loaded, 0);
    // A second voice does not make a second effect: the name leads to the same SWORD object, which
    // now loads channel 2 and gains a reference.
    zCSndFX_MSS* again = Script("SWORD_V2");
    EXPECT_EQ(again, sword);
    EXPECT_EQ(sword->channels[2]->loaded, 1);
    EXPECT_EQ(sword->channels[2]->useCount, 2);
    EXPECT_EQ(sword->GetNumChannelFrames(2), 1) << "no frames are made again";
    EXPECT_EQ(sword->GetRefCtr(), 2) << "every load holds a reference";
    again->Release();
    sword->Release();

    // Of AMB_V12 the digit 1 is taken as the channel and the 2 is ignored, so channel 1 is loaded
    // and the effect is named AMB.
    zCSndFX_MSS* amb = Script("AMB_V12");
    ASSERT_NE(amb, nullptr);
    EXPECT_EQ(amb->GetObjectName(), "AMB");
    EXPECT_EQ(amb->channels[1]->loaded, 1) << "only the digit after the V counts";
    amb->Release();
}

TEST_F(FX, AnInstanceOfAnotherClassIsAnUnknownSound) {
    // Both names exist in the script but are not sound effects. The object count is taken first,
    // to show that a refused load leaves no half-made effect in the class's list.
    const int effects = zCSoundFX::classDef.objectList.GetNum();
    // A copy, not a reference: the settings are static, and a load that wrote the configuration
    // instance into them would otherwise change both sides of the comparison.
    const zCDrvProperties_MSS prefs = zCSndSys_MSS::prefs;
    // the sound system's own configuration, and the effects' prototype
    for (const char* name : {"sndSysConfig", "C_SFX_DEF"}) {
        EXPECT_EQ(sys->LoadSoundFX(name), nullptr) << name;
        // The log names the identifier in upper case whatever the caller wrote, so the expected
        // text has to be converted as well.
        zSTRING upper(name);
        EXPECT_EQ(Logged("Sound Identifier \"" + upper.Upper().ToStdString() + "\" unknown"), 1) << name;
    }
    EXPECT_EQ(zCSoundFX::classDef.objectList.GetNum(), effects);
    EXPECT_EQ(zCSndSys_MSS::prefs.script.volume, prefs.script.volume);
    EXPECT_EQ(zCSndSys_MSS::prefs.script.numChannels, prefs.script.numChannels);
}

TEST_F(FX, AVoiceTheScriptLacksIsAFaultNotTheEnd) {
    zCSndFX_MSS* sword = Script("SWORD_V0");
    ASSERT_NE(sword, nullptr);
    // a name that resolves to the shared effect but to a voice it does not have
    EXPECT_EQ(sword->LoadChannel(5), 0);
    // The message puts the instance name together from the effect's name and the channel asked
    // for: SWORD and 5 give SWORD_V5.
    EXPECT_EQ(Logged("channel not known. INSTANCE SWORD_V5"), 1);
    EXPECT_EQ(fatals, 0);
    sword->Release();
}

TEST_F(FX, PanVolumeFrequencyAndPitch) {
    zCSndFX_MSS* tone = Script("TONE2");
    zCSndFrame* f = tone->channels[0]->frames[0];
    tone->CacheInNow();
    struct PanCase {
        float pan;
        int frame;
    };
    // Pan runs from -1 to 1 and maps to 0 to 127: 0 falls on 63.5 and is cut to 63. The value -2
    // lies outside that range and sets 64.
    for (const PanCase& c : {PanCase{-2.0f, 64}, PanCase{1.0f, 127}, PanCase{-1.0f, 0}, PanCase{0.0f, 63}}) {
        tone->SetPan(c.pan);
        EXPECT_EQ(f->pan, c.frame) << c.pan;
    }
    // Volume is relative to the script's, which is 64 here: 0.5 gives 32. That is also why
    // GetVolume reads 1.0, not 0.5, once the script volume is back.
    tone->SetVolume(0.5f);
    EXPECT_EQ(f->actVolume, 32);
    tone->SetVolume(-1.0f);
    EXPECT_EQ(f->actVolume, 64) << "-1 restores the script volume";
    EXPECT_EQ(tone->GetVolume(), 1.0f);
    tone->SetFrequency(30000);
    EXPECT_EQ(f->frequency, 30000);
    // As with the volume, -1 is no value of its own: it drops the 30000 set above and returns to
    // 22050.
    tone->SetFrequency(-1);
    EXPECT_EQ(f->frequency, 22050);
    tone->SetLooping(1);
    EXPECT_EQ(tone->IsLooping(), 1);
    tone->Release();

    zCSndFX_MSS* pitched = Script("PITCHED");
    pitched->CacheInNow();
    zCSndFrame* p = pitched->channels[0]->frames[0];
    // The script's pitch offset takes effect here: 22050 * 2^(12/12) is 44100. The tolerance of 1
    // allows for the truncation to a whole number.
    p->SetDefaultProperties();
    EXPECT_NEAR(p->frequency, 44100, 1) << "twelve semitones up: twice the rate, truncated";
    // This value is not taken as semitones; it yields the rate without any offset. The call after
    // it, with -12, gives 22050 / 2 = 11025, so an offset passed in replaces the script's and is
    // not added to it.
    p->CalcPitchOffset(-999999.0f);
    EXPECT_EQ(p->frequency, 22050);
    p->CalcPitchOffset(-12.0f);
    EXPECT_NEAR(p->frequency, 11025, 1);
    pitched->Release();

    zCSndFX_MSS* varied = Script("VARIED");
    varied->CacheInNow();
    zCSndFrame* v = varied->channels[0]->frames[0];
    v->SetDefaultProperties();
    // The bounds are two semitones either way, each factor being one semitone: about 19644 and
    // 24751 Hz. The upper one is raised by 1 because the conversion to int cuts it down.
    const int lo = int(22050 * std::pow(0.9438743, 2.0)), hi = int(22050 * std::pow(1.0594631, 2.0)) + 1;
    std::set<int> seen;
    for (int i = 0; i < 50; ++i) {
        // Fifty calls in a row on one frame must stay within the bounds, so each variation has to
        // start from the base rate; if they built on each other, the rate could drift out.
        const int hz = v->CalcPitchVariance();
        EXPECT_GE(hz, lo);
        EXPECT_LE(hz, hi);
        seen.insert(hz);
    }
    EXPECT_GT(seen.size(), 10u);
    varied->Release();
}

TEST_F(FX, WavesAreSharedAndFreedAfterTheirLastUser) {
    zCSndFX_MSS* a = Script("TONE");
    zCSndFX_MSS* b = Script("TONE2");
    a->CacheInNow();
    b->CacheInNow();
    zCWaveData* wave = a->channels[0]->frames[0]->wave;
    ASSERT_NE(wave, nullptr);
    // Two different effects name the same file, and their frames point to one wave object. Its
    // cacheInCount is 2, while its size is counted once in the used memory.
    EXPECT_EQ(b->channels[0]->frames[0]->wave, wave);
    EXPECT_NE(wave->data, nullptr);
    EXPECT_EQ(wave->cacheInCount, 2);
    EXPECT_EQ(sys->GetUsedSoundMem(), wave->size);
    // The count goes from 2 to 1 here and the data stays for the other effect; the second CacheOut
    // brings it to 0 and frees the data, though both effects still exist.
    a->CacheOut();
    EXPECT_NE(wave->data, nullptr);
    b->CacheOut();
    EXPECT_EQ(wave->data, nullptr);
    EXPECT_EQ(sys->GetUsedSoundMem(), 0);
    EXPECT_EQ(zCWavePool::GetPool().ReleaseWave(nullptr), -1);
    a->Release();
    b->Release();
}

TEST_F(FX, AMissingWavePlaysTheDefaultAndABrokenOneNothing) {
    zCSndFX_MSS* lost = Script("LOST");
    Record();
    EXPECT_GT(sys->PlaySound(lost, 0), 0);
    EXPECT_EQ(Logged("Wave not found: NOWHERE.WAV"), 1);
    zCWaveData* wave = lost->channels[0]->frames[0]->wave;
    ASSERT_NE(wave, nullptr);
    // The size is that of the whole default file, header included: the 1102-sample tone has taken
    // the place of the missing wave.
    EXPECT_EQ(wave->size, static_cast<int>(wavetest::Tone(22050, 1102, 330).size()));
    EXPECT_EQ(Calls("AIL_start_sample").size(), 1u);
    lost->Release();

    zCSndFX_MSS* broken = Script("BROKEN");
    EXPECT_EQ(sys->PlaySound(broken, 0), 0);
    EXPECT_GE(Logged("not a wave file"), 1) << "every cache-in tries the file again";
    EXPECT_EQ(broken->channels[0]->frames[0]->wave->data, nullptr);
    // Calls also empties the record it reads: the start counted for the sound before is gone, so 0
    // here speaks for the broken wave alone.
    EXPECT_EQ(Calls("AIL_start_sample").size(), 0u);
    broken->Release();

    // ADPCM that does not decode: a fault, no data, and the program goes on
    zCSndFX_MSS* badpcm = Script("BADPCM");
    // Taken just before the failing load, so that a buffer kept after the failed decoding would
    // show up as a difference.
    const int memBefore = sys->GetUsedSoundMem();
    EXPECT_EQ(sys->PlaySound(badpcm, 0), 0);
    EXPECT_GE(Logged("could not decompress ADPCM file BADPCM.WAV"), 1);
    EXPECT_EQ(badpcm->channels[0]->frames[0]->wave->data, nullptr);
    EXPECT_EQ(sys->GetUsedSoundMem(), memBefore);
    EXPECT_EQ(fatals, 0);
    badpcm->Release();
}

// Adds nothing to SoundTest; a type of its own gives the test below its own suite name.
struct NoDefault : SoundTest {};

TEST_F(NoDefault, AMissingDefaultWaveIsFatal) {
    std::filesystem::remove(root + "/SOUND/DEFAULT.WAV");
    // The file was removed behind zFILE's back, so its remembered directory contents must be
    // dropped before the wave is looked up.
    zFILE::FlushDirectoryCache();
    zCSndFX_MSS* lost = Script("LOST");
    EXPECT_EQ(sys->PlaySound(lost, 0), 0);
    EXPECT_GE(fatals, 1);
    EXPECT_EQ(Logged("Wave not found: DEFAULT.WAV"), fatals) << "fatal, each time it is looked for";
    // These fatals are intended, so the fixture is told their number; it is copied from the
    // counter because the number of lookups is not fixed.
    expectedFatals = fatals;
    lost->Release();
}

TEST_F(FX, AdpcmIsDecompressedAndStereoRefusedIn3D) {
    zCVob* vob = AddVob(zVEC3(100, 0, 0));
    zCSndFX_MSS* thunder = Script("THUNDER");
    const zTSoundHandle h = sys->PlaySound3D(thunder, vob, 0, nullptr);
    EXPECT_GT(h, 0);
    zCWaveData* wave = thunder->channels[0]->frames[0]->wave;
    EXPECT_EQ(wave->decompressed, 1);
    ASSERT_NE(wave->info, nullptr);
    EXPECT_EQ(wave->info->format, soundlib::DIG_F_MONO_16);
    EXPECT_EQ(Logged("decompressing ADPCM Wave: THUNDER.WAV"), 1);
    thunder->Release();

    zCSndFX_MSS* wide = Script("WIDE");
    EXPECT_EQ(sys->PlaySound3D(wide, vob, 0, nullptr), 0);
    EXPECT_EQ(Logged("STEREO.WAV has to be a mono file"), 1);
    EXPECT_GT(sys->PlaySound(wide, 0), 0);
    zCSoundSystem::zTSound3DParams ambient;
    // The mono rule holds for positioned sounds. The same stereo wave that was refused with no
    // parameters plays in 3D once it is marked ambient.
    ambient.ambient = 1;
    EXPECT_GT(sys->PlaySound3D(wide, vob, 0, &ambient), 0);
    wide->Release();
}

TEST_F(FX, ThePlayingTimeIsMeasuredOnce) {
    zCSndFX_MSS* tone = Script("TONE");
    EXPECT_EQ(tone->GetPlayingTimeMSEC(), 1000.0f);
    EXPECT_EQ(sys->GetPlayingTimeMSEC("tone"), 1000.0f);
    EXPECT_EQ(sys->GetPlayingTimeMSEC("half"), 0.0f) << "nothing loads";
    // The data has to leave memory first, or CacheInNow would have no reason to read the changed
    // file.
    tone->CacheOut();
    // the file changes while the wave is out of memory: its time was measured already
    WriteWave("TONE.WAV", wavetest::Tone(22050, 5512, 440));
    tone->CacheInNow();
    zCWaveData* wave = tone->channels[0]->frames[0]->wave;
    // Shows that the new file really was read: it holds 5512 samples, a quarter of a second, yet
    // the time reported next is still the 1000 ms measured from the first.
    EXPECT_EQ(wave->size, static_cast<int>(wavetest::Tone(22050, 5512, 440).size()));
    EXPECT_EQ(tone->GetPlayingTimeMSEC(), 1000.0f);
    tone->Release();
}

TEST_F(FX, WavesTheLibraryDoesNotDecodeLogItsReasonAndPlayNothing) {
    zCVob* vob = AddVob(zVEC3(100, 0, 0));
    zCSoundSystem::zTSound3DParams ambient;
    ambient.ambient = 1;
    const std::pair<const char*, const char*> cases[] = {
        {"GSM", "Unknown WAVE format tag: 0x0031"},
        {"MPEG", "MPEG formats not supported"},
        {"SIX", "only mono and stereo waves play"},
    };
    for (auto [name, reason] : cases) {
        SCOPED_TRACE(name);
        zCSndFX_MSS* fx = Script(name);
        Record();
        EXPECT_EQ(sys->PlaySound(fx, 0), 0);
        // Ambient, so that the mono rule does not refuse the wave first and hide the library's
        // reason. With the 2D attempt before it, the reason is logged twice.
        EXPECT_EQ(sys->PlaySound3D(fx, vob, 0, &ambient), 0);
        EXPECT_EQ(Logged(std::string("SND: the wave ") + name + ".WAV does not play: wave: " + reason), 2);
        EXPECT_TRUE(Calls("AIL_start_sample").empty());
        EXPECT_EQ(fx->GetPlayingTimeMSEC(), 0.0f) << "no playing time for what does not play";
        EXPECT_EQ(zCActiveSnd::GetNumActive(), 0);
        fx->Release();
    }
}

TEST_F(FX, AnMsAdpcmWavePlaysForItsDecodedLength) {
    zCSndFX_MSS* fx = Script("MSADPCM");
    // The tolerance of 5 percent accepts about 1395 to 1541 ms.
    EXPECT_NEAR(fx->GetPlayingTimeMSEC(), 1468.0f, 1468.0f * 0.05f);
    Record();
    const zTSoundHandle h = sys->PlaySound(fx, 0);
    EXPECT_GT(h, 0);
    EXPECT_EQ(Calls("AIL_start_sample").size(), 1u);
    fx->Release();
}

// Waves in every sample coding the library decodes.
struct Codings : SoundTest {
    std::string Instances() const override {
        // The base instances stay in front: they supply the prototype C_SFX_DEF and also MSADPCM,
        // which the test below uses without writing a file for it.
        return std::string(kInstances) + R"(
instance MSADPCM2 (C_SFX_DEF)  { file = "msadpcm2.wav"; };
instance IMA (C_SFX_DEF)       { file = "ima.wav"; };
instance FLOAT (C_SFX_DEF)     { file = "float.wav"; };
instance PCM24 (C_SFX_DEF)     { file = "pcm24.wav"; };
instance PCM32 (C_SFX_DEF)     { file = "pcm32.wav"; };
instance ALAW (C_SFX_DEF)      { file = "alaw.wav"; };
instance MULAW (C_SFX_DEF)     { file = "mulaw.wav"; };
)";
    }
};

// Every wave a 2D sound plays, a non-ambient 3D sound plays as well when it is mono: what the
// mixer does not take as it is comes decoded to 16-bit PCM on loading; stereo is refused in 3D
// for being stereo, not for its coding.
TEST_F(Codings, EveryWaveA2DSoundPlaysPlaysIn3DWhenMono) {
    WriteWave("MSADPCM2.WAV", wavetest::MsAdpcmSilence(8000, 746, 4, 2));
    WriteWave("IMA.WAV", wavetest::ImaConstant(1000));
    // The first two arguments are the wave format tag and the bits per sample: 3 is float, 1 PCM,
    // 6 A-law and 7 mu-law. With the rate and sample count that follow, each of these waves lasts
    // a tenth of a second.
    WriteWave("FLOAT.WAV", wavetest::MonoCoded(3, 32, 22050, 2205));
    WriteWave("PCM24.WAV", wavetest::MonoCoded(1, 24, 22050, 2205));
    WriteWave("PCM32.WAV", wavetest::MonoCoded(1, 32, 22050, 2205));
    WriteWave("ALAW.WAV", wavetest::MonoCoded(6, 8, 8000, 800));
    WriteWave("MULAW.WAV", wavetest::MonoCoded(7, 8, 8000, 800));
    zCVob* vob = AddVob(zVEC3(100, 0, 0));
    const struct Case {
        const char* name;
        bool mono;
    } cases[] = {
        {"MSADPCM", true}, {"IMA", true},  {"FLOAT", true}, {"PCM24", true},
        {"PCM32", true},   {"ALAW", true}, {"MULAW", true}, {"MSADPCM2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zCSndFX_MSS* fx = Script(c.name);
        ASSERT_NE(fx, nullptr);
        EXPECT_GT(fx->GetPlayingTimeMSEC(), 0.0f);
        Record();
        EXPECT_GT(sys->PlaySound(fx, 0), 0);
        EXPECT_EQ(Calls("AIL_start_sample").size(), 1u);
        const zTSoundHandle h = sys->PlaySound3D(fx, vob, 0, nullptr);
        zCWaveData* wave = fx->channels[0]->frames[0]->wave;
        ASSERT_NE(wave->info, nullptr);
        EXPECT_EQ(wave->decompressed, 1);
        // No complaint about the coding may appear for any case, the stereo one included, whose
        // refusal must come from the mono rule below.
        EXPECT_EQ(Logged(std::string(c.name) + ".WAV is a unknown format"), 0);
        if (c.mono) {
            EXPECT_GT(h, 0);
            EXPECT_EQ(Calls("AIL_start_3D_sample").size(), 1u);
            EXPECT_EQ(wave->info->format, soundlib::DIG_F_MONO_16);
        } else {
            EXPECT_EQ(h, 0);
            EXPECT_EQ(Logged(std::string(c.name) + ".WAV has to be a mono file"), 1);
            EXPECT_EQ(wave->info->format, soundlib::DIG_F_STEREO_16);
        }
        // The sounds just started may still be running; they are stopped so that the next case
        // starts with none left over.
        sys->StopAllSounds();
        fx->Release();
    }
}

TEST_F(FX, FreeSamplesAreKeptForTheNextSound) {
    Record();
    soundlib::HSAMPLE s = zsndHandleMan.AllocSample();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Calls("AIL_allocate_sample_handle").size(), 1u);
    zsndHandleMan.FreeSample(s);
    zsndHandleMan.FreeSample(nullptr);
    // One sample is kept after two calls: freeing null adds nothing to the free list, so a later
    // AllocSample cannot be handed a null from it.
    EXPECT_EQ(zsndHandleMan.GetNumFree2D(), 1);
    EXPECT_EQ(zsndHandleMan.AllocSample(), s);
    EXPECT_EQ(Calls("AIL_allocate_sample_handle").size(), 0u) << "the kept sample serves";
    zsndHandleMan.FreeSample(s);
}

} // namespace
} // namespace sndtest

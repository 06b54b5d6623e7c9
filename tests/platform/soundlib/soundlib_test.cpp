// The sound-library stand-in: wave images read and decoded, the driver on a fake device, the
// mixer's sample limit, sample status and timing, and the records of the calls.
#include "platform/soundlib/soundlib.h"
#include "platform/soundlib/soundlib_internal.h"
#include "platform/soundlib/soundlib_record.h"
#include "tests/platform/soundlib/wave_images.h"
#include "tests/support/testsupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace soundlib;

namespace {

// Drives the AIL_ calls in two groups. The SoundLibWave tests need no driver: they hand images
// built by wavetest to the reader and decoders, and read decoded images back through AIL_WAV_info,
// so the reader also judges the decoders' output. The SoundLibDriver tests share a fixture that
// installs a fake device before AIL_startup and puts device, preferences and records back
// afterwards, since these outlive a single test. Table rows carry a name that SCOPED_TRACE prints
// with a failure.
struct WaveCase {
    const char* name;
    std::string image;
    // The expected return of AIL_WAV_info; where it is 0 the fields below are fillers and are not
    // compared.
    int ok;
    int format, channels, rate, bits;
    // Counted in frames, not per channel: 30 stereo frames are 30 here, not 60.
    unsigned samples;
};

TEST(SoundLibWave, InfoRecordFromTheChunks) {
    std::string cutData = wavetest::Tone(22050, 100, 440);
    // 200 bytes of data become 150 while the chunk still claims 200, so 75 whole 16-bit frames
    // remain.
    cutData.resize(cutData.size() - 50); // the data chunk claims more than is there
    std::string longFmt = wavetest::Riff({{"fmt ", wavetest::Fmt(1, 1, 22050, 2, 16)}});
    // Offset 16 is the low byte of the format chunk's length, after RIFF, the size, WAVE and the
    // chunk tag (4 bytes each).
    longFmt[16] = 100; // a format chunk running past the end
    // A format without a code of its own is still read, with DIG_F_UNKNOWN: the float row has 40
    // bytes at 4 a frame, so 10 frames. An MS ADPCM block of 373 bytes gives (373 - 7) * 2 + 2 =
    // 734 frames. In the many-channel row 41056 * 63780 is 2618551680 bits a frame, more than a
    // signed 32-bit int holds; 40 bytes are then no whole frame, and the count must be 0.
    const std::vector<WaveCase> cases = {
        {"mono 16", wavetest::Tone(22050, 100, 440), 1, DIG_F_MONO_16, 1, 22050, 16, 100},
        {"mono 8", wavetest::Tone(11025, 40, 440, 0.5f, 1, 8), 1, DIG_F_MONO_8, 1, 11025, 8, 40},
        {"stereo 16", wavetest::Tone(44100, 30, 440, 0.5f, 2, 16), 1, DIG_F_STEREO_16, 2, 44100, 16, 30},
        {"stereo 8", wavetest::Tone(22050, 30, 440, 0.5f, 2, 8), 1, DIG_F_STEREO_8, 2, 22050, 8, 30},
        {"IMA ADPCM", wavetest::ImaConstant(1000), 1, DIG_F_ADPCM_MONO_16, 1, 22050, 4, 65},
        {"float",
         wavetest::Riff({{"fmt ", wavetest::Fmt(3, 1, 22050, 4, 32)}, {"data", std::string(40, '\0')}}), 1,
         DIG_F_UNKNOWN, 1, 22050, 32, 10},
        {"cut data", cutData, 1, DIG_F_MONO_16, 1, 22050, 16, 75},
        // 4 bits a sample: the frames come from the blocks, not from a frame size of 0 bytes
        {"MS ADPCM", wavetest::MsAdpcmSilence(8000, 373, 16), 1, DIG_F_ADPCM_MONO_16, 1, 8000, 4, 16 * 734},
        {"MS ADPCM stereo", wavetest::MsAdpcmSilence(8000, 746, 2, 2), 1, DIG_F_ADPCM_STEREO_16, 2, 8000, 4,
         2 * 734},
        {"many channels of wide samples",
         wavetest::Riff(
             {{"fmt ", wavetest::Fmt(1, 41056, 22050, 0, 63780)}, {"data", std::string(40, '\0')}}),
         1, DIG_F_UNKNOWN, 41056, 22050, 63780, 0},
        {"no data chunk", wavetest::Riff({{"fmt ", wavetest::Fmt(1, 1, 22050, 2, 16)}}), 0, 0, 0, 0, 0, 0},
        {"format past the end", longFmt, 0, 0, 0, 0, 0, 0},
        {"not a wave", std::string("RIFX....WAVEfmt "), 0, 0, 0, 0, 0, 0},
        {"empty", std::string(), 0, 0, 0, 0, 0, 0},
    };
    for (const WaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        AILSOUNDINFO info;
        // ASSERT ends the whole test at a wrong return, because the field checks below would
        // otherwise read an info that was not filled as expected.
        ASSERT_EQ(AIL_WAV_info(c.image.data(), c.image.size(), &info), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(static_cast<int>(info.rate), c.rate);
        EXPECT_EQ(info.bits, c.bits);
        EXPECT_EQ(info.samples, c.samples);
        // The info points into the caller's image rather than at a copy, so the image has to
        // outlive every use of the info.
        EXPECT_EQ(info.initial_ptr, c.image.data());
    }
    // The type is judged from the content: both ADPCM codings share one type, and bytes without a
    // RIFF header are unknown.
    const std::string garbage(64, 'x');
    const std::string tone = wavetest::Tone(22050, 10, 440);
    EXPECT_EQ(AIL_file_type(tone.data(), tone.size()), AILFILETYPE_PCM_WAV);
    const std::string ima = wavetest::ImaConstant(1);
    EXPECT_EQ(AIL_file_type(ima.data(), ima.size()), AILFILETYPE_ADPCM_WAV);
    const std::string ms = wavetest::MsAdpcmSilence(8000, 373, 1);
    EXPECT_EQ(AIL_file_type(ms.data(), ms.size()), AILFILETYPE_ADPCM_WAV);
    EXPECT_EQ(AIL_file_type(garbage.data(), garbage.size()), AILFILETYPE_UNKNOWN);
}

// The playing time a sample would report, from the data decoded as a sample decodes it; 0 with
// the library's reason for what it does not decode.
TEST(SoundLibWave, PlayingTimeOfWhatASampleDecodes) {
    struct Case {
        const char* name;
        std::string image;
        int ms;
        const char* reason;
    };
    // Times are frames over rate: 11025 / 22050 is 500 ms, and 16 blocks of 734 frames make 11744
    // / 8000, or 1468 ms. The stereo row shows that channels do not double the time.
    const Case cases[] = {
        {"mono 16", wavetest::Tone(22050, 11025, 440), 500, ""},
        {"stereo 8", wavetest::Tone(11025, 11025, 440, 0.5f, 2, 8), 1000, ""},
        {"MS ADPCM", wavetest::MsAdpcmSilence(8000, 373, 16), 1468, ""},
        {"GSM 6.10", wavetest::Gsm610(), 0, "Unknown WAVE format tag: 0x0031"},
        {"MPEG", wavetest::MpegInWave(), 0, "MPEG formats not supported"},
        {"six channels", wavetest::SixChannels(), 0, "only mono and stereo waves play"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AIL_WAV_play_ms(c.image.data(), c.image.size()), c.ms);
        // The error text is looked at just for rows that carry a reason, and as a substring, so
        // the library may put more words around it.
        if (c.reason[0]) {
            EXPECT_NE(std::string(AIL_last_error()).find(c.reason), std::string::npos) << AIL_last_error();
        }
    }
}

// Any wave a sample plays becomes a PCM wave image of the same frames, 16 bits for what is not
// 8-bit PCM; the ADPCM decompression takes only ADPCM.
TEST(SoundLibWave, DecodingGivesAPcmImageOfWhatASamplePlays) {
    struct Case {
        const char* name;
        std::string image;
        int format;
        std::uint32_t frames;
        const char* reason;
    };
    const Case cases[] = {
        {"mono 8", wavetest::Tone(11025, 40, 440, 0.5f, 1, 8), DIG_F_MONO_8, 40, ""},
        {"float", wavetest::MonoCoded(3, 32, 22050, 300), DIG_F_MONO_16, 300, ""},
        {"24 bits", wavetest::MonoCoded(1, 24, 22050, 300), DIG_F_MONO_16, 300, ""},
        {"A-law", wavetest::MonoCoded(6, 8, 8000, 300), DIG_F_MONO_16, 300, ""},
        {"mu-law", wavetest::MonoCoded(7, 8, 8000, 300), DIG_F_MONO_16, 300, ""},
        {"MS ADPCM stereo", wavetest::MsAdpcmSilence(8000, 746, 2, 2), DIG_F_STEREO_16, 2 * 734, ""},
        {"GSM 6.10", wavetest::Gsm610(), DIG_F_UNKNOWN, 0, "Unknown WAVE format tag: 0x0031"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AILSOUNDINFO info;
        ASSERT_EQ(AIL_WAV_info(c.image.data(), c.image.size(), &info), 1);
        // Both outputs start with junk, a non-null pointer and a size of 1, so the checks after a
        // refusal prove that the call itself cleared them.
        void* image = &info;
        std::uint32_t bytes = 1;
        const int ok = AIL_decode_WAV(&info, &image, &bytes);
        EXPECT_EQ(ok, c.reason[0] ? 0 : 1);
        if (!ok) {
            EXPECT_EQ(image, nullptr);
            EXPECT_EQ(bytes, 0u);
            EXPECT_NE(std::string(AIL_last_error()).find(c.reason), std::string::npos) << AIL_last_error();
            continue;
        }
        AILSOUNDINFO decoded;
        // The result is a complete wave image, header included, so the same reader can check it.
        ASSERT_EQ(AIL_WAV_info(image, bytes, &decoded), 1);
        EXPECT_EQ(decoded.format, c.format);
        EXPECT_EQ(decoded.samples, c.frames);
        // Decoding changes the sample coding but must not resample.
        EXPECT_EQ(decoded.rate, info.rate);
        EXPECT_EQ(AIL_file_type(image, bytes), AILFILETYPE_PCM_WAV);
        // The caller owns the decoded image and frees it here, before the next call reuses the
        // variable.
        AIL_mem_free_lock(image);
        // only ADPCM is decompressed as such
        const bool adpcm = info.format == DIG_F_ADPCM_MONO_16 || info.format == DIG_F_ADPCM_STEREO_16;
        // The info still describes the source image, not the decoded one, so it is the source's
        // coding that decides. A refusal has to store null in image, which until then holds the
        // address just freed; the check below depends on that.
        EXPECT_EQ(AIL_decompress_ADPCM(&info, &image, &bytes), adpcm ? 1 : 0);
        if (image) AIL_mem_free_lock(image);
    }
}

// SDL's allocations through libc, noting the largest request.
std::size_t g_largestSdlRequest = 0;
void* NotedMalloc(std::size_t n) {
    g_largestSdlRequest = std::max(g_largestSdlRequest, n);
    return std::malloc(n);
}
void* NotedCalloc(std::size_t count, std::size_t n) {
    // The request is the product of both arguments, so a large count of small items is noticed
    // too.
    g_largestSdlRequest = std::max(g_largestSdlRequest, count * n);
    return std::calloc(count, n);
}
void* NotedRealloc(void* p, std::size_t n) {
    g_largestSdlRequest = std::max(g_largestSdlRequest, n);
    return std::realloc(p, n);
}

// A data chunk that claims more than the file holds decodes to the frames that are there; its
// claim sizes nothing.
TEST(SoundLibWave, DecodingACutDataChunkTakesWhatIsThere) {
    SDL_malloc_func oldMalloc;
    SDL_calloc_func oldCalloc;
    SDL_realloc_func oldRealloc;
    SDL_free_func oldFree;
    // SDL's functions are process-wide, so the old ones are kept and put back at the end. Between
    // swap and restore the test uses EXPECT alone: a failing ASSERT would return early and leave
    // the noting functions installed for later tests.
    SDL_GetMemoryFunctions(&oldMalloc, &oldCalloc, &oldRealloc, &oldFree);
    ASSERT_EQ(SDL_SetMemoryFunctions(NotedMalloc, NotedCalloc, NotedRealloc, std::free), 0);
    std::string image = wavetest::Tone(22050, 100, 440);
    // The chunk's length field follows its 4-byte tag; the loop below overwrites it low byte
    // first, as RIFF stores it.
    const std::size_t lengthAt = image.find("data") + 4;
    // Both claims exceed the 200 bytes present: one is the largest a 32-bit length can state, the
    // other a modest excess.
    for (const std::uint32_t claim : {0xFFFFFFFFu, 1000u}) {
        SCOPED_TRACE(claim);
        for (int i = 0; i < 4; ++i)
            image[lengthAt + i] = static_cast<char>(claim >> (8 * i));
        // Reset for each claim, so one pass's largest request cannot count against the next.
        g_largestSdlRequest = 0;
        detail::tPcm pcm;
        EXPECT_TRUE(detail::DecodeWave(image.data(), image.size(), pcm));
        // The image is 244 bytes, so a buffer sized from the 0xFFFFFFFF claim would stand far
        // above this bound. The claim of 1000 would pass under it and is caught by the frame and
        // byte counts instead.
        EXPECT_LT(g_largestSdlRequest, 4096u);
        EXPECT_EQ(pcm.frames, 100);
        EXPECT_EQ(pcm.data.size(), 200u);
    }
    SDL_SetMemoryFunctions(oldMalloc, oldCalloc, oldRealloc, oldFree);
}

TEST(SoundLibWave, AdpcmDecompressesToPcm) {
    // One 36-byte block: 4 header bytes hold the first sample, and 32 bytes of two codes each add
    // 64, giving 65 samples.
    const std::string ima = wavetest::ImaConstant(1000);
    AILSOUNDINFO info;
    ASSERT_EQ(AIL_WAV_info(ima.data(), ima.size(), &info), 1);
    void* pcm = nullptr;
    std::uint32_t bytes = 0;
    ASSERT_EQ(AIL_decompress_ADPCM(&info, &pcm, &bytes), 1);
    AILSOUNDINFO out;
    ASSERT_EQ(AIL_WAV_info(pcm, bytes, &out), 1);
    EXPECT_EQ(out.format, DIG_F_MONO_16);
    EXPECT_EQ(out.samples, 65u);
    // Points into the decompressed image, so the samples must be compared before it is freed.
    const auto* s = static_cast<const std::int16_t*>(out.data_ptr);
    for (unsigned i = 0; i < out.samples; ++i)
        ASSERT_EQ(s[i], 1000) << i;
    AIL_mem_free_lock(pcm);

    // the demo's thunder: a longer wave of many blocks
    const std::string thunder =
        testsupport::ReadFileBytes(testsupport::Source("demo/data/sound/THUNDER.WAV"));
    ASSERT_EQ(AIL_WAV_info(thunder.data(), thunder.size(), &info), 1);
    ASSERT_EQ(info.format, DIG_F_ADPCM_MONO_16);
    ASSERT_EQ(AIL_decompress_ADPCM(&info, &pcm, &bytes), 1);
    ASSERT_EQ(AIL_WAV_info(pcm, bytes, &out), 1);
    EXPECT_EQ(out.rate, 22050u);
    // At 22050 frames a second this asks for at least one second of sound.
    EXPECT_GE(out.samples, 22050u);
    AIL_mem_free_lock(pcm);

    // a data chunk holding no whole block: a wave of no frames
    std::string headerOnly = ima;
    const std::size_t dataAt = headerOnly.find("data");
    // Keeps the chunk's tag and length (8 bytes) and the 4-byte block header, out of a 36-byte
    // block.
    headerOnly.resize(dataAt + 8 + 4); // the block header alone
    // Both length fields are patched to match the cut, so the image is consistent and not a
    // truncated one. One byte is enough: the lengths were 36 and 88 and become 4 and 56. The fact
    // chunk still says 65 samples, yet the result must have none.
    headerOnly[dataAt + 4] = 4;
    headerOnly[4] = static_cast<char>(headerOnly.size() - 8);
    ASSERT_EQ(AIL_WAV_info(headerOnly.data(), headerOnly.size(), &info), 1);
    // No frames is a success, not a refusal: a readable image comes back and has to be freed like
    // the others.
    ASSERT_EQ(AIL_decompress_ADPCM(&info, &pcm, &bytes), 1);
    ASSERT_EQ(AIL_WAV_info(pcm, bytes, &out), 1);
    EXPECT_EQ(out.samples, 0u);
    AIL_mem_free_lock(pcm);

    // blocks that do not fit their format are refused, nothing allocated
    std::string bad = ima;
    // Offset 32 is the low byte of the block align, 12 bytes into the format payload that starts
    // at 20. AIL_WAV_info still accepts the image; the decompression is what refuses it.
    bad[32] = 3; // block align 3: no room for a block header
    ASSERT_EQ(AIL_WAV_info(bad.data(), bad.size(), &info), 1);
    EXPECT_EQ(AIL_decompress_ADPCM(&info, &pcm, &bytes), 0);
    // The variable still held the image freed above, so null here shows that the refusal wrote it.
    EXPECT_EQ(pcm, nullptr);
    const std::string plain = wavetest::Tone(22050, 10, 440);
    ASSERT_EQ(AIL_WAV_info(plain.data(), plain.size(), &info), 1);
    EXPECT_EQ(AIL_decompress_ADPCM(&info, &pcm, &bytes), 0);
}

// Gives each test a started library on a fake device that takes 22050 Hz at 16 bits. The driver is
// not opened here, so a test can first set preferences or alter the fake; tests that alter it hand
// it over again with SetFakeDevice.
class SoundLibDriver : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPreferences();
        fake.rates = {22050};
        fake.bits = {16};
        fake.description = "Test Device";
        SetFakeDevice(&fake);
        AIL_startup();
    }
    // Runs after a failed ASSERT as well. The driver is closed before the shutdown, and the fake
    // is taken out before the fixture that holds it is destroyed.
    void TearDown() override {
        if (driver) AIL_waveOutClose(driver);
        AIL_shutdown();
        SetFakeDevice(nullptr);
        SetRecording(false);
        ClearRecords();
        ResetPreferences();
    }
    // Asks for stereo PCM and returns 0 on success. The derived fields must agree with each other:
    // 22050 Hz at 16 bits gives a block align of 4 and 88200 bytes a second.
    int Open(int rate, int bits) {
        AILPCMFORMAT f;
        f.channels = 2;
        f.samplesPerSec = static_cast<std::uint32_t>(rate);
        f.bitsPerSample = static_cast<std::uint16_t>(bits);
        f.blockAlign = static_cast<std::uint16_t>(2 * bits / 8);
        f.avgBytesPerSec = f.blockAlign * f.samplesPerSec;
        return AIL_waveOutOpen(&driver, nullptr, -1, &f);
    }
    // Steps the enumeration index + 1 times, so index 0 is the first provider. It checks with
    // EXPECT because gtest's ASSERT can be used only in functions returning void.
    HPROVIDER OpenProvider(int index = 0) {
        HPROENUM next = HPROENUM_FIRST;
        HPROVIDER p = 0;
        char name[129];
        for (int i = 0; i <= index; ++i)
            EXPECT_TRUE(AIL_enumerate_3D_providers(&next, &p, name, sizeof name));
        EXPECT_EQ(AIL_open_3D_provider(p), 0);
        return p;
    }
    FakeDevice fake;
    HDIGDRIVER driver = nullptr;
};

TEST_F(SoundLibDriver, OpensOnlyInAFormatTheDeviceTakes) {
    EXPECT_NE(Open(44100, 16), 0);
    EXPECT_NE(std::string(AIL_last_error()).find("44100"), std::string::npos);
    EXPECT_NE(Open(22050, 8), 0);
    ASSERT_EQ(Open(22050, 16), 0);
    int rate = 0, format = -1;
    char text[64];
    AIL_digital_configuration(driver, &rate, &format, text, sizeof text);
    EXPECT_EQ(rate, 22050);
    EXPECT_EQ(format, DIG_F_STEREO_16);
    EXPECT_STREQ(text, "Test Device");

    // the plain wave-out driver has rates of its own
    AIL_waveOutClose(driver);
    // Without this TearDown could close the same driver a second time if the opens below fail.
    driver = nullptr;
    // With direct output failing, the first open fails even at 22050. With the preference set,
    // 22050 is refused by wavOutRates and only 11025 opens; the device name then tells which path
    // was taken.
    fake.directFails = true;
    fake.wavOutRates = {11025};
    SetFakeDevice(&fake);
    EXPECT_NE(Open(22050, 16), 0);
    AIL_set_preference(DIG_USE_WAVEOUT, 1);
    EXPECT_NE(Open(22050, 16), 0);
    ASSERT_EQ(Open(11025, 16), 0);
    AIL_digital_configuration(driver, &rate, &format, text, sizeof text);
    EXPECT_STREQ(text, "Fake Wave Out");
}

TEST_F(SoundLibDriver, ProvidersAreOfferedByNameAndCanFail) {
    ASSERT_EQ(Open(22050, 16), 0);
    HPROENUM next = HPROENUM_FIRST;
    HPROVIDER p = 0;
    char name[129];
    std::vector<std::string> names;
    while (AIL_enumerate_3D_providers(&next, &p, name, sizeof name))
        names.push_back(name);
    ASSERT_EQ(names.size(), 13u);
    EXPECT_EQ(names[0], "Miles Fast 2D Positional Audio");
    EXPECT_EQ(names[2], "Creative Labs EAX 2 (TM)");
    fake.failingProviders = {"Creative Labs EAX 2 (TM)"};
    SetFakeDevice(&fake);
    // Starting over and stepping three times leaves p at the provider listed as names[2], the one
    // now set to fail.
    next = HPROENUM_FIRST;
    for (int i = 0; i < 3; ++i)
        AIL_enumerate_3D_providers(&next, &p, name, sizeof name);
    EXPECT_NE(AIL_open_3D_provider(p), 0);
    EXPECT_EQ(AIL_allocate_3D_sample_handle(p), nullptr) << "a provider that did not open gives no samples";
    next = HPROENUM_FIRST;
    HPROVIDER filter = 0;
    ASSERT_TRUE(AIL_enumerate_filters(&next, &filter, name, sizeof name));
    EXPECT_STREQ(name, "Reverb3 Filter");
    EXPECT_FALSE(AIL_enumerate_filters(&next, &filter, name, sizeof name));
    EXPECT_EQ(AIL_open_filter(filter, driver), 0);
}

TEST_F(SoundLibDriver, MixerChannelsLimitTheSamples) {
    // The limit is shared by both kinds: one plain and one 3D sample use it up, and a further one
    // of either kind is refused with null.
    AIL_set_preference(DIG_MIXER_CHANNELS, 2);
    ASSERT_EQ(Open(22050, 16), 0);
    const HPROVIDER p = OpenProvider();
    HSAMPLE a = AIL_allocate_sample_handle(driver);
    H3DPOBJECT b = AIL_allocate_3D_sample_handle(p);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(AIL_allocate_sample_handle(driver), nullptr);
    EXPECT_EQ(AIL_allocate_3D_sample_handle(p), nullptr);
    // A sample that was given no data yet counts as done, not as free.
    EXPECT_EQ(AIL_sample_status(a), SMP_DONE);
    AIL_release_sample_handle(a);
    EXPECT_EQ(AIL_sample_status(a), SMP_FREE);
    EXPECT_EQ(AIL_allocate_sample_handle(driver), a) << "a released sample is the next one given";
}

TEST_F(SoundLibDriver, StatusFollowsStartStopResumeAndEnd) {
    ASSERT_EQ(Open(22050, 16), 0);
    const std::string tone = wavetest::Tone(22050, 22050, 440);
    HSAMPLE s = AIL_allocate_sample_handle(driver);
    ASSERT_EQ(AIL_set_sample_file(s, tone.data(), tone.size(), 0), 1);
    int total = 0, current = 0;
    AIL_sample_ms_position(s, &total, &current);
    EXPECT_EQ(total, 1000);
    // Doubling the rate halves the playing time: 22050 frames at 44100 a second last 500 ms.
    AIL_set_sample_playback_rate(s, 44100);
    AIL_sample_ms_position(s, &total, &current);
    EXPECT_EQ(total, 500);
    struct Step {
        void (*call)(HSAMPLE);
        int status;
    };
    // The order matters, as each step starts from the state the last one left. Resume continues a
    // stopped sample but does not revive an ended one, and the release comes last because it gives
    // up the handle.
    const Step steps[] = {{AIL_start_sample, SMP_PLAYING},  {AIL_stop_sample, SMP_STOPPED},
                          {AIL_resume_sample, SMP_PLAYING}, {AIL_end_sample, SMP_DONE},
                          {AIL_resume_sample, SMP_DONE},    {AIL_release_sample_handle, SMP_FREE}};
    // The comma operator runs the call before the status is read.
    for (const Step& st : steps)
        EXPECT_EQ((st.call(s), AIL_sample_status(s)), st.status);

    // a 3D sample plays mono data only
    const HPROVIDER p = OpenProvider();
    H3DPOBJECT t = AIL_allocate_3D_sample_handle(p);
    const std::string stereo = wavetest::Tone(22050, 100, 440, 0.5f, 2);
    EXPECT_EQ(AIL_set_3D_sample_file(t, stereo.data(), stereo.size()), 0);
    EXPECT_EQ(AIL_set_3D_sample_file(t, tone.data(), tone.size()), 1);
    const std::string garbage(100, 'g');
    EXPECT_EQ(AIL_set_3D_sample_file(t, garbage.data(), garbage.size()), 0);
}

TEST_F(SoundLibDriver, ASampleIsDoneWhenItsDataHasPlayed) {
    // Lets the fake's playback advance, which this test needs for the sample to reach its end.
    fake.holdPlayback = false;
    SetFakeDevice(&fake);
    ASSERT_EQ(Open(22050, 16), 0);
    const std::string shortTone = wavetest::Tone(22050, 441, 440); // 20 ms
    HSAMPLE once = AIL_allocate_sample_handle(driver);
    HSAMPLE loop = AIL_allocate_sample_handle(driver);
    AIL_set_sample_file(once, shortTone.data(), shortTone.size(), 0);
    AIL_set_sample_file(loop, shortTone.data(), shortTone.size(), 0);
    // A loop count of 0 repeats without end, where a sample left alone plays once.
    AIL_set_sample_loop_count(loop, 0);
    AIL_start_sample(once);
    AIL_start_sample(loop);
    // The tone needs only 20 ms; the limit of 3 seconds allows for a slow machine and keeps a
    // sample that never finishes from hanging the test.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (AIL_sample_status(once) != SMP_DONE && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(AIL_sample_status(once), SMP_DONE);
    EXPECT_EQ(AIL_sample_status(loop), SMP_PLAYING) << "a looping sample plays on";
}

TEST_F(SoundLibDriver, RecordsNameTheCallsAndTheirArguments) {
    ASSERT_EQ(Open(22050, 16), 0);
    const HPROVIDER p = OpenProvider();
    // Switched on after the driver and provider are open, so the expected list starts with the
    // allocations.
    SetRecording(true);
    H3DPOBJECT t = AIL_allocate_3D_sample_handle(p);
    HSAMPLE s = AIL_allocate_sample_handle(driver);
    AIL_set_3D_position(t, -100.0f, 0.0f, 2.5f);
    AIL_set_3D_sample_distances(t, 3500.0f, 1050.0f);
    AIL_set_sample_volume_pan(s, 0.5f, 64.0f / 127.0f);
    AIL_set_filter_sample_preference(s, "Lowpass Cutoff", 200.0f);
    AIL_start_sample(s);
    // Handles are written as a letter for the kind and a number, text in quotes, and numbers
    // shortened: 64 / 127 is 0.50393..., recorded as 0.5039. The whole list is compared, so an
    // extra, missing or reordered record fails.
    const std::vector<std::string> expected = {
        "AIL_allocate_3D_sample_handle -> T1",
        "AIL_allocate_sample_handle -> S1",
        "AIL_set_3D_position T1 -100 0 2.5",
        "AIL_set_3D_sample_distances T1 3500 1050",
        "AIL_set_sample_volume_pan S1 0.5 0.5039",
        "AIL_set_filter_sample_preference S1 \"Lowpass Cutoff\" 200",
        "AIL_start_sample S1",
    };
    EXPECT_EQ(Records(), expected);
}

} // namespace

// Listening to the mix: OpenAL's wave-file output records what the sound system plays, and the
// test reads the file back. A mono tone to the listener's left is loud on the left channel and
// falls with distance by the distance law; an ambient noise under full occlusion keeps little
// of its energy above 5 kHz. A theme's stream is heard, and its jingle over it once; a video's
// sound plays with its frames.
#include "engine/sound/zMusic_DM.h"
#include "platform/dmusic/dmusic.h"
#include "platform/videolib/videolib.h"
#include "tests/engine/sound/sound_fixture.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace sndtest {
namespace {

// The mix file of this process: the output is chosen once, before the first driver opens.
const std::string& MixFile() {
    static const std::string path = [] {
        const std::string p = testsupport::ScratchDir("listen-mix") + "/mix.wav";
        EXPECT_TRUE(soundlib::WriteMixToWaveFile(p));
        return p;
    }();
    return path;
}

// How far the mix has run: the frames OpenAL's output has written to the file so far. This is
// the mixer's own clock, which a loaded machine slows down or bunches up but never skips; it lags
// the mixer by no more than the file's write buffer. 0 until the header is on disk.
double MixSeconds() {
    std::ifstream in(MixFile(), std::ios::binary);
    char head[128] = {};
    in.read(head, sizeof head);
    const std::size_t n = std::size_t(in.gcount());
    auto u16 = [&](std::size_t at) {
        return unsigned(std::uint8_t(head[at])) | unsigned(std::uint8_t(head[at + 1])) << 8;
    };
    unsigned rate = 0, frameBytes = 0;
    for (std::size_t at = 12; at + 8 <= n;) {
        const std::size_t len = u16(at + 4) | std::size_t(u16(at + 6)) << 16;
        if (std::memcmp(head + at, "fmt ", 4) == 0 && at + 22 <= n) {
            rate = u16(at + 12) | u16(at + 14) << 16;
            frameBytes = u16(at + 20);
        } else if (std::memcmp(head + at, "data", 4) == 0) {
            std::error_code ec;
            const auto size = std::filesystem::file_size(MixFile(), ec);
            if (ec || rate == 0 || frameBytes == 0 || size < at + 8) return 0;
            return double(size - at - 8) / frameBytes / rate;
        }
        at += 8 + len + (len & 1);
    }
    return 0;
}

// Waits until the mix has run for the seconds (by its clock, not the wall's).
void WaitForMix(double seconds) {
    const double until = MixSeconds() + seconds;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (MixSeconds() < until) {
        ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the mix stopped running";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

struct Mix {
    int rate = 0;
    std::vector<float> left, right;
};

// Reads the written file: 16-bit or float samples, two channels.
bool ReadMix(const std::string& path, Mix& mix) {
    const std::string f = testsupport::ReadFileBytes(path);
    if (f.size() < 44 || f.compare(0, 4, "RIFF") != 0) return false;
    auto u16 = [&](std::size_t at) {
        return unsigned(std::uint8_t(f[at])) | unsigned(std::uint8_t(f[at + 1])) << 8;
    };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    int tag = 0, channels = 0, bits = 0;
    for (std::size_t at = 12; at + 8 <= f.size();) {
        const std::string id = f.substr(at, 4);
        std::size_t len = u32(at + 4);
        at += 8;
        if (id == "fmt ") {
            tag = int(u16(at));
            channels = int(u16(at + 2));
            mix.rate = int(u32(at + 4));
            bits = int(u16(at + 14));
            if (tag == 0xFFFE) tag = int(u16(at + 24)); // the sub-format's tag
        } else if (id == "data") {
            len = std::min(len, f.size() - at);
            const int frameBytes = channels * bits / 8;
            if (channels != 2 || frameBytes == 0) return false;
            for (std::size_t i = 0; i + std::size_t(frameBytes) <= len; i += std::size_t(frameBytes)) {
                float s[2];
                for (int c = 0; c < 2; ++c) {
                    const std::size_t p = at + i + std::size_t(c * bits / 8);
                    if (tag == 3 && bits == 32) {
                        const std::uint32_t w = u32(p);
                        std::memcpy(&s[c], &w, 4);
                    } else if (bits == 16) {
                        s[c] = float(std::int16_t(u16(p))) / 32768.0f;
                    } else {
                        return false;
                    }
                }
                mix.left.push_back(s[0]);
                mix.right.push_back(s[1]);
            }
            return true;
        }
        at += len + (len & 1);
    }
    return false;
}

// Runs of 10 ms windows louder than threshold, as [first, last) sample ranges.
std::vector<std::pair<std::size_t, std::size_t>> LoudParts(const Mix& m, float threshold) {
    const std::size_t w = std::size_t(m.rate / 100);
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    bool in = false;
    for (std::size_t at = 0; at + w <= m.left.size(); at += w) {
        double e = 0;
        for (std::size_t i = at; i < at + w; ++i)
            e += double(m.left[i]) * m.left[i] + double(m.right[i]) * m.right[i];
        const bool loud = std::sqrt(e / double(w)) > threshold;
        if (loud && !in) parts.push_back({at, at + w});
        if (loud) parts.back().second = at + w;
        in = loud;
    }
    return parts;
}

// The middle half of a part.
double Rms(const std::vector<float>& s, std::pair<std::size_t, std::size_t> part) {
    const std::size_t n = part.second - part.first;
    double e = 0;
    for (std::size_t i = part.first + n / 4; i < part.first + 3 * n / 4; ++i)
        e += double(s[i]) * s[i];
    return std::sqrt(e / double(n / 2));
}

// Energy of the middle of a part in the bins above hz (a plain DFT of 2048 samples).
double EnergyAbove(const std::vector<float>& s, std::pair<std::size_t, std::size_t> part, int rate,
                   double hz) {
    const std::size_t n = 2048;
    const std::size_t start = part.first + (part.second - part.first - n) / 2;
    double total = 0;
    for (std::size_t k = std::size_t(hz * n / rate); k < n / 2; ++k) {
        double re = 0, im = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double a = 2.0 * 3.14159265358979 * double(k * i) / double(n);
            re += s[start + i] * std::cos(a);
            im -= s[start + i] * std::sin(a);
        }
        total += re * re + im * im;
    }
    return total;
}

struct Listen : SoundTest {
    bool StartSystem() const override { return false; }
    void SetUp() override {
        SoundTest::SetUp();
        MixFile();
        // the mix goes to the wave file, not to the fake device
        soundlib::SetFakeDevice(nullptr);
        zoptions->WriteInt(zOPT_SEC_INTERNAL, "soundSampleRateIndex", 1);
        WriteWave("BEEP.WAV", wavetest::Tone(22050, 6615, 1000, 0.5f)); // 0.3 s
        WriteWave("HISS.WAV", wavetest::Noise(22050, 11025, 0.5f));     // 0.5 s
    }
    std::string Instances() const override {
        return std::string(kInstances) + "instance BEEP (C_SFX_DEF) { file = \"beep.wav\"; };\n" +
               "instance HISS (C_SFX_DEF) { file = \"hiss.wav\"; };\n";
    }
    static void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    // Lets the sound play to its end as the system sees it (its frame updates running meanwhile),
    // then a fifth of a second of the mix in silence, so that the next sound is a part of its own.
    void PlayOut(int handle) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (sys->IsSoundActive(handle)) {
            ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the sound never ended";
            sys->DoSoundUpdate();
            Wait(1);
        }
        WaitForMix(0.2);
    }
};

TEST_F(Listen, AToneToTheLeftIsLeftAndFallsWithDistance) {
    Start();
    zCSndFX_MSS* beep = Script("BEEP");
    zCVob* source = AddVob(zVEC3(0, 0, 0));
    zCSoundSystem::zTSound3DParams p;
    p.radius = 1000;
    const float distances[] = {250, 500, 800};
    for (float d : distances) {
        source->SetPositionWorld(zVEC3(-d, 0, 0));
        const int handle = sys->PlaySound3D(beep, source, 0, &p);
        ASSERT_GT(handle, 0);
        PlayOut(handle);
    }
    beep->Release();
    Stop(); // closes the file
    Mix mix;
    ASSERT_TRUE(ReadMix(MixFile(), mix));
    const auto parts = LoudParts(mix, 0.005f);
    ASSERT_EQ(parts.size(), 3u);
    std::vector<double> left;
    for (const auto& part : parts) {
        const double l = Rms(mix.left, part), r = Rms(mix.right, part);
        EXPECT_GT(l, 2.0 * r) << "the left channel carries a sound on the left";
        left.push_back(l);
    }
    // the distance law: within 0.3 R full, beyond it I (1 - (d - I) / (R - I)) / d, with d the
    // engine's approximate distance (15/16 of a distance along one axis)
    auto law = [](float d) {
        const float a = d * 15.0f / 16.0f, inner = 300.0f;
        const float g = a > inner ? inner * (1.0f - (a - inner) / (1000.0f - inner)) : inner;
        return std::min(1.0f, g / a);
    };
    for (int i = 1; i < 3; ++i) {
        const double expected = law(distances[i]) / law(distances[0]);
        EXPECT_NEAR(left[std::size_t(i)] / left[0], expected, 0.15 * expected) << distances[i];
    }
}

TEST_F(Listen, FullOcclusionTakesTheHighsOfAnAmbientSound) {
    Start();
    zCSndFX_MSS* hiss = Script("HISS");
    zCVob* source = AddVob(zVEC3(0, 0, 100));
    zCSoundSystem::zTSound3DParams p;
    p.ambient = 1;
    p.radius = 2000;
    for (float occlusion : {0.0f, 1.0f}) {
        sys->SetGlobalOcclusion(occlusion);
        const int handle = sys->PlaySound3D(hiss, source, 0, &p);
        ASSERT_GT(handle, 0);
        PlayOut(handle);
    }
    hiss->Release();
    Stop();
    Mix mix;
    ASSERT_TRUE(ReadMix(MixFile(), mix));
    const auto parts = LoudParts(mix, 0.002f);
    ASSERT_EQ(parts.size(), 2u);
    const double open = EnergyAbove(mix.left, parts[0], mix.rate, 5000);
    const double muffled = EnergyAbove(mix.left, parts[1], mix.rate, 5000);
    EXPECT_GT(open, 0);
    EXPECT_LT(muffled, 0.05 * open) << "far less energy above 5 kHz";
}

// Power of one frequency in a window (Goertzel).
double PowerAt(const std::vector<float>& s, std::size_t from, std::size_t n, int rate, double hz) {
    const double w = 2.0 * std::cos(2.0 * 3.14159265358979 * hz / rate);
    double a = 0, b = 0;
    for (std::size_t i = from; i < from + n && i < s.size(); ++i) {
        const double c = s[i] + w * a - b;
        b = a;
        a = c;
    }
    return (a * a + b * b - w * a * b) / double(n * n);
}

TEST_F(Listen, AThemesStreamIsHeardAndAJinglePlaysOverIt) {
    Start();
    // the music script and a theme whose style has one motif
    Write("SCRIPTS/SYSTEM/MUSIC/MUSICCLASS.D", ReadDemo("scripts/system/music/musicclass.d"));
    Write("SCRIPTS/SYSTEM/MUSIC/MUSICINST.D",
          "instance musicSysConfig (C_MUSICSYS_CFG) { volume = 1.0; };\n"
          "instance HUM_THEME (C_MUSICTHEME) { file = \"hum.sgt\"; transType = 2; transSubType = 1; };\n"
          "instance BELL (C_MUSICJINGLE) { name = \"BELL\"; transSubType = 2; };\n");
    Write("SCRIPTS/SYSTEM/MUSIC.SRC", "MUSIC\\MUSICCLASS.D\nMUSIC\\MUSICINST.D\n");
    zoptions->SetDirString(DIR_MUSIC, "\\MUSIC\\");
    Write("MUSIC/HUM.SGT", "tempo 120\nbeats 4\nmotif BELL bell\n");
    Write("MUSIC/HUM.WAV", wavetest::Tone(22050, 22050, 440, 0.3f));
    Write("MUSIC/BELL.WAV", wavetest::Tone(22050, 5512, 1320, 0.5f)); // a quarter second
    auto* music = new zCMusicSys_DirectMusic;
    zmusic = music;
    music->PlayThemeByScript("HUM_THEME", 0, nullptr);
    WaitForMix(0.7);
    music->PlayJingleByScript("BELL");
    WaitForMix(1.1);
    zmusic = nullptr;
    delete music;
    Stop();

    Mix mix;
    ASSERT_TRUE(ReadMix(MixFile(), mix));
    const std::size_t w = std::size_t(mix.rate / 20); // 50 ms
    int themeOnly = 0, both = 0, jingleWindows = 0;
    double peak = 0;
    for (std::size_t at = 0; at + w <= mix.left.size(); at += w)
        peak = std::max(peak, PowerAt(mix.left, at, w, mix.rate, 440));
    ASSERT_GT(peak, 1e-4) << "the theme is heard";
    for (std::size_t at = 0; at + w <= mix.left.size(); at += w) {
        const bool theme = PowerAt(mix.left, at, w, mix.rate, 440) > 0.3 * peak;
        const bool jingle = PowerAt(mix.left, at, w, mix.rate, 1320) > 0.3 * peak;
        themeOnly += theme && !jingle;
        both += theme && jingle;
        jingleWindows += jingle;
    }
    EXPECT_GT(themeOnly, 10) << "the theme plays alone before and after the jingle";
    EXPECT_GE(both, 3) << "the jingle sounds over the running theme";
    EXPECT_LE(jingleWindows, 7) << "and only once";
}

TEST_F(Listen, AVideosSoundIsHeardWhileItsFramesPlay) {
    Start();
    const std::string path = std::string(KORVAD_SOURCE_DIR) + "/demo/data/video/LOGO1.BIK";
    videolib::HBINK video = videolib::BinkOpen(path.c_str(), 0);
    ASSERT_NE(video, nullptr);
    videolib::BINKINFO info;
    videolib::BinkGetInfo(video, info);
    EXPECT_EQ(info.NumTracks, 1u);
    while (info.FrameNum < info.Frames) {
        ASSERT_EQ(videolib::BinkDoFrame(video), 1);
        videolib::BinkNextFrame(video);
        while (videolib::BinkWait(video))
            Wait(2);
        videolib::BinkGetInfo(video, info);
    }
    Wait(100);
    videolib::BinkClose(video);
    Stop();

    Mix mix;
    ASSERT_TRUE(ReadMix(MixFile(), mix));
    // the demo video's tone is 330 Hz: it sounds for most of the video's second
    const std::size_t w = std::size_t(mix.rate / 20); // 50 ms
    double peak = 0;
    for (std::size_t at = 0; at + w <= mix.left.size(); at += w)
        peak = std::max(peak, PowerAt(mix.left, at, w, mix.rate, 330));
    ASSERT_GT(peak, 1e-5) << "the video's sound is in the mix";
    int sounding = 0;
    for (std::size_t at = 0; at + w <= mix.left.size(); at += w)
        sounding += PowerAt(mix.left, at, w, mix.rate, 330) > 0.3 * peak;
    EXPECT_GE(sounding, 12);
}

} // namespace
} // namespace sndtest

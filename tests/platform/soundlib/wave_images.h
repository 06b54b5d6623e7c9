#pragma once
// Wave file images for the sound tests: RIFF chunks, PCM tones and noise, and a hand-made IMA
// ADPCM block.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace wavetest {

inline void Put16(std::string& s, int v) {
    s += static_cast<char>(v & 255);
    s += static_cast<char>((v >> 8) & 255);
}
inline void Put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 255);
}

// A RIFF WAVE image of the chunks (tag, payload); odd payloads are padded.
inline std::string Riff(const std::vector<std::pair<std::string, std::string>>& chunks) {
    std::string body = "WAVE";
    for (const auto& [tag, payload] : chunks) {
        body += tag;
        Put32(body, static_cast<std::uint32_t>(payload.size()));
        body += payload;
        if (payload.size() & 1) body += '\0';
    }
    std::string out = "RIFF";
    Put32(out, static_cast<std::uint32_t>(body.size()));
    return out + body;
}

inline std::string Fmt(int tag, int channels, int rate, int blockAlign, int bits,
                       const std::string& extra = "") {
    std::string f;
    Put16(f, tag);
    Put16(f, channels);
    Put32(f, static_cast<std::uint32_t>(rate));
    Put32(f, static_cast<std::uint32_t>(rate * blockAlign));
    Put16(f, blockAlign);
    Put16(f, bits);
    return f + extra;
}

// PCM of interleaved samples in -1..1.
inline std::string Pcm(int channels, int bits, int rate, const std::vector<float>& interleaved) {
    std::string data;
    for (float v : interleaved) {
        const float c = v < -1 ? -1 : (v > 1 ? 1 : v);
        if (bits == 8)
            data += static_cast<char>(static_cast<int>(std::lround(c * 127.0f)) + 128);
        else
            Put16(data, static_cast<int>(std::lround(c * 32767.0f)));
    }
    return Riff({{"fmt ", Fmt(1, channels, rate, channels * bits / 8, bits)}, {"data", data}});
}

// A sine tone of frames frames on every channel.
inline std::string Tone(int rate, int frames, float hz, float level = 0.5f, int channels = 1, int bits = 16) {
    std::vector<float> s;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s.push_back(level * std::sin(6.2831853f * hz * float(i) / float(rate)));
    return Pcm(channels, bits, rate, s);
}

// White noise from a fixed sequence.
inline std::string Noise(int rate, int frames, float level = 0.5f, std::uint32_t seed = 7) {
    std::vector<float> s;
    for (int i = 0; i < frames; ++i) {
        seed = seed * 1103515245u + 12345u;
        s.push_back(level * (float((seed >> 8) & 0xFFFF) / 32767.5f - 1.0f));
    }
    return Pcm(1, 16, rate, s);
}

// One mono IMA ADPCM block of 36 bytes (65 samples): the first sample, step index 0, and codes
// that add nothing, so every sample equals the first.
inline std::string ImaConstant(int first, int rate = 22050) {
    std::string extra;
    Put16(extra, 2);
    Put16(extra, 65);
    std::string data;
    Put16(data, first);
    data += '\0';
    data += '\0';
    data += std::string(32, '\0');
    std::string fact;
    Put32(fact, 65);
    return Riff({{"fmt ", Fmt(0x11, 1, rate, 36, 4, extra)}, {"fact", fact}, {"data", data}});
}

// An MS ADPCM wave of blocks blocks of blockAlign bytes on each of channels channels (1 or 2):
// the standard coefficients, every block starting from silence with codes that add nothing.
inline std::string MsAdpcmSilence(int rate, int blockAlign, int blocks, int channels = 1) {
    const int perBlock = (blockAlign - 7 * channels) * 2 / channels + 2;
    std::string extra;
    Put16(extra, 32);
    Put16(extra, perBlock);
    Put16(extra, 7);
    for (const auto& [a, b] : {std::pair{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}}) {
        Put16(extra, a);
        Put16(extra, b);
    }
    std::string data;
    for (int i = 0; i < blocks; ++i) {
        data += std::string(std::size_t(channels), '\0'); // predictors
        for (int c = 0; c < channels; ++c)
            Put16(data, 16);                                  // deltas
        data += std::string(std::size_t(4 * channels), '\0'); // the two first samples
        data += std::string(std::size_t(blockAlign - 7 * channels), '\0');
    }
    std::string fact;
    Put32(fact, static_cast<std::uint32_t>(perBlock * blocks));
    return Riff({{"fmt ", Fmt(2, channels, rate, blockAlign, 4, extra)}, {"fact", fact}, {"data", data}});
}

// A mono wave of frames samples in another sample coding than 8 or 16-bit PCM: 24 or 32-bit PCM
// (tag 1), 32-bit float (3), A-law (6) or mu-law (7); the bytes of each sample are its value's
// low bytes, so that every coding holds a quiet tone.
inline std::string MonoCoded(int tag, int bits, int rate, int frames) {
    std::string data;
    for (int i = 0; i < frames; ++i) {
        const float v = 0.25f * std::sin(6.2831853f * 440.0f * float(i) / float(rate));
        if (tag == 3) {
            std::uint32_t u;
            static_assert(sizeof u == sizeof v);
            std::memcpy(&u, &v, 4);
            Put32(data, u);
        } else if (tag == 1) {
            const auto x =
                static_cast<std::int64_t>(std::lround(double(v) * double((1ll << (bits - 1)) - 1)));
            for (int b = 0; b < bits / 8; ++b)
                data += static_cast<char>((x >> (8 * b)) & 255);
        } else {
            data += static_cast<char>(0xD5 ^ (i & 0x0F)); // near silence in both companded codings
        }
    }
    std::string extra;
    Put16(extra, 0);
    return Riff({{"fmt ", Fmt(tag, 1, rate, bits / 8, bits, tag == 1 ? "" : extra)}, {"data", data}});
}

// Waves of formats the sound library does not play: GSM 6.10, MPEG layer 3 inside a WAV, and
// six channels of PCM.
inline std::string Gsm610(int rate = 8000, int blocks = 10) {
    std::string extra;
    Put16(extra, 2);
    Put16(extra, 320);
    return Riff({{"fmt ", Fmt(0x31, 1, rate, 65, 0, extra)}, {"data", std::string(std::size_t(65 * blocks), '\x5A')}});
}
inline std::string MpegInWave(int rate = 22050) {
    std::string extra;
    Put16(extra, 12);
    Put16(extra, 1);    // id
    Put32(extra, 2);    // flags
    Put16(extra, 417);  // block size
    Put16(extra, 1);    // frames per block
    Put16(extra, 1393); // codec delay
    return Riff({{"fmt ", Fmt(0x55, 1, rate, 1, 0, extra)}, {"data", std::string(2000, '\xFF')}});
}
inline std::string SixChannels(int rate = 22050, int frames = 2205) {
    return Pcm(6, 16, rate, std::vector<float>(std::size_t(frames) * 6, 0.25f));
}

} // namespace wavetest

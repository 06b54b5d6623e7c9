#pragma once
// Wave file images for the sound tests: RIFF chunks, PCM tones and noise, and a hand-made IMA
// ADPCM block.
#include <cmath>
#include <cstdint>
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

} // namespace wavetest

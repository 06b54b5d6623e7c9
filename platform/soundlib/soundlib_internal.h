#pragma once
// Shared parts of the sound library stand-in: the recording helpers and the decoded wave.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/soundlib/soundlib.h"
#include "platform/soundlib/soundlib_record.h"

namespace soundlib::detail {

extern bool g_recording; // read without the lock: a stale value only delays a record

void Append(std::string record);
void SetError(const std::string& text);
const char* LastError();
// Whether a driver was ever opened in this process (the output is chosen then).
bool AnyDriverOpened();

// A sample as the records name it.
struct tSampleName {
    const tSample* sample;
};
std::string NameOf(const tSample* sample);

inline void Put(std::string& s, const char* v) {
    s += v ? v : "(null)";
}
inline void Put(std::string& s, const std::string& v) {
    s += v;
}
inline void Put(std::string& s, tSampleName v) {
    s += NameOf(v.sample);
}
void PutFloat(std::string& s, double v);
template <class T> void Put(std::string& s, T v) {
    if constexpr (std::is_floating_point_v<T>)
        PutFloat(s, static_cast<double>(v));
    else
        s += std::to_string(v);
}

// One record of the call and its arguments, separated by blanks, while recording is on.
template <class... A> void Rec(const char* call, const A&... args) {
    if (!g_recording) return;
    std::string s = call;
    ((s += ' ', Put(s, args)), ...);
    Append(std::move(s));
}

// The fake device in use (null: the real one); read on the main thread.
const FakeDevice* Fake();

// 16-bit or 8-bit PCM decoded from a wave image.
struct tPcm {
    std::vector<std::uint8_t> data;
    int channels = 0;
    int bits = 0; // 8 or 16
    int rate = 0;
    int srcFrameBytes = 0; // bytes per frame of the image's own data (loop blocks count in them)
    int frames = 0;
};
// False (error set) when the image cannot be decoded.
bool DecodeWave(const void* image, std::size_t bytes, tPcm& out);

} // namespace soundlib::detail

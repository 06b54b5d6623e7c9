// Recording, errors, the fake device and the wave-file output of the sound library stand-in.
#include "platform/soundlib/soundlib_internal.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace soundlib {

namespace detail {

bool g_recording = false;

namespace {
std::mutex g_recordLock;
std::vector<std::string> g_records;
// One text per thread, so a failure on one thread does not replace the text another is about to
// read. The pointer LastError gives out points into this string and holds until the same thread's
// next SetError.
thread_local std::string t_lastError;
std::mutex g_fakeLock;
bool g_haveFake = false;
FakeDevice g_fake;
} // namespace

// The order of the records is the order in which callers get this lock.
void Append(std::string record) {
    std::lock_guard<std::mutex> g(g_recordLock);
    g_records.push_back(std::move(record));
}

void SetError(const std::string& text) {
    t_lastError = text;
}

const char* LastError() {
    return t_lastError.c_str();
}

// Prints four decimals, then cuts trailing zeros and a bare point: 0.5 goes "0.5000" to "0.5", and
// 2 goes "2.0000" to "2".
void PutFloat(std::string& s, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string t = buf;
    if (t.find('.') != std::string::npos) {
        while (!t.empty() && t.back() == '0')
            t.pop_back();
        if (!t.empty() && t.back() == '.') t.pop_back();
    }
    // A tiny negative such as -0.00001 rounds to "-0.0000" and is trimmed to "-0"; dropping the
    // sign makes it equal to a plain zero.
    if (t == "-0") t.erase(0, 1);
    s += t;
}

const FakeDevice* Fake() {
    std::lock_guard<std::mutex> g(g_fakeLock);
    return g_haveFake ? &g_fake : nullptr;
}

} // namespace detail

void SetRecording(bool on) {
    std::lock_guard<std::mutex> g(detail::g_recordLock);
    detail::g_recording = on;
}

bool IsRecording() {
    return detail::g_recording;
}

std::vector<std::string> Records() {
    std::lock_guard<std::mutex> g(detail::g_recordLock);
    return detail::g_records;
}

void ClearRecords() {
    std::lock_guard<std::mutex> g(detail::g_recordLock);
    detail::g_records.clear();
}

// Keeps a copy, so the caller's object may go afterwards. Null only lowers the flag; the old
// values stay but Fake no longer gives them out.
void SetFakeDevice(const FakeDevice* device) {
    std::lock_guard<std::mutex> g(detail::g_fakeLock);
    detail::g_haveFake = device != nullptr;
    if (device) detail::g_fake = *device;
}

bool WriteMixToWaveFile(const std::string& path) {
    if (detail::AnyDriverOpened()) return false;
    const std::string conf = path + ".conf";
    std::FILE* f = std::fopen(conf.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "[general]\nchannels = stereo\n[wave]\nfile = %s\n", path.c_str());
    std::fclose(f);
    // the library reads its configuration once, when the first device opens
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    return true;
}

} // namespace soundlib

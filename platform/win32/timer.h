#pragma once
// Stand-in for the Win32 clocks: the performance counter and the multimedia millisecond timer,
// both monotonic. Thread-safe.

#include <cstdint>

namespace win32 {

// Ticks of a monotonic counter (nanoseconds here); always succeeds.
bool QueryPerformanceCounter(std::int64_t* ticks);
// Ticks per second of QueryPerformanceCounter.
bool QueryPerformanceFrequency(std::int64_t* ticksPerSecond);
// Milliseconds of the monotonic clock as an unsigned 32-bit count that wraps.
std::uint32_t timeGetTime();

} // namespace win32

namespace win32 {

// Times of a host file in seconds since 1970 (GetFileTime): creation is the birth time where
// the file system keeps one, else the modification time. False when the file cannot be read.
bool GetFileTimes(const char* hostPath, std::int64_t* created, std::int64_t* accessed, std::int64_t* written);

} // namespace win32

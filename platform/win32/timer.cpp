/*
 * Derives the counter and the millisecond timer from CLOCK_MONOTONIC and reads file times through
 * statx.
 */
#include "platform/win32/timer.h"

#include <time.h>

namespace win32 {

bool QueryPerformanceCounter(std::int64_t* ticks) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // One tick is a nanosecond, which QueryPerformanceFrequency must match: 2 s and 5 ns give
    // 2000000005.
    if (ticks) *ticks = static_cast<std::int64_t>(ts.tv_sec) * 1000000000ll + ts.tv_nsec;
    return true;
}

bool QueryPerformanceFrequency(std::int64_t* ticksPerSecond) {
    if (ticksPerSecond) *ticksPerSecond = 1000000000ll;
    return true;
}

std::uint32_t timeGetTime() {
    std::int64_t t = 0;
    QueryPerformanceCounter(&t);
    // Wraps to 0 after 2^32 ms, about 49.7 days, so intervals need unsigned 32-bit subtraction.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(t / 1000000));
}

} // namespace win32

#include <fcntl.h>
#include <sys/stat.h>

namespace win32 {

bool GetFileTimes(const char* hostPath, std::int64_t* created, std::int64_t* accessed,
                  std::int64_t* written) {
    struct statx sx;
    if (statx(AT_FDCWD, hostPath, 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
    std::int64_t m = sx.stx_mtime.tv_sec;
    if (written) *written = m;
    // stx_mask tells which fields the file system filled in; the modification time stands in for
    // an absent one.
    if (accessed) *accessed = (sx.stx_mask & STATX_ATIME) ? sx.stx_atime.tv_sec : m;
    if (created) *created = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : m;
    return true;
}

} // namespace win32

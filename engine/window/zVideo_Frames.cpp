// The frame-rate counter: a ring of the last 256 frame times. Its own file so the renderer links
// it without the rest of the window layer.
#include "engine/window/zVideo_Win32.h"

#include "engine/base/zTimer.h"

#include <atomic>

namespace {
std::atomic<std::uint32_t> g_ring[256];
std::atomic<unsigned> g_pos{0};
zTVidClock g_clock = nullptr;

std::uint32_t Now() {
    return g_clock ? g_clock() : sysGetTime();
}
} // namespace

void vidSetFrameReady() {
    const unsigned at = g_pos.fetch_add(1) & 0xFF;
    g_ring[at].store(Now());
}

int vidGetFPSRate() {
    // 256 minus the stamps older than a second; in the first second after start "a second ago"
    // wraps to the top of the range and the answer is 0 until the clock has run a second
    const std::uint32_t since = Now() - 1000u;
    int old = 0;
    for (const auto& t : g_ring)
        if (t.load() < since) ++old;
    return 256 - old;
}

void vidSetClock(zTVidClock clock) {
    g_clock = clock;
}

void vidResetFrames() {
    for (auto& t : g_ring)
        t.store(0);
    g_pos = 0;
}

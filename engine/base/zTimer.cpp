/*
 * Measures frame times from a replaceable clock and sums them into the total time. FrameUpdate and
 * ResetTimer both publish through SetFrame, which caps the value, but each measures from its own
 * mark, so a reset does not shorten the next measured frame.
 */
#include "engine/base/zTimer.h"

#include "platform/win32/thread.h"
#include "platform/win32/timer.h"

#include <algorithm>

namespace {

class zCSystemClock : public zCTimerClock {
public:
    double NowMs() override {
        std::int64_t ticks = 0, freq = 1;
        win32::QueryPerformanceCounter(&ticks);
        win32::QueryPerformanceFrequency(&freq);
        return static_cast<double>(ticks) * 1000.0 / static_cast<double>(freq);
    }
    void SleepMs(double ms) override {
        if (ms > 0) win32::Sleep(static_cast<std::uint32_t>(ms));
    }
};

// The clock's start, taken at process start.
const std::uint32_t g_startMs = win32::timeGetTime();

} // namespace

zCTimer ztimer;
int zCTimer::s_maxFPS = 0;

zCTimerClock* zCTimerClock::System() {
    // Built on first use, so the global timer's constructor can already call it during static
    // initialisation.
    static zCSystemClock clock;
    return &clock;
}

zCTimer::zCTimer(zCTimerClock* clock) : m_clock(clock ? clock : zCTimerClock::System()) {
    m_lastFrame = m_lastReset = m_clock->NowMs();
}

void zCTimer::SetClock(zCTimerClock* clock) {
    m_clock = clock ? clock : zCTimerClock::System();
    m_lastFrame = m_lastReset = m_clock->NowMs();
}

void zCTimer::SetFrame(float ms) {
    // A 250 ms hitch counts as 100; 16.7 ms gives an integer frame time of 16.
    ms = std::clamp(ms, 0.0f, kMaxFrameTime);
    frameTimeFloat = ms;
    frameTime = static_cast<std::uint32_t>(ms);
    frameTimeFloatSecs = ms / 1000.0f;
}

void zCTimer::FrameUpdate() {
    double now = m_clock->NowMs();
    if (m_maxFPS > 0) {
        double minFrame = 1000.0 / m_maxFPS;
        double elapsed = now - m_lastFrame;
        if (elapsed < minFrame) {
            m_clock->SleepMs(minFrame - elapsed);
            // Read again so the frame includes the sleep: at 50 FPS, 12 ms of work sleeps 8 and
            // measures about 20.
            now = m_clock->NowMs();
        }
    }
    if (m_forced) {
        SetFrame(m_forcedMs);
        m_forced = false;
    } else {
        double elapsed = std::max(0.0, now - m_lastFrame);
        SetFrame(static_cast<float>(elapsed * factorMotion));
    }
    // Also moved after a forced frame, so its real duration is not added to the next one.
    m_lastFrame = now;
    totalTimeFloat += frameTimeFloat;
    // Cut from the float sum, so fractions are not lost: two frames of 16.5 ms give 33, not 32.
    totalTime = static_cast<std::uint32_t>(totalTimeFloat);
}

void zCTimer::ResetTimer() {
    double now = m_clock->NowMs();
    m_forced = false;
    SetFrame(static_cast<float>(std::max(0.0, now - m_lastReset) * factorMotion));
    m_lastReset = now;
}

void zCTimer::SetFrameTime(float ms) {
    SetFrame(ms);
    m_forced = true;
    m_forcedMs = ms;
}

void zCTimer::LimitFPS(int fps) {
    m_maxFPS = fps > 0 ? fps : 0;
}

void zCTimer::S_SetMaxFPS(int fps) {
    s_maxFPS = fps > 0 ? fps : 0;
}

int zCTimer::S_GetMaxFPS() {
    return s_maxFPS;
}

std::uint32_t sysGetTime() {
    // Unsigned subtraction survives a wrap of the system counter: start 0xFFFFFFF0 and now 0x10
    // give 32.
    return win32::timeGetTime() - g_startMs;
}

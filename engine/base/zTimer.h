#pragma once
// zCTimer: the frame timer; one global instance `ztimer`, advanced once per frame by the game
// loop (main thread). Any caller may make and reset a timer of its own.
//
// Frame time (ms) = real time since the previous frame x the motion factor, at most 100;
// a frame time set with SetFrameTime holds for the next frame instead. Total time = the sum
// of the frame times.

#include <cstdint>

// The clock a timer reads: milliseconds of a monotonic clock, and a sleep. Replaceable in tests.
class zCTimerClock {
public:
    virtual ~zCTimerClock() = default;
    virtual double NowMs() = 0;
    virtual void SleepMs(double ms) = 0;
    // The process's monotonic clock.
    static zCTimerClock* System();
};

class zCTimer {
public:
    // Reports a frame time of 1 ms until it first measures.
    explicit zCTimer(zCTimerClock* clock = nullptr);
    virtual ~zCTimer() = default;

    // Once per frame: waits for the frame-rate limit, then measures the frame and adds it to
    // the total time.
    void FrameUpdate();
    // The time since the previous ResetTimer becomes the frame time (scaled and capped); a
    // frame time set by SetFrameTime is dropped, so the next frame is measured again.
    void ResetTimer();
    // The frame time (ms) for now and for the next frame.
    void SetFrameTime(float ms);

    void SetMotionFactor(float factor) { factorMotion = factor; }
    float GetMotionFactor() const { return factorMotion; }

    float GetFrameTimeF() const { return frameTimeFloat; }
    std::uint32_t GetFrameTime() const { return frameTime; }
    float GetFrameTimeFSecs() const { return frameTimeFloatSecs; }
    float GetTotalTimeF() const { return totalTimeFloat; }
    std::uint32_t GetTotalTime() const { return totalTime; }

    // Frames per second at most (0 or less: no limit).
    void LimitFPS(int fps);
    void SetMaxFPS(int fps) { LimitFPS(fps); }
    int GetMaxFPS() const { return m_maxFPS; }
    // The limit the options keep for new start-ups ([ENGINE] zMaxFPS).
    static void S_SetMaxFPS(int fps);
    static int S_GetMaxFPS();

    void SetClock(zCTimerClock* clock);

    // The frame time cap in ms.
    static constexpr float kMaxFrameTime = 100.0f;

    // Read and written directly by callers.
    float factorMotion = 1.0f;
    float frameTimeFloat = 1.0f;
    std::uint32_t frameTime = 1;
    float frameTimeFloatSecs = 0.001f;
    float totalTimeFloat = 0.0f;
    std::uint32_t totalTime = 0;

private:
    void SetFrame(float ms);

    zCTimerClock* m_clock;
    double m_lastFrame; // clock time of the previous frame
    double m_lastReset; // clock time of the previous ResetTimer
    bool m_forced = false;
    float m_forcedMs = 0.0f;
    int m_maxFPS = 0;
    static int s_maxFPS;
};

extern zCTimer ztimer;

// Milliseconds since the process started, unsigned 32-bit (wraps after about 49.7 days).
std::uint32_t sysGetTime();

#pragma once
// Side-by-side figures for the benchmarks: a case and its reference are run in turn, each run
// timed on the processor clock, and the median of the per-round ratios is printed. Main thread.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace korvad_bench {

// Processor time of the whole process in seconds (every thread counted).
inline double ProcessSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Processor seconds one call of run takes.
template <class Run> double TimeProcess(Run&& run) {
    const double t0 = ProcessSeconds();
    run();
    return ProcessSeconds() - t0;
}

// Wall seconds one call of run takes.
template <class Run> double TimeWall(Run&& run) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Processor seconds the calling thread spends in one call of run.
template <class Run> double TimeThread(Run&& run) {
    auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    const double t0 = now();
    run();
    return now() - t0;
}

// The machine's load averages over 1, 5 and 15 minutes ("?" when unknown): figures taken on a
// shared machine are read beside it.
inline std::string LoadAverages() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    if (!(in >> one >> five >> fifteen)) return "?";
    return one + " " + five + " " + fifteen;
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Frames per second in wall time of frame() (which finishes its frame): the median of rounds
// runs of frames calls.
template <class Frame> double MedianWallFps(int rounds, int frames, Frame&& frame) {
    std::vector<double> fps;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i)
            frame();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (s > 0) fps.push_back(frames / s);
    }
    return Median(fps);
}

// The median of per-round ratios with their lowest and highest.
struct RoundRatios {
    double median = 0, low = 0, high = 0;
};

inline RoundRatios Summarise(const std::vector<double>& ratios) {
    RoundRatios r;
    if (ratios.empty()) return r;
    r.median = Median(ratios);
    r.low = *std::min_element(ratios.begin(), ratios.end());
    r.high = *std::max_element(ratios.begin(), ratios.end());
    return r;
}

// rounds times: ours() then reference(), each returning its seconds (<= 0: not measured).
// Prints "<label>: ours/reference = <median ratio> (range <lowest>-<highest>; ours <s>, reference
// <s>, medians; load <averages>)" and returns the ratio (0 when a side could not be measured).
template <class Ours, class Ref>
double PrintMedianRatio(const char* label, int rounds, Ours&& ours, Ref&& reference) {
    std::vector<double> ratios, a, b;
    for (int r = 0; r < rounds; ++r) {
        const double x = ours();
        const double y = reference();
        if (x <= 0 || y <= 0) {
            std::printf("%s: not measured\n", label);
            return 0;
        }
        a.push_back(x);
        b.push_back(y);
        ratios.push_back(x / y);
    }
    const RoundRatios r = Summarise(ratios);
    const double ratio = r.median;
    std::printf("%s: ours/reference = %.3f (range %.3f-%.3f; ours %.4f s, reference %.4f s, medians of %d "
                "interleaved rounds; load %s)\n",
                label, ratio, r.low, r.high, Median(a), Median(b), rounds, LoadAverages().c_str());
    std::fflush(stdout);
    return ratio;
}

// A benchmark's loop (state: benchmark::State) timing ours() then reference() in each
// iteration: the counter "ratio" is the median of ours over reference ("ratio_low" and
// "ratio_high" its range), msCounter ours' median processor milliseconds.
template <class State, class Ours, class Ref>
void TimeRatioLoop(State& state, Ours&& ours, Ref&& reference, const char* msCounter = "ms_per_frame") {
    std::vector<double> ratios, times;
    for ([[maybe_unused]] auto _ : state) {
        const double a = TimeProcess(ours);
        const double b = TimeProcess(reference);
        times.push_back(a);
        if (b > 0) ratios.push_back(a / b);
    }
    const RoundRatios r = Summarise(ratios);
    state.counters["ratio"] = r.median;
    state.counters["ratio_low"] = r.low;
    state.counters["ratio_high"] = r.high;
    state.counters[msCounter] = Median(times) * 1000.0;
}

} // namespace korvad_bench

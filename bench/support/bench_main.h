// The benchmarks' main: runs the cases the command line names, then the side-by-side report a
// benchmark prints of its own.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>

namespace korvad_bench {

// --no_report: the cases alone (a profile of one case).
inline int RunBenchmarks(int argc, char** argv, void (*report)() = nullptr) {
    auto noReport = [](const char* a) { return std::strcmp(a, "--no_report") == 0; };
    if (std::any_of(argv + 1, argv + argc, noReport)) report = nullptr;
    argc = static_cast<int>(std::remove_if(argv + 1, argv + argc, noReport) - argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (report) report();
    return 0;
}

} // namespace korvad_bench

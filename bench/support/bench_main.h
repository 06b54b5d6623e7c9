// The benchmarks' main: runs the cases the command line names, then the side-by-side report a
// benchmark prints of its own.
#pragma once

#include <benchmark/benchmark.h>

namespace korvad_bench {

inline int RunBenchmarks(int argc, char** argv, void (*report)() = nullptr) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (report) report();
    return 0;
}

} // namespace korvad_bench

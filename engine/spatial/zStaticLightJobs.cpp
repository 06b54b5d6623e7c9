// The static lighting's worker threads: a parallel loop over independent ray jobs.

#include "engine/spatial/zLightmapGen.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {
int s_numThreads = 0; // 0: every core
} // namespace

void zStaticLightJobs::SetNumThreads(int n) {
    s_numThreads = n < 0 ? 0 : n;
}

int zStaticLightJobs::GetNumThreads() {
    if (s_numThreads > 0) return s_numThreads;
    const unsigned hw = std::thread::hardware_concurrency();
    return hw > 0 ? static_cast<int>(hw) : 1;
}

void zStaticLightJobs::ParallelFor(int count, const std::function<void(int begin, int end)>& fn) {
    if (count <= 0) return;
    // Small slices taken in turn keep the threads busy when the rays differ in cost.
    const int slice = std::max(1, std::min(256, count / 64));
    const int numSlices = (count + slice - 1) / slice;
    const int threads = std::min(GetNumThreads(), numSlices);
    if (threads <= 1) {
        fn(0, count);
        return;
    }
    std::atomic<int> next{0};
    auto work = [&] {
        for (;;) {
            const int s = next.fetch_add(1, std::memory_order_relaxed);
            if (s >= numSlices) return;
            const int begin = s * slice;
            fn(begin, std::min(count, begin + slice));
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<std::size_t>(threads - 1));
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& h : helpers)
        h.join();
}

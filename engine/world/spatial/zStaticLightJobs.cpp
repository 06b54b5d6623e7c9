// The static lighting's worker threads: a parallel loop over independent ray jobs, run by
// helper threads that are started once and wait between loops.

#include "engine/world/spatial/zLightmapGen.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

int s_numThreads = 0; // 0: every core

// The lighting's loops mostly follow each other within a fifth of a millisecond. A thread that
// has run out of work looks for the next loop (a helper) or for the loop's end (the caller)
// this long before it sleeps: on a busy machine a sleeping thread can wait a scheduling period
// to be woken, and every loop would wait for its last helper.
constexpr auto kSpin = std::chrono::microseconds(200);

// Until done() holds or kSpin has passed; whether it held.
template <class Done> bool SpinFor(Done&& done) {
    const auto until = std::chrono::steady_clock::now() + kSpin;
    for (;;) {
        for (int i = 0; i < 64; ++i)
            if (done()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::yield();
    }
}

// One loop: slices handed out in turn; the caller waits until every item is done. With shrink,
// a slice is a share of what is left, down to slice items: a thread then walks long runs of
// neighbouring items (polygons, patches, vertices near each other, whose tree and level data
// stay in its cache), and the last small slices still even out the threads' ends.
struct zTJob {
    const std::function<void(int, int)>* fn = nullptr;
    int count = 0, slice = 1, numSlices = 0, threads = 1;
    bool shrink = false;
    std::atomic<int> next{0}; // first item not handed out
    std::atomic<int> done{0}; // items done
};

class zCWorkerPool {
public:
    ~zCWorkerPool() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
            posted.fetch_add(1, std::memory_order_release);
        }
        wake.notify_all();
        for (std::thread& t : workers)
            t.join();
    }
    // Runs the job on the calling thread and up to helpers pool threads.
    void Run(zTJob& job, int helpers) {
        std::unique_lock<std::mutex> lock(runMutex); // one loop at a time
        Grow(helpers);
        {
            std::lock_guard<std::mutex> l(mutex);
            current = &job;
            wanted = helpers;
            ++generation;
            posted.store(generation, std::memory_order_release);
        }
        // only as many as the loop wants: a pool grown for more threads would wake every helper
        // each time, to have most of them go back to sleep
        for (int i = 0; i < helpers; ++i)
            wake.notify_one();
        Work(job);
        SpinFor([&] { return job.done.load(std::memory_order_acquire) == job.count; });
        std::unique_lock<std::mutex> l(mutex);
        finished.wait(l, [&] { return job.done.load() == job.count && busy == 0; });
        current = nullptr;
    }

private:
    static void Work(zTJob& job) {
        for (;;) {
            int begin = job.next.load(std::memory_order_relaxed), n = 0;
            do {
                if (begin >= job.count) return;
                const int left = job.count - begin;
                n = std::min(left, job.shrink ? std::max(job.slice, left / (2 * job.threads)) : job.slice);
            } while (!job.next.compare_exchange_weak(begin, begin + n, std::memory_order_relaxed));
            (*job.fn)(begin, begin + n);
            job.done.fetch_add(n, std::memory_order_acq_rel);
        }
    }
    void Grow(int n) {
        while (static_cast<int>(workers.size()) < n)
            workers.emplace_back([this] { Loop(); });
    }
    void Loop() {
        unsigned seen = 0;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            auto ready = [&] { return stop || (generation != seen && current && wanted > 0); };
            if (!ready()) {
                lock.unlock();
                SpinFor([&] { return posted.load(std::memory_order_acquire) != seen; });
                lock.lock();
            }
            wake.wait(lock, ready);
            if (stop) return;
            seen = generation;
            --wanted;
            zTJob* job = current;
            ++busy;
            lock.unlock();
            Work(*job);
            lock.lock();
            --busy;
            finished.notify_all();
        }
    }

    std::mutex runMutex;
    std::mutex mutex;
    std::condition_variable wake, finished;
    std::vector<std::thread> workers;
    zTJob* current = nullptr;
    unsigned generation = 0;
    std::atomic<unsigned> posted{0}; // generation, for the threads looking without the lock
    int wanted = 0;
    int busy = 0;
    bool stop = false;
};

zCWorkerPool& Pool() {
    static zCWorkerPool pool;
    return pool;
}

} // namespace

void zStaticLightJobs::SetNumThreads(int n) {
    s_numThreads = n < 0 ? 0 : n;
}

int zStaticLightJobs::GetNumThreads() {
    if (s_numThreads > 0) return s_numThreads;
    const unsigned hw = std::thread::hardware_concurrency();
    return hw > 0 ? static_cast<int>(hw) : 1;
}

void zStaticLightJobs::ParallelFor(int count, const std::function<void(int begin, int end)>& fn,
                                   int maxSlice) {
    if (count <= 0) return;
    // Small slices taken in turn keep the threads busy when the items differ in cost (a few
    // large surfaces among many small ones): some sixteen a thread, so that the last ones to
    // finish leave the others idle only briefly. The larger shares handed out before them
    // (maxSlice above 1) end in slices of a quarter of that, down to 8 items: the threads then
    // finish within a few dozen items of each other, where a full slice at the end of a loop
    // over polygons kept the others waiting as long as a small loop takes (a small loop keeps
    // its slices, which many threads would only contend for). A loop of a few items runs here
    // on its own.
    const int numThreads = GetNumThreads();
    const int whole = std::clamp(count / (numThreads * 16), 1, std::max(maxSlice, 1));
    const int tailMost = std::max(maxSlice / 4, 1);
    const int slice = count <= 8 ? count
                      : maxSlice > 1
                          ? std::clamp(count / (numThreads * 64), std::min({whole, 8, tailMost}), tailMost)
                          : whole;
    const int numSlices = (count + slice - 1) / slice;
    const int threads = std::min(numThreads, numSlices);
    if (threads <= 1) {
        fn(0, count);
        return;
    }
    zTJob job;
    job.fn = &fn;
    job.count = count;
    job.slice = slice;
    job.numSlices = numSlices;
    job.threads = threads;
    // items of very different cost taken one by one stay so (the largest first)
    job.shrink = maxSlice > 1;
    Pool().Run(job, threads - 1);
}

void zStaticLightJobs::ForEachChunk(int count, const std::function<void(int begin, int end)>& fn) {
    ParallelFor(count, fn, 1);
}

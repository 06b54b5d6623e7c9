/*
 * Checks who may enter a critical section, and that a thread can be started, stopped and started
 * again. Counter loops until a stop is requested.
 */
#include "engine/base/zThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(CriticalSection, RecursiveForTheHolderTimedForOthers) {
    zCCriticalSection cs;
    ASSERT_TRUE(cs.Lock());
    ASSERT_TRUE(cs.Lock(0)); // the holder may lock again
    bool other = true;
    auto start = std::chrono::steady_clock::now();
    // Needs a second thread, since the holder's own attempt would succeed. The check allows 25 ms
    // for the 30 asked.
    std::thread([&] { other = cs.Lock(30); }).join();
    EXPECT_FALSE(other);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));
    // One Unlock for each Lock; after a single one the section would still be held.
    cs.Unlock();
    cs.Unlock();
    std::thread([&] {
        other = cs.Lock(1000);
        if (other) cs.Unlock();
    }).join();
    EXPECT_TRUE(other);
}

struct Counter : zCThread {
    std::atomic<int> loops{0};
    unsigned int ThreadProc() override {
        while (!GetTerminationRequested()) {
            ++loops;
            SleepThread(1);
        }
        return 7;
    }
};

TEST(Thread, RunsUntilAskedToEnd) {
    Counter c;
    ASSERT_TRUE(c.BeginThread());
    EXPECT_FALSE(c.BeginThread()); // runs already
    while (c.loops < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(c.IsThreadRunning());
    c.EndThread();
    EXPECT_FALSE(c.IsThreadRunning());
    // The value ThreadProc returned.
    EXPECT_EQ(c.GetExitCode(), 7u);
    ASSERT_TRUE(c.BeginThread()); // and again
    c.EndThread();
}

} // namespace

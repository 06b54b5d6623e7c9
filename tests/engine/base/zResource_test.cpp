/*
 * Tests the resource manager with a resource whose data is only a flag, so loads, releases, their
 * order and their thread can be checked exactly. A negative priority loads at once; other requests
 * are queued for the loader thread, or for DoFrameActivity when threading is off, except during
 * the immediate-load period. The fixture makes a new manager for each test, installs it as zresMan
 * and gives it a clock moved by hand, so ageing depends on g_now and not on real time. A resource
 * has one reference from new, and a queued one has a second from the manager until a frame on the
 * main thread, a cache-out or the end of the manager drops it.
 */
#include "engine/base/zResource.h"

#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

// Atomic, because the test moves it while other threads may be asking for the time.
std::atomic<std::uint32_t> g_now{0};
std::uint32_t FakeClock() {
    return g_now.load();
}

// A resource whose data is a flag; it counts loads and releases and notices overlaps.
class tFakeRes : public zCResource {
    zCLASS_DECLARATION(tFakeRes)
public:
    // Shared by all instances, those of tFakeRes2 included, so SetUp has to reset them. Loads run
    // on several threads, hence the atomics.
    static std::atomic<int> loads, releases, overlaps;
    // Plain values handed out by GetCacheConfig. The tests set them before their first request,
    // not while loads are running.
    static std::uint32_t cacheOut, maxBytes;
    // Guards order, which collects the tags in the sequence in which the loads ran.
    static std::mutex orderLock;
    static std::vector<int> order;

    int size = 100;
    int tag = 0;
    bool fail = false;
    // Null means no waiting. The test owns the flag and must keep it alive until the load is over.
    std::atomic<bool>* gate = nullptr; // the load waits for it
    std::thread::id loadedOn;
    std::atomic<bool> hasData{false};
    std::atomic<bool> busy{false};

    int LoadResourceData() override {
        // exchange returns the old value, so true means that another load or release is inside at
        // this moment. Data that is already there means a second load without a release in
        // between. Both are only counted here; TearDown checks the sum.
        if (busy.exchange(true) || hasData.load()) ++overlaps;
        // busy stays true during the wait, so a release that came in the middle of a held load
        // would be noticed.
        while (gate && !gate->load())
            std::this_thread::yield();
        loadedOn = std::this_thread::get_id();
        {
            std::lock_guard<std::mutex> g(orderLock);
            // Recorded before fail is looked at, so a failed load appears in order but not in
            // loads.
            order.push_back(tag);
        }
        busy = false;
        if (fail) return 0;
        hasData = true;
        ++loads;
        return 1;
    }
    int ReleaseResourceData() override {
        // The mirror of the check in the load: a release needs data, so releasing twice counts as
        // an overlap too.
        if (busy.exchange(true) || !hasData.load()) ++overlaps;
        hasData = false;
        ++releases;
        busy = false;
        return 1;
    }
    int GetResSizeBytes() override { return size; }
    void GetCacheConfig(std::uint32_t& out, std::uint32_t& max) override {
        out = cacheOut;
        max = maxBytes;
    }
};
// Behaves the same and shares the counters, but is a class of its own, so the manager keeps a
// separate cache with its own byte limit for it.
class tFakeRes2 : public tFakeRes {
    zCLASS_DECLARATION(tFakeRes2)
};
zCLASS_DEFINITION(tFakeRes, zCResource, 0, 0);
zCLASS_DEFINITION(tFakeRes2, tFakeRes, 0, 0);
std::atomic<int> tFakeRes::loads{0}, tFakeRes::releases{0}, tFakeRes::overlaps{0};
std::uint32_t tFakeRes::cacheOut = 1000, tFakeRes::maxBytes = 1000000;
std::mutex tFakeRes::orderLock;
std::vector<int> tFakeRes::order;

struct ResourceTest : ::testing::Test {
    zCResourceManager* man = nullptr;
    void SetUp() override {
        g_now = 1000;
        tFakeRes::loads = tFakeRes::releases = tFakeRes::overlaps = 0;
        tFakeRes::cacheOut = 1000;
        tFakeRes::maxBytes = 1000000;
        tFakeRes::order.clear();
        man = new zCResourceManager;
        man->SetClock(&FakeClock);
        zresMan = man;
    }
    void TearDown() override {
        // One test deletes the manager itself and sets man to null, which makes this delete a
        // no-op. The global has to be null in either case, or later code would reach a dead
        // manager.
        delete man;
        EXPECT_EQ(zresMan, nullptr);
        EXPECT_EQ(tFakeRes::overlaps.load(), 0) << "a load or release overlapped another";
    }
    // Runs frames until the resource is in (at most a few seconds).
    bool WaitIn(zCResource* r) {
        for (int k = 0; k < 5000 && r->GetCacheState() != zRES_CACHED_IN; ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            man->DoFrameActivity();
        }
        // One more frame after the state has changed: the loader finishes the load, but the
        // queue's reference is dropped by a frame on this thread. Without it a check for a count
        // of 1 could fail.
        man->DoFrameActivity();
        return r->GetCacheState() == zRES_CACHED_IN;
    }
};

} // namespace

TEST_F(ResourceTest, ANegativePriorityLoadsAtOnceOnTheCallingThread) {
    auto* r = new tFakeRes;
    EXPECT_EQ(r->GetCacheState(), zRES_CACHED_OUT);
    EXPECT_EQ(r->CacheIn(-1), zRES_CACHED_IN);
    EXPECT_EQ(r->loadedOn, std::this_thread::get_id());
    EXPECT_EQ(r->GetRefCtr(), 1) << "a resource in memory is not held by the manager";
    EXPECT_EQ(man->GetCachedBytes(&tFakeRes::classDef), 100);
    g_now = 1500;
    // The resource is in already, so the request only renews the time stamp and nothing is queued
    // or loaded again.
    EXPECT_EQ(r->CacheIn(0.5f), zRES_CACHED_IN);
    EXPECT_EQ(r->GetTimeStamp(), 1500u) << "touched";
    EXPECT_EQ(tFakeRes::loads, 1);
    r->Release();
    EXPECT_EQ(man->GetCachedBytes(&tFakeRes::classDef), 0) << "a dying resource leaves its cache";
}

TEST(ResourceManager, TakesThreadingFromTheSwitchAndTimeFromTheSystemClock) {
    // The global points to a local object below, so the old value has to be back before the test
    // ends.
    zCOption* saved = zoptions;
    zCOption opt;
    zoptions = &opt;
    // The switch is matched as a whole word and in either case: -znoresthread turns threads off,
    // -ZNORESTHREADS with its extra letter does not.
    const struct {
        const char* cmdLine;
        int threads;
    } cases[] = {{"-ZNORESTHREAD", 0}, {"-znoresthread -zlog:5", 0}, {"-ZNORESTHREADS", 1}, {"", 1}};
    for (const auto& c : cases) {
        opt.Init(c.cmdLine, false);
        zCResourceManager m;
        EXPECT_EQ(m.GetThreadingEnabled(), c.threads) << c.cmdLine;
    }
    zoptions = nullptr;
    {
        zCResourceManager m;
        EXPECT_EQ(m.GetThreadingEnabled(), 1) << "no options: threads on";
    }
    zoptions = saved;

    // This manager gets no SetClock, so its stamps come from the system time.
    auto* m = new zCResourceManager;
    zresMan = m;
    auto* r = new tFakeRes;
    const std::uint32_t before = sysGetTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    r->CacheIn(-1);
    // The sleep lasts at least 2 ms, so the stamp has to lie between before + 2 and now.
    EXPECT_GE(r->GetTimeStamp(), before + 2);
    EXPECT_LE(r->GetTimeStamp(), sysGetTime());
    r->Release();
    delete m;
    EXPECT_EQ(zresMan, nullptr);
}

TEST_F(ResourceTest, QueuedResourcesLoadOnTheLoaderThreadWhileTheManagerHoldsThem) {
    auto* r = new tFakeRes;
    const zTResourceCacheState st = r->CacheIn(0.5f);
    // All three are right: the loader runs alongside and may have started or even finished by the
    // time the call returns.
    EXPECT_TRUE(st == zRES_QUEUED || st == zRES_LOADING || st == zRES_CACHED_IN);
    ASSERT_TRUE(WaitIn(r));
    EXPECT_NE(r->loadedOn, std::this_thread::get_id());
    EXPECT_EQ(r->GetRefCtr(), 1) << "the queue's reference is dropped on the main thread";
    r->Release();
}

TEST_F(ResourceTest, TheQueueLoadsHighestPriorityFirst) {
    // Without the loader nothing is taken out before the frame, so the queue can fill up and its
    // order is the same in each run.
    man->SetThreadingEnabled(0);
    const float prios[] = {0.2f, 0.9f, 0.5f, 0.9f, 0.0f, 0.1f};
    std::vector<tFakeRes*> res;
    for (int k = 0; k < 6; ++k) {
        res.push_back(new tFakeRes);
        res.back()->tag = k;
        EXPECT_EQ(res.back()->CacheIn(prios[k]), zRES_QUEUED);
        // One reference is the test's own, the other belongs to the queue.
        EXPECT_EQ(res.back()->GetRefCtr(), 2);
    }
    EXPECT_EQ(res[5]->CacheIn(0.95f), zRES_QUEUED) << "asking again with a higher priority moves it up";
    EXPECT_EQ(res[0]->CacheIn(0.0f), zRES_QUEUED) << "a lower priority does not move it down";
    EXPECT_EQ(man->GetNumQueued(), 6);
    man->DoFrameActivity();
    // Final priorities by tag: 5 has 0.95, 1 and 3 have 0.9, 2 has 0.5, 0 keeps its 0.2 and 4 has
    // 0.0. Equal ones load in the order of their requests, so 1 comes before 3. Asking twice moved
    // the entries and added none, hence six.
    EXPECT_EQ(tFakeRes::order, (std::vector<int>{5, 1, 3, 2, 0, 4}));
    for (tFakeRes* r : res) {
        EXPECT_EQ(r->GetCacheState(), zRES_CACHED_IN);
        EXPECT_EQ(r->loadedOn, std::this_thread::get_id()) << "no loader thread: the frame loads";
        EXPECT_EQ(r->GetRefCtr(), 1);
        r->Release();
    }
}

TEST_F(ResourceTest, AnUrgentRequestWaitsForTheLoaderAndRaisesIt) {
    std::atomic<bool> gate{false};
    auto* r = new tFakeRes;
    // Set before the request, as the loader may start on the resource right away.
    r->gate = &gate;
    r->CacheIn(0.5f);
    for (int k = 0; k < 5000 && r->GetCacheState() != zRES_LOADING; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(r->GetCacheState(), zRES_LOADING) << "the loader holds it";
    EXPECT_EQ(man->IsLoaderRaised(), 0);

    zTResourceCacheState got = zRES_CACHED_OUT;
    // The call blocks until the resource is in, so it needs a thread of its own. Its result is
    // read only after the join.
    std::thread requester([&] { got = zresMan->CacheIn(r, -1); });
    for (int k = 0; k < 5000 && !man->IsLoaderRaised(); ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(man->IsLoaderRaised(), 1) << "raised while the requester waits";
    // Opened only after the raise was seen; otherwise the load could end before the requester had
    // to wait.
    gate = true;
    requester.join();
    EXPECT_EQ(got, zRES_CACHED_IN);
    EXPECT_EQ(man->IsLoaderRaised(), 0) << "back to normal once the resource is in";
    EXPECT_EQ(tFakeRes::loads, 1) << "loaded once, by the loader";
    man->DoFrameActivity();
    EXPECT_EQ(r->GetRefCtr(), 1);
    r->Release();
}

TEST_F(ResourceTest, AnUrgentRequestTakesAQueuedResourceOutOfTheQueue) {
    man->SetThreadingEnabled(0);
    auto* r = new tFakeRes;
    EXPECT_EQ(r->CacheIn(0.3f), zRES_QUEUED);
    EXPECT_EQ(r->CacheIn(-1), zRES_CACHED_IN);
    EXPECT_EQ(man->GetNumQueued(), 0);
    man->DoFrameActivity();
    // The urgent request took over the entry along with the queue's reference, so the frame finds
    // nothing left to load.
    EXPECT_EQ(tFakeRes::loads, 1);
    EXPECT_EQ(r->GetRefCtr(), 1);
    r->Release();
}

TEST_F(ResourceTest, DuringTheImmediateLoadPeriodEveryRequestLoadsAtOnce) {
    man->SetThreadingEnabled(0);
    man->DoFrameActivity();
    man->SetCacheInImmediately(1500);
    auto* a = new tFakeRes;
    EXPECT_EQ(a->CacheIn(0.5f), zRES_CACHED_IN);
    g_now += 5000; // one long loading frame takes only 100 ms of the period
    man->DoFrameActivity();
    // 5000 ms have passed but a frame counts for at most 100: 1500 - 100 = 1400. The next one
    // lasts 40 ms and is taken in full, which leaves 1360.
    EXPECT_FLOAT_EQ(man->GetCacheInImmediately(), 1400);
    g_now += 40;
    man->DoFrameActivity();
    EXPECT_FLOAT_EQ(man->GetCacheInImmediately(), 1360);
    auto* b = new tFakeRes;
    EXPECT_EQ(b->CacheIn(0.5f), zRES_CACHED_IN);
    // 14 frames of 100 ms make 1400, more than the 1360 left, so the period ends at 0 and does not
    // go negative.
    for (int i = 0; i < 14; ++i) {
        g_now += 100;
        man->DoFrameActivity();
    }
    EXPECT_FLOAT_EQ(man->GetCacheInImmediately(), 0);
    auto* c = new tFakeRes;
    EXPECT_EQ(c->CacheIn(0.5f), zRES_QUEUED);
    // Loads c and drops the queue's reference, so the Release below is the last one.
    man->DoFrameActivity();
    for (zCObject* o : {static_cast<zCObject*>(a), static_cast<zCObject*>(b), static_cast<zCObject*>(c)})
        o->Release();
}

TEST_F(ResourceTest, ResourcesUnusedForTheirCacheOutTimeGoUnlessLockedOrExempt) {
    tFakeRes::cacheOut = 1000;
    std::vector<tFakeRes*> r;
    for (int k = 0; k < 4; ++k) {
        r.push_back(new tFakeRes);
        r.back()->CacheIn(-1);
    }
    // The lock stops each way out, an explicit CacheOut included. The permission on the next line
    // stops only ageing, as the cache pressure test shows.
    r[2]->SetCacheOutLock(1);
    r[3]->SetCanBeCachedOut(0);
    g_now += 800;
    r[1]->TouchTimeStamp();
    g_now += 700; // r0, r2, r3 are 1500 ms old, r1 700 ms
    man->DoFrameActivity();
    EXPECT_EQ(r[0]->GetCacheState(), zRES_CACHED_OUT);
    EXPECT_EQ(r[1]->GetCacheState(), zRES_CACHED_IN);
    EXPECT_EQ(r[2]->GetCacheState(), zRES_CACHED_IN) << "locked";
    EXPECT_EQ(r[2]->GetCacheOutLock(), 1);
    EXPECT_EQ(r[3]->GetCacheState(), zRES_CACHED_IN) << "not permitted to go by age";
    // Only r0 is past the 1000 ms and free to go, so three resources of 100 bytes stay.
    EXPECT_EQ(man->GetCachedBytes(&tFakeRes::classDef), 300);
    r[2]->CacheOut();
    EXPECT_EQ(r[2]->GetCacheState(), zRES_CACHED_IN) << "CacheOut does nothing while locked";
    for (tFakeRes* x : r)
        x->Release();
}

TEST_F(ResourceTest, AnOverfullClassCacheDropsTheLeastRecentlyUsedRegardlessOfAge) {
    tFakeRes::maxBytes = 250;
    // Far beyond the time that passes here, so whatever goes has gone because of its size.
    tFakeRes::cacheOut = 1000000;
    std::vector<tFakeRes*> r;
    for (int k = 0; k < 5; ++k) {
        r.push_back(new tFakeRes);
        r.back()->CacheIn(-1);
        // Gives each resource a different time stamp, so the order of use is not left to ties.
        g_now += 10;
    }
    r[0]->SetCanBeCachedOut(0); // size pressure ignores the age permission
    r[1]->SetCacheOutLock(1);
    r[2]->TouchTimeStamp();      // now the most recent
    auto* other = new tFakeRes2; // its own class cache
    other->CacheIn(-1);
    man->DoFrameActivity();
    // usage order: r0 r1(locked) r3 r4 r2; 500 bytes, 250 allowed: r0, r3 and r4 go
    EXPECT_EQ(r[0]->GetCacheState(), zRES_CACHED_OUT);
    EXPECT_EQ(r[1]->GetCacheState(), zRES_CACHED_IN);
    EXPECT_EQ(r[3]->GetCacheState(), zRES_CACHED_OUT);
    EXPECT_EQ(r[4]->GetCacheState(), zRES_CACHED_OUT);
    EXPECT_EQ(r[2]->GetCacheState(), zRES_CACHED_IN);
    EXPECT_EQ(other->GetCacheState(), zRES_CACHED_IN);
    // 500 falls to 400, 300 and then 200, the first value within 250, so r2 may stay. The locked
    // r1 still counts towards the size although it cannot go.
    EXPECT_EQ(man->GetCachedBytes(&tFakeRes::classDef), 200);
    for (tFakeRes* x : r)
        x->Release();
    other->Release();
}

TEST_F(ResourceTest, PurgeCachesEmptiesOneClassOrAll) {
    man->SetThreadingEnabled(0);
    auto* a = new tFakeRes;
    auto* b = new tFakeRes2;
    auto* locked = new tFakeRes;
    auto* queued = new tFakeRes2;
    a->CacheIn(-1);
    b->CacheIn(-1);
    locked->CacheIn(-1);
    locked->SetCacheOutLock(1);
    queued->CacheIn(0.5f);
    // A purge takes waiting requests of the class as well, not only loaded data, and leaves the
    // base class alone.
    man->PurgeCaches(&tFakeRes2::classDef);
    EXPECT_EQ(a->GetCacheState(), zRES_CACHED_IN);
    EXPECT_EQ(b->GetCacheState(), zRES_CACHED_OUT);
    EXPECT_EQ(queued->GetCacheState(), zRES_CACHED_OUT);
    EXPECT_EQ(queued->GetRefCtr(), 1) << "the queue's reference went with it";
    // Null purges the caches of all classes, but a locked resource stays even then.
    man->PurgeCaches(nullptr);
    EXPECT_EQ(a->GetCacheState(), zRES_CACHED_OUT);
    EXPECT_EQ(locked->GetCacheState(), zRES_CACHED_IN);
    for (zCObject* o : {static_cast<zCObject*>(a), static_cast<zCObject*>(b), static_cast<zCObject*>(locked),
                        static_cast<zCObject*>(queued)})
        o->Release();
}

TEST_F(ResourceTest, CacheOutOfAQueuedResourceAndFailedLoads) {
    man->SetThreadingEnabled(0);
    auto* q = new tFakeRes;
    q->CacheIn(0.5f);
    // Taking a waiting resource out also removes its queue entry and the reference that came with
    // it.
    q->CacheOut();
    EXPECT_EQ(q->GetCacheState(), zRES_CACHED_OUT);
    EXPECT_EQ(q->GetRefCtr(), 1);
    EXPECT_EQ(man->GetNumQueued(), 0);
    auto* bad = new tFakeRes;
    bad->fail = true;
    // A failed load leaves the resource out, not stuck in a loading state, so it may be asked for
    // again.
    EXPECT_EQ(bad->CacheIn(-1), zRES_CACHED_OUT);
    bad->CacheIn(0.5f);
    man->DoFrameActivity();
    EXPECT_EQ(bad->GetCacheState(), zRES_CACHED_OUT);
    // The queue's reference has to go after a failed load too, or the resource would never be
    // deleted.
    EXPECT_EQ(bad->GetRefCtr(), 1);
    q->Release();
    bad->Release();
}

TEST_F(ResourceTest, EndingTheThreadOrTheManagerKeepsEveryReferenceBalanced) {
    std::atomic<bool> gate{false};
    auto* slow = new tFakeRes;
    slow->gate = &gate;
    std::vector<tFakeRes*> rest;
    // First in and with the highest priority, so the loader takes it and hangs at the gate while
    // the others pile up behind it.
    slow->CacheIn(0.9f);
    for (int k = 0; k < 20; ++k) {
        rest.push_back(new tFakeRes);
        rest.back()->CacheIn(0.1f);
    }
    for (int k = 0; k < 5000 && slow->GetCacheState() != zRES_LOADING; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(slow->GetCacheState(), zRES_LOADING);
    // EndThread below blocks this thread until the load is over, so the gate has to be opened from
    // another one, or the test would hang.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate = true;
    });
    man->EndThread(); // waits for the running load
    opener.join();
    EXPECT_EQ(man->GetThreadingEnabled(), 0);
    // Read before the manager is gone. The loader may still have loaded some of the rest, so the
    // number is not fixed; it has to match the resources found cached out below.
    const int queued = man->GetNumQueued();
    delete man; // drops the queue
    // Keeps TearDown from deleting it a second time.
    man = nullptr;
    EXPECT_EQ(slow->GetCacheState(), zRES_CACHED_IN);
    int out = 0;
    for (tFakeRes* r : rest) {
        EXPECT_EQ(r->GetRefCtr(), 1);
        if (r->GetCacheState() == zRES_CACHED_OUT) ++out;
        r->Release();
    }
    EXPECT_EQ(out, queued);
    EXPECT_EQ(slow->GetRefCtr(), 1);
    slow->Release(); // outlives the manager: must not touch it
}

TEST_F(ResourceTest, ManyResourcesFromTwoThreadsUnderCachePressure) {
    tFakeRes::cacheOut = 50;
    tFakeRes::maxBytes = 30000;
    std::vector<tFakeRes*> res;
    for (int k = 0; k < 1500; ++k) {
        // Each third one is a tFakeRes2, 500 of the 1500, so two class caches are under pressure
        // at once.
        res.push_back(k % 3 ? new tFakeRes : new tFakeRes2);
        // Sizes run from 50 to 249, about 219000 bytes in all against 30000 for each class cache,
        // so resources are pushed out all the time.
        res.back()->size = 50 + k % 200;
    }
    std::atomic<bool> stop{false};
    std::thread other([&] {
        // Each thread has its own generator, as one must not be used by two threads unguarded. The
        // fixed seeds repeat the draws, though not how the threads interleave.
        std::mt19937 rng(7);
        while (!stop) {
            tFakeRes* r = res[rng() % res.size()];
            zresMan->CacheIn(r, (rng() % 4) ? 0.7f : -1.0f);
        }
    });
    std::mt19937 rng(1);
    for (int frame = 0; frame < 300; ++frame) {
        for (int k = 0; k < 40; ++k) {
            tFakeRes* r = res[rng() % res.size()];
            switch (rng() % 4) {
            case 0:
                r->CacheIn(-1);
                break;
            case 1:
                // 0.00 to 0.99, never negative, so these go through the queue unless the resource
                // is in already.
                r->CacheIn(static_cast<float>(rng() % 100) / 100.0f);
                break;
            case 2:
                r->TouchTimeStamp();
                break;
            default:
                r->CacheOut();
                break;
            }
        }
        if (frame == 150) man->PurgeCaches(&tFakeRes2::classDef);
        // With 7 ms a frame a resource passes the limit of 50 ms after 8 frames without use (56
        // ms), so ageing plays a part as well.
        g_now += 7;
        man->DoFrameActivity();
    }
    // The other thread has to be finished before the purge, or it could request something again
    // and spoil the checks for an empty queue and cached-out resources.
    stop = true;
    other.join();
    man->PurgeCaches(nullptr);
    EXPECT_EQ(man->GetNumQueued(), 0);
    for (tFakeRes* r : res) {
        EXPECT_EQ(r->GetCacheState(), zRES_CACHED_OUT);
        EXPECT_EQ(r->GetRefCtr(), 1);
        EXPECT_FALSE(r->hasData.load());
    }
    // Nothing is in memory any more, so each successful load must have had its release. The next
    // check makes sure that the run did real work.
    EXPECT_EQ(tFakeRes::loads.load(), tFakeRes::releases.load());
    EXPECT_GT(tFakeRes::loads.load(), 1000);
    for (tFakeRes* r : res)
        r->Release();
}

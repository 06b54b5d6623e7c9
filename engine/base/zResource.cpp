/*
 * Loads resource data, keeps it in per-class lists and evicts it by age and size. A request goes
 * from zCResource::CacheIn to the installed manager, which loads on the calling thread or queues
 * it by priority for the loader thread; DoFrameActivity empties the queue when no such thread
 * runs. One mutex guards the queue, the lists and the manager's state changes; methods ending in
 * Locked expect it held, and it is opened around the load and release of data. References taken
 * for the queue are released with the mutex open, because a last Release runs Unlink, which takes
 * it.
 */
#include "engine/base/zResource.h"

#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"

#include <algorithm>

zCResourceManager* zresMan = nullptr;

zCLASS_DEFINITION_ABSTRACT(zCResource, zCObject, 0, 0);

// ---- zCResource -----------------------------------------------------------------------

zCResource::zCResource() {
    if (zresMan) timeStamp.store(zresMan->Now(), std::memory_order_relaxed);
}

zCResource::~zCResource() {
    // a resource that outlives its manager (the ordered exit deletes views after the engine's
    // shut-down) has nothing to leave: only the installed manager is asked
    if (manager && manager == zresMan) manager->Unlink(this);
}

// Non-zero means loaded; 0 puts the resource back to zRES_CACHED_OUT.
int zCResource::LoadResourceData() {
    return 1;
}
int zCResource::ReleaseResourceData() {
    return 1;
}
int zCResource::GetResSizeBytes() {
    return 0;
}
// The defaults are 60 s of age and 2147483647 bytes. DoFrameActivity asks only the head of a class
// list, so one object's answer applies to its whole class for that frame.
void zCResource::GetCacheConfig(std::uint32_t& cacheOutTimeMSec, std::uint32_t& cacheSizeMaxBytes) {
    cacheOutTimeMSec = 60000;
    cacheSizeMaxBytes = 0x7FFFFFFF;
}

zTResourceCacheState zCResource::CacheIn(float priority) {
    if (GetCacheState() == zRES_CACHED_IN) {
        TouchTimeStamp();
        return zRES_CACHED_IN;
    }
    TouchTimeStampLocal();
    if (!zresMan) {
        // no manager (tools, tests): load here, marked as loading meanwhile like the manager does
        // (a resource whose load locks itself must not start another load)
        SetCacheState(zRES_LOADING);
        SetCacheState(LoadResourceData() ? zRES_CACHED_IN : zRES_CACHED_OUT);
        return GetCacheState();
    }
    return zresMan->CacheIn(this, priority);
}

// A locked resource keeps its data. The manager tests the lock again under its mutex.
void zCResource::CacheOut() {
    if (GetCacheOutLock()) return;
    if (zresMan)
        zresMan->CacheOut(this);
    else if (GetCacheState() == zRES_CACHED_IN) {
        ReleaseResourceData();
        SetCacheState(zRES_CACHED_OUT);
    }
}

void zCResource::TouchTimeStamp() {
    if (zresMan) zresMan->TouchTimeStamp(this);
}

// Stores only the stamp, without the mutex; the place in the class list changes only through the
// manager.
void zCResource::TouchTimeStampLocal() {
    if (zresMan) timeStamp.store(zresMan->Now(), std::memory_order_relaxed);
}

void zCResource::SetCacheOutLock(int locked) {
    if (locked)
        stateFlags.fetch_or(4, std::memory_order_acq_rel);
    else
        stateFlags.fetch_and(static_cast<std::uint8_t>(~4u), std::memory_order_acq_rel);
}

// Bits 0 and 1 of stateFlags hold the state and bit 2 the cache-out lock. A failed exchange
// reloads `old`, so a lock set meanwhile survives: flags 5 with new state 2 become (5 & ~3) | 2 =
// 6.
void zCResource::SetCacheState(zTResourceCacheState s) {
    std::uint8_t old = stateFlags.load(std::memory_order_relaxed);
    while (!stateFlags.compare_exchange_weak(
        old, static_cast<std::uint8_t>((old & ~3u) | static_cast<unsigned>(s)), std::memory_order_acq_rel))
        ;
}

// ---- zCResourceManager ----------------------------------------------------------------

zCResourceManager::zCResourceManager() {
    // start-up creates the manager after the options; tools and tests without them keep threads on
    if (zoptions) threadingEnabled = !zoptions->Parm("ZNORESTHREAD");
}

zCResourceManager::~zCResourceManager() {
    // The loader must be joined first, since it uses the queue and lists taken apart below. Loaded
    // resources are only unlinked: their state and data stay as they are.
    EndThread();
    std::vector<zCResource*> drop;
    {
        std::lock_guard<std::mutex> g(lock);
        for (const QueueKey& k : queue) {
            k.res->SetCacheState(zRES_CACHED_OUT);
            drop.push_back(k.res);
        }
        queue.clear();
        for (auto& [cd, c] : caches)
            for (zCResource* r = c.head; r;) {
                zCResource* next = r->lruNext;
                r->cache = nullptr;
                r->lruPrev = r->lruNext = nullptr;
                r->manager = nullptr;
                r = next;
            }
        caches.clear();
        drop.insert(drop.end(), finished.begin(), finished.end());
        finished.clear();
        for (zCResource* r : drop)
            r->manager = nullptr;
    }
    // Cleared before the releases, so that a resource destroyed by them, directly or through
    // another one, does not call Unlink on this dying manager.
    if (zresMan == this) zresMan = nullptr;
    for (zCResource* r : drop)
        r->Release();
}

std::uint32_t zCResourceManager::Now() const {
    return clock ? clock() : sysGetTime();
}

void zCResourceManager::SetClock(Clock c) {
    std::lock_guard<std::mutex> g(lock);
    clock = c;
    // The next frame then only records its time, and no difference is taken between readings of
    // two clocks.
    frameSeen = false;
}

// A negative priority, or an open cacheInImmediately period, loads on this thread and returns the
// final state. Otherwise the call returns at once, usually with zRES_QUEUED or zRES_LOADING, and
// the data arrives later.
zTResourceCacheState zCResourceManager::CacheIn(zCResource* res, float priority) {
    if (!res) return zRES_CACHED_OUT;
    std::unique_lock<std::mutex> l(lock);
    res->manager = this;
    while (true) {
        const zTResourceCacheState st = res->GetCacheState();
        if (st == zRES_CACHED_IN) {
            res->timeStamp.store(Now(), std::memory_order_relaxed);
            if (res->cache) {
                // Leaving and entering again moves the resource to the tail, the most recently
                // used end.
                LeaveCacheLocked(res);
                EnterCacheLocked(res);
            }
            return st;
        }
        const bool now = priority < 0 || cacheInImmediately > 0;
        if (!now) {
            if (st == zRES_CACHED_OUT) {
                res->AddRef(); // held while queued or loading
                res->queuePriority = priority;
                res->queueSeq = nextSeq++;
                queue.insert({priority, res->queueSeq, res});
                res->SetCacheState(zRES_QUEUED);
                if (threadingEnabled) StartThreadLocked();
                wakeLoader.notify_one();
            } else if (st == zRES_QUEUED && priority > res->queuePriority) {
                // The queue finds an entry by its key, so the old key must go before queuePriority
                // changes. Priorities only rise here: queued at 1, a request with 3 raises it, and
                // a later one with 2 changes nothing. The entry keeps its reference.
                queue.erase({res->queuePriority, res->queueSeq, res});
                res->queuePriority = priority;
                queue.insert({priority, res->queueSeq, res});
            }
            return res->GetCacheState();
        }
        if (st == zRES_LOADING) {
            // the loader (or another thread) holds it: raise the loader and wait
            ++urgent;
            stateChanged.wait(l, [&] { return res->GetCacheState() != zRES_LOADING; });
            --urgent;
            if (res->GetCacheState() == zRES_CACHED_IN) continue;
            // the other load failed: try once here
        }
        // Also reached after a failed load elsewhere, when another caller may have queued the
        // resource again during the wait.
        if (res->GetCacheState() == zRES_QUEUED) {
            QueueRemoveLocked(res);
            finished.push_back(res); // the queue's reference, dropped on the main thread
        }
        LoadNowLocked(l, res);
        return res->GetCacheState();
    }
}

// The resource must be in neither the queue nor a list. Setting zRES_LOADING before the mutex
// opens keeps other threads from starting a second load; they wait on stateChanged or return.
void zCResourceManager::LoadNowLocked(std::unique_lock<std::mutex>& l, zCResource* res) {
    res->SetCacheState(zRES_LOADING);
    l.unlock();
    const int ok = res->LoadResourceData();
    const int bytes = ok ? res->GetResSizeBytes() : 0;
    l.lock();
    // The size is remembered so that LeaveCacheLocked subtracts exactly what EnterCacheLocked
    // added, even if GetResSizeBytes later answers differently.
    res->cachedBytes = bytes;
    if (ok) {
        res->SetCacheState(zRES_CACHED_IN);
        res->timeStamp.store(Now(), std::memory_order_relaxed);
        EnterCacheLocked(res);
    } else
        res->SetCacheState(zRES_CACHED_OUT);
    stateChanged.notify_all();
}

// Appends at the tail, so the head is the oldest entry. The resource must not be in a list
// already. It keeps a pointer to the map's element, which is why class entries stay in the map
// even when their list is empty.
void zCResourceManager::EnterCacheLocked(zCResource* res) {
    ClassCache& c = caches[res->_GetClassDef()];
    c.classDef = res->_GetClassDef();
    res->cache = &c;
    res->manager = this;
    res->lruPrev = c.tail;
    res->lruNext = nullptr;
    if (c.tail)
        c.tail->lruNext = res;
    else
        c.head = res;
    c.tail = res;
    c.bytes += res->cachedBytes;
    ++c.count;
}

// Does nothing for a resource in no list, so Unlink can call it in whatever state the resource is.
void zCResourceManager::LeaveCacheLocked(zCResource* res) {
    ClassCache* c = res->cache;
    if (!c) return;
    if (res->lruPrev)
        res->lruPrev->lruNext = res->lruNext;
    else
        c->head = res->lruNext;
    if (res->lruNext)
        res->lruNext->lruPrev = res->lruPrev;
    else
        c->tail = res->lruPrev;
    res->lruPrev = res->lruNext = nullptr;
    c->bytes -= res->cachedBytes;
    --c->count;
    res->cache = nullptr;
}

// The reference the queue held is not dropped: the caller takes it over and must release it once
// the mutex is open.
void zCResourceManager::QueueRemoveLocked(zCResource* res) {
    queue.erase({res->queuePriority, res->queueSeq, res});
    res->SetCacheState(zRES_CACHED_OUT);
}

// The caller must keep the resource alive, since the mutex is open while its data goes.
void zCResourceManager::ReleaseNowLocked(std::unique_lock<std::mutex>& l, zCResource* res) {
    // "loading" while the data goes, so that no one uses or reloads it meanwhile
    LeaveCacheLocked(res);
    res->SetCacheState(zRES_LOADING);
    l.unlock();
    res->ReleaseResourceData();
    l.lock();
    res->SetCacheState(zRES_CACHED_OUT);
    stateChanged.notify_all();
}

// The references added here are left to the caller, who releases them after opening the mutex.
void zCResourceManager::ReleaseListLocked(std::unique_lock<std::mutex>& l,
                                          const std::vector<zCResource*>& list) {
    // held across the unlocked releases: one resource's data may hold the last reference of another
    for (zCResource* r : list)
        r->AddRef();
    // The state is read again for each entry, because another thread may have cached it out while
    // the mutex was open for an earlier one.
    for (zCResource* r : list)
        if (r->GetCacheState() == zRES_CACHED_IN) ReleaseNowLocked(l, r);
}

void zCResourceManager::CacheOut(zCResource* res) {
    if (!res) return;
    std::vector<zCResource*> drop;
    {
        std::unique_lock<std::mutex> l(lock);
        while (true) {
            if (res->GetCacheOutLock()) break;
            const zTResourceCacheState st = res->GetCacheState();
            if (st == zRES_LOADING) {
                // After the wait the loop starts over, as both the lock and the state may have
                // changed.
                stateChanged.wait(l, [&] { return res->GetCacheState() != zRES_LOADING; });
                continue;
            }
            if (st == zRES_QUEUED) {
                QueueRemoveLocked(res);
                drop.push_back(res);
            } else if (st == zRES_CACHED_IN)
                ReleaseNowLocked(l, res);
            break;
        }
    }
    for (zCResource* r : drop)
        r->Release();
}

// Moves the resource to the tail along with the new stamp, because the age scan in DoFrameActivity
// stops at the first entry that is young enough.
void zCResourceManager::TouchTimeStamp(zCResource* res) {
    if (!res) return;
    std::lock_guard<std::mutex> g(lock);
    res->timeStamp.store(Now(), std::memory_order_relaxed);
    if (res->cache) {
        LeaveCacheLocked(res);
        EnterCacheLocked(res);
    }
}

void zCResourceManager::Unlink(zCResource* res) {
    std::unique_lock<std::mutex> l(lock);
    if (res->GetCacheState() == zRES_LOADING) {
        // only an unbalanced Release gets here: the manager holds a reference while loading
        zerr.Fault("D: RES: resource destroyed while it loads");
        stateChanged.wait(l, [&] { return res->GetCacheState() != zRES_LOADING; });
    }
    LeaveCacheLocked(res);
    // The entries here and in `finished` are erased without a Release, because the object is
    // already being destroyed. `finished` can hold it more than once, so the whole vector is
    // searched.
    if (res->GetCacheState() == zRES_QUEUED) queue.erase({res->queuePriority, res->queueSeq, res});
    for (auto it = finished.begin(); it != finished.end();)
        it = *it == res ? finished.erase(it) : it + 1;
    res->manager = nullptr;
}

// threadRunning is cleared only after the join in EndThread, so `loader` holds no joinable thread
// here; assigning over one would terminate the program.
void zCResourceManager::StartThreadLocked() {
    if (threadRunning) return;
    stopLoader = false;
    threadRunning = true;
    loader = std::thread([this] { LoaderMain(); });
}

namespace {
thread_local bool t_loaderThread = false;
} // namespace

bool zCResourceManager::OnLoaderThread() {
    return t_loaderThread;
}

void zCResourceManager::LoaderMain() {
    t_loaderThread = true;
    std::unique_lock<std::mutex> l(lock);
    while (true) {
        // A stop request is tested before the queue, so entries still waiting then stay queued.
        wakeLoader.wait(l, [&] { return stopLoader || !queue.empty(); });
        if (stopLoader) break;
        zCResource* res = queue.begin()->res;
        queue.erase(queue.begin());
        // Set before the mutex opens for the load, so that PurgeCaches can wait for it. The
        // entry's reference goes to `finished` before the mutex opens again, which leaves its
        // release to another thread.
        loaderCurrent = res;
        LoadNowLocked(l, res);
        loaderCurrent = nullptr;
        finished.push_back(res);
        stateChanged.notify_all();
    }
}

// Lets a load in progress finish and leaves the rest queued. Threading is switched off first, so
// that CacheIn starts no new thread meanwhile.
void zCResourceManager::EndThread() {
    std::thread t;
    {
        std::lock_guard<std::mutex> g(lock);
        threadingEnabled = false;
        if (!threadRunning) return;
        stopLoader = true;
        wakeLoader.notify_all();
        t = std::move(loader);
    }
    // Joined with the mutex open, because the loader needs it to finish its load and see
    // stopLoader.
    t.join();
    std::lock_guard<std::mutex> g(lock);
    threadRunning = false;
    stopLoader = false;
}

void zCResourceManager::SetThreadingEnabled(int enabled) {
    if (!enabled) {
        EndThread();
        return;
    }
    std::lock_guard<std::mutex> g(lock);
    threadingEnabled = true;
    // With an empty queue no thread starts here; the next queued request starts it.
    if (!queue.empty()) {
        StartThreadLocked();
        wakeLoader.notify_one();
    }
}

int zCResourceManager::GetThreadingEnabled() const {
    std::lock_guard<std::mutex> g(lock);
    return threadingEnabled ? 1 : 0;
}

// Milliseconds of frame time during which CacheIn loads at once whatever the priority;
// DoFrameActivity counts them down.
void zCResourceManager::SetCacheInImmediately(float msec) {
    std::lock_guard<std::mutex> g(lock);
    cacheInImmediately = msec;
}

float zCResourceManager::GetCacheInImmediately() const {
    std::lock_guard<std::mutex> g(lock);
    return cacheInImmediately;
}

// A resource being loaded has already left the queue and is not counted.
int zCResourceManager::GetNumQueued() const {
    std::lock_guard<std::mutex> g(lock);
    return static_cast<int>(queue.size());
}

// Counts this exact class, not the classes derived from it, with the sizes taken at load time.
std::int64_t zCResourceManager::GetCachedBytes(const zCClassDef* classDef) const {
    std::lock_guard<std::mutex> g(lock);
    auto it = caches.find(classDef);
    return it == caches.end() ? 0 : it->second.bytes;
}

void zCResourceManager::DropFinishedRefs() {
    std::vector<zCResource*> drop;
    {
        std::lock_guard<std::mutex> g(lock);
        // The swap empties the list under the mutex, so that the releases can run without it.
        drop.swap(finished);
    }
    for (zCResource* r : drop)
        r->Release();
}

void zCResourceManager::DoFrameActivity() {
    DropFinishedRefs();
    std::unique_lock<std::mutex> l(lock);
    const std::uint32_t now = Now();
    if (frameSeen && cacheInImmediately > 0) {
        // By frame, at most 100 ms each: one long loading frame does not use up the period.
        const std::uint32_t frame = now - lastFrame;
        // With 500 ms left, a frame of 2000 ms leaves 400.
        cacheInImmediately -= static_cast<float>(frame < 100 ? frame : 100);
        if (cacheInImmediately < 0) cacheInImmediately = 0;
    }
    lastFrame = now;
    frameSeen = true;

    // without a loader thread the queue loads here, highest priority first
    if (!threadRunning) {
        // The mutex opens during each load, so the first entry is fetched anew every time;
        // requests added meanwhile load in this frame too.
        while (!queue.empty()) {
            zCResource* res = queue.begin()->res;
            queue.erase(queue.begin());
            LoadNowLocked(l, res);
            finished.push_back(res);
        }
    }

    // age first (where permitted), then size regardless of age, oldest first
    std::vector<zCResource*> out;
    for (auto& [cd, c] : caches) {
        if (!c.head) continue;
        std::uint32_t outMs = 0, maxBytes = 0;
        c.head->GetCacheConfig(outMs, maxBytes);
        // A running total of what would remain; c.bytes itself changes only when the data is
        // released below.
        std::int64_t bytes = c.bytes;
        for (zCResource* r = c.head; r; r = r->lruNext) {
            // With the default limit an age of 60000 ms stays and 60001 goes.
            if (now - r->GetTimeStamp() <= outMs) break;
            if (!r->GetCacheOutLock() && r->GetCanBeCachedOut()) {
                out.push_back(r);
                bytes -= r->cachedBytes;
            }
        }
        // Only the lock protects a resource here; GetCanBeCachedOut is not asked. With a limit of
        // 100 and three entries of 60 bytes, the total goes 180, 120, 60, so the two oldest leave.
        // Entries chosen by age are skipped because their bytes are already subtracted.
        for (zCResource* r = c.head; r && bytes > static_cast<std::int64_t>(maxBytes); r = r->lruNext) {
            if (r->GetCacheOutLock() || std::find(out.begin(), out.end(), r) != out.end()) continue;
            out.push_back(r);
            bytes -= r->cachedBytes;
        }
    }
    // Released only after the scan, since the mutex opens for each release and the lists could
    // change under the loops.
    ReleaseListLocked(l, out);
    l.unlock();
    for (zCResource* r : out)
        r->Release();
    // Gives back the references of the resources loaded from the queue in this call.
    DropFinishedRefs();
}

// Drops queued and loaded resources of the class and those derived from it, or of all classes with
// null. Locked ones stay.
void zCResourceManager::PurgeCaches(const zCClassDef* classDef) {
    std::vector<zCResource*> drop;
    {
        std::unique_lock<std::mutex> l(lock);
        // Waits until the loader is between loads; a resource it just loaded is then in its list
        // and is purged as well.
        stateChanged.wait(l, [&] { return loaderCurrent == nullptr; });
        for (auto it = queue.begin(); it != queue.end();) {
            zCResource* r = it->res;
            if (!r->GetCacheOutLock() &&
                (!classDef || zCObject::CheckInheritance(classDef, r->_GetClassDef()))) {
                it = queue.erase(it);
                r->SetCacheState(zRES_CACHED_OUT);
                drop.push_back(r);
            } else
                ++it;
        }
        std::vector<zCResource*> out;
        for (auto& [cd, c] : caches) {
            if (classDef && !zCObject::CheckInheritance(classDef, cd)) continue;
            for (zCResource* r = c.head; r; r = r->lruNext)
                if (!r->GetCacheOutLock()) out.push_back(r);
        }
        ReleaseListLocked(l, out);
        drop.insert(drop.end(), out.begin(), out.end());
        // Releasing these too lets a purged resource with no other owner be deleted now and not at
        // the next frame.
        drop.insert(drop.end(), finished.begin(), finished.end());
        finished.clear();
    }
    for (zCResource* r : drop)
        r->Release();
}

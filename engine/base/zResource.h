#pragma once
// Loadable resources (textures, sound effects) and the resource manager `zresMan` that loads
// them on its loader thread or at once, and caches them out by age and by size per class.
//
// Threads: the main thread requests, touches and caches out; the loader thread only runs
// LoadResourceData (and GetResSizeBytes) of queued resources. The queue, every state and every
// cache list are guarded by the manager's lock. While a resource is queued or loading the
// manager holds a reference to it, dropped on the main thread (DoFrameActivity, PurgeCaches).

#include "engine/base/zObject.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

enum zTResourceCacheState {
    zRES_CACHED_OUT = 0,
    zRES_QUEUED = 1,
    zRES_LOADING = 2,
    zRES_CACHED_IN = 3 // only a resource in this state is used
};

class zCResourceManager;

class zCResource : public zCObject {
    zCLASS_DECLARATION(zCResource)
public:
    zCResource();
    ~zCResource() override;

    // Called by the manager, on the loader thread or the requesting thread. 1 when loaded.
    virtual int LoadResourceData();
    // Called on the main thread; frees what LoadResourceData made.
    virtual int ReleaseResourceData();
    // Bytes the loaded data takes (counted against the class cache's size).
    virtual int GetResSizeBytes();
    // Per class: cache out after cacheOutTimeMSec unused milliseconds; keep at most
    // cacheSizeMaxBytes loaded bytes.
    virtual void GetCacheConfig(std::uint32_t& cacheOutTimeMSec, std::uint32_t& cacheSizeMaxBytes);

    // In memory: touches the time stamp; otherwise touches it locally and asks the manager
    // (priority < 0: load now on this thread; 0..1: queue, higher first). Returns the state.
    zTResourceCacheState CacheIn(float priority);
    // Releases the loaded data through the manager; nothing while the cache-out lock is set.
    void CacheOut();
    // Marks a loaded resource as used now, also in its class cache's usage order.
    void TouchTimeStamp();
    // Sets the resource's own time stamp only.
    void TouchTimeStampLocal();

    // Thread-safe.
    zTResourceCacheState GetCacheState() const {
        return static_cast<zTResourceCacheState>(stateFlags.load(std::memory_order_acquire) & 3);
    }
    // The cache-out lock (state bit of value 4): a locked resource is never cached out.
    int GetCacheOutLock() const { return (stateFlags.load(std::memory_order_acquire) & 4) ? 1 : 0; }
    void SetCacheOutLock(int locked);
    // Permission to be cached out by age (set at creation); size pressure ignores it.
    int GetCanBeCachedOut() const { return canBeCachedOut.load(std::memory_order_relaxed) ? 1 : 0; }
    void SetCanBeCachedOut(int can) { canBeCachedOut.store(can != 0, std::memory_order_relaxed); }
    // Milliseconds of the manager's clock at the last touch.
    std::uint32_t GetTimeStamp() const { return timeStamp.load(std::memory_order_relaxed); }

protected:
    // For resources whose data arrive by other roads (tiles of a screen texture, lightmaps
    // read with their mesh, a renderer texture filled directly): marks the state without the
    // manager. Thread-safe.
    void SetCacheState(zTResourceCacheState s);

private:
    friend class zCResourceManager;

    std::atomic<std::uint8_t> stateFlags{0}; // bits 0-1 state, bit 2 lock
    std::atomic<bool> canBeCachedOut{true};
    std::atomic<std::uint32_t> timeStamp{0};

    // owned by the manager, under its lock
    zCResourceManager* manager = nullptr; // manager whose lists hold the resource
    struct ClassCache* cache = nullptr;   // class cache while loaded
    zCResource* lruPrev = nullptr;
    zCResource* lruNext = nullptr;
    int cachedBytes = 0;
    float queuePriority = 0;
    std::uint64_t queueSeq = 0;
};

struct ClassCache {
    zCClassDef* classDef = nullptr;
    zCResource* head = nullptr; // least recently used
    zCResource* tail = nullptr;
    std::int64_t bytes = 0;
    int count = 0;
};

class zCResourceManager {
public:
    // Main thread. Threading follows the switch "ZNORESTHREAD" (off when given) when zoptions
    // exists, else it is on.
    zCResourceManager();
    // Ends the loader thread, drops the queue; loaded resources keep their data.
    ~zCResourceManager();
    zCResourceManager(const zCResourceManager&) = delete;
    zCResourceManager& operator=(const zCResourceManager&) = delete;

    // Any thread. See zCResource::CacheIn; while the immediate-load period runs, every request
    // loads at once. Waits (raising the loader) when the loader holds a resource asked for now.
    zTResourceCacheState CacheIn(zCResource* res, float priority);
    // Main thread. Releases the data unless the resource is locked (waits for a running load).
    void CacheOut(zCResource* res);
    void TouchTimeStamp(zCResource* res);

    // Main thread, once per frame: finishes loads, loads the queue itself when there is no
    // loader thread, counts down the immediate-load period and caches out by age and size.
    void DoFrameActivity();
    // Main thread. Waits for the loader's current load, then caches out every unlocked
    // resource (queued ones leave the queue) of classDef and its subclasses, of all with null.
    void PurgeCaches(const zCClassDef* classDef = nullptr);

    // Off: no loader thread, DoFrameActivity loads the queue. The constructor sets it from the
    // switch "ZNORESTHREAD".
    void SetThreadingEnabled(int enabled);
    int GetThreadingEnabled() const;
    // Stops the loader thread (threading is then off).
    void EndThread();

    // Milliseconds during which every request loads at once (1500 after a world change),
    // counted down by frame time, at most 100 ms per frame.
    void SetCacheInImmediately(float msec);
    float GetCacheInImmediately() const;

    void SetShowDebugInfo(int show) { showDebugInfo = show; }
    int GetShowDebugInfo() const { return showDebugInfo; }

    // Whether a waiting main thread has raised the loader right now.
    int IsLoaderRaised() const { return urgent.load() > 0 ? 1 : 0; }
    // Whether the calling thread is a manager's loader thread, which works while the main
    // thread plays: work it spreads over threads leaves the main thread a processor.
    static bool OnLoaderThread();
    int GetNumQueued() const;
    // Loaded bytes of the class cache of exactly that class.
    std::int64_t GetCachedBytes(const zCClassDef* classDef) const;

    // Milliseconds, the base of time stamps, ages and the immediate-load countdown (default:
    // sysGetTime, real time that any thread may read). Null restores the default.
    using Clock = std::uint32_t (*)();
    void SetClock(Clock clock);

private:
    friend class zCResource;
    struct QueueKey {
        float priority;
        std::uint64_t seq;
        zCResource* res;
        bool operator<(const QueueKey& o) const {
            if (priority != o.priority) return priority > o.priority;
            return seq < o.seq;
        }
    };

    std::uint32_t Now() const;
    void StartThreadLocked();
    void LoaderMain();
    // Loads res on this thread; the lock is held on entry and exit.
    void LoadNowLocked(std::unique_lock<std::mutex>& lock, zCResource* res);
    void EnterCacheLocked(zCResource* res);
    void LeaveCacheLocked(zCResource* res);
    void QueueRemoveLocked(zCResource* res);
    // Releases a loaded resource's data; the lock is held on entry and exit.
    void ReleaseNowLocked(std::unique_lock<std::mutex>& lock, zCResource* res);
    // Releases each loaded one of the list; adds a reference to each, which the caller drops
    // after unlocking.
    void ReleaseListLocked(std::unique_lock<std::mutex>& lock, const std::vector<zCResource*>& list);
    void DropFinishedRefs();
    void Unlink(zCResource* res);

    mutable std::mutex lock;
    std::condition_variable wakeLoader;
    std::condition_variable stateChanged;
    std::set<QueueKey> queue;
    std::uint64_t nextSeq = 0;
    std::unordered_map<const zCClassDef*, ClassCache> caches;
    std::vector<zCResource*> finished; // references to drop on the main thread
    std::thread loader;
    bool threadRunning = false;
    bool stopLoader = false;
    bool threadingEnabled = true;
    zCResource* loaderCurrent = nullptr;
    std::atomic<int> urgent{0};
    float cacheInImmediately = 0;
    std::uint32_t lastFrame = 0;
    bool frameSeen = false;
    int showDebugInfo = 0;
    Clock clock = nullptr;
};

// Created and destroyed by the engine's start-up and shut-down.
extern zCResourceManager* zresMan;

#pragma once
// Mark-and-release pools (zCVolatileMemory) and the general allocator's entry points (zmalloc).

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

// What Alloc does when every element is taken.
enum zTVolatileOverflowMode {
    zVOLATILE_OVERFLOW_FATAL = 0, // fatal error "M: MemBlock allocation overflow."
    zVOLATILE_OVERFLOW_WRAP = 1,  // asked to wrap to the first element; grows instead (see Alloc)
    zVOLATILE_OVERFLOW_RESIZE = 2 // grows to 2.5 times its size, keeping the contents
};

// A stack of elements taken one by one and given back down to a mark. Storage is a list of
// chunks that never move, so an element's address stays valid while the element is live, and
// an index stays valid as well. Main thread only (one pool is never shared between threads).
class zCVolatileMemoryBase {
public:
    zCVolatileMemoryBase(const zCVolatileMemoryBase&) = delete;
    zCVolatileMemoryBase& operator=(const zCVolatileMemoryBase&) = delete;

    // The current fill, to be given to Restore later.
    int Mark() const { return m_num; }
    // Gives back every element at or above mark, top down, running the element's Destroyed
    // hook on each. Restore(0) then re-allocates the storage at 2.5 times the highest fill
    // since the last Restore(0) when that fill went above 80 percent of the size.
    void Restore(int mark);

    int GetNumElements() const { return m_num; }
    // Elements the storage holds before the next overflow.
    int GetSize() const { return m_size; }
    // Highest fill since the last Restore(0).
    int GetPeak() const { return m_peak; }
    zTVolatileOverflowMode GetOverflowMode() const { return m_mode; }

protected:
    zCVolatileMemoryBase(std::size_t elemSize, std::size_t elemAlign, int numElements,
                         zTVolatileOverflowMode mode);
    // Derived classes end their live elements first (their destructor runs before this one).
    virtual ~zCVolatileMemoryBase();

    // Storage for the next element, never null: an overflow grows the storage (after the
    // fatal error or the fault the mode asks for).
    void* AllocSlot();
    // Element i, for 0 <= i < GetSize(); null outside.
    void* SlotAt(int i) const {
        if (i >= 0 && i < m_firstCount) return m_first + static_cast<std::size_t>(i) * m_elemSize;
        return SlotAtSlow(i);
    }
    // Runs the hook and the destructor of the element at p.
    virtual void Release(void* p) = 0;
    // Ends the element at p without the hook (pool destruction).
    virtual void Discard(void* p) = 0;
    void DiscardAll();

private:
    struct Chunk {
        unsigned char* mem;
        int first; // index of the chunk's first element
        int count;
    };
    void* SlotAtSlow(int i) const;
    void AddChunk(int count);
    void FreeChunks();
    void Overflow();

    std::size_t m_elemSize;
    std::size_t m_elemAlign;
    zTVolatileOverflowMode m_mode;
    std::vector<Chunk> m_chunks;
    unsigned char* m_first = nullptr; // m_chunks[0], for the common one-chunk case
    int m_firstCount = 0;
    int m_size = 0;
    int m_num = 0;
    int m_peak = 0;
    bool m_overflowReported = false;
};

// Typed pool. When T has a member `void Destroyed()`, Restore calls it on every element it
// gives back, before the element's destructor.
template <class T> class zCVolatileMemory : public zCVolatileMemoryBase {
public:
    zCVolatileMemory(int numElements, zTVolatileOverflowMode mode)
        : zCVolatileMemoryBase(sizeof(T), alignof(T), numElements, mode) {}
    ~zCVolatileMemory() override { DiscardAll(); }

    // The next element, value-initialised; the count grows by one.
    T* Alloc() { return new (AllocSlot()) T(); }
    // Element i of the live elements (0 <= i < GetNumElements()).
    T& operator[](int i) const { return *static_cast<T*>(SlotAt(i)); }
    // Element i, or null when i is not a live element.
    T* GetElement(int i) const {
        return i >= 0 && i < GetNumElements() ? static_cast<T*>(SlotAt(i)) : nullptr;
    }

protected:
    void Release(void* p) override {
        T* e = static_cast<T*>(p);
        if constexpr (requires(T & t) { t.Destroyed(); }) e->Destroyed();
        e->~T();
    }
    void Discard(void* p) override { static_cast<T*>(p)->~T(); }
};

// ---- general allocator -------------------------------------------------------------------

// Allocator statistics, eight counters; the general allocator keeps none and reports zeros.
struct zTMallocStats {
    std::int32_t numBlocks;
    std::int32_t numBlocksPeak;
    std::int32_t numBytesAllocated;
    std::int32_t numBytesAllocatedPeak;
    std::int32_t numAllocs;
    std::int32_t numFrees;
    std::int64_t numBytesAllocatedTotal;
    std::int64_t numBytesFreedTotal;
};
static_assert(sizeof(zTMallocStats) == 40, "six 32-bit counters, then two 64-bit ones");

// The memory allocator behind malloc, free, new and delete. Any thread.
class zCMalloc {
public:
    constexpr zCMalloc() = default;
    virtual ~zCMalloc() = default;
    // Starts the allocator; profile asks for profiling. 1 on success.
    virtual int Init(int profile) = 0;
    // 1 on success.
    virtual int Shutdown() = 0;
    // Fills stats.
    virtual void GetStats(zTMallocStats& stats) = 0;
    // Writes a heap listing in the given mode; 0 when nothing was written.
    virtual int DumpHeap(int mode);
    // 1 when the heap is sound.
    virtual int CheckHeap();
};

// The C library's allocator: nothing to start or stop, no statistics.
class zCMallocGeneric : public zCMalloc {
public:
    constexpr zCMallocGeneric() = default;
    int Init(int profile) override;
    int Shutdown() override;
    void GetStats(zTMallocStats& stats) override;
};

// The program's allocator; never null.
extern zCMalloc* zmalloc;

#pragma once
// Fixed-size element pools. Elements come from blocks taken from the general allocator and go
// back to a free list; blocks are freed only when the pool dies. Not thread-safe: a pool is
// used by one thread unless its owner locks around it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <new>
#include <vector>

class zCMemPoolBase {
public:
    // perBlock 0 means 65536 / elemSize elements per block; reserve elements are allocated
    // at once. Every element starts on a multiple of align (a power of two dividing elemSize; 0:
    // the general allocator's own).
    zCMemPoolBase(std::size_t elemSize, std::size_t perBlock = 0, std::size_t reserve = 0,
                  std::size_t align = 0);
    virtual ~zCMemPoolBase();
    zCMemPoolBase(const zCMemPoolBase&) = delete;
    zCMemPoolBase& operator=(const zCMemPoolBase&) = delete;

    // Uninitialised storage for one element; never null (fatal on exhaustion).
    void* Alloc();
    // Returns an element to the pool; null is ignored.
    void Free(void* p);
    // Makes room for at least count further elements. With flag set the room is one block
    // of exactly that many elements.
    void PreAlloc(std::size_t count, int flag = 0);
    // Hands the pool a block of count elements of GetElementSize() bytes (the size given at
    // construction, at least a pointer's size: a packed array of the class) whose elements are in
    // use (a packed array that becomes individual pool elements): each comes back through Free
    // one by one and only then joins the free list. Without flag the block stays the caller's
    // storage and must outlive the pool; with flag set the pool frees it when it dies (it must
    // come from AllocBytes with the pool's alignment).
    void PoolAdd(void* block, std::size_t count, int flag = 0);

    // Storage from the general allocator on a multiple of align (0 or up to the allocator's
    // own: plain operator new[]); FreeBytes takes the same align.
    static void* AllocBytes(std::size_t size, std::size_t align);
    static void FreeBytes(void* p, std::size_t align);

    std::size_t GetElementSize() const { return m_elemSize; }
    std::size_t GetNumAllocated() const { return m_numAllocated; } // elements handed out
    std::size_t GetNumFree() const { return m_numFree; }

    // Switches every pool to plain operator new/delete (a debugging aid: memory checkers
    // then see each element). Call before the first Alloc of any pool.
    static void DisablePools(bool disable);
    static bool ArePoolsDisabled();

private:
    // The free-list link sits in the first bytes of a free element, which need not be
    // pointer-aligned.
    static char* GetLink(const char* cell) {
        char* next;
        std::memcpy(&next, cell, sizeof next);
        return next;
    }
    static void SetLink(char* cell, char* next) { std::memcpy(cell, &next, sizeof next); }
    void AddBlock(std::size_t count);
    void PushBlock(char* block, std::size_t count);
    bool InBlock(const void* p) const;

    std::size_t m_elemSize;
    std::size_t m_align = 0;
    std::size_t m_perBlock;
    char* m_free = nullptr;
    std::size_t m_numFree = 0;
    std::size_t m_numAllocated = 0;
    std::vector<char*> m_ownedBlocks;
    std::map<const char*, const char*> m_blocks; // every block's [begin, end), for Free while disabled
};

// Typed pool for class-level operator new/delete.
template <class T> class zCMemPool : public zCMemPoolBase {
public:
    explicit zCMemPool(std::size_t perBlock = 0, std::size_t reserve = 0)
        : zCMemPoolBase(sizeof(T), perBlock, reserve) {}
};

// Inside a class body: gives the class a pool of its own for new and delete.
#define zMEMPOOL_DECLARATION(classname)                                                                      \
public:                                                                                                      \
    static zCMemPoolBase& GetMemPool() {                                                                     \
        static zCMemPoolBase s_MemPool(sizeof(classname), 0, 0, alignof(classname));                         \
        return s_MemPool;                                                                                    \
    }                                                                                                        \
    static void* operator new(std::size_t size) {                                                            \
        return size == sizeof(classname) ? GetMemPool().Alloc()                                              \
                                         : zCMemPoolBase::AllocBytes(size, alignof(classname));              \
    }                                                                                                        \
    static void operator delete(void* p, std::size_t size) {                                                 \
        if (size == sizeof(classname))                                                                       \
            GetMemPool().Free(p);                                                                            \
        else                                                                                                 \
            zCMemPoolBase::FreeBytes(p, alignof(classname));                                                 \
    }                                                                                                        \
                                                                                                             \
private:

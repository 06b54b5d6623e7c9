#include "engine/base/zMemory.h"

#include "engine/base/zError.h"

#include <algorithm>
#include <climits>

// ---- zCVolatileMemoryBase ----------------------------------------------------------------

zCVolatileMemoryBase::zCVolatileMemoryBase(std::size_t elemSize, std::size_t elemAlign, int numElements,
                                           zTVolatileOverflowMode mode)
    : m_elemSize(elemSize), m_elemAlign(elemAlign), m_mode(mode) {
    AddChunk(std::max(numElements, 1));
}

zCVolatileMemoryBase::~zCVolatileMemoryBase() {
    FreeChunks();
}

void zCVolatileMemoryBase::AddChunk(int count) {
    auto* mem = static_cast<unsigned char*>(
        ::operator new(m_elemSize* static_cast<std::size_t>(count), std::align_val_t(m_elemAlign)));
    m_chunks.push_back(Chunk{mem, m_size, count});
    m_size += count;
    m_first = m_chunks.front().mem;
    m_firstCount = m_chunks.front().count;
}

void zCVolatileMemoryBase::FreeChunks() {
    for (const Chunk& c : m_chunks)
        ::operator delete(c.mem, std::align_val_t(m_elemAlign));
    m_chunks.clear();
    m_first = nullptr;
    m_firstCount = 0;
    m_size = 0;
}

void* zCVolatileMemoryBase::SlotAtSlow(int i) const {
    for (const Chunk& c : m_chunks)
        if (i >= c.first && i < c.first + c.count)
            return c.mem + static_cast<std::size_t>(i - c.first) * m_elemSize;
    return nullptr;
}

void zCVolatileMemoryBase::Overflow() {
    switch (m_mode) {
    case zVOLATILE_OVERFLOW_FATAL:
        zerr.Fatal("M: MemBlock allocation overflow.");
        break; // only reached when the exit handler returns: grow rather than corrupt
    case zVOLATILE_OVERFLOW_WRAP:
        // Every element below the fill is live, so wrapping would hand out elements still in
        // use. The pool grows instead and reports the overflow once.
        if (!m_overflowReported) {
            m_overflowReported = true;
            zerr.Fault("M: MemBlock allocation overflow: " + zSTRING(m_size) +
                       " elements in use, growing instead of wrapping.");
        }
        break;
    case zVOLATILE_OVERFLOW_RESIZE:
    default:
        break;
    }
    // 2.5 times the size; the old chunks stay where they are, keeping their contents
    long long grown = static_cast<long long>(m_size) * 5 / 2;
    grown = std::min<long long>(std::max<long long>(grown, m_size + 1LL), INT_MAX);
    AddChunk(static_cast<int>(grown - m_size));
}

void* zCVolatileMemoryBase::AllocSlot() {
    if (m_num >= m_size) Overflow();
    void* slot = SlotAt(m_num);
    ++m_num;
    m_peak = std::max(m_peak, m_num);
    return slot;
}

void zCVolatileMemoryBase::Restore(int mark) {
    if (mark < 0) mark = 0;
    while (m_num > mark)
        Release(SlotAt(--m_num));
    if (mark != 0) return;
    // empty now: the storage may be replaced
    int newSize = 0;
    if (static_cast<long long>(m_peak) * 5 > static_cast<long long>(m_size) * 4)
        newSize = static_cast<int>(std::min<long long>(static_cast<long long>(m_peak) * 5 / 2, INT_MAX));
    else if (m_chunks.size() > 1)
        newSize = m_size; // back to one chunk: index lookups take the fast path again
    if (newSize > 0) {
        FreeChunks();
        AddChunk(newSize);
    }
    m_peak = 0;
}

void zCVolatileMemoryBase::DiscardAll() {
    while (m_num > 0)
        Discard(SlotAt(--m_num));
}

// ---- zCMalloc ------------------------------------------------------------------------------

int zCMalloc::DumpHeap(int /*mode*/) {
    return 0;
}
int zCMalloc::CheckHeap() {
    return 1;
}

int zCMallocGeneric::Init(int /*profile*/) {
    return 1;
}
int zCMallocGeneric::Shutdown() {
    return 1;
}
void zCMallocGeneric::GetStats(zTMallocStats& stats) {
    stats = zTMallocStats{};
}

namespace {
constinit zCMallocGeneric g_genericMalloc;
}

zCMalloc* zmalloc = &g_genericMalloc;

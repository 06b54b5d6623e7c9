#include "engine/base/zMemPool.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<bool> g_poolsDisabled{false};
}

namespace {
bool OwnAlignment(std::size_t align) {
    return align > __STDCPP_DEFAULT_NEW_ALIGNMENT__;
}
} // namespace

void* zCMemPoolBase::AllocBytes(std::size_t size, std::size_t align) {
    return OwnAlignment(align) ? ::operator new[](size, std::align_val_t(align)) : ::operator new[](size);
}

void zCMemPoolBase::FreeBytes(void* p, std::size_t align) {
    if (OwnAlignment(align))
        ::operator delete[](p, std::align_val_t(align));
    else
        ::operator delete[](p);
}

zCMemPoolBase::zCMemPoolBase(std::size_t elemSize, std::size_t perBlock, std::size_t reserve, std::size_t align) {
    // every element must hold the free-list link; the size is not rounded up, so a packed
    // array of the class (stride sizeof) can be handed over with PoolAdd
    m_elemSize = std::max(elemSize, sizeof(char*));
    m_align = align;
    m_perBlock = perBlock ? perBlock : std::max<std::size_t>(1, 65536 / m_elemSize);
    if (reserve) PreAlloc(reserve, 1);
}

zCMemPoolBase::~zCMemPoolBase() {
    for (char* b : m_ownedBlocks)
        FreeBytes(b, m_align);
}

void zCMemPoolBase::PushBlock(char* block, std::size_t count) {
    // push in reverse so elements are handed out in address order
    for (std::size_t i = count; i-- > 0;) {
        char* cell = block + i * m_elemSize;
        SetLink(cell, m_free);
        m_free = cell;
    }
    m_numFree += count;
}

void zCMemPoolBase::AddBlock(std::size_t count) {
    char* block = static_cast<char*>(AllocBytes(count * m_elemSize, m_align));
    m_ownedBlocks.push_back(block);
    m_blocks[block] = block + count * m_elemSize;
    PushBlock(block, count);
}

bool zCMemPoolBase::InBlock(const void* p) const {
    const char* c = static_cast<const char*>(p);
    auto it = m_blocks.upper_bound(c);
    if (it == m_blocks.begin()) return false;
    --it;
    return c >= it->first && c < it->second;
}

void* zCMemPoolBase::Alloc() {
    if (g_poolsDisabled.load(std::memory_order_relaxed)) return AllocBytes(m_elemSize, m_align);
    if (!m_free) AddBlock(m_perBlock);
    char* cell = m_free;
    m_free = GetLink(cell);
    --m_numFree;
    ++m_numAllocated;
    return cell;
}

void zCMemPoolBase::Free(void* p) {
    if (!p) return;
    // with the pools off, elements still come back from blocks made before or given by PoolAdd
    if (g_poolsDisabled.load(std::memory_order_relaxed) && !InBlock(p)) {
        FreeBytes(p, m_align);
        return;
    }
    char* cell = static_cast<char*>(p);
    SetLink(cell, m_free);
    m_free = cell;
    ++m_numFree;
    if (m_numAllocated) --m_numAllocated;
}

void zCMemPoolBase::PreAlloc(std::size_t count, int flag) {
    if (g_poolsDisabled.load(std::memory_order_relaxed) || count == 0) return;
    if (flag) {
        AddBlock(count);
        return;
    }
    while (m_numFree < count) AddBlock(std::max(m_perBlock, count - m_numFree));
}

void zCMemPoolBase::PoolAdd(void* block, std::size_t count, int flag) {
    if (!block || count == 0) return;
    char* b = static_cast<char*>(block);
    if (flag) m_ownedBlocks.push_back(b);
    m_blocks[b] = b + count * m_elemSize;
    // the elements are in use: they join the free list as Free returns them
    m_numAllocated += count;
}

void zCMemPoolBase::DisablePools(bool disable) { g_poolsDisabled.store(disable); }
bool zCMemPoolBase::ArePoolsDisabled() { return g_poolsDisabled.load(); }

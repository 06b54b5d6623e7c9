#include "engine/base/zContainer.h"

#include <cstdlib>
#include <vector>

namespace zcontainer_detail {

// Made on first use, since lists are used during static initialisation too, and never
// destroyed: a list of static storage made before a pool's first use would otherwise give its
// cells back to a pool already gone at exit.
zCSharedCellPool& ListPool() {
    static zCSharedCellPool* pool = new zCSharedCellPool(2 * sizeof(void*));
    return *pool;
}
zCSharedCellPool& ListSortPool() {
    static zCSharedCellPool* pool = new zCSharedCellPool(2 * sizeof(void*));
    return *pool;
}
zCSharedCellPool& TreePool() {
    static zCSharedCellPool* pool = new zCSharedCellPool(5 * sizeof(void*));
    return *pool;
}

} // namespace zcontainer_detail

// ---- Hash ------------------------------------------------------------------------------

void Hash(const void* key, unsigned int tableSize, unsigned int& first, unsigned int& step, unsigned int keyLen) {
    const auto* b = static_cast<const unsigned char*>(key);
    // two independent sums over the key's 16-bit words: one picks the slot, one the step
    std::uint32_t h1 = 2166136261u, h2 = 0x9E3779B9u;
    for (unsigned int i = 0; i < keyLen; i += 2) {
        std::uint32_t word = b[i];
        if (i + 1 < keyLen) word |= static_cast<std::uint32_t>(b[i + 1]) << 8;
        h1 = (h1 ^ word) * 16777619u;
        h2 = (h2 ^ word) * 2246822519u;
        h2 ^= h2 >> 13;
    }
    h1 ^= h1 >> 15;
    if (tableSize == 0) {
        first = 0;
        step = 1;
        return;
    }
    first = h1 % tableSize;
    step = tableSize > 1 ? 1 + h2 % (tableSize - 1) : 1;
}

// ---- caches ----------------------------------------------------------------------------

int zCCacheBase::s_currentFrame = 0;
zCCacheBase* zCCacheBase::s_first = nullptr;
zCCacheBase* zCCacheBase::s_purgeNext = nullptr;

zCCacheBase::zCCacheBase() {
    m_nextCache = s_first;
    s_first = this;
}

zCCacheBase::~zCCacheBase() {
    for (zCCacheBase** link = &s_first; *link; link = &(*link)->m_nextCache) {
        if (*link == this) {
            *link = m_nextCache;
            break;
        }
    }
    if (s_purgeNext == this) s_purgeNext = m_nextCache;
}

void zCCacheBase::S_PurgeCaches() {
    if (!s_purgeNext) s_purgeNext = s_first;
    if (s_purgeNext) {
        zCCacheBase* cache = s_purgeNext;
        s_purgeNext = cache->m_nextCache;
        cache->PurgeCache();
    }
    ++s_currentFrame;
}

void zCCacheBase::S_ClearCaches() {
    for (zCCacheBase* c = s_first; c; c = c->m_nextCache) c->ClearCache();
}

// ---- insertionsort ---------------------------------------------------------------------

void insertionsort(void* base, std::size_t num, std::size_t width, int (*cmp)(const void*, const void*), int flag) {
    if (num < 2 || width == 0 || !cmp) return;
    auto* a = static_cast<unsigned char*>(base);
    constexpr std::size_t kMaxWidth = 24;
    constexpr std::size_t kMovesPerElement = 8;
    if (width > kMaxWidth) {
        std::qsort(base, num, width, cmp);
        return;
    }
    unsigned char tmp[kMaxWidth];
    for (std::size_t i = 1; i < num; ++i) {
        std::size_t j = i;
        std::size_t moves = 0;
        std::memcpy(tmp, a + i * width, width);
        while (j > 0 && cmp(a + (j - 1) * width, tmp) > 0) {
            if (flag && moves == kMovesPerElement) {
                // far out of order: put the element back and let quicksort finish
                std::memcpy(a + j * width, tmp, width);
                std::qsort(base, num, width, cmp);
                return;
            }
            std::memcpy(a + j * width, a + (j - 1) * width, width);
            --j;
            ++moves;
        }
        std::memcpy(a + j * width, tmp, width);
    }
}

#pragma once
// A flat hash map for the hot look-ups of mesh and lighting passes, and a hash for pointer keys.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// An open-addressing hash map (linear probing, removal by moving the followers back): the
// entries lie in one block, so a look-up costs one or two cache lines where a node-based map
// walks a bucket and its scattered nodes, which grows slower with the group. Keys must hash
// well over the low bits (Hash mixes them). Pointers to values stay valid until the next
// insertion or removal.
template <class Key, class Value, class Hash> class zCFlatMap {
public:
    explicit zCFlatMap(std::size_t expected = 0) { Rehash(expected); }
    // Starts loading the line a look-up of k reads first (large maps, keys known ahead).
    void Prefetch(const Key& k) const { __builtin_prefetch(&m_slots[Hash{}(k)&m_mask]); }
    Value* Find(const Key& k) {
        for (std::size_t i = Hash{}(k)&m_mask;; i = (i + 1) & m_mask) {
            Slot& s = m_slots[i];
            if (!s.used) return nullptr;
            if (s.key == k) return &s.value;
        }
    }
    Value& operator[](const Key& k) {
        if (2 * (m_count + 1) > m_slots.size()) Rehash(m_count + 1);
        std::size_t i = Hash{}(k)&m_mask;
        for (; m_slots[i].used; i = (i + 1) & m_mask)
            if (m_slots[i].key == k) return m_slots[i].value;
        Slot& s = m_slots[i];
        s.used = true;
        s.key = k;
        s.value = Value();
        ++m_count;
        return s.value;
    }
    void Erase(const Key& k) {
        std::size_t i = Hash{}(k)&m_mask;
        for (;; i = (i + 1) & m_mask) {
            if (!m_slots[i].used) return;
            if (m_slots[i].key == k) break;
        }
        // move back every follower whose home lies at or before the gap
        std::size_t gap = i;
        for (std::size_t j = (i + 1) & m_mask; m_slots[j].used; j = (j + 1) & m_mask) {
            const std::size_t home = Hash{}(m_slots[j].key) & m_mask;
            if (((j - home) & m_mask) >= ((j - gap) & m_mask)) {
                m_slots[gap] = std::move(m_slots[j]);
                gap = j;
            }
        }
        m_slots[gap].used = false;
        m_slots[gap].value = Value();
        --m_count;
    }

private:
    // The flag beside the entry: a probe reads one line, not a flag array and then the entry.
    struct Slot {
        Key key{};
        Value value{};
        bool used = false;
    };
    void Rehash(std::size_t expected) {
        std::size_t cap = 16;
        while (cap < 2 * expected)
            cap *= 2;
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.resize(cap);
        m_mask = cap - 1;
        m_count = 0;
        for (Slot& o : old)
            if (o.used) {
                std::size_t j = Hash{}(o.key) & m_mask;
                while (m_slots[j].used)
                    j = (j + 1) & m_mask;
                m_slots[j] = std::move(o);
                ++m_count;
            }
    }

    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    std::size_t m_count = 0;
};

struct zTPointerHash {
    std::size_t operator()(const void* p) const {
        std::uint64_t h = reinterpret_cast<std::uintptr_t>(p) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

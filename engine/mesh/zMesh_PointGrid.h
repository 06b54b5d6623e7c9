#pragma once
// A hash grid over points, for finding the first earlier point within a tolerance in time linear
// in the number of points (the welding of the 3D Studio export and the vertex merging of its
// import). Not owning; one thread.

#include "engine/math/zAlgebra.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace zmesh {

class PointGrid {
public:
    // Points closer than tolerance on every axis are found; cell (several tolerances wide) is
    // the grid's spacing: a search looks into a neighbouring cell only when the point lies
    // within the tolerance of that side. Cells are centred on the multiples of cell, where
    // modelled coordinates tend to lie.
    PointGrid(double cell, double tolerance) : inv(1.0 / cell), reach(1.5 * tolerance / cell) {}

    void Reserve(std::size_t n) {
        nodes.reserve(n);
        Rehash(n);
    }

    // Adds the point under id; ids must be added in increasing order. A point with a coordinate
    // that is no finite number is left out: no tolerance test ever holds for it.
    void Insert(const zVEC3& p, int id) {
        Key k;
        if (!Cell(p.x, k.x) || !Cell(p.y, k.y) || !Cell(p.z, k.z)) return;
        if ((used + 1) * 2 > slots.size()) Rehash(slots.size() + 1);
        const int node = static_cast<int>(nodes.size());
        nodes.push_back(Node{id, -1});
        const std::uint64_t h = Hash(k);
        const std::size_t at = Find(k, h);
        Slot& s = slots[at];
        if (tags[at] == 0) {
            // written without reading the slot first
            s = Slot{k, node, node};
            tags[at] = Tag(h);
            ++used;
        } else {
            nodes[static_cast<std::size_t>(s.tail)].next = node;
            s.tail = node;
        }
    }

    // Asks the memory for p's own cell, ahead of a FindFirst or Insert for p (no effect on
    // results; a big grid's cells are all cache misses otherwise).
    void Prefetch(const zVEC3& p) const {
        Key k;
        if (slots.empty() || !Cell(p.x, k.x) || !Cell(p.y, k.y) || !Cell(p.z, k.z)) return;
        const std::size_t i = static_cast<std::size_t>(Hash(k)) & (slots.size() - 1);
        __builtin_prefetch(&tags[i]);
        __builtin_prefetch(&slots[i], 1);
    }

    // The smallest id in the cells around p for which match(id) holds, else -1.
    template <class Match> int FindFirst(const zVEC3& p, Match match) const {
        if (slots.empty()) return -1;
        Key c;
        int lo[3], hi[3];
        if (!Reach(p.x, c.x, lo[0], hi[0]) || !Reach(p.y, c.y, lo[1], hi[1]) ||
            !Reach(p.z, c.z, lo[2], hi[2]))
            return -1;
        int best = -1;
        for (int dx = lo[0]; dx <= hi[0]; ++dx)
            for (int dy = lo[1]; dy <= hi[1]; ++dy)
                for (int dz = lo[2]; dz <= hi[2]; ++dz) {
                    const Key k{c.x + dx, c.y + dy, c.z + dz};
                    const std::size_t at = Find(k, Hash(k));
                    if (tags[at] == 0) continue; // no such cell
                    const Slot& s = slots[at];
                    // a chain is in increasing id order: its first match is its smallest
                    for (int n = s.head; n >= 0; n = nodes[static_cast<std::size_t>(n)].next) {
                        const int id = nodes[static_cast<std::size_t>(n)].id;
                        if (best >= 0 && id >= best) break;
                        if (match(id)) {
                            best = id;
                            break;
                        }
                    }
                }
        return best;
    }

private:
    struct Key {
        std::int64_t x, y, z;
        bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct Slot {
        Key key{0, 0, 0};
        int head = -1, tail = -1; // -1: free
    };
    struct Node {
        int id, next;
    };

    static std::uint64_t Hash(const Key& k) {
        std::uint64_t h = static_cast<std::uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
        h = (h ^ (h >> 32)) + static_cast<std::uint64_t>(k.y) * 0xC2B2AE3D27D4EB4Full;
        h = (h ^ (h >> 29)) + static_cast<std::uint64_t>(k.z) * 0x165667B19E3779F9ull;
        return h ^ (h >> 32);
    }
    // A slot's byte beside the table: 0 free, else high bits of its key's hash. Probing reads
    // the bytes, which stay in cache on big grids, and a slot only where its byte matches.
    static std::uint8_t Tag(std::uint64_t h) { return static_cast<std::uint8_t>(0x80 | (h >> 57)); }
    // The slot of the key (of hash h), or the free slot where it belongs (the table is never
    // full).
    std::size_t Find(const Key& k, std::uint64_t h) const {
        const std::size_t mask = slots.size() - 1;
        const std::uint8_t tag = Tag(h);
        std::size_t i = static_cast<std::size_t>(h) & mask;
        for (;;) {
            const std::uint8_t t = tags[i];
            if (t == 0 || (t == tag && slots[i].key == k)) return i;
            i = (i + 1) & mask;
        }
    }
    // At least twice as many slots as keys (a power of two).
    void Rehash(std::size_t keys) {
        std::size_t n = 16;
        while (n < 2 * keys)
            n *= 2;
        if (n <= slots.size()) return;
        std::vector<Slot> old;
        old.swap(slots);
        slots.assign(n, Slot());
        tags.assign(n, 0);
        for (const Slot& s : old)
            if (s.head >= 0) {
                const std::uint64_t h = Hash(s.key);
                const std::size_t at = Find(s.key, h);
                slots[at] = s;
                tags[at] = Tag(h);
            }
    }

    // Clamping keeps neighbours neighbours, so far-out coordinates only share cells.
    bool Cell(float v, std::int64_t& out) const {
        if (!std::isfinite(v)) return false;
        double c = std::floor(static_cast<double>(v) * inv + 0.5);
        if (c > static_cast<double>(kLimitCell)) c = static_cast<double>(kLimitCell);
        if (c < -static_cast<double>(kLimitCell)) c = -static_cast<double>(kLimitCell);
        out = static_cast<std::int64_t>(c);
        return true;
    }
    // The cell of v and the neighbours (-1, 0, +1) a point within the tolerance may lie in.
    bool Reach(float v, std::int64_t& cell, int& lo, int& hi) const {
        if (!Cell(v, cell)) return false;
        const double f = static_cast<double>(v) * inv + 0.5 - static_cast<double>(cell);
        const bool clamped = cell == kLimitCell || cell == -kLimitCell;
        lo = clamped || f < reach ? -1 : 0;
        hi = clamped || f > 1.0 - reach ? 1 : 0;
        return true;
    }

    static constexpr std::int64_t kLimitCell = 1000000000000000ll;
    double inv;
    double reach;
    std::vector<Slot> slots;
    std::vector<std::uint8_t> tags;
    std::size_t used = 0;
    std::vector<Node> nodes;
};

} // namespace zmesh

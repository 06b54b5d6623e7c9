#pragma once
// zCVobBoxList: the world boxes of a leaf's vobs, in the order of its vob list, stored four to a
// block axis by axis, so that a box query compares four boxes with a few vector instructions
// and reads no vob.

#include "engine/math/zTypes3D.h"

#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

class zCVobBoxList {
public:
    int GetNum() const { return num; }
    // Counts every change of the boxes the list holds (a box set, added or removed; the vob list
    // beside it changes only with it), not their moves inside it: while the count is the same
    // the list holds the same vobs with the same boxes, perhaps in another order.
    std::uint32_t GetChanges() const { return changes; }
    // The storage, for fetching ahead: bytes from Data ().
    const void* Data() const { return blocks.data(); }
    int GetNumBytes() const { return static_cast<int>(blocks.size() * sizeof(Block)); }
    zTBBox3D operator[](int i) const {
        const Block& b = blocks[static_cast<std::size_t>(i >> 2)];
        const int k = i & 3;
        zTBBox3D box;
        box.mins = zVEC3(b.mins[0][k], b.mins[1][k], b.mins[2][k]);
        box.maxs = zVEC3(b.maxs[0][k], b.maxs[1][k], b.maxs[2][k]);
        return box;
    }
    void Set(int i, const zTBBox3D& box) {
        ++changes;
        Place(i, box);
    }
    // The same for a box that moves to another place in the list with its vob (the list holds
    // the same boxes of the same vobs after the move): not counted as a change.
    void Place(int i, const zTBBox3D& box) {
        Block& b = blocks[static_cast<std::size_t>(i >> 2)];
        const int k = i & 3;
        for (int a = 0; a < 3; ++a) {
            b.mins[a][k] = box.mins[a];
            b.maxs[a][k] = box.maxs[a];
        }
    }
    void InsertEnd(const zTBBox3D& box) {
        if ((num & 3) == 0) blocks.emplace_back();
        Set(num++, box);
    }
    // The last box takes the place of box i, as zCArray::RemoveIndex does.
    void RemoveIndex(int i) {
        if (i < 0 || i >= num) return;
        ++changes;
        if (i != num - 1) Set(i, (*this)[num - 1]);
        if ((--num & 3) == 0) blocks.pop_back();
    }

    // at (i) for each box that overlaps box (touching counts), in index order. Boxes are apart
    // only where a comparison says so: a coordinate that is not a number overlaps.
    template <class At> void ForEachOverlap(const zTBBox3D& box, At&& at) const {
        const int numBlocks = static_cast<int>(blocks.size());
#if defined(__SSE2__)
        const __m128 loX = _mm_set1_ps(box.mins.x), loY = _mm_set1_ps(box.mins.y),
                     loZ = _mm_set1_ps(box.mins.z);
        const __m128 hiX = _mm_set1_ps(box.maxs.x), hiY = _mm_set1_ps(box.maxs.y),
                     hiZ = _mm_set1_ps(box.maxs.z);
#endif
        for (int n = 0; n < numBlocks; ++n) {
            const Block& b = blocks[static_cast<std::size_t>(n)];
            int hit = 0;
#if defined(__SSE2__)
            const __m128 x = _mm_or_ps(_mm_cmpgt_ps(_mm_load_ps(b.mins[0]), hiX),
                                       _mm_cmpgt_ps(loX, _mm_load_ps(b.maxs[0])));
            const __m128 y = _mm_or_ps(_mm_cmpgt_ps(_mm_load_ps(b.mins[1]), hiY),
                                       _mm_cmpgt_ps(loY, _mm_load_ps(b.maxs[1])));
            const __m128 z = _mm_or_ps(_mm_cmpgt_ps(_mm_load_ps(b.mins[2]), hiZ),
                                       _mm_cmpgt_ps(loZ, _mm_load_ps(b.maxs[2])));
            hit = ~_mm_movemask_ps(_mm_or_ps(_mm_or_ps(x, y), z)) & 15;
#else
            for (int k = 0; k < 4; ++k) {
                bool apart = false;
                for (int a = 0; a < 3; ++a)
                    apart = apart || b.mins[a][k] > box.maxs[a] || box.mins[a] > b.maxs[a];
                if (!apart) hit |= 1 << k;
            }
#endif
            if (n == numBlocks - 1 && (num & 3) != 0) hit &= (1 << (num & 3)) - 1;
            while (hit) {
                at(n * 4 + __builtin_ctz(static_cast<unsigned>(hit)));
                hit &= hit - 1;
            }
        }
    }

private:
    struct alignas(16) Block {
        float mins[3][4] = {};
        float maxs[3][4] = {};
    };
    std::vector<Block> blocks;
    int num = 0;
    std::uint32_t changes = 0;
};

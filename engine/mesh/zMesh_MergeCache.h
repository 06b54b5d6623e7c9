#pragma once
// The vertex merge cache's sorted sequence: exactly the entries, positions and search results of
// a sorted array filled by bisection insertion (zCArraySort), kept in blocks of a few hundred
// entries so that an insertion moves the entries of one block instead of half the array. The
// merge compare is no strict order (near entries compare equal), so the bisection over the
// positions is kept as it is, and only the storage differs. Not owning; one thread.

#include <algorithm>
#include <vector>

template <class T> class zCSortedBlockArray {
public:
    using Compare = int (*)(const T*, const T*);

    void SetCompare(Compare cmp) { m_compare = cmp; }

    int GetNum() const { return m_num; }
    // Entries the blocks have room for (0 after DeleteList).
    int GetNumAlloc() const {
        std::size_t n = 0;
        for (const std::vector<T>& b : m_blocks)
            n += b.capacity();
        return static_cast<int>(n);
    }
    // Entry i of the sorted sequence, 0 <= i < GetNum().
    const T& operator[](int i) const {
        const std::size_t b = BlockOf(i);
        return m_blocks[b][static_cast<std::size_t>(i - Start(b))];
    }

    // Inserts at the position bisection gives (after equal entries); without a compare
    // function at the end.
    void InsertSort(const T& v) {
        int lo = 0, hi = m_num;
        if (m_compare)
            while (lo < hi) {
                const int mid = (lo + hi) / 2;
                if (m_compare(&v, &(*this)[mid]) < 0)
                    hi = mid;
                else
                    lo = mid + 1;
            }
        else
            lo = m_num;
        InsertAt(v, lo);
    }
    // Binary search with the compare function: the position of an equal entry, or -1. Without
    // a compare function: linear search by value.
    int Search(const T& v) const {
        if (!m_compare) {
            for (int i = 0; i < m_num; ++i)
                if ((*this)[i] == v) return i;
            return -1;
        }
        int lo = 0, hi = m_num - 1;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            const int c = m_compare(&v, &(*this)[mid]);
            if (c == 0) return mid;
            if (c < 0)
                hi = mid - 1;
            else
                lo = mid + 1;
        }
        return -1;
    }

    // The sequence becomes the entries, which must be in the order that inserting them one by
    // one would give.
    void AssignSorted(const std::vector<T>& sorted) {
        EmptyList();
        for (std::size_t at = 0; at < sorted.size(); at += kBlock) {
            const std::size_t n = std::min(kBlock, sorted.size() - at);
            std::vector<T>& block = m_blocks.emplace_back();
            block.reserve(2 * kBlock);
            block.assign(sorted.begin() + static_cast<std::ptrdiff_t>(at),
                         sorted.begin() + static_cast<std::ptrdiff_t>(at + n));
            m_num += static_cast<int>(n);
            m_ends.push_back(m_num);
        }
    }

    // Count 0.
    void EmptyList() {
        m_blocks.clear();
        m_ends.clear();
        m_num = 0;
    }
    // Count 0, storage freed.
    void DeleteList() {
        std::vector<std::vector<T>>().swap(m_blocks);
        std::vector<int>().swap(m_ends);
        m_num = 0;
    }

private:
    // A block splits in two halves when it reaches twice this.
    static constexpr std::size_t kBlock = 512;

    // The block holding position i (the last block for i == GetNum()).
    std::size_t BlockOf(int i) const {
        const std::size_t b =
            static_cast<std::size_t>(std::upper_bound(m_ends.begin(), m_ends.end(), i) - m_ends.begin());
        return b < m_ends.size() ? b : m_ends.size() - 1;
    }
    int Start(std::size_t b) const { return b ? m_ends[b - 1] : 0; }

    void InsertAt(const T& v, int pos) {
        if (m_blocks.empty()) {
            m_blocks.emplace_back().reserve(2 * kBlock);
            m_ends.push_back(0);
        }
        const std::size_t b = BlockOf(pos);
        std::vector<T>& block = m_blocks[b];
        block.insert(block.begin() + (pos - Start(b)), v);
        for (std::size_t k = b; k < m_ends.size(); ++k)
            ++m_ends[k];
        ++m_num;
        if (block.size() < 2 * kBlock) return;
        std::vector<T> upper;
        upper.reserve(2 * kBlock);
        upper.assign(block.begin() + kBlock, block.end());
        block.resize(kBlock);
        m_blocks.insert(m_blocks.begin() + static_cast<std::ptrdiff_t>(b + 1), std::move(upper));
        m_ends.insert(m_ends.begin() + static_cast<std::ptrdiff_t>(b), Start(b) + static_cast<int>(kBlock));
    }

    Compare m_compare = nullptr;
    std::vector<std::vector<T>> m_blocks;
    std::vector<int> m_ends; // per block the position after its last entry
    int m_num = 0;
};

#include "engine/base/zContainer.h"
#include "engine/mesh/zMesh_MergeCache.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Like the vertex merge compare: near values are equal, so the order is no strict one and
// the result depends on the positions bisection visits.
int NearCompare(const int* a, const int* b) {
    if (*a - *b < 3 && *b - *a < 3) return 0;
    return *a < *b ? -1 : 1;
}

// The blocks give the sorted array's sequence and search results, across many block splits.
TEST(SortedBlockArray, GivesTheSortedArraysPositionsAndSearches) {
    const struct {
        const char* what;
        int range; // values drawn from [0, range)
    } cases[] = {
        {"dense: most values near others", 3000},
        {"sparse", 1000000},
        {"ascending runs", -1},
    };
    for (const auto& c : cases) {
        std::mt19937 pick(7);
        zCArraySort<int> array;
        zCSortedBlockArray<int> blocks;
        array.SetCompare(NearCompare);
        blocks.SetCompare(NearCompare);
        for (int i = 0; i < 6000; ++i) {
            const int v = c.range > 0 ? static_cast<int>(pick() % static_cast<unsigned>(c.range)) : 10 * i;
            // insert only what is not found, as the merge does
            const int found = array.Search(v);
            ASSERT_EQ(blocks.Search(v), found) << c.what << " search before insert " << i;
            if (found < 0) {
                array.InsertSort(v);
                blocks.InsertSort(v);
            }
        }
        ASSERT_EQ(blocks.GetNum(), array.GetNum()) << c.what;
        for (int i = 0; i < array.GetNum(); ++i)
            ASSERT_EQ(blocks[i], array[i]) << c.what << " position " << i;
        for (int q = 0; q < 3000; ++q) {
            const int v = static_cast<int>(pick() % 1000000u);
            ASSERT_EQ(blocks.Search(v), array.Search(v)) << c.what << " query " << v;
        }
        blocks.DeleteList();
        EXPECT_EQ(blocks.GetNum(), 0);
        EXPECT_EQ(blocks.GetNumAlloc(), 0);
    }
}

// Filled at once with the sorted sequence, then inserted into across block splits: the same
// as the sorted array that got every entry by insertion.
TEST(SortedBlockArray, AssignedSortedEntriesActAsInsertedOnes) {
    std::mt19937 pick(11);
    zCArraySort<int> array;
    array.SetCompare(NearCompare);
    std::vector<int> start;
    for (int i = 0; i < 1700; ++i)
        start.push_back(7 * i); // never near each other
    for (int v : start)
        array.InsertSort(v);
    zCSortedBlockArray<int> blocks;
    blocks.SetCompare(NearCompare);
    blocks.InsertSort(5);
    blocks.AssignSorted(start);
    ASSERT_EQ(blocks.GetNum(), 1700) << "what was there before goes";
    for (int i = 0; i < 4000; ++i) {
        const int v = static_cast<int>(pick() % 12000u);
        const int found = array.Search(v);
        ASSERT_EQ(blocks.Search(v), found) << "search " << i;
        if (found < 0) {
            array.InsertSort(v);
            blocks.InsertSort(v);
        }
    }
    ASSERT_EQ(blocks.GetNum(), array.GetNum());
    for (int i = 0; i < array.GetNum(); ++i)
        ASSERT_EQ(blocks[i], array[i]) << "position " << i;
    blocks.AssignSorted({});
    EXPECT_EQ(blocks.GetNum(), 0);
    blocks.InsertSort(3);
    EXPECT_EQ(blocks[0], 3);
}

TEST(SortedBlockArray, WithoutCompareAppendsAndSearchesByValue) {
    zCSortedBlockArray<int> blocks;
    for (int v : {5, 1, 9, 1})
        blocks.InsertSort(v);
    ASSERT_EQ(blocks.GetNum(), 4);
    EXPECT_EQ(blocks[0], 5);
    EXPECT_EQ(blocks[3], 1);
    EXPECT_EQ(blocks.Search(1), 1) << "the first equal value";
    EXPECT_EQ(blocks.Search(7), -1);
    blocks.EmptyList();
    EXPECT_EQ(blocks.GetNum(), 0);
    blocks.InsertSort(3);
    EXPECT_EQ(blocks[0], 3);
}

} // namespace

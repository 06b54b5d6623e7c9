/*
 * Tests zCVolatileMemory, a pool that hands out elements in order and takes them back down to a
 * mark, under its resize, wrap and fatal overflow modes, and then the zmalloc entry points. The
 * pool reports overflows to the global zerr, so the fixture redirects that log into its own
 * members. Given-back records push their id into g_destroyed, which the fixture clears before each
 * test.
 */
#include "engine/base/zMemory.h"

#include "engine/base/zError.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<int> g_destroyed;

struct Record {
    int id = 0;
    float payload[3] = {0, 0, 0};
    // The pool calls this hook for each element it takes back, so the ids show both which elements
    // went and in what order.
    void Destroyed() { g_destroyed.push_back(id); }
};

// Routes the global log into a list for the test and puts it back afterwards.
struct GlobalLog : ::testing::Test {
    std::vector<std::string> lines;
    int exits = 0;
    void SetUp() override {
        g_destroyed.clear();
        zerr.SetTarget(0);
        // Level 0 lets the pool's level 0 faults through, while info lines above that level stay
        // out of the list.
        zerr.SetFilterLevel(0);
        zerr.SetLineListener([this](const zSTRING& l) { lines.push_back(l.ToStdString()); });
        zerr.SetExitHandler([this] { ++exits; });
        zerr.SetMessageBoxHandler([](const zSTRING&, const zSTRING&) {});
    }
    // The handlers capture the fixture, but zerr outlives it; left in place they would write into
    // a destroyed object on the next report.
    void TearDown() override {
        zerr.SetLineListener(nullptr);
        zerr.SetExitHandler([] { std::exit(1); });
        zerr.SetMessageBoxHandler([](const zSTRING& t, const zSTRING& m) {
            std::fprintf(stderr, "%s: %s\n", t.ToChar(), m.ToChar());
        });
        zerr.SetFilterLevel(-1);
    }
};

using zCVolatileMemoryTest = GlobalLog;

TEST_F(zCVolatileMemoryTest, GrowsByTwoAndAHalfKeepingContentsAndAddresses) {
    zCVolatileMemory<Record> pool(4, zVOLATILE_OVERFLOW_RESIZE);
    std::vector<Record*> taken;
    std::vector<int> sizes;
    for (int i = 0; i < 30; ++i) {
        Record* r = pool.Alloc();
        r->id = i;
        taken.push_back(r);
        // Notes a capacity only when it changes, which leaves the growth steps: 4, 10, 25, and 62
        // from 62.5 rounded down.
        if (sizes.empty() || sizes.back() != pool.GetSize()) sizes.push_back(pool.GetSize());
    }
    EXPECT_EQ(sizes, (std::vector<int>{4, 10, 25, 62}));
    EXPECT_EQ(pool.GetNumElements(), 30);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(taken[i]->id, i); // handed-out addresses survive growth
        EXPECT_EQ(&pool[i], taken[i]);
    }
    // The limit is the number of elements handed out, not the capacity: index 30 is refused
    // although there is room for 62.
    EXPECT_EQ(pool.GetElement(30), nullptr);
    EXPECT_EQ(pool.GetElement(-1), nullptr);
    EXPECT_TRUE(lines.empty()); // growing is this mode's normal way
}

TEST_F(zCVolatileMemoryTest, RestoreGivesBackTopDownThroughTheHook) {
    zCVolatileMemory<Record> pool(16, zVOLATILE_OVERFLOW_RESIZE);
    for (int i = 0; i < 3; ++i)
        pool.Alloc()->id = i;
    // The mark is the fill at this moment, 3, so restoring to it gives back ids 6 down to 3 and
    // leaves the first three alone.
    int mark = pool.Mark();
    for (int i = 3; i < 7; ++i)
        pool.Alloc()->id = i;
    pool.Restore(mark);
    EXPECT_EQ(g_destroyed, (std::vector<int>{6, 5, 4, 3}));
    EXPECT_EQ(pool.GetNumElements(), 3);
    pool.Restore(5); // above the fill: nothing
    EXPECT_EQ(pool.GetNumElements(), 3);
    Record* again = pool.Alloc();
    EXPECT_EQ(again->id, 0); // a reused slot comes back value-initialised
    pool.Restore(0);
    // The new ids are 0, from the reused slot, followed by 2, 1 and 0 from the elements below the
    // mark.
    EXPECT_EQ(g_destroyed, (std::vector<int>{6, 5, 4, 3, 0, 2, 1, 0}));
    EXPECT_EQ(pool.GetNumElements(), 0);
}

// Emptying the pool makes it larger only if its peak was above 80 % of the capacity. A peak of 9
// in 10 gives 2.5 x 9 = 22.5, cut to 22; at 8 in 10 the size stays.
TEST_F(zCVolatileMemoryTest, RestoreToEmptyReallocatesAfterAHighFill) {
    struct Case {
        int size;
        int fill;
        int sizeAfter;
    };
    const Case cases[] = {
        {10, 9, 22},             // 90 % > 80 %: 2.5 x 9
        {10, 8, 10},             // exactly 80 %: kept
        {10, 3, 10}, {4, 5, 10}, // grown to 10, peak 5 = 50 %: kept (in one piece)
        {4, 11, 25},             // grown to 25, peak 11 = 44 %: kept
    };
    for (const Case& c : cases) {
        zCVolatileMemory<Record> pool(c.size, zVOLATILE_OVERFLOW_RESIZE);
        for (int i = 0; i < c.fill; ++i)
            pool.Alloc();
        EXPECT_EQ(pool.GetPeak(), c.fill);
        pool.Restore(0);
        EXPECT_EQ(pool.GetSize(), c.sizeAfter) << c.size << "/" << c.fill;
        EXPECT_EQ(pool.GetPeak(), 0);
        Record* r = pool.Alloc();
        EXPECT_EQ(&pool[0], r);
    }
    // the peak counts since the last reset, not the fill at the reset
    zCVolatileMemory<Record> pool(10, zVOLATILE_OVERFLOW_RESIZE);
    // The peak is 9 although only 2 elements are left at the reset. Judged by that fill, 20 %, the
    // pool would have stayed at 10.
    for (int i = 0; i < 9; ++i)
        pool.Alloc();
    pool.Restore(2);
    pool.Restore(0);
    EXPECT_EQ(pool.GetSize(), 22);
}

// Elements already handed out must keep both address and contents past an overflow. With the
// resize mode's growth, 3 becomes 7 and then 17, so twelve allocations overflow twice, yet only
// the first is reported.
TEST_F(zCVolatileMemoryTest, WrapModeReportsOnceAndNeverHandsOutALiveElement) {
    zCVolatileMemory<Record> pool(3, zVOLATILE_OVERFLOW_WRAP);
    std::vector<Record*> taken;
    for (int i = 0; i < 12; ++i) {
        Record* r = pool.Alloc();
        r->id = 100 + i;
        taken.push_back(r);
    }
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(taken[i]->id, 100 + i);
    for (int i = 1; i < 12; ++i)
        EXPECT_NE(taken[i], taken[0]);
    ASSERT_EQ(lines.size(), 1u); // two overflows, one report
    EXPECT_EQ(lines[0].rfind("Fault: 0 M: MemBlock allocation overflow", 0), 0u) << lines[0];
    EXPECT_EQ(exits, 0);
}

TEST_F(zCVolatileMemoryTest, FatalModeReportsTheOverflow) {
    zCVolatileMemory<Record> pool(2, zVOLATILE_OVERFLOW_FATAL);
    pool.Alloc();
    pool.Alloc();
    EXPECT_TRUE(lines.empty());
    Record* r = pool.Alloc(); // the test's exit handler returns: the pool must stay usable
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(exits, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Fatal: 0 M: MemBlock allocation overflow.");
}

TEST(zCMalloc, GeneralAllocatorEntryPoints) {
    ASSERT_NE(zmalloc, nullptr);
    EXPECT_EQ(zmalloc->Init(1), 1);
    EXPECT_EQ(zmalloc->CheckHeap(), 1);
    EXPECT_EQ(zmalloc->DumpHeap(5), 0);
    zTMallocStats stats;
    // A non-zero pattern first, so that the zero bytes below prove GetStats filled the whole
    // structure.
    std::memset(&stats, 0x5A, sizeof stats);
    zmalloc->GetStats(stats);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&stats);
    for (std::size_t i = 0; i < sizeof stats; ++i)
        EXPECT_EQ(b[i], 0) << i;
    // Pins the layout: 24 bytes must precede this field, so adding or reordering members ahead of
    // it fails here.
    EXPECT_EQ(offsetof(zTMallocStats, numBytesAllocatedTotal), 24u);
    EXPECT_EQ(zmalloc->Shutdown(), 1);
}

} // namespace

#include "engine/base/zMemPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace {

TEST(zCMemPoolBase, BlocksFreeListAndReuse) {
    zCMemPoolBase pool(24);
    EXPECT_EQ(pool.GetElementSize(), 24u);
    void* a = pool.Alloc();
    EXPECT_EQ(pool.GetNumFree(), 65536u / 24 - 1); // per-block 0: 65536 / element size
    void* b = pool.Alloc();
    EXPECT_NE(a, b);
    pool.Free(a);
    pool.Free(nullptr); // ignored
    EXPECT_EQ(pool.Alloc(), a);
    EXPECT_EQ(pool.GetNumAllocated(), 2u);

    zCMemPoolBase small(8, 4, 0);
    std::set<void*> seen;
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(seen.insert(small.Alloc()).second);
    small.PreAlloc(20);
    EXPECT_GE(small.GetNumFree(), 20u);
}

TEST(zCMemPoolBase, PoolAddTakesElementsThatAreInUse) {
    // a packed array of 5 live elements becomes individual pool elements
    zCMemPoolBase pool(16, 4, 0);
    char* block = static_cast<char*>(::operator new[](5 * 16));
    pool.PoolAdd(block, 5, 1);
    EXPECT_EQ(pool.GetNumAllocated(), 5u);
    std::set<char*> fresh;
    for (int i = 0; i < 8; ++i)
        fresh.insert(static_cast<char*>(pool.Alloc()));
    for (char* p : fresh)
        EXPECT_TRUE(p < block || p >= block + 5 * 16) << "handed out a live element";
    // each comes back one by one, and only then is reused
    pool.Free(block + 2 * 16);
    EXPECT_EQ(pool.Alloc(), block + 2 * 16);
}

TEST(zCMemPoolBase, PackedArrayWithAnOddStride) {
    // 28 bytes, not a multiple of 8: a freed element must not reach into its live neighbour
    struct Feature {
        float v[7];
    };
    zCMemPoolBase pool(sizeof(Feature), 8, 0);
    EXPECT_EQ(pool.GetElementSize(), sizeof(Feature));
    auto* packed = reinterpret_cast<Feature*>(::operator new[](4 * sizeof(Feature)));
    for (int i = 0; i < 4; ++i)
        for (float& f : packed[i].v)
            f = static_cast<float>(i);
    pool.PoolAdd(packed, 4, 1);
    pool.Free(&packed[1]);
    auto* again = static_cast<Feature*>(pool.Alloc());
    ASSERT_EQ(again, &packed[1]);
    for (float& f : again->v)
        f = 9.0f;
    for (float f : packed[2].v)
        EXPECT_EQ(f, 2.0f);
    for (float f : packed[0].v)
        EXPECT_EQ(f, 0.0f);
}

TEST(zCMemPoolBase, DisabledPoolsStillTakeBackTheirOwnElements) {
    zCMemPoolBase pool(16, 4, 4);
    void* fromBlock = pool.Alloc();
    char* packed = static_cast<char*>(::operator new[](3 * 16));
    pool.PoolAdd(packed, 3, 1);
    zCMemPoolBase::DisablePools(true);
    void* plain = pool.Alloc(); // from the general allocator
    pool.Free(plain);
    pool.Free(fromBlock); // pool storage: must not go to operator delete
    pool.Free(packed + 16);
    zCMemPoolBase::DisablePools(false);
    EXPECT_FALSE(zCMemPoolBase::ArePoolsDisabled());
}

struct Pooled {
    zMEMPOOL_DECLARATION(Pooled)
public:
    int value[3] = {1, 2, 3};
};

TEST(zMEMPOOL_DECLARATION, ClassNewAndDeleteUseThePool) {
    std::size_t before = Pooled::GetMemPool().GetNumAllocated();
    Pooled* p = new Pooled;
    EXPECT_EQ(Pooled::GetMemPool().GetNumAllocated(), before + 1);
    EXPECT_EQ(p->value[2], 3);
    delete p;
    EXPECT_EQ(Pooled::GetMemPool().GetNumAllocated(), before);
    Pooled* q = new Pooled;
    EXPECT_EQ(q, p); // the freed element comes back first
    delete q;
}

// A class that starts a cache line, and one derived from it of another size (the general
// allocator's path of the class new).
struct alignas(64) LineStart {
    zMEMPOOL_DECLARATION(LineStart)
public:
    char bytes[40] = {};
};
struct LongerLine : LineStart {
    char more[100] = {};
};

bool OnLine(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p) % 64 == 0;
}

TEST(zCMemPoolBase, AlignedElementsOnEveryPath) {
    // many blocks of few elements: every block's start and stride keep the alignment
    zCMemPoolBase pool(128, 3, 0, 64);
    std::vector<void*> got;
    for (int i = 0; i < 10; ++i) {
        got.push_back(pool.Alloc());
        EXPECT_TRUE(OnLine(got.back())) << i;
    }
    void* packed = zCMemPoolBase::AllocBytes(4 * 128, 64);
    EXPECT_TRUE(OnLine(packed));
    pool.PoolAdd(packed, 4, 1);
    pool.Free(static_cast<char*>(packed) + 128);
    EXPECT_EQ(pool.Alloc(), static_cast<char*>(packed) + 128);
    zCMemPoolBase::DisablePools(true);
    void* plain = pool.Alloc();
    EXPECT_TRUE(OnLine(plain));
    pool.Free(plain);
    pool.Free(got[0]);
    zCMemPoolBase::DisablePools(false);

    std::vector<LineStart*> objects;
    for (int i = 0; i < 600; ++i) // past one block of the class pool
        objects.push_back(new LineStart);
    auto* longer = new LongerLine;
    auto* array = new LineStart[3];
    for (const LineStart* o : objects)
        EXPECT_TRUE(OnLine(o));
    EXPECT_TRUE(OnLine(longer));
    EXPECT_TRUE(OnLine(&array[1]));
    delete[] array;
    delete longer;
    for (LineStart* o : objects)
        delete o;
}

} // namespace

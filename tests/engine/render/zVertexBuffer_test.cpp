// The ring buffers, the shared-buffer manager and the re-creation callbacks, over buffers that
// record their calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/zRenderer.h"
#include "engine/render/zVertexBuffer.h"
#include "tests/engine/render/zRenderer_stub.h"

namespace {

// A buffer in plain memory that records the lock flags it was given.
class FakeVB : public zCVertexBuffer {
public:
    // Create sizes this to vertex count times vertex size, and Lock hands out its start, so a test
    // can check a returned pointer as a byte offset into it.
    std::vector<uint8_t> memory;
    std::vector<uint32_t> lockFlags;
    uint32_t format = 0;
    // With failLock or optimized set, Lock returns 0. No method here clears either flag, so such a
    // buffer stays unlockable even after another Create.
    bool locked = false, optimized = false, failLock = false;
    int creates = 0, destroys = 0;

    int Create(uint32_t f, uint32_t n, uint32_t flags) override {
        format = f;
        numVertex = n;
        createFlags = flags;
        numVertsFilled = 0;
        memory.assign(size_t(n) * zVBuffer_VertexSize(f), 0);
        creates++;
        return 1;
    }
    int Destroy() override {
        destroys++;
        return 1;
    }
    int Lock(uint32_t flags) override {
        // Recorded before the refusal below, so lockFlags also holds attempts that failed.
        lockFlags.push_back(flags);
        if (failLock || optimized) return 0;
        locked = true;
        basePtr = memory.data();
        arrayStride = zVBuffer_VertexSize(format);
        return 1;
    }
    int Unlock() override {
        locked = false;
        return 1;
    }
    int IsLocked() override { return locked; }
    int Optimize() override {
        optimized = true;
        numVertsFilled = numVertex;
        return 1;
    }
    uint32_t GetVertexFormat() override { return format; }
};

// Only CreateVertexBuffer is used by the buffers.
class VBRenderer : public rndstub::StubRenderer {
public:
    // Buffers made through this renderer are FakeVB objects, which is what the static_casts in the
    // tests rely on.
    zCVertexBuffer* CreateVertexBuffer() override { return new FakeVB; }
};

// The classes under test get their buffers from the global zrenderer, so the fixture puts its own
// renderer there. TearDown restores the old one, also when a test has pointed zrenderer at another
// renderer in between.
class VertexBuffers : public ::testing::Test {
protected:
    VBRenderer renderer;
    zCRenderer* saved = nullptr;
    void SetUp() override {
        saved = zrenderer;
        zrenderer = &renderer;
    }
    void TearDown() override { zrenderer = saved; }
};

constexpr uint32_t kRestart = 0x58; // DISCARDCONTENTS | WRITEONLY | NOSYSLOCK
constexpr uint32_t kAppend = 0x68;  // NOOVERWRITE | WRITEONLY | NOSYSLOCK

TEST(VertexFormat, SizesTypesAndPairs) {
    EXPECT_EQ(zVBuffer_VertexSize(0x15), 32u); // position, normal, one pair
    EXPECT_EQ(zVBuffer_VertexSize(0x1A), 28u); // screen position, colour, one pair
    EXPECT_EQ(zVBuffer_NumTexPairs(0x30), 1);  // the lowest texture bit decides
    EXPECT_EQ(zVBuffer_NumTexPairs(0x80), 4);
    EXPECT_EQ(zVBuffer_VertexTypeOf(0x1A), zVBUFFER_VERTTYPE_TRANSFORMED);
    EXPECT_EQ(zVBuffer_VertexTypeOf(0x15), zVBUFFER_VERTTYPE_UNLIT);
    // 0x1D is 0x15 plus the colour bit 0x08. For an untransformed position a colour makes the type
    // lit, with a normal or, as in 0x19, without one.
    EXPECT_EQ(zVBuffer_VertexTypeOf(0x1D), zVBUFFER_VERTTYPE_LIT); // normal and colour
    EXPECT_EQ(zVBuffer_VertexTypeOf(0x19), zVBUFFER_VERTTYPE_LIT);
}

TEST_F(VertexBuffers, DynRingAppendsAndRestartsWithDiscard) {
    zCVertexBufferDyn dyn(0x1A, 100);
    auto* vb = static_cast<FakeVB*>(dyn.GetVertexBuffer());
    EXPECT_EQ(vb->createFlags, zVBUFFER_CREATE_WRITEONLY);
    // Any value but 0 will do: the 0 checked below must then have been written by Lock.
    uint32_t start = 99;
    uint8_t* p = static_cast<uint8_t*>(dyn.Lock(30, start));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(p, vb->memory.data());
    dyn.Unlock();
    p = static_cast<uint8_t*>(dyn.Lock(40, start));
    EXPECT_EQ(start, 30u);
    // The start index counts vertices while the pointer counts bytes: 30 vertices of 28 bytes put
    // it 840 bytes in.
    EXPECT_EQ(p, vb->memory.data() + 30 * 28);
    dyn.Unlock();
    // Exactly the room left (70 + 30 = 100) restarts at 0 with discard.
    dyn.Lock(30, start);
    EXPECT_EQ(start, 0u);
    dyn.Unlock();
    EXPECT_EQ(vb->lockFlags, (std::vector<uint32_t>{kRestart, kAppend, kRestart}));
    // More than the buffer: nothing, start 0, no lock.
    start = 5;
    EXPECT_EQ(dyn.Lock(101, start), nullptr);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(vb->lockFlags.size(), 3u);
}

// ReserveVerts announces the count, Lock returns the place, and Unlock tells how many vertices
// were written. Unlike in zCVertexBufferDyn, a request for exactly the remaining room is still
// appended: 60 + 40 = 100.
TEST_F(VertexBuffers, Dyn2DiscardsAfterAnExactFillAndOnAReserveThatDoesNotFit) {
    zCVertexBufferDyn2 dyn(0x1A, 100);
    auto* vb = static_cast<FakeVB*>(dyn.GetVertexBuffer());
    uint32_t start = 0;
    dyn.ReserveVerts(60);
    ASSERT_NE(dyn.Lock(start), nullptr);
    EXPECT_EQ(start, 0u);
    dyn.Unlock(60);
    dyn.ReserveVerts(40); // fits exactly
    dyn.Lock(start);
    EXPECT_EQ(start, 60u);
    dyn.Unlock(40); // full now: the next lock discards
    dyn.ReserveVerts(10);
    dyn.Lock(start);
    EXPECT_EQ(start, 0u);
    dyn.Unlock(10);
    // The reserved count decides the restart, not the written one: the lock discards although the
    // Unlock after it reports 0 vertices.
    dyn.ReserveVerts(95); // 10 + 95 > 100
    dyn.Lock(start);
    EXPECT_EQ(start, 0u);
    dyn.Unlock(0);
    EXPECT_EQ(vb->lockFlags, (std::vector<uint32_t>{kRestart, kAppend, kRestart, kRestart}));
}

TEST_F(VertexBuffers, ManagerSharesByFormatAndSizesWorldBuffers) {
    zCVertexBufferManager man;
    man.StartChangeWorld();
    uint32_t first = 7;
    // During a world change a request for 100 vertices opens a buffer of 2048, which leaves room
    // for later requests of the same format.
    zCVertexBuffer* a = man.AcquireVertexBuffer(0x15, 100, 0, zVBUFFER_LOCK_WRITEONLY, first);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetNumVert(), 2048u);
    EXPECT_EQ(first, 0u);
    // 2048 - 100 = 1948 fills the buffer to its last vertex, so an exact fit is still shared. The
    // part starts at 100, where the first request ended, and each acquire adds a reference.
    zCVertexBuffer* b = man.AcquireVertexBuffer(0x15, 1948, 0, zVBUFFER_LOCK_WRITEONLY, first);
    EXPECT_EQ(b, a);
    EXPECT_EQ(first, 100u);
    EXPECT_EQ(a->GetRefCtr(), 2);
    // More than 2048 vertices are wanted, so the new buffer takes the requested size.
    zCVertexBuffer* c = man.AcquireVertexBuffer(0x15, 3000, 0, zVBUFFER_LOCK_WRITEONLY, first);
    EXPECT_NE(c, a);
    EXPECT_EQ(c->GetNumVert(), 3000u);
    zCVertexBuffer* d = man.AcquireVertexBuffer(0x1A, 10, 0, zVBUFFER_LOCK_WRITEONLY, first);
    EXPECT_NE(d, a);
    EXPECT_EQ(man.openVBList.GetNum(), 3);

    // Ends the packing: the three buffers move from the open to the closed list, and a shows that
    // they are unlocked and optimized on the way.
    man.EndChangeWorld();
    EXPECT_EQ(man.openVBList.GetNum(), 0);
    EXPECT_EQ(man.closedVBList.GetNum(), 3);
    EXPECT_FALSE(a->IsLocked());
    EXPECT_TRUE(static_cast<FakeVB*>(a)->optimized);

    // Two users: the first release keeps it listed.
    EXPECT_EQ(man.ReleaseVertexBuffer(a), 1);
    EXPECT_EQ(a->GetRefCtr(), 1);
    EXPECT_TRUE(man.closedVBList.IsInList(a));
    // The last reference goes here, so afterwards a serves only as a pointer value to search the
    // list with.
    man.ReleaseVertexBuffer(a);
    EXPECT_FALSE(man.closedVBList.IsInList(a));
    man.ReleaseVertexBuffer(c);
    man.ReleaseVertexBuffer(d);
    EXPECT_EQ(man.closedVBList.GetNum(), 0);
}

TEST_F(VertexBuffers, ManagerHandsOutABufferWhoseLockFailedAndSkipsItLater) {
    zCVertexBufferManager man;
    uint32_t first = 0;
    // A buffer that cannot lock is still handed out; the next request does not pack into it.
    struct FailingRenderer : VBRenderer {
        zCVertexBuffer* CreateVertexBuffer() override {
            auto* vb = new FakeVB;
            // Set before the manager sees the buffer, so that its first lock already fails.
            vb->failLock = true;
            return vb;
        }
    } failing;
    zrenderer = &failing;
    zCVertexBuffer* a = man.AcquireVertexBuffer(0x15, 10, 0, 0, first);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->IsLocked());
    zrenderer = &renderer;
    zCVertexBuffer* b = man.AcquireVertexBuffer(0x15, 10, 0, 0, first);
    EXPECT_NE(b, a);
    EXPECT_TRUE(b->IsLocked());
    man.UnlockOpenVertexBuffers();
    man.ReleaseVertexBuffer(a);
    man.ReleaseVertexBuffer(b);
}

int g_calls;
// The callbacks are plain functions without an object, so they report through globals. Each
// appends the tag it gets as its user pointer, which makes the order of the calls readable as a
// string.
std::string g_order;
int CallbackOk(zCVertexBuffer*, void* user) {
    g_calls++;
    g_order += static_cast<const char*>(user);
    return 1;
}
int CallbackFails(zCVertexBuffer*, void* user) {
    g_calls++;
    g_order += static_cast<const char*>(user);
    return 0;
}

TEST_F(VertexBuffers, RecreateRunsEveryCallbackInOrderAndReportsAFailure) {
    FakeVB* vb = new FakeVB;
    vb->Create(0x15, 50, zVBUFFER_CREATE_WRITEONLY);
    // Writable arrays, because a string literal does not convert to the plain void* of user.
    // Function and user pointer together identify an entry: CallbackOk is listed for a and for c,
    // but just once for a.
    static char a[] = "a", b[] = "b", c[] = "c";
    vb->AddRecreateLostVBCallback(CallbackOk, a);
    vb->AddRecreateLostVBCallback(CallbackOk, a); // listed once
    vb->AddRecreateLostVBCallback(CallbackFails, b);
    vb->AddRecreateLostVBCallback(nullptr, c); // skipped
    vb->AddRecreateLostVBCallback(CallbackOk, c);
    g_calls = 0;
    g_order.clear();
    EXPECT_EQ(vb->CallRecreateLostVBCallbacks(), 0);
    EXPECT_EQ(g_order, "abc");
    EXPECT_EQ(vb->destroys, 1);
    // One Create is the test's own, the other comes from the re-creation, which passes the stored
    // vertex count and flags on again.
    EXPECT_EQ(vb->creates, 2);
    EXPECT_EQ(vb->numVertex, 50u);
    EXPECT_EQ(vb->createFlags, zVBUFFER_CREATE_WRITEONLY);

    vb->RemoveRecreateLostVBCallback(CallbackFails, b);
    vb->RemoveRecreateLostVBCallback(CallbackFails, a); // not listed: ignored
    g_order.clear();
    EXPECT_EQ(vb->CallRecreateLostVBCallbacks(), 1);
    EXPECT_EQ(g_order, "ac");
    vb->Release();

    // A buffer never created has nothing to re-create.
    FakeVB* empty = new FakeVB;
    EXPECT_EQ(empty->CallRecreateLostVBCallbacks(), 0);
    EXPECT_EQ(empty->creates, 0);
    empty->Release();
}

} // namespace

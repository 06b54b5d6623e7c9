// The surface cache (exact descriptions, at most 128, eviction in insertion order) and the DXT
// staging cache.
#include "tests/engine/render/d3d/zRenderer_d3d_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
// Puts surfaces into the two global texture caches, takes them out again and checks which one
// comes back and who owns its reference. The surface cache finds surfaces by a key of five
// numbers; a successful insertion takes over the caller's reference, and taking the surface out
// hands it back. The staging cache creates surfaces on demand and keeps them on its books while
// they are lent out. Both outlive a single test, so the fixture clears them before and after each
// one.
extern "C" int __lsan_is_turned_off();
#endif

namespace rndtest {
namespace {

class CacheTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        OpenWindowed();
        global_surfaceCache.ClearCache();
        zCSurfaceCache_D3D::ResetSurfaceList();
        global_DXTCCache.ClearCache();
        // Clearing the caches can log lines of its own; they are dropped so that a test sees only
        // what it caused.
        lines.clear();
    }
    void TearDown() override {
        // Must run before the base class takes the renderer down, so that the cached surfaces are
        // released while DirectDraw still exists.
        global_surfaceCache.ClearCache();
        global_DXTCCache.ClearCache();
        RendererTest::TearDown();
    }
    // Returns a 4x4 surface holding one reference. Its real format and size need not match the key
    // it is stored under, because the cache goes by the key alone.
    static IDirectDrawSurface7* MakeSurface() {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof(d);
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        d.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
        d.dwWidth = d.dwHeight = 4;
        d.ddpfPixelFormat = pflist[2];
        IDirectDrawSurface7* s = nullptr;
        EXPECT_EQ(zCRnd_D3D::xd3d_pdd7->CreateSurface(&d, &s, nullptr), DD_OK);
        return s;
    }
};

TEST_F(CacheTest, SurfacesComeBackOldestFirstForTheirExactKey) {
    // The key order is dynamic, pixel format, mipmaps, width, height. The second key differs in
    // height only, which is enough to miss.
    const uint32_t key[5] = {1, zD3D_PF_RGB565, 0, 2, 2};
    const uint32_t other[5] = {1, zD3D_PF_RGB565, 0, 2, 3};
    IDirectDrawSurface7* a = MakeSurface();
    IDirectDrawSurface7* b = MakeSurface();
    EXPECT_EQ(global_surfaceCache.CacheInSurface(a, key), 1);
    EXPECT_EQ(global_surfaceCache.CacheInSurface(b, key), 1);
    EXPECT_EQ(global_surfaceCache.GetNumCached(), 2);
    EXPECT_EQ(global_surfaceCache.CacheOutSurface(other), nullptr);
    EXPECT_TRUE(lines.empty()) << "an empty slot says nothing";
    // Within one slot the surface stored first comes out first. The cache gives up its reference
    // here, hence the two Release calls at the end.
    EXPECT_EQ(global_surfaceCache.CacheOutSurface(key), a);
    EXPECT_EQ(global_surfaceCache.CacheOutSurface(key), b);
    EXPECT_EQ(global_surfaceCache.CacheOutSurface(key), nullptr);
    EXPECT_EQ(global_surfaceCache.GetNumCached(), 0);
    a->Release();
    b->Release();
}

TEST_F(CacheTest, KeysOutsideTheTableAreRefusedFieldByField) {
    struct Case {
        uint32_t key[5];
        const char* field;
    };
    // Each value is the first one past its limit, apart from the 9: dynamic goes up to 1, pixel
    // format to 5 and the other three to 11. The last two rows have several bad fields and expect
    // the message for the first of them in key order.
    const Case cases[] = {
        {{2, 0, 0, 0, 0}, "dynamic"},       {{1, 6, 0, 0, 0}, "pixelformat"}, {{1, 0, 0, 12, 0}, "width"},
        {{1, 0, 0, 0, 12}, "height"},       {{1, 0, 12, 0, 0}, "mipmaps"},    {{2, 6, 12, 12, 12}, "dynamic"},
        {{1, 9, 12, 12, 0}, "pixelformat"},
    };
    IDirectDrawSurface7* s = MakeSurface();
    for (const Case& c : cases) {
        lines.clear();
        EXPECT_EQ(global_surfaceCache.CacheInSurface(s, c.key), 0);
        EXPECT_TRUE(Logged(std::string("X: zCSurfaceCache_D3D :: CacheInSurface: slotindex->") + c.field +
                           " out of range !"))
            << c.field;
        EXPECT_EQ(global_surfaceCache.CacheOutSurface(c.key), nullptr);
        EXPECT_TRUE(Logged(std::string("X: zCSurfaceCache_D3D :: CacheOutSurface: slotindex->") + c.field +
                           " out of range !"))
            << c.field;
    }
    EXPECT_EQ(global_surfaceCache.GetNumCached(), 0);
    EXPECT_EQ(s->Release(), 0u); // still the caller's
}

TEST_F(CacheTest, TheHundredTwentyNinthEvictsTheOldestInsertion) {
    // The first surface goes into a slot with a higher index than the later ones, so that ring order
    // and slot order differ.
    const uint32_t first[5] = {1, zD3D_PF_DXT3, 0, 5, 5};
    const uint32_t rest[5] = {1, zD3D_PF_ARGB4444, 0, 2, 2};
    const uint32_t last[5] = {1, zD3D_PF_RGB565, 0, 3, 3};
    IDirectDrawSurface7* oldest = MakeSurface();
    // Brings the count to 2, so the surface survives its eviction. The Release further down
    // returns 0 only if the cache has dropped its own reference.
    oldest->AddRef(); // the test's own reference
    ASSERT_EQ(global_surfaceCache.CacheInSurface(oldest, first), 1);
    // 1 + 127 fills the cache to its limit of 128, so the next insertion must evict before it can
    // store.
    for (int i = 0; i < 127; i++)
        ASSERT_EQ(global_surfaceCache.CacheInSurface(MakeSurface(), rest), 1);
    EXPECT_EQ(global_surfaceCache.GetNumCached(), 128);
    ASSERT_EQ(global_surfaceCache.CacheInSurface(MakeSurface(), last), 1);
    EXPECT_EQ(global_surfaceCache.GetNumCached(), 128);
    EXPECT_EQ(global_surfaceCache.CacheOutSurface(first), nullptr);
    EXPECT_EQ(oldest->Release(), 0u) << "the cache released its reference";
    // The next eviction takes the oldest of the 127.
    ASSERT_EQ(global_surfaceCache.CacheInSurface(MakeSurface(), last), 1);
    // Walks the slot's linked list to count what is left: 127 minus the one just evicted is 126,
    // so eviction follows age across slots.
    int inRest = 0;
    for (auto* n = global_surfaceCache.slots[zCSurfaceCache_D3D::SlotOf(rest)].first; n; n = n->next)
        inRest++;
    EXPECT_EQ(inRest, 126);
    global_surfaceCache.ClearCache();
    EXPECT_EQ(global_surfaceCache.GetNumCached(), 0);
    // ClearCache reports a counter that does not come back to zero. Silence here means that the
    // counter and the slot lists still agreed after two evictions.
    EXPECT_FALSE(Logged("xsc_cacheentryCounter!=0"));
}

TEST_F(CacheTest, StagingSurfacesAreHandedOutOncePerLock) {
    IDirectDrawSurface7* a = global_DXTCCache.Lock(3, 3, zRND_TEX_FORMAT_DXT1);
    IDirectDrawSurface7* b = global_DXTCCache.Lock(3, 3, zRND_TEX_FORMAT_DXT1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    IDirectDrawSurface7* c = global_DXTCCache.Lock(3, 3, zRND_TEX_FORMAT_DXT3); // the other table
    EXPECT_NE(c, a);
    // The counter covers all entries, lent out or not. That is why it stays at 3 when b is
    // returned and lent again below.
    EXPECT_EQ(global_DXTCCache.xdxtc_cacheentryCounter, 3);
    EXPECT_EQ(global_DXTCCache.Unlock(3, 3, zRND_TEX_FORMAT_DXT1, b), 1);
    // The first surface is still lent out, so the free one must be found behind it instead of a
    // new one being made.
    EXPECT_EQ(global_DXTCCache.Lock(3, 3, zRND_TEX_FORMAT_DXT1), b);
    EXPECT_EQ(global_DXTCCache.xdxtc_cacheentryCounter, 3);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof(d);
    ASSERT_EQ(a->GetSurfaceDesc(&d), DD_OK);
    // Sizes are passed as powers of two: 3 stands for 1 << 3 = 8 pixels.
    EXPECT_EQ(d.dwWidth, 8u);
    EXPECT_EQ(d.ddpfPixelFormat.dwFourCC, FOURCC_DXT1);
    // A surface of another table or never handed out.
    EXPECT_EQ(global_DXTCCache.Unlock(3, 3, zRND_TEX_FORMAT_DXT3, a), 0);
    EXPECT_TRUE(Logged("X: zCDXTCCache_D3D :: Unlock: Can't unlock a missing entry !"));
    EXPECT_EQ(global_DXTCCache.Lock(12, 0, zRND_TEX_FORMAT_DXT1), nullptr);
    global_DXTCCache.ClearCache();
    // Surfaces still lent out are cleared too, so a, b and c must not be used after this.
    EXPECT_TRUE(Logged("X: zCDXTCCache_D3D :: ClearCache: Surfaces to clear - 3"));
    EXPECT_EQ(global_DXTCCache.xdxtc_cacheentryCounter, 0);
}

TEST_F(CacheTest, AStagingSurfaceThatCannotBeMadeLeavesItsEntryInUse) {
    d3d7::InjectFailure("CreateSurface", DDERR_OUTOFMEMORY);
    EXPECT_EQ(global_DXTCCache.Lock(2, 2, zRND_TEX_FORMAT_DXT1), nullptr);
    EXPECT_TRUE(Logged("X: [TXD3D]GetTextureBuffer: Can't create a new texture surface ! Error:"));
    // The entry is counted although it has no surface. It remains marked as in use, so the next
    // Lock passes it over and adds a second entry, which brings the counter to 2.
    EXPECT_EQ(global_DXTCCache.xdxtc_cacheentryCounter, 1);
    IDirectDrawSurface7* s = global_DXTCCache.Lock(2, 2, zRND_TEX_FORMAT_DXT1);
    EXPECT_NE(s, nullptr);
    EXPECT_EQ(global_DXTCCache.xdxtc_cacheentryCounter, 2);
}

} // namespace
} // namespace rndtest

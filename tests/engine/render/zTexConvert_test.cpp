/*
 * Runs the texture converter and the palette quantiser on small computed images and compares
 * stored bytes, decoded pixels, level layout and log lines with values worked out by hand. A
 * converter test builds a BGRA_8888 image, describes the target with Info, converts the object in
 * place and turns it back to BGRA_8888 before At reads a pixel. Converters from MakeBGRA or
 * Quadrants belong to the test, which deletes them. The quantiser tests first build a palette and
 * then map pixels to it, with the palette's size left in the global PalSize. One test also
 * installs the global resource manager to run a conversion on the loader thread, and removes it
 * again.
 */
#include "engine/base/zResource.h"
#include "engine/render/zTexConvPalette.h"
#include "platform/s3tc/s3tc.h"
#include "tests/engine/render/zTexture_fixture.h"

#include <omp.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using RGBA = std::array<int, 4>;

// The helpers are static, so the image lambdas can call them without capturing the fixture.
struct ConvTest : TexTest {
    // Four flat quadrants: red, green, blue, grey.
    static RGBA Quadrant(int x, int y, int w, int h) {
        // The right half adds 1 and the lower half adds 2: in a 16 x 16 image (12, 3) gives 1,
        // green, and (12, 12) gives 3, grey.
        const int q = (x >= w / 2 ? 1 : 0) + (y >= h / 2 ? 2 : 0);
        static const RGBA colours[4] = {
            {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {136, 136, 136, 255}};
        return colours[q];
    }
    static zCTexConGeneric* Quadrants(int w, int h) {
        return MakeBGRA(w, h, [w, h](int x, int y) { return Quadrant(x, y, w, h); });
    }
    // Pixel (x, y) of level 0 of a BGRA_8888 converter as r, g, b, a.
    static RGBA At(zCTexConGeneric* c, int x, int y, int level = 0) {
        // The level parameter picks the mip level, 0 by default. The offset counts 4 bytes per
        // pixel and the bytes lie as b, g, r, a, so any other format has to be converted to
        // BGRA_8888 first.
        void* buf = nullptr;
        int pitch = 0;
        c->Lock(zTEX_LOCK_READ);
        c->GetTextureBuffer(level, buf, pitch);
        c->Unlock();
        const unsigned char* p = static_cast<unsigned char*>(buf) + y * pitch + 4 * x;
        return {p[2], p[1], p[0], p[3]};
    }
    static zCTextureInfo Info(zTRnd_TextureFormat f, int w, int h, int levels) {
        zCTextureInfo i;
        i.texFormat = f;
        i.sizeX = w;
        i.sizeY = h;
        i.numMipMap = levels;
        return i;
    }
};

// Largest channel error a round trip through the format may bring.
int Tolerance(int f) {
    // A channel cut to 4 bits can lose up to 15 and one cut to 5 bits up to 7, so the bounds are
    // one step of the coarsest channel. The four quadrants are flat, which keeps the block formats
    // within the same bound as 565.
    switch (f) {
    case zRND_TEX_FORMAT_ARGB_4444:
        return 16;
    case zRND_TEX_FORMAT_ARGB_1555:
    case zRND_TEX_FORMAT_RGB_565:
    case zRND_TEX_FORMAT_DXT1:
    case zRND_TEX_FORMAT_DXT3:
        return 8;
    default:
        return 0; // the palette holds the four colours exactly
    }
}

// Every pair of formats the converter reads and writes: the picture survives both steps.
TEST_F(ConvTest, ConvertsBetweenAllFormatPairs) {
    const int formats[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, zRND_TEX_FORMAT_DXT1, zRND_TEX_FORMAT_DXT3};
    for (int s : formats)
        for (int t : formats) {
            SCOPED_TRACE(::testing::Message() << "from " << s << " to " << t);
            zCTexConGeneric* c = Quadrants(16, 16);
            // The first step leaves the picture in the source format, so the second one tests
            // reading s and writing t. The third, to BGRA_8888, is there because At reads nothing
            // else.
            ASSERT_TRUE(c->ConvertToNewFormat(static_cast<zTRnd_TextureFormat>(s)));
            ASSERT_TRUE(c->ConvertToNewFormat(static_cast<zTRnd_TextureFormat>(t)));
            EXPECT_EQ(c->GetTextureInfo().texFormat, t);
            EXPECT_EQ(c->GetTextureInfo().sizeX, 16);
            EXPECT_EQ(c->GetTextureInfo().numMipMap, 1);
            ASSERT_TRUE(c->ConvertToNewFormat(zRND_TEX_FORMAT_BGRA_8888));
            // The losses of the two steps can add up: from ARGB_4444 to RGB_565 allows 16 + 8 =
            // 24.
            const int tol = Tolerance(s) + Tolerance(t);
            // Steps of 5 visit 0, 5, 10 and 15, two positions in each half, including the
            // outermost pixels.
            for (int y = 0; y < 16; y += 5)
                for (int x = 0; x < 16; x += 5) {
                    const RGBA want = Quadrant(x, y, 16, 16), got = At(c, x, y);
                    for (int k = 0; k < 3; ++k)
                        EXPECT_NEAR(got[k], want[k], tol) << x << "," << y << " channel " << k;
                    EXPECT_NEAR(got[3], 255, tol);
                }
            delete c;
        }
}

TEST_F(ConvTest, StoredBytesPerFormat) {
    // one pixel r 0x12, g 0x34, b 0x56, a 0x78 in each encoder
    struct Case {
        zTRnd_TextureFormat f;
        std::string bytes;
    };
    // The 16-bit formats are stored low byte first. ARGB_4444 keeps the high nibbles 7, 1, 3, 5,
    // that is 0x7135, stored as 35 71. RGB_565 gets r 2, g 13, b 10: 0x1000 + 0x01A0 + 0x000A =
    // 0x11AA. ARGB_1555 gets r 2, g 6, b 10 = 0x08CA with its alpha bit clear, since 0x78 is below
    // half.
    const Case cases[] = {
        {zRND_TEX_FORMAT_ARGB_8888, Px({0x78, 0x12, 0x34, 0x56})},
        {zRND_TEX_FORMAT_ABGR_8888, Px({0x78, 0x56, 0x34, 0x12})},
        {zRND_TEX_FORMAT_RGBA_8888, Px({0x12, 0x34, 0x56, 0x78})},
        {zRND_TEX_FORMAT_BGRA_8888, Px({0x56, 0x34, 0x12, 0x78})},
        {zRND_TEX_FORMAT_RGB_888, Px({0x12, 0x34, 0x56})},
        {zRND_TEX_FORMAT_BGR_888, Px({0x56, 0x34, 0x12})},
        {zRND_TEX_FORMAT_ARGB_4444, Px({0x35, 0x71})},
        {zRND_TEX_FORMAT_ARGB_1555, Px({0xCA, 0x08})},
        {zRND_TEX_FORMAT_RGB_565, Px({0xAA, 0x11})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        zCTexConGeneric* t = MakeBGRA(2, 2, [](int, int) { return RGBA{0x12, 0x34, 0x56, 0x78}; });
        ASSERT_TRUE(t->ConvertToNewFormat(c.f));
        // The four pixels are equal, so comparing the first one is enough.
        EXPECT_EQ(LevelBytes(t, 0).substr(0, c.bytes.size()), c.bytes);
        delete t;
    }
}

TEST_F(ConvTest, AlphaSurvivesAlphaFormatsAndDXT1KeepsOneBit) {
    // The alpha edge lies at x 4, on a border between 4 x 4 blocks, so each block is wholly clear
    // or wholly opaque and one alpha bit can hold it.
    auto img = [](int x, int) { return RGBA{200, 100, 50, x < 4 ? 0 : 255}; };
    for (int f : {0, 1, 2, 3, 6, 7, int(zRND_TEX_FORMAT_DXT1), int(zRND_TEX_FORMAT_DXT3)}) {
        SCOPED_TRACE(f);
        zCTexConGeneric* c = MakeBGRA(8, 8, img);
        ASSERT_TRUE(c->ConvertToNewFormat(static_cast<zTRnd_TextureFormat>(f)));
        ASSERT_TRUE(c->ConvertToNewFormat(zRND_TEX_FORMAT_BGRA_8888));
        EXPECT_EQ(At(c, 1, 1)[3], 0);
        // 240 rather than 255, because four bits of alpha may come back as 0xF0.
        EXPECT_GE(At(c, 6, 6)[3], 240);
        delete c;
    }
    // a source without alpha gives an opaque DXT1 whatever its alpha bytes
    zCTexConGeneric* c = MakeBGRA(8, 8, img);
    // RGB_565 drops the alpha, so the pixel that was clear in the source image must end up opaque
    // and not as a hole in the DXT1 block.
    ASSERT_TRUE(c->ConvertToNewFormat(zRND_TEX_FORMAT_RGB_565));
    ASSERT_TRUE(c->ConvertToNewFormat(zRND_TEX_FORMAT_DXT1));
    ASSERT_TRUE(c->ConvertToNewFormat(zRND_TEX_FORMAT_BGRA_8888));
    EXPECT_EQ(At(c, 1, 1)[3], 255);
    delete c;
}

// The converter's DXT blocks, made on every thread, are the S3TC kit's whole-image call's bit
// for bit: each block in its place, from its own pixels in the kit's byte order (an image
// wider than high, of noisy colours with alpha below and above the cut, so that no two blocks
// are alike).
// Every level of the chain is the kit's image call over the 2 x 2 means of the level before;
// a level without whole blocks stays zero.
TEST_F(ConvTest, DXTBlocksAreTheKitsImageCallsBitForBit) {
    auto img = [](int x, int y) {
        // Unsigned products wrap around by definition, so the pattern is the same on every run.
        const unsigned r = (unsigned(x) * 2654435761u) ^ (unsigned(y) * 40503u);
        return RGBA{int((x * 3 + (r >> 5)) & 255), int((y * 6 + (r >> 13)) & 255),
                    int((x * y + (r >> 21)) & 255), int((r >> 9) & 255)};
    };
    struct Case {
        int w, h, levels;
    };
    const float eye[3] = {0.3086f, 0.6094f, 0.0820f}; // the converter's weights
    // The 64 x 32 chain ends at 4 x 2, which has no whole block and must stay zero. The 32 x 128
    // chain ends at 4 x 16 and is encoded to its last level.
    for (const Case& k : {Case{72, 40, 1}, Case{64, 32, 5}, Case{32, 128, 4}})
        for (const auto& [f, kit] :
             {std::pair{zRND_TEX_FORMAT_DXT1, s3tc::DXT1}, std::pair{zRND_TEX_FORMAT_DXT3, s3tc::DXT3}}) {
            SCOPED_TRACE(::testing::Message() << k.w << "x" << k.h << " format " << f);
            // The kit takes r, g, b, a while the converter holds b, g, r, a, so the reference
            // image is built separately from the same function.
            std::vector<unsigned char> rgba;
            for (int y = 0; y < k.h; ++y)
                for (int x = 0; x < k.w; ++x)
                    for (int v : img(x, y))
                        rgba.push_back(static_cast<unsigned char>(v));
            zCTexConGeneric* c = MakeBGRA(k.w, k.h, img);
            ASSERT_TRUE(c->ConvertTextureFormat(Info(f, k.w, k.h, k.levels)));
            c->Lock(zTEX_LOCK_READ);
            void* buf = nullptr;
            int pitch = 0;
            ASSERT_TRUE(c->GetTextureBuffer(0, buf, pitch));
            for (int l = 0, w = k.w, h = k.h; l < k.levels; ++l) {
                SCOPED_TRACE(::testing::Message() << "level " << l);
                // DXT1 takes half a byte per pixel and DXT3 a whole one: 72 x 40 gives 1440 and
                // 2880 bytes. The vector starts as zeros, which is the expected content where the
                // kit is not called.
                std::vector<unsigned char> want(std::size_t(w) * h * (f == zRND_TEX_FORMAT_DXT1 ? 1 : 2) / 2);
                if (w % 4 == 0 && h % 4 == 0) s3tc::CompressImage(rgba.data(), w, h, kit, eye, want.data());
                const auto* got = static_cast<const unsigned char*>(buf) +
                                  zCTexConGeneric::LevelOffset(c->GetTextureInfo(), l);
                EXPECT_EQ(std::vector<unsigned char>(got, got + want.size()), want);
                // The next level comes from this level's means and not from the full image. Each
                // channel, alpha included, is a plain mean rounded down by the shift, so rounding
                // losses carry on from level to level just as in the converter.
                std::vector<unsigned char> next;
                for (int y = 0; y < h / 2; ++y)
                    for (int x = 0; x < w / 2; ++x)
                        for (int ch = 0; ch < 4; ++ch) {
                            auto at = [&](int xx, int yy) {
                                return unsigned(rgba[(std::size_t(yy) * w + xx) * 4 + ch]);
                            };
                            next.push_back(static_cast<unsigned char>(
                                (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                                 at(2 * x + 1, 2 * y + 1)) >>
                                2));
                        }
                rgba.swap(next);
                w /= 2;
                h /= 2;
            }
            c->Unlock();
            delete c;
        }
}

namespace {

// The DXT1 blocks of a noisy 128 x 64 image's whole chain, made on the calling thread.
std::vector<unsigned char> NoisyChainBlocks() {
    const int w = 128, h = 64, levels = 6;
    std::vector<unsigned char> bgra(std::size_t(w) * h * 4);
    // The constant seed makes each call build the same image, so blocks made on different threads
    // can be compared.
    std::uint32_t r = 99;
    for (unsigned char& b : bgra) {
        r = r * 1664525u + 1013904223u;
        b = static_cast<unsigned char>(r >> 24);
    }
    // Half a byte per pixel over the six levels: 4096 + 1024 + 256 + 64 + 16 + 4 = 5460 bytes.
    std::size_t bytes = 0;
    for (int l = 0; l < levels; ++l)
        bytes += std::size_t(std::max(1, w >> l)) * std::max(1, h >> l) / 2;
    std::vector<unsigned char> blocks(bytes);
    // A refused encode is reported as an empty vector, which the caller has to check before
    // comparing.
    if (!zTexDXT::EncodeChain(bgra.data(), w, h, levels, false, zRND_TEX_FORMAT_DXT1, blocks.data()))
        blocks.clear();
    return blocks;
}

// A resource whose load encodes that chain and notes how many threads it was given.
class tChainRes : public zCResource {
    zCLASS_DECLARATION(tChainRes)
public:
    // Stays 0 until the load has run, so a team of at least 1 also proves that it did.
    int team = 0;
    std::vector<unsigned char> blocks;
    // Runs on the loader thread. It only stores its findings in the members; the checks wait until
    // the main thread sees the resource as cached in.
    int LoadResourceData() override {
        team = zTexDXT::TeamSize();
        blocks = NoisyChainBlocks();
        return 1;
    }
};
zCLASS_DEFINITION(tChainRes, zCResource, 0, 0);

} // namespace

// The loader thread converts while the main thread plays: its team leaves a processor free,
// and its blocks are those made on the main thread's full team.
TEST_F(ConvTest, OnTheLoaderThreadAConversionLeavesTheMainThreadAProcessor) {
    const int procs = omp_get_num_procs();
    EXPECT_EQ(zTexDXT::TeamSize(), omp_get_max_threads()) << "the main thread converts on every thread it has";
    // Encoded before the resource manager exists, as the reference for the loader's blocks. The
    // teams may differ in size, so equal bytes show that the result does not depend on how the
    // work is split.
    const std::vector<unsigned char> onMain = NoisyChainBlocks();
    ASSERT_FALSE(onMain.empty());

    // The manager is a global that other code can reach, so it has to be deleted and set back to
    // null at the end, or later tests would run with it.
    zresMan = new zCResourceManager;
    ASSERT_TRUE(zresMan->GetThreadingEnabled());
    auto* res = new tChainRes;
    res->CacheIn(0.5f);
    // The deadline keeps a load that never finishes from hanging the test run; the assertion after
    // the loop then fails. DoFrameActivity is called on each pass, as the main loop would do per
    // frame.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (res->GetCacheState() != zRES_CACHED_IN && std::chrono::steady_clock::now() < until) {
        zresMan->DoFrameActivity();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(res->GetCacheState(), zRES_CACHED_IN);
    EXPECT_FALSE(zCResourceManager::OnLoaderThread());
    EXPECT_GE(res->team, 1);
    // With 8 processors at most 7 threads are allowed; with a single one the load still gets its
    // one thread.
    EXPECT_LE(res->team, std::max(1, procs - 1)) << "of " << procs << " processors";
    EXPECT_EQ(res->blocks, onMain);
    zresMan->DoFrameActivity();
    // The resource is released while its manager still exists; the manager goes last.
    res->Release();
    delete zresMan;
    zresMan = nullptr;
}

TEST_F(ConvTest, MipCountsAndSizeRules) {
    struct M {
        unsigned x, y;
        int levels;
    };
    // The counts fit the smaller side rounded up to a power of two, with the chain ending at 8
    // pixels: 256 gives 256, 128, 64, 32, 16, 8, so 6. 200 counts as 256 and 5 as 8, while 4 is
    // already too small and gives 0.
    for (const M& m : {M{256, 256, 6}, M{8, 8, 1}, M{4, 64, 0}, M{300, 200, 6}, M{5, 5, 1}, M{1024, 1024, 8}})
        EXPECT_EQ(zCTextureConvert::CalcNumMipMaps(m.x, m.y), m.levels) << m.x << "x" << m.y;
    int x = 1024, y = 64;
    // The short side is raised until the ratio is 8 to 1: 1024 by 64 is 16 to 1 and becomes 1024
    // by 128.
    zCTextureConvert::CorrectAspectRatio(x, y);
    EXPECT_EQ(y, 128);
    x = 64, y = 1024;
    zCTextureConvert::CorrectAspectRatio(x, y);
    EXPECT_EQ(x, 128);
    x = 300, y = 200;
    // Both sides go down to a power of two, not to the nearest: 200 is closer to 256 but becomes
    // 128.
    zCTextureConvert::CorrectPow2(x, y);
    EXPECT_EQ(x, 256);
    EXPECT_EQ(y, 128);

    zCTexConGeneric* c = Quadrants(256, 256);
    lines.clear();
    // A chain from 256 down to 1 has 9 levels, so 10 is refused and the texture keeps its single
    // level. The converter thus accepts more levels than CalcNumMipMaps suggests.
    EXPECT_EQ(c->ConvertTextureFormat(Info(zRND_TEX_FORMAT_BGRA_8888, 256, 256, 10)), 0);
    EXPECT_TRUE(Logged("C: ConvertTextureFormat: WRONG mipmapcount want:10 can:9"));
    EXPECT_EQ(c->GetTextureInfo().numMipMap, 1);
    ASSERT_TRUE(c->ConvertTextureFormat(Info(zRND_TEX_FORMAT_RGB_565, 256, 256, 9)));
    // Level 8 starts after the pixels of levels 0 to 7, 87380 in all, at 2 bytes each.
    EXPECT_EQ(zCTexConGeneric::LevelOffset(c->GetTextureInfo(), 8),
              2u * (65536 + 16384 + 4096 + 1024 + 256 + 64 + 16 + 4));
    // a wanted size of 1 is raised to 2
    ASSERT_TRUE(c->ConvertTextureFormat(Info(zRND_TEX_FORMAT_RGB_565, 1, 1, 1)));
    EXPECT_EQ(c->GetTextureInfo().sizeX, 2);
    delete c;
}

TEST_F(ConvTest, SmallerTargetStartsFromTheNearestLevel) {
    // a 256 x 256 chain whose level 1 is all blue
    zCTexConGeneric* c = MakeBGRA(
        256, 256,
        [](int, int) {
            return RGBA{255, 0, 0, 255};
        },
        9);
    void* buf = nullptr;
    int pitch = 0;
    c->Lock(zTEX_LOCK_WRITE);
    c->GetTextureBuffer(1, buf, pitch);
    // Blue in b, g, r, a order. The length is given explicitly because the text contains zero
    // bytes.
    for (int i = 0; i < 128 * 128; ++i)
        std::memcpy(static_cast<unsigned char*>(buf) + 4 * i, "\xFF\0\0\xFF", 4);
    c->Unlock();
    ASSERT_TRUE(c->ConvertTextureFormat(Info(zRND_TEX_FORMAT_BGRA_8888, 128, 128, 1)));
    // Averaging level 0 would give red, so blue proves that the existing level of the wanted size
    // was taken.
    EXPECT_EQ(At(c, 5, 5), (RGBA{0, 0, 255, 255}));
    delete c;
}

TEST_F(ConvTest, MipChainAveragesAndDetailModeCompounds) {
    // Every 2 x 2 block holds two white and two black pixels: 510 / 4 = 127, rounded down.
    zCTexConGeneric* c = MakeBGRA(16, 16, [](int x, int y) {
        return (x + y) % 2 ? RGBA{255, 255, 255, 255} : RGBA{0, 0, 0, 255};
    });
    ASSERT_TRUE(c->ConvertTextureFormat(Info(zRND_TEX_FORMAT_BGRA_8888, 16, 16, 3)));
    EXPECT_EQ(At(c, 0, 0, 1), (RGBA{127, 127, 127, 255}));
    delete c;

    c = MakeBGRA(16, 16, [](int, int) { return RGBA{255, 255, 255, 255}; });
    // Plain averaging would leave a white image at 255, so the lower values come from the detail
    // adjustment alone. Level 2 is computed from the adjusted level 1 and adjusted again, hence
    // 217 and then 190; alpha is left out of it.
    c->SetDetailTextureMode(1);
    ASSERT_TRUE(c->ConvertTextureFormat(Info(zRND_TEX_FORMAT_BGRA_8888, 16, 16, 5)));
    EXPECT_EQ(At(c, 0, 0, 0)[0], 255);
    EXPECT_EQ(At(c, 0, 0, 1)[0], 217);
    EXPECT_EQ(At(c, 0, 0, 2)[0], 190);
    EXPECT_EQ(At(c, 0, 0, 2)[3], 255);
    // levels of 4 pixels or fewer are not averaged (nor adjusted again): they take the first
    // pixels of the last averaged level
    EXPECT_EQ(At(c, 0, 0, 3)[0], 190);
    EXPECT_EQ(At(c, 0, 0, 4)[0], 190);
    delete c;

    // 8 x 8, each pixel its own value: level 1 (4 x 4) averages, level 2 (2 x 2) and level 3
    // (1 x 1) are level 1's first row read as the smaller image
    c = MakeBGRA(8, 8, [](int x, int y) { return RGBA{8 * x + y, 0, 0, 255}; });
    ASSERT_TRUE(c->ConvertTextureFormat(Info(zRND_TEX_FORMAT_BGRA_8888, 8, 8, 4)));
    // The exact mean is 16 * x + 2 * y + 4.5 and the half is cut off.
    auto level1 = [](int x, int y) { return 16 * x + 2 * y + 4; }; // the mean of its 2 x 2 block
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(At(c, x, y, 1)[0], level1(x, y)) << x << "," << y;
    EXPECT_EQ(At(c, 0, 0, 2)[0], level1(0, 0));
    EXPECT_EQ(At(c, 1, 0, 2)[0], level1(1, 0));
    // A level 2 pixel in row 1 is the third in memory, so it takes level 1's third pixel, 36, and
    // not the one below the first.
    EXPECT_EQ(At(c, 0, 1, 2)[0], level1(2, 0));
    EXPECT_EQ(At(c, 1, 1, 2)[0], level1(3, 0));
    EXPECT_EQ(At(c, 0, 0, 3)[0], level1(0, 0));
    delete c;
}

TEST_F(ConvTest, PaletteTargetStoresIndicesLevelByLevel) {
    zCTexConGeneric* c = Quadrants(8, 8);
    ASSERT_TRUE(c->ConvertTextureFormat(Info(zRND_TEX_FORMAT_PAL_8, 8, 8, 2)));
    const zCTextureInfo info = c->GetTextureInfo();
    // One byte per pixel, so level 1 starts right after the 8 * 8 indices of level 0.
    EXPECT_EQ(zCTexConGeneric::LevelOffset(info, 1), 64u);
    const int palSize = PalSize;
    // One entry for each of the four quadrant colours; both levels share this palette.
    EXPECT_EQ(palSize, 4);
    unsigned char pal[768];
    ASSERT_TRUE(c->CopyPaletteDataTo(pal));
    const std::string l0 = LevelBytes(c, 0), l1 = LevelBytes(c, 1);
    ASSERT_EQ(l1.size(), 16u);
    // Palette entries are three bytes in the order b, g, r and have no alpha, so 255 is filled in.
    auto colour = [&](unsigned char index) {
        return RGBA{pal[3 * index + 2], pal[3 * index + 1], pal[3 * index], 255};
    };
    EXPECT_EQ(colour(l0[0]), Quadrant(0, 0, 8, 8));
    EXPECT_EQ(colour(l0[63]), Quadrant(7, 7, 8, 8));
    EXPECT_EQ(colour(l1[0]), Quadrant(0, 0, 8, 8));
    EXPECT_EQ(colour(l1[15]), Quadrant(7, 7, 8, 8));
    delete c;
}

TEST_F(ConvTest, BuffersCopiesAndSampling) {
    // level 2 of a 64 x 64 RGB_565 into rows 64 bytes apart: 16 rows of 32 bytes
    zCTexConGeneric* c = Quadrants(64, 64);
    ASSERT_TRUE(c->ConvertTextureFormat(Info(zRND_TEX_FORMAT_RGB_565, 64, 64, 3)));
    // The filler byte shows what the copy touched, with 8 spare bytes behind the last row. The gap
    // after each row's 32 bytes and the spare bytes must keep it, while the last byte of row 15
    // must not.
    std::string out(64 * 16 + 8, '\x55');
    ASSERT_TRUE(c->CopyTextureDataTo(2, out.data(), 64));
    EXPECT_EQ(out[31 + 64 * 15] == '\x55', false);
    EXPECT_EQ(out[32], '\x55');
    EXPECT_EQ(out[64 * 16], '\x55');
    // The chain has levels 0 to 2, so level 3 does not exist.
    EXPECT_EQ(c->CopyTextureDataTo(3, out.data(), 64), 0);
    delete c;

    // DXT levels under 4 pixels are refused
    c = Quadrants(8, 8);
    ASSERT_TRUE(c->ConvertTextureFormat(Info(zRND_TEX_FORMAT_DXT1, 8, 8, 2)));
    void* buf = nullptr;
    int pitch = 0;
    EXPECT_TRUE(c->GetTextureBuffer(1, buf, pitch));
    // The pitch of a DXT level is counted per pixel row: 4 pixels at half a byte are 2 bytes,
    // though a whole block takes 8.
    EXPECT_EQ(pitch, 2);
    lines.clear();
    // Three levels of 8 x 8 end at 2 x 2, too small for a block.
    c->SetTextureInfo(Info(zRND_TEX_FORMAT_DXT1, 8, 8, 3));
    EXPECT_FALSE(c->GetTextureBuffer(2, buf, pitch));
    EXPECT_TRUE(Logged(
        "X: zCTexConGeneric::GetTextureBuffer: DXT1 or DXT3 with width or height not a multiple of 4"));
    delete c;

    // a larger description gets a block that holds it
    c = new zCTexConGeneric;
    c->SetTextureInfo(Info(zRND_TEX_FORMAT_BGRA_8888, 4, 4, 1));
    c->SetTextureInfo(Info(zRND_TEX_FORMAT_BGRA_8888, 64, 64, 1));
    ASSERT_TRUE(c->GetTextureBuffer(0, buf, pitch));
    // The first description needs 64 bytes and the second 16384; writing the full size would run
    // over a block that had not grown.
    std::memset(buf, 1, 64 * 64 * 4);
    delete c;

    // bilinear sampling and the average colour of written data
    zCTexConGeneric t;
    // The description is set inside the write lock, and the average colour read at the end belongs
    // to the data written before Unlock.
    t.Lock(zTEX_LOCK_WRITE);
    t.SetTextureInfo(Info(zRND_TEX_FORMAT_RGB_888, 2, 1, 1));
    t.GetTextureBuffer(0, buf, pitch);
    std::memcpy(buf, "\xFF\0\0\0\0\xFF", 6);
    t.Unlock();
    // Texel 0 is red and texel 1 blue, so 0.5 mixes them evenly. Positions outside the image are
    // held at its edge: (-3, 7) reads texel (0, 0).
    EXPECT_EQ(t.GetRGBAAtTexel(0.5f, 0), (zVEC4{127.5f, 0, 127.5f, 255}));
    EXPECT_EQ(t.GetRGBAAtTexel(1, 0), (zVEC4{0, 0, 255, 255}));
    EXPECT_EQ(t.GetRGBAAtTexel(-3, 7), (zVEC4{255, 0, 0, 255}));
    // The mean of 127.5 is rounded up to 128, unlike the mip levels, which round down.
    EXPECT_EQ(t.GetAverageColor(), zCOLOR(128, 0, 128, 255));
}

TEST_F(ConvTest, SamplingWithoutLockOrBuffer) {
    // Two failures with different colours: a refused lock gives opaque black and a log line, a
    // missing buffer gives opaque red.
    struct tRefusing : zCTexConGeneric {
        int Lock(int) override { return 0; }
    } refusing;
    EXPECT_EQ(refusing.GetRGBAAtTexel(0, 0), (zVEC4{0, 0, 0, 255}));
    EXPECT_TRUE(Logged("C: zCTextureExchange::GetRGBAAtTexel(): Texture could not be locked"));
    zCTexConGeneric empty;
    EXPECT_EQ(empty.GetRGBAAtTexel(0, 0), (zVEC4{255, 0, 0, 255}));
}

// Writing a buffer sets the average colour to the rounded mean of its texels, for the plain
// formats of lightmaps and pages and for the others alike.
TEST_F(ConvTest, AWrittenBufferAveragesItsTexels) {
    // The first case sums to 300, 360 and 528 over 6 texels, which gives 50, 60 and 88. In the
    // last one the halves round up: r (30 + 61) / 2 = 45.5 becomes 46, and alpha is averaged the
    // same way. Formats without alpha report 255.
    const struct {
        zTRnd_TextureFormat format;
        int w, h;
        std::vector<unsigned char> bytes; // the texels, row by row
        zCOLOR average;
    } cases[] = {
        {zRND_TEX_FORMAT_RGB_888,
         3,
         2,
         {0, 0, 0, 30, 60, 90, 60, 120, 180, 90, 180, 255, 120, 0, 3, 0, 0, 0},
         zCOLOR(50, 60, 88, 255)},
        // 248,0,0  0,252,0  0,0,248  248,252,248
        {zRND_TEX_FORMAT_RGB_565,
         2,
         2,
         {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF},
         zCOLOR(124, 126, 124, 255)},
        {zRND_TEX_FORMAT_BGRA_8888, 2, 1, {10, 20, 30, 40, 21, 41, 61, 81}, zCOLOR(46, 31, 16, 61)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        zCTexConGeneric conv;
        ASSERT_TRUE(conv.Lock(zTEX_LOCK_WRITE));
        ASSERT_TRUE(conv.SetTextureInfo(Info(c.format, c.w, c.h, 1)));
        void* buf = nullptr;
        int pitch = 0;
        ASSERT_TRUE(conv.GetTextureBuffer(0, buf, pitch));
        // The listed bytes have no padding, so the row length comes from them and each row is
        // placed by the buffer's own pitch.
        const std::size_t row = c.bytes.size() / static_cast<std::size_t>(c.h);
        for (int y = 0; y < c.h; ++y)
            std::memcpy(static_cast<unsigned char*>(buf) + y * pitch, c.bytes.data() + y * row, row);
        conv.Unlock();
        EXPECT_EQ(conv.GetTextureInfo().averageColor.GetDWord(), c.average.GetDWord());
    }
}

TEST_F(ConvTest, UnsupportedDXTVariantsAreRefused) {
    zCTexConGeneric* c = Quadrants(8, 8);
    // Kept to show that a refused conversion changes neither the format nor the data.
    const std::string before = LevelBytes(c, 0);
    for (zTRnd_TextureFormat f : {zRND_TEX_FORMAT_DXT2, zRND_TEX_FORMAT_DXT4, zRND_TEX_FORMAT_DXT5}) {
        lines.clear();
        EXPECT_EQ(c->ConvertToNewFormat(f), 0);
        EXPECT_EQ(c->GetTextureInfo().texFormat, zRND_TEX_FORMAT_BGRA_8888);
    }
    // The log is emptied on each pass, so it holds just the lines of the last format tried, DXT5.
    EXPECT_TRUE(Logged("Texture-Convert: setDXT5 is not supported yet ! "));
    EXPECT_EQ(LevelBytes(c, 0), before);
    delete c;

    zCTexConGeneric d;
    // Here the unsupported format is the source, so the reading side has to refuse.
    d.SetTextureInfo(Info(zRND_TEX_FORMAT_DXT4, 8, 8, 1));
    EXPECT_EQ(d.ConvertToNewFormat(zRND_TEX_FORMAT_RGB_565), 0);
    EXPECT_TRUE(Logged("Texture-Convert: getDXT4 is not supported yet ! "));
    EXPECT_EQ(d.GetTextureInfo().texFormat, zRND_TEX_FORMAT_DXT4);

    zCTexConGeneric none;
    none.ConvertToNewFormat(zRND_TEX_FORMAT_RGB_565);
    EXPECT_TRUE(Logged("C: ConverTextureForamt: NO TEXTURE BUFFER"));
}

TEST_F(ConvTest, PointSamplingResize) {
    zCTexConGeneric* c = MakeBGRA(4, 2, [](int x, int y) { return RGBA{x * 10, y * 10, 0, 255}; });
    ASSERT_TRUE(c->ConvertTextureFormat(Info(zRND_TEX_FORMAT_BGRA_8888, 2, 2, 1)));
    // Pixel 1 of the smaller row takes source pixel 2 unmixed, so its red is 20; averaging pixels
    // 2 and 3 would give 25.
    EXPECT_EQ(At(c, 0, 0)[0], 0);
    EXPECT_EQ(At(c, 1, 0)[0], 20);
    EXPECT_EQ(At(c, 1, 1)[1], 10);
    ASSERT_TRUE(c->ConvertToNewSize(8, 8));
    EXPECT_EQ(c->GetTextureInfo().numMipMap, 1);
    // Enlarging repeats pixels: the last of the 8 columns takes the last of the 2.
    EXPECT_EQ(At(c, 7, 7)[0], 20);
    delete c;
}

// ---- quantiser ------------------------------------------------------------------------------------

TEST(Quantiser, OneColourMakesOneEntry) {
    std::vector<RGBPIXEL> px(100, RGBPIXEL{10, 200, 30, 255});
    std::uint8_t pal[768];
    // A filler that shows which palette bytes tcCreatePalette writes.
    std::memset(pal, 0xEE, sizeof pal);
    tcCreatePalette(px.data(), pal, 100);
    const int palSize = PalSize, imageSize = ImageSize;
    EXPECT_EQ(palSize, 1);
    EXPECT_EQ(imageSize, 100);
    EXPECT_EQ(pal[0], 10);
    EXPECT_EQ(pal[1], 200);
    EXPECT_EQ(pal[2], 30);
    EXPECT_EQ(pal[3], 0xEE); // entries beyond stay
    // The unused entries are set to black, far from the one colour, so that the mapping has a
    // single close match. The indices start at 99 so that a 0 must have been written.
    std::memset(pal + 3, 0, 765);
    std::vector<std::uint8_t> idx(100, 99);
    tcConvertTexture(px.data(), idx.data(), pal, 100);
    EXPECT_EQ(idx[0], 0);
    EXPECT_EQ(idx[99], 0);
}

TEST(Quantiser, NearestEntryTiesAndLowBits) {
    std::uint8_t pal[768] = {};
    for (int i = 0; i < 256; ++i)
        pal[3 * i] = 255; // far from everything below
    // Entries 3 and 7 hold the same colour, b 0, g 100, r 0. Both pixels are close to it and must
    // get 7, so the higher index wins a tie. Their fourth bytes differ, which must not matter.
    pal[3 * 3 + 1] = 100;
    pal[3 * 3] = 0;
    pal[3 * 7 + 1] = 100;
    pal[3 * 7] = 0; // the same colour again, higher index
    const RGBPIXEL px[2] = {{0, 101, 0, 0}, {2, 102, 1, 255}};
    std::uint8_t idx[2];
    tcConvertTexture(px, idx, pal, 2);
    EXPECT_EQ(idx[0], 7);
    EXPECT_EQ(idx[1], 7);
}

TEST(Quantiser, ManyColoursUseEveryEntryAndMapClosely) {
    // Green changes every 16 pixels and blue differs within each such run, so all 4096 colours are
    // distinct, far more than the 256 entries.
    std::vector<RGBPIXEL> px;
    for (int i = 0; i < 64 * 64; ++i)
        px.push_back(RGBPIXEL{static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i / 16),
                              static_cast<std::uint8_t>(i * 3 + 11), 255});
    std::uint8_t pal[768];
    tcCreatePalette(px.data(), pal, int(px.size()));
    const int palSize = PalSize;
    EXPECT_EQ(palSize, 256);
    std::vector<std::uint8_t> idx(px.size());
    tcConvertTexture(px.data(), idx.data(), pal, int(px.size()));
    long long err = 0;
    for (std::size_t i = 0; i < px.size(); ++i) {
        const std::uint8_t* e = pal + 3 * idx[i];
        // Palette entries and pixels are both compared as blue, green, red. The limit of 40 below
        // is for the three channels together, about 13 for each on average.
        err += std::abs(e[0] - px[i].blue) + std::abs(e[1] - px[i].green) + std::abs(e[2] - px[i].red);
    }
    EXPECT_LT(double(err) / px.size(), 40.0);
}

} // namespace

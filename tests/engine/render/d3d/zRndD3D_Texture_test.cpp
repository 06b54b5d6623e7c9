// Direct3D textures: filling and reading levels, compressed data with and without the device's
// DXT support, palettes, the surface cache on reuse, the registry, lost surfaces, device changes and
// textures filled on the loader thread.
#include "tests/engine/render/d3d/zRndD3D_Render_fixture.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/base/zResource.h"
#include "engine/render/zTexConvert.h"
#include "engine/render/zTexFile.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __lsan_is_turned_off();
#endif

namespace rndtest {
namespace {

// The DXT support flags and the texture scale setting are globals that outlive a test. They are
// saved before anything changes them and put back in TearDown, so a test that switches DXT support
// off does not change what the next one sees.
class TextureTest : public DrawTest {
protected:
    int savedDXTC[5] = {};
    zCTexture::zTTexScaleBPP savedScaleBPP{};

    void SetUp() override {
        DrawTest::SetUp();
        std::memcpy(savedDXTC, supportDXTC, sizeof(savedDXTC));
        savedScaleBPP = zCTexture::s_texScaleBPP;
        zCTexture::s_texScaleBPP = zCTexture::zTEX_SCALE_BPP_COMPRESSED;
        zoptions->SetDirString(DIR_TEX, "\\TEXTURES\\");
        zoptions->SetDirString(DIR_COMPILED_TEXTURES, "\\TEXTURES\\_COMPILED\\");
        std::filesystem::create_directories(testsupport::ScratchDir("render_d3d") + "/TEXTURES/_COMPILED");
        // Flushed after the folders are made, so that a directory listing cached earlier is not
        // used in place of the new state on disk.
        zFILE::FlushDirectoryCache();
    }
    void TearDown() override {
        std::memcpy(supportDXTC, savedDXTC, sizeof(savedDXTC));
        zCTexture::s_texScaleBPP = savedScaleBPP;
        DrawTest::TearDown();
    }

    // A converter holding a w x h BGRA level of one colour, converted to the format and levels.
    static zCTexConGeneric* Converter(int w, int h, zCOLOR c, zTRnd_TextureFormat format, int levels) {
        // The caller owns the returned converter and deletes it, unless it is handed to
        // RebuildTexture through a node, which takes it over.
        auto* conv = new zCTexConGeneric;
        zCTextureInfo info = TexInfoOf(zRND_TEX_FORMAT_BGRA_8888, w, h, 1);
        conv->Lock(zTEX_LOCK_WRITE);
        conv->SetTextureInfo(info);
        void* buf = nullptr;
        int pitch = 0;
        conv->GetTextureBuffer(0, buf, pitch);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                // Rows are stepped by the pitch the buffer reports, not by 4 * w, since a row may
                // be longer than its pixels. Pixel (3, 2) starts at byte 2 * pitch + 12, in the
                // order blue, green, red, alpha.
                uint8_t* p = static_cast<uint8_t*>(buf) + y * pitch + 4 * x;
                p[0] = c.blue;
                p[1] = c.green;
                p[2] = c.red;
                p[3] = c.alpha;
            }
        conv->Unlock();
        // Only the format and the level count of the description change; the size stays w x h, so
        // the conversion recodes the picture and makes the smaller levels without scaling level 0.
        info.texFormat = format;
        info.numMipMap = levels;
        // EXPECT and not ASSERT: the fatal form returns without a value, which does not compile in
        // a function that returns a pointer.
        EXPECT_EQ(conv->ConvertTextureFormat(info), 1);
        return conv;
    }
    // The texture drawn over a quad; the colour at its centre.
    Rgb Drawn(zCTexture* tex) {
        // The quad spans 20 to 120 on both axes, so (70, 70) is its centre, far from any edge.
        // White vertices add no tint, which lets callers compare the pixel with the texture's own
        // colour.
        BeginBlackFrame();
        tMat mat;
        mat.SetTexture(tex);
        auto q = Quad(20, 20, 120, 120, 10, zCOLOR(255, 255, 255, 255), &mat);
        rnd->DrawPoly(q->Get());
        return Pixel(70, 70);
    }
    // Stores a 16 x 16 texture of two levels under the compiled name: WriteCompiled("LOST", ...)
    // makes LOST-C.TEX, which a later Load of LOST.TGA picks up. Saving does not take the
    // converter over, so it is deleted here, and the directory cache is flushed last so that the
    // new file is found.
    void WriteCompiled(const std::string& name, zCOLOR c) {
        zCTexConGeneric* conv = Converter(16, 16, c, zRND_TEX_FORMAT_RGB_565, 2);
        auto* f = new zCTextureFileFormatInternal;
        f->SetLogSaving(false);
        EXPECT_TRUE(f->SaveTexture(zSTRING(name + "-C.TEX"), conv));
        f->Release();
        delete conv;
        zFILE::FlushDirectoryCache();
    }
};

TEST_F(TextureTest, LevelsAreFilledAndReadBackThroughTheExchange) {
    d3d7::SetRecording(true);
    // Each texel encodes its level and position: level 1 at (3, 2) holds 1000 + 32 + 3 = 1035.
    // Level 0 ends at 7 * 16 + 15 = 127, so no two levels share a value and a mixed-up level, row
    // or column shows in the comparison.
    zCTex_D3D* t = MakeTexture16(zRND_TEX_FORMAT_RGB_565, 16, 8, 3,
                                 [](int l, int x, int y) { return uint16_t(l * 1000 + y * 16 + x); });
    EXPECT_EQ(CountRecords("CreateSurface 16x8 RGB565 levels=3"), 1);
    EXPECT_EQ(t->GetCacheState(), zRES_CACHED_IN);
    EXPECT_EQ(t->slotKey[1], uint32_t(zD3D_PF_RGB565));
    EXPECT_EQ(t->slotKey[2], 2u);
    EXPECT_EQ(t->slotKey[3], 4u);
    EXPECT_EQ(t->slotKey[4], 3u);
    EXPECT_GE(t->registryIndex, 0);
    EXPECT_EQ(t->GetTextureInfo().sizeX, 16);
    ASSERT_EQ(t->Lock(zTEX_LOCK_READ), 1);
    for (int l = 0; l < 3; l++) {
        // The levels are 16 x 8, 8 x 4 and 4 x 2. The copy is asked for with a pitch of w * 2
        // bytes, so the rows lie in the vector without gaps, whatever the pitch of the surface.
        const int w = 16 >> l, h = 8 >> l;
        std::vector<uint16_t> out(size_t(w * h));
        ASSERT_EQ(t->CopyTextureDataTo(l, out.data(), w * 2), 1);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                ASSERT_EQ(out[size_t(y * w + x)], uint16_t(l * 1000 + y * 16 + x))
                    << l << " " << x << " " << y;
    }
    EXPECT_EQ(t->Unlock(), 1);
    EXPECT_EQ(t->GetPaletteBuffer(), nullptr);
    t->Release();
}

TEST_F(TextureTest, FillsThatCannotWorkAreRefusedWithTheirMessage) {
    auto* t = static_cast<zCTex_D3D*>(rnd->CreateTexture());
    zCTextureInfo info;
    info.texFormat = zRND_TEX_FORMAT_RGB_565;
    info.sizeX = 8;
    info.sizeY = 8;
    info.numMipMap = 1;
    void* buf = nullptr;
    int pitch = 0;
    // The description is accepted without a lock; it is the request for a buffer that needs one.
    ASSERT_EQ(t->SetTextureInfo(info), 1);
    EXPECT_EQ(t->GetTextureBuffer(0, buf, pitch), 0);
    EXPECT_TRUE(Logged("X: GetTextureBuffer: Texture is not locked ---> No buffer pointer returned !"));
    info.sizeY = 0;
    EXPECT_EQ(t->SetTextureInfo(info), 0);
    EXPECT_TRUE(Logged("X: CacheIn: WARNING: texture has no size....abort action!!!"));
    // 32-bit data would overrun 16-bit surfaces.
    info.sizeY = 8;
    info.texFormat = zRND_TEX_FORMAT_ARGB_8888;
    EXPECT_EQ(t->SetTextureInfo(info), 0);
    // DXT: every level at least 4 x 4.
    t->Lock(zTEX_LOCK_WRITE);
    info.texFormat = zRND_TEX_FORMAT_DXT1;
    info.numMipMap = 4;
    // Four levels of an 8 x 8 texture go down to 1 x 1. The description itself is accepted, and
    // the refusal comes with the buffer, even for level 0, which is large enough.
    ASSERT_EQ(t->SetTextureInfo(info), 1);
    EXPECT_EQ(t->GetTextureBuffer(0, buf, pitch), 0);
    // This message spells MipMap and the one for the three-level case below spells Mipmap. The
    // difference tells the two refusals apart, so both texts must stay exactly as they are.
    EXPECT_TRUE(Logged("X: GetTextureBuffer: DXT1- or DXT3-MipMap with width or height < 4 pixels !"));
    info.numMipMap = 2;
    ASSERT_EQ(t->SetTextureInfo(info), 1);
    EXPECT_EQ(t->GetTextureBuffer(0, buf, pitch), 1);
    EXPECT_EQ(pitch, 4); // half a byte per pixel of a row
    EXPECT_EQ(t->GetTextureBuffer(1, buf, pitch), 1);
    // Level 1 is 4 pixels wide, at half a byte each.
    EXPECT_EQ(pitch, 2);
    t->Unlock();
    t->Lock(zTEX_LOCK_WRITE);
    info.numMipMap = 3;
    ASSERT_EQ(t->SetTextureInfo(info), 1);
    // With three levels the sizes are 8, 4 and 2, and here the 2 x 2 level itself is asked for.
    EXPECT_EQ(t->GetTextureBuffer(2, buf, pitch), 0);
    EXPECT_TRUE(Logged("X: GetTextureBuffer: DXT1- or DXT3-Mipmap with width or height < 4 pixels !"));
    info.texFormat = zRND_TEX_FORMAT_DXT5;
    info.numMipMap = 1;
    // DXT5 is turned down as soon as it is described, unlike the DXT1 chains above, which fail
    // only when a buffer is requested.
    EXPECT_EQ(t->SetTextureInfo(info), 0);
    t->Unlock();
    // Reading without surfaces.
    auto* empty = static_cast<zCTex_D3D*>(rnd->CreateTexture());
    empty->Lock(zTEX_LOCK_READ);
    uint16_t out[4];
    EXPECT_EQ(empty->CopyTextureDataTo(0, out, 8), 0);
    EXPECT_TRUE(Logged("X: CopyTextureDataTo: No DirectX Surfaces are connected with this texture !"));
    empty->Unlock();
    empty->Release();
    t->Release();
}

TEST_F(TextureTest, CompressedDataGoStraightToADeviceThatSamplesThem) {
    // Entry 0 of the flags stands for DXT1. Without support the copy would take the decompressing
    // route of the next test, and the checks below would not apply.
    ASSERT_EQ(supportDXTC[0], 1);
    zCTexture* t = rnd->CreateTexture();
    zCTexConGeneric* conv = Converter(8, 8, zCOLOR(0, 255, 0, 255), zRND_TEX_FORMAT_DXT1, 2);
    d3d7::SetRecording(true);
    ASSERT_EQ(zCTextureExchange::CopyContents(conv, t), 1);
    // One DXT1 surface chain and a texture that still reports DXT1 show that nothing was
    // decompressed on the way.
    EXPECT_EQ(CountRecords("CreateSurface 8x8 DXT1 levels=2"), 1);
    EXPECT_EQ(t->GetTextureInfo().texFormat, zRND_TEX_FORMAT_DXT1);
    ExpectRgb(Drawn(t), 0, 255, 0, "compressed texture");
    delete conv;
    t->Release();
}

TEST_F(TextureTest, WithoutDeviceSupportCompressedDataAreDecompressedThroughStagingSurfaces) {
    // Entries 0 and 2 belong to DXT1 and DXT3, the two formats of the cases below. TearDown
    // restores them.
    supportDXTC[0] = supportDXTC[2] = 0;
    struct Case {
        zTRnd_TextureFormat stored, shown;
    };
    // DXT1 comes out as 565, while DXT3, which stores alpha for each pixel, goes to a 4444 format
    // that keeps an alpha channel.
    for (Case c : {Case{zRND_TEX_FORMAT_DXT1, zRND_TEX_FORMAT_RGB_565},
                   Case{zRND_TEX_FORMAT_DXT3, zRND_TEX_FORMAT_ARGB_4444}}) {
        auto* t = static_cast<zCTex_D3D*>(rnd->CreateTexture());
        zCTexConGeneric* conv = Converter(16, 16, zCOLOR(0, 0, 255, 255), c.stored, 2);
        ASSERT_EQ(zCTextureExchange::CopyContents(conv, t), 1);
        EXPECT_EQ(t->GetTextureInfo().texFormat, c.shown);
        // Once the copy is done the texture no longer refers to its staging surfaces and its flag
        // is cleared; they have gone back to the shared cache.
        EXPECT_EQ(t->dxtcSurfaces[0], nullptr);
        EXPECT_EQ(t->xtexFlags & zCTex_D3D::zD3D_FLAG_DXTC_CACHE, 0u);
        ExpectRgb(Drawn(t), 0, 0, 255, "decompressed");
        delete conv;
        t->Release();
    }
    // The staging surfaces are free again: two sizes for each variant.
    EXPECT_EQ(global_DXTCCache.xdxtc_cacheentryCounter, 4);
    // Each slot heads a linked list. Entries stay in the lists after use, marked as not in use, so
    // the counter keeps its value of 4 while each entry is free to serve another texture.
    for (zCDXTCCache_D3D::zD3D_Entry* head : global_DXTCCache.slots)
        for (auto* e = head; e; e = e->next)
            EXPECT_EQ(e->inUse, 0);
}

TEST_F(TextureTest, PaletteTexturesShowTheirPaletteColours) {
    if (!xd3d_palsupp) GTEST_SKIP() << "no paletted textures on this device";
    auto* t = static_cast<zCTex_D3D*>(rnd->CreateTexture());
    zCTextureInfo info;
    info.texFormat = zRND_TEX_FORMAT_PAL_8;
    info.sizeX = info.sizeY = 8;
    info.numMipMap = 1;
    t->Lock(zTEX_LOCK_WRITE);
    ASSERT_EQ(t->SetTextureInfo(info), 1);
    // The palette is written under the same write lock as the pixels and after the description: a
    // 565 texture, as in the first test, gives a null pointer here.
    auto* pal = static_cast<uint8_t*>(t->GetPaletteBuffer());
    ASSERT_NE(pal, nullptr);
    // An entry takes three bytes, so entry 7 starts at byte 21. Blue comes first, which is why the
    // drawn colour is expected as red 30, green 200, blue 10.
    pal[3 * 7 + 0] = 10; // entry 7: blue, green, red
    pal[3 * 7 + 1] = 200;
    pal[3 * 7 + 2] = 30;
    void* buf = nullptr;
    int pitch = 0;
    ASSERT_EQ(t->GetTextureBuffer(0, buf, pitch), 1);
    for (int y = 0; y < 8; y++)
        std::memset(static_cast<uint8_t*>(buf) + y * pitch, 7, 8);
    t->Unlock();
    EXPECT_EQ(t->slotKey[1], uint32_t(zD3D_PF_PAL8));
    ExpectRgb(Drawn(t), 30, 200, 10, "palette entry");
    // 256 entries of three bytes.
    uint8_t copy[768];
    EXPECT_EQ(t->CopyPaletteDataTo(copy), 1);
    EXPECT_EQ(copy[3 * 7 + 1], 200);
    t->Release();
}

TEST_F(TextureTest, ARemovedTexturesSurfaceServesTheNextOfItsDescription) {
    auto fill = [](int, int, int) { return Rgb565(255, 0, 0); };
    zCTex_D3D* a = MakeTexture16(zRND_TEX_FORMAT_RGB_565, 16, 16, 2, fill);
    // Kept only to compare addresses: after the release the surface belongs to the cache, not to
    // this test.
    IDirectDrawSurface7* surface = a->GetSurface(0);
    a->Release();
    EXPECT_EQ(global_surfaceCache.GetNumCached(), 1);
    // Recording starts after the first texture is made, so the counts below cover only the second
    // and the third.
    d3d7::SetRecording(true);
    zCTex_D3D* b = MakeTexture16(zRND_TEX_FORMAT_RGB_565, 16, 16, 2, fill);
    EXPECT_EQ(CountRecords("CreateSurface"), 0);
    EXPECT_EQ(b->GetSurface(0), surface);
    EXPECT_EQ(global_surfaceCache.GetNumCached(), 0);
    zCTex_D3D* c = MakeTexture16(zRND_TEX_FORMAT_RGB_565, 16, 16, 1, fill); // another mip count
    EXPECT_EQ(CountRecords("CreateSurface"), 1);
    b->Release();
    c->Release();
    // The surface that was taken out of the cache for b has returned to it, next to that of c.
    EXPECT_EQ(global_surfaceCache.GetNumCached(), 2);
}

TEST_F(TextureTest, AFullRegistryDropsEverySurfaceAndStartsAgainAtZero) {
    auto fill = [](int, int, int) { return Rgb565(0, 255, 0); };
    zCTex_D3D* a = MakeTexture16(zRND_TEX_FORMAT_RGB_565, 4, 4, 1, fill);
    zCTex_D3D* b = MakeTexture16(zRND_TEX_FORMAT_RGB_565, 4, 4, 1, fill);
    // The rest of the registry taken by b as well.
    for (int i = 0; i < zD3D_MAX_TEX; i++)
        if (!tex[i].used) tex[i] = {1, b};
    ASSERT_EQ(zD3D_NumRegisteredTextures(), zD3D_MAX_TEX);
    // No slot is free, so registering c first drops the surfaces of every registered texture and
    // empties the registry. Since b stands in many slots, the sweep has to cope with meeting the
    // same texture again.
    zCTex_D3D* c = MakeTexture16(zRND_TEX_FORMAT_RGB_565, 4, 4, 1, fill);
    EXPECT_EQ(c->registryIndex, 0);
    EXPECT_EQ(zD3D_NumRegisteredTextures(), 1);
    EXPECT_EQ(a->GetSurface(0), nullptr);
    EXPECT_EQ(b->GetSurface(0), nullptr);
    EXPECT_EQ(a->registryIndex, -1);
    // A texture without surfaces binds to nothing.
    EXPECT_EQ(a->InsertTexture(0), 0);
    EXPECT_EQ(rnd->stageTexture[0], nullptr);
    a->Release();
    b->Release();
    c->Release();
    // c held the only slot left, a and b having lost theirs in the sweep.
    EXPECT_EQ(zD3D_NumRegisteredTextures(), 0);
}

TEST_F(TextureTest, ALostSurfaceIsRestoredAndItsDataLoadedAgain) {
    WriteCompiled("LOST", zCOLOR(0, 255, 0, 255));
    zCTexture* t = zCTexture::Load(zSTRING("LOST.TGA"));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->CacheIn(-1), zRES_CACHED_IN);
    auto* d = static_cast<zCTex_D3D*>(t);
    // Injected after the load, so that it is the check in InsertTexture that meets the lost
    // surface.
    d3d7::InjectFailure("IsLost", DDERR_SURFACELOST);
    d3d7::SetRecording(true);
    // Restoring a DirectDraw surface gives back its memory but not its contents, so the insert has
    // to restore first and then read the file again. Recording began after the first load, so the
    // locks counted below come from this reload.
    EXPECT_EQ(d->InsertTexture(0), 1);
    EXPECT_TRUE(Logged("X: TXD3D]InsertTexture: Texture surface has been lost - restoring ... !"));
    EXPECT_EQ(CountRecords("Restore "), 1);
    EXPECT_GE(CountRecords("Lock "), 2); // both levels written again
    EXPECT_EQ(t->GetCacheState(), zRES_CACHED_IN);
    ExpectRgb(Drawn(t), 0, 255, 0, "reloaded");
    t->Release();
}

TEST_F(TextureTest, RescuedContentsComeBackAndUnusableFormatsAreConverted) {
    zCTex_D3D* t =
        MakeTexture16(zRND_TEX_FORMAT_RGB_565, 8, 8, 1, [](int, int, int) { return Rgb565(255, 0, 255); });
    zD3D_savedTexture node;
    ASSERT_EQ(t->RescueTexture(&node), 1);
    ASSERT_NE(node.texConvert, nullptr);
    EXPECT_EQ(node.texConvert->GetTextureInfo().texFormat, zRND_TEX_FORMAT_RGB_565);
    // With the surfaces gone, the node holds the only copy of the picture, and the rebuild can
    // draw on nothing else.
    t->ReleaseData();
    ASSERT_EQ(t->GetSurface(0), nullptr);
    ASSERT_EQ(t->RebuildTexture(&node), 1);
    // The rebuild has taken the converter over and cleared the node, which can therefore be used
    // again below. It also leaves the texture locked against being cached out.
    EXPECT_EQ(node.texConvert, nullptr);
    EXPECT_EQ(t->GetCacheOutLock(), 1);
    ExpectRgb(Drawn(t), 255, 0, 255, "rebuilt");
    // 32-bit contents go to the next format the renderer takes.
    t->ReleaseData();
    // No delete follows for this converter: its ownership passes through the node to the rebuild.
    node.texConvert = Converter(8, 8, zCOLOR(255, 255, 0, 255), zRND_TEX_FORMAT_ARGB_8888, 1);
    ASSERT_EQ(t->RebuildTexture(&node), 1);
    EXPECT_EQ(rnd->SupportsTextureFormat(t->texInfo.texFormat), 1);
    ExpectRgb(Drawn(t), 255, 255, 0, "converted");
    t->SetCacheOutLock(0);
    t->Release();
}

TEST_F(TextureTest, AMemoryOnlyTextureSurvivesAScreenModeSwitch) {
    zCTex_D3D* t =
        MakeTexture16(zRND_TEX_FORMAT_RGB_565, 8, 8, 1, [](int, int, int) { return Rgb565(0, 255, 255); });
    t->SetCacheOutLock(1); // like a lightmap read with its mesh
    ExpectRgb(Drawn(t), 0, 255, 255, "before");
    // The switch rescues the contents, and builds the texture again afterwards. It is the only
    // texture here, hence the count of 1 in both messages.
    rnd->Vid_SetScreenMode(zRND_SCRMODE_FULLSCREEN);
    ASSERT_EQ(fatals, 0);
    EXPECT_TRUE(Logged("X: Number of saved textures:1"));
    EXPECT_TRUE(Logged("X: Number of rebuild textures:1"));
    ExpectRgb(Drawn(t), 0, 255, 255, "after");
    t->SetCacheOutLock(0);
    t->Release();
}

TEST_F(TextureTest, TheLoaderThreadFillsTexturesThatTheMainThreadDraws) {
    WriteCompiled("THREAD", zCOLOR(255, 0, 0, 255));
    zresMan = new zCResourceManager;
    zCTexture* t = zCTexture::Load(zSTRING("THREAD.TGA"));
    ASSERT_NE(t, nullptr);
    // The request is only queued, in contrast to CacheIn(-1) in the lost-surface test, whose
    // result is there on return.
    t->CacheIn(0.5f);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The main thread has to keep calling DoFrameActivity while it waits, and the short sleep
    // leaves time to the loader. The deadline of 20 seconds turns a load that never ends into a
    // failed assertion instead of a hang.
    while (t->GetCacheState() != zRES_CACHED_IN && std::chrono::steady_clock::now() < until) {
        zresMan->DoFrameActivity();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(t->GetCacheState(), zRES_CACHED_IN);
    ExpectRgb(Drawn(t), 255, 0, 0, "filled elsewhere");
    zresMan->DoFrameActivity();
    // The texture goes before the manager that loaded it, and the global pointer is cleared so
    // that nothing later reaches the deleted object.
    t->Release();
    delete zresMan;
    zresMan = nullptr;
}

} // namespace
} // namespace rndtest

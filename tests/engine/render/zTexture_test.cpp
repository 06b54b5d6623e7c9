/*
 * Runs the texture system from name lookup to converted pixels against the fake renderer and real
 * files in a scratch directory. A typical test writes a Targa source, a compiled file or both,
 * gets a texture with Load, brings its data in with CacheIn and checks format, size and levels.
 * Where two files could supply the data they have different sizes, so the size loaded tells which
 * one was used. Load hands out a shared, counted reference, and each must be released before the
 * test ends or TearDown reports a living texture.
 */
#include "tests/engine/render/zTexture_fixture.h"

#include <array>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

using RGBA = std::array<int, 4>;

// Adds helpers that make and inspect compiled files without going through the load path under
// test.
struct TextureTest : TexTest {
    // A compiled texture NAME-C.TEX of one flat colour.
    void WriteCompiled(const std::string& name, zTRnd_TextureFormat fmt, int w, int h, int levels,
                       RGBA colour = {255, 0, 0, 255}) {
        // Starts as a single BGRA_8888 level; ConvertTextureFormat then changes the format and
        // makes the requested number of levels in one step.
        zCTexConGeneric* c = MakeBGRA(w, h, [colour](int, int) { return colour; });
        zCTextureInfo info = c->GetTextureInfo();
        info.texFormat = fmt;
        info.numMipMap = levels;
        // ASSERT macros need a function returning void, and a failure leaves this helper only, not
        // the test that called it.
        ASSERT_TRUE(c->ConvertTextureFormat(info));
        zCTextureFileFormatInternal* f = new zCTextureFileFormatInternal;
        f->SetLogSaving(false);
        ASSERT_TRUE(f->SaveTexture(zSTRING(name + "-C.TEX"), c));
        f->Release();
        delete c;
        // SaveTexture is followed by a flush so that the next lookup by the engine finds the new
        // file.
        zFILE::FlushDirectoryCache();
    }
    // The header of a compiled texture.
    zCTextureInfo CompiledInfo(const std::string& name) {
        zFILE_VDFS file(zSTRING("\\TEXTURES\\_COMPILED\\" + name + "-C.TEX"));
        // EXPECT rather than ASSERT, because the function returns a value; a file that cannot be
        // opened still fails the test, with its name.
        EXPECT_EQ(file.Open(false), zFILE_OK) << name;
        zCTextureFileFormatInternal* f = new zCTextureFileFormatInternal;
        EXPECT_TRUE(f->ReadHeader(file)) << name;
        const zCTextureInfo info = f->GetTexInfo();
        f->Release();
        return info;
    }
    static zCTexture* Load(const std::string& name, int screen = 0) {
        return zCTexture::Load(zSTRING(name), screen);
    }
    // Accepts null, so a broken animation link shows up as "(null)" in a comparison instead of
    // crashing the test.
    static std::string Name(zCTexture* t) { return t ? t->GetObjectName().ToStdString() : "(null)"; }
    // Moves the write time back, which sets the order of source and compiled file without waiting
    // for the clock.
    static void SetOld(const std::string& hostPath, int secondsAgo) {
        std::filesystem::last_write_time(hostPath, std::filesystem::file_time_type::clock::now() -
                                                       std::chrono::seconds(secondsAgo));
    }
};

// ---- names and animation ---------------------------------------------------------------------------

TEST_F(TextureTest, SharedByFileNameWithoutPathAndExtension) {
    // No such file exists: Load creates the object from its name alone and leaves it cached out.
    // Files matter only once the data are wanted.
    zCTexture* a = Load("STONE.TGA");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Name(a), "STONE.TGA");
    EXPECT_EQ(a->GetCacheState(), zRES_CACHED_OUT);
    zCTexture* b = Load("stone.bmp");
    zCTexture* c = Load("textures\\stone.tga");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    // Three loads of one object make three references, so three releases are due below.
    EXPECT_EQ(a->GetRefCtr(), 3);
    zSTRING n("stone.tga");
    // The lookup ignores case and writes the upper-case name back into its argument. It adds no
    // reference, since the three releases are enough to free the texture.
    EXPECT_EQ(zCTexture::SearchName(n), a);
    EXPECT_EQ(n, zSTRING("STONE.TGA"));
    a->Release();
    b->Release();
    c->Release();

    EXPECT_EQ(Load(""), nullptr);
    // With loading switched off, Load returns null even for a name that worked before. SetUp turns
    // it on again for the next test.
    zCTexture::s_globalLoadTextures = false;
    EXPECT_EQ(Load("STONE.TGA"), nullptr);
}

TEST_F(TextureTest, OneChannelAnimation) {
    // Writes WATER_A0 to WATER_A3, a single channel of four frames.
    for (int i = 0; i < 4; ++i)
        WriteCompiled("WATER_A" + std::to_string(i), zRND_TEX_FORMAT_RGB_565, 4, 4, 1);
    zCTexture* t = Load("WATER_A0.TGA");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->IsAnimated());
    EXPECT_EQ(t->GetNumAniFrames(0), 4);
    // Channels without a word in the name report 0 frames, not 1.
    EXPECT_EQ(t->GetNumAniFrames(1), 0);
    EXPECT_EQ(t->GetNumAniFrames(2), 0);
    EXPECT_EQ(Name(t->GetNextAniTex(0)->GetNextAniTex(0)->GetNextAniTex(0)), "WATER_A3.TGA");
    EXPECT_EQ(t->GetNextAniTex(0)->GetPrevAniTex(0), t);
    // Selecting a frame does not change t; GetAniTexture walks the chain from the first frame to
    // the chosen one.
    t->SetActAniFrame(0, 2);
    EXPECT_EQ(Name(t->GetAniTexture()), "WATER_A2.TGA");
    t->SetActAniFrame(0, 9);
    EXPECT_EQ(Name(t->GetAniTexture()), "WATER_A3.TGA"); // stops at the end of the chain
    // a second load shares the whole animation
    zCTexture* again = Load("WATER_A0.TGA");
    EXPECT_EQ(again, t);
    again->Release();

    // This test creates no resource manager, and each frame must be cached in as soon as the call
    // returns.
    t->PrecacheTexAniFrames(0.5f);
    for (zCTexture* f = t; f; f = f->GetNextAniTex(0))
        EXPECT_EQ(f->GetCacheState(), zRES_CACHED_IN) << Name(f);
    // The chain links carry no reference the test has to give back: one release frees all four
    // textures, which TearDown confirms.
    t->Release(); // the frames go with the first one
}

TEST_F(TextureTest, TwoChannelAnimation) {
    // Writes the full grid of 2 x 3 = 6 files, one for each pair of A and B frames.
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 3; ++b)
            WriteCompiled("SKY_A" + std::to_string(a) + "_B" + std::to_string(b), zRND_TEX_FORMAT_RGB_565, 4,
                          4, 1);
    zCTexture* t = Load("SKY_A0_B0.TGA");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetNumAniFrames(0), 2);
    EXPECT_EQ(t->GetNumAniFrames(1), 3);
    EXPECT_EQ(Name(t->GetNextAniTex(0)), "SKY_A1_B0.TGA");
    EXPECT_EQ(Name(t->GetNextAniTex(1)), "SKY_A0_B1.TGA");
    EXPECT_EQ(Name(t->GetNextAniTex(1)->GetNextAniTex(1)), "SKY_A0_B2.TGA");
    // Moving along A and then along B must land on the grid cell A1_B1, so frames are linked
    // across both channels and not just along the edges.
    EXPECT_EQ(Name(t->GetNextAniTex(0)->GetNextAniTex(1)), "SKY_A1_B1.TGA");
    // Each channel keeps its own active frame; 1 in channel 0 and 2 in channel 1 together pick
    // A1_B2.
    t->SetActAniFrame(0, 1);
    t->SetActAniFrame(1, 2);
    EXPECT_EQ(Name(t->GetAniTexture()), "SKY_A1_B2.TGA");
    t->Release();
}

TEST_F(TextureTest, NamesThatAreNotAnimations) {
    // A file whose name is the start of the first case, so a match on the channel word alone would
    // wrongly find a frame.
    WriteCompiled("SKY_A0", zRND_TEX_FORMAT_RGB_565, 4, 4, 1);
    struct Case {
        const char* name;
        const char* object;
        bool warns;
    };
    const Case cases[] = {
        {"SKY_A0_MIDDLE.TGA", "SKY_A0_MIDDLE.TGA", false}, // a plain word after a channel word
        {"GONE_A0.TGA", "GONE_A0.TGA", false},             // no frame exists
        {"X_A0_B0_C0_D0.TGA", "X_A0_B0_C0_D0.TGA", true},  // four channels: only three count
        {"Y_A0_B0_C0.TGA", "Y_A0_B0_C0.TGA", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the lines of earlier cases; otherwise the warning of the four-channel name would
        // also count for the case after it.
        lines.clear();
        zCTexture* t = Load(c.name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(Name(t), c.object);
        EXPECT_FALSE(t->IsAnimated());
        // Checks both ways: the warning must appear for the one case that expects it and stay away
        // for the others.
        EXPECT_EQ(Logged("D: TEX: numTextureChannels > 3, file: "), c.warns);
        t->Release();
    }
}

TEST_F(TextureTest, FramesFromSourcesWhileConvertingAutomatically) {
    Write("TEXTURES/FIRE/FIRE_A0.TGA", Tga24(4, 4, [](int, int) { return RGBA{1, 2, 3, 255}; }));
    Write("TEXTURES/FIRE/FIRE_A1.TGA", Tga24(4, 4, [](int, int) { return RGBA{1, 2, 3, 255}; }));
    zCTexture* t = Load("FIRE_A0.TGA");
    EXPECT_FALSE(t->IsAnimated()); // without automatic conversion only compiled frames count
    // Must come before the next Load: names are shared, so a living FIRE_A0 would be handed out
    // again as it is, still without frames.
    t->Release();
    zCTexture::s_autoConvertData = true;
    t = Load("FIRE_A0.TGA");
    EXPECT_EQ(t->GetNumAniFrames(0), 2);
    t->Release();

    // Exists needs no extension and, like SearchName, turns its argument into upper case.
    zSTRING n("fire_a1");
    EXPECT_EQ(zCTexture::Exists(n), 1);
    EXPECT_EQ(n, zSTRING("FIRE_A1"));
    zSTRING none("nothing");
    EXPECT_EQ(zCTexture::Exists(none), 0);
}

// ---- the load road ---------------------------------------------------------------------------------

TEST_F(TextureTest, CompiledFileIsReadWithoutTheSource) {
    WriteCompiled("BRICK", zRND_TEX_FORMAT_RGB_565, 16, 8, 2, {0, 255, 0, 255});
    zCTexture* t = Load("BRICK.TGA");
    // With -1 the data are there when the call returns, so the result can be checked at once.
    EXPECT_EQ(t->CacheIn(-1), zRES_CACHED_IN);
    const zCTextureInfo info = t->GetTextureInfo();
    EXPECT_EQ(info.texFormat, zRND_TEX_FORMAT_RGB_565);
    EXPECT_EQ(info.sizeX, 16);
    EXPECT_EQ(info.numMipMap, 2);
    EXPECT_FALSE(t->HasAlpha());
    int x = 0, y = 0;
    t->GetPixelSize(x, y);
    EXPECT_EQ(y, 8);
    // Green has 6 bits in RGB_565: 255 is stored as 63 and comes back as 63 * 4 = 252. The format
    // has no alpha, which reads as 255.
    EXPECT_EQ(t->GetRGBAAtTexel(3, 3), (zVEC4{0, 252, 0, 255}));
    EXPECT_FALSE(HostExists("TEXTURES/BRICK.TGA"));
    t->Release();
}

TEST_F(TextureTest, MissingCompiledFileIsCompiledFromTheSource) {
    // Neither side is a power of two. The expected result is the next lower one for both, 300 to
    // 256 and 200 to 128, with six levels from 256x128 down to 8x4.
    Write("TEXTURES/WALLS/STONE.TGA", Tga24(300, 200, [](int x, int) { return RGBA{x, 100, 50, 255}; }));
    zCTexture* t = Load("STONE.TGA");
    EXPECT_EQ(t->CacheIn(-1), zRES_CACHED_IN);
    const zCTextureInfo info = t->GetTextureInfo();
    EXPECT_EQ(info.texFormat, zRND_TEX_FORMAT_DXT1);
    EXPECT_EQ(info.sizeX, 256);
    EXPECT_EQ(info.sizeY, 128);
    EXPECT_EQ(info.numMipMap, 6);
    EXPECT_EQ(info.refSizeX, 256);
    EXPECT_EQ(info.refSizeY, 128);
    // The compiled result is also kept on disk, next to being loaded.
    EXPECT_TRUE(HostExists("TEXTURES/_COMPILED/STONE-C.TEX"));
    t->Release();
}

TEST_F(TextureTest, LoaderThreadRunsTheWholeRoad) {
    Write("TEXTURES/THREAD.TGA", Tga24(64, 64, [](int x, int y) { return RGBA{x * 4, y * 4, 0, 255}; }));
    // This test needs a resource manager to load in the background. It is deleted and set to null
    // at the end, as the other tests run without one.
    zresMan = new zCResourceManager;
    zCTexture* t = Load("THREAD.TGA");
    t->CacheIn(0.5f);
    // Polls instead of waiting on the thread: DoFrameActivity must be called again and again for
    // the load to finish. The limit of 20 seconds turns a hang into a failed test.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (t->GetCacheState() != zRES_CACHED_IN && std::chrono::steady_clock::now() < until) {
        zresMan->DoFrameActivity();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(t->GetCacheState(), zRES_CACHED_IN);
    // tTexMem notes which thread called SetTextureInfo; a different id proves that the data were
    // not loaded by the calling thread.
    EXPECT_NE(static_cast<tTexMem*>(t)->filledOn, std::this_thread::get_id());
    EXPECT_EQ(t->GetTextureInfo().texFormat, zRND_TEX_FORMAT_DXT1);
    EXPECT_TRUE(HostExists("TEXTURES/_COMPILED/THREAD-C.TEX"));
    zresMan->DoFrameActivity();
    t->Release();
    delete zresMan;
    zresMan = nullptr;
}

// Directory names in the source path steer the compile: mipmaps on or off, colour depth and
// reference size. The reference size can be smaller than the stored picture.
TEST_F(TextureTest, CompileHintsOfTheDirectory) {
    struct Case {
        const char* dir;
        int w, h;
        bool alpha;
        zTRnd_TextureFormat format;
        int levels, refX, refY;
    };
    // Outside NOMIP, the level count in these rows follows the shorter side halved down to 8: 64
    // gives 4 levels, 32 gives 3, 16 gives 2, and 8 or 4 gives 1. Directory 16 brings the
    // reference of a 64x32 picture to 16x8, keeping its shape. In WIDE, 128x8 has a ratio of 16 to
    // 1, and the expected reference 128x16 brings it to 8 to 1.
    const Case cases[] = {
        {"PLAIN", 64, 64, false, zRND_TEX_FORMAT_DXT1, 4, 64, 64},
        {"PLAIN", 64, 64, true, zRND_TEX_FORMAT_DXT3, 4, 64, 64},
        {"PLAIN", 4, 4, false, zRND_TEX_FORMAT_DXT1, 1, 4, 4},
        {"NOMIP", 64, 64, false, zRND_TEX_FORMAT_DXT1, 1, 64, 64},
        {"16", 64, 32, false, zRND_TEX_FORMAT_DXT1, 3, 16, 8},
        {"16BIT", 16, 16, false, zRND_TEX_FORMAT_RGB_565, 2, 16, 16},
        {"16BIT", 16, 16, true, zRND_TEX_FORMAT_ARGB_4444, 2, 16, 16},
        {"8BIT", 16, 16, false, zRND_TEX_FORMAT_PAL_8, 2, 8, 8}, // "\\8" is a size hint too
        {"32BIT", 16, 16, false, zRND_TEX_FORMAT_RGB_888, 2, 16, 16},
        {"32BIT", 16, 16, true, zRND_TEX_FORMAT_RGBA_8888, 2, 16, 16},
        {"WIDE", 128, 8, false, zRND_TEX_FORMAT_DXT1, 1, 128, 16},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dir) + " " + std::to_string(n));
        // ConvertTexture gets the bare file name and finds the directory itself, so rows sharing a
        // directory need different names.
        const std::string name = "H" + std::to_string(n++);
        // The alpha of 128 is neither opaque nor clear; Tga24 ignores it. Above x = 63 the red
        // value wraps, for example 64 * 4 = 256 to 0.
        auto px = [](int x, int y) { return RGBA{x * 4, y * 4, 90, 128}; };
        Write("TEXTURES/" + std::string(c.dir) + "/" + name + ".TGA",
              c.alpha ? Tga32(c.w, c.h, px) : Tga24(c.w, c.h, px));
        ASSERT_EQ(zCTexture::ConvertTexture(zSTRING(name + ".TGA")), 1);
        const zCTextureInfo info = CompiledInfo(name);
        EXPECT_EQ(info.texFormat, c.format);
        EXPECT_EQ(info.numMipMap, c.levels);
        EXPECT_EQ(info.refSizeX, c.refX);
        EXPECT_EQ(info.refSizeY, c.refY);
    }
    // data already in the wanted form keep it and get their reference size
    tTga t16;
    t16.width = t16.height = 8;
    t16.depth = 16;
    // 8 x 8 pixels of 2 bytes each make 128 bytes.
    t16.pixels = std::string(128, '\x21');
    Write("TEXTURES/16BIT/NOMIP/SAME.TGA", t16.Bytes());
    ASSERT_EQ(zCTexture::ConvertTexture("SAME.TGA"), 1);
    const zCTextureInfo same = CompiledInfo("SAME");
    EXPECT_EQ(same.texFormat, zRND_TEX_FORMAT_RGB_565);
    EXPECT_EQ(same.numMipMap, 1);
    EXPECT_EQ(same.refSizeX, 8);
    EXPECT_EQ(same.refSizeY, 8);

    // RGBA_8888 keeps the bytes red, green, blue, alpha
    Write("TEXTURES/32BIT/RGBA.TGA", Tga32(4, 4, [](int, int) { return RGBA{10, 20, 30, 40}; }));
    ASSERT_EQ(zCTexture::ConvertTexture("RGBA.TGA"), 1);
    const std::string file = Read("TEXTURES/_COMPILED/RGBA-C.TEX");
    // Pixel data start at byte 36, after the header. The picture has one colour, so the first four
    // bytes can stand for all of it.
    EXPECT_EQ(file.substr(36, 4), Px({10, 20, 30, 40}));

    // the detail mode adjusts levels 1 and below, not level 0
    Write("TEXTURES/_DETAIL/32BIT/WHITE.TGA", Tga24(16, 16, [](int, int) {
              return RGBA{255, 255, 255, 255};
          }));
    ASSERT_EQ(zCTexture::ConvertTexture("WHITE.TGA"), 1);
    const std::string white = Read("TEXTURES/_COMPILED/WHITE-C.TEX");
    // Levels are stored smallest first: 36 header bytes, 64 pixels of 3 bytes for the 8x8 level,
    // then 256 pixels for the 16x16 level, 996 bytes in total.
    ASSERT_EQ(white.size(), 36u + 3 * 64 + 3 * 256);
    // Level 0 begins at 36 + 192 = 228 and stays pure white, while level 1 at 36 is darkened to
    // 217.
    EXPECT_EQ(static_cast<unsigned char>(white[36 + 3 * 64]), 255);
    EXPECT_EQ(static_cast<unsigned char>(white[36]), 217);

    // An empty name counts as success with nothing to do, unlike a name that has no source.
    EXPECT_EQ(zCTexture::ConvertTexture(""), 1);
    EXPECT_EQ(zCTexture::ConvertTexture("ABSENT.TGA"), 0);
}

TEST_F(TextureTest, DefaultTextureStandsInForAMissingOne) {
    Write("TEXTURES/DEFAULT.TGA", Tga24(8, 8, [](int, int) { return RGBA{0, 0, 255, 255}; }));
    zCTexture* t = Load("NOPE.TGA");
    EXPECT_EQ(t->CacheIn(-1), zRES_CACHED_IN);
    EXPECT_TRUE(Logged("D: Texture not found 'NOPE.TGA', using default-texture"));
    EXPECT_EQ(t->GetTextureInfo().sizeX, 8);
    // The texture borrows the picture of the default but keeps its own name.
    EXPECT_EQ(Name(t), "NOPE.TGA");
    t->Release();

    zCTexture::s_useDefaultTex = false;
    t = Load("NOPE2.TGA");
    EXPECT_EQ(t->CacheIn(-1), zRES_CACHED_OUT);
    t->Release();
}

TEST_F(TextureTest, MissingDefaultTextureIsFatal) {
    // No DEFAULT.TGA is written, so the fallback itself fails. That is the one fatal error
    // TearDown must find.
    expectedFatals = 1;
    zCTexture* t = Load("NOPE.TGA");
    EXPECT_EQ(t->CacheIn(-1), zRES_CACHED_OUT);
    EXPECT_TRUE(Logged("D: Default Texture 'DEFAULT.TGA' not found!"));
    t->Release();
}

TEST_F(TextureTest, FailingCompileIsTriedOnce) {
    // the compiled-textures directory cannot be written: every save fails
    Write("BLOCKED", "x");
    zoptions->SetDirString(DIR_COMPILED_TEXTURES, "\\BLOCKED\\");
    Write("TEXTURES/LOOP.TGA", Tga24(8, 8, [](int, int) { return RGBA{1, 1, 1, 255}; }));
    // Keeps the default texture out of the picture, so that the failure shows in the cache state.
    zCTexture::s_useDefaultTex = false;
    zCTexture* t = Load("LOOP.TGA");
    EXPECT_EQ(t->CacheIn(-1), zRES_CACHED_OUT);
    // Exactly one message: after a failed compile the load must give up and not start over with
    // the file still missing.
    EXPECT_EQ(CountLogged("D: TEX: could not compile texture"), 1);
    t->Release();
}

TEST_F(TextureTest, RefusedOrStaleCompiledFileIsRebuilt) {
    Write("TEXTURES/R.TGA", Tga24(8, 8, [](int, int) { return RGBA{0, 255, 0, 255}; }));
    // The header is not accepted, and the source is compiled in its place even though automatic
    // conversion is off.
    Write("TEXTURES/_COMPILED/R-C.TEX", "ZTEY and the rest of a damaged file.....");
    zCTexture* t = Load("R.TGA");
    EXPECT_EQ(t->CacheIn(-1), zRES_CACHED_IN);
    EXPECT_EQ(t->GetTextureInfo().sizeX, 8);
    t->Release();

    // stale: rebuilt only while converting automatically
    WriteCompiled("S", zRND_TEX_FORMAT_RGB_565, 4, 4, 1);
    // The compiled file is 4x4 and now 100 seconds older than the 16x16 source, so the loaded
    // width tells which of the two was used.
    SetOld(root + "/TEXTURES/_COMPILED/S-C.TEX", 100);
    Write("TEXTURES/S.TGA", Tga24(16, 16, [](int, int) { return RGBA{0, 255, 0, 255}; }));
    t = Load("S.TGA");
    t->CacheIn(-1);
    EXPECT_EQ(t->GetTextureInfo().sizeX, 4);
    // Drops the data so that the next CacheIn has to look at the files again.
    t->CacheOut();
    zCTexture::s_autoConvertData = true;
    t->CacheIn(-1);
    EXPECT_EQ(t->GetTextureInfo().sizeX, 16);
    EXPECT_EQ(t->GetTextureInfo().texFormat, zRND_TEX_FORMAT_DXT1);
    t->Release();
}

TEST_F(TextureTest, ForcedReconversion) {
    Write("TEXTURES/F.TGA", Tga24(8, 8, [](int, int) { return RGBA{0, 255, 0, 255}; }));
    zCTexture* t = Load("F.TGA");
    t->CacheIn(-1);
    EXPECT_EQ(t->GetTextureInfo().sizeX, 8);
    Write("TEXTURES/F.TGA", Tga24(16, 16, [](int, int) { return RGBA{0, 255, 0, 255}; }));
    // Automatic conversion is off and an 8x8 compiled file exists, so a plain reload would not
    // pick up the new source. The forced call compiles it again and also loads the result.
    t->ForceConvertAndReloadTexture();
    EXPECT_EQ(t->GetCacheState(), zRES_CACHED_IN);
    EXPECT_EQ(t->GetTextureInfo().sizeX, 16);
    t->Release();
}

TEST_F(TextureTest, QualityRowLimitsTheKeptSize) {
    // The file holds the sizes 64, 32 and 16.
    WriteCompiled("Q", zRND_TEX_FORMAT_RGB_565, 64, 64, 3);
    zCTexture::s_texScaleSize = zCTexture::zTEX_SCALE_SIZE_0; // half the reference size
    zCTexture* t = Load("Q.TGA");
    t->CacheIn(-1);
    // Row 0 keeps half of the reference size 64, so the top level is skipped and the levels 32 and
    // 16 remain.
    EXPECT_EQ(t->GetTextureInfo().sizeX, 32);
    EXPECT_EQ(t->GetTextureInfo().numMipMap, 2);
    t->CacheOut();
    zCTexture::s_texScaleSize = zCTexture::zTEX_SCALE_SIZE_2;
    // The row now allows the full 64, but the size limit of 16 goes first and leaves the smallest
    // level.
    zCTexture::s_texMaxPixelSize = 16;
    t->CacheIn(-1);
    EXPECT_EQ(t->GetTextureInfo().sizeX, 16);
    t->Release();
}

TEST_F(TextureTest, LargeScreenTextureIsCutIntoTiles) {
    // The picture is 64x16 and the device takes at most 16, so it needs 64 / 16 = 4 tiles in one
    // row. Each tile gets its own red value, 0, 80, 160 or 240, to show that the right part was
    // copied into it.
    renderer.maxTex = 16;
    zCTexConGeneric* src = MakeBGRA(64, 16, [](int x, int) { return RGBA{(x / 16) * 80, 0, 0, 255}; });
    ASSERT_TRUE(src->ConvertToNewFormat(zRND_TEX_FORMAT_DXT1));
    zCTextureFileFormatInternal* f = new zCTextureFileFormatInternal;
    ASSERT_TRUE(f->SaveTexture(zSTRING("FONT-C.TEX"), src));
    f->Release();
    delete src;

    zCTexture* t = Load("FONT.TGA", 1);
    ASSERT_EQ(t->CacheIn(-1), zRES_CACHED_IN);
    EXPECT_TRUE(t->IsScreenTexture());
    EXPECT_TRUE(t->IsAnimated());
    EXPECT_EQ(t->GetNumAniFrames(0), 4);
    // Tiles use the animation links: channel 0 runs across the columns and channel 1 down the
    // rows.
    EXPECT_EQ(t->GetNumAniFrames(1), 1);
    std::vector<zCTexture*> tiles;
    for (zCTexture* c = t; c; c = c->GetNextAniTex(0))
        tiles.push_back(c);
    ASSERT_EQ(tiles.size(), 4u);
    // The tile name is the texture name followed by column and row: 1 and 0 here.
    EXPECT_EQ(Name(tiles[1]), "FONT.TGA10");
    EXPECT_EQ(Name(tiles[3]), "FONT.TGA30");
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const zCTextureInfo info = tiles[i]->GetTextureInfo();
        // The file is DXT1, yet the tiles are expected in RGB_565. Each keeps the width of the
        // whole picture, 64, as its reference.
        EXPECT_EQ(info.texFormat, zRND_TEX_FORMAT_RGB_565);
        EXPECT_EQ(info.sizeX, 16);
        EXPECT_EQ(info.refSizeX, 64);
        EXPECT_EQ(tiles[i]->GetCacheState(), zRES_CACHED_IN);
        // The tolerance of 9 leaves room for rounding to the 5 bits of red.
        EXPECT_NEAR(tiles[i]->GetRGBAAtTexel(4, 4).x, i * 80.0f, 9.0f) << i;
    }
    EXPECT_TRUE(t->IsTextureTileBaseSlice());
    EXPECT_FALSE(tiles[2]->IsTextureTileBaseSlice());
    // Tiles other than the base report no size of their own, and the base reports just its own 16
    // x 16 pixels of 2 bytes, 512.
    EXPECT_EQ(tiles[2]->GetResSizeBytes(), 0);
    EXPECT_EQ(t->GetResSizeBytes(), 16 * 16 * 2);

    // Caching out the base releases the data of all four tiles, once each. The tile pointers stay
    // valid until the base is released.
    t->CacheOut();
    for (zCTexture* tile : tiles)
        EXPECT_EQ(static_cast<tTexMem*>(tile)->releases, 1);
    EXPECT_EQ(tiles[3]->GetCacheState(), zRES_CACHED_IN); // its data come back with the base
    t->Release();
}

TEST_F(TextureTest, ResourceSizeAndCacheConfiguration) {
    tTexMem* t = static_cast<tTexMem*>(renderer.CreateTexture());
    zCTextureInfo info;
    info.texFormat = zRND_TEX_FORMAT_PAL_8;
    info.sizeX = info.sizeY = 256;
    info.numMipMap = 9;
    t->SetTextureInfo(info);
    // Nine levels from 256x256 to 1x1 have 87381 pixels of one byte, and the palette adds 256 x 3
    // = 768: 88149.
    EXPECT_EQ(t->GetResSizeBytes(), 88149);
    zCTextureRendererLink::S_SetActive(nullptr);
    // The size depends on an active renderer; without one it is 0. The renderer is put back before
    // the texture is released.
    EXPECT_EQ(t->GetResSizeBytes(), 0);
    zCTextureRendererLink::S_SetActive(&renderer);
    t->Release();

    struct Case {
        std::uint32_t mb;
        int hw;
        std::uint32_t time, size;
    };
    // Missing hardware support matters for 256 MB, which then gets the larger values of the 384 MB
    // row, but changes nothing at 1024 MB.
    for (const Case& c :
         {Case{384, 1, 360000, 44000000}, Case{1024, 1, 480000, 66000000}, Case{1024, 0, 480000, 66000000},
          Case{256, 1, 240000, 22000000}, Case{256, 0, 360000, 44000000}}) {
        std::uint32_t time = 0, size = 0;
        zCTexture::CalcCacheConfig(c.mb, c.hw, time, size);
        EXPECT_EQ(time, c.time) << c.mb << " " << c.hw;
        EXPECT_EQ(size, c.size) << c.mb << " " << c.hw;
    }
    // A time set in the options wins over the calculated one.
    zoptions->WriteDWord("ENGINE", "zTexCacheOutTimeMSec", 1000);
    std::uint32_t time = 0, size = 0;
    zCTexture::CalcCacheConfig(100, 1, time, size);
    EXPECT_EQ(time, 1000u);
    // The test never writes this option, so reading 22000000 back shows that CalcCacheConfig
    // stores the size it worked out.
    EXPECT_EQ(zoptions->ReadString("ENGINE", "zTexCacheSizeMaxBytes"), zSTRING("22000000"));
}

// ---- quality settings ------------------------------------------------------------------------------

TEST_F(TextureTest, AutoDetectionRows) {
    struct Case {
        std::set<int> supported;
        int megabytes;
        int row, bpp;
    };
    // Texture formats given by their enumerator numbers, as in the sets of the second row of
    // cases.
    const std::set<int> d3d{6, 7, 8, 10, 12};
    // The last two cases pin a border: 24 MB gives row 3 and 23 MB gives row 2. With the d3d set,
    // 8 and 0 MB end in row 6, the same as 40 MB.
    const Case cases[] = {
        {d3d, 40, 6, 0},    {d3d, 28, 5, 0}, {d3d, 20, 3, 0}, {d3d, 8, 6, 0},  {d3d, 0, 6, 0},
        {{9, 8}, 70, 6, 2}, {{8}, 70, 6, 1}, {{9}, 40, 6, 1}, {{9}, 24, 3, 1}, {{9}, 23, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.megabytes << " MB, " << c.supported.size() << " formats");
        renderer.supported = c.supported;
        renderer.totalMem = c.megabytes << 20;
        zCTexture::AutoDetectRendererTexScale();
        EXPECT_EQ(zCTexture::s_texScaleSize, c.row);
        EXPECT_EQ(zCTexture::s_texScaleBPP, c.bpp);
    }
}

TEST_F(TextureTest, LargestTextureSize) {
    renderer.maxTex = 2048;
    // Switch and option disagree on purpose: the command line's 512 must win over the stored
    // value.
    zoptions->Init("-ZTEXMAXSIZE:512", false);
    zoptions->WriteInt("VIDEO", "zTexMaxSize", -1024);
    zCTexture::AutoDetectRendererTexScale();
    EXPECT_EQ(zCTexture::s_texMaxPixelSize, 512u);
    zCTexture::RefreshTexMaxSize(0); // without the switch, the stored option
    // A negative option is used by its amount, -1024 as 1024, and the call with 0 leaves the
    // stored value as it was.
    EXPECT_EQ(zCTexture::s_texMaxPixelSize, 1024u);
    EXPECT_EQ(zoptions->ReadInt("VIDEO", "zTexMaxSize", 0), -1024);
    // A value other than 0 is both stored in the option and applied.
    zCTexture::RefreshTexMaxSize(300);
    EXPECT_EQ(zoptions->ReadInt("VIDEO", "zTexMaxSize", 0), 300);
    EXPECT_EQ(zCTexture::s_texMaxPixelSize, 300u);
    // Removes the switch, which would otherwise hide the stored value. The huge number is then cut
    // to the renderer's limit of 2048.
    zoptions->Init("", false);
    zoptions->WriteInt("VIDEO", "zTexMaxSize", 99999999);
    zCTexture::AutoDetectRendererTexScale();
    EXPECT_EQ(zCTexture::s_texMaxPixelSize, 2048u);

    // A device limit of 16 is under the minimum of 32 and raises a fatal error.
    expectedFatals = 1;
    renderer.maxTex = 16;
    zCTexture::AutoDetectRendererTexScale();
    EXPECT_TRUE(Logged("C: maximum texture size is lower than 32."));
}

TEST_F(TextureTest, FormatFallbackChainAndScaleShifts) {
    // With a single format supported, each call shows where the chain for the wanted format ends.
    renderer.supported = {zRND_TEX_FORMAT_ARGB_1555};
    EXPECT_EQ(zCTexture::CalcNextBestTexFormat(zRND_TEX_FORMAT_DXT3), zRND_TEX_FORMAT_ARGB_1555);
    renderer.supported = {zRND_TEX_FORMAT_RGB_565};
    EXPECT_EQ(zCTexture::CalcNextBestTexFormat(zRND_TEX_FORMAT_PAL_8), zRND_TEX_FORMAT_RGB_565);
    expectedFatals = 1;
    // For DXT1 the chain finds nothing in this set: one fatal error is raised and the wanted
    // format itself comes back.
    EXPECT_EQ(zCTexture::CalcNextBestTexFormat(zRND_TEX_FORMAT_DXT1), zRND_TEX_FORMAT_DXT1);
    EXPECT_TRUE(Logged("D: no texture format found!"));

    // Results of two calls in a row with the same counter. Rows 5 and 6 switch between 1 and 0, so
    // the counter must live on between calls; the other rows repeat their value. Shift -1 is the
    // half size of row 0.
    const int rows[8][2] = {{-1, -1}, {0, 0}, {0, 0}, {1, 1}, {1, 1}, {1, 0}, {1, 0}, {8, 8}};
    for (int r = 0; r < 8; ++r) {
        int counter = 0;
        EXPECT_EQ(zCTexture::GetScaleShift(r, counter), rows[r][0]) << r;
        EXPECT_EQ(zCTexture::GetScaleShift(r, counter), rows[r][1]) << r;
    }
}

// ---- batch conversion --------------------------------------------------------------------------

TEST_F(TextureTest, BatchConversionCompilesMissingAndOlderFiles) {
    auto img = [](int, int) { return RGBA{9, 9, 9, 255}; };
    // Three states: NEW has no compiled file, OLD has one older than its source, and FRESH has one
    // newer than its source. Compiled files are 4x4, so a width of 4 afterwards means the file was
    // left alone.
    Write("TEXTURES/A/NEW.TGA", Tga24(8, 8, img));
    Write("TEXTURES/A/OLD.TGA", Tga24(16, 16, img));
    Write("TEXTURES/B/FRESH.TGA", Tga24(16, 16, img));
    WriteCompiled("OLD", zRND_TEX_FORMAT_RGB_565, 4, 4, 1);
    WriteCompiled("FRESH", zRND_TEX_FORMAT_RGB_565, 4, 4, 1);
    SetOld(root + "/TEXTURES/_COMPILED/OLD-C.TEX", 100);
    SetOld(root + "/TEXTURES/B/FRESH.TGA", 100);

    // ApplyCommandLine runs the conversion before it returns, and -ZNOTEX, which stops Load, does
    // not stop it.
    zoptions->Init("-ZTEXCONVERT -ZNOTEX -ZAUTOCONVERTDATA", false);
    zCTexture::ApplyCommandLine();
    EXPECT_FALSE(zCTexture::s_globalLoadTextures);
    EXPECT_TRUE(zCTexture::s_autoConvertData);
    EXPECT_TRUE(Logged("D: TEX: Searching texture directory for unconverted textures..."));
    EXPECT_EQ(CompiledInfo("NEW").sizeX, 8);
    EXPECT_EQ(CompiledInfo("OLD").sizeX, 16);
    EXPECT_EQ(CompiledInfo("FRESH").sizeX, 4);

    // a subdirectory only
    Write("TEXTURES/A/MORE.TGA", Tga24(8, 8, img));
    Write("TEXTURES/B/OTHER.TGA", Tga24(8, 8, img));
    // MORE is just as new as OTHER but lies in directory A, so it must stay without a compiled
    // file.
    zCTexture::ScanConvertTextures("B");
    EXPECT_TRUE(HostExists("TEXTURES/_COMPILED/OTHER-C.TEX"));
    EXPECT_FALSE(HostExists("TEXTURES/_COMPILED/MORE-C.TEX"));

    zCTextureFileHandler handler;
    zTFileFindData data;
    // Both files are turned down with 0, but in different ways: the PCX hint is collected in the
    // handler's message list, while the unknown type goes to the log.
    EXPECT_EQ(handler.HandleFile("PIC.PCX", "\\TEXTURES\\", data), 0);
    ASSERT_EQ(handler.GetMessages().GetNum(), 1);
    EXPECT_EQ(handler.GetMessages()[0], zSTRING("Attention: PCX-Files must be converted to TGA"));
    EXPECT_EQ(handler.HandleFile("PIC.BMP", "\\TEXTURES\\", data), 0);
    EXPECT_TRUE(Logged("B: SDIR: Unknown filetype. Can't handle file PIC.BMP"));
}

} // namespace

// A block-compressed texture under 4 pixels a side cannot be compiled: the default stands in and
// the log names the size as the cause, not a failed write. Other formats hold the small size.
TEST_F(TextureTest, ATextureUnderFourPixelsASideIsRefusedForItsSize) {
    Write("TEXTURES/DEFAULT.TGA", Tga24(8, 8, [](int, int) { return RGBA{0, 0, 255, 255}; }));
    // Sides are first rounded down to powers of two, 3x5 to 2x4 and 5x2 to 4x2, and the block
    // formats then refuse a side of 2. In the 16BIT directory the same 2x4 result is stored as it
    // is.
    const struct {
        const char* path;
        int w, h;
        bool alpha;
        const char* cause; // null: compiled
    } cases[] = {
        {"TINY", 3, 5, false, "its 3x5 pixels make 2x4 in DXT1, which needs sides of 4 pixels or more"},
        {"TINYA", 5, 2, true, "its 5x2 pixels make 4x2 in DXT3, which needs sides of 4 pixels or more"},
        {"16BIT/TINY16", 3, 5, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        lines.clear();
        // The directory part matters for writing the source only; textures are loaded and compiled
        // under the bare name, TINY16 for the last case.
        const std::string name = std::filesystem::path(c.path).filename().string();
        auto px = [](int, int) { return RGBA{200, 10, 10, 128}; };
        Write("TEXTURES/" + std::string(c.path) + ".TGA", c.alpha ? Tga32(c.w, c.h, px) : Tga24(c.w, c.h, px));
        zCTexture* t = Load((name + ".TGA").c_str());
        // Succeeds in all three cases, since the default texture fills in for the refused ones.
        // The widths checked below, 8 or 2, tell the two outcomes apart.
        EXPECT_EQ(t->CacheIn(-1), zRES_CACHED_IN);
        EXPECT_FALSE(Logged("failed")) << "no write was tried";
        // A refused size must leave no compiled file behind.
        EXPECT_EQ(HostExists("TEXTURES/_COMPILED/" + name + "-C.TEX"), c.cause == nullptr);
        if (c.cause) {
            EXPECT_EQ(CountLogged("D: TEX: could not compile texture \\TEXTURES\\" + name + ".TGA: " + c.cause), 1);
            EXPECT_EQ(t->GetTextureInfo().sizeX, 8) << "the default texture stands in";
        } else {
            EXPECT_EQ(t->GetTextureInfo().sizeX, 2);
            EXPECT_EQ(t->GetTextureInfo().sizeY, 4);
        }
        t->Release();
    }
}

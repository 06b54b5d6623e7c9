// Pictures in the display format: colour conversion, Targa types 1, 2 and 10 and 8-bit PCX into
// 16- and 32-bit images, sharing by name, refusal of malformed files, Save, SaveRaw and Reload.
#include "engine/window/zVideo_Win32.h"
#include "engine/base/zRandom.h"
#include "engine/ui/zGfx.h"
#include "tests/engine/ui/zViewObject_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using votest::ViewObjectTest;

using Rgb = std::array<int, 3>;

// Builds small Targa and PCX files as byte strings, writes them through the fixture, loads them
// with zCGfx and compares the pixels read back by Px with what Gfx_Col gives for the expected
// colour. The display depth and channel layout are global state that both the loader and Gfx_Col
// depend on, so Display has to run before a picture is loaded and before an expected value is
// computed. SetUp saves the Video globals and TearDown puts them back. TearDown also expects the
// picture list to be empty, so a test's pictures must be gone by then.
std::string U16(int v) {
    // The low byte goes first, as both formats store 16-bit numbers: 300 becomes the bytes 44 and
    // 1.
    return {static_cast<char>(v & 255), static_cast<char>((v >> 8) & 255)};
}

// An 18-byte Targa header.
std::string TgaHeader(int type, int w, int h, int depth, int mapType = 0, int mapLength = 0, int mapEntry = 0,
                      int idLength = 0) {
    std::string s;
    s += char(idLength);
    s += char(mapType);
    s += char(type);
    s += U16(0) + U16(mapLength) + char(mapEntry);
    s += U16(0) + U16(0) + U16(w) + U16(h);
    s += char(depth);
    // A zero descriptor byte puts the origin at the bottom left, so the first row in the file is
    // the bottom row of the picture.
    s += char(0);
    // The id field lies between header and colour map, so a loader has to skip idLength bytes
    // before it reads anything else.
    return s + std::string(std::size_t(idLength), 'i');
}

// Targa stores blue first; the casts keep only the low eight bits of each channel.
std::string Bgr(const Rgb& c) {
    return {char(c[2]), char(c[1]), char(c[0])};
}

// An 8-bit PCX of w x h with the given run-coded pixel bytes and palette entry i = (i, 2i, 3i).
std::string Pcx(int w, int h, const std::string& runs, int bitsPerPixel = 8) {
    std::string s(128, '\0');
    s[0] = 10;
    s[2] = 1;
    s[3] = char(bitsPerPixel);
    // PCX stores the last column and row, not the size: a width of 4 is written as 3, with the
    // first column left at 0.
    s.replace(8, 2, U16(w - 1));
    s.replace(10, 2, U16(h - 1));
    s[65] = 1;
    s += runs;
    // The marker byte and the 768 palette bytes form the last 769 bytes of the file, which is
    // where a reader looks for them.
    s += char(12);
    for (int i = 0; i < 256; ++i) {
        s += char(i);
        s += char((2 * i) & 255);
        s += char((3 * i) & 255);
    }
    return s;
}

struct GfxTest : ViewObjectTest {
    int saved[8];
    void SetUp() override {
        ViewObjectTest::SetUp();
        const int s[8] = {VideoRSize, VideoGSize, VideoBSize, VideoRPos, VideoGPos, VideoBPos, VideoBPP, 0};
        std::copy(s, s + 8, saved);
        Display(32);
    }
    void TearDown() override {
        VideoRSize = saved[0];
        VideoGSize = saved[1];
        VideoBSize = saved[2];
        VideoRPos = saved[3];
        VideoGPos = saved[4];
        VideoBPos = saved[5];
        VideoBPP = saved[6];
        // Pictures that are locals of the test body are already destroyed here, so anything still
        // listed was left behind.
        EXPECT_EQ(zCGfx::Gfx_List, nullptr);
        // The current palette is global too; clearing it keeps one test's palette from reaching
        // the next.
        Gfx_Setpal(nullptr);
        ViewObjectTest::TearDown();
    }
    // 32 bits: 8-8-8 at 16, 8, 0; 16 bits: 5-6-5 at 11, 5, 0.
    void Display(int bpp) {
        prec.displayBpp = bpp;
        VideoBPP = bpp;
        if (bpp == 16) {
            VideoRSize = 5, VideoGSize = 6, VideoBSize = 5, VideoRPos = 11, VideoGPos = 5, VideoBPos = 0;
        } else {
            VideoRSize = VideoGSize = VideoBSize = 8, VideoRPos = 16, VideoGPos = 8, VideoBPos = 0;
        }
    }
    // Reads one pixel as a number, lowest byte first. Rows have no padding, so at 16 bits in a
    // picture 3 wide, pixel (2, 1) starts at byte (1 * 3 + 2) * 2 = 10. The pixel size comes from
    // the current display, not from the picture, so call it at the depth the picture was loaded
    // in. It checks no bounds and needs a loaded picture.
    static std::uint32_t Px(const zCGfx& g, int x, int y) {
        const int bytes = zCGfx::DisplayBytesPerPixel();
        const std::uint8_t* p = g.GetDataPtr() + (y * g.GetSizex() + x) * bytes;
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= std::uint32_t(p[i]) << (8 * i);
        return v;
    }
};

TEST_F(GfxTest, ColourConversion) {
    Display(16);
    EXPECT_EQ(Gfx_Col(255, 255, 255), 65535);
    // The smallest step of each channel in 5-6-5: 8 >> 3 = 1 at bit 11, 4 >> 2 = 1 at bit 5 and 8
    // >> 3 = 1 at bit 0, so 2048 + 32 + 1 = 2081.
    EXPECT_EQ(Gfx_Col(8, 4, 8), 2081);
    EXPECT_EQ(Gfx_Col(GFX_RED), 0xF800);
    Display(32);
    EXPECT_EQ(Gfx_Col(1, 2, 3), 0x010203);
    EXPECT_EQ(zCGfx::DisplayDepth(), 32);
    // Halves round away from zero. Zero itself takes the subtracting branch, where -0.5 is cut to
    // 0.
    for (float v : {2.5f, -2.5f, 0.0f, 1.49f, -1.49f})
        EXPECT_EQ(rnd(v), int(v > 0 ? v + 0.5f : v - 0.5f));
    EXPECT_EQ(rnd(2.5f), 3);
    EXPECT_EQ(rnd(-2.5f), -3);
}

TEST_F(GfxTest, PaletteTablesAndNearestIndexOnEightBits) {
    // Static storage outlives the test body, so the table is still there when TearDown clears the
    // palette.
    static std::uint8_t pal[1024] = {};
    for (int i = 0; i < 256; ++i) {
        pal[i * 4] = std::uint8_t(i);
        pal[i * 4 + 1] = std::uint8_t(255 - i);
        pal[i * 4 + 2] = 16;
    }
    Gfx_Setpal(pal);
    // The 16-bit table is 5-5-5 whatever the display layout: entry 100 is (100, 155, 16), giving
    // 12 * 1024 + 19 * 32 + 2 = 12898.
    EXPECT_EQ(Gfx_Pal8to16[100], (100 / 8) * 1024 + (155 / 8) * 32 + 16 / 8);
    EXPECT_EQ(Pal8to24[100], 100 * 65536 + 155 * 256 + 16);
    prec.displayBpp = 8;
    EXPECT_EQ(Gfx_Col(100, 155, 16), 100);
    // Entry 0 matches this colour exactly, yet the search starts at 10; in the same way entry 255
    // gives way to 245 below.
    EXPECT_EQ(Gfx_Col(0, 255, 16), 10); // nearest within 10..245
    EXPECT_EQ(Gfx_Col(255, 0, 16), 245);
}

TEST_F(GfxTest, TrueColourRowsComeBottomUp) {
    for (int bpp : {16, 32}) {
        SCOPED_TRACE(bpp);
        Display(bpp);
        // The callback's y counts rows in file order, so the red row 0 ends up at the bottom of
        // the loaded picture.
        Write("RB.TGA", Tga24(3, 2, [](int, int y) { return y == 0 ? Rgb{255, 0, 0} : Rgb{0, 0, 255}; }));
        zCGfx g("rb.tga");
        ASSERT_NE(g.GetGfx(), nullptr);
        EXPECT_EQ(g.GetSizex(), 3);
        EXPECT_EQ(g.GetSizey(), 2);
        EXPECT_EQ(g.GetGfx()->bpp, bpp);
        EXPECT_EQ(*g.GetGfx()->name, "RB.TGA");
        EXPECT_EQ(Px(g, 0, 0), std::uint32_t(Gfx_Col(0, 0, 255)));
        EXPECT_EQ(Px(g, 2, 1), std::uint32_t(Gfx_Col(255, 0, 0)));
        EXPECT_EQ(g.GetPixel(0, 0), bpp == 16 ? 0x001F : 0); // 16-bit reads only
    }
}

TEST_F(GfxTest, SixteenAndThirtyTwoBitPixels) {
    // The pixels are 5-5-5 with red at bit 10. The second one sets bit 15, which belongs to no
    // channel.
    std::string t16 = TgaHeader(2, 2, 1, 16) + U16((31 << 10) | (1 << 5)) + U16(0x8000 | 7);
    std::string t32 = TgaHeader(2, 1, 1, 32) + Bgr({9, 8, 7}) + char(0);
    Write("T16.TGA", t16);
    Write("T32.TGA", t32);
    zCGfx a("T16.TGA"), b("T32.TGA");
    ASSERT_NE(a.GetGfx(), nullptr);
    ASSERT_NE(b.GetGfx(), nullptr);
    // Five-bit channels widen by a shift of three with zeros below: 31 becomes 248, not 255, and 1
    // becomes 8.
    EXPECT_EQ(Px(a, 0, 0), std::uint32_t(Gfx_Col(248, 8, 0)));
    EXPECT_EQ(Px(a, 1, 0), std::uint32_t(Gfx_Col(0, 0, 56))); // bit 15 ignored
    EXPECT_EQ(Px(b, 0, 0), std::uint32_t(Gfx_Col(9, 8, 7)));
}

TEST_F(GfxTest, ColourMappedTarga) {
    // Three map entries of 24 bits, preceded by five id bytes: if the loader did not skip the id,
    // every map colour would be wrong.
    std::string t = TgaHeader(1, 2, 2, 8, 1, 3, 24, 5);
    t += Bgr({10, 0, 0}) + Bgr({0, 20, 0}) + Bgr({0, 0, 30});
    // The list form keeps the zero bytes, which a string literal would end at. Indices 0, 1 are
    // the bottom row and 2, 0 the top one.
    t += std::string{0, 1, 2, 0};
    Write("MAP.TGA", t);
    zCGfx g("MAP.TGA");
    ASSERT_NE(g.GetGfx(), nullptr);
    EXPECT_EQ(Px(g, 0, 1), std::uint32_t(Gfx_Col(10, 0, 0))); // first file row is the last
    EXPECT_EQ(Px(g, 1, 1), std::uint32_t(Gfx_Col(0, 20, 0)));
    EXPECT_EQ(Px(g, 0, 0), std::uint32_t(Gfx_Col(0, 0, 30)));
}

TEST_F(GfxTest, RunLengthPackets) {
    // 12 x 1: 0x85 -> six equal pixels, 0x05 -> six literal pixels.
    std::string t = TgaHeader(10, 12, 1, 24) + char(0x85) + Bgr({1, 2, 3}) + char(0x05);
    // Each literal pixel differs, so a loader that repeated the first one, or was off by one in
    // the packet length, would show.
    for (int i = 0; i < 6; ++i)
        t += Bgr({i, i, i});
    Write("RLE.TGA", t);
    zCGfx g("RLE.TGA");
    ASSERT_NE(g.GetGfx(), nullptr);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(Px(g, x, 0), std::uint32_t(Gfx_Col(1, 2, 3)));
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(Px(g, 6 + x, 0), std::uint32_t(Gfx_Col(x, x, x)));
    // A run longer than the image is cut at its end.
    Write("RUN.TGA", TgaHeader(10, 2, 2, 32) + char(0xFF) + Bgr({5, 5, 5}) + char(0));
    // 0xFF announces 128 equal pixels for a picture of 4, so writing must stop after the fourth
    // while the file still counts as valid.
    zCGfx r("RUN.TGA");
    ASSERT_NE(r.GetGfx(), nullptr);
    EXPECT_EQ(Px(r, 1, 1), std::uint32_t(Gfx_Col(5, 5, 5)));
}

TEST_F(GfxTest, PcxIndexZeroIsBlackAndPaletteBecomesCurrent) {
    for (int bpp : {16, 32}) {
        SCOPED_TRACE(bpp);
        Display(bpp);
        // 4 x 2: run of three index 0, one index 5, then a run of four index 200.
        Write("P.PCX", Pcx(4, 2, std::string{char(0xC3), 0, 5, char(0xC4), char(200)}));
        // A byte with its two top bits set is a run count in the low six: 0xC3 is 3 and 0xC4 is 4.
        // Index 5 may stand alone, but 200 is above 0xBF and can only appear as the value of a
        // run.
        zCGfx g("p.pcx");
        ASSERT_NE(g.GetGfx(), nullptr);
        EXPECT_EQ(Px(g, 0, 0), 0u);
        EXPECT_EQ(Px(g, 3, 0), std::uint32_t(Gfx_Col(5, 10, 15)));
        EXPECT_EQ(Px(g, 3, 1), std::uint32_t(Gfx_Col(200, 400 & 255, 600 & 255))); // rows top first
        ASSERT_NE(Gfx_pal, nullptr);
        // Loading a PCX also rebuilds the conversion tables from its palette; entry 5 is (5, 10,
        // 15).
        EXPECT_EQ(Pal8to24[5], 5 * 65536 + 10 * 256 + 15);
    }
}

TEST_F(GfxTest, SharedByNameWhateverTheCase) {
    Write("HELP.TGA", Tga24(2, 2, [](int, int) { return Rgb{1, 1, 1}; }));
    // Held by pointer so that the first picture can be destroyed while the second still uses the
    // shared record.
    auto a = std::make_unique<zCGfx>("help.tga");
    auto b = std::make_unique<zCGfx>("HELP.TGA");
    ASSERT_NE(a->GetGfx(), nullptr);
    EXPECT_EQ(a->GetGfx(), b->GetGfx());
    EXPECT_EQ(a->GetGfx()->refcount, 2);
    // The list holds the pictures, not the records, and the newest one is at its head.
    EXPECT_EQ(zCGfx::Gfx_List, b.get());
    // Dropping one user only lowers the count; the pixels stay until the last one goes.
    a.reset();
    EXPECT_EQ(b->GetGfx()->refcount, 1);
    EXPECT_EQ(b->GetSizex(), 2);
    EXPECT_EQ(zCGfx::Gfx_List, b.get());
}

TEST_F(GfxTest, MalformedFilesRefusedWithError) {
    const std::string good = Tga24(2, 2, [](int, int) { return Rgb{1, 1, 1}; });
    // Two map entries make 0 and 1 the valid indices; BADIDX.TGA below uses 2.
    const std::string map = TgaHeader(1, 2, 1, 8, 1, 2, 24) + Bgr({1, 1, 1}) + Bgr({2, 2, 2});
    const std::string pcx = Pcx(4, 2, std::string{char(0xC8), 1});
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Each entry breaks one rule. MAPCUT.TGA promises 200 entries of 3 bytes and has 3 bytes.
    // RLECUT.TGA gives a run of two pixels, then announces 128 literal pixels and holds one.
    // HUGE.TGA declares about 17 GB of pixels but supplies a single run of 128. PCXCUT.PCX covers
    // 8 of its 1600 pixels.
    const Case cases[] = {
        {"SHORT.TGA", good.substr(0, 10)},
        {"NOID.TGA", TgaHeader(2, 1, 1, 24).substr(0, 18).replace(0, 1, 1, char(40))},
        {"TRUNC.TGA", good.substr(0, good.size() - 1)},
        {"TYPE3.TGA", TgaHeader(3, 1, 1, 8) + "x"},
        {"DEPTH8.TGA", TgaHeader(2, 1, 1, 8) + "x"},
        {"MAP16.TGA", TgaHeader(1, 1, 1, 8, 1, 1, 16) + "xx" + "\0"},
        {"BADIDX.TGA", map + std::string{0, 2}},
        {"MAPCUT.TGA", TgaHeader(1, 1, 1, 8, 1, 200, 24) + "abc"},
        {"RLECUT.TGA", TgaHeader(10, 4, 4, 24) + char(0x81) + Bgr({1, 1, 1}) + char(0x7F) + "abc"},
        {"HUGE.TGA", TgaHeader(10, 65535, 65535, 32) + char(0xFF) + "abcd"},
        {"SHORT.PCX", pcx.substr(0, 500)},
        {"FOURBIT.PCX", Pcx(4, 2, std::string{char(0xC8), 1}, 4)},
        {"PCXCUT.PCX", Pcx(40, 40, std::string{char(0xC8), 1})},
        {"EMPTY.TGA", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, c.bytes);
        // Cleared for each case, so that an earlier failure's messages cannot satisfy the checks
        // below.
        lines.clear();
        zCGfx g(c.name);
        // A refused picture remains a valid object without a record: its sizes read 0 and its data
        // is null.
        EXPECT_EQ(g.GetGfx(), nullptr);
        EXPECT_EQ(g.GetSizex(), 0);
        EXPECT_EQ(g.GetDataPtr(), nullptr);
        EXPECT_TRUE(Logged("U:(zGrafix) Failed."));
        EXPECT_TRUE(Logged("zGrafix") || Logged("GFX"));
    }
    zCGfx missing("NOTHERE.TGA");
    EXPECT_TRUE(Logged("U: (zGrafix) File NOTHERE.TGA not found."));
    zCGfx missingPcx("NOTHERE.PCX");
    EXPECT_TRUE(Logged("U: GFX: File NOTHERE.PCX not found."));
    zCGfx other("PICTURE.BMP");
    EXPECT_EQ(other.GetGfx(), nullptr);
    // Three failed pictures are still alive here, so an empty list shows that failures are not
    // linked in.
    EXPECT_EQ(zCGfx::Gfx_List, nullptr);
}

TEST_F(GfxTest, SaveRoundTripsAtThirtyTwoBits) {
    Write("SRC.TGA", Tga24(3, 2, [](int x, int y) { return Rgb{x * 40, y * 90, 7}; }));
    zCGfx g("SRC.TGA");
    ASSERT_NE(g.GetGfx(), nullptr);
    ASSERT_EQ(g.Save("OUT.TGA"), 1);
    const std::string out = Read("OUT.TGA");
    ASSERT_EQ(out.size(), 18u + 3 * 2 * 4);
    EXPECT_EQ(out[2], 2);
    EXPECT_EQ(out[16], 32);
    zCGfx back("OUT.TGA");
    ASSERT_NE(back.GetGfx(), nullptr);
    // Six pixels of 4 bytes. The explicit length makes the comparison run past zero bytes and take
    // in the fourth byte of each pixel.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back.GetDataPtr()), 24),
              std::string(reinterpret_cast<char*>(g.GetDataPtr()), 24));
    // Only 32-bit images are saved.
    Display(16);
    zCGfx blank(2, 2);
    EXPECT_EQ(blank.Save("NO.TGA"), 0);
    EXPECT_TRUE(Logged("U:zGrafix: Save TGA only in 32bpp mode !"));
    EXPECT_FALSE(HostExists("NO.TGA"));
}

TEST_F(GfxTest, SaveRawAndGetPixelStayInsideTheData) {
    zCGfx wide(3, 2); // 32 bits: 24 bytes
    ASSERT_EQ(wide.SaveRaw("W.RAW"), 1);
    // The raw file holds two bytes per pixel at either depth: 3 * 2 * 2 = 12, only half of the 24
    // bytes in memory here.
    EXPECT_EQ(Read("W.RAW").size(), 12u);
    EXPECT_EQ(wide.GetPixel(1, 1), 0);
    Display(16);
    zCGfx narrow(3, 2);
    // Pixel (2, 1) has index 5, so its bytes are 10 and 11, the last two of the image, low byte
    // first.
    narrow.GetDataPtr()[(1 * 3 + 2) * 2] = 0x34;
    narrow.GetDataPtr()[(1 * 3 + 2) * 2 + 1] = 0x12;
    EXPECT_EQ(narrow.GetPixel(2, 1), 0x1234);
    // Unchecked, (3, 1) would be index 6 and read just past the 12 bytes, and (-1, 0) just before
    // them.
    EXPECT_EQ(narrow.GetPixel(3, 1), 0);
    EXPECT_EQ(narrow.GetPixel(-1, 0), 0);
    ASSERT_EQ(narrow.SaveRaw("N.RAW"), 1);
    EXPECT_EQ(Read("N.RAW").size(), 12u);
    EXPECT_EQ(*narrow.GetGfx()->name, zSTRING(zCGfx::gfxcount) + "..");
    EXPECT_EQ(zCGfx::Gfx_List, nullptr); // blank images are not listed
}

TEST_F(GfxTest, ReloadConvertsToNewDepthOnceAndDropsUnloadable) {
    Display(16);
    Write("R.TGA", Tga24(2, 1, [](int, int) { return Rgb{255, 255, 255}; }));
    Write("GONE.TGA", Tga24(1, 1, [](int, int) { return Rgb{1, 1, 1}; }));
    zCGfx a("R.TGA"), b("R.TGA"), gone("GONE.TGA");
    EXPECT_EQ(Px(a, 0, 0), 0xFFFFu);
    std::filesystem::remove(std::filesystem::path(root) / "GONE.TGA");
    // The file was removed behind the engine's back, so the cached directory listing has to be
    // dropped for the lookup to see that.
    zFILE::FlushDirectoryCache();
    // Changing the display does not touch loaded pictures; Reload below converts them, so it must
    // come after.
    Display(32);
    lines.clear();
    zCGfx::Reload();
    EXPECT_EQ(CountLogged("Loading Gfx : R.TGA"), 1); // the shared record once
    EXPECT_EQ(a.GetGfx()->bpp, 32);
    EXPECT_EQ(b.GetDataPtr(), a.GetDataPtr());
    EXPECT_EQ(Px(a, 1, 0), 0xFFFFFFu);
    // The picture object survives a failed reload, but without data or size, so holders have to
    // check again after Reload.
    EXPECT_EQ(gone.GetDataPtr(), nullptr);
    EXPECT_EQ(gone.GetSizex(), 0);
}

// Damaged copies of valid pictures (bytes changed, files cut short) either load with their
// declared size or are refused; they never read or write outside their buffers.
TEST_F(GfxTest, DamagedPicturesNeverOverrun) {
    // Each round codes 8 + 4 = 12 pixels, so from the second round on runs cross row ends, and the
    // eight rounds give 96 pixels for a picture of 64.
    std::string rle = TgaHeader(10, 8, 8, 24);
    for (int i = 0; i < 8; ++i)
        rle += char(0x87) + Bgr({i, 2 * i, 3 * i}) + char(0x03) + Bgr({1, 2, 3}) + Bgr({4, 5, 6}) +
               Bgr({7, 8, 9}) + Bgr({9, 9, 9});
    std::string mapped = TgaHeader(1, 4, 4, 8, 1, 4, 24);
    for (int i = 0; i < 4; ++i)
        mapped += Bgr({i * 60, 0, 0});
    for (int i = 0; i < 16; ++i)
        mapped += char(i % 4);
    std::string runs;
    for (int i = 0; i < 8; ++i)
        runs += std::string{char(0xC4), char(i + 1)};
    const std::pair<const char*, std::string> sources[] = {
        {"D.TGA", Tga24(4, 4,
                        [](int x, int y) {
                            return Rgb{x * 60, y * 60, 9};
                        })},
        {"D.TGA", rle},
        {"D.TGA", mapped},
        {"D.PCX", Pcx(8, 4, runs)},
    };
    // A fixed seed repeats the same damage on each run, so a failure can be reproduced.
    zSRand(42);
    for (int bpp : {16, 32}) {
        Display(bpp);
        for (const auto& [name, bytes] : sources) {
            for (int round = 0; round < 150; ++round) {
                std::string d = bytes;
                if (round % 3 == 0) {
                    // The remainder is below the old size, so the file always loses at least one
                    // byte and may become empty.
                    d.resize(std::size_t(zRand()) % d.size());
                } else {
                    // Changes one to four bytes; the same position may be hit twice.
                    for (int k = 0; k < 1 + round % 4; ++k)
                        d[std::size_t(zRand()) % d.size()] = char(zRand() & 255);
                }
                Write(name, d);
                // Destroyed at the end of each round. If it lived on, the next load under the same
                // name would share its record and never read the new file.
                zCGfx g(name);
                if (g.GetGfx()) {
                    const std::size_t n = std::size_t(g.GetSizex()) * std::size_t(g.GetSizey());
                    std::uint32_t sum = 0;
                    // Touches every byte the declared size promises, so a memory checker notices a
                    // buffer smaller than that.
                    for (std::size_t i = 0; i < n * std::size_t(zCGfx::DisplayBytesPerPixel()); ++i)
                        sum += g.GetDataPtr()[i];
                    (void)sum;
                    // The sizes come from 16-bit header fields; PCX can reach 65535 - 0 + 1 =
                    // 65536 a side.
                    EXPECT_LE(n, std::size_t(65536) * 65536);
                }
            }
        }
    }
    EXPECT_EQ(fatals, 0);
}

} // namespace

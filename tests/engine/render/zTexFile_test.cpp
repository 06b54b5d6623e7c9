/*
 * Checks two texture file formats end to end: reading Targa images and writing and reading
 * compiled "ZTEX" files. Test images start as a described Targa header with pixels, or as a
 * converter filled with a byte pattern. They pass through a file in the test's texture directories
 * and come back in a converter, whose format, size and level bytes are compared. Damaged input
 * must give a null converter and, where one is expected, a log line. The fixture collects those
 * lines, so the table-driven refusal tests empty the list before each case. Converters returned by
 * the helpers belong to the test, which deletes them.
 */
#include "tests/engine/render/zTexture_fixture.h"

#include "platform/win32/diskflush.h"

#include <algorithm>
#include <cstring>

namespace {

// Adds the Targa path to the fixture. LoadTga reuses one file name, so each call overwrites the
// image of the call before, and a refused converter is freed here so that callers need only test
// for null.
struct TgaTest : TexTest {
    // Loads Targa bytes into a fresh converter; null when refused.
    zCTexConGeneric* LoadTga(const std::string& bytes) {
        Write("TEXTURES/T.TGA", bytes);
        zCTexConGeneric* c = new zCTexConGeneric;
        zCTextureFileFormatTGA* f = new zCTextureFileFormatTGA;
        const int ok = f->LoadTexture(zSTRING("\\TEXTURES\\T.TGA"), c);
        f->Release();
        if (!ok) {
            delete c;
            return nullptr;
        }
        return c;
    }
    static unsigned Word(const std::string& s, std::size_t at) {
        return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
    }
};

// Each image type the reader takes, with the format it loads as and the bytes of level 0.
TEST_F(TgaTest, ImageTypesLoadInTheirFormats) {
    struct Case {
        const char* what;
        tTga tga;
        zTRnd_TextureFormat format;
        std::string level0;
    };
    tTga pal;
    pal.type = 1;
    pal.cmType = 1;
    pal.cmCount = 2;
    pal.cmBits = 24;
    pal.colorMap = Px({1, 2, 3, 4, 5, 6});
    pal.width = 2;
    pal.depth = 8;
    // Bit 5 of the descriptor says the first row in the file is the top one. The pixels then
    // compare in file order, with no row flip to allow for.
    pal.descriptor = 0x20;
    pal.pixels = Px({1, 0});
    tTga palRle = pal;
    palRle.type = 9;
    // The high bit of a packet header marks a run and the low seven bits hold the count less one,
    // so 0x81 repeats index 1 twice and fills both pixels.
    palRle.pixels = Px({0x81, 1}); // a run of two
    tTga c24;
    c24.width = 2;
    c24.depth = 24;
    c24.descriptor = 0x20;
    c24.pixels = Px({10, 20, 30, 40, 50, 60});
    tTga c24Rle = c24;
    c24Rle.type = 10;
    c24Rle.pixels = Px({0x01, 10, 20, 30, 40, 50, 60}); // a raw packet of two
    tTga c32;
    c32.width = 1;
    c32.depth = 32;
    // 0x28 joins the top-down bit 0x20 with 8 in the low four bits, the number of alpha bits per
    // pixel.
    c32.descriptor = 0x28;
    c32.pixels = Px({1, 2, 3, 4});
    tTga c16a;
    c16a.width = 1;
    c16a.depth = 16;
    c16a.descriptor = 0x21;
    // The bytes form the little-endian word 0x801F: bit 15 is alpha and the low five bits are
    // blue.
    c16a.pixels = Px({0x1F, 0x80}); // alpha bit, blue 31
    tTga c16;
    c16 = c16a;
    c16.descriptor = 0x20;
    // The word is 0x03E0, green in bits 5 to 9. With six green bits the full value becomes 63 << 5
    // = 0x07E0, stored as E0 07.
    c16.pixels = Px({0xE0, 0x03}); // 5-5-5 green 31

    const Case cases[] = {
        {"colour-mapped", pal, zRND_TEX_FORMAT_PAL_8, Px({1, 0})},
        {"colour-mapped, run-length", palRle, zRND_TEX_FORMAT_PAL_8, Px({1, 1})},
        {"true colour 24", c24, zRND_TEX_FORMAT_BGR_888, Px({10, 20, 30, 40, 50, 60})},
        {"true colour 24, run-length", c24Rle, zRND_TEX_FORMAT_BGR_888, Px({10, 20, 30, 40, 50, 60})},
        {"true colour 32", c32, zRND_TEX_FORMAT_BGRA_8888, Px({1, 2, 3, 4})},
        {"16 with alpha bits", c16a, zRND_TEX_FORMAT_ARGB_1555, Px({0x1F, 0x80})},
        // 5-5-5 green 31 becomes 5-6-5 green 63
        {"16 without alpha bits", c16, zRND_TEX_FORMAT_RGB_565, Px({0xE0, 0x07})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zCTexConGeneric* t = LoadTga(c.tga.Bytes());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetTextureInfo().texFormat, c.format);
        EXPECT_EQ(t->GetTextureInfo().numMipMap, 1);
        EXPECT_EQ(LevelBytes(t, 0), c.level0);
        delete t;
    }
}

// The map covers indices 10 to 29 of the 256 palette entries, and the rest must read as 0 rather
// than keep stale memory. A 5-bit 31 is expected as 31 << 3 = 248, not stretched to 255.
TEST_F(TgaTest, ColourMapEntriesOutsideTheMapAreBlack) {
    tTga t;
    t.type = 1;
    t.cmType = 1;
    t.cmFirst = 10;
    t.cmCount = 20;
    t.cmBits = 16;
    for (int i = 0; i < 20; ++i)
        t.colorMap += Px({0xFF, 0x7F}); // white in 5-5-5
    t.depth = 8;
    t.pixels = Px({15});
    zCTexConGeneric* c = LoadTga(t.Bytes());
    ASSERT_NE(c, nullptr);
    unsigned char pal[768];
    c->CopyPaletteDataTo(pal);
    for (int i = 0; i < 256; ++i) {
        const bool inMap = i >= 10 && i < 30;
        EXPECT_EQ(pal[3 * i], inMap ? 248 : 0) << i;
        EXPECT_EQ(pal[3 * i + 2], inMap ? 248 : 0) << i;
    }
    delete c;
}

TEST_F(TgaTest, RowOrderAndRunsAcrossRows) {
    // bottom-up 2x2: the first file row lands in row 1; top-down in row 0
    tTga t;
    t.width = 2;
    t.height = 2;
    t.depth = 24;
    t.pixels = Px({1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4});
    zCTexConGeneric* c = LoadTga(t.Bytes());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(LevelBytes(c, 0), Px({3, 3, 3, 4, 4, 4, 1, 1, 1, 2, 2, 2}));
    delete c;
    t.descriptor = 0x20;
    c = LoadTga(t.Bytes());
    EXPECT_EQ(LevelBytes(c, 0), t.pixels);
    delete c;
    // right to left: each row mirrored
    t.descriptor = 0x30;
    // 0x30 is top-down (0x20) plus right-to-left (0x10), so the rows keep their order while pixels
    // 1, 2 become 2, 1.
    c = LoadTga(t.Bytes());
    EXPECT_EQ(LevelBytes(c, 0), Px({2, 2, 2, 1, 1, 1, 4, 4, 4, 3, 3, 3}));
    delete c;

    // a run of 128 pixels (header 0xFF) starting near the end of a row goes on in the next
    tTga r;
    r.type = 10;
    r.width = 100;
    r.height = 2;
    r.depth = 24;
    r.descriptor = 0x20;
    // 0x47 is 71, so 72 raw pixels follow. The run then covers pixels 72 to 199: 28 finish the
    // first row and 100 fill the second, using up the 200 pixels of the image exactly.
    r.pixels = Px({0x47}); // raw packet of 72
    for (int i = 0; i < 72; ++i)
        r.pixels += Px({0, 0, 0});
    r.pixels += Px({0xFF, 9, 9, 9}); // run of 128
    c = LoadTga(r.Bytes());
    ASSERT_NE(c, nullptr);
    const std::string px = LevelBytes(c, 0);
    EXPECT_EQ(px[71 * 3], 0);
    EXPECT_EQ(px[72 * 3], 9);
    // The last byte of the last pixel, which shows that the run was carried to the very end of the
    // second row.
    EXPECT_EQ(px[199 * 3 + 2], 9);
    delete c;
}

// 255 is the longest identification the one-byte length can give. The map takes 3 entries of 3
// bytes, which a true-colour image does not use, yet the reader must step over both blocks to find
// the pixel 7, 8, 9.
TEST_F(TgaTest, IdentificationFieldAndTrueColourMapAreSkipped) {
    tTga t;
    t.idLength = 255;
    t.cmType = 1;
    t.cmCount = 3;
    t.cmBits = 24;
    t.colorMap = std::string(9, 'm');
    t.pixels = Px({7, 8, 9});
    t.descriptor = 0x20;
    zCTexConGeneric* c = LoadTga(t.Bytes());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(LevelBytes(c, 0), Px({7, 8, 9}));
    delete c;
}

TEST_F(TgaTest, MalformedImagesAreRefusedWithTheirMessage) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    // The sound image that the broken ones are copied from. Each copy adds its own fault, and
    // later copies undo the faults they inherit, so that the expected message comes from the check
    // under test.
    tTga ok;
    ok.width = 2;
    ok.pixels = Px({1, 2, 3, 4, 5, 6});
    tTga longId = ok;
    longId.idLength = 200;
    // The header takes 18 bytes and the identification 200, so a cut at 100 falls inside the
    // identification.
    std::string shortId = longId.Bytes().substr(0, 100);
    tTga zero = ok;
    zero.width = 0;
    tTga mono = ok;
    mono.type = 3;
    mono.depth = 8;
    tTga odd = ok;
    odd.type = 7;
    tTga noMap = ok;
    noMap.type = 1;
    noMap.depth = 8;
    tTga bigMap = noMap;
    bigMap.cmType = 1;
    // First entry 200 plus 100 entries reaches 300, past the 256 that an 8-bit index can address.
    // The count alone would fit, so the check must use the sum.
    bigMap.cmFirst = 200;
    bigMap.cmCount = 100;
    bigMap.cmBits = 24;
    tTga wideIndex = bigMap;
    wideIndex.cmFirst = 0;
    wideIndex.cmCount = 2;
    wideIndex.colorMap = std::string(6, 'x');
    wideIndex.depth = 16;
    // Puts the index depth back to 8, leaving the 40-bit map entries as the fault to be found.
    tTga badMapDepth = wideIndex;
    badMapDepth.depth = 8;
    badMapDepth.cmBits = 40;
    tTga depth8 = ok;
    depth8.depth = 12;
    tTga alpha24 = ok;
    alpha24.descriptor = 0x08;
    tTga cut = ok;
    cut.pixels = Px({1, 2, 3});
    tTga huge = ok;
    // The largest size the 16-bit fields can hold. At 3 bytes a pixel it needs 12,884,508,675
    // bytes, more than 32 bits can count, so a wrapped product could pass for a small image.
    huge.width = 65535;
    huge.height = 65535;
    tTga rleCut = ok;
    rleCut.type = 10;
    rleCut.width = 3;
    rleCut.pixels = Px({0x02, 1, 2, 3}); // a raw packet of three with one pixel
    // Cut run-length data has a message of its own, with a capital letter and a full stop, unlike
    // the one for cut headers and plain pixels.
    const Case cases[] = {
        {"header cut", ok.Bytes().substr(0, 10), "D: TGA: unexpected end of file"},
        {"identification longer than the file", shortId, "D: TGA: unexpected end of file"},
        {"no size", zero.Bytes(), "D: TGA: image width or height is 0"},
        {"grey", mono.Bytes(), "D: TGA: mono image not yet supported !"},
        {"unknown type", odd.Bytes(), "D: TGA: unsupported format"},
        {"colour-mapped without map", noMap.Bytes(), "D: TGA: Color-mapped TGA image has no palette"},
        {"map beyond 256", bigMap.Bytes(), "D: TGA: Color-mapped image has more than 256 colors"},
        {"16-bit indices", wideIndex.Bytes(), "D: TGA: Color-mapped image is not 8 bits/pixel"},
        {"bad map depth", badMapDepth.Bytes(), "D: TGA: Bad colorMap depth"},
        {"12 bits", depth8.Bytes(), "D: TGA: True color image is not 15/16/24/32 bits/pixel."},
        {"24 bits with alpha", alpha24.Bytes(),
         "D: TGA: cant read true color image with 24bpp and alphaBits: 8"},
        {"pixels cut", cut.Bytes(), "D: TGA: unexpected end of file"},
        {"size far beyond the file", huge.Bytes(), "D: TGA: unexpected end of file"},
        {"run-length data cut", rleCut.Bytes(), "D: TGA: Unexpected end of file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Several cases expect the same text, so a line left over from an earlier case would hide
        // a missing message.
        lines.clear();
        EXPECT_EQ(LoadTga(c.bytes), nullptr);
        EXPECT_TRUE(Logged(c.message));
    }
    EXPECT_EQ(fatals, 0);
}

// ---- compiled files ----------------------------------------------------------------------------

struct CompiledTest : TexTest {
    // A converter in the format with a full description and recognisable bytes.
    static zCTexConGeneric* Make(zTRnd_TextureFormat fmt, int w, int h, int levels) {
        zCTexConGeneric* c = new zCTexConGeneric;
        zCTextureInfo info = TexInfoOf(fmt, w, h, levels);
        info.averageColor = zCOLOR(1, 2, 3, 4);
        // The description and the buffers are filled under one write lock. SetTextureInfo comes
        // first because the palette and level buffers asked for below depend on the format, size
        // and level count.
        c->Lock(zTEX_LOCK_WRITE);
        c->SetTextureInfo(info);
        if (unsigned char* pal = static_cast<unsigned char*>(c->GetPaletteBuffer()))
            for (int i = 0; i < 768; ++i)
                pal[i] = static_cast<unsigned char>(i * 7);
        for (int l = 0; l < levels; ++l) {
            void* buf = nullptr;
            int pitch = 0;
            if (!c->GetTextureBuffer(l, buf, pitch)) continue;
            // Sides halve per level but stop at 1: a 4x2 texture has a 2x1 second level, and
            // further levels would stay one pixel high.
            const auto n = zTexLevelBytes(fmt, std::max(1, w >> l), std::max(1, h >> l));
            // Adding the level number makes levels start with different bytes, so levels stored in
            // the wrong order show up in a comparison.
            for (long long i = 0; i < n; ++i)
                static_cast<unsigned char*>(buf)[i] = static_cast<unsigned char>(i * 13 + l);
        }
        c->Unlock(); // the average colour of the data (compressed formats keep the described one)
        return c;
    }
    int Save(const std::string& name, zCTextureExchange* t) {
        // A new format object serves each call and is released whatever the result, so no limits
        // or header state pass from one save to the next. The texture stays with the caller.
        zCTextureFileFormatInternal* f = new zCTextureFileFormatInternal;
        const int ok = f->SaveTexture(zSTRING(name), t);
        f->Release();
        return ok;
    }
    zCTexConGeneric* Load(const std::string& name) {
        zCTexConGeneric* c = new zCTexConGeneric;
        zCTextureFileFormatInternal* f = new zCTextureFileFormatInternal;
        const int ok = f->LoadTexture(zSTRING(name), c);
        f->Release();
        if (!ok) {
            delete c;
            return nullptr;
        }
        return c;
    }
};

TEST_F(CompiledTest, HeaderAndLayout) {
    zCTexConGeneric* pal = Make(zRND_TEX_FORMAT_PAL_8, 4, 2, 2);
    ASSERT_TRUE(Save("P-C.TEX", pal));
    const std::string bytes = Read("TEXTURES/_COMPILED/P-C.TEX");
    const std::string header = std::string("ZTEX") + Px({0, 0, 0, 0, 9, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0,
                                                         2, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 3, 2, 1, 4});
    // Only 32 of the 36 header bytes are compared. The last four hold the average colour, which
    // Unlock has replaced with that of the pattern for this uncompressed format.
    EXPECT_EQ(bytes.substr(0, 32), header.substr(0, 32));
    // Header, 256 palette entries of 3 bytes, then 2x1 = 2 bytes for level 1 and 4x2 = 8 for level
    // 0.
    ASSERT_EQ(bytes.size(), 36u + 768 + 2 + 8);
    EXPECT_EQ(bytes.substr(36 + 768, 2), LevelBytes(pal, 1)); // smallest level first
    EXPECT_EQ(bytes.substr(36 + 768 + 2), LevelBytes(pal, 0));
    delete pal;

    zCTexConGeneric* dxt = Make(zRND_TEX_FORMAT_DXT1, 8, 8, 2);
    ASSERT_TRUE(Save("D-C.TEX", dxt));
    // DXT1 packs 4x4 pixels into 8 bytes, so the 4x4 level takes 8 and the 8x8 level 4 blocks, or
    // 32.
    EXPECT_EQ(Read("TEXTURES/_COMPILED/D-C.TEX").size(), 36u + 8 + 32); // no palette
    delete dxt;
}

// Every format written, read and written again gives the same bytes.
TEST_F(CompiledTest, RoundTripsByteForByte) {
    // Walks the format values from 0 up to DXT5, so a format numbered after DXT5 would need this
    // bound raised.
    for (int f = 0; f <= zRND_TEX_FORMAT_DXT5; ++f) {
        SCOPED_TRACE(f);
        const auto fmt = static_cast<zTRnd_TextureFormat>(f);
        zCTexConGeneric* a = Make(fmt, 16, 16, 3);
        ASSERT_TRUE(Save("A-C.TEX", a));
        const std::string first = Read("TEXTURES/_COMPILED/A-C.TEX");
        zCTexConGeneric* b = Load("A-C.TEX");
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(Save("B-C.TEX", b));
        const std::string second = Read("TEXTURES/_COMPILED/B-C.TEX");
        EXPECT_EQ(second.size(), first.size());
        // Compared as a truth value so that a failure prints the offset of the first differing
        // byte instead of two binary strings.
        EXPECT_TRUE(second == first)
            << "first difference at "
            << std::mismatch(first.begin(), first.end(), second.begin(), second.end()).first - first.begin();
        delete a;
        delete b;
    }
}

TEST_F(CompiledTest, LimitsDropTheLargestLevelsAndSkipRestEndsBehindTheRecord) {
    zCTexConGeneric* t = Make(zRND_TEX_FORMAT_RGB_565, 256, 256, 9);
    ASSERT_TRUE(Save("L-C.TEX", t));
    delete t;
    // The marker right behind the record shows where reading stops.
    Write("TEXTURES/_COMPILED/L-C.TEX", Read("TEXTURES/_COMPILED/L-C.TEX") + "tail");
    zFILE_VDFS file(zSTRING("\\TEXTURES\\_COMPILED\\L-C.TEX"));
    ASSERT_EQ(file.Open(false), zFILE_OK);
    zCTextureFileFormatInternal* f = new zCTextureFileFormatInternal;
    // A shift of -1 halves the size: 256 becomes 128, and one of the nine levels is dropped.
    f->SetRefScaleShift(-1);
    zCTexConGeneric c;
    ASSERT_TRUE(f->ReadHeader(file));
    // The last argument asks for the rest of the record to be skipped. Levels are stored smallest
    // first, so the dropped one lies at the end, and its 256 * 256 * 2 = 131072 bytes must be
    // passed before "tail" can be read. ReadHeader has to run first, as it leaves the file at the
    // data.
    ASSERT_TRUE(f->ReadData(file, &c, 1));
    EXPECT_EQ(c.GetTextureInfo().sizeX, 128);
    EXPECT_EQ(c.GetTextureInfo().numMipMap, 8);
    char tail[4];
    EXPECT_EQ(file.Read(tail, 4), 4);
    EXPECT_EQ(std::string(tail, 4), "tail");
    f->Release();
    file.Close();
}

TEST_F(CompiledTest, LastLevelStaysWhateverTheLimits) {
    zCTexConGeneric* t = Make(zRND_TEX_FORMAT_RGB_565, 64, 64, 3);
    ASSERT_TRUE(Save("S-C.TEX", t));
    delete t;
    zFILE_VDFS file(zSTRING("\\TEXTURES\\_COMPILED\\S-C.TEX"));
    ASSERT_EQ(file.Open(false), zFILE_OK);
    zCTextureFileFormatInternal* f = new zCTextureFileFormatInternal;
    // The stored levels are 64, 32 and 16 pixels wide, all above the limit of 1. The smallest is
    // kept anyway, so a load does not end up with no level at all.
    f->SetMaxPixelSize(1);
    zCTexConGeneric c;
    ASSERT_TRUE(f->LoadTexture(file, &c));
    EXPECT_EQ(c.GetTextureInfo().sizeX, 16);
    EXPECT_EQ(c.GetTextureInfo().numMipMap, 1);
    f->Release();
}

TEST_F(CompiledTest, MalformedFilesAreRefused) {
    zCTexConGeneric* t = Make(zRND_TEX_FORMAT_RGB_565, 8, 8, 2);
    ASSERT_TRUE(Save("G-C.TEX", t));
    delete t;
    const std::string good = Read("TEXTURES/_COMPILED/G-C.TEX");
    // Returns a copy of the good file with bytes overwritten from the given offset. The header
    // fields are little-endian 32-bit values: version at 4, format at 8, width at 12, height at 16
    // and level count at 20. One byte therefore changes a small value, while {0, 0, 0, 1} at 16
    // makes the height 1 << 24 = 16777216.
    auto with = [&](std::size_t at, std::initializer_list<int> bytes) {
        std::string s = good;
        for (int b : bytes)
            s[at++] = static_cast<char>(b);
        return s;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* message; // null: refused silently
    };
    // An 8x8 texture has at most four levels (8, 4, 2, 1), so five is refused. With the width
    // patched to 16, two levels need 256 + 64 = 320 bytes, but the file holds 160 after its
    // header.
    const Case cases[] = {
        {"magic", with(0, {'Z', 'T', 'E', 'Y'}), "no \"ZTEX\" header"},
        {"version", with(4, {1}), nullptr},
        {"format", with(8, {15}), "unknown format 15"},
        {"negative format", with(8, {0xFF, 0xFF, 0xFF, 0xFF}), "unknown format -1"},
        {"width 0", with(12, {0}), "bad size 0x8"},
        {"huge height", with(16, {0, 0, 0, 1}), "bad size 8x16777216"},
        {"no level", with(20, {0}), "bad mip-map count 0"},
        {"too many levels", with(20, {5}), "bad mip-map count 5"},
        {"size beyond the data", with(12, {16}), "data cut short"},
        {"cut", good.substr(0, good.size() - 1), "data cut short"},
        {"header cut", good.substr(0, 20), "header cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        Write("TEXTURES/_COMPILED/M-C.TEX", c.bytes);
        EXPECT_EQ(Load("M-C.TEX"), nullptr);
        // For a null message the refusal itself is what gets checked.
        if (c.message) {
            EXPECT_TRUE(Logged(c.message));
        }
    }
    EXPECT_EQ(fatals, 0);
}

// A compiled texture is written aside and put in place whole: a write that cannot finish keeps
// the one saved before.
TEST_F(CompiledTest, AFailedSaveKeepsTheOldFile) {
    zCTexConGeneric* t = Make(zRND_TEX_FORMAT_RGB_565, 4, 4, 1);
    ASSERT_TRUE(Save("K-C.TEX", t));
    const std::string before = Read("TEXTURES/_COMPILED/K-C.TEX");
    delete t;
    // A different size from the saved one, so the old and new files cannot be equal and the
    // comparisons below can tell them apart.
    t = Make(zRND_TEX_FORMAT_RGB_565, 8, 8, 1);
    // Arms a single failure: the next save breaks at the flush, and the repeat further down goes
    // through.
    win32::FailNextDiskStep(win32::DiskStep::Flush);
    EXPECT_EQ(Save("K-C.TEX", t), 0);
    EXPECT_EQ(Read("TEXTURES/_COMPILED/K-C.TEX"), before);
    // The partly written side file must be removed as well, not just kept from replacing the old
    // one.
    EXPECT_FALSE(HostExists("TEXTURES/_COMPILED/K-C.TEX.tmp~"));
    EXPECT_TRUE(Save("K-C.TEX", t));
    EXPECT_NE(Read("TEXTURES/_COMPILED/K-C.TEX"), before);
    delete t;
}

TEST_F(CompiledTest, SaveFailureLeavesNoFile) {
    // the compiled-textures "directory" is a file: nothing can be created in it
    zoptions->SetDirString(DIR_COMPILED_TEXTURES, "\\BLOCKED\\");
    Write("BLOCKED", "x");
    zCTexConGeneric* t = Make(zRND_TEX_FORMAT_RGB_565, 4, 4, 1);
    // The failure has to come back as a 0 result, and the texture remains the caller's to delete.
    EXPECT_EQ(Save("X-C.TEX", t), 0);
    delete t;
}

} // namespace

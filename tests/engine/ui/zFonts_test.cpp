// Fonts: the grid analysis of the font texture, the font data file and the font manager.
#include "tests/engine/ui/zview_fixture.h"

#include <cstring>

namespace {

using uitest::GridFont;
using uitest::ViewTest;

// Widths 1 to 9 by character code; a few cells left empty.
int VariedWidth(int c) {
    // Codes 32, 127 and 200 are the empty cells. Elsewhere neighbouring codes differ in width, so
    // a table shifted by one cell is noticed: 'a' (97) gives 1 + 7 = 8 and 'b' (98) gives 9.
    if (c == 32 || c == 127 || c == 200) return 0;
    return 1 + c % 9;
}

GridFont VariedFont() {
    GridFont g;
    g.glyphWidth = VariedWidth;
    // Rows 2 to 9, both included, make a font height of 8.
    g.glyphTop = 2;
    g.glyphBottom = 9;
    return g;
}

// The font data file as the layout defines it, from a font's tables.
std::string ExpectedFontData(const zCFont& f) {
    // Two text lines, the version and the name, come before the binary part: height, character
    // count, 256 width bytes, then both UV tables as float pairs. That is 8 + 256 + 2 * 2048 =
    // 4360 bytes after the second line feed.
    std::string s = "1\n" + f.name.ToStdString() + "\n";
    auto i32 = [&](std::int32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
    auto f32 = [&](float v) { s.append(reinterpret_cast<const char*>(&v), 4); };
    i32(f.fontHeight);
    i32(256);
    s.append(reinterpret_cast<const char*>(f.width), 256);
    for (const zVEC2& uv : f.fontUV0) {
        f32(uv.x);
        f32(uv.y);
    }
    for (const zVEC2& uv : f.fontUV1) {
        f32(uv.x);
        f32(uv.y);
    }
    return s;
}

void ExpectAnalysed(const zCFont& f, const GridFont& g, int cells = 224) {
    const float W = float(g.Width()), H = float(g.Height());
    EXPECT_EQ(f.fontHeight, g.glyphBottom - g.glyphTop + 1);
    for (int c = 0; c < 256; ++c) {
        // The grid starts at the blank, code 32, so the default of 224 cells reaches exactly to
        // code 255. Codes outside the grid must have width 0.
        const int k = c - 32;
        if (k < 0 || k >= cells) {
            EXPECT_EQ(f.width[c], 0) << c;
            continue;
        }
        // The blank's own cell is empty and its width is borrowed from the letter a, so it is
        // checked after the loop.
        if (c == 32) continue;
        const int w = g.glyphWidth(c);
        // ASSERT leaves only this helper at the first wrong width; the calling test goes on.
        ASSERT_EQ(f.width[c], w) << c;
        // The glyph starts one pixel inside its cell. An empty cell is marked by a start of -1,
        // which makes its U coordinate negative.
        const float first = w ? float(g.CellLeft(k) + 1) : -1.0f;
        EXPECT_FLOAT_EQ(f.fontUV0[c].x, first / W) << c;
        EXPECT_FLOAT_EQ(f.fontUV0[c].y, float(g.CellTop(k)) / H) << c;
        // The right edge is the last glyph column itself, not the one after it: a glyph of width 8
        // runs from first to first + 7. An empty cell gives -2 / W here.
        EXPECT_FLOAT_EQ(f.fontUV1[c].x, (first + float(w) - 1) / W) << c;
        EXPECT_FLOAT_EQ(f.fontUV1[c].y, float(g.CellTop(k) + g.cellH - 1) / H) << c;
    }
    EXPECT_EQ(f.width[32], f.width[int('a')]); // the space is as wide as the letter a
}

TEST_F(ViewTest, GridAnalysisGivesWidthsUVsAndHeight) {
    const GridFont g = VariedFont();
    const int n = LoadGridFont(g);
    zCFont* f = zfontman->GetFont(n);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetFontName(), zSTRING("FONT_DEFAULT.TGA"));
    ExpectAnalysed(*f, g);
    EXPECT_EQ(f->width[127], 0);
    EXPECT_LT(f->fontUV0[127].x, 0);
    EXPECT_NE(f->GetFontTexture(), nullptr);
    EXPECT_TRUE(Logged("U: FNT: Loading Font: FONT_DEFAULT.TGA"));
    EXPECT_FALSE(Logged("char-count"));

    // Each character adds one pixel of spacing, the last one included: 8 + 9 + 2 = 19.
    EXPECT_EQ(f->GetFontX("ab"), f->width[int('a')] + f->width[int('b')] + 2);
    EXPECT_EQ(f->GetFontX(""), 0);
    // Code 200 is negative where char is signed, so the lookup has to treat it as unsigned to
    // reach the empty cell.
    EXPECT_EQ(f->GetWidth('\xC8'), 0);
    int w = 0;
    zVEC2 uv0, uv1;
    EXPECT_EQ(f->GetFontData('b', w, uv0, uv1), 1);
    EXPECT_EQ(w, VariedWidth('b'));
    EXPECT_EQ(uv1.y, f->fontUV1[int('b')].y);
}

TEST_F(ViewTest, FontDataFileRoundTripsByteForByte) {
    const GridFont g = VariedFont();
    zCFont* f = zfontman->GetFont(LoadGridFont(g));
    const std::string written = Read("TEXTURES/_COMPILED/FONT_DEFAULT.FNT");
    EXPECT_EQ(written, ExpectedFontData(*f));
    EXPECT_TRUE(Logged("B: FONT: Saving Font-Data: "));

    // Later loads read the file: the texture's pixels are no longer needed.
    std::filesystem::remove(root + "/TEXTURES/FONT_DEFAULT.TGA");
    zFILE::FlushDirectoryCache();
    // A new manager knows no fonts, so the next Load has to go to the disk again instead of
    // returning the loaded font.
    delete zfontman;
    zfontman = new zCFontMan;
    lines.clear();
    zCFont* again = zfontman->GetFont(zfontman->Load("font_default.tga"));
    EXPECT_TRUE(Logged("B: FONT: Loading Font-Data: "));
    EXPECT_FALSE(Logged("Cannot convert"));
    ExpectAnalysed(*again, g);
    // Saving what was loaded must give the same bytes, so nothing is lost or rounded on the way
    // in.
    EXPECT_EQ(again->SaveFontData(), 1);
    EXPECT_EQ(Read("TEXTURES/_COMPILED/FONT_DEFAULT.FNT"), written);
}

TEST_F(ViewTest, RejectedFontDataFilesAreAnalysedAgain) {
    const GridFont g = VariedFont();
    LoadGridFont(g);
    const std::string good = Read("TEXTURES/_COMPILED/FONT_DEFAULT.FNT");
    // Length of the two text lines, 19 bytes; the binary part starts at this offset.
    const std::size_t head = std::strlen("1\nFONT_DEFAULT.TGA\n");
    std::string countWrong = good;
    // Skips the 4 bytes of the height and changes the lowest byte of the count, which turns 256
    // into 511.
    countWrong[head + 4] = char(255);
    // a refused file's name line names another texture: the font keeps the one asked for
    const std::string otherName = "1\nOTHER.TGA\n" + countWrong.substr(head);
    const struct {
        const char* what;
        std::string bytes;
        const char* warning;
    } cases[] = {
        {"another version", "2" + good.substr(1), "B: FONT: Wrong version (2) of fontdata-file: version 1"},
        {"another count", countWrong, "B: FONT: Wrong format of fontdata-file."},
        {"another count and texture", otherName, "B: FONT: Wrong format of fontdata-file."},
        {"cut short", good.substr(0, good.size() - 100), "B: FONT: Wrong format of fontdata-file."},
        {"no line feed", std::string(5000, 'x'), "B: FONT: Wrong format of fontdata-file."},
        {"empty", "", "B: FONT: Wrong format of fontdata-file."},
    };
    // Each case starts with a damaged file and a fresh manager. The font must come out of the
    // texture all the same, and the bad file must be replaced by the good bytes.
    for (const auto& c : cases) {
        Write("TEXTURES/_COMPILED/FONT_DEFAULT.FNT", c.bytes);
        delete zfontman;
        zfontman = new zCFontMan;
        lines.clear();
        zCFont* f = zfontman->GetFont(zfontman->Load("FONT_DEFAULT.TGA"));
        EXPECT_TRUE(Logged(c.warning)) << c.what;
        ExpectAnalysed(*f, g);
        EXPECT_EQ(f->GetFontName(), zSTRING("FONT_DEFAULT.TGA")) << c.what;
        EXPECT_EQ(Read("TEXTURES/_COMPILED/FONT_DEFAULT.FNT"), good) << c.what << ": written anew";
        EXPECT_FALSE(HostExists("TEXTURES/_COMPILED/OTHER.FNT")) << c.what;
    }
}

TEST_F(ViewTest, OversizedGridKeepsTheFirst224Cells) {
    GridFont g = VariedFont();
    // More rows give more cells than there are character codes from 32 up; the analysis logs the
    // mismatch and still fills the tables from the first 224.
    g.rows = 16;
    zCFont* f = zfontman->GetFont(LoadGridFont(g));
    EXPECT_TRUE(Logged("U:FONT:Cannot convert Font (char-count error)"));
    EXPECT_TRUE(Logged("U:FONT:Is' mir scheiss egal - ich konvertier's trotzdem !!!"));
    ExpectAnalysed(*f, g, 224);
}

TEST_F(ViewTest, FailedAnalysisWritesNoFontData) {
    const int n = zfontman->Load("FONT_MISSING.TGA");
    zCFont* f = zfontman->GetFont(n);
    ASSERT_NE(f, nullptr); // kept: it draws nothing
    EXPECT_TRUE(Logged("U: FNT: Cannot convert Font FONT_MISSING.TGA"));
    // All widths are 0, so only the one pixel of spacing for each of the three characters is left.
    EXPECT_EQ(f->GetFontX("abc"), 3);
    // A file with empty tables would be read by later runs and hide the texture once it exists.
    EXPECT_FALSE(HostExists("TEXTURES/_COMPILED/FONT_MISSING.FNT"));

    // Once the texture is there, the next run analyses it.
    const GridFont g = VariedFont();
    Write("TEXTURES/FONT_MISSING.TGA", g.Tga());
    delete zfontman;
    zfontman = new zCFontMan;
    ExpectAnalysed(*zfontman->GetFont(zfontman->Load("font_missing.tga")), g);
    EXPECT_TRUE(HostExists("TEXTURES/_COMPILED/FONT_MISSING.FNT"));
}

TEST_F(ViewTest, AnalysisErrorsAreLoggedAndTheTablesStayEmpty) {
    // No grid at all: a black picture.
    Write("TEXTURES/BLANK.TGA", Tga32(64, 64, [](int, int) { return std::array<int, 4>{0, 0, 0, 255}; }));
    zCFont* f = zfontman->GetFont(zfontman->Load("BLANK.TGA"));
    EXPECT_TRUE(Logged("U:FONT:Cannot convert Font (cell-size error)"));
    // The error leaves height and widths at zero, not partly filled.
    EXPECT_EQ(f->fontHeight, 0);
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(f->width[c], 0) << c;

    // A name that is no Targa name can neither load nor save data.
    lines.clear();
    zfontman->Load("FONT.PCX");
    EXPECT_TRUE(Logged("B: FONT: Name not correct: FONT.PCX"));
}

TEST_F(ViewTest, FontManagerLoadsEachNameOnce) {
    LoadGridFont(VariedFont());
    LoadGridFont(GridFont(), "SECOND.TGA");
    EXPECT_EQ(zfontman->GetNumber(), 2);
    // Names match without regard to case, and a second Load returns the index of the first, so the
    // count stays at 2.
    EXPECT_EQ(zfontman->Load("font_default.TGA"), 0);
    EXPECT_EQ(zfontman->Load("second.tga"), 1);
    EXPECT_EQ(zfontman->GetNumber(), 2);
    EXPECT_EQ(zfontman->SearchFont("Second.Tga"), 1);
    EXPECT_EQ(zfontman->SearchFont("THIRD.TGA"), -1);
    // Indexes below zero or past the last font give null instead of reading outside the list.
    EXPECT_EQ(zfontman->GetFont(-1), nullptr);
    EXPECT_EQ(zfontman->GetFont(2), nullptr);
    // The plain GridFont draws x 5 wide while VariedWidth gives 1 + 120 % 9 = 4, so this also
    // shows that index 1 is the second font.
    EXPECT_EQ(zfontman->GetFont(1)->GetWidth('x'), 5);
}

} // namespace

namespace {

// The demo's fonts, drawn by demo/data/textures/make_fonts.py, analyse to their designs: the
// design's pixels at the font's scale, and a pixel of edge on every side.
TEST_F(ViewTest, DemoFontsAnalyseToTheirDesigns) {
    const struct {
        const char* name;
        const char* data;
        float scale;
    } fonts[] = {{"FONT_DEFAULT.TGA", "FONT_DEFAULT.FNT", 2.0f}, {"FONT_SMALL.TGA", "FONT_SMALL.FNT", 1.5f}};
    // The scaled size is cut to whole pixels before the two edge pixels are added: 9 at 1.5 gives
    // 13 + 2 = 15, and 1 gives 1 + 2 = 3. A design width of 0 stays 0, since an empty cell has no
    // edge.
    const auto scaled = [](int design, float scale) { return design ? static_cast<int>(design * scale) + 2 : 0; };
    for (const auto& f : fonts) {
        Write(std::string("TEXTURES/") + f.name,
              testsupport::ReadFileBytes(testsupport::Source(std::string("demo/data/textures/") + f.name)));
        zCFont* font = zfontman->GetFont(zfontman->Load(f.name));
        EXPECT_FALSE(Logged("Cannot convert")) << f.name;
        EXPECT_EQ(font->GetFontY(), scaled(9, f.scale)) << f.name;
        EXPECT_GE(font->GetFontY(), 12) << f.name << ": readable at 800 x 600";
        // The blank is listed with the width of the letter a, which it takes over, and 0x7F stands
        // for an empty cell.
        const struct {
            char c;
            int width;
        } widths[] = {{'i', 1}, {'m', 5}, {'W', 5}, {'1', 3}, {'a', 4}, {' ', 4}, {'\xe4', 4}, {'\x7f', 0}};
        for (const auto& w : widths)
            EXPECT_EQ(font->GetWidth(w.c), scaled(w.width, f.scale)) << f.name << " '" << w.c << "'";
        EXPECT_TRUE(HostExists(std::string("TEXTURES/_COMPILED/") + f.data)) << f.name;
    }
}

} // namespace

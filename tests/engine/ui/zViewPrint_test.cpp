// Print views: the text constructors, Print/PrintLine cursors, word wrapping with its delimiters,
// glyph clipping, timed texts, texts only while fully open, and sizing to the content.
#include "engine/ui/zViewPrint.h"
#include "tests/engine/ui/zViewObject_fixture.h"

#include <gtest/gtest.h>

namespace {

using votest::ViewObjectTest;

struct PrintTest : ViewObjectTest {
    zCViewPrint* view = nullptr;
    zCFont* font = nullptr;
    int fh = 0;
    void SetUp() override {
        ViewObjectTest::SetUp();
        LoadGridFont(uitest::GridFont());
        font = zfontman->GetFont(0);
        ASSERT_NE(font, nullptr);
        fh = font->GetFontY();
        zCViewDraw& s = zCViewDraw::GetScreen();
        view = new zCViewPrint;
        s.AddChild(view);
        view->Release();
        view->SetVirtualPosition({1024, 1024}); // 80, 60
        view->SetVirtualSize({4096, 4096});     // 320 x 240
        view->ViewFont.Font = font;
        view->TextureAlpha = 255;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (zCViewText2* t : view->ListTextLines)
            out.push_back(t->Text.ToStdString());
        return out;
    }
    // Glyph tiles of one frame.
    int Glyphs() {
        prec.Clear();
        zCViewDraw::GetScreen().Render();
        int n = 0;
        for (const auto& t : prec.tiles)
            if (t.texture == font->GetFontTexture()) ++n;
        return n;
    }
};

TEST_F(PrintTest, TextConstructorsTable) {
    const zCPosition at(3, 4);
    const zCOLOR red = GFX_RED;
    struct Row {
        zCViewText2 t;
        int color, timer;
        float time;
        bool font;
    };
    Row rows[] = {
        {zCViewText2("a", at, red, 9.f, font, 7, zRND_ALPHA_FUNC_ADD), 1, 1, 9, true},
        {zCViewText2("a", at, red, font, 7, zRND_ALPHA_FUNC_ADD), 1, 0, 0, true},
        {zCViewText2("a", at, red, 9.f, font), 1, 1, 9, true},
        {zCViewText2("a", at, red, font), 1, 0, 0, true},
        {zCViewText2("a", at, red), 1, 0, 0, false},
        {zCViewText2("a", at, 9.f, font), 0, 1, 9, true},
        {zCViewText2("a", at, font), 0, 0, 0, true},
        {zCViewText2("a", at, 9.f), 0, 1, 9, false},
        {zCViewText2("a", at), 0, 0, 0, false},
    };
    int i = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(i++);
        EXPECT_EQ(r.t.EnabledColor, r.color);
        EXPECT_EQ(r.t.EnabledTimer, r.timer);
        EXPECT_EQ(r.t.Timer, r.time);
        EXPECT_EQ(r.t.ViewFont.Font != nullptr, r.font);
        EXPECT_EQ(r.t.ViewFont.EnabledBlend, 0);
        EXPECT_EQ(r.t.Position, at);
    }
    EXPECT_EQ(rows[0].t.ViewFont.Alpha, 7);
    EXPECT_EQ(rows[0].t.ViewFont.AlphaBlendFunc, zRND_ALPHA_FUNC_ADD);
    EXPECT_EQ(rows[5].t.ViewFont.Color.GetDWord(), GFX_WHITE.GetDWord());
    EXPECT_EQ(rows[5].t.ViewFont.AlphaBlendFunc, zRND_ALPHA_FUNC_NONE);
}

TEST_F(PrintTest, PrintAdvancesByWidthAndPrintLineByHeight) {
    view->PixelMargins[0] = {4, 2};
    view->ClearText();
    view->Print("ab");
    view->Print("c");
    ASSERT_EQ(view->ListTextLines.GetNum(), 2);
    EXPECT_EQ(view->ListTextLines[1]->Position, zCPosition(4 + font->GetFontX("ab"), 2));
    EXPECT_EQ(font->GetFontX("ab"), font->GetWidth('a') + font->GetWidth('b') + 2);
    view->PrintLine("d");
    EXPECT_EQ(view->PositionCursor, zCPosition(4, 2 + fh));
    EXPECT_EQ(view->ListTextLines[0]->EnabledColor, 1);
    EXPECT_EQ(view->ListTextLines[0]->EnabledTimer, 0);
}

TEST_F(PrintTest, NoFontPrintsNothing) {
    view->ViewFont.Font = nullptr;
    view->Print("a");
    view->PrintLine("a");
    view->PrintLines("a b");
    const zCPosition size = view->PixelSize;
    view->SizeHeightToContent(0);
    EXPECT_EQ(view->ListTextLines.GetNum(), 0);
    EXPECT_EQ(view->PixelSize, size);
}

TEST_F(PrintTest, PrintLinesCases) {
    struct Case {
        const char* text;
        int pixelWidth;
        std::vector<std::string> lines;
    };
    const int w5 = font->GetFontX("well");
    const std::vector<Case> cases = {
        {"well-known", 320, {"well - known "}},
        {"a\n\nb", 320, {"a ", "", "b "}},
        {"one two", 320, {"one two "}},
        {"x=y/z", 320, {"x = y / z "}},
        {"\"q\" {r} [s] (t)", 320, {"\" q \" { r } [ s ] (t ) "}},
        {"a\tb\rc", 320, {"a b c "}},
        {"wellwellwell", w5, {"", "wellwellwell "}}, // wider than the view: an empty line first
        {"well well well", w5 * 2, {"well ", "well ", "well "}},
        {"", 320, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        view->ClearText();
        view->SetPixelSize({c.pixelWidth, 240});
        view->PrintLines(c.text);
        EXPECT_EQ(Texts(), c.lines);
    }
}

// A font whose blank (as wide as its 'a') is far wider than its 'i': the wrap must count the
// blank the glyph loop draws after every word, and start from the cursor the first line is
// drawn at, so that every glyph stays left of the right margin.
TEST_F(PrintTest, PrintLinesKeepsEveryGlyphOutOfTheRightMargin) {
    uitest::GridFont g;
    g.glyphWidth = [](int c) { return c == 'i' ? 1 : c == 'a' ? 9 : 5; };
    font = zfontman->GetFont(LoadGridFont(g, "FONT_WIDEBLANK.TGA"));
    ASSERT_NE(font, nullptr);
    view->ViewFont.Font = font;
    const int blank = font->GetWidth(' ');
    const int letterGap = font->GetWidth('i');
    ASSERT_GT(blank, letterGap + 2);
    const int bb = font->GetFontX("bb"), hello = font->GetFontX("hello");
    const int marginL = 10, marginR = 20;
    view->PixelMargins[0] = {marginL, 10};
    view->PixelMargins[1] = {marginR, 10};

    struct Case {
        const char* name;
        const char* printed; // printed before, moving the cursor right
        const char* text;
        int inner; // width between the margins
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        // With a letter's gap the second word fits by one pixel; drawn after a blank it crosses
        // the margin by less than a blank's width.
        {"one gap", "", "bb bb", 2 * bb + letterGap + 1, {"bb ", "bb "}},
        {"one gap, room for the blank", "", "bb bb", 2 * bb + blank + 1, {"bb bb "}},
        {"two gaps", "", "bb bb bb", 3 * bb + 2 * letterGap + 1, {"bb bb ", "bb "}},
        {"delimiter", "", "bb-bb", 2 * bb + font->GetFontX("-") + blank + 2, {"bb - ", "bb "}},
        {"packed",
         "",
         "hello hello hello hello hello",
         3 * hello + 2 * blank + 1,
         {"hello hello hello ", "hello hello "}},
        // A control character inside a word is drawn as a blank.
        {"control character", "", "b\1b bb", bb + blank + bb + letterGap + 2, {"b\1b ", "bb "}},
        // The first line starts where the cursor stands, not at the left margin.
        {"cursor", "bbbb", "bb bb", font->GetFontX("bbbb") + bb + blank, {"bbbb", "bb ", "bb "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->ClearText();
        view->SetPixelSize({marginL + c.inner + marginR, 240});
        if (*c.printed) view->Print(c.printed);
        view->PrintLines(c.text);
        EXPECT_EQ(Texts(), c.lines);

        // Every glyph is drawn, and each lies wholly left of the right margin.
        int glyphs = 0;
        for (zCViewText2* t : view->ListTextLines)
            for (char ch : t->Text.ToStdString())
                glyphs += static_cast<unsigned char>(ch) > 32;
        EXPECT_EQ(Glyphs(), glyphs);
        const int rightBorder = view->PixelPosition.X + marginL + c.inner;
        for (const auto& t : prec.tiles) {
            if (t.texture == font->GetFontTexture()) {
                EXPECT_LT(t.p1.x, float(rightBorder)) << "glyph from x " << t.p0.x;
            }
        }
    }
}

TEST_F(PrintTest, PrintLinesDelimitersAreWordsOfTheirOwn) {
    const std::string delims = "-_#+*~`\xB4=/&%$\xA7\"{[]}\\";
    for (char d : delims) {
        view->ClearText();
        view->PrintLines(std::string("a") + d + "b");
        EXPECT_EQ(Texts(), (std::vector<std::string>{std::string("a ") + d + " b "}))
            << int(static_cast<unsigned char>(d));
    }
    view->ClearText();
    view->PrintLines("a(b");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"a(b "})); // '(' is no delimiter, ')' is
}

TEST_F(PrintTest, GlyphsClippedAtTheViewEdge) {
    // 10 glyphs of width w at 1 pixel apart; only as many as fit wholly are drawn.
    const int w = font->GetWidth('a');
    struct Case {
        int width;
        int glyphs;
    };
    const Case cases[] = {
        {320, 10}, {(w + 1) * 4, 4}, {(w + 1) * 4 - 2, 4}, {(w + 1) * 4 - 3, 3}, {w - 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        view->ClearText();
        view->SetPixelSize({c.width, 240});
        view->PrintLine("aaaaaaaaaa");
        EXPECT_EQ(Glyphs(), c.glyphs);
    }
    // A line below the view's bottom edge is not drawn at all; one left of it neither.
    view->ClearText();
    view->SetPixelSize({320, fh});
    view->PrintLine("a"); // fits (bottom = top + fh is one beyond)
    view->PrintLine("a"); // starts at fh: outside
    EXPECT_EQ(Glyphs(), 1);
    view->OffsetTextPixel = {-1, 0};
    EXPECT_EQ(Glyphs(), 0);
}

TEST_F(PrintTest, GlyphTilePositionsAndColours) {
    view->ViewFont.Color = GFX_GREEN;
    view->Print("ab");
    view->OffsetTextPixel = {2, 3};
    Glyphs();
    ASSERT_EQ(prec.tiles.size(), 2u);
    EXPECT_EQ(prec.tiles[0].p0.x, 82);
    EXPECT_EQ(prec.tiles[0].p0.y, 63);
    EXPECT_EQ(prec.tiles[1].p0.x, 82 + font->GetWidth('a') + 1);
    EXPECT_EQ(prec.tiles[0].color.GetDWord(), GFX_GREEN.GetDWord());
    EXPECT_EQ(prec.tiles[0].func, zRND_ALPHA_FUNC_NONE);
    // The view's blend settings apply when the text has none of its own.
    view->ViewFont.EnabledBlend = 1;
    view->ViewFont.Alpha = 99;
    view->ViewFont.AlphaBlendFunc = zRND_ALPHA_FUNC_BLEND;
    Glyphs();
    EXPECT_EQ(prec.tiles[0].color.alpha, 99);
    EXPECT_EQ(prec.tiles[0].func, zRND_ALPHA_FUNC_BLEND);
}

TEST_F(PrintTest, TextsOnlyWhileFullyOpenAndTimersCountThen) {
    view->Init(nullptr, 0, zCViewFX::VIEW_FX_NONE, zCViewFX::VIEW_FX_NONE, 100, 100, zSTRING());
    auto* timed = new zCViewText2("a", zCPosition(0, 0), 1000.f);
    view->ListTextLines.InsertEnd(timed);
    view->Print("b");
    Tick(40);
    EXPECT_EQ(Glyphs(), 0); // closed
    view->Open();
    EXPECT_EQ(Glyphs(), 0); // 40
    EXPECT_EQ(Glyphs(), 0); // 80
    EXPECT_EQ(Glyphs(), 2); // 120 >= 100: open, texts in the same frame
    // 1000 ms counted from the first open frame: 24 frames of 40 show it, the 25th removes it
    for (int i = 0; i < 23; ++i)
        ASSERT_EQ(Glyphs(), 2) << i;
    EXPECT_EQ(Glyphs(), 1);
    EXPECT_EQ(view->ListTextLines.GetNum(), 1);
}

TEST_F(PrintTest, SizeHeightToContentKeepsTopEdge) {
    view->PixelMargins[0] = {0, 5};
    view->PixelMargins[1] = {0, 7};
    view->PrintLine("a");
    view->PrintLine("b");
    view->PrintLine("c");
    const zCPosition pos = view->PixelPosition;
    view->SizeHeightToContent(1);
    EXPECT_EQ(view->PixelSize, zCPosition(320, 3 * fh + 5 + 7 + 1));
    EXPECT_EQ(view->PixelPosition, pos);
}

TEST_F(PrintTest, ClearTextResetsCursorToMargin) {
    view->PixelMargins[0] = {6, 9};
    view->PrintLine("a");
    view->Print("b");
    view->ClearText();
    EXPECT_EQ(view->ListTextLines.GetNum(), 0);
    EXPECT_EQ(view->PositionCursor, zCPosition(6, 9));
}

} // namespace

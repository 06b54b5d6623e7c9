// Text output in views: text lines, timed texts on real time, glyph drawing, the print window.
#include "tests/engine/ui/zview_fixture.h"

#include "engine/ui/zview_words.h"

namespace {

using uitest::ViewTest;

// A screen of 800 x 600 with the grid font (glyphs 5 x 10, space 5) and a full-screen view.
struct TextTest : ViewTest {
    std::unique_ptr<zCViewWindow> v;
    int h = 0; // line height in the view's units

    void SetUp() override {
        ViewTest::SetUp();
        MakeScreen(800, 600);
        v = std::make_unique<zCViewWindow>(0, 0, 8191, 8191);
        screen->InsertItem(v.get());
        h = v->FontY();
    }
    void TearDown() override {
        v.reset();
        ViewTest::TearDown();
    }
    // n blits, each one frame of ms frame time at the motion factor.
    void Blits(int n, float frameMs = 10, float motion = 1) {
        ztimer.frameTimeFloat = frameMs;
        ztimer.factorMotion = motion;
        for (int i = 0; i < n; ++i)
            v->Blit();
    }
    std::vector<int> PosY() {
        std::vector<int> out;
        for (zCViewText* t : Lines(*v))
            out.push_back(t->posY);
        return out;
    }
};

TEST_F(TextTest, LinesAreReusedByPosition) {
    EXPECT_EQ(h, v->any(10) - 1);
    v->Print(100, 200, "first");
    v->Print(100, 200, "second");
    EXPECT_EQ(Texts(*v), (std::vector<std::string>{"second"}));
    v->Print(100, 300, "other");
    EXPECT_EQ(Texts(*v), (std::vector<std::string>{"other", "second"}));
    EXPECT_EQ(v->PatchMenuItemPrintwin(), zSTRING("second")); // the oldest line
    EXPECT_EQ(v->longestText, zSTRING("first"));              // a reused line is not measured again

    // The public form replaces timing and colour and leaves the print window.
    zCViewText* line = Lines(*v)[1];
    line->inPrintWin = 1;
    zCViewText* again = v->CreateText(100, 200, "third", 500, zCOLOR(1, 2, 3, 4), 1, 1);
    EXPECT_EQ(again, line);
    EXPECT_EQ(line->inPrintWin, 0);
    EXPECT_EQ(line->timed, 1);
    EXPECT_EQ(line->textColor, zCOLOR(1, 2, 3, 4));
    EXPECT_EQ(v->children.GetNum(), 0);
}

TEST_F(TextTest, TimedTextsCountRealTime) {
    const struct {
        const char* what;
        float time;
        int alive; // blits after which the text still stands; it is gone one blit later
    } cases[] = {
        {"-1: ten characters at 100 ms", -1, 9}, {"250 ms", 250, 2},      {"0: gone at the next blit", 0, 0},
        {"-3: gone at the next blit", -3, 0},    {"-2: never", -2, 1000},
    };
    for (const auto& c : cases) {
        v->InitPrintwin();
        v->PrintTimed(0, 0, "0123456789", c.time);
        // 50 ms frames at half speed: 100 ms of real time per blit.
        Blits(c.alive, 50, 0.5f);
        EXPECT_EQ(v->textList.GetNumInList(), 1) << c.what;
        Blits(1, 50, 0.5f);
        EXPECT_EQ(v->textList.GetNumInList(), c.time == -2 ? 1 : 0) << c.what;
    }
    zCOLOR red = GFX_RED;
    v->PrintTimedCXY("ab", -2, &red);
    zCViewText* t = Lines(*v)[0];
    EXPECT_EQ(t->colored, 1);
    EXPECT_EQ(t->timed, 0);
    EXPECT_EQ(t->posX, (8192 - v->FontSize("ab")) / 2);
    EXPECT_EQ(t->posY, (8192 - h) / 2);
}

TEST_F(TextTest, GlyphsAreDrawnFromTheLinesInOrder) {
    zCOLOR blue = GFX_BLUE;
    v->CreateText(0, 0, "a", 0, GFX_WHITE, 0, 0);        // older, uncoloured
    v->CreateText(4096, 4096, "b\x01 c", 0, blue, 0, 1); // newer, coloured: drawn first
    v->Blit();
    ASSERT_EQ(rec.tiles.size(), 3u);
    const auto& b = rec.tiles[0];
    EXPECT_FLOAT_EQ(b.p0.x, 400);
    EXPECT_FLOAT_EQ(b.p0.y, 300);
    EXPECT_FLOAT_EQ(b.p1.x, 404);
    EXPECT_FLOAT_EQ(b.p1.y, 309);
    EXPECT_EQ(b.color, blue);
    EXPECT_EQ(b.texture, v->GetFont()->GetFontTexture());
    EXPECT_EQ(b.zWrite, 0);
    EXPECT_EQ(b.func, zRND_ALPHA_FUNC_BLEND); // NONE is replaced for glyphs
    // The control character takes no room, the space its advance of 5.
    EXPECT_FLOAT_EQ(rec.tiles[1].p0.x, 400 + 6 + 5);
    // The uncoloured line takes the colour the coloured one left.
    EXPECT_EQ(rec.tiles[2].color, blue);
    const zCFont* f = v->GetFont();
    EXPECT_EQ(rec.tiles[2].uv0.x, f->fontUV0[int('a')].x);
    EXPECT_EQ(rec.tiles[2].uv1.y, f->fontUV1[int('a')].y);

    // Lines are drawn only while the view is open.
    rec.Clear();
    v->isOpen = 0;
    v->Blit();
    EXPECT_TRUE(rec.tiles.empty());
}

TEST_F(TextTest, ImmediateOutputOnScreenAndViewportViews) {
    rec.func = zRND_ALPHA_FUNC_MUL;
    screen->Print(0, 0, "ab");
    ASSERT_EQ(rec.tiles.size(), 2u);
    EXPECT_FLOAT_EQ(rec.tiles[1].p0.x, 6);
    EXPECT_EQ(rec.tiles[1].func, zRND_ALPHA_FUNC_BLEND);
    EXPECT_EQ(rec.func, zRND_ALPHA_FUNC_MUL);
    EXPECT_EQ(screen->textList.GetNumInList(), 0); // one frame only

    // A narrow viewport view cuts the text at its right edge: 20 pixels hold three glyphs.
    zCView port(0, 0, 199, 8191, VIEW_VIEWPORT);
    EXPECT_EQ(port.pixelWidth, 20);
    rec.Clear();
    port.SetAlphaBlendFunc(zRND_ALPHA_FUNC_ADD);
    port.Print(0, 0, "aaaaa");
    ASSERT_EQ(rec.tiles.size(), 3u);
    EXPECT_EQ(rec.tiles[0].func, zRND_ALPHA_FUNC_ADD);

    // Without a font nothing is printed at all.
    zCView bare;
    bare.Print(0, 0, "x");
    EXPECT_EQ(bare.textList.GetNumInList(), 0);
    EXPECT_EQ(bare.FontY(), 0);
    EXPECT_EQ(bare.FontSize("abc"), 0);
}

TEST_F(TextTest, PrintWindowBreaksWrapsAndScrolls) {
    struct Case {
        const char* what;
        int x1, lines; // print window right edge and height in lines
        const char* text;
        std::vector<std::string> expected; // newest first
    } cases[] = {
        {"backslash n breaks", 8191, 10, "one\\ntwo", {"two", "one"}},
        {"a final line feed adds an empty line", 8191, 10, "abc\n", {"", "abc"}},
        {"tab becomes a space", 8191, 10, "a\tb", {"a b"}},
        // Words of 246 units, spaces of 61: the third word passes 800.
        {"wrap at the right edge", 800, 10, "aaaa bbbb cccc", {"cccc", "aaaa bbbb "}},
        {"leading spaces are trimmed", 400, 10, "aaaa     bbbb", {"bbbb", "", "aaaa  "}},
        {"the oldest line scrolls out", 8191, 3, "1\\n2\\n3\\n4", {"4", "3", "2"}},
    };
    for (const Case& c : cases) {
        v->DefPrintwin(0, 0, c.x1, c.lines * h);
        v->Printwin(c.text);
        EXPECT_EQ(Texts(*v), c.expected) << c.what;
        for (zCViewText* t : Lines(*v))
            EXPECT_EQ(t->inPrintWin, 1) << c.what;
    }
    // After the scroll the lines stand one line height apart from the top.
    EXPECT_EQ(PosY(), (std::vector<int>{2 * h, h, 0}));
    EXPECT_EQ(v->cursorY, 3 * h);
}

TEST_F(TextTest, ScrollingMovesOnlyPrintWindowLines) {
    zCViewWindow w(0, 0, 8191, 8191);
    screen->InsertItem(&w);
    w.Print(5000, 5000, "kept?");
    w.Printwin("first");
    EXPECT_EQ(Texts(w), (std::vector<std::string>{"first"})); // the first print-window write clears
    w.DefPrintwin(0, 0, 8191, 2 * h);
    w.Print(5000, 5000, "fixed");
    w.Printwin("1\\n2\\n3");
    EXPECT_EQ(Texts(w), (std::vector<std::string>{"3", "2", "fixed"}));
    EXPECT_EQ(Lines(w)[2]->posY, 5000);
    screen->RemoveItem(&w);
}

TEST_F(TextTest, LinesBreakAtDelimitersToFitTheWidth) {
    const int two = v->FontSize("aaaa bbbb");
    struct Case {
        const char* what;
        int width;
        const char* text;
        std::vector<std::string> expected;
    } cases[] = {
        {"a line that fits stays whole", 8192, "aaaa bbbb cccc", {"aaaa bbbb cccc"}},
        {"the blank at a break is dropped", two, "aaaa bbbb cccc", {"aaaa bbbb", "cccc"}},
        {"a word wider than the width stands alone", 10, "aaaa bb", {"aaaa", "bb"}},
        {"a path breaks at its backslashes", v->FontSize("in \\saves"), "in \\saves\\slot1", {"in \\saves", "\\slot1"}},
        {"nothing gives no line", 8192, "", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (const zSTRING& line : zViewBreakLines(*v, c.text, c.width))
            got.push_back(line.ToStdString());
        EXPECT_EQ(got, c.expected) << c.what;
    }
    // a failed save's message with its cause: every word kept, no line past the right edge
    const std::string message = "Saving failed: the save could not be prepared in \\saves\\savegame1.tmp~\\: "
                                "the disk is read-only, and the slot keeps its last save from before";
    const auto unblanked = [](std::string t) {
        std::erase(t, ' ');
        return t;
    };
    std::string joined;
    const std::vector<zSTRING> lines = zViewBreakLines(*v, message.c_str(), 4000);
    ASSERT_GT(lines.size(), 1u);
    for (const zSTRING& line : lines) {
        EXPECT_LE(v->FontSize(line), 4000) << line.ToStdString();
        joined += line.ToStdString();
    }
    EXPECT_EQ(unblanked(joined), unblanked(message));
}

TEST_F(TextTest, CentredLinesCentreOnTheView) {
    zCView centred(0, 0, 8191, 8191);
    screen->InsertItem(&centred);
    centred.DefPrintwin(0, 0, 2000, 8191);
    centred.Printwin("ab");
    ASSERT_EQ(Lines(centred).size(), 1u);
    EXPECT_EQ(Lines(centred)[0]->posX, 4096 - centred.FontSize("ab") / 2);
    screen->RemoveItem(&centred);
}

TEST_F(TextTest, AutoScrollWritesTwoEmptyLinesPerInterval) {
    v->DefPrintwin(0, 0, 8191, 8191);
    v->SetAutoScroll(100);
    EXPECT_EQ(v->HasFlag(zVIEWFLAG_AUTOSCROLL), 1);
    const int counts[] = {0, 2, 2, 2, 2, 4}; // after each 60 ms blit
    for (int i = 0; i < 6; ++i) {
        Blits(1, 60);
        EXPECT_EQ(v->textList.GetNumInList(), counts[i]) << "blit " << i + 1;
    }
    v->SetAutoScroll(0);
    EXPECT_EQ(v->HasFlag(zVIEWFLAG_AUTOSCROLL), 0);
}

TEST_F(TextTest, StandardAndDebugOutput) {
    zCView::StdPrintwin("lost"); // no output view: nothing happens
    zCView::stdoutput = v.get();
    zCView::StdPrintwin("std");
    zCView::PrintDebug("hidden");
    EXPECT_EQ(Texts(*v), (std::vector<std::string>{"std"}));
    zCView::SetShowDebug(1);
    zCView::PrintDebug("debug");
    EXPECT_EQ(Texts(*v), (std::vector<std::string>{"debug", "std"}));
    EXPECT_EQ(zCView::GetShowDebug(), 1);
}

TEST_F(TextTest, FontSettings) {
    EXPECT_EQ(v->GetFontName(), zSTRING("FONT_DEFAULT.TGA"));
    LoadGridFont(uitest::GridFont(), "SECOND.TGA");
    v->SetFont("second.tga");
    EXPECT_EQ(v->GetFontName(), zSTRING("SECOND.TGA"));
    v->SetFont(static_cast<zCFont*>(nullptr));
    EXPECT_EQ(v->GetFont(), zfontman->GetFont(0));
    EXPECT_EQ(screen->GetFont(), zfontman->GetFont(0)); // the screen loads the default font
}

} // namespace

// Opening and closing of views frame by frame, dialog boxes with their timeouts and fit limits,
// word-wrapped messages, and the modal line input on injected keys.
#include "tests/engine/ui/zview_fixture.h"

#include <deque>

namespace {

using uitest::ViewTest;

struct BoxTest : ViewTest {
    zCTexture* back = nullptr;
    std::unique_ptr<zCView> box;
    int h = 0;

    void SetUp() override {
        ViewTest::SetUp();
        MakeScreen(800, 600);
        back = zCTexture::Load("BOX.TGA", 1);
        box = std::make_unique<zCView>(2048, 2048, 6143, 6143); // pixels 200,150 .. 599,449
        box->InsertBack(back);
        h = box->FontY();
    }
    void TearDown() override {
        box.reset();
        if (back) back->Release();
        ViewTest::TearDown();
    }
    // One frame of the screen; returns the tiles drawn for the box background and its glyphs.
    struct Drawn {
        int background = 0, glyphs = 0;
        zVEC2 p0, p1;
    };
    Drawn Frame(float ms) {
        ztimer.frameTimeFloat = ms;
        ztimer.factorMotion = 1;
        rec.Clear();
        screen->DrawItems();
        Drawn d;
        for (const auto& t : rec.tiles) {
            if (t.texture == back) {
                ++d.background;
                d.p0 = t.p0;
                d.p1 = t.p1;
            } else {
                ++d.glyphs;
            }
        }
        return d;
    }
    std::string State() const {
        return std::string(box->isOpen ? "open" : "") + (box->isOpening ? "opening" : "") +
               (box->isClosing ? "closing" : "") + (box->isClosed ? "closed" : "");
    }
    bool OnScreen() const { return screen->children.IsInList(box.get()); }
};

TEST_F(BoxTest, OpeningWithoutZoomFrameByFrame) {
    box->Create("", zCView::VIEW_FX_NONE, zCView::VIEW_FX_NONE);
    EXPECT_EQ(State(), "closing"); // made closed; it stays so until it is opened
    EXPECT_EQ(box->alphaFunc, zRND_ALPHA_FUNC_BLEND);
    box->Open();
    EXPECT_TRUE(OnScreen());
    box->Print(0, 0, "hi");
    const struct {
        const char* state;
        int glyphs;
    } frames[] = {{"opening", 0}, {"open", 2}, {"open", 2}};
    for (const auto& f : frames) {
        const Drawn d = Frame(16.7f);
        EXPECT_EQ(State(), f.state);
        EXPECT_EQ(d.glyphs, f.glyphs) << f.state;
        // Without the zoom the view's own rectangle is drawn in every frame.
        EXPECT_EQ(d.background, 1);
        EXPECT_FLOAT_EQ(d.p0.x, 200);
        EXPECT_FLOAT_EQ(d.p1.x, 599);
    }
    // Closing: one blit runs the effect, the next ends it and takes the box off the screen.
    box->SetEnableHandleEvent(1);
    box->Setflags(zVIEWFLAG_MODAL);
    zCView::modal = box.get();
    box->Close();
    Frame(16.7f);
    EXPECT_EQ(State(), "closing");
    EXPECT_TRUE(OnScreen());
    Frame(16.7f);
    EXPECT_EQ(State(), "closed");
    EXPECT_FALSE(OnScreen());
    EXPECT_EQ(box->parent, nullptr);
    EXPECT_EQ(zCView::modal, nullptr);
    EXPECT_EQ(box->GetEnableHandleEvent(), 0); // the closed box left the key receivers
}

TEST_F(BoxTest, ZoomOpeningAtSixtyFramesPerSecond) {
    box->Create("", zCView::VIEW_FX_ZOOM, zCView::VIEW_FX_ZOOM);
    box->Open();
    // The first frame has no size: nothing of the box is drawn.
    Drawn d = Frame(16.7f);
    EXPECT_EQ(d.background, 0);
    EXPECT_NEAR(box->openProgress, 0.0501f, 1e-5f);
    int frames = 1;
    while (box->isOpening && frames < 100) {
        d = Frame(16.7f);
        ++frames;
        if (box->isOpening) {
            // The rectangle of the progress before this frame's step, around the centre.
            const float t = std::min(1.0f, 0.0501f * float(frames - 1));
            EXPECT_NEAR(d.p1.x - d.p0.x, 399.0f * t, 0.5f) << frames;
            EXPECT_NEAR((d.p0.x + d.p1.x) / 2, 399.5f, 0.5f) << frames;
        }
    }
    EXPECT_EQ(frames, 21); // twenty steps, then the blit that ends the opening
    EXPECT_EQ(State(), "open");
    d = Frame(16.7f);
    EXPECT_FLOAT_EQ(d.p0.x, 200);
}

TEST_F(BoxTest, CloseFromHalfOpen) {
    box->Create("", zCView::VIEW_FX_ZOOM, zCView::VIEW_FX_ZOOM);
    box->openSpeed = box->closeSpeed = 0.01f;
    box->Open();
    for (int i = 0; i < 5; ++i)
        Frame(10);
    EXPECT_NEAR(box->openProgress, 0.5f, 1e-5f);
    box->Close();
    EXPECT_NEAR(box->closeProgress, 0.5f, 1e-5f);
    const Drawn d = Frame(10);
    EXPECT_NEAR(d.p1.x - d.p0.x, 399.0f * 0.5f, 0.5f);
    // A second Close during the closing changes nothing; Open is ignored while it runs.
    box->Close();
    EXPECT_NEAR(box->closeProgress, 0.6f, 1e-5f);
    box->Open();
    EXPECT_EQ(State(), "closing");
    EXPECT_FALSE(Logged("Window was still closing"));
    box->ForceOpen();
    EXPECT_TRUE(Logged("U: VIE: Window was still closing while trying to open ..."));
    EXPECT_EQ(State(), "opening");
}

// One message after another in a zooming box: given anew while it closes, the box zooms shut and
// open again with no text drawn (an empty box between two lines); OpenAtOnce keeps it at full
// size with the new text from the next frame on.
TEST_F(BoxTest, TheNextMessageInAClosingBoxIsDrawnAtOnce) {
    zCOLOR white = GFX_WHITE;
    for (const bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce ? "open at once" : "opened anew");
        box->Create("", zCView::VIEW_FX_ZOOM, zCView::VIEW_FX_ZOOM);
        box->DialogMessageCXY("Aldo", "Good day.", 1000, white);
        for (int i = 0; i < 30; ++i)
            Frame(20); // opened (about 333 ms), then 267 ms of its second
        ASSERT_EQ(State(), "open");
        for (int i = 0; i < 30 && !box->isClosing; ++i)
            Frame(20);
        ASSERT_EQ(State(), "closing");
        box->DialogMessageCXY("Hero", "Hello.", 500, white);
        if (atOnce) box->OpenAtOnce();
        int empty = 0;
        for (int i = 0; i < 10; ++i)
            if (Frame(20).glyphs == 0) ++empty;
        EXPECT_EQ(empty, atOnce ? 0 : 10);
        box->Close();
        for (int i = 0; i < 30; ++i)
            Frame(20);
        ASSERT_FALSE(OnScreen());
    }
}

TEST_F(BoxTest, DialogTimeoutsOnRealTime) {
    box->Create("", zCView::VIEW_FX_NONE, zCView::VIEW_FX_NONE);
    zCOLOR c1 = GFX_WHITE, c2 = GFX_RED;
    const struct {
        const char* what;
        std::function<void()> open;
        int closesAfterBlit; // 100 ms of real time per blit; 0: never
    } cases[] = {
        {"DialogCXY -1, 20 characters", [&] { box->DialogCXY("01234567890123456789", -1); }, 20},
        {"DialogSelection 10 and 30 characters",
         [&] { box->DialogSelection("0123456789", std::string(30, 'x'), c1, c2, -1); }, 30},
        {"Dialog 450 ms", [&] { box->Dialog(0, 0, "abc", 450); }, 5},
        {"DialogCX -2: no timeout", [&] { box->DialogCX(0, "abc", -2); }, 0},
    };
    for (const auto& c : cases) {
        c.open();
        ASSERT_TRUE(OnScreen()) << c.what;
        const int last = c.closesAfterBlit ? c.closesAfterBlit : 100;
        for (int i = 1; i <= last; ++i) {
            // At half speed: 50 ms frames are 100 ms of real time.
            ztimer.frameTimeFloat = 50;
            ztimer.factorMotion = 0.5f;
            screen->DrawItems();
            if (i < c.closesAfterBlit) {
                ASSERT_FALSE(box->isClosing) << c.what << " blit " << i;
            }
        }
        EXPECT_EQ(box->isClosing != 0, c.closesAfterBlit != 0) << c.what;
        // Close it and let it leave the screen.
        box->Close();
        for (int i = 0; i < 3; ++i)
            Frame(10);
        EXPECT_FALSE(OnScreen()) << c.what;
    }
}

TEST_F(BoxTest, DialogTextsAndSelectionLines) {
    box->Create("", zCView::VIEW_FX_NONE, zCView::VIEW_FX_NONE);
    zCOLOR red = GFX_RED;
    box->Dialog(100, 200, "abc", -1, &red);
    auto lines = Lines(*box);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->timer, 300.0f);
    EXPECT_EQ(lines[0]->colored, 1);
    EXPECT_EQ(lines[0]->textColor, red);
    box->DialogCY(100, "abc", -2, nullptr);
    lines = Lines(*box);
    ASSERT_EQ(lines.size(), 1u); // the opening cleared the earlier line
    EXPECT_EQ(lines[0]->posY, (8192 - h) / 2);
    EXPECT_EQ(lines[0]->timed, 0);

    zCOLOR c1 = GFX_WHITE, c2 = GFX_BLUE;
    box->DialogSelection("one", "two", c1, c2, -2);
    lines = Lines(*box);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]->posY, 4096 - h); // ends at the middle
    EXPECT_EQ(lines[0]->posY, 4096);     // begins there
    EXPECT_EQ(lines[0]->textColor, c2);
    EXPECT_EQ(lines[0]->timed, 0);
    EXPECT_EQ(lines[0]->posX, (8192 - box->FontSize("two")) / 2);
    box->PrintSelection("x", "y", c1, c2);
    EXPECT_EQ(Texts(*box), (std::vector<std::string>{"y", "x"}));
}

TEST_F(BoxTest, FitToTextWidthLimits) {
    box->Create("", zCView::VIEW_FX_NONE, zCView::VIEW_FX_NONE, -2, 1);
    // 6 pixels a character: 120 characters are 720 pixels, beyond 6144 units (600 pixels).
    const std::string wide(120, 'w');
    zCOLOR white = GFX_WHITE;
    const int fourSpaces = box->FontSize("    ");
    box->DialogMessage("", zSTRING(wide + "\n"), -2, white);
    EXPECT_EQ(box->virtualWidth, 6144 + fourSpaces);
    EXPECT_EQ(box->virtualX, (8192 - 6144) / 2);

    box->DialogMessageCXY("", zSTRING(wide + "\n"), -2, white);
    EXPECT_EQ(box->virtualWidth, 6144);
    EXPECT_EQ(box->virtualX, 1024);

    // Selection boxes stop at 7168 units; their position comes from the full width.
    const std::string wider(140, 'w');
    zCOLOR c = GFX_WHITE;
    box->DialogSelection("short", zSTRING(wider), c, c, -2);
    const int full = screen->anx(zfontman->GetFont(0)->GetFontX(zSTRING(wider + "    ")));
    EXPECT_EQ(box->virtualWidth, 7168);
    EXPECT_EQ(box->virtualX, (8192 - full) / 2);
    EXPECT_EQ(box->pixelWidth, screen->nax(7168));
}

TEST_F(BoxTest, WordWrappedMessages) {
    zCOLOR red = GFX_RED;
    struct Case {
        const char* what;
        const char* title;
        const char* text;
        int x1, lines;
        std::vector<std::string> expected; // oldest first
    } cases[] = {
        {"two short words", "", "ab cd\n", 8191, 10, {"ab cd"}},
        {"a line feed in the middle", "", "ab\ncd\n", 8191, 10, {"ab", "cd"}},
        {"no final line feed loses the last line", "", "ab\ncd", 8191, 10, {"ab"}},
        {"title first", "Title", "ab\n", 8191, 10, {"Title", "ab"}},
        {"a word that does not fit starts a line", "", "aaaa bbbb cccc\n", 800, 10, {"aaaa bbbb ", "cccc"}},
        {"stops at the window's lines", "", "a\nb\nc\nd\n", 8191, 2, {"a", "b"}},
    };
    for (const Case& c : cases) {
        zCViewWindow w(0, 0, 8191, 8191);
        screen->InsertItem(&w);
        w.DefPrintwin(0, 0, c.x1, c.lines * w.FontY());
        w.PrintMessage(c.title, c.text, 0, red);
        auto texts = Texts(w);
        std::reverse(texts.begin(), texts.end());
        EXPECT_EQ(texts, c.expected) << c.what;
        for (zCViewText* t : Lines(w)) {
            const bool title = t->text == zSTRING(c.title) && *c.title;
            EXPECT_EQ(t->textColor, title ? GFX_WHITE : red) << c.what;
            EXPECT_EQ(t->colored, 1) << c.what;
        }
        screen->RemoveItem(&w);
    }
}

TEST_F(BoxTest, CentredMessageSitsInTheMiddleOfItsWindow) {
    zCViewWindow w(0, 0, 8191, 8191);
    screen->InsertItem(&w);
    const int h = w.FontY();
    w.DefPrintwin(0, 0, 8191, 10 * h);
    zCOLOR white = GFX_WHITE;
    w.PrintMessageCXY("", "one line\n", 500, white);
    auto lines = Lines(w);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->text, zSTRING("one line"));
    EXPECT_EQ(lines[0]->posY, 5 * h); // n = 1, m = 10: yOffset = -5 line heights
    EXPECT_EQ(lines[0]->timed, 1);

    // With a title both lines are counted: n = 2, yOffset = -4.5 h - 0.5 h + 0.5 h.
    w.PrintMessageCXY("Head", "body\n", 0, white);
    lines = Lines(w);
    ASSERT_EQ(lines.size(), 2u);
    const int yOffset = int(float(2 - 10) * 0.5f * float(h) - 0.5f * float(h));
    EXPECT_EQ(lines[1]->posY, -yOffset);
    EXPECT_EQ(lines[0]->posY, h - yOffset);
    screen->RemoveItem(&w);
}

// ---- line input on injected keys ----

struct Key {
    std::uint16_t code;
    unsigned char ch;
};
std::deque<Key> g_keys;
std::deque<unsigned char> g_chars;
unsigned char g_lastChar = 0;
int g_pumps = 0, g_idles = 0, g_presents = 0;

struct InputTest : BoxTest {
    void SetUp() override {
        BoxTest::SetUp();
        g_keys.clear();
        g_chars.clear();
        g_pumps = g_idles = g_presents = 0;
        zCView::s_inputHooks.pump = [] { ++g_pumps; };
        zCView::s_inputHooks.present = [] { ++g_presents; };
        zCView::s_inputHooks.idle = [](int ms) { g_idles += ms; };
        zCView::s_inputHooks.getKey = []() -> std::uint16_t {
            if (g_keys.empty()) return 0;
            const Key k = g_keys.front();
            g_keys.pop_front();
            g_lastChar = k.ch;
            return k.code;
        };
        zCView::s_inputHooks.getChar = []() -> unsigned char {
            if (!g_chars.empty()) {
                const unsigned char c = g_chars.front();
                g_chars.pop_front();
                return c;
            }
            return g_lastChar;
        };
        box->Create("", zCView::VIEW_FX_NONE, zCView::VIEW_FX_NONE);
        box->Open();
    }
    static Key Ch(char c) { return {0x1E, static_cast<unsigned char>(c)}; }
};

TEST_F(InputTest, LineInputKeepsToItsMaximumLength) {
    g_keys = {Ch('a'),
              {0, 0},
              Ch('b'),
              {0x8030, 'z'},
              Ch('c'),
              Ch('d'),
              {zVIEW_KEY_BACKSPACE, 0},
              Ch('e'),
              {zVIEW_KEY_RETURN, 0}};
    const zSTRING got = box->Input(3);
    EXPECT_EQ(got, zSTRING("abe"));
    EXPECT_EQ(g_pumps, 9);
    EXPECT_EQ(g_idles, 90);
    EXPECT_EQ(g_presents, 9);                                  // every pass draws and shows a frame
    EXPECT_EQ(Texts(*box), (std::vector<std::string>{"abe"})); // printed centred, without the bar
    EXPECT_EQ(Lines(*box)[0]->posX, (8192 - box->FontSize("abe")) / 2);

    g_keys = {{zVIEW_KEY_BACKSPACE, 0},
              {zVIEW_KEY_BACKSPACE, 0},
              {zVIEW_KEY_BACKSPACE, 0},
              Ch('!'),
              {zVIEW_KEY_NUMPADENTER, 0}};
    zSTRING start("xy");
    EXPECT_EQ(box->Input(10, start), zSTRING("!"));
    EXPECT_EQ(start, zSTRING("xy"));
}

TEST_F(InputTest, PositionedInputEditsInPlaceAndLeavesNoPendingKey) {
    g_chars = {'x', 'y', 8, 'z', 7, 13};
    g_keys = {{0x1C, 0}, {0x2A, 0}};
    zSTRING text("ab");
    const zSTRING got = box->Input(100, 200, 0, text);
    EXPECT_EQ(got, zSTRING("abxz"));
    EXPECT_EQ(text, zSTRING("abxz"));
    EXPECT_TRUE(g_keys.empty());
    EXPECT_EQ(g_pumps, 6);
}

TEST_F(InputTest, NumberInputTakesDigitsOnly) {
    g_keys = {Ch('3'), Ch('x'), Ch('4'), Ch('5'), {zVIEW_KEY_BACKSPACE, 0}, Ch('9'), {zVIEW_KEY_RETURN, 0}};
    EXPECT_EQ(box->InputNumber(12, 4), 1239);
    EXPECT_EQ(Texts(*box), (std::vector<std::string>{"1239"}));
    g_keys = {
        {zVIEW_KEY_BACKSPACE, 0}, {zVIEW_KEY_BACKSPACE, 0}, {zVIEW_KEY_BACKSPACE, 0}, {zVIEW_KEY_RETURN, 0}};
    EXPECT_EQ(box->InputNumber(42, 4), 0);
    g_keys = {{zVIEW_KEY_RETURN, 0}};
    EXPECT_EQ(box->InputNumber(-17, 4), -17);
}

TEST_F(InputTest, WithoutAnInputDeviceTheStartTextComesBack) {
    zCView::s_inputHooks = zTViewInputHooks();
    zSTRING start("abc");
    EXPECT_EQ(box->Input(5, start), zSTRING("abc"));
    EXPECT_EQ(box->InputNumber(7, 3), 7);
    zSTRING text("t");
    EXPECT_EQ(box->Input(0, 0, 0, text), zSTRING("t"));
}

} // namespace

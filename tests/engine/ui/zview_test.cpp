// Views: coordinates, the tree of child views, clipping, the blit, the screen view.
#include "tests/engine/ui/zview_fixture.h"

#include <memory>

namespace {

using uitest::RecordingRenderer;
using uitest::ViewTest;

// Exact halves move away from zero, so 0.5 gives 1 and -2.5 gives -3, unlike a plain cast to int,
// which cuts both towards zero. Values short of a half drop to the nearer integer: 2.49 gives 2
// and -0.125 gives 0.
TEST(ViewRounding, HalvesAwayFromZero) {
    const struct {
        float x;
        int expected;
    } cases[] = {{0.5f, 1}, {-0.5f, -1}, {767.9f, 768}, {-0.125f, 0}, {0.0f, 0}, {2.49f, 2}, {-2.5f, -3}};
    for (const auto& c : cases)
        EXPECT_EQ(rnd2(c.x), c.expected) << c.x;
}

// The virtual space is 8192 units along both axes, whatever the mode. At 1024 x 768 one pixel is 8
// units across but 10.67 down, so nax 4096 is 4096 * 1024 / 8192 = 512, while any 1 rounds to 11.
// nay 8191 comes to 767.9 and rounds up to 768, one past the last pixel row.
TEST_F(ViewTest, ConversionsOnTheScreen) {
    MakeScreen(1024, 768);
    const struct {
        const char* what;
        int (zCView::*op)(int);
        int in, expected;
    } cases[] = {
        {"nax 4096", &zCView::nax, 4096, 512}, {"nay 8191", &zCView::nay, 8191, 768},
        {"anx 1", &zCView::anx, 1, 8},         {"nax -1", &zCView::nax, -1, 0},
        {"anx -1", &zCView::anx, -1, -8},      {"any 768", &zCView::any, 768, 8192},
        {"nax 0", &zCView::nax, 0, 0},         {"any 1", &zCView::any, 1, 11}, // 10.67
    };
    // Each row holds a member function pointer, so one loop can run all four conversions against
    // the screen's own pixel size.
    for (const auto& c : cases)
        EXPECT_EQ((screen->*c.op)(c.in), c.expected) << c.what;
}

TEST_F(ViewTest, NestedPixelPositionsAndSizes) {
    MakeScreen(800, 600);
    // Corners are inclusive: 4096 to 8191 is 4096 units, half of the parent, hence 400 x 300
    // pixels here.
    zCView child(4096, 4096, 8191, 8191);
    screen->InsertItem(&child);
    // A child's coordinates are measured in its parent's own 8192 units, not the screen's. Half of
    // 400 pixels gives a width of 200, and pixelX is absolute: 400 for the parent plus 200.
    zCView grand(4096, 0, 8191, 4095);
    child.InsertItem(&grand);
    EXPECT_EQ(child.pixelX, 400);
    EXPECT_EQ(child.pixelY, 300);
    EXPECT_EQ(child.pixelWidth, 400);
    EXPECT_EQ(child.pixelHeight, 300);
    EXPECT_EQ(grand.pixelX, 600);
    EXPECT_EQ(grand.pixelY, 300);
    EXPECT_EQ(grand.pixelWidth, 200);
    EXPECT_EQ(grand.pixelHeight, 150);

    // Moving the parent carries the descendants along.
    child.Move(-4096, 0);
    EXPECT_EQ(child.pixelX, 0);
    EXPECT_EQ(grand.pixelX, 200);
    child.SetPos(0, 0);
    EXPECT_EQ(grand.pixelY, 0);

    // SetSize leaves the children's pixel sizes until RecalcChildsSize.
    child.SetSize(8192, 8192);
    // The width of grand is still half of the old 400 pixels at this point. After the
    // recalculation it is half of 800.
    EXPECT_EQ(child.pixelWidth, 800);
    EXPECT_EQ(grand.pixelWidth, 200);
    child.RecalcChildsSize();
    EXPECT_EQ(grand.pixelWidth, 400);

    // A second mode keeps the screen object and resizes every descendant.
    zCView* const before = screen;
    // The recorder reports its own width and height as the display mode, so they have to change
    // before SetMode asks for the new size.
    rec.width = 400;
    rec.height = 300;
    zCView::SetMode(400, 300, 32);
    EXPECT_EQ(screen, before);
    EXPECT_EQ(screen->pixelWidth, 400);
    EXPECT_EQ(child.pixelWidth, 400);
    EXPECT_EQ(grand.pixelWidth, 200);
    EXPECT_EQ(grand.pixelX, 200);
    // 2048 units of a 400 pixel screen are 100 pixels, and grand keeps its offset of 200 inside
    // the child. The 4096 units down are 150 of 300 pixels.
    child.SetPos(2048, 4096);
    EXPECT_EQ(grand.pixelX, 100 + 200);
    EXPECT_EQ(grand.pixelY, 150);

    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // GetExtends answers in the parent's units with an inclusive far corner, so the result is 8191
    // wherever the parent stands.
    grand.GetExtends(x0, y0, x1, y1);
    EXPECT_EQ(x1, 4096 + 4096 - 1);
    // GetScreenExtends answers in screen units built from the pixel position. With 20.48 units per
    // pixel, x0 is 300 pixels or 6144, and the far edge adds the 199 pixels that follow the first
    // one.
    grand.GetScreenExtends(x0, y0, x1, y1);
    EXPECT_EQ(x0, screen->anx(300));
    EXPECT_EQ(x1, x0 + screen->anx(199));
    EXPECT_EQ(screen->GetItem(x0 + 1, y0 + 1), &grand);
    // The child begins at 2048 units, so the point (100, 100) misses it and the search ends at the
    // screen itself.
    EXPECT_EQ(screen->GetItem(100, 100), screen);
    // 20 units are slightly less than one pixel at this width, yet the point already counts as
    // outside.
    EXPECT_EQ(grand.IsIn(x0 - 20, y0), 0);
}

TEST_F(ViewTest, SizesNeverBelowOne) {
    MakeScreen();
    // The inclusive corners would give -5 - 0 + 1 = -4 units, which is raised to 1 in virtual
    // units and in pixels.
    zCView free(0, 0, -5, -5);
    EXPECT_EQ(free.virtualWidth, 1);
    EXPECT_EQ(free.pixelWidth, 1);
    free.SetSize(0, -3);
    EXPECT_EQ(free.virtualHeight, 1);
    EXPECT_EQ(free.pixelHeight, 1); // no parent: the clamp
    int w = 7, h = 7;
    free.GetPixelSize(w, h);
    EXPECT_EQ(w, 7); // unchanged without a parent
}

// The list runs from back to front. An ordinary child lands behind the on-top children when there
// is an ordinary one to follow, but goes to the very end when all the others are on top. On-top
// and modal children are appended.
TEST_F(ViewTest, InsertionOrderOfOrdinaryOnTopAndModalChildren) {
    MakeScreen();
    struct Case {
        const char* what;
        std::vector<int> existingOnTop; // one entry per existing child: 1 = on top
        int stayOnTop, modal;
        int expectedPos; // where the new child lands
    } cases[] = {
        {"empty", {}, 0, 0, 0},
        {"after the ordinary, before the on-top", {0, 1}, 0, 0, 1},
        {"all on top: at the end", {1, 1}, 0, 0, 2},
        {"two ordinary", {0, 0}, 0, 0, 2},
        {"on top appends", {0, 1}, 1, 0, 2},
        {"modal counts as on top", {0, 1}, 0, 1, 2},
    };
    for (const Case& c : cases) {
        // A new parent for each case keeps the positions independent. It is never put into the
        // screen, so the list order does not depend on that.
        zCView parent(0, 0, 8191, 8191);
        std::vector<std::unique_ptr<zCView>> kids;
        for (int top : c.existingOnTop) {
            kids.push_back(std::make_unique<zCView>(0, 0, 100, 100));
            parent.InsertItem(kids.back().get(), top);
        }
        zCView child(0, 0, 100, 100);
        // The modal flag has to be set before the insertion, since InsertItem is what registers
        // the view in zCView::modal. RemoveItem clears that pointer again.
        if (c.modal) child.Setflags(zVIEWFLAG_MODAL);
        parent.InsertItem(&child, c.stayOnTop);
        const auto order = Children(parent);
        ASSERT_EQ(order.size(), c.existingOnTop.size() + 1) << c.what;
        EXPECT_EQ(order[size_t(c.expectedPos)], &child) << c.what;
        EXPECT_EQ(parent.children.GetLast(), order.back()) << c.what;
        EXPECT_EQ(child.parent, &parent);
        EXPECT_EQ(child.onDesk, 1);
        EXPECT_EQ(zCView::modal, c.modal ? &child : nullptr) << c.what;
        // Inserting again changes nothing.
        parent.InsertItem(&child, 0);
        // The repeated call passes 0 for staying on top, and even a child inserted as on top keeps
        // its place.
        EXPECT_EQ(Children(parent), order) << c.what;
        parent.RemoveItem(&child);
        EXPECT_EQ(zCView::modal, nullptr);
        EXPECT_EQ(child.parent, nullptr);
        EXPECT_EQ(child.onDesk, 0);
        EXPECT_EQ(parent.children.GetNum(), int(c.existingOnTop.size()));
        // The children are detached while both they and the parent still exist, which leaves
        // nothing linked when the case's locals are destroyed.
        for (auto& k : kids)
            parent.RemoveItem(k.get());
    }
}

TEST_F(ViewTest, TopRaisesTheChainButNotFixedViews) {
    MakeScreen();
    zCView a(0, 0, 100, 100), b(0, 0, 100, 100), onTop(0, 0, 100, 100), inner1(0, 0, 10, 10),
        inner2(0, 0, 10, 10);
    screen->InsertItem(&a);
    screen->InsertItem(&b);
    screen->InsertItem(&onTop, 1);
    a.InsertItem(&inner1);
    a.InsertItem(&inner2);
    // Raising inner1 also raises its parent a among the screen's children: a, b, onTop becomes b,
    // a, onTop. The on-top view stays last, so a stops just before it.
    inner1.Top();
    EXPECT_EQ(Children(a), (std::vector<zCView*>{&inner2, &inner1}));
    EXPECT_EQ(Children(*screen), (std::vector<zCView*>{&b, &a, &onTop}));

    // Without this flag, b would move past a. The unchanged order shows that Top leaves a fixed
    // view in place.
    b.Setflags(zVIEWFLAG_FIXED);
    b.Top();
    EXPECT_EQ(Children(*screen), (std::vector<zCView*>{&b, &a, &onTop}));
    a.RemoveItem(&inner1);
    a.RemoveItem(&inner2);
    screen->RemoveItem(&a);
    screen->RemoveItem(&b);
    screen->RemoveItem(&onTop);
}

TEST_F(ViewTest, AViewNeverGoesIntoItsOwnSubtree) {
    MakeScreen();
    zCView top(0, 0, 4095, 4095), middle(0, 0, 4095, 4095), leaf(0, 0, 4095, 4095);
    top.InsertItem(&middle);
    middle.InsertItem(&leaf);
    // Accepting this would close a loop top, middle, leaf, top, and any walk along parents or
    // children would not end. The call is ignored, as is inserting a view into itself.
    leaf.InsertItem(&top);
    leaf.InsertItem(&leaf);
    EXPECT_EQ(top.parent, nullptr);
    EXPECT_EQ(leaf.children.GetNum(), 0);
    middle.RemoveItem(&leaf);
    top.RemoveItem(&middle);
}

TEST_F(ViewTest, DestroyedViewsLeaveNoDanglingLinks) {
    MakeScreen();
    // The child is declared outside the block so that it outlives its parent and its links can be
    // inspected after the parent's destructor has run.
    zCView child(0, 0, 100, 100);
    {
        zCView parent(0, 0, 4095, 4095);
        screen->InsertItem(&parent);
        parent.InsertItem(&child);
        // The static output pointer is a further link to the parent, and destroying the view has
        // to reset it to null as well.
        zCView::stdoutput = &parent;
    }
    EXPECT_EQ(child.parent, nullptr);
    EXPECT_EQ(child.onDesk, 0);
    EXPECT_EQ(screen->children.GetNum(), 0);
    EXPECT_EQ(zCView::stdoutput, nullptr);
    // The detached child can go into another parent.
    screen->InsertItem(&child);
    EXPECT_EQ(child.parent, screen);
    screen->RemoveItem(&child);
}

TEST_F(ViewTest, TextViewTakesItsSizeFromTheText) {
    MakeScreen(800, 600);
    zCView text;
    text.Init(1000, 2000, "abc");
    EXPECT_EQ(text.flags, zVIEWFLAG_SIZE_FROM_TEXT);
    screen->InsertItem(&text);
    // Each glyph is 5 pixels wide and advances by 6, so three make 18. At 800 pixels that is
    // 184.32 units, rounded to 184, and the view is one unit wider at 185.
    const int w = screen->anx(zfontman->GetFont(0)->GetFontX("abc")); // 18 pixels
    EXPECT_EQ(text.virtualWidth, w + 1);
    EXPECT_EQ(text.virtualHeight, screen->any(10));
    EXPECT_EQ(text.virtualX, 1000);
    EXPECT_EQ(text.font, zfontman->GetFont(0));
    EXPECT_EQ(text.HasFlag(zVIEWFLAG_CENTERED_LINES), 1);
    screen->RemoveItem(&text);
}

TEST_F(ViewTest, ClipLineCases) {
    MakeScreen();
    zCView v(0, 0, 100, 100);
    // The pixel size is set by hand, so the valid range is 0 to 7 on both axes, independent of the
    // constructor's virtual size.
    v.pixelWidth = v.pixelHeight = 8;
    const struct {
        const char* what;
        int in[4];
        int keep;
        int out[4];
    } cases[] = {
        {"wholly above", {0, -5, 7, -1}, 0, {}},
        {"horizontal across", {-10, 5, 10, 5}, 1, {0, 5, 7, 5}},
        {"inside", {1, 2, 3, 4}, 1, {1, 2, 3, 4}},
        {"vertical across", {3, -4, 3, 20}, 1, {3, 0, 3, 7}},
        {"diagonal corner to corner", {-8, -8, 16, 16}, 1, {0, 0, 7, 7}},
        {"wholly right", {8, 0, 20, 7}, 0, {}},
    };
    for (const auto& c : cases) {
        int x0 = c.in[0], y0 = c.in[1], x1 = c.in[2], y1 = c.in[3];
        ASSERT_EQ(v.ClipLine(x0, y0, x1, y1), c.keep) << c.what;
        // The four coordinates are changed in place, but they are checked just for lines that are
        // kept. A rejected line has no defined result here.
        if (!c.keep) continue;
        EXPECT_EQ(x0, c.out[0]) << c.what;
        EXPECT_EQ(y0, c.out[1]) << c.what;
        EXPECT_EQ(x1, c.out[2]) << c.what;
        EXPECT_EQ(y1, c.out[3]) << c.what;
    }
}

TEST_F(ViewTest, LineGoesThroughTheScreenConversion) {
    MakeScreen(800, 600);
    // 8192 units convert to pixel 800, one beyond the last column, so clipping pulls the end back
    // to 799. The height 4096 becomes 300 without clipping.
    screen->Line(0, 4096, 8192, 4096, GFX_RED);
    ASSERT_EQ(rec.lines.size(), 1u);
    EXPECT_EQ(rec.lines[0].y0, 300);
    EXPECT_EQ(rec.lines[0].x1, 799); // clipped to the view
    EXPECT_EQ(rec.lines[0].color, GFX_RED);
}

struct BlitTest : ViewTest {
    zCTexture* back = nullptr;
    void SetUp() override {
        ViewTest::SetUp();
        MakeScreen(800, 600);
        // The tests compare this pointer with what the recorder received, so the picture's content
        // plays no part.
        back = zCTexture::Load("BACK.TGA", 1);
        ASSERT_NE(back, nullptr);
    }
    void TearDown() override {
        // The reference is given back before the base class takes down the renderer and the
        // texture set-up. The null check matters because TearDown also runs after a failed
        // assertion in SetUp.
        if (back) back->Release();
        ViewTest::TearDown();
    }
};

TEST_F(BlitTest, BackgroundViewportAndRestoredStates) {
    // The view of 1024 units at 1024 covers pixels 100 to 199, and the viewport width is 99, one
    // less than the pixel count. The second view is 200 pixels wide from -100, so clipping leaves
    // 0 to 99.
    const struct {
        const char* what;
        int x0, y0, x1, y1;
        int zFill;
        bool drawn;
        RecordingRenderer::Viewport vp;
        float tileX0, tileX1;
    } cases[] = {
        {"inside", 1024, 1024, 2047, 2047, 0, true, {100, 75, 99, 74}, 100, 199},
        {"partly off the left edge", -1024, 0, 1023, 1023, 0, true, {0, 0, 99, 74}, 0, 99},
        {"depth-filling", 0, 0, 8191, 8191, 1, true, {0, 0, 799, 599}, 0, 799},
        {"wholly right of the display", 8192, 0, 9000, 100, 0, false, {}, 0, 0},
    };
    for (const auto& c : cases) {
        rec.Clear();
        // The starting states differ from those the blit needs, such as MUL against BLEND and LESS
        // against ALWAYS. A state left unrestored would therefore show up in the checks at the
        // end.
        rec.zWrite = 1;
        rec.zCmp = zRND_ZBUFFER_CMP_LESS;
        rec.func = zRND_ALPHA_FUNC_MUL;
        rec.bilerp = 0;
        zCView v(c.x0, c.y0, c.x1, c.y1);
        v.InsertBack(back);
        v.zBufferFill = c.zFill;
        // The transparency supplies the alpha of the tile: the colour set next carries 255, yet
        // the recorded tile has 128.
        v.SetTransparency(128);
        v.SetColor(zCOLOR(10, 20, 30, 255));
        v.SetAlphaBlendFunc(zRND_ALPHA_FUNC_BLEND);
        screen->InsertItem(&v);
        v.Blit();
        if (c.drawn) {
            ASSERT_EQ(rec.viewports.size(), 1u) << c.what;
            EXPECT_EQ(rec.viewports[0].x, c.vp.x) << c.what;
            EXPECT_EQ(rec.viewports[0].y, c.vp.y) << c.what;
            EXPECT_EQ(rec.viewports[0].w, c.vp.w) << c.what;
            EXPECT_EQ(rec.viewports[0].h, c.vp.h) << c.what;
            ASSERT_EQ(rec.tiles.size(), 1u) << c.what;
            const auto& t = rec.tiles[0];
            EXPECT_EQ(t.texture, back);
            EXPECT_FLOAT_EQ(t.p0.x, c.tileX0) << c.what; // the screen clip of the tile itself
            EXPECT_FLOAT_EQ(t.p1.x, c.tileX1) << c.what;
            EXPECT_EQ(t.color, zCOLOR(10, 20, 30, 128)) << c.what;
            // A depth-filling view is drawn at the far value 65534 with depth writes on, so things
            // drawn later can still pass in front of it. Other views use depth 1 and write none.
            EXPECT_EQ(t.z, c.zFill ? 65534.0f : 1.0f) << c.what;
            EXPECT_EQ(t.func, zRND_ALPHA_FUNC_BLEND);
            EXPECT_EQ(t.zWrite, c.zFill);
            EXPECT_EQ(t.zCmp, zRND_ZBUFFER_CMP_ALWAYS);
        } else {
            EXPECT_TRUE(rec.viewports.empty()) << c.what;
            EXPECT_TRUE(rec.tiles.empty()) << c.what;
        }
        // These hold for the view off the display too, where nothing was drawn.
        EXPECT_EQ(rec.zWrite, 1) << c.what;
        EXPECT_EQ(rec.zCmp, zRND_ZBUFFER_CMP_LESS) << c.what;
        EXPECT_EQ(rec.func, zRND_ALPHA_FUNC_MUL) << c.what;
        EXPECT_EQ(rec.bilerp, 0) << c.what;
        screen->RemoveItem(&v);
    }
}

TEST_F(BlitTest, ScreenAndViewportViewsAreNotDrawnAndChildrenFollowTheirParent) {
    zCView viewport(0, 0, 8191, 8191, VIEW_VIEWPORT);
    viewport.InsertBack(back);
    screen->InsertBack(back);
    zCView a(0, 0, 4095, 4095), b(4096, 4096, 8191, 8191), aChild(0, 0, 4095, 4095);
    // Both aChild and b use this texture, so the texture alone cannot tell their tiles apart. The
    // edges do: aChild is half of a's 400 pixels and ends at 199, while b starts at 400.
    zCTexture* other = zCTexture::Load("OTHER.TGA", 1);
    a.InsertBack(back);
    b.InsertBack(other);
    aChild.InsertBack(other);
    screen->InsertItem(&viewport);
    screen->InsertItem(&a);
    screen->InsertItem(&b);
    a.InsertItem(&aChild);
    screen->DrawItems();
    // a, then a's child, then b; nothing for the screen or the viewport view.
    ASSERT_EQ(rec.tiles.size(), 3u);
    EXPECT_EQ(rec.tiles[0].texture, back);
    EXPECT_FLOAT_EQ(rec.tiles[1].p1.x, 199);
    EXPECT_FLOAT_EQ(rec.tiles[2].p0.x, 400);
    ASSERT_FALSE(rec.viewports.empty());
    // After the children are drawn the viewport is back to the full display, with the whole 800 x
    // 600 and not one less as for a single view.
    const auto& last = rec.viewports.back();
    EXPECT_EQ(last.x, 0);
    EXPECT_EQ(last.w, 800);
    EXPECT_EQ(last.h, 600);
    a.RemoveItem(&aChild);
    screen->RemoveItem(&a);
    screen->RemoveItem(&b);
    screen->RemoveItem(&viewport);
    other->Release();
}

TEST_F(ViewTest, FillZBufferDrawsAnInvisibleFarTile) {
    MakeScreen(800, 600);
    Write("TEXTURES/DEFAULT.TGA", Tga32(4, 4, [](int, int) { return std::array<int, 4>{1, 2, 3, 255}; }));
    zCView v(0, 0, 4095, 4095);
    screen->InsertItem(&v);
    // The blend function and depth write are set against what the fill needs, so the checks see
    // both the switch during the draw and the return afterwards.
    rec.func = zRND_ALPHA_FUNC_ADD;
    rec.zCmp = zRND_ZBUFFER_CMP_LESS;
    rec.zWrite = 0;
    v.FillZBuffer();
    ASSERT_EQ(rec.tiles.size(), 1u);
    EXPECT_EQ(rec.tiles[0].z, 65534.0f);
    // With alpha 0 under normal blending the tile adds nothing to the picture, and its depth is
    // what remains.
    EXPECT_EQ(rec.tiles[0].color, zCOLOR(0, 0, 0, 0));
    EXPECT_EQ(rec.tiles[0].zWrite, 1);
    EXPECT_EQ(rec.tiles[0].func, zRND_ALPHA_FUNC_BLEND);
    // The right edge is the full 400 pixels, not the 399 that a view's background of this size
    // would get.
    EXPECT_FLOAT_EQ(rec.tiles[0].p1.x, 400);
    EXPECT_EQ(rec.func, zRND_ALPHA_FUNC_ADD);
    EXPECT_EQ(rec.zWrite, 0);
    EXPECT_EQ(rec.factor, 1.0f);
    screen->RemoveItem(&v);
}

} // namespace

namespace {

using uitest::ViewTest;

TEST_F(ViewTest, DebugLinesOfTheRenderManagerLandInTheView) {
    MakeScreen(800, 600);
    zCLineCache cache;
    // The line is given in pixels, and passing through the view's virtual units has to bring back
    // the same pixels: row 300 and end column 400.
    cache.Line(0, 300, 400, 300, GFX_GREEN);
    cache.Flush(screen);
    ASSERT_EQ(rec.lines.size(), 1u);
    EXPECT_FLOAT_EQ(rec.lines[0].y0, 300);
    EXPECT_FLOAT_EQ(rec.lines[0].x1, 400);
    // SetMode installed the active link, so the text reaches the screen view. The two letters are
    // drawn at once as one tile each, with no separate blit.
    zCLineCacheLink::S_Get().PrintScreen(0, 0, "ab");
    EXPECT_EQ(rec.tiles.size(), 2u);
}

} // namespace

// Drawing and effect views: the screen view and its size, draw order and 2D state, removal by
// texture name, and the open/close effects frame by frame on real time.
#include "engine/render/zTexture.h"
#include "engine/ui/zViewFX.h"
#include "tests/engine/ui/zViewObject_fixture.h"

#include <gtest/gtest.h>

namespace {

using votest::ViewObjectTest;

struct DrawTest : ViewObjectTest {
    zCTexture* texA = nullptr;
    zCTexture* texB = nullptr;
    void SetUp() override {
        ViewObjectTest::SetUp();
        texA = zCTexture::Load("A.TGA", 1);
        texB = zCTexture::Load("B.TGA", 1);
        ASSERT_NE(texA, nullptr);
        ASSERT_NE(texB, nullptr);
    }
    void TearDown() override {
        texA->Release();
        texB->Release();
        ViewObjectTest::TearDown();
    }
    // A new drawing view in the screen (the screen holds it) with the texture and the virtual rectangle.
    template <class V = zCViewDraw> V* Add(zCViewObject& parent, zCTexture* tex, int x, int y, int w, int h) {
        V* v = new V;
        parent.AddChild(v);
        v->Release();
        v->SetTexture(tex);
        v->SetVirtualPosition({x, y});
        v->SetVirtualSize({w, h});
        return v;
    }
    std::vector<zCTexture*> Drawn() const {
        std::vector<zCTexture*> out;
        for (const auto& t : prec.tiles)
            out.push_back(t.texture);
        return out;
    }
};

TEST_F(DrawTest, ScreenSpansDisplayAndFollowsModeChange) {
    zCViewDraw& s = zCViewDraw::GetScreen();
    EXPECT_EQ(&s, &zCViewDraw::GetScreen());
    EXPECT_EQ(s.PixelSize, zCPosition(640, 480));
    zCViewDraw* child = Add(s, texA, 4096, 0, 4096, 4096);
    prec.width = 800;
    prec.height = 600;
    zCViewDraw::GetScreen();
    EXPECT_EQ(s.PixelSize, zCPosition(800, 600));
    EXPECT_EQ(child->PixelPosition, zCPosition(400, 0));
    EXPECT_EQ(child->PixelSize, zCPosition(400, 300));
}

TEST_F(DrawTest, ScreenBeforeRendererIsUsableAndTakesSizeLater) {
    zrenderer = nullptr;
    zCViewDraw& s = zCViewDraw::GetScreen();
    EXPECT_EQ(s.PixelSize, zCPosition(1, 1));
    s.Render(); // draws nothing, fails nothing
    zrenderer = &prec;
    EXPECT_EQ(zCViewDraw::GetScreen().PixelSize, zCPosition(640, 480));
}

TEST_F(DrawTest, LaterChildDrawnFirstEarlierCovers) {
    zCViewDraw& s = zCViewDraw::GetScreen();
    zCViewDraw* a = Add(s, texA, 0, 0, 4096, 4096);
    Add(s, texB, 0, 0, 4096, 4096);
    Add(*a, texB, 0, 0, 8192, 8192); // a's child comes right after a
    s.Render();
    EXPECT_EQ(Drawn(), (std::vector<zCTexture*>{texB, texA, texB}));
    ASSERT_EQ(prec.tiles.size(), 3u);
    EXPECT_EQ(prec.tiles[1].p0.x, 0);
    EXPECT_EQ(prec.tiles[1].p1.x, 320);
    EXPECT_EQ(prec.tiles[1].zCmp, zRND_ZBUFFER_CMP_ALWAYS);
    EXPECT_EQ(prec.tiles[1].zWrite, 0);
    EXPECT_EQ(prec.tiles[1].z, 1.0f); // no active camera
}

TEST_F(DrawTest, RenderStateRestoredAfterEachObject) {
    zCViewDraw& s = zCViewDraw::GetScreen();
    zCViewDraw* a = Add(s, texA, 0, 0, 4096, 4096);
    a->SetTextureAlphaBlendFunc(zRND_ALPHA_FUNC_BLEND);
    a->SetTextureAlpha(100);
    prec.zWrite = 1;
    prec.bilerp = 0;
    prec.zCmp = zRND_ZBUFFER_CMP_LESS;
    prec.func = zRND_ALPHA_FUNC_ADD;
    s.Render();
    ASSERT_EQ(prec.tiles.size(), 1u);
    EXPECT_EQ(prec.tiles[0].func, zRND_ALPHA_FUNC_BLEND);
    EXPECT_EQ(prec.tiles[0].color.alpha, 100);
    EXPECT_EQ(prec.func, zRND_ALPHA_FUNC_ADD);
    EXPECT_EQ(prec.zWrite, 1);
    EXPECT_EQ(prec.bilerp, 0);
    EXPECT_EQ(prec.zCmp, zRND_ZBUFFER_CMP_LESS);
}

TEST_F(DrawTest, RemoveChildByTextureName) {
    zCViewDraw& s = zCViewDraw::GetScreen();
    Add(s, nullptr, 0, 0, 100, 100);
    Add(s, texA, 0, 0, 100, 100);
    Add(s, texB, 0, 0, 100, 100);
    Add(s, texA, 0, 0, 100, 100);
    s.RemoveChild(zSTRING("NOPE.TGA"));
    EXPECT_EQ(Kids(s).size(), 4u);
    s.RemoveChild(texA->GetObjectName());
    ASSERT_EQ(Kids(s).size(), 2u);
    EXPECT_EQ(static_cast<zCViewDraw*>(Kids(s)[1])->Texture, texB);
}

TEST_F(DrawTest, ClosedViewDrawsNoTileButChildrenDraw) {
    zCViewDraw& s = zCViewDraw::GetScreen();
    auto* fx = Add<zCViewFX>(s, texA, 0, 0, 4096, 4096);
    Add(*fx, texB, 0, 0, 8192, 8192);
    fx->Init(nullptr, 0, 0, 0, 500, 500, zSTRING());
    s.Render();
    EXPECT_EQ(Drawn(), (std::vector<zCTexture*>{texB}));
}

// Open() with a 500 ms fade at 40 ms frames: faded while the time is below 500, open in the
// frame it reaches 500. The fade scales the configured alpha, which comes back after each frame.
TEST_F(DrawTest, OpeningFadeRunsOnRealTime) {
    for (float motion : {1.0f, 0.5f}) {
        SCOPED_TRACE(motion);
        prec.Clear();
        zCViewDraw& s = zCViewDraw::GetScreen();
        auto* fx = Add<zCViewFX>(s, texA, 0, 0, 4096, 4096);
        fx->Init(nullptr, 0, zCViewFX::VIEW_FX_FADE, zCViewFX::VIEW_FX_FADE, 500, 500, zSTRING());
        Tick(40, motion);
        fx->Open();
        std::vector<int> alphas;
        for (int frame = 0; frame < 20 && fx->IsOpen == 0; ++frame) {
            prec.Clear();
            s.Render();
            ASSERT_EQ(prec.tiles.size(), 1u);
            alphas.push_back(prec.tiles[0].color.alpha);
            EXPECT_EQ(fx->TextureAlpha, 255);
        }
        // times 40, 80, ..., 480 drawn faded; the frame at 520 >= 500 opens it
        ASSERT_EQ(alphas.size(), 13u);
        EXPECT_EQ(alphas[0], 20);   // 255 * 40 / 500 = 20.4
        EXPECT_EQ(alphas[11], 245); // 480 / 500
        EXPECT_EQ(alphas[12], 255);
        EXPECT_EQ(fx->TimeOpen, 0);
        EXPECT_EQ(fx->IsClosed, 0);
        s.RemoveAllChildren();
    }
}

TEST_F(DrawTest, ZoomGrowsFromCentreAndClosingShrinksToIt) {
    zCViewDraw& s = zCViewDraw::GetScreen();
    auto* fx = Add<zCViewFX>(s, texA, 0, 0, 4096, 4096); // 320 x 240
    fx->Init(nullptr, 0, zCViewFX::VIEW_FX_ZOOM, zCViewFX::VIEW_FX_ZOOM, 100, 100, zSTRING());
    Tick(25);
    fx->Open(); // f = 0.25
    s.Render();
    ASSERT_EQ(prec.tiles.size(), 1u);
    EXPECT_FLOAT_EQ(prec.tiles[0].p0.x, 320 * 0.75f * 0.5f);
    EXPECT_FLOAT_EQ(prec.tiles[0].p1.y, 240 - 240 * 0.75f * 0.5f);
    EXPECT_EQ(prec.tiles[0].color.alpha, 255); // no fade
    for (int i = 0; i < 4; ++i)
        s.Render();
    EXPECT_EQ(fx->IsOpen, 1);
    fx->Close(); // f = 0.25 of the closing
    prec.Clear();
    s.Render();
    ASSERT_EQ(prec.tiles.size(), 1u);
    EXPECT_FLOAT_EQ(prec.tiles[0].p0.x, 320 * 0.25f * 0.5f);
    for (int i = 0; i < 2; ++i)
        s.Render();
    prec.Clear();
    s.Render(); // reaches 100: closed, not drawn
    EXPECT_TRUE(prec.tiles.empty());
    EXPECT_EQ(fx->IsClosed, 1);
    EXPECT_EQ(fx->IsOpen, 0);
}

TEST_F(DrawTest, OpenCloseStateTransitions) {
    zCViewFX fx;
    Tick(40);
    fx.Init(nullptr, 1, 2, 2, 500, 500, zSTRING());
    fx.Open();  // opening
    fx.Close(); // ignored while opening
    EXPECT_EQ(fx.TimeOpen, 40);
    EXPECT_EQ(fx.TimeClose, 0);
    fx.CloseSafe(); // opening: closed at once
    EXPECT_EQ((std::vector<float>{float(fx.IsOpen), float(fx.IsClosed), fx.TimeOpen, fx.TimeClose}),
              (std::vector<float>{0, 1, 0, 0}));
    fx.Close(); // closed: ignored
    EXPECT_EQ(fx.TimeClose, 0);
    fx.OpenSafe(); // closed: as Open
    EXPECT_EQ(fx.TimeOpen, 40);
    fx.OpenSafe(); // opening: nothing
    EXPECT_EQ(fx.TimeOpen, 40);

    fx.Init(nullptr, 1, 2, 2, 500, 500, zSTRING());
    fx.Close(); // closing
    fx.TimeClose = 400;
    fx.Open(); // restarts the opening from its start
    EXPECT_EQ(fx.TimeOpen, 40);
    EXPECT_EQ(fx.TimeClose, 0);

    fx.Init(nullptr, 1, 2, 2, 500, 500, zSTRING());
    fx.Close();
    fx.TimeClose = 400; // 80 % closed
    fx.OpenSafe();      // opening at once, from the mirrored point
    EXPECT_EQ(fx.TimeClose, 0);
    EXPECT_FLOAT_EQ(fx.TimeOpen, 100);
    EXPECT_EQ(fx.IsOpen, 0);
    fx.Init(nullptr, 1, 2, 2, 500, 500, zSTRING());
    fx.OpenSafe(); // open: nothing
    EXPECT_EQ(fx.TimeOpen, 0);
    fx.CloseSafe(); // open: as Close
    EXPECT_EQ(fx.TimeClose, 40);
    fx.CloseSafe(); // closing: nothing
    EXPECT_EQ(fx.TimeClose, 40);
}

TEST_F(DrawTest, InitJoinsParentAndSetsTexture) {
    zCViewDraw& s = zCViewDraw::GetScreen();
    auto* fx = new zCViewFX;
    fx->Init(&s, 0, 3, 1, 200, 300, zSTRING("A.TGA"));
    fx->Release();
    ASSERT_EQ(Kids(s).size(), 1u);
    EXPECT_EQ(fx->ViewParent, &s);
    EXPECT_EQ(fx->Texture, texA);
    EXPECT_EQ(
        (std::vector<float>{float(fx->ModeOpen), float(fx->ModeClose), fx->DurationOpen, fx->DurationClose}),
        (std::vector<float>{3, 1, 200, 300}));
}

} // namespace

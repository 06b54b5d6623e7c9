// Nested textured views blitted headless through the Direct3D renderer and read back.
#include "tests/engine/render/d3d/zRndD3D_Render_fixture.h"

#include "engine/ui/zview.h"

// Mesa keeps memory of its own past exit: no leak checking in this binary.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

namespace {

using rndtest::ExpectRgb;

class ViewD3DTest : public rndtest::DrawTest {
protected:
    void TearDown() override {
        delete screen;
        screen = nullptr;
        rndtest::DrawTest::TearDown();
    }
    zCTexture* Solid(int r, int g, int b) {
        return MakeTexture16(zRND_TEX_FORMAT_RGB_565, 8, 8, 1,
                             [=](int, int, int) { return Rgb565(r, g, b); });
    }
};

TEST_F(ViewD3DTest, NestedViewsDrawTheirBackgroundsInsideTheirViewports) {
    zCView::SetMode(rnd->screenWidth, rnd->screenHeight, 32);
    ASSERT_NE(screen, nullptr);
    // The fixture's window: the offscreen display's size.
    ASSERT_EQ(screen->pixelWidth, 1024);
    ASSERT_EQ(screen->pixelHeight, 768);
    zCTexture* red = Solid(255, 0, 0);
    zCTexture* green = Solid(0, 255, 0);
    zCTexture* blue = Solid(0, 0, 255);

    zCView outer(1024, 1024, 5119, 5119);    // pixels 128..639 x 96..479
    zCView inner(4096, 0, 8191, 4095);       // its top right quarter: 384..639 x 96..287
    zCView offLeft(-2048, 6144, 2047, 8191); // half off the left edge: 0..255 x 576..767
    outer.InsertBack(red);
    inner.InsertBack(green);
    offLeft.InsertBack(blue);
    screen->InsertItem(&outer);
    outer.InsertItem(&inner);
    screen->InsertItem(&offLeft);
    EXPECT_EQ(inner.pixelX, 384);
    EXPECT_EQ(inner.pixelWidth, 256);

    screen->DrawItems();
    ExpectRgb(Pixel(200, 350), 255, 0, 0, "outer");
    ExpectRgb(Pixel(500, 150), 0, 255, 0, "inner above its parent");
    ExpectRgb(Pixel(500, 400), 255, 0, 0, "outer below the inner view");
    ExpectRgb(Pixel(50, 700), 0, 0, 255, "clipped at the left edge");
    ExpectRgb(Pixel(400, 700), 0, 0, 0, "outside every view");
    ExpectRgb(Pixel(800, 300), 0, 0, 0, "right of the outer view");

    // Half transparent over black: half the colour.
    BeginBlackFrame();
    outer.RemoveItem(&inner);
    outer.SetAlphaBlendFunc(zRND_ALPHA_FUNC_BLEND);
    outer.SetTransparency(128);
    screen->DrawItems();
    ExpectRgb(Pixel(200, 350), 128, 0, 0, "blended");

    screen->RemoveItem(&outer);
    screen->RemoveItem(&offLeft);
    red->Release();
    green->Release();
    blue->Release();
}

} // namespace

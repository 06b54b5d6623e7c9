// The benchmarks' plain loop sets the context's state its own way and puts nothing back: the
// device's draws after it give the pixels they gave before it.
#include "tests/platform/d3d7/d3d7_fixture.h"

#include "platform/d3d7/d3d7_bench.h"

#include <algorithm>

namespace d3d7test {
namespace {

class PlainLoop : public DeviceTest {
protected:
    // A blended, textured quad over a plain one, with a depth test.
    std::vector<uint32_t> DeviceFrame(IDirectDrawSurface7* tex) {
        EXPECT_EQ(dev->BeginScene(), D3D_OK);
        ClearTo(0xFF000000);
        EXPECT_EQ(dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE), D3D_OK);
        EXPECT_EQ(dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE), D3D_OK);
        EXPECT_EQ(dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE), D3D_OK);
        EXPECT_EQ(dev->SetTexture(0, tex), D3D_OK);
        EXPECT_EQ(dev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0), D3D_OK);
        DrawTL(Quad(0, 0, 48, 48, 0xFFC08040));
        EXPECT_EQ(dev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1), D3D_OK);
        EXPECT_EQ(dev->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA), D3D_OK);
        EXPECT_EQ(dev->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA), D3D_OK);
        DrawTL(Quad(16, 16, 64, 64, 0x8040C0FF));
        std::vector<uint32_t> px = ReadBack();
        EXPECT_EQ(dev->SetTexture(0, nullptr), D3D_OK);
        EXPECT_EQ(dev->EndScene(), D3D_OK);
        return px;
    }
};

TEST_F(PlainLoop, TheDeviceDrawsAsBeforeAfterTheLoopsFrames) {
    IDirectDrawSurface7* tex = MakeTexture(2, 2, {0xFFFF8040, 0xFF40FF80, 0xFF8040FF, 0xFFFFFFFF});
    const std::vector<uint32_t> before = DeviceFrame(tex);

    // the loop's own camera, additive blending without depth writes, modulating its texture
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1};
    const float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, -1, 0};
    const uint32_t texels[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
    const unsigned plainTex = d3d7::PlainGLCreateTexture(texels, 2, 2);
    ASSERT_NE(plainTex, 0u);
    const d3d7::PlainGLVertex tri[3] = {
        {-20, -20, 0, 0xFF808080u, 0, 0}, {20, -20, 0, 0xFF808080u, 1, 0}, {-20, 20, 0, 0xFF808080u, 0, 1}};
    d3d7::PlainGLDraw draw;
    draw.vertices = tri;
    draw.count = 3;
    draw.texture = plainTex;
    draw.blend = d3d7::kPlainGLAdd;
    draw.depthWrite = false;
    d3d7::PlainGLView v;
    v.view = view;
    v.projection = projection;
    v.depthTest = true;
    v.clearDepth = true;
    v.clearColor = 0xFF204060u;
    {
        d3d7::PlainGLLoop loop;
        ASSERT_TRUE(loop.Make(v, &draw, 1));
        for (int frame = 0; frame < 2; ++frame)
            ASSERT_TRUE(loop.DrawFrame(false));
        // the triangle covers the lower left half of the view
        EXPECT_EQ(d3d7::PlainGLReadPixel(kW - 2, 1), 0x204060) << "the loop cleared to its colour";
        const long drawn = d3d7::PlainGLReadPixel(2, kH - 3);
        EXPECT_NE(drawn, 0x204060) << "and drew its triangle";
    }

    EXPECT_EQ(DeviceFrame(tex), before);
    d3d7::PlainGLDeleteTexture(plainTex);
    tex->Release();
}

// Frames of captured draws: the loop from its buffers, setting each draw's state where it differs
// from the draw before, gives the pixels of the frame that sets every draw's state from client
// memory, its second frame too (whose first draw follows the last one of the first), and the
// device draws as before after it.
TEST_F(PlainLoop, TheClipLoopGivesThePixelsOfTheClipFrameAndTheDeviceDrawsAsBefore) {
    IDirectDrawSurface7* tex = MakeTexture(2, 2, {0xFFFF8040, 0xFF40FF80, 0xFF8040FF, 0xFFFFFFFF});
    const std::vector<uint32_t> before = DeviceFrame(tex);

    const uint32_t texels[4] = {0xFF0000FF, 0x4000FF00, 0xFFFF0000, 0xC0FFFFFF};
    const unsigned plainTex = d3d7::PlainGLCreateTexture(texels, 2, 2);
    ASSERT_NE(plainTex, 0u);
    auto quad = [](float x0, float y0, float x1, float y1, float z, float w, uint32_t colour) {
        const d3d7::PlainGLClipVertex a{x0 * w, y0 * w, z * w, w, colour, 0, 0},
            b{x1 * w, y0 * w, z * w, w, colour, 1, 0}, c{x1 * w, y1 * w, z * w, w, colour, 1, 1},
            d{x0 * w, y1 * w, z * w, w, colour, 0, 1};
        return std::vector<d3d7::PlainGLClipVertex>{a, b, c, a, c, d};
    };
    std::vector<d3d7::PlainGLClipDraw> draws(4);
    // textured, depth-tested and written, over the whole view
    draws[0].vertices = quad(-1, -1, 0.5f, 0.5f, 0.5f, 1, 0xFFC0C0C0u);
    draws[0].texture = plainTex;
    draws[0].depthTest = draws[0].depthWrite = true;
    // blended, alpha-tested, fogged by w, culled, behind the first where they meet
    draws[1].vertices = quad(-0.5f, -0.5f, 1, 1, 0.7f, 2, 0xC080FF40u);
    draws[1].texture = plainTex;
    draws[1].blend = true;
    draws[1].srcFactor = 0x0302; // GL_SRC_ALPHA
    draws[1].dstFactor = 0x0303; // GL_ONE_MINUS_SRC_ALPHA
    draws[1].depthTest = true;
    draws[1].alphaTest = true;
    draws[1].alphaFunc = 0x0204; // GL_GREATER
    draws[1].alphaRef = 0.3f;
    draws[1].cull = true; // its back faces: the quad winds counter-clockwise, its front
    draws[1].fog = true;
    draws[1].fogStart = 0;
    draws[1].fogEnd = 4;
    draws[1].fogColor = 0xFF3050A0u;
    // untextured in a viewport of the lower left quarter, without depth
    draws[2].vertices = quad(-1, -1, 0, 0, 0, 1, 0xFF20E0E0u);
    draws[2].viewport[2] = kW / 2;
    draws[2].viewport[3] = kH / 2;
    // opaque and depth-tested where only the blended quad lies, behind it: shown only as long as
    // the blended quad wrote no depth
    draws[3].vertices = quad(0.6f, 0.6f, 1, 1, 0.8f, 1, 0xFFFF20FFu);
    draws[3].depthTest = true;
    for (int i : {0, 1, 3}) {
        draws[i].viewport[2] = kW;
        draws[i].viewport[3] = kH;
    }

    std::vector<uint32_t> clipFrame, loopFrame;
    int w = 0, h = 0;
    ASSERT_TRUE(d3d7::PlainGLDrawClipFrame(draws, 0xFF102030u, true, false));
    ASSERT_TRUE(d3d7::PlainGLReadFrame(clipFrame, w, h));
    {
        d3d7::PlainGLClipLoop loop;
        ASSERT_TRUE(loop.Make(draws, 0xFF102030u, true));
        for (int frame = 0; frame < 2; ++frame) {
            ASSERT_TRUE(loop.DrawFrame(false));
            ASSERT_TRUE(d3d7::PlainGLReadFrame(loopFrame, w, h));
            EXPECT_EQ(loopFrame, clipFrame) << "frame " << frame;
        }
    }
    EXPECT_NE(std::count(clipFrame.begin(), clipFrame.end(), 0x102030u), long(clipFrame.size()))
        << "the draws reached the frame";
    EXPECT_EQ(clipFrame[size_t(2) * size_t(w) + size_t(w - 3)], 0xFF20FFu) << "behind the blended quad";

    EXPECT_EQ(DeviceFrame(tex), before);
    d3d7::PlainGLDeleteTexture(plainTex);
    tex->Release();
}

// Plain loops in turn with nothing of the device between them (a screen loop and one of clip
// draws, and a screen loop after another one): each frame gives the pixels that loop gives after
// the device has drawn, not those of the state the other loop left.
TEST_F(PlainLoop, LoopsInTurnEachDrawInTheirOwnState) {
    IDirectDrawSurface7* tex = MakeTexture(2, 2, {0xFFFF8040, 0xFF40FF80, 0xFF8040FF, 0xFFFFFFFF});
    const uint32_t texels[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
    const unsigned plainTex = d3d7::PlainGLCreateTexture(texels, 2, 2);
    ASSERT_NE(plainTex, 0u);
    // in pixels: the upper left half of the view
    const float w = float(kW), h = float(kH);
    const d3d7::PlainGLVertex tri[3] = {
        {0, 0, 0.5f, 0xFFC0C0C0u, 0, 0}, {w, 0, 0.5f, 0xFFC0C0C0u, 1, 0}, {0, h, 0.5f, 0xFFC0C0C0u, 0, 1}};
    d3d7::PlainGLDraw draw;
    draw.vertices = tri;
    draw.count = 3;
    draw.texture = plainTex;
    d3d7::PlainGLView screen;
    screen.clearColor = 0xFF204060u;
    // in clip space: a quad over the lower right quarter, culled where it winds the other way
    std::vector<d3d7::PlainGLClipDraw> clip(1);
    const d3d7::PlainGLClipVertex a{0, -1, 0, 1, 0xFF40E0A0u, 0, 0}, b{1, -1, 0, 1, 0xFF40E0A0u, 1, 0},
        c{1, 0, 0, 1, 0xFF40E0A0u, 1, 1}, d{0, 0, 0, 1, 0xFF40E0A0u, 0, 1};
    clip[0].vertices = {a, b, c, a, c, d};
    clip[0].cull = true;
    clip[0].viewport[2] = kW;
    clip[0].viewport[3] = kH;

    auto frame = [](auto& loop) {
        std::vector<uint32_t> px;
        int fw = 0, fh = 0;
        EXPECT_TRUE(loop.DrawFrame(false));
        EXPECT_TRUE(d3d7::PlainGLReadFrame(px, fw, fh));
        return px;
    };
    std::vector<uint32_t> screenAlone, clipAlone;
    {
        d3d7::PlainGLLoop first;
        d3d7::PlainGLClipLoop clipLoop;
        ASSERT_TRUE(first.Make(screen, &draw, 1));
        ASSERT_TRUE(clipLoop.Make(clip, 0xFF102030u, true));
        DeviceFrame(tex);
        screenAlone = frame(first);
        DeviceFrame(tex);
        clipAlone = frame(clipLoop);
        ASSERT_NE(screenAlone, clipAlone);
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(frame(first), screenAlone) << "round " << round;
            EXPECT_EQ(frame(clipLoop), clipAlone) << "round " << round;
        }
    }
    // a loop made after one that is gone, which cleared to another colour, sets its own state
    {
        d3d7::PlainGLView other = screen;
        other.clearColor = 0xFF605040u;
        d3d7::PlainGLLoop before;
        ASSERT_TRUE(before.Make(other, &draw, 1));
        EXPECT_NE(frame(before), screenAlone);
    }
    d3d7::PlainGLLoop after;
    ASSERT_TRUE(after.Make(screen, &draw, 1));
    EXPECT_EQ(frame(after), screenAlone);

    d3d7::PlainGLDeleteTexture(plainTex);
    tex->Release();
}

} // namespace
} // namespace d3d7test

// The benchmarks' plain loop sets the context's state its own way and puts nothing back: the
// device's draws after it give the pixels they gave before it.
#include "tests/platform/d3d7/d3d7_fixture.h"

#include "platform/d3d7/d3d7_bench.h"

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

} // namespace
} // namespace d3d7test

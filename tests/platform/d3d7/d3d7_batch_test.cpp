// Small draws in a row are given to OpenGL together: what they draw, and what the state and
// textures between them do, stays as if each had been drawn at once.
#include "tests/platform/d3d7/d3d7_fixture.h"

#include <cmath>

namespace d3d7test {
namespace {

// Draws small pre-transformed shapes through the device and checks the frame's pixels to prove
// that holding draws back does not change the picture. The fixture opens a scene and sets stage 0
// to texture times vertex colour; a test that wants the plain vertex colour selects the second
// argument instead. Scene lays out overlapping shapes made by Fan and returns the whole frame, so
// two runs can be compared. The other tests put a state change, a texture fill or a clear next to
// a draw and look at pixels that would differ if the order were lost.
class Batch : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        ASSERT_EQ(dev->BeginScene(), D3D_OK);
        ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE), D3D_OK);
        ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE), D3D_OK);
        ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE), D3D_OK);
    }
    // Runs even when SetUp stopped at a failed assertion, so dev may be null here. The scene is
    // ended before the base class takes the device down.
    void TearDown() override {
        if (dev) dev->EndScene();
        DeviceTest::TearDown();
    }
    // A fan of n corners around (cx, cy) with a colour per corner.
    static std::vector<TLVertex> Fan(float cx, float cy, float r, int n, uint32_t seed) {
        // Corner i lies at angle 2*pi*i/n, turned by 0.1 radian per seed so that neighbouring
        // shapes do not line up.
        std::vector<TLVertex> v;
        for (int i = 0; i < n; ++i) {
            const float a = 6.2831853f * float(i) / float(n) + 0.1f * float(seed);
            // Masking with 255 keeps each sum inside its own byte. Seed 1, corner 2 gives red 97 +
            // 122 = 219, green 31 + 34 = 65 and blue 226, so 0xFFDB41E2.
            const D3DCOLOR c = 0xFF000000u | ((seed * 97u + uint32_t(i) * 61u) & 255) << 16 |
                               ((seed * 31u + uint32_t(i) * 17u) & 255) << 8 | ((uint32_t(i) * 113u) & 255);
            v.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 0.3f + 0.01f * float(i), 1, c,
                         0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        }
        return v;
    }
    // Fans, strips and lists over one another, with a texture; between every draw a state that
    // pre-transformed vertices do not use changes or not.
    std::vector<uint32_t> Scene(bool splitEveryDraw) {
        ClearTo(0xFF000000);
        IDirectDrawSurface7* tex = MakeTexture(2, 2, {0xFFFF8040, 0xFF40FF80, 0xFF8040FF, 0xFFFFFFFF});
        EXPECT_EQ(dev->SetTexture(0, tex), D3D_OK);
        // Six columns 10 apart and four rows 14 apart with radius 11, so neighbours overlap and a
        // draw out of order would show in the pixels.
        for (uint32_t k = 0; k < 24; ++k) {
            std::vector<TLVertex> v =
                Fan(8.0f + float(k % 6) * 10, 8.0f + float(k / 6) * 14, 11, 3 + int(k % 7), k);
            const D3DPRIMITIVETYPE type = k % 3 == 0   ? D3DPT_TRIANGLEFAN
                                          : k % 3 == 1 ? D3DPT_TRIANGLESTRIP
                                                       : D3DPT_TRIANGLELIST;
            // A list needs whole triangles: k = 2 makes 5 corners and keeps 3, k = 5 makes 8 and
            // keeps 6.
            if (type == D3DPT_TRIANGLELIST) v.resize(v.size() / 3 * 3);
            if (v.size() >= 3) DrawTL(v, type);
            if (splitEveryDraw) {
                // The value alternates with k, so each call after the first really changes the
                // state instead of setting it to what it already was.
                EXPECT_EQ(dev->SetRenderState(D3DRENDERSTATE_AMBIENT, k % 2 ? 0xFF101010u : 0xFF202020u),
                          D3D_OK);
            }
        }
        std::vector<uint32_t> px = ReadBack();
        EXPECT_EQ(dev->SetTexture(0, nullptr), D3D_OK);
        tex->Release();
        return px;
    }
};

// Scene clears the frame first, so the second run shows nothing of the first. The comparison is
// exact: one differing pixel fails the test.
TEST_F(Batch, DrawsTogetherGiveThePixelsOfDrawsOneByOne) {
    const std::vector<uint32_t> together = Scene(false);
    const std::vector<uint32_t> single = Scene(true);
    ASSERT_EQ(together.size(), single.size());
    size_t differing = 0, lit = 0;
    for (size_t i = 0; i < together.size(); ++i) {
        differing += together[i] != single[i];
        lit += together[i] != 0;
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(lit, together.size() / 4) << "the scene draws";
}

// The three quads use the same stage setup and differ only in blending, so a draw given to OpenGL
// with a later or earlier state gets a visibly wrong colour.
TEST_F(Batch, StateChangesBetweenDrawsApplyToTheDrawsAfterThem) {
    ClearTo(0xFF000000);
    ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2), D3D_OK);
    DrawTL(Quad(0, 0, 32, 32, 0xFFFF0000));
    // blending halves the second quad over the first; the third is drawn plainly again
    ASSERT_EQ(dev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1), D3D_OK);
    ASSERT_EQ(dev->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA), D3D_OK);
    ASSERT_EQ(dev->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA), D3D_OK);
    // The blend factor is the alpha that leaves stage 0, so it has to be taken from the vertex
    // colour for 0x80 to count.
    ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2), D3D_OK);
    ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE), D3D_OK);
    DrawTL(Quad(16, 0, 48, 32, 0x800000FF));
    ASSERT_EQ(dev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0), D3D_OK);
    // Its alpha is 0x80 as well: if blending were still on, the green over black would come out
    // near 128 instead of 255.
    DrawTL(Quad(0, 40, 16, 56, 0x8000FF00));
    EXPECT_TRUE(Near(Pixel(8, 8), {255, 0, 0}));
    // Columns 16 to 31 are covered by both quads: blue 255 * 128/255 = 128 and red 255 * 127/255 =
    // 127. Column 40 has only black beneath it, so only the blue remains.
    EXPECT_TRUE(Near(Pixel(24, 8), {127, 0, 128}, 4));
    EXPECT_TRUE(Near(Pixel(40, 8), {0, 0, 128}, 4));
    EXPECT_TRUE(Near(Pixel(8, 48), {0, 255, 0}));
}

// Both quads use the same texture object. If the first were still held when the texel is
// overwritten and were drawn afterwards, it would come out green too.
TEST_F(Batch, ATextureFilledAgainBetweenDrawsShowsEachFillInItsDraw) {
    ClearTo(0xFF000000);
    IDirectDrawSurface7* tex = MakeTexture(1, 1, {0xFFFF0000});
    ASSERT_EQ(dev->SetTexture(0, tex), D3D_OK);
    DrawTL(Quad(0, 0, 32, 32, 0xFFFFFFFF));
    DDSURFACEDESC2 l{};
    l.dwSize = sizeof l;
    ASSERT_EQ(tex->Lock(nullptr, &l, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr), DD_OK);
    const uint32_t green = 0xFF00FF00;
    // The texture is a single 32-bit texel, so four bytes fill it and the pitch does not matter.
    std::memcpy(l.lpSurface, &green, 4);
    ASSERT_EQ(tex->Unlock(nullptr), DD_OK);
    DrawTL(Quad(32, 0, 64, 32, 0xFFFFFFFF));
    EXPECT_TRUE(Near(Pixel(16, 16), {255, 0, 0}, 0)) << "drawn before the fill";
    EXPECT_TRUE(Near(Pixel(48, 16), {0, 255, 0}, 0));
    ASSERT_EQ(dev->SetTexture(0, nullptr), D3D_OK);
    tex->Release();
}

// The green quad covers the whole area, and the clear only its left half. A held quad drawn after
// the clear would turn (10, 10) green again; a lost one would leave (50, 10) black.
TEST_F(Batch, HeldDrawsReachThePresentedFrameAndTheClearComesAfterThem) {
    ClearTo(0xFF000000);
    ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2), D3D_OK);
    DrawTL(Quad(0, 0, 64, 64, 0xFF00FF00));
    // a clear of part of the frame covers what was drawn before it
    D3DVIEWPORT7 vp{0, 0, 32, 64, 0, 1};
    ASSERT_EQ(dev->SetViewport(&vp), D3D_OK);
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1, 0), D3D_OK);
    EXPECT_TRUE(Near(Pixel(10, 10), {0, 0, 255}, 0));
    EXPECT_TRUE(Near(Pixel(50, 10), {0, 255, 0}, 0));
}

} // namespace
} // namespace d3d7test

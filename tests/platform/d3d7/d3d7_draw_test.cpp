// Drawing through the device and reading the frame back.
#include "tests/platform/d3d7/d3d7_fixture.h"

#include <cmath>

namespace d3d7test {
namespace {

// Exercises the device's drawing features one at a time, from clears, shading, fog and lighting to
// texture stages, compressed and palettised textures, mip levels and surface locks. The fixture
// wraps each test in BeginScene and EndScene; a test then sets the states it depends on, draws a
// simple shape and reads single pixels back. Most shapes span a 64 by 64 area, so expected colours
// can be worked out from a pixel's position. Textures are unbound and released by the test that
// made them.
class Draw : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        ASSERT_EQ(dev->BeginScene(), D3D_OK);
    }
    // Also runs after a SetUp that failed, hence the test of dev. EndScene has to come while the
    // device still exists.
    void TearDown() override {
        if (dev) dev->EndScene();
        DeviceTest::TearDown();
    }
};

// The viewport spans columns 16 to 31 and rows 8 to 23. Checking its two corner pixels and the
// pixels just left of and just below it catches a clear that is off by one or measured from the
// bottom of the frame.
TEST_F(Draw, ClearFillsTheViewportOnly) {
    ClearTo(0xFF102030);
    EXPECT_TRUE(Near(Pixel(0, 0), {0x10, 0x20, 0x30}, 0));
    EXPECT_TRUE(Near(Pixel(63, 63), {0x10, 0x20, 0x30}, 0));
    D3DVIEWPORT7 vp{16, 8, 16, 16, 0, 1};
    ASSERT_EQ(dev->SetViewport(&vp), D3D_OK);
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1, 0), D3D_OK);
    EXPECT_TRUE(Near(Pixel(16, 8), {255, 0, 0}, 0));  // top-left of the viewport
    EXPECT_TRUE(Near(Pixel(31, 23), {255, 0, 0}, 0)); // bottom-right
    EXPECT_TRUE(Near(Pixel(15, 8), {0x10, 0x20, 0x30}, 0));
    EXPECT_TRUE(Near(Pixel(16, 24), {0x10, 0x20, 0x30}, 0));
}

// The long edge runs along x + y = 64: (12, 12) adds up to 24 and is inside, (50, 50) adds up to
// 100 and is outside. Column 7 is one short of the left edge at 8, so a shape shifted by a pixel
// would be noticed.
TEST_F(Draw, PreTransformedVertexColoredTriangleFromVertexBuffer) {
    ClearTo(0xFF000000);
    TLVertex tri[3] = {{8, 8, 0.5f, 1, 0xFFFF0000, 0, 0},
                       {56, 8, 0.5f, 1, 0xFFFF0000, 0, 0},
                       {8, 56, 0.5f, 1, 0xFFFF0000, 0, 0}};
    IDirect3DVertexBuffer7* vb = MakeVB(kTLFvf, tri, 3);
    ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2), D3D_OK);
    ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE), D3D_OK);
    ASSERT_EQ(dev->DrawPrimitiveVB(D3DPT_TRIANGLELIST, vb, 0, 3, 0), D3D_OK);
    EXPECT_TRUE(Near(Pixel(12, 12), {255, 0, 0}, 0));
    EXPECT_TRUE(Near(Pixel(8, 8), {255, 0, 0}, 0)); // the corner pixel: centres sit on integer coordinates
    EXPECT_TRUE(Near(Pixel(50, 50), {0, 0, 0}, 0)); // beyond the hypotenuse
    EXPECT_TRUE(Near(Pixel(7, 20), {0, 0, 0}, 0));
    vb->Release();
}

// Red runs to blue from left to right, so at x = 32 of 64 both channels are about 127.
TEST_F(Draw, GouraudColoursInterpolateAndFlatTakesTheFirstVertex) {
    ClearTo(0xFF000000);
    ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2), D3D_OK);
    ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE), D3D_OK);
    std::vector<TLVertex> q = {{0, 0, 0.5f, 1, 0xFFFF0000, 0, 0},
                               {64, 0, 0.5f, 1, 0xFF0000FF, 0, 0},
                               {64, 64, 0.5f, 1, 0xFF0000FF, 0, 0},
                               {0, 64, 0.5f, 1, 0xFFFF0000, 0, 0}};
    DrawTL(q);
    Rgb mid = Pixel(32, 32);
    EXPECT_NEAR(mid.r, 127, 6);
    EXPECT_NEAR(mid.b, 127, 6);
    // Flat: a list triangle takes its first vertex's colour.
    ASSERT_EQ(dev->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT), D3D_OK);
    // The triangle is the upper right half of the quad, and (48, 16) lies in it. Only its first
    // corner is red. OpenGL by default takes the last vertex for flat shading, which would give
    // blue.
    std::vector<TLVertex> tri = {q[0], q[1], q[2]};
    DrawTL(tri, D3DPT_TRIANGLELIST);
    EXPECT_TRUE(Near(Pixel(48, 16), {255, 0, 0}, 0));
}

// Each texel of the 2 by 2 texture covers 32 by 32 pixels, so the four probes read one texel each,
// in the order the texels were given: top row first.
TEST_F(Draw, TexturedQuadSamplesTexelsAndStageWithoutTextureIsWhite) {
    ClearTo(0xFF000000);
    IDirectDrawSurface7* tex = MakeTexture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    ASSERT_EQ(dev->SetTexture(0, tex), D3D_OK);
    ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE), D3D_OK);
    ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE), D3D_OK);
    ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE), D3D_OK);
    DrawTL(Quad(0, 0, 64, 64, 0xFFFFFFFF));
    EXPECT_TRUE(Near(Pixel(10, 10), {255, 0, 0}, 0));
    EXPECT_TRUE(Near(Pixel(50, 10), {0, 255, 0}, 0));
    EXPECT_TRUE(Near(Pixel(10, 50), {0, 0, 255}, 0));
    EXPECT_TRUE(Near(Pixel(50, 50), {255, 255, 255}, 0));

    // Modulated with the vertex colour.
    DrawTL(Quad(0, 0, 64, 64, 0xFF808080));
    // The texel is white, so the product is the vertex colour itself: 255 * 128/255 = 128.
    EXPECT_TRUE(Near(Pixel(50, 50), {128, 128, 128}, 2));

    // No texture: the stage's texture argument is opaque white, so the diffuse colour shows.
    ASSERT_EQ(dev->SetTexture(0, nullptr), D3D_OK);
    DrawTL(Quad(0, 0, 64, 64, 0xFF336699));
    EXPECT_TRUE(Near(Pixel(20, 20), {0x33, 0x66, 0x99}, 1));
    tex->Release();
}

// The coordinate must be interpolated as u * rhw and divided by the interpolated rhw. At fraction
// t of the width, u = 0.25t / (1 - 0.75t), which is 0.5 at t = 0.8, or x = 51.2.
TEST_F(Draw, PreTransformedTexturingIsPerspectiveCorrect) {
    ClearTo(0xFF000000);
    // Left half black, right half white; the right edge lies four times farther away (rhw 0.25).
    IDirectDrawSurface7* tex = MakeTexture(2, 1, {0xFF000000, 0xFFFFFFFF});
    ASSERT_EQ(dev->SetTexture(0, tex), D3D_OK);
    ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
    std::vector<TLVertex> q = {{0, 0, 0.5f, 1.0f, 0xFFFFFFFF, 0, 0},
                               {64, 0, 0.5f, 0.25f, 0xFFFFFFFF, 1, 0},
                               {64, 64, 0.5f, 0.25f, 0xFFFFFFFF, 1, 1},
                               {0, 64, 0.5f, 1.0f, 0xFFFFFFFF, 0, 1}};
    DrawTL(q);
    // u reaches 0.5 at 80 % of the width (screen-linear interpolation would put it at 50 %).
    EXPECT_TRUE(Near(Pixel(45, 32), {0, 0, 0}, 0));
    EXPECT_TRUE(Near(Pixel(56, 32), {255, 255, 255}, 0));
    tex->Release();
}

// Covers world, view and projection transforms together with the depth test, using an indexed draw
// from a vertex buffer and a draw from caller memory, so both paths must give depths that can be
// compared.
TEST_F(Draw, TransformedTrianglesUseDepthAndProjection) {
    ClearTo(0xFF000000);
    ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2), D3D_OK);
    ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE), D3D_OK);
    D3DMATRIX id = IdentityMatrix(), proj = Perspective(1, 100);
    ASSERT_EQ(dev->SetTransform(D3DTRANSFORMSTATE_WORLD, &id), D3D_OK);
    ASSERT_EQ(dev->SetTransform(D3DTRANSFORMSTATE_VIEW, &id), D3D_OK);
    ASSERT_EQ(dev->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj), D3D_OK);
    // The field order is the one the vertex format flags demand: position first, then the diffuse
    // colour, with no gaps.
    struct V {
        float x, y, z;
        D3DCOLOR c;
    };
    const uint32_t fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
    // A near green quad covering the centre, then a far red one that must stay hidden behind it.
    auto quad = [](float half, float z, D3DCOLOR c) {
        return std::vector<V>{
            {-half, half, z, c}, {half, half, z, c}, {half, -half, z, c}, {-half, -half, z, c}};
    };
    // Half size 2 at depth 4 spans half of the view, pixels 16 to 48; half size 8 at depth 8 fills
    // it all. The far quad is drawn second, so only the depth test can keep it from covering the
    // near one.
    std::vector<V> nearQuad = quad(2, 4, 0xFF00FF00), farQuad = quad(8, 8, 0xFFFF0000);
    IDirect3DVertexBuffer7* vb = MakeVB(fvf, nearQuad.data(), 4);
    // Two triangles sharing the diagonal from corner 0 to corner 2, which is the same split the
    // fan gives for the other quad.
    uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_EQ(dev->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, vb, 0, 4, idx, 6, 0), D3D_OK);
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLEFAN, fvf, farQuad.data(), 4, 0), D3D_OK);
    EXPECT_TRUE(Near(Pixel(32, 32), {0, 255, 0}, 0));
    // x = 2 at depth 4 projects to ndc 0.5: pixel 48 is the near quad's edge; beyond lies the far quad.
    EXPECT_TRUE(Near(Pixel(46, 32), {0, 255, 0}, 0));
    EXPECT_TRUE(Near(Pixel(52, 32), {255, 0, 0}, 0));
    // +y is up in view space: the top of the frame is covered too.
    EXPECT_TRUE(Near(Pixel(32, 20), {0, 255, 0}, 0));
    vb->Release();
}

// The winding is judged as seen on the screen, with y down. OpenGL's window has y up, which turns
// the apparent winding round, so a missing swap would exchange the results of the last two cases.
TEST_F(Draw, CullModesFollowScreenWinding) {
    ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2), D3D_OK);
    ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE), D3D_OK);
    // Clockwise on screen (y runs down).
    std::vector<TLVertex> cw = {{8, 8, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                {56, 8, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                {8, 56, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
    // The cull mode names the winding that is thrown away, so the clockwise triangle vanishes
    // under D3DCULL_CW and stays under D3DCULL_CCW.
    struct Case {
        uint32_t cull;
        bool drawn;
    } cases[] = {{D3DCULL_NONE, true}, {D3DCULL_CW, false}, {D3DCULL_CCW, true}};
    for (const Case& c : cases) {
        // Cleared for each case, or the triangle of the case before would still be there when the
        // current one is culled.
        ClearTo(0xFF000000);
        ASSERT_EQ(dev->SetRenderState(D3DRENDERSTATE_CULLMODE, c.cull), D3D_OK);
        DrawTL(cw, D3DPT_TRIANGLELIST);
        EXPECT_EQ(Pixel(14, 14).r, c.drawn ? 255 : 0) << "cull mode " << c.cull;
    }
}

TEST_F(Draw, AlphaBlendingAndAlphaTest) {
    ClearTo(0xFFFF0000);
    ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2), D3D_OK);
    ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE), D3D_OK);
    // Blending and the alpha test both work on the alpha that leaves the texture stages, so it is
    // taken from the vertex colour here.
    ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2), D3D_OK);
    ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE), D3D_OK);
    ASSERT_EQ(dev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1), D3D_OK);
    ASSERT_EQ(dev->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA), D3D_OK);
    ASSERT_EQ(dev->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA), D3D_OK);
    // Alpha 0x80 is 128/255: blue becomes 128 and the red of the frame keeps 127. The right half
    // is left untouched for the next step.
    DrawTL(Quad(0, 0, 32, 64, 0x800000FF));
    EXPECT_TRUE(Near(Pixel(10, 10), {127, 0, 128}, 2));
    EXPECT_TRUE(Near(Pixel(50, 10), {255, 0, 0}, 0));

    // Additive: source x alpha + frame.
    ASSERT_EQ(dev->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE), D3D_OK);
    DrawTL(Quad(32, 0, 64, 64, 0x8000FF00));
    EXPECT_TRUE(Near(Pixel(50, 10), {255, 128, 0}, 2));

    // Alpha test against the reference: alpha 0x40 fails GREATEREQUAL 0x80.
    ASSERT_EQ(dev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0), D3D_OK);
    ASSERT_EQ(dev->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 1), D3D_OK);
    ASSERT_EQ(dev->SetRenderState(D3DRENDERSTATE_ALPHAREF, 0x80), D3D_OK);
    ASSERT_EQ(dev->SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATEREQUAL), D3D_OK);
    ClearTo(0xFF000000);
    DrawTL(Quad(0, 0, 32, 64, 0x40FFFFFF));
    // Alpha equal to the reference must pass, which tells GREATEREQUAL from GREATER.
    DrawTL(Quad(32, 0, 64, 64, 0x80FFFFFF));
    EXPECT_TRUE(Near(Pixel(10, 10), {0, 0, 0}, 0));
    EXPECT_TRUE(Near(Pixel(50, 10), {255, 255, 255}, 0));
}

// Both fogged quads have the same z of 0.5 and differ only in rhw, so fog worked out from z would
// give them the same colour.
TEST_F(Draw, TableFogOfPreTransformedVerticesUsesW) {
    ClearTo(0xFF000000);
    ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2), D3D_OK);
    ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE), D3D_OK);
    float start = 0, end = 10;
    uint32_t s, e;
    // Render states are 32-bit integers, and the fog distances travel as the bit pattern of a
    // float: 10.0f is passed as 0x41200000. A cast to integer would pass 10, which read as a float
    // is almost zero.
    std::memcpy(&s, &start, 4);
    std::memcpy(&e, &end, 4);
    ASSERT_EQ(dev->SetRenderState(D3DRENDERSTATE_FOGENABLE, 1), D3D_OK);
    ASSERT_EQ(dev->SetRenderState(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_LINEAR), D3D_OK);
    ASSERT_EQ(dev->SetRenderState(D3DRENDERSTATE_FOGSTART, s), D3D_OK);
    ASSERT_EQ(dev->SetRenderState(D3DRENDERSTATE_FOGEND, e), D3D_OK);
    ASSERT_EQ(dev->SetRenderState(D3DRENDERSTATE_FOGCOLOR, 0x0000FF00), D3D_OK);
    // w is 1 / rhw = 5, so the share of the object's colour is (10 - 5) / 10 = 0.5. For the second
    // quad (10 - 20) / 10 is negative and must be clamped to 0, leaving pure fog colour.
    DrawTL(Quad(0, 0, 32, 64, 0xFFFF0000, 0.5f, 1.0f / 5));   // depth 5 of 10: half fogged
    DrawTL(Quad(32, 0, 64, 64, 0xFFFF0000, 0.5f, 1.0f / 20)); // beyond the end: all fog
    EXPECT_TRUE(Near(Pixel(16, 32), {128, 127, 0}, 3));
    EXPECT_TRUE(Near(Pixel(48, 32), {0, 255, 0}, 1));
    // The same distant quad must come out plain red, which shows that the fog modes and distances
    // left set do nothing without the enable state.
    ASSERT_EQ(dev->SetRenderState(D3DRENDERSTATE_FOGENABLE, 0), D3D_OK);
    DrawTL(Quad(0, 0, 64, 64, 0xFFFF0000, 0.5f, 1.0f / 20));
    EXPECT_TRUE(Near(Pixel(48, 32), {255, 0, 0}, 0));
}

// The counterpart for vertices that go through the matrices, with the fog mode set per vertex
// instead of by table.
TEST_F(Draw, TransformedGeometryIsFoggedByEyeDepth) {
    ClearTo(0xFF000000);
    ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2), D3D_OK);
    ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE), D3D_OK);
    D3DMATRIX id = IdentityMatrix(), proj = Perspective(1, 100);
    dev->SetTransform(D3DTRANSFORMSTATE_WORLD, &id);
    dev->SetTransform(D3DTRANSFORMSTATE_VIEW, &id);
    dev->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj);
    float start = 0, end = 20;
    uint32_t s, e;
    std::memcpy(&s, &start, 4);
    std::memcpy(&e, &end, 4);
    dev->SetRenderState(D3DRENDERSTATE_FOGENABLE, 1);
    // The distance must be the depth in view space: (20 - 10) / 20 = 0.5, half red and half blue.
    // Depth after projection lies between 0 and 1 and would leave the quad almost pure red.
    dev->SetRenderState(D3DRENDERSTATE_FOGVERTEXMODE, D3DFOG_LINEAR);
    dev->SetRenderState(D3DRENDERSTATE_FOGSTART, s);
    dev->SetRenderState(D3DRENDERSTATE_FOGEND, e);
    dev->SetRenderState(D3DRENDERSTATE_FOGCOLOR, 0x000000FF);
    // At depth 10 a half size of 20 reaches well past the view on every side, so the quad is
    // clipped and its fog must survive that.
    struct V {
        float x, y, z;
        D3DCOLOR c;
    } quad[4] = {{-20, 20, 10, 0xFFFF0000},
                 {20, 20, 10, 0xFFFF0000},
                 {20, -20, 10, 0xFFFF0000},
                 {-20, -20, 10, 0xFFFF0000}};
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_XYZ | D3DFVF_DIFFUSE, quad, 4, 0), D3D_OK);
    EXPECT_TRUE(Near(Pixel(32, 32), {128, 0, 127}, 4));
}

// Diffuse light and global ambient light are checked one after the other, so each expected colour
// has a single source.
TEST_F(Draw, DirectionalLightOnTransformedGeometry) {
    ClearTo(0xFF000000);
    ASSERT_EQ(dev->SetRenderState(D3DRENDERSTATE_LIGHTING, 1), D3D_OK);
    D3DMATRIX id = IdentityMatrix(), proj = Perspective(1, 100);
    dev->SetTransform(D3DTRANSFORMSTATE_WORLD, &id);
    dev->SetTransform(D3DTRANSFORMSTATE_VIEW, &id);
    dev->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj);
    // Zeroed first: with no ambient, specular or emissive part, only the diffuse light can add
    // colour in the first draw.
    D3DMATERIAL7 mat{};
    mat.dcvDiffuse = {1, 1, 1, 1};
    ASSERT_EQ(dev->SetMaterial(&mat), D3D_OK);
    // Light travels along +z at 60 degrees off the normal (0, 0, -1): cos = 0.5.
    D3DLIGHT7 light{};
    light.dltType = D3DLIGHT_DIRECTIONAL;
    light.dcvDiffuse = {1, 0, 0, 1};
    // The vector has length 1, as 3/4 + 1/4 = 1. The light on the surface is the negated direction
    // times the normal, 0.5, so red is 255 * 0.5, about 128.
    light.dvDirection = {std::sqrt(3.0f) / 2, 0, 0.5f};
    ASSERT_EQ(dev->SetLight(0, &light), D3D_OK);
    ASSERT_EQ(dev->LightEnable(0, true), D3D_OK);
    // There is a normal but no colour in the vertices, so the lit colour comes from the material.
    struct V {
        float x, y, z, nx, ny, nz;
    } quad[4] = {{-9, 9, 5, 0, 0, -1}, {9, 9, 5, 0, 0, -1}, {9, -9, 5, 0, 0, -1}, {-9, -9, 5, 0, 0, -1}};
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_XYZ | D3DFVF_NORMAL, quad, 4, 0), D3D_OK);
    EXPECT_TRUE(Near(Pixel(32, 32), {128, 0, 0}, 3));
    ASSERT_EQ(dev->LightEnable(0, false), D3D_OK);
    ASSERT_EQ(dev->SetRenderState(D3DRENDERSTATE_AMBIENT, 0x00404040), D3D_OK);
    // The light is off now, so the result is the ambient state times this colour: 0x40 * 1 = 64 in
    // each channel.
    mat.dcvAmbient = {1, 1, 1, 1};
    ASSERT_EQ(dev->SetMaterial(&mat), D3D_OK);
    // The quad is drawn again at the very same depth, so the depth comparison has to let equal
    // values through for the new colour to appear.
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_XYZ | D3DFVF_NORMAL, quad, 4, 0), D3D_OK);
    EXPECT_TRUE(Near(Pixel(32, 32), {64, 64, 64}, 2));
}

// Stage 0 passes on the red texel, and stage 1 combines it with a second input in three ways. The
// same vertices serve all three draws; only stage states and, for the last one, the vertex alpha
// change.
TEST_F(Draw, TextureStageCombinesTwoStages) {
    ClearTo(0xFF000000);
    IDirectDrawSurface7* red = MakeTexture(1, 1, {0xFFFF0000});
    IDirectDrawSurface7* grey = MakeTexture(1, 1, {0xFF404040});
    // Two coordinate pairs follow the colour, matching D3DFVF_TEX2, one pair for each stage.
    struct V {
        float x, y, z, rhw;
        D3DCOLOR c;
        float u0, v0, u1, v1;
    };
    std::vector<V> q = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0, 0},
                        {64, 0, 0.5f, 1, 0xFFFFFFFF, 1, 0, 1, 0},
                        {64, 64, 0.5f, 1, 0xFFFFFFFF, 1, 1, 1, 1},
                        {0, 64, 0.5f, 1, 0xFFFFFFFF, 0, 1, 0, 1}};
    const uint32_t fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2;
    dev->SetTexture(0, red);
    dev->SetTexture(1, grey);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // Adds the grey texel to the result of stage 0: 255 + 64 is clamped to 255 in red, while green
    // and blue are 0 + 64.
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    dev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLEFAN, fvf, q.data(), 4, 0), D3D_OK);
    EXPECT_TRUE(Near(Pixel(32, 32), {255, 64, 64}, 1));

    // Stage 1 blends by the texture factor's colour: select the factor and scale by two.
    dev->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, 0xFF202020);
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    dev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLEFAN, fvf, q.data(), 4, 0), D3D_OK);
    EXPECT_TRUE(Near(Pixel(32, 32), {64, 0, 0}, 2));

    // Blend by the diffuse alpha between the two textures.
    for (V& v : q)
        v.c = 0x80FFFFFF;
    // The first argument is weighted by the alpha and the second, still the result of stage 0, by
    // the rest. With 128/255, red is about 64 * 0.5 + 255 * 0.5 = 160, and green and blue are 64 *
    // 0.5 = 32.
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDDIFFUSEALPHA);
    dev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLEFAN, fvf, q.data(), 4, 0), D3D_OK);
    EXPECT_TRUE(Near(Pixel(32, 32), {160, 32, 32}, 3));
    // Stage 1 is switched off before the textures are taken away and released, so nothing drawn
    // later would combine with it.
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    dev->SetTexture(0, nullptr);
    dev->SetTexture(1, nullptr);
    red->Release();
    grey->Release();
}

TEST_F(Draw, TextureTransformScrollsCoordinates) {
    ClearTo(0xFF000000);
    IDirectDrawSurface7* tex = MakeTexture(2, 1, {0xFF000000, 0xFFFFFFFF});
    dev->SetTexture(0, tex);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // Row 2 carries the translation of a 2D coordinate: u + 0.5 moves white to the left half.
    D3DMATRIX m = IdentityMatrix();
    // Pixel 16 has u = 0.25, moved to 0.75 and white. Pixel 48 has 0.75, moved to 1.25, which
    // wraps round to 0.25 and black.
    m.m[2][0] = 0.5f;
    ASSERT_EQ(dev->SetTransform(D3DTRANSFORMSTATE_TEXTURE0, &m), D3D_OK);
    dev->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    DrawTL(Quad(0, 0, 64, 64, 0xFFFFFFFF));
    EXPECT_TRUE(Near(Pixel(16, 32), {255, 255, 255}, 0));
    EXPECT_TRUE(Near(Pixel(48, 32), {0, 0, 0}, 0));
    // The matrix stays set, so this shows that the flag alone decides whether it is applied.
    dev->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    DrawTL(Quad(0, 0, 64, 64, 0xFFFFFFFF));
    EXPECT_TRUE(Near(Pixel(16, 32), {0, 0, 0}, 0));
    dev->SetTexture(0, nullptr);
    tex->Release();
}

// The device keeps what it last gave OpenGL of a stage's transform: each draw must still see the
// transform it was given, whether the stage was switched off between, the matrix changed while it
// was off, or the same matrix set again.
TEST_F(Draw, TextureTransformHoldsAcrossDrawsAndFollowsEveryChange) {
    IDirectDrawSurface7* tex = MakeTexture(2, 1, {0xFF000000, 0xFFFFFFFF});
    dev->SetTexture(0, tex);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    D3DMATRIX scrolled = IdentityMatrix();
    scrolled.m[2][0] = 0.5f;
    const D3DMATRIX plain = IdentityMatrix();
    // One draw of the sequence: what is set before it and the grey levels it must give. With the
    // stage off the white vertex colour shows, hence 255 on both sides.
    struct Step {
        const char* what;
        const D3DMATRIX* matrix; // null: left as it is
        uint32_t flags, colorOp;
        uint8_t left, right; // grey of the quad's left and right halves
    };
    // The order matters, as each step starts from the state the one before left behind. In the
    // sixth the matrix is replaced while the stage is off, and the seventh sees it only if the
    // device did not go on using the scrolled one it had given OpenGL earlier.
    const Step steps[] = {
        {"scrolled", &scrolled, D3DTTFF_COUNT2, D3DTOP_SELECTARG1, 255, 0},
        {"scrolled again, nothing set", nullptr, D3DTTFF_COUNT2, D3DTOP_SELECTARG1, 255, 0},
        {"the same matrix set again", &scrolled, D3DTTFF_COUNT2, D3DTOP_SELECTARG1, 255, 0},
        {"stage off", nullptr, D3DTTFF_COUNT2, D3DTOP_DISABLE, 255, 255},
        {"stage on, as before", nullptr, D3DTTFF_COUNT2, D3DTOP_SELECTARG1, 255, 0},
        {"stage off, matrix changed", &plain, D3DTTFF_COUNT2, D3DTOP_DISABLE, 255, 255},
        {"stage on, the new matrix", nullptr, D3DTTFF_COUNT2, D3DTOP_SELECTARG1, 0, 255},
        {"scrolled while on", &scrolled, D3DTTFF_COUNT2, D3DTOP_SELECTARG1, 255, 0},
        {"transform off", nullptr, D3DTTFF_DISABLE, D3DTOP_SELECTARG1, 0, 255},
        {"transform on again", nullptr, D3DTTFF_COUNT2, D3DTOP_SELECTARG1, 255, 0},
    };
    for (const Step& s : steps) {
        // Adds the step's name to a failure message, as all steps share the same checks.
        SCOPED_TRACE(s.what);
        ClearTo(0xFF000000);
        // The braces are needed because the assertion macro contains an if and else of its own.
        if (s.matrix) { ASSERT_EQ(dev->SetTransform(D3DTRANSFORMSTATE_TEXTURE0, s.matrix), D3D_OK); }
        dev->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, s.flags);
        dev->SetTextureStageState(0, D3DTSS_COLOROP, s.colorOp);
        DrawTL(Quad(0, 0, 64, 64, 0xFFFFFFFF));
        EXPECT_TRUE(Near(Pixel(16, 32), {s.left, s.left, s.left}, 0));
        EXPECT_TRUE(Near(Pixel(48, 32), {s.right, s.right, s.right}, 0));
    }
    dev->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    dev->SetTexture(0, nullptr);
    tex->Release();
}

// Textures whose stored data is not plain colour: a compressed block first, then palette indices,
// whose meaning can change without the surface being written.
TEST_F(Draw, CompressedAndPalettisedTexturesUpload) {
    ClearTo(0xFF000000);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // DXT1 4x4, one block: colour 0 pure blue (565: 0x001F), all indices 0.
    DDSURFACEDESC2 d = TextureDesc(4, 4);
    d.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    d.ddpfPixelFormat.dwFlags = DDPF_FOURCC;
    d.ddpfPixelFormat.dwFourCC = FOURCC_DXT1;
    IDirectDrawSurface7* dxt = nullptr;
    ASSERT_EQ(dd->CreateSurface(&d, &dxt, nullptr), DD_OK);
    DDSURFACEDESC2 l{};
    l.dwSize = sizeof l;
    ASSERT_EQ(dxt->Lock(nullptr, &l, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr), DD_OK);
    // A 4 by 4 DXT1 image is one block of 8 bytes, so the lock reports the size of the whole data.
    EXPECT_EQ(l.dwLinearSize, 8u);
    // The two 16-bit colours are stored low byte first, so 0x1F, 0x00 is 0x001F. The zero index
    // bytes make all 16 texels use colour 0.
    const uint8_t block[8] = {0x1F, 0x00, 0x00, 0x00, 0, 0, 0, 0};
    std::memcpy(l.lpSurface, block, 8);
    ASSERT_EQ(dxt->Unlock(nullptr), DD_OK);
    dev->SetTexture(0, dxt);
    DrawTL(Quad(0, 0, 64, 64, 0xFFFFFFFF));
    EXPECT_TRUE(Near(Pixel(32, 32), {0, 0, 255}, 0));

    // 8-bit palettised: index 1 is orange; changing the palette changes the drawn colour.
    d.ddpfPixelFormat.dwFlags = DDPF_PALETTEINDEXED8 | DDPF_RGB;
    d.ddpfPixelFormat.dwRGBBitCount = 8;
    d.dwWidth = d.dwHeight = 2;
    IDirectDrawSurface7* pal8 = nullptr;
    ASSERT_EQ(dd->CreateSurface(&d, &pal8, nullptr), DD_OK);
    PALETTEENTRY entries[256] = {};
    entries[1] = {255, 128, 0, 0};
    IDirectDrawPalette7* palette = nullptr;
    ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr), DD_OK);
    ASSERT_EQ(pal8->SetPalette(palette), DD_OK);
    ASSERT_EQ(pal8->Lock(nullptr, &l, DDLOCK_WAIT, nullptr), DD_OK);
    // Rows are stepped by the pitch, which may be larger than the two bytes a row holds.
    for (int y = 0; y < 2; ++y)
        std::memset(static_cast<uint8_t*>(l.lpSurface) + y * l.lPitch, 1, 2);
    ASSERT_EQ(pal8->Unlock(nullptr), DD_OK);
    dev->SetTexture(0, pal8);
    DrawTL(Quad(0, 0, 64, 64, 0xFFFFFFFF));
    EXPECT_TRUE(Near(Pixel(32, 32), {255, 128, 0}, 0));
    PALETTEENTRY purple = {128, 0, 255, 0};
    // Replaces one entry, starting at index 1. The surface is not locked again, so the next draw
    // is right only if the device notices the palette change and converts the indices afresh.
    ASSERT_EQ(palette->SetEntries(0, 1, 1, &purple), DD_OK);
    DrawTL(Quad(0, 0, 64, 64, 0xFFFFFFFF));
    EXPECT_TRUE(Near(Pixel(32, 32), {128, 0, 255}, 0));
    dev->SetTexture(0, nullptr);
    palette->Release();
    pal8->Release();
    dxt->Release();
}

// Each block's four colours, as the texels of a row that uses indices 0 to 3 in turn, drawn point
// sampled: the two stored colours, the thirds between them (rounded down), and in a DXT1 block
// whose first colour is not the greater the half and transparent black. The same whether the
// driver decodes the blocks or the device does (for a software rasteriser).
TEST_F(Draw, CompressedBlocksDecodeToTheirFourColours) {
    // In the first case 0xF800 is greater than 0x001F, so two thirds are mixed: (2 * 255 + 0) / 3
    // = 170 and 255 / 3 = 85. With the two swapped, DXT1 gives the half, 255 / 2 rounded down to
    // 127, and black. DXT3 and DXT5 ignore the order and mix thirds either way.
    const struct {
        const char* name;
        uint32_t fourcc;
        uint16_t c0, c1;
        Rgb expect[4];
    } cases[] = {
        {"DXT1 red over blue",
         FOURCC_DXT1,
         0xF800,
         0x001F,
         {{255, 0, 0}, {0, 0, 255}, {170, 0, 85}, {85, 0, 170}}},
        {"DXT1 three colours",
         FOURCC_DXT1,
         0x001F,
         0xF800,
         {{0, 0, 255}, {255, 0, 0}, {127, 0, 127}, {0, 0, 0}}},
        {"DXT1 six-bit green",
         FOURCC_DXT1,
         0x07E0,
         0x0000,
         {{0, 255, 0}, {0, 0, 0}, {0, 170, 0}, {0, 85, 0}}},
        {"DXT3 always four",
         FOURCC_DXT3,
         0x001F,
         0xF800,
         {{0, 0, 255}, {255, 0, 0}, {85, 0, 170}, {170, 0, 85}}},
        {"DXT5 always four",
         FOURCC_DXT5,
         0x001F,
         0xF800,
         {{0, 0, 255}, {255, 0, 0}, {85, 0, 170}, {170, 0, 85}}},
    };
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // With any smoothing a pixel would mix neighbouring texels and the exact comparison could not
    // hold.
    dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Grey instead of black, so that a black texel can be told from a place where nothing was
        // drawn.
        ClearTo(0xFF404040);
        DDSURFACEDESC2 d = TextureDesc(4, 4);
        d.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
        d.ddpfPixelFormat.dwFlags = DDPF_FOURCC;
        d.ddpfPixelFormat.dwFourCC = c.fourcc;
        IDirectDrawSurface7* tex = nullptr;
        ASSERT_EQ(dd->CreateSurface(&d, &tex, nullptr), DD_OK);
        DDSURFACEDESC2 l{};
        l.dwSize = sizeof l;
        ASSERT_EQ(tex->Lock(nullptr, &l, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr), DD_OK);
        // colour part: the two colours, then every row's indices 0, 1, 2, 3 (0b11100100)
        const uint8_t colour[8] = {
            uint8_t(c.c0), uint8_t(c.c0 >> 8), uint8_t(c.c1), uint8_t(c.c1 >> 8), 0xE4, 0xE4, 0xE4, 0xE4};
        uint8_t* bytes = static_cast<uint8_t*>(l.lpSurface);
        // A DXT1 block is only the 8 colour bytes; DXT3 and DXT5 blocks have 16 bytes, with the
        // alpha half in front of the colour half.
        if (c.fourcc == FOURCC_DXT1) {
            std::memcpy(bytes, colour, 8);
        } else {
            // Works for both formats: in DXT3 every 4-bit alpha is 15, and in DXT5 both end values
            // are 255 and every index is 7, which stands for 255 when the first end is not greater
            // than the second.
            std::memset(bytes, 0xFF, 8); // opaque alpha
            std::memcpy(bytes + 8, colour, 8);
        }
        ASSERT_EQ(tex->Unlock(nullptr), DD_OK);
        dev->SetTexture(0, tex);
        DrawTL(Quad(0, 0, 64, 64, 0xFFFFFFFF));
        // Each texel is 16 pixels wide, so the probes at 8, 24, 40 and 56 hit the middle of texels
        // 0 to 3. The row does not matter, as all four rows hold the same indices.
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(Near(Pixel(16 * i + 8, 40), c.expect[i], 0)) << "index " << i;
        dev->SetTexture(0, nullptr);
        tex->Release();
    }
}

// Builds a full chain whose colours tell the top level from the rest, then draws it at two sizes
// to see which level the sampler picks.
TEST_F(Draw, MipLevelsAreSampledByTheirSize) {
    ClearTo(0xFF000000);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_MIPMAPCOUNT;
    d.dwWidth = d.dwHeight = 64;
    // 64, 32, 16, 8, 4, 2 and 1: seven levels down to a single texel.
    d.dwMipMapCount = 7;
    d.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
    d.ddpfPixelFormat = {sizeof(DDPIXELFORMAT), DDPF_RGB, 0, 16, 0xF800, 0x07E0, 0x001F, 0};
    IDirectDrawSurface7* top = nullptr;
    ASSERT_EQ(dd->CreateSurface(&d, &top, nullptr), DD_OK);
    // Level 0 red, every smaller level green.
    IDirectDrawSurface7* level = top;
    // The loop releases each level it has finished with, the top one included. This extra
    // reference keeps the test's own hold on top until the end.
    level->AddRef();
    for (int i = 0; i < 7; ++i) {
        DDSURFACEDESC2 l{};
        l.dwSize = sizeof l;
        ASSERT_EQ(level->Lock(nullptr, &l, DDLOCK_WAIT, nullptr), DD_OK);
        EXPECT_EQ(l.dwWidth, 64u >> i);
        uint16_t c = i == 0 ? 0xF800 : 0x07E0;
        for (uint32_t y = 0; y < l.dwHeight; ++y)
            for (uint32_t x = 0; x < l.dwWidth; ++x)
                std::memcpy(static_cast<uint8_t*>(l.lpSurface) + y * uint32_t(l.lPitch) + x * 2, &c, 2);
        ASSERT_EQ(level->Unlock(nullptr), DD_OK);
        DDSCAPS2 caps{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, 0, 0, 0};
        IDirectDrawSurface7* next = nullptr;
        // The surface found comes with a reference of its own, which the next round of the loop
        // gives back. After the last level nothing is found and the loop ends before the pointer
        // would be used.
        HRESULT hr = level->GetAttachedSurface(&caps, &next);
        EXPECT_GE(level->Release(), 1u); // levels share the chain's count: only the top's release frees it
        level = next;
        if (i < 6) {
            ASSERT_EQ(hr, DD_OK);
        } else {
            EXPECT_EQ(hr, DDERR_NOTFOUND);
        }
    }
    dev->SetTexture(0, top);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_POINT);
    DrawTL(Quad(0, 0, 64, 64, 0xFFFFFFFF)); // one texel per pixel: level 0
    EXPECT_TRUE(Near(Pixel(32, 32), {255, 0, 0}, 0));
    ClearTo(0xFF000000);
    // 64 texels on 8 pixels is a reduction by 2 to the power of 3, so level 3, which is 8 by 8,
    // fits. Levels 1 to 6 are all green, so the check does not depend on the exact choice.
    DrawTL(Quad(0, 0, 8, 8, 0xFFFFFFFF)); // eight texels per pixel: a small level
    EXPECT_TRUE(Near(Pixel(4, 4), {0, 255, 0}, 0));
    dev->SetTexture(0, nullptr);
    // The texture is unbound first. A count of 0 shows that the references taken while walking the
    // chain were all given back and the device keeps none.
    EXPECT_EQ(top->Release(), 0u);
}

// What is written through a lock of the back buffer must show in the frame, and pixels not written
// must keep what was drawn before, even with a write-only lock.
TEST_F(Draw, BackBufferLockWritesReachTheFrame) {
    ClearTo(0xFF000000);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(back->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_WRITEONLY | DDLOCK_NOSYSLOCK, nullptr), DD_OK);
    EXPECT_EQ(d.dwWidth, uint32_t(kW));
    EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, 32u);
    EXPECT_EQ(d.ddpfPixelFormat.dwRBitMask, 0xFF0000u);
    uint32_t yellow = 0xFFFFFF00;
    // Row 5, column 7 at four bytes per pixel. Going by the pitch keeps this right if rows are
    // padded.
    std::memcpy(static_cast<uint8_t*>(d.lpSurface) + 5 * d.lPitch + 7 * 4, &yellow, 4);
    // A second lock while the first is held must be refused. It must not disturb the first one
    // either, since the unlock that follows still has to succeed and deliver the pixel.
    EXPECT_EQ(back->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    ASSERT_EQ(back->Unlock(nullptr), DD_OK);
    EXPECT_TRUE(Near(Pixel(7, 5), {255, 255, 0}, 0));
    EXPECT_TRUE(Near(Pixel(8, 5), {0, 0, 0}, 0));
    // The refused lock must not have counted, so after a single unlock there is nothing left to
    // release.
    EXPECT_EQ(back->Unlock(nullptr), DDERR_NOTLOCKED);
}

// Neighbouring pixels are checked as well, so a point or line that is wider than one pixel, or
// shifted by rounding at whole coordinates, fails. The line is probed in its middle, leaving the
// treatment of its end pixel open.
TEST_F(Draw, LinesAndPointsHitTheirPixels) {
    ClearTo(0xFF000000);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    std::vector<TLVertex> point = {{10, 20, 0, 1, 0xFFFFFFFF, 0, 0}};
    DrawTL(point, D3DPT_POINTLIST);
    EXPECT_TRUE(Near(Pixel(10, 20), {255, 255, 255}, 0));
    EXPECT_TRUE(Near(Pixel(11, 20), {0, 0, 0}, 0));
    EXPECT_TRUE(Near(Pixel(10, 21), {0, 0, 0}, 0));
    std::vector<TLVertex> line = {{5, 40, 0, 1, 0xFF00FF00, 0, 0}, {30, 40, 0, 1, 0xFF00FF00, 0, 0}};
    DrawTL(line, D3DPT_LINELIST);
    EXPECT_TRUE(Near(Pixel(15, 40), {0, 255, 0}, 0));
    EXPECT_TRUE(Near(Pixel(15, 41), {0, 0, 0}, 0));
}

// Goes through three ways of showing the frame: a blit to the primary surface, the frame update
// and a flip. Only the return codes are checked, not the pixels shown. The reference from
// GetPrimary is given back at the end.
TEST_F(Draw, PresentAndBlitToPrimary) {
    ClearTo(0xFF00FF00);
    IDirectDrawSurface7* primary = ctx->GetPrimary();
    EXPECT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(ctx->UpdateFrame(0), D3D_OK);
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    primary->Release();
}

} // namespace
} // namespace d3d7test

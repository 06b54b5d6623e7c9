// A small scene drawn headless through the render manager on the Direct3D renderer: opaque
// world polygons batched into the dynamic buffers, a blended one through the alpha pass, a
// textured wall, and the camera's fade and bars over it, read back from the frame.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/mesh/render/zRenderManager.h"
#include "tests/engine/render/d3d/zScene_d3d_fixture.h"
#include "tests/engine/render/zTexture_mem.h"

namespace rndtest {
namespace {

// A camera-facing rectangle at depth z, corners counter-clockwise on the screen, lit white.
struct Rect {
    zCVertex v[4];
    zCPolygon* poly = new zCPolygon();
    Rect(float x0, float y0, float x1, float y1, float z, zCMaterial* m) {
        const zVEC3 c[4] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
        poly->AllocVerts(4);
        for (int i = 0; i < 4; i++) {
            v[i].position = c[i];
            poly->SetVertex(i, &v[i]);
            poly->feature[i]->lightDyn = zCOLOR(255, 255, 255, 255);
        }
        poly->material = m;
    }
    ~Rect() {
        poly->material = nullptr;
        delete poly;
    }
};

using RenderManagerD3DTest = SceneD3DTest;

TEST_F(RenderManagerD3DTest, BatchedAndBlendedWorldPolygons) {
    OpenScene();
    const int w = rnd->screenWidth, h = rnd->screenHeight;

    zCCamera cam;
    PlaceCamera(cam);
    cam.SetFOV(90);

    zCMaterial red, blue, glass;
    red.color = zCOLOR(255, 0, 0, 255);
    blue.color = zCOLOR(0, 0, 255, 255);
    glass.color = zCOLOR(0, 255, 0, 128);
    glass.alphaFunc = zRND_ALPHA_FUNC_BLEND;
    // Left half red, right half blue, at depth 50 (90 degrees: x = +-50 spans the screen); a green
    // glass pane in front of the middle, beyond the near plane.
    Rect left(-50, -50, 0, 50, 50, &red), right(0, -50, 50, 50, 50, &blue);
    Rect pane(-10, -10, 10, 10, 25, &glass);

    BeginDepthFrame();
    cam.Activate();
    Queue(left.poly);
    Queue(right.poly);
    Queue(pane.poly);
    zrenderMan.Flush();
    rnd->FlushPolys(); // the alpha pass
    rnd->EndFrame();

    // Vertex colours carry the material colour (no texture): light x colour / 256.
    ExpectRgb(Pixel(w / 4, h / 4), 254, 0, 0, "left, opaque");
    ExpectRgb(Pixel(3 * w / 4, 3 * h / 4), 0, 0, 254, "right, opaque");
    // The pane covers the middle fifth; half its green over the red behind it.
    const Rgb mid = Pixel(w / 2 - w / 20, h / 2);
    EXPECT_NEAR(mid.r, 127, 3);
    EXPECT_NEAR(mid.g, 127, 3);
    EXPECT_NEAR(mid.b, 0, 2);
    ExpectRgb(Pixel(w / 2 - w / 20, h / 8), 254, 0, 0, "above the pane");
    zCRnd_D3D::projectionSet = 0;
}

TEST_F(RenderManagerD3DTest, TexturedWorldPolygonsUnderFadeAndBars) {
    OpenScene();
    const int w = rnd->screenWidth, h = rnd->screenHeight;
    zCCamera cam;
    PlaceCamera(cam);

    // 2 x 2 texels: left column red, right column yellow.
    zCTexture* tex = rnd->CreateTexture();
    ASSERT_NE(tex, nullptr);
    zCTextureInfo info = TexInfoOf(zRND_TEX_FORMAT_RGB_565, 2, 2, 1);
    ASSERT_EQ(tex->Lock(zTEX_LOCK_WRITE), 1);
    ASSERT_EQ(tex->SetTextureInfo(info), 1);
    void* buf = nullptr;
    int pitch = 0;
    ASSERT_EQ(tex->GetTextureBuffer(0, buf, pitch), 1);
    for (int y = 0; y < 2; y++) {
        auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(buf) + size_t(y) * size_t(pitch));
        row[0] = 0xF800; // red
        row[1] = 0xFFE0; // yellow
    }
    ASSERT_EQ(tex->Unlock(), 1);
    ASSERT_EQ(tex->GetCacheState(), zRES_CACHED_IN);

    zCMaterial stone;
    stone.SetTexture(tex);
    // The whole view, u across from left to right.
    Rect wall(-50, -50, 50, 50, 50, &stone);
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; i++) {
        wall.poly->feature[i]->texu = uv[i][0];
        wall.poly->feature[i]->texv = uv[i][1];
    }

    zCOLOR black(0, 0, 0, 255);
    rnd->BeginFrame();
    rnd->Vid_Clear(black, 3);
    rnd->SetPolySortMode(zRND_SORT_ZBUFFER);
    cam.Activate();
    Queue(wall.poly);
    zrenderMan.Flush();
    rnd->FlushPolys();
    rnd->EndFrame();

    // Texel centres: a quarter and three quarters across.
    ExpectRgb(Pixel(w / 4, h / 2), 255, 0, 0, "left texels");
    ExpectRgb(Pixel(3 * w / 4, h / 2), 255, 255, 0, "right texels");

    // A half-transparent blue fade and black cinema-scope bars over the next frame.
    rnd->BeginFrame();
    rnd->Vid_Clear(black, 3);
    cam.Activate();
    Queue(wall.poly);
    zrenderMan.Flush();
    rnd->FlushPolys();
    cam.SetRenderCinemaScope(zCOLOR(0, 0, 0, 255));
    cam.SetRenderScreenFade(zCOLOR(0, 0, 255, 128));
    cam.PostRenderProcessing();
    rnd->EndFrame();
    const Rgb faded = Pixel(w / 4, h / 2);
    EXPECT_NEAR(faded.r, 128, 3);
    EXPECT_NEAR(faded.g, 0, 2);
    EXPECT_NEAR(faded.b, 127, 3);
    // The bars cover 12 % of the height at the top and the bottom (under the fade).
    ExpectRgb(Pixel(w / 4, h / 20), 0, 0, 127, "top bar");
    ExpectRgb(Pixel(w / 4, h - 1 - h / 20), 0, 0, 127, "bottom bar");
    const Rgb belowBar = Pixel(3 * w / 4, h / 5);
    EXPECT_NEAR(belowBar.r, 128, 3);
    EXPECT_NEAR(belowBar.g, 128, 3);
    tex->Release();
    zCRnd_D3D::projectionSet = 0;
}

} // namespace
} // namespace rndtest

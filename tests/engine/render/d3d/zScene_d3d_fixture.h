#pragma once
// The Direct3D renderer with the render manager, a camera link spanning the screen and a camera
// at the origin looking along +z: scenes drawn headless and read back.
#include "engine/mesh/zVisual.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/mesh/render/zRenderManager.h"
#include "tests/engine/render/d3d/zRenderer_d3d_fixture.h"
#include "tests/engine/render/zRenderManager_queue.h"

namespace rndtest {

// The view is the whole screen.
class ScreenLink : public zCCameraLink {
public:
    int w = 0, h = 0;
    void GetViewport(zCViewBase*, int& x, int& y, int& width, int& height) override {
        x = y = 0;
        width = w;
        height = h;
    }
};

class SceneD3DTest : public RendererTest {
protected:
    ScreenLink link;
    int anyObject = 0; // the camera object and the render target: the link needs neither

    void TearDown() override {
        zrenderMan.CleanupRenderManager();
        zCCameraLink::S_SetActive(nullptr);
        RendererTest::TearDown();
    }
    // A windowed mode, the link over its screen, the render manager ready.
    void OpenScene() {
        OpenWindowed();
        link.w = rnd->screenWidth;
        link.h = rnd->screenHeight;
        zCCameraLink::S_SetActive(&link);
        zrenderMan.InitRenderManager();
    }
    // The camera at the origin looking along +z over the whole screen.
    void PlaceCamera(zCCamera& cam) {
        cam.connectedVob = reinterpret_cast<zCVob*>(&anyObject);
        cam.SetRenderTarget(reinterpret_cast<zCViewBase*>(&anyObject));
    }
    // A frame begun: the screen cleared to black, depth-buffered (LESS, writes on).
    void BeginDepthFrame() {
        zCOLOR black(0, 0, 0, 255);
        rnd->BeginFrame();
        rnd->Vid_Clear(black, 3);
        rnd->SetPolySortMode(zRND_SORT_ZBUFFER);
        rnd->SetZBufferCompare(zRND_ZBUFFER_CMP_LESS);
        rnd->SetZBufferWriteEnabled(1);
    }
    // One frame cleared to that colour, depth-buffered, with the visual dist ahead of the camera
    // (lightFlags 1: under the render context's directional light); the visual's Render result.
    int DrawAhead(zCCamera& cam, zCVisual* visual, float dist, zCOLOR clear, int lightFlags = 0) {
        rnd->BeginFrame();
        rnd->Vid_Clear(clear, 3);
        rnd->SetPolySortMode(zRND_SORT_ZBUFFER);
        rnd->SetZBufferCompare(zRND_ZBUFFER_CMP_LESS);
        rnd->SetZBufferWriteEnabled(1);
        cam.Activate();
        cam.SetTransform(zCAM_TRAFO_WORLD, Alg_Translation3D(zVEC3(0, 0, dist)));
        zTRenderContext ctx;
        ctx.clipFlags = -1;
        ctx.cam = &cam;
        ctx.distVobToCam = dist;
        ctx.lightFlags = lightFlags;
        const int drawn = visual->Render(ctx);
        zrenderMan.Flush();
        rnd->FlushPolys();
        rnd->EndFrame();
        return drawn;
    }
    static void Queue(zCPolygon* p) { rmtest::QueueWorldPoly(p); }
};

} // namespace rndtest

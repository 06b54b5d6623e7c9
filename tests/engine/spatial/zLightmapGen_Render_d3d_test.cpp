// The demo courtyard lit with lightmaps and drawn through the tree render pass on the Direct3D
// renderer: read back, the yard under a light is bright, the well's shadow dark, and the
// picture is the lightmaps' (it changes when they are taken away).
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/zRenderLightContainer.h"
#include "engine/spatial/zLightmapGen.h"
#include "engine/world/zVob.h"
#include "tests/engine/render/d3d/zScene_d3d_fixture.h"
#include "tests/engine/spatial/static_light_support.h"

// Shares its binary with the tree render test, which turns leak checking off for Mesa.

namespace rndtest {
namespace {

class CourtyardRenderD3D : public SceneD3DTest {
protected:
    zCVob* camVob = nullptr;
    std::unique_ptr<zCCamera> cam;
    int savedPlayerLight = 0;

    void SetUp() override {
        SceneD3DTest::SetUp();
        savedPlayerLight = playerLightInt;
        playerLightInt = 0;
    }
    void TearDown() override {
        zCCamera::activeCam = nullptr;
        cam.reset();
        if (camVob) camVob->Release();
        playerLightInt = savedPlayerLight;
        SceneD3DTest::TearDown();
    }
    void Open() {
        OpenScene();
        camVob = new zCVob;
        camVob->SetPositionWorld(zVEC3(-100, 700, -800));
        camVob->SetHeadingWorld(zVEC3(150, 0, 150));
        cam = std::make_unique<zCCamera>();
        cam->connectedVob = camVob;
        cam->SetRenderTarget(reinterpret_cast<zCViewBase*>(&anyObject));
        cam->SetFOV(90);
    }
    void Frame(zCBspTree& tree) {
        BeginDepthFrame();
        cam->Activate();
        zCPolygon::PrepareRendering();
        tree.Render();
        rnd->FlushPolys();
        rnd->EndFrame();
        zCVertex::ResetVertexTransforms();
    }
    // The screen pixel of a world point.
    Rgb PixelOf(const zVEC3& p) {
        const zVEC3 c = camVob->GetTrafoObjToWorld().InverseLinTrafo() * p;
        float x = 0, y = 0;
        cam->Project(c, x, y);
        EXPECT_GT(x, 0);
        EXPECT_LT(x, rnd->screenWidth - 1);
        EXPECT_GT(y, 0);
        EXPECT_LT(y, rnd->screenHeight - 1);
        return Pixel(static_cast<int>(x), static_cast<int>(y));
    }
    static int Sum(const Rgb& c) { return c.r + c.g + c.b; }
};

TEST_F(CourtyardRenderD3D, LightmapsShowTheLightsAndTheWellsShadow) {
    Open();
    lighttest::tLevel level;
    lighttest::BuildCourtyard(level);
    zCWorld& world = *level.world;
    const zCWorld::zTStaticWorldLightMode mode = zCWorld::zWLD_LIGHT_VERTLIGHT_LIGHTMAPS_HI_QUAL;
    world.GenerateStaticWorldLighting(mode, nullptr);
    ASSERT_GT(zLightmapGen::GetNumLightmaps(), 0);
    zCBspTree& tree = world.GetBspTree();
    ASSERT_EQ(tree.lightmapped, 1);
    tree.vobFarClipZ = 5000;

    // a floor point in every light's shadow (or out of reach), seen from the camera
    const zVEC3 eye = camVob->GetPositionWorld();
    zVEC3 dark;
    bool found = false;
    for (float x = 460; x < 600 && !found; x += 20)
        for (float z = 0; z < 200 && !found; z += 20) {
            const zVEC3 p(x, 0, z);
            bool lit = false;
            for (zCVob* v : level.vobs) {
                auto* l = static_cast<zCVobLight*>(v);
                const zVEC3 from = l->GetPositionWorld();
                if ((p - from).Length() > l->GetRange()) continue;
                if (!world.TraceRayFirstHit(from, (p - from) * 0.98f, nullptr, zRAYFLAG_NO_VOBS)) lit = true;
            }
            if (lit) continue;
            if (world.TraceRayFirstHit(eye, (p - eye) * 0.98f, nullptr, zRAYFLAG_NO_VOBS)) continue;
            dark = p;
            found = true;
        }
    ASSERT_TRUE(found);
    const zVEC3 bright(200, 0, 300); // under the warm light

    Frame(tree);
    const Rgb underLight = PixelOf(bright);
    const Rgb inShadow = PixelOf(dark);
    EXPECT_GT(Sum(underLight), 150);
    EXPECT_GT(Sum(underLight), Sum(inShadow) + 100);

    // without the lightmaps the same view draws differently
    for (int i = 0; i < level.mesh->numPoly; ++i)
        level.mesh->SharePoly(i)->SetLightmap(nullptr);
    Frame(tree);
    const Rgb plain = PixelOf(bright);
    EXPECT_GT(std::abs(Sum(plain) - Sum(underLight)), 30);
}

} // namespace
} // namespace rndtest

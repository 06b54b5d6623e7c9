// An indoor and an outdoor fixture level drawn through the tree render pass on the Direct3D
// renderer, read back at sample points.
#include <gtest/gtest.h>

#include <memory>

#include "engine/mesh/zMaterial.h"
#include "engine/render/zRenderLightContainer.h"
#include "engine/spatial/zBspTree.h"
#include "engine/world/zVob.h"
#include "tests/engine/render/d3d/zScene_d3d_fixture.h"
#include "tests/engine/spatial/spatial_support.h"

// Mesa keeps memory of its own past exit: no leak checking in this binary.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

namespace rndtest {
namespace {

class TreeRenderD3D : public SceneD3DTest, public ::testing::WithParamInterface<zTBspTreeMode> {
protected:
    zCVob* camVob = nullptr;
    std::unique_ptr<zCCamera> cam;
    spatialtest::PolyStore store;
    zCBspTree tree;
    zCMaterial* red = nullptr;
    zCMaterial* blue = nullptr;
    int savedPlayerLight = 0;

    void SetUp() override {
        SceneD3DTest::SetUp();
        savedPlayerLight = playerLightInt;
        playerLightInt = 0;
        red = new zCMaterial;
        red->color = zCOLOR(200, 0, 0, 255);
        blue = new zCMaterial;
        blue->color = zCOLOR(0, 0, 200, 255);
    }
    void TearDown() override {
        tree.DisposeTree();
        zCCamera::activeCam = nullptr;
        cam.reset();
        if (camVob) camVob->Release();
        red->Release();
        blue->Release();
        playerLightInt = savedPlayerLight;
        SceneD3DTest::TearDown();
    }
    // A wall square at depth z facing the camera at the origin, lit white.
    zCPolygon* Wall(float x, float y, float z, float h, zCMaterial* m) {
        zCPolygon* p = store.Add(
            {zVEC3(x - h, y - h, z), zVEC3(x - h, y + h, z), zVEC3(x + h, y + h, z), zVEC3(x + h, y - h, z)},
            m);
        if (p->polyPlane.normal.z > 0) p->Flip();
        for (int i = 0; i < p->polyNumVert; i++)
            p->feature[i]->lightStat = zCOLOR(255, 255, 255, 255);
        return p;
    }
    void Open() {
        OpenScene();
        camVob = new zCVob;
        cam = std::make_unique<zCCamera>();
        cam->connectedVob = camVob;
        cam->SetRenderTarget(reinterpret_cast<zCViewBase*>(&anyObject));
        cam->SetFOV(90);
    }
    void Frame() {
        BeginDepthFrame();
        cam->Activate();
        zCPolygon::PrepareRendering();
        tree.Render();
        rnd->FlushPolys();
        rnd->EndFrame();
        zCVertex::ResetVertexTransforms();
    }
};

TEST_P(TreeRenderD3D, LeftWallRedRightWallBlueNothingBehindTheCamera) {
    Open();
    // two walls filling the left and right halves at depth 500, one more behind the camera
    zCPolygon* left = Wall(-500, 0, 500, 500, red);
    zCPolygon* right = Wall(500, 0, 500, 500, blue);
    zCPolygon* behind = Wall(0, 0, -500, 500, red); // faces away from the camera
    tree.bspTreeMode = GetParam();
    tree.vobFarClipZ = 5000;
    spatialtest::MakeSplitTree(tree, 0, 0,
                               spatialtest::Box(zVEC3(-3000, -3000, -3000), zVEC3(3000, 3000, 3000)), {right},
                               {left, behind});
    Frame();
    const int w = rnd->screenWidth, h = rnd->screenHeight;
    ExpectRgb(Pixel(w / 4, h / 2), 200, 0, 0, "left");
    ExpectRgb(Pixel(w * 3 / 4, h / 2), 0, 0, 200, "right");
    EXPECT_EQ(tree.numLeafsRendered, 2);
}

INSTANTIATE_TEST_SUITE_P(Modes, TreeRenderD3D, ::testing::Values(zBSP_MODE_INDOOR, zBSP_MODE_OUTDOOR));

} // namespace
} // namespace rndtest

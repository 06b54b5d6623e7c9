// An indoor and an outdoor fixture level drawn through the tree render pass on the Direct3D
// renderer, read back at sample points.
#include <gtest/gtest.h>

#include <memory>

#include "engine/mesh/zMaterial.h"
#include "engine/mesh/render/zRenderLightContainer.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/zVob.h"
#include "tests/engine/world/spatial/spatial_support.h"
#include "tests/engine/world/spatial/tree_render_d3d_fixture.h"

// Mesa keeps memory of its own past exit: no leak checking in this binary.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

namespace rndtest {
namespace {

class TreeRenderD3D : public TreeSceneD3DTest, public ::testing::WithParamInterface<zTBspTreeMode> {
protected:
    spatialtest::PolyStore store;
    zCBspTree tree;
    zCMaterial* red = nullptr;
    zCMaterial* blue = nullptr;

    void SetUp() override {
        TreeSceneD3DTest::SetUp();
        red = new zCMaterial;
        red->color = zCOLOR(200, 0, 0, 255);
        blue = new zCMaterial;
        blue->color = zCOLOR(0, 0, 200, 255);
    }
    void TearDown() override {
        tree.DisposeTree();
        red->Release();
        blue->Release();
        TreeSceneD3DTest::TearDown();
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
    void Open() { OpenWithCamera(); }
    void Frame() { TreeSceneD3DTest::Frame(tree); }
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

#pragma once
// A spatial tree drawn through its render pass on the Direct3D renderer by a camera on its own
// vob, without the player's light.
#include "engine/mesh/render/zRenderLightContainer.h"
#include "engine/world/spatial/zBspTree.h"
#include "tests/engine/world/vob_camera_d3d_fixture.h"

namespace rndtest {

class TreeSceneD3DTest : public VobCameraSceneD3DTest {
protected:
    int savedPlayerLight = 0;

    void SetUp() override {
        VobCameraSceneD3DTest::SetUp();
        savedPlayerLight = playerLightInt;
        playerLightInt = 0;
    }
    void TearDown() override {
        playerLightInt = savedPlayerLight;
        VobCameraSceneD3DTest::TearDown();
    }
    // One depth-buffered frame of the tree from the camera, finished.
    void Frame(zCBspTree& tree) {
        BeginDepthFrame();
        cam->Activate();
        zCPolygon::PrepareRendering();
        tree.Render();
        rnd->FlushPolys();
        rnd->EndFrame();
        zCVertexTransform::ResetAll();
    }
};

} // namespace rndtest

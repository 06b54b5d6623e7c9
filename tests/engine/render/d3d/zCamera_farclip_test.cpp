// The frame's depth range follows the active camera's far clip distance.
#include <gtest/gtest.h>

#include "engine/mesh/render/zCamera.h"
#include "tests/engine/render/d3d/zRenderer_d3d_fixture.h"

namespace rndtest {
namespace {

class CameraFarClipTest : public RendererTest {};

TEST_F(CameraFarClipTest, FrameBeginTakesTheActiveCamerasFarClip) {
    OpenWindowed();
    rnd->BeginFrame();
    EXPECT_EQ(rnd->xd3d_zMAX, 65535.0f); // no active camera
    rnd->EndFrame();
    {
        zCCamera cam;
        cam.connectedVob =
            reinterpret_cast<zCVob*>(&cam); // any object: the base link places it at the origin
        cam.Activate();
        ASSERT_EQ(zCCamera::activeCam, &cam);
        cam.SetFarClipZ(2500);
        rnd->BeginFrame();
        EXPECT_EQ(rnd->xd3d_zMAX, 2500.0f);
        EXPECT_FLOAT_EQ(rnd->alphaSortScale, 256.0f / 2500.0f);
        rnd->EndFrame();
        cam.SetFarClipZ(100);
        rnd->BeginFrame();
        EXPECT_EQ(rnd->xd3d_zMAX, 500.0f); // raised to the minimum
        rnd->EndFrame();
    }
    rnd->BeginFrame();
    EXPECT_EQ(rnd->xd3d_zMAX, 65535.0f);
    rnd->EndFrame();
    zCRnd_D3D::projectionSet = 0;
}

} // namespace
} // namespace rndtest

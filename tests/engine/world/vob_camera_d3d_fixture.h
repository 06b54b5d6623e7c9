#pragma once
// A scene on the Direct3D renderer filmed by a camera on its own vob: the camera stands and
// looks as the vob does.
#include <memory>

#include "engine/mesh/render/zCamera.h"
#include "engine/world/zVob.h"
#include "tests/engine/render/d3d/zScene_d3d_fixture.h"

namespace rndtest {

// The whole screen, and each vob's own pose.
class VobPoseLink : public ScreenLink {
public:
    zMAT4 GetVobTrafoObjToWorld(const zCVob* vob) override { return vob->GetTrafoObjToWorld(); }
};

class VobCameraSceneD3DTest : public SceneD3DTest {
protected:
    VobPoseLink poseLink;
    zCVob* camVob = nullptr;
    std::unique_ptr<zCCamera> cam;

    void TearDown() override {
        zCCamera::activeCam = nullptr;
        cam.reset();
        if (camVob) camVob->Release();
        camVob = nullptr;
        SceneD3DTest::TearDown();
    }
    // The scene opened and the camera (90 degrees wide) on a new vob at the origin, active.
    void OpenWithCamera() {
        OpenScene();
        poseLink.w = link.w;
        poseLink.h = link.h;
        zCCameraLink::S_SetActive(&poseLink);
        camVob = new zCVob;
        cam = std::make_unique<zCCamera>();
        cam->connectedVob = camVob;
        cam->SetRenderTarget(reinterpret_cast<zCViewBase*>(&anyObject));
        cam->SetFOV(90);
        cam->Activate();
    }
};

} // namespace rndtest

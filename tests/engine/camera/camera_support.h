#pragma once
// Test support for camera paths: an active camera with its vob, the camera AI the paths talk to
// (made on request), a fake hero behind the path's hook, a frame clock set by hand, and paths
// with keys at given positions.

#include "engine/camera/zAICamera.h"
#include "engine/camera/zCSCamera.h"
#include "engine/mesh/render/zCamera.h"
#include "tests/engine/world/logic_support.h"

#include <cmath>
#include <string>
#include <vector>

namespace camtest {

using testsupport::LogCapture;

class CamFixture : public worldtest::LogicFixture {
protected:
    void SetUp() override {
        LogicFixture::SetUp();
        s_player = nullptr;
        zTCSCameraHooks hooks;
        hooks.getPlayer = [] { return s_player; };
        zCCSCamera::S_SetHooks(hooks);
        zCCSCamera::S_ResetCamState();
        zCCSCamera::playing = 0;
        zCCSCamera::evaluateAvgFPS = 0;
        savedFactor = ztimer.factorMotion;
        ztimer.factorMotion = 1.0f;
        camVob = new zCVob;
        camVob->SetVobName("CAMVOB");
        camera = new zCCamera;
        camera->connectedVob = camVob;
        camera->SetFOV(90);
        zCCamera::activeCam = camera;
        // The first frame a start runs itself takes no time.
        ztimer.frameTimeFloat = 0;
    }
    void TearDown() override {
        // The world's end takes every path out of it, which ends the active role.
        world.reset();
        zCCamera::activeCam = nullptr;
        delete camera;
        camVob->Release();
        if (pathAI) {
            pathAI->Release();
            zCAICamera::GlobalCleanUp();
            *zCMovementTracker::GetTracker() = zCMovementTracker();
            pathAI = nullptr;
        }
        zCCSCamera::S_SetHooks(zTCSCameraHooks());
        zCCSCamera::playing = 0;
        zCCSCamera::evaluateAvgFPS = 0;
        zCCSCamera::S_ResetCamState();
        ztimer.factorMotion = savedFactor;
        LogicFixture::TearDown();
    }

    static zMAT4 At(const zVEC3& p) {
        zMAT4 m = zMAT4::s_identity;
        m.SetTranslation(p);
        return m;
    }
    // A key with its transform at p (one reference for the caller).
    static zCCamTrj_KeyFrame* Key(const zVEC3& p, float time = -1.0f) {
        auto* k = new zCCamTrj_KeyFrame;
        k->SetTrafoObjToWorld(At(p));
        k->time = time;
        return k;
    }
    // A path in the world (held by the fixture) with camera keys at the points and their times.
    zCCSCamera* Path(const std::vector<zVEC3>& camPoints, const std::vector<float>& times = {},
                     const char* name = "PATH") {
        auto* path = Add(new zCCSCamera, name);
        path->adaptToSurroundings = 0;
        for (std::size_t i = 0; i < camPoints.size(); ++i) {
            zCCamTrj_KeyFrame* k = Key(camPoints[i], i < times.size() ? times[i] : -1.0f);
            path->InsertCamKey(k);
            k->Release();
        }
        return path;
    }
    // Times stay as given from here on (the insertions already ran the automatic pass).
    static void FixTimes(zCCSCamera* path, const std::vector<float>& times) {
        for (std::size_t i = 0; i < times.size() && int(i) < path->GetNumCamKeys(); ++i)
            path->GetCamKey(int(i))->time = times[i];
        path->autoKeyTimesEnabled = 0;
        path->Changed();
    }
    // One frame of ms frame time (already scaled by the motion factor, as the timer does).
    void Frame(zCCSCamera* path, float realMs) {
        ztimer.frameTimeFloat = realMs * ztimer.factorMotion;
        path->OnTick();
    }
    void Frames(zCCSCamera* path, int n, float realMs) {
        for (int i = 0; i < n; ++i)
            Frame(path, realMs);
    }
    zCCSCamera_EventMsg* Msg(std::uint16_t sub, float time = -2.0f) {
        auto* m = new zCCSCamera_EventMsg(sub);
        if (time != -2.0f) m->time = time;
        return m;
    }
    // Through the path's event manager, which takes the reference over.
    // A job waits in the queue for the managers' walk, which follows at once.
    void Send(zCCSCamera* path, zCEventMessage* msg) {
        ztimer.frameTimeFloat = 0;
        path->GetEM()->OnMessage(msg, nullptr);
        zCEventManager::DoFrameActivity();
    }
    zVEC3 CamPos() const { return camVob->GetPositionWorld(); }

    // The camera AI the paths talk to, made on the first call with a fresh tracker (the camera
    // AI tests make their own instead).
    zCAICamera* PathAI() {
        if (!pathAI) {
            *zCMovementTracker::GetTracker() = zCMovementTracker();
            pathAI = zCAICamera::Create();
            pathAI->moveTracker->ClearMessages();
        }
        return pathAI;
    }
    // Whether a path asked the camera AI to place the camera anew since the last call.
    bool TakeResetMessage() {
        const bool reset = (PathAI()->moveTracker->messages & zCAMMSG_RESET) != 0;
        PathAI()->moveTracker->ClearMessages();
        return reset;
    }

    static zCVob* s_player;
    zCAICamera* pathAI = nullptr;
    zCVob* camVob = nullptr;
    zCCamera* camera = nullptr;
    float savedFactor = 1.0f;
};

inline zCVob* CamFixture::s_player = nullptr;

} // namespace camtest

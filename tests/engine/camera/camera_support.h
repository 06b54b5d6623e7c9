#pragma once
// Test support for camera paths: an active camera with its vob, a fake camera AI and hero behind
// the path's hooks, a frame clock set by hand, and paths with keys at given positions.

#include "engine/camera/zCSCamera.h"
#include "engine/mesh/render/zCamera.h"
#include "tests/engine/world/logic_support.h"

#include <cmath>
#include <string>
#include <vector>

namespace camtest {

using testsupport::LogCapture;

// What the path asked of the camera AI.
struct FakeCameraAI {
    int exists = 1;
    int playerMovable = 1;
    int underWaterChecks = 0;
    std::vector<int> messages;
    std::vector<int> movableSets;
};

class CamFixture : public worldtest::LogicFixture {
protected:
    void SetUp() override {
        LogicFixture::SetUp();
        s_ai = &ai;
        s_player = nullptr;
        zTCSCameraHooks hooks;
        hooks.cameraAIExists = [] { return s_ai->exists; };
        hooks.checkUnderWaterFX = [] { ++s_ai->underWaterChecks; };
        hooks.cameraAIReceiveMsg = [](int m) { s_ai->messages.push_back(m); };
        hooks.getPlayerMovable = [] { return s_ai->playerMovable; };
        hooks.setPlayerMovable = [](int m) {
            s_ai->playerMovable = m;
            s_ai->movableSets.push_back(m);
        };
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

    static FakeCameraAI* s_ai;
    static zCVob* s_player;
    FakeCameraAI ai;
    zCVob* camVob = nullptr;
    zCCamera* camera = nullptr;
    float savedFactor = 1.0f;
};

inline FakeCameraAI* CamFixture::s_ai = nullptr;
inline zCVob* CamFixture::s_player = nullptr;

} // namespace camtest

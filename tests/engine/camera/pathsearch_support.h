#pragma once
// Test support for the camera search: a world with level walls and an active camera, the camera
// AI with a hand-set mode, a boxed hero as its target, the tracker's points set by hand and the
// search's debug lines recorded (one line per ray the validity tests cast).

#include "engine/camera/zAICamera.h"
#include "engine/camera/zPathSearch.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/world/zVob.h"
#include "tests/engine/camera/camera_support.h"

#include <string>
#include <vector>

// Reaches the search's private rules.
class zCPathSearchTestAccess {
public:
    static int Sequence(zCPathSearch* s, zCArray<zSEvasionSearchDesc>& list) {
        return s->FindEvasionSequence(list);
    }
    static int IdealCone(zCPathSearch* s, zCArray<zSEvasionSearchDesc>& l) { return s->FES_IdealCone(l); }
    static int Rotated(zCPathSearch* s, zCArray<zSEvasionSearchDesc>& l) {
        return s->FES_PlayerInvisible_Rotated(l);
    }
    static int Backward(zCPathSearch* s, zCArray<zSEvasionSearchDesc>& l) {
        return s->FES_PlayerInvisible_Moved_BW(l);
    }
    static int Forward(zCPathSearch* s, zCArray<zSEvasionSearchDesc>& l) {
        return s->FES_PlayerInvisible_Moved_FW(l);
    }
    static int Moved(zCPathSearch* s, zCArray<zSEvasionSearchDesc>& l) {
        return s->FES_PlayerInvisible_Moved(l);
    }
    static int NoEvasion(zCPathSearch* s, zCArray<zSEvasionSearchDesc>& l) {
        return s->FES_NoEvasionFound(l);
    }
};

namespace pathtest {

// A visual drawn with alpha testing (a fence).
class AlphaBoxVisual : public worldtest::tstBoxVisual {
public:
    int GetAlphaTestingEnabled() const override { return 1; }
};

// The camera reads its vob's pose through this link.
class VobCameraLink : public zCCameraLink {
public:
    zMAT4 GetVobTrafoObjToWorld(const zCVob* vob) override { return vob->GetTrafoObjToWorld(); }
};

struct Line {
    zVEC3 from, to;
    zCOLOR color;
};

// The debug lines the camera draws, kept in the order drawn.
class LineRecorder : public zCDebugLineSink {
public:
    explicit LineRecorder(std::vector<pathtest::Line>& lines) : lines(lines) {}
    void Line3D(const zVEC3& from, const zVEC3& to, const zCOLOR& color, int) override {
        lines.push_back({from, to, color});
    }
    void Line(int, int, int, int, const zCOLOR&) override {}
    std::vector<pathtest::Line>& lines;
};

class PathSearchFixture : public camtest::CamFixture {
protected:
    void SetUp() override {
        CamFixture::SetUp();
        *zCMovementTracker::GetTracker() = zCMovementTracker();
        zCAICamera::S_SetLinks(zTAICameraLinks());
        world->AddVob(camVob);
        heroVisual = new worldtest::tstBoxVisual;
        heroVisual->box.mins = zVEC3(-30, -30, -30);
        heroVisual->box.maxs = zVEC3(30, 30, 30);
        hero = Box("HERO", zVEC3(0, 100, 0), heroVisual);
        camAI = zCAICamera::Create();
        tracker = camAI->moveTracker;
        search = zCPathSearch::GetSearch();
        camAI->SetVob(camVob);
        camAI->SetTarget(hero);
        search->CamVobChanged();
        search->TargetChanged();
        search->collisionEnabled = 1;
        search->skipTests = 0;
        search->state = zSPathSearchState();
        search->lastState = zSPathSearchState();
        search->options = zCPathSearch::zSPathSearchOptions();
        search->sphereCache.DeleteList();
        // a mode: 3 m best, 1 .. 6 m, elevation 20 best
        zTCamSys& m = camAI->camSys;
        m.bestRange = 3, m.minRange = 1, m.maxRange = 6;
        m.bestElevation = 20, m.minElevation = -89, m.maxElevation = 89;
        m.bestAzimuth = 0, m.minAzimuth = -180, m.maxAzimuth = 180;
        m.veloTrans = 40, m.veloRot = 30;
        // the player stands at the origin looking along +z, the camera behind it
        zCMovementTracker& t = *tracker;
        t.playerPos = zVEC3(0, 100, 0);
        t.headPos = zVEC3(0, 170, 0);
        t.leftShoulderPos = zVEC3(-20, 150, 0);
        t.rightShoulderPos = zVEC3(20, 150, 0);
        t.lookAtPos = zVEC3(0, 170, 500);
        t.playerPose = zMAT4::s_identity;
        t.playerPose.SetTranslation(t.playerPos);
        t.playerPoseInv = t.playerPose.Inverse();
        SetCam(zVEC3(0, 150, -300));
        // a 640 x 480 screen
        camera->vpXMin = camera->vpYMin = 0;
        camera->vpXMax = 640, camera->vpYMax = 480;
        camera->vpXCenter = 320, camera->vpYCenter = 240;
        camera->viewDistX = camera->viewDistY = 320;
        zCCameraLink::S_SetActive(&cameraLink);
        world->compiled = 1;
        savedSink = zCDebugLineSink::S_GetActive();
        zCDebugLineSink::S_SetActive(&recorder);
        camAI->camDebug = 1;
        camAI->raysCast = 0;
    }
    void TearDown() override {
        zCDebugLineSink::S_SetActive(savedSink);
        zCCameraLink::S_SetActive(nullptr);
        camAI->Release();
        zCAICamera::GlobalCleanUp();
        zCAICamera::S_SetLinks(zTAICameraLinks());
        *zCMovementTracker::GetTracker() = zCMovementTracker();
        search->sphereCache.DeleteList();
        search->collisionEnabled = 1;
        if (camVob->GetHomeWorld()) world->RemoveVob(camVob);
        for (zCMaterial* m : materials)
            m->Release();
        for (worldtest::tstBoxVisual* v : visuals)
            v->Release();
        heroVisual->Release();
        CamFixture::TearDown();
    }

    // The camera vob and the tracker's camera point.
    void SetCam(const zVEC3& p) {
        camVob->SetPositionWorld(p);
        tracker->camPos = p;
        tracker->camTrafo = camVob->GetTrafoObjToWorld();
        tracker->camTrafoInv = tracker->camTrafo.Inverse();
    }
    // A vob with a box visual that the camera rays hit.
    zCVob* Box(const char* name, const zVEC3& p, worldtest::tstBoxVisual* visual) {
        auto* v = new zCVob;
        v->SetVobName(name);
        v->SetVisual(visual);
        v->SetPositionWorld(p);
        v->SetCollDetDyn(1);
        return Add(v);
    }
    zCVob* Box(const char* name, const zVEC3& p, const zVEC3& half, bool alphaTested = false) {
        worldtest::tstBoxVisual* vis = alphaTested ? new AlphaBoxVisual : new worldtest::tstBoxVisual;
        vis->box.mins = -half;
        vis->box.maxs = half;
        visuals.push_back(vis);
        return Box(name, p, vis);
    }
    // A level wall in the plane z = z0 over x0..x1, y0..y1 facing +z.
    zCPolygon* WallZ(float z0, float x0, float x1, float y0, float y1, zCMaterial* mat = nullptr) {
        return AddLevelQuad(zVEC3(x0, y0, z0), zVEC3(x0, y1, z0), zVEC3(x1, y1, z0), zVEC3(x1, y0, z0), mat);
    }
    zCMaterial* Material() {
        auto* m = new zCMaterial;
        materials.push_back(m);
        return m;
    }

    VobCameraLink cameraLink;
    std::vector<Line> lines;
    LineRecorder recorder{lines};
    zCDebugLineSink* savedSink = nullptr;
    std::vector<zCMaterial*> materials;
    std::vector<worldtest::tstBoxVisual*> visuals;
    worldtest::tstBoxVisual* heroVisual = nullptr;
    zCVob* hero = nullptr;
    zCAICamera* camAI = nullptr;
    zCMovementTracker* tracker = nullptr;
    zCPathSearch* search = nullptr;
};

} // namespace pathtest

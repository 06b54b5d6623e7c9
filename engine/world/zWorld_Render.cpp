// The world frame: camera set-up, sound listener and zones, the spatial tree's render pass,
// the awake vobs, then for the main world the event managers, the resource manager and the
// per-frame callbacks.
#include "engine/base/zContainer.h"
#include "engine/base/zResource.h"
#include "engine/base/zTimer.h"
#include "engine/effects/zSkyControler.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/render/z3d.h"
#include "engine/render/zCamera.h"
#include "engine/render/zRenderer.h"
#include "engine/sound/zSound.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"
#include "engine/world/zZoneWorld.h"

int zCWorld::s_bAlternateRenderOrder = 0;

zCSkyControler* zCWorld::GetActiveSkyControler() {
    return bspTree.bspTreeMode == zBSP_MODE_OUTDOOR ? skyControlerOutdoor : skyControlerIndoor;
}

void zCWorld::RegisterPerFrameCallback(zCWorldPerFrameCallback* cb) {
    if (cb && !perFrameCallbacks.IsInList(cb)) perFrameCallbacks.InsertEnd(cb);
}

void zCWorld::UnregisterPerFrameCallback(zCWorldPerFrameCallback* cb) {
    const int i = perFrameCallbacks.Search(cb);
    if (i >= 0) perFrameCallbacks.RemoveOrderIndex(i);
}

void zCWorld::MoveVobs() {
    // A vob removed during the pass has its entry cleared; one woken runs from the next pass.
    // The pass holds a reference on each, so that no vob goes while its own step runs.
    activeVobsFrame = activeVobList;
    const zCArray<zCVob*> held(activeVobsFrame);
    for (zCVob* v : held)
        v->AddRef();
    for (int i = 0; i < activeVobsFrame.GetNum(); ++i)
        if (zCVob* v = activeVobsFrame[i]) v->DoFrameActivity();
    activeVobsFrame.EmptyList();
    for (zCVob* v : held)
        v->Release();
}

void zCWorld::AdvanceClock(float seconds) {
    if (seconds < 0)
        ztimer.ResetTimer();
    else
        ztimer.SetFrameTime(seconds * 1000.0f);
}

void zCWorld::Render(zCCamera& camera) {
    zCVob* camVob = camera.connectedVob;
    if (!camVob || camVob->GetHomeWorld() != this) return;
    const bool mainWorld = IsMainWorld() != 0;
    zCCacheBase::S_PurgeCaches();
    if (mainWorld && s_bWaveAnisEnabled) zCFFT::S_SetFrameCtr(renderFrameCtr);
    camera.PreRenderProcessing();
    camera.UpdateViewport();
    camera.Activate();
    zCSkyControler::s_activeSkyControler = GetActiveSkyControler();
    if (freshWorld) {
        if (zresMan) zresMan->SetCacheInImmediately(1500);
        freshWorld = 0;
    }
    if (mainWorld) {
        if (zsound) zsound->SetListener(camVob);
        zCWorldZones::ProcessZones(this);
        if (zsound) zsound->DoSoundUpdate();
    }
    zCPolygon::PrepareRendering();
    bspTree.vobFarClipZ = vobFarClipZ * vobFarClipZScalability;
    bspTree.Render();
    camera.PostRenderProcessing();
    if (zrenderer) zrenderer->FlushPolys();
    zCPolygon::S_ResetMorphedVerts();
    if (mainWorld) zlineCache.Flush(camera.targetView);
    camera.Activate();
    MoveVobs();
    if (mainWorld) {
        zCEventManager::DoFrameActivity();
        if (zresMan) zresMan->DoFrameActivity();
        const zCArray<zCWorldPerFrameCallback*> callbacks(perFrameCallbacks);
        for (zCWorldPerFrameCallback* cb : callbacks)
            cb->DoWorldPerFrameCallback(this, &camera);
    }
    renderFrameCtr++;
    zCVertex::ResetVertexTransforms();
    zCTexAniCtrl::masterFrameCtr++;
}

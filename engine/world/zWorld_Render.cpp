// The world frame: camera set-up, sound listener and zones, the spatial tree's render pass,
// the debug displays, the awake vobs, then for the main world the event managers, the
// resource manager and the per-frame callbacks.
#include "engine/base/zContainer.h"
#include "engine/base/zResource.h"
#include "engine/base/zTimer.h"
#include "engine/world/zSkyControler.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zRenderer.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/ui/zview.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zVob.h"
#include "engine/world/zWaynet.h"
#include "engine/world/zWorld.h"
#include "engine/world/zZoneWorld.h"

#include <algorithm>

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

namespace {
// A vob's step ends with the test of its ground polygon, whose corners are three pointers
// away and rarely still cached: the vobs ahead have their chain fetched one link per step
// (the vob, its polygon, its corner list, the corners), each link read only once it arrived.
void PrefetchAhead(const zCArray<zCVob*>& vobs, int i) {
    const int n = vobs.GetNum();
    if (i + 4 < n)
        if (const zCVob* v = vobs[i + 4]) __builtin_prefetch(&v->groundPoly);
    if (i + 3 < n)
        if (const zCVob* v = vobs[i + 3])
            if (const zCPolygon* p = v->GetGroundPoly()) __builtin_prefetch(p);
    if (i + 2 < n)
        if (const zCVob* v = vobs[i + 2])
            if (const zCPolygon* p = v->GetGroundPoly()) __builtin_prefetch(p->vertex);
    if (i + 1 < n)
        if (const zCVob* v = vobs[i + 1])
            if (const zCPolygon* p = v->GetGroundPoly())
                for (int k = 0; k < p->GetNumPolyVert(); ++k)
                    __builtin_prefetch(p->vertex[k]);
    // The collision step reads every box and vob of the vob's leaf.
    if (i + 2 < n)
        if (const zCVob* v = vobs[i + 2])
            if (v->leafList.GetNum() > 0) {
                const zCBspLeaf* leaf = v->leafList[0];
                const char* list = reinterpret_cast<const char*>(leaf->vobList.GetArray());
                const int listBytes = std::min(leaf->vobList.GetNum() * int(sizeof(zCVob*)), 512);
                for (int k = 0; k < listBytes; k += 64)
                    __builtin_prefetch(list + k);
                const char* boxes = static_cast<const char*>(leaf->vobBoxes.Data());
                const int bytes = std::min(leaf->vobBoxes.GetNumBytes(), 1024);
                for (int k = 0; k < bytes; k += 64)
                    __builtin_prefetch(boxes + k);
            }
}
} // namespace

void zCWorld::MoveVobs() {
    // A vob removed during the pass has its entry cleared, so every entry left is a vob the world
    // holds; its own step holds it while it runs. One woken runs from the next pass.
    activeVobsFrame = activeVobList;
    for (int i = 0; i < activeVobsFrame.GetNum(); ++i) {
        PrefetchAhead(activeVobsFrame, i);
        if (zCVob* v = activeVobsFrame[i]) v->DoFrameActivity();
    }
    activeVobsFrame.EmptyList();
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
    if (mainWorld) {
        zlineCache.Flush(camera.targetView);
        RenderWaynet(camera);
        ShowZonesDebugInfo();
        ShowTextureStats();
    }
    camera.Activate();
    if (csPlayer && s_cutsceneLink.process) s_cutsceneLink.process(csPlayer);
    MoveVobs();
    if (mainWorld) {
        zCEventManager::DoFrameActivity();
        if (zresMan) zresMan->DoFrameActivity();
        const zCArray<zCWorldPerFrameCallback*> callbacks(perFrameCallbacks);
        for (zCWorldPerFrameCallback* cb : callbacks)
            cb->DoWorldPerFrameCallback(this, &camera);
    }
    renderFrameCtr++;
    zCVertexTransform::ResetAll();
    zCTexAniCtrl::masterFrameCtr++;
}

// ---- debug displays ------------------------------------------------------------------------

void zCWorld::RenderWaynet(zCCamera& camera) {
    if (showWaynet && wayNet) wayNet->Draw(&camera);
}

void zCWorld::ShowZonesDebugInfo() {
    if (!showZones) return;
    zCSkyControler* sky = GetActiveSkyControler();
    float hour = (sky ? sky->GetTime() : 0.0f) * 24.0f + 12.0f;
    if (hour > 24.0f) hour -= 24.0f;
    if (zCCamera::activeCam) zCCamera::activeCam->Activate();
    auto print = [](int x, int y, const zSTRING& text) {
        if (screen) screen->Print(x, y, text);
    };
    print(0, 1000, "** Active Zones **     (time: " + zSTRING(double(hour), 3) + ")");
    zCWorldZones* zones = zCWorldZones::Of(this);
    if (!zones) return;
    int y = 1250;
    for (zCZone* zone : zones->zonesNear) {
        zSTRING line = zone->_GetClassDef()->GetClassName() + ", ";
        if (!zone->GetVobName().IsEmpty()) line += "\"" + zone->GetVobName() + "\", ";
        line += zone->GetDebugDescString();
        print(0, y, line);
        zone->GetBBox3DWorld().Draw(zCOLOR(0, 0, 255, 255));
        y += 250;
    }
}

void zCWorld::ShowTextureStats() {
    if (!showTextureStats || !zrenderer) return;
    zTRnd_Stats stats{};
    zrenderer->GetStatistics(stats);
    const int cardMem = zrenderer->GetTotalTextureMem();
    if (screen) {
        screen->Print(0, 500,
              "mem: " + zSTRING(stats.texMemUsed / 1000) + "k num: " + zSTRING(stats.numTexturesUsed) +
                  " (used), cardMem: " + zSTRING(cardMem / 1000) + "k");
        screen->Print(0, 700,
              "mem: " + zSTRING(stats.texMemFetched / 1000) + "k num: " + zSTRING(stats.numTexturesFetched) +
                  " (fetched)");
    }
    zrenderer->ResetStatistics();
}

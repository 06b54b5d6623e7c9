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

// Draws one frame of a world and only then moves what lives in it. Render accepts a camera only if
// its vob belongs to this world, publishes the active sky and the far clip distance, runs the
// tree's pass, then steps the awake vobs. Sound, zones, debug displays, event managers and
// callbacks run for the main world alone, so rendering a second world does not step them again.
// The clock is not touched by Render; AdvanceClock sets it separately.
int zCWorld::s_bAlternateRenderOrder = 0;

// Any mode but outdoor selects the indoor controller. Callers test the result for null.
zCSkyControler* zCWorld::GetActiveSkyControler() {
    return bspTree.bspTreeMode == zBSP_MODE_OUTDOOR ? skyControlerOutdoor : skyControlerIndoor;
}

// Null and repeated registrations are ignored, so a callback runs once per frame and one
// unregister call takes it out.
void zCWorld::RegisterPerFrameCallback(zCWorldPerFrameCallback* cb) {
    if (cb && !perFrameCallbacks.IsInList(cb)) perFrameCallbacks.InsertEnd(cb);
}

void zCWorld::UnregisterPerFrameCallback(zCWorldPerFrameCallback* cb) {
    const int i = perFrameCallbacks.Search(cb);
    if (i >= 0) perFrameCallbacks.RemoveOrderIndex(i);
}

void zCWorld::MoveVobs() {
    // A vob removed during the pass has its entry cleared, so every entry left is a vob the world
    // holds; its own step holds it while it runs. One woken runs from the next pass.
    activeVobsFrame = activeVobList;
    for (int i = 0; i < activeVobsFrame.GetNum(); ++i) {
        if (zCVob* v = activeVobsFrame[i]) v->DoFrameActivity();
    }
    // Emptied at once, so no vob pointers stay here between passes, when the vobs may be gone.
    activeVobsFrame.EmptyList();
}

// A negative value lets the timer measure the frame itself; zero or more forces the frame time, in
// milliseconds: 0.04 becomes 40.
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
    // Must precede the tree's pass: the render links read sky colour and wind from this static,
    // not from the world.
    zCSkyControler::s_activeSkyControler = GetActiveSkyControler();
    if (freshWorld) {
        // Happens once, on the first frame to get this far; the flag is cleared even without a
        // resource manager.
        if (zresMan) zresMan->SetCacheInImmediately(1500);
        freshWorld = 0;
    }
    if (mainWorld) {
        if (zsound) zsound->SetListener(camVob);
        zCWorldZones::ProcessZones(this);
        if (zsound) zsound->DoSoundUpdate();
    }
    zCPolygon::PrepareRendering();
    // Recomputed every frame, so a change to either factor shows in the next one: 8000 at a scale
    // of 0.5 gives 4000.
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
    // The zone display may have activated a different camera, so this one is made current again.
    camera.Activate();
    if (csPlayer && s_cutsceneLink.process) s_cutsceneLink.process(csPlayer);
    // Vobs step after drawing, so the picture shows where they stood before this step.
    MoveVobs();
    if (mainWorld) {
        zCEventManager::DoFrameActivity();
        if (zresMan) zresMan->DoFrameActivity();
        // Iterates a copy, so callbacks can register or unregister while it runs; the change
        // counts from the next frame.
        const zCArray<zCWorldPerFrameCallback*> callbacks(perFrameCallbacks);
        for (zCWorldPerFrameCallback* cb : callbacks)
            cb->DoWorldPerFrameCallback(this, &camera);
    }
    renderFrameCtr++;
    zCVertexTransform::ResetAll();
    // Shared by all worlds, so it advances once per world rendered, while renderFrameCtr counts
    // this world's frames.
    zCTexAniCtrl::masterFrameCtr++;
}

// ---- debug displays ------------------------------------------------------------------------

void zCWorld::RenderWaynet(zCCamera& camera) {
    if (showWaynet && wayNet) wayNet->Draw(&camera);
}

void zCWorld::ShowZonesDebugInfo() {
    if (!showZones) return;
    zCSkyControler* sky = GetActiveSkyControler();
    // Sky time 0 is noon: 0.75 gives 30, wrapped to 6 o'clock. Without a sky it shows 12.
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
    // Reset after reading, so the next display counts from here; not reached while the display is
    // off.
    zrenderer->ResetStatistics();
}

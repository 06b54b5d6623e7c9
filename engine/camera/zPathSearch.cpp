// The camera search object: the one instance and its report, wiring to the camera AI (camera
// vob, target, world) and the ray helpers every test and search shares.

#include "engine/camera/zPathSearch.h"

#include "engine/base/zError.h"
#include "engine/camera/zAICamera.h"
#include "engine/world/spatial/zRayCache.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

// Holds the one search object and its report, copies camera vob, target and world from the camera
// AI, and casts the blocking rays. The pointers are copies, so CamVobChanged and TargetChanged
// have to run again after the AI's vob or target changes.
zCPathSearch* zCPathSearch::GetSearch() {
    static zCPathSearch search;
    return &search;
}

zSPathSearchResult* zCPathSearch::GetReport() {
    static zSPathSearchResult report;
    return &report;
}

zCPathSearch::zCPathSearch()
    : tracker(zCMovementTracker::GetTracker()), playerRayCache(std::make_unique<zCRayCache>()),
      camPathRayCache(std::make_unique<zCRayCache>()) {
    // The cache casts its direction rays through the owner, so the link must stand before the
    // first lookup.
    sphereCache.owner = this;
}

zCPathSearch::~zCPathSearch() {
    sphereCache.DeleteList();
}

void zCPathSearch::CamVobChanged() {
    camVob = camAI ? camAI->camVob : nullptr;
    if (!camVob) return;
    world = camVob->GetHomeWorld();
    if (!world) zERR_FAULT("C: zCPathSearch::CamVobChanged(). HomeWorld == 0");
}

void zCPathSearch::TargetChanged() {
    target = camAI ? camAI->GetTarget() : nullptr;
}

void zCPathSearch::DrawClipLine(const zVEC3& from, const zVEC3& to, const zCOLOR& color) const {
    if (!camAI || !camAI->camDebug) return;
    if (zCDebugLineSink* sink = zCDebugLineSink::S_GetActive()) sink->Line3D(from, to, color, 0);
}

void zCPathSearch::CountRay() const {
    if (camAI) ++camAI->raysCast;
}

const zCArray<zCVob*>* zCPathSearch::PassVobs() {
    // The tracker's list fits only while both follow the same target. Otherwise the member list is
    // refilled, and its former contents are lost to whoever still holds the pointer.
    if (tracker && tracker->target == target) return tracker->RayPassVobs();
    targetOnly.EmptyList();
    if (target) targetOnly.InsertEnd(target);
    return &targetOnly;
}

int zCPathSearch::RayBlocked(const zVEC3& from, const zVEC3& to) {
    if (!world) return 0;
    CountRay();
    // The second argument is the ray's vector, not its end point.
    if (!world->TraceRayFirstHit(from, to - from, PassVobs(), followTraceFlags)) return 0;
    zCVob* hit = world->traceRayReport.hitVob;
    // A hit without a vob is the level itself and blocks.
    return (!hit || !IsVobIgnorable(hit)) ? 1 : 0;
}

zVEC3 zCPathSearch::LastValidWayPoint(int kind) const {
    return tracker->GetLastValidWayPoint(kind);
}

// The world's ray traces (first hit, nearest hit, their cached forms) and picking.

#include "engine/math/zPolygon.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/world/spatial/zRayCache.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include <algorithm>
#include <cmath>

namespace {
// Debug line colours of the traces.
const zCOLOR kColorFirstHit(128, 128, 255, 255);
const zCOLOR kColorNearestHit(0, 0, 255, 255);
const zCOLOR kColorCacheBase(0, 128, 0, 255);
const zCOLOR kColorCacheEffort(255, 0, 0, 255);

// Does nothing while no debug line sink is active, so callers only have to check showTraceRay.
void DrawRay(const zVEC3& start, const zVEC3& ray, const zCOLOR& color) {
    if (zCDebugLineSink* sink = zCDebugLineSink::S_GetActive()) sink->Line3D(start, start + ray, color, 0);
}

// The cached trace's colour: green, turning red with the share of recomputed polygons.
void DrawCacheEffort(const zVEC3& start, const zVEC3& ray) {
    // An effort of 0.5 already gives the full colour: 0.5 * 512 = 256, capped to 255. At 0.25, e
    // is 128 and red becomes 0 + 255 * 128 / 256 = 127, while green stays at its base of 128.
    const int e = std::min(255, static_cast<int>(zCRayCache::LastTraceRayEffort() * 512.0f));
    auto mix = [e](int base, int add) {
        // Both alphas are 255, so the sum can pass 255 and has to be capped before the cast, or it
        // would wrap.
        return static_cast<std::uint8_t>(std::min(255, base + (add * e) / 256));
    };
    const zCOLOR c(mix(kColorCacheBase.red, kColorCacheEffort.red),
                   mix(kColorCacheBase.green, kColorCacheEffort.green),
                   mix(kColorCacheBase.blue, kColorCacheEffort.blue),
                   mix(kColorCacheBase.alpha, kColorCacheEffort.alpha));
    DrawRay(start, ray, c);
}
} // namespace

// Filters the vobs that the BSP trace collected, for both kinds of trace. A vob with a visual must
// be showing it; one without takes part only under zRAYFLAG_VISUALLESS_VOBS.
bool zCWorld::IsTraceCandidate(zCVob* v, const zCArray<zCVob*>* ignoreList, int flags) const {
    if (v->GetVisual()) {
        if (!v->GetShowVisual()) return false;
    } else if (!(flags & zRAYFLAG_VISUALLESS_VOBS)) {
        return false;
    }
    // PickScene raises rayHitsIgnoredVobs for its own trace, so picking can reach vobs that other
    // traces pass through, such as zones, which set traceRayIgnored on themselves.
    if (v->traceRayIgnored && !rayHitsIgnoredVobs) return false;
    if (ignoreList && ignoreList->IsInList(v)) return false;
    if ((flags & zRAYFLAG_NO_CHARACTERS) && v->GetCharacterClass() != zVOB_CHAR_CLASS_NONE) return false;
    if ((flags & zRAYFLAG_DYNCOLL_VOBS_ONLY) && !v->GetCollDetDyn()) return false;
    return true;
}

// Tells whether something blocks the ray, not what is closest: a level hit returns at once even if
// a vob stands in front of it, and among vobs the first hit in list order wins. The details go to
// the member traceRayReport, which the next trace overwrites.
int zCWorld::TraceRayFirstHit(const zVEC3& start, const zVEC3& ray, const zCArray<zCVob*>* ignoreList,
                              int flags) {
    if (showTraceRay) DrawRay(start, ray, kColorFirstHit);
    flags |= zRAYFLAG_FIRST_HIT;
    traceRayReport = zTTraceRayReport();
    rayVobList.EmptyList();
    const bool noVobs = (flags & zRAYFLAG_NO_VOBS) != 0;
    // The tree is walked even under zRAYFLAG_NO_LEVEL, because this call also fills rayVobList;
    // the flag only discards the level's hit afterwards.
    traceRayReport.hit = bspTree.TraceRay(start, start + ray, flags, traceRayReport.hitPoint,
                                          traceRayReport.hitPoly, noVobs ? nullptr : &rayVobList);
    if (flags & zRAYFLAG_NO_LEVEL) traceRayReport.hit = 0;
    if (traceRayReport.hit) {
        if ((flags & zRAYFLAG_POLY_NORMAL) && traceRayReport.hitPoly)
            traceRayReport.hitNormal = traceRayReport.hitPoly->GetPlane().normal;
        return 1;
    }
    if (!noVobs) {
        for (int i = 0; i < rayVobList.GetNum(); ++i) {
            zCVob* v = rayVobList[i];
            if (!IsTraceCandidate(v, ignoreList, flags)) continue;
            if (v->TraceRay(start, ray, flags, traceRayReport)) {
                traceRayReport.hit = 1;
                return 1;
            }
        }
    }
    // A vob's miss leaves its cleared report.
    traceRayReport = zTTraceRayReport();
    return 0;
}

int zCWorld::TraceRayNearestHit(const zVEC3& start, const zVEC3& ray, const zCArray<zCVob*>* ignoreList,
                                int flags) {
    if (showTraceRay) DrawRay(start, ray, kColorNearestHit);
    traceRayReport = zTTraceRayReport();
    rayVobList.EmptyList();
    const bool noVobs = (flags & zRAYFLAG_NO_VOBS) != 0;
    int hit = bspTree.TraceRay(start, start + ray, flags, traceRayReport.hitPoint, traceRayReport.hitPoly,
                               noVobs ? nullptr : &rayVobList);
    if (!noVobs) {
        if (flags & zRAYFLAG_NO_LEVEL) hit = 0;
        if (rayVobList.GetNum() > 0) {
            // Squared distances keep the order without a square root. A level hit 10 units away
            // sets best to 100; a vob hit at 8 units gives 64 and replaces it, while one at
            // exactly 10 does not, so the level wins ties.
            float best = 3.4028235e38f;
            if (hit) best = (traceRayReport.hitPoint - start).Length2();
            zTTraceRayReport bestReport;
            bool vobBest = false;
            for (int i = 0; i < rayVobList.GetNum(); ++i) {
                zCVob* v = rayVobList[i];
                if (!IsTraceCandidate(v, ignoreList, flags)) continue;
                // Each vob gets a fresh report, so a miss or a farther hit can't disturb the
                // level's result or the best one so far.
                zTTraceRayReport r;
                if (!v->TraceRay(start, ray, flags, r)) continue;
                const float d = (r.hitPoint - start).Length2();
                if (d < best) {
                    best = d;
                    bestReport = r;
                    vobBest = true;
                }
            }
            if (vobBest) {
                traceRayReport = bestReport;
                hit = 1;
                traceRayReport.hitPoly = nullptr;
            }
        }
    }
    if (!hit) {
        // Nothing counted: no stale level polygon or point in the report.
        traceRayReport = zTTraceRayReport();
        return 0;
    }
    traceRayReport.hit = 1;
    // Only a level polygon supplies its normal here; for a vob the report keeps what the vob's own
    // TraceRay wrote.
    if ((flags & zRAYFLAG_POLY_NORMAL) && traceRayReport.hitPoly && !traceRayReport.hitVob)
        traceRayReport.hitNormal = traceRayReport.hitPoly->GetPlane().normal;
    return 1;
}

// Wraps the single vob in the member rayIgnoreList and calls the list version. The list must be
// emptied afterwards, or the next call would ignore this vob too. The cast on the null path
// selects the list overload, since a bare nullptr would fit both pointer types.
int zCWorld::TraceRayFirstHit(const zVEC3& start, const zVEC3& ray, zCVob* ignoreVob, int flags) {
    if (!ignoreVob) return TraceRayFirstHit(start, ray, static_cast<const zCArray<zCVob*>*>(nullptr), flags);
    rayIgnoreList.InsertEnd(ignoreVob);
    const int hit = TraceRayFirstHit(start, ray, &rayIgnoreList, flags);
    rayIgnoreList.EmptyList();
    return hit;
}

int zCWorld::TraceRayNearestHit(const zVEC3& start, const zVEC3& ray, zCVob* ignoreVob, int flags) {
    if (!ignoreVob)
        return TraceRayNearestHit(start, ray, static_cast<const zCArray<zCVob*>*>(nullptr), flags);
    rayIgnoreList.InsertEnd(ignoreVob);
    const int hit = TraceRayNearestHit(start, ray, &rayIgnoreList, flags);
    rayIgnoreList.EmptyList();
    return hit;
}

int zCWorld::TraceRayFirstHitCache(const zVEC3& start, const zVEC3& ray, const zCArray<zCVob*>* ignoreList,
                                   int flags, zCRayCache* cache) {
    // The plain trace has no cache parameter, so the tree must be given the cache before it runs.
    // The effort is read after the trace, when it covers this ray.
    zCBspTree::SetRayCache(cache);
    const int hit = TraceRayFirstHit(start, ray, ignoreList, flags);
    if (showTraceRay) DrawCacheEffort(start, ray);
    return hit;
}

int zCWorld::TraceRayFirstHitCache(const zVEC3& start, const zVEC3& ray, zCVob* ignoreVob, int flags,
                                   zCRayCache* cache) {
    zCBspTree::SetRayCache(cache);
    const int hit = TraceRayFirstHit(start, ray, ignoreVob, flags);
    if (showTraceRay) DrawCacheEffort(start, ray);
    return hit;
}

int zCWorld::TraceRayNearestHitCache(const zVEC3& start, const zVEC3& ray, const zCArray<zCVob*>* ignoreList,
                                     int flags, zCRayCache* cache) {
    zCBspTree::SetRayCache(cache);
    const int hit = TraceRayNearestHit(start, ray, ignoreList, flags);
    if (showTraceRay) DrawCacheEffort(start, ray);
    return hit;
}

int zCWorld::TraceRayNearestHitCache(const zVEC3& start, const zVEC3& ray, zCVob* ignoreVob, int flags,
                                     zCRayCache* cache) {
    zCBspTree::SetRayCache(cache);
    const int hit = TraceRayNearestHit(start, ray, ignoreVob, flags);
    if (showTraceRay) DrawCacheEffort(start, ray);
    return hit;
}

int zCWorld::PickScene(zCCamera& camera, int x, int y, float range) {
    camera.Activate();
    const zMAT4& camToWorld = camera.GetTransform(zCAM_TRAFO_VIEW_INV);
    const zVEC3 start = camToWorld.GetTranslation();
    constexpr float kDepth = 600000.0f;
    const float cx = static_cast<float>(static_cast<int>(std::lround(camera.vpXCenter)));
    const float cy = static_cast<float>(static_cast<int>(std::lround(camera.vpYCenter)));
    // The pixel's offset from the view centre times the inverse view distance is the sideways
    // slope. With viewDistXInv at 0.002, a pixel 100 to the right gives 0.2, or 120000 units at
    // depth 600000. The y difference is reversed because pixel rows grow downwards.
    const zVEC3 local((static_cast<float>(x) - cx) * camera.viewDistXInv * kDepth,
                      (cy - static_cast<float>(y)) * camera.viewDistYInv * kDepth, kDepth);
    // The matrix moves local as a point, camera position included; subtracting start leaves the
    // bare direction.
    zVEC3 ray = camToWorld * local - start;
    if (range > 0) {
        const float len = ray.Length();
        // Makes the ray exactly range long: a length of 600000 and a range of 3000 give a factor
        // of 0.005. A range of 0 or less keeps the full depth.
        if (len > 0) ray = ray * (range / len);
    }
    traceRayReport = zTTraceRayReport();
    rayHitsIgnoredVobs = 1;
    int flags = zRAYFLAG_NEAREST_POLY | zRAYFLAG_TEST_WATER;
    if (zCVob::GetShowHelperVisuals()) flags |= zRAYFLAG_VISUALLESS_VOBS;
    const int hit = TraceRayNearestHit(start, ray, static_cast<const zCArray<zCVob*>*>(nullptr), flags);
    // Must go back to 0, or later traces would also hit vobs marked traceRayIgnored.
    rayHitsIgnoredVobs = 0;
    if (hit && traceRayReport.hitPoly && !traceRayReport.hitVob) {
        const zCPolygon* p = traceRayReport.hitPoly;
        // For a level hit, also finds the polygon corner closest to the hit point. The i == 0 test
        // seeds best, so its start value doesn't matter.
        float best = 0;
        for (int i = 0; i < p->GetNumPolyVert(); ++i) {
            const float d = (p->vertex[i]->position - traceRayReport.hitPoint).Length2();
            if (i == 0 || d < best) {
                best = d;
                traceRayReport.hitVertex = p->vertex[i];
            }
        }
    }
    return hit;
}

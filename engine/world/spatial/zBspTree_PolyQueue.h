#pragma once
// The steps of the polygon pipeline every visible polygon takes in a frame like the one before
// (its light kept, its corners found in the tree's cache), inline for the walk over a leaf: a
// call or two per polygon cost more there than the steps themselves. The rest stays out of line.
#include "engine/math/zPolygon.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/mesh/render/zRenderLightContainer.h"
#include "engine/mesh/render/zRenderManager.h"
#include "engine/mesh/zMaterial.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/zSkyControler.h"
#include "engine/world/zWorld.h"

namespace zPolyQueue {

// The material's queue of this frame emptied and the material listed for the flush.
void StartMaterial(zCMaterial* m);
// The corners of a polygon whose place gave none from the frame before (or has no place), after
// its corner count went in: made in the tree's cache or the material's own, or the material
// left without packed corners.
void PackCornersMade(zCPolygon* poly, zCMaterial* m, int place, bool kept);

// Whether a polygon may keep the light of the frame before, as far as the sky, the current
// leaf's moving lights and the camera light go (the same for every polygon of a leaf).
inline bool LightKeepable() {
    const zCSkyControler* sky = zCSkyControler::s_activeSkyControler;
    return !(sky && sky->daylightChanged) && bspRender.nodeLightsMoving.GetNum() == 0 && playerLightInt < 50;
}

// zCPolyRender::LightClippedPoly would leave the polygon's light as it is (and return 0).
inline bool LightKept(const zCPolygon* poly, bool keepable) {
    return keepable && !poly->flags.mustRelight && poly->lastTimeDrawn == bspFrameCtr - 1 &&
           poly->flags.unlit;
}

// Appends the polygon's triangle corners to its material's queued corners (see PackCornersMade);
// a place taken in the frame before with the light kept only joins the material's runs.
[[gnu::always_inline]] inline void PackCorners(zCPolygon* poly, zCMaterial* m, int place, bool kept) {
    const int n = poly->polyNumVert;
    m->polyCornerCounts.push_back(poly->polyNumVert);
    if (n < 3) return; // the flush skips it as well
    if (kept && place >= 0 && bspRender.activeTree) {
        zCBspTree::zTQueuedCornerCache& cache = bspRender.activeTree->queuedCorners;
        zCBspTree::zTQueuedCornerCache::zTPlace* at = cache.places.data() + place;
        const std::uint32_t k = std::uint32_t(n - 2) * 3;
        if (at[1].first - at[0].first == k && at->stamp == bspFrameCtr - 1) {
            at->stamp = bspFrameCtr;
            const zTQueuedCorner* out = cache.corners.data() + at->first;
            // places queued one after the other lie one after the other: one run
            std::vector<zTQueuedCornerRun>& runs = m->polyCornerRuns;
            if (!runs.empty() && runs.back().at && runs.back().at + runs.back().count == out)
                runs.back().count += k;
            else
                runs.push_back({out, k});
            return;
        }
    }
    PackCornersMade(poly, m, place, kept);
}

// The polygon in its material's list for the flush.
[[gnu::always_inline]] inline void QueuePoly(zCPolygon* poly, bool packCorners, int place = -1,
                                             bool kept = false) {
    zCMaterial* m = poly->material;
    if (!m) return;
    if (m->polyListTimeStamp != zrenderMan.frameCtr) StartMaterial(m);
    m->polyList.InsertEnd(poly);
    if (poly->lightmap) m->lightmapSortMark = 1;
    if (!packCorners) m->polyCornersComplete = 0;
    if (m->polyCornersComplete) PackCorners(poly, m, place, kept);
}

// The first steps of zCPolyRender::RenderPoly: a back face (tested when asked) is stamped drawn
// and marked to be relit once it turns round (false); any other polygon is morphed where its
// material waves, lit unless it keeps its light (relit: its light made anew) and stamped.
[[gnu::always_inline]] inline bool FaceAndLight(zCPolygon* poly, bool backFaces, bool lightmapped,
                                                bool keepable, bool& relit) {
    const zTPlane& pl = poly->polyPlane;
    if (backFaces && pl.normal * zCCamera::activeCamPos <= pl.distance) {
        poly->flags.mustRelight = 1;
        poly->lastTimeDrawn = bspFrameCtr;
        return false;
    }
    if (zCWorld::s_bWaveAnisEnabled && poly->material && poly->material->waveMode != 0)
        zCPolyRender::ApplyMorphing(poly);
    relit = !LightKept(poly, keepable) && zCPolyRender::LightClippedPoly(poly, lightmapped ? 0 : 1);
    poly->lastTimeDrawn = bspFrameCtr;
    return true;
}

// zCPolyRender::RenderPoly in the active tree's frame for a polygon of a leaf at its place,
// neither portal nor occluder, not yet drawn in this frame, where the device transforms.
[[gnu::always_inline]] inline void RenderPolyQueued(zCPolygon* poly, int place, bool keepable) {
    bool relit = false;
    if (FaceAndLight(poly, true, bspRender.activeTree->lightmapped, keepable, relit))
        QueuePoly(poly, true, place, !relit);
}

} // namespace zPolyQueue

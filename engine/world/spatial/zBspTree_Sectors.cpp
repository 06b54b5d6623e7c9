// Sectors and portals at render time: activation through portals within screen rectangles,
// portal fading, drawing sectors, and the horizon from the portals that look outdoors.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base/zError.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zRenderer.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/zVob.h"

// Walks from sector to sector through their portals, narrowing a screen rectangle at each step,
// and then draws the sectors it reached. An activation stamps a sector with bspFrameCtr, lists it
// in s_activeSectorList and stores one fade result per portal; RenderActiveSectorList later draws
// from those results and empties the list. The outdoor walk also gathers the rectangles of portals
// without a back sector, from which InitHorizonByOutdoorPortals sets up the horizon. Activation
// must therefore come before both.
zCArray<zCBspSector*> zCBspSector::s_activeSectorList;
zCArray<zTBBox2D> zCBspSector::s_activeOutdoorPortals;
int zCBspSector::s_startPointOutdoor = 0;
int zCBspSector::s_sectorsRendered = 0;

namespace {

// Nothing sets these flags back, so each of the two walks reports its recursion at most once per
// program run.
bool s_indoorRecursionReported = false;
bool s_outdoorRecursionReported = false;

void ReportRecursion(bool& once, const zCBspSector* previous, const zCBspSector* self) {
    if (once) return;
    once = true;
    zERR_FAULT(zSTRING("D: seemingly endless sector activation recursion, sector/portals modeling error !?, "
                       "lastSector: ") +
               (previous ? previous->sectorName : zSTRING("")) + ", thisSector: " + self->sectorName);
}

bool CamInFront(const zCPolygon* p) {
    return p->polyPlane.normal * zCCamera::activeCamPos > p->polyPlane.distance;
}

// Activation bookkeeping shared by both forms; true on the first activation this frame.
bool Activate(zCBspSector* s, const zTBBox2D& box) {
    if (s->activationFrame != bspFrameCtr) {
        s->activationFrame = bspFrameCtr;
        zCBspSector::s_activeSectorList.InsertEnd(s);
        // Entry i of portalInfoList belongs to portal i of sectorPortals, so the list is rebuilt
        // to the same length before either walk indexes it.
        s->portalInfoList.EmptyList();
        for (int i = 0; i < s->sectorPortals.GetNum(); i++)
            s->portalInfoList.InsertEnd(zCBspSector::zTPortalInfo{});
        s->activeBox = box;
        return true;
    }
    // A later activation only widens the box: x ranges 0..100 and 150..200 become 0..200, so it
    // may cover area that neither rectangle did.
    s->activeBox.mins.x = std::min(s->activeBox.mins.x, box.mins.x);
    s->activeBox.mins.y = std::min(s->activeBox.mins.y, box.mins.y);
    s->activeBox.maxs.x = std::max(s->activeBox.maxs.x, box.maxs.x);
    s->activeBox.maxs.y = std::max(s->activeBox.maxs.y, box.maxs.y);
    return false;
}

// Fade and visibility of a portal on the sector's first activation this frame.
zCBspSector::zTPortalInfo EvaluatePortal(zCPolygon* p) {
    zCBspSector::zTPortalInfo info;
    // A portal seen from behind or clipped away keeps the default info. Otherwise the alpha also
    // goes into the material, where portals sharing that material overwrite each other's value.
    if (CamInFront(p) && p->ClipToFrustum(0xF)) {
        info.visible = std::uint8_t(zCBspTree::PortalFade(p, info.alpha));
        if (p->material) p->material->color.alpha = info.alpha;
    }
    return info;
}

} // namespace

void zCBspSector::ActivateSectorRecIndoor(const zTBBox2D& box, zCBspSector* previous, int depth) {
    // The walk refuses only the sector it came from and itself, so a ring of three sectors could
    // circle on; the depth limit ends that.
    if (depth > 15) {
        ReportRecursion(s_indoorRecursionReported, previous, this);
        return;
    }
    const bool first = Activate(this, box);
    zCBspTree* tree = bspRender.activeTree;
    for (int i = 0; i < sectorPortals.GetNum(); i++) {
        zCPolygon* p = sectorPortals[i];
        if (first) {
            const zTPortalInfo info = EvaluatePortal(p);
            portalInfoList[i] = info;
            if (info.visible || info.alpha > 1) zCPolyRender::TransformProjectLight(p);
            if (info.alpha > 1 && p->material) {
                p->material->alphaFunc = zRND_ALPHA_FUNC_BLEND;
                if (zrenderer) zrenderer->DrawPoly(p);
            }
            // A portal that is not visible may just have been drawn for its alpha, but the walk
            // does not pass through it.
            if (!info.visible) continue;
        } else if (!portalInfoList[i].visible) {
            continue;
        }
        zTBBox2D r = zCBspTree::GetPolyScreenBBox2D(p);
        if (zCBspTree::s_showPortals) r.Draw();
        if (box.Classify(r) == 1) continue;
        // Each step clips to the rectangle handed in, so a sector behind two portals is limited to
        // the area where both overlap on screen.
        r.ClipToBBox2D(box);
        const int idx = p->flags.sectorIndex;
        if (!tree || idx >= tree->sectorList.GetNum()) continue;
        zCBspSector* next = tree->sectorList[idx];
        if (next != previous && next != this) next->ActivateSectorRecIndoor(r, this, depth + 1);
    }
    // Leaves are stamped after the recursion, so where sectors share a leaf the outer call writes
    // last. At depth 0 the start sector writes 0xFFFF instead of its index.
    for (zCBspBase* n : sectorNodes)
        if (n && n->IsLeaf()) {
            auto* leaf = static_cast<zCBspLeaf*>(n);
            leaf->activationFrame = bspFrameCtr;
            leaf->activationSector = depth > 0 ? std::uint16_t(sectorIndex) : std::uint16_t(0xFFFF);
        }
}

void zCBspSector::ActivateSectorRec(const zTBBox2D& box, zCBspSector* previous, int depth) {
    if (depth > 40) {
        ReportRecursion(s_outdoorRecursionReported, previous, this);
        return;
    }
    const bool first = Activate(this, box);
    for (zCBspBase* n : sectorNodes)
        if (n && n->IsLeaf()) {
            auto* leaf = static_cast<zCBspLeaf*>(n);
            // Passes the box as widened by Activate, so that call has to come first. Every further
            // activation hands the leaf over again.
            zCBspTree::AddVobsToRenderListOutdoor(leaf, this, activeBox);
            leaf->activationFrame = bspFrameCtr;
            leaf->activationSector = 0;
        }
    for (int i = 0; i < sectorPortals.GetNum(); i++) {
        zCPolygon* p = sectorPortals[i];
        zCMaterial* m = p->material;
        if (!m || !m->bspSectorFront) continue;
        if (first) {
            const zTPortalInfo info = EvaluatePortal(p);
            portalInfoList[i] = info;
            if (!info.visible) {
                // At alpha 255 the closed portal is opaque, so it feeds the horizon as an occluder
                // instead of opening the next sector.
                if (info.alpha == 255 && zCPolyRender::TransformProjectLight(p))
                    zCPolyRender::UpdateHorizonByPoly(p);
                continue;
            }
        } else if (!portalInfoList[i].visible) {
            continue;
        }
        if (m->color.alpha > 0)
            zCPolyRender::TransformProjectLight(p);
        else
            zCPolyRender::TransformProject(p);
        zTBBox2D r = zCBspTree::GetPolyScreenBBox2D(p);
        if (box.Classify(r) == 1) continue;
        r.ClipToBBox2D(box);
        if (m->bspSectorBack) {
            if (m->bspSectorBack != previous && m->bspSectorBack != this)
                m->bspSectorBack->ActivateSectorRec(r, this, depth + 1);
        } else {
            // Without a back sector the portal leads outdoors, so its clipped rectangle is kept
            // for the horizon.
            s_activeOutdoorPortals.InsertEnd(r);
        }
    }
}

void zCBspSector::RenderSector() {
    if (renderFrame == bspFrameCtr) return;
    renderFrame = bspFrameCtr;
    s_sectorsRendered++;
    zCCamera* cam = zCCamera::activeCam;
    for (zCBspBase* n : sectorNodes) {
        if (!n || !n->IsLeaf()) continue;
        int mask = 0x3F;
        if (cam->BBox3DInFrustum(n->bbox3D, mask) == zCAM_CLIP_OUTSIDE) continue;
        zCBspTree::CollectNodeLights(n);
        for (int i = n->numPolys - 1; i >= 0; --i) {
            zCPolygon* p = n->polyList[i];
            // Relies on sector polygons forming one run at the end of polyList: the backward walk
            // stops at the first portal or non-sector polygon.
            if (p->flags.portalType != 0 || !p->flags.sectorPoly) break;
            if (p->material && p->material->bspSectorFront == this) zCPolyRender::RenderPoly(p, mask);
        }
    }
    for (int i = 0; i < sectorPortals.GetNum() && i < portalInfoList.GetNum(); i++) {
        if (portalInfoList[i].alpha <= 1) continue;
        zCPolygon* p = sectorPortals[i];
        // Set again just before drawing, because another portal with the same material may have
        // changed the alpha since activation.
        if (p->material) p->material->color.alpha = portalInfoList[i].alpha;
        if (zrenderer) zrenderer->DrawPoly(p);
    }
}

void zCBspSector::RenderActiveSectorList() {
    for (int i = 0; i < s_activeSectorList.GetNum(); i++)
        s_activeSectorList[i]->RenderSector();
    s_activeSectorList.EmptyList();
}

int zCBspSector::CompareOutdoorPortalBBox2D(const void* a, const void* b) {
    return int(static_cast<const zTBBox2D*>(a)->maxs.y) - int(static_cast<const zTBBox2D*>(b)->maxs.y);
}

void zCBspSector::InitHorizonByOutdoorPortals() {
    zCCamera* cam = zCCamera::activeCam;
    // Ascending order lets the portal reaching lowest on screen write last, so it wins in columns
    // that several portals cover.
    std::sort(s_activeOutdoorPortals.begin(), s_activeOutdoorPortals.end(),
              [](const zTBBox2D& a, const zTBBox2D& b) { return int(a.maxs.y) < int(b.maxs.y); });
    bspRender.SizeHorizon(cam->vpWidth);
    bspRender.horizonMinY = std::min(std::round(cam->vpYMax), 0.0f);
    const int last = int(bspRender.horizonY.size()) - 1;
    for (const zTBBox2D& r : s_activeOutdoorPortals) {
        // One column spans four pixels: x from 10 to 25 fills columns 2 to 6. The clamps keep
        // portals reaching past the screen edge inside horizonY.
        const int c0 = std::max(0, int(r.mins.x) >> 2), c1 = std::min(last, int(r.maxs.x) >> 2);
        for (int c = c0; c <= c1; c++) {
            bspRender.horizonY[size_t(c)] = r.maxs.y;
            bspRender.horizonZ[size_t(c)] = 0;
        }
        bspRender.horizonMinY = std::min(bspRender.horizonMinY, r.maxs.y);
    }
}

void zCBspSector::CalcCenterByPortals() {
    // Without portals the old centre stays, which also avoids dividing by zero.
    if (sectorPortals.GetNum() == 0) return;
    zVEC3 sum(0, 0, 0);
    for (zCPolygon* p : sectorPortals)
        sum += p->GetCenter();
    sectorCenter = sum * (1.0f / float(sectorPortals.GetNum()));
}

int zCBspSector::HasManyBigPortals() const {
    int n = 0;
    for (zCPolygon* p : sectorPortals)
        if (p->flags.portalType >= 2 && ++n >= 7) return 1;
    return 0;
}

const char* zCBspTree::GetSectorNameVobIsIn(const zCVob* vob) const {
    const zCPolygon* ground = vob ? vob->GetGroundPoly() : nullptr;
    const zCMaterial* mat = ground ? ground->GetMaterial() : nullptr;
    return mat && mat->bspSectorFront ? mat->bspSectorFront->sectorName.ToChar() : nullptr;
}

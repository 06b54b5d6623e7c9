// The spatial tree's queries: the point search and cell box, vob and polygon collections, the
// segment descent with the leaf polygon tests (plain and through a ray cache), and the
// angle-filtered polygon collection.

#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/render/zTexture.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/spatial/zBspTree_BoxWalk.h"
#include "engine/world/spatial/zRayCache.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobLight.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The shared result of every polygon collection.
zCArray<zCPolygon*>& PolyResult() {
    static zCArray<zCPolygon*> list = [] {
        zCArray<zCPolygon*> l;
        l.AllocAbs(2048);
        return l;
    }();
    return list;
}
zTBBox3D s_polyBox;

// The running ray trace.
struct zTRayState {
    int flags = 0;
    bool nearest = false;
    bool testPortals = false, testWater = false, ignoreTransp = false, twoSided = false, noLevel = false;
    zTBBox3D box;
    zCArray<zCVob*>* vobList = nullptr;
    zCPolygon* foundPoly = nullptr;
};
zTRayState s_ray;
zCRayCache* s_rayCache = nullptr;
const zCVob* s_traceStartVob = nullptr;

// The filters every leaf test applies after the intersection.
bool PassesFilters(const zTRayState& r, const zCPolygon* p) {
    if (p->flags.portalType != 0 && !r.testPortals) return false;
    const zCMaterial* m = p->GetMaterial();
    if (m && m->GetMatGroup() == zMAT_GROUP_WATER) {
        if (!r.testWater) return false;
    } else if (r.ignoreTransp && m) {
        if (m->alphaFunc != 1) return false;
        if (zCTexture* t = m->GetTexture())
            if (t->HasAlpha()) return false;
    }
    if (m && m->noCollDet && !g_bIsInCompileLightMode) return false;
    return true;
}

// The first or nearest polygon hit among count polygons (polyAt(k) gives the k-th, null
// entries skipped); the searches of the leaf list and of the cached hit list share it.
template <class PolyAt>
int TestPolys(zTRayState& r, int count, PolyAt polyAt, bool twoSided, const zVEC3& start, const zVEC3& end,
              zVEC3& hit) {
    const zVEC3 ray = (end - start) * 1.001f;
    float best = 9999.0f;
    zCPolygon* bestPoly = nullptr;
    zVEC3 bestPoint;
    for (int k = 0; k < count; ++k) {
        zCPolygon* p = polyAt(k);
        if (!p) continue;
        zVEC3 at;
        float t = 0;
        const int ok = twoSided ? p->CheckRayPolyIntersection2Sided(start, ray, at, t)
                                : p->CheckRayPolyIntersection(start, ray, at, t);
        if (!ok) continue;
        if (r.nearest && !(t < best)) continue;
        if (!PassesFilters(r, p)) continue;
        if (!r.nearest) {
            r.foundPoly = p;
            hit = at;
            return 1;
        }
        best = t;
        bestPoly = p;
        bestPoint = at;
    }
    if (bestPoly && best < 9999.0f) {
        r.foundPoly = bestPoly;
        hit = bestPoint;
        return 1;
    }
    return 0;
}

int TestLeafPolys(const zCBspLeaf* leaf, const zVEC3& start, const zVEC3& end, zVEC3& hit) {
    return TestPolys(
        s_ray, leaf->numPolys, [leaf](int k) { return leaf->polyList[k]; }, s_ray.twoSided, start, end, hit);
}

int TestLeafPolysCache(const zCBspLeaf* leaf, const zVEC3& start, const zVEC3& end, zVEC3& hit) {
    if (leaf->numPolys <= 0) return 0;
    s_rayCache->NextNode(leaf);
    const zCArray<std::uint16_t>& list = s_rayCache->HitList();
    // Newest hits first; front faces only: the cached lines know one side.
    const int n = list.GetNum();
    return TestPolys(
        s_ray, n, [leaf, &list, n](int k) { return leaf->polyList[list[n - 1 - k]]; }, false, start, end,
        hit);
}

void CollectLeafVobs(zCBspLeaf* leaf, zCArray<zCVob*>& out) {
    tr_numLeafVobs += leaf->vobList.GetNum();
    for (zCVob* v : leaf->vobList)
        if (v->lastCollectStamp != bspCollectCtr) {
            v->lastCollectStamp = bspCollectCtr;
            out.InsertEnd(v);
        }
}

void CollectLeafLights(zCBspLeaf* leaf, zCArray<zCVob*>& out) {
    tr_numLeafVobs += leaf->lightList.GetNum();
    for (zCVobLight* v : leaf->lightList)
        if (v->lastCollectStamp != bspCollectCtr) {
            v->lastCollectStamp = bspCollectCtr;
            out.InsertEnd(v);
        }
}

} // namespace

// ---- point search ----------------------------------------------------------------------

zCBspLeaf* zCBspBase::FindLeaf(const zVEC3& p) {
    zCBspBase* n = this;
    while (n && !n->IsLeaf()) {
        auto* node = static_cast<zCBspNode*>(n);
        n = node->plane.GetDistanceToPlane(p) >= -0.001f ? node->front : node->back;
    }
    return static_cast<zCBspLeaf*>(n);
}

zTBBox3D zCBspTree::CalcLeafRealBBox3D(const zVEC3& p) {
    zCBspBase* n = GetRoot();
    zTBBox3D box = n->bbox3D;
    while (n && !n->IsLeaf()) {
        auto* node = static_cast<zCBspNode*>(n);
        const int a = node->planeSignbits;
        if (node->plane.GetDistanceToPlane(p) >= -0.001f) {
            box.mins[a] = node->plane.distance;
            n = node->front;
        } else {
            box.maxs[a] = node->plane.distance;
            n = node->back;
        }
    }
    return box;
}

// ---- vob collections -------------------------------------------------------------------

void zCBspBase::CollectVobsSubtree(zCArray<zCVob*>& out) {
    ++bspCollectCtr;
    CollectVobsSubtree_I(out);
}

void zCBspBase::CollectVobsSubtree_I(zCArray<zCVob*>& out) {
    if (IsLeaf()) {
        CollectLeafVobs(static_cast<zCBspLeaf*>(this), out);
        return;
    }
    auto* node = static_cast<zCBspNode*>(this);
    for (int i = 0; i < node->numLeafs; ++i)
        for (zCVob* v : node->leafList[i].vobList)
            if (v->lastCollectStamp != bspCollectCtr) {
                v->lastCollectStamp = bspCollectCtr;
                out.InsertEnd(v);
            }
}

void zCBspBase::CollectLightVobsSubtree(zCArray<zCVob*>& out) {
    ++bspCollectCtr;
    CollectLightVobsSubtree_I(out);
}

void zCBspBase::CollectLightVobsSubtree_I(zCArray<zCVob*>& out) {
    if (IsLeaf()) {
        CollectLeafLights(static_cast<zCBspLeaf*>(this), out);
        return;
    }
    auto* node = static_cast<zCBspNode*>(this);
    for (int i = 0; i < node->numLeafs; ++i)
        for (zCVobLight* v : node->leafList[i].lightList)
            if (v->lastCollectStamp != bspCollectCtr) {
                v->lastCollectStamp = bspCollectCtr;
                out.InsertEnd(v);
            }
}

void zCBspBase::CollectVobsInBBox3D(zCArray<zCVob*>& out, const zTBBox3D& box) {
    ++bspCollectCtr;
    CollectVobsInBBox3D_I(out, box);
}

namespace {

// The leaves whose cells the box reaches, front before back; atLeaf gets each one.
template <class AtLeaf> void DescendBox(const zCBspBase* n, const zTBBox3D& box, AtLeaf& atLeaf) {
    zWalkBoxLeafs(n, box, [&](const zCBspBase* leaf) {
        atLeaf(leaf);
        return true;
    });
}

// The vobs whose boxes the leafs under top that box reaches keep (each once, stamped with
// bspCollectCtr once a second leaf is reached); seen gets every leaf reached.
template <class AtLeaf>
void CollectVobsInBox(const zCBspBase* top, zCArray<zCVob*>& out, const zTBBox3D& box, AtLeaf&& seen) {
    const std::uint32_t stamp = bspCollectCtr;
    // A vob sits in a leaf's list once, so the first leaf needs no stamps; they are set on what
    // it found when a second leaf is reached. Most queries reach one leaf and then read only the
    // vobs that overlap.
    const int start = out.GetNum();
    bool stamping = false;
    bool firstLeaf = true;
    auto atLeaf = [&](const zCBspBase* n) {
        const auto* leaf = static_cast<const zCBspLeaf*>(n);
        const int count = leaf->vobList.GetNum();
        if (!firstLeaf && !stamping) {
            stamping = true;
            for (int i = start; i < out.GetNum(); ++i)
                out[i]->lastCollectStamp = stamp;
        }
        tr_numLeafVobs += count;
        // The leaf's copies of the boxes first: only the vobs they keep are read.
        zCVob* const* vobs = leaf->vobList.GetArray();
        leaf->vobBoxes.ForEachOverlap(box, [&](int i) {
            if (!stamping) {
                out.InsertEnd(vobs[i]);
            } else if (vobs[i]->lastCollectStamp != stamp) {
                vobs[i]->lastCollectStamp = stamp;
                out.InsertEnd(vobs[i]);
            }
        });
        if (count > 0) firstLeaf = false;
        seen(leaf);
    };
    DescendBox(top, box, atLeaf);
}

} // namespace

void zCBspBase::CollectVobsInBBox3D_I(zCArray<zCVob*>& out, const zTBBox3D& box) {
    CollectVobsInBox(this, out, box, [](const zCBspLeaf*) {});
}

// ---- polygon collections ---------------------------------------------------------------

namespace {

// The level polygons of a leaf the box touches, portals left out.
template <class Out> void CollectLeafPolys(const zCBspBase* leaf, const zTBBox3D& box, Out&& out) {
    if (leaf->numPolys <= 0 || !leaf->bbox3D.IsIntersecting(box)) return;
    for (int i = 0; i < leaf->numPolys; ++i) {
        zCPolygon* p = leaf->polyList[i];
        if (p && p->flags.portalType == 0) out(p);
    }
}

} // namespace

void zCBspBase::CollectPolysInBBox3DRec(const zTBBox3D& box) {
    zCArray<zCPolygon*>& out = PolyResult();
    auto atLeaf = [&](const zCBspBase* leaf) {
        CollectLeafPolys(leaf, box, [&](zCPolygon* p) { out.InsertEnd(p); });
    };
    DescendBox(this, box, atLeaf);
}

void zCBspTree::CollectPolysInBBox3DShared(const zTBBox3D& box, std::vector<zCPolygon*>& out) const {
    auto atLeaf = [&](const zCBspBase* leaf) {
        CollectLeafPolys(leaf, box, [&](zCPolygon* p) { out.push_back(p); });
    };
    DescendBox(root, box, atLeaf);
}

int zCBspBase::CollectPolysInBBox3D(const zTBBox3D& box, zCPolygon**& out, int& count) {
    zCArray<zCPolygon*>& list = PolyResult();
    list.EmptyList();
    s_polyBox = box;
    CollectPolysInBBox3DRec(box);
    out = list.GetArray();
    count = list.GetNum();
    return count > 0 ? 1 : 0;
}

void zCBspTree::CollectVobsInBBox3D(zCArray<zCVob*>& out, const zTBBox3D& box) {
    GetRoot()->CollectVobsInBBox3D(out, box);
}

int zCBspTree::CollectPolysInBBox3D(const zTBBox3D& box, zCPolygon**& out, int& count) {
    return GetRoot()->CollectPolysInBBox3D(box, out, count);
}

namespace {
// The one leaf the vob stands in, or null.
const zCBspLeaf* SoleLeaf(const zCVob* vob) {
    return vob && vob->leafList.GetNum() == 1 ? vob->leafList[0] : nullptr;
}

} // namespace

// The cell bounds from the leaf's planes up to the top of its chain; no top when the chain is
// broken (or a plane is not a number).
void zCBspLeaf::WorkOutCell() const {
    cellDone = true;
    cellTop = nullptr;
    zVEC3 lo(-INFINITY, -INFINITY, -INFINITY), hi(INFINITY, INFINITY, INFINITY);
    const zCBspBase* child = this;
    while (const zCBspNode* node = child->parent) {
        const int a = node->planeSignbits;
        const float d = node->plane.distance;
        if (a > 2 || std::isnan(d)) return;
        if (node->front == child)
            lo[a] = std::max(lo[a], d);
        else if (node->back == child)
            hi[a] = std::min(hi[a], d);
        else
            return;
        child = node;
    }
    cellLo = lo;
    cellHi = hi;
    cellTop = child;
}

zCBspBase* zCBspTree::BoxWalkTop(const zTBBox3D& box, const zCVob* near) {
    zCBspBase* top = GetRoot();
    const zCBspLeaf* leaf = SoleLeaf(near);
    return BoxReachesOnly(leaf, box) ? const_cast<zCBspLeaf*>(leaf) : top;
}

void zCBspTree::CollectVobsInBBox3DNear(zCArray<zCVob*>& out, const zTBBox3D& box, const zCVob* near) {
    BoxWalkTop(box, near)->CollectVobsInBBox3D(out, box);
}

namespace {
// The kept vobs in the order of their places in the leaf's list, as a walk lists them; false when
// a place is not known (a vob's hint points elsewhere) or there are too many to sort here.
bool SortByPlace(const zCBspLeaf* leaf, zCArray<zCVob*>& vobs) {
    constexpr int kMax = 64;
    const int n = vobs.GetNum();
    if (n > kMax) return false;
    int place[kMax];
    zCVob* const* list = leaf->vobList.GetArray();
    const int count = leaf->vobList.GetNum();
    for (int i = 0; i < n; ++i) {
        zCVob* v = vobs[i];
        const int at = v->leafSlotHint;
        if (at < 0 || at >= count || list[at] != v) return false;
        // few of them change places from one frame to the next
        int j = i;
        for (; j > 0 && place[j - 1] > at; --j) {
            place[j] = place[j - 1];
            vobs[j] = vobs[j - 1];
        }
        place[j] = at;
        vobs[j] = v;
    }
    return true;
}
} // namespace

const zCArray<zCVob*>& zCBspTree::CollectVobsInBBox3DKept(const zTBBox3D& box, const zCVob* near,
                                                         zTKeptNearVobs& kept) {
    return CollectVobsKept(box, near, kept, nullptr);
}

const zCArray<zCVob*>& zCBspTree::CollectVobsAndPolysInBBox3DKept(const zTBBox3D& box, const zCVob* near,
                                                                  zTKeptNearVobs& keptVobs,
                                                                  zTKeptLevelPolys& keptPolys) {
    return CollectVobsKept(box, near, keptVobs, &keptPolys);
}

const zCArray<zCVob*>& zCBspTree::CollectVobsKept(const zTBBox3D& box, const zCVob* near,
                                                  zTKeptNearVobs& kept, zTKeptLevelPolys* polys) {
    GetRoot(); // a pending rebuild counts as a change of the level
    if (polys && polys->level == s_levelChanges && polys->tree == this && box.IsSameBits(polys->box))
        polys = nullptr; // kept as they are
    const bool sameLeaf = kept.level == s_levelChanges && kept.tree == this && box.IsSameBits(kept.box);
    // the polygons' walk starts where the vobs' does unless that is the kept leaf
    if (polys && sameLeaf) {
        CollectPolysInBBox3DKept(box, near, *polys);
        polys = nullptr;
    }
    if (sameLeaf && kept.leaf->vobBoxes.GetChanges() == kept.changes && SortByPlace(kept.leaf, kept.found))
        return kept.found;
    // the same box reaches that one leaf alone: only its boxes are read again
    const zCBspBase* top = sameLeaf ? kept.leaf : BoxWalkTop(box, near);
    kept.found.EmptyList();
    kept.level = 0;
    if (polys) polys->found.EmptyList();
    int leafs = 0;
    const zCBspLeaf* reached = nullptr;
    ++bspCollectCtr;
    // the walk of CollectPolysInBBox3DKept too, when asked: the same leafs in the same order
    CollectVobsInBox(top, kept.found, box, [&](const zCBspLeaf* leaf) {
        if (polys) CollectLeafPolys(leaf, box, [&](zCPolygon* p) { polys->found.InsertEnd(p); });
        reached = leaf;
        ++leafs;
    });
    if (polys) {
        polys->box = box;
        polys->tree = this;
        polys->level = s_levelChanges;
    }
    // kept for a query inside one leaf: there the walk lists the vobs by their places
    if (leafs == 1) {
        kept.box = box;
        kept.tree = this;
        kept.level = s_levelChanges;
        kept.leaf = reached;
        kept.changes = reached->vobBoxes.GetChanges();
    }
    return kept.found;
}

const zCArray<zCPolygon*>& zCBspTree::CollectPolysInBBox3DKept(const zTBBox3D& box, const zCVob* near,
                                                               zTKeptLevelPolys& kept) {
    GetRoot(); // a pending rebuild counts as a change of the level
    if (kept.level == s_levelChanges && kept.tree == this && box.IsSameBits(kept.box)) return kept.found;
    // the walk of CollectPolysInBBox3DNear, into the kept list
    kept.found.EmptyList();
    auto atLeaf = [&](const zCBspBase* leaf) {
        CollectLeafPolys(leaf, box, [&](zCPolygon* p) { kept.found.InsertEnd(p); });
    };
    DescendBox(BoxWalkTop(box, near), box, atLeaf);
    kept.box = box;
    kept.tree = this;
    kept.level = s_levelChanges;
    return kept.found;
}

int zCBspTree::CollectPolysInBBox3DNear(const zTBBox3D& box, zCPolygon**& out, int& count,
                                        const zCVob* near) {
    return BoxWalkTop(box, near)->CollectPolysInBBox3D(box, out, count);
}

int zCBspTree::CollectPolysInBBox3DAngle(const zTBBox3D& box, const zVEC3& direction, float minAngle,
                                         float maxAngle, zCPolygon**& out, int& count) {
    zCArray<zCPolygon*>& list = PolyResult();
    list.EmptyList();
    s_polyBox = box;
    GetRoot()->CollectPolysInBBox3DRec(box);
    out = list.GetArray();
    count = list.GetNum();
    if (count == 0) return 0;
    zVEC3 dir = direction;
    const float len = dir.Length();
    if (len > 0) dir = dir * (1.0f / len);
    const float lo = minAngle * 0.017453292f, hi = maxAngle * 0.017453292f;
    for (int i = 0; i < list.GetNum();) {
        const float c = list[i]->GetPlane().normal * dir;
        const float angle = c > 1 ? 0.0f : (c < -1 ? 3.14159265f : std::acos(c));
        if (angle < lo || angle > hi)
            list.RemoveIndex(i); // the last entry takes its place
        else
            ++i;
    }
    out = list.GetArray();
    count = list.GetNum();
    return count > 0 ? 1 : 0;
}

// ---- ray traces ------------------------------------------------------------------------

void zCBspLeaf::TraceRayCollectVobs(zCArray<zCVob*>& out, const zTBBox3D& rayBox, int flags) {
    tr_numLeafVobs += vobList.GetNum();
    if (flags & 0x2000) { // zRAYFLAG_VISUALLESS_VOBS: everything the leaf holds
        for (zCVob* v : vobList)
            if (v->lastCollectStamp != bspCollectCtr) {
                v->lastCollectStamp = bspCollectCtr;
                out.InsertEnd(v);
            }
        for (zCVobLight* v : lightList)
            if (v->lastCollectStamp != bspCollectCtr) {
                v->lastCollectStamp = bspCollectCtr;
                out.InsertEnd(v);
            }
        return;
    }
    for (zCVob* v : vobList)
        if (v->lastCollectStamp != bspCollectCtr && v->GetBBox3DWorld().IsIntersecting(rayBox)) {
            v->lastCollectStamp = bspCollectCtr;
            out.InsertEnd(v);
        }
}

namespace {

// The segment descent shared by the running trace and the stateless one: atLeaf tests a leaf
// the segment reaches (1 on a hit, ending the descent).
template <class AtLeaf>
int DescendRay(zCBspBase* top, const zVEC3& start, const zVEC3& end, zVEC3& hit, AtLeaf& atLeaf) {
    hit = end;
    zCBspBase* n = top;
    zVEC3 s = start, e = end;
    while (n) {
        if (n->IsLeaf()) return atLeaf(static_cast<zCBspLeaf*>(n), s, e, hit);
        auto* node = static_cast<zCBspNode*>(n);
        const int a = node->planeSignbits;
        const float d = node->plane.distance;
        const float s0 = s[a] - d, s1 = e[a] - d;
        if (s0 >= 0 && s1 >= 0) {
            n = node->front;
            continue;
        }
        if (s0 < 0 && s1 < 0) {
            n = node->back;
            continue;
        }
        const zVEC3 p = s + (e - s) * ((d - s[a]) / (e[a] - s[a]));
        // Both halves overlap the plane by 0.0001: the start's half ends just beyond it, the rest
        // starts just before it, so a polygon on the plane is reached from either side even by a
        // segment that starts next to it.
        const float over = s0 < 0 ? 0.0001f : -0.0001f;
        zVEC3 past = p, before = p;
        past[a] += over;
        before[a] -= over;
        zCBspBase* first = s0 < 0 ? node->back : node->front;
        zCBspBase* second = s0 < 0 ? node->front : node->back;
        if (first && DescendRay(first, s, past, hit, atLeaf)) return 1;
        hit = end;
        s = before;
        n = second;
    }
    return 0;
}

// The segment passes above every level polygon of the leaf, so the leaf's polygons need no test.
bool PassesAbove(const zCBspLeaf* leaf, const zVEC3& s, const zVEC3& e) {
    return s.y > leaf->bbox3D.maxs.y && e.y > leaf->bbox3D.maxs.y;
}

// The leaf test of the running trace: its vob list, statistics and ray cache.
struct zTRunningLeafTest {
    int operator()(zCBspLeaf* leaf, const zVEC3& s, const zVEC3& e, zVEC3& hit) const {
        ++tr_numLeafs;
        if (s_ray.vobList) leaf->TraceRayCollectVobs(*s_ray.vobList, s_ray.box, s_ray.flags);
        if (PassesAbove(leaf, s, e)) return 0;
        if (s_ray.noLevel) return 0;
        tr_numLeafPolys += leaf->numPolys;
        if (s_rayCache) return TestLeafPolysCache(leaf, s, e, hit);
        return TestLeafPolys(leaf, s, e, hit);
    }
};

} // namespace

int zCBspBase::RayIntersection(const zVEC3& start, const zVEC3& end, zVEC3& hit) {
    zTRunningLeafTest test;
    return DescendRay(this, start, end, hit, test);
}

int zCBspTree::TraceRayLevelShared(const zVEC3& start, const zVEC3& end, int flags, zVEC3& hitPoint,
                                   zCPolygon*& hitPoly) const {
    hitPoly = nullptr;
    if (!root || (flags & 0x0010)) {
        hitPoint = end;
        return 0;
    }
    zTRayState r;
    r.flags = flags;
    r.nearest = (flags & (0x0020 | 0x0100)) != 0;
    r.testPortals = (flags & 0x0040) != 0;
    r.ignoreTransp = (flags & 0x0100) != 0;
    r.testWater = (flags & 0x0200) != 0;
    r.twoSided = (flags & 0x0400) != 0;
    auto test = [&r](zCBspLeaf* leaf, const zVEC3& s, const zVEC3& e, zVEC3& hit) {
        if (PassesAbove(leaf, s, e)) return 0;
        return TestPolys(
            r, leaf->numPolys, [leaf](int k) { return leaf->polyList[k]; }, r.twoSided, s, e, hit);
    };
    const int hit = DescendRay(root, start, end, hitPoint, test);
    hitPoly = r.foundPoly;
    return hit;
}

void zCBspTree::SetRayCache(zCRayCache* cache) {
    s_rayCache = cache;
}

void zCBspTree::SetTraceStartVob(const zCVob* near) {
    s_traceStartVob = near;
}

namespace {
// The segment walk (DescendRay) from the root would come to this leaf without a split: both
// ends on or before each front plane and behind each back plane (finite ends, for which the
// walk's differences to the plane have the comparisons' signs).
bool SegmentStaysIn(const zCBspLeaf* leaf, const zCBspBase* root, const zVEC3& start, const zVEC3& end) {
    if (!leaf->CellUnder(root)) return false;
    const zVEC3& lo = leaf->cellLo;
    const zVEC3& hi = leaf->cellHi;
    // without branches on purpose: every test is cheap and has no side effect
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wbitwise-instead-of-logical"
#endif
    bool inside = std::isfinite(start.x) & std::isfinite(start.y) & std::isfinite(start.z) &
                  std::isfinite(end.x) & std::isfinite(end.y) & std::isfinite(end.z);
    for (int a = 0; a < 3; ++a)
        inside &= (start[a] >= lo[a]) & (end[a] >= lo[a]) & (start[a] < hi[a]) & (end[a] < hi[a]);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
    return inside;
}

// The running trace from top down, kept apart so that the trace that ends in its start leaf
// stays small.
[[gnu::noinline]] int TraceFrom(zCBspBase* top, const zVEC3& start, const zVEC3& end, int flags,
                                zVEC3& hitPoint, zCPolygon*& hitPoly, zCArray<zCVob*>* vobList) {
    if (vobList) vobList->EmptyList();
    s_ray.vobList = vobList;
    s_ray.flags = flags;
    s_ray.noLevel = (flags & 0x0010) != 0;
    s_ray.nearest = (flags & (0x0020 | 0x0100)) != 0;
    s_ray.testPortals = (flags & 0x0040) != 0;
    s_ray.ignoreTransp = (flags & 0x0100) != 0;
    s_ray.testWater = (flags & 0x0200) != 0;
    s_ray.twoSided = (flags & 0x0400) != 0;
    s_ray.foundPoly = nullptr;
    s_ray.box.Init();
    s_ray.box.AddPoint(start);
    s_ray.box.AddPoint(end);
    ++bspCollectCtr;
    zCRayCache* cache = s_rayCache;
    if (cache) cache->StartTraceRay(start, end);
    const int hit = top->RayIntersection(start, end, hitPoint);
    if (cache) cache->StopTraceRay();
    s_rayCache = nullptr;
    hitPoly = s_ray.foundPoly;
    s_ray.vobList = nullptr;
    return hit;
}
} // namespace

int zCBspTree::TraceRay(const zVEC3& start, const zVEC3& end, int flags, zVEC3& hitPoint, zCPolygon*& hitPoly,
                        zCArray<zCVob*>* vobList) {
    zCBspBase* top = GetRoot();
    const zCBspLeaf* startLeaf = SoleLeaf(s_traceStartVob);
    s_traceStartVob = nullptr;
    if (startLeaf && SegmentStaysIn(startLeaf, root, start, end)) {
        // Above the leaf's polygons, with no vobs to gather and no cache to keep, the leaf's test
        // ends at once: its outcome needs none of the trace's set-up (a vob's water test).
        if (!vobList && !s_rayCache && PassesAbove(startLeaf, start, end)) {
            ++tr_numLeafs;
            hitPoint = end;
            hitPoly = nullptr;
            return 0;
        }
        top = const_cast<zCBspLeaf*>(startLeaf);
    }
    return TraceFrom(top, start, end, flags, hitPoint, hitPoly, vobList);
}

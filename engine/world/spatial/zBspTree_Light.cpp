// Leaf light data, stationary light reach, leaks and occluders of a compiled tree.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/zError.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/render/zTexture.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/zVobLight.h"

namespace {

// A polygon without a material doesn't count as water.
bool IsWater(const zCPolygon* p) {
    return p->material && p->material->matGroup == zMAT_GROUP_WATER;
}

// p's box widened where flat and scaled by 1.2.
zTBBox3D QueryBox(const zCPolygon* p) {
    zTBBox3D b = p->GetBBox3D();
    for (int a = 0; a < 3; a++)
        if (b.maxs[a] - b.mins[a] <= 0) {
            // A factor can't widen an extent of zero: a wall lying at x = 5 first becomes 4 to 6
            // and is scaled after that.
            b.mins[a] -= 1;
            b.maxs[a] += 1;
        }
    b.Scale(1.2f);
    return b;
}

// Keeps counting across calls, so that the progress message comes once in 10000 polygons.
int s_occluderProgressCtr = 0;

} // namespace

// Picks one static light for each leaf, the one with the lowest score. The score is the distance
// from the leaf's centre as a share of the light's range, made smaller for bright lights, so a far
// bright light can beat a near dim one.
void zCBspTree::CalcStaticLeafLightData() {
    zERR_MESSAGE(8, 0, "D: BSP: calculating static leaf lightData ..");
    for (int li = 0; li < numLeafs; li++) {
        zCBspLeaf& leaf = leafs[li];
        const zVEC3 c = (leaf.bbox3D.mins + leaf.bbox3D.maxs) * 0.5f;
        // Above the highest possible score of 1, so even a light without range is taken if it is
        // the only one. On a tie the earlier light stays.
        float best = 2;
        zCVobLight* bestLight = nullptr;
        for (zCVobLight* l : leaf.lightList) {
            if (!l->lightData.lightStatic) continue;
            const zCOLOR col = l->lightData.color;
            // One minus the brightness: white gives about 0 and wins at nearly any distance, pure
            // red gives 0.701.
            const float b = 1 - (0.299f * col.red + 0.587f * col.green + 0.114f * col.blue) / 255.0f;
            const zVEC3 d = c - l->GetPositionWorld();
            const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
            const float big = std::max({ax, ay, az}), rest = ax + ay + az - big;
            // Estimates the length without a square root, as 15/16 of the largest part plus 3/8 of
            // the other two. For (3, 4, 0) that is 3.75 + 1.125 = 4.875, where the true length is
            // 5.
            const float est = big - big / 16 + rest / 4 + rest / 8;
            const float range = l->lightData.range;
            const float score = std::clamp(range > 0 ? est * (1 / range) * b : 1.0f, 0.0f, 1.0f);
            if (score < best) {
                best = score;
                bestLight = l;
            }
        }
        // The position -99, -99, -99 stands for "no static light" and is saved with the tree like
        // any other, so readers of the field have to know it.
        leaf.staticLightPos = bestLight ? bestLight->GetPositionWorld() : zVEC3(-99, -99, -99);
    }
}

// Sets the unlit flag on polygons that no stationary dynamic light reaches. zPolyQueue::LightKept
// relies on it to leave a polygon's light from the frame before untouched.
void zCBspTree::OptimizeLight() {
    zERR_MESSAGE(5, 0, "C: BSP: optimizing lights");
    int lit = 0;
    for (int li = 0; li < numLeafs; li++) {
        zCBspLeaf& leaf = leafs[li];
        for (int i = 0; i < leaf.numPolys; i++) {
            zCPolygon* p = leaf.polyList[i];
            // Waving water counts as reached without looking at a light.
            bool reach =
                p->material && p->material->matGroup == zMAT_GROUP_WATER && p->material->waveMode != 0;
            for (int k = 0; !reach && k < leaf.lightList.GetNum(); k++) {
                const zCVobLight* l = leaf.lightList[k];
                // Static lights don't count here, and movable ones can't be settled in advance:
                // LightKeepable asks for moving lights while drawing.
                if (l->lightData.lightStatic || l->lightData.canMove) continue;
                const zVEC3 lp = l->GetPositionWorld();
                for (int v = 0; v < p->polyNumVert && !reach; v++)
                    reach = (p->vertex[v]->position - lp).Length() < l->lightData.range;
            }
            p->flags.unlit = reach ? 0 : 1;
            lit += reach ? 1 : 0;
        }
    }
    zERR_MESSAGE(5, 0,
                 zSTRING("C: BSP: optimizing lights done. polys lit: ") + zSTRING(lit) + " of total " +
                     zSTRING(mesh ? mesh->numPoly : numPolys) + " polys");
}

// Returns 1 if there are leaks. It changes the level as well: every leaking polygon gets a plain
// green material in place of its own.
int zCBspTree::FindLeaks(zCArray<zCPolygon*>& leaks) {
    leaks.EmptyList();
    int count = 0;
    for (int i = 0; i < numPolys; i++) {
        zCPolygon* p = treePolys[i];
        if (p->flags.portalType != 0 || IsWater(p)) continue;
        // Steps from the centre against the normal: a floor at y = 0 that faces up is tested at y
        // = -1. A leaf found there means open space behind the surface.
        if (!FindLeaf(p->GetCenter() - p->polyPlane.normal)) continue;
        count++;
        if (!leaks.IsInList(p)) leaks.InsertEnd(p);
    }
    if (count > 0) {
        auto* green = new zCMaterial;
        green->color = zCOLOR(0, 255, 0, 255);
        for (zCPolygon* p : leaks)
            p->SetMaterial(green);
        // Gives up only the reference taken by new above.
        green->Release();
        zERR_WARNING(zSTRING("D: RBSP: Leaks found, numLeakPolys: ") + zSTRING(leaks.GetNum()));
    } else {
        zERR_MESSAGE(3, 0, "D: RBSP: No Leaks found !");
    }
    return count > 0 ? 1 : 0;
}

// Sums the area of p and of all occluders connected to it through neighbours. The caller must put
// p into group first; group then marks what has been visited, which ends the recursion and keeps
// any area from counting twice.
float zCBspTree::GetOccluderAreaRec(zCPolygon* p, zCArray<zCPolygon*>& group) {
    float area = p->GetArea();
    zCPolygon** found = nullptr;
    int num = 0;
    zCArray<zCPolygon*> added;
    if (CollectPolysInBBox3D(QueryBox(p), found, num))
        for (int i = 0; i < num; i++) {
            zCPolygon* e = found[i];
            if (e == p || !e->flags.occluder || e->flags.ghostOccluder || group.IsInList(e) ||
                !e->IsNeighbourOf(p))
                continue;
            group.InsertEnd(e);
            added.InsertEnd(e);
        }
    // Followed only after all neighbours of p are in the group, so no branch can claim one that
    // belongs to another.
    for (zCPolygon* e : added)
        area += GetOccluderAreaRec(e, group);
    return area;
}

// Works in two passes: the first judges each polygon by itself, the second clears groups of
// connected occluders that are too small in total. The second needs the flags of the whole mesh,
// so the passes can't be merged.
void zCBspTree::MarkOccluderPolys() {
    zERR_MESSAGE(3, 0, "D: RBSP: Marking Occluder Polys...");
    if (!mesh) return;
    const int total = mesh->numPoly;
    int marked = 0;
    for (int i = 0; i < total; i++) {
        zCPolygon* p = mesh->SharePoly(i);
        // Ghost occluders are set without a test, aren't included in the count, and are left out
        // of the groups later.
        if (p->flags.ghostOccluder) {
            p->flags.occluder = 1;
            continue;
        }
        zCMaterial* m = p->material;
        bool occ = true;
        if (m && m->noCollDet) occ = false;
        // Keeps walls and steep slopes. Level floors have 1 and ceilings -1; 0.8 is ground tilted
        // by about 37 degrees.
        if (p->polyPlane.normal.y < -0.01f || p->polyPlane.normal.y > 0.8f) occ = false;
        if (occ && m) {
            zCTexture* t = m->GetTexture();
            if ((t && t->HasAlpha()) || m->color.alpha < 255 || m->alphaFunc > zRND_ALPHA_FUNC_NONE ||
                m->matGroup == zMAT_GROUP_WATER)
                occ = false;
        }
        if (occ) {
            zTBBox3D col = QueryBox(p);
            const zTBBox3D pb = p->GetBBox3D();
            // Opens the box to the full height, to find ground at any depth below the polygon.
            col.mins.y = -999999;
            col.maxs.y = 999999;
            zCPolygon** found = nullptr;
            int num = 0;
            if (CollectPolysInBBox3D(col, found, num))
                for (int k = 0; k < num && occ; k++) {
                    zCPolygon* e = found[k];
                    if (e == p || e->flags.sectorPoly || e->polyPlane.normal.y < 0.0001f || IsWater(e))
                        continue;
                    const zVEC3 dn = e->polyPlane.normal - p->polyPlane.normal;
                    if (std::fabs(dn.x) < 0.001f && std::fabs(dn.y) < 0.001f && std::fabs(dn.z) < 0.001f)
                        continue;
                    // Only surfaces that lie wholly at or below the polygon's lowest point count
                    // as being beneath it.
                    if (e->GetBBox3D().maxs.y > pb.mins.y) continue;
                    if (p->IsIntersectingProjection(e, zVEC3(0, 1, 0))) occ = false;
                }
        }
        p->flags.occluder = occ ? 1 : 0;
        marked += occ ? 1 : 0;
    }
    zCArraySort<zCPolygon*> done;
    // Sorted by address, which gives a fixed order for lookups but says nothing about place in the
    // level.
    done.SetCompare(
        [](zCPolygon* const* a, zCPolygon* const* b) { return *a < *b ? -1 : (*a > *b ? 1 : 0); });
    float maxArea = 0;
    int maxGroup = 0;
    for (int i = 0; i < total; i++) {
        if (++s_occluderProgressCtr >= 10000) {
            s_occluderProgressCtr = 0;
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.9g", double(i) * 100.0 / double(total));
            zERR_MESSAGE(5, 0, zSTRING("C: unmarking inefficient occluders, still working: ") + buf);
        }
        zCPolygon* f = mesh->SharePoly(i);
        if (!f->flags.occluder || f->flags.ghostOccluder || done.IsInList(f)) continue;
        done.InsertSort(f);
        zCArray<zCPolygon*> group;
        group.InsertEnd(f);
        const float a = GetOccluderAreaRec(f, group);
        maxArea = std::max(maxArea, float(int(a)));
        maxGroup = std::max(maxGroup, group.GetNum());
        for (zCPolygon* g : group) {
            // A large group is noted in done, so its other members don't start the same search
            // again. A small one loses its flags, which makes the test at the top of the loop skip
            // them. The limit itself isn't enough: a lone wall of 300 by 300 has exactly 90000 and
            // is cleared.
            if (a > 90000) {
                if (!done.IsInList(g)) done.InsertSort(g);
            } else if (g->flags.occluder) {
                g->flags.occluder = 0;
                marked--;
            }
        }
    }
    zERR_MESSAGE(3, 0, zSTRING("D: RBSP: ... numOccluder: ") + zSTRING(marked) + " of " + zSTRING(total));
    zERR_MESSAGE(3, 0, zSTRING("D: RBSP: ... maxOccluderSize: ") + zSTRING(int(maxArea)));
    zERR_MESSAGE(3, 0, zSTRING("D: RBSP: ... maxOccluderNeighbours: ") + zSTRING(maxGroup));
}

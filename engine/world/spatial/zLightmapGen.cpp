// The lightmap generator: the level mesh's polygons grouped into surfaces, a grid of patches
// laid over each, the patches lit directly by the static lights with shadow rays, and the patch
// colours turned into a lightmap texture for the surface's polygons.

#include "engine/base/zError.h"
#include "engine/base/zFlatMap.h"
#include "engine/base/zFPU.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/render/zLightMap.h"
#include "engine/render/zTexture.h"
#include "engine/world/spatial/zLightmapGen.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zWorld.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Process-wide state of a generator run. The worker threads read the patch size and the light list
// without a lock, so neither may change while their loops run.
struct zTLightmapGenState {
    float patchSize = 25.0f;
    float patchSizeHalf = 12.5f;
    zCArray<zCVobLight*> lights;
    int numLightmaps = 0;
    int numRejected = 0;
    // Bytes of texture memory, summed from GetMemSizeBytes, not a count of texels.
    int numTexel = 0;
    zCPolygon* lastOccluder = nullptr;
    zCArray<zCPatchMap*> radiosityList;
};

zTLightmapGenState& State() {
    static zTLightmapGenState state;
    return state;
}

constexpr float kLumR = 0.299f, kLumG = 0.587f, kLumB = 0.114f;

} // namespace

// ---- state -------------------------------------------------------------------------------

float zLightmapGen::GetPatchSize() {
    return State().patchSize;
}
void zLightmapGen::SetPatchSize(float size) {
    State().patchSize = size;
    State().patchSizeHalf = size * 0.5f;
}
int zLightmapGen::GetNumLightmaps() {
    return State().numLightmaps;
}
int zLightmapGen::GetNumLightmapsRejected() {
    return State().numRejected;
}
int zLightmapGen::GetNumTexelBytes() {
    return State().numTexel;
}
void zLightmapGen::ResetCounters() {
    State().numLightmaps = State().numRejected = State().numTexel = 0;
}
zCArray<zCVobLight*>& zLightmapGen::StaticLights() {
    return State().lights;
}
zCArray<zCPatchMap*>& zLightmapGen::RadiosityList() {
    return State().radiosityList;
}
zCPolygon*& zLightmapGen::LastOccluder() {
    return State().lastOccluder;
}
float zLightmapGen::Luminance(const zVEC3& c) {
    return c.x * kLumR + c.y * kLumG + c.z * kLumB;
}

// Adds to out without emptying it, in the reverse of the order found: lights met as A, B, C are
// appended as C, B, A. That order carries through to the sums in LightPatchMaps. An explicit stack
// replaces recursion, so a deep vob tree does not use up the call stack.
void zLightmapGen::CollectStaticLights(zCTree<zCVob>* root, zCArray<zCVobLight*>& out) {
    std::vector<zCVobLight*> found;
    std::vector<zCTree<zCVob>*> stack;
    if (root) stack.push_back(root);
    // depth first, a node's own vob before its children in order
    while (!stack.empty()) {
        zCTree<zCVob>* node = stack.back();
        stack.pop_back();
        if (zCVob* v = node->GetData())
            if (v->GetVobType() == zVOB_TYPE_LIGHT && static_cast<zCVobLight*>(v)->GetIsStatic())
                found.push_back(static_cast<zCVobLight*>(v));
        std::vector<zCTree<zCVob>*> children;
        for (zCTree<zCVob>* c = node->GetFirstChild(); c; c = c->next)
            children.push_back(c);
        // Pushed last to first, so the first child is the next one popped.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
    // each light was put at the front of the list
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        out.InsertEnd(*it);
}

// Stops at the first vob that could cast a shadow. A hidden or ignored vob does not end the search
// below it: its children are still looked at.
int zLightmapGen::AnyTraceableVob(zCTree<zCVob>* node, int staticOnly) {
    if (!node) return 0;
    if (zCVob* v = node->GetData())
        if (v->GetVisual() && v->GetShowVisual() && !v->traceRayIgnored && (!staticOnly || v->GetStaticVob()))
            return 1;
    for (zCTree<zCVob>* c = node->GetFirstChild(); c; c = c->next)
        if (AnyTraceableVob(c, staticOnly)) return 1;
    return 0;
}

// ---- patch maps --------------------------------------------------------------------------

zCPatchMap::~zCPatchMap() {
    patchList.DeleteList(); // the blocks go with the map
    surface.DeleteList();
    lastHitPoly = nullptr;
}

// Every zCPatch pointer of this map is dead afterwards. With the sizes back at 0, the next
// NewPatch starts again with a block of 16.
void zCPatchMap::DeletePatches() {
    patchList.DeleteList();
    patchBlocks.clear();
    blockSize = blockUsed = 0;
}

// Hands out patches from blocks of 16, 32, 64 and so on up to 1024: the 17th patch opens the block
// of 32. A full block is left where it is and never copied, so the pointers in patchList stay
// valid while the map grows.
zCPatch* zCPatchMap::NewPatch() {
    if (patchBlocks.empty() || blockUsed == blockSize) {
        blockSize = blockSize == 0 ? 16 : std::min(blockSize * 2, 1024);
        patchBlocks.push_back(std::make_unique<zCPatch[]>(static_cast<std::size_t>(blockSize)));
        blockUsed = 0;
    }
    return &patchBlocks.back()[static_cast<std::size_t>(blockUsed++)];
}

int zCPatchMap::CheckRaySurfaceIntersection(const zVEC3& start, const zVEC3& ray, zVEC3& hit,
                                            zCPolygon*& poly) {
    // Tries the polygon of the last hit first, because neighbouring cells often lie on the same
    // one. Otherwise the first polygon hit in list order wins, not the nearest. hit counts only
    // when 1 is returned, and since lastHitPoly is written, a map belongs to one thread at a time.
    float t = 0;
    if (lastHitPoly && lastHitPoly->CheckRayPolyIntersection(start, ray, hit, t)) {
        poly = lastHitPoly;
        return 1;
    }
    for (zCPolygon* p : surface)
        if (p->CheckRayPolyIntersection(start, ray, hit, t)) {
            poly = lastHitPoly = p;
            return 1;
        }
    poly = nullptr;
    return 0;
}

namespace {
// A lightmap's texels in the renderer's converter, ahead of its texture.
struct zTLightmapTexels {
    zCTextureConvert* conv = nullptr; // owned until MakeLightmap
    bool filled = false;              // the texels written
    zCTextureInfo wanted;             // the converter's texture then, one level
    bool ahead = false;               // turned into the wanted format already
    bool converted = false;           // and with success
};
// The formats the lightmaps are turned into ahead, on the worker threads: the wanted one where
// the renderer takes it as it is (the next best format is then that one itself), else none.
struct zTAheadFormats {
    bool small = false, big = false; // up to 1024 texels: 565; more: 8-bit palette
};
zTAheadFormats AheadFormats();
bool MakesLightmap(const zCPatchMap* map);
bool PatchMapTexels(zCPatchMap* map, std::vector<unsigned char>& rgb);
zTLightmapTexels NewTexels();
void FillTexels(zCPatchMap* map, const std::vector<unsigned char>& rgb, const zTAheadFormats& ahead,
                zTLightmapTexels& t);
void MakeLightmap(zCPatchMap* map, zTLightmapTexels& t);

// The items 0 .. count - 1 by falling cost, ties in order. A level has a few hundred surfaces,
// a few of them many times larger than most: a loop over them takes those up first, so that no
// thread is still on one when the others are done (every item writes its own slot).
template <class Cost> std::vector<int> LargeFirst(int count, Cost cost) {
    std::vector<std::pair<std::int64_t, int>> keyed(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        keyed[i] = {cost(i), i};
    // The stable sort keeps equal costs in index order: costs 5, 9, 5 give the order 1, 0, 2.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<int> order(keyed.size());
    for (std::size_t k = 0; k < keyed.size(); ++k)
        order[k] = keyed[k].second;
    return order;
}
} // namespace

// ---- surfaces ----------------------------------------------------------------------------

int zCWorld::GetSurfaceLightmapBBox2D(zCArray<zCPolygon*>& surface, zTBBox2D& box, int dims[2]) {
    // Measures the surface in the plane of its first polygon and rounds the box to whole patches.
    // dims receives the cells the polygons extend over, box the extent padded to a power of two;
    // the result is 0 when a padded side would need more than 256 cells.
    const float ps = State().patchSize;
    box.mins = zVEC2(FLT_MAX, FLT_MAX);
    box.maxs = zVEC2(-FLT_MAX, -FLT_MAX);
    dims[0] = dims[1] = 0;
    if (surface.GetNum() == 0) return 0;
    const zTPlane& plane = surface[0]->GetPlane();
    zVEC3 origin, up, right;
    plane.GetOriginUpRight(origin, up, right);
    up = up / up.Length2();
    right = right / right.Length2();
    for (zCPolygon* p : surface)
        for (int i = 0; i < p->GetNumPolyVert(); ++i) {
            const zVEC3 v = p->vertex[i]->position;
            // Drops the vertex onto the plane along its normal, so polygons tilted against the
            // first are measured by their projection.
            const zVEC3 onPlane = v - plane.normal * plane.GetDistanceToPlane(v) - origin;
            const float u = onPlane * right, w = onPlane * up;
            box.mins.x = std::min(box.mins.x, u);
            box.maxs.x = std::max(box.maxs.x, u);
            box.mins.y = std::min(box.mins.y, w);
            box.maxs.y = std::max(box.maxs.y, w);
        }
    float* mins[2] = {&box.mins.x, &box.mins.y};
    float* maxs[2] = {&box.maxs.x, &box.maxs.y};
    int pot[2];
    // With patches of 25, an extent from 30 to 140 becomes 25 to 150, so dims is 5; the next power
    // of two is 8 and the box ends at 225.
    for (int i = 0; i < 2; ++i) {
        *mins[i] = std::floor(*mins[i] / ps) * ps;
        *maxs[i] = std::ceil(*maxs[i] / ps) * ps;
        const double cells = std::lround((*maxs[i] - *mins[i]) / ps);
        // A side without extent still gets one cell, and the cap comes before the doubling loop so
        // that it stays short.
        dims[i] = cells > 4096.0 ? 4096 : std::max(1, static_cast<int>(cells));
        pot[i] = 1;
        while (pot[i] < dims[i])
            pot[i] *= 2;
        *maxs[i] = *mins[i] + static_cast<float>(pot[i]) * ps;
    }
    // Judged before the clamping below, after which a surface that was too large can no longer be
    // told apart.
    const int ok = pot[0] > 256 || pot[1] > 256 ? 0 : 1;
    for (int i = 0; i < 2; ++i) {
        pot[i] = std::clamp(pot[i], 0, 256);
        dims[i] = std::clamp(dims[i], 0, 256);
    }
    // Keeps the sides within a ratio of 8 to 1: 256 by 4 becomes 256 by 32. dims keeps its 4, so
    // the added rows get no patches in GeneratePatchMapFromSurface.
    const int big = std::max(pot[0], pot[1]);
    int& small = pot[0] < pot[1] ? pot[0] : pot[1];
    if (big > 8 * small) small = big / 8;
    for (int i = 0; i < 2; ++i)
        *maxs[i] = *mins[i] + static_cast<float>(pot[i]) * ps;
    return ok;
}

zVEC3 zCWorld::GetPhongNormal(zCPolygon* poly, zCPatch* patch) {
    const int n = poly->GetNumPolyVert();
    // A triangle uses its corner 1. With more corners some may lie on a straight edge, so the loop
    // looks for one whose two edges have length and are not parallel; if none is found, corner 1
    // stays.
    int i = 1;
    if (n >= 4) {
        for (int k = 1; k < n; ++k) {
            zVEC3 e0 = poly->vertex[k]->position - poly->vertex[k - 1]->position;
            zVEC3 e1 = poly->vertex[(k + 1) % n]->position - poly->vertex[k]->position;
            if (e0.Length2() == 0 || e1.Length2() == 0) continue;
            e0.Normalize();
            e1.Normalize();
            if (e0.IsEqualEps(e1) || e0.IsEqualEps(-e1)) continue;
            i = k;
            break;
        }
    }
    const zVEC3 P0 = poly->vertex[i - 1]->position, P1 = poly->vertex[i]->position,
                P2 = poly->vertex[(i + 1) % n]->position;
    const zVEC3 N0 = poly->feature[i - 1]->normal, N1 = poly->feature[i]->normal,
                N2 = poly->feature[(i + 1) % n]->normal;
    // Solves d = s * a + t * b in the least squares sense and blends the corner normals with s and
    // t. With a = (4,0,0), b = (0,0,2), d = (1,0,1): det is 64, t is 32 / 64 = 0.5 and s is 4 / 16
    // = 0.25. Points beyond the triangle extrapolate, since neither value is limited.
    const zVEC3 d = patch->position - P1, a = P0 - P1, b = P2 - P1;
    const float aa = a * a, bb = b * b, ab = a * b, da = d * a, db = d * b;
    const float det = aa * bb - ab * ab;
    // A corner with no area would divide by zero; the normal then comes from N0 and N1 alone, or
    // from N1 when a has no length either.
    const float t = det != 0 ? (db * aa - da * ab) / det : 0.0f;
    const float s = aa != 0 ? (da - ab * t) / aa : 0.0f;
    zVEC3 result = N1 + (N0 - N1) * s + (N2 - N1) * t;
    result.NormalizeSafe();
    return result;
}

// The surface must hold at least one polygon, since the first gives the plane. The caller owns the
// map returned. The results all go into that new map, so GenerateSurfaces can build several maps
// side by side.
zCPatchMap* zCWorld::GeneratePatchMapFromSurface(zCArray<zCPolygon*>& surface) {
    const float ps = State().patchSize;
    zTBBox2D box;
    int dims[2];
    // The result is not asked for: a surface that is too large, such as a single huge polygon,
    // gets the grid clamped to 256.
    GetSurfaceLightmapBBox2D(surface, box, dims);
    auto* map = new zCPatchMap;
    const zTPlane& plane = surface[0]->GetPlane();
    zVEC3 origin, up, right;
    plane.GetOriginUpRight(origin, up, right);
    up = up / up.Length2();
    right = right / right.Length2();
    const zVEC3 n = plane.normal;
    // Taken from the padded box, so these are powers of two up to 256, while dims below counts
    // only the cells in use.
    map->xdim = static_cast<std::int16_t>(std::lround((box.maxs.x - box.mins.x) / ps));
    map->ydim = static_cast<std::int16_t>(std::lround((box.maxs.y - box.mins.y) / ps));
    for (zCPolygon* p : surface)
        map->surface.InsertEnd(p);
    // The world corner of the padded box, with right and up spanning its whole width and height.
    // MakeLightmap derives the texture mapping from these three.
    map->lightmapOrigin = origin + right * box.mins.x + up * box.mins.y;
    map->lightmapRight = right * ps * static_cast<float>(map->xdim);
    map->lightmapUp = up * ps * static_cast<float>(map->ydim);
    float front = 0, behind = 0;
    map->surfaceBBox.Init();
    for (zCPolygon* p : surface)
        for (int i = 0; i < p->GetNumPolyVert(); ++i) {
            const zVEC3& v = p->vertex[i]->position;
            map->surfaceBBox.AddPoint(v);
            const float dist = plane.GetDistanceToPlane(v);
            front = std::max(front, dist);
            behind = std::max(behind, -dist);
        }
    map->frontPlane = zTPlane(plane.distance + front, plane.normal);
    map->backPlane = zTPlane(-plane.distance - behind, -plane.normal);
    const zVEC3 ext = map->surfaceBBox.maxs - map->surfaceBBox.mins;
    // The longest side of the surface's box. Each ray starts that far in front of the plane and
    // ends as far behind it, so that polygons off the plane are reached as well.
    const float L = std::max(ext.x, std::max(ext.y, ext.z));
    const zVEC3 lift = n * L, ray = n * (-2.0f * L);
    // Runs over dims only: the padding cells get no patch, and their texels are left to the
    // filling pass of PatchMapTexels.
    for (int i = 0; i < dims[0]; ++i)
        for (int j = 0; j < dims[1]; ++j) {
            const zVEC3 centre = map->lightmapOrigin + right * ((static_cast<float>(i) + 0.5f) * ps) +
                                 up * ((static_cast<float>(j) + 0.5f) * ps);
            zVEC3 hit;
            zCPolygon* poly = nullptr;
            int found = map->CheckRaySurfaceIntersection(centre + lift, ray, hit, poly);
            // The ray at the cell centre may miss a polygon that covers only part of the cell, so
            // the four corners are tried too. A cell with five misses stays without a patch.
            for (int k = 0; k < 2 && !found; ++k)
                for (int l = 0; l < 2 && !found; ++l) {
                    const zVEC3 corner = centre + right * ((static_cast<float>(k) - 0.5f) * ps) +
                                         up * ((static_cast<float>(l) - 0.5f) * ps);
                    found = map->CheckRaySurfaceIntersection(corner + lift, ray, hit, poly);
                }
            if (!found) continue;
            zCPatch* patch = map->NewPatch();
            // The patch sits where the ray hit, which for a corner ray is the cell's corner and
            // not its centre.
            patch->position = patch->samplePoint = hit;
            patch->area = ps * ps;
            patch->x = static_cast<std::int16_t>(i);
            patch->y = static_cast<std::int16_t>(j);
            const zCMaterial* mat = poly->GetMaterial();
            if (mat && !mat->GetTexture())
                patch->reflectance = zVEC3(mat->color.red, mat->color.green, mat->color.blue) / 255.0f;
            map->patchList.InsertEnd(patch);
            // Comes after position is set, because GetPhongNormal reads it.
            patch->normal = GetPhongNormal(poly, patch);
        }
    return map;
}

// Runs in fixed stages: choose candidate polygons, grow them into surfaces on this thread, lay
// patches, light them and fill texels with the worker threads, and at last make the textures on
// this thread. LightPatchMaps has to come before MakesLightmap is asked, because it sets the lit
// mark. With a region, only polygons whose box meets it take part.
void zCWorld::GenerateSurfaces(int direct, zTBBox3D* region) {
    zCMesh* mesh = bspTree.GetMesh();
    if (!mesh || !bspTree.GetRoot()) return;
    mesh->CreateListsFromArrays();
    const float ps = State().patchSize;
    // The polygons that may join a surface, in mesh order. An outdoor level's own marks rule out
    // most of its polygons: they are read on every thread, the materials (whose textures are
    // cached in) only of the others, here.
    const bool outdoor = bspTree.bspTreeMode == zBSP_MODE_OUTDOOR;
    // One char per polygon, not one bit, so threads writing neighbouring entries do not touch the
    // same byte.
    std::vector<char> sectorPoly(outdoor ? static_cast<std::size_t>(mesh->numPoly) : 0);
    if (outdoor)
        zStaticLightJobs::ParallelFor(mesh->numPoly, [&](int begin, int end) {
            for (int i = begin; i < end; ++i) {
                const zCPolygon* p = mesh->SharePoly(i);
                sectorPoly[i] = p->flags.sectorPoly && p->flags.portalType == 0 ? 1 : 0;
            }
        });
    std::vector<zCPolygon*> candidates;
    for (int i = 0; i < mesh->numPoly; ++i) {
        if (outdoor && !sectorPoly[i]) continue;
        zCPolygon* p = mesh->SharePoly(i);
        const zCMaterial* mat = p->GetMaterial();
        if (mat && mat->noLightmap) continue;
        if (mat && mat->GetTexture()) {
            zCTexture* tex = mat->GetTexture();
            tex->CacheIn(-1);
            if (tex->HasAlpha()) continue;
        }
        if (region && !p->GetBBox3D().IsIntersecting(*region)) continue;
        candidates.push_back(p);
    }
    // The work mark lives beside the polygons (their own flags stay as they are), in a slot of
    // each distinct candidate; a polygon without one (not of the mesh, or one that may not join:
    // most of an outdoor level's) is passed over as a marked one.
    const std::size_t numSlots = candidates.size();
    zCFlatMap<const zCPolygon*, int, zTPointerHash> slotOf(numSlots);
    std::vector<char> marked;     // by slot
    std::vector<int> candidateAt; // by slot: place in candidates, or -1
    marked.reserve(numSlots);
    candidateAt.reserve(numSlots);
    auto slot = [&](const zCPolygon* p) { // -1: no slot
        const int* at = slotOf.Find(p);
        return at ? *at : -1;
    };
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const zCPolygon* p = candidates[k];
        int at = slot(p);
        if (at < 0) {
            at = static_cast<int>(marked.size());
            slotOf[p] = at;
            marked.push_back(0);
            candidateAt.push_back(-1);
        }
        candidateAt[at] = static_cast<int>(k); // a polygon listed twice: its later place
    }
    // Removes in constant time by moving the last candidate into the gap: A, B, C, D without B is
    // A, D, C, and D's place becomes 1. The candidates do not keep their mesh order through this.
    auto removeCandidate = [&](int at, const zCPolygon* p) {
        const int place = candidateAt[at];
        if (place < 0) return;
        candidateAt[at] = -1;
        zCPolygon* last = candidates.back();
        candidates.pop_back();
        if (last != p) {
            candidates[place] = last;
            candidateAt[slot(last)] = place;
        }
    };

    const int numStart = static_cast<int>(candidates.size());
    std::vector<zCArray<zCPolygon*>> surfaces;
    std::vector<zCPolygon*> collected;
    while (!candidates.empty()) {
        surfaces.emplace_back();
        // Holds for this pass only: the next emplace_back may move the arrays.
        zCArray<zCPolygon*>& surf = surfaces.back();
        zCPolygon* first = candidates.front();
        removeCandidate(slot(first), first);
        surf.InsertEnd(first);
        // Every later polygon is compared with this first normal, not with its neighbour's, so a
        // slowly bending wall cannot carry the surface further than about 45 degrees from where it
        // began.
        const zVEC3 n0 = first->GetPlane().normal;
        // surf grows while this loop runs, so each polygon that joins is later asked for its own
        // neighbours.
        for (int k = 0; k < surf.GetNum(); ++k) {
            zCPolygon* P = surf[k];
            zTBBox3D box = P->GetBBox3D();
            box.Scale(1.01f);
            zCPolygon** found = nullptr;
            int num = 0;
            bspTree.CollectPolysInBBox3D(box, found, num);
            collected.assign(found, found + num);
            for (zCPolygon* W : collected) {
                const int at = slot(W);
                if (at < 0 || marked[at] || W == P || W->GetPlane().normal * n0 < 0.7f) continue;
                // A polygon that started a surface is never marked; its lost place is what keeps
                // it out here.
                if (candidateAt[at] < 0) continue;
                bool shares = false;
                for (int v = 0; v < P->GetNumPolyVert() && !shares; ++v)
                    shares = W->VertPartOfPoly(P->vertex[v]) != 0;
                if (!shares) continue;
                // Seen along n0, two overlapping polygons would need the same texels for different
                // places.
                bool overlaps = false;
                for (int s = 0; s < surf.GetNum() && !overlaps; ++s)
                    overlaps = W->IsIntersectingProjection(surf[s], n0) != 0;
                if (overlaps) continue;
                // Added on trial, because the size can be judged only with W in the surface. If
                // the grid would pass 256, W comes off the end again and stays a candidate for
                // another surface.
                surf.InsertEnd(W);
                zTBBox2D box2;
                int dims[2];
                if (GetSurfaceLightmapBBox2D(surf, box2, dims)) {
                    marked[at] = 1;
                    removeCandidate(at, W);
                } else {
                    surf.RemoveOrderIndex(surf.GetNum() - 1);
                }
            }
        }
        const int numSurfaces = static_cast<int>(surfaces.size());
        if (numSurfaces % 8 == 0 && zerr.GetFilterLevel() >= 3) {
            zTBBox2D box2;
            int dims[2];
            GetSurfaceLightmapBBox2D(surf, box2, dims);
            const int xdim = static_cast<int>(std::lround((box2.maxs.x - box2.mins.x) / ps));
            const int ydim = static_cast<int>(std::lround((box2.maxs.y - box2.mins.y) / ps));
            const double done =
                numStart > 0
                    ? (1.0 - static_cast<double>(candidates.size()) / static_cast<double>(numStart)) * 100.0
                    : 100.0;
            zERR_MESSAGE(3, 0,
                         zSTRING("D: ... working, numSurfaces: ") + zSTRING(numSurfaces) +
                             ", numPolys: " + zSTRING(surf.GetNum()) + ", dim: " + zSTRING(xdim) + "x" +
                             zSTRING(ydim) + " (" + zSTRING(done, 3) + "%) ...");
        }
    }

    // The patches of every surface, then their light: the rays run on every thread.
    const int numSurfaces = static_cast<int>(surfaces.size());
    std::vector<zCPatchMap*> maps(static_cast<std::size_t>(numSurfaces), nullptr);
    // The cost is the number of cells, each of which takes up to five rays, plus the number of
    // polygons.
    const std::vector<int> bySize = LargeFirst(numSurfaces, [&](int i) {
        zTBBox2D box;
        int dims[2];
        GetSurfaceLightmapBBox2D(surfaces[i], box, dims);
        return std::int64_t(dims[0]) * dims[1] + surfaces[i].GetNum();
    });
    zStaticLightJobs::ParallelFor(
        numSurfaces,
        [&](int begin, int end) {
            for (int k = begin; k < end; ++k)
                maps[bySize[k]] = GeneratePatchMapFromSurface(surfaces[bySize[k]]);
        },
        1);
    LightPatchMaps(maps.data(), numSurfaces);
    if (direct) {
        // the texels, their conversion and the patches' clearing away on every thread, the
        // textures on this one (the converters are made here too, one per map)
        std::vector<zTLightmapTexels> texels(maps.size());
        // Only lit maps get a converter, since the others will have no texture.
        for (std::size_t i = 0; i < maps.size(); ++i)
            if (MakesLightmap(maps[i])) texels[i] = NewTexels();
        const zTAheadFormats ahead = AheadFormats();
        std::vector<char> made(maps.size(), 0);
        const std::vector<int> byTexels = LargeFirst(numSurfaces, [&](int i) {
            return (MakesLightmap(maps[i]) ? std::int64_t(maps[i]->xdim) * maps[i]->ydim : 0) +
                   maps[i]->patchList.GetNum();
        });
        zStaticLightJobs::ParallelFor(
            numSurfaces,
            [&](int begin, int end) {
                std::vector<unsigned char> rgb;
                for (int k = begin; k < end; ++k) {
                    const int i = byTexels[k];
                    // The order matters: PatchMapTexels reads the patches that DeletePatches frees
                    // right after.
                    made[i] = PatchMapTexels(maps[i], rgb) ? 1 : 0;
                    if (made[i]) FillTexels(maps[i], rgb, ahead, texels[i]);
                    maps[i]->DeletePatches(); // while their lines are still at hand
                }
            },
            1);
        // without their patches the maps are small: no loop on the threads of their own
        for (std::size_t i = 0; i < maps.size(); ++i) {
            // MakeLightmap takes the converter and sets conv to null, so the delete after it does
            // nothing for these maps.
            if (made[i]) MakeLightmap(maps[i], texels[i]);
            delete texels[i].conv; // left only by a map that made none
            delete maps[i];
        }
    } else {
        for (zCPatchMap* map : maps)
            State().radiosityList.InsertEnd(map);
    }
    if (direct) mesh->CombineLightmaps(zStaticLightJobs::ForEachChunk);
    zerr.Message(zSTRING("D: WORLD: LM: numPolys: ") + zSTRING(mesh->numPoly) +
                 ", numSurfaces: " + zSTRING(numSurfaces));
}

// ---- direct light ------------------------------------------------------------------------

void zCWorld::LightPatchMap(zCPatchMap* map) {
    LightPatchMaps(&map, 1);
}

namespace {

// The lights whose reach meets each map's box, in the order of the light list: the maps ask a
// grid over the ground plane (cells at least as wide as the widest reach) for their candidates
// and test each one, so the work grows with the maps and not with maps times lights.
struct zTMapLights {
    // Holds one entry more than there are maps, so the last map needs no special case: begin 0, 2,
    // 2, 5 means two lights for map 0, none for map 1 and index[2] to index[4] for map 2.
    std::vector<int> begin; // map m's lights: index[begin[m] .. begin[m + 1])
    std::vector<int> index;
};

// Squared distance from the point to the nearest place of the box, 0 inside it. With a box from 0
// to 10 on each axis and p = (13, 5, -4), the parts 3, 0 and 4 give 25.
float BoxPointDist2(const zTBBox3D& box, const zVEC3& p) {
    float d2 = 0;
    for (int a = 0; a < 3; ++a) {
        const float lo = box.mins[a] - p[a], hi = p[a] - box.maxs[a];
        const float d = std::max(0.0f, std::max(lo, hi));
        d2 += d * d;
    }
    return d2;
}

// Needs at least one map, as maps[0] starts the common box; LightPatchMaps returns early for none.
// The grid only narrows the choice, BoxPointDist2 decides.
zTMapLights FindMapLights(zCPatchMap* const* maps, int count, const zCArray<zCVobLight*>& lights) {
    const int numLights = lights.GetNum();
    std::vector<zVEC3> pos(static_cast<std::size_t>(numLights));
    std::vector<float> range(static_cast<std::size_t>(numLights));
    float widest = 0;
    for (int l = 0; l < numLights; ++l) {
        pos[l] = lights[l]->GetPositionWorld();
        range[l] = lights[l]->GetRange();
        widest = std::max(widest, std::fabs(range[l]));
    }
    zTBBox3D all = maps[0]->surfaceBBox;
    for (int m = 1; m < count; ++m) {
        const zTBBox3D& b = maps[m]->surfaceBBox;
        for (int a = 0; a < 3; ++a) {
            all.mins[a] = std::min(all.mins[a], b.mins[a]);
            all.maxs[a] = std::max(all.maxs[a], b.maxs[a]);
        }
    }
    // Cells over x and z; a reach that is not a plain number makes one cell of everything.
    constexpr int kMaxCells = 256;
    const float sideX = all.maxs.x - all.mins.x, sideZ = all.maxs.z - all.mins.z;
    // A widest reach of 1000 and a side of 50000 give cells of 2000 and nx = 26. The two quotients
    // stop the cells from getting too small when the reaches are short against the level.
    const float cell = std::max({2 * widest, sideX / kMaxCells, sideZ / kMaxCells});
    // Also false when cell is 0, with flat boxes and lights without range. Then the one cell holds
    // every light and each map tests them all, slower but with the same result.
    const bool grid = std::isfinite(cell) && std::isfinite(sideX) && std::isfinite(sideZ) && cell > 0;
    const int nx = grid ? std::min(kMaxCells, static_cast<int>(sideX / cell) + 1) : 1;
    const int nz = grid ? std::min(kMaxCells, static_cast<int>(sideZ / cell) + 1) : 1;
    auto cellOf = [&](float v, float origin, int n) {
        if (!grid) return 0;
        // Places outside the common box go to the border cells, so a light beyond the edge still
        // meets the maps it can reach.
        const float c = std::floor((v - origin) / cell);
        if (!(c > 0)) return 0; // also what is not a number
        return c >= static_cast<float>(n - 1) ? n - 1 : static_cast<int>(c);
    };
    // Each light in the cells its reach box (a little wider, for rounding) meets.
    std::vector<int> cellBegin(static_cast<std::size_t>(nx) * nz + 1, 0), cellLights;
    std::vector<std::array<int, 4>> span(static_cast<std::size_t>(numLights));
    for (int l = 0; l < numLights; ++l) {
        const float r = std::fabs(range[l]) * 1.001f + 1.0f;
        span[l] = {cellOf(pos[l].x - r, all.mins.x, nx), cellOf(pos[l].x + r, all.mins.x, nx),
                   cellOf(pos[l].z - r, all.mins.z, nz), cellOf(pos[l].z + r, all.mins.z, nz)};
        for (int x = span[l][0]; x <= span[l][1]; ++x)
            for (int z = span[l][2]; z <= span[l][3]; ++z)
                ++cellBegin[static_cast<std::size_t>(x) * nz + z + 1];
    }
    // Counts become starts: they were entered one place further on, so 2, 0, 1 turns into 0, 2, 2,
    // 3.
    for (std::size_t c = 1; c < cellBegin.size(); ++c)
        cellBegin[c] += cellBegin[c - 1];
    cellLights.resize(static_cast<std::size_t>(cellBegin.back()));
    std::vector<int> fill(cellBegin.begin(), cellBegin.end() - 1);
    for (int l = 0; l < numLights; ++l)
        for (int x = span[l][0]; x <= span[l][1]; ++x)
            for (int z = span[l][2]; z <= span[l][3]; ++z)
                cellLights[static_cast<std::size_t>(fill[static_cast<std::size_t>(x) * nz + z]++)] = l;

    zTMapLights out;
    out.begin.reserve(static_cast<std::size_t>(count) + 1);
    std::vector<int> candidates;
    for (int m = 0; m < count; ++m) {
        out.begin.push_back(static_cast<int>(out.index.size()));
        const zTBBox3D& box = maps[m]->surfaceBBox;
        candidates.clear();
        for (int x = cellOf(box.mins.x, all.mins.x, nx); x <= cellOf(box.maxs.x, all.mins.x, nx); ++x)
            for (int z = cellOf(box.mins.z, all.mins.z, nz); z <= cellOf(box.maxs.z, all.mins.z, nz); ++z) {
                const std::size_t c = static_cast<std::size_t>(x) * nz + z;
                candidates.insert(candidates.end(), cellLights.begin() + cellBegin[c],
                                  cellLights.begin() + cellBegin[c + 1]);
            }
        // A light that reaches several cells can turn up several times. Sorting brings the copies
        // together and restores the order of the light list, on which the rounding of the colour
        // sums depends.
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        for (int l : candidates)
            if (BoxPointDist2(box, pos[l]) <= range[l] * range[l]) out.index.push_back(l);
    }
    out.begin.push_back(static_cast<int>(out.index.size()));
    return out;
}

} // namespace

// Adds direct light to radiosity and unshot and sets lit on maps that received any. Nothing is
// cleared first, so a second call for the same map would count its light twice.
void zCWorld::LightPatchMaps(zCPatchMap* const* maps, int count) {
    const zCArray<zCVobLight*>& lights = State().lights;
    const int numLights = lights.GetNum();
    if (count <= 0 || numLights == 0) return;
    const zTMapLights reach = FindMapLights(maps, count, lights);
    // Static vobs cast their shadows through the world's trace, which is not shared: with such a
    // vob the rays only note intensity and level shadow per patch and light (one slot each, a
    // patch's slots following its map's lights) and the sums follow on this thread. Without one
    // each patch sums its own lights on the worker threads, in the same order.
    const bool vobShadows = zLightmapGen::AnyTraceableVob(&globalVobTree, 1) != 0;
    struct zTPatchRef {
        zCPatchMap* map;
        int mapIndex;
        zCPatch* patch;
        std::size_t slot;
    };
    // each map's first patch and first slot, then the patches listed on every thread
    std::vector<std::size_t> firstRef(static_cast<std::size_t>(count) + 1, 0), firstSlot(firstRef);
    // Running totals: 3 patches with 2 lights, then 4 patches with 1 light, give firstRef 0, 3, 7
    // and firstSlot 0, 6, 10. A patch's slot is its map's first slot plus its place in the map
    // times the number of lights.
    for (int m = 0; m < count; ++m) {
        const std::size_t num = static_cast<std::size_t>(maps[m]->patchList.GetNum());
        const std::size_t n = static_cast<std::size_t>(reach.begin[m + 1] - reach.begin[m]);
        firstRef[m + 1] = firstRef[m] + num;
        firstSlot[m + 1] = firstSlot[m] + num * n;
    }
    const std::size_t numSlots = firstSlot[count];
    // left unset here: the list is written (and its pages first touched) on the worker threads
    std::unique_ptr<zTPatchRef[]> patches(new zTPatchRef[firstRef[count]]);
    const std::vector<int> byPatches =
        LargeFirst(count, [&](int m) { return static_cast<std::int64_t>(firstRef[m + 1] - firstRef[m]); });
    zStaticLightJobs::ParallelFor(
        count,
        [&](int begin, int end) {
            for (int k = begin; k < end; ++k) {
                const int m = byPatches[k];
                const std::size_t n = static_cast<std::size_t>(reach.begin[m + 1] - reach.begin[m]);
                std::size_t at = firstRef[m], slot = firstSlot[m];
                for (zCPatch* patch : maps[m]->patchList) {
                    patches[at++] = {maps[m], m, patch, slot};
                    slot += n;
                }
            }
        },
        1);
    const std::size_t numPatches = firstRef[count];
    // Only the way in use gets its arrays. A stored intensity is never below 0, since both its
    // factors are at least 0, which leaves -1 free as the mark.
    std::vector<float> intensity(vobShadows ? numSlots : 0, -1.0f); // negative: not reached
    std::vector<char> levelBlocked(vobShadows ? numSlots : 0, 0);
    std::vector<char> patchLit(vobShadows ? 0 : numPatches, 0);
    bspTree.GetRoot();
    const zCBspTree& tree = bspTree;
    zStaticLightJobs::ParallelFor(static_cast<int>(numPatches), [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const zTPatchRef& ref = patches[i];
            zCPatch* patch = ref.patch;
            const zVEC3 n0 = ref.map->surface[0]->GetPlane().normal;
            const int first = reach.begin[ref.mapIndex], last = reach.begin[ref.mapIndex + 1];
            for (int j = first; j < last; ++j) {
                const zCVobLight* light = lights[reach.index[j]];
                const zVEC3 p = light->GetPositionWorld();
                const float range = light->GetRange();
                zVEC3 d = patch->samplePoint - p;
                const float d2 = d.Length2();
                // A light exactly on the sample point has no direction and is left out before the
                // division.
                if (d2 > range * range || d2 == 0) continue;
                const float dist = std::sqrt(d2);
                d = d / dist;
                // d points from the light to the patch, hence the minus sign: 1 for light falling
                // straight on, 0 for grazing light, negative from behind.
                const float c = -(d * patch->normal);
                if (c < 0) continue;
                if (light->lightData.lightType == zVOBLIGHT_TYPE_SPOT) {
                    // The angle, in degrees, is measured from the light's axis to the edge of the
                    // cone: 60 gives a cosine of 0.5, so patches less than 60 degrees off the axis
                    // are lit.
                    const float cosCone =
                        std::cos(light->lightData.spotConeAngle * (1.0f / 180.0f) * 3.14159f);
                    if (!(d * light->GetAtVectorWorld() > cosCone)) continue;
                }
                // One minus the square of the relative distance: dist 50 and rangeInv 0.01 give q
                // = 0.5 and a = 0.75; with c = 0.8 the patch gets 0.6 of the light's colour.
                const float q = dist * light->lightData.rangeInv;
                const float a = std::clamp(1.0f - q * q, 0.0f, 1.0f);
                const float lit = a * c;
                zVEC3 hit;
                zCPolygon* poly = nullptr;
                // The ray ends 11 units in front of the surface, so the patch's own polygon does
                // not stop it.
                const bool blocked =
                    tree.TraceRayLevelShared(p, patch->position + n0 * 11.0f,
                                             zRAYFLAG_IGNORE_TRANSP | zRAYFLAG_NEAREST_POLY, hit, poly) != 0;
                if (vobShadows) {
                    const std::size_t at = ref.slot + static_cast<std::size_t>(j - first);
                    intensity[at] = lit;
                    levelBlocked[at] = blocked ? 1 : 0;
                    continue;
                }
                if (blocked) continue;
                const zCOLOR col = light->GetColor();
                const zVEC3 add = zVEC3(col.red, col.green, col.blue) * lit;
                // No lock is needed, because each patch stands at one index of the list. The
                // colour is on a scale of 0 to 255, and several lights together can go beyond it
                // until PatchMapTexels scales them down.
                patch->radiosity += add;
                patch->unshot += add;
                // Marked per patch, as the patches of one map may be split between threads that
                // would otherwise write the same map->lit.
                patchLit[i] = 1;
            }
        }
    });
    if (!vobShadows) {
        // each map's patches follow each other in the list
        zStaticLightJobs::ParallelFor(count, [&](int begin, int end) {
            for (int m = begin; m < end; ++m)
                for (std::size_t i = firstRef[m]; i < firstRef[m + 1]; ++i)
                    if (patchLit[i]) {
                        maps[m]->lit = 1;
                        break;
                    }
        });
        return;
    }
    // The sums in the order of maps, lights and patches, with the vobs' shadows.
    std::size_t firstPatch = 0;
    for (int m = 0; m < count; ++m) {
        zCPatchMap* map = maps[m];
        const int n = map->patchList.GetNum();
        const int first = reach.begin[m], last = reach.begin[m + 1];
        for (int j = first; j < last; ++j) {
            zCVobLight* light = lights[reach.index[j]];
            const zVEC3 p = light->GetPositionWorld();
            const zVEC3 colour(light->GetColor().red, light->GetColor().green, light->GetColor().blue);
            for (int k = 0; k < n; ++k) {
                const std::size_t at = patches[firstPatch + static_cast<std::size_t>(k)].slot +
                                       static_cast<std::size_t>(j - first);
                if (intensity[at] < 0) continue;
                zCPatch* patch = map->patchList[k];
                bool shadow = false;
                // The finding is read from traceRayReport right after the trace, before another
                // trace can replace it, which is why this loop stays on one thread. Level polygons
                // are left out here, as levelBlocked already covers them; only a static vob as the
                // reported hit makes a shadow.
                if (TraceRayNearestHit(p, patch->samplePoint - p, light, zRAYFLAG_NO_LEVEL) &&
                    traceRayReport.hitVob && traceRayReport.hitVob->GetStaticVob())
                    shadow = true;
                if (!shadow && levelBlocked[at]) shadow = true;
                if (shadow) continue;
                const zVEC3 add = colour * intensity[at];
                patch->radiosity += add;
                patch->unshot += add;
                map->lit = 1;
            }
        }
        firstPatch += static_cast<std::size_t>(n);
    }
}

// ---- the texture -------------------------------------------------------------------------

namespace {

// The texels of a lit patch map, red, green and blue bytes row by row (its brightest patches
// scaled down to 255 first); false for a map that makes no lightmap. Touches only the map:
// maps may be worked on by several threads.
bool MakesLightmap(const zCPatchMap* map) {
    return map && map->lit && map->xdim > 0 && map->ydim > 0;
}

// Works in three passes: the patch colours into a grid, a smoothed copy, and the empty texels
// filled from their neighbours. It also changes the patches, whose radiosity is scaled down in
// place.
bool PatchMapTexels(zCPatchMap* map, std::vector<unsigned char>& rgb) {
    if (!MakesLightmap(map)) return false;
    const int W = map->xdim, H = map->ydim;
    // Light is never negative, so a red part of -1 can stand for a texel without a patch.
    const zVEC3 kEmpty(-1, 0, 0);
    std::vector<zVEC3> grid(static_cast<std::size_t>(W) * H, kEmpty), smooth(grid.size(), kEmpty);
    for (zCPatch* patch : map->patchList) {
        // One factor for all three parts keeps the hue: (510, 255, 0) becomes (255, 127.5, 0).
        const float top = std::max(patch->radiosity.x, std::max(patch->radiosity.y, patch->radiosity.z));
        if (top > 255) patch->radiosity = patch->radiosity * (255.0f / top);
        if (patch->x < 0 || patch->x >= W || patch->y < 0 || patch->y >= H) continue;
        grid[static_cast<std::size_t>(patch->x) + static_cast<std::size_t>(W) * patch->y] = patch->radiosity;
    }
    // Coordinates past the edge fall back on the border texel, so x = -1 reads column 0 and the
    // loops below need no test for the edge.
    auto cell = [W, H](std::vector<zVEC3>& g, int x, int y) -> zVEC3& {
        return g[static_cast<std::size_t>(std::clamp(x, 0, W - 1)) +
                 static_cast<std::size_t>(W) * std::clamp(y, 0, H - 1)];
    };
    // Smoothing only across light edges.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            zVEC3 sum;
            float weights = 0, lumLo = FLT_MAX, lumHi = -FLT_MAX;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const zVEC3& c = cell(grid, x + dx, y + dy);
                    if (c.x < 0) continue;
                    // The texel itself weighs 4, its sides 2 and its corners 1; empty texels drop
                    // out, and the division by weights makes up for them.
                    const float w = static_cast<float>((dx == 0 ? 2 : 1) * (dy == 0 ? 2 : 1));
                    sum += c * w;
                    weights += w;
                    const float lum = zLightmapGen::Luminance(c);
                    lumLo = std::min(lumLo, lum);
                    lumHi = std::max(lumHi, lum);
                }
            zVEC3& out = smooth[static_cast<std::size_t>(x) + static_cast<std::size_t>(W) * y];
            // Where the neighbourhood's luminance differs by less than 10 the texel is copied as
            // it is. An empty texel stays empty then, but beside a stronger edge it already gets
            // the average. The first test also keeps a weight of 0 from the division.
            if (weights < 2 || lumHi - lumLo < 10)
                out = cell(grid, x, y);
            else
                out = sum / weights;
        }
    // Empty texels from their neighbours.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const zVEC3& c = cell(smooth, x, y);
            zVEC3& out = grid[static_cast<std::size_t>(x) + static_cast<std::size_t>(W) * y];
            if (c.x >= 0) {
                out = c;
                continue;
            }
            // Reads smooth and writes grid, so a texel filled here does not feed the next one. An
            // empty texel beside filled ones takes their plain mean; one without filled neighbours
            // becomes black.
            zVEC3 sum;
            int num = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const zVEC3& n = cell(smooth, x + dx, y + dy);
                    if (n.x < 0) continue;
                    sum += n;
                    ++num;
                }
            out = num > 0 ? sum / static_cast<float>(num) : zVEC3(0, 0, 0);
        }
    auto byte = [](float v) { return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L)); };
    rgb.resize(grid.size() * 3);
    for (std::size_t i = 0; i < grid.size(); ++i) {
        rgb[3 * i + 0] = byte(grid[i].x);
        rgb[3 * i + 1] = byte(grid[i].y);
        rgb[3 * i + 2] = byte(grid[i].z);
    }
    return true;
}

// Asked once, before the threads start. Where a format is not supported, the conversion is left to
// MakeLightmap on the calling thread.
zTAheadFormats AheadFormats() {
    zTAheadFormats out;
    if (zCTextureRendererLink* link = zCTextureRendererLink::S_GetActive()) {
        out.small = link->SupportsTextureFormat(zRND_TEX_FORMAT_RGB_565) != 0;
        out.big = link->SupportsTextureFormat(zRND_TEX_FORMAT_PAL_8) != 0;
    }
    return out;
}

// Writes the texels into conv (the renderer's converter, made on the main thread) and turns
// them into the texture format ahead where it is known; touches only conv and t, so maps may be
// worked on by several threads.
void FillTexels(zCPatchMap* map, const std::vector<unsigned char>& rgb, const zTAheadFormats& ahead,
                zTLightmapTexels& t) {
    if (!t.conv) return;
    const int W = map->xdim, H = map->ydim;
    zCTextureInfo info;
    info.texFormat = zRND_TEX_FORMAT_RGB_888;
    info.sizeX = info.refSizeX = W;
    info.sizeY = info.refSizeY = H;
    info.numMipMap = 1;
    void* data = nullptr;
    int pitch = 0;
    if (!t.conv->Lock(zTEX_LOCK_WRITE) || !t.conv->SetTextureInfo(info) ||
        !t.conv->GetTextureBuffer(0, data, pitch) || !data)
        return;
    // Copied row by row, since a row of the buffer may be longer than W * 3 bytes: pitch leads to
    // the next one.
    for (int y = 0; y < H; ++y)
        std::memcpy(static_cast<unsigned char*>(data) + static_cast<std::ptrdiff_t>(y) * pitch,
                    rgb.data() + static_cast<std::size_t>(y) * W * 3, static_cast<std::size_t>(W) * 3);
    t.conv->Unlock();
    t.filled = true;
    t.wanted = t.conv->GetTextureInfo();
    t.wanted.numMipMap = 1;
    // 32 x 32 is 1024 texels and still small; 64 x 32 goes to the palette format. MakeLightmap
    // uses the same limit and has to keep doing so, since it takes over a result made ahead
    // without checking its format.
    const bool big = W * H > 1024;
    if (big ? ahead.big : ahead.small) {
        zCTextureInfo wanted = t.wanted;
        wanted.texFormat = big ? zRND_TEX_FORMAT_PAL_8 : zRND_TEX_FORMAT_RGB_565;
        t.converted = t.conv->ConvertTextureFormat(wanted) != 0;
        // Set even when the conversion failed, so MakeLightmap reports that failure instead of
        // trying again.
        t.ahead = true;
    }
}

// The lightmap texture of a patch map from its filled converter (which it deletes), set on the
// map's polygons.
void MakeLightmap(zCPatchMap* map, zTLightmapTexels& t) {
    const int W = map->xdim, H = map->ydim;
    zCTextureRendererLink* renderer = zCTextureRendererLink::S_GetActive();
    zCTexture* tex = renderer ? renderer->CreateTexture() : nullptr;
    // Takes over the converter, and every way out below deletes it.
    zCTextureConvert* conv = t.conv;
    t.conv = nullptr;
    if (!tex || !conv) {
        zERR_FAULT("C: zCWorld::GenerateLightmapFromPatchMap(): no renderer to make the lightmap texture");
        delete conv;
        if (tex) tex->Release();
        return;
    }
    auto* lm = new zCLightMap;
    lm->SetTexture(tex);
    if (!t.filled) {
        zERR_FATAL("C: zCWorld::GenerateLightmapFromPatchMap() could not lock texConvert for write");
        delete conv;
        lm->Release();
        tex->Release();
        return;
    }
    zCTextureInfo wanted = t.wanted;
    wanted.texFormat =
        zCTexture::CalcNextBestTexFormat(W * H > 1024 ? zRND_TEX_FORMAT_PAL_8 : zRND_TEX_FORMAT_RGB_565);
    const bool converted = t.ahead ? t.converted : conv->ConvertTextureFormat(wanted) != 0;
    // A failure is reported, but the polygons still get the lightmap and the counters still rise.
    if (!converted || !zCTextureExchange::CopyContents(conv, tex))
        zERR_FAULT("C: zCWorld::GenerateLightmapFromPatchMap(): the lightmap texture could not be filled");
    delete conv;
    tex->SetCacheOutLock(1);
    lm->CalcLightmapOriginUpRight(map->lightmapOrigin, map->lightmapUp, map->lightmapRight);
    for (zCPolygon* p : map->surface)
        p->SetLightmap(lm);
    State().numLightmaps++;
    State().numTexel += tex->GetMemSizeBytes();
    // Gives up this function's own references, so it has to follow the last use of lm and tex.
    lm->Release();
    tex->Release();
}

// conv stays null without an active renderer. The caller owns the converter until MakeLightmap
// takes it.
zTLightmapTexels NewTexels() {
    zTLightmapTexels t;
    if (zCTextureRendererLink* renderer = zCTextureRendererLink::S_GetActive())
        t.conv = renderer->CreateTextureConvert();
    return t;
}

} // namespace

// The way for a single map, all on the calling thread. The map and its patches remain the
// caller's; for a map without light no texture is made.
void zCWorld::GenerateLightmapFromPatchMap(zCPatchMap* map) {
    std::vector<unsigned char> rgb;
    if (!PatchMapTexels(map, rgb)) return;
    zTLightmapTexels t = NewTexels();
    FillTexels(map, rgb, AheadFormats(), t);
    MakeLightmap(map, t);
}

// ---- the driver --------------------------------------------------------------------------

void zCWorld::GenerateLightmaps(const zTStaticWorldLightMode& mode, zTBBox3D* region) {
    // An uncompiled world or one without a mesh is left before the control word is saved, so the
    // save below has its restore.
    if (!compiled) return;
    zCMesh* mesh = bspTree.GetMesh();
    if (!mesh) return;
    mesh->CreateListsFromArrays();
    zfpuControler.SaveCurrentControlWord();
    zfpuControler.SetPrecision_53();
    if (zerr.GetFilterLevel() >= 3)
        zERR_MESSAGE(
            3, 0, zSTRING("D: WORLD: LM: Generating Lightmaps.. (") + zSTRING(static_cast<int>(mode)) + ")");
    zTLightmapGenState& st = State();
    // CollectStaticLights appends, so the list has to be empty first.
    st.lights.EmptyList();
    zLightmapGen::CollectStaticLights(&globalVobTree, st.lights);
    zLightmapGen::ResetCounters();
    st.lastOccluder = nullptr;
    // The higher mode gives the finer grid: a wall 500 long takes 8 cells at 62.5, 10 at 50 and 20
    // at 25.
    zLightmapGen::SetPatchSize(mode < 2 ? 62.5f : (mode == 2 ? 50.0f : 25.0f));
    // A full run drops the old lightmaps first; with a region, this step is skipped and polygons
    // outside the new lit surfaces are not reset here.
    if (!region) {
        // most polygons hold no lightmap: those that do are found on every thread and let go of
        // here, in mesh order
        std::vector<char> held(static_cast<std::size_t>(mesh->numPoly));
        zStaticLightJobs::ParallelFor(mesh->numPoly, [&](int begin, int end) {
            for (int i = begin; i < end; ++i)
                held[i] = mesh->SharePoly(i)->GetLightmap() ? 1 : 0;
        });
        for (int i = 0; i < mesh->numPoly; ++i)
            if (held[i]) mesh->SharePoly(i)->SetLightmap(nullptr);
        mesh->hasLightmaps = 0;
    }
    GenerateSurfaces(1, region);
    mesh->hasLightmaps = st.numLightmaps > 0 ? 1 : 0;
    // The list holds bare pointers to vobs, which may go away once the run is over.
    st.lights.EmptyList();
    levelLightmapped = 1;
    bspTree.lightmapped = 1;
    if (zerr.GetFilterLevel() >= 3)
        zERR_MESSAGE(3, 0,
                     zSTRING("D: WORLD: LM: ok. numLightmaps: ") + zSTRING(st.numLightmaps) +
                         ", numLMReject: " + zSTRING(st.numRejected) + ", numTexel: " + zSTRING(st.numTexel) +
                         ", mem: " + zSTRING(st.numTexel / 1024) + "k");
    zfpuControler.RestoreSavedControlWord();
}

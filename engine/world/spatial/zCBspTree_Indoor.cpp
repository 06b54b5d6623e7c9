// Indoor sectors: every portal polygon gets a reversed twin before the build; after it, the level
// polygons are flooded outward from each portal, portals bounding the same room are linked, one
// sector is made per room and given the leafs of its polygons. Leafs without level polygons join
// the sector of the floor (or ceiling) below (above) their centre.
//
// During the passes a polygon's sectorIndex means: 0xFFFF none; bit 15 set: border polygon of
// the build portal in the low bits; 0: flooded, sector not yet known; else the sector's index.

#include "engine/base/zError.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/zVisual.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/spatial/zCBspTree.h"

#include <vector>

namespace {

// This value also has kBorderBit set, so code must compare against it before testing the bit. It
// also limits the scheme to portal indices below 0x7FFF, since 0x7FFF with the bit set would read
// as no sector.
constexpr std::uint16_t kNoSector = 0xFFFF;
constexpr std::uint16_t kBorderBit = 0x8000;

// A point exactly on the plane counts as in front, because the comparison is strict.
bool Behind(const zCPolygon* portal, const zVEC3& p) {
    return portal->GetPlane().normal * p - portal->GetPlane().distance < 0;
}

// The side of the portal a polygon reached over an edge lies on: 1 behind. A corner in the
// portal's plane (as every corner of a wall around the doorway is) tells nothing; the polygon's
// centre decides then.
int SideOf(const zCPolygon* portal, const zVEC3& corner, const zCPolygon* reached) {
    const float d = portal->GetPlane().normal * corner - portal->GetPlane().distance;
    // Distances within half a unit count as lying in the plane: -3 gives 1 and 3 gives 0, while
    // 0.2 falls through to the centre test.
    if (d > 0.5f || d < -0.5f) return d < 0 ? 1 : 0;
    return Behind(portal, reached->GetCenter()) ? 1 : 0;
}

} // namespace

// Filters the collected list in place: the polygon itself, all portals and repeated entries go.
// Gaps are filled from the end, so the order is not kept. With no root the result is a null list
// and a count of 0.
void zCBspTree::GetPolyNeighbours(zCPolygon* poly, zCPolygon**& out, int& count) {
    zTBBox3D box = poly->GetBBox3D();
    box.Scale(1.1f);
    out = nullptr;
    count = 0;
    zCBspBase* top = GetRoot();
    if (!top) return;
    top->CollectPolysInBBox3D(box, out, count);
    for (int i = 0; i < count; ++i) {
        zCPolygon* p = out[i];
        if (p == poly || p->flags.portalType != 0) {
            // The last entry moves into the gap and i steps back so that it is tested too. With
            // poly P in [A, P, B], B moves to slot 1, count becomes 2 and slot 1 is looked at
            // again.
            out[i--] = out[--count];
            continue;
        }
        // Duplicates have to go because the flood takes a neighbour out by removing a single
        // entry.
        for (int k = i + 1; k < count; ++k)
            if (out[k] == p) out[k--] = out[--count];
    }
}

// Must run before the tree is built, so that the twins are sorted into the leafs as well. The
// portals array has to be empty on entry: portal k is later looked up both as portals[k] and as
// the pair portalPolys[2k] and portalPolys[2k + 1].
void zCBspTree::PreprocessIndoorPortals(zCMesh* levelMesh, zCArray<zCBuildPortal*>& portals) {
    portalPolys.EmptyList();
    if (!levelMesh) return;
    if (levelMesh->IsPacked()) levelMesh->ArraysToLists();
    // Taken before any twin is added, so the loop never visits the twins appended to the mesh.
    const int count = levelMesh->numPoly;
    portalPolys.AllocAbs(2 * count > 0 ? 2 * count : 1);
    for (int i = 0; i < count; ++i) {
        zCPolygon* p = levelMesh->polyList[i];
        // Every polygon is reset, not just the portals, because the later passes read these flags
        // as their working state.
        p->flags.portalType = 0;
        p->flags.sectorPoly = 0;
        p->flags.sectorIndex = kNoSector;
        zCMaterial* mat = p->GetMaterial();
        if (!mat || !mat->IsPortalMaterial()) continue;
        p->flags.portalType = 2;
        // GetNum() is the slot this portal takes when it is inserted further down. The fourth
        // portal gets 0x8003, for example.
        p->flags.sectorIndex = static_cast<std::uint16_t>(portals.GetNum() | kBorderBit);
        mat->alphaFunc = 2;
        auto* bp = new zCBuildPortal;
        bp->portalPoly = p;
        auto* r = new zCPolygon;
        const int n = p->polyNumVert;
        r->AllocVerts(n);
        for (int j = 0; j < n; ++j) {
            // The twin uses the same vertex objects in opposite order, so a quad 0, 1, 2, 3
            // becomes 3, 2, 1, 0 and its normal points the other way. Feature data is copied by
            // value from the matching corner.
            r->vertex[j] = p->vertex[n - 1 - j];
            if (p->feature && p->feature[n - 1 - j]) *r->feature[j] = *p->feature[n - 1 - j];
        }
        r->SetMaterial(mat);
        r->flags.portalType = p->flags.portalType;
        r->flags.sectorIndex = kNoSector;
        r->CalcNormal();
        levelMesh->AddPoly(r);
        bp->portalPolyBack = r;
        portals.InsertEnd(bp);
        portalPolys.InsertEnd(p);
        portalPolys.InsertEnd(r);
    }
    zERR_MESSAGE(5, 0, "D: BSP: numIndoorPortals: " + zSTRING(portals.GetNum()));
}

// Needs the finished leafs and the portals from PreprocessIndoorPortals. Returns 1 on success or
// when there are no portals, and 0 after a failure, with sectorList emptied.
int zCBspTree::PostprocessIndoorPortals(zCArray<zCBuildPortal*>& portals) {
    if (portals.GetNum() == 0) return 1;
    zERR_MESSAGE(3, zERR_BEGIN, "D: BSP: Autoportalizing indoor BSP..");
    const int numPortals = portals.GetNum();

    // Border polygons.
    for (int i = 0; i < numPortals; ++i) {
        zCBuildPortal* bp = portals[i];
        zCPolygon** nb = nullptr;
        int numNb = 0;
        GetPolyNeighbours(bp->portalPoly, nb, numNb);
        const std::vector<zCPolygon*> neighbours(nb, nb + numNb);
        for (zCPolygon* n : neighbours) {
            if (bp->portalPoly->IsIntersecting(n)) {
                // A polygon touching two doorways keeps the index of the later portal but stays in
                // the borderPolys of both. Bordering portals 2 and 5, it ends up with 0x8005.
                n->flags.sectorIndex = static_cast<std::uint16_t>(i | kBorderBit);
                bp->borderPolys.InsertEnd(n);
                continue;
            }
            for (int v = 0; v < bp->portalPoly->polyNumVert; ++v)
                if (n->VertPartOfPoly(bp->portalPoly->vertex[v])) {
                    n->flags.sectorIndex = static_cast<std::uint16_t>(i | kBorderBit);
                    bp->borderPolys.InsertEnd(n);
                }
        }
    }

    // Flood from every portal.
    for (int bi = 0; bi < numPortals; ++bi) {
        zCBuildPortal* b = portals[bi];
        std::vector<zCPolygon*> work(b->borderPolys.begin(), b->borderPolys.end());
        // Runs parallel to work, so both must be changed together. -1 marks a border polygon,
        // which touches both sides of the doorway and has no side of its own yet.
        std::vector<int> sides(work.size(), -1);
        while (!work.empty()) {
            zCPolygon* z = work.front();
            const int m = sides.front();
            work.front() = work.back();
            work.pop_back();
            sides.front() = sides.back();
            sides.pop_back();
            zCPolygon** nb = nullptr;
            int numNb = 0;
            GetPolyNeighbours(z, nb, numNb);
            const int nv = z->polyNumVert;
            for (int e = 0; e < nv; ++e) {
                zCVertex* v0 = z->vertex[e];
                zCVertex* v1 = z->vertex[(e + 1) % nv];
                int found = -1;
                for (int k = 0; k < numNb; ++k) {
                    zCPolygon* q = nb[k];
                    // Neighbours with consistent winding run along a shared edge in opposite
                    // directions, hence v1 before v0. Index 0 means a flood has already taken the
                    // polygon.
                    if (q != z && q->flags.sectorIndex != 0 && q->EdgePartOfPoly(v1, v0)) {
                        found = k;
                        break;
                    }
                }
                if (found < 0) continue;
                zCPolygon* n = nb[found];
                // The side is decided once, on the step away from the doorway, and then inherited.
                // Further out the portal's plane says nothing reliable, since a room can bend
                // round behind it.
                const int v = m >= 0 ? m : SideOf(b->portalPoly, v1->position, n);
                if (n->flags.sectorIndex == kNoSector || !(n->flags.sectorIndex & kBorderBit)) {
                    b->polyBucket[v].InsertEnd(n);
                    // Closes the polygon to the floods of all portals, so it lands in exactly one
                    // bucket. Other portals of the same room are tied in through portalBucket
                    // instead.
                    n->flags.sectorIndex = 0;
                    work.push_back(n);
                    sides.push_back(v);
                } else {
                    // Border polygons of other portals are not queued, so the flood stops at their
                    // doorways and cannot leak into the next room. Reaching one shows that both
                    // portals bound this room, and each is recorded on the proper side of the
                    // other.
                    const int wi = n->flags.sectorIndex & 0x7FFF;
                    if (n->flags.sectorIndex != z->flags.sectorIndex && wi != bi && wi < numPortals) {
                        zCBuildPortal* w = portals[wi];
                        const int s = SideOf(w->portalPoly, v1->position, z);
                        if (!b->portalBucket[v].IsInList(w)) b->portalBucket[v].InsertEnd(w);
                        if (!w->portalBucket[s].IsInList(b)) w->portalBucket[s].InsertEnd(b);
                    }
                }
                // Uses up the neighbour for the remaining edges of z. The list is collected afresh
                // for the next polygon.
                nb[found] = nb[--numNb];
            }
        }
        zERR_MESSAGE(5, 0,
                     "D: BSP: portal#" + zSTRING(bi) + ", numVert: " + zSTRING(b->portalPoly->polyNumVert) +
                         ", borderPolys: " + zSTRING(b->borderPolys.GetNum()) + ", polyBucket: " +
                         zSTRING(b->polyBucket[0].GetNum()) + "/" + zSTRING(b->polyBucket[1].GetNum()) +
                         ", portalBucket: " + zSTRING(b->portalBucket[0].GetNum()) + "/" +
                         zSTRING(b->portalBucket[1].GetNum()) + ", " +
                         b->portalPoly->GetCenter().GetString());
    }

    // The two conditions below ended the program once; they now fail this compile only.
    auto fail = [this](const char* what) {
        zERR_FAULT(zSTRING("D: zBSP(zCBspTree::PostprocessIndoorPortals): ") + what);
        for (zCBspSector* s : sectorList)
            delete s;
        sectorList.EmptyList();
        zERR_MESSAGE(3, zERR_END, "");
        return 0;
    };
    // Sector indices are positions in sectorList, so numbering has to start from an empty list.
    if (sectorList.GetNum() != 0) return fail("sectorList.GetNum()==0");

    std::vector<char> visited(static_cast<std::size_t>(numLeafs), 0);
    for (int ui = 0; ui < numPortals; ++ui) {
        zCBuildPortal* u = portals[ui];
        for (int j = 0; j < 2; ++j) {
            // Already set when an earlier portal of the same room made the sector and passed it on
            // through the links.
            if (u->sector[j]) continue;
            auto* sector = new zCBspSector;
            u->sector[j] = sector;
            sector->sectorIndex = sectorList.GetNum();
            sectorList.InsertEnd(sector);
            sector->sectorPortals.InsertEnd(j == 0 ? u->portalPoly : u->portalPolyBack);
            for (zCPolygon* p : u->polyBucket[j])
                p->flags.sectorIndex = static_cast<std::uint16_t>(sector->sectorIndex);
            for (zCBuildPortal* w : u->portalBucket[j]) {
                int k = 0;
                // Finds which side of w faces this room. Links are entered on both portals at
                // once, so finding none means the buckets are inconsistent.
                while (k < 2 && !w->portalBucket[k].IsInList(u))
                    ++k;
                if (k >= 2) return fail("l<2");
                w->sector[k] = sector;
                zCPolygon* wp = k == 0 ? w->portalPoly : w->portalPolyBack;
                if (!sector->sectorPortals.IsInList(wp)) sector->sectorPortals.InsertEnd(wp);
            }
        }
        // Each portal polygon carries the sector behind it: sector[1] for the original and
        // sector[0] for its twin, whose normal is reversed. The choice for empty leafs below
        // relies on this.
        u->portalPoly->flags.sectorIndex = static_cast<std::uint16_t>(u->sector[1]->sectorIndex);
        u->portalPolyBack->flags.sectorIndex = static_cast<std::uint16_t>(u->sector[0]->sectorIndex);
        for (int j = 0; j < 2; ++j) {
            zCBspSector* z = u->sector[j];
            // A sector shared by several portals gets its leafs from the first of them only.
            if (z->sectorNodes.GetNum() > 0) continue;
            // Cleared for each sector, as a leaf at a doorway may belong to the sectors on both
            // sides; within one sector it prevents double entries.
            std::fill(visited.begin(), visited.end(), 0);
            std::vector<zCPolygon*> gathered(u->polyBucket[j].begin(), u->polyBucket[j].end());
            for (int side = 0; side < 2; ++side)
                for (zCBuildPortal* w : u->portalBucket[side])
                    if (w->sector[0] == z || w->sector[1] == z)
                        gathered.insert(gathered.end(), w->borderPolys.begin(), w->borderPolys.end());
            // The polygons around the doorway touch both rooms, so they count for either side.
            gathered.insert(gathered.end(), u->borderPolys.begin(), u->borderPolys.end());
            gathered.push_back(u->portalPoly);
            gathered.push_back(u->portalPolyBack);
            for (zCPolygon* g : gathered)
                for (int li = 0; li < numLeafs; ++li) {
                    if (visited[static_cast<std::size_t>(li)]) continue;
                    const zCBspLeaf& leaf = leafs[li];
                    for (int k = 0; k < leaf.numPolys; ++k)
                        if (leaf.polyList[k] == g) {
                            z->sectorNodes.InsertEnd(&leafs[li]);
                            visited[static_cast<std::size_t>(li)] = 1;
                            break;
                        }
                }
        }
    }

    // Leafs without level polygons.
    zERR_MESSAGE(5, 0, "D: BSP: INDOOR: associating emptyLeafs to sectors");
    int assocs = 0;
    const int flags = zRAYFLAG_NO_VOBS | zRAYFLAG_NEAREST_POLY | zRAYFLAG_TEST_PORTALS | zRAYFLAG_TWO_SIDED;
    for (int li = 0; li < numLeafs; ++li) {
        zCBspLeaf& leaf = leafs[li];
        bool empty = true;
        // A leaf holding nothing but portals still counts as empty.
        for (int k = 0; k < leaf.numPolys && empty; ++k)
            if (leaf.polyList[k] && leaf.polyList[k]->flags.portalType == 0) empty = false;
        if (!empty) continue;
        const zVEC3 c = leaf.bbox3D.GetCenter();
        zVEC3 hit;
        zCPolygon* h = nullptr;
        zVEC3 dir(0, -500000.0f, 0);
        // A portal below gives no floor to go by, so the ray is repeated upwards to look for a
        // ceiling.
        if (TraceRay(c, c + dir, flags, hit, h, nullptr) && h && h->flags.portalType != 0) {
            dir = zVEC3(0, 500000.0f, 0);
            h = nullptr;
            TraceRay(c, c + dir, flags, hit, h, nullptr);
        }
        // A positive product means the ray met the polygon from behind, so the leaf is skipped.
        // Going down, a floor with normal (0, 1, 0) gives -500000 and is accepted. The kNoSector
        // test must come before the border bit is examined.
        if (!h || dir * h->GetPlane().normal > 0 || h->flags.sectorIndex == kNoSector) continue;
        if (h->flags.portalType != 0) {
            zERR_FAULT("D: BSP: INDOOR: downRay hits Portal !");
            continue;
        }
        int index = h->flags.sectorIndex;
        if (index & kBorderBit) {
            const int k = index & 0x7FFF;
            if (2 * k + 1 >= portalPolys.GetNum()) continue;
            zCPolygon* pp = portalPolys[2 * k];
            // A border polygon belongs to no single room, so the leaf's centre decides. For 0x8003
            // the pair is portalPolys[6] and [7]: a centre behind the portal takes the index of
            // [6], otherwise that of [7].
            index = Behind(pp, c) ? pp->flags.sectorIndex : portalPolys[2 * k + 1]->flags.sectorIndex;
        }
        if (index >= 0 && index < sectorList.GetNum()) {
            zCBspSector* s = sectorList[index];
            if (!s->sectorNodes.IsInList(&leaf)) s->sectorNodes.InsertEnd(&leaf);
        }
        ++assocs;
    }
    zERR_MESSAGE(5, 0, "D: BSP: INDOOR: emptyLeafs, numAssocs; " + zSTRING(assocs));
    zERR_MESSAGE(3, zERR_END, "D: BSP: numIndoorSectors: " + zSTRING(sectorList.GetNum()));
    return 1;
}

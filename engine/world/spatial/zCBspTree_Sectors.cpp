// Outdoor sectors from portal materials: "P:A_B" puts a portal into sector A (or, for "P:_B",
// into B facing away); from each sector's portals a flood over shared edges gives every polygon
// of the room an "S:" copy of its material named after the sector. Ghost occluders are marked
// before the final build.

#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/world/spatial/zCBspTree.h"

#include <string>

namespace {

std::string MatName(const zCPolygon* p) {
    return p->GetMaterial() ? std::string(p->GetMaterial()->GetName().View()) : std::string();
}

bool IsPortalMat(const zCPolygon* p) {
    return p->GetMaterial() && p->GetMaterial()->IsPortalMaterial();
}

// Polygon hit by the builder's ray test (only a reported polygon counts).
zCPolygon* Trace(zCCBspTree& tree, const zVEC3& a, const zVEC3& b, zVEC3* hit = nullptr) {
    zCPolygon* poly = nullptr;
    tree.rootNode.TraceRay(a, b, poly, hit);
    return poly;
}

bool Listed(const zCArray<zCPolygon*>& list, const zCPolygon* p) {
    return list.IsInList(const_cast<zCPolygon*>(p));
}

} // namespace

zCBspSector* zCCBspTree::GetBspSectorByName(const zSTRING& name) const {
    if (name.IsEmpty()) return nullptr;
    for (zCBspSector* s : sectorList)
        if (s->sectorName.View() == name.View()) return s;
    return nullptr;
}

void zCCBspTree::GetPolyNeighbours(zCPolygon* poly, zCPolygon**& out, int& count) {
    zTBBox3D box = poly->GetBBox3D();
    box.Scale(1.1f);
    rootNode.CollectPolysInBBox3D(box, out, count);
    for (int i = 0; i < count; ++i) {
        zCPolygon* p = out[i];
        // Drops the polygon itself and those a sector already owns. Portals stay although they
        // carry sectorPoly, because the flood has to see them to stop at them.
        if (p == poly || (p->flags.sectorPoly && p->flags.portalType == 0)) {
            // The last entry fills the gap and i steps back to look at it too: with 5 entries and
            // i = 2, entry 4 moves to slot 2 and is tested next.
            out[i--] = out[--count];
            continue;
        }
        // A polygon listed twice would look like two neighbours on one edge, and the flood does
        // not cross such an edge.
        for (int k = i + 1; k < count; ++k)
            if (out[k] == p) out[k--] = out[--count];
    }
}

// CreateBspSectors clears ghostOccluder and portalType on every polygon of the mesh, so marks set
// before it runs would be lost.
void zCCBspTree::MarkGhostOccluder() {
    int count = 0;
    if (mesh->IsPacked()) mesh->ArraysToLists();
    for (int i = 0; i < mesh->numPoly; ++i) {
        zCPolygon* p = mesh->polyList[i];
        p->flags.ghostOccluder = 0;
        if (MatName(p).find("GHOSTOCCLUDER") == std::string::npos) continue;
        p->flags.portalType = 1;
        p->flags.occluder = 1;
        p->flags.ghostOccluder = 1;
        // The texture belongs to the material, so every polygon that shares the material loses it.
        if (p->GetMaterial()->GetTexture()) p->GetMaterial()->SetTexture(static_cast<zCTexture*>(nullptr));
        ++count;
    }
    zERR_MESSAGE(3, 0, "D: BSP: Num GhostOccluder: " + zSTRING(count));
}

// Works in two passes over a tree that can already trace rays: the first sorts the portals into
// sectors, the second finds start polygons for each sector and floods from them. Returns 0 when
// some sector has only portals that face away.
int zCCBspTree::CreateBspSectors() {
    std::string filter;
    bool skip = false;
    if (zoptions) {
        // ZSECTOR limits the run to materials that contain the given text after "P:". The value A
        // matches "P:A_B" and also "P:AB_C", but not "PN:A_B".
        if (zoptions->Parm("ZSECTOR")) filter = "P:" + std::string(zoptions->ParmValue("ZSECTOR").View());
        skip = zoptions->Parm("ZSKIPSECTORS") != 0;
    }
    sectorList.EmptyList();
    int numSmall = 0, numBig = 0, numPN = 0;
    if (mesh->IsPacked()) mesh->ArraysToLists();
    for (int i = 0; i < mesh->numPoly; ++i) {
        zCPolygon* p = mesh->polyList[i];
        // Cleared before the filter and ZSKIPSECTORS are looked at, so polygons passed over keep
        // no marks from an earlier run.
        p->flags.sectorPoly = 0;
        p->flags.portalType = 0;
        p->flags.ghostOccluder = 0;
        const std::string name = MatName(p);
        if (!filter.empty() && name.find(filter) == std::string::npos) continue;
        if (!IsPortalMat(p) || skip) continue;
        p->flags.sectorPoly = 1;
        // "P:A_B" gives a = "A" and b = "B"; "P:_B" gives an empty a. Without an underscore b
        // keeps the prefix, but b is used only when a is empty.
        std::string a = name, b = name;
        if (const auto c = a.find(':'); c != std::string::npos) a = a.substr(c + 1);
        if (const auto u = a.find('_'); u != std::string::npos) a = a.substr(0, u);
        if (const auto u = b.find('_'); u != std::string::npos) b = b.substr(u + 1);
        const bool pn = name.find("PN:") != std::string::npos;
        if (pn) {
            p->flags.portalType = 3;
            ++numPN;
        } else if (p->GetArea() > 485000.0f || p->GetLongestEdgeLen() > 500.0f) {
            // One limit is enough: a strip 600 long and 10 wide is type 2 through its edge, while
            // a 400 by 400 square, with area 160000, stays type 1. PN portals never get here.
            p->flags.portalType = 2;
            ++numBig;
        } else {
            p->flags.portalType = 1;
            ++numSmall;
        }
        // Each portal joins one sector only: "P:A_B" adds nothing to B, which needs a portal that
        // names it first or after an empty first part.
        std::string sectorName;
        if (!a.empty()) {
            sectorName = a;
            p->flags.portalFacesAway = 0;
        } else {
            sectorName = b;
            p->flags.portalFacesAway = 1;
        }
        zCBspSector* sector = GetBspSectorByName(zSTRING(sectorName));
        if (!sector) {
            sector = new zCBspSector;
            sector->sectorName = zSTRING(sectorName);
            sectorList.InsertEnd(sector);
        }
        sector->sectorPortals.InsertEnd(p);
        if (!sector->hasPNPortal && pn) sector->hasPNPortal = 1;
    }
    zERR_MESSAGE(3, 0,
                 "D: BSP: numPortalTypes: " + zSTRING(numSmall) + ", " + zSTRING(numBig) + ", " +
                     zSTRING(numPN));
    zERR_MESSAGE(3, 0, "D: BSP: Creating BSP Sectors: " + zSTRING(sectorList.GetNum()));

    int ok = 1;
    zCArray<zCPolygon*> work;
    for (int si = 0; si < sectorList.GetNum(); ++si) {
        zCBspSector* sector = sectorList[si];
        sector->sectorIndex = si;
        work.EmptyList();
        zERR_MESSAGE(3, 0,
                     "D: BSP: Sector#: " + zSTRING(si) + ", \"" + sector->sectorName +
                         "\", portals: " + zSTRING(sector->sectorPortals.GetNum()));
        zVEC3 centre(0, 0, 0);
        for (zCPolygon* portal : sector->sectorPortals)
            centre += portal->GetCenter();
        if (sector->sectorPortals.GetNum() > 0) centre /= static_cast<float>(sector->sectorPortals.GetNum());
        sector->sectorCenter = centre;

        zCPolygon* start = nullptr;
        for (zCPolygon* portal : sector->sectorPortals)
            if (!portal->flags.portalFacesAway) {
                start = portal;
                break;
            }
        if (!start) {
            // The compile cannot go on with a sector that has no side of its own.
            zERR_FAULT("D: zBSP(zCBspTree::CreateBspSectors): Illegal Sector Portals: " + sector->sectorName);
            ok = 0;
            continue;
        }
        const zVEC3 n = start->GetPlane().normal;
        // Five units off the portal along its normal, so that the rays do not start on the portal
        // itself.
        const zVEC3 pos = start->GetCenter() + n * 5.0f;
        const zVEC3 side(n.z, 0, -n.x);
        // side is level and at right angles to n, so dir runs inside the portal's plane; the flip
        // below makes it point downwards. For n = (1, 0, 0) it is (0, -50000, 0). A level portal
        // has n.x = n.z = 0, which makes dir zero and leaves the search to the ray along n.
        zVEC3 dir = (side ^ n) * 50000.0f;
        if (dir.y > 0) dir = -dir;
        bool flood = false;
        if (zCPolygon* h = Trace(*this, pos, pos + dir); h && !Listed(work, h)) work.InsertEnd(h);
        // Only this upward hit sets flood. If the downward ray alone found something, the ray
        // along n must hit too, or the list is emptied and the sector gets no polygons.
        if (zCPolygon* h = Trace(*this, pos, pos - dir); h && !Listed(work, h)) {
            work.InsertEnd(h);
            flood = true;
        }
        if (!flood) {
            if (zCPolygon* h = Trace(*this, pos, pos + n * 50000.0f)) {
                if (!Listed(work, h)) work.InsertEnd(h);
                flood = true;
            } else {
                zERR_WARNING(
                    "D: zBSP(zCBspTree::CreateBspSectors):  No startPoly found, Illegal Sector Portals: " +
                    sector->sectorName);
                zERR_MESSAGE(3, 0, "D: start: " + pos.GetString() + ", dir: " + (n * 50000.0f).GetString());
                work.EmptyList();
                continue;
            }
        }
        if (sector->hasPNPortal) {
            for (zCPolygon* pi : sector->sectorPortals) {
                if (pi->flags.portalFacesAway) continue;
                for (zCPolygon* pj : sector->sectorPortals) {
                    if (pj == pi || pj->flags.portalFacesAway) continue;
                    for (int va = 0; va < pi->polyNumVert; ++va)
                        for (int vb = 0; vb < pj->polyNumVert; ++vb) {
                            if (pi->vertex[va] == pj->vertex[vb]) continue;
                            const zVEC3 a = pi->vertex[va]->position, b = pj->vertex[vb]->position;
                            const zVEC3 pa = a + (centre - a) * 0.05f, pb = b + (centre - b) * 0.05f;
                            const zVEC3 d = pb - pa, end = pa + d * 0.9f;
                            const float len2 = d.Length2();
                            if (len2 <= 0) continue;
                            float t = 0.1f;
                            for (;;) {
                                zVEC3 hit;
                                zCPolygon* h = Trace(*this, pa + d * t, end, &hit);
                                if (!h || IsPortalMat(h)) break;
                                if (!Listed(work, h)) work.InsertEnd(h);
                                const float r = (hit - pa).Length2() / len2;
                                if (r >= 0.8f) break;
                                // t grows by at least 0.03 a pass, so one pair of corners costs at
                                // most 27 rays on the way from 0.1 to 0.9.
                                t = std::max(t + 0.03f, r + 0.03f);
                                if (t > 0.9f) break;
                            }
                        }
                }
            }
        }
        const std::string sname(sector->sectorName.View());
        while (work.GetNum() > 0) {
            zCPolygon* w = work[0];
            work.RemoveIndex(0);
            // A portal or finished polygon keeps its material, but its neighbours are still
            // searched.
            if (!w->flags.sectorPoly) {
                const zSTRING newName = zSTRING("S:" + sname + "_" + MatName(w));
                // Looked up first so that polygons with the same source material share one copy
                // per sector: STONE in sector A becomes "S:A_STONE" once.
                zCMaterial* mat = zCMaterial::SearchName(newName);
                bool made = false;
                if (!mat && w->GetMaterial()) {
                    mat = new zCMaterial(*w->GetMaterial());
                    mat->SetObjectName(newName);
                    made = true;
                }
                // A copy from an earlier run may still name that run's sector.
                if (mat) mat->bspSectorFront = mat->bspSectorBack = sector;
                if (mat && mat != w->GetMaterial()) w->SetMaterial(mat);
                // The polygons hold the copy; the name keeps it findable for a second run.
                if (made) mat->Release();
                w->flags.sectorPoly = 1;
            }
            zCPolygon** nb = nullptr;
            int numNb = 0;
            GetPolyNeighbours(w, nb, numNb);
            const int nv = w->polyNumVert;
            for (int e = 0; e < nv; ++e) {
                zCVertex* v0 = w->vertex[e];
                zCVertex* v1 = w->vertex[(e + 1) % nv];
                int found = -1, numFound = 0;
                bool portalStop = false;
                for (int k = 0; k < numNb; ++k) {
                    zCPolygon* q = nb[k];
                    // The corners are swapped because two polygons with the same winding run along
                    // a shared edge in opposite directions.
                    if (q == w || !q->EdgePartOfPoly(v1, v0)) continue;
                    if (numFound == 0 && q->flags.portalType != 0) {
                        portalStop = true;
                        break;
                    }
                    if (++numFound == 1)
                        found = k;
                    else
                        break;
                }
                // The flood crosses an edge only when exactly one open neighbour lies there. A
                // portal met first closes the edge, and two candidates leave it undecided.
                if (portalStop || numFound != 1) continue;
                zCPolygon* q = nb[found];
                // Keeps a polygon from being queued twice, which is also why the queue runs empty
                // in the end.
                bool take = !q->flags.sectorPoly && !Listed(work, q);
                if (take && sector->hasPNPortal) {
                    const zVEC3 mw = w->GetCenter() + w->GetPlane().normal * 5.0f;
                    const zVEC3 me = q->GetCenter() + q->GetPlane().normal * 5.0f;
                    const zVEC3 d = me - mw;
                    // Tests the middle 80 percent of the line between two points 5 units above
                    // both polygons. A portal hit there means that q lies behind it, so q is left
                    // out.
                    zCPolygon* h = Trace(*this, mw + d * 0.1f, mw + d * 0.1f + d * 0.8f);
                    if (h && IsPortalMat(h)) take = false;
                }
                if (take) work.InsertEnd(q);
                nb[found] = nb[--numNb];
            }
        }
    }
    return ok;
}

// The construction tree: axis-aligned cells, straddling polygons listed in every cell they reach,
// and the box and ray queries the sector creation uses.

#include "engine/world/spatial/zCBspTree.h"

#include "engine/base/zError.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"

#include <cmath>
#include <cstdio>

// Builds a binary space tree over the polygons of a mesh and answers box and ray queries on it.
// The tree's BuildTree lists every mesh polygon in the root, and the node's BuildTree then picks a
// plane, moves the polygons into the children and recurses. Nodes read their settings and mesh
// through s_currentBuildTree, so only one build can run at a time. Bounding boxes are computed
// after the recursion, and merging outdoor leaves depends on them. Queries hand results back
// through file-wide variables, so a later query overwrites an earlier one's.
int zCCBspTree::s_numSplits = 0;
int zCCBspTree::s_numNodesVisited = 0;
int zCCBspTree::s_numPortalLeafs = 0;
zCCBspTree* zCCBspTree::s_currentBuildTree = nullptr;

namespace {

constexpr float kFloatMax = 3.4028235e38f;

zTBBox3D EmptyBox() {
    zTBBox3D b;
    // Starts inside out, so the first vertex sets both limits on each axis. A node without usable
    // polygons keeps this inverted box.
    b.mins = zVEC3(kFloatMax, kFloatMax, kFloatMax);
    b.maxs = zVEC3(-kFloatMax, -kFloatMax, -kFloatMax);
    return b;
}

void AddPolyToBox(zTBBox3D& box, const zCPolygon* p) {
    // Ghost occluders stay in the lists but do not enlarge any box.
    if (!p || p->flags.ghostOccluder) return;
    for (int i = 0; i < p->polyNumVert; ++i) {
        const zVEC3& v = p->vertex[i]->position;
        for (int a = 0; a < 3; ++a) {
            if (v[a] < box.mins[a]) box.mins[a] = v[a];
            // Not an else branch: with the inverted start box, the first vertex must set the
            // minimum and the maximum alike.
            if (v[a] > box.maxs[a]) box.maxs[a] = v[a];
        }
    }
}

// The split axis of an axis plane: the first of x, y, z that is above 0.
int PlaneAxis(const zTPlane& p) {
    if (p.normal.x > 0) return 0;
    if (p.normal.y > 0) return 1;
    return 2;
}

// The cell of a child of parent: the parent's cell halved on the parent's axis.
zTBBox3D ChildCell(const zCCBspNode& parent, bool isFront) {
    zTBBox3D cell = parent.cellBBox3D;
    const int a = PlaneAxis(parent.plane);
    // The same midpoint that SelectPlaneOctree uses for its plane, so cell and plane agree: a
    // parent cell from 0 to 100 gives the back child 0 to 50 and the front child 50 to 100.
    const float mid = (cell.mins[a] + cell.maxs[a]) * 0.5f;
    if (isFront)
        cell.mins[a] = mid;
    else
        cell.maxs[a] = mid;
    return cell;
}

std::string G4(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", static_cast<double>(v));
    return buf;
}

std::string G1(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1g", static_cast<double>(v));
    return buf;
}

// The shared result of builder polygon collections.
zCArray<zCPolygon*>& SharedPolys() {
    static zCArray<zCPolygon*> list;
    return list;
}

// Written by the leaf case of RayIntersectionOctree and picked up by TraceRay, which clears it
// first.
zCPolygon* s_traceFoundPoly = nullptr;

} // namespace

// ---- nodes ---------------------------------------------------------------------------------

zCCBspNode::~zCCBspNode() {
    polyList.DeleteList();
    delete front;
    delete back;
}

zCCBspNode* zCCBspNode::CreateFront() {
    // An existing child is kept, so callers may ask for it before every insertion.
    if (!front) front = new zCCBspNode(this);
    return front;
}

zCCBspNode* zCCBspNode::CreateBack() {
    if (!back) back = new zCCBspNode(this);
    return back;
}

void zCCBspNode::AddPoly(zCPolygon* poly) {
    auto* e = new zTPolyNode;
    e->poly = poly;
    polyList.Insert(e);
}

// Moves the list element itself, so its onSplitPlane and insideCell values travel with it. The
// element must be in this node's list.
void zCCBspNode::PushPolyFront(zTPolyNode* element) {
    CreateFront();
    polyList.Remove(element);
    front->polyList.Insert(element);
}

void zCCBspNode::RemovePoly(zCPolygon* poly) {
    for (zTPolyNode* e = polyList.head; e; e = e->next)
        if (e->poly == poly) {
            polyList.Delete(e);
            return;
        }
}

// Tests each vertex against the planes of all ancestors, not the node's own. The pair cur and p
// tells which side the path took. Within 0.001 of a plane a vertex counts for both sides, and the
// root contains everything.
int zCCBspNode::DoesNodeContainPoly(const zCPolygon* poly) const {
    for (int i = 0; i < poly->polyNumVert; ++i) {
        const zVEC3& v = poly->vertex[i]->position;
        const zCCBspNode* cur = this;
        for (const zCCBspNode* p = parent; p; cur = p, p = p->parent) {
            const float d = p->plane.GetDistanceToPlane(v);
            if (cur == p->back && d > 0.001f) return 0;
            if (cur == p->front && d < -0.001f) return 0;
        }
    }
    return 1;
}

void zCCBspNode::SelectPlaneOctree(const zCCBspTree& tree, zTPlane& out, int /*depth*/) {
    // Needs the parent's plane, which BuildTree stores before it recurses.
    if (parent) cellBBox3D = ChildCell(*parent, parent->front == this);
    const float dx = cellBBox3D.maxs.x - cellBBox3D.mins.x;
    const float dy = cellBBox3D.maxs.y - cellBBox3D.mins.y;
    const float dz = cellBBox3D.maxs.z - cellBBox3D.mins.z;
    int axis;
    // Strategy 0 never cuts on y, so its cells keep their full height: a cell of 100 by 900 by 200
    // is cut on z. Strategy 1 would cut the same cell on y, its longest side.
    if (tree.splitStrategy == 0)
        axis = dx <= dz ? 2 : 0;
    else if (dx > dy && dx > dz)
        axis = 0;
    else if (dz >= std::max(dx, dy))
        axis = 2;
    else
        axis = 1;
    out.normal = zVEC3(axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f);
    out.distance = (cellBBox3D.mins[axis] + cellBBox3D.maxs[axis]) * 0.5f;
}

// Tries the planes of polygons not yet used as splitters and keeps the one with the lowest score.
// When no candidate is left, node comes back null and out is untouched, which BuildTree takes as
// the sign for a leaf.
void zCCBspNode::SelectPlane(zTPlane& out, zTPolyNode*& node, int& flag) {
    const zCCBspTree& tree = *zCCBspTree::s_currentBuildTree;
    flag = 1;
    node = nullptr;
    std::vector<zTPolyNode*> cand;
    for (zTPolyNode* e = polyList.head; e; e = e->next)
        if (!e->onSplitPlane) cand.push_back(e);
    const int n = static_cast<int>(cand.size());
    int step = 1;
    if (n > 0) {
        const float denom = static_cast<float>(n) * tree.candidateFraction;
        // The step is about 1 / candidateFraction: 100 candidates at 0.25 give a step of 4, so
        // every fourth plane is tried. Each is still scored against all candidates.
        step = denom > 0 ? static_cast<int>(static_cast<float>(n) / denom) : n;
        if (step < 1) step = 1;
    }
    float best = kFloatMax;
    zTPolyNode* bestNode = nullptr;
    for (int c = 0; c < n; c += step) {
        const zTPlane& pl = cand[static_cast<std::size_t>(c)]->poly->GetPlane();
        int fr = 0, bk = 0, on = 0, sp = 0;
        for (int k = 0; k < n; ++k) {
            if (k == c) continue;
            switch (cand[static_cast<std::size_t>(k)]->poly->ClassifyPlane(pl)) {
            case zPLANE_INFRONT:
                ++fr;
                break;
            case zPLANE_BEHIND:
                ++bk;
                break;
            case zPLANE_ONPLANE:
                ++on;
                break;
            default:
                ++sp;
                break;
            }
        }
        if (sp) flag = 0;
        const float fn = static_cast<float>(n);
        // Uneven sides, cut polygons and coplanar ones all raise the score. With weights 0.6, 0.2
        // and 0.2, ten candidates with 6 in front, 2 behind and 1 spanning score 0.24 + 0.02 =
        // 0.26.
        const float score = std::fabs(static_cast<float>(fr - bk)) / fn * tree.weightBalance +
                            static_cast<float>(sp) / fn * tree.weightSplit +
                            static_cast<float>(on) / fn * tree.weightPlanar;
        // No later plane can beat zero, so the search ends. A single candidate lands here at once.
        if (score == 0) {
            bestNode = cand[static_cast<std::size_t>(c)];
            break;
        }
        if (score < best) {
            best = score;
            bestNode = cand[static_cast<std::size_t>(c)];
        }
    }
    node = bestNode;
    if (node) out = node->poly->GetPlane();
}

// Cuts the segment down to this node's cell by walking up the ancestors, then compares the rest
// with the node's own plane. Gives -1 when the segment lies outside the cell, 0 for front, 1 for
// back and 3 for both. The end points are copies, so the clipping stays local.
int zCCBspNode::ClassifyRayToNode(zVEC3 a, zVEC3 b) const {
    const zCCBspNode* cur = this;
    for (const zCCBspNode* p = parent; p; cur = p, p = p->parent) {
        const float da = p->plane.GetDistanceToPlane(a);
        const float db = p->plane.GetDistanceToPlane(b);
        if (da >= 0 && db >= 0) {
            if (cur == p->back) return -1;
        } else if (da < 0 && db < 0) {
            if (cur == p->front) return -1;
        } else {
            const zVEC3 dir = b - a;
            const float div = p->plane.normal * dir;
            if (div == 0) continue;
            const float t = (p->plane.distance - p->plane.normal * a) / div;
            if (t < 0 || t > 1) continue;
            const zVEC3 h = a + dir * t;
            // The end on the wrong side moves to the crossing point. Below the back child of a
            // plane at x = 50, a segment from x = 20 to 80 has t = 0.5 and is cut to 20..50.
            if (cur == p->back) {
                if (da >= 0)
                    a = h;
                else
                    b = h;
            } else {
                if (da < 0)
                    a = h;
                else
                    b = h;
            }
        }
    }
    // The node's plane must already be set here; BuildTree stores it before it sorts any polygon.
    const float da = plane.GetDistanceToPlane(a);
    const float db = plane.GetDistanceToPlane(b);
    if (da >= 0 && db >= 0) return 0;
    if (da < 0 && db < 0) return 1;
    return 3;
}

int zCCBspNode::ClassifyPolyToNode2(const zCPolygon* poly) const {
    const zVEC3 normal = poly->GetPlane().normal;
    // The edges are tested half a unit off the surface, so a polygon lying exactly in a cell wall
    // is judged on the side it faces.
    const zVEC3 half = normal * 0.5f;
    bool f = false, b = false;
    const int n = poly->polyNumVert;
    for (int i = 0; i < n; ++i) {
        const zVEC3 a = poly->vertex[i]->position + half;
        const zVEC3 c = poly->vertex[(i + 1) % n]->position + half;
        const int r = ClassifyRayToNode(a, c);
        if (r == 3) return 3;
        if (r == 0) f = true;
        if (r == 1) b = true;
        if (f && b) return 3;
    }
    // A polygon larger than the cell can have every edge outside it. Lines from 16 points per edge
    // to a point above the centre also probe the interior; s = 4 starts a quarter of the way
    // along.
    const zVEC3 centre = poly->GetCenter() + normal;
    for (int i = 0; i < n; ++i) {
        const zVEC3& v0 = poly->vertex[i]->position;
        const zVEC3& v1 = poly->vertex[(i + 1) % n]->position;
        for (int s = 0; s < 16; ++s) {
            const float t = static_cast<float>(s) / 16.0f;
            const int r = ClassifyRayToNode(v0 + (v1 - v0) * t, centre);
            if (r == 3) return 3;
            if (r == 0) f = true;
            if (r == 1) b = true;
            if (f && b) return 3;
        }
    }
    if (b && !f) return 1;
    // Also the answer when no test line reached the cell, so such a polygon goes to the front.
    return 0;
}

// Either returns early, leaving the node a leaf, or fixes a plane, sorts the polygons into the
// children and recurses. s_currentBuildTree must be set. An empty node under strategy 0 or 1
// returns before its cell is computed.
void zCCBspNode::BuildTree(int depth) {
    zCCBspTree& tree = *zCCBspTree::s_currentBuildTree;
    zTPlane chosen;
    if (tree.splitStrategy == 0 || tree.splitStrategy == 1) {
        if (polyList.GetNum() == 0) return;
        if (depth == 0) {
            bbox3D = EmptyBox();
            for (zTPolyNode* e = polyList.head; e; e = e->next)
                AddPolyToBox(bbox3D, e->poly);
            // The root has no parent to derive a cell from, so its cell is the box around its
            // polygons; all deeper cells come from halving it.
            cellBBox3D = bbox3D;
            for (zTPolyNode* e = polyList.head; e; e = e->next)
                e->onSplitPlane = 1;
            SelectPlaneOctree(tree, chosen, depth);
        } else {
            SelectPlaneOctree(tree, chosen, depth);
            const zVEC3 ext = cellBBox3D.maxs - cellBBox3D.mins;
            if (tree.splitStrategy == 1) {
                bbox3D = cellBBox3D;
                // Indoor cells stop at four polygons or below a volume of 125000000, the cube of
                // 500: 400 by 500 by 600 is 120000000 and stays a leaf.
                if (polyList.GetNum() <= 4 || ext.x * ext.y * ext.z < 125000000.0f) return;
                // Both children are made even if one stays empty, so together they cover the whole
                // cell.
                CreateFront();
                CreateBack();
            } else {
                // Only the ground area counts, as this strategy does not cut on y: below 1000 by
                // 1000 the cell is left whole.
                if (ext.x * ext.z < 1000000.0f) return;
                int total = 0, inside = 0;
                for (zTPolyNode* e = polyList.head; e; e = e->next) {
                    if (e->poly->flags.sectorPoly) continue;
                    ++total;
                    if (e->insideCell) ++inside;
                }
                // Stops when under a fifth of the non-sector polygons have never been cut by a
                // plane: 1 of 10 ends here, 3 of 10 goes on. Testing inside first also avoids
                // dividing by a zero total.
                if (inside == 0 || static_cast<float>(inside) / static_cast<float>(total) < 0.2f) return;
            }
        }
    } else {
        zTPolyNode* node = nullptr;
        int flag = 0;
        SelectPlane(chosen, node, flag);
        if (!node) return;
        // The mark keeps the splitter from being chosen again further down, so each level uses up
        // a candidate and the recursion ends.
        node->onSplitPlane = 1;
        PushPolyFront(node);
    }
    plane = chosen;

    zCMesh* mesh = tree.mesh;
    zTPolyNode* next = nullptr;
    for (zTPolyNode* e = polyList.head; e; e = next) {
        // Read in advance, because the body moves the element to another list or deletes it.
        next = e->next;
        zCPolygon* poly = e->poly;
        int cls;
        if (tree.splitStrategy == 2) {
            cls = poly->ClassifyPlaneBSPBuild(plane);
            if (cls > 3) continue;
        } else {
            // These planes are axis-aligned, so one coordinate per vertex is enough. Offsets up to
            // 0.005 count as on the plane: with the plane at x = 50, vertices at 50.004 and 60 put
            // the polygon in front.
            const int a = plane.normal.x != 0 ? 0 : (plane.normal.z != 0 ? 2 : 1);
            bool anyFront = false, anyBack = false;
            for (int i = 0; i < poly->polyNumVert; ++i) {
                const float d = poly->vertex[i]->position[a] - plane.distance;
                if (d > 0.005f)
                    anyFront = true;
                else if (d < -0.005f)
                    anyBack = true;
            }
            cls = !anyFront && !anyBack ? zPLANE_ONPLANE
                  : !anyBack            ? zPLANE_INFRONT
                  : !anyFront           ? zPLANE_BEHIND
                                        : zPLANE_SPANNING;
        }
        switch (cls) {
        case zPLANE_INFRONT:
            PushPolyFront(e);
            break;
        case zPLANE_BEHIND:
            CreateBack();
            polyList.Remove(e);
            back->polyList.Insert(e);
            break;
        case zPLANE_ONPLANE:
            e->onSplitPlane = 1;
            // A coplanar polygon goes to the side its own normal points to, so two facing opposite
            // ways end up in different children.
            if (plane.normal * poly->GetPlane().normal > 0)
                PushPolyFront(e);
            else {
                CreateBack();
                polyList.Remove(e);
                back->polyList.Insert(e);
            }
            break;
        default:
            if (tree.spanningPolyMode == 2) {
                const int side = ClassifyPolyToNode2(poly);
                if (side == 0)
                    PushPolyFront(e);
                else if (side == 1) {
                    CreateBack();
                    polyList.Remove(e);
                    back->polyList.Insert(e);
                } else {
                    // The polygon reaches both halves and is listed in both without being cut.
                    // Clearing insideCell on both entries makes it count against further outdoor
                    // splitting.
                    PushPolyFront(e);
                    CreateBack();
                    auto* twin = new zTPolyNode;
                    twin->poly = poly;
                    twin->onSplitPlane = e->onSplitPlane;
                    twin->insideCell = 0;
                    e->insideCell = 0;
                    back->polyList.Insert(twin);
                }
            } else if (tree.spanningPolyMode == 1) {
                e->insideCell = 0;
                // In this mode the polygon stays whole and is listed once, on the side of its
                // centre; a centre on the plane goes to the back.
                if (plane.GetDistanceToPlane(poly->GetCenter()) > 0.001f)
                    PushPolyFront(e);
                else {
                    CreateBack();
                    polyList.Remove(e);
                    back->polyList.Insert(e);
                }
            } else {
                auto* fp = new zCPolygon;
                auto* bp = new zCPolygon;
                poly->SplitPoly(plane, fp, bp, mesh);
                for (int s = 0; s < 2; ++s) {
                    zCPolygon* piece = s == 0 ? fp : bp;
                    // A piece with fewer than three vertices has no area, so it gets neither a
                    // child entry nor a place in the mesh.
                    if (piece->polyNumVert >= 3) {
                        zCCBspNode* child = s == 0 ? CreateFront() : CreateBack();
                        auto* pe = new zTPolyNode;
                        pe->poly = piece;
                        pe->onSplitPlane = e->onSplitPlane;
                        pe->insideCell = 0;
                        child->polyList.Insert(pe);
                        if (mesh) mesh->AddPoly(piece);
                    } else {
                        delete piece;
                    }
                }
                polyList.Delete(e);
                // The original goes last, after SplitPoly has read it and its list entry is gone.
                if (mesh) mesh->DeletePoly(poly);
                ++zCCBspTree::s_numSplits;
            }
            break;
        }
    }

    // Counts only nodes that were split, since leaves have returned by now. The message appears at
    // every 256th.
    ++zCCBspTree::s_numNodesVisited;
    if ((zCCBspTree::s_numNodesVisited & 0xFF) == 0)
        zERR_MESSAGE(5, 0,
                     "D: BSP: ... still working on building bsp-tree (" +
                         zSTRING(zCCBspTree::s_numNodesVisited) + " nodes)");
    if (front) front->BuildTree(depth + 1);
    if (back) back->BuildTree(depth + 1);
}

void zCCBspNode::CalcBBox3D() {
    bbox3D = EmptyBox();
    // Covers only the polygons listed in this node; CalcSubtreeBBox3D adds those of the children.
    for (zTPolyNode* e = polyList.head; e; e = e->next)
        AddPolyToBox(bbox3D, e->poly);
}

void zCCBspNode::CalcSubtreeBBox3D() {
    // Children come first, because their finished boxes are merged into this one.
    if (front) front->CalcSubtreeBBox3D();
    if (back) back->CalcSubtreeBBox3D();
    CalcBBox3D();
    if (front) bbox3D.CalcGreaterBBox3D(front->bbox3D);
    if (back) bbox3D.CalcGreaterBBox3D(back->bbox3D);
}

void zCCBspNode::CalcSubtreeBBox3DCell() {
    // Runs from the top down, as each cell is derived from the parent's. It also fills the cells
    // of empty leaves that BuildTree left unset. The root keeps the box it has.
    if (parent) {
        cellBBox3D = ChildCell(*parent, parent->front == this);
        bbox3D = cellBBox3D;
    }
    if (front) front->CalcSubtreeBBox3DCell();
    if (back) back->CalcSubtreeBBox3DCell();
}

namespace {
bool SameBox(const zTBBox3D& a, const zTBBox3D& b) {
    // Compares exactly, without tolerance.
    return a.mins == b.mins && a.maxs == b.maxs;
}
} // namespace

int zCCBspNode::OutdoorKillRedundantLeafs() {
    if (IsLeaf()) return 0;
    int merged = 0;
    // Two sibling leaves count as redundant when they list the same number of polygons and have
    // identical boxes. The node then takes over the front leaf's polygons and becomes a leaf
    // itself.
    if (front && back && front->IsLeaf() && back->IsLeaf() &&
        front->polyList.GetNum() == back->polyList.GetNum() && SameBox(front->bbox3D, back->bbox3D)) {
        bbox3D = front->bbox3D;
        // Collect first: the lists change under the walk.
        std::vector<zCPolygon*> polys;
        for (zTPolyNode* e = front->polyList.head; e; e = e->next)
            polys.push_back(e->poly);
        for (zCPolygon* p : polys) {
            AddPoly(p);
            front->RemovePoly(p);
            back->RemovePoly(p);
        }
        delete front;
        delete back;
        front = back = nullptr;
        merged = 1;
    }
    // The node was tested before its children, so a leaf created by a merge further down does not
    // lead to a merge here in the same pass.
    if (front) merged += front->OutdoorKillRedundantLeafs();
    if (back) merged += back->OutdoorKillRedundantLeafs();
    return merged;
}

int zCCBspNode::CountNodes() const {
    return 1 + (front ? front->CountNodes() : 0) + (back ? back->CountNodes() : 0);
}

int zCCBspNode::CountLeafs() const {
    if (IsLeaf()) return 1;
    return (front ? front->CountLeafs() : 0) + (back ? back->CountLeafs() : 0);
}

int zCCBspNode::CountPolys() const {
    // Counts list entries: a polygon shared by three leaves counts three times.
    return polyList.GetNum() + (front ? front->CountPolys() : 0) + (back ? back->CountPolys() : 0);
}

void zCCBspNode::CountDepthRec(int depth, int& max, int& min, long long& sum) const {
    if (IsLeaf()) {
        if (depth > max) max = depth;
        if (depth < min) min = depth;
        sum += depth;
        return;
    }
    if (front) front->CountDepthRec(depth + 1, max, min, sum);
    if (back) back->CountDepthRec(depth + 1, max, min, sum);
}

void zCCBspNode::CountDepth(int& max, int& min, int& avg) const {
    max = -1;
    min = 999999;
    long long sum = 0;
    if (IsLeaf()) {
        max = min = avg = 0;
        return;
    }
    CountDepthRec(0, max, min, sum);
    const int leafs = CountLeafs();
    // Integer division rounds down: leaves at depths 1, 2 and 2 give an average of 1.
    avg = leafs > 0 ? static_cast<int>(sum / leafs) : 0;
}

void zCCBspNode::DescribeTree(int indent) const {
    std::string s = "D: CBSP: " + std::string(static_cast<std::size_t>(2 * indent), ' ');
    s += IsLeaf() ? "- Leaf, " : "- Node, ";
    s += std::to_string(polyList.GetNum()) + " Polys";
    if (front) s += ", [front]";
    if (back) s += " [back]";
    s += " (" + G1(plane.normal.x) + ", " + G1(plane.normal.y) + ", " + G1(plane.normal.z) + ", " +
         G1(plane.distance) + ")";
    zERR_MESSAGE(5, 0, zSTRING(s));
    if (front) front->DescribeTree(indent + 1);
    if (back) back->DescribeTree(indent + 1);
}

// ---- queries --------------------------------------------------------------------------------

void zCCBspNode::CollectRec(const zTBBox3D& box) {
    // Only leaf lists are read. There is no check for a polygon already delivered by another leaf,
    // so callers should be ready for repeats.
    if (IsLeaf()) {
        for (zTPolyNode* e = polyList.head; e; e = e->next)
            SharedPolys().Insert(e->poly);
        return;
    }
    switch (box.ClassifyToPlane(plane, plane.CalcSignbits())) {
    case zPLANE_INFRONT:
        if (front) front->CollectRec(box);
        break;
    case zPLANE_BEHIND:
        if (back) back->CollectRec(box);
        break;
    default:
        // A box touching both sides of the plane searches both children.
        if (front) front->CollectRec(box);
        if (back) back->CollectRec(box);
        break;
    }
}

int zCCBspNode::CollectPolysInBBox3D(const zTBBox3D& box, zCPolygon**& out, int& count) {
    zCArray<zCPolygon*>& list = SharedPolys();
    list.EmptyList();
    CollectRec(box);
    // The array belongs to the shared list: the caller must not free it, and the next collection
    // overwrites it.
    out = list.GetArray();
    count = list.GetNum();
    return count > 0;
}

int zCCBspNode::RayIntersectionOctree(const zVEC3& start, const zVEC3& end, zVEC3& hit) {
    hit = end;
    if (IsLeaf()) {
        // One percent longer than the segment, so a polygon right at its end is not missed. The
        // hit can therefore lie slightly past end.
        const zVEC3 ray = (end - start) * 1.01f;
        float best = 9999.0f;
        zCPolygon* bestPoly = nullptr;
        zVEC3 bestHit;
        for (zTPolyNode* e = polyList.head; e; e = e->next) {
            zVEC3 h;
            float t = 0;
            if (!e->poly->CheckRayPolyIntersection(start, ray, h, t)) continue;
            if (t >= best) continue;
            best = t;
            bestPoly = e->poly;
            bestHit = h;
        }
        if (!bestPoly) return 0;
        s_traceFoundPoly = bestPoly;
        hit = bestHit;
        return 1;
    }
    const float s0 = plane.GetDistanceToPlane(start);
    const float s1 = plane.GetDistanceToPlane(end);
    if (s0 >= 0 && s1 >= 0) {
        // A missing child on the segment's side yields 1 with hit at end and no polygon recorded,
        // so a result of 1 alone does not prove that a polygon was hit.
        if (!front) return 1;
        return front->RayIntersectionOctree(start, end, hit);
    }
    if (s0 < 0 && s1 < 0) {
        if (!back) return 1;
        return back->RayIntersectionOctree(start, end, hit);
    }
    const zVEC3 dir = end - start;
    const float div = plane.normal * dir;
    zVEC3 p = start;
    if (div != 0) {
        const float t = (plane.distance - plane.normal * start) / div;
        if (t >= 0 && t <= 1) p = start + dir * t;
    }
    // Each half starts or ends slightly on its own side of the plane. From x = 0 to 100 with the
    // plane at 50, the near part ends at 49.9999 and the far part starts at 50.0001.
    const zVEC3 pPlus = p + plane.normal * 0.0001f;
    const zVEC3 pMinus = p - plane.normal * 0.0001f;
    zCCBspNode* nearChild = s0 < 0 ? back : front;
    zCCBspNode* farChild = s0 < 0 ? front : back;
    const zVEC3 nearEnd = s0 < 0 ? pMinus : pPlus;
    const zVEC3 farStart = s0 < 0 ? pPlus : pMinus;
    // The child holding the start is searched first, and a hit there spares the far one.
    if (nearChild && nearChild->RayIntersectionOctree(start, nearEnd, hit)) return 1;
    if (farChild) return farChild->RayIntersectionOctree(farStart, end, hit);
    hit = end;
    return 0;
}

int zCCBspNode::TraceRay(const zVEC3& start, const zVEC3& end, zCPolygon*& poly, zVEC3* hitOut) {
    // Cleared first, so a trace that finds nothing cannot return the polygon of an earlier one.
    // Without a hit, hitOut receives end.
    s_traceFoundPoly = nullptr;
    zVEC3 hit = end;
    const int r = RayIntersectionOctree(start, end, hit);
    poly = s_traceFoundPoly;
    if (hitOut) *hitOut = hit;
    return r;
}

// ---- the tree --------------------------------------------------------------------------------

zCCBspTree::zCCBspTree() {
    mesh = new zCMesh;
    SetBspTreeMode(zBSP_MODE_INDOOR);
}

zCCBspTree::~zCCBspTree() {
    if (s_currentBuildTree == this) s_currentBuildTree = nullptr;
    // The nodes refer to polygons of the mesh, so the tree goes before the mesh is released. The
    // portal vertices belong to this object and are deleted here.
    DeleteTree();
    if (mesh) mesh->Release();
    mesh = nullptr;
    for (zCVertex* v : portalVerts)
        delete v;
}

void zCCBspTree::SetBspTreeMode(const zTBspTreeMode& mode) {
    bspTreeMode = mode;
    // Each call resets all build settings, including portalize, so individual changes must follow
    // it. Indoor mode selects strategy 1, any other mode strategy 0.
    spanningPolyMode = 2;
    candidateFraction = 1.0f;
    weightBalance = 0.6f;
    weightSplit = 0.2f;
    weightPlanar = 0.2f;
    portalize = 0;
    splitStrategy = mode == zBSP_MODE_INDOOR ? 1 : 0;
}

void zCCBspTree::AddMesh(zCMesh* m) {
    AddMesh(m, Alg_Identity3D());
}

void zCCBspTree::AddMesh(zCMesh* m, const zMAT4& trafo) {
    if (!mesh || !m) return;
    zERR_MESSAGE(3, zERR_BEGIN,
                 "D: BSP: Adding Polys To Bsp-Mesh " + m->GetVisualName() + " (" + zSTRING(m->numPoly) +
                     " polys) ...");
    // Unpacks the caller's mesh in place, so m itself is changed.
    if (m->IsPacked()) m->CreateListsFromArrays();
    mesh->MergeMesh(m, trafo);
    zERR_MESSAGE(3, zERR_END, "");
}

void zCCBspTree::BuildTree(float optimize) {
    zERR_MESSAGE(5, 0, "D: BSP: Start BuildTree...");
    if (mesh->IsPacked()) mesh->ArraysToLists();
    for (int i = 0; i < mesh->numPoly; ++i)
        rootNode.AddPoly(mesh->polyList[i]);
    // The list is pushed at the head: mesh order reads back to front.
    const int before = rootNode.polyList.GetNum();
    s_numSplits = 0;
    s_numNodesVisited = 0;
    s_currentBuildTree = this;
    zERR_MESSAGE(5, 0, zSTRING("D: BSP: Optimize: ") + zSTRING(G4(optimize)));
    // Zero or a negative value becomes a tiny fraction: for 100 candidates the step is then about
    // 100000, and SelectPlane tries only the first plane.
    candidateFraction = optimize > 0 ? optimize : 0.00001f;
    rootNode.BuildTree(0);
    zERR_MESSAGE(5, 0, "D: BSP: ... Finished BuildTree.");
    // Each split replaces one polygon by two, so the new total is the old one plus the splits.
    zERR_MESSAGE(5, 0,
                 "D: BSP: * Polys, before: " + zSTRING(before) + ", after: " + zSTRING(before + s_numSplits));
    if (s_numSplits > 0) zERR_MESSAGE(5, 0, "D: BSP: * Splits: " + zSTRING(s_numSplits));
    const int nodes = rootNode.CountNodes(), leafs = rootNode.CountLeafs();
    // CountNodes includes the leaves: 7 nodes with 4 leaves give 7 * 76 + 4 * 92 = 900 bytes.
    zERR_MESSAGE(5, 0,
                 "D: BSP: * Num Nodes: " + zSTRING(nodes) + ", Leafs: " + zSTRING(leafs) + "(" +
                     zSTRING(nodes * 76 + leafs * 92) + " bytes)");
    // Strategy 1 uses whole cells as boxes; the others shrink each box to the polygons below it.
    if (splitStrategy == 1)
        rootNode.CalcSubtreeBBox3DCell();
    else
        rootNode.CalcSubtreeBBox3D();
    if (bspTreeMode == zBSP_MODE_OUTDOOR) {
        // Has to follow the box pass, because leaves are compared by their boxes.
        const int killed = rootNode.OutdoorKillRedundantLeafs();
        if (killed > 0) zERR_MESSAGE(5, 0, "D: BSP: Killed Nodes: " + zSTRING(killed));
    }
    int mx = 0, mn = 0, avg = 0;
    rootNode.CountDepth(mx, mn, avg);
    zERR_MESSAGE(5, 0,
                 "D: BSP: * Depth, min: " + zSTRING(mn) + ", max: " + zSTRING(mx) + ", avg: " + zSTRING(avg));
    if (portalize) rootNode.Portalize();
}

// Portals between the leafs of a finished construction tree: one square per splitting plane, cut
// down by the planes above and below it to the pieces that separate two leafs. Runs only when
// the tree's portalize setting is switched on directly; world compilation leaves it off.
//
// A polygon here holds up to 255 corners, so pieces of many corners (a portal cut by many
// planes) are kept whole; a piece that would need more is dropped like a degenerate one.

#include "engine/base/zError.h"
#include "engine/mesh/zMaterial.h"
#include "engine/world/spatial/zCBspTree.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kMaxPieceCorners = 255;

std::unordered_set<const zCPolygon*>& LivePortals() {
    static std::unordered_set<const zCPolygon*> s;
    return s;
}

bool IsPortalElement(const zTPolyNode* e) {
    return e->poly && e->poly->flags.portalType != 0;
}

// The split corners that are not the original's belong to the tree under construction.
void AdoptNewCorners(const zCPolygon& from, const zCPolygon& piece) {
    zCCBspTree* tree = zCCBspTree::s_currentBuildTree;
    for (int i = 0; i < piece.polyNumVert; ++i) {
        zCVertex* v = piece.vertex[i];
        if (from.VertPartOfPoly(v)) continue;
        if (tree) tree->portalVerts.push_back(v);
    }
}

// Splits the portal by the plane into two new portals (either may be null when unused).
void SplitPortal(zCPortal* portal, const zTPlane& plane, zCPortal*& frontPiece, zCPortal*& backPiece) {
    // Both pieces are allocated here whatever the cut yields, and they belong to the caller, which
    // must list or delete each one. The source portal stays alive, since its corners are still
    // needed for the comparison below.
    frontPiece = new zCPortal;
    backPiece = new zCPortal;
    portal->SplitPoly(plane, frontPiece, backPiece, nullptr);
    frontPiece->flags.portalType = 1;
    backPiece->flags.portalType = 1;
    // The two pieces share their new corners: record them once.
    AdoptNewCorners(*portal, *frontPiece);
}

// A piece is usable when it has a face and fits a polygon.
bool UsablePiece(const zCPortal* piece, int cornersBefore) {
    // cornersBefore is the count before the cut, since cutting a convex polygon by a plane gives
    // each piece at most one corner more. A portal of 254 corners may still be cut, as its pieces
    // have 255 at most; one of 255 has both pieces refused, even a small one.
    return piece->polyNumVert >= 3 && cornersBefore < kMaxPieceCorners;
}

void PushElement(zCCBspNode* node, zCPolygon* poly) {
    if (node) node->AddPoly(poly);
}

} // namespace

zCMaterial* zCPortal::GetDummyMaterial() {
    static zCMaterial* s_dummy = nullptr;
    if (!s_dummy) {
        s_dummy = zCMaterial::SearchName("Z_PORTALDUMMYMAT");
        if (s_dummy)
            s_dummy->AddRef();
        else
            s_dummy = new zCMaterial(zSTRING("Z_PORTALDUMMYMAT"));
    }
    return s_dummy;
}

zCPortal::zCPortal() {
    Init();
    // Each constructor must register its object: DeleteTree frees only the portals that IsPortal
    // recognises, and this set is where it looks.
    LivePortals().insert(this);
}

zCPortal::~zCPortal() {
    // An address left in the set could later belong to an ordinary polygon, which DeleteTree would
    // then delete as a portal.
    LivePortals().erase(this);
}

bool zCPortal::IsPortal(const zCPolygon* p) {
    // Looks up the address without reading the polygon. The portalType flag could not answer this,
    // because sector and ghost occluder marking set it on mesh polygons too.
    return LivePortals().count(p) != 0;
}

void zCCBspTree::DeleteTree() {
    // The portals are listed in the nodes only: gather them before the lists go.
    std::unordered_set<zCPolygon*> portals;
    std::vector<const zCCBspNode*> stack{&rootNode};
    while (!stack.empty()) {
        const zCCBspNode* n = stack.back();
        stack.pop_back();
        if (n->front) stack.push_back(n->front);
        if (n->back) stack.push_back(n->back);
        for (const zTPolyNode* e = n->polyList.head; e; e = e->next)
            if (zCPortal::IsPortal(e->poly)) portals.insert(e->poly);
    }
    delete rootNode.front;
    delete rootNode.back;
    rootNode.front = rootNode.back = nullptr;
    rootNode.polyList.DeleteList();
    // A portal between two leafs is in both lists; the set holds it once, so it is deleted once.
    // This comes after the nodes are gone because the destructor does not take the portal out of
    // their lists.
    for (zCPolygon* p : portals)
        delete static_cast<zCPortal*>(p);
}

void zCPortal::Init() {
    frontNode = backNode = nullptr;
    flags.portalType = 1;
    index = -1;
}

zCPortal::zCPortal(const zTPlane& plane, zCMesh* /*mesh*/) {
    Init();
    LivePortals().insert(this);
    // The plane's main axis picks a reference direction that is never near the normal.
    int axis = -1;
    float largest = -1;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(plane.normal[i]) > largest) {
            largest = std::fabs(plane.normal[i]);
            axis = i;
        }
    if (axis < 0) zERR_WARNING("D: zBSP(zCPortal::CreateFromPlane): no axis found");
    const zVEC3 ref = axis == 2 ? zVEC3(1, 0, 0) : zVEC3(0, 0, 1);
    // Removes the part of ref along the normal, which leaves a direction inside the plane. This
    // needs a normal of length one; ref's component along it is then at most about 0.71, so u
    // cannot vanish before it is normalised.
    zVEC3 u = ref - plane.normal * (ref * plane.normal);
    u.Normalize();
    const zVEC3 w = u ^ plane.normal;
    const zVEC3 p = plane.normal * plane.distance;
    const float h = 10000.0f;
    AllocVerts(4);
    // A square of side 20000 around the plane's point nearest the origin. For normal (0, 1, 0) and
    // distance 50 the corners have y = 50, with x and z at plus or minus 10000.
    const zVEC3 corners[4] = {p - (u + w) * h, p + (w - u) * h, p + (u + w) * h, p + (u - w) * h};
    for (int i = 0; i < 4; ++i) {
        vertex[i] = new zCVertex(corners[i]);
        if (zCCBspTree::s_currentBuildTree) zCCBspTree::s_currentBuildTree->portalVerts.push_back(vertex[i]);
    }
    polyPlane = plane;
    SetMaterial(GetDummyMaterial());
}

void zCPortal::RemoveFromBsp() {
    // Drops the list entries on both sides but leaves frontNode, backNode and the portal itself
    // untouched; the caller relinks or deletes it.
    if (frontNode) frontNode->RemovePoly(this);
    if (backNode) backNode->RemovePoly(this);
}

void zCCBspNode::Portalize() {
    zERR_MESSAGE(5, 0, "D: BSP: Portalizing BSP-Leafs...");
    zCCBspTree::s_numPortalLeafs = 0;
    EnumeratePortals();
    // The number is a count of list entries, so a portal between two leafs is counted twice.
    zERR_MESSAGE(5, 0, "D: BSP: * Num Portals: " + zSTRING(CheckPortalConsistency()));
    ClassifyPortals();
    zERR_MESSAGE(5, 0, "D: BSP: * Num Portals: " + zSTRING(CheckPortalConsistency()));
    zERR_MESSAGE(5, 0, "D: BSP: * Num Nodes: " + zSTRING(CountNodes()) + ", Leafs: " + zSTRING(CountLeafs()));
    zERR_MESSAGE(5, 0, "D: BSP: ... Finished Portalizing.");
}

// Works from the top down. On entry polyList holds the portals handed down by the nodes above,
// which bound this node's cell; before the recursion they and the node's own portal move on to the
// children.
void zCCBspNode::EnumeratePortals() {
    if (IsLeaf()) {
        ++zCCBspTree::s_numPortalLeafs;
        return;
    }
    auto* portal =
        new zCPortal(plane, zCCBspTree::s_currentBuildTree ? zCCBspTree::s_currentBuildTree->mesh : nullptr);
    // Must come before SplitPortals, which moves the inherited portals to the children and so
    // leaves nothing to trim the new one against.
    portal = SplitPortalByAllPortals(portal);
    SplitPortals();
    portal->frontNode = front;
    portal->backNode = back;
    PushElement(front, portal);
    PushElement(back, portal);
    if (!front && !back) delete portal;
    if (front) front->EnumeratePortals();
    if (back) back->EnumeratePortals();
}

zCPortal* zCCBspNode::SplitPortalByAllPortals(zCPortal* portal) {
    for (zTPolyNode* e = polyList.head; e; e = e->next) {
        if (!IsPortalElement(e)) continue;
        auto* q = static_cast<zCPortal*>(e->poly);
        if (portal->ClassifyPlane(q->GetPlane()) != zPLANE_SPANNING) continue;
        zCPortal *fp = nullptr, *bp = nullptr;
        const int before = portal->polyNumVert;
        SplitPortal(portal, q->GetPlane(), fp, bp);
        // This node's cell lies on the side of q that is linked to it: if q's front node is this
        // node, the front piece is the part inside the cell.
        zCPortal* keep = q->frontNode == this ? fp : bp;
        delete (keep == fp ? bp : fp);
        // If the kept piece is unusable, the uncut portal goes on to the next plane, so the result
        // is never null.
        if (UsablePiece(keep, before)) {
            delete portal;
            portal = keep;
        } else {
            zERR_WARNING("D: zBSP(zCPortal::SplitPortal): Degenerate New Portal !");
            delete keep;
        }
    }
    return portal;
}

void zCCBspNode::SplitPortals() {
    zTPolyNode* next = nullptr;
    for (zTPolyNode* e = polyList.head; e; e = next) {
        next = e->next;
        if (!IsPortalElement(e)) continue;
        auto* p = static_cast<zCPortal*>(e->poly);
        switch (p->ClassifyPlane(plane)) {
        case zPLANE_INFRONT:
        case zPLANE_BEHIND: {
            zCCBspNode* child = p->ClassifyPlane(plane) == zPLANE_INFRONT ? front : back;
            if (child) {
                // The element itself changes lists, so it is unlinked, not freed. Only the side
                // that named this node is relinked; the far side keeps its node.
                polyList.Remove(e);
                child->polyList.Insert(e);
                if (p->frontNode == this)
                    p->frontNode = child;
                else
                    p->backNode = child;
            } else {
                p->RemoveFromBsp();
                RemovePoly(p);
                // A portal whose other side is gone is of no use: free it once it is in no list.
                delete p;
            }
            break;
        }
        case zPLANE_ONPLANE:
            // The portal lies in this node's own plane, so it gives up both old links and joins
            // the two children instead.
            polyList.Delete(e);
            p->RemoveFromBsp();
            RemovePoly(p);
            PushElement(front, p);
            PushElement(back, p);
            p->frontNode = front;
            p->backNode = back;
            if (!front && !back) delete p;
            break;
        default: {
            zCPortal *fp = nullptr, *bp = nullptr;
            const int before = p->polyNumVert;
            SplitPortal(p, plane, fp, bp);
            zCPortal* pieces[2] = {fp, bp};
            zCCBspNode* children[2] = {front, back};
            const char* warn[2] = {"D: zBSP(zCPortal::SplitPortals): Front-Portal degenerate !!",
                                   "D: zBSP(zCPortal::SplitPortals): Back-Portal degenerate !!"};
            for (int s = 0; s < 2; ++s) {
                zCPortal* piece = pieces[s];
                if (!UsablePiece(piece, before)) {
                    zERR_WARNING(warn[s]);
                    delete piece;
                    continue;
                }
                if (!children[s]) {
                    delete piece;
                    continue;
                }
                // A piece takes p's place: it links to the child on its side of the plane and
                // keeps p's far node. If p joined this node to leaf X, X ends up listing the
                // usable pieces instead of p.
                if (p->frontNode == this) {
                    piece->frontNode = children[s];
                    piece->backNode = p->backNode;
                } else {
                    piece->backNode = children[s];
                    piece->frontNode = p->frontNode;
                }
                PushElement(piece->frontNode, piece);
                PushElement(piece->backNode, piece);
            }
            // The removal below may free the next element when it also holds p, so it is skipped
            // first.
            if (next && next->poly == p) next = next->next;
            p->RemoveFromBsp();
            RemovePoly(p);
            delete p;
            break;
        }
        }
    }
}

void zCCBspNode::ClassifyPortals() {
    if (IsLeaf()) {
        zTPolyNode* next = nullptr;
        for (zTPolyNode* e = polyList.head; e; e = next) {
            next = e->next;
            if (!IsPortalElement(e)) continue;
            auto* p = static_cast<zCPortal*>(e->poly);
            // Relies on EnumeratePortals having moved the portals down to the leafs. One with a
            // side missing separates nothing and is removed.
            if (p->frontNode && p->backNode) continue;
            // The element of this leaf may go with the removal: step past it first.
            while (next && next->poly == p)
                next = next->next;
            p->RemoveFromBsp();
            RemovePoly(p);
            delete p;
        }
        return;
    }
    if (front) front->ClassifyPortals();
    if (back) back->ClassifyPortals();
}

namespace {
bool ListsPoly(const zCCBspNode* node, const zCPolygon* p) {
    for (const zTPolyNode* e = node->polyList.head; e; e = e->next)
        if (e->poly == p) return true;
    return false;
}
} // namespace

// Only warns and repairs nothing, then returns the number of portal entries in this subtree. Links
// and lists must agree both ways, since RemoveFromBsp finds the lists through the links.
int zCCBspNode::CheckPortalConsistency() {
    int count = 0;
    if (polyList.GetNum() > 0 && !IsLeaf()) zERR_WARNING("D: BSP:PORTAL: Polys in Nodes !");
    for (zTPolyNode* e = polyList.head; e; e = e->next) {
        if (!IsPortalElement(e)) continue;
        ++count;
        auto* p = static_cast<zCPortal*>(e->poly);
        if (p->frontNode != this && p->backNode != this)
            zERR_WARNING("D: BSP:PORTAL: Portal in Node is not connected to Node !");
        if (!p->frontNode && !p->backNode) zERR_WARNING("D: BSP:PORTAL: Portal not connected at all !");
        if (p->frontNode == this && p->backNode == this)
            zERR_WARNING("D: BSP:PORTAL: Portal connected to the same Node 2 times !");
        if (p->frontNode) {
            if (!p->frontNode->IsLeaf()) zERR_WARNING("D: BSP:PORTAL: Portal connected to inner Node !");
            if (!ListsPoly(p->frontNode, p))
                zERR_WARNING("D: BSP:PORTAL: Portal not found in connected Front-Node !");
        }
        if (p->backNode) {
            if (!p->backNode->IsLeaf()) zERR_WARNING("D: BSP:PORTAL: Portal connected to inner Node !");
            if (!ListsPoly(p->backNode, p))
                zERR_WARNING("D: BSP:PORTAL: Portal not found in connected Back-Node !");
        }
    }
    // Asked before the children are added, while count still covers this node alone.
    if (IsLeaf() && count == 0) zERR_WARNING("D: BSP:PORTAL: Leaf without Portals !");
    if (front) count += front->CheckPortalConsistency();
    if (back) count += back->CheckPortalConsistency();
    return count;
}

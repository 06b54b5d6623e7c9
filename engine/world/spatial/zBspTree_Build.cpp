// Building the runtime spatial tree: from the construction tree (Build, the compile's road) and,
// for tools and tests that hold only a polygon list, over that list (BuildFromPolys: cells halved
// along their longest axis at the median of the polygon centres). Both lay the tree out in
// pre-order into the tree's arrays.

#include "engine/base/zError.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/spatial/zCBspTree.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobLight.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kMaxDepth = 48;

struct zTBuildCell {
    zTBBox3D box;     // the cell
    zTBBox3D polyBox; // around the polygons, clipped to the cell
    int axis = 0;
    float distance = 0;
    std::unique_ptr<zTBuildCell> front, back;
    std::vector<int> polys; // leafs only: indices into the build list
};

struct zTBuildCounts {
    int nodes = 0, leafs = 0, polys = 0;
};

// The widest empty slab between the polygons' boxes (along the axis, inside the cell): a plane
// in it separates the polygons without touching any. False when the boxes leave no gap.
bool FindGap(const zTBBox3D& cell, const std::vector<int>& polys, const std::vector<zTBBox3D>& boxes,
             int& gapAxis, float& gapPlane) {
    float widest = 0;
    std::vector<std::pair<float, float>> spans;
    spans.reserve(polys.size());
    for (int a = 0; a < 3; ++a) {
        spans.clear();
        for (int p : polys) {
            const zTBBox3D& b = boxes[static_cast<std::size_t>(p)];
            spans.emplace_back(b.mins[a], b.maxs[a]);
        }
        std::sort(spans.begin(), spans.end());
        float reach = spans.front().second;
        for (std::size_t i = 1; i < spans.size(); ++i) {
            const float gap = spans[i].first - reach;
            const float plane = (reach + spans[i].first) * 0.5f;
            if (gap > widest && plane > cell.mins[a] && plane < cell.maxs[a]) {
                widest = gap;
                gapAxis = a;
                gapPlane = plane;
            }
            reach = std::max(reach, spans[i].second);
        }
    }
    return widest > 0;
}

std::unique_ptr<zTBuildCell> Split(const zTBBox3D& cell, std::vector<int>&& polys,
                                   const std::vector<zTBBox3D>& boxes, int maxLeaf, int depth,
                                   zTBuildCounts& counts) {
    auto out = std::make_unique<zTBuildCell>();
    out->box = cell;
    bool leaf = static_cast<int>(polys.size()) <= maxLeaf || depth >= kMaxDepth;
    std::vector<int> frontPolys, backPolys;
    // A leaf's polygons are tested in list order, so one segment must not be able to reach two of
    // them in the wrong order: polygons that lie apart (a floor above another) go to separate
    // leafs, which the descent then visits in segment order.
    int gapAxis = 0;
    float gapPlane = 0;
    if (leaf && depth < kMaxDepth && polys.size() > 1 && FindGap(cell, polys, boxes, gapAxis, gapPlane)) {
        for (int p : polys)
            (boxes[static_cast<std::size_t>(p)].mins[gapAxis] > gapPlane ? frontPolys : backPolys)
                .push_back(p);
        out->axis = gapAxis;
        out->distance = gapPlane;
        leaf = false;
    } else if (!leaf) {
        const zVEC3 ext = cell.maxs - cell.mins;
        int axis = ext.x >= ext.y ? (ext.x >= ext.z ? 0 : 2) : (ext.y >= ext.z ? 1 : 2);
        std::vector<float> centres;
        centres.reserve(polys.size());
        for (int p : polys) {
            const zTBBox3D& b = boxes[static_cast<std::size_t>(p)];
            centres.push_back((b.mins[axis] + b.maxs[axis]) * 0.5f);
        }
        std::nth_element(centres.begin(), centres.begin() + static_cast<long>(centres.size() / 2),
                         centres.end());
        float d = centres[centres.size() / 2];
        // The plane must cut the cell, or the halves repeat it.
        if (!(d > cell.mins[axis] && d < cell.maxs[axis])) d = (cell.mins[axis] + cell.maxs[axis]) * 0.5f;
        for (int p : polys) {
            const zTBBox3D& b = boxes[static_cast<std::size_t>(p)];
            // A polygon on the plane goes to both sides, so that both halves of a split segment
            // can find it.
            if (b.maxs[axis] >= d) frontPolys.push_back(p);
            if (b.mins[axis] <= d) backPolys.push_back(p);
        }
        if (frontPolys.size() == polys.size() && backPolys.size() == polys.size())
            leaf = true;
        else {
            out->axis = axis;
            out->distance = d;
        }
    }
    if (leaf) {
        out->polyBox.Init();
        for (int p : polys)
            out->polyBox.CalcGreaterBBox3D(boxes[static_cast<std::size_t>(p)]);
        if (!polys.empty())
            out->polyBox.ClipToBBox3D(cell);
        else
            out->polyBox = cell;
        counts.leafs++;
        counts.polys += static_cast<int>(polys.size());
        out->polys = std::move(polys);
        return out;
    }
    polys.clear();
    polys.shrink_to_fit();
    counts.nodes++;
    zTBBox3D fb = cell, bb = cell;
    fb.mins[out->axis] = out->distance;
    bb.maxs[out->axis] = out->distance;
    out->front = Split(fb, std::move(frontPolys), boxes, maxLeaf, depth + 1, counts);
    out->back = Split(bb, std::move(backPolys), boxes, maxLeaf, depth + 1, counts);
    return out;
}

// Pre-order layout, like the builder's: node, front subtree, back subtree.
zCBspBase* Lay(zCBspTree& tree, const zTBuildCell& c, const std::vector<zCPolygon*>& list,
               zCBspNode* parent) {
    if (!c.front) {
        zCBspLeaf* leaf = tree.nextLeafSlot++;
        leaf->parent = parent;
        leaf->bbox3D = c.polyBox;
        if (!c.polys.empty()) {
            leaf->numPolys = static_cast<int>(c.polys.size());
            leaf->polyList = tree.nextPolySlot;
            for (int p : c.polys)
                *tree.nextPolySlot++ = list[static_cast<std::size_t>(p)];
        }
        return leaf;
    }
    zCBspNode* node = tree.nextNodeSlot++;
    node->parent = parent;
    node->bbox3D = c.box;
    node->plane.distance = c.distance;
    node->plane.normal =
        zVEC3(c.axis == 0 ? 1.0f : 0.0f, c.axis == 1 ? 1.0f : 0.0f, c.axis == 2 ? 1.0f : 0.0f);
    node->CalcPlaneSignbits();
    zCBspLeaf* firstLeaf = tree.nextLeafSlot;
    node->front = Lay(tree, *c.front, list, node);
    node->back = Lay(tree, *c.back, list, node);
    node->leafList = firstLeaf;
    node->numLeafs = static_cast<int>(tree.nextLeafSlot - firstLeaf);
    // Indoor: the node's run covers its leafs' runs, front first.
    node->numPolys = node->front->numPolys + node->back->numPolys;
    node->polyList = node->front->numPolys > 0 ? node->front->polyList : node->back->polyList;
    if (node->numPolys == 0) node->polyList = nullptr;
    return node;
}

// Takes every vob and light out of the leafs, for a rebuild that enters them again.
zCArray<zCVob*> LiftEnteredVobs(int numLeafs, zCBspLeaf* leafs) {
    zCArray<zCVob*> entered;
    ++bspCollectCtr;
    for (int i = 0; i < numLeafs; ++i)
        leafs[i].CollectVobsSubtree_I(entered);
    ++bspCollectCtr;
    for (int i = 0; i < numLeafs; ++i)
        leafs[i].CollectLightVobsSubtree_I(entered);
    for (zCVob* v : entered)
        zCBspBase::RemoveVobFromLeafs(v);
    return entered;
}

void ReenterVobs(zCBspBase* root, const zCArray<zCVob*>& entered) {
    for (zCVob* v : entered) {
        if (v->GetVobType() == zVOB_TYPE_LIGHT)
            root->AddVobLightToLeafs(static_cast<zCVobLight*>(v));
        else
            root->AddVobToLeafs(v);
    }
}

} // namespace

void zCBspTree::BuildFromPolys(zCPolygon* const* polys, int count, zTBspTreeMode mode, int maxLeafPolys) {
    // The input may be the AddPoly list itself.
    const std::vector<zCPolygon*> input(polys, polys + (count > 0 ? count : 0));
    zERR_MESSAGE(3, 0, "D: RBSP: Building RENDER-BSP from CONSTR-BSP ...");
    // The vobs and lights of the old tree come over to the new one.
    const zCArray<zCVob*> entered = LiftEnteredVobs(numLeafs, leafs);
    DisposeArrays();

    std::vector<zCPolygon*> list;
    std::vector<zTBBox3D> boxes;
    zTBBox3D all;
    all.Init();
    for (zCPolygon* p : input) {
        if (!p || p->GetNumPolyVert() < 3) {
            zERR_WARNING("D: zBSP(zCBspTree::BuildRecursive): Illegal Poly in List !");
            continue;
        }
        list.push_back(p);
        boxes.push_back(p->GetBBox3D());
        all.CalcGreaterBBox3D(boxes.back());
    }
    bspTreeMode = mode;
    if (!list.empty()) {
        // A flat level still needs a cell with volume.
        for (int a = 0; a < 3; ++a)
            if (all.maxs[a] - all.mins[a] < 1.0f) {
                all.mins[a] -= 0.5f;
                all.maxs[a] += 0.5f;
            }
        zTBuildCounts counts;
        std::vector<int> work(list.size());
        for (std::size_t i = 0; i < list.size(); ++i)
            work[i] = static_cast<int>(i);
        std::unique_ptr<zTBuildCell> top =
            Split(all, std::move(work), boxes, maxLeafPolys < 1 ? 1 : maxLeafPolys, 0, counts);
        AllocTree(counts.nodes, counts.leafs, counts.polys);
        bspTreeMode = mode;
        root = Lay(*this, *top, list, nullptr);
        if (root->IsLeaf()) root->bbox3D = all;
        builtByBuild = 1;
        SortNodePolys();
    }
    ReenterVobs(root, entered);
    zERR_MESSAGE(3, 0, "D: RBSP: ... Finished Building RENDER-BSP.");
}

// ---- the build from the construction tree ---------------------------------------------------

namespace {
// The level polygons a builder node lists; its portals (if it was portalized) stay behind.
int CountLevelPolys(const zCCBspNode* n) {
    int c = 0;
    for (const zTPolyNode* e = n->polyList.head; e; e = e->next)
        if (!zCPortal::IsPortal(e->poly)) ++c;
    return c;
}
int CountLevelPolysSubtree(const zCCBspNode* n) {
    return CountLevelPolys(n) + (n->front ? CountLevelPolysSubtree(n->front) : 0) +
           (n->back ? CountLevelPolysSubtree(n->back) : 0);
}
} // namespace

zCBspBase* zCBspTree::BuildRecursive(zCCBspNode* node, zCBspNode* parent) {
    auto appendPolys = [this](const zCCBspNode* from) {
        for (const zTPolyNode* e = from->polyList.head; e; e = e->next) {
            if (zCPortal::IsPortal(e->poly)) continue;
            if (!e->poly) zERR_WARNING("D: zBSP(zCBspTree::BuildRecursive): Illegal Poly in List !");
            *nextPolySlot++ = e->poly;
        }
    };
    if (node->IsLeaf()) {
        zCBspLeaf* leaf = nextLeafSlot++;
        leaf->parent = parent;
        leaf->bbox3D = node->bbox3D;
        if (const int n = CountLevelPolys(node); n > 0) {
            leaf->numPolys = n;
            leaf->polyList = nextPolySlot;
            appendPolys(node);
        }
        return leaf;
    }
    zCBspNode* out = nextNodeSlot++;
    out->parent = parent;
    out->bbox3D = node->bbox3D;
    out->plane = node->plane;
    out->CalcPlaneSignbits();
    zCBspLeaf* firstLeaf = nextLeafSlot;
    if (node->front) out->front = BuildRecursive(node->front, out);
    if (node->back) out->back = BuildRecursive(node->back, out);
    out->leafList = firstLeaf;
    out->numLeafs = static_cast<int>(nextLeafSlot - firstLeaf);
    if (bspTreeMode == zBSP_MODE_OUTDOOR) {
        if (const int n = CountLevelPolys(node); n > 0) {
            out->numPolys = n;
            out->polyList = nextPolySlot;
            appendPolys(node);
        }
    } else {
        const int nf = out->front ? out->front->numPolys : 0;
        const int nb = out->back ? out->back->numPolys : 0;
        out->numPolys = nf + nb;
        out->polyList = nf > 0 ? out->front->polyList : (nb > 0 ? out->back->polyList : nullptr);
    }
    return out;
}

void zCBspTree::Build(zCCBspTree& builder) {
    zERR_MESSAGE(3, 0, "D: RBSP: Building RENDER-BSP from CONSTR-BSP ...");
    // The vobs and lights entered so far come over to the new leafs.
    const zCArray<zCVob*> entered = LiftEnteredVobs(numLeafs, leafs);
    // The indoor portals collected before the build stay.
    const zCArray<zCPolygon*> keptPortals = portalPolys;
    if (numNodes != 0 || numPolys != 0) DisposeArrays();
    portalPolys = keptPortals;

    bspTreeMode = builder.GetBspTreeMode();
    SetMesh(builder.GetMesh());
    zCCBspNode& top = builder.rootNode;
    const int leafCount = top.CountLeafs();
    AllocTree(top.CountNodes() - leafCount, leafCount, CountLevelPolysSubtree(&top));
    bspTreeMode = builder.GetBspTreeMode();
    root = BuildRecursive(&top, nullptr);
    builtByBuild = 1;
    ReenterVobs(root, entered);
    if (bspTreeMode == zBSP_MODE_OUTDOOR) {
        CreateBspSectors2(builder);
        MarkOccluderPolys();
    }
    OptimizeLight();
    SortNodePolys();
    zERR_MESSAGE(3, 0, "D: RBSP: ... Finished Building RENDER-BSP.");
}

namespace {
// "P:A_B": A is the text between the first ':' and the first '_', B the text after the '_'.
void SplitPortalName(const zSTRING& name, std::string& a, std::string& b) {
    a = b = std::string(name.View());
    if (const auto c = a.find(':'); c != std::string::npos) a = a.substr(c + 1);
    if (const auto u = a.find('_'); u != std::string::npos) a = a.substr(0, u);
    if (const auto u = b.find('_'); u != std::string::npos) b = b.substr(u + 1);
}
} // namespace

void zCBspTree::CreateBspSectors2(zCCBspTree& builder) {
    if (bspTreeMode != zBSP_MODE_OUTDOOR || builder.sectorList.GetNum() == 0) return;
    sectorList = builder.sectorList;
    for (zCBspSector* s : sectorList)
        s->sectorPortals.EmptyList();
    for (int li = 0; li < numLeafs; ++li) {
        zCBspLeaf& leaf = leafs[li];
        for (int k = 0; k < leaf.numPolys; ++k) {
            zCPolygon* p = leaf.polyList[k];
            if (!p || !p->flags.sectorPoly || !p->GetMaterial()) continue;
            zCMaterial* mat = p->GetMaterial();
            zCBspSector* sector = nullptr;
            if (p->flags.portalType != 0) {
                std::string a, b;
                SplitPortalName(mat->GetName(), a, b);
                mat->alphaFunc = 2;
                mat->bspSectorFront = builder.GetBspSectorByName(zSTRING(a));
                mat->bspSectorBack = builder.GetBspSectorByName(zSTRING(b));
                sector = mat->bspSectorFront ? mat->bspSectorFront : mat->bspSectorBack;
                if (sector && !sector->sectorPortals.IsInList(p)) sector->sectorPortals.InsertEnd(p);
                if (sector && !portalPolys.IsInList(p)) portalPolys.InsertEnd(p);
            } else {
                sector = mat->bspSectorFront;
            }
            if (sector && !sector->sectorNodes.IsInList(&leaf)) sector->sectorNodes.InsertEnd(&leaf);
        }
    }
    builder.sectorList.EmptyList();
}

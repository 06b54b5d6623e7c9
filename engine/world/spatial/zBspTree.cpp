// The spatial tree's life: the empty state, disposal, filling the arrays, vob and light entry,
// the leaf's edge lines and teardown, polygon sorting and the description.

#include "engine/world/spatial/zBspTree.h"

#include "engine/base/zError.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/world/spatial/zBspTree_BoxWalk.h"
#include "engine/world/spatial/zRayCache.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobLight.h"

#include <algorithm>
#include <new>

std::uint32_t bspCollectCtr = 0;
int bspFrameCtr = 0;
int g_bIsInCompileLightMode = 0;
int tr_numLeafs = 0, tr_numLeafPolys = 0, tr_numLeafVobs = 0;
int zCBspTree::s_showPortals = 0;
int zCBspTree::s_renderAllPortals = 0;
std::uint32_t zCBspTree::s_levelChanges = 1;

namespace {
bool s_leafFaultReported = false;

bool IsPlainLight(const zCVobLight* light) {
    return !light->GetVisual() && !light->lightData.lensflareFX;
}

// Inserts the light by the list's order: static before dynamic, plain static lights first,
// plain dynamic lights last.
void InsertLightOrdered(zCArray<zCVobLight*>& list, zCVobLight* light) {
    const int n = list.GetNum();
    if (n == 0) {
        list.InsertEnd(light);
        return;
    }
    const bool isStatic = light->GetIsStatic() != 0;
    const bool plain = IsPlainLight(light);
    if (isStatic && plain) {
        list.InsertFront(light);
    } else if (!isStatic && plain) {
        list.InsertEnd(light);
    } else if (isStatic) {
        int i = 0;
        while (i < n && list[i]->GetIsStatic() && IsPlainLight(list[i]))
            ++i;
        list.InsertAtPos(light, i);
    } else {
        int i = n - 1;
        while (i >= 0 && !list[i]->GetIsStatic() && IsPlainLight(list[i]))
            --i;
        list.InsertAtPos(light, i + 1);
    }
}

int PolySortKey(const zCPolygon* p) {
    if (p->flags.portalType != 0) return 1;
    if (p->flags.sectorPoly) return 2;
    return 0;
}
} // namespace

// ---- nodes and leafs --------------------------------------------------------------------

void zCBspNode::CalcPlaneSignbits(const zCBspTree*) {
    if (plane.normal.x != 0)
        planeSignbits = 0;
    else if (plane.normal.y == 0)
        planeSignbits = 2;
    else
        planeSignbits = 1;
}

zCBspLeaf::~zCBspLeaf() {
    if (polyPlueckerRefCtr != 0) {
        zCRayCache::NodeDeleted(this);
        // NodeDeleted released the deferred references; what is left belongs to live elements,
        // which are gone now too.
        if (polyPlueckerRefCtr != 0) {
            --polyPlueckerRefCtr;
            if (polyPlueckerRefCtr == 0) {
                delete[] polyPluecker;
                polyPluecker = nullptr;
            }
        }
    }
    if (vobList.GetNum() > 0) {
        if (!s_leafFaultReported) zERR_FAULT("M: BSP leaf destroyed, but had still vob(s) in it\xB4s lists.");
        s_leafFaultReported = true;
        for (int i = vobList.GetNum() - 1; i >= 0; --i)
            vobList[i]->leafList.Remove(this);
    }
    if (lightList.GetNum() > 0) {
        if (!s_leafFaultReported)
            zERR_FAULT("M: BSP leaf destroyed, but had still light(s) in it\xB4s lists.");
        s_leafFaultReported = true;
        for (int i = lightList.GetNum() - 1; i >= 0; --i)
            lightList[i]->leafList.Remove(this);
    }
    delete[] polyPluecker;
    polyPluecker = nullptr;
}

void zCBspLeaf::PolyPlueckerAddRef() {
    if (polyPlueckerRefCtr == 0) {
        int edges = 0;
        for (int i = 0; i < numPolys; ++i)
            if (polyList[i]) edges += polyList[i]->GetNumPolyVert();
        delete[] polyPluecker;
        polyPluecker = new (std::nothrow) zCPluecker[edges > 0 ? edges : 1];
        if (!polyPluecker) zERR_FATAL("D: BSP: polyPluecker: out of memory");
        const zVEC3 centre = bbox3D.GetCenter();
        const float diag = (bbox3D.maxs - bbox3D.mins).Length();
        const float k = diag > 0 ? 1.0f / diag : 1.0f;
        int e = 0;
        for (int i = numPolys - 1; i >= 0; --i) {
            const zCPolygon* p = polyList[i];
            if (!p) continue;
            const int nv = p->GetNumPolyVert();
            for (int j = nv - 1; j >= 0; --j) {
                const zVEC3& a = p->vertex[j]->position;
                const zVEC3& b = p->vertex[(j + 1) % nv]->position;
                zCPluecker line((a - centre) * k, b - a);
                // A degenerate edge (two equal corners) stays zero instead of turning NaN.
                if (line.d.Length2() > 0) line.Normalize();
                polyPluecker[e++] = line;
            }
        }
    }
    ++polyPlueckerRefCtr;
}

void zCBspLeaf::PolyPlueckerRelease() {
    if (polyPlueckerRefCtr == 0) return;
    if (--polyPlueckerRefCtr == 0) {
        delete[] polyPluecker;
        polyPluecker = nullptr;
    }
}

// ---- vob entry ---------------------------------------------------------------------------

namespace {
// The vob's place in the leaf's list, where it is listed once (-1 when it is not): its hint when
// that is right, else found from the back, where a vob re-entered right after its entry (every
// add to a world) sits, so that filling one big leaf stays linear.
int VobSlot(const zCBspLeaf* leaf, const zCVob* vob) {
    const zCArray<zCVob*>& list = leaf->vobList;
    const int hint = vob->leafSlotHint;
    if (hint >= 0 && hint < list.GetNum() && list[hint] == vob) return hint;
    for (int i = list.GetNum() - 1; i >= 0; --i)
        if (list[i] == vob) return i;
    return -1;
}

// Another vob has come to stand at slot: only written, since reading that vob's leafs would
// cost more than the hint saves; a vob in two leafs may find it pointing into the other.
void NoteMovedVobSlot(zCVob* vob, int slot) {
    vob->leafSlotHint = slot;
}
} // namespace

void zCBspBase::AddVobToLeafs(zCVob* vob) {
    const zTBBox3D& box = vob->GetBBox3DWorld();
    vob->leafSortLevel = 0;
    zWalkBoxLeafs(this, box, [&](zCBspBase* n) {
        auto* leaf = static_cast<zCBspLeaf*>(n);
        leaf->vobList.InsertEnd(vob);
        leaf->vobBoxes.InsertEnd(box);
        vob->leafList.InsertEnd(leaf);
        if (vob->leafList.GetNum() == 1) vob->leafSlotHint = leaf->vobList.GetNum() - 1;
        return true;
    });
}

void zCBspBase::AddVobLightToLeafs(zCVobLight* light) {
    zCBspBase* n = this;
    const zVEC3 pos = light->GetPositionWorld();
    const float r = light->lightData.range;
    const zTBBox3D& box = light->GetBBox3DWorld();
    while (n) {
        if (n->IsLeaf()) {
            auto* leaf = static_cast<zCBspLeaf*>(n);
            light->leafList.InsertEnd(leaf);
            InsertLightOrdered(leaf->lightList, light);
            const bool isStatic = light->GetIsStatic() != 0;
            for (zCVob* v : leaf->vobList) {
                if (isStatic)
                    v->statLightDirty = 1;
                else
                    v->dynLightDirty = 1;
            }
            return;
        }
        auto* node = static_cast<zCBspNode*>(n);
        const float s = node->plane.GetDistanceToPlane(pos);
        if (s > r) {
            if (node->back && node->back->bbox3D.IsIntersecting(box)) {
                if (node->front) node->front->AddVobLightToLeafs(light);
                n = node->back;
            } else {
                n = node->front;
            }
        } else if (s < -r) {
            if (node->front && node->front->bbox3D.IsIntersecting(box)) {
                if (node->back) node->back->AddVobLightToLeafs(light);
                n = node->front;
            } else {
                n = node->back;
            }
        } else {
            if (node->front) node->front->AddVobLightToLeafs(light);
            n = node->back;
        }
    }
}

void zCBspBase::RemoveVobFromLeafs(zCVob* vob) {
    const bool isLight = vob->GetVobType() == zVOB_TYPE_LIGHT;
    for (zCBspLeaf* leaf : vob->leafList) {
        if (isLight) {
            leaf->lightList.RemoveOrder(static_cast<zCVobLight*>(vob));
        } else {
            zCArray<zCVob*>& list = leaf->vobList;
            const int i = VobSlot(leaf, vob);
            if (i < 0) continue;
            list.RemoveIndex(i);
            leaf->vobBoxes.RemoveIndex(i);
            if (i < list.GetNum()) NoteMovedVobSlot(list[i], i); // the last entry took its place
        }
    }
    vob->leafList.EmptyList();
    vob->leafSlotHint = -1;
    vob->leafSortLevel = 0;
}

void zCBspBase::UpdateVobBoxInLeafs(zCVob* vob) {
    if (vob->GetVobType() == zVOB_TYPE_LIGHT) return; // lights stand in the light lists
    vob->leafSortLevel = 0; // its copies no longer tell by which box it was sorted
    for (zCBspLeaf* leaf : vob->leafList) {
        const int i = VobSlot(leaf, vob);
        if (i >= 0) leaf->vobBoxes.Set(i, vob->GetBBox3DWorld());
    }
}

int zCBspBase::CountNodes() const {
    if (IsLeaf()) return 0;
    const auto* node = static_cast<const zCBspNode*>(this);
    return 1 + (node->front ? node->front->CountNodes() : 0) + (node->back ? node->back->CountNodes() : 0);
}

void zCBspBase::DescribeTree(int depth) const {
    zSTRING line = "D: BSP: ";
    for (int i = 0; i < depth; ++i)
        line += "  ";
    if (IsLeaf()) {
        const auto* leaf = static_cast<const zCBspLeaf*>(this);
        line += "- Leaf, leafVobs: " + zSTRING(leaf->vobList.GetNum()) +
                ", leafLights: " + zSTRING(leaf->lightList.GetNum());
        zERR_MESSAGE(3, 0, line);
        return;
    }
    const auto* node = static_cast<const zCBspNode*>(this);
    line += "- Node, numLeafs: " + zSTRING(node->numLeafs);
    zERR_MESSAGE(3, 0, line);
    if (node->front) node->front->DescribeTree(depth + 1);
    if (node->back) node->back->DescribeTree(depth + 1);
}

// ---- the tree ----------------------------------------------------------------------------

zCBspTree::zCBspTree() {
    InitTree();
}

zCBspTree::~zCBspTree() {
    // Vobs still entered keep no pointers into the freed leafs.
    DisposeTree();
    FreeArrays();
}

void zCBspTree::FreeArrays() {
    ++s_levelChanges;
    delete[] nodes;
    delete[] leafs;
    delete[] treePolys;
    nodes = nullptr;
    leafs = nullptr;
    treePolys = nullptr;
    root = nullptr;
}

void zCBspTree::InitTree() {
    numNodes = numLeafs = numPolys = 0;
    nodes = nullptr;
    leafs = new zCBspLeaf[1];
    numLeafs = 1;
    leafs[0].bbox3D.SetMaximumBox();
    root = &leafs[0];
    treePolys = nullptr;
    nextNodeSlot = nullptr;
    nextLeafSlot = nullptr;
    nextPolySlot = nullptr;
    bspTreeMode = zBSP_MODE_INDOOR;
    renderVobs.EmptyList();
    renderLights.EmptyList();
    lightmapped = 1;
    vobFarClipZ = 0;
    vobFarPlaneSignbits = 0;
    showVobBoxes = 0;
    numLeafsRendered = numVobsRendered = 0;
    renderFrameNumber = 0;
    builtByBuild = 0;
}

void zCBspTree::DisposeTree() {
    addedPolys.EmptyList();
    polysDirty = false;
    DisposeArrays();
    SetMesh(nullptr);
}

void zCBspTree::SetMesh(zCMesh* m) {
    if (m == mesh) return;
    ++s_levelChanges;
    if (m) m->AddRef();
    if (mesh) mesh->Release();
    mesh = m;
}

void zCBspTree::DisposeArrays() {
    for (int i = 0; i < numPolys; ++i)
        if (treePolys && treePolys[i] && treePolys[i]->GetMaterial()) {
            treePolys[i]->GetMaterial()->bspSectorFront = nullptr;
            treePolys[i]->GetMaterial()->bspSectorBack = nullptr;
        }
    portalPolys.EmptyList();
    FreeArrays();
    for (zCBspSector* s : sectorList)
        delete s;
    sectorList.EmptyList();
    InitTree();
}

int zCBspTree::AllocTree(int nodeCount, int leafCount, int polyCount) {
    if (numNodes != 0 || nodeCount < 0 || leafCount < 1 || polyCount < 0) return 0;
    // The empty-state leaf goes; its vobs come back through the caller's re-entry.
    zCArray<zCVob*> entered;
    leafs[0].CollectVobsSubtree(entered);
    leafs[0].CollectLightVobsSubtree_I(entered);
    for (zCVob* v : entered)
        zCBspBase::RemoveVobFromLeafs(v);
    FreeArrays();
    nodes = nodeCount > 0 ? new zCBspNode[static_cast<std::size_t>(nodeCount)] : nullptr;
    leafs = new zCBspLeaf[static_cast<std::size_t>(leafCount)];
    treePolys = polyCount > 0 ? new zCPolygon*[static_cast<std::size_t>(polyCount)]() : nullptr;
    numNodes = nodeCount;
    numLeafs = leafCount;
    numPolys = polyCount;
    nextNodeSlot = nodes;
    nextLeafSlot = leafs;
    nextPolySlot = treePolys;
    root = nodeCount > 0 ? static_cast<zCBspBase*>(nodes) : static_cast<zCBspBase*>(leafs);
    for (zCVob* v : entered)
        AdjustVob(v);
    return 1;
}

zCBspBase* zCBspTree::GetRoot() {
    RebuildIfDirty();
    return root;
}

void zCBspTree::AddPoly(zCPolygon* poly) {
    if (!poly) return;
    addedPolys.InsertEnd(poly);
    polysDirty = true;
    ++s_levelChanges;
}

void zCBspTree::RebuildIfDirty() {
    if (!polysDirty) return;
    polysDirty = false;
    BuildFromPolys(addedPolys.GetArray(), addedPolys.GetNum(), bspTreeMode);
}

void zCBspTree::AddVob(zCVob* vob) {
    AdjustVob(vob);
}

void zCBspTree::AdjustVob(zCVob* vob) {
    if (!vob) return;
    RebuildIfDirty();
    if (vob->GetVobType() == zVOB_TYPE_LIGHT) {
        auto* light = static_cast<zCVobLight*>(vob);
        if ((bspFrameCtr & 1) || light->leafList.GetNum() == 0 || light->lightData.canMove) {
            zCBspBase::RemoveVobFromLeafs(light);
            root->AddVobLightToLeafs(light);
        }
        return;
    }
    const zTBBox3D& box = vob->GetBBox3DWorld();
    if (!ReenterVobInPlace(vob)) {
        zCBspBase::RemoveVobFromLeafs(vob);
        root->AddVobToLeafs(vob);
    }
    vob->leafSortBox = box;
    vob->leafSortLevel = s_levelChanges;
}

namespace {
// The leafs the entry of box reaches, in the order AddVobToLeafs visits them; false when there
// are more than max.
bool EntryLeafs(zCBspBase* n, const zTBBox3D& box, zCBspLeaf** out, int max, int& num) {
    return zWalkBoxLeafs(n, box, [&](zCBspBase* l) {
        if (num == max) return false;
        out[num++] = static_cast<zCBspLeaf*>(l);
        return true;
    });
}
} // namespace

// A vob whose new box reaches the same leafs as before ends up as the removal and entry would
// leave it: in each leaf it trades places with the last entry and takes its new box there.
// A vob sorted in by the same box (in this tree as it is) reaches the same leafs without a walk;
// its box then stays what the leafs hold, and only the order in their lists changes.
bool zCBspTree::ReenterVobInPlace(zCVob* vob) {
    constexpr int kMax = 8;
    const int num = vob->leafList.GetNum();
    if (num == 0 || num > kMax) return false;
    const zTBBox3D& box = vob->GetBBox3DWorld();
    const bool sameBox = vob->leafSortLevel == s_levelChanges && box.IsSameBits(vob->leafSortBox);
    if (!sameBox) {
        zCBspLeaf* reached[kMax];
        int count = 0;
        if (num == 1 && BoxReachesOnly(vob->leafList[0], box))
            reached[count++] = vob->leafList[0];
        else if (!EntryLeafs(root, box, reached, kMax, count) || count != num)
            return false;
        for (int k = 0; k < num; ++k)
            if (vob->leafList[k] != reached[k]) return false;
    }
    int at[kMax];
    for (int k = 0; k < num; ++k) {
        at[k] = VobSlot(vob->leafList[k], vob);
        if (at[k] < 0) return false;
    }
    for (int k = 0; k < num; ++k) {
        zCBspLeaf* leaf = vob->leafList[k];
        const int last = leaf->vobList.GetNum() - 1;
        if (at[k] != last) {
            leaf->vobList[at[k]] = leaf->vobList[last];
            leaf->vobBoxes.Place(at[k], leaf->vobBoxes[last]);
            leaf->vobList[last] = vob;
            NoteMovedVobSlot(leaf->vobList[at[k]], at[k]);
        }
        if (sameBox)
            leaf->vobBoxes.Place(last, box);
        else
            leaf->vobBoxes.Set(last, box);
        if (k == 0) vob->leafSlotHint = last;
    }
    return true;
}

void zCBspTree::RemoveVob(zCVob* vob) {
    if (vob) zCBspBase::RemoveVobFromLeafs(vob);
}

void zCBspTree::SortNodePolys() {
    auto sortRun = [](zCBspBase* e) {
        if (e->numPolys > 1 && e->polyList)
            std::sort(e->polyList, e->polyList + e->numPolys,
                      [](const zCPolygon* a, const zCPolygon* b) { return PolySortKey(a) < PolySortKey(b); });
    };
    for (int i = 0; i < numLeafs; ++i)
        sortRun(&leafs[i]);
    if (bspTreeMode == zBSP_MODE_OUTDOOR)
        for (int i = 0; i < numNodes; ++i)
            sortRun(&nodes[i]);
}

void zCBspTree::DescribeTree() const {
    if (root) root->DescribeTree(0);
}

void zCBspTree::UpdateVertexDependencies(zCVertex* vertex) {
    if (!vertex) return;
    const zTBBox3D box = zTBBox3D::Around(vertex->position, zVEC3(1, 1, 1));
    zCPolygon** polys = nullptr;
    int count = 0;
    if (!CollectPolysInBBox3D(box, polys, count)) return;
    for (int i = 0; i < count; ++i)
        polys[i]->CalcNormal();
}

#include "engine/world/zWorld.h"

#include "engine/base/zChecksum.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zVob.h"

int zCWorld::s_bAmbientVobsEnabled = 1;

zCWorld::zCWorld() = default;

zCWorld::~zCWorld() {
    while (zCTree<zCVob>* node = globalVobTree.GetFirstChild()) {
        if (zCVob* v = node->GetData())
            RemoveVobSubtree(v);
        else
            delete node;
    }
}

zCTree<zCVob>* zCWorld::AddVob(zCVob* vob) {
    if (!vob) return nullptr;
    if (vob->GetHomeWorld()) return vob->vobTreeNode;
    vob->AddRef();
    vob->homeWorld = this;
    vob->vobTreeNode = globalVobTree.AddChild(vob);
    VobAddedToWorld(vob);
    return vob->vobTreeNode;
}

zCTree<zCVob>* zCWorld::AddVobAsChild(zCVob* vob, zCVob* parent) {
    if (!vob || !parent || parent->GetHomeWorld() != this || !parent->vobTreeNode || vob->GetHomeWorld())
        return nullptr;
    vob->AddRef();
    vob->homeWorld = this;
    vob->vobTreeNode = parent->vobTreeNode->AddChild(vob);
    vob->AddVobToWorld_CorrectParentDependencies();
    VobAddedToWorld(vob);
    return vob->vobTreeNode;
}

void zCWorld::VobAddedToWorld(zCVob* vob) {
    InsertVobHashTable(vob);
    if (ShouldAddThisVobToBsp(vob)) bspTree.AdjustVob(vob);
    if (vob->GetSleepingMode() != zVOB_SLEEPING && !activeVobList.IsInList(vob)) activeVobList.InsertEnd(vob);
    vob->ThisVobAddedToWorld(this);
}

void zCWorld::VobRemovedFromWorld(zCVob* vob) {
    vob->ThisVobRemovedFromWorld(this);
    RemoveVobHashTable(vob);
    activeVobList.Remove(vob);
    bspTree.RemoveVob(vob);
}

void zCWorld::RemoveVob(zCVob* vob) {
    if (!vob || vob->GetHomeWorld() != this) return;
    VobRemovedFromWorld(vob);
    vob->RemoveWorldDependencies(1);
}

void zCWorld::RemoveVobSubtree(zCVob* vob) {
    if (!vob || vob->GetHomeWorld() != this || !vob->vobTreeNode) return;
    zCArray<zCVob*> children;
    for (zCTree<zCVob>* c = vob->vobTreeNode->GetFirstChild(); c; c = c->GetNextChild())
        if (c->GetData()) children.InsertEnd(c->GetData());
    for (zCVob* c : children)
        RemoveVobSubtree(c);
    RemoveVob(vob);
}

void zCWorld::MoveVobSubtreeTo(zCVob* vob, zCVob* newParent) {
    if (!vob || !vob->vobTreeNode || vob->GetHomeWorld() != this) return;
    zCTree<zCVob>* target = newParent ? newParent->vobTreeNode : &globalVobTree;
    if (!target || newParent == vob) return;
    // A vob cannot become a child of its own subtree.
    for (zCTree<zCVob>* n = target; n; n = n->GetParent())
        if (n == vob->vobTreeNode) return;
    vob->vobTreeNode->RemoveSubtree();
    target->AddChild(vob->vobTreeNode);
    const bool opened = vob->BeginOwnMovement();
    vob->TouchMovement();
    vob->Move(0, 0, 0);
    vob->EndOwnMovement(opened);
    if (!vob->HasParentVob() && vob->trafoLocal) {
        delete vob->trafoLocal;
        vob->trafoLocal = nullptr;
    } else if (vob->HasParentVob()) {
        vob->CreateTrafoLocal();
    }
}

void zCWorld::MoveVobSubtreeToWorldSpace(zCVob* vob) {
    MoveVobSubtreeTo(vob, nullptr);
}

int zCWorld::ShouldAddThisVobToBsp(zCVob* vob) const {
    return vob != nullptr;
}

std::uint32_t zCWorld::HashIndex(const zSTRING& name) {
    return zCChecksum::GetBufferCRC32(name.ToChar(), static_cast<std::size_t>(name.Length())) &
           (VOB_HASH_SIZE - 1);
}

void zCWorld::InsertVobHashTable(zCVob* vob) {
    if (!vob || vob->GetVobName().IsEmpty()) return;
    zCArray<zCVob*>& bucket = vobHashTable[HashIndex(vob->GetVobName())];
    if (!bucket.IsInList(vob)) bucket.InsertEnd(vob);
}

void zCWorld::RemoveVobHashTable(zCVob* vob) {
    if (!vob || vob->GetVobName().IsEmpty()) return;
    vobHashTable[HashIndex(vob->GetVobName())].RemoveOrder(vob);
}

zCVob* zCWorld::SearchVobHashTable(const zSTRING& name) const {
    if (name.IsEmpty()) return nullptr;
    for (zCVob* v : vobHashTable[HashIndex(name)])
        if (v->GetVobName() == name) return v;
    return nullptr;
}

void zCWorld::SearchVobListByName(const zSTRING& name, zCArray<zCVob*>& out) const {
    if (name.IsEmpty()) return;
    for (zCVob* v : vobHashTable[HashIndex(name)])
        if (v->GetVobName() == name) out.InsertEnd(v);
}

zCVob* zCWorld::SearchVobByID(std::uint32_t id, zCTree<zCVob>* start) const {
    if (id == 0) return nullptr;
    const zCTree<zCVob>* root = start ? start : &globalVobTree;
    zCVob* found = nullptr;
    const_cast<zCTree<zCVob>*>(root)->ForEachNode([&](zCTree<zCVob>* n) {
        if (!found && n->GetData() && n->GetData()->GetVobRefID() == id) found = n->GetData();
    });
    return found;
}

int zCWorld::TraceRayNearestHit(const zVEC3& start, const zVEC3& ray, zCVob* ignoreVob, int flags) {
    return TraceRay(start, ray, ignoreVob, nullptr, flags, false);
}

int zCWorld::TraceRayFirstHit(const zVEC3& start, const zVEC3& ray, const zCArray<zCVob*>* ignoreList,
                              int flags) {
    return TraceRay(start, ray, nullptr, ignoreList, flags, true);
}

int zCWorld::TraceRay(const zVEC3& start, const zVEC3& ray, zCVob* ignoreVob,
                      const zCArray<zCVob*>* ignoreList, int flags, bool firstHit) {
    traceRayReport = zTTraceRayReport();
    zTBBox3D box;
    box.Init();
    box.AddPoint(start);
    box.AddPoint(start + ray);
    float best = 2.0f; // fraction along the ray
    if (!(flags & zRAYFLAG_NO_LEVEL)) {
        zCPolygon** polys = nullptr;
        int count = 0;
        bspTree.CollectPolysInBBox3D(box, polys, count);
        for (int i = 0; i < count; ++i) {
            zCPolygon* p = polys[i];
            const zCMaterial* m = p->GetMaterial();
            if (m && m->GetMatGroup() == zMAT_GROUP_WATER && !(flags & zRAYFLAG_TEST_WATER)) continue;
            zVEC3 hit;
            float t = 0;
            const int ok = (flags & zRAYFLAG_TWO_SIDED)
                               ? p->CheckRayPolyIntersection2Sided(start, ray, hit, t)
                               : p->CheckRayPolyIntersection(start, ray, hit, t);
            if (!ok || t >= best) continue;
            best = t;
            traceRayReport.hit = 1;
            traceRayReport.hitVob = nullptr;
            traceRayReport.hitPoly = p;
            traceRayReport.hitPoint = hit;
            traceRayReport.hitNormal = p->GetPlane().normal;
            if (firstHit) return 1;
        }
    }
    if (!(flags & zRAYFLAG_NO_VOBS)) {
        zCArray<zCVob*> vobs;
        bspTree.CollectVobsInBBox3D(vobs, box);
        const float len2 = ray.Length2();
        for (zCVob* v : vobs) {
            if (v == ignoreVob || v->traceRayIgnored) continue;
            if (ignoreList && ignoreList->IsInList(v)) continue;
            if ((flags & zRAYFLAG_DYNCOLL_VOBS_ONLY) && !v->GetCollDetDyn()) continue;
            zTTraceRayReport r;
            if (!v->TraceRay(start, ray, flags, r)) continue;
            const float t = len2 > 0 ? ((r.hitPoint - start) * ray) / len2 : 0;
            if (t >= best) continue;
            best = t;
            traceRayReport = r;
            traceRayReport.hit = 1;
            traceRayReport.hitVob = v;
            if (firstHit) return 1;
        }
    }
    return traceRayReport.hit;
}

void zCWorld::DoFrameActivity() {
    ++masterFrameCtr;
    // The copy holds references: a step may remove (and release) another vob of the list.
    zCArray<zCVob*> active(activeVobList);
    for (zCVob* v : active)
        v->AddRef();
    for (zCVob* v : active)
        if (v->GetHomeWorld() == this) v->DoFrameActivity();
    for (zCVob* v : active) {
        if (v->GetHomeWorld() == this)
            if (zCEventManager* em = v->GetEM(1))
                if (em->IsActive()) em->ProcessMessageList();
        v->Release();
    }
}

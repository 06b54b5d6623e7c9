// What a swinging limb of a character hits: the vobs around one model node, tested with the
// node's world box and, where both sides have them, oriented box trees; other models are asked
// which of their nodes the limb touches.

#include "engine/model/zModelInstance.h"

#include "engine/math/zBVolume.h"
#include "engine/spatial/zBspTree.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include <typeinfo>

namespace {
zCModel* ExactModel(zCVisual* v) {
    return v && typeid(*v) == typeid(zCModel) ? static_cast<zCModel*>(v) : nullptr;
}
zVEC3 ClippedCenter(zTBBox3D box, const zTBBox3D& clip) {
    box.ClipToBBox3D(clip);
    return box.GetCenter();
}
} // namespace

void zCModel::CheckModelLimbCollision(zCVob* vob, zCModelNodeInst* node, int calcApproxPos,
                                      zCList<zTModelLimbColl>& result) {
    zCModel* model = vob ? ExactModel(vob->GetVisual()) : nullptr;
    zCWorld* world = vob ? vob->GetHomeWorld() : nullptr;
    if (!node || !model || !world) return;
    const zTBBox3D nodeBox = model->GetBBox3DNodeWorld(node);
    zCArray<zCVob*> found;
    world->GetBspTree().CollectVobsInBBox3D(found, nodeBox);
    const zMAT4 worldToVob = vob->GetTrafoObjToWorld().InverseLinTrafo();
    zCOBBox3D* nodeTree = node->nodeVisual ? node->nodeVisual->GetOBBox3D() : nullptr;
    for (zCVob* other : found) {
        zCVisual* visual = other == vob ? nullptr : other->GetVisual();
        if (!visual || !other->GetShowVisual() || !other->GetCollDetDyn()) continue;
        if (zCModel* otherModel = ExactModel(visual)) {
            auto* rec = new zTModelLimbColl;
            otherModel->CheckNodeCollision(model, node, worldToVob * other->GetTrafoObjToWorld(),
                                           rec->collNodes);
            if (rec->collNodes.GetNumInList() == 0) {
                delete rec;
                continue;
            }
            if (calcApproxPos) {
                zVEC3 sum;
                int n = 0;
                for (zCList<zCModelNodeInst>* l = rec->collNodes.next; l; l = l->next, ++n)
                    sum = sum + ClippedCenter(nodeBox, otherModel->GetBBox3DNodeWorld(l->data));
                rec->contactPos = n > 0 ? sum * (1.0f / float(n)) : sum;
            }
            rec->collVob = other;
            result.Insert(rec);
            continue;
        }
        bool hit = false;
        if (zCOBBox3D* otherTree = visual->GetOBBox3D()) {
            if (nodeTree) {
                const zMAT4 nodeToWorld = vob->GetTrafoObjToWorld() * model->GetTrafoNodeToModel(node);
                hit = nodeTree->TestIntersectionTree(*otherTree, nodeToWorld.InverseLinTrafo() *
                                                                     other->GetTrafoObjToWorld()) != 0;
            }
        } else {
            hit = other->GetBBox3DWorld().IsIntersecting(nodeBox) != 0;
        }
        if (!hit) continue;
        auto* rec = new zTModelLimbColl;
        rec->collVob = other;
        if (calcApproxPos) rec->contactPos = ClippedCenter(other->GetBBox3DWorld(), nodeBox);
        result.Insert(rec);
    }
}

// Geometric queries on the model's current pose: the visual's ray test against the node
// visuals, and which nodes of this model another model's node box touches. Both chain the node
// transforms into each node's trafoObjToCam, overwriting what drawing left there.

#include "engine/model/zModelInstance.h"

#include "engine/math/zBVolume.h"
#include "engine/mesh/zMeshSoftSkin.h"

#include <cfloat>

int zCModel::TraceRay(const zVEC3& start, const zVEC3& ray, int flags, zTTraceRayReport& report) {
    // a skinned body is left to its box: its node visuals are slots, not the body
    if (meshSoftSkinList.GetNum() > 0) return 0;
    float best = FLT_MAX;
    zCModelNodeInst* hitNode = nullptr;
    zTTraceRayReport kept;
    for (zCModelNodeInst* node : nodeList) {
        node->trafoObjToCam = node->parentNode ? node->parentNode->trafoObjToCam * node->trafo : node->trafo;
        zCVisual* visual = node->nodeVisual;
        if (!visual) continue;
        const zMAT4 inv = node->trafoObjToCam.InverseLinTrafo();
        const zVEC3 nodeStart = inv * start;
        const zVEC3 nodeRay = ray * node->trafoObjToCam; // the transpose rotates into node space
        zTTraceRayReport nodeReport;
        if (!visual->TraceRay(nodeStart, nodeRay, flags, nodeReport)) continue;
        if (flags & 0x1000) {
            kept = nodeReport, hitNode = node;
            break;
        }
        const float d = (nodeReport.hitPoint - nodeStart).Length2();
        if (d < best) best = d, kept = nodeReport, hitNode = node;
    }
    if (!hitNode) return 0;
    report = kept;
    report.hitPoint = hitNode->trafoObjToCam * kept.hitPoint;
    if (flags & 0x80) report.hitNormal = hitNode->trafoObjToCam.Rotate(kept.hitNormal);
    return 1;
}

void zCModel::CheckNodeCollision(zCModel* other, zCModelNodeInst* otherNode, const zMAT4& otherToThis,
                                 zCList<zCModelNodeInst>& hits) {
    if (!other || !otherNode || !otherNode->nodeVisual) return;
    const zMAT4 m = other->GetTrafoNodeToModel(otherNode);
    const zMAT4 inv = modelScaleOn ? m.Inverse() : m.InverseLinTrafo();
    const zMAT4 boxToModel = inv * otherToThis;
    zCOBBox3D* box = otherNode->nodeVisual->GetOBBox3D();
    if (!box) return;
    CheckNodeCollisionList(*box, boxToModel, hits);
}

void zCModel::CheckNodeCollisionList(const zCOBBox3D& box, const zMAT4& boxToModel,
                                     zCList<zCModelNodeInst>& hits) {
    for (zCModelNodeInst* node : nodeList) {
        node->trafoObjToCam = (node->parentNode ? node->parentNode->trafoObjToCam : boxToModel) * node->trafo;
        zCOBBox3D* own = node->nodeVisual ? node->nodeVisual->GetOBBox3D() : nullptr;
        if (own && box.TestIntersectionTree(*own, node->trafoObjToCam)) hits.Insert(node);
    }
    for (zCMeshSoftSkin* skin : meshSoftSkinList)
        for (int k = 0; k < skin->nodeOBBList.GetNum() && k < skin->nodeIndexList.GetNum(); ++k) {
            const int index = skin->nodeIndexList[k];
            zCOBBox3D* own = skin->nodeOBBList[k];
            if (!own || index < 0 || index >= nodeList.GetNum()) continue;
            if (box.TestIntersectionTree(*own, nodeList[index]->trafoObjToCam)) hits.Insert(nodeList[index]);
        }
}

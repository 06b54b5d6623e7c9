// Drawing a model: node transforms chained into camera space, node visuals drawn one by one
// behind a frustum test, soft skins deformed by the node matrices, and vobs attached to nodes
// moved along.

#include "engine/model/zModelInstance.h"
#include "engine/model/zModel_Internal.h"

#include "engine/mesh/zMeshSoftSkin.h"
#include "engine/mesh/zMorphMesh_Instance.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/mesh/render/zRenderLightContainer.h"
#include "engine/world/zVob.h"

#include <typeinfo>

namespace {
// The camera's object-to-camera transform with its inverse (general when scaled), the camera
// position and the frustum that derive from it.
void SetObjectToCamera(zCCamera* cam, const zMAT4& m, bool scaled) {
    cam->SetTransform(zCAM_TRAFO_WORLDVIEW, m);
    // With scaling in the matrix, its transpose no longer undoes the rotation part, so the general
    // inverse is needed. The camera position is read from that inverse, which therefore has to be
    // set first.
    if (scaled) {
        cam->trafoWorldViewInv = m.Inverse();
        zCCamera::activeCamPos = cam->trafoWorldViewInv.GetTranslation();
        cam->SetUpFrustum();
    }
}
} // namespace

int zCModel::Render(zTRenderContext& ctx) {
    isVisible = 0;
    UpdateMeshLibTexAniState();
    zCCamera* cam = zCCamera::activeCam;
    if (!cam) return 0;
    // A copy, because drawing the nodes replaces the camera's transform.
    zMAT4 camObj = cam->GetTransform(zCAM_TRAFO_WORLDVIEW);
    zCRenderLightContainer lights;
    // the soft skins' normals turn with it; the world's lights set it again from the vob
    lights.trafoObjToCam = camObj;
    const int lightingMode = PrepareLighting(ctx, lights);
    lights.CollectLights(ctx);
    lights.Activate(cam->GetTransform(zCAM_TRAFO_VIEW));

    // The scale enters at the root of the node chain and reaches the nodes through their parents.
    // The matrix given to the lights above was taken before it and stays unscaled.
    if (modelScaleOn) camObj.PreScale(modelScale);
    zCArray<zMAT4*> nodeMatrices;
    // One entry per node, in the order of nodeList. RenderNodeList fills in pointers to the nodes'
    // own matrices, so they stay usable for the soft skins afterwards without copying.
    nodeMatrices.AllocAbs(nodeList.GetNum());
    for (int i = 0; i < nodeList.GetNum(); ++i)
        nodeMatrices.InsertEnd(nullptr);
    RenderNodeList(ctx, nodeMatrices, lights, lightingMode, camObj);
    UpdateAttachedVobs();
    if (s_drawSkeleton && ctx.vob) DrawSkeleton(ctx.vob->GetTrafoObjToWorld());

    if (!drawHandVisualsOnly && meshSoftSkinList.GetNum() > 0) {
        // the node matrices already lead into camera space
        cam->SetTransform(zCAM_TRAFO_WORLDVIEW, zMAT4::s_identity);
        for (zCMeshSoftSkin* skin : meshSoftSkinList) {
            skin->fullLightingAllowed = lightingMode;
            skin->RenderSoftSkin(ctx, nodeMatrices, &lights, fatness);
        }
        // Soft skins count as visible without a frustum test of their own here.
        isVisible = 1;
    }
    return isVisible;
}

void zCModel::DrawSkeleton(const zMAT4& objToWorld) const {
    zCDebugLineSink* sink = zCDebugLineSink::S_GetActive();
    if (!sink) return;
    const zCOLOR bone(255, 255, 0, 255);
    for (zCModelNodeInst* node : nodeList) {
        // A bone is drawn from the parent's origin to the node's, so a root has none.
        if (!node->parentNode) continue;
        const zVEC3 from = objToWorld * GetTrafoNodeToModel(node->parentNode).GetTranslation();
        const zVEC3 to = objToWorld * GetTrafoNodeToModel(node).GetTranslation();
        sink->Line3D(from, to, bone, 0);
    }
}

int zCModel::PrepareLighting(const zTRenderContext& ctx, zCRenderLightContainer& lights) const {
    // far characters get the reduced lighting; big models switch later
    const float threshold = protoBBox3D.GetVolume() * 0.00394285f;
    // The switching distance grows with the volume of the prototype's box: 100 by 200 by 50 units
    // give about 3943. Vobs whose character class is 0 keep full lighting at whatever distance.
    if (ctx.distVobToCam > threshold && ctx.vob && ctx.vob->GetCharacterClass() != 0) {
        lights.doPrelight = 1;
        lights.prelightDist = threshold;
        return 0;
    }
    return zPM_LIGHTING_FULL;
}

void zCModel::RenderNodeList(zTRenderContext& ctx, zCArray<zMAT4*>& nodeMatrices,
                             zCRenderLightContainer& lights, int lightingMode, const zMAT4& camObj) {
    zCCamera* cam = zCCamera::activeCam;
    if (!cam) return;
    for (int i = 0; i < nodeList.GetNum(); ++i) {
        zCModelNodeInst* node = nodeList[i];
        // Parents have to stand before their children in nodeList, since the parent's matrix of
        // this pass is read here. It is computed before the tests below, because children and soft
        // skins need it even if this node draws nothing.
        node->trafoObjToCam = (node->parentNode ? node->parentNode->trafoObjToCam : camObj) * node->trafo;
        if (i < nodeMatrices.GetNum()) nodeMatrices[i] = &node->trafoObjToCam;
        zCVisual* visual = node->nodeVisual;
        if (!visual) continue;
        if (drawHandVisualsOnly) {
            const zSTRING& name = node->protoNode ? node->protoNode->nodeName : zSTRING();
            if (name != zSTRING("ZS_RIGHTHAND") && name != zSTRING("ZS_LEFTHAND")) continue;
        }
        node->texAniState.UpdateTexList();
        // The node's transform has to be set before the frustum test, which gets the visual's own
        // box.
        SetObjectToCamera(cam, node->trafoObjToCam, modelScaleOn);
        int planes = 63;
        if (cam->BBox3DInFrustum(visual->GetBBox3D(), planes) == zCAM_CLIP_OUTSIDE) continue;
        // The clip flags go into a copy, so those of one node do not reach the next.
        zTRenderContext nodeCtx = ctx;
        nodeCtx.clipFlags = planes;
        int drawn = 0;
        // The exact type is compared, so a class derived from one of these takes the general
        // branch, as does a morph mesh without its morphMesh.
        if (typeid(*visual) == typeid(zCMorphMesh) && static_cast<zCMorphMesh*>(visual)->morphMesh) {
            // a head: fattened less than the body, and scaled a little with it
            auto* morph = static_cast<zCMorphMesh*>(visual);
            lights.trafoObjToCam = node->trafoObjToCam;
            morph->morphMesh->fullLightingAllowed = lightingMode;
            // Fatness 1 gives the head 0.35 and a scale of 1.02. Fatness -1 gives 0 and 0.98: a
            // thin head is scaled down but its surface is not pulled in.
            const float morphFatness = fatness * 0.35f < 0 ? 0 : fatness * 0.35f;
            drawn = morph->Render(nodeCtx, &lights, morphFatness, 1 + fatness * 0.02f);
        } else if (typeid(*visual) == typeid(zCProgMeshProto)) {
            cam->SetTransform(zCAM_TRAFO_WORLDVIEW, node->trafoObjToCam);
            drawn = static_cast<zCProgMeshProto*>(visual)->RenderProgMesh(nodeCtx, 4, nullptr, &lights, 0, 1);
        } else {
            drawn = visual->Render(nodeCtx);
        }
        if (drawn) isVisible = 1;
    }
    // the soft skins are lit from the character's root (or its vob)
    if (ctx.vob && ctx.vob->GetCharacterClass() != 0) {
        if (lightAtRootNode && !nodeList.IsEmpty()) {
            lights.trafoObjToCam = nodeList[0]->trafoObjToCam;
        } else {
            lights.trafoObjToCam = cam->GetTransform(zCAM_TRAFO_VIEW) * ctx.vob->GetTrafoObjToWorld();
        }
    }
    // In camera space the camera is at the origin, so the length of the translation is the
    // distance.
    if (!nodeList.IsEmpty()) rootNodeCamDist = nodeList[0]->trafoObjToCam.GetTranslation().LengthApprox();
}

// ---- attached vobs ---------------------------------------------------------------------------

void zCModel::AttachChildVobToNode(zCVob* vob, zCModelNodeInst* node) {
    if (!vob || !node) return;
    zTMdl_NodeVobAttachment a;
    a.vob = vob;
    a.mnode = node;
    // The list holds a reference of its own, given back by the two remove methods or by
    // UpdateAttachedVobs.
    vob->AddRef();
    attachedVobList.InsertEnd(a);
    // Placed at once, so the vob does not sit at its old position until the next drawing.
    vob->SetTrafo(GetTrafoNodeToModel(node));
}

void zCModel::RemoveChildVobFromNode(zCVob* vob) {
    for (int i = 0; i < attachedVobList.GetNum(); ++i) {
        if (attachedVobList[i].vob != vob) continue;
        // The entry goes before the reference is released, as that may be the last one. Just the
        // first entry for the vob is removed.
        attachedVobList.RemoveIndex(i);
        vob->Release();
        return;
    }
}

void zCModel::RemoveAllChildVobsFromNode() {
    for (zTMdl_NodeVobAttachment& a : attachedVobList)
        a.vob->Release();
    attachedVobList.EmptyList();
}

void zCModel::UpdateAttachedVobs() {
    for (int i = 0; i < attachedVobList.GetNum();) {
        // A copy, because the entry is removed below while its vob is still needed. After a
        // removal the index stays, since the next entry has moved into its place.
        zTMdl_NodeVobAttachment a = attachedVobList[i];
        zCVisual* visual = a.vob->GetVisual();
        if (visual && !visual->GetVisualDied()) {
            a.vob->SetTrafo(GetTrafoNodeToModel(a.mnode));
            ++i;
            continue;
        }
        // a finished effect: detached, and forgotten as a started effect too
        attachedVobList.RemoveIndex(i);
        for (int k = 0; k < startedVobFXList.GetNum(); ++k) {
            if (startedVobFXList[k].vob != a.vob) continue;
            // The effect is stopped while both references still hold the vob. The list of started
            // effects has its own reference, released here; the one of the attachment follows
            // after the loop.
            if (visual && s_eventLink.stopEffect) s_eventLink.stopEffect(visual);
            startedVobFXList.RemoveIndex(k);
            a.vob->Release();
            break;
        }
        a.vob->Release();
    }
}

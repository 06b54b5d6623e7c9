// Finishing a prototype's animations: their pose boxes and the links between them.
#include "engine/math/zBVolume.h"
#include "engine/mesh/zMeshSoftSkin.h"
#include "engine/mesh/zVisual.h"
#include "engine/model/zModel.h"
#include "engine/model/zModel_Internal.h"

#include <vector>

void zCModelPrototype::CalcAniBBox(zCModelAni* ani) {
    if (!ani) return;
    zTMdl_AniSample::SetSamplePosConstants(ani->samplePosRangeMin, ani->samplePosScaler);
    zTBBox3D box;
    box.Init();
    int found = 0;
    // Both transforms of every node come back afterwards: a later import makes the tracks of a
    // node whose parent it does not carry relative to that parent's object-to-world transform,
    // which must stay the pose of the model's own tree, not the last frame posed here with the
    // root at the origin (a head animation would carry the neck a body's height too high).
    std::vector<zMAT4> saved, savedWorld;
    saved.reserve(static_cast<std::size_t>(nodeList.GetNum()));
    savedWorld.reserve(static_cast<std::size_t>(nodeList.GetNum()));
    for (zCModelNode* n : nodeList) {
        saved.push_back(n->trafo);
        savedWorld.push_back(n->trafoObjToWorld);
    }

    for (int f = 0; f < ani->numFrames && ani->aniSampleMatrix && ani->nodeList; ++f) {
        for (int i = 0; i < ani->numNodes; ++i) {
            zCModelNode* node = ani->nodeList[i];
            if (!node) continue;
            zCQuat q;
            zVEC3 pos;
            ani->aniSampleMatrix[f * ani->numNodes + i].Unpack(q, pos);
            node->trafo = Alg_Identity3D();
            q.QuatToMatrix4(node->trafo);
            node->trafo.SetTranslation(pos);
        }
        for (int k = 0; k < nodeList.GetNum(); ++k) {
            zCModelNode* node = nodeList[k];
            // the first node stays at the origin: the box leaves root motion out
            if (k == 0) node->trafo.SetTranslation(zVEC3(0, 0, 0));
            node->trafoObjToWorld =
                node->parentNode ? node->parentNode->trafoObjToWorld * node->trafo : node->trafo;
        }
        for (zCMeshSoftSkin* skin : meshSoftSkinList) {
            if (!skin) continue;
            const int n = skin->nodeIndexList.GetNum() < skin->nodeOBBList.GetNum()
                              ? skin->nodeIndexList.GetNum()
                              : skin->nodeOBBList.GetNum();
            for (int k = 0; k < n; ++k) {
                const int nodeIndex = skin->nodeIndexList[k];
                zCOBBox3D* obb = skin->nodeOBBList[k];
                if (!obb || !nodeList.IsValidIndex(nodeIndex)) continue;
                if (obb->extent.x < 0.01f) continue;
                box.CalcGreaterBBox3D(obb->GetBBox3D().Transform(nodeList[nodeIndex]->trafoObjToWorld));
                found = 1;
            }
        }
        for (zCModelNode* node : nodeList) {
            if (!node->visual) continue;
            box.CalcGreaterBBox3D(node->visual->GetBBox3D().Transform(node->trafoObjToWorld));
            found = 1;
        }
    }
    for (int k = 0; k < nodeList.GetNum(); ++k) {
        nodeList[k]->trafo = saved[static_cast<std::size_t>(k)];
        nodeList[k]->trafoObjToWorld = savedWorld[static_cast<std::size_t>(k)];
    }
    if (!found) {
        if (ani->numFrames > 0)
            zerr.Fault("D: MDL: in order to calculate ani-bbox, model should have a mesh at this stage, but "
                       "has not..");
        else
            zerr.Fault("D: MDL: ani has zero frames of animation, should be at least 1!");
        box = bbox3D;
    }
    ani->aniBBox3DObjSpace = box;
}

int zCModelPrototype::ResolveReferences() {
    protoAnis.QuickSort();
    int ok = 1;
    for (int i = 0; i < protoAnis.GetNum(); ++i) {
        zCModelAni* ani = protoAnis[i];
        if (!ani) continue;
        ani->aniID = i;
        if (!ani->nextAniName.IsEmpty()) {
            if (ani->nextAniName == ani->aniName) {
                ani->nextAni = ani;
            } else {
                const int k = SearchAniIndex(ani->nextAniName);
                ani->nextAni = k >= 0 ? protoAnis[k] : nullptr;
            }
            if (!ani->nextAni)
                zerr.Warning("D: zModel(zCModelAni::ResolveReferences): Could not find nextAni: " +
                             ani->nextAniName + ", this:" + ani->aniName);
        }
        const int alias = ani->ResolveAlias(this);
        const int comb = ani->ResolveComb(this);
        if (!alias || !comb) ok = 0;
    }
    // a model whose links cannot be bound fails to load; the program goes on
    if (!ok) zerr.Fault("D: FATAL ! .. goodbye !! (model " + modelProtoName + " has unresolved animations)");
    return ok;
}

// Texture variants per model: the textures of a node visual or mesh library with the frames
// this model wants them to show, written into the shared textures right before drawing.

#include "engine/model/zModelInstance.h"
#include "engine/model/zModel_Internal.h"

#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/zMeshSoftSkin.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/render/zTexture.h"

using namespace zmodel_detail;

namespace {
// Keeps the list free of nulls and duplicates, so UpdateTexList can call through its entries
// unchecked and a texture has one index, however many polygons use it.
void AddOnce(zCArray<zCTexture*>& list, zCTexture* t) {
    if (!t) return;
    for (zCTexture* x : list)
        if (x == t) return;
    list.InsertEnd(t);
}
} // namespace

// Besides collecting, this changes the materials it passes: their texAniCtrl is set even when a
// material has no texture to add.
void zCModelTexAniState::AddTexListFromMesh(zCMesh* mesh, zCArray<zCTexture*>& list) {
    if (!mesh) return;
    for (int i = 0; i < mesh->numPoly; ++i) {
        zCPolygon* poly = mesh->SharePoly(i);
        zCMaterial* m = poly ? poly->GetMaterial() : nullptr;
        if (!m) continue;
        // the model picks the frames: the material's own animation must not run on them
        m->texAniCtrl.actFrame = 0;
        m->texAniCtrl.aniFPS = 0.6f;
        m->texAniCtrl.oneShotAni = 1;
        AddOnce(list, m->GetTexture());
    }
}

void zCModelTexAniState::AddTexListFromProgMesh(zCProgMeshProto* mesh, zCArray<zCTexture*>& list) {
    if (!mesh) return;
    for (int i = 0; i < mesh->numSubMeshes; ++i)
        if (zCMaterial* m = mesh->subMeshList[i].material) AddOnce(list, m->GetTexture());
}

// All nodes and soft skins feed one list, so a texture used by two parts takes one frame for both.
// A node whose visual is null or of another type fails both casts and adds nothing.
void zCModelTexAniState::AddTexListFromMeshLib(zCModelMeshLib* lib, zCArray<zCTexture*>& list) {
    if (!lib) return;
    for (const zCModelMeshLib::zTNodeMesh& n : lib->meshNodeList) {
        if (auto* mesh = dynamic_cast<zCMesh*>(n.visual))
            AddTexListFromMesh(mesh, list);
        else if (auto* pm = dynamic_cast<zCProgMeshProto*>(n.visual))
            AddTexListFromProgMesh(pm, list);
    }
    for (zCMeshSoftSkin* skin : lib->meshSoftSkinList)
        AddTexListFromProgMesh(skin, list);
}

// Turns the collected list into the array this state owns. The old array goes first, so a refusal
// leaves the state empty. Exactly kMaxTex textures are still accepted; one more returns 0. An
// empty list succeeds with nodeTexList null and a count of 0.
int zCModelTexAniState::FinishTexList(zCArray<zCTexture*>& list) {
    DeleteTexList();
    if (list.GetNum() > kMaxTex) {
        zerr.Fault("D: zModel(zCModelTexAniState::BuildTexListFromMesh): Too many textures in meshLib.. " +
                   zSTRING(list.GetNum()));
        return 0;
    }
    if (list.IsEmpty()) return 1;
    nodeTexList = new zCTexture*[static_cast<std::size_t>(list.GetNum())];
    for (int i = 0; i < list.GetNum(); ++i)
        nodeTexList[i] = list[i];
    numNodeTex = list.GetNum();
    return 1;
}

int zCModelTexAniState::BuildTexListFromMesh(zCMesh* mesh) {
    zCArray<zCTexture*> list;
    AddTexListFromMesh(mesh, list);
    return FinishTexList(list);
}

int zCModelTexAniState::BuildTexListFromProgMesh(zCProgMeshProto* mesh) {
    zCArray<zCTexture*> list;
    AddTexListFromProgMesh(mesh, list);
    return FinishTexList(list);
}

int zCModelTexAniState::BuildTexListFromMeshLib(zCModelMeshLib* lib) {
    zCArray<zCTexture*> list;
    AddTexListFromMeshLib(lib, list);
    return FinishTexList(list);
}

// A null visual, or one of neither mesh type, succeeds with an empty list.
int zCModelTexAniState::BuildTexListFromVisual(zCVisual* visual) {
    if (!visual) {
        DeleteTexList();
        return 1;
    }
    if (auto* mesh = dynamic_cast<zCMesh*>(visual)) return BuildTexListFromMesh(mesh);
    if (auto* pm = dynamic_cast<zCProgMeshProto*>(visual)) return BuildTexListFromProgMesh(pm);
    DeleteTexList();
    return 1;
}

// Frees the pointer array, not the textures. actAniFrames keeps its numbers, so a list built later
// starts with the frames stored under the same indices.
void zCModelTexAniState::DeleteTexList() {
    delete[] nodeTexList;
    nodeTexList = nullptr;
    numNodeTex = 0;
}

// Only stores the frame; the textures change when UpdateTexList runs. With A_BODY and A_HEAD
// listed, the name part HEAD sets index 1 alone, while a null part sets both.
void zCModelTexAniState::SetChannelVariation(int channel, int frame, const zSTRING* texNamePart) {
    if (channel < 0 || channel > 1) return;
    for (int i = 0; i < numNodeTex; ++i)
        if (!texNamePart || nodeTexList[i]->GetObjectName().Search(*texNamePart) >= 0)
            actAniFrames[channel][i] = frame;
}

// The frame is state of the texture itself: if one model wants frame 1 and another frame 3 of a
// shared texture, the last call before drawing wins, so each model needs its own call.
void zCModelTexAniState::UpdateTexList() {
    for (int i = 0; i < numNodeTex; ++i) {
        nodeTexList[i]->SetActAniFrame(0, actAniFrames[0][i]);
        nodeTexList[i]->SetActAniFrame(1, actAniFrames[1][i]);
    }
}

// ---- the model's operations ------------------------------------------------------------------

int zCModel::SetNodeMeshTexture(const zSTRING& nodeName, int channel, int frame, const zSTRING* texNamePart) {
    zCModelNodeInst* node = nullptr;
    for (zCModelNodeInst* n : nodeList)
        if (n->protoNode && n->protoNode->nodeName == nodeName) {
            node = n;
            break;
        }
    // A slot node is refused like an unknown name. A result of 1 does not promise that a texture
    // matched: channel 2 and up changes nothing and still returns 1.
    if (!node || zMdl_IsSlotNodeName(nodeName)) return 0;
    if (channel >= 2) return 1;
    node->texAniState.SetChannelVariation(channel, frame, texNamePart);
    return 1;
}

// The library must be registered and also be among this model's entries. The frame goes into that
// entry's texAniState, so other models using the library keep their own.
int zCModel::SetMeshLibTexture(const zSTRING& libName, int channel, int frame, const zSTRING* texNamePart) {
    auto* lib = static_cast<zCModelMeshLib*>(
        zCModelMeshLib::GetStaticClassDef()->SearchHashTable(Upper(BaseName(libName))));
    if (!lib) return 0;
    for (zTMeshLibEntry* e : meshLibList) {
        if (e->meshLib != lib) continue;
        if (channel < 2) e->texAniState.SetChannelVariation(channel, frame, texNamePart);
        return 1;
    }
    return 0;
}

void zCModel::UpdateMeshLibTexAniState() {
    for (zTMeshLibEntry* e : meshLibList)
        e->texAniState.UpdateTexList();
}

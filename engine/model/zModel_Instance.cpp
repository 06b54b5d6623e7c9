// The model instance: construction on a prototype, the visual interface, overlays, node
// access, mesh libraries, scale and boxes.

#include "engine/model/zModelInstance.h"
#include "engine/model/zModel_Internal.h"

#include "engine/mesh/zMeshSoftSkin.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobMover.h"
#include "engine/world/zWorld.h"

#include <algorithm>
#include <cfloat>

using namespace zmodel_detail;

// Builds an animated model from a shared prototype: each prototype node gets its own instance,
// linked to its parent, and soft skins are shared by reference. Entry 0 of modelProtoList is the
// base and later entries are overlays; animation lookups by ID walk that list from the end, so the
// latest overlay wins. Node matrices and world boxes are worked out lazily, once per world frame,
// and need a home vob that is in a world. Scale, active animations and the base prototype together
// decide the model's box. The model holds references on its prototypes, skins, mesh libraries and
// attached vobs, and gives them back on removal or destruction.
zCLASS_DEFINITION(zCModel, zCVisualAnimate, 0, 0);

// Stays 1 when no option object exists at the time the first model is made.
int zCModel::s_bSmoothRootNode = 1;
int zCModel::s_drawSkeleton = 0;
zTModelEventLink zCModel::s_eventLink;

namespace {

// Orders attachments by ascending animation ID. The arguments point to the array's elements, which
// are pointers themselves, hence the double dereference.
int CompareAttachments(zTAniAttachment* const* a, zTAniAttachment* const* b) {
    return (*a)->aniID - (*b)->aniID;
}

// The model behind a vob's visual, null for other visuals.
zCModel* AsModel(zCVisual* v) {
    // The class definitions must be identical, so a subclass with a definition of its own counts
    // as another visual. This test is what makes the static_cast valid.
    return v && v->_GetClassDef() == zCModel::GetStaticClassDef() ? static_cast<zCModel*>(v) : nullptr;
}

} // namespace

// ---- node instances --------------------------------------------------------------------------

zCModelNodeInst::~zCModelNodeInst() {
    // Gives back the reference on the visual and drops the texture list built for it.
    SetNodeVisualS(nullptr, 0);
}

// Leaves nodeVisual and its reference untouched, so the old visual can still be released by a
// later SetNodeVisualS.
void zCModelNodeInst::Reset() {
    parentNode = nullptr;
    protoNode = nullptr;
    trafo = zMAT4::s_identity;
    trafoObjToCam = zMAT4::s_identity;
    bbox3DWorld = zTBBox3D{};
    numNodeAnis = 0;
    masterAni = -1;
}

// The visual is exchanged through SetNodeVisualS to keep the reference counts right. A null node
// leaves a blank instance with an identity matrix.
void zCModelNodeInst::InitByModelProtoNode(zCModelNode* node) {
    Reset();
    protoNode = node;
    SetNodeVisualS(node ? node->visual : nullptr, 1);
    if (node) trafo = node->trafo;
}

void zCModelNodeInst::SetNodeVisualS(zCVisual* v, int buildTexList) {
    // Setting the same visual again changes nothing, and its texture list is not rebuilt even when
    // buildTexList is set.
    if (v == nodeVisual) return;
    texAniState.DeleteTexList();
    // The new visual is referenced before the old one is released, so an object that both depend
    // on is not freed in between.
    if (v) v->AddRef();
    if (nodeVisual) nodeVisual->Release();
    nodeVisual = v;
    if (buildTexList) texAniState.BuildTexListFromVisual(v);
}

// ---- construction ----------------------------------------------------------------------------

zCModel::zCModel() {
    // The order must be set before the first attachment is inserted, since the sorted list relies
    // on it.
    aniAttachList.SetCompare(&CompareAttachments);
    Init();
    S_InstallVobHooks();
}

zCModel::zCModel(zCModelPrototype* proto) {
    aniAttachList.SetCompare(&CompareAttachments);
    Init();
    S_InstallVobHooks();
    if (!proto) return;
    bbox3D = proto->bbox3D;
    // Takes over the caller's reference instead of adding one; the destructor releases it. A
    // caller that wants to keep the prototype needs a reference of its own.
    modelProtoList.InsertEnd(proto);
    for (zCMeshSoftSkin* skin : proto->meshSoftSkinList) {
        // Skins are shared with the prototype, so the model needs its own reference on each.
        skin->AddRef();
        meshSoftSkinList.InsertEnd(skin);
    }
    CopyProtoNodeList();
    // Init already set this scale, but while the prototype list was still empty. Only this second
    // call fills protoBBox3D and protoCollBBox3D.
    SetModelScale(zVEC3(1, 1, 1));
}

void zCModel::Init() {
    SetModelScale(zVEC3(1, 1, 1));
}

// Needs a prototype at index 0. All instances lie in one array that nodeBlock owns and nodeList
// only points into, so a node must not be deleted on its own.
void zCModel::CopyProtoNodeList() {
    zCModelPrototype* proto = modelProtoList[0];
    const int n = proto->nodeList.GetNum();
    if (n <= 0) return;
    nodeBlock = new zCModelNodeInst[static_cast<std::size_t>(n)];
    nodeList.AllocAbs(n);
    for (int i = 0; i < n; ++i) {
        zCModelNodeInst* inst = &nodeBlock[i];
        zCModelNode* node = proto->nodeList[i];
        inst->InitByModelProtoNode(node);
        if (zCTree<zCModelNode>* tree = proto->FindMeshTreeNode(node->nodeName)) {
            zCTree<zCModelNode>* up = tree->GetParent();
            if (up && up->GetData()) {
                const zSTRING& parentName = up->GetData()->nodeName;
                // Only instances already in the list can become a parent, so a parent always
                // stands before its children. CalcNodeListBBoxWorld relies on that to finish in a
                // single pass.
                for (zCModelNodeInst* other : nodeList)
                    if (other->protoNode->nodeName == parentName) {
                        inst->parentNode = other;
                        break;
                    }
            }
        }
        nodeList.InsertEnd(inst);
    }
}

zCModel::~zCModel() {
    for (zCModelPrototype* p : modelProtoList)
        p->Release();
    modelProtoList.EmptyList();
    // Runs from the end so that removing an entry does not shift those still to be visited.
    for (int i = meshLibList.GetNum() - 1; i >= 0; --i) {
        zTMeshLibEntry* e = meshLibList[i];
        meshLibList.RemoveOrderIndex(i);
        // The library must undo its changes to the model before the release, which may be the one
        // that frees it.
        e->meshLib->RemoveFromModel(this);
        e->meshLib->Release();
        delete[] e->texAniState.nodeTexList;
        delete e;
    }
    for (zCMeshSoftSkin* skin : meshSoftSkinList)
        skin->Release();
    meshSoftSkinList.EmptyList();
    // Visuals are released while the instances still exist; nodeBlock is deleted further down.
    for (zCModelNodeInst* node : nodeList)
        node->SetNodeVisualS(nullptr, 0);
    RemoveAllAniAttachments();
    delete[] nodeBlock;
    nodeList.EmptyList();
    delete[] aniHistory;
    delete[] aniActivePool;
    numActiveAnis = 0;
    // normally emptied when the vob left its world; a model dropped earlier keeps no references
    for (zTMdl_StartedVobFX& e : startedVobFXList)
        e.vob->Release();
    for (zTMdl_NodeVobAttachment& e : attachedVobList)
        e.vob->Release();
}

// ---- visual interface ------------------------------------------------------------------------

zSTRING zCModel::GetVisualName() {
    // Names the base prototype; applied overlays do not change it.
    return modelProtoList.IsEmpty() ? zSTRING() : modelProtoList[0]->GetModelProtoFileName();
}

void zCModel::SetVisualUsedBy(zCVob* vob) {
    // Kept without a reference. A null vob clears the link, after which CalcNodeListBBoxWorld no
    // longer updates the nodes.
    homeVob = vob;
    if (!vob) return;
    vob->dynShadow = 1;
    vob->zbias = 0;
}

std::uint32_t zCModel::GetRenderSortKey() {
    if (modelProtoList.IsEmpty()) return zCVisual::GetRenderSortKey();
    // The low 32 bits of the base prototype's address make up the key, so models of one prototype
    // get the same key and sort together. The top three bits are forced on: 0x12345678 becomes
    // 0xF2345678.
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(modelProtoList[0])) | 0xE0000000u;
}

void zCModel::HostVobRemovedFromWorld(zCVob*, zCWorld* world) {
    // Vobs of started effects are also taken out of the world, if they are in this one. Attached
    // vobs further down only lose the model's reference.
    for (zTMdl_StartedVobFX& e : startedVobFXList) {
        if (world && e.vob->GetHomeWorld() == world) world->RemoveVob(e.vob);
        e.vob->Release();
    }
    startedVobFXList.EmptyList();
    for (zTMdl_NodeVobAttachment& e : attachedVobList)
        e.vob->Release();
    attachedVobList.EmptyList();
}

const zSTRING* zCModel::GetFileExtension(int index) {
    static const zSTRING ext[2] = {zSTRING(".MDS"), zSTRING(".ASC")};
    // The table is static, so the returned pointer stays valid. An index other than 0 or 1 gives
    // null.
    return index == 0 || index == 1 ? &ext[index] : nullptr;
}

zCVisual* zCModel::LoadVisualVirtual(const zSTRING& name) const {
    zCModelPrototype* proto = zCModelPrototype::Load(name, nullptr);
    // The reference that Load returned passes to the new model, so there is no Release here.
    return proto ? new zCModel(proto) : nullptr;
}

void zCModel::StopAnimation(const zSTRING& name) {
    if (zCModelAni* ani = GetAniFromAniName(name)) StopAni(ani);
}

int zCModel::IsAnimationActive(const zSTRING& name) {
    zCModelAni* ani = GetAniFromAniName(name);
    return ani ? IsAniActive(ani) : 0;
}

const zSTRING* zCModel::GetAnyAnimation() {
    if (modelProtoList.IsEmpty() || modelProtoList[0]->protoAnis.IsEmpty()) return nullptr;
    // ID 0 is looked up through the overlays as well, so the name can come from an overlay's
    // animation.
    zCModelAni* ani = GetAniFromAniID(0);
    return ani ? &ani->GetAniName() : nullptr;
}

// ---- mesh host -------------------------------------------------------------------------------

zCModelPrototype* zCModel::GetBaseModelProto() {
    return modelProtoList.IsEmpty() ? nullptr : modelProtoList[0];
}

// Compares with the prototype node's name, letter for letter; the first match wins and -1 means
// there is none.
int zCModel::SearchNodeInstIndex(const zSTRING& name) {
    for (int i = 0; i < nodeList.GetNum(); ++i)
        if (nodeList[i]->protoNode->nodeName == name) return i;
    return -1;
}

// ---- prototypes and overlays -----------------------------------------------------------------

zCModelAni* zCModel::GetAniFromAniID(int id) const {
    if (id < 0) return nullptr;
    // Goes from the latest overlay back to the base. If an overlay's table is too short or has a
    // null at this ID, the search falls through: with ID 5 empty in the overlay, the base's entry
    // 5 is returned.
    for (int i = modelProtoList.GetNum() - 1; i >= 0; --i) {
        const zCArraySort<zCModelAni*>& table = modelProtoList[i]->protoAnis;
        if (id < table.GetNum() && table[id]) return table[id];
    }
    return nullptr;
}

int zCModel::GetAniIDFromAniName(const zSTRING& name) const {
    if (modelProtoList.IsEmpty()) return -1;
    // Only the base prototype knows names here, so a name found in an overlay alone gives -1.
    // GetAniFromAniID then turns the ID into the overlay's version.
    zCModelAni* ani = modelProtoList[0]->SearchAni(name);
    return ani ? ani->GetAniID() : -1;
}

int zCModel::ApplyModelProtoOverlay(const zSTRING& name) {
    if (modelProtoList.IsEmpty()) return 0;
    zCModelPrototype* overlay = zCModelPrototype::Load(name, modelProtoList[0]);
    if (!overlay) return 0;
    const int ok = ApplyModelProtoOverlay(overlay);
    // The overload takes a reference of its own when it accepts the overlay, so the one from Load
    // is dropped either way. After a refusal this may free the prototype.
    overlay->Release();
    return ok;
}

int zCModel::ApplyModelProtoOverlay(zCModelPrototype* overlay) {
    // An overlay can be applied only once, and only on top of a base.
    if (!overlay || modelProtoList.IsEmpty() || modelProtoList.IsInList(overlay)) return 0;
    // The base is compared by address. Animation IDs index the tables of both prototypes, so they
    // agree only when the overlay was made for this very base.
    if (overlay->baseModelProto != modelProtoList[0]) {
        zerr.Warning("D: MDL: tried to apply overlay to model: overlay- and model base-.mds do not match");
        return 0;
    }
    // Running animations were picked from the old list; once the overlay is in, the same IDs can
    // mean other animations.
    StopAnisLayerRange(0, 99999);
    zerr.Message("D: MDL: Applying mds-overlay: " + overlay->GetModelProtoName());
    overlay->AddRef();
    modelProtoList.InsertEnd(overlay);
    return 1;
}

int zCModel::HasAppliedModelProtoOverlay(const zSTRING& name) const {
    const zSTRING key = BaseName(name);
    // The key has no directory or extension, so "ANIMS\WALK.MDS" is looked up as "WALK". The base
    // at index 0 is searched too, so its own name also gives 1.
    for (zCModelPrototype* p : modelProtoList)
        if (p->GetModelProtoName() == key) return 1;
    return 0;
}

int zCModel::HasAppliedModelProtoOverlay(zCModelPrototype* overlay) const {
    return overlay && modelProtoList.IsInList(overlay) ? 1 : 0;
}

void zCModel::RemoveModelProtoOverlay(const zSTRING& name) {
    const zSTRING key = BaseName(name);
    for (int i = 0; i < modelProtoList.GetNum(); ++i)
        if (modelProtoList[i]->GetModelProtoName() == key) {
            // Index 0 is the base, which must stay as long as the model lives.
            if (i > 0) RemoveModelProtoOverlay(modelProtoList[i]);
            return;
        }
}

void zCModel::RemoveModelProtoOverlay(zCModelPrototype* overlay) {
    const int i = overlay ? modelProtoList.Search(overlay) : -1;
    // Covers a null pointer, an overlay that is not applied (-1) and the base (0).
    if (i < 1) return;
    zerr.Message("D: MDL: Removing mds-overlay: " + overlay->GetModelProtoName());
    // Stopped before the overlay goes, because active channels may still point to its animations,
    // which the release below can free.
    StopAnisLayerRange(0, 99999);
    modelProtoList.RemoveOrderIndex(i);
    overlay->Release();
}

// ---- nodes -----------------------------------------------------------------------------------

zCModelNodeInst* zCModel::SearchNode(const zSTRING& name) {
    const int i = SearchNodeInstIndex(name);
    return i >= 0 ? nodeList[i] : nullptr;
}

void zCModel::SetNodeVisual(zCModelNodeInst* node, zCVisual* visual, int buildTexList) {
    if (!node) return;
    node->SetNodeVisualS(visual, buildTexList);
    CalcModelBBox3DWorld();
}

zMAT4 zCModel::GetTrafoNodeToModel(zCModelNodeInst* node) const {
    if (!node) return zMAT4::s_identity;
    // Walks up the parents and multiplies each one in from the left. Without rotation, a node at
    // offset 10 under a root at offset 50 ends at 60, and a scale of 2 moves it to 120. The axes
    // are then made orthonormal again, so the scale affects where the node is and not the length
    // of its axes.
    zMAT4 m = node->trafo;
    for (zCModelNodeInst* up = node->parentNode; up; up = up->parentNode)
        m = up->trafo * m;
    if (modelScaleOn) {
        m = Alg_Scaling3D(modelScale) * m;
        m.MakeOrthonormal();
    }
    return m;
}

void zCModel::CalcNodeListBBoxWorld() {
    zCWorld* world = homeVob ? homeVob->GetHomeWorld() : nullptr;
    if (!world) return;
    const int frame = static_cast<int>(world->masterFrameCtr);
    // Done once per world frame; later calls in that frame get the stored result, even if nodes or
    // the vob have moved since.
    if (lastNodeBoxFrame == frame) return;
    lastNodeBoxFrame = frame;
    zMAT4 w = homeVob->GetTrafoObjToWorld();
    // The scale goes into the root matrix and reaches every node through the chain of parents.
    if (modelScaleOn) w.PreScale(modelScale);
    for (zCModelNodeInst* node : nodeList) {
        // Despite its name the matrix leads from node to world here. The parent's must be up to
        // date already, which the list order guarantees.
        node->trafoObjToCam = (node->parentNode ? node->parentNode->trafoObjToCam : w) * node->trafo;
        const zVEC3 pos = node->trafoObjToCam.GetTranslation();
        if (node->nodeVisual) {
            zTBBox3D box = node->nodeVisual->GetBBox3D().Transform(node->trafoObjToCam);
            // Shrinks the box, since the axis-aligned box around a turned node is larger than the
            // node.
            box.Scale(0.8f);
            node->bbox3DWorld = box;
        } else {
            // A node without visual gets a box with no extent at its position; the limb collision
            // recognises it by that.
            node->bbox3DWorld.mins = node->bbox3DWorld.maxs = pos;
        }
    }
}

zTBBox3D zCModel::GetBBox3DNodeWorld(zCModelNodeInst* node) {
    // Brings the boxes up to date first. A null node gives a default box.
    CalcNodeListBBoxWorld();
    return node ? node->bbox3DWorld : zTBBox3D{};
}

zVEC3 zCModel::GetNodePositionWorld(zCModelNodeInst* node) {
    CalcNodeListBBoxWorld();
    return node ? node->trafoObjToCam.GetTranslation() : zVEC3();
}

// ---- mesh libraries --------------------------------------------------------------------------

int zCModel::ApplyMeshLib(const zSTRING& name) {
    if (name.IsEmpty() || modelProtoList.IsEmpty()) return 0;
    // Library names are upper case without directory or extension, the same form RemoveMeshLib
    // searches for.
    const zSTRING libName = Upper(BaseName(name));
    zCModelMeshLib* lib = nullptr;
    // the loader converts the source once when the compiled library is missing or stale
    zCModelMeshLib::LoadMDM(libName + ".mdm", nullptr, this, &lib);
    if (!lib) {
        zerr.Warning("D: MDL: mesh library not applied, neither compiled nor source loads: " + libName);
        return 0;
    }
    auto* entry = new zTMeshLibEntry;
    // Without a texture list the library is not applied at all: the entry and the load's reference
    // are given back, and the model stays as it was.
    if (!entry->texAniState.BuildTexListFromMeshLib(lib)) {
        zerr.Fault("D: MDL: mesh library not applied: " + libName);
        delete entry;
        lib->Release();
        return 0;
    }
    lib->ApplyToModel(this);
    entry->meshLib = lib; // the load's reference
    meshLibList.InsertEnd(entry);
    return 1;
}

int zCModel::RemoveMeshLib(const zSTRING& name) {
    // Searches all loaded libraries by name first, then this model's entries by address. Returns 0
    // if either search fails.
    auto* lib = static_cast<zCModelMeshLib*>(
        zCModelMeshLib::GetStaticClassDef()->SearchHashTable(Upper(BaseName(name))));
    if (!lib) return 0;
    for (int i = 0; i < meshLibList.GetNum(); ++i) {
        zTMeshLibEntry* e = meshLibList[i];
        if (e->meshLib != lib) continue;
        // One entry is removed per call, and its library takes its parts off the model before the
        // reference is dropped.
        meshLibList.RemoveOrderIndex(i);
        lib->RemoveFromModel(this);
        delete[] e->texAniState.nodeTexList;
        delete e;
        lib->Release();
        return 1;
    }
    return 0;
}

void zCModel::RemoveMeshLibAll() {
    for (int i = meshLibList.GetNum() - 1; i >= 0; --i)
        RemoveMeshLib(meshLibList[i]->meshLib->GetObjectName());
}

// ---- scale and boxes -------------------------------------------------------------------------

void zCModel::SetModelScale(const zVEC3& s) {
    // Must be set before CalcModelBBox3DWorld, which reads both the scale and the flag.
    modelScale = s;
    modelScaleOn = !(s.x == 1.0f && s.y == 1.0f && s.z == 1.0f);
    if (!modelProtoList.IsEmpty()) {
        // Starts from the prototype's boxes each time, so scales do not build up: 2 followed by 3
        // gives three times the size, not six.
        protoBBox3D = modelProtoList[0]->bbox3D;
        protoCollBBox3D = modelProtoList[0]->bbox3DCollDet;
        if (modelScaleOn) {
            for (zTBBox3D* b : {&protoBBox3D, &protoCollBBox3D}) {
                b->mins = zVEC3(b->mins.x * s.x, b->mins.y * s.y, b->mins.z * s.z);
                b->maxs = zVEC3(b->maxs.x * s.x, b->maxs.y * s.y, b->maxs.z * s.z);
            }
        }
    }
    CalcModelBBox3DWorld();
}

void zCModel::CalcModelBBox3DWorld() {
    if (numActiveAnis > 0) {
        // Starts inside out, so the first box replaces both corners. The result encloses the boxes
        // of all active animations: x ranges -20..20 and -10..60 give -20..60, and a scale of 2
        // makes that -40..120.
        bbox3D.mins = zVEC3(FLT_MAX, FLT_MAX, FLT_MAX);
        bbox3D.maxs = zVEC3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
        for (int i = 0; i < numActiveAnis; ++i) {
            const zTBBox3D& b = aniChannels[i]->protoAni->aniBBox3DObjSpace;
            bbox3D.mins = zVEC3(std::min(bbox3D.mins.x, b.mins.x), std::min(bbox3D.mins.y, b.mins.y),
                                std::min(bbox3D.mins.z, b.mins.z));
            bbox3D.maxs = zVEC3(std::max(bbox3D.maxs.x, b.maxs.x), std::max(bbox3D.maxs.y, b.maxs.y),
                                std::max(bbox3D.maxs.z, b.maxs.z));
        }
    } else {
        // With nothing playing the base prototype's box serves, or a default box when there is no
        // prototype.
        bbox3D = modelProtoList.IsEmpty() ? zTBBox3D{} : modelProtoList[0]->bbox3D;
    }
    if (modelScaleOn) {
        const zVEC3& s = modelScale;
        bbox3D.mins = zVEC3(bbox3D.mins.x * s.x, bbox3D.mins.y * s.y, bbox3D.mins.z * s.z);
        bbox3D.maxs = zVEC3(bbox3D.maxs.x * s.x, bbox3D.maxs.y * s.y, bbox3D.maxs.z * s.z);
    }
}

// ---- the vob's hooks -------------------------------------------------------------------------

void zCModel::S_InstallVobHooks() {
    static bool installed = false;
    if (installed) return;
    // Set before the work below, so the hooks are installed once however many models are made.
    installed = true;
    S_InstallCollisionLink();
    // read once, when the first model is made; the console may toggle it afterwards
    if (zoptions) s_bSmoothRootNode = zoptions->ReadBool(zOPT_SEC_ENGINE, "zSmoothModelRootNode", 1);
    // The vob code reaches models through these functions alone. Each one checks the visual itself
    // and answers with a neutral value, such as a zero vector, identity or null, when it is not a
    // model.
    zTVobModelHooks h;
    h.isModel = [](zCVisual* v) { return AsModel(v) != nullptr; };
    h.advanceAnis = [](zCVisual* v) {
        if (zCModel* m = AsModel(v)) m->AdvanceAnis();
    };
    h.getVobTrans = [](zCVisual* v) {
        zCModel* m = AsModel(v);
        return m ? m->vobTrans : zVEC3();
    };
    h.getDoVobRot = [](zCVisual* v) {
        zCModel* m = AsModel(v);
        return m && m->doVobRot ? 1 : 0;
    };
    h.getVobRot = [](zCVisual* v) {
        zCModel* m = AsModel(v);
        return m ? m->vobRot : zCQuat();
    };
    h.getVelocityRing = [](zCVisual* v) {
        zCModel* m = AsModel(v);
        return m ? m->GetVelocityRing() : zVEC3();
    };
    h.getTrafoNodeToModel = [](zCVisual* v, zCModelNodeInst* node) {
        zCModel* m = AsModel(v);
        return m ? m->GetTrafoNodeToModel(node) : zMAT4::s_identity;
    };
    h.searchNode = [](zCVisual* v, const zSTRING& name) {
        zCModel* m = AsModel(v);
        return m ? m->SearchNode(name) : nullptr;
    };
    h.setVisible = [](zCVisual* v, int visible) {
        if (zCModel* m = AsModel(v)) m->isVisible = visible ? 1 : 0;
    };
    zCVob::S_SetModelHooks(h);
}

void zCModel::S_InstallMoverHooks() {
    zTMoverModelHooks h;
    h.isModel = [](zCVisual* v) { return AsModel(v) != nullptr; };
    h.startAni = [](zCVisual* v, const zSTRING& name) {
        if (zCModel* m = AsModel(v)) m->StartAni(name, 0);
    };
    h.startAniID = [](zCVisual* v, int id) {
        if (zCModel* m = AsModel(v)) m->StartAni(id, 0);
    };
    h.numAnis = [](zCVisual* v) {
        zCModel* m = AsModel(v);
        // Counts the entries of the base prototype's table; overlays add nothing.
        return m && !m->modelProtoList.IsEmpty() ? m->modelProtoList[0]->protoAnis.GetNum() : 0;
    };
    h.isAniActive = [](zCVisual* v, const zSTRING& name) {
        zCModel* m = AsModel(v);
        // The base gives the ID for the name, and the ID then selects the latest overlay's
        // version, which is the one that would be playing.
        return m && m->IsAniActive(m->GetAniFromAniID(m->GetAniIDFromAniName(name))) != 0;
    };
    // a mover that turns round plays its animation backwards from where it is
    h.reverseActiveAnis = [](zCVisual* v) {
        zCModel* m = AsModel(v);
        if (!m) return;
        // Each active animation is turned by its own direction, so a mixed set stays mixed. A
        // direction of 0 counts as forward and becomes reverse.
        for (int i = 0; i < m->numActiveAnis; ++i)
            if (zCModelAniActive* a = m->aniChannels[i])
                a->SetDirection(a->advanceDir < 0 ? zMDL_ANIDIR_FORWARD : zMDL_ANIDIR_REVERSE);
    };
    zCMover::S_SetModelHooks(h);
}

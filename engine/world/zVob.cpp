/*
 * Carries a world object through its life: creation, the per-frame step, its visual, and its ties
 * to the world's lists and trees. DoFrameActivity() drives the frame: inside one movement,
 * physics, model animation, the AI, the tick and the timer act on the vob in that order. The vob
 * holds references on its visual, AI and event manager, while the world holds one on the vob;
 * RemoveWorldDependencies() gives that one back and may destroy the vob. InitVobSystem() sets up
 * the resources and links that vobs share, and CleanupVobSystem() undoes it.
 */
#include "engine/world/zVob.h"

#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zFileQBSP.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/spatial/zCollisionDetector.h"
#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/spatial/zRigidBody.h"
#include "engine/world/zAI.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zWorld.h"

#include <cmath>

zCLASS_DEFINITION(zCVob, zCObject, 0, 5);

int zCVob::s_renderVobs = 1;
int zCVob::s_enableAnimations = 1;
int zCVob::s_showHelperVisuals = 0;
int zCVob::s_ignoreVisuals = 0;
int zCVob::s_vobAlreadyInMovement = 0;
zCMesh* zCVob::s_shadowMesh = nullptr;
std::uint32_t zCVob::s_nextFreeID = 0;
zCCollisionDetector* zCVob::s_poCollisionDetector = nullptr;
zTVobModelHooks zCVob::s_modelHooks;

namespace {
// Reference numbers of packed messages; 0 stands for no vob.
std::uint32_t s_vobRefCounter = 0;
} // namespace

zCVob::zCVob() : collisionObjectClass(&zCCollObjectUndef::s_oCollObjClass) {
    leafList.AllocAbs(4);
    cachedBSphere.radius = FLT_MAX;
    vobRefID = ++s_vobRefCounter;
    // Numbers start at 1. When the 32-bit counter wraps from 4294967295 to 0, the second step
    // moves on to 1, as 0 is kept for no vob.
    if (vobRefID == 0) vobRefID = ++s_vobRefCounter;
}

zCVob::~zCVob() {
    if (GetRefCtr() > 0) zERR_FAULT("D: tried to delete zCVob with refCtr>0 !");
    // The world's reference is gone with the object: leaving the world must not release it.
    inDestructor = true;
    if (homeWorld) homeWorld->RemoveVob(this);
    if (vobTreeNode) {
        // Children are unhooked, not deleted: each node belongs to its own vob. The loop ends
        // because RemoveSubtree() takes the first child off this node.
        while (zCTree<zCVob>* child = vobTreeNode->GetFirstChild())
            child->RemoveSubtree();
        vobTreeNode->RemoveSubtree();
        delete vobTreeNode;
        vobTreeNode = nullptr;
    }
    if (visual) visual->Release();
    if (ai) ai->Release();
    if (eventManager) {
        // Others may still hold references on the event manager, so it must forget its host before
        // the vob is gone.
        eventManager->SetHostVob(nullptr);
        eventManager->Release();
    }
    visual = nullptr;
    ai = nullptr;
    eventManager = nullptr;
    delete vobPresetName;
    delete rigidBody;
    delete collisionObject;
    delete trafoLocal;
    vobPresetName = nullptr;
    rigidBody = nullptr;
    collisionObject = nullptr;
    trafoLocal = nullptr;
    collisionObjectClass = nullptr;
    groundPoly = nullptr;
    homeWorld = nullptr;
}

// ---- virtual interface ------------------------------------------------------------------

void zCVob::OnTrigger(zCVob*, zCVob*) {}
void zCVob::OnUntrigger(zCVob*, zCVob*) {}
void zCVob::OnTouch(zCVob*) {}
void zCVob::OnUntouch(zCVob*) {}
void zCVob::OnTouchLevel() {}
void zCVob::OnDamage(zCVob*, zCVob*, float, int, const zVEC3&) {}
void zCVob::OnMessage(zCEventMessage*, zCVob*) {}
void zCVob::OnTick() {}
void zCVob::OnTimer() {}
void zCVob::PostLoad() {}

int zCVob::GetScriptInstance(zSTRING*& name, int& index) {
    name = nullptr;
    index = 0;
    return 0;
}

int zCVob::SetByScriptInstance(const zSTRING*, int) {
    return 0;
}

int zCVob::TraceRay(const zVEC3& start, const zVEC3& ray, int flags, zTTraceRayReport& report) {
    report = zTTraceRayReport();
    zCVisual* shown = visual;
    // The world-space box is tested first, so that the visual is asked only when the ray can meet
    // it.
    zTBBox3D box = bbox3D;
    if (!shown) {
        // Helper visuals only when asked for (picking in editing views).
        if (!(flags & 0x2000)) return 0;
        shown = GetClassHelperVisual();
        if (!shown) return 0;
        box = shown->GetBBox3D().Transform(trafoObjToWorld);
    }
    zVEC3 hit;
    if (!box.TraceRay(start, ray, hit)) {
        // When the box trace fails but IsTrivInLine() accepts the segment, the start point serves
        // as the hit.
        if (!box.IsTrivInLine(start, start + ray)) return 0;
        hit = start;
    }
    if ((flags & 4) || !shown->CanTraceRay()) {
        report.hit = 1;
        report.hitVob = this;
        report.hitPoint = hit;
        return 1;
    }
    // The visual works in object space.
    const zMAT4 inv = trafoObjToWorld.InverseLinTrafo();
    // The start is a point and takes the full inverse; the ray is a direction and is only rotated.
    // With the vob unrotated at (100, 0, 0), start (0, 0, 0) becomes (-100, 0, 0) and ray (200, 0,
    // 0) stays; a hit at (-10, 0, 0) goes back to (90, 0, 0).
    if (!shown->TraceRay(inv * start, inv.Rotate(ray), flags, report)) return 0;
    report.hit = 1;
    report.hitVob = this;
    report.hitPoint = trafoObjToWorld * report.hitPoint;
    if (flags & 0x80) report.hitNormal = trafoObjToWorld.Rotate(report.hitNormal);
    return 1;
}

void zCVob::ThisVobAddedToWorld(zCWorld* world) {
    if (visual) visual->HostVobAddedToWorld(this, world);
}

void zCVob::ThisVobRemovedFromWorld(zCWorld* world) {
    if (visual) visual->HostVobRemovedFromWorld(this, world);
}

// ---- flags, names, parts ----------------------------------------------------------------

void zCVob::GetPositionWorld(float& x, float& y, float& z) const {
    const zVEC3 p = GetPositionWorld();
    x = p.x, y = p.y, z = p.z;
}

void zCVob::SetCollDet(int on) {
    SetCollDetStat(on);
    SetCollDetDyn(on);
}

void zCVob::SetPhysicsEnabled(int on) {
    // Static vobs ignore the call in both directions, so their flag and rigid body stay as they
    // are.
    if (staticVob) return;
    physicsEnabled = on ? 1 : 0;
    if (rigidBody) rigidBody->StopTransRot();
}

void zCVob::SetVobName(const zSTRING& name) {
    // The vob must leave the hash table under its old name; once renamed, it could no longer be
    // found there.
    if (homeWorld) homeWorld->RemoveVobHashTable(this);
    SetObjectName(name);
    if (homeWorld) homeWorld->InsertVobHashTable(this);
}

const zSTRING& zCVob::GetVobPresetName() const {
    static const zSTRING empty;
    return vobPresetName ? *vobPresetName : empty;
}

void zCVob::SetAI(zCAIBase* newAI) {
    // Without this test, setting the same AI again could release its last reference before
    // AddRef() ran.
    if (newAI == ai) return;
    if (ai) ai->Release();
    ai = newAI;
    if (ai) ai->AddRef();
}

zCEventManager* zCVob::MakeEM() {
    if (!zCObjectFactory::s_createEventManager)
        zCObjectFactory::s_createEventManager = &zCEventManager::CreateDefault;
    eventManager = zfactory ? zfactory->CreateEventManager(this) : zCEventManager::CreateDefault(this);
    return eventManager;
}

zCRigidBody* zCVob::GetRigidBody() {
    if (!rigidBody) {
        rigidBody = new zCRigidBody;
        rigidBody->SetPositionCM(GetPositionWorld());
    }
    return rigidBody;
}

// ---- sleeping and timers ----------------------------------------------------------------

void zCVob::SetSleepingMode(zTVobSleepingMode mode) {
    if (mode == sleepingMode) return;
    if (homeWorld) {
        zCArray<zCVob*>& active = homeWorld->GetActiveVobList();
        if (mode == zVOB_AWAKE || mode == zVOB_AWAKE_DOAI_ONLY) {
            if (!active.IsInList(this)) active.InsertEnd(this);
        } else {
            active.Remove(this);
            // Falling asleep also cancels a pending timer, because FLT_MAX is a time that does not
            // come.
            nextOnTimer = FLT_MAX;
        }
    }
    sleepingMode = static_cast<std::uint8_t>(mode) & 3;
}

void zCVob::SetOnTimer(float deltaMs) {
    // At total time 5000 a delta of 200 sets the due time to 5200. Sleeping vobs skip the frame
    // step that checks timers, so the vob is woken, though only into the mode without physics and
    // animation.
    nextOnTimer = ztimer.GetTotalTimeF() + deltaMs;
    if (sleepingMode == zVOB_SLEEPING) SetSleepingMode(zVOB_AWAKE_DOAI_ONLY);
}

void zCVob::ProcessOnTimer() {
    if (ztimer.GetTotalTimeF() >= nextOnTimer) {
        // Cleared before the handler runs, so that OnTimer() can call SetOnTimer() for the next
        // round without having it overwritten.
        nextOnTimer = FLT_MAX;
        OnTimer();
    }
}

// ---- the frame step ---------------------------------------------------------------------

void zCVob::DoFrameActivity() {
    if (sleepingMode == zVOB_SLEEPING) return;
    // This extra reference keeps the object valid if the AI or a handler takes the vob out of the
    // world during the step.
    AddRef();
    const std::uint8_t wasHeld = heldByFrameStep;
    heldByFrameStep = 1;
    int vobDeleted = 0;
    BeginMovement();
    // The AI-only mode skips physics and model animation; the AI, OnTick() and the timer below
    // still run.
    if (sleepingMode == zVOB_AWAKE) {
        UpdatePhysics();
        if (IsModelVisual(visual)) {
            if (s_modelHooks.advanceAnis) s_modelHooks.advanceAnis(visual);
            const zVEC3 trans = s_modelHooks.getVobTrans ? s_modelHooks.getVobTrans(visual) : zVEC3();
            if ((trans.x != 0 || trans.y != 0 || trans.z != 0) && ztimer.GetFrameTimeF() > 0)
                MoveLocal(trans.x, trans.y, trans.z);
            if (s_modelHooks.getDoVobRot && s_modelHooks.getDoVobRot(visual) && s_modelHooks.getVobRot) {
                zCQuat rot = s_modelHooks.getVobRot(visual);
                // Only the turn about the y axis is kept. For example y 0.3 and w 0.9 have length
                // 0.949 once x and z are dropped, so Unit() scales them to 0.316 and 0.949.
                rot.x = 0;
                rot.z = 0;
                rot.Unit();
                zMAT4 m = zMAT4::s_identity;
                rot.QuatToMatrix4(m);
                SetNewTrafoObjToWorld(GetNewTrafoObjToWorld() * m);
            }
        }
    }
    if (ai) ai->DoAI(this, vobDeleted);
    // Once the AI has reported the vob as deleted, the tick and timer handlers no longer run;
    // leaving the world waits until the movement is closed.
    if (!vobDeleted) {
        OnTick();
        ProcessOnTimer();
    }
    EndMovement();
    heldByFrameStep = wasHeld;
    if (vobDeleted && homeWorld) homeWorld->RemoveVob(this);
    Release();
}

// ---- visuals ----------------------------------------------------------------------------

void zCVob::SetVisual(zCVisual* newVisual) {
    if (s_ignoreVisuals || newVisual == visual) return;
    if (visual) {
        if (homeWorld) visual->HostVobRemovedFromWorld(this, homeWorld);
        visual->Release();
        visual = nullptr;
    }
    if (!newVisual) {
        showVisual = 0;
        return;
    }
    newVisual->AddRef();
    visual = newVisual;
    visual->SetVisualUsedBy(this);
    showVisual = 1;

    // Both collision flags stay 0 while UpdateVisualDependencies() runs a movement for the new
    // box; afterwards the saved values go back through their setters.
    const int stat = collDetStat, dyn = collDetDyn;
    collDetStat = collDetDyn = 0;
    UpdateVisualDependencies();
    SetCollDetDyn(dyn);
    SetCollDetStat(stat);
    SetCollTypeDefaultFromVisual();
    if (homeWorld) visual->HostVobAddedToWorld(this, homeWorld);
}

void zCVob::SetVisual(const zSTRING& name) {
    if (name.IsEmpty() || s_ignoreVisuals) return;
    zSTRING upper(name);
    upper.Upper();
    if (visual) {
        zSTRING current = visual->GetVisualName();
        current.Upper();
        if (current == upper) return;
    }
    zCVisual* loaded = zCVisual::LoadVisual(upper);
    if (!loaded) {
        zERR_FAULT("D: (zCVob::SetVisual): could not load visual '" + upper + "' for vobName '" +
                   GetVobName() + "' of class '" + _GetClassDef()->GetClassName() + "'");
        return;
    }
    if (loaded != visual) SetVisual(loaded);
    loaded->Release();
}

void zCVob::UpdateVisualDependencies() {
    if (!visual) return;
    const bool opened = BeginOwnMovement();
    // A local box of x -50 to 50 on an unrotated vob at x 1000 becomes 950 to 1050. A box that the
    // visual does not report as local is copied as it is.
    if (visual->IsBBox3DLocal()) {
        bbox3D = visual->GetBBox3D().Transform(trafoObjToWorld);
    } else {
        bbox3D = visual->GetBBox3D();
        TouchMovement();
    }
    zCBspBase::UpdateVobBoxInLeafs(this);
    EndOwnMovement(opened);
}

zMAT4 zCVob::GetTrafoModelNodeToWorld(const zSTRING& nodeName) {
    // The node's matrix is applied first, then the vob's. When a hook, the model or the node is
    // lacking, the vob's own matrix is the answer.
    if (IsModelVisual(visual) && s_modelHooks.searchNode && s_modelHooks.getTrafoNodeToModel)
        if (zCModelNodeInst* node = s_modelHooks.searchNode(visual, nodeName))
            return trafoObjToWorld * s_modelHooks.getTrafoNodeToModel(visual, node);
    return trafoObjToWorld;
}

zMAT4 zCVob::GetTrafoModelNodeToWorld(zCModelNodeInst* node) {
    if (node && IsModelVisual(visual) && s_modelHooks.getTrafoNodeToModel)
        return trafoObjToWorld * s_modelHooks.getTrafoNodeToModel(visual, node);
    return trafoObjToWorld;
}

// ---- world membership -------------------------------------------------------------------

zCVob* zCVob::GetParentVob() const {
    if (!vobTreeNode || !vobTreeNode->GetParent()) return nullptr;
    return vobTreeNode->GetParent()->GetData();
}

void zCVob::RemoveVobFromWorld() {
    if (homeWorld) homeWorld->RemoveVob(this);
}

void zCVob::RemoveVobSubtreeFromWorld() {
    if (homeWorld) homeWorld->RemoveVobSubtree(this);
}

void zCVob::RemoveVobFromBspTree() {
    if (homeWorld) homeWorld->GetBspTree().RemoveVob(this);
}

void zCVob::RemoveVobFromGlobalVobTree() {
    if (!vobTreeNode) return;
    zCTree<zCVob>* parent = vobTreeNode->GetParent();
    while (zCTree<zCVob>* child = vobTreeNode->GetFirstChild()) {
        // The child's local matrix was relative to this vob, so it ends here. With A above B above
        // C, removing B hangs C below A.
        if (zCVob* c = child->GetData()) c->DoneWithTrafoLocal();
        child->RemoveSubtree();
        if (parent) parent->AddChild(child);
    }
    vobTreeNode->RemoveSubtree();
    delete vobTreeNode;
    vobTreeNode = nullptr;
}

void zCVob::RemoveWorldDependencies(int removeFromGlobalVobTree) {
    zCWorld* world = homeWorld;
    if (world) {
        if (ai) ai->HostVobRemovedFromWorld(this, world);
        if (visual) visual->HostVobRemovedFromWorld(this, world);
    }
    // Untouches go out as events once nobody lists this vob any more.
    zCArray<zCVob*> touched(touchList);
    for (zCVob* v : touched)
        v->touchList.Remove(this);
    for (zCVob* v : touched)
        if (zCEventManager* em = v->GetEM()) em->OnUntouch(this);
    touchList.EmptyList();
    SetSleepingMode(zVOB_SLEEPING);
    // SetSleepingMode() returns early for a vob already marked asleep, so the active list is
    // cleared of it here as well.
    if (world) world->GetActiveVobList().Remove(this);
    if (removeFromGlobalVobTree) RemoveVobFromGlobalVobTree();
    if (world) world->GetBspTree().RemoveVob(this);
    // A vob that stays below a parent in the tree keeps its local matrix, which is relative to
    // that parent.
    if (!HasParentVob() && trafoLocal) {
        delete trafoLocal;
        trafoLocal = nullptr;
    }
    groundPoly = nullptr;
    homeWorld = nullptr;
    lastRenderFrame = -1;
    lastCollectStamp = 0;
    // This gives back the world's reference. In the destructor it must not, and nothing may touch
    // a member after this line.
    if (world && !inDestructor && GetRefCtr() >= 1) Release(); // may destroy the vob
}

void zCVob::AddVobToWorld_CorrectParentDependencies() {
    if (vobTreeNode && vobTreeNode->GetParent() && vobTreeNode->GetParent()->GetData()) CreateTrafoLocal();
}

void zCVob::AddRefVobSubtree(zCTree<zCVob>* node, int isChild) {
    // Null means the vob's own node. The counterpart ReleaseVobSubtree() must walk the same tree
    // to balance the counts.
    if (!node) node = vobTreeNode;
    if (!node) return;
    if (zCVob* v = node->GetData()) v->AddRef();
    (void)isChild; // lights below the first node become movable once light vobs exist
    for (zCTree<zCVob>* c = node->GetFirstChild(); c; c = c->GetNextChild())
        AddRefVobSubtree(c, 1);
}

void zCVob::ReleaseVobSubtree(zCTree<zCVob>* node) {
    if (!node) node = vobTreeNode;
    if (!node) return;
    for (zCTree<zCVob>* c = node->GetFirstChild(); c;) {
        // The sibling is read first, since the release can destroy the child's vob and with it the
        // node c. Children go before their parent for the same reason: the parent's destruction
        // would unhook them.
        zCTree<zCVob>* next = c->GetNextChild();
        ReleaseVobSubtree(c);
        c = next;
    }
    if (zCVob* v = node->GetData()) v->Release();
}

// Example of the result: zCVob, id: 12, name: DOOR, leafs: 3, refCtr: 1. Name, visual, AI and
// sector appear only when present.
zSTRING zCVob::GetVobInfo() {
    zSTRING info = _GetClassDef()->GetClassName();
    info += ", id: ";
    info += zSTRING(static_cast<unsigned int>(vobRefID));
    if (!GetVobName().IsEmpty()) info += ", name: " + GetVobName();
    if (visual) info += ", visual: " + visual->_GetClassDef()->GetClassName();
    if (ai) info += ", AI: " + ai->_GetClassDef()->GetClassName();
    info += ", leafs: " + zSTRING(leafList.GetNum());
    info += ", refCtr: " + zSTRING(GetRefCtr());
    if (homeWorld && groundPoly)
        if (const char* sector = homeWorld->GetBspTree().GetSectorNameVobIsIn(this))
            info += ", sector: " + zSTRING(sector);
    return info;
}

// ---- system -----------------------------------------------------------------------------

void zCVob::InitVobSystem() {
    if (!s_shadowMesh) {
        s_shadowMesh = zCMesh::Load("_intern\\groundShadow.3ds");
        if (s_shadowMesh) {
            if (s_shadowMesh->numPoly > 0 && s_shadowMesh->SharePoly(0)->GetMaterial())
                s_shadowMesh->SharePoly(0)->GetMaterial()->alphaFunc = 5; // MUL
            s_shadowMesh->SetStaticLight(zCOLOR(255, 255, 255, 255));
            s_shadowMesh->ResetLightDynToLightStat();
        }
    }
    if (!s_poCollisionDetector) {
        s_poCollisionDetector = new zCCollisionDetector;
        zCCollObjectBase::S_RegisterCollisionTestFuncs(s_poCollisionDetector);
    }
    zCVobLight::S_InstallRenderLightLink(1);
    zCWorld::S_InstallRenderLinks(1);
    // the light entities of an imported Quake level become static lights of its world
    zCFileQuakeBSP::S_SetAddLightFunc([](zCWorld* world, const zTQuakeLight& entity) {
        if (!world) return;
        auto* light = new zCVobLight;
        light->SetIsStatic(1);
        light->SetRange(entity.range, 1);
        light->SetPositionWorld(entity.position);
        world->AddVob(light);
        // The world holds its own reference after AddVob(), so the creator's is dropped.
        light->Release();
    });
}

void zCVob::CleanupVobSystem() {
    zCVobLight::S_InstallRenderLightLink(0);
    zCWorld::S_InstallRenderLinks(0);
    zCFileQuakeBSP::S_SetAddLightFunc(nullptr);
    CleanupClassHelperVisuals();
    if (s_shadowMesh) s_shadowMesh->Release();
    s_shadowMesh = nullptr;
    delete s_poCollisionDetector;
    s_poCollisionDetector = nullptr;
}

int zCVob::RepairIllegalFloats(zMAT4& m) {
    bool changed = false;
    bool bad3x3 = false;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(m.v[r][c])) bad3x3 = true;
    // One bad element resets the whole rotation part to identity, because patching a single entry
    // would not leave a valid rotation.
    if (bad3x3) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m.v[r][c] = r == c ? 1.0f : 0.0f;
        changed = true;
    }
    for (int r = 0; r < 3; ++r) {
        float& t = m.v[r][3];
        // Each coordinate is judged alone, and 1000000 itself still passes: (5, NaN, 2000000)
        // becomes (5, 0, 0).
        if (!std::isfinite(t) || std::fabs(t) > 1000000.0f) {
            t = 0;
            changed = true;
        }
    }
    for (int c = 0; c < 4; ++c) {
        float& e = m.v[3][c];
        if (!std::isfinite(e)) {
            e = c == 3 ? 1.0f : 0.0f;
            changed = true;
        }
    }
    if (changed)
        zERR_WARNING("C: Vob-Trafo has illegal floats and will be corrected (visual-artifacts or illegal vob "
                     "position change may occur...)");
    return changed ? 1 : 0;
}

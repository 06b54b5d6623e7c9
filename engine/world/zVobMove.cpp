// The movement bracket, the transform operations, the local transform relative to the parent
// vob and the management of the vob's collision object.
#include "engine/base/zError.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include <cmath>

namespace {
// The frame looking along at with the world up made perpendicular; false when no frame can be
// built (the direction has no usable length against any reference axis).
bool HeadingFrame(const zVEC3& at, zVEC3& right, zVEC3& up) {
    // A zero or non-finite direction gives no frame (the axes would not be finite).
    if (!(at.Length2() > 1e-12f) || !std::isfinite(at.Length2())) return false;
    // Taking away the part of the world up that lies along at leaves a perpendicular only when at
    // has length 1; SetHeadingWorld divides by the length before it gets here.
    up = zVEC3(0, 1, 0) - at * at.y;
    // Looking straight up or down leaves nothing: at = (0,1,0) gives up = (0,0,0), so the X axis
    // serves as reference and up becomes (1,0,0).
    if (up.Length() < 1e-6f) {
        up = zVEC3(1, 0, 0) - at * at.x;
        if (up.Length() < 1e-6f) up = zVEC3(0, 0, 1) - at * at.z;
    }
    if (up.Length() < 1e-6f) return false;
    up.Normalize();
    // The order of the cross product fixes the handedness: at = (0,0,1) with up = (0,1,0) gives
    // right = (1,0,0). Swapping the operands would mirror the vob.
    right = up ^ at;
    right.Normalize();
    return true;
}

// Copies the upper 3x3 block and leaves the fourth row and column of dst alone, so the position in
// dst survives.
void SetRotation(zMAT4& dst, const zMAT4& src) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            dst.v[r][c] = src.v[r][c];
}

// Drops the translation, so that multiplying by another rotation from the left cannot swing the
// position around the world origin.
zMAT4 RotationOnly(const zMAT4& m) {
    zMAT4 r = zMAT4::s_identity;
    SetRotation(r, m);
    return r;
}
} // namespace

// ---- the bracket ------------------------------------------------------------------------

void zCVob::SetInMovement(int on) {
    SetInMovementMode(on ? zVOB_MOVE_MODE_INBLOCK : zVOB_MOVE_MODE_NOTINBLOCK);
}

void zCVob::SetInMovementMode(zTMovementMode mode) {
    // Two bits are kept of the mode, while the flag below is set for INBLOCK alone and cleared by
    // every other mode.
    inMovementMode = static_cast<std::uint8_t>(mode) & 3;
    s_vobAlreadyInMovement = mode == zVOB_MOVE_MODE_INBLOCK ? 1 : 0;
}

void zCVob::BeginMovement() {
    // Brackets do not nest: a second call changes nothing, and the first EndMovement closes the
    // bracket for everybody. Code that may run inside a caller's bracket uses BeginOwnMovement
    // instead.
    if (inMovementMode != zVOB_MOVE_MODE_NOTINBLOCK) return;
    // This is reached in the late part of EndMovement, where the mode is already back to
    // NOTINBLOCK but children, ground and water are still being handled. During the collision step
    // the mode is still INBLOCK, so the call ends silently above.
    if (inEndMovement) {
        zERR_WARNING("D: VOB: illegal call of vob::BeginMovement() from a collision notification callback");
        return;
    }
    CreateCollisionObject();
    // A collision object that outlived its last bracket still holds old transforms and marks; both
    // transforms must start at the present one, or an operation would build on stale data.
    ResetCollisionObjectState();
    // MoveChildren sets this flag again after opening a child's bracket, so it stays 0 for a vob
    // that moves by itself.
    trafoFromParent = 0;
    SetInMovementMode(zVOB_MOVE_MODE_INBLOCK);
}

// Returns true only when this call opened the bracket. The result goes to EndOwnMovement, so a
// Move and a RotateLocalY inside a caller's bracket are gathered into one collision check, while
// either one alone opens and closes its own.
bool zCVob::BeginOwnMovement() {
    if (IsInMovement()) return false;
    BeginMovement();
    return IsInMovement();
}

void zCVob::EndOwnMovement(bool opened) {
    if (opened) EndMovement();
}

// Marks are only added here, never taken back. EndMovement reads them to decide whether there is a
// move to check, so a change to the pending transform without a mark is dropped.
void zCVob::MarkMoved(int translated, int rotated) {
    if (!collisionObject) return;
    if (translated) collisionObject->SetTranslated(1);
    if (rotated) collisionObject->SetRotated(1);
}

void zCVob::EndMovement() {
    // Closes the bracket in one of three ways: without a world the pending transform is adopted
    // unchecked, without marks the bracket just ends, and otherwise collisions, tree, children and
    // the derived ground, light and water data are all brought up to date.
    if (inMovementMode == zVOB_MOVE_MODE_NOTINBLOCK) return;
    if (inEndMovement) {
        zERR_WARNING("D: VOB: illegal call of vob::EndMovement() from a collision notification callback");
        return;
    }
    inEndMovement = 1;
    const bool marked =
        collisionObject && (collisionObject->HasTranslated() || collisionObject->HasRotated());
    if (!homeWorld) {
        // The box has to be computed before the transform is adopted, because a vob without a
        // local visual box is shifted by the difference of the two. Moving from x = 100 to x = 130
        // shifts it by 30; after adoption the difference would be 0.
        bbox3D = CalcDestinationBBox3DWorld();
        zCBspBase::UpdateVobBoxInLeafs(this);
        AdoptCollObjResults();
        DestroyCollisionObject(0);
        SetInMovementMode(zVOB_MOVE_MODE_NOTINBLOCK);
        // Children come last because they read this vob's trafoObjToWorld, which must already be
        // the new one.
        MoveChildren();
    } else if (!marked) {
        AdoptCollObjResults();
        DestroyCollisionObject(0);
        SetInMovementMode(zVOB_MOVE_MODE_NOTINBLOCK);
    } else {
        const bool hold = !heldByFrameStep; // touch handlers may remove the vob from its world
        // The extra reference keeps the object alive until the end of this branch, whatever the
        // handlers release.
        if (hold) AddRef();
        // The bracket is still open here, so a handler that moves this vob changes the pending
        // transform, and the box computed next includes that change.
        CheckAndResolveCollisions();
        bbox3D = CalcDestinationBBox3DWorld();
        AdoptCollObjResults();
        DestroyCollisionObject(0);
        SetInMovementMode(zVOB_MOVE_MODE_NOTINBLOCK);
        // The re-entry copies the new box into the leafs; a vob the tree keeps out of its
        // re-sort has its copies updated where it stands.
        if (homeWorld && homeWorld->ShouldAddThisVobToBsp(this))
            homeWorld->GetBspTree().AdjustVob(this);
        else
            zCBspBase::UpdateVobBoxInLeafs(this);
        MoveChildren();
        // The world is tested again since the steps above may have taken the vob out of it.
        if (homeWorld) {
            CalcGroundPoly();
            statLightDirty = 1;
            dynLightDirty = 1;
            CheckAutoUnlink(this);
            CalcWaterVob();
        }
        inEndMovement = 0;
        // This may drop the last reference, so inEndMovement is cleared beforehand and the branch
        // returns without touching a member again.
        if (hold) Release();
        return;
    }
    inEndMovement = 0;
}

void zCVob::ResetToOldMovementState() {
    // Cancels the pending move but leaves the bracket open; with the marks gone, EndMovement then
    // skips collisions and the tree.
    if (!IsInMovement() || !collisionObject) return;
    collisionObject->trafoNew = trafoObjToWorld;
    collisionObject->ClearMarks();
}

void zCVob::TouchMovement() {
    // Marking a translation without changing the transform makes EndMovement take its full path,
    // with collision check and tree update, for a vob that stays in place.
    if (IsInMovement() && collisionObject) collisionObject->SetTranslated(1);
}

zMAT4& zCVob::GetNewTrafoObjToWorld() {
    // The reference points into the collision object and may dangle once the bracket ends. Writing
    // through it sets no mark, and outside a bracket it changes the world transform directly,
    // without updating box or leafs.
    if (IsInMovement() && collisionObject) return collisionObject->trafoNew;
    return trafoObjToWorld;
}

const zMAT4& zCVob::GetNewTrafoObjToWorld() const {
    if (IsInMovement() && collisionObject) return collisionObject->trafoNew;
    return trafoObjToWorld;
}

void zCVob::SetNewTrafoObjToWorld(const zMAT4& m) {
    // Sets no mark, so the caller needs MarkMoved or TouchMovement for the new transform to be
    // adopted; outside a bracket the call does nothing.
    if (IsInMovement() && collisionObject) collisionObject->trafoNew = m;
}

zTBBox3D zCVob::CalcDestinationBBox3DWorld() const {
    const zMAT4& next = GetNewTrafoObjToWorld();
    // A box in the visual's own space is transformed as a whole and so follows rotation. The
    // fallback below can only shift the old world box.
    if (visual && visual->IsBBox3DLocal()) return visual->GetBBox3D().Transform(next);
    zTBBox3D box = bbox3D;
    const zVEC3 d = next.GetTranslation() - trafoObjToWorld.GetTranslation();
    box.mins += d;
    box.maxs += d;
    return box;
}

void zCVob::AdoptCollObjResults() {
    if (!collisionObject || !(collisionObject->HasTranslated() || collisionObject->HasRotated())) return;
    trafoObjToWorld = collisionObject->trafoNew;
    // For a vob carried by its parent the local transform is the source of the world one; deriving
    // it back would only add rounding errors at every move.
    if (!trafoFromParent) CorrectTrafo();
}

void zCVob::MoveChildren() {
    if (!vobTreeNode) return;
    // The pointers are gathered first, since ending a child's bracket can run handlers that relink
    // the tree while it is being walked.
    zCArray<zCVob*> children;
    for (zCTree<zCVob>* c = vobTreeNode->GetFirstChild(); c; c = c->GetNextChild())
        if (c->GetData()) children.InsertEnd(c->GetData());
    for (zCVob* child : children) {
        child->BeginMovement();
        // Skips a child whose bracket was refused and one that is itself in the middle of
        // EndMovement.
        if (!child->IsInMovement() || child->inEndMovement) continue;
        child->trafoFromParent = 1;
        if (!child->trafoLocal) child->CreateTrafoLocal();
        if (child->collisionObject) {
            child->collisionObject->trafoNew = trafoObjToWorld * *child->trafoLocal;
            child->MarkMoved(1, 1);
        }
        // The child's EndMovement calls MoveChildren in turn, which carries the move down the
        // whole subtree.
        child->EndMovement();
    }
}

// ---- boxes ------------------------------------------------------------------------------

void zCVob::SetBBox3DWorld(const zTBBox3D& box) {
    // With a visual the box follows from the visual, so a box set by hand is ignored.
    if (visual) return;
    const bool opened = BeginOwnMovement();
    bbox3D = box;
    zCBspBase::UpdateVobBoxInLeafs(this);
    // The vob has not moved, but the mark makes EndMovement check collisions and re-enter the vob
    // in the tree with its new box.
    MarkMoved(1, 0);
    EndOwnMovement(opened);
}

void zCVob::SetBBox3DLocal(const zTBBox3D& box) {
    if (visual) return;
    const bool opened = BeginOwnMovement();
    // Only the position is applied, no rotation: a local minimum of -10 at x = 100 becomes 90. The
    // present position is right even inside a bracket, as EndMovement adds the pending shift to
    // the box later.
    const zVEC3 p = trafoObjToWorld.GetTranslation();
    bbox3D.mins = box.mins + p;
    bbox3D.maxs = box.maxs + p;
    zCBspBase::UpdateVobBoxInLeafs(this);
    MarkMoved(1, 0);
    EndOwnMovement(opened);
}

zTBBox3D zCVob::GetBBox3DLocal() const {
    if (visual && visual->IsBBox3DLocal()) return visual->GetBBox3D();
    zTBBox3D box = bbox3D;
    const zVEC3 p = trafoObjToWorld.GetTranslation();
    box.mins -= p;
    box.maxs -= p;
    return box;
}

// ---- local transform --------------------------------------------------------------------

void zCVob::CreateTrafoLocal() const {
    if (!trafoLocal) trafoLocal = new zMAT4;
    const zCVob* parent = GetParentVob();
    *trafoLocal = parent ? parent->trafoObjToWorld.InverseLinTrafo() * trafoObjToWorld : trafoObjToWorld;
}

void zCVob::CorrectTrafo() {
    // Keeps an existing local transform in step with the world one; without one there is nothing
    // to correct, since CreateTrafoLocal builds it on demand.
    if (!trafoLocal) return;
    const zCVob* parent = GetParentVob();
    *trafoLocal = parent ? parent->trafoObjToWorld.InverseLinTrafo() * trafoObjToWorld : trafoObjToWorld;
}

void zCVob::DoneWithTrafoLocal() {
    // Applies to a vob without a parent, whose local transform is its world transform; it is
    // written back before the matrix is freed.
    if (!trafoLocal || HasParentVob()) return;
    trafoObjToWorld = *trafoLocal;
    delete trafoLocal;
    trafoLocal = nullptr;
}

// ---- collision object -------------------------------------------------------------------

void zCVob::SetCollisionObject(zCCollisionObject* obj) {
    // The vob owns its collision object. Without this test, setting the same object again would
    // delete it and keep the dangling pointer.
    if (obj == collisionObject) return;
    delete collisionObject;
    collisionObject = obj;
}

void zCVob::SetCollisionClass(zCCollisionObjectDef* cls) {
    // An object that exists while no class is set stays as it is. Outside a bracket the old object
    // is just deleted, and the next BeginMovement creates one of the new class.
    if (cls != collisionObjectClass && collisionObject && collisionObjectClass) {
        zCCollisionObject* old = collisionObject;
        collisionObject = nullptr;
        // Inside a bracket the pending move carries over to the new object.
        if (IsInMovement() && cls) {
            collisionObject = cls->CreateNewInstance();
            collisionObject->SetClientVob(this);
            collisionObject->trafoOld = old->trafoOld;
            collisionObject->trafoNew = old->trafoNew;
            collisionObject->SetTranslated(old->HasTranslated());
            collisionObject->SetRotated(old->HasRotated());
        }
        delete old;
    }
    collisionObjectClass = cls;
}

void zCVob::CreateCollisionObject() {
    if (collisionObject || !collisionObjectClass) return;
    collisionObject = collisionObjectClass->CreateNewInstance();
    if (collisionObject) collisionObject->SetClientVob(this);
}

void zCVob::ResetCollisionObjectState() {
    if (!collisionObject) return;
    collisionObject->trafoOld = trafoObjToWorld;
    collisionObject->trafoNew = trafoObjToWorld;
    collisionObject->ClearMarks();
}

void zCVob::DestroyCollisionObject(int force) {
    // Without a class the object stays even when force is set. Discardable objects live for one
    // bracket; the others are kept and reset by the next BeginMovement.
    if (!collisionObjectClass || !collisionObject) return;
    if (force || collisionObjectClass->IsDiscardable()) {
        delete collisionObject;
        collisionObject = nullptr;
    }
}

void zCVob::SetCollTypeDefaultFromVisual() {
    const zTVobCharClass cc = GetCharacterClass();
    if (cc == zVOB_CHAR_CLASS_PC || cc == zVOB_CHAR_CLASS_NPC) return;
    zCCollisionObjectDef* cls = &zCCollObjectUndef::s_oCollObjClass;
    if (visual) {
        const zSTRING& name = visual->_GetClassDef()->GetClassName();
        // The box volume picks the class: 50 x 50 x 50 = 125000 is under the limit and gives the
        // point class, 100 x 100 x 100 = 1000000 the complex one.
        if (name == "zCMesh" || name == "zCModel" || name == "zCMorphMesh" || name == "zCProgMeshProto")
            cls = visual->GetBBox3D().GetVolume() < 200000.0f ? &zCCollObjectPoint::s_oCollObjClass
                                                              : &zCCollObjectComplex::s_oCollObjClass;
    }
    SetCollisionClass(cls);
}

// ---- transform operations ---------------------------------------------------------------
// Each works on the pending transform of the caller's bracket or of its own; a refused bracket
// leaves only the collision object's pending transform changed (nothing without one).

#define zVOB_OP_BEGIN                                                                                        \
    const bool opened = BeginOwnMovement();                                                                  \
    if (!collisionObject) return;                                                                            \
    zMAT4& T = collisionObject->trafoNew;

// tr and rot become the marks of the operation. T must not be used after this, because ending the
// bracket can delete the object it refers to.
#define zVOB_OP_END(tr, rot)                                                                                 \
    MarkMoved(tr, rot);                                                                                      \
    EndOwnMovement(opened);

void zCVob::Move(float dx, float dy, float dz) {
    zVOB_OP_BEGIN T.Translate(zVEC3(dx, dy, dz));
    zVOB_OP_END(1, 0)
}

void zCVob::MoveLocal(float dx, float dy, float dz) {
    // The offset is turned into world axes first: if the vob's Z axis points along world X,
    // MoveLocal(0, 0, 10) moves it by 10 along X.
    zVOB_OP_BEGIN T.Translate(T.Rotate(zVEC3(dx, dy, dz)));
    zVOB_OP_END(1, 0)
}

void zCVob::SetPositionWorld(const zVEC3& p) {
    zVOB_OP_BEGIN T.SetTranslation(p);
    zVOB_OP_END(1, 0)
}

void zCVob::SetPositionLocal(const zVEC3& p) {
    zVOB_OP_BEGIN T.SetTranslation(T.InverseLinTrafo() * p);
    zVOB_OP_END(1, 0)
}

void zCVob::SetTrafoObjToWorld(const zMAT4& m) {
    zVOB_OP_BEGIN T = m;
    zVOB_OP_END(1, 1)
}

void zCVob::SetTrafo(const zMAT4& m) {
    const zCVob* parent = GetParentVob();
    // m is relative to the parent, so it is brought into the world with the parent's adopted
    // transform; a move still pending on the parent is not seen.
    const zMAT4 target = parent ? parent->trafoObjToWorld * m : m;
    zVOB_OP_BEGIN T = target;
    zVOB_OP_END(1, 1)
}

void zCVob::SetRotationWorld(const zCQuat& q) {
    zVOB_OP_BEGIN q.QuatToMatrix4(T);
    zVOB_OP_END(0, 1)
}

void zCVob::RotateWorld(const zVEC3& axis, float angle) {
    if (angle == 0) return;
    // Multiplying from the left turns around a world axis, where RotateLocal multiplies from the
    // right to turn around the vob's own. The position takes no part in either.
    zVOB_OP_BEGIN const zMAT4 r = Alg_Rotation3D(axis, angle) * RotationOnly(T);
    SetRotation(T, r);
    zVOB_OP_END(0, 1)
}

void zCVob::RotateLocal(const zVEC3& axis, float angle) {
    if (angle == 0) return;
    zVOB_OP_BEGIN const zVEC3 t = T.GetTranslation();
    T = T * Alg_Rotation3D(axis, angle);
    T.SetTranslation(t);
    zVOB_OP_END(0, 1)
}

void zCVob::RotateLocalX(float angle) {
    if (angle == 0) return;
    zVOB_OP_BEGIN T.PostRotateX(angle);
    zVOB_OP_END(0, 1)
}

void zCVob::RotateLocalY(float angle) {
    if (angle == 0) return;
    zVOB_OP_BEGIN T.PostRotateY(angle);
    zVOB_OP_END(0, 1)
}

void zCVob::RotateLocalZ(float angle) {
    if (angle == 0) return;
    zVOB_OP_BEGIN T.PostRotateZ(angle);
    zVOB_OP_END(0, 1)
}

void zCVob::ResetRotationsWorld() {
    zVOB_OP_BEGIN SetRotation(T, zMAT4::s_identity);
    zVOB_OP_END(0, 1)
}

void zCVob::ResetRotationsLocal() {
    const zCVob* parent = GetParentVob();
    const zMAT4 rot = parent ? parent->trafoObjToWorld : zMAT4::s_identity;
    zVOB_OP_BEGIN SetRotation(T, rot);
    zVOB_OP_END(0, 1)
}

void zCVob::SetHeadingAtWorld(const zVEC3& at) {
    zVEC3 right, up;
    if (!HeadingFrame(at, right, up)) return;
    // at is stored as given, so it has to be of unit length or the matrix would scale along that
    // axis.
    zVOB_OP_BEGIN T.SetRightVector(right);
    T.SetUpVector(up);
    T.SetAtVector(at);
    zVOB_OP_END(0, 1)
}

void zCVob::SetHeadingWorld(const zVEC3& point) {
    // Using the pending position means that a Move followed by this call in the same bracket aims
    // from the new place.
    const zVEC3 d = point - GetNewTrafoObjToWorld().GetTranslation();
    const float len = d.Length();
    if (len == 0) return;
    SetHeadingAtWorld(d / len);
}

void zCVob::SetHeadingWorld(zCVob* vob) {
    if (vob) SetHeadingWorld(vob->GetPositionWorld());
}

void zCVob::ResetXZRotationsWorld() {
    const zMAT4& T = GetNewTrafoObjToWorld();
    const zVEC3 pos = T.GetTranslation();
    zVEC3 target = pos + T.GetAtVector() * 1000.0f;
    target.y = pos.y;
    zVEC3 d = target - pos;
    // A vob that looks straight up or down has no horizontal heading left, so its rotation stays
    // as it is. Otherwise at = (0.6, 0.8, 0) becomes (1, 0, 0).
    if (d.Length2() == 0) return;
    d.Normalize();
    SetHeadingAtWorld(d);
}

void zCVob::SetHeadingYWorld(const zVEC3& point) {
    // The shared bracket joins both steps into one move with one collision check; the second step
    // levels the pending heading written by the first.
    const bool opened = BeginOwnMovement();
    SetHeadingWorld(point);
    ResetXZRotationsWorld();
    EndOwnMovement(opened);
}

void zCVob::SetHeadingYWorld(zCVob* vob) {
    if (vob) SetHeadingYWorld(vob->GetPositionWorld());
}

void zCVob::SetHeadingAtLocal(const zVEC3& at) {
    const zCVob* parent = GetParentVob();
    // The frame is built in the parent's space, so that up leans towards the parent's Y axis
    // rather than the world's; the result is turned back into the world below.
    const zVEC3 localAt = parent ? parent->trafoObjToWorld.InverseLinTrafo().Rotate(at) : at;
    zVEC3 right, up;
    if (!HeadingFrame(localAt, right, up)) return;
    zMAT4 r = zMAT4::s_identity;
    r.SetRightVector(right);
    r.SetUpVector(up);
    r.SetAtVector(localAt);
    if (parent) r = RotationOnly(parent->trafoObjToWorld) * r;
    zVOB_OP_BEGIN SetRotation(T, r);
    zVOB_OP_END(0, 1)
}

void zCVob::SetHeadingLocal(const zVEC3& point) {
    zVEC3 d = point - GetNewTrafoObjToWorld().GetTranslation();
    if (d.Length2() == 0) return;
    d.Normalize();
    SetHeadingAtLocal(d);
}

void zCVob::ResetXZRotationsLocal() {
    const zCVob* parent = GetParentVob();
    if (!parent) {
        ResetXZRotationsWorld();
        return;
    }
    const zMAT4& T = GetNewTrafoObjToWorld();
    const zMAT4 toParent = parent->trafoObjToWorld.InverseLinTrafo();
    const zMAT4 rel = toParent * T;
    zVEC3 at = rel.GetAtVector();
    // Flattens the heading in the parent's space, so a vob on a tilted parent ends up level with
    // the parent and not with the world.
    at.y = 0;
    const zVEC3 targetLocal = rel.GetTranslation() + at * 1000.0f;
    zVEC3 d = parent->trafoObjToWorld * targetLocal - T.GetTranslation();
    if (d.Length2() == 0) return;
    d.Normalize();
    SetHeadingAtWorld(d);
}

void zCVob::SetHeadingYLocal(const zVEC3& point) {
    const bool opened = BeginOwnMovement();
    SetHeadingLocal(point);
    ResetXZRotationsLocal();
    EndOwnMovement(opened);
}

#undef zVOB_OP_BEGIN
#undef zVOB_OP_END

// ---- queries ----------------------------------------------------------------------------

void zCVob::GetPositionLocal(float& x, float& y, float& z) const {
    if (!trafoLocal) CreateTrafoLocal();
    const zVEC3 p = trafoLocal->GetTranslation();
    x = p.x, y = p.y, z = p.z;
}

float zCVob::GetDistanceToVob(const zCVob& other) const {
    return (GetPositionWorld() - other.GetPositionWorld()).Length();
}

float zCVob::GetDistanceToVob2(const zCVob& other) const {
    // Leaves out the square root; compare the result with a squared distance.
    return (GetPositionWorld() - other.GetPositionWorld()).Length2();
}

float zCVob::GetDistanceToVobApprox(const zCVob& other) const {
    const zVEC3 d = GetPositionWorld() - other.GetPositionWorld();
    float a = std::fabs(d.x), b = std::fabs(d.y), c = std::fabs(d.z);
    // Takes 15/16 of the largest component plus 3/8 of the sum of the others: for a difference of
    // (3, 4, 0) that is 3.75 + 1.125 = 4.875 instead of 5.
    float m = a, s = b + c;
    if (b > m) m = b, s = a + c;
    if (c > m) m = c, s = a + b;
    return m - m / 16 + s / 4 + s / 8;
}

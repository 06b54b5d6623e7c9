/*
 * Keeps the shared list of collision class descriptors and gives collision objects their boxes,
 * their in-between transforms and a swept box test. Descriptors are static objects that enter the
 * list as they are constructed, so it fills during static initialisation.
 * S_RegisterCollisionTestFuncs later ties pairs of descriptors to TestDynamic_XXX_BoxPassThrough.
 * That test sweeps the moving vob's world box along the way from trafoOld to trafoNew, so both
 * transforms must be set before it runs.
 */
#include "engine/spatial/zCollisionObject.h"

#include "engine/spatial/zCollisionDetector.h"
#include "engine/world/zVob.h"

zCArray<zCCollisionObjectDef*>* zCCollisionObjectDef::s_aoCollObjClassList = nullptr;

zCCollisionObjectDef::zCCollisionObjectDef(int discardable_, zTCreateFunc createFunc_)
    : createFunc(createFunc_), discardable(discardable_) {
    // The first descriptor constructed creates the list. A plain pointer starts as null before any
    // constructor runs, so descriptors in other source files may register in any order.
    if (!s_aoCollObjClassList) s_aoCollObjClassList = new zCArray<zCCollisionObjectDef*>();
    // The index is the count before insertion: the first descriptor gets 0, the next 1.
    index = s_aoCollObjClassList->GetNum();
    s_aoCollObjClassList->InsertEnd(this);
}

zCCollisionObjectDef::~zCCollisionObjectDef() {
    if (!s_aoCollObjClassList) return;
    s_aoCollObjClassList->Remove(this);
    // The last descriptor to go frees the list, and the null pointer lets a later one start
    // afresh.
    if (s_aoCollObjClassList->IsEmpty()) {
        delete s_aoCollObjClassList;
        s_aoCollObjClassList = nullptr;
    }
}

// Registration order decides the indices.
zCCollisionObjectDef zCCollisionObject::s_oCollObjClass(1, &zCCollisionObject::_CreateNewInstance);
zCCollisionObjectDef zCCollObjectUndef::s_oCollObjClass(1, &zCCollObjectUndef::_CreateNewInstance);
zCCollisionObjectDef zCCollObjectLevelPolys::s_oCollObjClass(1, &zCCollObjectLevelPolys::_CreateNewInstance);
zCCollisionObjectDef zCCollObjectCharacter::s_oCollObjClass(0, &zCCollObjectCharacter::_CreateNewInstance);
zCCollisionObjectDef zCCollObjectPoint::s_oCollObjClass(1, &zCCollObjectPoint::_CreateNewInstance);
zCCollisionObjectDef zCCollObjectComplex::s_oCollObjClass(1, &zCCollObjectComplex::_CreateNewInstance);
zCCollisionObjectDef
    zCCollObjectBoxPassThrough::s_oCollObjClass(1, &zCCollObjectBoxPassThrough::_CreateNewInstance);

zCCollisionObject* zCCollisionObject::_CreateNewInstance() {
    return new zCCollisionObject;
}

zCCollisionObject::zCCollisionObject() = default;
zCCollisionObject::~zCCollisionObject() = default;

void zCCollisionObject::DetectCollisionsSelf(const zCArray<zCCollisionObject*>&,
                                             zCArray<zCCollisionReport*>&) {}

void zCCollisionObject::CollisionResponse(const zCArray<zCCollisionReport*>&, int&) {}

void zCCollisionObject::GetLargestBBox3DLocal(zTBBox3D& box) {
    box.mins = zVEC3(-0.1f, -0.1f, -0.1f);
    box.maxs = zVEC3(0.1f, 0.1f, 0.1f);
}

void zCCollisionObject::CalcIntermediateTrafo(float t, zMAT4& out) const {
    // Both ends of the move are copied exactly, free of rounding from the quaternion conversion.
    if (t == 0) {
        out = trafoOld;
        return;
    }
    if (t == 1) {
        out = trafoNew;
        return;
    }
    const zVEC3 start = trafoOld.GetTranslation();
    // With start x 10, end x 30 and t 0.25 the x becomes 10 + 20 * 0.25 = 15.
    out.SetTranslation(start + (trafoNew.GetTranslation() - start) * t);
    zCQuat a, b, q;
    a.Matrix4ToQuat(trafoOld);
    b.Matrix4ToQuat(trafoNew);
    q.Lerp(t, a, b);
    q.QuatToMatrix4(out);
}

void zCCollObjectBase::GetLargestBBox3DLocal(zTBBox3D& box) {
    zCVob* vob = GetClientVob();
    if (!vob) {
        zCCollisionObject::GetLargestBBox3DLocal(box);
        return;
    }
    zCVisual* visual = vob->GetVisual();
    if (visual) {
        box = visual->GetBBox3D();
        // A box that is already local is finished; a visual's other box and the vob's world box
        // both go through the inverse transform below.
        if (visual->IsBBox3DLocal()) return;
    } else {
        box = vob->GetBBox3DWorld();
    }
    box = box.Transform(vob->trafoObjToWorld.InverseLinTrafo());
}

int TestDynamic_XXX_BoxPassThrough(zCCollisionObject* moving, zCCollisionObject* other,
                                   zCCollisionReport** report) {
    zCVob* a = moving->GetClientVob();
    zCVob* b = other->GetClientVob();
    if (!a || !b) return 0;
    const zTBBox3D boxA = a->GetBBox3DWorld();
    const zTBBox3D boxB = b->GetBBox3DWorld();
    float t = 0;
    const zVEC3 trans = moving->trafoNew.GetTranslation() - moving->trafoOld.GetTranslation();
    if (!boxA.IsIntersectingSweep(trans, boxB, t)) return 0;
    // A caller that passes no report pointer gets the yes or no answer without using up a pool
    // entry.
    if (report) {
        zCCollisionReport* r = zCCollisionDetector::S_GetNextFreeCollReport();
        // The time is cut by 5 percent so that the move stops short of the contact: a hit at 0.8
        // is reported as 0.76.
        r->timeStamp = t * 0.95f;
        r->contactPoint = (boxA.GetCenter() + boxB.GetCenter()) * 0.5f;
        // normal0 points from the moving box's centre to the other's, and normal1 is its opposite.
        zVEC3 n = boxB.GetCenter() - boxA.GetCenter();
        n = n * Alg_SqrtInvApprox(n.Length2());
        r->normal0 = n;
        r->normal1 = -n;
        *report = r;
    }
    return 1;
}

void zCCollObjectBase::S_RegisterCollisionTestFuncs(zCCollisionDetector* detector) {
    if (!detector) return;
    detector->RegisterDynamicIntersectionTest(&zCCollObjectCharacter::s_oCollObjClass,
                                              &zCCollObjectBoxPassThrough::s_oCollObjClass,
                                              &TestDynamic_XXX_BoxPassThrough);
    detector->RegisterDynamicIntersectionTest(&zCCollObjectPoint::s_oCollObjClass,
                                              &zCCollObjectBoxPassThrough::s_oCollObjClass,
                                              &TestDynamic_XXX_BoxPassThrough);
}

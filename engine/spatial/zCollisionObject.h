#pragma once
// Collision classes and collision objects: the descriptor of a collision class, the object a
// vob owns while it takes part in collisions (its old and new transform and the move marks),
// and one contact found by the collision detector. The engine's classes are declared here;
// the vob chooses among them. Main thread only.

#include "engine/base/zContainer.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zTypes3D.h"

class zCCollisionObject;
class zCCollisionDetector;
class zCPolygon;
class zCVob;

// One collision class: creates its objects; a discardable class's objects live for one
// movement bracket only. Descriptors register themselves in static initialisation.
class zCCollisionObjectDef {
public:
    using zTCreateFunc = zCCollisionObject* (*)();
    zCCollisionObjectDef(int discardable, zTCreateFunc createFunc);
    ~zCCollisionObjectDef();
    zCCollisionObjectDef(const zCCollisionObjectDef&) = delete;
    zCCollisionObjectDef& operator=(const zCCollisionObjectDef&) = delete;

    // A new object of the class, owned by the caller.
    zCCollisionObject* CreateNewInstance() const { return createFunc(); }
    int IsDiscardable() const { return discardable; }
    int GetIndex() const { return index; }

    // Every registered descriptor; index order.
    static zCArray<zCCollisionObjectDef*>* s_aoCollObjClassList;

    zTCreateFunc createFunc;
    int discardable;
    int index;
};

// One contact of a detection; reports come from the detector's fixed pool.
class zCCollisionReport {
public:
    zCCollisionReport() = default;
    virtual ~zCCollisionReport() = default;

    float timeStamp = 0; // fraction of the move (0 old, 1 new) still free of the contact
    zVEC3 contactPoint;
    zVEC3 normal0;
    zVEC3 normal1;
    zCCollisionObject* object0 = nullptr; // the moving object
    zCCollisionObject* object1 = nullptr; // the other object
};

// The collision shape of a vob with the transforms of the move under test. Owned by its vob.
class zCCollisionObject {
public:
    static zCCollisionObjectDef s_oCollObjClass;
    static zCCollisionObject* _CreateNewInstance();

    zCCollisionObject();
    virtual zCCollisionObjectDef* GetCollObjClass() const { return &s_oCollObjClass; }
    virtual ~zCCollisionObject();
    // Tests the class runs by itself before the registered tests.
    virtual void DetectCollisionsSelf(const zCArray<zCCollisionObject*>& others,
                                      zCArray<zCCollisionReport*>& reports);
    // Answers the reports of one detection; may change trafoNew and ask for another pass.
    virtual void CollisionResponse(const zCArray<zCCollisionReport*>& reports, int& repeat);
    // Longest step (cm) between two samples of the static tests; 0 asks for the default.
    virtual float GetAdaptiveStepSize() { return 0; }
    // 1: every contact with this object is a touch without response.
    virtual int SuppressCollisionResponse() { return 0; }
    // The largest local box the object can occupy.
    virtual void GetLargestBBox3DLocal(zTBBox3D& box);

    // The transform at time t of the move: translation linear, rotation by quaternion lerp.
    void CalcIntermediateTrafo(float t, zMAT4& out) const;

    zCVob* GetClientVob() const { return clientVob; }
    void SetClientVob(zCVob* vob) { clientVob = vob; }
    int HasTranslated() const { return trafoChanged; }
    int HasRotated() const { return rotationChanged; }
    void SetTranslated(int on) { trafoChanged = on ? 1 : 0; }
    void SetRotated(int on) { rotationChanged = on ? 1 : 0; }
    void ClearMarks() { trafoChanged = rotationChanged = 0; }

    zMAT4 trafoOld = zMAT4::s_identity;
    zMAT4 trafoNew = zMAT4::s_identity;
    zCVob* clientVob = nullptr; // no reference
    std::uint8_t trafoChanged : 1 = 0;
    std::uint8_t rotationChanged : 1 = 0;
};

// Common base of the engine's classes: the box of the client vob.
class zCCollObjectBase : public zCCollisionObject {
public:
    // The client vob's local box (its visual's, or its world box taken into its own frame).
    void GetLargestBBox3DLocal(zTBBox3D& box) override;
    // Registers the engine's intersection tests with the detector.
    static void S_RegisterCollisionTestFuncs(zCCollisionDetector* detector);
};

#define zCOLLOBJ_CLASS(cls)                                                                                  \
    class cls : public zCCollObjectBase {                                                                    \
    public:                                                                                                  \
        static zCCollisionObjectDef s_oCollObjClass;                                                         \
        static zCCollisionObject* _CreateNewInstance() { return new cls; }                                   \
        zCCollisionObjectDef* GetCollObjClass() const override { return &s_oCollObjClass; }

// No shape; no test is registered for it: the default class of a vob.
zCOLLOBJ_CLASS(zCCollObjectUndef)
}
;
// A small physical object reduced to a point.
zCOLLOBJ_CLASS(zCCollObjectPoint)
}
;
// A vob whose visual geometry is its shape (movers).
zCOLLOBJ_CLASS(zCCollObjectComplex)
}
;
// Characters; their objects keep state from frame to frame (not discardable).
zCOLLOBJ_CLASS(zCCollObjectCharacter)
}
;
// A box that things pass through (trigger volumes): contacts are touches only.
zCOLLOBJ_CLASS(zCCollObjectBoxPassThrough) int SuppressCollisionResponse() override {
    return 1;
}
}
;
// The level geometry near a move: a polygon list filled by the caller; no client vob.
zCOLLOBJ_CLASS(zCCollObjectLevelPolys) zCArray<zCPolygon*> m_aoPolyList;
}
;

#undef zCOLLOBJ_CLASS

// Any moving box swept by its translation against a pass-through box (a touch report).
int TestDynamic_XXX_BoxPassThrough(zCCollisionObject* moving, zCCollisionObject* other,
                                   zCCollisionReport** report);

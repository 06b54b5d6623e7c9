#pragma once
// Collision classes and collision objects: the descriptor of a collision class, the object a
// vob owns while it takes part in collisions (its old and new transform and the move marks),
// and one contact found by the collision detector. The engine's classes are declared here;
// the vob chooses among them. Main thread only.

#include "engine/base/zContainer.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zTypes3D.h"

#include <cstddef>

class zCCollisionObject;
class zCCollObjectCharacter;
class zCCollisionDetector;
class zCPolygon;
class zCVisual;
class zCVob;

// One collision class: creates its objects; a discardable class's objects live for one
// movement bracket only. Descriptors register themselves in static initialisation. A class of
// a derived collision object names the class it derives from, and counts as that one too.
class zCCollisionObjectDef {
public:
    using zTCreateFunc = zCCollisionObject* (*)();
    zCCollisionObjectDef(int discardable, zTCreateFunc createFunc,
                         const zCCollisionObjectDef* base = nullptr);
    ~zCCollisionObjectDef();
    zCCollisionObjectDef(const zCCollisionObjectDef&) = delete;
    zCCollisionObjectDef& operator=(const zCCollisionObjectDef&) = delete;

    // A new object of the class, owned by the caller.
    zCCollisionObject* CreateNewInstance() const { return createFunc(); }
    int IsDiscardable() const { return discardable; }
    int GetIndex() const { return index; }
    // This class or one it derives from is cls.
    bool IsA(const zCCollisionObjectDef* cls) const {
        for (const zCCollisionObjectDef* c = this; c; c = c->baseClass)
            if (c == cls) return true;
        return false;
    }

    // Every registered descriptor; index order.
    static zCArray<zCCollisionObjectDef*>* s_aoCollObjClassList;

    zTCreateFunc createFunc;
    int discardable;
    int index;
    const zCCollisionObjectDef* baseClass;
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
    // A discardable object lives for one movement bracket: the blocks go back to a free list
    // of their size instead of the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;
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
    // The object as a character's, or null: a vob's every step asks, and a cast costs more.
    virtual zCCollObjectCharacter* AsCharacter() { return nullptr; }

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

// Common base of the engine's classes: the box of the client vob and shared helpers.
class zCCollObjectBase : public zCCollisionObject {
public:
    ~zCCollObjectBase() override = default;
    // The client vob's local box (its visual's, or its world box taken into its own frame).
    void GetLargestBBox3DLocal(zTBBox3D& box) override;
    // 0.9 x the smaller of the visual's oriented box's y and z half extents (or its box's
    // smallest extent), at least 0.1; 1 for no visual.
    static float S_CalcAdaptiveCollStepFromVisualBBox(zCVisual* visual);
    // Contact at the midpoint of the two world box centres, normal0 from a towards b.
    static void S_CalcGeneric_CollNormal_ContactPoint(const zCVob* a, const zCVob* b,
                                                      zCCollisionReport& report);
    // Registers the engine's intersection tests with the detector.
    static void S_RegisterCollisionTestFuncs(zCCollisionDetector* detector);
};

#define zCOLLOBJ_CLASS(cls)                                                                                  \
    static zCCollisionObjectDef s_oCollObjClass;                                                             \
    static zCCollisionObject* _CreateNewInstance() {                                                         \
        return new cls;                                                                                      \
    }                                                                                                        \
    zCCollisionObjectDef* GetCollObjClass() const override {                                                 \
        return &s_oCollObjClass;                                                                             \
    }

// No shape; no test is registered for it: the default class of a vob.
class zCCollObjectUndef : public zCCollObjectBase {
public:
    zCOLLOBJ_CLASS(zCCollObjectUndef)
};

// A small physical object reduced to one point: the bottom centre of its visual's box. It
// answers a hit by sliding or bouncing, stands up on floors and falls asleep when slow.
class zCCollObjectPoint : public zCCollObjectBase {
public:
    zCOLLOBJ_CLASS(zCCollObjectPoint) void DetectCollisionsSelf(const zCArray<zCCollisionObject*>&,
                                                                zCArray<zCCollisionReport*>&) override {}
    // Cuts trafoNew back to the first report (only a report of its own move) and slides or
    // bounces the rigid body; repeat is not written.
    void CollisionResponse(const zCArray<zCCollisionReport*>& reports, int& repeat) override;
    // The point itself: a box without extent.
    void GetLargestBBox3DLocal(zTBBox3D& box) override;
    // The bottom centre of the visual's local box (the origin without one).
    zVEC3 GetCenterOffsetLocal() const;
    // That offset turned by trafoNew's rotation.
    zVEC3 GetCenterOffsetNew() const;
    // Turns trafoNew so that its up axis is up, keeping the bottom centre where it is.
    void SetUpVectorNew(const zVEC3& up);
};

// A flying point (arrows); the point's shape and answer with its own tests.
class zCCollObjectProjectile : public zCCollObjectPoint {
public:
    zCOLLOBJ_CLASS(zCCollObjectProjectile)
};

// A large object tested by its visual's oriented box tree or box (movers, interactive objects).
class zCCollObjectComplex : public zCCollObjectBase {
public:
    zCOLLOBJ_CLASS(zCCollObjectComplex) void CollisionResponse(const zCArray<zCCollisionReport*>& reports,
                                                               int& repeat) override;
    float GetAdaptiveStepSize() override;
};

// The level geometry near a move: a polygon list filled by the caller; no client vob.
class zCCollObjectLevelPolys : public zCCollObjectBase {
public:
    zCOLLOBJ_CLASS(zCCollObjectLevelPolys) zCArray<zCPolygon*> m_aoPolyList; // not owned
};

// A blocking box; no test is registered for it, so it never collides.
class zCCollObjectBoxBlocker : public zCCollObjectBase {
public:
    zCOLLOBJ_CLASS(zCCollObjectBoxBlocker)
};

// A box that things pass through (trigger volumes): contacts are touches only.
class zCCollObjectBoxPassThrough : public zCCollObjectBase {
public:
    zCOLLOBJ_CLASS(zCCollObjectBoxPassThrough) int SuppressCollisionResponse() override { return 1; }
};

#undef zCOLLOBJ_CLASS

// The registered tests. Each returns 1 on contact and, when report is not null, a report from
// the detector's pool (object0 and object1 are the detector's to fill).
// The path of a point's bottom centre against the level polygons: the nearest polygon hit.
int TestDynamic_Point_LevelPolys(zCCollisionObject* moving, zCCollisionObject* other,
                                 zCCollisionReport** report);
// The same path against a complex vob's own ray test.
int TestDynamic_Point_Complex(zCCollisionObject* moving, zCCollisionObject* other,
                              zCCollisionReport** report);
// The same path against a character's world box.
int TestDynamic_Projectile_Char(zCCollisionObject* moving, zCCollisionObject* other,
                                zCCollisionReport** report);
// Any moving box swept by its translation against a pass-through box (a touch report).
int TestDynamic_XXX_BoxPassThrough(zCCollisionObject* moving, zCCollisionObject* other,
                                   zCCollisionReport** report);
// A complex vob at the sample transform against the level polygons (first polygon in list order).
int TestStatic_Complex_LevelPolys(float t, zCCollisionObject* moving, const zMAT4& movingTrafo,
                                  zCCollisionObject* other, const zMAT4& otherTrafo,
                                  zCCollisionReport** report);
// Two complex vobs: box trees, or local boxes where either has no tree (touching counts).
int TestStatic_Complex_Complex(float t, zCCollisionObject* moving, const zMAT4& movingTrafo,
                               zCCollisionObject* other, const zMAT4& otherTrafo, zCCollisionReport** report);

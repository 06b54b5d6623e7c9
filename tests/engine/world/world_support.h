#pragma once
// Test support for world objects: a captured log, a visual of fixed box and name, vobs that
// record their events, collision classes with simple box tests (a solid box that stops at the
// contact, level polygons by box overlap), and a world with its own collision detector.

#include "engine/base/zError.h"
#include "engine/base/zObject.h"
#include "engine/base/zTimer.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zVisual.h"
#include "engine/world/spatial/zCollisionDetector.h"
#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/spatial/zRigidBody.h"
#include "engine/world/zAI.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zEventMessage.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include "tests/support/logcapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace worldtest {

using testsupport::LogCapture;

// A visual with a fixed local box.
class tstBoxVisual : public zCVisual {
    zCLASS_DECLARATION(tstBoxVisual)
public:
    tstBoxVisual() {
        box.mins = zVEC3(-10, -10, -10);
        box.maxs = zVEC3(10, 10, 10);
    }
    int Render(zTRenderContext&) override { return 1; }
    zTBBox3D GetBBox3D() override { return box; }
    zSTRING GetVisualName() override { return name; }
    zTBBox3D box;
    zSTRING name;
};

// The events a vob receives, as "name:event:other".
class RecVob : public zCVob {
public:
    explicit RecVob(std::vector<std::string>* log_ = nullptr, const char* name = "") : log(log_) {
        if (*name) SetVobName(name);
    }
    void Rec(const std::string& what, zCVob* other = nullptr) {
        if (!log) return;
        std::string s = GetVobName().ToStdString() + ":" + what;
        if (other) s += ":" + other->GetVobName().ToStdString();
        log->push_back(s);
    }
    void OnTouch(zCVob* o) override { Rec("touch", o); }
    void OnUntouch(zCVob* o) override { Rec("untouch", o); }
    void OnTouchLevel() override { Rec("touchlevel"); }
    void OnTrigger(zCVob* o, zCVob*) override { Rec("trigger", o); }
    void OnTick() override { Rec("tick"); }
    void OnTimer() override { Rec("timer"); }
    void EndMovement() override {
        if (recEnd) Rec("end");
        zCVob::EndMovement();
    }
    std::vector<std::string>* log;
    bool recEnd = false;
};

// A solid box: stops the move at the contact.
class tstCollSolid : public zCCollObjectBase {
public:
    static zCCollisionObjectDef s_oCollObjClass;
    static zCCollisionObject* _CreateNewInstance() { return new tstCollSolid; }
    zCCollisionObjectDef* GetCollObjClass() const override { return &s_oCollObjClass; }
    void CollisionResponse(const zCArray<zCCollisionReport*>& reports, int& repeat) override {
        repeat = 0;
        for (zCCollisionReport* r : reports)
            if (r->object0 == this) {
                zMAT4 m = trafoNew;
                CalcIntermediateTrafo(r->timeStamp, m);
                trafoNew = m;
                return;
            }
    }
};

int TestSolidSweep(zCCollisionObject* moving, zCCollisionObject* other, zCCollisionReport** report);
int TestSolidLevel(float t, zCCollisionObject* moving, const zMAT4& movingTrafo, zCCollisionObject* other,
                   const zMAT4& otherTrafo, zCCollisionReport** report);

// Counts the detections it runs.
class CountingDetector : public zCCollisionDetector {
public:
    void DetectCollisions(zCCollisionObject* moving, const zCArray<zCCollisionObject*>& others,
                          zCArray<zCCollisionReport*>& reports) override {
        ++detections;
        zCCollisionDetector::DetectCollisions(moving, others, reports);
    }
    int detections = 0;
};

// A world with its own detector; level polygons and their material are owned here.
class WorldFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A vob with a local box of half size h around p, with the solid collision class.
    RecVob* AddBox(const char* name, const zVEC3& p, float h = 10, bool inWorld = true);
    // A pass-through trigger box.
    RecVob* AddTrigger(const char* name, const zVEC3& p, float h);
    // A quad of the level through the four corners (front side by their order).
    zCPolygon* AddLevelQuad(const zVEC3& a, const zVEC3& b, const zVEC3& c, const zVEC3& d,
                            zCMaterial* material = nullptr);

    std::unique_ptr<zCWorld> world;
    CountingDetector* detector = nullptr;
    zCCollisionDetector* savedDetector = nullptr;
    std::vector<std::string> events;
    std::vector<std::unique_ptr<zCVertex>> verts;
    std::vector<std::unique_ptr<zCPolygon>> polys;
    std::vector<zCVob*> vobs; // one reference each
    float savedTotal = 0, savedFrame = 0;
};

} // namespace worldtest

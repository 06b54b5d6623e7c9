#pragma once
// Test support for collision: a world with its own detector (the engine's tests registered),
// level quads facing the way asked for, a box visual, and a model visual that the vob and the
// character collision object take for an animated model.

#include "engine/base/zError.h"
#include "engine/base/zObject.h"
#include "engine/base/zTimer.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zVisual.h"
#include "engine/world/spatial/zCollisionDetector.h"
#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/spatial/zCollisionObjectChar.h"
#include "engine/world/spatial/zRigidBody.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include "tests/support/logcapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace colltest {

using testsupport::LogCapture;

// A visual with a fixed local box.
class tstCollBoxVisual : public zCVisual {
    zCLASS_DECLARATION(tstCollBoxVisual)
public:
    tstCollBoxVisual() {
        box.mins = zVEC3(-10, -10, -10);
        box.maxs = zVEC3(10, 10, 10);
    }
    int Render(zTRenderContext&) override { return 1; }
    zTBBox3D GetBBox3D() override { return box; }
    zSTRING GetVisualName() override { return "BOX"; }
    zTBBox3D box;
};

// Stands in for an animated model: a box around the vob's origin (the hip), feet at its bottom.
class tstCollModelVisual : public tstCollBoxVisual {
    zCLASS_DECLARATION(tstCollModelVisual)
public:
    tstCollModelVisual() {
        box.mins = zVEC3(-30, -90, -30);
        box.maxs = zVEC3(30, 90, 30);
    }
};

// A quad through the four corners whose front faces along facing, added to the world's level
// tree; its polygon and corners are kept in the two lists.
zCPolygon* AddLevelQuad(zCWorld& world, std::vector<std::unique_ptr<zCVertex>>& verts,
                        std::vector<std::unique_ptr<zCPolygon>>& polys, const zVEC3& a, const zVEC3& b,
                        const zVEC3& c, const zVEC3& d, const zVEC3& facing, zCMaterial* material);

// A floor 6000 on a side at height 0 and a wall 600 high across the way at wallZ, facing -z.
void AddFloorAndWall(zCWorld& world, std::vector<std::unique_ptr<zCVertex>>& verts,
                     std::vector<std::unique_ptr<zCPolygon>>& polys, float wallZ, zCMaterial* floor,
                     zCMaterial* wall);

// A world with the engine's collision tests, a 10 ms frame and model visuals recognised.
class CollisionWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A quad through the four corners whose front faces along facing.
    zCPolygon* AddQuad(const zVEC3& a, const zVEC3& b, const zVEC3& c, const zVEC3& d, const zVEC3& facing,
                       zCMaterial* material = nullptr);
    // A level floor square at height y from (x0, z0) to (x1, z1), facing up.
    zCPolygon* AddFloor(float x0, float z0, float x1, float z1, float y, zCMaterial* material = nullptr);
    // A vob in the world (one reference kept here) with the visual and collision class.
    zCVob* AddVob(const zVEC3& p, zCVisual* visual, zCCollisionObjectDef* cls);

    std::unique_ptr<zCWorld> world;
    zCCollisionDetector* detector = nullptr;
    zCCollisionDetector* savedDetector = nullptr;
    zTVobModelHooks savedHooks;
    std::vector<std::unique_ptr<zCVertex>> verts;
    std::vector<std::unique_ptr<zCPolygon>> polys;
    std::vector<zCVob*> vobs;
    float savedTotal = 0, savedFrame = 0;
};

} // namespace colltest

// The collision step: pass-through touches, solid bumps, level contacts, the touch lists, the
// collision flags, and the collision query that moves nothing.
#include "tests/engine/world/world_support.h"

#include <algorithm>

using namespace worldtest;

namespace {

using CollisionTest = WorldFixture;
using Events = std::vector<std::string>;

// Moving through a trigger: one touch on entry, one untouch in the first step without contact.
TEST_F(CollisionTest, TriggerTouchAndUntouchSequence) {
    RecVob* trigger = AddTrigger("T", zVEC3(0, 0, 0), 50);
    RecVob* a = AddBox("A", zVEC3(0, 0, -200), 10);
    struct Step {
        float dz;
        Events expected;
        bool touching;
    } steps[] = {
        {200, {"A:touch:T", "T:touch:A"}, true},      // enters
        {20, {}, true},                               // still inside
        {100, {}, true},                              // leaves, but the sweep starts inside
        {100, {"A:untouch:T", "T:untouch:A"}, false}, // the first step without contact
        {100, {}, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.dz);
        events.clear();
        a->Move(0, 0, s.dz);
        EXPECT_EQ(events, s.expected);
        EXPECT_EQ(a->GetTouchList().IsInList(trigger), s.touching);
        EXPECT_EQ(trigger->GetTouchList().IsInList(a), s.touching) << "touching is symmetric";
    }
    EXPECT_FLOAT_EQ(a->GetPositionWorld().z, 320) << "a trigger never blocks";
}

TEST_F(CollisionTest, SolidBumpTouchesAndUntouchesAtOnce) {
    RecVob* b = AddBox("B", zVEC3(0, 0, 0), 10);
    RecVob* a = AddBox("A", zVEC3(0, 0, -100), 10);
    events.clear();
    a->Move(0, 0, 200);
    EXPECT_EQ(events, (Events{"A:touch:B", "B:touch:A", "B:untouch:A", "A:untouch:B"}));
    EXPECT_TRUE(a->GetTouchList().IsEmpty());
    EXPECT_TRUE(b->GetTouchList().IsEmpty());
    EXPECT_LT(a->GetPositionWorld().z, -20.0f) << "stopped in front of the solid box";
    EXPECT_GT(a->GetPositionWorld().z, -30.0f);
    EXPECT_EQ(b->GetPositionWorld(), zVEC3()) << "the other vob was not in a bracket: not moved";
}

TEST_F(CollisionTest, CollisionFlagsOffMovesWithoutTests) {
    RecVob* trigger = AddTrigger("T", zVEC3(0, 0, 0), 50);
    RecVob* b = AddBox("B", zVEC3(0, 0, 100), 10);
    RecVob* a = AddBox("A", zVEC3(0, 0, -200), 10);
    a->Move(0, 0, 200);
    ASSERT_TRUE(a->GetTouchList().IsInList(trigger));
    a->SetCollDet(0);
    events.clear();
    detector->detections = 0;
    a->Move(0, 0, 300);
    EXPECT_EQ(detector->detections, 0);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(a->GetTouchList().IsInList(trigger)) << "the touch list stays as it was";
    EXPECT_FLOAT_EQ(a->GetPositionWorld().z, 300) << "passes through the solid box";
    (void)b;
}

TEST_F(CollisionTest, OtherVobsWithoutDynamicCollisionAreIgnored) {
    RecVob* b = AddBox("B", zVEC3(0, 0, 0), 10);
    b->SetCollDetDyn(0);
    RecVob* a = AddBox("A", zVEC3(0, 0, -100), 10);
    events.clear();
    a->Move(0, 0, 200);
    EXPECT_TRUE(events.empty());
    EXPECT_FLOAT_EQ(a->GetPositionWorld().z, 100);
}

TEST_F(CollisionTest, WallContactSendsTouchLevelEachStep) {
    // A wall at z = 0 facing the vob (normal -z).
    AddLevelQuad(zVEC3(-500, -500, 0), zVEC3(500, -500, 0), zVEC3(500, 500, 0), zVEC3(-500, 500, 0));
    ASSERT_LT(world->GetBspTree().GetPolyList()[0]->GetPlane().normal.z, 0);
    RecVob* a = AddBox("A", zVEC3(0, 0, -30), 10);
    for (int i = 0; i < 3; ++i) {
        events.clear();
        a->Move(10, 0, 25);
        EXPECT_EQ(std::count(events.begin(), events.end(), "A:touchlevel"), 1) << i;
        EXPECT_LT(a->GetPositionWorld().z, -10.0f) << "the wall stops the vob";
    }
}

TEST_F(CollisionTest, WaterAndNoCollDetPolygonsNeverStop) {
    auto* water = new zCMaterial;
    water->matGroup = zMAT_GROUP_WATER;
    auto* ghost = new zCMaterial;
    ghost->noCollDet = 1;
    AddLevelQuad(zVEC3(-500, -500, 0), zVEC3(500, -500, 0), zVEC3(500, 500, 0), zVEC3(-500, 500, 0), water);
    AddLevelQuad(zVEC3(-500, -500, 50), zVEC3(500, -500, 50), zVEC3(500, 500, 50), zVEC3(-500, 500, 50),
                 ghost);
    water->Release();
    ghost->Release();
    RecVob* a = AddBox("A", zVEC3(0, 0, -30), 10);
    events.clear();
    a->Move(0, 0, 130);
    EXPECT_FLOAT_EQ(a->GetPositionWorld().z, 100);
    EXPECT_TRUE(events.empty());
}

TEST_F(CollisionTest, MovingAwayFromAWallIgnoresItButRotationTestsIt) {
    AddLevelQuad(zVEC3(-500, -500, 0), zVEC3(500, -500, 0), zVEC3(500, 500, 0), zVEC3(-500, 500, 0));
    RecVob* a = AddBox("A", zVEC3(0, 0, -5), 10); // overlaps the wall already
    events.clear();
    a->Move(0, 0, -5); // away from its front side
    EXPECT_TRUE(events.empty());
    EXPECT_FLOAT_EQ(a->GetPositionWorld().z, -10);
    a->RotateWorldY(10); // turning in place tests every polygon in the box
    EXPECT_EQ(std::count(events.begin(), events.end(), "A:touchlevel"), 1);
}

TEST_F(CollisionTest, DetectCollisionMovesNothing) {
    AddBox("B", zVEC3(0, 0, 0), 10);
    RecVob* a = AddBox("A", zVEC3(0, 0, -100), 10);
    ASSERT_EQ(a->GetSleepingMode(), zVOB_SLEEPING);
    zMAT4 blocked = zMAT4::s_identity;
    blocked.SetTranslation(zVEC3(0, 0, 5));
    zMAT4 free = zMAT4::s_identity;
    free.SetTranslation(zVEC3(0, 0, -50));
    events.clear();
    EXPECT_EQ(a->DetectCollision(&blocked), 1);
    EXPECT_EQ(a->DetectCollision(&free), 0);
    EXPECT_TRUE(events.empty()) << "no events";
    EXPECT_EQ(a->GetPositionWorld(), zVEC3(0, 0, -100));
    EXPECT_EQ(a->GetSleepingMode(), zVOB_SLEEPING);
    EXPECT_FALSE(a->GetPhysicsEnabled());
    EXPECT_FALSE(a->IsInMovement());
}

TEST_F(CollisionTest, TriggerVolumesDoNotCountAsCollisions) {
    AddTrigger("T", zVEC3(0, 0, 0), 50);
    RecVob* a = AddBox("A", zVEC3(0, 0, -200), 10);
    zMAT4 inside = zMAT4::s_identity;
    EXPECT_EQ(a->DetectCollision(&inside), 0);
}

// An AI that refuses to collide with one vob.
class PickyAI : public zCAIBase {
public:
    void DoAI(zCVob*, int&) override {}
    int CanThisCollideWith(zCVob* other) override { return other != avoid; }
    void ReportCollisionToAI(const zCCollisionReport&) override { ++reports; }
    zCVob* avoid = nullptr;
    int reports = 0;
};

TEST_F(CollisionTest, AIDecidesPairsAndHearsOfCollisions) {
    RecVob* b = AddBox("B", zVEC3(0, 0, 0), 10);
    RecVob* c = AddBox("C", zVEC3(0, 0, 100), 10);
    RecVob* a = AddBox("A", zVEC3(0, 0, -100), 10);
    auto* ai = new PickyAI;
    ai->avoid = b;
    a->SetAI(ai);
    ai->Release();
    a->Move(0, 0, 250);
    EXPECT_LT(a->GetPositionWorld().z, 80.0f) << "passes B, stopped by C";
    EXPECT_GT(a->GetPositionWorld().z, 70.0f);
    EXPECT_GE(ai->reports, 1);
    (void)c;
}

} // namespace

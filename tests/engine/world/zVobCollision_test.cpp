// The collision step: pass-through touches, solid bumps, level contacts, the touch lists, the
// collision flags, and the collision query that moves nothing.
#include "tests/engine/world/world_support.h"

#include <algorithm>
#include <cstdint>
#include <string>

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

namespace {

// A crowd walking over a floor of quads among fixed triggers: solid boxes bump and stop, moving
// triggers pass through, every vob turns back at the border. Each frame runs the world's own
// frame pass.
class CrowdTest : public WorldFixture {
protected:
    class Walker : public RecVob {
    public:
        using RecVob::RecVob;
        void OnTick() override {
            const zVEC3 p = GetNewTrafoObjToWorld().GetTranslation();
            if (p.x + step.x > 900 || p.x + step.x < -900) step.x = -step.x;
            if (p.z + step.z > 900 || p.z + step.z < -900) step.z = -step.z;
            Move(step.x, 0, step.z);
        }
        zVEC3 step;
    };

    void SetUp() override {
        WorldFixture::SetUp();
        constexpr int kTiles = 10;
        const float tile = 2000.0f / kTiles;
        for (int z = 0; z < kTiles; ++z)
            for (int x = 0; x < kTiles; ++x) {
                const float x0 = -1000 + x * tile, z0 = -1000 + z * tile;
                AddLevelQuad(zVEC3(x0, 0, z0 + tile), zVEC3(x0, 0, z0), zVEC3(x0 + tile, 0, z0),
                             zVEC3(x0 + tile, 0, z0 + tile));
            }
        for (int i = 0; i < 8; ++i)
            AddTrigger(("T" + std::to_string(i)).c_str(), zVEC3(Next(-800, 800), 60, Next(-800, 800)), 80);
        for (int i = 0; i < 150; ++i) {
            auto* w = new Walker(&events, ("W" + std::to_string(i)).c_str());
            w->SetCollisionClass(i % 3 == 2 ? &zCCollObjectBoxPassThrough::s_oCollObjClass
                                            : &tstCollSolid::s_oCollObjClass);
            w->SetPositionWorld(zVEC3(Next(-850, 850), 50, Next(-850, 850)));
            const float h = Next(6, 24);
            zTBBox3D box;
            box.mins = zVEC3(-h, -h * 0.5f, -h);
            box.maxs = zVEC3(h, h * 0.5f, h);
            w->SetBBox3DLocal(box);
            w->step = zVEC3(Next(-14, 14), 0, Next(-14, 14));
            w->SetCollDet(1);
            world->AddVob(w);
            w->SetSleepingMode(zVOB_AWAKE);
            vobs.push_back(w);
        }
        events.clear();
    }
    // A fixed sequence of its own, so that nothing else drawing numbers changes the scene.
    float Next(float lo, float hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + (hi - lo) * static_cast<float>((seed >> 8) & 0xffff) / 65535.0f;
    }
    // The vobs of the leafs a box reaches, as the tree's box walk defines them: the leafs front
    // before back, each leaf's vobs in its order, each vob once, by the vob's own box.
    static void Straight(const zCBspBase* n, const zTBBox3D& box, std::vector<zCVob*>& out) {
        while (n) {
            if (n->IsLeaf()) {
                for (zCVob* v : static_cast<const zCBspLeaf*>(n)->vobList)
                    if (std::find(out.begin(), out.end(), v) == out.end() &&
                        v->GetBBox3DWorld().IsIntersecting(box))
                        out.push_back(v);
                return;
            }
            const auto* node = static_cast<const zCBspNode*>(n);
            const float d = node->plane.distance;
            if (d >= box.maxs[node->planeSignbits]) {
                n = node->back;
            } else if (d <= box.mins[node->planeSignbits]) {
                n = node->front;
            } else {
                Straight(node->front, box, out);
                n = node->back;
            }
        }
    }
    // Every vob's box, grown, collected both ways.
    void ExpectCollectionsStraight() {
        for (zCVob* v : vobs) {
            zTBBox3D box = v->GetBBox3DWorld();
            box.mins -= zVEC3(30, 30, 30);
            box.maxs += zVEC3(30, 30, 30);
            zCArray<zCVob*> found;
            world->GetBspTree().CollectVobsInBBox3D(found, box);
            std::vector<zCVob*> expected;
            Straight(world->GetBspTree().GetRoot(), box, expected);
            ASSERT_EQ(std::vector<zCVob*>(found.begin(), found.end()), expected)
                << v->GetVobName().ToStdString();
        }
    }
    static std::uint64_t Fnv(std::uint64_t h, const void* data, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            h = (h ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
        return h;
    }
    std::uint32_t seed = 4711;
};

// A vob's box that changes where the vob stands, without a re-sort in the tree, reaches the
// collections at once: inside a bracket the caller holds, through a visual, through the
// visual's own box growing.
TEST_F(CrowdTest, BoxesChangedInPlaceAreCollectedByTheirNewExtent) {
    auto* visual = new tstBoxVisual;
    struct Case {
        const char* what;
        void (*change)(zCVob*, tstBoxVisual*);
    } cases[] = {
        {"box set inside an open bracket",
         [](zCVob* v, tstBoxVisual*) {
             v->BeginMovement();
             zTBBox3D big = v->GetBBox3DWorld();
             big.maxs.x += 100;
             v->SetBBox3DWorld(big);
         }},
        {"a visual of a larger box", [](zCVob* v, tstBoxVisual* vis) { v->SetVisual(vis); }},
        {"the visual's box grown",
         [](zCVob* v, tstBoxVisual* vis) {
             v->SetVisual(vis);
             vis->box.maxs.x = 140;
             v->UpdateVisualDependencies();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        visual->box.mins = zVEC3(-10, -10, -10);
        visual->box.maxs = zVEC3(110, 10, 10);
        RecVob* a = AddBox("A", zVEC3(0, 300, 0), 10);
        zTBBox3D probe;
        probe.mins = zVEC3(60, 290, -5);
        probe.maxs = zVEC3(70, 310, 5);
        zCArray<zCVob*> found;
        world->GetBspTree().CollectVobsInBBox3D(found, probe);
        ASSERT_FALSE(found.IsInList(a));
        c.change(a, visual);
        found.EmptyList();
        world->GetBspTree().CollectVobsInBBox3D(found, probe);
        EXPECT_TRUE(found.IsInList(a));
        ExpectCollectionsStraight();
        if (a->IsInMovement()) a->EndMovement();
        world->RemoveVob(a);
    }
    visual->Release();
}

// The touches of the whole run in their order and where every vob ends up, pinned: any change
// to how the frame collects, orders or resolves contacts shows here.
TEST_F(CrowdTest, FramesKeepTheirContactsInOrder) {
    std::uint64_t eventHash = 14695981039346656037ull;
    std::size_t eventCount = 0;
    for (int frame = 0; frame < 80; ++frame) {
        world->DoFrameActivity();
        for (const std::string& e : events)
            eventHash = Fnv(Fnv(eventHash, e.data(), e.size()), "\n", 1);
        eventCount += events.size();
        events.clear();
        if (frame % 20 == 0) ExpectCollectionsStraight();
    }
    std::uint64_t placeHash = 14695981039346656037ull;
    for (zCVob* v : vobs) {
        const zVEC3 p = v->GetPositionWorld();
        placeHash = Fnv(placeHash, &p, sizeof p);
    }
    EXPECT_EQ(eventCount, 20974u);
    EXPECT_EQ(eventHash, 0x7b2158c29b95aa77ull) << "the touches came in another order";
    EXPECT_EQ(placeHash, 0x19d9a1c69b86f6efull) << "a vob ends up elsewhere";
}

} // namespace

// The collision step: pass-through touches, solid bumps, level contacts, the touch lists, the
// collision flags, and the collision query that moves nothing.
#include "tests/engine/world/world_support.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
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

// A point object's step looks for what its bottom centre passes, turned and carried by the move
// from the old transform to the new one: the trigger on that path is touched, the one the vob's
// box sweeps beside it is not.
TEST_F(CollisionTest, PointFindsWhatItsTurnedBottomCentrePasses) {
    auto* visual = new tstBoxVisual;
    visual->box.mins = zVEC3(20, 0, -10); // the bottom centre stands 40 off the origin on x
    visual->box.maxs = zVEC3(60, 40, 10);
    struct Case {
        const char* what;
        float turn;   // degrees about y before the step
        float reachX; // where on x the bottom centre passes
    } cases[] = {
        {"unturned", 0, 40},
        {"turned half round", 180, -40},
        {"turned a quarter", 90, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* a = new RecVob(&events, "A");
        a->SetVisual(visual);
        a->SetCollisionClass(&zCCollObjectPoint::s_oCollObjClass);
        a->SetPositionWorld(zVEC3(0, 0, -100));
        a->SetCollDet(1);
        world->AddVob(a);
        a->RotateWorldY(c.turn);
        RecVob* onPath = AddTrigger("ON", zVEC3(c.reachX, 0, 0), 5);
        RecVob* aside = AddTrigger("ASIDE", zVEC3(c.reachX + 12, 0, 0), 5); // inside the box's sweep
        events.clear();
        a->Move(0, 0, 200);
        EXPECT_TRUE(a->GetTouchList().IsInList(onPath));
        EXPECT_FALSE(a->GetTouchList().IsInList(aside));
        EXPECT_EQ(events, (Events{"A:touch:ON", "ON:touch:A"}));
        world->RemoveVob(onPath);
        world->RemoveVob(aside);
        world->RemoveVob(a);
        a->Release();
    }
    visual->Release();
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

// The touches of the whole run in their order and where every vob ends up, by what the scene
// makes of them. Each walker moves once a frame, in the order it joined the world, and its
// contacts come as the pairs of its move: a solid walker bumps into a solid box (touch and
// untouch at once) and enters and leaves a box that passes through; a walker passing through
// only leaves what it touched. A contact lies where the mover's step would take its box; the
// touch lists hold what the pairs left, and a solid walker that made its whole step touches
// every box passing through that it overlaps and that moved before it. A walker passing through
// makes its whole step, a solid one stops short only at a bump and never enters another solid
// box.
TEST_F(CrowdTest, FramesKeepTheirContactsInOrder) {
    std::map<std::string, std::size_t> index; // by name; the triggers come first
    for (std::size_t i = 0; i < vobs.size(); ++i)
        index[vobs[i]->GetVobName().ToStdString()] = i;
    auto walker = [&](std::size_t i) { return dynamic_cast<Walker*>(vobs[i]); };
    auto passes = [&](std::size_t i) {
        return vobs[i]->GetCollisionClass() == &zCCollObjectBoxPassThrough::s_oCollObjClass;
    };
    auto meet = [](const zTBBox3D& a, const zTBBox3D& b, float tolerance) {
        for (int k = 0; k < 3; ++k)
            if (std::min(a.maxs[k], b.maxs[k]) - std::max(a.mins[k], b.mins[k]) <= tolerance) return false;
        return true;
    };
    auto join = [](zTBBox3D a, const zTBBox3D& b) {
        for (int k = 0; k < 3; ++k) {
            a.mins[k] = std::min(a.mins[k], b.mins[k]);
            a.maxs[k] = std::max(a.maxs[k], b.maxs[k]);
        }
        return a;
    };
    auto pair = [](std::size_t a, std::size_t b) { return std::make_pair(std::min(a, b), std::max(a, b)); };
    std::set<std::pair<std::size_t, std::size_t>> touching;
    int entries = 0, leaves = 0, bumps = 0, stoppedShort = 0;
    for (int frame = 0; frame < 80; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        std::vector<zTBBox3D> before, stepped;
        std::vector<zVEC3> from, step;
        for (std::size_t i = 0; i < vobs.size(); ++i) {
            before.push_back(vobs[i]->GetBBox3DWorld());
            from.push_back(vobs[i]->GetPositionWorld());
            zVEC3 st;
            if (Walker* w = walker(i)) { // the step it will take: turned back at the border
                st = w->step;
                if (from[i].x + st.x > 900 || from[i].x + st.x < -900) st.x = -st.x;
                if (from[i].z + st.z > 900 || from[i].z + st.z < -900) st.z = -st.z;
            }
            step.push_back(st);
            zTBBox3D to = before[i];
            to.mins += st;
            to.maxs += st;
            stepped.push_back(join(before[i], to));
        }
        world->DoFrameActivity();
        std::vector<zTBBox3D> swept; // where each box was during the frame
        for (std::size_t i = 0; i < vobs.size(); ++i)
            swept.push_back(join(before[i], vobs[i]->GetBBox3DWorld()));

        // the events, as the contact pairs of the movers
        struct Event {
            std::size_t self, other;
            std::string kind;
        };
        std::vector<Event> parsed;
        for (const std::string& e : events) {
            const std::size_t a = e.find(':'), b = e.find(':', a + 1);
            ASSERT_NE(b, std::string::npos) << e << ": the floor lies below every box";
            ASSERT_TRUE(index.count(e.substr(0, a)) && index.count(e.substr(b + 1))) << e;
            parsed.push_back({index[e.substr(0, a)], index[e.substr(b + 1)], e.substr(a + 1, b - a - 1)});
        }
        std::vector<bool> bumped(vobs.size(), false);
        std::size_t mover = 0;
        for (std::size_t i = 0; i < parsed.size();) {
            const Event& e = parsed[i];
            const std::string& text = events[i];
            ASSERT_TRUE(walker(e.self)) << text << ": only walkers move";
            ASSERT_GE(e.self, mover) << text << ": a walker moves once, in its turn";
            mover = e.self;
            auto is = [&](std::size_t at, std::size_t self, const char* kind, std::size_t other) {
                return at < parsed.size() && parsed[at].self == self && parsed[at].kind == kind &&
                       parsed[at].other == other;
            };
            ASSERT_TRUE(is(i + 1, e.other, e.kind.c_str(), e.self))
                << text << ": the other side in the same step";
            const auto key = pair(e.self, e.other);
            if (e.kind == "untouch") {
                EXPECT_EQ(touching.erase(key), 1u) << text << ": left without entering";
                ++leaves;
                i += 2;
                continue;
            }
            ASSERT_EQ(e.kind, "touch") << text;
            ASSERT_FALSE(passes(e.self)) << text << ": a box passing through touches nothing by its move";
            EXPECT_TRUE(meet(stepped[e.self], swept[e.other], -0.01f)) << text << ": a contact off the step";
            if (passes(e.other)) {
                EXPECT_TRUE(touching.insert(key).second) << text << ": entered twice";
                ++entries;
                i += 2;
            } else {
                ASSERT_TRUE(is(i + 2, e.other, "untouch", e.self) && is(i + 3, e.self, "untouch", e.other))
                    << text << ": two solid boxes bump and part at once";
                EXPECT_FALSE(touching.count(key)) << text;
                bumped[e.self] = true;
                ++bumps;
                i += 4;
            }
        }
        events.clear();

        // the touch lists hold what the pairs left: what the boxes show at the frame's end
        for (std::size_t i = 0; i < vobs.size(); ++i) {
            std::set<std::size_t> listed, expected;
            for (zCVob* o : vobs[i]->GetTouchList())
                listed.insert(index[o->GetVobName().ToStdString()]);
            for (const auto& [a, b] : touching)
                if (a == i || b == i) expected.insert(a == i ? b : a);
            ASSERT_EQ(listed, expected) << vobs[i]->GetVobName().ToStdString();
            for (std::size_t j = i + 1; j < vobs.size(); ++j) {
                const zTBBox3D &bi = vobs[i]->GetBBox3DWorld(), &bj = vobs[j]->GetBBox3DWorld();
                const bool touches = touching.count(pair(i, j)) != 0;
                if (passes(i) == passes(j)) {
                    EXPECT_FALSE(touches)
                        << i << " " << j << ": only a solid box and one passing through touch";
                    if (!passes(i) && meet(bi, bj, 0.01f)) {
                        EXPECT_TRUE(meet(before[i], before[j], 0.01f))
                            << i << " " << j << ": a solid box entered another";
                    }
                    continue;
                }
                const std::size_t solid = passes(i) ? j : i, through = passes(i) ? i : j;
                if (walker(through) && through > solid) {
                    EXPECT_FALSE(touches) << through << " left " << solid << " by its own move";
                    continue;
                }
                // a bump ends the move's contacts: only a whole step reaches all it overlaps
                if (!bumped[solid] && meet(bi, bj, 0.01f)) {
                    EXPECT_TRUE(touches) << solid << " overlaps " << through << " untouched";
                }
                if (touches) {
                    EXPECT_TRUE(meet(stepped[solid], vobs[through]->GetBBox3DWorld(), -0.01f))
                        << solid << " touches " << through << " far off its step";
                }
            }
        }

        // the moves
        for (std::size_t i = 0; i < vobs.size(); ++i) {
            Walker* w = walker(i);
            const zVEC3 moved = vobs[i]->GetPositionWorld() - from[i];
            if (!w) {
                EXPECT_EQ(moved, zVEC3()) << "a trigger stays";
                continue;
            }
            EXPECT_EQ(w->step, step[i]) << "the walker turned back at the border";
            const float t =
                (moved.x * step[i].x + moved.z * step[i].z) / (step[i].x * step[i].x + step[i].z * step[i].z);
            const zVEC3 off = moved - step[i] * t;
            ASSERT_LT(std::fabs(off.x) + std::fabs(off.y) + std::fabs(off.z), 0.01f)
                << i << ": along its step only";
            if (passes(i)) {
                EXPECT_NEAR(t, 1.0f, 1e-4f) << i << ": passing through, the whole step";
            } else {
                EXPECT_GE(t, -1e-4f) << i;
                EXPECT_LE(t, 1.0f + 1e-4f) << i;
                if (t < 1.0f - 1e-4f) {
                    EXPECT_TRUE(bumped[i]) << i << ": stopped short without a bump";
                    ++stoppedShort;
                }
            }
        }
        if (frame % 20 == 0) ExpectCollectionsStraight();
    }
    // 150 walkers of up to 48 units on 1700 x 1700, among 8 triggers of 160: every frame brings
    // bumps, entries and leaves, so that none of the rules above is idle
    EXPECT_GE(bumps, 80);
    EXPECT_GE(entries, 80);
    EXPECT_GE(leaves, 80);
    EXPECT_GE(stoppedShort, 80);
}

} // namespace

// The vob's lifetime, sleeping modes, timers, the order of its frame step, and its visual.
#include "tests/engine/world/world_support.h"

#include "engine/mesh/zFileQBSP.h"
#include "engine/world/zVobLight.h"

#include <algorithm>
#include <cmath>

using namespace worldtest;

namespace {

// An AI that records its calls and may ask for the host's removal.
class RecAI : public zCAIBase {
public:
    // The log is borrowed, so the vector has to outlive the AI.
    explicit RecAI(std::vector<std::string>* log_, bool del = false) : log(log_), deleteHost(del) {}
    void DoAI(zCVob* host, int& vobDeleted) override {
        // The suffix appears when the AI runs outside the movement bracket, so a plain "ai" in an
        // expected list also proves that the bracket was open.
        log->push_back(std::string("ai") + (host->IsInMovement() ? "" : ":outside"));
        // The AI just raises the flag; taking the host out of the world is left to the caller.
        if (deleteHost) vobDeleted = 1;
    }
    std::vector<std::string>* log;
    bool deleteHost;
};

using VobTest = WorldFixture;

TEST_F(VobTest, ConstructionDefaults) {
    zCVob* v = new zCVob;
    EXPECT_EQ(v->GetRefCtr(), 1);
    EXPECT_EQ(v->GetSleepingMode(), zVOB_SLEEPING);
    EXPECT_TRUE(v->GetShowVisual());
    EXPECT_EQ(v->statLightDirty, 1);
    EXPECT_EQ(v->dynLightDirty, 1);
    EXPECT_EQ(v->cachedBSphere.radius, FLT_MAX);
    EXPECT_FALSE(v->IsOnTimer());
    EXPECT_EQ(v->zbias, 1);
    EXPECT_EQ(v->GetCollisionClass(), &zCCollObjectUndef::s_oCollObjClass);
    EXPECT_EQ(v->GetEM(1), nullptr) << "GetEM(1) creates nothing";
    EXPECT_EQ(v->GetEM(1), nullptr);
    // Without the argument GetEM creates the manager on first use. From then on GetEM(1) finds
    // that same one.
    zCEventManager* em = v->GetEM();
    ASSERT_NE(em, nullptr);
    EXPECT_EQ(em->GetHostVob(), v);
    EXPECT_EQ(v->GetEM(1), em);
    EXPECT_EQ(zCVob::classDef.GetArchiveVersion(), 5);
    v->Release();
}

// Waking and sleeping inside and outside a world, and what it does to the timer.
TEST_F(VobTest, SleepingModesAndTimers) {
    struct Case {
        bool inWorld;
        zTVobSleepingMode from, to;
        bool active;    // on the world's awake list afterwards
        bool timerKept; // a timer set before survives
    } cases[] = {
        {true, zVOB_AWAKE, zVOB_SLEEPING, false, false},
        {true, zVOB_AWAKE_DOAI_ONLY, zVOB_SLEEPING, false, false},
        {true, zVOB_AWAKE, zVOB_AWAKE_DOAI_ONLY, true, true},
        {false, zVOB_AWAKE, zVOB_SLEEPING, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.inWorld << " " << c.from << "->" << c.to);
        RecVob* v = AddBox("V", zVEC3(), 10, c.inWorld);
        v->SetSleepingMode(c.from);
        // The timer is set between the two mode changes: the first mode is an awake one, so
        // setting the timer need not wake the vob, and the second change is the one that may drop
        // it.
        v->SetOnTimer(500);
        v->SetSleepingMode(c.to);
        EXPECT_EQ(v->GetSleepingMode(), c.to);
        EXPECT_EQ(world->GetActiveVobList().IsInList(v), c.active);
        // Falling asleep in a world cancels the timer, falling asleep outside one leaves it, as
        // the last row shows.
        EXPECT_EQ(v->IsOnTimer() != 0, c.timerKept);
        v->SetSleepingMode(zVOB_AWAKE);
        v->SetSleepingMode(zVOB_AWAKE);
        if (c.inWorld) {
            int n = 0;
            // Counted by hand because IsInList would not tell one entry from two.
            for (zCVob* a : world->GetActiveVobList())
                n += a == v;
            EXPECT_EQ(n, 1) << "waking twice lists the vob once";
        }
        world->RemoveVob(v);
    }
}

TEST_F(VobTest, TimerFiresOnceAndMayRearm) {
    RecVob* v = AddBox("V", zVEC3());
    // The clock is set by hand, which makes the deadline exact: 1000 + 100 = 1100. At 1099 nothing
    // fires, at 1100 the timer does, so reaching the deadline is enough.
    ztimer.totalTimeFloat = 1000;
    v->SetOnTimer(100);
    EXPECT_EQ(v->GetSleepingMode(), zVOB_AWAKE_DOAI_ONLY) << "a sleeping vob wakes for its timer";
    EXPECT_FLOAT_EQ(v->nextOnTimer, 1100);
    ztimer.totalTimeFloat = 1099;
    v->ProcessOnTimer();
    EXPECT_EQ(std::count(events.begin(), events.end(), "V:timer"), 0);
    ztimer.totalTimeFloat = 1100;
    v->ProcessOnTimer();
    // The second call at the same time finds the timer already cleared, so the event is counted
    // once.
    v->ProcessOnTimer();
    EXPECT_EQ(std::count(events.begin(), events.end(), "V:timer"), 1);
    EXPECT_FALSE(v->IsOnTimer());
}

// The frame step: what runs in each sleeping mode, in which order, and inside the bracket.
TEST_F(VobTest, FrameStepOrderBySleepingMode) {
    // The hooks are lambdas without captures, so they reach the log and the model through statics.
    // Both must be set before a hook is called.
    static std::vector<std::string>* s_log = nullptr;
    static zCVisual* s_model = nullptr;
    zTVobModelHooks hooks;
    hooks.isModel = [](zCVisual* v) { return v == s_model; };
    hooks.advanceAnis = [](zCVisual*) { s_log->push_back("anis"); };
    // The hooks are shared by all vobs, so the old ones are kept and put back at the end;
    // otherwise later tests would log into this test's event list.
    const zTVobModelHooks saved = zCVob::S_GetModelHooks();
    zCVob::S_SetModelHooks(hooks);
    s_log = &events;
    auto* model = new tstBoxVisual;
    s_model = model;

    struct Case {
        zTVobSleepingMode mode;
        std::vector<std::string> expected;
    } cases[] = {
        {zVOB_SLEEPING, {}},
        {zVOB_AWAKE, {"anis", "ai", "V:tick", "V:timer", "V:end"}},
        {zVOB_AWAKE_DOAI_ONLY, {"ai", "V:tick", "V:timer", "V:end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        RecVob* v = AddBox("V", zVEC3());
        v->recEnd = true;
        v->SetVisual(model);
        auto* ai = new RecAI(&events);
        v->SetAI(ai);
        // The vob holds its own reference to the AI, which is why the local one can go before the
        // frame step uses it.
        ai->Release();
        // A delay of 0 makes the timer due in this very step. It comes before the mode is set
        // because setting a timer wakes a sleeping vob, which would spoil the first case.
        v->SetOnTimer(0);
        v->SetSleepingMode(c.mode);
        // Drops what the setup recorded, so that the comparison sees the frame step alone.
        events.clear();
        v->DoFrameActivity();
        EXPECT_EQ(events, c.expected);
        EXPECT_FALSE(v->IsInMovement());
        world->RemoveVob(v);
    }
    model->Release();
    zCVob::S_SetModelHooks(saved);
}

TEST_F(VobTest, AIThatDeletesItsHostSkipsTickButEndsTheMovement) {
    RecVob* v = AddBox("V", zVEC3());
    v->recEnd = true;
    auto* ai = new RecAI(&events, true);
    v->SetAI(ai);
    ai->Release();
    v->SetOnTimer(0);
    v->SetSleepingMode(zVOB_AWAKE);
    events.clear();
    world->DoFrameActivity();
    // The timer was due as well, yet neither tick nor timer is recorded once the AI has asked for
    // removal. The end of the movement still comes, so the bracket is closed.
    EXPECT_EQ(events, (std::vector<std::string>{"ai", "V:end"}));
    EXPECT_EQ(v->GetHomeWorld(), nullptr);
    EXPECT_EQ(world->GetNumVobs(), 0);
    EXPECT_EQ(v->GetRefCtr(), 1) << "only the fixture's reference is left";
}

TEST_F(VobTest, PhysicsRunsOnlyWhenFullyAwake) {
    for (zTVobSleepingMode mode : {zVOB_AWAKE, zVOB_AWAKE_DOAI_ONLY}) {
        RecVob* v = AddBox("V", zVEC3(0, 100, 0));
        // Without collision nothing can hold the vob up, so any physics step shows as a drop in y.
        v->SetCollDet(0);
        v->SetPhysicsEnabled(1);
        v->GetRigidBody();
        v->SetSleepingMode(mode);
        v->DoFrameActivity();
        if (mode == zVOB_AWAKE) {
            EXPECT_LT(v->GetPositionWorld().y, 100.0f);
        } else {
            // Compared exactly: in this mode the position must not be touched at all.
            EXPECT_EQ(v->GetPositionWorld().y, 100.0f);
        }
        world->RemoveVob(v);
    }
}

TEST_F(VobTest, RenameKeepsTheNameHashRight) {
    RecVob* v = AddBox("OLD", zVEC3());
    v->SetVobName("new");
    // The table finds vobs by name, so a rename has to take the vob out under the old name and
    // enter it under the new one. The name is given in lower case and found in upper case.
    EXPECT_EQ(world->SearchVobHashTable("OLD"), nullptr);
    EXPECT_EQ(world->SearchVobHashTable("NEW"), v);
    zCArray<zCVob*> list;
    AddBox("NEW", zVEC3(100, 0, 0));
    world->SearchVobListByName("NEW", list);
    EXPECT_EQ(list.GetNum(), 2);
}

TEST_F(VobTest, VobInfo) {
    RecVob* named = AddBox("CRATE", zVEC3());
    RecVob* unnamed = AddBox("", zVEC3(100, 0, 0));
    const std::string a = named->GetVobInfo().ToStdString();
    const std::string b = unnamed->GetVobInfo().ToStdString();
    EXPECT_NE(a.find(", name: CRATE"), std::string::npos) << a;
    EXPECT_EQ(b.find(", name: "), std::string::npos) << b;
    // One reference is the fixture's, the other the world's.
    EXPECT_NE(b.find(", refCtr: 2"), std::string::npos) << b;
    EXPECT_EQ(b.find(", visual: "), std::string::npos) << b;
}

// A vob destroyed while still referenced is a fault, and its world keeps no pointer to it.
TEST_F(VobTest, DestroyedVobLeavesNoDanglingPointersInItsWorld) {
    LogCapture log;
    RecVob* other = AddBox("OTHER", zVEC3(100, 0, 0));
    RecVob* trigger = AddTrigger("T", zVEC3(0, 0, 0), 50);
    // Created here and not by AddBox, since the fixture keeps a reference to the vobs it makes and
    // this one is deleted directly.
    auto* v = new RecVob(&events, "DOOMED");
    v->SetCollisionClass(&tstCollSolid::s_oCollObjClass);
    v->SetPositionWorld(zVEC3(0, 0, -200));
    v->SetCollDet(1);
    world->AddVob(v);
    v->SetSleepingMode(zVOB_AWAKE);
    v->Move(0, 0, 200); // into the trigger: both list each other
    ASSERT_TRUE(trigger->GetTouchList().IsInList(v));
    ASSERT_GE(v->GetRefCtr(), 2);
    // This bypasses the reference count. The destructor itself must then clear the name table, the
    // awake list, the trigger's touch list and the tree, which the checks below go through one by
    // one.
    delete v;
    EXPECT_EQ(log.Count("D: tried to delete zCVob with refCtr>0 !"), 1);
    EXPECT_EQ(world->SearchVobHashTable("DOOMED"), nullptr);
    EXPECT_FALSE(world->GetActiveVobList().IsInList(v));
    EXPECT_FALSE(trigger->GetTouchList().IsInList(v));
    EXPECT_EQ(world->GetNumVobs(), 2);
    zCArray<zCVob*> found;
    zTBBox3D all;
    // A box over everything, so that a stale entry in any leaf would be collected too.
    all.SetMaximumBox();
    world->GetBspTree().CollectVobsInBBox3D(found, all);
    EXPECT_EQ(found.GetNum(), 2);
    EXPECT_FALSE(found.IsInList(v));
    (void)other;
}

TEST_F(VobTest, RemovalFromWorldSendsUntouchAndReleasesTheWorldsReference) {
    RecVob* trigger = AddTrigger("T", zVEC3(0, 0, 0), 50);
    RecVob* v = AddBox("A", zVEC3(0, 0, -200));
    // From z -200 to 0, into the trigger's box around the origin. Without this contact there would
    // be no untouch to send.
    v->Move(0, 0, 200);
    ASSERT_EQ(v->GetRefCtr(), 2);
    events.clear();
    world->RemoveVob(v);
    // The whole list is compared, so the trigger is told exactly once and nothing else is
    // recorded.
    EXPECT_EQ(events, (std::vector<std::string>{"T:untouch:A"}));
    EXPECT_TRUE(trigger->GetTouchList().IsEmpty());
    EXPECT_TRUE(v->GetTouchList().IsEmpty());
    EXPECT_EQ(v->GetRefCtr(), 1);
    EXPECT_EQ(v->GetHomeWorld(), nullptr);
    EXPECT_EQ(v->vobTreeNode, nullptr);
    EXPECT_TRUE(v->leafList.IsEmpty());
}

TEST_F(VobTest, RepairIllegalFloats) {
    LogCapture log;
    zMAT4 m = zMAT4::s_identity;
    EXPECT_EQ(zCVob::RepairIllegalFloats(m), 0);
    EXPECT_EQ(log.Count("Vob-Trafo has illegal floats"), 0);
    // Three bad values and one good: NaN, a finite value that is too large, infinity, and a plain
    // 5 that has to survive. Bad entries become 0, also on the last row.
    m.v[0][1] = std::nanf("");
    m.v[1][3] = 2000000.0f;
    m.v[2][3] = 5;
    m.v[3][0] = INFINITY;
    EXPECT_EQ(zCVob::RepairIllegalFloats(m), 1);
    EXPECT_EQ(m.v[0][1], 0);
    EXPECT_EQ(m.v[0][0], 1);
    EXPECT_EQ(m.v[1][3], 0);
    EXPECT_EQ(m.v[2][3], 5);
    EXPECT_EQ(m.v[3][0], 0);
    // One line for the matrix, although three entries were replaced.
    EXPECT_EQ(log.Count("C: Vob-Trafo has illegal floats and will be corrected"), 1);
}

} // namespace

namespace {

TEST(VobSystem, AQuakeLevelsLightEntitiesBecomeStaticLightsOfItsWorld) {
    EXPECT_EQ(zCFileQuakeBSP::S_GetAddLightFunc(), nullptr);
    zCVob::InitVobSystem();
    zCFileQuakeBSP::zTAddLightFunc add = zCFileQuakeBSP::S_GetAddLightFunc();
    ASSERT_NE(add, nullptr);
    {
        // The world lives in its own scope, so it and its lights are gone before the vob system is
        // cleaned up.
        zCWorld world;
        zTQuakeLight entity;
        entity.position = zVEC3(100, 200, 300);
        entity.range = 750;
        add(&world, entity);
        add(nullptr, entity); // no world: nothing
        zCArray<zCVob*> lights;
        world.SearchVobListByClass(&zCVobLight::classDef, lights);
        // Exactly one light also proves that the call without a world added nothing here.
        ASSERT_EQ(lights.GetNum(), 1);
        auto* light = static_cast<zCVobLight*>(lights[0]);
        EXPECT_EQ(light->GetPositionWorld(), entity.position);
        EXPECT_FLOAT_EQ(light->lightData.range, 750);
        EXPECT_EQ(light->lightData.lightStatic, 1);
    }
    zCVob::CleanupVobSystem();
    EXPECT_EQ(zCFileQuakeBSP::S_GetAddLightFunc(), nullptr);
}

} // namespace

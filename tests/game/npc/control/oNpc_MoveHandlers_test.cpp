// The movement messages: route following over a fixture waynet with its ladder, jump and plain
// legs, a refused ladder and a missing route; and where each handler ends its message.
#include "tests/game/npc/control/move_fixture.h"

#include "engine/base/zObject.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWaynet.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace movetest;
using M = oCMsgMovement;

// A ladder that lets characters on or refuses them.
class FakeLadder : public oCMobLadder {
public:
    // The character asked about is ignored; the answer is whatever `allow` holds. A test sets it
    // to 0 in mid-run to turn the ladder from usable to refused without rebuilding the net.
    int CanInteractWith(oCNpc*) override { return allow; }
    int allow = 1;
};

// Adds a way net to the movement fixture. SetUp and TearDown must stay a balanced pair, because
// one test below calls them itself for each of its cases.
struct Moves : MoveTest {
    zCWay* (*savedWayMaker)() = nullptr;
    FakeLadder* ladder = nullptr;

    void SetUp() override {
        MoveTest::SetUp();
        savedWayMaker = zCObjectFactory::s_createWay;
        // The factory pointer is static, so it is replaced before any way is created. With ways
        // that are not oCWay, the cast in WayOf gives null and the ladder, chasm and jump fields
        // can't be set.
        zCObjectFactory::s_createWay = []() -> zCWay* { return new oCWay; };
    }
    void TearDown() override {
        // Put back here because the static pointer outlives the fixture; later tests would
        // otherwise go on creating oCWay objects.
        zCObjectFactory::s_createWay = savedWayMaker;
        MoveTest::TearDown();
    }
    zCWaypoint* Waypoint(const char* name, const zVEC3& at) {
        auto* wp = new zCWaypoint;
        wp->Init(at);
        wp->SetName(zSTRING(name));
        world->GetWayNet()->InsertWaypoint(wp);
        return wp;
    }
    // Null when no way joins the two points, and also when the way is not an oCWay. Net checks the
    // first leg for this before it writes through the pointer.
    static oCWay* WayOf(zCWaypoint* a, zCWaypoint* b) { return dynamic_cast<oCWay*>(a->HasWay(b)); }
    // A (the start) -> B up a ladder -> C over a gap -> D on foot.
    void Net() {
        zCWayNet* net = world->GetWayNet();
        zCWaypoint* a = Waypoint("A", zVEC3(0, 0, 0));
        zCWaypoint* b = Waypoint("B", zVEC3(0, 300, 500));
        zCWaypoint* c = Waypoint("C", zVEC3(0, 300, 1000));
        zCWaypoint* d = Waypoint("D", zVEC3(0, 300, 1500));
        net->CreateWay(a, b);
        net->CreateWay(b, c);
        net->CreateWay(c, d);
        // Prop sets the box on its position, so a half height of 150 makes the ladder reach from y
        // = 0 to y = 300. These are the heights of A and B, and the tests compare walk targets
        // with those two edges.
        ladder = Prop(new FakeLadder, zVEC3(0, 0, 250), zVEC3(30, 150, 10));
        // A failed ASSERT leaves only Net, not the test that called it.
        ASSERT_NE(WayOf(a, b), nullptr);
        // The fixture's list of props has one reference of its own and releases it in TearDown, so
        // the way needs a second one.
        ladder->AddRef(); // the way holds its ladder
        WayOf(a, b)->ladder = ladder;
        WayOf(b, c)->chasm = -400;
        WayOf(b, c)->jump = 1;
    }
    // The queue as sub-type names, front first.
    static std::vector<std::string> Queue(oCNpc* npc) {
        std::vector<std::string> out;
        zCEventManager* em = npc->GetEM();
        for (int i = 0; i < em->GetNumMessages(); ++i) {
            zCEventMessage* m = em->GetEventMessage(i);
            std::string name = m->MD_GetSubTypeString(m->GetSubType()).ToStdString();
            // Only manipulation messages get their target state appended. This tells the two
            // EV_USEMOB entries of a ladder leg apart: "EV_USEMOB 100" climbs and "EV_USEMOB -1"
            // leaves.
            if (auto* mani = dynamic_cast<oCMsgManipulate*>(m))
                name += " " + std::to_string(mani->targetState);
            out.push_back(name);
        }
        return out;
    }
    // Clears the messages of one leg so that the next EV_GoRoute call can be checked by itself.
    // Nothing here carries the messages out, so the character is not moved from leg to leg.
    static void Empty(oCNpc* npc) { npc->GetEM()->KillMessages(); }
};

TEST_F(Moves, ARouteRunsItsLadderJumpAndPlainLegsInOrderAndEnds) {
    Net();
    oCNpc* npc = Walker();
    M msg(M::EV_GOROUTE, zSTRING("D"));
    using V = std::vector<std::string>;

    // up the ladder: walk to its foot, face it, climb to the top, leave it
    EXPECT_EQ(npc->EV_GoRoute(&msg), 0);
    // The planned route stays on the character between calls; each later call with the same
    // message takes up the next leg from it.
    ASSERT_NE(npc->route, nullptr);
    EXPECT_EQ(Queue(npc), (V{"EV_GOTOPOS", "EV_TURNTOVOB", "EV_USEMOB 100", "EV_USEMOB -1"}));
    auto* walk = dynamic_cast<M*>(npc->GetEM()->GetEventMessage(0));
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->targetPos.y, ladder->GetBBox3DWorld().mins.y) << "the foot of the ladder";
    Empty(npc);

    // over the gap: turn toward the next waypoint, then jump
    EXPECT_EQ(npc->EV_GoRoute(&msg), 0);
    EXPECT_EQ(Queue(npc), (V{"EV_TURNTOPOS", "EV_JUMP"}));
    Empty(npc);

    // on foot to D, without standing at the waypoint
    EXPECT_EQ(npc->EV_GoRoute(&msg), 0);
    ASSERT_EQ(Queue(npc), V{"EV_ROBUSTTRACE"});
    EXPECT_EQ(dynamic_cast<M*>(npc->GetEM()->GetEventMessage(0))->targetMode, 0);
    Empty(npc);

    // the leg gave up: the route is planned again on the next call
    EXPECT_EQ(npc->EV_GoRoute(&msg), 0);
    EXPECT_EQ(msg.IsInUse(), 0);
    // arrived at the last waypoint: the route ends standing
    msg.SetInUse(1);
    // The tracer never runs in this test, so arrival is set by hand. With the message in use
    // again, the handler takes it as the end of the last leg, returns 1 and drops the route.
    npc->rbt.finished = 1;
    EXPECT_EQ(npc->EV_GoRoute(&msg), 1);
    EXPECT_EQ(npc->route, nullptr);
}

TEST_F(Moves, ALadderDownIsClimbedToTheBottomFromItsHeadAndARefusedLadderEndsTheRoute) {
    Net();
    // Starts exactly at B, at the head of the ladder, so the first leg back to A is the ladder
    // taken downward. The climb then asks for state 1 where the way up asked for 100.
    oCNpc* npc = Walker(zVEC3(0, 300, 500));
    M msg(M::EV_GOROUTE, zSTRING("A"));
    EXPECT_EQ(npc->EV_GoRoute(&msg), 0) << Count("No Route");
    using V = std::vector<std::string>;
    EXPECT_EQ(Queue(npc), (V{"EV_GOTOPOS", "EV_TURNTOVOB", "EV_USEMOB 1", "EV_USEMOB -1"}));
    EXPECT_EQ(dynamic_cast<M*>(npc->GetEM()->GetEventMessage(0))->targetPos.y,
              ladder->GetBBox3DWorld().maxs.y);
    Empty(npc);

    M refused(M::EV_GOROUTE, zSTRING("A"));
    ladder->allow = 0;
    // A refusal takes two calls: the first returns 0, queues nothing and sets routeBlocked, and
    // the second sees the flag, ends the message and deletes the route.
    EXPECT_EQ(npc->EV_GoRoute(&refused), 0) << "the ladder refuses";
    EXPECT_EQ(npc->rbt.routeBlocked, 1);
    EXPECT_EQ(npc->GetEM()->GetNumMessages(), 0);
    EXPECT_EQ(npc->EV_GoRoute(&refused), 1);
    EXPECT_EQ(npc->route, nullptr);
}

TEST_F(Moves, ARouteThatDoesNotExistEndsAtOnceAndDeletesTheOldRoute) {
    Net();
    oCNpc* npc = Walker();
    // An empty route stands for one left from earlier. Without it the null check below would pass
    // even if the failed search left the old route in place.
    npc->SetRoute(new zCRoute);
    M msg(M::EV_GOROUTE, zSTRING("NOWHERE"));
    EXPECT_EQ(npc->EV_GoRoute(&msg), 1);
    EXPECT_EQ(npc->route, nullptr);
    EXPECT_EQ(Count("U: NPC: No Route found :"), 1);
    EXPECT_EQ(Count("(NOWHERE)"), 1);
}

TEST_F(Moves, EachHandlerEndsItsMessageWhereItShould) {
    struct Case {
        const char* what;
        // A function rather than a ready message, because the world is rebuilt for each case and
        // the message has to be made for the character of that new world.
        std::function<M*(oCNpc*)> make;
        int callsUntilDone; // 1: in the first call
        // Null means that no warning is looked for, not that the handler is checked to be silent.
        const char* warning;
    };
    const Case cases[] = {
        {"a turn smaller than a frame's step", [](oCNpc*) { return new M(M::EV_TURN, 10.0f); }, 1, nullptr},
        {"a turn of three steps", [](oCNpc*) { return new M(M::EV_TURN, -40.0f); }, 3, nullptr},
        {"a turn to a position ahead", [](oCNpc*) { return new M(M::EV_TURNTOPOS, zVEC3(0, 0, 500)); }, 1,
         nullptr},
        {"a turn to no vob", [](oCNpc*) { return new M(M::EV_TURNTOVOB, static_cast<zCVob*>(nullptr)); }, 1,
         "EV_TURNTOVOB : No targetVob found."},
        {"a turn away from no vob",
         [](oCNpc*) { return new M(M::EV_TURNAWAY, static_cast<zCVob*>(nullptr)); }, 1,
         "EV_TURNAWAY : No targetVob found."},
        {"a walk to no vob", [](oCNpc*) { return new M(M::EV_GOTOVOB, static_cast<zCVob*>(nullptr)); }, 1,
         "EV_GOTOVOB : targetVob not found."},
        {"a walk to a missing free point", [](oCNpc*) { return new M(M::EV_GOTOFP, zSTRING("FP_NONE")); }, 1,
         "EV_GOTOFP : Freepoint FP_NONE not found."},
        {"a walk to a position within reach", [](oCNpc*) { return new M(M::EV_GOTOPOS, zVEC3(0, 0, 50)); }, 1,
         nullptr},
        {"the walk mode it has", [](oCNpc*) { return new M(M::EV_SETWALKMODE, 0); }, 1, nullptr},
        {"a state test with a negative state", [](oCNpc*) { return new M(M::EV_CANSEENPC, -1); }, 1, nullptr},
        {"an alignment without a free point held", [](oCNpc*) { return new M(M::EV_ALIGNTOFP, zSTRING()); },
         1, nullptr},
        {"a strafe without animation", [](oCNpc*) { return new M(M::EV_STRAFE, -1); }, 1, nullptr},
        {"a jump", [](oCNpc*) { return new M(M::EV_JUMP, zVEC3()); }, 2, nullptr},
        {"standing up as a creature of true guild 33",
         [](oCNpc* npc) {
             // The only case that changes the character before its message runs, which is why
             // `make` is given the character at all.
             npc->SetTrueGuild(33);
             return new M(M::EV_STANDUP, 0);
         },
         1, nullptr},
        {"a trace to a position within reach",
         [](oCNpc*) { return new M(M::EV_ROBUSTTRACE, zVEC3(0, 0, 100)); }, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh world and fresh counters. The first round tears down what the
        // framework set up, and the last SetUp is left for the framework's own TearDown.
        TearDown();
        SetUp();
        oCNpc* npc = Walker();
        M* msg = c.make(npc);
        // Written straight into the field, so the case holds whatever the constructor does with
        // its number.
        if (msg->GetSubType() == M::EV_STRAFE) msg->ani = -1;
        int calls = 1;
        // Handlers are called through the table by sub-type, past the queue. A jump returns 0 once
        // and then ends, which gives 2 calls. A handler that never ends stops at 10 and fails the
        // comparison instead of hanging the test.
        while (!oNpcMessageHandlers.movement[msg->GetSubType()](npc, msg) && calls < 10)
            ++calls;
        EXPECT_EQ(calls, c.callsUntilDone);
        if (c.warning) { EXPECT_EQ(Count(c.warning), 1); }
        if (msg->GetSubType() == M::EV_SETWALKMODE) {
            EXPECT_EQ(FakeHelpers::Get().standUps, 0) << "no stand-up";
        }
        if (msg->GetSubType() == M::EV_JUMP) { EXPECT_EQ(FakeHelpers::Get().jumps, 1); }
        // The message never went into a queue, so the reference from `new` is still the test's to
        // release.
        msg->Release();
    }
}

TEST_F(Moves, AFreePointIsReservedWalkedToAndFaced) {
    oCNpc* npc = Walker();
    auto* spot = Prop(new zCVobSpot, zVEC3(0, 0, 100));
    spot->SetObjectName(zSTRING("FP_BENCH"));
    // Turned a quarter so that the free point's heading differs from the character's. Without this
    // the handler would have no turn to make and the count of calls would show nothing.
    spot->RotateWorld(zVEC3(0, 1, 0), 90);
    M msg(M::EV_GOTOFP, zSTRING("FP_BENCH"));
    int calls = 1;
    while (!npc->EV_GotoFP(&msg) && calls < 20)
        ++calls;
    EXPECT_EQ(spot->occupant, npc);
    EXPECT_GT(calls, 1) << "turned toward the free point's heading over frames";
    EXPECT_LT(calls, 20);
    float azi = 0, elev = 0;
    // Measures heading, not position: the point lies 200 units from the character along the free
    // point's own direction, so an azimuth near 0 means that both face the same way.
    npc->GetAngles(npc->GetPositionWorld() + spot->GetAtVectorWorld() * 200, azi, elev);
    EXPECT_LT(std::abs(azi), 3);

    // held nearby: the alignment finds it and ends facing it
    M align(M::EV_ALIGNTOFP, zSTRING());
    EXPECT_EQ(npc->EV_AlignToFP(&align), 1);
    EXPECT_EQ(align.targetVob, spot);
}

TEST_F(Moves, TheStateTestStartsTheStateWhenTheVobIsSeen) {
    oCNpc* npc = Walker();
    oCNpc* other = Body(zVEC3(0, 0, 300));
    M msg(M::EV_CANSEENPC, static_cast<zCVob*>(other));
    // For this message targetMode carries the index of the script state to start; the table above
    // shows that a negative one ends the message at once.
    msg.targetMode = aitest::Func("ZS_FIXTURE");
    EXPECT_EQ(npc->EV_CanSeeNpc(&msg), 0) << "the message goes with the queue";
    EXPECT_EQ(aitest::ScriptInt("ZSBEGIN"), 1);
    // Stands halfway between the two characters. ZSBEGIN staying at 1 afterwards shows that the
    // state was not started a second time.
    Wall(zVEC3(0, 0, 150), zVEC3(300, 300, 10));
    EXPECT_EQ(npc->EV_CanSeeNpc(&msg), 1) << "out of sight";
    EXPECT_EQ(aitest::ScriptInt("ZSBEGIN"), 1);
}

} // namespace

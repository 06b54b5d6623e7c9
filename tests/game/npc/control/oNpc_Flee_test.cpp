// Fleeing from the enemy, frame by frame, on a small way net: the flight goes to the waypoint
// beyond the character away from the enemy, then to the other one near it; without a waypoint
// to take it runs straight away by the tracer until the target is reached and starts again; an
// enemy out of sight or none at all leaves the character alone.
#include "tests/game/npc/control/move_fixture.h"

#include "engine/world/zEventMan.h"

#include <string>
#include <vector>

namespace {

using Flee = movetest::MoveTest;

zCWaypoint* AddWaypoint(zCWorld* world, const char* name, const zVEC3& at) {
    auto* wp = new zCWaypoint;
    wp->Init(at);
    wp->SetName(zSTRING(name));
    world->GetWayNet()->InsertWaypoint(wp);
    return wp;
}

// The route targets of the character's queued messages, in order.
std::vector<std::string> Routes(oCNpc* npc) {
    std::vector<std::string> out;
    zCEventManager* em = npc->GetEM(1);
    for (int i = 0; em && i < em->GetNumMessages(); ++i) {
        auto* m = dynamic_cast<oCMsgMovement*>(em->GetEventMessage(i));
        if (m && m->GetSubType() == oCMsgMovement::EV_GOROUTE) out.push_back(m->targetName.ToStdString());
        else out.push_back("other");
    }
    return out;
}

using V = std::vector<std::string>;

TEST_F(Flee, TheFlightTakesTheWaypointAwayFromTheEnemyThenTheOtherOneNearIt) {
    oCNpc* npc = Walker();
    oCNpc* enemy = Body(zVEC3(0, 0, 200));
    AddWaypoint(world, "WP_BEHIND", zVEC3(0, 0, -500));
    AddWaypoint(world, "WP_SIDE", zVEC3(300, 0, -300));
    AddWaypoint(world, "WP_AHEAD", zVEC3(0, 0, 600));
    npc->SetEnemy(enemy);
    ASSERT_EQ(npc->enemy, enemy);

    npc->Fleeing();
    EXPECT_EQ(Routes(npc), (V{"WP_BEHIND"})) << "nearest to twice the distance away from the enemy";
    ASSERT_NE(npc->fleeWaypoint, nullptr);
    EXPECT_EQ(npc->fleeWaypoint->GetName(), "WP_BEHIND");
    EXPECT_EQ(npc->fleeVector, zVEC3(0, 0, -400));
    EXPECT_EQ(npc->fleeStarted, 0) << "a flight along the net is not a started straight one";

    npc->Fleeing();
    EXPECT_EQ(Routes(npc), (V{"WP_BEHIND", "WP_SIDE"})) << "the last waypoint is not taken twice";
    npc->Fleeing();
    EXPECT_EQ(Routes(npc), (V{"WP_BEHIND", "WP_SIDE", "WP_BEHIND"}));
    npc->GetEM()->KillMessages();
}

TEST_F(Flee, WithoutAnotherWaypointTheCharacterRunsStraightAwayUntilItArrives) {
    oCNpc* npc = Walker();
    oCNpc* enemy = Body(zVEC3(100, 0, 0));
    npc->SetEnemy(enemy);

    struct Case {
        const char* net;
        int routes; // GOROUTE messages queued before the straight flight
    } cases[] = {{"no waypoint", 0}, {"one waypoint, taken once", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.net);
        npc->fleeStarted = npc->fleeReached = 0;
        npc->fleeWaypoint = nullptr;
        if (c.routes) AddWaypoint(world, "WP_ONLY", zVEC3(-300, 0, 0));
        for (int i = 0; i < c.routes; ++i) npc->Fleeing();
        EXPECT_EQ(static_cast<int>(Routes(npc).size()), c.routes);
        EXPECT_EQ(npc->fleeStarted, 0);

        npc->Fleeing();
        EXPECT_EQ(static_cast<int>(Routes(npc).size()), c.routes) << "four tries found nothing new";
        EXPECT_EQ(npc->fleeStarted, 1);
        EXPECT_EQ(npc->fleeReached, 0);
        EXPECT_EQ(npc->fleeWaypoint, nullptr);
        EXPECT_EQ(npc->fleeVector, zVEC3(-200, 0, 0)) << "the vector of the first try again";
        EXPECT_EQ(npc->fleeTarget, zVEC3(-200, 0, 0));
        EXPECT_EQ(npc->rbt.targetPos, zVEC3(-200, 0, 0));
        EXPECT_EQ(npc->rbt.targetVob, nullptr);
        npc->GetEM()->KillMessages();
    }

    // on the way: the tracer runs, told to stand at the end
    npc->rbt.standAtEnd = 0;
    npc->rbt.maxTargetDist2 = 22500;
    npc->Fleeing();
    EXPECT_EQ(npc->rbt.standAtEnd, 1);
    EXPECT_EQ(npc->rbt.maxTargetDist2, 10000);
    EXPECT_EQ(npc->fleeReached, 0);
    // exactly at the target: reached, and the frame after that the flight is over
    npc->SetPositionWorld(npc->fleeTarget);
    npc->Fleeing();
    EXPECT_EQ(npc->fleeReached, 1);
    EXPECT_EQ(npc->fleeStarted, 1);
    npc->Fleeing();
    EXPECT_EQ(npc->fleeStarted, 0);
    EXPECT_EQ(npc->fleeReached, 0);
    npc->Fleeing();
    EXPECT_EQ(Routes(npc), (V{"WP_ONLY"})) << "the next frame starts a new flight";
    npc->GetEM()->KillMessages();
}

TEST_F(Flee, NoEnemyOrOneOutOfSightLeavesTheCharacterAlone) {
    oCNpc* npc = Walker();
    oCNpc* enemy = Body(zVEC3(0, 0, 400));
    AddWaypoint(world, "WP_BEHIND", zVEC3(0, 0, -500));
    npc->Fleeing();
    EXPECT_TRUE(Routes(npc).empty());

    npc->SetEnemy(enemy);
    Wall(zVEC3(0, 90, 200));
    npc->Fleeing();
    EXPECT_TRUE(Routes(npc).empty());
    EXPECT_EQ(npc->fleeWaypoint, nullptr);
    EXPECT_EQ(npc->fleeStarted, 0);
}

} // namespace

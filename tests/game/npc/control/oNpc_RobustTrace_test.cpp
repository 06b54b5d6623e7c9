// The robust tracer in worlds of boxes: arrival and giving up, the verdicts of the way ahead
// (walls, small objects, characters, ledges, chasms), walking around a wall, the blocked
// headings, following a moving target along its trail and the reactions of what is in the way.
#include "tests/game/npc/control/move_fixture.h"

#include "engine/world/zEventMan.h"

namespace {

using namespace movetest;
using detecttest::Polar;

using Rbt = MoveTest;

TEST_F(Rbt, ATargetWithinReachIsFinishedAtOnceAndOneFarAwayGivesUpWhenItsBudgetRunsOut) {
    oCNpc* npc = Walker();
    zVEC3 near(0, 0, 100);
    npc->RbtInit(near, nullptr);
    EXPECT_EQ(npc->rbt.finished, 1) << "within the 150 units of the reset";
    EXPECT_EQ(npc->RobustTrace(), 1);
    EXPECT_EQ(npc->rbt.finished, 1);

    // 1000 units running (9375 approximately): 10 ms each
    zVEC3 far(0, 0, 1000);
    npc->RbtInit(far, nullptr);
    EXPECT_EQ(npc->rbt.timeLeft, 9375);
    npc->anictrl->walkMode = oCAniCtrl_Human::ANI_WALKMODE_WALK;
    // The budget is worked out from the walk mode at the moment of the call, so a changed mode
    // counts only after RbtUpdate or RbtInit runs again.
    npc->RbtUpdate(far, nullptr);
    EXPECT_EQ(npc->rbt.timeLeft, 18750) << "twice as long in every other walk mode";
    npc->anictrl->walkMode = oCAniCtrl_Human::ANI_WALKMODE_RUN;
    // Brings the budget back to 9375 ms before the frames are counted: 93 frames use 9300 ms and
    // leave some over, the 94th makes 9400 and runs it out.
    npc->RbtUpdate(far, nullptr);
    const int frames = Walk(npc, 0, 200);
    EXPECT_EQ(frames, 94) << "the character stands still: frames of 100 ms until 9375 ms ran out";
    EXPECT_EQ(npc->rbt.finished, 0) << "given up, not arrived";
    EXPECT_EQ(npc->rbt.directions.GetNum(), 0);
}

TEST_F(Rbt, ATargetInTheCharactersHeightBandCountsByHorizontalDistance) {
    oCNpc* npc = Walker();
    // The straight distance is about 208 units, beyond the 150 of the reset, but the horizontal
    // part is only 120. The target counts as reached only because its height is left out.
    zVEC3 inBand(0, 170, 120);
    npc->RbtInit(inBand, nullptr);
    EXPECT_EQ(npc->rbt.finished, 1) << "170 lies within the 180 of the box";
    zVEC3 above(0, 400, 120);
    npc->RbtInit(above, nullptr);
    EXPECT_EQ(npc->rbt.finished, 0);
    // near but at another height: the stuck time grows
    npc->RbtCheckForSolution(npc->GetPositionWorld(), above);
    EXPECT_GT(npc->rbt.stuckTime, 3.0f);
}

TEST_F(Rbt, TheWayAheadGetsItsVerdict) {
    struct Case {
        const char* what;
        // The number CanGo returns. In these tests 0 is a free way, 1 a drop to step down, 2 a
        // blocked way, 3 a ledge to jump up to, 4 a turn back and 9 a gap to jump.
        int verdict;
    };
    // a high ledge is climbed by the hero and by characters out of their routine only
    const Case cases[] = {
        {"nothing", 0},       {"wall", 2},          {"small object", 2},        {"character", 0},
        {"wall, ledge 1", 3}, {"wall, ledge 2", 3}, {"hero, wall, ledge 3", 3}, {"wall, ledge 3", 2},
        {"wall, ledge 0", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        oCNpc* npc = Walker();
        // The case name also builds the scene: its words choose the hero, the wall, the object or
        // the character, and its last digit is the ledge kind. "hero, wall, ledge 3" sets up all
        // three, so renaming a case changes what it tests.
        const std::string what = c.what;
        if (what.starts_with("hero")) oCNpc::player = npc;
        if (what.find("wall") != std::string::npos) Wall(zVEC3(0, 0, 120));
        if (what == "small object") Prop(new oCMOB, zVEC3(0, 0, 100))->SetCollDetDyn(1);
        if (what == "character") Body(zVEC3(0, 0, 100));
        if (what.find("ledge") != std::string::npos) {
            FakeHelpers::Get().ledge = what.back() - '0';
            // Set by hand because no collision step runs here. "wall, ledge 0" has this flag too
            // but no ledge to climb, and so stays blocked with 2.
            Coll(npc)->hardFlags = zCCollObjectCharacter::zHARD_STEP_TOO_HIGH;
        }
        zVEC3 target(0, 0, 1000);
        npc->RbtInit(target, nullptr);
        zVEC3 dir;
        const int v = npc->CanGo(130, dir);
        EXPECT_EQ(v, c.verdict);
        // The static pointer would outlive the character, which goes with its world at the next
        // TearDown.
        oCNpc::player = nullptr;
        if (what == "small object") { EXPECT_EQ(npc->rbt.smallObstacle, 1); }
        if (what == "wall") { EXPECT_NE(npc->rbt.obstacleVob, nullptr); }
    }
}

// The obstacle ray: a wall blocks and is named, a character does not block but is named too (the
// scripts' question whether the way is blocked asks for it), nothing ahead names nothing.
TEST_F(Rbt, TheObstacleRayBlocksAtAWallAndNamesACharacterItMeets) {
    for (const char* what : {"nothing", "wall", "character"}) {
        SCOPED_TRACE(what);
        TearDown();
        SetUp();
        oCNpc* npc = Walker();
        const std::string w = what;
        // Stays null when nothing is placed, so one comparison covers all three scenes, the empty
        // one included.
        zCVob* met = nullptr;
        if (w == "wall") met = Wall(zVEC3(0, 0, 120));
        if (w == "character") met = Body(zVEC3(0, 0, 100));
        zCVob* vob = nullptr;
        zVEC3 normal;
        const int blocked = npc->RbtGetObstacle(npc->GetPositionWorld(), zVEC3(0, 0, 200), vob, normal);
        EXPECT_EQ(blocked, w == "wall" ? 1 : 0);
        EXPECT_EQ(vob, met);
    }
}

TEST_F(Rbt, AChasmIsSteppedOnTurnedAwayFromOrJumped) {
    struct Case {
        float depthFound; // < 0: no chasm
        bool floorBeyond;
        int verdict;
    };
    // fall-down height 500: below 250 step on, a gap with floor beyond is jumped, deeper than 500
    // turns around, 250 .. 500 steps on
    const Case cases[] = {{-1, false, 0}, {100, false, 1}, {600, true, 9}, {600, false, 4}, {300, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depthFound);
        TearDown();
        SetUp();
        // Raised to y = 300 to leave room for a floor below. The slab's top is at 160, which is
        // 140 under the feet, and it reaches from z = 100 to 300.
        oCNpc* npc = Walker(zVEC3(0, 300, 0));
        if (c.floorBeyond) Wall(zVEC3(0, 150, 200), zVEC3(100, 10, 100));
        FakeHelpers::Get().chasmDepth = c.depthFound;
        EXPECT_EQ(npc->RbtChooseChasmAction(npc->GetPositionWorld(), zVEC3(0, 0, 200)), c.verdict);
    }
}

TEST_F(Rbt, ACharacterWalksAroundAWallToItsTarget) {
    oCNpc* npc = Walker();
    // Covers x from -150 to 150 across the straight line to the target, so the character can't
    // arrive without leaving that line by more than half the wall's width.
    Wall(zVEC3(0, 0, 300), zVEC3(150, 150, 10));
    zVEC3 target(0, 0, 800);
    npc->RbtInit(target, nullptr);
    float widest = 0;
    const int frames = Walk(npc, 30, 300, &widest);
    EXPECT_LE(frames, 300) << "arrived in time";
    EXPECT_EQ(npc->rbt.finished, 1);
    // Arrival is judged at 150 units; the other 10 are slack.
    EXPECT_LT((npc->GetPositionWorld() - target).Length(), 160);
    EXPECT_GT(widest, 150) << "past the end of the wall";
}

TEST_F(Rbt, ALedgeInTheWayIsJumpedAndAGapToo) {
    oCNpc* npc = Walker();
    zVEC3 target(0, 0, 1000);
    npc->RbtInit(target, nullptr);
    // No wall is placed: the ledge kind and the collision flag alone make the obstacle, and
    // RbtAvoidObstacles must answer it with a jump.
    FakeHelpers::Get().ledge = 1;
    Coll(npc)->hardFlags = zCCollObjectCharacter::zHARD_STEP_TOO_HIGH;
    npc->RbtAvoidObstacles();
    EXPECT_EQ(FakeHelpers::Get().jumps, 1);

    // a gap: the floor ahead drops, the down ray meets floor beyond
    Coll(npc)->hardFlags = zCCollObjectCharacter::zHARD_CHASM_AHEAD;
    FakeHelpers::Get().chasmDepth = 800;
    // The slab's top is at y = -190, between z = 100 and 500. It is the floor beyond that makes a
    // gap of depth 800 one to jump.
    Wall(zVEC3(0, -200, 300), zVEC3(100, 10, 200));
    zVEC3 dir;
    EXPECT_EQ(npc->CanGo(130, dir), 9);
    // at the edge toward a target behind: turn around
    zVEC3 behind(0, 0, -1000);
    // The gap is unchanged and only the target moves behind the character. The verdict goes from 9
    // to 4, so the side the target lies on decides between jumping and turning back.
    npc->RbtInit(behind, nullptr);
    EXPECT_EQ(npc->CanGo(130, dir), 4);
}

TEST_F(Rbt, TwoWallsAtAlmostTheSameAngleLeaveOneBlockedHeading) {
    oCNpc* npc = Walker();
    EXPECT_EQ(npc->RbtInsertDirection(zVEC3(0, 5, 0)), nullptr) << "no horizontal part";
    // This heading is azimuth 90, the one the next two are measured against. A null result means
    // that nothing was added, so after 92 and 95 degrees the list holds two.
    ASSERT_NE(npc->RbtInsertDirection(zVEC3(1, 0, 0)), nullptr);
    EXPECT_EQ(npc->RbtInsertDirection(Polar(1, 92)), nullptr) << "2 degrees apart";
    EXPECT_NE(npc->RbtInsertDirection(Polar(1, 95)), nullptr) << "5 degrees apart";
    EXPECT_EQ(npc->rbt.directions.GetNum(), 2);
    EXPECT_EQ(npc->rbt.directions[0]->dir.y, 0);
    npc->RbtReset();
    EXPECT_EQ(npc->rbt.directions.GetNum(), 0);
}

TEST_F(Rbt, AFollowedTargetOutOfSightLeavesAtMostFiveTrailPoints) {
    oCNpc* npc = Walker();
    oCNpc* target = Body(zVEC3(0, 0, 400));
    // Reaches from x = -3000 to 3000, so the target stays hidden at each of its eight places, the
    // last at x = 1600.
    Wall(zVEC3(0, 0, 200), zVEC3(3000, 150, 10));
    zVEC3 at = target->GetPositionWorld();
    npc->RbtInit(at, target);
    for (int i = 1; i <= 8; ++i) {
        target->SetPositionWorld(zVEC3(i * 200.0f, 0, 400));
        for (int f = 0; f < 5; ++f)
            npc->RbtCheckIfTargetVisible();
    }
    EXPECT_EQ(npc->rbt.targetVisible, 0);
    // The index of the newest point, not the number of points: 4 stands for a full trail of five,
    // and the 0 further down for a trail with one.
    EXPECT_EQ(npc->rbt.followCount, 4);
    EXPECT_EQ(npc->rbt.followPositions[4].x, 1600) << "the newest overwrites the full trail";

    // in sight again: the trail starts anew at the target
    target->SetPositionWorld(zVEC3(0, 0, -400));
    for (int f = 0; f < 5; ++f)
        npc->RbtCheckIfTargetVisible();
    EXPECT_EQ(npc->rbt.targetVisible, 1);
    EXPECT_EQ(npc->rbt.followCount, 0);
    EXPECT_EQ(npc->rbt.targetPos.z, -400);
}

TEST_F(Rbt, AMovingTargetIsFollowedUntilReached) {
    oCNpc* npc = Walker();
    oCNpc* target = Body(zVEC3(0, 0, 600));
    oCMsgMovement msg(oCMsgMovement::EV_GOTOVOB, static_cast<zCVob*>(target));
    int frames = 0;
    // The limit is tested first, so the handler is not called again after 100 frames. When it
    // reports arrival the loop ends before either one moves, and the distance below is the one the
    // handler judged.
    while (frames < 100 && !npc->EV_GotoVob(&msg)) {
        ++frames;
        // The character gains on the target because it covers 40 units a frame against the
        // target's 10 sideways.
        Step(npc, 40);
        target->SetPositionWorld(target->GetPositionWorld() + zVEC3(10, 0, 0));
    }
    EXPECT_LT(frames, 100);
    EXPECT_LT((npc->GetPositionWorld() - target->GetPositionWorld()).Length(), 210) << "within 200";
}

TEST_F(Rbt, ADoorInTheWayIsAskedToMoveOnlyWhenItsSchemeSaysDoor) {
    for (const char* scheme : {"DOOR_WOOD", "CHEST"}) {
        SCOPED_TRACE(scheme);
        TearDown();
        SetUp();
        oCNpc* npc = Walker();
        npc->EnablePerception(22, aitest::Func("ZS_PERC1"));
        auto* door = Prop(new oCMobDoor, zVEC3(0, 0, 110), zVEC3(100, 100, 10));
        // The object is an oCMobDoor in both rounds, so only the scheme name can make the
        // difference. "DOOR_WOOD" gets the reaction, while "CHEST" is left as a plain obstacle and
        // stays named in obstacleVob.
        door->sceme = scheme;
        door->SetCollDetDyn(1);
        zVEC3 target(0, 0, 1000);
        npc->RbtInit(target, nullptr);
        npc->RbtAvoidObstacles();
        const bool asked = std::string(scheme) != "CHEST";
        EXPECT_EQ(aitest::ScriptInt("REACTED", 1), asked ? 1 : 0);
        // the reaction's state breaks the trace off
        EXPECT_EQ(npc->rbt.obstacleVob, asked ? nullptr : door);
    }
}

TEST_F(Rbt, AnObstacleThatIgnoresRaysIsTestedAllTheSameAndKeepsItsSetting) {
    oCNpc* npc = Walker();
    zCVob* wall = Wall(zVEC3(0, 0, 120));
    // A ray would normally pass this wall. The test for a single object has to lift the setting
    // for its own ray and put it back, or the wall would change for every later trace.
    wall->traceRayIgnored = 1;
    zVEC3 normal;
    EXPECT_EQ(npc->RbtIsObjectObstacle(wall, npc->GetPositionWorld(), zVEC3(0, 0, 200), normal), 1);
    EXPECT_EQ(wall->traceRayIgnored, 1);
    EXPECT_EQ(Count("Obstacle ignore TraceRays"), 1);
    // A null object is a permitted input: it is logged and counts as no obstacle.
    EXPECT_EQ(npc->RbtIsObjectObstacle(nullptr, zVEC3(), zVEC3(0, 0, 1), normal), 0);
    EXPECT_EQ(Count("Obstacle is INVALID"), 1);
}

} // namespace

// What the controller answers about the body from the animations that play, the dying driver
// frame by frame, turning, the automatic roll and the push-apart of fighters.
#include "tests/game/npc/control/control_fixture.h"

#include "engine/world/zEventMan.h"
#include "engine/world/zEventMessage.h"

#include <cmath>

namespace {

using namespace ctltest;
using C = oCAniCtrl_Human;
using Names = std::vector<std::string>;

struct States : ControlTest {
    // The sets for running, walking, swimming, diving and aiming stand side by side, because the
    // queries have to tell them apart by walk mode and weapon mode.
    void MakeBody() {
        Loops({"S_RUN", "S_RUNL", "S_RUNR", "S_WALK", "S_WALKL", "S_WALKBL", "S_SWIM", "S_DIVE",
               "S_JUMPSTAND", "S_FALLEN", "S_FALLENB", "S_DEAD", "S_DEADB", "S_HANG", "S_WOUNDED",
               "S_DROWNED", "S_JUMP", "S_1HSAIM"});
        Loops({"T_RUNTURNL", "T_RUNTURNR", "T_DIVETURNR"}, 20);
        // The "R" marks this turn animation as one that rotates the character itself. The turning
        // test relies on it, as the controller must then add no rotation of its own.
        Loops({"T_SWIMTURNR"}, 20, "R");
        Transition("T_RUN_2_RUNL", "S_RUNL");
        Transition("T_RUNL_2_RUNR", "S_RUNR");
        Transition("T_WALK_2_WALKL", "S_WALKL");
        Transition("T_WALK_2_WALKBL", "S_WALKBL");
        Transition("T_1HWALK_2_1HSAIM", "S_1HSAIM");
        Transition("T_DEADB", "S_DEADB", 4);
        Transition("T_DEAD", "S_DEAD", 4);
        Transition("T_HANG_2_FALLDN", "S_FALLEN");
        Transition("T_WOUNDED_2_DEAD", "S_DEAD");
        Transition("T_RUNL_2_JUMP", "S_JUMP");
        Transition("T_STAND_2_JUMP", "S_JUMP");
        Transition("T_1HATTACKL", "S_RUN", 5, 2);
        // Plays on layer 2 and names itself as the next animation, so it goes on beside whatever
        // layer 1 shows.
        AddAni("S_UPPER", 10, 2, "", "S_UPPER");
        MakeCharacter();
    }
    void Only(const char* name) {
        model->StopAnisLayerRange(0, 1000);
        ai->StartAni(Id(name));
    }
};

// One row holds an animation, the walk mode it is judged in, and the answer expected from six
// queries. The mode is part of the case because the same animation can be answered differently:
// S_RUNL is walking in run mode but not in walk mode.
struct QueryCase {
    const char* playing; // on layer 1
    int walkMode;
    int standing, walking, backward, running, fallen, jumpStanding;
};

TEST_F(States, TheQueriesAnswerFromTheAnimationsThatPlay) {
    MakeBody();
    // The queries overlap. S_RUNL in run mode is both walking and running, while the change
    // between the feet, T_RUNL_2_RUNR, is running but not walking. Resting in the water counts as
    // standing.
    const QueryCase cases[] = {
        {"S_RUN", C::ANI_WALKMODE_RUN, 1, 0, 0, 0, 0, 0},
        {"S_RUNL", C::ANI_WALKMODE_RUN, 0, 1, 0, 1, 0, 0},
        {"T_RUN_2_RUNL", C::ANI_WALKMODE_RUN, 0, 1, 0, 1, 0, 0},
        {"T_RUNL_2_RUNR", C::ANI_WALKMODE_RUN, 0, 0, 0, 1, 0, 0},
        // the run's step still counts as running in walk mode
        {"S_RUNL", C::ANI_WALKMODE_WALK, 0, 0, 0, 1, 0, 0},
        {"S_WALKL", C::ANI_WALKMODE_WALK, 0, 1, 0, 0, 0, 0},
        {"T_WALK_2_WALKBL", C::ANI_WALKMODE_WALK, 0, 0, 1, 0, 0, 0},
        {"S_WALKBL", C::ANI_WALKMODE_WALK, 0, 0, 1, 0, 0, 0},
        {"S_SWIM", C::ANI_WALKMODE_SWIM, 1, 0, 0, 0, 0, 0},
        {"S_DIVE", C::ANI_WALKMODE_DIVE, 1, 0, 0, 0, 0, 0},
        {"S_FALLEN", C::ANI_WALKMODE_RUN, 0, 0, 0, 0, 1, 0},
        {"S_FALLENB", C::ANI_WALKMODE_RUN, 0, 0, 0, 0, 1, 0},
        {"S_JUMPSTAND", C::ANI_WALKMODE_RUN, 0, 0, 0, 0, 0, 1},
    };
    for (const QueryCase& c : cases) {
        // The walk mode is set first, since it decides which animations the queries compare with.
        ai->SetWalkMode(c.walkMode);
        Only(c.playing);
        ai->StartAni(Id("S_UPPER")); // other layers do not count
        const std::string what = std::string(c.playing) + " in walk mode " + std::to_string(c.walkMode);
        EXPECT_EQ(ai->IsStanding(), c.standing) << what;
        EXPECT_EQ(ai->IsWalking(), c.walking) << what;
        EXPECT_EQ(ai->IsWalkingBackward(), c.backward) << what;
        EXPECT_EQ(ai->IsRunning(), c.running) << what;
        EXPECT_EQ(ai->IsFallen(), c.fallen) << what;
        EXPECT_EQ(ai->IsJumpStanding(), c.jumpStanding) << what;
        EXPECT_EQ(ai->IsDefending(), 0) << what;
    }
}

TEST_F(States, StateAnimationsAndLayers) {
    MakeBody();
    Only("S_RUN");
    EXPECT_EQ(ai->IsStateAniActive(Id("S_RUN")), 1);
    EXPECT_EQ(ai->IsStateAniActive(Id("S_RUNL")), 0);
    EXPECT_EQ(ai->IsStateAniActive(-1), 0);
    // two animations on the state layer while one fades: neither is the state
    A("S_RUNL")->SetBlendingSec(0.2f, 0.2f);
    A("S_RUN")->SetBlendingSec(0.2f, 0.2f);
    ai->StartAni(Id("S_RUNL"));
    EXPECT_EQ(Layer1().size(), 2u);
    EXPECT_EQ(ai->IsStateAniActive(Id("S_RUNL")), 0);
    EXPECT_EQ(ai->GetLayerAni(1), A("S_RUN"));
    EXPECT_EQ(ai->GetLayerAni(2), nullptr);
    // The result is -1 here because layer 1 plays something other than the name asked for, and 0
    // in the next line because layer 2 is empty.
    EXPECT_EQ(ai->CheckLayerAni(1, "ANYTHING"), -1);
    EXPECT_EQ(ai->CheckLayerAni(2, "S_UPPER"), 0);
    ai->StartAni(Id("S_UPPER"));
    EXPECT_EQ(ai->GetLayerAni(2), A("S_UPPER"));

    // the walk's stand in run mode becomes the run's stand when asked
    A("S_RUN")->SetBlendingSec(0, 0);
    ai->SetWalkMode(C::ANI_WALKMODE_RUN);
    Only("S_WALK");
    // IsStanding is more than a query: finding S_WALK in run mode, it starts S_RUN in its place.
    // Calling it can therefore change what plays.
    EXPECT_EQ(ai->IsStanding(), 1);
    EXPECT_EQ(Layer1(), Names{"S_RUN"});

    // aiming
    npc->fightMode = 3;
    ai->SetFightAnis(3);
    // The way into the aim already counts as aiming, before the S_1HSAIM loop is reached.
    Only("T_1HWALK_2_1HSAIM");
    EXPECT_EQ(ai->IsAiming(), 1);
    Only("S_1HSAIM");
    EXPECT_EQ(ai->IsAiming(), 1);
    Only("S_RUN");
    EXPECT_EQ(ai->IsAiming(), 0);
}

// The function takes any vob, so it must cope with a null pointer, with a vob that is no character
// and with a character that has no controller. Each of these gives 0.
TEST_F(States, TheCamerasStandingTestAsksTheTargetsController) {
    MakeBody();
    ai->SetWalkMode(C::ANI_WALKMODE_RUN);
    Only("S_RUN");
    EXPECT_EQ(C::S_IsTargetStanding(npc), 1);
    Only("S_RUNL");
    EXPECT_EQ(C::S_IsTargetStanding(npc), 0);
    zCVob plain;
    EXPECT_EQ(C::S_IsTargetStanding(&plain), 0) << "no character";
    EXPECT_EQ(C::S_IsTargetStanding(nullptr), 0);
    npc->DeleteHumanAI();
    EXPECT_EQ(C::S_IsTargetStanding(npc), 0) << "no controller";
    ai = nullptr;
}

TEST_F(States, WithoutAModelTheCharacterStandsAndWalks) {
    Loops({"S_RUN"});
    MakeCharacter();
    // The answers without a model are fixed ones: standing, walking and running all report 1 at
    // once, the other queries 0 or null. The model is put back at the end so the controller
    // finishes the way it was built.
    ai->model = nullptr;
    EXPECT_EQ(ai->IsStanding(), 1);
    EXPECT_EQ(ai->IsWalking(), 1);
    EXPECT_EQ(ai->IsRunning(), 1);
    EXPECT_EQ(ai->IsWalkingBackward(), 0);
    EXPECT_EQ(ai->IsAiming(), 0);
    EXPECT_EQ(ai->GetLayerAni(1), nullptr);
    ai->model = model;
}

// ---- dying -------------------------------------------------------------------------------------

TEST_F(States, ALivingCharacterIsNotDeadAndNothingChanges) {
    MakeBody();
    Only("S_FALLEN");
    // The whole packed state is compared and not just the part GetBodyState returns, because
    // IsDead acts on the character as well as answering.
    const std::uint32_t body = npc->bodyState;
    EXPECT_EQ(ai->IsDead(), 0);
    EXPECT_EQ(npc->bodyState, body);
    EXPECT_EQ(Layer1(), Names{"S_FALLEN"});
}

TEST_F(States, ADeadCharacterFallsOverFrameByFrameAndBecomesACorpse) {
    MakeBody();
    Only("S_RUN");
    // A waiting message, dynamic collision switched on and static collision switched off are the
    // opposite of what a corpse has, so the checks below show that IsDead changed all three.
    npc->GetEM()->OnMessage(new zCEventMessage, npc);
    npc->attribute[NPC_ATR_HITPOINTS] = 0;
    npc->SetCollDetDyn(1);
    npc->SetCollDetStat(0);
    // The answer does not stay at 1 once given: the call that starts the fall reports 1, the calls
    // during the fall report 0, and 1 comes back when the body lies in S_DEADB. The corpse's
    // collision, body state and emptied message queue are checked after that last call.
    EXPECT_EQ(ai->IsDead(), 1) << "standing: the fall starts";
    EXPECT_EQ(Layer1(), Names{"T_DEADB"});
    EXPECT_EQ(ai->surfaceAlign, 1);
    EXPECT_EQ(ai->IsDead(), 0) << "while the fall plays";
    Settle("S_DEADB");
    ASSERT_EQ(Layer1(), Names{"S_DEADB"});
    EXPECT_EQ(ai->IsDead(), 1);
    EXPECT_EQ(npc->GetCollDetDyn(), 0);
    EXPECT_EQ(npc->GetCollDetStat(), 1);
    EXPECT_EQ(npc->GetBodyState(), 23) << "BS_DEAD";
    EXPECT_EQ(npc->GetEM()->GetNumMessages(), 0);
    EXPECT_EQ(Layer1(), Names{"S_DEADB"});

    // lying forward, or at the end of a jump: the forward death pose
    for (const char* lying : {"S_FALLEN", "S_JUMP"}) {
        Only(lying);
        EXPECT_EQ(ai->IsDead(), 1) << lying;
        EXPECT_EQ(Layer1(), Names{"S_DEAD"}) << lying;
    }
}

TEST_F(States, ADeadCharacterThatHangsDropsAndOneThatIsWoundedDies) {
    MakeBody();
    npc->attribute[NPC_ATR_HITPOINTS] = 0;
    Only("S_HANG");
    // Stands for a character held at a ledge. IsDead has to switch physics on again, or the body
    // would not fall.
    npc->SetPhysicsEnabled(0);
    EXPECT_EQ(ai->IsDead(), 0);
    // The character starts at the origin facing +z, so 10 units back from the ledge is z = -10.
    EXPECT_NEAR(npc->GetPositionWorld().z, -10, 1e-4) << "moved back from the ledge";
    EXPECT_TRUE(npc->GetPhysicsEnabled());
    EXPECT_EQ(Layer1(), Names{"T_HANG_2_FALLDN"});

    Only("S_WOUNDED");
    EXPECT_EQ(ai->IsDead(), 0);
    EXPECT_EQ(Layer1(), Names{"T_WOUNDED_2_DEAD"});

    Only("S_DROWNED");
    EXPECT_EQ(ai->IsDead(), 1);
    EXPECT_EQ(ai->nextState, zCAIPlayer::zMOVE_DIVE) << "a drowned body stays under water";
}

// ---- turning -----------------------------------------------------------------------------------

float HeadingDegrees(const oCNpc* n) {
    const zVEC3 at = n->GetAtVectorWorld();
    return std::atan2(at.x, at.z) * 57.295776f;
}

TEST_F(States, TurnScalesTheDirectionByTurnSpeedAndFrameTime) {
    MakeBody();
    npc->turnSpeed = 0.2f;
    SetFrameTime(50);
    struct Case {
        const char* what;
        float direction;
        const char* playing;
        const char* upper;
        float expected, lastAmount;
    };
    // The turn is direction times turn speed times milliseconds: 0.5 * 0.2 * 50 = 5 degrees. The
    // direction itself is not limited, so 3 gives 30 degrees, but lastTurnAmount is its negative
    // held between -1 and 1. A jump's start leaves a third, 3.33 degrees, and an attack on top
    // halves that. Lying or wounded the character does not turn, yet the amount is still recorded.
    const Case cases[] = {
        {"a plain turn", 0.5f, "S_RUN", nullptr, 0.5f * 0.2f * 50, -0.5f},
        {"three times the direction", 3, "S_RUN", nullptr, 3 * 0.2f * 50, -1},
        {"at the start of a jump", 1, "T_STAND_2_JUMP", nullptr, 0.2f * 50 * 0.33333334f, -1},
        {"attacking at the start of a jump", -1, "T_RUNL_2_JUMP", "T_1HATTACKL",
         -0.2f * 50 * 0.33333334f * 0.5f, 1},
        {"lying", 1, "S_FALLEN", nullptr, 0, -1},
        {"wounded", 1, "S_WOUNDED", nullptr, 0, -1},
    };
    npc->fightMode = 3;
    ai->SetWalkMode(C::ANI_WALKMODE_RUN);
    ai->SetFightAnis(3);
    // The attack is recognised by this id, so it is set by hand to the animation the model has.
    // The same goes for the jump's start inside the loop.
    ai->_t_attackl = Id("T_1HATTACKL");
    for (const Case& c : cases) {
        Only(c.playing);
        if (c.upper) ai->StartAni(Id(c.upper));
        ai->_t_runl_2_jump = Id("T_RUNL_2_JUMP");
        const float before = HeadingDegrees(npc);
        EXPECT_NEAR(ai->Turn(c.direction, 0), c.expected, 1e-4) << c.what;
        EXPECT_FLOAT_EQ(ai->lastTurnAmount, c.lastAmount) << c.what;
        float turned = HeadingDegrees(npc) - before;
        // Brings a difference across the sign change back into range: from 175 to -175 degrees is
        // -350, which becomes 10.
        if (turned > 180) turned -= 360;
        if (turned < -180) turned += 360;
        EXPECT_NEAR(turned, c.expected, 1e-2) << c.what << ": the character turned by that much";
    }
    // the motion factor slows the step down; the switch stops it
    Only("S_RUN");
    // A factor of 2 halves the 50 ms to 25, so the turn is 0.2 * 25 = 5 degrees.
    ztimer.SetMotionFactor(2);
    EXPECT_NEAR(ai->Turn(1, 0), 0.2f * 25, 1e-4);
    // This switch is global, so it has to be back at 1 for the turns that follow.
    ANI_ENABLE_TURN = 0;
    EXPECT_EQ(ai->Turn(1, 0), 0);
    ANI_ENABLE_TURN = 1;
    // the hero turns at 0.1 degrees per millisecond
    ztimer.SetMotionFactor(1);
    // As the player the character no longer uses its own turnSpeed of 0.2, and 0.1 * 50 gives 5
    // degrees instead of 10.
    oCNpc::player = npc;
    EXPECT_NEAR(ai->Turn(1, 0), 0.1f * 50, 1e-4);
}

TEST_F(States, TurnAnimationsPlayOnTheTurnLayerAndOneThatRotatesTurnsByItself) {
    MakeBody();
    SetFrameTime(40);
    ai->SetWalkMode(C::ANI_WALKMODE_RUN);
    Only("S_RUN");
    // The second argument asks for the turn animation, and the sign of the first picks the side.
    // The set comes from what plays: S_DIVE below leads to T_DIVETURNR although the walk mode is
    // still run.
    ai->Turn(-1, 1);
    EXPECT_TRUE(Plays("T_RUNTURNL")) << "left";
    ai->StopTurnAnis();
    EXPECT_TRUE(Active("T_RUNTURNL")->isFadingOut);
    Only("S_RUN");
    ai->Turn(1, 1);
    EXPECT_TRUE(Plays("T_RUNTURNR"));
    Only("S_DIVE");
    ai->Turn(1, 1);
    EXPECT_TRUE(Plays("T_DIVETURNR"));
    Only("S_SWIM");
    const float before = HeadingDegrees(npc);
    // The rotation is left to the animation, and no frame has run since it started, so the heading
    // is exactly the same as before.
    EXPECT_EQ(ai->Turn(1, 1), 0) << "T_SWIMTURNR rotates the character itself";
    EXPECT_EQ(HeadingDegrees(npc), before);
    EXPECT_TRUE(Plays("T_SWIMTURNR"));
    // walking: no turn animation, the turn layer fades
    ai->StartAni(Id("T_RUNTURNL"));
    Only("S_RUNL");
    ai->StartAni(Id("T_RUNTURNL"));
    ai->Turn(1, 1);
    EXPECT_TRUE(Active("T_RUNTURNL")->isFadingOut);

    // TurnDegrees turns by exactly the angle
    Only("S_RUN");
    const float start = HeadingDegrees(npc);
    // Unlike Turn, this does not scale by turn speed or frame time. Passing 0 as the second
    // argument, as in the next call, fades a turn animation that is still playing.
    ai->TurnDegrees(-30, 1);
    EXPECT_NEAR(HeadingDegrees(npc) - start, -30, 1e-2);
    EXPECT_TRUE(Plays("T_RUNTURNL"));
    ai->TurnDegrees(10, 0);
    EXPECT_TRUE(Active("T_RUNTURNL")->isFadingOut);
}

TEST_F(States, TurningByTheAzimuthOfAPointFacesIt) {
    MakeBody();
    const zVEC3 points[] = {zVEC3(100, 0, 0), zVEC3(-50, 0, 50), zVEC3(0, 0, -100), zVEC3(30, 20, 100)};
    // GetAngles measures relative to the present heading, so turning by its azimuth must bring the
    // azimuth to 0. The heading carries over from point to point, and each one is therefore
    // approached from a different direction.
    for (const zVEC3& p : points) {
        float azimuth = 0, elevation = 0;
        npc->GetAngles(p, azimuth, elevation);
        ai->TurnDegrees(azimuth, 0);
        npc->GetAngles(p, azimuth, elevation);
        EXPECT_NEAR(azimuth, 0, 0.5) << p.x << " " << p.z;
    }
    // The loop leaves the character facing the last point. The signs below are checked against a
    // known heading along +z.
    npc->SetHeadingAtWorld(zVEC3(0, 0, 1));
    float azimuth = 0, elevation = 0;
    npc->GetAngles(zVEC3(100, 0, 0), azimuth, elevation);
    EXPECT_NEAR(azimuth, 90, 0.5) << "to the right is positive";
    npc->GetAngles(zVEC3(0, 100, 100), azimuth, elevation);
    EXPECT_NEAR(elevation, 45, 0.5);
}

TEST_F(States, TheAutoRollLeansIntoRunsAndDives) {
    MakeBody();
    // Written directly in place of a call to Turn, so the lean is tested by itself.
    ai->lastTurnAmount = 0.7f;
    struct Case {
        int actionMode, walkMode;
        const char* playing;
        float target;
    };
    const Case cases[] = {
        {C::ANI_ACTION_NORMAL, C::ANI_WALKMODE_RUN, "S_RUNL", 0.7f},
        {C::ANI_ACTION_NORMAL, C::ANI_WALKMODE_RUN, "S_RUN", 0},
        {C::ANI_ACTION_NORMAL, C::ANI_WALKMODE_WALK, "S_WALKL", 0},
        {C::ANI_ACTION_DIVE, C::ANI_WALKMODE_DIVE, "S_DIVE", 0.7f},
    };
    for (const Case& c : cases) {
        ai->SetWalkMode(c.walkMode);
        ai->actionMode = c.actionMode;
        Only(c.playing);
        // No case expects 5, so a target of 0 must really have been written. The lean is taken
        // over for the run's steps and for diving; standing in run mode and walking give 0.
        ai->autoRollTarget = 5;
        ai->DoAutoRoll();
        EXPECT_FLOAT_EQ(ai->autoRollTarget, c.target) << c.playing;
    }
}

// ---- fighters ----------------------------------------------------------------------------------

struct Fighters : States {
    oCNpc* other = nullptr;
    // The enemy is cleared before the second fighter is released, and both happen before the base
    // class takes down the character itself.
    void TearDown() override {
        if (npc) npc->SetEnemy(nullptr);
        if (other) other->Release();
        other = nullptr;
        States::TearDown();
    }
    // Puts the other fighter straight ahead on the z axis and clears both blocks. The count of -1
    // is what the cases expect when nothing was corrected.
    void Face(float distance, int guild = 0) {
        npc->SetPositionWorld(zVEC3(0, 0, 0));
        other->SetPositionWorld(zVEC3(0, 0, distance));
        npc->SetGuild(guild);
        Coll()->SetBlockedVob(nullptr, -1);
        OtherColl()->SetBlockedVob(nullptr, -1);
    }
    oCCollObjectCharacter* OtherColl() const {
        return dynamic_cast<oCCollObjectCharacter*>(other->GetCollisionObject());
    }
};

TEST_F(Fighters, TooCloseAFighterStepsBackAndIsKeptFromComingNearer) {
    MakeBody();
    other = new oCNpc;
    other->attribute[NPC_ATR_HITPOINTS] = 10;
    // CorrectFightPosition sets its block on the other fighter's collision object, and OtherColl()
    // needs that object to exist.
    other->CreateCollisionObject();
    npc->SetEnemy(other);
    npc->SetFightRangeBase(100);
    npc->SetFightRangeFist(0);
    SetFrameTime(20);

    struct Case {
        const char* what;
        float distance;
        int guild;
        bool moved, ownBlocks;
    };
    // Range 100 * 0.75 is a limit of 75. Distance 70 is measured as 65.6, inside 75 but beyond 0.8
    // * 75 = 60, so only the other one is blocked; 50 is measured as 46.9 and blocks both; 85
    // gives 79.7 and is out. For guilds 45 and 47 the limit is 100 * 0.5 = 50: 60 gives 56.3 and
    // is out, while 45 gives 42.2, inside 50 but beyond 0.8 * 50 = 40.
    const Case cases[] = {
        // (the approximate distance of points on one axis is 15/16 of the true one)
        {"within 0.75 of the range", 70, 0, true, false},
        {"within 0.8 of that", 50, 0, true, true},
        {"out of range", 85, 0, false, false},
        {"guild 47 halves the range", 60, 47, false, false},
        {"guild 45 as well", 45, 45, true, false},
    };
    for (const Case& c : cases) {
        Face(c.distance, c.guild);
        ai->CorrectFightPosition();
        const zVEC3 p = npc->GetPositionWorld();
        // One correction moves by 0.025 * 20 ms = 0.5 units, away from the other fighter and so
        // towards -z, however deep inside the limit it stands.
        EXPECT_NEAR(p.z, c.moved ? -0.5f : 0, 1e-4) << c.what << ": 0.025 per millisecond away";
        EXPECT_EQ(OtherColl()->blockedVob, c.moved ? npc : nullptr) << c.what;
        EXPECT_EQ(OtherColl()->blockCount, c.moved ? 10 : -1) << c.what;
        EXPECT_EQ(Coll()->blockedVob, c.ownBlocks ? other : nullptr) << c.what;
    }
    // the player corrects against its focus, not its enemy
    oCNpc::player = npc;
    // At 50 the enemy was close enough to be corrected against in the table above, so standing
    // still here shows that the enemy is not asked.
    Face(50);
    ai->CorrectFightPosition();
    EXPECT_EQ(npc->GetPositionWorld().z, 0) << "no focus";
}

TEST_F(Fighters, TheScriptScalesTheCorrectionOncePerRun) {
    Compile("const float NPC_COLLISION_CORRECTION_SCALER = 1.0;\n");
    MakeBody();
    other = new oCNpc;
    other->attribute[NPC_ATR_HITPOINTS] = 10;
    other->CreateCollisionObject();
    npc->SetEnemy(other);
    npc->SetFightRangeBase(100);
    SetFrameTime(20);
    // 90 is measured as 84.4, which is inside the full range of 100 but outside the limit of 75
    // used without the constant, so the step proves that the script's 1.0 counts.
    Face(90);
    ai->CorrectFightPosition();
    EXPECT_NEAR(npc->GetPositionWorld().z, -0.5f, 1e-4) << "the full range";
    // A scale of 0.1 would put the limit at 10 and leave the fighter where it stands. It still
    // steps back, because the value from the first correction is kept.
    Compile("const float NPC_COLLISION_CORRECTION_SCALER = 0.1;\n");
    Face(90);
    ai->CorrectFightPosition();
    EXPECT_NEAR(npc->GetPositionWorld().z, -0.5f, 1e-4) << "read once";
}

} // namespace

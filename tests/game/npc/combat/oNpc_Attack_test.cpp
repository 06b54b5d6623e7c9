// The melee attack and parade handlers on two fixture fighters: the fight AI's combo counts, the
// player's chaining under both schemes, the defend hand-shake, the parade variants and the
// finishing move.

#include "tests/game/npc/combat/fightai_fixture.h"

#include "engine/model/zModelInstance.h"

#include <gtest/gtest.h>

namespace {

using faitest::Attack;
using faitest::FightAITest;
using faitest::tQueued;
using M = oCMsgAttack;

// Runs the melee handlers on two fighters facing each other, npc striking and other receiving,
// with messages passed straight to the handlers. The first call of an attack starts its animation
// and sets up the combo data in ai; later calls, with a Step between them, follow the combo and
// answer 1 at the end. What a handler asks for next shows up as messages in a fighter's queue,
// which the tests compare whole. Because each case leaves states, keys and queues behind, the
// loops over cases tear the fixture down and set it up again.
struct AttackHandlers : FightAITest {
    // The running attack's steps: n steps of 5 frames, each with its hit at 1, its window at 2 to 4
    // and its end at 5 (or the whole step a window).
    void Steps(int n, bool windowAlways = false) {
        ai->comboMax = n;
        for (int i = 0; i < n; ++i) {
            // For the second step, i = 1, this gives the hit at frame 6, the window from 7 to 9
            // and the end at 10.
            auto& c = ai->comboInfo[i];
            c.hitOptFrame = i * 5 + 1;
            c.hitEndFrame = i * 5 + 5;
            // 0 to 19 covers all 20 frames of four steps, so with windowAlways the result does not
            // hang on the frame the animation has reached.
            c.comboStartFrame = windowAlways ? 0 : i * 5 + 2;
            c.comboEndFrame = windowAlways ? 19 : i * 5 + 4;
        }
    }
    // Runs the handler frame by frame until it finishes; the highest combo step seen.
    template <class H> int RunToEnd(H handler, oCMsgAttack* msg, int frames = 200) {
        // Starts from the step already reached, since the caller has made the first call.
        int highest = ai->comboNr;
        for (int i = 0; i < frames; ++i) {
            Step();
            // Returns before taking in comboNr again, so whatever the finishing call leaves there
            // does not count.
            if (handler(msg)) return highest;
            highest = std::max(highest, ai->comboNr);
        }
        // The failure is only recorded and does not stop the test, so a value is still returned to
        // the caller.
        ADD_FAILURE() << "the attack never finished";
        return highest;
    }
};

TEST_F(AttackHandlers, TheFightAIsForwardAttackPlaysItsComboCount) {
    struct Case {
        int combo;
        int highestStep; // at least
    };
    // Together with the bound below, combo 1 must stay at step 0, combo 2 must reach exactly step
    // 1, and combo 4 may end anywhere from step 1 to 3.
    for (const Case& c : {Case{1, 0}, Case{4, 1}, Case{2, 1}}) {
        SCOPED_TRACE(c.combo);
        Fighters(100, true);
        oCMsgAttack msg(M::EV_ATTACKFORWARD, ai->_s_attack, c.combo);
        EXPECT_EQ(npc->EV_AttackForward(&msg), 0);
        EXPECT_TRUE(msg.IsInUse());
        EXPECT_EQ(ai->hitTarget, other) << "the fight AI strikes at its enemy";
        EXPECT_EQ(npc->GetBodyState(), BS_HIT);
        EXPECT_EQ(ai->comboMax, 4);
        const int highest = RunToEnd([&](oCMsgAttack* m) { return npc->EV_AttackForward(m); }, &msg);
        EXPECT_GE(highest, c.highestStep);
        EXPECT_LT(highest, c.combo);
        // Gives the next case fresh fighters; the last SetUp leaves the fixture ready for the part
        // after the loop and for the framework's own TearDown.
        TearDown();
        SetUp();
    }
    // combo -1 hands over at its first window, back in the stand
    Fighters(100, true);
    oCMsgAttack handOver(M::EV_ATTACKFORWARD, ai->_s_attack, -1);
    npc->EV_AttackForward(&handOver);
    int frames = 0;
    // The handler is asked before each Step, so frames counts the steps that passed before it
    // answered 1.
    while (!npc->EV_AttackForward(&handOver) && frames < 50) {
        Step();
        ++frames;
    }
    EXPECT_LT(frames, 10) << "finished within the first step";
    EXPECT_TRUE(ai->IsStanding());
    // a missing animation finishes on the first call
    oCMsgAttack none(M::EV_ATTACKLEFT, -1, 1);
    // The animation id -1 stands for a missing animation; there is nothing to wait for, so the
    // message must not linger in the queue.
    EXPECT_EQ(npc->EV_AttackLeft(&none), 1);
}

TEST_F(AttackHandlers, ThePlayerChainsAttacksParadesAndSideStepsInTheWindow) {
    struct Case {
        const char* what;
        int oldScheme;
        int sub; // the running attack
        int comboNr;
        std::set<int> held, once;
        // Finished with nothing queued means the attack broke off into the stand; not finished
        // means the key was ignored and the attack runs on.
        bool finished;
        std::vector<tQueued> queued; // on the hero's own queue after the call
    };
    // In a forward attack the step decides what a side key does: right chains at step 0 but not at
    // 1, left chains at step 1 but not at 0 or 3. The side attacks are tried at step 0 only.
    const Case cases[] = {
        {"new: right at step 0 chains a right attack", 0, M::EV_ATTACKFORWARD, 0, {}, {GAME_ACTIONRIGHT}, true,
         {Attack(M::EV_ATTACKRIGHT)}},
        {"new: right at step 1 does nothing", 0, M::EV_ATTACKFORWARD, 1, {}, {GAME_ACTIONRIGHT}, false, {}},
        {"new: left at step 1 chains a left attack", 0, M::EV_ATTACKFORWARD, 1, {}, {GAME_ACTIONLEFT}, true,
         {Attack(M::EV_ATTACKLEFT)}},
        {"new: left at step 3 does nothing", 0, M::EV_ATTACKFORWARD, 3, {}, {GAME_ACTIONLEFT}, false, {}},
        {"new: the parade key parades", 0, M::EV_ATTACKFORWARD, 0, {GAME_PARADE}, {}, true, {Attack(M::EV_PARADE)}},
        {"new: strafe right steps aside", 0, M::EV_ATTACKFORWARD, 0, {}, {GAME_STRAFERIGHT}, true,
         {{"movement", oCMsgMovement::EV_STRAFE}}},
        {"new: up breaks off into the stand", 0, M::EV_ATTACKFORWARD, 0, {}, {GAME_UP}, true, {}},
        {"new: the action key in a left attack chains forward", 0, M::EV_ATTACKLEFT, 0, {GAME_ACTION}, {}, true,
         {Attack(M::EV_ATTACKFORWARD)}},
        {"new: right in a left attack chains right", 0, M::EV_ATTACKLEFT, 0, {}, {GAME_ACTIONRIGHT}, true,
         {Attack(M::EV_ATTACKRIGHT)}},
        {"new: left in a right attack chains left", 0, M::EV_ATTACKRIGHT, 0, {}, {GAME_ACTIONLEFT}, true,
         {Attack(M::EV_ATTACKLEFT)}},
        {"new: the parade key in a right attack", 0, M::EV_ATTACKRIGHT, 0, {GAME_PARADE}, {}, true,
         {Attack(M::EV_PARADE)}},
        {"new: side-move and left in a left attack", 0, M::EV_ATTACKLEFT, 0, {GAME_SMOVE}, {GAME_LEFT}, true,
         {{"movement", oCMsgMovement::EV_STRAFE}}},
        {"old: right at step 0 chains a right attack", 1, M::EV_ATTACKFORWARD, 0, {}, {GAME_RIGHT}, true,
         {Attack(M::EV_ATTACKRIGHT)}},
        {"old: left at step 1 chains a left attack", 1, M::EV_ATTACKFORWARD, 1, {}, {GAME_LEFT}, true,
         {Attack(M::EV_ATTACKLEFT)}},
        {"old: left at step 0 does nothing", 1, M::EV_ATTACKFORWARD, 0, {}, {GAME_LEFT}, false, {}},
        {"old: down parades", 1, M::EV_ATTACKFORWARD, 0, {GAME_DOWN}, {}, true, {Attack(M::EV_PARADE)}},
        {"old: strafe held steps aside", 1, M::EV_ATTACKFORWARD, 0, {GAME_STRAFELEFT}, {}, true,
         {{"movement", oCMsgMovement::EV_STRAFE}}},
        {"old: running on without the action key stands", 1, M::EV_ATTACKFORWARD, 0, {GAME_UP}, {}, true, {}},
        {"old: action and up in a left attack chains forward", 1, M::EV_ATTACKLEFT, 0, {GAME_ACTION, GAME_UP}, {},
         true, {Attack(M::EV_ATTACKFORWARD)}},
        {"old: action and right in a left attack chains right", 1, M::EV_ATTACKLEFT, 0, {GAME_ACTION},
         {GAME_RIGHT}, true, {Attack(M::EV_ATTACKRIGHT)}},
        {"old: action and down in a right attack parades", 1, M::EV_ATTACKRIGHT, 0, {GAME_ACTION, GAME_DOWN}, {},
         true, {Attack(M::EV_PARADE)}},
        {"old: letting go of the action key in a side attack stands", 1, M::EV_ATTACKLEFT, 0, {}, {}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fighters(100, true);
        // The key checks apply to the player's character, and his target is the focus instead of
        // the enemy the fight AI uses.
        oCNpc::player = npc;
        npc->SetFocusVob(other);
        oCNpc::s_bUseOldControls = c.oldScheme;
        const int ani = c.sub == M::EV_ATTACKLEFT    ? ai->_t_attackl
                        : c.sub == M::EV_ATTACKRIGHT ? ai->_t_attackr
                                                     : ai->_s_attack;
        // Made on the heap and never queued, so the test owns it and deletes it at the end of the
        // case.
        auto* msg = new oCMsgAttack(static_cast<M::TAttackSubType>(c.sub), ani, 1);
        auto run = [&] {
            switch (c.sub) {
            case M::EV_ATTACKLEFT: return npc->EV_AttackLeft(msg);
            case M::EV_ATTACKRIGHT: return npc->EV_AttackRight(msg);
            default: return npc->EV_AttackForward(msg);
            }
        };
        // No key may be down during the starting call, or it could be taken as a chain before the
        // windows are set.
        keys.held.clear(), keys.once.clear();
        run();
        EXPECT_EQ(ai->hitTarget, other) << "the player strikes at the focus";
        // Must follow the starting call, which fills in the combo data itself and would overwrite
        // these windows.
        Steps(4, true);
        ai->comboNr = c.comboNr;
        ai->canEnableNextCombo = 1;
        Step();
        // Pressed only after the Step, so the next call of the handler is the first to see these
        // keys.
        keys.held = c.held;
        keys.once = c.once;
        EXPECT_EQ(run(), c.finished ? 1 : 0);
        // Compares the whole queue, so a second message next to the expected one fails as well.
        EXPECT_EQ(Queue(npc), c.queued);
        if (!c.queued.empty() && c.queued[0].kind == "attack" && c.queued[0].sub != M::EV_PARADE) {
            EXPECT_EQ(Queued<oCMsgAttack>(npc, 0)->combo, 1);
        }
        if (!c.queued.empty() && c.queued[0].kind == "movement") {
            const int step = Queued<oCMsgMovement>(npc, 0)->ani;
            // The sub-type is the same for both sides, so the animation tells a side step from
            // other movement; either side is accepted here.
            EXPECT_TRUE(step == ai->_t_strafel || step == ai->_t_strafer);
        }
        delete msg;
        TearDown();
        SetUp();
    }
}

TEST_F(AttackHandlers, ADefenderParadesTheNextAttack) {
    Fighters(100, true);
    // The defence is a hand-shake: the first call only marks the fighter as pending, an attack
    // against him then queues his parade and sets defendRequested, and the next call sees that and
    // finishes.
    oCMsgAttack defend(M::EV_DEFEND, nullptr, 0.0f);
    EXPECT_EQ(other->EV_Defend(&defend), 0);
    EXPECT_EQ(other->defendPending, 1);
    oCMsgAttack attack(M::EV_ATTACKLEFT, ai->_t_attackl, 1);
    npc->EV_AttackLeft(&attack);
    ASSERT_EQ(Queue(other), (std::vector<tQueued>{Attack(M::EV_PARADE)}));
    auto* parade = Queued<oCMsgAttack>(other, 0);
    // The parade carries the animation of the opposite side: the right attack against a blow from
    // the left.
    EXPECT_EQ(parade->hitAni, ai->_t_attackr);
    EXPECT_EQ(parade->combo, 1);
    EXPECT_EQ(other->defendRequested, 1);
    EXPECT_EQ(other->EV_Defend(&defend), 1);
    EXPECT_EQ(other->defendPending, 0);
    EXPECT_EQ(other->defendRequested, 0);
    // without a defence no parade is sent
    ClearQueue(other);
    // The finished defence has cleared both flags, so this attack finds nobody pending; the queue
    // was emptied because the first parade would still be in it.
    oCMsgAttack again(M::EV_ATTACKLEFT, ai->_t_attackl, 1);
    npc->EV_AttackLeft(&again);
    EXPECT_TRUE(Queue(other).empty());
}

TEST_F(AttackHandlers, AParadePicksAVariantThatExists) {
    Fighters(100, true);
    const int plain = model->GetAniIDFromAniName("T_FISTPARADE_0");
    const int third = model->GetAniIDFromAniName("T_FISTPARADE_0_A3");
    std::set<int> picked;
    // Each seed gives one repeatable draw, and 20 of them are enough to see every outcome.
    for (int seed = 1; seed <= 20; ++seed) {
        zSRand(seed);
        oCMsgAttack parade(M::EV_PARADE, other, 0.0f);
        npc->EV_Parade(&parade);
        picked.insert(parade.hitAni);
        EXPECT_EQ(npc->GetBodyState(), BS_PARADE);
    }
    // The sets must be equal, so an id for the missing _A2 would show up as an extra member, and a
    // variant never drawn as a gap.
    EXPECT_EQ(picked, (std::set<int>{plain, third})) << "the missing _A2 falls back to the plain parade";
    // the jump-back request
    oCMsgAttack jump(M::EV_PARADE, other, 0.0f);
    jump.finishStarted = 1;
    npc->EV_Parade(&jump);
    EXPECT_EQ(jump.hitAni, model->GetAniIDFromAniName("T_FISTPARADEJUMPB"));
    // it lasts while its window lasts
    Steps(1, true);
    // The window now runs from 0 to 19 and the animation is inside it, so the parade goes on.
    EXPECT_EQ(npc->EV_Parade(&jump), 0);
    // Moves the window to frames 50 to 60, away from the frame now playing, which counts as its
    // end.
    ai->comboInfo[0].comboStartFrame = 50, ai->comboInfo[0].comboEndFrame = 60;
    EXPECT_EQ(npc->EV_Parade(&jump), 1);
    // a mode without parades finishes at once
    npc->fightMode = NPC_WEAPON_2HS;
    oCMsgAttack none(M::EV_PARADE, other, 0.0f);
    EXPECT_EQ(npc->EV_Parade(&none), 1);
    // Nothing was started, so the message must not be marked as in use either.
    EXPECT_FALSE(none.IsInUse());
}

TEST_F(AttackHandlers, TheFinishingMoveKillsAVictimThatIsStillDown) {
    Transition("T_FISTFINISH", "S_FISTRUN", 20);
    Loops({"S_WOUNDED"});
    Transition("T_WOUNDED_2_DEAD", "S_WOUNDED", 10);
    // The states started below are looked up among the compiled script functions, so these have to
    // exist first.
    Compile("func void ZS_UNCONSCIOUS() {}; func void ZS_DEAD() {}; func void ZS_OTHER() {}; "
            "func int ZS_OTHER_LOOP() { return 0; };");
    for (bool recovers : {false, true}) {
        SCOPED_TRACE(recovers ? "the victim recovers" : "the victim stays down");
        Fighters(300, false);
        ASSERT_GT(other->state.StartAIState(-4, 0, 0, 0, 0), -1);
        otherModel->StartAni(zSTRING("S_WOUNDED"), 0);
        const int finish = model->GetAniIDFromAniName("T_FISTFINISH");
        oCMsgAttack msg(M::EV_ATTACKFINISH, finish, 1);
        // The constructor used here takes only an animation and a combo count, so the victim is
        // set separately; without one the handler gives up, as the end of the test shows.
        msg.target = other;
        EXPECT_EQ(npc->EV_AttackFinish(&msg), 0);
        // The first call finds the victim out of place for the blow and queues a walk to 300 - 180
        // = 120 instead of striking.
        ASSERT_EQ(Queue(npc), (std::vector<tQueued>{{"movement", oCMsgMovement::EV_GOTOPOS}}));
        auto* go = Queued<oCMsgMovement>(npc, 0);
        EXPECT_TRUE(go->IsHighPriority());
        EXPECT_NEAR(go->targetPos.z, 300 - 180, 5) << "NPC_ATTACK_FINISH_DISTANCE short of the victim";
        // The time down decides whether the move is still allowed, as the case with 20 below
        // shows, so the approach has to begin with it at 0.
        EXPECT_EQ(other->state.GetStateTime(), 0);
        // at the stand position the blow starts
        EXPECT_EQ(npc->EV_AttackFinish(&msg), 0);
        // No Step runs between the two calls, so the handler itself must have put the fighter at
        // 120.
        EXPECT_NEAR(npc->GetPositionWorld().z, 120, 5);
        EXPECT_TRUE(ai->IsActive(finish));
        EXPECT_TRUE(otherModel->IsAniActive(otherModel->GetAniFromAniName("T_WOUNDED_2_DEAD")));
        // Takes the victim out of the unconscious state while the blow is under way; the move
        // still plays to its end but must not kill.
        if (recovers) { ASSERT_GT(other->state.StartAIState(zSTRING("ZS_OTHER"), 0, 0, 0, 0), -1); }
        int frames = 0;
        while (!npc->EV_AttackFinish(&msg) && frames < 100) {
            Step();
            ++frames;
        }
        // One check for both cases: a victim who stayed down has no hit points left, one who
        // recovered keeps some.
        EXPECT_EQ(other->attribute[NPC_ATR_HITPOINTS] > 0, recovers);
        TearDown();
        SetUp();
        // SetUp starts from a bare fixture, so the animations and scripts are added again, here
        // also for the part after the loop.
        Transition("T_FISTFINISH", "S_FISTRUN", 20);
        Loops({"S_WOUNDED"});
        Transition("T_WOUNDED_2_DEAD", "S_WOUNDED", 10);
        Compile("func void ZS_UNCONSCIOUS() {}; func void ZS_DEAD() {}; func void ZS_OTHER() {}; "
                "func int ZS_OTHER_LOOP() { return 0; };");
    }
    // too long down, or no character: nothing happens
    Fighters(300, false);
    ASSERT_GT(other->state.StartAIState(-4, 0, 0, 0, 0), -1);
    other->state.SetStateTime(20);
    oCMsgAttack late(M::EV_ATTACKFINISH, 0, 1);
    late.target = other;
    // Refused on the first call, so no walk is queued; the empty queue at the end covers this
    // message and the one without a target.
    EXPECT_EQ(npc->EV_AttackFinish(&late), 1);
    oCMsgAttack nobody(M::EV_ATTACKFINISH, 0, 1);
    EXPECT_EQ(npc->EV_AttackFinish(&nobody), 1);
    EXPECT_TRUE(Queue(npc).empty());
}

} // namespace

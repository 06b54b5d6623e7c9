// The fight AI's decisions on two fixture fighters: the situations classed in order, the moves
// carried out, the weapon checks of the frame's entry, the bow attack message.

#include "tests/game/npc/combat/fightai_fixture.h"

#include "engine/model/zModelInstance.h"

#include <gtest/gtest.h>

namespace {

using faitest::Attack;
using faitest::FightAITest;
using faitest::tQueued;
using M = oCMsgAttack;

// Situation s draws 100 + s, so that the move names the situation that gave it.
std::vector<int> Marked() {
    std::vector<int> moves;
    // There are 19 situations, 0 to 18, so the marks run from 100 to 118.
    for (int s = 0; s < 19; ++s)
        moves.push_back(100 + s);
    return moves;
}

// Keeps the helper static, so the setup functions of the tables can call it for either fighter.
struct FightDecisions : FightAITest {
    // The character's own attack runs in its combo window, or the enemy's in its pre-hit phase.
    static void Attacking(oCNpc* n, const char* ani, int windowStart, int windowEnd) {
        // Starts a real attack and then overwrites its frame window. A window from 15 to 18 has
        // not been reached when the attack has just begun, which makes it a pre-hit; one from 0 to
        // 18 is open at once, which makes it a combo window.
        oCAniCtrl_Human* c = n->GetAnictrl();
        c->StartHitCombo(n->GetModel()->GetAniIDFromAniName(ani), n->enemy);
        // With one combo step, only entry 0 counts, and that is the one filled below.
        c->comboMax = 1;
        c->comboInfo[0].hitOptFrame = windowStart;
        // The hit ends one frame after the combo window: for 15 to 18 that is frame 19.
        c->comboInfo[0].hitEndFrame = windowEnd + 1;
        c->comboInfo[0].comboStartFrame = windowStart;
        c->comboInfo[0].comboEndFrame = windowEnd;
    }
};

// The search asks its questions in a fixed order, and the rows with two conditions at once show
// which comes first.
TEST_F(FightDecisions, SituationsAreClassedInOrder) {
    struct Case {
        const char* what;
        // The rows sample the zones: 100 is in reach, 200 in the approach zone, 1000 and 2500 are
        // far, and 4000 is beyond the limit of 3000.
        float distance;
        bool facing;      // the character faces its enemy
        bool enemyFacing; // the enemy faces the character
        // A value from 100 up is the mark of the situation that was drawn from; an oFA_MOVE
        // constant means that the decision was made without a draw from the marked table.
        int expected;
        // A plain function pointer, so the lambdas cannot capture anything and get the fixture as
        // their argument. Null means that distance and facing are enough.
        void (*setup)(FightDecisions&) = nullptr;
    };
    const Case cases[] = {
        {"in reach, facing", 100, true, false, 106},
        {"in reach, turned away", 100, false, false, 107},
        {"approach zone, facing", 200, true, false, 111},
        {"approach zone, turned away", 200, false, false, 112},
        {"far, facing", 1000, true, false, 113},
        {"far, turned away: the second use of situation 12's block", 2500, false, false, 112},
        {"beyond 3000: run", 4000, true, false, oFA_MOVE_RUN},
        {"beyond 3000, tactic 1: turn", 4000, true, false, oFA_MOVE_TURN,
         [](FightDecisions& t) { t.npc->fightTactic = 1; }},
        {"the enemy strikes at us", 100, true, true, 100,
         [](FightDecisions& t) { Attacking(t.other, "T_FISTATTACKL", 15, 18); }},
        {"the enemy strikes but we turned away", 100, false, true, 107,
         [](FightDecisions& t) { Attacking(t.other, "T_FISTATTACKL", 15, 18); }},
        {"our own combo window", 100, true, false, 103,
         [](FightDecisions& t) { Attacking(t.npc, "S_FISTATTACK", 0, 18); }},
        {"our own combo window in the approach zone", 200, true, false, 108,
         [](FightDecisions& t) { Attacking(t.npc, "S_FISTATTACK", 0, 18); }},
        {"running at the enemy in reach", 100, true, false, 104,
         [](FightDecisions& t) { t.ai->StartAni(t.ai->_s_walkl); }},
        {"waiting: only the enemy situations count", 1000, true, false, oFA_MOVE_WAIT,
         [](FightDecisions& t) { t.npc->fightWaitTime = 150; }},
        {"waiting, yet the enemy strikes", 100, true, true, 100,
         [](FightDecisions& t) {
             // Waiting is combined with the enemy's attack here to show that the enemy situations
             // are asked before the wait time.
             t.npc->fightWaitTime = 150;
             Attacking(t.other, "T_FISTATTACKL", 15, 18);
         }},
        {"no enemy", 100, true, false, oFA_MOVE_WAIT, [](FightDecisions& t) { t.npc->SetEnemy(nullptr); }},
        {"bow, facing", 1000, true, false, 115, [](FightDecisions& t) { t.npc->fightMode = NPC_WEAPON_BOW; }},
        {"crossbow, turned away", 1000, false, false, 116,
         [](FightDecisions& t) { t.npc->fightMode = NPC_WEAPON_CBOW; }},
        {"bow, still waiting after move 24", 1000, true, false, oFA_MOVE_WAIT_EXT,
         [](FightDecisions& t) {
             // The extended wait needs both the last move and time left, so the setup provides
             // both along with the bow.
             t.npc->fightMode = NPC_WEAPON_BOW;
             t.npc->lastFightAction = oFA_MOVE_WAIT_EXT;
             t.npc->fightWaitTime = 100;
         }},
        {"magic, facing", 1000, true, false, 117, [](FightDecisions& t) { t.npc->fightMode = NPC_WEAPON_MAG; }},
        {"magic, turned away", 1000, false, false, 118,
         [](FightDecisions& t) { t.npc->fightMode = NPC_WEAPON_MAG; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fighters(c.distance, c.enemyFacing);
        OneMovePerSituation(Marked());
        // The enemy stands along positive z, so a heading of negative z turns the character's back
        // on him.
        if (!c.facing) npc->SetHeadingAtWorld(zVEC3(0, 0, -1));
        // Runs last, so a setup can overrule what the fighters and the table have just been given.
        if (c.setup) c.setup(*this);
        EXPECT_EQ(npc->FindNextFightAction(), c.expected);
        // Both are called by hand to give every row new fighters. The closing SetUp leaves the
        // fixture ready for the TearDown that the framework runs at the end.
        TearDown();
        SetUp();
    }
}

// The trace has to report both fighters' present moves as well as the outcome, so the enemy is put
// into his pre-hit phase and the character left idle.
TEST_F(FightDecisions, TheTraceNamesTheSituationAndTheMoves) {
    options.Init("-DEBUGFIGHTAI", false);
    oCNpc::s_debugFightAI = -1;
    Fighters(100, true);
    // Every situation gives the parade, so the last trace line is known whatever block was chosen.
    OneMovePerSituation(std::vector<int>(19, oFA_MOVE_PARADE));
    Attacking(other, "T_FISTATTACKL", 15, 18);
    EXPECT_EQ(npc->FindNextFightAction(), oFA_MOVE_PARADE);
    EXPECT_EQ(Count("C: FIGHT: enemyMove:PREHIT"), 1);
    EXPECT_EQ(Count("C: FIGHT: curMove:WAIT"), 1);
    EXPECT_EQ(Count("C: FIGHT: Fight-Instance selected:[ENEMY_PREHIT]"), 1);
    EXPECT_EQ(Count("C: FIGHT: myMove:PARADE"), 1);
    EXPECT_EQ(Count("C: FIGHT: tactic:0"), 1);
    // below log level 5 nothing is written
    log.clear();
    // The option remains set, so only the filter can be what silences the second search.
    zerr.SetFilterLevel(4);
    npc->FindNextFightAction();
    EXPECT_EQ(Count("C: FIGHT:"), 0);
    oCNpc::s_debugFightAI = -1;
}

// An empty block and a missing table are different things: the first gives no move and stops the
// character, the second makes him wait.
TEST_F(FightDecisions, AnEmptyBlockStandsAndATacticWithoutATableWaits) {
    Fighters(100, false);
    std::vector<int> moves = Marked();
    moves[oFA_MY_W_FOCUS] = 0;
    // At distance 100 and facing the enemy this is the block that is asked, so the search meets
    // the 0 at once.
    OneMovePerSituation(moves);
    EXPECT_EQ(npc->FindNextFightAction(), oFA_MOVE_NONE) << "the block's move 0 ends the search";
    // The character is set moving first, so standing afterwards is the work of the decision and
    // not his starting state.
    ai->StartAni(ai->_s_walkl);
    npc->ThinkNextFightAction();
    EXPECT_TRUE(ai->IsStanding());
    EXPECT_TRUE(Queue(npc).empty());

    for (int tactic : {2, -1}) {
        npc->fightTactic = tactic;
        log.clear();
        EXPECT_EQ(npc->FindNextFightAction(), oFA_MOVE_WAIT);
        // Asked twice on purpose: the result must be the same, and the warning must not come a
        // second time.
        EXPECT_EQ(npc->FindNextFightAction(), oFA_MOVE_WAIT);
        EXPECT_EQ(Count("has no fight-ai table; the character waits"), 1) << "one warning per tactic";
    }
    // no fight script at all: every tactic waits
    oCNpc::ExitFightAI();
    // Tactic 0 had its table until the exit above, so the wait now comes from the missing script.
    npc->fightTactic = 0;
    EXPECT_EQ(npc->FindNextFightAction(), oFA_MOVE_WAIT);
}

// Some moves choose between two chains at random, so each is tried with several seeds and the
// chains that turn up are collected in a set.
TEST_F(FightDecisions, MeleeAttackMovesQueueTheirAttackChains) {
    struct Step {
        int sub, combo;
        bool operator==(const Step&) const = default;
    };
    struct Case {
        int move;
        // Each link is a message's subtype with its combo value. A move with two entries here
        // picks one of them by chance.
        std::set<std::vector<std::pair<int, int>>> chains; // every chain the move may queue
    };
    // In chains of several links the links before the last carry -1, except in the side attack,
    // which has 1 on both. The master attack ends with 4 instead of 1.
    const Case cases[] = {
        {oFA_MOVE_ATTACK, {{{M::EV_ATTACKFORWARD, 1}}, {{M::EV_ATTACKLEFT, 1}}}},
        {oFA_MOVE_SIDEATTACK, {{{M::EV_ATTACKLEFT, 1}, {M::EV_ATTACKRIGHT, 1}}}},
        {oFA_MOVE_FRONTATTACK,
         {{{M::EV_ATTACKLEFT, -1}, {M::EV_ATTACKFORWARD, 1}}, {{M::EV_ATTACKFORWARD, -1}, {M::EV_ATTACKRIGHT, 1}}}},
        {oFA_MOVE_TRIPLEATTACK,
         {{{M::EV_ATTACKFORWARD, -1}, {M::EV_ATTACKRIGHT, -1}, {M::EV_ATTACKLEFT, 1}},
          {{M::EV_ATTACKLEFT, -1}, {M::EV_ATTACKRIGHT, -1}, {M::EV_ATTACKFORWARD, 1}}}},
        {oFA_MOVE_WHIRLATTACK,
         {{{M::EV_ATTACKLEFT, -1}, {M::EV_ATTACKRIGHT, -1}, {M::EV_ATTACKLEFT, -1}, {M::EV_ATTACKRIGHT, 1}}}},
        {oFA_MOVE_MASTERATTACK, {{{M::EV_ATTACKLEFT, -1}, {M::EV_ATTACKRIGHT, -1}, {M::EV_ATTACKFORWARD, 4}}}},
    };
    Fighters(100, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        std::set<std::vector<std::pair<int, int>>> seen;
        // Fixed seeds make the run repeatable, and sixteen of them are enough for both variants to
        // appear.
        for (int seed = 1; seed <= 16; ++seed) {
            zSRand(seed);
            // The attacks are only queued and never carried out here, so without this each chain
            // would grow on the one before.
            ClearQueue(npc);
            ASSERT_TRUE(npc->FightAttackMelee(c.move));
            std::vector<std::pair<int, int>> chain;
            for (int i = 0; i < npc->GetEM()->GetNumMessages(); ++i) {
                auto* m = Queued<oCMsgAttack>(npc, i);
                ASSERT_NE(m, nullptr);
                // Left and right have animations of their own; the forward attack uses the common
                // attack state.
                const int ani = m->GetSubType() == M::EV_ATTACKLEFT    ? ai->_t_attackl
                                : m->GetSubType() == M::EV_ATTACKRIGHT ? ai->_t_attackr
                                                                       : ai->_s_attack;
                EXPECT_EQ(m->hitAni, ani);
                chain.push_back({m->GetSubType(), m->combo});
            }
            seen.insert(chain);
        }
        // Equal sets prove both directions: each listed chain was seen and no other one was.
        EXPECT_EQ(seen, c.chains);
    }
    // running, the attack is the run attack
    ClearQueue(npc);
    // From this state the plain attack becomes a single run attack with its own animation, in
    // place of the forward or left one.
    ai->StartAni(ai->_s_walkl);
    ASSERT_TRUE(npc->FightAttackMelee(oFA_MOVE_ATTACK));
    ASSERT_EQ(Queue(npc), (std::vector<tQueued>{Attack(M::EV_ATTACKRUN)}));
    EXPECT_EQ(Queued<oCMsgAttack>(npc, 0)->hitAni, ai->_t_attackmove);
    ClearQueue(npc);
    // A move that is not an attack is refused, and the refusal leaves no message behind.
    EXPECT_FALSE(npc->FightAttackMelee(oFA_MOVE_PARADE));
    EXPECT_TRUE(Queue(npc).empty());
}

// Here the moves go the whole way through ThinkNextFightAction, and each row checks the trace its
// move leaves: a message, a wait time, a target or an animation.
TEST_F(FightDecisions, TheOtherMovesAreCarriedOut) {
    struct Case {
        const char* what;
        int move;
        void (*check)(FightDecisions&);
    };
    const Case cases[] = {
        {"parade", oFA_MOVE_PARADE,
         [](FightDecisions& t) {
             ASSERT_EQ(Queue(t.npc), (std::vector<tQueued>{Attack(M::EV_PARADE)}));
             EXPECT_EQ(Queued<oCMsgAttack>(t.npc, 0)->target, t.other);
         }},
        {"wait", oFA_MOVE_WAIT, [](FightDecisions& t) { EXPECT_FLOAT_EQ(t.npc->fightWaitTime, 200); }},
        {"wait longer", oFA_MOVE_WAIT_LONGER, [](FightDecisions& t) { EXPECT_FLOAT_EQ(t.npc->fightWaitTime, 400); }},
        {"wait extended", oFA_MOVE_WAIT_EXT, [](FightDecisions& t) { EXPECT_FLOAT_EQ(t.npc->fightWaitTime, 400); }},
        {"run", oFA_MOVE_RUN,
         [](FightDecisions& t) {
             EXPECT_EQ(t.npc->rbt.targetVob, t.other);
             // The distance is kept squared, so 120 is stored as 14400.
             EXPECT_FLOAT_EQ(t.npc->rbt.maxTargetDist2, 120.0f * 120.0f) << "the fist's reach, squared";
         }},
        {"strafe", oFA_MOVE_STRAFE,
         [](FightDecisions& t) {
             // the room tests of the fixture world decide whether a side is free
             if (!t.npc->CanStrafe(1, t.ai->_t_strafel) && !t.npc->CanStrafe(0, t.ai->_t_strafer)) {
                 // With neither side free no animation is started, and -1 says that none is being
                 // waited for.
                 EXPECT_EQ(t.npc->fightAni, -1);
                 return;
             }
             EXPECT_TRUE(t.npc->fightAni == t.ai->_t_strafel || t.npc->fightAni == t.ai->_t_strafer);
             EXPECT_TRUE(t.ai->IsActive(t.npc->fightAni));
             // the AI holds its decisions until the side step has ended
             const int id = t.npc->fightAni;
             // A second decision during the side step must not replace it, so the remembered
             // animation has to stay the same.
             t.npc->ThinkNextFightAction();
             EXPECT_EQ(t.npc->fightAni, id);
             // The limit of 20 steps keeps an animation that does not end from hanging the test.
             for (int i = 0; i < 20 && t.ai->IsActive(id); ++i)
                 t.Step();
             // Once the animation is over, this check resets the number to -1, which lets the AI
             // decide again.
             t.npc->CheckRunningFightAnis();
             EXPECT_EQ(t.npc->fightAni, -1);
         }},
        {"jump back", oFA_MOVE_JUMPBACK,
         [](FightDecisions& t) {
             const int id = t.model->GetAniIDFromAniName("T_FISTPARADEJUMPB");
             // The fixture world may leave no room behind the character; then the move must have
             // started nothing.
             if (!t.npc->CanJumpBack(id)) {
                 EXPECT_EQ(t.npc->fightAni, -1);
                 return;
             }
             EXPECT_EQ(t.npc->fightAni, id);
             EXPECT_TRUE(t.ai->IsActive(id));
         }},
        {"stand up and the states stand", oFA_MOVE_STANDUP,
         [](FightDecisions& t) {
             EXPECT_TRUE(t.ai->IsStanding());
             EXPECT_TRUE(Queue(t.npc).empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fighters(100, false);
        // Every situation gives the move under test, so it does not matter how the position is
        // classed.
        OneMovePerSituation(std::vector<int>(19, c.move));
        ai->StartAni(ai->_s_walkl);
        // Only the run starts out of the state set above; the other moves begin from _s_walk.
        if (c.move != oFA_MOVE_RUN) ai->StartAni(ai->_s_walk);
        npc->ThinkNextFightAction();
        // The move is remembered after it was carried out; the extended wait of a bow fighter
        // relies on this value.
        EXPECT_EQ(npc->lastFightAction, c.move);
        c.check(*this);
        TearDown();
        SetUp();
    }
}

// A turn is queued as a movement message only if there is something to turn; an enemy straight
// ahead gives an empty queue.
TEST_F(FightDecisions, TurningFacesTheEnemy) {
    // 45 degrees off to the right, within reach but not too close
    Fighters(0, false);
    // Equal x and z make the 45 degrees, and the distance is about 99, the square root of 70 * 70
    // + 70 * 70.
    other->SetPositionWorld(zVEC3(70, 0, 70));
    OneMovePerSituation(std::vector<int>(19, oFA_MOVE_TURN));
    npc->ThinkNextFightAction();
    ASSERT_EQ(Queue(npc), (std::vector<tQueued>{{"movement", oCMsgMovement::EV_TURNTOVOB}}));
    EXPECT_EQ(Queued<oCMsgMovement>(npc, 0)->targetVob, other);
    EXPECT_EQ(npc->GetBodyState(), BS_STAND);
    // straight ahead nothing is queued
    ClearQueue(npc);
    // The same move is drawn again, so only the new position can explain the empty queue.
    other->SetPositionWorld(zVEC3(0, 0, 100));
    npc->ThinkNextFightAction();
    EXPECT_TRUE(Queue(npc).empty());
}

// Fighting checks the weapon before it lets the AI think. The parade in every situation serves as
// a sign: it appears in the queue only if the AI was reached.
TEST_F(FightDecisions, TheFrameDrawsAWeaponAndPutsAwayABowWithoutArrows) {
    Fighters(100, false);
    OneMovePerSituation(std::vector<int>(19, oFA_MOVE_PARADE));
    // paused: nothing
    SetFrameTime(0);
    npc->Fighting();
    EXPECT_TRUE(Queue(npc).empty());
    SetFrameTime(40);
    // no weapon out: the last one is drawn
    npc->fightMode = NPC_WEAPON_NONE;
    // The mode used last decides which weapon is drawn, and it has to come back as the target of
    // the message.
    ai->wmodeLast = NPC_WEAPON_1HS;
    npc->Fighting();
    ASSERT_EQ(Queue(npc), (std::vector<tQueued>{{"weapon", oCMsgWeapon::EV_DRAWWEAPON}}));
    EXPECT_EQ(Queued<oCMsgWeapon>(npc, 0)->targetMode, NPC_WEAPON_1HS);
    // a bow without arrows goes away for the best weapon
    ClearQueue(npc);
    // The fixture's fighter carries no arrows. The bow is removed before the best weapon is put
    // on, and the order of the two messages is part of the check.
    npc->fightMode = NPC_WEAPON_BOW;
    npc->Fighting();
    EXPECT_EQ(Queue(npc), (std::vector<tQueued>{{"weapon", oCMsgWeapon::EV_REMOVEWEAPON},
                                                {"weapon", oCMsgWeapon::EV_EQUIPBESTWEAPON}}));
    // fists: the AI thinks
    ClearQueue(npc);
    npc->fightMode = NPC_WEAPON_FIST;
    npc->Fighting();
    EXPECT_EQ(Queue(npc), (std::vector<tQueued>{Attack(M::EV_PARADE)}));
    EXPECT_TRUE(npc->rbt.stopAtChasm);
}

// The handler is called directly with messages from the stack. Its result tells the queue what to
// do: 1 means done, 0 means call again next frame.
TEST_F(FightDecisions, TheBowAttackAimsTurnsAndShoots) {
    // lined up: aim and shoot at once
    Fighters(500, false);
    oCMsgAttack bow(M::EV_ATTACKBOW, other, 3000.0f);
    EXPECT_EQ(npc->EV_AttackBow(&bow), 1);
    std::vector<tQueued> both = Queue(npc);
    // Sorted by subtype, because the test is about which messages are queued and not about their
    // order.
    std::sort(both.begin(), both.end(), [](const tQueued& a, const tQueued& b) { return a.sub < b.sub; });
    ASSERT_EQ(both, (std::vector<tQueued>{Attack(M::EV_AIMAT), Attack(M::EV_SHOOTAT)}));
    EXPECT_EQ(Queued<oCMsgAttack>(npc, 0)->target, other);
    EXPECT_EQ(Queued<oCMsgAttack>(npc, 1)->target, other);

    // an aim at someone else is replaced; off to the side, the archer turns while its aim time
    // lasts and shoots without a target when it runs out
    ClearQueue(npc);
    // An aim at the character himself stands for one at the wrong target.
    auto* stray = new oCMsgAttack(M::EV_AIMAT, npc, 0.0f);
    npc->GetEM()->OnMessage(stray, npc);
    // About 11 degrees off to the side, enough that the archer has to turn before he may shoot.
    other->SetPositionWorld(zVEC3(100, 0, 500));
    SetFrameTime(40);
    oCMsgAttack slow(M::EV_ATTACKBOW, other, 50.0f);
    EXPECT_EQ(npc->EV_AttackBow(&slow), 0);
    EXPECT_TRUE(stray->IsDeleted());
    // Each call takes the frame time off: 50 - 40 leaves 10, so the attack goes on. The next call
    // goes below 0 and forces the shot.
    EXPECT_FLOAT_EQ(slow.aimTime, 10);
    // The archer turned during the first call, so the enemy moves further out to keep him from
    // being lined up.
    other->SetPositionWorld(zVEC3(300, 0, 500)); // it stays off to the side
    EXPECT_EQ(npc->EV_AttackBow(&slow), 1);
    const std::vector<tQueued> q = Queue(npc);
    oCMsgAttack* shot = nullptr;
    for (int i = 0; i < npc->GetEM()->GetNumMessages(); ++i)
        if (auto* m = Queued<oCMsgAttack>(npc, i); m && m->GetSubType() == M::EV_SHOOTAT && !m->target) shot = m;
    ASSERT_NE(shot, nullptr) << "a shot without a target";
    EXPECT_EQ(shot->combo, 1);
    EXPECT_EQ(shot->hitAni, 0);
    // The first call already queued an aim at the enemy, and the second must not add another.
    EXPECT_EQ(std::count(q.begin(), q.end(), Attack(M::EV_AIMAT)), 1) << "the enemy's aim is kept";

    // the magic attack message never blocks the queue
    oCMsgAttack magic(M::EV_ATTACKMAGIC, other, 0.0f);
    // It reports itself done on the first call, even without any aim time.
    EXPECT_EQ(npc->EV_AttackMagic(&magic), 1);
}

} // namespace

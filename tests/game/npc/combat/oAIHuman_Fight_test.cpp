// The hero's fight keys on two fixture fighters: the melee keys of both schemes turned into
// attack, parade and side-step messages, the weapon choice, the threat status and the throw-back
// of a heavy hit.

#include "tests/game/npc/combat/fightai_fixture.h"

#include "engine/model/zModelInstance.h"
#include "engine/world/spatial/zRigidBody.h"
#include "game/npc/control/oAIHuman.h"

#include <gtest/gtest.h>

namespace {

using faitest::Attack;
using faitest::FightAITest;
using faitest::tQueued;
using M = oCMsgAttack;

// Hero() has to run before human is used, and again after each SetUp, because it builds new
// fighters and a new human AI.
struct FightKeys : FightAITest {
    oCAIHuman* human = nullptr;
    // Puts the enemy at the distance, facing the hero, and makes it the hero's focus. A failed
    // ASSERT here leaves this helper, not the calling test.
    void Hero(float distance = 100) {
        Fighters(distance, true);
        oCNpc::player = npc;
        npc->SetFocusVob(other);
        human = npc->humanAI;
        ASSERT_NE(human, nullptr);
    }
    // Replaces both sets, so no key carries over from an earlier call. A key in once also reads as
    // held through tKeys::GetState and need not be listed twice.
    void Keys(std::set<int> held, std::set<int> once) {
        keys.held = std::move(held);
        keys.once = std::move(once);
    }
};

// Left and right steps share this sub-type; the rows below tell them apart by the animation.
const tQueued kStrafe{"movement", oCMsgMovement::EV_STRAFE};

TEST_F(FightKeys, BothSchemesTurnKeysIntoAttacksParadesAndSideSteps) {
    struct Case {
        const char* what;
        int oldScheme;
        std::set<int> held, once;
        bool walking;
        std::vector<tQueued> queued;
        int result;
        const char* ani = nullptr; // the first message's animation by name
    };
    // The queue and the result are separate expectations: the action key alone queues nothing yet
    // returns 1, while the side-move key alone queues nothing and returns 0. The special attack
    // has the same sub-type as the plain forward attack, so its row differs from that one in the
    // animation name.
    const Case cases[] = {
        // the old scheme: the action key with a direction
        {"old: action alone turns and stands", 1, {GAME_ACTION}, {}, false, {}, 1},
        {"old: action and up pressed", 1, {GAME_ACTION}, {GAME_UP}, false, {Attack(M::EV_ATTACKFORWARD)}, 1,
         "S_FISTATTACK"},
        {"old: action and up while running", 1, {GAME_ACTION, GAME_UP}, {}, true, {Attack(M::EV_ATTACKRUN)}, 1,
         "T_FISTATTACKMOVE"},
        {"old: action and down pressed", 1, {GAME_ACTION}, {GAME_DOWN}, false, {Attack(M::EV_PARADE)}, 1},
        {"old: action and left pressed", 1, {GAME_ACTION}, {GAME_LEFT}, false, {Attack(M::EV_ATTACKLEFT)}, 1,
         "T_FISTATTACKL"},
        {"old: action and strafe right pressed", 1, {GAME_ACTION}, {GAME_STRAFERIGHT}, false,
         {Attack(M::EV_ATTACKRIGHT)}, 1, "T_FISTATTACKR"},
        {"old: action, up and the side-move key: the special attack", 1, {GAME_ACTION, GAME_SMOVE}, {GAME_UP},
         false, {Attack(M::EV_ATTACKFORWARD)}, 1, "T_FISTSPECIALATTACK"},
        {"old: side-move and left", 1, {GAME_SMOVE, GAME_LEFT}, {}, false, {kStrafe}, 1, "T_FISTRUNSTRAFEL"},
        {"old: side-move and down", 1, {GAME_SMOVE, GAME_DOWN}, {}, false, {Attack(M::EV_PARADE)}, 1},
        {"old: side-move alone", 1, {GAME_SMOVE}, {}, false, {}, 0},
        {"old: down alone", 1, {GAME_DOWN}, {}, false, {Attack(M::EV_PARADE)}, 1},
        {"old: down with up", 1, {GAME_DOWN, GAME_UP}, {}, false, {}, 0},
        {"old: nothing", 1, {}, {}, false, {}, 0},
        // the new scheme: three attack keys and a parade key
        {"new: action pressed", 0, {}, {GAME_ACTION}, false, {Attack(M::EV_ATTACKFORWARD)}, 1, "S_FISTATTACK"},
        {"new: action held while running", 0, {GAME_ACTION}, {}, true, {Attack(M::EV_ATTACKRUN)}, 1},
        {"new: action while running and left pressed", 0, {GAME_ACTION}, {GAME_ACTIONLEFT}, true,
         {Attack(M::EV_ATTACKRUN), Attack(M::EV_ATTACKLEFT)}, 1},
        {"new: parade pressed", 0, {}, {GAME_PARADE}, false, {Attack(M::EV_PARADE)}, 1},
        {"new: left attack", 0, {}, {GAME_ACTIONLEFT}, false, {Attack(M::EV_ATTACKLEFT)}, 1, "T_FISTATTACKL"},
        {"new: right attack", 0, {}, {GAME_ACTIONRIGHT}, false, {Attack(M::EV_ATTACKRIGHT)}, 1, "T_FISTATTACKR"},
        {"new: side-move and right", 0, {GAME_SMOVE, GAME_RIGHT}, {}, false, {kStrafe}, 1, "T_FISTRUNSTRAFER"},
        {"new: side-move while attacking: no side step", 0, {GAME_SMOVE, GAME_LEFT}, {GAME_ACTION}, false,
         {Attack(M::EV_ATTACKFORWARD)}, 1, "T_FISTSPECIALATTACK"},
        {"new: down: the jump-back parade", 0, {GAME_DOWN}, {}, false, {Attack(M::EV_PARADE)}, 1},
        {"new: down in the frame of an attack: no parade", 0, {GAME_DOWN}, {GAME_ACTION}, false,
         {Attack(M::EV_ATTACKFORWARD)}, 1},
        {"new: nothing", 0, {}, {}, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hero();
        oCNpc::s_bUseOldControls = c.oldScheme;
        // Hero leaves the character in the standing animation, so the running cases have to switch
        // after it.
        if (c.walking) ai->StartAni(ai->_s_walkl);
        Keys(c.held, c.once);
        EXPECT_EQ(human->FightMelee(), c.result);
        // Compares the whole queue in order. It is an ASSERT because the animation check below
        // reads message 0.
        ASSERT_EQ(Queue(npc), c.queued);
        if (c.ani) {
            auto* first = npc->GetEM()->GetEventMessage(0);
            const int id = model->GetAniIDFromAniName(c.ani);
            // Attacks and movements keep their animation in different fields, so the cast that
            // matches decides which one is compared.
            if (auto* a = dynamic_cast<oCMsgAttack*>(first)) { EXPECT_EQ(a->hitAni, id); }
            if (auto* s = dynamic_cast<oCMsgMovement*>(first)) { EXPECT_EQ(s->ani, id); }
        }
        for (int i = 0; i < npc->GetEM()->GetNumMessages(); ++i)
            if (auto* a = Queued<oCMsgAttack>(npc, i)) {
                if (a->GetSubType() == M::EV_PARADE) {
                    EXPECT_EQ(a->target, other) << "the parade is at the focus";
                    // A parade counts as the jump back when down is merely held, without the
                    // action key or a fresh press. "old: down alone" holds only GAME_DOWN, so
                    // finishStarted must be 1; "old: action and down pressed" holds GAME_ACTION,
                    // so it must be 0, as it is for a pressed GAME_PARADE.
                    const bool jumpBack = !c.held.count(GAME_ACTION) && !c.once.count(GAME_PARADE) &&
                                          !c.once.count(GAME_DOWN);
                    EXPECT_EQ(a->finishStarted, jumpBack ? 1u : 0u);
                } else {
                    EXPECT_EQ(a->combo, 1);
                }
            }
        // Each case gets a fresh fixture. SetUp comes last so that the framework's own TearDown
        // after the test finds a complete fixture to take apart.
        TearDown();
        SetUp();
    }
}

TEST_F(FightKeys, TheForwardAttackOnADownedFocusIsTheFinishingMove) {
    // Added before Hero, which creates both fighters' models from the fixture model.
    Transition("T_1HSFINISH", "S_1HRUN", 20);
    Loops({"S_1HRUN", "S_WOUNDED"});
    Hero();
    Compile("func void ZS_UNCONSCIOUS() {};");
    // Both conditions must hold before the cases mean anything: with a conscious focus the first
    // case would not be testing the finishing move.
    ASSERT_GT(other->state.StartAIState(-4, 0, 0, 0, 0), -1);
    ASSERT_TRUE(other->IsUnconscious());
    otherModel->StartAni(zSTRING("S_WOUNDED"), 0);
    struct Case {
        int mode;
        tQueued expected;
        const char* ani;
    };
    // Keys and focus are the same in both cases and the weapon mode alone differs: the one-handed
    // sword finishes the downed enemy, fists still make the ordinary forward attack.
    for (const Case& c : {Case{NPC_WEAPON_1HS, Attack(M::EV_ATTACKFINISH), "T_1HSFINISH"},
                          Case{NPC_WEAPON_FIST, Attack(M::EV_ATTACKFORWARD), "S_FISTATTACK"}}) {
        SCOPED_TRACE(c.ani);
        // Both cases share one fixture, so without this the second would find the finishing move
        // still queued.
        ClearQueue(npc);
        // Just the field changes; the controller keeps the fist animations that Arm gave it.
        npc->fightMode = c.mode;
        oCNpc::s_bUseOldControls = 1;
        Keys({GAME_ACTION}, {GAME_UP});
        human->FightMelee();
        ASSERT_EQ(Queue(npc), (std::vector<tQueued>{c.expected}));
        auto* a = Queued<oCMsgAttack>(npc, 0);
        if (c.mode == NPC_WEAPON_1HS) {
            EXPECT_EQ(a->hitAni, model->GetAniIDFromAniName(c.ani));
            EXPECT_EQ(a->target, other);
        } else {
            EXPECT_EQ(a->hitAni, ai->_s_attack);
        }
    }
}

TEST_F(FightKeys, TheWeaponKeyChoosesDrawsAndPutsAway) {
    Hero();
    // With the weapon key held, a press of up or down sets the direction of the choice: targetMode
    // 1 for up, -1 for down.
    Keys({GAME_WEAPON}, {GAME_UP});
    human->WeaponChoose();
    ASSERT_EQ(Queue(npc), (std::vector<tQueued>{{"weapon", oCMsgWeapon::EV_CHOOSEWEAPON}}));
    EXPECT_EQ(Queued<oCMsgWeapon>(npc, 0)->targetMode, 1);
    ClearQueue(npc);
    Keys({GAME_WEAPON}, {GAME_DOWN});
    human->WeaponChoose();
    EXPECT_EQ(Queued<oCMsgWeapon>(npc, 0)->targetMode, -1);

    // released while choosing: the second drawing phase, melee focus
    ClearQueue(npc);
    Keys({}, {});
    // The choosing state is set by hand, so the call sees a choice in progress with no key held
    // any more.
    human->changeWeapon = 1;
    human->wmodeSelect = NPC_WEAPON_FIST;
    human->WeaponChoose();
    EXPECT_EQ(Queue(npc), (std::vector<tQueued>{{"weapon", oCMsgWeapon::EV_DRAWWEAPON2}}));
    // released while putting away and standing: only the action mode goes back
    ClearQueue(npc);
    human->changeWeapon = 0;
    human->actionMode = oCAniCtrl_Human::ANI_ACTION_CHOOSEWEAPON;
    human->WeaponChoose();
    EXPECT_TRUE(Queue(npc).empty());
    EXPECT_EQ(human->actionMode, oCAniCtrl_Human::ANI_ACTION_NORMAL);
    // ... and while running the second removing phase
    ai->StartAni(ai->_s_walkl);
    // changeWeapon is still 0 and the action mode is already normal again, so the running
    // animation is what now makes the call queue a message.
    human->WeaponChoose();
    EXPECT_EQ(Queue(npc), (std::vector<tQueued>{{"weapon", oCMsgWeapon::EV_REMOVEWEAPON2}}));
}

TEST_F(FightKeys, TheThreatStatusFollowsArmedAttackersNearTheHero) {
    Compile("func void ZS_ATTACK() {}; func int ZS_ATTACK_LOOP() { return 0; }; func void ZS_MM_ATTACK() {};");
    struct Case {
        const char* what;
        zVEC3 at;
        int heroMode, attackerMode;
        bool attacking;
        int expected;
    };
    // 800 along both axes is about 1131 away in a straight line, although each axis alone is less
    // than the 999 that still counts. That row would fail if the distance were checked axis by
    // axis.
    const Case cases[] = {
        {"an attacker 999 away, the hero armed", {0, 0, 999}, NPC_WEAPON_FIST, NPC_WEAPON_FIST, true,
         oHERO_STATUS_FGT},
        {"the hero unarmed", {0, 0, 999}, NPC_WEAPON_NONE, NPC_WEAPON_FIST, true, oHERO_STATUS_THR},
        {"800 along two axes is too far", {800, 0, 800}, NPC_WEAPON_FIST, NPC_WEAPON_FIST, true,
         oHERO_STATUS_STD},
        {"unarmed attackers are no threat", {0, 0, 300}, NPC_WEAPON_FIST, NPC_WEAPON_NONE, true, oHERO_STATUS_STD},
        {"an armed character in another state", {0, 0, 300}, NPC_WEAPON_FIST, NPC_WEAPON_FIST, false,
         oHERO_STATUS_STD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hero();
        other->SetPositionWorld(c.at);
        npc->fightMode = c.heroMode;
        other->fightMode = c.attackerMode;
        if (c.attacking) { ASSERT_GT(other->state.StartAIState(zSTRING("ZS_ATTACK"), 0, 0, 0, 0), -1); }
        EXPECT_EQ(human->GetEnemyThreat(), c.expected);
        // The list holds armed characters in range whatever their state: the last row expects one
        // entry although its status is standard. The test at.x == 0 stands for being in range,
        // since the row that is too far is the one with an x offset.
        EXPECT_EQ(oCAIHuman::s_threatList.GetNum(), c.attackerMode != NPC_WEAPON_NONE && c.at.x == 0 ? 1 : 0);
        TearDown();
        SetUp();
        Compile("func void ZS_ATTACK() {}; func int ZS_ATTACK_LOOP() { return 0; }; func void ZS_MM_ATTACK() {};");
    }
    // a wounded hero alone is threatened
    Hero();
    // Moves the enemy far out of range, so the hero's own hit points decide the status. The limit
    // lies between 5, which is threatened, and 6, which is not.
    other->SetPositionWorld(zVEC3(0, 0, 5000));
    npc->attribute[NPC_ATR_HITPOINTS] = 5;
    EXPECT_EQ(human->GetEnemyThreat(), oHERO_STATUS_THR);
    npc->attribute[NPC_ATR_HITPOINTS] = 6;
    EXPECT_EQ(human->GetEnemyThreat(), oHERO_STATUS_STD);
    // out of any world: 0, the list as it was
    world->RemoveVob(npc);
    EXPECT_EQ(human->GetEnemyThreat(), oHERO_STATUS_STD);
}

TEST_F(FightKeys, AHeavyHitThrowsBackWithinTheScriptsLimits) {
    Compile("const int DAMAGE_FLY_CM_MAX = 300; const int DAMAGE_FLY_CM_MIN = 50; "
            "const int DAMAGE_FLY_CM_PER_POINT = 5;");
    Loops({"S_FALL", "S_FALLB"});
    Hero();
    struct Case {
        float damage;
        zVEC3 dir;
        float expectedX; // fly x 100 along the direction
        const char* fall;
    };
    // The distance is damage times 5, held between 50 and 300, then times 100. Damage 1 gives 5,
    // raised to 50, so 5000; 20 gives 100, so 10000; 1000 gives 5000, cut to 300, so 30000. Throws
    // along z leave x at 0 and test the choice of fall: S_FALLB for a throw against the heading,
    // S_FALL for the others.
    const Case cases[] = {{0, {1, 0, 0}, 5000, "S_FALL"},     {1, {1, 0, 0}, 5000, "S_FALL"},
                          {20, {0, 0, 1}, 0, "S_FALL"},        {20, {1, 0, 0}, 10000, "S_FALL"},
                          {1000, {1, 0, 0}, 30000, "S_FALL"}, {20, {0, 0, -1}, 0, "S_FALLB"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        // All cases share one character, which the previous throw left lifted and falling.
        // Position and heading are restored because the height check and the choice of fall depend
        // on them.
        npc->SetPositionWorld(zVEC3(0, 0, 0));
        npc->SetHeadingAtWorld(zVEC3(0, 0, 1));
        // StartFlyDamage overwrites its direction argument with the resulting velocity, so it gets
        // a copy of the table's value.
        zVEC3 dir = c.dir;
        human->StartFlyDamage(c.damage, dir);
        EXPECT_FLOAT_EQ(dir.x, c.expectedX);
        // The upward part depends on neither the damage nor the direction.
        EXPECT_FLOAT_EQ(dir.y, 0.8f * human->jumpUpForce);
        EXPECT_TRUE(Plays(c.fall));
        // The throw starts by lifting the character 30 from the ground height of 0.
        EXPECT_NEAR(npc->GetPositionWorld().y, 30, 0.01f);
        ASSERT_NE(npc->GetRigidBody(), nullptr);
        EXPECT_TRUE(npc->GetRigidBody()->GetGravityEnabled());
    }
}

} // namespace

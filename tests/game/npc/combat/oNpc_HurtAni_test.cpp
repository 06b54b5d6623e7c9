// Hurt animations: stumbles by the attacker's side, the flinch of armed players and held
// characters, what keeps a victim from stumbling, the throw back, falls, the pained face and the
// death animations.

#include "tests/game/npc/combat/combat_fixture.h"

#include <gtest/gtest.h>

using namespace cbttest;

namespace {

// Feeds hand-built damage descriptors into OnDamage_Anim and reads the outcome back from the
// victim's message queue, its body state and its playing animations. The table tests reuse one
// victim for all their rows, so each row first clears what the row before it left behind. Queue()
// renders a message as text, and these two prefixes tell a stumble, queued as no overlay, from a
// flinch, queued as an overlay. The player pointer and the creation and throw hooks are statics
// shared beyond one test.
const std::string kNoOverlay = "conv:" + std::to_string(oCMsgConversation::EV_PLAYANI_NOOVERLAY) + ":";
const std::string kOverlay = "conv:" + std::to_string(oCMsgConversation::EV_PLAYANI) + ":";

} // namespace

TEST_F(DamageTest, AHitStumblesTowardsTheAttackersSideOrFlinchesWhereItMayNotBreakOff) {
    MakeVictim();
    struct Case {
        const char* what;
        zVEC3 attackerAt;
        float realDamage;
        bool victimIsPlayer;
        int weaponMode, interruptOverride;
        bool interruptable;
        // The expected queue in order. A stumble replaces what the victim had waiting, a flinch
        // goes in ahead of it, and a hit too weak for either leaves it alone.
        std::vector<std::string> queue;
        int bodyState;
    } cases[] = {
        {"from the front",
         zVEC3(0, 0, 100),
         12,
         false,
         0,
         0,
         true,
         {kNoOverlay + "T_STUMBLEB:high"},
         BS_STUMBLE},
        {"from behind right",
         zVEC3(60, 0, -100),
         12,
         false,
         0,
         0,
         true,
         {kNoOverlay + "T_STUMBLE:high"},
         BS_STUMBLE},
        {"from behind left",
         zVEC3(-60, 0, -100),
         12,
         false,
         0,
         0,
         true,
         {kNoOverlay + "T_STUMBLE:high"},
         BS_STUMBLE},
        {"below two hit points: no stumble", zVEC3(0, 0, 100), 1.9f, false, 0, 0, true, {"queued"}, BS_STAND},
        {"the armed player flinches",
         zVEC3(0, 0, 100),
         12,
         true,
         NPC_WEAPON_1HS,
         0,
         true,
         {kOverlay + "T_GOTHIT:high", "queued"},
         BS_STAND},
        {"a held character flinches",
         zVEC3(0, 0, 100),
         12,
         false,
         0,
         1,
         true,
         {kOverlay + "T_GOTHIT:high", "queued"},
         BS_STAND},
        {"a body state that may not be broken off",
         zVEC3(0, 0, 100),
         12,
         false,
         0,
         0,
         false,
         {kOverlay + "T_GOTHIT:high", "queued"},
         BS_STAND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        npc->ClearEM();
        npc->SetBodyState(BS_STAND);
        // The interruptable bit is forced by hand after SetBodyState, so that only the row decides
        // it; the other bits stay as they were set.
        npc->bodyState =
            (npc->bodyState & ~BS_FLAG_INTERRUPTABLE) | (c.interruptable ? int(BS_FLAG_INTERRUPTABLE) : 0);
        // The same armed victim counts as the player only through this pointer, so it is rewritten
        // for each row.
        oCNpc::player = c.victimIsPlayer ? npc : nullptr;
        npc->fightMode = c.weaponMode;
        npc->bsInterruptableOverride = c.interruptOverride;
        // something of the victim's own waits in its queue
        auto* own = new oCMsgConversation(oCMsgConversation::EV_PLAYANI, zSTRING("queued"));
        // Queued before the hit, so that the result shows whether the reaction cleared the queue
        // or was put in front.
        npc->GetEM()->OnMessage(own, npc);
        attacker->SetPositionWorld(c.attackerAt);
        Desc d = Hit(oEDamageType_Edge, {}, attacker);
        // Sets the damage that the threshold looks at: 12 points stumble, 1.9 do not.
        d.realDamage = c.realDamage;
        npc->OnDamage_Anim(d);
        std::vector<std::string> q = Queue();
        // A rendered entry carries the message's number and more around the name, so it is cut
        // down to the plain word used in the table.
        for (std::string& s : q)
            if (s.find(":queued") != std::string::npos) s = "queued";
        EXPECT_EQ(q, c.queue);
        EXPECT_EQ(npc->GetBodyState(), c.bodyState);
    }
    // A static outlives the fixture, so it must not keep pointing at this test's victim.
    oCNpc::player = nullptr;
}

TEST_F(DamageTest, AQueuedWeaponChangeOrFinishingMoveKeepsTheVictimFromStumbling) {
    MakeVictim();
    struct Case {
        const char* what;
        // A maker instead of a finished message, so that each row queues a fresh object of its
        // own.
        zCEventMessage* (*make)();
        int lastChange;
        bool stumbles;
    } cases[] = {
        {"drawing a weapon",
         []() -> zCEventMessage* { return new oCMsgWeapon(oCMsgWeapon::EV_DRAWWEAPON, 0, 0); }, 0, false},
        {"choosing a weapon",
         []() -> zCEventMessage* { return new oCMsgWeapon(oCMsgWeapon::EV_CHOOSEWEAPON, 0, 0); }, 0, false},
        {"a finishing move",
         []() -> zCEventMessage* { return new oCMsgAttack(oCMsgAttack::EV_ATTACKFINISH, nullptr, 0); }, 0,
         false},
        {"equipping armour is no weapon change",
         []() -> zCEventMessage* { return new oCMsgWeapon(oCMsgWeapon::EV_EQUIPBESTARMOR, 0, 0); }, 0, true},
        {"after a completed removal",
         []() -> zCEventMessage* { return new oCMsgWeapon(oCMsgWeapon::EV_DRAWWEAPON, 0, 0); }, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        npc->ClearEM();
        npc->SetBodyState(BS_STAND);
        npc->bodyState |= BS_FLAG_INTERRUPTABLE;
        npc->GetEM()->OnMessage(c.make(), npc);
        // The first and the last row queue the same draw message. Only this value, 0 against 1,
        // turns the expected result from no stumble into a stumble.
        ai->weaponMode = c.lastChange;
        Desc d = Hit(oEDamageType_Edge, {}, attacker);
        d.realDamage = 10;
        npc->OnDamage_Anim(d);
        EXPECT_EQ(npc->GetBodyState() == BS_STUMBLE, c.stumbles);
    }
}

// A controller held in the combo window of its hit.
class ComboAI : public oCAIHuman {
public:
    // Reports a running combo whatever the state, so the test need not start an attack.
    int IsInCombo() const override { return 1; }
};

TEST_F(DamageTest, ThePlayerInTheMiddleOfAComboDoesNotStumble) {
    // Has to be set before MakeVictim, or the victim would not get the ComboAI.
    oCNpc::s_createHumanAI = []() -> oCAIHuman* { return new ComboAI; };
    MakeVictim();
    oCNpc::player = npc;
    Desc d = Hit(oEDamageType_Edge, {}, attacker);
    // The same 10 points make a victim stumble in the test above, so the empty queue here comes
    // from the combo.
    d.realDamage = 10;
    npc->OnDamage_Anim(d);
    EXPECT_TRUE(Queue().empty());
    oCNpc::player = nullptr;
}



TEST_F(DamageTest, BarrierAndFlyDamageThrowTheVictimBackOnDryLandOnly) {
    MakeVictim();
    // Static because the hook is a lambda without captures. It is cleared because its contents
    // would survive a repeated run in the same process.
    static std::vector<std::pair<float, zVEC3>> thrown;
    thrown.clear();
    oCNpc::s_startFlyDamage = [](oCAIHuman*, float strength, zVEC3& dir) {
        thrown.push_back({strength, dir});
    };

    // the barrier: along the aux vector, unnormalised
    Desc barrier = Hit(oEDamageType_Barrier, {});
    barrier.effectiveDamageByType[oEDamageIndex_Barrier] = 30;
    barrier.realDamage = 30;
    barrier.auxLocation = zVEC3(0, 50, 200);
    npc->OnDamage_Anim(barrier);
    ASSERT_EQ(thrown.size(), 1u);
    EXPECT_FLOAT_EQ(thrown[0].first, 30);
    EXPECT_FLOAT_EQ(thrown[0].second.z, 200);
    EXPECT_EQ(npc->flyDamage, 1);
    EXPECT_TRUE(Queue().empty()) << "a throw is no stumble";

    // fly damage with nobody behind it: away from the point in front, backwards
    npc->flyDamage = 0;
    Desc fly = Hit(oEDamageType_Fly, {});
    fly.effectiveDamageByType[oEDamageIndex_Fly] = 8;
    fly.realDamage = 8;
    npc->OnDamage_Anim(fly);
    ASSERT_EQ(thrown.size(), 2u);
    // The direction comes out at unit scale here, with z about -1, where the barrier passed on its
    // raw 200.
    EXPECT_NEAR(thrown[1].second.z, -1, 0.1f);
    EXPECT_NEAR(thrown[1].second.x, 0, 1e-4f);

    // in water or lying: no throw
    Water(1, 50);
    npc->OnDamage_Anim(barrier);
    // The water is taken away again, so that the next hit is held back by the lying state alone.
    Water(0, -100);
    npc->SetBodyState(BS_LIE);
    npc->OnDamage_Anim(barrier);
    // One check covers both hits: the count stays at the two throws from before.
    EXPECT_EQ(thrown.size(), 2u);
}

TEST_F(DamageTest, AFallPlaysNothingAndLeavesTheAnglesWhichAnyOtherHitSets) {
    MakeVictim();
    Sound();
    attacker->SetPositionWorld(zVEC3(100, 0, 0));
    Desc fall = Hit(oEDamageType_Fall, {}, attacker);
    fall.realDamage = 50;
    // A marker that the attacker's place at the side would not produce. If it survives, the fall
    // never had its angles worked out.
    fall.azimuth = 7;
    npc->OnDamage_Anim(fall);
    EXPECT_FLOAT_EQ(fall.azimuth, 7);
    EXPECT_TRUE(Queue().empty());

    Desc hit = Hit(oEDamageType_Edge, {}, attacker);
    // Below the two points a stumble needs, yet the angles are still written into the descriptor.
    hit.realDamage = 1;
    npc->OnDamage_Anim(hit);
    EXPECT_NEAR(std::fabs(hit.azimuth), 90, 1) << "the attacker stands at the side";
    EXPECT_TRUE(Queue().empty()) << "one hit point never stumbles";
}

TEST_F(DamageTest, AKillingHitStartsTheDeathByTheAttackersSideOrTheDrowning) {
    MakeVictim();
    struct Case {
        const char* what;
        zVEC3 attackerAt;
        int actionMode;
        const char* ani;
    } cases[] = {
        {"from the front", zVEC3(0, 0, 100), 0, "T_DEADB"},
        {"from behind left", zVEC3(-60, 0, -100), 0, "T_DEAD"},
        {"from behind right", zVEC3(60, 0, -100), 0, "T_DEAD"},
        {"swimming", zVEC3(0, 0, 100), oCAniCtrl_Human::ANI_ACTION_SWIM, "T_DIVE_2_DROWNED"},
        {"diving", zVEC3(0, 0, 100), oCAniCtrl_Human::ANI_ACTION_DIVE, "T_DIVE_2_DROWNED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one model. Both rows from behind expect T_DEAD, so without this stop the
        // second could pass on the animation left by the first.
        model->StopAnisLayerRange(0, 100);
        ai->actionMode = c.actionMode;
        attacker->SetPositionWorld(c.attackerAt);
        Desc d = Hit(oEDamageType_Edge, {}, attacker);
        d.realDamage = 40;
        // The test marks the hit as deadly through this flag. 40 points alone are far above what a
        // stumble needs, which is why the queue is checked too.
        d.stateFlags = Desc::kStateDead;
        npc->OnDamage_Anim(d);
        EXPECT_TRUE(Plays(c.ani));
        EXPECT_TRUE(Queue().empty()) << "no stumble on a killing hit";
    }
}

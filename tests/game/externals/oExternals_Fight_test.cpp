// The fight built-ins that need a character with a model and its human AI: a fight or flight
// step run at once only while nothing but overlays is queued, and the finishing move's animation
// looked up in the model for the weapon mode.

#include "tests/game/npc/control/control_fixture.h"

#include "engine/world/zEventMan.h"
#include "game/externals/oExternals.h"
#include "game/npc/oNpcMessage.h"
#include "game/session/oGame.h"

namespace {

const char* const kScript = R"(
class C_NPC { var int id; };
instance SELF (C_NPC);
instance OTHER (C_NPC);
func void Attack() { AI_Attack(self); };
func void Flee() { AI_Flee(self); };
func void Finish() { AI_FinishingMove(self, other); };
)";

struct FightBuiltins : ctltest::ControlTest {
    oCNpc* victim = nullptr;

    void SetUp() override {
        ControlTest::SetUp();
        Loops({"S_RUN"});
        AddAni("T_1HSFINISH", 10);
        MakeCharacter();
        victim = new oCNpc;
        // messages reach characters in a world only
        world = std::make_unique<zCWorld>();
        world->AddVob(npc);
        world->AddVob(victim);
        testsupport::WriteFileBytes(root + "/SCRIPTS/FIGHT.D", kScript);
        testsupport::WriteFileBytes(root + "/SCRIPTS/FIGHT.SRC", "FIGHT.D\r\n");
        zFILE::FlushDirectoryCache();
        parser.Reset();
        oDefineExternals_Moxi(&parser);
        zCParser::enableParsing = 1;
        parser.EnableTreeLoad(0);
        parser.EnableTreeSave(0);
        ASSERT_EQ(parser.Parse("FIGHT.SRC"), 0);
        parser.CreatePCode();
        ASSERT_EQ(parser.Error(), 0);
        parser.SetInstance(zSTRING("SELF"), npc);
        parser.SetInstance(zSTRING("OTHER"), victim);
        SetFrameTime(40);
    }
    void TearDown() override {
        Em()->KillMessages();
        world->RemoveVob(npc);
        world->RemoveVob(victim);
        parser.SetInstance(zSTRING("SELF"), nullptr);
        parser.SetInstance(zSTRING("OTHER"), nullptr);
        victim->Release();
        ControlTest::TearDown();
    }
    zCEventManager* Em() { return npc->GetEM(); }
    void Call(const char* fn) { parser.CallFunc(zSTRING(fn)); }
    // The sub-types of the character's weapon messages.
    std::vector<int> WeaponMessages() {
        std::vector<int> out;
        for (int i = 0; i < Em()->GetNumMessages(); ++i)
            if (auto* w = dynamic_cast<oCMsgWeapon*>(Em()->GetEventMessage(i))) out.push_back(w->GetSubType());
        return out;
    }
};

TEST_F(FightBuiltins, AttackRunsAFightStepOnlyWhenNothingButOverlaysIsQueued) {
    npc->fightMode = NPC_WEAPON_NONE;
    // pending work: no step
    Em()->OnMessage(new oCMsgState(oCMsgState::EV_WAIT, 1000.0f), npc);
    Call("ATTACK");
    EXPECT_TRUE(WeaponMessages().empty());
    Em()->KillMessages();
    // an overlay does not hold it back: the step draws a weapon
    Em()->OnMessage(new oCMsgAttack(oCMsgAttack::EV_DEFEND, 0, 1), npc);
    Call("ATTACK");
    EXPECT_EQ(WeaponMessages(), std::vector<int>{oCMsgWeapon::EV_DRAWWEAPON});
}

TEST_F(FightBuiltins, FleeStartsTheFlightOnlyWhenTheQueueIsIdle) {
    victim->attribute[NPC_ATR_HITPOINTS] = victim->attribute[NPC_ATR_HITPOINTSMAX] = 10;
    victim->SetPositionWorld(zVEC3(0, 0, 200));
    npc->SetEnemy(victim);
    ASSERT_EQ(npc->enemy, victim);
    Em()->OnMessage(new oCMsgState(oCMsgState::EV_WAIT, 1000.0f), npc);
    Call("FLEE");
    EXPECT_EQ(npc->fleeStarted, 0) << "pending work: no step";
    Em()->KillMessages();
    Call("FLEE");
    EXPECT_EQ(npc->fleeStarted, 1) << "no way net: straight away from the enemy";
    EXPECT_EQ(npc->fleeVector, zVEC3(0, 0, -400));
    npc->SetEnemy(nullptr);
}

TEST_F(FightBuiltins, FinishingMoveTakesTheWeaponModesAnimationOrNone) {
    struct Case {
        int mode;
        bool found;
    };
    for (const Case c : {Case{NPC_WEAPON_1HS, true}, Case{NPC_WEAPON_2HS, false}}) {
        Em()->KillMessages();
        npc->fightMode = c.mode;
        Call("FINISH");
        ASSERT_EQ(Em()->GetNumMessages(), 1) << c.mode;
        auto* msg = dynamic_cast<oCMsgAttack*>(Em()->GetEventMessage(0));
        ASSERT_NE(msg, nullptr);
        EXPECT_EQ(msg->GetSubType(), oCMsgAttack::EV_ATTACKFINISH);
        EXPECT_EQ(msg->hitAni, c.found ? Id("T_1HSFINISH") : -1) << c.mode;
        EXPECT_EQ(msg->combo, 1);
        EXPECT_EQ(msg->target, victim);
    }
    // a character without a model does nothing
    Em()->KillMessages();
    parser.SetInstance(zSTRING("SELF"), victim);
    parser.SetInstance(zSTRING("OTHER"), npc);
    Call("FINISH");
    EXPECT_EQ(victim->GetEM()->GetNumMessages(), 0);
}

} // namespace

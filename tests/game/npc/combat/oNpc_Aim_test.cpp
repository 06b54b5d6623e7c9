// Aiming a bow at a target, the shot with its stance and reload, and the end of aiming.
#include "tests/game/npc/combat/ranged_fixture.h"

#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/spatial/zRigidBody.h"
#include "game/items/oAIVobMove.h"
#include "game/npc/oDamageDescriptor.h"

#include <functional>

namespace {

using namespace rangedtest;
using Msg = oCMsgAttack;

// Calls the bow handlers of a single archer by hand, one message at a time, and reads the outcome
// from his flags, the playing animations and the messages left in his queue. A handler answers 0
// while it wants another call and 1 once its message is done, so a test makes the call, lets a
// frame pass and calls again. MakeArcher comes first in each test, and targets and messages are
// set up after it. The flags aimOnTarget, shotFired and shootStanceReached live on the character
// between calls, so a test presets them to enter a sequence midway.
struct Aim : RangedTest {
    // Frames of 40 ms until the call reports its goal (at most 60); whether it did.
    bool Until(const std::function<int()>& call) {
        SetFrameTime(40);
        for (int i = 0; i < 60; ++i) {
            // The call comes before the frame, so a goal that is already reached costs no time; 60
            // rounds of 40 ms give the call 2.4 seconds.
            if (call()) return true;
            Frame(40);
        }
        return false;
    }
};

TEST_F(Aim, TheAimBlendsWithinFortyFiveDegreesAndTurnsBeyond) {
    MakeArcher();
    const struct {
        float azimuth;
        int onTarget;
    } cases[] = {{0, 1}, {44, 1}, {-44, 1}, {46, 0}, {-46, 0}, {120, 0}};
    // 44 and 46 degrees bracket the limit of 45 on both sides, and 120 stands for a target well
    // behind the shoulder.
    for (const auto& c : cases) {
        oCNpc* target = Target(c.azimuth);
        // The flag starts at the opposite of the expected value, so the check below can only pass
        // if InterpolateAim writes it.
        npc->aimOnTarget = 1 - c.onTarget;
        EXPECT_EQ(npc->InterpolateAim(target), c.onTarget) << c.azimuth;
        EXPECT_EQ(npc->aimOnTarget, c.onTarget) << c.azimuth;
        arena->RemoveVob(target);
    }
    // straight ahead and level the aim settles in the middle of its blend
    ai->StartAni(ai->_s_aim);
    oCNpc* ahead = Target(0);
    SetFrameTime(40);
    // The blend moves toward its goal over time, so it gets 40 frames, 1.6 seconds, before it is
    // read.
    for (int i = 0; i < 40; ++i) {
        npc->InterpolateAim(ahead);
        Frame(40);
    }
    // -1 lies far outside the tolerance around 0.5, so a lookup that fills in nothing fails the
    // checks.
    float x = -1, y = -1;
    model->GetCombineAniXY(ai->_s_aim, x, y);
    EXPECT_NEAR(x, 0.5f, 0.02f);
    EXPECT_NEAR(y, 0.5f, 0.02f);
}

TEST_F(Aim, AimingRunsIntoTheAimStanceOnlyWithABowAndArrows) {
    // no target: aiming ends at once
    MakeArcher();
    GiveBow(true);
    Msg* noTarget = Queue(Msg::EV_AIMAT, nullptr);
    EXPECT_EQ(npc->EV_AimAt(noTarget), 1);

    // a sword in hand: the message waits without effect
    oCNpc* target = Target(10);
    npc->fightMode = NPC_WEAPON_1HS;
    Msg* waiting = Queue(Msg::EV_AIMAT, target);
    EXPECT_EQ(npc->EV_AimAt(waiting), 0);
    EXPECT_TRUE(Plays("S_BOWRUN")) << "nothing started";

    // a bow and nothing to shoot: aiming ends, the weapon goes away first
    npc->fightMode = NPC_WEAPON_BOW;
    GiveBow(false);
    Msg* empty = Queue(Msg::EV_AIMAT, target);
    EXPECT_EQ(npc->EV_AimAt(empty), 1);
    EXPECT_EQ(Queued(&oCMsgWeapon::classDef, oCMsgWeapon::EV_REMOVEWEAPON), 1);
    // The count covers the message left waiting in the sword case too, not just the one handled
    // here.
    EXPECT_EQ(Queued(&Msg::classDef, Msg::EV_AIMAT), 0) << "every aim message is gone";

    // with arrows: into the aim stance, then the blend follows the target
    GiveBow(true);
    Msg* aim = Queue(Msg::EV_AIMAT, target);
    EXPECT_EQ(npc->EV_AimAt(aim), 0);
    EXPECT_TRUE(Plays("T_BOWRUN_2_BOWAIM"));
    // Cleared so that the 1 at the end must come from the handler's own blending; the target at 10
    // degrees is well within 45.
    npc->aimOnTarget = 0;
    // Until giving false means that all 60 calls answered 0, and those frames also let the
    // transition run out into S_BOWAIM.
    EXPECT_FALSE(Until([&] { return npc->EV_AimAt(aim); })) << "an aim message never finishes by itself";
    EXPECT_TRUE(Plays("S_BOWAIM"));
    EXPECT_EQ(npc->aimOnTarget, 1);
}

TEST_F(Aim, ANewerAimMessageRemovesTheOlderAndAnItemTargetMeansTheEnemy) {
    MakeArcher();
    GiveBow(true);
    oCNpc* enemy = Target(20);
    npc->SetEnemy(enemy);
    auto* item = new oCItem;
    item->SetPositionWorld(npc->GetPositionWorld() + zVEC3(0, 0, -500));
    arena->AddVob(item);
    Msg* older = Queue(Msg::EV_AIMAT, item);
    Msg* newer = Queue(Msg::EV_AIMAT, item);
    oCNpc* aimedAt = nullptr;
    // Both messages carry the same target, so only their identity decides: the one handed in
    // survives and the other is deleted.
    npc->InitAim(newer, &aimedAt, nullptr, nullptr, 1);
    EXPECT_EQ(aimedAt, enemy) << "the item is no character: the enemy";
    EXPECT_TRUE(older->IsDeleted());
    EXPECT_FALSE(newer->IsDeleted());
    // a dead enemy is no target
    enemy->attribute[NPC_ATR_HITPOINTS] = 0;
    npc->InitAim(newer, &aimedAt, nullptr, nullptr, 0);
    // The pointer still held the enemy from the call before, so null shows that InitAim overwrites
    // it when it finds no target.
    EXPECT_EQ(aimedAt, nullptr);
    arena->RemoveVob(item);
    // Gives up the reference from new, after the world has let go of the item.
    item->Release();
}

TEST_F(Aim, AShotFiresOnTargetThenPlaysTheShootStanceAndTheReloadAndAimsAgain) {
    MakeArcher();
    GiveBow(true);
    for (bool aimQueued : {true, false}) {
        SCOPED_TRACE(aimQueued ? "aiming before" : "no aiming before");
        // Both passes use the same archer, so the queue and the counters are emptied or the second
        // pass would count the first one's messages and arrows.
        npc->GetEM()->Clear();
        archer->shots = archer->aniEventRuns = 0;
        oCNpc* target = Target(5);
        ai->StartAni(ai->_s_aim);
        // With the flag preset and the target at only 5 degrees the shot needs no turning and may
        // leave on the first call.
        npc->aimOnTarget = 1;
        if (aimQueued) Queue(Msg::EV_AIMAT, target);
        Msg* shot = Queue(Msg::EV_SHOOTAT, target);
        EXPECT_EQ(npc->EV_ShootAt(shot), 0);
        EXPECT_EQ(archer->shots, 1) << "the arrow leaves in the first frame on target";
        EXPECT_EQ(archer->lastAutoAim, 1);
        EXPECT_EQ(npc->shotFired, 1);
        EXPECT_TRUE(Plays("T_BOWAIM_2_BOWSHOOT"));
        EXPECT_EQ(Queued(&Msg::classDef, Msg::EV_AIMAT), 0) << "the aim overlay gives way to the shot";
        // These calls carry the one message through the shoot stance and the reload until the
        // handler answers 1.
        EXPECT_TRUE(Until([&] { return npc->EV_ShootAt(shot); }));
        EXPECT_EQ(archer->shots, 1) << "one arrow per shot";
        EXPECT_GT(archer->aniEventRuns, 0);
        EXPECT_EQ(Plays("S_BOWAIM"), aimQueued) << "reloaded, and aiming on or standing up";
        EXPECT_FALSE(Plays("S_BOWSHOOT"));
        // The second pass relies on these resets as well: it expects its own arrow from a fresh
        // message.
        EXPECT_EQ(npc->shotFired, 0);
        EXPECT_EQ(npc->shootStanceReached, 0);
        EXPECT_EQ(Queued(&Msg::classDef, Msg::EV_AIMAT), aimQueued ? 1 : 0) << "aiming resumes as it was";
    }
}

TEST_F(Aim, AShotOffTargetAimsFirst) {
    MakeArcher();
    GiveBow(true);
    // 90 degrees is beyond the 45 the blend covers, so the body has to turn before the flag can
    // become 1.
    oCNpc* target = Target(90);
    ai->StartAni(ai->_s_aim);
    npc->aimOnTarget = 0;
    Msg* shot = Queue(Msg::EV_SHOOTAT, target);
    EXPECT_EQ(npc->EV_ShootAt(shot), 0);
    EXPECT_EQ(archer->shots, 0);
    EXPECT_EQ(npc->aimOnTarget, 0) << "the archer turns toward the target first";
}

TEST_F(Aim, AShotWithNothingAliveToShootAtEnds) {
    MakeArcher();
    GiveBow(true);
    oCNpc* dead = Target(0, 1000, 0);
    ai->StartAni(ai->_s_aim);
    Msg* shot = Queue(Msg::EV_SHOOTAT, dead);
    EXPECT_EQ(npc->EV_ShootAt(shot), 1);
    EXPECT_EQ(archer->shots, 0);
    // with a living enemy it keeps trying
    oCNpc* enemy = Target(80);
    npc->SetEnemy(enemy);
    npc->aimOnTarget = 0;
    // The message still names the dead target; the living enemy takes its place, and at 80 degrees
    // he is not on target yet, so the handler goes on.
    Msg* again = Queue(Msg::EV_SHOOTAT, dead);
    EXPECT_EQ(npc->EV_ShootAt(again), 0);
}

TEST_F(Aim, StopAimDeletesTheAimMessagesAndStandsUp) {
    MakeArcher();
    oCNpc* target = Target(0);
    EXPECT_EQ(npc->FinalizeAim(0, 0), 0) << "none queued";
    Queue(Msg::EV_AIMAT, target);
    Queue(Msg::EV_AIMAT, target);
    Msg* stop = Queue(Msg::EV_STOPAIM, nullptr);
    EXPECT_EQ(npc->EV_StopAim(stop), 1);
    EXPECT_EQ(Queued(&Msg::classDef, Msg::EV_AIMAT), 0);
    // Unlike running out of arrows, which queues the removal of the weapon, a plain stop leaves
    // the bow in hand.
    EXPECT_EQ(Queued(&oCMsgWeapon::classDef, oCMsgWeapon::EV_REMOVEWEAPON), 0) << "the weapon stays";
    // the dispatcher reaches the handlers of the three sub-types
    EXPECT_NE(oNpcMessageHandlers.attack[Msg::EV_AIMAT], &oNpcUnhandled<Msg>);
    EXPECT_NE(oNpcMessageHandlers.attack[Msg::EV_SHOOTAT], &oNpcUnhandled<Msg>);
    Msg* viaDispatch = Queue(Msg::EV_STOPAIM, nullptr);
    npc->OnMessage(viaDispatch, npc);
    EXPECT_TRUE(viaDispatch->IsDeleted());
}

TEST_F(Aim, TheShotArrowFliesAtTheEnemyAndItsHitQueuesTheDamage) {
    MakeArcher();
    oCNpc* foe = Target(0, 600);
    npc->SetEnemy(foe);
    npc->hitChance[3] = 100;
    auto* bow = new oCItem;
    bow->flags = 0x4;
    // The bow finds its arrow by instance index: 77 here must equal the arrow's instanceIndex
    // below.
    bow->munition = 77;
    npc->CreateInvSlot(zSTRING(NPC_NODE_LEFTHAND));
    npc->PutInSlot(zSTRING(NPC_NODE_LEFTHAND), bow, 0);
    bow->Release();
    auto* arrow = new oCItem;
    arrow->instanceIndex = 77;
    arrow->damageTotal = 15;
    npc->CreateInvSlot(zSTRING(NPC_NODE_RIGHTHAND));
    npc->PutInSlot(zSTRING(NPC_NODE_RIGHTHAND), arrow, 0);

    // The qualified name calls the base class's method itself, past any override in the archer's
    // class.
    ASSERT_EQ(archer->oCNpc::DoShootArrow(1), 1);
    EXPECT_EQ(npc->GetSlotItem(zSTRING(NPC_NODE_RIGHTHAND)), nullptr) << "the arrow left the hand";
    auto* flight = dynamic_cast<oCAIArrow*>(arrow->GetAI());
    ASSERT_NE(flight, nullptr);
    EXPECT_EQ(flight->target, foe) << "aimed at the enemy";
    EXPECT_EQ(flight->ownerNpc, npc);
    // Azimuth 0 lies along +z, so the speed toward the enemy is the z component alone.
    EXPECT_GT(arrow->GetRigidBody()->GetVelocity().z, 1900) << "toward the enemy";

    // the hit on the enemy's body sends the arrow's damage as a one-time message
    zCCollObjectProjectile flying;
    // The collision is put together by hand, projectile first and character second, so the arrow
    // need not fly the 600 units.
    flying.SetClientVob(arrow);
    zCCollObjectCharacter body;
    body.SetClientVob(foe);
    zCCollisionReport report;
    report.object0 = &flying;
    report.object1 = &body;
    report.contactPoint = foe->GetPositionWorld();
    flight->ReportCollisionToAI(report);
    zCEventManager* em = foe->GetEM();
    oCMsgDamage* damage = nullptr;
    for (int i = 0; i < em->GetNumMessages(); ++i)
        if (auto* m = dynamic_cast<oCMsgDamage*>(em->GetEventMessage(i))) damage = m;
    ASSERT_NE(damage, nullptr);
    EXPECT_EQ(damage->GetSubType(), oCMsgDamage::EV_DAMAGE_ONCE);
    const oCNpc::oSDamageDescriptor& d = damage->damage_descriptor;
    EXPECT_EQ(d.attackerNpc, npc);
    EXPECT_EQ(d.weapon, arrow);
    EXPECT_EQ(d.damageTypes, static_cast<std::uint32_t>(oEDamageType_Point));
    EXPECT_EQ(d.weaponModes, static_cast<std::uint32_t>(oCNpc::oSDamageDescriptor::kModeRanged));
    EXPECT_FLOAT_EQ(d.totalDamage, static_cast<float>(arrow->GetFullDamage()));
    EXPECT_EQ(d.spellId, -1);
    // The contact point of the report was set to the foe's position and has to arrive unchanged as
    // the hit location.
    EXPECT_EQ(d.hitLocation, foe->GetPositionWorld());
    // The flight AI goes first, then the arrow leaves its world if it is in one, and last the test
    // drops the reference it kept from new.
    arrow->SetAI(nullptr);
    if (arrow->GetHomeWorld()) arrow->GetHomeWorld()->RemoveVob(arrow);
    arrow->Release();
}

} // namespace

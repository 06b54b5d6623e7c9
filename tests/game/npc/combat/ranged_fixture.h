#pragma once
// Test support for ranged fighting and magic: an archer on the fixture model with the bow's
// stances and transitions and the spell animations, in a world so that its messages queue; the
// shot and the animation events counted instead of run; a target character.

#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/combat/oRangedCombat.h"
#include "game/items/oItem.h"
#include "game/npc/oCharacterProvider.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpc_Messages.h"
#include "tests/game/npc/control/control_fixture.h"

#include <cmath>
#include <memory>

namespace rangedtest {

// A character whose shot and animation events are counted.
class tstArcher : public oCNpc {
public:
    int DoShootArrow(int autoAim) override {
        ++shots;
        lastAutoAim = autoAim;
        return 1;
    }
    int DoDoAniEvents() override {
        ++aniEventRuns;
        return 1;
    }
    int shots = 0, lastAutoAim = -1, aniEventRuns = 0;
};

struct RangedTest : ctltest::ControlTest {
    tstArcher* archer = nullptr;
    std::vector<oCNpc*> others;
    std::unique_ptr<zCWorld> arena;
    oTNpcMessageHandlers savedHandlers;
    oCCharacterProvider characters;

    void SetUp() override {
        ControlTest::SetUp();
        savedHandlers = oNpcMessageHandlers;
        oInstallRangedCombat();
        oServices::SetCharacters(&characters);
    }
    void TearDown() override {
        for (oCNpc* o : others) {
            if (o->GetHomeWorld()) o->GetHomeWorld()->RemoveVob(o);
            o->Release();
        }
        others.clear();
        if (archer && archer->GetHomeWorld()) archer->GetHomeWorld()->RemoveVob(archer);
        arena.reset();
        oNpcMessageHandlers = savedHandlers;
        oServices::SetCharacters(nullptr);
        ControlTest::TearDown();
    }

    // The bow's stances (the aim stance a loop), transitions leading into them, the spell
    // animations of the word "FIB", and the cast fail.
    void BowModel() {
        Loops({"S_BOWRUN", "S_BOWAIM", "S_BOWSHOOT", "S_MAGRUN", "S_FIBCAST", "S_FIBSHOOT", "S_RUN",
               "S_WALKL"});
        Transition("T_BOWRUN_2_BOWAIM", "S_BOWAIM");
        Transition("T_BOWAIM_2_BOWSHOOT", "S_BOWSHOOT");
        Transition("T_BOWRELOAD", "S_BOWAIM");
        Transition("T_MAGRUN_2_FIBCAST", "S_FIBCAST");
        Transition("T_FIBCAST_2_FIBSHOOT", "S_FIBSHOOT");
        Transition("T_FIBSHOOT_2_STAND", "S_MAGRUN");
        Transition("T_CASTFAIL", "S_MAGRUN");
    }
    // The archer wearing the fixture model in a world, holding a bow.
    void MakeArcher(int weaponMode = NPC_WEAPON_BOW) {
        BowModel();
        Make();
        archer = new tstArcher;
        npc = archer;
        npc->attribute[NPC_ATR_HITPOINTS] = npc->attribute[NPC_ATR_HITPOINTSMAX] = 10;
        npc->SetVisual(model);
        npc->CreateCollisionObject();
        npc->InitHumanAI();
        ai = npc->GetAnictrl();
        arena = std::make_unique<zCWorld>();
        arena->AddVob(npc);
        npc->fightMode = weaponMode;
        ai->_s_walk = Id(weaponMode == NPC_WEAPON_MAG ? "S_MAGRUN" : "S_BOWRUN");
        ai->_t_walk_2_aim = Id("T_BOWRUN_2_BOWAIM");
        ai->_s_aim = Id("S_BOWAIM");
        ai->_s_attack = Id("T_BOWAIM_2_BOWSHOOT");
        ai->_s_shoot = Id("S_BOWSHOOT");
        ai->_t_reload = Id("T_BOWRELOAD");
        ai->StartAni(ai->_s_walk);
    }
    // A bow in the left hand: one that needs no arrows, or one whose arrows are missing.
    oCItem* GiveBow(bool needsNoMunition) {
        auto* bow = new oCItem;
        bow->flags = 0x4 | (needsNoMunition ? 0x2000000 : 0);
        bow->munition = 12345;
        npc->CreateInvSlot(zSTRING(NPC_NODE_LEFTHAND));
        npc->PutInSlot(zSTRING(NPC_NODE_LEFTHAND), bow, 0);
        bow->Release();
        return bow;
    }
    // A living character in the world at azimuth degrees to the archer's right, level, at the
    // distance.
    oCNpc* Target(float azimuth, float distance = 1000, int hp = 10) {
        auto* t = new oCNpc;
        t->attribute[NPC_ATR_HITPOINTS] = hp;
        t->attribute[NPC_ATR_HITPOINTSMAX] = 10;
        const float rad = azimuth * 3.14159265f / 180;
        const zVEC3 at = npc->GetPositionWorld() + zVEC3(std::sin(rad), 0, std::cos(rad)) * distance;
        t->SetPositionWorld(at);
        arena->AddVob(t);
        others.push_back(t);
        return t;
    }
    // Queues an attack message on the archer; the queue owns it.
    oCMsgAttack* Queue(oCMsgAttack::TAttackSubType sub, zCVob* target) {
        auto* m = new oCMsgAttack(sub, target, 0);
        npc->GetEM()->OnMessage(m, npc);
        return m;
    }
    // Queued messages of a class and sub-type that are not deleted.
    int Queued(const zCClassDef* cls, int sub) const {
        zCEventManager* em = npc->GetEM();
        int n = 0;
        for (int i = 0; i < em->GetNumMessages(); ++i) {
            zCEventMessage* m = em->GetEventMessage(i);
            n += m->_GetClassDef() == cls && m->GetSubType() == sub && !m->IsDeleted() ? 1 : 0;
        }
        return n;
    }
};

} // namespace rangedtest

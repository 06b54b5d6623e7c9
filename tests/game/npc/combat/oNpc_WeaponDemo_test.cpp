// The demo hero's weapon moves: drawing the sword and the fists in one message and removing them,
// magic put away from its stand, the forward attack's three combo steps from its tags, and the
// parades and finishing moves the attack and parade handlers look up by name.
#include "engine/base/zTimer.h"
#include "engine/model/zModelInstance.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/items/oItem.h"
#include "game/npc/oNpcMessage.h"
#include "tests/game/npc/control/control_fixture.h"
#include "tests/game/npc/npc_fixture.h"

#include <cstdio>
#include <functional>
#include <memory>

namespace {

using C = oCAniCtrl_Human;
using M = oCMsgWeapon;

struct DemoWeapons : npctest::NpcTest {
    oCNpc* hero = nullptr;
    C* ai = nullptr;
    zCModel* model = nullptr;
    std::unique_ptr<zCWorld> world;
    float savedFrame = 0;
    std::uint32_t savedFrameMs = 0;

    void SetUp() override {
        NpcTest::SetUp();
        savedFrame = ztimer.frameTimeFloat, savedFrameMs = ztimer.frameTime;
        oCAniCtrl_Human::S_ResetScriptValues();
        CompileScripts();
        CopyModels();
        hero = NewHuman("PC_HERO");
        hero->InitHumanAI();
        ai = hero->GetAnictrl();
        model = hero->GetModel();
        // the draw animations' tags fire only in a world
        world = std::make_unique<zCWorld>();
        world->AddVob(hero);
        ztimer.frameTimeFloat = 40, ztimer.frameTime = 40;
    }
    void TearDown() override {
        if (hero->GetHomeWorld()) world->RemoveVob(hero);
        ztimer.frameTimeFloat = savedFrame, ztimer.frameTime = savedFrameMs;
        oCAniCtrl_Human::S_ResetScriptValues();
        NpcTest::TearDown();
        world.reset();
    }
    int Id(const char* name) const { return model->GetAniIDFromAniName(zSTRING(name)); }
    // One message run a frame at a time until it finishes; false when it never does.
    bool Run(M::TWeaponSubType sub, int mode, int useFist) {
        M msg(sub, mode, useFist);
        for (int i = 0; i < 200; ++i) {
            const int done =
                sub == M::EV_DRAWWEAPON ? hero->EV_DrawWeapon(&msg) : hero->EV_RemoveWeapon(&msg);
            if (done) return true;
            model->AdvanceAnis();
        }
        return false;
    }
};

TEST_F(DemoWeapons, TheHeroDrawsAndPutsAwaySwordAndFists) {
    // a one-handed sword as the demo's items make it
    auto* sword = new oCItem;
    sword->instanceIndex = 1; // an inventory takes only items of an instance
    sword->flags = ITM_CAT_NF | 0x4000;
    sword->range = 100;
    hero->PutInInv(sword);
    hero->EquipWeapon(sword);
    sword->Release();
    ASSERT_EQ(hero->GetEquippedMeleeWeapon(), sword);

    ASSERT_TRUE(Run(M::EV_DRAWWEAPON, NPC_WEAPON_1HS, 0));
    EXPECT_EQ(hero->GetWeaponMode(), NPC_WEAPON_1HS);
    EXPECT_EQ(hero->GetWeapon(), sword) << "in the hand";
    ASSERT_TRUE(Run(M::EV_REMOVEWEAPON, 0, 0));
    EXPECT_EQ(hero->GetWeaponMode(), NPC_WEAPON_NONE);
    EXPECT_EQ(hero->GetEquippedMeleeWeapon(), sword) << "back on the belt";

    ASSERT_TRUE(Run(M::EV_DRAWWEAPON, NPC_WEAPON_FIST, 1));
    EXPECT_EQ(hero->GetWeaponMode(), NPC_WEAPON_FIST);
    ASSERT_TRUE(Run(M::EV_REMOVEWEAPON, 0, 0));
    EXPECT_EQ(hero->GetWeaponMode(), NPC_WEAPON_NONE);
}

// The magic key puts magic away from the stand the hero holds it in, which is the run's: the
// removal there takes the moving variant, as does the draw from a run.
TEST_F(DemoWeapons, TheHeroPutsAwayMagicFromItsStand) {
    hero->SetWeaponMode2(NPC_WEAPON_MAG);
    model->StartAni(ai->s_run[NPC_WEAPON_MAG], 0);
    model->AdvanceAnis();
    ASSERT_EQ(hero->GetWeaponMode(), NPC_WEAPON_MAG);
    ASSERT_TRUE(Run(M::EV_REMOVEWEAPON, 0, 0));
    EXPECT_EQ(hero->GetWeaponMode(), NPC_WEAPON_NONE);
    EXPECT_TRUE(ai->IsStanding()) << "back in the plain stand";
    for (const char* w : {"FIST", "1H", "MAG"})
        for (const char* pattern : {"T_MOVE_2_%sMOVE", "T_%sMOVE_2_MOVE"}) {
            char name[32];
            std::snprintf(name, sizeof name, pattern, w);
            EXPECT_NE(Id(name), -1) << name;
        }
}

TEST_F(DemoWeapons, TheAttacksCarryTheirStepsAndTheParadesAndFinishesExist) {
    struct Case {
        const char* ani;
        int steps;
    };
    const Case attacks[] = {{"S_1HATTACK", 3},     {"T_1HATTACKL", 1},   {"T_1HATTACKR", 1},
                            {"T_1HATTACKMOVE", 1}, {"T_1HSFINISH", 1},   {"S_FISTATTACK", 2},
                            {"T_FISTATTACKL", 1},  {"T_FISTATTACKR", 1}, {"T_FISTATTACKMOVE", 1}};
    for (const Case& c : attacks) {
        SCOPED_TRACE(c.ani);
        ASSERT_NE(Id(c.ani), -1);
        ai->StartHitCombo(Id(c.ani), nullptr);
        EXPECT_EQ(ai->comboMax, c.steps);
        EXPECT_EQ(ai->hitLimbs[0], model->SearchNode(zSTRING(NPC_NODE_RIGHTHAND)));
        for (int s = 0; s < c.steps; ++s) {
            const C::oTComboInfo& i = ai->comboInfo[s];
            EXPECT_LT(i.hitOptFrame, i.comboStartFrame)
                << "step " << s << ": the hit comes before the window";
            EXPECT_LE(i.comboStartFrame, i.comboEndFrame);
            EXPECT_LT(i.comboEndFrame, i.hitEndFrame) << "the window closes before the step ends";
        }
        ai->HitInterrupt();
    }
    for (const char* w : {"FIST", "1H"})
        for (const char* suffix : {"PARADE_0", "PARADE_0_A2", "PARADE_0_A3", "PARADEJUMPB"}) {
            const std::string name = std::string("T_") + w + suffix;
            EXPECT_NE(Id(name.c_str()), -1) << name;
        }
    EXPECT_NE(Id("T_FISTFINISH"), -1);
}

} // namespace

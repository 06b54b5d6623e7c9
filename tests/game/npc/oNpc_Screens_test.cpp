// The inventory, steal and plunder screens on the narrow containers: opening and refusing, the
// watch on the victim while a theft screen is open, and closing.
#include "tests/game/npc/interact_fixture.h"

namespace {

using namespace interacttest;
using V = std::vector<std::string>;

using Screens = InteractTest;

TEST_F(Screens, ABodyInFocusIsPlunderedAndAnEmptyOrLivingOneRunsThePlunderFunction) {
    struct Case {
        const char* what;
        int items;
        bool dead;
        bool opens;
    };
    const Case cases[] = {{"a body with items", 2, true, true},
                          {"an empty body", 0, true, false},
                          {"a living character", 2, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        oCNpc* body = Victim(zVEC3(0, 0, 150), c.items);
        if (c.dead) body->attribute[NPC_ATR_HITPOINTS] = 0;
        hero->SetFocusVob(body);
        hero->OpenDeadNpc();
        EXPECT_EQ(oCNpc::game_mode, c.opens ? 1 : 0);
        EXPECT_EQ(hero->inventory.IsOpen(), c.opens ? 1 : 0);
        if (c.opens) {
            EXPECT_EQ(oCNpc::S_GetStealNpc(), body);
            hero->CloseDeadNpc();
            EXPECT_EQ(oCNpc::game_mode, 0);
            EXPECT_EQ(hero->inventory.IsOpen(), 0);
            continue;
        }
        ASSERT_EQ(Queue(), V{"EV_CALLSCRIPT PLAYER_PLUNDER_IS_EMPTY"});
        EXPECT_EQ(RunFirst(), 1);
        EXPECT_EQ(aitest::ScriptInt("PLUNDEREMPTY"), 1);
    }
}

TEST_F(Screens, AnUnawareVictimIsRobbedAndWatchedUntilItMoves) {
    oCNpc* victim = Victim(zVEC3(0, 0, 150), 3);
    victim->EnablePerception(16, aitest::Func("ZS_PERC1"));
    oCNpc* witness = Body(zVEC3(200, 0, 0));
    witness->EnablePerception(17, aitest::Func("ZS_PERC2"));
    oCNpc::SetPerceptionRange(17, 2000);
    hero->SetFocusVob(victim);
    aitest::SetScriptInt("CANSTEAL", 1);

    ASSERT_EQ(hero->OpenSteal(), 1);
    EXPECT_EQ(oCNpc::game_mode, 2);
    EXPECT_EQ(oCNpc::stealcontainer->IsActive(), 1);
    EXPECT_EQ(hero->inventory.IsOpen(), 1);

    // unaware: the theft perception on the first frame, then every 3000 ms of frames
    hero->CheckSpecialSituations();
    EXPECT_EQ(aitest::ScriptInt("REACTED", 2), 1) << "the witness perceives the theft";
    EXPECT_EQ(oCNpc::stealcheck_timer, 2900);
    for (int frame = 2; frame <= 29; ++frame)
        hero->CheckSpecialSituations();
    EXPECT_EQ(oCNpc::stealcheck_timer, 100);
    hero->CheckSpecialSituations();
    EXPECT_EQ(oCNpc::stealcheck_timer, 3000) << "sent again";
    EXPECT_EQ(aitest::ScriptInt("REACTED", 1), 0);

    // an item-using victim stays unaware, a walking one catches the thief
    victim->SetBodyState(BS_ITEMINTERACT);
    hero->CheckSpecialSituations();
    EXPECT_EQ(oCNpc::game_mode, 2);
    victim->SetBodyState(BS_WALK);
    hero->CheckSpecialSituations();
    EXPECT_EQ(aitest::ScriptInt("REACTED", 1), 1) << "caught";
    EXPECT_EQ(oCNpc::game_mode, 0);
    EXPECT_EQ(oCNpc::S_GetStealNpc(), nullptr);
    EXPECT_EQ(hero->inventory.IsOpen(), 0);
}

TEST_F(Screens, AVictimThatDetectedTheThiefEndsTheScreenAndLosingTheFocusEndsItWithoutACatch) {
    for (const bool detects : {true, false}) {
        SCOPED_TRACE(detects);
        TearDown();
        SetUp();
        oCNpc* victim = Victim(zVEC3(0, 0, 150), 1);
        victim->EnablePerception(16, aitest::Func("ZS_PERC1"));
        hero->SetFocusVob(victim);
        aitest::SetScriptInt("CANSTEAL", 1);
        ASSERT_EQ(hero->OpenSteal(), 1);
        if (detects)
            victim->ForceVobDetection(hero);
        else
            hero->ClearFocusVob();
        hero->CheckSpecialSituations();
        EXPECT_EQ(oCNpc::game_mode, 0);
        EXPECT_EQ(oCNpc::S_GetStealNpc(), nullptr);
        EXPECT_EQ(aitest::ScriptInt("REACTED", 1), detects ? 1 : 0);
    }
}

TEST_F(Screens, AStealThatCannotBeDoneShrugsOrRefusesQuietly) {
    struct Case {
        const char* what;
        int canSteal;
        int items;
        int guild;
        float distance;
        bool shrug;
    };
    const Case cases[] = {{"the scripts say no", 0, 1, 1, 150, true},
                          {"empty pockets", 1, 0, 1, 150, true},
                          {"out of the focus range", 1, 1, 1, 1500, true},
                          {"true guild 54", 1, 1, 54, 150, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        oCNpc* victim = Victim(zVEC3(0, 0, c.distance), c.items);
        victim->SetTrueGuild(c.guild);
        hero->SetFocusVob(victim);
        aitest::SetScriptInt("CANSTEAL", c.canSteal);
        EXPECT_EQ(hero->OpenSteal(), 0);
        EXPECT_EQ(oCNpc::game_mode, 0);
        EXPECT_EQ(oCNpc::stealcontainer, nullptr) << "no container stays behind";
        EXPECT_EQ(oCNpc::S_GetStealNpc(), nullptr);
        EXPECT_EQ(Queue(), c.shrug ? V{"EV_PLAYANI T_DONTKNOW"} : V{});
    }
}

TEST_F(Screens, TheInventoryOpensWithAWeaponPutAwayFirstAndRefusesWhilePaused) {
    hero->fightMode = NPC_WEAPON_FIST;
    hero->OpenInventory(0);
    EXPECT_EQ(hero->inventory.IsOpen(), 1);
    EXPECT_EQ(Queue(), V{"EV_REMOVEWEAPON"});
    EXPECT_EQ(hero->inventory.GetName(), hero->GetName(0));
    hero->CloseInventory();
    EXPECT_EQ(hero->inventory.IsOpen(), 0);

    ztimer.frameTimeFloat = 0;
    hero->OpenInventory(0);
    EXPECT_EQ(hero->inventory.IsOpen(), 0) << "paused";
}

} // namespace

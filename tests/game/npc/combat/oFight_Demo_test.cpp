// Headless on the demo: the hero on scripted keys against the watch's fighter, whose fight AI
// steps every frame its queue is empty (as the fight state's built-in will run it), by the demo's
// fight script, until one of them falls; the hero's threat status reads fighting meanwhile.

#include "engine/base/zArchiver.h"
#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/model/zModelInstance.h"
#include "engine/ui/zinput.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/combat/oFightAI.h"
#include "game/npc/control/oAIHuman.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpc_Messages.h"
#include "game/session/oGame.h"
#include "tests/game/npc/combat/fight_keys.h"
#include "tests/game/npc/npc_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

std::string Demo(const std::string& rel) {
    return testsupport::ReadFileBytes(testsupport::Source("demo/data/" + rel));
}

struct DemoFightTest : npctest::NpcTest {
    zCWorld* world = nullptr;
    oCNpc* hero = nullptr;
    oCNpc* fighter = nullptr;
    faitest::tKeys keys;
    zCInput* savedInput = nullptr;
    int savedControls = 1;
    float savedFrame = 0;

    void SetUp() override {
        NpcTest::SetUp();
        CompileScripts(Demo("scripts/content/ai/damage.d") + Demo("scripts/content/ai/gil_values.d") +
                       Demo("scripts/content/ai/zs_attack.d") + Demo("scripts/content/ai/zs_program.d"));
        CopyModels();
        // the demo's fight script
        testsupport::ScratchTree tree{root};
        tree.Write("SCRIPTS/CONTENT/FIGHT.SRC", Demo("scripts/content/fight.src"));
        for (const char* f : {"fightai.d", "fai_human.d", "fai_crawler.d"})
            tree.Write(std::string("SCRIPTS/CONTENT/FIGHT/") + f,
                       Demo(std::string("scripts/content/fight/") + f));
        zFILE::FlushDirectoryCache();
        zCParser::enableParsing = 1;
        oCNpc::InitFightAI();

        oNpcMessageHandlers = oTNpcMessageHandlers{};
        oCNpc::InstallAIMessageHandlers();
        oCNpc::InstallMovementHandlers();
        oCNpc::InstallDamageHandlers();
        oCNpc::S_ResetDamageConstants();
        oCNpc::InstallAttackHandlers();
        savedFrame = ztimer.frameTimeFloat;
        savedInput = zinput;
        zinput = &keys;
        savedControls = oCNpc::s_bUseOldControls;
        oCNpc::s_bUseOldControls = 0;
        zSRand(5);

        world = new zCWorld;
        hero = NewHuman("PC_HERO");
        fighter = NewHuman("WATCH_BRANDT", "WATCH_BRANDT");
        for (oCNpc* n : {hero, fighter}) {
            world->AddVob(n);
            n->InitHumanAI();
            n->SetSleeping(0);
            n->SetWeaponMode2(NPC_WEAPON_FIST);
        }
        // face to face, within the fists' reach
        hero->SetPositionWorld(zVEC3(0, 0, 0));
        fighter->SetPositionWorld(zVEC3(0, 0, 110));
        fighter->ForceRotation(180);
        oCNpc::player = hero;
        hero->SetEnemy(fighter);
        hero->SetFocusVob(fighter);
        fighter->SetEnemy(hero);
        ASSERT_GT(fighter->state.StartAIState(zSTRING("ZS_ATTACK"), 0, 0, 0, 0), -1);
    }
    void TearDown() override {
        oCNpc::player = nullptr;
        for (oCNpc* n : {hero, fighter}) {
            n->SetEnemy(nullptr);
            n->ClearFocusVob();
            if (n->GetHomeWorld()) world->RemoveVob(n);
            n->DeleteHumanAI();
        }
        world->Release();
        oNpcMessageHandlers = oTNpcMessageHandlers{};
        oCNpc::ExitFightAI();
        oCNpc::s_bUseOldControls = savedControls;
        zinput = savedInput;
        ztimer.frameTimeFloat = savedFrame;
        NpcTest::TearDown();
    }
    static bool Fallen(oCNpc* n) { return n->IsDead() || n->IsUnconscious(); }
};

TEST_F(DemoFightTest, TheHeroAndTheFighterFightUntilOneFalls) {
    ASSERT_EQ(oCNpc::fightAITable.GetNum(), 2) << "the humans' tactic and the crawler's";
    ASSERT_EQ(fighter->fightTactic, 0);
    auto* heroAI = dynamic_cast<oCAIHuman*>(hero->GetAnictrl());
    ASSERT_NE(heroAI, nullptr);
    ASSERT_GE(hero->GetModel()->GetAniIDFromAniName(zSTRING("S_FISTATTACK")), 0);
    ASSERT_GE(hero->GetModel()->GetAniIDFromAniName(zSTRING("T_FISTATTACKL")), 0);
    const int heroStart = hero->attribute[NPC_ATR_HITPOINTS];
    const int fighterStart = fighter->attribute[NPC_ATR_HITPOINTS];
    std::set<int> fighterMoves;
    int frames = 0, fighting = 0, heroAttacks = 0;
    for (; frames < 3000 && !Fallen(hero) && !Fallen(fighter); ++frames) {
        ztimer.frameTimeFloat = 40;
        ztimer.frameTime = 40;
        // the hero's keys: the action key now and then while his queue is free
        keys.once.clear();
        if (frames % 15 == 0) keys.once.insert(GAME_ACTION);
        if (hero->GetEM()->GetNumMessages() == 0) heroAttacks += heroAI->FightMelee();
        // the fighter's fight state
        if (fighter->GetEM()->GetNumMessages() == 0) {
            fighter->Fighting();
            fighterMoves.insert(fighter->lastFightAction);
        }
        for (oCNpc* n : {hero, fighter}) {
            if (zCEventManager* em = n->GetEM(1)) em->ProcessMessageList();
            n->GetModel()->AdvanceAnis();
            if (auto* ai = dynamic_cast<oCAIHuman*>(n->GetAI()); ai && n != hero) ai->DoSimpleAI();
        }
        if (!Fallen(hero) && heroAI->GetEnemyThreat() == oHERO_STATUS_FGT) ++fighting;
    }
    EXPECT_TRUE(Fallen(hero) || Fallen(fighter)) << "after " << frames << " frames";
    EXPECT_GT(heroAttacks, 0);
    EXPECT_TRUE(hero->attribute[NPC_ATR_HITPOINTS] < heroStart ||
                fighter->attribute[NPC_ATR_HITPOINTS] < fighterStart);
    // every frame but the one of the fall
    EXPECT_GE(fighting, frames - 1) << "the hero's status read fighting all along";
    EXPECT_GT(fighterMoves.size(), 1u) << "the fighter chose among its moves";
}

// The one-handed attack of the demo's humans and of the talent overlays over them carries its
// fight tags: one without them lands no blow.
TEST_F(DemoFightTest, EveryOneHandedAttackCarriesItsFightTags) {
    for (const char* overlay : {"", "HUMANS_1HST1.MDS", "HUMANS_1HST2.MDS"}) {
        SCOPED_TRACE(overlay);
        if (*overlay) {
            ASSERT_EQ(hero->ApplyOverlay(zSTRING(overlay)), 1);
        }
        zCModelAni* ani = hero->GetModel()->GetAniFromAniName(zSTRING("S_1HATTACK"));
        ASSERT_NE(ani, nullptr);
        EXPECT_EQ(ani->numFrames, *overlay ? 6 : 30) << "the overlay's own attack";
        std::set<std::string> tags;
        for (int i = 0; i < ani->numAniEvents; ++i)
            if (ani->aniEvents[i].aniEventType == zMDL_EVENT_TAG)
                tags.insert(ani->aniEvents[i].tagString.ToStdString());
        for (const char* tag : {"DEF_HIT_LIMB", "DEF_OPT_FRAME", "DEF_HIT_END", "DEF_WINDOW", "DEF_DIR"})
            EXPECT_EQ(tags.count(tag), 1u) << tag;
        if (*overlay) hero->RemoveOverlay(zSTRING(overlay));
    }
}

// The hero's fist attacks keep his hips where the fist stand has them: an attack that holds the
// hips at the rest height must not lift the drawn body off the floor for its length.
TEST_F(DemoFightTest, TheHeroStaysOnTheFloorWhileHeAttacks) {
    auto* heroAI = dynamic_cast<oCAIHuman*>(hero->GetAnictrl());
    ASSERT_NE(heroAI, nullptr);
    zCModel* model = hero->GetModel();
    zCModelNodeInst* hips = model->SearchNode(zSTRING("BIP01"));
    ASSERT_NE(hips, nullptr);
    auto step = [&] {
        ztimer.frameTimeFloat = 40;
        ztimer.frameTime = 40;
        if (zCEventManager* em = hero->GetEM(1)) em->ProcessMessageList();
        model->AdvanceAnis();
    };
    // the drawn hips: the vob's height and the root node's place in the model
    auto hipsY = [&] {
        return hero->GetPositionWorld().y + model->GetTrafoNodeToModel(hips).GetTranslation().y;
    };
    for (int i = 0; i < 10; ++i)
        step();
    const float vobY = hero->GetPositionWorld().y;
    const float standHips = hipsY();
    const struct {
        const char* what;
        int key;
    } attacks[] = {{"forward", GAME_ACTION}, {"left", GAME_ACTIONLEFT}, {"right", GAME_ACTIONRIGHT}};
    for (const auto& a : attacks) {
        keys.once = {a.key};
        ASSERT_GT(heroAI->FightMelee(), -1);
        keys.once.clear();
        bool attacked = false;
        for (int f = 0; f < 40; ++f) {
            step();
            for (const char* ani : {"S_FISTATTACK", "T_FISTATTACKL", "T_FISTATTACKR"})
                attacked = attacked || model->IsAniActive(model->GetAniFromAniName(zSTRING(ani)));
            EXPECT_NEAR(hero->GetPositionWorld().y, vobY, 3.0f) << a.what << " frame " << f;
            EXPECT_NEAR(hipsY(), standHips, 5.0f) << a.what << " frame " << f;
        }
        EXPECT_TRUE(attacked) << a.what;
    }
}

// The other moves played on the spot (weapon moves, turns over the stand, bow and magic, items, the
// flinch over the state) keep the hips at the stand's height as well.
TEST_F(DemoFightTest, TheMovesOnTheSpotKeepTheHipsAtTheStandsHeight) {
    zCModel* model = hero->GetModel();
    zCModelNodeInst* hips = model->SearchNode(zSTRING("BIP01"));
    ASSERT_NE(hips, nullptr);
    auto advance = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            ztimer.frameTimeFloat = 40;
            ztimer.frameTime = 40;
            model->AdvanceAnis();
        }
    };
    for (const char* name :
         {"T_RUN_2_FIST",    "T_FIST_2_RUN",    "T_MOVE_2_FISTMOVE",  "T_RUN_2_1H",        "T_MOVE_2_1HMOVE",
          "T_1HMOVE_2_MOVE", "T_FIST_2_1H",     "S_1HATTACK",         "T_1HATTACKL",       "T_1HSFINISH",
          "T_FISTPARADE_0",  "T_1HPARADE_0_A2", "T_1H_2_1HRUN",       "T_RUNTURNL",        "T_1HWALKTURNR",
          "T_SWIMTURNL",     "T_RUN_2_BOW",     "T_BOWWALK_2_BOWAIM", "S_BOWAIM",          "S_BOWSHOOT",
          "T_BOWRELOAD",     "T_RUN_2_MAG",     "S_FIBCAST",          "S_FIBSHOOT",        "T_CASTFAIL",
          "T_STAND_2_IGET",  "T_STAND_2_IDROP", "T_DRINKPOTION",      "T_FOOD_STAND_2_S0", "T_GOTHIT"}) {
        zCModelAni* ani = model->GetAniFromAniName(zSTRING(name));
        ASSERT_NE(ani, nullptr) << name;
        model->StopAnisLayerRange(0, 1000);
        model->StartAni(zSTRING("S_RUN"), 0);
        advance(5);
        const float stand = model->GetTrafoNodeToModel(hips).GetTranslation().y;
        model->StartAni(ani, 0);
        for (int f = 0; f < 8; ++f) {
            advance(1);
            EXPECT_NEAR(model->GetTrafoNodeToModel(hips).GetTranslation().y, stand, 5.0f)
                << name << " frame " << f;
        }
    }
}

// Knocked out, the hero lies for the time in which he can be finished; then his unconscious state
// ends and he stands up, also when that state came back from a save game.
TEST_F(DemoFightTest, TheKnockedOutHeroStandsUpWhenHisStateEnds) {
    zCModel* model = hero->GetModel();
    zCModelAni* wounded = model->GetAniFromAniName(zSTRING("S_WOUNDEDB"));
    ASSERT_NE(wounded, nullptr);
    fighter->state.ClearAIState();
    auto seconds = [&](float s) {
        for (int f = 0; f < static_cast<int>(s * 25); ++f) {
            ztimer.frameTimeFloat = 40;
            ztimer.frameTime = 40;
            if (zCEventManager* em = hero->GetEM(1)) em->ProcessMessageList();
            model->AdvanceAnis();
            hero->state.DoAIState();
        }
    };
    auto lying = [&] { return model->IsAniActive(wounded) || hero->GetBodyState() == BS_UNCONSCIOUS; };
    for (const bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "from a save game" : "knocked out");
        hero->DropUnconscious(0, fighter);
        ASSERT_TRUE(hero->IsUnconscious());
        seconds(loaded ? 15 : 5);
        if (loaded) {
            // the save holds the state; loaded, it begins anew and ends as well
            zCArchiver* w = zarcFactory.CreateArchiverWrite(zARC_MODE_ASCII, 1, zARC_FLAG_WRITE_BRIEF_HEADER);
            hero->state.Archive(*w);
            w->Close();
            zSTRING text;
            w->GetBufferString(text);
            w->Release();
            const std::string bytes = text.ToStdString();
            zCArchiveStreamMemory mem(bytes.data(), bytes.size());
            zCArchiver* r = zarcFactory.CreateArchiverRead(&mem, 0);
            ASSERT_NE(r, nullptr);
            hero->state.Unarchive(*r);
            r->Close();
            r->Release();
            ASSERT_TRUE(hero->IsUnconscious());
        }
        if (!loaded) {
            seconds(10);
            EXPECT_TRUE(hero->IsUnconscious()) << "still in the time he can be finished";
            EXPECT_TRUE(lying());
        }
        seconds(15);
        EXPECT_FALSE(hero->IsUnconscious());
        seconds(3);
        EXPECT_FALSE(lying()) << "up again";
        EXPECT_EQ(hero->attribute[NPC_ATR_HITPOINTS], 1);
        EXPECT_TRUE(hero->IsConditionValid());
    }
}

} // namespace

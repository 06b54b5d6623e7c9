// The demo's human model and guild values under the animation controller: every move it
// composes for no weapon, fist and one-handed exists, the guild values reach the characters, and
// a demo character walks, stops, changes its walk mode, wades, swims and dies on the model, the
// item messages take, drop, drink and eat through the model's item moves, and the barn's ladder is
// climbed down from the loft and up again.
#include "engine/base/zTimer.h"
#include "engine/model/zModelInstance.h"
#include "engine/world/spatial/zCollisionObjectChar.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/npc/control/oAniCtrl_Tables.h"
#include "game/items/oItem.h"
#include "game/npc/oMobKinds.h"
#include "game/npc/oNpcMessage.h"
#include "tests/game/npc/control/control_fixture.h"
#include "tests/game/npc/npc_fixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

using C = oCAniCtrl_Human;
using Names = std::vector<std::string>;

struct DemoHuman : npctest::NpcTest {
    oCNpc* hero = nullptr;
    C* ai = nullptr;
    zCModel* model = nullptr;
    float savedFrame = 0;

    void SetUp() override {
        NpcTest::SetUp();
        savedFrame = ztimer.frameTimeFloat;
        oCAniCtrl_Human::S_ResetScriptValues();
        CompileScripts(
            testsupport::ReadFileBytes(testsupport::Source("demo/data/scripts/content/ai/gil_values.d")) +
            testsupport::ReadFileBytes(testsupport::Source("demo/data/scripts/content/items/misc.d")));
        CopyModels();
        hero = NewHuman("PC_HERO");
        hero->InitHumanAI();
        ai = hero->GetAnictrl();
        model = hero->GetModel();
    }
    void TearDown() override {
        ztimer.frameTimeFloat = savedFrame;
        oCAniCtrl_Human::S_ResetScriptValues();
        NpcTest::TearDown();
    }
    int Id(const std::string& name) const { return model->GetAniIDFromAniName(zSTRING(name.c_str())); }
    std::vector<std::string> Layer1() const { return ctltest::StateLayerOf(model); }
    void Frames(int n) {
        ztimer.frameTimeFloat = 40;
        ztimer.frameTime = 40;
        for (int i = 0; i < n; ++i)
            model->AdvanceAnis();
    }
    // Frames of 40 ms until layer 1 plays only the state (at most 50).
    void Settle(const char* state) {
        ztimer.frameTimeFloat = 40;
        ztimer.frameTime = 40;
        for (int i = 0; i < 50 && Layer1() != Names{state}; ++i)
            model->AdvanceAnis();
    }
    // The hero in water of that level, its surface at surfaceY, and the controller's check of it.
    void Water(zCCollObjectCharacter& coll, int level, float surfaceY) {
        ai->waterLevel = level;
        coll.spatialState.waterY = surfaceY;
        ai->CheckWaterLevel();
    }
};

TEST_F(DemoHuman, TheModelHasEveryMoveOfTheWeaponModesItIsMadeFor) {
    ASSERT_NE(model, nullptr);
    ASSERT_NE(ai, nullptr);
    std::vector<std::string> missing;
    auto need = [&](int id, const std::string& what) {
        if (id == -1) missing.push_back(what);
    };
    const char* const walks[] = {"RUN", "WALK", "SNEAK"};
    for (int mode : {0, 1, 3}) {
        const std::string w = C::GetWeaponString(mode).ToStdString();
        for (int f = 0; f < 3; ++f)
            for (int k = 0; k < oAniCtrlTables::kFamilySize; ++k)
                need((ai->*oAniCtrlTables::kFamilies[f][k])[mode],
                     w + walks[f] + " entry " + std::to_string(k));
        need(ai->t_run_2_walk[mode], w + " run to walk");
        need(ai->t_walk_2_run[mode], w + " walk to run");
        need(ai->t_run_2_sneak[mode], w + " run to sneak");
        need(ai->t_sneak_2_run[mode], w + " sneak to run");
        for (const char* a : walks)
            for (const char* b : walks)
                if (std::string(a) != b) {
                    need(Id("T_" + w + a + "_2_" + w + b), std::string("T_") + w + a + "_2_" + w + b);
                    need(Id("T_" + w + a + "L_2_" + w + b + "L"),
                         std::string("T_") + w + a + "L_2_" + w + b + "L");
                }
    }
    for (int id : {ai->t_walk_2_walkwl, ai->t_walkwl_2_walk, ai->s_walkwl, ai->t_walkwl_2_walkwr,
                   ai->t_walkwr_2_walkwl, ai->s_walkwr, ai->t_walkwr_2_walk, ai->t_walk_2_walkwbl,
                   ai->t_walkwbl_2_walk, ai->s_walkwbl, ai->t_walkwbl_2_walkwbr, ai->t_walkwbr_2_walkwbl,
                   ai->s_walkwbr, ai->t_walkwbr_2_walk})
        need(id, "the wading set");
    for (int id : {ai->t_walkwl_2_swimf, ai->s_swimf,           ai->t_swimf_2_walkwl, ai->t_walkwbl_2_swimb,
                   ai->s_swimb,          ai->t_swimb_2_walkwbl, ai->t_swimf_2_swim,   ai->s_swim,
                   ai->t_swim_2_swimf,   ai->t_swim_2_swimb,    ai->t_swimb_2_swim,   ai->t_swim_2_dive,
                   ai->s_dive,           ai->t_divef_2_swim,    ai->t_dive_2_divef,   ai->s_divef,
                   ai->t_divef_2_dive,   ai->t_dive_2_drowned,  ai->s_drowned,        ai->t_swimturnl,
                   ai->t_swimturnr,      ai->t_diveturnl,       ai->t_diveturnr})
        need(id, "the swim and dive set");
    for (const char* name : {"T_WALKWTURNL", "T_WALKWTURNR", "T_WALKWSTRAFEL", "T_WALKWSTRAFER",
                             "T_RUNL_2_WALKWL", "T_WALKL_2_WALKWL", "T_SNEAKL_2_WALKWL", "T_RUNL_2_WALKWBL",
                             "T_WALKWL_2_RUNL", "T_WALKWBL_2_WALKBL", "T_DEAD", "T_DEADB"})
        need(Id(name), name);
    need(ai->t_look, "T_LOOK");
    need(ai->s_dead, "S_DEAD");
    need(ai->s_deadb, "S_DEADB");
    EXPECT_EQ(missing, std::vector<std::string>{});
    EXPECT_EQ(Count("combAni"), 0) << "the look's nine poses make one combined animation";
    // the turns play on the turn layer
    EXPECT_EQ(model->GetAniFromAniID(ai->t_runturnl[3])->layer, C::kLayerTurn);
    EXPECT_EQ(model->GetAniFromAniID(ai->t_sneakturnr[0])->layer, C::kLayerTurn);
}

TEST_F(DemoHuman, TheDemosGuildValuesReachTheCharacters) {
    // the hero's guild has no row of its own: the watch's stands for every human
    EXPECT_EQ(hero->GetTrueGuild(), 0);
    EXPECT_FLOAT_EQ(ai->waterDepthKnee, 50);
    EXPECT_FLOAT_EQ(ai->waterDepthChest, 120);
    EXPECT_FLOAT_EQ(ai->stepHeight, 60);
    EXPECT_FLOAT_EQ(hero->turnSpeed, 0.15f);
    EXPECT_EQ(hero->swimTime, 60000);
    EXPECT_EQ(hero->GetFightRangeBase(), 70);
    ai->SetFightAnis(1);
    EXPECT_EQ(hero->GetFightRangeFist(), 50);
    EXPECT_EQ(Count("GIL_VALUES"), 0) << "no complaint about the class";

    oCNpc* hunter = NewHuman("FARMER");
    hunter->SetTrueGuild(3);
    hunter->InitHumanAI();
    EXPECT_FLOAT_EQ(hunter->GetAnictrl()->stepHeight, 70);
    EXPECT_EQ(hunter->swimTime, 120000);
    EXPECT_FLOAT_EQ(hunter->GetAnictrl()->waterDepthKnee, 50);
}

// Wading into deep water with a weapon out, a character is made to put it away at once and
// swims on the next check.
TEST_F(DemoHuman, AtSwimmingDepthTheWeaponGoesAwayAndTheCharacterSwims) {
    zCWorld* world = new zCWorld;
    world->AddVob(hero);
    hero->CreateCollisionObject();
    auto* coll = dynamic_cast<zCCollObjectCharacter*>(hero->GetCollisionObject());
    ASSERT_NE(coll, nullptr);
    hero->SetWeaponMode(NPC_WEAPON_FIST);
    ai->feetY = 0;
    Water(*coll, 1, 60);
    EXPECT_EQ(ai->actionMode, C::ANI_ACTION_WADE);
    Water(*coll, 2, 150);
    EXPECT_EQ(ai->actionMode, C::ANI_ACTION_WADE) << "the weapon goes first";
    hero->GetEM()->ProcessMessageList();
    EXPECT_EQ(hero->GetWeaponMode(), NPC_WEAPON_NONE);
    ai->CheckWaterLevel();
    EXPECT_EQ(ai->actionMode, C::ANI_ACTION_SWIM);
    Settle("S_SWIM");
    EXPECT_EQ(Layer1(), Names{"S_SWIM"});
    world->RemoveVob(hero);
    world->Release();
}

TEST_F(DemoHuman, ADemoCharacterWalksStopsWadesSwimsAndDies) {
    ASSERT_EQ(Layer1(), Names{"S_RUN"}) << "the stand the search found";
    EXPECT_EQ(ai->IsStanding(), 1);
    ai->_Forward();
    Settle("S_RUNL");
    EXPECT_EQ(Layer1(), Names{"S_RUNL"});
    EXPECT_EQ(ai->IsWalking(), 1);
    EXPECT_EQ(hero->GetBodyState(), 3);
    model->aniChannels[0]->actFrame = 0;
    ai->_Stand();
    Settle("S_RUN");
    EXPECT_EQ(ai->IsStanding(), 1);
    EXPECT_EQ(hero->GetBodyState(), 0);

    // the demo's hero sneaks; without the talent the toggle walks
    hero->SetTalentSkill(8, 0);
    ASSERT_EQ(ai->CanToggleWalkMode(), 1) << "to walking: no sneak talent";
    ai->ToggleWalkMode(-1);
    Settle("S_WALK");
    EXPECT_EQ(ai->walkMode, C::ANI_WALKMODE_WALK);
    EXPECT_EQ(ai->IsStanding(), 1);

    // into the water and out again
    hero->CreateCollisionObject();
    auto* coll = dynamic_cast<zCCollObjectCharacter*>(hero->GetCollisionObject());
    ASSERT_NE(coll, nullptr);
    ai->feetY = 0;
    Water(*coll, 1, 60);
    EXPECT_EQ(ai->actionMode, C::ANI_ACTION_WADE);
    Water(*coll, 2, 150);
    Settle("S_SWIM");
    EXPECT_EQ(Layer1(), Names{"S_SWIM"});
    EXPECT_EQ(ai->IsStanding(), 1) << "floating counts as standing";
    ai->_Forward();
    Settle("S_SWIMF");
    EXPECT_EQ(Layer1(), Names{"S_SWIMF"});
    ai->_Stand();
    Settle("S_SWIM");
    Water(*coll, 1, 60);
    EXPECT_EQ(ai->actionMode, C::ANI_ACTION_WADE) << "on its feet again";
    Settle("S_WALK");
    Water(*coll, 0, 0);
    Settle("S_WALK");
    EXPECT_EQ(ai->actionMode, C::ANI_ACTION_NORMAL);
    EXPECT_EQ(ai->walkMode, C::ANI_WALKMODE_WALK) << "the last dry walk mode";

    // the head turns toward a point to the right while the body stands
    ai->SetLookAtTarget(hero->GetPositionWorld() + zVEC3(300, 170, 300));
    EXPECT_GT(ai->lookAtX, 0.5f);
    ztimer.frameTimeFloat = 40;
    for (int i = 0; i < 20; ++i) {
        ai->LookAtTarget();
        model->AdvanceAnis();
    }
    float x = 0, y = 0;
    ASSERT_EQ(model->GetCombineAniXY(ai->t_look, x, y), 1);
    EXPECT_FLOAT_EQ(x, ai->lookAtX);
    EXPECT_EQ(Layer1(), Names{"S_WALK"}) << "the look plays over the stand";

    // dying on the spot
    hero->attribute[NPC_ATR_HITPOINTS] = 0;
    EXPECT_EQ(ai->IsDead(), 1);
    EXPECT_EQ(Layer1().back(), "T_DEADB") << "blending in";
    EXPECT_EQ(ai->IsDead(), 0) << "while falling";
    Settle("S_DEADB");
    EXPECT_EQ(ai->IsDead(), 1);
    EXPECT_EQ(hero->GetBodyState(), 23);
}

// A fall's end lies with the whole body: every bone turns with the root, so the head comes down
// as low as the root, behind it for the fall backward and ahead of it for the fall forward, still
// on its neck.
TEST_F(DemoHuman, AFallenCharacterLiesWithItsWholeBody) {
    zCModelNodeInst* head = model->SearchNode(zSTRING("BIP01 HEAD"));
    zCModelNodeInst* root = model->SearchNode(zSTRING("BIP01"));
    ASSERT_NE(head, nullptr);
    ASSERT_NE(root, nullptr);
    const struct {
        const char* fall;
        const char* lying;
        float ahead; // +1 forward, -1 backward
    } falls[] = {{"T_DEADB", "S_DEADB", -1},
                 {"T_DEAD", "S_DEAD", 1},
                 {"T_FALL_2_FALLEN", "S_FALLEN", 1},
                 {"T_STAND_2_WOUNDEDB", "S_WOUNDEDB", -1}};
    for (const auto& f : falls) {
        model->StopAnisLayerRange(1, 256);
        model->StartAni(zSTRING("S_RUN"));
        Frames(10);
        // the head above the root, standing
        const zVEC3 standing =
            model->GetTrafoNodeToModel(head).GetTranslation() - model->GetTrafoNodeToModel(root).GetTranslation();
        EXPECT_GT(standing.y, 50) << f.fall;
        model->StartAni(zSTRING(f.fall));
        Settle(f.lying);
        ASSERT_EQ(Layer1(), Names{f.lying});
        Frames(10); // its blend in done
        // the head against the root (the root's sinking moves the vob, not the root node)
        const zMAT4 r = model->GetTrafoNodeToModel(root);
        const zVEC3 at = model->GetTrafoNodeToModel(head).GetTranslation() - r.GetTranslation();
        EXPECT_LT(at.y, 25) << f.lying << ": the head as low as the root";
        EXPECT_GT(at.z * f.ahead, 45) << f.lying << ": the head on the side of the fall";
        const zVEC3 neck = r * standing - r.GetTranslation();
        EXPECT_LT((at - neck).Length(), 2) << f.lying << ": the head where the root's turn puts it";
    }
}

// Each item message runs on the demo hero from its stand to its end: the state animations it
// passes through (in order, each once) are the model's, not fall-throughs of missing ones.
TEST_F(DemoHuman, TheItemMessagesPlayTheModelsTakeDropDrinkAndEatMoves) {
    using Mani = oCMsgManipulate;
    auto apple = [&] {
        auto* made = new oCItem(zSTRING("ITFO_APPLE"), 1);
        oCItem* kept = hero->PutInInv(made);
        made->Release();
        return kept;
    };
    struct Case {
        const char* what;
        std::function<int(oCItem*)> run; // one frame of the handler; 1 when it ended
        Names states;
    };
    std::unique_ptr<Mani> mani;
    std::unique_ptr<oCMsgUseItem> drink;
    const std::vector<Case> cases = {
        {"take an item",
         [&](oCItem* item) {
             if (!mani) mani = std::make_unique<Mani>(Mani::EV_TAKEVOB, static_cast<zCVob*>(item));
             return hero->EV_TakeVob(mani.get());
         },
         {"T_STAND_2_IGET", "S_IGET", "T_IGET_2_STAND", "S_RUN"}},
        {"take an object",
         [&](oCItem*) {
             if (!mani) mani = std::make_unique<Mani>(Mani::EV_TAKEVOB, static_cast<zCVob*>(nullptr));
             return hero->EV_TakeVob(mani.get());
         },
         {"T_STAND_2_OGET", "S_OGET", "T_IGET_2_STAND", "S_RUN"}},
        {"drop",
         [&](oCItem* item) {
             if (!mani) mani = std::make_unique<Mani>(Mani::EV_DROPVOB, static_cast<zCVob*>(item));
             return hero->EV_DropVob(mani.get());
         },
         {"T_STAND_2_IDROP", "S_IDROP", "T_IDROP_2_STAND", "S_RUN"}},
        {"drink",
         [&](oCItem* item) {
             if (!drink) drink = std::make_unique<oCMsgUseItem>(oCMsgUseItem::EV_DRINK, item);
             return hero->EV_Drink(drink.get());
         },
         {"T_DRINKPOTION", "S_RUN"}},
        {"eat (the apple's scheme)",
         [&](oCItem*) {
             if (!mani) mani = std::make_unique<Mani>(Mani::EV_USEITEM, zSTRING("ITFO_APPLE"), -1);
             return hero->EV_UseItem(mani.get());
         },
         {"T_FOOD_STAND_2_S0", "S_FOOD_S0", "T_FOOD_S0_2_STAND", "S_RUN"}},
    };
    ztimer.frameTimeFloat = 40;
    ztimer.frameTime = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mani.reset();
        drink.reset();
        oCItem* item = apple();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetSchemeName(), "FOOD");
        Names seen;
        int frames = 0;
        for (; frames < 200 && !c.run(item); ++frames) {
            model->AdvanceAnis();
            const Names layer = Layer1();
            if (!layer.empty() && (seen.empty() || seen.back() != layer.back())) seen.push_back(layer.back());
        }
        EXPECT_LT(frames, 200) << "the message ends";
        Settle("S_RUN");
        if (seen.empty() || seen.back() != "S_RUN") seen.push_back(Layer1().back());
        EXPECT_EQ(seen, c.states);
        if (drink) {
            EXPECT_EQ(drink->state, 3) << "the potion was taken out, drunk and let go on the clip's progress";
        }
        hero->SetInteractItem(nullptr);
    }
}

// The barn's ladder (five rungs, leaning on the loft 250 above the floor) used by the keys as the
// player uses it: from the loft, facing the ladder, the action key mounts it at its top and Down
// takes him rung by rung to the floor at its foot; from there Up takes him back onto the loft where
// he got on. On the rungs he faces the ladder and keeps to it; every move off the floor flies (no
// floor check pulls him down off the loft's edge or holds him up on it).
TEST_F(DemoHuman, TheBarnLadderIsClimbedDownFromTheLoftAndUpAgainByTheKeys) {
    constexpr float kLoft = 250;
    for (const char* name : {"T_LADDER_STAND_2_S4", "T_LADDER_S4_2_S3", "T_LADDER_S1_2_S0",
                             "T_LADDER_STAND_2_S0", "T_LADDER_S0_2_S1", "T_LADDER_S4_2_STAND"}) {
        zCModelAni* ani = model->GetAniFromAniName(zSTRING(name));
        ASSERT_NE(ani, nullptr) << name;
        EXPECT_TRUE(ani->flags & zMDL_ANIFLAG_FLY) << name << " flies";
    }
    auto world = std::make_unique<zCWorld>();
    auto* ladder = new oCMobLadder;
    zCVisual* visual = zCVisual::LoadVisual(zSTRING("LADDER_5.MDS"));
    ASSERT_NE(visual, nullptr);
    ladder->SetVisual(visual);
    visual->Release();
    world->AddVob(ladder);
    struct Cleanup {
        zCWorld* world;
        oCMobLadder* ladder;
        oCNpc* hero;
        ~Cleanup() {
            if (hero->GetHomeWorld()) world->RemoveVob(hero);
            world->RemoveVob(ladder);
            ladder->Release();
            // the ladder's imported material lives as long as the program, as the models' do
            if (zCMaterial* wood = zCMaterial::SearchName("LADDER_5_BODY-MOB_WOOD")) wood->Release();
        }
    } cleanup{world.get(), ladder, hero};
    ladder->RotateWorldY(180); // its front to the south, as in the barn
    ladder->SetPositionWorld(zVEC3(1100, 0, 115));
    ladder->ScanIdealPositions();
    ASSERT_NE(ladder->optimalPosList, nullptr);
    zVEC3 foot, top;
    for (zCList<TMobOptPos>* c = ladder->optimalPosList->next; c; c = c->next)
        (c->data->nodeName == zSTRING("ZS_POS0") ? foot : top) = c->data->trafo.GetTranslation();
    ASSERT_NEAR(top.y - foot.y, kLoft, 1) << "the top place is on the loft";
    world->AddVob(hero);
    oCNpc::player = hero;
    auto flat = [](const zVEC3& a, const zVEC3& b) { return std::hypot(a.x - b.x, a.z - b.z); };

    // Frames of 40 ms with the key held, as the vob and the hero's AI run them, until he is off the
    // ladder. Gives the rung states he passed; below the top he faces the ladder and keeps to the
    // line of its foot place.
    auto climb = [&](int up, int down) {
        std::vector<int> states;
        float farthest = 0;
        bool turnedAway = false;
        ztimer.frameTimeFloat = 40;
        ztimer.frameTime = 40;
        for (int f = 0; f < 400 && hero->GetInteractMob(); ++f) {
            model->AdvanceAnis();
            hero->MoveLocal(model->vobTrans.x, model->vobTrans.y, model->vobTrans.z);
            if (const int s = ladder->GetState(); s >= 0 && s < 4) {
                farthest = std::max(farthest, flat(hero->GetPositionWorld(), foot));
                const zVEC3 toLadder = ladder->GetPositionWorld() - hero->GetPositionWorld();
                const zVEC3 at = hero->GetAtVectorWorld();
                turnedAway = turnedAway || at.x * toLadder.x + at.z * toLadder.z <= 0;
            }
            ladder->Interact(hero, 0, up, down, 0, 0);
            if (const int now = ladder->GetState(); now >= 0 && (states.empty() || states.back() != now))
                states.push_back(now);
        }
        EXPECT_EQ(hero->GetInteractMob(), nullptr) << "off the ladder";
        EXPECT_LT(farthest, 10) << "on the rungs, at the ladder";
        EXPECT_FALSE(turnedAway) << "on the rungs, facing the ladder";
        return states;
    };

    // on the loft before the ladder's top, facing it
    hero->SetPositionWorld(top + zVEC3(0, 0, 40));
    hero->SetHeadingAtWorld(zVEC3(0, 0, -1));
    ASSERT_TRUE(ladder->CanInteractWith(hero));
    ladder->GetEM()->OnMessage(new oCMobMsg(oCMobMsg::EV_STARTINTERACTION, hero), hero);
    ASSERT_EQ(hero->GetInteractMob(), ladder);
    EXPECT_EQ(ladder->GetState(), 4) << "entered at its top";
    const zVEC3 start = hero->GetPositionWorld();
    EXPECT_EQ(climb(0, 1), (std::vector<int>{4, 3, 2, 1, 0}));
    const zVEC3 down = hero->GetPositionWorld();
    EXPECT_LT(flat(down, foot), 10) << "off at the ladder's foot, not on the loft";
    EXPECT_GE(start.y - down.y, kLoft) << "down on the floor";
    EXPECT_LE(start.y - down.y, kLoft + 10) << "not under it";

    ASSERT_TRUE(ladder->CanInteractWith(hero));
    ladder->GetEM()->OnMessage(new oCMobMsg(oCMobMsg::EV_STARTINTERACTION, hero), hero);
    EXPECT_EQ(ladder->GetState(), 0) << "entered at its foot";
    EXPECT_EQ(climb(1, 0), (std::vector<int>{0, 1, 2, 3, 4}));
    const zVEC3 up = hero->GetPositionWorld();
    EXPECT_LT(flat(up, top), 10) << "up on the loft where the way down began";
    EXPECT_NEAR(up.y, start.y, 5);
}

} // namespace

// The program's link to the game subsystems, answering for the hero: whether there is one, its
// body state with the modifiers the menu reads, its event manager and the call-script message
// the potion keys send.
#include "app/oGameLinkImpl.h"

#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpcMessage.h"
#include "tests/game/npc/npc_fixture.h"
#include "tests/support/oCutsceneServiceDouble.h"

namespace {

using namespace npctest;

struct GameLink : NpcTest {
    void SetUp() override {
        NpcTest::SetUp();
        CompileScripts();
        oCGameLinkImpl::S_Install();
    }
    void TearDown() override {
        oCGameLink::S_SetActive(nullptr);
        NpcTest::TearDown();
    }
};

TEST_F(GameLink, AnswersForTheHeroAndQueuesHisCallScriptMessage) {
    oCGameLink& link = oCGameLink::S_Get();
    ASSERT_NE(dynamic_cast<oCGameLinkImpl*>(&link), nullptr);
    // no hero: nothing to answer for, nothing sent
    EXPECT_FALSE(link.HasHero());
    EXPECT_FALSE(link.IsHeroDead());
    EXPECT_EQ(link.GetHeroBodyState(), 0);
    EXPECT_FALSE(link.HeroHasEventManager());
    link.SendHeroCallScript(5);

    oCNpc* hero = New("PC_HERO");
    hero->SetAsPlayer();
    EXPECT_TRUE(link.HasHero());
    EXPECT_FALSE(link.IsHeroDead());
    hero->SetBodyState(BS_SIT);
    hero->SetBodyStateModifier(BS_MOD_CONTROLLED);
    const int state = link.GetHeroBodyState();
    EXPECT_EQ(state & 0x7F, BS_SIT);
    EXPECT_EQ(state & 0x3F80, static_cast<int>(BS_MOD_CONTROLLED)) << "the menu stays small for it";
    EXPECT_EQ(state & 0x18000, oCNpc::bodyStateList[BS_SIT] & 0x18000);
    EXPECT_FALSE(link.HeroHasEventManager()) << "asking makes none";
    EXPECT_EQ(hero->GetEM(1), nullptr);

    // in a world with its event manager the message is queued for the hero
    zCWorld* world = new zCWorld;
    world->AddVob(hero);
    zCEventManager* em = hero->GetEM();
    EXPECT_TRUE(link.HeroHasEventManager());
    const int function = parser.GetIndex(zSTRING("DEMO_MAIN"));
    link.SendHeroCallScript(function);
    ASSERT_EQ(em->GetNumMessages(), 1);
    auto* msg = static_cast<oCMsgManipulate*>(em->GetEventMessage(0));
    ASSERT_EQ(msg->_GetClassDef(), &oCMsgManipulate::classDef);
    EXPECT_EQ(msg->GetSubType(), oCMsgManipulate::EV_CALLSCRIPT);
    EXPECT_EQ(msg->targetState, function);
    // the hero's dispatcher finishes it (its handler comes with the manipulation messages)
    em->ProcessMessageList();
    em->ProcessMessageList();
    EXPECT_EQ(em->GetNumMessages(), 0);

    hero->attribute[NPC_ATR_HITPOINTS] = 0;
    EXPECT_TRUE(link.IsHeroDead());
    world->RemoveVob(hero);
    world->Release();
}

// The cancel key: the output units and voices of the hero and his partner stop.
TEST_F(GameLink, StoppingTheHeroesDialogueStopsBothSpeakersAndCountsTheirOutputUnits) {
    oCGameLink& link = oCGameLink::S_Get();
    EXPECT_FALSE(link.IsHeroTalking());
    EXPECT_EQ(link.StopHeroDialogue(), 0) << "no hero";
    static std::vector<oCNpc*> stopped;
    stopped.clear();
    testsupport::oCCutsceneServiceDouble cutscenes;
    cutscenes.stopAllOutputUnits = [](zCWorld*, zCVob* who) {
        stopped.push_back(static_cast<oCNpc*>(who));
        return 2;
    };
    oCNpc* hero = New("PC_HERO");
    hero->SetAsPlayer();
    oCNpc* partner = New("FARMER_ALDO");
    zCWorld* world = new zCWorld;
    world->AddVob(hero);
    world->AddVob(partner);
    EXPECT_FALSE(link.IsHeroTalking());
    EXPECT_EQ(link.StopHeroDialogue(), 2) << "the hero's own";
    hero->talkOther = partner;
    EXPECT_TRUE(link.IsHeroTalking());
    stopped.clear();
    // a voice each that no longer plays
    hero->voiceHandles.InsertEnd(7);
    partner->voiceHandles.InsertEnd(8);
    EXPECT_EQ(link.StopHeroDialogue(), 4);
    EXPECT_EQ(stopped, (std::vector<oCNpc*>{hero, partner}));
    EXPECT_EQ(hero->voiceHandles.GetNum(), 0) << "both voices are silenced";
    EXPECT_EQ(partner->voiceHandles.GetNum(), 0);
    hero->talkOther = nullptr;
    world->RemoveVob(hero);
    world->RemoveVob(partner);
    world->Release();
}

} // namespace

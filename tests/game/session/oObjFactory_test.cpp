// The game's object factory: the engine's requests get the game's classes once it is installed,
// and characters and items come bound to their script instance, or to none for -1.

#include "game/shell/oObjectFactory.h"
#include "engine/net/zNetVobControl.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWaynet.h"
#include "game/session/oObjFactory.h"
#include "game/session/oWorld.h"
#include "tests/game/npc/npc_fixture.h"

namespace {

const char* const kApple = "instance ITFO_APPLE (C_ITEM) { name = \"Apple\"; };\n";

struct FactoryTest : npctest::NpcTest {
    zCObjectFactory* saved = nullptr;
    void SetUp() override {
        NpcTest::SetUp();
        oInstallObjectFactoryMakers();
        saved = zfactory;
        zfactory = new oCObjectFactory;
    }
    void TearDown() override {
        zfactory->Release();
        zfactory = saved;
        NpcTest::TearDown();
    }
    oCObjectFactory& Factory() { return *static_cast<oCObjectFactory*>(zfactory); }
};

} // namespace

TEST_F(FactoryTest, EngineRequestsGetTheGamesClasses) {
    EXPECT_EQ(oCObjectFactory::classDef.GetBaseClassName(), "zCObjectFactory");
    EXPECT_EQ(oCObjectFactory::classDef.GetArchiveVersion(), 0);

    zCWorld* world = zfactory->CreateWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->_GetClassDef(), &oCWorld::classDef);
    EXPECT_EQ(world->GetRefCtr(), 1);
    world->Release();

    auto* vob = new zCVob;
    zCEventManager* em = zfactory->CreateEventManager(vob);
    ASSERT_NE(em, nullptr);
    EXPECT_EQ(em->_GetClassDef(), &zCEventManager::classDef);
    em->Release();
    vob->Release();

    zCGameInfo* info = zfactory->CreateGameInfo();
    EXPECT_NE(dynamic_cast<oCGameInfo*>(info), nullptr);
    delete info;
    zCPlayerInfo* player = zfactory->CreatePlayerInfo();
    EXPECT_NE(dynamic_cast<oCPlayerInfo*>(player), nullptr);
    delete player;
    // the cutscene system and the game's waypoints are not built: the engine's answers stand
    EXPECT_EQ(zfactory->CreateCSManager(), nullptr);
    EXPECT_EQ(zfactory->CreateSession(), nullptr);
    // a network vob control comes initialised with its vob
    auto* controlled = new zCVob;
    zCNetVobControl* control = zfactory->CreateNetVobControl(controlled);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->_GetClassDef(), &zCNetVobControl::classDef);
    EXPECT_EQ(control->GetHostVob(), controlled);
    EXPECT_EQ(control->GetCtrlPlayer(), nullptr);
    control->Release();
    controlled->Release();

    // the engine's own factory makes engine worlds
    auto* plain = new zCObjectFactory;
    zCWorld* engineWorld = plain->CreateWorld();
    ASSERT_NE(engineWorld, nullptr);
    EXPECT_EQ(engineWorld->_GetClassDef(), &zCWorld::classDef);
    engineWorld->Release();
    plain->Release();
}

TEST_F(FactoryTest, CharactersAndItemsBindToTheirInstanceOrToNone) {
    CompileScripts(kApple);
    oCNpc* unbound = Factory().CreateNpc(-1);
    ASSERT_NE(unbound, nullptr);
    EXPECT_EQ(unbound->GetInstance(), -1);
    EXPECT_EQ(unbound->GetAttribute(NPC_ATR_HITPOINTSMAX), 0);
    EXPECT_EQ(unbound->GetHomeWorld(), nullptr);
    unbound->Release();

    const int hero = parser.GetIndex(zSTRING("PC_HERO"));
    ASSERT_GE(hero, 0);
    oCNpc* npc = Factory().CreateNpc(hero);
    EXPECT_EQ(npc->GetInstance(), hero);
    EXPECT_EQ(npc->GetAttribute(NPC_ATR_HITPOINTSMAX), 40);
    EXPECT_EQ(npc->GetName(), "Hero");
    EXPECT_EQ(npc->GetRefCtr(), 1);
    npc->Release();

    const int apple = parser.GetIndex(zSTRING("ITFO_APPLE"));
    ASSERT_GE(apple, 0);
    oCItem* item = Factory().CreateItem(apple);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetInstance(), apple);
    EXPECT_EQ(item->amount, 1);
    item->Release();
    oCItem* none = Factory().CreateItem(-1);
    EXPECT_EQ(none->GetInstance(), -1);
    none->Release();
    // a character's instance (or any other class's) makes no item: its members would be written
    // over and past the item's block
    lines.clear();
    EXPECT_EQ(Factory().CreateItem(hero), nullptr);
    EXPECT_EQ(Count("PC_HERO is an instance of C_NPC, not of C_ITEM"), 1);

    // the game world creates by name through the factory
    auto* world = static_cast<oCWorld*>(zfactory->CreateWorld());
    oCVob* byName = world->CreateVob(zVOB_TYPE_NSC, zSTRING("PC_HERO"));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->GetInstance(), hero);
    byName->Release();
    world->Release();
}

// A packed inventory naming a character's instance among its items, as a damaged save or a mod's
// script gives it: the items are made by the factory, the character's entry makes none.
TEST_F(FactoryTest, APackedInventoryMakesNoItemOfACharactersInstance) {
    CompileScripts(kApple);
    npctest::FakeSession::Session().createItem = [this](int instance) { return Factory().CreateItem(instance); };
    oCNpc* npc = New("PC_HERO");
    npc->inventory.SetPackString("PC_HERO:1,ITFO_APPLE:10");
    lines.clear();
    npc->inventory.UnpackItemsInCategory();
    EXPECT_EQ(Count("PC_HERO is an instance of C_NPC, not of C_ITEM"), 1);
    std::vector<std::string> held;
    npc->inventory.GetList().ForEach([&](oCItem* i) {
        held.push_back(i->GetInstanceName().ToStdString() + ":" + std::to_string(i->amount));
    });
    EXPECT_EQ(held, (std::vector<std::string>{"ITFO_APPLE:10"}));
    EXPECT_EQ(npc->inventory.GetPackString(), "");
    // the single entry's road
    npc->inventory.SetPackString("PC_HERO:1");
    EXPECT_EQ(npc->inventory.CreateFromPackString(zSTRING("PC_HERO")), nullptr);
}

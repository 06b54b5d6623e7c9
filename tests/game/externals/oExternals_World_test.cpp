// The world built-ins through the interpreter on a game session with its world, clock, spawn
// manager and guild table: guild attitudes set, read and exchanged; the clock set within its
// day; an item inserted at a waypoint or, after a warning, at the origin, and removed once; and
// calls that fail leaving the data stack balanced with the warnings that name them.

#include "tests/game/items/item_fixture.h"

#include "game/externals/oExternals.h"
#include "game/shell/oObjectFactory.h"
#include "engine/world/zWaynet.h"
#include "game/items/oItem.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/session/oObjFactory.h"
#include "game/session/oWorld.h"
#include "game/session/life/oGuilds.h"
#include "game/session/life/oSpawnManager.h"

#include <climits>
#include <string>

using itemtest::ItemTest;

namespace {

const char* const kScripts = R"(
var C_NPC noNpc;
var C_ITEM noItem;
const int ALL_ANGRY = 1;
var int attitude;
func void W_SetAttitude() { Wld_SetGuildAttitude(3, 0, 5); attitude = Wld_GetGuildAttitude(3, 5); };
func void W_Exchange() { Wld_ExchangeGuildAttitudes("ALL_ANGRY"); };
func void W_Time() { Wld_SetTime(13, 45); };
var int setHour;
var int setMinute;
func void W_TimeAt() { Wld_SetTime(setHour, setMinute); };
func void W_InsertAtMarket() { Wld_InsertItem(ItFo_Bread, "WP_MARKET"); };
func void W_InsertNowhere() { Wld_InsertItem(ItFo_Bread, "NOWHERE"); };
instance W_GUARD (C_NPC) {};
var C_NPC wSpawner;
func void W_SpawnBread() { Wld_SpawnNpcRange(wSpawner, ItFo_Bread, 3, 100.0); };
func void W_SpawnGuards() { Wld_SpawnNpcRange(wSpawner, W_Guard, 2147483647, 1000.0); };
func void W_InsertGuardNowhere() { Wld_InsertNpc(W_Guard, "NOWHERE"); Wld_InsertNpcAndRespawn(W_Guard, "NOWHERE", 2); };
var int removed;
func void W_Remove() { removed = Wld_RemoveItem(item); };
func int W_Failing() {
    var int x;
    x = 40;
    Wld_PlayEffect("SPELLFX", noNpc, noNpc, 1, 2, 3, 0);
    Wld_SpawnNpcRange(noNpc, ItFo_Bread, 0, 100.0);
    Wld_RemoveNpc(ItFo_Bread);
    Wld_SendTrigger("NO_TRIGGER");
    Wld_SendUntrigger("NO_TRIGGER");
    Wld_SetMobRoutine(22, 0, "NO_BENCH", 1);
    Wld_InsertObject("BENCH.3DS", "NOWHERE");
    AI_PlayFX(noNpc, noNpc, "FX");
    AI_StopFX(noNpc, "FX");
    return x + Wld_RemoveItem(noItem);
};
)";

struct WorldBuiltins : ItemTest {
    zCObjectFactory* savedFactory = nullptr;
    oCGame* game = nullptr;
    oCWorld* world = nullptr;

    void SetUp() override {
        ItemTest::SetUp();
        Compile(kScripts, [](zCParser* par) { oDefineExternals_Moxi(par); });
        oInstallObjectFactoryMakers();
        savedFactory = zfactory;
        zfactory = new oCObjectFactory;
        game = new oCGame;
        world = dynamic_cast<oCWorld*>(zfactory->CreateWorld());
        ASSERT_NE(world, nullptr);
        game->SetWorld(world);
        game->WorldInit();
        game->SetSpawnManager(new oCSpawnManager);
        game->guilds = new oCGuilds;
    }
    void TearDown() override {
        oCNpc::player = nullptr;
        delete game;
        zfactory->Release();
        zfactory = savedFactory;
        ItemTest::TearDown();
    }
    // Symbols are looked up exactly, in upper case.
    void* Call(const char* fn) {
        zSTRING name(fn);
        name.Upper();
        return parser.CallFunc(name);
    }
    int Var(const char* name) {
        int v = 0;
        parser.GetSymbol(zSTRING(name))->GetValue(v, 0);
        return v;
    }
    // The one item of the world's list other than but.
    oCItem* ItemOtherThan(const oCItem* but) const {
        oCItem* found = nullptr;
        for (int i = 0; i < world->GetItemList().GetNumInList(); ++i)
            if (oCItem* it = world->GetItemList().Get(i); it != but) found = it;
        return found;
    }
};

} // namespace

TEST_F(WorldBuiltins, GuildAttitudesAreSetReadAndExchangedForAScriptTable) {
    Call("W_SetAttitude");
    EXPECT_EQ(Var("ATTITUDE"), 0);
    EXPECT_EQ(game->GetGuilds()->GetAttitude(3, 5), 0);
    EXPECT_NE(game->GetGuilds()->GetAttitude(5, 3), 0) << "one direction only";
    // a table of one element fills every entry of the script's 16 x 16
    Call("W_Exchange");
    for (int a : {0, 7, 15})
        for (int b : {0, 9, 15}) EXPECT_EQ(game->GetGuilds()->GetAttitude(a, b), 1) << a << "/" << b;
    game->GetGuilds()->SetAttitude(3, 5, 2);
    delete game->guilds;
    game->guilds = nullptr;
    Call("W_SetAttitude");
    EXPECT_EQ(Var("ATTITUDE"), 0) << "without a table the answer is 0";
}

TEST_F(WorldBuiltins, SetTimeKeepsTheDay) {
    game->SetTime(3, 8, 0);
    Call("W_Time");
    int day = 0, hour = 0, minute = 0;
    game->GetTime(day, hour, minute);
    EXPECT_EQ(day, 3);
    EXPECT_EQ(hour, 13);
    EXPECT_EQ(minute, 45);
}

// An hour past the day moves the clock to a later day; a negative hour or minute is refused and
// the days added stop at the int range's end.
TEST_F(WorldBuiltins, SetTimeRefusesANegativeTimeAndAddsTheDaysOfLargeHours) {
    const struct {
        int startDay, hour, minute;
        int day, dayHour, dayMinute, warnings;
    } cases[] = {
        {3, 32, 0, 4, 8, 0, 0},
        {3, INT_MAX, 0, 3 + INT_MAX / 24, INT_MAX % 24, 0, 0},
        {INT_MAX - 5, INT_MAX, 0, INT_MAX, INT_MAX % 24, 0, 0},
        {3, -1, 0, 3, 8, 0, 1},
        {3, 8, -30, 3, 8, 0, 1},
        {3, INT_MIN, INT_MIN, 3, 8, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute));
        game->SetTime(c.startDay, 8, 0);
        parser.GetSymbol(zSTRING("SETHOUR"))->SetValue(c.hour, 0);
        parser.GetSymbol(zSTRING("SETMINUTE"))->SetValue(c.minute, 0);
        const int before = Count("C: SCRIPT: Wld_SetTime(): illegal param: time ");
        Call("W_TimeAt");
        int day = 0, hour = 0, minute = 0;
        game->GetTime(day, hour, minute);
        EXPECT_EQ(day, c.day);
        EXPECT_EQ(hour, c.dayHour);
        EXPECT_EQ(minute, c.dayMinute);
        EXPECT_EQ(Count("C: SCRIPT: Wld_SetTime(): illegal param: time ") - before, c.warnings);
    }
}

TEST_F(WorldBuiltins, AnItemGoesToItsWaypointOrTheOriginAndIsRemovedOnce) {
    auto* wp = new zCWaypoint;
    wp->Init(zVEC3(100, 0, 200));
    wp->SetName(zSTRING("WP_MARKET"));
    world->GetWayNet()->InsertWaypoint(wp);
    Call("W_InsertAtMarket");
    ASSERT_EQ(world->GetItemList().GetNumInList(), 1);
    oCItem* bread = ItemOtherThan(nullptr);
    ASSERT_NE(bread, nullptr);
    EXPECT_EQ(bread->GetInstanceName(), "ITFO_BREAD");
    EXPECT_EQ(bread->GetPositionWorld(), zVEC3(100, 0, 200));

    Call("W_InsertNowhere");
    ASSERT_EQ(world->GetItemList().GetNumInList(), 2);
    oCItem* lost = ItemOtherThan(bread);
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->GetPositionWorld(), zVEC3(0, 0, 0));
    EXPECT_EQ(Count("U:WLD: Position-Vob NOWHERE not found."), 1);

    parser.SetInstance(zSTRING("ITEM"), bread);
    bread->AddRef();
    Call("W_Remove");
    EXPECT_EQ(Var("REMOVED"), 1);
    EXPECT_FALSE(world->GetItemList().IsInList(bread));
    Call("W_Remove");
    EXPECT_EQ(Var("REMOVED"), 0) << "no longer in the world's list";
    parser.SetInstance(zSTRING("ITEM"), nullptr);
    bread->Release();
}

// The character made for an unknown spawn point is gone before the built-in would set its respawn.
TEST_F(WorldBuiltins, ACharacterForAnUnknownSpawnPointIsNotInsertedAndWarns) {
    const int living = oCNpc::classDef.GetNumLivingObjects();
    Call("W_InsertGuardNowhere");
    EXPECT_EQ(Count("Wld_InsertNpc(): called with illegal index. instance: W_GUARD, position: NOWHERE"), 1);
    EXPECT_EQ(Count("Wld_InsertNpcAndRespawn(): npc could not be spawned (illegal nsc ? not enough place ?): "
                    "spawnpoint: NOWHERE, npcName: W_GUARD"),
              1);
    EXPECT_EQ(game->GetSpawnManager()->GetNumNodes(), 0);
    EXPECT_EQ(oCNpc::classDef.GetNumLivingObjects(), living);
}

// An instance that makes no character is refused once, not tried twenty times per creature, and
// a count past what the game can place is cut.
TEST_F(WorldBuiltins, SpawningAroundACharacterRefusesAnInstanceThatMakesNoCharacterAndCutsALargeCount) {
    auto* spawner = new oCNpc;
    spawner->InitByScript(parser.GetIndex(zSTRING("W_GUARD")), 0);
    world->AddVob(spawner);
    parser.SetInstance(zSTRING("WSPAWNER"), spawner);
    Call("W_SpawnBread");
    EXPECT_EQ(Count("C: SCRIPT: Wld_SpawnNpcRange(): illegal param: instance ITFO_BREAD makes no character"), 1);
    // a count by the billion is cut to what the game can place
    const int before = world->GetNpcList().GetNumInList();
    Call("W_SpawnGuards");
    EXPECT_EQ(Count("C: SCRIPT: Wld_SpawnNpcRange(): illegal param: count 2147483647 is cut to 100"), 1);
    EXPECT_LE(world->GetNpcList().GetNumInList() - before, 100);
    parser.SetInstance(zSTRING("WSPAWNER"), nullptr);
    world->RemoveVob(spawner);
    spawner->Release();
}

TEST_F(WorldBuiltins, FailingCallsWarnByNameAndKeepTheDataStackBalanced) {
    const int routines = game->GetNumObjectRoutines();
    EXPECT_EQ(*static_cast<int*>(Call("W_Failing")), 40);
    const struct {
        const char* text;
    } warnings[] = {
        {"C: Wld_PlayEffect: Origin Script Instance is NULL!"},
        {"Wld_RemoveNpc(): npc could not be removed, no spawnmanager or instance is not an npc (name:ITFO_BREAD)"},
        {"Script tries to send trigger to NO_TRIGGER. Failure : vob not found."},
        {"Script tries to send untrigger to NO_TRIGGER. Failure : vob not found."},
        {"Wld_SetMobRoutine(): could not find a vob with name: NO_BENCH"},
        {"Wld_InsertObject(): Spawnpoint NOWHERE not found. Object BENCH.3DS cannot be spawned."},
        {"C: Wld_PlayEffect: Origin Script NPC Instance is unknown!"},
    };
    for (const auto& w : warnings) EXPECT_EQ(Count(w.text), 1) << w.text;
    EXPECT_EQ(game->GetNumObjectRoutines(), routines + 1) << "the routine is kept for a vob that comes later";
    EXPECT_EQ(game->GetSpawnManager()->GetNumNodes(), 0) << "no creature for a count of 0";
}

// The game world: list and reference invariants through create, add, enable, disable, remove and
// dispose; searches that reach disabled characters; switched-off characters in save games and
// never in level files; a bare ".3DS" level; the barrier sky; creation through the factory.

#include "engine/base/zArchiver.h"
#include "engine/effects/oBarrier.h"
#include "engine/mesh/zMesh.h"
#include "engine/world/zVobLevelCompo.h"
#include "tests/game/session/session_fixture.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

using sessiontest::SessionTest;

namespace {

// Binary mode keeps the bytes as they are, so text and binary saves can both be searched. A file
// that cannot be opened gives an empty string, in which a check for missing text would pass; the
// tests therefore assert that saving worked before they read.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Exposes the protected list operations.
class tstWorld : public oCWorld {
public:
    using oCWorld::RemoveFromLists;
};

// The fixture owns one reference to the world and gives it back before the session is torn down. A
// test that releases the world early must set the pointer to null, or TearDown releases it a
// second time.
struct GameWorldTest : SessionTest {
    oCWorld* world = nullptr;
    void SetUp() override {
        SessionTest::SetUp();
        world = sessiontest::NewGameWorld();
        ASSERT_NE(world, nullptr);
    }
    void TearDown() override {
        if (world) world->Release();
        SessionTest::TearDown();
    }
    // object, character and item list membership, and whether the vob is in the tree
    std::string Where(zCVob* v) const {
        // The three lists hold different element types, so the lambda is generic and compares each
        // element as a zCVob. A listed character in the tree reads "ON-T", a disabled one "ON--".
        const auto in = [v](const auto& list) {
            bool found = false;
            list.ForEach([&](auto* e) { found = found || static_cast<zCVob*>(e) == v; });
            return found;
        };
        std::string s;
        s += in(world->GetVobList()) ? "O" : "-";
        s += in(world->GetNpcList()) ? "N" : "-";
        s += in(world->GetItemList()) ? "I" : "-";
        // The tree mark comes from the vob's home world, not from a walk through the tree.
        s += v->GetHomeWorld() == world ? "T" : "-";
        return s;
    }
};

} // namespace

TEST_F(GameWorldTest, ListsFollowEveryOperationAndHoldOneReferenceEach) {
    struct Kind {
        const char* name;
        zCVob* (*make)();
        const char* listed; // membership once added, without the tree mark
    };
    const Kind kinds[] = {
        {"character", [] { return static_cast<zCVob*>(new oCNpc); }, "ON-"},
        {"item", [] { return static_cast<zCVob*>(new oCItem); }, "O-I"},
        {"interactive object", [] { return static_cast<zCVob*>(new oCMobInter); }, "O--"},
        {"engine vob", [] { return new zCVob; }, "---"},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        zCVob* v = k.make();
        // Each list holds one reference, the tree one more, and the test keeps the one from
        // creation. A character is in two lists, so it has 4 references when added, 3 when
        // disabled and 1 when removed; an engine vob is in no list and has 2, 1 and 1.
        const int lists = (k.listed[0] == 'O') + (k.listed[1] == 'N') + (k.listed[2] == 'I');
        const std::string in = std::string(k.listed) + "T", out = std::string(k.listed) + "-";
        struct Step {
            const char* what;
            std::function<void()> run;
            std::string where;
            int refs;
        };
        // The steps run in order on the same vob, each starting from the state the last one left.
        // The repeated ones show that disabling, enabling or listing twice adds and drops no
        // reference.
        const Step steps[] = {
            {"created", [] {}, "----", 1},
            {"added", [&] { world->AddVob(v); }, in, 2 + lists},
            {"disabled", [&] { world->DisableVob(v); }, out, 1 + lists},
            {"disabled again", [&] { world->DisableVob(v); }, out, 1 + lists},
            {"enabled", [&] { world->EnableVob(v); }, in, 2 + lists},
            {"enabled again", [&] { world->EnableVob(v); }, in, 2 + lists},
            {"removed", [&] { world->RemoveVob(v); }, "----", 1},
            {"listed only", [&] { world->InsertVobInWorld(v); }, out, 1 + lists},
            {"listed twice", [&] { world->InsertVobInWorld(v); }, out, 1 + lists},
            {"added after listing", [&] { world->AddVob(v); }, in, 2 + lists},
            {"disposed", [&] { world->DisposeVobs(); }, "----", 1},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            s.run();
            EXPECT_EQ(Where(v), s.where);
            EXPECT_EQ(v->GetRefCtr(), s.refs);
        }
        // DisposeVobs has emptied the lists and the tree but left the world usable, so the next
        // kind starts with the same world.
        v->Release();
    }
}

TEST_F(GameWorldTest, DisabledCharactersSleepAndWakeWithTheirSubtree) {
    auto* npc = new oCNpc;
    auto* torch = new oCItem;
    world->AddVob(npc);
    // Only the character is disabled and enabled below. The torch hangs under him in the tree, so
    // it must leave and return with him and get him back as its parent, while it stays in the item
    // list throughout.
    world->AddVobAsChild(torch, npc);
    world->DisableVob(npc);
    EXPECT_EQ(npc->GetSleepingMode(), zVOB_SLEEPING);
    EXPECT_EQ(torch->GetHomeWorld(), nullptr);
    EXPECT_TRUE(world->GetItemList().IsInList(torch));
    world->EnableVob(npc);
    EXPECT_EQ(npc->GetSleepingMode(), zVOB_AWAKE);
    EXPECT_EQ(torch->GetHomeWorld(), world);
    EXPECT_EQ(torch->GetParentVob(), npc);
    npc->Release();
    torch->Release();
}

TEST_F(GameWorldTest, ListsRunByAddressAndTraversalFollowsThem) {
    std::vector<zCVob*> made;
    for (int i = 0; i < 6; ++i) {
        zCVob* v = i % 2 ? static_cast<zCVob*>(new oCItem) : new oCNpc;
        made.push_back(v);
        world->AddVob(v);
    }
    struct Collect : zCVobCallback {
        std::vector<zCVob*> seen;
        void HandleVob(zCVob* v, void* data) override {
            // The second argument of TraverseVobList has to arrive here unchanged.
            EXPECT_EQ(data, this);
            seen.push_back(v);
        }
    } collect;
    world->TraverseVobList(collect, &collect);
    ASSERT_EQ(collect.seen.size(), made.size());
    // Creation order need not be address order, so sorting must come from the list. std::less is
    // used because a plain < between pointers to separate objects has no guaranteed order.
    EXPECT_TRUE(std::is_sorted(collect.seen.begin(), collect.seen.end(), std::less<zCVob*>()));
    for (zCVob* v : made)
        v->Release();
}

TEST_F(GameWorldTest, RemovingFromTheListsInADestructorOnlyWarns) {
    auto* w = new tstWorld;
    auto* npc = new oCNpc;
    w->InsertVobInWorld(npc);
    const int refs = npc->GetRefCtr();
    // A count of zero is what the world would see while the vob is being destroyed.
    // RemoveFromLists then logs the warning and leaves the vob listed.
    npc->refCtr = 0;
    w->RemoveFromLists(npc);
    // The real count has to be back before the releases below, since the lists still hold their
    // references and give them up with the world.
    npc->refCtr = refs;
    EXPECT_EQ(Count("RemoveFromList(vob) called from vob destructor!"), 1);
    EXPECT_TRUE(w->GetNpcList().IsInList(npc));
    w->Release();
    npc->Release();
}

TEST_F(GameWorldTest, SearchesReachListedObjectsOutOfTheTree) {
    auto* hero = new oCNpc;
    hero->SetVobName("HERO");
    auto* guard = new oCNpc;
    guard->SetVobName("GUARD");
    auto* guard2 = new oCNpc;
    guard2->SetVobName("GUARD");
    world->AddVob(hero);
    world->AddVob(guard);
    world->AddVob(guard2);
    world->DisableVob(guard2);

    // One GUARD is in the tree and the other only listed: the tree's match wins.
    EXPECT_EQ(world->SearchVobByName("GUARD"), guard);
    world->DisableVob(guard);
    const zCVob* found = world->SearchVobByName("GUARD");
    // With both out of the tree the lists decide. They run by address, so which guard comes first
    // depends on where the objects were allocated.
    EXPECT_TRUE(found == guard || found == guard2);
    EXPECT_EQ(world->SearchVobByName("guard"), nullptr);
    EXPECT_EQ(world->SearchVob(guard), guard);
    // A search that starts at a given node stays in that subtree and does not fall back on the
    // lists, although the same guard was just found without a node.
    EXPECT_EQ(world->SearchVob(guard, hero->vobTreeNode), nullptr);
    EXPECT_EQ(world->SearchVobByID(guard->GetVobRefID()), guard);

    // each object once: the tree's match, then the listed ones the tree did not give
    world->EnableVob(guard);
    zCArray<zCVob*> list;
    world->SearchVobListByName("GUARD", list);
    ASSERT_EQ(list.GetNum(), 2);
    EXPECT_EQ(list[0], guard);
    EXPECT_EQ(list[1], guard2);

    for (zCVob* v : {static_cast<zCVob*>(hero), static_cast<zCVob*>(guard), static_cast<zCVob*>(guard2)})
        v->Release();
}

TEST_F(GameWorldTest, PerceptionListsClearForEveryCharacterButTheHero) {
    auto* hero = new oCNpc;
    auto* other = new oCNpc;
    world->AddVob(hero);
    world->AddVob(other);
    oCNpc::player = hero;
    hero->attribute[NPC_ATR_HITPOINTS] = other->attribute[NPC_ATR_HITPOINTS] = 10;
    for (oCNpc* n : {hero, other}) {
        zCVob* seen = new zCVob;
        n->vobList.InsertEnd(seen);
        n->SetEnemy(n == hero ? other : hero);
    }
    world->ClearNpcPerceptionVobLists();
    EXPECT_EQ(hero->vobList.GetNum(), 1);
    EXPECT_EQ(hero->enemy, other);
    EXPECT_EQ(other->vobList.GetNum(), 0);
    EXPECT_EQ(other->enemy, nullptr);
    // The hero kept his list and his enemy, so the test clears them itself before both characters
    // are released.
    hero->ClearVobList();
    hero->SetEnemy(nullptr);
    oCNpc::player = nullptr;
    hero->Release();
    other->Release();
}

TEST_F(GameWorldTest, SwitchedOffCharactersAreInSaveGamesOnly) {
    auto* hero = new oCNpc;
    hero->SetVobName("HERO");
    // The save leaves the player out, so he must be known as such before SaveWorld runs.
    oCNpc::player = hero;
    std::vector<oCNpc*> npcs{hero};
    for (const char* name : {"ACTIVE", "OFF_A", "OFF_B"}) {
        auto* n = new oCNpc;
        n->SetVobName(name);
        npcs.push_back(n);
        world->AddVob(n);
    }
    world->AddVob(hero);
    world->DisableVob(npcs[2]);
    world->DisableVob(npcs[3]);
    world->DisableVob(hero);

    ASSERT_EQ(world->SaveWorld("STATE.YRV", zCWorld::zWLD_SAVE_GAME_STATE, 0, 0), 1);
    ASSERT_EQ(world->SaveWorld("LEVEL.YRV", zCWorld::zWLD_SAVE_LEVEL_NO_TREE, 0, 0), 1);
    const std::string state = ReadFile(root + "/WORLDS/STATE.YRV");
    const std::string level = ReadFile(root + "/WORLDS/LEVEL.YRV");
    // Three characters are disabled, but the hero does not count, which leaves OFF_A and OFF_B as
    // entries npc0 and npc1. ACTIVE is saved with the tree instead.
    EXPECT_NE(state.find("npcCount=int:2"), std::string::npos) << state;
    EXPECT_NE(state.find("npc0"), std::string::npos);
    EXPECT_NE(state.find("npc1"), std::string::npos);
    EXPECT_EQ(state.find("npc2"), std::string::npos);
    EXPECT_EQ(level.find("npcCount"), std::string::npos);

    // and the binary state of a save game (its chunks carry no names) as well
    ASSERT_EQ(world->SaveWorld("STATE.SAV", zCWorld::zWLD_SAVE_GAME_STATE, 1, 0), 1);
    ASSERT_NE(ReadFile(root + "/WORLDS/STATE.SAV").find("BINARY"), std::string::npos);

    oCNpc::player = nullptr;
    for (const char* file : {"STATE.YRV", "STATE.SAV"}) {
        SCOPED_TRACE(file);
        oCWorld* loaded = sessiontest::NewGameWorld();
        ASSERT_EQ(loaded->LoadWorld(file, zCWorld::zWLD_LOAD_GAME_SAVED_VOBTREE), 1);
        int off = 0, inTree = 0;
        // A home world tells the two groups apart: ACTIVE comes back in the tree, the two
        // switched-off ones only in the lists. The hero is in neither, or one of the totals below
        // would be higher.
        loaded->GetNpcList().ForEach([&](oCNpc* n) {
            if (n->GetHomeWorld())
                ++inTree;
            else {
                ++off;
                EXPECT_TRUE(loaded->GetVobList().IsInList(n));
                EXPECT_EQ(n->GetRefCtr(), 2) << "the two lists hold the only references";
                EXPECT_TRUE(n->GetObjectName() == "OFF_A" || n->GetObjectName() == "OFF_B");
            }
        });
        EXPECT_EQ(off, 2);
        EXPECT_EQ(inTree, 1);
        loaded->Release();
    }
    for (oCNpc* n : npcs)
        n->Release();
}

TEST_F(GameWorldTest, LevelNamesFollowTheFileExceptForTheSavedState) {
    zCMesh::S_RegisterStandardImporters();
    zCVisual::InitVisualSystem();
    std::filesystem::copy_file(testsupport::Source("demo/data/meshes/DEMO_ARENA.3DS"),
                               root + "/MESHES/SOMELEVEL.3DS");
    // The mesh was copied in without the engine's file layer, so a directory listing cached
    // earlier would not show it.
    zFILE::FlushDirectoryCache();
    ASSERT_EQ(world->LoadWorld("somelevel.3ds", zCWorld::zWLD_LOAD_GAME_NEWLEVEL), 1);
    // The name was given in lower case and is kept in upper case.
    EXPECT_EQ(world->GetWorldFilename(), "SOMELEVEL.3DS");
    EXPECT_EQ(world->GetWorldName(), "SOMELEVEL");
    zCArray<zCVob*> compos;
    world->SearchVobListByClass(&zCVobLevelCompo::classDef, compos);
    ASSERT_EQ(compos.GetNum(), 1);
    EXPECT_EQ(compos[0]->GetVobName(), "LEVEL-VOB");
    ASSERT_NE(compos[0]->GetVisual(), nullptr);
    EXPECT_EQ(compos[0]->GetVisual()->GetVisualName(), "SOMELEVEL.3DS");
    // The array already holds the object here, so a search result carries no reference of its own
    // and is valid only as long as the world keeps the vob.
    EXPECT_EQ(compos[0]->GetRefCtr(), 1) << "the tree holds the only reference";
    EXPECT_TRUE(world->IsMainWorld());

    // the saved dynamic state keeps the names (and a missing file changes nothing else)
    EXPECT_EQ(world->LoadWorld("OTHER.YRV", zCWorld::zWLD_LOAD_GAME_SAVED_VOBTREE), 0);
    EXPECT_EQ(world->GetWorldName(), "SOMELEVEL");
    // a mesh that is not there is a failed load, and no second level object
    EXPECT_EQ(world->LoadWorld("MISSING.3DS", zCWorld::zWLD_LOAD_GAME_NEWLEVEL), 0);
    // For a new level the names are set even when the load fails, unlike with the saved state
    // above.
    EXPECT_EQ(world->GetWorldName(), "MISSING");
    // Emptied first, so the count covers this search alone. The one object found is that of the
    // first level.
    compos.EmptyList();
    world->SearchVobListByClass(&zCVobLevelCompo::classDef, compos);
    EXPECT_EQ(compos.GetNum(), 1);
    world->LoadWorld("NEWWORLD\\NEWWORLD.YRV", zCWorld::zWLD_LOAD_GAME_NEWLEVEL);
    // The file name keeps its directory; the world name drops both directory and extension.
    EXPECT_EQ(world->GetWorldFilename(), "NEWWORLD\\NEWWORLD.YRV");
    EXPECT_EQ(world->GetWorldName(), "NEWWORLD");
    // The level object holds a visual, so the world goes before the visual system is cleaned up.
    world->Release();
    world = nullptr;
    zCVisual::CleanupVisualSystem();
}

TEST_F(GameWorldTest, TheBarrierSkyIsTheOutdoorSkyAndBothSkiesGoWithTheWorld) {
    auto* outdoor = world->GetSkyControlerOutdoor();
    ASSERT_NE(outdoor, nullptr);
    EXPECT_NE(dynamic_cast<oCSkyControler_Barrier*>(outdoor), nullptr);
    auto* indoor = new zCSkyControler_Indoor;
    world->SetSkyControlerIndoor(indoor);
    // The test takes its own references so that the counters can still be read once the world is
    // gone. The indoor sky's first reference passed to the world when it was set, so the count
    // goes from 2 back to 1.
    indoor->AddRef();
    outdoor->AddRef();
    world->Release();
    world = nullptr;
    EXPECT_EQ(indoor->GetRefCtr(), 1);
    EXPECT_EQ(outdoor->GetRefCtr(), 1);
    indoor->Release();
    outdoor->Release();
}

TEST_F(GameWorldTest, CreateVobMakesCharactersAndItemsOnly) {
    oCVob* npc = world->CreateVob(zVOB_TYPE_NSC, -1);
    ASSERT_NE(dynamic_cast<oCNpc*>(npc), nullptr);
    EXPECT_EQ(npc->GetInstance(), -1);
    // The new object belongs to the caller alone: it is in no list until it is added, and the
    // caller must release it.
    EXPECT_EQ(npc->GetRefCtr(), 1);
    EXPECT_FALSE(world->GetVobList().IsInList(npc));
    oCVob* item = world->CreateVob(zVOB_TYPE_ITEM, -1);
    EXPECT_NE(dynamic_cast<oCItem*>(item), nullptr);
    EXPECT_EQ(world->CreateVob(zVOB_TYPE_MOB, -1), nullptr);
    EXPECT_EQ(world->CreateVob(zVOB_TYPE_NORMAL, 0), nullptr);

    // An unknown instance name still gives a character, with instance -1 and one logged message,
    // so a non-null result does not prove that the script instance exists.
    oCVob* unknown = world->CreateVob(zVOB_TYPE_NSC, zSTRING("NO_SUCH_NPC"));
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->GetInstance(), -1);
    EXPECT_EQ(Count("U: OBJ: Script-object NO_SUCH_NPC not found ! Please correct instancename !"), 1);
    for (oCVob* v : {npc, item, unknown})
        v->Release();

    // without the game's factory nothing is made
    zCObjectFactory* game = zfactory;
    // The factory is global, so the game's own is put back below. The check in between is an
    // EXPECT, which does not end the test on failure, so that always happens.
    zfactory = new zCObjectFactory;
    EXPECT_EQ(world->CreateVob(zVOB_TYPE_NSC, -1), nullptr);
    zfactory->Release();
    zfactory = game;
}

TEST_F(GameWorldTest, RemovingACharacterCleansItUpWhetherOrNotItWasInTheTree) {
    for (bool inTree : {true, false}) {
        SCOPED_TRACE(inTree ? "in the tree" : "listed only");
        auto* npc = new oCNpc;
        auto* seen = new zCVob;
        // One reference for the test and one for the character, whose pointer is set directly and
        // so adds none. The clean-up must drop exactly one, from 2 to 1.
        seen->AddRef();
        npc->focusVob = seen; // the character's reference
        if (inTree)
            world->AddVob(npc);
        else
            world->InsertVobInWorld(npc);
        world->RemoveVob(npc);
        EXPECT_EQ(npc->focusVob, nullptr);
        EXPECT_EQ(seen->GetRefCtr(), 1) << "the clean-up gave the character's reference back";
        EXPECT_EQ(npc->GetHomeWorld(), nullptr);
        EXPECT_FALSE(world->GetNpcList().IsInList(npc));
        EXPECT_EQ(npc->GetRefCtr(), 1);
        npc->Release();
        seen->Release();
    }
}

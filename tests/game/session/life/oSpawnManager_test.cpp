// Spawning: the approximate distances against the insert and remove ranges, the insertion rule
// with its allowed flag, bodies given up or kept, the routine characters found by their way
// boxes, spawn points, and the spawn list in a save game.

#include "tests/game/session/life/life_fixture.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zBuffer.h"
#include "engine/base/zTimer.h"

using lifetest::LifeTest;

namespace {

struct Spawning : LifeTest {
    oCNpc* hero = nullptr;
    oCSpawnManager* spawn = nullptr;
    void SetUp() override {
        LifeTest::SetUp();
        spawn = game->GetSpawnManager();
        // without a camera AI the checks measure from the hero
        hero = NpcInWorld("HERO", zVEC3(0, 0, 0));
        oCNpc::player = hero;
    }
    // One insertion check now.
    void Check() {
        const float saved = ztimer.frameTimeFloat;
        ztimer.frameTimeFloat = oCSpawnManager::GetSpawnTime();
        spawn->CheckInsertNpcs();
        ztimer.frameTimeFloat = saved;
    }
};

} // namespace

TEST_F(Spawning, TheRangesAreMeasuredWithTheApproximateLength) {
    EXPECT_FLOAT_EQ(zVEC3(4800, 0, 0).LengthApprox(), 4500);
    EXPECT_FLOAT_EQ(zVEC3(3000, 1000, 1000).LengthApprox(), 3000 * 15.0f / 16 + 2000 * 3.0f / 8);
    EXPECT_FLOAT_EQ(oCSpawnManager::GetInsertRange(), 4500);
    EXPECT_FLOAT_EQ(oCSpawnManager::GetRemoveRange(), 5000);
    EXPECT_FLOAT_EQ(oCSpawnManager::GetSpawnTime(), 1000);
}

TEST_F(Spawning, ASpawnedCharacterComesInWhereAllowedAndNearEnough) {
    const struct {
        const char* what;
        float x;
        int allowed;
        bool inserted;
    } rows[] = {
        {"a new character near the camera", 1000, 1, true},
        {"one that was never seen far away", 1000, 0, false},
        {"one at the insert range", 4800, 1, false}, // approx 4500: not below the range
    };
    for (const auto& r : rows) {
        oCNpc* n = Npc(r.what);
        n->spawnReinsert = r.allowed;
        spawn->SpawnNpc(n, zVEC3(r.x, 0, 0), 0);
        Check();
        EXPECT_EQ(n->GetHomeWorld() != nullptr, r.inserted) << r.what;
        spawn->ClearList();
    }
    // far at one check, near at the next: its place was out of sight once
    oCNpc* late = Npc("late");
    late->spawnReinsert = 0;
    spawn->SpawnNpc(late, zVEC3(4000, 0, 0), 0);
    hero->SetPositionWorld(zVEC3(-2000, 0, 0));
    Check();
    EXPECT_EQ(late->GetHomeWorld(), nullptr);
    EXPECT_EQ(late->spawnReinsert, 1u);
    hero->SetPositionWorld(zVEC3(0, 0, 0));
    Check();
    EXPECT_NE(late->GetHomeWorld(), nullptr);
    EXPECT_EQ(spawn->GetNumNodes(), 0);
}

TEST_F(Spawning, ADelayCountsDownByTheIntervalAndSpawnImmediatelyEndsIt) {
    oCNpc* n = Npc("N");
    spawn->SpawnNpc(n, zVEC3(100, 0, 0), 2500);
    Check();
    Check();
    EXPECT_EQ(n->GetHomeWorld(), nullptr) << "1500 ms left after two checks";
    spawn->SpawnImmediately(1);
    EXPECT_NE(n->GetHomeWorld(), nullptr);
}

TEST_F(Spawning, AFarCharacterIsTakenOutUnlessItsPlaceIsNearAndBodiesAreGivenUpFarAway) {
    oCNpc* near = NpcInWorld("NEAR", zVEC3(4800, 0, 0));
    oCNpc* far = NpcInWorld("FAR", zVEC3(6000, 0, 0));
    EXPECT_EQ(spawn->CheckRemoveNpc(near), 0) << "approx 4500: not beyond the remove range";
    EXPECT_EQ(spawn->CheckRemoveNpc(hero), 0) << "never the player";
    // its state's place lies near the camera: it stays
    far->startAIState = 1;
    far->state.InitAIStateDriven(zVEC3(100, 0, 0));
    EXPECT_EQ(spawn->CheckRemoveNpc(far), 0);
    far->state.InitAIStateDriven(zVEC3(7000, 0, 0));
    EXPECT_EQ(spawn->CheckRemoveNpc(far), 1);
    EXPECT_EQ(far->GetHomeWorld(), nullptr);
    ASSERT_EQ(spawn->GetNumNodes(), 1) << "waits at its state's place";
    EXPECT_EQ(spawn->GetNode(0)->spawnPos, zVEC3(7000, 0, 0));
    spawn->ClearList();

    oCNpc* body = NpcInWorld("BODY", zVEC3(6000, 0, 0));
    body->SetAttribute(NPC_ATR_HITPOINTS, 0);
    body->state.InitAIStateDriven(zVEC3(6000, 0, 0)); // where it fell
    EXPECT_EQ(spawn->CheckRemoveNpc(body), 1);
    ASSERT_EQ(spawn->GetNumNodes(), 1) << "the body waits where it lies";
    Check();
    EXPECT_EQ(spawn->GetNumNodes(), 0) << "and is given up at the next check";
}

TEST_F(Spawning, ARoutineCharacterFarFromItsPlaceComesBackThroughItsWayBox) {
    rtnMan.SetWorld(world);
    Waypoint("WP_HOME", zVEC3(1000, 0, 0));
    oCNpc* n = NpcInWorld("FARMER", zVEC3(9000, 0, 0));
    oCRtnEntry* e = Entry(n, 0, 0, 23, 59, "WP_HOME");
    rtnMan.CreateWayBoxes(n);
    n->state.rtnNow = e;
    EXPECT_EQ(spawn->CheckRemoveNpc(n), 0) << "its routine place is near the camera";
    hero->SetPositionWorld(zVEC3(-8000, 0, 0));
    EXPECT_EQ(spawn->CheckRemoveNpc(n), 1);
    EXPECT_EQ(spawn->GetNumNodes(), 0) << "no node: its way box brings it back";
    hero->SetPositionWorld(zVEC3(0, 0, 0));
    Check();
    ASSERT_NE(n->GetHomeWorld(), nullptr);
    EXPECT_NEAR(n->GetPositionWorld().x, 1000, 1);
}

// A respawned copy starts without the allowed flag, near the camera in a small level: its delay
// must bring it back, at its spawn point, and its way box must not bring it in before.
TEST_F(Spawning, ARespawnedRoutineCharacterWaitsItsDelayThenComesInNearTheCamera) {
    rtnMan.SetWorld(world);
    Waypoint("WP_DOOR", zVEC3(1000, 0, 0));
    const struct {
        const char* what;
        bool immediately;
    } rows[] = {{"by the checks", false}, {"by a time jump", true}};
    for (const auto& r : rows) {
        oCNpc* copy = Npc("SHEPHERD");
        oCRtnEntry* e = Entry(copy, 0, 0, 23, 59, "WP_DOOR");
        rtnMan.CreateWayBoxes(copy);
        copy->state.rtnNow = e;
        copy->spawnReinsert = 0;
        spawn->SpawnNpc(copy, zVEC3(500, 0, 0), 3500);
        ASSERT_EQ(spawn->GetNumNodes(), 1)
            << r.what << ": a routine character with a delay waits in the list";
        Check();
        Check();
        EXPECT_EQ(copy->GetHomeWorld(), nullptr) << r.what << ": 1500 ms left, its way box near the camera";
        copy->spawnReinsert = 1; // as if its place had been seen from far away meanwhile
        Check();
        EXPECT_EQ(copy->GetHomeWorld(), nullptr) << r.what << ": 500 ms left, its way box does not bring it";
        if (r.immediately) {
            spawn->SpawnImmediately(1);
        } else {
            Check(); // the delay runs out
            EXPECT_EQ(copy->GetHomeWorld(), nullptr) << r.what;
            Check();
        }
        ASSERT_NE(copy->GetHomeWorld(), nullptr) << r.what;
        EXPECT_NEAR(copy->GetPositionWorld().x, 500, 1) << r.what << ": at its spawn point";
        EXPECT_EQ(spawn->GetNumNodes(), 0) << r.what;
        world->RemoveVob(copy);
    }
    // without a delay the routine pass alone brings it, and only once its place was out of sight
    oCNpc* unseen = Npc("UNSEEN");
    Entry(unseen, 0, 0, 23, 59, "WP_DOOR");
    rtnMan.CreateWayBoxes(unseen);
    unseen->spawnReinsert = 0;
    spawn->SpawnNpc(unseen, zVEC3(500, 0, 0), 0);
    EXPECT_EQ(spawn->GetNumNodes(), 0);
    Check();
    EXPECT_EQ(unseen->GetHomeWorld(), nullptr);
}

TEST_F(Spawning, AnUnknownSpawnPointSpawnsNothingAndAWaypointOrVobPlaces) {
    oCNpc* n = Npc("N");
    spawn->SpawnNpc(n, zSTRING("NOWHERE"), 0);
    EXPECT_EQ(spawn->GetNumNodes(), 0);
    EXPECT_EQ(Count("U: SPAWN: Spawnpoint NOWHERE not found."), 1);
    Waypoint("WP_X", zVEC3(10, 20, 30));
    spawn->SpawnNpc(n, zSTRING("WP_X"), 0);
    ASSERT_EQ(spawn->GetNumNodes(), 1);
    EXPECT_EQ(spawn->GetNode(0)->spawnPos, zVEC3(10, 20, 30));
    EXPECT_EQ(n->spawnPoint, "WP_X");
}

TEST_F(Spawning, TheSpawnListGoesIntoASaveGameAndAnUnreadableCharacterIsPassedOver) {
    oCNpc* a = NpcInWorld("A", zVEC3(1, 2, 3));
    oCNpc* b = NpcInWorld("B", zVEC3(4, 5, 6));
    spawn->SpawnNpc(a, zVEC3(100, 0, 0), 10);
    spawn->SpawnNpc(b, zVEC3(200, 0, 0), 20);
    spawn->SetSpawningEnabled(0);
    zCArchiver* w = zarcFactory.CreateArchiverWrite(zARC_MODE_BINARY_SAFE, 1);
    // the characters come first, as the game world writes them
    w->WriteObject("first", a);
    w->WriteObject("second", b);
    spawn->Archive(*w);
    w->Close();
    zCBuffer buffer;
    buffer.Write(w->GetBuffer()->GetBuffer(), w->GetBuffer()->GetSize());
    w->Release();

    oCSpawnManager back;
    buffer.SetPos(0);
    zCArchiver* r = zarcFactory.CreateArchiverRead(&buffer);
    ASSERT_NE(r, nullptr);
    zCObject* ra = r->ReadObject("first");
    zCObject* rb = r->ReadObject("second");
    back.Unarchive(*r);
    r->Close();
    r->Release();
    ASSERT_EQ(back.GetNumNodes(), 2);
    EXPECT_EQ(back.GetNode(0)->npc, ra);
    EXPECT_EQ(back.GetNode(1)->spawnPos, zVEC3(200, 0, 0));
    EXPECT_FLOAT_EQ(back.GetNode(1)->timer, 20);
    EXPECT_EQ(back.IsSpawningEnabled(), 0);
    back.ClearList();
    ra->Release();
    rb->Release();

    // an entry whose character reads as none is left out, and the next one still reads
    zCArchiver* hand = zarcFactory.CreateArchiverWrite(zARC_MODE_BINARY_SAFE, 1);
    hand->WriteObject("first", a);
    hand->WriteInt("NoOfEntries", 2);
    hand->WriteObject("npc", nullptr);
    hand->WriteVec3("spawnPos", 1.0f, 1.0f, 1.0f);
    hand->WriteFloat("timer", 1);
    hand->WriteObject("npc", a);
    hand->WriteVec3("spawnPos", 7.0f, 8.0f, 9.0f);
    hand->WriteFloat("timer", 0);
    hand->WriteBool("spawningEnabled", 1);
    hand->WriteInt("spawnFlags", 0);
    hand->Close();
    zCBuffer second;
    second.Write(hand->GetBuffer()->GetBuffer(), hand->GetBuffer()->GetSize());
    hand->Release();
    second.SetPos(0);
    r = zarcFactory.CreateArchiverRead(&second);
    ASSERT_NE(r, nullptr);
    zCObject* again = r->ReadObject("first");
    oCSpawnManager skipped;
    skipped.Unarchive(*r);
    r->Close();
    r->Release();
    ASSERT_EQ(skipped.GetNumNodes(), 1);
    EXPECT_EQ(skipped.GetNode(0)->npc, again);
    EXPECT_EQ(skipped.GetNode(0)->spawnPos, zVEC3(7, 8, 9));
    EXPECT_EQ(skipped.IsSpawningEnabled(), 1);
    skipped.ClearList();
    again->Release();
}

// The portal rooms on a session's world: characters standing on the floors of two sectors and
// outdoors, their owners by instance name and by guild, the hero's current and former room as
// his frame follows them, the sorted list with several owners to a room, and the clean-up.

#include "tests/game/session/life/life_fixture.h"

#include "game/session/life/oPortalRoom.h"
#include "tests/game/session/life/sector_floor.h"

#include <string>

using lifetest::LifeTest;

namespace {

// A character known by its instance name without a script.
struct TNamedNpc : oCNpc {
    zSTRING instance;
    zSTRING GetInstanceName() override { return instance; }
};

// Two floors stand for the rooms and the manager under test is a plain member. Tests move
// characters by changing the floor under them, and the manager notices only when it is asked.
struct PortalRooms : LifeTest {
    roomtest::SectorFloor hut{"HUT"}, tower{"TOWER"};
    oCPortalRoomManager rooms;
    oCNpc* hero = nullptr;
    std::vector<oCNpc*> placed;

    void SetUp() override {
        LifeTest::SetUp();
        hero = Named("HERO", -1);
        oCNpc::player = hero;
    }
    // The characters let go of their ground polygon first, because the floors belong to this
    // fixture. They leave the world while it still exists, so the base's TearDown comes last.
    void TearDown() override {
        for (oCNpc* n : placed) {
            n->groundPoly = nullptr;
            world->RemoveVob(n);
        }
        rooms.CleanUp();
        LifeTest::TearDown();
    }
    // A character of that instance name and true guild in the world, outdoors.
    oCNpc* Named(const char* instance, int guild) {
        auto* n = new TNamedNpc;
        n->instance = instance;
        n->SetVobName(instance);
        n->SetTrueGuild(guild);
        n->SetAttribute(NPC_ATR_HITPOINTS, 10);
        npcs.push_back(n);
        world->AddVob(n);
        // Listed a second time for TearDown, which has to take each one out of the world.
        placed.push_back(n);
        return n;
    }
    // Where the character stands: "HUT", "TOWER" or outdoors ("").
    void Stand(oCNpc* npc, const std::string& room) {
        // A name other than the two rooms gives no floor, which counts as outdoors.
        roomtest::SectorFloor::Stand(npc, room == "HUT" ? &hut : room == "TOWER" ? &tower : nullptr);
    }
    // The hero steps there and his frame follows.
    int HeroTo(const std::string& room) {
        Stand(hero, room);
        // Returns 1 only if the room differs from the one the manager last knew; that call is also
        // what moves the current room to the former one.
        return rooms.HasPlayerChangedPortalRoom();
    }
};

} // namespace

TEST_F(PortalRooms, SeveralOwnersOfOneRoomByNameAndByGuild) {
    oCNpc* aldo = Named("FARMER_ALDO", 1);
    oCNpc* bran = Named("SHEPHERD_BRAN", 1);
    oCNpc* guard = Named("GUARD", 3);
    oCNpc* stranger = Named("STRANGER", 4);
    rooms.AssignPortalToNpc("hut", "FARMER_ALDO"); // found by the upper-case sector name
    rooms.AssignPortalToNpc("HUT", "SHEPHERD_BRAN");
    rooms.AssignPortalToGuild("TOWER", 3);
    // One entry per owner and not per room: HUT stands in the list twice.
    ASSERT_EQ(rooms.GetNumPortals(), 3);
    EXPECT_EQ(rooms.GetPortal(0)->GetPortalName(), "HUT");

    // The last two columns follow the room he just left. From outdoors to TOWER nobody had him
    // before, so both are 0; from TOWER back to HUT the guard's column becomes 1 and Aldo's stays
    // 0. The stranger's guild 4 owns nothing and reads 0 throughout.
    const struct {
        const char* heroIn;
        int aldoIn, branIn, guardIn, strangerIn; // IsPlayerInMyRoom
        int aldoWas, guardWas;                   // WasPlayerInMyRoom
    } steps[] = {
        {"HUT", 1, 1, 0, 0, 0, 0},
        {"", 0, 0, 0, 0, 1, 0},      // outdoors: he was in the hut
        {"TOWER", 0, 0, 1, 0, 0, 0}, // the former room is the outdoors
        {"HUT", 1, 1, 0, 0, 0, 1},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(HeroTo(s.heroIn), 1) << s.heroIn;
        EXPECT_EQ(rooms.IsPlayerInMyRoom(aldo), s.aldoIn) << s.heroIn;
        EXPECT_EQ(rooms.IsPlayerInMyRoom(bran), s.branIn) << s.heroIn;
        EXPECT_EQ(rooms.IsPlayerInMyRoom(guard), s.guardIn) << s.heroIn;
        EXPECT_EQ(rooms.IsPlayerInMyRoom(stranger), s.strangerIn) << s.heroIn;
        EXPECT_EQ(rooms.WasPlayerInMyRoom(aldo), s.aldoWas) << s.heroIn;
        EXPECT_EQ(rooms.WasPlayerInMyRoom(guard), s.guardWas) << s.heroIn;
        // Asking again without a move reports nothing and must not push the current room into the
        // former one.
        EXPECT_EQ(HeroTo(s.heroIn), 0) << "no change while he stays";
    }
    EXPECT_EQ(rooms.WasPlayerInMyRoom(guard), 1) << "the former room stays until the next change";
}

TEST_F(PortalRooms, OwnersAndGuildsOfTheHerosRoomsAndOfACharactersRoom) {
    oCNpc* aldo = Named("FARMER_ALDO", 1);
    oCNpc* guard = Named("GUARD", 3);
    auto* sign = new zCVob; // a vob of an owner's name that is no character
    sign->SetVobName("SIGN");
    world->AddVob(sign);
    rooms.AssignPortalToNpc("HUT", "FARMER_ALDO");
    rooms.AssignPortalToGuild("TOWER", 3);

    // outdoors everywhere: no room entry
    EXPECT_EQ(HeroTo(""), 0) << "he starts outdoors";
    // The two lookups say "no entry" differently: 0 for the hero's room, -1 for a character's
    // room. A -1 for the hero's room means that there is an entry but it names no guild, as in the
    // hut below.
    EXPECT_EQ(rooms.GetCurPlayerPortalRoomGuild(), 0);
    EXPECT_EQ(rooms.GetCurPlayerPortalRoomOwner(), nullptr);
    EXPECT_EQ(rooms.GetCurNpcPortalRoomGuild(aldo), -1);
    EXPECT_EQ(rooms.GetCurNpcPortalRoomOwner(aldo), nullptr);
    EXPECT_EQ(rooms.IsNSCInPlayerRoom(aldo), 1) << "both outdoors";
    EXPECT_EQ(rooms.GetCurNpcPortalRoomGuild(nullptr), -1);
    EXPECT_EQ(rooms.IsNSCInPlayerRoom(nullptr), 0);

    HeroTo("HUT");
    EXPECT_EQ(rooms.GetCurPlayerPortalRoomOwner(), aldo);
    EXPECT_EQ(rooms.GetCurPlayerPortalRoomGuild(), -1) << "the hut's entry has no guild";
    EXPECT_EQ(rooms.IsNSCInPlayerRoom(aldo), 0);
    Stand(aldo, "HUT");
    EXPECT_EQ(rooms.IsNSCInPlayerRoom(aldo), 1);
    EXPECT_EQ(rooms.GetCurNpcPortalRoomOwner(aldo), aldo);
    Stand(guard, "TOWER");
    EXPECT_EQ(rooms.GetCurNpcPortalRoomGuild(guard), 3);
    // TOWER is owned by a guild, so it has a guild number but no single owner.
    EXPECT_EQ(rooms.GetCurNpcPortalRoomOwner(guard), nullptr);

    HeroTo("TOWER");
    EXPECT_EQ(rooms.GetFormerPlayerPortalRoomOwner(), aldo);
    EXPECT_EQ(rooms.GetFormerPlayerPortalRoomGuild(), -1);
    EXPECT_EQ(rooms.GetCurPlayerPortalRoomGuild(), 3);
    EXPECT_EQ(rooms.GetCurPlayerPortalRoomOwner(), nullptr);

    // The guard still stands in TOWER and Aldo in HUT, so the new owners are looked up for rooms
    // that are occupied.
    rooms.CleanUp();
    rooms.AssignPortalToNpc("TOWER", "SIGN");
    rooms.AssignPortalToNpc("HUT", "NOBODY_HERE");
    EXPECT_EQ(rooms.GetCurNpcPortalRoomOwner(guard), nullptr) << "never a vob that is no character";
    EXPECT_EQ(rooms.GetCurNpcPortalRoomOwner(aldo), nullptr) << "nor one that is not in the world";
    // The sign is not in the fixture's list, so the test takes it out of the world and releases it
    // itself.
    world->RemoveVob(sign);
    sign->Release();
}

TEST_F(PortalRooms, AChangeSeenFirstByTheRoomQueryIsNotReportedAgain) {
    oCNpc* aldo = Named("FARMER_ALDO", 1);
    rooms.AssignPortalToNpc("HUT", "FARMER_ALDO");
    HeroTo("TOWER");
    // He moves without the frame's question, so the manager still holds TOWER until the next
    // query.
    Stand(hero, "HUT");
    EXPECT_EQ(rooms.IsPlayerInMyRoom(aldo), 1);
    EXPECT_STREQ(rooms.GetCurPlayerPortal(), "HUT");
    // The query above already set the current room to HUT, so nothing is left to report. The
    // former room and the room entry are updated only when the change is reported, and both stay
    // behind here.
    EXPECT_EQ(rooms.HasPlayerChangedPortalRoom(), 0);
    EXPECT_EQ(rooms.GetOldPlayerPortal(), nullptr) << "the former room stays as it was";
    EXPECT_EQ(rooms.GetCurPlayerPortalRoomOwner(), nullptr) << "the room entry was not taken";
    oCNpc::player = nullptr;
    EXPECT_EQ(rooms.IsPlayerInMyRoom(aldo), 0);
    EXPECT_EQ(rooms.WasPlayerInMyRoom(aldo), 0);
    EXPECT_EQ(rooms.IsNSCInPlayerRoom(aldo), 0);
    EXPECT_EQ(rooms.HasPlayerChangedPortalRoom(), 1) << "without a hero his room is the outdoors";
}

TEST_F(PortalRooms, TheListIsSortedByteWiseAndEveryNameIsFound) {
    // Eight names with repeats, and "hut" is stored as HUT; each one makes its own entry, so eight
    // come out.
    const char* names[] = {"TOWER", "hut", "HUTA", "A", "HU", "TOWER", "B_ROOM", "HUT"};
    for (const char* n : names) rooms.AssignPortalToGuild(n, 1);
    std::vector<std::string> order;
    for (int i = 0; i < rooms.GetNumPortals(); ++i) order.push_back(rooms.GetPortal(i)->GetPortalName().ToStdString());
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B_ROOM", "HU", "HUT", "HUT", "HUTA", "TOWER", "TOWER"}));
    for (const char* n : {"A", "B_ROOM", "HU", "HUT", "HUTA", "TOWER"}) {
        const int i = rooms.GetPortalRoomIndex(n);
        ASSERT_GE(i, 0) << n;
        // The name is compared and not the index, since for HUT and TOWER either of two entries
        // would be right.
        EXPECT_EQ(rooms.GetPortal(i)->GetPortalName(), n);
    }
    // The search takes the name as given: "hut" is not found, because upper-casing happens on
    // assignment only. A prefix such as "H" is no match either.
    for (const char* n : {"", "H", "HUTB", "hut", "Z"}) EXPECT_EQ(rooms.GetPortalRoomIndex(n), -1) << n;
}

TEST_F(PortalRooms, ACleanUpLeavesRoomsWithoutOwners) {
    oCNpc* aldo = Named("FARMER_ALDO", 1);
    rooms.AssignPortalToNpc("HUT", "FARMER_ALDO");
    rooms.AssignPortalToGuild("HUT", 1);
    HeroTo("HUT");
    // Now HUT is the former room and TOWER the current one, so the clean-up has both to forget.
    HeroTo("TOWER");
    rooms.CleanUp();
    EXPECT_EQ(rooms.GetNumPortals(), 0);
    EXPECT_EQ(rooms.GetFormerPlayerPortalRoomOwner(), nullptr);
    EXPECT_EQ(rooms.GetFormerPlayerPortalRoomGuild(), 0);
    EXPECT_EQ(rooms.WasPlayerInMyRoom(aldo), 0);
    EXPECT_EQ(HeroTo("HUT"), 1) << "the hero's rooms were forgotten too";
    EXPECT_EQ(rooms.IsPlayerInMyRoom(aldo), 0);
    EXPECT_EQ(rooms.GetCurPlayerPortalRoomGuild(), 0);
}

TEST_F(PortalRooms, ThePortalListGoesToTheLog) {
    rooms.AssignPortalToGuild("TOWER", 2);
    rooms.AssignPortalToNpc("HUT", "FARMER_ALDO");
    HeroTo("HUT");
    rooms.ShowPortalInfo();
    for (const char* l : {"U: PRT: PortalList", "U: PRT: - HUT", "U: PRT: - TOWER", "U: PRT: Player was in Portal: ",
                          "U: PRT: Player in in Portal: HUT"})
        EXPECT_EQ(Count(l), 1) << l;
}

// The portal-room built-ins through the interpreter: rooms given to a character and a guild, the
// hero's and a character's rooms asked for their owners, and the answers without a manager, for
// a character that is not valid and for an owner that has left the game world.

#include "tests/game/externals/npc_builtins_fixture.h"
#include "tests/game/session/life/sector_floor.h"

#include "game/session/life/oPortalRoom.h"

using npcbuiltins::NpcBuiltinsTest;
using roomtest::SectorFloor;

namespace {

// Checks who owns the portal rooms the hero and other characters stand in, asked through script
// functions that read WHO and leave an owner in OWNER. The hut goes to a character by instance
// name and the tower to guild 3; characters are then moved by setting the floor they stand on. The
// room manager follows the hero's changes of room, so the order of his moves decides which room
// counts as his former one. Ask and Owner bind the variables and make the call.
const char* const kScript = R"(
instance FIX_ALDO (C_NPC) { name[0] = "Aldo"; guild = 1; };
instance FIX_GUARD (C_NPC) { name[0] = "Guard"; guild = 3; };
var C_NPC who;
var C_NPC owner;
func void R_Assign() { Wld_AssignRoomToNpc("hut", who); Wld_AssignRoomToGuild("TOWER", 3); };
func void R_AssignNobody() { Wld_AssignRoomToNpc("HUT", noNpc); };
func int R_InMy() { return Npc_IsPlayerInMyRoom(who); };
func int R_WasInMy() { return Npc_WasPlayerInMyRoom(who); };
func int R_InPlayers() { return Npc_IsInPlayersRoom(who); };
func int R_NpcGuild() { return Npc_GetPortalGuild(who); };
func int R_PlayerGuild() { return Wld_GetPlayerPortalGuild(); };
func int R_FormerGuild() { return Wld_GetFormerPlayerPortalGuild(); };
func void R_PlayerOwner() { owner = Wld_GetPlayerPortalOwner(); };
func void R_FormerOwner() { owner = Wld_GetFormerPlayerPortalOwner(); };
func void R_NpcOwner() { owner = Npc_GetPortalOwner(who); };
func int R_Invalid() {
    return Npc_IsPlayerInMyRoom(noNpc) + Npc_WasPlayerInMyRoom(noNpc) + Npc_IsInPlayersRoom(noNpc)
         + Npc_GetPortalGuild(noNpc) * 10;
};
)";

// The floors are members, so they exist as long as a character may stand on them.
struct RoomBuiltins : NpcBuiltinsTest {
    SectorFloor hut{"HUT"}, tower{"TOWER"};
    oCNpc* aldo = nullptr;
    oCNpc* guard = nullptr;
    oCNpc* hero = nullptr;
    void SetUp() override {
        NpcBuiltinsTest::SetUp();
        Start(kScript);
        // A manager is set here by hand; without one the built-ins only give their neutral
        // answers.
        game->portalRoomManager = new oCPortalRoomManager;
        aldo = Placed("FIX_ALDO", zVEC3(0, 0, 0));
        guard = Placed("FIX_GUARD", zVEC3(0, 0, 0));
        hero = Placed("FIX_HERO", zVEC3(0, 0, 0));
        oCNpc::player = hero;
    }
    void TearDown() override {
        // The characters may still point at ground belonging to the floors of this fixture, so
        // that link is cut before the base fixture clears up.
        for (oCNpc* n : npcs) n->groundPoly = nullptr;
        // The script variables keep raw pointers and must not go on naming characters that are
        // about to go.
        for (const char* name : {"WHO", "OWNER"}) Bind(name, nullptr);
        NpcBuiltinsTest::TearDown();
    }
    static void Bind(const char* var, void* object) { parser.SetInstance(zSTRING(var), object); }
    oCPortalRoomManager* Rooms() { return game->GetPortalRoomManager(); }
    // Standing somewhere else is not enough: the manager has to be asked about the change, or it
    // would keep the old current and former rooms. Null means outdoors.
    void HeroTo(SectorFloor* where) {
        SectorFloor::Stand(hero, where);
        Rooms()->HasPlayerChangedPortalRoom();
    }
    oCNpc* Owner(const char* fn, oCNpc* of = nullptr) {
        Bind("OWNER", aldo); // a stale binding must be replaced
        Bind("WHO", of);
        Call(fn);
        return static_cast<oCNpc*>(Bound("OWNER"));
    }
    // For the functions that judge a given character; those about the hero alone are called
    // without it.
    int Ask(const char* fn, oCNpc* of) {
        Bind("WHO", of);
        return CallInt(fn);
    }
};

} // namespace

// The guard stays in the tower while the hero walks from the hut to the tower and then outdoors,
// so each step's former room is the current room of the step before.
TEST_F(RoomBuiltins, RoomsOfACharacterAndAGuildAnswerForTheHeroAndForCharacters) {
    Bind("WHO", aldo);
    Call("R_Assign");
    ASSERT_EQ(Rooms()->GetNumPortals(), 2);
    // The script wrote the name in lower case; it is kept in capitals, like the sector's own name.
    EXPECT_EQ(Rooms()->GetPortal(0)->GetPortalName(), "HUT");
    EXPECT_EQ(Rooms()->GetPortal(0)->ownerNpc, "FIX_ALDO") << "the script instance's name";
    SectorFloor::Stand(guard, &tower);

    // For the hero, 0 means no room and -1 a room without a guild. In the hut he gets -1 and no
    // former room, in the tower guild 3 with Aldo's hut behind him, and outdoors 0 with the
    // tower's guild 3 as the former. The guard counts as an owner of the tower through his guild,
    // but no single owner is given for it.
    const struct {
        SectorFloor* heroIn;
        int aldoInMy, guardInMy, aldoWas, guardWas, guardInPlayers, playerGuild, formerGuild;
        oCNpc* playerOwner;
        oCNpc* formerOwner;
    } steps[] = {
        {&hut, 1, 0, 0, 0, 0, -1, 0, aldo, nullptr},
        {&tower, 0, 1, 1, 0, 1, 3, -1, nullptr, aldo},
        {nullptr, 0, 0, 0, 1, 0, 0, 3, nullptr, nullptr},
    };
    for (const auto& s : steps) {
        HeroTo(s.heroIn);
        const char* at = s.heroIn ? s.heroIn->sector.sectorName.ToChar() : "outdoors";
        EXPECT_EQ(Ask("R_InMy", aldo), s.aldoInMy) << at;
        EXPECT_EQ(Ask("R_InMy", guard), s.guardInMy) << at;
        EXPECT_EQ(Ask("R_WasInMy", aldo), s.aldoWas) << at;
        EXPECT_EQ(Ask("R_WasInMy", guard), s.guardWas) << at;
        EXPECT_EQ(Ask("R_InPlayers", guard), s.guardInPlayers) << at;
        EXPECT_EQ(CallInt("R_PlayerGuild"), s.playerGuild) << at;
        EXPECT_EQ(CallInt("R_FormerGuild"), s.formerGuild) << at;
        EXPECT_EQ(Owner("R_PlayerOwner"), s.playerOwner) << at;
        EXPECT_EQ(Owner("R_FormerOwner"), s.formerOwner) << at;
    }
    EXPECT_EQ(Ask("R_InPlayers", aldo), 1) << "both outdoors";
    EXPECT_EQ(Ask("R_NpcGuild", guard), 3);
    // For other characters outdoors gives -1, not the 0 that the hero's question gives.
    EXPECT_EQ(Ask("R_NpcGuild", aldo), -1) << "outdoors";
    SectorFloor::Stand(aldo, &hut);
    EXPECT_EQ(Owner("R_NpcOwner", aldo), aldo);
    EXPECT_EQ(Owner("R_NpcOwner", guard), nullptr) << "the tower belongs to a guild";

    // an owner that has left the game world's characters is no answer
    world->RemoveVob(aldo);
    // The hut still carries Aldo's instance name, but no character in the world answers to it any
    // more, so the owner comes back null.
    HeroTo(&hut);
    EXPECT_EQ(Owner("R_PlayerOwner"), nullptr);
}

// First null characters with a manager, then valid ones without it.
TEST_F(RoomBuiltins, WithoutAManagerOrAValidCharacterTheAnswersAreNeutral) {
    Call("R_AssignNobody");
    EXPECT_EQ(Rooms()->GetNumPortals(), 0);
    EXPECT_EQ(Count("C: SCRIPT: Wld_AssignRoomToNpc(): illegal param: \"NONPC\" is NULL."), 1);
    EXPECT_EQ(Count("C: SCRIPT: ... roomName: HUT"), 1);
    EXPECT_EQ(Count("C: SCRIPT: last parser func-name: R_ASSIGNNOBODY"), 1) << "once, after the room's name";
    EXPECT_EQ(CallInt("R_Invalid"), -10) << "0 for the three questions, -1 for the guild";

    Bind("WHO", aldo);
    Call("R_Assign");
    // The hero stands in Aldo's hut, where the manager would answer 1 for R_InMy, so the 0 below
    // can only come from its absence.
    HeroTo(&hut);
    delete game->portalRoomManager;
    // The pointer is cleared at once, as the built-ins and the session would otherwise still reach
    // the deleted manager.
    game->portalRoomManager = nullptr;
    Call("R_Assign"); // nothing to assign to
    EXPECT_EQ(Ask("R_InMy", aldo), 0);
    EXPECT_EQ(Ask("R_WasInMy", aldo), 0);
    EXPECT_EQ(Ask("R_InPlayers", aldo), 0);
    EXPECT_EQ(Ask("R_NpcGuild", aldo), -1);
    // Without a manager the hero's guild is -1, which differs from the 0 given outdoors with one.
    EXPECT_EQ(CallInt("R_PlayerGuild"), -1);
    EXPECT_EQ(CallInt("R_FormerGuild"), -1);
    EXPECT_EQ(Owner("R_PlayerOwner"), nullptr);
    EXPECT_EQ(Owner("R_FormerOwner"), nullptr);
    EXPECT_EQ(Owner("R_NpcOwner", aldo), nullptr);
}

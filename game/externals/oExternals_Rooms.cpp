// The portal-room built-ins: rooms given to characters and guilds, and who owns the room the
// hero or a character stands in.

#include "engine/script/zParser.h"
#include "game/externals/oExternals.h"
#include "game/externals/oExternals_Builtins.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/session/oWorld.h"
#include "game/session/life/oPortalRoom.h"

using namespace oExtArg;

namespace {

// Asked for anew on each call and null without a running game, so every user tests it before the
// call.
oCPortalRoomManager* Rooms() {
    return ogame ? ogame->GetPortalRoomManager() : nullptr;
}

// An owner found by name may be a character that has left the game.
void ReturnOwner(zCParser* par, oCNpc* owner) {
    // The owner is looked up by address in the world's character list before the script gets it.
    // One that is not listed becomes null, and so does any owner when there is no game or no
    // world. Each built-in that returns an owner must go through here.
    oCWorld* world = ogame ? ogame->GetGameWorld() : nullptr;
    if (!owner || !world || !world->GetNpcList().IsInList(owner)) owner = nullptr;
    par->SetReturn(static_cast<void*>(owner));
}

// The room query of the character argument; fallback when it is not valid or without rooms.
int NpcQuery(const char* name, int (oCPortalRoomManager::*query)(oCNpc*), int fallback) {
    // The character is popped even when there are no rooms, so the stack stays in step. The
    // fallback is the caller's choice: 0 for the yes-or-no questions, -1 for a guild.
    oCNpc* npc = PopNpcParam(name, 1);
    oCPortalRoomManager* rooms = Rooms();
    return npc && rooms ? (rooms->*query)(npc) : fallback;
}

} // namespace

namespace oExt {

// The guild lies above the room name. Without a room manager both are popped and nothing happens.
int Wld_AssignRoomToGuild() {
    zCParser* par = Par();
    const int guild = PopInt(par);
    const zSTRING room = Pop(par);
    if (oCPortalRoomManager* rooms = Rooms()) rooms->AssignPortalToGuild(room, guild);
    return 0;
}

int Wld_AssignRoomToNpc() {
    zCParser* par = Par();
    oCNpc* npc = PopNpcParam("Wld_AssignRoomToNpc", 0);
    // The character is the last argument here and comes off first, so the room name still has to
    // be popped before the null test, both for the stack and for the warning.
    const zSTRING room = Pop(par);
    if (!npc) {
        ReportParamError("... roomName: " + room, 1);
        return 0;
    }
    // The room is tied to the character's instance name and not to the object, so the owner has to
    // be found again by name when a script asks for it.
    if (oCPortalRoomManager* rooms = Rooms()) rooms->AssignPortalToNpc(room, npc->GetInstanceName());
    return 0;
}

// Null covers several cases a script cannot tell apart: no room manager, no owner found, or an
// owner no longer in the character list.
int Wld_GetPlayerPortalOwner() {
    oCPortalRoomManager* rooms = Rooms();
    ReturnOwner(Par(), rooms ? rooms->GetCurPlayerPortalRoomOwner() : nullptr);
    return 0;
}

// The hero is implied, so there is no argument to pop or to check; -1 means that there was no
// manager to ask.
int Wld_GetPlayerPortalGuild() {
    oCPortalRoomManager* rooms = Rooms();
    Par()->SetReturn(rooms ? rooms->GetCurPlayerPortalRoomGuild() : -1);
    return 0;
}

// Asks about the room the manager keeps as the hero's former one; the owner found there is checked
// against the character list in the same way.
int Wld_GetFormerPlayerPortalOwner() {
    oCPortalRoomManager* rooms = Rooms();
    ReturnOwner(Par(), rooms ? rooms->GetFormerPlayerPortalRoomOwner() : nullptr);
    return 0;
}

int Wld_GetFormerPlayerPortalGuild() {
    oCPortalRoomManager* rooms = Rooms();
    Par()->SetReturn(rooms ? rooms->GetFormerPlayerPortalRoomGuild() : -1);
    return 0;
}

// Hands NpcQuery a pointer to the manager's method, as the other questions with an int answer do.
// A character that is not valid counts as no.
int Npc_IsPlayerInMyRoom() {
    Par()->SetReturn(NpcQuery("Npc_IsPlayerInMyRoom", &oCPortalRoomManager::IsPlayerInMyRoom, 0));
    return 0;
}

int Npc_IsInPlayersRoom() {
    Par()->SetReturn(NpcQuery("Npc_IsInPlayersRoom", &oCPortalRoomManager::IsNSCInPlayerRoom, 0));
    return 0;
}

int Npc_WasPlayerInMyRoom() {
    Par()->SetReturn(NpcQuery("Npc_WasPlayerInMyRoom", &oCPortalRoomManager::WasPlayerInMyRoom, 0));
    return 0;
}

// NpcQuery serves only int answers, and an owner must pass through ReturnOwner, so this one does
// its own pop and null tests.
int Npc_GetPortalOwner() {
    oCNpc* npc = PopNpcParam("Npc_GetPortalOwner", 1);
    oCPortalRoomManager* rooms = Rooms();
    ReturnOwner(Par(), npc && rooms ? rooms->GetCurNpcPortalRoomOwner(npc) : nullptr);
    return 0;
}

int Npc_GetPortalGuild() {
    Par()->SetReturn(NpcQuery("Npc_GetPortalGuild", &oCPortalRoomManager::GetCurNpcPortalRoomGuild, -1));
    return 0;
}

} // namespace oExt

// ---- registration ------------------------------------------------------------------------------

namespace {
using namespace oExtType;
// clang-format off
const oTBuiltinRow kRows[] = {
    {"Wld_AssignRoomToGuild",          &oExt::Wld_AssignRoomToGuild,          V, {S, I, 0}},
    {"Wld_AssignRoomToNpc",            &oExt::Wld_AssignRoomToNpc,            V, {S, N, 0}},
    {"Wld_GetPlayerPortalOwner",       &oExt::Wld_GetPlayerPortalOwner,       N, {0}},
    {"Wld_GetPlayerPortalGuild",       &oExt::Wld_GetPlayerPortalGuild,       I, {0}},
    {"Wld_GetFormerPlayerPortalOwner", &oExt::Wld_GetFormerPlayerPortalOwner, N, {0}},
    {"Wld_GetFormerPlayerPortalGuild", &oExt::Wld_GetFormerPlayerPortalGuild, I, {0}},
    {"Npc_IsPlayerInMyRoom",           &oExt::Npc_IsPlayerInMyRoom,           I, {N, 0}},
    {"Npc_IsInPlayersRoom",            &oExt::Npc_IsInPlayersRoom,            I, {N, 0}},
    {"Npc_WasPlayerInMyRoom",          &oExt::Npc_WasPlayerInMyRoom,          I, {N, 0}},
    {"Npc_GetPortalOwner",             &oExt::Npc_GetPortalOwner,             N, {N, 0}},
    {"Npc_GetPortalGuild",             &oExt::Npc_GetPortalGuild,             I, {N, 0}},
};
// clang-format on
} // namespace

// Rows with an empty argument list hold just the closing 0, and their handlers pop nothing.
std::span<const oTBuiltinRow> oExtRows_Rooms() {
    return kRows;
}

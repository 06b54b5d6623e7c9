/*
 * Keeps a name-sorted list of room entries, each naming an owner character or guild, and answers
 * ownership questions by binary search in it. Assignments add entries, so several may share one
 * name and lie side by side in the list. Once per frame the hero's sector pointer is compared with
 * the remembered one; on a change the current portal and room move to the former ones and the new
 * room is looked up. The room pointers refer to entries owned by the list, so CleanUp drops both
 * together.
 */
#include "game/session/life/oPortalRoom.h"

#include "engine/base/zError.h"
#include "engine/ui/zview.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/session/life/oGuilds.h"

#include <cstring>

namespace {

zSTRING UpperOf(const zSTRING& name) {
    zSTRING up = name;
    up.Upper();
    return up;
}

// Byte order of two names, the shorter first when one begins the other.
int CompareNames(const zSTRING& a, const zSTRING& b) {
    // The common length is compared first and the length decides only on a tie: "HUT" against
    // "HUT2" is equal over 3 bytes, and 3 < 4 gives -1.
    const int la = a.Length(), lb = b.Length();
    const int n = la < lb ? la : lb;
    const int c = std::memcmp(a.ToChar(), b.ToChar(), static_cast<size_t>(n));
    if (c != 0) return c < 0 ? -1 : 1;
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

// Without a session or its guild table the bare number is shown instead.
zSTRING GuildNameOf(int guild) {
    if (ogame && ogame->GetGuilds()) return ogame->GetGuilds()->GetGuildName(guild);
    return zSTRING(guild);
}

} // namespace

// ---- a room ----------------------------------------------------------------------------------

oCPortalRoom::oCPortalRoom(const zSTRING& name) : portalName(UpperOf(name)) {}

// The owner is searched by name in the world at each call and not cached, so the answer follows
// characters that enter or leave. A vob of that name that is no character gives null through the
// cast.
oCNpc* oCPortalRoom::GetOwnerNpc() const {
    if (ownerNpc.IsEmpty() || !ogame || !ogame->GetWorld()) return nullptr;
    zCVob* vob = ogame->GetWorld()->SearchVobByName(ownerNpc);
    return dynamic_cast<oCNpc*>(vob);
}

// ---- the manager -----------------------------------------------------------------------------

oCPortalRoomManager::oCPortalRoomManager() {
    portals.SetCompare(&SortPortals);
}

oCPortalRoomManager::~oCPortalRoomManager() {
    CleanUp();
}

int oCPortalRoomManager::SortPortals(oCPortalRoom* const* a, oCPortalRoom* const* b) {
    // Equality is answered with 1, never 0, so a second entry for the same room lands behind the
    // first one. The search in GetPortalRoomIndex therefore uses CompareNames directly, where 0
    // means found.
    const int c = CompareNames((*a)->portalName, (*b)->portalName);
    return c == 0 ? 1 : c;
}

void oCPortalRoomManager::Insert(oCPortalRoom* room) {
    portals.InsertSort(room);
}

void oCPortalRoomManager::AssignPortalToNpc(const zSTRING& room, const zSTRING& npcName) {
    auto* entry = new oCPortalRoom(room);
    entry->ownerNpc = npcName;
    Insert(entry);
}

void oCPortalRoomManager::AssignPortalToGuild(const zSTRING& room, int guild) {
    auto* entry = new oCPortalRoom(room);
    entry->ownerGuild = guild;
    Insert(entry);
}

// The bytes are compared as they are while the stored names are upper case, so the caller passes
// the name in upper case. With several entries of one name the result may be any of them;
// IsPortalMyRoom looks at the neighbours for that reason.
int oCPortalRoomManager::GetPortalRoomIndex(const zSTRING& name) const {
    if (name.IsEmpty()) return -1;
    int lo = 0, hi = portals.GetNumInList() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = CompareNames(name, portals[mid]->portalName);
        if (c == 0) return mid;
        if (c < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    return -1;
}

const char* oCPortalRoomManager::PlayerSector() {
    return oCNpc::player ? oCNpc::player->GetSectorNameVobIsIn() : nullptr;
}

int oCPortalRoomManager::HasPlayerChangedPortalRoom() {
    const char* sector = PlayerSector();
    // Sector names are compared by pointer, which is enough because all vobs of a sector share
    // one; going from one outdoor place to another is null against null and no change.
    if (sector == curPlayerPortal) return 0;
    // The current values move to the former ones before they are overwritten. The room is cleared
    // first because a sector without an entry, or the outdoors, must not keep the previous
    // sector's room.
    oldPlayerPortal = curPlayerPortal;
    oldPlayerRoom = curPlayerRoom;
    curPlayerPortal = sector;
    curPlayerRoom = nullptr;
    if (sector) {
        const int i = GetPortalRoomIndex(zSTRING(sector));
        if (i >= 0) curPlayerRoom = portals[i];
    }
    return 1;
}

int oCPortalRoomManager::IsPortalMyRoom(const zSTRING& name, oCNpc* npc) {
    const int found = GetPortalRoomIndex(name);
    if (found < 0 || !npc) return 0;
    const zSTRING instance = npc->GetInstanceName();
    const int guild = npc->GetTrueGuild();
    auto belongs = [&](const oCPortalRoom* r) {
        // The tests for an empty name and a negative guild keep the defaults from matching: an
        // entry with just an owner character has guild -1 and must not fit a character by guild.
        return (!r->ownerNpc.IsEmpty() && r->ownerNpc == instance) || (r->ownerGuild >= 0 && r->ownerGuild == guild);
    };
    // The search may land in the middle of a run of equal names, so the run is walked to both
    // sides. With entries A, B, B, B and a hit at index 2, this loop tests 2 and 1 and the next
    // one tests 3.
    for (int i = found; i >= 0 && portals[i]->portalName == name; --i)
        if (belongs(portals[i])) return 1;
    for (int i = found + 1; i < portals.GetNumInList() && portals[i]->portalName == name; ++i)
        if (belongs(portals[i])) return 1;
    return 0;
}

int oCPortalRoomManager::IsPlayerInMyRoom(oCNpc* npc) {
    if (!oCNpc::player) return 0;
    curPlayerPortal = PlayerSector();
    if (!curPlayerPortal) return 0;
    return IsPortalMyRoom(zSTRING(curPlayerPortal), npc);
}

int oCPortalRoomManager::WasPlayerInMyRoom(oCNpc* npc) {
    if (!oCNpc::player || !oldPlayerPortal) return 0;
    return IsPortalMyRoom(zSTRING(oldPlayerPortal), npc);
}

int oCPortalRoomManager::IsNSCInPlayerRoom(oCNpc* npc) {
    if (!oCNpc::player || !npc) return 0;
    // Two null pointers are equal, so both being outdoors gives 1.
    return oCNpc::player->GetSectorNameVobIsIn() == npc->GetSectorNameVobIsIn() ? 1 : 0;
}

oCNpc* oCPortalRoomManager::GetCurPlayerPortalRoomOwner() {
    return curPlayerRoom ? curPlayerRoom->GetOwnerNpc() : nullptr;
}

oCNpc* oCPortalRoomManager::GetFormerPlayerPortalRoomOwner() {
    return oldPlayerRoom ? oldPlayerRoom->GetOwnerNpc() : nullptr;
}

int oCPortalRoomManager::GetCurPlayerPortalRoomGuild() {
    // An entry owned by a character alone answers -1 here, its default guild, while no entry at
    // all answers 0.
    return curPlayerRoom ? curPlayerRoom->ownerGuild : 0;
}

int oCPortalRoomManager::GetFormerPlayerPortalRoomGuild() {
    return oldPlayerRoom ? oldPlayerRoom->ownerGuild : 0;
}

oCNpc* oCPortalRoomManager::GetCurNpcPortalRoomOwner(oCNpc* npc) {
    const char* sector = npc ? npc->GetSectorNameVobIsIn() : nullptr;
    if (!sector) return nullptr;
    const int i = GetPortalRoomIndex(zSTRING(sector));
    return i >= 0 ? portals[i]->GetOwnerNpc() : nullptr;
}

int oCPortalRoomManager::GetCurNpcPortalRoomGuild(oCNpc* npc) {
    const char* sector = npc ? npc->GetSectorNameVobIsIn() : nullptr;
    if (!sector) return -1;
    const int i = GetPortalRoomIndex(zSTRING(sector));
    return i >= 0 ? portals[i]->ownerGuild : -1;
}

void oCPortalRoomManager::CleanUp() {
    // The entries are deleted before the list is emptied, and the hero's room pointers are reset
    // with them since they point into the deleted entries.
    for (int i = 0; i < portals.GetNumInList(); ++i)
        delete portals[i];
    portals.EmptyList();
    oldPlayerPortal = curPlayerPortal = nullptr;
    oldPlayerRoom = curPlayerRoom = nullptr;
}

// ---- developer displays ------------------------------------------------------------------------

void oCPortalRoomManager::ShowDebugInfo() {
    if (!screen) return;
    // Builds "portal / owner / guild", leaving out an owner that is not found and a negative
    // guild.
    auto describe = [](const char* portal, const oCPortalRoom* room) {
        zSTRING text = portal ? zSTRING(portal) : zSTRING("(outdoors)");
        if (room) {
            if (oCNpc* owner = room->GetOwnerNpc()) text += zSTRING(" / ") + owner->GetName(0);
            if (room->ownerGuild >= 0) text += zSTRING(" / ") + GuildNameOf(room->ownerGuild);
        }
        return text;
    };
    const int fy = screen->FontY();
    screen->Print(0, 2000, zSTRING("CurPortal : ") + describe(curPlayerPortal, curPlayerRoom));
    screen->Print(0, 2000 + fy, zSTRING("FormerPortal : ") + describe(oldPlayerPortal, oldPlayerRoom));
}

void oCPortalRoomManager::ShowPortalInfo() {
    zERR_MESSAGE(5, 0, "U: PRT: PortalList");
    for (int i = 0; i < portals.GetNumInList(); ++i)
        zERR_MESSAGE(5, 0, "U: PRT: - " + portals[i]->portalName);
    // A null portal is printed as an empty text, since a string cannot be built from a null
    // pointer.
    zERR_MESSAGE(5, 0, zSTRING("U: PRT: Player was in Portal: ") + (oldPlayerPortal ? oldPlayerPortal : ""));
    zERR_MESSAGE(5, 0, zSTRING("U: PRT: Player in in Portal: ") + (curPlayerPortal ? curPlayerPortal : ""));
}

/*
 * Keeps player records in named sets that own them, and keeps the sets in one static list.
 * Constructing a group enters it in that list and destroying it takes it out, so a dying player
 * record can be found and dropped from each group by walking the list. Deleting a player from here
 * runs its destructor, which calls back into LeaveAllGroups; the removal loops are built around
 * that re-entry.
 */
#include "engine/net/zPlayerGroup.h"

#include "engine/base/zError.h"
#include "engine/net/zNetHost.h"
#include "engine/net/zPlayerInfo.h"
#include "engine/world/zVob.h"

#include <limits>

namespace {

// The id counts at insertion only: nothing here sorts again, so a player needs its id before
// AddPlayer to stand in the right place.
int CompareByID(zCPlayerInfo* a, zCPlayerInfo* b) {
    if (a->GetID() == b->GetID()) return 0;
    return a->GetID() < b->GetID() ? -1 : 1;
}

// The cell pools outlive the static group: they are made before it.
bool TouchPools() {
    zcontainer_detail::ListPool();
    zcontainer_detail::ListSortPool();
    return true;
}
const bool g_poolsFirst = TouchPools();

} // namespace

// group_list first: "all" enters it while it is made
zCList<zCPlayerGroup> zCPlayerGroup::group_list;
// Defined after group_list, so it is also destroyed first, while the list its destructor leaves
// still exists.
zCPlayerGroup zCPlayerGroup::allPlayerGroup("all");

zCPlayerGroup::zCPlayerGroup(const zSTRING& name) : groupName(name) {
    (void)g_poolsFirst;
    playerList.SetCompare(&CompareByID);
    AddGroupToList();
}

zCPlayerGroup::~zCPlayerGroup() {
    ResetPlayerList();
    RemoveGroupFromList();
}

void zCPlayerGroup::AddGroupToList() {
    if (group_list.IsInList(this)) {
        zERR_WARNING("B: (zCPlayerGroup::AddGroupToList) Group is already in list");
        return;
    }
    group_list.Insert(this);
}

void zCPlayerGroup::RemoveGroupFromList() {
    if (!group_list.IsInList(this)) {
        zERR_FAULT("B: (zCPlayerGroup::RemoveGroupFromList) Group is not in list");
        return;
    }
    group_list.Remove(this);
}

// The result is 0 for an added, a null and a duplicate player alike; use IsMember to tell them
// apart.
int zCPlayerGroup::AddPlayer(zCPlayerInfo* player) {
    if (player && !playerList.IsInList(player)) playerList.InsertSort(player);
    return 0;
}

int zCPlayerGroup::RemPlayer(zCPlayerInfo* player) {
    if (!player || !playerList.IsInList(player)) return 0;
    playerList.Remove(player);
    return 1;
}

int zCPlayerGroup::IsMember(const zCPlayerInfo* player) const {
    return player && playerList.IsInList(player) ? 1 : 0;
}

zCPlayerInfo* zCPlayerGroup::GetPlayerByID(std::uint8_t id) const {
    for (auto* c = playerList.GetFirstNode(); c; c = c->next)
        if (c->data->GetID() == id) return c->data;
    return nullptr;
}

zCPlayerInfo* zCPlayerGroup::GetFirstPlayer(int& pos) const {
    pos = 0;
    return playerList.Get(pos);
}

// The position is an index, so removing the current player during a walk skips one: with index 1
// removed, the next member moves to 1 while this reads 2.
zCPlayerInfo* zCPlayerGroup::GetNextPlayer(int& pos) const {
    ++pos;
    return playerList.Get(pos);
}

void zCPlayerGroup::ResetPlayerList() {
    while (zCPlayerInfo* player = playerList.Get(0)) {
        // out of the list first: its own leaving finds nothing here
        playerList.Remove(player);
        delete player;
    }
}

// Members without a vob are passed over, and null comes back when nobody qualifies. Ids 1, 2, 3 at
// distances 9, 4, 4 give id 2, because an equal distance does not replace the earlier find.
zCPlayerInfo* zCPlayerGroup::GetNearestPlayerToVob(zCVob* vob, zCPlayerInfo* leaveOut) const {
    if (!vob) return nullptr;
    zCPlayerInfo* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (auto* c = playerList.GetFirstNode(); c; c = c->next) {
        zCPlayerInfo* p = c->data;
        if (!p->GetPlayerVob()) continue;
        const float d = p->GetPlayerVob()->GetDistanceToVob2(*vob);
        if (d < bestDistance && p != leaveOut) {
            best = p;
            bestDistance = d;
        }
    }
    return best;
}

void zCPlayerGroup::ShowDebugInfo() const {
    zERR_MESSAGE(1, zERR_BEGIN, "B: PGROUP: PlayerGroup \"" + groupName + "\")");
    zERR_MESSAGE(1, 0, "B: PGROUP: " + zSTRING(GetNumPlayers()) + " players");
    for (auto* c = playerList.GetFirstNode(); c; c = c->next) {
        const zCPlayerInfo* p = c->data;
        zSTRING host("no host");
        if (const zCNetHost* h = p->GetNetHost()) host = h->GetHostname() + ":" + zSTRING(int(h->GetPlayerID()));
        zERR_MESSAGE(1, 0,
                     "B: PGROUP: Player: \"" + p->GetName() + "\" (" + host + ") id=" + zSTRING(int(p->GetID())));
    }
    zERR_MESSAGE(0, zERR_END, "");
}

zCPlayerGroup* zCPlayerGroup::GetFirstGroup(int& pos) {
    pos = 0;
    return group_list.Get(pos);
}

zCPlayerGroup* zCPlayerGroup::GetNextGroup(int& pos) {
    ++pos;
    return group_list.Get(pos);
}

// Each delete changes group_list, so the search starts again from position 0 until only "all" is
// left. Groups other than "all" must therefore come from new.
void zCPlayerGroup::ResetGroupList() {
    for (;;) {
        zCPlayerGroup* other = nullptr;
        for (int pos = 0; zCPlayerGroup* g = group_list.Get(pos); ++pos)
            if (g != &allPlayerGroup) {
                other = g;
                break;
            }
        if (!other) break;
        delete other;
    }
    allPlayerGroup.ResetPlayerList();
}

void zCPlayerGroup::LeaveAllGroups(zCPlayerInfo* player) {
    for (int pos = 0; zCPlayerGroup* g = group_list.Get(pos); ++pos) g->RemPlayer(player);
}

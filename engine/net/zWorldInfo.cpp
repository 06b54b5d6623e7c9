/*
 * Moves players between a world's owning group and a history of plain pointers as they enter and
 * leave. The level master comes from the group, or from the history once the group is empty. A
 * static list of live worlds lets an ending player record be taken out of each history, so no
 * dangling pointer stays there.
 */
#include "engine/net/zWorldInfo.h"

#include "engine/base/zError.h"
#include "engine/net/zPlayerGroup.h"
#include "engine/net/zPlayerInfo.h"

zCList<zCWorldInfo> zCWorldInfo::s_worlds;

zCWorldInfo::zCWorldInfo(const zSTRING& name) : worldName(name), playerGroup(new zCPlayerGroup("World_" + name)) {
    s_worlds.Insert(this);
}

zCWorldInfo::~zCWorldInfo() {
    s_worlds.Remove(this);
    // the group deletes its players; their ends find this world no longer listed
    delete playerGroup;
    playerGroup = nullptr;
    while (zCPlayerInfo* p = GetHistoryEntry(0)) historyList.Remove(p);
}

int zCWorldInfo::IsMember(const zCPlayerInfo* player) const { return playerGroup->IsMember(player); }

void zCWorldInfo::EnterWorld(zCPlayerInfo* player) {
    if (!player) return;
    // Keeps a returning player from standing in group and history at once.
    if (historyList.IsInList(player)) historyList.Remove(player);
    playerGroup->AddPlayer(player);
    player->SetWorldInfo(this);
    ShowDebugInfo();
}

void zCWorldInfo::LeaveWorld(zCPlayerInfo* player) {
    if (!player) return;
    // A repeated leave keeps the earlier place in the history.
    if (!historyList.IsInList(player)) historyList.Insert(player);
    playerGroup->RemPlayer(player);
    player->SetWorldInfo(nullptr);
    ShowDebugInfo();
}

// If ids 1 and 2 leave in that order, the group is empty and entry 0 is id 2.
zCPlayerInfo* zCWorldInfo::GetLevelMaster() const {
    int pos = 0;
    if (zCPlayerInfo* first = playerGroup->GetFirstPlayer(pos)) return first;
    return GetHistoryEntry(0);
}

zCPlayerInfo* zCWorldInfo::GetHistoryEntry(int index) const {
    return historyList.Get(index);
}

void zCWorldInfo::ShowDebugInfo() const {
    zerr.Separator();
    zERR_MESSAGE(1, 0, "B: LEVEL: " + worldName);
    playerGroup->ShowDebugInfo();
    zERR_MESSAGE(1, 0, "B:   History-List");
    for (int i = 0; zCPlayerInfo* p = historyList.Get(i); ++i)
        zERR_MESSAGE(1, 0, "B:   ... Player: \"" + p->GetName() + "\" id=" + zSTRING(int(p->GetID())));
    zerr.Separator();
}

void zCWorldInfo::ForgetPlayer(zCPlayerInfo* player) {
    // Removal changes the inner history, not the list being walked, so the index stays valid.
    for (int i = 0; zCWorldInfo* w = s_worlds.Get(i); ++i)
        if (w->historyList.IsInList(player)) w->historyList.Remove(player);
}

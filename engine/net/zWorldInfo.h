#pragma once
// zCWorldInfo: the players of one world: its group "World_" + name (owning them), and the
// players who left, newest first, each once. The level master is the lowest id in the world,
// else the last to leave. A player record that ends leaves every history. Main thread only.
#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"

class zCPlayerGroup;
class zCPlayerInfo;

class zCWorldInfo {
public:
    explicit zCWorldInfo(const zSTRING& name);
    // Deletes the players in the world; those in the history stay.
    virtual ~zCWorldInfo();
    zCWorldInfo(const zCWorldInfo&) = delete;
    zCWorldInfo& operator=(const zCWorldInfo&) = delete;

    zSTRING GetName() const { return worldName; }
    zCPlayerGroup* GetPlayerGroup() const { return playerGroup; }
    int IsMember(const zCPlayerInfo* player) const;
    void EnterWorld(zCPlayerInfo* player);
    void LeaveWorld(zCPlayerInfo* player);
    zCPlayerInfo* GetLevelMaster() const;
    void ShowDebugInfo() const;
    // The history front first (null past the end).
    zCPlayerInfo* GetHistoryEntry(int index) const;

    // A player record's end: out of every history.
    static void ForgetPlayer(zCPlayerInfo* player);

private:
    zSTRING worldName;
    zCPlayerGroup* playerGroup;
    zCList<zCPlayerInfo> historyList;
    static zCList<zCWorldInfo> s_worlds;
};

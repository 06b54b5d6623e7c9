#pragma once
// zCPlayerGroup: a named set of player records sorted by id; a group owns its players (emptying
// or destroying it deletes them). Every living group is in group_list (newest first), so a
// record that ends can leave each. allPlayerGroup ("all") holds every player of the game and
// lives from static initialisation to program end; the game world's end empties it. Positions
// of GetFirst/GetNext count from the start at every call. Main thread only.
#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"

#include <cstdint>

class zCPlayerInfo;
class zCVob;

class zCPlayerGroup {
public:
    explicit zCPlayerGroup(const zSTRING& name);
    // Deletes the players in it.
    virtual ~zCPlayerGroup();
    zCPlayerGroup(const zCPlayerGroup&) = delete;
    zCPlayerGroup& operator=(const zCPlayerGroup&) = delete;

    // Once, behind the members with a smaller or equal id; returns 0.
    int AddPlayer(zCPlayerInfo* player);
    // Not deleted; 1 when it was a member.
    int RemPlayer(zCPlayerInfo* player);
    int IsMember(const zCPlayerInfo* player) const;
    zCPlayerInfo* GetPlayerByID(std::uint8_t id) const;
    zCPlayerInfo* GetFirstPlayer(int& pos) const;
    zCPlayerInfo* GetNextPlayer(int& pos) const;
    int GetNumPlayers() const { return playerList.GetNumInList(); }
    const zSTRING& GetName() const { return groupName; }
    // Deletes every player in the group.
    void ResetPlayerList();
    // The member with a vob strictly nearest to the vob (the lower id on a tie), leaving one out.
    zCPlayerInfo* GetNearestPlayerToVob(zCVob* vob, zCPlayerInfo* leaveOut) const;
    void ShowDebugInfo() const;

    static zCPlayerGroup* GetFirstGroup(int& pos);
    static zCPlayerGroup* GetNextGroup(int& pos);
    // Empties every group and destroys all but "all", which stays listed (it lives to program end).
    static void ResetGroupList();
    // Takes the player out of every group (its end).
    static void LeaveAllGroups(zCPlayerInfo* player);

    static zCList<zCPlayerGroup> group_list;
    static zCPlayerGroup allPlayerGroup;

protected:
    void AddGroupToList();
    void RemoveGroupFromList();

    zSTRING groupName;
    zCListSort<zCPlayerInfo> playerList;
};

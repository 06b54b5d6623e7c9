#pragma once
// Portal rooms: the named sectors of a level's spatial tree with the characters and guilds that
// own them, and the room the hero is in and was in before. The scripts assign owners and ask who
// owns the room the hero or a character stands in; the session's manager forgets them at every
// new game and level change. A vob's room is the sector name pointer the tree gives, shared by
// every vob of that sector (null outdoors), so rooms are compared by pointer.

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"

class oCNpc;

class oCPortalRoom {
public:
    oCPortalRoom() = default;
    // The name is kept in upper case.
    explicit oCPortalRoom(const zSTRING& name);

    const zSTRING& GetPortalName() const { return portalName; }
    // The owning character of the session's world (null without a session, an owner or such a
    // character).
    oCNpc* GetOwnerNpc() const;
    int GetOwnerGuild() const { return ownerGuild; }

    zSTRING portalName;
    zSTRING ownerNpc; // the instance name as the script gave it; empty: no owner character
    int ownerGuild = -1;
};

class oCPortalRoomManager {
public:
    oCPortalRoomManager();
    ~oCPortalRoomManager();
    oCPortalRoomManager(const oCPortalRoomManager&) = delete;
    oCPortalRoomManager& operator=(const oCPortalRoomManager&) = delete;

    // Each assignment adds an entry, so one room may have several owners.
    void AssignPortalToNpc(const zSTRING& room, const zSTRING& npcName);
    void AssignPortalToGuild(const zSTRING& room, int guild);

    // The hero's frame: 1 when his sector changed since the last call (the former room is kept).
    int HasPlayerChangedPortalRoom();
    // The hero's room (taken afresh) / former room belongs to the character.
    int IsPlayerInMyRoom(oCNpc* npc);
    int WasPlayerInMyRoom(oCNpc* npc);
    // The character and the hero stand in the same sector, or both outdoors.
    int IsNSCInPlayerRoom(oCNpc* npc);
    int IsPortalMyRoom(const zSTRING& name, oCNpc* npc);

    oCNpc* GetCurPlayerPortalRoomOwner();
    oCNpc* GetFormerPlayerPortalRoomOwner();
    // 0 without a room entry.
    int GetCurPlayerPortalRoomGuild();
    int GetFormerPlayerPortalRoomGuild();
    oCNpc* GetCurNpcPortalRoomOwner(oCNpc* npc);
    // -1 without a character, outdoors or without a room entry.
    int GetCurNpcPortalRoomGuild(oCNpc* npc);

    // Forgets every room and the hero's rooms.
    void CleanUp();

    // The developer displays: the hero's rooms on the screen, the room list in the log.
    void ShowDebugInfo();
    void ShowPortalInfo();

    // Byte order, a prefix first; equal names answer +1 so that new entries go behind.
    static int SortPortals(oCPortalRoom* const* a, oCPortalRoom* const* b);
    // An entry of that name by binary search, -1 for none (or an empty name).
    int GetPortalRoomIndex(const zSTRING& name) const;

    int GetNumPortals() const { return portals.GetNumInList(); }
    oCPortalRoom* GetPortal(int i) const { return portals[i]; }
    const char* GetCurPlayerPortal() const { return curPlayerPortal; }
    const char* GetOldPlayerPortal() const { return oldPlayerPortal; }

private:
    void Insert(oCPortalRoom* room);
    static const char* PlayerSector();

    const char* oldPlayerPortal = nullptr;
    const char* curPlayerPortal = nullptr;
    oCPortalRoom* oldPlayerRoom = nullptr;
    oCPortalRoom* curPlayerRoom = nullptr;
    zCArraySort<oCPortalRoom*> portals; // owned entries, sorted by name
};

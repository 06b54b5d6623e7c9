#pragma once
// zCGameInfo: the game of a network session: its name; its players are the members of the group
// of all players ("all"), which owns them. Packed record: 8-bit content flags (bit 0: the name
// follows, bit 1: a 16-bit count and the player records follow, ascending id). Main thread only.
#include "engine/base/zstring.h"

#include <cstdint>

class zCBuffer;
class zCPlayerInfo;
struct zTNetAddress;

enum : std::uint8_t {
    zGAMEINFO_NAME = 1,
    zGAMEINFO_PLAYERS = 2
};

class zCGameInfo {
public:
    zCGameInfo() = default;
    virtual ~zCGameInfo() = default;
    zCGameInfo(const zCGameInfo&) = delete;
    zCGameInfo& operator=(const zCGameInfo&) = delete;

    // Empties "all", deleting its players (the active player among them).
    virtual void Init();
    virtual void Reset() { Init(); }
    virtual void SetName(const zSTRING& name) { gameName = name; }
    virtual zSTRING GetName() const { return gameName; }
    // "all" takes the record over (AddPlayer) or lets it go (RemPlayer, 1 when it was in).
    virtual int AddPlayer(zCPlayerInfo* player);
    virtual int RemPlayer(zCPlayerInfo* player);
    // The id is taken as 8 bits.
    virtual zCPlayerInfo* GetPlayerByID(int id);
    // The first member, by id, whose player vob has that number (zCVob::GetVobRefID).
    virtual zCPlayerInfo* GetPlayerByVobID(std::uint32_t vobID);
    // The first member whose host has the address; members without host never match.
    virtual zCPlayerInfo* GetPlayerByNetAddress(const zTNetAddress& address);
    int GetNumPlayers() const;

    void PackToBuffer(zCBuffer& buffer, std::uint8_t flags) { Pack(buffer, flags); }
    // A game info of the object factory's class read from the buffer; null, with a fault, when
    // the factory makes none or the record is refused.
    static zCGameInfo* CreateFromBuffer(zCBuffer& buffer);

protected:
    virtual void Pack(zCBuffer& buffer, std::uint8_t flags);
    // Empties "all" first. 1 when the whole record was read; 0, with a fault, when it ends early
    // (the players read before the short one stay in "all").
    virtual int Unpack(zCBuffer& buffer);

    zSTRING gameName;
};

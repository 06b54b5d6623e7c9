#pragma once
// zCGameInfo: the game of a network session in its narrow single-player form: its name and its
// players. The network layer fills the rest out; until then nothing sends it. Main thread only.
#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"

class zCBuffer;
class zCPlayerInfo;

class zCGameInfo {
public:
    zCGameInfo() = default;
    virtual ~zCGameInfo() = default;
    virtual void Init();
    virtual void Reset();
    virtual void SetName(const zSTRING& name) { gameName = name; }
    virtual zSTRING GetName() const { return gameName; }
    // The list holds the records, not owned.
    virtual void AddPlayer(zCPlayerInfo* player);
    virtual void RemPlayer(zCPlayerInfo* player);
    virtual int GetNumPlayers() const { return players.GetNum(); }
    // The name (characters and a zero byte); flags are for the network layer.
    virtual void Pack(zCBuffer& buffer, unsigned char flags);
    virtual int Unpack(zCBuffer& buffer);

protected:
    zSTRING gameName;
    zCArray<zCPlayerInfo*> players;
};

#pragma once
// zCGameInfo: the game of a network session in its narrow single-player form: its name; its
// players are the members of the group of all players, which owns them. The network layer fills
// the rest out; until then nothing sends it. Main thread only.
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
    // The group of all players takes the record over (AddPlayer) or lets it go (RemPlayer).
    virtual void AddPlayer(zCPlayerInfo* player);
    virtual void RemPlayer(zCPlayerInfo* player);
    virtual int GetNumPlayers() const;
    // The name (characters and a zero byte); flags are for the network layer.
    virtual void Pack(zCBuffer& buffer, unsigned char flags);
    virtual int Unpack(zCBuffer& buffer);

protected:
    zSTRING gameName;
};

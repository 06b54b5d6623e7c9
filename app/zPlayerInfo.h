#pragma once
// The network session's records in their narrow single-player form: zCPlayerInfo (one player:
// name, vob, readiness, packed for messages) and zCGameInfo (the session's name and its
// players). The network layer fills them out; until then nothing sends them. Main thread only.
#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"

class zCBuffer;
class zCVob;

class zCPlayerInfo {
public:
    zCPlayerInfo() = default;
    // Stops being the active player.
    virtual ~zCPlayerInfo() {
        if (s_activePlayer == this) s_activePlayer = nullptr;
    }
    virtual void Init(const zSTRING& name, void* address);
    virtual void Init(const zSTRING& name, const zSTRING& address);
    virtual void SetName(const zSTRING& name) { playerName = name; }
    virtual void SetPlayerVob(zCVob* vob) { playerVob = vob; }
    virtual void Reset();
    virtual void Deactivate() { deactivated = 1; }
    virtual int IsDeactivated() const { return deactivated; }
    virtual void SetReady(int ready) { isReady = ready ? 1 : 0; }
    virtual int IsReady() const { return isReady; }
    // The name (its characters and a zero byte) and the readiness (one byte).
    virtual void Pack(zCBuffer& buffer);
    // The same fields; 0 (the record unchanged) when the buffer ends early.
    virtual int Unpack(zCBuffer& buffer);

    const zSTRING& GetName() const { return playerName; }
    zCVob* GetPlayerVob() const { return playerVob; }
    // The record of the player at this machine (not owned; null: none).
    static zCPlayerInfo* GetActivePlayer() { return s_activePlayer; }
    void SetActive() { s_activePlayer = this; }

protected:
    zSTRING playerName;
    zCVob* playerVob = nullptr;
    int isReady = 0;
    int deactivated = 0;

private:
    static inline zCPlayerInfo* s_activePlayer = nullptr;
};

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

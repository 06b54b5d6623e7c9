#pragma once
// zCPlayerInfo: one player of a game, in its narrow single-player form: name, vob, readiness,
// packed for messages. One record is the active player, the player of this process, whose vob
// is the hero. The network layer fills the rest of the record out; until then nothing sends
// it. Main thread only.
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

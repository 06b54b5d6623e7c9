#pragma once
// zCPlayerInfo: one player of a game, in its narrow single-player form: name, id, the vob it
// steers (counted), readiness, packed for messages. One record is the active player, the
// player of this process, whose vob is the hero. The network layer fills the rest of the record
// out; until then nothing sends it. Main thread only.
#include "engine/base/zstring.h"

#include <cstdint>

class zCBuffer;
class zCVob;

class zCPlayerInfo {
public:
    zCPlayerInfo() = default;
    // Stops being the active player and lets its vob go.
    virtual ~zCPlayerInfo();
    zCPlayerInfo(const zCPlayerInfo&) = delete;
    zCPlayerInfo& operator=(const zCPlayerInfo&) = delete;

    virtual void Init(const zSTRING& name, void* address);
    virtual void Init(const zSTRING& name, const zSTRING& address);
    virtual void SetName(const zSTRING& name) { playerName = name; }
    // Counted: the vob held before is released, the new one (null: none) held.
    virtual void SetPlayerVob(zCVob* vob);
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
    // 0: the player has no id.
    std::uint8_t GetID() const { return id; }
    zCVob* GetPlayerVob() const { return playerVob; }
    // The record of the player at this machine (not owned; null: none).
    static zCPlayerInfo* GetActivePlayer() { return s_activePlayer; }
    // This record becomes the active player (logged when it was not already).
    void SetActive();
    int IsActive() const { return s_activePlayer == this ? 1 : 0; }

protected:
    zSTRING playerName;
    zCVob* playerVob = nullptr; // one reference
    std::uint8_t id = 0;
    int isReady = 0;
    int deactivated = 0;

private:
    static inline zCPlayerInfo* s_activePlayer = nullptr;
};

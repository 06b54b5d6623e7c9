#pragma once
// zCPlayerInfo: one player of a game: name, 8-bit id (0: none yet; handed out from 1, released
// ids reused), the network host through which it is reached (owned), the vob it steers
// (counted), the world it is in, ready and deactivated flags, pings, and its vob stored as an
// archive in memory. One record is the active player, the player of this process, whose vob is
// the hero. The group of all players owns the records in it; a record that ends leaves every
// group. The packed record: has-host bit, host record, name, id (8 bits), ready bit. Main thread
// only.
#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/net/zNet_Win32.h"

#include <cstdint>
#include <memory>

class zCBuffer;
class zCNetHost;
class zCVob;
class zCWorldInfo;

class zCPlayerInfo {
public:
    zCPlayerInfo() = default;
    // Stops being the active player, leaves every group, releases its id and its vob.
    virtual ~zCPlayerInfo();
    zCPlayerInfo(const zCPlayerInfo&) = delete;
    zCPlayerInfo& operator=(const zCPlayerInfo&) = delete;

    // A stream connection (not null) or a host name (not empty) replaces the host.
    virtual void Init(const zSTRING& name, zNET_HANDLE stream);
    virtual void Init(const zSTRING& name, const zSTRING& hostName);
    virtual void SetName(const zSTRING& name) { playerName = name; }
    // Counted: the vob held before is released, the new one (null: none) held.
    virtual void SetPlayerVob(zCVob* vob);
    virtual void Reset() {}
    virtual void Deactivate(int on) { SetFlag(FLAG_DEACTIVATED, on); }
    virtual int IsDeactivated() const { return (flags & FLAG_DEACTIVATED) ? 1 : 0; }
    virtual void SetReady(int on) { SetFlag(FLAG_READY, on); }
    virtual int IsReady() const { return (flags & FLAG_READY) ? 1 : 0; }

    const zSTRING& GetName() const { return playerName; }
    // 0: the player has no id.
    std::uint8_t GetID() const { return id; }
    zCVob* GetPlayerVob() const { return playerVob; }
    zCNetHost* GetNetHost() const { return netHost; }
    zCWorldInfo* GetWorldInfo() const { return worldInfo; }
    void SetWorldInfo(zCWorldInfo* world) { worldInfo = world; }

    // A new id: the first released one (the last takes its place), else the next never handed
    // out; copied to the host. With 255 ids in use none is left: the player keeps id 0.
    zCPlayerInfo* CreateDistinctPlayer();

    // The record of the player at this machine (not owned; null: none).
    static zCPlayerInfo* GetActivePlayer() { return s_activePlayer; }
    // This record becomes the active player (logged when it was not already).
    void SetActive();
    int IsActive() const { return s_activePlayer == this ? 1 : 0; }

    void PackToBuffer(zCBuffer& buffer) { Pack(buffer); }
    virtual void Pack(zCBuffer& buffer);
    // 1 when the record was read; else 0, with a warning, the player unchanged. The id is taken
    // as packed (neither handed out nor reserved here).
    virtual int Unpack(zCBuffer& buffer);
    // A record of the object factory's class read from the buffer; null, with a warning, when
    // the factory makes none or the record is cut short or malformed.
    static zCPlayerInfo* CreateFromBuffer(zCBuffer& buffer);

    // The player vob as the entry "playerHostVob" of a BINARY save-game archive in memory.
    void StorePlayerVobAsScript();
    // The vob read back from the stored archive becomes the player vob (null: none).
    zCVob* CreatePlayerVobFromScript();
    // Rewound; null when none was stored.
    zCBuffer* GetPlayerVobScript();
    // A copy of the buffer's used bytes, the cursor behind them.
    void SetPlayerVobScript(zCBuffer* script);

    std::uint32_t SetPingStart();
    // The round trip in ms (0 without a ping outstanding).
    std::uint32_t SetPingEnd();
    std::uint32_t GetPingTime() const { return pingTime; }
    int GetLostPings() const { return lostPings; }

    // Ids: the next never handed out and the released ones (tests).
    static std::uint8_t GetNextID() { return s_nextID; }
    static const zCArray<int>& GetFreeIDs() { return s_freeIDs; }

protected:
    enum : std::uint8_t { FLAG_READY = 1, FLAG_DEACTIVATED = 2 };
    void SetFlag(std::uint8_t flag, int on) {
        flags = static_cast<std::uint8_t>((on & 1) ? (flags | flag) : (flags & ~flag));
    }

    // The base record, read before anything changes.
    struct tRecord {
        std::unique_ptr<zCNetHost> host;
        zSTRING name;
        std::uint8_t id = 0;
        int ready = 0;
    };
    // Reads the base record; 0 when it is cut short or its host record is malformed.
    static int ReadRecord(zCBuffer& buffer, tRecord& record);
    // Puts a record read into this one (the old host goes, the id is taken as packed).
    void TakeRecord(tRecord& record);
    static bool WithinWritten(const zCBuffer& buffer);

    void ReleaseID();

    zCVob* playerVob = nullptr;        // one reference
    zCNetHost* netHost = nullptr;      // owned
    zCBuffer* playerVobScript = nullptr; // owned
    zCWorldInfo* worldInfo = nullptr;
    zSTRING playerName;
    std::uint32_t pingTime = 0;
    std::uint32_t pingStart = 0;
    bool pingPending = false;
    int lostPings = 0;
    std::uint8_t id = 0;
    std::uint8_t flags = 0;
    bool ownsID = false; // handed out here (a packed id is not ours to release)

private:
    static inline zCPlayerInfo* s_activePlayer = nullptr;
    static inline std::uint8_t s_nextID = 1;
    static inline zCArray<int> s_freeIDs;
};

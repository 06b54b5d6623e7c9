/*
 * Manages one player's identity, host, vob and ping state, and moves the record through a bit
 * buffer. Ids come from a static pool made of a counter and a list of returned ids; a record gives
 * back only an id it drew itself, not one read from a buffer. Unpacking reads into a temporary
 * record first and changes the player only once the whole record has proved readable. The vob
 * travels separately, as an archive held in a buffer that the player owns.
 */
#include "engine/net/zPlayerInfo.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zBuffer.h"
#include "engine/base/zError.h"
#include "engine/base/zObject.h"
#include "engine/base/zTimer.h"
#include "engine/net/zNetHost.h"
#include "engine/net/zNetVobControl.h"
#include "engine/net/zPlayerGroup.h"
#include "engine/net/zWorldInfo.h"
#include "engine/world/zVob.h"

#include <cstring>

// Groups, world info and vob control let go of the record first, while its id, host and vob are
// still in place.
zCPlayerInfo::~zCPlayerInfo() {
    if (s_activePlayer == this) s_activePlayer = nullptr;
    zCPlayerGroup::LeaveAllGroups(this);
    zCWorldInfo::ForgetPlayer(this);
    zCNetVobControl::ForgetPlayer(this);
    worldInfo = nullptr;
    ReleaseID();
    SetPlayerVob(nullptr);
    delete netHost;
    netHost = nullptr;
    delete playerVobScript;
    playerVobScript = nullptr;
}

// Leaves id itself unchanged, so a caller that lives on must set it. With s_nextID at 5, returning
// 4 moves the counter back to 4, while returning 2 appends it to the free list. The cast makes a
// counter of 0 match id 255.
void zCPlayerInfo::ReleaseID() {
    if (id == 0) return;
    if (ownsID) {
        if (id == static_cast<std::uint8_t>(s_nextID - 1))
            s_nextID = id;
        else
            s_freeIDs.InsertEnd(id);
    }
    zERR_MESSAGE(4, 0, "B: PINFO: Removed player " + playerName + " with id " + zSTRING(int(id)));
    ownsID = false;
}

void zCPlayerInfo::SetActive() {
    if (s_activePlayer == this) return;
    zERR_MESSAGE(7, 0, "B: PINFO: Setting player " + playerName + "(" + zSTRING(int(id)) + ") as active player");
    s_activePlayer = this;
}

void zCPlayerInfo::SetPlayerVob(zCVob* vob) {
    if (vob) vob->AddRef(); // first: the same vob again keeps its one reference
    if (playerVob) playerVob->Release();
    playerVob = vob;
}

// A null stream changes the name only and keeps the present host.
void zCPlayerInfo::Init(const zSTRING& name, zNET_HANDLE stream) {
    SetName(name);
    if (!stream) return;
    delete netHost;
    netHost = new zCNetHost(stream);
    netHost->SetPlayerID(id);
}

void zCPlayerInfo::Init(const zSTRING& name, const zSTRING& hostName) {
    SetName(name);
    if (hostName.IsEmpty()) return;
    delete netHost;
    netHost = new zCNetHost(hostName);
    netHost->SetPlayerID(id);
}

// Returns the player even when no id is left; its id is then 0. Returned ids go out before new
// ones, the longest free first: a player holding 4, with the counter at 5 and 2 free, gives back 4
// and gets 2.
zCPlayerInfo* zCPlayerInfo::CreateDistinctPlayer() {
    // an id held before goes back first, so none is lost
    if (id != 0) {
        ReleaseID();
        id = 0;
    }
    if (!s_freeIDs.IsEmpty()) {
        id = static_cast<std::uint8_t>(s_freeIDs[0]);
        s_freeIDs.RemoveIndex(0);
    } else if (s_nextID != 0) {
        id = s_nextID++;
    } else {
        zERR_WARNING("B: PINFO: No player id left for " + playerName);
        return this;
    }
    ownsID = true;
    if (netHost) netHost->SetPlayerID(id);
    zERR_MESSAGE(4, 0, "B: PINFO: Created distinct player " + playerName + " with id: " + zSTRING(int(id)));
    return this;
}

// ---- packing ---------------------------------------------------------------------------------

bool zCPlayerInfo::WithinWritten(const zCBuffer& buffer) {
    // Checked after reading: the position may reach the end but not pass it, so 10 bytes allow bit
    // position 80 and refuse 81. Widening to 64 bits keeps the multiplication from overflowing.
    return !buffer.HasError() && buffer.GetBitPos() <= std::uint64_t{buffer.GetSize()} * 8;
}

// ReadRecord must read these fields in the same order and widths, since nothing in the stream
// marks them.
void zCPlayerInfo::Pack(zCBuffer& buffer) {
    buffer.WriteBool(netHost ? 1 : 0, 1);
    if (netHost) netHost->PackToBuffer(buffer);
    buffer.WriteString(playerName);
    buffer.WriteByte(id, 8);
    buffer.WriteBool(IsReady(), 1);
}

int zCPlayerInfo::ReadRecord(zCBuffer& buffer, tRecord& record) {
    const int hasHost = buffer.ReadBool(1);
    if (!WithinWritten(buffer)) return 0;
    if (hasHost) {
        record.host.reset(zCNetHost::CreateFromBuffer(buffer));
        if (!record.host) return 0;
    }
    record.name = buffer.ReadString();
    record.id = buffer.ReadByte(8);
    record.ready = buffer.ReadBool(1);
    return WithinWritten(buffer) ? 1 : 0;
}

// A record without a host removes the present one. A differing id is taken over without ownership,
// so it never enters this side's pool; an equal id keeps the ownership it had.
void zCPlayerInfo::TakeRecord(tRecord& record) {
    delete netHost;
    netHost = record.host.release();
    playerName = record.name;
    if (id != record.id) {
        ReleaseID();
        id = record.id;
    }
    SetFlag(FLAG_READY, record.ready);
}

// On failure the player is unchanged, though the buffer's read position has moved.
int zCPlayerInfo::Unpack(zCBuffer& buffer) {
    tRecord record;
    if (!ReadRecord(buffer, record)) {
        zERR_WARNING("B: PINFO: player record cut short or malformed");
        return 0;
    }
    TakeRecord(record);
    return 1;
}

// The caller owns the result. Null means no factory, no object made or a bad record.
zCPlayerInfo* zCPlayerInfo::CreateFromBuffer(zCBuffer& buffer) {
    zCPlayerInfo* player = zfactory ? zfactory->CreatePlayerInfo() : nullptr;
    if (!player) {
        zERR_WARNING("B: PINFO: the object factory makes no player records");
        return nullptr;
    }
    if (!player->Unpack(buffer)) {
        delete player;
        return nullptr;
    }
    return player;
}

// ---- the player vob as an archive ------------------------------------------------------------

void zCPlayerInfo::StorePlayerVobAsScript() {
    // The old archive goes first, so a failure leaves none rather than an outdated one.
    delete playerVobScript;
    playerVobScript = nullptr;
    zCArchiver* arc = zarcFactory.CreateArchiverWrite(zARC_MODE_BINARY, 1, 0);
    if (!arc) return;
    arc->WriteObject("playerHostVob", playerVob);
    arc->Close();
    if (zCBuffer* written = arc->GetBuffer()) {
        // The bytes are copied before the archiver is released, as the buffer was obtained from
        // it.
        playerVobScript = new zCBuffer(written->GetSize() + 1);
        if (written->GetSize() > 0) playerVobScript->Write(written->GetBuffer(), written->GetSize());
        playerVobScript->SetPosBegin();
    }
    arc->Release();
}

zCVob* zCPlayerInfo::CreatePlayerVobFromScript() {
    // The present vob is let go even if no new one can be read; the result is then null.
    SetPlayerVob(nullptr);
    if (!playerVobScript) return nullptr;
    playerVobScript->SetPosBegin();
    zCArchiver* arc = zarcFactory.CreateArchiverRead(playerVobScript, 0);
    if (!arc) return nullptr;
    zCVob* vob = arc->ReadObjectAs<zCVob>("playerHostVob");
    arc->Close();
    arc->Release();
    if (vob) playerVob = vob; // the reference the read made
    return playerVob;
}

zCBuffer* zCPlayerInfo::GetPlayerVobScript() {
    if (playerVobScript) playerVobScript->SetPosBegin();
    return playerVobScript;
}

// Copies the bytes, so the caller keeps its buffer. It must not be the stored one, which is
// deleted before the copy. No rewind is needed here, since both readers of the stored script set
// the position themselves.
void zCPlayerInfo::SetPlayerVobScript(zCBuffer* script) {
    delete playerVobScript;
    playerVobScript = nullptr;
    if (!script) return;
    playerVobScript = new zCBuffer(script->GetSize() + 1);
    if (script->GetSize() > 0) playerVobScript->Write(script->GetBuffer(), script->GetSize());
}

// ---- pings -----------------------------------------------------------------------------------

// A flag, not a start of 0, marks the ping outstanding: the clock reads 0 in its first ms.
std::uint32_t zCPlayerInfo::SetPingStart() {
    // A ping still unanswered counts as lost and the new start replaces it. Starts at 100 and 600
    // with an end at 650 give one lost ping, then a time of 50 and a count back at 0.
    if (pingPending) ++lostPings;
    pingStart = sysGetTime();
    pingPending = true;
    return 0;
}

// Without an outstanding ping the time is 0, but the lost count is cleared all the same.
std::uint32_t zCPlayerInfo::SetPingEnd() {
    pingTime = 0;
    if (pingPending) pingTime = sysGetTime() - pingStart;
    pingStart = 0;
    pingPending = false;
    lostPings = 0;
    return pingTime;
}

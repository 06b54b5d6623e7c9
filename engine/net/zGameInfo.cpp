/*
 * Reads and writes the record of a game and answers player lookups, all on the one group
 * zCPlayerGroup::allPlayerGroup. A zCGameInfo itself holds just the name, so two of them see the
 * same players. Pack writes flags, name, count and players, and Unpack reads them in that order,
 * stopping at the first part that is cut short. CreateFromBuffer has the factory make the object,
 * unpacks into it and deletes it when the record is refused.
 */
#include "engine/net/zGameInfo.h"

#include "engine/base/zBuffer.h"
#include "engine/base/zError.h"
#include "engine/base/zObject.h"
#include "engine/net/zNetHost.h"
#include "engine/net/zPlayerGroup.h"
#include "engine/net/zPlayerInfo.h"
#include "engine/world/zVob.h"

namespace {

zCPlayerGroup& All() {
    return zCPlayerGroup::allPlayerGroup;
}

// To be asked after a read: with a size of 3 bytes, bit position 24 still passes and 25 does not.
// The 64-bit product keeps a large size from wrapping.
bool WithinWritten(const zCBuffer& buffer) {
    return !buffer.HasError() && buffer.GetBitPos() <= std::uint64_t{buffer.GetSize()} * 8;
}

} // namespace

void zCGameInfo::Init() {
    All().ResetPlayerList();
}

int zCGameInfo::AddPlayer(zCPlayerInfo* player) {
    return All().AddPlayer(player);
}

int zCGameInfo::RemPlayer(zCPlayerInfo* player) {
    return All().RemPlayer(player);
}

// The cast wraps larger ids: 261 looks for player 5.
zCPlayerInfo* zCGameInfo::GetPlayerByID(int id) {
    return All().GetPlayerByID(static_cast<std::uint8_t>(id));
}

zCPlayerInfo* zCGameInfo::GetPlayerByVobID(std::uint32_t vobID) {
    int pos = 0;
    for (zCPlayerInfo* p = All().GetFirstPlayer(pos); p; p = All().GetNextPlayer(pos))
        if (p->GetPlayerVob() && p->GetPlayerVob()->GetVobRefID() == vobID) return p;
    return nullptr;
}

zCPlayerInfo* zCGameInfo::GetPlayerByNetAddress(const zTNetAddress& address) {
    int pos = 0;
    for (zCPlayerInfo* p = All().GetFirstPlayer(pos); p; p = All().GetNextPlayer(pos))
        if (p->GetNetHost() && p->GetNetHost()->HasAddress(&address)) return p;
    return nullptr;
}

int zCGameInfo::GetNumPlayers() const {
    // counted in 16 bits, as the record carries it
    return static_cast<std::uint16_t>(All().GetNumPlayers());
}

void zCGameInfo::Pack(zCBuffer& buffer, std::uint8_t flags) {
    buffer.WriteByte(flags, 8);
    if (flags & zGAMEINFO_NAME) buffer.WriteString(GetName());
    if (!(flags & zGAMEINFO_PLAYERS)) return;
    const auto count = static_cast<std::uint16_t>(All().GetNumPlayers());
    buffer.WriteWord(count, 16);
    int pos = 0;
    std::uint16_t written = 0;
    // The second test caps the records at the announced count, since Unpack reads no more than
    // that.
    for (zCPlayerInfo* p = All().GetFirstPlayer(pos); p && written < count; p = All().GetNextPlayer(pos), ++written)
        p->PackToBuffer(buffer);
}

int zCGameInfo::Unpack(zCBuffer& buffer) {
    // The group is emptied before anything is checked, so a refused record also costs the players
    // that were there.
    All().ResetPlayerList();
    const std::uint8_t flags = buffer.ReadByte(8);
    if (!WithinWritten(buffer)) {
        zERR_FAULT("B: GINFO: game record cut short");
        return 0;
    }
    if (flags & zGAMEINFO_NAME) {
        // Read into a local first, so a name cut short never reaches SetName.
        const zSTRING name = buffer.ReadString();
        if (!WithinWritten(buffer)) {
            zERR_FAULT("B: GINFO: game record cut short in its name");
            return 0;
        }
        SetName(name);
    }
    if (!(flags & zGAMEINFO_PLAYERS)) return 1;
    const std::uint16_t count = buffer.ReadWord(16);
    if (!WithinWritten(buffer)) {
        zERR_FAULT("B: GINFO: game record cut short in its player count");
        return 0;
    }
    for (std::uint16_t i = 0; i < count; ++i) {
        zCPlayerInfo* player = zCPlayerInfo::CreateFromBuffer(buffer);
        if (!player) {
            zERR_FAULT("B: GINFO: game record ends inside player " + zSTRING(int(i) + 1) + " of " +
                       zSTRING(int(count)));
            return 0;
        }
        AddPlayer(player);
    }
    return 1;
}

zCGameInfo* zCGameInfo::CreateFromBuffer(zCBuffer& buffer) {
    zCGameInfo* info = zfactory ? zfactory->CreateGameInfo() : nullptr;
    if (!info) {
        zERR_FAULT("B: GINFO: the object factory makes no game records");
        return nullptr;
    }
    if (!info->Unpack(buffer)) {
        delete info;
        return nullptr;
    }
    return info;
}

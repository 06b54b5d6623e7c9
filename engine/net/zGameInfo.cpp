#include "engine/net/zGameInfo.h"

#include "engine/base/zBuffer.h"
#include "engine/net/zPlayerGroup.h"

void zCGameInfo::Init() {
    Reset();
}

void zCGameInfo::Reset() {
    gameName = zSTRING();
}

void zCGameInfo::AddPlayer(zCPlayerInfo* player) {
    zCPlayerGroup::allPlayerGroup.AddPlayer(player);
}

void zCGameInfo::RemPlayer(zCPlayerInfo* player) {
    zCPlayerGroup::allPlayerGroup.RemPlayer(player);
}

int zCGameInfo::GetNumPlayers() const {
    return zCPlayerGroup::allPlayerGroup.GetNumPlayers();
}

void zCGameInfo::Pack(zCBuffer& buffer, unsigned char) {
    buffer.WriteString(gameName);
}

int zCGameInfo::Unpack(zCBuffer& buffer) {
    const zSTRING name = buffer.ReadString();
    if (buffer.HasError() || buffer.GetBitPos() > std::uint64_t{buffer.GetSize()} * 8) return 0;
    gameName = name;
    return 1;
}

#include "engine/net/zGameInfo.h"

#include "engine/base/zBuffer.h"

void zCGameInfo::Init() {
    Reset();
}

void zCGameInfo::Reset() {
    gameName = zSTRING();
    players.DeleteList();
}

void zCGameInfo::AddPlayer(zCPlayerInfo* player) {
    if (player && !players.IsInList(player)) players.Insert(player);
}

void zCGameInfo::RemPlayer(zCPlayerInfo* player) {
    players.Remove(player);
}

void zCGameInfo::Pack(zCBuffer& buffer, unsigned char) {
    buffer.WriteString(gameName);
}

int zCGameInfo::Unpack(zCBuffer& buffer) {
    const zSTRING name = buffer.ReadString();
    if (buffer.HasError() || buffer.GetPos() > buffer.GetSize()) return 0;
    gameName = name;
    return 1;
}

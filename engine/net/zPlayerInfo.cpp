#include "engine/net/zPlayerInfo.h"

#include "engine/base/zBuffer.h"

void zCPlayerInfo::Init(const zSTRING& name, void*) {
    Reset();
    SetName(name);
}

void zCPlayerInfo::Init(const zSTRING& name, const zSTRING&) {
    Reset();
    SetName(name);
}

void zCPlayerInfo::Reset() {
    playerName = zSTRING();
    playerVob = nullptr;
    isReady = 0;
    deactivated = 0;
}

void zCPlayerInfo::Pack(zCBuffer& buffer) {
    buffer.WriteString(playerName);
    buffer.WriteByte(static_cast<std::uint8_t>(isReady));
}

int zCPlayerInfo::Unpack(zCBuffer& buffer) {
    const zSTRING name = buffer.ReadString();
    const std::uint8_t ready = buffer.ReadByte();
    // the storage may run past what was written: only written bytes count
    if (buffer.HasError() || buffer.GetPos() > buffer.GetSize()) return 0;
    playerName = name;
    isReady = ready ? 1 : 0;
    return 1;
}

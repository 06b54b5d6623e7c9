#include "engine/net/zPlayerInfo.h"

#include "engine/base/zBuffer.h"
#include "engine/base/zError.h"
#include "engine/world/zVob.h"

zCPlayerInfo::~zCPlayerInfo() {
    if (s_activePlayer == this) s_activePlayer = nullptr;
    SetPlayerVob(nullptr);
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
    SetPlayerVob(nullptr);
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

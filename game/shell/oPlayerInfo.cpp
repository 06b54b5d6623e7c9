/*
 * Carries the player's character class through the network player record and starts game records
 * without a name. Pack appends the class to the base fields and Unpack reads it back in the same
 * order, taking over nothing until the whole record has passed its checks. The class can also be
 * set and shown by script name, through a table indexed by the enum.
 */
#include "game/shell/oPlayerInfo.h"

#include "engine/base/zBuffer.h"
#include "engine/base/zError.h"
#include "engine/net/zNetHost.h"

// Indexed by TPlayerInstance, so the order must follow the enum here and in the table below.
const char* const PLAYER_INSTANCE[PLAYER_INSTANCE_COUNT] = {"-",        "PC_HERO", "PC_FIGHTER",
                                                            "PC_THIEF", "PC_MAGE", "PC_PSIONIC"};
const char* const PLAYER_INSTANCE_NAME[PLAYER_INSTANCE_COUNT] = {"-",     "Hero", "Fighter",
                                                                 "Thief", "Mage", "Psionic"};

// ---- oCPlayerInfo ---------------------------------------------------------------------------

void oCPlayerInfo::Init(const zSTRING& name, const zSTRING& address) {
    zCPlayerInfo::Init(name, address);
}

void oCPlayerInfo::Reset() {
    zCPlayerInfo::Reset();
}

void oCPlayerInfo::Pack(zCBuffer& buffer) {
    zCPlayerInfo::Pack(buffer);
    // Cut into bytes by shifts, so the record does not depend on the host's byte order: 4 (mage)
    // goes out as 4, 0, 0, 0.
    const std::uint32_t v = static_cast<std::uint32_t>(instance);
    const std::uint8_t bytes[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                                   std::uint8_t(v >> 24)};
    buffer.Write(bytes, 4);
}

int oCPlayerInfo::Unpack(zCBuffer& buffer) {
    tRecord record;
    std::uint8_t bytes[4] = {};
    const bool read = ReadRecord(buffer, record) && buffer.Read(bytes, 4) == 4 && WithinWritten(buffer);
    // Four bytes of 0xFF become -1, which the test for v < 0 refuses.
    const std::int32_t v =
        static_cast<std::int32_t>(std::uint32_t(bytes[0]) | (std::uint32_t(bytes[1]) << 8) |
                                  (std::uint32_t(bytes[2]) << 16) | (std::uint32_t(bytes[3]) << 24));
    if (!read || v < 0 || v >= PLAYER_INSTANCE_COUNT) {
        zERR_WARNING("B: (oCPlayerInfo::Unpack) player record cut short or with an unknown instance");
        return 0;
    }
    TakeRecord(record);
    instance = static_cast<TPlayerInstance>(v);
    return 1;
}

void oCPlayerInfo::SetInstanceByName(const zSTRING& name) {
    for (int i = 0; i < PLAYER_INSTANCE_COUNT; ++i) {
        // "-" stands in the table too, so it selects index 0 without a warning.
        if (name == PLAYER_INSTANCE[i]) {
            SetInstance(static_cast<TPlayerInstance>(i));
            return;
        }
    }
    zerr.Report(zERR_TYPE_WARN, 0,
                "B: (oCPlayerInfo::SetInstanceByName) Could not find instance with name " + name, 0);
    SetInstance(PLAYER_INSTANCE_NONE);
}

zSTRING oCPlayerInfo::GetInstanceName() const {
    // SetInstance stores its value unchecked, so the index is tested before the table is read.
    if (instance < 0 || instance >= PLAYER_INSTANCE_COUNT) return zSTRING("-");
    return zSTRING(PLAYER_INSTANCE[instance]);
}

// ---- oCGameInfo -----------------------------------------------------------------------------

void oCGameInfo::Init() {
    zCGameInfo::Init();
    SetName(zSTRING());
}

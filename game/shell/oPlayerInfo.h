#pragma once
// The game's records of the (dormant) network session: oCPlayerInfo adds the player's character
// class to the player record, oCGameInfo starts with an empty name. Main thread only.
#include "engine/net/zGameInfo.h"
#include "engine/net/zPlayerInfo.h"

#include <cstdint>

enum TPlayerInstance : std::int32_t {
    PLAYER_INSTANCE_NONE = 0,
    PLAYER_INSTANCE_HERO = 1,
    PLAYER_INSTANCE_FIGHTER = 2,
    PLAYER_INSTANCE_THIEF = 3,
    PLAYER_INSTANCE_MAGE = 4,
    PLAYER_INSTANCE_PSIONIC = 5,
    PLAYER_INSTANCE_COUNT = 6,
};
// Script instance names and display names by value.
extern const char* const PLAYER_INSTANCE[PLAYER_INSTANCE_COUNT];
extern const char* const PLAYER_INSTANCE_NAME[PLAYER_INSTANCE_COUNT];

class oCPlayerInfo : public zCPlayerInfo {
public:
    oCPlayerInfo() = default;
    ~oCPlayerInfo() override = default;
    using zCPlayerInfo::Init;
    void Init(const zSTRING& name, const zSTRING& address) override;
    void Reset() override;
    // The base fields, then the instance as 4 bytes little-endian.
    void Pack(zCBuffer& buffer) override;
    // 0 (the record unchanged) when the buffer ends early or the instance is out of range.
    int Unpack(zCBuffer& buffer) override;

    virtual void SetInstance(TPlayerInstance value) { instance = value; }
    // Exact, case-sensitive match; an unknown name gives 0 with a warning.
    virtual void SetInstanceByName(const zSTRING& name);
    TPlayerInstance GetInstance() const { return instance; }
    // "-" for a value outside the table.
    zSTRING GetInstanceName() const;

protected:
    TPlayerInstance instance = PLAYER_INSTANCE_HERO;
};

class oCGameInfo : public zCGameInfo {
public:
    ~oCGameInfo() override = default;
    // The base Init, then an empty name.
    void Init() override;
};

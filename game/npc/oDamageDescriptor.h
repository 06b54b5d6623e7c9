#pragma once
// The damage descriptor: one value that says who struck a character, with what and how hard,
// and that the damage road fills with its results. A damage message carries one by value. The
// effects it names (fxHit, visualFX) hold one reference each; the vobs, the attacker and the
// weapon are plain pointers. Main thread only.

#include "game/npc/oNpc.h"

#include <cstdint>

class zCParticleFX;

// The bit of a damage type: 1 << its index (oEDamageIndex_*).
enum oETypeDamage : std::uint32_t {
    oEDamageType_Barrier = 1u << oEDamageIndex_Barrier,
    oEDamageType_Blunt = 1u << oEDamageIndex_Blunt,
    oEDamageType_Edge = 1u << oEDamageIndex_Edge,
    oEDamageType_Fire = 1u << oEDamageIndex_Fire,
    oEDamageType_Fly = 1u << oEDamageIndex_Fly,
    oEDamageType_Magic = 1u << oEDamageIndex_Magic,
    oEDamageType_Point = 1u << oEDamageIndex_Point,
    oEDamageType_Fall = 1u << oEDamageIndex_Fall
};

// The damage types by index as archives name them ("Barrier" .. "Fall").
extern const char* const oDamageTypeNames[oEDamageIndex_MAX];

struct oCNpc::oSDamageDescriptor {
    // Bytes of the stored form (the raw block of a damage message).
    static constexpr int kStoredSize = 208;

    // validFields bits the creators set; only kFieldDamageOverTime is ever read.
    enum : std::uint32_t { kFieldDamageOverTime = 0x1000 };
    // weaponModes bits.
    enum : std::uint32_t { kModeFist = 1, kModeMelee = 2, kModeRanged = 4, kModeMagic = 8 };
    // stateFlags: results of the damage road.
    enum : std::uint32_t { kStateOnce = 1, kStateFinished = 2, kStateDead = 4, kStateUnconscious = 8 };

    // All zero, the multiplier 1, no effect name.
    oSDamageDescriptor() = default;
    // Takes one reference of fxHit and of visualFX when set.
    oSDamageDescriptor(const oSDamageDescriptor& other);
    // Gives up its own effects, copies every field and takes the new effects' references.
    oSDamageDescriptor& operator=(const oSDamageDescriptor& other);
    ~oSDamageDescriptor() { Release(); }

    // Drops the references of visualFX and fxHit and clears both.
    void Release();
    // The same pointer again changes nothing; null is allowed.
    void SetVisualFX(oCVisualFX* fx);
    void SetFXHit(oCVisualFX* fx);

    // The stored form: every field little-endian in its place; pointers 0 and the effect name's
    // 20 bytes zero (addresses mean nothing in a file).
    void Store(std::uint8_t out[kStoredSize]) const;
    // Numbers from the block; effects given up first, every pointer null, no effect name.
    void Load(const std::uint8_t in[kStoredSize]);

    std::uint32_t validFields = 0;
    zCVob* attackerVob = nullptr;
    oCNpc* attackerNpc = nullptr;
    zCVob* hitVob = nullptr;
    oCVisualFX* fxHit = nullptr; // one reference
    oCItem* weapon = nullptr;
    int spellId = 0;
    int spellLevel = 0;
    std::uint32_t damageTypes = 0; // oETypeDamage bits
    std::uint32_t weaponModes = 0;
    std::uint32_t damage[oEDamageIndex_MAX] = {};
    float totalDamage = 0;
    float damageMultiplier = 1.0f;
    zVEC3 hitLocation;
    zVEC3 auxLocation;
    zSTRING fxName;
    float duration = 0;          // ms
    float interval = 0;          // ms
    float damagePerInterval = 0; // per tick
    int allowUnconscious = 0;
    std::uint32_t stateFlags = 0;
    float azimuth = 0;
    float elevation = 0;
    float tickCountdown = 0; // ms
    float realDamage = 0;
    float effectiveDamage = 0;
    std::uint32_t effectiveDamageByType[oEDamageIndex_MAX] = {};
    zCVob* visualObject = nullptr;           // one reference, given up by the effects' end
    zCParticleFX* particleEmitter = nullptr; // the same
    oCVisualFX* visualFX = nullptr;          // one reference
};

// ApplyDamages (the share of a total over the damage types) comes with the items.
static_assert(oEDamageIndex_MAX == 8, "ApplyDamages spreads over eight damage types");

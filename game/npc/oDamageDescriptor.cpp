// The damage descriptor's copies and effect references, its stored form, and the spread of a
// total damage over the types of a hit.

#include "game/npc/oDamageDescriptor.h"

#include "engine/base/zBuffer.h"
#include "engine/base/zError.h"

#include <bit>
#include <cstring>

// The position is the type's index and must follow oEDamageIndex_*: "Point" is entry 6, so its bit
// is 1 << 6 = 64.
const char* const oDamageTypeNames[oEDamageIndex_MAX] = {"Barrier", "Blunt", "Edge",  "Fire",
                                                         "Fly",     "Magic", "Point", "Fall"};

namespace {
void Hold(oCVisualFX* fx) {
    if (fx) fx->AddRef();
}
// Takes the pointer by reference to clear it, so dropping the same slot twice releases once.
void Drop(oCVisualFX*& fx) {
    if (fx) fx->Release();
    fx = nullptr;
}
// The slot takes the effect's reference in place of the one it held.
void Replace(oCVisualFX*& slot, oCVisualFX* fx) {
    // Without this test, dropping the slot's last reference would destroy the very effect that is
    // about to be held.
    if (fx == slot) return;
    Drop(slot);
    slot = fx;
    Hold(fx);
}
} // namespace

// The members have their default values before the assignment runs, so its Release finds null
// effects and drops nothing.
oCNpc::oSDamageDescriptor::oSDamageDescriptor(const oSDamageDescriptor& other) {
    *this = other;
}

oCNpc::oSDamageDescriptor& oCNpc::oSDamageDescriptor::operator=(const oSDamageDescriptor& other) {
    // the new effects are held before the old ones go, so that assigning a descriptor to itself
    // (or to a copy that shares its effects) never lets an effect die in between
    oCVisualFX* const newHit = other.fxHit;
    oCVisualFX* const newFX = other.visualFX;
    Hold(newHit);
    Hold(newFX);
    Release();
    validFields = other.validFields;
    attackerVob = other.attackerVob;
    attackerNpc = other.attackerNpc;
    hitVob = other.hitVob;
    // Taken from the saved pointer: in a self-assignment Release has just cleared other.fxHit. The
    // reference was already added above, so none is added here; the same goes for visualFX below.
    fxHit = newHit;
    weapon = other.weapon;
    spellId = other.spellId;
    spellLevel = other.spellLevel;
    damageTypes = other.damageTypes;
    weaponModes = other.weaponModes;
    std::memcpy(damage, other.damage, sizeof(damage));
    totalDamage = other.totalDamage;
    damageMultiplier = other.damageMultiplier;
    hitLocation = other.hitLocation;
    auxLocation = other.auxLocation;
    fxName = other.fxName;
    duration = other.duration;
    interval = other.interval;
    damagePerInterval = other.damagePerInterval;
    allowUnconscious = other.allowUnconscious;
    stateFlags = other.stateFlags;
    azimuth = other.azimuth;
    elevation = other.elevation;
    tickCountdown = other.tickCountdown;
    realDamage = other.realDamage;
    effectiveDamage = other.effectiveDamage;
    std::memcpy(effectiveDamageByType, other.effectiveDamageByType, sizeof(effectiveDamageByType));
    // Copied as a plain pointer like particleEmitter below; no reference is added, and Release
    // touches neither.
    visualObject = other.visualObject;
    particleEmitter = other.particleEmitter;
    visualFX = newFX;
    return *this;
}

// Shared by the destructor, the assignment and Load. Both pointers end up null, so calling it
// again is harmless.
void oCNpc::oSDamageDescriptor::Release() {
    Drop(visualFX);
    Drop(fxHit);
}

void oCNpc::oSDamageDescriptor::SetVisualFX(oCVisualFX* fx) {
    Replace(visualFX, fx);
}

void oCNpc::oSDamageDescriptor::SetFXHit(oCVisualFX* fx) {
    Replace(fxHit, fx);
}

// ---- the stored form -------------------------------------------------------------------------

namespace {
// The block's fields in their order: a pointer or the effect name as zero bytes, the rest as
// 32-bit little-endian values.
void PutZero(zCBuffer& b, int bytes) {
    // The array limits a call to 20 bytes; the largest uses, five pointers and the effect name,
    // need exactly that.
    const std::uint8_t zero[20] = {};
    b.Write(zero, static_cast<std::uint32_t>(bytes));
}
void PutU32(zCBuffer& b, std::uint32_t v) {
    // All 32 bits are written, so the casts keep the bit pattern: a spellId of -1 goes out as
    // 0xFFFFFFFF and GetU32 with its cast brings back -1.
    b.WriteBool(static_cast<int>(v), 32);
}
void PutVec(zCBuffer& b, const zVEC3& v) {
    b.WriteFloat(v.x);
    b.WriteFloat(v.y);
    b.WriteFloat(v.z);
}
zVEC3 GetVec(zCBuffer& b) {
    zVEC3 v;
    v.x = b.ReadFloat();
    v.y = b.ReadFloat();
    v.z = b.ReadFloat();
    return v;
}
std::uint32_t GetU32(zCBuffer& b) {
    return static_cast<std::uint32_t>(b.ReadBool(32));
}
} // namespace

// Writes the fields in a fixed order that Load repeats. A pointer takes 4 bytes whatever its size
// in memory, so the layout doesn't depend on the platform.
void oCNpc::oSDamageDescriptor::Store(std::uint8_t out[kStoredSize]) const {
    zCBuffer b(kStoredSize);
    PutU32(b, validFields);
    PutZero(b, 4 * 5); // attackerVob, attackerNpc, hitVob, fxHit, weapon
    PutU32(b, static_cast<std::uint32_t>(spellId));
    PutU32(b, static_cast<std::uint32_t>(spellLevel));
    PutU32(b, damageTypes);
    PutU32(b, weaponModes);
    for (std::uint32_t d : damage)
        PutU32(b, d);
    b.WriteFloat(totalDamage);
    b.WriteFloat(damageMultiplier);
    PutVec(b, hitLocation);
    PutVec(b, auxLocation);
    PutZero(b, 20); // fxName
    b.WriteFloat(duration);
    b.WriteFloat(interval);
    b.WriteFloat(damagePerInterval);
    PutU32(b, static_cast<std::uint32_t>(allowUnconscious));
    PutU32(b, stateFlags);
    b.WriteFloat(azimuth);
    b.WriteFloat(elevation);
    b.WriteFloat(tickCountdown);
    b.WriteFloat(realDamage);
    b.WriteFloat(effectiveDamage);
    for (std::uint32_t d : effectiveDamageByType)
        PutU32(b, d);
    PutZero(b, 4 * 3); // visualObject, particleEmitter, visualFX
    // The writes above must add up to kStoredSize: up to damageMultiplier they fill 80 bytes, up
    // to fxName 124, up to effectiveDamage 164, then 32 for the types and 12 for the pointers make
    // 208. A new field would change the stored format.
    std::memcpy(out, b.GetBuffer(), kStoredSize);
}

// Mirrors Store field by field; a read or skip out of step would shift every value after it.
void oCNpc::oSDamageDescriptor::Load(const std::uint8_t in[kStoredSize]) {
    zCBuffer b(kStoredSize);
    b.Write(in, kStoredSize);
    // Writing the block moved the position to its end, so it is rewound before reading.
    b.SetPosBegin();
    Release();
    validFields = GetU32(b);
    // Skips bytes 4 to 23, the five stored pointers. Four are cleared below; fxHit is already null
    // from Release.
    b.SetPosRel(4 * 5);
    attackerVob = nullptr;
    attackerNpc = nullptr;
    hitVob = nullptr;
    weapon = nullptr;
    spellId = static_cast<int>(GetU32(b));
    spellLevel = static_cast<int>(GetU32(b));
    damageTypes = GetU32(b);
    weaponModes = GetU32(b);
    for (std::uint32_t& d : damage)
        d = GetU32(b);
    totalDamage = b.ReadFloat();
    damageMultiplier = b.ReadFloat();
    hitLocation = GetVec(b);
    auxLocation = GetVec(b);
    // The name's bytes are skipped, and the old name is cleared so that it doesn't survive the
    // load.
    b.SetPosRel(20);
    fxName.Clear();
    duration = b.ReadFloat();
    interval = b.ReadFloat();
    damagePerInterval = b.ReadFloat();
    allowUnconscious = static_cast<int>(GetU32(b));
    stateFlags = GetU32(b);
    azimuth = b.ReadFloat();
    elevation = b.ReadFloat();
    tickCountdown = b.ReadFloat();
    realDamage = b.ReadFloat();
    effectiveDamage = b.ReadFloat();
    for (std::uint32_t& d : effectiveDamageByType)
        d = GetU32(b);
    // The last 12 bytes of the block are left unread, since they hold only pointers; visualFX was
    // cleared by Release.
    visualObject = nullptr;
    particleEmitter = nullptr;
}

zSTRING oCNpc::GetBloodTexture() {
    return bloodTexture;
}

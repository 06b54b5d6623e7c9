// Characters: the virtual operations whose behaviour belongs to the character's later work
// (death, sound materials), the two damage entries (the road itself comes with combat) and
// the species tests.

#include "game/npc/oNpc.h"
#include "game/npc/oDamageDescriptor.h"
#include "game/npc/oFocus.h"

#include "engine/base/zError.h"
#include "engine/script/zParser.h"

// Engine callers (triggers, touch damage, thrown mobs): a descriptor from the five values.
void oCNpc::OnDamage(zCVob* other, zCVob* instigator, float dmg, int type, const zVEC3& hitLocation) {
    // Turns a hit reported by the engine into one descriptor, built from the hitting vob, the
    // attacker's weapon mode and the weapon's flags, and passes it through the descriptor overload
    // to DoDamageRoad. The species tests rest on trueGuild alone. Their ranges overlap on purpose
    // of the checks: goblin and skeleton numbers count as monsters as well.
    oSDamageDescriptor desc;
    desc.totalDamage = dmg;
    desc.hitLocation = desc.auxLocation = hitLocation;
    desc.attackerVob = instigator;
    desc.hitVob = other;
    // The casts give null for null and for vobs of another class, so a hit without a character
    // behind it skips the attacker part below.
    desc.attackerNpc = dynamic_cast<oCNpc*>(instigator);
    desc.weapon = dynamic_cast<oCItem*>(other);
    oCVisualFX* fx = dynamic_cast<oCVisualFX*>(static_cast<zCObject*>(other));
    desc.SetFXHit(fx);
    desc.spellId = fx ? fx->GetSpellType() : -1;
    desc.spellLevel = fx ? fx->GetLevel() : -1;

    std::uint32_t types = static_cast<std::uint32_t>(type);
    if (oCNpc* attacker = desc.attackerNpc) {
        switch (attacker->GetWeaponMode()) {
        case NPC_WEAPON_FIST:
            desc.weaponModes |= oSDamageDescriptor::kModeFist;
            // Fist fighters bring their own damage types, added to those passed in.
            types |= static_cast<std::uint32_t>(attacker->damageType);
            break;
        case NPC_WEAPON_DAG:
        case NPC_WEAPON_1HS:
        case NPC_WEAPON_2HS:
            desc.weaponModes |= oSDamageDescriptor::kModeMelee;
            break;
        case NPC_WEAPON_BOW:
        case NPC_WEAPON_CBOW:
            desc.weaponModes |= oSDamageDescriptor::kModeRanged;
            break;
        case NPC_WEAPON_MAG:
            desc.weaponModes |= oSDamageDescriptor::kModeMagic;
            break;
        default:
            break;
        }
        // An item that did the hitting takes precedence; the attacker's weapon just fills the gap.
        // A mismatch is reported and changes nothing.
        if (!desc.weapon)
            desc.weapon = attacker->GetWeapon();
        else if (desc.weapon != attacker->GetWeapon())
            zERR_MESSAGE(5, 0, "R: NPC: OnDamage() - Weapon is NOT equal to NPC's weapon !!!");
    }
    if (oCItem* w = desc.weapon) {
        // Flags add to the modes found above: an attacker in bow mode hitting with an item flagged
        // 0x2 counts as ranged and melee.
        if (w->HasFlag(0x2)) desc.weaponModes |= oSDamageDescriptor::kModeMelee;
        if (w->HasFlag(0x4) || w->HasFlag(0x8)) desc.weaponModes |= oSDamageDescriptor::kModeRanged;
        if (w->HasFlag(0x200)) desc.weaponModes |= oSDamageDescriptor::kModeMagic;
    }
    desc.damageTypes = types;
    // Types are derived when the caller gave none: ranged gives point damage, magic adds its own
    // bit, and a purely melee or fist hit stays at 0.
    if (types == 0 && (desc.weapon || desc.attackerNpc)) {
        if (desc.weaponModes & oSDamageDescriptor::kModeRanged) desc.damageTypes = oEDamageType_Point;
        if (desc.weaponModes & oSDamageDescriptor::kModeMagic) desc.damageTypes |= oEDamageType_Magic;
    }
    OnDamage(desc);
    // Given up after the damage is handled, which still reads the descriptor.
    desc.Release();
}

void oCNpc::OnDamage(oSDamageDescriptor& desc) {
    DoDamageRoad(desc);
}

int oCNpc::IsHuman() {
    return trueGuild <= 16 ? 1 : 0;
}

int oCNpc::IsGoblin() {
    return trueGuild >= 19 && trueGuild <= 21 ? 1 : 0;
}

int oCNpc::IsSkeleton() {
    return trueGuild == 31 || trueGuild == 32 ? 1 : 0;
}

int oCNpc::IsOrc() {
    // Open at the top: 54 and everything above it.
    return trueGuild >= 54 ? 1 : 0;
}

int oCNpc::IsMonster() {
    // Whatever is neither human nor orc, minus three numbers: 20 passes, 40 does not.
    return !IsHuman() && !IsOrc() && trueGuild != 40 && trueGuild != 41 && trueGuild != 47 ? 1 : 0;
}

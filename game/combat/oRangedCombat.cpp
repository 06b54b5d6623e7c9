// The installation of the ranged and magic handlers and of the vob AIs' character side.

#include "game/combat/oRangedCombat.h"

#include "engine/world/zEventMan.h"
#include "game/items/oAIVobMove.h"
#include "game/items/oItem.h"
#include "game/npc/oDamageDescriptor.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpc_Messages.h"

namespace {

// Null for a null vob as well as for one that is no character, so the hooks below can test the
// result instead of the vob's class.
oCNpc* Npc(zCVob* vob) {
    return dynamic_cast<oCNpc*>(vob);
}

// A one-time damage message of an arrow: point damage of a ranged weapon, its full damage.
void SendArrowDamage(zCVob* victim, zCVob* shooter, oCItem* arrow, const zVEC3& hit) {
    oCNpc* npc = Npc(victim);
    // A hit on something other than a character sends nothing, and a null arrow stops here because
    // its damage is read below.
    if (!npc || !arrow) return;
    oCNpc::oSDamageDescriptor desc;
    // attackerVob keeps a shooter of whatever class, while attackerNpc stays null unless the
    // shooter is a character.
    desc.attackerVob = shooter;
    desc.attackerNpc = Npc(shooter);
    desc.hitVob = arrow;
    desc.weapon = arrow;
    desc.spellId = -1;
    desc.spellLevel = -1;
    desc.damageTypes = oEDamageType_Point;
    desc.weaponModes = oCNpc::oSDamageDescriptor::kModeRanged;
    desc.totalDamage = static_cast<float>(arrow->GetFullDamage());
    desc.damageMultiplier = 1.0f;
    desc.hitLocation = hit;
    desc.auxLocation = hit;
    npc->GetEM()->OnMessage(new oCMsgDamage(oCMsgDamage::EV_DAMAGE_ONCE, desc), nullptr);
    // Release has to follow the sending, since the message is built from desc.
    desc.Release();
}

// A shooter that is no character has a chance of 0. In mode NPC_WEAPON_BOW the character is asked
// for GetHitChance(3), in every other mode for GetHitChance(4), so the result depends on the
// weapon mode at the moment of the call, not at the moment of the shot.
int RangedHitChance(zCVob* shooter) {
    oCNpc* npc = Npc(shooter);
    if (!npc) return 0;
    return npc->GetHitChance(npc->GetWeaponMode() == NPC_WEAPON_BOW ? 3 : 4);
}

} // namespace

void oInstallRangedCombat() {
    auto& attack = oNpcMessageHandlers.attack;
    attack[oCMsgAttack::EV_AIMAT] = [](oCNpc* npc, oCMsgAttack* m) { return npc->EV_AimAt(m); };
    attack[oCMsgAttack::EV_SHOOTAT] = [](oCNpc* npc, oCMsgAttack* m) { return npc->EV_ShootAt(m); };
    attack[oCMsgAttack::EV_STOPAIM] = [](oCNpc* npc, oCMsgAttack* m) { return npc->EV_StopAim(m); };
    auto& magic = oNpcMessageHandlers.magic;
    magic[oCMsgMagic::EV_CASTSPELL] = [](oCNpc* npc, oCMsgMagic* m) { return npc->EV_CastSpell(m); };
    magic[oCMsgMagic::EV_READY] = [](oCNpc* npc, oCMsgMagic* m) {
        return npc->ReadySpell(m->activeSpell, m->manaInvested);
    };
    magic[oCMsgMagic::EV_UNREADY] = [](oCNpc* npc, oCMsgMagic*) { return npc->UnreadySpell(); };

    // The hooks are gathered in a local set and handed over in one call at the end, so a new hook
    // must be assigned before S_SetHooks.
    oTVobAIHooks h;
    h.equippedArmor = [](zCVob* vob) -> oCItem* {
        oCNpc* npc = Npc(vob);
        return npc ? npc->GetEquippedArmor() : nullptr;
    };
    h.assessQuietSound = [](zCVob* source, const zVEC3& pos) { oCNpc::AssessQuietSound_S(source, pos); };
    h.assessFightSound = [](zCVob* source, const zVEC3& pos, zCVob* victim) {
        oCNpc::AssessFightSound_S(source, pos, victim);
    };
    h.isPlayer = [](zCVob* vob) {
        oCNpc* npc = Npc(vob);
        return npc ? npc->IsAPlayer() : 0;
    };
    h.isMonster = [](zCVob* vob) {
        oCNpc* npc = Npc(vob);
        return npc ? npc->IsMonster() : 0;
    };
    h.rangedHitChance = &RangedHitChance;
    h.sendArrowDamage = &SendArrowDamage;
    // The static is read at each call, so the hook follows later changes of dontArchiveThisNpc.
    h.excludedFromSave = []() -> zCVob* { return oCNpc::dontArchiveThisNpc; };
    h.removeFromSlot = [](zCVob* vob, zCVob* held) {
        oCNpc* npc = Npc(vob);
        if (!npc) return;
        // An object that is in none of the character's slots is left as it is.
        if (TNpcSlot* slot = npc->GetInvSlot(held)) npc->RemoveFromSlot(slot, 0);
    };
    h.isMob = [](zCVob* vob) { return dynamic_cast<oCMOB*>(vob) ? 1 : 0; };
    oCAISound::S_SetHooks(h);
}

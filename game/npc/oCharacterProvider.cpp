/*
 * Answers questions about characters for callers that hold only plain vobs. Most calls first cast
 * the vob to a character and fall back to null, false, 0 or no action when it is none. The rest
 * read the hero and the shared focus state, or pass straight on to the character class. Nothing is
 * stored here, so each answer reflects the state at the time of the call.
 */
#include "game/npc/oCharacterProvider.h"

#include "engine/world/zEventMan.h"
#include "game/items/oItem.h"
#include "game/npc/oDamageDescriptor.h"
#include "game/npc/oFocus.h"
#include "game/npc/oMob.h"
#include "game/npc/oMobInter.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"

namespace {

// Null for a null vob as well as for one that is no character.
oCNpc* Npc(zCVob* vob) {
    return dynamic_cast<oCNpc*>(vob);
}

} // namespace

// ---- the focus highlight and the debug text ----

zCVob* oCCharacterProvider::HeroFocus() {
    oCNpc* hero = oCNpc::player;
    if (!hero || hero->IsDead() || hero->IsUnconscious()) return nullptr;
    return hero->GetFocusVob();
}

bool oCCharacterProvider::IsFocusHighlighted(zCVob* focus) {
    // At setting 1 this is false even while a highlight runs, because then the effect alone marks
    // the character.
    const bool melee = oCNpcFocus::s_iHightlightMeleeFocus >= 2 && oCNpcFocus::isHighLighted;
    if (oCVob::IsNpc(focus)) return melee;
    // an interactive object without a display name, or in use by the hero, stays dark
    if (auto* mob = dynamic_cast<oCMOB*>(focus); mob && mob->GetName().IsEmpty()) return false;
    if (auto* inter = dynamic_cast<oCMobInter*>(focus);
        inter && oCNpc::player && inter->IsInteractingWith(oCNpc::player))
        return false;
    // The melee highlight lights objects too, even with the interact setting off.
    return oCNpcFocus::s_bHighlightInteractFocus || melee;
}

zSTRING oCCharacterProvider::MobDebugLine(zCVob* vob) {
    auto* mob = dynamic_cast<oCMobInter*>(vob);
    return mob ? mob->GetDebugLine() : zSTRING();
}

// ---- the vob AIs ----

oCItem* oCCharacterProvider::EquippedArmor(zCVob* vob) {
    oCNpc* npc = Npc(vob);
    return npc ? npc->GetEquippedArmor() : nullptr;
}

void oCCharacterProvider::AssessQuietSound(zCVob* source, const zVEC3& pos) {
    oCNpc::AssessQuietSound_S(source, pos);
}

void oCCharacterProvider::AssessFightSound(zCVob* source, const zVEC3& pos, zCVob* victim) {
    oCNpc::AssessFightSound_S(source, pos, victim);
}

bool oCCharacterProvider::IsPlayer(zCVob* vob) {
    oCNpc* npc = Npc(vob);
    return npc && npc->IsAPlayer();
}

bool oCCharacterProvider::IsMonster(zCVob* vob) {
    oCNpc* npc = Npc(vob);
    return npc && npc->IsMonster();
}

int oCCharacterProvider::RangedHitChance(zCVob* shooter) {
    oCNpc* npc = Npc(shooter);
    if (!npc) return 0;
    // Any weapon mode other than the bow asks for index 4.
    return npc->GetHitChance(npc->GetWeaponMode() == NPC_WEAPON_BOW ? 3 : 4);
}

// A one-time damage message of an arrow: point damage of a ranged weapon, its full damage.
void oCCharacterProvider::SendArrowDamage(zCVob* victim, zCVob* shooter, oCItem* arrow, const zVEC3& hit) {
    oCNpc* npc = Npc(victim);
    if (!npc || !arrow) return;
    oCNpc::oSDamageDescriptor desc;
    desc.attackerVob = shooter;
    // Stays null when the shooter is no character; attackerVob still names it.
    desc.attackerNpc = Npc(shooter);
    desc.hitVob = arrow;
    desc.weapon = arrow;
    desc.spellId = -1;
    desc.spellLevel = -1;
    desc.damageTypes = oEDamageType_Point;
    desc.weaponModes = oCNpc::oSDamageDescriptor::kModeRanged;
    // Only the total is filled in; the per-type damage array keeps its zeros.
    desc.totalDamage = static_cast<float>(arrow->GetFullDamage());
    desc.damageMultiplier = 1.0f;
    desc.hitLocation = hit;
    desc.auxLocation = hit;
    // The message carries its own copy of the descriptor, so the local one may go afterwards.
    npc->GetEM()->OnMessage(new oCMsgDamage(oCMsgDamage::EV_DAMAGE_ONCE, desc), nullptr);
    desc.Release();
}

zCVob* oCCharacterProvider::ExcludedFromSave() {
    return oCNpc::dontArchiveThisNpc;
}

void oCCharacterProvider::RemoveFromSlot(zCVob* vob, zCVob* held) {
    oCNpc* npc = Npc(vob);
    if (!npc) return;
    // A vob that is in none of the character's slots changes nothing.
    if (TNpcSlot* slot = npc->GetInvSlot(held)) npc->RemoveFromSlot(slot, 0);
}

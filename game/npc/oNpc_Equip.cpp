// Characters: equipment. Which slot an item hangs in, what equipping changes on the character
// (attributes, protections, the shown guild, the item's script functions), the rules per kind
// of item, and the queries on what is equipped or in hand.

#include "game/npc/oNpc.h"

#include "engine/base/zError.h"
#include "engine/script/zParser.h"
#include "engine/world/zEventMan.h"
#include "game/npc/oNpcMessage.h"

namespace {

// Item kind bits of the slot choice.
enum : int {
    ITM_DAG = 0x2000,
    ITM_SWD = 0x4000,
    ITM_AXE = 0x8000,
    ITM_2HD_SWD = 0x10000,
    ITM_2HD_AXE = 0x20000,
    ITM_SHIELD = 0x40000,
    ITM_BOW = 0x80000,
    ITM_CROSSBOW = 0x100000,
    ITM_AMULET = 0x400000,
    ITM_RING = 0x800
};

// The slot an item is equipped into; null for none.
const char* SlotOf(const oCItem* item) {
    // The kind bits are asked before wear, so a weapon or shield gets its own slot whatever its
    // wear value. Null is a normal answer: EquipItem then applies the effects and hangs nothing
    // up.
    const int f = item->flags;
    if (f & (ITM_SWD | ITM_DAG | ITM_AXE)) return NPC_NODE_SWORD;
    if (f & (ITM_2HD_SWD | ITM_2HD_AXE)) return NPC_NODE_LONGSWORD;
    if (f & ITM_SHIELD) return NPC_NODE_SHIELD;
    if (f & ITM_BOW) return NPC_NODE_BOW;
    if (f & ITM_CROSSBOW) return NPC_NODE_CROSSBOW;
    if (item->wear == 2) return NPC_NODE_HELMET;
    if (item->wear == 1) return NPC_NODE_TORSO;
    return nullptr;
}

void CallItemFunction(oCNpc* npc, int function) {
    // Zero or less means the item has no such function. SELF is bound first, so the script acts on
    // this character.
    if (function <= 0) return;
    parser.SetInstance(zSTRING("SELF"), npc);
    parser.CallFunc(function);
}

// The item of the hand that holds the weapon of the mode; null for modes 0 and 1.
oCItem* HandItemOfMode(oCNpc* npc, int mode) {
    if (mode <= NPC_WEAPON_FIST) return nullptr;
    // Bow and magic use the left hand; the other armed modes, the crossbow among them, use the
    // right.
    const bool left = mode == NPC_WEAPON_BOW || mode == NPC_WEAPON_MAG;
    return npc->GetSlotItem(zSTRING(left ? NPC_NODE_LEFTHAND : NPC_NODE_RIGHTHAND));
}

} // namespace

oCVob* oCNpc::GetSlotVob(const zSTRING& slotName) {
    TNpcSlot* slot = GetInvSlot(slotName);
    // Null stands both for a missing slot and for an empty one.
    return slot ? slot->vob : nullptr;
}

oCNpc* oCNpc::GetSlotNpc(const zSTRING& slotName) {
    return dynamic_cast<oCNpc*>(GetSlotVob(slotName));
}

oCItem* oCNpc::GetItem(int, int index) {
    return inventory.GetItem(index);
}

// The exact counterpart of RemoveItemEffects: every value added here is subtracted there, so calls
// must come in pairs. An item giving 10 strength adds 10 now and -10 later; a second call without
// a removal would leave 10 behind.
void oCNpc::AddItemEffects(oCItem* item) {
    if (!item) return;
    for (int i = 0; i < 3; ++i)
        if (item->changeAtr[i] > 0) ChangeAttribute(item->changeAtr[i], item->changeValue[i]);
    for (int i = 0; i < oEDamageIndex_MAX; ++i)
        protection[i] += item->GetProtectionByIndex(i);
    const int disguise = item->GetDisguiseGuild();
    if (disguise && disguise != trueGuild) {
        // Just the shown guild changes; trueGuild stays, and RemoveItemEffects restores from it.
        // The perception goes out for the hero alone.
        guild = disguise;
        if (IsSelfPlayer()) CreatePassivePerception(21, this, nullptr);
    }
    CallItemFunction(this, item->onEquip);
    // Comes last, because attributes that decide on the use of items may just have changed.
    CheckAllCanUse();
}

void oCNpc::RemoveItemEffects(oCItem* item) {
    if (!item) return;
    for (int i = 0; i < 3; ++i)
        if (item->changeAtr[i] > 0) ChangeAttribute(item->changeAtr[i], -item->changeValue[i]);
    for (int i = 0; i < oEDamageIndex_MAX; ++i)
        protection[i] -= item->GetProtectionByIndex(i);
    if (item->GetDisguiseGuild()) guild = trueGuild;
    CallItemFunction(this, item->onUnequip);
    CheckAllCanUse();
}

void oCNpc::EquipItem(oCItem* item) {
    if (!item) return;
    // There is no test for an item already active here, so the callers have to make sure of it, or
    // its effects would count twice.
    AddItemEffects(item);
    item->SetFlag(ITM_FLAG_ACTIVE);
    if (const char* name = SlotOf(item))
        if (TNpcSlot* slot = GetInvSlot(zSTRING(name))) PutInSlot(slot, item, 1);
}

void oCNpc::UnequipItem(oCItem* item) {
    // The flag guards the effects: an item that is not active has none to take back, so a repeated
    // call does nothing.
    if (!item || !item->HasFlag(ITM_FLAG_ACTIVE)) return;
    RemoveItemEffects(item);
    item->ClearFlag(ITM_FLAG_ACTIVE);
    // The slot is emptied only if it holds this very item. A weapon drawn into a hand may have
    // left its slot, and whatever hangs there instead must stay.
    if (const char* name = SlotOf(item))
        if (TNpcSlot* slot = GetInvSlot(zSTRING(name)); slot && slot->vob == item) RemoveFromSlot(slot, 1);
}

namespace {
void UnequipSlot(oCNpc* npc, const char* slotName) {
    if (oCItem* item = npc->GetSlotItem(zSTRING(slotName))) npc->UnequipItem(item);
}
} // namespace

// Works as a switch in categories 1 to 4: an active item is taken off, an inactive one put on if
// the rules allow. Other categories are used instead of equipped.
void oCNpc::Equip(oCItem* item) {
    if (!item) return;
    switch (oCNpcInventory::GetCategory(item)) {
    case 1:
        if (item->HasFlag(ITM_CAT_NF)) {
            EquipWeapon(item);
        } else if (item->HasFlag(ITM_CAT_FF)) {
            EquipFarWeapon(item);
        }
        return;
    case 2:
        EquipArmor(item);
        return;
    case 3:
        if (item->HasFlag(ITM_FLAG_ACTIVE)) {
            if (spellBook) spellBook->DeRegister(item);
            item->ClearFlag(ITM_FLAG_ACTIVE);
        } else if (!spellBook) {
            item->SetFlag(ITM_FLAG_ACTIVE);
        } else if (spellBook->GetNoOfSpells() <= 6) {
            spellBook->Register(item, 1);
            item->SetFlag(ITM_FLAG_ACTIVE);
        }
        return;
    case 4: {
        if (item->HasFlag(ITM_FLAG_ACTIVE)) {
            RemoveItemEffects(item);
            item->ClearFlag(ITM_FLAG_ACTIVE);
            return;
        }
        int rings = 0, amulets = 0;
        // Unpacked first, so that the count and the indices below cover the items to be looked at.
        inventory.UnpackCategory();
        for (int i = 0; i < inventory.GetNumItemsInCategory(); ++i) {
            oCItem* other = inventory.GetItem(i);
            if (!other || other == item || !other->HasFlag(ITM_FLAG_ACTIVE) ||
                oCNpcInventory::GetCategory(other) != 4)
                continue;
            if (other->HasFlag(ITM_RING)) ++rings;
            if (other->HasFlag(ITM_AMULET)) ++amulets;
        }
        // At most two rings and one amulet are active at a time. A third ring changes nothing: the
        // player has to take one off first.
        if ((item->HasFlag(ITM_RING) && rings >= 2) || (item->HasFlag(ITM_AMULET) && amulets >= 1)) return;
        // These items bypass EquipItem and UnequipItem: effects and flag are set directly, with no
        // slot involved, and the branch above undoes just these two.
        AddItemEffects(item);
        item->SetFlag(ITM_FLAG_ACTIVE);
        return;
    }
    default:
        UseItem(item);
    }
}

void oCNpc::EquipWeapon(oCItem* item) {
    if (!item) return;
    if (item->HasFlag(ITM_FLAG_ACTIVE)) {
        UnequipItem(item);
        return;
    }
    // Requirements bind the hero alone; other characters may wield whatever they are given.
    if (IsAPlayer() && !CanUse(item)) {
        DisplayCannotUse();
        return;
    }
    // A two-handed weapon clears both melee slots and the shield. A one-handed one clears the
    // melee slots and leaves the shield, and a shield replaces just another shield.
    if (item->flags & (ITM_2HD_SWD | ITM_2HD_AXE)) {
        UnequipSlot(this, NPC_NODE_SWORD);
        UnequipSlot(this, NPC_NODE_LONGSWORD);
        UnequipSlot(this, NPC_NODE_SHIELD);
    } else if (item->HasFlag(ITM_CAT_NF) && !item->HasFlag(ITM_SHIELD)) {
        UnequipSlot(this, NPC_NODE_SWORD);
        UnequipSlot(this, NPC_NODE_LONGSWORD);
    } else if (item->HasFlag(ITM_SHIELD)) {
        UnequipSlot(this, NPC_NODE_SHIELD);
    }
    EquipItem(item);
}

void oCNpc::EquipFarWeapon(oCItem* item) {
    if (!item || !item->HasFlag(ITM_CAT_FF)) return;
    // Read before the slots are cleared, since UnequipSlot resets the flag. If the item was worn,
    // clearing them has already taken it off, and the return completes the switch; otherwise it
    // would go straight back on.
    const bool was = item->HasFlag(ITM_FLAG_ACTIVE);
    UnequipSlot(this, NPC_NODE_BOW);
    UnequipSlot(this, NPC_NODE_CROSSBOW);
    if (was) return;
    if (CanUse(item) || !IsAPlayer())
        EquipItem(item);
    else
        DisplayCannotUse();
}

void oCNpc::EquipArmor(oCItem* item) {
    if (!item || !item->HasFlag(ITM_CAT_ARMOR)) return;
    if (item->HasFlag(ITM_FLAG_ACTIVE)) {
        UnequipItem(item);
        return;
    }
    if (!CanUse(item) && IsAPlayer()) {
        DisplayCannotUse();
        return;
    }
    // Body armour and helmet have separate slots, so changing one leaves the other on. Any other
    // wear value is reported as an error and nothing is changed.
    const char* slot = item->wear == 1 ? NPC_NODE_TORSO : item->wear == 2 ? NPC_NODE_HELMET : nullptr;
    if (!slot) {
        zERR_FAULT(zSTRING("U: NPC: (WearItem) Ungueltiger 'wear'-Wert von ") + item->GetName(0));
        return;
    }
    UnequipSlot(this, slot);
    EquipItem(item);
}

oCItem* oCNpc::GetWeapon() {
    // The weapon in hand, as opposed to the queries below, which look at the slots where it hangs
    // when not drawn.
    return HandItemOfMode(this, GetWeaponMode());
}

oCItem* oCNpc::GetEquippedMeleeWeapon() {
    oCItem* item = GetSlotItem(zSTRING(NPC_NODE_SWORD));
    // The one-handed slot has precedence; the other is asked only when it holds no item.
    return item ? item : GetSlotItem(zSTRING(NPC_NODE_LONGSWORD));
}

oCItem* oCNpc::GetEquippedRangedWeapon() {
    oCItem* item = GetSlotItem(zSTRING(NPC_NODE_BOW));
    return item ? item : GetSlotItem(zSTRING(NPC_NODE_CROSSBOW));
}

oCItem* oCNpc::GetEquippedArmor() {
    return GetSlotItem(zSTRING(NPC_NODE_TORSO));
}

int oCNpc::ShieldEquipped() {
    return IsSlotFree(zSTRING(NPC_NODE_SHIELD)) ? 0 : 1;
}

int oCNpc::GetWeaponDamage() {
    oCItem* item = HandItemOfMode(this, GetWeaponMode());
    return item ? item->GetFullDamage() : 0;
}

int oCNpc::GetWeaponDamage(oCItem* item) {
    if (!item) return 0;
    int sum = 0;
    for (int i = 0; i < oEDamageIndex_MAX; ++i) {
        // What the item would do to this character: its own protection is taken off type by type,
        // and a type that is fully absorbed counts 0. Damage 40 and 10 against protection 15 and
        // 30 gives 25, not 5.
        const int d = item->GetDamageByIndex(i) - protection[i];
        if (d > 0) sum += d;
    }
    return sum;
}

int oCNpc::GetBluntDamage(oCItem* item) {
    // Not cut off at 0: damage 10 against protection 30 gives -20, so callers have to expect
    // negative values.
    return item ? item->GetDamageByIndex(oEDamageIndex_Blunt) - protection[oEDamageIndex_Blunt] : 0;
}

oCItem* oCNpc::HasEquippedStolenItem(oCNpc* owner) {
    if (!owner) return nullptr;
    const int instance = owner->GetInstance();
    // With a weapon drawn, just that weapon is looked at and the worn items are passed over.
    // Unarmed or with fists, all slots are searched and the first item owned by that instance is
    // returned.
    if (GetWeaponMode() > NPC_WEAPON_FIST) {
        oCItem* hand = HandItemOfMode(this, GetWeaponMode());
        return hand && hand->IsOwned(instance, 0) ? hand : nullptr;
    }
    for (TNpcSlot* slot : invSlots)
        if (auto* item = dynamic_cast<oCItem*>(slot->vob); item && item->IsOwned(instance, 0)) return item;
    return nullptr;
}

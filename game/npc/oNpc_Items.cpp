// Characters: using items (consumables, torches), munition and throw speed, the glue to the
// spell book and the spells running on the character, the values a transformed character
// keeps, the description texts of talents, spells and attributes, and the hero's screens.
// The action hooks that earlier character code calls are filled here.

#include "game/npc/oNpc.h"

#include "engine/base/zError.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpc_Messages.h"
#include "game/services/oSessionService.h"

#include <algorithm>
#include <cmath>


namespace {

const zSTRING kRight(NPC_NODE_RIGHTHAND);
const zSTRING kLeft(NPC_NODE_LEFTHAND);

// Every vob of the subtree is left out of archives.
void DontArchiveSubtree(zCVob* vob) {
    // Marked before the tree test, so a vob without a tree node is covered as well.
    vob->dontWriteIntoArchive = 1;
    if (!vob->vobTreeNode) return;
    for (zCTree<zCVob>* c = vob->vobTreeNode->GetFirstChild(); c; c = c->GetNextChild())
        if (c->GetData()) DontArchiveSubtree(c->GetData());
}

// Element i of a script string array, empty when the symbol is missing.
zSTRING ScriptText(const char* symbol, int index) {
    // An index below 0 or past the end of the array also gives the empty text, so callers need no
    // range check.
    zSTRING text;
    if (zCPar_Symbol* sym = parser.GetSymbol(zSTRING(symbol)); sym && index >= 0 && index < sym->GetEle())
        sym->GetValue(text, index);
    return text;
}

} // namespace

// ---- item use -------------------------------------------------------------------------------

int oCNpc::UseItem(oCItem* item) {
    // Returns 0 only for null and for an item the player may not use; any other case counts as
    // handled. Other characters are not held to the requirements.
    if (!item) return 0;
    if (!CanUse(item) && IsSelfPlayer()) {
        DisplayCannotUse();
        return 0;
    }
    if (item->HasFlag(0x20)) {
        ChangeAttribute(NPC_ATR_HITPOINTS, item->healAmount);
        AddItemEffects(item);
        // A stack of 3 becomes 2 and stays where it is. Only the last piece has to leave the hand
        // or the inventory, unless flag 0x8000000 keeps it.
        if (item->amount > 1) {
            item->amount -= 1;
        } else if (!item->HasFlag(0x8000000)) {
            // Slot, inventory and world each let go of the item below; this reference keeps it
            // valid until the release at the end.
            item->AddRef();
            oCVob* out = nullptr;
            if (GetRightHand() == item)
                out = RemoveFromSlot(kRight, 1);
            else if (GetLeftHand() == item)
                out = RemoveFromSlot(kLeft, 1);
            // An item found in neither hand nor inventory is left in the world.
            if (out || inventory.IsIn(item, 1)) {
                if (!out) {
                    // If the removed piece still carries the active flag, Equip acts as a toggle
                    // and takes it off.
                    if (oCItem* removed = inventory.Remove(item, 1))
                        if (removed->HasFlag(ITM_FLAG_ACTIVE)) Equip(removed);
                }
                oCItemContainer::TakeFromGameWorld(item);
            }
            item->Release();
        }
        return 1;
    }
    if (item->HasFlag(0x40)) return 1;
    if (item->HasFlag(ITM_FLAG_TORCH) && item->GetName(0) != NPC_BURNTORCH_INSTANCE) {
        // The left hand is looked at first, as that is where a burning torch is carried.
        oCItem* left = GetSlotItem(kLeft);
        oCItem* held = left ? left : GetSlotItem(kRight);
        // With a torch already in a hand no new one is lit. A burning one in the left hand is put
        // out; otherwise what the right hand holds moves over to the left.
        if (held && held->HasFlag(ITM_FLAG_TORCH)) {
            if (left && left->GetObjectName() == NPC_BURNTORCH_INSTANCE) {
                // put out: an unlit one goes into the inventory
                left->AddRef();
                RemoveFromSlot(kLeft, 0);
                PutInInv(left);
                if (zCWorld* world = left->GetHomeWorld()) world->RemoveVob(left);
                left->Release();
                SetTorchAni(0, 0);
            } else if (oCVob* right = GetRightHand()) {
                TNpcSlot* from = GetInvSlot(kRight);
                // Read before the slot is emptied, so that the vob keeps its inventory mark in the
                // other hand.
                const int inInv = from ? from->inInv : 0;
                // Between the two slots nothing else may hold the torch or the vobs attached to
                // it, so both get a reference for the move.
                right->AddRefVobSubtree(nullptr, 1);
                right->AddRef();
                RemoveFromSlot(kRight, 0);
                PutInSlot(kLeft, right, inInv);
                right->ReleaseVobSubtree();
                right->Release();
                SetTorchAni(1, 1);
            }
            return 1;
        }
        // light one
        if (oCItem* removed = inventory.Remove(item, 1)) {
            if (removed->HasFlag(ITM_FLAG_ACTIVE)) Equip(removed);
            // the unlit torch is used up
            oCItemContainer::TakeFromGameWorld(removed);
        }
        oCItem* burning = nullptr;
        burning = oServices::Session().CreateItem(parser.GetIndex(NPC_BURNTORCH_INSTANCE));
        if (!burning) return 1;
        DontArchiveSubtree(burning);
        PutInSlot(kLeft, burning, inventory.IsIn(burning, 1) ? 1 : 0);
        SetTorchAni(1, 1);
        // Initialised after the torch is in the slot, so that the position passed is the one in
        // the hand.
        if (oCAIVobMove* move = burning->GetAIVobMove())
            move->Init(burning, this, burning->GetPositionWorld(), 0, 0, nullptr);
        // Gives up the reference from CreateItem once the torch is in the hand.
        burning->Release();
    }
    return 1;
}

// Speed for a distance at an angle in degrees, sqrt(d * 981 / sin 2a) scaled by 0.9. For 1000 at
// 45 degrees the sine is 1 and the result about 891. A negative distance counts as 0.
float oCNpc::GetThrowSpeed(float distance, float angle) {
    // at 0 and 90 degrees and beyond no throw reaches the distance
    angle = std::clamp(angle, 1.0f, 89.0f);
    const float s = std::sin(2.0f * angle * 0.017453292f);
    return std::sqrt(std::max(0.0f, distance) * 981.0f / s) * 0.9f;
}

int oCNpc::HasArrowInHand() {
    oCItem* item = GetSlotItem(kRight);
    // An unknown script name can give a negative index. The test on the instance keeps an item
    // without one from matching it.
    return item && item->GetInstance() >= 0 && item->GetInstance() == parser.GetIndex(zSTRING("ARROW")) ? 1
                                                                                                        : 0;
}

int oCNpc::HasBoltInHand() {
    // Bolts are looked for in the left hand, arrows in the right.
    oCItem* item = GetSlotItem(kLeft);
    return item && item->GetInstance() >= 0 && item->GetInstance() == parser.GetIndex(zSTRING("BOLT")) ? 1
                                                                                                       : 0;
}

int oCNpc::HasArrowInInv() {
    return IsInInv(zSTRING("ARROW"), 1) ? 1 : 0;
}

int oCNpc::HasBoltInInv() {
    return IsInInv(zSTRING("BOLT"), 1) ? 1 : 0;
}

// Looks in both hands first, since munition already drawn counts too, and then in the inventory.
// Only when all fail, and only for the player, is a script call queued to report it.
int oCNpc::IsMunitionAvailable(oCItem* weapon) {
    if (!weapon) return 0;
    if (weapon->HasFlag(0x2000000)) return 1;
    for (const zSTRING* hand : {&kRight, &kLeft})
        if (oCVob* vob = GetSlotVob(*hand); vob && vob->GetInstance() == weapon->munition) return 1;
    if (inventory.IsIn(weapon->munition, 1)) return 1;
    if (IsSelfPlayer()) {
        // The -1 is the function index: it is negative, so EV_CallScript calls the function by its
        // name.
        auto* msg = new oCMsgManipulate(oCMsgManipulate::EV_CALLSCRIPT, zSTRING("PLAYER_RANGED_NO_AMMO"), -1);
        GetEM()->OnMessage(msg, this);
    }
    return 0;
}

// ---- texts ----------------------------------------------------------------------------------

void oCNpc::GetTalentInfo(int talent, zSTRING& name, zSTRING& description, zSTRING& skills) {
    name = ScriptText("TXT_TALENTS", talent);
    description = ScriptText("TXT_TALENTS_DESC", talent);
    skills = ScriptText("TXT_TALENTS_SKILLS", talent);
}

void oCNpc::GetSpellInfo(int spell, zSTRING& name, zSTRING& description) {
    name = ScriptText("TXT_SPELLS", spell);
    description = ScriptText("TXT_SPELLS_DESC", spell);
}

void oCNpc::GetAttribInfo(int index, zSTRING& name, zSTRING& description) {
    // Attributes have only a description, so the name comes back empty.
    name.Clear();
    description = ScriptText("TXT_ATTRIBUTE_DESC", index);
}

// ---- spells ---------------------------------------------------------------------------------

void oCNpc::LearnSpell(int spell) {
    // Spells 0 to 7 are kept as one bit each in an 8-bit field, so spell 3 sets the value 8.
    // Higher numbers do not fit and are ignored, as are spells already known.
    if (spell < 0 || spell > 7 || HasSpell(spell)) return;
    CreateSpell(spell);
    spells = static_cast<std::int8_t>(spells | (1 << spell));
}

int oCNpc::HasSpell(int spell) {
    // The field is signed, and with spell 7 learned it is negative. Going through the unsigned
    // type keeps the sign bits out of the test.
    return spell >= 0 && spell <= 7 && (static_cast<std::uint8_t>(spells) & (1u << spell)) ? 1 : 0;
}

void oCNpc::DestroySpell(int spell) {
    if (HasSpell(spell)) spells = static_cast<std::int8_t>(spells & ~(1 << spell));
}

void oCNpc::InsertActiveSpell(oCSpell* spell) {
    if (!spell) return;
    // The list owns one reference to each spell in it, which RemoveActiveSpell gives back.
    spell->AddRef();
    activeSpells.Insert(spell);
}

void oCNpc::RemoveActiveSpell(oCSpell* spell) {
    // A spell that is not in the list has no reference from it to release, so this test also makes
    // a second removal harmless.
    if (!spell || !activeSpells.IsInList(spell)) return;
    activeSpells.Remove(spell);
    spell->Release();
}

void oCNpc::RemoveActiveSpell(int spellNr) {
    // The index moves on only when a spell stays; after a removal the next one has taken its
    // place. All spells with this number are removed, not just the first.
    for (int i = 0; oCSpell* spell = activeSpells.Get(i);) {
        if (spell->GetSpellID() == spellNr)
            RemoveActiveSpell(spell);
        else
            ++i;
    }
}

// Returns 1 as soon as a finished spell asks for its caster to be deleted. The remaining spells
// are not stepped then, and the caller must expect the character to go.
int oCNpc::DoActiveSpells() {
    for (int i = 0; oCSpell* spell = activeSpells.Get(i);) {
        spell->DoTimedEffect();
        if (!spell->CanBeDeleted()) {
            ++i;
            continue;
        }
        // Asked before the removal, which may release the last reference to the spell.
        const int deleteCaster = spell->DeleteCaster();
        RemoveActiveSpell(spell);
        if (deleteCaster) return 1;
    }
    return 0;
}

void oCNpc::KillActiveSpells() {
    // Each pass removes the first entry, so the loop ends with an empty list.
    while (oCSpell* spell = activeSpells.Get(0))
        RemoveActiveSpell(spell);
}

oCSpell* oCNpc::IsSpellActive(int spellNr) {
    for (int i = 0; oCSpell* spell = activeSpells.Get(i); ++i)
        if (spell->GetSpellID() == spellNr) return spell;
    return nullptr;
}

int oCNpc::HasMagic() {
    return spellBook && spellBook->GetNoOfSpells() > 0 ? 1 : 0;
}

int oCNpc::GetNumberOfSpells() {
    return spellBook ? spellBook->GetNoOfSpells() : 0;
}

namespace {
// Null unless the character is in magic mode and has a spell book. The getters below turn that
// into -1, and the setter does nothing.
oCSpell* SelectedSpell(oCNpc* npc) {
    return npc->GetWeaponMode() == NPC_WEAPON_MAG && npc->spellBook ? npc->spellBook->GetSelectedSpell()
                                                                    : nullptr;
}
} // namespace

void oCNpc::SetActiveSpellInfo(int value) {
    if (oCSpell* spell = SelectedSpell(this)) spell->SetSpellInfo(value);
}

int oCNpc::GetActiveSpellNr() {
    oCSpell* spell = SelectedSpell(this);
    return spell ? spell->GetSpellID() : -1;
}

int oCNpc::GetActiveSpellCategory() {
    oCSpell* spell = SelectedSpell(this);
    return spell ? spell->GetCategory() : -1;
}

int oCNpc::GetActiveSpellLevel() {
    oCSpell* spell = SelectedSpell(this);
    return spell ? spell->GetLevel() : -1;
}

void oCNpc::CopyTransformSpellInvariantValuesTo(oCNpc* other) {
    if (!other) return;
    other->level = level;
    other->lp = lp;
    other->xp = xp;
    other->xpnl = xpnl;
    other->CheckModelOverlays();
    // a source without maximum hit points has no share to pass on
    if (attribute[NPC_ATR_HITPOINTSMAX] != 0) {
        // The share of hit points is passed on, not the number: 50 of 200 gives 0.25, and a target
        // with a maximum of 80 ends at 20. The casts avoid an integer division, and the result is
        // cut to a whole number.
        const float share = static_cast<float>(attribute[NPC_ATR_HITPOINTS]) /
                            static_cast<float>(attribute[NPC_ATR_HITPOINTSMAX]);
        other->attribute[NPC_ATR_HITPOINTS] =
            static_cast<int>(share * static_cast<float>(other->attribute[NPC_ATR_HITPOINTSMAX]));
    }
    // Checked again because the hit points of the target have changed since the first time.
    other->CheckModelOverlays();
    zCModel* mine = GetModel();
    zCModel* theirs = other->GetModel();
    if (mine && theirs) theirs->timeScale = mine->timeScale;
}

// ---- screens --------------------------------------------------------------------------------

void oCNpc::OpenScreen_Status() {
    oTNpcStatusInfo info;
    // Each row names the attribute described, the one shown as value and the one shown as maximum.
    // Strength and dexterity have no separate maximum, so they name themselves twice.
    const struct {
        int index, value, maxValue, type;
    } rows[4] = {{NPC_ATR_STRENGTH, NPC_ATR_STRENGTH, NPC_ATR_STRENGTH, 3},
                 {NPC_ATR_DEXTERITY, NPC_ATR_DEXTERITY, NPC_ATR_DEXTERITY, 1},
                 {NPC_ATR_MANA, NPC_ATR_MANA, NPC_ATR_MANAMAX, 2},
                 {NPC_ATR_HITPOINTS, NPC_ATR_HITPOINTS, NPC_ATR_HITPOINTSMAX, 0}};
    for (int i = 0; i < 4; ++i) {
        oTNpcStatusInfo::Attribute& a = info.attributes[i];
        a.index = rows[i].index;
        a.value = attribute[rows[i].value];
        a.maxValue = attribute[rows[i].maxValue];
        a.type = rows[i].type;
        zSTRING unused;
        GetAttribInfo(rows[i].index, unused, a.description);
    }
    info.level = level, info.xp = xp, info.xpNextLevel = xpnl, info.learnPoints = lp;
    // GetProtectionByType gets a damage type as a bit, so each damage index is shifted into a
    // mask.
    const int types[4] = {1 << oEDamageIndex_Blunt, 1 << oEDamageIndex_Point, 1 << oEDamageIndex_Fire,
                          1 << oEDamageIndex_Magic};
    for (int i = 0; i < 4; ++i)
        info.protections[i] = GetProtectionByType(types[i]);
    // Talents count from 1 and the rows from 0, hence t - 1. A talent the character lacks still
    // gets its texts, while skill and value stay as they were initialised.
    for (int t = 1; t < NPC_TAL_MAX; ++t) {
        oTNpcStatusInfo::Talent& row = info.talents[t - 1];
        GetTalentInfo(t, row.name, row.description, row.skills);
        if (oCNpcTalent* talent = GetTalent(t, 0)) {
            row.skill = talent->GetTalentSkill();
            const int nr = talent->GetTalentNr();
            // For talent numbers 1 to 4 the value shown is the hit chance of the character, for
            // the others the value stored in the talent.
            row.value = nr >= 1 && nr <= 4 ? hitChance[nr] : talent->GetTalentValue();
        }
    }
    info.name = GetName(0);
    info.guild = GetGuildName();
    oServices::Session().ShowStatus(this, info);
}

void oCNpc::OpenScreen_Log() {
    int day = 0, hour = 0, minute = 0;
    oServices::Session().GetTime(day, hour, minute);
    // Days count from 0 inside the game and from 1 on the screen: day 0 is shown as "1.".
    const zSTRING dayText = zSTRING(day + 1) + ".";
    // Minutes below 10 get a leading zero, so 8 hours 5 minutes reads "8:05"; hours are not
    // padded.
    const zSTRING timeText = zSTRING(hour) + ":" + (minute < 10 ? "0" : "") + zSTRING(minute);
    oServices::Session().ShowLog(this, dayText, timeText);
}

void oCNpc::OpenScreen_Map() {
    // The weapon is put away and the character made to stand before the map opens.
    SetWeaponMode2(NPC_WEAPON_NONE);
    if (anictrl) anictrl->StartStandAni();
    oServices::Session().ShowMap(this);
}


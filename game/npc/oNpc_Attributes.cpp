// Characters: attributes, hit chances, protections and damages, attitudes, guilds, the mad
// state, talents and the use conditions of items.

#include "game/npc/oNpc.h"

#include "engine/base/zError.h"
#include "engine/base/zArchiver.h"
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "game/services/oLifeService.h"
#include "game/services/oSessionService.h"
#include "engine/sound/base/zMusic.h"
#include "engine/world/zEventMan.h"
#include "game/npc/oNpcMessage.h"

#include <algorithm>
#include <climits>

namespace {

// Guards the fixed-size tables below: size itself is already out, so with a size of 5 the indexes
// 0 to 4 pass.
bool ValidIndex(int index, int size) {
    return index >= 0 && index < size;
}

// The protection or damage of the lowest set type bit among bits 0 to 7.
int ByType(const int* values, int typeBits) {
    // The lowest type wins and the rest are ignored: for type bits 6 (bits 1 and 2) the result is
    // values[1]. Without a known bit the result is 0.
    for (int i = 0; i < oEDamageIndex_MAX; ++i)
        if (typeBits & (1 << i)) return values[i];
    return 0;
}

// Adds up the values of all set type bits, where ByType stops at the first: for type bits 6 the
// result is values[1] + values[2].
int ByMode(const int* values, int typeBits) {
    int sum = 0;
    for (int i = 0; i < oEDamageIndex_MAX; ++i)
        if (typeBits & (1 << i)) sum += values[i];
    return sum;
}

// Items of a kind that does not stack that one call makes.
constexpr int kMaxItemsOneByOne = 1000;

// A guild table attitude; neutral without a table.
int GuildAttitude(int guild, int otherGuild) {
    int att = NPC_ATT_NEUTRAL;
    // The service's answer counts only when it reports success; otherwise att is disregarded and
    // neutral is returned.
    if (oServices::Life().GuildAttitude(guild, otherGuild, att)) return att;
    return NPC_ATT_NEUTRAL;
}

// The check of CheckAllCanUse is running; an inner call marks it as not yet clean.
bool s_checkingCanUse = false;
// Set by a nested call of CheckAllCanUse, so that the outer one makes another pass before it ends.
bool s_checkDirty = false;

} // namespace

// ---- attributes ----------------------------------------------------------------------------

int oCNpc::GetAttribute(int index) const {
    return ValidIndex(index, NPC_ATR_MAX) ? attribute[index] : 0;
}

// Writes the value as it is: the limits, god mode and the immortal flag are applied only in
// ChangeAttribute. The overlays are checked afterwards, when the new value can be seen.
void oCNpc::SetAttribute(int index, int value) {
    if (!ValidIndex(index, NPC_ATR_MAX)) return;
    attribute[index] = value;
    CheckModelOverlays();
}

void oCNpc::ChangeAttribute(int index, int delta) {
    if (!ValidIndex(index, NPC_ATR_MAX)) return;
    // God mode drops losses for the player in every attribute, not just hit points; gains still go
    // through.
    if (delta < 0 && IsAPlayer() && godmode) return;
    if (delta == 0) return;
    // An immortal character's hit points move in neither direction, except by a delta of exactly
    // -999, which passes this check.
    if (index == NPC_ATR_HITPOINTS && HasFlag(NPC_FLAG_IMMORTAL) && delta != -999) return;
    // a mod's delta may take the sum past the int range: it stays at the range's top
    const long long sum = static_cast<long long>(attribute[index]) + delta;
    // The result never drops below 0: 30 hit points with a delta of -40 end at 0.
    int v = static_cast<int>(std::clamp<long long>(sum, 0, INT_MAX));
    // Mana and hit points are further capped by their maximum attribute: 30 hit points of at most
    // 50 with a delta of 40 give 70, stored as 50. The other attributes have no such cap.
    if (index == NPC_ATR_MANA) v = std::min(v, attribute[NPC_ATR_MANAMAX]);
    if (index == NPC_ATR_HITPOINTS) v = std::min(v, attribute[NPC_ATR_HITPOINTSMAX]);
    attribute[index] = v;
    CheckModelOverlays();
}

int oCNpc::GetHitChance(int index) const {
    return ValidIndex(index, 5) ? hitChance[index] : 0;
}

// An index outside 0 to 4 is ignored without a message. The value is stored without a range check,
// so callers must pass a sensible one.
void oCNpc::SetHitChance(int index, int value) {
    if (ValidIndex(index, 5)) hitChance[index] = value;
}

// ---- protections and damages ------------------------------------------------------------------

int oCNpc::GetProtectionByIndex(int index) const {
    return ValidIndex(index, oEDamageIndex_MAX) ? protection[index] : 0;
}

void oCNpc::SetProtectionByIndex(int index, int value) {
    if (ValidIndex(index, oEDamageIndex_MAX)) protection[index] = value;
}

int oCNpc::GetProtectionByType(int typeBits) const {
    return ByType(protection, typeBits);
}

int oCNpc::GetProtectionByMode(int typeBits) const {
    return ByMode(protection, typeBits);
}

// The mask 0xFF selects damage types 0 to 7, so this is the sum over the whole table.
int oCNpc::GetFullProtection() const {
    return ByMode(protection, 0xFF);
}

int oCNpc::GetDamageByIndex(int index) const {
    return ValidIndex(index, oEDamageIndex_MAX) ? damage[index] : 0;
}

int oCNpc::GetDamageByType(int typeBits) const {
    return ByType(damage, typeBits);
}

int oCNpc::GetDamageByMode(int typeBits) const {
    return ByMode(damage, typeBits);
}

int oCNpc::GetFullDamage() const {
    return ByMode(damage, 0xFF);
}

void oCNpc::SetDamages(const int* damages) {
    // A null pointer leaves the old damages in place. Otherwise the array must hold
    // oEDamageIndex_MAX values, since that many are copied.
    if (!damages) return;
    std::copy(damages, damages + oEDamageIndex_MAX, damage);
}

// ---- attitudes and guilds ---------------------------------------------------------------------

int oCNpc::GetAttitude(oCNpc* other) {
    if (!other) return NPC_ATT_NEUTRAL;
    // Towards the player the character's own attitude counts, and the temporary one takes
    // precedence while it differs from the permanent one.
    if (other->IsAPlayer()) return tmpAttitude != attitude ? tmpAttitude : attitude;
    // Between other characters the guild table decides. This side is looked up by its true guild,
    // the other side by the guild it currently shows in its guild field.
    return GuildAttitude(trueGuild, other->guild);
}

// Like GetAttitude, but leaves the temporary attitude out: towards the player only the permanent
// one counts.
int oCNpc::GetPermAttitude(oCNpc* other) {
    if (!other) return NPC_ATT_NEUTRAL;
    if (other->IsAPlayer()) return attitude;
    return GuildAttitude(trueGuild, other->guild);
}

// The stored attitude is kept within 0 to 4. The temporary attitude is not touched, so when the
// two then differ, GetAttitude still gives the temporary one until CheckAngryTime brings it into
// line.
void oCNpc::SetAttitude(int value) {
    attitude = value;
    csEnabled = value != 0 ? 1 : 0;
    attitude = std::clamp(attitude, 0, 4);
}

void oCNpc::SetTmpAttitude(int value) {
    tmpAttitude = value;
    csEnabled = value != 0 ? 1 : 0;
    tmpAttitude = std::clamp(tmpAttitude, 0, 4);
}

// Lets a temporary attitude run out. It has to be called once per frame, since each call takes one
// frame's time off the timer.
void oCNpc::CheckAngryTime() {
    if (tmpAttitude == attitude) return;
    // A timer of 0 means that no countdown is running, so the first call after the attitudes part
    // starts one.
    if (attTimer == 0) attTimer = NPC_ANGRY_TIME;
    attTimer -= ztimer.frameTimeFloat;
    if (attTimer <= 0) {
        // The temporary attitude becomes equal to the permanent one, which makes later calls
        // return at once. The timer goes back to 0 so that the next anger gets its full time.
        SetTmpAttitude(attitude);
        attTimer = 0;
    }
}

int oCNpc::IsGuildFriendly(int otherGuild) {
    return GuildAttitude(trueGuild, otherGuild) == NPC_ATT_FRIENDLY;
}

int oCNpc::GetGuildAttitude(int otherGuild) {
    return GuildAttitude(trueGuild, otherGuild);
}

// ---- the mad state ----------------------------------------------------------------------------

void oCNpc::SetToMad(float time) {
    // The time is stored before the checks, so a character who is already mad gets the new
    // duration without a second overlay. Fractions are cut off: 7.9 becomes 7.
    madTime = static_cast<std::int8_t>(static_cast<int>(time));
    if (!anictrl || !anictrl->IsStanding() || mad) return;
    zSTRING overlay("_mad");
    if (!GetOverlay(overlay)) return;
    ApplyOverlay(overlay);
    // The animations are looked up again after the overlay is in place; done earlier, they would
    // still be those without it.
    anictrl->InitAnimations();
    mad = 1;
}

void oCNpc::HealFromMad() {
    // Undoes SetToMad in the same order, overlay first and then animations. Without the overlay it
    // returns early and the character stays mad.
    if (!mad) return;
    zSTRING overlay("_mad");
    if (!GetOverlay(overlay)) return;
    RemoveOverlay(overlay);
    if (anictrl) anictrl->InitAnimations();
    mad = 0;
    madTime = 0;
}

// ---- items ------------------------------------------------------------------------------------

void oCNpc::CreateItems(int instance, int amount) {
    oCSessionService& session = oServices::Session();
    auto putIn = [this](oCItem* item) { PutInInv(item); };
    // The first item is made before the amount is considered, because only the item can tell
    // whether its kind stacks.
    oCItem* item = session.CreateItem(instance);
    if (!item) return;
    if (item->MultiSlot()) {
        // One stacking item stands for the whole amount, so no limit is needed here. The amount is
        // set before the item goes into the inventory.
        item->amount = amount;
        putIn(item);
        item->Release();
        return;
    }
    // a kind that does not stack is made one at a time: an amount by the million would hang the game
    if (amount > kMaxItemsOneByOne) {
        zERR_WARNING("U: NPC: CreateItems: " + zSTRING(amount) + " items of " + item->GetInstanceName() +
                     " made one by one are cut to " + zSTRING(kMaxItemsOneByOne));
        amount = kMaxItemsOneByOne;
    }
    putIn(item);
    // Gives up the reference that came with the creation; from here on the inventory has to hold
    // the item.
    item->Release();
    // Counts from 1 because the first item is already in: an amount of 3 makes two more.
    for (int i = 1; i < amount; ++i) {
        oCItem* more = session.CreateItem(instance);
        if (!more) return;
        putIn(more);
        more->Release();
    }
}

// ---- talents ----------------------------------------------------------------------------------

namespace {

// Reports a bad talent index; true when the index is usable.
bool TalentIndexOk(int index, int size) {
    // NPC_TAL_MAX itself passes this check and is reported as an overrun below, along with indexes
    // past the end of the list.
    if (index < 0 || index > NPC_TAL_MAX) {
        zERR_FAULT("U: NPC: TalentIndex invalid");
        return false;
    }
    if (index == NPC_TAL_MAX || index >= size) {
        zERR_FAULT("U: NPC: TalentList overrun");
        return false;
    }
    return true;
}

} // namespace

// A talent entry is made only on demand, with value and skill 0. Callers that pass 0 for create
// must expect null for a talent never set, as for a bad index.
oCNpcTalent* oCNpc::GetTalent(int index, int create) {
    if (!TalentIndexOk(index, talents.GetNum())) return nullptr;
    if (!talents[index] && create) talents[index] = new oCNpcTalent(index, 0, 0);
    return talents[index];
}

// Tells two cases apart: -1 for an unusable index, 0 for a talent that has no entry yet. Reading
// never creates an entry.
int oCNpc::GetTalentValue(int index) {
    if (!TalentIndexOk(index, talents.GetNum())) return -1;
    return talents[index] ? talents[index]->GetTalentValue() : 0;
}

void oCNpc::SetTalentValue(int index, int value) {
    if (oCNpcTalent* t = GetTalent(index, 1)) t->SetTalentValue(value);
}

int oCNpc::GetTalentSkill(int index) {
    if (!TalentIndexOk(index, talents.GetNum())) return -1;
    return talents[index] ? talents[index]->GetTalentSkill() : 0;
}

void oCNpc::SetTalentSkill(int index, int skill) {
    oCNpcTalent* t = GetTalent(index, 1);
    if (!t) return;
    // The old skill is read before it is overwritten, since the effects depend on the direction of
    // the change. Setting the same skill again has no effects, so overlays and fall height are not
    // applied twice.
    const int old = t->GetTalentSkill();
    t->SetTalentSkill(skill);
    if (skill != old) ApplyTalentEffects(index, old, skill);
}

void oCNpc::ApplyTalentEffects(int talent, int oldSkill, int newSkill) {
    if (newSkill > oldSkill) {
        if (talent >= NPC_TAL_1H && talent <= NPC_TAL_CROSSBOW) {
            // Maps the talent to a weapon mode by its distance from NPC_TAL_1H, so the talents up
            // to NPC_TAL_CROSSBOW and the weapon modes from NPC_WEAPON_1HS must stay in the same
            // order.
            const int mode = NPC_WEAPON_1HS + (talent - NPC_TAL_1H);
            const bool inStartup = oServices::Session().InScriptStartup();
            // During script startup the overlays are applied only if the option allows it, which
            // is its default; without options they are left out. Outside startup they are always
            // applied.
            const bool overlays =
                !inStartup || (zoptions && zoptions->ReadBool("ENGINE", "zCacheInAllNSCAtNewGame", 1));
            if (overlays) {
                zCModel* model = GetModel();
                const zSTRING proto = model && !model->modelProtoList.IsEmpty()
                                          ? model->modelProtoList[0]->GetModelProtoName()
                                          : zSTRING("HUMANS");
                // The overlay name is built from the base model, the weapon and the skill. With
                // the fallback model and skill 2, the name starts with HUMANS_ and ends in T2.MDS,
                // and the one ending in T1.MDS is removed first.
                const zSTRING stem = proto + "_" + oCAniCtrl_Human::GetWeaponHitString(mode) + "T";
                if (newSkill >= 2) RemoveOverlay(stem + zSTRING(newSkill - 1) + ".MDS");
                ApplyOverlay(stem + zSTRING(newSkill) + ".MDS");
            }
            if (anictrl) {
                anictrl->InitFightAnis(mode);
                // The running fight animations change only if this weapon mode is the one in use;
                // other modes pick up the new set when they are next selected.
                if (mode == fightMode) anictrl->SetFightAnis(mode);
            }
        } else if (talent == NPC_TAL_ACROBAT) {
            ApplyOverlay(zSTRING("HUMANS_ACROBATIC.MDS"));
            if (anictrl) anictrl->InitAnimations();
            // Doubling on a gain is paired with the halving on a loss below; change one and the
            // other must follow, or the fall height drifts.
            fallDownHeight *= 2;
        }
        if (IsAPlayer() && zmusic) zmusic->PlayJingleByScript(zSTRING("JINGLELEARNTALENT"));
    } else if (talent == NPC_TAL_ACROBAT) {
        RemoveOverlay(zSTRING("HUMANS_ACROBATIC.MDS"));
        if (anictrl) anictrl->InitAnimations();
        fallDownHeight /= 2;
    }
}

void oCNpcTalent::Archive(zCArchiver& arc) {
    arc.WriteInt("talent", m_talent);
    arc.WriteInt("value", m_value);
    arc.WriteInt("skill", m_skill);
}

// Reads the fields under the same names and in the same order as Archive writes them; keep both
// methods in step.
void oCNpcTalent::Unarchive(zCArchiver& arc) {
    m_talent = arc.ReadInt("talent");
    m_value = arc.ReadInt("value");
    m_skill = arc.ReadInt("skill");
}

// ---- use conditions ---------------------------------------------------------------------------

int oCNpc::CanUse(oCItem* item) {
    if (!item) return 0;
    const int isPlayer = IsAPlayer() ? 1 : 0;
    const int skill = GetTalentSkill(NPC_TAL_MAGE);
    if (skill < item->magCircle) {
        // The script instances are set before the call so that the script function works on this
        // character and this item.
        parser.SetInstance(zSTRING("SELF"), this);
        parser.SetInstance(zSTRING("ITEM"), item);
        parser.CallFunc(zSTRING("G_CANNOTCAST"), isPlayer, item->magCircle, skill);
        return 0;
    }
    for (int i = 0; i < 3; ++i) {
        const int atr = item->condAtr[i];
        // an index outside the attributes is no condition, as one of 0 or less
        if (atr <= 0 || atr >= NPC_ATR_MAX) continue;
        // Reaching the value is enough: with a condition of 50, an attribute of 49 fails and 50
        // passes.
        if (attribute[atr] < item->condValue[i]) {
            parser.SetInstance(zSTRING("SELF"), this);
            parser.SetInstance(zSTRING("ITEM"), item);
            parser.CallFunc(zSTRING("G_CANNOTUSE"), isPlayer, atr, item->condValue[i]);
            return 0;
        }
    }
    return 1;
}

void oCNpc::DisplayCannotUse() {
    GetEM()->OnMessage(new oCMsgConversation(oCMsgConversation::EV_OUTPUTSVM, zSTRING("$SC_CANTUSEITEM")), this);
}

// Takes off active items whose conditions no longer hold, and repeats until a pass removes
// nothing, because losing one item can lower an attribute another one needs. A nested call only
// leaves a mark and returns.
void oCNpc::CheckAllCanUse() {
    if (s_checkingCanUse) {
        s_checkDirty = true;
        return;
    }
    s_checkingCanUse = true;
    auto takeOff = [this](oCItem* item) {
        if (!item || !item->HasFlag(ITM_FLAG_ACTIVE) || CanUse(item)) return false;
        // The extra reference keeps the item alive through the unequipping, as its flag is still
        // read afterwards.
        item->AddRef();
        UnequipItem(item);
        // an item that stays equipped would make the check run for ever
        const bool off = !item->HasFlag(ITM_FLAG_ACTIVE);
        item->Release();
        if (off) DisplayCannotUse();
        return off;
    };
    bool again = true;
    while (again) {
        // Cleared at the start of each pass, so only nested calls made during this pass ask for
        // another one.
        s_checkDirty = false;
        bool took = false;
        // Goes backwards and tests the index again, because unequipping may shorten the slot list
        // during the loop.
        for (int i = invSlots.GetNum() - 1; i >= 0; --i)
            if (i < invSlots.GetNum() && takeOff(dynamic_cast<oCItem*>(invSlots[i]->vob))) took = true;
        // Works on a copy, since unequipping may change the inventory list while it is walked. All
        // items are referenced before the first is taken off, so none of them can vanish midway.
        zCArray<oCItem*> items;
        inventory.GetList().ForEach([&items](oCItem* item) { items.InsertEnd(item); });
        for (oCItem* item : items)
            item->AddRef();
        for (oCItem* item : items)
            if (takeOff(item)) took = true;
        for (oCItem* item : items)
            item->Release();
        again = took || s_checkDirty;
    }
    s_checkingCanUse = false;
}

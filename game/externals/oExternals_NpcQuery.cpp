// The character query, inventory and attitude built-ins: they act on the character at once (only
// "AI_SetNpcsToState" queues). An invalid character or item changes nothing and gives the
// built-in's invalid value; every built-in takes all its arguments first.

#include "engine/base/zError.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "game/npc/control/oAIHuman.h"
#include "game/externals/oExternals.h"
#include "game/externals/oExternals_Builtins.h"
#include "game/items/oItem.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpcInventory.h"
#include "game/session/oGame.h"
#include "game/session/oWorld.h"

using namespace oExtArg;

namespace {

// Answers and carries out script calls about one or two characters: AI state, spells, weapons,
// talents, attitudes, inventory and ownership. Arguments come off the parser stack last first, so
// each function pops in the reverse of its row in kRows. Most queries run through OnNpc or
// OnTwoNpcs, which pop the characters, test them and push the result in one place. The three
// built-ins that clear items out of an inventory pass them to Consume, between SaveScriptInstances
// and RestoreScriptInstances.
constexpr int kItemFlagMelee = 0x2;
constexpr int kItemFlagRanged = 0x4;
constexpr int kItemFlagMission = 0x1000;
constexpr int kItemFlagStack = 0x200000;
constexpr int kItemFlagEquipped = 0x40000000;

// Each call pops one more argument, so where two characters are needed the order of the calls
// decides which is which. The result may be null and has to be tested.
oCNpc* Npc(const char* name) {
    return PopNpcParam(zSTRING(name), 1);
}

oCItem* Item(const char* name) {
    return PopItemParam(zSTRING(name), 1);
}

// Meant for error texts: an index that has no symbol still gives printable text instead of
// stopping the report.
zSTRING InstanceName(int instance) {
    return SymbolNameOr(parser.GetSymbol(instance), "[UNKNOWN]");
}

// The answer of a query on one character: invalid when the character is not valid.
template <class F> int OnNpc(const char* name, int invalid, F query) {
    // Further arguments declared after the character lie above it on the stack, so callers must
    // pop them before they come here. The query runs only with a non-null character and may use it
    // without a test.
    oCNpc* npc = Npc(name);
    Par()->SetReturn(npc ? query(npc) : invalid);
    return 0;
}

// The answer of a query on two characters (the second taken first).
template <class F> int OnTwoNpcs(const char* name, F query) {
    oCNpc* second = Npc(name);
    oCNpc* first = Npc(name);
    // Exactly one result is pushed on either path. A script cannot tell an invalid character from
    // a query that itself answers 0.
    Par()->SetReturn(first && second ? query(first, second) : 0);
    return 0;
}

} // namespace

namespace oExt {

// ---- AI states ----------------------------------------------------------------------------------

int Npc_IsInState() {
    const int func = PopInt(Par());
    return OnNpc("Npc_IsInState", 0, [&](oCNpc* npc) { return npc->IsAIState(func); });
}

int Npc_WasInState() {
    const int func = PopInt(Par());
    // Needs an exact match between the remembered state and the function index, whereas
    // Npc_IsInState leaves the comparison to the character.
    return OnNpc("Npc_WasInState", 0, [&](oCNpc* npc) { return npc->state.GetLastState() == func ? 1 : 0; });
}

int Npc_IsInRoutine() {
    const int func = PopInt(Par());
    return OnNpc("Npc_IsInRoutine", 0,
                 [&](oCNpc* npc) { return npc->state.GetLastRoutineState() == func ? 1 : 0; });
}

int AI_SetNpcsToState() {
    zCParser* par = Par();
    const int radius = PopInt(par);
    const int func = PopInt(par);
    oCNpc* npc = Npc("AI_SetNpcsToState");
    if (!npc) return 0;
    // Created only once the character is known to be valid, so the early return above leaves no
    // message behind.
    auto* msg = new oCMsgState(oCMsgState::EV_SETNPCSTOSTATE, func);
    // The radius travels in the message's minute field; a handler of this message has to read it
    // from there.
    msg->minute = radius;
    QueueOnNpc(npc, msg);
    return 0;
}

int Npc_PerceiveAll() {
    if (oCNpc* npc = Npc("Npc_PerceiveAll")) npc->PerceiveAll();
    return 0;
}

// ---- spells ---------------------------------------------------------------------------------------

int Npc_GetActiveSpell() {
    return OnNpc("Npc_GetActiveSpell", 0, [](oCNpc* npc) { return npc->GetActiveSpellNr(); });
}

int Npc_GetActiveSpellCat() {
    return OnNpc("Npc_GetActiveSpellCat", 0, [](oCNpc* npc) { return npc->GetActiveSpellCategory(); });
}

int Npc_GetActiveSpellLevel() {
    return OnNpc("Npc_GetActiveSpellLevel", 0, [](oCNpc* npc) { return npc->GetActiveSpellLevel(); });
}

// Registered with a result that nothing computes: it gives 0.
int Npc_SetActiveSpellInfo() {
    const int value = PopInt(Par());
    return OnNpc("Npc_SetActiveSpellInfo", 0, [&](oCNpc* npc) {
        npc->SetActiveSpellInfo(value);
        return 0;
    });
}

int Npc_LearnSpell() {
    const int spell = PopInt(Par());
    if (oCNpc* npc = Npc("Npc_LearnSpell")) npc->LearnSpell(spell);
    return 0;
}

// ---- fight mode and weapons ------------------------------------------------------------------------

int Npc_IsInFightMode() {
    const int mode = PopInt(Par());
    return OnNpc("Npc_IsInFightMode", 0, [&](oCNpc* npc) { return npc->IsInFightMode_S(mode); });
}

int Npc_IsAiming() {
    // The direction matters: the first script argument is the one aiming, the second the one aimed
    // at.
    return OnTwoNpcs("Npc_IsAiming", [](oCNpc* aimer, oCNpc* target) { return aimer->IsAiming_S(target); });
}

int Npc_HasRangedWeaponWithAmmo() {
    return OnNpc("Npc_HasRangedWeaponWithAmmo", 0, [](oCNpc* npc) { return npc->HasRangedWeaponAndAmmo(); });
}

int Npc_HasEquippedWeapon() {
    return OnNpc("Npc_HasEquippedWeapon", 0, [](oCNpc* npc) {
        // The || binds tighter than the ?:, so either weapon gives 1, and the ranged one is looked
        // up only when no melee weapon is equipped.
        return npc->GetEquippedMeleeWeapon() || npc->GetEquippedRangedWeapon() ? 1 : 0;
    });
}

int Npc_HasEquippedMeleeWeapon() {
    return OnNpc("Npc_HasEquippedMeleeWeapon", 0, [](oCNpc* npc) { return npc->GetEquippedMeleeWeapon() ? 1 : 0; });
}

int Npc_HasEquippedRangedWeapon() {
    return OnNpc("Npc_HasEquippedRangedWeapon", 0,
                 [](oCNpc* npc) { return npc->GetEquippedRangedWeapon() ? 1 : 0; });
}

int Npc_HasEquippedArmor() {
    return OnNpc("Npc_HasEquippedArmor", 0, [](oCNpc* npc) { return npc->GetEquippedArmor() ? 1 : 0; });
}

int Npc_HasReadiedWeapon() {
    return OnNpc("Npc_HasReadiedWeapon", 0, [](oCNpc* npc) { return npc->GetWeapon() ? 1 : 0; });
}

int Npc_HasReadiedMeleeWeapon() {
    return OnNpc("Npc_HasReadiedMeleeWeapon", 0, [](oCNpc* npc) {
        oCItem* weapon = npc->GetWeapon();
        // With no weapon readied the pointer is null, so it is tested before the flag is read. A
        // readied ranged weapon without the melee flag gives 0 here, although Npc_HasReadiedWeapon
        // gives 1.
        return weapon && weapon->HasFlag(kItemFlagMelee) ? 1 : 0;
    });
}

int Npc_HasReadiedRangedWeapon() {
    return OnNpc("Npc_HasReadiedRangedWeapon", 0, [](oCNpc* npc) {
        oCItem* weapon = npc->GetWeapon();
        return weapon && weapon->HasFlag(kItemFlagRanged) ? 1 : 0;
    });
}

// Puts the character into fist mode and then takes whatever its right hand holds out of the slot,
// the inventory and the game world. An empty hand ends the work after the mode change.
int Npc_SetToFistMode() {
    oCNpc* npc = Npc("Npc_SetToFistMode");
    if (!npc) return 0;
    npc->SetWeaponMode(NPC_WEAPON_FIST);
    const zSTRING hand(NPC_NODE_RIGHTHAND);
    oCItem* held = npc->GetSlotItem(hand);
    if (!held) return 0;
    // This extra reference keeps the item alive while the slot and the inventory let go of it;
    // without it the pointer could dangle before the calls below use it.
    held->AddRef();
    npc->RemoveFromSlot(hand, 0);
    oCItem* out = npc->RemoveFromInv(held, 1);
    // RemoveFromInv may give back nothing, for example when the held item was not in the
    // inventory; then the item from the hand is taken out of the world itself.
    oCItemContainer::TakeFromGameWorld(out ? out : held);
    // Balances the AddRef above and may destroy the item, so held must not be used after this.
    held->Release();
    return 0;
}

// Creates an item of the given instance, stores it in the inventory, places it in the right hand
// and then switches to the one-handed mode.
int Npc_SetToFightMode() {
    const int instance = PopInt(Par());
    oCNpc* npc = Npc("Npc_SetToFightMode");
    if (!npc) return 0;
    const zSTRING hand(NPC_NODE_RIGHTHAND);
    // An occupied hand ends the call before anything is created, and the weapon mode stays as it
    // was too.
    if (npc->GetSlotItem(hand)) return 0;
    oCItem* weapon = CreateItem(instance);
    if (!weapon) {
        ReportParamError("Npc_SetToFightMode(): item could not be created for fight mode. illegal item: " +
                             InstanceName(instance),
                         1);
        return 0;
    }
    oCItem* inInv = npc->PutInInv(weapon);
    // The object that the inventory returned is preferred for the slot, so hand and inventory
    // refer to the same item; the new one serves only when nothing came back.
    npc->PutInSlot(hand, inInv ? inInv : weapon, 1);
    npc->SetWeaponMode(NPC_WEAPON_1HS);
    // Drops the reference held since creation. It comes last because the slot call may still need
    // the pointer.
    weapon->Release();
    return 0;
}

// Makes up to three tests, and the first that finds something in the way decides: an obstacle
// reported by the probe, a character it hit, and, for a character with human AI, too little room
// to move forward.
int Npc_IsWayBlocked() {
    return OnNpc("Npc_IsWayBlocked", 0, [](oCNpc* npc) {
        zCModel* model = npc->GetModel();
        float length = 100.0f;
        if (model) {
            const zTBBox3D box = model->GetBBox3D();
            // Half the depth of the bounding box is added so that longer bodies probe farther
            // ahead. A box from -40 to 40 along z gives 100 + 80 * 0.5 = 140 units; without a
            // model the length stays 100.
            length += (box.maxs[2] - box.mins[2]) * 0.5f;
        }
        zCVob* hit = nullptr;
        zVEC3 normal;
        if (npc->RbtGetObstacle(npc->GetPositionWorld(), npc->GetAtVectorWorld() * length, hit, normal)) return 1;
        // The probe may have filled in hit even though it returned false; a character found that
        // way still counts as blocking.
        if (hit && oCVob::IsNpc(hit)) return 1;
        // The answer is inverted: enough space means 0, not blocked. Other kinds of AI skip this
        // test and fall through to 0.
        if (auto* ai = dynamic_cast<oCAIHuman*>(npc->GetAI())) return ai->CheckEnoughSpaceMoveForward(0) ? 0 : 1;
        return 0;
    });
}

// ---- talents -----------------------------------------------------------------------------------

int Npc_GetTalentSkill() {
    const int talent = PopInt(Par());
    return OnNpc("Npc_GetTalentSkill", 0, [&](oCNpc* npc) { return npc->GetTalentSkill(talent); });
}

int Npc_GetTalentValue() {
    const int talent = PopInt(Par());
    return OnNpc("Npc_GetTalentValue", 0, [&](oCNpc* npc) { return npc->GetTalentValue(talent); });
}

int Npc_SetTalentSkill() {
    zCParser* par = Par();
    // The value is declared last and so comes off first: for a script call with talent 3 and skill
    // 2, this pop gives 2 and the next gives 3. SetTalentSkill then takes them in the declared
    // order.
    const int skill = PopInt(par);
    const int talent = PopInt(par);
    if (oCNpc* npc = Npc("Npc_SetTalentSkill")) npc->SetTalentSkill(talent, skill);
    return 0;
}

int Npc_SetTalentValue() {
    zCParser* par = Par();
    const int value = PopInt(par);
    const int talent = PopInt(par);
    if (oCNpc* npc = Npc("Npc_SetTalentValue")) npc->SetTalentValue(talent, value);
    return 0;
}

// Has no effect beyond taking its two declared integers. The pops have to stay, because arguments
// left on the stack would be read by whatever pops next.
int Tal_Configure() {
    zCParser* par = Par();
    PopInt(par);
    PopInt(par);
    return 0;
}

// ---- attributes and attitudes ----------------------------------------------------------------------

int Npc_IsDead() {
    // The invalid value is 1 here, unlike the 0 of the other queries, so a script treats a
    // character that does not exist as dead.
    return OnNpc("Npc_IsDead", 1, [](oCNpc* npc) { return npc->IsDead(); });
}

int Npc_ChangeAttribute() {
    zCParser* par = Par();
    const int amount = PopInt(par);
    const int index = PopInt(par);
    if (oCNpc* npc = Npc("Npc_ChangeAttribute")) npc->ChangeAttribute(index, amount);
    return 0;
}

int Npc_SetAttitude() {
    const int attitude = PopInt(Par());
    if (oCNpc* npc = Npc("Npc_SetAttitude")) npc->SetAttitude(attitude);
    return 0;
}

int Npc_SetTempAttitude() {
    const int attitude = PopInt(Par());
    if (oCNpc* npc = Npc("Npc_SetTempAttitude")) npc->SetTmpAttitude(attitude);
    return 0;
}

int Npc_GetAttitude() {
    // Attitudes have a direction: this is how the first character regards the second, and swapping
    // the arguments may change the answer.
    return OnTwoNpcs("Npc_GetAttitude", [](oCNpc* a, oCNpc* b) { return a->GetAttitude(b); });
}

int Npc_GetPermAttitude() {
    return OnTwoNpcs("Npc_GetPermAttitude", [](oCNpc* a, oCNpc* b) { return a->GetPermAttitude(b); });
}

int Npc_GetGuildAttitude() {
    // The second character matters only through its true guild, so any two members of the same
    // guild get the same answer from the first.
    return OnTwoNpcs("Npc_GetGuildAttitude", [](oCNpc* a, oCNpc* b) { return a->GetGuildAttitude(b->GetTrueGuild()); });
}

int Npc_HasDetectedNpc() {
    return OnTwoNpcs("Npc_HasDetectedNpc", [](oCNpc* a, oCNpc* b) { return a->HasVobDetected(b); });
}

// ---- inventory -----------------------------------------------------------------------------------

int Npc_HasItems() {
    const int instance = PopInt(Par());
    // Gives the number held, not just yes or no: three pieces of the instance give 3, so scripts
    // can compare it with a required amount.
    return OnNpc("Npc_HasItems", 0, [&](oCNpc* npc) { return npc->inventory.GetAmount(instance); });
}

// Moves one piece of an instance from the giver, declared first, to the receiver, declared last.
// If the giver has none, nothing reaches the receiver and no result is pushed.
int Npc_GiveItem() {
    zCParser* par = Par();
    oCNpc* receiver = Npc("Npc_GiveItem");
    int instance = PopInt(par);
    oCNpc* giver = Npc("Npc_GiveItem");
    if (!giver || !receiver) return 0;
    zCPar_Symbol* sym = parser.GetSymbol(instance);
    // A script may pass the ITEM variable instead of an item's instance. The index then names the
    // variable itself, which no inventory item would match, so it has to be replaced before the
    // comparisons below.
    if (sym && sym->name == "ITEM" && sym->GetInstanceAdr()) {
        // the item bound to ITEM stands for its own instance
        auto* bound = dynamic_cast<oCItem*>(static_cast<zCObject*>(sym->GetInstanceAdr()));
        if (bound) instance = bound->GetInstance();
    }
    // Comes after the replacement above, so an unusable index is caught whether it came from the
    // script or from the bound item.
    if (instance < 0) return 0;
    oCItem* trade = giver->GetTradeItem();
    // When the giver has just this instance on offer, both trade containers are closed before the
    // item is taken out, so the trade does not go on with an item that is changing hands.
    if (trade && trade->GetInstance() == instance) {
        giver->CloseTradeContainer();
        receiver->CloseTradeContainer();
    }
    if (oCItem* out = giver->RemoveFromInv(instance, 1)) receiver->PutInInv(out);
    return 0;
}

// What a script removes from an inventory leaves the game: the world would otherwise keep it.
static void Consume(oCItem* removed) {
    // Accepts null, so callers can pass the result of RemoveFromInv without testing it.
    if (removed) oCItemContainer::TakeFromGameWorld(removed);
}

int Npc_RemoveInvItem() {
    const int instance = PopInt(Par());
    oCNpc* npc = Npc("Npc_RemoveInvItem");
    if (!npc || !npc->IsInInv(instance, 1)) {
        Par()->SetReturn(0);
        return 0;
    }
    // Save and restore must stay paired: the early return for a missing item comes before the
    // save, and no path leaves between the two.
    SaveScriptInstances();
    Consume(npc->RemoveFromInv(instance, 1));
    RestoreScriptInstances();
    Par()->SetReturn(1);
    return 0;
}

// Removes up to the given amount and gives 1 when at least one piece was held at the start,
// otherwise 0.
int Npc_RemoveInvItems() {
    zCParser* par = Par();
    const int amount = PopInt(par);
    const int instance = PopInt(par);
    oCNpc* npc = Npc("Npc_RemoveInvItems");
    oCItem* held = npc ? npc->IsInInv(instance, 1) : nullptr;
    if (!held) {
        par->SetReturn(0);
        return 0;
    }
    SaveScriptInstances();
    // A stackable item held in sufficient number goes in one step. All other cases are taken piece
    // by piece: asked for 5 with 3 held, the loop removes three, gets null on the fourth pass and
    // stops, and the result is still 1.
    if (held->HasFlag(kItemFlagStack) && npc->IsInInv(instance, amount)) {
        Consume(npc->RemoveFromInv(instance, amount));
    } else {
        for (int i = 0; i < amount; ++i) {
            oCItem* out = npc->RemoveFromInv(instance, 1);
            if (!out) break;
            Consume(out);
        }
    }
    RestoreScriptInstances();
    par->SetReturn(1);
    return 0;
}

// Empties the inventory except for mission items and items flagged as equipped. The full amount of
// an instance is removed at once.
int Npc_ClearInventory() {
    oCNpc* npc = Npc("Npc_ClearInventory");
    if (!npc || npc->inventory.IsEmpty(0)) return 0;
    SaveScriptInstances();
    // The header has no increment because removal shifts the list. With A, B, C and B a mission
    // item: A goes at position 0, B is then found at 0 and skipped, C goes at 1, and the loop ends
    // with one item left. The count is read anew on each pass.
    for (int pos = 0; pos < npc->inventory.GetNumItemsInCategory();) {
        oCItem* item = npc->inventory.GetItem(pos);
        const int amount = item ? npc->inventory.GetAmount(item->GetInstance()) : 0;
        if (!item || amount <= 0 || item->HasFlag(kItemFlagMission) || item->HasFlag(kItemFlagEquipped)) {
            ++pos;
            continue;
        }
        // the next item moves up into this position; one that stays is stepped over
        const int before = npc->inventory.GetNumItemsInCategory();
        oCItem* out = npc->RemoveFromInv(item, amount);
        // Guards against an endless loop when a removal leaves the same item in place. The test
        // must come before Consume, which may destroy the item, and it compares only the pointer.
        if (npc->inventory.GetNumItemsInCategory() >= before && npc->inventory.GetItem(pos) == item) ++pos;
        Consume(out);
    }
    RestoreScriptInstances();
    return 0;
}

int EquipItem() {
    const int instance = PopInt(Par());
    oCNpc* npc = Npc("EquipItem");
    // When items may not be created the call ends silently; only a failed creation further down is
    // reported.
    if (!npc || !MayCreateItems()) return 0;
    oCItem* item = CreateItem(instance);
    if (!item) {
        ReportParamError("EquipItem(): item could not be created. illegal item: " + InstanceName(instance), 1);
        return 0;
    }
    // The flag is set before the item enters the inventory. It is also one of the flags that make
    // Npc_ClearInventory leave an item alone.
    item->SetFlag(kItemFlagEquipped);
    oCItem* inInv = npc->PutInInv(item);
    // The effects are taken from the object the inventory returned, if there is one, because that
    // is the item the character now has.
    npc->AddItemEffects(inInv ? inInv : item);
    item->Release();
    return 0;
}

// ---- trade and ownership ------------------------------------------------------------------------

int Npc_StartItemReactModules() {
    oCItem* item = Item("Npc_StartItemReactModules");
    oCNpc* second = Npc("Npc_StartItemReactModules");
    oCNpc* first = Npc("Npc_StartItemReactModules");
    int result = 0;
    if (item && first && second)
        result = first->IsAPlayer() ? first->CheckItemReactModule(second, item) : second->CheckItemReactModule(first, item);
    Par()->SetReturn(result);
    return 0;
}

int Npc_HasOffered() {
    zCParser* par = Par();
    const int instance = PopInt(par);
    oCNpc* second = Npc("Npc_HasOffered");
    oCNpc* first = Npc("Npc_HasOffered");
    // Only the second character's offer is looked at, and only when it is the player itself; the
    // first must merely be valid. In all other cases offered is null and the result is 0.
    oCItem* offered = first && second && second->IsSelfPlayer() ? second->GetTradeItem() : nullptr;
    par->SetReturn(offered && offered->GetInstance() == instance ? 1 : 0);
    return 0;
}

int Npc_OwnedByNpc() {
    oCNpc* npc = Npc("Npc_OwnedByNpc");
    oCItem* item = Item("Npc_OwnedByNpc");
    // Ownership is checked by instance, not by object, so two characters made from the same
    // instance get the same answer.
    Par()->SetReturn(npc && item ? item->IsOwnedByNpc(npc->GetInstance()) : 0);
    return 0;
}

int Npc_OwnedByGuild() {
    const int guild = PopInt(Par());
    oCItem* item = Item("Npc_OwnedByGuild");
    Par()->SetReturn(item ? item->IsOwnedByGuild(guild) : 0);
    return 0;
}

int Npc_PlayAni() {
    const zSTRING name = Pop(Par());
    oCNpc* npc = Npc("Npc_PlayAni");
    if (!npc) return 0;
    // A character without a model is skipped silently, and as no result is declared, the script
    // does not learn of it.
    if (zCModel* model = npc->GetModel()) model->StartAni(name, 0);
    return 0;
}

} // namespace oExt

// ---- registration ------------------------------------------------------------------------------

namespace {
using namespace oExtType;
// clang-format off
const oTBuiltinRow kRows[] = {
    {"Npc_IsInState",               &oExt::Npc_IsInState,               I, {N, C, 0}},
    {"Npc_WasInState",              &oExt::Npc_WasInState,              I, {N, C, 0}},
    {"Npc_IsInRoutine",             &oExt::Npc_IsInRoutine,             I, {N, C, 0}},
    {"AI_SetNpcsToState",           &oExt::AI_SetNpcsToState,           V, {N, C, I, 0}},
    {"Npc_PerceiveAll",             &oExt::Npc_PerceiveAll,             V, {N, 0}},
    {"Npc_GetActiveSpell",          &oExt::Npc_GetActiveSpell,          I, {N, 0}},
    {"Npc_GetActiveSpellCat",       &oExt::Npc_GetActiveSpellCat,       I, {N, 0}},
    {"Npc_GetActiveSpellLevel",     &oExt::Npc_GetActiveSpellLevel,     I, {N, 0}},
    {"Npc_SetActiveSpellInfo",      &oExt::Npc_SetActiveSpellInfo,      I, {N, I, 0}},
    {"Npc_LearnSpell",              &oExt::Npc_LearnSpell,              V, {N, I, 0}},
    {"Npc_IsInFightMode",           &oExt::Npc_IsInFightMode,           I, {N, I, 0}},
    {"Npc_IsAiming",                &oExt::Npc_IsAiming,                I, {N, N, 0}},
    {"Npc_HasRangedWeaponWithAmmo", &oExt::Npc_HasRangedWeaponWithAmmo, I, {N, 0}},
    {"Npc_HasEquippedWeapon",       &oExt::Npc_HasEquippedWeapon,       I, {N, 0}},
    {"Npc_HasEquippedMeleeWeapon",  &oExt::Npc_HasEquippedMeleeWeapon,  I, {N, 0}},
    {"Npc_HasEquippedRangedWeapon", &oExt::Npc_HasEquippedRangedWeapon, I, {N, 0}},
    {"Npc_HasEquippedArmor",        &oExt::Npc_HasEquippedArmor,        I, {N, 0}},
    {"Npc_HasReadiedWeapon",        &oExt::Npc_HasReadiedWeapon,        I, {N, 0}},
    {"Npc_HasReadiedMeleeWeapon",   &oExt::Npc_HasReadiedMeleeWeapon,   I, {N, 0}},
    {"Npc_HasReadiedRangedWeapon",  &oExt::Npc_HasReadiedRangedWeapon,  I, {N, 0}},
    {"Npc_SetToFistMode",           &oExt::Npc_SetToFistMode,           V, {N, 0}},
    {"Npc_SetToFightMode",          &oExt::Npc_SetToFightMode,          V, {N, I, 0}},
    {"Npc_IsWayBlocked",            &oExt::Npc_IsWayBlocked,            I, {N, 0}},
    {"Npc_GetTalentSkill",          &oExt::Npc_GetTalentSkill,          I, {N, I, 0}},
    {"Npc_SetTalentSkill",          &oExt::Npc_SetTalentSkill,          V, {N, I, I, 0}},
    {"Npc_GetTalentValue",          &oExt::Npc_GetTalentValue,          I, {N, I, 0}},
    {"Npc_SetTalentValue",          &oExt::Npc_SetTalentValue,          V, {N, I, I, 0}},
    {"Tal_Configure",               &oExt::Tal_Configure,               V, {I, I, 0}},
    {"Npc_IsDead",                  &oExt::Npc_IsDead,                  I, {N, 0}},
    {"Npc_ChangeAttribute",         &oExt::Npc_ChangeAttribute,         V, {N, I, I, 0}},
    {"Npc_SetAttitude",             &oExt::Npc_SetAttitude,             V, {N, I, 0}},
    {"Npc_SetTempAttitude",         &oExt::Npc_SetTempAttitude,         V, {N, I, 0}},
    {"Npc_GetAttitude",             &oExt::Npc_GetAttitude,             I, {N, N, 0}},
    {"Npc_GetPermAttitude",         &oExt::Npc_GetPermAttitude,         I, {N, N, 0}},
    {"Npc_GetGuildAttitude",        &oExt::Npc_GetGuildAttitude,        I, {N, N, 0}},
    {"Npc_HasDetectedNpc",          &oExt::Npc_HasDetectedNpc,          I, {N, N, 0}},
    {"Npc_HasItems",                &oExt::Npc_HasItems,                I, {N, I, 0}},
    {"Npc_GiveItem",                &oExt::Npc_GiveItem,                V, {N, I, N, 0}},
    {"Npc_RemoveInvItem",           &oExt::Npc_RemoveInvItem,           I, {N, I, 0}},
    {"Npc_RemoveInvItems",          &oExt::Npc_RemoveInvItems,          I, {N, I, I, 0}},
    {"Npc_ClearInventory",          &oExt::Npc_ClearInventory,          V, {N, 0}},
    {"EquipItem",                   &oExt::EquipItem,                   V, {N, I, 0}},
    {"Npc_StartItemReactModules",   &oExt::Npc_StartItemReactModules,   I, {N, N, N, 0}},
    {"Npc_HasOffered",              &oExt::Npc_HasOffered,              I, {N, N, I, 0}},
    {"Npc_OwnedByNpc",              &oExt::Npc_OwnedByNpc,              I, {N, N, 0}},
    {"Npc_OwnedByGuild",            &oExt::Npc_OwnedByGuild,            I, {N, I, 0}},
    {"Npc_PlayAni",                 &oExt::Npc_PlayAni,                 V, {N, S, 0}},
};
// clang-format on
} // namespace

// Hands out a view of the static table, not a copy. Each row's parameter list has to match the
// pops in its function, and its result type the value pushed there.
std::span<const oTBuiltinRow> oExtRows_NpcQuery() {
    return kRows;
}

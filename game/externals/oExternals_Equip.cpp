// The equipment, look and item-handling AI built-ins: each queues its messages on the character
// to be carried out in turn; only AI_DropItem takes the item out of the inventory at once.

#include "engine/script/zParser.h"
#include "engine/world/zEventMan.h"
#include "game/externals/oExternals.h"
#include "game/externals/oExternals_Builtins.h"
#include "game/items/oItem.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"

using namespace oExtArg;

namespace {

// Queues a weapon message on the character argument; the result says whether it was queued.
int QueueWeapon(const char* name, oCMsgWeapon::TWeaponSubType sub, int targetMode) {
    // The character is popped here, so callers pass only the name for the report and must not pop
    // the argument themselves.
    oCNpc* npc = PopNpcParam(name, 1);
    if (npc) QueueOnNpc(npc, new oCMsgWeapon(sub, targetMode, 0));
    return npc ? 1 : 0;
}

// The two characters of a turn or look (other first); null when either is missing.
oCNpc* PopPair(const char* name, oCNpc*& other) {
    // The script names self first and other second, so other comes off first. Both are popped
    // before either is tested, so a missing one does not leave the other behind on the parser.
    other = PopNpcParam(name, 1);
    oCNpc* self = PopNpcParam(name, 1);
    // other is written even when the result is null, so callers have to test the result and not
    // other.
    return self && other ? self : nullptr;
}

// The message is queued on the first script argument and carries the second as its target. If
// either is missing, nothing is queued.
void QueueMovementTo(const char* name, oCMsgMovement::TMovementSubType sub) {
    oCNpc* other = nullptr;
    if (oCNpc* self = PopPair(name, other)) QueueOnNpc(self, new oCMsgMovement(sub, other));
}

// The counterpart of QueueMovementTo for conversation messages, which have a class and a subtype
// enum of their own.
void QueueConversationTo(const char* name, oCMsgConversation::TConversationSubType sub) {
    oCNpc* other = nullptr;
    if (oCNpc* self = PopPair(name, other)) QueueOnNpc(self, new oCMsgConversation(sub, other));
}

// Here the target is a name instead of a character. The text goes into the message unresolved, so
// this function does not notice a name that fits nothing.
void QueueConversationAtName(const char* builtin, oCMsgConversation::TConversationSubType sub) {
    const zSTRING name = Pop(Par());
    oCNpc* self = PopNpcParam(builtin, 0);
    if (!self) {
        // The name was popped before the character, so it is at hand to show which call went
        // wrong.
        ReportParamError("... name: " + name, 1);
        return;
    }
    QueueOnNpc(self, new oCMsgConversation(sub, name));
}

void QueueConversation(const char* name, oCMsgConversation::TConversationSubType sub) {
    if (oCNpc* self = PopNpcParam(name, 1)) QueueOnNpc(self, new oCMsgConversation(sub));
}

// The script instance name an int item argument stands for: the symbol's name, or for the global
// ITEM the instance of the item bound to it; empty when the index names no symbol.
zSTRING ItemInstanceName(zCPar_Symbol* sym) {
    // Callers take the empty name as the sign to queue nothing.
    if (!sym) return zSTRING();
    // ITEM is a global that stands for whichever item is bound to it, so its own name would not
    // tell which one is meant. If the bound object is no item, the cast gives null and the plain
    // symbol name is returned below.
    if (sym->name == "ITEM")
        if (auto* item = dynamic_cast<oCItem*>(VobOf(sym))) return item->GetInstanceName();
    return sym->name;
}

// AI_UseItem and AI_UseItemToState after their state argument.
void QueueUseItem(const char* builtin, oCMsgManipulate::TManipulateSubType sub, int state) {
    zCParser* par = Par();
    const int index = PopInt(par);
    oCNpc* self = PopNpcParam(builtin, 0);
    // Looked up before the character is tested, because the report for a missing character also
    // names the item. An index without a symbol appears there as [UNKNOWN].
    zCPar_Symbol* sym = par->GetSymbol(index);
    if (!self) {
        ReportParamError("... item-name: " + SymbolNameOr(sym, "[UNKNOWN]"), 1);
        return;
    }
    const zSTRING name = ItemInstanceName(sym);
    // With a valid character but an index that names no symbol, the name is empty and the call
    // ends without a message or a report from here.
    if (!name.IsEmpty()) QueueOnNpc(self, new oCMsgManipulate(sub, name, state));
}

} // namespace

namespace oExt {

// ---- equipment -----------------------------------------------------------------------------------

// Both give 1 when the request was queued, 0 for a missing character.
int AI_EquipBestMeleeWeapon() {
    // Melee and ranged share one message subtype, and only the mode tells them apart: 2 here, 4 in
    // AI_EquipBestRangedWeapon.
    Par()->SetReturn(QueueWeapon("AI_EquipBestMeleeWeapon", oCMsgWeapon::EV_EQUIPBESTWEAPON, 2));
    return 0;
}

int AI_EquipBestRangedWeapon() {
    Par()->SetReturn(QueueWeapon("AI_EquipBestRangedWeapon", oCMsgWeapon::EV_EQUIPBESTWEAPON, 4));
    return 0;
}

// QueueWeapon's result is dropped here and in the calls below that use it, in line with their
// table rows, which declare no result.
int AI_EquipBestArmor() {
    QueueWeapon("AI_EquipBestArmor", oCMsgWeapon::EV_EQUIPBESTARMOR, 0);
    return 0;
}

int AI_UnequipWeapons() {
    QueueWeapon("AI_UnequipWeapons", oCMsgWeapon::EV_UNEQUIPWEAPONS, 0);
    return 0;
}

int AI_UnequipArmor() {
    QueueWeapon("AI_UnequipArmor", oCMsgWeapon::EV_UNEQUIPARMOR, 0);
    return 0;
}

// The item is the second script argument and comes off first. Both pops are done before the first
// return, so a missing character leaves no argument behind.
int AI_EquipArmor() {
    zCParser* par = Par();
    const int index = PopInt(par);
    oCNpc* self = PopNpcParam("AI_EquipArmor", 1);
    if (!self) return 0;
    const zSTRING name = ItemInstanceName(par->GetSymbol(index));
    if (name.IsEmpty()) return 0;
    auto* msg = new oCMsgWeapon(oCMsgWeapon::EV_EQUIPARMOR, 0, 0);
    // The name has to be in the message before it is queued, since this function lets go of the
    // message with QueueOnNpc.
    msg->SetObjectName(name);
    QueueOnNpc(self, msg);
    return 0;
}

// Drawing also uses one subtype for both kinds of weapon, with mode 1 for melee and 5 for ranged.
// These differ from the modes 2 and 4 of the equip calls, so the numbers cannot be shared between
// them.
int AI_ReadyMeleeWeapon() {
    QueueWeapon("AI_ReadyMeleeWeapon", oCMsgWeapon::EV_DRAWWEAPON, 1);
    return 0;
}

int AI_ReadyRangedWeapon() {
    QueueWeapon("AI_ReadyRangedWeapon", oCMsgWeapon::EV_DRAWWEAPON, 5);
    return 0;
}

// ---- turning -------------------------------------------------------------------------------------

int AI_TurnAway() {
    QueueMovementTo("AI_TurnAway", oCMsgMovement::EV_TURNAWAY);
    return 0;
}

int AI_TurnToNPC() {
    QueueMovementTo("AI_TurnToNPC", oCMsgMovement::EV_TURNTOVOB);
    return 0;
}

int AI_WhirlAround() {
    QueueMovementTo("AI_WhirlAround", oCMsgMovement::EV_WHIRLAROUND);
    return 0;
}

// Sends the same subtype as AI_WhirlAround, but with a position in place of another character. The
// position is the character's own soundPosition, which is why one argument is enough.
int AI_WhirlAroundToSource() {
    if (oCNpc* self = PopNpcParam("AI_WhirlAroundToSource", 1))
        QueueOnNpc(self, new oCMsgMovement(oCMsgMovement::EV_WHIRLAROUND, self->soundPosition));
    return 0;
}

// Takes its target from soundPosition like AI_WhirlAroundToSource, and so uses the
// turn-to-position subtype where AI_TurnToNPC uses the one for an object.
int AI_TurnToSound() {
    if (oCNpc* self = PopNpcParam("AI_TurnToSound", 1))
        QueueOnNpc(self, new oCMsgMovement(oCMsgMovement::EV_TURNTOPOS, self->soundPosition));
    return 0;
}

int AI_CanSeeNpc() {
    // The state is the last script argument and must come off before PopPair takes the two
    // characters.
    const int state = PopInt(Par());
    oCNpc* other = nullptr;
    oCNpc* self = PopPair("AI_CanSeeNpc", other);
    if (!self) return 0;
    auto* msg = new oCMsgMovement(oCMsgMovement::EV_CANSEENPC, other);
    // The state travels in the message's targetMode field, which is filled before the message is
    // queued.
    msg->targetMode = state;
    QueueOnNpc(self, msg);
    return 0;
}

// ---- looking and pointing ------------------------------------------------------------------------

int AI_QuickLook() {
    QueueConversationTo("AI_QuickLook", oCMsgConversation::EV_QUICKLOOK);
    return 0;
}

int AI_LookAtNpc() {
    QueueConversationTo("AI_LookAtNpc", oCMsgConversation::EV_LOOKAT);
    return 0;
}

// Differs from AI_LookAtNpc only in how the target is given: a name here, a character there. Both
// queue EV_LOOKAT, so AI_StopLookAt has no need to tell them apart.
int AI_LookAt() {
    QueueConversationAtName("AI_LookAt", oCMsgConversation::EV_LOOKAT);
    return 0;
}

int AI_StopLookAt() {
    QueueConversation("AI_StopLookAt", oCMsgConversation::EV_STOPLOOKAT);
    return 0;
}

int AI_PointAtNpc() {
    QueueConversationTo("AI_PointAtNpc", oCMsgConversation::EV_POINTAT);
    return 0;
}

int AI_PointAt() {
    QueueConversationAtName("AI_PointAt", oCMsgConversation::EV_POINTAT);
    return 0;
}

int AI_StopPointAt() {
    QueueConversation("AI_StopPointAt", oCMsgConversation::EV_STOPPOINTAT);
    return 0;
}

// ---- items ---------------------------------------------------------------------------------------

int AI_TakeItem() {
    oCItem* item = PopItemParam("AI_TakeItem", 1);
    oCNpc* self = PopNpcParam("AI_TakeItem", 1);
    if (!self || !item) return 0;
    // Three messages make up one pickup: go to the item, turn to it, take it. They are carried out
    // in the order queued, so this order must stay. The test above makes sure that either all
    // three are queued or none.
    QueueOnNpc(self, new oCMsgMovement(oCMsgMovement::EV_GOTOVOB, item));
    QueueOnNpc(self, new oCMsgMovement(oCMsgMovement::EV_TURNTOVOB, item));
    QueueOnNpc(self, new oCMsgManipulate(oCMsgManipulate::EV_TAKEVOB, item, -1));
    return 0;
}

int AI_DropItem() {
    zCParser* par = Par();
    int instance = PopInt(par);
    oCNpc* self = PopNpcParam("AI_DropItem", 1);
    if (!self) return 0;
    // If the script passed the global ITEM, the number is that symbol's own index, so it is
    // replaced by the instance of the object bound to it. Any other number is used as it came.
    if (instance == par->GetIndex(zSTRING("ITEM")))
        if (auto* bound = dynamic_cast<oCVob*>(VobOf(par->GetSymbol(instance)))) instance = bound->GetInstance();
    // One item leaves the inventory now, so script lines that follow already find it gone, and the
    // pointer travels on in the drop message. If the character has no such item, nothing is
    // queued.
    oCItem* item = self->RemoveFromInv(instance, 1);
    if (!item) return 0;
    constexpr int kEquipped = 0x40000000;
    constexpr int kHeldInHand = 2 | 4 | 8 | 512; // melee, ranged, ammunition, rune
    // Both tests must hold. Flags 0x40000002 (equipped, melee) queue the removal; 0x40000010
    // (equipped, but none of the four kinds) and 0x2 (melee, not equipped) go straight to the
    // drop. The removal is queued ahead of the drop so that it is carried out first.
    if ((item->flags & kEquipped) && (item->flags & kHeldInHand))
        QueueOnNpc(self, new oCMsgWeapon(oCMsgWeapon::EV_REMOVEWEAPON, 0, 0));
    QueueOnNpc(self, new oCMsgManipulate(oCMsgManipulate::EV_DROPVOB, item, -1));
    return 0;
}

// This call has no state argument, so -1 is passed in its place.
int AI_UseItem() {
    QueueUseItem("AI_UseItem", oCMsgManipulate::EV_USEITEM, -1);
    return 0;
}

int AI_UseItemToState() {
    // Popped here because it is the last argument; QueueUseItem then takes the item and the
    // character, in that order.
    const int state = PopInt(Par());
    QueueUseItem("AI_UseItemToState", oCMsgManipulate::EV_USEITEMTOSTATE, state);
    return 0;
}

} // namespace oExt

// ---- registration ------------------------------------------------------------------------------

namespace {
using namespace oExtType;
// clang-format off
const oTBuiltinRow kRows[] = {
    {"AI_EquipBestMeleeWeapon",  &oExt::AI_EquipBestMeleeWeapon,  I, {N, 0}},
    {"AI_EquipBestRangedWeapon", &oExt::AI_EquipBestRangedWeapon, I, {N, 0}},
    {"AI_EquipBestArmor",        &oExt::AI_EquipBestArmor,        V, {N, 0}},
    {"AI_UnequipWeapons",        &oExt::AI_UnequipWeapons,        V, {N, 0}},
    {"AI_UnequipArmor",          &oExt::AI_UnequipArmor,          V, {N, 0}},
    {"AI_EquipArmor",            &oExt::AI_EquipArmor,            V, {N, I, 0}},
    {"AI_ReadyMeleeWeapon",      &oExt::AI_ReadyMeleeWeapon,      V, {N, 0}},
    {"AI_ReadyRangedWeapon",     &oExt::AI_ReadyRangedWeapon,     V, {N, 0}},
    {"AI_TurnAway",              &oExt::AI_TurnAway,              V, {N, N, 0}},
    {"AI_TurnToNPC",             &oExt::AI_TurnToNPC,             V, {N, N, 0}},
    {"AI_WhirlAround",           &oExt::AI_WhirlAround,           V, {N, N, 0}},
    {"AI_WhirlAroundToSource",   &oExt::AI_WhirlAroundToSource,   V, {N, 0}},
    {"AI_CanSeeNpc",             &oExt::AI_CanSeeNpc,             V, {N, N, C, 0}},
    {"AI_TurnToSound",           &oExt::AI_TurnToSound,           V, {N, 0}},
    {"AI_QuickLook",             &oExt::AI_QuickLook,             V, {N, N, 0}},
    {"AI_LookAtNpc",             &oExt::AI_LookAtNpc,             V, {N, N, 0}},
    {"AI_LookAt",                &oExt::AI_LookAt,                V, {N, S, 0}},
    {"AI_StopLookAt",            &oExt::AI_StopLookAt,            V, {N, 0}},
    {"AI_PointAtNpc",            &oExt::AI_PointAtNpc,            V, {N, N, 0}},
    {"AI_PointAt",               &oExt::AI_PointAt,               V, {N, S, 0}},
    {"AI_StopPointAt",           &oExt::AI_StopPointAt,           V, {N, 0}},
    {"AI_TakeItem",              &oExt::AI_TakeItem,              V, {N, N, 0}},
    {"AI_DropItem",              &oExt::AI_DropItem,              V, {N, I, 0}},
    {"AI_UseItem",               &oExt::AI_UseItem,               V, {N, I, 0}},
    {"AI_UseItemToState",        &oExt::AI_UseItemToState,        V, {N, I, I, 0}},
};
// clang-format on
} // namespace

std::span<const oTBuiltinRow> oExtRows_Equip() {
    return kRows;
}

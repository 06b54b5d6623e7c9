#pragma once
// The table through which oCNpc::OnMessage routes a message to its handler by class and
// sub-type. The characters' handlers (movement, manipulation, items, states, conversation, and
// the fight's damage, weapon, attack and spell messages) are in it from the start; tests put
// spies in. Main thread only.

#include "game/npc/oNpcMessage.h"

// What the entry of a sub-type nothing handles answers: the dispatcher counts the message
// finished and deletes it whatever the sub-type's rule, so that a message nothing handles yet
// never blocks its queue.
constexpr int oNPC_MSG_UNHANDLED = -1;
template <class M> int oNpcUnhandled(oCNpc*, M*) {
    return oNPC_MSG_UNHANDLED;
}
// Every entry of a class's table to oNpcUnhandled (ahead of the table: clang evaluates the
// table's constant initialisation only with helpers defined before it).
template <class M, int N> constexpr void oNpcFillUnhandled(int (*(&table)[N])(oCNpc*, M*)) {
    for (auto& entry : table)
        entry = &oNpcUnhandled<M>;
}

// One entry per sub-type of each class (indexed by sub-type). A handler returns nonzero when it
// has finished the message. Every entry starts as oNpcUnhandled and is never null (a test that
// clears one puts oNpcUnhandled back). Entries of sub-types the dispatcher carries out itself
// (EV_PLAYANI_FACE, EV_SETNPCSTOSTATE, EV_SETTIME, EV_APPLYTIMEDOVERLAY and the spell-book
// entries of the magic messages) are not used.
struct oTNpcMessageHandlers {
    int (*damage[oCMsgDamage::EV_DAMAGE_MAX])(oCNpc* npc, oCMsgDamage* msg);
    int (*movement[oCMsgMovement::EV_MOVE_MAX])(oCNpc* npc, oCMsgMovement* msg);
    int (*attack[oCMsgAttack::EV_ATTACK_MAX])(oCNpc* npc, oCMsgAttack* msg);
    int (*conversation[oCMsgConversation::EV_CONV_MAX])(oCNpc* npc, oCMsgConversation* msg);
    int (*weapon[oCMsgWeapon::EV_WEAPON_MAX])(oCNpc* npc, oCMsgWeapon* msg);
    int (*manipulate[oCMsgManipulate::EV_MANIP_MAX])(oCNpc* npc, oCMsgManipulate* msg);
    int (*useItem[oCMsgUseItem::EV_USEITEM_MAX])(oCNpc* npc, oCMsgUseItem* msg);
    int (*state[oCMsgState::EV_STATE_MAX])(oCNpc* npc, oCMsgState* msg);
    int (*magic[oCMsgMagic::EV_MAGIC_MAX])(oCNpc* npc, oCMsgMagic* msg);

    constexpr oTNpcMessageHandlers() {
        oNpcFillUnhandled(damage);
        oNpcFillUnhandled(movement);
        oNpcFillUnhandled(attack);
        oNpcFillUnhandled(conversation);
        oNpcFillUnhandled(weapon);
        oNpcFillUnhandled(manipulate);
        oNpcFillUnhandled(useItem);
        oNpcFillUnhandled(state);
        oNpcFillUnhandled(magic);
    }
};

extern oTNpcMessageHandlers oNpcMessageHandlers;

#pragma once
// The table through which oCNpc::OnMessage routes a message to its handler by class and
// sub-type. The characters' own handlers (movement, manipulation, items, states, conversation)
// are in it from the start; the fight (game/combat/, above this library) fills the damage,
// weapon, attack and cast-spell entries at start-up; tests put spies in. Main thread only.

#include "game/npc/oNpcMessage.h"

// One entry per sub-type of each class (indexed by sub-type). A handler returns nonzero when it
// has finished the message. A null entry counts as finished, so that a message nothing handles
// yet never blocks its queue. Entries of sub-types the dispatcher carries out itself
// (EV_PLAYANI_FACE, EV_SETNPCSTOSTATE, EV_SETTIME, EV_APPLYTIMEDOVERLAY and the spell-book
// entries of the magic messages) are not used.
struct oTNpcMessageHandlers {
    int (*damage[oCMsgDamage::EV_DAMAGE_MAX])(oCNpc* npc, oCMsgDamage* msg) = {};
    int (*movement[oCMsgMovement::EV_MOVE_MAX])(oCNpc* npc, oCMsgMovement* msg) = {};
    int (*attack[oCMsgAttack::EV_ATTACK_MAX])(oCNpc* npc, oCMsgAttack* msg) = {};
    int (*conversation[oCMsgConversation::EV_CONV_MAX])(oCNpc* npc, oCMsgConversation* msg) = {};
    int (*weapon[oCMsgWeapon::EV_WEAPON_MAX])(oCNpc* npc, oCMsgWeapon* msg) = {};
    int (*manipulate[oCMsgManipulate::EV_MANIP_MAX])(oCNpc* npc, oCMsgManipulate* msg) = {};
    int (*useItem[oCMsgUseItem::EV_USEITEM_MAX])(oCNpc* npc, oCMsgUseItem* msg) = {};
    int (*state[oCMsgState::EV_STATE_MAX])(oCNpc* npc, oCMsgState* msg) = {};
    int (*magic[oCMsgMagic::EV_MAGIC_MAX])(oCNpc* npc, oCMsgMagic* msg) = {};
};

extern oTNpcMessageHandlers oNpcMessageHandlers;

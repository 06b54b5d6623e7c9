#pragma once
// What oCNpc::OnMessage reaches that later character work builds: the message handlers (and the
// character operations some sub-types run at once), and what the dispatcher and the character
// statics reach of the game session, the world simulation, cutscenes and the fight AI. Each
// table is filled by the work that builds its entries; tests fill it with spies. Main thread
// only.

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

    // What a cutscene's start and stop ask of the hero and the actors.
    void (*closeInventory)(oCNpc* npc) = nullptr;
    // StandUp(0, 1).
    void (*standUp)(oCNpc* npc) = nullptr;
    void (*stopRunningOU)(oCNpc* npc) = nullptr;
};

// The game session, the world simulation and the fight AI. A null entry answers as a program
// without them.
struct oTNpcGameHooks {
    // The session's world clock; getTime false without a session.
    bool (*getTime)(int& day, int& hour, int& minute) = nullptr;
    void (*setTime)(int day, int hour, int minute) = nullptr;
    // The position of the character's current daily-routine entry; false when it has none.
    bool (*routinePos)(oCNpc* npc, zVEC3& pos) = nullptr;
    // Loading the fight AI tables after the game scripts, and letting them go at the end.
    void (*initFightAI)() = nullptr;
    void (*exitFightAI)() = nullptr;
};

extern oTNpcMessageHandlers oNpcMessageHandlers;
extern oTNpcGameHooks oNpcGameHooks;

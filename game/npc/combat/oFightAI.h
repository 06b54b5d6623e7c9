#pragma once
// The numbers the fight script, the fight AI's decisions and the attack handlers share: the fight
// moves and situations, their debug names, and the hero's threat status.

#include "engine/base/zstring.h"

class oCNpc;
class zCModel;

// Fight moves (the script's orders 1 to 11, 17 to 19, 23, 24; the states 12 to 16, 20, 21 the
// AI reads from animations; 22 no move found).
enum : int {
    oFA_MOVE_NONE = 0,
    oFA_MOVE_RUN = 1,
    oFA_MOVE_RUNBACK = 2,
    oFA_MOVE_JUMPBACK = 3,
    oFA_MOVE_TURN = 4,
    oFA_MOVE_STRAFE = 5,
    oFA_MOVE_ATTACK = 6,
    oFA_MOVE_SIDEATTACK = 7,
    oFA_MOVE_FRONTATTACK = 8,
    oFA_MOVE_TRIPLEATTACK = 9,
    oFA_MOVE_WHIRLATTACK = 10,
    oFA_MOVE_MASTERATTACK = 11,
    oFA_MOVE_PREHIT = 12,
    oFA_MOVE_COMBO = 13,
    oFA_MOVE_POSTHIT = 14,
    oFA_MOVE_TURNTOHIT = 15,
    oFA_MOVE_STORMPREHIT = 16,
    oFA_MOVE_PARADE = 17,
    oFA_MOVE_STANDUP = 18,
    oFA_MOVE_WAIT = 19,
    oFA_MOVE_ONGROUND = 20,
    oFA_MOVE_STUMBLE = 21,
    oFA_MOVE_NOTFOUND = 22,
    oFA_MOVE_WAIT_LONGER = 23,
    oFA_MOVE_WAIT_EXT = 24
};

// Fight situations, in the order the decisions test them.
enum : int {
    oFA_ENEMY_PREHIT = 0,
    oFA_ENEMY_STORMPREHIT,
    oFA_ENEMY_TURNTOHIT_FOCUS,
    oFA_MY_W_COMBO,
    oFA_MY_W_RUNTO,
    oFA_MY_W_STRAFE,
    oFA_MY_W_FOCUS,
    oFA_MY_W_NOFOCUS,
    oFA_MY_G_COMBO,
    oFA_MY_G_RUNTO,
    oFA_MY_G_STRAFE,
    oFA_MY_G_FOCUS,
    oFA_MY_G_FK_NOFOCUS,
    oFA_MY_FK_FOCUS,
    oFA_MY_G_FK_NOFOCUS2,
    oFA_MY_FK_FOCUS_FAR,
    oFA_MY_FK_NOFOCUS_FAR,
    oFA_MY_FK_FOCUS_MAG,
    oFA_MY_FK_NOFOCUS_MAG
};

// The trace's texts: "[UNKNOWN]<n>" and "UNKNOWN <n>" outside the tables.
zSTRING GetSituationStringFromConstant(int situation);
zSTRING GetFightMoveStringFromConstant(int move);

// The hero's threat status for the music.
enum oHEROSTATUS : int { oHERO_STATUS_STD = 0, oHERO_STATUS_THR = 1, oHERO_STATUS_FGT = 2 };

// The character's model, loaded first when the character was shrunk; null without one.
zCModel* oFightModelOf(oCNpc* npc);

// The fight script: the moves the fight AI may carry out, the class of one situation's list of
// moves, and how many fight tactics there are. Each tactic gives, for each situation, up to six
// moves as the instance FA_<situation>_<tactic>; the AI draws one of them at random. A list ends
// at its first 0; a situation without an instance makes the character stand.

const int   MAX_FIGHTAI         = 2;

// Fight tactics (C_NPC.fightTactic).
const int   FAI_HUMAN_NORMAL    = 0;
const int   FAI_CRAWLER         = 1;

// Moves.
const int   MOVE_RUN            = 1;    // towards the enemy
const int   MOVE_RUNBACK        = 2;    // one step back
const int   MOVE_JUMPBACK       = 3;    // a parade jumping back
const int   MOVE_TURN           = 4;    // face the enemy
const int   MOVE_STRAFE         = 5;    // a side step
const int   MOVE_ATTACK         = 6;    // one blow (a run attack while running)
const int   MOVE_SIDEATTACK     = 7;    // left, then right
const int   MOVE_FRONTATTACK    = 8;    // a side blow into a forward blow
const int   MOVE_TRIPLEATTACK   = 9;    // three blows
const int   MOVE_WHIRLATTACK    = 10;   // four blows, left and right
const int   MOVE_MASTERATTACK   = 11;   // left, right, then a four-step combo
const int   MOVE_PARADE         = 17;
const int   MOVE_STANDUP        = 18;
const int   MOVE_WAIT           = 19;   // hold still for a moment
const int   MOVE_WAIT_LONGER    = 23;
const int   MOVE_WAIT_EXT       = 24;

class C_FightAI {
    var int     move[6];
};

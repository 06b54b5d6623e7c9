// The crawler's fight tactic: a beast that bites once and waits, now and then jumps away from a
// blow rather than parrying it, and closes in again; the wait between bites leaves a swordsman
// room to strike.

// the enemy is about to strike: it holds still or jumps away
instance FA_ENEMY_PREHIT_1 (C_FightAI) {
    move[0] = MOVE_WAIT;
    move[1] = MOVE_WAIT;
    move[2] = MOVE_JUMPBACK;
};
instance FA_ENEMY_STORMPREHIT_1 (C_FightAI) {
    move[0] = MOVE_WAIT;
};

// in reach: one bite, then a pause
instance FA_MY_W_COMBO_1 (C_FightAI) {
    move[0] = MOVE_WAIT;
};
instance FA_MY_W_RUNTO_1 (C_FightAI) {
    move[0] = MOVE_ATTACK;
};
instance FA_MY_W_STRAFE_1 (C_FightAI) {
    move[0] = MOVE_ATTACK;
};
instance FA_MY_W_FOCUS_1 (C_FightAI) {
    move[0] = MOVE_ATTACK;
    move[1] = MOVE_WAIT;
    move[2] = MOVE_WAIT_LONGER;
    move[3] = MOVE_WAIT_LONGER;
    move[4] = MOVE_WAIT_EXT;
};
instance FA_MY_W_NOFOCUS_1 (C_FightAI) {
    move[0] = MOVE_TURN;
};

// in the approach zone and farther
instance FA_MY_G_COMBO_1 (C_FightAI) {
    move[0] = MOVE_RUN;
};
instance FA_MY_G_RUNTO_1 (C_FightAI) {
    move[0] = MOVE_RUN;
};
instance FA_MY_G_STRAFE_1 (C_FightAI) {
    move[0] = MOVE_RUN;
};
instance FA_MY_G_FOCUS_1 (C_FightAI) {
    move[0] = MOVE_RUN;
    move[1] = MOVE_WAIT;
};
instance FA_MY_G_FK_NOFOCUS_1 (C_FightAI) {
    move[0] = MOVE_TURN;
};
instance FA_MY_FK_FOCUS_1 (C_FightAI) {
    move[0] = MOVE_RUN;
};

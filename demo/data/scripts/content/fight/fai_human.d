// The humans' fight tactic: parade what comes, press the attack in reach, close in from the
// approach zone, face an enemy that stands aside.

// the enemy is about to strike
instance FA_ENEMY_PREHIT_0 (C_FightAI) {
    move[0] = MOVE_PARADE;
    move[1] = MOVE_PARADE;
    move[2] = MOVE_JUMPBACK;
};
// the enemy runs at us striking
instance FA_ENEMY_STORMPREHIT_0 (C_FightAI) {
    move[0] = MOVE_PARADE;
    move[1] = MOVE_STRAFE;
};
// the enemy turns to strike while we face it
instance FA_ENEMY_TURNTOHIT_FOCUS_0 (C_FightAI) {
    move[0] = MOVE_PARADE;
};

// in reach: in our own combo window, running, side-stepping, facing, not facing
instance FA_MY_W_COMBO_0 (C_FightAI) {
    move[0] = MOVE_ATTACK;
    move[1] = MOVE_SIDEATTACK;
};
instance FA_MY_W_RUNTO_0 (C_FightAI) {
    move[0] = MOVE_ATTACK;
    move[1] = MOVE_FRONTATTACK;
};
instance FA_MY_W_STRAFE_0 (C_FightAI) {
    move[0] = MOVE_ATTACK;
};
instance FA_MY_W_FOCUS_0 (C_FightAI) {
    move[0] = MOVE_ATTACK;
    move[1] = MOVE_ATTACK;
    move[2] = MOVE_SIDEATTACK;
    move[3] = MOVE_FRONTATTACK;
    move[4] = MOVE_TRIPLEATTACK;
    move[5] = MOVE_WAIT;
};
instance FA_MY_W_NOFOCUS_0 (C_FightAI) {
    move[0] = MOVE_TURN;
};

// in the approach zone
instance FA_MY_G_COMBO_0 (C_FightAI) {
    move[0] = MOVE_RUN;
};
instance FA_MY_G_RUNTO_0 (C_FightAI) {
    move[0] = MOVE_RUN;
    move[1] = MOVE_ATTACK;
};
instance FA_MY_G_STRAFE_0 (C_FightAI) {
    move[0] = MOVE_RUN;
};
instance FA_MY_G_FOCUS_0 (C_FightAI) {
    move[0] = MOVE_RUN;
    move[1] = MOVE_RUN;
    move[2] = MOVE_WAIT;
};
// in the approach zone or farther without facing the enemy (two situations share it)
instance FA_MY_G_FK_NOFOCUS_0 (C_FightAI) {
    move[0] = MOVE_TURN;
};

// farther off, facing the enemy
instance FA_MY_FK_FOCUS_0 (C_FightAI) {
    move[0] = MOVE_RUN;
};

// with a bow or crossbow
instance FA_MY_FK_FOCUS_FAR_0 (C_FightAI) {
    move[0] = MOVE_ATTACK;
    move[1] = MOVE_WAIT_EXT;
};
instance FA_MY_FK_NOFOCUS_FAR_0 (C_FightAI) {
    move[0] = MOVE_TURN;
};

// with magic
instance FA_MY_FK_FOCUS_MAG_0 (C_FightAI) {
    move[0] = MOVE_ATTACK;
    move[1] = MOVE_WAIT_EXT;
};
instance FA_MY_FK_NOFOCUS_MAG_0 (C_FightAI) {
    move[0] = MOVE_TURN;
};

// What the villagers perceive while they keep their routines. A new state clears a character's
// perceptions, so each of their states sets them again: a word from the hero starts the
// dialogue, and the hero coming into sight is greeted once.
var int     villagerGreetings;

// The conversation with the hero: while a villager is in this state the engine knows him to be
// in a dialogue (its camera shows each speaker in turn, its subtitles are the dialogue's). It ends
// with the dialogue, and the routine goes on.
func void ZS_Talk() {
    AI_ProcessInfos(self);
};
// the dialogue opens a moment after the state began: until then it counts as finished
func int ZS_Talk_Loop() {
    if (Npc_GetStateTime(self) < 1) { return 0; };
    if (InfoManager_HasFinished()) { return 1; };
    return 0;
};
func void ZS_Talk_End() {
};

// A word from the hero: the conversation.
func void B_AssessTalk() {
    AI_StartState(self, ZS_Talk, 0, "");
};

// OTHER the hero seen: the villager turns to him and looks at him for a moment, then the
// routine goes on.
func void ZS_GreetPlayer() {
    Npc_PercEnable(self, PERC_ASSESSTALK, B_AssessTalk);
    if (Wld_DetectPlayer(self)) {
        self.scriptVars[AIV_GREETED] = 1;
        villagerGreetings += 1;
        AI_TurnToNPC(self, other);
        AI_LookAtNpc(self, other);
    };
};
func int ZS_GreetPlayer_Loop() {
    if (Npc_GetStateTime(self) >= 2) { return 1; };
    return 0;
};
func void ZS_GreetPlayer_End() {
    AI_StopLookAt(self);
};

func void B_VillagerPerceptions() {
    Npc_SetPercTime(self, 1.0);
    Npc_PercEnable(self, PERC_ASSESSTALK, B_AssessTalk);
    if (self.scriptVars[AIV_GREETED] == 0) {
        Npc_PercEnable(self, PERC_ASSESSPLAYER, ZS_GreetPlayer);
    };
};

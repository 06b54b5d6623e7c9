// The program's own states: the engine starts them by name (answering, dead, unconscious,
// fading away, following). The engine does the work of each; the script only keeps count, so a
// run shows which of them began, looped and ended. SELF is the character in the state.

var int     zsAnswerRuns;
var int     zsDeadRuns;
var int     zsUnconsciousRuns;
var int     zsUnconsciousWakes;
var int     zsFadeAwayRuns;
var int     zsFollowSteps;

func void ZS_Answer() {
    zsAnswerRuns += 1;
};
// one step: the answer is given at once
func int ZS_Answer_Loop() {
    return 1;
};

func void ZS_Dead() {
    zsDeadRuns += 1;
};

func void ZS_Unconscious() {
    zsUnconsciousRuns += 1;
};
// a knocked-out character lies for the time in which it can be finished, then the state ends and
// the engine stands it up
func int ZS_Unconscious_Loop() {
    if (Npc_GetStateTime(self) >= HAI_TIME_UNCONSCIOUS) {
        return 1;
    };
    return 0;
};
func void ZS_Unconscious_End() {
    zsUnconsciousWakes += 1;
};

func void ZS_FadeAway() {
    zsFadeAwayRuns += 1;
};

func void ZS_Follow() {
};
// following never ends by itself
func int ZS_Follow_Loop() {
    zsFollowSteps += 1;
    return 0;
};

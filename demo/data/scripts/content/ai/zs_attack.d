// Fighting: a character in this state fights its enemy. The fight AI takes one step every frame
// while the character has nothing else queued ("AI_Attack" waits for the queue itself).

// How near an attacker steps to a downed character to finish it, and how long (seconds) a
// knocked-out character can be finished.
const int   NPC_ATTACK_FINISH_DISTANCE  = 180;
const int   HAI_TIME_UNCONSCIOUS        = 20;
// How far a heavy hit throws a character back: per point of damage, at least and at most.
const int   DAMAGE_FLY_CM_PER_POINT     = 5;
const int   DAMAGE_FLY_CM_MIN           = 50;
const int   DAMAGE_FLY_CM_MAX           = 300;

var int     zsAttackRuns;

func void ZS_Attack() {
    zsAttackRuns += 1;
};
func int ZS_Attack_Loop() {
    AI_Attack(self);
    return 0;
};
func void ZS_Attack_End() {
};

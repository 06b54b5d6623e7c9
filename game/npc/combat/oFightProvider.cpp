// The fight service's provider: what the characters, their control and the session ask of the
// fight goes to the fight AI and the hero's fight control.

#include "game/npc/combat/oFightProvider.h"

#include "game/npc/control/oAIHuman.h"
#include "game/npc/oNpc.h"

void oCFightProvider::InitFightAI() {
    oCNpc::InitFightAI();
}
void oCFightProvider::ExitFightAI() {
    oCNpc::ExitFightAI();
}
// a side step that turns into an attack shoots or casts as the fight AI does
void oCFightProvider::AttackBow(oCNpc* npc) {
    npc->FightAttackBow();
}
void oCFightProvider::AttackMagic(oCNpc* npc) {
    npc->FightAttackMagic();
}
int oCFightProvider::FightMelee(oCAIHuman* ai) {
    return ai->FightMelee();
}
int oCFightProvider::BowMode(oCAIHuman* ai, int actionHeld) {
    return ai->BowMode(actionHeld);
}
void oCFightProvider::WeaponChoose(oCAIHuman* ai) {
    ai->WeaponChoose();
}
int oCFightProvider::EnemyThreat(oCAIHuman* ai) {
    return ai->GetEnemyThreat();
}

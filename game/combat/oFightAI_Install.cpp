// The fight service's provider, what the program installs of the fight AI's messages, and the
// fight code's model getter.

#include "game/combat/oFightAI.h"
#include "game/combat/oFightProvider.h"

#include "engine/model/zModelInstance.h"
#include "game/control/oAIHuman.h"
#include "game/npc/oNpc.h"

zCModel* oFightModelOf(oCNpc* npc) {
    auto* model = dynamic_cast<zCModel*>(npc->GetVisual());
    if (!model) {
        npc->AvoidShrink(1000);
        model = dynamic_cast<zCModel*>(npc->GetVisual());
    }
    return model;
}

void oInstallFightAI() {
    oCNpc::InstallAttackHandlers();
}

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

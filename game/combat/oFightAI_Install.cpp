// What the program installs of the fight AI and the hero's fight control, and the fight code's
// model getter.

#include "game/combat/oFightAI.h"

#include "engine/model/zModelInstance.h"
#include "game/control/oAIHuman.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpc_Messages.h"
#include "game/session/oGame.h"

zCModel* oFightModelOf(oCNpc* npc) {
    auto* model = dynamic_cast<zCModel*>(npc->GetVisual());
    if (!model) {
        npc->AvoidShrink(1000);
        model = dynamic_cast<zCModel*>(npc->GetVisual());
    }
    return model;
}

void oInstallFightAI() {
    // the fight tables load with the character statics and go with them
    oNpcGameHooks.initFightAI = &oCNpc::InitFightAI;
    oNpcGameHooks.exitFightAI = &oCNpc::ExitFightAI;
    oCNpc::InstallAttackHandlers();
    // a side step that turns into an attack shoots or casts as the fight AI does
    oTNpcMoveHelperHooks move = oCNpc::S_GetMoveHelperHooks();
    move.fightAttackBow = [](oCNpc* npc) { npc->FightAttackBow(); };
    move.fightAttackMagic = [](oCNpc* npc) { npc->FightAttackMagic(); };
    oCNpc::S_SetMoveHelperHooks(move);
    // the hero's fight keys, weapon choice and threat status
    oCAIHuman::S_InstallFightControl();
    oCNpc::s_startFlyDamage = [](oCAIHuman* ai, float damage, zVEC3& dir) { ai->StartFlyDamage(damage, dir); };
    oTGameHooks game = oCGame::S_GetHooks();
    game.getEnemyThreat = [](oCAIHuman* ai) { return ai->GetEnemyThreat(); };
    oCGame::S_SetHooks(game);
}

#pragma once
// The program's fight service: the fight AI's tables and ranged attacks, the hero's fight keys,
// weapon choice and threat status, as the characters, their control and the session call them.

#include "game/services/oFightService.h"

class oCFightProvider : public oCFightService {
public:
    void InitFightAI() override;
    void ExitFightAI() override;
    void AttackBow(oCNpc* npc) override;
    void AttackMagic(oCNpc* npc) override;
    int FightMelee(oCAIHuman* ai) override;
    int BowMode(oCAIHuman* ai, int actionHeld) override;
    void WeaponChoose(oCAIHuman* ai) override;
    int EnemyThreat(oCAIHuman* ai) override;
};

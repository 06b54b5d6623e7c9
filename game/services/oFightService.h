#pragma once
// The fight as the characters, their control and the session call it: the fight AI's tables,
// the fight AI's ranged attacks out of a side step, the hero's fight keys and weapon choice, his
// threat status. The base answers as a program without the fight: nothing happens, 0 comes back.

#include "game/services/oServices.h"

class oCNpc;
class oCAIHuman;

class oCFightService {
public:
    virtual ~oCFightService() = default;

    // The fight AI's tables, loaded after the game scripts with the character statics and let go
    // with them.
    virtual void InitFightAI() {}
    virtual void ExitFightAI() {}
    // The fight AI's bow and magic attacks.
    virtual void AttackBow(oCNpc* /*npc*/) {}
    virtual void AttackMagic(oCNpc* /*npc*/) {}
    // What the action key does with a melee weapon or fists, a bow or crossbow; 1 when it took
    // the frame.
    virtual int FightMelee(oCAIHuman* /*ai*/) { return 0; }
    virtual int BowMode(oCAIHuman* /*ai*/, int /*actionHeld*/) { return 0; }
    // The weapon and spell choice while the action mode is the choice.
    virtual void WeaponChoose(oCAIHuman* /*ai*/) {}
    // The hero's threat status: 0 calm, 1 threatened, 2 fighting.
    virtual int EnemyThreat(oCAIHuman* /*ai*/) { return 0; }
};

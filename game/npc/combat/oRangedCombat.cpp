// The installation of the ranged and magic handlers.

#include "game/npc/combat/oRangedCombat.h"

#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpc_Messages.h"

// Stores lambdas without captures in the attack and magic handler tables, indexed by message
// subtype; each passes the call on to the character's own method and hands back its result.
// EV_READY unpacks the spell and the mana from its message, while EV_UNREADY ignores the message.
void oInstallRangedCombat() {
    auto& attack = oNpcMessageHandlers.attack;
    attack[oCMsgAttack::EV_AIMAT] = [](oCNpc* npc, oCMsgAttack* m) { return npc->EV_AimAt(m); };
    attack[oCMsgAttack::EV_SHOOTAT] = [](oCNpc* npc, oCMsgAttack* m) { return npc->EV_ShootAt(m); };
    attack[oCMsgAttack::EV_STOPAIM] = [](oCNpc* npc, oCMsgAttack* m) { return npc->EV_StopAim(m); };
    auto& magic = oNpcMessageHandlers.magic;
    magic[oCMsgMagic::EV_CASTSPELL] = [](oCNpc* npc, oCMsgMagic* m) { return npc->EV_CastSpell(m); };
    magic[oCMsgMagic::EV_READY] = [](oCNpc* npc, oCMsgMagic* m) {
        return npc->ReadySpell(m->activeSpell, m->manaInvested);
    };
    magic[oCMsgMagic::EV_UNREADY] = [](oCNpc* npc, oCMsgMagic*) { return npc->UnreadySpell(); };
}

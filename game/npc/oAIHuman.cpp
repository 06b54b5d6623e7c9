// The narrow human animation controller and human AI.

#include "game/npc/oAIHuman.h"
#include "game/npc/oNpc.h"

zCLASS_DEFINITION(oCAniCtrl_Human, zCAIPlayer, 0, 0);
zCLASS_DEFINITION(oCAIHuman, oCAniCtrl_Human, 0, 0);
zCLASS_DEFINITION(oCAIHuman_Stand, zCAIBase, 0, 0);

void oCAniCtrl_Human::Init(oCNpc* npc) {
    aiNpc = npc;
    SetVob(npc);
}

zSTRING oCAniCtrl_Human::GetWeaponHitString(int weaponMode) {
    switch (weaponMode) {
    case NPC_WEAPON_1HS:
        return zSTRING("1HS");
    case NPC_WEAPON_2HS:
        return zSTRING("2HS");
    case NPC_WEAPON_BOW:
        return zSTRING("BOW");
    case NPC_WEAPON_CBOW:
        return zSTRING("CBOW");
    default:
        return zSTRING();
    }
}

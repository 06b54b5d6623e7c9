// The narrow human AI.

#include "game/npc/oAIHuman.h"

zCLASS_DEFINITION(oCAIHuman, oCAniCtrl_Human, 0, 0);
zCLASS_DEFINITION(oCAIHuman_Stand, zCAIBase, 0, 0);

// What the game world calls of a character when it switches characters off or disposes of them.
#include "game/npc/oNpc.h"

void oCNpc::ClearPerceptionLists() {
    ClearVobList();
}

// What the game world calls of a character when it switches characters off or disposes of them.
#include "game/npc/oNpc.h"

void oCNpc::RemoveFromAllSlots(int dropIt) {
    (void)dropIt; // dropping into the world comes with the inventory slots
    for (TNpcSlot* slot : invSlots)
        if (slot) slot->ClearVob();
}

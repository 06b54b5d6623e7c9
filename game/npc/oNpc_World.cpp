// What the game world calls of a character when it switches characters off or disposes of them.
#include "game/npc/oNpc.h"

void oCNpc::ClearVobList() {
    for (zCVob* v : vobList)
        v->Release();
    vobList.EmptyList();
}

void oCNpc::ClearPerceptionLists() {
    ClearVobList();
}

void oCNpc::DestroySpellBook() {
    delete spellBook;
    spellBook = nullptr;
}

void oCNpc::RemoveFromAllSlots(int dropIt) {
    (void)dropIt; // dropping into the world comes with the inventory slots
    for (TNpcSlot* slot : invSlots)
        if (slot) slot->ClearVob();
}

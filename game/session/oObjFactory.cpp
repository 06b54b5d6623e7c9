/*
 * Fills the object factory's world, character and item maker slots with functions that build the
 * game's own classes, and keeps the other makers already set by reading the current set before
 * writing it back.
 */
#include "game/session/oObjFactory.h"

#include "game/shell/oObjectFactory.h"
#include "game/npc/oNpc.h"
#include "game/session/oWorld.h"

namespace {

zCWorld* CreateGameWorld() {
    return new oCWorld;
}

oCNpc* CreateNpc(int instance) {
    auto* npc = new oCNpc;
    if (instance != -1) npc->InitByScript(instance, 0);
    return npc;
}

oCItem* CreateItem(int instance) {
    auto* item = new oCItem;
    // an instance that is no item's makes no item
    if (instance != -1 && !item->InitByScript(instance, 1)) {
        // The new item is let go through its reference count, so the caller gets null.
        item->Release();
        return nullptr;
    }
    return item;
}

} // namespace

void oInstallObjectFactoryMakers() {
    oTObjectFactoryMakers makers = oCObjectFactory::S_GetMakers();
    makers.createWorld = &CreateGameWorld;
    makers.createNpc = &CreateNpc;
    makers.createItem = &CreateItem;
    oCObjectFactory::S_SetMakers(makers);
}

/*
 * Hands the engine new objects of the game's classes. Player and game records and the event
 * manager are made here directly; the rest come from the function pointers in s_makers, tested on
 * each call, so makers installed later serve later requests.
 */
#include "game/shell/oObjectFactory.h"

#include "engine/world/zEventMan.h"

zCLASS_DEFINITION(oCObjectFactory, zCObjectFactory, 0, 0);

oTObjectFactoryMakers oCObjectFactory::s_makers;

zCEventManager* oCObjectFactory::CreateEventManager(zCVob* host) {
    return new zCEventManager(host);
}

zCCSManager* oCObjectFactory::CreateCSManager() {
    // The qualified call runs the engine's version directly; an unqualified one would come back
    // here without end.
    return s_makers.createCSManager ? s_makers.createCSManager() : zCObjectFactory::CreateCSManager();
}

oCGameInfo* oCObjectFactory::CreateGameInfo() {
    return new oCGameInfo;
}

oCPlayerInfo* oCObjectFactory::CreatePlayerInfo() {
    return new oCPlayerInfo;
}

zCWorld* oCObjectFactory::CreateWorld() {
    return s_makers.createWorld ? s_makers.createWorld() : zCObjectFactory::CreateWorld();
}

zCWaypoint* oCObjectFactory::CreateWaypoint() {
    return s_makers.createWaypoint ? s_makers.createWaypoint() : zCObjectFactory::CreateWaypoint();
}

zCWay* oCObjectFactory::CreateWay() {
    return s_makers.createWay ? s_makers.createWay() : zCObjectFactory::CreateWay();
}

oCNpc* oCObjectFactory::CreateNpc(int instance) {
    // There is no engine version to fall back on, so callers must test for null.
    return s_makers.createNpc ? s_makers.createNpc(instance) : nullptr;
}

oCItem* oCObjectFactory::CreateItem(int instance) {
    return s_makers.createItem ? s_makers.createItem(instance) : nullptr;
}

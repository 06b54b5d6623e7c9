#pragma once
// Calls upward (the game libraries and the program fill them): oTObjectFactoryMakers, from the
// shell to the game's classes.
// oCObjectFactory: the game layer's object factory, installed in zfactory by the game manager's
// start-up, so that the engine gets the game's classes wherever it asks the factory. The shell
// does not link the game libraries: the creators of game classes go through makers that those
// libraries install at the program's start-up (oTObjectFactoryMakers); a maker not installed
// gives what the engine's factory gives. Main thread only.
#include "game/shell/oPlayerInfo.h"
#include "engine/base/zObject.h"

class oCItem;
class oCNpc;

// The game libraries' makers; each returns a new object with the creation's reference.
struct oTObjectFactoryMakers {
    // The game world (oCWorld).
    zCWorld* (*createWorld)() = nullptr;
    // A character / an item bound to the script instance (symbol index), or to none for -1.
    oCNpc* (*createNpc)(int instance) = nullptr;
    oCItem* (*createItem)(int instance) = nullptr;
    // The game's cutscene manager, waypoint and way (the cutscene system and the world
    // simulation); until they are built the engine's answers stand.
    zCCSManager* (*createCSManager)() = nullptr;
    zCWaypoint* (*createWaypoint)() = nullptr;
    zCWay* (*createWay)() = nullptr;
};

class oCObjectFactory : public zCObjectFactory {
    zCLASS_DECLARATION(oCObjectFactory)
public:
    oCObjectFactory() = default;

    // ---- creators in slot order; every object is new and belongs to the caller ----
    // The plain event manager of the world library, never the network one.
    zCEventManager* CreateEventManager(zCVob* host) override;
    zCCSManager* CreateCSManager() override;
    oCGameInfo* CreateGameInfo() override;
    oCPlayerInfo* CreatePlayerInfo() override;
    zCWorld* CreateWorld() override;
    zCWaypoint* CreateWaypoint() override;
    zCWay* CreateWay() override;
    // Null while the game libraries installed no maker.
    virtual oCNpc* CreateNpc(int instance);
    virtual oCItem* CreateItem(int instance);

    // Set by the program's start-up (the game session library fills them all).
    static void S_SetMakers(const oTObjectFactoryMakers& makers) { s_makers = makers; }
    static const oTObjectFactoryMakers& S_GetMakers() { return s_makers; }

private:
    static oTObjectFactoryMakers s_makers;
};

#pragma once
// oCObjectFactory: the game layer's object factory, installed in zfactory by the game manager's
// start-up. Its creation functions are the game's classes; the player record is the first.
#include "engine/base/zObject.h"

class oCPlayerInfo;

class oCObjectFactory : public zCObjectFactory {
    zCLASS_DECLARATION(oCObjectFactory)
public:
    oCObjectFactory() = default;
    // A new player record owned by the caller.
    virtual oCPlayerInfo* CreatePlayerInfo();
};

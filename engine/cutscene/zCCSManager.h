#pragma once
// zCCSManager: the cutscene service of a game session. So far only what the cutscenes ask of
// it: the properties of a new cutscene, and the event messages for the editing tools (none in
// the engine; the game's manager makes its own). The library, the players, the running
// contexts and the history pool come with the manager's own work. Reference counted; main
// thread only.

#include "engine/base/zObject.h"

class zCCSProps;
class zCEventMessage;

class zCCSManager : public zCObject {
public:
    zCCSManager() = default;

    // The message of the command list's entry index (one reference), or null.
    virtual zCEventMessage* CreateMessage(int index);
    // The message of a spoken line (one reference), or null.
    virtual zCEventMessage* CreateOuMessage();
    // New properties (one reference): a zCCSProps here.
    virtual zCCSProps* CreateProperties();
};

#pragma once
// oCCSManager: the game's cutscene manager. It makes the game's players (oCCSPlayer) and
// properties (oCCSProps) and the event messages a cutscene may use, and lists their names as
// the manager's short commands: an entry's position is the index CreateMessage makes it for,
// a separator's position makes none. Reference counted; main thread only.

#include "engine/cutscene/zCCSManager.h"

// The separator entry of a command list.
extern const char* const zMENU_SEPARATOR; // "SEPARATOR"

class oCCSManager : public zCCSManager {
    zCLASS_DECLARATION(oCCSManager)
public:
    // The command list: the names of the messages' sub-types, group by group.
    oCCSManager();
    ~oCCSManager() override = default;

    // A new message for the command list's index (one reference), null for a separator or an
    // index outside the list.
    zCEventMessage* CreateMessage(int index) override;
    // The message of a spoken line: EV_PLAYANISOUND.
    zCEventMessage* CreateOuMessage() override;
    zCCSPlayer* CreateCutscenePlayer(zCWorld* world) override;
    zCCSProps* CreateProperties() override;
};

#pragma once
// zCCSPlayer: the cutscene player of a world. So far only what a running cutscene asks of the
// player that runs it (and holds as a counted reference); the play list and its processing
// come with the player's own work. Reference counted; main thread only.

#include "engine/base/zObject.h"

class zCCSCutsceneContext;

class zCCSPlayer : public zCObject {
public:
    zCCSPlayer() = default;

    // The global cutscene the player plays now, or null (none here).
    virtual zCCSCutsceneContext* GetPlayingGlobalCutscene() { return nullptr; }
    // A stopped context leaves the play list (nothing to leave here).
    virtual void ForgetCutscene(zCCSCutsceneContext*) {}
};

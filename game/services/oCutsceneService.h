#pragma once
// The cutscenes as the lower game libraries call it: the world's cutscene player, the cutscene
// an event manager plays, and the session's cutscene manager with its output-unit library and
// history pool. The base answers "absent": nothing starts, nothing is found or stopped.

#include "engine/base/zstring.h"
#include "game/services/oServices.h"

class zCCutscene;
class zCVob;
class zCWorld;

class oCCutsceneService {
public:
    virtual ~oCCutsceneService() = default;

    // ---- the world's cutscene player ----
    // It plays a global cutscene.
    virtual bool PlayingGlobalCutscene(zCWorld* /*world*/) { return false; }
    // Starts an output unit / a cutscene with the vob: the running context or null.
    virtual zCCutscene* StartOutputUnit(zCWorld* /*world*/, int /*unit*/, zCVob* /*who*/) { return nullptr; }
    virtual zCCutscene* StartCutscene(zCWorld* /*world*/, const zSTRING& /*name*/, zCVob* /*who*/) {
        return nullptr;
    }
    // The context it started for the vob, or null.
    virtual zCCutscene* GetStartedCutscene(zCWorld* /*world*/, zCVob* /*who*/) { return nullptr; }
    // Makes the output unit's context for the vob and gives the name and text of its last
    // spoken-line message, then lets the context go; false when none is made.
    virtual bool OutputUnitLine(zCWorld* /*world*/, int /*unit*/, zCVob* /*who*/, zSTRING& /*name*/,
                                zSTRING& /*text*/) {
        return false;
    }
    // Stops the vob's output units; how many.
    virtual int StopAllOutputUnits(zCWorld* /*world*/, zCVob* /*who*/) { return 0; }

    // ---- a running cutscene ----
    // Whether it is a cutscene context, whether that is one spoken line, whether its properties
    // mark it global.
    virtual bool IsContext(zCCutscene* /*cs*/) { return false; }
    virtual bool IsOutputUnit(zCCutscene* /*cs*/) { return false; }
    virtual bool IsGlobal(zCCutscene* /*cs*/) { return false; }
    virtual void Stop(zCCutscene* /*cs*/) {}
    // The context is that cutscene; its loop setting.
    virtual bool IsNamed(zCCutscene* /*cs*/, const zSTRING& /*name*/) { return false; }
    virtual int Replay(zCCutscene* /*cs*/) { return 0; }

    // ---- the session's cutscene manager ----
    // The output unit's number, -1 when unknown / whether the number exists.
    virtual int LibValidateOU(const zSTRING& /*name*/) { return -1; }
    virtual bool LibHasOU(int /*unit*/) { return false; }
    // A standard voice line played as an overlay: running mark, start and stop.
    virtual bool LibIsSvmModuleRunning(int /*unit*/) { return false; }
    virtual void LibSvmModuleStart(int /*unit*/) {}
    virtual void LibSvmModuleStop(int /*unit*/) {}
    // The cutscene's history entry has the flag (1 playing, 2 played).
    virtual bool PoolHasFlags(const zSTRING& /*cutscene*/, int /*flag*/) { return false; }
};

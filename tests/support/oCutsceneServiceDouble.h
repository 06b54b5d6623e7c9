/*
 * Puts a set of replaceable functions behind the cutscene slot of oServices for the length of a
 * scope. The constructor remembers the current provider and takes its place, and the destructor
 * puts that provider back, which lets doubles nest. In between, each override forwards its
 * arguments to the matching function if there is one and otherwise takes the base's answer, or
 * does nothing where there is no result. No state is shared between the functions, so a scenario
 * spanning several calls has to keep its state in what the lambdas capture.
 */
#pragma once
// A cutscene service for tests: each member a test sets answers in place of the base, which
// answers "absent". It is the active provider while it lives; the one before comes back after it.

#include "game/services/oCutsceneService.h"

#include <functional>

namespace testsupport {

struct oCCutsceneServiceDouble : oCCutsceneService {
    std::function<bool(zCWorld*)> playingGlobalCutscene;
    std::function<zCCutscene*(zCWorld*, int, zCVob*)> startOutputUnit;
    std::function<zCCutscene*(zCWorld*, const zSTRING&, zCVob*)> startCutscene;
    std::function<zCCutscene*(zCWorld*, zCVob*)> getStartedCutscene;
    // The two strings are the caller's own, passed by reference: the function fills in name and
    // text and returns the bool that the caller receives.
    std::function<bool(zCWorld*, int, zCVob*, zSTRING&, zSTRING&)> outputUnitLine;
    std::function<int(zCWorld*, zCVob*)> stopAllOutputUnits;
    // Three separate answers about a cutscene. A test that hands out a pointer from startCutscene
    // sets each of those the code under test will ask about, since none is derived from another.
    std::function<bool(zCCutscene*)> isContext, isOutputUnit, isGlobal;
    std::function<void(zCCutscene*)> stop;
    std::function<bool(zCCutscene*, const zSTRING&)> isNamed;
    std::function<int(zCCutscene*)> replay;
    std::function<int(const zSTRING&)> libValidateOU;
    std::function<bool(int)> libHasOU, libIsSvmModuleRunning;
    std::function<void(int)> libSvmModuleStart, libSvmModuleStop;
    std::function<bool(const zSTRING&, int)> poolHasFlags;

    // The old provider is read in the initializer list, before the body registers this object. The
    // other way round, previous would point at the double itself.
    oCCutsceneServiceDouble() : previous(&oServices::Cutscenes()) { oServices::SetCutscenes(this); }
    // Restores without checking who is active, so nested doubles must end in reverse order. With A
    // made first and B second, ending B brings back A, and ending A brings back the original.
    ~oCCutsceneServiceDouble() override { oServices::SetCutscenes(previous); }
    oCCutsceneServiceDouble(const oCCutsceneServiceDouble&) = delete;
    oCCutsceneServiceDouble& operator=(const oCCutsceneServiceDouble&) = delete;

    bool PlayingGlobalCutscene(zCWorld* world) override {
        return playingGlobalCutscene ? playingGlobalCutscene(world)
                                     : oCCutsceneService::PlayingGlobalCutscene(world);
    }
    zCCutscene* StartOutputUnit(zCWorld* world, int unit, zCVob* who) override {
        return startOutputUnit ? startOutputUnit(world, unit, who)
                               : oCCutsceneService::StartOutputUnit(world, unit, who);
    }
    zCCutscene* StartCutscene(zCWorld* world, const zSTRING& name, zCVob* who) override {
        return startCutscene ? startCutscene(world, name, who)
                             : oCCutsceneService::StartCutscene(world, name, who);
    }
    zCCutscene* GetStartedCutscene(zCWorld* world, zCVob* who) override {
        return getStartedCutscene ? getStartedCutscene(world, who)
                                  : oCCutsceneService::GetStartedCutscene(world, who);
    }
    bool OutputUnitLine(zCWorld* world, int unit, zCVob* who, zSTRING& name, zSTRING& text) override {
        return outputUnitLine ? outputUnitLine(world, unit, who, name, text)
                              : oCCutsceneService::OutputUnitLine(world, unit, who, name, text);
    }
    int StopAllOutputUnits(zCWorld* world, zCVob* who) override {
        return stopAllOutputUnits ? stopAllOutputUnits(world, who)
                                  : oCCutsceneService::StopAllOutputUnits(world, who);
    }
    bool IsContext(zCCutscene* cs) override {
        return isContext ? isContext(cs) : oCCutsceneService::IsContext(cs);
    }
    bool IsOutputUnit(zCCutscene* cs) override {
        return isOutputUnit ? isOutputUnit(cs) : oCCutsceneService::IsOutputUnit(cs);
    }
    bool IsGlobal(zCCutscene* cs) override {
        return isGlobal ? isGlobal(cs) : oCCutsceneService::IsGlobal(cs);
    }
    void Stop(zCCutscene* cs) override {
        // Unset, the request is dropped, and a set stop does not change what GetStartedCutscene or
        // the other queries answer.
        if (stop) stop(cs);
    }
    bool IsNamed(zCCutscene* cs, const zSTRING& name) override {
        return isNamed ? isNamed(cs, name) : oCCutsceneService::IsNamed(cs, name);
    }
    int Replay(zCCutscene* cs) override { return replay ? replay(cs) : oCCutsceneService::Replay(cs); }
    int LibValidateOU(const zSTRING& name) override {
        return libValidateOU ? libValidateOU(name) : oCCutsceneService::LibValidateOU(name);
    }
    bool LibHasOU(int unit) override { return libHasOU ? libHasOU(unit) : oCCutsceneService::LibHasOU(unit); }
    bool LibIsSvmModuleRunning(int unit) override {
        return libIsSvmModuleRunning ? libIsSvmModuleRunning(unit)
                                     : oCCutsceneService::LibIsSvmModuleRunning(unit);
    }
    // Starting a module does not make LibIsSvmModuleRunning true. A test that needs the two to
    // agree lets libSvmModuleStart, libSvmModuleStop and libIsSvmModuleRunning capture the same
    // variable.
    void LibSvmModuleStart(int unit) override {
        if (libSvmModuleStart) libSvmModuleStart(unit);
    }
    void LibSvmModuleStop(int unit) override {
        if (libSvmModuleStop) libSvmModuleStop(unit);
    }
    bool PoolHasFlags(const zSTRING& cutscene, int flag) override {
        return poolHasFlags ? poolHasFlags(cutscene, flag) : oCCutsceneService::PoolHasFlags(cutscene, flag);
    }

private:
    // Not owned, and called upon again after this double ends, so it has to outlive the double.
    oCCutsceneService* previous;
};

} // namespace testsupport

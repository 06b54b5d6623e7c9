#pragma once
// oCCutsceneProvider: the cutscene service of the running game. The player is the one of the
// world the caller names, the manager the running session's; without either it answers as the
// base does.

#include "game/services/oCutsceneService.h"

class oCCutsceneProvider : public oCCutsceneService {
public:
    bool PlayingGlobalCutscene(zCWorld* world) override;
    zCCutscene* StartOutputUnit(zCWorld* world, int unit, zCVob* who) override;
    zCCutscene* StartCutscene(zCWorld* world, const zSTRING& name, zCVob* who) override;
    zCCutscene* GetStartedCutscene(zCWorld* world, zCVob* who) override;
    bool OutputUnitLine(zCWorld* world, int unit, zCVob* who, zSTRING& name, zSTRING& text) override;
    int StopAllOutputUnits(zCWorld* world, zCVob* who) override;

    bool IsContext(zCCutscene* cs) override;
    bool IsOutputUnit(zCCutscene* cs) override;
    bool IsGlobal(zCCutscene* cs) override;
    void Stop(zCCutscene* cs) override;
    bool IsNamed(zCCutscene* cs, const zSTRING& name) override;
    int Replay(zCCutscene* cs) override;

    int LibValidateOU(const zSTRING& name) override;
    bool LibHasOU(int unit) override;
    bool LibIsSvmModuleRunning(int unit) override;
    void LibSvmModuleStart(int unit) override;
    void LibSvmModuleStop(int unit) override;
    bool PoolHasFlags(const zSTRING& cutscene, int flag) override;
};

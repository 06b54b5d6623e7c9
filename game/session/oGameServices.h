#pragma once
// The running session's answers to the libraries below it: the session service over ogame (its
// state, game world, clock, level change and screens) and the hero service over the hero
// (oCNpc::player). The program sets both at start-up. Main thread only.

#include "game/services/oHeroService.h"
#include "game/services/oSessionService.h"

class oCGameSessionService : public oCSessionService {
 public:
  bool GameExists() override;
  bool InScriptStartup() override;
  bool InLoadSaveGame() override;
  bool IsBusy() override;
  zCWorld* GetWorld() override;
  // Characters read on trial stay out of the running world.
  bool InsertVobInWorld(zCVob* vob) override;
  oCItem* CreateItem(int instance) override;
  bool DisableVob(zCVob* vob) override;
  bool EnableVob(zCVob* vob, zCVob* parent, zCWorld* world) override;
  bool InCharacterList(oCNpc* npc, bool inWorld) override;
  bool GetStartPos(zVEC3& pos) override;
  bool GetTime(int& day, int& hour, int& minute) override;
  void SetTime(int day, int hour, int minute) override;
  float GetFullTime() override;
  int GetPassedTime(float since) override;
  void TriggerChangeLevel(const zSTRING& level, const zSTRING& startVob) override;
  void ShowStatus(oCNpc* npc, const oTNpcStatusInfo& info) override;
  void ShowLog(oCNpc* npc, const zSTRING& day, const zSTRING& time) override;
  void ShowMap(oCNpc* npc) override;
};

class oCGameHeroService : public oCHeroService {
 public:
  bool IsHero(zCVob* vob) override;
  bool EndTransformation() override;
  void PrepareForLevelChange() override;
};

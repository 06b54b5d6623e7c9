#pragma once
// The world's life for the characters below it: the life service over the running session's
// managers (guild table, spawn manager, trade manager, missions, portal rooms, news) and the
// routine service over rtnMan. The program sets both at start-up. Main thread only.

#include "game/services/oLifeService.h"
#include "game/services/oRoutineService.h"

class oCGameLifeService : public oCLifeService {
 public:
  bool GuildAttitude(int guild, int other, int& attitude) override;
  bool SpawnInsertRange(float& range) override;
  oCNpc* SpawnNpc(int instance, const zSTRING& spawnPoint, float delayMs) override;
  void DeleteNpc(oCNpc* npc) override;
  void SpawnImmediately() override;
  bool CheckRemoveNpc(oCNpc* npc) override;
  oCItemReactModule* GetTradeModule(oCNpc* npc, oCNpc* other, oCItem* item) override;
  bool MissionSucceeds(oCNpc* npc, oCNpc* giver) override;
  void MissionSuccess(oCNpc* npc, oCNpc* giver) override;
  void PlayerChangedPortalRoom() override;
  // The camera stays close where the hero may stand in a room.
  bool HintTargetInPortalRoom() override;
  void SpreadNews(oCNews* news) override;
};

class oCGameRoutineService : public oCRoutineService {
 public:
  bool KeepsRoutines() override { return true; }
  void Insert(oCNpc* npc, oCRtnEntry* entry) override;
  void RemoveRoutine(oCNpc* npc) override;
  void RemoveOverlay(oCNpc* npc) override;
  void RemoveEntry(oCRtnEntry* entry) override;
  void Forget(oCNpc* npc) override;
  void UpdateSingleRoutine(oCNpc* npc) override;
  void CreateWayBoxes(oCNpc* npc) override;
  void CheckConsistency(oCNpc* npc) override;
  void FindRoutine(oCNpc* npc, oCRtnEntry*& now, oCRtnEntry*& before) override;
  bool RoutinePos(oCNpc* npc, zVEC3& pos) override;
  void WriteRoutine(zCArchiver& arc, oCNpc* npc, int overlays) override;
  void ReadRoutine(zCArchiver& arc, oCNpc* npc) override;
  // In the running session's cutscene manager.
  void ResetPlayState(oCRtnCutscene* cs) override;
};

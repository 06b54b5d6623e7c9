/*
 * Lets a test script the answers of the world-life slot and watch the calls made to it.
 * Constructing the object changes nothing yet: functions may be set before or after Install(),
 * because each override looks at its member when it is called. Calls with a result fall back to
 * oCLifeService, and void calls are swallowed when their function is empty.
 */
#pragma once
// A world-life service whose answers a test sets one by one; an answer left unset is the base's
// ("absent"). Install() puts it in place of the provider; it steps down when it is destroyed.

#include <functional>

#include "game/services/oLifeService.h"
#include "tests/support/oServiceDouble.h"

// The template arguments tie the double to one slot: the interface it derives from, the getter
// that finds the current provider and the setter that replaces it.
class oCLifeServiceDouble : public oTServiceDouble<oCLifeService, oServices::Life, oServices::SetLife> {
 public:
  // The third parameter carries the result: a function that writes 2 to it and returns true gives
  // the caller an attitude of 2 and a true return.
  std::function<bool(int, int, int&)> guildAttitude;
  std::function<bool(float&)> spawnInsertRange;
  std::function<oCNpc*(int, const zSTRING&, float)> spawnNpc;
  std::function<void(oCNpc*)> deleteNpc;
  std::function<void()> spawnImmediately;
  // Only answers the question. Returning true does not lead to deleteNpc being called by the
  // double.
  std::function<bool(oCNpc*)> checkRemoveNpc;
  std::function<oCItemReactModule*(oCNpc*, oCNpc*, oCItem*)> getTradeModule;
  // Asking and carrying out are separate members, so a true answer from missionSucceeds does not
  // trigger missionSuccess.
  std::function<bool(oCNpc*, oCNpc*)> missionSucceeds;
  std::function<void(oCNpc*, oCNpc*)> missionSuccess;
  std::function<void()> playerChangedPortalRoom;
  std::function<bool()> hintTargetInPortalRoom;
  std::function<void(oCNews*)> spreadNews;

  bool GuildAttitude(int guild, int other, int& attitude) override {
    return guildAttitude ? guildAttitude(guild, other, attitude) : oCLifeService::GuildAttitude(guild, other, attitude);
  }
  bool SpawnInsertRange(float& range) override {
    // The caller's range is handed on by reference, so the function can change it as well as
    // return its verdict.
    return spawnInsertRange ? spawnInsertRange(range) : oCLifeService::SpawnInsertRange(range);
  }
  oCNpc* SpawnNpc(int instance, const zSTRING& point, float delayMs) override {
    return spawnNpc ? spawnNpc(instance, point, delayMs) : oCLifeService::SpawnNpc(instance, point, delayMs);
  }
  void DeleteNpc(oCNpc* npc) override {
    if (deleteNpc) deleteNpc(npc);
  }
  void SpawnImmediately() override {
    if (spawnImmediately) spawnImmediately();
  }
  bool CheckRemoveNpc(oCNpc* npc) override {
    return checkRemoveNpc ? checkRemoveNpc(npc) : oCLifeService::CheckRemoveNpc(npc);
  }
  oCItemReactModule* GetTradeModule(oCNpc* npc, oCNpc* other, oCItem* item) override {
    return getTradeModule ? getTradeModule(npc, other, item) : oCLifeService::GetTradeModule(npc, other, item);
  }
  bool MissionSucceeds(oCNpc* npc, oCNpc* giver) override {
    return missionSucceeds ? missionSucceeds(npc, giver) : oCLifeService::MissionSucceeds(npc, giver);
  }
  void MissionSuccess(oCNpc* npc, oCNpc* giver) override {
    if (missionSuccess) missionSuccess(npc, giver);
  }
  void PlayerChangedPortalRoom() override {
    if (playerChangedPortalRoom) playerChangedPortalRoom();
  }
  bool HintTargetInPortalRoom() override {
    return hintTargetInPortalRoom ? hintTargetInPortalRoom() : oCLifeService::HintTargetInPortalRoom();
  }
  void SpreadNews(oCNews* news) override {
    if (spreadNews) spreadNews(news);
  }
};

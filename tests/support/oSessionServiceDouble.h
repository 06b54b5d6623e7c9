/*
 * Gives a test control over the session slot: game state, world, clock, vobs and the screens shown
 * to the player. After Install(), each override forwards to its function or, when that is empty,
 * to the base or to nothing for void calls. The answers are not reconciled with one another, so a
 * test sets each one its scenario relies on. InsertVobInWorld is the exception, as it also
 * consults getWorld.
 */
#pragma once
// A session service whose answers a test sets one by one; an answer left unset is the base's
// ("absent"). Install() puts it in place of the provider; it steps down when it is destroyed.

#include <functional>

#include "game/services/oSessionService.h"
#include "tests/support/oServiceDouble.h"

class oCSessionServiceDouble : public oTServiceDouble<oCSessionService, oServices::Session, oServices::SetSession> {
 public:
  // Four independent flags. Setting getWorld, for instance, does not make GameExists true.
  std::function<bool()> gameExists, inScriptStartup, inLoadSaveGame, isBusy;
  // Also decides whether InsertVobInWorld accepts a vob, so it may be called more often than
  // GetWorld is.
  std::function<zCWorld*()> getWorld;
  // Returns nothing because InsertVobInWorld works out the result itself. The function runs only
  // for vobs that are accepted.
  std::function<void(zCVob*)> insertVobInWorld;
  std::function<oCItem*(int)> createItem;
  std::function<bool(zCVob*)> disableVob;
  std::function<bool(zCVob*, zCVob*, zCWorld*)> enableVob;
  std::function<bool(oCNpc*, bool)> inCharacterList;
  std::function<bool(zVEC3&)> getStartPos;
  // Day, hour and minute are written through the references. The clock does not follow setTime by
  // itself: for GetTime to show a time set earlier, both functions must share a variable.
  std::function<bool(int&, int&, int&)> getTime;
  std::function<void(int, int, int)> setTime;
  std::function<float()> getFullTime;
  std::function<int(float)> getPassedTime;
  std::function<void(const zSTRING&, const zSTRING&)> triggerChangeLevel;
  std::function<void(oCNpc*, const oTNpcStatusInfo&)> showStatus;
  std::function<void(oCNpc*, const zSTRING&, const zSTRING&)> showLog;
  std::function<void(oCNpc*)> showMap;

  bool GameExists() override { return gameExists ? gameExists() : oCSessionService::GameExists(); }
  bool InScriptStartup() override {
    return inScriptStartup ? inScriptStartup() : oCSessionService::InScriptStartup();
  }
  bool InLoadSaveGame() override {
    return inLoadSaveGame ? inLoadSaveGame() : oCSessionService::InLoadSaveGame();
  }
  bool IsBusy() override { return isBusy ? isBusy() : oCSessionService::IsBusy(); }
  zCWorld* GetWorld() override { return getWorld ? getWorld() : oCSessionService::GetWorld(); }
  // Taken when insertVobInWorld is set, unless getWorld is set too and answers no world.
  bool InsertVobInWorld(zCVob* vob) override {
    // With insertVobInWorld set and getWorld empty the vob is accepted. If getWorld is set and
    // returns null, the answer is false and the function is not called. An empty insertVobInWorld
    // refuses before getWorld is even asked.
    if (!insertVobInWorld || (getWorld && !getWorld())) return false;
    insertVobInWorld(vob);
    // Reports success whatever the function did with the vob.
    return true;
  }
  oCItem* CreateItem(int instance) override {
    return createItem ? createItem(instance) : oCSessionService::CreateItem(instance);
  }
  bool DisableVob(zCVob* vob) override { return disableVob ? disableVob(vob) : oCSessionService::DisableVob(vob); }
  bool EnableVob(zCVob* vob, zCVob* parent, zCWorld* world) override {
    return enableVob ? enableVob(vob, parent, world) : oCSessionService::EnableVob(vob, parent, world);
  }
  bool InCharacterList(oCNpc* npc, bool inWorld) override {
    return inCharacterList ? inCharacterList(npc, inWorld) : oCSessionService::InCharacterList(npc, inWorld);
  }
  bool GetStartPos(zVEC3& pos) override { return getStartPos ? getStartPos(pos) : oCSessionService::GetStartPos(pos); }
  bool GetTime(int& day, int& hour, int& minute) override {
    return getTime ? getTime(day, hour, minute) : oCSessionService::GetTime(day, hour, minute);
  }
  void SetTime(int day, int hour, int minute) override {
    if (setTime) setTime(day, hour, minute);
  }
  float GetFullTime() override { return getFullTime ? getFullTime() : oCSessionService::GetFullTime(); }
  // Independent of getFullTime: the elapsed time is not computed from it, so a test that fakes one
  // usually has to fake the other to match.
  int GetPassedTime(float since) override {
    return getPassedTime ? getPassedTime(since) : oCSessionService::GetPassedTime(since);
  }
  void TriggerChangeLevel(const zSTRING& level, const zSTRING& startVob) override {
    if (triggerChangeLevel) triggerChangeLevel(level, startVob);
  }
  void ShowStatus(oCNpc* npc, const oTNpcStatusInfo& info) override {
    // The info is passed by reference, so a test that inspects it after the call should copy it
    // inside the function.
    if (showStatus) showStatus(npc, info);
  }
  void ShowLog(oCNpc* npc, const zSTRING& day, const zSTRING& time) override {
    if (showLog) showLog(npc, day, time);
  }
  void ShowMap(oCNpc* npc) override {
    if (showMap) showMap(npc);
  }
};

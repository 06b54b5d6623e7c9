#pragma once
// The game session as the lower game libraries call it: its state, its world and the items its
// world makes, its clock, the level change and its screens. The base answers "absent": no
// session runs, nothing is made, shown or changed.

#include "game/services/oServices.h"

class oCItem;
class oCNpc;
class zCVob;
class zCWorld;
class zSTRING;
class zVEC3;
struct oTNpcStatusInfo;

class oCSessionService {
 public:
  virtual ~oCSessionService() = default;

  // ---- state ----
  virtual bool GameExists() { return false; }
  // The session runs the scripts' start-up functions / loads a save game.
  virtual bool InScriptStartup() { return false; }
  virtual bool InLoadSaveGame() { return false; }
  // Paused, in its script start-up or loading a world.
  virtual bool IsBusy() { return false; }

  // ---- the world ----
  // The session's world, or null.
  virtual zCWorld* GetWorld() { return nullptr; }
  // The game world's object lists take the vob; false without a world.
  virtual bool InsertVobInWorld(zCVob*) { return false; }
  // A new item of the script instance from the game world: one reference for the caller, or null.
  virtual oCItem* CreateItem(int) { return nullptr; }
  // Out of the vob tree (kept in the game world's lists) and back into world (null: the
  // session's) as a child of parent (null: at the top). False: not done, the caller uses the
  // vob's plain world.
  virtual bool DisableVob(zCVob*) { return false; }
  virtual bool EnableVob(zCVob*, zCVob*, zCWorld*) { return false; }
  // The game world's character list holds the character; without a game world: inWorld.
  virtual bool InCharacterList(oCNpc*, bool inWorld) { return inWorld; }
  // The start position (a character reset over a bottomless pit goes there); false: none.
  virtual bool GetStartPos(zVEC3&) { return false; }

  // ---- the clock ----
  // The world clock's day and time; false without a session.
  virtual bool GetTime(int&, int&, int&) { return false; }
  virtual void SetTime(int, int, int) {}
  // The clock's full time, and the whole game minutes passed since a full time.
  virtual float GetFullTime() { return 0.0f; }
  virtual int GetPassedTime(float) { return 0; }

  // ---- the level change ----
  // The change to the level at the start vob in the session's next frame.
  virtual void TriggerChangeLevel(const zSTRING&, const zSTRING&) {}

  // ---- the screens: each shows until the player closes it ----
  virtual void ShowStatus(oCNpc*, const oTNpcStatusInfo&) {}
  // The quest log with the day ("1." on the first day) and the time ("8:05").
  virtual void ShowLog(oCNpc*, const zSTRING&, const zSTRING&) {}
  virtual void ShowMap(oCNpc*) {}
};

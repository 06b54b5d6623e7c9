#pragma once
// The routine manager as the characters call it: their daily routines, overlays and way boxes.
// The base answers "absent": no routine is kept, no entry is found.

#include "game/services/oServices.h"

class oCNpc;
class oCRtnCutscene;
class oCRtnEntry;
class zCArchiver;
class zVEC3;

class oCRoutineService {
 public:
  virtual ~oCRoutineService() = default;

  // A manager takes the entries: without one a character keeps no routine at all.
  virtual bool KeepsRoutines() { return false; }
  // Takes the entry (owned by the manager from then on); asked only when it keeps routines.
  virtual void Insert(oCNpc*, oCRtnEntry*) {}
  // Deletes all the character's entries / its overlay entries / one entry.
  virtual void RemoveRoutine(oCNpc*) {}
  virtual void RemoveOverlay(oCNpc*) {}
  virtual void RemoveEntry(oCRtnEntry*) {}
  // The character is gone: its way boxes and its routine are forgotten.
  virtual void Forget(oCNpc*) {}
  // Finds the entries for the clock's time and switches the character to them.
  virtual void UpdateSingleRoutine(oCNpc*) {}
  virtual void CreateWayBoxes(oCNpc*) {}
  // Logs gaps and overlaps of the character's day.
  virtual void CheckConsistency(oCNpc*) {}
  // The current and the previous entry for the time of day (left as they are: none).
  virtual void FindRoutine(oCNpc*, oCRtnEntry*&, oCRtnEntry*&) {}
  // The position of the character's current entry; false when it has none.
  virtual bool RoutinePos(oCNpc*, zVEC3&) { return false; }
  // The character's overlay entries in a save game.
  virtual void WriteRoutine(zCArchiver&, oCNpc*, int) {}
  virtual void ReadRoutine(zCArchiver&, oCNpc*) {}
  // Clears the "played" mark of the routine cutscene in the cutscene manager's history.
  virtual void ResetPlayState(oCRtnCutscene*) {}
};

/*
 * Replaces the routine manager with functions chosen by the test, once Install() has been called.
 * Entries, overlays and positions are not stored here: each call is passed straight to its
 * function, and a test that wants a working routine list keeps it in its lambdas. KeepsRoutines is
 * the one answer that depends on another member when its own is unset.
 */
#pragma once
// A routine service whose answers a test sets one by one; an answer left unset is the base's
// ("absent"). Install() puts it in place of the provider; it steps down when it is destroyed.

#include <functional>

#include "game/services/oRoutineService.h"
#include "tests/support/oServiceDouble.h"

class oCRoutineServiceDouble : public oTServiceDouble<oCRoutineService, oServices::Routines, oServices::SetRoutines> {
 public:
  // Takes precedence over the rule drawn from insert: if this returns false while insert is set,
  // KeepsRoutines answers false, yet Insert still forwards its entries.
  std::function<bool()> keepsRoutines;
  // The double neither keeps nor frees the entry, so what becomes of it is up to this function.
  std::function<void(oCNpc*, oCRtnEntry*)> insert;
  std::function<void(oCNpc*)> removeRoutine, removeOverlay, forget, updateSingleRoutine, createWayBoxes,
      checkConsistency;
  std::function<void(oCRtnEntry*)> removeEntry;
  // Both entry pointers are references, so the function can redirect the caller's own variables to
  // the entries it picks.
  std::function<void(oCNpc*, oCRtnEntry*&, oCRtnEntry*&)> findRoutine;
  std::function<bool(oCNpc*, zVEC3&)> routinePos;
  std::function<void(zCArchiver&, oCNpc*, int)> writeRoutine;
  std::function<void(zCArchiver&, oCNpc*)> readRoutine;
  std::function<void(oCRtnCutscene*)> resetPlayState;

  // Set insert alone and the manager keeps routines.
  bool KeepsRoutines() override { return keepsRoutines ? keepsRoutines() : static_cast<bool>(insert); }
  void Insert(oCNpc* npc, oCRtnEntry* entry) override {
    if (insert) insert(npc, entry);
  }
  void RemoveRoutine(oCNpc* npc) override {
    if (removeRoutine) removeRoutine(npc);
  }
  void RemoveOverlay(oCNpc* npc) override {
    if (removeOverlay) removeOverlay(npc);
  }
  void RemoveEntry(oCRtnEntry* entry) override {
    if (removeEntry) removeEntry(entry);
  }
  void Forget(oCNpc* npc) override {
    if (forget) forget(npc);
  }
  void UpdateSingleRoutine(oCNpc* npc) override {
    if (updateSingleRoutine) updateSingleRoutine(npc);
  }
  void CreateWayBoxes(oCNpc* npc) override {
    if (createWayBoxes) createWayBoxes(npc);
  }
  void CheckConsistency(oCNpc* npc) override {
    if (checkConsistency) checkConsistency(npc);
  }
  void FindRoutine(oCNpc* npc, oCRtnEntry*& now, oCRtnEntry*& before) override {
    // Unset, both pointers keep whatever the caller had in them.
    if (findRoutine) findRoutine(npc, now, before);
  }
  bool RoutinePos(oCNpc* npc, zVEC3& pos) override {
    return routinePos ? routinePos(npc, pos) : oCRoutineService::RoutinePos(npc, pos);
  }
  void WriteRoutine(zCArchiver& arc, oCNpc* npc, int overlays) override {
    // With no function nothing is written to the archive, and ReadRoutine likewise reads nothing,
    // so the two stay in step. A test that sets one of them to handle data needs a matching
    // counterpart.
    if (writeRoutine) writeRoutine(arc, npc, overlays);
  }
  void ReadRoutine(zCArchiver& arc, oCNpc* npc) override {
    if (readRoutine) readRoutine(arc, npc);
  }
  void ResetPlayState(oCRtnCutscene* cs) override {
    if (resetPlayState) resetPlayState(cs);
  }
};

#pragma once
// oCNpc_States: a character's AI state machine. A script state is a script function "ZS_..."
// with the optional companions "..._LOOP" (every step until it returns non-zero) and "..._END"
// (once when the state ends); five program states (-2 "ZS_ANSWER" to -6 "ZS_FOLLOW") are looked
// up by name the same way. With nothing to do the machine falls back to the daily routine the
// routine manager hands it, or to the character's start state. One machine lives inside every
// character (not reference counted); everything runs on the main thread, the shared statics are
// used without locks. A state's begin function may start another state, which re-enters the
// machine on the same object.
//
// The routine manager (the world simulation's rtnMan) is reached through the routine service;
// oCRtnEntry and oCRtnCutscene are its records.

#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"

class zCArchiver;
class zCBuffer;
class zCRoute;
class oCItem;
class oCNpc;

// The cutscene a routine entry plays, with the role the character takes in it.
class oCRtnCutscene {
public:
    oCRtnCutscene() = default;
    // Clears the cutscene's "played" mark as ResetPlayState does.
    virtual ~oCRtnCutscene();
    oCRtnCutscene(const oCRtnCutscene&) = delete;
    oCRtnCutscene& operator=(const oCRtnCutscene&) = delete;
    // Clears flag 2 of the cutscene's entry in the session's cutscene history.
    void ResetPlayState();

    oCNpc* npc = nullptr;
    zSTRING csName;   // upper case, with its extension
    zSTRING roleName; // upper case
    int replay = 0;   // the cutscene plays again although it was played
    int flag = 0;
};

// One time window of a character's daily routine: a state from one time of day to another at a
// waypoint. Owns its cutscene.
class oCRtnEntry {
public:
    oCRtnEntry() = default;
    oCRtnEntry(int hour1, int min1, int hour2, int min2, int stateFunc, const zSTRING& waypoint, int instance)
        : hour1(hour1), min1(min1), hour2(hour2), min2(min2), stateFunc(stateFunc), waypoint(waypoint),
          instance(instance) {}
    ~oCRtnEntry() { delete cutscene; }
    oCRtnEntry(const oCRtnEntry&) = delete;
    oCRtnEntry& operator=(const oCRtnEntry&) = delete;

    void GetTime(int& h1, int& m1, int& h2, int& m2) const { h1 = hour1, m1 = min1, h2 = hour2, m2 = min2; }
    void SetTime(int h1, int m1, int h2, int m2) { hour1 = h1, min1 = m1, hour2 = h2, min2 = m2; }
    int GetState() const { return stateFunc; }
    const zSTRING& GetWaypoint() const { return waypoint; }

    int hour1 = 0, min1 = 0, hour2 = 0, min2 = 0;
    int stateFunc = -1; // -1: the end marker of an overlay block
    zSTRING waypoint;
    int instance = -1; // saved, not otherwise read
    oCNpc* npc = nullptr; // no reference
    oCRtnCutscene* cutscene = nullptr; // owned
    int overlay = 0;
};

// One state record.
struct TNpcAIState {
    int index = 0;  // begin function (program state: found under its name, -1 when none)
    int loop = 0;   // "_LOOP", -1 when none
    int end = 0;    // "_END", -1 when none
    int phase = -1; // -1 begin pending, 0 loop, 1 end pending, 2 finished
    int valid = 0;
    zSTRING name;
    float stateTime = 0; // ms in the loop phase
    int prgIndex = -1;   // -2 .. -6 program state; 0 script state; -1 cleared
    int isRtnState = 0;
};

class oCNpc_States {
public:
    // The records empty; the script globals' and hero-allowed indices looked up while unknown.
    oCNpc_States();
    // Closes cutscenes, drops the routine and the script globals it holds.
    ~oCNpc_States();
    oCNpc_States(const oCNpc_States&) = delete;
    oCNpc_States& operator=(const oCNpc_States&) = delete;

    // Save games only: the records by name (indices resolved again on reading, a loaded state
    // begins anew) and the routine switches; the overlay entries through the routine manager.
    virtual void Archive(zCArchiver& arc);
    virtual void Unarchive(zCArchiver& arc);
    // The same fields in a buffer (docs/formats/ai-state.md); no pointer is written.
    virtual void PackState(zCBuffer& buffer);
    virtual void UnpackState(zCBuffer& buffer);

    void SetOwner(oCNpc* npc) { owner = npc; }
    oCNpc* GetOwner() const { return owner; }

    // ---- queries ----
    // 0 without a state; the program state's number; else the begin function.
    int GetState() const;
    // The current record (or, without one, the next) has that index or program number; 0
    // matches every script state.
    int IsInState(int n) const;
    int IsScriptStateActive() const;
    // Whole seconds in the loop phase; 0 without a state.
    int GetStateTime() const;
    void SetStateTime(int seconds);
    int IsInRoutine() const;
    int IsInCutscene() const;
    int GetLastState() const { return lastAIState; }
    int GetLastRoutineState() const;
    int IsAIStateDriven() const;
    const zVEC3& GetAIStatePosition() const { return aiStatePos; }
    zSTRING GetRoutineName() const;
    static zSTRING GetLastError() { return s_lastError; }
    // "NAME_LOOP/R/CS/(3) Ref:2" and the like.
    zSTRING GetStateInfo() const;
    // Whether the hero may run the record (a hero-allowed script state, ZS_DEAD or ZS_UNCONSCIOUS).
    static int CanPlayerUseAIState(const TNpcAIState& s);
    // The same for the current record; a script state the hero may not run is cleared.
    int CanPlayerUseAIState();

    // ---- states ----
    // By script function or program number; 0 when refused, 1 for a function that is no state
    // (run at once), else the immediate step's result (0 when the owner sleeps or is in no
    // world: the state begins at its next step). The third and fourth arguments are unused.
    int StartAIState(int state, int endOldState, int, float, int isRtnState);
    int StartAIState(const zSTRING& name, int endOldState, int, float, int isRtnState);
    // One step: at most one of the begin, loop and end functions runs; 0 while script AI is
    // off, a cutscene runs or the hero may not run the state.
    int DoAIState();
    void EndCurrentState();
    void ClearAIState();

    // ---- routines ----
    void SetRoutine(oCRtnEntry* now, oCRtnEntry* before);
    int StartRtnState(int force);
    int ActivateRtnState(int force);
    void InitRoutine();
    // Forgets the current and the previous entry and the route between them.
    void ClearRoutine();
    // "RTN_" + name + "_" + the owner's instance id.
    void ChangeRoutine(const zSTRING& name);
    void ChangeRoutine(int function);
    // Entries of the routine function being called ("TA", "TA_Min"); the last argument unused.
    void InsertRoutine(int hour1, int min1, int hour2, int min2, int stateFunc, const zSTRING& waypoint, int);
    void InsertRoutineCS(const zSTRING& cutscene, const zSTRING& role);
    void BeginInsertOverlayRoutine();
    void StopInsertOverlayRoutine();
    void RemoveOverlayEntry(oCRtnEntry* entry);
    void RemoveOverlay();
    void InitAIStateDriven(const zVEC3& pos);
    oCRtnEntry* GetRoutineNow() const { return rtnNow; }
    oCRtnEntry* GetRoutineBefore() const { return rtnBefore; }
    zCRoute* GetRoutineRoute() const { return rtnRoute; }
    int HasRoutine() const { return hasRoutine; }
    void SetHasRoutine(int on) { hasRoutine = on; }

    // ---- script globals and cutscenes ----
    // OTHER and VICTIM keep one reference each on their character, ITEM on its item.
    void SetParserInstanceNpc(int symbolIndex, oCNpc* npc);
    void SetParserInstanceItem(oCItem* item);
    void ClearParserReferences();
    void StartOutputUnit(int unit);
    void StartCutscene(const zSTRING& name, const zSTRING&);
    void CloseCutscenes();

    // The script indices of OTHER, VICTIM, ITEM and of the hero-allowed states again (after
    // the game scripts were loaded).
    static void S_InitScriptIndices();
    // The routine manager's consistency check after every insertion.
    static int s_bCheckRoutines;

    // ==== data ==================================================================================
    oCNpc* owner = nullptr;
    TNpcAIState curState;
    TNpcAIState nextState;
    int lastAIState = 0;
    int hasRoutine = 0;
    int rtnChanged = 0;
    oCRtnEntry* rtnBefore = nullptr; // not owned
    oCRtnEntry* rtnNow = nullptr;    // not owned
    zCRoute* rtnRoute = nullptr;     // owned
    int rtnOverlay = 0;
    int rtnOverlayCount = 0;
    int walkmode_routine = 0;
    int weaponmode_routine = 0;
    int startNewRoutine = 0;
    int aiStateDriven = 0;
    zVEC3 aiStatePos;
    oCNpc* parOther = nullptr;  // one reference, none when it is the owner
    oCNpc* parVictim = nullptr; // one reference, none when it is the owner
    oCItem* parItem = nullptr;  // one reference

private:
    // Fills a record of a script function or program state; false for a refused number.
    void FillRecord(TNpcAIState& s, int state);
    void ResolveByName(TNpcAIState& s);
    // The routine start of DoAIState's steps 4 and 5.
    void TryRoutineStart();
    // Binds SELF and calls a function with the owner.
    void CallWithSelf(int function);
    void ArchiveRecord(zCArchiver& arc, const char* prefix, const TNpcAIState& s);
    void UnarchiveRecord(zCArchiver& arc, const char* prefix, TNpcAIState& s);
    // Binds ITEM to the item, holding it.
    void HoldItem(oCItem* item);

    // Counts every change of the current record, so that a function that started another
    // state leaves the new record's phase alone; and the record whose end function runs.
    unsigned m_recordSerial = 0;
    unsigned m_endingSerial = ~0u;

    static zSTRING s_lastError;
};

#pragma once
// oCRtnManager (the global rtnMan): every daily-routine entry of every character in one list
// sorted by start time, walked once per frame from a cursor, so that a frame normally tests only
// the next entry due. It also finds the entry active for a character now, computes where a
// character should stand, saves and reads overlay entries, checks a routine for overlaps, shows
// routines for debugging, and keeps one way box per routine character (the box of its
// routine's waypoints, oRtnManager_WayBox.cpp) for spawning to find characters near the camera.
// Main thread only.

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zTypes3D.h"

#include <vector>

class oCNpc;
class oCRtnEntry;
class zCArchiver;
class zCWorld;

class oCRtnManager {
public:
    struct TRtn_WayBox {
        zTBBox3D bbox;
        oCNpc* npc = nullptr; // no reference
    };
    using TNode = zCListSort<oCRtnEntry>::Cell;

    oCRtnManager();
    // Frees the list nodes and the way boxes; entries still listed are not deleted.
    ~oCRtnManager();
    oCRtnManager(const oCRtnManager&) = delete;
    oCRtnManager& operator=(const oCRtnManager&) = delete;

    void SetWorld(zCWorld* w) { world = w; }
    zCWorld* GetWorld() const { return world; }

    // ---- the list ----
    // Sorted position (equal starts keep their order, an overlay goes first); the entry becomes
    // the manager's. Null arguments do nothing.
    void Insert(oCNpc* npc, oCRtnEntry* entry);
    // Unlinks and deletes the entry; the cursor moves past it first.
    void RemoveEntry(oCRtnEntry* entry);
    // All the character's entries / its overlay entries; the way box goes (and for an overlay
    // comes back from what remains), the cursor is recomputed.
    void RemoveRoutine(oCNpc* npc);
    void RemoveOverlay(oCNpc* npc);
    // -1 / +1 by start hour, then minute; on equal starts -1 when a is an overlay entry.
    static int Sort_Routine(oCRtnEntry* a, oCRtnEntry* b);

    // ---- per frame and time changes ----
    // Fires every consecutive entry from the cursor on whose window holds the time; a window
    // the clock passed over since the last check fires once, so it never stalls the rest.
    void CheckRoutines();
    // The cursor at the first entry whose start has not passed (else the first).
    void UpdateGlobalRoutineEntry();
    // The entry active for the character now and the one before it; 1 when found.
    int FindRoutine(oCNpc* npc, oCRtnEntry*& now, oCRtnEntry*& before);
    void UpdateSingleRoutine(oCNpc* npc);
    void RestartRoutines();
    // Characters out of the world (all, or with keepStateDriven those not AI-state driven),
    // then RestartRoutines: spawning brings them back at their routine places.
    void SetDailyRoutinePos(int keepStateDriven);
    // Where the character should stand now.
    zVEC3 GetRoutinePos(oCNpc* npc);

    // ---- save games (inside the character's state machine) ----
    void WriteRoutine(zCArchiver& arc, oCNpc* npc, int onlyOverlays);
    void ReadRoutine(zCArchiver& arc, oCNpc* npc);

    // ---- checks and debug display ----
    // The fault "C: TA Error for NPC ..." once per overlapping pair of normal entries.
    void CheckConsistency(oCNpc* npc);
    void ShowRoutine(int x, int y, oCNpc* npc);
    static zSTRING GetRoutineString(oCRtnEntry* entry);

    // ---- way boxes (oRtnManager_WayBox.cpp) ----
    // One box per character: a second call replaces the first.
    void CreateWayBoxes(oCNpc* npc);
    void RemoveWayBoxes(oCNpc* npc);
    void InitWayBoxes();
    // Puts at the front of found every character whose box overlaps the box (faces touching
    // count), once; 1 when found holds anyone.
    int CollidesWithWayBox(const zTBBox3D& box, zCList<oCNpc>& found);
    void DrawWayBoxes();
    int GetNumOfWayBoxes() const { return wayBoxListX.GetNumInList(); }
    static int Sort_WayBoxX(TRtn_WayBox* a, TRtn_WayBox* b);

    // ---- what tests and the debug display read ----
    const zCListSort<oCRtnEntry>& GetList() const { return rtnList; }
    TNode* GetCursor() const { return rtnCursor; }
    const zCListSort<TRtn_WayBox>& GetWayBoxListX() const { return wayBoxListX; }

private:
    // The cursor moves past the node when it holds the entry; then unlinks and deletes it.
    void DeleteEntry(oCRtnEntry* entry);
    void DeleteEntriesOf(oCNpc* npc, bool onlyOverlays);
    // The time tests of the session's clock (false without one).
    static bool WindowHolds(const oCRtnEntry* e);
    static bool StartPassed(const oCRtnEntry* e);
    // The start minute lies in what the clock covered since the last check.
    bool PassedOver(const oCRtnEntry* e, float now) const;

    zCWorld* world = nullptr;
    TNode* rtnCursor = nullptr;
    zCListSort<oCRtnEntry> rtnList;
    zCListSort<TRtn_WayBox> wayBoxListX;
    // The boxes of wayBoxListX on a grid over x and z for the query, each listed in every cell
    // it touches with the cell of its low corner; made again on the first query after a box came
    // or went.
    struct TWayBoxCell {
        float mins[3], maxs[3];
        int homeX, homeZ;
        oCNpc* npc;
    };
    std::vector<TWayBoxCell> wayBoxCells; // cell by cell
    std::vector<int> wayBoxCellStart;     // where each cell's boxes begin, and the end
    float wayBoxOrigin[2] = {0, 0}, wayBoxCellSize = 1;
    int wayBoxCellsX = 0, wayBoxCellsZ = 0;
    bool wayBoxGridStale = true;
    void MakeWayBoxGrid();
    int WayBoxCell(float at, int axis) const;
    float lastCheckTime = -1; // time of day at the last CheckRoutines, -1 before the first
};

extern oCRtnManager rtnMan;

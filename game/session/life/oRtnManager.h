#pragma once
// oCRtnManager (the global rtnMan): every daily-routine entry of every character in one array
// sorted by start time, each with its window worked out when it is listed, walked once per frame
// from a cursor, so that a frame normally tests only the next entry due. It also finds the entry
// active for a character now, computes where a character should stand, saves and reads overlay
// entries, checks a routine for overlaps, shows routines for debugging, and keeps one way box per
// routine character (the box of its routine's waypoints, oRtnManager_WayBox.cpp) for spawning to
// find characters near the camera.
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
    // A listed entry with its window in ms of the day: the end is the start of the window's last
    // minute (the start itself for a window of no length).
    struct TRtnSlot {
        float start, end;
        oCRtnEntry* entry;
        oCNpc* npc;
        int overlay;
    };

    oCRtnManager();
    // Frees the way boxes; entries still listed are not deleted.
    ~oCRtnManager();
    oCRtnManager(const oCRtnManager&) = delete;
    oCRtnManager& operator=(const oCRtnManager&) = delete;

    void SetWorld(zCWorld* w) { world = w; }
    zCWorld* GetWorld() const { return world; }

    // ---- the list ----
    // Sorted position (equal starts keep their order, an overlay goes first); the entry becomes
    // the manager's. Null arguments do nothing.
    void Insert(oCNpc* npc, oCRtnEntry* entry);
    // Takes the entry out of the list and deletes it; the cursor moves past it first.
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
    const std::vector<TRtnSlot>& GetList() const { return rtnList; }
    // The entry under the cursor, null past the end.
    oCRtnEntry* GetCursor() const { return rtnCursor < rtnList.size() ? rtnList[rtnCursor].entry : nullptr; }
    const zCListSort<TRtn_WayBox>& GetWayBoxListX() const { return wayBoxListX; }

private:
    // Takes the entries out of the list (the cursor moving past them), then deletes them.
    template <class Doomed> void DeleteEntries(Doomed&& doomed);
    void DeleteEntriesOf(oCNpc* npc, bool onlyOverlays);
    // The start minute lies in what the clock covered since the last check.
    bool PassedOver(float start, float now) const;

    zCWorld* world = nullptr;
    std::size_t rtnCursor = 0; // an index of rtnList, its size past the end
    std::vector<TRtnSlot> rtnList;
    zCListSort<TRtn_WayBox> wayBoxListX;
    // The boxes of wayBoxListX on a grid over x and z for the query, each listed in every cell
    // it touches, in the part of the cell's list for where the box begins (in the cell, to its
    // left, below it, both); made again on the first query after a box came or went.
    struct TWayBoxCell {
        float mins[3], maxs[3];
        oCNpc* npc;
    };
    static constexpr int kWayBoxParts = 4;
    std::vector<TWayBoxCell> wayBoxCells; // cell by cell, part by part
    std::vector<int> wayBoxCellStart;     // where each cell's parts begin, and the end
    float wayBoxOrigin[2] = {0, 0}, wayBoxCellSize = 1;
    int wayBoxCellsX = 0, wayBoxCellsZ = 0;
    bool wayBoxGridStale = true;
    void MakeWayBoxGrid();
    int WayBoxCell(float at, int axis) const;
    float lastCheckTime = -1; // time of day at the last CheckRoutines, -1 before the first
};

extern oCRtnManager rtnMan;

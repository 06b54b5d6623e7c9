#pragma once
// oCGame: the running game session, in the share the game world, the world clock and the timed
// object routines use: the clock, the spawn manager, the game world, the refresh of the
// characters at a day change, and the timed object routines that the scripts register
// ("Wld_SetMobRoutine", "Wld_SetObjectRoutine") and that run at their time of day. The rest of
// the session comes with its own work. One session at a time (ogame). Main thread only.

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/world/zSession.h"

class oCNpc;
class oCSpawnManager;
class oCWorld;
class oCWorldTimer;

// What the session calls of the character work not built yet.
struct oTGameHooks {
    // oCNpc::RefreshNpc: re-equips and heals the character.
    void (*refreshNpc)(oCNpc* npc) = nullptr;
};

class oCGame : public zCSession {
public:
    // A timed object routine. type 0: every interactive object of the name goes to the state;
    // type 1: the vob of the name is triggered (state 1) or untriggered (state 0).
    struct TObjectRoutine {
        zSTRING objName;
        int stateNum = 0;
        int hour1 = 0;
        int min1 = 0;
        int type = 0;
    };
    using TRoutineNode = zCListSort<TObjectRoutine>::Cell;

    // Makes the clock; becomes ogame.
    oCGame();
    // Deletes the clock, the spawn manager and the routines; clears ogame when it is this.
    ~oCGame() override;

    // The session's world when it is a game world, else null.
    oCWorld* GetGameWorld();
    oCWorldTimer* GetWorldTimer() { return worldTimer; }
    oCSpawnManager* GetSpawnManager() { return spawnManager; }
    // Takes over the manager (owned; null: none).
    void SetSpawnManager(oCSpawnManager* manager);

    // Every character of the game world that is not a player is refreshed, then the loose
    // burning torches are removed (the clock calls it at a day change).
    virtual void RefreshNpcs();
    // Loose burning torches are thrown objects, which come with character control: nothing
    // to remove until then.
    void DeleteTorches() {}

    // ---- timed object routines ----
    // Sorted by time of day; equal times keep the order of registration.
    void InsertObjectRoutine(int type, const zSTRING& name, int hour, int min, int state);
    // -1 when a is earlier than b (hour, then minute), else 1: never 0.
    static int Sort_Routine(TObjectRoutine* a, TObjectRoutine* b);
    // Once per frame: applies the routines of today whose time the clock has passed.
    void CheckObjectRoutines();
    // Applies every routine from old to new time of day (over midnight when new is earlier),
    // interactive objects through their temporary state.
    void SetObjectRoutineTimeChange(int oldHour, int oldMin, int newHour, int newMin);
    // The next frame restarts the walk of the day.
    void ResetObjectRoutineList();
    void ClearObjectRoutineList();
    int GetNumObjectRoutines() const { return objectRoutines.GetNumInList(); }

    static void S_SetHooks(const oTGameHooks& hooks) { s_hooks = hooks; }
    static const oTGameHooks& S_GetHooks() { return s_hooks; }

    oCWorldTimer* worldTimer = nullptr;     // owned
    oCSpawnManager* spawnManager = nullptr; // owned
    int objectRoutineDay = -1;
    zCListSort<TObjectRoutine> objectRoutines; // owned entries
    TRoutineNode* objectRoutineNext = nullptr; // not owned

private:
    // Applies one routine in the frame's walk.
    void ApplyObjectRoutine(const TObjectRoutine& routine);

    static oTGameHooks s_hooks;
};

// The running session, or null.
extern oCGame* ogame;

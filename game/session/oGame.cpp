#include "game/session/oGame.h"

#include "engine/base/zError.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zVob.h"
#include "game/npc/oNpc.h"
#include "game/session/oSessionParts.h"
#include "game/session/oWorld.h"
#include "game/session/oWorldTimer.h"

oCGame* ogame = nullptr;
oCRtnManager rtnMan;
oTGameHooks oCGame::s_hooks;

oCGame::oCGame() {
    worldTimer = new oCWorldTimer;
    objectRoutines.SetCompare(&oCGame::Sort_Routine);
    ogame = this;
}

oCGame::~oCGame() {
    zCSession::Done();
    if (ogame == this) ogame = nullptr;
    ClearObjectRoutineList();
    delete spawnManager;
    spawnManager = nullptr;
    delete worldTimer;
    worldTimer = nullptr;
}

oCWorld* oCGame::GetGameWorld() {
    zCWorld* w = GetWorld();
    if (!w || !zCObject::CheckInheritance(&oCWorld::classDef, w->_GetClassDef())) return nullptr;
    return static_cast<oCWorld*>(w);
}

void oCGame::SetSpawnManager(oCSpawnManager* manager) {
    if (manager == spawnManager) return;
    delete spawnManager;
    spawnManager = manager;
}

void oCGame::RefreshNpcs() {
    if (oCWorld* w = GetGameWorld()) {
        // a refresh may change the list (a character that dies); walk a copy
        zCArray<oCNpc*> npcs;
        w->GetNpcList().ForEach([&](oCNpc* npc) { npcs.InsertEnd(npc); });
        for (oCNpc* npc : npcs)
            if (!npc->IsAPlayer() && s_hooks.refreshNpc) s_hooks.refreshNpc(npc);
    }
    DeleteTorches();
}

// ---- timed object routines ----

int oCGame::Sort_Routine(TObjectRoutine* a, TObjectRoutine* b) {
    if (a->hour1 < b->hour1) return -1;
    if (a->hour1 == b->hour1 && a->min1 < b->min1) return -1;
    return 1;
}

void oCGame::InsertObjectRoutine(int type, const zSTRING& name, int hour, int min, int state) {
    auto* routine = new TObjectRoutine;
    routine->objName = name;
    routine->stateNum = state;
    routine->hour1 = hour;
    routine->min1 = min;
    routine->type = type;
    objectRoutines.InsertSort(routine);
}

void oCGame::ApplyObjectRoutine(const TObjectRoutine& routine) {
    oCWorld* w = GetGameWorld();
    if (routine.type == 0) {
        oCMobInter::SetAllMobsToState(w, routine.objName, routine.stateNum);
        return;
    }
    zCVob* vob = w ? w->SearchVobByName(routine.objName) : nullptr;
    if (!vob) return;
    if (zCEventManager* em = vob->GetEM()) {
        if (routine.stateNum == 0)
            em->OnUntrigger(nullptr, nullptr);
        else if (routine.stateNum == 1)
            em->OnTrigger(nullptr, nullptr);
    }
}

void oCGame::CheckObjectRoutines() {
    if (!worldTimer) return;
    if (!objectRoutineNext && worldTimer->GetDay() != objectRoutineDay) {
        objectRoutineNext = objectRoutines.GetFirstNode();
        objectRoutineDay = worldTimer->GetDay();
    }
    while (objectRoutineNext) {
        const TObjectRoutine& routine = *objectRoutineNext->data;
        if (!worldTimer->IsLater(routine.hour1, routine.min1)) return;
        // moved on first: an applied routine may run script code that changes the list
        objectRoutineNext = objectRoutineNext->next;
        ApplyObjectRoutine(routine);
    }
}

void oCGame::SetObjectRoutineTimeChange(int oldHour, int oldMin, int newHour, int newMin) {
    const int start = (oldHour * 60 + oldMin) % 1440;
    int end = (newHour * 60 + newMin) % 1440;
    if (end < start) end += 1440;
    oCWorld* w = GetGameWorld();
    int changed = 0;
    if (!objectRoutineNext) objectRoutineNext = objectRoutines.GetFirstNode();
    if (TRoutineNode* first = objectRoutineNext) {
        // A walk that starts before the interval (every routine of today done, or none
        // registered later) starts in the interval's second day.
        int offset = first->data->hour1 * 60 + first->data->min1 < start ? 24 : 0;
        do {
            const TObjectRoutine& routine = *objectRoutineNext->data;
            const int t = (routine.hour1 + offset) * 60 + routine.min1;
            if (t < start || t > end) break;
            if (routine.type == 0) {
                changed += oCMobInter::SetAllMobsToState(w, routine.objName, routine.stateNum);
            } else if (zCVob* vob = w ? w->SearchVobByName(routine.objName) : nullptr) {
                auto* mob = dynamic_cast<oCMobInter*>(vob);
                if (routine.stateNum == 0) {
                    if (mob)
                        mob->SetTempState(0);
                    else if (zCEventManager* em = vob->GetEM())
                        em->OnUntrigger(nullptr, nullptr);
                } else if (routine.stateNum == 1) {
                    if (mob)
                        mob->SetTempState(1);
                    else if (zCEventManager* em = vob->GetEM())
                        em->OnTrigger(nullptr, nullptr);
                    ++changed;
                }
            }
            objectRoutineNext = objectRoutineNext->next;
            if (!objectRoutineNext) {
                objectRoutineNext = objectRoutines.GetFirstNode();
                offset += 24;
            }
        } while (objectRoutineNext != first);
    }
    oCMobInter::TriggerAllMobsToTmpState(w);
    zERR_MESSAGE(4, 0, "U:MOB: Mobsis triggered :" + zSTRING(changed));
}

void oCGame::ResetObjectRoutineList() {
    objectRoutineNext = nullptr;
    objectRoutineDay = -1;
}

void oCGame::ClearObjectRoutineList() {
    objectRoutines.ForEach([](TObjectRoutine* r) { delete r; });
    objectRoutines.DeleteList();
    objectRoutineNext = nullptr;
}

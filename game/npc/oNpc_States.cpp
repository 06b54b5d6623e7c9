// The AI state machine: starting and stepping script and program states, the hero's short list,
// the daily routine and its overlays, the script globals a state runs with, and the state in
// save games and packed buffers.

#include "game/npc/oNpc_States.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zBuffer.h"
#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/cutscene/zCSCutscene.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWaynet.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpc_Messages.h"
#include "game/services/oCutsceneService.h"
#include "game/services/oRoutineService.h"
#include "game/services/oSessionService.h"

// Two records drive a character: StartAIState fills nextState and either marks curState for ending
// or drops it, and DoAIState moves nextState into curState once that is free. Each step of
// DoAIState runs one phase: -1 the start function, 0 the loop, 1 the end; 2 means finished.
// Routine entries take the same path through ActivateRtnState. All characters share the script
// globals, so DoAIState binds them anew before running a phase. m_recordSerial changes when a
// record is replaced, which shows DoAIState that a script function switched states underneath it.
zSTRING oCNpc_States::s_lastError;

oCRtnCutscene::~oCRtnCutscene() {
    ResetPlayState();
}

void oCRtnCutscene::ResetPlayState() {
    oServices::Routines().ResetPlayState(this);
}
// When set, InsertRoutine has the routine service check the character's entries after each
// insertion.
int oCNpc_States::s_bCheckRoutines = 0;

namespace {

// Script indices of the instance globals, -1 until found.
int s_selfIndex = -1;
int s_otherIndex = -1;
int s_victimIndex = -1;
int s_itemIndex = -1;

// The states the hero may run, and their script functions.
constexpr int kHeroStates = 9;
const char* const kHeroStateNames[kHeroStates] = {"ZS_ASSESSMAGIC",
                                                  "ZS_ASSESSSTOPMAGIC",
                                                  "ZS_MAGICFREEZE",
                                                  "ZS_SHORTZAPPED",
                                                  "ZS_ZAPPED",
                                                  "ZS_PYRO",
                                                  "ZS_MAGICSLEEP",
                                                  "",
                                                  ""};
int s_heroStateIndex[kHeroStates] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};

void LookUpIndices(bool again) {
    // With again set, all indices are read anew, which is needed when other scripts are loaded, as
    // a symbol's index belongs to the loaded table. Otherwise only those still negative are looked
    // up.
    if (again || s_selfIndex < 0) s_selfIndex = parser.GetIndex(zSTRING("SELF"));
    if (again || s_otherIndex < 0) s_otherIndex = parser.GetIndex(zSTRING("OTHER"));
    if (again || s_victimIndex < 0) s_victimIndex = parser.GetIndex(zSTRING("VICTIM"));
    if (again || s_itemIndex < 0) s_itemIndex = parser.GetIndex(zSTRING("ITEM"));
    // The first slot speaks for the whole table: while it is -1, all nine names are looked up.
    if (again || s_heroStateIndex[0] == -1)
        for (int i = 0; i < kHeroStates; ++i)
            s_heroStateIndex[i] = parser.GetIndex(zSTRING(kHeroStateNames[i]));
}

bool IsHeroState(int index) {
    // The table starts out filled with -1, so without this test an unknown state would match an
    // unfilled slot and be allowed to the hero.
    if (index < 0) return false;
    for (int i : s_heroStateIndex)
        if (i == index) return true;
    return false;
}

// The object a script global is bound to, when it is of the class (null otherwise).
template <class T> T* BoundObject(int symbolIndex) {
    zCPar_Symbol* sym = symbolIndex >= 0 ? parser.GetSymbol(symbolIndex) : nullptr;
    // The symbol must be an instance with an address before that address may be treated as an
    // object; the class check then guards the cast to T.
    if (!sym || sym->GetType() != zPAR_TYPE_INSTANCE || !sym->GetInstanceAdr()) return nullptr;
    // instance globals are bound to vobs only (characters and items)
    auto* obj = static_cast<zCObject*>(sym->GetInstanceAdr());
    return zCObject::CheckInheritance(&T::classDef, obj->_GetClassDef()) ? static_cast<T*>(obj) : nullptr;
}

// A real cutscene, as opposed to a spoken output unit.
bool IsRealCutscene(zCCutscene* cs) {
    oCCutsceneService& cutscenes = oServices::Cutscenes();
    if (!cs) return false;
    // A context playing an output unit does not count, so mere speech does not hold up DoAIState.
    if (cutscenes.IsContext(cs)) return !cutscenes.IsOutputUnit(cs);
    return true;
}

void StopCutscene(zCCutscene* cs) {
    if (cs) oServices::Cutscenes().Stop(cs);
}

// The clock's hour and minute plus the given ones (an overlay's times are relative to now).
void AddToNow(int& hour, int& min) {
    int day = 0, nowHour = 0, nowMin = 0;
    oServices::Session().GetTime(day, nowHour, nowMin);
    // At 22:50 with 1:20 given, the minutes add up to 70, which makes 10 and carries an hour: 22 +
    // 1 + 1 = 24, which wraps to 0. The result is 0:10 and the day is dropped.
    int m = nowMin + min;
    int h = nowHour + m / 60;
    m %= 60;
    h += hour;
    if (h > 23) h %= 24;
    hour = h, min = m;
}

zCWayNet* GameWayNet() {
    zCWorld* world = oServices::Session().GetWorld();
    return world ? world->GetWayNet() : nullptr;
}

void CreateWayBoxes(oCNpc* npc) {
    if (GameWayNet()) oServices::Routines().CreateWayBoxes(npc);
}

// A text bound once per record read: the cutscene name gets its extension.
zSTRING CutsceneFileName(zSTRING name) {
    name.Upper();
    // "intro" becomes "INTRO.CS", while a name that already has a dot keeps its ending.
    if (name.Search(1, ".") < 0) name += ".CS";
    return name;
}

} // namespace

// ---- life ------------------------------------------------------------------------------------

oCNpc_States::oCNpc_States() {
    LookUpIndices(false);
}

oCNpc_States::~oCNpc_States() {
    // CloseCutscenes needs the owner and its event manager, so it runs before anything is taken
    // apart.
    if (owner) CloseCutscenes();
    rtnNow = nullptr;
    if (owner) oServices::Routines().RemoveRoutine(owner);
    rtnBefore = nullptr;
    delete rtnRoute;
    rtnRoute = nullptr;
    // The owner must still be set here: SetParserInstanceNpc compares with it to know which
    // references were never counted and must not be released.
    SetParserInstanceNpc(s_otherIndex, nullptr);
    SetParserInstanceNpc(s_victimIndex, nullptr);
    owner = nullptr;
    if (parItem) {
        // The global is cleared before the release, which may give up the last reference;
        // otherwise scripts could reach a deleted item.
        parser.SetInstance(s_itemIndex, nullptr);
        parItem->Release();
        parItem = nullptr;
    }
}

void oCNpc_States::S_InitScriptIndices() {
    LookUpIndices(true);
}

// ---- queries ---------------------------------------------------------------------------------

int oCNpc_States::GetState() const {
    // 0 means that no state is running. A program state reports its negative number even if it has
    // a script function as well: state -4 gives -4, not the function's index.
    if (!curState.valid) return 0;
    if (curState.prgIndex < -1) return curState.prgIndex;
    return curState.index;
}

int oCNpc_States::IsInState(int n) const {
    if (curState.valid) return n == curState.index || n == curState.prgIndex;
    // The waiting state is asked only when none is running, so one queued behind a valid current
    // state is not reported.
    return nextState.valid && (n == nextState.index || n == nextState.prgIndex);
}

int oCNpc_States::IsScriptStateActive() const {
    return curState.valid && !curState.name.IsEmpty();
}

int oCNpc_States::GetStateTime() const {
    if (!curState.valid) return 0;
    // stateTime counts milliseconds and the division drops the rest: 2999 gives 2 seconds.
    return static_cast<int>(curState.stateTime) / 1000;
}

void oCNpc_States::SetStateTime(int seconds) {
    if (curState.valid) curState.stateTime = static_cast<float>(seconds) * 1000.0f;
}

int oCNpc_States::IsInRoutine() const {
    if (curState.valid) return curState.isRtnState;
    // With neither record valid the character counts as being in its routine, because DoAIState
    // would then start a routine state.
    return !nextState.valid;
}

int oCNpc_States::IsInCutscene() const {
    zCEventManager* em = owner ? owner->GetEM(1) : nullptr;
    return em && em->GetCutsceneMode();
}

int oCNpc_States::GetLastRoutineState() const {
    return rtnNow ? rtnNow->GetState() : 0;
}

int oCNpc_States::IsAIStateDriven() const {
    // Such a character has no routine entries and falls back on the one state named by
    // startAIState.
    return !hasRoutine && owner && owner->startAIState > 0;
}

zSTRING oCNpc_States::GetRoutineName() const {
    if (!owner || owner->dailyRoutine <= 0) return zSTRING();
    zCPar_Symbol* sym = parser.GetSymbol(owner->dailyRoutine);
    return sym ? sym->name : zSTRING();
}

zSTRING oCNpc_States::GetStateInfo() const {
    // A routine state ZS_TALK that has looped for 2500 ms outside a cutscene, on a character with
    // 3 references, reads "ZS_TALK_LOOP/R/(2) Ref:3". In phase -1 the name gets no ending.
    zSTRING s = curState.name;
    if (curState.phase == 0)
        s += "_LOOP";
    else if (curState.phase == 1)
        s += "_END";
    else if (curState.phase == 2)
        s += "_INTERRUPT";
    s += "/";
    if (IsInRoutine()) s += "R/";
    if (IsInCutscene()) s += "CS/";
    s += "(" + zSTRING(GetStateTime()) + ")";
    s += " Ref:" + zSTRING(owner ? owner->GetRefCtr() : 0);
    return s;
}

int oCNpc_States::CanPlayerUseAIState(const TNpcAIState& s) {
    if (!s.valid) return 0;
    // Script states must be in the hero's list; of the program states only -3 and -4 are allowed.
    if (s.prgIndex >= -1) return IsHeroState(s.index) ? 1 : 0;
    return s.prgIndex == -3 || s.prgIndex == -4;
}

// Unlike the overload above this one can change the machine: a script state that the hero may not
// run is wiped, and the waiting record with it.
int oCNpc_States::CanPlayerUseAIState() {
    if (!curState.valid) return 0;
    if (curState.prgIndex >= -1 && !IsHeroState(curState.index)) {
        ClearAIState();
        return 0;
    }
    return CanPlayerUseAIState(curState);
}

// ---- starting and stepping -------------------------------------------------------------------

void oCNpc_States::FillRecord(TNpcAIState& s, int state) {
    // The name leads to the other two functions: ZS_TALK gives ZS_TALK_LOOP and ZS_TALK_END. A
    // negative number indexes npcStatesPrg directly, so the caller must have checked that it lies
    // in -6 to -2, as StartAIState does.
    if (state >= 0) {
        s.prgIndex = 0;
        zCPar_Symbol* sym = parser.GetSymbolInfo(state);
        s.name = sym ? sym->name : zSTRING();
        s.index = state;
    } else {
        s.prgIndex = state;
        s.name = npcStatesPrg[-state];
        s.index = parser.GetIndex(s.name);
    }
    s.loop = parser.GetIndex(s.name + "_LOOP");
    s.end = parser.GetIndex(s.name + "_END");
}

void oCNpc_States::CallWithSelf(int function) {
    parser.SetInstance(zSTRING("SELF"), owner);
    parser.CallFunc(function);
}

void oCNpc_States::HoldItem(oCItem* item) {
    parser.SetInstance(s_itemIndex, item);
    // The new item gains its reference before the old one loses its own, so passing the item
    // already held cannot delete it in between.
    if (item) item->AddRef();
    if (parItem) parItem->Release();
    parItem = item;
}

// Checks the request, fills nextState, deals with the running state and then takes one step at
// once if the character is awake and in a world. A result of 0 is therefore not always a refusal:
// for a sleeping character the state is recorded and waits for a later DoAIState.
int oCNpc_States::StartAIState(int state, int endOldState, int, float, int isRtnState) {
    if (!owner || !oCNpc::IsScriptStateAIEnabled()) return 0;
    zCEventManager* em = owner->GetEM(1);
    if (zCCutscene* cs = em ? em->GetCutscene() : nullptr) {
        if (IsRealCutscene(cs)) {
            s_lastError = "Cutscene mode active.";
            return 0;
        }
        // Speech does not block a new state; it is cut off instead.
        CloseCutscenes();
    }

    // The record is built aside so that a refusal further down leaves nextState as it was.
    TNpcAIState next;
    if (state >= 0) {
        zCPar_Symbol* sym = parser.GetSymbolInfo(state);
        const zSTRING name = sym ? sym->name : zSTRING();
        // Only a name that begins with ZS_ is a state; the search must find it at position 0.
        if (name.Search("ZS_") != 0) {
            // a plain function: run it now with the caller's bindings, neither record changes
            const int saved = curState.isRtnState;
            curState.isRtnState = isRtnState;
            CallWithSelf(state);
            curState.isRtnState = saved;
            return 1;
        }
        FillRecord(next, state);
    } else {
        // The program states are -2 to -6. Anything else would read outside the names in
        // FillRecord.
        if (state > -2 || state < -6) {
            zERR_WARNING("U:NPC: " + owner->GetInstanceName() + ": Illegal AI-State" + zSTRING(state) +
                         " not found.");
            return 0;
        }
        FillRecord(next, state);
    }
    next.phase = -1;
    next.valid = 1;
    next.isRtnState = isRtnState;

    const bool hero = owner->IsSelfPlayer() != 0;
    // the hero keeps what it runs when asked into a state it may not run: that state would be
    // dropped at its first step, with the old one already gone
    if (hero && !CanPlayerUseAIState(next)) return 0;

    // The bindings are captured now, because other characters will have rebound the globals by the
    // time DoAIState runs this state. The references taken keep the objects alive until they are
    // replaced.
    SetParserInstanceNpc(s_otherIndex, BoundObject<oCNpc>(s_otherIndex));
    SetParserInstanceNpc(s_victimIndex, BoundObject<oCNpc>(s_victimIndex));
    if (oCItem* item = BoundObject<oCItem>(s_itemIndex); item != parItem) HoldItem(item);

    nextState.index = next.index;
    nextState.loop = next.loop;
    nextState.end = next.end;
    nextState.name = next.name;
    nextState.prgIndex = next.prgIndex;
    nextState.phase = -1;
    nextState.valid = 1;
    nextState.isRtnState = isRtnState;

    if (endOldState) {
        // The old state stays valid, so DoAIState runs its end function first and takes up
        // nextState on a later step. If no state was valid, nextState is taken up at once.
        curState.phase = 1;
    } else {
        curState.phase = 2;
        // Without endOldState the old state is dropped and its end function is not called. The new
        // serial stops a DoAIState further up the call stack from moving the phase on.
        curState.valid = 0;
        ++m_recordSerial;
        // A character busy with a mob or an item is not interrupted and keeps its message queue,
        // which DoAIState then waits for.
        if (!owner->GetInteractMob() && !owner->interactItem && (!hero || CanPlayerUseAIState(nextState))) {
            if (zCModel* model = owner->GetModel()) model->StopAnisLayerRange(2, 256);
            owner->Interrupt(0, 1);
            owner->ClearEM();
        }
    }
    if (owner->GetSleepingMode() != zVOB_SLEEPING && owner->GetHomeWorld()) return DoAIState();
    return 0;
}

int oCNpc_States::StartAIState(const zSTRING& name, int endOldState, int a, float b, int isRtnState) {
    const int index = parser.GetIndex(name);
    // Index 0 is refused here like a missing name.
    if (index > 0) return StartAIState(index, endOldState, a, b, isRtnState);
    zERR_WARNING("U:AI: Scriptstate " + name + " not found.");
    return 0;
}

void oCNpc_States::TryRoutineStart() {
    // The flag is cleared first because a successful start comes back into DoAIState through
    // StartAIState, which would try the routine again if it were still set. A failure sets it for
    // the next step.
    startNewRoutine = 0;
    if (!ActivateRtnState(0)) startNewRoutine = 1;
}

// Does at most one phase of the current state per call, and only with an empty message queue, so
// messages queued by a script function are worked off before the next function is called.
int oCNpc_States::DoAIState() {
    if (!owner) return 0;
    // Time is counted ahead of the tests below, so a looping state ages even while messages or a
    // cutscene hold it up.
    if (curState.valid && curState.phase == 0) curState.stateTime += ztimer.GetFrameTimeF();
    if (!oCNpc::IsScriptStateAIEnabled()) return 0;
    zCEventManager* em = owner->GetEM(1);
    if (em && IsRealCutscene(em->GetCutscene())) return 0;

    const bool hero = owner->IsSelfPlayer() != 0;
    // the machine waits while the character works through its message queue
    if (!em || em->IsEmpty(1)) {
        // A pending routine start may replace a routine state or fill an idle machine, but it does
        // not push out a state that was started for another reason.
        if (startNewRoutine && !hero &&
            ((curState.valid && curState.isRtnState) || (!curState.valid && !nextState.valid)))
            TryRoutineStart();

        if (!curState.valid) {
            if (nextState.valid) {
                // Must be read before the index is overwritten in the next line.
                lastAIState = curState.index;
                curState.index = nextState.index;
                curState.loop = nextState.loop;
                curState.end = nextState.end;
                curState.phase = nextState.phase;
                curState.name = nextState.name;
                curState.prgIndex = nextState.prgIndex;
                curState.isRtnState = nextState.isRtnState;
                curState.valid = 1;
                curState.stateTime = 0;
                nextState.valid = 0;
                // Lets an outer DoAIState notice the change if this one was called from within a
                // script function.
                ++m_recordSerial;
                owner->ClearPerception();
            } else if (!hero) {
                TryRoutineStart();
            }
        }

        if (hero) {
            if (!curState.valid) return 0;
            // A script state outside the hero's list is wiped here, which covers records that did
            // not pass StartAIState, such as loaded ones.
            if (curState.prgIndex >= -1 && !IsHeroState(curState.index)) {
                ClearAIState();
                return 0;
            }
            // Other program states are not run for the hero, but their record is kept.
            if (curState.prgIndex < -1 && curState.prgIndex != -3 && curState.prgIndex != -4) return 0;
        }

        if (curState.valid) {
            // every frame of every awake character: the global by its index while that still
            // names it (scripts loaded since give it another)
            const zCPar_Symbol* self = parser.GetSymbol(s_selfIndex);
            if (!self || self->name != "SELF") s_selfIndex = parser.GetIndex(zSTRING("SELF"));
            // SELF is this character, and the other three are what StartAIState captured, whatever
            // the last character's step left in the globals.
            parser.SetInstance(s_selfIndex, owner);
            parser.SetInstance(s_otherIndex, parOther);
            parser.SetInstance(s_victimIndex, parVictim);
            parser.SetInstance(s_itemIndex, parItem);
            // a function may start another state, which replaces the record: then the phase it
            // was called for is not the new state's
            const unsigned serial = m_recordSerial;
            switch (curState.phase) {
            case -1:
                owner->SetPerceptionTime(5000.0f);
                owner->PrintStateCallDebug(curState.name, curState.index, 0);
                // A program state may have no script function; it then passes straight on to its
                // loop phase.
                if (curState.index > 0) parser.CallFunc(curState.index);
                if (serial == m_recordSerial) curState.phase = 0;
                break;
            case 0: {
                // A state without a loop function keeps this 1 and so ends after a single step.
                // With one, 0 means go on and any other value means finished; a call that gives
                // nothing back counts as 0.
                int result = 1;
                if (curState.loop > 0) {
                    if (owner->showStateDebug)
                        owner->PrintStateCallDebug(curState.name + "_LOOP", curState.loop, 0);
                    const void* r = parser.CallFunc(curState.loop);
                    result = r ? *static_cast<const int*>(r) : 0;
                }
                if (serial != m_recordSerial) break;
                // This state ignores the loop's result and follows on each step until it is ended
                // or replaced from outside.
                if (curState.prgIndex == -6) {
                    owner->Follow();
                    break;
                }
                if (curState.prgIndex == -4) owner->CheckUnconscious();
                // The serial is compared a second time because CheckUnconscious may have switched
                // states after the first test.
                if (result != 0 && serial == m_recordSerial) curState.phase = 1;
                break;
            }
            case 1:
                // an end function that starts a state with endOldState would end itself again
                if (m_endingSerial == serial) break;
                // Marks this record as ending. If the end function calls StartAIState with
                // endOldState, that call steps the machine again with the same serial and stops at
                // the test above.
                m_endingSerial = serial;
                if (curState.end > 0) {
                    if (owner->showStateDebug)
                        owner->PrintStateCallDebug(curState.name + "_END", curState.end, 0);
                    parser.CallFunc(curState.end);
                }
                // Stands for no ending in progress, so that a later record can run its own end
                // function.
                m_endingSerial = ~0u;
                if (serial == m_recordSerial) {
                    // The record becomes free only after its end function has returned; nextState
                    // then moves in on the next step. The other fields stay readable, which the
                    // test of prgIndex below relies on.
                    curState.phase = 2;
                    curState.valid = 0;
                    ++m_recordSerial;
                    // the end of unconsciousness: a living character gets up from the floor
                    if (curState.prgIndex == -4 && !owner->IsDead()) owner->StandUp(0, 1);
                }
                break;
            default:
                break;
            }
        }
    }

    // This lies outside the queue test, so a routine entry's cutscene can start while messages are
    // still waiting. It needs a looping routine state and a world to play in.
    if (curState.valid && curState.phase == 0 && curState.isRtnState && rtnNow && rtnNow->cutscene &&
        owner->GetHomeWorld()) {
        oCRtnCutscene* cs = rtnNow->cutscene;
        oCCutsceneService& cutscenes = oServices::Cutscenes();
        const bool playing = cutscenes.PoolHasFlags(cs->csName, 1);
        const bool played = cutscenes.PoolHasFlags(cs->csName, 2);
        // A cutscene that is already playing is not started twice, and one that has been played
        // starts again only if replay is set.
        if (!playing && (cs->replay || !played)) {
            // The movement is closed around the start and opened again afterwards, only if it was
            // open, so that the two calls stay paired.
            const bool moving = owner->IsInMovement();
            if (moving) owner->EndMovement();
            zCCutscene* ctx = cutscenes.StartCutscene(owner->GetHomeWorld(), cs->csName, owner);
            if (ctx) cs->replay = cutscenes.Replay(ctx);
            if (moving) owner->BeginMovement();
        }
    }
    return 1;
}

void oCNpc_States::EndCurrentState() {
    if (!curState.valid) return;
    // The end function runs at once only if DoAIState gets through; with messages waiting, the
    // phase stays 1 and the end follows once the queue is empty.
    curState.phase = 1;
    DoAIState();
}

void oCNpc_States::ClearAIState() {
    for (TNpcAIState* s : {&curState, &nextState}) {
        s->valid = 0;
        s->index = -1;
        s->prgIndex = -1;
        s->phase = -1;
        s->name.Clear();
    }
    // Tells a DoAIState in progress that its record is gone, so it does not write a phase into the
    // cleared one.
    ++m_recordSerial;
}

// ---- routines --------------------------------------------------------------------------------

int oCNpc_States::StartRtnState(int force) {
    // The hero has no routine, so there is nothing to start and nothing to retry; 1 keeps the
    // caller from seeing a failure.
    if (!owner || owner->IsSelfPlayer()) return 1;
    startNewRoutine = 0;
    const int r = ActivateRtnState(force);
    if (!r) startNewRoutine = 1;
    return r;
}

// Starts the state of the current routine entry or, without a routine, the character's
// startAIState. force ends a cutscene that is in the way and skips the tests for waiting messages
// and for a state outside the routine.
int oCNpc_States::ActivateRtnState(int force) {
    if (!owner || owner->IsSelfPlayer() || !oCNpc::IsScriptStateAIEnabled()) return 0;
    if (!owner->IsConditionValid()) {
        s_lastError = "Condition not valid.";
        return 0;
    }
    zCEventManager* em = owner->GetEM(1);
    if (em && em->GetCutsceneMode()) {
        if (!force) {
            s_lastError = "In Cutscene Mode.";
            return 0;
        }
        StopCutscene(em->GetCutscene());
    }
    if (!hasRoutine) {
        if (owner->startAIState <= 0) return 0;
        // Both records are dropped without an end function, so that the test below finds the
        // machine free.
        if (force) curState.valid = nextState.valid = 0;
        if (!curState.valid && !nextState.valid) return StartAIState(owner->startAIState, 1, 0, 0.0f, 0);
        return 0;
    }
    if (!rtnNow) {
        s_lastError = "No current Routine.";
        return 0;
    }
    if (!force) {
        if (em && !em->IsEmpty(1)) {
            s_lastError = "EM not empty.";
            return 0;
        }
        // Already running the wanted state counts as success, and the state is not begun again.
        if (GetState() == rtnNow->GetState()) return 1;
        // A state started for another reason keeps running; the routine has to wait until it ends.
        if (!(curState.valid && curState.isRtnState) && !(!curState.valid && !nextState.valid)) {
            s_lastError = "No routine state currently running.";
            return 0;
        }
    }
    // Set before the start, because StartAIState may run the state's first function before it
    // returns.
    owner->scriptWp = rtnNow->GetWaypoint();
    if (!rtnBefore) {
        zERR_WARNING("U: NPC: rtnBefore unknown");
    } else if (zCWorld* world = owner->GetHomeWorld()) {
        oCCutsceneService& cutscenes = oServices::Cutscenes();
        zCCutscene* ctx = cutscenes.GetStartedCutscene(world, owner);
        // Only the cutscene that belongs to the previous routine entry is stopped, not another one
        // this character has started.
        if (ctx && rtnBefore->cutscene && cutscenes.IsNamed(ctx, rtnBefore->cutscene->csName))
            StopCutscene(ctx);
    }
    rtnChanged = 0;
    // The old state is asked to end, so its end function runs before the new routine state takes
    // over.
    return StartAIState(rtnNow->GetState(), 1, 0, 0.0f, 1);
}

void oCNpc_States::SetRoutine(oCRtnEntry* now, oCRtnEntry* before) {
    if (now == rtnNow && before && before == rtnBefore) return;
    // Without a given predecessor the entry in force until now becomes it, so this must happen
    // before rtnNow is replaced.
    rtnBefore = before ? before : rtnNow;
    if (rtnNow && rtnNow->cutscene) rtnNow->cutscene->ResetPlayState();
    rtnNow = now;
    // The route belongs to this object and fits only the old pair of entries. Without a way net or
    // either entry it stays null.
    delete rtnRoute;
    rtnRoute = nullptr;
    if (rtnBefore && rtnNow)
        if (zCWayNet* net = GameWayNet())
            rtnRoute = net->FindRoute(rtnBefore->GetWaypoint(), rtnNow->GetWaypoint(), owner);
    if (rtnNow && owner) owner->scriptWp = rtnNow->GetWaypoint();
}

void oCNpc_States::InitRoutine() {
    rtnBefore = rtnNow = nullptr;
    if (!owner || owner->dailyRoutine == 0) return;
    // The entries come from running the routine's script function with SELF bound to the owner.
    // rtnBefore is cleared above because InsertRoutine moves it along with each new entry.
    CallWithSelf(owner->dailyRoutine);
    CreateWayBoxes(owner);
}

void oCNpc_States::ClearRoutine() {
    rtnBefore = rtnNow = nullptr;
    delete rtnRoute;
    rtnRoute = nullptr;
}

void oCNpc_States::ChangeRoutine(const zSTRING& name) {
    if (!owner) return;
    // The name "START" for the character with id 100 looks for the function RTN_START_100.
    ChangeRoutine(parser.GetIndex("RTN_" + name + "_" + zSTRING(owner->id)));
}

void oCNpc_States::ChangeRoutine(int function) {
    if (!owner) return;
    // Refused before anything is removed, so a misspelt name leaves the old routine in force.
    if (function <= 0) {
        zERR_WARNING("U:RTN:Routine change failed:" + owner->GetInstanceName());
        return;
    }
    // The old entries must go before the new function adds its own, or both routines would be
    // mixed. The pointers to them are cleared for the same reason.
    oServices::Routines().RemoveRoutine(owner);
    owner->dailyRoutine = function;
    rtnBefore = rtnNow = nullptr;
    CallWithSelf(function);
    CreateWayBoxes(owner);
    oServices::Routines().UpdateSingleRoutine(owner);
    zERR_MESSAGE(5, 0, "U:RTN:Routine change :" + owner->GetInstanceName());
}

void oCNpc_States::InsertRoutine(int hour1, int min1, int hour2, int min2, int stateFunc,
                                 const zSTRING& waypoint, int) {
    // without a routine manager nothing would keep the entry
    if (!owner || !oServices::Routines().KeepsRoutines()) return;
    hasRoutine = 1;
    if (rtnOverlay) {
        // Both ends of the period move by the same clock time. At 10:00 an overlay from 0:00 to
        // 1:30 becomes 10:00 to 11:30.
        AddToNow(hour1, min1);
        AddToNow(hour2, min2);
        ++rtnOverlayCount;
    }
    auto* entry = new oCRtnEntry(hour1, min1, hour2, min2, stateFunc, waypoint, -1);
    entry->overlay = rtnOverlay;
    entry->npc = owner;
    oServices::Routines().Insert(owner, entry);
    // Until SetRoutine gives it its usual meaning, rtnBefore marks the entry added last.
    // InsertRoutineCS and StopInsertOverlayRoutine depend on this.
    rtnBefore = entry;
    if (s_bCheckRoutines) oServices::Routines().CheckConsistency(owner);
}

void oCNpc_States::InsertRoutineCS(const zSTRING& cutscene, const zSTRING& role) {
    // The cutscene goes to the entry added last, so this has to follow its InsertRoutine. A second
    // call for the same entry replaces the first cutscene.
    if (!rtnBefore) return;
    delete rtnBefore->cutscene;
    auto* cs = new oCRtnCutscene;
    cs->csName = CutsceneFileName(cutscene);
    cs->roleName = role;
    cs->roleName.Upper();
    cs->npc = owner;
    cs->flag = 0;
    rtnBefore->cutscene = cs;
}

void oCNpc_States::BeginInsertOverlayRoutine() {
    // RemoveOverlay rebuilds the daily routine, which is why the entries are removed again right
    // after it. The flag is set last, so that entries of that rebuild are not taken for overlay
    // ones.
    if (rtnOverlayCount > 0) RemoveOverlay();
    if (owner) oServices::Routines().RemoveRoutine(owner);
    rtnOverlayCount = 0;
    rtnNow = rtnBefore = nullptr;
    rtnOverlay = 1;
}

// Ends what BeginInsertOverlayRoutine began; the entries in between must be inserted before this
// call, while rtnOverlay is still set.
void oCNpc_States::StopInsertOverlayRoutine() {
    if (rtnBefore && oServices::Routines().KeepsRoutines()) {
        // The closing entry has no length and no state (-1): if the last one ends at 11:30, it
        // runs from 11:30 to 11:30 at the same waypoint.
        auto* closing = new oCRtnEntry(rtnBefore->hour2, rtnBefore->min2, rtnBefore->hour2, rtnBefore->min2,
                                       -1, rtnBefore->GetWaypoint(), -1);
        closing->overlay = rtnOverlay;
        closing->npc = owner;
        oServices::Routines().Insert(owner, closing);
    }
    oServices::Routines().CreateWayBoxes(owner);
    oServices::Routines().UpdateSingleRoutine(owner);
    rtnOverlay = 0;
}

void oCNpc_States::RemoveOverlayEntry(oCRtnEntry* entry) {
    if (!entry || !entry->overlay) return;
    // Compared before the removal, after which the entry may no longer be used.
    const bool wasNow = entry == rtnNow;
    oServices::Routines().RemoveEntry(entry);
    --rtnOverlayCount;
    // With the last overlay entry gone the daily routine is built again and an entry is chosen
    // from it. While others remain, only a pointer to the removed entry is cleared.
    if (rtnOverlayCount <= 0) {
        InitRoutine();
        rtnNow = nullptr;
        oServices::Routines().UpdateSingleRoutine(owner);
    } else if (wasNow) {
        rtnNow = nullptr;
    }
}

void oCNpc_States::RemoveOverlay() {
    // The count is set to 0 first, since all overlay entries go at once.
    rtnOverlayCount = 0;
    oServices::Routines().RemoveOverlay(owner);
    InitRoutine();
    rtnNow = nullptr;
    oServices::Routines().UpdateSingleRoutine(owner);
}

void oCNpc_States::InitAIStateDriven(const zVEC3& pos) {
    aiStatePos = pos;
    zCWayNet* net = GameWayNet();
    // The waypoint nearest to the position becomes the character's script waypoint; without a way
    // net or a hit the old one stays.
    zCWaypoint* wp = net ? net->GetNearestWaypoint(pos) : nullptr;
    if (wp && owner) owner->scriptWp = wp->GetName();
}

// ---- script globals and cutscenes --------------------------------------------------------------

void oCNpc_States::SetParserInstanceNpc(int symbolIndex, oCNpc* npc) {
    oCNpc** slot = nullptr;
    if (symbolIndex >= 0 && symbolIndex == s_otherIndex)
        slot = &parOther;
    else if (symbolIndex >= 0 && symbolIndex == s_victimIndex)
        slot = &parVictim;
    // An unknown symbol or an unchanged character leaves the binding and the reference counts
    // alone.
    if (!slot || *slot == npc) return;
    // the owner is never held by its own state: the reference would keep it alive for ever
    if (*slot && *slot != owner) (*slot)->Release();
    parser.SetInstance(symbolIndex, npc);
    *slot = npc;
    if (npc && npc != owner) npc->AddRef();
}

void oCNpc_States::SetParserInstanceItem(oCItem* item) {
    if (item != parItem) HoldItem(item);
}

// Gives up the references taken for OTHER, VICTIM and ITEM without ending the running state.
void oCNpc_States::ClearParserReferences() {
    SetParserInstanceNpc(s_otherIndex, nullptr);
    SetParserInstanceNpc(s_victimIndex, nullptr);
    if (parItem) HoldItem(nullptr);
}

void oCNpc_States::StartOutputUnit(int unit) {
    zCWorld* world = owner ? owner->GetHomeWorld() : nullptr;
    if (world) oServices::Cutscenes().StartOutputUnit(world, unit, owner);
}

void oCNpc_States::StartCutscene(const zSTRING& name, const zSTRING&) {
    zCWorld* world = owner ? owner->GetHomeWorld() : nullptr;
    if (world) oServices::Cutscenes().StartCutscene(world, name, owner);
}

void oCNpc_States::CloseCutscenes() {
    if (!owner) return;
    zCEventManager* em = owner->GetEM(1);
    if (em && em->GetCutsceneMode()) owner->StopFaceAni(zSTRING(NPC_TALK_ANI));
    // The cutscene of the event manager and the one this character started in its world are
    // stopped separately, as either may exist without the other.
    if (em) StopCutscene(em->GetCutscene());
    if (zCWorld* world = owner->GetHomeWorld())
        StopCutscene(oServices::Cutscenes().GetStartedCutscene(world, owner));
}

// ---- save games --------------------------------------------------------------------------------

void oCNpc_States::ArchiveRecord(zCArchiver& arc, const char* prefix, const TNpcAIState& s) {
    // Neither phase nor stateTime is written, so a loaded state begins again with its start
    // function.
    const std::string p(prefix);
    arc.WriteBool((p + ".valid").c_str(), s.valid);
    arc.WriteString((p + ".name").c_str(), s.name);
    arc.WriteInt((p + ".prgIndex").c_str(), s.prgIndex);
    arc.WriteBool((p + ".isRtnState").c_str(), s.isRtnState);
}

void oCNpc_States::ResolveByName(TNpcAIState& s) {
    // Program states take their name from the table, others keep the stored one. The function
    // indices are looked up by name because they can differ once the scripts have changed.
    if (s.prgIndex <= -2 && s.prgIndex >= -6) s.name = npcStatesPrg[-s.prgIndex];
    s.index = parser.GetIndex(s.name);
    s.loop = parser.GetIndex(s.name + "_LOOP");
    s.end = parser.GetIndex(s.name + "_END");
}

void oCNpc_States::UnarchiveRecord(zCArchiver& arc, const char* prefix, TNpcAIState& s) {
    const std::string p(prefix);
    s.phase = -1;
    arc.ReadBool((p + ".valid").c_str(), s.valid);
    arc.ReadString((p + ".name").c_str(), s.name);
    arc.ReadInt((p + ".prgIndex").c_str(), s.prgIndex);
    arc.ReadBool((p + ".isRtnState").c_str(), s.isRtnState);
    ResolveByName(s);
}

void oCNpc_States::Archive(zCArchiver& arc) {
    if (!arc.InSaveGame()) return;
    ArchiveRecord(arc, "curState", curState);
    ArchiveRecord(arc, "nextState", nextState);
    arc.WriteInt("lastAIState", lastAIState);
    arc.WriteBool("hasRoutine", hasRoutine);
    arc.WriteBool("rtnChanged", rtnChanged);
    arc.WriteBool("rtnOverlay", rtnOverlay);
    arc.WriteInt("rtnOverlayCount", rtnOverlayCount);
    arc.WriteInt("walkmode_routine", walkmode_routine);
    arc.WriteBool("weaponmode_routine", weaponmode_routine);
    arc.WriteBool("startNewRoutine", startNewRoutine);
    arc.WriteInt("aiStateDriven", aiStateDriven);
    arc.WriteVec3("aiStatePos", aiStatePos);
    // Overlay times are relative to the moment they were inserted, so the daily function could not
    // recreate these entries; they are saved in full.
    if (rtnOverlayCount > 0) oServices::Routines().WriteRoutine(arc, owner, 1);
}

void oCNpc_States::Unarchive(zCArchiver& arc) {
    if (!arc.InSaveGame()) return;
    UnarchiveRecord(arc, "curState", curState);
    // a program state without a script function is still a state
    if (curState.valid && curState.index == -1 && curState.prgIndex >= -1)
        zERR_FAULT("U:NPC: Cannot reinitialize AI-State of " +
                   (owner ? owner->GetInstanceName() : zSTRING()) + ". ScriptState : " + curState.name);
    UnarchiveRecord(arc, "nextState", nextState);
    arc.ReadInt("lastAIState", lastAIState);
    arc.ReadBool("hasRoutine", hasRoutine);
    arc.ReadBool("rtnChanged", rtnChanged);
    arc.ReadBool("rtnOverlay", rtnOverlay);
    arc.ReadInt("rtnOverlayCount", rtnOverlayCount);
    arc.ReadInt("walkmode_routine", walkmode_routine);
    arc.ReadBool("weaponmode_routine", weaponmode_routine);
    arc.ReadBool("startNewRoutine", startNewRoutine);
    arc.ReadInt("aiStateDriven", aiStateDriven);
    arc.ReadVec3("aiStatePos", aiStatePos);
    ++m_recordSerial;
    // The count read above decides whether entries follow, by the same test as in Archive. Reading
    // them must come before FindRoutine, which is to find the current and previous entry.
    if (rtnOverlayCount > 0) oServices::Routines().ReadRoutine(arc, owner);
    oServices::Routines().FindRoutine(owner, rtnNow, rtnBefore);
}

// ---- packed form -------------------------------------------------------------------------------

namespace {
constexpr std::uint32_t kPackVersion = 1;

void PackRecord(zCBuffer& b, const TNpcAIState& s) {
    b.WriteBool(s.valid, 1);
    b.WriteString(s.name);
    // Despite its name, WriteBool takes a number and the bits to write, here 32 for whole
    // integers.
    b.WriteBool(s.prgIndex, 32);
    b.WriteBool(s.isRtnState, 1);
    b.WriteBool(s.phase, 32);
    b.WriteFloat(s.stateTime);
}

void UnpackRecord(zCBuffer& b, TNpcAIState& s) {
    // Reads in the order and with the bit widths of PackRecord; a change to one needs the same
    // change in the other. The function indices are not stored, as UnpackState finds them by name.
    s.valid = b.ReadBool(1);
    s.name = b.ReadString();
    s.prgIndex = b.ReadBool(32);
    s.isRtnState = b.ReadBool(1);
    s.phase = b.ReadBool(32);
    s.stateTime = b.ReadFloat();
}
} // namespace

void oCNpc_States::PackState(zCBuffer& buffer) {
    // The version comes first, so that UnpackState can turn down another layout before reading
    // further. It has to be raised when the fields below or in PackRecord change.
    buffer.WriteBool(static_cast<int>(kPackVersion), 32);
    PackRecord(buffer, curState);
    PackRecord(buffer, nextState);
    buffer.WriteBool(lastAIState, 32);
    buffer.WriteBool(hasRoutine, 1);
    buffer.WriteBool(rtnOverlay, 1);
    buffer.WriteBool(rtnOverlayCount, 32);
    buffer.WriteBool(startNewRoutine, 1);
    buffer.WriteFloat(aiStatePos.x);
    buffer.WriteFloat(aiStatePos.y);
    buffer.WriteFloat(aiStatePos.z);
}

void oCNpc_States::UnpackState(zCBuffer& buffer) {
    if (static_cast<std::uint32_t>(buffer.ReadBool(32)) != kPackVersion) return;
    // Everything is read into locals, so the object is touched only once the whole buffer has
    // proved readable.
    TNpcAIState cur, next;
    UnpackRecord(buffer, cur);
    UnpackRecord(buffer, next);
    const int last = buffer.ReadBool(32);
    const int routine = buffer.ReadBool(1);
    const int overlay = buffer.ReadBool(1);
    const int overlayCount = buffer.ReadBool(32);
    const int retry = buffer.ReadBool(1);
    zVEC3 pos;
    pos.x = buffer.ReadFloat();
    pos.y = buffer.ReadFloat();
    pos.z = buffer.ReadFloat();
    // a short or damaged buffer changes nothing
    if (buffer.HasError()) return;
    for (TNpcAIState* s : {&cur, &next}) {
        // The number later indexes npcStatesPrg, so 5 or -9 becomes -1 and the state is then found
        // by its name alone. An unknown phase falls back to the start function.
        if (s->prgIndex > 0 || s->prgIndex < -6) s->prgIndex = -1;
        if (s->phase < -1 || s->phase > 2) s->phase = -1;
        ResolveByName(*s);
    }
    // Unlike a save game, the packed form keeps phase and stateTime, so a state goes on where it
    // was instead of starting over.
    curState = cur;
    nextState = next;
    lastAIState = last;
    hasRoutine = routine;
    rtnOverlay = overlay;
    rtnOverlayCount = overlayCount;
    startNewRoutine = retry;
    aiStatePos = pos;
    ++m_recordSerial;
}

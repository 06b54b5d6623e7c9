// The news-memory and daily-routine built-ins: news recorded in a witness's memory through the
// session's news manager, and the entries, overlays and switches of a character's routine through
// its state machine (whose entries the routine manager keeps).

#include "engine/base/zError.h"
#include "engine/script/zParser.h"
#include "game/externals/oExternals.h"
#include "game/externals/oExternals_Builtins.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpc_States.h"
#include "game/session/oGame.h"
#include "game/session/oWorld.h"
#include "game/session/life/oNewsManager.h"

#include <vector>

using namespace oExtArg;

namespace {

// Numbers and characters alternate on the stack, victim first and witness last, so the pops cannot
// be regrouped by type. A character that is not valid does not end the call: it is reported and
// goes on to CreateNews as null. Without a news manager nothing is recorded.
void MemoryEntry(const char* name, int guildVictim) {
    zCParser* par = Par();
    oCNpc* victim = PopNpcParam(name, 1);
    const int news = PopInt(par);
    oCNpc* offender = PopNpcParam(name, 1);
    const int gossip = PopInt(par);
    oCNpc* witness = PopNpcParam(name, 1);
    if (oCNewsManager* man = ogame ? ogame->GetNewsManager() : nullptr)
        man->CreateNews(news, gossip, witness, offender, victim, guildVictim);
}

int Npc_MemoryEntry() {
    MemoryEntry("Npc_MemoryEntry", 0);
    return 0;
}

// Differs from Npc_MemoryEntry only in the flag that marks the victim as standing for a guild.
int Npc_MemoryEntryGuild() {
    MemoryEntry("Npc_MemoryEntryGuild", 1);
    return 0;
}

// "TA" and "TA_Min": the waypoint, the state, the stop and start times, then the character.
void InsertEntry(const char* name, bool withMinutes) {
    zCParser* par = Par();
    const zSTRING waypoint = Pop(par);
    const int state = PopInt(par);
    // Minutes lie above their hour and are popped only when the script passed them. TA with 8 and
    // 16 thus means 8:00 to 16:00; an unconditional pop would take the stop hour for minutes.
    const int stopMin = withMinutes ? PopInt(par) : 0;
    const int stopHour = PopInt(par);
    const int startMin = withMinutes ? PopInt(par) : 0;
    const int startHour = PopInt(par);
    oCNpc* npc = PopNpcParam(name, 0);
    if (!npc) {
        ReportParamError("... wp-name: " + waypoint, 1);
        return;
    }
    // The times come off the stack stop first but are passed start first.
    npc->state.InsertRoutine(startHour, startMin, stopHour, stopMin, state, waypoint, -1);
}

int TA() {
    InsertEntry("TA", false);
    return 0;
}

int TA_Min() {
    InsertEntry("TA_Min", true);
    return 0;
}

// The role is popped before the cutscene, then both are passed on the other way round. Nothing is
// inserted for a character that is not valid.
int TA_CS() {
    zCParser* par = Par();
    const zSTRING role = Pop(par);
    const zSTRING cutscene = Pop(par);
    oCNpc* npc = PopNpcParam("TA_CS", 0);
    if (!npc) {
        ReportParamError("... cs-name: " + cutscene + ", role-name: " + role, 1);
        return 0;
    }
    npc->state.InsertRoutineCS(cutscene, role);
    return 0;
}

// Only switches the character's state machine; nothing here checks that TA_EndOverlay follows.
int TA_BeginOverlay() {
    if (oCNpc* npc = PopNpcParam("TA_BeginOverlay", 1)) npc->state.BeginInsertOverlayRoutine();
    return 0;
}

int TA_EndOverlay() {
    if (oCNpc* npc = PopNpcParam("TA_EndOverlay", 1)) npc->state.StopInsertOverlayRoutine();
    return 0;
}

int TA_RemoveOverlay() {
    if (oCNpc* npc = PopNpcParam("TA_RemoveOverlay", 1)) npc->state.RemoveOverlay();
    return 0;
}

// The routine function runs script code that may bind SELF, OTHER and VICTIM for itself.
void ChangeKeepingInstances(oCNpc* npc, const zSTRING& routine) {
    // Saving and restoring form a pair around the change. A return placed between them would leave
    // the script with the instances the routine function had bound.
    SaveScriptInstances();
    npc->state.ChangeRoutine(routine);
    RestoreScriptInstances();
}

// The change happens during the call and is not queued as a message.
int Npc_ExchangeRoutine() {
    const zSTRING routine = Pop(Par());
    oCNpc* npc = PopNpcParam("Npc_ExchangeRoutine", 0);
    if (!npc) {
        ReportParamError("... routineName: " + routine, 1);
        return 0;
    }
    ChangeKeepingInstances(npc, routine);
    return 0;
}

// Gives the new routine to every character, other than the hero, whose routine name contains the
// old one. The new name is the second argument and so is popped first.
int Rtn_Exchange() {
    zCParser* par = Par();
    zSTRING newRoutine = Pop(par);
    zSTRING oldRoutine = Pop(par);
    // Both names and each character's current one are put in upper case, so the comparison ignores
    // case.
    newRoutine.Upper();
    oldRoutine.Upper();
    // a copy: a routine function may insert or remove characters
    std::vector<oCNpc*> npcs;
    if (oCWorld* w = ogame ? ogame->GetGameWorld() : nullptr)
        w->GetNpcList().ForEach([&](oCNpc* n) { npcs.push_back(n); });
    int changed = 0;
    for (oCNpc* npc : npcs) {
        // The hero and characters without a routine are passed over and do not count as changed.
        if (!npc || npc->IsSelfPlayer() || !npc->state.HasRoutine()) continue;
        zSTRING current = npc->state.GetRoutineName();
        current.Upper();
        // Search gives a negative value when the text is not found, so part of a name is enough:
        // "start" matches a routine called "Rtn_Start_12". Each match gets the very same new
        // routine name.
        if (current.Search(oldRoutine) < 0) continue;
        ChangeKeepingInstances(npc, newRoutine);
        ++changed;
    }
    // Reported only when not a single character matched; a partial success stays silent.
    if (!changed) ReportParamError("Rtn_Exchange(): no npc found with routine: " + oldRoutine, 1);
    return 0;
}

} // namespace

// ---- registration ------------------------------------------------------------------------------

namespace {
using namespace oExtType;
// clang-format off
const oTBuiltinRow kRows[] = {
    {"Npc_MemoryEntry",      &Npc_MemoryEntry,      V, {N, I, N, I, N, 0}},
    {"Npc_MemoryEntryGuild", &Npc_MemoryEntryGuild, V, {N, I, N, I, N, 0}},
    {"TA",                   &TA,                   V, {N, I, I, C, S, 0}},
    {"TA_Min",               &TA_Min,               V, {N, I, I, I, I, C, S, 0}},
    {"TA_CS",                &TA_CS,                V, {N, S, S, 0}},
    {"TA_BeginOverlay",      &TA_BeginOverlay,      V, {N, 0}},
    {"TA_EndOverlay",        &TA_EndOverlay,        V, {N, 0}},
    {"TA_RemoveOverlay",     &TA_RemoveOverlay,     V, {N, 0}},
    {"Npc_ExchangeRoutine",  &Npc_ExchangeRoutine,  V, {N, S, 0}},
    {"Rtn_Exchange",         &Rtn_Exchange,         V, {S, S, 0}},
};
// clang-format on
} // namespace

// TA and TA_Min share InsertEntry, so a change to its pops must be matched in both rows.
std::span<const oTBuiltinRow> oExtRows_Routine() {
    return kRows;
}

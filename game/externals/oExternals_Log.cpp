// The quest-log and mission-entry built-ins: topics are found by their exact title, missions by
// their instance index among those in play.

#include "engine/script/zParser.h"
#include "game/externals/oExternals.h"
#include "game/externals/oExternals_Builtins.h"
#include "game/story/oLogManager.h"
#include "game/session/life/oMission.h"

using namespace oExtArg;

namespace {

// Backs the script calls that open quest-log topics, append text to them, set their status, and
// extend or mark missions. Each function pops its arguments in the reverse of the order its row in
// kRows declares, then works on the log manager or on misMan. A title without a topic is skipped
// silently, while an instance index without a mission is reported by MissionOrReport, whose null
// result the callers test before use.
oCMission* MissionOrReport(int instance) {
    if (oCMission* m = misMan.GetMission(instance)) return m;
    ReportParamError("S: Mission " + SymbolNameOr(parser.GetSymbol(instance), "[UNKNOWN]") + " not found !", 1);
    return nullptr;
}

} // namespace

namespace oExt {

int Log_CreateTopic() {
    zCParser* par = Par();
    const int section = PopInt(par);
    const zSTRING name = Pop(par);
    oCLogManager& log = oCLogManager::GetLogManager();
    // A topic that already exists keeps its section and entries, so a second call with the same
    // title changes nothing, even with another section number.
    if (!log.GetTopic(name)) log.Insert(new oCLogTopic(name, section));
    return 0;
}

int Log_AddEntry() {
    zCParser* par = Par();
    const zSTRING text = Pop(par);
    const zSTRING name = Pop(par);
    if (oCLogTopic* topic = oCLogManager::GetLogManager().GetTopic(name)) topic->AddEntry(text);
    return 0;
}

int Log_SetTopicStatus() {
    zCParser* par = Par();
    const int status = PopInt(par);
    const zSTRING name = Pop(par);
    if (oCLogTopic* topic = oCLogManager::GetLogManager().GetTopic(name)) topic->m_enuStatus = status;
    return 0;
}

int Mis_AddMissionEntry() {
    zCParser* par = Par();
    const zSTRING text = Pop(par);
    const int instance = PopInstanceIndex(par);
    if (oCMission* m = MissionOrReport(instance)) m->AddEntry(text);
    return 0;
}

int Mis_RemoveMission() {
    const int instance = PopInstanceIndex(Par());
    // The mission is only marked here; this call does not delete the object or take it out of
    // misMan.
    if (oCMission* m = MissionOrReport(instance)) m->removed = 1;
    return 0;
}

} // namespace oExt

// ---- registration ------------------------------------------------------------------------------

namespace {
using namespace oExtType;
// clang-format off
const oTBuiltinRow kRows[] = {
    {"Log_CreateTopic",     &oExt::Log_CreateTopic,     V, {S, I, 0}},
    {"Log_AddEntry",        &oExt::Log_AddEntry,        V, {S, S, 0}},
    {"Log_SetTopicStatus",  &oExt::Log_SetTopicStatus,  V, {S, I, 0}},
    {"Mis_AddMissionEntry", &oExt::Mis_AddMissionEntry, V, {N, S, 0}},
    {"Mis_RemoveMission",   &oExt::Mis_RemoveMission,   V, {N, 0}},
};
// clang-format on
} // namespace

// The span views a table with static lifetime, so it stays valid after the return.
std::span<const oTBuiltinRow> oExtRows_Log() {
    return kRows;
}

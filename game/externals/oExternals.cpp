// The built-in frame: the registration table, the argument routines and warnings, the saved
// script instances, string results and the video built-ins.

#include "game/externals/oExternals.h"

#include "app/oGameManager.h"
#include "engine/base/zError.h"
#include "engine/script/zParser.h"
#include "game/externals/oExternals_Builtins.h"
#include "game/items/oItem.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"

#include <vector>

oTExternalsHooks oExternalsHooks;

namespace {

constexpr int V = zPAR_TYPE_VOID;
constexpr int F = zPAR_TYPE_FLOAT;
constexpr int I = zPAR_TYPE_INT;
constexpr int S = zPAR_TYPE_STRING;
constexpr int N = zPAR_TYPE_INSTANCE;

struct TRow {
    const char* name;
    zTParFunc func;
    int result;
    int params[10]; // ended by 0
};

// The registration table in its order; each family's rows stand at their places.
// clang-format off
const TRow kTable[] = {
    {"ExitGame",                 &oExt::ExitGame,                 V, {0}},
    {"ExitSession",              &oExt::ExitSession,              V, {0}},
    {"PlayVideo",                &oExt::PlayVideo,                I, {S, 0}},
    {"PlayVideoEx",              &oExt::PlayVideoEx,              I, {S, I, I, 0}},
    {"SetPercentDone",           &oExt::SetPercentDone,           V, {I, 0}},
    {"IntroduceChapter",         &oExt::IntroduceChapter,         V, {S, S, S, S, I, 0}},
    {"Wld_SetGuildAttitude",     &oExt::Wld_SetGuildAttitude,     V, {I, I, I, 0}},
    {"Wld_GetGuildAttitude",     &oExt::Wld_GetGuildAttitude,     I, {I, I, 0}},
    {"AI_PlayCutscene",          &oExt::AI_PlayCutscene,          V, {N, S, 0}},
    {"AI_Snd_Play",              &oExt::AI_Snd_Play,              V, {N, S, 0}},
    {"AI_Snd_Play3D",            &oExt::AI_Snd_Play3D,            V, {N, N, S, 0}},
    {"Snd_Play",                 &oExt::Snd_Play,                 V, {S, 0}},
    {"Snd_Play3d",               &oExt::Snd_Play3d,               V, {N, S, 0}},
    {"Snd_GetDistToSource",      &oExt::Snd_GetDistToSource,      I, {N, 0}},
    {"Snd_IsSourceNpc",          &oExt::Snd_IsSourceNpc,          I, {N, 0}},
    {"Snd_IsSourceItem",         &oExt::Snd_IsSourceItem,         I, {N, 0}},
    {"Npc_CanSeeSource",         &oExt::Npc_CanSeeSource,         I, {N, 0}},
    {"Mdl_SetVisual",            &oExt::Mdl_SetVisual,            V, {N, S, 0}},
    {"Mdl_SetVisualBody",        &oExt::Mdl_SetVisualBody,        V, {N, S, I, I, S, I, I, I, 0}},
    {"Mdl_ApplyOverlayMds",      &oExt::Mdl_ApplyOverlayMds,      V, {N, S, 0}},
    {"Mdl_ApplyOverlayMdsTimed", &oExt::Mdl_ApplyOverlayMdsTimed, V, {N, S, I, 0}},
    {"Mdl_RemoveOverlayMds",     &oExt::Mdl_RemoveOverlayMds,     V, {N, S, 0}},
    {"Mdl_ApplyRandomAni",       &oExt::Mdl_ApplyRandomAni,       V, {N, S, S, 0}},
    {"Mdl_ApplyRandomAniFreq",   &oExt::Mdl_ApplyRandomAniFreq,   V, {N, S, F, 0}},
    {"Mdl_SetModelScale",        &oExt::Mdl_SetModelScale,        V, {N, F, F, F, 0}},
    {"Mdl_SetModelFatness",      &oExt::Mdl_SetModelFatness,      V, {N, F, 0}},
    {"Mdl_StartFaceAni",         &oExt::Mdl_StartFaceAni,         V, {N, S, F, F, 0}},
    {"Mdl_ApplyRandomFaceAni",   &oExt::Mdl_ApplyRandomFaceAni,   V, {N, S, F, F, F, F, F, 0}},
    {"Wld_IsTime",               &oExt::Wld_IsTime,               I, {I, I, I, I, 0}},
    {"Wld_GetDay",               &oExt::Wld_GetDay,               I, {0}},
    {"Wld_IsRaining",            &oExt::Wld_IsRaining,            I, {0}},
    {"Wld_SetTime",              &oExt::Wld_SetTime,              V, {I, I, 0}},
    {"Wld_InsertNpc",            &oExt::Wld_InsertNpc,            V, {I, S, 0}},
    {"Wld_SpawnNpcRange",        &oExt::Wld_SpawnNpcRange,        V, {N, I, I, F, 0}},
    {"Wld_PlayEffect",           &oExt::Wld_PlayEffect,           V, {S, N, N, I, I, I, I, 0}},
    {"AI_PlayFX",                &oExt::AI_PlayFX,                V, {N, N, S, 0}},
    {"AI_StopFX",                &oExt::AI_StopFX,                V, {N, S, 0}},
    {"Wld_RemoveNpc",            &oExt::Wld_RemoveNpc,            V, {I, 0}},
    {"Wld_InsertNpcAndRespawn",  &oExt::Wld_InsertNpcAndRespawn,  V, {I, S, I, 0}},
    {"Wld_InsertItem",           &oExt::Wld_InsertItem,           V, {I, S, 0}},
    {"Wld_InsertObject",         &oExt::Wld_InsertObject,         V, {S, S, 0}},
    {"Wld_RemoveItem",           &oExt::Wld_RemoveItem,           I, {N, 0}},
    {"Wld_ExchangeGuildAttitudes", &oExt::Wld_ExchangeGuildAttitudes, V, {S, 0}},
    {"Wld_SetObjectRoutine",     &oExt::Wld_SetObjectRoutine,     V, {I, I, S, I, 0}},
    {"Wld_SetMobRoutine",        &oExt::Wld_SetMobRoutine,        V, {I, I, S, I, 0}},
    {"Wld_SendTrigger",          &oExt::Wld_SendTrigger,          V, {S, 0}},
    {"Wld_SendUntrigger",        &oExt::Wld_SendUntrigger,        V, {S, 0}},
    {"Game_InitGerman",          &oExt::Game_InitGerman,          I, {0}},
    {"Game_InitEnglish",         &oExt::Game_InitEnglish,         I, {0}},
};
// clang-format on

// The saved SELF, OTHER and VICTIM, one set per open save.
struct TSaved {
    oCNpc* npc[3];
};
std::vector<TSaved> s_saved;
const char* const kSavedNames[3] = {"SELF", "OTHER", "VICTIM"};

// String results: a ring, so that the results of one expression do not overwrite each other.
constexpr int kResultRing = 64;
zSTRING s_results[kResultRing];
int s_nextResult = 0;

// The object bound to the symbol when it may be taken as a game object: only instances of the
// classes laid over game objects hold one.
zCObject* GameObjectOf(zCPar_Symbol* sym) {
    if (!sym || (sym->GetType() != zPAR_TYPE_INSTANCE && sym->GetType() != zPAR_TYPE_PROTOTYPE))
        return nullptr;
    zCPar_Symbol* cls = sym->GetClass();
    if (!cls || (cls->name != "C_NPC" && cls->name != "C_ITEM")) return nullptr;
    return static_cast<zCObject*>(sym->GetInstanceAdr());
}

enum class TBound { Null, Npc, Item, Mob, Other };

TBound KindOf(zCPar_Symbol* sym) {
    if (!sym || !sym->GetInstanceAdr()) return TBound::Null;
    zCObject* obj = GameObjectOf(sym);
    auto* vob = dynamic_cast<zCVob*>(obj);
    if (!vob) return TBound::Other;
    if (oCVob::IsNpc(vob)) return TBound::Npc;
    if (oCVob::IsItem(vob)) return TBound::Item;
    if (oCVob::IsMob(vob)) return TBound::Mob;
    return TBound::Other;
}

// Takes the instance argument; the symbol it names, or null (no message) for none.
zCPar_Symbol* PopInstanceSymbol() {
    zCParser* par = zCParser::GetParser();
    if (!par) return nullptr;
    int index = 0;
    par->GetInstanceAndIndex(index);
    return par->GetSymbol(index);
}

} // namespace

int oGetNumRegisteredExternals() {
    return static_cast<int>(sizeof(kTable) / sizeof(kTable[0]));
}

const char* oGetRegisteredExternal(int index) {
    return index >= 0 && index < oGetNumRegisteredExternals() ? kTable[index].name : nullptr;
}

int oCountBoundExternals(zCParser& par) {
    int bound = 0;
    zCPar_SymbolTable& table = par.GetSymbolTable();
    for (int i = 0; i < table.GetNumInList(); ++i) {
        zCPar_Symbol* sym = table.GetSymbol(i);
        if (sym->GetType() == zPAR_TYPE_FUNC && sym->HasFlag(zPAR_FLAG_EXTERNAL) && sym->GetNativeFunc())
            ++bound;
    }
    return bound;
}

void oCGame::DefineExternals_Moxi(zCParser* par) {
    if (!par) return;
    for (const TRow& row : kTable)
        par->DefineExternalList(zSTRING(row.name), row.func, row.result, row.params);
}

// ---- arguments ------------------------------------------------------------------------------

void ReportParamError(const zSTRING& message, int reportCaller) {
    zerr.Warning("C: SCRIPT: " + message);
    if (!reportCaller) return;
    zCPar_Symbol* fn = parser.GetSymbol(parser.GetCurrentFunc());
    if (fn) zerr.Warning("C: SCRIPT: last parser func-name: " + fn->name);
}

oCNpc* PopNpcParam(const zSTRING& builtinName, int reportCaller) {
    zCPar_Symbol* sym = PopInstanceSymbol();
    if (!sym) return nullptr;
    const TBound kind = KindOf(sym);
    if (kind == TBound::Npc) return dynamic_cast<oCNpc*>(GameObjectOf(sym));
    const zSTRING head = builtinName + "(): illegal param: \"" + sym->name + "\"";
    switch (kind) {
    case TBound::Null:
        ReportParamError(head + " is NULL.", reportCaller);
        break;
    case TBound::Item:
        ReportParamError(head + " is an item and not a npc. ", reportCaller);
        break;
    case TBound::Mob:
        ReportParamError(head + " is a mob and not a npc. ", reportCaller);
        break;
    default:
        ReportParamError(head + " is invalid (bug? -> contact me!). ", 0);
        break;
    }
    return nullptr;
}

oCItem* PopItemParam(const zSTRING& builtinName, int reportCaller) {
    zCPar_Symbol* sym = PopInstanceSymbol();
    if (!sym) return nullptr;
    const TBound kind = KindOf(sym);
    if (kind == TBound::Item) return dynamic_cast<oCItem*>(GameObjectOf(sym));
    const zSTRING head = builtinName + "(): illegal param: \"" + sym->name + "\"";
    switch (kind) {
    case TBound::Null:
        ReportParamError(head + " is NULL.", reportCaller);
        break;
    case TBound::Mob:
        ReportParamError(head + " is a mob and not an item. ", reportCaller);
        break;
    default:
        ReportParamError(head + " is invalid (bug? -> contact me!). ", 0);
        break;
    }
    return nullptr;
}

zCVob* oPopVobParam(int& index, zCPar_Symbol*& sym) {
    zCParser* par = zCParser::GetParser();
    index = 0;
    sym = nullptr;
    if (!par) return nullptr;
    par->GetInstanceAndIndex(index);
    sym = par->GetSymbol(index);
    return dynamic_cast<zCVob*>(GameObjectOf(sym));
}

// ---- saved instances --------------------------------------------------------------------------

void SaveScriptInstances() {
    TSaved saved{};
    for (int i = 0; i < 3; ++i) {
        zCPar_Symbol* sym = parser.GetSymbol(zSTRING(kSavedNames[i]));
        if (sym && KindOf(sym) == TBound::Npc) saved.npc[i] = dynamic_cast<oCNpc*>(GameObjectOf(sym));
    }
    s_saved.push_back(saved);
}

void RestoreScriptInstances() {
    TSaved saved{};
    if (!s_saved.empty()) {
        saved = s_saved.back();
        s_saved.pop_back();
    }
    for (int i = 0; i < 3; ++i)
        parser.SetInstance(zSTRING(kSavedNames[i]), saved.npc[i]);
}

void ReturnString(zCParser* par, const zSTRING& text) {
    zSTRING& slot = s_results[s_nextResult];
    s_nextResult = (s_nextResult + 1) % kResultRing;
    slot = text;
    if (par) par->SetReturn(slot);
}

// ---- videos ------------------------------------------------------------------------------------

namespace oExt {

int PlayVideo() {
    zCParser* par = zCParser::GetParser();
    zSTRING name;
    par->GetParameter(name);
    par->SetReturn(gameMan ? gameMan->PlayVideo(name) : 0);
    return 0;
}

int PlayVideoEx() {
    zCParser* par = zCParser::GetParser();
    int endSession = 0, blackScreen = 0;
    zSTRING name;
    par->GetParameter(endSession);
    par->GetParameter(blackScreen);
    par->GetParameter(name);
    par->SetReturn(gameMan ? gameMan->PlayVideoEx(name, static_cast<short>(blackScreen), endSession) : 0);
    return 0;
}

} // namespace oExt

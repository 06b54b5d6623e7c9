// The built-in frame: the registration order, the argument routines and warnings, the saved
// script instances, string results and the video built-ins.

#include "game/externals/oExternals.h"

#include "game/shell/oGameManager.h"
#include "engine/base/zError.h"
#include "engine/script/zParser.h"
#include "game/externals/oExternals_Builtins.h"
#include "game/items/oItem.h"
#include "game/npc/oNpc.h"
#include "game/services/oSessionService.h"
#include "game/session/oGame.h"
#include "engine/world/zEventMan.h"
#include "game/npc/oNpcMessage.h"

#include <cstring>
#include <vector>


namespace {

// The registration order; a name whose family has not landed has no row and is skipped.
// clang-format off
const char* const kOrder[] = {
    "IntToString", "FloatToString", "FloatToInt", "IntToFloat", "ConcatStrings", "Print",
    "PrintDebug", "PrintScreen", "AI_PrintScreen", "PrintDialog", "PrintDebugInst",
    "PrintDebugInstCh", "PrintDebugCh", "PrintMulti", "ExitGame", "ExitSession", "PlayVideo",
    "PlayVideoEx", "SetPercentDone", "IntroduceChapter", "Npc_MemoryEntry", "Npc_MemoryEntryGuild",
    "Npc_HasNews", "Npc_GetNewsWitness", "Npc_GetNewsOffender", "Npc_GetNewsVictim",
    "Npc_IsNewsGossip", "Npc_DeleteNews", "Npc_GetGuildAttitude", "Npc_GetActiveSpell",
    "Npc_GetActiveSpellCat", "Npc_GetActiveSpellLevel", "Npc_SetActiveSpellInfo", "Wld_DetectItem",
    "Wld_DetectPlayer", "Wld_DetectNpc", "Wld_DetectNpcEx", "Wld_DetectNpcExAtt",
    "Wld_SetGuildAttitude", "Wld_GetGuildAttitude", "Wld_IsMobAvailable", "Wld_IsFPAvailable",
    "Wld_IsNextFPAvailable", "Npc_CreateSpell", "Npc_LearnSpell", "Npc_HasItems", "Npc_GiveItem",
    "CreateInvItem", "CreateInvItems", "Npc_GetInvItem", "Npc_GetInvItemBySlot",
    "Npc_RemoveInvItem", "Npc_RemoveInvItems", "Npc_ClearInventory", "Npc_IsInState",
    "Npc_WasInState", "Npc_IsInRoutine", "AI_SetNpcsToState", "Npc_HasDetectedNpc",
    "Npc_SetAttitude", "Npc_SetTempAttitude", "Npc_GetAttitude", "Npc_GetPermAttitude",
    "Npc_ChangeAttribute", "Npc_GetComrades", "Npc_IsNear", "Npc_GetDistToNpc",
    "Npc_GetHeightToNpc", "Npc_GetDistToPlayer", "Npc_GetDistToItem", "Npc_GetDistToWP",
    "Npc_CanSeeNpc", "Npc_CanSeeNpcFreeLOS", "Npc_CanSeeItem", "Npc_IsPlayer", "Npc_KnowsPlayer",
    "Npc_SetKnowsPlayer", "Npc_IsInFightMode", "Npc_IsAiming", "Npc_StartItemReactModules",
    "Npc_HasOffered", "EquipItem", "Npc_SetToFistMode", "Npc_SetToFightMode", "Npc_IsDead",
    "AI_StartState", "AI_ContinueRoutine", "Npc_GetStateTime", "Npc_SetStateTime", "AI_Output",
    "AI_OutputSVM", "AI_OutputSVM_Overlay", "AI_PlayCutscene", "AI_CanSeeNpc", "AI_Wait",
    "AI_Waitms", "AI_WaitTillEnd", "AI_AlignToWP", "AI_SetWalkMode", "AI_PlayAni", "AI_PlayAniBS",
    "AI_GotoWP", "AI_Teleport", "AI_GotoItem", "AI_GotoNpc", "AI_AlignToFP", "AI_GotoFP",
    "Npc_IsOnFP", "AI_GotoNextFP", "AI_GotoSound", "AI_TakeItem", "AI_DropItem", "AI_DrawWeapon",
    "AI_RemoveWeapon", "Npc_HasRangedWeaponWithAmmo", "Npc_HasEquippedWeapon",
    "Npc_HasEquippedMeleeWeapon", "Npc_HasEquippedRangedWeapon", "Npc_HasEquippedArmor",
    "Npc_HasReadiedWeapon", "Npc_HasReadiedMeleeWeapon", "Npc_HasReadiedRangedWeapon",
    "Npc_GetTrueGuild", "Npc_SetTrueGuild", "Npc_AreWeStronger", "Npc_GetTarget",
    "Npc_GetNextTarget", "Npc_GetLookAtTarget", "Npc_IsNextTargetAvailable", "Npc_SetTarget",
    "Npc_GetBodyState", "Npc_HasBodyFlag", "Npc_IsInCutscene", "Npc_IsVoiceActive", "Npc_StopAni",
    "Npc_GetDetectedMob", "Npc_PlayAni", "Npc_IsDetectedMobOwnedByNpc",
    "Npc_IsDetectedMobOwnedByGuild", "Wld_GetMobState", "Npc_ClearAIQueue",
    "InfoManager_HasFinished", "AI_StopProcessInfos", "AI_ProcessInfos", "Info_AddChoice",
    "Info_ClearChoices", "Npc_KnowsInfo", "Npc_CheckInfo", "Npc_GiveInfo", "Npc_GetTalentSkill",
    "Npc_GetTalentValue", "Npc_SetTalentSkill", "Npc_SetTalentValue", "Tal_Configure",
    "Npc_GetNearestWP", "Npc_GetNextWP", "Npc_IsWayBlocked", "Npc_GetReadiedWeapon",
    "Npc_GetEquippedMeleeWeapon", "Npc_GetEquippedRangedWeapon", "Npc_GetEquippedArmor",
    "AI_EquipBestMeleeWeapon", "AI_EquipBestRangedWeapon", "AI_EquipBestArmor",
    "AI_UnequipWeapons", "AI_UnequipArmor", "AI_EquipArmor", "AI_ReadyMeleeWeapon",
    "AI_ReadyRangedWeapon", "AI_TurnAway", "AI_TurnToNPC", "AI_WhirlAround",
    "AI_WhirlAroundToSource", "AI_TurnToSound", "AI_QuickLook", "AI_LookAt", "AI_LookAtNpc",
    "AI_StopLookAt", "AI_PointAt", "AI_PointAtNpc", "AI_StopPointAt", "AI_Standup",
    "AI_StandupQuick", "AI_Flee", "AI_AimAt", "AI_StopAim", "AI_ShootAt", "AI_Defend",
    "AI_CombatReactToDamage", "AI_ReadySpell", "AI_UnreadySpell", "Npc_HasSpell", "AI_Attack",
    "AI_FinishingMove", "AI_Dodge", "AI_UseItem", "AI_UseItemToState", "Npc_RefuseTalk",
    "Npc_SetRefuseTalk", "AI_Ask", "AI_AskText", "AI_WaitForQuestion", "Hlp_IsItem",
    "Hlp_GetInstanceID", "Hlp_Random", "Hlp_StrCmp", "Hlp_GetNpc", "Hlp_IsValidNpc",
    "Hlp_IsValidItem", "AI_Snd_Play", "AI_Snd_Play3D", "Snd_Play", "Snd_Play3d",
    "Snd_GetDistToSource", "Snd_IsSourceNpc", "Snd_IsSourceItem", "Npc_CanSeeSource",
    "Mis_GetStatus", "Mis_SetStatus", "Mis_OnTime", "Log_CreateTopic", "Log_AddEntry",
    "Log_SetTopicStatus", "Mis_AddMissionEntry", "Mis_RemoveMission", "Npc_CheckAvailableMission",
    "Npc_CheckRunningMission", "Npc_CheckOfferMission", "Mdl_SetVisual", "Mdl_SetVisualBody",
    "Mdl_ApplyOverlayMds", "Mdl_ApplyOverlayMdsTimed", "Mdl_RemoveOverlayMds",
    "Mdl_ApplyRandomAni", "Mdl_ApplyRandomAniFreq", "Mdl_SetModelScale", "Mdl_SetModelFatness",
    "Mdl_StartFaceAni", "Mdl_ApplyRandomFaceAni", "Wld_IsTime", "Wld_GetDay", "Wld_IsRaining",
    "Wld_SetTime", "Wld_InsertNpc", "Wld_SpawnNpcRange", "Wld_PlayEffect", "Wld_StopEffect",
    "AI_PlayFX", "AI_StopFX", "Wld_RemoveNpc", "Wld_InsertNpcAndRespawn", "Wld_InsertItem",
    "Wld_InsertObject", "Wld_RemoveItem", "Wld_ExchangeGuildAttitudes", "Wld_SetObjectRoutine",
    "Wld_SetMobRoutine", "Wld_SendTrigger", "Wld_SendUntrigger", "Npc_OwnedByNpc",
    "Npc_OwnedByGuild", "AI_TakeMob", "AI_DropMob", "AI_UseMob", "Mob_CreateItems", "Mob_HasItems",
    "Doc_Create", "Doc_CreateMap", "Doc_SetPages", "Doc_SetPage", "Doc_SetFont", "Doc_SetLevel",
    "Doc_SetLevelCoords", "Doc_SetMargins", "Doc_PrintLine", "Doc_PrintLines", "Doc_Show",
    "Doc_Open", "Doc_Font", "Doc_Print", "Doc_MapCoordinates", "TA", "TA_Min", "TA_CS",
    "TA_BeginOverlay", "TA_EndOverlay", "TA_RemoveOverlay", "Npc_ExchangeRoutine", "Rtn_Exchange",
    "Perc_SetRange", "Npc_SetPercTime", "Npc_PercEnable", "Npc_PercDisable", "Npc_SendPassivePerc",
    "Npc_SendSinglePerc", "Npc_PerceiveAll", "Wld_AssignRoomToGuild", "Wld_AssignRoomToNpc",
    "Wld_GetPlayerPortalOwner", "Wld_GetPlayerPortalGuild", "Wld_GetFormerPlayerPortalOwner",
    "Wld_GetFormerPlayerPortalGuild", "Npc_IsPlayerInMyRoom", "Npc_IsInPlayersRoom",
    "Npc_WasPlayerInMyRoom", "Npc_GetPortalOwner", "Npc_GetPortalGuild", "Hlp_CutscenePlayed",
    "Game_InitGerman", "Game_InitEnglish",
};
// clang-format on
constexpr int kNumOrder = static_cast<int>(sizeof(kOrder) / sizeof(kOrder[0]));

// Every family's rows.
std::span<const oTBuiltinRow> (*const kFamilies[])() = {
    &oExtRows_Video,     &oExtRows_Documents, &oExtRows_Info,       &oExtRows_Routine,
    &oExtRows_World,     &oExtRows_Perception, &oExtRows_Print,     &oExtRows_Log,
    &oExtRows_Rooms,     &oExtRows_NpcQuery,  &oExtRows_NpcTarget,  &oExtRows_Sense,
    &oExtRows_AI,        &oExtRows_Equip,     &oExtRows_Combat,     &oExtRows_SoundModel,
};

// The rows in registration order, found once.
const std::vector<const oTBuiltinRow*>& Registered() {
    // Built on the first call and then kept. The outer loop runs over the names, so kOrder alone
    // decides the order, whatever the order of the families or of their rows. A row whose name is
    // missing from kOrder is never registered, so a new built-in needs an entry in both places.
    // The list holds pointers into the families' tables, which must therefore live as long as the
    // program, as kRows below does.
    static const std::vector<const oTBuiltinRow*> rows = [] {
        std::vector<const oTBuiltinRow*> list;
        for (const char* name : kOrder)
            for (auto family : kFamilies)
                for (const oTBuiltinRow& row : family())
                    if (std::strcmp(row.name, name) == 0) list.push_back(&row);
        return list;
    }();
    return rows;
}

// The saved SELF, OTHER and VICTIM, one set per open save.
struct TSaved {
    // Indexed like kSavedNames; null where the symbol held no character. The pointers take no
    // reference, so the characters must still exist when they are restored.
    oCNpc* npc[3];
};
// Used as a stack: the latest save is restored first, which lets saves nest.
std::vector<TSaved> s_saved;
const char* const kSavedNames[3] = {"SELF", "OTHER", "VICTIM"};

// String results: a ring, so that the results of one expression do not overwrite each other.
constexpr int kResultRing = 64;
// Written by ReturnString alone. The slots are static, so a result outlives the built-in that
// produced it.
zSTRING s_results[kResultRing];
// The slot the next result goes to, from 0 to kResultRing - 1.
int s_nextResult = 0;

// The object bound to the symbol when it may be taken as a game object: only instances of the
// classes laid over game objects hold one.
zCObject* GameObjectOf(zCPar_Symbol* sym) {
    // A prototype is accepted like an instance; symbols of other types hold no object address.
    if (!sym || (sym->GetType() != zPAR_TYPE_INSTANCE && sym->GetType() != zPAR_TYPE_PROTOTYPE))
        return nullptr;
    zCPar_Symbol* cls = sym->GetClass();
    // The class name has to be checked before the cast below, because a static_cast tests nothing.
    // An instance of another script class has an address too, but treating that memory as a
    // zCObject would make the dynamic_casts of the callers undefined.
    if (!cls || (cls->name != "C_NPC" && cls->name != "C_ITEM")) return nullptr;
    return static_cast<zCObject*>(sym->GetInstanceAdr());
}

// What an instance argument turned out to hold. Null covers a missing symbol and one with nothing
// bound; Other covers an object of a foreign script class and a game object that is neither
// character, item nor mob.
enum class TBound { Null, Npc, Item, Mob, Other };

TBound KindOf(zCPar_Symbol* sym) {
    // Asked before the class, so an unbound symbol counts as Null whatever its class, and Other
    // implies that something is bound.
    if (!sym || !sym->GetInstanceAdr()) return TBound::Null;
    zCObject* obj = GameObjectOf(sym);
    auto* vob = dynamic_cast<zCVob*>(obj);
    if (!vob) return TBound::Other;
    // The object decides, not the symbol's class: a C_ITEM symbol that currently holds a character
    // gives Npc.
    if (oCVob::IsNpc(vob)) return TBound::Npc;
    if (oCVob::IsItem(vob)) return TBound::Item;
    if (oCVob::IsMob(vob)) return TBound::Mob;
    return TBound::Other;
}

// Takes the instance argument; the symbol it names, or null (no message) for none.
zCPar_Symbol* PopInstanceSymbol() {
    // The parser that is running the built-in, which need not be the global parser.
    zCParser* par = zCParser::GetParser();
    if (!par) return nullptr;
    int index = 0;
    // Only the index matters here, so the returned address is dropped; the callers fetch the
    // object through GameObjectOf, which checks the class first. The argument is taken even if no
    // symbol is found for it.
    par->GetInstanceAndIndex(index);
    return par->GetSymbol(index);
}

} // namespace

int oGetNumRegisteredExternals() {
    // Counts what is really registered; names in kOrder without a row are not included.
    return static_cast<int>(Registered().size());
}

const char* oGetRegisteredExternal(int index) {
    // The index counts registered rows, not places in kOrder. If the second of three names had no
    // row, index 1 would give the third name here and the second in oGetExternalInOrder.
    return index >= 0 && index < oGetNumRegisteredExternals() ? Registered()[index]->name : nullptr;
}

int oGetNumExternalsInOrder() {
    return kNumOrder;
}

const char* oGetExternalInOrder(int index) {
    return index >= 0 && index < kNumOrder ? kOrder[index] : nullptr;
}

int oGetNumExternalRows() {
    int rows = 0;
    // Counts the rows as the families supply them, including those whose names kOrder lacks. Such
    // rows do not appear in oGetNumRegisteredExternals, so comparing the two numbers can reveal a
    // forgotten entry.
    for (auto family : kFamilies) rows += static_cast<int>(family().size());
    return rows;
}

int oCountBoundExternals(zCParser& par) {
    int bound = 0;
    zCPar_SymbolTable& table = par.GetSymbolTable();
    for (int i = 0; i < table.GetNumInList(); ++i) {
        zCPar_Symbol* sym = table.GetSymbol(i);
        // A symbol counts when it is a function, is marked external and has a native function.
        // Functions written in script fail the second test, and externals that were declared but
        // never bound fail the third.
        if (sym->GetType() == zPAR_TYPE_FUNC && sym->HasFlag(zPAR_FLAG_EXTERNAL) && sym->GetNativeFunc())
            ++bound;
    }
    return bound;
}

void oDefineExternals_Moxi(zCParser* par) {
    if (!par) return;
    // Rows are defined strictly in the order of Registered, and a null parser defines nothing.
    for (const oTBuiltinRow* row : Registered())
        par->DefineExternalList(zSTRING(row->name), row->func, row->result, row->params);
}

// ---- arguments ------------------------------------------------------------------------------

int PopIntParam(zCParser* par) {
    // Preset, so the result is 0 rather than an undefined value if GetParameter leaves it
    // untouched.
    int v = 0;
    par->GetParameter(v);
    return v;
}

float PopFloatParam(zCParser* par) {
    float v = 0;
    par->GetParameter(v);
    return v;
}

zSTRING PopStringParam(zCParser* par) {
    zSTRING s;
    par->GetParameter(s);
    return s;
}

void ReportParamError(const zSTRING& message, int reportCaller) {
    zerr.Warning("C: SCRIPT: " + message);
    // The second warning is optional and names the script function that was running, which helps
    // to find the faulty call.
    if (!reportCaller) return;
    // This asks the global parser, even if the argument came from another one.
    zCPar_Symbol* fn = parser.GetSymbol(parser.GetCurrentFunc());
    if (fn) zerr.Warning("C: SCRIPT: last parser func-name: " + fn->name);
}

// Takes one instance argument and returns its character. Null has two meanings that the caller
// cannot tell apart: no symbol was found, which passes silently, or the symbol holds something
// else, which is reported. The argument is used up in both cases, so later arguments can still be
// taken in turn.
oCNpc* PopNpcParam(const zSTRING& builtinName, int reportCaller) {
    zCPar_Symbol* sym = PopInstanceSymbol();
    if (!sym) return nullptr;
    const TBound kind = KindOf(sym);
    if (kind == TBound::Npc) return dynamic_cast<oCNpc*>(GameObjectOf(sym));
    // For the built-in Npc_IsDead and an unbound symbol SELF the warning reads: Npc_IsDead():
    // illegal param: "SELF" is NULL.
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
        // Passes 0 instead of reportCaller, so this case never adds the function's name.
        ReportParamError(head + " is invalid (bug? -> contact me!). ", 0);
        break;
    }
    return nullptr;
}

// The counterpart of PopNpcParam for items, with the same two meanings of null.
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
    // Characters have no case of their own here, so one passed for an item is reported with this
    // text, like an object of unknown kind.
    default:
        ReportParamError(head + " is invalid (bug? -> contact me!). ", 0);
        break;
    }
    return nullptr;
}

// Takes an argument that may be a vob of whatever kind, and reports nothing itself. index and sym
// are set on every path, to 0 and null without a parser, so the caller can use them to word its
// own warning or to tell a missing symbol from one without a vob.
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
    // Starts with three nulls; a slot is filled only if its symbol holds a character. If VICTIM
    // holds an item, null is saved, and the restore will set VICTIM to null.
    TSaved saved{};
    for (int i = 0; i < 3; ++i) {
        zCPar_Symbol* sym = parser.GetSymbol(zSTRING(kSavedNames[i]));
        if (sym && KindOf(sym) == TBound::Npc) saved.npc[i] = dynamic_cast<oCNpc*>(GameObjectOf(sym));
    }
    // Pushed even when all three are null, because each restore takes one set off and the pairs
    // must stay matched.
    s_saved.push_back(saved);
}

void RestoreScriptInstances() {
    TSaved saved{};
    // Without an open save the three nulls remain, so a surplus restore clears SELF, OTHER and
    // VICTIM instead of failing.
    if (!s_saved.empty()) {
        saved = s_saved.back();
        s_saved.pop_back();
    }
    // All three are written, the null ones too, so a binding made since the save does not survive.
    for (int i = 0; i < 3; ++i)
        parser.SetInstance(zSTRING(kSavedNames[i]), saved.npc[i]);
}

void ReturnString(zCParser* par, const zSTRING& text) {
    zSTRING& slot = s_results[s_nextResult];
    // Wraps around: after slot 63 comes (63 + 1) % 64 = 0. A result therefore stays intact until
    // 64 more strings have been returned, and one expression may use at most that many.
    s_nextResult = (s_nextResult + 1) % kResultRing;
    slot = text;
    // The static slot is handed over rather than text, which may be a temporary of the caller.
    // Without a parser the slot is still used up.
    if (par) par->SetReturn(slot);
}

// ---- shared argument steps ----------------------------------------------------------------------

namespace oExtArg {

zCParser* Par() {
    return zCParser::GetParser();
}

zSTRING Pop(zCParser* par) {
    return PopStringParam(par);
}

int PopInt(zCParser* par) {
    return PopIntParam(par);
}

float PopFloat(zCParser* par) {
    return PopFloatParam(par);
}

// For warnings, where a missing symbol still needs some name to print.
zSTRING SymbolNameOr(zCPar_Symbol* sym, const char* otherwise) {
    return sym ? sym->name : zSTRING(otherwise);
}

void QueueOnNpc(oCNpc* npc, oCNpcMessage* msg) {
    // npc must not be null. A character without an event manager gets no message.
    if (zCEventManager* em = npc->GetEM()) em->OnMessage(msg, npc);
}

// For a symbol already in hand; unlike oPopVobParam it takes nothing from the parser.
zCVob* VobOf(zCPar_Symbol* sym) {
    return dynamic_cast<zCVob*>(GameObjectOf(sym));
}

// Takes an instance argument for its index alone, without looking at the bound object, so it also
// serves instances that have nothing bound yet. par must not be null.
int PopInstanceIndex(zCParser* par) {
    int index = 0;
    par->GetInstanceAndIndex(index);
    return index;
}

// Through the characters' item maker, as oCNpc::CreateItems makes them (the program's makes
// them in the game world).
oCItem* CreateItem(int instance) {
    // A negative index, the usual sign of an unknown instance, never reaches the session service.
    return instance >= 0 ? oServices::Session().CreateItem(instance) : nullptr;
}

bool MayCreateItems() {
    // False without a game, while a world is being loaded and while readingOnTrial is set; all
    // three conditions must hold.
    return ogame && !ogame->inLoadWorld && !ogame->readingOnTrial;
}

oCNpc* NpcBoundTo(const char* instanceName) {
    zCPar_Symbol* sym = parser.GetSymbol(zSTRING(instanceName));
    // KindOf accepts a null symbol, so an unknown name gives null just as a symbol bound to an
    // item does. The lookup uses the global parser, whereas Bind prefers the running one.
    return KindOf(sym) == TBound::Npc ? dynamic_cast<oCNpc*>(GameObjectOf(sym)) : nullptr;
}

oCNpc* Hero() {
    // oCNpc::player serves only when there is no game; with a game its answer stands, even if that
    // is null.
    return ogame ? ogame->GetSelfPlayerVob() : oCNpc::player;
}

void Bind(const char* name, void* object) {
    // Binds in the parser that is running, so that its script sees the object, and in the global
    // parser when none is running.
    zCParser* running = Par();
    (running ? *running : parser).SetInstance(zSTRING(name), object);
}

} // namespace oExtArg

// ---- videos ------------------------------------------------------------------------------------

namespace oExt {

int PlayVideo() {
    zCParser* par = zCParser::GetParser();
    zSTRING name;
    par->GetParameter(name);
    // The script's result travels through SetReturn, 0 if there is no game manager; the C++ return
    // value is 0 in either case.
    par->SetReturn(gameMan ? gameMan->PlayVideo(name) : 0);
    return 0;
}

int PlayVideoEx() {
    zCParser* par = zCParser::GetParser();
    int endSession = 0, blackScreen = 0;
    zSTRING name;
    // Arguments come off in reverse, last one first. For the script call PlayVideoEx("A", 1, 0)
    // the first call here yields 0 for endSession, the second 1 for blackScreen and the third the
    // name. Changing this order would mix up the two integers without a warning.
    par->GetParameter(endSession);
    par->GetParameter(blackScreen);
    par->GetParameter(name);
    // PlayVideoEx wants blackScreen before endSession, the script's order and not the order of the
    // pops.
    par->SetReturn(gameMan ? gameMan->PlayVideoEx(name, static_cast<short>(blackScreen), endSession) : 0);
    return 0;
}

} // namespace oExt

// ---- registration ------------------------------------------------------------------------------

namespace {
using namespace oExtType;
// clang-format off
const oTBuiltinRow kRows[] = {
    {"PlayVideo",   &oExt::PlayVideo,   I, {S, 0}},
    {"PlayVideoEx", &oExt::PlayVideoEx, I, {S, I, I, 0}},
};
// clang-format on
} // namespace

// Each row gives the name, the routine, the result type and the parameter types, closed by 0. The
// types stand in script order, so {S, I, I, 0} is the reverse of the pops in PlayVideoEx, and the
// two must be changed together. The span refers to the static table and copies nothing.
std::span<const oTBuiltinRow> oExtRows_Video() {
    return kRows;
}

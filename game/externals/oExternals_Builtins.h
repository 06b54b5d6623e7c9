#pragma once
// The registration rows of the built-in families and the native functions behind them; each
// native function takes its arguments from zCParser::GetParser() and gives its result there.

#include "engine/base/zstring.h"
#include "engine/script/zParser_Const.h"
#include "engine/script/zParser_Symbol.h"

#include <span>

class zCParser;
class zCVob;
class zCPar_Symbol;
class oCNpc;
class oCNpcMessage;
class oCItem;

// One registration: the name, the native function, the result type and the parameter types in
// declared order, ended by 0.
struct oTBuiltinRow {
    const char* name;
    zTParFunc func;
    int result;
    int params[10];
};

// The script type codes the rows are written with.
namespace oExtType {
constexpr int V = zPAR_TYPE_VOID;
constexpr int F = zPAR_TYPE_FLOAT;
constexpr int I = zPAR_TYPE_INT;
constexpr int S = zPAR_TYPE_STRING;
constexpr int N = zPAR_TYPE_INSTANCE;
constexpr int C = zPAR_TYPE_FUNC;
} // namespace oExtType

// Each family's rows, in any order (the registration puts them in its own), from the file that
// holds the family's native functions.
std::span<const oTBuiltinRow> oExtRows_Video();      // oExternals.cpp
std::span<const oTBuiltinRow> oExtRows_Documents();  // oExternals_Documents.cpp
std::span<const oTBuiltinRow> oExtRows_Info();       // oExternals_Info.cpp
std::span<const oTBuiltinRow> oExtRows_Routine();    // oExternals_Routine.cpp
std::span<const oTBuiltinRow> oExtRows_World();      // oExternals_World.cpp
std::span<const oTBuiltinRow> oExtRows_Perception(); // oExternals_Perception.cpp
std::span<const oTBuiltinRow> oExtRows_Print();      // oExternals_Print.cpp
std::span<const oTBuiltinRow> oExtRows_Log();        // oExternals_Log.cpp
std::span<const oTBuiltinRow> oExtRows_Rooms();      // oExternals_Rooms.cpp
std::span<const oTBuiltinRow> oExtRows_NpcQuery();   // oExternals_NpcQuery.cpp
std::span<const oTBuiltinRow> oExtRows_NpcTarget();  // oExternals_NpcTarget.cpp
std::span<const oTBuiltinRow> oExtRows_Sense();      // oExternals_Sense.cpp
std::span<const oTBuiltinRow> oExtRows_AI();         // oExternals_AI.cpp
std::span<const oTBuiltinRow> oExtRows_Equip();      // oExternals_Equip.cpp
std::span<const oTBuiltinRow> oExtRows_Combat();     // oExternals_Combat.cpp
std::span<const oTBuiltinRow> oExtRows_SoundModel(); // oExternals_SoundModel.cpp

// The argument and queueing steps the families share.
namespace oExtArg {
zCParser* Par();
zSTRING Pop(zCParser* par);
int PopInt(zCParser* par);
float PopFloat(zCParser* par);
zSTRING SymbolNameOr(zCPar_Symbol* sym, const char* otherwise);
// Hands the message to the character's event manager with the character as the source.
void QueueOnNpc(oCNpc* npc, oCNpcMessage* msg);
// The world object bound to the symbol (an instance of a class laid over one), else null.
zCVob* VobOf(zCPar_Symbol* sym);
// The next instance argument as its symbol index (an instance argument is no int value).
int PopInstanceIndex(zCParser* par);
// A fresh item of the instance (one reference for the caller), or null.
oCItem* CreateItem(int instance);
// Whether the built-ins may make items now: a session runs and reads no world file (the
// characters read from one keep what they carried).
bool MayCreateItems();
// The character bound to the script instance of that name (SELF, OTHER, VICTIM); null when it
// holds no character.
oCNpc* NpcBoundTo(const char* instanceName);
// The session's hero, else the player character.
oCNpc* Hero();
// Binds the script instance of that name to the object (null: to nothing).
void Bind(const char* name, void* object);
} // namespace oExtArg

// The next instance argument as any world object, with its index and symbol (null when the
// index names none); no type warning.
zCVob* oPopVobParam(int& index, zCPar_Symbol*& sym);

namespace oExt {
// videos
int PlayVideo();
int PlayVideoEx();
// sound, model, time and exit
int ExitGame();
int ExitSession();
int SetPercentDone();
int IntroduceChapter();
int AI_PlayCutscene();
int AI_Snd_Play();
int AI_Snd_Play3D();
int Snd_Play();
int Snd_Play3d();
int Snd_GetDistToSource();
int Snd_IsSourceNpc();
int Snd_IsSourceItem();
int Npc_CanSeeSource();
int Mdl_SetVisual();
int Mdl_SetVisualBody();
int Mdl_ApplyOverlayMds();
int Mdl_ApplyOverlayMdsTimed();
int Mdl_RemoveOverlayMds();
int Mdl_ApplyRandomAni();
int Mdl_ApplyRandomAniFreq();
int Mdl_SetModelScale();
int Mdl_SetModelFatness();
int Mdl_StartFaceAni();
int Mdl_ApplyRandomFaceAni();
int Wld_IsTime();
int Wld_GetDay();
int Wld_IsRaining();
// the world
int Wld_SetGuildAttitude();
int Wld_GetGuildAttitude();
int Wld_SetTime();
int Wld_InsertNpc();
int Wld_SpawnNpcRange();
int Wld_PlayEffect();
int AI_PlayFX();
int AI_StopFX();
int Wld_RemoveNpc();
int Wld_InsertNpcAndRespawn();
int Wld_InsertItem();
int Wld_InsertObject();
int Wld_RemoveItem();
int Wld_ExchangeGuildAttitudes();
int Wld_SetObjectRoutine();
int Wld_SetMobRoutine();
int Wld_SendTrigger();
int Wld_SendUntrigger();
int Game_InitGerman();
int Game_InitEnglish();
// quest log and mission entries
int Log_CreateTopic();
int Log_AddEntry();
int Log_SetTopicStatus();
int Mis_AddMissionEntry();
int Mis_RemoveMission();
// infos and choices
int InfoManager_HasFinished();
int AI_StopProcessInfos();
int AI_ProcessInfos();
int Info_AddChoice();
int Info_ClearChoices();
int Npc_KnowsInfo();
int Npc_CheckInfo();
int Npc_GiveInfo();
// a trader's goods
int CreateInvItem();
int CreateInvItems();
// spoken lines, animations, waits, walking, free points, weapons
int AI_Output();
int AI_OutputSVM();
int AI_OutputSVM_Overlay();
int AI_Wait();
int AI_Waitms();
int AI_WaitTillEnd();
int AI_SetWalkMode();
int AI_PlayAni();
int AI_PlayAniBS();
int AI_GotoWP();
int AI_GotoItem();
int AI_GotoNpc();
int AI_AlignToFP();
int AI_GotoFP();
int Npc_IsOnFP();
int AI_GotoNextFP();
int AI_GotoSound();
int AI_DrawWeapon();
int AI_RemoveWeapon();
int Wld_IsFPAvailable();
int Wld_IsNextFPAvailable();
} // namespace oExt

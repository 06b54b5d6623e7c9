#pragma once
// The native functions of the registered built-ins, for the registration table; each takes its
// arguments from zCParser::GetParser() and gives its result there.

class zCVob;
class zCPar_Symbol;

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
} // namespace oExt

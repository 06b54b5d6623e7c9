#pragma once
// The game's developer console: its 75 commands on zcon with their help texts, the switches and
// debug state they change, the edit consoles (instance editor, AI, species and fight values),
// the particle-effect commands and the world and character commands. Main thread only.
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/ui/zConsole.h"
#include "game/npc/magic/oParticleControl.h"

class zCVob;
class zCWorld;
template <class T> class zCTree;

// 1 once the game's commands are registered.
extern int game_con;
// The log viewer switch of "toggle spy".
extern int game_showerror;
// The position "save position" keeps for "load position" (not saved with the game).
extern zVEC3 game_pos;

// Registers ConsoleEvalFunc and the commands on zcon, in their order; sets game_con.
void Game_InitConsole();
// Registers the commands on the first call, then shows zcon when hidden, else hides it.
void Game_OpenConsole();
// game_testmode and the session's test mode become the value.
void Game_ToggleTestMode(int on);
// Flips game_holdtime; the new value.
int Game_ToggleHoldTime();
// The game parser's code windows for the script symbol of that name / closed again.
void Game_ParserDebug(const zSTRING& symbolName);
void Game_ParserDebugOff();
// Full screen becomes window, anything else full screen.
void Game_ToggleScreenMode();

// ---- world and character commands ----
// A character or item of the script instance 200 in front of the hero; reply says how it went.
void Game_CreateInstance(const zSTRING& instanceName, zSTRING& reply);
// The hero beamed to the waypoint or free point.
void Game_GotoWP(const zSTRING& name, zSTRING& reply);
void Game_SaveSCPos();
void Game_LoadSCPos();
// The script sound effect played once in 2D; nothing for an unknown name.
void Game_PlaySound(const zSTRING& name);
// Every particle-effect visual of the subtree creates its particles (depth first; null: none).
void Game_StartParticleEffects(zCTree<zCVob>* node);

// ---- the edit consoles (oGameEditCon.cpp) ----
extern zCConsole* edit_con;
extern zCConsole* game_aiConsole;
extern zCConsole* game_species_con;
extern zCConsole* game_fight_con;
void Edit_Changed(const zSTRING& name);
void Game_ToggleAIConsole();
void Game_ChangeAIConsole(const zSTRING& name);
void Game_OpenSpeciesConsole();
void Game_CloseSpeciesConsole();
void Game_SpeciesChanged(const zSTRING& name);
void Game_OpenFightConsole();
// The instance editor: mode 0 the hero, 1 the focus object, 2 the throw focus mode.
int Game_EditInstance(int mode, zSTRING& reply);

// ---- particle effects through the effect editor's particle control ----
extern oCParticleControl* pfxc;
void Game_Particle_Changed(const zSTRING& name);
void Game_OpenParticleConsole(const zSTRING& name);
void Game_CloseParticleConsole();
// The particle commands (word 2 "PARTICLEFX" under EDIT, START, CREATE, DELETE); 1 handled.
int Game_ParticleCommand(const zSTRING& word1, const zSTRING& word3, const zSTRING& word4, zSTRING& reply);

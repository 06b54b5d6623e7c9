#pragma once
// The game start-up modules' console command groups: oPelso_ (clipping factor, cutscenes,
// videos, exporting and importing the hero) and oVardel_ (first person, beaming the hero,
// spawning monsters, the damage trace, reparsing, playing an effect); and the hidden modes of the
// text typed on the status screen (HandleResultString, oGameStartup_Status.cpp). Main thread only.
#include "engine/base/zstring.h"

class oCNpc;

// What the cutscene commands ask of the game world's cutscene player and the session's cutscene
// pool. A null member leaves its part out: the listing and the debug display print nothing, the
// pool knows no cutscene (never played), the player has none started.
struct oTConsoleCutsceneLinks {
    // The player's list in the log; mode "", "STATES", "PROPS" or "HISTORY".
    void (*printListOfCutscenes)(const zSTRING& mode) = nullptr;
    void (*toggleDebugInfo)() = nullptr;
    void (*stopAllCutscenes)() = nullptr;
    // How often the pool has played the cutscene; negative when never.
    int (*poolNumPlayed)(const zSTRING& name) = nullptr;
    // -1: the player has no such cutscene started; 0 it sleeps; 1 it plays.
    int (*startedCutsceneState)(const zSTRING& name) = nullptr;
};
extern oTConsoleCutsceneLinks oConsoleCutsceneLinks;

// The commands on zcon with their help texts and the evaluation function; once per run.
void oPelso_RegisterCommands();
void oVardel_RegisterCommands();
int oPelso_EvalFunc(const zSTRING& line, zSTRING& reply);
int oVardel_EvalFunc(const zSTRING& line, zSTRING& reply);

// The hero export file's full path for the typed name ("" for the default name); empty when
// the name is no plain file name (a separator, "..", a drive).
zSTRING oHeroExportPath(const zSTRING& name);

// The typed text reduced to one number (upper case; each character's signed code times its
// position times the multiplier).
int oReduceResultString(const zSTRING& text);
// Carries out the hidden mode whose phrase reduces to the text's number; other texts do
// nothing.
void HandleResultString(zSTRING text);
// The statistics window of npc (its attitude to other) until Escape; nothing for null npc.
void ShowMoreInfos(oCNpc* npc, oCNpc* other);

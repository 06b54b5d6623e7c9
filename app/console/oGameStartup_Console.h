#pragma once
// The game start-up modules' console command groups: oPelso_ (clipping factor, cutscenes,
// videos, exporting and importing the hero) and oVardel_ (first person, beaming the hero,
// spawning monsters, the damage trace, reparsing, playing an effect); and the hidden modes of the
// text typed on the status screen (HandleResultString, oGameStartup_Status.cpp). Main thread only.
#include "engine/base/zstring.h"

class oCNpc;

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

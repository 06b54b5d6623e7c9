#pragma once
// The game layer's start-up modules: oPelso_ (the start switches "3D", "PLAYER", "PARSE" as live
// [INTERNAL] values, the statistics switch) and oVardel_ (effect parser, key bindings, the crash
// report's information lines, game option statics; once per frame the free-look camera).
// oVardel_StartUp bears being run twice. Main thread only, except ExceptionInfoCallback.

#include "engine/base/zHookAbsent.h"
#include "engine/base/zstring.h"

struct EXCEPTION_DESCR;

// The developer console's command groups and the effect editor's command, which the start-up
// modules call upward; the program fills them. An entry starts as zHookAbsent, which skips its
// step, and is never set to null (a test puts the default back instead).
struct oTStartupHooks {
    void (*registerPelsoCommands)() = &zHookAbsent;
    void (*registerVardelCommands)() = &zHookAbsent;
    void (*registerEffectConsole)() = &zHookAbsent;
    // The hidden modes of the text typed on the status screen (a copy of it), when it closes;
    // called from the session's status screen.
    void (*handleResultString)(zSTRING text) = &zHookAbsent;
};
extern oTStartupHooks oStartupHooks;

extern int s_bCheckRoutines; // "CHECKROUTINES" on the command line
extern int freeLook;         // the free-look camera is on (the test keys flip it)
// oCGame::s_bUsePotionKeys and s_bUseQuickSave as the game keys read them.
extern int oGame_s_bUsePotionKeys;
extern int oGame_s_bUseQuickSave;

void oPelso_StartUp();
void oPelso_ShutDown();
void oVardel_StartUp();
void oVardel_PerFrame();
// Releases the effect parser; safe to repeat.
void oVardel_ShutDown();
// One step of the free-look camera.
void Freelook();
void TestKeys_Vardel(int key);
// The crash report's game lines: the program and script version, user, processor and memory, and
// the active camera's position (left out without a camera). Runs on the crashing thread.
void ExceptionInfoCallback(EXCEPTION_DESCR* descr);

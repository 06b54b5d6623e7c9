#pragma once
// zCEngine and the engine's start-up modules: options and log commands (zInitOptions,
// zPelso_), fonts and console geometry (zMoxi_), renderer, view system and visual systems
// (zQuellin_), input device, option change handlers and render toggles (zVardel_).
// zCEngine::Init runs them in order after the base services, with the sound, music, visual,
// vob, light, effect and mesh systems in their places; Shutdown undoes them in reverse. Main
// thread only.
#include "engine/base/zstring.h"
#include "platform/win32/window.h"

#include <string>

class zCOptionEntry;

class zCEngine {
public:
    virtual ~zCEngine() = default;
    // Starts the base services and the modules; window: the main window's handle (may hold
    // null in a run without a window). Always 1: every step reports its own problems.
    static int Init(HWND* window);
    // Shuts the modules and the base services down in reverse. Always 1.
    static int Shutdown();
};

// The program file's full path; the file system's dump lies in the parent of its directory.
// Empty (the default): the platform's module file name. An installation run from elsewhere
// (the tests' copies) names its own.
extern std::string zengineProgramPath;

// ---- options and log commands ----
// Creates, loads, migrates and saves zoptions; nothing when it exists already.
void zInitOptions();
// Records the normal end, saves and deletes zoptions.
void zDeinitOptions();
// Floating-point word and the "ZERR" console commands.
void zPelso_StartUp();
void zPelso_ShutDown();
// The "ZERR" commands' evaluation function.
int zPelso_EvalFunc(const zSTRING& command, zSTRING& reply);
// The dump file's path for a program path ("" when the path leaves no parent directory).
std::string zStartupDumpFilePath(const std::string& programPath);

// ---- fonts and console geometry ----
void zMoxi_StartUp();
void zMoxi_ShutDown();

// ---- renderer, screen mode, view system, visual systems ----
void zQuellin_StartUp(HWND* window);
void zQuellin_ShutDown();
void zQuellin_ShutDown_Fast();

// ---- input, option change handlers, render toggles ----
void zVardel_StartUp(HWND* window);
void zVardel_ShutDown();
void zVardel_ShutDown_Fast();
// Change handlers; each returns 1 (ends the entry's handler chain).
int zOpt_Sound_ChangeFXVol(zCOptionEntry& entry);
int zOpt_Sound_ChangeMusicVol(zCOptionEntry& entry);
int zOpt_Video_ChangeVidOptions(zCOptionEntry& entry);
int zOpt_ToggleJoy(zCOptionEntry& entry);
// The "ZTOGGLE" and "ZSET" commands' evaluation function.
int zVardel_EvalFunc(const zSTRING& command, zSTRING& reply);

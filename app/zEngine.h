#pragma once
// zCEngine and the engine's start-up modules: options and log commands (zInitOptions,
// zPelso_), fonts and console geometry (zMoxi_), renderer, view system and visual systems
// (zQuellin_), input device, option change handlers and render toggles (zVardel_).
// zCEngine::Init runs them in order after the base services; Shutdown undoes them in reverse.
// Main thread only.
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

// What the start-up reaches of the subsystems above it (world, effects, models, camera) and of
// those not built yet: each hook is called in its place in the order when set, and skipped
// when null. The program installs them (zProgram_InstallHooks); docs/architecture.md lists
// which are filled.
struct zTEngineHooks {
    // The program file's full path; the file system's dump lies in the parent of its directory.
    std::string (*programPath)() = nullptr; // null: the platform's module file name
    // Sound and music: the silent systems until the sound subsystem lands.
    void (*startSound)(int musicOn, int soundOn) = nullptr; // creates zmusic, zsound and zsndMan
    void (*shutDownSound)() = nullptr;                      // sound manager and sound system
    void (*clearMusic)() = nullptr;                         // zmusic cleared, not destroyed
    void (*setSoundVolume)(float volume) = nullptr;         // master volume 0..1
    void (*setMusicVolume)(float volume) = nullptr;         // music volume 0..1
    // The engine's console commands with their evaluation function.
    void (*registerEngineCommands)() = nullptr;
    // Visual systems of the world, effect, light and mesh issues, in the start-up's order.
    void (*initVisualSystem)() = nullptr;
    void (*initVobSystem)() = nullptr;
    void (*loadLensFlareScript)() = nullptr;
    void (*loadLightPresets)() = nullptr;
    void (*createDecalMeshes)() = nullptr;
    void (*initParticleFX)() = nullptr;
    void (*initProgMeshProto)() = nullptr;
    // ... and their clean-up in the shut-down's order.
    void (*cleanupProgMeshProto)() = nullptr;
    void (*cleanupParticleFX)() = nullptr;
    void (*cleanupDecals)() = nullptr;
    void (*cleanupVobLight)() = nullptr;
    void (*releaseLensFlareScript)() = nullptr;
    void (*cleanupVobSystem)() = nullptr;
    void (*cleanupVisualSystem)() = nullptr;
    // The menus and the camera AI at the input module's shut-down.
    void (*menuShutdown)() = nullptr;
    void (*cameraAIGlobalCleanUp)() = nullptr;
    // The time demo: flips the cutscene cameras' frame-rate averaging and, when it is now on,
    // triggers the camera of that name (else the last one named "TIMEDEMO"); returns the reply.
    zSTRING (*timeDemo)(const zSTRING& cameraName) = nullptr;
    // The render switches of the world, particle, tree and camera-path classes, read and
    // flipped by name; a command whose switch is not installed is not handled.
    int* ambientPFXEnabled = nullptr;    // zCParticleFX::s_bAmbientPFXEnabled
    int* ambientVobsEnabled = nullptr;   // zCWorld::s_bAmbientVobsEnabled
    int* envMappingEnabled = nullptr;    // zCWorld::s_bEnvMappingEnabled
    int* alternateRenderOrder = nullptr; // zCWorld::s_bAlternateRenderOrder: sky rendered last
    int* renderAllPortals = nullptr;     // zCBspTree::s_renderAllPortals
    int* cameraSplinesDrawn = nullptr;   // zCCSCamera::draw
};
extern zTEngineHooks zengineHooks;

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

#pragma once
// CGameManager: the application controller. Init brings the engine and the game layer up (the
// splash shown meanwhile), Run alternates the out-game menu over the start screen with the main
// loop, Done ends the process (by default at once). It is also a key receiver (menu, cancel,
// quick save and load, potion keys) and owns the game's video player. The game session itself
// is reached through oCGameLink. Main thread only.
//
// Calls out of the game shell that cross upward (filled by the program at start-up):
// - oCGameLink (oGameLink.h): the shell to the session, the hero, the music, the effect script,
//   save games and the dialogue.
// - oStartupHooks (oGameStartup.h): the game's start-up modules to the developer consoles and
//   the effect editor.
#include "engine/base/zstring.h"
#include "engine/ui/zInputCallback.h"
#include "platform/win32/window.h"

#include <cstdint>

class oCBinkPlayer;
class oCMenuSavegame;
class oCMenu_ChgKeys;
class oCSavegameManager;
class zCTimerClock;
class zCView;

class CGameManager : public zCInputCallback {
public:
    // Zeroes the members, becomes gameMan and creates the video player.
    CGameManager();
    // Warns when the session still exists; destroys the video player, the session and the start
    // screen; clears gameMan.
    virtual ~CGameManager();
    CGameManager(const CGameManager&) = delete;
    CGameManager& operator=(const CGameManager&) = delete;

    // ---- start, main loop, exit ----
    void Init(HWND& window);
    // Menu phase and game phase until exitGame is set.
    void Run();
    // Ends the process with exit code 0 (fast exit) unless "ZNOFASTEXIT" is given; then it shuts
    // down in order and returns.
    void Done();
    int ExitGame();
    int ExitSession();
    // 1 while a session exists and it has a camera.
    int IsGameRunning();
    // The world file a new game enters: [INTERNAL] gamePath, or the default world.
    static zSTRING NewGameWorldPath();
    int HasSession() const { return gameSession; }
    int GetExitGame() const { return exitGame; }
    int GetExitSession() const { return exitSession; }

    // ---- menus, keys, save and load ----
    void Menu(int fullInGameMenu);
    void PreMenu();
    void PostMenu(zSTRING action);
    // 1 when the menu (and a chapter introduction) may open; fullMenu: its in-game form.
    int MenuEnabled(int& fullMenu);
    int HandleCancelKey(int key);
    int HandleEvent(int key) override;
    // A slot that cannot be loaded is refused (logged, shown on the screen view, kept in
    // lastSavegameProblem) with the running game untouched.
    void Read_Savegame(int slot);
    void Write_Savegame(int slot);
    void ShowSavegameProblem(const zSTRING& problem);
    zSTRING lastSavegameProblem;
    int GetPlaytimeSeconds();
    void ShowRealPlayTime();
    oCMenuSavegame* GetMenuSave() const { return menuSave; }
    oCMenuSavegame* GetMenuLoad() const { return menuLoad; }
    oCSavegameManager* GetSavegameManager() const { return savegameManager; }

    // ---- options ----
    // Pushes the saved option values (never live-only changes) into the engine and the game,
    // clamped, then saves the options file ("ini" switch, else "korvad.ini"). Without a game
    // session only the engine-wide settings (sound device, mouse, camera sign, gamma) apply.
    void ApplySomeSettings();
    // Analyses and scores the machine and writes the calculated performance presets.
    void InitSettings();

    // ---- videos and chapters ----
    // 0 without a video player, else 1 (also when the video could not be opened).
    int PlayVideo(zSTRING fileName);
    int PlayVideoEx(zSTRING fileName, short blackScreen, int endSession);
    // Stores a chapter introduction (time in ms) to show between two frames; 1.
    int IntroduceChapter(zSTRING title, zSTRING text, zSTRING picture, zSTRING sound, int timeMs);
    // Shows the pending one; 0 when none is pending.
    int IntroduceChapter();
    oCBinkPlayer* GetVideoPlayer() const { return videoPlayer; }

    // ---- batch conversion ("ZCONVERTALL") ----
    void Tool_ConvertData();
    // The files the last batch conversion compiled: models (and their meshes), morph meshes,
    // meshes.
    struct zTConvertCounts {
        int models = 0, morphMeshes = 0, meshes = 0;
    };
    const zTConvertCounts& GetConvertCounts() const { return convertCounts; }

    // The clocks: calendar seconds for the play time; the chapter wait's frame timer clock (null:
    // the system's). Tests replace them.
    static std::int64_t (*s_nowSeconds)();
    static zCTimerClock* s_chapterClock;
    // The process end of the fast exit; tests replace it.
    static void (*s_fastExit)(int code);

    // The start screen goes (the out-game menu's run does so before anything else is shown).
    void InitScreen_Close();

protected:
    void GameInit();
    void GameSessionInit();
    void GameSessionReset();
    void GameSessionDone();
    void GameDone();
    void InitScreen_Open();
    void InitScreen_Menu();
    void ShowSplashScreen();
    void RemoveSplashScreen();
    void AccountPlayTime();
    void StartPlayTime(int seconds);

    HWND hwnd = nullptr;
    zTConvertCounts convertCounts;
    int gameSession = 0; // the one session exists (created through oCGameLink)
    int exitGame = 0;
    int exitSession = 0;
    oCSavegameManager* savegameManager = nullptr;
    zCView* screenView = nullptr;
    zCView* initScreen = nullptr;
    oCBinkPlayer* videoPlayer = nullptr;
    oCMenu_ChgKeys* menuControls = nullptr;
    oCMenu_ChgKeys* menuControlsExt = nullptr;
    oCMenu_ChgKeys* menuHelp = nullptr; // the help page shows the bound keys as the controls do
    oCMenuSavegame* menuSave = nullptr;
    oCMenuSavegame* menuLoad = nullptr;
    int playTimeSeconds = 0;
    std::int64_t playTimeLast = 0;
};

// The game manager, or null.
extern CGameManager* gameMan;

// The fast exit's sequence on its own: the sound pointer cleared, the renderer's fast shut-down,
// the log closed, the process ended with 0.
void emergency_exit();

// The log's exit routine until the engine start-up replaces it: Done, gameMan cleared, sysExit.
void ExitGameFunc();

// The menu system's hooks (zCMenu::EnterCallback, LeaveCallback and the FrameCallback the enter
// hook installs): a menu over a running game freezes it and draws it behind.
void oMenuEnterCallback();
void oMenuLeaveCallback();
void oMenuFrameCallback();
// A chapter introduction waits to be shown.
bool oChapterPending();

// The options file: the switch "ini"'s value, else "korvad.ini".
zSTRING oOptionsFileName();
// Saves the options into that file in DIR_SYSTEM.
void oSaveOptions();

// The texture size limit for a texture detail index (clamped to 0 .. 1), compared in double
// precision: 16384, 512, 256, 128, 64 or 32.
int oTexDetailToSize(float texDetailIndex);

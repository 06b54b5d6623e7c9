#pragma once
// oCGame: the running game session on top of the engine session. It starts the game layer
// (world, clock, game scripts, views, status bars), runs one game frame in a fixed order, starts
// a new game (load screen, world file, the level's start-up scripts, the hero at a start point),
// keeps the load and save screens with their progress bar, the game's 2D desktop (text view,
// six dialogue views, four status bars), the timed object routines, the world simulation's
// managers (spawning, news, guild attitudes; the daily routines' rtnMan is global) and the
// dialogue's info and voice-line managers. One session at a time (ogame). Main thread only.
//
// Calls upward (the program fills them): oTGameHooks.defineExternals, from the session to the
// script built-ins of game/externals, which link the session; oStartupHooks.handleResultString
// (game/shell/oGameStartup.h), from the status screen to the developer console's hidden modes
// (korvad_devconsole links the session).

#include "engine/base/zContainer.h"
#include "engine/base/zHookAbsent.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/ui/zInputCallback.h"
#include "engine/world/zSession.h"
#include "engine/world/zVob.h"
#include "game/session/oGameKeys.h"

class oCAIHuman;
class oCAniCtrl_Human;
class oCGameInfo;
class oCInfoManager;
class oCSVMManager;
class oCNpc;
class oCPlayerInfo;
class oCSavegameManager;
class oCGuilds;
class oCNewsManager;
class oCTradeManager;
class oCSpawnManager;
class oCPortalRoomManager;
class oCViewStatusBar;
class oCWorld;
class oCWorldTimer;
class zCParser;
class zCView;
class zCViewProgressBar;
class zCVobLight;

// What the session calls upward (game/externals/ lies above it). An entry starts as zHookAbsent,
// which skips its step; S_SetHooks keeps that for an entry given as null.
struct oTGameHooks {
    // oDefineExternals_Moxi (game/externals/oExternals.h): the game's script built-ins
    // registered with the parser.
    void (*defineExternals)(zCParser* parser) = &zHookAbsent;
};

class oCGame : public zCSession, public zCInputCallback {
public:
    // The six dialogue views ("PrintDialog" and the pause callbacks name them by number).
    enum oEGameDialogView : int {
        GAME_VIEW_SCREEN = 0,
        GAME_VIEW_CONVERSATION = 1,
        GAME_VIEW_AMBIENT = 2,
        GAME_VIEW_CINEMA = 3,
        GAME_VIEW_CHOICE = 4,
        GAME_VIEW_NOISE = 5,
        GAME_VIEW_MAX = 6
    };

    // A timed object routine. type 0: every interactive object of the name goes to the state;
    // type 1: the vob of the name is triggered (state 1) or untriggered (state 0).
    struct TObjectRoutine {
        zSTRING objName;
        int stateNum = 0;
        int hour1 = 0;
        int min1 = 0;
        int type = 0;
    };
    using TRoutineNode = zCListSort<TObjectRoutine>::Cell;

    // Start values; test mode from "DEVMODE", the debug channels from [INTERNAL]; enabled as
    // the front key receiver; becomes ogame.
    oCGame();
    // Done without the characters' statics and the save directory, then ogame is cleared when
    // it is this.
    ~oCGame() override;
    // ---- game keys (oGameKeys.cpp) ----
    // The key receiver: inventory, status, log and map screens, the target lock, weapons and
    // magic drawn and put away through queued messages, spells by number, the far-plane keys,
    // the emergency reset; other keys go to the test keys in test mode. 1 when consumed.
    int HandleEvent(int key) override;
    // The camera follows the next character of the game world that is in a world (at most one
    // pass over the list).
    void SwitchCamToNextNpc();
    // Its choice (no reference) and the list index it goes on from.
    static oCNpc* s_switchCamNpc;
    static int s_switchCamIndex;

    // ---- the game console and the test keys (oGameConsole.cpp, oGameTestKeys.cpp) ----
    // The game's console commands: 1 when the line was handled; reply gets the answer.
    static int ConsoleEvalFunc(const zSTRING& line, zSTRING& reply);
    // The developer keys of test mode (no hero: 1, nothing done); 1 when consumed.
    virtual int TestKeys(int key);
    // The waynet editor's keys while editWaynet is set; 1 when consumed.
    int IA_TestWay(int key);
    // The game keys' way to ogame's TestKeys (0 without a session).
    static int S_TestKeys(int key);
    // The waynet editor starts afresh: next name "A", no waypoints chosen.
    static void S_ResetWaynetEditor();

    // ---- life (oGame.cpp) ----
    // The game layer's start-up: desktop, world, clock, game scripts, character statics, status
    // bars, input devices. A script file that does not load is fatal.
    void Init() override;
    // Deletes what Init made, empties the current-game directory, then the engine session's Done.
    void Done() override;
    // Scripts into the global parser: built-ins, the compiled file (or the sources with
    // "ZREPARSE" or without a compiled file), the character and item blocks at 288. 1 on success.
    virtual int LoadParserFile(const zSTRING& fileName);
    // The clock; start time 8:00 or the switch "TIME" (hour:minute).
    virtual void WorldInit();
    // null: a new game info from the object factory; another one replaces (and deletes) the held.
    virtual void SetGameInfo(oCGameInfo* info);
    oCGameInfo* GetGameInfo() { return gameInfo; }
    void SetSavegameManager(oCSavegameManager* manager) { savegameManager = manager; }

    // ---- accessors ----
    // The session's world when it is a game world, else null.
    oCWorld* GetGameWorld();
    oCNpc* GetSelfPlayerVob();
    oCWorldTimer* GetWorldTimer() { return worldTimer; }
    oCSpawnManager* GetSpawnManager() { return spawnManager; }
    // The dialogue infos and the voice lines (null before Init).
    oCInfoManager* GetInfoManager() { return infoManager; }
    oCSVMManager* GetSVMManager() { return svmManager; }
    // Takes over the manager (owned; null: none).
    void SetSpawnManager(oCSpawnManager* manager);
    oCNewsManager* GetNewsManager() { return newsManager; }
    oCGuilds* GetGuilds() { return guilds; }
    // The item reactions of the exchanges (null before Init).
    oCTradeManager* GetTradeManager() { return tradeManager; }
    // The owners of the level's rooms (null before Init).
    oCPortalRoomManager* GetPortalRoomManager() { return portalRoomManager; }
    zCView* GetTextView() { return textView; }
    int GetShowPlayerStatus() const { return showPlayerStatus; }
    int IsDebuggingChannel(int channel) const;
    int IsDebuggingInstance(zCVob* vob) const;
    int IsDebuggingAllInstances() const { return debugAllInstances; }
    zVEC3 GetStartPos() const { return startPos; }
    void SetDrawWaynet(int on) { drawWaynet = on; }
    int GetDrawWaynet() const { return drawWaynet; }
    int IsPaused() const { return paused; }
    zCViewProgressBar* GetProgressBar() const { return progressBar; }

    // ---- the frame (oGame_Frame.cpp) ----
    // One game frame: simulation only for 2.5 s after entering a world (never in test mode),
    // else the full frame with renderer frame begin and end.
    void Render() override;
    // Presents the frame.
    void RenderBlit() override;
    // noPauseSign 1: no "PAUSED" view. The world's clock stands still while frames go on.
    virtual void Pause(int noPauseSign = 0);
    virtual void Unpause();
    virtual void RenderWaynet();
    void ShowDebugInfos();
    // The character is in the game world's character list (a pointer kept across frames is
    // checked with this before it is read).
    bool IsInGameWorld(const oCNpc* npc);
    // 0 standard, 1 threatened, 2 fighting (the hero's human AI decides; 0 without one).
    int GetHeroStatus();
    // The character shows its news, every other character of the game world does not.
    void SetShowNews(oCNpc* npc);
    // Records a level change for the frame's level-change step (a later request replaces it).
    virtual void TriggerChangeLevel(const zSTRING& worldFile, const zSTRING& startVob);
    // The level change itself comes with the save games (oTGameHooks::changeLevel); without it
    // the request is dropped with a warning.
    virtual void ChangeLevel(const zSTRING& worldFile, const zSTRING& startVob);

    // ---- new game, loading and entering worlds (oGame_World.cpp) ----
    // A new game: cleared state, load screen, the world file, the hero entered at a start point,
    // the attitudes, the clock at the start time. A world file that does not load is not entered:
    // the session is left without a camera.
    void LoadGame(int slot, const zSTRING& worldPath);
    // A level for a new game (slot SAVEGAME_SLOT_NEW) or from the saved state in "current".
    void LoadWorld(int slot, const zSTRING& fileName);
    // The world's load, then the editor helpers hidden; 0 without a world.
    int LoadWorld(const zSTRING& fileName, int loadMode) override;
    virtual void LoadWorldStartup(const zSTRING& fileName);
    virtual void LoadWorldStat(zSTRING fileName);
    virtual void LoadWorldDyn(const zSTRING& fileName);
    // Compiles an uncompiled world (outdoors when CompilesOutdoors) and lights its vertices.
    virtual void CompileWorld();
    // An uncompiled level is compiled outdoors: the switch "OUTDOOR" or the options' [INTERNAL]
    // gameCompileOutdoor.
    static bool CompilesOutdoors();
    void CallScriptStartup();
    void CallScriptInit();
    // The hero (created when null) at the start point, the camera, environment and characters;
    // closes the load screen and starts the simulation-only period.
    virtual void EnterWorld(oCNpc* player, int setupPlayer, const zSTRING& startPoint);
    void SetupPlayers(oCNpc*& player, const zSTRING& startPoint);
    // The character of that script instance becomes the hero; an unknown name changes nothing.
    virtual void SetAsPlayer(const zSTRING& instanceName);
    void InsertPlayerIntoWorld(oCNpc* npc, zMAT4& transform);
    // The hero out of the world with one reference for the caller; null without a hero.
    oCNpc* RemovePlayerFromWorld();
    void SetCameraPosition();
    virtual void NpcInit();
    virtual void NpcInit(zCTree<zCVob>* tree);
    virtual void EnvironmentInit();
    virtual void SetRanges();
    virtual void SetRangesByCommandLine();
    // Day day + hour / 24 at hour:minute; the object routines of the skipped time are applied.
    void SetTime(int day, int hour, int min) override;
    // Every character but the hero takes the guild table's attitude towards the hero's guild.
    void InitNpcAttitudes();
    void GetTime(int& day, int& hour, int& min) override;
    // Hides the editor helpers (lights, start points, waypoint markers ...) of the tree.
    void RemoveHelperVobs(zCTree<zCVob>* tree);
    // Every vob of the type, depth first, each at the front: the last found comes first.
    void CreateVobList(zCList<zCVob>& list, zCTree<zCVob>* tree, zTVobType type);
    // Whether the bare file name is the game world's name (empty: whether it has one).
    int IsInWorld(const zSTRING& fileName);
    // What a new game clears of the old one that exists so far: script globals and instances,
    // camera, object routines, sounds.
    void ClearGameState();

    // ---- save games and the level change (oGame_Save.cpp) ----
    // The level's header line and state into the slot (and with saveGlobals "savedat.sav");
    // slots 0..20 are written aside and replace the slot only when whole. 1 when written.
    virtual int WriteSavegame(int slot, int saveGlobals);
    // Checks the slot first: a bad one is refused (0, lastSaveError) with the game untouched.
    // 0 also when the slot's level holds no hero (the game is gone then); 1 when loaded.
    virtual int LoadSavegame(int slot, int loadGlobals);
    // Header, level state and global data readable, the level state's vob tree read whole with
    // the hero in it; the header's world file name when asked.
    int CheckSavegame(int slot, zSTRING& message, zSTRING* worldFile = nullptr);
    // Reads a level state into a world of its own as a load does: 1 when its vob tree is read
    // whole and holds the hero, else 0 with the reason. The running game stays as it was.
    int LevelStateReadsWhole(const zSTRING& path, zSTRING& why);
    // The slot into "current"; slot becomes SAVEGAME_SLOT_CURRENT.
    void InitWorldSavegame(int& slot, zSTRING& fileName);
    // "current" holds a state of that world file.
    int CheckIfSavegameExists(const zSTRING& fileName);
    // The world saved with the hero out of it; he is put back where he stood.
    void SaveWorld(const zSTRING& fileName, int saveMode, int binary, int saveMesh) override;
    void PreSaveGameProcessing(int saveGlobals);
    void PostSaveGameProcessing();
    // Reports characters (and with checkItems items) left in the lists; always 1.
    int CheckObjectConsistency(int checkItems);
    void CacheVisualsIn();
    void CacheVisualsOut();
    // After loading: the dead lie, the others stand on the floor (one on an interactive object at
    // a free place of its users).
    void SettleCharacters();
    // A hero whose place (a saved one, a level change's start vob; named in the warning) has no
    // floor below him or lies inside the level's geometry is put at the level's start point,
    // with a warning: never into a void or a wall.
    void PlaceHeroWhereHeCanStand(const zSTRING& place);
    // The level change: the old level into "current", the new one from there or its file, the
    // hero placed at the start vob; clears changeLevelPending.
    virtual void PerformChangeLevel(const zSTRING& worldFile, const zSTRING& startVob);
    // Loose burning torches leave the world.
    void DeleteTorches();
    zSTRING lastSaveError;

    // ---- load and save screens (oGame_Screens.cpp) ----
    void OpenLoadscreen(int gameStart, zSTRING worldName);
    void CloseLoadscreen();
    void OpenSavescreen(int withPicture);
    void CloseSavescreen();

    // ---- views and the status display (oGame_Views.cpp) ----
    // The screen font, the viewport, the text view as zCView::stdoutput, the six dialogue views.
    void DesktopInit() override;
    // Open and close effects of the dialogue views from [GAME] animatedWindows.
    void UpdateViewSettings();
    // Text view, dialogue views and bars placed for the screen's resolution.
    void UpdateScreenResolution();
    // The four bars with their pictures, placed as at creation (Init step 11).
    void CreateStatusBars();
    void SetShowPlayerStatus(int on);
    // The last frame's bars off the screen (a load or save screen covers the play).
    void RemoveStatusBars();
    // Once per frame: health, dive, mana and focus bars and the focus object's name.
    void UpdatePlayerStatus();
    // Whether a container, trade, document, menu or console screen is open over the level.
    static bool ScreenOpen();
    void ShowFreePoints();
    int ToggleShowFreePoints();
    // Characters farther than distance from centre leave the world, but keep.
    void DeleteNpcs(oCNpc* keep, oCNpc* centre, float distance);
    int OpenView(int view);
    int CloseView(int view);
    zCView* GetDialogView(int view) const {
        return view >= 0 && view < GAME_VIEW_MAX ? dialogViews[view] : nullptr;
    }
    int IsDialogViewOpen(int view) const {
        return view >= 0 && view < GAME_VIEW_MAX ? dialogViewOpen[view] : 0;
    }

    // ---- timed object routines (oGame.cpp) ----
    // Every character of the game world that is not a player is refreshed, then the loose
    // burning torches are removed (the clock calls it at a day change).
    virtual void RefreshNpcs();
    // Sorted by time of day; equal times keep the order of registration.
    void InsertObjectRoutine(int type, const zSTRING& name, int hour, int min, int state);
    // -1 when a is earlier than b (hour, then minute), else 1: never 0.
    static int Sort_Routine(TObjectRoutine* a, TObjectRoutine* b);
    // Once per frame: applies the routines of today whose time the clock has passed.
    void CheckObjectRoutines();
    // Applies every routine from old to new time of day (over midnight when new is earlier),
    // interactive objects through their temporary state.
    void SetObjectRoutineTimeChange(int oldHour, int oldMin, int newHour, int newMin);
    // The next frame restarts the walk of the day.
    void ResetObjectRoutineList();
    void ClearObjectRoutineList();
    int GetNumObjectRoutines() const { return objectRoutines.GetNumInList(); }

    static void S_SetHooks(const oTGameHooks& hooks) {
        s_hooks.defineExternals = zHookOrAbsent(hooks.defineExternals);
    }
    static const oTGameHooks& S_GetHooks() { return s_hooks; }

    // ---- data, in the design's order ----
    float clipRange = 1600.0f;
    float fogRange = 400.0f;
    int inScriptStartup = 0;
    int inLoadSaveGame = 0;
    // While a world file is read: the characters read from it keep what they carried, their
    // instances make no items.
    int inLoadWorld = 0;
    int inLevelChange = 0;
    // set while a file is read into a game world of its own (a slot's check, a world file's
    // trial): its characters stay out of the running world
    int readingOnTrial = 0;
    zCView* dialogViews[GAME_VIEW_MAX] = {};
    int dialogViewOpen[GAME_VIEW_MAX] = {};
    int dialogViewEnabled[GAME_VIEW_MAX] = {1, 1, 1, 1, 1, 1};
    oCSavegameManager* savegameManager = nullptr; // not owned
    zCView* textView = nullptr;
    zCView* loadScreen = nullptr;
    zCView* saveScreen = nullptr;
    zCView* pauseScreen = nullptr;
    oCViewStatusBar* hpBar = nullptr;
    oCViewStatusBar* swimBar = nullptr;
    oCViewStatusBar* manaBar = nullptr;
    oCViewStatusBar* focusBar = nullptr;
    int showPlayerStatus = 1;
    int showDesktop = 1;
    int showFrameInfo = 0;
    int showAniInfo = 0;
    int drawWaynet = 0;
    int testMode = 0;
    int editWaynet = 0;
    int showTime = 0;
    int showRanges = 0;
    int showWayBoxes = 0;
    int showFreePoints = 0;
    oCNpc* debugNpc = nullptr; // not owned
    int changeLevelPending = 0;
    zSTRING changeLevelWorld;
    zSTRING changeLevelStartVob;
    zVEC3 startPos{0, 0, 0};
    oCGameInfo* gameInfo = nullptr;
    zCVobLight* playerLight = nullptr; // one reference
    float playerLightRange = 5000.0f;
    oCWorldTimer* worldTimer = nullptr;
    float timeStep = -1.0f; // seconds forced on the world's clock per frame; negative: real time
    int paused = 0;
    oCSpawnManager* spawnManager = nullptr; // owned
    oCNewsManager* newsManager = nullptr;   // owned
    oCGuilds* guilds = nullptr;             // owned
    oCTradeManager* tradeManager = nullptr; // owned
    oCPortalRoomManager* portalRoomManager = nullptr; // owned
    oCInfoManager* infoManager = nullptr;   // owned
    oCSVMManager* svmManager = nullptr;     // owned
    int enterWorldSimulation = 0;
    float enterWorldSimulationTime = 0;
    int startHour = 8;
    int startMinute = 0;
    zCArray<zCVob*> debugInstances; // no references
    unsigned int debugChannels = 0; // bit n-1: channel n
    int debugAllInstances = 0;
    int objectRoutineDay = -1;
    zCListSort<TObjectRoutine> objectRoutines; // owned entries
    TRoutineNode* objectRoutineNext = nullptr; // not owned
    zCViewProgressBar* progressBar = nullptr;  // of the open load or save screen
    zCArray<zCVisual*> visualCache;            // one reference each
    // Whether the last new game's world file loaded; a new game does not enter one that failed.
    int newGameWorldLoaded = 0;

    static int s_bUseOnlineHelp;
    static int s_bUsePotionKeys;
    static int s_bUseQuickSave;

private:
    // Applies one routine in the frame's walk.
    void ApplyObjectRoutine(const TObjectRoutine& routine);
    // Steps 2 to 7 of Done: routines, managers, views, bars, the light, the start-up module.
    void DoneParts();
    // The active player info, made and bound to the hero when there is none.
    void EnsurePlayerInfo(oCNpc* hero);
    // The level's "STARTUP_"/"INIT_" functions.
    void CallScriptFunctions(const char* global, const char* level, const char* missing, const char* calling,
                             const char* finished);
    void ProgressPercent(int percent);
    void ProgressRange(int min, int max);
    void ProgressResetRange();
    // Projects a world point through the active camera: false when it lies behind it.
    static bool ProjectToScreen(const zVEC3& world, float& px, float& py);

    // The game keys' steps (oGameKeys.cpp).
    int HandleLogicalKey(oCNpc* hero, int logicalKey);
    int HandleRawKey(oCNpc* hero, int key, int& passOn);
    void SpellKey(oCNpc* hero, int key);
    void FarPlaneKey(int number);

    static oTGameHooks s_hooks;
};

// The running session, or null.
extern oCGame* ogame;
// Test mode's global copy; while game_holdtime is set the frame does not advance the clock.
extern int game_testmode;
extern int game_holdtime;
// Range of the light the renderer adds at the camera (the renderer's light container).
extern int playerLightInt;

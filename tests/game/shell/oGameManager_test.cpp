// The game manager against a fake session: the menu actions, "NOMENU", the quick keys, the
// menu and cancel checks, the play time, save failures, the video search and keys, the chapter
// wait on a hand-driven clock, the crash lines, the player record and the process end.
#include "game/shell/oBinkPlayer.h"
#include "platform/videolib/videolib.h"
#include "game/shell/oGameLink.h"
#include "game/shell/oGameManager.h"
#include "game/shell/oGameStartup.h"
#include "game/shell/oPlayerInfo.h"
#include "game/shell/oSavegame.h"
#include "engine/window/zWin32.h"
#include "engine/base/zBuffer.h"
#include "engine/base/zExceptionHandler.h"
#include "platform/win32/childprocess.h"
#include "platform/win32/msgpump.h"
#include "tests/engine/ui/zMenu_fixture.h"
#include "tests/support/logcapture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace menutest;

// The calls that reached the fake session, as text and in order. It stands outside the fake so
// that it survives the tests that assign a new FakeSession in mid-run; those clear it themselves
// where they need it empty.
std::vector<std::string> g_calls;

// Stands in for the running game. Tests set the fields, the queries return them, and the commands
// leave a line in g_calls. Few commands change the state: pausing and unpausing, and the two
// loads, which set the camera.
struct FakeSession : oCGameLink {
    bool camera = false;      // a world with a camera is loaded
    bool cameraOnLoad = true; // LoadGame gives the session a camera
    bool paused = false;
    bool hero = true;
    int body = 0;
    bool dead = false, inventory = false, talking = false, partnerTalks = false, infoDone = true;
    int gameMode = 0;
    bool cutscenePlayer = true, globalCutscene = false, cutsceneAgrees = false;
    int unitsStopped = 0;
    bool testMode = false, eventManager = true;
    int writeResult = 1;
    bool cameraVob = false;
    zCWorld* world = reinterpret_cast<zCWorld*>(&camera); // never used as a world here

    // The address of the flag serves as a non-null pointer and must never be used as a camera. It
    // only answers whether there is one, which is how the tests say that a game is in progress.
    zCCamera* GetSessionCamera() override { return camera ? reinterpret_cast<zCCamera*>(&camera) : nullptr; }
    zCWorld* GetSessionWorld() override { return world; }
    void CreateSession() override { g_calls.push_back("create"); }
    void DestroySession() override { g_calls.push_back("destroy"); }
    bool IsSessionPaused() override { return paused; }
    // The argument is part of the recorded text because tests tell "pause 0" (around a video) from
    // "pause 1" (at the end of a session).
    void PauseSession(int t) override { paused = true, g_calls.push_back("pause " + std::to_string(t)); }
    void UnpauseSession() override { paused = false, g_calls.push_back("unpause"); }
    void LoadGame(int slot, const zSTRING& path) override {
        g_calls.push_back("load " + std::to_string(slot) + " " + path.ToStdString());
        // With cameraOnLoad false the load leaves no camera, which plays a world that could not be
        // loaded. The call is recorded either way.
        camera = cameraOnLoad;
    }
    int LoadSavegame(int slot, int) override {
        g_calls.push_back("loadslot " + std::to_string(slot));
        camera = true;
        return 1;
    }
    int CheckSavegame(int, zSTRING&) override { return 1; }
    std::string newGameError; // the loader's words on a damaged world file
    zSTRING GetNewGameError() override { return newGameError.c_str(); }
    // a save that works commits the slot as the session does, header included
    oCSavegameManager* saves = nullptr;
    int WriteSavegame(int slot, int) override {
        g_calls.push_back("write " + std::to_string(slot));
        // A failing write returns before the slot is opened, so its files and header are left
        // alone. Without a savegame manager the wanted result is returned and nothing is written.
        if (!writeResult || !saves) return writeResult;
        // The commit runs only if opening the slot gave a non-empty path. The outcome becomes 1 or
        // 0.
        return !saves->BeginSlotWrite(slot).IsEmpty() && saves->CommitSlotWrite(slot);
    }
    // Fixed values that the save test finds again in the slot's header: day 3, hour 14.
    void GetSessionTime(int& d, int& h, int& m) override { d = 3, h = 14, m = 5; }
    zSTRING GetSessionWorldName() override { return "NEWWORLD"; }
    bool IsInTestMode() override { return testMode; }
    bool PrintSessionViewTimed(int view, int, int, const zSTRING& text, float) override {
        g_calls.push_back("print " + std::to_string(view) + " " + text.ToStdString());
        return true;
    }
    bool HasHero() override { return hero; }
    int GetHeroBodyState() override { return body; }
    bool IsHeroDead() override { return dead; }
    bool IsHeroInventoryOpen() override { return inventory; }
    int GetNpcGameMode() override { return gameMode; }
    bool IsHeroTalking() override { return talking; }
    bool IsPartnerInTalkState() override { return partnerTalks; }
    bool HasInfoManagerFinished() override { return infoDone; }
    bool HeroHasEventManager() override { return eventManager; }
    void SendHeroCallScript(int f) override { g_calls.push_back("callscript " + std::to_string(f)); }
    int StopHeroDialogue() override { return unitsStopped; }
    bool HasCutscenePlayer() override { return cutscenePlayer; }
    bool IsGlobalCutscenePlaying() override { return globalCutscene; }
    bool TryToCancelGlobalCutscene() override { return cutsceneAgrees; }
    bool GetActiveCameraPose(float pos[3], float at[3]) override {
        // Without a camera object the arrays stay unwritten, so the caller has to heed the result.
        // The crash lines then leave out their camera line.
        if (!cameraVob) return false;
        pos[0] = 1.5f, pos[1] = -2, pos[2] = 100;
        at[0] = 0, at[1] = 0, at[2] = 1;
        return true;
    }
    void StopAllSounds() override { g_calls.push_back("stopsounds"); }
    void DisableMusicSystem(int d) override { g_calls.push_back("music off " + std::to_string(d)); }
    void PlayBlackScreenOnHero() override { g_calls.push_back("blackscreen"); }
};

// The menu's key feed with key states: held keys and keys newly pressed.
struct KeyInput : FeedInput {
    // The two maps differ in how long a press lasts: held stays until the test sets the key to 0,
    // while toggled is used up by the first reading.
    std::map<int, int> held, toggled;
    void SetKey(int key, int state) override {
        held[key] = state;
        toggled[key] = state;
    }
    int KeyPressed(int key) override { return held.count(key) ? held[key] : 0; }
    int KeyToggled(int key) override {
        const int t = toggled.count(key) ? toggled[key] : 0;
        // Reading a new press clears it, so one SetKey counts as one press however often the key
        // is polled afterwards.
        toggled[key] = 0;
        return t;
    }
};

// The manager with its protected steps reachable.
struct TestManager : CGameManager {
    using CGameManager::GameSessionInit;
    using CGameManager::GameSessionReset;
    void SetSaves(oCSavegameManager* m) { savegameManager = m; }
    void SetExitGame(int v) { exitGame = v; }
    // as Done does with "ZNOFASTEXIT", without the engine's shut-down
    void EndSession() {
        // The guard makes a second call harmless: SessionLifeIsChecked ends the session itself,
        // and TearDown calls this once more.
        if (gameSession) oCGameLink::S_Get().DestroySession();
        gameSession = 0;
    }
};

// A video player that finds only the listed files, each the fixture clip of 100 frames.
struct FakeVideo : oCBinkPlayer {
    // The names asked for are kept in order, so a test can check the search path as well as the
    // result.
    std::vector<std::string> present, tried;
    int FileExists(const zSTRING& name) override {
        tried.push_back(name.ToStdString());
        // A listed name matches anywhere in the path asked for, so the folder in front doesn't
        // matter. "LOGO1.BIK" does not match "LOGO1800x600.BIK", which keeps the search steps
        // apart.
        for (const std::string& p : present)
            if (name.ToStdString().find(p) != std::string::npos) return 1;
        return 0;
    }
    videolib::tVideo* OpenFile(const zSTRING&) override {
        // The name is ignored here, since FileExists has already decided whether the video counts
        // as present.
        return videolib::BinkOpen((std::string(KORVAD_SOURCE_DIR) + "/tests/app/data/CLIP.BIK").c_str(), 0);
    }
    void Playing() { playing = 1; }
};

// The main menu of the test: one closing entry per action word.
const char* const kActions[] = {"NEW_GAME",      "LEAVE_GAME",    "RESUME_GAME",
                                "SAVEGAME_LOAD", "SAVEGAME_SAVE", "BOGUS"};

// Runs a real manager and a real savegame manager on replaced surroundings: the session, the keys,
// the wall clock and the fatal exit belong to the test. Menu choices are queued as keys first,
// then the manager is called, and the outcome is read from g_calls, the log, the options and the
// manager's exit flags.
class GameManagerTest : public MenuTest {
public:
    FakeSession session;
    KeyInput kin;
    TestManager* man = nullptr;
    oCSavegameManager* saves = nullptr;
    std::unique_ptr<testsupport::LogCapture> capture;
    zSTRING savedCommandLine;
    // Static, so that the lambdas without captures installed in SetUp can reach them. For the same
    // reason SetUp has to reset both for each test.
    static inline std::int64_t now = 1000;
    static inline int fatals = 0;

    // Builds the script of the main menu. Entry i closes the menu and hands back kActions[i], so
    // the index in that array is also the entry's position on screen.
    std::string Instances() const override {
        std::string s = "instance MENU_MAIN (C_MENU) { x = 0; y = 0; width = 8192; height = 8192;";
        // The 6 here and in the loop below must match the number of words in kActions.
        for (int i = 0; i < 6; ++i)
            s += " items[" + std::to_string(i) + "] = \"T_" + kActions[i] + "\";";
        s += " defaultOutGame = 0; defaultInGame = 0; };\n";
        for (int i = 0; i < 6; ++i)
            s += std::string("instance T_") + kActions[i] + " (C_MENU_ENTRY) { text[0] = \"" + kActions[i] +
                 "\"; y = " + std::to_string(400 + i * 600) + "; actions[0] = SEL_CLOSE; actionArgs[0] = \"" +
                 kActions[i] + "\"; };\n";
        return s;
    }
    void SetUp() override {
        MenuTest::SetUp();
        capture = std::make_unique<testsupport::LogCapture>();
        // Set after the base SetUp, so that this input with key states is the one in force.
        zinput = &kin;
        savedCommandLine = sysCommandLine;
        zerr.SetFilterLevel(10);
        zerr.SetFilterAuthors("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        zoptions->SetDirString(DIR_SAVEGAMES, "\\SAVES\\");
        zoptions->SetDirString(DIR_SYSTEM, "\\");
        // The fake has to be active before GameSessionInit below, because this is the only way the
        // test hands it to the manager.
        oCGameLink::S_SetActive(&session);
        g_calls.clear();
        now = 1000;
        fatals = 0;
        CGameManager::s_nowSeconds = [] { return now; };
        // A fatal message is counted instead of ending the test program, so the case of an unknown
        // menu word can go on to its checks.
        zerr.SetExitHandler([] { ++fatals; });
        man = new TestManager;
        saves = new oCSavegameManager;
        man->SetSaves(saves);
        // The fake and the manager share one savegame manager. A save committed by the fake must
        // show up in the very slots that the manager reads.
        session.saves = saves;
        man->GameSessionInit();
        oGame_s_bUseQuickSave = 1;
        oGame_s_bUsePotionKeys = 1;
    }
    void TearDown() override {
        // The order matters: the session ends while the manager and the active link still exist,
        // then the manager goes, and the savegame manager it was pointed at goes last.
        man->EndSession();
        delete man;
        delete saves;
        // The chapter test points this at a clock on its own stack, which is gone by now.
        CGameManager::s_chapterClock = nullptr;
        zerr.SetExitHandler(nullptr);
        oCGameLink::S_SetActive(nullptr);
        sysCommandLine = savedCommandLine;
        // Checked after each test of this class: a menu that stayed open longer than planned fails
        // the test even if its other expectations held.
        EXPECT_FALSE(kin.exhausted) << "a menu waited for more keys than the test gave";
        capture.reset();
        MenuTest::TearDown();
    }
    int Logged(const std::string& text) const { return capture->Count(text); }
    void CommandLine(const char* line) { zoptions->Init(line, false); }
    // Compares whole entries, so "load -2" alone would not match "load -2 DEMO.YRV".
    bool Called(const std::string& call) const {
        for (const std::string& c : g_calls)
            if (c == call) return true;
        return false;
    }
    void Keys(std::initializer_list<unsigned short> k) { kin.keys.insert(kin.keys.end(), k); }
    // Chooses the action's entry of the test menu.
    void Choose(int action) {
        // The selection starts at entry 0, so action 2 takes two Downs and a Return.
        for (int i = 0; i < action; ++i)
            Keys({K_DOWN});
        Keys({K_RETURN});
    }
};

TEST_F(GameManagerTest, EveryMenuActionOutOfGame) {
    struct Case {
        int item;
        bool exitGame, loaded, fatal;
    } cases[] = {
        {0, false, true, false},  // NEW_GAME loads the world of [INTERNAL] gamePath
        {1, true, false, false},  // LEAVE_GAME
        {2, false, false, false}, // RESUME_GAME: nothing
        {3, false, false, false}, // SAVEGAME_LOAD of the load menu's slot: no menus, nothing
        {4, false, false, false}, // SAVEGAME_SAVE likewise
        {5, false, false, true},  // an unknown word is fatal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kActions[c.item]);
        g_calls.clear();
        fatals = 0;
        // NEW_GAME gives the fake a camera. It is taken away again so that each case starts out of
        // the game.
        session.camera = false;
        man->SetExitGame(0);
        // The mark of an abnormal end is set before each case, so the 0 expected after LEAVE_GAME
        // must have been written by that choice.
        zoptions->WriteBool("INTERNAL", "gameAbnormalExit", 1);
        // An empty path makes the manager fall back to its default world, the one looked for in
        // the load call below.
        zoptions->WriteString("INTERNAL", "gamePath", "", 1);
        Choose(c.item);
        man->Menu(0);
        EXPECT_EQ(man->GetExitGame() != 0, c.exitGame);
        EXPECT_EQ(Called("load -2 newworld\\newworld.yrv"), c.loaded);
        EXPECT_EQ(fatals > 0, c.fatal);
        if (c.exitGame) {
            EXPECT_EQ(Option("INTERNAL", "gameAbnormalExit"), "0");
        }
        // The chosen word is stored in the options in each case, even for the unknown one.
        EXPECT_EQ(Option("INTERNAL", "menuAction"), kActions[c.item]);
    }
    // One line per case is the minimum; the count is left open upwards.
    EXPECT_GE(Logged("B: GMAN: Menu started (outgame)"), 6);
    EXPECT_EQ(Logged("C: oGameManager(CGameManager::Menu()): Menu Selection not known :BOGUS"), 1);
}

TEST_F(GameManagerTest, NoMenuStartsAGameThenEndsTheProgram) {
    CommandLine("-NOMENU");
    man->Menu(0); // no keys: no menu is shown
    EXPECT_TRUE(Called("load -2 newworld\\newworld.yrv"));
    EXPECT_EQ(man->IsGameRunning(), 1);
    EXPECT_EQ(man->GetExitGame(), 0);
    // With "-NOMENU" a call from inside the game has no menu to show and sets the exit flag
    // instead.
    man->Menu(1); // in the game
    EXPECT_EQ(man->GetExitGame(), 1);
    // a world that gives no camera cannot be played without a menu: the run ends, not loops
    man->SetExitGame(0);
    session.camera = false;
    // The load is still attempted but leaves no camera, so the manager cannot take the game as
    // started.
    session.cameraOnLoad = false;
    man->Menu(0);
    EXPECT_EQ(man->GetExitGame(), 1);
}

// A new game whose world gives no camera is told on screen: a damaged file in the loader's own
// words, a missing or empty one as such.
TEST_F(GameManagerTest, ANewGameWithoutAWorldTellsThePlayerWhy) {
    const struct {
        const char* loaderSaid;
        // Without words from the loader the manager names the world and says it is missing or
        // empty. With words it shows them unchanged behind "New game: ".
        const char* shown;
    } cases[] = {
        {"", "print 0 New game: the world DEMO.YRV gave no game to play (missing or empty)"},
        {"the world file DEMO.YRV is damaged: BIN_SAFE archive refused: truncated",
         "print 0 New game: the world file DEMO.YRV is damaged: BIN_SAFE archive refused: truncated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loaderSaid);
        g_calls.clear();
        session.camera = false;
        session.cameraOnLoad = false;
        session.newGameError = c.loaderSaid;
        zoptions->WriteString("INTERNAL", "gamePath", "DEMO.YRV", 1);
        Choose(0);
        man->Menu(0);
        EXPECT_TRUE(Called("load -2 DEMO.YRV"));
        EXPECT_TRUE(Called(c.shown));
        // Unlike the run with "-NOMENU", a failed new game does not end the program here.
        EXPECT_EQ(man->GetExitGame(), 0);
    }
}

// The system's quit request (a quit signal) ends the run as "Leave game" does, from the menu and
// from the main loop: options saved, the run marked as ended normally.
TEST_F(GameManagerTest, AQuitRequestEndsTheRunAsLeaveGame) {
    // The quit request is a process-wide flag. Clearing it in a destructor works however the test
    // is left; a request left standing would close the menus of later tests.
    struct Undo {
        ~Undo() { win32::ClearQuitRequest(); }
    } undo;
    const std::string ini = root + "/korvad.ini";
    // Removed first, so the file read below can only come from the save made on quitting.
    std::filesystem::remove(ini);
    zoptions->WriteBool("INTERNAL", "gameAbnormalExit", 1);
    win32::RaiseQuitRequest();
    man->Menu(0); // no key is given: the menu leaves at once
    EXPECT_EQ(man->GetExitGame(), 1);
    EXPECT_EQ(Logged("B: GMAN: Menu-Selection \"exit\""), 1);
    EXPECT_EQ(Option("INTERNAL", "gameAbnormalExit"), "0");
    EXPECT_NE(testsupport::ReadFileBytes(ini).find("gameAbnormalExit=0"), std::string::npos);

    // a game in progress: the main loop ends at its next frame
    std::filesystem::remove(ini);
    zoptions->WriteBool("INTERNAL", "gameAbnormalExit", 1);
    // A camera means a game is in progress, so Run goes to its main loop and must not start a new
    // game, as checked below.
    session.camera = true;
    g_calls.clear();
    man->Run();
    EXPECT_EQ(man->GetExitGame(), 1);
    EXPECT_EQ(Logged("B: GMAN: the system asks the program to end"), 1);
    EXPECT_FALSE(Called("load -2 newworld\\newworld.yrv"));
    EXPECT_NE(testsupport::ReadFileBytes(ini).find("gameAbnormalExit=0"), std::string::npos);
}

TEST_F(GameManagerTest, MenuEnabledByTheHerosState) {
    struct Case {
        const char* what;
        void (*set)(FakeSession&);
        // The two answers are separate: enabled says whether the menu may open at all, full
        // whether it opens with everything. In this table full is 1 only where enabled is, and
        // sitting, casting or being dead gives 1 and 0.
        int enabled, full;
    } cases[] = {
        {"standing", [](FakeSession&) {}, 1, 1},
        {"no hero", [](FakeSession& s) { s.hero = false; }, 0, 0},
        {"no camera", [](FakeSession& s) { s.camera = false; }, 0, 0},
        {"global cutscene", [](FakeSession& s) { s.globalCutscene = true; }, 0, 0},
        {"falling", [](FakeSession& s) { s.body = 10; }, 0, 0},
        {"inventory state", [](FakeSession& s) { s.body = 13; }, 0, 0},
        {"pickpocket", [](FakeSession& s) { s.body = 20; }, 0, 0},
        {"partner in ZS_TALK", [](FakeSession& s) { s.talking = s.partnerTalks = true; }, 0, 0},
        {"talking, partner elsewhere", [](FakeSession& s) { s.talking = true; }, 1, 1},
        {"information pending", [](FakeSession& s) { s.infoDone = false; }, 0, 0},
        {"game mode", [](FakeSession& s) { s.gameMode = 1; }, 0, 0},
        {"inventory open", [](FakeSession& s) { s.inventory = true; }, 0, 0},
        {"sitting", [](FakeSession& s) { s.body = 11; }, 1, 0},
        {"casting", [](FakeSession& s) { s.body = 28; }, 1, 0},
        {"controlled", [](FakeSession& s) { s.body = 0x800; }, 1, 0},
        {"transformed walking", [](FakeSession& s) { s.body = 0x1000 | 1; }, 1, 0},
        {"modifier 0x2000", [](FakeSession& s) { s.body = 0x2000; }, 1, 0},
        {"dead", [](FakeSession& s) { s.dead = true; }, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session = FakeSession();
        // Set before the case's own change, so that "no camera" can take it away again.
        session.camera = true;
        c.set(session);
        // Neither 0 nor 1, so an answer that MenuEnabled forgot to write is noticed on the
        // refusing paths too.
        int full = 7;
        EXPECT_EQ(man->MenuEnabled(full), c.enabled);
        EXPECT_EQ(full, c.full);
    }
}

TEST_F(GameManagerTest, CancelKeyStopsCutscenesAndDialogue) {
    struct Case {
        const char* what;
        void (*set)(FakeSession&);
        // A running cutscene takes the key even when it refuses to stop. A dialogue takes it only
        // if a line was really stopped: 2 stopped units give 1, none gives 0, though both log the
        // same text.
        int result;
        const char* logged;
    } cases[] = {
        {"cutscene agrees", [](FakeSession& s) { s.globalCutscene = s.cutsceneAgrees = true; }, 1,
         "B: CS: User canceled global cutscene"},
        {"cutscene refuses", [](FakeSession& s) { s.globalCutscene = true; }, 1,
         "B: CS: User tried to cancel global cutscene: Not allowed at this moment!"},
        {"dialogue, lines stopped", [](FakeSession& s) { s.talking = true, s.unitsStopped = 2; }, 1,
         "B: CS: User tried to cancel OutputUnits ..."},
        {"dialogue, nothing spoken", [](FakeSession& s) { s.talking = true; }, 0,
         "B: CS: User tried to cancel OutputUnits ..."},
        {"nothing to cancel", [](FakeSession&) {}, 0, nullptr},
        {"no cutscene player", [](FakeSession& s) { s.cutscenePlayer = false, s.globalCutscene = true; }, 0,
         nullptr},
        {"no hero", [](FakeSession& s) { s.hero = false, s.globalCutscene = true; }, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session = FakeSession();
        session.camera = true;
        c.set(session);
        // The two dialogue cases expect the same line, so without clearing the second would count
        // 2.
        capture->lines.clear();
        EXPECT_EQ(man->HandleCancelKey(525), c.result);
        if (c.logged) {
            EXPECT_EQ(Logged(c.logged), 1);
        }
    }
}

TEST_F(GameManagerTest, QuickSaveAndLoadKeys) {
    struct Case {
        const char* what;
        int key;
        // Test mode turns the rule for Ctrl round: outside it the plain keys work and Ctrl blocks
        // them, inside it Ctrl is required. Sitting, which the menu test shows as not fully
        // enabled, blocks saving but not loading.
        bool quickKeys, ctrl, testMode, sitting;
        int consumed;
        const char* call;
    } cases[] = {
        {"F5 saves", 63, true, false, false, false, 1, "write 0"},
        {"F9 loads", 67, true, false, false, false, 1, "loadslot 0"},
        {"keys off", 63, false, false, false, false, 0, nullptr},
        {"Ctrl+F5 outside test mode", 63, true, true, false, false, 0, nullptr},
        {"plain F5 in test mode", 63, true, false, true, false, 0, nullptr},
        {"Ctrl+F5 in test mode", 63, true, true, true, false, 1, "write 0"},
        {"F5 while sitting: no save", 63, true, false, false, true, 0, nullptr},
        {"F9 while sitting still loads", 67, true, false, false, true, 1, "loadslot 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fake also has no savegame manager, so "write 0" is only recorded and returns
        // writeResult without touching a slot.
        session = FakeSession();
        session.camera = true;
        session.testMode = c.testMode;
        session.body = c.sitting ? 11 : 0;
        oGame_s_bUseQuickSave = c.quickKeys;
        g_calls.clear();
        // the quick-save slot holds a game to load
        saves->GetSavegame(0)->timeDay = 1;
        kin.SetKey(29, c.ctrl);
        kin.SetKey(c.key, 1);
        EXPECT_EQ(man->HandleEvent(c.key), c.consumed);
        if (c.call) {
            EXPECT_TRUE(Called(c.call));
        } else {
            EXPECT_FALSE(Called("write 0"));
            EXPECT_FALSE(Called("loadslot 0"));
        }
        // Both keys are released, or a held Ctrl would change the outcome of the next case.
        kin.SetKey(c.key, 0);
        kin.SetKey(29, 0);
    }
}

TEST_F(GameManagerTest, PotionKeyNeedsTheHerosEventManager) {
    session.camera = true;
    zinput->Bind(28, zCArray<unsigned short>{0x19}); // keyPotion on P
    // Empties the script parser, so the function behind the potion key can't be found.
    parser.Reset();
    struct Case {
        bool eventManager;
        int consumed;
    } cases[] = {{true, 0}, {false, 0}};
    // without the script function the key does nothing either way
    for (const Case& c : cases) {
        session.eventManager = c.eventManager;
        kin.SetKey(0x19, 1);
        EXPECT_EQ(man->HandleEvent(0x19), c.consumed);
        kin.SetKey(0x19, 0);
    }
    // Neither case may send a script call to the hero, whether or not the event manager is there.
    EXPECT_FALSE(Called("callscript 0"));
}

TEST_F(GameManagerTest, PlayTimeCountsRealSeconds) {
    session.camera = false;
    Choose(0);
    man->Menu(0); // a new game starts the clock at 0
    // The clock started at 1000 when the game began, so only the difference counts: 4725 - 1000 =
    // 3725.
    now += 3725;
    EXPECT_EQ(man->GetPlaytimeSeconds(), 3725);
    now -= 5; // a clock set back still counts forward
    // The last reading was taken at 4725 and the clock now shows 4720. The step of -5 is counted
    // as 5, so 3725 becomes 3730 and the play time never shrinks.
    EXPECT_EQ(man->GetPlaytimeSeconds(), 3730);
    g_calls.clear();
    man->ShowRealPlayTime();
    // 3730 seconds are 1 hour, 2 minutes and 10 seconds; the seconds are dropped and the minutes
    // padded to two digits.
    EXPECT_TRUE(Called("print 0 1:02 played"));
    // loading takes the slot's time
    oCSavegameInfo* quick = saves->GetSavegame(0);
    quick->timeDay = 1;
    quick->playTimeSeconds = 600;
    man->Read_Savegame(0);
    now += 60;
    // The slot's 600 seconds replace the 3730 counted so far, and the 60 that passed since loading
    // are added.
    EXPECT_EQ(man->GetPlaytimeSeconds(), 660);
}

TEST_F(GameManagerTest, AnIncompatibleSlotIsNotLoadedAndSaysWhy) {
    oCSavegameInfo* old = saves->GetSavegame(2);
    old->timeDay = 1;
    old->versionMajor = 1;
    old->versionMinor = 27;
    // This mark makes the manager refuse the slot before the session is asked to load. The version
    // fields supply the 1.27 of the message.
    old->notCompatible = 1;
    g_calls.clear();
    man->Read_Savegame(2);
    EXPECT_FALSE(Called("loadslot 2"));
    EXPECT_TRUE(Called("print 0 Savegame 2 was written by version 1.27 and cannot be loaded"));
}

TEST_F(GameManagerTest, AFailedSaveKeepsTheSlotsHeader) {
    session.camera = true;
    oCSavegameInfo* slot = saves->GetSavegame(3);
    slot->title = "";
    slot->worldName = "OLDWORLD";
    session.writeResult = 0;
    man->Write_Savegame(3);
    EXPECT_TRUE(Called("write 3"));
    // The same header object must still be in the slot: a failed write may neither replace it nor
    // change its title and world.
    EXPECT_EQ(saves->GetSavegame(3), slot);
    EXPECT_EQ(slot->title.ToStdString(), "");
    EXPECT_EQ(slot->worldName.ToStdString(), "OLDWORLD");
    EXPECT_EQ(Logged("failed; the slot keeps its last save"), 1);
    EXPECT_TRUE(Called("print 0 Saving failed: the slot keeps its last save")) << "the player is told";
    // a save that works titles an untitled slot after the world it held before
    session.writeResult = 1;
    man->Write_Savegame(3);
    // The header is fetched anew instead of using the old pointer, since a committed save may put
    // another object into the slot.
    oCSavegameInfo* saved = saves->GetSavegame(3);
    // The title is made from the world the slot held before the save, while worldName takes the
    // session's present one.
    EXPECT_EQ(saved->title.ToStdString(), "... OLDWORLD");
    EXPECT_EQ(saved->worldName.ToStdString(), "NEWWORLD");
    EXPECT_EQ(saved->timeDay, 3);
    EXPECT_EQ(saved->timeHour, 14);
    EXPECT_EQ(saved->GetSlot(), 3);
    man->Write_Savegame(-1); // nothing for a negative slot
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "write -1"), 0);
}

TEST_F(GameManagerTest, VideoFileSearchByResolution) {
    // The search builds its second name from the screen size, here "800x600" put straight behind
    // the base name.
    rec.width = 800;
    rec.height = 600;
    struct Case {
        const char* name;
        std::vector<std::string> present;
        // The order is the plain name, the present resolution, then 640x480, ending at the first
        // hit. Names are put in upper case and get ".BIK" only if they lack it, so all spellings
        // of logo1 ask for the same file.
        std::vector<std::string> tried;
        int opened;
    } cases[] = {
        {"logo1.bik", {"LOGO1.BIK"}, {"LOGO1.BIK"}, 1},
        {"LOGO1", {"LOGO1.BIK"}, {"LOGO1.BIK"}, 1},
        {"logo1.BIK", {"LOGO1.BIK"}, {"LOGO1.BIK"}, 1},
        {"logo1", {}, {"LOGO1.BIK", "LOGO1800x600.BIK", "LOGO1640x480.BIK"}, 0},
        {"logo1", {"LOGO1800x600.BIK"}, {"LOGO1.BIK", "LOGO1800x600.BIK"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeVideo v;
        v.present = c.present;
        EXPECT_EQ(v.OpenVideo(c.name), c.opened);
        EXPECT_EQ(v.tried, c.tried);
    }
}

TEST_F(GameManagerTest, PlayVideoRestoresSoundAndSession) {
    session.camera = true;
    // the manager's own player finds nothing: 0, and the session and music are back
    // as a menu script may name one: missing, the video folder itself, out of it, very long
    for (const std::string& name : {std::string("missing.bik"), std::string(),
                                    std::string("..\\..\\KORVAD.INI"), std::string(5000, 'V')}) {
        SCOPED_TRACE(name.substr(0, 20));
        g_calls.clear();
        // Whatever the name, the result is 0 and the session is paused and resumed all the same. A
        // script's bad name must not leave the game standing still.
        EXPECT_EQ(man->PlayVideo(zSTRING(name.c_str())), 0);
        EXPECT_TRUE(Called("stopsounds"));
        EXPECT_TRUE(Called("pause 0"));
        EXPECT_TRUE(Called("unpause"));
        // Bringing the music back is the last step, after the session has been resumed.
        EXPECT_EQ(g_calls.back(), "music off 0");
    }
    // with the end-session flag the session ends paused
    g_calls.clear();
    EXPECT_EQ(man->PlayVideoEx("missing.bik", 1, 1), 0);
    EXPECT_EQ(man->GetExitSession(), 1);
    EXPECT_FALSE(Called("blackscreen"));
    // The argument 1 sets this apart from the pause around a plain video, which is recorded as
    // "pause 0".
    EXPECT_TRUE(Called("pause 1"));
}

TEST_F(GameManagerTest, VideoKeys) {
    struct Case {
        const char* what;
        bool extended, blocked;
        unsigned short key;
        float volumeBefore;
        bool stopped, paused, soundOn;
        float volume;
        int frame;
    } cases[] = {
        {"Escape stops", false, false, K_ESC, 1, true, false, true, 1, 10},
        {"Space pauses", false, false, K_SPACE, 1, false, true, true, 1, 10},
        {"blocked input", false, true, K_ESC, 1, false, false, true, 1, 10},
        {"Q without extended keys", false, false, 16, 1, false, false, true, 1, 10},
        {"Q toggles the sound", true, false, 16, 1, false, false, false, 1, 10},
        {"Home restarts", true, false, K_HOME, 1, false, false, true, 1, 1},
        {"Right skips 30 frames", true, false, K_RIGHT, 1, false, false, true, 1, 40},
        {"Up at full volume", true, false, K_UP, 1, false, false, true, 1, 10},
        {"Down", true, false, K_DOWN, 0.5f, false, false, true, 0.45f, 10},
        {"Down at silence", true, false, K_DOWN, 0, false, false, true, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zoptions->WriteBool("GAME", "extendedVideoKeys", c.extended);
        zoptions->WriteBool("GAME", "disallowVideoInput", c.blocked);
        FakeVideo v;
        v.present = {"CLIP.BIK"};
        ASSERT_EQ(v.OpenVideo("clip"), 1);
        // Each case starts a new player and jumps to frame 10, so the frame expected afterwards
        // shows the effect of one key: Right gives 10 + 30 = 40, Home gives 1.
        v.PlayInit(0);
        v.SetSoundVolume(c.volumeBefore);
        v.GotoFrame(10);
        Keys({c.key});
        v.PlayHandleEvents();
        EXPECT_EQ(v.IsPlaying() == 0, c.stopped);
        EXPECT_EQ(v.IsPaused() != 0, c.paused);
        EXPECT_EQ(v.GetSoundOn() != 0, c.soundOn);
        // Compared with a tolerance because 0.45 is reached by float arithmetic. The cases at 1
        // and 0 show that the volume stays inside that range.
        EXPECT_NEAR(v.GetSoundVolume(), c.volume, 1e-5);
        EXPECT_EQ(v.GetFrameNr(), c.frame);
        // A case may leave its key unread, for example when input is blocked. It must not reach
        // the next player.
        kin.keys.clear();
    }
    // Right near the end stays where it is
    FakeVideo v;
    v.present = {"CLIP.BIK"};
    zoptions->WriteBool("GAME", "extendedVideoKeys", 1);
    zoptions->WriteBool("GAME", "disallowVideoInput", 0);
    v.OpenVideo("clip");
    v.PlayInit(0);
    // 80 + 30 would go past the 100 frames of the clip, so the key is ignored instead of jumping
    // to the last frame.
    v.GotoFrame(80);
    Keys({K_RIGHT});
    v.PlayHandleEvents();
    EXPECT_EQ(v.GetFrameNr(), 80);
}

// The clock moves on by a fixed step at every reading.
struct SteppingClock : zCTimerClock {
    // Time moves only when it is read, so a wait takes a known number of readings and no real
    // time. With step 0 it stands still.
    double now = 0, step = 0;
    int reads = 0;
    double NowMs() override {
        ++reads;
        return now += step;
    }
    // Does nothing, so a loop that sleeps between frames still advances by its readings alone.
    void SleepMs(double) override {}
};

TEST_F(GameManagerTest, ChapterIntroductionWaitsItsTime) {
    EXPECT_EQ(man->IntroduceChapter(), 0); // nothing pending
    struct Case {
        int timeMs;
        double step;
        // An upper limit on the readings shows that the wait ends in time: 100 ms at 10 ms a step
        // needs about ten, with some room for those at the start.
        int maxReads;
    } cases[] = {
        {0, 0, 3},     // a new timer reports 1 ms: one pass
        {100, 10, 15}, // about ten passes of 10 ms
        {100, 500, 4}, // one long frame ends it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeMs);
        SteppingClock clock;
        clock.step = c.step;
        CGameManager::s_chapterClock = &clock;
        // The call with arguments only notes the chapter as pending. The call without arguments
        // shows it, waits and clears the note, which is why it gave 0 at the start of the test.
        EXPECT_EQ(man->IntroduceChapter("Chapter 1", "The pass", "startscreen.tga", "", c.timeMs), 1);
        EXPECT_TRUE(oChapterPending());
        EXPECT_EQ(man->IntroduceChapter(), 1);
        EXPECT_FALSE(oChapterPending());
        EXPECT_LE(clock.reads, c.maxReads);
    }
    // Escape ends a long one at once
    SteppingClock clock;
    clock.step = 1;
    CGameManager::s_chapterClock = &clock;
    kin.SetKey(K_ESC, 1);
    // At 1 ms a reading this wait would take about a million of them, so a limit of three can only
    // be met if the key ends it.
    man->IntroduceChapter("Chapter 2", "", "", "", 1000000);
    EXPECT_EQ(man->IntroduceChapter(), 1);
    EXPECT_LE(clock.reads, 3);
    kin.SetKey(K_ESC, 0);
}

TEST_F(GameManagerTest, CrashLinesOfTheGame) {
    struct Case {
        bool camera;
        int lines;
    } cases[] = {{false, 2}, {true, 3}};
    for (const Case& c : cases) {
        session.cameraVob = c.camera;
        EXCEPTION_DESCR d{};
        ExceptionInfoCallback(&d);
        // An assertion that stops the test, because the lines below are indexed up to this count.
        ASSERT_EQ(d.numLines, c.lines);
        EXPECT_NE(std::string(d.lines[0]).find(", Parser Version: "), std::string::npos);
        // rfind with position 0 finds the text only at the very start, so this is a test for a
        // prefix.
        EXPECT_EQ(std::string(d.lines[1]).rfind("User:  ", 0), 0u);
        EXPECT_NE(std::string(d.lines[1]).find(" MB free"), std::string::npos);
        if (c.camera) {
            EXPECT_EQ(std::string(d.lines[2]), "Camera: Pos(1.5/-2/100), At(0/0/1)");
        }
        // The callback hands over lines allocated with malloc, and whoever asked for them has to
        // free them.
        for (int i = 0; i < d.numLines; ++i)
            std::free(d.lines[i]);
    }
}

TEST_F(GameManagerTest, SessionLifeIsChecked) {
    man->GameSessionInit(); // twice
    EXPECT_EQ(Logged("B: GameMan: Call GameSessionInit once, not twice!"), 1);
    // Sets the manager's session flag to 0, which is what both the reset and the key handling
    // below must notice.
    man->EndSession();
    man->GameSessionReset();
    EXPECT_EQ(Logged("B: GameMan: Call GameSessionInit before GameSessionReset() "), 1);
    EXPECT_EQ(man->HandleEvent(K_ESC), 0); // no session: no key is taken
}

TEST_F(GameManagerTest, ExitSessionPausesWithoutText) {
    session.camera = true;
    session.paused = true;
    g_calls.clear();
    EXPECT_EQ(man->ExitSession(), 1);
    // The whole list is compared, so the order counts: the earlier pause is lifted first, then the
    // session is paused anew with argument 1.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"unpause", "pause 1"}));
    EXPECT_EQ(man->ExitGame(), 1);
    EXPECT_EQ(man->GetExitGame(), 1);
}

// ---- the player record ----

TEST(PlayerInfo, InstanceByName) {
    testsupport::LogCapture log;
    zerr.SetFilterLevel(10);
    struct Case {
        const char* name;
        int value;
        bool warned;
    } cases[] = {{"PC_MAGE", 4, false}, {"PC_HERO", 1, false}, {"-", 0, false},
                 {"pc_mage", 0, true},  {"", 0, true},         {"PC_PSIONIC", 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.lines.clear();
        oCPlayerInfo p;
        EXPECT_EQ(p.GetInstance(), PLAYER_INSTANCE_HERO);
        p.SetInstanceByName(c.name);
        // Names are matched with their case, so "pc_mage" is unknown and gives 0 with a warning.
        // "-" also gives 0 but is the table's own name for it and brings no warning. An unknown
        // name does not keep the hero that a new record starts with.
        EXPECT_EQ(p.GetInstance(), c.value);
        EXPECT_EQ(log.Count("Could not find instance with name"), c.warned ? 1 : 0);
    }
    oCPlayerInfo p;
    p.SetInstance(static_cast<TPlayerInstance>(9));
    // A number outside the table can be set, but its name reads as that of no instance.
    EXPECT_EQ(p.GetInstanceName().ToStdString(), "-");
    p.SetInstance(PLAYER_INSTANCE_THIEF);
    EXPECT_EQ(p.GetInstanceName().ToStdString(), "PC_THIEF");
    zerr.SetFilterLevel(-1);
}

TEST(PlayerInfo, PackedFormKeepsTheInstance) {
    oCPlayerInfo a;
    a.SetName("Hero");
    a.SetReady(1);
    a.SetInstance(PLAYER_INSTANCE_MAGE);
    zCBuffer buf;
    a.Pack(buf);
    // bits: no host (1), "Hero" and its zero (40), the id (8), ready (1), the instance (32)
    ASSERT_EQ(buf.GetSize(), 11u);
    // Byte 6 starts at bit 48 and fills from the lowest bit. Ready is bit 49 and gives 0x02; the 4
    // has its one bit two places after bit 50, at bit 52, and gives 0x10.
    EXPECT_EQ(buf.GetBuffer()[6], 0x12); // ready at bit 49, the instance's 4 from bit 50
    // Packing leaves the position at the end, so it is set back before reading.
    buf.SetPosBegin();
    oCPlayerInfo b;
    ASSERT_EQ(b.Unpack(buf), 1);
    EXPECT_EQ(b.GetInstance(), PLAYER_INSTANCE_MAGE);
    EXPECT_EQ(b.GetName().ToStdString(), "Hero");
    EXPECT_EQ(b.IsReady(), 1);
    // cut short: refused, the record unchanged
    zCBuffer cut;
    // 8 bytes are 64 bits, so the cut falls inside the instance, which takes bits 50 to 81. The
    // name and the ready flag are complete by then, yet none of it may show up in the record.
    cut.Write(buf.GetBuffer(), 8);
    cut.SetPosBegin();
    oCPlayerInfo c;
    EXPECT_EQ(c.Unpack(cut), 0);
    EXPECT_EQ(c.GetInstance(), PLAYER_INSTANCE_HERO);
    EXPECT_EQ(c.GetName().ToStdString(), "");
    // an instance outside the table: refused
    zCBuffer bad;
    oCPlayerInfo d;
    d.SetInstance(static_cast<TPlayerInstance>(77));
    // Pack writes the number without a check; the refusal comes from Unpack, where data from
    // outside enters.
    d.Pack(bad);
    bad.SetPosBegin();
    EXPECT_EQ(c.Unpack(bad), 0);
}

TEST(GameInfo, InitLeavesAnEmptyName) {
    oCGameInfo g;
    g.SetName("session");
    g.Init();
    EXPECT_EQ(g.GetName().ToStdString(), "");
}

// ---- the process end ----

TEST(GameManagerExit, FastExitEndsInsideDone) {
    struct Case {
        const char* line;
        int code;
    } cases[] = {{"", 0}, {"-ZNOFASTEXIT", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Done may end the whole process, so each case runs in a child and only its exit code
        // comes back. Code 0 means that Done did not return, since returning would lead to the
        // exit with 7.
        const int code = win32::RunInChildProcess([&] {
            // the ordered exit deletes the options object
            zoptions = new zCOption;
            zoptions->Init(c.line, false);
            CGameManager man;
            man.Done();
            std::exit(7); // the code after Done runs only with "ZNOFASTEXIT"
        });
        EXPECT_EQ(code, c.code);
    }
}

} // namespace

// The game session's start values from the options, its clock's start time and game info, the
// frame's order between simulation-only and full frames, pause and hold time, and the hero set
// at a start point on fixture worlds.
#include "tests/game/session/session_fixture.h"
#include "game/shell/oSavegame.h"
#include "engine/base/zArchiver.h"
#include "engine/cutscene/zCCSManager.h"
#include "engine/cutscene/zCCSPool.h"
#include "engine/cutscene/zCCSProps.h"

#include "game/npc/oNews.h"
#include "game/shell/oPlayerInfo.h"
#include "engine/net/zPlayerGroup.h"
#include "engine/base/zTimer.h"
#include "engine/script/zParser.h"
#include "engine/effects/zSky.h"
#include "engine/world/zWaynet.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

using sessiontest::NewGameWorld;
using sessiontest::SessionTest;

using GameTest = SessionTest;

// The level changes the frame asked for.
std::vector<std::string> g_levelChanges;

// A session whose level change only notes the level and the start vob.
class LevelChangeRecorder : public oCGame {
public:
    void PerformChangeLevel(const zSTRING& world, const zSTRING& startVob) override {
        g_levelChanges.push_back(world.ToStdString() + "@" + startVob.ToStdString());
        changeLevelPending = 0;
    }
};

TEST_F(GameTest, TestModeAndDebugChannelsComeFromTheOptions) {
    struct Case {
        const char* commandLine;
        int allChannels;
        const char* channels;
        std::uint32_t bits;
        int testMode;
    } cases[] = {
        {"", 0, "", 0u, 0},
        // 40 and the letter are ignored; a run of separators parts two words
        {"", 0, "3; 7,40 x", (1u << 2) | (1u << 6), 0},
        {"", 0, "1,,5", 1u | (1u << 4), 0},
        {"", 0, "32", 1u << 31, 0},
        {"", 1, "3", ~0u, 0},
        {"-DEVMODE", 0, "", 0u, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.commandLine) + " / " + c.channels);
        options.Init(c.commandLine, false);
        options.WriteBool(zOPT_SEC_INTERNAL, "debugAllChannels", c.allChannels);
        options.WriteString(zOPT_SEC_INTERNAL, "debugChannels", c.channels);
        oCGame game;
        EXPECT_EQ(ogame, &game);
        EXPECT_EQ(game.debugChannels, c.bits);
        EXPECT_EQ(game.testMode, c.testMode);
        EXPECT_EQ(game.IsDebuggingChannel(3), (c.bits >> 2) & 1u ? 1 : 0);
        EXPECT_EQ(game.IsDebuggingChannel(0), 0);
        EXPECT_EQ(game.IsDebuggingChannel(33), 0);
        EXPECT_TRUE(game.GetEnableHandleEvent()) << "a key receiver";
    }
    EXPECT_EQ(ogame, nullptr) << "the ended session clears ogame";
}

TEST_F(GameTest, ANewGamesClockStartsAtEightOrAtTheTimeSwitch) {
    struct Case {
        const char* commandLine;
        int hour, minute;
    } cases[] = {{"", 8, 0}, {"-TIME:22:15", 22, 15}, {"-TIME:6", 6, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        options.Init(c.commandLine, false);
        oCGame game;
        oCWorld* world = NewGameWorld();
        ASSERT_NE(world, nullptr);
        game.SetWorld(world);
        world->GetBspTree().showVobBoxes = 1; // the console's switch, left on in the world before
        game.WorldInit();
        EXPECT_EQ(world->GetBspTree().showVobBoxes, 0);
        ASSERT_NE(game.GetWorldTimer(), nullptr);
        EXPECT_EQ(game.startHour, c.hour);
        EXPECT_EQ(game.startMinute, c.minute);
        game.SetTime(2, game.startHour, game.startMinute);
        int day = -1, hour = -1, minute = -1;
        game.GetTime(day, hour, minute);
        EXPECT_EQ(day, 2);
        EXPECT_EQ(hour, c.hour);
        EXPECT_EQ(minute, c.minute);
    }
}

TEST_F(GameTest, SetGameInfoKeepsTheHeldOneAndMakesOneForNull) {
    oCGame game;
    game.SetGameInfo(nullptr);
    oCGameInfo* made = game.GetGameInfo();
    ASSERT_NE(made, nullptr) << "through the object factory";
    game.SetGameInfo(made);
    EXPECT_EQ(game.GetGameInfo(), made) << "the held one is not deleted";

    // a new game record's Init empties "all" but for this process's own player
    auto* own = new oCPlayerInfo;
    own->SetActive();
    auto* other = new oCPlayerInfo;
    other->CreateDistinctPlayer();
    zCPlayerGroup::allPlayerGroup.AddPlayer(own);
    zCPlayerGroup::allPlayerGroup.AddPlayer(other);
    game.SetGameInfo(nullptr);
    ASSERT_NE(game.GetGameInfo(), nullptr);
    EXPECT_EQ(zCPlayerInfo::GetActivePlayer(), own);
    EXPECT_EQ(game.GetGameInfo()->GetNumPlayers(), 1);
    EXPECT_EQ(zCPlayerGroup::allPlayerGroup.IsMember(own), 1);
    zCPlayerGroup::allPlayerGroup.ResetPlayerList();
    EXPECT_EQ(zCPlayerInfo::GetActivePlayer(), nullptr);
}

// Game scripts that do not load leave nothing to play: Init ends with a fatal error naming the
// file and the parser's complaint.
TEST_F(GameTest, InitEndsOnGameScriptsThatDoNotLoad) {
    std::filesystem::create_directories(root + "/SCRIPTS");
    std::filesystem::create_directories(root + "/COMPILED");
    options.SetDirString(DIR_SCRIPTS, "\\SCRIPTS\\");
    options.SetDirString(DIR_COMPILED_SCRIPTS, "\\COMPILED\\");
    testsupport::WriteFileBytes(root + "/SCRIPTS/BROKEN.SRC", "BROKEN.D\r\n");
    testsupport::WriteFileBytes(root + "/SCRIPTS/BROKEN.D", "func void STARTUP_GLOBAL( {\n");
    zFILE::FlushDirectoryCache();
    std::vector<std::string> fatals;
    zerr.SetExitHandler([&] { fatals.push_back(lines.empty() ? std::string() : lines.back()); });
    zerr.SetMessageBoxHandler([](const zSTRING&, const zSTRING&) {});
    struct Case {
        const char* gameScript;
        const char* written; // the entry after Init, named by the fatal line
        const char* reason;
    } cases[] = {
        {"broken.dat", "broken.dat", "Expected ')' ( line 1 )"},
        // an empty entry is filled with the default, which this installation lacks
        {"", "korvad.dat", ""},
    };
    const int parsing = zCParser::enableParsing;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gameScript);
        fatals.clear();
        options.WriteString(zOPT_SEC_INTERNAL, "gameScript", c.gameScript);
        {
            oCGame game;
            game.Init();
            EXPECT_NE(game.GetGameWorld(), nullptr) << "Init went on to its end";
            game.Done();
        }
        EXPECT_EQ(options.ReadString(zOPT_SEC_INTERNAL, "gameScript", "?"), c.written);
        // the parser's own complaints come first
        ASSERT_FALSE(fatals.empty());
        EXPECT_NE(fatals.back().find("could not be loaded"), std::string::npos) << fatals.back();
        EXPECT_NE(fatals.back().find(std::string(c.written) + " could not be loaded: " + c.reason),
                  std::string::npos)
            << fatals.back();
    }
    zCParser::enableParsing = parsing;
    zerr.SetExitHandler([] { std::exit(1); });
    zerr.SetMessageBoxHandler([](const zSTRING& title, const zSTRING& text) {
        std::fprintf(stderr, "%s: %s\n", title.ToChar(), text.ToChar());
    });
}

// A session whose cutscene manager is the test's.
class CutsceneHistoryGame : public oCGame {
public:
    void HoldCutsceneManager(zCObject* manager) {
        if (cutsceneManager) cutsceneManager->Release();
        cutsceneManager = manager;
    }
};

struct CutsceneHistory : zCCSManager {
    using zCCSManager::PoolInsertItem;
};

// A scene that plays once in a game plays again in the next: a new game (and a load, before it
// reads the saved history) starts without the history of the game before it.
TEST_F(GameTest, ANewGameForgetsTheCutsceneHistoryOfTheGameBefore) {
    CutsceneHistoryGame game;
    game.WorldInit();
    auto* history = new CutsceneHistory;
    game.HoldCutsceneManager(history);
    auto* played = new zCCSPoolItem;
    static_cast<zSTRING&>(*played) = "DEMO_INTRO.CS";
    played->SetRunBehaviour(zCCSProps::RUN_TIMES, 1);
    played->numPlayed = 1;
    played->TestedDeactivation();
    history->PoolInsertItem(played);
    zSTRING name = "DEMO_INTRO";
    ASSERT_EQ(history->PoolAllowedToStart(name), 0) << "played out in the old game";

    game.ClearGameState();
    EXPECT_EQ(history->GetNumOfPoolItems(), 0);
    EXPECT_EQ(history->PoolAllowedToStart(name), -1) << "never started in the new game";
    EXPECT_EQ(history->IsDeactivated(name), 0);
}

struct FrameTest : GameTest {
    void SetUp() override {
        GameTest::SetUp();
        g_levelChanges.clear();
        game_holdtime = 0;
    }
    void TearDown() override {
        game_holdtime = 0;
        GameTest::TearDown();
    }
};

TEST_F(FrameTest, SimulationOnlyFramesComeFirstExceptInTestMode) {
    LevelChangeRecorder game;
    game.WorldInit();
    game.TriggerChangeLevel("NEXT.YRV", "START");
    game.enterWorldSimulation = 1;
    game.Render();
    EXPECT_TRUE(g_levelChanges.empty()) << "a simulation-only frame changes no level";
    EXPECT_EQ(game.changeLevelPending, 1);
    // the period ends once 2.5 s of frame time have passed; the frame after is a full one
    game.enterWorldSimulationTime = 2500;
    game.Render();
    EXPECT_EQ(game.enterWorldSimulation, 0);
    EXPECT_EQ(game.enterWorldSimulationTime, 0);
    EXPECT_TRUE(g_levelChanges.empty());
    game.Render();
    ASSERT_EQ(g_levelChanges.size(), 1u);
    EXPECT_EQ(g_levelChanges[0], "NEXT.YRV@START");
    game.Render();
    EXPECT_EQ(g_levelChanges.size(), 1u) << "once";

    // test mode skips the period
    game.testMode = 1;
    game.enterWorldSimulation = 1;
    game.TriggerChangeLevel("OTHER.YRV", "");
    game.Render();
    ASSERT_EQ(g_levelChanges.size(), 2u);
    EXPECT_EQ(g_levelChanges[1], "OTHER.YRV@");
}

TEST_F(FrameTest, ALaterRequestReplacesTheEarlierAndOneAfterTheFrameWaitsForTheNext) {
    LevelChangeRecorder game;
    game.WorldInit();
    game.TriggerChangeLevel("FIRST.YRV", "A");
    game.TriggerChangeLevel("SECOND.YRV", "B");
    game.Render();
    ASSERT_EQ(g_levelChanges.size(), 1u);
    EXPECT_EQ(g_levelChanges[0], "SECOND.YRV@B");
    game.TriggerChangeLevel("THIRD.YRV", "C");
    EXPECT_EQ(g_levelChanges.size(), 1u);
    game.Render();
    ASSERT_EQ(g_levelChanges.size(), 2u);
    EXPECT_EQ(g_levelChanges[1], "THIRD.YRV@C");
    EXPECT_EQ(game.changeLevelPending, 0);
}

TEST_F(FrameTest, PauseStopsTheWorldsClockAndHoldTimeTheGameClock) {
    oCGame game;
    game.WorldInit();
    EXPECT_EQ(game.timeStep, -1.0f);
    game.Pause(1);
    EXPECT_EQ(game.IsPaused(), 1);
    EXPECT_EQ(game.timeStep, 0.0f);
    EXPECT_EQ(game.pauseScreen, nullptr) << "no sign asked for";
    // a single step lasts one frame
    game.timeStep = 0.04f;
    game.Render();
    EXPECT_EQ(game.timeStep, 0.0f);
    game.Unpause();
    EXPECT_EQ(game.IsPaused(), 0);
    EXPECT_EQ(game.timeStep, -1.0f);

    // the game clock goes on with the frame time unless the hold time is set
    int day = 0, hour = 0, minute = 0;
    game.SetTime(0, 10, 0);
    game_holdtime = 1;
    ztimer.frameTimeFloat = 250000;
    game.Render();
    game.GetTime(day, hour, minute);
    EXPECT_EQ(hour, 10);
    EXPECT_EQ(minute, 0);
    game_holdtime = 0;
    ztimer.frameTimeFloat = 250000;
    game.Render();
    game.GetTime(day, hour, minute);
    EXPECT_TRUE(hour > 10 || minute > 0) << hour << ":" << minute;
}

// ---- the hero at a start point ----

struct StartPointTest : GameTest {
    oCGame* game = nullptr;
    oCWorld* world = nullptr;
    oCNpc* hero = nullptr;
    void SetUp() override {
        GameTest::SetUp();
        game = new oCGame;
        game->WorldInit();
        world = NewGameWorld();
        ASSERT_NE(world, nullptr);
        game->SetWorld(world);
        hero = new oCNpc;
        hero->instanceIndex = 1;
    }
    void TearDown() override {
        if (hero && hero->GetHomeWorld()) hero->GetHomeWorld()->RemoveVob(hero);
        if (hero) hero->Release();
        delete game;
        GameTest::TearDown();
    }
    zCVob* AddStartPoint(const char* name, const zVEC3& pos, const zVEC3& at) {
        auto* point = new zCVobStartpoint;
        point->SetVobName(name);
        zMAT4 m = Alg_Identity3D();
        m.SetAtVector(at);
        m.SetUpVector(zVEC3(0, 1, 0));
        m.SetRightVector(zVEC3(0, 1, 0) ^ at);
        m.SetTranslation(pos);
        world->AddVob(point);
        point->SetTrafoObjToWorld(m);
        point->Release();
        return point;
    }
};

TEST_F(StartPointTest, TheHeroStandsAtTheStartPointItsNameOrTheLastFound) {
    zCVob* first = AddStartPoint("FIRST", zVEC3(100, 0, 100), zVEC3(1, 0, 0));
    zCVob* second = AddStartPoint("SECOND", zVEC3(-300, 20, 700), zVEC3(0, 0, -1));
    // without a name: the start point the depth-first walk of the vob tree meets last
    zCVob* last = nullptr;
    for (zCTree<zCVob>* node = world->GetGlobalVobTree().GetFirstChild(); node; node = node->GetNextChild())
        if (node->GetData() == first || node->GetData() == second) last = node->GetData();
    ASSERT_NE(last, nullptr);
    struct Case {
        const char* name;
        zCVob* point;
    } cases[] = {{"FIRST", first}, {"SECOND", second}, {"", last}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        oCNpc* player = hero;
        game->SetupPlayers(player, c.name);
        EXPECT_EQ(player, hero);
        EXPECT_EQ(hero->GetHomeWorld(), world);
        EXPECT_EQ(oCNpc::player, hero);
        const zVEC3 pos = c.point->GetPositionWorld();
        EXPECT_EQ(game->GetStartPos(), pos);
        // no floor below: it stays where the start point put it, looking its way
        EXPECT_LT((hero->GetPositionWorld() - pos).Length(), 0.01f);
        EXPECT_LT((hero->GetAtVectorWorld() - c.point->GetAtVectorWorld()).Length(), 0.01f);
        // out again for the next case: a hero already in a world keeps his place
        game->RemovePlayerFromWorld()->Release();
    }
    EXPECT_EQ(Count("not found"), 0);
}

TEST_F(StartPointTest, WithoutAStartPointTheHeroGoesToTheFallBack) {
    struct Case {
        const char* name;
        int warnings;
    } cases[] = {{"", 0}, {"NOWHERE", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        oCNpc* player = hero;
        game->SetupPlayers(player, c.name);
        EXPECT_EQ(game->GetStartPos(), zVEC3(0, 150, 0));
        EXPECT_LT((hero->GetPositionWorld() - zVEC3(0, 150, 0)).Length(), 0.01f);
        EXPECT_EQ(Count("U: WLD: Startpoint NOWHERE not found."), c.warnings);
        EXPECT_LT((hero->GetAtVectorWorld() - zVEC3(1, 0, 0)).Length(), 0.01f);
        game->RemovePlayerFromWorld()->Release();
    }
}

TEST_F(StartPointTest, RemovingTheHeroHandsOverAReference) {
    oCNpc* player = hero;
    game->SetupPlayers(player, "");
    oCNpc* removed = game->RemovePlayerFromWorld();
    EXPECT_EQ(removed, hero);
    EXPECT_EQ(hero->GetHomeWorld(), nullptr);
    EXPECT_EQ(oCNpc::player, nullptr);
    removed->Release();
    EXPECT_EQ(game->RemovePlayerFromWorld(), nullptr) << "no hero";
}

// Between levels only the hero may live on, outside the world; after a save game's world is gone
// no character and no news may: what still lives is reported.
TEST_F(StartPointTest, TheConsistencyCheckReportsCharactersAndNewsThatOutliveTheWorld) {
    const struct {
        int checkItems;
        bool news;
        int npcFaults, newsFaults;
    } cases[] = {{0, false, 0, 0}, {1, false, 1, 0}, {0, true, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.checkItems << c.news);
        lines.clear();
        auto* news = c.news ? new oCNews(7, 0, hero, nullptr, nullptr, 0) : nullptr;
        EXPECT_EQ(game->CheckObjectConsistency(c.checkItems), 1);
        EXPECT_EQ(Count("U:NPC: Someone has an illegal Reference to an Npc ! AAArrrrggghhhh :1"),
                  c.npcFaults);
        EXPECT_EQ(Count("U: NEWS: Illegal News detected holding references to npcs !"), c.newsFaults);
        EXPECT_EQ(Count("U: NEWS: Found illegal news : ID:7/Gossip:0/Witness:"), c.newsFaults);
        delete news;
    }
}

} // namespace

// ---- save games ----

struct SaveGameTest : GameTest {
    void SetUp() override {
        GameTest::SetUp();
        options.SetDirString(DIR_SAVEGAMES, "\\SAVES\\");
    }
    // The game's world, of the level ARENA.
    static oCWorld* ArenaWorld(oCGame& game) {
        oCWorld* world = NewGameWorld();
        if (!world) return nullptr;
        game.SetWorld(world);
        world->worldFilename = "ARENA.YRV";
        world->worldName = "ARENA";
        return world;
    }
    // A vob by which the running game is told from a loaded one.
    static zCVob* AddMarker(zCWorld* world) {
        auto* marker = new zCVob;
        marker->SetVobName("MARKER");
        world->AddVob(marker);
        marker->Release();
        return marker;
    }
    // The hero in the world, as a game that saves has him.
    static oCNpc* AddHero(oCWorld* world) {
        auto* hero = new oCNpc;
        hero->SetVobName("HERO");
        world->AddVob(hero);
        hero->Release();
        oCNpc::player = hero;
        return hero;
    }
    void Put(const std::string& rel, const std::string& bytes) {
        const std::string path = root + "/SAVES/" + rel;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        testsupport::WriteFileBytes(path, bytes);
        zFILE::FlushDirectoryCache();
    }
};

TEST_F(SaveGameTest, TheHeaderIsTheWorldFileAndABadSlotIsRefusedWithTheGameUntouched) {
    oCGame game;
    game.WorldInit();
    oCWorld* world = ArenaWorld(game);
    ASSERT_NE(world, nullptr);
    zCVob* marker = AddMarker(world);
    AddHero(world);
    // the level change's save into "current": the header line and the level state
    ASSERT_EQ(game.WriteSavegame(SAVEGAME_SLOT_CURRENT, 0), 1);
    EXPECT_EQ(testsupport::ReadFileBytes(root + "/SAVES/current/savehdr.sav"), "ARENA.YRV\n");
    EXPECT_TRUE(std::filesystem::exists(root + "/SAVES/current/ARENA.sav"));
    EXPECT_EQ(game.CheckIfSavegameExists("ARENA.YRV"), 1);
    EXPECT_EQ(game.CheckIfSavegameExists("OTHER.YRV"), 0);

    const std::string level = testsupport::ReadFileBytes(root + "/SAVES/current/ARENA.sav");
    ASSERT_GT(level.size(), 64u);
    // a whole slot to damage case by case
    auto slot = [&](const std::string& header, const std::string& state, bool global, const char* infoWorld) {
        std::filesystem::remove_all(root + "/SAVES/savegame3");
        Put("savegame3/savehdr.sav", header);
        Put("savegame3/ARENA.sav", state);
        if (infoWorld) {
            auto* info = new oCSavegameInfo(3);
            info->worldName = infoWorld;
            zCArchiver* arc = zarcFactory.CreateArchiverWrite(zSTRING("\\SAVES\\savegame3\\saveinfo.sav"),
                                                              zARC_MODE_ASCII, 0);
            ASSERT_NE(arc, nullptr);
            arc->WriteObject(info);
            arc->Close();
            arc->Release();
            info->Release();
        }
        if (global) {
            zCArchiver* arc = zarcFactory.CreateArchiverWrite(zSTRING("\\SAVES\\savegame3\\savedat.sav"),
                                                              zARC_MODE_BINARY_SAFE, 1);
            ASSERT_NE(arc, nullptr);
            arc->WriteInt("day", 1);
            arc->Close();
            arc->Release();
        }
        zFILE::FlushDirectoryCache();
    };
    struct Case {
        const char* what;
        std::string header, state;
        bool global;
        const char* problem;             // empty: the slot passes the check
        const char* infoWorld = nullptr; // the level saveinfo.sav names; null: no saveinfo.sav
    } cases[] = {
        {"whole", "ARENA.YRV\n", level, true, ""},
        {"a header leading out", "../x\n", level, true, "names no world file"},
        {"an absolute header", "\\WORLDS\\ARENA.YRV\n", level, true, "names no world file"},
        {"a drive", "C:ARENA.YRV\n", level, true, "names no world file"},
        {"a header of bytes that are no name", std::string("\xd8\0\xe1\x0c\xa4\xf0\n", 7), level, true,
         "savehdr.sav is damaged: its first line is no file name"},
        {"a control byte in the name", "ARE\x7fNA.YRV\n", level, true, "savehdr.sav is damaged"},
        {"a line ending in CR LF", "ARENA.YRV\r\n", level, true, ""},
        {"a truncated level state", "ARENA.YRV\n", level.substr(0, level.size() / 2), true, "is damaged"},
        {"no global data", "ARENA.YRV\n", level, false, "savedat.sav is damaged"},
        {"the information of the same level", "ARENA.YRV\n", level, true, "", "Arena"},
        {"the information of another level", "ARENA.YRV\n", level, true,
         "savehdr.sav names the level ARENA, saveinfo.sav the level OTHER", "OTHER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        slot(c.header, c.state, c.global, c.infoWorld);
        zSTRING problem;
        const int ok = game.CheckSavegame(3, problem);
        EXPECT_EQ(ok, c.problem[0] ? 0 : 1) << problem.ToStdString();
        if (c.problem[0]) {
            EXPECT_NE(problem.ToStdString().find(c.problem), std::string::npos) << problem.ToStdString();
            EXPECT_EQ(game.LoadSavegame(3, 1), 0);
            EXPECT_EQ(game.lastSaveError, problem);
            EXPECT_EQ(world->SearchVobByName("MARKER"), marker) << "the running game is untouched";
        }
    }
}

// The slots with a directory in the way of one file of the save written aside.
struct BlockingSlots : oCSavegameManager {
    std::string root, block;
    zSTRING BeginSlotWrite(int slot) override {
        const zSTRING dir = oCSavegameManager::BeginSlotWrite(slot);
        if (!dir.IsEmpty() && !block.empty()) {
            std::string d = dir.ToStdString();
            d.pop_back(); // the separator
            std::filesystem::create_directories(root + "/SAVES/" + d + "/" + block);
            zFILE::FlushDirectoryCache();
        }
        return dir;
    }
};

TEST_F(SaveGameTest, ASaveThatFailsAtAnyFileLeavesTheSlotsPreviousSaveWholeAndLoadable) {
    oCGame game;
    game.WorldInit();
    BlockingSlots slots;
    slots.root = root;
    game.SetSavegameManager(&slots);
    oCWorld* world = ArenaWorld(game);
    ASSERT_NE(world, nullptr);
    AddHero(world);
    game.SetTime(1, 9, 0);
    ASSERT_EQ(game.WriteSavegame(5, 1), 1);
    auto slotFiles = [&] {
        std::map<std::string, std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(root + "/SAVES/savegame5"))
            out[e.path().filename().string()] = testsupport::ReadFileBytes(e.path().string());
        return out;
    };
    const auto before = slotFiles();
    // the header line, the level state, the global data and the slot's header made from them
    ASSERT_EQ(before.size(), 4u);
    ASSERT_EQ(before.count("saveinfo.sav"), 1u);
    // the next save is of another time: its files differ from the kept ones
    game.SetTime(4, 18, 30);
    for (const char* block : {"savehdr.sav.tmp~", "savehdr.sav", "ARENA.sav.tmp~", "ARENA.sav",
                              "savedat.sav.tmp~", "savedat.sav", "saveinfo.sav.tmp~", "saveinfo.sav"}) {
        SCOPED_TRACE(block);
        slots.block = block;
        EXPECT_EQ(game.WriteSavegame(5, 1), 0);
        EXPECT_NE(game.lastSaveError.Search("Saving failed"), -1) << game.lastSaveError.ToStdString();
        EXPECT_EQ(slotFiles(), before);
        EXPECT_FALSE(std::filesystem::exists(root + "/SAVES/savegame5.tmp~")) << "the aside copy went";
        zSTRING problem;
        EXPECT_EQ(game.CheckSavegame(5, problem), 1) << problem.ToStdString();
    }
    slots.block.clear();
    EXPECT_EQ(game.WriteSavegame(5, 1), 1);
    EXPECT_NE(slotFiles(), before) << "a save that succeeds replaces it";
}

TEST_F(SaveGameTest, ALevelStateWhoseVobsDoNotReadWholeIsRefusedWithTheGameAndTheSlotUntouched) {
    oCGame game;
    game.WorldInit();
    oCSavegameManager slots;
    game.SetSavegameManager(&slots);
    oCWorld* world = ArenaWorld(game);
    ASSERT_NE(world, nullptr);
    zCVob* marker = AddMarker(world);
    oCNpc* hero = AddHero(world);
    for (const char* slot : {"ZS_RIGHTHAND", "ZS_LEFTHAND", "ZS_SWORD"})
        hero->CreateInvSlot(zSTRING(slot));
    const auto slotFiles = [&](int n) {
        std::map<std::string, std::string> out;
        const std::string dir = root + "/SAVES/savegame" + std::to_string(n);
        if (std::filesystem::exists(dir))
            for (const auto& e : std::filesystem::directory_iterator(dir))
                out[e.path().filename().string()] = testsupport::ReadFileBytes(e.path().string());
        return out;
    };
    // an outdoor level: its sky's save-game entries go into the level state, the first of them
    // (the sky's time) found by its bytes
    world->GetBspTree().bspTreeMode = zBSP_MODE_OUTDOOR;
    auto* sky = dynamic_cast<zCSkyControler_Outdoor*>(world->GetActiveSkyControler());
    ASSERT_NE(sky, nullptr);
    sky->masterTime = 0.3456789f;
    const std::string skyTime(reinterpret_cast<const char*>(&sky->masterTime), 4);
    struct Case {
        const char* what;
        int fastSaves;    // the level state BINARY (1) or BIN_SAFE (0)
        std::string find; // what the damage is placed by
        int offset;       // from where it is found
        char value;       // the byte written there
    } cases[] = {
        // the hero's second inventory slot marked as holding a vob it does not have
        {"a slot of the binary state", 1, "ZS_LEFTHAND", -8, 1},
        // the root's count of vobs raised beyond the vobs that follow
        {"the tree's count in the binary-safe state", 0, "childs0", 0, 0},
        // the sky's object longer than the chunk that holds it (its size's top byte, before
        // its first entry): the check once passed over the sky's chunk
        {"the sky in the binary state", 1, skyTime, -1, '\x40'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        options.WriteBool(zOPT_SEC_INTERNAL, "zFastSaveGames", c.fastSaves);
        ASSERT_EQ(game.WriteSavegame(6, 1), 1);
        zSTRING problem;
        ASSERT_EQ(game.CheckSavegame(6, problem), 1) << problem.ToStdString();
        std::string state = testsupport::ReadFileBytes(root + "/SAVES/savegame6/ARENA.sav");
        if (c.fastSaves) {
            const std::size_t at = state.find(c.find);
            ASSERT_NE(at, std::string::npos);
            state[at + c.offset] = c.value;
        } else {
            // BIN_SAFE: the int entry "childs0" (type 2, its name's index in the name table,
            // the value) raised by 5; the table lies where the word after the object count says
            const auto get = [&](std::size_t at, int bytes) {
                std::size_t v = 0;
                for (int i = bytes - 1; i >= 0; --i) v = v * 256 + static_cast<unsigned char>(state[at + i]);
                return v;
            };
            const std::size_t body = state.find("END\r\n") + 5 + 8;
            ASSERT_LT(body, state.size());
            std::size_t at = body + get(body - 4, 4);
            ASSERT_LT(at + 4, state.size());
            const std::size_t names = get(at, 4);
            at += 4;
            std::size_t index = 0;
            for (; index < names && state.compare(at + 2, get(at, 2), c.find) != 0; ++index)
                at += 2 + get(at, 2);
            ASSERT_LT(index, names);
            const std::string entry{'\x02', static_cast<char>(index & 255), static_cast<char>(index >> 8)};
            const std::size_t rec = state.find(entry, body);
            ASSERT_LT(rec, body + get(body - 4, 4));
            state[rec + 3] = static_cast<char>(state[rec + 3] + 5);
        }
        Put("savegame6/ARENA.sav", state);
        const auto before = slotFiles(6);
        EXPECT_EQ(game.CheckSavegame(6, problem), 0);
        EXPECT_NE(problem.ToStdString().find("cannot be read whole"), std::string::npos) << problem.ToStdString();
        EXPECT_EQ(game.LoadSavegame(6, 1), 0);
        EXPECT_EQ(game.lastSaveError, problem);
        EXPECT_EQ(world->SearchVobByName("MARKER"), marker) << "the running game is untouched";
        EXPECT_EQ(oCNpc::player, hero);
        EXPECT_EQ(hero->GetHomeWorld(), world);
        EXPECT_EQ(slotFiles(6), before) << "the slot stays";
    }

    // a game whose hero is not in its world saves nothing, and the slot stays
    options.WriteBool(zOPT_SEC_INTERNAL, "zFastSaveGames", 1);
    ASSERT_EQ(game.WriteSavegame(5, 1), 1);
    const auto kept = slotFiles(5);
    hero->AddRef();
    world->RemoveVob(hero);
    EXPECT_EQ(game.WriteSavegame(5, 1), 0);
    EXPECT_EQ(Count("The hero is not in the world: the game is not saved"), 1);
    EXPECT_EQ(slotFiles(5), kept);
    oCNpc::player = nullptr;
    EXPECT_EQ(game.WriteSavegame(7, 1), 0);
    EXPECT_TRUE(slotFiles(7).empty());
    hero->Release();
}

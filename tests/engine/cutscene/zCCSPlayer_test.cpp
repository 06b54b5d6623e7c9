// The cutscene manager and its player: the history pool's names, counts, periods and refusals,
// the players the manager makes, the contexts of cutscene files and library units, the player's
// pass every 250 ms of frame time with its hourly and daily resets, the start refusals with their
// messages, the standard-voice modules, bulk stops, triggers, and the pool and the play list in
// save games with what a damaged one holds.
#include "tests/engine/cutscene/cutscene_support.h"

#include "engine/base/zDisk.h"
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"
#include "engine/cutscene/zCCSContext.h"
#include "engine/cutscene/zCCSLib.h"
#include "engine/cutscene/zCCSManager.h"
#include "engine/cutscene/zCCSPlayer.h"
#include "engine/cutscene/zCCSPool.h"
#include "engine/cutscene/zCCSProps.h"
#include "engine/cutscene/zCSBlock.h"
#include "engine/ui/zview.h"
#include "engine/world/zSession.h"
#include "engine/world/zWorld.h"
#include "tests/support/testsupport.h"

#include <filesystem>
#include <map>

using namespace cstest;

namespace {

// Raises the log filter level to 8 while capturing. The tests here that count "B:" lines take this
// capture instead of a plain LogCapture.
struct tLog : LogCapture {
    tLog() { zerr.SetFilterLevel(8); }
};

// A session whose clock and camera vob the test sets.
class tSession : public zCSession {
public:
    explicit tSession(zCVob* cam) { cameraVob = cam; }
    // The camera is borrowed: the fixture holds its reference and releases it in TearDown. The
    // pointer is cleared here so that the base destructor finds no camera to deal with.
    ~tSession() override { cameraVob = nullptr; }
    // Answers from the two public fields, with the minute fixed at 0. A test moves game time by
    // writing day and hour before it forces a pass.
    void GetTime(int& d, int& h, int& m) override {
        d = day;
        h = hour;
        m = 0;
    }
    void SetCameraVob(zCVob* cam) { cameraVob = cam; }
    int day = 0, hour = 0;
};

// A context that counts the passes that play it.
class tCounted : public zCCSCutsceneContext {
public:
    using zCCSCutsceneContext::zCCSCutsceneContext;
    // Counts the call before anything else, so plays tells that the pass reached this context, not
    // that something was played. The hook also runs ahead of the base Play; a hook that calls Stop
    // therefore acts before the context's own step.
    int Play(const zVEC3& pos) override {
        ++plays;
        if (onPlay) onPlay(this);
        return zCCSCutsceneContext::Play(pos);
    }
    int plays = 0;
    std::function<void(tCounted*)> onPlay;
};

// A manager whose pool the test can reach.
class tManager : public zCCSManager {
public:
    using zCCSManager::PoolFindItem;
};

// Makes a library unit whose role name is the token and whose content is one atomic block. The
// caller owns the returned reference; SetUp gives it up once the library has the unit.
zCCSBlock* Unit(const char* token) {
    auto* b = new zCCSBlock;
    b->SetRoleName(zSTRING(token));
    b->InsertBlock(Atomic("SPEAKER", 1.0f), 0);
    return b;
}

// Each test gets its own scratch directory, options, world, clock, session, manager and player.
// The globals it replaces (zoptions and two ztimer fields) are saved in SetUp and put back in
// TearDown, so a test that adds another global has to restore that one itself.
struct PlayerTest : ::testing::Test, testsupport::ScratchTree {
    zCOption options;
    zCOption* savedOptions = nullptr;
    float savedTotal = 0, savedFrame = 0;
    zCWorld world;
    zCVob* camera = nullptr;
    tSession* session = nullptr;
    tManager* man = nullptr;
    zCCSPlayer* player = nullptr;
    std::vector<tCounted*> held; // one reference each (InsertUnit)
    tActor aldo, bob;

    // The order matters: options must be in place before the manager is made, because its
    // constructor reads them, and the library must hold its units before a test starts one by
    // index.
    void SetUp() override {
        root = testsupport::ScratchDir("csplayer");
        std::filesystem::create_directories(root + "/CS");
        std::filesystem::create_directories(root + "/OU");
        zFILE::SetRootDirectory(zSTRING(root));
        savedOptions = zoptions;
        options.Init("", false);
        options.SetDirString(DIR_CUTSCENES, "\\CS\\");
        options.SetDirString(DIR_OUTPUTUNITS, "\\OU\\");
        // From here on the code under test reads this fixture's options. The manager's constructor
        // looks up cutscenesDisabled through them.
        zoptions = &options;
        savedTotal = ztimer.totalTimeFloat;
        savedFrame = ztimer.frameTimeFloat;
        // Starting from zero lets a test write absolute times, such as 5000 to get past a block of
        // one second.
        ztimer.totalTimeFloat = 0;
        camera = new zCVob;
        world.AddVob(camera);
        session = new tSession(camera);
        world.SetOwnerSession(session);
        man = new tManager;
        // units 0 .. 4
        for (const char* t : {"DIA_ZERO", "SVM_3_GREET_1", "SVM_4_GREET_2", "SVM_3_BYE", "DIA_ALDO_HELLO"}) {
            // The position in the token list is the index that tests pass to StartOutputUnit.
            // Units 1 and 2 share the GREET module although their numbers differ, unit 3 belongs
            // to BYE, and units 0 and 4 have no SVM_ prefix and so no module.
            zCCSBlock* u = Unit(t);
            man->LibAddOU(u);
            u->Release();
        }
        // The fixture holds one reference to the player and the manager's list holds another.
        player = man->CreateCutscenePlayer(&world);
        aldo = Place("ALDO", zVEC3(0, 0, 0));
        bob = Place("BOB", zVEC3(50, 0, 0));
        // The flag is static and a manager's constructor sets it, so it is cleared here to let
        // playing start enabled whatever ran before.
        zCCSCutsceneContext::playDisabled = 0;
    }
    // Takes things down from the user to the used: the player lets go of its contexts and leaves
    // the manager first, then the held contexts, the player and the manager are released, and the
    // world loses its session and vobs last.
    void TearDown() override {
        player->ResetCutscenePlayer();
        for (tCounted* ctx : held)
            ctx->Release();
        player->Release();
        man->Release();
        // The world must forget the session before it is deleted, or it would keep a dangling
        // pointer.
        world.SetOwnerSession(nullptr);
        delete session;
        world.DisposeVobs();
        camera->Release();
        zoptions = savedOptions;
        ztimer.totalTimeFloat = savedTotal;
        ztimer.frameTimeFloat = savedFrame;
        // Drops directory listings cached from this test's scratch tree, so the next test does not
        // look files up in them.
        zFILE::FlushDirectoryCache();
    }
    // Gives up the creation reference once the vob is in the world. The pointers in the returned
    // tActor are borrowed from then on and hold until TearDown disposes of the world's vobs.
    tActor Place(const char* name, const zVEC3& pos) {
        tActor a = MakeActor(name);
        a.vob->SetPositionWorld(pos);
        world.AddVob(a.vob);
        a.vob->Release();
        return a;
    }
    // A cutscene file whose one role, the main role, plays for a second.
    void WriteCutscene(const char* file, int runBehaviour = zCCSProps::RUN_ALWAYS, int value = 0, int global = 0) {
        auto* cs = new zCCutscene;
        cs->NewRole("_MAINROLE");
        auto* step = new zCCSSyncBlock;
        step->InsertBlock(Atomic("_MAINROLE", 1.0f), 0);
        cs->InsertBlock(step, 0);
        // The run behaviour and its value travel in the file. The pool entry made when the
        // cutscene is loaded takes its limit from them, for example RUN_TIMES with 1 for a single
        // run.
        cs->properties->runBehaviour = runBehaviour;
        cs->properties->runBehaviourValue = value;
        cs->properties->globalCutscene = global;
        cs->properties->distance = -1;
        std::string bytes;
        // Only the written bytes are wanted. The object that RoundTrip reads back is released at
        // once.
        RoundTrip(cs, zARC_MODE_ASCII, 0, &bytes)->Release();
        cs->Release();
        Write(std::string("CS/") + file, bytes);
        // A listing of CS cached before the write would not contain the new file, and the next
        // start would report it as not found.
        zFILE::FlushDirectoryCache();
    }
    // Frames of 10 ms; the frames (from 1) on which the context was played.
    std::vector<int> RunFrames(int frames, tCounted* ctx) {
        std::vector<int> hit;
        // The frame time is a global and keeps this value after the call.
        ztimer.frameTimeFloat = 10.0f;
        for (int f = 1; f <= frames; ++f) {
            // A frame is a hit when Process raised the play count. The clock moves on after
            // Process, so the first frame runs at the time the caller left.
            const int before = ctx->plays;
            player->Process();
            ztimer.totalTimeFloat += 10.0f;
            if (ctx->plays != before) hit.push_back(f);
        }
        return hit;
    }
    // A counted output-unit context of the unit, in the list.
    tCounted* InsertUnit(int index, zCVob* speaker) {
        // Puts the context into the list directly, without going through StartOutputUnit and its
        // refusals. The name is the index as text, which is why Names() shows such a unit as "0"
        // or "4".
        auto* ctx = new tCounted(man->LibGet(index), index, 1);
        ctx->properties->name = zSTRING(index);
        player->InsertCutscene(ctx);
        ctx->AddRoleOU(speaker);
        held.push_back(ctx); // the test reads it after the player lets it go
        return ctx;
    }
    // Gives the names in list order. New contexts go to the front, so the one started last comes
    // first.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (int i = 0; i < player->GetNumInPlayList(); ++i)
            out.push_back(player->GetPlayListEntry(i)->GetCSName().ToStdString());
        return out;
    }
};

// ---- the manager: pool names, players, short commands ----------------------------------------

TEST_F(PlayerTest, ThePoolNormalisesTheCallersNameInPlace) {
    // The rules behind the table: the name becomes upper case, and ".CS" is added unless it
    // already has an extension. A dot in first place does not count as the start of one, so
    // ".hidden" becomes ".HIDDEN.CS", and an empty name becomes just ".CS".
    const struct {
        const char* given;
        const char* normalised;
    } cases[] = {{"intro", "INTRO.CS"},       {"intro.cs", "INTRO.CS"}, {"Intro.Scene", "INTRO.SCENE"},
                 {".hidden", ".HIDDEN.CS"},  {"", ".CS"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        zSTRING name(c.given);
        // The query finds no entry and answers 0, yet it still rewrites the caller's string.
        // Callers that need the original spelling must keep a copy.
        EXPECT_EQ(man->PoolNumPlayed(name), 0);
        EXPECT_EQ(name.ToStdString(), c.normalised);
    }
}

TEST_F(PlayerTest, PoolQueriesWithoutAnEntryChangeNothingAndAnswerZeroOrMinusOne) {
    zSTRING name("NONE");
    // Minus one means that the pool does not know the name. It differs from 0, the answer for a
    // known cutscene whose runs are used up, and from 1 for one that may start.
    EXPECT_EQ(man->PoolAllowedToStart(name), -1);
    EXPECT_EQ(man->PoolHasFlags(name, 0), 0);
    EXPECT_EQ(man->IsDeactivated(name), 0);
    // Setting flags and counting a start act on an existing entry and do not create one, as the
    // empty pool below confirms.
    man->PoolSetFlags(name, 3);
    man->PoolCountStart(name);
    EXPECT_EQ(man->GetNumOfPoolItems(), 0);
}

TEST_F(PlayerTest, TheManagerListsThePlayersItMakesUntilTheyLeave) {
    EXPECT_EQ(man->GetNumOfPlayers(), 1);
    EXPECT_EQ(player->GetOwnerManager(), man);
    EXPECT_EQ(player->GetOwnerWorld(), &world);
    EXPECT_EQ(player->GetRefCtr(), 2) << "the caller's and the list's";
    zCCSPlayer* second = man->CreateCutscenePlayer(&world);
    EXPECT_EQ(man->GetNumOfPlayers(), 2);
    // The reset takes the player out of the manager's list, clears its owner and drops the list's
    // reference. What remains is the caller's reference, which still has to be released.
    second->ResetCutscenePlayer();
    EXPECT_EQ(man->GetNumOfPlayers(), 1);
    EXPECT_EQ(second->GetOwnerManager(), nullptr);
    EXPECT_EQ(second->GetRefCtr(), 1);
    second->Release();
}

TEST_F(PlayerTest, AShortCommandOutOfRangeIsNoWithAWarning) {
    LogCapture cap;
    EXPECT_EQ(man->GetNumOfShortCom(), 0);
    // With an empty list even index 0 is out of range. Each of the two calls answers "NO" and adds
    // one warning.
    EXPECT_EQ(man->GetShortCom(0), "NO");
    EXPECT_EQ(man->GetShortCom(-1), "NO");
    EXPECT_EQ(cap.Count("A: (zCCSManager::GetShortCom)"), 2);
}

TEST_F(PlayerTest, TheOptionSwitchesPlayingOff) {
    options.WriteBool(zOPT_SEC_INTERNAL, "cutscenesDisabled", 1);
    // Made for its constructor alone, which copies the option into the static flag. The fixture's
    // player belongs to another manager and is switched off all the same.
    auto* off = new zCCSManager;
    EXPECT_EQ(zCCSCutsceneContext::playDisabled, 1);
    // The file exists, so the null result below comes from the flag and not from a missing
    // cutscene.
    WriteCutscene("INTRO.CS");
    zSTRING name("intro");
    EXPECT_EQ(player->StartCutscene(name, aldo.vob), nullptr);
    off->Release();
    options.WriteBool(zOPT_SEC_INTERNAL, "cutscenesDisabled", 0);
    // The constructor writes the flag in both directions: a manager made while the option is 0
    // turns playing on again.
    auto* on = new zCCSManager;
    EXPECT_EQ(zCCSCutsceneContext::playDisabled, 0);
    on->Release();
}

// ---- run behaviours --------------------------------------------------------------------------

TEST_F(PlayerTest, ACutsceneOfOneRunIsRefusedOnceItRanAndStopped) {
    WriteCutscene("ONCE.CS", zCCSProps::RUN_TIMES, 1);
    zSTRING name("once");
    zCCSCutsceneContext* ctx = player->StartCutscene(name, aldo.vob);
    ASSERT_NE(ctx, nullptr);
    // StartCutscene normalises the caller's string in place, as the pool queries do, so name can
    // be used below as the exact key of the entry.
    EXPECT_EQ(name, "ONCE.CS");
    zCCSPoolItem* item = man->PoolFindItem(name);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetRunBehaviour(), zCCSProps::RUN_TIMES);
    // the pass that starts it counts the start; the step runs out and the pass that ends it the stop
    ztimer.frameTimeFloat = 10;
    // Setting the gathered time to 250 makes the next Process call a full pass without running 25
    // frames first. The later tests use the same shortcut.
    player->timeSinceProcess = 250;
    player->Process();
    EXPECT_EQ(man->PoolNumPlayed(name), 1);
    EXPECT_EQ(item->HasFlags(zCCSPoolItem::zCS_POOL_STARTED), 1);
    // Moves the clock well past the block's one second and finishes the messages waiting at Aldo's
    // event manager, so that nothing holds the step open.
    ztimer.totalTimeFloat = 5000;
    aldo.em->DoneAll();
    // Ending may take more than one pass. The loop allows three and stops as soon as the list is
    // empty; the check after it fails if three were not enough.
    for (int i = 0; i < 3 && player->GetNumInPlayList(); ++i) {
        player->timeSinceProcess = 250;
        player->Process();
    }
    EXPECT_EQ(player->GetNumInPlayList(), 0);
    EXPECT_EQ(man->IsDeactivated(name), 1);
    // "ONCE" normalises to the same key, "ONCE.CS", so the refusal comes from the existing entry
    // and the pool still holds one item afterwards.
    zSTRING again("ONCE");
    EXPECT_EQ(player->StartCutscene(again, aldo.vob), nullptr);
    EXPECT_EQ(man->GetNumOfPoolItems(), 1);
}

TEST_F(PlayerTest, PeriodCutscenesAreRefusedUntilTheResetOfTheirPeriod) {
    // Both cutscenes allow two runs per period. The cases share one session whose clock keeps
    // running: the first ends at day 1, hour 1, and the second at day 2, hour 2.
    const struct {
        const char* file;
        int behaviour;
        int dayStep, hourStep; // the clock step that resets them
    } cases[] = {{"HOURLY.CS", zCCSProps::RUN_PERHOUR, 0, 1}, {"DAILY.CS", zCCSProps::RUN_PERDAY, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteCutscene(c.file, c.behaviour, 2);
        zSTRING name(c.file);
        auto* ctx = man->CreateNewCutscene(name);
        ASSERT_NE(ctx, nullptr);
        zCCSPoolItem* item = ctx->GetPoolItem();
        // Two starts use up the limit of 2. The entry then answers 0, and the manager refuses even
        // to create another context for the name.
        man->PoolCountStart(name);
        man->PoolCountStart(name);
        EXPECT_EQ(man->PoolAllowedToStart(name), 0);
        EXPECT_EQ(man->CreateNewCutscene(name), nullptr);
        // a context waiting in the list is let play again by the reset
        ctx->allowedToPlay = 0;
        player->InsertCutscene(ctx);
        // The list now keeps the context alive. The pointer stays usable until StopAllCutscenes at
        // the end of the case.
        ctx->Release();
        // the other period changes nothing
        session->day += c.hourStep;
        session->hour += c.dayStep;
        player->timeSinceProcess = 250;
        player->Process();
        EXPECT_EQ(item->numPlayed, 2);
        EXPECT_EQ(ctx->allowedToPlay, 0);
        // Now the steps go where they belong, and the period of the cutscene itself changes. The
        // pass clears the count, lifts the block on the waiting context and leaves the entry
        // active.
        session->day += c.dayStep;
        session->hour += c.hourStep;
        player->timeSinceProcess = 250;
        player->Process();
        EXPECT_EQ(item->numPlayed, 0);
        EXPECT_EQ(ctx->allowedToPlay, 1);
        EXPECT_EQ(man->PoolAllowedToStart(name), 1);
        EXPECT_EQ(item->deactivated, 0);
        // Empties the list, so that the next case does not run with this context still waiting.
        player->StopAllCutscenes(nullptr);
    }
}

TEST_F(PlayerTest, TheFirstPassOfANewGameResetsThePerHourCounts) {
    WriteCutscene("HOURLY.CS", zCCSProps::RUN_PERHOUR, 1);
    zSTRING name("HOURLY.CS");
    auto* ctx = man->CreateNewCutscene(name);
    // One start uses up the limit of 1, so a count of 0 after the pass can come from the reset
    // alone.
    man->PoolCountStart(name);
    player->InsertCutscene(ctx);
    ctx->Release();
    // The player has not processed this hour yet, so its first pass takes 8 as a change of hour.
    // It resets the hourly counts and remembers 8 as the last hour.
    session->hour = 8;
    player->timeSinceProcess = 250;
    player->Process();
    EXPECT_EQ(player->lastProcessHour, 8);
    EXPECT_EQ(ctx->GetPoolItem()->numPlayed, 0);
}

// ---- the pass --------------------------------------------------------------------------------

TEST_F(PlayerTest, APassHappensOnTheFrameThatFinds250MsGathered) {
    auto* ctx = InsertUnit(0, aldo.vob);
    // Frames of 10 ms gather 250 ms in 25 frames, and the pass falls on the one after, frame 26.
    // Gathering then starts again from zero, so the second pass comes 26 frames later on frame 52,
    // not on 51.
    EXPECT_EQ(RunFrames(60, ctx), (std::vector<int>{26, 52}));
}

TEST_F(PlayerTest, TheTimeWaitsWhileTheListIsEmptyAndNoSessionOrCameraSkipsThePass) {
    ztimer.frameTimeFloat = 10;
    // Thirty frames make 300 ms, which would be enough for a pass if the time were gathered. With
    // an empty list it stays at 0, so the first context inserted later does not get a pass early.
    for (int i = 0; i < 30; ++i)
        player->Process();
    EXPECT_EQ(player->timeSinceProcess, 0.0f);
    auto* ctx = InsertUnit(0, aldo.vob);
    // The three conditions are removed one after another: first the camera, then the session, then
    // the player's world. The gathered time is set to 250 before each call, so the missing object
    // is what holds the pass back.
    session->SetCameraVob(nullptr);
    player->timeSinceProcess = 250;
    player->Process();
    EXPECT_EQ(ctx->plays, 0);
    world.SetOwnerSession(nullptr);
    player->timeSinceProcess = 250;
    player->Process();
    EXPECT_EQ(ctx->plays, 0);
    player->SetOwnerWorld(nullptr);
    player->timeSinceProcess = 250;
    player->Process();
    EXPECT_EQ(ctx->plays, 0);
}

TEST_F(PlayerTest, AContextThatStopsDuringAPassEndsIt) {
    // the newest runs first
    auto* later = InsertUnit(0, bob.vob);
    // Inserted last and therefore at the front of the list: unit 4 is played before unit 0.
    auto* first = InsertUnit(4, aldo.vob);
    // The hook stops the context from inside its own Play, while the player is still working
    // through the list.
    first->onPlay = [](tCounted* c) { c->Stop(); };
    player->timeSinceProcess = 250;
    player->Process();
    // The stopped context has already left the list. Reading its counter is possible because held
    // keeps a reference.
    EXPECT_EQ(first->plays, 1);
    EXPECT_EQ(later->plays, 0) << "it waits for the next pass";
    EXPECT_EQ(Names(), (std::vector<std::string>{"0"}));
    player->timeSinceProcess = 250;
    player->Process();
    EXPECT_EQ(later->plays, 1);
}

// ---- starting --------------------------------------------------------------------------------

TEST_F(PlayerTest, StartRefusalsGiveTheirMessages) {
    WriteCutscene("INTRO.CS");
    zSTRING intro("intro.cs");
    // These two stay in the list during the whole table. The "running" cases depend on them, so
    // they must start before the loop.
    ASSERT_NE(player->StartCutscene(intro, aldo.vob), nullptr);
    ASSERT_NE(player->StartOutputUnit(4, aldo.vob), nullptr);
    const struct {
        const char* what;
        std::function<zCCSCutsceneContext*()> start;
        const char* message; // null: nothing is said
    } cases[] = {
        {"unit not in the library", [&] { return player->StartOutputUnit(9, aldo.vob); },
         "B: CS \"9\": Start new output-unit: reference not found"},
        {"no unit to make", [&] { return player->CreateNewOutputUnit(-1, aldo.vob); },
         "B: CS \"-1\": Get output-unit: reference not found"},
        {"unit running", [&] { return player->StartOutputUnit(4, bob.vob); },
         "B: CS \"4\": Start new output-unit: is already running."},
        {"cutscene running", [&] {
             // The spelling differs from the running cutscene's, and the name is normalised before
             // the comparison. This refusal is silent, unlike the one for a running output unit.
             zSTRING n("Intro.CS");
             return player->StartCutscene(n, bob.vob);
         },
         nullptr},
        {"cutscene not on disk", [&] {
             // The message quotes the normalised name, "NOWHERE.CS", not the one that was passed.
             zSTRING n("nowhere");
             return player->StartCutscene(n, bob.vob);
         },
         "B: CS \"NOWHERE.CS\": Cutscene not found"},
        {"main role refused", [&] {
             // A null vob cannot take the main role. The context is created first and refused
             // afterwards, so the creation message appears although the call returns null, and the
             // pool entry made on the way stays behind.
             zSTRING n("intro2");
             WriteCutscene("INTRO2.CS");
             return player->StartCutscene(n, nullptr);
         },
         "B: CS: New Cutscene created and started"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tLog cap;
        EXPECT_EQ(c.start(), nullptr);
        if (c.message) {
            EXPECT_GE(cap.Count(c.message), 1);
        } else {
            EXPECT_EQ(cap.Count("B: CS"), 0) << "refused before anything is made";
        }
    }
    // None of the refused starts left a context in the list. The two started at the top remain,
    // the newest first.
    EXPECT_EQ(Names(), (std::vector<std::string>{"4", "INTRO.CS"}));
    zSTRING refused("INTRO2.CS");
    EXPECT_EQ(man->IsDeactivated(refused), 1) << "a refused main role deactivates the entry";
}

TEST_F(PlayerTest, ANameWithoutItsExtensionDoesNotFindTheRunningCutscene) {
    WriteCutscene("INTRO.CS");
    zSTRING name("intro");
    zCCSCutsceneContext* ctx = player->StartCutscene(name, aldo.vob);
    ASSERT_NE(ctx, nullptr);
    // IsAssigned compares the name as given and adds no extension, so "INTRO" misses the running
    // "INTRO.CS".
    EXPECT_EQ(player->IsAssigned("INTRO", ""), 0);
    EXPECT_EQ(player->IsAssigned("INTRO.CS", ""), 1);
    // Case does not matter to this lookup as long as the extension is there. The overload that
    // takes a vob finds the context through the actor playing in it.
    EXPECT_EQ(player->GetStartedCutscene(zSTRING("intro.cs")), ctx);
    EXPECT_EQ(player->GetStartedCutscene(aldo.vob), ctx);
    EXPECT_EQ(player->GetStartedCutscene(bob.vob), nullptr);
    tLog cap;
    // The first start turned name into "INTRO.CS", so this call passes the full name and meets the
    // running cutscene. It is refused without a message.
    EXPECT_EQ(player->StartCutscene(name, aldo.vob), nullptr) << "INTRO.CS is running";
    EXPECT_EQ(cap.Count("B: CS \"INTRO.CS\": Start new cutscene"), 0);
}

TEST_F(PlayerTest, ACutsceneObjectIsStartedOnceAndAnUnnamedOneKeepsOutOfThePool) {
    auto* cs = new zCCutscene;
    cs->NewRole("_MAINROLE");
    auto* step = new zCCSSyncBlock;
    step->InsertBlock(Atomic("_MAINROLE", 1.0f), 0);
    cs->InsertBlock(step, 0);
    // A cutscene passed as an object is put in upper case but gets no extension: "scene" becomes
    // "SCENE", not "SCENE.CS".
    zCCSCutsceneContext* named = player->StartCutscene(cs, aldo.vob, zSTRING("scene"));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->GetCSName(), "SCENE");
    // The context works on its own properties, so settings such as playToEnd differ between two
    // contexts of one cutscene without touching the shared object.
    EXPECT_NE(named->properties, cs->properties) << "a copy";
    EXPECT_EQ(named->properties->playToEnd, 0);
    EXPECT_NE(named->GetPoolItem(), nullptr);
    {
        tLog cap;
        // The overload for objects returns the context already running under the name. The
        // overload that loads a file returns null in the same situation, so callers cannot treat
        // the two results alike.
        EXPECT_EQ(player->StartCutscene(cs, bob.vob, zSTRING("SCENE")), named);
        EXPECT_EQ(cap.Count("B: CS \"SCENE\": Start new cutscene: This Cutscene is still running"), 1);
    }
    // An empty name gives a context without a history entry and with playToEnd set. The pool count
    // below stays at 1, the entry of "SCENE".
    zCCSCutsceneContext* unnamed = player->StartCutscene(cs, bob.vob, zSTRING());
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->GetPoolItem(), nullptr);
    EXPECT_EQ(unnamed->properties->playToEnd, 1);
    EXPECT_EQ(man->GetNumOfPoolItems(), 1);
    player->StopAllCutscenes(nullptr);
    cs->Release();
}

TEST_F(PlayerTest, OutputUnitsOfOneModuleExcludeEachOther) {
    ASSERT_NE(player->StartOutputUnit(1, aldo.vob), nullptr);
    EXPECT_EQ(man->LibIsSvmModuleRunning(2), 1) << "GREET runs";
    {
        tLog cap;
        // Unit 2 is another unit for another actor, but its token names GREET as well, and that
        // module is taken by unit 1.
        EXPECT_EQ(player->StartOutputUnit(2, bob.vob), nullptr);
        EXPECT_EQ(cap.Count("B: CS \"2\": *** SVM-Module ignored ***"), 1);
    }
    EXPECT_NE(player->StartOutputUnit(3, bob.vob), nullptr) << "another module";
    // Stops unit 1, the one Aldo speaks, and frees its module. Bob's unit 3 goes on, so its module
    // stays marked.
    EXPECT_EQ(player->StopAllOutputUnits(aldo.vob), 1);
    EXPECT_EQ(man->LibIsSvmModuleRunning(2), 0);
    EXPECT_NE(player->StartOutputUnit(2, aldo.vob), nullptr);
    // unit 0 marks nothing
    ASSERT_NE(player->StartOutputUnit(0, bob.vob), nullptr);
    // The two entries are BYE from unit 3 and GREET from unit 2. Unit 0 runs too but has no module
    // to mark.
    EXPECT_EQ(man->runningSvmModules.GetNum(), 2);
}

// ---- stopping, triggers ----------------------------------------------------------------------

TEST_F(PlayerTest, BulkStopsTakeWhatTheirFilterTakes) {
    // Before each stop the list reads 0, 4, ALDO.CS, SCENE.CS, with Aldo in 0 and ALDO.CS.
    // Stopping all of Aldo's therefore takes two and leaves "4" and "SCENE.CS", still in list
    // order.
    const struct {
        const char* what;
        bool unitsOnly;
        bool aldoOnly;
        int stopped;
        std::vector<std::string> left;
    } cases[] = {
        {"all", false, false, 4, {}},
        {"all of Aldo", false, true, 2, {"4", "SCENE.CS"}},
        {"every output unit", true, false, 2, {"ALDO.CS", "SCENE.CS"}},
        {"Aldo's output units", true, true, 1, {"4", "ALDO.CS", "SCENE.CS"}},
    };
    WriteCutscene("ALDO.CS");
    WriteCutscene("SCENE.CS");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zSTRING a("ALDO"), s("SCENE");
        ASSERT_NE(player->StartCutscene(s, bob.vob), nullptr);
        ASSERT_NE(player->StartCutscene(a, aldo.vob), nullptr);
        ASSERT_NE(player->StartOutputUnit(4, bob.vob), nullptr);
        ASSERT_NE(player->StartOutputUnit(0, aldo.vob), nullptr);
        // A null vob means no restriction to an actor.
        zCVob* who = c.aldoOnly ? aldo.vob : nullptr;
        EXPECT_EQ(c.unitsOnly ? player->StopAllOutputUnits(who) : player->StopAllCutscenes(who), c.stopped);
        EXPECT_EQ(Names(), c.left);
        // Clears what the filter left, so that the next case can start the same four again without
        // being refused as running.
        player->StopAllCutscenes(nullptr);
    }
    EXPECT_EQ(player->StopAllCutscenes(nullptr), 0);
}

TEST_F(PlayerTest, TriggersReachTheContextOfExactlyThatName) {
    WriteCutscene("GATE.CS");
    zSTRING name("gate");
    zCCSCutsceneContext* ctx = player->StartCutscene(name, aldo.vob);
    ASSERT_NE(ctx, nullptr);
    // Triggers compare the name exactly, case and extension included, and do not normalise it.
    // "gate.cs" therefore misses here, although GetStartedCutscene accepts such a spelling.
    const struct {
        const char* name;
        int triggered;
        int foundMessages;
    } cases[] = {{"gate.cs", 0, 0}, {"GATE", 0, 0}, {"GATE.CS", 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A trigger leaves the mark set and the untrigger does not clear it, so each case has to
        // begin from 0.
        ctx->wasTriggered = 0;
        tLog cap;
        zSTRING n(c.name);
        player->OnCSTrigger(n, nullptr);
        EXPECT_EQ(ctx->wasTriggered, c.triggered);
        // One line is logged for the call itself and a second when a context is found: 1 for the
        // two misses, 2 for "GATE.CS".
        EXPECT_EQ(cap.Count("B: CS: Player::OnCSTrigger"), 1 + c.foundMessages);
        player->OnCSUntrigger(n, nullptr);
        EXPECT_EQ(ctx->wasTriggered, c.triggered) << "an untrigger does nothing";
    }
}

TEST_F(PlayerTest, AGlobalCutsceneIsReportedOnlyWhilePlaying) {
    WriteCutscene("GLOBAL.CS", zCCSProps::RUN_ALWAYS, 0, 1);
    zSTRING name("global");
    zCCSCutsceneContext* ctx = player->StartCutscene(name, aldo.vob);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(player->GetPlayingGlobalCutscene(), nullptr) << "not started yet";
    // StartCutscene merely puts the context in the list. It begins to play in the next pass, and
    // from then on the global query finds it.
    player->timeSinceProcess = 250;
    player->Process();
    EXPECT_EQ(player->GetPlayingGlobalCutscene(), ctx);
}

// ---- save games ------------------------------------------------------------------------------

TEST_F(PlayerTest, ThePoolAndThePlayListSurviveASaveGame) {
    WriteCutscene("ONE.CS", zCCSProps::RUN_TIMES, 3);
    WriteCutscene("TWO.CS", zCCSProps::RUN_PERDAY, 1);
    zSTRING one("one"), two("two");
    ASSERT_NE(player->StartCutscene(one, aldo.vob), nullptr);
    ASSERT_NE(player->StartOutputUnit(1, bob.vob), nullptr);
    ASSERT_NE(player->StartCutscene(two, bob.vob), nullptr);
    // One start is recorded for ONE.CS and a flag for TWO.CS, so the check can tell that each
    // value returned to its own entry. The day and hour set below differ from each other for the
    // same reason.
    man->PoolCountStart(one);
    man->PoolSetFlags(two, zCCSPoolItem::zCS_POOL_STARTED);
    player->lastProcessDay = 3;
    player->lastProcessHour = 14;

    for (zTArchiveMode mode : kAllModes) {
        SCOPED_TRACE(ModeName(mode));
        auto* man2 = new tManager;
        // The library has to be filled before the player is read, since a restored output unit
        // gets its block from there.
        for (int i = 0; i < 5; ++i)
            man2->LibAddOU(man->LibGet(i));
        zCObject* backMan = nullptr;
        {
            std::string bytes;
            // The manager is read twice from the same bytes: once as a new object, to check the
            // class that is created, and then into an existing manager, as when a running game
            // loads.
            backMan = RoundTrip(man, mode, 1, &bytes);
            ASSERT_NE(backMan, nullptr);
            EXPECT_EQ(backMan->_GetClassDef(), &zCCSManager::classDef);
            // into the running game's manager
            zCArchiveStreamMemory stream(bytes.data(), bytes.size());
            zCArchiver* in = zarcFactory.CreateArchiverRead(&stream);
            ASSERT_EQ(in->ReadObject(man2), man2);
            EXPECT_EQ(in->Close(), 1);
            in->Release();
        }
        backMan->Release();
        ASSERT_EQ(man2->GetNumOfPoolItems(), 2);
        zSTRING n1("ONE.CS"), n2("TWO.CS");
        // There are two counts. The one that the run limit uses is saved and comes back as 1,
        // while the total that PoolNumPlayed answers starts again at 0.
        EXPECT_EQ(man2->PoolFindItem(n1)->numPlayed, 1);
        EXPECT_EQ(man2->PoolFindItem(n1)->GetRunBehaviour(), zCCSProps::RUN_TIMES);
        EXPECT_EQ(man2->PoolNumPlayed(n1), 0) << "the total starts are not saved";
        EXPECT_EQ(man2->PoolHasFlags(n2, zCCSPoolItem::zCS_POOL_STARTED), 1);

        // The second player is made and read after its manager's pool, so that the restored
        // contexts can find their entries there.
        zCCSPlayer* player2 = man2->CreateCutscenePlayer(&world);
        zCArchiver* out = zarcFactory.CreateArchiverWrite(mode, 1, zARC_FLAG_WRITE_BRIEF_HEADER);
        out->WriteObject(player);
        out->Close();
        zSTRING written;
        out->GetBufferString(written);
        out->Release();
        const std::string bytes = written.ToStdString();
        zCArchiveStreamMemory stream(bytes.data(), bytes.size());
        zCArchiver* in = zarcFactory.CreateArchiverRead(&stream);
        ASSERT_EQ(in->ReadObject(player2), player2);
        EXPECT_EQ(in->Close(), 1);
        in->Release();
        EXPECT_EQ(player2->lastProcessDay, 3);
        EXPECT_EQ(player2->lastProcessHour, 14);
        ASSERT_EQ(player2->GetNumInPlayList(), 3);
        std::vector<std::string> names;
        for (int i = 0; i < 3; ++i)
            names.push_back(player2->GetPlayListEntry(i)->GetCSName().ToStdString());
        // The list was saved with the newest first, as TWO.CS, 1, ONE.CS, and comes back the other
        // way round. A second save and load would turn it again.
        EXPECT_EQ(names, (std::vector<std::string>{"ONE.CS", "1", "TWO.CS"})) << "the reverse order";
        // The restored context points at the entry of the manager that owns the new player, not at
        // a copy, so later starts count in that pool.
        EXPECT_EQ(player2->GetPlayListEntry(0)->GetPoolItem(), man2->PoolFindItem(n1));
        EXPECT_EQ(man2->LibIsSvmModuleRunning(2), 1) << "the restored unit's module runs again";
        EXPECT_EQ(player2->GetPlayListEntry(1)->GetNumOfChilds(), 1) << "the unit's block again";
        // Lets go of the restored contexts and leaves man2 before both are released, so each
        // archive mode begins with a new pair.
        player2->ResetCutscenePlayer();
        player2->Release();
        man2->Release();
    }
}

TEST_F(PlayerTest, ASaveGameWithNoHistoryWritesACountOfZeroOnly) {
    zCArchiver* out = zarcFactory.CreateArchiverWrite(zARC_MODE_ASCII, 1, zARC_FLAG_WRITE_BRIEF_HEADER);
    out->WriteObject(man);
    out->Close();
    zSTRING text;
    out->GetBufferString(text);
    out->Release();
    const std::string s = text.ToStdString();
    EXPECT_NE(s.find("poolCount=int:0"), std::string::npos);
    EXPECT_EQ(s.find("poolItem"), std::string::npos);
}

// Save games as a damaged one holds them: the entries of the player or the manager with other
// objects in their places (written under the class names of the player and the manager).
class tBadPlayer : public zCCSPlayer {
public:
    // Writes the same entry names as the player expects, but takes the objects from the list
    // below, where null stands for an empty entry. The objects are borrowed and must stay alive
    // until the writing is done.
    void Archive(zCArchiver& arc) override {
        arc.WriteInt("lastProcessDay", 0);
        arc.WriteInt("lastProcessHour", 0);
        arc.WriteInt("playListCount", static_cast<int>(entries.size()));
        for (std::size_t i = 0; i < entries.size(); ++i)
            arc.WriteObject(zSTRING("playContext") + zSTRING(static_cast<int>(i)), entries[i]);
    }
    std::vector<zCObject*> entries;
};
class tBadManager : public zCCSManager {
public:
    void Archive(zCArchiver& arc) override {
        // With count at -1 the true number of entries is written. Any value from 0 up is written
        // as it stands, so the archive can claim more entries than follow.
        arc.WriteInt("poolCount", count >= 0 ? count : static_cast<int>(entries.size()));
        for (std::size_t i = 0; i < entries.size(); ++i)
            arc.WriteObject(zSTRING("poolItem") + zSTRING(static_cast<int>(i)), entries[i]);
    }
    std::vector<zCObject*> entries;
    int count = -1;
};

// Reads the object's save-game text into the target; Close's result.
int ReadInto(zCObject* written, zCObject* target) {
    zCArchiver* out = zarcFactory.CreateArchiverWrite(zARC_MODE_ASCII, 1, zARC_FLAG_WRITE_BRIEF_HEADER);
    out->WriteObject(written);
    out->Close();
    zSTRING text;
    out->GetBufferString(text);
    out->Release();
    zCArchiveStreamMemory stream(text.ToChar(), static_cast<std::size_t>(text.Length()));
    zCArchiver* in = zarcFactory.CreateArchiverRead(&stream);
    in->ReadObject(target);
    const int ok = in->Close();
    in->Release();
    return ok;
}

TEST_F(PlayerTest, ADamagedSaveGamePassesOverWhatIsNoContextOrNoPoolEntry) {
    // An object the archive can write and read, but neither a context nor a pool entry. It serves
    // as the wrong type in both lists.
    auto* props = new zCCSProps;
    auto* unit = new zCCSCutsceneContext(man->LibGet(4), 4, 1);
    unit->properties->name = "4";
    auto* item = new zCCSPoolItem;
    // A pool entry is itself a string, and that string is the cutscene's name.
    static_cast<zSTRING&>(*item) = "ONE.CS";
    {
        auto* bad = new tBadPlayer;
        // The valid unit comes last on purpose: it arrives only if reading goes on after the wrong
        // type and the empty entry.
        bad->entries = {props, nullptr, unit};
        zCCSPlayer* p2 = man->CreateCutscenePlayer(&world);
        LogCapture cap;
        EXPECT_EQ(ReadInto(bad, p2), 1);
        EXPECT_EQ(cap.Count("playContext0 is a zCCSProps and is passed over"), 1);
        EXPECT_EQ(cap.Count("playContext1 is empty and is passed over"), 1);
        EXPECT_EQ(p2->GetNumInPlayList(), 1) << "the rest is read";
        p2->ResetCutscenePlayer();
        p2->Release();
        bad->Release();
    }
    {
        auto* bad = new tBadManager;
        bad->entries = {props, item};
        auto* m2 = new zCCSManager;
        LogCapture cap;
        EXPECT_EQ(ReadInto(bad, m2), 1);
        EXPECT_EQ(cap.Count("poolItem0 is a zCCSProps and is passed over"), 1);
        EXPECT_EQ(m2->GetNumOfPoolItems(), 1);
        m2->Release();
        bad->Release();
    }
    {
        auto* bad = new tBadManager;
        // Claims 99999999 entries and writes none. Unlike a single wrong entry, such a count makes
        // the whole read fail, and Close answers 0.
        bad->count = 99999999;
        auto* m2 = new zCCSManager;
        LogCapture cap;
        EXPECT_EQ(ReadInto(bad, m2), 0) << "a count the archive cannot hold refuses it";
        EXPECT_EQ(cap.Count("poolCount 99999999 is more than the archive holds"), 1);
        m2->Release();
        bad->Release();
    }
    props->Release();
    unit->Release();
    item->Release();
}

// ---- the cutscene tools ----------------------------------------------------------------------

// A debugger that records what reaches it.
struct tForward : zCCSDebugger {
    std::vector<std::string> calls;
    void CSDB_BeginSyncBlock(zCCSSyncBlock*) override { calls.push_back("sync"); }
    void CSDB_BeginAtomBlock(zCCSBlockBase*) override { calls.push_back("begin"); }
    void CSDB_EndAtomBlock(zCCSBlockBase*) override { calls.push_back("end"); }
    void CSDB_Error(zCCSBlockBase*, zSTRING& t) override { calls.push_back("error " + t.ToStdString()); }
    void CSDB_Warning(zCCSBlockBase*, zSTRING& t) override { calls.push_back("warning " + t.ToStdString()); }
    void CSDB_StartPlaying(zCCutscene*) override { calls.push_back("start"); }
    void CSDB_Stop(zCCutscene*) override { calls.push_back("stop"); }
};

// A log line without its kind, level, block indent and source note: "Info:  1 B:   CS: x ....
// <f>" is "B: CS: x"; a separator is "---".
std::string Plain(const std::string& line) {
    // A run of at least 70 dashes marks a separator, whatever else the line holds.
    if (line.find(std::string(70, '-')) != std::string::npos) return "---";
    // after the kind ("Info:", "Warn:") and the level
    const std::size_t at = line.find_first_not_of(" 0123456789", line.find(':') + 1);
    // In the example above, the skip over the level "1" lands on "B:", and the cut at " ...."
    // leaves "B:   CS: x". The next two lines then squeeze the indent after "B:" to one space. A
    // line without the dots is kept to its end.
    std::string out = line.substr(at, line.find(" ....") - at);
    const std::size_t indent = out.find_first_not_of(' ', 2);
    return out.substr(0, 2) + " " + out.substr(indent);
}

// The lines holding "CSBD" that a step wrote.
std::vector<std::string> CsbdLines(const testsupport::LogCapture& log) {
    std::vector<std::string> out;
    for (const std::string& l : log.lines)
        if (l.find("CSBD") != std::string::npos) out.push_back(Plain(l));
    return out;
}

TEST_F(PlayerTest, TheBlockReportsKeepTheirBookAndLogOrForward) {
    auto* a = Atomic("ALDO", 1.0f);
    auto* b = Atomic("BOB", 1.0f);
    auto* never = Atomic("BOB", 1.0f);
    // Gives this command another name, so the log tells the two blocks apart: EV_TST_B for this
    // one and EV_TST_A for the others.
    dynamic_cast<tstCmd*>(b->GetCommand())->SetSubType(1);
    auto* sync = new zCCSSyncBlock;
    zSTRING text("role missing");
    {
        tLog log;
        // The number in the log is the block's place in the book. The first block gets 0; the new
        // sync block then empties the book, so b gets 0 again and the first block gets 1.
        player->CSDB_BeginAtomBlock(a);
        player->CSDB_BeginSyncBlock(sync);
        player->CSDB_BeginAtomBlock(b);
        player->CSDB_BeginAtomBlock(a);
        // This block was never begun, so it is not in the book and its end leaves no line.
        player->CSDB_EndAtomBlock(never);
        player->CSDB_EndAtomBlock(a);
        player->CSDB_EndAtomBlock(a); // its entry is null now
        // Without a block the log shows a dash in place of the command's name.
        player->CSDB_Error(nullptr, text);
        player->CSDB_Warning(b, text);
        player->CSDB_StartPlaying(nullptr);
        player->CSDB_Stop(nullptr);
        EXPECT_EQ(CsbdLines(log), (std::vector<std::string>{
                                      "A: CSBD: EV_TST_A 0", "A: CSBD: new syncblock", "A: CSBD: EV_TST_B 0",
                                      "A: CSBD: EV_TST_A 1", "A: CSBD: Finished 1",
                                      "A: CSBD: ERROR  : - : role missing", "A: CSBD: WARNING: EV_TST_B: role missing"}));
    }
    EXPECT_EQ(player->syncBlock, sync);
    // A finished block keeps its place as a null entry, which leaves the numbers of the others
    // unchanged. Two entries remain, b and the null left by the first block.
    ASSERT_EQ(player->atomBlocks.GetNum(), 2);
    EXPECT_EQ(player->atomBlocks[0], b);
    EXPECT_EQ(player->atomBlocks[1], nullptr);

    tForward forward;
    // With a debugger attached the reports go there and are no longer logged.
    player->forwardDebugger = &forward;
    {
        tLog log;
        player->CSDB_BeginSyncBlock(sync);
        player->CSDB_BeginAtomBlock(a);
        // The end of an unknown block is dropped before forwarding, which is why the list below
        // holds a single "end".
        player->CSDB_EndAtomBlock(never);
        player->CSDB_EndAtomBlock(a);
        player->CSDB_Error(a, text);
        player->CSDB_Warning(nullptr, text);
        player->CSDB_StartPlaying(nullptr);
        player->CSDB_Stop(nullptr);
        EXPECT_TRUE(CsbdLines(log).empty());
    }
    EXPECT_EQ(forward.calls, (std::vector<std::string>{"sync", "begin", "end", "error role missing",
                                                       "warning role missing", "start", "stop"}));
    // The sync block emptied the book, one block was begun, and its entry stays after the end: 1,
    // not 3.
    EXPECT_EQ(player->atomBlocks.GetNum(), 1) << "the bookkeeping happens before the forward";
    // The debugger is a local of this test while the player lives on into TearDown, so the pointer
    // must be cleared here.
    player->forwardDebugger = nullptr;
    for (zCObject* o : {static_cast<zCObject*>(a), static_cast<zCObject*>(b), static_cast<zCObject*>(never),
                        static_cast<zCObject*>(sync)})
        o->Release();
}

TEST_F(PlayerTest, TheDebugDisplayTogglesOneViewInAndOutOfTheScreen) {
    zCView screenView(0, 0, 8192, 8192, VIEW_SCREEN);
    zCView* savedScreen = screen;
    // The display attaches itself to the global screen. A local view takes its place for this test
    // and the saved one is put back at the end.
    screen = &screenView;
    EXPECT_EQ(player->GetDebugView(), nullptr);
    player->ToggleDebugInfo();
    zCView* view = player->GetDebugView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(player->debugInfoOn, 1);
    EXPECT_EQ(view->viewID, VIEW_ITEM);
    EXPECT_EQ(view->parent, &screenView);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    view->GetExtends(x0, y0, x1, y1);
    // The view spans the full width of the 8192 units and leaves out 500 at the top and 192 at the
    // bottom.
    EXPECT_EQ((std::vector<int>{x0, y0, x1, y1}), (std::vector<int>{0, 500, 8192, 8000}));
    // The second toggle takes the view off the screen but keeps the object, and the third below
    // puts the same one back.
    player->ToggleDebugInfo();
    EXPECT_EQ(player->debugInfoOn, 0);
    EXPECT_EQ(player->GetDebugView(), view) << "made once";
    EXPECT_EQ(view->parent, nullptr);
    // a pass with the display on adds nothing to it
    player->ToggleDebugInfo();
    InsertUnit(0, aldo.vob);
    player->timeSinceProcess = 250;
    player->Process();
    EXPECT_EQ(view->parent, &screenView);
    // The view has to leave screenView before that local is destroyed, as the player keeps the
    // view.
    player->ToggleDebugInfo();
    screen = savedScreen;
}

TEST_F(PlayerTest, TheListingShowsTheRunningCutscenesBetweenItsSeparators) {
    // Captures just the lines of one listing and strips them to their plain form. The parameter
    // hides the fixture's options; here it is the text that the heading repeats in brackets.
    auto listing = [&](const zSTRING& options) {
        tLog log;
        player->PrintListOfCutscenes(options);
        std::vector<std::string> out;
        for (const std::string& l : log.lines)
            out.push_back(Plain(l));
        return out;
    };
    EXPECT_EQ(listing(""), (std::vector<std::string>{"---", "B: CS: LIST OF CUTSCENES ()", "---",
                                                    "B: CS: Number of running cutscenes: 0", "---"}));
    InsertUnit(0, aldo.vob);
    InsertUnit(4, bob.vob);
    // The units appear in list order, "4" before "0". No pass has run since they were inserted, so
    // both are shown as not playing.
    EXPECT_EQ(listing("STATES"),
              (std::vector<std::string>{"---", "B: CS: LIST OF CUTSCENES (STATES)", "---",
                                        "B: CS: Number of running cutscenes: 2", "B: CS: Cutscene \"4\"",
                                        "B: CS: not playing", "B: CS: Cutscene \"0\"", "B: CS: not playing", "---"}));
}

} // namespace

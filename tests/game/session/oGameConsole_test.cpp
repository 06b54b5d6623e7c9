// The game console on a fixture session: registration, the dispatch's answers and results for
// handled, unknown and malformed lines, the switches and debug state, "version", the world and
// character commands on a fixture world, and the edit consoles with their change functions.
#include "tests/game/session/console_fixture.h"

#include "engine/camera/zAICamera.h"
#include "engine/ui/zview.h"
#include "engine/world/zWaynet.h"
#include "game/shell/oObjectFactory.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/session/oObjFactory.h"
#include "game/items/oItem.h"
#include "game/items/oTrigger.h"
#include "game/npc/oFocus.h"
#include "game/session/oGameConsole.h"
#include "game/session/life/oSpawnManager.h"
#include "game/session/oWorldTimer.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Script symbols the commands look up beside the demo's.
const char* kConsoleScripts = R"(
instance CON_ITEM (C_ITEM) {};
instance CON_NPC (C_NPC) { level = 3; voice = 9; };
func void CON_FUNC() {};
const int GIL_CONSOLE = 7;
)";

// Fixture for the tests below: Run sends one line through the console dispatch, while Vob and Npc
// put objects into the world and note them in made, so that TearDown can take them out again
// whichever checks failed.
struct Console : consoletest::ScreenTest {
    // The console's own symbols are appended to the key scripts and compiled in one go, so
    // commands can look up CON_ITEM, CON_NPC, CON_FUNC and GIL_CONSOLE by name. Debug display is
    // forced off because the "toggle debug" rows expect the first toggle to switch it on.
    void SetUp() override {
        consoletest::ScreenTest::SetUp();
        npctest::CompileDemoScripts(root, std::string(keystest::kKeysScripts) + kConsoleScripts);
        zCView::SetShowDebug(0);
    }
    void TearDown() override {
        // The focus is dropped before the vobs go, so the hero does not keep one that is about to
        // be released.
        hero->SetFocusVob(nullptr);
        for (zCVob* v : made) {
            // A vob may have left its world during the test, so only one that still has a home
            // world is removed. The Release that follows gives back the reference the fixture
            // held, which is needed in both cases.
            if (v->GetHomeWorld()) world->RemoveVob(v);
            v->Release();
        }
        consoletest::ScreenTest::TearDown();
    }
    // The reply and result of one line; the reply starts as "-" so that "no answer" shows.
    std::pair<int, std::string> Run(const char* line) {
        zSTRING reply = "-";
        const int r = oCGame::ConsoleEvalFunc(line, reply);
        return {r, reply.ToStdString()};
    }
    // The reference from new stays with the fixture through made; callers must not release the
    // returned vob themselves.
    zCVob* Vob(const char* name, const zVEC3& pos) {
        auto* v = new zCVob;
        v->SetVobName(name);
        world->AddVob(v);
        v->SetPositionWorld(pos);
        made.push_back(v);
        return v;
    }
    // Same ownership as Vob, but the name is set as the object name and the character stays
    // wherever AddVob leaves it.
    oCNpc* Npc(const char* name) {
        auto* npc = new oCNpc;
        npc->SetObjectName(name);
        world->AddVob(npc);
        made.push_back(npc);
        return npc;
    }
    std::vector<zCVob*> made;
};

// The main console outlives a single test, so its entries may already be there from an earlier
// one. The test therefore works with and without a fresh registration and compares counts relative
// to what it found.
TEST_F(Console, RegistersItsCommandsInOrderOnce) {
    int before = 0;
    for (zCConDat* e = zcon.GetEntries().GetFirst(); e; e = e->next)
        ++before;
    const int registeredBefore = game_con;
    if (!game_con) Game_InitConsole();
    std::vector<zCConDat*> mine;
    // Collecting starts at INSERT and runs to the end of the list, so the 75 entries are expected
    // as one closing block. A command registered after them by other code would break the count.
    for (zCConDat* e = zcon.GetEntries().GetFirst(); e; e = e->next)
        if (e->name == "INSERT" || !mine.empty()) mine.push_back(e);
    ASSERT_EQ(mine.size(), 75u);
    if (!registeredBefore) {
        EXPECT_EQ(before + 75, [] {
            int n = 0;
            for (zCConDat* e = zcon.GetEntries().GetFirst(); e; e = e->next)
                ++n;
            return n;
        }());
    }
    // The positions are offsets from INSERT, not from the head of the list; 74 is the last of the
    // 75 entries. Inserting a command in the middle shifts the rows behind it.
    const struct {
        size_t at;
        const char* name;
        const char* help;
    } rows[] = {{0, "INSERT", "insert a script-instance [name]"},
                {4, "TOGGLE SPY", "spy-Messages on/off"},
                {29, "LC1", "Include LevelChanger to net/netlevel1.yrv."},
                {37, "WITNESS ATTACK", "call reaction attack"},
                {42, "PARSERD MERGE", "merge 'SRC' oder 'D'-File"},
                {54, "SAVE GAME", "save game in slot 0"},
                {72, "GOTO VOB", "beam player to vob [name] ([num])"},
                {74, "VERSION", "print version info"}};
    for (const auto& r : rows) {
        EXPECT_EQ(mine[r.at]->name, r.name);
        EXPECT_EQ(mine[r.at]->hint, r.help);
    }
    EXPECT_EQ(mine[0]->type, 2) << "insert completes its second word";
    EXPECT_EQ(mine[1]->type, 0);
    EXPECT_EQ(game_con, 1);
    // a second opening only toggles
    Game_OpenConsole();
    Game_OpenConsole();
    int after = 0;
    for (zCConDat* e = zcon.GetEntries().GetFirst(); e; e = e->next)
        ++after;
    // The total may grow by 75 only when this test did the registering; the two openings add
    // nothing, and as a pair they leave the console hidden.
    EXPECT_EQ(after, before + (registeredBefore ? 0 : 75));
    EXPECT_FALSE(zcon.IsVisible());
}

// Result 1 means the line was taken, 0 that it was not. A taken line may still leave the reply
// alone, as "parserd xyz" does, so result and reply are checked separately.
TEST_F(Console, DispatchAnswersHandledUnknownAndMalformedLines) {
    // These switches are static and outlive the fixture, so they are saved, set to known values
    // for the on/off replies, and put back after the table.
    const int savedCam = zCAICamera::bCamChanges, savedTurn = ANI_ENABLE_TURN, savedGod = oCNpc::godmode;
    zCAICamera::bCamChanges = 1;
    ANI_ENABLE_TURN = 1;
    oCNpc::godmode = 0;
    // The rows run in order on shared state, so a row's reply can depend on those before it:
    // bCamChanges starts at 1, "toggle camera" turns it off, "camera autoswitch" turns it on, and
    // "camera mode" leaves it at 0. An unknown "toggle" names its second word in the reply, the
    // other unknown lines their first.
    const struct {
        const char* line;
        int result;
        const char* reply; // "-": left unchanged
    } rows[] = {
        {"foo", 0, "Unknown command : FOO"},
        {"toggle xyz", 0, "Unknown Command : XYZ"},
        {"goto nowhere", 0, "Unknown command : GOTO"},
        {"set nothing", 0, "Unknown command : SET"},
        {"clear nothing", 0, "Unknown command : CLEAR"},
        {"remove xyz", 0, "Unknown command : REMOVE"},
        {"edit nothing", 0, "Unknown command : EDIT"},
        {"witness attack", 0, "Unknown command : WITNESS"},
        {"parserd xyz", 1, "-"},
        {"force xyz", 1, "-"},
        {"apply xyz", 1, "-"},
        {"toggle spy", 1, "Logwyn-Messages off."},
        {"toggle spy", 1, "Logwyn-Messages on."},
        {"toggle musiccontrol", 1, "Music Control off."},
        {"toggle musiccontrol", 1, "Music Control on."},
        {"toggle time", 1, "Time on."},
        {"toggle desktop", 1, "-"},
        {"TOGGLE CAMERA", 1, "CamChanges off."},
        {"camera autoswitch", 1, "CamChanges on."},
        {"toggle turns", 1, "Turns off."},
        {"cheat god", 1, "Godmode on."},
        {"cheat god", 1, "Godmode off"},
        {"toggle debug", 1, "Debug Infos an."},
        {"toggle debug", 1, "Debug Infos aus."},
        {"camera mode CAMMODMELEE", 1, "Switched CamMode."},
        {"cheat full", 1, "Player healed."},
        {"parserd off", 1, "Parser Debug Windows off"},
        {"delete particlefx", 1, "-"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line);
        const auto [result, reply] = Run(r.line);
        EXPECT_EQ(result, r.result);
        EXPECT_EQ(reply, r.reply);
    }
    // Each of these two was toggled once in the table, so the time display ends on and the desktop
    // off.
    EXPECT_EQ(game->showTime, 1);
    EXPECT_EQ(game->showDesktop, 0);
    EXPECT_EQ(zCAICamera::bCamChanges, 0) << "camera mode forbids changes";
    zCAICamera::bCamChanges = savedCam;
    ANI_ENABLE_TURN = savedTurn;
    oCNpc::godmode = savedGod;

    // the unregistered switches
    const int hold = game_holdtime;
    // Only the change is checked, since the starting value is not fixed here; the direct call
    // afterwards flips the switch back for later tests.
    EXPECT_EQ(Run("toggle holdtime").first, 1);
    EXPECT_NE(game_holdtime, hold);
    Game_ToggleHoldTime();
    EXPECT_EQ(Run("toggle ranges").first, 1);
    EXPECT_EQ(game->showRanges, 1);
}

TEST_F(Console, DebugChannelsAndInstances) {
    // Channel n is bit n-1 of debugChannels, so channel 32 is 0x80000000 and channel 1 is 1. The
    // masks build up from row to row: 0x80000002 without channel 32 leaves 2, and toggling all of
    // them turns that into ~2u. A missing number is refused like 0 and 33, with the mask
    // untouched.
    const struct {
        const char* line;
        const char* reply;
        unsigned channels;
    } channels[] = {
        {"toggle debugchannel 33", "Channel must be an integral value between 1 and 32.", 0},
        {"set debugchannel 0", "Channel must be an integral value between 1 and 32.", 0},
        {"set debugchannel", "Channel must be an integral value between 1 and 32.", 0},
        {"set debugchannel 32", "Channel activated", 0x80000000u},
        {"set debugchannel 1", "Channel activated", 0x80000001u},
        {"toggle debugchannel 1", "Channel deactivated", 0x80000000u},
        {"toggle debugchannel 2", "Channel activated", 0x80000002u},
        {"clear debugchannel 32", "Channel deactivated", 2u},
        {"toggle alldebugchannels", "All channels toggled", ~2u},
        {"clear alldebugchannels", "All channels deactivated", 0},
        {"set alldebugchannels", "All channels activated", 0xFFFFFFFFu},
    };
    for (const auto& c : channels) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Run(c.line), std::make_pair(1, std::string(c.reply)));
        EXPECT_EQ(game->debugChannels, c.channels);
    }
    // The query takes the channel number counted from 1, not the bit index; the last row has just
    // set all bits.
    EXPECT_EQ(game->IsDebuggingChannel(32), 1);

    EXPECT_EQ(Run("set debugfocus").second, "No focus Vob.");
    zCVob* focus = Vob("CONFOCUS", zVEC3(0, 0, 100));
    hero->SetFocusVob(focus);
    // "all" is the debug-everything mode, "listed" whether the focus is in the instance list.
    // While the mode is on, clearing or toggling the focus is refused, but "set debugfocus" ends
    // the mode and lists the focus. The mode itself does not make the focus count as listed.
    const struct {
        const char* line;
        const char* reply;
        int all;
        int listed;
    } instances[] = {
        {"set alldebuginstances", "All instances activated", 1, 0},
        {"clear debugfocus", "Not possible while debugging all instances.", 1, 0},
        {"toggle debugfocus", "Not possible while debugging all instances.", 1, 0},
        {"set debugfocus", "Started debugging focus Object", 0, 1},
        {"set debugfocus", "Started debugging focus Object", 0, 1},
        {"toggle debugfocus", "Stopped debugging Focus object", 0, 0},
        {"toggle debugfocus", "Started debugging Focus object", 0, 1},
        {"clear debugfocus", "Stopped debugging focus object", 0, 0},
        {"set debugfocus", "Started debugging focus Object", 0, 1},
        {"clear alldebuginstances", "Stopped debugging instances", 0, 0},
    };
    for (const auto& c : instances) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Run(c.line), std::make_pair(1, std::string(c.reply)));
        EXPECT_EQ(game->IsDebuggingAllInstances(), c.all);
        EXPECT_EQ(game->IsDebuggingInstance(focus), c.listed);
        // The repeated "set debugfocus" row is what puts this to the test: it answers as the first
        // did but must not add a second entry.
        EXPECT_LE(game->debugInstances.GetNum(), 1) << "a vob is listed once";
    }
}

TEST_F(Console, VersionHidesItsValueInEveryThirteenthAnswer) {
    std::vector<std::string> odd;
    // The calls are numbered from 1 here, so the command's own count has to stand at zero when the
    // test begins; a "version" sent earlier in the same run would shift the odd answers.
    for (int call = 1; call <= 39; ++call) {
        const auto [r, reply] = Run("version");
        EXPECT_EQ(r, 1);
        if (call % 13)
            EXPECT_EQ(reply, "Version number is: 1.30 (fix)") << call;
        else
            odd.push_back(reply);
    }
    // Calls 13, 26 and 39 answer with the number times 1, 2 and 4, divided by the call count in
    // whole numbers: 9452, 9452 and 12602. The factor doubles while the divisor grows by 13, so
    // the third answer differs from the first two.
    EXPECT_EQ(odd, (std::vector<std::string>{std::to_string(122877 / 13), std::to_string(2 * 122877 / 26),
                                             std::to_string(4 * 122877 / 39)}));
}

TEST_F(Console, TestModeAndScreenSwitches) {
    // Despite its name the function takes the wanted state; the global and the game's own member
    // have to follow together.
    Game_ToggleTestMode(1);
    EXPECT_EQ(game_testmode, 1);
    EXPECT_EQ(game->testMode, 1);
    Game_ToggleTestMode(0);
    EXPECT_EQ(game->testMode, 0);
    // The function returns the new state. The macro takes game_holdtime by reference, so it is
    // read after the toggle whichever argument is evaluated first.
    EXPECT_EQ(Game_ToggleHoldTime(), game_holdtime);
    Game_ToggleHoldTime();
}

// The steps share one hero and depend on their order: the hero stands at x 100 for "insert", the
// goto rows leave him at 1000, and the saved position relies on that.
TEST_F(Console, WorldCommandsActOnTheHeroTheFocusAndTheWorld) {
    oInstallObjectFactoryMakers();
    zCObjectFactory* savedFactory = zfactory;
    // The game's object factory stands in while "insert" creates its item. It is released and the
    // saved one put back before the goto part, so no later test meets it.
    zfactory = new oCObjectFactory;
    hero->SetPositionWorld(zVEC3(100, 0, 0));
    // "insert" refuses what is no character or item instance
    EXPECT_EQ(Run("insert con_func"), std::make_pair(1, std::string("'CON_FUNC' not found.")));
    EXPECT_EQ(Run("insert nothing_here"), std::make_pair(1, std::string("'NOTHING_HERE' not found.")));
    EXPECT_EQ(Run("insert GIL_CONSOLE"), std::make_pair(1, std::string("'GIL_CONSOLE' not found.")));
    EXPECT_EQ(Run("insert con_item"), std::make_pair(1, std::string("'CON_ITEM' inserted")));
    bool inFront = false;
    world->GetItemList().ForEach([&](oCItem* item) {
        if (item->GetInstanceName() == "CON_ITEM") {
            made.push_back(item);
            // The item was created by the command, not by the fixture, so a reference is added to
            // match the Release in TearDown.
            item->AddRef();
            // The expected spot is the hero's position plus his at vector times 200; the small
            // tolerance leaves room for float rounding.
            inFront =
                (item->GetPositionWorld() - (zVEC3(100, 0, 0) + hero->GetAtVectorWorld() * 200)).Length() <
                0.01f;
        }
    });
    EXPECT_TRUE(inFront) << "the item stands 200 in front of the hero";
    zfactory->Release();
    zfactory = savedFactory;

    // goto vob over three objects of one name
    Vob("CONTARGET", zVEC3(1000, 0, 0));
    Vob("CONTARGET", zVEC3(2000, 0, 0));
    Vob("CONTARGET", zVEC3(3000, 0, 0));
    // The number counts matching vobs from 1 in the order they were added: 3 leads to x 3000, and
    // no number means the first, at x 1000. Both 0 and 4 are refused and leave the hero at 100.
    const struct {
        const char* line;
        const char* reply;
        float x; // hero's x afterwards
    } go[] = {{"goto vob nothing", "No vobs found.", 100},
              {"goto vob contarget 4", "Not a valid vob number.", 100},
              {"goto vob contarget 0", "Not a valid vob number.", 100},
              {"goto vob contarget 3", "-", 3000},
              {"goto vob contarget", "-", 1000}};
    // The collision flags are noted before the beams and compared after every row, refused ones
    // included, so a command that changes them on the way has to restore them.
    const int stat = hero->GetCollDetStat(), dyn = hero->GetCollDetDyn();
    for (const auto& g : go) {
        SCOPED_TRACE(g.line);
        EXPECT_EQ(Run(g.line), std::make_pair(1, std::string(g.reply)));
        EXPECT_FLOAT_EQ(hero->GetPositionWorld().x, g.x);
        EXPECT_EQ(hero->GetCollDetStat(), stat);
        EXPECT_EQ(hero->GetCollDetDyn(), dyn);
    }
    // positions
    EXPECT_EQ(Run("save position"), std::make_pair(1, std::string("Position saved.")));
    // The hero is moved off first; otherwise "load position" would pass without doing anything.
    // The saved x is 1000, from the last goto row.
    hero->SetPositionWorld(zVEC3(5, 5, 5));
    EXPECT_EQ(Run("load position"), std::make_pair(1, std::string("Position loaded.")));
    EXPECT_FLOAT_EQ(hero->GetPositionWorld().x, 1000);
    EXPECT_EQ(Run("print vob contarget").second, "-");

    // the level changer lands in the world before the hero
    // the console hands its lines on upper-cased; the search is case-sensitive
    EXPECT_EQ(Run("lc2"), std::make_pair(0, std::string("Unknown command : LC2")));
    EXPECT_EQ(Run("LC2").first, 1);
    oCTriggerChangeLevel* trigger = nullptr;
    // Walks only the direct children of the vob tree's root, so the trigger has to hang at the top
    // level to be found.
    for (zCTree<zCVob>* n = world->GetGlobalVobTree().GetFirstChild(); n; n = n->GetNextChild())
        if (auto* t = dynamic_cast<oCTriggerChangeLevel*>(n->GetData())) trigger = t;
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->levelName, "NET/NETLEVEL2.YRV");
    EXPECT_EQ(trigger->GetStartVobName(), "A");
    EXPECT_TRUE(trigger->GetStaticVob());
}

// The commands run first without a focus, then with an ordinary character in focus. Most refuse
// when the focus is missing, while the guild commands fall back to the hero.
TEST_F(Console, CharacterCommandsOnTheFocusCharacter) {
    EXPECT_EQ(Run("kill"), std::make_pair(1, std::string("No focus npc.")));
    EXPECT_EQ(Run("set permattitude hostile"), std::make_pair(1, std::string("No focus Npc.")));
    EXPECT_EQ(Run("set fbbox"), std::make_pair(1, std::string("Failed.")));
    EXPECT_EQ(Run("set fthrow"), std::make_pair(1, std::string("Failed.")));
    // without focus the guild commands change the hero
    EXPECT_EQ(Run("set guild gil_console"), std::make_pair(1, std::string("-")));
    // 7 is the value of GIL_CONSOLE in the scripts compiled by SetUp; the command resolves the
    // guild by its constant's name.
    EXPECT_EQ(hero->GetGuild(), 7);
    EXPECT_EQ(Run("set trueguild nothing"), std::make_pair(1, std::string("Not a valid guild name.")));
    // CON_FUNC exists as a symbol but is no guild constant, so finding the name is not enough.
    EXPECT_EQ(Run("set trueguild con_func"), std::make_pair(1, std::string("Not a valid guild name.")));

    oCNpc* npc = Npc("CONNPC");
    // Hit points far above 1 make the effect of "kill" visible, which leaves the character at 1
    // and not at 0.
    npc->attribute[NPC_ATR_HITPOINTS] = 1000;
    npc->attribute[NPC_ATR_HITPOINTSMAX] = 1000;
    hero->SetFocusVob(npc);
    npc->SetAttitude(NPC_ATT_FRIENDLY);
    npc->SetTmpAttitude(NPC_ATT_FRIENDLY);
    // The rows build on each other. In the second, both attitudes were equal and both turn
    // hostile; in the fourth, the temporary one already differed, so only the permanent one
    // changes. An unknown word changes neither.
    const struct {
        const char* line;
        const char* reply;
        int perm, temp;
    } att[] = {{"set permattitude friendly", "-", NPC_ATT_FRIENDLY, NPC_ATT_FRIENDLY},
               {"set permattitude hostile", "-", NPC_ATT_HOSTILE, NPC_ATT_HOSTILE},
               {"set tempattitude angry", "-", NPC_ATT_HOSTILE, NPC_ATT_ANGRY},
               {"set permattitude friendly", "-", NPC_ATT_FRIENDLY, NPC_ATT_ANGRY},
               {"set tempattitude bored", "Unknown attitude.", NPC_ATT_FRIENDLY, NPC_ATT_ANGRY}};
    for (const auto& a : att) {
        SCOPED_TRACE(a.line);
        EXPECT_EQ(Run(a.line), std::make_pair(1, std::string(a.reply)));
        EXPECT_EQ(npc->attitude, a.perm);
        EXPECT_EQ(npc->tmpAttitude, a.temp);
    }
    EXPECT_EQ(Run("set guild gil_console").first, 1);
    EXPECT_EQ(npc->GetGuild(), 7) << "the focus character is the target";
    EXPECT_EQ(Run("kill"), std::make_pair(1, std::string("-")));
    EXPECT_EQ(npc->attribute[NPC_ATR_HITPOINTS], 1);
    EXPECT_EQ(Run("set fbbox"), std::make_pair(1, std::string("BBox enabled.")));
    EXPECT_TRUE(npc->drawBBox3D);
    EXPECT_EQ(Run("set fthrow"), std::make_pair(1, std::string("Failed."))) << "a character is no item";
    EXPECT_EQ(Run("force aidetection"), std::make_pair(1, std::string("AI Detection started.")));
    EXPECT_EQ(Run("set aniscale 1.5"), std::make_pair(1, std::string("Aniscale set to 1.5")));
    EXPECT_EQ(Run("play faceani VISEME"), std::make_pair(1, std::string("FaceAni VISEME started.")));
    EXPECT_EQ(Run("aigoto WP_CON"), std::make_pair(1, std::string("AI_Goto started (WP_CON).")));
    // "aigoto" only queues a movement message, so the test searches the hero's event queue for a
    // route message with the waypoint's name instead of watching him walk. Without an event
    // manager the flag stays false and the check fails.
    bool route = false;
    zCEventManager* em = hero->GetEM(1);
    for (int i = 0; em && i < em->GetNumMessages(); ++i)
        if (auto* m = dynamic_cast<oCMsgMovement*>(em->GetEventMessage(i)))
            route = route || (m->GetSubType() == oCMsgMovement::EV_GOROUTE && m->targetName == "WP_CON");
    EXPECT_TRUE(route);
}

TEST_F(Console, SetTimeAndTheWaypointBeam) {
    game->WorldInit();
    EXPECT_EQ(Run("set time"), std::make_pair(1, std::string("Weltzeit : 0:00")));
    // Minutes are padded to two digits in the reply, hours are not: 13 and 5 give 13:05, and the
    // bare command above gives 0:00.
    EXPECT_EQ(Run("set time 13 5"), std::make_pair(1, std::string("Weltzeit : 13:05")));
    EXPECT_EQ(Run("goto waypoint NOWHERE"), std::make_pair(1, std::string("Way- or Freepoint not found.")));
}

// A particle control that records its calls.
struct FakeParticles : oCParticleControl {
    // The list is a function-local static, not a member, so it can still be read after the control
    // itself is gone, as the check for "end" needs.
    static std::vector<std::string>& Calls() {
        static std::vector<std::string> c;
        return c;
    }
    void SetPFXName(const zSTRING& n) override { Calls().push_back("name " + n.ToStdString()); }
    // The change function is called at once, as if a value had been edited. That is why "edit
    // particlefx" is expected to record "update" right after "edit".
    void BeginEditActive(zTConsoleChangedFunc f) override {
        Calls().push_back("edit");
        if (f) f("X");
    }
    void EndEditActive() override { Calls().push_back("end"); }
    void UpdateInternals() override { Calls().push_back("update"); }
    // Only the fact of the call is recorded; where the effect starts is not checked.
    void SetStartPos(const zVEC3&) override { Calls().push_back("pos"); }
    void StartActivePFX() override { Calls().push_back("start"); }
    zSTRING CreateNewPFX(const zSTRING& n) override {
        Calls().push_back("create " + n.ToStdString());
        return zSTRING();
    }
    void DeleteLastPFX() override { Calls().push_back("delete"); }
};

TEST_F(Console, ParticleCommandsGoThroughTheParticleControl) {
    FakeParticles::Calls().clear();
    using V = std::vector<std::string>;
    // A further word after the effect name changes "start": the name is still set and the reply is
    // the same, but neither "pos" nor "start" follows.
    const struct {
        const char* line;
        const char* reply;
        V calls;
    } rows[] = {
        {"delete particlefx", "-", {}},
        {"start particlefx fire", "FIRE started.", {"name FIRE", "pos", "start"}},
        {"start particlefx fire here", "FIRE started.", {"name FIRE"}},
        {"create particlefx smoke", "SMOKE created.", {"create SMOKE"}},
        {"edit particlefx smoke", "-", {"name SMOKE", "edit", "update"}},
        {"delete particlefx", "ParticleFX deleted", {"delete"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line);
        // "delete particlefx" appears twice, and the empty call list marks the first one, which
        // must run with no control at all. From the second row on, one recording control serves
        // the remaining rows.
        if (std::string(r.line) == "delete particlefx" && r.calls.empty()) Game_CloseParticleConsole();
        // the console makes its control once and keeps it: the recording one takes its place
        else if (!pfxc) pfxc = new FakeParticles;
        // Cleared after the set-up above, so that calls made by closing the console are not
        // counted for the row.
        FakeParticles::Calls().clear();
        EXPECT_EQ(Run(r.line), std::make_pair(1, std::string(r.reply)));
        EXPECT_EQ(FakeParticles::Calls(), r.calls);
    }
    FakeParticles::Calls().clear();
    // Closing has to end the editing on the control and then reset pfxc to null; the hero-less
    // lines below need that null to show that no new control is made.
    Game_CloseParticleConsole();
    EXPECT_EQ(FakeParticles::Calls(), V{"end"});
    EXPECT_EQ(pfxc, nullptr);

    // without a hero they do nothing and make no control
    oCNpc* const savedHero = oCNpc::player;
    // The static hero pointer is taken away only for these three lines and restored afterwards,
    // since later code goes on using it.
    oCNpc::player = nullptr;
    for (const char* line : {"start particlefx fire", "create particlefx smoke", "edit particlefx smoke"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Run(line), std::make_pair(1, std::string("-")));
        EXPECT_EQ(pfxc, nullptr);
    }
    oCNpc::player = savedHero;
}

TEST_F(Console, TheAIConsoleShowsTheValuesOfItsLastOpening) {
    oCNpc::ai_messagesSkip = 100;
    EXPECT_EQ(Run("edit ai").first, 1);
    zCConsole* first = game_aiConsole;
    ASSERT_NE(first, nullptr);
    // The values change between two openings, so the second console shows whether it picked up the
    // current 250 or still carries the 100 of the first.
    oCNpc::ai_messagesSkip = 250;
    oCNpc::ai_scriptStateSkip = 40;
    Run("edit ai");
    ASSERT_NE(game_aiConsole, nullptr);
    std::vector<std::string> names;
    for (zCConDat* e = game_aiConsole->GetEntries().GetFirst(); e; e = e->next)
        if (e->isVar) {
            names.push_back(e->name.ToStdString());
            if (e->name == "MESSAGES") {
                // An entry's adr is an untyped pointer to the shown value; the cast has to match
                // the type the entry was registered with, here int.
                EXPECT_EQ(*static_cast<int*>(e->adr), 250);
            }
        }
    EXPECT_EQ(names, (std::vector<std::string>{"SPAWN", "INSERT", "REMOVE", "SCRIPT", "MESSAGES", "BASE"}));
    for (zCConDat* e = game_aiConsole->GetEntries().GetFirst(); e; e = e->next)
        if (e->isVar && e->name == "INSERT") { EXPECT_EQ(*static_cast<int*>(e->adr), 4500) << "the spawn insert range"; }
    EXPECT_TRUE(game_aiConsole->IsVisible());
    // The timer gets a value other than zero first, so the check can tell that changing SCRIPT
    // resets it.
    oCNpc::ai_scriptStateSkipTimer = 99;
    game_aiConsole->Evaluate("SCRIPT = 70");
    EXPECT_FLOAT_EQ(oCNpc::ai_scriptStateSkip, 70);
    EXPECT_FLOAT_EQ(oCNpc::ai_scriptStateSkipTimer, 0);
    // BASE is a switch and is limited to 0 and 1: -3 becomes 0 and 2 becomes 1.
    game_aiConsole->Evaluate("BASE = -3");
    EXPECT_EQ(oCNpc::ai_baseEnabled, 0);
    game_aiConsole->Evaluate("BASE = 2");
    EXPECT_EQ(oCNpc::ai_baseEnabled, 1);
    delete game_aiConsole;
    game_aiConsole = nullptr;
    // The skip values are static, so they are set to zero for the tests that follow.
    oCNpc::ai_messagesSkip = oCNpc::ai_scriptStateSkip = 0;
}

TEST_F(Console, TheSpeciesConsoleCarriesItsValuesOverToTheHero) {
    oCAniCtrl_Human* ani = hero->GetAnictrl();
    ASSERT_NE(ani, nullptr);
    EXPECT_EQ(Run("edit species").second, "-");
    ASSERT_NE(game_species_con, nullptr);
    // The reference is valid only until game_species_con is deleted at the end of the test.
    zCConsole& con = *game_species_con;
    // Each line is evaluated before its check runs, so the lambdas read the hero's state after the
    // change. TURN is in thousandths with the fraction dropped: 250.7 gives 0.25. Zero or empty
    // input falls back to a default, such as 0.15 for TURN or 1000 for BL_DIST. Angles go in as
    // degrees and arrive in radians, SWIM_TIME 3 arrives as 3000, and DISABLE_AUTOROLL is stored
    // the other way round.
    const struct {
        const char* line;
        std::function<bool()> holds;
    } rows[] = {
        {"TURN = 0", [&] { return std::abs(hero->turnSpeed - 0.15f) < 1e-6f; }},
        {"TURN = 250.7", [&] { return std::abs(hero->turnSpeed - 0.25f) < 1e-6f; }},
        {"BL_TEX = ", [&] { return hero->bloodTexture == "ZBLOODSPLAT2.TGA"; }},
        {"BL_DIST = 0", [&] { return hero->bloodDistance == 1000; }},
        {"BL_AMOUNT = 0", [&] { return hero->bloodAmount == 10; }},
        {"BL_AMOUNT = 4", [&] { return hero->bloodAmount == 4; }},
        {"BL_FLOW = 9", [&] { return hero->bloodFlow == 1; }},
        {"SLIDE1 = 45", [&] { return std::abs(ani->slideAngle - 0.785398f) < 1e-5f; }},
        {"GROUND = 90", [&] { return std::abs(ani->climbGroundAngle - 1.5707963f) < 1e-5f; }},
        {"SWIM_TIME = 3",
         [&] {
             float s = 0, d = 0, c = 0;
             // The three times come back through reference arguments, so all are needed although
             // only the swim time is compared.
             hero->GetSwimDiveTime(s, d, c);
             return s == 3000;
         }},
        {"DISABLE_AUTOROLL = 1", [&] { return ani->autoRollEnabled == 0; }},
        {"DISABLE_AUTOROLL = 0", [&] { return ani->autoRollEnabled == 1; }},
        {"SURFACE_ALIGN = 6", [&] { return ani->surfaceAlign == 2; }},
        {"STEP = 33", [&] { return ani->stepHeight == 33; }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line);
        con.Evaluate(r.line);
        EXPECT_TRUE(r.holds());
    }
    int vars = 0;
    for (zCConDat* e = con.GetEntries().GetFirst(); e; e = e->next)
        vars += e->isVar;
    EXPECT_EQ(vars, 21);
    EXPECT_TRUE(con.IsVisible());
    delete game_species_con;
    game_species_con = nullptr;
}

TEST_F(Console, TheFightAndInstanceEditors) {
    // The main console is shown first, because hiding it proves nothing unless it was visible.
    zcon.Show();
    EXPECT_EQ(Run("edit combat").second, "-");
    EXPECT_FALSE(zcon.IsVisible()) << "the main console makes way";
    ASSERT_NE(game_fight_con, nullptr);
    const int up = oCNpc::angle_far_up;
    game_fight_con->Evaluate("UPANGLE = 60");
    EXPECT_EQ(oCNpc::angle_far_up, 60);
    // The angle is static and shared by all characters, so the old value is restored after the
    // edit.
    oCNpc::angle_far_up = up;

    EXPECT_EQ(Run("edit focus"), std::make_pair(1, std::string("No focus Vob.")));
    hero->SetFocusVob(Vob("CONDOOR", zVEC3(0, 0, 0)));
    EXPECT_EQ(Run("edit focus"), std::make_pair(1, std::string("-")));
    ASSERT_NE(edit_con, nullptr);
    EXPECT_FALSE(edit_con->IsVisible()) << "an object that is neither item nor character";
    // An empty list counts as 0 as well; what must not happen is that the first entry is an
    // editable value.
    EXPECT_EQ(edit_con->GetEntries().GetFirst() ? edit_con->GetEntries().GetFirst()->isVar : 0, 0);
    EXPECT_EQ(Run("edit abilities"), std::make_pair(1, std::string("-")));

    // a character of a script instance: the editor shows and writes the character's own members
    oCNpc* bound = Npc("BOUND");
    // Level 3 and voice 9 come from the CON_NPC script instance and serve as known starting values
    // for the edit below.
    bound->InitByScript(parser.GetIndex(zSTRING("CON_NPC")), 0);
    ASSERT_EQ(bound->level, 3);
    hero->SetFocusVob(bound);
    EXPECT_EQ(Run("edit focus"), std::make_pair(1, std::string("-")));
    ASSERT_NE(edit_con, nullptr);
    const zCConDat* shown = nullptr;
    for (zCConDat* e = edit_con->GetEntries().GetFirst(); e; e = e->next)
        if (e->name == "VOICE") shown = e;
    ASSERT_NE(shown, nullptr);
    // Comparing addresses, not values, shows that the entry refers to this character's own member;
    // a copy holding 9 would fail here.
    EXPECT_EQ(shown->adr, &bound->voice);
    edit_con->Evaluate("LEVEL = 7");
    EXPECT_EQ(bound->level, 7);
    EXPECT_EQ(bound->voice, 9) << "nothing else written";
    // The editor's entries point into the character, so it is deleted here, before TearDown
    // releases that character.
    delete edit_con;
    edit_con = nullptr;
    delete game_fight_con;
    game_fight_con = nullptr;
}

} // namespace

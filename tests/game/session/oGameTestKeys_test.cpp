// The test keys of test mode on a fixture session: each row's printed text and action, the
// modifiers that pick a row, and the waynet editor creating, linking, naming and deleting
// waypoints.
#include "tests/game/session/console_fixture.h"

#include "engine/camera/zAICamera.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/ui/zview.h"
#include "engine/world/zWaynet.h"
#include "game/session/oGameConsole.h"
#include "game/session/oGameKeys.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace dinput7;

// Runs single test keys against a session whose printed text lands in a view of its own. Tests go
// through Press, which calls TestKeys directly and so bypasses the conditions HandleEvent puts in
// front of it.
struct TestKeys : consoletest::ScreenTest {
    zCView out{0, 0, 8191, 8191};
    zCCamera cam;

    void SetUp() override {
        consoletest::ScreenTest::SetUp();
        // The cast gives the null its pointer type, so that the font overload is the one chosen.
        out.SetFont(static_cast<zCFont*>(nullptr));
        screen->InsertItem(&out);
        zCView::stdoutput = &out;
        zCView::SetShowDebug(1);
        game->testMode = 1;
        // The game is given the fixture's camera, which lets the far clip rows read back from cam
        // what a key did.
        game->SetCamera(&cam);
        // The editor's picks are static and would otherwise reach from one test into the next as
        // pointers to waypoints of an old world.
        oCGame::S_ResetWaynetEditor();
    }
    void TearDown() override {
        // The camera and the view are members of this fixture that the game and the screen only
        // point to, so both are detached before the base class takes the session down.
        game->SetCamera(nullptr);
        screen->RemoveItem(&out);
        consoletest::ScreenTest::TearDown();
    }
    // The key with the modifiers held; the texts printed meanwhile, joined.
    std::string Press(int key, const std::vector<int>& mods = {}, int* result = nullptr) {
        // Clearing first means the returned text belongs to this key alone, although many presses
        // share the view. The held keys are replaced and then emptied again, so no modifier leaks
        // into the next press.
        out.ClrPrintwin();
        input.held.clear();
        for (int m : mods)
            input.held.insert(m);
        const int r = game->TestKeys(key);
        if (result) *result = r;
        input.held.clear();
        const std::string printed = Lines(out);
        return printed;
    }
};

TEST_F(TestKeys, WithoutAHeroEveryKeyIsTakenAndNothingHappens) {
    oCNpc::player = nullptr;
    const float clip = game->clipRange;
    // Starts at 0 so that the 1 expected below can only come from the key. The same key raises the
    // far clip when there is a hero, so an unchanged clipRange shows that it really did nothing.
    int r = 0;
    Press(DIK_6, {}, &r);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(game->clipRange, clip);
    oCNpc::player = hero;
}

TEST_F(TestKeys, RowsPrintTheirTextsAndChangeTheSession) {
    const int savedCam = zCAICamera::bCamChanges, savedLight = playerLightInt;
    zCAICamera::bCamChanges = 1;
    // The light and the fog start at 50 and move in steps of 100, so the first press down would
    // reach -50 and is held at 0. The press up then gives 100; without the limit it would come
    // back to 50.
    playerLightInt = 50;
    game->fogRange = 50;
    cam.SetFarClipZ(2000);
    rnd.fogNear = 50;
    // printed is a part of the text the key must show, and an empty string means that no such text
    // may appear. holds is asked after the press and looks at the state the key should have
    // changed.
    const struct {
        const char* what;
        int key;
        std::vector<int> mods;
        const char* printed;
        std::function<bool(TestKeys&)> holds;
    } rows[] = {
        {"far clip down",
         DIK_5,
         {},
         "< FarClip 1900 >",
         [](TestKeys& t) { return t.game->clipRange == 1900; }},
        {"far clip up",
         DIK_6,
         {},
         "< FarClip 2000 >",
         [](TestKeys& t) { return t.cam.GetFarClipZ() == 2000; }},
        {"fog down, not below 0", DIK_7, {}, "< Fog 0>", [](TestKeys& t) { return t.game->fogRange == 0; }},
        {"fog up", DIK_8, {}, "< Fog 100>", [](TestKeys& t) { return t.game->fogRange == 100; }},
        {"camera light down, not below 0",
         DIK_9,
         {DIK_LSHIFT},
         "< CamLight: 0>",
         [](TestKeys&) { return playerLightInt == 0; }},
        {"camera light up",
         DIK_0,
         {DIK_RSHIFT},
         "< CamLight: 100>",
         [](TestKeys&) { return playerLightInt == 100; }},
        {"camera changes off",
         DIK_LBRACKET,
         {},
         "< Camera-Changes aus. >",
         [](TestKeys&) { return zCAICamera::bCamChanges == 0; }},
        {"camera changes on",
         DIK_LBRACKET,
         {},
         "< Camera-Changes an. >",
         [](TestKeys&) { return zCAICamera::bCamChanges == 1; }},
        {"single step on",
         DIK_F9,
         {},
         "< Single-step an >",
         [](TestKeys& t) { return t.game->paused && t.game->timeStep == 0; }},
        {"one step", DIK_F10, {}, "", [](TestKeys& t) { return t.game->timeStep == 0.04f; }},
        {"single step off",
         DIK_F9,
         {},
         "< Single-step aus >",
         [](TestKeys& t) { return !t.game->paused && t.game->timeStep == -1; }},
        {"no step outside single step", DIK_F10, {}, "", [](TestKeys& t) { return t.game->timeStep == -1; }},
        {"sneaking on",
         DIK_NUMPAD4,
         {},
         "< Schleichen an. >",
         [](TestKeys& t) { return t.hero->GetTalentSkill(8) == 1; }},
        {"sneaking off",
         DIK_NUMPAD4,
         {},
         "< Schleichen aus. >",
         [](TestKeys& t) { return t.hero->GetTalentSkill(8) == 0; }},
        {"all ranges down",
         DIK_SUBTRACT,
         {},
         "< Light: 0 Fog: 0>",
         [](TestKeys& t) { return playerLightInt == 0 && t.game->fogRange == 0; }},
        {"all ranges up",
         DIK_ADD,
         {},
         "< Light: 100 Fog: 100>",
         [](TestKeys& t) { return t.game->fogRange == 100; }},
        {"waynet drawn", DIK_U, {DIK_LMENU}, "", [](TestKeys& t) { return t.game->drawWaynet == 1; }},
        {"gamma up",
         DIK_MULTIPLY,
         {},
         "< Gamma 0.600000024>",
         [](TestKeys& t) { return t.rnd.gamma > 0.59f; }},
        {"gamma down", DIK_DIVIDE, {}, "< Gamma 0.5>", [](TestKeys& t) { return t.rnd.gamma < 0.51f; }},
        {"screen mode", DIK_F3, {}, "", [](TestKeys& t) { return t.rnd.mode == zRND_SCRMODE_FULLSCREEN; }},
        {"screen mode back", DIK_F3, {}, "", [](TestKeys& t) { return t.rnd.mode == zRND_SCRMODE_WINDOWED; }},
        {"the model shown or hidden",
         DIK_F5,
         {},
         "< Move Player - Model.>",
         [](TestKeys& t) { return !t.hero->GetShowVisual(); }},
    };
    // The rows form one sequence, and each starts from what the one before it left. The far clip
    // goes from 2000 to 1900 and back, and F10 sets a time step of 0.04 only between the two F9
    // rows, where single step is on. Moving or removing a row changes what the following ones
    // expect.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        int result = 0;
        const std::string printed = Press(r.key, r.mods, &result);
        EXPECT_EQ(result, 1);
        // Each expected text begins with '<', so for a row without text the absence of that sign
        // is enough to show that nothing was printed.
        if (*r.printed)
            EXPECT_NE(printed.find(r.printed), std::string::npos) << printed;
        else
            EXPECT_EQ(printed.find('<'), std::string::npos) << printed;
        EXPECT_TRUE(r.holds(*this));
    }
    // keys left to the next receiver, and keys outside the table
    for (const auto& [key, mods] : std::vector<std::pair<int, std::vector<int>>>{
             {DIK_F5, {DIK_LCONTROL}}, {DIK_F9, {DIK_LCONTROL}}, {DIK_Q, {}}}) {
        // Starts at 1 so that the 0 has to come from the key. F5 and F9 are taken in the table
        // above, so here it is the held Ctrl that makes them pass on.
        int result = 1;
        Press(key, mods, &result);
        EXPECT_EQ(result, 0) << key;
    }
    // J picks the debug character, O makes the focus character the player
    oCNpc* other = new oCNpc;
    world->AddVob(other);
    hero->SetFocusVob(other);
    Press(DIK_J);
    EXPECT_EQ(game->debugNpc, other);
    // J without a focus clears the debug character. This has to happen before the character is
    // released below, or the game would keep a pointer to it.
    hero->SetFocusVob(nullptr);
    Press(DIK_J);
    EXPECT_EQ(game->debugNpc, nullptr);
    world->RemoveVob(other);
    other->Release();
    zCAICamera::bCamChanges = savedCam;
    playerLightInt = savedLight;
}

// The characters J and HOME picked are kept across frames: one that has left the game world since
// is forgotten (the debug display and F11 never read it), and a new game closes the species
// console, whose lines point into the old hero's controller.
TEST_F(TestKeys, PickedCharactersThatLeftTheWorldAndTheSpeciesConsoleAreForgotten) {
    oCNpc* other = new oCNpc;
    world->AddVob(other);
    hero->SetFocusVob(other);
    Press(DIK_J);
    ASSERT_EQ(game->debugNpc, other);
    // Set directly, in place of a press of HOME.
    oCGame::s_switchCamNpc = other;
    // The focus is dropped first, so that after the removal only the two remembered picks still
    // refer to the character.
    hero->SetFocusVob(nullptr);
    // Takes the character out of the world, but the reference held by the test keeps the object
    // alive until the Release below. Being forgotten therefore has to follow from having left the
    // world.
    world->RemoveVob(other);
    // Called for its side effect: the pass that draws the debug display is also where a departed
    // debug character is dropped.
    game->ShowDebugInfos();
    EXPECT_EQ(game->debugNpc, nullptr);
    Press(DIK_F11);
    EXPECT_EQ(oCNpc::player, hero) << "the character gone is never made the player";
    EXPECT_EQ(oCGame::s_switchCamNpc, nullptr);
    other->Release();

    Game_OpenSpeciesConsole();
    ASSERT_NE(game_species_con, nullptr);
    game->ClearGameState();
    EXPECT_EQ(game_species_con, nullptr);
}

TEST_F(TestKeys, F2OpensAndClosesTheGameConsole) {
    // The console is global and may start in either state, so the checks are relative to it: one
    // press flips it and the second restores it.
    const bool shown = zcon.IsVisible();
    Press(DIK_F2);
    EXPECT_EQ(game_con, 1);
    EXPECT_EQ(zcon.IsVisible(), shown ? 0 : 1);
    Press(DIK_F2);
    EXPECT_EQ(zcon.IsVisible(), shown ? 1 : 0);
}

TEST_F(TestKeys, TheWaynetEditorCreatesLinksNamesAndDeletesWaypoints) {
    zCWayNet* net = world->GetWayNet();
    ASSERT_NE(net, nullptr);
    // waynet editing starts with Ctrl+U; keys it does not know go nowhere then
    EXPECT_NE(Press(DIK_U, {DIK_LCONTROL}).find("< Waynet - Mode an >"), std::string::npos);
    EXPECT_EQ(game->editWaynet, 1);
    const float clip = game->clipRange;
    int r = 1;
    // Outside the editor this key lowers the far clip by 100. While editing it is refused, and it
    // must not fall through to that action.
    Press(DIK_5, {}, &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(game->clipRange, clip);

    // C without a first waypoint does nothing; N, N, C, C lay waypoints A to D
    Press(DIK_C);
    EXPECT_EQ(net->GetNumWaypoints(), 0);
    const float xs[] = {0, 500, 1000, 1500};
    // The first two turns press N and lay A and B, the last two press C and lay C and D. Each
    // waypoint is put where the hero stands, which is why D is found at x 1500.
    for (int i = 0; i < 4; ++i) {
        hero->SetPositionWorld(zVEC3(xs[i], 0, 0));
        Press(i < 2 ? DIK_N : DIK_C);
    }
    // An ASSERT, because the lines below follow the pointers looked up by name.
    ASSERT_EQ(net->GetNumWaypoints(), 4);
    zCWaypoint* a = net->GetWaypoint("A");
    zCWaypoint* b = net->GetWaypoint("B");
    zCWaypoint* c = net->GetWaypoint("C");
    zCWaypoint* d = net->GetWaypoint("D");
    ASSERT_TRUE(a && b && c && d);
    EXPECT_EQ(a->HasWay(b), nullptr) << "N makes no way";
    EXPECT_NE(b->HasWay(c), nullptr) << "C links the new waypoint to the previous one";
    EXPECT_NE(c->HasWay(d), nullptr);
    EXPECT_FLOAT_EQ(d->GetPositionWorld().x, 1500);

    // 1 and 2 pick the nearest; W links them; Shift+D unlinks them
    hero->SetPositionWorld(zVEC3(10, 0, 0));
    EXPECT_NE(Press(DIK_1).find("< Select WP1 A>"), std::string::npos);
    hero->SetPositionWorld(zVEC3(520, 0, 0));
    EXPECT_NE(Press(DIK_2).find("< Select WP2 B>"), std::string::npos);
    Press(DIK_W);
    EXPECT_NE(a->HasWay(b), nullptr);
    Press(DIK_D, {DIK_LSHIFT});
    EXPECT_EQ(a->HasWay(b), nullptr);
    Press(DIK_D);
    EXPECT_EQ(net->GetNumWaypoints(), 4) << "D alone does nothing";

    // E renames the first waypoint and its vob with the typed line
    // the line input reads a key, then its character; Return ends it
    static std::string typed;
    typed = "XY";
    // The key hook only looks at the text and the character hook consumes it. For "XY" the reads
    // run key, X, key, Y, and then the empty string yields Return. The typed line is added to the
    // old name, which turns A into AXY.
    zCView::s_inputHooks.getKey = []() -> std::uint16_t { return typed.empty() ? zVIEW_KEY_RETURN : 0x2D; };
    zCView::s_inputHooks.getChar = []() -> unsigned char {
        const char ch = typed[0];
        typed.erase(0, 1);
        return static_cast<unsigned char>(ch);
    };
    Press(DIK_E);
    // The hooks are static, so the defaults go back in before any later key could read from the
    // emptied string.
    zCView::s_inputHooks = zTViewInputHooks();
    EXPECT_EQ(a->GetName(), "AXY");
    ASSERT_NE(a->GetVob(), nullptr);
    EXPECT_EQ(a->GetVob()->GetVobName(), "AXY");

    // Ctrl+D deletes the first waypoint and forgets it: W then does nothing
    Press(DIK_D, {DIK_LCONTROL});
    EXPECT_EQ(net->GetNumWaypoints(), 3);
    // Counted after the deletion, so the check concerns W alone. The second pick B still exists,
    // which leaves the forgotten first one as the reason that no way is made.
    const int ways = net->GetNumWays();
    Press(DIK_W);
    EXPECT_EQ(net->GetNumWays(), ways);

    // With Ctrl held, W ends the editing mode and does not link.
    EXPECT_NE(Press(DIK_W, {DIK_LCONTROL}).find("< Waynet - Mode aus >"), std::string::npos);
    EXPECT_EQ(game->editWaynet, 0);
}

} // namespace

// The game's key receiver on a fixture hero: each handled key's action or queued weapon
// messages, the conditions that leave a key to the next receiver (or to the test keys in test
// mode), the screen keys held back while a dialogue, a document or a chest is open, the far-plane
// keys, the emergency reset, and the camera and AI debug switches.
#include "tests/game/session/keys_fixture.h"
#include "engine/base/zTimer.h"

#include "engine/camera/zAICamera.h"
#include "engine/effects/zSky.h"
#include "engine/world/spatial/zBspTree.h"
#include "game/npc/control/oAIHuman.h"
#include "game/npc/oItemContainer.h"
#include "game/session/oDocumentManager.h"
#include "game/session/oGameKeys.h"
#include "game/session/oMenu_Status.h"
#include "tests/support/oCutsceneServiceDouble.h"
#include "tests/support/oDialogueServiceDouble.h"

#include <functional>

namespace {

using keystest::Calls;
using keystest::KeysTest;
using keystest::Queued;

// For the spell keys the key number a case expects is the code minus 4: K_4 is 5 and asks for
// spell 1, K_9 is 10 and asks for 6, K_0 is 11 and asks for 7.
enum : unsigned short {
    K_1 = 2,
    K_2 = 3,
    K_3 = 4,
    K_4 = 5,
    K_9 = 10,
    K_0 = 11,
    K_Q = 0x10,
    K_TAB = 0x0F,
    K_B = 0x30,
    K_N = 0x31,
    K_M = 0x32,
    K_X = 0x2D,
    K_LCTRL = 29,
    K_LALT = 56,
    K_F1 = 59,
    K_F3 = 61,
    K_F4 = 62,
    K_F8 = 66,
};

// A spell book whose spells sit at positions by key number (key n at position n - 1).
struct FakeBook : oCMag_Book {
    std::vector<int> keys; // key numbers of the spells, by position
    // Zero-based index into spells, with -1 for no spell in hand. The cases write it directly to
    // put a spell in the hero's hand.
    int front = -1;
    std::vector<oCSpell*> spells;
    // Each key gets one spell and one null entry in spellitems, so keys, spells and the base
    // class's list keep the same length. The book holds the reference each new spell starts with
    // until its destructor releases it.
    FakeBook(std::initializer_list<int> k) : keys(k) {
        for (size_t i = 0; i < keys.size(); ++i) {
            spells.push_back(new oCSpell);
            spellitems.InsertEnd(nullptr);
        }
    }
    ~FakeBook() override {
        for (oCSpell* s : spells)
            s->Release();
    }
    // The answer counts from 1 and uses 0 for "no such spell", while SetFrontSpell and front count
    // from 0. With keys {3, 7}, key 7 gives 2 here and ends up as front 1. If a key number
    // occurred twice, the first would win.
    int GetNoOfSpellByKey(int key) override {
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key) return static_cast<int>(i) + 1;
        return 0;
    }
    void SetFrontSpell(int position) override { front = position; }
    oCSpell* GetSelectedSpell() override { return front >= 0 ? spells[static_cast<size_t>(front)] : nullptr; }
    int GetSelectedSpellNr() override { return front; }
    int GetNoOfSpells() override { return static_cast<int>(keys.size()); }
};

struct GameKeys : KeysTest {
    std::vector<int> testKeyCalls;
    // Lets CountingGame, which holds no pointer to the fixture, reach testKeyCalls. It is valid
    // only between SetUp and TearDown.
    static GameKeys* self;
    oCMobInter* mob = nullptr;
    float savedFrameTime = 0;

    // Its test keys only count what reaches them.
    struct CountingGame : oCGame {
        // Returning 1 makes a key that reached the test keys come back as taken, so a result of 0
        // in test mode means that the key never got here.
        int TestKeys(int key) override {
            self->testKeyCalls.push_back(key);
            return 1;
        }
    };
    oCGame* MakeGame() override { return new CountingGame; }

    void SetUp() override {
        // Set before the base SetUp, so that a game made during it already finds the fixture
        // behind self.
        self = this;
        KeysTest::SetUp();
        // a running frame: the inventory opens only then
        savedFrameTime = ztimer.frameTimeFloat;
        ztimer.frameTimeFloat = 40;
        Bind(GAME_INVENTORY, K_TAB);
        Bind(GAME_SCREEN_STATUS, K_B);
        Bind(GAME_SCREEN_LOG, K_N);
        Bind(GAME_SCREEN_MAP, K_M);
        Bind(GAME_LOCK_TARGET, K_X);
        oCSessionServiceDouble& screens = npctest::FakeSession::Session();
        // The text depends on whether the inventory is still open at the moment the screen is
        // shown. Plain "status" therefore proves that it was closed first, which a look at the
        // inventory after the key could not tell.
        screens.showStatus = [](oCNpc* npc, const oTNpcStatusInfo&) {
            Calls().push_back(npc->inventory.IsOpen() ? "status over the inventory" : "status");
        };
        screens.showLog = [](oCNpc*, const zSTRING&, const zSTRING&) { Calls().push_back("log"); };
        screens.showMap = [](oCNpc*) { Calls().push_back("map"); };
    }
    // The hero's inventory, book and bow are undone while the hero still exists, and the base
    // TearDown comes last. The frame time is global to the process, so it has to go back to its
    // old value.
    void TearDown() override {
        ztimer.frameTimeFloat = savedFrameTime;
        if (hero->inventory.IsOpen()) hero->inventory.Close();
        if (hero->spellBook) hero->DestroySpellBook();
        hero->RemoveFromSlot(zSTRING(NPC_NODE_BOW), 0);
        self = nullptr;
        KeysTest::TearDown();
    }
    // A ranged weapon in the bow slot that needs no munition.
    void GiveBow() {
        // Only the script index and the flags are set by hand. Once the item is in the slot the
        // local reference is released, which leaves the slot to keep the bow alive until
        // RemoveFromSlot.
        auto* bow = new oCItem;
        bow->instanceIndex = parser.GetIndex(zSTRING("ITRW_BOW"));
        bow->flags = ITM_CAT_FF | ITM_FLAG_ACTIVE | 0x2000000;
        hero->PutInSlot(zSTRING(NPC_NODE_BOW), bow, 1);
        bow->Release();
    }
    // An earlier book is destroyed before the new one takes its place, so a test may call this
    // repeatedly. The hero owns the new book, and DestroySpellBook ends it.
    void GiveBook(std::initializer_list<int> keys) {
        hero->DestroySpellBook();
        hero->spellBook = new FakeBook(keys);
    }
    // The cast is unchecked, so this may be used only after GiveBook has put a FakeBook on the
    // hero.
    FakeBook* Book() { return static_cast<FakeBook*>(hero->spellBook); }
    void OpenInventory() { hero->inventory.Open(0, 0, 0); }
};
GameKeys* GameKeys::self = nullptr;

TEST_F(GameKeys, EachKeyActsOrQueuesItsWeaponMessages) {
    using V = std::vector<std::string>;
    // result is 1 when the receiver took the key and 0 when it left it to others. A result of 1
    // with queued and calls both empty describes a key that is swallowed without any effect.
    struct Case {
        const char* what;
        std::function<void(GameKeys&)> setup;
        unsigned short key;
        int result;
        V queued;
        V calls;
    } cases[] = {
        {"inventory", nullptr, K_TAB, 1, {}, {"open inventory 0"}},
        {"inventory while a message runs",
         [](GameKeys& t) {
             // This message is the "DRAW 1" that the case expects to find in the queue afterwards.
             // The key itself adds nothing and the inventory stays shut, because the hero is still
             // busy.
             t.hero->GetEM()->OnMessage(new oCMsgWeapon(oCMsgWeapon::EV_DRAWWEAPON, 1, 0), t.hero);
         },
         K_TAB,
         1,
         {"DRAW 1"},
         {}},
        {"status closes the inventory first",
         [](GameKeys& t) { t.OpenInventory(); },
         K_B,
         1,
         {},
         {"close inventory", "status"}},
        {"log", nullptr, K_N, 1, {}, {"log"}},
        {"map", nullptr, K_M, 1, {}, {"map"}},
        {"1 with nothing drawn", [](GameKeys& t) { t.input.toggled.insert(K_1); }, K_1, 1, {"DRAW 1"}, {}},
        {"1 with fists",
         [](GameKeys& t) { t.hero->fightMode = NPC_WEAPON_FIST, t.input.toggled.insert(K_1); },
         K_1,
         1,
         {"REMOVE", "DRAW 1"},
         {}},
        {"1 with a one-handed weapon",
         [](GameKeys& t) { t.hero->fightMode = NPC_WEAPON_1HS, t.input.toggled.insert(K_1); },
         K_1,
         1,
         {"REMOVE"},
         {}},
        {"1 with a bow",
         [](GameKeys& t) { t.hero->fightMode = NPC_WEAPON_BOW, t.input.toggled.insert(K_1); },
         K_1,
         1,
         {"REMOVE", "DRAW 1"},
         {}},
        {"1 held, not newly pressed", nullptr, K_1, 1, {}, {}},
        {"1 closes the inventory",
         [](GameKeys& t) { t.OpenInventory(), t.input.toggled.insert(K_1); },
         K_1,
         1,
         {"DRAW 1"},
         {"close inventory"}},
        {"2 with a bow ready",
         [](GameKeys& t) { t.GiveBow(), t.input.toggled.insert(K_2); },
         K_2,
         1,
         {"DRAW 5"},
         {}},
        {"2 with the bow drawn",
         [](GameKeys& t) { t.hero->fightMode = NPC_WEAPON_BOW, t.input.toggled.insert(K_2); },
         K_2,
         1,
         {"REMOVE"},
         {}},
        {"2 with nothing to shoot", [](GameKeys& t) { t.input.toggled.insert(K_2); }, K_2, 1, {}, {}},
        {"2 with a sword drawn",
         [](GameKeys& t) { t.GiveBow(), t.hero->fightMode = NPC_WEAPON_1HS, t.input.toggled.insert(K_2); },
         K_2,
         1,
         {"REMOVE", "DRAW 5"},
         {}},
        {"3 without magic", [](GameKeys& t) { t.input.toggled.insert(K_3); }, K_3, 1, {}, {}},
        {"3 with magic",
         [](GameKeys& t) { t.GiveBook({1}), t.input.toggled.insert(K_3); },
         K_3,
         1,
         {"DRAW 7"},
         {}},
        {"3 with magic drawn",
         [](GameKeys& t) {
             // With magic already in hand the key only puts it away. The draw message follows a
             // removal only when something else was in hand, as in the next case.
             t.GiveBook({1}), t.hero->fightMode = NPC_WEAPON_MAG, t.input.toggled.insert(K_3);
         },
         K_3,
         1,
         {"REMOVE"},
         {}},
        {"3 with fists",
         [](GameKeys& t) {
             t.GiveBook({1}), t.hero->fightMode = NPC_WEAPON_FIST, t.input.toggled.insert(K_3);
         },
         K_3,
         1,
         {"REMOVE", "DRAW 7"},
         {}},
        {"spell key 4", [](GameKeys& t) { t.GiveBook({1}); }, K_4, 1, {"DRAW 7"}, {}},
        {"spell key 0 is number 7",
         [](GameKeys& t) {
             // The 7 in "DRAW 7" is the weapon mode and not the spell number, since K_4 queues the
             // same text for spell 1. Which spell was chosen is checked separately after the loop.
             t.GiveBook({3, 7}), t.hero->fightMode = NPC_WEAPON_FIST;
         },
         K_0,
         1,
         {"REMOVE", "DRAW 7"},
         {}},
        {"spell key of the spell in hand",
         [](GameKeys& t) {
             // front 1 is the second spell, the one with key number 6, and K_9 asks for number 6.
             // The key thus names the spell already in hand and puts the magic away.
             t.GiveBook({1, 6}), t.Book()->front = 1, t.hero->fightMode = NPC_WEAPON_MAG;
         },
         K_9,
         1,
         {"REMOVE"},
         {}},
        {"spell key of another spell with magic drawn",
         [](GameKeys& t) {
             // Here K_4 asks for number 1 at index 0 while index 1 is in hand. The case pins down
             // only that no weapon message is queued; it does not look at front.
             t.GiveBook({1, 6}), t.Book()->front = 1, t.hero->fightMode = NPC_WEAPON_MAG;
         },
         K_4,
         1,
         {},
         {}},
        {"spell key without that spell", [](GameKeys& t) { t.GiveBook({1}); }, K_9, 1, {}, {}},
        {"spell key with the book open",
         [](GameKeys& t) { t.GiveBook({1}), t.Book()->isOpen = 1; },
         K_4,
         1,
         {},
         {}},
        {"spell key with the inventory open",
         [](GameKeys& t) { t.GiveBook({1}), t.OpenInventory(); },
         K_4,
         1,
         {},
         {}},
        {"F8 without the modifiers", nullptr, K_F8, 0, {}, {}},
        {"an unbound key", nullptr, K_Q, 0, {}, {}},
    };
    // All cases run on one fixture, since SetUp runs once for the whole test. Whatever a case can
    // change on the hero or in the logs has to be put back at the top of the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hero->fightMode = NPC_WEAPON_NONE;
        if (hero->inventory.IsOpen()) hero->inventory.Close();
        input.toggled.clear();
        // The queue is emptied before the setup and not after it, because one setup queues a
        // message that its case needs.
        ClearQueue();
        Calls().clear();
        if (hero->spellBook) hero->DestroySpellBook();
        hero->RemoveFromSlot(zSTRING(NPC_NODE_BOW), 0);
        if (c.setup) c.setup(*this);
        // Read after the setup, so that an inventory opened by the setup is not mistaken for one
        // opened by the key.
        const bool wasOpen = hero->inventory.IsOpen() != 0;
        EXPECT_EQ(game->HandleEvent(c.key), c.result);
        EXPECT_EQ(Queued(hero), c.queued);
        // the inventory's change comes first, then what the key showed
        V calls;
        // Opening and closing the inventory leaves no entry in Calls(), so both are worked out
        // from its state before and after the key. For the status case, open before and shut after
        // gives "close inventory", and "status" from Calls() is appended behind it.
        if (!wasOpen && hero->inventory.IsOpen())
            calls.push_back("open inventory " + std::to_string(hero->inventory.GetMode()));
        if (wasOpen && !hero->inventory.IsOpen()) calls.push_back("close inventory");
        calls.insert(calls.end(), Calls().begin(), Calls().end());
        EXPECT_EQ(calls, c.calls);
        EXPECT_TRUE(testKeyCalls.empty()) << "outside test mode no key reaches the test keys";
    }
    // the queued spell keys chose the spell of their number
    GiveBook({3, 7});
    // K_0 asks for number 7, which GetNoOfSpellByKey finds as 2, so front becomes 1. The last case
    // left the inventory shut and no weapon drawn, which matters because an open inventory would
    // make the spell key do nothing.
    game->HandleEvent(K_0);
    EXPECT_EQ(Book()->front, 1);
}

// A dialogue (and the trade it opens), a document or another's container holds the hero as a
// player expects of a modal screen: the status, journal and map keys open nothing over it and
// take nothing from its keys; once it has ended they open their screens again.
TEST_F(GameKeys, TheScreenKeysOpenNothingWhileADialogueADocumentOrAContainerHoldsTheHero) {
    // Static, so that the lambda given to the dialogue double can read it without a capture.
    static bool dialogueRuns = false;
    testsupport::oCDialogueServiceDouble dialogue;
    dialogue.infoManagerHasFinished = [] { return !dialogueRuns; };
    oCDocumentManager& documents = oCDocumentManager::GetDocumentManager();
    // The chest is never opened; being listed in s_openContainers is enough to hold the hero. It
    // lives on the stack, so it must be off that shared list before the test returns.
    oCItemContainer chest;
    const struct {
        const char* what;
        std::function<void(bool)> hold;
    } holds[] = {
        {"a dialogue", [](bool on) { dialogueRuns = on; }},
        {"a document", [&](bool on) { documents.SetEnableHandleEvent(on ? 1 : 0); }},
        {"a chest",
         [&](bool on) {
             if (on)
                 oCItemContainer::s_openContainers.Insert(&chest);
             else
                 oCItemContainer::s_openContainers.Remove(&chest);
         }},
    };
    const struct {
        unsigned short key;
        const char* screen;
        int heldResult; // the map key's own conditions leave it to the next receiver
    } keys[] = {{K_B, "status", 1}, {K_N, "log", 1}, {K_M, "map", 0}};
    // Each of the three holds meets each of the three keys. The checks are EXPECT and not ASSERT,
    // so that a failure still reaches hold(false) and the document manager and the container list
    // are not left in the held state.
    for (const auto& h : holds)
        for (const auto& k : keys) {
            SCOPED_TRACE(testing::Message() << h.what << ", " << k.screen);
            ClearQueue();
            Calls().clear();
            h.hold(true);
            EXPECT_EQ(game->HandleEvent(k.key), k.heldResult);
            EXPECT_TRUE(Calls().empty()) << "a screen opened over the held one";
            h.hold(false);
            // The same key on the same game now has to work, which shows that the hold alone
            // blocked it. Calls() then has just this one entry, since the held press recorded
            // none.
            EXPECT_EQ(game->HandleEvent(k.key), 1);
            EXPECT_EQ(Calls(), std::vector<std::string>{k.screen}) << "after its end";
        }
}

TEST_F(GameKeys, KeysNotTakenGoToTheTestKeysInTestModeOnly) {
    struct Case {
        const char* what;
        std::function<void(GameKeys&)> setup;
        unsigned short key;
        bool toTestKeys;
    } cases[] = {
        {"an unbound key", nullptr, K_Q, true},
        {"F3 takes the test keys' turn", nullptr, K_F3, true},
        {"F8", nullptr, K_F8, true},
        {"the map key while swimming", [](GameKeys& t) { t.hero->SetBodyState(BS_SWIM); }, K_M, true},
        {"the map key while diving", [](GameKeys& t) { t.hero->SetBodyState(BS_DIVE); }, K_M, true},
        {"the map key using an object", [](GameKeys& t) { t.hero->interactMob = t.mob; }, K_M, true},
        {"the status key", nullptr, K_B, false},
        {"spell key 4", nullptr, K_4, false},
    };
    game->testMode = 1;
    // The object is never added to the world. It only has to be non-null in interactMob, and the
    // test keeps the sole reference it needs until the Release at the end.
    mob = new oCMobInter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the swimming or diving state of one case would carry over and decide the
        // next one.
        hero->SetBodyState(BS_STAND);
        testKeyCalls.clear();
        Calls().clear();
        if (c.setup) c.setup(*this);
        // The result is 1 on both paths, because CountingGame also answers 1. Only testKeyCalls
        // tells a key handled here from one passed on.
        EXPECT_EQ(game->HandleEvent(c.key), 1);
        // Cleared right after the key, so the next case does not start with the hero at the object
        // and no pointer to it is left when it is released.
        hero->interactMob = nullptr;
        EXPECT_EQ(testKeyCalls, c.toTestKeys ? std::vector<int>{c.key} : std::vector<int>{});
        // K_B is the only key in the table that may show a screen. The K_M cases must reach the
        // test keys without the map opening as well.
        EXPECT_EQ(Calls().empty(), c.key != K_B);
    }
    mob->Release();
}

TEST_F(GameKeys, CutscenesAndAMissingHeroLeaveEveryKeyToOthers) {
    // Test mode is on so that a key slipping through would be recorded and return 1. The expected
    // 0 therefore shows that these checks come before the test keys too.
    game->testMode = 1;
    {
        // The inner block ends the double's life, so the second half tests the missing hero alone
        // and not a cutscene as well.
        testsupport::oCCutsceneServiceDouble cutscenes;
        cutscenes.playingGlobalCutscene = [](zCWorld*) { return true; };
        for (unsigned short k : {K_B, K_1, K_Q, K_F3})
            EXPECT_EQ(game->HandleEvent(k), 0) << k;
    }
    oCNpc::player = nullptr;
    for (unsigned short k : {K_B, K_1, K_Q, K_F3})
        EXPECT_EQ(game->HandleEvent(k), 0) << k;
    EXPECT_TRUE(testKeyCalls.empty());
    EXPECT_TRUE(Calls().empty());
}

TEST_F(GameKeys, TheLockKeyTogglesTheTargetLockUnlessOldControlsAreOn) {
    EXPECT_EQ(game->HandleEvent(K_X), 1);
    EXPECT_EQ(oCNpc::s_bTargetLocked, 1);
    EXPECT_EQ(game->HandleEvent(K_X), 1);
    EXPECT_EQ(oCNpc::s_bTargetLocked, 0);
    oCNpc::s_bUseOldControls = 1;
    // With old controls the key still counts as taken, but the lock stays at the 0 that the second
    // press left.
    EXPECT_EQ(game->HandleEvent(K_X), 1);
    EXPECT_EQ(oCNpc::s_bTargetLocked, 0);
}

TEST_F(GameKeys, FarPlaneKeysReadTheirOptionIntoTheSky) {
    world->GetBspTree().bspTreeMode = zBSP_MODE_OUTDOOR;
    zCSkyControler* sky = world->GetActiveSkyControler();
    ASSERT_NE(sky, nullptr);
    // Only this entry is written by the test. The 2.0 and 3.0 expected for K_F3 and K_F4 are the
    // values used when their entries are absent, and 1.5 differs from both, so a key reading the
    // wrong entry would show.
    zoptions->WriteReal("GAME", "SHORTKEY1FARPLANEDIST", 1.5f);
    const struct {
        unsigned short key;
        float scale;
    } cases[] = {{K_F1, 1.5f}, {K_F3, 2.0f}, {K_F4, 3.0f}};
    for (const auto& c : cases) {
        EXPECT_EQ(game->HandleEvent(c.key), 1);
        EXPECT_FLOAT_EQ(sky->GetFarZScalability(), c.scale) << c.key;
    }
    EXPECT_TRUE(zoptions->EntryExists("GAME", "SHORTKEY3FARPLANEDIST")) << "a missing entry is created";
}

// Counts the resets in place of moving the character, so the test needs no valid place to put him.
struct ResetHero : oCNpc {
    int resets = 0;
    void EmergencyResetPos(zVEC3&) override { ++resets; }
};

TEST_F(GameKeys, F8ResetsTheHeroOnlyWithLeftAltAndCtrlHeld) {
    auto* other = new ResetHero;
    world->AddVob(other);
    // The reset goes to oCNpc::player, so the counting character has to stand there while the key
    // is handled.
    oCNpc::player = other;
    input.held = {K_LALT};
    EXPECT_EQ(game->HandleEvent(K_F8), 0);
    input.held = {K_LALT, K_LCTRL};
    EXPECT_EQ(game->HandleEvent(K_F8), 1);
    EXPECT_EQ(other->resets, 1);
    // The player pointer goes back to the fixture's hero before the other character is released,
    // or it would be left pointing at a deleted object.
    oCNpc::player = hero;
    world->RemoveVob(other);
    other->Release();
}

TEST_F(GameKeys, TheCameraSwitchSkipsCharactersOutsideAWorldInOnePass) {
    std::vector<oCNpc*> npcs;
    for (int i = 0; i < 3; ++i) {
        auto* npc = new oCNpc;
        world->AddVob(npc);
        npc->InitHumanAI();
        npcs.push_back(npc);
    }
    // the game world lists by address: take the list's order and disable its first two
    std::vector<oCNpc*> order;
    for (int i = 0; i < world->GetNpcList().GetNumInList(); ++i)
        order.push_back(world->GetNpcList().Get(i));
    // Three characters made here and the fixture's hero.
    ASSERT_EQ(order.size(), 4u);
    world->DisableVob(order[0]);
    world->DisableVob(order[1]);
    ASSERT_FALSE(order[1]->GetHomeWorld());
    zCAICamera* cam = zCAICamera::Create();
    // Both are static and outlast a game, so a walk left by an earlier test would otherwise shift
    // where this one begins.
    oCGame::s_switchCamNpc = nullptr;
    oCGame::s_switchCamIndex = 0;
    game->SwitchCamToNextNpc();
    EXPECT_EQ(cam->GetTarget(), order[2]);
    // The index is kept one past the chosen entry. The single call stepped over the disabled
    // entries 0 and 1, chose 2 and stored 3, which also shows that disabled characters stay in the
    // list.
    EXPECT_EQ(oCGame::s_switchCamIndex, 3);
    // the chosen one's debug display passes to the next
    order[2]->humanAI->SetShowAI(1);
    game->SwitchCamToNextNpc();
    EXPECT_EQ(cam->GetTarget(), order[3]);
    EXPECT_EQ(order[2]->humanAI->GetShowAI(), 0);
    EXPECT_EQ(order[3]->humanAI->GetShowAI(), 1);
    // past the end the list starts again
    game->SwitchCamToNextNpc();
    EXPECT_EQ(cam->GetTarget(), order[2]);
    // no character in a world: one pass, nothing chosen
    world->DisableVob(order[2]);
    world->DisableVob(order[3]);
    // With all four outside a world the search has to stop after one round; a loop that waited for
    // a match would never return. The camera keeps its former target.
    game->SwitchCamToNextNpc();
    EXPECT_EQ(cam->GetTarget(), order[2]);
    zCAICamera::GlobalCleanUp();
    cam->Release();
    // Walks npcs and not order, because order also contains the fixture's hero, whose reference is
    // not this test's to release.
    for (oCNpc* npc : npcs) {
        world->RemoveVob(npc);
        npc->Release();
    }
    // Static, and it may still name one of the characters just released.
    oCGame::s_switchCamNpc = nullptr;
}

TEST_F(GameKeys, DebugSwitchesFlipOneCharacter) {
    auto* other = new oCNpc;
    world->AddVob(other);
    other->InitHumanAI();
    ASSERT_NE(other->humanAI, nullptr);
    ASSERT_NE(hero->humanAI, nullptr);
    // Switched on first, so that turning on the hero's display has another one to turn off.
    other->humanAI->SetShowAI(1);
    ToggleShowAI(hero);
    EXPECT_EQ(hero->humanAI->GetShowAI(), 1);
    EXPECT_EQ(other->humanAI->GetShowAI(), 0) << "only one display stays on";
    ToggleShowAI(hero);
    EXPECT_EQ(hero->humanAI->GetShowAI(), 0);
    // Nothing is checked after this call; it passes if a null character is simply ignored.
    ToggleShowAI(nullptr);

    // The log lines counted below are built from this name.
    hero->name[0] = "Keeper";
    ToggleShowStateDebug(hero);
    EXPECT_EQ(hero->showStateDebug, 1u);
    ToggleShowStateDebug(hero);
    EXPECT_EQ(hero->showStateDebug, 0u);
    ToggleShowStateDebug(nullptr);
    EXPECT_EQ(Count("U:NPC:Keeper Log actions on."), 1);
    EXPECT_EQ(Count("U:NPC:Keeper Log actions off."), 1);
    world->RemoveVob(other);
    other->Release();
}

// ---- the map screen ----

TEST_F(KeysTest, TheMapScreenUsesTheLevelsMapItem) {
    using V = std::vector<std::string>;
    // In the first case the city map is carried first and the level's own map is still used, so
    // the order of carrying does not decide. The bow in the last case is an item that must not be
    // taken for a map.
    const struct {
        const char* what;
        std::vector<const char*> carried;
        V queued;
    } cases[] = {
        {"both maps: the level's own",
         {"ITWR_MAP_KEYSWORLD_CITY", "ITWR_MAP_KEYSWORLD"},
         {"USEITEM ITWR_MAP_KEYSWORLD"}},
        {"the city map only", {"ITWR_MAP_KEYSWORLD_CITY"}, {"USEITEM ITWR_MAP_KEYSWORLD_CITY"}},
        {"no map", {"ITRW_BOW"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hero->inventory.ClearInventory();
        ClearQueue();
        for (const char* item : c.carried)
            Carry(item);
        {
            // The screen is destroyed before the queue is read, so the use message has to be with
            // the hero by then and must not depend on the screen.
            oCMapScreen screen;
            screen.Show();
        }
        EXPECT_EQ(Queued(hero), c.queued);
    }
    // One line per case, so the screen also reports being entered when the hero has no map to use.
    EXPECT_EQ(Count("B: STAT: Entering Map-Screen ..."), 3);
    hero->inventory.ClearInventory();
}

TEST_F(KeysTest, TheMapKeyMakesTheHeroUseHisMapThroughTheInstalledScreens) {
    npctest::FakeSession::Session().showMap = [](oCNpc*) { oShowMapScreen(); };
    // This test runs on KeysTest directly, so the bindings made in GameKeys::SetUp are not there
    // and the map key has to be bound here.
    Bind(GAME_SCREEN_MAP, K_M);
    Carry("ITWR_MAP_KEYSWORLD_CITY");
    EXPECT_EQ(game->HandleEvent(K_M), 1);
    EXPECT_EQ(Queued(hero), std::vector<std::string>{"USEITEM ITWR_MAP_KEYSWORLD_CITY"});
    // the hero is busy now: the key is no map key until his queue is empty
    EXPECT_EQ(game->HandleEvent(K_M), 0);
    hero->inventory.ClearInventory();
}

} // namespace

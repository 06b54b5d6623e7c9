// Locks, chests and doors: the key and the picked combination with its script calls and broken
// picks, the refusal messages of CanOpen, the shuffle on a seeded generator, the chest's contents
// from its text and through a save game, the door's sides.
#include "tests/game/npc/mob_fixture.h"
#include "tests/game/npc/npc_fixture.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zBuffer.h"
#include "engine/base/zRandom.h"
#include "game/session/oWorld.h"
#include "tests/support/oSessionServiceDouble.h"

namespace {

using mobtest::MobTest;

// Drives locks and chests through a fixture with one locked chest, combination LRL, key ITKE_SHED,
// and a hero who is given keys or picks. Begin starts the use and waits for the closed state, Move
// then makes one step of the combination, and the tests read the result from the chest, the
// inventory and the counters of script calls. A second fixture needs no hero: it fills chests from
// their contents text and sends objects through an archive held in memory. The parser, the player
// pointer and the random generator are global, so tests that change the last two set them again
// before they end.
struct Lock : MobTest {
    oCMobContainer* chest = nullptr;
    void SetUp() override {
        MobTest::SetUp();
        NpcScheme("CHEST", 1);
        Hero();
        // The two item instances are empty and stand on C_NPC, which is enough here: Give and
        // Carried use nothing of them but their symbol index.
        Compile(std::string(mobtest::kMobScripts) +
                "instance ITKE_LOCKPICK(C_NPC) {};\ninstance ITKE_SHED(C_NPC) {};\n");
        ObjectModel("CHEST_OAK", {"ZS_POS0"}, 1);
        chest = Object<oCMobContainer>();
        chest->SetLocked(1);
        chest->SetPickLockStr("LRL");
        chest->SetKeyInstance("ITKE_SHED");
    }
    void Give(const char* instance, int amount = 1) {
        // An amount of 2 makes two separate objects of one piece, not a stack of two. The test
        // that needs a stack builds it by hand.
        for (int i = 0; i < amount; ++i) {
            auto* item = new oCItem;
            item->instanceIndex = parser.GetIndex(zSTRING(instance));
            npc->PutInInv(item);
            // Gives up the reference from new, so the inventory is the one that keeps the item
            // alive.
            item->Release();
        }
    }
    int Carried(const char* instance) {
        int n = 0;
        const int index = parser.GetIndex(zSTRING(instance));
        // Adds up the amounts and does not count objects, so two single picks give 2 and one stack
        // of five gives 5.
        for (auto* c = npc->inventory.GetContents()->GetFirstNode(); c; c = c->next)
            if (c->data->GetInstance() == index) n += c->data->amount;
        return n;
    }
    // Starts the use and lets the entry animation reach the closed state.
    void Begin() {
        Start(chest);
        // The limit of ten steps turns an entry that never reaches state 0 into a failed check in
        // place of an endless loop. A failed ASSERT leaves only this helper, and the test that
        // called it runs on.
        for (int i = 0; i < 10 && !chest->IsInState(npc, 0); ++i) Advance();
        ASSERT_TRUE(chest->IsInState(npc, 0));
    }
    // One move of the combination by the keys.
    void Move(bool left) {
        // The direction is given twice, as a pressed key and in the last two arguments of
        // Interact. The key is cleared afterwards so that a later Advance does not see it as a
        // second step.
        keys.pressed = {static_cast<unsigned short>(left ? GAME_LEFT : GAME_RIGHT)};
        chest->Interact(npc, 0, 0, 0, left ? 1 : 0, left ? 0 : 1);
        keys.pressed.clear();
    }
};

TEST_F(Lock, TheKeyOpensAtTheFirstFrameWithoutAPick) {
    Give("ITKE_SHED");
    ASSERT_TRUE(chest->CanInteractWith(npc));
    Begin();
    // Neither left nor right is passed: with the key in the inventory this single call unlocks,
    // and the combination LRL is not entered.
    chest->Interact(npc, 1, 0, 0, 0, 0);
    EXPECT_FALSE(chest->IsLocked());
    EXPECT_EQ(chest->stateTarget, 1) << "the change to open is under way";
    EXPECT_EQ(Picks(0) + Picks(1) + Picks(2) + Picks(3), 0);
}

// Traced on LRL: left and right are the first two steps and bring the progress to 2. The third
// step should be left, so another right drops the progress to 0, and the whole combination has to
// be entered from its first letter.
TEST_F(Lock, TheCombinationIsPickedStepByStepAndAWrongStepStartsAgain) {
    Give("ITKE_LOCKPICK", 2);
    npc->SetTalentSkill(5, 1);
    npc->attribute[5] = 100;
    ASSERT_TRUE(chest->CanInteractWith(npc));
    Begin();
    Move(true);
    Move(false);
    EXPECT_EQ(Picks(2), 2) << "G_PICKLOCK(1, 0) after each right step";
    EXPECT_EQ(chest->GetPickProgress(), 2);
    Move(false);
    EXPECT_EQ(chest->GetPickProgress(), 0) << "a wrong step starts again";
    EXPECT_EQ(Picks(0), 1) << "dexterity 100 never breaks a pick";
    EXPECT_EQ(Carried("ITKE_LOCKPICK"), 2);
    EXPECT_TRUE(chest->IsLocked());
    // The full combination again, left, right, left. Its first two steps add two calls to the two
    // made before, which gives the 4 checked below.
    for (bool left : {true, false, true}) {
        // After a step the chest can be out of state 0 for a while, so the next move waits until
        // it is back there, for five steps at most.
        for (int i = 0; i < 5 && !chest->IsInState(npc, 0); ++i) Advance();
        Move(left);
    }
    EXPECT_FALSE(chest->IsLocked());
    EXPECT_EQ(Picks(2), 4) << "the last step opens without a call";
    EXPECT_EQ(chest->stateTarget, 1);
}

// The same wrong first step twice, with two picks. The first break leaves one pick and the use
// goes on; the second leaves none, and the hero is detached from the chest without a call from the
// test.
TEST_F(Lock, AtDexterityZeroEveryWrongStepBreaksAPickAndTheLastOneEndsTheUse) {
    Give("ITKE_LOCKPICK", 2);
    npc->SetTalentSkill(5, 1);
    npc->attribute[5] = 0;
    Begin();
    // LRL starts with left, so a right is wrong at once.
    Move(false);
    EXPECT_EQ(Picks(1), 1) << "G_PICKLOCK(0, 1)";
    EXPECT_EQ(Carried("ITKE_LOCKPICK"), 1);
    EXPECT_TRUE(chest->IsInteractingWith(npc)) << "one pick is left";
    for (int i = 0; i < 5 && !chest->IsInState(npc, 0); ++i) Advance();
    Move(false);
    EXPECT_EQ(Picks(1), 2);
    EXPECT_EQ(Carried("ITKE_LOCKPICK"), 0);
    EXPECT_FALSE(chest->IsInteractingWith(npc)) << "the last pick broke";
    // Checked from the hero's side too: chest and character both record the use, and both records
    // must be gone.
    EXPECT_EQ(npc->GetInteractMob(), nullptr);
}

// The pick that breaks leaves the inventory into the game world's object and item lists, which
// hold it: it must be taken from there, or the lists keep it with fewer references than entries
// and deleting the world frees it twice.
TEST_F(Lock, ABrokenPickLeavesTheGameWorldsListsSoTheWorldIsDeletedWhole) {
    auto* game = new oCWorld;
    std::vector<oCItem*> made;
    oCSessionServiceDouble session;
    // The double hands out a real world, so a piece inserted by the game code lands in the same
    // object and item lists that the checks below read.
    session.getWorld = [&] { return static_cast<zCWorld*>(game); };
    session.insertVobInWorld = [&](zCVob* vob) { game->InsertVobInWorld(vob); };
    session.createItem = [&](int instance) {
        auto* item = new oCItem;
        item->instanceIndex = instance;
        // Without this extra reference the broken piece could be freed during Move, and the
        // pointer kept in made would be read after its end.
        item->AddRef(); // the test's own, to look at the piece afterwards
        made.push_back(item);
        return item;
    };
    session.Install();
    auto* stack = new oCItem;
    stack->instanceIndex = parser.GetIndex(zSTRING("ITKE_LOCKPICK"));
    // With the stack flag and an amount of 5, taking one pick means making a new object through
    // createItem. Single picks as made by Give would not take that path.
    stack->flags |= ITM_FLAG_MULTI;
    stack->amount = 5;
    npc->PutInInv(stack);
    stack->Release();
    npc->SetTalentSkill(5, 1);
    npc->attribute[5] = 0;
    Begin();
    Move(false);
    EXPECT_EQ(Picks(1), 1) << "G_PICKLOCK(0, 1)";
    EXPECT_EQ(Carried("ITKE_LOCKPICK"), 4);
    ASSERT_EQ(made.size(), 1u) << "the broken pick is split off the stack";
    oCItem* pick = made[0];
    // List and reference count are checked together. A count of 1 with the pick still listed would
    // leave an entry without a reference of its own, and deleting the world would then release the
    // pick once too often.
    EXPECT_FALSE(game->GetItemList().IsInList(pick));
    EXPECT_EQ(game->GetItemList().GetNumInList(), 0);
    EXPECT_EQ(pick->GetRefCtr(), 1) << "only the test holds the broken pick";
    pick->Release();
    // The double's functions hold references to this test's locals and return the world, so it is
    // taken out before the world is deleted.
    session.Remove();
    delete game;
}

TEST_F(Lock, CanOpenNamesWhatTheLockWantsAndTellsOnlyThePlayer) {
    // The text depends on what could open the lock. With a key and a combination both are named,
    // unless a pick is already carried: then only the key is missing, even if the talent is too.
    // With neither key nor combination the lock never opens, whatever is carried. A null text
    // marks the row that opens.
    struct Case {
        const char* key;
        const char* combination;
        bool pick, talent;
        const char* told;
    } const cases[] = {
        {"ITKE_SHED", "LR", true, false, "PLAYER_MOB_MISSING_KEY"},
        {"ITKE_SHED", "LR", false, false, "PLAYER_MOB_MISSING_KEY_OR_LOCKPICK"},
        {"ITKE_SHED", "", false, true, "PLAYER_MOB_MISSING_KEY"},
        {"", "LR", false, true, "PLAYER_MOB_MISSING_LOCKPICK"},
        {"", "", true, true, "PLAYER_MOB_NEVER_OPEN"},
        {"", "LR", true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told ? c.told : "opens");
        // The rows share one hero and one chest. A message or a pick left over from the row before
        // would change the answer of the next.
        npc->GetEM()->Clear();
        npc->inventory.GetContents()->DeleteListDatas();
        if (c.pick) Give("ITKE_LOCKPICK");
        npc->SetTalentSkill(5, c.talent ? 1 : 0);
        chest->SetKeyInstance(c.key);
        chest->SetPickLockStr(c.combination);
        oCNpc::player = npc;
        EXPECT_EQ(chest->CanOpen(npc), c.told ? 0 : 1);
        if (c.told) { EXPECT_EQ(Told(c.told), 1); }
        // The second round asks the same question for a character who is not the player. The
        // answer must be the same number, with no message queued.
        oCNpc::player = nullptr;
        npc->GetEM()->Clear();
        EXPECT_EQ(chest->CanOpen(npc), c.told ? 0 : 1);
        EXPECT_EQ(npc->GetEM()->GetNumMessages(), 0) << "another character is refused silently";
    }
    chest->SetLocked(0);
    EXPECT_EQ(chest->CanOpen(npc), 1);
}

// The limit is compared with the length: LRRL has four letters and stays as it is at limits 3, 1
// and 0, while LLLRRR has six and may be shuffled at limit 8. A shuffled row checks only the
// letters, because a shuffle can also end in the order it began with.
TEST_F(Lock, TheShuffleKeepsTheLettersOfCombinationsUpToTheLimit) {
    struct Case {
        const char* combination;
        int limit;
        bool shuffled;
    } const cases[] = {{"LRRL", 1, false}, {"LRRL", 0, false}, {"LRRL", 3, false},
                       {"LLLRRR", 8, true}, {"L", 8, false}};
    for (const Case& c : cases) {
        // Seeded for each row, so the result of a row does not depend on how many numbers the rows
        // before it drew.
        zSRand(7);
        const std::string out = oCMobLockable::Scramble(c.combination, c.limit).ToStdString();
        std::string a = out, b = c.combination;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b) << "the same letters";
        if (!c.shuffled) { EXPECT_EQ(out, c.combination); }
    }
    zSRand(7);
    const zSTRING first = oCMobLockable::Scramble("LLLRRRLR", 8);
    zSRand(7);
    EXPECT_EQ(oCMobLockable::Scramble("LLLRRRLR", 8), first) << "the same seed, the same order";
    // The generator outlives this test, so it is left at a fixed seed and not wherever the
    // shuffles stopped.
    zSRand(1);
}

TEST_F(Lock, ADoorTakesTheSideOfThePlaceItsUserStandsOn) {
    // SetUp has already made the chest's model. Its reference is given up before ObjectModel puts
    // the door's in its place.
    objModel->Release();
    ObjectModel("DOOR_OAK", {"ZS_POS0_FRONT", "ZS_POS1_BACK"}, 1);
    auto* door = Object<oCMobDoor>();
    door->ScanIdealPositions();
    // The walk begins at next because the first node of the list is a head without data.
    for (auto* c = door->optimalPosList->next; c; c = c->next) {
        c->data->trafo.SetTranslation(c->data->nodeName.Search("FRONT") > 0 ? zVEC3(0, 0, -60) : zVEC3(0, 0, 60));
    }
    // For a door at the origin the user at z -100 is 40 away from the front place at -60 and 160
    // from the back place at 60, which is beyond the 150 given to the search. At z 100 the
    // distances are swapped.
    npc->SetPositionWorld(zVEC3(0, 0, -100));
    ASSERT_NE(door->SearchFreePosition(npc, 150), nullptr);
    // The side is an effect of the search: SearchFreePosition changes the scheme name of the door,
    // so the name is read only after it.
    EXPECT_EQ(door->GetScemeName(), zSTRING("DOOR_FRONT"));
    npc->SetPositionWorld(zVEC3(0, 0, 100));
    ASSERT_NE(door->SearchFreePosition(npc, 150), nullptr);
    EXPECT_EQ(door->GetScemeName(), zSTRING("DOOR_BACK"));
}

// ---- chests on the demo's item class ----

const char* const kItems = "instance ItFo_Apple (C_ITEM) { mainflag = ITEM_KAT_FOOD; flags = ITEM_MULTI; };\n"
                           "instance ItMi_Gold (C_ITEM) { mainflag = ITEM_KAT_NONE; flags = ITEM_MULTI; };\n";

struct Chest : npctest::NpcTest {
    void SetUp() override {
        NpcTest::SetUp();
        CompileScripts(kItems);
    }
    // Gives the whole archive as text that tests can search and edit. The saveGame argument picks
    // between the level form and the save game form of the same object.
    static std::string Write(zCObject* obj, int saveGame) {
        zCArchiver* w = zarcFactory.CreateArchiverWrite(zARC_MODE_ASCII, saveGame);
        w->WriteObject("mob", obj);
        w->Close();
        // Copied by size, after Close and before Release, because the buffer belongs to the
        // writer.
        std::string text(reinterpret_cast<const char*>(w->GetBuffer()->GetBuffer()), w->GetBuffer()->GetSize());
        w->Release();
        return text;
    }
    static zCObject* ReadObject(const std::string& text) {
        zCBuffer buffer;
        buffer.Write(text.data(), static_cast<std::uint32_t>(text.size()));
        // Writing left the position at the end; the reader has to start at the first byte.
        buffer.SetPos(0);
        zCArchiver* r = zarcFactory.CreateArchiverRead(&buffer);
        if (!r) return nullptr;
        zCObject* obj = r->ReadObject("mob");
        // The reader works on the local buffer, so it is closed and released before the function
        // returns. The object read outlives both and belongs to the caller.
        r->Close();
        r->Release();
        return obj;
    }
    static oCMobContainer* Read(const std::string& text) {
        zCObject* obj = ReadObject(text);
        auto* chest = dynamic_cast<oCMobContainer*>(obj);
        // An object of another class is released here, since the caller gets null and could no
        // longer do it.
        if (!chest && obj) obj->Release();
        return chest;
    }
    // "INSTANCE:amount" of each listed item, in list order.
    static std::vector<std::string> Contents(oCMobContainer* chest) {
        std::vector<std::string> out;
        for (auto* c = chest->containList.GetFirstNode(); c; c = c->next)
            out.push_back(c->data->GetInstanceName().ToStdString() + ":" + std::to_string(c->data->amount));
        return out;
    }
};

// Items go in at the front, so the text's last entry is listed first. A missing number, 0 and -4
// all become 1. An unknown name or a number too large for an int drops its entry with one warning,
// and the other entries are still made.
TEST_F(Chest, ItsContentsTextGivesItemsNewestFirstAndSkipsUnknownNames) {
    struct Case {
        const char* text;
        std::vector<std::string> items;
        int warnings;
    } const cases[] = {
        {"ITFO_APPLE:3,ITMI_GOLD", {"ITMI_GOLD:1", "ITFO_APPLE:3"}, 0},
        {"ItFo_Apple:0", {"ITFO_APPLE:1"}, 0},
        {" ITFO_APPLE : -4 , NOTHING, ITMI_GOLD:12", {"ITMI_GOLD:12", "ITFO_APPLE:1"}, 1},
        {"ITMI_GOLD:99999999999", {}, 1},
        {"", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        lines.clear();
        auto* chest = new oCMobContainer;
        chest->CreateContents(c.text);
        EXPECT_EQ(Contents(chest), c.items);
        EXPECT_EQ(Count("B: MOBCONTAINER:"), c.warnings);
        int gold = 0;
        // The prefix has ten characters, so for "ITMI_GOLD:12" the text from position 10 is "12".
        // This works out the expected amount from the same table.
        for (const std::string& s : c.items)
            if (s.rfind("ITMI_GOLD:", 0) == 0) gold += std::stoi(s.substr(10));
        // IsIn answers with the amount held, not with a yes or no, and with 0 when there is none.
        EXPECT_EQ(chest->IsIn(parser.GetIndex(zSTRING("ITMI_GOLD"))), gold);
        chest->Release();
    }
}

TEST_F(Chest, ALevelFileFillsItFromTheTextAndASaveGameKeepsWhatIsLeft) {
    auto* chest = new oCMobContainer;
    chest->contains = "ITFO_APPLE:3,ITMI_GOLD:5";
    chest->SetLocked(1);
    chest->SetPickLockStr("lrl");
    const std::string level = Write(chest, 0);
    // The level form carries the contents only as text. The entry count is what marks a stored
    // item list.
    EXPECT_EQ(level.find("NumOfEntries"), std::string::npos);
    EXPECT_NE(level.find("locked=bool:-1"), std::string::npos) << "the signed one-bit form";
    oCMobContainer* fresh = Read(level);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(Contents(fresh), (std::vector<std::string>{"ITMI_GOLD:5", "ITFO_APPLE:3"}));
    EXPECT_TRUE(fresh->IsLocked());
    EXPECT_EQ(fresh->pickLockStr, zSTRING("LRL")) << "upper-cased on loading";
    // one apple taken: the save game stores the two entries as they are now
    oCItem* apple = fresh->containList.Get(1);
    // Splitting one apple off needs a new object in a game world. There is none here, so null
    // comes back and the stack keeps its 3, as the save below shows.
    oCItem* part = fresh->Remove(apple, 1);
    EXPECT_EQ(part, nullptr) << "without a game world no part can be made";
    // The gold leaves as a whole entry, which needs no new object. That brings the list from two
    // entries to the one counted in the save.
    fresh->Remove(fresh->containList.Get(0));
    const std::string save = Write(fresh, 1);
    EXPECT_NE(save.find("NumOfEntries=int:1"), std::string::npos);
    oCMobContainer* back = Read(save);
    ASSERT_NE(back, nullptr);
    // The contents text still names gold. Filling from it again on loading would bring back what
    // was taken out.
    EXPECT_EQ(Contents(back), (std::vector<std::string>{"ITFO_APPLE:3"})) << "not filled from the text again";
    back->Release();
    fresh->Release();
    chest->Release();

    // a door's combination is upper-cased as a chest's is; letters other than L and R are refused
    auto* door = new oCMobDoor;
    door->SetPickLockStr("rl");
    std::string text = Write(door, 0);
    auto* d = dynamic_cast<oCMobDoor*>(ReadObject(text));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->pickLockStr, zSTRING("RL"));
    d->Release();
    // Both texts are 21 characters long, so the edit changes the value and leaves the rest of the
    // archive where it was.
    text.replace(text.find("pickLockStr=string:rl"), 21, "pickLockStr=string:L9");
    d = dynamic_cast<oCMobDoor*>(ReadObject(text));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->pickLockStr.IsEmpty()) << "a combination that does not fit cannot be picked";
    d->Release();
    door->Release();
}

} // namespace

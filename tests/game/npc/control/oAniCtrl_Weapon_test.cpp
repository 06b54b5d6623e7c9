// Drawing, choosing and removing weapons on the fixture model: the weapon-change record through
// every phase, the goal poses each phase reports, missing animations, the walk words of the
// follow-up stands and the spell book's messages.
#include "tests/game/npc/control/control_fixture.h"

#include "game/items/oItem.h"
#include "tests/support/logcapture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace ctltest;
using C = oCAniCtrl_Human;

// A spell book that keeps its open and close requests.
class SpyBook : public oCMag_Book {
public:
    void Open(int removeSymbol) override { calls.push_back("open " + std::to_string(removeSymbol)); }
    void Close(int removeSymbol) override { calls.push_back("close " + std::to_string(removeSymbol)); }
    std::vector<std::string> calls;
};

struct Record {
    int weaponMode, wmodeLast, wmodeSelect, changeWeapon, actionMode;
    bool operator==(const Record&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Record& r) {
    return os << "{" << r.weaponMode << " " << r.wmodeLast << " " << r.wmodeSelect << " " << r.changeWeapon
              << " " << r.actionMode << "}";
}

struct WeaponTest : ControlTest {
    oCItem* sword = nullptr;
    SpyBook* book = nullptr;

    void SetUp() override {
        ControlTest::SetUp();
        Loops({"S_RUN", "S_WALK", "S_RUNL", "S_FIST", "S_FISTRUN", "S_FISTWALK", "S_1H", "S_1HRUN",
               "S_1HWALK", "S_MAG", "S_MAGRUN"});
        Transition("T_RUN_2_FIST", "S_FIST");
        Transition("T_FIST_2_FISTRUN", "S_FISTRUN");
        Transition("T_FISTRUN_2_FIST", "S_FIST");
        Transition("T_FIST_2_RUN", "S_RUN");
        Transition("T_FIST_2_1H", "S_1H");
        Transition("T_1H_2_FIST", "S_FIST");
        Transition("T_1H_2_MAG", "S_MAG");
        Transition("T_MAG_2_1H", "S_1H");
        Transition("T_MAG_2_FIST", "S_FIST");
        Transition("T_RUN_2_1H", "S_1H");
        Transition("T_1H_2_1HRUN", "S_1HRUN");
        Transition("T_1HRUN_2_1H", "S_1H");
        Transition("T_1H_2_RUN", "S_RUN");
        MakeCharacter();
        // the spell book's messages reach only a character in a world
        world = std::make_unique<zCWorld>();
        world->AddVob(npc);
        SetFrameTime(40);
    }
    void TearDown() override {
        if (npc && npc->GetHomeWorld()) world->RemoveVob(npc);
        if (sword) sword->Release();
        ControlTest::TearDown();
    }
    Record Now() const {
        return {ai->weaponMode, ai->wmodeLast, ai->wmodeSelect, ai->changeWeapon, ai->actionMode};
    }
    // A one-handed sword on the belt (the equipped melee weapon).
    void GiveSword() {
        sword = new oCItem;
        sword->flags = ITM_CAT_NF | 0x4000;
        npc->CreateInvSlot(zSTRING(NPC_NODE_SWORD));
        npc->PutInSlot(zSTRING(NPC_NODE_SWORD), sword, 1);
    }
    void GiveSpells() {
        npc->MakeSpellBook();
        delete npc->spellBook;
        npc->spellBook = book = new SpyBook;
        auto* rune = new oCItem;
        book->Register(rune, 1);
        rune->Release();
    }
    // What the draw and remove animations' weapon-mode tags do when the hand reaches the hip.
    void TagMode(int mode) { npc->SetWeaponMode2(mode); }
};

TEST_F(WeaponTest, TheWeaponChangeRecordFollowsDrawChooseAndRemove) {
    GiveSword();
    struct Step {
        const char* what;
        std::function<int()> call;
        int result;
        Record record;
        const char* settle; // the state it reaches after (null: none)
    };
    const std::vector<Step> steps = {
        {"construction", [] { return 1; }, 1, {0, 0, 0, 0, 0}, nullptr},
        {"draw fists", [&] { return ai->DrawWeapon1(NPC_WEAPON_FIST, 1, 0); }, 0, {2, 0, 1, 1, 7}, "S_FIST"},
        {"the hold pose is reached",
         [&] { return ai->DrawWeapon1(NPC_WEAPON_FIST, 1, 0); },
         1,
         {2, 0, 1, 1, 7},
         nullptr},
        {"choose the sword", [&] { return ai->ChooseNextWeapon2(1); }, 1, {2, 1, 3, 1, 7}, "S_1H"},
        {"draw into the stand",
         [&] {
             TagMode(NPC_WEAPON_1HS);
             return ai->DrawWeapon2();
         },
         0,
         {3, 3, 3, 1, 0},
         "S_1HRUN"},
        {"the stand is reached", [&] { return ai->DrawWeapon2(); }, 1, {3, 3, 3, 1, 0}, nullptr},
        {"remove into the hold pose", [&] { return ai->RemoveWeapon1(); }, 0, {2, 3, 3, 0, 7}, "S_1H"},
        {"remove into the empty-handed stand",
         [&] {
             TagMode(NPC_WEAPON_NONE);
             return ai->RemoveWeapon2();
         },
         0,
         {1, 3, 0, 0, 0},
         "S_RUN"},
        {"the stand is reached", [&] { return ai->RemoveWeapon2(); }, 1, {1, 3, 0, 0, 0}, nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(s.call(), s.result);
        EXPECT_EQ(Now(), s.record);
        if (s.settle) {
            Settle(s.settle);
            EXPECT_EQ(Layer1(), std::vector<std::string>{s.settle});
        }
    }
}

TEST_F(WeaponTest, AFirstPhaseWhoseStartDoesNotHoldStartsNothing) {
    EXPECT_FALSE(ai->DrawWeapon1(NPC_WEAPON_FIST, 1, 0));
    EXPECT_TRUE(Plays("T_RUN_2_FIST"));
    const Record started = Now();
    // while the transition plays the stand loop does not: a second call only reports
    Frame(40);
    ai->wmodeLast = 5;
    EXPECT_FALSE(ai->DrawWeapon1(NPC_WEAPON_1HS, 1, 0));
    EXPECT_EQ(ai->wmodeSelect, started.wmodeSelect);
    EXPECT_EQ(ai->wmodeLast, 5);
    // a character of guild 33 draws from any pose
    npc->trueGuild = 33;
    EXPECT_FALSE(ai->DrawWeapon1(NPC_WEAPON_FIST, 1, 0));
    EXPECT_EQ(ai->wmodeLast, 0) << "the phase started again";
}

TEST_F(WeaponTest, MissingTransitionsFinishThePhaseAndLeaveTheRecord) {
    struct Case {
        const char* what;
        int mode;         // the character's weapon mode before
        const char* pose; // what plays before
        std::function<int(C*)> call;
        const char* warning;
    };
    const Case cases[] = {
        {"no draw into magic", 0, "S_RUN", [](C* c) { return c->DrawWeapon1(NPC_WEAPON_MAG, 0, 0); },
         "C: draw weapon ani T_RUN_2_MAG not found!"},
        {"no choose from fists to magic", 1, "S_FIST",
         [](C* c) {
             c->wmodeSelect = NPC_WEAPON_FIST;
             return c->ChooseNextWeapon2(1);
         },
         "U: ANI: Weaponchoose-Ani not found : T_FIST_2_MAG"},
        {"no second draw phase of magic", 0, "S_MAG",
         [](C* c) {
             c->wmodeSelect = NPC_WEAPON_MAG;
             return c->DrawWeapon2();
         },
         "C: draw weapon2 ani T_MAG_2_MAGRUN not found!"},
        {"no remove of magic", NPC_WEAPON_MAG, "S_MAGRUN", [](C* c) { return c->RemoveWeapon1(); },
         "C: draw weapon2 ani T_MAGRUN_2_MAG not found!"},
    };
    GiveSpells();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TagMode(NPC_WEAPON_NONE);
        TagMode(c.mode);
        model->StartAni(zSTRING(c.pose), 0);
        Settle(c.pose);
        const Record before = Now();
        testsupport::LogCapture log;
        EXPECT_EQ(c.call(ai), 1);
        EXPECT_EQ(log.Count(c.warning), 1);
        Record after = Now();
        after.wmodeSelect = before.wmodeSelect;
        EXPECT_EQ(after, before);
    }
}

TEST_F(WeaponTest, TheSecondPhasesEndInTheStandOfTheWalkMode) {
    GiveSword();
    // drawing while walking ends in the walk's stand
    ai->wmodeSelect = NPC_WEAPON_1HS;
    model->StartAni(zSTRING("S_1H"), 0);
    TagMode(NPC_WEAPON_1HS);
    ai->walkMode = C::ANI_WALKMODE_WALK;
    ai->SetWalkMode(C::ANI_WALKMODE_WALK);
    ai->DrawWeapon2();
    Settle("S_1HWALK");
    EXPECT_EQ(Layer1(), std::vector<std::string>{"S_1HWALK"});
    EXPECT_TRUE(ai->DrawWeapon2());
    // removing while walking ends in the empty-handed walk stand
    ai->RemoveWeapon1();
    Settle("S_1H");
    TagMode(NPC_WEAPON_NONE);
    ai->SetWalkMode(C::ANI_WALKMODE_WALK);
    ai->RemoveWeapon2();
    Settle("S_WALK");
    EXPECT_EQ(Layer1(), std::vector<std::string>{"S_WALK"});
    EXPECT_TRUE(ai->RemoveWeapon2());
}

TEST_F(WeaponTest, MagicOpensAndClosesTheSpellBook) {
    GiveSword();
    GiveSpells();
    // from empty hands: opened with the caller's circle flag, even though no draw into magic exists
    EXPECT_EQ(ai->DrawWeapon1(NPC_WEAPON_MAG, 0, 0), 1);
    EXPECT_EQ(book->calls, std::vector<std::string>{"open 0"});
    book->calls.clear();
    // while armed, drawing sends nothing
    TagMode(NPC_WEAPON_1HS);
    model->StartAni(ai->_s_walk, 0);
    ai->DrawWeapon1(NPC_WEAPON_MAG, 0, 0);
    EXPECT_TRUE(book->calls.empty());
    // choosing into magic opens, out of it closes
    ai->wmodeSelect = NPC_WEAPON_1HS;
    model->StartAni(zSTRING("S_1H"), 0);
    Settle("S_1H");
    ASSERT_TRUE(ai->ChooseNextWeapon2(1));
    EXPECT_EQ(ai->wmodeSelect, NPC_WEAPON_MAG);
    EXPECT_EQ(book->calls, std::vector<std::string>{"open 1"});
    Settle("S_MAG");
    book->calls.clear();
    ASSERT_TRUE(ai->ChooseNextWeapon2(1));
    EXPECT_EQ(ai->wmodeSelect, NPC_WEAPON_FIST)
        << "past magic the search wraps to the fists: the sword is in the hand";
    EXPECT_EQ(book->calls, std::vector<std::string>{"close 1"});
}

} // namespace

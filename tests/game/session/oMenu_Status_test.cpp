// The status and log screens over the demo's menu scripts (and a sparse fixture menu for the
// missing items): items filled by name, talents that take no slot, the typed text handed on once
// when the screen ends, the session paused and the player's bars off while a screen runs, the
// log's four lists with their joined contents, and the keys that close or open inside the screens.
#include "game/shell/oGameStartup.h"
#include "engine/ui/zmenu_item_kinds.h"
#include "game/session/oGame.h"
#include "game/npc/oNpc.h"
#include "game/session/oMenu_Status.h"
#include "game/session/oViewStatusBar.h"
#include "tests/engine/ui/zMenu_fixture.h"

#include <string>
#include <vector>

namespace {

using menutest::K_A;
using menutest::K_B;
using menutest::K_C;
using menutest::K_DOWN;
using menutest::K_ESC;
using menutest::K_LEFT;
using menutest::K_RETURN;
using menutest::K_RIGHT;

// Keys these tests feed besides the shared ones above, in DirectInput's scan code numbering. They
// are unsigned short like the key lists that BindKey fills.
enum : unsigned short { K_S = 0x1F, K_END = 0xCF, K_J = 0x24 };

// The texts handed on by ended screens, in order of arrival. It stands outside the fixture because
// RecordResult is a free function with no fixture to write to; SetUp empties it.
std::vector<std::string> g_results;
void RecordResult(zSTRING text) {
    g_results.push_back(text.ToStdString());
}

// The demo's own status and log menus.
struct DemoScreens : menutest::MenuTest {
    // The whole hook table as it was before the test. TearDown puts it back, so RecordResult does
    // not stay installed for later tests.
    oTStartupHooks savedStartup;
    // One entry per menu frame that ran while a session existed. Tests assert that it is not empty
    // before looping over it, since a loop over no frames would pass without checking anything.
    std::vector<int> pausedInFrames;
    // The frame callbacks capture nothing, so they reach the running fixture through this pointer.
    // It is valid only between SetUp and TearDown.
    static DemoScreens* self;

    std::string Instances() const override {
        const std::string dir = "demo/data/scripts/system/menu/";
        return menutest::ReadSource(dir + "status.d") + menutest::ReadSource(dir + "log.d");
    }
    void SetUp() override {
        MenuTest::SetUp();
        self = this;
        // The copy must be taken before the handler is replaced, or TearDown would restore
        // RecordResult itself.
        savedStartup = oStartupHooks;
        oStartupHooks.handleResultString = &RecordResult;
        g_results.clear();
        // Samples the pause state from inside the screen's own loop, the one place where it can be
        // seen while Show has not yet returned. Frames without a session are skipped.
        zCMenu::FrameCallback = [] {
            if (ogame) self->pausedInFrames.push_back(ogame->IsPaused());
        };
    }
    void TearDown() override {
        oStartupHooks = savedStartup;
        self = nullptr;
        MenuTest::TearDown();
    }
    // Matches by substring, so a short part such as "not found" counts the message of whichever
    // item was missing.
    int Count(const std::string& part) const { return testsupport::CountContaining(lines, part); }
    // A missing item yields "<missing>" instead of a null access, so the comparison fails with a
    // readable value.
    static std::string Text(const char* item, int line = 0) {
        zCMenuItem* i = Item(item);
        return i ? i->GetText(line).ToStdString() : "<missing>";
    }
    void BindKey(unsigned short logical, unsigned short key) {
        zCArray<unsigned short> keys;
        keys.InsertEnd(key);
        zinput->Bind(logical, keys);
    }
};
DemoScreens* DemoScreens::self = nullptr;

// The skill texts are separated by "|" and skill picks one counting from 0: with
// "Untrained|Trained|Master", 1 stands for "Trained".
oSMenuInfoTalent Talent(const char* name, const char* skills, int skill, int value) {
    oSMenuInfoTalent t;
    t.name = name, t.skillTexts = skills, t.skill = skill, t.value = value;
    return t;
}

TEST_F(DemoScreens, StatusItemsAreFilledByNameInTheirOrder) {
    oCStatusScreen screen;
    oCMenu_Status* m = screen.menu;
    ASSERT_NE(m, nullptr);
    m->SetPlayerName("Keeper");
    m->SetGuild("");
    m->SetMagicalGuild("Circle");
    m->SetExperience(3, 1700, 3000);
    m->SetLearnPoints(12);
    // Rows go to numbered items in the order they are added: "life" comes fourth, so
    // MENU_ITEM_ATTRIBUTE_4 reads "31/40".
    const struct {
        const char* description;
        int value, maxValue;
    } attributes[] = {{"strong", 20, 20}, {"nimble", 15, 15}, {"mana", 4, 10}, {"life", 31, 40}};
    for (const auto& a : attributes) {
        oSMenuInfoAttribute row;
        row.description = a.description, row.value = a.value, row.maxValue = a.maxValue;
        m->AddAttribute(row);
    }
    // A protection of 0 still takes its place: 5, 0, 12, 3 fill the items 1 to 4, which is why
    // item 3 is expected to read "12".
    for (int p : {5, 0, 12, 3}) {
        oSMenuInfoArmor row;
        row.value = p;
        m->AddArmor(row);
    }
    m->AddTalent(Talent("One-handed", "Untrained|Trained|Master", 1, 40));
    m->AddTalent(Talent("unused", "|", 0, 0)); // takes no slot
    m->AddTalent(Talent("Sneaking", "Untrained|Trained", 1, -1));
    m->AddTalent(Talent("Acrobatics", "Untrained|Trained", 0, 0));
    // A marker set after the talents were added and before the display is prepared: InitForDisplay
    // must leave it, because the second counted talent, "Sneaking", has the value -1.
    Item("MENU_ITEM_TALENT_2")->SetText("script", 0, 0);
    m->InitForDisplay();

    // The blank fourth title shows that four added talents filled only three places.
    const struct {
        const char* item;
        const char* text;
    } expected[] = {
        {"MENU_ITEM_PLAYERNAME", "Keeper"},
        {"MENU_ITEM_PLAYERGUILD", "Without guild"}, // an empty guild shows the second script line
        {"MENU_ITEM_PLAYER_MAGICALGUILD", "Circle"},
        {"MENU_ITEM_LEVEL", "3"},
        {"MENU_ITEM_EXP", "1700"},
        {"MENU_ITEM_LEVEL_NEXT", "3000"},
        {"MENU_ITEM_LEARN", "12"},
        {"MENU_ITEM_ATTRIBUTE_1", "20/20"},
        {"MENU_ITEM_ATTRIBUTE_3", "4/10"},
        {"MENU_ITEM_ATTRIBUTE_4", "31/40"},
        {"MENU_ITEM_ATTRIBUTE_4_TITLE", "Hit points"}, // the caption stays the script's
        {"MENU_ITEM_ARMOR_1", "5"},
        {"MENU_ITEM_ARMOR_3", "12"},
        {"MENU_ITEM_TALENT_1_TITLE", "One-handed"},
        {"MENU_ITEM_TALENT_1_SKILL", "Trained"},
        {"MENU_ITEM_TALENT_1", "40%"},
        {"MENU_ITEM_TALENT_2_TITLE", "Sneaking"},
        {"MENU_ITEM_TALENT_2_SKILL", ""},
        {"MENU_ITEM_TALENT_2", "script"}, // a negative value leaves the percentage alone
        {"MENU_ITEM_TALENT_3_TITLE", "Acrobatics"},
        {"MENU_ITEM_TALENT_3_SKILL", "Untrained"},
        {"MENU_ITEM_TALENT_3", "0%"},
        {"MENU_ITEM_TALENT_4_TITLE", ""},
    };
    for (const auto& e : expected)
        EXPECT_EQ(Text(e.item), e.text) << e.item;
    // The attribute's description does not replace the caption; it is kept in the title item's
    // first extra string.
    EXPECT_EQ(Item("MENU_ITEM_ATTRIBUTE_2_TITLE")->script.extraStrings[0].ToStdString(), "nimble");
    EXPECT_EQ(Count("not found"), 0);
}

TEST_F(DemoScreens, TypedTextReachesTheHandlerOnceWhenTheScreenEnds) {
    BindKey(GAME_SCREEN_STATUS, K_B);
    // END must neither type a character nor close the screen: the C fed after it still arrives, so
    // the text is "asc". B, bound to the status key, closes and is not typed.
    BindKey(GAME_END, K_END);
    {
        // The session is declared first and so outlives the screen. The handler runs when the
        // screen object is destroyed at the end of this block, not when Show returns.
        oCGame game;
        oCStatusScreen screen;
        Keys({K_A, K_S, K_END, K_C, K_B}); // the status key closes like escape
        screen.Show();
        EXPECT_TRUE(g_results.empty()) << "nothing before the screen ends";
        EXPECT_EQ(oCStatusScreen::GetTypedText().ToStdString(), "asc");
        ASSERT_FALSE(pausedInFrames.empty());
        for (int p : pausedInFrames)
            EXPECT_EQ(p, 1) << "the session is paused while the screen runs";
        // The screen object still exists here, so it is the end of Show that lifts the pause, not
        // the destructor.
        EXPECT_EQ(game.IsPaused(), 0);
    }
    EXPECT_EQ(g_results, std::vector<std::string>{"asc"});
    {
        // Nothing is typed this time, yet the handler is still called, with an empty text. No
        // session is declared here either, the case that the frame callback's check of ogame
        // covers.
        oCStatusScreen second;
        Keys({K_ESC});
        second.Show();
    }
    EXPECT_EQ(g_results, (std::vector<std::string>{"asc", ""})) << "each screen starts empty";
    oStartupHooks.handleResultString = oTStartupHooks{}.handleResultString;
    { oCStatusScreen dropped; }
    EXPECT_EQ(g_results.size(), 2u) << "no handler: the text is dropped";
}

// Topics built for the test; each topic owns its entries.
struct Topics {
    // Owns the topics and keeps them in the order of adding, so a test can reach one by index; the
    // list below only links them.
    std::vector<oCLogTopic*> topics;
    zCList<oCLogTopic> list;
    // The tests pin the sorting. In section 0, status 1 goes to the current missions, 2 to the old
    // and 3 to the failed ones, while 4 is listed nowhere. Section 1 goes to the notes with status
    // 1 and 3 alike, and section 2 nowhere.
    oCLogTopic* Add(const char* name, int section, int status, std::initializer_list<const char*> texts) {
        auto* t = new oCLogTopic(name, section);
        t->m_enuStatus = status;
        for (const char* text : texts)
            t->m_lstEntries.InsertLast(new oCLogEntry(text));
        topics.push_back(t);
        list.InsertLast(t);
        return t;
    }
    ~Topics() {
        // The links go first, while the topics they point to still exist; then each topic is
        // deleted once through the vector.
        list.DeleteList();
        for (oCLogTopic* t : topics)
            delete t;
    }
};

// Gives each list row as "title=content". An existing but empty list gives an empty vector, which
// differs from the "<missing>" of an absent item or one that is no list.
std::vector<std::string> Titles(const char* listName) {
    std::vector<std::string> out;
    zCMenuItem* item = zCMenuItem::GetByName(listName);
    // The lookup's reference is given back at once. The pointer is still used below, so the item
    // must have another owner, here the menu of the screen the test keeps alive.
    if (item) item->Release();
    auto* list = dynamic_cast<zCMenuItemList*>(item);
    if (!list) return {"<missing>"};
    for (const zTMenuItemListElement& e : list->entries)
        out.push_back(e.title.ToStdString() + "=" + e.content.ToStdString());
    return out;
}

TEST_F(DemoScreens, LogTopicsLandInTheirListsWithTheirJoinedText) {
    oCLogScreen screen;
    Topics first;
    // This topic would land in the current missions. The exact comparison below fails if the
    // second SetLogTopics adds to the lists instead of replacing their content.
    first.Add("stale", 0, 1, {"old"});
    screen.menu->SetLogTopics(first.list);
    Topics t;
    t.Add("Wolves", 0, 1, {"Kill them."});
    t.Add("Letter", 0, 2, {"A", "B"});
    t.Add("Bridge", 0, 3, {});
    t.Add("Odd", 0, 4, {"never listed"});
    t.Add("Herbs", 1, 3, {"by the river", "and the hill"});
    t.Add("Elsewhere", 2, 1, {"never listed"});
    t.topics[0]->m_lstEntries.InsertLast(nullptr); // a missing entry adds only its separator
    screen.menu->SetLogTopics(t.list);
    EXPECT_EQ(Titles("MENU_ITEM_LIST_MISSIONS_ACT"), std::vector<std::string>{"Wolves=Kill them.\n---\n"});
    // The separator stands between entries, not after the last: "A" and "B" give "A\n---\nB". A
    // topic without entries, like "Bridge", gives a bare "---" with no line breaks.
    EXPECT_EQ(Titles("MENU_ITEM_LIST_MISSIONS_OLD"), std::vector<std::string>{"Letter=A\n---\nB"});
    EXPECT_EQ(Titles("MENU_ITEM_LIST_MISSIONS_FAILED"), std::vector<std::string>{"Bridge=---"});
    EXPECT_EQ(Titles("MENU_ITEM_LIST_LOG"),
              std::vector<std::string>{"Herbs=by the river\n---\nand the hill"});
    auto* list = dynamic_cast<zCMenuItemList*>(Item("MENU_ITEM_LIST_LOG"));
    // The row carries the item in which its text opens.
    EXPECT_EQ(list->entries[0].viewer, Item("MENU_ITEM_CONTENT_VIEWER"));
    screen.menu->SetDayTime("3.", "14:05");
    EXPECT_EQ(Text("MENU_ITEM_DAY"), "3.");
    EXPECT_EQ(Text("MENU_ITEM_TIME"), "14:05");
}

TEST_F(DemoScreens, TheLogRunsPausedItsEntriesShowTheirListsAndItsKeyCloses) {
    BindKey(GAME_SCREEN_LOG, K_J);
    oCGame game;
    oCLogScreen screen;
    Topics t;
    t.Add("Wolves", 0, 1, {"Kill them."});
    t.Add("Herbs", 1, 1, {"by the river"});
    screen.menu->SetLogTopics(t.list);
    // each frame: which of the four lists stands in the window
    static std::vector<std::string> shown;
    // The vector is static so that the callback can reach it without a capture; a repeated run in
    // the same process would otherwise find the old frames.
    shown.clear();
    // Replaces the callback from SetUp, so it must record the pause state as well.
    zCMenu::FrameCallback = [] {
        if (ogame) self->pausedInFrames.push_back(ogame->IsPaused());
        std::string now;
        // A list with a parent stands in the window. Two at once would be joined as "A+B", which
        // matches none of the expected names.
        for (const char* l : {"MENU_ITEM_LIST_MISSIONS_ACT", "MENU_ITEM_LIST_MISSIONS_OLD",
                              "MENU_ITEM_LIST_MISSIONS_FAILED", "MENU_ITEM_LIST_LOG"})
            if (Item(l)->parent) now += std::string(now.empty() ? "" : "+") + l;
        // Only changes are kept, so the result does not depend on how many frames a list stays.
        if (shown.empty() || shown.back() != now) shown.push_back(now);
    };
    // down to the notes, RIGHT opens their list (RETURN there shows the topic, ESCAPE leaves the
    // viewer, LEFT the list), the log key closes the screen
    Keys({K_C, K_DOWN, K_DOWN, K_DOWN, K_RIGHT, K_RETURN, K_ESC, K_LEFT, K_J});
    screen.Show();
    EXPECT_EQ(game.IsPaused(), 0);
    ASSERT_FALSE(pausedInFrames.empty());
    for (int p : pausedInFrames)
        EXPECT_EQ(p, 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"MENU_ITEM_LIST_MISSIONS_ACT", "MENU_ITEM_LIST_MISSIONS_OLD",
                                               "MENU_ITEM_LIST_MISSIONS_FAILED", "MENU_ITEM_LIST_LOG"}))
        << "one list at a time, the highlighted entry's";
    // The viewer keeps its text after closing, so what RETURN opened can still be read here.
    auto* viewer = dynamic_cast<zCMenuItemText*>(Item("MENU_ITEM_CONTENT_VIEWER"));
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->fullText.ToStdString(), "by the river") << "the notes' topic was shown";
    // The command names an existing list, but its first word is not one the log handles, so it
    // reports 0.
    EXPECT_EQ(screen.menu->ExecCommand("OTHER MENU_ITEM_LIST_LOG"), 0);
}

// Every press of ESCAPE shows a change: the open topic closes, and from its list the journal
// closes; only LEFT and RIGHT step back from a list to the entries.
TEST_F(DemoScreens, EscapeInTheLogsListClosesTheLog) {
    // Each case feeds exactly the keys needed to close the log. With a topic open, the first
    // ESCAPE closes the topic and the second the log, hence two at the end.
    const struct {
        const char* what;
        std::vector<unsigned short> keys;
    } cases[] = {
        {"in the list", {K_RETURN, K_ESC}},
        {"with a topic open", {K_RETURN, K_RETURN, K_ESC, K_ESC}},
        {"back from the list by LEFT", {K_RETURN, K_LEFT, K_ESC}},
        {"after a topic, back by RIGHT", {K_RETURN, K_RETURN, K_ESC, K_RIGHT, K_ESC}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        oCGame game;
        oCLogScreen screen;
        Topics t;
        t.Add("Wolves", 0, 1, {"Kill them."});
        screen.menu->SetLogTopics(t.list);
        // The feed is loaded directly from the case's vector, and its idle count starts again from
        // 0 for every case.
        feed.keys.assign(c.keys.begin(), c.keys.end());
        feed.idle = 0;
        screen.Show();
        EXPECT_FALSE(feed.exhausted) << "the journal waited for another ESCAPE";
        EXPECT_TRUE(feed.keys.empty()) << "the journal closed before its keys were used";
        // Left set, the flag would make the following cases fail too.
        feed.exhausted = false;
    }
}

// The status and journal screens draw the screen view, where the player's bars of the last game
// frame still stood: no bar shows while either is open, and the display is as it was after it.
TEST_F(DemoScreens, NoBarShowsWhileTheStatusOrTheJournalIsOpen) {
    // These functions build and run a whole screen themselves, so the test holds no screen object
    // and can look only from the frame callback.
    const struct {
        const char* what;
        void (*show)();
    } screens[] = {
        {"status", [] { oShowStatusScreen(oTNpcStatusInfo{}); }},
        {"journal", [] { oShowLogScreen("1.", "8:00"); }},
    };
    // Static for the captureless callback; it points to the session of the current turn and is
    // cleared before that session ends.
    static oCGame* game = nullptr;
    static std::vector<std::string> barsInFrames;
    for (const auto& s : screens)
        for (int display : {1, 0}) {
            SCOPED_TRACE(testing::Message() << s.what << ", display " << display);
            oCGame session;
            game = &session;
            session.CreateStatusBars();
            session.SetShowPlayerStatus(display);
            // as the last frame of play leaves them
            for (oCViewStatusBar* bar : {session.hpBar, session.manaBar, session.focusBar})
                screen->InsertItem(bar);
            barsInFrames.clear();
            zCMenu::FrameCallback = [] {
                std::string shown;
                for (zCView* child : Children(*screen))
                    for (oCViewStatusBar* bar : {game->hpBar, game->swimBar, game->manaBar, game->focusBar})
                        if (child == bar) shown += bar == game->hpBar ? "health " : "bar ";
                // One string per frame, naming the bars found on the screen; an empty string means
                // none.
                barsInFrames.push_back(shown);
            };
            Keys({K_ESC});
            s.show();
            ASSERT_FALSE(barsInFrames.empty());
            for (const std::string& shown : barsInFrames)
                EXPECT_EQ(shown, "") << "a bar drawn over the screen";
            EXPECT_EQ(session.GetShowPlayerStatus(), display) << "the display as before";
            // The bars belong to this turn's session while the screen view outlives it, so they
            // are taken off before the session ends.
            for (oCViewStatusBar* bar : {session.hpBar, session.manaBar, session.focusBar})
                screen->RemoveItem(bar);
            game = nullptr;
        }
}

// A menu that lacks most of the named items.
struct SparseScreens : menutest::MenuTest {
    int Count(const std::string& part) const { return testsupport::CountContaining(lines, part); }
    std::string Instances() const override {
        // Talent 1 has only its title and talent 2 only its percentage, so each shows a different
        // half missing. Texts of "x" are there to be overwritten, "kept" to survive.
        return R"(
instance MENU_STATUS (C_MENU) {
    items[0] = "MENU_ITEM_EXP";
    items[1] = "MENU_ITEM_TALENT_1_TITLE";
    items[2] = "MENU_ITEM_TALENT_2";
};
instance MENU_ITEM_EXP (C_MENU_LABEL) { text[0] = "x"; };
instance MENU_ITEM_TALENT_1_TITLE (C_MENU_LABEL) { text[0] = "x"; };
instance MENU_ITEM_TALENT_2 (C_MENU_LABEL) { text[0] = "kept"; };
instance MENU_LOG (C_MENU) {
    items[0] = "MENU_ITEM_LIST_MISSIONS_OLD";
};
instance MENU_ITEM_LIST_MISSIONS_OLD (C_MENU_ITEM) { kind = ITEM_LIST; };
)";
    }
};

TEST_F(SparseScreens, MissingItemsAreSkippedAndOnlyTheirFaultsAreLogged) {
    oCStatusScreen screen;
    // Level 1 and next level 3 have no item and are logged, while the experience 2 in between must
    // still be written.
    screen.menu->SetExperience(1, 2, 3);
    EXPECT_EQ(Count("B: STAT: Menuitem MENU_ITEM_LEVEL not found"), 1);
    EXPECT_EQ(Count("B: STAT: Menuitem MENU_ITEM_EXP not found"), 0);
    EXPECT_EQ(Count("B: STAT: Menuitem MENU_ITEM_LEVEL_NEXT not found"), 1);
    EXPECT_EQ(Item("MENU_ITEM_EXP")->GetText(0).ToStdString(), "2") << "the others are still set";
    screen.menu->SetPlayerName("x");
    screen.menu->SetLearnPoints(4);
    EXPECT_EQ(Count("not found"), 2) << "only the experience items log";
    // a talent whose title item is missing still takes its slot
    screen.menu->AddTalent(Talent("first", "a|b", 1, 10));
    // Goes to place 2, where the percentage item exists but the title does not: it stays "kept"
    // instead of turning to "20%".
    screen.menu->AddTalent(Talent("second", "a|b", 1, 20));
    screen.menu->InitForDisplay();
    EXPECT_EQ(Item("MENU_ITEM_TALENT_1_TITLE")->GetText(0).ToStdString(), "first");
    EXPECT_EQ(Item("MENU_ITEM_TALENT_2")->GetText(0).ToStdString(), "kept") << "no title item: nothing set";

    oCLogScreen log;
    // Even with no topics to list, the missing mission lists are reported.
    zCList<oCLogTopic> none;
    log.menu->SetLogTopics(none);
    for (const char* missing : {"MENU_ITEM_LIST_MISSIONS_ACT", "MENU_ITEM_LIST_MISSIONS_FAILED"})
        EXPECT_EQ(Count(std::string("B: MEN: Menuitem \"") + missing + "\" missing for Log-Screen!"), 1)
            << missing;
    EXPECT_EQ(Count("MENU_ITEM_LIST_LOG\" missing"), 0) << "the notes list is skipped quietly";
    // the screen's opening looks up all five and names each one missing
    Keys({K_ESC});
    log.Show();
    EXPECT_EQ(Count("MEN: Menuitem \"MENU_ITEM_LIST_LOG\" missing for Log-Screen!"), 1);
    EXPECT_EQ(Count("MEN: Menuitem \"MENU_ITEM_CONTENT_VIEWER\" missing for Log-Screen!"), 1);
    EXPECT_EQ(Count("MENU_ITEM_LIST_MISSIONS_OLD\" missing"), 0);
    // Two messages came from SetLogTopics and four from the opening: of the five items looked up,
    // only the list of old missions exists.
    EXPECT_EQ(Count("missing for Log-Screen!"), 6);
}

} // namespace

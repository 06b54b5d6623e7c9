// Menus and menu items from a menu script: registry and reference counts, fonts, texts and
// geometry; scripted runs on injected keys through every selection action and item kind.
#include <gtest/gtest.h>

#include "engine/sound/base/zMusic.h"
#include "engine/ui/zFonts.h"
#include "tests/engine/ui/zMenu_fixture.h"

namespace {

using namespace menutest;

// The tests count key presses over these menus, so the order of the items and their flags is part
// of what is tested: a new selectable item in the middle shifts the key scripts. The raw string
// leaves \n in T_HI_FONT as two characters, which the menu code has to turn into a line break
// itself. T_CAPTION skips text[1] and T_SHARES skips two item slots on purpose, to show how gaps
// are treated.
const char* const kInstances = R"(
var int eventCount;
func int CountEvent() { eventCount += 1; return 0; };
func int EndByEvent() { return 1; };

prototype C_T (C_MENU_ITEM) {
    font = MENU_FONT;
    kind = ITEM_TEXT;
    width = 4000;
    height = 600;
    flags = IT_SELECTABLE;
};

instance T_PLAIN (C_MENU) {
    items[0] = "T_CAPTION";
    items[1] = "T_CLOSE";
    items[2] = "T_INGAME";
    items[3] = "T_CONSOLE";
    items[4] = "T_COMMAND";
    items[5] = "T_CLOSE_NEWGAME";
    flags = MENU_INFO_LINE;
};
instance T_CAPTION (C_MENU_LABEL) { text[0] = "Caption"; text[2] = "third"; };
instance T_CLOSE (C_T) { text[0] = "Close"; text[1] = "closes"; actions[0] = SEL_CLOSE; actionArgs[0] = "B_WORD"; };
instance T_INGAME (C_T) { text[0] = "In game"; flags = IT_SELECTABLE | IT_IN_GAME; };
instance T_CONSOLE (C_T) { text[0] = "Console"; actions[0] = SEL_CONSOLE; actionArgs[0] = "zerr status|hello world|"; actions[1] = SEL_BACK; };
instance T_COMMAND (C_T) { text[0] = "Command"; actions[0] = SEL_COMMAND; actionArgs[0] = "bind up"; actions[1] = SEL_BACK; };
instance T_CLOSE_NEWGAME (C_T) { text[0] = "New"; actions[0] = SEL_CLOSE; actionArgs[0] = "NEW_GAME"; };

instance T_SHARES (C_MENU) { items[0] = "T_CLOSE"; items[3] = "T_HI_FONT"; };
instance T_HI_FONT (C_T) { font = "font_menu_hi.tga"; text[0] = "X\nY<hr>Z"; };
instance T_EMPTY (C_MENU) { items[0] = "T_CAPTION"; };
instance T_BAD_KIND (C_MENU_ITEM) { kind = 4; };
instance T_NOT_A_MENU (C_MENU_ITEM) { kind = ITEM_TEXT; };

instance T_GEOM (C_MENU) { x = 1000; y = 500; width = 4096; height = 4096; };
instance T_GEOM_640 (C_MENU) { x = 1000; y = 500; width = 4096; height = 4096; flags = MENU_640X480; };
instance T_GEOM_CENTRED (C_MENU) { x = 1000; y = 500; width = 4096; height = 4096; flags = MENU_CENTRED; };
instance T_GEOM_BOTH (C_MENU) { x = 1000; y = 500; width = 4096; height = 4096; flags = MENU_640X480 | MENU_CENTRED; };

instance T_PARENT (C_MENU) { items[0] = "T_OPEN_CHILD"; items[1] = "T_OPEN_HIDING"; };
instance T_OPEN_CHILD (C_T) { text[0] = "child"; actions[0] = SEL_START_MENU; actionArgs[0] = "T_CHILD"; };
instance T_OPEN_HIDING (C_T) { text[0] = "hiding"; actions[0] = SEL_START_MENU; actionArgs[0] = "T_CHILD_HIDING"; };
instance T_CHILD (C_MENU) { items[0] = "T_CHILD_CLOSE"; items[1] = "T_CHILD_BACK"; };
instance T_CHILD_HIDING (C_MENU) { items[0] = "T_CHILD_CLOSE"; items[1] = "T_CHILD_BACK"; flags = MENU_HIDE_CALLER; };
instance T_CHILD_CLOSE (C_T) { text[0] = "done"; actions[0] = SEL_CLOSE; actionArgs[0] = "CHILD_DONE"; };
instance T_CHILD_BACK (C_T) { text[0] = "back"; actions[0] = SEL_BACK; };

instance T_VALUES (C_MENU) {
    items[0] = "T_SLIDER_LABEL";
    items[1] = "T_SLIDER";
    items[2] = "T_SLIDER0";
    items[3] = "T_CHOICE";
    items[4] = "T_TITLED";
    items[5] = "T_BUTTON";
    items[6] = "T_INPUT";
    items[7] = "T_LIST";
    items[8] = "T_VIEWER";
    items[9] = "T_QUALITY";
};
instance T_SLIDER_LABEL (C_T) { text[0] = "slider"; flags = IT_SELECTABLE | IT_ARROWS_TO_NEXT; };
instance T_SLIDER (C_T) { kind = ITEM_SLIDER; userFloat[0] = 10.0; optionSection = "TEST"; optionKey = "slider"; flags = 0; };
instance T_SLIDER0 (C_T) { kind = ITEM_SLIDER; optionSection = "TEST"; optionKey = "slider0"; };
instance T_CHOICE (C_T) { kind = ITEM_CHOICE; text[0] = "a|b|c"; optionSection = "TEST"; optionKey = "choice"; };
instance T_TITLED (C_T) { kind = ITEM_CHOICE; text[0] = "title#x|y"; optionSection = "TEST"; optionKey = "titled"; };
instance T_BUTTON (C_T) {
    kind = ITEM_BUTTON; picture = "on.tga"; userString[0] = "off.tga"; optionSection = "TEST"; optionKey = "button";
    actions[0] = SEL_START_ITEM; actionArgs[0] = "T_BUTTON";
};
instance T_INPUT (C_T) {
    kind = ITEM_INPUT; text[0] = "---"; optionSection = "TEST"; optionKey = "name";
    actions[0] = SEL_START_ITEM; actionArgs[0] = "T_INPUT"; actions[1] = SEL_CLOSE; actionArgs[1] = "TYPED";
};
instance T_LIST (C_T) { kind = ITEM_LIST; height = 4000; actions[0] = SEL_START_ITEM; actionArgs[0] = "T_LIST"; };
instance T_VIEWER (C_T) { kind = ITEM_TEXT; flags = IT_MULTILINE; y = 4000; height = 3000; };
instance T_QUALITY (C_T) { kind = ITEM_CHOICE; text[0] = "lo|hi"; optionSection = "TEST"; optionKey = "quality"; flags = IT_SELECTABLE | IT_QUALITY_OPTION; };

instance T_TEMP (C_T) { kind = ITEM_CHOICE; text[0] = "lo|hi"; optionSection = "TEST"; optionKey = "temp"; flags = IT_SELECTABLE | IT_QUALITY_OPTION | IT_TEMP_OPTION; };
instance T_ALTERNATIVES (C_T) { text[0] = "one|two|three"; };

instance T_PAGES (C_MENU) { items[0] = "T_BLOCK"; };
instance T_BLOCK (C_T) { flags = IT_SELECTABLE | IT_MULTILINE; width = 8000; height = 4000; marginY = 200; };
instance T_OPTIONAL (C_MENU) { items[0] = "T_HIDE_ME"; items[1] = "T_EXTRA"; items[2] = "T_CHILD_BACK"; };
instance T_HIDE_ME (C_T) { text[0] = "hidden"; hideSection = "TEST"; hideKey = "hide"; hideValue = 1; };
instance T_EXTRA (C_T) { text[0] = "extra"; flags = IT_SELECTABLE | 16384; };

instance T_MUSIC (C_MENU) { items[0] = "T_CLOSE"; music = "SYS_MENU"; };

instance T_EVENTS (C_MENU) { items[0] = "T_EVENT_ITEM"; items[1] = "T_EVENT_END"; timerMs = 120; };
instance T_EVENT_ITEM (C_T) { text[0] = "counts"; events[1] = CountEvent; events[7] = CountEvent; };
instance T_EVENT_END (C_T) { text[0] = "ends"; events[1] = EndByEvent; };
)";

class Menus : public MenuTest {
protected:
    std::string Instances() const override { return kInstances; }
    // Reads a global of the menu script through the parser that the menus themselves use, so it
    // sees what the event functions have changed during a run.
    int ScriptInt(const char* name) {
        zCParser* p = zCMenu::GetParser();
        return p->GetInt(p->GetIndex(name), 0);
    }
};

// A menu that shows its protected screen steps and records its command hook.
struct OpenMenu : zCMenu {
    explicit OpenMenu(const char* n) : zCMenu(zSTRING(n)) {}
    using zCMenu::ScreenDone;
    using zCMenu::ScreenInit;
    using zCMenu::UpdateWindowGeometry;
    // Answers 1 and keeps the command as it came. The plain zCMenu answers 0 to the same call.
    int ExecCommand(const zSTRING& command) override {
        commands.push_back(command.ToStdString());
        return 1;
    }
    std::vector<std::string> commands;
};

// ---- registry, fonts, texts --------------------------------------------------------------------

TEST_F(Menus, ItemsAreSharedByNameWithOneReferencePerHolder) {
    // The three spellings of the name lead to one object, since the lookup does not heed upper and
    // lower case.
    zCMenu* plain = zCMenu::Create("t_plain");
    EXPECT_EQ(zCMenu::Create("T_PLAIN"), plain);
    EXPECT_EQ(zCMenu::GetByName("T_plain"), plain);
    EXPECT_EQ(plain->GetNumItems(), 6);
    zCMenuItem* close = plain->GetItem(1);
    EXPECT_EQ(close->GetRefCount(), 2); // the registry and the menu
    // T_SHARES names T_CLOSE as well, so it takes the registered item instead of making a second
    // one, and the count goes from 2 to 3.
    zCMenu* shares = zCMenu::Create("T_SHARES");
    ASSERT_EQ(shares->GetNumItems(), 2); // empty slots leave no entry
    EXPECT_EQ(shares->GetItem(0), close);
    EXPECT_EQ(close->GetRefCount(), 3);
    // Creating an item that exists adds a reference for the caller, who has to release it. Without
    // the release below, the count would not come back to 2.
    zCMenuItem* again = zCMenuItem::Create("t_close");
    EXPECT_EQ(again, close);
    EXPECT_EQ(close->GetRefCount(), 4);
    again->Release();
    // The last holder is gone, so the menu leaves the registry and gives up its reference to the
    // shared item.
    shares->Release();
    EXPECT_EQ(zCMenu::GetByName("T_SHARES"), nullptr);
    EXPECT_EQ(close->GetRefCount(), 2);
    EXPECT_EQ(zCMenuItem::Create(""), nullptr);
    plain->Release();
}

TEST_F(Menus, FontsHaveTheirHighlightTwins) {
    zCMenu* m = zCMenu::Create("T_SHARES");
    zCMenuItem* plain = m->GetItem(0);
    zCMenuItem* hi = m->GetItem(1);
    ASSERT_TRUE(plain->fontNormal && plain->fontHighlight);
    EXPECT_EQ(plain->fontNormal->GetFontName().ToStdString(), "FONT_MENU.TGA");
    EXPECT_EQ(plain->fontHighlight->GetFontName().ToStdString(), "FONT_MENU_HI.TGA");
    // An active item shares the highlight font and a disabled one the normal font. The pointers
    // are compared, so these are the same font objects and not just equal names.
    EXPECT_EQ(plain->fontActive, plain->fontHighlight);
    EXPECT_EQ(plain->fontDisabled, plain->fontNormal);
    EXPECT_EQ(hi->fontNormal, hi->fontHighlight); // a name with "_hi" serves both
    m->Release();
}

TEST_F(Menus, TextLinesKeepGapsAndTurnMarksIntoLineBreaks) {
    zCMenu* m = zCMenu::Create("T_PLAIN");
    zCMenuItem* caption = m->GetItem(0);
    // Three lines for two texts: text[0] and text[2] are filled, and the gap between them stays as
    // an empty line so that the numbers still match the script. A number outside the lines reads
    // as empty text.
    ASSERT_EQ(caption->lines.GetNum(), 3);
    EXPECT_EQ(caption->GetText(1).ToStdString(), "");
    EXPECT_EQ(caption->GetText(2).ToStdString(), "third");
    EXPECT_EQ(caption->GetText(7).ToStdString(), "");
    EXPECT_EQ(caption->GetText(-1).ToStdString(), "");
    zCMenuItem* hi = zCMenuItem::Create("T_HI_FONT");
    // The mark <hr> becomes a line of its own, with a break before and after the three dashes.
    EXPECT_EQ(hi->GetText(0).ToStdString(), "X\nY\n---\nZ");
    hi->SetText("w", 4, 0);
    EXPECT_EQ(hi->lines.GetNum(), 5);
    hi->SetText("ignored", -1, 0);
    EXPECT_EQ(hi->lines.GetNum(), 5);
    hi->Release();
    m->Release();
}

TEST_F(Menus, TextAlternativesArePickedByNumber) {
    auto* item = dynamic_cast<zCMenuItemText*>(zCMenuItem::Create("T_ALTERNATIVES"));
    ASSERT_NE(item, nullptr);
    // The bars in the text put the item in this mode, in which SetText takes the number of an
    // alternative and not the text to show.
    EXPECT_EQ(item->textMode, 1);
    EXPECT_EQ(item->alternativeCount, 3);
    // The number counts from 0 and is held within 0 to 2: 7 gives the third word and -3 the first.
    // A text that is no number counts as 0.
    for (auto [text, shown] : std::vector<std::pair<const char*, const char*>>{
             {"1", "two"}, {"7", "three"}, {"-3", "one"}, {"none", "one"}, {"0", "one"}}) {
        item->SetText(text, 0, 0);
        EXPECT_EQ(item->GetText(0).ToStdString(), shown) << text;
    }
    item->Release();
}

TEST_F(Menus, UnknownNamesAndKindsAreRefused) {
    // An unknown menu name still gives a menu to the caller, but an empty one that is not
    // registered. It has to be released like any other.
    zCMenu* unknown = zCMenu::Create("T_NOWHERE");
    EXPECT_EQ(unknown->GetNumItems(), 0);
    EXPECT_EQ(zCMenu::GetByName("T_NOWHERE"), nullptr);
    EXPECT_TRUE(Logged("C: zmenu(zCMenu::SetByScript): Menu item unknown: T_NOWHERE"));
    // an item instance is not laid over a menu
    zCMenu* wrong = zCMenu::Create("T_NOT_A_MENU");
    EXPECT_EQ(wrong->GetNumItems(), 0);
    EXPECT_EQ(zCMenu::GetByName("T_NOT_A_MENU"), nullptr);
    wrong->Release();
    // escape leaves an empty menu
    Keys({K_RETURN, K_ESC});
    // RETURN finds no item to act on, so the menu goes on until ESCAPE ends it with 0.
    EXPECT_EQ(unknown->Run(), 0);
    unknown->Release();

    // Three item creations follow, and each gives a null pointer, where a wrong menu name above
    // gave an empty menu. Code that creates items has to check the result.
    expectedFatals = 3;
    EXPECT_EQ(zCMenuItem::Create("T_BAD_KIND"), nullptr);
    EXPECT_TRUE(Logged("C: zmenu_item(zCMenuItem::Create): Illegal item type: 4"));
    EXPECT_EQ(zCMenuItem::Create("T_NOWHERE"), nullptr);
    EXPECT_TRUE(Logged("C: zmenu_item(zCMenuItem::Create): MenuItem not known: T_NOWHERE"));
    EXPECT_EQ(zCMenuItem::Create("T_PLAIN"), nullptr); // a menu instance is no item
}

// ---- geometry --------------------------------------------------------------------------------------

TEST_F(Menus, WindowGeometryFollowsTheFlags) {
    // The fixture has already made a screen of 800 by 600, so that one goes first. The new size is
    // twice 640 by 480 in both directions, which lets the expected numbers for MENU_640X480 come
    // out as exact halves.
    delete screen;
    screen = nullptr;
    MakeScreen(1280, 960);
    struct Case {
        const char* menu;
        int x, y, w, h;
    };
    // The screen is 8192 units wide and high. MENU_640X480 halves position and size here: 1000
    // becomes 500 and 4096 becomes 2048. MENU_CENTRED drops the script's position and takes half
    // of what is left over: (8192 - 4096) / 2 = 2048. With both flags the size is halved first, so
    // the position is (8192 - 2048) / 2 = 3072.
    for (const Case& c :
         {Case{"T_GEOM", 1000, 500, 4096, 4096}, Case{"T_GEOM_640", 500, 250, 2048, 2048},
          Case{"T_GEOM_CENTRED", 2048, 2048, 4096, 4096}, Case{"T_GEOM_BOTH", 3072, 3072, 2048, 2048}}) {
        OpenMenu m(c.menu);
        m.ScreenInit();
        ASSERT_NE(m.menuWindow, nullptr);
        EXPECT_EQ(m.windowXNow, c.x) << c.menu;
        EXPECT_EQ(m.windowYNow, c.y) << c.menu;
        EXPECT_EQ(m.windowWidthNow, c.w) << c.menu;
        EXPECT_EQ(m.windowHeightNow, c.h) << c.menu;
        int x = 0, y = 0, w = 0, h = 0;
        // The window is asked as well, so that the numbers kept in the menu and the place of the
        // real view are both checked.
        m.menuWindow->GetPos(x, y);
        m.menuWindow->GetSize(w, h);
        EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({c.x, c.y, c.w, c.h})) << c.menu;
        EXPECT_EQ(m.backdropView->parent, screen);
        // Closing the screen removes the window and the backdrop and clears both pointers, so the
        // menu can be opened again.
        m.ScreenDone();
        EXPECT_EQ(m.menuWindow, nullptr);
        EXPECT_EQ(m.backdropView, nullptr);
    }
}

TEST_F(Menus, ScreenPlacesItemsAndTheInfoLine) {
    OpenMenu m("T_PLAIN");
    // No Run is called here, so the test enters the menu in the active list by hand. The menu
    // lives on the stack, and the list must drop it before the test ends, or it would keep a
    // pointer to a dead object.
    zCMenu::activeList.InsertEnd(&m);
    m.ScreenInit();
    m.ScreenInit(); // once only
    ASSERT_NE(m.infoView, nullptr);
    EXPECT_EQ(m.infoView->parent, m.menuWindow);
    int x = 0, y = 0;
    m.infoView->GetPos(x, y);
    EXPECT_EQ(std::vector<int>({x, y}), std::vector<int>({1000, 7400})); // MENU_INFO_X, MENU_INFO_Y
    EXPECT_EQ(m.m_mainSel, 1);                                           // the first selectable item
    EXPECT_EQ(m.GetNumberOfActiveItem(), 1);
    for (int i = 0; i < m.GetNumItems(); ++i) {
        EXPECT_EQ(m.GetItem(i)->parent, m.menuWindow) << i;
        EXPECT_NE(m.GetItem(i)->innerView, nullptr) << i;
    }
    EXPECT_TRUE(m.GetItem(1)->GetIsActive());
    // The info line shows text[1] of the highlighted item, here T_CLOSE.
    EXPECT_EQ(uitest::ViewTest::Texts(*m.infoView), std::vector<std::string>({"closes"}));
    // an item of the running game is drawn grey out of game and cannot be highlighted
    EXPECT_TRUE(m.GetItem(2)->GetIsDisabled());
    // A refused item answers 0. T_CONSOLE at index 3 is accepted and becomes number 2, because the
    // greyed T_INGAME at index 2 is left out of the count.
    EXPECT_EQ(m.SetActiveItem(m.GetItem(2)), 0);
    EXPECT_EQ(m.SetActiveItem(m.GetItem(3)), 1);
    EXPECT_EQ(m.m_mainSel, 3);
    EXPECT_EQ(m.GetNumberOfActiveItem(), 2);
    // The items are shared by name and can outlive this window, so closing the screen has to take
    // them out of it.
    m.ScreenDone();
    for (int i = 0; i < m.GetNumItems(); ++i)
        EXPECT_EQ(m.GetItem(i)->parent, nullptr) << i;
    zCMenu::activeList.RemoveOrder(&m);
}

// ---- runs on injected keys -------------------------------------------------------------------------

// A menu that records which items get the highlight.
struct TraceMenu : zCMenu {
    explicit TraceMenu(const char* n) : zCMenu(zSTRING(n)) {}
    // Called when an item gets the highlight, including the first one when the menu opens. That is
    // why the recorded lists start with an item for which no key was pressed.
    int HandleEnterItem(zCMenuItem* item) override {
        entered.push_back(item->GetName().ToStdString());
        return 1;
    }
    std::vector<std::string> entered;
};

TEST_F(Menus, HighlightWrapsOverSelectableItems) {
    TraceMenu m("T_PLAIN");
    // From T_CLOSE, UP wraps past the caption to T_CLOSE_NEWGAME and then reaches T_COMMAND. DOWN
    // goes back to T_CLOSE_NEWGAME and then wraps to T_CLOSE, again without stopping at the
    // caption.
    Keys({K_UP, K_UP, K_DOWN, K_DOWN, K_ESC});
    EXPECT_EQ(m.Run(), 0);
    EXPECT_EQ(m.entered, std::vector<std::string>(
                             {"T_CLOSE", "T_CLOSE_NEWGAME", "T_COMMAND", "T_CLOSE_NEWGAME", "T_CLOSE"}));
    // Leaving with ESCAPE writes no word. Only a close action leaves one in this entry, which is
    // how the caller learns what was chosen.
    EXPECT_EQ(Option("INTERNAL", "menuAction"), "<missing>");
    EXPECT_EQ(zCMenu::GetActive(), nullptr);
}

TEST_F(Menus, OneSelectableItemKeepsTheHighlight) {
    TraceMenu m("T_CHILD");
    // With T_CHILD_BACK out of reach, UP and DOWN find the same item again, and that does not
    // count as entering it a second time. The flag is put back at the end because items are shared
    // by name.
    m.GetItem(1)->SetIsSelectable(0);
    Keys({K_DOWN, K_UP, K_ESC});
    m.Run();
    EXPECT_EQ(m.entered, std::vector<std::string>({"T_CHILD_CLOSE"}));
    m.GetItem(1)->SetIsSelectable(1);
}

TEST_F(Menus, MenuWithoutSelectableItemsOnlyLeaves) {
    // The caption is the one item here and cannot be selected, so RETURN and DOWN have nothing to
    // work on.
    Keys({K_RETURN, K_DOWN, K_ESC});
    EXPECT_EQ(RunMenu("T_EMPTY"), 0);
    EXPECT_EQ(Option("INTERNAL", "menuAction"), "<missing>");
}

TEST_F(Menus, ReturnRunsTheCloseActionWithItsWord) {
    Keys({K_RETURN});
    EXPECT_EQ(RunMenu("T_PLAIN"), 1);
    EXPECT_EQ(Option("INTERNAL", "menuAction"), "B_WORD");
    // in game the in-game item is selectable, and NEW_GAME closes like any word
    zCMenu::inGameMenu = 1;
    // Four steps, because T_INGAME now takes part: T_INGAME, T_CONSOLE, T_COMMAND,
    // T_CLOSE_NEWGAME. Out of game three would do.
    Keys({K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_RETURN});
    EXPECT_EQ(RunMenu("T_PLAIN"), 1);
    EXPECT_EQ(Option("INTERNAL", "menuAction"), "NEW_GAME");
}

TEST_F(Menus, ConsoleCommandsAreEvaluatedInUpperCase) {
    // One step down lands on T_CONSOLE, as T_INGAME is passed over out of game. Its argument is
    // cut at the bars, and the bar at the end does not add an empty third command.
    Keys({K_DOWN, K_RETURN});
    EXPECT_EQ(RunMenu("T_PLAIN"), 0); // its second action goes back
    EXPECT_EQ(Evaluated(), std::vector<std::string>({"ZERR STATUS", "HELLO WORLD"}));
}

TEST_F(Menus, CommandActionReachesTheHook) {
    OpenMenu m("T_PLAIN");
    // Two steps down reach T_COMMAND. Its text arrives at the hook as it stands in the script, not
    // in upper case like the console commands.
    Keys({K_DOWN, K_DOWN, K_RETURN});
    EXPECT_EQ(m.Run(), 0);
    EXPECT_EQ(m.commands, std::vector<std::string>({"bind up"}));
    zCMenu base("T_PLAIN");
    EXPECT_EQ(base.ExecCommand("bind up"), 0);
}

// EnterCallback is a plain function pointer and cannot carry data, so the parent and the notes
// have to be globals. The test clears the notes before it starts.
zCMenu* g_parent = nullptr;
std::vector<std::string> g_enters;
void RecordEnter() {
    // The entered menu is already the active one when the callback runs, but its own screen is not
    // open yet: that is why T_PARENT first notes itself as closed.
    g_enters.push_back(zCMenu::GetActive()->GetName().ToStdString() +
                       (g_parent->screenOpen ? " caller open" : " caller closed"));
}

// Notes each theme asked for.
struct ThemeMusic : zCMusicSystem {
    std::vector<std::string> played;
    void PlayThemeByScript(const zSTRING& name, int, int*) override { played.push_back(name.ToStdString()); }
    void DoMusicUpdate() override {}
};

// A menu out of the game plays its theme when it is entered and again when the music comes back
// on (the options restart it); a menu in the game leaves the music to the game.
TEST_F(Menus, AMenuOutOfTheGamePlaysItsThemeOnEntryAndWhenRestarted) {
    // The music system lives on the stack, so the old pointer has to be back in place before the
    // test ends.
    ThemeMusic music;
    zCMusicSystem* saved = zmusic;
    zmusic = &music;
    const int savedInGame = zCMenu::inGameMenu;
    zCMenu* menu = zCMenu::Create("T_MUSIC");
    ASSERT_NE(menu, nullptr);
    for (int inGame : {0, 1}) {
        SCOPED_TRACE(inGame);
        zCMenu::inGameMenu = inGame;
        music.played.clear();
        // Out of game both calls ask for the theme, which gives two entries. In game neither does,
        // and the list stays empty.
        menu->Enter();
        menu->RestartMusicTheme();
        const std::vector<std::string> expected =
            inGame ? std::vector<std::string>{} : std::vector<std::string>{"SYS_MENU", "SYS_MENU"};
        EXPECT_EQ(music.played, expected);
    }
    menu->Release();
    zCMenu::inGameMenu = savedInGame;
    zmusic = saved;
}

TEST_F(Menus, NestedMenusRunAndHideTheirCaller) {
    zCMenu* parent = zCMenu::Create("T_PARENT");
    g_parent = parent;
    g_enters.clear();
    zCMenu::EnterCallback = &RecordEnter;
    // the hiding child goes back; then the plain child closes with its word, ending both
    Keys({K_DOWN, K_RETURN, K_DOWN, K_RETURN, K_RETURN, K_RETURN});
    EXPECT_EQ(parent->Run(), 1);
    // The child with MENU_HIDE_CALLER is entered after the parent's screen has closed, the plain
    // child while it is still open. After the hiding child the parent opens anew with its first
    // item highlighted, so the next RETURN starts T_CHILD without a key to move there.
    EXPECT_EQ(g_enters, std::vector<std::string>({"T_PARENT caller closed", "T_CHILD_HIDING caller closed",
                                                  "T_CHILD caller open"}));
    EXPECT_EQ(Option("INTERNAL", "menuAction"), "CHILD_DONE");
    EXPECT_EQ(zCMenu::GetByName("T_CHILD"), nullptr); // made for the run, deleted after it
    EXPECT_EQ(zCMenu::GetActive(), nullptr);
    parent->Release();
}

TEST_F(Menus, EventFunctionsRunAfterTheirKeys) {
    // Three presses count: the first RETURN, the first UP and the second RETURN, each made on
    // T_EVENT_ITEM. The second UP is pressed on T_EVENT_END, which has no function in slot 7.
    // CountEvent returns 0 and the menu goes on; EndByEvent returns 1 and ends it.
    Keys({K_RETURN, K_UP, K_UP, K_RETURN, K_DOWN, K_RETURN});
    EXPECT_EQ(RunMenu("T_EVENTS"), 1); // the second item's function reports done
    EXPECT_EQ(ScriptInt("EVENTCOUNT"), 3);
}

TEST_F(Menus, ForcedActionsRunOnceInsteadOfTheItems) {
    OpenMenu m("T_PLAIN");
    // The menu is never run here; the test works on its state directly. A forced back sets the
    // exit state to 1, a forced close sets it to 2.
    m.ForceSelAction(SEL_ACTION_BACK, "", nullptr);
    EXPECT_EQ(m.exitState, 1);
    EXPECT_EQ(m.HandleAction(), 1);
    EXPECT_EQ(m.forcedPending, 0); // used up: a later selection does not run it
    // These two lines stand in for a user's choice of T_CLOSE. The word B_WORD then shows that the
    // item's own action ran and the forced one did not come again.
    m.exitState = 2;
    m.m_mainSel = 1;
    EXPECT_EQ(m.HandleAction(), 1);
    EXPECT_EQ(Option("INTERNAL", "menuAction"), "B_WORD");

    // T_CLOSE is still selected, yet the entry gets FORCED and not B_WORD: a waiting forced action
    // goes before the item's.
    m.ForceSelAction(SEL_ACTION_CLOSE, "FORCED", nullptr);
    EXPECT_EQ(m.exitState, 2);
    EXPECT_EQ(m.HandleAction(), 1);
    EXPECT_EQ(m.forcedPending, 0);
    EXPECT_EQ(Option("INTERNAL", "menuAction"), "FORCED");
}

TEST_F(Menus, OutOfGameFramesSleepFiftyMilliseconds) {
    for (int inGame : {0, 1}) {
        zCMenu::inGameMenu = inGame;
        const double before = clock.now;
        // A queued 0 is a frame without a key. Out of game three frames of 50 ms make 150, and in
        // game the clock does not move. The clock runs on between the two passes, so the
        // difference is measured.
        Keys({0, 0, K_ESC}); // three frames
        RunMenu("T_CHILD");
        EXPECT_EQ(clock.now - before, inGame ? 0.0 : 150.0) << inGame;
    }
}

TEST_F(Menus, FrameCallbackRendersInsteadOfTheScreen) {
    // A lambda can become a plain function pointer only if it captures nothing, so the counter is
    // static. It is set to 0 separately because a static keeps its value if the test is repeated
    // in one process.
    static int frames = 0;
    frames = 0;
    zCMenu::FrameCallback = [] { ++frames; };
    Keys({0, K_ESC});
    RunMenu("T_CHILD");
    EXPECT_EQ(frames, 2);
}

// ---- item kinds -------------------------------------------------------------------------------------

TEST_F(Menus, SliderStepsThroughItsEntry) {
    zCMenu* m = zCMenu::Create("T_VALUES");
    auto* slider = dynamic_cast<zCMenuItemSlider*>(Item("T_SLIDER"));
    ASSERT_NE(slider, nullptr);
    // The whole way of 7992 units is divided by the ten steps of userFloat[0], and the rest is
    // dropped: 799.2 becomes 799.
    EXPECT_EQ(slider->stepWidth, 799);
    EXPECT_FLOAT_EQ(zoptions->ReadReal("TEST", "slider", -1), 0.75f); // written at creation
    // the label passes LEFT and RIGHT on to the slider beside it
    Keys({K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT, K_ESC});
    EXPECT_EQ(m->Run(), 0);
    // Four steps up from 0.75 would pass the end, so the slider stops at step 10. Two steps down
    // then give 8 of 10, which is written as 0.8.
    EXPECT_EQ(slider->sliderStep, 10);
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(zoptions->ReadReal("TEST", "slider", -1), 1.0f);
    Keys({K_LEFT, K_LEFT, K_ESC});
    m->Run();
    EXPECT_EQ(slider->sliderStep, 8);
    EXPECT_FLOAT_EQ(zoptions->ReadReal("TEST", "slider", -1), 0.8f);
    m->Release();
}

TEST_F(Menus, SliderWithoutStepsKeepsItsValue) {
    OpenMenu m("T_VALUES");
    m.ScreenInit();
    auto* slider = dynamic_cast<zCMenuItemSlider*>(Item("T_SLIDER0"));
    ASSERT_NE(slider, nullptr);
    // This slider has no userFloat[0], so there are zero steps and the whole way counts as one.
    // ToggleValue still answers 1, but neither the step nor the value moves, and the entry keeps
    // 0.75.
    EXPECT_EQ(slider->stepWidth, 7992);
    for (int step : {+1, -1, +1}) {
        EXPECT_EQ(slider->ToggleValue(step, 0), 1);
        EXPECT_EQ(slider->sliderStep, 0);
        EXPECT_FLOAT_EQ(slider->GetValue(), 0.75f);
    }
    EXPECT_FLOAT_EQ(zoptions->ReadReal("TEST", "slider0", -1), 0.75f);
    m.ScreenDone();
}

TEST_F(Menus, ChoiceWordsClampAndWrap) {
    // Both entries are written before the menu is made, because the items take their starting word
    // from them.
    zoptions->WriteInt("TEST", "choice", 5);
    zoptions->WriteInt("TEST", "titled", -1);
    OpenMenu m("T_VALUES");
    m.ScreenInit();
    auto* choice = dynamic_cast<zCMenuItemChoice*>(Item("T_CHOICE"));
    auto* titled = dynamic_cast<zCMenuItemChoice*>(Item("T_TITLED"));
    ASSERT_TRUE(choice && titled);
    EXPECT_EQ(choice->currentOption, 0); // 5 is past the three words
    // The corrected number is written back, so the entry does not keep a value that fits no word.
    EXPECT_EQ(zoptions->ReadInt("TEST", "choice", -1), 0);
    EXPECT_EQ(choice->GetText(2).ToStdString(), "b");
    // The second argument chooses what happens at the ends: with 0 the choice stops there, with 1
    // it goes round.
    choice->ToggleValue(-1, 0);
    EXPECT_EQ(choice->currentOption, 0);
    for (int expected : {1, 2, 0}) {
        choice->ToggleValue(+1, 1);
        EXPECT_EQ(choice->currentOption, expected);
    }
    choice->ToggleValue(-1, 1);
    EXPECT_EQ(choice->currentOption, 2);
    choice->ToggleValue(+1, 0);
    EXPECT_EQ(choice->currentOption, 2);
    EXPECT_EQ(zoptions->ReadInt("TEST", "choice", -1), 2);

    // The part before # is a title and takes number 0, so the words x and y are 1 and 2. Going
    // round from 2 leads to 1, and going back stops at 1, so the title is never chosen.
    EXPECT_EQ(titled->firstOption, 1);
    EXPECT_EQ(titled->currentOption, 2); // -1: the last word
    titled->ToggleValue(+1, 1);
    EXPECT_EQ(titled->currentOption, 1); // wraps past the title
    titled->ToggleValue(-1, 0);
    EXPECT_EQ(titled->currentOption, 1);
    m.ScreenDone();
}

TEST_F(Menus, SpaceOnAChoiceStepsAndWraps) {
    zCMenu* m = zCMenu::Create("T_VALUES");
    auto* choice = dynamic_cast<zCMenuItemChoice*>(Item("T_CHOICE"));
    // Two steps down reach T_CHOICE, since T_SLIDER has no selectable flag and is passed over.
    // SPACE gives 1, 2 and 0; RIGHT gives 1, 2 and again 2.
    Keys({K_DOWN, K_DOWN, K_SPACE, K_SPACE, K_SPACE, K_RIGHT, K_RIGHT, K_RIGHT, K_ESC});
    m->Run();
    EXPECT_EQ(choice->currentOption, 2); // wrapped to 0, then RIGHT stops at the last
    m->Release();
}

TEST_F(Menus, QualityPresetIsResetOnlyByLastingChanges) {
    OpenMenu m("T_VALUES");
    m.ScreenInit();
    // The 5 is there to be overwritten: a change to an item with IT_QUALITY_OPTION sets this index
    // to 0, as the preset no longer describes the settings.
    zoptions->WriteInt("INTERNAL", "perfQualityIndex", 5);
    Item("T_QUALITY")->ToggleValue(+1, 0);
    EXPECT_EQ(zoptions->ReadInt("INTERNAL", "perfQualityIndex", -1), 0);
    zoptions->WriteInt("INTERNAL", "perfQualityIndex", 5);
    // This item is in no menu, so the test creates and releases it itself. It differs from
    // T_QUALITY by IT_TEMP_OPTION: its new value is in force at once, but the saved value and the
    // preset index stay untouched.
    zCMenuItem* temp = zCMenuItem::Create("T_TEMP");
    temp->ToggleValue(+1, 0);
    EXPECT_EQ(zoptions->ReadInt("INTERNAL", "perfQualityIndex", -1), 5);
    zCOptionEntry* e = zoptions->GetEntry("TEST", "temp");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetValue().ToStdString(), "1");
    EXPECT_NE(e->GetSavedValue().ToStdString(), "1"); // temporary: not saved
    temp->Release();
    m.ScreenDone();
}

TEST_F(Menus, ButtonTogglesOncePerStart) {
    zCMenu* m = zCMenu::Create("T_VALUES");
    auto* button = dynamic_cast<zCMenuItemButton*>(Item("T_BUTTON"));
    ASSERT_NE(button, nullptr);
    // With no entry yet, the button starts as on and writes that.
    EXPECT_EQ(zoptions->ReadInt("TEST", "button", -1), 1);
    // the keys typed while the first start runs its frames are kept for after it
    Keys({K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_RETURN, K_RETURN, K_RETURN, K_ESC});
    m->Run();
    EXPECT_EQ(button->buttonState, 0); // off, on, off
    EXPECT_EQ(zoptions->ReadInt("TEST", "button", -1), 0);
    EXPECT_EQ(button->buttonPicture.ToStdString(), "off.tga");
    // A new run starts again at the first item, so the same four steps are needed to reach the
    // button.
    Keys({K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_RETURN, K_ESC});
    m->Run();
    EXPECT_EQ(button->buttonState, 1);
    EXPECT_EQ(zoptions->ReadInt("TEST", "button", -1), 1);
    // The name from the picture field comes back in upper case, while the one from userString
    // keeps the script's spelling. A comparison of picture names has to allow for that.
    EXPECT_EQ(button->buttonPicture.ToStdString(), "ON.TGA");
    m->Release();
}

TEST_F(Menus, InputWritesTheAcceptedText) {
    zCMenu* m = zCMenu::Create("T_VALUES");
    auto* input = dynamic_cast<zCMenuItemInput*>(Item("T_INPUT"));
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->GetText(0).ToStdString(), "---");
    // Five steps reach T_INPUT, and RETURN starts the editor. The dashes are dropped, BACK takes
    // away the b, and the second RETURN accepts "ac". Only then does the item's second action
    // close the menu.
    Keys({K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_RETURN, K_A, K_B, K_BACK, K_C, K_RETURN});
    EXPECT_EQ(m->Run(), 1); // its second action closes
    EXPECT_EQ(input->GetText(0).ToStdString(), "ac");
    EXPECT_EQ(Option("TEST", "name"), "ac");
    EXPECT_EQ(Option("INTERNAL", "menuAction"), "TYPED");
    EXPECT_EQ(input->HasBeenCanceled(), 0);
    m->Release();
}

TEST_F(Menus, InputLeftWithEscapeKeepsTheOldValue) {
    zoptions->WriteString("TEST", "name", "old");
    zCMenu* m = zCMenu::Create("T_VALUES");
    auto* input = dynamic_cast<zCMenuItemInput*>(Item("T_INPUT"));
    EXPECT_EQ(input->GetText(0).ToStdString(), "old");
    // The first ESCAPE ends the editor and throws away the edit, the second one leaves the menu.
    Keys({K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_RETURN, K_DELETE, K_A, K_ESC, K_ESC});
    EXPECT_EQ(m->Run(), 0); // cancelled: the close action does not run
    EXPECT_EQ(input->HasBeenCanceled(), 1);
    EXPECT_EQ(input->GetText(0).ToStdString(), "old");
    EXPECT_EQ(Option("TEST", "name"), "old");
    EXPECT_EQ(Option("INTERNAL", "menuAction"), "<missing>");
    m->Release();
}

TEST_F(Menus, InputTakesAtMostItsLength) {
    OpenMenu m("T_VALUES");
    zCMenu::activeList.InsertEnd(&m);
    m.ScreenInit();
    zCMenuItem* input = Item("T_INPUT");
    // The text starts with one letter and may have five, so four of the six keys fit and the other
    // two are dropped.
    for (int i = 0; i < 6; ++i)
        Keys({K_A});
    Keys({K_ESC});
    zSTRING text("b");
    // ESCAPE makes the call answer 0, yet the text has changed. A caller has to look at the result
    // before using the text.
    EXPECT_EQ(input->Input(5, text), 0);
    EXPECT_EQ(text.ToStdString(), "baaaa"); // the editor hands back the typed text
    m.ScreenDone();
    zCMenu::activeList.RemoveOrder(&m);
}

TEST_F(Menus, ListMovesThroughItsEntriesAndShowsThemInTheViewer) {
    // The highlight moves on K_UP and K_DOWN without bindings in the other tests. Here the test
    // binds both keys to the game's up and down before the list runs.
    zCArray<unsigned short> up, down;
    up.InsertEnd(K_UP);
    down.InsertEnd(K_DOWN);
    zinput->Bind(GAME_UP, up);
    zinput->Bind(GAME_DOWN, down);
    zCMenu* m = zCMenu::Create("T_VALUES");
    auto* list = dynamic_cast<zCMenuItemList*>(Item("T_LIST"));
    ASSERT_NE(list, nullptr);
    zCMenuItem* viewer = Item("T_VIEWER");
    for (int i = 0; i < 3; ++i) {
        zTMenuItemListElement e;
        e.title = zSTRING("entry ") + zSTRING(i);
        e.content = zSTRING("content ") + zSTRING(i);
        // Only the last entry has a viewer, so the test covers RETURN both with one and without
        // one.
        e.viewer = i == 2 ? viewer : nullptr;
        list->InsertEnd(e);
    }
    // Six steps down reach T_LIST. END goes to entry 2, whose viewer opens and is left with
    // ESCAPE. UP goes to entry 1, where RETURN opens nothing, and after LEFT the last ESCAPE
    // leaves the menu.
    Keys({K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_RETURN, // the list runs
          K_END, K_RETURN, K_ESC,                                   // the viewer runs
          K_UP, K_RETURN, K_LEFT,                                   // no viewer; LEFT leaves
          K_ESC});
    EXPECT_EQ(m->Run(), 0);
    EXPECT_EQ(list->selectedEntry, 1);
    ASSERT_NE(dynamic_cast<zCMenuItemText*>(viewer), nullptr);
    // Entry 1 was the last one chosen, but it has no viewer, so the text of entry 2 is still
    // there.
    EXPECT_EQ(dynamic_cast<zCMenuItemText*>(viewer)->fullText.ToStdString(), "content 2");
    m->Release();
}

TEST_F(Menus, EmptyListReturnsAtOnce) {
    OpenMenu m("T_VALUES");
    zCMenu::activeList.InsertEnd(&m);
    m.ScreenInit();
    zCMenuItem* list = Item("T_LIST");
    // No keys are queued. If the list waited for one, the input would run dry, hand out ESCAPE and
    // make TearDown fail.
    EXPECT_EQ(list->Run(), 0);
    EXPECT_EQ(list->GetIsActive(), 0);
    m.ScreenDone();
    zCMenu::activeList.RemoveOrder(&m);
}

TEST_F(Menus, WrappedBlockShowsItsLastPageAndScrolls) {
    OpenMenu m("T_PAGES");
    zCMenu::activeList.InsertEnd(&m);
    m.ScreenInit();
    auto* block = dynamic_cast<zCMenuItemText*>(Item("T_BLOCK"));
    ASSERT_NE(block, nullptr);
    std::string text;
    for (int i = 1; i <= 30; ++i)
        text += (i > 1 ? "\n" : "") + std::string("line ") + std::to_string(i);
    block->SetText(text.c_str(), 0, 0);
    ASSERT_EQ(block->textMode, 2);
    EXPECT_EQ(block->totalLines, 30);
    // The division drops a line that would fit only in part. The two checks after it make sure
    // that the text needs more than one page and that a page has more than one line; otherwise the
    // scrolling below would prove nothing.
    const int visible = 8100 / block->innerView->FontY();
    ASSERT_GT(visible, 1);
    ASSERT_LT(visible, 30);
    EXPECT_EQ(block->visibleLines, visible);
    EXPECT_EQ(block->topLine, 30 - visible + 1); // a new block shows its end
    EXPECT_EQ(block->GetText(0).ToStdString(), "line 1");
    auto indicator = [&](int top) {
        const int pages = (30 + visible - 1) / visible;
        const int page = (top + visible - 1) / visible;
        return std::to_string(page) + "/" + std::to_string(pages) + "  (" + std::to_string((top - 1) * 100 / 29) +
               "%)";
    };
    // The indicator is drawn in the item itself and the lines of text in its inner view, so the
    // two are read separately.
    EXPECT_EQ(Texts(*block), std::vector<std::string>({indicator(30 - visible + 1)}));
    block->HandleEvent(K_HOME);
    EXPECT_EQ(block->topLine, 1);
    EXPECT_EQ(Texts(*block), std::vector<std::string>({indicator(1)}));
    EXPECT_EQ(Texts(*block->innerView).back(), "line 1");
    block->HandleEvent(K_END);
    // END puts the very last line at the top, which is further down than the last full page a new
    // block shows. DOWN cannot go past it.
    EXPECT_EQ(block->topLine, 30);
    block->HandleEvent(K_DOWN);
    EXPECT_EQ(block->topLine, 30);
    block->HandleEvent(K_UP);
    EXPECT_EQ(block->topLine, 29);
    // a block that fits shows no indicator and does not scroll
    block->SetText("short", 0, 0);
    EXPECT_TRUE(Texts(*block).empty());
    block->HandleEvent(K_DOWN);
    EXPECT_EQ(block->topLine, 1);
    m.ScreenDone();
    zCMenu::activeList.RemoveOrder(&m);
}

TEST_F(Menus, OptionsHideItemsAndExtendedItemsNeedTheirSwitch) {
    // The item hides when the entry equals its hideValue, which is 1.
    zoptions->WriteInt("TEST", "hide", 1);
    OpenMenu m("T_OPTIONAL");
    EXPECT_EQ(Item("T_EXTRA")->GetIsVisible(), 0); // [INTERNAL] extendedMenu is off
    // The hide entry is looked up here, so a changed option takes effect only when the menu is
    // activated again, as the second half of the test does.
    m.Activate();
    EXPECT_EQ(Item("T_HIDE_ME")->hiddenByOption, 1);
    m.ScreenInit();
    EXPECT_EQ(m.m_mainSel, 2); // neither the hidden nor the invisible item is highlighted
    // An invisible item is not put into the window at all.
    EXPECT_EQ(Item("T_EXTRA")->parent, nullptr);
    m.ScreenDone();
    zoptions->WriteInt("TEST", "hide", 0);
    m.Activate();
    EXPECT_EQ(Item("T_HIDE_ME")->hiddenByOption, 0);
    EXPECT_NE(Item("T_HIDE_ME")->GetIsSelectable(), 0);
}

TEST_F(Menus, TimerEventNeedsMoreThanItsPeriod) {
    OpenMenu m("T_EVENTS"); // 120 ms
    // Each HandleEvent adds the frame time of 60. After two calls the sum is 120, which only
    // equals the period and raises nothing; the third makes 180 and raises the event.
    zCMenu::timer->SetFrameTime(60);
    m.HandleEvent(0);
    m.HandleEvent(0);
    EXPECT_EQ(m.eventTimer, 120);
    EXPECT_EQ(m.eventRaised[SEL_EVENT_TIMER], 0);
    m.HandleEvent(0);
    EXPECT_EQ(m.eventRaised[SEL_EVENT_TIMER], 1);
    EXPECT_EQ(m.eventTimer, 0); // starts again at 0, not at the excess
}

} // namespace

namespace {

// A menu class with one field more than the engine's block: nothing is laid over a menu.
class MisfitMenus : public MenuTest {
protected:
    // The fixture then expects zCMenu::Startup to answer 0, so SetUp passes only if the class is
    // refused.
    bool StartsUsable() const override { return false; }
    std::string Instances() const override {
        return "class C_MENU_WIDE { var int a; };\n"
               "instance MENU_MAIN (C_MENU) { items[0] = \"X\"; };\n";
    }
    void WriteScripts() override {
        // The base writes the usual scripts first, and the class file is then replaced by the
        // longer one. In the other order the base would put the fitting class back.
        MenuTest::WriteScripts();
        std::string classes = ReadSource("demo/data/scripts/system/menu/classes.d");
        const std::string last = "var int     defaultInGame;";
        // The search text has to match the demo's class file to the space. If it is not found,
        // replace throws and the test fails here instead of running with a class that fits.
        classes.replace(classes.find(last), last.size(), last + "\n    var int     oneMore;");
        Write("SCRIPTS/SYSTEM/MENU/CLASSES.D", classes);
    }
};

TEST_F(MisfitMenus, AMenuClassOfAnotherSizeIsRefused) {
    // One more int adds 4 bytes: 3096 + 4 = 3100.
    EXPECT_TRUE(Logged("class C_MENU has 3100 bytes of data, the engine expects 3096"));
    zCMenu* m = zCMenu::Create("MENU_MAIN");
    EXPECT_EQ(m->GetNumItems(), 0);
    // The instance names an item "X", but its data is not copied into the menu, so the first name
    // stays empty.
    EXPECT_EQ(m->script.itemNames[0].ToStdString(), "");
    m->Release();
}

} // namespace

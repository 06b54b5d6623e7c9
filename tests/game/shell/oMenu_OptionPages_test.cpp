// The demo's options pages with the real built-ins: the choice boxes the engine fills, the
// apply items, and the two key-binding pages with an item pair for every logical key.
#include "game/shell/oMenu_ChgKeys.h"
#include "game/shell/oMenu_Options.h"
#include "engine/ui/zinput.h"
#include "tests/engine/ui/zMenu_fixture.h"
#include "tests/support/logcapture.h"

#include <functional>
#include <set>
#include <sstream>

namespace {

using namespace menutest;

class OptionPages : public MenuTest {
public:
    std::string Instances() const override { return {}; }
    void WriteScripts() override {
        const std::string dir = "demo/data/scripts/system/";
        const std::string list = ReadSource(dir + "menu.src");
        // and a function of the test's own that hands a name to the built-in
        Write("SCRIPTS/SYSTEM/MENU.SRC", list + "MENU\\FIXTURE.D\n");
        Write("SCRIPTS/SYSTEM/MENU/FIXTURE.D",
              "func int T_FILL(var string name) { Update_ChoiceBox(name); return 0; };\n");
        std::istringstream lines(list);
        for (std::string line; std::getline(lines, line);) {
            while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
                line.pop_back();
            if (line.size() < 6 || line.compare(0, 5, "MENU\\") != 0) continue;
            std::string lower = line.substr(5);
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            Write("SCRIPTS/SYSTEM/MENU/" + line.substr(5), ReadSource(dir + "menu/" + lower));
        }
        zCMenu::CreateParser();
        ASSERT_EQ(DefineMenuScriptFunctions(), 1);
    }
    void SetUp() override {
        MenuTest::SetUp();
        // as the game manager does when its main loop starts; the registry owns them
        new oCMenu_ChgKeys("MENU_OPT_CONTROLS");
        new oCMenu_ChgKeys("MENU_OPT_CONTROLS_EXTKEYS");
        new oCMenu_ChgKeys("MENU_HELP");
    }
    std::string Saved(const char* sec, const char* key) {
        zCOptionEntry* e = zoptions->GetEntry(sec, key);
        return e ? e->GetSavedValue().ToStdString() : std::string("<missing>");
    }
    // Every item of the option pages that stands for an option entry, with its page, menu and
    // place in the menu's items.
    static void ForEachOption(const std::function<void(const char*, zCMenu*, int, zCMenuItem*)>& fn) {
        for (const char* page :
             {"MENU_OPTIONS", "MENU_OPT_GAME", "MENU_OPT_VIDEO", "MENU_OPT_AUDIO", "MENU_OPT_PERFORMANCE"}) {
            zCMenu* m = zCMenu::Create(page);
            for (int i = 0; i < m->GetNumItems(); ++i)
                if (zCMenuItem* item = m->GetItem(i); !item->script.optionKey.IsEmpty()) fn(page, m, i, item);
            m->Release();
        }
    }
};

TEST_F(OptionPages, PicturePageFillsItsBoxesAndApplies) {
    Keys({K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_RETURN, K_DOWN, K_RETURN});
    EXPECT_EQ(RunMenu("MENU_OPT_VIDEO"), 0);
    EXPECT_EQ(Item("MENUITEM_VID_RESOLUTION_CHOICE")->GetText(0).ToStdString(), "800x600x32");
    EXPECT_EQ(Saved("VIDEO", "zVidResFullscreenX"), "800");
    EXPECT_EQ(Saved("VIDEO", "zVidResFullscreenY"), "600");
    EXPECT_EQ(Saved("VIDEO", "zVidResFullscreenBPP"), "32");
}

// Every page the main menu opens takes its place: none is drawn over the main menu.
TEST_F(OptionPages, EveryMenuTheMainMenuOpensHidesIt) {
    zCMenu* mainMenu = zCMenu::Create("MENU_MAIN");
    std::set<std::string> opened;
    for (int i = 0; i < mainMenu->GetNumItems(); ++i)
        for (int k = 0; k < 5; ++k) {
            if (mainMenu->GetItem(i)->GetSelActionType(k) != SEL_ACTION_STARTMENU) continue;
            const zSTRING name = mainMenu->GetItem(i)->GetSelActionString(k);
            zCMenu* page = zCMenu::Create(name);
            EXPECT_NE(page->script.menuFlags & zMENUFLAG_HIDE_CALLER, 0) << name.ToStdString();
            page->Release();
            opened.insert(name.ToStdString());
        }
    mainMenu->Release();
    EXPECT_EQ(opened, (std::set<std::string>{"MENU_HELP", "MENU_OPTIONS", "MENU_SAVEGAME_LOAD",
                                             "MENU_SAVEGAME_SAVE"}));
}

// An option shows the name of its choice: no page offers a raw option string to edit (the water
// reflection once showed its texture's file name), and the reflection's choice is the switch the
// settings apply.
TEST_F(OptionPages, EveryOptionShowsTheNameOfItsChoice) {
    ForEachOption([](const char* page, zCMenu*, int, zCMenuItem* item) {
        EXPECT_NE(item->GetType(), MENU_ITEM_INPUT) << page << ": " << item->script.optionKey.ToStdString();
    });
    zCMenu* options = zCMenu::Create("MENU_OPTIONS");
    zCMenuItem* reflection = Item("MENU_ITEM_OPT_ENVMAP");
    EXPECT_EQ(reflection->GetType(), MENU_ITEM_CHOICEBOX);
    EXPECT_EQ(reflection->script.optionKey.ToStdString(), "zEnvMappingEnabled");
    options->Release();
}

// The cursor reaches every option of every page, on the option itself or on its label, which
// passes the arrow keys on to it, and the info line then says what the keys do there.
TEST_F(OptionPages, EveryOptionIsReachedAndExplainedByTheCursor) {
    ForEachOption([](const char* page, zCMenu* m, int i, zCMenuItem* item) {
        zCMenuItem* label = i > 0 ? m->GetItem(i - 1) : nullptr;
        zCMenuItem* cursor = item->GetIsSelectable() ? item
                             : label && label->GetIsSelectable() &&
                                       (label->script.itemFlags & zITEMFLAG_ARROWS_TO_NEXT)
                                 ? label
                                 : nullptr;
        const std::string what = std::string(page) + ": " + item->script.optionKey.ToStdString();
        if (!cursor) {
            ADD_FAILURE() << what << " cannot be reached";
            return;
        }
        EXPECT_FALSE(cursor->script.textLines[1].IsEmpty()) << what << " has no info line";
    });
}

// A fresh installation opens the Game page before any game has read its settings: the page
// shows, and so keeps, the subtitles the game plays by default (on), not a choice's own 0 that
// would switch them off for the first game.
TEST_F(OptionPages, AFreshInstallationsGamePageKeepsTheSubtitlesOn) {
    zoptions->RemoveEntry("GAME", "subTitles");
    std::istringstream shipped(ReadSource("demo/system/korvad.ini.default"));
    std::string section;
    for (std::string line; std::getline(shipped, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos)
            zoptions->WriteString(section.c_str(), line.substr(0, eq).c_str(), line.substr(eq + 1).c_str());
    }
    Keys({K_ESC});
    RunMenu("MENU_OPT_GAME");
    EXPECT_EQ(Option("GAME", "subTitles"), "1");
}

TEST_F(OptionPages, ChoiceBoxBuiltInThroughTheParser) {
    testsupport::LogCapture log;
    zerr.SetFilterLevel(10);
    zCParser* p = zCMenu::GetParser();
    zCMenu* m = zCMenu::Create("MENU_OPT_VIDEO"); // makes the page's items
    p->CallFunc(zSTRING("T_FILL"), zSTRING("MENUITEM_VID_RESOLUTION_CHOICE"));
    EXPECT_EQ(Item("MENUITEM_VID_RESOLUTION_CHOICE")->GetText(0).ToStdString(), "800x600x32");
    // an item of another name is left as it is; a missing one is reported
    p->CallFunc(zSTRING("T_FILL"), zSTRING("MENU_ITEM_VID_BRIGHTNESS_LABEL"));
    EXPECT_EQ(Item("MENU_ITEM_VID_BRIGHTNESS_LABEL")->GetText(0).ToStdString(), "Brightness");
    p->CallFunc(zSTRING("T_FILL"), zSTRING("MENUITEM_NOT_THERE"));
    EXPECT_EQ(testsupport::CountContaining(log.lines, "Update_CB_Resolution: Box MENUITEM_NOT_THERE unknown"),
              1);
    // no name, or a name longer than any item's, finds none
    p->CallFunc(zSTRING("T_FILL"), zSTRING(""));
    EXPECT_EQ(testsupport::CountContaining(log.lines, "Update_CB_Resolution: Box  unknown"), 1);
    p->CallFunc(zSTRING("T_FILL"), zSTRING(std::string(5000, 'M').c_str()));
    EXPECT_EQ(testsupport::CountContaining(log.lines, "Update_CB_Resolution: Box MMMM"), 1);
    m->Release();
}

TEST_F(OptionPages, SpeedPageAppliesTheChosenPreset) {
    zoptions->WriteInt("PERFORMANCE", "sightValue", 9);
    // the preset "fast", then Apply and Back
    Keys({K_RIGHT, K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_RETURN, K_DOWN, K_RETURN});
    RunMenu("MENU_OPT_PERFORMANCE");
    EXPECT_EQ(Saved("INTERNAL", "perfQualityIndex"), "1");
    EXPECT_EQ(Saved("PERFORMANCE", "sightValue"), "2");
    EXPECT_EQ(Saved("SOUND", "musicEnabled"), "0");
}

TEST_F(OptionPages, EveryLogicalKeyHasABindingAndACommandItem) {
    std::set<std::string> bound, commanded;
    for (const char* name : {"MENU_OPT_CONTROLS", "MENU_OPT_CONTROLS_EXTKEYS"}) {
        zCMenu* m = zCMenu::Create(name);
        ASSERT_NE(dynamic_cast<oCMenu_ChgKeys*>(m), nullptr) << name;
        std::set<std::string> bindingItems;
        for (int i = 0; i < m->GetNumItems(); ++i) {
            zCMenuItem* item = m->GetItem(i);
            if (!item->script.optionKey.IsEmpty() && item->script.optionSection == "KEYS") {
                bound.insert(item->script.optionKey.ToStdString());
                bindingItems.insert(item->GetName().ToStdString());
            }
        }
        for (int i = 0; i < m->GetNumItems(); ++i) {
            zCMenuItem* item = m->GetItem(i);
            const std::string command = item->GetSelActionString(0).ToStdString();
            if (item->GetSelActionType(0) == SEL_ACTION_EXECCOMMANDS && command.rfind("RUN ", 0) == 0) {
                EXPECT_TRUE(bindingItems.count(command.substr(4))) << command;
                commanded.insert(command.substr(4));
            }
        }
    }
    const std::set<std::string> keys = {
        "keyUp",         "keyDown",        "keyLeft",      "keyRight",      "keyStrafeLeft", "keyStrafeRight",
        "keyAction",     "keySlow",        "keySMove",     "keyWeapon",     "keySneak",      "keyLook",
        "keyLookFP",     "keyEnd",         "keyInventory", "keyShowStatus", "keyShowLog",    "keyShowMap",
        "keyActionLeft", "keyActionRight", "keyParade",    "keyLockTarget", "keyPotion",     "keyHeal"};
    EXPECT_EQ(bound, keys);
    EXPECT_EQ(commanded.size(), keys.size());
}

TEST_F(OptionPages, ControlsPageBindsAKey) {
    // the first key's name is under the cursor: RETURN, the new control, then leave
    Keys({K_RETURN, K_C, K_ESC});
    RunMenu("MENU_OPT_CONTROLS");
    void* raw = nullptr;
    const int n = zoptions->ReadRaw("KEYS", "keyUp", raw);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(static_cast<unsigned char*>(raw)[0], K_C);
    delete[] static_cast<unsigned char*>(raw);
    EXPECT_EQ(Item("MENU_ITEM_KEY_UP")->GetText(0).ToStdString(),
              zCInput::GetNameByControlValue(K_C).ToStdString());
}

// The help page names the keys the controls pages bind, from the same entries.
TEST_F(OptionPages, HelpAndControlsNameTheSameKeys) {
    zoptions->WriteRaw("KEYS", "keyAction", "\x1D\x00", 2);  // the left control key
    zoptions->WriteRaw("KEYS", "keyShowLog", "\x31\x00", 2); // N
    for (const char* menu : {"MENU_HELP", "MENU_OPT_CONTROLS", "MENU_OPT_CONTROLS_EXTKEYS"}) {
        Keys({K_ESC});
        RunMenu(menu);
    }
    const struct {
        const char* help;
        const char* controls;
        unsigned short value;
    } keys[] = {{"MENU_ITEM_HELP_ACTION", "MENU_ITEM_KEY_ACTION", 0x1D},
                {"MENU_ITEM_HELP_SHOWLOG", "MENU_ITEM_KEY_SHOWLOG", 0x31}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.help);
        const std::string shown = Item(k.help)->GetText(0).ToStdString();
        EXPECT_EQ(shown, zCInput::GetNameByControlValue(k.value).ToStdString());
        EXPECT_EQ(shown, Item(k.controls)->GetText(0).ToStdString());
    }
}

// The controls page's keyboard choice: the English layout, written to [GAME] keyboardLayout, and
// the key names on the page in English at once; back to German.
TEST_F(OptionPages, ControlsPageSwitchesTheKeyboardLayout) {
    static const unsigned char kGerman[4] = {0x00, 0x00, 0x04, 0x07};
    zoptions->WriteRaw("GAME", "keyboardLayout", kGerman, 4);
    zoptions->WriteRaw("KEYS", "keyUp", "\xC8\x00", 2); // the arrow up
    zInputForgetKeyboardLayout();
    oMenuOfferKeyboardLayout();
    EXPECT_EQ(zoptions->ReadInt("INTERNAL", "keyboardLayoutIndex", -1), 0);
    const std::string german = zCInput::GetNameByControlValue(0xC8).ToStdString();
    std::string english;
    auto layout = [&] {
        void* raw = nullptr;
        const int n = zoptions->ReadRaw("GAME", "keyboardLayout", raw);
        std::string bytes(static_cast<char*>(raw), n > 0 ? n : 0);
        delete[] static_cast<unsigned char*>(raw);
        return bytes;
    };
    for (const int to : {1, 0}) {
        SCOPED_TRACE(to);
        // past the twelve keys of the page to the keyboard, one choice on, then leave
        for (int i = 0; i < 12; ++i)
            Keys({K_DOWN});
        Keys({static_cast<unsigned short>(to ? K_RIGHT : K_LEFT), K_ESC});
        RunMenu("MENU_OPT_CONTROLS");
        EXPECT_EQ(layout(), to ? std::string("\x00\x02\x04\x09", 4) : std::string("\x00\x00\x04\x07", 4));
        EXPECT_EQ(zInputKeyboardLayout(), to ? zKEYBOARD_LAYOUT_ENGLISH : zKEYBOARD_LAYOUT_GERMAN);
        const std::string shown = Item("MENU_ITEM_KEY_UP")->GetText(0).ToStdString();
        EXPECT_EQ(shown, zCInput::GetNameByControlValue(0xC8).ToStdString());
        if (to) english = shown;
    }
    EXPECT_NE(english, german) << "the arrow's name follows the layout";
    zInputForgetKeyboardLayout();
}

} // namespace

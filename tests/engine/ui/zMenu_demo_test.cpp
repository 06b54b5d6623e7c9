// The demo's menu script: it compiles, its classes fit the engine, and its main menu runs
// headless on injected keys and returns the word the shell reads.
#include <gtest/gtest.h>

#include "tests/engine/ui/zMenu_fixture.h"

#include <sstream>

namespace {

using namespace menutest;

class DemoMenu : public MenuTest {
protected:
    std::string Instances() const override { return {}; }
    void WriteScripts() override {
        const std::string dir = "demo/data/scripts/system/";
        const std::string list = ReadSource(dir + "menu.src");
        Write("SCRIPTS/SYSTEM/MENU.SRC", list);
        // every file the list names, "MENU\\NAME.D" from "menu/name.d"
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
        DefineBuiltIns();
    }
    // the options pages call the shell's built-ins; here they only take their arguments
    static void DefineBuiltIns() {
        zCParser* p = zCMenu::GetParser();
        p->DefineExternal("Update_ChoiceBox", &TakeString, zPAR_TYPE_VOID, zPAR_TYPE_STRING);
        for (const char* name : {"Apply_Options_Performance", "Apply_Options_Video", "Apply_Options_Audio",
                                 "Apply_Options_Game", "Apply_Options_Controls"})
            p->DefineExternal(name, &Nothing, zPAR_TYPE_VOID);
        p->DefineExternal("PlayVideo", &TakeStringGiveInt, zPAR_TYPE_INT, zPAR_TYPE_STRING);
    }
    static int TakeString() {
        zSTRING s;
        zCParser::GetParser()->GetParameter(s);
        return 0;
    }
    static int Nothing() { return 0; }
    static int TakeStringGiveInt() {
        TakeString();
        zCParser::GetParser()->SetReturn(0);
        return 0;
    }
};

TEST_F(DemoMenu, MainMenuReturnsTheChosenAction) {
    struct Case {
        int inGame;
        std::vector<unsigned short> keys;
        const char* action;
    };
    for (const Case& c :
         {Case{0, {K_RETURN}, "NEW_GAME"}, Case{0, {K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_RETURN}, "LEAVE_GAME"},
          Case{0, {K_UP, K_RETURN}, "LEAVE_GAME"}, Case{1, {K_RETURN}, "RESUME_GAME"}}) {
        zCMenu::inGameMenu = c.inGame;
        feed.keys.assign(c.keys.begin(), c.keys.end());
        EXPECT_EQ(RunMenu("MENU_MAIN"), 1) << c.action;
        EXPECT_EQ(Option("INTERNAL", "menuAction"), c.action);
    }
}

TEST_F(DemoMenu, OptionsChangeTheirEntriesAndGoBack) {
    zoptions->WriteInt("ENGINE", "zAmbientVobsEnabled", 1);
    // options: the sound volume up a step, ambient objects off; back to the main menu
    Keys({K_DOWN, K_DOWN, K_RETURN, K_RIGHT, K_DOWN, K_DOWN, K_SPACE, K_ESC, K_RETURN});
    EXPECT_EQ(RunMenu("MENU_MAIN"), 1);
    EXPECT_EQ(Option("INTERNAL", "menuAction"), "NEW_GAME");
    EXPECT_FLOAT_EQ(zoptions->ReadReal("SOUND", "soundVolume", -1), 0.8f);
    EXPECT_EQ(zoptions->ReadInt("ENGINE", "zAmbientVobsEnabled", -1), 0);
    EXPECT_EQ(zoptions->ReadInt("INTERNAL", "perfQualityIndex", -1), 0);
}

TEST_F(DemoMenu, EveryMenuAndItemOfTheScriptIsMade) {
    for (const char* name :
         {"MENU_MAIN", "MENU_OPTIONS", "MENU_HELP", "MENU_LOG", "MENU_SAVEGAME_LOAD", "MENU_SAVEGAME_SAVE"}) {
        zCMenu* m = zCMenu::Create(name);
        EXPECT_GT(m->GetNumItems(), 0) << name;
        m->Release();
    }
    EXPECT_NE(dynamic_cast<zCMenuItemList*>(zCMenuItem::GetByName("MENU_ITEM_LIST_MISSIONS_ACT")), nullptr);
    zCMenuItem::GetByName("MENU_ITEM_LIST_MISSIONS_ACT")->Release();
    zCMenuItem::GetByName("MENU_ITEM_LIST_MISSIONS_ACT")->Release();
}

// Wherever the cursor stops on the help page it stands on a text: nothing fills a list there, so
// an empty one would be a stop that shows nothing and does nothing.
TEST_F(DemoMenu, EveryStopOfTheHelpPageShowsItsText) {
    zCMenu* m = zCMenu::Create("MENU_HELP");
    for (int i = 0; i < m->GetNumItems(); ++i) {
        zCMenuItem* item = m->GetItem(i);
        if (!item->GetIsSelectable()) continue;
        EXPECT_EQ(dynamic_cast<zCMenuItemList*>(item), nullptr) << item->GetName().ToStdString();
        EXPECT_FALSE(item->script.textLines[0].IsEmpty()) << item->GetName().ToStdString();
    }
    m->Release();
}

} // namespace

namespace {

TEST_F(DemoMenu, StartsAgainAfterShutdown) {
    ASSERT_TRUE(HostExists("SCRIPTS/_COMPILED/MENU.DAT"));
    zCMenu::Shutdown();
    zCMenu::CreateParser();
    DefineBuiltIns();
    ASSERT_EQ(zCMenu::Startup(), 1);
    feed.keys.assign({K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_RETURN});
    EXPECT_EQ(RunMenu("MENU_MAIN"), 1);
    EXPECT_EQ(Option("INTERNAL", "menuAction"), "LEAVE_GAME");
}

} // namespace

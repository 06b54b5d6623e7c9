#pragma once
// Menus over a scratch installation: the demo's menu classes and constants with a script of
// the test's own instances, grid fonts under the menu font names, a device that hands out a
// scripted list of keys, a hand-driven clock and a console that records what it evaluates.
#include "engine/base/zDisk.h"
#include "engine/base/zoption.h"
#include "engine/script/zParser.h"
#include "engine/ui/zConsole.h"
#include "engine/ui/zMenu.h"
#include "engine/ui/zmenu_item_kinds.h"
#include "tests/engine/ui/zinput_fixture.h"
#include "tests/engine/ui/zview_fixture.h"
#include "tests/support/testsupport.h"

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace menutest {

enum : unsigned short {
    K_ESC = 0x01,
    K_A = 0x1E,
    K_B = 0x30,
    K_C = 0x2E,
    K_BACK = 0x0E,
    K_RETURN = 0x1C,
    K_SPACE = 0x39,
    K_HOME = 0xC7,
    K_UP = 0xC8,
    K_LEFT = 0xCB,
    K_RIGHT = 0xCD,
    K_END = 0xCF,
    K_DOWN = 0xD0,
    K_DELETE = 0xD3,
};

// Hands out the queued keys one per GetKey; when the script of keys has run out for a long
// time it gives ESCAPE, so that a menu waiting for more keys ends the test instead of hanging.
struct FeedInput : inputtest::BareInput {
    std::deque<unsigned short> keys;
    int idle = 0;
    bool exhausted = false;
    unsigned short GetKey(int, int) override {
        if (keys.empty()) {
            if (++idle > 2000) {
                exhausted = true;
                return K_ESC;
            }
            return 0;
        }
        unsigned short k = keys.front();
        keys.pop_front();
        return k;
    }
    // the scripted keys stand for keys pressed after the menu appeared
    void ClearKeyBuffer() override {}
};

inline std::vector<std::string>& Evaluated() {
    static std::vector<std::string> list;
    return list;
}
inline int RecordCommand(const zSTRING& command, zSTRING&) {
    Evaluated().push_back(command.ToStdString());
    return 1;
}

inline std::string ReadSource(const std::string& rel) {
    // appended, not joined with +: GCC 12 sees a false overrun in the joined temporaries
    std::string path = KORVAD_SOURCE_DIR;
    path += '/';
    path += rel;
    return testsupport::ReadFileBytes(path);
}

class MenuTest : public uitest::ViewTest {
protected:
    FeedInput feed;
    inputtest::FakeClock clock;
    int parsingBefore = 0;
    void (*pumpBefore)() = nullptr;

    // The test's own instances beside the demo's classes and constants.
    virtual std::string Instances() const = 0;
    // Whether the script's classes fit the engine.
    virtual bool StartsUsable() const { return true; }
    // The script list; the demo's classes and constants first.
    virtual void WriteScripts() {
        const std::string demo = "demo/data/scripts/system/menu/";
        Write("SCRIPTS/SYSTEM/MENU/CLASSES.D", ReadSource(demo + "classes.d"));
        Write("SCRIPTS/SYSTEM/MENU/CONSTANTS.D", ReadSource(demo + "constants.d"));
        Write("SCRIPTS/SYSTEM/MENU/FIXTURE.D", Instances());
        Write("SCRIPTS/SYSTEM/MENU.SRC", "MENU\\CLASSES.D\nMENU\\CONSTANTS.D\nMENU\\FIXTURE.D\n");
    }

    void SetUp() override {
        ViewTest::SetUp();
        zoptions->SetDirString(DIR_SCRIPTS, "\\SCRIPTS\\");
        zoptions->SetDirString(DIR_COMPILED_SCRIPTS, "\\SCRIPTS\\_COMPILED\\");
        zoptions->SetDirString(DIR_TEX_DESKTOP, "\\TEXTURES\\");
        std::filesystem::create_directories(root + "/SCRIPTS/_COMPILED");
        MakeScreen(800, 600);
        uitest::GridFont hi;
        hi.glyphWidth = [](int c) { return c == 32 ? 0 : 7; };
        LoadGridFont(uitest::GridFont(), "FONT_MENU.TGA");
        LoadGridFont(hi, "FONT_MENU_HI.TGA");
        LoadGridFont(uitest::GridFont(), "FONT_SMALL.TGA");
        LoadGridFont(hi, "FONT_SMALL_HI.TGA");
        WriteScripts();
        static bool consoleHooked = false;
        if (!consoleHooked) zcon.AddEvalFunc(&RecordCommand);
        consoleHooked = true;
        Evaluated().clear();
        zinput = &feed;
        pumpBefore = zCMenu::PumpMessages;
        zCMenu::PumpMessages = nullptr;
        zCMenu::clock = &clock;
        zCMenu::inGameMenu = 0;
        parsingBefore = zCParser::enableParsing;
        zCMenu::CreateParser();
        ASSERT_EQ(zCMenu::Startup(), StartsUsable() ? 1 : 0);
    }
    void TearDown() override {
        zCMenu::Shutdown();
        EXPECT_FALSE(feed.exhausted) << "a menu waited for more keys than the test gave";
        zinput = nullptr;
        zCMenu::PumpMessages = pumpBefore;
        zCMenu::clock = nullptr;
        zCMenu::inGameMenu = 0;
        zCMenu::EnterCallback = nullptr;
        zCMenu::FrameCallback = nullptr;
        zCParser::enableParsing = parsingBefore;
        ViewTest::TearDown();
    }

    void Keys(std::initializer_list<unsigned short> k) { feed.keys.insert(feed.keys.end(), k); }
    std::string Option(const char* sec, const char* key) {
        return zoptions->EntryExists(sec, key) ? zoptions->ReadString(sec, key).ToStdString() : "<missing>";
    }
    static zCMenuItem* Item(const char* name) {
        zCMenuItem* item = zCMenuItem::GetByName(name);
        if (item) item->Release(); // GetByName adds a reference
        return item;
    }
    // Runs the registered (or new) menu of that name and releases it.
    int RunMenu(const char* name) {
        zCMenu* m = zCMenu::Create(name);
        const int result = m->Run();
        m->Release();
        return result;
    }
};

} // namespace menutest

// The save and load menus of the demo's menu script over a fixture save tree: the slot titles
// and details they show for each kind of header, the slot they hand back, the titles typed in
// the save menu, and the thumbnails dropped on closing.
#include <gtest/gtest.h>

#include "game/shell/oMenuSavegame.h"
#include "game/shell/oSavegame.h"
#include "engine/render/zTexConvert.h"
#include "tests/game/shell/savegame_fixture.h"
#include "tests/engine/ui/zMenu_fixture.h"

#include <map>
#include <vector>

namespace {

using namespace menutest;

// What the menu showed at each slot change and the slot titles at opening.
class WatchedMenu : public oCMenuSavegame {
public:
    using oCMenuSavegame::oCMenuSavegame;
    // The values are copied as text at the moment of the change, because the menu fills the same
    // display items again for the next slot. "picture" records only whether the thumbnail item had
    // a texture.
    struct Shown {
        int slot;
        std::string level, gameTime, date, playTime;
        bool picture;
    };
    std::vector<Shown> shown;
    std::vector<int> previous;
    std::map<int, std::string> titlesAtOpening;

    // The base runs first, so the items already hold the texts of the newly selected slot when
    // they are read. Recording before that call would pair each slot with the details of the one
    // before it.
    void HandleSlotChange(int previousSlot) override {
        oCMenuSavegame::HandleSlotChange(previousSlot);
        previous.push_back(previousSlot);
        auto text = [](zCMenuItem* item) { return item ? item->GetText(0).ToStdString() : "<none>"; };
        shown.push_back({selectedSlot, text(levelNameItem), text(gameTimeItem), text(dateTimeItem),
                         text(playTimeItem), thumbPicItem && thumbPicItem->backTex});
    }
    // Titles are read after the base has filled them in. Items that are no slot give -1 and are
    // skipped; if two items share a slot number, the later one overwrites the earlier.
    void ScreenInit() override {
        oCMenuSavegame::ScreenInit();
        for (zCMenuItem* item : items)
            if (GetMenuItemSlotNr(item) >= 0)
                titlesAtOpening[GetMenuItemSlotNr(item)] = item->GetText(0).ToStdString();
    }
    zCMenuItem* ThumbItem() const { return thumbPicItem; }
};

class SavegameMenus : public MenuTest {
protected:
    // Empty because WriteScripts below supplies the script files itself.
    std::string Instances() const override { return {}; }
    // The demo's real scripts are copied in, so a change to them shows up in these tests. The
    // order in MENU.SRC matters: classes and constants have to be parsed before the instances
    // built on them.
    void WriteScripts() override {
        const std::string demo = "demo/data/scripts/system/menu/";
        Write("SCRIPTS/SYSTEM/MENU/CLASSES.D", ReadSource(demo + "classes.d"));
        Write("SCRIPTS/SYSTEM/MENU/CONSTANTS.D", ReadSource(demo + "constants.d"));
        Write("SCRIPTS/SYSTEM/MENU/SAVEGAME.D", ReadSource(demo + "savegame.d"));
        Write("SCRIPTS/SYSTEM/MENU/FIXTURE.D", FixtureInstances());
        Write("SCRIPTS/SYSTEM/MENU.SRC",
              "MENU\\CLASSES.D\nMENU\\CONSTANTS.D\nMENU\\SAVEGAME.D\nMENU\\FIXTURE.D\n");
    }
    // A menu of the test's own to show how items are taken for slots.
    static std::string FixtureInstances() {
        // Generates lines such as items[0] = "T_A_SLOT1"; and one instance per name whose text is
        // its own name. Two items share slot 1, T_BACK has no slot number, and 21 lies beyond the
        // last slot.
        std::string s = "instance T_SLOTS (C_MENU) {\n";
        const char* names[] = {"T_A_SLOT1", "T_B_SLOT1", "T_BACK", "T_SLOT21"};
        int i = 0;
        for (const char* n : names)
            s += "    items[" + std::to_string(i++) + "] = \"" + n + "\";\n";
        s += "};\n";
        for (const char* n : names)
            s += std::string("instance ") + n + " (C_MENU_SLOT) { text[0] = \"" + n + "\"; };\n";
        return s;
    }

    oCSavegameManager* manager = nullptr;

    // The order counts: the base comes first because zoptions is used right after it, the
    // directory and the fixed clock must be set before WriteTree saves slot 1, and the manager
    // under test is read in last, when the tree is complete.
    void SetUp() override {
        MenuTest::SetUp();
        zoptions->SetDirString(DIR_SAVEGAMES, "\\SAVES\\");
        oCSavegameInfo::s_now = &gameshelltest::FixedNow;
        WriteTree();
        manager = new oCSavegameManager;
        manager->Reinit();
    }
    // The manager goes before the base shuts down. The clock is a static hook, so it is reset to
    // keep the fixed time out of other tests.
    void TearDown() override {
        delete manager;
        oCSavegameInfo::s_now = nullptr;
        MenuTest::TearDown();
    }

    // Writes a header as raw text, so it can carry versions this program would not write. "newer"
    // holds extra lines appended at the end. TimeDay counts from zero, so 4 is shown as "Day 5";
    // 59 seconds of play are shown as "0h 0min".
    void Header(int slot, const std::string& title, const std::string& world, int major, int minor,
                const std::string& newer) {
        Write("SAVES/savegame" + std::to_string(slot) + "/saveinfo.sav",
              gameshelltest::SavegameTest::HeaderFile(
                  "\tTitle=string:" + title + "\n\tWorldName=string:" + world +
                  "\n\tTimeDay=int:4\n\tTimeHour=int:7\n\tTimeMin=int:9\n\tSaveDate=string:1.2.2003 - 3:04\n"
                  "\tVersionMajor=int:" +
                  std::to_string(major) + "\n\tVersionMinor=int:" + std::to_string(minor) +
                  "\n\tPlayTimeSeconds=int:59\n" + newer));
    }
    // Slot 1 saved by this program with a thumbnail; 2 by 1.29; 3 by 1.27 (incompatible); 4 by
    // 1.31.0.2; 5 without a title; the others empty.
    void WriteTree() {
        // A separate manager does the writing and is gone when WriteTree returns, so the one under
        // test learns of slot 1 from the files alone.
        oCSavegameManager writer;
        // The info is reference counted. The reference from new is held until the thumbnail is
        // written and then given back with Release.
        oCSavegameInfo* info = new oCSavegameInfo(1);
        info->title = "Harbour";
        info->worldName = "NEWWORLD";
        info->timeDay = 2;
        info->timeHour = 10;
        info->timeMin = 4;
        // 7500 s are 2 h (7200 s) and 300 s, which the menu shows as "2h 5min".
        info->playTimeSeconds = 7500;
        writer.SetAndWriteSavegame(1, info);
        // A 64 x 64 texture with a single level. No pixels are filled in, since the tests only ask
        // whether a picture is there.
        zCTexConGeneric shot;
        zCTextureInfo ti;
        ti.texFormat = zRND_TEX_FORMAT_BGRA_8888;
        ti.sizeX = ti.sizeY = ti.refSizeX = ti.refSizeY = 64;
        ti.numMipMap = 1;
        shot.Lock(zTEX_LOCK_WRITE);
        shot.SetTextureInfo(ti);
        shot.Unlock();
        // ASSERT_EQ returns from the enclosing function on failure, which is why WriteTree has to
        // be void.
        ASSERT_EQ(info->UpdateThumbPic(&shot), 1);
        info->Release();
        Header(2, "Old one", "OLDWORLD", 1, 29, "");
        Header(3, "Ancient", "OLDWORLD", 1, 27, "");
        Header(4, "Later", "FUTUREWORLD", 1, 31,
               "\tVersionPoint=int:0\n\tVersionInt=int:2\n\tVersionAppName=string:Korvad II - 1.31\n");
        Header(5, "", "NEWWORLD", 1, 30, "\tVersionPoint=int:0\n\tVersionInt=int:0\n");
    }
    // The new menu is found by its name when RunMenu runs, so it must be made before that call.
    // Each test deletes its menu itself, before TearDown deletes the manager the menu was given.
    WatchedMenu* MakeMenu(const char* name, oTMenuSavegameMode mode) {
        WatchedMenu* m = new WatchedMenu(zSTRING(name), mode);
        m->SetSavegameManager(manager);
        return m;
    }
};

TEST_F(SavegameMenus, LoadMenuShowsEachKindOfHeaderAndReturnsTheSlot) {
    WatchedMenu* load = MakeMenu("MENU_SAVEGAME_LOAD", SAVEGAME_MODE_LOAD);
    // The cursor starts on slot 1, so four steps down reach slot 5, and Return picks it.
    Keys({K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_RETURN});
    EXPECT_EQ(RunMenu("MENU_SAVEGAME_LOAD"), 1);
    EXPECT_EQ(Option("INTERNAL", "menuAction"), "SAVEGAME_LOAD");
    EXPECT_EQ(load->GetSelectedSlot(), 5);

    EXPECT_EQ(load->titlesAtOpening[0], "Quick save") << "the quick-save item keeps its script text";
    EXPECT_EQ(load->titlesAtOpening[1], "Harbour");
    EXPECT_EQ(load->titlesAtOpening[2], "Old one");
    EXPECT_EQ(load->titlesAtOpening[3], "xxx");
    EXPECT_EQ(load->titlesAtOpening[5], "???");
    EXPECT_EQ(load->titlesAtOpening[6], "---");
    EXPECT_EQ(load->titlesAtOpening[20], "---");

    // Five changes for four key steps, because the selection made at opening counts as one.
    ASSERT_EQ(load->shown.size(), 5u);
    struct Want {
        int slot;
        const char *level, *gameTime, *date, *playTime;
        bool picture;
    } want[] = {
        {1, "Newworld", "Day 3 - 10:04", "5.3.2003 - 9:07", "2h 5min", true},
        {2, "Oldworld (1.29)", "Day 5 - 7:09", "1.2.2003 - 3:04", "0h 0min", false},
        {3, "", "", "", "0h 0min", false},
        {4, "Futureworld (1.31.0.2)", "Day 5 - 7:09", "1.2.2003 - 3:04", "0h 0min", false},
        {5, "Newworld", "Day 5 - 7:09", "1.2.2003 - 3:04", "0h 0min", false},
    };
    for (std::size_t i = 0; i < 5; ++i) {
        const WatchedMenu::Shown& s = load->shown[i];
        EXPECT_EQ(s.slot, want[i].slot);
        EXPECT_EQ(s.level, want[i].level) << s.slot;
        EXPECT_EQ(s.gameTime, want[i].gameTime) << s.slot;
        EXPECT_EQ(s.date, want[i].date) << s.slot;
        EXPECT_EQ(s.playTime, want[i].playTime) << s.slot;
        EXPECT_EQ(s.picture, want[i].picture) << s.slot;
    }
    // The first change comes from -1, as no slot was selected before the menu opened.
    EXPECT_EQ(load->previous, (std::vector<int>{-1, 1, 2, 3, 4}));

    // closed: no thumbnail stays loaded, the stand-in texts did not become titles
    EXPECT_EQ(load->ThumbItem(), nullptr);
    for (int slot = 0; slot <= SAVEGAME_SLOT_MAX; ++slot)
        EXPECT_EQ(manager->GetSavegame(slot)->GetThumbPic(), nullptr) << slot;
    // GetByName hands out a reference, which is given back by the Release below.
    zCMenuItem* thumb = zCMenuItem::GetByName("MENUITEM_LOADSAVE_THUMBPIC");
    EXPECT_EQ(thumb->backTex, nullptr);
    thumb->Release();
    // Slot 3 was displayed as "xxx", yet its info must still hold the title from the file.
    EXPECT_EQ(manager->GetSavegame(3)->title.ToStdString(), "Ancient");
    EXPECT_EQ(manager->GetSavegame(5)->title.ToStdString(), "");
    EXPECT_EQ(manager->GetSavegame(0)->title.ToStdString(), "Quick save");
    EXPECT_EQ(manager->GetSavegame(1)->title.ToStdString(), "Harbour");
    delete load;
}

TEST_F(SavegameMenus, SaveMenuTakesTheTypedTitleAndKeepsTheOthers) {
    WatchedMenu* save = MakeMenu("MENU_SAVEGAME_SAVE", SAVEGAME_MODE_SAVE);
    // to slot 6, name it "ab"
    Keys({K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_RETURN, K_A, K_B, K_RETURN});
    // Five steps lead to slot 6, the first Return starts the typing and the second confirms it.
    // The result is "ab" and not "---ab", so the placeholder of an empty slot is no part of the
    // edited line.
    EXPECT_EQ(RunMenu("MENU_SAVEGAME_SAVE"), 1);
    EXPECT_EQ(Option("INTERNAL", "menuAction"), "SAVEGAME_SAVE");
    EXPECT_EQ(save->GetSelectedSlot(), 6);
    EXPECT_EQ(manager->GetSavegame(6)->title.ToStdString(), "ab");
    EXPECT_EQ(manager->GetSavegame(1)->title.ToStdString(), "Harbour");
    EXPECT_EQ(manager->GetSavegame(3)->title.ToStdString(), "Ancient");
    EXPECT_EQ(manager->GetSavegame(5)->title.ToStdString(), "");
    EXPECT_EQ(manager->GetSavegame(7)->title.ToStdString(), "---");

    // cancelled while typing: nothing chosen, the title stays
    zoptions->WriteString("INTERNAL", "menuAction", "RESUME_GAME");
    // The first Escape ends the typing, the second closes the menu. The option was overwritten
    // beforehand, because SAVEGAME_SAVE left from the first run would otherwise hide a wrong
    // write.
    Keys({K_DOWN, K_RETURN, K_C, K_ESC, K_ESC});
    EXPECT_EQ(RunMenu("MENU_SAVEGAME_SAVE"), 0);
    EXPECT_EQ(Option("INTERNAL", "menuAction"), "RESUME_GAME");
    EXPECT_EQ(manager->GetSavegame(2)->title.ToStdString(), "Old one");

    // typing over a stand-in text starts from an empty line; cancelled, the stand-in comes back
    Keys({K_DOWN, K_DOWN, K_RETURN, K_C, K_ESC, K_DOWN, K_DOWN, K_RETURN, K_C, K_RETURN});
    // The cursor starts on slot 1 again: two steps to slot 3, where typing is cancelled, then two
    // more to slot 5, where "c" is confirmed.
    EXPECT_EQ(RunMenu("MENU_SAVEGAME_SAVE"), 1);
    EXPECT_EQ(save->GetSelectedSlot(), 5);
    EXPECT_EQ(manager->GetSavegame(5)->title.ToStdString(), "c");
    EXPECT_EQ(manager->GetSavegame(3)->title.ToStdString(), "Ancient");
    delete save;
}

TEST_F(SavegameMenus, ItemsAreSlotsByTheirNames) {
    // The rules behind the cases: some text must precede "_SLOT", the first "_SLOT" counts (5, not
    // 9), leading blanks and a sign are accepted, and missing digits read as 0. Numbers below 0,
    // above 20 or too large to hold give -1.
    struct Case {
        const char* name;
        int slot;
    } cases[] = {{"T_A_SLOT1", 1},
                 {"_SLOT3", -1},
                 {"X_SLOT21", -1},
                 {"X_SLOT-1", -1},
                 {"X_SLOT", 0},
                 {"X_SLOTXY", 0},
                 {"X_SLOT 7", 7},
                 {"X_SLOT+4", 4},
                 {"X_SLOT-0", 0},
                 {"T_BACK", -1},
                 {"X_SLOT99999999999999999999", -1},
                 {"X_SLOT5_SLOT9", 5},
                 {"MENU_ITEM_SAVE_SLOT20", 20}};
    for (const Case& c : cases)
        EXPECT_EQ(oCMenuSavegame::GetSlotNrOfName(c.name), c.slot) << c.name;
    zCMenu* m = zCMenu::Create("T_SLOTS");
    for (const char* name : {"T_A_SLOT1", "T_SLOT21"}) {
        zCMenuItem* item = zCMenuItem::GetByName(name);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_EQ(oCMenuSavegame::GetMenuItemSlotNr(item), oCMenuSavegame::GetSlotNrOfName(name));
        item->Release();
    }
    m->Release();
    // No item counts as no slot, so callers may pass a null pointer.
    EXPECT_EQ(oCMenuSavegame::GetMenuItemSlotNr(nullptr), -1);
}

TEST_F(SavegameMenus, CursorChangesOnlyBetweenSlotsShowTheHeader) {
    WatchedMenu* m = MakeMenu("T_SLOTS", SAVEGAME_MODE_LOAD);
    // A_SLOT1 -> B_SLOT1 (same slot) -> BACK (no slot: the spare header) -> SLOT21 (no slot)
    Keys({K_DOWN, K_DOWN, K_DOWN, K_ESC});
    // Three steps give only one change after the opening one: slot 1 to slot 1 is no change, 1 to
    // -1 is, and -1 to -1 is not.
    EXPECT_EQ(RunMenu("T_SLOTS"), 0);
    ASSERT_EQ(m->shown.size(), 2u);
    EXPECT_EQ(m->shown[0].slot, 1);
    EXPECT_EQ(m->shown[1].slot, -1);
    EXPECT_EQ(m->previous, (std::vector<int>{-1, 1}));
    EXPECT_EQ(m->shown[1].playTime, "<none>") << "the fixture menu has no display items";
    EXPECT_EQ(m->GetSelectedSlot(), -1);
    // Showing the spare header must not have altered the title of the slot selected before it.
    EXPECT_EQ(manager->GetSavegame(1)->title.ToStdString(), "Harbour");
    delete m;
}

} // namespace

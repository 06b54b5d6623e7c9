// The menus' sounds through a sound system that records them: browsing, selecting and leaving,
// the start sound once per run, the new-game sound out of game only, the sound action, and the
// references the menus hold.
#include <gtest/gtest.h>

#include "engine/sound/base/zSound.h"
#include "tests/engine/ui/zMenu_fixture.h"

namespace {

using namespace menutest;

// The menu lists four selectable texts, and the key scripts below count on their order: T_NEW is
// two K_DOWN from the top, and T_DOOR is one K_UP, by wrapping. T_A and T_B have no action of
// their own.
const char* const kInstances = R"(
prototype C_T (C_MENU_ITEM) { font = MENU_FONT; kind = ITEM_TEXT; width = 4000; height = 600; flags = IT_SELECTABLE; };
instance T_SOUNDS (C_MENU) { items[0] = "T_A"; items[1] = "T_B"; items[2] = "T_NEW"; items[3] = "T_DOOR"; };
instance T_A (C_T) { text[0] = "a"; };
instance T_B (C_T) { text[0] = "b"; };
instance T_NEW (C_T) { text[0] = "new"; actions[0] = SEL_CLOSE; actionArgs[0] = "NEW_GAME"; };
instance T_DOOR (C_T) { text[0] = "door"; actions[0] = SEL_SOUND; actionArgs[0] = "DOOR"; actions[1] = SEL_BACK; };
)";

// The count behind the pointer goes up and down with each object's life, so a test can see from it
// whether a menu released what it loaded.
struct NamedFX : zCSoundFXDummy {
    explicit NamedFX(std::string n, int* alive) : name(std::move(n)), living(alive) { ++*living; }
    ~NamedFX() override { --*living; }
    void SetIsFixed(int f) override { fixed = f; }
    int GetIsFixed() override { return fixed; }
    std::string name;
    int* living;
    int fixed = 0;
};

// What the menus load and play, by name.
struct RecSound : zCSoundSystemDummy {
    std::vector<std::string> loads, plays;
    std::vector<std::string> known = {"MENU_BROWSE", "MENU_SELECT", "MENU_ESC",
                                      "GAMESTART",   "NEWGAME",     "DOOR"};
    int alive = 0;
    zCSoundFX* LoadSoundFXScript(const zSTRING& name) override {
        // The request is noted before the lookup, so a name that is not known is recorded too. A
        // known name gives a new object that the caller must release.
        loads.push_back(name.ToStdString());
        for (const std::string& k : known)
            if (k == name.ToStdString()) return new NamedFX(k, &alive);
        return nullptr;
    }
    zTSoundHandle PlaySound(zCSoundFX* sfx, int slot) override {
        // The cast holds because the sounds handed out above are NamedFX. An entry reads like
        // "NEWGAME(fixed)@0": name, fixed mark, slot. The handle is the count so far, so it starts
        // at 1.
        plays.push_back(static_cast<NamedFX*>(sfx)->name + (sfx->GetIsFixed() ? "(fixed)" : "") + "@" +
                        std::to_string(slot));
        return int(plays.size());
    }
};

class MenuSounds : public MenuTest {
protected:
    RecSound sound;
    zCSoundSystem* saved = nullptr;
    std::string Instances() const override { return kInstances; }
    void SetUp() override {
        saved = zsound;
        // This must come before MenuTest::SetUp, whose zCMenu::Startup already loads the three key
        // sounds. The start flag is static and a run uses it up, so it is set again for each test.
        zsound = &sound;
        zCMenu::playStartSound = 1;
        MenuTest::SetUp();
    }
    void TearDown() override {
        // Shutdown in the base gives back the key sounds, so the count can be 0 only after this
        // call.
        MenuTest::TearDown();
        EXPECT_EQ(sound.alive, 0) << "the menus released every sound";
        zsound = saved;
    }
};

TEST_F(MenuSounds, KeysSoundAndTheStartSoundSoundsOnce) {
    EXPECT_EQ(sound.loads, (std::vector<std::string>{"MENU_BROWSE", "MENU_SELECT", "MENU_ESC"}));
    Keys({K_DOWN, K_UP, K_ESC});
    RunMenu("T_SOUNDS");
    EXPECT_EQ(sound.plays, (std::vector<std::string>{"GAMESTART(fixed)@0", "MENU_BROWSE@0", "MENU_BROWSE@0",
                                                     "MENU_ESC@0"}));
    EXPECT_EQ(sound.alive, 3) << "the start sound went with the menu";
    sound.plays.clear();
    Keys({K_ESC});
    RunMenu("T_SOUNDS");
    EXPECT_EQ(sound.plays, (std::vector<std::string>{"MENU_ESC@0"})) << "the start sound sounds once a run";
}

TEST_F(MenuSounds, NewGameAndTheSoundActionOutOfGame) {
    // Two steps down from T_A reach T_NEW, whose word NEW_GAME brings the extra sound after the
    // select sound.
    Keys({K_DOWN, K_DOWN, K_RETURN});
    EXPECT_EQ(RunMenu("T_SOUNDS"), 1);
    EXPECT_EQ(sound.plays, (std::vector<std::string>{"GAMESTART(fixed)@0", "MENU_BROWSE@0", "MENU_BROWSE@0",
                                                     "MENU_SELECT@0", "NEWGAME(fixed)@0"}));
    sound.plays.clear();
    // the sound action plays the named sound and lets it go; the item then goes back
    Keys({K_UP, K_RETURN});
    RunMenu("T_SOUNDS");
    EXPECT_EQ(sound.plays, (std::vector<std::string>{"MENU_BROWSE@0", "MENU_SELECT@0", "DOOR@0"}));
    EXPECT_EQ(sound.alive, 3);
}

TEST_F(MenuSounds, InGameTheMenusStayWithTheirKeySounds) {
    // SetUp has put this to 0, so it is changed here. Neither GAMESTART nor NEWGAME may sound now,
    // although the start flag is still set.
    zCMenu::inGameMenu = 1;
    Keys({K_DOWN, K_DOWN, K_RETURN});
    RunMenu("T_SOUNDS");
    EXPECT_EQ(sound.plays, (std::vector<std::string>{"MENU_BROWSE@0", "MENU_BROWSE@0", "MENU_SELECT@0"}));
}

} // namespace

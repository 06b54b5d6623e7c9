// The key-binding menu on injected keys, checked against the raw [KEYS] values and the
// bindings of the input.
#include "game/shell/oMenu_ChgKeys.h"
#include "tests/engine/ui/zMenu_fixture.h"

#include <vector>

namespace {

using namespace menutest;

// Control values used beside those of the shared fixture. They stay below 0x8000, the bit a test
// further down sets to inject a key release.
enum : unsigned short { K_D = 0x20, K_W = 0x11, K_HOME_KEY = 0xC7, K_UP_KEY = 0xC8 };

// Each command item names its binding item in "RUN ...", and the binding item names its entry in
// [KEYS] through optionKey. Only command items are selectable, so one step down goes from command
// to command: two steps lead from T_CMD_UP to T_CMD_ACTION. T_CMD_NOBODY names an item that does
// not exist on purpose.
const char* const kInstances = R"(
prototype C_K (C_MENU_ITEM) {
    font = MENU_FONT_SMALL;
    kind = ITEM_TEXT;
    width = 3000;
    height = 400;
    flags = IT_SELECTABLE;
    actions[0] = SEL_COMMAND;
};
prototype C_B (C_MENU_ITEM) {
    font = MENU_FONT_SMALL;
    kind = ITEM_TEXT;
    optionSection = "KEYS";
    x = 4000;
    width = 4000;
    height = 400;
};
instance T_KEYS (C_MENU) {
    items[0] = "T_CMD_UP";
    items[1] = "T_KEY_UP";
    items[2] = "T_CMD_DOWN";
    items[3] = "T_KEY_DOWN";
    items[4] = "T_CMD_ACTION";
    items[5] = "T_KEY_ACTION";
    items[6] = "T_CMD_NOBODY";
    items[7] = "T_CMD_DEFAULT";
    defaultOutGame = 0;
};
instance T_CMD_UP (C_K) { text[0] = "forward"; actionArgs[0] = "RUN T_KEY_UP"; y = 100; };
instance T_KEY_UP (C_B) { optionKey = "keyUp"; y = 100; };
instance T_CMD_DOWN (C_K) { text[0] = "back"; actionArgs[0] = "RUN T_KEY_DOWN"; y = 600; };
instance T_KEY_DOWN (C_B) { optionKey = "keyDown"; y = 600; };
instance T_CMD_ACTION (C_K) { text[0] = "action"; actionArgs[0] = "RUN T_KEY_ACTION"; y = 1100; };
instance T_KEY_ACTION (C_B) { optionKey = "keyAction"; y = 1100; };
instance T_CMD_NOBODY (C_K) { text[0] = "nobody"; actionArgs[0] = "RUN T_NO_SUCH_ITEM"; y = 1600; };
instance T_CMD_DEFAULT (C_K) { text[0] = "defaults"; actionArgs[0] = "SETDEFAULT"; y = 2100; };
)";

// Expected texts are built from the input's own key names, so the tests do not depend on what a
// key is called.
std::string Name(unsigned short v) {
    return zCInput::GetNameByControlValue(v).ToStdString();
}

class ChgKeys : public MenuTest {
public:
    oCMenu_ChgKeys* menu = nullptr;

    std::string Instances() const override { return kInstances; }
    void SetUp() override {
        MenuTest::SetUp();
        // Made after the base SetUp, which has to bring up the menu system and its scripts first.
        menu = new oCMenu_ChgKeys("T_KEYS"); // the menu registry deletes it at shut-down
    }
    // Writes the entry past the menu, two bytes per control with the low byte first: K_D (0x20)
    // becomes 20 00. An empty list writes an entry of length zero.
    void Store(const char* key, std::vector<unsigned short> values) {
        std::vector<unsigned char> bytes;
        for (unsigned short v : values)
            bytes.push_back(static_cast<unsigned char>(v & 0xFF)),
                bytes.push_back(static_cast<unsigned char>(v >> 8));
        zoptions->WriteRaw("KEYS", key, bytes.data(), static_cast<int>(bytes.size()));
    }
    // The reverse of Store. ReadRaw hands over a buffer that the caller frees, and a single odd
    // byte at the end would be ignored.
    std::vector<unsigned short> Stored(const char* key) {
        void* raw = nullptr;
        const int n = zoptions->ReadRaw("KEYS", key, raw);
        const auto* b = static_cast<const unsigned char*>(raw);
        std::vector<unsigned short> values;
        for (int i = 0; i + 1 < n; i += 2)
            values.push_back(static_cast<unsigned short>(b[i] | (b[i + 1] << 8)));
        delete[] static_cast<unsigned char*>(raw);
        return values;
    }
    // Asks the input for its live bindings, which can differ from the stored entry until the menu
    // applies them.
    std::vector<unsigned short> Bound(unsigned short logicalKey) {
        zCArray<unsigned short> controls;
        zinput->GetBinding(logicalKey, controls);
        return std::vector<unsigned short>(controls.begin(), controls.end());
    }
    std::string Shown(const char* item) { return Item(item)->GetText(0).ToStdString(); }
    // Replaces whatever keys were left over. Every sequence passed in ends with Escape, so that
    // the menu closes.
    void Run(std::initializer_list<unsigned short> keys) {
        feed.keys.assign(keys.begin(), keys.end());
        menu->Run();
    }
};

TEST_F(ChgKeys, ShowsTheStoredBindings) {
    Store("keyUp", {K_A, K_B});
    Store("keyDown", {K_C});
    Store("keyAction", {K_A, K_B, K_C}); // only two are shown
    menu->InitText();
    EXPECT_EQ(Shown("T_KEY_UP"), Name(K_A) + ", " + Name(K_B));
    EXPECT_EQ(Shown("T_KEY_DOWN"), Name(K_C));
    EXPECT_EQ(Shown("T_KEY_ACTION"), Name(K_A) + ", " + Name(K_B));
    // The second control's name is also kept by itself in the item's extra strings.
    EXPECT_EQ(Item("T_KEY_UP")->script.extraStrings[1].ToStdString(), Name(K_B));
    // an empty entry shows nothing
    Store("keyDown", {});
    menu->InitText();
    EXPECT_EQ(Shown("T_KEY_DOWN"), "");
}

TEST_F(ChgKeys, BindingAThirdControlDropsTheOlder) {
    Store("keyUp", {K_A, K_B});
    // Return on the first command starts the wait, K_C is taken as the new control and Escape
    // leaves the menu. From {A, B} the older A drops out, giving {B, C} on screen, in the entry
    // and in the input.
    Run({K_RETURN, K_C, K_ESC});
    EXPECT_EQ(Shown("T_KEY_UP"), Name(K_B) + ", " + Name(K_C));
    EXPECT_EQ(Stored("keyUp"), (std::vector<unsigned short>{K_B, K_C}));
    EXPECT_EQ(Bound(GAME_UP), (std::vector<unsigned short>{K_B, K_C}));
}

TEST_F(ChgKeys, AnEntryOfThreeIsRewrittenWithTwo) {
    Store("keyAction", {K_A, K_B, K_C});
    // Only A and B of the three are taken up. Adding D drops A and leaves {B, D}, so the stored
    // third control C is lost.
    Run({K_DOWN, K_DOWN, K_RETURN, K_D, K_ESC});
    EXPECT_EQ(Shown("T_KEY_ACTION"), Name(K_B) + ", " + Name(K_D));
    EXPECT_EQ(Stored("keyAction"), (std::vector<unsigned short>{K_B, K_D}));
}

TEST_F(ChgKeys, AControlTheItemHasChangesNothing) {
    Store("keyUp", {K_A, K_B});
    const std::string before = zoptions->ReadString("KEYS", "keyUp").ToStdString();
    Run({K_RETURN, K_B, K_ESC});
    EXPECT_EQ(Shown("T_KEY_UP"), Name(K_A) + ", " + Name(K_B));
    // The raw string is compared, so even a mere reordering to {B, A} would fail.
    EXPECT_EQ(zoptions->ReadString("KEYS", "keyUp").ToStdString(), before);
}

TEST_F(ChgKeys, TheControlIsTakenFromTheOtherItemsOnScreenOnly) {
    Store("keyUp", {K_A});
    Store("keyDown", {K_C});
    Store("keyAction", {K_C, K_B});
    Run({K_RETURN, K_C, K_ESC});
    EXPECT_EQ(Shown("T_KEY_UP"), Name(K_A) + ", " + Name(K_C));
    EXPECT_EQ(Shown("T_KEY_DOWN"), "???");
    EXPECT_EQ(Shown("T_KEY_ACTION"), Name(K_B));
    // their entries still hold the control
    EXPECT_EQ(Stored("keyDown"), std::vector<unsigned short>{K_C});
    EXPECT_EQ(Stored("keyAction"), (std::vector<unsigned short>{K_C, K_B}));

    // a second binding taken away shows the first
    Store("keyAction", {K_B, K_D});
    // keyUp is {A, C} after the first run, so D pushes out A here. "action" loses its second
    // control D and shows B.
    Run({K_RETURN, K_D, K_ESC});
    EXPECT_EQ(Shown("T_KEY_ACTION"), Name(K_B));
}

TEST_F(ChgKeys, EscapeEndsTheWaitReturnAndReleasesDoNot) {
    Store("keyUp", {K_A, K_B});
    // The second Return falls into the wait and is not bound. The first Escape ends only the wait,
    // and the next one closes the menu.
    Run({K_RETURN, K_RETURN, K_ESC, K_ESC});
    EXPECT_EQ(Stored("keyUp"), (std::vector<unsigned short>{K_A, K_B}));
    EXPECT_EQ(Shown("T_KEY_UP"), Name(K_A) + ", " + Name(K_B));
    EXPECT_FALSE(Item("T_KEY_UP")->GetIsActive());

    // The value with 0x8000 is the release of K_C and is passed over, so the wait goes on until
    // K_D is pressed: {A, B} becomes {B, D}.
    Run({K_RETURN, K_RETURN, static_cast<unsigned short>(0x8000 | K_C), K_D, K_ESC});
    EXPECT_EQ(Stored("keyUp"), (std::vector<unsigned short>{K_B, K_D}));
}

TEST_F(ChgKeys, DeleteClearsAndLeavingBringsTheDefaultBack) {
    Store("keyUp", {K_A, K_B});
    menu->InitText();
    // Delete works on the binding item named by the active command, so that command has to be made
    // active first.
    ASSERT_TRUE(menu->SetActiveItem(Item("T_CMD_UP")));
    EXPECT_EQ(menu->HandleEvent(K_DELETE), 1);
    EXPECT_EQ(Shown("T_KEY_UP"), "");
    // Delete empties the entry but does not remove it; reading the values alone might not tell the
    // two apart.
    EXPECT_TRUE(zoptions->EntryExists("KEYS", "keyUp"));
    EXPECT_TRUE(Stored("keyUp").empty());
    EXPECT_TRUE(Bound(GAME_UP).empty());
    // Leaving fills the emptied binding from the default set, in the entry as well as in the
    // input.
    menu->Leave();
    // default set 0 of the forward key
    EXPECT_EQ(Stored("keyUp"), (std::vector<unsigned short>{K_UP_KEY, K_HOME_KEY}));
    EXPECT_EQ(Bound(GAME_UP), (std::vector<unsigned short>{K_UP_KEY, K_HOME_KEY}));
}

TEST_F(ChgKeys, DeleteOnTheMenuKeysAndOnACommandNamingNoItem) {
    Store("keyUp", {K_A});
    // Delete through the menu's own run, on the item under the cursor
    Run({K_DELETE, K_ESC});
    // The default set is back because Escape left the menu after Delete had cleared K_A.
    EXPECT_EQ(Stored("keyUp"), (std::vector<unsigned short>{K_UP_KEY, K_HOME_KEY}));

    Store("keyUp", {K_A});
    ASSERT_TRUE(menu->SetActiveItem(Item("T_CMD_NOBODY")));
    // The event still counts as handled, but with no item to clear nothing is written.
    EXPECT_EQ(menu->HandleEvent(K_DELETE), 1);
    EXPECT_EQ(Stored("keyUp"), std::vector<unsigned short>{K_A});
}

TEST_F(ChgKeys, ResetsToEitherDefaultSet) {
    Store("keyUp", {K_A});
    Store("keyDown", {K_A});
    // The command is given directly, without running the menu, and still updates the texts, the
    // entries and the input.
    EXPECT_EQ(menu->ExecCommand("SETALTERNATIVE"), 1);
    EXPECT_EQ(Shown("T_KEY_UP"), Name(K_UP_KEY) + ", " + Name(K_W));
    EXPECT_EQ(Stored("keyUp"), (std::vector<unsigned short>{K_UP_KEY, K_W}));
    EXPECT_EQ(Bound(GAME_UP), (std::vector<unsigned short>{K_UP_KEY, K_W}));
    EXPECT_EQ(Stored("keyDown"), (std::vector<unsigned short>{0xD0, 0x1F}));

    // the command item of the menu
    Run({K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_RETURN, K_ESC});
    EXPECT_EQ(Shown("T_KEY_UP"), Name(K_UP_KEY) + ", " + Name(K_HOME_KEY));
    EXPECT_EQ(Stored("keyUp"), (std::vector<unsigned short>{K_UP_KEY, K_HOME_KEY}));
}

TEST_F(ChgKeys, CommandsNamingNoBindingItemAreIgnored) {
    Store("keyUp", {K_A});
    // One key is left waiting as a probe: a wait started by mistake would consume it. "RUN
    // T_CMD_UP" covers an item that exists but is no binding item.
    feed.keys.assign({K_C});
    for (const char* command : {"RUN T_NO_SUCH_ITEM", "RUN T_CMD_UP", "RUN", "BOGUS", ""})
        EXPECT_EQ(menu->ExecCommand(command), 1) << command;
    // no wait for a key began
    EXPECT_EQ(feed.keys.size(), 1u);
    feed.keys.clear();
    EXPECT_EQ(Stored("keyUp"), std::vector<unsigned short>{K_A});
}

// Looking the menu up by name must return the registered native object and not a plain menu built
// from the script.
TEST_F(ChgKeys, TheMenuSystemRunsTheNativeMenu) {
    EXPECT_EQ(zCMenu::Create("T_KEYS"), menu);
}

} // namespace

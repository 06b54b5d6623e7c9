// Logical key bindings: the mapping list, the options entries and the default sets.
#include <gtest/gtest.h>

#include "tests/engine/ui/zinput_fixture.h"

#include <cstdio>
#include <string>
#include <vector>

using inputtest::BareInput;
using inputtest::OptionsScope;

namespace {

// Writes every word as four hex digits, low byte first, which is how the options entries store a
// list: 0x20C becomes "0c02", and {0xC8, 0x11} becomes "c8001100".
std::string Hex(const std::vector<unsigned short>& values) {
    std::string out;
    char buf[8];
    for (unsigned short v : values) {
        std::snprintf(buf, sizeof buf, "%02x%02x", v & 0xFF, v >> 8);
        out += buf;
    }
    return out;
}

// Returns the marker {0xDEAD} when the logical key has no mapping at all, so that a test can tell
// this from a key mapped to an empty list, which comes back as {}.
std::vector<unsigned short> Binding(zCInput& input, unsigned short key) {
    zCArray<unsigned short> a;
    if (!input.GetBinding(key, a)) return {0xDEAD};
    return std::vector<unsigned short>(a.begin(), a.end());
}

// One logical key: its options entry, its number, and the values it must get from BindKeys(0)
// (set0) and BindKeys(1) (set1) when the options are empty.
struct Expected {
    const char* entry;
    unsigned short key;
    std::vector<unsigned short> set0, set1;
};

// The default sets as the key menu documents them.
const std::vector<Expected> kSets = {
    {"keyUp", 3, {0xC8, 0xC7}, {0xC8, 0x11}},
    {"keyDown", 4, {0xD0}, {0xD0, 0x1F}},
    {"keyLeft", 1, {0xD2}, {0xCB, 0x10}},
    {"keyRight", 2, {0xC9}, {0xCD, 0x12}},
    {"keyStrafeLeft", 18, {0xCB}, {0xD3, 0x1E}},
    {"keyStrafeRight", 19, {0xCD}, {0xD1, 0x20}},
    {"keyAction", 5, {0x1D, 0x20C}, {0x1D, 0x20C}},
    {"keySlow", 6, {0x2A}, {0x2A}},
    {"keySMove", 11, {0x38, 0xB8}, {0x38, 0xB8}},
    {"keyWeapon", 8, {0x39}, {0x39}},
    {"keySneak", 17, {0x1E, 0x37}, {0x2D, 0x37}},
    {"keyLook", 16, {0x52, 0x13}, {0x52, 0x13}},
    {"keyLookFP", 23, {0x53, 0x21}, {0x53, 0x21}},
    {"keyEnd", 14, {0x01}, {0x01}},
    {"keyInventory", 15, {0x0F, 0x0E}, {0x0F, 0x0E}},
    {"keyShowStatus", 20, {0x1F, 0x30}, {0x30}},
    {"keyShowLog", 21, {0x26, 0x31}, {0x31}},
    {"keyShowMap", 22, {0x32}, {0x32}},
    {"keyActionLeft", 26, {0xD3, 0x34}, {0xD3, 0x34}},
    {"keyActionRight", 27, {0xD1, 0x1A}, {0xD1, 0x1A}},
    {"keyParade", 25, {0x20D, 0xCF}, {0x20D, 0xCF}},
    {"keyLockTarget", 24, {0x1C, 0x15}, {0x1C, 0x15}},
    {"keyPotion", 28, {0x19}, {0x19}},
    {"keyHeal", 29, {0x23}, {0x23}},
};

// gtest builds a new fixture for each test, so no binding or option carries over. The scope is
// declared before the input, so it is constructed first and destroyed last.
struct Bindings : ::testing::Test {
    OptionsScope scope;
    BareInput input;
};

TEST_F(Bindings, StartUpOnEmptyOptionsWritesAllThreeSections) {
    input.BindKeys(1);
    // The first call has already filled [KEYS], so this one adds [KEYSDEFAULT0] but leaves both
    // the stored keys and the live bindings at set 1.
    input.BindKeys(0);
    for (const Expected& e : kSets) {
        EXPECT_EQ(scope.Saved("KEYS", e.entry), Hex(e.set1)) << e.entry;
        EXPECT_EQ(scope.Saved("KEYSDEFAULT1", e.entry), Hex(e.set1)) << e.entry;
        EXPECT_EQ(scope.Saved("KEYSDEFAULT0", e.entry), Hex(e.set0)) << e.entry;
        EXPECT_EQ(Binding(input, e.key), e.set1) << e.entry;
    }
    EXPECT_EQ(scope.Saved("KEYS", "keyUp"), "c8001100");
    EXPECT_EQ(scope.Saved("KEYSDEFAULT0", "keyUp"), "c800c700");
    EXPECT_EQ(scope.Saved("KEYS", "keyAction"), "1d000c02");
    // Set 1 gives 0xD3 to both keyStrafeLeft (18) and keyActionLeft (26).
    EXPECT_EQ(input.GetFirstBindedLogicalKey(0xD3), 18); // the smaller logical key wins
    // These numbers have no row in kSets, so they must have no mapping, not even an empty one.
    for (unsigned short never : {7, 9, 10, 12, 13})
        EXPECT_EQ(Binding(input, never), std::vector<unsigned short>{0xDEAD});
}

TEST_F(Bindings, SetZeroAloneBindsItsOwnColumn) {
    input.BindKeys(0);
    for (const Expected& e : kSets)
        EXPECT_EQ(Binding(input, e.key), e.set0) << e.entry;
    // In set 0 keyStrafeLeft has 0xCB instead, which leaves keyActionLeft (26) as the one holder
    // of 0xD3.
    EXPECT_EQ(input.GetFirstBindedLogicalKey(0xD3), 26);
    // No row holds 0x4E. The answer 0 means "no logical key" and cannot be mistaken for a hit,
    // since the keys in kSets start at 1.
    EXPECT_EQ(input.GetFirstBindedLogicalKey(0x4E), 0);
}

TEST_F(Bindings, AHandEditedDefaultChangesOnlyKeysMissingFromKeys) {
    // keyUp stands in both sections and keyDown only among the defaults, so the two keys show
    // which section is asked first.
    scope.Raw("KEYS", "keyUp", "4800");
    scope.Raw("KEYSDEFAULT1", "keyUp", "1700");
    scope.Raw("KEYSDEFAULT1", "keyDown", "2500");
    input.BindKeys(1);
    EXPECT_EQ(Binding(input, GAME_UP), std::vector<unsigned short>{0x48});   // [KEYS] wins
    EXPECT_EQ(Binding(input, GAME_DOWN), std::vector<unsigned short>{0x25}); // the edited default
    // A key missing from [KEYS] is written there with the default that was used, here the edited
    // 0x25 and not the built-in {0xD0, 0x1F}.
    EXPECT_EQ(scope.Saved("KEYS", "keyDown"), "2500");
    EXPECT_EQ(scope.Saved("KEYSDEFAULT1", "keyUp"), "1700"); // kept as written
    EXPECT_EQ(Binding(input, GAME_LEFT), (std::vector<unsigned short>{0xCB, 0x10}));
}

TEST_F(Bindings, AnotherSetBindsOnlyTheSharedDefaults) {
    input.BindKeys(2);
    // The key is mapped, but to an empty list; a key without a mapping would give {0xDEAD}.
    EXPECT_EQ(Binding(input, GAME_UP), std::vector<unsigned short>{});
    EXPECT_EQ(scope.Saved("KEYS", "keyUp"), "<missing>"); // an empty list creates no entry
    // keyAction has the same values in both columns of kSets, so it does not depend on the set
    // number.
    EXPECT_EQ(Binding(input, GAME_ACTION), (std::vector<unsigned short>{0x1D, 0x20C}));
    EXPECT_FALSE(scope.options.SectionExists("KEYSDEFAULT0") || scope.options.SectionExists("KEYSDEFAULT1"));
}

TEST_F(Bindings, StoredWordsAreReadAsTheyStand) {
    struct Case {
        const char* stored;
        std::vector<unsigned short> bound;
    } cases[] = {
        {"c8001100", {0xC8, 0x11}},
        {"c80011", {0xC8}},           // a trailing odd byte is ignored
        {"0c02", {0x20C}},            // little-endian words
        {"ffff3000", {0xFFFF, 0x30}}, // out-of-range values stay in the list; queries skip them
        {"c8zz", {}},                 // the hex conversion stops at the bad pair
    };
    for (const Case& c : cases) {
        scope.Raw("KEYS", "keyUp", c.stored);
        // The default passed in is empty, so whatever gets bound comes from the stored text. Each
        // pass binds GAME_UP again and must read back the new list alone, with nothing left from
        // the pass before.
        input.BindOption("keyUp", GAME_UP, zCArray<unsigned short>());
        EXPECT_EQ(Binding(input, GAME_UP), c.bound) << c.stored;
    }
}

TEST_F(Bindings, BindKeepsOlderMappingsUnbindRemovesOne) {
    zCArray<unsigned short> a, b;
    a.InsertEnd(0x10);
    b.InsertEnd(0x11);
    input.Bind(GAME_LAME_HEAL, a);
    input.Bind(GAME_LAME_HEAL, b);
    // Two mappings now exist for the same logical key. The test accepts an answer from either and
    // does not fix which of them is found.
    EXPECT_TRUE(input.IsBinded(GAME_LAME_HEAL, 0x10) || input.IsBinded(GAME_LAME_HEAL, 0x11));
    // Each call takes away one mapping, so two are needed before the key counts as unbound.
    input.Unbind(GAME_LAME_HEAL);
    input.Unbind(GAME_LAME_HEAL);
    EXPECT_EQ(Binding(input, GAME_LAME_HEAL), std::vector<unsigned short>{0xDEAD});
    input.Unbind(GAME_LAME_HEAL); // nothing left: no effect
}

TEST_F(Bindings, MappingsStaySortedWhateverTheBindOrder) {
    for (unsigned short key : {20, 3, 29, 1, 14}) {
        zCArray<unsigned short> c;
        c.InsertEnd(0x30); // one value shared by all: the smallest logical key must answer
        input.Bind(key, c);
    }
    EXPECT_EQ(input.GetFirstBindedLogicalKey(0x30), 1);
    input.Unbind(1);
    EXPECT_EQ(input.GetFirstBindedLogicalKey(0x30), 3);
    EXPECT_EQ(input.IsBinded(29, 0x30), 1);
    EXPECT_EQ(input.IsBinded(29, 0x31), 0);
    zCArray<unsigned short> untouched;
    // The 7 is a marker: a lookup that fails must return 0 and leave the caller's array as it was,
    // neither emptied nor extended.
    untouched.InsertEnd(7);
    EXPECT_EQ(input.GetBinding(2, untouched), 0);
    EXPECT_EQ(untouched.GetNum(), 1);
}

TEST_F(Bindings, BaseDeviceAnswersNeutrally) {
    input.BindKeys(1);
    EXPECT_EQ(input.GetState(GAME_UP), 0.0f);
    EXPECT_EQ(input.GetToggled(GAME_UP), 1);
    EXPECT_EQ(input.SetState(GAME_UP, 1), 1);
    EXPECT_EQ(input.GetKey(1, 1), 0);
    EXPECT_EQ(input.GetDeviceConnected(zINPUT_JOYSTICK), 1);
    EXPECT_EQ(input.GetMouseIdle(), 0);
    // the toggled test runs only for a binding that holds
    EXPECT_EQ(input.IsBindedToggled(GAME_UP, 0xC8), 1);
    // In set 1 0x1E belongs to keyStrafeLeft, not to keyUp. The result is 0 although GetToggled
    // answers 1 for GAME_UP, so the binding itself must be part of the test.
    EXPECT_EQ(input.IsBindedToggled(GAME_UP, 0x1E), 0);
}

} // namespace

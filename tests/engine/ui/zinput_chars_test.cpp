// Characters of key codes in both built-in layouts under Shift, Caps Lock and AltGr.
#include <gtest/gtest.h>

#include "tests/engine/ui/zinput_fixture.h"

using inputtest::OptionsScope;

namespace {

// Modifiers are passed in the same three key slots as the character key, so a case can place them
// before or after it.
constexpr int SH = 0x2A, RSH = 0x36, ALTGR = 0xB8;

// Up to three keys held at once, with 0 for an unused slot, and the Caps Lock state. An expected 0
// means that the keys give no character.
struct CharCase {
    int k1, k2, k3;
    bool caps;
    // Unsigned, because the tables hold codes above 0x7F: where char is signed, 0xE4 would turn
    // into -28 and no longer equal 228.
    unsigned char expected;
};

// Expectations do not stop the loop, so one run reports each failing row, with its key codes in
// hex to match the tables.
void Check(uint32_t layout, const CharCase* cases, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const CharCase& c = cases[i];
        EXPECT_EQ(zInputCharFromKeys(c.k1, c.k2, c.k3, layout, c.caps), c.expected)
            << std::hex << c.k1 << " " << c.k2 << " " << c.k3 << " caps " << c.caps;
    }
}

// Keys that give the same character in both layouts.
const CharCase kShared[] = {
    {0x1E, SH, 0, false, 'A'},  {SH, 0x1E, 0, false, 'A'}, {0x1E, RSH, 0, false, 'A'},
    {SH, RSH, ALTGR, false, 0}, {0, 0x1E, 0, false, 0},    {0x39, SH, ALTGR, false, ' '},
    {0x9C, 0, 0, false, 13},    {0x1C, SH, 0, true, 13},   {0x0E, 0, 0, false, 8},
    {0x0F, 0, 0, false, 9},     {0x52, 0, 0, false, '0'},  {0x49, SH, 0, true, '9'},
    {0x4E, 0, 0, false, 0},     {0x20C, 0, 0, false, 0},   {0x1E, 0x20C, 0, false, 'a'},
    {0x11E, 0, 0, false, 'a'},  {-5, 0x1E, 0, false, 0},   {0x3B, 0, 0, false, 0},
};

// Caps Lock acts per key here. It reverses Shift on 0x02, 0x0C and 0x1B, so 0x02 gives '!' with
// Caps Lock and '1' again with Shift added, but it leaves 0x0D, 0x29 and 0x56 alone.
const CharCase kGerman[] = {
    // digit row: case keys, so Caps Lock flips them too
    {0x02, 0, 0, false, '1'},
    {0x02, SH, 0, false, '!'},
    {0x02, 0, 0, true, '!'},
    {0x02, SH, 0, true, '1'},
    {0x03, SH, 0, false, '"'},
    {0x04, SH, 0, false, 0xA7},
    {0x0B, SH, 0, false, '='},
    {0x0C, 0, 0, false, 0xDF},
    {0x0C, 0, 0, true, '?'},
    {0x0D, 0, 0, false, 0xB4},
    {0x0D, 0, 0, true, 0xB4},
    {0x0D, SH, 0, false, '`'},
    {0x15, 0, 0, false, 'z'},
    {0x2C, 0, 0, false, 'y'},
    {0x15, 0, 0, true, 'Z'},
    {0x1A, 0, 0, false, 0xFC},
    {0x1A, SH, 0, false, 0xDC},
    {0x27, 0, 0, true, 0xD6},
    {0x28, SH, 0, true, 0xE4},
    {0x1B, 0, 0, false, '+'},
    {0x1B, 0, 0, true, '*'},
    {0x2B, SH, 0, false, '\''},
    {0x33, SH, 0, false, ';'},
    {0x34, SH, 0, false, ':'},
    {0x29, 0, 0, true, '^'},
    {0x29, SH, 0, false, 0xB0},
    {0x35, 0, 0, false, '-'},
    {0x35, SH, 0, false, '_'},
    {0x56, 0, 0, false, '<'},
    {0x56, SH, 0, true, '>'},
    // AltGr: no Shift, Caps Lock ignored
    {0x12, ALTGR, 0, false, 0x80},
    {0x12, ALTGR, SH, false, 0},
    {0x10, ALTGR, 0, true, '@'},
    {0x08, ALTGR, 0, false, '{'},
    {0x0C, ALTGR, 0, false, '\\'},
    {0x32, ALTGR, 0, false, 0xB5},
    {0x56, ALTGR, 0, false, '|'},
    {0x03, ALTGR, 0, false, 0xB2},
    {0x1E, ALTGR, 0, false, 0},
};

// Caps Lock changes letters but not digits or signs: 0x02 stays '1' and 0x1A stays '['. With AltGr
// it still works on letters: 0x10 gives 0xE4, Caps Lock makes it 0xC4, and Shift with Caps Lock
// leads back to 0xE4. 0x35 keeps 0xBF under Caps Lock.
const CharCase kEnglish[] = {
    {0x02, 0, 0, true, '1'},
    {0x02, SH, 0, false, '!'},
    {0x03, SH, 0, true, '@'},
    {0x07, SH, 0, false, '^'},
    {0x0C, 0, 0, false, '-'},
    {0x0D, SH, 0, false, '+'},
    {0x15, 0, 0, false, 'y'},
    {0x2C, 0, 0, true, 'Z'},
    {0x2C, SH, 0, true, 'z'},
    {0x1A, 0, 0, true, '['},
    {0x1A, SH, 0, false, '{'},
    {0x28, SH, 0, false, '"'},
    {0x29, SH, 0, false, '~'},
    {0x2B, 0, 0, false, '\\'},
    {0x35, SH, 0, false, '?'},
    {0x56, 0, 0, false, 0},
    {0x56, SH, 0, false, 0},
    // AltGr
    {0x10, ALTGR, 0, false, 0xE4},
    {0x10, ALTGR, 0, true, 0xC4},
    {0x10, ALTGR, SH, true, 0xE4},
    {0x10, ALTGR, SH, false, 0xC4},
    {0x02, ALTGR, SH, false, 0xB9},
    {0x03, ALTGR, SH, false, 0},
    {0x06, ALTGR, 0, false, 0x80},
    {0x0A, ALTGR, 0, false, 0x91},
    {0x0B, ALTGR, 0, false, 0x92},
    {0x0D, ALTGR, SH, false, 0xF7},
    {0x1F, ALTGR, SH, true, 0xA7},
    {0x35, ALTGR, 0, true, 0xBF},
    {0x35, ALTGR, SH, false, 0},
    {0x33, ALTGR, 0, true, 0xC7},
    {0x2E, ALTGR, SH, false, 0xA2},
    {0x13, ALTGR, 0, false, 0xAE},
    {0x30, ALTGR, 0, false, 0},
};

// The shared rows also cover odd codes. 0x11E acts like 0x1E, but 0x20C gives nothing even though
// its low byte 0x0C has a character in both layouts. A first key of 0 or below gives 0 whatever
// follows it.
TEST(CharFromKeys, Shared) {
    Check(zKEYBOARD_LAYOUT_GERMAN, kShared, std::size(kShared));
    Check(zKEYBOARD_LAYOUT_ENGLISH, kShared, std::size(kShared));
}

TEST(CharFromKeys, German) {
    Check(zKEYBOARD_LAYOUT_GERMAN, kGerman, std::size(kGerman));
}

TEST(CharFromKeys, English) {
    Check(zKEYBOARD_LAYOUT_ENGLISH, kEnglish, std::size(kEnglish));
}

TEST(CharFromKeys, EveryLetterHasBothCasesInBothLayouts) {
    for (uint32_t layout : {zKEYBOARD_LAYOUT_GERMAN, zKEYBOARD_LAYOUT_ENGLISH}) {
        int letters = 0;
        for (int key = 1; key < 256; ++key) {
            const unsigned char lower = zInputCharFromKeys(key, 0, 0, layout, false);
            // Finds the letter keys by their plain character, so the test needs no key table.
            // Codes such as 0xFC lie above 'z' and are skipped.
            if (lower < 'a' || lower > 'z') continue;
            ++letters;
            EXPECT_EQ(zInputCharFromKeys(key, SH, 0, layout, false), lower - 'a' + 'A') << key;
            EXPECT_EQ(zInputCharFromKeys(key, 0, 0, layout, true), lower - 'a' + 'A') << key;
            // Shift and Caps Lock together cancel out.
            EXPECT_EQ(zInputCharFromKeys(key, SH, 0, layout, true), lower) << key;
        }
        // Guards against the loop passing without testing anything: a letter lost from a layout,
        // or one given by an additional key, changes the count.
        EXPECT_EQ(letters, 26);
    }
}

TEST(CharFromKeys, TheLayoutComesFromTheOptions) {
    OptionsScope scope;
    // The upper half of this value is not zero, and the English layout must still be chosen.
    scope.Raw("GAME", "keyboardLayout", "00020409");
    EXPECT_EQ(GetCharFromDIK(0x2B, 0, 0), '\\'); // Caps Lock does not touch this key
    EXPECT_EQ(GetCharFromDIK(0x15, SH, 0), 'Y');
    // The layout is remembered once it has been read, so it has to be dropped before the changed
    // entry can take effect.
    zInputForgetKeyboardLayout();
    scope.Raw("GAME", "keyboardLayout", "01020304");
    EXPECT_EQ(GetCharFromDIK(0x2B, 0, 0), '#');
    // An unknown layout falls back to German, where 0x2B is '#', and the entry is overwritten with
    // the German value.
    EXPECT_EQ(scope.Saved("GAME", "keyboardLayout"), "00000407");
}

} // namespace

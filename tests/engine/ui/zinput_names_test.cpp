// Control value names in both layouts and the layout setting.
#include <gtest/gtest.h>

#include "tests/engine/ui/zinput_fixture.h"

#include <set>
#include <string>

using inputtest::BareInput;
using inputtest::OptionsScope;

namespace {

// Each test starts with an empty options object and a forgotten layout, because OptionsScope drops
// the cached one. The next BareInput therefore reads keyboardLayout and fills the static name
// table from it.
struct Layouts : ::testing::Test {
    OptionsScope scope;
    // Takes effect only when the layout is read next: call it before the first device, or after
    // zInputForgetKeyboardLayout.
    void Use(const char* hex) { scope.Raw("GAME", "keyboardLayout", hex); }
};

TEST_F(Layouts, GermanIsTheDefaultAndIsWrittenWhenMissing) {
    BareInput input;
    // Nothing was stored beforehand, so this entry was written while the device was being made.
    EXPECT_EQ(scope.Saved("GAME", "keyboardLayout"), "00000407");
    EXPECT_EQ(zCInput::values.GetNum(), 163);
    EXPECT_EQ(zCInput::GetNameByControlValue(0x15), zSTRING("Z"));
    EXPECT_EQ(zCInput::GetNameByControlValue(0x2C), zSTRING("Y"));
}

TEST_F(Layouts, InvalidLayoutsAreRewrittenAsGerman) {
    // Four ways to be invalid: eight digits naming another layout, six digits, ten digits, and
    // text that is no hex number.
    for (const char* bad : {"00000409", "000004", "0000040700", "zz"}) {
        // Without this the layout cached in the first round would stay in use, and the later bad
        // values would never be read.
        zInputForgetKeyboardLayout();
        Use(bad);
        BareInput input;
        EXPECT_EQ(scope.Saved("GAME", "keyboardLayout"), "00000407") << bad;
        EXPECT_EQ(zCInput::values.GetNum(), 163) << bad;
    }
}

TEST_F(Layouts, EnglishTableHasNoRowForTheExtraIsoKey) {
    Use("00020409");
    BareInput input;
    EXPECT_EQ(scope.Saved("GAME", "keyboardLayout"), "00020409");
    // One row fewer than the 163 of the German table; the row lacking is 0x56, whose name is
    // therefore empty.
    EXPECT_EQ(zCInput::values.GetNum(), 162);
    EXPECT_EQ(zCInput::GetNameByControlValue(0x56), zSTRING());
    EXPECT_EQ(zCInput::GetNameByControlValue(0x15), zSTRING("Y"));
    EXPECT_EQ(zCInput::GetNameByControlValue(0x2C), zSTRING("Z"));
}

TEST_F(Layouts, ASecondDeviceStartsFromAFreshTable) {
    { BareInput first; }
    // The table is shared by all devices. If the second one added its rows to those already there,
    // the count would be 326.
    BareInput second;
    EXPECT_EQ(zCInput::values.GetNum(), 163);
}

// One control value with its name in each layout. An empty name means that the value has no row.
struct NameCase {
    unsigned short value;
    const char* german;
    const char* english;
};

// Rows that differ between the layouts, the Windows-1252 ones, the mouse and joystick ends and
// values without a name.
const NameCase kNames[] = {
    {0x01, "ESC", "ESC"},
    {0x0C, "\xDF", "MINUS"},
    {0x0E,
     "R\xDC"
     "CK",
     "BACKSPACE"},
    {0x1A, "\xDC", "LEFT BRACKET"},
    {0x27, "\xD6", "SEMICOLON"},
    {0x28, "\xC4", "APOSTROPHE"},
    {0x35, "MINUS", "SLASH"},
    {0x38, "ALT", "LEFT ALT"},
    {0x53, "NUM ENTF", "NUM DEL"},
    {0x66, "F15", "F15"},
    {0xB8, "ALT GR", "RIGHT ALT"},
    {0xD2,
     "EINF\xDC"
     "GEN",
     "INSERT"},
    {0xDD, "KONTEXT", "CONTEXT"},
    {0x204, "MAUS-X", "MOUSE-X"},
    {0x20C, "MAUS LINKS", "MOUSE LEFT"},
    {0x213, "MAUS X5", "MOUSE X5"},
    {0x214, "JOY-LINKS", "JOY LEFT"},
    {0x21F, "POV-UNTEN", "POV-DOWN"},
    {0x220, "JOY BTN 1", "JOY BTN 1"},
    {0x23F, "JOY BTN 32", "JOY BTN 32"},
    {0x4E, "", ""},  // number pad plus
    {0x100, "", ""}, // not assigned
    {0x240, "", ""}, // past the joystick
};

TEST_F(Layouts, NamesAndValuesPerLayout) {
    for (bool english : {false, true}) {
        zInputForgetKeyboardLayout();
        Use(english ? "00020409" : "00000407");
        BareInput input;
        for (const NameCase& c : kNames) {
            const char* name = english ? c.english : c.german;
            EXPECT_EQ(zCInput::GetNameByControlValue(c.value), zSTRING(name)) << english << " " << c.value;
            // Nameless values are checked in one direction only: looking up "" gives 0, not a
            // value such as 0x4E.
            if (*name) {
                EXPECT_EQ(zCInput::GetControlValueByName(name), c.value) << english << " " << name;
            }
        }
        // The same name belongs to different keys, so a name can only be resolved within the
        // current layout.
        EXPECT_EQ(zCInput::GetControlValueByName("MINUS"), english ? 0x0C : 0x35);
        // The lookup is exact: neither other case nor a trailing space matches, and 0 stands for
        // "not found".
        EXPECT_EQ(zCInput::GetControlValueByName("mouse left"), 0);
        EXPECT_EQ(zCInput::GetControlValueByName("MAUS LINKS "), 0);
        EXPECT_EQ(zCInput::GetControlValueByName(""), 0);
    }
}

// A binding shown by name and stored again by name must keep its key: no two rows share a name.
TEST_F(Layouts, EveryNameRoundTripsToItsValue) {
    for (bool english : {false, true}) {
        zInputForgetKeyboardLayout();
        Use(english ? "00020409" : "00000407");
        BareInput input;
        std::set<std::string> names;
        for (const zSCtrlValue& row : zCInput::values) {
            EXPECT_TRUE(names.insert(row.name.ToStdString()).second) << row.name.ToChar();
            EXPECT_EQ(zCInput::GetControlValueByName(row.name), row.value) << row.name.ToChar();
        }
    }
}

TEST_F(Layouts, TheLayoutIsReadOncePerRun) {
    BareInput input;
    // This comes after the first device has read the layout and without a call to forget it, so
    // the second device ignores it.
    Use("00020409");
    BareInput again;
    EXPECT_EQ(zCInput::GetNameByControlValue(0x15), zSTRING("Z")); // still German
}

} // namespace

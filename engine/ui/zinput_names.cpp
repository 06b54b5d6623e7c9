// Display names of the control values in the two built-in layouts, and the layout setting.
#include "engine/ui/zinput.h"

#include "engine/base/zoption.h"

namespace {

// Marks a cached layout as not read yet. ReadLayout also starts from it, so a missing option store
// or a value of the wrong size falls into the branch that picks German. ReadLayout itself returns
// only the German or the English constant, so once a copy is filled the setting is not read again
// until zInputForgetKeyboardLayout.
constexpr uint32_t kLayoutNotRead = 0xFFFFFFFFu;
const unsigned char kGermanBytes[4] = {0x00, 0x00, 0x04, 0x07};

// The two copies fill separately, each on the first call of its own getter, so a change of the
// setting reaches both only after both are reset.
uint32_t s_namesLayout = kLayoutNotRead; // the name table's copy
uint32_t s_charsLayout = kLayoutNotRead; // the character translation's copy

// Reads the layout from the options and repairs it: anything but the two known layouts becomes
// German and is written back, so the next read finds a valid value. Without zoptions it returns
// German and stores nothing.
uint32_t ReadLayout() {
    uint32_t layout = kLayoutNotRead;
    if (zoptions) {
        void* buffer = nullptr;
        // The German bytes are passed as the default for a missing entry. The buffer comes back
        // through the pointer and belongs to this function, which frees it below whatever its
        // size.
        const int size = zoptions->ReadRaw("GAME", "keyboardLayout", buffer, kGermanBytes, 4);
        if (size == 4) {
            const auto* b = static_cast<const unsigned char*>(buffer);
            // Puts the value together lowest byte first, so the result does not depend on the byte
            // order of the machine. Each byte is widened before its shift, because shifting a
            // promoted int by 24 could run into the sign bit.
            layout = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                     static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
        }
        delete[] static_cast<unsigned char*>(buffer);
    }
    if (layout != zKEYBOARD_LAYOUT_GERMAN && layout != zKEYBOARD_LAYOUT_ENGLISH) {
        layout = zKEYBOARD_LAYOUT_GERMAN;
        if (zoptions) zoptions->WriteRaw("GAME", "keyboardLayout", kGermanBytes, 4);
    }
    return layout;
}

// One control value with its name in both layouts. Null and the empty string differ in the English
// column: 0xC5 has null and is "PAUSE" in both tables, while 0x56 has "" and gets no row in the
// English one.
struct NameRow {
    unsigned short value;
    const char* german;
    const char* english; // null: the German name; "" : no row in the English table
};

// Keyboard rows in table order: navigation and lock keys, number pad, the keys around the main
// block, then the main block row by row.
const NameRow kKeyRows[] = {
    {0xB7, "DRUCK", "PRINT"},
    {0x46, "ROLLEN-FESTSTELL", "SCROLLLOCK"},
    {0xC5, "PAUSE", nullptr},
    {0xD2,
     "EINF\xDC"
     "GEN",
     "INSERT"},
    {0xC7, "POS1", "HOME"},
    {0xC9, "BILD-AUF", "PAGE UP"},
    {0xD3, "ENTFERNEN", "DELETE"},
    {0xCF, "ENDE", "END"},
    {0xD1, "BILD-AB", "PAGE DOWN"},
    {0xC8, "NACH-OBEN", "CURSOR UP"},
    {0xD0, "NACH-UNTEN", "CURSOR DOWN"},
    {0xCB, "NACH-LINKS", "CURSOR LEFT"},
    {0xCD, "NACH-RECHTS", "CURSOR RIGHT"},
    {0x45, "NUM-FESTSTELL", "NUMLOCK"},
    {0xB5, "NUM DIV", nullptr},
    {0x37, "NUM MUL", nullptr},
    {0x4A, "NUM SUB", nullptr},
    {0x9C, "NUM ENTER", nullptr},
    {0x53, "NUM ENTF", "NUM DEL"},
    {0x52, "NUM 0", nullptr},
    {0x4F, "NUM 1", nullptr},
    {0x50, "NUM 2", nullptr},
    {0x51, "NUM 3", nullptr},
    {0x4B, "NUM 4", nullptr},
    {0x4C, "NUM 5", nullptr},
    {0x4D, "NUM 6", nullptr},
    {0x47, "NUM 7", nullptr},
    {0x48, "NUM 8", nullptr},
    {0x49, "NUM 9", nullptr},
    {0x0E,
     "R\xDC"
     "CK",
     "BACKSPACE"},
    {0x0F, "TABULATOR", "TAB"},
    {0x1C, "ENTER", nullptr},
    {0x3A, "FESTSTELL", "CAPS LOCK"},
    {0x2A, "UMSCHALT LINKS", "LEFT SHIFT"},
    {0x36, "UMSCHALT RECHTS", "RIGHT SHIFT"},
    {0x1D, "STRG LINKS", "LEFT CTRL"},
    {0x9D, "STRG RECHTS", "RIGHT CTRL"},
    {0xDB, "OS-LOGO LINKS", "LEFT OS KEY"},
    {0xDC, "OS-LOGO RECHTS", "RIGHT OS KEY"},
    {0x38, "ALT", "LEFT ALT"},
    {0xB8, "ALT GR", "RIGHT ALT"},
    {0x39, "LEERTASTE", "SPACE"},
    {0xDD, "KONTEXT", "CONTEXT"},
    // main block
    {0x29, "ZIRKUMFLEX", "GRAVE ACCENT"},
    {0x02, "1", nullptr},
    {0x03, "2", nullptr},
    {0x04, "3", nullptr},
    {0x05, "4", nullptr},
    {0x06, "5", nullptr},
    {0x07, "6", nullptr},
    {0x08, "7", nullptr},
    {0x09, "8", nullptr},
    {0x0A, "9", nullptr},
    {0x0B, "0", nullptr},
    {0x0C, "\xDF", "MINUS"},
    {0x0D, "AKZENT", "EQUALS"},
    {0x10, "Q", nullptr},
    {0x11, "W", nullptr},
    {0x12, "E", nullptr},
    {0x13, "R", nullptr},
    {0x14, "T", nullptr},
    {0x15, "Z", "Y"},
    {0x16, "U", nullptr},
    {0x17, "I", nullptr},
    {0x18, "O", nullptr},
    {0x19, "P", nullptr},
    {0x1A, "\xDC", "LEFT BRACKET"},
    {0x1B, "PLUS", "RIGHT BRACKET"},
    {0x1E, "A", nullptr},
    {0x1F, "S", nullptr},
    {0x20, "D", nullptr},
    {0x21, "F", nullptr},
    {0x22, "G", nullptr},
    {0x23, "H", nullptr},
    {0x24, "J", nullptr},
    {0x25, "K", nullptr},
    {0x26, "L", nullptr},
    {0x27, "\xD6", "SEMICOLON"},
    {0x28, "\xC4", "APOSTROPHE"},
    {0x2B, "RAUTE", "BACKSLASH"},
    {0x56, "KLEINER-ALS", ""},
    {0x2C, "Y", "Z"},
    {0x2D, "X", nullptr},
    {0x2E, "C", nullptr},
    {0x2F, "V", nullptr},
    {0x30, "B", nullptr},
    {0x31, "N", nullptr},
    {0x32, "M", nullptr},
    {0x33, "KOMMA", "COMMA"},
    {0x34, "PUNKT", "PERIOD"},
    // the key names itself by its character on the English board; "MINUS" is taken there
    {0x35, "MINUS", "SLASH"},
};

// These values lie above the 256 keyboard codes and must match the numbers the device code
// produces: 0x20A is 522, its wheel-up value, and 0x20C is 524, its first mouse button.
const NameRow kMouseRows[] = {
    {0x204, "MAUS-X", "MOUSE-X"},        {0x205, "MAUS-Y", "MOUSE-Y"},
    {0x20A, "MAUSRAD AUF", "WHEEL UP"},  {0x20B, "MAUSRAD AB", "WHEEL DOWN"},
    {0x20C, "MAUS LINKS", "MOUSE LEFT"}, {0x20D, "MAUS RECHTS", "MOUSE RIGHT"},
    {0x20E, "MAUS MITTE", "MOUSE MID"},  {0x20F, "MAUS X1", "MOUSE X1"},
    {0x210, "MAUS X2", "MOUSE X2"},      {0x211, "MAUS X3", "MOUSE X3"},
    {0x212, "MAUS X4", "MOUSE X4"},      {0x213, "MAUS X5", "MOUSE X5"},
};

// The codes are written out because they do not run on: F10 is 0x44, but F11 is 0x57 and F13 is
// 0x64.
const NameRow kFunctionRows[] = {
    {0x01, "ESC", nullptr}, {0x3B, "F1", nullptr},  {0x3C, "F2", nullptr},  {0x3D, "F3", nullptr},
    {0x3E, "F4", nullptr},  {0x3F, "F5", nullptr},  {0x40, "F6", nullptr},  {0x41, "F7", nullptr},
    {0x42, "F8", nullptr},  {0x43, "F9", nullptr},  {0x44, "F10", nullptr}, {0x57, "F11", nullptr},
    {0x58, "F12", nullptr}, {0x64, "F13", nullptr}, {0x65, "F14", nullptr}, {0x66, "F15", nullptr},
};

const NameRow kJoystickRows[] = {
    {0x214, "JOY-LINKS", "JOY LEFT"},
    {0x215, "JOY-RECHTS", "JOY RIGHT"},
    {0x216, "JOY-OBEN", "JOY UP"},
    {0x217, "JOY-UNTEN", "JOY DOWN"},
    {0x218, "SCHUBREGLER AUF", "THROTTLE UP"},
    {0x219, "SCHUBREGLER AB", "THROTTLE DOWN"},
    {0x21A, "RUDER LINKS", "RUDDER LEFT"},
    {0x21B, "RUDER RECHTS", "RUDDER RIGHT"},
    {0x21C, "POV-LINKS", "POV-LEFT"},
    {0x21D, "POV-RECHTS", "POV-RIGHT"},
    {0x21E, "POV-OBEN", "POV-UP"},
    {0x21F, "POV-UNTEN", "POV-DOWN"},
};

// Adds the rows of one array to the end of zCInput::values under the names of the chosen layout.
// With english set, 0x15 is added as "Y", otherwise as "Z".
template <size_t N> void Append(const NameRow (&rows)[N], bool english) {
    for (const NameRow& r : rows) {
        const char* name = english && r.english ? r.english : r.german;
        if (!*name) continue; // the layout has no such key
        zSCtrlValue row;
        row.name = name;
        row.value = r.value;
        zCInput::values.InsertEnd(row);
    }
}

} // namespace

uint32_t zInputKeyboardLayout() {
    if (s_namesLayout == kLayoutNotRead) s_namesLayout = ReadLayout();
    return s_namesLayout;
}

uint32_t zInputCharsKeyboardLayout() {
    if (s_charsLayout == kLayoutNotRead) s_charsLayout = ReadLayout();
    return s_charsLayout;
}

// Only drops the cached copies. The name table keeps its old names until InitializeControlValues
// runs again.
void zInputForgetKeyboardLayout() {
    s_namesLayout = kLayoutNotRead;
    s_charsLayout = kLayoutNotRead;
}

// The order matters: with the old copy still cached, InitializeControlValues would rebuild the
// table for the previous layout. The character translation reads the setting anew on its next
// request.
void zCInput::ReloadKeyboardLayout() {
    zInputForgetKeyboardLayout();
    InitializeControlValues();
}

// Builds the table that both lookups below search. Its order is mouse, function keys, keyboard,
// joystick directions, then the buttons "JOY BTN 1" to "JOY BTN 32", whose names are the same in
// both layouts.
void zCInput::InitializeControlValues() {
    const bool english = zInputKeyboardLayout() == zKEYBOARD_LAYOUT_ENGLISH;
    values.EmptyList(); // a second device in one run starts from a fresh table
    Append(kMouseRows, english);
    Append(kFunctionRows, english);
    Append(kKeyRows, english);
    Append(kJoystickRows, english);
    for (int n = 1; n <= 32; ++n) {
        zSCtrlValue row;
        row.name = zSTRING("JOY BTN ") + zSTRING(n);
        // The names count from 1 and the values from JOY_BUTTON_1, hence the minus one: button 1
        // gets JOY_BUTTON_1 itself and button 32 gets JOY_BUTTON_1 + 31.
        row.value = static_cast<unsigned short>(JOY_BUTTON_1 + n - 1);
        values.InsertEnd(row);
    }
}

// Linear search, first match wins. The answer depends on the layout the table was built for: "Z"
// gives 0x15 in the German table and 0x2C in the English one. An unknown name gives 0, which no
// row of the arrays above uses.
unsigned short zCInput::GetControlValueByName(const zSTRING& name) {
    for (const zSCtrlValue& row : values)
        if (row.name == name) return row.value;
    return 0;
}

// The reverse lookup. A value without a row, such as 0x56 in the English table, gives an empty
// string.
zSTRING zCInput::GetNameByControlValue(unsigned short value) {
    for (const zSCtrlValue& row : values)
        if (row.value == value) return row.name;
    return zSTRING();
}

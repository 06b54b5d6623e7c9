// The one table from SDL scancodes (physical key positions) to DirectInput key codes.
#include "platform/dinput7/dinput7_sdl.h"

namespace dinput7 {
namespace {

// Maps an SDL scancode to a DirectInput key code by direct index. The constructor fills the table
// once and DikFromScancode reads it afterwards. Several scancodes may share one code, as the two
// backslash positions do, so the table can't be inverted without choosing between them.
struct ScancodeTable {
    // Zero-filled first, so a scancode that no set call names reads as 0, the answer for a key
    // without a code. DirectInput key codes fit in a byte.
    uint8_t dik[SDL_NUM_SCANCODES] = {};
    ScancodeTable() {
        auto set = [this](SDL_Scancode sc, uint8_t code) { dik[sc] = code; };
        set(SDL_SCANCODE_ESCAPE, DIK_ESCAPE);
        // 1..9 and 0 follow each other in both numberings.
        for (int i = 0; i < 10; ++i)
            set(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i), DIK_1 + i);
        set(SDL_SCANCODE_MINUS, DIK_MINUS);
        set(SDL_SCANCODE_EQUALS, DIK_EQUALS);
        set(SDL_SCANCODE_BACKSPACE, DIK_BACK);
        set(SDL_SCANCODE_TAB, DIK_TAB);
        // SDL numbers letters alphabetically while DirectInput numbers them along the keyboard
        // row, so letters need a list in row order instead of a plain offset between the two
        // numberings.
        const SDL_Scancode row1[] = {SDL_SCANCODE_Q, SDL_SCANCODE_W, SDL_SCANCODE_E, SDL_SCANCODE_R,
                                     SDL_SCANCODE_T, SDL_SCANCODE_Y, SDL_SCANCODE_U, SDL_SCANCODE_I,
                                     SDL_SCANCODE_O, SDL_SCANCODE_P};
        // The position in the row is the offset from DIK_Q: E is at index 2, so it gets 0x10 + 2 =
        // 0x12, which is DIK_E. Reordering the list would silently swap keys.
        for (int i = 0; i < 10; ++i)
            set(row1[i], DIK_Q + i);
        set(SDL_SCANCODE_LEFTBRACKET, DIK_LBRACKET);
        set(SDL_SCANCODE_RIGHTBRACKET, DIK_RBRACKET);
        set(SDL_SCANCODE_RETURN, DIK_RETURN);
        set(SDL_SCANCODE_LCTRL, DIK_LCONTROL);
        // The home row has nine letters; the semicolon and apostrophe that follow are set by name
        // below.
        const SDL_Scancode row2[] = {SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D,
                                     SDL_SCANCODE_F, SDL_SCANCODE_G, SDL_SCANCODE_H,
                                     SDL_SCANCODE_J, SDL_SCANCODE_K, SDL_SCANCODE_L};
        // K is at index 7, giving 0x1E + 7 = 0x25, which is DIK_K.
        for (int i = 0; i < 9; ++i)
            set(row2[i], DIK_A + i);
        set(SDL_SCANCODE_SEMICOLON, DIK_SEMICOLON);
        set(SDL_SCANCODE_APOSTROPHE, DIK_APOSTROPHE);
        set(SDL_SCANCODE_GRAVE, DIK_GRAVE);
        set(SDL_SCANCODE_LSHIFT, DIK_LSHIFT);
        set(SDL_SCANCODE_BACKSLASH, DIK_BACKSLASH);
        set(SDL_SCANCODE_NONUSHASH, DIK_BACKSLASH); // the same key on ISO boards
        // The bottom row runs from DIK_Z; M at index 6 gives 0x2C + 6 = 0x32, which is DIK_M.
        const SDL_Scancode row3[] = {SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_C, SDL_SCANCODE_V,
                                     SDL_SCANCODE_B, SDL_SCANCODE_N, SDL_SCANCODE_M};
        for (int i = 0; i < 7; ++i)
            set(row3[i], DIK_Z + i);
        set(SDL_SCANCODE_COMMA, DIK_COMMA);
        set(SDL_SCANCODE_PERIOD, DIK_PERIOD);
        set(SDL_SCANCODE_SLASH, DIK_SLASH);
        set(SDL_SCANCODE_RSHIFT, DIK_RSHIFT);
        set(SDL_SCANCODE_KP_MULTIPLY, DIK_MULTIPLY);
        set(SDL_SCANCODE_LALT, DIK_LMENU);
        set(SDL_SCANCODE_SPACE, DIK_SPACE);
        set(SDL_SCANCODE_CAPSLOCK, DIK_CAPITAL);
        // Stops at F10 because DirectInput's run ends there: F10 is 0x44 but F11 is 0x57. F11 to
        // F15 are therefore set one by one further down.
        for (int i = 0; i < 10; ++i)
            set(static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i), DIK_F1 + i);
        set(SDL_SCANCODE_NUMLOCKCLEAR, DIK_NUMLOCK);
        set(SDL_SCANCODE_SCROLLLOCK, DIK_SCROLL);
        set(SDL_SCANCODE_KP_7, DIK_NUMPAD7);
        set(SDL_SCANCODE_KP_8, DIK_NUMPAD8);
        set(SDL_SCANCODE_KP_9, DIK_NUMPAD9);
        set(SDL_SCANCODE_KP_MINUS, DIK_SUBTRACT);
        set(SDL_SCANCODE_KP_4, DIK_NUMPAD4);
        set(SDL_SCANCODE_KP_5, DIK_NUMPAD5);
        set(SDL_SCANCODE_KP_6, DIK_NUMPAD6);
        set(SDL_SCANCODE_KP_PLUS, DIK_ADD);
        set(SDL_SCANCODE_KP_1, DIK_NUMPAD1);
        set(SDL_SCANCODE_KP_2, DIK_NUMPAD2);
        set(SDL_SCANCODE_KP_3, DIK_NUMPAD3);
        set(SDL_SCANCODE_KP_0, DIK_NUMPAD0);
        set(SDL_SCANCODE_KP_PERIOD, DIK_DECIMAL);
        set(SDL_SCANCODE_NONUSBACKSLASH, DIK_OEM_102);
        set(SDL_SCANCODE_F11, DIK_F11);
        set(SDL_SCANCODE_F12, DIK_F12);
        set(SDL_SCANCODE_F13, DIK_F13);
        set(SDL_SCANCODE_F14, DIK_F14);
        set(SDL_SCANCODE_F15, DIK_F15);
        set(SDL_SCANCODE_KP_EQUALS, DIK_NUMPADEQUALS);
        set(SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER);
        set(SDL_SCANCODE_RCTRL, DIK_RCONTROL);
        set(SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE);
        set(SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ);
        set(SDL_SCANCODE_RALT, DIK_RMENU);
        set(SDL_SCANCODE_PAUSE, DIK_PAUSE);
        set(SDL_SCANCODE_HOME, DIK_HOME);
        set(SDL_SCANCODE_UP, DIK_UP);
        set(SDL_SCANCODE_PAGEUP, DIK_PRIOR);
        set(SDL_SCANCODE_LEFT, DIK_LEFT);
        set(SDL_SCANCODE_RIGHT, DIK_RIGHT);
        set(SDL_SCANCODE_END, DIK_END);
        set(SDL_SCANCODE_DOWN, DIK_DOWN);
        set(SDL_SCANCODE_PAGEDOWN, DIK_NEXT);
        set(SDL_SCANCODE_INSERT, DIK_INSERT);
        set(SDL_SCANCODE_DELETE, DIK_DELETE);
        set(SDL_SCANCODE_LGUI, DIK_LWIN);
        set(SDL_SCANCODE_RGUI, DIK_RWIN);
        set(SDL_SCANCODE_APPLICATION, DIK_APPS);
    }
};

} // namespace

// The result 0 covers both an out-of-range scancode and one without a mapping, so a caller needs a
// single test before using the code as a key index.
uint8_t DikFromScancode(int scancode) {
    // Built on the first call and kept for the life of the program, so later calls cost one array
    // read.
    static const ScancodeTable table;
    // Must come before the lookup: the table has exactly SDL_NUM_SCANCODES entries, so that value
    // itself is already outside it.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
    return table.dik[scancode];
}

} // namespace dinput7

// Characters of key codes with the two built-in keyboard layouts (Windows-1252), independent of the
// system's layout: only Caps Lock is read from the system.
#include "engine/ui/zinput.h"

#include "platform/dinput7/dinput7.h"

using namespace dinput7;

namespace {

// One key: the character, the one with Shift (or with Shift and AltGr), and whether Caps Lock
// flips between them too.
struct KeyChars {
    unsigned char plain = 0;
    unsigned char shifted = 0;
    bool caseKey = false;
};

struct Layout {
    KeyChars normal[256];
    KeyChars altGr[256];
};

void Letters(KeyChars* table, unsigned char firstCode, const char* lower) {
    for (int i = 0; lower[i]; ++i) {
        const auto c = static_cast<unsigned char>(lower[i]);
        table[firstCode + i] = {c, static_cast<unsigned char>(c - 'a' + 'A'), true};
    }
}

Layout MakeGerman() {
    Layout l;
    KeyChars* n = l.normal;
    const char* digits = "1234567890";
    const char* shiftedDigits = "!\"\xA7$%&/()=";
    for (int i = 0; i < 10; ++i)
        n[DIK_1 + i] = {static_cast<unsigned char>(digits[i]), static_cast<unsigned char>(shiftedDigits[i]),
                        true};
    n[DIK_MINUS] = {0xDF, '?', true};
    n[DIK_EQUALS] = {0xB4, '`', false};
    Letters(n, DIK_Q, "qwertzuiop");
    n[DIK_LBRACKET] = {0xFC, 0xDC, true};
    Letters(n, DIK_A, "asdfghjkl");
    n[DIK_SEMICOLON] = {0xF6, 0xD6, true};
    n[DIK_APOSTROPHE] = {0xE4, 0xC4, true};
    Letters(n, DIK_Z, "yxcvbnm");
    n[DIK_RBRACKET] = {'+', '*', true};
    n[DIK_BACKSLASH] = {'#', '\'', true};
    n[DIK_COMMA] = {',', ';', true};
    n[DIK_PERIOD] = {'.', ':', true};
    n[DIK_GRAVE] = {'^', 0xB0, false};
    n[DIK_SLASH] = {'-', '_', false};
    n[DIK_OEM_102] = {'<', '>', false};
    // AltGr: nothing with Shift, Caps Lock ignored
    KeyChars* a = l.altGr;
    a[DIK_2] = {0xB2, 0, false};
    a[DIK_3] = {0xB3, 0, false};
    a[DIK_7] = {'{', 0, false};
    a[DIK_8] = {'[', 0, false};
    a[DIK_9] = {']', 0, false};
    a[DIK_0] = {'}', 0, false};
    a[DIK_MINUS] = {'\\', 0, false};
    a[DIK_Q] = {'@', 0, false};
    a[DIK_E] = {0x80, 0, false};
    a[DIK_RBRACKET] = {'~', 0, false};
    a[DIK_M] = {0xB5, 0, false};
    a[DIK_OEM_102] = {'|', 0, false};
    return l;
}

Layout MakeEnglish() {
    Layout l;
    KeyChars* n = l.normal;
    const char* digits = "1234567890";
    const char* shiftedDigits = "!@#$%^&*()";
    for (int i = 0; i < 10; ++i)
        n[DIK_1 + i] = {static_cast<unsigned char>(digits[i]), static_cast<unsigned char>(shiftedDigits[i]),
                        false};
    n[DIK_MINUS] = {'-', '_', false};
    n[DIK_EQUALS] = {'=', '+', false};
    Letters(n, DIK_Q, "qwertyuiop");
    Letters(n, DIK_A, "asdfghjkl");
    Letters(n, DIK_Z, "zxcvbnm");
    n[DIK_LBRACKET] = {'[', '{', false};
    n[DIK_RBRACKET] = {']', '}', false};
    n[DIK_SEMICOLON] = {';', ':', false};
    n[DIK_APOSTROPHE] = {'\'', '"', false};
    n[DIK_GRAVE] = {'`', '~', false};
    n[DIK_BACKSLASH] = {'\\', '|', false};
    n[DIK_COMMA] = {',', '<', false};
    n[DIK_PERIOD] = {'.', '>', false};
    n[DIK_SLASH] = {'/', '?', false};
    KeyChars* a = l.altGr;
    a[DIK_1] = {0xA1, 0xB9, false};
    a[DIK_2] = {0xB2, 0, false};
    a[DIK_3] = {0xB3, 0, false};
    a[DIK_4] = {0xA4, 0xA3, false};
    a[DIK_5] = {0x80, 0, false};
    a[DIK_6] = {0xBC, 0, false};
    a[DIK_7] = {0xBD, 0, false};
    a[DIK_8] = {0xBE, 0, false};
    a[DIK_9] = {0x91, 0, false};
    a[DIK_0] = {0x92, 0, false};
    a[DIK_MINUS] = {0xA5, 0, false};
    a[DIK_EQUALS] = {0xD7, 0xF7, false};
    a[DIK_R] = {0xAE, 0, false};
    a[DIK_LBRACKET] = {0xAB, 0, false};
    a[DIK_RBRACKET] = {0xBB, 0, false};
    a[DIK_S] = {0xDF, 0xA7, false};
    a[DIK_SEMICOLON] = {0xB6, 0xB0, false};
    a[DIK_APOSTROPHE] = {0xB4, 0xA8, false};
    a[DIK_BACKSLASH] = {0xAC, 0xA6, false};
    a[DIK_C] = {0xA9, 0xA2, false};
    a[DIK_M] = {0xB5, 0, false};
    a[DIK_SLASH] = {0xBF, 0, false};
    const struct {
        unsigned char key, lower, upper;
    } accented[] = {{DIK_Q, 0xE4, 0xC4}, {DIK_W, 0xE5, 0xC5}, {DIK_E, 0xE9, 0xC9},    {DIK_T, 0xFE, 0xDE},
                    {DIK_Y, 0xFC, 0xDC}, {DIK_U, 0xFA, 0xDA}, {DIK_I, 0xED, 0xCD},    {DIK_O, 0xF3, 0xD3},
                    {DIK_P, 0xF6, 0xD6}, {DIK_A, 0xE1, 0xC1}, {DIK_D, 0xF0, 0xD0},    {DIK_L, 0xF8, 0xD8},
                    {DIK_Z, 0xE6, 0xC6}, {DIK_N, 0xF1, 0xD1}, {DIK_COMMA, 0xE7, 0xC7}};
    for (const auto& c : accented)
        a[c.key] = {c.lower, c.upper, true};
    return l;
}

bool IsModifier(int key) {
    return key == DIK_LSHIFT || key == DIK_RSHIFT || key == DIK_RMENU;
}

} // namespace

unsigned char zInputCharFromKeys(int key1, int key2, int key3, uint32_t layout, bool capsLock) {
    static const Layout german = MakeGerman();
    static const Layout english = MakeEnglish();
    int keys[3] = {key1, key2, key3};
    for (int& k : keys)
        if (k >= 512 || k < 0) k = 0;
    int main = -1;
    bool shift = false, altGr = false;
    for (int k : keys) {
        if (k == DIK_RMENU) altGr = true;
        if (k == DIK_LSHIFT || k == DIK_RSHIFT) shift = true;
        if (main < 0 && !IsModifier(k)) main = k & 0xFF;
    }
    if (main <= 0) return 0;

    switch (main) {
    case DIK_BACK:
        return 8;
    case DIK_TAB:
        return 9;
    case DIK_RETURN:
    case DIK_NUMPADENTER:
        return 13;
    case DIK_SPACE:
        return ' ';
    case DIK_NUMPAD0:
        return '0';
    case DIK_NUMPAD1:
        return '1';
    case DIK_NUMPAD2:
        return '2';
    case DIK_NUMPAD3:
        return '3';
    case DIK_NUMPAD4:
        return '4';
    case DIK_NUMPAD5:
        return '5';
    case DIK_NUMPAD6:
        return '6';
    case DIK_NUMPAD7:
        return '7';
    case DIK_NUMPAD8:
        return '8';
    case DIK_NUMPAD9:
        return '9';
    default:
        break;
    }

    const bool isEnglish = layout == zKEYBOARD_LAYOUT_ENGLISH;
    const Layout& l = isEnglish ? english : german;
    const KeyChars& k = altGr ? l.altGr[main] : l.normal[main];
    if (altGr && !isEnglish && shift) return 0;
    const bool second = k.caseKey ? (shift != capsLock) : shift;
    return second ? k.shifted : k.plain;
}

unsigned char GetCharFromDIK(int key1, int key2, int key3) {
    const uint32_t layout = zInputCharsKeyboardLayout();
    bool caps = false;
    if (!GetCapsLockState(&caps)) caps = false;
    return zInputCharFromKeys(key1, key2, key3, layout, caps);
}

#pragma once
// zCInput: the engine's input device (one instance, the global `zinput`) with the control values,
// their display names and the logical game keys bound to them from the options file. Control
// values are unsigned 16-bit: keyboard keys by their DirectInput key codes (0x01..0xFF), then the
// mouse (0x204..0x213) and the joystick (0x214..0x23F). Main thread only.
#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "platform/dinput7/dinput7_keys.h"

#include <cstdint>

// Every state array has one entry per control value 0..575.
constexpr int zINPUT_NUM_CTRL_VALUES = 576;

// Mouse and joystick control values.
enum : unsigned short {
    MOUSE_XAXIS = 0x204,
    MOUSE_YAXIS = 0x205,
    MOUSE_WHEELUP = 0x20A,
    MOUSE_WHEELDOWN = 0x20B,
    MOUSE_BUTTONLEFT = 0x20C,
    MOUSE_BUTTONRIGHT = 0x20D,
    MOUSE_BUTTONMID = 0x20E,
    MOUSE_X1 = 0x20F, // to MOUSE_X1 + 4 (X5)
    JOY_LEFT = 0x214,
    JOY_RIGHT = 0x215,
    JOY_UP = 0x216,
    JOY_DOWN = 0x217,
    JOY_THROTTLE_UP = 0x218,
    JOY_THROTTLE_DOWN = 0x219,
    JOY_RUDDER_LEFT = 0x21A,
    JOY_RUDDER_RIGHT = 0x21B,
    JOY_POV_LEFT = 0x21C,
    JOY_POV_RIGHT = 0x21D,
    JOY_POV_UP = 0x21E,
    JOY_POV_DOWN = 0x21F,
    JOY_BUTTON_1 = 0x220, // to JOY_BUTTON_1 + 31
};

// Logical game keys (7, 9, 10, 12 and 13 are never bound).
enum zTLogicalKey : unsigned short {
    GAME_LEFT = 1,
    GAME_RIGHT = 2,
    GAME_UP = 3,
    GAME_DOWN = 4,
    GAME_ACTION = 5,
    GAME_SLOW = 6,
    GAME_ACTION2 = 7,
    GAME_WEAPON = 8,
    GAME_SMOVE = 11,
    GAME_END = 14,
    GAME_INVENTORY = 15,
    GAME_LOOK = 16,
    GAME_SNEAK = 17,
    GAME_STRAFELEFT = 18,
    GAME_STRAFERIGHT = 19,
    GAME_SCREEN_STATUS = 20,
    GAME_SCREEN_LOG = 21,
    GAME_SCREEN_MAP = 22,
    GAME_LOOK_FP = 23,
    GAME_LOCK_TARGET = 24,
    GAME_PARADE = 25,
    GAME_ACTIONLEFT = 26,
    GAME_ACTIONRIGHT = 27,
    GAME_LAME_POTION = 28,
    GAME_LAME_HEAL = 29,
};

enum zTInputDevice { zINPUT_KEYBOARD = 1, zINPUT_MOUSE = 2, zINPUT_JOYSTICK = 3 };

// [GAME] keyboardLayout as a little-endian 32-bit value of its four bytes.
enum : uint32_t {
    zKEYBOARD_LAYOUT_GERMAN = 0x07040000u,  // bytes 00 00 04 07
    zKEYBOARD_LAYOUT_ENGLISH = 0x09040200u, // bytes 00 02 04 09 (US international)
};

// One row of the name table; names are Windows-1252 bytes.
struct zSCtrlValue {
    zSTRING name;
    unsigned short value = 0;
};

// One binding: a logical key and the control values that press it, in the order read.
struct zSKeyMapping {
    unsigned short logicalKey = 0;
    zCArray<unsigned short> controlValues;
    int forcedState = 0; // nonzero: pressed and toggled until the next poll
};

class zCInput {
public:
    // Fills the name table for the layout of [GAME] keyboardLayout.
    zCInput();
    // Deletes every mapping.
    virtual ~zCInput();
    zCInput(const zCInput&) = delete;
    zCInput& operator=(const zCInput&) = delete;

    // ---- logical keys (answers 0/1; 1.0/0.0 for GetState) ----
    virtual float GetState(unsigned short logicalKey);
    // Forces the logical key pressed until the next poll; 1 when it was set.
    virtual int SetState(unsigned short logicalKey, int state);
    // Newly pressed; reading consumes the toggle.
    virtual int GetToggled(unsigned short logicalKey);

    // ---- devices ----
    virtual void SetDeviceEnabled(zTInputDevice device, int on);
    virtual int GetDeviceEnabled(zTInputDevice device);
    virtual int GetDeviceConnected(zTInputDevice device);

    // ---- control values (callers pass values below 576) ----
    virtual int KeyPressed(int ctrlValue);
    // Newly pressed; reading clears it.
    virtual int KeyToggled(int ctrlValue);
    virtual int AnyKeyPressed();
    virtual void ResetRepeatKey(int clearKey);
    // The next key event (0: none); with repeat a held key comes again after the repeat delay.
    virtual unsigned short GetKey(int repeat, int delayFirst);
    virtual void SetKey(int ctrlValue, int state);
    // The character of the pending keyboard events (Windows-1252), 0 for none.
    virtual unsigned char GetChar();
    // Forgets every pending event and every state.
    virtual void ClearKeyBuffer();

    // ---- joystick as analog device (unused: the joystick reads as digital control values) ----
    virtual int GetNumJoysConnected();
    virtual void SetJoyDigitalEmu(int on);
    virtual void SetJoyEnabled(int on);
    virtual float JoyState(int stick, int axis);
    virtual float JoyState(int axis);

    // ---- mouse: movement of the last poll in mouse counts ----
    virtual void GetMousePos(float& x, float& y, float& z);
    virtual int GetMouseButtonPressedLeft();
    virtual int GetMouseButtonPressedMid();
    virtual int GetMouseButtonPressedRight();
    virtual void SetMouseSensitivity(float x, float y);
    virtual void GetMouseSensitivity(float& x, float& y);
    // 1 while the player has not turned for more than half a second.
    virtual int GetMouseIdle() const;
    virtual void SetMouseFlipXY(int x, int y);
    virtual void GetMouseFlipXY(int& x, int& y);

    // Polls the devices: once per frame, after the key receivers took their key.
    virtual void ProcessInputEvents() = 0;

    // ---- bindings ----
    static int CompareKeyMaps(zSKeyMapping* const* a, zSKeyMapping* const* b);
    // Adds a mapping beside any older one of the same key.
    void Bind(unsigned short logicalKey, const zCArray<unsigned short>& controls);
    // Binds from the raw [KEYS] entry, which is created from the defaults when missing; replaces
    // the key's mapping.
    void BindOption(zSTRING optionName, unsigned short logicalKey, zCArray<unsigned short> defaults);
    void Unbind(unsigned short logicalKey);
    int IsBinded(unsigned short logicalKey, unsigned short ctrlValue);
    int IsBindedToggled(unsigned short logicalKey, unsigned short ctrlValue);
    // Copies the key's control values; 0 (array untouched) when it has no mapping.
    int GetBinding(unsigned short logicalKey, zCArray<unsigned short>& controls);
    // The smallest logical key whose binding lists the value; 0 when none.
    unsigned short GetFirstBindedLogicalKey(unsigned short ctrlValue);
    // Binds all 24 keys: [KEYS] over [KEYSDEFAULT0]/[KEYSDEFAULT1] (set 0/1) over the built-ins.
    void BindKeys(int set);

    // ---- names (of the table filled at construction) ----
    static unsigned short GetControlValueByName(const zSTRING& name);
    static zSTRING GetNameByControlValue(unsigned short value);
    // Reads [GAME] keyboardLayout again and fills the name table for it; the character
    // translation follows the new layout as well (a layout chosen in the menus).
    void ReloadKeyboardLayout();

    static zCArray<zSCtrlValue> values;

protected:
    // The mapping of the key (some mapping of it when bound twice), or null.
    zSKeyMapping* FindMapping(unsigned short logicalKey) const;
    void ClearForcedStates();

    zCArraySort<zSKeyMapping*> mapList;

private:
    void InitializeControlValues();
};

extern zCInput* zinput;

// The character of up to three DirectInput key codes with the built-in layout of [GAME]
// keyboardLayout and the system's Caps Lock; 0 for none. Windows-1252.
unsigned char GetCharFromDIK(int key1, int key2, int key3);
// The same with the layout and Caps Lock given.
unsigned char zInputCharFromKeys(int key1, int key2, int key3, uint32_t layout, bool capsLock);

// The layout of [GAME] keyboardLayout, read once (an invalid value is rewritten as German).
uint32_t zInputKeyboardLayout();
// The character translation's own copy of it, read on its first use.
uint32_t zInputCharsKeyboardLayout();
// Forgets the layouts read, so that the next use reads the options again (tests, restarts).
void zInputForgetKeyboardLayout();

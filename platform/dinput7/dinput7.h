#pragma once
// DirectInput 7 stand-in over SDL2: the system keyboard, the system mouse and the attached
// joysticks in buffered mode, with the calls, results and data layouts the input device uses.
// - Events reach the devices through the message pump (platform/win32 hands this layer every SDL
//   input event); a device buffers them only while it is acquired, at most its buffer size (the
//   rest is dropped and the next read answers DI_BUFFEROVERFLOW).
// - A foreground device can be acquired only while its window has the keyboard focus; losing the
//   focus unacquires it and the next read answers DIERR_INPUTLOST once.
// - The exclusive mouse is SDL's relative mouse mode while acquired.
// - Joysticks are SDL's; axes report in the range set with DIPROP_RANGE (default 0 to 65535).
// Everything runs on the main thread. No SDL type appears here.
#include <cstdint>

#include "platform/dinput7/dinput7_keys.h"
#include "platform/win32/window.h"

namespace dinput7 {

using HRESULT = int32_t;
using DWORD = uint32_t;
using LONG = int32_t;

inline constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
inline constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

constexpr HRESULT DI_OK = 0;
constexpr HRESULT DI_NOEFFECT = 1;       // Poll of a device that needs no polling
constexpr HRESULT DI_BUFFEROVERFLOW = 1; // events were lost because the buffer was full
constexpr HRESULT DIERR_GENERIC = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DIERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DIERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000Cu);
constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001Eu);
constexpr HRESULT DIERR_ACQUIRED = static_cast<HRESULT>(0x800700AAu);
constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT DIERR_NOTINITIALIZED = static_cast<HRESULT>(0x80070015u);
constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = static_cast<HRESULT>(0x8007047Eu);

constexpr DWORD DIRECTINPUT_VERSION = 0x0700;

// A device: the system keyboard or mouse, or joystick n (n from EnumDevices).
struct DIGUID {
    DWORD kind;
    DWORD instance;
    bool operator==(const DIGUID&) const = default;
};
extern const DIGUID GUID_SysKeyboard;
extern const DIGUID GUID_SysMouse;

// Data formats (the standard ones only).
struct DIDATAFORMAT {
    int id;
};
extern const DIDATAFORMAT c_dfDIKeyboard; // 256 key bytes
extern const DIDATAFORMAT c_dfDIMouse2;   // X, Y, wheel, eight buttons
extern const DIDATAFORMAT c_dfDIJoystick; // six axes, two sliders, four hats, 32 buttons

// Cooperative levels.
enum : DWORD {
    DISCL_EXCLUSIVE = 0x01,
    DISCL_NONEXCLUSIVE = 0x02,
    DISCL_FOREGROUND = 0x04,
    DISCL_BACKGROUND = 0x08,
    DISCL_NOWINKEY = 0x10,
};

// Offsets of buffered events (the field of the data format the event changes).
enum : DWORD {
    DIMOFS_X = 0,
    DIMOFS_Y = 4,
    DIMOFS_Z = 8,
    DIMOFS_BUTTON0 = 12, // to DIMOFS_BUTTON0 + 7
    DIJOFS_X = 0,
    DIJOFS_Y = 4,
    DIJOFS_Z = 8,
    DIJOFS_RX = 12,
    DIJOFS_RY = 16,
    DIJOFS_RZ = 20,
};
constexpr DWORD DIMOFS_BUTTON(int n) {
    return DIMOFS_BUTTON0 + static_cast<DWORD>(n);
}
constexpr DWORD DIJOFS_SLIDER(int n) {
    return 24 + 4 * static_cast<DWORD>(n);
}
constexpr DWORD DIJOFS_POV(int n) {
    return 32 + 4 * static_cast<DWORD>(n);
}
constexpr DWORD DIJOFS_BUTTON(int n) {
    return 48 + static_cast<DWORD>(n);
}
constexpr DWORD kPovCentred = 0xFFFFFFFFu; // a hat at rest

// One buffered event: the offset, the new value (bit 7 for keys and buttons: pressed), the time
// in milliseconds and a sequence number that orders events of all devices.
struct DIDEVICEOBJECTDATA {
    DWORD dwOfs;
    DWORD dwData;
    DWORD dwTimeStamp;
    DWORD dwSequence;
};
constexpr DWORD DIGDD_PEEK = 1; // GetDeviceData leaves the events in the buffer

// Properties.
enum class DIPROP { BUFFERSIZE, RANGE };
enum : DWORD { DIPH_DEVICE = 0, DIPH_BYID = 2 };
struct DIPROPHEADER {
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj; // 0 for DIPH_DEVICE, the object's dwType for DIPH_BYID
    DWORD dwHow;
};
struct DIPROPDWORD {
    DIPROPHEADER diph;
    DWORD dwData;
};
struct DIPROPRANGE {
    DIPROPHEADER diph;
    LONG lMin;
    LONG lMax;
};

// Enumeration.
enum : int { DIENUM_STOP = 0, DIENUM_CONTINUE = 1 };
enum : DWORD { DIDEVTYPE_JOYSTICK = 4, DIEDFL_ATTACHEDONLY = 1, DIDFT_AXIS = 3, DIDFT_ALL = 0 };
struct DIDEVICEINSTANCE {
    DIGUID guidInstance;
    char tszInstanceName[260];
    char tszProductName[260];
};
struct DIDEVICEOBJECTINSTANCE {
    DWORD dwOfs;  // offset in the data format
    DWORD dwType; // object id, for DIPH_BYID
    char tszName[260];
};
using LPDIENUMDEVICESCALLBACK = int (*)(const DIDEVICEINSTANCE* device, void* context);
using LPDIENUMDEVICEOBJECTSCALLBACK = int (*)(const DIDEVICEOBJECTINSTANCE* object, void* context);

struct DeviceState; // the stand-in's side of a device

// A device. Release destroys it (it is unacquired first).
class IDirectInputDevice7 {
public:
    HRESULT SetDataFormat(const DIDATAFORMAT* format);
    HRESULT SetCooperativeLevel(HWND window, DWORD flags);
    HRESULT SetProperty(DIPROP property, const DIPROPHEADER* header);
    // The stand-in keeps no notification event; the handle is accepted and never signalled.
    HRESULT SetEventNotification(void* event);
    HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACK callback, void* context, DWORD flags);
    HRESULT Acquire();
    HRESULT Unacquire();
    HRESULT Poll();
    // Takes up to *inOut events, oldest first (DIGDD_PEEK leaves them); *inOut becomes the
    // number taken. DI_BUFFEROVERFLOW when events were dropped since the last read.
    HRESULT GetDeviceData(DWORD objectDataSize, DIDEVICEOBJECTDATA* data, DWORD* inOut, DWORD flags);
    DWORD Release();

private:
    friend class IDirectInput7;
    explicit IDirectInputDevice7(DeviceState* state) : m_state(state) {}
    ~IDirectInputDevice7();
    DeviceState* m_state;
};

class IDirectInput7 {
public:
    HRESULT CreateDevice(const DIGUID& guid, IDirectInputDevice7** device, void* outer);
    HRESULT EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACK callback, void* context, DWORD flags);
    DWORD Release();

private:
    friend HRESULT DirectInputCreateEx(void*, DWORD, IDirectInput7**, void*);
    IDirectInput7() = default;
    ~IDirectInput7() = default;
};

// Makes the DirectInput object (version must be DIRECTINPUT_VERSION) and starts listening to the
// message pump's input events. The caller releases it.
HRESULT DirectInputCreateEx(void* instance, DWORD version, IDirectInput7** out, void* outer);

// Whether the window has the keyboard focus (the Win32 GetFocus test). Null windows never have it.
bool WindowHasKeyboardFocus(HWND window);
// Whether the Caps Lock toggle is on; false when the keyboard state cannot be read.
bool GetCapsLockState(bool* on);

// ---- Test and replay feed (no SDL needed) ----------------------------------------------------
// Replaces the focus test (null: the window layer's focus again).
void SetFocusQuery(bool (*query)(HWND window));
// Events as the devices would receive them from the pump; they obey acquire and focus alike.
void InjectKeyboard(uint8_t dik, bool pressed);
void InjectMouse(DWORD offset, DWORD data);
void InjectJoystick(DWORD offset, DWORD data);
// A joystick without hardware, listed before SDL's joysticks; its events come from InjectJoystick.
void AttachTestJoystick(int axes);
void DetachTestJoystick();
// Makes one set-up call fail with DIERR_GENERIC until cleared: call is one of "DirectInputCreateEx",
// "CreateDevice", "SetDataFormat", "SetCooperativeLevel", "SetProperty", "EnumObjects"; device is
// 0 (any), 1 keyboard, 2 mouse, 3 joystick.
void SetFailingCall(const char* call, int device);
void ClearFailingCalls();

} // namespace dinput7

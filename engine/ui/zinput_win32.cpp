// The input device over DirectInput 7: buffered keyboard, mouse and joystick, polled once per frame.
#include "engine/ui/zinput_win32.h"

#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/math/zAlgebra.h"
#include "engine/ui/zConsole.h"
#include "platform/dinput7/dinput7.h"
#include "platform/win32/msgbox.h"

#include <cstring>

using namespace dinput7;

namespace {

// Size of the state arrays, which are indexed directly by control value. Keyboard codes take 0 to
// 255, the mouse 516 to 531, and the joystick everything from 532 to the end.
constexpr int kNum = zINPUT_NUM_CTRL_VALUES;
// Both the number of events DirectInput keeps for a device and the size of the local arrays that
// drain it, so one full read can empty the buffer.
constexpr DWORD kBufferSize = 16;

// Control values the mouse and joystick produce.
enum : int {
    // The layout of these numbers is relied on: Hat clears kPovLeft to kPovDown as one run,
    // InitJoystick resets everything from kJoyLeft upward, and buttons are added as an offset to
    // kMouseButton0 or kJoyButton0.
    kWheelUp = 522,
    kWheelDown = 523,
    kMouseButton0 = 524,
    kJoyLeft = 532,
    kJoyRight = 533,
    kJoyUp = 534,
    kJoyDown = 535,
    kThrottleUp = 536,
    kThrottleDown = 537,
    kRudderLeft = 538,
    kRudderRight = 539,
    kPovLeft = 540,
    kPovRight = 541,
    kPovUp = 542,
    kPovDown = 543,
    kJoyButton0 = 544,
};

// The one set of device state, shared by the one input device.
struct InputModule {
    IDirectInput7* directInput = nullptr;
    IDirectInputDevice7* keyboard = nullptr;
    IDirectInputDevice7* mouse = nullptr;
    IDirectInputDevice7* joystick = nullptr;
    HWND focusWindow = nullptr;
    zCInput_Win32* device = nullptr;

    // 1 while the control counts as held. The wheel has no release event, so UpdateMouse clears
    // its two values before each read.
    unsigned char keyevent[kNum] = {};
    // 1 when the control went down in this read. UpdateDInput clears it each frame, and KeyToggled
    // clears it earlier when somebody asks.
    unsigned char keytoggle[kNum] = {};
    unsigned char keyRepeatable[kNum] = {};
    // a press and its release read in one frame: the release waits for the next read, so that
    // the frame sees the press
    unsigned char pressedThisRead[kNum] = {};
    // Set by Press when a release follows its press in the same read, and carried out by
    // ApplyDueReleases at the start of the next UpdateDInput.
    unsigned char releaseDue[kNum] = {};
    // Presses in the order they arrived, kept across frames until GetKey takes them or
    // ClearKeyBuffer drops them.
    zCArray<int> keyBuffer;

    int mouseX = 0, mouseY = 0, mouseZ = 0;
    int mouseLeft = 0, mouseMid = 0, mouseRight = 0;
    float sensitivityX = 1.0f, sensitivityY = 1.0f;
    int flipX = 0, flipY = 0;
    int mouseEnabled = 0, mouseConnected = 0;
    zCValueSmooth smooth;
    bool smoothSetUp = false;
    float mouseIdleTime = 0.0f;

    int joyEnabled = 0, joyConnected = 0;
    int keyboardEnabled = 1;
    // Set by ResetRepeatKey when the key is kept. The next repeat that falls due in GetKey then
    // marks the key as freshly pressed instead of returning it.
    int repeatRearm = 0;
    float keyIdleTime = 0.0f;
    int mouseIdle = 1; // 1 while the player has not turned for half a second
};

// Events flow one way through this object: UpdateDInput reads the devices and writes keyevent,
// keytoggle and keyBuffer, and the zCInput_Win32 methods answer from those arrays. State queries
// between two polls therefore see the same frame, apart from toggles already taken and changes
// made through SetKey, GetKey or ClearKeyBuffer.
InputModule g;
int (*g_oldControls)() = nullptr;

void Info(const char* text) {
    zerr.Report(zERR_TYPE_INFO, 0, text, 4);
}

void Box(const char* text, const char* caption) {
    win32::MessageBox(text, caption, win32::MB_OK);
}

bool HasFocus() {
    return WindowHasKeyboardFocus(g.focusWindow);
}

// Seconds of real time in the last frame (the global frame time without slow motion).
float RealFrameSeconds() {
    // The frame time is scaled by the motion factor, so dividing restores real time: 10 ms at
    // factor 0.5 gives 20 ms, or 0.02 seconds. A factor of zero is not divided by.
    const float factor = ztimer.GetMotionFactor();
    const float ms = factor > 0.0f ? ztimer.GetFrameTimeF() / factor : ztimer.GetFrameTimeF();
    return ms * 0.001f;
}

// DirectInput devices have no event buffer by default, and GetDeviceData fails without one. The
// size has to be set while the device is not acquired, so this belongs to the setup.
HRESULT SetBufferSize(IDirectInputDevice7* dev) {
    DIPROPDWORD prop{};
    prop.diph.dwSize = sizeof(DIPROPDWORD);
    prop.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    prop.diph.dwObj = 0;
    prop.diph.dwHow = DIPH_DEVICE;
    prop.dwData = kBufferSize;
    return dev->SetProperty(DIPROP::BUFFERSIZE, &prop.diph);
}

// Takes the pointer by reference and nulls it, so a second call does nothing and the null checks
// elsewhere see that the device is gone.
void Release(IDirectInputDevice7*& dev) {
    if (!dev) return;
    dev->Unacquire();
    dev->Release();
    dev = nullptr;
}

// A press of a button-like control value: queued, toggled when it was up. A release of a press
// read in the same frame stays pressed for this frame (a click shorter than a frame counts).
void Press(int cv, bool pressed) {
    if (!pressed) {
        if (g.pressedThisRead[cv])
            g.releaseDue[cv] = 1;
        else
            g.keyevent[cv] = 0;
        return;
    }
    // A release still waiting counts as up. Press, release, press in one read thus ends held and
    // toggled: the second press finds releaseDue set, takes the state before it as 0 and cancels
    // the release. The index is not checked here, so callers must pass a value below kNum.
    const unsigned char before = g.releaseDue[cv] ? 0 : g.keyevent[cv];
    g.releaseDue[cv] = 0;
    g.pressedThisRead[cv] = 1;
    g.keyevent[cv] = 1;
    g.keyBuffer.InsertEnd(cv);
    g.keytoggle[cv] = before ? 0 : 1;
}

// The releases kept back from the last read take effect before the next one.
void ApplyDueReleases() {
    for (int cv = 0; cv < kNum; ++cv)
        if (g.releaseDue[cv]) g.keyevent[cv] = 0;
    std::memset(g.releaseDue, 0, sizeof g.releaseDue);
    std::memset(g.pressedThisRead, 0, sizeof g.pressedThisRead);
}

// A joystick direction over its threshold: toggled when it was off, queued on every event.
void Direction(int cv) {
    // Must look at keyevent before the next line sets it, or the direction would never count as
    // newly pressed.
    g.keytoggle[cv] = g.keyevent[cv] ? 0 : 1;
    g.keyevent[cv] = 1;
    g.keyBuffer.InsertEnd(cv);
}

// Turns an axis scaled to -1000..1000 into two on/off controls with a dead zone in the middle. A
// value of -700 switches low on and high off; 500 or -500 exactly still counts as centred and
// switches both off.
void Axis(LONG value, int low, int high) {
    if (value < -500) {
        g.keyevent[high] = 0; // a flick straight across leaves no stale direction
        Direction(low);
    } else if (value > 500) {
        g.keyevent[low] = 0;
        Direction(high);
    } else {
        g.keyevent[low] = 0;
        g.keyevent[high] = 0;
    }
}

// Takes the hat angle in hundredths of a degree, clockwise from up, and sets at most one
// direction. 9000 gives right. Exact diagonals go to the vertical: 4500 is up, 13500 and 22500 are
// down, 31500 is up. The old direction is cleared first, because turning the hat sends no release
// for it.
void Hat(DWORD value) {
    for (int cv = kPovLeft; cv <= kPovDown; ++cv)
        g.keyevent[cv] = 0;
    // DirectInput reports a centred hat as -1, which is a huge number as a DWORD.
    if (value > 36000) return; // centred
    if (value >= 31500 || value < 4501)
        Direction(kPovUp);
    else if (value <= 13499)
        Direction(kPovRight);
    else if (value <= 22500)
        Direction(kPovDown);
    else
        Direction(kPovLeft);
}

// Called once for each axis of the joystick. It gives them all the same range, which the fixed
// limit of 500 in Axis depends on.
int AxisEnum(const DIDEVICEOBJECTINSTANCE* object, void* context) {
    auto* dev = static_cast<IDirectInputDevice7*>(context);
    DIPROPRANGE range{};
    range.diph.dwSize = sizeof(DIPROPRANGE);
    range.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    range.diph.dwObj = object->dwType;
    range.diph.dwHow = DIPH_BYID;
    range.lMin = -1000;
    range.lMax = 1000;
    dev->SetProperty(DIPROP::RANGE, &range.diph);
    return DIENUM_CONTINUE;
}

// Takes the first attached joystick that can be created and stops there. After a failure the
// pointer is nulled and the enumeration goes on to the next one.
int JoystickEnum(const DIDEVICEINSTANCE* instance, void*) {
    if (SUCCEEDED(g.directInput->CreateDevice(instance->guidInstance, &g.joystick, nullptr)))
        return DIENUM_STOP;
    g.joystick = nullptr;
    return DIENUM_CONTINUE;
}

// Resets the joystick's control values, then looks for a device and prepares it. The joystick
// starts disabled, so UpdateJoystick reads nothing until SetDeviceEnabled switches it on.
int InitJoystick() {
    for (int cv = kJoyLeft; cv < kNum; ++cv) {
        g.keyevent[cv] = 0;
        g.keytoggle[cv] = 0;
        g.keyRepeatable[cv] = 1;
    }
    g.joyConnected = 0;
    g.joyEnabled = 0;
    if (!g.directInput) return 0;
    g.directInput->EnumDevices(DIDEVTYPE_JOYSTICK, JoystickEnum, nullptr, DIEDFL_ATTACHEDONLY);
    if (!g.joystick) {
        g.joyConnected = 1;
        return 1;
    }
    if (FAILED(g.joystick->SetDataFormat(&c_dfDIJoystick))) {
        Box("DirectInput(Joystick): SetDataFromat failed", "SetDataFromat");
        return 0;
    }
    if (FAILED(g.joystick->SetCooperativeLevel(g.focusWindow, DISCL_EXCLUSIVE | DISCL_FOREGROUND))) {
        Box("DirectInput(Joystick): SetCooperativeLevel failed", "SetCooperativeLevel");
        return 0;
    }
    if (FAILED(g.joystick->EnumObjects(AxisEnum, g.joystick, DIDFT_AXIS))) {
        Box("DirectInput(Joystick): EnumObjects (scaling axis) failed", "EnumObjects");
        return 0;
    }
    if (FAILED(SetBufferSize(g.joystick))) return 0;
    g.joyConnected = 1;
    return 1;
}

void UpdateMouse() {
    if (!g.mouseEnabled) return;
    // The mouse reports movement, not a position, so a frame without events has to read as zero.
    g.mouseX = g.mouseY = g.mouseZ = 0;
    g.keyevent[kWheelUp] = 0;
    g.keyevent[kWheelDown] = 0;
    if (!g.mouse) return;

    g.mouse->Acquire();
    g.mouse->Poll();
    bool lost = false;
    for (;;) {
        DIDEVICEOBJECTDATA od{};
        DWORD n = 1;
        // Fetches one event per call until none is left or the read fails. With flags 0 each event
        // is removed from the device buffer.
        const HRESULT hr = g.mouse->GetDeviceData(sizeof od, &od, &n, 0);
        if (hr == DIERR_INPUTLOST) lost = true;
        if (FAILED(hr) || n == 0) break;
        // Movement is signed but arrives in an unsigned field; the cast brings back negative
        // values for left, up and wheel down.
        const auto value = static_cast<LONG>(od.dwData);
        if (od.dwOfs == DIMOFS_X) {
            g.mouseX = value; // the last event of the frame wins
        } else if (od.dwOfs == DIMOFS_Y) {
            g.mouseY = value;
        } else if (od.dwOfs == DIMOFS_Z) {
            g.mouseZ = value;
            if (value != 0) {
                const int cv = value > 0 ? kWheelUp : kWheelDown;
                g.keyevent[cv] = 1;
                g.keytoggle[cv] = 1;
                g.keyBuffer.InsertEnd(cv);
            }
        } else if (od.dwOfs >= DIMOFS_BUTTON(0) && od.dwOfs <= DIMOFS_BUTTON(7)) {
            const int button = static_cast<int>(od.dwOfs - DIMOFS_BUTTON(0));
            const bool pressed = (od.dwData & 0x80) != 0;
            Press(kMouseButton0 + button, pressed);
        }
    }
    // Copied after the loop, so a click shorter than a frame still shows as pressed here, because
    // its release is held back in releaseDue.
    g.mouseLeft = g.keyevent[kMouseButton0];
    g.mouseRight = g.keyevent[kMouseButton0 + 1];
    g.mouseMid = g.keyevent[kMouseButton0 + 2];
    if (lost) {
        if (g.mouseEnabled)
            g.mouse->Acquire();
        else
            g.mouse->Unacquire();
    }

    // The first read only seeds the smoother with the current movement, so it does not start from
    // an unrelated value. A zSmoothMouse of 0 switches smoothing off. Only the horizontal movement
    // is smoothed.
    if (!g.smoothSetUp) {
        g.smoothSetUp = true;
        g.smooth.lastInput = g.smooth.smoothedValue = static_cast<float>(g.mouseX);
        g.smooth.smoothness = zoptions ? zoptions->ReadReal(zOPT_SEC_ENGINE, "zSmoothMouse", 3.0f) : 3.0f;
        g.smooth.enabled = g.smooth.smoothness != 0.0f;
    } else {
        float x = static_cast<float>(g.mouseX);
        g.smooth.Smooth(x, ztimer.GetFrameTimeFSecs());
        // The cast drops the fraction, so a smoothed 0.8 becomes 0 and the idle check below takes
        // it as no turn.
        g.mouseX = static_cast<int>(x);
    }

    // Only horizontal movement counts as turning. One frame with movement ends the idle state at
    // once, while getting back to it takes more than half a second of still frames in a row.
    if (g.mouseX == 0) {
        g.mouseIdleTime += RealFrameSeconds();
        if (g.mouseIdleTime > 0.5f) g.mouseIdle = 1;
    } else {
        g.mouseIdle = 0;
        g.mouseIdleTime = 0.0f;
    }
}

// Axis and hat states are not cleared per frame as the wheel is: DirectInput reports changes only,
// so a stick held to one side sends nothing more and its direction has to stay set.
void UpdateJoystick() {
    if (!g.joyEnabled || !g.joystick) return;
    g.joystick->Acquire();
    g.joystick->Poll();
    for (;;) {
        DIDEVICEOBJECTDATA od{};
        DWORD n = 1;
        const HRESULT hr = g.joystick->GetDeviceData(sizeof od, &od, &n, 0);
        // Takes the device back and gives up for this frame; reading goes on with the next call.
        if (hr == DIERR_INPUTLOST) {
            if (g.joyEnabled)
                g.joystick->Acquire();
            else
                g.joystick->Unacquire();
            return;
        }
        if (FAILED(hr) || n == 0) return;
        const auto value = static_cast<LONG>(od.dwData);
        switch (od.dwOfs) {
        case DIJOFS_X:
            Axis(value, kJoyLeft, kJoyRight);
            break;
        case DIJOFS_Y:
            Axis(value, kJoyUp, kJoyDown);
            break;
        case DIJOFS_Z:
        // Some joysticks report the throttle as the Z axis and others as a slider, so both feed
        // the same pair. The rudder below is handled the same way.
        case DIJOFS_SLIDER(0):
            Axis(value, kThrottleUp, kThrottleDown);
            break;
        case DIJOFS_RZ:
        case DIJOFS_SLIDER(1):
            Axis(value, kRudderLeft, kRudderRight);
            break;
        case DIJOFS_POV(0):
        case DIJOFS_POV(1):
        case DIJOFS_POV(2):
        case DIJOFS_POV(3):
            Hat(od.dwData);
            break;
        default:
            // The buttons are a range of offsets, so they are tested here and not as cases. Bit
            // 0x80 of the data is set for a press and clear for a release.
            if (od.dwOfs >= DIJOFS_BUTTON(0) && od.dwOfs <= DIJOFS_BUTTON(31))
                Press(kJoyButton0 + static_cast<int>(od.dwOfs - DIJOFS_BUTTON(0)), (od.dwData & 0x80) != 0);
            break;
        }
    }
}

// Releases every control of all devices at once. The two helper arrays are cleared along with the
// states, so no delayed release is left for a key that is already up. Queued presses in keyBuffer
// stay.
void ClearStates() {
    std::memset(g.keyevent, 0, sizeof g.keyevent);
    std::memset(g.keytoggle, 0, sizeof g.keytoggle);
    std::memset(g.releaseDue, 0, sizeof g.releaseDue);
    std::memset(g.pressedThisRead, 0, sizeof g.pressedThisRead);
}

} // namespace

// ---- module functions -------------------------------------------------------------------------------

int InitDInput(HWND window, void* instance) {
    Info("D: INPUT: Initializing DirectInput ..");
    g.focusWindow = window;
    if (FAILED(DirectInputCreateEx(instance, DIRECTINPUT_VERSION, &g.directInput, nullptr))) {
        g.directInput = nullptr;
        Box("DirectInput: DirectInputCreate failed", "DirectInputCreate");
    }

    if (g.directInput && FAILED(g.directInput->CreateDevice(GUID_SysKeyboard, &g.keyboard, nullptr))) {
        g.keyboard = nullptr;
        Box("DirectInput(Keyboard): CreateDevice failed", "CreateDevice");
    }
    if (g.keyboard) {
        if (FAILED(g.keyboard->SetDataFormat(&c_dfDIKeyboard)))
            Box("DirectInput(Keyboard): SetDataFormat failed", "SetDataFormat");
        // The keyboard is shared with the system but read only while the window is in the
        // foreground, with the Windows key disabled. The mouse further down is taken exclusively.
        if (FAILED(g.keyboard->SetCooperativeLevel(window,
                                                   DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY)))
            Box("DirectInput(Keyboard): SetCooperativeLevel failed", "SetCooperativeLevel");
        if (FAILED(SetBufferSize(g.keyboard)))
            Box("DirectInput(Keyboard): SetProperty failed", "SetProperty");
    }
    for (int cv = 0; cv <= 514; ++cv) {
        g.keyRepeatable[cv] = 1;
        g.keyevent[cv] = 0;
        g.keytoggle[cv] = 0;
    }
    Info("D: INPUT: keyboard initialized");

    g.mouseX = g.mouseY = g.mouseZ = 0;
    g.mouseLeft = g.mouseMid = g.mouseRight = 0;
    for (int cv = 516; cv <= 531; ++cv) {
        g.keyevent[cv] = 0;
        g.keytoggle[cv] = 0;
        // Wheel and mouse buttons may auto-repeat in GetKey; the values below them, which include
        // the two movement axes, may not.
        g.keyRepeatable[cv] = cv >= kWheelUp ? 1 : 0;
    }
    g.mouseConnected = 0;
    // The mouse starts switched off even when it was found. UpdateMouse ignores it until
    // SetDeviceEnabled turns it on.
    g.mouseEnabled = 0;
    bool mouseOk = g.directInput && SUCCEEDED(g.directInput->CreateDevice(GUID_SysMouse, &g.mouse, nullptr));
    if (!mouseOk) {
        g.mouse = nullptr;
        Box("DirectInput(Mouse): CreateDevice failed", "CreateDevice");
    } else {
        if (FAILED(g.mouse->SetDataFormat(&c_dfDIMouse2))) {
            mouseOk = false;
            Box("DirectInput(Mouse): SetDataFromat failed", "SetDataFromat");
        }
        if (FAILED(g.mouse->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND))) {
            mouseOk = false;
            Box("DirectInput(Mouse): SetCooperativeLevel failed", "SetCooperativeLevel");
        }
        // The notification event is never waited on; the stand-in keeps none.
        if (FAILED(g.mouse->SetEventNotification(nullptr))) mouseOk = false;
        if (FAILED(SetBufferSize(g.mouse))) mouseOk = false;
    }
    if (mouseOk) {
        g.mouseConnected = 1;
        Info("D: INPUT: mouse initialized.");
    } else {
        zerr.Report(zERR_TYPE_WARN, 0, "D: INPUT: mouse NOT initialized.", 0, 0, __LINE__, __FILE__);
    }

    if (InitJoystick())
        Info("D: INPUT: joystick initialized.");
    else
        zerr.Warning("D: INPUT: joystick NOT initialized.");
    return 0;
}

// One poll of all devices, in a fixed order: delayed releases first, then keyboard, mouse and
// joystick, then the idle check that needs their results. Without a keyboard device nothing is
// polled at all.
int UpdateDInput() {
    if (!g.keyboard) return 0;
    ApplyDueReleases();
    // Acquiring fails when the window is not in the foreground. Releases are not seen then, so
    // everything is set to released and no key stays stuck down.
    if (FAILED(g.keyboard->Acquire())) {
        ClearStates();
    } else {
        g.keyboard->Poll();
        // Has to come before the events are handled and before UpdateMouse and UpdateJoystick,
        // whose toggles it would otherwise wipe out.
        std::memset(g.keytoggle, 0, sizeof g.keytoggle);
        DIDEVICEOBJECTDATA data[kBufferSize];
        // Goes in as the room in the array and comes back as the number of events read.
        DWORD n = kBufferSize;
        const HRESULT hr = g.keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &n, 0);
        if (FAILED(hr)) {
            ClearStates();
        } else if (hr == DI_BUFFEROVERFLOW) {
            Info("B: KBD: DInput: Buffer overflow");
        } else {
            for (DWORD i = 0; i < n; ++i) {
                const int cv = static_cast<int>(data[i].dwOfs);
                // Keeps a keyboard offset from landing in the range of the mouse and joystick
                // values.
                if (cv < 0 || cv >= 256) continue;
                Press(cv, (data[i].dwData & 0x80) != 0);
            }
        }
    }

    UpdateMouse();
    UpdateJoystick();

    const bool oldControls = g_oldControls && g_oldControls();
    // Runs only when UpdateMouse left at its early checks, so in one frame mouseIdle is judged
    // either by the mouse or by the turn keys, not by both. With the old controls on and no mouse
    // in use, the flag keeps its last value.
    if (!oldControls && !(g.mouse && g.mouseEnabled) && g.device) {
        if (g.device->GetState(GAME_LEFT) == 0.0f && g.device->GetState(GAME_RIGHT) == 0.0f) {
            g.keyIdleTime += RealFrameSeconds();
            if (g.keyIdleTime > 0.5f) g.mouseIdle = 1;
        } else {
            g.mouseIdle = 0;
            g.keyIdleTime = 0.0f;
        }
    }
    return 0;
}

// The devices go before the DirectInput object that created them. All pointers end up null, so
// calling it again does nothing.
int ReleaseDInput() {
    Release(g.keyboard);
    Release(g.mouse);
    Release(g.joystick);
    if (g.directInput) g.directInput->Release();
    g.directInput = nullptr;
    return 0;
}

int SetAcquireMouse() {
    if (!g.mouse) return 0;
    if (g.mouseEnabled)
        g.mouse->Acquire();
    else
        g.mouse->Unacquire();
    return 1;
}

int SetAcquireJoystick() {
    if (!g.joystick) return 0;
    if (g.joyEnabled)
        g.joystick->Acquire();
    else
        g.joystick->Unacquire();
    return 1;
}

// ---- zCInput_Win32 ------------------------------------------------------------------------------------

void zCInput_Win32::SetOldControlsQuery(int (*query)()) {
    g_oldControls = query;
}

zCInput_Win32::zCInput_Win32(HWND* window) {
    // Starts from a blank module state. The device pointers are overwritten without being
    // released, so an earlier device must be destroyed before a new one is made.
    g = InputModule();
    g.device = this;
    InitDInput(window && *window ? *window : win32::GetActiveAppWindow(), nullptr);
    repeatKey = 0;
    g.mouseIdle = 1;
    float rate = 200.0f, first = 0.0f;
    if (zoptions) {
        // A missing or non-positive rate is replaced by 200 and written back. The first delay uses
        // -1 as its default instead, because 0 is a valid setting there.
        rate = zoptions->ReadReal("GAME", "keyDelayRate", 0.0f);
        if (rate <= 0.0f) {
            rate = 200.0f;
            zoptions->WriteReal("GAME", "keyDelayRate", rate);
        }
        first = zoptions->ReadReal("GAME", "keyDelayFirst", -1.0f);
        if (first < 0.0f) {
            first = 0.0f;
            zoptions->WriteReal("GAME", "keyDelayFirst", first);
        }
    }
    repeatRate = rate;
    // repeatFirst already contains the rate, and GetKey adds the rate once more. With rate 200 and
    // first 300 it is 500, so after a press read with delayFirst the first repeat comes after more
    // than 700 ms and the following ones after more than 200 ms each.
    repeatFirst = repeatExtra = first + rate;
    repeatTime = rate;
}

zCInput_Win32::~zCInput_Win32() {
    ReleaseDInput();
    if (g.device == this) g.device = nullptr;
}

// Replaces the values read in the constructor, by the same formula, without storing them in the
// options. A negative rate switches auto-repeat off in GetKey.
void zCInput_Win32::SetAutoRepeatDelayRate(float rate, float first) {
    repeatRate = rate;
    repeatTime = rate;
    repeatFirst = repeatExtra = rate + first;
}

void zCInput_Win32::SetFocusWindow(HWND window) {
    g.focusWindow = window;
}

// Gives 1 when the logical key is forced or any control bound to it is held, otherwise 0. Unlike
// GetToggled, it changes nothing and can be asked as often as needed.
float zCInput_Win32::GetState(unsigned short logicalKey) {
    // the keys typed into a console are its own: the game reads them as released
    if (!g.keyboard || zCConsole::cur_console) return 0.0f;
    const zSKeyMapping* m = FindMapping(logicalKey);
    if (!m) return 0.0f;
    if (m->forcedState) return 1.0f;
    for (unsigned short cv : m->controlValues)
        if (cv < kNum && KeyPressed(cv)) return 1.0f;
    return 0.0f;
}

int zCInput_Win32::SetState(unsigned short logicalKey, int state) {
    if (!g.keyboard || !HasFocus()) return 0;
    zSKeyMapping* m = FindMapping(logicalKey);
    if (!m) {
        // A forced state lives in a mapping, so a key without one gets a mapping with no controls.
        // It must be looked up again afterwards, since the first search found nothing.
        Bind(logicalKey, zCArray<unsigned short>());
        m = FindMapping(logicalKey);
    }
    // Holds until the next ProcessInputEvents, or until SetDeviceEnabled or ClearKeyBuffer clears
    // the forced states.
    m->forcedState = state;
    return 1;
}

// True once per press: KeyToggled clears the mark it reads, so a second question in the same frame
// gets 0. KeyPressed is tested first, so a control that is up keeps its mark. A forced key answers
// 1 each time.
int zCInput_Win32::GetToggled(unsigned short logicalKey) {
    if (!g.keyboard || zCConsole::cur_console) return 0;
    const zSKeyMapping* m = FindMapping(logicalKey);
    if (!m) return 0;
    if (m->forcedState) return 1;
    for (unsigned short cv : m->controlValues)
        if (cv < kNum && KeyPressed(cv) && KeyToggled(cv)) return 1;
    return 0;
}

void zCInput_Win32::SetDeviceEnabled(zTInputDevice device, int on) {
    switch (device) {
    case zINPUT_KEYBOARD:
        g.keyboardEnabled = on;
        break;
    case zINPUT_MOUSE:
        g.mouseEnabled = on;
        if (!on && g.mouse) g.mouse->Unacquire(); // a disabled mouse must not stay captured
        break;
    case zINPUT_JOYSTICK:
        g.joyEnabled = on;
        if (!on && g.joystick) g.joystick->Unacquire();
        break;
    default:
        break;
    }
    // Forced states of all logical keys are dropped, whichever device was switched.
    ClearForcedStates();
}

int zCInput_Win32::GetDeviceEnabled(zTInputDevice device) {
    switch (device) {
    case zINPUT_KEYBOARD:
        return g.keyboardEnabled;
    case zINPUT_MOUSE:
        return g.mouseEnabled;
    case zINPUT_JOYSTICK:
        return g.joyEnabled;
    default:
        return 0;
    }
}

int zCInput_Win32::GetDeviceConnected(zTInputDevice device) {
    switch (device) {
    case zINPUT_KEYBOARD:
        return 1;
    case zINPUT_MOUSE:
        return g.mouseConnected;
    case zINPUT_JOYSTICK:
        return g.joyConnected;
    default:
        return 0;
    }
}

int zCInput_Win32::KeyPressed(int ctrlValue) {
    if (ctrlValue < 0 || ctrlValue >= kNum) return 0;
    return g.keyevent[ctrlValue];
}

// Reading uses the mark up. Callers that need the answer twice have to keep it.
int zCInput_Win32::KeyToggled(int ctrlValue) {
    if (ctrlValue < 0 || ctrlValue >= kNum) return 0;
    const int t = g.keytoggle[ctrlValue];
    g.keytoggle[ctrlValue] = 0;
    return t;
}

int zCInput_Win32::AnyKeyPressed() {
    for (int cv = 0; cv < kNum; ++cv) {
        // These four values do not count as keys. Everything else does, including the wheel, the
        // mouse buttons and the joystick directions.
        if (cv >= 512 && cv < 516) continue;
        if (g.keyevent[cv]) return 1;
    }
    return 0;
}

// With clearKey the repeat stops until GetKey delivers another press. Otherwise the key stays and
// the long first delay starts again.
void zCInput_Win32::ResetRepeatKey(int clearKey) {
    if (clearKey)
        repeatKey = 0;
    else
        g.repeatRearm = 1;
    repeatTime = 0.0f;
    repeatExtra = repeatFirst;
}

// Delivers queued presses first, oldest first, one per call. Only with an empty queue does it
// consider repeating the last key, and then only while that key is still held and marked as
// repeatable.
unsigned short zCInput_Win32::GetKey(int repeat, int delayFirst) {
    if (!g.keyboard || !HasFocus()) return 0;
    if (!g.keyBuffer.IsEmpty()) {
        const int key = g.keyBuffer[0];
        g.keyBuffer.RemoveOrderIndex(0);
        if (key != 0) {
            repeatTimer.ResetTimer();
            repeatKey = static_cast<unsigned short>(key);
            repeatTime = 0.0f;
            g.repeatRearm = 0;
            // Without delayFirst, repeatExtra keeps whatever value it had before this press.
            if (delayFirst) repeatExtra = repeatFirst;
            return static_cast<unsigned short>(key);
        }
    }
    if (!repeat || repeatRate < 0.0f || !repeatKey || repeatKey >= kNum || !KeyPressed(repeatKey) ||
        !g.keyRepeatable[repeatKey])
        return 0;
    // The time since the previous call counts; measuring it restarts the timer.
    repeatTimer.ResetTimer();
    repeatTime += repeatTimer.GetFrameTimeF();
    unsigned short result = 0;
    if (repeatTime > repeatRate + repeatExtra) {
        // This call reports nothing but makes the held key look freshly pressed to GetToggled.
        // repeatTime is kept: with rate 200, extra 200 and 410 ms passed, the extra drops to 0 and
        // the next call, with at least 410 against 200, returns the key.
        if (g.repeatRearm) {
            g.keyevent[repeatKey] = 1;
            g.keytoggle[repeatKey] = 1;
            repeatExtra = 0.0f;
            g.repeatRearm = 0;
            return 0;
        }
        repeatTime = 0.0f;
        repeatExtra = 0.0f;
        result = repeatKey;
    }
    return result;
}

// Sets a control as if the device had reported it, and marks it as toggled on any change, a
// release too. Nothing goes into keyBuffer, so GetKey does not return it as a new press.
void zCInput_Win32::SetKey(int ctrlValue, int state) {
    if (!HasFocus() || ctrlValue < 0 || ctrlValue >= kNum) return;
    const unsigned char now = state ? 1 : 0;
    g.keytoggle[ctrlValue] = now != g.keyevent[ctrlValue] ? 1 : 0;
    g.keyevent[ctrlValue] = now;
}

unsigned char zCInput_Win32::GetChar() {
    if (!g.keyboard) return 0;
    g.keyboard->Acquire();
    g.keyboard->Poll();
    DIDEVICEOBJECTDATA data[3];
    DWORD n = 3;
    // Peeking leaves the events in the device buffer, so the next UpdateDInput still gets them. It
    // also means that right after a poll there is usually nothing here and the result is 0.
    if (FAILED(g.keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &n, DIGDD_PEEK)) || n == 0)
        return 0;
    const int k1 = static_cast<int>(data[0].dwOfs);
    const int k2 = n > 1 ? static_cast<int>(data[1].dwOfs) : 0;
    const int k3 = n > 2 ? static_cast<int>(data[2].dwOfs) : 0;
    return GetCharFromDIK(k1, k2, k3);
}

// Throws away what is waiting in the devices and in the queue, and releases everything. A key held
// during the call counts as up until it is pressed anew, because DirectInput sends no further
// event for it.
void zCInput_Win32::ClearKeyBuffer() {
    for (IDirectInputDevice7* dev : {g.keyboard, g.mouse, g.joystick}) {
        if (!dev) continue;
        DIDEVICEOBJECTDATA data[kBufferSize];
        DWORD n = kBufferSize;
        dev->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &n, 0);
    }
    g.keyBuffer.EmptyList();
    ClearStates();
    ClearForcedStates();
    g.mouseX = g.mouseY = g.mouseZ = 0;
    g.mouseLeft = g.mouseMid = g.mouseRight = 0;
}

// Returns the movement of the last poll, not a screen position. Sensitivity and flip apply to x
// and y only: a movement of 5 with sensitivity 2 and flipX set gives -10, while z is passed on as
// read.
void zCInput_Win32::GetMousePos(float& x, float& y, float& z) {
    x = static_cast<float>(g.mouseX) * g.sensitivityX;
    y = static_cast<float>(g.mouseY) * g.sensitivityY;
    z = static_cast<float>(g.mouseZ);
    if (g.flipX) x = -x;
    if (g.flipY) y = -y;
}

int zCInput_Win32::GetMouseButtonPressedLeft() {
    return g.mouseLeft;
}
int zCInput_Win32::GetMouseButtonPressedMid() {
    return g.mouseMid;
}
int zCInput_Win32::GetMouseButtonPressedRight() {
    return g.mouseRight;
}

void zCInput_Win32::SetMouseSensitivity(float x, float y) {
    // Zero or negative values become a tiny positive factor, so sensitivity can neither turn the
    // direction round nor become exactly zero. Reversing an axis is left to SetMouseFlipXY.
    g.sensitivityX = x > 0.0f ? x : 0.0001f;
    g.sensitivityY = y > 0.0f ? y : 0.0001f;
}

void zCInput_Win32::GetMouseSensitivity(float& x, float& y) {
    x = g.sensitivityX;
    y = g.sensitivityY;
}

int zCInput_Win32::GetMouseIdle() const {
    return g.mouseIdle;
}

void zCInput_Win32::SetMouseFlipXY(int x, int y) {
    g.flipX = x;
    g.flipY = y;
}

void zCInput_Win32::GetMouseFlipXY(int& x, int& y) {
    x = g.flipX;
    y = g.flipY;
}

// The per-frame entry point. Forced states go first, because the idle check in UpdateDInput calls
// GetState and would take a leftover forced turn key for a real one. A SetState meant for this
// frame must therefore come after this call.
void zCInput_Win32::ProcessInputEvents() {
    ClearForcedStates();
    UpdateDInput();
}

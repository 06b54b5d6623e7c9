// DirectInput 7 devices over SDL2 events.
#include "platform/dinput7/dinput7_sdl.h"
#include "platform/win32/msgpump_sdl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace dinput7 {

const DIGUID GUID_SysKeyboard{1, 0};
const DIGUID GUID_SysMouse{2, 0};
const DIDATAFORMAT c_dfDIKeyboard{1};
const DIDATAFORMAT c_dfDIMouse2{2};
const DIDATAFORMAT c_dfDIJoystick{3};

namespace {

enum Kind : DWORD { kKeyboard = 1, kMouse = 2, kJoystick = 3 };
constexpr DWORD kTestJoystick = 0xFFFF; // instance of the joystick without hardware
constexpr int kMaxAxes = 8;             // X, Y, Z, Rx, Ry, Rz, two sliders
constexpr int kMaxHats = 4;
constexpr int kMaxButtons = 32;

const DWORD kAxisOffsets[kMaxAxes] = {DIJOFS_X,  DIJOFS_Y,  DIJOFS_Z,         DIJOFS_RX,
                                      DIJOFS_RY, DIJOFS_RZ, DIJOFS_SLIDER(0), DIJOFS_SLIDER(1)};

int g_directInputs = 0; // live DirectInput objects
bool g_joystickSubsystem = false;
DWORD g_sequence = 0;
bool (*g_focusQuery)(HWND) = nullptr;
int g_testJoystickAxes = -1; // -1: none attached
std::vector<std::pair<std::string, int>> g_failing;

bool Fails(const char* call, DWORD kind) {
    for (const auto& f : g_failing)
        if (f.first == call && (f.second == 0 || static_cast<DWORD>(f.second) == kind)) return true;
    return false;
}

} // namespace

struct DeviceState {
    DWORD kind = 0;
    DWORD instance = 0;
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID joystickId = -1;
    int axes = 0;
    const DIDATAFORMAT* format = nullptr;
    DWORD coop = 0;
    HWND window = nullptr;
    bool acquired = false;
    bool lost = false;
    bool overflow = false;
    DWORD bufferSize = 0;
    std::deque<DIDEVICEOBJECTDATA> buffer;
    LONG rangeMin[kMaxAxes] = {0, 0, 0, 0, 0, 0, 0, 0};
    LONG rangeMax[kMaxAxes] = {65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535};
};

namespace {

std::vector<DeviceState*> g_devices;

bool ExclusiveMouse(const DeviceState* d) {
    return d->kind == kMouse && (d->coop & DISCL_EXCLUSIVE);
}

void SetRelativeMouse(bool on) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

void Unacquired(DeviceState* d) {
    d->acquired = false;
    d->buffer.clear();
    d->overflow = false;
    if (ExclusiveMouse(d)) SetRelativeMouse(false);
}

// A foreground device whose window lost the focus is unacquired; its next read tells it.
void CheckFocus(DeviceState* d) {
    if (d->acquired && (d->coop & DISCL_FOREGROUND) && !WindowHasKeyboardFocus(d->window)) {
        Unacquired(d);
        d->lost = true;
    }
}

void DeliverTo(DeviceState* d, DWORD offset, DWORD data, DWORD time) {
    CheckFocus(d);
    if (!d->acquired || d->bufferSize == 0) return;
    if (d->buffer.size() >= d->bufferSize) {
        d->overflow = true;
        return;
    }
    d->buffer.push_back(DIDEVICEOBJECTDATA{offset, data, time, ++g_sequence});
}

void Deliver(DWORD kind, SDL_JoystickID joystickId, DWORD offset, DWORD data, DWORD time) {
    for (DeviceState* d : g_devices)
        if (d->kind == kind && (kind != kJoystick || d->joystickId == joystickId))
            DeliverTo(d, offset, data, time);
}

DWORD ScaleAxis(const DeviceState* d, int axis, int value) {
    // SDL's -32768..32767 onto the device's range, ends onto ends.
    const long long lo = d->rangeMin[axis], hi = d->rangeMax[axis];
    const long long v = static_cast<long long>(value) + 32768;
    long long scaled = lo + (v * (hi - lo) + 32767) / 65535;
    return static_cast<DWORD>(static_cast<LONG>(scaled));
}

DWORD PovFromHat(Uint8 hat) {
    switch (hat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return kPovCentred;
    }
}

int MouseButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return sdlButton >= SDL_BUTTON_X1 && sdlButton <= 8 ? sdlButton - SDL_BUTTON_X1 + 3 : -1;
    }
}

void HookThunk(const SDL_Event& event, void*) {
    HandleSdlEvent(event);
}

void DestroyState(DeviceState* d) {
    if (d->acquired) Unacquired(d);
    if (d->joystick) SDL_JoystickClose(d->joystick);
    g_devices.erase(std::remove(g_devices.begin(), g_devices.end(), d), g_devices.end());
    delete d;
}

} // namespace

void HandleSdlEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (e.key.repeat) return; // held keys report once, as DirectInput does
        const uint8_t dik = DikFromScancode(e.key.keysym.scancode);
        if (dik) Deliver(kKeyboard, -1, dik, e.type == SDL_KEYDOWN ? 0x80 : 0, e.key.timestamp);
        break;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.xrel)
            Deliver(kMouse, -1, DIMOFS_X, static_cast<DWORD>(e.motion.xrel), e.motion.timestamp);
        if (e.motion.yrel)
            Deliver(kMouse, -1, DIMOFS_Y, static_cast<DWORD>(e.motion.yrel), e.motion.timestamp);
        break;
    case SDL_MOUSEWHEEL: {
        int y = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        if (y) Deliver(kMouse, -1, DIMOFS_Z, static_cast<DWORD>(y * 120), e.wheel.timestamp);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int n = MouseButtonIndex(e.button.button);
        if (n >= 0)
            Deliver(kMouse, -1, DIMOFS_BUTTON(n), e.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0,
                    e.button.timestamp);
        break;
    }
    case SDL_JOYAXISMOTION:
        if (e.jaxis.axis < kMaxAxes)
            for (DeviceState* d : g_devices)
                if (d->kind == kJoystick && d->joystickId == e.jaxis.which && e.jaxis.axis < d->axes)
                    DeliverTo(d, kAxisOffsets[e.jaxis.axis], ScaleAxis(d, e.jaxis.axis, e.jaxis.value),
                              e.jaxis.timestamp);
        break;
    case SDL_JOYHATMOTION:
        if (e.jhat.hat < kMaxHats)
            Deliver(kJoystick, e.jhat.which, DIJOFS_POV(e.jhat.hat), PovFromHat(e.jhat.value),
                    e.jhat.timestamp);
        break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        if (e.jbutton.button < kMaxButtons)
            Deliver(kJoystick, e.jbutton.which, DIJOFS_BUTTON(e.jbutton.button),
                    e.type == SDL_JOYBUTTONDOWN ? 0x80 : 0, e.jbutton.timestamp);
        break;
    default:
        break;
    }
}

// ---- IDirectInputDevice7 ------------------------------------------------------------------------

IDirectInputDevice7::~IDirectInputDevice7() {
    DestroyState(m_state);
}

DWORD IDirectInputDevice7::Release() {
    delete this;
    return 0;
}

HRESULT IDirectInputDevice7::SetDataFormat(const DIDATAFORMAT* format) {
    if (Fails("SetDataFormat", m_state->kind)) return DIERR_GENERIC;
    if (m_state->acquired) return DIERR_ACQUIRED;
    const DIDATAFORMAT* expected = m_state->kind == kKeyboard ? &c_dfDIKeyboard
                                   : m_state->kind == kMouse  ? &c_dfDIMouse2
                                                              : &c_dfDIJoystick;
    if (format != expected) return DIERR_INVALIDPARAM;
    m_state->format = format;
    return DI_OK;
}

HRESULT IDirectInputDevice7::SetCooperativeLevel(HWND window, DWORD flags) {
    if (Fails("SetCooperativeLevel", m_state->kind)) return DIERR_GENERIC;
    const bool exclusive = flags & DISCL_EXCLUSIVE, nonExclusive = flags & DISCL_NONEXCLUSIVE;
    const bool fg = flags & DISCL_FOREGROUND, bg = flags & DISCL_BACKGROUND;
    if (exclusive == nonExclusive || fg == bg) return DIERR_INVALIDPARAM;
    if (m_state->kind == kKeyboard && exclusive && bg) return DIERR_INVALIDPARAM;
    m_state->coop = flags;
    m_state->window = window;
    return DI_OK;
}

HRESULT IDirectInputDevice7::SetProperty(DIPROP property, const DIPROPHEADER* header) {
    if (Fails("SetProperty", m_state->kind)) return DIERR_GENERIC;
    if (!header) return DIERR_INVALIDPARAM;
    if (property == DIPROP::BUFFERSIZE) {
        if (header->dwHow != DIPH_DEVICE || header->dwSize != sizeof(DIPROPDWORD)) return DIERR_INVALIDPARAM;
        if (m_state->acquired) return DIERR_ACQUIRED;
        m_state->bufferSize = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
        return DI_OK;
    }
    if (header->dwSize != sizeof(DIPROPRANGE) || m_state->kind != kJoystick) return DIERR_INVALIDPARAM;
    const auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
    if (range->lMin >= range->lMax) return DIERR_INVALIDPARAM;
    for (int i = 0; i < m_state->axes; ++i) {
        const DWORD id = (static_cast<DWORD>(i) << 8) | 2;
        if (header->dwHow == DIPH_DEVICE || (header->dwHow == DIPH_BYID && header->dwObj == id)) {
            m_state->rangeMin[i] = range->lMin;
            m_state->rangeMax[i] = range->lMax;
            if (header->dwHow == DIPH_BYID) return DI_OK;
        }
    }
    return header->dwHow == DIPH_DEVICE ? DI_OK : DIERR_INVALIDPARAM;
}

HRESULT IDirectInputDevice7::SetEventNotification(void*) {
    return m_state->acquired ? DIERR_ACQUIRED : DI_OK;
}

HRESULT IDirectInputDevice7::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACK callback, void* context, DWORD flags) {
    if (Fails("EnumObjects", m_state->kind)) return DIERR_GENERIC;
    if (!callback) return DIERR_INVALIDPARAM;
    if (flags != DIDFT_AXIS && flags != DIDFT_ALL) return DI_OK;
    for (int i = 0; i < m_state->axes; ++i) {
        DIDEVICEOBJECTINSTANCE obj{};
        obj.dwOfs = kAxisOffsets[i];
        obj.dwType = (static_cast<DWORD>(i) << 8) | 2;
        std::snprintf(obj.tszName, sizeof obj.tszName, "Axis %d", i);
        if (callback(&obj, context) == DIENUM_STOP) break;
    }
    return DI_OK;
}

HRESULT IDirectInputDevice7::Acquire() {
    DeviceState* d = m_state;
    if (!d->format) return DIERR_INVALIDPARAM;
    CheckFocus(d);
    if (d->acquired) return DI_NOEFFECT;
    if ((d->coop & DISCL_FOREGROUND) && !WindowHasKeyboardFocus(d->window)) return DIERR_OTHERAPPHASPRIO;
    d->acquired = true;
    d->lost = false;
    if (ExclusiveMouse(d)) SetRelativeMouse(true);
    return DI_OK;
}

HRESULT IDirectInputDevice7::Unacquire() {
    if (!m_state->acquired) return DI_NOEFFECT;
    Unacquired(m_state);
    return DI_OK;
}

HRESULT IDirectInputDevice7::Poll() {
    CheckFocus(m_state);
    if (!m_state->acquired) return m_state->lost ? DIERR_INPUTLOST : DIERR_NOTACQUIRED;
    return m_state->kind == kJoystick ? DI_OK : DI_NOEFFECT;
}

HRESULT IDirectInputDevice7::GetDeviceData(DWORD objectDataSize, DIDEVICEOBJECTDATA* data, DWORD* inOut,
                                           DWORD flags) {
    if (!inOut || objectDataSize != sizeof(DIDEVICEOBJECTDATA)) return DIERR_INVALIDPARAM;
    DeviceState* d = m_state;
    CheckFocus(d);
    if (!d->acquired) {
        *inOut = 0;
        if (d->lost) {
            d->lost = false;
            return DIERR_INPUTLOST;
        }
        return DIERR_NOTACQUIRED;
    }
    const DWORD n = std::min<DWORD>(*inOut, static_cast<DWORD>(d->buffer.size()));
    if (data) std::copy(d->buffer.begin(), d->buffer.begin() + n, data);
    *inOut = n;
    const HRESULT result = d->overflow ? DI_BUFFEROVERFLOW : DI_OK;
    if (!(flags & DIGDD_PEEK)) {
        d->buffer.erase(d->buffer.begin(), d->buffer.begin() + n);
        d->overflow = false;
    }
    return result;
}

// ---- IDirectInput7 ------------------------------------------------------------------------------

HRESULT DirectInputCreateEx(void*, DWORD version, IDirectInput7** out, void*) {
    if (!out) return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (Fails("DirectInputCreateEx", 0)) return DIERR_GENERIC;
    if (version != DIRECTINPUT_VERSION) return DIERR_OLDDIRECTINPUTVERSION;
    if (g_directInputs++ == 0) {
        win32::SetSdlInputHook(HookThunk, nullptr);
        g_joystickSubsystem = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    }
    *out = new IDirectInput7();
    return DI_OK;
}

DWORD IDirectInput7::Release() {
    delete this;
    if (--g_directInputs == 0) {
        win32::SetSdlInputHook(nullptr, nullptr);
        if (g_joystickSubsystem) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        g_joystickSubsystem = false;
    }
    return 0;
}

HRESULT IDirectInput7::CreateDevice(const DIGUID& guid, IDirectInputDevice7** device, void*) {
    if (!device) return DIERR_INVALIDPARAM;
    *device = nullptr;
    if (Fails("CreateDevice", guid.kind)) return DIERR_GENERIC;
    auto* state = new DeviceState();
    state->kind = guid.kind;
    state->instance = guid.instance;
    if (guid.kind == kJoystick) {
        if (guid.instance == kTestJoystick) {
            if (g_testJoystickAxes < 0) {
                delete state;
                return DIERR_DEVICENOTREG;
            }
            state->axes = std::min(g_testJoystickAxes, kMaxAxes);
            state->joystickId = -2;
        } else {
            SDL_Joystick* j =
                g_joystickSubsystem ? SDL_JoystickOpen(static_cast<int>(guid.instance)) : nullptr;
            if (!j) {
                delete state;
                return DIERR_DEVICENOTREG;
            }
            state->joystick = j;
            state->joystickId = SDL_JoystickInstanceID(j);
            state->axes = std::min(SDL_JoystickNumAxes(j), kMaxAxes);
        }
    } else if (guid.kind != kKeyboard && guid.kind != kMouse) {
        delete state;
        return DIERR_DEVICENOTREG;
    }
    g_devices.push_back(state);
    *device = new IDirectInputDevice7(state);
    return DI_OK;
}

HRESULT IDirectInput7::EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACK callback, void* context, DWORD) {
    if (!callback) return DIERR_INVALIDPARAM;
    if (devType != DIDEVTYPE_JOYSTICK) return DI_OK;
    DIDEVICEINSTANCE inst{};
    if (g_testJoystickAxes >= 0) {
        inst.guidInstance = DIGUID{kJoystick, kTestJoystick};
        std::snprintf(inst.tszInstanceName, sizeof inst.tszInstanceName, "test joystick");
        std::snprintf(inst.tszProductName, sizeof inst.tszProductName, "test joystick");
        if (callback(&inst, context) == DIENUM_STOP) return DI_OK;
    }
    const int n = g_joystickSubsystem ? SDL_NumJoysticks() : 0;
    for (int i = 0; i < n; ++i) {
        inst.guidInstance = DIGUID{kJoystick, static_cast<DWORD>(i)};
        const char* name = SDL_JoystickNameForIndex(i);
        std::snprintf(inst.tszInstanceName, sizeof inst.tszInstanceName, "%s", name ? name : "joystick");
        std::snprintf(inst.tszProductName, sizeof inst.tszProductName, "%s", name ? name : "joystick");
        if (callback(&inst, context) == DIENUM_STOP) break;
    }
    return DI_OK;
}

// ---- Focus, keyboard state, test feed -------------------------------------------------------------

bool WindowHasKeyboardFocus(HWND window) {
    if (g_focusQuery) return g_focusQuery(window);
    return window && win32::WindowHasFocus(window);
}

bool GetCapsLockState(bool* on) {
    if (!on) return false;
    *on = (SDL_GetModState() & KMOD_CAPS) != 0;
    return true;
}

void SetFocusQuery(bool (*query)(HWND)) {
    g_focusQuery = query;
}

void InjectKeyboard(uint8_t dik, bool pressed) {
    Deliver(kKeyboard, -1, dik, pressed ? 0x80 : 0, SDL_GetTicks());
}

void InjectMouse(DWORD offset, DWORD data) {
    Deliver(kMouse, -1, offset, data, SDL_GetTicks());
}

void InjectJoystick(DWORD offset, DWORD data) {
    Deliver(kJoystick, -2, offset, data, SDL_GetTicks());
}

void AttachTestJoystick(int axes) {
    g_testJoystickAxes = std::max(0, axes);
}

void DetachTestJoystick() {
    g_testJoystickAxes = -1;
}

void SetFailingCall(const char* call, int device) {
    if (call) g_failing.emplace_back(call, device);
}

void ClearFailingCalls() {
    g_failing.clear();
}

} // namespace dinput7

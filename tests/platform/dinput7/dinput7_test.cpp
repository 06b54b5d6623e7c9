// The DirectInput stand-in fed by real SDL events through the message pump: key codes, buffering,
// acquire and focus, the mouse and a virtual joystick.
#include <gtest/gtest.h>

#include "platform/dinput7/dinput7_sdl.h"
#include "platform/win32/msgpump.h"
#include "platform/win32/window.h"

#include <vector>

using namespace dinput7;

namespace {

// What the tests flip to take the focus away or give it back. It is global, so SetUp puts it back
// to true.
bool g_focus = true;
bool FocusQuery(HWND) {
    return g_focus;
}

// The two fields of a buffered record that a test can predict. Time stamp and sequence number are
// left out so that whole lists compare with ==.
struct Event {
    DWORD ofs, data;
    bool operator==(const Event&) const = default;
};

// Holds one DirectInput object and the devices opened from it. Input reaches a device in two ways:
// as SDL events that wait in the queue until win32::PumpMessages, or through the Inject functions,
// after which the tests read without pumping. Read then drains the device's buffer into a list of
// Event.
struct DInput : ::testing::Test {
    IDirectInput7* di = nullptr;
    std::vector<IDirectInputDevice7*> devices;
    // A made-up handle that is merely not null: FocusQuery ignores its argument, so no real window
    // is needed to decide the focus.
    HWND window = reinterpret_cast<HWND>(0x1);

    void SetUp() override {
        g_focus = true;
        SetFocusQuery(FocusQuery);
        win32::PumpMessages(); // starts SDL's video and empties the queue
        ASSERT_EQ(DirectInputCreateEx(nullptr, DIRECTINPUT_VERSION, &di, nullptr), DI_OK);
    }
    void TearDown() override {
        // Devices go before the object that created them. A test that releases one itself must
        // also take it out of the list, or it is released twice here.
        for (IDirectInputDevice7* d : devices)
            d->Release();
        if (di) di->Release();
        // Taken out again because the query is global and would otherwise still answer for tests
        // outside this fixture.
        SetFocusQuery(nullptr);
    }
    IDirectInputDevice7* Open(const DIGUID& guid, const DIDATAFORMAT& format, DWORD coop) {
        IDirectInputDevice7* d = nullptr;
        EXPECT_EQ(di->CreateDevice(guid, &d, nullptr), DI_OK);
        if (!d) return nullptr;
        // Listed at once, so that TearDown releases the device even if a later step fails.
        devices.push_back(d);
        EXPECT_EQ(d->SetDataFormat(&format), DI_OK);
        EXPECT_EQ(d->SetCooperativeLevel(window, coop), DI_OK);
        // Room for 16 buffered events. The overflow test counts on this number, and any test that
        // reads only at its end must stay within it. Format, level and buffer size are all set
        // here while the device is not yet acquired.
        DIPROPDWORD size{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 16};
        EXPECT_EQ(d->SetProperty(DIPROP::BUFFERSIZE, &size.diph), DI_OK);
        return d;
    }
    IDirectInputDevice7* Keyboard() {
        return Open(GUID_SysKeyboard, c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY);
    }
    static std::vector<Event> Read(IDirectInputDevice7* d, HRESULT* result = nullptr, DWORD flags = 0) {
        DIDEVICEOBJECTDATA data[32];
        // Goes in as the capacity of data and comes back as the number of records delivered. 32 is
        // twice the buffer size set in Open, so one call can empty a full buffer.
        DWORD n = 32;
        const HRESULT hr = d->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &n, flags);
        if (result) *result = hr;
        std::vector<Event> out;
        for (DWORD i = 0; i < n; ++i)
            out.push_back({data[i].dwOfs, data[i].dwData});
        return out;
    }
    // Only queues the event; nothing reaches a device before win32::PumpMessages runs. The key is
    // given by scancode alone, with no key symbol.
    static void PushKey(SDL_Scancode sc, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = sc;
        e.key.repeat = repeat;
        SDL_PushEvent(&e);
    }
};

TEST(DInputScancodes, PhysicalPositionsMapToKeyCodes) {
    // Several scancodes may share a code, as the non-US hash key does with the backslash, and 0
    // stands for a key that has none.
    const struct {
        SDL_Scancode sc;
        uint8_t dik;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, DIK_ESCAPE},
        {SDL_SCANCODE_1, DIK_1},
        {SDL_SCANCODE_0, DIK_0},
        {SDL_SCANCODE_Y, DIK_Y},
        {SDL_SCANCODE_Z, DIK_Z},
        {SDL_SCANCODE_P, DIK_P},
        {SDL_SCANCODE_L, DIK_L},
        {SDL_SCANCODE_M, DIK_M},
        {SDL_SCANCODE_SLASH, DIK_SLASH},
        {SDL_SCANCODE_NONUSBACKSLASH, DIK_OEM_102},
        {SDL_SCANCODE_NONUSHASH, DIK_BACKSLASH},
        {SDL_SCANCODE_F10, DIK_F10},
        {SDL_SCANCODE_F11, DIK_F11},
        {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER},
        {SDL_SCANCODE_KP_0, DIK_NUMPAD0},
        {SDL_SCANCODE_KP_PLUS, DIK_ADD},
        {SDL_SCANCODE_RALT, DIK_RMENU},
        {SDL_SCANCODE_RCTRL, DIK_RCONTROL},
        {SDL_SCANCODE_UP, DIK_UP},
        {SDL_SCANCODE_PAGEDOWN, DIK_NEXT},
        {SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ},
        {SDL_SCANCODE_APPLICATION, DIK_APPS},
        {SDL_SCANCODE_MUTE, 0},
        {SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DikFromScancode(c.sc), c.dik) << SDL_GetScancodeName(c.sc);
    // The values just outside SDL's scancode range, one below and one past the end, must give 0
    // rather than index a table out of bounds.
    EXPECT_EQ(DikFromScancode(-1), 0);
    EXPECT_EQ(DikFromScancode(SDL_NUM_SCANCODES), 0);
}

TEST_F(DInput, KeyboardEventsArriveThroughThePumpWithoutRepeats) {
    IDirectInputDevice7* kb = Keyboard();
    ASSERT_EQ(kb->Acquire(), DI_OK);
    EXPECT_EQ(kb->Acquire(), DI_NOEFFECT);
    PushKey(SDL_SCANCODE_Z, true);
    PushKey(SDL_SCANCODE_Z, true, true);
    PushKey(SDL_SCANCODE_MUTE, true); // no key code: not delivered
    PushKey(SDL_SCANCODE_Z, false);
    win32::PumpMessages();
    // Peeking leaves the events in the buffer, so the next read gives the same two again and the
    // one after it none.
    EXPECT_EQ(Read(kb, nullptr, DIGDD_PEEK), (std::vector<Event>{{DIK_Z, 0x80}, {DIK_Z, 0}}));
    // Starts as an error so that the DI_OK expected below must have been written by the call.
    HRESULT hr = DIERR_GENERIC;
    EXPECT_EQ(Read(kb, &hr), (std::vector<Event>{{DIK_Z, 0x80}, {DIK_Z, 0}}));
    EXPECT_EQ(hr, DI_OK);
    EXPECT_EQ(Read(kb), std::vector<Event>{});
}

TEST_F(DInput, AFullBufferDropsTheRestAndSaysSoOnce) {
    IDirectInputDevice7* kb = Keyboard();
    kb->Acquire();
    // Alternates press and release, 20 events for a buffer of 16, so the last four find no room.
    // The read reports the overflow and empties the buffer; the next event fits and the result is
    // DI_OK again.
    for (int i = 0; i < 20; ++i)
        InjectKeyboard(DIK_A, i % 2 == 0);
    HRESULT hr = DI_OK;
    EXPECT_EQ(Read(kb, &hr).size(), 16u);
    EXPECT_EQ(hr, DI_BUFFEROVERFLOW);
    InjectKeyboard(DIK_B, true);
    EXPECT_EQ(Read(kb, &hr), (std::vector<Event>{{DIK_B, 0x80}}));
    EXPECT_EQ(hr, DI_OK);
}

TEST_F(DInput, AcquireFollowsTheFocus) {
    IDirectInputDevice7* kb = Keyboard();
    // The empty read after Acquire below shows that this event was not kept.
    InjectKeyboard(DIK_C, true); // not acquired yet: dropped
    g_focus = false;
    EXPECT_EQ(kb->Acquire(), DIERR_OTHERAPPHASPRIO);
    g_focus = true;
    ASSERT_EQ(kb->Acquire(), DI_OK);
    EXPECT_EQ(kb->Poll(), DI_NOEFFECT);
    EXPECT_EQ(Read(kb), std::vector<Event>{});
    InjectKeyboard(DIK_D, true);
    g_focus = false; // losing the focus drops what was buffered
    InjectKeyboard(DIK_E, true);
    HRESULT hr = DI_OK;
    // Loss shows in two steps: the first read reports DIERR_INPUTLOST with no events, and later
    // calls report DIERR_NOTACQUIRED. The focus coming back is not enough; the device has to be
    // acquired again.
    EXPECT_EQ(Read(kb, &hr), std::vector<Event>{});
    EXPECT_EQ(hr, DIERR_INPUTLOST);
    Read(kb, &hr);
    EXPECT_EQ(hr, DIERR_NOTACQUIRED);
    EXPECT_EQ(kb->Poll(), DIERR_NOTACQUIRED);
    g_focus = true;
    ASSERT_EQ(kb->Acquire(), DI_OK);
    InjectKeyboard(DIK_F, true);
    EXPECT_EQ(Read(kb), (std::vector<Event>{{DIK_F, 0x80}}));
    EXPECT_EQ(kb->Unacquire(), DI_OK);
    EXPECT_EQ(kb->Unacquire(), DI_NOEFFECT);
}

TEST_F(DInput, BackgroundDevicesIgnoreTheFocus) {
    IDirectInputDevice7* kb = Open(GUID_SysKeyboard, c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
    // Taken away before Acquire, so both acquiring and receiving are checked without the focus.
    g_focus = false;
    ASSERT_EQ(kb->Acquire(), DI_OK);
    InjectKeyboard(DIK_G, true);
    EXPECT_EQ(Read(kb), (std::vector<Event>{{DIK_G, 0x80}}));
}

TEST_F(DInput, MouseMotionWheelAndButtons) {
    IDirectInputDevice7* mouse = Open(GUID_SysMouse, c_dfDIMouse2, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = 3;
    e.motion.yrel = -2;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.yrel = 5; // no X movement: no X event
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 1;
    SDL_PushEvent(&e);
    // The event still holds y = 1 from the push before. The flipped direction reverses its sign,
    // so the same turn is expected as -120 instead of 120.
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_PushEvent(&e);
    // SDL numbers the middle button 2 and the right one 3, while DirectInput has right as 1 and
    // middle as 2, counted from 0. Pushed in this order, they should arrive as buttons 0 to 4.
    for (Uint8 b : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1, SDL_BUTTON_X2}) {
        e = {};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = b;
        SDL_PushEvent(&e);
    }
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&e);
    win32::PumpMessages();
    // dwData is unsigned, so a negative movement is compared in its wrapped form: -2 is
    // 0xFFFFFFFE.
    const auto minus = [](int v) { return static_cast<DWORD>(v); };
    // The order counts: one motion gives X before Y, and the rest follow as pushed. These 11
    // events fit the buffer of 16.
    EXPECT_EQ(Read(mouse), (std::vector<Event>{{DIMOFS_X, 3},
                                               {DIMOFS_Y, minus(-2)},
                                               {DIMOFS_Y, 5},
                                               {DIMOFS_Z, 120},
                                               {DIMOFS_Z, minus(-120)},
                                               {DIMOFS_BUTTON(0), 0x80},
                                               {DIMOFS_BUTTON(1), 0x80},
                                               {DIMOFS_BUTTON(2), 0x80},
                                               {DIMOFS_BUTTON(3), 0x80},
                                               {DIMOFS_BUTTON(4), 0x80},
                                               {DIMOFS_BUTTON(0), 0}}));
}

TEST_F(DInput, VirtualJoystickAxesHatsAndButtons) {
    // Six axes, 32 buttons and one hat. The axis count is checked again below through EnumObjects.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 32, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* handle = SDL_JoystickOpen(index);
    ASSERT_NE(handle, nullptr);

    std::vector<DIGUID> found;
    di->EnumDevices(
        DIDEVTYPE_JOYSTICK,
        [](const DIDEVICEINSTANCE* inst, void* ctx) {
            // The callbacks capture nothing, since they are passed as plain function pointers; the
            // list to fill travels through the context pointer.
            static_cast<std::vector<DIGUID>*>(ctx)->push_back(inst->guidInstance);
            return static_cast<int>(DIENUM_CONTINUE);
        },
        &found, DIEDFL_ATTACHEDONLY);
    ASSERT_FALSE(found.empty());
    // Takes the last joystick listed as the one just attached, since others may be present on the
    // machine.
    IDirectInputDevice7* joy = Open(found.back(), c_dfDIJoystick, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
    ASSERT_NE(joy, nullptr);
    std::vector<DWORD> ids;
    ASSERT_EQ(joy->EnumObjects(
                  [](const DIDEVICEOBJECTINSTANCE* obj, void* ctx) {
                      static_cast<std::vector<DWORD>*>(ctx)->push_back(obj->dwType);
                      return static_cast<int>(DIENUM_CONTINUE);
                  },
                  &ids, DIDFT_AXIS),
              DI_OK);
    EXPECT_EQ(ids.size(), 6u);
    for (DWORD id : ids) {
        // Each axis is addressed by the id that EnumObjects gave, and its range set so that full
        // deflection reads as -1000 or 1000.
        DIPROPRANGE range{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), id, DIPH_BYID}, -1000, 1000};
        EXPECT_EQ(joy->SetProperty(DIPROP::RANGE, &range.diph), DI_OK);
    }
    DIPROPRANGE bad{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), 0x7777, DIPH_BYID}, -1000, 1000};
    EXPECT_EQ(joy->SetProperty(DIPROP::RANGE, &bad.diph), DIERR_INVALIDPARAM);
    ASSERT_EQ(joy->Acquire(), DI_OK);
    win32::PumpMessages();
    // Emptied so that the buffer's 16 places are free for the events below.
    Read(joy); // whatever attaching reported

    SDL_JoystickSetVirtualAxis(handle, 0, -32768);
    SDL_JoystickSetVirtualAxis(handle, 1, 32767);
    // SDL hands on a virtual joystick's state when it updates, so values set twice between two
    // pumps would show only the last. Each change to be seen needs its own pump: axis 0 must
    // report its extreme before it returns to the centre.
    win32::PumpMessages();
    SDL_JoystickSetVirtualAxis(handle, 0, 0);
    SDL_JoystickSetVirtualHat(handle, 0, SDL_HAT_RIGHT);
    SDL_JoystickSetVirtualButton(handle, 5, 1);
    win32::PumpMessages();
    SDL_JoystickSetVirtualHat(handle, 0, SDL_HAT_CENTERED);
    SDL_JoystickSetVirtualButton(handle, 5, 0);
    win32::PumpMessages();
    std::vector<Event> got = Read(joy);
    // Looks for an event anywhere in the list, as the order among axes, hat and buttons is not
    // part of what is tested.
    auto has = [&got](Event e) {
        for (const Event& g : got)
            if (g == e) return true;
        return false;
    };
    // The raw ends -32768 and 32767 map to the ends of the range set above, and a raw 0 to its
    // middle, 0. The hat reports hundredths of a degree clockwise from up, so right is 9000.
    EXPECT_TRUE(has({DIJOFS_X, static_cast<DWORD>(-1000)}));
    EXPECT_TRUE(has({DIJOFS_Y, 1000}));
    EXPECT_TRUE(has({DIJOFS_X, 0}));
    EXPECT_TRUE(has({DIJOFS_POV(0), 9000}));
    EXPECT_TRUE(has({DIJOFS_POV(0), kPovCentred}));
    EXPECT_TRUE(has({DIJOFS_BUTTON(5), 0x80}));
    EXPECT_TRUE(has({DIJOFS_BUTTON(5), 0}));

    // Released before SDL closes and detaches the joystick beneath it. It was the last device
    // opened, so pop_back removes the right entry and keeps TearDown from releasing it again.
    joy->Release();
    devices.pop_back();
    SDL_JoystickClose(handle);
    SDL_JoystickDetachVirtual(index);
}

TEST_F(DInput, TheTestJoystickComesFirst) {
    AttachTestJoystick(3);
    DIGUID first{};
    di->EnumDevices(
        DIDEVTYPE_JOYSTICK,
        [](const DIDEVICEINSTANCE* inst, void* ctx) {
            *static_cast<DIGUID*>(ctx) = inst->guidInstance;
            // Stops after one device, so first holds whichever joystick is listed first; the
            // injected value arriving below shows that it is the test one.
            return static_cast<int>(DIENUM_STOP);
        },
        &first, DIEDFL_ATTACHEDONLY);
    IDirectInputDevice7* joy = Open(first, c_dfDIJoystick, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
    ASSERT_NE(joy, nullptr);
    joy->Acquire();
    InjectJoystick(DIJOFS_X, 5);
    EXPECT_EQ(Read(joy), (std::vector<Event>{{DIJOFS_X, 5}}));
    // The test joystick is not owned by the fixture, so it is detached here; TearDown still
    // releases the device opened on it.
    DetachTestJoystick();
}

TEST_F(DInput, BadCallsAreRefused) {
    IDirectInput7* other = nullptr;
    EXPECT_EQ(DirectInputCreateEx(nullptr, 0x0500, &other, nullptr), DIERR_OLDDIRECTINPUTVERSION);
    EXPECT_EQ(other, nullptr);
    IDirectInputDevice7* kb = nullptr;
    // Created directly instead of through Open, which would set the data format that the first
    // check needs to be absent.
    ASSERT_EQ(di->CreateDevice(GUID_SysKeyboard, &kb, nullptr), DI_OK);
    devices.push_back(kb);
    EXPECT_EQ(kb->Acquire(), DIERR_INVALIDPARAM); // no data format yet
    EXPECT_EQ(kb->SetDataFormat(&c_dfDIMouse2), DIERR_INVALIDPARAM);
    // The two access flags exclude each other, so the pair is refused even though the focus flag
    // is valid.
    EXPECT_EQ(kb->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND),
              DIERR_INVALIDPARAM);
    DWORD n = 1;
    DIDEVICEOBJECTDATA od{};
    // The record size passed, 4, does not match DIDEVICEOBJECTDATA.
    EXPECT_EQ(kb->GetDeviceData(4, &od, &n, 0), DIERR_INVALIDPARAM);
    IDirectInputDevice7* none = nullptr;
    EXPECT_EQ(di->CreateDevice(DIGUID{3, 999}, &none, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(di->CreateDevice(DIGUID{9, 0}, &none, nullptr), DIERR_DEVICENOTREG);
    // Makes a valid call fail on purpose. The same call succeeds once the setting is cleared,
    // which shows that the error came from the injection and not from the arguments.
    SetFailingCall("SetProperty", 1);
    DIPROPDWORD size{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 16};
    EXPECT_EQ(kb->SetProperty(DIPROP::BUFFERSIZE, &size.diph), DIERR_GENERIC);
    ClearFailingCalls();
    EXPECT_EQ(kb->SetProperty(DIPROP::BUFFERSIZE, &size.diph), DI_OK);
}

// Runs without the fixture, so no focus query of its own is installed. The modifier state belongs
// to SDL and is shared by the process; the test leaves it at KMOD_NONE.
TEST(DInputSystem, CapsLockAndFocusQueries) {
    bool on = true;
    SDL_SetModState(KMOD_CAPS);
    ASSERT_TRUE(GetCapsLockState(&on));
    EXPECT_TRUE(on);
    SDL_SetModState(KMOD_NONE);
    GetCapsLockState(&on);
    EXPECT_FALSE(on);
    // A null output pointer and a null window both give false.
    EXPECT_FALSE(GetCapsLockState(nullptr));
    EXPECT_FALSE(WindowHasKeyboardFocus(nullptr));
}

} // namespace

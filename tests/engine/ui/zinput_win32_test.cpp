// The DirectInput device: states, toggles, the key buffer, repeat, mouse, joystick and focus, fed
// through the DirectInput stand-in.
#include <gtest/gtest.h>

#include "engine/ui/zConsole.h"
#include "engine/ui/zinput_win32.h"
#include "platform/dinput7/dinput7.h"
#include "platform/win32/msgbox.h"
#include "tests/engine/ui/zinput_fixture.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace dinput7;
using inputtest::FakeClock;
using inputtest::OptionsScope;

namespace {

// The window focus as the device sees it. It lives at file scope because FocusQuery is a plain
// function without access to the fixture; SetUp sets it back to true for each test.
bool g_focus = true;
bool FocusQuery(HWND) {
    return g_focus;
}

struct Device : ::testing::Test {
    OptionsScope scope;
    FakeClock clock;
    std::unique_ptr<zCInput_Win32> input;
    std::vector<std::pair<std::string, std::string>> boxes;
    // A copy of the global timer taken before SetFrameMs changes it; TearDown puts it back.
    zCTimer savedTimer = ztimer;

    void SetUp() override {
        g_focus = true;
        SetFocusQuery(FocusQuery);
        // Records each box and answers it with OK, so a failing set-up can be checked by its text.
        // The handler holds a pointer to this fixture, so TearDown has to remove it.
        win32::SetMessageBoxHandler(
            [this](const std::string& text, const std::string& caption, unsigned int) {
                boxes.emplace_back(text, caption);
                return win32::IDOK;
            });
        SetFrameMs(100.0f);
    }
    void TearDown() override {
        // The device goes first, while the clock and options it uses still exist. What follows is
        // global state that would otherwise carry over into the next test.
        input.reset();
        zinput = nullptr;
        SetFocusQuery(nullptr);
        ClearFailingCalls();
        DetachTestJoystick();
        win32::SetMessageBoxHandler(nullptr);
        zCInput_Win32::SetOldControlsQuery(nullptr);
        ztimer = savedTimer;
    }
    void Make() {
        input = std::make_unique<zCInput_Win32>(nullptr);
        input->SetRepeatClock(&clock);
        zinput = input.get();
        Frame(); // devices buffer only once acquired, which the first poll does
    }
    // The extra frame acquires the device. Events injected before it do not arrive, so tests
    // inject only after this returns.
    void Enable(zTInputDevice device) {
        input->SetDeviceEnabled(device, 1);
        Frame();
    }
    // Also sets the motion factor back to 1, so a test of slow motion must set its factor after
    // this call.
    static void SetFrameMs(float ms) {
        ztimer.factorMotion = 1.0f;
        ztimer.frameTimeFloat = ms;
        ztimer.frameTimeFloatSecs = ms * 0.001f;
    }
    void Frame() { input->ProcessInputEvents(); }
    // Every queued key event, in order (no repeat).
    std::vector<int> Drain() {
        // A 0 from GetKey ends the loop. It also comes back without focus, so an empty result then
        // does not mean an empty buffer.
        std::vector<int> keys;
        while (unsigned short k = input->GetKey(0, 0))
            keys.push_back(k);
        return keys;
    }
    static void Key(uint8_t dik, bool down) { InjectKeyboard(dik, down); }
    // DirectInput reports a pressed button by the high bit of the data, hence 0x80.
    static void Button(int n, bool down) { InjectMouse(DIMOFS_BUTTON(n), down ? 0x80 : 0); }
    // Movement is signed but travels in an unsigned DWORD: -4 goes in as 0xFFFFFFFC and has to
    // come out as -4.
    static void MouseX(int v) { InjectMouse(DIMOFS_X, static_cast<DWORD>(v)); }
};

TEST_F(Device, PressAndReleaseInOneFrameQueuesOnceAndToggles) {
    Make();
    Key(DIK_A, true);
    Key(DIK_A, false);
    Frame();
    EXPECT_EQ(input->KeyPressed(DIK_A), 1) << "the frame sees the press";
    // Only the press is queued; a release never becomes a key event.
    EXPECT_EQ(Drain(), std::vector<int>{DIK_A});
    EXPECT_EQ(input->KeyToggled(DIK_A), 1);
    EXPECT_EQ(input->KeyToggled(DIK_A), 0); // reading clears it
    Frame();
    EXPECT_EQ(input->KeyPressed(DIK_A), 0) << "the release counts in the next frame";
}

// A click or a tap shorter than a frame (pressed and released before the frame reads them) is
// the press it stands for in that frame, for the logical key bound to it as for its own value,
// and released in the next; a press held over the frame's end is released at once.
TEST_F(Device, AClickShorterThanAFrameIsTakenAsAPress) {
    // Attached before Make, because the joystick is looked for while the device is being set up.
    AttachTestJoystick(2);
    Make();
    Enable(zINPUT_MOUSE);
    Enable(zINPUT_JOYSTICK);
    const struct {
        const char* what;
        // The values of the name table in decimal: 524 is 0x20C, the left mouse button, and 544 is
        // 0x220, the first joystick button.
        int controlValue;
        std::function<void(bool)> press;
    } cases[] = {
        {"the left mouse button", 524, [](bool down) { Button(0, down); }},
        {"the right mouse button", 525, [](bool down) { Button(1, down); }},
        {"a key", DIK_LCONTROL, [](bool down) { Key(DIK_LCONTROL, down); }},
        {"a joystick button", 544, [](bool down) { InjectJoystick(DIJOFS_BUTTON(0), down ? 0x80 : 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zCArray<unsigned short> keys;
        keys.InsertEnd(static_cast<unsigned short>(c.controlValue));
        // Removes the value of the previous case, so that GAME_ACTION answers for this control
        // alone.
        input->Unbind(GAME_ACTION);
        input->Bind(GAME_ACTION, keys);
        c.press(true);
        c.press(false);
        Frame();
        EXPECT_EQ(input->GetState(GAME_ACTION), 1.0f);
        EXPECT_EQ(input->GetToggled(GAME_ACTION), 1);
        EXPECT_EQ(input->GetMouseButtonPressedLeft(), c.controlValue == 524 ? 1 : 0);
        EXPECT_EQ(input->GetMouseButtonPressedRight(), c.controlValue == 525 ? 1 : 0);
        Frame();
        EXPECT_EQ(input->GetState(GAME_ACTION), 0.0f);
        EXPECT_EQ(input->GetMouseButtonPressedLeft(), 0);
        EXPECT_EQ(input->GetMouseButtonPressedRight(), 0);
        // two clicks in one frame: one press in it, nothing left over
        c.press(true);
        c.press(false);
        c.press(true);
        c.press(false);
        Frame();
        EXPECT_EQ(input->GetState(GAME_ACTION), 1.0f);
        Frame();
        EXPECT_EQ(input->GetState(GAME_ACTION), 0.0f);
        // held over a frame: the release ends it in the frame that reads it
        c.press(true);
        Frame();
        c.press(false);
        Frame();
        EXPECT_EQ(input->GetState(GAME_ACTION), 0.0f);
        // The presses of this case are still queued as key events; they are dropped before the
        // next case.
        Drain();
    }
}

TEST_F(Device, HeldKeysToggleOnlyInTheirFirstFrame) {
    Make();
    Key(DIK_W, true);
    Frame();
    EXPECT_EQ(input->KeyPressed(DIK_W), 1);
    EXPECT_EQ(input->AnyKeyPressed(), 1);
    Frame();
    EXPECT_EQ(input->KeyPressed(DIK_W), 1);
    // The toggle was not read in the first frame, so its being 0 here comes from the poll and not
    // from a read.
    EXPECT_EQ(input->KeyToggled(DIK_W), 0); // the next poll cleared it
    Key(DIK_W, false);
    Frame();
    EXPECT_EQ(input->KeyPressed(DIK_W), 0);
    EXPECT_EQ(input->AnyKeyPressed(), 0);
}

TEST_F(Device, BufferHoldsKeyboardThenMouseThenJoystickInEventOrder) {
    AttachTestJoystick(6);
    Make();
    Enable(zINPUT_MOUSE);
    Enable(zINPUT_JOYSTICK);
    // Injected in the order joystick, mouse, keyboard, to show that the buffer is grouped by
    // device. Within a device the order of events is kept, and C appears twice because it was
    // pressed twice.
    InjectJoystick(DIJOFS_BUTTON(0), 0x80);
    Button(1, true);
    Key(DIK_B, true);
    InjectMouse(DIMOFS_Z, static_cast<DWORD>(-120));
    Key(DIK_C, true);
    Key(DIK_C, false);
    Key(DIK_C, true);
    Frame();
    EXPECT_EQ(Drain(),
              (std::vector<int>{DIK_B, DIK_C, DIK_C, MOUSE_BUTTONRIGHT, MOUSE_WHEELDOWN, JOY_BUTTON_1}));
    EXPECT_EQ(input->GetMouseButtonPressedRight(), 1);
    EXPECT_EQ(input->KeyPressed(MOUSE_WHEELDOWN), 1);
    Frame();
    EXPECT_EQ(input->KeyPressed(MOUSE_WHEELDOWN), 0); // a wheel step lasts one frame
    EXPECT_EQ(input->KeyPressed(MOUSE_BUTTONRIGHT), 1);
}

TEST_F(Device, OverflowDropsTheFramesKeyboardEvents) {
    Make();
    // Seventeen events overflow the device's keyboard buffer. Even steps press and odd steps
    // release, going round the keys 1 to 9. Applied in full they would leave 2, 4, 6, 8 and 9
    // held, so AnyKeyPressed answering 0 shows that none of them was used.
    for (int i = 0; i < 17; ++i)
        Key(DIK_1 + (i % 9), i % 2 == 0);
    Frame();
    EXPECT_EQ(Drain(), std::vector<int>{});
    EXPECT_EQ(input->AnyKeyPressed(), 0);
    // The loss is limited to one frame: the next event is read as usual.
    Key(DIK_2, true);
    Frame();
    EXPECT_EQ(Drain(), std::vector<int>{DIK_2});
}

TEST_F(Device, KeysWithoutFocusAreLost) {
    Make();
    Frame();
    Key(DIK_D, true);
    Frame();
    g_focus = false;
    EXPECT_EQ(input->GetKey(1, 1), 0); // held in the buffer, not handed out
    Key(DIK_E, true);                  // lost: the keyboard cannot be acquired
    Frame();
    // The frame without focus clears the key states but not the buffer, which is why D can still
    // be drained further down.
    EXPECT_EQ(input->KeyPressed(DIK_D), 0);
    // Forcing a logical key is refused without focus, and the result 0 tells so.
    EXPECT_EQ(input->SetState(GAME_UP, 1), 0);
    g_focus = true;
    // This frame acquires the keyboard again; F is injected only afterwards, or it would be lost
    // like E.
    Frame();
    Key(DIK_F, true);
    Frame();
    EXPECT_EQ(Drain(), (std::vector<int>{DIK_D, DIK_F}));
    EXPECT_EQ(input->KeyPressed(DIK_E), 0);
    EXPECT_EQ(input->KeyPressed(DIK_F), 1);
}

TEST_F(Device, RepeatSettingsAreWrittenWhenMissing) {
    Make();
    // Both entries were missing, so setting up the device wrote the defaults, in milliseconds.
    EXPECT_EQ(scope.Saved("GAME", "keyDelayRate"), "200");
    EXPECT_EQ(scope.Saved("GAME", "keyDelayFirst"), "0");
    EXPECT_EQ(input->GetAutoRepeatDelayRate(), 200.0f);
}

// A held key: steps of 50 ms, the first repeat once more than rate + first + rate has passed.
TEST_F(Device, HeldKeyRepeatsAfterTheFirstDelayThenAtTheRate) {
    // Written before Make, which reads the repeat settings.
    scope.options.WriteReal("GAME", "keyDelayRate", 100.0f);
    scope.options.WriteReal("GAME", "keyDelayFirst", 50.0f);
    Make();
    Key(DIK_BACK, true);
    Frame();
    ASSERT_EQ(input->GetKey(1, 1), DIK_BACK);
    std::vector<int> repeatsAt;
    // The limits have to be exceeded, not just reached. At 250 ms the first limit is only met, so
    // the first repeat comes at 300. At 400 just 100 ms have passed since then, so the second
    // comes at 450, and from there on every 150 ms.
    for (int t = 50; t <= 800; t += 50) {
        clock.now += 50;
        if (input->GetKey(1, 1) == DIK_BACK) repeatsAt.push_back(t);
    }
    // first after more than 100 + 150 = 250 ms, then every more than 100 ms
    EXPECT_EQ(repeatsAt, (std::vector<int>{300, 450, 600, 750}));
    Key(DIK_BACK, false);
    Frame();
    // Long enough for several repeats, had the key still been held.
    clock.now += 500;
    EXPECT_EQ(input->GetKey(1, 1), 0);
}

TEST_F(Device, RepeatNeedsTheFlagAndARepeatableValue) {
    Make();
    Key(DIK_X, true);
    Frame();
    ASSERT_EQ(input->GetKey(0, 1), DIK_X);
    clock.now += 100;
    input->GetKey(0, 1);
    // A full second passes with the key held, far beyond the repeat limit, but the repeat flag is
    // 0.
    for (int i = 0; i < 10; ++i) {
        clock.now += 100;
        EXPECT_EQ(input->GetKey(0, 1), 0);
    }
    // the repeat timer counts at most 100 ms per call, so the wait without repeat is not made up
    int calls = 1;
    // With the default settings the limit is 200 + 0 + 200 = 400 ms. The first call counts 100 ms
    // of the long wait and each further call another 100, so the fifth, at 500 ms, is the first
    // one above the limit. The bound of 20 ends the loop should no repeat come.
    while (input->GetKey(1, 1) != DIK_X && calls < 20) {
        clock.now += 100;
        ++calls;
    }
    EXPECT_EQ(calls, 5);
}

TEST_F(Device, ResetRepeatKeyRearmsOrStopsTheRepeat) {
    Make();
    Key(DIK_Z, true);
    Frame();
    ASSERT_EQ(input->GetKey(1, 1), DIK_Z);
    // Reads away the toggle of the real press; otherwise the loop below would stop in its first
    // step.
    input->KeyToggled(DIK_Z);
    // With 0 the held key is armed again: after the delay it shows up as newly pressed once, and
    // only then as a repeated key.
    input->ResetRepeatKey(0);
    int step = 0;
    // The toggle is looked at on both sides of GetKey, and as long as it has not appeared GetKey
    // must answer 0. Leaving by break keeps step below 20, which the assertion after the loop
    // relies on.
    for (; step < 20; ++step) {
        clock.now += 100;
        if (input->KeyToggled(DIK_Z)) break;
        EXPECT_EQ(input->GetKey(1, 1), 0);
        if (input->KeyToggled(DIK_Z)) break;
    }
    ASSERT_LT(step, 20);
    EXPECT_EQ(input->KeyPressed(DIK_Z), 1);
    EXPECT_EQ(input->KeyToggled(DIK_Z), 0); // newly pressed once
    EXPECT_EQ(input->GetKey(1, 1), DIK_Z);  // still over the limit: repeats at the next call

    // With 1 the repeat stops, although the key is still down: the next 1000 ms bring nothing,
    // well past the 400 ms limit.
    input->ResetRepeatKey(1);
    for (int i = 0; i < 10; ++i) {
        clock.now += 100;
        EXPECT_EQ(input->GetKey(1, 1), 0);
    }
}

TEST_F(Device, LogicalKeysReadStatesTogglesAndForcedStates) {
    Make();
    // Binds the logical keys; the checks below rely on left control being bound to GAME_ACTION.
    input->BindKeys(1);
    Key(DIK_LCONTROL, true);
    Frame();
    EXPECT_EQ(input->GetState(GAME_ACTION), 1.0f);
    EXPECT_EQ(input->GetToggled(GAME_ACTION), 1);
    EXPECT_EQ(input->GetToggled(GAME_ACTION), 0);
    EXPECT_EQ(input->GetState(GAME_UP), 0.0f);
    EXPECT_EQ(input->GetToggled(GAME_UP), 0);

    EXPECT_EQ(input->SetState(GAME_LAME_HEAL, 1), 1);
    EXPECT_EQ(input->GetState(GAME_LAME_HEAL), 1.0f);
    EXPECT_EQ(input->GetToggled(GAME_LAME_HEAL), 1);
    // Unlike the toggle of a real key above, that of a forced state is not cleared by reading it.
    EXPECT_EQ(input->GetToggled(GAME_LAME_HEAL), 1);
    // Forcing a key without a binding creates an empty one, so GetBinding then succeeds with no
    // values.
    EXPECT_EQ(input->SetState(GAME_ACTION2, 1), 1); // never bound: a mapping without values
    zCArray<unsigned short> none;
    EXPECT_EQ(input->GetBinding(GAME_ACTION2, none), 1);
    EXPECT_EQ(none.GetNum(), 0);
    EXPECT_EQ(input->GetState(GAME_ACTION2), 1.0f);
    // A forced state lasts until the next poll and must be set again for each frame in which it is
    // wanted.
    Frame();
    EXPECT_EQ(input->GetState(GAME_LAME_HEAL), 0.0f);
    EXPECT_EQ(input->GetState(GAME_ACTION2), 0.0f);
    input->SetState(GAME_LAME_HEAL, 1);
    // The keyboard is already enabled here; enabling it again still drops the forced states.
    input->SetDeviceEnabled(zINPUT_KEYBOARD, 1);
    EXPECT_EQ(input->GetState(GAME_LAME_HEAL), 0.0f);
}

// While a console has the keyboard, what is typed there does not drive the game: its logical
// keys read as released, and come back once the console lets the keyboard go.
TEST_F(Device, AConsoleWithTheKeyboardHidesTheLogicalKeys) {
    Make();
    input->BindKeys(1);
    Key(DIK_RIGHT, true); // turn right
    Frame();
    zCConsole con;
    // A global pointer to a local object: it has to be cleared before con goes out of scope.
    zCConsole::cur_console = &con;
    EXPECT_EQ(input->GetState(GAME_RIGHT), 0.0f);
    EXPECT_EQ(input->GetToggled(GAME_RIGHT), 0);
    EXPECT_EQ(input->KeyPressed(DIK_RIGHT), 1) << "the console reads the keys themselves";
    zCConsole::cur_console = nullptr;
    EXPECT_EQ(input->GetState(GAME_RIGHT), 1.0f);
}

TEST_F(Device, StoredValuesPastTheTableAreSkipped) {
    // Each value is two bytes, low byte first: 4002 is 0x0240 = 576, one past the last joystick
    // button at 0x23F, and c800 is 0x00C8, the up arrow.
    scope.Raw("KEYS", "keyUp", "ffff40024002c800"); // 0xFFFF, 576, 576, CURSOR UP
    Make();
    input->BindKeys(1);
    EXPECT_EQ(input->GetState(GAME_UP), 0.0f);
    // The valid value stands behind three skipped ones, so skipping must not end the reading of
    // the list.
    Key(DIK_UP, true);
    Frame();
    EXPECT_EQ(input->GetState(GAME_UP), 1.0f);
    EXPECT_EQ(input->GetToggled(GAME_UP), 1);
    // Values outside the table, on either side, answer 0 instead of being used as an index.
    EXPECT_EQ(input->KeyPressed(0xFFFF), 0);
    EXPECT_EQ(input->KeyToggled(-1), 0);
}

TEST_F(Device, MouseLastEventWinsSensitivityFlipAndButtons) {
    // Turns the smoothing off, so that the positions can be compared exactly.
    scope.options.WriteReal("ENGINE", "zSmoothMouse", 0.0f);
    Make();
    MouseX(3); // not enabled: nothing arrives
    Frame();
    float x = 0, y = 0, z = 0;
    input->GetMousePos(x, y, z);
    EXPECT_EQ(x, 0.0f);
    Enable(zINPUT_MOUSE);
    EXPECT_EQ(input->GetDeviceConnected(zINPUT_MOUSE), 1);
    for (int frame = 0; frame < 3; ++frame) { // unsmoothed from the first update on
        MouseX(3);
        // The events of a frame are not added up: 3 and then 5 give 5, not 8.
        MouseX(5);
        InjectMouse(DIMOFS_Y, static_cast<DWORD>(-4));
        InjectMouse(DIMOFS_Z, 120);
        Frame();
        input->GetMousePos(x, y, z);
        EXPECT_EQ(x, 5.0f);
        EXPECT_EQ(y, -4.0f);
        EXPECT_EQ(z, 120.0f);
    }
    // Sensitivity and flip are applied when the position is read, with no new frame needed: 5 * 2
    // flipped gives -10, and -4 * 0.5 gives -2.
    input->SetMouseSensitivity(2.0f, 0.5f);
    input->SetMouseFlipXY(1, 0);
    input->GetMousePos(x, y, z);
    EXPECT_EQ(x, -10.0f);
    EXPECT_EQ(y, -2.0f);
    // Zero and negative factors are both raised to 0.0001, so the mouse can be neither stopped nor
    // reversed this way.
    input->SetMouseSensitivity(0.0f, -2.0f);
    input->GetMouseSensitivity(x, y);
    EXPECT_EQ(x, 0.0001f);
    EXPECT_EQ(y, 0.0001f);
    // Start values opposite to the expected ones, so a call that writes nothing would be noticed.
    int fx = 0, fy = 1;
    input->GetMouseFlipXY(fx, fy);
    EXPECT_EQ(fx, 1);
    EXPECT_EQ(fy, 0);

    Button(0, true);
    Button(2, true);
    Frame();
    EXPECT_EQ(input->GetMouseButtonPressedLeft(), 1);
    EXPECT_EQ(input->GetMouseButtonPressedMid(), 1);
    // Movement lasts for the frame that read it, whereas buttons stay pressed until their release
    // arrives.
    input->GetMousePos(x, y, z);
    EXPECT_EQ(x, 0.0f); // no movement this frame
    Button(0, false);
    Frame();
    EXPECT_EQ(input->GetMouseButtonPressedLeft(), 0);
    EXPECT_EQ(input->GetMouseButtonPressedMid(), 1);
}

TEST_F(Device, MouseXIsSmoothedAfterTheFirstUpdate) {
    Make();
    // The setting is not touched by making the device, only by the first update with the mouse
    // enabled, which writes the default of 3.
    EXPECT_EQ(scope.Saved("ENGINE", "zSmoothMouse"), "<missing>");
    Enable(zINPUT_MOUSE); // the filter starts at this first update, from no movement
    EXPECT_EQ(scope.Saved("ENGINE", "zSmoothMouse"), "3");
    MouseX(100);
    InjectMouse(DIMOFS_Y, 100);
    Frame();
    float x = 0, y = 0, z = 0;
    input->GetMousePos(x, y, z);
    // The jump to 100 is blended with the stillness before it, so the result lies strictly between
    // the two.
    EXPECT_GT(x, 0.0f);
    EXPECT_LT(x, 100.0f);
    EXPECT_EQ(x, static_cast<float>(static_cast<int>(x))); // whole counts
    EXPECT_EQ(y, 100.0f);                                  // Y is never smoothed
}

TEST_F(Device, TurningIdleFollowsTheMouseOrTheTurnKeys) {
    scope.options.WriteReal("ENGINE", "zSmoothMouse", 0.0f);
    Make();
    input->BindKeys(1);
    EXPECT_EQ(input->GetMouseIdle(), 1);
    Key(DIK_LEFT, true); // keyLeft without a mouse
    Frame();
    EXPECT_EQ(input->GetMouseIdle(), 0);
    Key(DIK_LEFT, false);
    for (int i = 0; i < 5; ++i)
        Frame(); // 0.5 s: not yet more than half a second
    EXPECT_EQ(input->GetMouseIdle(), 0);
    // The sixth frame brings the wait to 0.6 s, which is over the limit.
    Frame();
    EXPECT_EQ(input->GetMouseIdle(), 1);

    // A held turn key would normally end the idling at once; under the old controls the flag keeps
    // its last value, here 1.
    Key(DIK_LEFT, true); // the old controls leave the flag alone
    zCInput_Win32::SetOldControlsQuery([] { return 1; });
    Frame();
    EXPECT_EQ(input->GetMouseIdle(), 1);
    zCInput_Win32::SetOldControlsQuery(nullptr);

    // The left arrow is still held from above. That the flag gets back to 1 further down shows
    // that turn keys no longer count once the mouse is enabled.
    Enable(zINPUT_MOUSE); // with a mouse only X movement counts
    MouseX(2);
    Frame();
    EXPECT_EQ(input->GetMouseIdle(), 0);
    // One frame gives 0.3 s and two give 0.6 s, so the half second is passed in the second frame.
    SetFrameMs(300.0f);
    Frame();
    EXPECT_EQ(input->GetMouseIdle(), 0);
    Frame();
    EXPECT_EQ(input->GetMouseIdle(), 1);
    MouseX(1);
    Frame();
    SetFrameMs(150.0f);
    // Set after SetFrameMs, which puts the factor back to 1. Two frames are 2 * 150 / 0.5 = 600 ms
    // of real time; counted in game time they would be 300 ms and the flag would stay 0.
    ztimer.factorMotion = 0.5f; // 150 ms of game time in slow motion are 300 ms of real time
    Frame();
    EXPECT_EQ(input->GetMouseIdle(), 0);
    Frame();
    EXPECT_EQ(input->GetMouseIdle(), 1);
}

TEST_F(Device, JoystickDirectionsHatsAndButtons) {
    AttachTestJoystick(6);
    Make();
    EXPECT_EQ(input->GetDeviceConnected(zINPUT_JOYSTICK), 1);
    Enable(zINPUT_JOYSTICK);
    auto axis = [](DWORD ofs, int v) { InjectJoystick(ofs, static_cast<DWORD>(v)); };
    axis(DIJOFS_X, -800);
    axis(DIJOFS_X, -900); // still held over the threshold: another key event
    // A direction needs more than 500 either way: 501 counts as pressed, while the 500 sent
    // further down releases it.
    axis(DIJOFS_Y, 501);
    axis(DIJOFS_SLIDER(0), -501);
    axis(DIJOFS_RZ, 700);
    axis(DIJOFS_RX, 1000); // not read
    Frame();
    EXPECT_EQ(Drain(), (std::vector<int>{JOY_LEFT, JOY_LEFT, JOY_DOWN, JOY_THROTTLE_UP, JOY_RUDDER_RIGHT}));
    EXPECT_EQ(input->KeyPressed(JOY_LEFT), 1);
    EXPECT_EQ(input->KeyToggled(JOY_LEFT), 0); // the second event saw it pressed already
    axis(DIJOFS_X, 0);
    axis(DIJOFS_Y, 500);
    Frame();
    EXPECT_EQ(input->KeyPressed(JOY_LEFT), 0);
    EXPECT_EQ(input->KeyPressed(JOY_RIGHT), 0);
    EXPECT_EQ(input->KeyPressed(JOY_DOWN), 0);
    // The slider sent nothing new, so its direction stays held.
    EXPECT_EQ(input->KeyPressed(JOY_THROTTLE_UP), 1);
    axis(DIJOFS_X, -1000);
    axis(DIJOFS_X, 1000); // straight across: only the new side is held
    Frame();
    EXPECT_EQ(input->KeyPressed(JOY_LEFT), 0);
    EXPECT_EQ(input->KeyPressed(JOY_RIGHT), 1);
    // Drops the key events of the axes, so that each hat case below finds only its own.
    Drain();

    // Hat positions are hundredths of a degree, clockwise from up. The exact diagonals belong to
    // up and down: 4500 is still up and 4501 is right; 13500 and 22500 are down, 31500 is up
    // again.
    struct HatCase {
        DWORD value;
        int cv; // 0: centred
    } hats[] = {{0, JOY_POV_UP},       {4500, JOY_POV_UP},    {4501, JOY_POV_RIGHT}, {13499, JOY_POV_RIGHT},
                {13500, JOY_POV_DOWN}, {22500, JOY_POV_DOWN}, {22501, JOY_POV_LEFT}, {31499, JOY_POV_LEFT},
                {31500, JOY_POV_UP},   {36000, JOY_POV_UP},   {kPovCentred, 0}};
    for (const HatCase& h : hats) {
        InjectJoystick(DIJOFS_POV(0), h.value);
        Frame();
        for (int cv = JOY_POV_LEFT; cv <= JOY_POV_DOWN; ++cv)
            EXPECT_EQ(input->KeyPressed(cv), cv == h.cv ? 1 : 0) << h.value << " " << cv;
        // A new position within the same direction queues another key: going from 0 to 4500 gives
        // JOY_POV_UP twice, once per frame.
        EXPECT_EQ(Drain(), h.cv ? std::vector<int>{h.cv} : std::vector<int>{}) << h.value;
    }

    InjectJoystick(DIJOFS_BUTTON(31), 0x80);
    InjectJoystick(DIJOFS_BUTTON(3), 0x80);
    InjectJoystick(DIJOFS_BUTTON(3), 0);
    Frame();
    EXPECT_EQ(Drain(), (std::vector<int>{JOY_BUTTON_1 + 31, JOY_BUTTON_1 + 3}));
    EXPECT_EQ(input->KeyPressed(JOY_BUTTON_1 + 31), 1);
    EXPECT_EQ(input->KeyPressed(JOY_BUTTON_1 + 3), 1); // released within the frame: seen pressed
    Frame();
    EXPECT_EQ(input->KeyPressed(JOY_BUTTON_1 + 31), 1);
    EXPECT_EQ(input->KeyPressed(JOY_BUTTON_1 + 3), 0);
}

TEST_F(Device, NoJoystickCountsAsConnectedAndDoesNothing) {
    Make();
    // With no joystick attached the answer is 1; it becomes 0 when setting one up fails, as a
    // later test shows.
    EXPECT_EQ(input->GetDeviceConnected(zINPUT_JOYSTICK), 1);
    Enable(zINPUT_JOYSTICK);
    InjectJoystick(DIJOFS_BUTTON(0), 0x80);
    Frame();
    EXPECT_EQ(Drain(), std::vector<int>{});
    EXPECT_EQ(input->GetDeviceEnabled(zINPUT_JOYSTICK), 1);
    EXPECT_EQ(input->GetDeviceEnabled(static_cast<zTInputDevice>(4)), 0);
    EXPECT_EQ(input->GetDeviceConnected(static_cast<zTInputDevice>(0)), 0);
}

TEST_F(Device, ClearKeyBufferForgetsEverything) {
    Make();
    Enable(zINPUT_MOUSE);
    Key(DIK_G, true);
    Button(0, true);
    MouseX(7);
    Frame();
    // Not polled yet, so it is in neither the states nor the key buffer. Clearing must empty the
    // device's own queue too, or the next frame would deliver it.
    Key(DIK_H, true); // pending in the device
    input->SetState(GAME_UP, 1);
    input->ClearKeyBuffer();
    EXPECT_EQ(input->KeyPressed(DIK_G), 0);
    EXPECT_EQ(input->GetMouseButtonPressedLeft(), 0);
    EXPECT_EQ(input->GetState(GAME_UP), 0.0f);
    // Non-zero start values show that GetMousePos really writes the cleared position.
    float x = 1, y = 1, z = 1;
    input->GetMousePos(x, y, z);
    EXPECT_EQ(x, 0.0f);
    Frame();
    EXPECT_EQ(Drain(), std::vector<int>{});
    EXPECT_EQ(input->KeyPressed(DIK_H), 0);
}

TEST_F(Device, GetCharPeeksAtThePendingEvents) {
    Make();
    EXPECT_EQ(input->GetChar(), 0);
    Key(DIK_LSHIFT, true);
    Key(DIK_A, true);
    EXPECT_EQ(input->GetChar(), 'A');
    EXPECT_EQ(input->GetChar(), 'A'); // still pending
    Frame();
    EXPECT_EQ(Drain(), (std::vector<int>{DIK_LSHIFT, DIK_A}));
    EXPECT_EQ(input->GetChar(), 0);
    // Left shift was never released, yet the answer is lower case: its press was taken by an
    // earlier frame and no longer counts here.
    Key(DIK_A, false); // a release counts like a press
    EXPECT_EQ(input->GetChar(), 'a');
}

TEST_F(Device, SetKeyWritesStateAndToggleOnlyWithFocus) {
    Make();
    input->SetKey(DIK_J, 1);
    EXPECT_EQ(input->KeyPressed(DIK_J), 1);
    EXPECT_EQ(input->KeyToggled(DIK_J), 1);
    // The key is already down, so setting it again is no change and raises no toggle.
    input->SetKey(DIK_J, 1);
    EXPECT_EQ(input->KeyToggled(DIK_J), 0);
    g_focus = false;
    input->SetKey(DIK_J, 0);
    EXPECT_EQ(input->KeyPressed(DIK_J), 1);
}

TEST_F(Device, SetUpFailuresShowTheirBoxAndLeaveTheDeviceOut) {
    // The number picks which call of that name fails. The keyboard makes the first
    // SetCooperativeLevel call and the mouse the second, so only the mouse drops out.
    SetFailingCall("SetCooperativeLevel", 2);
    SetFailingCall("EnumObjects", 3);
    AttachTestJoystick(2);
    Make();
    EXPECT_EQ(boxes, (std::vector<std::pair<std::string, std::string>>{
                         {"DirectInput(Mouse): SetCooperativeLevel failed", "SetCooperativeLevel"},
                         {"DirectInput(Joystick): EnumObjects (scaling axis) failed", "EnumObjects"}}));
    EXPECT_EQ(input->GetDeviceConnected(zINPUT_MOUSE), 0);
    EXPECT_EQ(input->GetDeviceConnected(zINPUT_JOYSTICK), 0);
    EXPECT_EQ(input->GetDeviceConnected(zINPUT_KEYBOARD), 1);
}

TEST_F(Device, WithoutAKeyboardEveryQueryAnswersZero) {
    SetFailingCall("CreateDevice", 1);
    Make();
    // Stops the test here if there is no box, since the next line reads the first one.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "DirectInput(Keyboard): CreateDevice failed");
    input->BindKeys(1);
    Key(DIK_UP, true);
    Frame();
    EXPECT_EQ(input->GetKey(1, 1), 0);
    EXPECT_EQ(input->GetState(GAME_UP), 0.0f);
    // Even a forced state is refused, so GAME_UP cannot be set by this route either.
    EXPECT_EQ(input->SetState(GAME_UP, 1), 0);
    EXPECT_EQ(input->GetToggled(GAME_UP), 0);
    EXPECT_EQ(input->GetChar(), 0);
    EXPECT_EQ(input->GetDeviceConnected(zINPUT_KEYBOARD), 1);
}

TEST_F(Device, NoDirectInputAtAll) {
    SetFailingCall("DirectInputCreateEx", 0);
    Make();
    // Only the first box is fixed; others may follow it.
    ASSERT_GE(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], (std::pair<std::string, std::string>{"DirectInput: DirectInputCreate failed",
                                                             "DirectInputCreate"}));
    Frame();
    // Polling, clearing and reading must all get by without any DirectInput object.
    input->ClearKeyBuffer();
    EXPECT_EQ(input->GetKey(1, 1), 0);
    EXPECT_EQ(input->GetDeviceConnected(zINPUT_MOUSE), 0);
}

} // namespace

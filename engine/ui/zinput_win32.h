#pragma once
// zCInput_Win32: the input device over DirectInput 7 (platform/dinput7). Reads the keyboard, the
// mouse and the first joystick in buffered mode once per frame (ProcessInputEvents), keeps the
// pressed and newly-pressed state of every control value, queues key events for the key
// receivers and repeats a held key. Main thread only; one instance at a time.
#include "engine/base/zTimer.h"
#include "engine/ui/zinput.h"
#include "platform/win32/window.h"

class zCInput_Win32 : public zCInput {
public:
    // Sets up the devices for the window (null: the application's active window). The mouse and the
    // joystick start disabled. Writes [GAME] keyDelayRate and keyDelayFirst when missing.
    explicit zCInput_Win32(HWND* window);
    // Releases every device.
    ~zCInput_Win32() override;

    float GetState(unsigned short logicalKey) override;
    int SetState(unsigned short logicalKey, int state) override;
    int GetToggled(unsigned short logicalKey) override;
    void SetDeviceEnabled(zTInputDevice device, int on) override;
    int GetDeviceEnabled(zTInputDevice device) override;
    int GetDeviceConnected(zTInputDevice device) override;
    int KeyPressed(int ctrlValue) override;
    int KeyToggled(int ctrlValue) override;
    int AnyKeyPressed() override;
    void ResetRepeatKey(int clearKey) override;
    unsigned short GetKey(int repeat, int delayFirst) override;
    void SetKey(int ctrlValue, int state) override;
    unsigned char GetChar() override;
    void ClearKeyBuffer() override;
    void GetMousePos(float& x, float& y, float& z) override;
    int GetMouseButtonPressedLeft() override;
    int GetMouseButtonPressedMid() override;
    int GetMouseButtonPressedRight() override;
    void SetMouseSensitivity(float x, float y) override;
    void GetMouseSensitivity(float& x, float& y) override;
    int GetMouseIdle() const override;
    void SetMouseFlipXY(int x, int y) override;
    void GetMouseFlipXY(int& x, int& y) override;
    void ProcessInputEvents() override;

    // Repeat rate and extra first delay in milliseconds.
    void SetAutoRepeatDelayRate(float rate, float first);
    float GetAutoRepeatDelayRate() const { return repeatRate; }
    // The window that must have the keyboard focus for key events.
    void SetFocusWindow(HWND window);
    // The clock of the repeat timer (tests and replays; null: the system clock).
    void SetRepeatClock(zCTimerClock* clock) { repeatTimer.SetClock(clock); }

    // Asks whether the game runs the old control scheme (the turn-idle rule then stays out); the
    // game session installs it. Null: the new controls.
    static void SetOldControlsQuery(int (*query)());

private:
    zCTimer repeatTimer;
    float repeatFirst = 0.0f;
    float repeatRate = 0.0f;
    float repeatTime = 0.0f;
    float repeatExtra = 0.0f;
    unsigned short repeatKey = 0;
};

// Module functions of the device set-up; 0 on success for Init/Update/Release.
int InitDInput(HWND window, void* instance);
int UpdateDInput();
int ReleaseDInput();
int SetAcquireMouse();
int SetAcquireJoystick();

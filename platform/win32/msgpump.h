#pragma once
// The message pump: takes every pending SDL event, keeps the windows' state up to date and queues the
// window events the application shell reacts to (quit, close, focus, minimise/restore, size). Input
// events go to the hook of msgpump_sdl.h (the input stand-in); no SDL type is visible here.
// Main thread only.
#include "platform/win32/window.h"
#include <cstddef>

namespace win32 {

enum class WindowEventType {
    Quit,           // the system asks the program to end
    CloseRequested, // the user asked to close the window (it stays open)
    FocusGained,
    FocusLost,
    Minimized,
    Restored,
    Resized, // width and height hold the new client size
};

struct WindowEvent {
    WindowEventType type = WindowEventType::Quit;
    HWND window = nullptr; // null for Quit
    int width = 0;
    int height = 0;
};

// Handles all waiting events without blocking and returns how many were taken. A call from inside
// the input hook (or any nested call) returns 0 at once.
int PumpMessages();

// The queue of window events, oldest first. It holds at most 256; beyond that the oldest is dropped.
bool PeekWindowEvent(WindowEvent* event);
bool PopWindowEvent(WindowEvent* event);
size_t WindowEventCount();
void ClearWindowEvents();

// The system-wide keyboard filter (the low-level keyboard hook): sees every key event before the
// input hook; a key it answers true for is dropped. vk: the Win32 virtual key of Tab 9, Escape
// 27, Delete 46, the left and right system keys 91 and 92, else 0; alt and ctrl: modifier state.
using KeyboardFilter = bool (*)(int vk, bool alt, bool ctrl);
void SetLowLevelKeyboardFilter(KeyboardFilter filter);

// Set once a Quit event was pumped (kept even when the queue drops it); cleared only on request.
bool QuitRequested();
void ClearQuitRequest();
// Raises a quit request as the system's own would be (a loop that took the system's quit event
// from SDL hands it on this way).
void RaiseQuitRequest();

} // namespace win32

#pragma once
// SDL side of the message pump, for the input stand-in in platform/ only: keyboard, mouse, joystick,
// controller and touch events are handed to one hook as the pump takes them.
#include "platform/win32/msgpump.h"
#include <SDL.h>

namespace win32 {

// Called on the main thread, inside PumpMessages, once per input event.
using SdlInputHook = void (*)(const SDL_Event& event, void* user);

// Installs the hook (null removes it); input events pumped while no hook is set are dropped.
void SetSdlInputHook(SdlInputHook hook, void* user);

// On the X11 driver: installs LostWindowXErrorHandler in front of the handler in place and
// LostDisplayXIOErrorHandler for a lost connection (once).
void WatchForLostWindows();
// A window destroyed from outside shows as a bad drawable or window in the next drawing; that
// error is taken as a close request of every window (the next pump queues them), so that the run
// ends as by the close button. Other errors go on to the handler that was in place.
// display and error are the X library's Display and XErrorEvent (kept out of this header).
int LostWindowXErrorHandler(void* display, void* error);
// A lost connection to the X server (the server ended, the session closed): says so on standard
// error and ends the process at once with exit code 1. Never returns.
[[noreturn]] int LostDisplayXIOErrorHandler(void* display);

} // namespace win32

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

} // namespace win32

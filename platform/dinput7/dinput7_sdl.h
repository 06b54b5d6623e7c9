#pragma once
// SDL side of the DirectInput stand-in, for platform/ and its tests only.
#include "platform/dinput7/dinput7.h"
#include <SDL.h>

namespace dinput7 {

// The DirectInput key code of an SDL scancode; 0 for keys DirectInput has no code for.
uint8_t DikFromScancode(int scancode);

// Hands one SDL input event to the devices (what the message pump's hook does).
void HandleSdlEvent(const SDL_Event& event);

} // namespace dinput7

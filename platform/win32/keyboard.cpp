// The program's Caps Lock: SDL's modifier state, turned over by an internal flag.

#include "platform/win32/keyboard.h"

#include <SDL.h>

namespace win32 {
namespace {

bool s_switched = false;

} // namespace

bool CapsLockOn() {
    const bool host = (SDL_GetModState() & KMOD_CAPS) != 0;
    return host != s_switched;
}

void SwitchCapsLock() {
    s_switched = !s_switched;
}

} // namespace win32

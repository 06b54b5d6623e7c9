#pragma once
// The start-up splash: a borderless window centred on the primary display that shows one
// picture until it is removed. The picture is drawn once when the window opens; it needs no
// repainting of its own, so the main thread's message pump keeps it alive while the engine
// starts (SDL wants windows and their events on the main thread). Main thread only.
#include "platform/win32/paint.h"

namespace win32 {

// Opens the splash (client size of the picture) and shows it; false when no window could be
// opened (start-up goes on without one). An open splash is replaced.
bool ShowSplash(const Pixmap& picture);
// Closes it; nothing when none is open.
void RemoveSplash();
bool IsSplashShown();
// Outer rectangle of the open splash on the desktop; false when none is open.
bool GetSplashRect(RECT* rect);

} // namespace win32

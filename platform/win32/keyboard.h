#pragma once
// Stand-in for the keyboard-state query of the Caps Lock key. The lock's state as the program
// sees it is the keyboard's (SDL's modifier state) switched by a flag of the program's own: the
// program never sends key events to the desktop. Main thread only.

namespace win32 {

// Caps Lock is on for the program.
bool CapsLockOn();
// Turns the program's view of Caps Lock over; the host keyboard's light and state stay.
void SwitchCapsLock();

} // namespace win32

#pragma once
// Stand-in for the Win32 message box: a painted modal dialog of its text and buttons (the line
// "caption: text" goes to standard error too); where nobody can answer it (no display, the
// offscreen or dummy video driver) it is closed with its first button. An installed handler
// takes every box instead.

#include <functional>
#include <string>

namespace win32 {

enum : unsigned int {
    MB_OK = 0,
    MB_OKCANCEL = 1,
    MB_RETRYCANCEL = 5,
    MB_ICONERROR = 0x10,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_TOPMOST = 0x40000,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDRETRY = 4 };

using MessageBoxHandler =
    std::function<int(const std::string& text, const std::string& caption, unsigned int type)>;

// Shows the box and returns the button pressed. Thread-safe.
int MessageBox(const std::string& text, const std::string& caption, unsigned int type);
// Replaces how boxes are shown (null: standard error again).
void SetMessageBoxHandler(MessageBoxHandler handler);

} // namespace win32

#pragma once
// Window classes, window procedures and the thread's message queue over the message pump: SDL
// window events arrive as the Win32 messages the window layer reacts to (activation, size,
// sizing, close, minimise), posted messages and timers go through the same queue, and the
// foreground window is tracked from the activation messages. Main thread only, except
// PostMessage, which any thread may call.
#include "platform/win32/window.h"

#include <cstdint>
#include <string>

typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t LRESULT;
typedef LRESULT (*WNDPROC)(HWND window, unsigned int message, WPARAM wParam, LPARAM lParam);

namespace win32 {

enum : unsigned int {
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ERASEBKGND = 0x0014,
    WM_ACTIVATEAPP = 0x001C,
    WM_CANCELMODE = 0x001F,
    WM_SETCURSOR = 0x0020,
    WM_GETMINMAXINFO = 0x0024,
    WM_NCPAINT = 0x0085,
    WM_NCACTIVATE = 0x0086,
    WM_COMMAND = 0x0111,
    WM_SYSCOMMAND = 0x0112,
    WM_TIMER = 0x0113,
    WM_INITMENU = 0x0116,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_ENTERMENULOOP = 0x0211,
    WM_EXITMENULOOP = 0x0212,
    WM_SIZING = 0x0214,
    WM_USER = 0x0400,
};

// WM_ACTIVATE's low word, WM_SIZE's first parameter, WM_SIZING's edges, system commands.
enum : unsigned int { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };
enum : unsigned int { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };
enum : unsigned int {
    WMSZ_LEFT = 1,
    WMSZ_RIGHT = 2,
    WMSZ_TOP = 3,
    WMSZ_TOPLEFT = 4,
    WMSZ_TOPRIGHT = 5,
    WMSZ_BOTTOM = 6,
    WMSZ_BOTTOMLEFT = 7,
    WMSZ_BOTTOMRIGHT = 8,
};
enum : unsigned int {
    SC_SIZE = 0xF000,
    SC_MOVE = 0xF010,
    SC_MINIMIZE = 0xF020,
    SC_MAXIMIZE = 0xF030,
    SC_CLOSE = 0xF060,
    SC_KEYMENU = 0xF100,
    SC_RESTORE = 0xF120,
    SC_TASKLIST = 0xF130,
    SC_SCREENSAVE = 0xF140,
    SC_MONITORPOWER = 0xF170,
};
enum : unsigned int { CS_NOCLOSE = 0x0200 };

struct MSG {
    HWND hwnd = nullptr;
    unsigned int message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

inline unsigned int LOWORD(std::uintptr_t v) {
    return static_cast<unsigned int>(v & 0xFFFF);
}
inline unsigned int HIWORD(std::uintptr_t v) {
    return static_cast<unsigned int>((v >> 16) & 0xFFFF);
}

// Registers a class by name (case kept); false when the name is taken or empty or proc is null.
bool RegisterClass(const std::string& name, WNDPROC proc, unsigned int style);
bool UnregisterClass(const std::string& name);
// The procedure of a registered class (null when unknown).
WNDPROC GetClassProc(const std::string& name);

// Opens an application window of a registered class and sends it WM_CREATE; null when the class
// is unknown or the window cannot be made. The window procedure receives its messages.
HWND CreateClassWindow(const std::string& className, const WindowDesc& desc);
// Sends WM_DESTROY, then closes the window.
void DestroyClassWindow(HWND window);

// Calls the window's procedure at once (0 for a window without one).
LRESULT SendMessage(HWND window, unsigned int message, WPARAM wParam, LPARAM lParam);
// Queues a message for the main thread's next PeekMessage. Thread-safe.
bool PostMessage(HWND window, unsigned int message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Pumps the SDL events, turns window events into messages and takes the oldest message (window
// null: any window's). No waiting. With remove false the message stays queued.
bool PeekMessage(MSG* msg, HWND window, bool remove);
// Hands a message to its window's procedure; 0 for a message without a window.
LRESULT DispatchMessage(const MSG& msg);
// What a procedure answers for a message it does not handle.
LRESULT DefWindowProc(HWND window, unsigned int message, WPARAM wParam, LPARAM lParam);

// The window that has the user's attention: set by activation (SDL focus events, or
// SetForegroundWindow); null while another program is in front. The input layer reads focus here.
HWND GetForegroundWindow();
// Makes the window the foreground window (as far as the system lets it) and raises it. A change
// sends WM_ACTIVATE and WM_ACTIVATEAPP to the windows that lose and gain it.
bool SetForegroundWindow(HWND window);
// The active window of this thread (the last of ours in the foreground; kept while another
// program is in front).
HWND GetActiveWindow();
HWND SetFocus(HWND window);
// Another program takes the foreground (tests; also what an SDL focus loss amounts to).
void LoseForeground();

// Timers: WM_TIMER with the id as first parameter every `ms` milliseconds, raised by PeekMessage.
bool SetTimer(HWND window, std::uintptr_t id, unsigned int ms);
bool KillTimer(HWND window, std::uintptr_t id);

} // namespace win32

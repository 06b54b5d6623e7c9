#pragma once
// Application windows over SDL2: the one main window the video mode opens, windowed or full screen,
// with its client size, position, style, visibility and the cursor. Handles are opaque; no SDL type
// is visible here. Every function runs on the main thread (the thread that pumps messages).
#include <cstdint>
#include <vector>

// Opaque window handle; null means "no window". A destroyed window's handle is refused by every call.
struct HWND__;
typedef HWND__* HWND;

// A rectangle in pixels; right and bottom lie one past the last column and row.
struct RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

namespace win32 {

struct WindowDesc {
    const char* title = "";
    int width = 640; // client size in pixels
    int height = 480;
    int x = -1; // outer position; -1 centres the window on the primary display
    int y = -1;
    bool visible = true;
    bool resizable = false;
    bool bordered = true;
    bool fullscreen = false; // exclusive full screen at the display mode nearest width x height
};

enum class WindowShow { Hide, Normal, Minimize, Restore, Raise };

// Opens a window; null on failure (GetLastWindowError tells why).
HWND CreateAppWindow(const WindowDesc& desc);
// Closes the window; the handle becomes invalid. A null or stale handle is ignored.
void DestroyAppWindow(HWND window);
// True while the handle names a live window.
bool IsAppWindow(HWND window);

// Client size in pixels of the windowed state (full screen keeps it for the way back).
bool SetWindowClientSize(HWND window, int width, int height);
bool GetWindowClientSize(HWND window, int* width, int* height);
// The smallest client size the user can drag the window to (0, 0: no limit).
bool SetWindowMinimumClientSize(HWND window, int width, int height);
// Outer position of the windowed state.
bool SetWindowPosition(HWND window, int x, int y);
bool GetWindowPosition(HWND window, int* x, int* y);
// Frame thickness around the client area (left, top, right, bottom); zeros for a borderless window.
bool GetWindowFrame(HWND window, RECT* frame);
// Caption and frame (bordered) and whether the user may size it.
bool SetWindowStyle(HWND window, bool bordered, bool resizable);
bool SetWindowTitle(HWND window, const char* title);

// Exclusive full screen at the display's listed mode nearest width x height (refreshHz 0: any), or
// back to the windowed state (the arguments are then ignored).
bool SetWindowFullscreen(HWND window, bool on, int width, int height, int refreshHz);
// The display mode full screen took (zeros when windowed).
bool GetWindowFullscreenMode(HWND window, int* width, int* height, int* refreshHz);

struct DisplayModeSize {
    int width, height, refreshHz;
};
// Index of the mode nearest width x height, then nearest refreshHz (0: the first listed of that
// size); -1 for an empty list.
int NearestDisplayMode(const std::vector<DisplayModeSize>& modes, int width, int height, int refreshHz);
// Where a picture of that size lands on a full screen of another size: scaled by the largest
// factor that keeps it whole in its proportions, centred; the whole screen for sizes below 1.
RECT FitPicture(int width, int height, int screenWidth, int screenHeight);
bool IsWindowFullscreen(HWND window);
// Grabs the keyboard for the window (the desktop's own shortcuts reach it instead of the window
// manager) or gives it back; false for a stale handle.
bool SetWindowKeyboardGrab(HWND window, bool grab);

bool ShowAppWindow(HWND window, WindowShow how);
bool IsWindowMinimized(HWND window);
bool WindowHasFocus(HWND window);
// The window with the keyboard focus, or null when another program has it.
HWND GetFocusWindow();
// The focused window, else the most recently created live one, else null.
HWND GetActiveAppWindow();

// Display index the window lies on, and the usable area of a display (desktop minus task bars).
int GetWindowDisplay(HWND window);
bool GetDisplayWorkArea(int display, RECT* area);

// Win32-style cursor counter: show adds one, hide subtracts one; the cursor is visible while the
// counter is 0 or more. Returns the new counter.
int ShowCursor(bool show);

// Text of the last failure of a window call on this thread (empty when none).
const char* GetLastWindowError();

} // namespace win32

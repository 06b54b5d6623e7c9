// The main window's procedure, the message pump with the focus-loss and restore steps, the
// window modes and the sizing zoom table, and the key blocking of full screen.
#include "engine/window/zWin32.h"

#include "engine/window/zVideo_Win32.h"
#include "engine/window/zWin32_Report.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/render/zRenderer.h"
#include "platform/win32/msgpump.h"
#include "platform/win32/thread.h"
#include "platform/winsock/winsock.h"

#include <atomic>

// Answers the main window's messages, pumps the queue and moves the window between full screen and
// windowed operation. sysEvent drains the queue; a focus loss seen by winMainWindowProc or by the
// pump goes to HandleFocusLoose, which drops to windowed mode and sets g_focusLost, and a later
// sysEvent acts on that mark through RestoreFullScreen. Dragging a border runs winApplySizing,
// which notes whole-number zooms in g_zoom for winResizeMainWindow to read back.
// sysKillWindowsKeys sets g_keyHook, which the keyboard filter consults. Apart from the atomic
// stop flag the state has no locking, so callers must stay on one thread.
extern std::atomic<bool> sysStopProcessingMessages;

int winCursorShowState = 0;
int winShowMouse = 2;
int usrWantQuit = 0;

namespace {

// Set by HandleFocusLoose after it has left full screen, cleared by RestoreFullScreen. While it is
// set, sysEvent looks for the moment to go back.
bool g_focusLost = false;
// True while sysEvent is draining the queue, so that a handler which calls sysEvent again returns
// at once instead of pumping inside the pump.
bool g_inPump = false;
RECT g_client{0, 0, 0, 0};
zCWinGameSession* g_session = nullptr;

// The place of the framed window, saved when sysSetWindowMode leaves windowed mode. Until
// remembered is true the numbers are only the start values and are not used for moving the window
// back.
struct IwPos {
    int left = 0, top = 0, width = 0, height = 0;
    bool remembered = false;
} g_iwPos;
// 1 while the window has its windowed style, 2 after sysSetWindowMode has made it full screen.
int g_styleState = 1;

// Both members are pairs packed by SizeKey: the video mode's width and height, and the horizontal
// and vertical zoom factor.
struct ZoomEntry {
    std::uint32_t size;
    std::uint32_t zoom;
};
constexpr int kMaxZoom = 32;
ZoomEntry g_zoom[kMaxZoom];
int g_numZoom = 0;

bool g_keyHook = false;

// Packs the width into the low and the height into the high 16 bits, so 800 x 600 gives
// 0x02580320. Each part is cut to 16 bits; larger values would collide.
std::uint32_t SizeKey(int w, int h) {
    return (static_cast<std::uint32_t>(h & 0xFFFF) << 16) | static_cast<std::uint32_t>(w & 0xFFFF);
}

// Stores, changes or removes the zoom of one video mode. A zoom of 1 x 1 is not kept, since a
// missing entry already means unzoomed; setting it therefore deletes the entry. Each mode has at
// most one entry, and their order carries no meaning.
void SetZoom(int modeW, int modeH, int zx, int zy) {
    const std::uint32_t key = SizeKey(modeW, modeH);
    for (int i = 0; i < g_numZoom; ++i)
        if (g_zoom[i].size == key) {
            if (zx == 1 && zy == 1) {
                g_zoom[i] = g_zoom[--g_numZoom]; // the last entry takes its place
            } else {
                g_zoom[i].zoom = SizeKey(zx, zy);
            }
            return;
        }
    if (zx == 1 && zy == 1) return;
    // With all 32 places taken a new mode is dropped silently and stays unzoomed, while modes
    // already in the table can still be changed.
    if (g_numZoom < kMaxZoom) g_zoom[g_numZoom++] = ZoomEntry{key, SizeKey(zx, zy)};
}

bool FullScreenRenderer() {
    return zrenderer && zrenderer->Vid_GetScreenMode() == zRND_SCRMODE_FULLSCREEN;
}

void RaiseMainWindow() {
    if (hWndApp) win32::ShowAppWindow(hWndApp, win32::WindowShow::Raise);
}

void RestoreFullScreen() {
    // The mark goes first: if it stayed set, the following sysEvent calls would run the whole
    // restore again.
    g_focusLost = false;
    if (zrenderer) zrenderer->Vid_SetScreenMode(zRND_SCRMODE_FULLSCREEN);
    RaiseMainWindow();
    SetForegroundWindowEx(hWndApp);
    win32::SetFocus(hWndApp);
    win32::ShowAppWindow(hWndApp, win32::WindowShow::Restore);
    win32::ShowAppWindow(hWndApp, win32::WindowShow::Normal);
    // The counterpart of the Pause(0) in HandleFocusLoose; the session goes on only after the
    // window has been brought back.
    if (g_session) g_session->Unpause();
}

// Inside the client area the pointer is hidden for winShowMouse 0, and for 2 only while the
// current mode is a DDRAW one; other values leave it visible. Outside the client area it is shown,
// so the frame can be used.
void UpdateCursor(bool clientArea) {
    const bool hide =
        clientArea && (winShowMouse == 0 || (winShowMouse == 2 && VideoHwModeCur.kind == VIDMODE_DDRAW));
    if (hide) {
        // ShowCursor moves a counter and returns it, and the pointer is visible from 0 upwards.
        // Testing the sign first keeps repeated WM_SETCURSOR messages from driving the counter
        // further and further down.
        if (winCursorShowState >= 0) winCursorShowState = win32::ShowCursor(false);
    } else if (winCursorShowState < 0) {
        winCursorShowState = win32::ShowCursor(true);
    }
}

} // namespace

// Resets the bookkeeping for a freshly made window. The position counts as not remembered, so a
// change to windowed mode does not move the window before a full-screen change has saved a real
// place.
void winStartWindowState(HWND, int width, int height) {
    g_iwPos = IwPos{0, 0, width, height, false};
    g_styleState = 1;
}

void winSetGameSession(zCWinGameSession* session) {
    g_session = session;
}
zCWinGameSession* winGetGameSession() {
    return g_session;
}
int winGetWindowStyleState() {
    return g_styleState;
}
bool winGetFocusLossMark() {
    return g_focusLost;
}

// Reached from three messages and from sysEvent, often several times for one loss of focus. The
// full-screen test makes the repeats harmless: once the renderer reports windowed mode, further
// calls return before pausing the session again.
void HandleFocusLoose() {
    if (!FullScreenRenderer()) return;
    zerr.Warning("C: lost focus in fullscreen, setting to windowed mode");
    zrenderer->SetSurfaceLost(1);
    if (g_session) g_session->Pause(0);
    zrenderer->Vid_SetScreenMode(zRND_SCRMODE_WINDOWED);
    RaiseMainWindow();
    g_focusLost = true;
}

LRESULT winMainWindowProc(HWND window, unsigned int message, WPARAM wParam, LPARAM lParam) {
    using namespace win32;
    // While the stop flag is set, none of the handling below runs, so no message can reach the
    // renderer, the session or the video mode.
    if (sysStopProcessingMessages) return DefWindowProc(window, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        return 1;
    case WM_DESTROY:
        sysKillWindowsKeys(false);
        return 0;
    case WM_SIZE: {
        const int w = static_cast<int>(LOWORD(static_cast<std::uintptr_t>(lParam)));
        const int h = static_cast<int>(HIWORD(static_cast<std::uintptr_t>(lParam)));
        g_client = RECT{0, 0, w, h};
        // Only free sizing (stretch 4) lets the video mode follow the window. A minimised window
        // is left out, and so are sizes that arrive while vidMinimize or a restore is under way,
        // since those are not the user's choice of a new size.
        if (VideoHwModeCur.kind == VIDMODE_DIB && wParam != SIZE_MINIMIZED &&
            !(vidBusyMode & (VID_BUSY_MINIMIZE | VID_BUSY_RESTORE)) && vidWindowStretch == 4 &&
            winSetVideoMode) {
            VIDMODE m = VideoModeCur;
            m.width = static_cast<std::uint32_t>(w - 1);
            m.height = static_cast<std::uint32_t>(h - 1);
            winSetVideoMode(m);
        }
        return 0;
    }
    case WM_ACTIVATE:
        zerr.Report(zERR_TYPE_INFO, 0, "C: WM_ACTIVATE received", 8);
        if (LOWORD(wParam) != WA_INACTIVE) return 1;
        HandleFocusLoose();
        return 1;
    case WM_ACTIVATEAPP:
        zerr.Report(zERR_TYPE_INFO, 0, "C: WM_ACTIVATEAPP received", 8);
        if (wParam == 0) HandleFocusLoose();
        return 1;
    case WM_CANCELMODE:
        zerr.Report(zERR_TYPE_INFO, 0, "C: WM_CANCELMODE received", 8);
        HandleFocusLoose();
        return 1;
    case WM_PAINT:
        return FullScreenRenderer() ? 1 : DefWindowProc(window, message, wParam, lParam);
    case WM_ERASEBKGND:
        return 1;
    case WM_CLOSE:
        // the window's close button: the run ends as by "Leave game", as a quit signal ends it
        usrWantQuit = 1;
        win32::RaiseQuitRequest();
        // Answered here rather than by the default procedure, which would destroy the window while
        // the run is still going.
        return 0;
    case WM_SETCURSOR:
        UpdateCursor(LOWORD(static_cast<std::uintptr_t>(lParam)) == 1);
        return 1;
    case WM_GETMINMAXINFO:
        // Outside free sizing the client area may not become smaller than the video mode itself,
        // which matches the lowest zoom of 1 in winApplySizing.
        if (VideoW >= 1 && VideoH >= 1 && vidWindowStretch != 4) {
            win32::SetWindowMinimumClientSize(window, VideoW, VideoH);
            return 0;
        }
        return 1;
    case WM_NCPAINT:
    case WM_NCACTIVATE:
        return FullScreenRenderer() ? 0 : DefWindowProc(window, message, wParam, lParam);
    case WM_COMMAND:
        return 1;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of a WM_SYSCOMMAND wParam for itself, so they are
        // masked off before the comparison with the SC_ values.
        switch (wParam & ~static_cast<WPARAM>(0xF)) {
        case SC_MINIMIZE:
            if (vidAllowMinimizeWindow && VideoHwModeCur.kind == VIDMODE_DIB) return 1;
            vidMinimize(1);
            return 0;
        case SC_KEYMENU:
            return vidDisableMenuKeys ? 0 : 1;
        case SC_SCREENSAVE:
        case SC_MONITORPOWER:
            return 0;
        default:
            return 1;
        }
    case WM_INITMENU:
        winCreateMenu();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        SetForegroundWindowEx(hWndApp);
        return 1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        return 1;
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
        return 0;
    case WM_SIZING: {
        RECT* r = reinterpret_cast<RECT*>(lParam);
        // Starts as a square of 32768 pixels, so that the right and bottom limits in
        // winApplySizing have no effect if no work area is filled in.
        RECT work{0, 0, 1 << 15, 1 << 15};
        win32::GetDisplayWorkArea(win32::GetWindowDisplay(window), &work);
        if (r) winApplySizing(static_cast<unsigned int>(wParam), *r, work);
        return 1;
    }
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

// Corrects the rectangle of a border drag in place. The dragged edge is computed from the opposite
// one, so the side the user is not holding stays where it is; a corner counts as two edges.
void winApplySizing(unsigned int edge, RECT& r, const RECT& work) {
    using namespace win32;
    // Besides skipping free stretching, this keeps a zero video size away from the divisions
    // below.
    if (vidFreeStretch == 1 || VideoW <= 0 || VideoH <= 0) return;
    const bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
    const bool right = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
    const bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
    const bool bottom = edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
    switch (vidWindowStretch) {
    case 0:
        // Stretch 0 pins the client area to the video mode. With a right edge at 1000, a frame of
        // 8 and a mode 640 wide, the left edge goes back to 352 however far it was dragged.
        if (left) r.left = r.right - winHorFrame - VideoW;
        if (right) r.right = r.left + winHorFrame + VideoW;
        if (top) r.top = r.bottom - winVerFrame - VideoH;
        if (bottom) r.bottom = r.top + winVerFrame + VideoH;
        return;
    case 2:
    case 3: {
        int cw = r.right - r.left - winHorFrame;
        int ch = r.bottom - r.top - winVerFrame;
        if (left || right) {
            // Rounds to the nearest multiple of the mode's width. At 640, a dragged width of 1000
            // gives (320 + 1000) / 640 = 2, so 1280; a width of 900 gives 1, so 640.
            cw = VideoW * ((VideoW / 2 + cw) / VideoW);
            if (cw < VideoW) cw = VideoW;
            while (true) {
                if (left) r.left = r.right - winHorFrame - cw;
                if (right) r.right = r.left + winHorFrame + cw;
                // Whole steps are taken off until the moved edge lies within the work area. One
                // step always remains, even where it does not fit.
                const bool outside = left ? r.left < work.left : r.right > work.right;
                if (!outside || cw <= VideoW) break;
                cw -= VideoW;
            }
        }
        if (top || bottom) {
            ch = VideoH * ((VideoH / 2 + ch) / VideoH);
            if (ch < VideoH) ch = VideoH;
            while (true) {
                if (top) r.top = r.bottom - winVerFrame - ch;
                if (bottom) r.bottom = r.top + winVerFrame + ch;
                const bool outside = top ? r.top < work.top : r.bottom > work.bottom;
                if (!outside || ch <= VideoH) break;
                ch -= VideoH;
            }
        }
        cw = r.right - r.left - winHorFrame;
        ch = r.bottom - r.top - winVerFrame;
        // Measured again from the final rectangle, because an edge that was not dragged keeps its
        // old extent. At 640 x 480 a client area of 1280 x 480 is stored as zoom 2 x 1, and at
        // least 1 is stored in each direction.
        const int zx = cw / VideoW > 0 ? cw / VideoW : 1, zy = ch / VideoH > 0 ? ch / VideoH : 1;
        SetZoom(VideoW, VideoH, zx, zy);
        return;
    }
    default: // 4: free sizing
        return;
    }
}

// On false the caller's zoom is left untouched, so its initial values serve as the answer for a
// mode without an entry.
bool winZoomTableGet(int modeWidth, int modeHeight, zTWinZoom& zoom) {
    const std::uint32_t key = SizeKey(modeWidth, modeHeight);
    for (int i = 0; i < g_numZoom; ++i)
        if (g_zoom[i].size == key) {
            zoom.horizontal = static_cast<int>(g_zoom[i].zoom & 0xFFFF);
            zoom.vertical = static_cast<int>(g_zoom[i].zoom >> 16);
            return true;
        }
    return false;
}

int winZoomTableCount() {
    return g_numZoom;
}

void winZoomTableClear() {
    g_numZoom = 0;
}

// One turn of the pump, then the network and crash-report upkeep, then the focus check. The focus
// check is made here as well as in the window procedure, so a loss that arrives without a message
// is still noticed.
void sysEvent() {
    if (g_inPump) return;
    g_inPump = true;
    // socket events and look-up answers join the queue as the network window's messages
    winsock::WSAPumpSocketEvents();
    win32::MSG msg;
    while (win32::PeekMessage(&msg, nullptr, true))
        win32::DispatchMessage(msg);
    // Cleared before the hook and the focus steps, which may therefore pump messages themselves.
    g_inPump = false;
    if (winNetHooks.acceptPendingConnections) winNetHooks.acceptPendingConnections();
    winRefreshCrashState(); // the crash helper appends to the log file of the moment

    if (win32::GetForegroundWindow() != hWndApp || !hWndApp) {
        if (!zrenderer) return;
        if (FullScreenRenderer()) {
            HandleFocusLoose();
            return;
        }
    }
    if (!g_focusLost) return;
    bool taskSwitch = true;
    // Without options, task switching counts as allowed, and the restore then waits for the user.
    if (zoptions) taskSwitch = zoptions->ReadBool("RENDERER_D3D", "zEnableTaskSwitch", 1) != 0;
    const bool devMode = zoptions && zoptions->Parm("DEVMODE");
    if (zoptions && !taskSwitch && !devMode) {
        // With task switching turned off and no DEVMODE, full screen is taken back at once, even
        // from another window in front. Otherwise the branch below waits until the main window is
        // both active and in the foreground.
        RestoreFullScreen();
    } else if (hWndApp && win32::GetActiveWindow() == hWndApp && win32::GetForegroundWindow() == hWndApp) {
        RestoreFullScreen();
    }
}

bool sysQuitRequested() {
    return win32::QuitRequested();
}

void sysIdle(int ms) {
    win32::Sleep(ms > 0 ? static_cast<std::uint32_t>(ms) : 0);
}

bool SetForegroundWindowEx(HWND window) {
    if (!window) return false;
    if (win32::GetForegroundWindow() == window) return true;
    return win32::SetForegroundWindow(window);
}

void sysSetFocus() {
    RaiseMainWindow();
    SetForegroundWindowEx(hWndApp);
    win32::SetFocus(hWndApp);
    win32::ShowAppWindow(hWndApp, win32::WindowShow::Restore);
    win32::ShowAppWindow(hWndApp, win32::WindowShow::Normal);
}

void sysSetWindowMode(int fullScreen, int resize) {
    if (!hWndApp) return;
    if (fullScreen) {
        // Saved only when coming from windowed mode. A second full-screen call would otherwise
        // overwrite the remembered place with that of the full-screen window.
        if (g_styleState == 1) {
            int x = 0, y = 0, w = 0, h = 0;
            win32::GetWindowPosition(hWndApp, &x, &y);
            win32::GetWindowClientSize(hWndApp, &w, &h);
            g_iwPos = IwPos{x, y, w + winHorFrame, h + winVerFrame, true};
        }
        win32::SetWindowStyle(hWndApp, false, false);
        g_styleState = 2;
        if (resize) {
            RECT area{0, 0, 0, 0};
            if (win32::GetDisplayWorkArea(win32::GetWindowDisplay(hWndApp), &area)) {
                win32::SetWindowPosition(hWndApp, 0, 0);
                win32::SetWindowClientSize(hWndApp, area.right - area.left, area.bottom - area.top);
            }
            win32::ShowAppWindow(hWndApp, win32::WindowShow::Normal);
        }
        return;
    }
    // The window is hidden while it moves and changes size, and shown again at the end. Only its
    // position comes from the saved values; the size is worked out afresh from the current video
    // mode and zoom.
    if (g_styleState == 2 && g_iwPos.remembered) {
        win32::ShowAppWindow(hWndApp, win32::WindowShow::Hide);
        win32::SetWindowPosition(hWndApp, g_iwPos.left, g_iwPos.top);
        winResizeMainWindow();
    }
    win32::SetWindowStyle(hWndApp, true, vidWindowStretch != 0 && VideoW > 0);
    winCreateMenu();
    RaiseMainWindow();
    g_styleState = 1;
    win32::ShowAppWindow(hWndApp, win32::WindowShow::Normal);
    SetForegroundWindowEx(hWndApp);
}

// Sets the client area to the video mode times its zoom, e.g. 640 x 480 with zoom 2 x 1 becomes
// 1280 x 480. It does nothing for a missing or minimised window or before a video mode is known.
void winResizeMainWindow() {
    if (vidFreeStretch == 1 || !hWndApp || !win32::IsAppWindow(hWndApp) || win32::IsWindowMinimized(hWndApp))
        return;
    if (VideoW <= 0 || VideoH <= 0) return;
    zTWinZoom zoom;
    if (vidWindowStretch == 2 || (vidWindowStretch == 3 && vidFreeStretch == 0))
        winZoomTableGet(VideoW, VideoH, zoom);
    // the stand-in sizes the client area; the frame is the system's
    win32::SetWindowClientSize(hWndApp, zoom.horizontal * VideoW, zoom.vertical * VideoH);
}

// Decides by the key and modifiers alone: Alt+Tab, Escape with Alt or Ctrl, either Windows key,
// and Delete with Ctrl.
bool winIsEatenKey(int vk, bool alt, bool ctrl) {
    enum { VK_TAB = 9, VK_ESCAPE = 27, VK_DELETE = 46, VK_LWIN = 91, VK_RWIN = 92 };
    if (vk == VK_TAB && alt) return true;
    if (vk == VK_ESCAPE && (alt || ctrl)) return true;
    if (vk == VK_LWIN || vk == VK_RWIN) return true;
    if (vk == VK_DELETE && ctrl) return true;
    return false;
}

namespace {
bool PumpKeyFilter(int vk, bool alt, bool ctrl) {
    return winFilterKey(vk, alt, ctrl);
}
} // namespace

// True means the key is to be dropped. It lets everything through while no hook is installed,
// whatever winIsEatenKey says.
bool winFilterKey(int vk, bool alt, bool ctrl) {
    if (!g_keyHook || !winIsEatenKey(vk, alt, ctrl)) return false;
    zerr.Warning("C: ate keystroke!");
    return true;
}

bool winKeyHookInstalled() {
    return g_keyHook;
}

// True is returned on each path, also when the option is off or the grab fails;
// winKeyHookInstalled tells whether keys are really being held back.
bool sysKillWindowsKeys(bool enable) {
    if (!zoptions) return true;
    if (!zoptions->ReadBool(zOPT_SEC_ENGINE, "zKillSysKeys", 0)) return true;
    zTWindowsVersionInformation v = GetWinVersion();
    (void)v; // answered as NT 5.1: the hook form
    if (enable) {
        // the keyboard grab keeps the desktop's own shortcuts from the window manager while full
        // screen; the eaten keys are then dropped by winFilterKey
        g_keyHook = hWndApp && win32::SetWindowKeyboardGrab(hWndApp, true);
        if (g_keyHook)
            win32::SetLowLevelKeyboardFilter(PumpKeyFilter);
        else
            zerr.Warning("C: could not set low level keyboard handler");
    } else {
        // The grab is released only if it was taken, whereas removing the filter and clearing the
        // flag can be repeated without effect, as when WM_DESTROY follows an earlier release.
        if (g_keyHook && hWndApp) win32::SetWindowKeyboardGrab(hWndApp, false);
        win32::SetLowLevelKeyboardFilter(nullptr);
        g_keyHook = false;
    }
    return true;
}

// Windows over SDL2. A handle outlives re-creations of its SDL window (a new OpenGL pixel format
// needs a new native window on X11 and EGL), so the handle, not the SDL window, is what callers keep.
#include "platform/win32/window_sdl.h"
#include "platform/win32/msgpump_sdl.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// The lasting state behind a handle. MakeSdlWindow builds a native window from these fields, so
// the setters for size, style, title and minimum size record their values here as well as passing
// them to SDL.
struct HWND__ {
    SDL_Window* sdl = nullptr;
    std::string title;
    int winWidth = 0; // windowed client size, kept while full screen
    int winHeight = 0;
    bool fullscreen = false;
    // The size and rate last asked for; fsMode holds what the display gave, which can differ.
    int fsWidth = 0;
    int fsHeight = 0;
    int fsRefresh = 0;
    SDL_DisplayMode fsMode{}; // the display's mode full screen took
    bool resizable = false;
    bool bordered = true;
    int minWidth = 0;
    int minHeight = 0;
    win32::WindowGLConfig gl;
    bool glReady = false; // the native window carries an OpenGL pixel format
};

namespace win32 {
namespace {

// Being in this list is what makes a handle valid. CreateAppWindow adds to it and DestroyAppWindow
// takes from it.
std::vector<HWND> g_windows; // live windows, oldest first
// One text per thread, so a thread reads its own last failure. A later success does not clear it.
thread_local std::string t_error;
// The cursor is visible while this is 0 or more.
int g_cursorCounter = 0;
bool g_videoUp = false;

// Returns false in every case so that callers can report and leave in one statement. SDL's own
// message, if there is one, follows after a colon.
bool Fail(const std::string& what) {
    const char* sdl = SDL_GetError();
    t_error = what;
    if (sdl && *sdl) t_error += std::string(": ") + sdl;
    return false;
}

// Compares pointer values without reading through the handle, so a destroyed handle can be asked
// about. Functions call this before they touch a caller's handle.
bool Live(HWND w) {
    return w && std::find(g_windows.begin(), g_windows.end(), w) != g_windows.end();
}

// SDL keeps these values globally and reads them when an OpenGL window or context is created, so
// they must be set before either step.
void SetGLAttributes(const WindowGLConfig& c) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, c.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, c.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, c.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, c.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, c.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, c.stencil);
}

// The display's own modes; a driver without a mode list (offscreen) lists its desktop alone.
std::vector<SDL_DisplayMode> ListedModes(int display) {
    std::vector<SDL_DisplayMode> modes;
    // Negative on failure; the loop then does not run and the desktop mode is tried.
    const int n = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(display, i, &m) == 0 && m.w > 0 && m.h > 0) modes.push_back(m);
    }
    SDL_DisplayMode desktop{};
    if (modes.empty() && SDL_GetDesktopDisplayMode(display, &desktop) == 0 && desktop.w > 0 && desktop.h > 0)
        modes.push_back(desktop);
    return modes;
}

// Brings the given SDL window in line with the handle's full-screen fields, in both directions. It
// takes the window as a parameter because MakeSdlWindow calls it before the new window is stored
// in the handle.
bool ApplyFullscreen(HWND w, SDL_Window* sdl) {
    if (!w->fullscreen) {
        w->fsMode = SDL_DisplayMode{};
        if (SDL_SetWindowFullscreen(sdl, 0) != 0) return Fail("leaving full screen failed");
        // Comes after leaving full screen, so the remembered size applies to the windowed state.
        SDL_SetWindowSize(sdl, w->winWidth, w->winHeight);
        return true;
    }
    int display = SDL_GetWindowDisplayIndex(sdl);
    if (display < 0) display = 0;
    // A size the display lacks is never handed to SDL: the nearest listed mode is taken instead.
    const std::vector<SDL_DisplayMode> modes = ListedModes(display);
    std::vector<DisplayModeSize> sizes;
    for (const SDL_DisplayMode& m : modes)
        sizes.push_back({m.w, m.h, m.refresh_rate});
    const int pick = NearestDisplayMode(sizes, w->fsWidth, w->fsHeight, w->fsRefresh);
    if (pick < 0) return Fail("the display lists no mode");
    SDL_DisplayMode got = modes[size_t(pick)];
    SDL_SetWindowSize(sdl, got.w, got.h);
    // Set before full screen is entered, because SDL_WINDOW_FULLSCREEN switches to the mode stored
    // with the window.
    if (SDL_SetWindowDisplayMode(sdl, &got) != 0) return Fail("display mode refused");
    if (SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN) != 0) return Fail("full screen refused");
    // Recorded only when each step succeeded; a failure above leaves the former mode in place.
    w->fsMode = got;
    return true;
}

// Does not store its result: the caller puts it into the handle, so after a nullptr the handle
// still has its former window. The window is made at its windowed size and full screen is applied
// afterwards.
SDL_Window* MakeSdlWindow(HWND w, int x, int y, bool visible) {
    SetGLAttributes(w->gl);
    // Only windows that get a context load OpenGL at all.
    Uint32 flags = w->glReady ? SDL_WINDOW_OPENGL : 0;
    if (!visible) flags |= SDL_WINDOW_HIDDEN;
    if (w->resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (!w->bordered) flags |= SDL_WINDOW_BORDERLESS;
    SDL_Window* sdl = SDL_CreateWindow(w->title.c_str(), x, y, w->winWidth, w->winHeight, flags);
    if (!sdl) {
        Fail("window creation failed");
        return nullptr;
    }
    // A new SDL window knows nothing of the old one's limits, so they are applied again here.
    if (w->minWidth > 0 || w->minHeight > 0) SDL_SetWindowMinimumSize(sdl, w->minWidth, w->minHeight);
    if (w->fullscreen && !ApplyFullscreen(w, sdl)) {
        SDL_DestroyWindow(sdl);
        return nullptr;
    }
    return sdl;
}

} // namespace

bool EnsureSdlVideo() {
    if (g_videoUp) return true;
    // Focus loss in full screen is the renderer's to handle (it drops to a window itself).
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // A quit event comes from the system alone (SIGTERM, SIGINT): closing the last window is
    // a close request of that window, not a quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail("video start-up failed");
    // Set only after SDL has started, so a failed start is tried again at the next call.
    g_videoUp = true;
    WatchForLostWindows();
    return true;
}

SDL_Window* GetSdlWindow(HWND window) {
    return Live(window) ? window->sdl : nullptr;
}

std::vector<HWND> LiveWindows() {
    return g_windows;
}

// Asks SDL for each window's current id instead of keeping it, since a re-created window gets a
// new one.
HWND WindowFromSdlId(uint32_t id) {
    for (HWND w : g_windows)
        if (SDL_GetWindowID(w->sdl) == id) return w;
    return nullptr;
}

bool PrepareWindowForGL(HWND window, const WindowGLConfig& config) {
    if (!Live(window)) return Fail("not a window");
    // Done even when the window can stay, because the context the caller creates next reads these
    // values too.
    SetGLAttributes(config);
    // Both tests are needed: a window without an OpenGL format can hold an equal configuration,
    // such as the default one.
    if (window->glReady && window->gl == config) return true;
    WindowGLConfig old = window->gl;
    bool oldReady = window->glReady;
    window->gl = config;
    window->glReady = true;
    int x = 0, y = 0;
    // The handle keeps neither position nor visibility, so both are read from the old window while
    // it still exists.
    SDL_GetWindowPosition(window->sdl, &x, &y);
    bool visible = (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_SHOWN) != 0;
    SDL_Window* fresh = MakeSdlWindow(window, x, y, visible);
    if (!fresh) {
        window->gl = old;
        window->glReady = oldReady;
        SetGLAttributes(config); // the caller's context attempt still sees what it asked for
        return false;
    }
    // The old window goes only after the new one exists, so a failure leaves the handle working.
    // An SDL_Window pointer obtained before this is dead afterwards and has to be fetched again
    // with GetSdlWindow.
    SDL_DestroyWindow(window->sdl);
    window->sdl = fresh;
    return true;
}

HWND CreateAppWindow(const WindowDesc& desc) {
    if (!EnsureSdlVideo()) return nullptr;
    if (desc.width <= 0 || desc.height <= 0) {
        t_error = "window size must be positive";
        return nullptr;
    }
    HWND w = new HWND__;
    w->title = desc.title ? desc.title : "";
    w->winWidth = desc.width;
    w->winHeight = desc.height;
    w->resizable = desc.resizable;
    w->bordered = desc.bordered;
    w->fullscreen = desc.fullscreen;
    // The one requested size serves both states. fsRefresh stays 0, which means no preferred rate.
    w->fsWidth = desc.width;
    w->fsHeight = desc.height;
    // A negative coordinate asks for centring here, whereas SetWindowPosition passes negative
    // values on as positions.
    int x = desc.x < 0 ? int(SDL_WINDOWPOS_CENTERED) : desc.x;
    int y = desc.y < 0 ? int(SDL_WINDOWPOS_CENTERED) : desc.y;
    w->sdl = MakeSdlWindow(w, x, y, desc.visible);
    if (!w->sdl) {
        delete w;
        return nullptr;
    }
    // Listed only once its SDL window exists, so the functions that walk the list can use sdl
    // without a check.
    g_windows.push_back(w);
    return w;
}

void DestroyAppWindow(HWND window) {
    if (!Live(window)) return;
    // Taken off the list before destruction, so a lookup made meanwhile no longer finds the
    // handle.
    g_windows.erase(std::find(g_windows.begin(), g_windows.end(), window));
    SDL_DestroyWindow(window->sdl);
    delete window;
}

bool IsAppWindow(HWND window) {
    return Live(window);
}

bool SetWindowClientSize(HWND window, int width, int height) {
    if (!Live(window)) return Fail("not a window");
    if (width <= 0 || height <= 0) {
        t_error = "window size must be positive";
        return false;
    }
    window->winWidth = width;
    window->winHeight = height;
    // In full screen only the remembered size changes; it takes effect when full screen is left.
    if (!window->fullscreen) SDL_SetWindowSize(window->sdl, width, height);
    return true;
}

bool GetWindowClientSize(HWND window, int* width, int* height) {
    if (!Live(window)) return Fail("not a window");
    int w = 0, h = 0;
    SDL_GetWindowSize(window->sdl, &w, &h);
    // A full-screen size must not be stored here, or leaving full screen would restore the
    // display's size instead of the window's.
    if (!window->fullscreen) {
        window->winWidth = w; // follows sizes the user dragged
        window->winHeight = h;
    }
    if (width) *width = w;
    if (height) *height = h;
    return true;
}

bool SetWindowMinimumClientSize(HWND window, int width, int height) {
    if (!Live(window)) return Fail("not a window");
    // Negative limits count as 0, which means no minimum.
    window->minWidth = std::max(0, width);
    window->minHeight = std::max(0, height);
    SDL_SetWindowMinimumSize(window->sdl, window->minWidth, window->minHeight);
    return true;
}

bool SetWindowPosition(HWND window, int x, int y) {
    if (!Live(window)) return Fail("not a window");
    SDL_SetWindowPosition(window->sdl, x, y);
    return true;
}

bool GetWindowPosition(HWND window, int* x, int* y) {
    if (!Live(window)) return Fail("not a window");
    int px = 0, py = 0;
    SDL_GetWindowPosition(window->sdl, &px, &py);
    if (x) *x = px;
    if (y) *y = py;
    return true;
}

bool GetWindowFrame(HWND window, RECT* frame) {
    if (!Live(window) || !frame) return Fail("not a window");
    int top = 0, left = 0, bottom = 0, right = 0;
    // A driver that cannot tell the borders gives zeros, and the call still succeeds. The RECT
    // carries four border widths, not two corners.
    if (SDL_GetWindowBordersSize(window->sdl, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    *frame = RECT{left, top, right, bottom};
    return true;
}

bool SetWindowStyle(HWND window, bool bordered, bool resizable) {
    if (!Live(window)) return Fail("not a window");
    window->bordered = bordered;
    window->resizable = resizable;
    SDL_SetWindowBordered(window->sdl, bordered ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(window->sdl, resizable ? SDL_TRUE : SDL_FALSE);
    return true;
}

bool SetWindowTitle(HWND window, const char* title) {
    if (!Live(window)) return Fail("not a window");
    window->title = title ? title : "";
    SDL_SetWindowTitle(window->sdl, window->title.c_str());
    return true;
}

// Returns the index of the closest mode, or -1 for an empty list. A refreshHz of 0 or less leaves
// the rate out of the choice.
int NearestDisplayMode(const std::vector<DisplayModeSize>& modes, int width, int height, int refreshHz) {
    int best = -1;
    long long bestSize = 0, bestRate = 0;
    for (size_t i = 0; i < modes.size(); ++i) {
        const long long dx = modes[i].width - width, dy = modes[i].height - height;
        // Squared distance: for 800 x 600, the mode 640 x 480 scores 160 * 160 + 120 * 120 = 40000
        // and 1024 x 768 scores 78400, so the smaller mode is taken.
        const long long size = dx * dx + dy * dy;
        const long long rate = refreshHz > 0 ? std::abs(modes[i].refreshHz - refreshHz) : 0;
        // The rate only decides between modes of equal distance, and of full equals the first
        // listed stays.
        if (best < 0 || size < bestSize || (size == bestSize && rate < bestRate)) {
            best = int(i);
            bestSize = size;
            bestRate = rate;
        }
    }
    return best;
}

// Gives the largest centred rectangle with the picture's proportions. 640 x 480 on 1920 x 1080
// fills the height: w = (640 * 1080 + 240) / 480 = 1440 and left = (1920 - 1440) / 2 = 240, so the
// result is {240, 0, 1680, 1080}.
RECT FitPicture(int width, int height, int screenWidth, int screenHeight) {
    if (width <= 0 || height <= 0 || screenWidth <= 0 || screenHeight <= 0)
        return RECT{0, 0, std::max(0, screenWidth), std::max(0, screenHeight)};
    // the smaller of the two factors, in whole pixels: width * sh against height * sw
    long long w = screenWidth, h = screenHeight;
    // True when the picture is wider in proportion than the screen: it then fills the width and
    // leaves bars above and below. The products are 64-bit to avoid overflow, and adding half the
    // divisor rounds to the nearest pixel.
    if (static_cast<long long>(width) * screenHeight > static_cast<long long>(height) * screenWidth)
        h = (static_cast<long long>(height) * screenWidth + width / 2) / width;
    else
        w = (static_cast<long long>(width) * screenHeight + height / 2) / height;
    const int left = static_cast<int>((screenWidth - w) / 2), top = static_cast<int>((screenHeight - h) / 2);
    return RECT{left, top, left + static_cast<int>(w), top + static_cast<int>(h)};
}

bool GetWindowFullscreenMode(HWND window, int* width, int* height, int* refreshHz) {
    if (!Live(window)) return Fail("not a window");
    // Reports the mode ApplyFullscreen recorded, not the size asked for; zeros for a window that
    // has never been full screen.
    if (width) *width = window->fsMode.w;
    if (height) *height = window->fsMode.h;
    if (refreshHz) *refreshHz = window->fsMode.refresh_rate;
    return true;
}

bool SetWindowFullscreen(HWND window, bool on, int width, int height, int refreshHz) {
    if (!Live(window)) return Fail("not a window");
    if (on && (width <= 0 || height <= 0)) {
        t_error = "full-screen size must be positive";
        return false;
    }
    // Called for its side effect: it stores the present windowed size, including one the user
    // dragged, for the way back.
    if (!window->fullscreen) GetWindowClientSize(window, nullptr, nullptr);
    bool oldOn = window->fullscreen;
    int oldW = window->fsWidth, oldH = window->fsHeight, oldR = window->fsRefresh;
    window->fullscreen = on;
    if (on) {
        window->fsWidth = width;
        window->fsHeight = height;
        window->fsRefresh = std::max(0, refreshHz);
    }
    if (ApplyFullscreen(window, window->sdl)) return true;
    // Rolling back can fail as well and overwrite t_error, so the first reason is saved here and
    // put back at the end.
    std::string why = t_error;
    window->fullscreen = oldOn;
    window->fsWidth = oldW;
    window->fsHeight = oldH;
    window->fsRefresh = oldR;
    // Works from the restored fields, so they must be set back first. Its result is ignored, as
    // the call fails either way.
    ApplyFullscreen(window, window->sdl);
    t_error = why;
    return false;
}

bool SetWindowKeyboardGrab(HWND window, bool grab) {
    if (!Live(window) || !window->sdl) return false;
    SDL_SetWindowKeyboardGrab(window->sdl, grab ? SDL_TRUE : SDL_FALSE);
    return true;
}

bool IsWindowFullscreen(HWND window) {
    return Live(window) && window->fullscreen;
}

bool ShowAppWindow(HWND window, WindowShow how) {
    if (!Live(window)) return Fail("not a window");
    switch (how) {
    case WindowShow::Hide:
        SDL_HideWindow(window->sdl);
        break;
    case WindowShow::Normal:
        SDL_ShowWindow(window->sdl);
        break;
    case WindowShow::Minimize:
        SDL_MinimizeWindow(window->sdl);
        break;
    case WindowShow::Restore:
        // Shown first, because restoring alone does not bring back a hidden window.
        SDL_ShowWindow(window->sdl);
        SDL_RestoreWindow(window->sdl);
        break;
    case WindowShow::Raise:
        // SDL does not raise a hidden window, so it has to be shown before.
        SDL_ShowWindow(window->sdl);
        SDL_RaiseWindow(window->sdl);
        break;
    }
    return true;
}

bool IsWindowMinimized(HWND window) {
    return Live(window) && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED) != 0;
}

bool WindowHasFocus(HWND window) {
    return Live(window) && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

HWND GetFocusWindow() {
    for (HWND w : g_windows)
        if (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_INPUT_FOCUS) return w;
    return nullptr;
}

HWND GetActiveAppWindow() {
    if (HWND w = GetFocusWindow()) return w;
    // With the focus elsewhere the most recently created window stands in, as new handles go to
    // the end of the list.
    return g_windows.empty() ? nullptr : g_windows.back();
}

int GetWindowDisplay(HWND window) {
    if (!Live(window)) return -1;
    return SDL_GetWindowDisplayIndex(window->sdl);
}

bool GetDisplayWorkArea(int display, RECT* area) {
    // Starts SDL's video part itself, so the area can be asked for before a window exists.
    if (!area || !EnsureSdlVideo()) return false;
    SDL_Rect r{};
    if (SDL_GetDisplayUsableBounds(display, &r) != 0) return Fail("no such display");
    *area = RECT{r.x, r.y, r.x + r.w, r.y + r.h};
    return true;
}

int ShowCursor(bool show) {
    // SDL is told only when the count crosses between 0 and -1. After two hides from 0 the count
    // is -2, and the cursor returns with the second show. Before video start-up only the count
    // changes.
    int before = g_cursorCounter;
    g_cursorCounter += show ? 1 : -1;
    if (g_videoUp && (before >= 0) != (g_cursorCounter >= 0))
        SDL_ShowCursor(g_cursorCounter >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return g_cursorCounter;
}

const char* GetLastWindowError() {
    // Points into the calling thread's own string, so the text holds only until the next failure
    // on that thread; copy it to keep it.
    return t_error.c_str();
}

} // namespace win32

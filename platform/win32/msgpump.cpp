// The message pump over SDL's event queue.
#include "platform/win32/msgpump_sdl.h"
#include "platform/win32/window_sdl.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <dlfcn.h>
#include <unistd.h>

namespace win32 {
namespace {

constexpr size_t kMaxQueued = 256;

std::deque<WindowEvent> g_queue;
// Kept apart from the queue, so a quit request outlives its event being dropped or cleared.
bool g_quit = false;
// True while PumpMessages runs, so that a hook calling it again does not take events out of the
// middle of the outer loop.
bool g_pumping = false;
SdlInputHook g_hook = nullptr;
KeyboardFilter g_keyFilter = nullptr;
void* g_hookUser = nullptr;

// Atomic because an X error handler runs on whichever thread was talking to the X server, while
// the pump reads the flag on the main thread.
std::atomic<bool> g_windowLost{false};
XErrorHandler g_nextXHandler = nullptr;

void Queue(WindowEventType type, HWND window, int width = 0, int height = 0) {
    // Dropping the oldest entry bounds the queue when nobody reads it; with 256 waiting, the next
    // event pushes out the first.
    if (g_queue.size() >= kMaxQueued) g_queue.pop_front();
    g_queue.push_back(WindowEvent{type, window, width, height});
}

bool IsInputEvent(Uint32 type) {
    // Relies on the order of SDL's event numbers: keyboard, mouse, joystick, controller and touch
    // events lie between these two, with window events below and clipboard events above.
    return type >= SDL_KEYDOWN && type < SDL_CLIPBOARDUPDATE;
}

int VirtualKey(SDL_Scancode s) {
    switch (s) {
    case SDL_SCANCODE_TAB:
        return 9;
    case SDL_SCANCODE_ESCAPE:
        return 27;
    case SDL_SCANCODE_DELETE:
        return 46;
    case SDL_SCANCODE_LGUI:
        return 91;
    case SDL_SCANCODE_RGUI:
        return 92;
    default:
        return 0;
    }
}

// Presses and releases both pass through the filter, so it can drop either half of a key stroke.
// Other input is never eaten.
bool Eaten(const SDL_Event& e) {
    if (!g_keyFilter || (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP)) return false;
    const Uint16 mod = e.key.keysym.mod;
    return g_keyFilter(VirtualKey(e.key.keysym.scancode), (mod & KMOD_ALT) != 0, (mod & KMOD_CTRL) != 0);
}

void HandleWindowEvent(const SDL_WindowEvent& e) {
    HWND w = WindowFromSdlId(e.windowID);
    if (!w) return; // a native window replaced since, or not one of ours
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
        Queue(WindowEventType::CloseRequested, w);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Queue(WindowEventType::FocusGained, w);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        Queue(WindowEventType::FocusLost, w);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        Queue(WindowEventType::Minimized, w);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        Queue(WindowEventType::Restored, w);
        break;
    // SDL reports this for each change of size, including those the program makes itself, and not
    // just for the user's dragging.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        Queue(WindowEventType::Resized, w, e.data1, e.data2);
        break;
    default:
        break;
    }
}

} // namespace

int LostWindowXErrorHandler(void* display, void* error) {
    auto* e = static_cast<XErrorEvent*>(error);
    if (e && (e->error_code == BadDrawable || e->error_code == BadWindow)) {
        // Only a flag is set, because Xlib forbids an error handler to make requests to the
        // server. The next PumpMessages turns it into close requests.
        g_windowLost = true;
        return 0;
    }
    return g_nextXHandler ? g_nextXHandler(static_cast<Display*>(display), e) : 0;
}

int LostDisplayXIOErrorHandler(void*) {
    // Returning would let the X library call exit(), running static destructors and the sound
    // library's exit handlers while the game's threads still use them. Nothing more can be drawn
    // or read, so the run ends here; the saves are whole either way (written aside, then moved).
    static const char message[] = "korvad: the connection to the display is lost; the game ends\n";
    // A plain write and no stdio, so no stream lock held by another thread can block the exit. The
    // terminating zero is left out of the length.
    [[maybe_unused]] const auto written = write(2, message, sizeof message - 1);
    _exit(1);
}

void WatchForLostWindows() {
    static bool installed = false;
    const char* driver = SDL_GetCurrentVideoDriver();
    // Before SDL has a video driver this returns without marking the work as done, so a later call
    // can still install. Once installed it must not run again: the handler would be saved as its
    // own successor and call itself endlessly.
    if (installed || !driver || std::strcmp(driver, "x11") != 0) return;
    installed = true;
    // SDL has loaded the X library already; the program does not link it itself
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!x11) return;
    using SetHandler = XErrorHandler (*)(XErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler")))
        g_nextXHandler = set([](Display* d, XErrorEvent* e) { return LostWindowXErrorHandler(d, e); });
    using SetIOHandler = XIOErrorHandler (*)(XIOErrorHandler);
    if (auto set = reinterpret_cast<SetIOHandler>(dlsym(x11, "XSetIOErrorHandler")))
        set([](Display* d) { return LostDisplayXIOErrorHandler(d); });
    // Gives back only the reference taken by dlopen above; SDL's own keeps the library loaded, and
    // the handlers stay in place.
    dlclose(x11);
}

int PumpMessages() {
    if (g_pumping || !EnsureSdlVideo()) return 0;
    g_pumping = true;
    int taken = 0;
    // Reading and clearing in one step means that an error arriving right after it is kept for the
    // next pump.
    if (g_windowLost.exchange(false))
        for (HWND w : LiveWindows())
            Queue(WindowEventType::CloseRequested, w);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ++taken;
        if (e.type == SDL_QUIT) {
            RaiseQuitRequest();
        } else if (e.type == SDL_WINDOWEVENT) {
            HandleWindowEvent(e.window);
        } else if (IsInputEvent(e.type) && g_hook && !Eaten(e)) {
            g_hook(e, g_hookUser);
        }
    }
    g_pumping = false;
    return taken;
}

bool PeekWindowEvent(WindowEvent* event) {
    if (g_queue.empty()) return false;
    if (event) *event = g_queue.front();
    return true;
}

bool PopWindowEvent(WindowEvent* event) {
    if (!PeekWindowEvent(event)) return false;
    g_queue.pop_front();
    return true;
}

size_t WindowEventCount() {
    return g_queue.size();
}
void ClearWindowEvents() {
    g_queue.clear();
}
bool QuitRequested() {
    return g_quit;
}
void RaiseQuitRequest() {
    // Sets the flag as well as queuing the event, so QuitRequested answers true even before the
    // event is popped.
    g_quit = true;
    Queue(WindowEventType::Quit, nullptr);
}
void ClearQuitRequest() {
    g_quit = false;
}

void SetLowLevelKeyboardFilter(KeyboardFilter filter) {
    g_keyFilter = filter;
}

void SetSdlInputHook(SdlInputHook hook, void* user) {
    g_hook = hook;
    g_hookUser = user;
}

} // namespace win32

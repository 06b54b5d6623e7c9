// Window procedures and the message queue over the message pump's window events.
#include "platform/win32/message.h"

#include "platform/win32/msgpump.h"
#include "platform/win32/timer.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace win32 {
namespace {

struct ClassInfo {
    WNDPROC proc = nullptr;
    unsigned int style = 0;
};

struct TimerInfo {
    HWND window;
    std::uintptr_t id;
    unsigned int ms;
    // The timeGetTime value at which the timer fires next. It may wrap past 32 bits, so it is
    // compared by signed difference.
    std::uint32_t due;
};

std::map<std::string, ClassInfo> g_classes;
// Each window keeps its own copy of the procedure from its creation, so UnregisterClass does not
// cut off windows that are already open.
std::map<HWND, WNDPROC> g_procs;
// Guards g_posted alone, since other threads may post. The maps, timers and window handles have no
// lock and belong to the main thread.
std::mutex g_postLock;
std::deque<MSG> g_posted;
std::vector<TimerInfo> g_timers;
HWND g_foreground = nullptr;
// Unlike g_foreground, this keeps its value when another program comes to the front.
HWND g_active = nullptr;

WNDPROC ProcOf(HWND w) {
    auto it = g_procs.find(w);
    return it == g_procs.end() ? nullptr : it->second;
}

void Post(HWND w, unsigned int m, WPARAM wp, LPARAM lp) {
    std::lock_guard<std::mutex> guard(g_postLock);
    g_posted.push_back(MSG{w, m, wp, lp});
}

// A change of the foreground window, told as the system tells it.
void ChangeForeground(HWND to) {
    HWND from = g_foreground;
    if (from == to) return;
    // Stored before the messages go out, so a procedure that asks for the foreground window while
    // handling them gets the new one.
    g_foreground = to;
    if (from && IsAppWindow(from)) {
        SendMessage(from, WM_ACTIVATE, WA_INACTIVE, 0);
        // WM_ACTIVATEAPP marks the program as a whole losing or gaining the front. A change from
        // one of its windows to another has both from and to set and sends WM_ACTIVATE only.
        if (!to) SendMessage(from, WM_ACTIVATEAPP, 0, 0);
    }
    if (to) {
        g_active = to;
        if (!from) SendMessage(to, WM_ACTIVATEAPP, 1, 0);
        SendMessage(to, WM_ACTIVATE, WA_ACTIVE, 0);
    }
}

// A size the user dragged to: offered as WM_SIZING with the bottom-right corner dragged; a
// rectangle the procedure changed becomes the window's size.
void OfferSizing(HWND w, int width, int height) {
    RECT frame{0, 0, 0, 0};
    GetWindowFrame(w, &frame);
    int x = 0, y = 0;
    GetWindowPosition(w, &x, &y);
    // The message carries the outer rectangle, so the frame is added to the client size. A 640 by
    // 480 client with a frame of 4 left, 24 top, 4 right and 4 bottom is offered as 648 by 508.
    RECT r{x, y, x + frame.left + width + frame.right, y + frame.top + height + frame.bottom};
    RECT proposed = r;
    SendMessage(w, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&r));
    // Sizes are compared, not corners: a procedure that only shifts the rectangle changes nothing
    // here.
    if (r.right - r.left != proposed.right - proposed.left ||
        r.bottom - r.top != proposed.bottom - proposed.top) {
        int cw = r.right - r.left - frame.left - frame.right;
        int ch = r.bottom - r.top - frame.top - frame.bottom;
        // A rectangle too small to leave any client area is ignored and the size the user dragged
        // to stands.
        if (cw > 0 && ch > 0) {
            SetWindowClientSize(w, cw, ch);
            width = cw;
            height = ch;
        }
    }
    // Height goes in the high word and width in the low one: 640 by 480 becomes 0x01E00280.
    // WM_SIZE follows in every case, with the size that was settled on.
    SendMessage(
        w, WM_SIZE, SIZE_RESTORED,
        static_cast<LPARAM>((static_cast<unsigned>(height) << 16) | (static_cast<unsigned>(width) & 0xFFFF)));
}

// Takes the pump's window events and raises them as messages.
void TranslateWindowEvents() {
    PumpMessages();
    WindowEvent e;
    while (PopWindowEvent(&e)) {
        switch (e.type) {
        case WindowEventType::Quit:
            // Quit is queued and so comes out of PeekMessage behind messages posted earlier. The
            // other events are sent, which means the window procedure runs inside this loop.
            Post(nullptr, WM_QUIT, 0, 0);
            break;
        case WindowEventType::CloseRequested:
            SendMessage(e.window, WM_SYSCOMMAND, SC_CLOSE, 0);
            SendMessage(e.window, WM_CLOSE, 0, 0);
            break;
        case WindowEventType::FocusGained:
            ChangeForeground(e.window);
            break;
        case WindowEventType::FocusLost:
            // When focus moves between two of the program's windows, the gain may be handled
            // first; the late loss of the old window must not clear the new foreground window.
            if (g_foreground == e.window) ChangeForeground(nullptr);
            break;
        case WindowEventType::Minimized:
            SendMessage(e.window, WM_SIZE, SIZE_MINIMIZED, 0);
            break;
        case WindowEventType::Restored: {
            int w = 0, h = 0;
            GetWindowClientSize(e.window, &w, &h);
            SendMessage(
                e.window, WM_SIZE, SIZE_RESTORED,
                static_cast<LPARAM>((static_cast<unsigned>(h) << 16) | (static_cast<unsigned>(w) & 0xFFFF)));
            break;
        }
        case WindowEventType::Resized:
            // A procedure run for an earlier event may have destroyed this window, so the handle
            // is checked before its frame is read.
            if (IsAppWindow(e.window)) OfferSizing(e.window, e.width, e.height);
            break;
        }
    }
    const std::uint32_t now = timeGetTime();
    // The signed difference survives the clock's wrap: due 0xFFFFFFF0 and now 0x10 give 32, so the
    // timer fires. The next time counts from now, so a long pause yields one WM_TIMER and not one
    // per missed interval. Posting runs no procedure, so g_timers cannot change during the loop.
    for (TimerInfo& t : g_timers)
        if (static_cast<std::int32_t>(now - t.due) >= 0) {
            t.due = now + t.ms;
            Post(t.window, WM_TIMER, t.id, 0);
        }
}

} // namespace

bool RegisterClass(const std::string& name, WNDPROC proc, unsigned int style) {
    if (name.empty() || !proc || g_classes.count(name)) return false;
    g_classes[name] = ClassInfo{proc, style};
    return true;
}

bool UnregisterClass(const std::string& name) {
    return g_classes.erase(name) > 0;
}

WNDPROC GetClassProc(const std::string& name) {
    auto it = g_classes.find(name);
    return it == g_classes.end() ? nullptr : it->second.proc;
}

HWND CreateClassWindow(const std::string& className, const WindowDesc& desc) {
    WNDPROC proc = GetClassProc(className);
    if (!proc) return nullptr;
    HWND w = CreateAppWindow(desc);
    if (!w) return nullptr;
    g_procs[w] = proc;
    // The procedure must be in g_procs by now, because SendMessage looks it up there; otherwise
    // WM_CREATE would reach nobody.
    SendMessage(w, WM_CREATE, 0, 0);
    return w;
}

void DestroyClassWindow(HWND window) {
    if (!IsAppWindow(window)) return;
    // Sent first, while the window still exists and its procedure can still be found. The entries
    // that refer to the handle go next, and the window itself last.
    SendMessage(window, WM_DESTROY, 0, 0);
    g_procs.erase(window);
    if (g_foreground == window) g_foreground = nullptr;
    if (g_active == window) g_active = nullptr;
    g_timers.erase(std::remove_if(g_timers.begin(), g_timers.end(),
                                  [&](const TimerInfo& t) { return t.window == window; }),
                   g_timers.end());
    DestroyAppWindow(window);
}

LRESULT SendMessage(HWND window, unsigned int message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = ProcOf(window);
    return proc ? proc(window, message, wParam, lParam) : 0;
}

bool PostMessage(HWND window, unsigned int message, WPARAM wParam, LPARAM lParam) {
    Post(window, message, wParam, lParam);
    return true;
}

void PostQuitMessage(int exitCode) {
    Post(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

bool PeekMessage(MSG* msg, HWND window, bool remove) {
    // Must stay ahead of the lock: it posts messages itself and runs window procedures that may
    // post too, and taking the non-recursive g_postLock twice on one thread would deadlock.
    TranslateWindowEvents();
    std::lock_guard<std::mutex> guard(g_postLock);
    for (auto it = g_posted.begin(); it != g_posted.end(); ++it) {
        if (window && it->hwnd != window) continue;
        if (msg) *msg = *it;
        if (remove) g_posted.erase(it);
        return true;
    }
    return false;
}

LRESULT DispatchMessage(const MSG& msg) {
    return msg.hwnd ? SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam) : 0;
}

LRESULT DefWindowProc(HWND, unsigned int, WPARAM, LPARAM) {
    return 0;
}

HWND GetForegroundWindow() {
    // Checked again on reading, since the stored handle may belong to a window that has been
    // closed in the meantime.
    return g_foreground && IsAppWindow(g_foreground) ? g_foreground : nullptr;
}

bool SetForegroundWindow(HWND window) {
    if (!IsAppWindow(window)) return false;
    ShowAppWindow(window, WindowShow::Raise);
    ChangeForeground(window);
    return true;
}

HWND GetActiveWindow() {
    return g_active && IsAppWindow(g_active) ? g_active : nullptr;
}

HWND SetFocus(HWND window) {
    HWND before = GetActiveWindow();
    if (IsAppWindow(window)) g_active = window;
    return before;
}

void LoseForeground() {
    ChangeForeground(nullptr);
}

bool SetTimer(HWND window, std::uintptr_t id, unsigned int ms) {
    // Setting a timer that exists under the same window and id replaces it and restarts its
    // interval, so there is at most one per pair.
    KillTimer(window, id);
    g_timers.push_back(TimerInfo{window, id, ms, timeGetTime() + ms});
    return true;
}

bool KillTimer(HWND window, std::uintptr_t id) {
    auto it = std::remove_if(g_timers.begin(), g_timers.end(),
                             [&](const TimerInfo& t) { return t.window == window && t.id == id; });
    // Read before the erase, which invalidates the iterator.
    bool found = it != g_timers.end();
    g_timers.erase(it, g_timers.end());
    return found;
}

} // namespace win32

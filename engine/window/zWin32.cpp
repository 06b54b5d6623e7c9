// Process-wide state of the window layer, the command-line switches and the three ends.
#include "engine/window/zWin32.h"

#include "engine/window/zVideo_Win32.h"
#include "engine/base/zError.h"
#include "engine/base/zExceptionHandler.h"
#include "platform/win32/instancelock.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/thread.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

// Holds the window layer's shared state, cuts the layer's own switches out of the command line and
// runs the ordered shutdown. The instance check takes a lock that stays held until libExit drops
// it. sysExit and sysHardExit both run libExit and then end the process at once. Two atomic flags
// keep this orderly across threads: one admits a single caller to sysClaimExiting, the other a
// single caller to the teardown.
const char* const APP_NAME = "Korvad II - 1.30 (fix)";
const char* const APP_VERSION = "1.30 (fix)";
const char* const REG_PROGRAM = "Korvad II";
int APP_VERSION_POINT = 0;
int APP_VERSION_INT = 0;

HWND hWndApp = nullptr;
std::uint64_t winMainThreadID = 0;
win32::ThreadHandle winMainThread;
int winBPP = 32;
zSTRING sysCommandLine;
int winHorFrame = 0;
int winVerFrame = 0;

namespace {
std::atomic<bool> g_libExitDone{false};
std::atomic<bool> g_exiting{false};
std::unique_ptr<win32::InstanceLock> g_lock;
} // namespace

// Set by libExit: from then on the window procedure hands every message to the default.
std::atomic<bool> sysStopProcessingMessages{false};
// Set by WinMain from the raw command line.
bool winHandleExceptions = true;

void sysParseCommandLine(const char* cmdLine) {
    // Any length works: the copies are strings, not fixed buffers.
    sysCommandLine = cmdLine ? cmdLine : "";
    // Searches run on a lower-cased copy of equal length, so an offset found there fits
    // sysCommandLine too. Each cut must be made in both strings, or later offsets would point at
    // the wrong text.
    zSTRING lower = sysCommandLine;
    lower.Lower();
    int at = lower.Search(0, "-log=");
    // Cut by hand because the value's length varies. In "-log=5 -x" the hit is 0, end runs from 5
    // to the blank at 6 and then to 7, which leaves "-x".
    if (at >= 0) {
        int end = at + 5;
        while (end < lower.Length() && lower[end] != ' ')
            ++end;
        if (end < lower.Length()) ++end; // and the blank behind the value
        lower.Delete(static_cast<unsigned>(at), static_cast<unsigned long>(end - at));
        sysCommandLine.Delete(static_cast<unsigned>(at), static_cast<unsigned long>(end - at));
    }
    static const char* const kSwitches[] = {"-safe",    "-windowed",        "-fullscreen",
                                            "-safelog", "-nonetwork",       "-noddrawwin",
                                            "-noddraw", "-noddrawmemcheck", "-noreg"};
    for (const char* s : kSwitches)
        winTakeSwitch(lower, s, 1);
}

int winTakeSwitch(zSTRING& lowerCopy, const char* text, int remove) {
    const zSTRING t(text);
    const int n = t.Length();
    if (n == 0) return 0;
    int from = 0;
    while (true) {
        int hit = lowerCopy.Search(from, t);
        if (hit < 0) return 0;
        const int after = hit + n;
        // Keeps "-safe" from matching inside "-safelog": an l follows there, so the search goes on
        // one character later.
        const bool word = after >= lowerCopy.Length() || lowerCopy[after] == ' ' || lowerCopy[after] == '\t';
        if (!word) {
            from = hit + 1;
            continue;
        }
        if (!remove) return 1;
        int len = n + (after < lowerCopy.Length() ? 1 : 0);
        lowerCopy.Delete(static_cast<unsigned>(hit), static_cast<unsigned long>(len));
        if (hit < sysCommandLine.Length())
            sysCommandLine.Delete(static_cast<unsigned>(hit), static_cast<unsigned long>(len));
        return 1;
    }
}

void winCheckSystem() {
    win32::OSVERSIONINFO v;
    win32::GetVersionEx(&v);
    if (v.platformId == win32::VER_PLATFORM_WIN32s) {
        win32::MessageBox(
            "This program cannot be run under Win32s.\nYou must this program under Windows 95 or Windows NT.",
            "", win32::MB_OK | win32::MB_ICONERROR | win32::MB_TOPMOST);
        std::_Exit(zEXIT_WIN32S);
    }
    winBPP = 32; // the stand-in's desktop is always a true-colour display
    if (winBPP < 8) {
        win32::MessageBox("This program requires a 256 color display mode.", "",
                          win32::MB_OK | win32::MB_ICONERROR | win32::MB_TOPMOST);
        std::_Exit(zEXIT_FEW_COLORS);
    }
}

void winDoInstanceCheck() {
    // A repeated call leaves here, so the held lock is not replaced and destroyed.
    if (g_lock && g_lock->IsHeld()) return;
    g_lock = std::make_unique<win32::InstanceLock>();
    win32::InstanceLock::Result r = g_lock->Acquire(REG_PROGRAM);
    if (r == win32::InstanceLock::AlreadyRunning) std::_Exit(zEXIT_ALREADY_RUNNING); // silently
    // Failed: go on without a lock
}

void winCalcSizes() {
    // the stand-in's frames: caption and borders as its windows report them
    const int frameW = 1, frameH = 1, caption = 0, menu = 0;
    // Used while no window can be measured: 2 * 1 + 5 makes 7, and the vertical sum is 7 too. A
    // frame reported by the window replaces both.
    winHorFrame = 2 * frameW + 5;
    winVerFrame = 2 * frameH + caption + 5 + (vidHideMenu ? 0 : menu);
    RECT f{0, 0, 0, 0};
    if (hWndApp && win32::GetWindowFrame(hWndApp, &f)) {
        winHorFrame = f.left + f.right;
        winVerFrame = f.top + f.bottom;
    }
}

void winSuspendThreads() {
    // The main thread must not suspend itself, or libExit would stop halfway.
    if (winMainThread.valid && win32::GetCurrentThreadId() != winMainThreadID)
        win32::SuspendThread(winMainThread);
}

zTWinNetHooks winNetHooks;

void netInit() {}
void winCreateMenu() {}

int sysHandleExceptions() {
    return winHandleExceptions ? 1 : 0;
}

bool sysClaimExiting() {
    bool expected = false;
    return g_exiting.compare_exchange_strong(expected, true);
}

bool sysIsExiting() {
    return g_exiting.load();
}

void libExit() {
    bool expected = false;
    if (!g_libExitDone.compare_exchange_strong(expected, true)) return;
    winSuspendThreads();
    // Raised before the window is destroyed, so that messages arriving during the destruction no
    // longer reach the program's own handling.
    sysStopProcessingMessages = true;
    if (winNetHooks.exit) winNetHooks.exit();
    vidCloseDisplay(0);
    if (hWndApp) {
        HWND w = hWndApp;
        // Cleared first, so code running during the destruction finds no main window.
        hWndApp = nullptr;
        win32::DestroyClassWindow(w);
    }
    if (g_lock) g_lock->Release();
    sysKillWindowsKeys(false);
    if (winHandleExceptions) zCExceptionHandler::WalkReleaseCallbacks();
}

namespace {
[[noreturn]] void EndProcess(int code) {
    // _Exit runs no static destructors or atexit handlers and need not flush streams, so buffered
    // output is written first.
    std::fflush(nullptr);
    std::_Exit(code);
}
} // namespace

void sysExit() {
    libExit();
    EndProcess(zEXIT_FATAL);
}

void sysHardExit(const char* format, ...) {
    if (!sysClaimExiting()) return;
    char small[1024];
    va_list args;
    va_start(args, format);
    // The first vsnprintf uses up args; the second pass for long messages needs its own copy.
    va_list copy;
    va_copy(copy, args);
    const int n = format ? std::vsnprintf(small, sizeof small, format, args) : 0;
    va_end(args);
    std::string text;
    // vsnprintf returns the full length without the terminator, so a result of 1024 already means
    // a cut, as only 1023 characters fit. A null format or a formatting error leaves the text
    // empty.
    if (n >= static_cast<int>(sizeof small)) {
        std::vector<char> big(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, copy);
        text.assign(big.data(), static_cast<std::size_t>(n));
    } else if (n > 0) {
        text.assign(small, static_cast<std::size_t>(n));
    }
    va_end(copy);
    zerr.Warning(zSTRING("C: sysHardExit: ") + zSTRING(text.c_str()));
    // Display and window go before the dialog opens, so neither can cover it.
    vidCloseDisplay(0);
    if (hWndApp) win32::ShowAppWindow(hWndApp, win32::WindowShow::Hide);
    winApplicationErrorDialog(zSTRING(text.c_str()));
    libExit();
    EndProcess(zEXIT_HARD_EXIT);
}

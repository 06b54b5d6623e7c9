#pragma once
// The window layer: the process's entry and its ends, the main window "DDWndClass" with its
// procedure and the message pump `sysEvent`, the focus-loss and restore steps around the
// renderer's full screen, the sizing zoom table, the key blocking in full screen, and the
// services the rest of the program calls (clock, allocator of last resort, version, debugger,
// trace, the window layer's dialogs). Main thread unless a declaration says otherwise.
//
// Calls out of this library that cross upward (filled by the program at start-up):
// - winNetHooks: the pump, the exit and the "DDWinSock" window to the socket layer.
#include "engine/base/zstring.h"
#include "platform/win32/message.h"
#include "platform/win32/sysinfo.h"

#include <cstddef>
#include <cstdint>

// Program identity.
extern const char* const APP_NAME;    // "Korvad II - 1.30 (fix)", the window title
extern const char* const APP_VERSION; // "1.30 (fix)"
extern const char* const REG_PROGRAM; // "Korvad II", forms the single-instance lock
enum { APP_VERSION_MAJOR = 1, APP_VERSION_MINOR = 30 };
extern int APP_VERSION_POINT; // never set (0)
extern int APP_VERSION_INT;   // never set (0)

// Process exit codes. 0 is every normal end; the failures that the original shell ended with 0
// get codes of their own here, so a caller sees them.
enum : int {
    zEXIT_OK = 0,
    zEXIT_ALREADY_RUNNING = 1, // another instance holds the lock; nothing is shown
    zEXIT_FEW_COLORS = 2,      // a display of fewer than 8 bits per pixel
    zEXIT_WIN32S = 3,          // never on this platform
    zEXIT_NO_WINDOW = 4,       // the main window could not be created
    zEXIT_HARD_EXIT = 5,       // sysHardExit: "Application Error"
    zEXIT_REPORT = 6,          // a failed assertion or bounds check was reported
    zEXIT_CRASH = 7,           // a crash was reported
    zEXIT_OUT_OF_MEMORY = 8,   // the out-of-memory dialog was cancelled
    zEXIT_FATAL = 9,           // sysExit: the log's or the parser's exit after a fatal error
};

// Process-wide state (created by HandledWinMain, released by libExit).
extern HWND hWndApp;                      // the main window, null until it exists
extern std::uint64_t winMainThreadID;     // the main thread's id
extern win32::ThreadHandle winMainThread; // a handle another thread can suspend
extern int winBPP;                        // the screen's bits per pixel
extern zSTRING sysCommandLine;            // the command line without the window layer's switches
extern int winHorFrame, winVerFrame;      // frame sizes: outer minus client (winCalcSizes)
extern int winCursorShowState;            // the window layer's copy of the cursor counter
extern int winShowMouse;                  // cursor mode, always 2
extern int usrWantQuit;                   // set by a close request (which also raises a quit request)

// ---- entry and process lifetime -------------------------------------------------------------
// The entry: log from the raw command line, crash handler unless "ZNOEXHND" stands anywhere in
// it, then HandledWinMain. Returns the process exit code.
int WinMain(void* instance, void* prevInstance, const char* cmdLine, int showCmd);
// Lock, clock, switches, trace mutex, system check, window classes, the main window, MainProg,
// libExit. Returns MainProg's result; zEXIT_NO_WINDOW when the window cannot be created. A
// second instance ends the process here with zEXIT_ALREADY_RUNNING.
int HandledWinMain(void* instance, void* prevInstance, const char* cmdLine, int showCmd);
// The main program; defined by the program (app/main.cpp), run inside the window layer.
int MainProg();
// sysCommandLine from the command line, the window layer's switches taken out.
void sysParseCommandLine(const char* cmdLine);
// Whether `text` stands in `lowerCopy` as a word ending at a blank, a tab or the end; with
// remove, takes the first such hit and the blank or tab behind it out of lowerCopy and, at the
// same place, of sysCommandLine. Returns 1 or 0.
int winTakeSwitch(zSTRING& lowerCopy, const char* text, int remove);
// Returns only when the system is acceptable (ends the process with 2 or 3 otherwise).
void winCheckSystem();
// The single-instance check alone: returns when this is the only instance, else ends the
// process with zEXIT_ALREADY_RUNNING. The lock lives until libExit.
void winDoInstanceCheck();
void winCalcSizes();
// The ordered exit of the window layer; only the first call of all threads does anything, the
// others return at once. Any thread: a call off the main thread suspends the main thread first.
void libExit();
// libExit, then the process ends with zEXIT_FATAL. Any thread.
[[noreturn]] void sysExit();
// Shows "Application Error" with the message, then ends the process with zEXIT_HARD_EXIT. Only
// the first call of all threads reports; later ones return at once. Any thread.
void sysHardExit(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Suspends the main thread when called on another thread.
void winSuspendThreads();
int sysHandleExceptions();
// Claims the right to report and end the process (shared by sysHardExit and the failure
// reports): true for exactly one caller of all threads. Any thread.
bool sysClaimExiting();
bool sysIsExiting();
// The network layer's start: nothing, the game never starts it.
void netInit();
void winCreateMenu();

// The socket layer's calls of the window layer, which lies below it (the program installs them;
// null: none): the announcement of accepted connections on every pass of the pump, the exit in
// libExit, and the procedure of the "DDWinSock" window.
struct zTWinNetHooks {
    void (*acceptPendingConnections)() = nullptr;
    void (*exit)() = nullptr;
    long (*windowProc)(HWND window, std::uint16_t message, WPARAM wParam, LPARAM lParam) = nullptr;
};
extern zTWinNetHooks winNetHooks;

// ---- main window procedure and message pump -------------------------------------------------
LRESULT winMainWindowProc(HWND window, unsigned int message, WPARAM wParam, LPARAM lParam);
// Pumps every pending message, then the focus-loss or restore step. A nested call does nothing.
void sysEvent();
// True once the system asked the program to end (SIGTERM and SIGINT arrive as a quit event; the
// close button is no quit): the game then ends as by "Leave game". Main thread.
bool sysQuitRequested();
void sysIdle(int ms);
bool SetForegroundWindowEx(HWND window);
void sysSetFocus();
void sysSetWindowMode(int fullScreen, int resize);
void winResizeMainWindow();
void HandleFocusLoose();
// Blocks the task-switch and system keys in full screen ([ENGINE] zKillSysKeys): a keyboard
// grab on the main window here. Returns true on success.
bool sysKillWindowsKeys(bool enable);

// What the window layer asks of a running game session: pause it on focus loss in full screen
// and go on when the window is active again. Set by the session (null: none runs).
class zCWinGameSession {
public:
    virtual ~zCWinGameSession() = default;
    virtual void Pause(int sessionPaused) = 0;
    virtual void Unpause() = 0;
};
void winSetGameSession(zCWinGameSession* session);
zCWinGameSession* winGetGameSession();

// The window-size state (tests): style state 1 windowed, 2 full screen; the focus-loss mark.
int winGetWindowStyleState();
bool winGetFocusLossMark();

// The sizing zoom table: up to 32 mode sizes with the integer zoom the user dragged to.
struct zTWinZoom {
    int horizontal = 1;
    int vertical = 1;
};
bool winZoomTableGet(int modeWidth, int modeHeight, zTWinZoom& zoom);
int winZoomTableCount();
void winZoomTableClear();
// WM_SIZING: the proposed outer rectangle for a drag of `edge` (WMSZ_*), changed as the sizing
// mode asks; `work` is the desktop's work area. Updates the zoom table in modes 2 and 3.
void winApplySizing(unsigned int edge, RECT& rect, const RECT& work);

// The key-blocking rules of full screen: whether the key is eaten. vk: the Win32 virtual key
// code (VK_TAB 9, VK_ESCAPE 27, VK_DELETE 46, VK_LWIN 91, VK_RWIN 92); alt and ctrl held.
bool winIsEatenKey(int vk, bool alt, bool ctrl);
// Offers a key event to the blocking (the pump offers every key while the hook is on); true
// when it is eaten (the warning "C: ate keystroke!" is logged).
bool winFilterKey(int vk, bool alt, bool ctrl);
bool winKeyHookInstalled();

// ---- services --------------------------------------------------------------------------------
// The process clock (engine/base's sysGetTime): milliseconds since start, unsigned 32-bit.
std::uint32_t sysGetTime();
// A zero-filled block; never null: when the memory is not there, "Out of Memory" asks the user
// (Retry, Cancel); Cancel ends the process with zEXIT_OUT_OF_MEMORY. Any thread.
void* sysAlloc(std::size_t bytes);
// Resized, zero-extended; a failure is a hard exit. Blocks from sysAlloc only.
void* sysReAlloc(void* block, std::size_t bytes);
void sysFree(void* block);
// The allocator the window layer uses (tests make it fail); null restores malloc.
using zTWinAllocFunc = void* (*)(std::size_t bytes);
void winSetAllocFunc(zTWinAllocFunc func);

struct zTWindowsVersionInformation {
    int versionCode = 0; // 0..2 the 95 family, 7 NT 3/4, 8 NT 5, 9 Win32s
    zSTRING versionText; // "5.1"
    int build = 0;
    zSTRING extra;
};
zTWindowsVersionInformation GetWinVersion();
bool sysGotDebugger();
// Formats the line (printf rules) under the trace mutex; it is written nowhere. Any thread.
void TRACE(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The last traced line (tests). Any thread.
zSTRING winGetLastTrace();

// Numbers of the out-of-memory dialog: bytes rounded to KB, a leading "-" when negative, the
// digits grouped by three with "." (1234567 KB reads "1.234.567").
zSTRING winFormatKB(long long bytes);
// The out-of-memory dialog for a request; answers the block or null (cancelled).
void* winOutOfMemoryDialog(std::size_t bytes);
// The "Application Error" dialog with the message; returns when it closes.
void winApplicationErrorDialog(const zSTRING& message);

// The settings blob store of the original shell is not kept: every read fails (fills nothing).
void cfgFetchTopic(const char* topic);
int cfgSetBinary(const char* name, const void* data, int size);
int cfgGetBinary(const char* name, void* data, int size);

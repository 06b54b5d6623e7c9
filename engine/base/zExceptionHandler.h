#pragma once
// zCExceptionHandler: the crash handler. On a fatal signal it writes the report file (named like
// the program with ".RPT", in the report directory: the system directory once the options know
// it) under a head line naming the case, with the sections INFOS (the information callbacks'
// lines), MODULES (the program's loaded modules) and CALLSTACK, fills an EXCEPTION_INFO and
// hands it to the crash dialog; then the process ends. The release callbacks (which give the
// display back) run first, as the shell's frame around the program runs them before the crash
// handler. A fault inside a callback skips the callbacks and still writes the report.
// The assertion form appends its report to the same file.

#include "engine/base/zstring.h"

// What one information callback adds: up to 20 lines, each a 0-terminated text the callback
// allocates with malloc and hands over (freed outside a crash, left alone inside one).
struct EXCEPTION_DESCR {
    char* lines[20];
    int numLines;
};

// The report's lines for the dialogs: the fault (or callback) lines, a line "START", then the
// call stack, innermost frame first. At most 200 lines of at most 255 characters.
struct EXCEPTION_INFO {
    char lines[200][256];
    int numLines;
    int signal;          // the fatal signal (0 for an assertion)
    const void* context; // the platform's fault record (crash::CrashContext), null for an assertion
};

struct ASSERT_FAIL_INFO {
    zSTRING headline;  // "Assertion Failed" or "Bounds Violation"
    zSTRING condition; // the condition or check text
    zSTRING file;
    int line = 0;
    zSTRING reason; // may be empty
};

typedef void (*zTExceptionReleaseCallback)();
typedef void (*zTExceptionInfoCallback)(EXCEPTION_DESCR* descr);
// The crash dialog: runs inside the signal handler on the faulting thread.
typedef void (*zTExceptionReportFunc)(EXCEPTION_INFO& info);
// The assertion dialog and exit: normal code on the failing thread; the process ends after it.
typedef void (*zTAssertReportFunc)(const ASSERT_FAIL_INFO& assertInfo, const EXCEPTION_INFO& info);

class zCExceptionHandler {
public:
    // 1 installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT, 0 removes it.
    // Main thread.
    static void SetIsActive(int on);
    static int GetIsActive();

    // Adding a listed function again and removing an unknown one are ignored. Main thread.
    static void AddUnhandledExceptionReleaseCallback(zTExceptionReleaseCallback callback);
    static void RemoveUnhandledExceptionReleaseCallback(zTExceptionReleaseCallback callback);
    static void AddUnhandledExceptionInfoCallback(zTExceptionInfoCallback callback);
    // First the window layer's key release (when set), then the release callbacks in reverse
    // order of registration; empties the list, so a second walk does nothing.
    static void WalkReleaseCallbacks();
    static void SetReleaseKeysFunc(void (*func)());

    // The directory of the report file (a host path; never a file-system root). Until it is
    // set: the working directory, or the temporary directory when that is a root.
    static void SetReportDirectory(const zSTRING& hostDir);
    // Full host path of the report file.
    static zSTRING GetReportFileName();
    // Who shows a crash (default: a line on standard error).
    static void SetCrashReportFunc(zTExceptionReportFunc func);
    static void SetAssertReportFunc(zTAssertReportFunc func);
    // Who may report a failed assertion: false when a failure is being reported already, and
    // ASSERT_FAIL then returns to its caller. Null: one report per process. Any thread.
    typedef bool (*zTReportGuardFunc)(const char* condition, const char* file, int line);
    static void SetReportGuardFunc(zTReportGuardFunc func);

    // The assertion and bounds reports: capture the stack at the caller, append the report to
    // the report file and fill info (callback lines, "START", the stack with the calling
    // report function first). Return 1 (the report's handler is to run).
    static int AssertExceptionFilter(const ASSERT_FAIL_INFO& assertInfo, EXCEPTION_INFO& info);
    static int BoundsExceptionFilter(const ASSERT_FAIL_INFO& assertInfo, EXCEPTION_INFO& info);
};

// Reports a failed assertion (report file, log, dialog) and ends the process with exit code 0.
// While another failure is being reported it returns at once.
void ASSERT_FAIL(const char* condition, const char* file, int line, const zSTRING& reason = zSTRING());

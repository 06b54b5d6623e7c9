/*
 * Turns a fatal signal or a failed assertion into a text report appended to one file, plus a
 * filled EXCEPTION_INFO for whoever shows it. Both paths share the callback lists, the line store
 * g_infoLines and the path g_reportPath, all kept in fixed storage. UnhandledExceptionFilter runs
 * in the signal handler and gives the display back before it writes; ASSERT_FAIL is normal code
 * that reports first, walks the release callbacks last and then ends the process. The path has to
 * be settled before a crash, which is why switching the handler on does it.
 */
#include "engine/base/zExceptionHandler.h"

#include "engine/base/zError.h"
#include "platform/crash/crash.h"
#include "platform/win32/msgbox.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

constexpr int kMaxReleaseCallbacks = 64;
constexpr int kMaxInfoCallbacks = 32;
// Must not exceed the rows of EXCEPTION_INFO::lines, since AddInfoLine uses it as the bound for
// writes there.
constexpr int kMaxInfoLines = 200;
// Must not exceed the size of EXCEPTION_DESCR::lines, which CollectInfoLines indexes up to this
// bound.
constexpr int kMaxDescrLines = 20;

// Plain arrays: the signal handler walks them.
zTExceptionReleaseCallback g_release[kMaxReleaseCallbacks];
int g_numRelease = 0;
zTExceptionInfoCallback g_info[kMaxInfoCallbacks];
int g_numInfo = 0;
void (*g_releaseKeys)() = nullptr;
zTExceptionReportFunc g_crashReport = nullptr;
zTAssertReportFunc g_assertReport = nullptr;
// Atomic because ASSERT_FAIL may read it on one thread while another sets it.
std::atomic<zCExceptionHandler::zTReportGuardFunc> g_reportGuard{nullptr};
bool g_active = false;
// A first byte of 0 means that no path has been chosen yet. A plain buffer lets the signal handler
// use the path without allocating.
char g_reportPath[4096] = "";
// Set by the first failed assertion when no guard function is installed, and never cleared.
std::atomic<bool> g_assertBusy{false};

// Lines gathered for INFOS (fixed storage, usable in the handler).
char g_infoLines[kMaxInfoLines][256];
int g_numInfoLines = 0;

const char kAssertHead[] = "//======================ASSERTION FAILED======================";
const char kCrashHead[] = "//======================UNHANDLED EXCEPTION======================";

// Always terminates dst, so size must be at least 1. A null src gives an empty text, and longer
// text is cut: with size 4, "abcdef" becomes "abc".
void CopyCut(char* dst, std::size_t size, const char* src) {
    std::size_t i = 0;
    for (; src && src[i] && i + 1 < size; ++i)
        dst[i] = src[i];
    dst[i] = 0;
}

// Keeps a path that is already set, so SetReportDirectory wins whether it is called before or
// after this.
void DefaultReportDirectory() {
    if (g_reportPath[0]) return;
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::current_path(ec);
    // With no usable working directory, or one at the root, the report goes to TMPDIR or else
    // /tmp.
    if (ec || dir == dir.root_path()) {
        const char* tmp = std::getenv("TMPDIR");
        dir = (tmp && *tmp) ? tmp : "/tmp";
    }
    std::string path = (dir / (std::string(crash::ProgramName()) + ".RPT")).string();
    CopyCut(g_reportPath, sizeof g_reportPath, path.c_str());
}

// Each callback gets a fresh descriptor; at most 20 of its lines and 200 in all are kept.
// freeLines: the texts are freed after copying (not inside a crash, where the heap may be hurt).
void CollectInfoLines(bool freeLines) {
    g_numInfoLines = 0;
    for (int c = 0; c < g_numInfo; ++c) {
        EXCEPTION_DESCR descr;
        std::memset(&descr, 0, sizeof descr);
        g_info[c](&descr);
        // The count comes from the callback, so it is clamped before it indexes the array: -3
        // becomes 0 and 25 becomes 20.
        int n = descr.numLines < 0 ? 0 : (descr.numLines > kMaxDescrLines ? kMaxDescrLines : descr.numLines);
        for (int i = 0; i < n; ++i) {
            if (descr.lines[i] && g_numInfoLines < kMaxInfoLines)
                CopyCut(g_infoLines[g_numInfoLines++], sizeof g_infoLines[0], descr.lines[i]);
            // Outside the check above, so texts dropped because the store is full are freed too;
            // free accepts null.
            if (freeLines) std::free(descr.lines[i]);
        }
    }
}

// Lines past the limit are dropped silently. Callers add the call stack last, so a long report
// loses its outermost frames first.
void AddInfoLine(EXCEPTION_INFO& info, const char* text) {
    if (info.numLines >= kMaxInfoLines) return;
    CopyCut(info.lines[info.numLines++], sizeof info.lines[0], text);
}

void WriteInfosAndModules(crash::ReportWriter& w) {
    w.Line("INFOS:");
    for (int i = 0; i < g_numInfoLines; ++i)
        w.Line(g_infoLines[i]);
    w.Line("MODULES:");
    w.Modules();
}

// The crash: runs inside the signal handler.
void UnhandledExceptionFilter(const crash::CrashContext* ctx) {
    // Static because its text alone takes 200 * 256 = 51200 bytes, a heavy load for a signal
    // handler's stack.
    static EXCEPTION_INFO info;
    // A nested fault came from one of the callbacks run below. Running them again could fault
    // again, so the report uses the lines gathered before the interruption.
    bool nested = crash::IsNestedFault(ctx);
    if (!nested) {
        zCExceptionHandler::WalkReleaseCallbacks();
        CollectInfoLines(false);
    }
    info.numLines = 0;
    info.signal = crash::GetSignalNumber(ctx);
    info.context = ctx;

    char reason[512];
    char regs[512];
    crash::GetFaultReason(ctx, reason, sizeof reason);
    crash::GetRegisterString(ctx, regs, sizeof regs);
    crash::LineBuffer head;
    head.Add(crash::ProgramName()).Add(" has ").Add(reason);

    crash::ReportWriter w;
    if (w.Open(g_reportPath, true)) {
        w.Line(kCrashHead);
        w.Text("Case: ");
        w.Line(crash::GetShortName(ctx));
        w.Line(head.text);
        w.Text("Registers: ");
        w.Line(regs);
        if (nested) w.Line("(a fault inside the release or information callbacks: they were cut short)");
        WriteInfosAndModules(w);
        w.Line("CALLSTACK:");
        char frame[512];
        for (const char* s = crash::GetFirstStackTraceString(ctx, frame, sizeof frame); s;
             s = crash::GetNextStackTraceString(ctx, frame, sizeof frame))
            w.Line(s);
        w.Line();
        w.Close();
    }

    // Fault lines and callback lines go before "START" and stack frames after it; the dialogs rely
    // on that marker to tell them apart.
    AddInfoLine(info, head.text);
    AddInfoLine(info, regs);
    for (int i = 0; i < g_numInfoLines; ++i)
        AddInfoLine(info, g_infoLines[i]);
    AddInfoLine(info, "START");
    char frame[512];
    for (const char* s = crash::GetFirstStackTraceString(ctx, frame, sizeof frame); s;
         s = crash::GetNextStackTraceString(ctx, frame, sizeof frame))
        AddInfoLine(info, s);

    // After a nested fault the dialog function is skipped as well, leaving one line on standard
    // error.
    if (g_crashReport && !nested) {
        g_crashReport(info);
    } else {
        crash::ReportWriter err;
        err.OpenStandardError();
        err.Text(head.text);
        err.Text(" Report: ");
        err.Line(g_reportPath);
    }
}

// caller: the return address into the report function, whose frame comes first.
int ReportFilter(const ASSERT_FAIL_INFO& a, EXCEPTION_INFO& info, void* caller) {
    // The raw capture begins with the reporting code's own frames. Those before caller are cut
    // off: if caller is entry 2 of 7, entries 2 to 6 remain as five frames. If it is not found,
    // from stays 0 and the whole stack is kept.
    crash::StackTrace all;
    crash::CaptureStackTrace(all, 0);
    crash::StackTrace st;
    int from = 0;
    for (int i = 0; i < all.count; ++i)
        if (all.frames[i] == caller) {
            from = i;
            break;
        }
    for (int i = from; i < all.count; ++i)
        st.frames[st.count++] = all.frames[i];
    // This is normal code with a working heap, so the callbacks' texts can be freed.
    CollectInfoLines(true);
    // An assertion can fail before the handler was ever switched on, when no path is set yet.
    DefaultReportDirectory();

    info.numLines = 0;
    info.signal = 0;
    info.context = nullptr;
    for (int i = 0; i < g_numInfoLines; ++i)
        AddInfoLine(info, g_infoLines[i]);
    AddInfoLine(info, "START");
    char frame[512];
    for (int i = 0; i < st.count; ++i)
        AddInfoLine(info, crash::FormatStackFrame(i, st.frames[i], frame, sizeof frame));

    crash::ReportWriter w;
    if (w.Open(g_reportPath, true)) {
        char line[2048];
        w.Line(kAssertHead);
        // snprintf cuts an overlong condition or file name to the buffer and still terminates it.
        std::snprintf(line, sizeof line, "Assertion failed: %s in file %s, Line: %i", a.condition.ToChar(),
                      a.file.ToChar(), a.line);
        w.Line(line);
        std::snprintf(line, sizeof line, "Reason: %s", a.reason.ToChar());
        w.Line(line);
        WriteInfosAndModules(w);
        w.Line("CALLSTACK:");
        for (int i = 0; i < st.count; ++i)
            w.Line(crash::FormatStackFrame(i, st.frames[i], frame, sizeof frame));
        w.Line();
        w.Close();
    }
    return 1;
}

// Used when no assertion function is set: logs the failure and each info line as warnings, then
// shows a message box. Returning lets ASSERT_FAIL finish the shutdown.
void DefaultAssertReport(const ASSERT_FAIL_INFO& a, const EXCEPTION_INFO& info) {
    zSTRING text = "ASSERTION failed: " + a.condition + " in file " + a.file + ", Line: " + zSTRING(a.line);
    if (!a.reason.IsEmpty()) text += ", Reason: " + a.reason;
    zerr.Warning(text);
    zerr.Warning("Call stack: ");
    for (int i = 0; i < info.numLines; ++i)
        zerr.Warning(zSTRING(info.lines[i]));
    win32::MessageBox(text.ToStdString(), "Application Error - An Assertion Failed",
                      win32::MB_OK | win32::MB_ICONERROR);
}

} // namespace

void zCExceptionHandler::SetIsActive(int on) {
    if (on) {
        // Done before the filter is installed, because building the path allocates and queries the
        // file system, which a signal handler should not do.
        DefaultReportDirectory();
        crash::SetCrashHandlerFilter(UnhandledExceptionFilter);
    } else {
        crash::SetCrashHandlerFilter(nullptr);
    }
    g_active = on != 0;
}

int zCExceptionHandler::GetIsActive() {
    return g_active ? 1 : 0;
}

void zCExceptionHandler::AddUnhandledExceptionReleaseCallback(zTExceptionReleaseCallback callback) {
    if (!callback) return;
    for (int i = 0; i < g_numRelease; ++i)
        if (g_release[i] == callback) return;
    if (g_numRelease >= kMaxReleaseCallbacks) {
        zerr.Fault("B: EXC: too many release callbacks; one is not kept");
        return;
    }
    g_release[g_numRelease++] = callback;
}

void zCExceptionHandler::RemoveUnhandledExceptionReleaseCallback(zTExceptionReleaseCallback callback) {
    for (int i = 0; i < g_numRelease; ++i)
        if (g_release[i] == callback) {
            // Closes the gap by shifting instead of swapping in the last entry, so the order of
            // registration, and with it the reverse order of the walk, is kept.
            for (int k = i; k + 1 < g_numRelease; ++k)
                g_release[k] = g_release[k + 1];
            --g_numRelease;
            return;
        }
}

void zCExceptionHandler::AddUnhandledExceptionInfoCallback(zTExceptionInfoCallback callback) {
    if (!callback) return;
    for (int i = 0; i < g_numInfo; ++i)
        if (g_info[i] == callback) return;
    if (g_numInfo >= kMaxInfoCallbacks) {
        zerr.Fault("B: EXC: too many information callbacks; one is not kept");
        return;
    }
    g_info[g_numInfo++] = callback;
}

void zCExceptionHandler::WalkReleaseCallbacks() {
    if (g_releaseKeys) g_releaseKeys();
    // take each one off before calling it: a walk that a fault interrupts is not repeated
    while (g_numRelease > 0) {
        // With three entries the calls go to index 2, 1 and 0. The count drops before each call,
        // so a fault in the callback at index 1 leaves just index 0 listed.
        zTExceptionReleaseCallback cb = g_release[--g_numRelease];
        cb();
    }
}

void zCExceptionHandler::SetReleaseKeysFunc(void (*func)()) {
    g_releaseKeys = func;
}

void zCExceptionHandler::SetReportDirectory(const zSTRING& hostDir) {
    std::filesystem::path dir(hostDir.ToStdString());
    std::error_code ec;
    // A rejected directory leaves the current path as it was.
    if (hostDir.IsEmpty() || dir == dir.root_path()) return; // never at a root
    std::string path = (dir / (std::string(crash::ProgramName()) + ".RPT")).string();
    CopyCut(g_reportPath, sizeof g_reportPath, path.c_str());
}

zSTRING zCExceptionHandler::GetReportFileName() {
    // Settles the default path if needed, so the name returned is the one a report would use.
    DefaultReportDirectory();
    return zSTRING(g_reportPath);
}

void zCExceptionHandler::SetCrashReportFunc(zTExceptionReportFunc func) {
    g_crashReport = func;
}

void zCExceptionHandler::SetAssertReportFunc(zTAssertReportFunc func) {
    g_assertReport = func;
}

void zCExceptionHandler::SetReportGuardFunc(zTReportGuardFunc func) {
    g_reportGuard = func;
}

// Must stay a real call: inlined, the return address would belong to a function further out, and
// ReportFilter would cut the stack at the wrong frame.
[[gnu::noinline]] int zCExceptionHandler::AssertExceptionFilter(const ASSERT_FAIL_INFO& assertInfo,
                                                                EXCEPTION_INFO& info) {
    return ReportFilter(assertInfo, info, __builtin_return_address(0));
}

[[gnu::noinline]] int zCExceptionHandler::BoundsExceptionFilter(const ASSERT_FAIL_INFO& assertInfo,
                                                                EXCEPTION_INFO& info) {
    return ReportFilter(assertInfo, info, __builtin_return_address(0));
}

void ASSERT_FAIL(const char* condition, const char* file, int line, const zSTRING& reason) {
    // An installed guard replaces the one-report flag entirely and decides alone who may go on.
    if (zCExceptionHandler::zTReportGuardFunc guard = g_reportGuard.load()) {
        if (!guard(condition ? condition : "", file ? file : "", line)) return;
    } else {
        bool expected = false;
        // The exchange succeeds for a single caller. Any other thread, or an assertion failing
        // inside the report itself, finds the flag set and returns.
        if (!g_assertBusy.compare_exchange_strong(expected, true)) return;
    }
    ASSERT_FAIL_INFO a;
    a.headline = "Assertion Failed";
    a.condition = condition ? condition : "";
    a.file = file ? file : "";
    a.line = line;
    a.reason = reason;
    // the report itself must not end in the crash handler
    int wasActive = zCExceptionHandler::GetIsActive();
    if (wasActive) zCExceptionHandler::SetIsActive(0);
    // Static for its size, as in the crash filter; the guard or flag above keeps a second report
    // from using it at the same time.
    static EXCEPTION_INFO info;
    zCExceptionHandler::AssertExceptionFilter(a, info);
    if (wasActive) zCExceptionHandler::SetIsActive(1);
    if (g_assertReport)
        g_assertReport(a, info);
    else
        DefaultAssertReport(a, info);
    // Reached only if the report function returns; one that ends the process itself must do this
    // clean-up on its own.
    zCExceptionHandler::WalkReleaseCallbacks();
    // _Exit runs no destructors or atexit functions and need not flush open streams, so buffered
    // output such as log lines is written out first.
    std::fflush(nullptr);
    std::_Exit(0);
}

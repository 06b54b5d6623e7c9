// The crash, assertion and bounds-failure reports.
#include "engine/window/zWin32_Report.h"

#include "engine/window/zVideo_Win32.h"
#include "engine/window/zWin32.h"
#include "engine/window/zWin32_Dialogs.h"
#include "engine/base/zError.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/module.h"

#include <cerrno>
#include <cstdarg>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Turns crashes, failed assertions and failed bounds checks into log lines, clipboard text and a
// dialog, then ends the process. A crash takes two steps: CrashReport, inside the signal handler,
// writes a text file and starts the helper program; winReadCrashFile parses that format and
// winRunCrashDialog shows the result. Assertions and bounds failures are reported within the
// process through ShowReportAndEnd. The handler works from fixed buffers, which
// winInstallFailureReports and winRefreshCrashState must have filled beforehand. Writer and reader
// share one list of keys and have to change together.
const char kExcHead[] = "======================================= UNHANDLED EXCEPTION OCCURED "
                        "======================================================";
const char kExcInfosLog[] = "============================================== CRASH INFOS: "
                            "==============================================================";
const char kExcInfosClip[] = "======================================= CRASH INFOS: "
                             "=====================================================================";
const char kExcCallstack[] = "=============================================== CALLSTACK : "
                             "==============================================================";

// Fixed storage the signal handler reads: nothing is allocated there.
char g_helper[4096] = "";
// Usable before winInstallFailureReports has run, which replaces it with TMPDIR when that is set
// and not empty.
char g_tmpDir[1024] = "/tmp";
char g_logPath[4096] = "";
// Copies of the logger's settings, refreshed by winRefreshCrashState, so that the signal handler
// need not call into the logger.
bool g_logSpy = false;
int g_logLevel = -1;

// Copies at most size - 1 characters and ends dst with a zero, so an overlong text is cut; a null
// src gives an empty string. size must be at least 1. It makes no library call, which lets the
// signal handler use it.
void CopyCut(char* dst, std::size_t size, const char* src) {
    std::size_t i = 0;
    for (; src && src[i] && i + 1 < size; ++i)
        dst[i] = src[i];
    dst[i] = 0;
}

// Formats through a buffer of 1024 bytes, so results are cut after 1023 characters. The attribute
// lets the compiler check the arguments against the format.
zSTRING Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
zSTRING Fmt(const char* format, ...) {
    char buf[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return zSTRING(buf);
}

// ---- the handler's writer (async-signal-safe) ----

struct SafeOut {
    int fd;
    void Raw(const char* s, std::size_t n) { crash::WriteAll(fd, s, n); }
    // A value on one line: line breaks and tabs become blanks.
    void Text(const char* s) {
        // Characters gather here and go out in blocks of 256, so a text of any length needs no
        // allocation. A null text writes nothing.
        char buf[256];
        std::size_t n = 0;
        for (; s && *s; ++s) {
            char c = *s;
            buf[n++] = (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
            if (n == sizeof buf) {
                Raw(buf, n);
                n = 0;
            }
        }
        Raw(buf, n);
    }
    // One record of the crash file: key, tab, value, newline. Text turns tabs and line breaks into
    // blanks, so a value cannot break the record, and the reader may split at the first tab.
    void Key(const char* key, const char* value) {
        Text(key);
        Raw("\t", 1);
        Text(value);
        Raw("\n", 1);
    }
    void Hex(const char* key, std::uint64_t v) {
        char buf[24];
        int n = 0;
        // 64 bits make at most 16 hex digits. They come out lowest first and are reversed below;
        // 0x1F gives F, then 1, and is written as 1F. The do loop makes zero come out as one
        // digit.
        char digits[16];
        do {
            digits[n++] = "0123456789ABCDEF"[v & 0xF];
            v >>= 4;
        } while (v);
        int k = 0;
        while (n > 0)
            buf[k++] = digits[--n];
        buf[k] = 0;
        Key(key, buf);
    }
    void Dec(const char* key, long long v) {
        char buf[24];
        char digits[24];
        int n = 0, k = 0;
        const bool neg = v < 0;
        // The sign is removed in unsigned arithmetic, because the most negative value has no
        // positive counterpart in long long. For -5 the subtraction yields 5.
        unsigned long long u =
            neg ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        do {
            digits[n++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u);
        if (neg) buf[k++] = '-';
        while (n > 0)
            buf[k++] = digits[--n];
        buf[k] = 0;
        Key(key, buf);
    }
};

// Appends v in decimal to the text already in dst, which must be zero-terminated. If the room runs
// out, the last digits are dropped and the terminator is kept.
void AppendDec(char* dst, std::size_t size, unsigned long v) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    std::size_t len = std::strlen(dst);
    while (n > 0 && len + 1 < size)
        dst[len++] = digits[--n];
    dst[len] = 0;
}

// Runs inside the signal handler: hands the fault to the helper program and waits for it.
void CrashReport(EXCEPTION_INFO& info) {
    char path[1200];
    // The directory takes at most 1023 of the 1200 bytes, so the name and the process id still fit
    // behind it. The id keeps the files of two crashing processes apart.
    CopyCut(path, sizeof path, g_tmpDir);
    const std::size_t base = std::strlen(path);
    CopyCut(path + base, sizeof path - base, "/korvad-crash-");
    AppendDec(path, sizeof path, crash::GetProcessId());
    const int fd = crash::CreateHandOverFile(path);
    crash::CrashRegisters regs;
    const bool haveRegs = crash::GetRegisters(static_cast<const crash::CrashContext*>(info.context), regs);
    if (fd >= 0) {
        SafeOut o{fd};
        o.Raw("KORVADCRASH1\n", 13);
        o.Key("cmdline", sysCommandLine.ToChar());
        o.Key("logpath", g_logPath);
        o.Dec("spy", g_logSpy ? 1 : 0);
        o.Dec("level", g_logLevel);
        o.Dec("signal", info.signal);
        // Without registers these records are missing altogether, and winReadCrashFile then keeps
        // its starting values for them.
        if (haveRegs) {
            o.Dec("code", regs.code);
            o.Dec("write", regs.accessWrite);
            o.Dec("stackoverflow", regs.stackOverflow ? 1 : 0);
            o.Hex("access", regs.accessAddress);
            const std::uint64_t r[] = {regs.rax, regs.rbx, regs.rcx, regs.rdx, regs.rsi,
                                       regs.rdi, regs.rbp, regs.rsp, regs.rip, regs.cs,
                                       regs.ds,  regs.es,  regs.fs,  regs.gs,  regs.ss};
            const char* names[] = {"rax", "rbx", "rcx", "rdx", "rsi", "rdi", "rbp", "rsp",
                                   "rip", "cs",  "ds",  "es",  "fs",  "gs",  "ss"};
            for (int i = 0; i < 15; ++i)
                o.Hex(names[i], r[i]);
        }
        // The limit of 200 is the same one the reader enforces; a longer list would make it refuse
        // the file.
        for (int i = 0; i < info.numLines && i < 200; ++i)
            o.Key("line", info.lines[i]);
        // Marks the file as complete. The reader rejects a file without this line, so a write that
        // broke off is not mistaken for a whole report.
        o.Raw("end\n", 4);
        crash::CloseFile(fd);
    }
    char* const argv[] = {g_helper, path, nullptr};
    // If there is no file, no helper path or no successful run, a line on standard error is all
    // that is left to give.
    if (fd < 0 || !g_helper[0] || !crash::RunAndWait(g_helper, argv)) {
        const char msg[] = "korvad: the crash dialog could not be shown\n";
        crash::WriteAll(2, msg, sizeof msg - 1);
    }
    // Removed only after RunAndWait, since the helper gets nothing but this path and must still
    // find the file.
    crash::RemoveFile(path);
    crash::ExitNow(zEXIT_CRASH);
}

// Returns true when sysClaimExiting grants the claim to end the process. Otherwise a report is
// already under way, and this failure leaves just a trace line.
bool ReportGuard(const char* condition, const char* file, int line) {
    if (sysClaimExiting()) return true;
    TRACE("WIN: Warning! ASSERT(%s) Failed in %s (line %u)", condition, file, static_cast<unsigned>(line));
    return false;
}

// Serves the assertion and the bounds dialog alike, whose templates carry the same control ids. It
// keeps references to the failure and the stack, so both must live until the modal dialog has
// ended.
class AssertHandler : public zCWinDialogHandler {
public:
    AssertHandler(const ASSERT_FAIL_INFO& a, const EXCEPTION_INFO& info) : m_a(a), m_info(info) {}
    void OnInit(win32::Dialog& d) override {
        d.SetItemText(IDC_ASSERT_CONDITION, m_a.condition.ToStdString());
        d.SetItemText(IDC_ASSERT_FILE,
                      Fmt("%s (line %u)", m_a.file.ToChar(), static_cast<unsigned>(m_a.line)).ToStdString());
        d.SetItemText(IDC_ASSERT_REASON, m_a.reason.ToStdString());
        // The empty field stays, but a label with nothing beside it is hidden.
        if (m_a.reason.IsEmpty()) d.ShowItem(IDC_ASSERT_REASON_LABEL, false);
        d.SetItemText(IDC_CALLSTACK, winCallStackText(m_info, true).ToStdString());
        d.SetItemText(IDC_ASSERT_BAR, m_a.headline.ToStdString());
        zCWinDialogHandler::OnInit(d);
        // Earlier hide calls may have pushed the display counter well below zero, so one call
        // might not be enough; the loop goes on until the counter is at least 1.
        while (winCursorShowState < 1)
            winCursorShowState = win32::ShowCursor(true);
    }
    void OnCommand(win32::Dialog& d, int id) override {
        if (id == IDC_END_TASK) d.End(0);
        if (id == IDC_DEBUG) win32::DebugBreak();
    }
    void OnClose(win32::Dialog& d) override { d.End(0); }

private:
    const ASSERT_FAIL_INFO& m_a;
    const EXCEPTION_INFO& m_info;
};

// The display is closed and the main window hidden before the dialog opens, so that neither can
// cover it. Whatever has to be logged must be logged before this call, as it does not return.
[[noreturn]] void ShowReportAndEnd(const ASSERT_FAIL_INFO& a, const EXCEPTION_INFO& info, bool bounds) {
    vidCloseDisplay(0);
    if (hWndApp) win32::ShowAppWindow(hWndApp, win32::WindowShow::Hide);
    AssertHandler h(a, info);
    win32::RunModalDialog(winAssertTemplate(bounds), h);
    libExit();
    // _Exit runs no exit handlers or static destructors and need not write out buffered streams,
    // so they are flushed by hand first.
    std::fflush(nullptr);
    std::_Exit(zEXIT_REPORT);
}

void AssertReport(const ASSERT_FAIL_INFO& a, const EXCEPTION_INFO& info) {
    AssertSpyInfo(a, info);
    ShowReportAndEnd(a, info, false);
}

void PutOnClipboard(const std::vector<zSTRING>& lines) {
    std::string text;
    for (const zSTRING& l : lines) {
        text += l.ToStdString();
        text += "\r\n";
    }
    win32::SetClipboardText(text);
}

// Sends the same lines to the log and to the clipboard, where they replace the previous contents.
void SpyInfo(const ASSERT_FAIL_INFO& a, const EXCEPTION_INFO& info, bool bounds) {
    std::vector<zSTRING> lines = winAssertLogLines(a, info, bounds);
    for (const zSTRING& l : lines)
        zerr.Warning(l);
    PutOnClipboard(lines);
}

} // namespace

// Prepares everything the signal handler will read and only then registers the report functions,
// so a crash right after registration finds its paths in place.
void winInstallFailureReports(const zSTRING&) {
    // A path given earlier through winSetCrashDialogProgram is kept. Otherwise the helper is
    // looked for beside the running program: /opt/game/run leads to /opt/game/korvad_crashdlg.
    if (!g_helper[0]) {
        const std::string self = win32::GetModuleFileName(4095);
        const std::size_t slash = self.rfind('/');
        if (slash != std::string::npos) {
            std::string p = self.substr(0, slash + 1) + "korvad_crashdlg";
            CopyCut(g_helper, sizeof g_helper, p.c_str());
        }
    }
    const char* tmp = std::getenv("TMPDIR");
    CopyCut(g_tmpDir, sizeof g_tmpDir, tmp && *tmp ? tmp : "/tmp");
    winRefreshCrashState();
    zCExceptionHandler::SetCrashReportFunc(CrashReport);
    zCExceptionHandler::SetAssertReportFunc(AssertReport);
    zCExceptionHandler::SetReportGuardFunc(ReportGuard);
}

void winSetCrashDialogProgram(const char* path) {
    CopyCut(g_helper, sizeof g_helper, path ? path : "");
}

// Called at installation and on each completed sysEvent, so a crash is reported with the log file
// and level of the latest turn.
void winRefreshCrashState() {
    const zSTRING name = zerr.GetLogFileName();
    // The path is rewritten only when it has changed, which keeps short the time in which a crash
    // could meet a half-copied name.
    if (std::strcmp(name.ToChar(), g_logPath) != 0) CopyCut(g_logPath, sizeof g_logPath, name.ToChar());
    g_logSpy = zerr.SearchForSpy();
    g_logLevel = zerr.GetFilterLevel();
}

// Reports a value outside its range and ends the process, unless another report has claimed the
// ending. For index 12 and limits 0 and 9 the check reads: Variable index (12) not in bounds [0,
// 9].
void BOUNDS_FAIL(const char* name, int value, int lower, int upper, const char* file, int line,
                 const zSTRING& reason) {
    const zSTRING check =
        Fmt("Variable %s (%d) not in bounds [%d, %d]", name ? name : "", value, lower, upper);
    // A false claim means the process is already ending through another failure. The caller then
    // gets control back and goes on with the value that is out of bounds.
    if (!sysClaimExiting()) {
        TRACE("WIN: Warning! Bounds failed; %s", check.ToChar());
        return;
    }
    if (sysGotDebugger()) win32::DebugBreak();
    ASSERT_FAIL_INFO a;
    a.headline = "Bounds Violation";
    a.condition = check;
    a.file = file ? file : "";
    a.line = line;
    a.reason = reason;
    // The crash handler is off while the filter fills in the record, and is switched on again only
    // if it was on before.
    const int wasActive = zCExceptionHandler::GetIsActive();
    if (wasActive) zCExceptionHandler::SetIsActive(0);
    // Static, because it holds the text of 200 or more stack lines and would otherwise take that
    // room from the failing thread's stack.
    static EXCEPTION_INFO info;
    zCExceptionHandler::BoundsExceptionFilter(a, info);
    if (wasActive) zCExceptionHandler::SetIsActive(1);
    BoundsSpyInfo(a, info);
    ShowReportAndEnd(a, info, true);
}

// Builds the headline, a heading and the stack lines as they stand. A failure reads like:
// ASSERTION failed: n > 0 in file a.cpp, Line: 12, with the reason added only if there is one.
std::vector<zSTRING> winAssertLogLines(const ASSERT_FAIL_INFO& a, const EXCEPTION_INFO& info, bool bounds) {
    std::vector<zSTRING> lines;
    zSTRING head = zSTRING(bounds ? "Boundary check failed: " : "ASSERTION failed: ") + a.condition +
                   " in file " + a.file + ", Line: " + zSTRING(a.line);
    if (!a.reason.IsEmpty()) head += ", Reason: " + a.reason;
    lines.push_back(head);
    lines.push_back("Call stack: ");
    for (int i = 0; i < info.numLines; ++i)
        lines.push_back(zSTRING(info.lines[i]));
    return lines;
}

void AssertSpyInfo(const ASSERT_FAIL_INFO& a, const EXCEPTION_INFO& info) {
    SpyInfo(a, info, false);
}

void BoundsSpyInfo(const ASSERT_FAIL_INFO& a, const EXCEPTION_INFO& info) {
    SpyInfo(a, info, true);
}

// Lays the crash out for the log, one entry per line, with the same rule at the top and the
// bottom. The stack lines are copied unchanged except for the START marker.
std::vector<zSTRING> winExcLogLines(const EXCEPTION_INFO& info) {
    std::vector<zSTRING> lines{kExcHead, kExcInfosLog};
    for (int i = 0; i < info.numLines; ++i) {
        // The marker line itself is not printed. In its place come the command line and the call
        // stack heading, so what stood before it appears under the crash infos and the rest under
        // the call stack.
        if (std::strstr(info.lines[i], "START")) {
            lines.push_back("Startup Options:");
            lines.push_back(sysCommandLine + "\r\n");
            lines.push_back(kExcCallstack);
        } else {
            lines.push_back(zSTRING(info.lines[i]));
        }
    }
    lines.push_back(kExcHead);
    return lines;
}

// The same content as winExcLogLines as one text with CR LF line ends, but with its own heading,
// the command line on the line of its label and no closing rule.
zSTRING winExcClipboardText(const EXCEPTION_INFO& info) {
    std::string t = std::string(kExcHead) + "\r\n" + kExcInfosClip + "\r\n";
    for (int i = 0; i < info.numLines; ++i) {
        if (std::strstr(info.lines[i], "START"))
            t += "Startup Options:" + sysCommandLine.ToStdString() + "\r\n" + kExcCallstack + "\r\n";
        else
            t += std::string(info.lines[i]) + "\r\n";
    }
    return zSTRING(t.c_str());
}

void ExcSpyInfo(const EXCEPTION_INFO& info) {
    for (const zSTRING& l : winExcLogLines(info))
        zerr.Warning(l);
    win32::SetClipboardText(winExcClipboardText(info).ToStdString());
}

// Translates the signal, its code and the registers into the dialog's texts. It reads nothing but
// its argument, so it works equally on registers taken from a crash file.
zTCrashFields winDescribeCrash(const crash::CrashRegisters& r) {
    zTCrashFields f;
    const char* text = "";
    bool access = false;
    switch (r.signal) {
    case SIGTRAP:
        f.shortName = "Breakpoint";
        text = "caused a Breakpoint Exception";
        break;
    case SIGSEGV:
        if (r.stackOverflow) {
            f.shortName = "Stack Overflow";
            text = "caused a Stack Overflow";
        } else {
            f.shortName = "Access Violation";
            text = "caused an access violation";
            // Only a plain access violation gets the second half of the description; for a stack
            // overflow the accessed address is left out.
            access = true;
        }
        break;
    case SIGBUS:
        f.shortName = "Page Fault";
        text = "caused a Page Fault";
        break;
    case SIGILL:
        if (r.code == ILL_PRVOPC) {
            f.shortName = "Private Instruction";
            text = "attempted to execute a Priviledged Instruction";
        } else {
            f.shortName = "Illegal Opcode";
            text = "attempted to execute an Illegal Instruction";
        }
        break;
    case SIGFPE:
        if (r.code == FPE_FLTDIV) {
            f.shortName = "Divide by Zero";
            text = "performed a floating-point Divide by Zero";
        } else if (r.code == FPE_INTDIV) {
            f.shortName = "Divide by Zero";
            text = "performed a Divide by Zero";
        }
        break;
    default:
        break;
    }
    // Addresses are padded to at least eight hex digits, so 0x4010 appears as 00004010h, while
    // longer ones are printed in full.
    f.description =
        Fmt("%s has ", APP_NAME) + text + Fmt(" at address %08llXh", static_cast<unsigned long long>(r.rip));
    if (access)
        f.description +=
            Fmt(" by attempting to %s address %08llXh", r.accessWrite == 1 ? "\"write\" to" : "\"read\" from",
                static_cast<unsigned long long>(r.accessAddress));
    f.description += ".";
    // One register per line in the order RAX, RBX, RCX, RDX, RSI, RDI, RBP. The labels in
    // winCrashTemplate are a separate text in the same order, so a change here needs the same
    // change there.
    f.registers =
        Fmt("%llXh\n%llXh\n%llXh\n%llXh\n%llXh\n%llXh\n%llXh", static_cast<unsigned long long>(r.rax),
            static_cast<unsigned long long>(r.rbx), static_cast<unsigned long long>(r.rcx),
            static_cast<unsigned long long>(r.rdx), static_cast<unsigned long long>(r.rsi),
            static_cast<unsigned long long>(r.rdi), static_cast<unsigned long long>(r.rbp));
    f.segments = Fmt("%04Xh\n%04Xh\n%04Xh\n%04Xh", r.ds, r.es, r.fs, r.gs);
    // The lines pair CS with RIP, SS with RSP and SS with RBP, as the labels in the template do.
    f.positions =
        Fmt("%04Xh:%016llXh\n%04Xh:%016llXh\n%04Xh:%016llXh", r.cs, static_cast<unsigned long long>(r.rip),
            r.ss, static_cast<unsigned long long>(r.rsp), r.ss, static_cast<unsigned long long>(r.rbp));
    return f;
}

zSTRING winRewriteStackLine(const zSTRING& line) {
    const std::string s = line.ToStdString();
    std::vector<std::string> parts;
    std::size_t from = 0;
    auto trim = [](std::string t) {
        while (!t.empty() && t.front() == ' ')
            t.erase(0, 1);
        while (!t.empty() && t.back() == ' ')
            t.pop_back();
        return t;
    };
    // Splits at each comma and trims blanks. Even an empty line yields one part, so parts[0] below
    // exists in every case.
    while (true) {
        std::size_t c = s.find(',', from);
        parts.push_back(trim(s.substr(from, c == std::string::npos ? std::string::npos : c - from)));
        if (c == std::string::npos) break;
        from = c + 1;
    }
    const std::string function = parts.size() > 1 ? parts[1] : std::string();
    const std::string lead = function.empty() ? std::string() : function + ", ";
    if (s.rfind("line") != std::string::npos && parts.size() >= 3) {
        // The file is the part before the last, with the line number behind it. Its directory is
        // cut at the last backslash or, if there is none, at the last slash.
        std::string file = parts[parts.size() - 2];
        std::size_t bs = file.rfind('\\');
        if (bs == std::string::npos) bs = file.rfind('/');
        if (bs != std::string::npos) file = file.substr(bs + 1);
        if (!file.empty()) return zSTRING((function + ", file:" + file).c_str());
    }
    std::string module = parts[0];
    // Drops a leading number in brackets: "(3) game.exe" becomes "game.exe".
    std::size_t paren = module.find(')');
    if (paren != std::string::npos) module = trim(module.substr(paren + 1));
    return zSTRING((lead + (function.empty() ? "" : "module: ") + module).c_str());
}

// Returns the lines after the first one that contains START, each ended by CR LF. Without such a
// line the result is empty. With rewrite set they pass through winRewriteStackLine, as the
// assertion dialog asks; the crash dialog shows them in full.
zSTRING winCallStackText(const EXCEPTION_INFO& info, bool rewrite) {
    // any length: the text is a string, never a fixed buffer
    std::string t;
    bool after = false;
    for (int i = 0; i < info.numLines; ++i) {
        // The marker line only switches the copying on; it is skipped itself.
        if (!after) {
            after = std::strstr(info.lines[i], "START") != nullptr;
            continue;
        }
        t += rewrite ? winRewriteStackLine(zSTRING(info.lines[i])).ToStdString() : std::string(info.lines[i]);
        t += "\r\n";
    }
    return zSTRING(t.c_str());
}

namespace {

// Fills the crash dialog from the stack lines and registers, which it holds by reference;
// winRunCrashDialog keeps them alive for as long as the dialog runs.
class CrashHandler : public zCWinDialogHandler {
public:
    CrashHandler(const EXCEPTION_INFO& info, const crash::CrashRegisters& regs)
        : m_info(info), m_regs(regs) {}
    void OnInit(win32::Dialog& d) override {
        const zTCrashFields f = winDescribeCrash(m_regs);
        d.SetItemText(IDC_EXC_REGISTERS, f.registers.ToStdString());
        d.SetItemText(IDC_EXC_SEGMENTS, f.segments.ToStdString());
        d.SetItemText(IDC_EXC_POSITIONS, f.positions.ToStdString());
        d.SetItemText(IDC_EXC_DESCRIPTION, f.description.ToStdString());
        TRACE("WIN: %s", f.description.ToChar());
        d.SetItemText(IDC_CALLSTACK, winCallStackText(m_info, false).ToStdString());
        d.SetTitle(("Application Error - " + f.shortName).ToStdString());
        d.SetItemText(IDC_EXC_BAR, f.shortName.ToStdString());
        zCWinDialogHandler::OnInit(d);
        // The report goes to the log and the clipboard while the dialog is being set up, so the
        // note in the dialog about the clipboard holds whichever way the user closes it.
        ExcSpyInfo(m_info);
    }
    void OnCommand(win32::Dialog& d, int id) override {
        if (id == IDC_END_TASK) d.End(0);
    }
    // Closing the window ends the dialog with 1, while the End Task button ends it with 0.
    void OnClose(win32::Dialog& d) override { d.End(1); }

private:
    const EXCEPTION_INFO& m_info;
    const crash::CrashRegisters& m_regs;
};

// Accepts 1 to 16 digits, which is what 64 bits can hold, so the sum cannot overflow. Only capital
// letters pass, as SafeOut::Hex writes them; "1F" gives 1 * 16 + 15 = 31.
bool ParseHex(const std::string& v, std::uint64_t& out) {
    if (v.empty() || v.size() > 16) return false;
    out = 0;
    for (char c : v) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return false;
        out = out * 16 + static_cast<std::uint64_t>(d);
    }
    return true;
}

// At most 12 characters are taken, far within long long, so strtoll cannot overflow. The whole
// text must be used up: "12x" is refused.
bool ParseDec(const std::string& v, long long& out) {
    if (v.empty() || v.size() > 12) return false;
    char* end = nullptr;
    out = std::strtoll(v.c_str(), &end, 10);
    return end && *end == 0;
}

} // namespace

int winRunCrashDialog(const EXCEPTION_INFO& info, const crash::CrashRegisters& regs) {
    CrashHandler h(info, regs);
    return static_cast<int>(win32::RunModalDialog(winCrashTemplate(), h));
}

// Reads the text CrashReport writes, strictly: the first deviation sets error and returns false.
// Fields read up to then keep their values, so the results count only on true. cmdLine and logPath
// are not cleared, and stay as passed in if their lines are missing.
bool winReadCrashFile(const std::string& text, EXCEPTION_INFO& info, crash::CrashRegisters& regs,
                      std::string& cmdLine, std::string& logPath, bool& spy, int& level, std::string& error) {
    std::memset(&regs, 0, sizeof regs);
    // Neither 0 nor 1 until a write record arrives. winDescribeCrash speaks of a write only for 1.
    regs.accessWrite = -1;
    info.numLines = 0;
    info.signal = 0;
    info.context = nullptr;
    spy = false;
    level = -1;
    // The 13 characters are the 12 of the mark and its newline, which is why reading starts at
    // position 13.
    if (text.compare(0, 13, "KORVADCRASH1\n") != 0) {
        error = "not a crash file";
        return false;
    }
    std::size_t pos = 13;
    bool ended = false;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        // Each record ends with a newline, so a last line without one means that the writing broke
        // off in the middle.
        if (nl == std::string::npos) {
            error = "cut short";
            return false;
        }
        const std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        // Anything behind the end line is ignored.
        if (line == "end") {
            ended = true;
            break;
        }
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            error = "a line without a value";
            return false;
        }
        const std::string key = line.substr(0, tab), value = line.substr(tab + 1);
        long long d = 0;
        std::uint64_t h = 0;
        // Maps the hexadecimal keys to their targets. Each entry sets exactly one of the two
        // pointers, and u16 also marks the segment registers for the range check.
        struct {
            const char* name;
            std::uint64_t* u64;
            std::uint16_t* u16;
        } regKeys[] = {{"rax", &regs.rax, nullptr}, {"rbx", &regs.rbx, nullptr},
                       {"rcx", &regs.rcx, nullptr}, {"rdx", &regs.rdx, nullptr},
                       {"rsi", &regs.rsi, nullptr}, {"rdi", &regs.rdi, nullptr},
                       {"rbp", &regs.rbp, nullptr}, {"rsp", &regs.rsp, nullptr},
                       {"rip", &regs.rip, nullptr}, {"access", &regs.accessAddress, nullptr},
                       {"cs", nullptr, &regs.cs},   {"ds", nullptr, &regs.ds},
                       {"es", nullptr, &regs.es},   {"fs", nullptr, &regs.fs},
                       {"gs", nullptr, &regs.gs},   {"ss", nullptr, &regs.ss}};
        bool known = false;
        for (const auto& r : regKeys)
            if (key == r.name) {
                // A segment register above FFFF is refused rather than cut to its low 16 bits,
                // which would show a wrong value as a good one.
                if (!ParseHex(value, h) || (r.u16 && h > 0xFFFF)) {
                    error = "a bad value for " + key;
                    return false;
                }
                if (r.u64) *r.u64 = h;
                if (r.u16) *r.u16 = static_cast<std::uint16_t>(h);
                known = true;
            }
        if (known) continue;
        if (key == "cmdline") {
            cmdLine = value;
        } else if (key == "logpath") {
            logPath = value;
        } else if (key == "line") {
            // Checked before the store, so the 200th line is still taken and the 201st fails the
            // file without touching the array.
            if (info.numLines >= 200) {
                error = "more than 200 lines";
                return false;
            }
            // A line longer than its slot is cut, not refused.
            CopyCut(info.lines[info.numLines++], sizeof info.lines[0], value.c_str());
        } else if (key == "spy" || key == "level" || key == "signal" || key == "code" || key == "write" ||
                   key == "stackoverflow") {
            if (!ParseDec(value, d)) {
                error = "a bad value for " + key;
                return false;
            }
            if (key == "spy") spy = d != 0;
            if (key == "level") level = static_cast<int>(d);
            // The signal goes to both structures: info carries it with the stack, and
            // winDescribeCrash picks its wording by the copy in regs.
            if (key == "signal") info.signal = regs.signal = static_cast<int>(d);
            if (key == "code") regs.code = static_cast<int>(d);
            if (key == "write") regs.accessWrite = static_cast<int>(d);
            if (key == "stackoverflow") regs.stackOverflow = d != 0;
        } else {
            // Unknown keys fail the whole file, so a record added to CrashReport must be added
            // here too.
            error = "an unknown key " + key;
            return false;
        }
    }
    if (!ended) {
        error = "no end line";
        return false;
    }
    return true;
}

// ---- templates -------------------------------------------------------------------------------

namespace {

using win32::ControlKind;

// The four numbers are the left, top, right and bottom edges, not a width and height. Controls
// with id 0 are fixed texts that the handlers do not address.
win32::DialogControl Ctl(int id, ControlKind kind, const char* text, int l, int t, int r, int b,
                         bool right = false, bool def = false) {
    win32::DialogControl c;
    c.id = id;
    c.kind = kind;
    c.text = text;
    c.rect = RECT{l, t, r, b};
    c.rightAlign = right;
    c.isDefault = def;
    return c;
}

const char kNote[] =
    "An error description has been copied to the clipboard.\nPlease use the error.txt form to mail "
    "the error to support@korvad.example.";

} // namespace

// The layout of the crash dialog; fields with an empty text are filled by CrashHandler::OnInit
// through their ids.
win32::DialogTemplate winCrashTemplate() {
    win32::DialogTemplate t;
    t.title = "Application Error";
    t.width = 420;
    t.height = 336;
    auto& c = t.controls;
    c.push_back(Ctl(IDC_EXC_BAR, ControlKind::Bar, "", 0, 0, 420, 30));
    c.push_back(Ctl(IDC_EXC_DESCRIPTION, ControlKind::Label, "", 10, 38, 410, 80));
    // The seven labels are one text set beside the seven lines of the register field, so both must
    // keep the same number and order of lines.
    c.push_back(
        Ctl(0, ControlKind::Label, "RAX =\nRBX =\nRCX =\nRDX =\nRSI =\nRDI =\nRBP =", 10, 88, 46, 160));
    c.push_back(Ctl(IDC_EXC_REGISTERS, ControlKind::Field, "", 48, 86, 170, 162, true));
    c.push_back(Ctl(0, ControlKind::Label, "DS =\nES =\nFS =\nGS =", 178, 88, 208, 130));
    c.push_back(Ctl(IDC_EXC_SEGMENTS, ControlKind::Field, "", 210, 86, 250, 132, true));
    c.push_back(Ctl(0, ControlKind::Label, "CS:RIP =\nSS:RSP =\nSS:RBP =", 178, 140, 228, 170));
    c.push_back(Ctl(IDC_EXC_POSITIONS, ControlKind::Field, "", 230, 138, 414, 174, true));
    c.push_back(Ctl(0, ControlKind::Label, "Call Stack", 10, 178, 200, 188));
    c.push_back(Ctl(IDC_CALLSTACK, ControlKind::Field, "", 10, 190, 410, 268));
    c.push_back(Ctl(0, ControlKind::Label, kNote, 10, 274, 410, 304));
    // The default button. Its edges at 170 and 250 centre it on 210, the middle of the 420 wide
    // dialog.
    c.push_back(Ctl(IDC_END_TASK, ControlKind::Button, "&End Task", 170, 308, 250, 330, false, true));
    return t;
}

// One layout for both kinds of failure; bounds changes only the title, the introduction and two
// labels, and the ids stay the same so that AssertHandler can fill either.
win32::DialogTemplate winAssertTemplate(bool bounds) {
    win32::DialogTemplate t;
    t.title = bounds ? "Application Error - Bounds Check Failed" : "Application Error - An Assertion Failed";
    t.width = 420;
    t.height = 306;
    auto& c = t.controls;
    c.push_back(Ctl(IDC_ASSERT_BAR, ControlKind::Bar, "", 0, 0, 420, 30));
    c.push_back(Ctl(0, ControlKind::Label,
                    bounds ? "A bounds check on a variable failed. Press '&End Task' to abort the process."
                           : "An assertion has failed. Press '&End Task' to abort the process.",
                    10, 36, 410, 56));
    c.push_back(Ctl(0, ControlKind::Label, bounds ? "Check:" : "Assertion:", 10, 62, 70, 72));
    c.push_back(Ctl(IDC_ASSERT_CONDITION, ControlKind::Field, "", 72, 60, 410, 74));
    c.push_back(Ctl(0, ControlKind::Label, "File:", 10, 80, 70, 90));
    c.push_back(Ctl(IDC_ASSERT_FILE, ControlKind::Field, "", 72, 78, 410, 92));
    c.push_back(
        Ctl(IDC_ASSERT_REASON_LABEL, ControlKind::Label, bounds ? "Comment:" : "Reason:", 10, 98, 70, 108));
    c.push_back(Ctl(IDC_ASSERT_REASON, ControlKind::Field, "", 72, 96, 410, 110));
    c.push_back(Ctl(0, ControlKind::Label, "Call Stack", 10, 116, 200, 126));
    c.push_back(Ctl(IDC_CALLSTACK, ControlKind::Field, "", 10, 128, 410, 240));
    c.push_back(Ctl(0, ControlKind::Label, kNote, 10, 244, 410, 274));
    // The two buttons, 80 wide with a gap of 20, run from 120 to 300 and so are centred on 210 as
    // a pair. End Task is the default one, not Debug, which breaks into a debugger.
    c.push_back(Ctl(IDC_END_TASK, ControlKind::Button, "&End Task", 120, 278, 200, 300, false, true));
    c.push_back(Ctl(IDC_DEBUG, ControlKind::Button, "&Debug", 220, 278, 300, 300));
    return t;
}

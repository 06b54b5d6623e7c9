// The failure reports: their log and clipboard texts, the crash dialog's fields from POSIX
// signals, the hand-over file of the crash helper, and real failures in child processes.
#include "engine/window/zWin32_Report.h"
#include "engine/base/zError.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/dialog.h"
#include "tests/engine/window/winlayer_fixture.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <cstdlib>
#include <cstring>

namespace {

// Banner widths are written as counts, so an expected text shows its exact number of signs. n must
// not be negative: the cast would turn it into a huge length.
std::string Eq(int n) {
    return std::string(static_cast<std::size_t>(n), '=');
}

// The static record is wiped on every call, which also puts numLines back to 0, so lines fill from
// the first slot. Callers get a copy that a later call does not change. The number of lines is not
// checked against the array.
EXCEPTION_INFO MakeInfo(const std::vector<std::string>& lines) {
    static EXCEPTION_INFO info;
    std::memset(&info, 0, sizeof info);
    for (const std::string& l : lines)
        std::strncpy(info.lines[info.numLines++], l.c_str(), 255);
    return info;
}

// START only marks where the fault lines stop and the stack frames begin. In the output its place
// is taken by the startup options and the CALLSTACK banner.
TEST(WinReports, CrashTextsReplaceTheStartLine) {
    // Set before the texts are built, because both of them quote this global.
    sysCommandLine = "-zlog:5 -game:x.ini";
    const EXCEPTION_INFO info = MakeInfo({"fault line", "registers", "START", "#0 frame a", "#1 frame b"});
    const std::string head = Eq(39) + " UNHANDLED EXCEPTION OCCURED " + Eq(54);
    const std::vector<std::string> expected = {
        head,
        Eq(46) + " CRASH INFOS: " + Eq(62),
        "fault line",
        "registers",
        "Startup Options:",
        "-zlog:5 -game:x.ini\r\n",
        Eq(47) + " CALLSTACK : " + Eq(62),
        "#0 frame a",
        "#1 frame b",
        head,
    };
    // The log form has ten entries and repeats the opening banner as its last one. The command
    // line entry carries its own line break.
    std::vector<std::string> got;
    for (const zSTRING& l : winExcLogLines(info))
        got.push_back(l.ToStdString());
    EXPECT_EQ(got, expected);
    // The clipboard form differs in three ways: its CRASH INFOS banner has 39 and 69 signs instead
    // of 46 and 62, the command line follows "Startup Options:" on the same line, and no closing
    // banner is added.
    EXPECT_EQ(winExcClipboardText(info).ToStdString(),
              head + "\r\n" + Eq(39) + " CRASH INFOS: " + Eq(69) +
                  "\r\nfault line\r\nregisters\r\nStartup Options:" + "-zlog:5 -game:x.ini\r\n" + Eq(47) +
                  " CALLSTACK : " + Eq(62) + "\r\n#0 frame a\r\n#1 frame b\r\n");
}

TEST(WinReports, AssertionAndBoundsTexts) {
    const EXCEPTION_INFO info = MakeInfo({"START", "#0 x"});
    ASSERT_FAIL_INFO a;
    a.condition = "p != 0";
    a.file = "zWorld.cpp";
    a.line = 12;
    std::vector<zSTRING> lines = winAssertLogLines(a, info, false);
    // Two heading lines plus both lines of the record make four, so unlike the crash log this one
    // does not drop START.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].ToStdString(), "ASSERTION failed: p != 0 in file zWorld.cpp, Line: 12");
    EXPECT_EQ(lines[1].ToStdString(), "Call stack: ");
    EXPECT_EQ(lines[3].ToStdString(), "#0 x");
    // The first call had no reason and its text ends after the line number. With one set, ",
    // Reason: ..." is appended, and the last argument switches the opening words to the boundary
    // check's.
    a.reason = "no world";
    lines = winAssertLogLines(a, info, true);
    EXPECT_EQ(lines[0].ToStdString(),
              "Boundary check failed: p != 0 in file zWorld.cpp, Line: 12, Reason: no world");
}

// The signal alone does not decide the text. The overflow flag separates the two SIGSEGV rows, and
// the code separates the SIGILL rows and the wording of the two divisions by zero.
TEST(WinReports, CrashDescriptionsFromSignals) {
    struct Case {
        int signal, code;
        bool overflow;
        const char* shortName;
        const char* text;
    } cases[] = {
        {SIGSEGV, SEGV_MAPERR, false, "Access Violation", "caused an access violation"},
        {SIGSEGV, SEGV_MAPERR, true, "Stack Overflow", "caused a Stack Overflow"},
        {SIGBUS, BUS_ADRERR, false, "Page Fault", "caused a Page Fault"},
        {SIGILL, ILL_ILLOPC, false, "Illegal Opcode", "attempted to execute an Illegal Instruction"},
        {SIGILL, ILL_PRVOPC, false, "Private Instruction", "attempted to execute a Priviledged Instruction"},
        {SIGFPE, FPE_INTDIV, false, "Divide by Zero", "performed a Divide by Zero"},
        {SIGFPE, FPE_FLTDIV, false, "Divide by Zero", "performed a floating-point Divide by Zero"},
        {SIGTRAP, 0, false, "Breakpoint", "caused a Breakpoint Exception"},
        {SIGABRT, 0, false, "", ""},
    };
    for (const Case& c : cases) {
        crash::CrashRegisters r;
        std::memset(&r, 0, sizeof r);
        r.signal = c.signal;
        r.code = c.code;
        r.stackOverflow = c.overflow;
        // Printed in upper case and padded to eight digits, so 0x401A2B becomes 00401A2Bh.
        r.rip = 0x401A2B;
        r.accessAddress = 0x10;
        r.accessWrite = 1;
        const zTCrashFields f = winDescribeCrash(r);
        EXPECT_EQ(f.shortName.ToStdString(), c.shortName) << c.signal;
        // SIGABRT has no phrase of its own, so its sentence keeps two spaces in a row: "has  at
        // address 00401A2Bh."
        std::string expected = std::string("Korvad II - 1.30 (fix) has ") + c.text + " at address 00401A2Bh";
        // All rows carry an access address and the write flag, but only a plain access violation
        // may mention them. A bus error or a stack overflow must leave them out.
        if (c.signal == SIGSEGV && !c.overflow)
            expected += " by attempting to \"write\" to address 00000010h";
        EXPECT_EQ(f.description.ToStdString(), expected + ".") << c.signal;
    }
}

// General registers print without leading zeros, rax first, rbx second and rbp seventh. Segments
// take four digits and position offsets sixteen.
TEST(WinReports, RegisterFieldsInTheDialogsLayout) {
    crash::CrashRegisters r;
    std::memset(&r, 0, sizeof r);
    r.rax = 0x1;
    r.rbx = 0xABCDEF0123456789ULL;
    r.rbp = 0x7FFC0000;
    r.rsp = 0x7FFB0000;
    r.rip = 0x401000;
    r.cs = 0x33;
    r.ss = 0x2B;
    const zTCrashFields f = winDescribeCrash(r);
    EXPECT_EQ(f.registers.ToStdString(), "1h\nABCDEF0123456789h\n0h\n0h\n0h\n0h\n7FFC0000h");
    EXPECT_EQ(f.segments.ToStdString(), "0000h\n0000h\n0000h\n0000h");
    // The three positions are cs:rip, ss:rsp and ss:rbp, so rbp shows up here as well as in the
    // register list.
    EXPECT_EQ(f.positions.ToStdString(),
              "0033h:0000000000401000h\n002Bh:000000007FFB0000h\n002Bh:000000007FFC0000h");
}

// With a source file known, the function and the bare file name remain, while address, module,
// line number and folder go. Without one, the module is named instead. A line of another shape
// passes through unchanged.
TEST(WinReports, StackLinesForTheAssertionDialog) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"(0x1) korvad.exe, zCWorld::Load, line 12, C:\\src\\zWorld.cpp, 4",
         "zCWorld::Load, file:zWorld.cpp"},
        {"(0x2) korvad.exe, Render, +0x20", "Render, module: korvad.exe"},
        {"#0 korvad+0x1234 [0x55aa]", "#0 korvad+0x1234 [0x55aa]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(winRewriteStackLine(c.in).ToStdString(), c.out) << c.in;
    const EXCEPTION_INFO info = MakeInfo({"info", "START", "#0 a", "#1 b"});
    // Only what follows START belongs to the call stack, so "info" is left out.
    EXPECT_EQ(winCallStackText(info, false).ToStdString(), "#0 a\r\n#1 b\r\n");
}

// The file is a header, then lines of key, tab and value, then "end". Register values are
// hexadecimal without a prefix: rip 401000 reads as 0x401000 and cs 33 as 0x33.
TEST(WinReports, TheHelpersFileIsCheckedLineByLine) {
    EXCEPTION_INFO& info = *new EXCEPTION_INFO;
    crash::CrashRegisters regs;
    std::string cmd, log, error;
    bool spy = true;
    int level = 0;
    const std::string good =
        "KORVADCRASH1\ncmdline\t-x\nlogpath\t/tmp/l.log\nspy\t0\nlevel\t5\nsignal\t11\ncode\t1\n"
        "write\t0\nstackoverflow\t0\naccess\t10\nrip\t401000\ncs\t33\nline\tSTART\nline\t#0 a\nend\n";
    ASSERT_TRUE(winReadCrashFile(good, info, regs, cmd, log, spy, level, error)) << error;
    EXPECT_EQ(cmd, "-x");
    EXPECT_EQ(level, 5);
    EXPECT_EQ(regs.rip, 0x401000u);
    EXPECT_EQ(regs.cs, 0x33);
    // The START marker counts as a line of the record, hence 2 with a single frame.
    EXPECT_EQ(info.numLines, 2);
    // The number limits are tested just past the edge: 10000 hex is one more than 16 bits hold,
    // and the rip value has 17 hex digits where 64 bits hold 16.
    const char* bad[] = {
        "",
        "KORVADCRASH1\ncmdline\t-x\n",                 // no end
        "KORVADCRASH1\nrip\tnothex\nend\n",            // a bad number
        "KORVADCRASH1\ncs\t10000\nend\n",              // a segment beyond 16 bits
        "KORVADCRASH1\nrip\t11112222333344445\nend\n", // beyond 64 bits
        "KORVADCRASH1\nwhat\t1\nend\n",                // an unknown key
        "KORVADCRASH1\nline-without-tab\nend\n",
        "KORVADCRASH1\nsignal\t11", // cut short
    };
    for (const char* b : bad)
        EXPECT_FALSE(winReadCrashFile(b, info, regs, cmd, log, spy, level, error)) << b;
    std::string many = "KORVADCRASH1\n";
    for (int i = 0; i < 201; ++i)
        many += "line\tx\n";
    // Header, keys and end line are all well formed here, so the refusal comes from the 201 lines
    // alone.
    EXPECT_FALSE(winReadCrashFile(many + "end\n", info, regs, cmd, log, spy, level, error));
    delete &info;
}

// ---- real failures in child processes ----

struct ChildRun {
    // Parent and child share no memory after the split, so results travel through files in this
    // directory.
    std::string dir;
    std::string clipboard;
    std::string log;
    // Gets one line per dialog, in the form "title|reason shown" or "title|reason hidden".
    std::string seen;
};

// Runs in the parent before the child starts, so both sides know the same paths.
ChildRun Prepare(const std::string& name) {
    ChildRun r;
    r.dir = testsupport::ScratchDir(name);
    r.clipboard = r.dir + "/clipboard.txt";
    r.seen = r.dir + "/seen.txt";
    return r;
}

// In the child: the log into the scratch directory, the clipboard mirrored, End Task pressed.
void ChildSetUp(const ChildRun& r) {
    // Environment variables can reach a helper program started from the child, which a setter
    // inside this process could not.
    setenv("KORVAD_CLIPBOARD_FILE", r.clipboard.c_str(), 1);
    setenv("KORVAD_DIALOG_PRESS", "&End Task", 1);
    zerr.SetFilterLevel(0);
    zerr.SetTarget(zERR_TARGET_FILE);
    zerr.SetLogDirectory(r.dir.c_str());
    zCExceptionHandler::SetReportDirectory(r.dir.c_str());
    zCExceptionHandler::SetIsActive(1);
    winSetCrashDialogProgram(KORVAD_CRASHDLG);
    winInstallFailureReports("");
    sysCommandLine = "-game:test.ini";
    // Comes after the command line is set; the crash test expects -game:test.ini in its report.
    winRefreshCrashState();
    // The observer holds its own copy of the paths and adds a line by rewriting the file with its
    // old content in front. It sees dialogs of this process only, so the crash test relies on the
    // clipboard and log files.
    win32::SetDialogObserver([r](const win32::Dialog& d) {
        testsupport::WriteFileBytes(r.seen, testsupport::ReadFileBytes(r.seen) + d.GetTitle() + "|" +
                                                (d.IsItemVisible(1068) ? "reason shown" : "reason hidden") +
                                                "\n");
    });
}

// Joins the log files directly in the directory, matched by file name. Their order is unspecified,
// so callers may search the text but not compare it whole.
std::string LogText(const std::string& dir) {
    std::string all;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".log" || e.path().filename().string().find("log") != std::string::npos)
            all += testsupport::ReadFileBytes(e.path().string());
    return all;
}

TEST(WinReportsInChild, AFailedAssertionLogsCopiesShowsAndEnds) {
    ChildRun r = Prepare("assert");
    int code = wintest::RunInChild([&] {
        ChildSetUp(r);
        ASSERT_FAIL("count < 10", "zCounter.cpp", 77);
        // Reached only if the failure macro returns, which it must not do here.
        _exit(0);
    });
    EXPECT_EQ(code, zEXIT_REPORT);
    const std::string clip = testsupport::ReadFileBytes(r.clipboard);
    // rfind with position 0 tries the start of the text only, so this is a "begins with" check.
    EXPECT_EQ(
        clip.rfind("ASSERTION failed: count < 10 in file zCounter.cpp, Line: 77\r\nCall stack: \r\n", 0), 0u)
        << clip;
    EXPECT_NE(clip.find("START\r\n"), std::string::npos);
    const std::string log = LogText(r.dir);
    EXPECT_NE(log.find("ASSERTION failed: count < 10 in file zCounter.cpp, Line: 77"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Call stack: "), std::string::npos);
    const std::string seen = testsupport::ReadFileBytes(r.seen);
    EXPECT_NE(seen.find("Application Error - An Assertion Failed|reason hidden"), std::string::npos) << seen;
}

TEST(WinReportsInChild, AFailureWhileExitingOnlyReturns) {
    ChildRun r = Prepare("assert-exiting");
    int code = wintest::RunInChild([&] {
        ChildSetUp(r);
        sysClaimExiting(); // a hard exit or another report is running
        ASSERT_FAIL("a", "f.cpp", 1);
        BOUNDS_FAIL("i", 12, 0, 9, "g.cpp", 2);
        // Expectations made in the child would not reach the parent, so the outcome leaves as the
        // exit code: 0 for the right trace, 3 otherwise. The trace holds the latest text, here
        // that of the bounds failure.
        const bool traced = winGetLastTrace().ToStdString() ==
                            "WIN: Warning! Bounds failed; Variable i (12) not in "
                            "bounds [0, 9]\r\n";
        _exit(traced ? 0 : 3);
    });
    EXPECT_EQ(code, 0);
    // An empty file means that no dialog was opened for either failure.
    EXPECT_TRUE(testsupport::ReadFileBytes(r.seen).empty());
}

TEST(WinReportsInChild, AFailedBoundsCheckUsesItsOwnTexts) {
    ChildRun r = Prepare("bounds");
    int code = wintest::RunInChild([&] {
        ChildSetUp(r);
        // The optional last argument is the reason. It ends the first line of the text and makes
        // the dialog show its reason item, which stays hidden for the assertion above.
        BOUNDS_FAIL("slot", 21, 1, 20, "oSave.cpp", 5, "slot number");
        _exit(0);
    });
    EXPECT_EQ(code, zEXIT_REPORT);
    const std::string clip = testsupport::ReadFileBytes(r.clipboard);
    EXPECT_EQ(
        clip.rfind(
            "Boundary check failed: Variable slot (21) not in bounds [1, 20] in file oSave.cpp, Line: 5, "
            "Reason: slot number\r\n",
            0),
        0u)
        << clip;
    EXPECT_NE(testsupport::ReadFileBytes(r.seen).find("Application Error - Bounds Check Failed|reason shown"),
              std::string::npos);
}

// Address 0x10 lies in the first page, which is normally unmapped, so the write raises SIGSEGV.
// The volatile target keeps the store from being dropped.
[[gnu::noinline]] void Crash() {
    volatile std::uintptr_t bad = 0x10; // opaque to the compiler
    *reinterpret_cast<volatile int*>(bad) = 1;
}

TEST(WinReportsInChild, ACrashIsShownByTheHelperAndEndsWithItsCode) {
    ChildRun r = Prepare("crash");
    int code = wintest::RunInChild([&] {
        ChildSetUp(r);
        Crash();
        _exit(0);
    });
    EXPECT_EQ(code, zEXIT_CRASH);
    const std::string head = Eq(39) + " UNHANDLED EXCEPTION OCCURED " + Eq(54);
    const std::string clip = testsupport::ReadFileBytes(r.clipboard);
    EXPECT_EQ(clip.rfind(head + "\r\n" + Eq(39) + " CRASH INFOS: " + Eq(69) + "\r\n", 0), 0u) << clip;
    EXPECT_NE(clip.find("Startup Options:-game:test.ini\r\n" + Eq(47) + " CALLSTACK : " + Eq(62) + "\r\n"),
              std::string::npos)
        << clip;
    EXPECT_NE(clip.find("caused an access violation"), std::string::npos);
    // The marker must have been replaced by the startup options and the call stack banner, while
    // the assertion's clipboard text keeps it.
    EXPECT_EQ(clip.find("\r\nSTART\r\n"), std::string::npos);
    const std::string log = LogText(r.dir);
    EXPECT_NE(log.find(head), std::string::npos) << log;
    EXPECT_NE(log.find("Startup Options:"), std::string::npos);
    // The log uses the 46 and 62 sign banner, the clipboard above the 39 and 69 one.
    EXPECT_NE(log.find(Eq(46) + " CRASH INFOS: " + Eq(62)), std::string::npos);
}

} // namespace

/*
 * Exercises the crash reporter from its smallest piece up to a real crash: fixed-size text
 * formatting, stack capture and frame text, then a filter run by an actual fault, and the report
 * file. Crashes happen in death-test children, whose standard error carries what Filter writes
 * back to the parent, where a regular expression checks it.
 */
#include "platform/crash/crash.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

TEST(Crash, LineBufferFormatsWithoutTheCLibrary) {
    crash::LineBuffer b;
    b.Add("n=")
        .Dec(0)
        .Add(" ")
        .Dec(-1234567890123LL)
        .Add(" ")
        .Hex(0)
        .Add(" ")
        .Hex(0xABC, 8)
        .Add(" ")
        .Hex(~0ull);
    EXPECT_STREQ(b.text, "n=0 -1234567890123 0x0 0x00000abc 0xffffffffffffffff");
    crash::LineBuffer full;
    // Offers 2000 characters; the length must stop one short of the array so that the terminator
    // still fits.
    for (int i = 0; i < 200; ++i)
        full.Add("0123456789");
    EXPECT_EQ(full.len, sizeof full.text - 1);
}

TEST(Crash, StackFramesNameTheirModule) {
    crash::StackTrace t;
    crash::CaptureStackTrace(t, 0);
    ASSERT_GT(t.count, 2);
    char buf[256];
    std::string first = crash::FormatStackFrame(0, t.frames[0], buf, sizeof buf);
    EXPECT_EQ(first.rfind("#0 platform_crash_test+0x", 0), 0u) << first;
    EXPECT_STREQ(crash::ProgramName(), "platform_crash_test");
    // Address 8 lies in no loaded module, so the frame shows a question mark and the bare address.
    EXPECT_EQ(std::string(crash::FormatStackFrame(3, reinterpret_cast<void*>(8), buf, sizeof buf)),
              "#3 ? [0x00000008]");
}

void Filter(const crash::CrashContext* c) {
    char reason[512], regs[512], frame[256];
    crash::ReportWriter w;
    w.OpenStandardError();
    w.Text("short=");
    w.Line(crash::GetShortName(c));
    w.Text("reason=");
    w.Line(crash::GetFaultReason(c, reason, sizeof reason));
    w.Text("regs=");
    w.Line(crash::GetRegisterString(c, regs, sizeof regs));
    if (crash::GetFirstStackTraceString(c, frame, sizeof frame)) {
        w.Text("frame=");
        w.Line(frame);
    }
}

// noinline keeps a frame of its own for the fault, and volatile keeps the compiler from dropping
// the read. The address 0x20 comes back in the expected reason text.
[[gnu::noinline]] void Fault() {
    volatile std::uintptr_t bad = 0x20;
    (void)*reinterpret_cast<volatile int*>(bad);
}

// Takes a death by signal as well as a nonzero exit code, since the previous handler decides how
// the process ends.
bool NotClean(int status) {
    return status != 0;
}

TEST(CrashDeathTest, TheFilterDescribesTheFaultThenThePreviousHandlerEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            crash::SetCrashHandlerFilter(Filter);
            Fault();
        },
        NotClean,
        "short=Access Violation\nreason=caused an access violation \\(SIGSEGV\\) at address 0x[0-9a-f]+ by "
        "attempting to "
        "\"read\" from address 0x00000020\\.\nregs=RAX=0x[0-9a-f]{16} .*RIP=0x[0-9a-f]{16}\nframe=#0 "
        "platform_crash_test\\+0x");
    EXPECT_EXIT(
        {
            crash::SetCrashHandlerFilter(Filter);
            std::raise(SIGFPE);
        },
        NotClean, "short=Floating Point Exception");
    // uninstalled: the default action alone
    EXPECT_EXIT(
        {
            crash::SetCrashHandlerFilter(Filter);
            crash::SetCrashHandlerFilter(nullptr);
            std::raise(SIGABRT);
        },
        ::testing::KilledBySignal(SIGABRT), "^$");
}

TEST(Crash, ReportWriterAppends) {
    std::string path = testsupport::ScratchDir("w") + "/x.RPT";
    {
        crash::ReportWriter w;
        ASSERT_TRUE(w.Open(path.c_str(), true));
        w.Line("one");
    }
    {
        // Opening the same path again must keep the first writer's line, so the text starts with
        // one, then two.
        crash::ReportWriter w;
        ASSERT_TRUE(w.Open(path.c_str(), true));
        w.Line("two");
        w.Modules();
    }
    std::string text = testsupport::ReadFileBytes(path);
    EXPECT_EQ(text.rfind("one\ntwo\n", 0), 0u);
    EXPECT_NE(text.find("/platform_crash_test\n"), std::string::npos);
    crash::ReportWriter bad;
    EXPECT_FALSE(bad.Open("/nonexistent-dir/x.RPT", true));
    // Writing after a failed Open must be harmless.
    bad.Line("ignored");
}

} // namespace

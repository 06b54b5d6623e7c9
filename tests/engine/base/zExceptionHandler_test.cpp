/*
 * Drives zCExceptionHandler through real crashes and a failed assertion, each inside a death-test
 * child, and then reads the report that the child left on disk. Memory changed in the child never
 * reaches the parent, so results come back only as files, stderr text and exit status. For the
 * same reason, callbacks registered inside a death statement do not carry over to other tests. The
 * remaining tests check the callback list and the report directory directly in the test process.
 */
#include "engine/base/zExceptionHandler.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<int> g_order;
void ReleaseA() {
    g_order.push_back(1);
}
void ReleaseB() {
    g_order.push_back(2);
}
void ReleaseC() {
    g_order.push_back(3);
}

// After the second ReleaseA is ignored and ReleaseB is removed, the list holds A and C. Walking it
// from the newest entry gives 3, then 1. The walk also empties the list, so a second walk must add
// nothing.
TEST(ExceptionHandler, ReleaseCallbacksRunOnceInReverseOrder) {
    g_order.clear();
    zCExceptionHandler::AddUnhandledExceptionReleaseCallback(ReleaseA);
    zCExceptionHandler::AddUnhandledExceptionReleaseCallback(ReleaseB);
    zCExceptionHandler::AddUnhandledExceptionReleaseCallback(ReleaseA); // listed already
    zCExceptionHandler::AddUnhandledExceptionReleaseCallback(ReleaseC);
    zCExceptionHandler::RemoveUnhandledExceptionReleaseCallback(ReleaseB);
    zCExceptionHandler::RemoveUnhandledExceptionReleaseCallback(ReleaseB); // unknown now
    zCExceptionHandler::WalkReleaseCallbacks();
    zCExceptionHandler::WalkReleaseCallbacks(); // the list is empty now
    EXPECT_EQ(g_order, (std::vector<int>{3, 1}));
}

// The report is put together after the callback has returned, so its lines need storage of their
// own; the temporary string in GreedyCallback, for one, is gone at the end of its statement.
char* Dup(const char* s) {
    char* p = static_cast<char*>(std::malloc(std::strlen(s) + 1));
    std::strcpy(p, s);
    return p;
}
// An info callback appends at numLines and moves it on, so callbacks sharing a description follow
// one another in the order of their calls.
void InfoCallback(EXCEPTION_DESCR* d) {
    d->lines[d->numLines++] = Dup("Korvad II - test, Parser Version: 50");
    d->lines[d->numLines++] = Dup("User:  tester");
}
// Twenty lines from one callback make sure that a long contribution is kept whole: the crash test
// looks for "greedy 19" directly before the module list.
void GreedyCallback(EXCEPTION_DESCR* d) {
    for (int i = 0; i < 20; ++i)
        d->lines[d->numLines++] = Dup(("greedy " + std::to_string(i)).c_str());
}

std::string g_markerFile;
void WriteMarker() {
    testsupport::WriteFileBytes(g_markerFile, "released");
}
// The marker is written before the fault, so its presence proves that the callback was entered
// even though it never finishes.
void FaultingRelease() {
    WriteMarker();
    volatile std::uintptr_t bad = 0x10; // opaque to the compiler
    *reinterpret_cast<volatile int*>(bad) = 1;
}

// Kept out of line so that the crash has a stack frame of its own. The address 0x10 is the one the
// report must name, printed with eight digits as 0x00000010.
[[gnu::noinline]] void CrashNow() {
    volatile std::uintptr_t bad = 0x10;
    *reinterpret_cast<volatile int*>(bad) = 42;
}

struct Crash : ::testing::Test {
    std::string dir;
    void SetUp() override {
        // In this style the child starts the test program anew and runs SetUp again before the
        // death statement. ScratchDir must therefore give the same path both times, or the parent
        // would look for the report in the wrong place.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        dir = testsupport::ScratchDir("report");
        g_markerFile = dir + "/marker";
        zCExceptionHandler::SetReportDirectory(zSTRING(dir));
    }
    std::string Report() {
        return testsupport::ReadFileBytes(zCExceptionHandler::GetReportFileName().ToStdString());
    }
};

// Takes the raw wait status, so both an end by signal and a non-zero exit code count as a crash.
bool NotCleanExit(int status) {
    return status != 0;
}

TEST_F(Crash, AForcedCrashWritesAReadableReport) {
    EXPECT_EXIT(
        {
            zCExceptionHandler::AddUnhandledExceptionInfoCallback(InfoCallback);
            zCExceptionHandler::AddUnhandledExceptionInfoCallback(InfoCallback); // once only
            zCExceptionHandler::AddUnhandledExceptionInfoCallback(GreedyCallback);
            zCExceptionHandler::AddUnhandledExceptionReleaseCallback(WriteMarker);
            zCExceptionHandler::SetIsActive(1);
            CrashNow();
        },
        NotCleanExit, "has caused an access violation");
    std::string r = Report();
    EXPECT_EQ(zCExceptionHandler::GetReportFileName().ToStdString(), dir + "/base2_test.RPT");
    // A search from the back limited to position 0 can match only at the very start, which makes
    // this a prefix test.
    EXPECT_EQ(r.rfind("//======================UNHANDLED EXCEPTION======================\n", 0), 0u) << r;
    EXPECT_NE(r.find("Case: Access Violation\n"), std::string::npos);
    EXPECT_NE(r.find("by attempting to \"write\" to address 0x00000010."), std::string::npos) << r;
    EXPECT_NE(r.find("Registers: RAX="), std::string::npos);
    std::size_t infos = r.find("\nINFOS:\n"), modules = r.find("\nMODULES:\n"),
                stack = r.find("\nCALLSTACK:\n");
    ASSERT_NE(infos, std::string::npos);
    ASSERT_NE(modules, std::string::npos);
    ASSERT_NE(stack, std::string::npos);
    EXPECT_LT(infos, modules);
    EXPECT_LT(modules, stack);
    // "greedy 0" directly after the tester line also shows that InfoCallback, registered twice,
    // ran only once.
    EXPECT_NE(r.find("INFOS:\nKorvad II - test, Parser Version: 50\nUser:  tester\ngreedy 0\n"),
              std::string::npos);
    EXPECT_NE(r.find("greedy 19\nMODULES:"), std::string::npos);
    EXPECT_NE(r.find("base2_test\n", modules), std::string::npos); // the program among the modules
    // Frame 0 lies in the test program itself, given as module name plus hexadecimal offset, so
    // the stack starts in the program's own code.
    EXPECT_NE(r.find("#0 base2_test+0x", stack), std::string::npos) << r.substr(stack);
    EXPECT_EQ(testsupport::ReadFileBytes(g_markerFile), "released"); // the release callbacks ran
}

// The first fault is SIGFPE, and the release callback then faults while it is being handled. The
// report names the second one, the access violation, notes that the callbacks were cut short and
// still reaches the call stack.
TEST_F(Crash, AFaultInsideACallbackStillWritesTheReport) {
    EXPECT_EXIT(
        {
            zCExceptionHandler::AddUnhandledExceptionReleaseCallback(FaultingRelease);
            zCExceptionHandler::SetIsActive(1);
            std::raise(SIGFPE);
        },
        NotCleanExit, "");
    std::string r = Report();
    EXPECT_NE(r.find("Case: Access Violation"), std::string::npos) << r; // the nested fault
    EXPECT_NE(r.find("they were cut short"), std::string::npos);
    EXPECT_NE(r.find("CALLSTACK:"), std::string::npos);
    EXPECT_EQ(testsupport::ReadFileBytes(g_markerFile), "released");
}

TEST_F(Crash, SwitchedOffTheHandlerWritesNothing) {
    EXPECT_EXIT(
        {
            zCExceptionHandler::SetIsActive(1);
            zCExceptionHandler::SetIsActive(0);
            std::abort();
        },
        NotCleanExit, "");
    EXPECT_EQ(Report(), "");
    // This runs in the parent, which never executes the block above, and no test here switches the
    // handler on outside a child.
    EXPECT_EQ(zCExceptionHandler::GetIsActive(), 0);
}

std::string g_assertSeen;
void AssertReport(const ASSERT_FAIL_INFO& a, const EXCEPTION_INFO& info) {
    std::string s =
        a.headline.ToStdString() + "|" + a.condition.ToStdString() + "|" + std::to_string(info.numLines);
    for (int i = 0; i < info.numLines; ++i)
        s += std::string("|") + info.lines[i];
    // The death test matches its pattern against the child's stderr, so this is how the callback's
    // arguments reach the parent.
    std::fprintf(stderr, "seen %s\n", s.c_str());
}

[[gnu::noinline]] void FailingCheck() {
    ASSERT_FAIL("GetRefCtr() > 0", "oAIHuman.cpp", 123, "no references left");
}

// An assertion ends with exit code 0, unlike a crash, and writes its report without SetIsActive
// having been called. The report function gets the info lines first, then START and the stack
// frames; the pattern leaves the line count open because the stack depth varies.
TEST_F(Crash, AnAssertionAppendsItsReportAndEndsWithCodeZero) {
    EXPECT_EXIT(
        {
            zCExceptionHandler::AddUnhandledExceptionInfoCallback(InfoCallback);
            zCExceptionHandler::SetAssertReportFunc(AssertReport);
            FailingCheck();
        },
        ::testing::ExitedWithCode(0),
        "seen Assertion Failed\\|GetRefCtr\\(\\) > 0\\|[0-9]+\\|Korvad II - test, Parser Version: 50\\|User: "
        " tester\\|START\\|#0 base2_test");
    std::string r = Report();
    EXPECT_EQ(r.rfind("//======================ASSERTION FAILED======================\n"
                      "Assertion failed: GetRefCtr() > 0 in file oAIHuman.cpp, Line: 123\n"
                      "Reason: no references left\n"
                      "INFOS:\n"
                      "Korvad II - test, Parser Version: 50\n",
                      0),
              0u)
        << r;
    EXPECT_NE(r.find("MODULES:\n"), std::string::npos);
    EXPECT_NE(r.find("CALLSTACK:\n#0 base2_test+0x"), std::string::npos);
}

TEST(ExceptionHandlerDir, NeverAtARoot) {
    zCExceptionHandler::SetReportDirectory("/somewhere/logs");
    EXPECT_EQ(zCExceptionHandler::GetReportFileName(), zSTRING("/somewhere/logs/base2_test.RPT"));
    // A root directory is refused and the earlier one stays in force, so the file name does not
    // change.
    zCExceptionHandler::SetReportDirectory("/");
    EXPECT_EQ(zCExceptionHandler::GetReportFileName(), zSTRING("/somewhere/logs/base2_test.RPT"));
}

} // namespace

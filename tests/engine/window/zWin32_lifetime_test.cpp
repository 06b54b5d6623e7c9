// Entry and process lifetime: the window layer's switches, the single instance, the ends.
#include "engine/base/zCmdLine.h"
#include "engine/base/zExceptionHandler.h"
#include "platform/win32/dialog.h"
#include "platform/win32/instancelock.h"
#include "platform/win32/thread.h"
#include "tests/engine/window/winlayer_fixture.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

struct SwitchCase {
    const char* line;
    const char* expected; // sysCommandLine afterwards
};

// A switch is cut together with the one blank or tab behind it, while the blank before it stays.
// That is why "-game:x.ini -windowed" keeps a trailing space and "-windowed -game:x.ini" has none
// in front.
TEST(WinCommandLine, SwitchesAreTakenOutAsWholeWords) {
    const SwitchCase cases[] = {
        {"-windowed -game:x.ini", "-game:x.ini"},
        {"-game:x.ini -windowed", "-game:x.ini "},
        {"-WINDOWED\t-zlog:5", "-zlog:5"},
        {"-windowedx -zlog:5", "-windowedx -zlog:5"}, // followed by a letter: not the switch
        {"x-windowed -zlog:5", "x-zlog:5"},           // preceded by a letter: still taken
        {"-safelog", ""},                             // "-safelog" is not "-safe"
        {"-safelog -safe", ""},
        {"-noddrawwin", ""},
        {"-noddrawwin -noddraw", ""},
        {"-a -log=file.txt", "-a "}, // "-log=" at the end loses its value
        {"-log=file.txt -b", "-b"},
        {"-windowed -windowed", "-windowed"}, // only the first hit goes
        {"-noreg -nonetwork -fullscreen -noddrawmemcheck", ""},
    };
    for (const SwitchCase& c : cases) {
        sysParseCommandLine(c.line);
        EXPECT_EQ(sysCommandLine.ToStdString(), c.expected) << c.line;
    }
}

TEST(WinCommandLine, TakeSwitchWithoutRemovingAnswersOnly) {
    sysCommandLine = "-safelog -x";
    // The copy goes in as the first argument, yet the cut made with a last argument of 1 shows in
    // the global sysCommandLine.
    zSTRING lower = sysCommandLine;
    EXPECT_EQ(winTakeSwitch(lower, "-safe", 0), 0);
    EXPECT_EQ(winTakeSwitch(lower, "-safelog", 0), 1);
    EXPECT_EQ(sysCommandLine.ToStdString(), "-safelog -x");
    EXPECT_EQ(winTakeSwitch(lower, "-safelog", 1), 1);
    EXPECT_EQ(sysCommandLine.ToStdString(), "-x");
}

TEST(WinCommandLine, AnyLengthWorks) {
    // The switch starts behind 5000 other characters, so parsing must neither truncate the line
    // nor overrun a buffer of fixed size.
    std::string line(5000, 'a');
    line += " -windowed -b";
    sysParseCommandLine(line.c_str());
    std::string want(5000, 'a');
    want += " -b";
    EXPECT_EQ(sysCommandLine.ToStdString(), want);
}

// This is a plain search inside the text that ignores case. It also hits in the middle of a word,
// unlike the switches above, which need a word end behind them.
TEST(WinCommandLine, CrashHandlerSwitchAnywhereInAnyCase) {
    EXPECT_TRUE(zRawCommandLineHas("-game:a.ini xznoexhndy", "ZNOEXHND"));
    EXPECT_TRUE(zRawCommandLineHas("ZnoExHnd", "ZNOEXHND"));
    EXPECT_FALSE(zRawCommandLineHas("-znoexhd", "ZNOEXHND"));
}

TEST(WinLifetime, SecondInstanceEndsWithOneAndShowsNothing) {
    const std::string dir = testsupport::ScratchDir("lock");
    win32::InstanceLock first;
    // The parent holds the lock in the scratch directory; the child is pointed to the same place
    // through XDG_RUNTIME_DIR and so meets a lock already taken.
    ASSERT_EQ(first.Acquire(REG_PROGRAM, dir), win32::InstanceLock::Acquired);
    int code = wintest::RunInChild([&] {
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        int shown = 0;
        win32::SetDialogObserver([&](const win32::Dialog&) { ++shown; });
        wintest::g_mainProg = [] { return 42; };
        HandledWinMain(nullptr, nullptr, "", 1);
        _exit(shown ? 99 : 98); // not reached
    });
    EXPECT_EQ(code, zEXIT_ALREADY_RUNNING);
    // Must come before the second child starts, or that one would end with zEXIT_ALREADY_RUNNING
    // too.
    first.Release();
    // with the lock free the same start runs MainProg and returns its result
    code = wintest::RunInChild([&] {
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        // The result tells whether the main window was already open when MainProg ran: 42 for yes,
        // 41 for no.
        wintest::g_mainProg = [] { return hWndApp ? 42 : 41; };
        _exit(HandledWinMain(nullptr, nullptr, "-windowed", 1));
    });
    EXPECT_EQ(code, 42);
}

// Counts in the forked child's own memory; the copy in the parent stays 0, so the result has to
// travel in the exit code.
int g_released = 0;
void CountRelease() {
    ++g_released;
}

TEST(WinLifetime, LibExitWorksOnceHoweverOftenCalled) {
    int code = wintest::RunInChild([] {
        zCExceptionHandler::AddUnhandledExceptionReleaseCallback(CountRelease);
        wintest::OpenMainWindow();
        // libExit clears hWndApp, so the handle is kept here to ask afterwards whether the window
        // itself is gone.
        HWND w = hWndApp;
        libExit();
        libExit();
        libExit();
        // the window is gone, the callbacks ran once
        _exit(g_released == 1 && !hWndApp && !win32::IsAppWindow(w) ? 0 : 1 + g_released);
    });
    // Any other code is 1 plus the number of callback runs: three runs would give 4, and a single
    // run with the window left over gives 2.
    EXPECT_EQ(code, 0);
}

TEST(WinLifetime, HardExitReportsOnceAndEndsWithItsCode) {
    const std::string dir = testsupport::ScratchDir("hardexit");
    const std::string seen = dir + "/seen.txt";
    int code = wintest::RunInChild([&] {
        // Nobody can answer the dialog in a test, so its button is pressed automatically; the
        // child would otherwise wait in it.
        win32::SetDialogAutoPress("&Quit");
        win32::SetDialogObserver([&](const win32::Dialog& d) {
            // The observer runs in the child, so a file carries the texts to the parent. Reading
            // the old content first makes a second dialog add a line instead of replacing the
            // first.
            std::string s = testsupport::ReadFileBytes(seen);
            testsupport::WriteFileBytes(seen, s + d.GetTitle() + "|" + d.GetItemText(1023) + "\n");
            // If this nested call opened a dialog of its own, the observer would record "second"
            // in the file, which the last check rules out.
            sysHardExit("second %d", 2); // while the first is reported: returns at once
        });
        sysHardExit("Could not %s", "work");
    });
    EXPECT_EQ(code, zEXIT_HARD_EXIT);
    const std::string text = testsupport::ReadFileBytes(seen);
    EXPECT_NE(
        text.find("Application Error|Korvad II - 1.30 (fix) signaled the following internal error:\n\nCould "
                  "not work"),
        std::string::npos)
        << text;
    EXPECT_EQ(text.find("second"), std::string::npos);
}

TEST(WinLifetime, ExitGuardLetsExactlyOneThreadReport) {
    // Runs in a child because the claim stays taken once a thread has won it. The exit code is the
    // number of winners among the eight threads.
    int code = wintest::RunInChild([] {
        std::atomic<int> winners{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&] {
                if (sysClaimExiting()) ++winners;
            });
        for (auto& t : threads)
            t.join();
        _exit(winners.load());
    });
    EXPECT_EQ(code, 1);
}

TEST(WinLifetime, LibExitOffTheMainThreadSuspendsTheMainThread) {
    int code = wintest::RunInChild([] {
        // HandledWinMain does not run here, so the test itself names the main thread, both by id
        // and by handle, before libExit is called from another one.
        winMainThreadID = win32::GetCurrentThreadId();
        winMainThread = win32::OpenCurrentThread();
        std::atomic<bool> suspended{false};
        std::thread worker([&] {
            libExit();
            suspended = win32::IsThreadSuspended(winMainThread);
            // The worker has to end the process itself: the main thread is suspended inside join
            // and cannot go on. Code 2 would mean that join returned.
            _exit(suspended ? 0 : 1);
        });
        worker.join(); // the worker ends the process
        _exit(2);
    });
    EXPECT_EQ(code, 0);
}

} // namespace

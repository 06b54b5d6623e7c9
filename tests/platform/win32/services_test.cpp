/*
 * Checks the small system services: memory figures, the instance lock, settings, message boxes,
 * threads, clocks and file times. The parsers for memory and processor data are given fixed text,
 * so their results do not depend on the machine, while the live queries are held only to loose
 * bounds. The settings file, the message box handler, the dialog observer and the automatic press
 * belong to the process and not to a test, so a test that sets one resets it before it ends.
 */
#include "platform/win32/dialog.h"
#include "platform/win32/instancelock.h"
#include "platform/win32/memstatus.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/settings.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"
#include "platform/win32/timer.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(MemoryStatus, FromMeminfoText) {
    win32::MemoryStatus s;
    ASSERT_TRUE(
        win32::ParseMemInfo("MemTotal:        8000000 kB\nMemFree:  1000 kB\nMemAvailable:    2000000 kB\n"
                            "SwapTotal:       1000000 kB\nSwapFree:         250000 kB\n",
                            s));
    // The kB of the text become bytes; 8000000 * 1024 does not fit in 32 bits, hence ull. MemFree
    // is passed over while MemAvailable is there.
    EXPECT_EQ(s.totalPhys, 8000000ull * 1024);
    EXPECT_EQ(s.availPhys, 2000000ull * 1024);
    EXPECT_EQ(s.totalPageFile, 1000000ull * 1024);
    EXPECT_EQ(s.availPageFile, 250000ull * 1024);
    // The virtual total is memory plus swap. Of 8000000 kB of memory 2000000 are available, so
    // 6000000 are in use, a load of 75 percent.
    EXPECT_EQ(s.totalVirtual, 9000000ull * 1024);
    EXPECT_EQ(s.memoryLoad, 75u);
    // an old kernel without MemAvailable: the free memory counts
    ASSERT_TRUE(win32::ParseMemInfo("MemTotal: 100 kB\nMemFree: 40 kB\n", s));
    EXPECT_EQ(s.availPhys, 40ull * 1024);
    EXPECT_FALSE(win32::ParseMemInfo("garbage", s));
    // A failed parse clears the structure; the figures of the call before do not stay in it.
    EXPECT_EQ(s.totalPhys, 0u);
    ASSERT_TRUE(win32::GlobalMemoryStatus(s));
    EXPECT_GT(s.totalPhys, 0u);
    EXPECT_LE(s.availPhys, s.totalPhys);
}

TEST(InstanceLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
    std::string dir = testsupport::ScratchDir("lock");
    // Both holders live in one process and must still exclude each other. A POSIX record lock
    // belongs to the process and would let the second one in.
    win32::InstanceLock first, second;
    EXPECT_EQ(first.Acquire("Korvad II", dir), win32::InstanceLock::Acquired);
    EXPECT_EQ(first.GetPath(), dir + "/Lock_Korvad II");
    EXPECT_EQ(second.Acquire("Korvad II", dir), win32::InstanceLock::AlreadyRunning);
    EXPECT_FALSE(second.IsHeld());
    first.Release();
    EXPECT_EQ(second.Acquire("Korvad II", dir), win32::InstanceLock::Acquired);
    win32::InstanceLock elsewhere;
    EXPECT_EQ(elsewhere.Acquire("Korvad II", dir + "/missing"), win32::InstanceLock::Failed);
}

TEST(Settings, RegistryValuesFromTheSettingsFileAndTheProcessorKey) {
    std::string file = testsupport::ScratchDir("settings") + "/settings.ini";
    // Keys are found whatever their case, the direction of their slashes or a slash at the end,
    // and spaces around = do not count.
    testsupport::WriteFileBytes(file, "; values\n[Software\\Korvad\\Options]\nVolume = 0x20\nName=Hero\n"
                                      "[hardware/description/system/centralprocessor/0/]\n~MHz=1234\n");
    win32::SetSettingsFile(file);
    std::string s;
    std::uint32_t v = 0;
    EXPECT_TRUE(win32::RegKeyExists("SOFTWARE\\KORVAD\\OPTIONS"));
    EXPECT_TRUE(win32::RegQueryValueDword("Software\\Korvad\\Options", "volume", v));
    EXPECT_EQ(v, 0x20u);
    EXPECT_TRUE(win32::RegQueryValueString("Software\\Korvad\\Options", "NAME", s));
    EXPECT_EQ(s, "Hero");
    EXPECT_FALSE(win32::RegQueryValueString("Software\\Korvad\\Options", "missing", s));
    EXPECT_FALSE(win32::RegKeyExists("Software\\Other"));
    // the settings file may override what the system says
    EXPECT_TRUE(win32::RegQueryValueDword("Hardware\\Description\\System\\CentralProcessor\\0", "~MHz", v));
    EXPECT_EQ(v, 1234u);
    win32::SetSettingsFile(file + ".none");
    EXPECT_EQ(win32::GetSettingsFile(), file + ".none");

    std::string vendor, model;
    std::uint32_t mhz = 0;
    // The first processor's block wins, so the vendor Other is ignored, and 2399.6 is rounded to
    // 2400, not cut to 2399.
    ASSERT_TRUE(win32::ParseCpuInfo(
        "processor\t: 0\nvendor_id\t: GenuineTest\ncpu MHz\t\t: 2399.6\nmodel name\t: Test CPU\n\n"
        "processor\t: 1\nvendor_id\t: Other\n",
        vendor, mhz, model));
    EXPECT_EQ(vendor, "GenuineTest");
    EXPECT_EQ(mhz, 2400u);
    EXPECT_EQ(model, "Test CPU");
    EXPECT_FALSE(win32::ParseCpuInfo("nothing here", vendor, mhz, model));
    win32::SetSettingsFile("");
}

TEST(MessageBox, GoesToTheInstalledHandler) {
    std::string seen;
    win32::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, unsigned int type) {
        // The type is handed on unchanged: MB_RETRYCANCEL is the 5 at the end of the expected
        // text.
        seen = caption + "|" + text + "|" + std::to_string(type);
        return win32::IDCANCEL;
    });
    EXPECT_EQ(win32::MessageBox("out of memory", "Korvad II", win32::MB_RETRYCANCEL), win32::IDCANCEL);
    EXPECT_EQ(seen, "Korvad II|out of memory|5");
    win32::SetMessageBoxHandler(nullptr);
    EXPECT_EQ(win32::MessageBox("to stderr", "Test", win32::MB_RETRYCANCEL), win32::IDRETRY);
}

// Without a handler a box is a painted dialog of its caption, its text and its buttons, the first
// the default; the button pressed is the answer.
TEST(MessageBox, IsAPaintedDialogOfItsTextAndButtons) {
    struct Case {
        unsigned int type;
        const char* press;
        std::vector<std::string> buttons;
        int answer;
    };
    // The press is spelled as the button's text, & included, as in &Retry. MB_ICONERROR is
    // combined with MB_OK and adds no button.
    const Case cases[] = {
        {win32::MB_OK | win32::MB_ICONERROR, "OK", {"OK"}, win32::IDOK},
        {win32::MB_OKCANCEL, "Cancel", {"OK", "Cancel"}, win32::IDCANCEL},
        {win32::MB_RETRYCANCEL, "&Retry", {"&Retry", "Cancel"}, win32::IDRETRY},
    };
    const std::string text = "C: the file LEVEL.YRV is damaged: the level cannot be loaded, and this "
                             "line is long enough to wrap onto a second one in the box";
    for (const Case& c : cases) {
        std::string title, label;
        std::vector<std::string> buttons;
        std::string defaultButton;
        win32::SetDialogAutoPress(c.press);
        win32::SetDialogObserver([&](const win32::Dialog& d) {
            title = d.GetTitle();
            // Emptied on each call, so that an observer called more than once for a dialog does
            // not list the buttons twice.
            buttons.clear();
            for (const win32::DialogControl& k : d.GetTemplate().controls) {
                if (k.kind == win32::ControlKind::Label) label = k.text;
                if (k.kind != win32::ControlKind::Button) continue;
                buttons.push_back(k.text);
                if (k.id == d.DefaultButton()) defaultButton = k.text;
                EXPECT_LE(k.rect.right, d.GetTemplate().width) << k.text;
            }
            // the whole text is drawn inside the dialog: two lines of it
            const win32::DialogControl& l = d.GetTemplate().controls.front();
            EXPECT_GE(l.rect.bottom - l.rect.top, 2 * win32::kDialogLineHeight);
            EXPECT_LE(l.rect.right, d.GetTemplate().width);
        });
        EXPECT_EQ(win32::MessageBox(text, "Error-Message", c.type), c.answer) << c.press;
        // The observer refers to variables of this round of the loop, so it has to go before they
        // do.
        win32::SetDialogObserver(nullptr);
        win32::SetDialogAutoPress("");
        EXPECT_EQ(title, "Error-Message");
        EXPECT_EQ(label, text);
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(defaultButton, c.buttons.front());
    }
}

TEST(ThreadsAndClocks, StartJoinLockAndCount) {
    win32::CriticalSection cs;
    std::atomic<int> count{0};
    std::atomic<bool> tried{false};
    // Both ids start equal, so the check at the end passes only if the thread has written an id of
    // its own.
    std::uint64_t mainId = win32::GetCurrentThreadId(), otherId = mainId;
    win32::Thread t;
    // Taken before the thread starts, so its attempt with a wait of 0 is sure to fail: that counts
    // 1, and the blocking Enter leads to the second count once the lock is free.
    cs.Enter();
    ASSERT_TRUE(t.Start(
        [&] {
            otherId = win32::GetCurrentThreadId();
            if (!cs.Enter(0)) ++count; // held by the main thread
            tried = true;
            cs.Enter();
            ++count;
            cs.Leave();
        },
        "korvad-test-thread-long-name"));
    // The thread cannot have ended yet, as it still needs the lock, so this start meets a running
    // thread and is refused.
    EXPECT_FALSE(t.Start([] {}, "again"));
    // hold the lock until the thread has tried it, however slow the machine
    while (!tried) win32::Sleep(1);
    cs.Leave();
    // otherId is not atomic; only after the join may it be read here.
    t.Join();
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(count, 2);
    EXPECT_NE(otherId, mainId);

    std::int64_t a = 0, b = 0, f = 0;
    ASSERT_TRUE(win32::QueryPerformanceFrequency(&f));
    win32::QueryPerformanceCounter(&a);
    win32::Sleep(2);
    win32::QueryPerformanceCounter(&b);
    // f / 1000 is one millisecond in ticks, half of the time slept.
    EXPECT_GE(b - a, f / 1000);
    std::int64_t created = 0, accessed = 0, written = 0;
    std::string file = testsupport::ScratchDir("times") + "/f";
    testsupport::WriteFileBytes(file, "x");
    ASSERT_TRUE(win32::GetFileTimes(file.c_str(), &created, &accessed, &written));
    EXPECT_GT(written, 1500000000);
    EXPECT_LE(created, written + 1);
    EXPECT_FALSE(win32::GetFileTimes((file + "nope").c_str(), &created, &accessed, &written));
}

} // namespace

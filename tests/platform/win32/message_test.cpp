// Window procedures, activation messages, posted messages and timers; the painted modal dialogs.
#include <gtest/gtest.h>

#include "platform/win32/clipboard.h"
#include "platform/win32/dialog.h"
#include "platform/win32/message.h"
#include "platform/win32/sysinfo.h"
#include "platform/win32/thread.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A log of what Proc received. The procedure is a plain function without a user pointer, so the
// log is global, and SetUp empties it for each test.
std::vector<std::string> g_seen;

// Messages not listed leave no trace in the log. The answer is 7 for all of them, a value by which
// a test sees that SendMessage hands back the procedure's own result.
LRESULT Proc(HWND, unsigned int m, WPARAM w, LPARAM) {
    switch (m) {
    case win32::WM_CREATE:
        g_seen.push_back("create");
        break;
    case win32::WM_DESTROY:
        g_seen.push_back("destroy");
        break;
    case win32::WM_ACTIVATE:
        // Only the low word tells the activation; in WM_ACTIVATE the high word is the minimised
        // state.
        g_seen.push_back(win32::LOWORD(w) ? "activate" : "deactivate");
        break;
    case win32::WM_ACTIVATEAPP:
        g_seen.push_back(w ? "app on" : "app off");
        break;
    case win32::WM_TIMER:
        g_seen.push_back("timer " + std::to_string(w));
        break;
    case win32::WM_USER:
        g_seen.push_back("user " + std::to_string(w));
        break;
    default:
        break;
    }
    return 7;
}

class Messages : public ::testing::Test {
protected:
    void SetUp() override {
        g_seen.clear();
        // Registrations outlive a test, and a name already taken is refused, so only the first of
        // these tests in a process registers the class.
        if (!win32::GetClassProc("TestClass")) {
            ASSERT_TRUE(win32::RegisterClass("TestClass", Proc, 0));
        }
        win32::WindowDesc d;
        d.visible = false;
        window = win32::CreateClassWindow("TestClass", d);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { win32::DestroyClassWindow(window); }
    HWND window = nullptr;
};

TEST_F(Messages, ClassesWindowsAndActivation) {
    EXPECT_FALSE(win32::RegisterClass("TestClass", Proc, 0)); // taken
    EXPECT_EQ(win32::CreateClassWindow("NoSuchClass", win32::WindowDesc()), nullptr);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"create"}));
    g_seen.clear();
    win32::SetForegroundWindow(window);
    EXPECT_EQ(win32::GetForegroundWindow(), window);
    win32::LoseForeground();
    EXPECT_EQ(win32::GetForegroundWindow(), nullptr);
    EXPECT_EQ(win32::GetActiveWindow(), window); // kept while another program is in front
    // Coming to the front tells the program first and then the window; leaving runs the other way
    // round.
    EXPECT_EQ(g_seen, (std::vector<std::string>{"app on", "activate", "deactivate", "app off"}));
    EXPECT_EQ(win32::SendMessage(window, win32::WM_USER, 1, 0), 7);
}

TEST_F(Messages, PostedMessagesAndTimersArriveThroughThePeek) {
    win32::PostMessage(window, win32::WM_USER, 5, 0);
    win32::Thread t;
    t.Start([this] { win32::PostMessage(window, win32::WM_USER, 6, 0); }, "poster");
    // Joined before the queue is read, so 6 is sure to be posted by then, and after 5.
    t.Join();
    win32::SetTimer(window, 3, 1);
    win32::Sleep(5);
    win32::MSG m;
    std::vector<std::string> before = g_seen;
    // The argument true takes the message out of the queue; a peek that left it there would find
    // the same one again and the loop would not end.
    while (win32::PeekMessage(&m, nullptr, true))
        win32::DispatchMessage(m);
    std::vector<std::string> got(g_seen.begin() + static_cast<long>(before.size()), g_seen.end());
    // the timer repeats and may come round again while the queue is read (a slow machine)
    const auto firstTimer = std::find(got.begin(), got.end(), "timer 3");
    ASSERT_NE(firstTimer, got.end());
    // With two rounds of the timer, got is user 5, user 6, timer 3, timer 3: the tail from the
    // first timer on is all timers and is then cut to one. A posted message arriving after a timer
    // fails here.
    EXPECT_TRUE(std::all_of(firstTimer, got.end(), [](const std::string& s) { return s == "timer 3"; }));
    got.erase(firstTimer + 1, got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"user 5", "user 6", "timer 3"}));
    EXPECT_TRUE(win32::KillTimer(window, 3));
    EXPECT_FALSE(win32::KillTimer(window, 3));
}

class CountingHandler : public win32::DialogHandler {
public:
    int commands = 0;
    void OnInit(win32::Dialog& d) override { d.SetItemText(2, "filled"); }
    void OnCommand(win32::Dialog& d, int id) override {
        ++commands;
        if (id == 10) d.End(42);
    }
};

TEST(Dialogs, PaintedModalDialogClosesOnAnInjectedPress) {
    win32::DialogTemplate t;
    t.title = "Test";
    t.width = 200;
    t.height = 80;
    win32::DialogControl label;
    label.id = 2;
    label.rect = RECT{4, 4, 196, 20};
    t.controls.push_back(label);
    win32::DialogControl ok;
    ok.id = 10;
    ok.kind = win32::ControlKind::Button;
    ok.text = "&OK";
    ok.rect = RECT{60, 40, 140, 60};
    t.controls.push_back(ok);
    std::string text;
    int inkX = 0;
    win32::SetDialogAutoPress("&OK");
    // Runs after OnInit, as the text it reads is the one filled in there. It holds references to
    // locals of this test, so it is taken out again below.
    win32::SetDialogObserver([&](const win32::Dialog& d) {
        text = d.GetItemText(2);
        RECT c = d.ClientRect();
        for (int x = 0; x < 100; ++x)
            if (d.GetPixels().At(c.left + 4 + x, c.top + 6) == 0) ++inkX; // black text drawn
        // The point (70, 50) lies in the button's 60..140 by 40..60, moved by the corner of the
        // client area as the pixels above are.
        EXPECT_EQ(d.ButtonAt(c.left + 70, c.top + 50), 10);
    });
    CountingHandler h;
    EXPECT_EQ(win32::RunModalDialog(t, h), 42);
    win32::SetDialogObserver(nullptr);
    win32::SetDialogAutoPress("");
    EXPECT_EQ(text, "filled");
    EXPECT_GT(inkX, 0);
    EXPECT_EQ(h.commands, 1);
}

TEST(Dialogs, NobodyToAnswerClosesTheDialog) {
    win32::DialogTemplate t;
    t.title = "Unanswered";
    t.width = 100;
    t.height = 40;
    // The template has no button, so the handler's 42 cannot be the answer.
    CountingHandler h;
    EXPECT_EQ(win32::RunModalDialog(t, h), 2); // closed as by its close box
}

TEST(SystemQueries, ClipboardVersionAndThreads) {
    ASSERT_TRUE(win32::SetClipboardText("line 1\r\nline 2\r\n"));
    std::string text;
    ASSERT_TRUE(win32::GetClipboardText(text));
    EXPECT_EQ(text, "line 1\r\nline 2\r\n");
    win32::OSVERSIONINFO v;
    ASSERT_TRUE(win32::GetVersionEx(&v));
    EXPECT_EQ(v.platformId, win32::VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(v.majorVersion, 5u);
    // A thread that suspended itself could not run on to resume itself.
    win32::ThreadHandle self = win32::OpenCurrentThread();
    EXPECT_FALSE(win32::SuspendThread(self)); // never the calling thread
}

} // namespace

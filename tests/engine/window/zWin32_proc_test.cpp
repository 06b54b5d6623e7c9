// The main window procedure and the pump: focus loss in full screen and the way back, the
// sizing modes with the zoom table, the close request, the blocked keys.
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "platform/win32/msgpump.h"
#include "tests/engine/window/winlayer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The window layer reaches the renderer, the session and the log listener through globals that
// point into this fixture. TearDown unhooks all three before the members are destroyed.
class WinFocus : public ::testing::Test {
protected:
    void SetUp() override {
        wintest::OpenMainWindow();
        ASSERT_NE(hWndApp, nullptr);
        zrenderer = &renderer;
        winSetGameSession(&session);
        zerr.SetFilterLevel(0);
        zerr.SetLineListener([this](const zSTRING& line) { log.push_back(line.ToStdString()); });
        // Coming to the front is handled before the calls are cleared, so each test sees just the
        // calls it causes itself.
        win32::SetForegroundWindow(hWndApp);
        sysEvent();
        renderer.calls.clear();
    }
    void TearDown() override {
        zerr.SetLineListener(nullptr);
        winSetGameSession(nullptr);
        zrenderer = nullptr;
        wintest::CloseMainWindow();
        delete zoptions;
        zoptions = nullptr;
    }
    // Call this once per test at most, since zoptions owns the object and TearDown deletes just
    // the one it points to. Tests that skip it run with zoptions null.
    void Options(const char* cmdLine, int taskSwitch) {
        zoptions = new zCOption();
        zoptions->Init(cmdLine, false);
        zoptions->WriteBool("RENDERER_D3D", "zEnableTaskSwitch", taskSwitch);
    }
    // Counts the lines logged since SetUp that contain part anywhere, so prefixes and suffixes of
    // a line do not matter.
    int Warnings(const std::string& part) const {
        int n = 0;
        for (const auto& l : log)
            if (l.find(part) != std::string::npos) ++n;
        return n;
    }

    wintest::RecordingRenderer renderer;
    wintest::FakeSession session;
    std::vector<std::string> log;
};

TEST_F(WinFocus, LossInFullScreenGoesWindowedAndPausesActivationRestores) {
    win32::LoseForeground(); // another program comes to the front
    // The switch happens during the loss itself; no sysEvent has run yet.
    EXPECT_EQ(renderer.mode, zRND_SCRMODE_WINDOWED);
    EXPECT_TRUE(session.paused);
    EXPECT_TRUE(winGetFocusLossMark());
    // The order matters: the surface is marked lost before the screen mode changes.
    EXPECT_EQ(renderer.calls, (std::vector<std::string>{"surface lost", "windowed"}));
    EXPECT_GE(Warnings("C: lost focus in fullscreen, setting to windowed mode"), 1);

    sysEvent(); // still in the background: stays windowed
    EXPECT_EQ(renderer.mode, zRND_SCRMODE_WINDOWED);
    EXPECT_TRUE(session.paused);

    win32::SetForegroundWindow(hWndApp); // the user clicks the window
    sysEvent();
    EXPECT_EQ(renderer.mode, zRND_SCRMODE_FULLSCREEN);
    EXPECT_FALSE(session.paused);
    EXPECT_FALSE(winGetFocusLossMark());
    // One pause and one unpause in total, so the pump in the background did not pause a second
    // time.
    EXPECT_EQ(session.pauses, 1);
    EXPECT_EQ(session.unpauses, 1);
}

TEST_F(WinFocus, WithoutTaskSwitchingFullScreenComesBackAtOnce) {
    Options("", 0);
    win32::LoseForeground();
    ASSERT_EQ(renderer.mode, zRND_SCRMODE_WINDOWED);
    sysEvent(); // another program is still in front
    // With zEnableTaskSwitch at 0 the next pump goes back to full screen without waiting for the
    // window to come to the front, and the session resumes with it.
    EXPECT_EQ(renderer.mode, zRND_SCRMODE_FULLSCREEN);
    EXPECT_EQ(session.unpauses, 1);
}

TEST_F(WinFocus, DevModeKeepsTaskSwitching) {
    // The option again says 0, but -DEVMODE overrules it, and the window stays windowed and paused
    // as if task switching were on.
    Options("-DEVMODE", 0);
    win32::LoseForeground();
    sysEvent();
    EXPECT_EQ(renderer.mode, zRND_SCRMODE_WINDOWED);
    EXPECT_TRUE(session.paused);
}

TEST_F(WinFocus, TheRenderersOwnWindowedModeIgnoresFocus) {
    // Set through the field and not through Vid_SetScreenMode, so nothing is recorded and the list
    // of calls must still be empty at the end.
    renderer.mode = zRND_SCRMODE_WINDOWED;
    win32::LoseForeground();
    sysEvent();
    EXPECT_TRUE(renderer.calls.empty());
    EXPECT_EQ(session.pauses, 0);
    EXPECT_FALSE(winGetFocusLossMark());
}

TEST_F(WinFocus, CloseRequestsDoNotCloseTheWindowButAskTheRunToEnd) {
    // Both marks are global and may be left from earlier tests, so they are cleared before the
    // requests are sent.
    usrWantQuit = 0;
    win32::ClearQuitRequest();
    // Default handling of WM_CLOSE in Win32 destroys the window. Here the message is answered with
    // 0 and the window must still exist at the end.
    EXPECT_EQ(win32::SendMessage(hWndApp, win32::WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(win32::SendMessage(hWndApp, win32::WM_SYSCOMMAND, win32::SC_CLOSE, 0), 1);
    EXPECT_EQ(usrWantQuit, 1);
    EXPECT_TRUE(sysQuitRequested()) << "the loops end the run as by \"Leave game\"";
    // Taken back so that the request does not reach the tests that follow.
    win32::ClearQuitRequest();
    EXPECT_TRUE(win32::IsAppWindow(hWndApp));
    // the screen saver is refused, the key menu ignored
    EXPECT_EQ(win32::SendMessage(hWndApp, win32::WM_SYSCOMMAND, win32::SC_SCREENSAVE, 0), 0);
}

// A window whose first message pumps again from inside its handler, as a dialog or a wait
// inside a handler does.
std::vector<std::string> g_handled;
// g_depth is the number of handlers running at the moment, g_deepest the highest it got. A handler
// run inside another would raise g_deepest to 2.
int g_depth = 0, g_deepest = 0;
// Records the begin and end of each user message, and pumps again while handling the first one. If
// the inner pump delivered messages, the record would read begin 0, begin 1, end 1, end 0.
LRESULT PumpingProc(HWND w, unsigned int msg, WPARAM wParam, LPARAM lParam) {
    // System messages, such as those sent while the window is created, take the default way and
    // leave no trace in the record.
    if (msg < win32::WM_USER) return win32::DefWindowProc(w, msg, wParam, lParam);
    g_deepest = std::max(g_deepest, ++g_depth);
    g_handled.push_back("begin " + std::to_string(msg - win32::WM_USER));
    if (msg == win32::WM_USER) sysEvent();
    g_handled.push_back("end " + std::to_string(msg - win32::WM_USER));
    --g_depth;
    return 0;
}

TEST_F(WinFocus, NestedPumpDoesNothing) {
    if (!win32::GetClassProc("PumpingClass")) win32::RegisterClass("PumpingClass", PumpingProc, 0);
    win32::WindowDesc desc;
    desc.width = desc.height = 32;
    desc.visible = false;
    HWND w = win32::CreateClassWindow("PumpingClass", desc);
    ASSERT_NE(w, nullptr);
    win32::SetForegroundWindow(hWndApp);
    g_handled.clear();
    g_depth = g_deepest = 0;
    // Both messages are queued before the pump starts, so the second is already waiting when the
    // first handler pumps again.
    win32::PostMessage(w, win32::WM_USER, 0, 0);
    win32::PostMessage(w, win32::WM_USER + 1, 0, 0);
    sysEvent();
    // the inner pump returns at once: the second message waits for the outer loop
    EXPECT_EQ(g_handled, (std::vector<std::string>{"begin 0", "end 0", "begin 1", "end 1"}));
    EXPECT_EQ(g_deepest, 1) << "no handler ran inside another";
    // and the guard is lifted again: the next pump takes the next message
    g_handled.clear();
    win32::PostMessage(w, win32::WM_USER + 2, 0, 0);
    sysEvent();
    EXPECT_EQ(g_handled, (std::vector<std::string>{"begin 2", "end 2"}));
    // The window goes first, because Win32 refuses to unregister a class that still has windows.
    win32::DestroyClassWindow(w);
    win32::UnregisterClass("PumpingClass");
}

// ---- sizing ----

class WinSizing : public ::testing::Test {
protected:
    // A mode of 320 x 240 and a frame that adds 10 to the width and 30 to the height. The zoom
    // table is global and is emptied before and after each test.
    void SetUp() override {
        winZoomTableClear();
        winHorFrame = 10;
        winVerFrame = 30;
        VideoW = 320;
        VideoH = 240;
        vidFreeStretch = 0;
    }
    void TearDown() override {
        VideoW = VideoH = 0;
        vidWindowStretch = 0;
        winZoomTableClear();
    }
    // Builds the window rectangle at 100, 100 for the wanted client size and lets winApplySizing
    // correct it in place. A client of 512 x 240 gives a right edge of 622 and a bottom of 370.
    RECT Drag(unsigned edge, int clientW, int clientH) {
        RECT r{100, 100, 100 + clientW + winHorFrame, 100 + clientH + winVerFrame};
        winApplySizing(edge, r, work);
        return r;
    }
    RECT work{0, 0, 4000, 3000};
};

TEST_F(WinSizing, WholeMultiplesSnapAndAreRemembered) {
    vidWindowStretch = 3;
    // 512 / 320 is 1.6, which rounds to 2 and gives 640; the height is already one time 240.
    RECT r = Drag(win32::WMSZ_RIGHT, 512, 240); // 1.6 times the width
    EXPECT_EQ(r.right - r.left - winHorFrame, 640);
    zTWinZoom z;
    ASSERT_TRUE(winZoomTableGet(320, 240, z));
    EXPECT_EQ(z.horizontal, 2);
    EXPECT_EQ(z.vertical, 1);
    // 330 / 320 and 250 / 240 both round to 1. A zoom of one in both directions is not kept, so
    // the entry stored above disappears.
    r = Drag(win32::WMSZ_BOTTOMRIGHT, 330, 250); // back to one time
    EXPECT_EQ(r.right - r.left - winHorFrame, 320);
    EXPECT_EQ(r.bottom - r.top - winVerFrame, 240);
    EXPECT_FALSE(winZoomTableGet(320, 240, z));
    EXPECT_EQ(winZoomTableCount(), 0);
}

TEST_F(WinSizing, LeftAndTopEdgesMoveTheirOwnSide) {
    vidWindowStretch = 2;
    // 900 / 320 rounds to 3 and 500 / 240 to 2. Right and bottom stay at 1010 and 630, so the left
    // edge moves to 40 and the top to 120.
    RECT r = Drag(win32::WMSZ_TOPLEFT, 900, 500);
    EXPECT_EQ(r.right, 100 + 900 + winHorFrame); // the far sides stay
    EXPECT_EQ(r.bottom, 100 + 500 + winVerFrame);
    EXPECT_EQ(r.right - r.left - winHorFrame, 960);
    EXPECT_EQ(r.bottom - r.top - winVerFrame, 480);
}

TEST_F(WinSizing, AMultipleOutsideTheWorkAreaIsTakenOff) {
    vidWindowStretch = 3;
    work = RECT{0, 0, 1100, 3000};
    // Three times fits: 100 + 960 + 10 is 1070, inside the limit of 1100.
    RECT r = Drag(win32::WMSZ_RIGHT, 1280, 240); // 4 times would end at 1390
    EXPECT_LE(r.right, work.right);
    EXPECT_EQ(r.right - r.left - winHorFrame, 960);
}

TEST_F(WinSizing, FixedFreeAndReportedModes) {
    struct Case {
        int stretch;
        int freeStretch;
        int clientW; // expected after dragging the right edge to 700
    } cases[] = {{0, 0, 320}, {1, 1, 700}, {4, 0, 700}};
    for (const Case& c : cases) {
        vidWindowStretch = c.stretch;
        vidFreeStretch = c.freeStretch;
        RECT r = Drag(win32::WMSZ_RIGHT, 700, 240);
        EXPECT_EQ(r.right - r.left - winHorFrame, c.clientW) << "mode " << c.stretch;
    }
}

TEST_F(WinSizing, TheThirtyThirdModeSizeIsNotRemembered) {
    vidWindowStretch = 3;
    // Each round uses a mode size of its own, 100 to 132 wide, and drags it to double width so
    // that there is a zoom to store. The table holds 32 entries and keeps the old ones when full,
    // so width 132 is the one left out.
    for (int i = 0; i < 33; ++i) {
        VideoW = 100 + i;
        VideoH = 100;
        Drag(win32::WMSZ_RIGHT, 2 * VideoW, 100);
    }
    EXPECT_EQ(winZoomTableCount(), 32);
    zTWinZoom z;
    EXPECT_TRUE(winZoomTableGet(100, 100, z));
    EXPECT_TRUE(winZoomTableGet(131, 100, z));
    EXPECT_FALSE(winZoomTableGet(132, 100, z));
}

TEST_F(WinSizing, AResizeReportedBySdlSnapsTheWindow) {
    wintest::OpenMainWindow();
    ASSERT_NE(hWndApp, nullptr);
    vidWindowStretch = 3;
    RECT frame{0, 0, 0, 0};
    win32::GetWindowFrame(hWndApp, &frame);
    // The frame rectangle holds border widths, not coordinates, so opposite sides are added. The
    // real window's sums replace the 10 and 30 from SetUp.
    winHorFrame = frame.left + frame.right;
    winVerFrame = frame.top + frame.bottom;
    // 520 / 320 is 1.625 and rounds to 2, 250 / 240 rounds to 1; the window should settle at 640 x
    // 240.
    win32::SetWindowClientSize(hWndApp, 520, 250);
    // Several pumps leave room for the resize report and for the events that the correction itself
    // causes.
    for (int i = 0; i < 5; ++i)
        sysEvent();
    int w = 0, h = 0;
    win32::GetWindowClientSize(hWndApp, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 240);
    wintest::CloseMainWindow();
}

// ---- keys ----

TEST(WinKeys, EatenKeysInFullScreen) {
    // Win32 virtual-key codes; A stands for an ordinary key, which passes even with Alt and Ctrl
    // held.
    enum { TAB = 9, ESC = 27, DEL = 46, LWIN = 91, RWIN = 92, A = 65 };
    struct Case {
        int vk;
        bool alt, ctrl, eaten;
    } cases[] = {
        {TAB, true, false, true},   {TAB, false, false, false}, {ESC, true, false, true},
        {ESC, false, true, true},   {ESC, false, false, false}, {LWIN, false, false, true},
        {RWIN, false, false, true}, {DEL, false, true, true},   {DEL, true, false, false},
        {A, true, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(winIsEatenKey(c.vk, c.alt, c.ctrl), c.eaten)
            << c.vk << " alt " << c.alt << " ctrl " << c.ctrl;
}

TEST(WinKeys, BlockingFollowsTheOptionAndLogsEatenKeys) {
    wintest::OpenMainWindow();
    std::vector<std::string> log;
    zerr.SetFilterLevel(0);
    zerr.SetLineListener([&](const zSTRING& line) { log.push_back(line.ToStdString()); });
    // Success is reported although no hook is installed; the return value alone does not tell
    // whether keys are blocked.
    EXPECT_TRUE(sysKillWindowsKeys(true)); // no options: nothing
    EXPECT_FALSE(winKeyHookInstalled());
    zoptions = new zCOption();
    zoptions->Init("", false);
    zoptions->WriteBool(zOPT_SEC_ENGINE, "zKillSysKeys", 1);
    EXPECT_TRUE(sysKillWindowsKeys(true));
    EXPECT_TRUE(winKeyHookInstalled());
    // 27 is Esc, here with Ctrl held.
    EXPECT_TRUE(winFilterKey(27, false, true));
    EXPECT_FALSE(winFilterKey(27, false, false)); // Esc alone reaches the game
    EXPECT_TRUE(sysKillWindowsKeys(false));
    EXPECT_FALSE(winFilterKey(27, false, true));
    int ate = 0;
    for (const auto& l : log)
        if (l.find("C: ate keystroke!") != std::string::npos) ++ate;
    // Three keys went through the filter, but just the first was eaten: the second had no
    // modifier, and the third came after blocking was switched off.
    EXPECT_EQ(ate, 1);
    // The listener writes to the local log, so it has to be removed before that vector goes out of
    // scope.
    zerr.SetLineListener(nullptr);
    delete zoptions;
    zoptions = nullptr;
    wintest::CloseMainWindow();
}

} // namespace

// The window layer and the message pump.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/win32/msgpump_sdl.h"
#include "platform/win32/window_sdl.h"
#include "platform/win32/window.h"

#include <X11/Xlib.h>

namespace {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        win32::WindowDesc desc;
        desc.title = "window test";
        desc.width = 320;
        desc.height = 200;
        desc.resizable = true;
        window = win32::CreateAppWindow(desc);
        ASSERT_NE(window, nullptr) << win32::GetLastWindowError();
        win32::PumpMessages();
        win32::ClearWindowEvents();
        win32::ClearQuitRequest();
    }
    void TearDown() override { win32::DestroyAppWindow(window); }
    HWND window = nullptr;
};

TEST_F(WindowTest, SizeFullScreenAndBackKeepTheWindowedSize) {
    int w = 0, h = 0;
    ASSERT_TRUE(win32::GetWindowClientSize(window, &w, &h));
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    ASSERT_TRUE(win32::SetWindowClientSize(window, 400, 300));
    win32::GetWindowClientSize(window, &w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    EXPECT_FALSE(win32::SetWindowClientSize(window, 0, 300));
    EXPECT_STRNE(win32::GetLastWindowError(), "");

    ASSERT_TRUE(win32::SetWindowFullscreen(window, true, 640, 480, 0)) << win32::GetLastWindowError();
    EXPECT_TRUE(win32::IsWindowFullscreen(window));
    ASSERT_TRUE(win32::SetWindowFullscreen(window, false, 0, 0, 0));
    EXPECT_FALSE(win32::IsWindowFullscreen(window));
    win32::GetWindowClientSize(window, &w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    EXPECT_FALSE(win32::SetWindowFullscreen(window, true, 0, 0, 0));
}

TEST(NearestDisplayMode, SizeFirstThenRefresh) {
    const std::vector<win32::DisplayModeSize> modes = {
        {1920, 1080, 60}, {1920, 1080, 50}, {1280, 1024, 75}, {1024, 768, 60}, {800, 600, 60}};
    struct Case {
        int w, h, hz, want;
    } cases[] = {
        {1024, 768, 0, 3},                        // a listed size
        {1000, 750, 0, 3},                        // between sizes: the nearest
        {640, 480, 0, 4},                         // below every size: the smallest
        {5000, 4000, 0, 0},                       // above every size: the largest
        {1920, 1080, 0, 0},                       // any refresh: the first listed
        {1920, 1080, 50, 1}, {1920, 1080, 55, 0}, // a tie of refresh rates keeps the first
    };
    for (const Case& c : cases)
        EXPECT_EQ(win32::NearestDisplayMode(modes, c.w, c.h, c.hz), c.want)
            << c.w << "x" << c.h << "@" << c.hz;
    EXPECT_EQ(win32::NearestDisplayMode({}, 800, 600, 0), -1);
}

// A picture smaller than the full screen's mode is drawn over the screen: scaled in its
// proportions as far as the screen allows, centred along the other side.
TEST(FitPicture, ScaledWholeAndCentred) {
    struct Case {
        int w, h, sw, sh;
        RECT want;
    } cases[] = {
        {800, 600, 1024, 768, {0, 0, 1024, 768}},      // the same proportions: the whole screen
        {800, 600, 1920, 1080, {240, 0, 1680, 1080}},  // a wider screen: bars left and right
        {800, 600, 1280, 1024, {0, 32, 1280, 992}},    // a taller screen: bars above and below
        {640, 480, 1366, 768, {171, 0, 1195, 768}},    // an odd width, centred to the pixel
        {1024, 768, 1024, 768, {0, 0, 1024, 768}},     // the screen's own size
        {0, 600, 1024, 768, {0, 0, 1024, 768}},        // no picture size: the whole screen
    };
    for (const Case& c : cases) {
        const RECT r = win32::FitPicture(c.w, c.h, c.sw, c.sh);
        EXPECT_EQ(std::make_tuple(r.left, r.top, r.right, r.bottom),
                  std::make_tuple(c.want.left, c.want.top, c.want.right, c.want.bottom))
            << c.w << "x" << c.h << " on " << c.sw << "x" << c.sh;
    }
}

// Full screen takes one of the display's own modes, never the size asked when the display lacks it.
TEST_F(WindowTest, FullScreenTakesTheNearestListedMode) {
    SDL_Window* sdl = win32::GetSdlWindow(window);
    ASSERT_NE(sdl, nullptr);
    const int display = std::max(0, SDL_GetWindowDisplayIndex(sdl));
    std::vector<win32::DisplayModeSize> listed;
    for (int i = 0; i < SDL_GetNumDisplayModes(display); ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(display, i, &m) == 0 && m.w > 0 && m.h > 0)
            listed.push_back({m.w, m.h, m.refresh_rate});
    }
    SDL_DisplayMode desktop{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(display, &desktop), 0);
    if (listed.empty()) listed.push_back({desktop.w, desktop.h, desktop.refresh_rate});
    for (auto [w, h] : {std::pair{5000, 4000}, std::pair{777, 555}}) {
        ASSERT_TRUE(win32::SetWindowFullscreen(window, true, w, h, 0)) << win32::GetLastWindowError();
        const win32::DisplayModeSize& want = listed[size_t(win32::NearestDisplayMode(listed, w, h, 0))];
        int sw = 0, sh = 0;
        SDL_GetWindowSize(sdl, &sw, &sh);
        EXPECT_EQ(sw, want.width) << w << "x" << h;
        EXPECT_EQ(sh, want.height) << w << "x" << h;
        int mw = 0, mh = 0;
        ASSERT_TRUE(win32::GetWindowFullscreenMode(window, &mw, &mh, nullptr));
        EXPECT_EQ(mw, want.width);
        EXPECT_EQ(mh, want.height);
    }
    ASSERT_TRUE(win32::SetWindowFullscreen(window, false, 0, 0, 0));
    int mw = -1;
    win32::GetWindowFullscreenMode(window, &mw, nullptr, nullptr);
    EXPECT_EQ(mw, 0);
}

TEST_F(WindowTest, StaleHandlesAreRefused) {
    win32::WindowDesc desc;
    HWND other = win32::CreateAppWindow(desc);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(win32::GetActiveAppWindow() == other || win32::GetActiveAppWindow() == win32::GetFocusWindow(),
              true);
    win32::DestroyAppWindow(other);
    EXPECT_FALSE(win32::IsAppWindow(other));
    EXPECT_FALSE(win32::SetWindowClientSize(other, 10, 10));
    EXPECT_FALSE(win32::ShowAppWindow(other, win32::WindowShow::Raise));
    win32::DestroyAppWindow(other); // a second destroy does nothing
    EXPECT_TRUE(win32::IsAppWindow(window));
    EXPECT_EQ(win32::GetActiveAppWindow() == window || win32::GetFocusWindow() != nullptr, true);
}

TEST_F(WindowTest, SizeChangesArriveAsEvents) {
    ASSERT_TRUE(win32::SetWindowClientSize(window, 330, 210));
    ASSERT_TRUE(win32::SetWindowClientSize(window, 340, 220)); // pending size events merge into the newest
    EXPECT_GT(win32::PumpMessages(), 0);
    std::vector<win32::WindowEvent> sizes;
    win32::WindowEvent e;
    while (win32::PopWindowEvent(&e))
        if (e.type == win32::WindowEventType::Resized) sizes.push_back(e);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().window, window);
    EXPECT_EQ(sizes.back().width, 340);
    EXPECT_EQ(sizes.back().height, 220);
    EXPECT_FALSE(win32::PeekWindowEvent(&e));
}

TEST_F(WindowTest, QueueKeepsTheNewestAndQuitStaysRequested) {
    // The system's interrupt becomes a quit request (SDL turns the signal into a quit event).
    std::raise(SIGINT);
    win32::PumpMessages();
    EXPECT_TRUE(win32::QuitRequested());
    win32::WindowEvent first{};
    ASSERT_TRUE(win32::PeekWindowEvent(&first));
    EXPECT_EQ(first.type, win32::WindowEventType::Quit);
    for (int i = 0; i < 300; ++i) {
        win32::SetWindowClientSize(window, 100 + i, 100);
        win32::PumpMessages();
    }
    EXPECT_EQ(win32::WindowEventCount(), 256u);
    ASSERT_TRUE(win32::PeekWindowEvent(&first));
    EXPECT_EQ(first.type, win32::WindowEventType::Resized);
    EXPECT_EQ(first.width, 399 - 255);
    win32::WindowEvent last{};
    while (win32::PopWindowEvent(&last)) {
    }
    EXPECT_EQ(last.width, 399);
    EXPECT_TRUE(win32::QuitRequested()); // dropped from the queue, still requested
    win32::ClearQuitRequest();
    EXPECT_FALSE(win32::QuitRequested());
}

// A window destroyed from outside: the X error of the next drawing on it is no end of the run but
// a close request of the window, as the close button gives; other errors are not taken for one.
TEST_F(WindowTest, ALostWindowIsAskedToCloseAsByItsCloseButton) {
    XErrorEvent other{};
    other.type = 0;
    other.error_code = BadValue;
    win32::LostWindowXErrorHandler(nullptr, &other);
    win32::PumpMessages();
    EXPECT_EQ(win32::WindowEventCount(), 0u);
    for (unsigned char code :
         {static_cast<unsigned char>(BadDrawable), static_cast<unsigned char>(BadWindow)}) {
        SCOPED_TRACE(static_cast<int>(code));
        XErrorEvent lost{};
        lost.type = 0;
        lost.error_code = code;
        EXPECT_EQ(win32::LostWindowXErrorHandler(nullptr, &lost), 0);
        win32::PumpMessages();
        win32::WindowEvent e{};
        ASSERT_TRUE(win32::PopWindowEvent(&e));
        EXPECT_EQ(e.type, win32::WindowEventType::CloseRequested);
        EXPECT_EQ(e.window, window);
        EXPECT_FALSE(win32::PopWindowEvent(&e)) << "asked once";
        EXPECT_FALSE(win32::QuitRequested());
    }
}

TEST(Cursor, CounterFollowsShowsAndHides) {
    int base = win32::ShowCursor(true) - 1;
    EXPECT_EQ(win32::ShowCursor(false), base);
    EXPECT_EQ(win32::ShowCursor(false), base - 1);
    EXPECT_EQ(win32::ShowCursor(true), base);
}

} // namespace

namespace {

int g_keysSeen = 0;
void CountKeys(const SDL_Event& e, void*) {
    if (e.type == SDL_KEYDOWN) ++g_keysSeen;
}
bool EatSystemKeys(int vk, bool, bool ctrl) {
    return vk == 91 || (vk == 27 && ctrl);
}

void PushKey(SDL_Scancode code, Uint16 mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

TEST(MessagePump, TheKeyboardFilterDropsKeysBeforeTheInput) {
    ASSERT_TRUE(win32::EnsureSdlVideo());
    win32::PumpMessages();
    win32::SetSdlInputHook(CountKeys, nullptr);
    win32::SetLowLevelKeyboardFilter(EatSystemKeys);
    g_keysSeen = 0;
    PushKey(SDL_SCANCODE_LGUI, 0);
    PushKey(SDL_SCANCODE_ESCAPE, KMOD_LCTRL);
    PushKey(SDL_SCANCODE_ESCAPE, 0);
    win32::PumpMessages();
    EXPECT_EQ(g_keysSeen, 1); // Escape alone
    win32::SetLowLevelKeyboardFilter(nullptr);
    PushKey(SDL_SCANCODE_LGUI, 0);
    win32::PumpMessages();
    EXPECT_EQ(g_keysSeen, 2);
    win32::SetSdlInputHook(nullptr, nullptr);
}

} // namespace

// A lost X connection ends the run there and then: saying so, with exit code 1, and without the
// exit handlers (the sound library's among them) that would run while other threads still work.
TEST(WindowLostDisplay, ALostConnectionEndsTheRunWithoutTheExitHandlers) {
    EXPECT_EXIT(
        {
            std::atexit([] { std::fputs("exit handlers ran\n", stderr); });
            win32::LostDisplayXIOErrorHandler(nullptr);
        },
        ::testing::ExitedWithCode(1), "the connection to the display is lost; the game ends\n$");
}

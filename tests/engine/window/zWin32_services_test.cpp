// Window-layer services: the KB numbers, the version, the trace, the allocator with its
// out-of-memory dialog, and the painted captions against the caption drawn another way.
#include "engine/window/zWin32_Caption.h"
#include "engine/window/zWin32_Dialogs.h"
#include "platform/win32/dialog.h"
#include "tests/engine/window/winlayer_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>

namespace {

TEST(WinServices, KilobyteNumbersAreRoundedAndGrouped) {
    struct Case {
        long long bytes;
        const char* text;
    } cases[] = {
        {0, "0"},
        {511, "0"},
        {512, "1"},
        {1048576, "1.024"},
        {1234567LL * 1024, "1.234.567"},
        {1000LL * 1024, "1.000"},
        {-2048, "-2"},
        {-1048576, "-1.024"},
        {999LL * 1024 + 600, "1.000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(winFormatKB(c.bytes).ToStdString(), c.text) << c.bytes;
}

TEST(WinServices, VersionIsTheNtFamily) {
    zTWindowsVersionInformation v = GetWinVersion();
    EXPECT_EQ(v.versionCode, 8);
    EXPECT_EQ(v.versionText.ToStdString(), "5.1");
    EXPECT_TRUE(v.extra.IsEmpty());
    EXPECT_FALSE(sysGotDebugger()); // the tests do not run under a debugger
}

TEST(WinServices, TraceFormatsUnderTheMutexAndEndsTheLine) {
    TRACE("WIN: %s %d", "x", 5);
    EXPECT_EQ(winGetLastTrace().ToStdString(), "WIN: x 5\r\n");
    std::string longText(3000, 'y');
    TRACE("%s", longText.c_str());
    EXPECT_EQ(winGetLastTrace().Length(), 3002);
}

TEST(WinServices, SettingsBlobsAreNotKept) {
    unsigned char buf[4] = {7, 7, 7, 7};
    EXPECT_EQ(cfgGetBinary("x", buf, 4), 0);
    EXPECT_EQ(buf[0], 7);
}

TEST(WinServices, BlocksAreZeroFilledAndResizesZeroExtend) {
    unsigned char* p = static_cast<unsigned char*>(sysAlloc(100));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(p[i], 0);
    std::memset(p, 0xAB, 100);
    p = static_cast<unsigned char*>(sysReAlloc(p, 300));
    EXPECT_EQ(p[99], 0xAB);
    for (int i = 100; i < 300; ++i)
        ASSERT_EQ(p[i], 0) << i;
    p = static_cast<unsigned char*>(sysReAlloc(p, 10));
    EXPECT_EQ(p[9], 0xAB);
    sysFree(p);
}

int g_failures = 0;
void* FailingAlloc(std::size_t bytes) {
    if (g_failures > 0) {
        --g_failures;
        return nullptr;
    }
    return std::malloc(bytes);
}

TEST(WinServices, OutOfMemoryDialogRetriesWithLiveStatus) {
    g_failures = 1;
    winSetAllocFunc(FailingAlloc);
    std::string required, headline, physical, load;
    win32::SetDialogAutoPress("&Retry");
    win32::SetDialogObserver([&](const win32::Dialog& d) {
        required = d.GetItemText(IDC_OOM_REQUIRED);
        headline = d.GetItemText(IDC_OOM_HEADLINE);
        physical = d.GetItemText(IDC_OOM_PHYS);
        load = d.GetItemText(IDC_OOM_LOAD);
    });
    unsigned char* p = static_cast<unsigned char*>(sysAlloc(1048576));
    win32::SetDialogObserver(nullptr);
    win32::SetDialogAutoPress("");
    winSetAllocFunc(nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[1048575], 0);
    sysFree(p);
    EXPECT_EQ(required, "1.024");
    EXPECT_EQ(headline,
              "Korvad II - 1.30 (fix) has run out of memory!\nCould not allocate 1024 KB memory block");
    EXPECT_FALSE(physical.empty());
    ASSERT_FALSE(load.empty());
    EXPECT_EQ(load.back(), '%');
}

TEST(WinServices, CancelledAllocationEndsTheProcessWithItsCode) {
    int code = wintest::RunInChild([] {
        g_failures = 1000;
        winSetAllocFunc(FailingAlloc);
        win32::SetDialogAutoPress("&Cancel");
        sysAlloc(4096);
        _exit(0);
    });
    EXPECT_EQ(code, zEXIT_OUT_OF_MEMORY);
}

// ---- captions ----

int Channel(std::uint32_t c, int shift) {
    return static_cast<int>((c >> shift) & 0xFF);
}

// The pixels the font lights for the text alone, drawn at (x, y) on an empty image of w x h.
std::set<std::pair<int, int>> TextPixels(const std::string& text, int x, int y, int w, int h) {
    win32::Pixmap p;
    p.Resize(w, h, 0);
    win32::DrawText(p, x, y, text, 0xFFFFFF);
    std::set<std::pair<int, int>> lit;
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx)
            if (p.At(xx, yy) == 0xFFFFFF) lit.insert({xx, yy});
    return lit;
}

// A close button of w x h drawn pixel by pixel: white top and left lines, grey bottom and right
// lines, a light grey face and a black cross of seven pixels each way through its middle.
std::uint32_t CloseButtonPixel(int x, int y, int w, int h) {
    const int cx = w / 2, cy = h / 2;
    if (std::abs(x - cx) <= 3 && std::abs(x - cx) == std::abs(y - cy)) return 0;
    if (y == h - 1 || x == w - 1) return 0x808080;
    if (y == 0 || x == 0) return 0xFFFFFF;
    return 0xC0C0C0;
}

class Caption : public ::testing::Test {
protected:
    void SetUp() override { ccSystem() = zTCaptionSystem(); }
    void TearDown() override { ccSystem() = zTCaptionSystem(); }
    CUSTOMCAPTION Render(int bpp) {
        ccSystem().bpp = bpp;
        CUSTOMCAPTION c;
        c.buttons = CC_BUTTON_CLOSE;
        ccRenderCaption(346, "Out of Memory", c);
        return c;
    }
};

TEST_F(Caption, TextColoursAreKeptReadable) {
    struct Case {
        std::uint32_t in, out;
    } cases[] = {{0x000000, 0xFFFFFF},
                 {0x000080, 0x0000B2},
                 {0x202020, 0x2E2E2E},
                 {0x404040, 0x404040},
                 {0xFFFFFF, 0xFFFFFF}};
    for (const Case& c : cases)
        EXPECT_EQ(ccTextColor(c.in), c.out) << std::hex << c.in;
}

TEST_F(Caption, FirstRowIsTheHalvedRamp) {
    CUSTOMCAPTION c = Render(32);
    ASSERT_TRUE(c.rendered);
    EXPECT_EQ(c.captionWidth, 340);
    EXPECT_EQ(c.pitch, 340);
    win32::Pixmap active = ccCaptionImage(c, true);
    const int length = 340 - 16;
    for (int x : {0, 1, 100, 200, 323})
        EXPECT_EQ(active.At(x, 0), static_cast<std::uint32_t>(x * 0x80 / length / 2)) << x;
    EXPECT_EQ(active.At(330, 0), 0x40u); // the button part keeps the full colour
    win32::Pixmap inactive = ccCaptionImage(c, false);
    EXPECT_EQ(inactive.At(200, 0), 0x010101u * static_cast<std::uint32_t>(200 * 0x80 / length / 2));
}

// Both images of both depths against the caption drawn another way: the title exactly where
// the font alone puts it, near the left and in the middle of the height, in the text colour;
// its shadow one pixel down and right, darker than the ramp; below them the ramp from black to
// the caption colour; the close button at the right. Below 24 bits the gradient keeps to 17
// levels, each within a level of the full-depth image, and the button is the same.
TEST_F(Caption, ImagesShowTheTitleItsShadowTheRampAndTheButton) {
    const zTCaptionSystem& sys = ccSystem();
    const int H = sys.captionHeight, bw = sys.buttonWidth;
    const std::string title = "Out of Memory";
    CUSTOMCAPTION c32 = Render(32);
    CUSTOMCAPTION c16 = Render(16);
    const int width = c32.captionWidth, buttonLeft = width - 2 - bw;
    const int length = width - bw; // the ramp's run: the caption less its one button
    for (bool active : {false, true}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        const win32::Pixmap full = ccCaptionImage(c32, active);
        const win32::Pixmap low = ccCaptionImage(c16, active);
        ASSERT_EQ(full.width, width);
        ASSERT_EQ(full.height, H);
        ASSERT_EQ(low.width, width);
        const std::uint32_t text = active ? sys.textActive : sys.textInactive;
        const std::uint32_t face = active ? sys.captionActive : sys.captionInactive;

        // the title: the pixels of the text colour left of the button are the font's
        std::set<std::pair<int, int>> shown;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < buttonLeft; ++x)
                if (full.At(x, y) == text) shown.insert({x, y});
        int titleX = -1, titleY = -1;
        for (int y = 0; y + win32::TextHeight() <= H && titleX < 0; ++y)
            for (int x = 0; x < 10 && titleX < 0; ++x)
                if (TextPixels(title, x, y, buttonLeft, H) == shown) titleX = x, titleY = y;
        ASSERT_GE(titleX, 0) << "the title is not the font's text anywhere";
        EXPECT_GE(titleX, 2);
        EXPECT_LE(std::abs(2 * titleY + win32::TextHeight() + 1 - H), 2)
            << "the title with its shadow lies within a pixel of the middle";
        EXPECT_LE(titleX + win32::TextWidth(title), buttonLeft);

        // its shadow, and the ramp in the rows below both
        const int clear = H - 2;
        ASSERT_GT(clear, titleY + win32::TextHeight() + 1);
        auto brightness = [](std::uint32_t c) { return Channel(c, 16) + Channel(c, 8) + Channel(c, 0); };
        for (const auto& [x, y] : TextPixels(title, titleX + 1, titleY + 1, buttonLeft, H))
            if (!shown.count({x, y}) && brightness(full.At(x, clear)) > 0) {
                EXPECT_LT(brightness(full.At(x, y)), brightness(full.At(x, clear))) << x << "," << y;
            }
        const int rampFrom = titleX + win32::TextWidth(title) + 8; // past the shadow's softened edge
        for (int y = clear; y < H; ++y)
            for (int x = rampFrom; x < buttonLeft; ++x)
                for (int shift : {16, 8, 0}) {
                    const int v = Channel(full.At(x, y), shift), ramp = x * Channel(face, shift) / length;
                    // softened with the rows above: a few levels darker at most
                    ASSERT_LE(v, ramp) << x << "," << y << ": the ramp";
                    ASSERT_GE(v, ramp - 3) << x << "," << y << ": the ramp";
                    if (x > rampFrom) {
                        ASSERT_GE(v, Channel(full.At(x - 1, y), shift)) << x << "," << y;
                    }
                }

        // the button, the same in both depths
        for (int y = 2; y < H - 2; ++y)
            for (int x = buttonLeft; x < buttonLeft + bw; ++x) {
                const std::uint32_t expected = CloseButtonPixel(x - buttonLeft, y - 2, bw, H - 4);
                ASSERT_EQ(full.At(x, y), expected) << x << "," << y;
                ASSERT_EQ(low.At(x, y), expected) << x << "," << y;
            }

        // 17 levels below 24 bits, each next to the full depth's value
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < buttonLeft; ++x)
                for (int shift : {16, 8, 0}) {
                    const int v = Channel(low.At(x, y), shift);
                    ASSERT_EQ(v % 17, 0) << x << "," << y;
                    ASSERT_LT(std::abs(v - Channel(full.At(x, y), shift)), 17) << x << "," << y;
                }
    }
}

TEST_F(Caption, EightBitDisplaysKeepTheSystemCaption) {
    CUSTOMCAPTION c = Render(8);
    EXPECT_FALSE(c.rendered);
    EXPECT_EQ(ccCaptionImage(c, true).width, 0);
}

TEST_F(Caption, TheDialogShowsThePaintedCaption) {
    win32::Pixmap shown;
    RECT cap{0, 0, 0, 0};
    win32::SetDialogAutoPress("&Quit");
    win32::SetDialogObserver([&](const win32::Dialog& d) {
        shown = d.GetPixels();
        cap = d.CaptionRect();
    });
    winApplicationErrorDialog("test");
    win32::SetDialogObserver(nullptr);
    win32::SetDialogAutoPress("");
    CUSTOMCAPTION c;
    c.buttons = CC_BUTTON_CLOSE;
    ccRenderCaption(346, "Application Error", c);
    win32::Pixmap active = ccCaptionImage(c, true);
    ASSERT_GT(shown.width, 0);
    int differ = 0;
    for (int y = 0; y < active.height; ++y)
        for (int x = 0; x < active.width; ++x)
            if (shown.At(cap.left + x, cap.top + y) != active.At(x, y)) ++differ;
    EXPECT_EQ(differ, 0);
}

} // namespace

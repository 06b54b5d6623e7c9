// Window-layer services: the KB numbers, the version, the trace, the allocator with its
// out-of-memory dialog, and the painted captions against golden images.
#include "engine/window/zWin32_Caption.h"
#include "engine/window/zWin32_Dialogs.h"
#include "platform/win32/dialog.h"
#include "tests/app/winlayer_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Bytes are rounded to the nearest KB and the digits grouped with dots. 511 falls just under half
// a KB and gives 0, while 512 gives 1. Rounding comes before grouping: 999 KB plus 600 bytes
// rounds up to 1000 and so gains a separator.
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
    // A line of 3000 characters must come through uncut; the expected 3002 is the text plus the
    // added "\r\n".
    std::string longText(3000, 'y');
    TRACE("%s", longText.c_str());
    EXPECT_EQ(winGetLastTrace().Length(), 3002);
}

TEST(WinServices, SettingsBlobsAreNotKept) {
    unsigned char buf[4] = {7, 7, 7, 7};
    // The call reports 0 and leaves the caller's buffer alone, so a default placed there
    // beforehand survives.
    EXPECT_EQ(cfgGetBinary("x", buf, 4), 0);
    EXPECT_EQ(buf[0], 7);
}

TEST(WinServices, BlocksAreZeroFilledAndResizesZeroExtend) {
    unsigned char* p = static_cast<unsigned char*>(sysAlloc(100));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(p[i], 0);
    // A non-zero fill tells kept bytes from fresh ones: after growing to 300, byte 99 must still
    // be 0xAB and bytes 100 to 299 must be 0.
    std::memset(p, 0xAB, 100);
    p = static_cast<unsigned char*>(sysReAlloc(p, 300));
    EXPECT_EQ(p[99], 0xAB);
    for (int i = 100; i < 300; ++i)
        ASSERT_EQ(p[i], 0) << i;
    p = static_cast<unsigned char*>(sysReAlloc(p, 10));
    EXPECT_EQ(p[9], 0xAB);
    sysFree(p);
}

// Number of coming FailingAlloc calls that return null. It counts down to 0, after which requests
// go to malloc.
int g_failures = 0;
void* FailingAlloc(std::size_t bytes) {
    if (g_failures > 0) {
        --g_failures;
        return nullptr;
    }
    // malloc promises nothing about the contents, so the zero byte expected after the retry has to
    // come from sysAlloc's own clearing.
    return std::malloc(bytes);
}

TEST(WinServices, OutOfMemoryDialogRetriesWithLiveStatus) {
    // One failure is enough to bring up the dialog; the pressed Retry then asks again and gets
    // memory. The hook, the button and the observer must be in place before sysAlloc, which
    // returns only once the dialog is answered.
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
    // The observer writes to this test's local strings, so it is removed before they go out of
    // scope.
    win32::SetDialogObserver(nullptr);
    win32::SetDialogAutoPress("");
    winSetAllocFunc(nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[1048575], 0);
    sysFree(p);
    // 1048576 bytes are 1024 KB: this field shows them grouped, whereas the headline prints the
    // plain number.
    EXPECT_EQ(required, "1.024");
    EXPECT_EQ(headline,
              "Korvad II - 1.30 (fix) has run out of memory!\nCould not allocate 1024 KB memory block");
    EXPECT_FALSE(physical.empty());
    // back() on an empty string is undefined, so an empty load text has to stop the test here.
    ASSERT_FALSE(load.empty());
    EXPECT_EQ(load.back(), '%');
}

TEST(WinServices, CancelledAllocationEndsTheProcessWithItsCode) {
    // Cancel ends the process, so the allocation runs in a child and its exit code is compared.
    int code = wintest::RunInChild([] {
        g_failures = 1000;
        winSetAllocFunc(FailingAlloc);
        win32::SetDialogAutoPress("&Cancel");
        sysAlloc(4096);
        // Reached only if sysAlloc returns; the child then reports 0 and the comparison fails.
        _exit(0);
    });
    EXPECT_EQ(code, zEXIT_OUT_OF_MEMORY);
}

// ---- captions ----

std::uint64_t Hash(const win32::Pixmap& p) {
    // The golden hashes depend on this seed, the multiplier and the byte order below; changing any
    // of them means taking the hashes anew.
    std::uint64_t h = 1469598103934665603ULL;
    for (std::uint32_t v : p.pixels)
        for (int b = 0; b < 4; ++b) {
            // Bytes are taken by shifting, lowest first, so the result doesn't depend on the byte
            // order of the machine.
            h ^= (v >> (8 * b)) & 0xFF;
            h *= 1099511628211ULL;
        }
    return h;
}

class Caption : public ::testing::Test {
protected:
    // ccSystem() is shared state and Render changes its bpp, so it is put back to defaults before
    // and after each test.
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

// Black becomes white, dark colours are lifted channel by channel with zero channels staying zero
// (blue 0x80 becomes 0xB2), and 0x404040 or brighter passes unchanged in these cases.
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
    // The ramp ends 16 pixels before the right edge, at x = 324. For x = 200, 200 * 128 / 324 is
    // 79, halved to 39. Multiplying before dividing matters, as 200 / 324 alone would be 0 in
    // integers.
    const int length = 340 - 16;
    for (int x : {0, 1, 100, 200, 323})
        EXPECT_EQ(active.At(x, 0), static_cast<std::uint32_t>(x * 0x80 / length / 2)) << x;
    EXPECT_EQ(active.At(330, 0), 0x40u); // the button part keeps the full colour
    win32::Pixmap inactive = ccCaptionImage(c, false);
    // The inactive ramp is grey: the same value 39 goes into all three channels, giving 0x272727.
    EXPECT_EQ(inactive.At(200, 0), 0x010101u * static_cast<std::uint32_t>(200 * 0x80 / length / 2));
}

// The golden images' hashes were taken from images checked by eye (346 pixels wide, "Out of
// Memory", the close button, the stand-in's desktop colours).
TEST_F(Caption, ImagesMatchTheGoldenImages) {
    CUSTOMCAPTION c32 = Render(32);
    CUSTOMCAPTION c16 = Render(16);
    EXPECT_EQ(Hash(c32.image), 0xb8a01a8d14414af7ULL) << std::hex << Hash(c32.image);
    EXPECT_EQ(Hash(c16.image), 0x817f717a265b657cULL) << std::hex << Hash(c16.image);
    // below 24 bits the gradient keeps to 17 levels (the buttons are drawn after)
    win32::Pixmap active = ccCaptionImage(c16, true);
    // The columns stop at 300, short of the button part that begins at 324.
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 300; ++x) {
            // A multiple of 17 has two equal hex digits, such as 0x33 = 51. Red and blue are
            // tested.
            const std::uint32_t v = active.At(x, y);
            ASSERT_EQ(((v >> 16) & 0xFF) % 17, 0u);
            ASSERT_EQ((v & 0xFF) % 17, 0u) << x << "," << y;
        }
}

TEST_F(Caption, EightBitDisplaysKeepTheSystemCaption) {
    // At 8 bits nothing is painted, and asking for the image yields one of width 0 instead of
    // failing.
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
    // Width 0 would mean that the observer never delivered a picture, so there would be nothing to
    // compare.
    ASSERT_GT(shown.width, 0);
    // Mismatches are counted, so a wrong caption gives one failure with a number, not one per
    // pixel.
    int differ = 0;
    for (int y = 0; y < active.height; ++y)
        for (int x = 0; x < active.width; ++x)
            if (shown.At(cap.left + x, cap.top + y) != active.At(x, y)) ++differ;
    EXPECT_EQ(differ, 0);
}

} // namespace

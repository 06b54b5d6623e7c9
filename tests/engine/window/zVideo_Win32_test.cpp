// The video layer: the sorted mode list, mode matching, the pixel-format globals and the frame
// counter on an injected clock.
#include "tests/engine/window/winlayer_fixture.h"

#include <gtest/gtest.h>

namespace {

// Time in milliseconds that Clock hands to the video layer. Tests move it by hand, so frame rates
// do not depend on how fast the test runs.
std::uint32_t g_now = 0;
std::uint32_t Clock() {
    return g_now;
}

VIDMODE Request(std::uint32_t w, std::uint32_t h, std::uint8_t bpp, std::uint8_t kind) {
    VIDMODE m;
    m.width = w;
    m.height = h;
    m.bpp = bpp;
    m.kind = kind;
    return m;
}

// Mode filters answer non-zero to keep a mode in the list and 0 to drop it.
int RefuseAll(const VIDMODE&) {
    return 0;
}
int Only16(const VIDMODE& m) {
    return m.bpp == 16;
}

// The layer keeps its settings, mode and clock in globals. TearDown therefore puts back default
// settings and drops the injected clock, so that no test hands its state to the next.
class Video : public ::testing::Test {
protected:
    void SetUp() override {
        vidReset();
        VIDEO_INFO info;
        info.hideMenu = 1;
        info.windowStretch = 3;
        vidSetModeEx(info);
    }
    void TearDown() override {
        VIDEO_INFO info;
        vidSetModeEx(info);
        vidSetClock(nullptr);
        vidReset();
    }
};

TEST_F(Video, ModeListIsSortedByDepthThenArea) {
    VIDMODE modes[64];
    const int n = vidGetModeList(nullptr, modes, 64);
    // Eight sizes in each of the three depths 32, 16 and 8 bits.
    ASSERT_EQ(n, 24);
    EXPECT_EQ(modes[0].width, 1024u);
    EXPECT_EQ(modes[0].height, 768u);
    EXPECT_EQ(modes[0].bpp, 32);
    EXPECT_EQ(modes[0].kind, VIDMODE_DIB);
    EXPECT_EQ(modes[0].hardware, 0);
    for (int i = 1; i < n; ++i) {
        ASSERT_GE(modes[i - 1].bpp, modes[i].bpp);
        if (modes[i - 1].bpp == modes[i].bpp) {
            EXPECT_GT(modes[i - 1].width * modes[i - 1].height, modes[i].width * modes[i].height);
        }
    }
    EXPECT_EQ(modes[23].width, 320u);
    EXPECT_EQ(modes[23].height, 200u);
    EXPECT_EQ(modes[23].bpp, 8);
    // With room for three entries the result is the number written, not the 24 that exist.
    EXPECT_EQ(vidGetModeList(nullptr, modes, 3), 3);
    EXPECT_STREQ(vidGetKindName(VIDMODE_DIB), "Window (DIB)");
}

// A zero width, height or depth matches everything. A request of 0 x 0 at 16 bits finds eight
// modes, the largest first, and 640 x 480 at depth 0 finds one per depth, 32 bits first.
TEST_F(Video, RequestsMatchAsTheRulesSay) {
    struct Case {
        VIDMODE request;
        int found;
        std::uint32_t w, h;
        int bpp;
    } cases[] = {
        {Request(800, 600, 32, VIDMODE_DIB), 1, 800, 600, 32},
        {Request(800, 600, 24, VIDMODE_DIB), 0, 0, 0, 0},
        {Request(0, 0, 16, VIDMODE_ANY_WINDOWED), 8, 1024, 768, 16},
        {Request(1280, 1024, 32, VIDMODE_ANY), 0, 0, 0, 0},
        {Request(640, 480, 0, VIDMODE_ANY), 3, 640, 480, 32},
        {Request(640, 480, 32, VIDMODE_ANY_FULLSCREEN), 0, 0, 0, 0},
        {Request(640, 480, 32, VIDMODE_DDRAW), 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        VIDMODE out[32];
        const int n = vidGetModeList(&c.request, out, 32);
        EXPECT_EQ(n, c.found) << c.request.width << "x" << c.request.height << "x" << int(c.request.bpp);
        if (n > 0) {
            EXPECT_EQ(out[0].width, c.w);
            EXPECT_EQ(out[0].height, c.h);
            EXPECT_EQ(out[0].bpp, c.bpp);
        }
    }
    VIDMODE hw = Request(640, 480, 32, VIDMODE_DIB);
    hw.hardware = 1; // DIB modes are not hardware modes
    EXPECT_EQ(vidGetModeList(&hw, nullptr, 8), 0);
    VIDMODE masked = Request(640, 480, 32, VIDMODE_DIB);
    masked.maskFlag = 1;
    masked.redMask = 0xFF0000;
    EXPECT_EQ(vidGetModeList(&masked, nullptr, 8), 0); // list modes carry no masks until set
}

TEST_F(Video, SetModePicksTheFirstMatchAndDerivesThePixelFormat) {
    ASSERT_EQ(vidSetMode(Request(800, 600, 32, VIDMODE_DIB)), 1);
    EXPECT_EQ(VideoHwModeCur.width, 800u);
    EXPECT_EQ(VideoHwModeCur.surfaces, 1);
    EXPECT_EQ(VideoHwModeCur.backBuffers, 0);
    EXPECT_EQ(VideoW, 800);
    EXPECT_EQ(VideoRGBSize, 0x888);
    EXPECT_EQ(VideoRPos, 16);
    EXPECT_EQ(VideoGPos, 8);
    EXPECT_EQ(VideoBPos, 0);
    int pitch = 0;
    EXPECT_NE(vidGetDIBBits(&pitch), nullptr);
    // A row of 800 pixels at four bytes each takes 3200 bytes.
    EXPECT_EQ(pitch, 800 * 4);

    ASSERT_EQ(vidSetMode(Request(0, 0, 16, VIDMODE_ANY_WINDOWED)), 1); // what the renderer's closing asks
    EXPECT_EQ(VideoHwModeCur.width, 1024u);
    EXPECT_EQ(VideoHwModeCur.bpp, 16);
    // These two keep the requested size, here 0 x 0, while VideoHwModeCur holds the size of the
    // mode picked.
    EXPECT_EQ(VideoW, 0);
    EXPECT_EQ(VideoH, 0);
    // One hex digit per channel: 5 bits red, 6 green, 5 blue. Red thus fills bits 11 to 15, the
    // mask 0xF800, and green starts at bit 5.
    EXPECT_EQ(VideoRGBSize, 0x565);
    EXPECT_EQ(VideoRMask, 0xF800u);
    EXPECT_EQ(VideoGPos, 5);
    EXPECT_EQ(VideoGSize, 6);

    ASSERT_EQ(vidSetMode(Request(320, 200, 8, VIDMODE_DIB)), 1);
    // An 8-bit mode has no channel masks, so the 16-bit values from the step before must be
    // cleared.
    EXPECT_EQ(VideoRGBSize, 0);
    EXPECT_EQ(VideoRMask, 0u);

    const VIDMODE before = VideoHwModeCur;
    EXPECT_EQ(vidSetMode(Request(1600, 1200, 32, VIDMODE_DIB)), 0); // nothing changes
    EXPECT_EQ(VideoHwModeCur.width, before.width);
    EXPECT_EQ(vidBusyMode, 0);
}

TEST_F(Video, AFilterDecidesWhatIsListed) {
    VIDEO_INFO info;
    info.modeFilter = RefuseAll;
    vidSetModeEx(info);
    EXPECT_EQ(vidGetNumModes(), 0);
    EXPECT_EQ(vidSetMode(Request(0, 0, 0, VIDMODE_ANY)), 0);
    // The new filter counts as soon as vidSetModeEx gets it; no vidReset is needed in between.
    info.modeFilter = Only16;
    vidSetModeEx(info);
    EXPECT_EQ(vidGetNumModes(), 8);
    info.modeFilter = nullptr;
    info.onlyFullScreen = 1; // no window modes at all
    vidSetModeEx(info);
    EXPECT_EQ(vidGetNumModes(), 0);
}

TEST_F(Video, FrameRateCountsTheLastSecond) {
    vidSetClock(Clock);
    g_now = 100;
    for (int i = 0; i < 30; ++i)
        vidSetFrameReady();
    EXPECT_EQ(vidGetFPSRate(), 0); // the first second after start

    for (int f = 0; f < 120; ++f) { // two seconds at 60 frames
        g_now = 5000 + static_cast<std::uint32_t>(f * 1000 / 60);
        vidSetFrameReady();
    }
    // The clock now reads 6988, so the last second starts at 5988. Frame 59 came at 5983 and is
    // out, frame 60 at 6000 is in, which leaves frames 60 to 119.
    g_now += 5; // asked between two frames
    EXPECT_EQ(vidGetFPSRate(), 60);

    for (int f = 0; f < 600; ++f) { // 300 frames a second
        if (f % 3 == 0) g_now += 10;
        vidSetFrameReady();
    }
    // About 300 frames fell into the last second, but the reported rate stops at 256.
    EXPECT_EQ(vidGetFPSRate(), 256);

    g_now += 5000; // nothing drawn for a while
    EXPECT_EQ(vidGetFPSRate(), 0);
}

} // namespace

// Each frame the renderer begins is counted by the window layer's frame-rate counter.
#include <gtest/gtest.h>

#include "engine/window/zVideo_Win32.h"
#include "tests/engine/render/d3d/zRenderer_d3d_fixture.h"

namespace rndtest {
namespace {

std::uint32_t g_now = 0;
std::uint32_t Clock() {
    return g_now;
}

class FrameRateTest : public RendererTest {};

TEST_F(FrameRateTest, EveryBegunFrameIsCounted) {
    OpenWindowed();
    vidResetFrames();
    vidSetClock(Clock);
    g_now = 10000;
    for (int i = 0; i < 5; ++i) {
        rnd->BeginFrame();
        rnd->EndFrame();
        g_now += 20;
    }
    EXPECT_EQ(vidGetFPSRate(), 5);
    vidSetClock(nullptr);
    vidResetFrames();
}

} // namespace
} // namespace rndtest

// The sky drawn headless on the Direct3D renderer with the demo's sky textures: the indoor
// clear, the outdoor sky at noon and at midnight, and rain, read back at sample points.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/effects/zSky.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/render/z3d.h"
#include "engine/render/zTexture.h"
#include "engine/world/zVob.h"
#include "tests/engine/effects/sky_d3d_fixture.h"
#include "tests/support/testsupport.h"

// Mesa keeps memory of its own past exit: no leak checking in this binary.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

namespace rndtest {
namespace {

class SkyRender : public SkySceneD3DTest {
protected:
    void SetUp() override {
        SkySceneD3DTest::SetUp();
        PrepareSky("sky_d3d",
                   {"DEFAULT.TGA", "SKYDAY_LAYER0_A0.TGA", "SKYDAY_LAYER1_A0.TGA", "SKYNIGHT_LAYER0_A0.TGA",
                    "SKYNIGHT_LAYER1_A0.TGA", "SKYRAINCLOUDS.TGA", "SKYRAIN.TGA", "SKYRAINSPLASH.TGA"});
    }
    static int Diff(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }
    // Pixels of rows y0 .. y1 (every third) farther than tolerance from c, and how many were looked at.
    std::pair<int, int> CountOff(const std::vector<Rgb>& shot, int y0, int y1, Rgb c, int tolerance) {
        int off = 0, n = 0;
        for (int y = y0; y < y1; y += 3)
            for (int x = 0; x < W(); x += 3) {
                n++;
                off += Diff(shot[size_t(y) * W() + x], c) > tolerance ? 1 : 0;
            }
        return {off, n};
    }
};

TEST_F(SkyRender, IndoorsTheScreenTakesTheBackgroundColour) {
    Open();
    zCSkyControler_Indoor sky;
    sky.SetBackgroundColor(zCOLOR(40, 80, 120, 255));
    Frame(sky);
    for (auto [x, y] : {std::pair{5, 5}, {W() / 2, H() / 2}, {W() - 5, H() - 5}})
        ExpectRgb(Pixel(x, y), 40, 80, 120, "");
}

TEST_F(SkyRender, AtNoonTheDayLayerIsAboveAndTheFogColourBelow) {
    Open();
    zCSkyControler_Outdoor sky;
    sky.SetTime(0.0f);
    Frame(sky);
    // h = 0.05 from the state: (120, 140, 180) * 0.975 + 120 * 0.025
    ExpectRgb(Pixel(W() / 2, H() * 3 / 4), 120, 140, 179, "below the horizon");
    ExpectRgb(Pixel(5, H() - 5), 120, 140, 179, "bottom corner");
    // the day cloud layers lie over the upper sky; nothing of them below the horizon
    const std::vector<Rgb> shot = Snapshot();
    const auto [upper, n] = CountOff(shot, 0, H() / 2 - 20, {120, 140, 179}, 30);
    EXPECT_GT(upper, n / 20) << "clouds above";
    EXPECT_EQ(CountOff(shot, H() / 2 + 20, H(), {120, 140, 179}, 6).first, 0) << "fog colour below";
}

TEST_F(SkyRender, AtMidnightTheStarsAreAboveTheNightFog) {
    Open();
    zCSkyControler_Outdoor sky;
    sky.SetTime(0.5f);
    Frame(sky);
    ExpectRgb(Pixel(W() / 2, H() * 3 / 4), 5, 5, 20, "below the horizon");
    const std::vector<Rgb> shot = Snapshot();
    const auto [upper, n] = CountOff(shot, 0, H() / 2 - 20, {5, 5, 20}, 12);
    EXPECT_GT(upper, n / 20) << "the night layers above";
    EXPECT_EQ(CountOff(shot, H() / 2 + 20, H(), {5, 5, 20}, 6).first, 0) << "night fog below";
    int bright = 0;
    for (const Rgb& p : shot)
        bright += (p.r > 200 && p.g > 200) ? 1 : 0;
    EXPECT_LT(bright, int(shot.size()) / 50) << "no day sky at night";
}

TEST_F(SkyRender, RainGreysTheFogCoversTheSkyAndDrawsStreaks) {
    Open();
    zCSkyControler_Outdoor sky;
    sky.SetTime(0.1f);
    sky.SetRainFXWeight(0.5f, 0.1f);
    for (int i = 0; i < 60; i++)
        Frame(sky); // more than a drop's fall time
    EXPECT_FLOAT_EQ(sky.rainWeight, 1);
    EXPECT_EQ(sky.isRaining, 1);
    EXPECT_GT(sky.rainFX->numDrops, 0);
    // the fog turns grey; rain clouds lie opaque over the sky
    int grey = 0, streak = 0, n = 0;
    const std::vector<Rgb> shot = Snapshot();
    for (int y = H() / 2 + 4; y < H(); y += 3)
        for (int x = 0; x < W(); x += 3) {
            const Rgb p = shot[size_t(y) * W() + x];
            n++;
            if (Diff(p, {120, 120, 120}) <= 6)
                grey++;
            else if (p.r > 130 && p.b > p.r)
                streak++;
        }
    EXPECT_GT(grey, n / 2) << "the rain fog";
    EXPECT_GT(streak, 0) << "rain streaks";
    // the grey rain clouds hide the day layers
    const Rgb top = shot[size_t(H() / 4) * W() + W() / 2];
    EXPECT_LE(std::abs(top.r - top.g), 4);
    EXPECT_LE(std::abs(top.g - top.b), 12);
    EXPECT_LT(top.r, 200);
}

} // namespace
} // namespace rndtest

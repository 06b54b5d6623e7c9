// The outdoor sky near sunset drawn headless on the Direct3D renderer with the demo's sun and
// lens flare: the sun's disc and its flare sprites along the line through the screen centre, read
// back at sample points and against the same frames without flare definitions.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/effects/zLensflare.h"
#include "engine/effects/zSky.h"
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

class SunsetRender : public SkySceneD3DTest {
protected:
    void SetUp() override {
        SkySceneD3DTest::SetUp();
        const std::string root =
            PrepareSky("sunset_d3d", {"DEFAULT.TGA", "SKYDAY_LAYER0_A0.TGA", "SKYDAY_LAYER1_A0.TGA",
                                      "SKYNIGHT_LAYER0_A0.TGA", "SKYNIGHT_LAYER1_A0.TGA", "SKYRAINCLOUDS.TGA",
                                      "UNSUN5.TGA", "MOON.TGA", "LENSFLARE_CORONA.TGA", "LENSFLARE_GLOW.TGA",
                                      "LENSFLARE_RING.TGA", "LENSFLARE_HALO.TGA"});
        std::filesystem::create_directories(root + "/data/presets");
        std::filesystem::copy_file(testsupport::Source("demo/data/presets/lensflare.yrv"),
                                   root + "/data/presets/lensflare.yrv",
                                   std::filesystem::copy_options::overwrite_existing);
        zFILE::FlushDirectoryCache();
        zoptions->SetDirString(DIR_PRESETS, "\\data\\presets\\");
    }
    void TearDown() override {
        zCLensFlareFX::ReleaseLensFlareScript();
        SkySceneD3DTest::TearDown();
    }
    // Six frames of 50 ms of the sky at 18:30 with the camera turned 15 degrees right of the sun
    // (the flare fades in within four); the back buffer and the sun's screen position.
    std::vector<Rgb> Sunset(bool withFlares, zVEC2& sunPos) {
        zCLensFlareFX::ReleaseLensFlareScript();
        if (withFlares) zCLensFlareFX::LoadLensFlareScript();
        zCSkyControler_Outdoor::S_ResetProcessState();
        zCSkyControler_Outdoor sky;
        sky.SetTime(0.27f);
        sky.Init();
        const zVEC3 sun = sky.planets[0].CalcDirection(0.27f, 0);
        zVEC3 look = Alg_Rotation3D(zVEC3(0, 1, 0), 15).Rotate(sun);
        look.Normalize();
        camVob->SetHeadingAtWorld(look);
        ztimer.frameTimeFloat = 50;
        for (int i = 0; i < 6; i++)
            Frame(sky);
        EXPECT_EQ(sky.sunVisible, 1);
        EXPECT_FLOAT_EQ(sky.fadeScale, 1) << "the flare has faded in";
        sunPos = zCSkyControler_Outdoor::s_sunScreenPos;
        return Snapshot();
    }
    Rgb At(const std::vector<Rgb>& shot, const zVEC2& p) const {
        return shot[size_t(std::lround(p.y)) * size_t(W()) + size_t(std::lround(p.x))];
    }
};

TEST_F(SunsetRender, TheSunShowsWithItsFlareAlongTheScreen) {
    Open();
    // find the sun's place first, then sample the sun, the filled halo of "ZSUN_FLARE" at 1.3 of
    // the way from the sun to the centre and the rim of its ring at 1.8 (drawn at depth 250/1, so
    // the ring of 0.8 of the quad's half side lies 0.08 of the screen width from its centre)
    zVEC2 sun, again;
    const std::vector<Rgb> plainShot = Sunset(false, sun);
    const std::vector<Rgb> flaredShot = Sunset(true, again);
    ASSERT_GT(sun.x, 0);
    EXPECT_NEAR(again.x, sun.x, 0.5f);
    const zVEC2 centre(float(W()) * 0.5f, float(H()) * 0.5f);
    EXPECT_LT(sun.x, centre.x - 40) << "left of the centre";
    auto along = [&](float s) {
        return zVEC2((centre.x - sun.x) * s + sun.x, (centre.y - sun.y) * s + sun.y);
    };
    const zVEC2 ringRim = along(1.8f) + zVEC2(0.08f * float(W()), 0);
    const zVEC2 sky(sun.x, float(H()) * 0.1f); // the sky well above the sun
    std::vector<Rgb> plain, flared;
    for (const zVEC2& p : {sun, along(1.3f), ringRim, sky}) {
        plain.push_back(At(plainShot, p));
        flared.push_back(At(flaredShot, p));
    }
    auto sum = [](Rgb c) { return c.r + c.g + c.b; };
    // the sun's core: white hot over the evening sky and its glare
    EXPECT_GE(plain[0].r, 250);
    EXPECT_GE(plain[0].g, 240);
    EXPECT_GE(plain[0].b, 200);
    EXPECT_GT(sum(plain[0]), sum(plain[3]) + 60) << "brighter than the sky above";
    // the flare sprites add light where there was only sky
    EXPECT_GE(sum(flared[1]) - sum(plain[1]), 15) << "the halo";
    EXPECT_GE(sum(flared[2]) - sum(plain[2]), 40) << "the ring";
    EXPECT_LE(std::abs(sum(flared[3]) - sum(plain[3])), 6) << "no flare far off the line";
}

} // namespace
} // namespace rndtest

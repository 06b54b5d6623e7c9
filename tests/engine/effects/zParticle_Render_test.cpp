// Particle drawing maths: the corners of each orientation, the near skip, the rise-and-fall
// alpha, the skip hash under alpha pressure, and the early outs of Render.
#include <gtest/gtest.h>

#include "engine/effects/zPolyStrip.h"
#include "engine/mesh/render/z3d.h"
#include "tests/engine/effects/particle_support.h"

namespace {

// One row of the table: the centre q and flight direction d in camera space, the size, and the
// corners expected. With n = 3 the fourth entry of expect is not looked at.
struct Corners {
    int orientation, quad;
    zVEC3 q, d;
    zVEC2 size;
    int n;
    zVEC3 expect[4];
};

// A quad reaches one size to each side of the centre: size 10 gives -10 to 10. The unoriented
// triangle has its right angle half a size up and left of the centre and legs of two sizes, so x
// runs from -5 to 15 and y from 5 to -15. In the space-oriented row the tip is q plus d times 10,
// (0, 6, 58), with 1 to either side across it, and the tail is (0, -6, 42).
TEST(ParticleCorners, EachOrientationSpansItsPolygon) {
    const Corners cases[] = {
        {zPFX_ORIENT_NONE,
         0,
         {0, 0, 100},
         {0, 0, 1},
         {10, 10},
         3,
         {{-5, 5, 100}, {15, 5, 100}, {-5, -15, 100}}},
        {zPFX_ORIENT_NONE,
         1,
         {0, 0, 100},
         {0, 0, 1},
         {10, 10},
         4,
         {{-10, 10, 100}, {10, 10, 100}, {10, -10, 100}, {-10, -10, 100}}},
        // flight to the right on the screen: stretched along x by sy, across by sx
        {zPFX_ORIENT_VEL,
         1,
         {0, 0, 50},
         {1, 0, 0},
         {2, 8},
         4,
         {{8, -2, 50}, {8, 2, 50}, {-8, 2, 50}, {-8, -2, 50}}},
        // straight at the camera: no extent on the screen
        {zPFX_ORIENT_VEL,
         1,
         {0, 0, 50},
         {0, 0, 1},
         {2, 8},
         4,
         {{0, 0, 50}, {0, 0, 50}, {0, 0, 50}, {0, 0, 50}}},
        // in space: the length follows the flight in depth as well
        {zPFX_ORIENT_VELO3D,
         0,
         {0, 0, 50},
         {0, 0.6f, 0.8f},
         {1, 10},
         3,
         {{1, 6, 58}, {-1, 6, 58}, {1, -6, 42}}},
    };
    for (const Corners& c : cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " quad " << c.quad);
        zVEC3 out[4];
        // The return value is the number of corners written. The test stops on a mismatch, so the
        // loop below does not read corners that were not filled in.
        ASSERT_EQ(zPFX_CalcCamCorners(c.orientation, c.quad, c.q, c.size, c.d, out), c.n);
        for (int i = 0; i < c.n; ++i) {
            EXPECT_NEAR(out[i].x, c.expect[i].x, 5e-3) << i; // approximate normalisation
            EXPECT_NEAR(out[i].y, c.expect[i].y, 5e-3) << i; // approximate normalisation
            EXPECT_NEAR(out[i].z, c.expect[i].z, 5e-3) << i; // approximate normalisation
        }
    }
}

// The corners are the centre plus or minus the host's right and at axes, scaled by size. They run
// around the quad: left front, right front, right back, left back.
TEST(ParticleCorners, VobParticlesLieInTheHostsPlane) {
    // a host turned 90 degrees about y: right is -z, at is +x
    zMAT4 host = Alg_Rotation3D(zVEC3(0, 1, 0), 90);
    // The translation is non-zero on purpose: the expected corners do not contain (5, 6, 7), so
    // only the host's axes may enter the result and not its position.
    host.SetTranslation(zVEC3(5, 6, 7));
    zVEC3 out[4];
    zPFX_CalcVobCorners(host, zVEC3(100, 0, 0), zVEC2(2, 3), out);
    const zVEC3 r = host.GetRightVector() * 2, a = host.GetAtVector() * 3;
    const zVEC3 expect[4] = {zVEC3(100, 0, 0) - r + a, zVEC3(100, 0, 0) + r + a, zVEC3(100, 0, 0) + r - a,
                             zVEC3(100, 0, 0) - r - a};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR((out[i] - expect[i]).Length(), 0, 1e-4);
        // Turning about y leaves the right and at axes horizontal, so no corner may leave the
        // height of the centre.
        EXPECT_NEAR(out[i].y, 0, 1e-4) << "flat in the host's horizontal plane";
    }
    // Size counts from the centre to the edge, so (2, 3) gives sides of 4 and 6.
    EXPECT_NEAR((out[1] - out[0]).Length(), 4, 1e-4);
    EXPECT_NEAR((out[1] - out[2]).Length(), 6, 1e-4);
}

// In mode 2 the alpha itself measures how far the particle has come, and a factor derived from
// that scales it. The factor is 0.5 at a quarter, 1 at the middle and 0 at the end: 63.75 is drawn
// as about 31.9, 127.5 stays as it is, and 255 is drawn as 0.
TEST(ParticleAlpha, LoopModeTwoRisesAndFalls) {
    zCParticleEmitter e;
    e.lookTexLoop = 2;
    e.lookAlphaStart = 0, e.lookAlphaEnd = 255;
    // Set by hand to match the two alphas above, 1 / (255 - 0), since this emitter does not come
    // from a preset.
    e.alphaRangeInv = 1.0f / 255;
    EXPECT_NEAR(zPFX_DrawnAlpha(e, 0), 0, 1e-3);
    EXPECT_NEAR(zPFX_DrawnAlpha(e, 63.75f), 63.75f * 0.5f, 1.0f); // half the particle alpha at a quarter
    EXPECT_NEAR(zPFX_DrawnAlpha(e, 127.5f), 127.5f, 1.0f);
    EXPECT_NEAR(zPFX_DrawnAlpha(e, 255), 0, 1.0f);
    // Any rise and fall belongs to mode 2; in mode 1 the particle's alpha passes through
    // unchanged.
    e.lookTexLoop = 1;
    EXPECT_FLOAT_EQ(zPFX_DrawnAlpha(e, 80), 80);
}

TEST(ParticleSkip, PressureSkipsAFixedHalfOfThePool) {
    int skipped = 0;
    for (int i = 0; i < zCParticleFX::kPoolSize; ++i) {
        skipped += zPFX_SkipUnderPressure(i) ? 1 : 0;
        // The choice depends on the pool index alone. Were it to change between calls, a particle
        // would flicker from frame to frame while the pressure lasts.
        EXPECT_EQ(zPFX_SkipUnderPressure(i), zPFX_SkipUnderPressure(i));
    }
    // Allows between three and five eighths of the pool, as a hash does not split it exactly.
    EXPECT_NEAR(skipped, zCParticleFX::kPoolSize / 2, zCParticleFX::kPoolSize / 8);
    // Two indices are pinned, so a change of the hash shows up even if it still skips about half.
    EXPECT_FALSE(zPFX_SkipUnderPressure(0));
    EXPECT_TRUE(zPFX_SkipUnderPressure(2));
}

// Supplies its own presets through the Presets hook; the tests call Render directly and look at
// its return value and at what it did to the particles.
struct RenderTest : pfxtest::ParticleTest {
    // AMB moves at speed 1 so that a simulated step would show, NOMESH names a mesh that does not
    // exist, and TRAILED has gravity so that its path bends.
    std::string Presets() const override {
        return R"(
instance AMB (C_PARTICLEFX) { ppsValue = 10; ppsIsLooping = 1; lspPartAvg = 100000; velAvg = 1; m_bIsAmbientPFX = 1; };
instance NOMESH (C_PARTICLEFX) { ppsValue = 10; ppsIsLooping = 1; shpType_S = "MESH"; shpMesh_S = "MISSING.3DS"; };
instance UNDER (C_PARTICLEFX) { ppsValue = 10; ppsIsLooping = 1; lspPartAvg = 100000; };
instance TRAILED (C_PARTICLEFX) { ppsValue = 1; lspPartAvg = 100000; dirMode_S = "DIR"; velAvg = 0.5; flyGravity_S = "0 -0.01 0"; visName_S = "DEFAULT.TGA"; visAlphaStart = 255; visAlphaEnd = 255; trlFadeSpeed = 0.01; trlTexture_S = "DEFAULT.TGA"; trlWidth = 4; };
)";
    }
    zTRenderContext ctx;
    void SetUp() override {
        ParticleTest::SetUp();
        ztimer.frameTimeFloat = 100;
        // The camera comes from the base fixture, so this can only follow its SetUp.
        ctx.cam = cam.get();
    }
};

TEST_F(RenderTest, SwitchedOffAmbientEffectsAreNeitherDrawnNorMoved) {
    zCParticleFX* fx = NewEffect();
    ASSERT_EQ(fx->SetAndStartEmitter("AMB"), 1);
    ASSERT_NE(fx->GetFirstParticle(), nullptr);
    // With a speed of 1 and a frame of 100 ms, one simulated step would carry the particle clearly
    // away from here.
    const zVEC3 before = fx->GetFirstParticle()->worldPosition;
    zCParticleFX::s_bAmbientPFXEnabled = 0;
    EXPECT_EQ(fx->Render(ctx), 0);
    EXPECT_EQ(fx->GetFirstParticle()->worldPosition, before);
    // The switch is static and outlives the test, so it has to be turned on again. The checks
    // before it are EXPECTs, which do not leave the test early.
    zCParticleFX::s_bAmbientPFXEnabled = 1;
}

TEST_F(RenderTest, MeshShapeWithoutMeshStaysFrozen) {
    zCParticleFX* fx = NewEffect();
    ASSERT_EQ(fx->SetAndStartEmitter("NOMESH"), 1);
    EXPECT_EQ(fx->GetEmitter()->shapeMeshObj, nullptr);
    // Render reports 1 here, unlike the ambient case, so the return value does not tell that the
    // effect stood still. The local time does: the frame's 100 ms were not added.
    EXPECT_EQ(fx->Render(ctx), 1);
    EXPECT_FLOAT_EQ(fx->localTime, 0); // not simulated
}

TEST_F(RenderTest, UnderwaterOnlyEffectsWaitForTheUnderwaterSky) {
    zCParticleFX* fx = NewEffect();
    ASSERT_EQ(fx->SetAndStartEmitter("UNDER"), 1);
    // Set on the effect itself, since the preset does not carry it. Both calls below must be
    // refused, for different reasons.
    fx->underwaterOnly = 1;
    EXPECT_EQ(fx->Render(ctx), 0); // no sky at all
    zCSkyControler_Indoor sky;
    zCSkyControler::s_activeSkyControler = &sky;
    EXPECT_EQ(fx->Render(ctx), 0); // a sky above water
}

TEST_F(RenderTest, DrawingAnEffectDrawsItsTrails) {
    // Moved in front of the camera before the effect starts, so its particles are born in view.
    host->SetPositionWorld(zVEC3(0, 0, 300));
    zCParticleFX* fx = NewEffect();
    ASSERT_EQ(fx->SetAndStartEmitter("TRAILED"), 1);
    // Gravity turns the flight a little in each step, so a frame adds a segment to the trail
    // rather than replacing the last one. Four frames give at least four segments.
    ztimer.frameTimeFloat = 20;
    for (int i = 0; i < 4; ++i) {
        cam->Activate();
        EXPECT_EQ(fx->Render(ctx), 1) << "drawn";
    }
    ASSERT_NE(fx->GetFirstParticle(), nullptr);
    const int segments = fx->GetFirstParticle()->trail->GetNumSegments();
    EXPECT_GE(segments, 4);
    const int before = rnd.polys;
    cam->Activate();
    fx->Render(ctx);
    // The renderer's counter keeps running, so only the difference counts. It is a lower bound,
    // because the particle itself is drawn too and this last frame may lengthen the trail.
    EXPECT_GE(rnd.polys - before, segments - 1) << "one polygon between each two segments";
}

} // namespace

// The movement controller's effects as the particle effects make them: presets sized on the
// effect's own copy, blood marks and the weapon trail's strip, the trail's fog colour.
#include <gtest/gtest.h>

#include "engine/effects/zPolyStrip.h"
#include "engine/effects/zQuadMark.h"
#include "engine/mesh/zMaterial.h"
#include "engine/render/zTexture.h"
#include "engine/model/zAIPlayer.h"
#include "tests/engine/effects/particle_support.h"

namespace {

// The presets file holds the demo's class followed by PFX_DUST alone, because WithDemoPresets
// stays false. The base SetUp writes and parses it before each test, so a preset needed by a test
// must be added to this string.
struct EffectLinkTest : pfxtest::ParticleTest {
    std::string Presets() const override {
        return R"(
instance PFX_DUST (C_PARTICLEFX) { ppsValue = 5; lspPartAvg = 1000; shpType_S = "BOX"; shpDim_S = "10 10 10"; visSizeStart_S = "4 4"; visSizeEndScale = 1; };
)";
    }
};

TEST_F(EffectLinkTest, ParticleEffectsAreSizedOnTheirOwnCopyOfThePreset) {
    const zTAIPlayerEffectLink& link = zCAIPlayer::S_GetEffectLink();
    ASSERT_NE(link.createParticleFX, nullptr) << "installed with the particle effects";
    EXPECT_EQ(link.hasEmitterPresets(), 1);
    // The link hands over a plain zCVisual that the test must release. An unknown preset name
    // returns 0, and the same visual can still be given a valid one afterwards.
    zCVisual* v = link.createParticleFX();
    EXPECT_EQ(link.setEmitter(v, "NO_SUCH_PRESET", 0), 0);
    ASSERT_EQ(link.setEmitter(v, "PFX_DUST", 0), 1);
    // 30 and 40 go to the box's x and z, and 8 to the emission rate. The height stays at the
    // preset's 10, so the expected box is (30, 10, 40).
    link.setEmitterShape(v, 30, 40, 8);
    // The 6 sets both start sizes and the 2 is the end scale.
    link.setEmitterVisSize(v, 6, 2);
    auto* fx = dynamic_cast<zCParticleFX*>(v);
    ASSERT_NE(fx, nullptr);
    const zCParticleEmitter* own = fx->GetEmitter();
    EXPECT_NE(own, Preset("PFX_DUST"));
    EXPECT_EQ(own->shapeDimVec, zVEC3(30, 10, 40));
    EXPECT_EQ(own->rateValue, 8);
    EXPECT_EQ(own->sizeStartVec, zVEC2(6, 6));
    EXPECT_EQ(own->lookSizeEndScale, 2);
    // the preset other effects share stays as the script made it
    EXPECT_EQ(Preset("PFX_DUST")->shapeDimVec, zVEC3(10, 10, 10));
    EXPECT_EQ(Preset("PFX_DUST")->rateValue, 5);
    // The effect goes before the cleanup below, so that it does not outlive the presets it was
    // built from.
    v->Release();

    zCParticleFX::CleanupParticleFX();
    EXPECT_EQ(zCAIPlayer::S_GetEffectLink().createParticleFX, nullptr) << "the effects took it back";
    // The particle system is started again because the fixture's TearDown runs its own cleanup.
    zCParticleFX::InitParticleFX();
}

TEST_F(EffectLinkTest, BloodMarksAndTheWeaponTrail) {
    const zTAIPlayerEffectLink& link = zCAIPlayer::S_GetEffectLink();
    zCVisual* mark = link.createQuadMark();
    ASSERT_NE(dynamic_cast<zCQuadMark*>(mark), nullptr);
    link.quadMarkSetTexture(mark, "ZBLOODSPLAT2.TGA");
    zCMaterial* markMat = static_cast<zCQuadMark*>(mark)->GetDefaultMaterial();
    ASSERT_NE(markMat->GetTexture(), nullptr);
    EXPECT_EQ(markMat->GetTexture()->GetObjectName().ToStdString(), "ZBLOODSPLAT2.TGA");
    mark->Release();

    zCVisual* v = link.createPolyStrip();
    auto* strip = dynamic_cast<zCPolyStrip*>(v);
    ASSERT_NE(strip, nullptr);
    link.polyStripSetup(v, 256, 0.6f, "ZWEAPONTRAIL.TGA");
    EXPECT_EQ(strip->numSlots, 256);
    EXPECT_FLOAT_EQ(strip->alphaFadeSpeed, 0.6f);
    EXPECT_EQ(strip->GetMaterial()->GetTexture()->GetObjectName().ToStdString(), "ZWEAPONTRAIL.TGA");
    link.polyStripSetAlpha(v, 200);
    EXPECT_EQ(strip->GetMaterial()->color.alpha, 200);
    // The two segments run from y 100 to 200 at x 0 and x 50. The point (25, 150, 0) between them
    // shows that the box grew over both.
    link.polyStripAddSegment(v, zVEC3(0, 100, 0), zVEC3(0, 200, 0));
    link.polyStripAddSegment(v, zVEC3(50, 100, 0), zVEC3(50, 200, 0));
    EXPECT_EQ(strip->numUsed, 2);
    EXPECT_TRUE(strip->GetBBox3D().IsTrivIn(zVEC3(25, 150, 0)));
    v->Release();

    // the trail takes the fog's brightness outdoors only
    zCOLOR c;
    zCSkyControler::s_activeSkyControler = nullptr;
    EXPECT_EQ(link.outdoorFogColor(c), 0);
    zCSkyControler_Indoor indoor;
    zCSkyControler::s_activeSkyControler = &indoor;
    EXPECT_EQ(link.outdoorFogColor(c), 0);
    zCSkyControler_Outdoor outdoor;
    zCSkyControler::s_activeSkyControler = &outdoor;
    // The fixture installed rnd as zrenderer, and it gives back the colour set here.
    rnd.SetFogColor(zCOLOR(10, 20, 30, 255));
    ASSERT_EQ(link.outdoorFogColor(c), 1);
    EXPECT_EQ(c.GetDWord(), zCOLOR(10, 20, 30, 255).GetDWord());
    // Both controllers live on this function's stack and die before TearDown runs, so the global
    // pointer must be cleared here.
    zCSkyControler::s_activeSkyControler = nullptr;
}

} // namespace

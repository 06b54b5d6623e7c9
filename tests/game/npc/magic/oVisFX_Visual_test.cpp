// The effect's visual by the extension of its name: the guards, particle effects with the
// level's preset and the pre-warm, opacity, decals with the material settings, strips, the
// side effects (earthquake, field of view, screen blend, slow time) and a missing morph mesh.
#include "tests/game/npc/magic/vfx_fixture.h"

#include "engine/base/zTimer.h"
#include "engine/effects/zDecal.h"
#include "engine/effects/zPolyStrip.h"
#include "engine/mesh/zMaterial.h"
#include "engine/world/zVobEffects.h"
#include "engine/world/zVobScreenFX.h"

namespace {

using vfxtest::VfxTest;

// Calls SetVisualByString on one effect placed in a world and checks which visual or side effect
// the extension of the name picks. The effect's instance sets nothing itself, so a test writes the
// fields it needs, such as VISOPACITY or USERTEXT, straight onto fx before the call that reads
// them. Results are read back from the effect, its visual, the world, the global timer and the
// recording sound system. Asking for the same name again keeps the present visual, so tests that
// repeat a name drop the visual first.
struct VisualTest : vfxtest::VisualVfxTest {
    std::string Effects() const override { return "instance FX_PLAIN (CFX_BASE) {};\n"; }
    vfxtest::TestFX* fx = nullptr;
    // The base part must run first: it creates the world and the caster and parses FX_PLAIN, all
    // of which InWorld and SetOrigin need.
    void SetUp() override {
        VisualVfxTest::SetUp();
        fx = InWorld("FX_PLAIN");
        fx->SetOrigin(caster);
    }
    // The effect leaves the world and gives up the test's reference before the base part runs,
    // because that part counts the living effects and fails on a leftover. The motion factor
    // belongs to the global timer, so a slow-time test would otherwise slow the tests after it.
    void TearDown() override {
        fx->RemoveVobFromWorld();
        fx->Release();
        ztimer.SetMotionFactor(1.0f);
        VisualVfxTest::TearDown();
    }
    // The world's vobs of that class.
    template <class T> std::vector<T*> WorldVobs() {
        std::vector<T*> out;
        zCArray<zCVob*> all;
        // The static_cast below relies on this search returning vobs of T's class. The helper
        // takes no references, so the pointers are good only while the vobs live.
        world->SearchVobListByClass(T::GetStaticClassDef(), all);
        for (zCVob* v : all)
            out.push_back(static_cast<T*>(v));
        return out;
    }
};

TEST_F(VisualTest, NothingHappensOutsideAWorldTwiceOverOrBeforeTheStartDelay) {
    auto* outside = new vfxtest::TestFX;
    outside->SetVisualByString("TEST_PFX");
    EXPECT_EQ(outside->GetVisual(), nullptr);
    EXPECT_TRUE(outside->VISNAME.IsEmpty());
    // This effect never entered a world, so the test's reference is the last one, and keeping it
    // would upset the living-effects count in TearDown.
    outside->Release();

    fx->SetVisualByString("TEST_PFX");
    zCVisual* first = fx->GetVisual();
    ASSERT_NE(first, nullptr);
    fx->SetVisualByString("TEST_PFX");
    EXPECT_EQ(fx->GetVisual(), first) << "the same name keeps the visual object";

    fx->EMFXSTARTDELAY = 1.5f;
    // An age of 1.0 is still below the delay of 1.5, so the call must return before it stores the
    // new name or touches the visual.
    fx->age = 1.0f;
    fx->SetVisualByString("OTHER.TGA");
    EXPECT_EQ(fx->GetVisual(), first) << "waiting for the delayed start";
    EXPECT_EQ(fx->VISNAME, "TEST_PFX");
}

TEST_F(VisualTest, AParticleNameTakesTheLevelsPresetFirstAndPrewarms) {
    // TEST_PFX has a variant for level 2 only. Level 2 therefore finds TEST_PFX_L2 with rate 80
    // and size 8 by 9, while level 3 finds no TEST_PFX_L3 and falls back to the plain preset with
    // 50 and 4 by 6. The lower-case name checks that the preset is found whatever the case.
    const struct {
        int level;
        const char* name;
        const char* preset;
        float rate, sizeX, sizeY;
    } cases[] = {
        {2, "test_pfx", "TEST_PFX_L2", 80, 8, 9},
        {3, "TEST_PFX", "TEST_PFX", 50, 4, 6},
        {0, "TEST_PFX", "TEST_PFX", 50, 4, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        fx->SetLevelBits(c.level);
        // The last two cases share a name, so without this the third would be handed the second's
        // visual instead of a new one.
        fx->SetVisual(static_cast<zCVisual*>(nullptr));
        fx->SetVisualByString(c.name);
        auto* pfx = dynamic_cast<zCParticleFX*>(fx->GetVisual());
        ASSERT_NE(pfx, nullptr);
        EXPECT_EQ(pfx->GetEmitter()->name, c.preset);
        EXPECT_NE(pfx->GetEmitter(), Preset(c.preset)) << "a private copy";
        EXPECT_TRUE(pfx->keepWhenDone);
        EXPECT_TRUE(pfx->updateWhenUnseen);
        // No frame has run since the call, so any living particles must come from the call itself.
        EXPECT_FALSE(pfx->CalcIsDead()) << "pre-warmed";
        EXPECT_GT(pfx->GetNumParticles(), 0);
        EXPECT_FLOAT_EQ(fx->emitterRate, c.rate);
        EXPECT_FLOAT_EQ(fx->emitterSizeX, c.sizeX);
        EXPECT_FLOAT_EQ(fx->emitterSizeY, c.sizeY);
        EXPECT_EQ(fx->lastVisual, pfx);
        // The name is kept as it was asked for: level 2 leaves test_pfx here, not the TEST_PFX_L2
        // it resolved to.
        EXPECT_EQ(fx->VISNAME, c.name);
    }
    // an unknown preset changes nothing and says nothing
    zCVisual* kept = fx->GetVisual();
    const std::size_t lineCount = lines.size();
    fx->SetVisualByString("NO_SUCH_PFX");
    EXPECT_EQ(fx->GetVisual(), kept);
    EXPECT_EQ(lines.size(), lineCount);
}

TEST_F(VisualTest, OpacityHidesShowsHalfOrShowsOpaque) {
    const struct {
        // Opacity 0 hides the visual yet leaves alpha blending on, and exactly 1 turns blending
        // off. That is why visualAlpha is compared only in the blended cases.
        float opacity;
        bool shown, alphaOn;
    } cases[] = {{0, false, true}, {0.5f, true, true}, {1.0f, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opacity);
        fx->VISOPACITY = c.opacity;
        fx->SetVisual(static_cast<zCVisual*>(nullptr));
        fx->VISNAME.Clear();
        fx->SetVisualByString("TEST_PFX");
        EXPECT_EQ(fx->GetShowVisual() != 0, c.shown);
        EXPECT_EQ(fx->useVisualAlpha != 0, c.alphaOn);
        if (c.alphaOn) {
            EXPECT_FLOAT_EQ(fx->visualAlpha, c.opacity);
        }
    }
}

TEST_F(VisualTest, ADecalFacesTheCameraWithTheScaleAndTheMaterialSettings) {
    Write("TEXTURES/FX_RING.TGA", Tga24(4, 4, [](int, int) { return std::array<int, 3>{255, 255, 255}; }));
    fx->visScale = zVEC3(30, 40, 0);
    fx->VISBLENDMODE_S = "BLEND";
    fx->VISANIRATE = 12;
    fx->VISANILOOP = 0;
    fx->VISOPACITY = 0.5f;
    // ".TGA" is tested before ".3DS"
    fx->SetVisualByString("FX_RING.TGA.3DS");
    auto* decal = dynamic_cast<zCDecal*>(fx->GetVisual());
    ASSERT_NE(decal, nullptr);
    EXPECT_EQ(fx->visualCamAlign, 2);
    EXPECT_FLOAT_EQ(decal->decalDimX, 30);
    EXPECT_FLOAT_EQ(decal->decalDimY, 40);
    EXPECT_EQ(decal->decal2Sided, 1);
    EXPECT_EQ(decal->ignoreDayLight, 1);
    zCMaterial* m = decal->GetMaterial();
    EXPECT_EQ(m->alphaFunc, zCRenderer::AlphaBlendFuncStringToType("BLEND"));
    // The rate is given in frames per second and stored per millisecond: 12 / 1000 = 0.012.
    EXPECT_FLOAT_EQ(m->texAniCtrl.aniFPS, 0.012f);
    EXPECT_EQ(m->texAniCtrl.oneShotAni, 1);
    // The alpha is cut, not rounded: 0.5 * 255 = 127.5 becomes 127.
    EXPECT_EQ(m->color.alpha, 127);
    fx->VISANILOOP = 1;
    fx->VISOPACITY = 3.0f;
    // The loop and opacity settings reach the material when the decal is made, so a new decal is
    // needed to see the changed values.
    fx->SetVisual(static_cast<zCVisual*>(nullptr));
    fx->VISNAME.Clear();
    fx->SetVisualByString("FX_RING.TGA");
    m = dynamic_cast<zCDecal*>(fx->GetVisual())->GetMaterial();
    EXPECT_EQ(m->texAniCtrl.oneShotAni, 0);
    EXPECT_EQ(m->color.alpha, 255) << "an opacity above 1 is full alpha";
}

TEST_F(VisualTest, TrailsAndLightningStripsTakeTheirTextureFadeAndAlignment) {
    const struct {
        const char* name;
        int align;
        bool lightning;
    } cases[] = {{"SPARK.TRL", zCPolyStrip::zALIGN_STRIP, false},
                 {"BOLT.LTN", zCPolyStrip::zALIGN_SEGMENT, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that the flag checked below can come only from this round's name.
        fx->fxFlags &= ~oCVisualFX::kFlagLightning;
        fx->USERTEXT[0] = "0.25";
        fx->SetVisualByString(c.name);
        auto* strip = dynamic_cast<zCPolyStrip*>(fx->GetVisual());
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->alignMode, c.align);
        EXPECT_FLOAT_EQ(strip->alphaFadeSpeed, 0.25f);
        EXPECT_EQ(strip->numSlots, 128);
        EXPECT_EQ((fx->fxFlags & oCVisualFX::kFlagLightning) != 0, c.lightning);
        ASSERT_NE(strip->GetMaterial()->GetTexture(), nullptr);
    }
}

TEST_F(VisualTest, AnEarthquakeTakesRadiusDurationAndAmplitudeFromTheUserTexts) {
    fx->USERTEXT[0] = "300";
    fx->USERTEXT[1] = "2.5";
    fx->USERTEXT[2] = "1 2 3";
    zCVisual* before = fx->GetVisual();
    fx->SetVisualByString("QUAKE.EQK");
    ASSERT_NE(fx->earthquakeVob, nullptr);
    // The radius is stored squared, 300 * 300 = 90000, and the 2.5 seconds become 2500
    // milliseconds.
    EXPECT_FLOAT_EQ(fx->earthquakeVob->radiusSquare, 90000);
    EXPECT_FLOAT_EQ(fx->earthquakeVob->timeMSec, 2500);
    EXPECT_EQ(fx->earthquakeVob->amplitude, zVEC3(1, 2, 3));
    EXPECT_EQ(fx->earthquakeVob->GetHomeWorld(), world);
    EXPECT_TRUE(fx->earthquakeVob->dontWriteIntoArchive);
    EXPECT_EQ(fx->GetVisual(), before);
    EXPECT_EQ(fx->lastVisual, nullptr) << "no visual was set";
}

TEST_F(VisualTest, AFieldOfViewChangeNotesTheCamerasAnglesAndMufflesTheSound) {
    cam->SetFOV(80, 60);
    // The end flag is set beforehand to prove that a new change clears it, as an effect may start
    // one while an earlier one is still ending.
    fx->fxFlags |= oCVisualFX::kFlagFovMorphEnd;
    fx->SetVisualByString("WOBBLE.FOV");
    EXPECT_TRUE(fx->fxFlags & oCVisualFX::kFlagFovMorph);
    EXPECT_FALSE(fx->fxFlags & oCVisualFX::kFlagFovMorphEnd);
    EXPECT_NEAR(fx->savedFOVX, 80, 1e-3);
    EXPECT_NEAR(fx->savedFOVY, 60, 1e-3);
    // Comparing the whole list also proves that the occlusion was set exactly once.
    EXPECT_EQ(soundSys.occlusions, (std::vector<float>{0.5f}));
}

TEST_F(VisualTest, AScreenBlendIsAVobOfItsOwnAndMayRunReversed) {
    for (const char* name : {"BLACK.SCX", "BLACK_REVERSE.SCX"}) {
        SCOPED_TRACE(name);
        // Reset so that the second round's 1 has to come from REVERSE in the name.
        fx->screenFXReverse = 0;
        fx->SetVisualByString(name);
        ASSERT_NE(fx->screenFXVob, nullptr);
        EXPECT_EQ(fx->screenFXVob->GetHomeWorld(), world);
        EXPECT_TRUE(fx->screenFXVob->dontWriteIntoArchive);
        EXPECT_EQ(fx->screenFXReverse, std::string(name).find("REVERSE") != std::string::npos ? 1 : 0);
    }
    // Counting in the world, not through screenFXVob, shows that the first blend really left it.
    EXPECT_EQ(WorldVobs<zCVobScreenFX>().size(), 1u) << "the second replaced the first";
}

TEST_F(VisualTest, SlowTimeSetsTheMotionFactor) {
    fx->USERTEXT[0] = "0.25";
    fx->USERTEXT[1] = "1";
    fx->SetVisualByString("TIME.SLW");
    EXPECT_FLOAT_EQ(ztimer.GetMotionFactor(), 0.25f);
    EXPECT_TRUE(fx->fxFlags & oCVisualFX::kFlagSlowTime);
}

TEST_F(VisualTest, AMissingMorphMeshIsReportedAndTheOldVisualStays) {
    fx->SetVisualByString("TEST_PFX");
    zCVisual* before = fx->GetVisual();
    fx->SetVisualByString("NO_FACE.MMS");
    EXPECT_TRUE(Logged("C: oCVisualFX::SetVisualByString(): MorphMesh not found: NO_FACE.MMS"));
    EXPECT_EQ(fx->GetVisual(), before);
    // another extension changes nothing either
    fx->SetVisualByString("SOMETHING.XYZ");
    EXPECT_EQ(fx->GetVisual(), before);
    // The name is stored even when no visual comes of it, so VISNAME alone does not tell what the
    // effect is showing.
    EXPECT_EQ(fx->VISNAME, "SOMETHING.XYZ");
}

} // namespace

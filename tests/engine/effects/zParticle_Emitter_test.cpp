// Emitter presets from the particle script: loading through the overlay, the derived values,
// the sorted list, child presets, re-parsing, "ZNOPFX" and the editor's assignment.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/effects/zDecal.h"
#include "engine/render/zTexture.h"
#include "engine/world/zWorld.h"
#include "tests/engine/effects/particle_support.h"

namespace {

// Fixture whose script defines five small presets, on purpose not in alphabetical order. A fills
// most string fields, partly in lower case, B leaves nearly everything at its default, and C, D
// and E hold special cases such as unknown words, conflicting words and a mesh visual.
struct EmitterTest : pfxtest::ParticleTest {
    std::string Presets() const override {
        return R"(
instance B (C_PARTICLEFX) { ppsValue = 5; visName_S = "none"; };
instance A (C_PARTICLEFX) {
    ppsValue = 30; ppsScaleKeys_S = "1 0.5  2"; ppsCreateEm_S = "b";
    shpType_S = "box"; shpDim_S = "10 20 30"; shpFOR_S = "Object"; shpOffsetVec_S = "1 2 3";
    shpDistribType_S = "walk"; dirMode_S = "target"; dirFOR_S = "follow"; dirModeTargetFOR_S = "obj";
    dirModeTargetPos_S = "4 5"; flyGravity_S = "0 -0.5 0"; visOrientation_S = "velo3d";
    visSizeStart_S = "3 4"; visTexColorStart_S = "10 20 30"; visAlphaFunc_S = "add";
    visAlphaStart = 100; visAlphaEnd = 100; flockMode_S = "wind rand"; timeStartEnd_S = "20 6";
};
instance C (C_PARTICLEFX) { visOrientation_S = "VOB"; visIsQuadPoly = 0; flockMode_S = "nothing"; timeStartEnd_S = "0 0"; ppsIsLooping = 1; };
instance D (C_PARTICLEFX) { dirMode_S = "MESH"; shpType_S = "SPHERE LINE"; visOrientation_S = "VEL"; visAlphaStart = 0; visAlphaEnd = 200; ppsCreateEm_S = "unknown"; };
instance E (C_PARTICLEFX) { dirMode_S = "DIR"; dirAngleHead = 90; dirAngleElev = 0; visName_S = "DEMO.3DS"; };
)";
    }
};

TEST_F(EmitterTest, PresetsAreSortedByNameAndSearchedExactly) {
    // The script lists B before A, so the order checked below comes from sorting and not from
    // parsing.
    ASSERT_EQ(zCParticleFX::s_emitterPresetList.GetNum(), 5);
    const char* order[] = {"A", "B", "C", "D", "E"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(zCParticleFX::s_emitterPresetList[i]->name.ToStdString(), order[i]);
    EXPECT_EQ(Preset("A")->childEmitter, Preset("B")); // the child name is upper-cased
    EXPECT_EQ(Preset("b"), nullptr);                   // the search is not
    // D names a child that no preset has; the link stays null and D itself is still loaded.
    EXPECT_EQ(Preset("D")->childEmitter, nullptr);
    bool logged = false;
    for (const std::string& l : lines)
        logged |= l.find("D: PFX: Num ParticleFX: 5") != std::string::npos;
    EXPECT_TRUE(logged);
}

// Checks what UpdateInternals derives from the raw script values. A covers the ordinary
// conversions, B the defaults, and C to E the cases where one field overrides or rules out
// another.
TEST_F(EmitterTest, DerivedFieldsFollowTheScriptStrings) {
    const zCParticleEmitter& a = *Preset("A");
    EXPECT_FLOAT_EQ(a.rateValue, 30);
    // The script string has two spaces before the last number; they must not produce an empty
    // fourth key.
    ASSERT_EQ(a.rateKeyList.GetNum(), 3);
    EXPECT_FLOAT_EQ(a.rateKeyList[1], 0.5f);
    // The script says "box" in lower case, so shape words are matched without regard to case.
    EXPECT_EQ(a.shapeKind, zPFX_SHAPE_BOX);
    // The scalar size is the first word of the same string that fills the vector, for shapes that
    // need only one dimension.
    EXPECT_FLOAT_EQ(a.shapeDimScalar, 10);
    EXPECT_EQ(a.shapeDimVec, zVEC3(10, 20, 30));
    EXPECT_EQ(a.shapeIsObjectFrame, 1);
    EXPECT_EQ(a.shapeOffsetVec, zVEC3(1, 2, 3));
    EXPECT_EQ(a.shapeDistribKind, zPFX_DISTRIB_WALK);
    EXPECT_EQ(a.launchKind, zPFX_LAUNCH_TARGET);
    EXPECT_EQ(a.launchFrameKind, zPFX_FRAME_FOLLOW);
    EXPECT_EQ(a.launchTargetIsObjectFrame, 1);
    EXPECT_EQ(a.launchTargetVec, zVEC3(4, 5, 0)); // a missing word reads as 0
    EXPECT_EQ(a.gravityVec, zVEC3(0, -0.5f, 0));
    EXPECT_EQ(a.orientationKind, zPFX_ORIENT_VELO3D);
    EXPECT_EQ(a.sizeStartVec, zVEC2(3, 4));
    EXPECT_EQ(a.colorStartVec, zVEC3(10, 20, 30));
    EXPECT_EQ(a.blendFunc, zRND_ALPHA_FUNC_ADD);
    // The inverse range would be 1 / (100 - 100), so a range of zero is stored as 1 to avoid the
    // division. Preset D shows the normal case, 1 / (200 - 0).
    EXPECT_FLOAT_EQ(a.alphaRangeInv, 1.0f); // equal start and end alpha
    EXPECT_EQ(a.swayKind, zPFX_SWAY_RAND);  // the last matching word wins
    EXPECT_EQ(a.isOneShot, 0);              // it has rate keys
    EXPECT_FLOAT_EQ(a.activeStartHour, 20);
    EXPECT_FLOAT_EQ(a.activeEndHour, 6);
    ASSERT_NE(a.visualTexture, nullptr); // no ".TGA" or ".3DS": the default texture
    EXPECT_EQ(a.visualTexture->GetObjectName().ToStdString(), "DEFAULT.TGA");

    const zCParticleEmitter& b = *Preset("B");
    // A preset is one-shot only if it neither loops nor has rate keys. B has neither, A has keys
    // and C loops.
    EXPECT_EQ(b.isOneShot, 1);
    EXPECT_FLOAT_EQ(b.activeStartHour, -1); // empty hours: always active
    EXPECT_FLOAT_EQ(b.activeEndHour, -1);
    EXPECT_EQ(b.shapeKind, zPFX_SHAPE_POINT);
    EXPECT_EQ(b.launchKind, zPFX_LAUNCH_RANDOM);

    const zCParticleEmitter& c = *Preset("C");
    EXPECT_EQ(c.orientationKind, zPFX_ORIENT_VOB);
    // The script sets visIsQuadPoly to 0 here, so the value 1 can only come from the orientation.
    EXPECT_EQ(c.lookQuad, 1); // forced for "VOB"
    EXPECT_EQ(c.swayKind, zPFX_SWAY_NONE);
    // The hours "0 0" are treated like an empty string, so they mean always active and not an
    // empty window.
    EXPECT_FLOAT_EQ(c.activeStartHour, -1);
    EXPECT_EQ(c.isOneShot, 0); // looping without keys

    const zCParticleEmitter& d = *Preset("D");
    // The script has "SPHERE LINE", yet the result is LINE: the order of the known words decides,
    // not their order in the string.
    EXPECT_EQ(d.shapeKind, zPFX_SHAPE_LINE);     // the first word of the list that occurs
    EXPECT_EQ(d.launchKind, zPFX_LAUNCH_RANDOM); // "MESH" launch needs the mesh shape
    EXPECT_EQ(d.orientationKind, zPFX_ORIENT_VEL);
    EXPECT_FLOAT_EQ(d.alphaRangeInv, 1.0f / 200);

    const zCParticleEmitter& e = *Preset("E");
    EXPECT_EQ(e.visualTexture, nullptr); // a ".3DS" visual is a mesh (here a missing one)
}

// The launch box bounds the directions that the heading and elevation spreads allow. The test
// first uses no spread, where the result is a single direction, and then a wide heading spread.
TEST_F(EmitterTest, LaunchBoxSpansHeadingAndElevation) {
    zCParticleEmitter& e = *Preset("E");
    // both spreads 0: the box is the single direction, heading 90 points along -x
    EXPECT_NEAR(e.launchBox.mins.x, -1, 1e-5);
    EXPECT_NEAR(e.launchBox.maxs.z, 0, 1e-5);
    EXPECT_EQ(e.launchBoxDim, zVEC3(0, 0, 0));
    // With a box of size zero the random draw has no influence, so each velocity must be the
    // launch direction times the speed. A few repeats make a stray random part show up.
    for (int i = 0; i < 5; ++i) {
        zSParticle p;
        zCParticleFX fx;
        const zVEC3 v = e.GetVelocity(p, fx);
        EXPECT_NEAR(v.x, -e.launchSpeed, 1e-3);
    }
    e.launchHeading = 0, e.launchHeadingVar = 90, e.launchElevationVar = 0;
    // The box is derived from the angles, so changed fields take effect only after this call.
    // Heading 0 points along +z and the spread is 90 to either side, so x runs from -1 to 1 (a box
    // width of 2) and z reaches 1.
    e.UpdateInternals();
    EXPECT_NEAR(e.headingVarRad, 1.5707963f, 1e-6);
    EXPECT_NEAR(e.launchBox.mins.x, -1, 1e-5);
    EXPECT_NEAR(e.launchBox.maxs.x, 1, 1e-5);
    EXPECT_NEAR(e.launchBox.maxs.z, 1, 1e-5);
    EXPECT_NEAR(e.launchBoxDim.x, 2, 1e-5);
}

// Reuses preset B for each shape and draws 50 random birth positions per case, checking only
// bounds that hold for every draw.
TEST_F(EmitterTest, BirthPositionsFillTheirShapes) {
    zCParticleEmitter& e = *Preset("B");
    struct Case {
        const char* type;
        const char* dim;
        int volume;
    } cases[] = {{"POINT", "", 0},    {"LINE", "50", 0},   {"BOX", "1 2 3", 0}, {"CIRCLE", "40", 0},
                 {"SPHERE", "40", 0}, {"SPHERE", "40", 1}, {"MESH", "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        e.shapeType_S = c.type, e.shapeDim_S = c.dim, e.shapeVolume = c.volume;
        // GetPosition works on derived values such as shapeKind, so without this call the
        // positions would still follow the previous case.
        e.UpdateInternals();
        for (int i = 0; i < 50; ++i) {
            const zVEC3 p = e.GetPosition();
            switch (e.shapeKind) {
            case zPFX_SHAPE_POINT:
            case zPFX_SHAPE_MESH:
                EXPECT_EQ(p, zVEC3(0, 0, 0));
                break; // no mesh: the origin
            case zPFX_SHAPE_LINE:
                // A line runs along y only, on both sides of the origin.
                EXPECT_EQ(p.x, 0);
                EXPECT_LE(std::fabs(p.y), 50.0f);
                break;
            case zPFX_SHAPE_BOX:
                // The dimensions bound the distance from the centre, so a 2 for y allows at most
                // -2 to 2.
                EXPECT_LE(std::fabs(p.x), 1.0f);
                EXPECT_LE(std::fabs(p.y), 2.0f);
                EXPECT_LE(std::fabs(p.z), 3.0f);
                break;
            case zPFX_SHAPE_CIRCLE:
                // The circle lies flat in the xz plane and positions fall on its rim, not inside
                // it.
                EXPECT_EQ(p.y, 0);
                EXPECT_NEAR(p.Length(), 40, 1e-3);
                break;
            case zPFX_SHAPE_SPHERE:
                // With shapeVolume set, positions may lie anywhere inside the sphere, so only an
                // upper bound holds; without it they lie on the surface. The slack on the radius
                // of 40 covers the approximate normalisation.
                if (c.volume) {
                    EXPECT_LE(p.Length(), 40.5f);
                } else {
                    EXPECT_NEAR(p.Length(), 40, 1.0); // the approximate inverse square root
                    break;
                }
            }
        }
    }
}

// Compares the two ways to hold a preset while the list is rebuilt: with 0 as second argument an
// effect shares the list's preset, with 1 it owns a copy.
TEST_F(EmitterTest, ReparseMovesSharingEffectsOffDeletedPresets) {
    zCParticleFX* shared = NewEffect();
    // The lookup upper-cases the name and drops the extension, so "a.pfx" finds A, although
    // searching the list directly for a lower-case name fails.
    ASSERT_EQ(shared->SetAndStartEmitter("a.pfx", 0), 1);
    EXPECT_EQ(shared->GetEmitter(), Preset("A"));
    auto* copyHost = new zCVob;
    auto* copied = new zCParticleFX();
    copyHost->SetVisual(copied);
    ASSERT_EQ(copied->SetEmitter(zSTRING("A"), 1), 1);
    EXPECT_TRUE(copied->ownsEmitter);
    zCParticleFX::ParseParticleFXScript();
    // The shared preset is deleted by the parse, so the effect is moved to the static default and
    // loses its particles. It does not pick up the new preset A by itself.
    EXPECT_EQ(shared->GetEmitter(), &zCParticleFX::s_emitterDummyDefault);
    EXPECT_EQ(shared->GetFirstParticle(), nullptr);
    // The copy survives with its name, but its child pointer led into the deleted list, so it has
    // to be cleared or it would dangle.
    EXPECT_EQ(copied->GetEmitter()->childEmitter, nullptr); // the old child was deleted
    EXPECT_EQ(copied->GetEmitter()->name.ToStdString(), "A");
    copied->Release();
    copyHost->Release();
}

// A preset holds a counted reference to its texture, so assignment must take one for the new
// texture and give up the old one. An error in either direction shows in the final count.
TEST_F(EmitterTest, AssignmentKeepsReferencesBalanced) {
    zCTexture* tex = Preset("A")->visualTexture;
    ASSERT_NE(tex, nullptr);
    const int refs = tex->GetRefCtr();
    {
        // The inner block makes the edited copy's destructor run before the last check; its
        // reference must be gone by then.
        zCParticleEmitter edited;
        edited = *Preset("A");
        EXPECT_EQ(tex->GetRefCtr(), refs + 1);
        edited.rateValue = 99;
        zCParticleEmitter* b = Preset("B");
        *b = edited;
        b->name = "B"; // the editor keeps the preset's own name
        // Deriving the values again may look the texture up again, so it must not leave an extra
        // reference behind. Calling it on both the preset and the copy tests this for each of
        // them.
        b->UpdateInternals();
        edited.UpdateInternals();
        EXPECT_FLOAT_EQ(b->rateValue, 99);
    }
    EXPECT_EQ(tex->GetRefCtr(), refs); // the presets hold as before, the edited copy's is gone
}

// The inherited set-up has already loaded the presets, so the particle system is cleaned up and
// started again with the switch. The log is cleared in between, because the count line of the
// first load would otherwise fail the test.
struct NoPfxTest : EmitterTest {
    void SetUp() override {
        EmitterTest::SetUp();
        zCParticleFX::CleanupParticleFX();
        lines.clear();
        zoptions->Init("-zwindow -znopfx", false);
        zCParticleFX::InitParticleFX();
    }
};

TEST_F(NoPfxTest, SwitchLeavesTheListEmpty) {
    EXPECT_EQ(zCParticleFX::s_emitterPresetList.GetNum(), 0);
    EXPECT_EQ(Preset("A"), nullptr);
    // With the switch the script is not reported at all: there is no count line, not even one with
    // 0.
    for (const std::string& l : lines)
        EXPECT_EQ(l.find("Num ParticleFX"), std::string::npos) << l;
    EXPECT_EQ(zCParticleFX::Load("A.PFX"), nullptr);
}

// Has the base fixture load the demo's own particle presets instead of a script written in the
// test.
struct DemoScriptTest : pfxtest::ParticleTest {
    bool WithDemoPresets() const override { return true; }
};

TEST_F(DemoScriptTest, DemoPresetsLoad) {
    // A lower bound, so that presets can be added to the demo script without breaking this test;
    // the ones the demo relies on are checked by name.
    EXPECT_GE(zCParticleFX::s_emitterPresetList.GetNum(), 6);
    ASSERT_NE(Preset("DEMO_IMPACT"), nullptr);
    EXPECT_EQ(Preset("DEMO_IMPACT")->childEmitter, Preset("DEMO_SMOKE_PUFF"));
    EXPECT_EQ(Preset("DEMO_MAGIC_CRATE")->shapeKind, zPFX_SHAPE_MESH);
    EXPECT_EQ(Preset("DEMO_FIRE")->isOneShot, 0);
    EXPECT_EQ(Preset("DEMO_SPARKS")->isOneShot, 0) << "the fire bolt's trail";
    EXPECT_EQ(Preset("DEMO_IMPACT")->isOneShot, 1) << "a burst where it strikes";
}

TEST_F(DemoScriptTest, DemoLevelBurnsItsFireAndShowsItsSign) {
    zoptions->SetDirString(DIR_WORLD, "\\WORLDS\\");
    // The level and its textures are copied from the source tree into the test's own files before
    // loading, since the loader looks there.
    Write("WORLDS/DEMO.YRV", testsupport::ReadFileBytes(testsupport::Source("demo/data/worlds/DEMO.YRV")));
    for (const char* tex : {"DEMO_PFX_FIRE.TGA", "DEMO_DECAL.TGA"})
        Write(std::string("TEXTURES/") + tex,
              testsupport::ReadFileBytes(testsupport::Source(std::string("demo/data/textures/") + tex)));
    zCVisual::InitVisualSystem();
    // The destructor cleans up the visual system even when an ASSERT leaves the test early. It is
    // declared before the world, so it runs after the world and its visuals have been destroyed.
    struct Cleanup {
        ~Cleanup() { zCVisual::CleanupVisualSystem(); }
    } cleanup;
    zCWorld world;
    ASSERT_TRUE(world.LoadWorld("DEMO.YRV", zCWorld::zWLD_LOAD_TOOL_NO_TREE));
    zCVob* fire = world.SearchVobByName("DEMO_FIRE");
    ASSERT_NE(fire, nullptr);
    // The cast gives null both for a missing visual and for one of another type, so the following
    // ASSERT covers both.
    auto* fx = dynamic_cast<zCParticleFX*>(fire->GetVisual());
    ASSERT_NE(fx, nullptr);
    // Equal pointers show that the loaded effect shares the list's preset and did not make a copy.
    EXPECT_EQ(fx->GetEmitter(), Preset("DEMO_FIRE"));
    EXPECT_FALSE(fx->outputStopped) << "a looping fire started on load";
    EXPECT_TRUE(fx->keepWhenDone);
    zCVob* sign = world.SearchVobByName("DEMO_SIGN");
    ASSERT_NE(sign, nullptr);
    auto* decal = dynamic_cast<zCDecal*>(sign->GetVisual());
    ASSERT_NE(decal, nullptr);
    EXPECT_FLOAT_EQ(decal->decalDimX, 40);
    EXPECT_TRUE(decal->decal2Sided);
}

} // namespace

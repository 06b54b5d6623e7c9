// The particle-effect test control: its test vob in the world, starts that replace the last test
// vob, the world change, the preset by name, the edit console and the copy back into the stored
// preset, the instances it appends (byte-exact, known at once, an existing name refused) and the
// picker's choice.
#include "tests/game/npc/magic/vfx_fixture.h"

#include "engine/effects/zParticle.h"
#include "engine/script/zParser.h"
#include "engine/ui/zConsole.h"
#include "game/npc/magic/oParticleControl.h"

#include <fstream>
#include <sstream>

namespace {

using namespace vfxtest;

struct ControlTest : VfxTest {
    // The vobs of that name in the world.
    int TestVobsIn(zCWorld* w) const {
        zCArray<zCVob*> found;
        w->SearchVobListByName(zSTRING("PARTICLE_TEST_VOB"), found);
        return found.GetNum();
    }
    std::string Script() const {
        std::ifstream in(root + "/SCRIPTS/SYSTEM/PFX/PFX.D", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(ControlTest, TheTestVobStartsAtTheStartPositionAndEachStartReplacesTheLast) {
    oCParticleControl idle;
    EXPECT_EQ(idle.GetPFXName(), "a.pfx");
    EXPECT_EQ(idle.GetPFXVob(), nullptr);
    idle.StartActivePFX(); // no world: nothing
    EXPECT_EQ(idle.GetPFXVob(), nullptr);

    {
        oCParticleControl control(world);
        zCVob* first = control.GetPFXVob();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetObjectName(), "PARTICLE_TEST_VOB");
        EXPECT_EQ(first->GetHomeWorld(), world);
        EXPECT_EQ(first->GetVisual(), nullptr) << "the particle visual is not the vob's yet";
        EXPECT_FALSE(first->collDetStat || first->collDetDyn);

        control.SetPFXName("TEST_PFX");
        control.SetStartPos(zVEC3(100, 20, 300));
        control.StartActivePFX();
        control.StartActivePFX();
        EXPECT_EQ(TestVobsIn(world), 1) << "only the last start's vob stays";
        zCVob* vob = control.GetPFXVob();
        ASSERT_NE(vob, nullptr);
        EXPECT_EQ(vob->GetHomeWorld(), world);
        EXPECT_EQ(vob->GetPositionWorld(), zVEC3(100, 20, 300));
        auto* pfx = dynamic_cast<zCParticleFX*>(vob->GetVisual());
        ASSERT_NE(pfx, nullptr);
        EXPECT_EQ(pfx, control.GetPFX());
        ASSERT_NE(pfx->GetEmitter(), nullptr);
        EXPECT_EQ(pfx->GetEmitter()->name, "TEST_PFX");
        EXPECT_TRUE(pfx->keepWhenDone);
        EXPECT_GT(pfx->GetNumParticles(), 0);

        // an unknown name starts nothing
        control.SetPFXName("NO_SUCH_PFX");
        control.StartActivePFX();
        const zCParticleEmitter* none = control.GetPFX()->GetEmitter();
        EXPECT_TRUE(!none || none == &zCParticleFX::s_emitterDummyDefault);

        control.DeleteLastPFX();
        EXPECT_EQ(TestVobsIn(world), 0);
        ASSERT_NE(control.GetPFXVob(), nullptr);
        EXPECT_EQ(control.GetPFXVob()->GetHomeWorld(), nullptr);

        // on a node of a vob that has no model: nothing
        control.StartActivePFX(caster, zSTRING("BIP01 HEAD"));
        EXPECT_EQ(TestVobsIn(world), 0);
    }
    // the world keeps nothing of a deleted control's last start but its vob, which it holds
}

TEST_F(ControlTest, ANewWorldTakesTheTestVobOutOfTheOldOne) {
    oCParticleControl control(world);
    control.SetPFXName("TEST_PFX");
    control.StartActivePFX();
    ASSERT_EQ(TestVobsIn(world), 1);
    auto* other = new zCWorld;
    control.SetWorld(other);
    EXPECT_EQ(TestVobsIn(world), 0);
    EXPECT_EQ(control.GetPFXVob(), nullptr);
    control.StartActivePFX();
    EXPECT_EQ(TestVobsIn(other), 1);
    control.SetWorld(nullptr);
    other->Release();
}

TEST_F(ControlTest, TheEditedEmitterIsCopiedBackIntoTheStoredPreset) {
    oCParticleControl control(world);
    control.SetPFXName("TEST_PFX");
    control.StartActivePFX();
    // the test visual edits a copy of its own
    zCParticleEmitter* stored = zCParticleFX::SearchParticleEmitter(zSTRING("TEST_PFX"));
    ASSERT_NE(stored, nullptr);
    control.GetPFX()->SetEmitter(stored, 1);
    zCParticleEmitter* edited = control.GetPFX()->GetEmitter();
    ASSERT_NE(edited, stored);

    static std::vector<std::string> changed;
    changed.clear();
    control.BeginEditActive([](const zSTRING& name) { changed.push_back(name.ToStdString()); });
    zCConsole* con = control.GetEditConsole();
    ASSERT_NE(con, nullptr);
    EXPECT_NE(con->id.ToStdString().find("TEST_PFX"), std::string::npos);
    con->Evaluate("PPSVALUE = 77");
    EXPECT_EQ(edited->rateValue, 77.0f) << "the console edits the test emitter";
    EXPECT_EQ(changed, (std::vector<std::string>{"PPSVALUE"}));
    EXPECT_EQ(stored->rateValue, 50.0f);
    con->Evaluate("VISSIZESTART_S = 12 14");
    control.UpdateInternals();
    control.EndEditActive();
    EXPECT_EQ(stored->rateValue, 77.0f);
    EXPECT_EQ(stored->lookSizeStart_S, "12 14");
    EXPECT_EQ(stored->sizeStartVec.x, 12.0f) << "the stored preset derived its values again";

    // without a test vob the console does not open
    oCParticleControl idle;
    idle.BeginEditActive(nullptr);
    EXPECT_EQ(idle.GetEditConsole(), nullptr);
}

TEST_F(ControlTest, NewInstancesAreAppendedAndKnownAtOnce) {
    oCParticleControl control(world);
    const std::string before = Script();
    EXPECT_EQ(control.CreateNewPFX("fire_test"), "");
    EXPECT_EQ(Script(), before + "\nINSTANCE FIRE_TEST(C_PARTICLEFX)\n{\n};\n");
    EXPECT_NE(zCParticleFX::SearchParticleEmitter(zSTRING("FIRE_TEST")), nullptr);
    EXPECT_NE(zCParticleFX::SearchParticleEmitter(zSTRING("TEST_PFX")), nullptr) << "the rest still compiles";
    // a second one of that name would break the whole script
    EXPECT_EQ(control.CreateNewPFX("FIRE_TEST"), "the script knows FIRE_TEST already");
    EXPECT_EQ(control.CreateNewPFX("fire test"), "not a script name: fire test");
    EXPECT_EQ(Script(), before + "\nINSTANCE FIRE_TEST(C_PARTICLEFX)\n{\n};\n");
}

TEST_F(ControlTest, ThePickerClearsBothBuffersAndTakesAValidNumber) {
    oCParticleControl control(world);
    rnd.clears.clear();
    control.SelectActivePFX();
    ASSERT_EQ(rnd.clears.size(), 2u);
    for (const auto& c : rnd.clears) {
        EXPECT_EQ(c.color.GetDWord(), 0xFF000000u);
        EXPECT_EQ(c.which, 3);
    }
    // nothing typed reads as 0: the first preset
    EXPECT_EQ(control.GetPFXName(), zCParticleFX::s_emitterPresetList[0]->name);

    // without presets there is nothing to ask for
    zCArraySort<zCParticleEmitter*> kept;
    std::swap(kept, zCParticleFX::s_emitterPresetList);
    rnd.clears.clear();
    control.SelectActivePFX();
    EXPECT_TRUE(rnd.clears.empty());
    std::swap(kept, zCParticleFX::s_emitterPresetList);
}

} // namespace

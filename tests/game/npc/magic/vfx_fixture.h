#pragma once
// Visual-effect tests: the particle fixture (scratch scripts directory, recording renderer,
// camera on a vob) with the demo's effect classes and the test's own instances in
// "system\visualfx.src", a recording sound system, light presets, and a world with an origin
// and a target vob.

#include <array>
#include <string>
#include <vector>

#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/mesh/zVisual.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zWorld.h"
#include "game/npc/magic/oVisFX.h"
#include "tests/engine/effects/particle_support.h"

namespace vfxtest {

// Records the script sounds it is asked for and the 3D plays it starts.
class RecSound : public zCSoundSystemDummy {
public:
    class Fx : public zCSoundFX {
    public:
        explicit Fx(std::string n) : name(std::move(n)) {}
        std::string name;
    };
    struct Play {
        std::string name;
        zCVob* vob;
        int slot;
        zTSound3DParams params;
    };
    zCSoundFX* LoadSoundFXScript(const zSTRING& name) override {
        loads.push_back(name.ToStdString());
        return new Fx(name.ToStdString());
    }
    zTSoundHandle PlaySound3D(zCSoundFX* sfx, zCVob* vob, int slot, zTSound3DParams* p) override {
        plays.push_back({static_cast<Fx*>(sfx)->name, vob, slot, p ? *p : zTSound3DParams()});
        return static_cast<int>(plays.size());
    }
    int IsSoundActive(const zTSoundHandle& h) override { return h != 0 && h == active; }
    void StopSound(const zTSoundHandle& h) override { stops.push_back(h); }
    void SetGlobalOcclusion(float o) override { occlusions.push_back(o); }
    std::vector<std::string> loads;
    std::vector<Play> plays;
    std::vector<int> stops;
    std::vector<float> occlusions;
    int active = 0;
};

// An effect whose inner operations a test may call.
struct TestFX : oCVisualFX {
    using oCVisualFX::CalcTrajectory;
    using oCVisualFX::Collide;
    using oCVisualFX::CollisionResponse;
    using oCVisualFX::CreateAndCastFX;
    using oCVisualFX::SetVisualByString;
};

inline std::string DemoEffectClasses() {
    return pfxtest::ReadDemo("visualfx/vfxclass.d");
}

struct VfxTest : pfxtest::ParticleTest {
    RecSound soundSys;
    zCSoundSystem* savedSound = nullptr;
    zCWorld* world = nullptr;
    zCVob* caster = nullptr;
    zCVob* victim = nullptr;
    int livingEffects = 0;

    // The test's own effect instances and keys (after the demo's classes).
    virtual std::string Effects() const { return ""; }
    // The class file (the demo's unless a test breaks it).
    virtual std::string Classes() const { return DemoEffectClasses(); }
    std::string Presets() const override {
        return R"(
instance TEST_PFX (C_PARTICLEFX) { ppsValue = 50; ppsIsLooping = 1; visSizeStart_S = "4 6"; lspPartAvg = 500; };
instance TEST_PFX_L2 (C_PARTICLEFX) { ppsValue = 80; ppsIsLooping = 1; visSizeStart_S = "8 9"; lspPartAvg = 500; };
instance TEST_AIMED (C_PARTICLEFX) { ppsValue = 10; dirMode_S = "TARGET"; velAvg = 0.5; lspPartAvg = 500; };
)";
    }

    void SetUp() override {
        ParticleTest::SetUp();
        savedSound = zsound;
        zsound = &soundSys;
        WriteEffects(Effects());
        // a decal's texture
        Write("TEXTURES/SPOT.TGA", Tga24(4, 4, [](int, int) { return std::array<int, 3>{255, 255, 255}; }));
        zCVobLight presetSource;
        presetSource.SetRange(333, 1);
        presetSource.AddThisToPresetList("TEST_LIGHT");
        presetSource.SetRange(40, 1);
        presetSource.AddThisToPresetList("TEST_LIGHT_SMALL");
        zCParser::enableParsing = 1;
        oCVisualFX::InitParser();
        zCParser::enableParsing = parsingBefore;
        world = new zCWorld;
        caster = NewVobAt(zVEC3(0, 0, 0), "CASTER");
        victim = NewVobAt(zVEC3(0, 0, 1000), "VICTIM");
        livingEffects = oCVisualFX::classDef.GetNumLivingObjects();
    }
    void TearDown() override {
        // effects still playing leave the world with it; any other reference is a leak
        oCVisualFX::RemoveInstancesOfClass(&oCVisualFX::classDef, 0);
        EXPECT_EQ(oCVisualFX::classDef.GetNumLivingObjects(), livingEffects) << "effects left alive";
        caster->Release();
        victim->Release();
        world->Release();
        oCVisualFX::ExitParser();
        zCVobLight::CleanupVobLight();
        zsound = savedSound;
        ParticleTest::TearDown();
    }

    void WriteEffects(const std::string& effects) {
        Write("SCRIPTS/SYSTEM/VISUALFX/VFXCLASS.D", Classes());
        Write("SCRIPTS/SYSTEM/VISUALFX/VISUALFXINST.D", effects);
        Write("SCRIPTS/SYSTEM/VISUALFX.SRC", "VISUALFX\\VFXCLASS.D\nVISUALFX\\VISUALFXINST.D\n");
    }

    // A vob in the world at p (one reference for the test).
    zCVob* NewVobAt(const zVEC3& p, const char* name) {
        auto* vob = new zCVob;
        vob->SetVobName(name);
        vob->SetPositionWorld(p);
        world->AddVob(vob);
        return vob;
    }
    // One frame of the world of that length: the effects tick, their AI deletes the finished
    // ones, the particle effects nobody draws go on living.
    void Frame(float ms = 100) {
        ztimer.frameTimeFloat = ms;
        ztimer.frameTime = static_cast<std::uint32_t>(ms);
        ztimer.frameTimeFloatSecs = ms * 0.001f;
        ztimer.totalTimeFloat += ms;
        world->DoFrameActivity();
        zCParticleFX::s_pfxList.ProcessList();
    }
    // A new effect loaded from the instance, in no world yet (one reference).
    TestFX* New(const char* instance) {
        auto* fx = new TestFX;
        if (instance) fx->SetByScript(instance);
        return fx;
    }
    // A new effect loaded from the instance, in the world at the caster (one reference).
    TestFX* InWorld(const char* instance) {
        auto* fx = new TestFX;
        if (instance) fx->SetByScript(instance);
        world->AddVob(fx);
        return fx;
    }
};

// The same with visuals made by name (the classes by their extensions).
struct VisualVfxTest : VfxTest {
    void SetUp() override {
        VfxTest::SetUp();
        zCVisual::InitVisualSystem();
    }
    void TearDown() override {
        zCVisual::CleanupVisualSystem();
        VfxTest::TearDown();
    }
};

} // namespace vfxtest

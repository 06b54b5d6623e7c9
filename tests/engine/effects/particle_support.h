#pragma once
// Particle tests: the sky fixture with a scratch scripts directory holding the demo's particle
// class and the test's own presets, a fresh pool, and a host vob.

#include <filesystem>
#include <string>

#include "engine/base/zoption.h"
#include "engine/effects/zParticle.h"
#include "engine/script/zParser.h"
#include "tests/engine/effects/sky_support.h"
#include "tests/support/testsupport.h"

namespace pfxtest {

inline std::string ReadDemo(const std::string& rel) {
    return testsupport::ReadFileBytes(testsupport::Source("demo/data/scripts/system/" + rel));
}

struct ParticleTest : skytest::SkyTest {
    int parsingBefore = 0;
    zCVob* host = nullptr;

    // The test's own presets (appended after the demo's).
    virtual std::string Presets() const { return ""; }
    virtual bool WithDemoPresets() const { return false; }

    void SetUp() override {
        SkyTest::SetUp();
        zoptions->SetDirString(DIR_SCRIPTS, "\\SCRIPTS\\");
        zoptions->SetDirString(DIR_COMPILED_SCRIPTS, "\\SCRIPTS\\_COMPILED\\");
        std::filesystem::create_directories(root + "/SCRIPTS/_COMPILED");
        Write("SCRIPTS/SYSTEM/PFX/PFXCLASS.D", ReadDemo("pfx/pfxclass.d"));
        Write("SCRIPTS/SYSTEM/PFX/PFX.D",
              (WithDemoPresets() ? ReadDemo("pfx/pfx.d") : std::string()) + Presets());
        Write("SCRIPTS/SYSTEM/PARTICLEFX.SRC", "PFX\\PFXCLASS.D\nPFX\\PFX.D\n");
        parsingBefore = zCParser::enableParsing;
        ztimer.frameTimeFloat = 20;
        zCParticleFX::s_bAmbientPFXEnabled = 1;
        zPFX_SeedCollisionCounter(-1); // as in a fresh process, whatever ran before
        zCParticleFX::InitParticleFX();
        host = new zCVob;
    }
    void TearDown() override {
        host->Release();
        zCParticleFX::CleanupParticleFX();
        zCParser::enableParsing = parsingBefore;
        SkyTest::TearDown();
    }
    static zCParticleEmitter* Preset(const char* name) { return zCParticleFX::SearchParticleEmitter(name); }
    // A new effect shown by the host vob.
    zCParticleFX* NewEffect() {
        auto* fx = new zCParticleFX();
        host->SetVisual(fx);
        fx->Release();
        return fx;
    }
};

} // namespace pfxtest

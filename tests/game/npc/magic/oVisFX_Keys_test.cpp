// Emitter keys: defaults, loading and the strings they parse, applying a key to an effect with a
// particle visual (overrides, toggles, light, sound, motion values, the cast effect) and finding
// the key of a phase.
#include "tests/game/npc/magic/vfx_fixture.h"

namespace {

using vfxtest::VfxTest;

const char* const kEffects = R"(
instance FX_PFX (CFX_BASE) { visName = "TEST_PFX"; lightPresetName = "TEST_LIGHT"; emTrjMode_S = "FIXED"; };
instance FX_PFX_KEY_ZERO (C_PARTICLEFXEMITKEY) {};
instance FX_PFX_KEY_ALL (C_PARTICLEFXEMITKEY) {
    keyVisSizeScale = 2.5; keyEmitRate = 123; keyToggle28 = 1; keyToggleLoop = 1; keyPfxScale = 0.5;
    keyGravity_S = "0 -1 0"; keyShapeDim_S = "11 12 13"; keyToggle144 = 1; keyEmitFloat220 = 22;
    keyEmitFloat140 = 14; keyShapeOffset_S = "1 2 3"; keyDirMode_S = "target"; keyDirFlag_S = "object";
    keyDirTarget_S = "4 5 6"; keyEmitFloat320 = 0.32; keyEmitFloat328 = 328; keyEmitFloat496 = 49;
    keyLightRange = 77; sfxId = "KEY_SOUND"; keySfxAmbient = 1;
    keyGravity = -50; keySpin_S = "0 0 45"; keyTrjMode_S = "line"; keyEaseSpeed = 700;
    keyCheckCollision = 1; keyLifeTime = 9;
};
instance FX_PFX_KEY_LOOP (C_PARTICLEFXEMITKEY) { keyToggleLoop = 1; };
instance FX_PFX_KEY_LIGHT (C_PARTICLEFXEMITKEY) { keyLightPreset = "test_light_small"; };
instance FX_PFX_KEY_DARK (C_PARTICLEFXEMITKEY) { keyLightPreset = "no_light"; };
instance FX_PFX_KEY_CASTS (C_PARTICLEFXEMITKEY) { keyCastFX = "fx_cast"; };
instance FX_CAST (CFX_BASE) { emTrjMode_S = "FIXED"; };
instance FX_INVEST_10_FIRST (CFX_BASE) {};
instance FX_INVEST_10_FIRST_KEY_INVEST_1 (C_PARTICLEFXEMITKEY) { keyEmitRate = 1; };
)";

struct KeyTest : VfxTest {
    std::string Effects() const override { return kEffects; }
    vfxtest::TestFX* fx = nullptr;
    zCParticleFX* pfx = nullptr;

    void SetUp() override {
        VfxTest::SetUp();
        fx = InWorld("FX_PFX");
        world->AddVobAsChild(fx->light, fx);
        fx->SetOrigin(caster);
        fx->SetVisualByString("TEST_PFX");
        pfx = dynamic_cast<zCParticleFX*>(fx->GetVisual());
        ASSERT_NE(pfx, nullptr);
        ASSERT_NE(pfx->GetEmitter(), nullptr);
    }
    void TearDown() override {
        fx->RemoveVobFromWorld();
        fx->Release();
        VfxTest::TearDown();
    }
    oCEmitterKey* Key(const char* name) {
        auto* key = new oCEmitterKey;
        key->SetByScript(name);
        fx->emitterKeys.InsertEnd(key);
        return key;
    }
};

TEST_F(KeyTest, ANewKeyHasItsDefaultsAndAnUnknownOneKeepsThemWithItsName) {
    oCEmitterKey fresh;
    EXPECT_FLOAT_EQ(fresh.KEYSCALEDURATION, 1.0f);
    EXPECT_FLOAT_EQ(fresh.KEYVISSIZESCALE, 0);
    EXPECT_EQ(fresh.KEYCHECKCOLLISION, 0);
    EXPECT_TRUE(fresh.KEYTRJMODE_S.IsEmpty());
    EXPECT_EQ(fresh.keySound, nullptr);
    oCEmitterKey unknown;
    unknown.SetByScript("fx_pfx_key_missing");
    EXPECT_TRUE(Logged("C:oVisFX(oCEmitterKey::SetByScript):Unknown ID: FX_PFX_KEY_MISSING"));
    EXPECT_EQ(unknown.keyName, "FX_PFX_KEY_MISSING");
    EXPECT_FLOAT_EQ(unknown.KEYSCALEDURATION, 1.0f);
    EXPECT_EQ(unknown.keySound, nullptr);
}

TEST_F(KeyTest, KeysParseDirectionFlagTrajectoryAndVectors) {
    const struct {
        const char* dir;
        int dirMode;
        const char* flag;
        int dirFlag;
        const char* trj;
        int trjMode;
    } cases[] = {
        {"DIR", 1, "o", 1, "TARGET", 2},         {"target", 2, "Object", 1, "spline", 12},
        {"MESH", 3, "world", 0, "", 0},          {"RAND", 0, "", 0, "FIXED FOLLOW", 65},
        {"TARGETDIR", 1, " o", 0, "random", 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        oCEmitterKey key;
        key.KEYDIRMODE_S = c.dir;
        key.KEYDIRFLAG_S = c.flag;
        key.KEYTRJMODE_S = c.trj;
        key.keyTrjMode = 99;
        key.KEYGRAVITY_S = "0 -2";
        key.KEYSPIN_S = "1 2 3";
        key.ParseStrings();
        EXPECT_EQ(key.dirMode, c.dirMode);
        EXPECT_EQ(key.dirFlag, c.dirFlag);
        EXPECT_EQ(key.keyTrjMode, c.trjMode);
        EXPECT_EQ(key.gravityVec, zVEC3(0, -2, 0));
        EXPECT_EQ(key.spinVec, zVEC3(1, 2, 3));
    }
}

TEST_F(KeyTest, AKeyOverridesTheEmitterAndTheEffectAndASecondApplicationChangesNothing) {
    zCParticleEmitter& e = *pfx->GetEmitter();
    EXPECT_NE(&e, Preset("TEST_PFX")) << "the effect works on its own copy of the preset";
    const int volume = e.shapeVolume, smooth = e.rateKeysSmooth, loop = e.rateKeysLoop;
    oCEmitterKey* key = Key("FX_PFX_KEY_ALL");
    EXPECT_EQ(soundSys.loads.back(), "KEY_SOUND");
    fx->UpdateFXByEmitterKey(key);
    const struct {
        const char* what;
        float value, expected;
    } floats[] = {
        {"rate (0)", e.rateValue, 123},          {"float 140", e.shapeWalkSpeed, 14},
        {"float 220", e.shapeScaleFPS, 22},      {"float 320", e.launchSpeed, 0.32f},
        {"float 328", e.lifeTime, 328},          {"float 496", e.lookAlphaStart, 49},
        {"float 472", e.lookSizeEndScale, 2.5f}, {"radius", e.shapeDimScalar, 11},
        {"pfx scale", pfx->speedFactor, 0.5f},   {"emitterRate", fx->emitterRate, 123},
        {"EMGRAVITY", fx->EMGRAVITY, -50},       {"EMTRJEASESPEED", fx->EMTRJEASESPEED, 700},
        {"EMFXLIFETIME", fx->EMFXLIFETIME, 9},   {"light range", fx->light->GetRange(), 77},
        {"lightRange", fx->lightRange, 77},
    };
    for (const auto& f : floats)
        EXPECT_FLOAT_EQ(f.value, f.expected) << f.what;
    EXPECT_EQ(e.launchKind, 2);
    EXPECT_EQ(e.launchTargetIsObjectFrame, 1);
    EXPECT_EQ(e.shapeDimVec, zVEC3(11, 12, 13));
    EXPECT_EQ(e.gravityVec, zVEC3(0, -1, 0));
    EXPECT_EQ(e.shapeOffsetVec, zVEC3(1, 2, 3));
    EXPECT_EQ(e.launchTargetVec, zVEC3(4, 5, 6));
    EXPECT_EQ(e.shapeVolume, !volume);
    EXPECT_EQ(e.rateKeysSmooth, !smooth);
    EXPECT_EQ(e.rateKeysLoop, !loop);
    EXPECT_TRUE(pfx->outputStopped) << "a looping emitter stops its output when the loop is toggled off";
    EXPECT_FLOAT_EQ(fx->emitterSizeX, e.sizeStartVec.x);
    EXPECT_EQ(fx->spinVelocity, zVEC3(0, 0, 45));
    EXPECT_EQ(fx->trjMode, 4);
    EXPECT_EQ(fx->EMCHECKCOLLISION, 1);
    EXPECT_EQ(fx->actKey, key);
    EXPECT_EQ(fx->lastSetKey, key);
    // the key's sound in 3D at the effect, slot 7
    ASSERT_EQ(soundSys.plays.size(), 1u);
    const vfxtest::RecSound::Play& play = soundSys.plays[0];
    EXPECT_EQ(play.name, "KEY_SOUND");
    EXPECT_EQ(play.vob, fx);
    EXPECT_EQ(play.slot, 7);
    EXPECT_EQ(play.params.ambient, 1);
    EXPECT_FLOAT_EQ(play.params.volume, 1.0f);
    EXPECT_FLOAT_EQ(play.params.radius, -1.0f);
    EXPECT_FLOAT_EQ(play.params.pitchOffset, -999999.0f);
    EXPECT_EQ(key->keySoundHandle, 1);
    // the same key again: nothing moves, nothing toggles back, no second sound
    fx->UpdateFXByEmitterKey(key);
    EXPECT_EQ(e.rateKeysLoop, !loop);
    EXPECT_EQ(e.shapeVolume, !volume);
    EXPECT_EQ(soundSys.plays.size(), 1u);
}

TEST_F(KeyTest, AKeyOfZerosLeavesTheEmitterAndTheTrajectoryModeAlone) {
    zCParticleEmitter& e = *pfx->GetEmitter();
    const float rate = e.rateValue;
    const int launch = e.launchKind, loop = e.rateKeysLoop;
    const zVEC3 dim = e.shapeDimVec, gravity = e.gravityVec;
    fx->trjMode = 2;
    fx->EMGRAVITY = 3;
    fx->UpdateFXByEmitterKey(Key("FX_PFX_KEY_ZERO"));
    EXPECT_FLOAT_EQ(e.rateValue, rate);
    EXPECT_EQ(e.launchKind, launch);
    EXPECT_EQ(e.shapeDimVec, dim);
    EXPECT_EQ(e.gravityVec, gravity);
    EXPECT_EQ(e.rateKeysLoop, loop);
    EXPECT_FLOAT_EQ(pfx->speedFactor, 1.0f);
    EXPECT_EQ(fx->trjMode, 2) << "an empty trajectory word keeps the mode";
    EXPECT_FLOAT_EQ(fx->EMGRAVITY, 3);
    EXPECT_FLOAT_EQ(fx->light->GetRange(), 333);
    EXPECT_TRUE(soundSys.plays.empty());
}

TEST_F(KeyTest, TheLoopToggleStopsAndRestartsEmissionOnAlternateKeys) {
    zCParticleEmitter& e = *pfx->GetEmitter();
    ASSERT_TRUE(e.rateKeysLoop);
    oCEmitterKey* a = Key("FX_PFX_KEY_LOOP");
    oCEmitterKey* b = Key("FX_PFX_KEY_LOOP");
    fx->UpdateFXByEmitterKey(a);
    EXPECT_FALSE(e.rateKeysLoop);
    EXPECT_TRUE(pfx->outputStopped);
    fx->UpdateFXByEmitterKey(b);
    EXPECT_TRUE(e.rateKeysLoop);
    EXPECT_FALSE(pfx->outputStopped);
    fx->UpdateFXByEmitterKey(a);
    EXPECT_FALSE(e.rateKeysLoop);
    EXPECT_TRUE(pfx->outputStopped);
}

TEST_F(KeyTest, AKeysLightPresetReplacesTheLightInTheWorld) {
    zCVobLight* old = fx->light;
    old->AddRef();
    fx->UpdateFXByEmitterKey(Key("FX_PFX_KEY_LIGHT"));
    EXPECT_EQ(old->GetHomeWorld(), nullptr) << "the old light left the world";
    old->Release();
    ASSERT_NE(fx->light, nullptr);
    EXPECT_EQ(fx->light->GetHomeWorld(), world);
    EXPECT_EQ(fx->light->GetParentVob(), fx);
    EXPECT_FLOAT_EQ(fx->light->GetRange(), 40);
    EXPECT_FALSE(fx->light->GetIsStatic());
    EXPECT_TRUE(fx->light->dontWriteIntoArchive);
    fx->UpdateFXByEmitterKey(Key("FX_PFX_KEY_DARK"));
    EXPECT_TRUE(Logged("C: oCVisualFX::UpdateFXByEmitterKey(): lightpresetName NO_LIGHT unknown"));
    EXPECT_EQ(fx->light->GetHomeWorld(), world);
}

TEST_F(KeyTest, AKeysCastEffectStartsFromTheOriginWithTheInflictor) {
    fx->SetInflictor(victim);
    fx->UpdateFXByEmitterKey(Key("FX_PFX_KEY_CASTS"));
    EXPECT_TRUE(Logged("C: VIS: Loading Visual FX Instance: FX_CAST"));
    // the effect let go of the one it cast: it plays on in the origin's world
    EXPECT_EQ(oCVisualFX::classDef.GetNumLivingObjects(), livingEffects + 2);
    zCArray<zCVob*> inWorld;
    world->SearchVobListByClass(&oCVisualFX::classDef, inWorld, nullptr);
    bool cast = false;
    for (zCVob* vob : inWorld)
        if (auto* other = dynamic_cast<oCVisualFX*>(vob); other && other != fx) {
            cast = true;
            EXPECT_EQ(other->GetName(), "FX_CAST");
            EXPECT_EQ(other->GetOrigin(), caster);
            EXPECT_EQ(other->GetInflictor(), victim);
            EXPECT_EQ(other->GetRefCtr(), 1) << "the world's reference only";
        }
    EXPECT_TRUE(cast);
}

TEST_F(KeyTest, FindKeyAnswersTheFirstKeyWhoseNameHoldsThePhase) {
    for (const char* name :
         {"FX_PFX_KEY_OPEN", "FX_PFX_KEY_INVEST_10", "FX_PFX_KEY_INVEST_1", "FX_PFX_KEY_CAST"}) {
        auto* key = new oCEmitterKey;
        key->keyName = name;
        fx->emitterKeys.InsertEnd(key);
    }
    EXPECT_EQ(fx->FindKey("OPEN"), 0);
    EXPECT_EQ(fx->FindKey("INVEST_1"), 1) << "a substring test: the key of level 10 answers first";
    EXPECT_EQ(fx->FindKey("INVEST_10"), 1);
    EXPECT_EQ(fx->FindKey("CAST"), 3);
    EXPECT_EQ(fx->FindKey("STOP"), -1);
    // loading puts level 1 first
    auto* loaded = new oCVisualFX;
    loaded->SetByScript("FX_INVEST_10_FIRST");
    EXPECT_EQ(loaded->FindKey("INVEST_1"), 0);
    loaded->Release();
}

} // namespace

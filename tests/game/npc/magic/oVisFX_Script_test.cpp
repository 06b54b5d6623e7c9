// The visual-effect script: the parser's start and reload, sources and their compiled twin,
// script classes that do not fit, the defaults of an instance that sets nothing, the word tables
// and vector strings, loading an instance with its keys, light and sound, the collision switches,
// the assess-magic switch over the children, and effects that create themselves.
#include "tests/game/npc/magic/vfx_fixture.h"

#include "engine/world/spatial/zCollisionObject.h"

#include <cmath>

namespace {

using vfxtest::VfxTest;

// FX_FULL sets nearly every kind of member and mixes upper and lower case to show what gets
// normalised. Each of its keys has its own keyEmitRate, so a test can tell which instance a key
// was loaded from. FX_FULL_KEY_INVEST_3 is left out on purpose: it is the gap at which loading the
// invest keys ends, so INVEST_4 must not turn up. FX_NOT_AN_EFFECT is an instance of the key
// class, there to be refused as an effect.
const char* const kEffects = R"(
instance FX_EMPTY (CFX_BASE) {};
instance FX_FULL (CFX_BASE) {
    visName = "TEST_PFX"; visScale_S = "10 20 30"; visOpacity = 0.5; visBlendMode_S = "BLEND";
    emTrjMode_S = "target line"; emTrjRepeat_S = "pingpong"; emTrjEasing_S = "sine";
    emTrjEaseSpeed = 250; emTrjAimDist = 7;
    emCollDynAction_S = "collide createonce"; emCollStatAction_S = "bounce createquad";
    emCollStatFX = "fx_hit"; emSpin_S = "0 90 0";
    userText[2] = "third"; lightPresetName = "test_light"; sfxId = "FX_SOUND";
    sendsAssessMagic = 1; damageInterval = 0.5;
};
instance FX_FULL_KEY_OPEN (C_PARTICLEFXEMITKEY) { keyEmitRate = 1; };
instance FX_FULL_KEY_INIT (C_PARTICLEFXEMITKEY) { keyEmitRate = 2; };
instance FX_FULL_KEY_CAST (C_PARTICLEFXEMITKEY) { keyEmitRate = 3; };
instance FX_FULL_KEY_STOP (C_PARTICLEFXEMITKEY) { keyEmitRate = 4; };
instance FX_FULL_KEY_INVEST_1 (C_PARTICLEFXEMITKEY) { keyEmitRate = 5; };
instance FX_FULL_KEY_INVEST_2 (C_PARTICLEFXEMITKEY) { keyEmitRate = 6; };
instance FX_FULL_KEY_INVEST_4 (C_PARTICLEFXEMITKEY) { keyEmitRate = 8; };
instance FX_FULL_KEY_COLLIDE (C_PARTICLEFXEMITKEY) { keyEmitRate = 9; };
instance FX_DARK (CFX_BASE) { lightPresetName = "no_such_light"; };
instance FX_PARENT (CFX_BASE) { emFXSpawn_S = "FX_CHILD"; };
instance FX_CHILD (CFX_BASE) { emFXSpawn_S = "FX_GRANDCHILD"; emFXSpawnOwnTrj = 1; };
instance FX_GRANDCHILD (CFX_BASE) {};
instance FX_ENDLESS (CFX_BASE) { emFXSpawn_S = "FX_ENDLESS"; };
instance FX_CHARGED (CFX_BASE) { emFXChargeOrigin_S = "fx_empty"; emFXChargeTarget_S = "FX_CHILD"; };
instance FX_NOT_AN_EFFECT (C_PARTICLEFXEMITKEY) {};
)";

struct ScriptTest : VfxTest {
    std::string Effects() const override { return kEffects; }
};

TEST_F(ScriptTest, TheParserStartsOnceAndReloadsInPlace) {
    EXPECT_EQ(CountLogged("C: *** Visual FX Implementation v0.5"), 1);
    zCParser* parser = oCVisualFX::fxParser;
    ASSERT_NE(parser, nullptr);
    // The count is taken before the reload. If the second InitParser added its symbols to the old
    // table instead of replacing them, the number would grow.
    const int symbols = parser->GetSymbolTable().GetNumInList();
    EXPECT_GE(parser->GetIndex("FX_FULL"), 0);
    oCVisualFX::InitParser();
    EXPECT_EQ(oCVisualFX::fxParser, parser) << "a second start reloads the same parser";
    EXPECT_EQ(parser->GetSymbolTable().GetNumInList(), symbols) << "nothing twice over";
    // The start line is logged when a parser is made, not when it is reloaded, so the count stays
    // at 1 here and becomes 2 only after ExitParser and a new effect.
    EXPECT_EQ(CountLogged("C: *** Visual FX Implementation v0.5"), 1);
    oCVisualFX::ExitParser();
    EXPECT_EQ(oCVisualFX::fxParser, nullptr);
    // the first effect makes the missing parser
    auto* fx = new oCVisualFX;
    EXPECT_NE(oCVisualFX::fxParser, nullptr);
    EXPECT_EQ(CountLogged("C: *** Visual FX Implementation v0.5"), 2);
    EXPECT_TRUE(Logged("C: VIS: construct new oCVisualFX"));
    fx->Release();
}

TEST_F(ScriptTest, SourcesAndTheirCompiledTwinGiveTheSameInstances) {
    // the fixture compiled the sources, which wrote the twin
    ASSERT_TRUE(HostExists("SCRIPTS/_COMPILED/VISUALFX.DAT"));
    // This effect is filled before the sources on disk change, so it holds the values of the
    // original FX_FULL and serves as the reference for the comparison below.
    auto* compiled = new oCVisualFX;
    compiled->SetByScript("FX_FULL");
    // sources that say otherwise are not read without the switch ...
    WriteEffects("instance FX_FULL (CFX_BASE) { visName = \"CHANGED\"; };");
    // Without -REPARSEVIS the reload takes the compiled twin, so the effect made next must match
    // the first one although the source file now says CHANGED.
    oCVisualFX::InitParser();
    auto* loaded = new oCVisualFX;
    loaded->SetByScript("FX_FULL");
    EXPECT_EQ(loaded->VISNAME, compiled->VISNAME);
    EXPECT_EQ(loaded->VISSCALE_S, compiled->VISSCALE_S);
    EXPECT_FLOAT_EQ(loaded->VISOPACITY, compiled->VISOPACITY);
    EXPECT_EQ(loaded->trjMode, compiled->trjMode);
    EXPECT_EQ(loaded->USERTEXT[2], compiled->USERTEXT[2]);
    EXPECT_FLOAT_EQ(loaded->DAMAGEINTERVAL, compiled->DAMAGEINTERVAL);
    EXPECT_EQ(loaded->emitterKeys.GetNum(), compiled->emitterKeys.GetNum());
    // ... and are compiled with it
    zoptions->Init("-REPARSEVIS", false);
    // The same call now compiles the changed sources, because the option was set in between.
    // Setting it before the earlier InitParser would leave the twin untested.
    oCVisualFX::InitParser();
    auto* reparsed = new oCVisualFX;
    reparsed->SetByScript("FX_FULL");
    EXPECT_EQ(reparsed->VISNAME, "CHANGED");
    // enableParsing is a static member shared by all parsers. If InitParser left it switched on,
    // the change would outlast this reload and affect parsers that have nothing to do with
    // effects.
    EXPECT_EQ(zCParser::enableParsing, parsingBefore) << "the switch is given back";
    for (oCVisualFX* fx : {compiled, loaded, reparsed})
        fx->Release();
}

TEST_F(ScriptTest, AnInstanceThatSetsNothingKeepsEveryDefault) {
    auto* fx = new oCVisualFX;
    // The constructor gives mode 1, but SetByScript reads the instance's words, and an empty
    // emTrjMode_S yields 0. That is why the same member is expected as 0 in the table below.
    EXPECT_EQ(fx->trjMode, 1) << "FIXED until an instance's words are read";
    fx->SetByScript("fx_empty");
    EXPECT_EQ(fx->fxName, "FX_EMPTY");
    EXPECT_TRUE(Logged("C: VIS: Loading Visual FX Instance: FX_EMPTY"));
    // The member name travels with each value so that a failure says which default is wrong. The
    // two values of -1, for EMFXLIFETIME and DAMAGEINTERVAL, differ from the 0 that a merely
    // cleared block of memory would give.
    const struct {
        const char* member;
        float value, expected;
    } floats[] = {
        {"VISOPACITY", fx->VISOPACITY, 1.0f},          {"VISANIRATE", fx->VISANIRATE, 0},
        {"EMTRJAIMDIST", fx->EMTRJAIMDIST, 5.0f},      {"EMTRJAIMYAW", fx->EMTRJAIMYAW, 0},
        {"EMTRJAIMPITCH", fx->EMTRJAIMPITCH, 0},       {"EMTRJPITCHJITTER", fx->EMTRJPITCHJITTER, 0},
        {"EMTRJEASESPEED", fx->EMTRJEASESPEED, 0},     {"EMTRJREAIMDELAY", fx->EMTRJREAIMDELAY, 0.1f},
        {"EMFXSTARTDELAY", fx->EMFXSTARTDELAY, 0},     {"EMFXLIFETIME", fx->EMFXLIFETIME, -1.0f},
        {"EMCHARGEKEYSTEP", fx->EMCHARGEKEYSTEP, 0},   {"EMGRAVITY", fx->EMGRAVITY, 0},
        {"DAMAGEINTERVAL", fx->DAMAGEINTERVAL, -1.0f}, {"speedFactor", fx->speedFactor, 1.0f},
    };
    for (const auto& f : floats)
        EXPECT_FLOAT_EQ(f.value, f.expected) << f.member;
    // Not all integer defaults are 0: EMTRJNUMKEYS, damageType and spellTargetTypes start at 1,
    // and followSampleIndex at -1, which is no valid index.
    const struct {
        const char* member;
        int value, expected;
    } ints[] = {
        {"VISANILOOP", fx->VISANILOOP, 0},
        {"EMTRJNUMKEYS", fx->EMTRJNUMKEYS, 1},
        {"EMTRJNUMKEYSRANGE", fx->EMTRJNUMKEYSRANGE, 0},
        {"EMTRJREAIMTARGETONLY", fx->EMTRJREAIMTARGETONLY, 0},
        {"EMFXSPAWNOWNTRJ", fx->EMFXSPAWNOWNTRJ, 0},
        {"EMCHECKCOLLISION", fx->EMCHECKCOLLISION, 0},
        {"EMFITSHAPETOORIGIN", fx->EMFITSHAPETOORIGIN, 0},
        {"SFXAMBIENT", fx->SFXAMBIENT, 0},
        {"SENDSASSESSMAGIC", fx->SENDSASSESSMAGIC, 0},
        {"trjMode (no words)", fx->trjMode, 0},
        {"collDynFlags", fx->collDynFlags, 0},
        {"collStatFlags", fx->collStatFlags, 0},
        {"loopMode", fx->loopMode, 0},
        {"easeFunc", fx->easeFunc, 0},
        {"fxState", fx->fxState, 0},
        {"damageType", fx->damageType, 1},
        {"spellTargetTypes", fx->spellTargetTypes, 1},
        {"spellType", fx->spellType, 0},
        {"isProjectile", fx->isProjectile, 0},
        {"followSampleIndex", fx->followSampleIndex, -1},
        {"level", fx->GetLevel(), 0},
        {"keys", fx->emitterKeys.GetNum(), 0},
    };
    for (const auto& i : ints)
        EXPECT_EQ(i.value, i.expected) << i.member;
    EXPECT_EQ(fx->VISBLENDMODE_S, "ADD");
    EXPECT_TRUE(fx->VISNAME.IsEmpty() && fx->EMTRJMODE_S.IsEmpty() && fx->USERTEXT[4].IsEmpty());
    // The mask 0x1FFFFF is 21 ones, bits 0 to 20. In the next check 31 is five ones, and shifted
    // by 21 they cover bits 21 to 25. Bits 26 and up are not checked.
    EXPECT_EQ(fx->fxFlags & 0x1FFFFF, 0u) << "bits 0 to 20 clear";
    EXPECT_EQ(fx->fxFlags & (31u << 21), 31u << 21) << "bits 21 to 25 set";
    // An effect that nobody spawned is its own root and its own parent, so neither pointer is
    // null.
    EXPECT_EQ(fx->root, fx);
    EXPECT_EQ(fx->parent, fx);
    EXPECT_EQ(fx->GetAI(), fx->fxAI);
    EXPECT_TRUE(fx->dontWriteIntoArchive);
    EXPECT_EQ(fx->light, nullptr);
    EXPECT_EQ(fx->trajectory.res, zMAT4::s_identity);
    fx->Release();
}

TEST_F(ScriptTest, TheEffectClassIsRegisteredSharedAndArchivesOnlyTheVob) {
    zCClassDef* def = zCClassDef::GetClassDef("oCVisualFX");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->GetBaseClassName(), "zCEffect");
    EXPECT_EQ(def->GetArchiveVersion(), 1);
    EXPECT_TRUE(def->IsShared());
    // Script instances are laid over these two structs, so their sizes are fixed in bytes. Adding,
    // removing or resizing a member on the engine side alone shows up here.
    EXPECT_EQ(sizeof(oTVisualFXScript), 616u);
    EXPECT_EQ(sizeof(oTEmitterKeyScript), 352u);
}

// Effects made without the fixture make a parser of their own, dropped after the test.
struct VisualFXWords : ::testing::Test {
    void TearDown() override { oCVisualFX::ExitParser(); }
};

TEST_F(VisualFXWords, TrajectoryLoopEasingAndCollisionWordsAreSubstrings) {
    // Every row puts one text into all five strings, so the columns also show which words a table
    // does not know. Matching is by substring and ignores case. SPLINE contains LINE and gives 4 |
    // 8 = 12, and LINEAR sets the LINE bit too. CREATEONCE is a word of the dynamic table alone:
    // there it gives 8, while the static table finds only CREATE in it and gives 4. CREATEQUAD is
    // the reverse, 4 against 4 | 32 = 36. Repeat words do not add up: "pingpong halt" gives 2, not
    // a mix of 2 and 3.
    const struct {
        const char* text;
        int trj, loop, ease, dyn, stat;
    } cases[] = {
        {"FIXED", 1, 0, 0, 0, 0},
        {"target", 2, 0, 0, 0, 0},
        {"LINE", 4, 0, 0, 0, 0},
        {"SPLINE", 4 | 8, 0, 0, 0, 0},
        {"random target", 16 | 2, 0, 0, 0, 0},
        {"FOLLOW", 64, 0, 0, 0, 0},
        {"CIRCLE", 0, 0, 0, 0, 0},
        {"RESTART", 0, 1, 0, 0, 0},
        {"pingpong halt", 0, 2, 0, 0, 0},
        {"HALT", 0, 3, 0, 0, 0},
        {"LINEAR", 4, 0, 0, 0, 0},
        {"SINE", 0, 0, 1, 0, 0},
        {"EXP", 0, 0, 2, 0, 0},
        {"COLLIDE", 0, 0, 0, 1, 1},
        {"BOUNCE", 0, 0, 0, 2, 2},
        {"CREATE", 0, 0, 0, 4, 4},
        {"createonce", 0, 0, 0, 8, 4},
        {"NORESP", 0, 0, 0, 16, 16},
        {"CREATEQUAD", 0, 0, 0, 4, 4 | 32},
        {"BOUNCE COLLIDE CREATE", 0, 0, 0, 2 | 1 | 4, 2 | 1 | 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto* fx = new oCVisualFX;
        fx->EMTRJMODE_S = fx->EMTRJREPEAT_S = fx->EMTRJEASING_S = c.text;
        fx->EMCOLLDYNACTION_S = fx->EMCOLLSTATACTION_S = c.text;
        // ParseStrings leaves easeFunc alone when it finds no easing word, so it needs a known
        // start value for rows such as FIXED that expect 0.
        fx->easeFunc = 0;
        fx->ParseStrings();
        EXPECT_EQ(fx->trjMode, c.trj);
        EXPECT_EQ(fx->loopMode, c.loop);
        EXPECT_EQ(fx->easeFunc, c.ease);
        EXPECT_EQ(fx->collDynFlags, c.dyn);
        EXPECT_EQ(fx->collStatFlags, c.stat);
        // the words are read again whenever a key changes a string: the same flags come back
        fx->ParseStrings();
        EXPECT_EQ(fx->collDynFlags, c.dyn);
        EXPECT_EQ(fx->collStatFlags, c.stat);
        fx->Release();
    }
}

TEST_F(VisualFXWords, AnEasingThatIsNoneOfTheThreeKeepsThePreviousOne) {
    auto* fx = new oCVisualFX;
    // The start value is 2 and not 0, so that falling back to LINEAR, which is 0, would be
    // noticed.
    fx->easeFunc = 2;
    fx->EMTRJEASING_S = "SMOOTH";
    fx->ParseStrings();
    EXPECT_EQ(fx->easeFunc, 2);
    fx->Release();
}

TEST_F(VisualFXWords, AMissileTakesTheTargetBitOnSevenDrawsInTenFromTheEngineGenerator) {
    // With a fixed seed the thousand draws are the same on every run, so the test cannot fail by
    // chance.
    zSRand(77);
    int target = 0, missile = 0;
    for (int i = 0; i < 1000; ++i) {
        const int mode = oVisFX_ParseTrajectoryWords("MISSILE");
        target += mode == 2;
        missile += mode == 128;
    }
    // The two counts add up to 1000 only if each draw gives exactly mode 2 or exactly mode 128,
    // never both bits and never neither.
    EXPECT_EQ(target + missile, 1000);
    // For 1000 draws at 0.7 the standard deviation is about 14.5, so a margin of 50 is wide enough
    // for a fair generator and still rejects a chance of 0.6 or 0.8.
    EXPECT_NEAR(target, 700, 50);
    // the draw is the generator's next number: the same seed, the same choice
    for (std::uint32_t seed = 1; seed <= 50; ++seed) {
        // The generator is seeded twice with the same value: once to work out the expected choice,
        // once so that the parser draws the same number. The limit itself belongs to the target:
        // 22936 / 32767 is just under 0.7 and gives 2, 22937 / 32767 is just over it and gives
        // 128. A parser that drew an extra number first would fail for some seeds.
        zSRand(seed);
        const float r = static_cast<float>(zRand()) / 32767.0f;
        zSRand(seed);
        EXPECT_EQ(oVisFX_ParseTrajectoryWords("MISSILE"), r <= 0.7f ? 2 : 128) << seed;
    }
}

TEST_F(VisualFXWords, VectorStringsReadTheFirstThreeWordsAsDecimals) {
    // A word that is no number still takes up its place, so "abc 4 x" gives 0, 4, 0 and not 4, 0,
    // 0. Missing words count as 0 and a fourth is ignored. Of a mixed word the leading number is
    // used: "12abc" is 12, and "3e" is 3 because no exponent digits follow. Unlike the C function
    // strtod, the parser accepts neither nan nor inf and no hexadecimal, so 0x10 stops after its
    // first 0. 1e999 does not fit a float and becomes 0, as do a lone sign and a lone point.
    const struct {
        const char* text;
        zVEC3 v;
    } cases[] = {
        {"1 2 3", {1, 2, 3}},
        {"  1.5   -2  0.25 ", {1.5f, -2, 0.25f}},
        {"1 2 3 4", {1, 2, 3}},
        {"7", {7, 0, 0}},
        {"", {0, 0, 0}},
        {"abc 4 x", {0, 4, 0}},
        {"12abc .5 -.25", {12, 0.5f, -0.25f}},
        {"1e2 2E-1 3e", {100, 0.2f, 3}},
        {"nan inf 0x10", {0, 0, 0}},
        {"1e999 - .", {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const zVEC3 v = oVisFX_ParseVector(c.text);
        EXPECT_FLOAT_EQ(v.x, c.v.x);
        EXPECT_FLOAT_EQ(v.y, c.v.y);
        EXPECT_FLOAT_EQ(v.z, c.v.z);
    }
}

TEST_F(ScriptTest, AFullInstanceIsParsedAndLoadsItsKeysLightAndSound) {
    auto* fx = new oCVisualFX;
    // The lookup ignores case, so this finds FX_FULL.
    fx->SetByScript("Fx_Full");
    EXPECT_EQ(fx->trjMode, 2 | 4);
    EXPECT_EQ(fx->loopMode, 2);
    EXPECT_EQ(fx->easeFunc, 1);
    // "collide createonce" gives 1 | 8 = 9 for moving objects; "bounce createquad" gives 2 | 4 |
    // 32 = 38 for the static world.
    EXPECT_EQ(fx->collDynFlags, 1 | 8);
    EXPECT_EQ(fx->collStatFlags, 2 | 4 | 32);
    EXPECT_EQ(fx->EMCOLLDYNACTION_S, "COLLIDE CREATEONCE") << "action words upper-cased";
    EXPECT_EQ(fx->EMCOLLSTATFX, "FX_HIT");
    EXPECT_EQ(fx->EMTRJMODE_S, "target line") << "the trajectory words are read, the member kept";
    EXPECT_EQ(fx->spinVelocity, zVEC3(0, 90, 0));
    // The one string visScale_S fills the current scale and both ends of its change, so nothing
    // grows or shrinks until a key says otherwise.
    for (const zVEC3& v : {fx->visScale, fx->visScaleFrom, fx->visScaleTo})
        EXPECT_EQ(v, zVEC3(10, 20, 30));
    // the keys in their order, invest keys up to the first missing number
    std::vector<std::string> names;
    for (oCEmitterKey* key : fx->emitterKeys)
        names.push_back(key->keyName.ToStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"FX_FULL_KEY_OPEN", "FX_FULL_KEY_INIT", "FX_FULL_KEY_CAST",
                                               "FX_FULL_KEY_STOP", "FX_FULL_KEY_INVEST_1",
                                               "FX_FULL_KEY_INVEST_2", "FX_FULL_KEY_COLLIDE"}));
    // The first six keys carry the rates 1 to 6, so index 0 has 1 and index 5 has 6. Index 6 is
    // the collide key with 9. A rate of 8 would mean that INVEST_4 had been loaded across the gap.
    for (int i = 0; i < fx->emitterKeys.GetNum(); ++i)
        EXPECT_FLOAT_EQ(fx->emitterKeys[i]->KEYEMITRATE, i < 6 ? i + 1.0f : 9.0f);
    // the light: dynamic, never archived, its range from the preset
    ASSERT_NE(fx->light, nullptr);
    EXPECT_EQ(fx->LIGHTPRESETNAME, "TEST_LIGHT");
    EXPECT_FALSE(fx->light->GetIsStatic());
    EXPECT_TRUE(fx->light->dontWriteIntoArchive);
    EXPECT_FLOAT_EQ(fx->lightRange, 333);
    // the sound from the sound script
    EXPECT_NE(fx->sound, nullptr);
    // Comparing the whole list shows that the sound was asked for once and that nothing else was
    // loaded.
    EXPECT_EQ(soundSys.loads, (std::vector<std::string>{"FX_SOUND"}));
    fx->Release();
}

TEST_F(ScriptTest, UnknownNamesAndInstancesOfAnotherClassKeepTheDefaults) {
    // The three names fail in different ways: one does not exist, one is an instance of another
    // class, and one is a class and no instance. All must end the same way, with one message in
    // upper case and the effect left as constructed.
    for (const char* name : {"fx_missing", "FX_NOT_AN_EFFECT", "CFX_BASE"}) {
        auto* fx = new oCVisualFX;
        fx->SetByScript(name);
        zSTRING upper(name);
        upper.Upper();
        EXPECT_TRUE(Logged(("C:oSpellVis(oCVisualFX::SetByScript):Unknown ID: " + upper).ToStdString()))
            << name;
        EXPECT_TRUE(fx->fxName.IsEmpty());
        EXPECT_EQ(fx->emitterKeys.GetNum(), 0);
        EXPECT_EQ(fx->VISBLENDMODE_S, "ADD");
        EXPECT_EQ(fx->GetVisual(), nullptr);
        fx->Release();
    }
    // an unknown light preset: reported, the light keeps its defaults
    auto* dark = new oCVisualFX;
    dark->SetByScript("FX_DARK");
    EXPECT_TRUE(Logged("C: oCVisualFX::SetByScript(): lightpresetName NO_SUCH_LIGHT unknown"));
    ASSERT_NE(dark->light, nullptr);
    // The expected range is read from a fresh light, so the test does not depend on the engine's
    // default number.
    EXPECT_FLOAT_EQ(dark->lightRange, zCVobLight().GetRange());
    dark->Release();
}

TEST_F(ScriptTest, ChildrenSpawnInTurnAndChargeEffectsAreMadeOnce) {
    auto* fx = new oCVisualFX;
    fx->SetByScript("FX_PARENT");
    // emFXSpawnOwnTrj belongs to the effect that spawns, not to the one spawned. FX_PARENT does
    // not set it, so FX_CHILD shares its trajectory and lands in sharedTrjChildren. FX_CHILD does
    // set it, so FX_GRANDCHILD is hung on the root's ownTrjChildren and has the root as its
    // parent, not FX_CHILD.
    ASSERT_EQ(fx->sharedTrjChildren.GetNum(), 1);
    oCVisualFX* child = fx->sharedTrjChildren[0];
    EXPECT_EQ(child->fxName, "FX_CHILD");
    EXPECT_TRUE(child->fxFlags & oCVisualFX::kFlagSharedTrj);
    EXPECT_EQ(child->root, fx);
    EXPECT_EQ(child->parent, fx);
    ASSERT_EQ(fx->ownTrjChildren.GetNum(), 1) << "the grandchild has a trajectory of its own: at the root";
    oCVisualFX* grandchild = fx->ownTrjChildren[0];
    EXPECT_EQ(grandchild->fxName, "FX_GRANDCHILD");
    EXPECT_EQ(grandchild->root, fx);
    EXPECT_EQ(grandchild->parent, fx);
    EXPECT_FALSE(grandchild->fxFlags & oCVisualFX::kFlagSharedTrj);
    fx->Release();

    auto* charged = new oCVisualFX;
    charged->SetByScript("FX_CHARGED");
    ASSERT_NE(charged->chargeFXOrigin, nullptr);
    ASSERT_NE(charged->chargeFXTarget, nullptr);
    EXPECT_EQ(charged->chargeFXOrigin->fxName, "FX_EMPTY");
    EXPECT_EQ(charged->chargeFXTarget->fxName, "FX_CHILD");
    // Unlike a spawned child, a charge effect is a root of its own.
    EXPECT_EQ(charged->chargeFXOrigin->root, charged->chargeFXOrigin);
    oCVisualFX* origin = charged->chargeFXOrigin;
    // SetByScript has already made both charge effects. A second call must not replace them, or
    // the pointer taken above would no longer match.
    charged->CreateInvestFX();
    EXPECT_EQ(charged->chargeFXOrigin, origin) << "an existing invest effect stays";
    charged->Release();
}

TEST_F(ScriptTest, AnEffectThatSpawnsItselfStopsWithAWarning) {
    auto* fx = new oCVisualFX;
    // FX_ENDLESS names itself in emFXSpawn_S, so loading it creates another one, and so on;
    // without a limit on the depth the recursion would never return.
    fx->SetByScript("FX_ENDLESS");
    EXPECT_TRUE(Logged("C: VIS: FX_ENDLESS is created inside itself too deeply"));
    int depth = 0;
    // The chain runs through the shared list because FX_ENDLESS does not ask for separate
    // trajectories. The test wants at least one level and fewer than 20; the exact limit is left
    // open, so it can be tuned without touching the test.
    for (oCVisualFX* at = fx; at->sharedTrjChildren.GetNum() > 0; at = at->sharedTrjChildren[0])
        ++depth;
    EXPECT_GT(depth, 0);
    EXPECT_LT(depth, 20);
    fx->Release();
}

TEST_F(ScriptTest, TheAssessMagicSwitchCoversTheChildren) {
    auto* fx = new oCVisualFX;
    fx->SetByScript("FX_PARENT");
    oCVisualFX* child = fx->sharedTrjChildren[0];
    oCVisualFX* own = fx->ownTrjChildren[0];
    EXPECT_EQ(fx->GetSendsAssessMagic(), 0);
    // The member is set directly, past the setter, so that only the child holds the switch and the
    // root's own value stays 0. The root must then find it by asking its children.
    own->SENDSASSESSMAGIC = 1;
    EXPECT_EQ(fx->GetSendsAssessMagic(), 1) << "a root asks its own-trajectory children";
    EXPECT_EQ(child->GetSendsAssessMagic(), 0) << "a child is no root";
    // The setter, unlike the getter, also reaches the children that share the trajectory.
    fx->SetSendsAssessMagic(1);
    EXPECT_EQ(child->SENDSASSESSMAGIC, 1);
    // Switching off has to clear the value written directly into own as well; otherwise the root
    // would go on answering 1.
    fx->SetSendsAssessMagic(0);
    for (oCVisualFX* e : {fx, child, own})
        EXPECT_EQ(e->SENDSASSESSMAGIC, 0);
    EXPECT_EQ(fx->IsASpell(), 0);
    fx->Release();
}

TEST_F(ScriptTest, CollisionIsSwitchedByTheFlagsAndTheClassByProjectileAndSpellType) {
    // A row gives the state before the call, the argument, and what must hold afterwards. With
    // detection off at first, stat and dyn decide separately: any flag that is not 0 switches on
    // its own side, so 4 works as well as 1. A null cls means that the collision class must stay
    // as it was. The two "already on" rows show that detection that is on outweighs an argument of
    // 0, and that an EMCHECKCOLLISION of 2 is not reduced to 1. Spell type 38 counts as a
    // projectile unless the visual's name contains SPREAD.
    const struct {
        const char* what;
        bool alreadyOn;
        int before, on, stat, dyn;
        bool visual;
        int projectile, spellType;
        const char* visName;
        int after;
        bool collStat, collDyn;
        zCCollisionObjectDef* cls;
    } cases[] = {
        {"off", false, 0, 0, 1, 1, true, 0, 0, "", 0, false, false, nullptr},
        {"on, both flags", false, 0, 1, 4, 1, true, 0, 0, "", 1, true, true,
         &zCCollObjectBoxPassThrough::s_oCollObjClass},
        {"on, vobs only", false, 0, 1, 0, 1, true, 0, 0, "", 1, false, true,
         &zCCollObjectBoxPassThrough::s_oCollObjClass},
        {"on without visual", false, 0, 1, 1, 0, false, 0, 0, "", 1, true, false, nullptr},
        {"projectile", false, 0, 1, 1, 1, true, 1, 0, "", 1, true, true,
         &zCCollObjectProjectile::s_oCollObjClass},
        {"spell type 2", false, 0, 1, 1, 1, true, 0, 2, "", 1, true, true,
         &zCCollObjectProjectile::s_oCollObjClass},
        {"spell type 64", false, 0, 1, 1, 1, true, 0, 64, "", 1, true, true,
         &zCCollObjectProjectile::s_oCollObjClass},
        {"spell type 38", false, 0, 1, 1, 1, true, 0, 38, "X", 1, true, true,
         &zCCollObjectProjectile::s_oCollObjClass},
        {"spell type 38 spread", false, 0, 1, 1, 1, true, 0, 38, "X_SPREAD", 1, true, true,
         &zCCollObjectBoxPassThrough::s_oCollObjClass},
        {"spell type 5", false, 0, 1, 1, 1, true, 0, 5, "", 1, true, true,
         &zCCollObjectBoxPassThrough::s_oCollObjClass},
        {"already on: switched on", true, 0, 0, 0, 0, true, 0, 0, "", 1, true, true,
         &zCCollObjectBoxPassThrough::s_oCollObjClass},
        {"already on: no damage stays", true, 2, 1, 0, 0, true, 0, 0, "", 2, true, true,
         &zCCollObjectBoxPassThrough::s_oCollObjClass},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        oCVisualFX* fx = InWorld("FX_EMPTY");
        if (c.visual) {
            // The name is set only while the visual is attached. Further down it is replaced by
            // the row's name, so a row can have a visual and an empty name at once.
            fx->VISNAME = "TEST_PFX";
            auto* pfx = new zCParticleFX;
            fx->SetVisual(pfx);
            pfx->Release();
        }
        fx->VISNAME = c.visName;
        fx->collStatFlags = c.stat;
        fx->collDynFlags = c.dyn;
        fx->isProjectile = c.projectile;
        fx->spellType = c.spellType;
        fx->EMCHECKCOLLISION = c.before;
        // Detection is put into its starting state before SetCollisionEnabled, which looks at it.
        fx->SetCollDetStat(c.alreadyOn);
        fx->SetCollDetDyn(c.alreadyOn);
        // Remembered for the rows without an expected class, where the call must leave the class
        // alone.
        zCCollisionObjectDef* classBefore = fx->GetCollisionClass();
        fx->SetCollisionEnabled(c.on);
        EXPECT_EQ(fx->EMCHECKCOLLISION, c.after);
        EXPECT_EQ(fx->GetCollDetStat() != 0, c.collStat);
        EXPECT_EQ(fx->GetCollDetDyn() != 0, c.collDyn);
        EXPECT_EQ(fx->GetCollisionClass(), c.cls ? c.cls : classBefore);
        fx->RemoveVobFromWorld();
        fx->Release();
    }
}

// A class whose members differ from the engine's is never laid over an effect or a key.
struct BrokenClassTest : VfxTest {
    // The altered class source that Classes hands to the fixture. It has to be filled before
    // VfxTest::SetUp runs, since that is where the scripts are compiled.
    std::string broken;
    std::string Classes() const override { return broken; }
    std::string Effects() const override {
        return "instance FX_ANY (CFX_BASE) { visName = \"TEST_PFX\"; };\n"
               "instance FX_ANY_KEY_OPEN (C_PARTICLEFXEMITKEY) {};\n";
    }
    void SetUp() override {
        // the demo's classes with one member changed (the same size in both cases)
        broken = vfxtest::DemoEffectClasses();
        auto swap = [this](const std::string& from, const std::string& to) {
            const auto at = broken.find(from);
            // If the demo's text ever changes, this says which line was not found, instead of
            // letting replace throw for a position that does not exist. It leaves only the lambda,
            // which must return void for ASSERT_NE to compile.
            ASSERT_NE(at, std::string::npos) << from;
            broken.replace(at, from.size(), to);
        };
        // Float and int are both four bytes, and in the next line a string gives way to an int and
        // four floats, 4 + 16 = 20 bytes. The total sizes therefore still match, and only a
        // comparison member by member can tell the classes apart.
        swap("var float   VISOPACITY;", "var int     VISOPACITY;");
        swap("var string  KEYVISUAL;", "var int     KEYVISUAL; var float KEYPAD[4];");
        VfxTest::SetUp();
    }
};

TEST_F(BrokenClassTest, ItsInstancesAreRefusedWithAFault) {
    // Both faults are already in the log before this test makes an effect, so the classes are
    // checked when the parser starts and not at the first use of an instance.
    EXPECT_TRUE(Logged("C: VIS: the members of script class CFX_BASE do not match the engine's"));
    EXPECT_TRUE(Logged("C: VIS: the members of script class C_PARTICLEFXEMITKEY do not match the engine's"));
    auto* fx = new oCVisualFX;
    // FX_ANY exists in the script, but its class was refused, so it is reported like an unknown
    // name and no byte of it reaches the effect: VISOPACITY keeps its default of 1.
    fx->SetByScript("FX_ANY");
    EXPECT_TRUE(Logged("C:oSpellVis(oCVisualFX::SetByScript):Unknown ID: FX_ANY"));
    EXPECT_TRUE(fx->VISNAME.IsEmpty());
    EXPECT_FLOAT_EQ(fx->VISOPACITY, 1.0f);
    oCEmitterKey key;
    key.SetByScript("FX_ANY_KEY_OPEN");
    EXPECT_TRUE(Logged("C:oVisFX(oCEmitterKey::SetByScript):Unknown ID: FX_ANY_KEY_OPEN"));
    EXPECT_TRUE(key.KEYVISUAL.IsEmpty());
    // A key keeps the name it was asked for even when its instance is refused, whereas an effect's
    // fxName stays empty in that case.
    EXPECT_EQ(key.keyName, "FX_ANY_KEY_OPEN");
    fx->Release();
}

} // namespace

namespace {

TEST_F(ScriptTest, TheEffectsAIKnowsItsHostOnceTheEffectIsInAWorldAndPassesOnTheDeleteFlag) {
    auto* fx = new oCVisualFX;
    ASSERT_NE(fx->fxAI, nullptr);
    // The AI exists as soon as the effect does, but it has no host until AddVob puts the effect
    // into a world.
    EXPECT_EQ(fx->fxAI->GetHost(), nullptr);
    world->AddVob(fx);
    EXPECT_EQ(fx->fxAI->GetHost(), fx);
    // The start value is neither 0 nor 1, so the first check proves that DoAI writes the flag
    // every time and does not merely leave it untouched when there is nothing to delete.
    int deleted = 5;
    fx->fxAI->DoAI(fx, deleted);
    EXPECT_EQ(deleted, 0);
    // DoAI only reports deleteHost to its caller. The effect itself is still there afterwards, and
    // the test takes it out of the world and releases it.
    fx->fxAI->deleteHost = 1;
    fx->fxAI->DoAI(fx, deleted);
    EXPECT_EQ(deleted, 1);
    fx->RemoveVobFromWorld();
    fx->Release();
}

} // namespace

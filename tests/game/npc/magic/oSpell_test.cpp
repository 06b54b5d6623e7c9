// A spell over the demo's game scripts and a test spell class: the script block and its
// defaults, the instance and effect names, investing on a controllable timer with the scripts'
// answers, the release's forced stop, aiming at range and angle edges and the target modes, the
// cast, stop and kill, and both roads of a transformation.
#include "game/npc/magic/oSpell.h"

#include "engine/base/zTimer.h"
#include "engine/script/zParser.h"
#include "engine/script/zParser_Symbol.h"
#include "engine/world/zWorld.h"
#include "game/npc/magic/oVisFX.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcParts.h"
#include "tests/game/npc/npc_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fire bolt (id 6 of the demo's arrays) with a 500 ms interval, and answers the tests set.
const char* const kSpellScript = R"(
class C_SPELL {
    var float time_per_mana; var int damage_per_level; var int damageType; var int spellType;
    var int canTurnDuringInvest; var int canChangeTargetDuringInvest; var int isMultiEffect;
    var int targetCollectAlgo; var int targetCollectType; var int targetCollectRange;
    var int targetCollectAzi; var int targetCollectElev;
};
instance SPELL_FIREBOLT (C_SPELL) {
    time_per_mana = 500; damage_per_level = 12; spellType = 1; targetCollectAlgo = 2;
    targetCollectRange = 1000; targetCollectAzi = 30; targetCollectElev = 20;
};
instance SPELL_HEAL (C_SPELL) { targetCollectAlgo = 1; };
instance SPELL_FROST (C_NPC) { attribute[0] = 99; protection[7] = 99; };
var int manaAnswer;
var int releaseAnswer;
var int asked;
func int SPELL_PROCESSMANA(var int mana) { asked = mana; return manaAnswer; };
func int SPELL_PROCESSMANA_RELEASE(var int mana) { return releaseAnswer; };
)";

// Shared scene for the tests: a caster at the origin and a foe 500 units ahead on the z axis,
// turned to face the caster. The fire bolt's limits (range 1000, azimuth 30, elevation 20) all
// admit the foe there, so a test that wants a refusal has to move it.
struct Spell : npctest::NpcTest {
    zCWorld* world = nullptr;
    oCNpc* caster = nullptr;
    oCNpc* foe = nullptr;

    void SetUp() override {
        NpcTest::SetUp();
        CompileScripts(kSpellScript);
        world = new zCWorld;
        caster = Living(zVEC3(0, 0, 0));
        foe = Living(zVEC3(0, 0, 500));
        foe->ForceRotation(180);
    }
    // The order matters: characters leave the world first, then the effects go, then the world is
    // released, and the base fixture cleans up last. A character without a home world is skipped,
    // since there is nothing to take it out of.
    void TearDown() override {
        for (oCNpc* n : npcs)
            if (n->GetHomeWorld()) world->RemoveVob(n);
        oCVisualFX::RemoveInstancesOfClass(&oCVisualFX::classDef, 0);
        world->Release();
        NpcTest::TearDown();
    }
    oCNpc* Living(const zVEC3& at) {
        oCNpc* npc = New(nullptr);
        // Current and maximum values are set together. The 20 mana is what the investing test
        // counts down from: 20, then 19, then 14.
        npc->attribute[NPC_ATR_HITPOINTS] = npc->attribute[NPC_ATR_HITPOINTSMAX] = 50;
        npc->attribute[NPC_ATR_MANA] = npc->attribute[NPC_ATR_MANAMAX] = 20;
        npc->SetPositionWorld(at);
        world->AddVob(npc);
        return npc;
    }
    // The name is given in upper case (MANAANSWER for the script's manaAnswer) and has to exist in
    // the compiled scripts, because the symbol found is used directly.
    void Set(const char* name, int value) { parser.GetSymbol(zSTRING(name))->SetValue(value); }
    int Get(const char* name) {
        int v = 0;
        parser.GetSymbol(zSTRING(name))->GetValue(v);
        return v;
    }
};

TEST_F(Spell, TheScriptBlockTakesTheInstanceOverItsDefaults) {
    auto* bolt = new oCSpell(6);
    EXPECT_EQ(bolt->GetObjectName(), zSTRING("FIREBOLT"));
    EXPECT_EQ(bolt->script.manaIntervalMs, 500.0f);
    EXPECT_EQ(bolt->script.effectDamage, 12);
    // SPELL_FIREBOLT assigns no damageType, so the 4 comes from the block's defaults. The spell
    // without an instance further down shows the same value.
    EXPECT_EQ(bolt->script.effectDamageType, 4) << "what the instance leaves keeps its default";
    EXPECT_EQ(bolt->GetCategory(), 1);
    EXPECT_EQ(bolt->script.targetMode, 2);
    EXPECT_EQ(bolt->script.targetRangeCm, 1000);
    EXPECT_EQ(bolt->GetName(), zSTRING("Fire bolt"));
    EXPECT_EQ(bolt->keyNumber, 32565);
    EXPECT_EQ(bolt->GetSpellStatus(), oCSpell::SPL_STATUS_CANINVEST);
    ASSERT_NE(bolt->GetVisualFX(), nullptr);
    EXPECT_EQ(bolt->GetEnabled(), 1);
    bolt->Release();

    // The scripts hold no SPELL_SLEEP, so id 3 gives a spell made of defaults alone. It is logged
    // and stays usable; construction does not fail.
    auto* sleep = new oCSpell(3);
    EXPECT_TRUE(Logged("U: SPL: Spell-Instance SLEEP not found."));
    EXPECT_EQ(sleep->script.manaIntervalMs, 2000.0f);
    EXPECT_EQ(sleep->script.effectDamageType, 4);
    EXPECT_EQ(sleep->script.targetMode, 4);
    EXPECT_EQ(sleep->script.targetTypeMask, 4);
    EXPECT_EQ(sleep->script.targetRangeCm, 10000);
    EXPECT_EQ(sleep->script.targetMaxAzimuth, 180);
    EXPECT_EQ(sleep->script.targetMaxElevation, 90);
    EXPECT_EQ(sleep->IsInvestSpell(), 0);
    sleep->Release();
    // The name comes without the SPELL_ prefix that the script instance carries, and no spell
    // object is needed to ask for it.
    EXPECT_EQ(oCSpell::GetSpellInstanceName(1), zSTRING("HEAL"));

    // an instance of another class would write a character's members over (and past) the
    // spell's block: it counts as missing, the defaults stay
    auto* frost = new oCSpell(4);
    // Two messages are expected: one for the instance's wrong class, then the same "not found"
    // that a missing instance gives. The 99s in the C_NPC instance must not show up in any field
    // checked below.
    EXPECT_TRUE(Logged("SPELL_FROST is an instance of C_NPC, not of C_SPELL"));
    EXPECT_TRUE(Logged("U: SPL: Spell-Instance FROST not found."));
    EXPECT_EQ(frost->script.manaIntervalMs, 2000.0f);
    EXPECT_EQ(frost->script.targetMode, 4);
    EXPECT_EQ(frost->script.targetRangeCm, 10000);
    frost->Release();
}

TEST_F(Spell, InvestingFollowsTheTimerAndTheScriptsAnswers) {
    auto* s = new oCSpell(6);
    s->Setup(caster, foe, 0);
    ASSERT_EQ(s->GetSpellStatus(), oCSpell::SPL_STATUS_CANINVEST);
    Set("MANAANSWER", 1);
    // Each Invest call advances the spell by this frame time. After the free first point the calls
    // reach 200, 400 and 600 ms, so the third one passes the 500 ms interval and pays out.
    ztimer.frameTimeFloat = 200;
    EXPECT_EQ(s->Invest(), 1) << "the first point comes at once";
    EXPECT_EQ(s->manaInvested, 1);
    EXPECT_EQ(caster->GetAttribute(NPC_ATR_MANA), 20) << "the first point is free";
    EXPECT_EQ(s->Invest(), 0);
    EXPECT_EQ(s->Invest(), 0);
    EXPECT_EQ(s->Invest(), 1) << "600 ms past the 500 ms interval";
    // The script function was last handed 1 although the count has now reached 2, so its argument
    // is not the new total.
    EXPECT_EQ(Get("ASKED"), 1);
    EXPECT_EQ(s->manaInvested, 2);
    EXPECT_EQ(caster->GetAttribute(NPC_ATR_MANA), 19);
    // one more point and a level up, free
    Set("MANAANSWER", 4);
    // Two calls are enough here because the surplus carries over: 600 - 500 leaves 100, then 300,
    // then 500, which meets the interval exactly. Starting again from zero would reach just 400.
    s->Invest();
    s->Invest();
    EXPECT_EQ(s->manaInvested, 3);
    EXPECT_EQ(s->GetLevel(), 1);
    EXPECT_EQ(s->GetSpellStatus(), oCSpell::SPL_STATUS_CANINVEST);
    EXPECT_EQ(caster->GetAttribute(NPC_ATR_MANA), 19);
    // forced: five points at once, paid at once
    Set("MANAANSWER", 65536 + 5);
    // Nothing is left over from the last point, so three calls are needed again (200, 400, 600).
    // The count is set to 5 and not raised from 3 to 8, yet the caster pays the full five: 19 - 5
    // = 14.
    s->Invest();
    s->Invest();
    s->Invest();
    EXPECT_EQ(s->manaInvested, 5);
    EXPECT_EQ(caster->GetAttribute(NPC_ATR_MANA), 14);
    EXPECT_EQ(s->GetSpellStatus(), oCSpell::SPL_STATUS_CANINVEST);
    // the release answering 4 is forced to a stop with the warning
    Set("RELEASEANSWER", 4);
    // An answer of 4 was a valid level up while investing. After the release it is refused, and
    // the spell ends in STOP with a logged warning.
    s->SetReleaseStatus();
    EXPECT_EQ(s->GetSpellStatus(), oCSpell::SPL_STATUS_STOP);
    EXPECT_TRUE(Logged("C: oCSpell :: SetReleaseStatus(): cant set status to other than STOP or CAST after Action Key "
                       "has been released"));
    // The earlier forced stop is not final: asking again with answer 2 moves the same spell on to
    // CAST.
    Set("RELEASEANSWER", 2);
    s->SetReleaseStatus();
    EXPECT_EQ(s->GetSpellStatus(), oCSpell::SPL_STATUS_CAST);
    EXPECT_EQ(s->Cast(), 1);
    EXPECT_EQ(s->GetVisualFX(), nullptr) << "the cast effect flies on its own";
    // Stop returns the same number that keyNumber holds for this spell. It leaves the invested
    // mana at -1, which differs from the 0 of a spell with nothing invested.
    EXPECT_EQ(s->Stop(), 32565);
    EXPECT_EQ(s->manaInvested, -1);
    s->Release();
}

TEST_F(Spell, WithoutTheScriptFunctionsTheStatusStays) {
    // SetUp has already compiled the answering functions, so the parser is emptied and filled
    // again without the test's own block. Without the reset both functions would still be found.
    parser.Reset();
    CompileScripts();
    auto* s = new oCSpell(3);
    s->Setup(caster, nullptr, 0);
    ztimer.frameTimeFloat = 10;
    EXPECT_EQ(s->Invest(), 1);
    EXPECT_TRUE(Logged("C: Skript Func SPELL_PROCESSMANA unknown!"));
    EXPECT_EQ(s->GetSpellStatus(), oCSpell::SPL_STATUS_CANINVEST);
    // The two missing functions end differently: Invest left the status at CANINVEST, while the
    // release falls back to STOP.
    s->SetReleaseStatus();
    EXPECT_TRUE(Logged("C: Skript Func SPELL_PROCESSMANA_RELEASE unknown!"));
    EXPECT_EQ(s->GetSpellStatus(), oCSpell::SPL_STATUS_STOP);
    EXPECT_EQ(s->Cast(), 1) << "the first point was invested";
    // Casting goes by the invested mana and not by the status, so it succeeds a second time. With
    // the mana set to 0 it returns 0 and the status goes back to CANINVEST.
    EXPECT_EQ(s->Cast(), 1);
    s->SetInvestedMana(0);
    EXPECT_EQ(s->Cast(), 0) << "nothing invested";
    EXPECT_EQ(s->GetSpellStatus(), oCSpell::SPL_STATUS_CANINVEST);
    s->Release();
}

TEST_F(Spell, AimingKeepsToRangeAndAngles) {
    struct Case {
        const char* what;
        zVEC3 at;
        int valid;
    };
    // Each refusal breaks one limit and keeps the distance in range where an angle is meant. (600,
    // 0, 600) is about 849 away but 45 degrees aside, against 30 allowed; (0, 400, 400) is about
    // 566 away but 45 degrees up, against 20. The range itself is exclusive: 999 passes and 1000
    // does not.
    const Case cases[] = {
        {"ahead in range", zVEC3(0, 0, 999), 1},
        {"exactly at the range", zVEC3(0, 0, 1000), 0},
        {"beyond", zVEC3(0, 0, 1500), 0},
        {"outside the azimuth", zVEC3(600, 0, 600), 0},
        {"above the elevation", zVEC3(0, 400, 400), 0},
        {"behind", zVEC3(0, 0, -300), 0},
    };
    auto* s = new oCSpell(6);
    s->Setup(caster, foe, 0);
    for (const Case& c : cases) {
        foe->SetPositionWorld(c.at);
        EXPECT_EQ(s->IsValidTarget(foe), c.valid) << c.what;
    }
    EXPECT_EQ(s->IsValidTarget(nullptr), 0);
    // mode 2 with a target out of reach does not invest
    foe->SetPositionWorld(zVEC3(0, 0, 2000));
    // Both fields are cleared by hand so that the second Setup starts afresh and judges the foe at
    // its new distance of 2000.
    s->isSetUp = 0;
    s->target = nullptr;
    s->Setup(caster, foe, 0);
    EXPECT_EQ(s->GetSpellStatus(), oCSpell::SPL_STATUS_DONTINVEST);
    EXPECT_EQ(s->target, nullptr);
    // a range whose square does not fit an int still measures
    s->script.targetRangeCm = 2000000000;
    // 2000000000 squared is 4 * 10^18, far above the int limit of 2147483647. The foe stands
    // straight ahead at 2000, so the distance is what decides the answer.
    s->script.targetMaxAzimuth = 180;
    EXPECT_EQ(s->IsValidTarget(foe), 1);
    s->Release();

    auto* heal = new oCSpell(1);
    heal->Setup(caster, foe, 0);
    EXPECT_EQ(heal->IsValidTarget(caster), 1) << "mode 1: the caster alone";
    EXPECT_EQ(heal->IsValidTarget(foe), 0);
    heal->Release();
}

} // namespace

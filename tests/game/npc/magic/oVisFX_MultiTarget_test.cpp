// The multi-target effect: its class, the sub-effects made per target by the naming rule, the
// list that changes nothing or drops the old sub-effects, the caster alone, the phases handed to
// the sub-effects first, the cast and stop that let them run on, and the end that stops them.
#include "tests/game/npc/magic/vfx_fixture.h"

#include "game/npc/magic/oVisFX_MultiTarget.h"

#include <string>
#include <vector>

namespace {

using vfxtest::VfxTest;

// FX_MULTI is the effect itself. The two SUB instances are what the naming rule picks by level:
// FX_MULTI_SUB at level 1, FX_MULTI_SUB_L2 at level 2. There is no instance for level 3, so a test
// that wants that level sets it after Init, when the sub-effects already exist.
const char* const kEffects = R"(
instance FX_MULTI (CFX_BASE) { visName = "TEST_PFX"; emTrjMode_S = "FIXED"; };
instance FX_MULTI_SUB (CFX_BASE) { visName = "TEST_PFX"; emTrjMode_S = "TARGET LINE"; };
instance FX_MULTI_SUB_L2 (CFX_BASE) { visName = "TEST_PFX_L2"; emTrjMode_S = "TARGET LINE"; };
)";

struct MultiTargetTest : VfxTest {
    std::vector<zCVob*> targets;
    std::string Effects() const override { return kEffects; }
    void SetUp() override {
        VfxTest::SetUp();
        // The targets stand at x 300, 600 and 900. The test holds a reference to each, which
        // TearDown gives back before the base class tears down.
        for (int i = 1; i <= 3; ++i)
            targets.push_back(NewVobAt(zVEC3(static_cast<float>(i) * 300, 0, 1000), "TARGET"));
    }
    void TearDown() override {
        for (zCVob* t : targets)
            t->Release();
        VfxTest::TearDown();
    }
    // The caller owns the returned effect and has to end it: with Release if it never played,
    // otherwise with Kill.
    oCVisFX_MultiTarget* Multi() {
        auto* fx = new oCVisFX_MultiTarget;
        fx->SetByScript("FX_MULTI");
        return fx;
    }
    // The caster goes in first and is not counted in numTargets, so List(2) holds three vobs and
    // List(0) holds the caster alone.
    zCArray<zCVob*> List(int numTargets, bool withCaster = true) {
        zCArray<zCVob*> list;
        if (withCaster) list.InsertEnd(caster);
        for (int i = 0; i < numTargets; ++i)
            list.InsertEnd(targets[i]);
        return list;
    }
};

TEST_F(MultiTargetTest, TheClassIsRegisteredAndNeverArchived) {
    const zCClassDef& def = oCVisFX_MultiTarget::classDef;
    EXPECT_EQ(def.GetClassName(), "oCVisFX_MultiTarget");
    EXPECT_EQ(def.GetBaseClassName(), "oCVisualFX");
    EXPECT_EQ(def.GetClassFlags(), 0u);
    EXPECT_EQ(def.GetArchiveVersion(), 0);
    oCVisFX_MultiTarget* fx = Multi();
    EXPECT_TRUE(fx->dontWriteIntoArchive);
    EXPECT_TRUE(fx->subFX.IsEmpty());
    fx->Release();
}

TEST_F(MultiTargetTest, EachTargetGetsASubEffectByTheNamingRule) {
    const struct {
        int level;
        const char* subName;
    } cases[] = {
        {2, "FX_MULTI_SUB_L2"},
        {1, "FX_MULTI_SUB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        oCVisFX_MultiTarget* fx = Multi();
        // The level has to be set before Init, because Init picks the sub-effects' instance name
        // from it.
        fx->SetLevel(c.level);
        fx->Init(List(3));
        ASSERT_EQ(fx->subFX.GetNum(), 3);
        for (int i = 0; i < 3; ++i) {
            oCVisualFX* sub = fx->subFX[i];
            EXPECT_EQ(sub->fxName, c.subName);
            EXPECT_EQ(sub->GetOrigin(), caster);
            EXPECT_EQ(sub->GetInflictor(), caster);
            EXPECT_EQ(sub->GetTarget(), targets[i]);
            EXPECT_EQ(sub->GetLevel(), c.level);
            EXPECT_EQ(sub->root, sub);
            EXPECT_EQ(sub->GetState(), 3) << "the level sets it investing";
        }
        EXPECT_EQ(fx->GetOrigin(), caster) << "the effect itself plays at the caster";
        EXPECT_EQ(fx->GetTarget(), nullptr);
        // the cast hands each sub-effect over, cast
        std::vector<oCVisualFX*> subs;
        // Cast empties subFX, so the test takes its own reference to each sub-effect first; the
        // state checks further down still read them.
        for (oCVisualFX* sub : fx->subFX) {
            sub->AddRef();
            subs.push_back(sub);
        }
        fx->Cast(1);
        EXPECT_TRUE(fx->subFX.IsEmpty());
        EXPECT_EQ(fx->GetState(), 4);
        for (oCVisualFX* sub : subs)
            EXPECT_EQ(sub->GetState(), 4);
        // a stop afterwards reaches the effect alone; the sub-effects go on
        fx->Stop(1);
        EXPECT_EQ(fx->GetState(), 5);
        for (oCVisualFX* sub : subs) {
            EXPECT_EQ(sub->GetState(), 4);
            sub->Kill();
        }
        fx->Kill();
    }
}

TEST_F(MultiTargetTest, TheSameListChangesNothingAndANewOneDropsTheOldSubEffects) {
    oCVisFX_MultiTarget* fx = Multi();
    fx->Init(List(2));
    ASSERT_EQ(fx->subFX.GetNum(), 2);
    oCVisualFX* first = fx->subFX[0];
    // This reference keeps the old sub-effect's memory in use. Without it a new sub-effect could
    // land at the same address and the pointer comparisons would prove nothing, and the later
    // state check would read a freed object.
    first->AddRef();
    // List builds a fresh array on every call, so "the same list" means the same vobs in it, not
    // the same array object.
    fx->Init(List(2));
    ASSERT_EQ(fx->subFX.GetNum(), 2);
    EXPECT_EQ(fx->subFX[0], first) << "made once";
    fx->Init(List(3));
    EXPECT_EQ(fx->subFX.GetNum(), 3);
    EXPECT_NE(fx->subFX[0], first);
    EXPECT_EQ(first->GetState(), 5) << "the old one is stopped";
    // Four entries are the caster plus three targets, one more than the number of sub-effects.
    EXPECT_EQ(fx->trjVobs.GetNum(), 4);
    first->Kill();
    fx->Kill();
}

TEST_F(MultiTargetTest, TheCasterAloneOrNoListMakeNoSubEffect) {
    oCVisFX_MultiTarget* alone = Multi();
    // With the caster alone the effect still starts, reaching state 2 at the caster. The empty
    // list below leaves the effect in state 0 without an origin, so that one is released, not
    // killed.
    alone->Init(List(0));
    EXPECT_TRUE(alone->subFX.IsEmpty());
    EXPECT_EQ(alone->GetOrigin(), caster);
    EXPECT_EQ(alone->GetTarget(), nullptr);
    EXPECT_EQ(alone->GetState(), 2);
    alone->Kill();

    oCVisFX_MultiTarget* none = Multi();
    none->Init(zCArray<zCVob*>());
    EXPECT_EQ(none->GetState(), 0) << "an empty list on a new effect does nothing";
    EXPECT_EQ(none->GetOrigin(), nullptr);
    none->Release();
}

TEST_F(MultiTargetTest, PhasesReachTheSubEffectsFirst) {
    oCVisFX_MultiTarget* fx = Multi();
    fx->Init(List(2));
    fx->SetDamage(12);
    fx->SetDamageType(4);
    fx->InvestNext();
    // The sub-effects made at level 0 are kept and only take on the new level; no instance is
    // looked up for it.
    fx->SetLevel(3);
    for (oCVisualFX* sub : fx->subFX) {
        EXPECT_FLOAT_EQ(sub->damage, 12);
        EXPECT_EQ(sub->damageType, 4);
        EXPECT_EQ(sub->GetState(), 3);
        EXPECT_EQ(sub->GetLevel(), 3);
    }
    EXPECT_FLOAT_EQ(fx->damage, 12);
    EXPECT_EQ(fx->GetLevel(), 3);
    EXPECT_FALSE(fx->IsFinished()) << "its sub-effects play";
    fx->Reset();
    for (oCVisualFX* sub : fx->subFX)
        EXPECT_EQ(sub->GetState(), 0);
    // the end stops every sub-effect
    oCVisualFX* sub = fx->subFX[0];
    // The extra reference lets the state be read after fx has let go of its sub-effects.
    sub->AddRef();
    fx->Kill();
    oCVisualFX::RemoveInstancesOfClass(&oCVisualFX::classDef, 0);
    EXPECT_EQ(sub->GetState(), 5);
    sub->Kill();
}

} // namespace

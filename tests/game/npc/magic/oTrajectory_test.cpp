// The trajectory: key finishing by mode (spline ends doubled), positions along the path and past
// its end, gravity, bends at collisions, crossing a vob; and the effect's trajectory: the aim
// point, targets and their nodes, projectiles flying on, the end-only re-aim, the FOLLOW ring,
// paths along vobs, the random walk on a seeded generator and a lightning strip along the keys.
#include "tests/game/npc/magic/vfx_fixture.h"

#include "engine/effects/zPolyStrip.h"
#include "engine/world/spatial/zCollisionObject.h"

#include <cmath>

namespace {

using vfxtest::VfxTest;

// Makes a key's pose from a position and a heading. Without a heading it looks along +z, the
// direction most paths here start in.
zMAT4 At(const zVEC3& p, const zVEC3& dir = zVEC3(0, 0, 1)) {
    return GetPoseOfHeading(p, dir);
}

// Compares each component by itself, so eps bounds x, y and z separately and not the distance
// between the points. Spline and aim checks pass a wider eps.
void ExpectNear(const zVEC3& a, const zVEC3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Trajectory, CalcFinishesTheKeysByMode) {
    // A length of -1 means that the length is not compared for that case; the straight spline
    // further down checks it with a tolerance.
    const struct {
        const char* what;
        int mode;
        int keys;
        float length;
    } cases[] = {
        {"line: the sum of the segments", 4, 3, 300 + 400},
        {"target: the first segment only", 2, 3, 300},
        {"fixed: the length stays", 1, 3, 0},
        {"spline: both ends doubled", 8 | 4, 5, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        oCTrajectory trj;
        // The three keys form a corner: 300 along z, then 400 along x. That tells the modes apart,
        // with 700 for the whole line and 300 for the first segment alone.
        trj.InsertKey(At({0, 0, 0}));
        trj.InsertKey(At({0, 0, 300}));
        trj.InsertKey(At({400, 0, 300}));
        trj.mode = c.mode;
        trj.Calc();
        EXPECT_EQ(trj.GetNumKeys(), c.keys);
        if (c.length >= 0) {
            EXPECT_FLOAT_EQ(trj.length, c.length);
        }
    }
    // two spline keys become four with the times 0 to 3, the length the spline's
    oCTrajectory spline;
    spline.InsertKey(At({0, 0, 0}));
    spline.InsertKey(At({0, 0, 1000}));
    spline.mode = 8;
    spline.Calc();
    ASSERT_EQ(spline.GetNumKeys(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(spline.keyList[i]->time, static_cast<float>(i));
    // The added keys lie on the old ends: keys 0 and 1 share the start, keys 2 and 3 the finish.
    // The path therefore still runs from 0 to 1000.
    ExpectNear(spline.keyList[0]->pos, spline.keyList[1]->pos);
    ExpectNear(spline.keyList[3]->pos, spline.keyList[2]->pos);
    ASSERT_NE(spline.spline, nullptr);
    EXPECT_NEAR(spline.length, 1000, 1);
    ExpectNear(spline.Interpolate(spline.length).GetTranslation(), {0, 0, 1000}, 1);
    // InterpolateN takes a fraction of the length where Interpolate takes a distance, so 0.5 of
    // about 1000 lands at 500.
    ExpectNear(spline.InterpolateN(0.5f).GetTranslation(), {0, 0, 500}, 1);
    // one key: nothing to finish
    oCTrajectory one;
    one.InsertKey(At({1, 2, 3}));
    one.mode = 8;
    one.Calc();
    EXPECT_EQ(one.GetNumKeys(), 1);
    EXPECT_EQ(one.spline, nullptr);
}

TEST(Trajectory, PositionsAlongThePathAndPastItsEnd) {
    oCTrajectory trj;
    EXPECT_EQ(trj.Interpolate(10), zMAT4::s_identity) << "no keys: the identity";
    trj.InsertKey(At({0, 0, 0}));
    trj.InsertKey(At({0, 0, 300}));
    trj.InsertKey(At({400, 0, 300}));
    trj.mode = 4;
    trj.Calc();
    // A distance that falls exactly on the middle key still belongs to the segment before it: at
    // 300 the heading is +z and lastKey is 0. At 500 the path is 500 - 300 = 200 into the second
    // segment, which gives (200, 0, 300).
    const struct {
        float d;
        zVEC3 pos, at;
        int lastKey;
    } cases[] = {
        {0, {0, 0, 0}, {0, 0, 1}, 0},
        {150, {0, 0, 150}, {0, 0, 1}, 0},
        {300, {0, 0, 300}, {0, 0, 1}, 0},
        {500, {200, 0, 300}, {1, 0, 0}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d);
        const zMAT4 m = trj.Interpolate(c.d);
        ExpectNear(m.GetTranslation(), c.pos);
        ExpectNear(m.GetAtVector(), c.at);
        EXPECT_EQ(trj.lastKey, c.lastKey);
        // The trajectory keeps the last matrix it returned in res, and lastKey names the key that
        // begins the segment in use.
        EXPECT_EQ(trj.res, m);
    }
    // past the end: the last key's position, no rotation (line and target modes alike)
    for (int mode : {4, 2}) {
        // Calc has to run again after each change of mode because the length depends on it. In
        // mode 2 the length is just 300, yet a distance past the end still gives the third key's
        // position.
        trj.mode = mode;
        trj.Calc();
        zMAT4 end = trj.Interpolate(5000);
        ExpectNear(end.GetTranslation(), {400, 0, 300});
        // Clearing the position leaves the rotation part alone to be compared. The last segment
        // ran along +x, so an identity here shows that its heading is dropped.
        end.SetTranslation(zVEC3());
        EXPECT_EQ(end, zMAT4::s_identity);
    }
    trj.mode = 4;
    trj.Calc();
    // The loop ended in mode 2 with a length of 300, so line mode is restored first. Half of 700
    // is then 350, and both calls must agree.
    ExpectNear(trj.InterpolateN(0.5f).GetTranslation(), trj.Interpolate(350).GetTranslation());
}

TEST(Trajectory, GravityLiftsEveryKey) {
    for (float g : {0.0f, 25.0f, -10.0f}) {
        oCTrajectory trj;
        trj.InsertKey(At({0, 5, 0}));
        trj.InsertKey(At({0, 7, 100}));
        // The value is added to each key's height as it stands, so the sign decides the direction:
        // a key at 5 goes to 30 with 25 and to -5 with -10.
        trj.ApplyGrav(g);
        EXPECT_FLOAT_EQ(trj.keyList[0]->pos.y, 5 + g);
        EXPECT_FLOAT_EQ(trj.keyList[1]->pos.y, 7 + g);
    }
}

// Collects the log lines so that a test can count a warning. The listener holds a pointer to the
// fixture, so TearDown has to remove it before the fixture is destroyed.
struct TrajectoryBounce : ::testing::Test {
    std::vector<std::string> lines;
    void SetUp() override {
        zerr.SetTarget(0);
        zerr.SetFilterLevel(0);
        zerr.SetLineListener([this](const zSTRING& l) { lines.push_back(l.ToStdString()); });
    }
    void TearDown() override {
        zerr.SetLineListener(nullptr);
        zerr.SetFilterLevel(-1);
    }
};

TEST_F(TrajectoryBounce, ABendTurnsAlongTheNormalOrTheReflection) {
    const struct {
        const char* what;
        int useNormal;
        zVEC3 dir;
    } cases[] = {
        {"along the normal", 1, {0, 0, -1}},
        {"reflected", 0, {0, 0, -1}},
    };
    // The incoming direction is scaled to unit length, about (0.707, 0, 0.707). This lets the
    // check below multiply a direction by a plain distance.
    const zVEC3 hit(0, 0, 200), incoming = zVEC3(1, 0, 1) * (1.0f / std::sqrt(2.0f)), normal(0, 0, -1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        oCTrajectory trj;
        trj.InsertKey(At({0, 0, 0}));
        trj.InsertKey(At({0, 0, 400}));
        trj.InsertKey(At({0, 0, 800}));
        trj.mode = 4;
        trj.Calc();
        // Puts the path's current place in the first segment, where the hit at 200 lies, before
        // the bend is asked for.
        trj.Interpolate(100);
        // Known times 0, 1, 2 make the renumbering visible: the new key takes 1 and the two keys
        // behind it move up to 2 and 3.
        for (int i = 0; i < 3; ++i)
            trj.keyList[i]->time = static_cast<float>(i);
        const zVEC3 v = trj.RecalcByColl(hit, incoming, normal, c.useNormal);
        // Reflection at a wall facing -z flips z alone: (0.707, 0, 0.707) becomes (0.707, 0,
        // -0.707). The old key at 400 was 200 behind the hit, so it moves to about (141.4, 0,
        // 58.6) when reflected, and to (0, 0, 0) along the normal.
        const zVEC3 expected = c.useNormal ? normal : zVEC3(incoming.x, 0, -incoming.z);
        ExpectNear(v, expected);
        ASSERT_EQ(trj.GetNumKeys(), 4);
        ExpectNear(trj.keyList[1]->pos, hit);
        EXPECT_FLOAT_EQ(trj.keyList[1]->time, 1);
        EXPECT_FLOAT_EQ(trj.keyList[2]->time, 2);
        EXPECT_FLOAT_EQ(trj.keyList[3]->time, 3);
        // the next key keeps its distance from the hit, now along the new direction
        ExpectNear(trj.keyList[2]->pos, hit + expected * 200);
        ExpectNear(trj.GetKey(2).GetAtVector(), expected);
    }
    // too few keys: back the way it came
    oCTrajectory single;
    single.InsertKey(At({0, 0, 0}));
    // With one key there is no segment to bend. The caller still gets a usable direction, the
    // incoming one reversed, and no key is added.
    ExpectNear(single.RecalcByColl(hit, incoming, normal, 0), incoming * -1.0f);
    EXPECT_EQ(single.GetNumKeys(), 1);
    // no direction at all
    oCTrajectory two;
    two.InsertKey(At({0, 0, 0}));
    two.InsertKey(At({0, 0, 400}));
    // A zero normal gives no direction to turn to, so straight up is returned, the keys stay as
    // they were and one line is logged.
    ExpectNear(two.RecalcByColl(hit, incoming, zVEC3(), 1), {0, 1, 0});
    EXPECT_EQ(two.GetNumKeys(), 2);
    EXPECT_EQ(
        testsupport::CountContaining(lines, "C: oCTrajectory::RecalcByColl(): collision normal is (0/0/0)"),
        1);
}

TEST_F(TrajectoryBounce, ABendOfASplineRebuildsTheSplineOverTheKeys) {
    oCTrajectory trj;
    trj.InsertKey(At({0, 0, 0}));
    trj.InsertKey(At({0, 0, 1000}));
    trj.mode = 8;
    trj.Calc();
    // Moves the path to 300 first, the same place as the collision point handed over next.
    trj.Interpolate(300);
    trj.RecalcByColl({0, 0, 300}, {0, 0, 1}, {0, 0, -1}, 0);
    ASSERT_NE(trj.spline, nullptr);
    EXPECT_EQ(trj.spline->GetNumKeys(), trj.GetNumKeys());
    // Calc turned the two keys into four and the bend adds one, which makes five. The ends are not
    // doubled a second time, and the spline has to hold as many keys as the list.
    EXPECT_EQ(trj.GetNumKeys(), 5);
}

// ---- the effect's trajectory ----

const char* const kEffects = R"(
instance FX_AIM (CFX_BASE) { emTrjMode_S = "TARGET"; };
instance FX_AIM_RIGHT (CFX_BASE) { emTrjMode_S = "TARGET"; emTrjAimYaw = 90; };
instance FX_AIM_UP (CFX_BASE) { emTrjMode_S = "TARGET"; emTrjAimPitch = 90; };
instance FX_AIM_NONE (CFX_BASE) { emTrjMode_S = "TARGET"; emTrjAimDist = 0; };
instance FX_FIXED (CFX_BASE) { emTrjMode_S = "FIXED"; };
instance FX_WALK (CFX_BASE) { emTrjMode_S = "TARGET RANDOM"; };
instance FX_WALK_JITTER (CFX_BASE) {
    emTrjMode_S = "TARGET RANDOM"; emTrjNumKeys = 2; emTrjNumKeysRange = 3;
    emTrjPitchJitter = 20; emTrjYawJitter = 30; emTrjKeyDistJitter = 15;
};
instance FX_WALK_HUGE (CFX_BASE) { emTrjMode_S = "TARGET RANDOM"; emTrjNumKeys = 2000000000; emTrjNumKeysRange = 2000000000; };
instance FX_FOLLOW (CFX_BASE) { emTrjMode_S = "FOLLOW TARGET"; };
instance FX_BOLT (CFX_BASE) { visName = "BOLT.LTN"; emTrjMode_S = "TARGET LINE"; emTrjEaseSpeed = 4; };
instance FX_AIMED_PFX (CFX_BASE) { visName = "TEST_AIMED"; emTrjMode_S = "TARGET"; };
)";

// Holds one effect at a time in fx. TearDown takes it out of the world and releases it before the
// base fixture cleans up.
struct EffectTrajectoryTest : VfxTest {
    std::string Effects() const override { return kEffects; }
    vfxtest::TestFX* fx = nullptr;
    // Load overwrites fx without releasing the effect it held. A test that loads several has to
    // remove, release and null the pointer between loads.
    vfxtest::TestFX* Load(const char* name) {
        fx = InWorld(name);
        return fx;
    }
    void TearDown() override {
        if (fx) {
            fx->RemoveVobFromWorld();
            fx->Release();
        }
        VfxTest::TearDown();
    }
    // Copies the positions out, so a result stays comparable after the trajectory is cleared or
    // calculated anew.
    std::vector<zVEC3> Keys() const {
        std::vector<zVEC3> out;
        for (zCPositionKey* k : fx->trajectory.keyList)
            out.push_back(k->pos);
        return out;
    }
};

TEST_F(EffectTrajectoryTest, WithoutTargetTheAimPointLiesByTheOriginsFacing) {
    // the caster at (100, 50, 0) facing +x: its right vector is -z
    caster->SetTrafoObjToWorld(GetPoseOfHeading({100, 50, 0}, {1, 0, 0}));
    // The default aim distance is 500. Facing +x from (100, 50, 0) that ends at x = 600, a yaw of
    // 90 turns it to the right to z = -500, and a pitch of 90 lifts it to y = 550. With distance 0
    // the end falls on the origin.
    const struct {
        const char* instance;
        zVEC3 end;
    } cases[] = {
        {"FX_AIM", {600, 50, 0}},
        {"FX_AIM_RIGHT", {100, 50, -500}},
        {"FX_AIM_UP", {100, 550, 0}},
        {"FX_AIM_NONE", {100, 50, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instance);
        Load(c.instance);
        // Setting the origin is enough to build the path; no separate CalcTrajectory call is made.
        // One key is the least accepted because the zero distance case may need no second one.
        fx->SetOrigin(caster);
        ASSERT_GE(fx->trajectory.GetNumKeys(), 1);
        ExpectNear(Keys().back(), c.end, 0.5f);
        ExpectNear(Keys().front(), {100, 50, 0});
        fx->RemoveVobFromWorld();
        fx->Release();
        // The effect is already released, so the pointer is cleared to keep TearDown from
        // releasing it again.
        fx = nullptr;
    }
}

TEST_F(EffectTrajectoryTest, ATargetEndsThePathAndAProjectileFliesOn) {
    Load("FX_AIM");
    fx->SetOrigin(caster);
    fx->SetTarget(victim);
    EXPECT_EQ(fx->targetPos, victim->GetPositionWorld());
    ASSERT_EQ(fx->trajectory.GetNumKeys(), 2);
    ExpectNear(Keys()[1], {0, 0, 1000});
    ExpectNear(fx->trajectory.GetKey(1).GetAtVector(), {0, 0, 1});
    EXPECT_FLOAT_EQ(fx->trajectory.length, 1000);
    // a projectile, and an effect whose collision class is the projectile's, fly 1000 further
    for (int byClass : {0, 1}) {
        SCOPED_TRACE(byClass);
        // Round 0 tests the flag alone. Round 1 clears the flag and sets the collision class, so
        // each cause is shown to work by itself. The victim at 1000 plus the extra 1000 gives the
        // end at 2000.
        fx->isProjectile = !byClass;
        if (byClass) fx->SetCollisionClass(&zCCollObjectProjectile::s_oCollObjClass);
        fx->CalcTrajectory(0);
        ExpectNear(Keys().back(), {0, 0, 2000});
    }
    // without a target vob the target position ends it
    fx->SetTarget(zVEC3(0, 0, 300));
    // no vob: no flying on
    ExpectNear(Keys().back(), {0, 0, 300});
    // a FIXED effect has one key at the origin
    fx->trjMode = 1;
    // The mode was changed directly on the effect, so the path has to be rebuilt here for the
    // change to show.
    fx->CalcTrajectory(0);
    EXPECT_EQ(fx->trajectory.GetNumKeys(), 1);
}

TEST_F(EffectTrajectoryTest, TheEndOnlyReAimMovesTheLastKey) {
    Load("FX_AIM");
    fx->SetOrigin(caster);
    fx->SetTarget(victim);
    victim->SetPositionWorld({300, 0, 1000});
    caster->SetPositionWorld({0, 0, 50});
    // With 1 just the last key follows the target. The caster's move to z = 50 is ignored; a call
    // with 0 rebuilds the whole path.
    fx->CalcTrajectory(1);
    // the start stays where it was
    ExpectNear(Keys()[0], {0, 0, 0});
    ExpectNear(Keys()[1], {300, 0, 1000});
    // no keys: nothing happens
    fx->trajectory.Clear();
    fx->CalcTrajectory(1);
    EXPECT_EQ(fx->trajectory.GetNumKeys(), 0);
}

TEST_F(EffectTrajectoryTest, AFollowEffectFillsItsRingOnce) {
    Load("FX_FOLLOW");
    caster->SetPositionWorld({7, 8, 9});
    fx->SetOrigin(caster);
    EXPECT_EQ(fx->followSampleIndex, 0);
    for (const zVEC3& s : fx->followSamples)
        EXPECT_EQ(s, zVEC3(7, 8, 9));
    // A value other than 0 stands for a ring already in use. Filling it again would set the index
    // back to 0 and lose the positions the movement had stored.
    fx->followSampleIndex = 4;
    caster->SetPositionWorld({0, 0, 0});
    fx->CalcTrajectory(0);
    EXPECT_EQ(fx->followSampleIndex, 4) << "a filled ring is left to the movement";
}

TEST_F(EffectTrajectoryTest, AListOfVobsGivesOneKeyPerVobHeadingToTheNext) {
    Load("FX_AIM");
    zCVob* third = NewVobAt({500, 0, 1000}, "THIRD");
    fx->SetOrigin(caster);
    for (zCVob* v : {caster, victim, third}) {
        // Every vob gets a reference of its own before it goes into the effect's list. The test's
        // reference to the third vob is separate and is released at the end.
        v->AddRef();
        fx->trjVobs.InsertEnd(v);
    }
    fx->CalcTrajectory(0);
    ASSERT_EQ(fx->trajectory.GetNumKeys(), 3);
    // Each key looks towards the vob after it: caster to victim is +z, victim to third is +x. The
    // last key has no successor, so its position alone is checked.
    ExpectNear(fx->trajectory.GetKey(0).GetAtVector(), {0, 0, 1});
    ExpectNear(fx->trajectory.GetKey(1).GetAtVector(), {1, 0, 0});
    ExpectNear(Keys()[2], {500, 0, 1000});
    third->Release();
}

TEST_F(EffectTrajectoryTest, TheRandomWalkSpacesItsKeysAlongTheWayToTheTarget) {
    Load("FX_WALK");
    victim->SetPositionWorld({0, 0, 2500});
    fx->SetOrigin(caster);
    fx->SetTarget(victim);
    // approximate distance 2343.75: n = (1 + 1) * 23 = 46 points, then the target
    ASSERT_EQ(fx->trajectory.GetNumKeys(), 47);
    const std::vector<zVEC3> keys = Keys();
    // The step is 2343.75 / 46, about 50.95. The last walked key, number 45, lies near 2293, and
    // the closing key jumps to the true target at 2500, so that last gap is wider than the others.
    for (int i = 0; i < 46; ++i) {
        SCOPED_TRACE(i);
        ExpectNear(keys[i], {0, 0, 2343.75f / 46 * i}, 0.05f);
    }
    ExpectNear(keys[46], {0, 0, 2500});
}

TEST_F(EffectTrajectoryTest, AJitteredWalkDependsOnlyOnTheSeed) {
    Load("FX_WALK_JITTER");
    victim->SetPositionWorld({0, 0, 1500});
    fx->SetOrigin(caster);
    // The seed is set right before SetTarget because that call walks the path and draws the
    // numbers. Draws made earlier, while setting the origin, must not count.
    zSRand(42);
    fx->SetTarget(victim);
    const std::vector<zVEC3> first = Keys();
    fx->trajectory.Clear();
    // The same seed again, so the second walk draws the same sequence. The keys are compared
    // exactly, without a tolerance.
    zSRand(42);
    fx->CalcTrajectory(0);
    const std::vector<zVEC3> second = Keys();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i], second[i]) << i;
    // More than two keys shows that a walk took place and not just a straight start and end.
    EXPECT_GT(first.size(), 2u);
    ExpectNear(first.back(), {0, 0, 1500});
    // every point stays within the walk's reach of the straight line
    for (const zVEC3& p : first)
        EXPECT_LT(std::hypot(p.x, p.y), 200.0f);
}

TEST_F(EffectTrajectoryTest, AWalkAskingForEndlessKeysIsCappedAndEnds) {
    Load("FX_WALK_HUGE");
    fx->SetOrigin(caster);
    fx->SetTarget(victim);
    EXPECT_GT(fx->trajectory.GetNumKeys(), 2);
    // The count and its range together ask for 4000000000 keys, more than an int can hold. The
    // walk must still finish within 1011 keys and close on the target.
    EXPECT_LE(fx->trajectory.GetNumKeys(), 101 * 10 + 1);
    ExpectNear(Keys().back(), {0, 0, 1000});
}

TEST_F(EffectTrajectoryTest, ALightningStripLiesAlongTheKeys) {
    Load("FX_BOLT");
    fx->SetVisualByString("BOLT.LTN");
    auto* strip = dynamic_cast<zCPolyStrip*>(fx->GetVisual());
    ASSERT_NE(strip, nullptr);
    fx->SetOrigin(caster);
    fx->SetTarget(victim);
    EXPECT_EQ(strip->numSlots, 128);
    // One strip segment per key, so the two keys of this path give two. The centres lie on the
    // keys themselves.
    ASSERT_EQ(strip->GetNumSegments(), 2);
    // width: the level (at least 1) times the ease speed, along the effect's up axis
    ExpectNear(strip->centerList[0], {0, 0, 0});
    ExpectNear(strip->centerList[1], {0, 0, 1000});
    // Level 1 times the ease speed 4 gives 4 units to each side of the centre, so the first pair
    // of vertices lies at y = -4 and y = 4.
    ExpectNear(strip->vertexList[0].position, {0, -4, 0});
    ExpectNear(strip->vertexList[1].position, {0, 4, 0});
}

TEST_F(EffectTrajectoryTest, AParticleEmitterAimedAtATargetGetsTheEndAndItsLifetime) {
    Load("FX_AIMED_PFX");
    fx->SetVisualByString("TEST_AIMED");
    auto* pfx = dynamic_cast<zCParticleFX*>(fx->GetVisual());
    ASSERT_NE(pfx, nullptr);
    fx->SetOrigin(caster);
    fx->SetTarget(victim);
    zCParticleEmitter* e = pfx->GetEmitter();
    EXPECT_EQ(e->launchTargetVec, zVEC3(0, 0, 1000));
    // The 937.5 is the approximate distance to a target 1000 away, the same 15/16 of the true
    // distance as 2343.75 of 2500 in the random walk. The lifetime comes out as 1875.
    EXPECT_FLOAT_EQ(e->lifeTime, 937.5f / 0.5f);
}

} // namespace

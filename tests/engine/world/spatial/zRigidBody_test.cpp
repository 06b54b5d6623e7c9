// Integration, sliding, bouncing and the impulses of the rigid body.
#include "engine/base/zArchiver.h"
#include "engine/base/zTimer.h"
#include "engine/world/spatial/zRigidBody.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kDeg = 3.14159265f / 180.0f;

// Unit normal of a plane tilted by the given angle from level towards +x: 0 gives (0, 1, 0) and 30
// gives (0.5, 0.866, 0), so downhill is always +x.
zVEC3 NormalOfSlope(float degrees) {
    return zVEC3(std::sin(degrees * kDeg), std::cos(degrees * kDeg), 0);
}

void ExpectVecNear(const zVEC3& a, const zVEC3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(RigidBody, NewBodyFallsFreelyUnderGravity) {
    zCRigidBody body;
    EXPECT_EQ(body.mass, 10);
    // One twelfth of 5000 times the mass of 10, about 4166.7.
    EXPECT_FLOAT_EQ(body.inertiaBody[0].x, 5000.0f * 10 * 0.083333336f);
    body.Integrate(0.1f);
    ExpectVecNear(body.velocity, zVEC3(0, -98.1f, 0));
    // The step updates the velocity first and moves the body with the new value: -98.1 * 0.1 =
    // -9.81. Using the old velocity would leave the body at 0, and the exact parabola would give
    // -4.905.
    ExpectVecNear(body.position, zVEC3(0, -9.81f, 0));
    ExpectVecNear(body.momentum, zVEC3(0, -981, 0), 1e-2f);
    for (int i = 1; i < 10; ++i)
        body.Integrate(0.1f);
    EXPECT_NEAR(body.velocity.y, -981.0f, 0.05f);
    EXPECT_EQ(body.force, zVEC3()) << "every step empties the accumulator";

    zCRigidBody off;
    off.SetGravityEnabled(0);
    off.SetVelocity(zVEC3(10, 0, 0));
    off.Integrate(1);
    ExpectVecNear(off.position, zVEC3(10, 0, 0));

    zCRigidBody light;
    light.SetGravityScale(0.7f);
    light.Integrate(0.1f);
    EXPECT_NEAR(light.velocity.y, -98.1f * 0.7f, 1e-3f);
}

TEST(RigidBody, RunSimulationUsesTheFrameTimeAndSkipsAnEmptyFrame) {
    // The timer is global, so its frame time is put back at the end. Only EXPECT checks stand in
    // between, since a failing ASSERT would return early and leave the changed value to later
    // tests.
    const float saved = ztimer.frameTimeFloat;
    zCRigidBody body;
    ztimer.frameTimeFloat = 0;
    body.RunSimulation();
    EXPECT_EQ(body.velocity, zVEC3());
    EXPECT_EQ(body.position, zVEC3());
    // Frame time counts in milliseconds: 100 must give the same -98.1 as Integrate(0.1).
    ztimer.frameTimeFloat = 100;
    body.RunSimulation();
    EXPECT_NEAR(body.velocity.y, -98.1f, 1e-3f);
    ztimer.frameTimeFloat = saved;
}

TEST(RigidBody, AStaticBounceSkipsGravityInTheNextStepOnly) {
    zCRigidBody body;
    body.SetVelocity(zVEC3(0, -100, 0));
    body.CollisionImpulseCenterStatic(zVEC3(0, 1, 0), 0.2f);
    EXPECT_TRUE(body.justCollided);
    ExpectVecNear(body.velocity, zVEC3(0, 20, 0)); // mirrored, keeping the restitution's share
    body.Integrate(0.1f);
    EXPECT_FALSE(body.justCollided);
    // The bounce leaves its normal as a force of 1 in the accumulator. Divided by the mass of 10
    // and applied for 0.1 s it adds 0.01, so 20 becomes 20.01. With gravity the result would be
    // near -78.
    ExpectVecNear(body.velocity, zVEC3(0, 20 + 1.0f * 0.1f * 0.1f, 0)); // only the force (0, 1, 0)
    body.Integrate(0.1f);
    EXPECT_LT(body.velocity.y, 0) << "gravity is back";

    zCRigidBody resting;
    resting.CollisionImpulseCenterStatic(zVEC3(0, 1, 0), 0.2f);
    EXPECT_TRUE(resting.justCollided) << "also at rest";
    EXPECT_EQ(resting.velocity, zVEC3());
}

TEST(RigidBody, CenterBounceKeepsTheRestitutionShareOfTheSpeed) {
    const struct {
        float restitution;
        float speed;
    } cases[] = {{0.2f, 20}, {0.5f, 50}, {1.0f, 100}, {0.0f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.restitution);
        zCRigidBody body;
        body.SetVelocity(zVEC3(100, 0, 0)); // head-on into a wall facing -x
        body.CollisionImpulseCenterStatic(zVEC3(-1, 0, 0), c.restitution);
        ExpectVecNear(body.velocity, zVEC3(-c.speed, 0, 0));
        // The bounce must change momentum together with velocity, as both are stored in the body
        // and have to stay mass times velocity.
        ExpectVecNear(body.momentum, body.velocity * body.mass, 1e-2f);
    }
}

TEST(RigidBody, SlidingFollowsTheSlope) {
    zCRigidBody flat;
    flat.SetVelocity(zVEC3(10, -50, 0));
    EXPECT_EQ(flat.SetSliding(zVEC3(0, 1, 0)), 1);
    EXPECT_EQ(flat.GetSlideAngle(), 0);
    EXPECT_EQ(flat.GetSlideDir(), zVEC3());
    // The part of (10, -50, 0) along the normal is removed, which leaves (10, 0, 0), and 5 units
    // along the normal are added.
    ExpectVecNear(flat.velocity, zVEC3(10, 5, 0)); // the part along the surface, lifted by 5
    EXPECT_TRUE(flat.GetIsSliding());

    zCRigidBody rounding;
    // Rounding can push a unit normal slightly past length 1. The arc cosine of such a value is
    // NaN, which would fail the comparison with 0.
    rounding.SetSliding(zVEC3(0, 1.0000002f, 0));
    EXPECT_EQ(rounding.GetSlideAngle(), 0);

    zCRigidBody slope;
    const zVEC3 n = NormalOfSlope(30);
    slope.SetSliding(n);
    EXPECT_NEAR(slope.GetSlideAngle(), 30, 1e-3f);
    EXPECT_LT(slope.GetSlideDir().y, 0) << "downhill";
    // The direction matches straight down projected onto the plane and is not normalized: for 30
    // degrees it is (0.433, -0.25, 0), of length 0.5. On level ground the same projection
    // vanishes, hence the zero vector above.
    EXPECT_NEAR(slope.GetSlideDir().Length(), 0.5f, 1e-4f) << "the sine of the slope";
    EXPECT_NEAR(slope.GetSlideDir() * n, 0, 1e-5f);
    // Clears whatever speed SetSliding has left, so that the signs checked below come from the ten
    // steps alone.
    slope.SetVelocity(zVEC3());
    for (int i = 0; i < 10; ++i)
        slope.Integrate(0.01f);
    EXPECT_GT(slope.velocity.x, 0) << "gravity pulls it down the slope";
    EXPECT_LT(slope.velocity.y, 0);
}

// Each rejected case is meant to break one limit. The two slopes around 70 degrees both meet the
// velocity at about 76 degrees, inside the allowed incidence, so only the slope decides. The fast
// case hits at 45 degrees on level ground, so only its speed of about 849 rules it out, while the
// first case passes at about 424.
TEST(RigidBody, ShouldSlideOnlyOnGentleSlowGlancingHits) {
    const struct {
        const char* what;
        float slope;    // degrees
        zVEC3 velocity; // before the hit
        int slides;
    } cases[] = {
        {"glancing on a gentle slope", 20, zVEC3(300, -300, 0), 1},
        {"at rest", 20, zVEC3(), 0},
        {"slope just under 70", 69.9f, zVEC3(0, -100, 100), 1},
        {"slope just over 70", 70.1f, zVEC3(0, -100, 100), 0},
        {"head-on", 0, zVEC3(0, -100, 0), 0},
        {"fast", 0, zVEC3(600, -600, 0), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zCRigidBody body;
        body.SetVelocity(c.velocity);
        EXPECT_EQ(body.ShouldSlide(NormalOfSlope(c.slope)), c.slides);
    }
    // incidence on level ground: only strictly between 40 and 110 degrees slides
    const struct {
        float incidence;
        int slides;
    } incidences[] = {{39.9f, 0}, {40.1f, 1}, {60, 1}, {109.9f, 1}, {110.1f, 0}};
    for (const auto& c : incidences) {
        SCOPED_TRACE(c.incidence);
        zCRigidBody body;
        const float a = c.incidence * kDeg;
        // Incidence is measured between the reversed velocity and the normal: 0 is straight down,
        // 90 is parallel to the ground, and more than 90 already leaves it. At 109.9 the body
        // moves upwards and still counts as sliding.
        body.SetVelocity(zVEC3(std::sin(a), -std::cos(a), 0) * 100);
        EXPECT_EQ(body.ShouldSlide(zVEC3(0, 1, 0)), c.slides);
    }
}

// An approach as slow as 0.0005 is treated like separation: no impulse and no collision flag. For
// faster approaches the normal speed is reversed and scaled, so -100 with restitution 0.5 becomes
// 50.
TEST(RigidBody, StaticImpulseHonoursRestitutionAndIgnoresSeparation) {
    const struct {
        float vn, restitution, after;
        bool collided;
    } cases[] = {
        {-0.0005f, 0.5f, -0.0005f, false},
        {10, 0.5f, 10, false},
        {-100, 0, 0, true},
        {-100, 0.5f, 50, true},
        {-100, 1, 100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.vn << " " << c.restitution);
        zCRigidBody body;
        body.SetVelocity(zVEC3(7, c.vn, 0));
        body.CollisionImpulseStatic(zVEC3(0, 1, 0), zVEC3(100, 100, 100), c.restitution);
        EXPECT_NEAR(body.velocity.y, c.after, 1e-3f);
        // The contact point lies well off the centre, yet the speed across the normal stays 7: the
        // impulse brings in neither friction nor spin.
        EXPECT_NEAR(body.velocity.x, 7, 1e-4f);
        EXPECT_EQ(body.justCollided != 0, c.collided);
    }
    zCRigidBody heavy;
    heavy.invMass = 0;
    heavy.SetVelocity(zVEC3(0, -1, 0));
    heavy.CollisionImpulseStatic(zVEC3(0, 1, 0), zVEC3(), 0.5f);
    // Turning a velocity change into momentum by dividing by the inverse mass would give infinity
    // here.
    EXPECT_TRUE(std::isfinite(heavy.momentum.y));
    EXPECT_EQ(heavy.velocity, zVEC3()) << "an immovable body does not move";
}

TEST(RigidBody, TwoBodiesExchangeMomentumAlongTheNormal) {
    zCRigidBody a, b;
    a.SetVelocity(zVEC3(100, 0, 0));
    b.SetVelocity(zVEC3());
    // The normal points from b back towards a. With equal masses and restitution 1 the bodies swap
    // their normal speeds, so a stops and b leaves with 100.
    a.CollisionImpulse(zVEC3(-1, 0, 0), zVEC3(), 1, &b);
    ExpectVecNear(a.velocity, zVEC3(0, 0, 0));
    ExpectVecNear(b.velocity, zVEC3(100, 0, 0));
    // Unlike the static impulses, a hit between two bodies does not set the flag.
    EXPECT_FALSE(a.justCollided);

    zCRigidBody c, d; // both immovable: nothing to exchange, no division by zero
    c.invMass = d.invMass = 0;
    c.velocity = zVEC3(100, 0, 0);
    c.CollisionImpulse(zVEC3(-1, 0, 0), zVEC3(), 1, &d);
    EXPECT_EQ(c.velocity, zVEC3(100, 0, 0));
    EXPECT_EQ(d.velocity, zVEC3());
}

TEST(RigidBody, ForcesImpulsesAndStops) {
    zCRigidBody body;
    // With this lever arm a full rigid body would get a torque of (0, 0, -1000); here the point of
    // attack has no effect on rotation.
    body.ApplyForce(zVEC3(10, 0, 0), zVEC3(0, 100, 0));
    EXPECT_EQ(body.torque, zVEC3());
    EXPECT_EQ(body.angVelocity, zVEC3());
    body.ApplyImpulse(zVEC3(20, 0, 0), zVEC3(0, 50, 0));
    ExpectVecNear(body.velocity, zVEC3(2, 0, 0));
    // Without rotation, a point away from the centre moves exactly like the centre: 20 / 10 = 2
    // along x.
    ExpectVecNear(body.GetPointVelocity(zVEC3(0, 10, 0)), zVEC3(2, 0, 0));
    body.SetMode(zPHY_RBMODE_SLIDE);
    body.StopTransRot();
    EXPECT_EQ(body.velocity, zVEC3());
    EXPECT_EQ(body.momentum, zVEC3());
    // The force applied at the start was never integrated, so the stop itself must have emptied
    // the accumulator.
    EXPECT_EQ(body.force, zVEC3());
    EXPECT_EQ(body.GetMode(), zPHY_RBMODE_FLY);
    body.SetMode(3);
    EXPECT_EQ(body.GetMode(), 1) << "lowest bit only";
    // Entry i of the result is the given vector crossed with axis i: (1, 2, 3) x (1, 0, 0) = (0,
    // 3, -2).
    const zMAT3 s = zCRigidBody::Star(zVEC3(1, 2, 3));
    EXPECT_EQ(s[0], zVEC3(0, 3, -2));
    EXPECT_EQ(s[2], zVEC3(2, -1, 0));
}

} // namespace

namespace {

TEST(RigidBody, SaveGameEntriesRoundTrip) {
    zCRigidBody body;
    body.SetVelocity(zVEC3(1, -2, 3));
    body.SetMode(zPHY_RBMODE_SLIDE);
    body.SetGravityEnabled(0);
    body.SetGravityScale(0.7f);
    body.slideDir = zVEC3(0.5f, -0.25f, 0);
    // Differs from the 0 of a new body, so the last check of the loop would notice if the angle
    // were restored.
    body.slideAngle = 33; // not archived
    for (zTArchiveMode mode : {zARC_MODE_ASCII, zARC_MODE_BINARY, zARC_MODE_BINARY_SAFE}) {
        SCOPED_TRACE(static_cast<int>(mode));
        zCArchiver* w = zarcFactory.CreateArchiverWrite(mode, 1, zARC_FLAG_WRITE_BRIEF_HEADER);
        ASSERT_NE(w, nullptr);
        w->WriteChunkStart("body");
        body.Archive(*w);
        w->WriteChunkEnd();
        ASSERT_EQ(w->Close(), 1);
        zSTRING data;
        w->GetBufferString(data);
        w->Release();
        // Binary archives may contain zero bytes, so the data is passed on with its size. The
        // string is declared before the stream and outlives it.
        const std::string text = data.ToStdString();
        if (mode == zARC_MODE_ASCII) {
            for (const char* key : {"vel=", "mode=", "gravOn=", "gravScale=", "slideDir="})
                EXPECT_NE(text.find(key), std::string::npos) << key;
        }
        zCArchiveStreamMemory stream(text.data(), text.size());
        zCArchiver* r = zarcFactory.CreateArchiverRead(&stream);
        ASSERT_NE(r, nullptr);
        zSTRING name;
        std::uint16_t version = 0;
        // The chunk opened by the writer has to be entered first; Unarchive then reads the entries
        // inside it.
        ASSERT_TRUE(r->ReadChunkStart(name, version));
        zCRigidBody back;
        back.Unarchive(*r);
        r->Close();
        r->Release();
        EXPECT_EQ(back.velocity, zVEC3(1, -2, 3));
        // Momentum has to fit the loaded velocity at once: 10 * (1, -2, 3).
        EXPECT_EQ(back.momentum, zVEC3(10, -20, 30));
        EXPECT_EQ(back.GetMode(), zPHY_RBMODE_SLIDE);
        EXPECT_EQ(back.GetGravityEnabled(), 0);
        EXPECT_FLOAT_EQ(back.GetGravityScale(), 0.7f);
        EXPECT_EQ(back.slideDir, zVEC3(0.5f, -0.25f, 0));
        EXPECT_EQ(back.slideAngle, 0);
    }
}

} // namespace

// The effect's movement of a frame: linear and sine easing with each loop mode, exponential
// easing standing still, the missile homing on its aim point, falling by gravity, spin and decals
// keeping their own orientation, the FOLLOW ring lagging behind its path, a shared
// trajectory on its parent, the direction of motion, the edge values that must not give NaN, the
// fit of a shape or decal to the origin, and a decal's size blended towards its key's.
#include "tests/game/npc/magic/vfx_fixture.h"

#include "engine/effects/zDecal.h"
#include "engine/effects/zParticle.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/render/zCamera.h"

#include <cmath>
#include <string>

namespace {

using vfxtest::TestFX;
using vfxtest::VfxTest;

const char* const kEffects = R"(
instance FX_MOVE (CFX_BASE) { visName = "TEST_PFX"; emTrjMode_S = "TARGET LINE"; emTrjEaseSpeed = 500; emTrjReAimDelay = 100; };
instance FX_MOVE_SPLINE (CFX_BASE) { visName = "TEST_PFX"; emTrjMode_S = "TARGET SPLINE"; emTrjEaseSpeed = 2; emTrjEasing_S = "SINE"; emTrjReAimDelay = 100; };
instance FX_FALL (CFX_BASE) { visName = "TEST_PFX"; emTrjMode_S = "NONE"; };
instance FX_SPIN (CFX_BASE) { visName = "TEST_PFX"; emTrjMode_S = "TARGET LINE"; emTrjEaseSpeed = 500; emSpin_S = "0 90 0"; emTrjReAimDelay = 100; };
instance FX_DECAL (CFX_BASE) { visName = "SPOT.TGA"; visScale_S = "20 20"; emTrjMode_S = "TARGET LINE"; emTrjEaseSpeed = 500; emTrjReAimDelay = 100; };
instance FX_FIT_BOX (CFX_BASE) { visName = "TEST_BOX"; emTrjMode_S = "FIXED"; emFitShapeToOrigin = 1; };
instance FX_FIT_SMALLBOX (CFX_BASE) { visName = "TEST_SMALLBOX"; emTrjMode_S = "FIXED"; emFitShapeToOrigin = 1; };
instance FX_FIT_SPHERE (CFX_BASE) { visName = "TEST_SPHERE"; emTrjMode_S = "FIXED"; emFitShapeToOrigin = 1; };
instance FX_FIT_POINT (CFX_BASE) { visName = "TEST_PFX"; emTrjMode_S = "FIXED"; emFitShapeToOrigin = 1; };
instance FX_FIT_DECAL (CFX_BASE) { visName = "SPOT.TGA"; visScale_S = "20 20"; emTrjMode_S = "FIXED"; emFitShapeToOrigin = 1; };
instance FX_GROW (CFX_BASE) { visName = "SPOT.TGA"; visScale_S = "20 10"; emTrjMode_S = "FIXED"; };
instance FX_GROW_KEY_INIT (C_PARTICLEFXEMITKEY) { keyVisSizeScale = 3; keyScaleDuration = 2; };
instance FX_GROW_KEY_INVEST_1 (C_PARTICLEFXEMITKEY) { keyEmitRate = 1; };
)";

// A line of 1000 cm from the caster to the victim, 100 ms frames: speed 500 is 50 cm a frame.
constexpr float kFrame = 100;

void ExpectNear(const zVEC3& a, const zVEC3& b, float eps = 0.5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

struct MovementTest : vfxtest::VisualVfxTest {
    std::string Effects() const override { return kEffects; }
    std::string Presets() const override {
        return VfxTest::Presets() + R"(
instance TEST_BOX (C_PARTICLEFX) { ppsValue = 10; ppsIsLooping = 1; shpType_S = "BOX"; shpDim_S = "50 50 50"; visSizeStart_S = "4 6"; lspPartAvg = 500; };
instance TEST_SMALLBOX (C_PARTICLEFX) { ppsValue = 10; ppsIsLooping = 1; shpType_S = "BOX"; shpDim_S = "400 400 400"; visSizeStart_S = "4 6"; lspPartAvg = 500; };
instance TEST_SPHERE (C_PARTICLEFX) { ppsValue = 10; ppsIsLooping = 1; shpType_S = "SPHERE"; shpDim_S = "100"; visSizeStart_S = "4 6"; lspPartAvg = 500; };
)";
    }

    // A new effect of the instance, changed by the test, initialised from the caster on the
    // target (victim unless null is asked for) and cast; one reference for the test.
    template <class F> TestFX* Cast(const char* instance, F change, zCVob* to) {
        TestFX* fx = New(instance);
        change(*fx);
        fx->Init(caster, to, nullptr);
        fx->Cast(1);
        return fx;
    }
    TestFX* Cast(const char* instance) {
        return Cast(
            instance, [](TestFX&) {}, victim);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame(kFrame);
    }
    static float Z(const oCVisualFX* fx) { return fx->GetPositionWorld().z; }

    // A mesh whose box is the cube of that half size about the vob.
    static zCMesh* Cube(float h) {
        auto* mesh = new zCMesh;
        mesh->AddPoly(mesh->AddVertex(zVEC3(-h, -h, -h)), mesh->AddVertex(zVEC3(h, h, h)),
                      mesh->AddVertex(zVEC3(h, -h, h)));
        mesh->CalcBBox3D(1);
        return mesh;
    }
};

TEST_F(MovementTest, LinearEasingRunsTheLineAndEachLoopModeActsAtItsEnd) {
    // the frame after the 20th leaves the line of 1000 cm
    const struct {
        const char* what;
        int loop;
        float zAtEnd;   // after the 21st frame
        float zAfter;   // after one frame more
        int stateAfter; // then
    } cases[] = {
        {"no loop mode: stopped at the end", zTRJ_LOOP_NONE, 1000, 1000, 5},
        {"restart: back to the start", zTRJ_LOOP_RESTART, 0, 50, 4},
        {"ping-pong: turns and runs back", zTRJ_LOOP_PINGPONG, 1000, 950, 4},
        {"halt: stays at the end", zTRJ_LOOP_HALT, 1000, 1000, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestFX* fx = Cast(
            "FX_MOVE", [&](TestFX& f) { f.loopMode = c.loop; }, victim);
        EXPECT_FLOAT_EQ(fx->trajectory.length, 1000);
        Frames(1);
        EXPECT_NEAR(Z(fx), 50, 0.01f);
        Frames(9);
        EXPECT_NEAR(Z(fx), 500, 0.01f);
        EXPECT_NEAR(fx->trjDistance, 500, 0.01f);
        Frames(10);
        EXPECT_NEAR(Z(fx), 1000, 0.01f) << "at the end after 2 s";
        EXPECT_EQ(fx->GetState(), 4);
        Frames(1);
        EXPECT_NEAR(Z(fx), c.zAtEnd, 0.01f);
        Frames(1);
        EXPECT_NEAR(Z(fx), c.zAfter, 0.01f);
        EXPECT_EQ(fx->GetState(), c.stateAfter);
        if (c.loop == zTRJ_LOOP_PINGPONG) {
            EXPECT_FLOAT_EQ(fx->speedFactor, -1);
        }
        fx->Kill();
    }
}

TEST_F(MovementTest, SineEasingTakesItsTravelTimeAndStopsEvenWhenLooping) {
    const struct {
        const char* what;
        int loop;
        float zAtEnd; // on the frame the end is passed
        int state;    // then
    } cases[] = {
        {"no loop mode", zTRJ_LOOP_NONE, 1000, 5},
        {"restart: reset, then stopped", zTRJ_LOOP_RESTART, 0, 5},
        {"ping-pong: turned, then stopped", zTRJ_LOOP_PINGPONG, 1000, 5},
        {"halt: stays at the end, not stopped", zTRJ_LOOP_HALT, 1000, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestFX* fx = Cast(
            "FX_MOVE",
            [&](TestFX& f) {
                f.easeFunc = zTRJ_EASE_SINE;
                f.EMTRJEASESPEED = 2; // seconds for the whole way
                f.loopMode = c.loop;
            },
            victim);
        Frames(5);
        // (sin(0.25 pi - pi/2) + 1) / 2 of the way
        EXPECT_NEAR(Z(fx), 1000 * (1 - std::cos(0.25f * 3.14159265f)) / 2, 2);
        Frames(5);
        EXPECT_NEAR(Z(fx), 500, 2) << "half the way after half the time";
        Frames(9);
        EXPECT_EQ(fx->GetState(), 4);
        EXPECT_GT(Z(fx), 950);
        // the frame that reaches the end (the 20th or, rounded, the 21st) acts on it
        int frames = 19;
        while (fx->GetState() == 4 && frames < 30) {
            Frames(1);
            ++frames;
        }
        if (c.state == 5) {
            EXPECT_GE(frames, 20);
            EXPECT_LE(frames, 21);
        }
        EXPECT_NEAR(Z(fx), c.zAtEnd, 2);
        EXPECT_EQ(fx->GetState(), c.state);
        if (c.loop == zTRJ_LOOP_PINGPONG) {
            EXPECT_FLOAT_EQ(fx->speedFactor, -1);
        }
        fx->Kill();
    }
    // a spline trajectory takes its spline at the eased fraction
    TestFX* fx = Cast("FX_MOVE_SPLINE");
    ASSERT_NE(fx->trajectory.spline, nullptr);
    Frames(10);
    EXPECT_NEAR(Z(fx), 500, 5);
    fx->Kill();
}

TEST_F(MovementTest, ExponentialEasingMovesNothing) {
    TestFX* fx = Cast(
        "FX_MOVE", [](TestFX& f) { f.easeFunc = zTRJ_EASE_EXP; }, victim);
    Frames(10);
    ExpectNear(fx->GetPositionWorld(), caster->GetPositionWorld());
    EXPECT_EQ(fx->GetState(), 4);
    fx->Kill();
}

TEST_F(MovementTest, AMissileHomesOnItsAimPointAndWithFollowReaimsEachFrame) {
    for (bool follow : {false, true}) {
        SCOPED_TRACE(follow ? "missile and follow" : "missile");
        caster->SetHeadingAtWorld(zVEC3(0, 0, 1));
        TestFX* fx = Cast(
            "FX_MOVE",
            [&](TestFX& f) {
                f.trjMode = zTRJ_MISSILE | (follow ? zTRJ_FOLLOW : 0);
                f.EMTRJAIMDIST = 10; // metres in front of the caster
            },
            nullptr);
        Frames(1);
        ExpectNear(fx->targetPos, zVEC3(0, 0, 1000), 1);
        if (!follow) {
            EXPECT_NEAR(Z(fx), 50, 0.5f);
            Frames(9);
            EXPECT_NEAR(Z(fx), 500, 0.5f);
        }
        // the caster turns to the right: only the follower's aim point turns with it
        caster->SetHeadingAtWorld(zVEC3(1, 0, 0));
        Frames(1);
        if (follow)
            ExpectNear(fx->targetPos, zVEC3(1000, 0, 0), 1);
        else
            ExpectNear(fx->targetPos, zVEC3(0, 0, 1000), 1);
        fx->Kill();
    }
    // with a target the missile flies to the target's place; as far out as it, it is stopped
    caster->SetHeadingAtWorld(zVEC3(0, 0, 1));
    TestFX* fx = Cast(
        "FX_MOVE", [](TestFX& f) { f.trjMode = zTRJ_MISSILE; }, victim);
    Frames(19);
    EXPECT_EQ(fx->GetState(), 4);
    Frames(1);
    EXPECT_NEAR(Z(fx), 1000, 0.5f);
    EXPECT_EQ(fx->GetState(), 5) << "equal distance counts as the end";
    fx->Kill();
}

TEST_F(MovementTest, GravityMovesAnEffectWithoutTrajectory) {
    for (float gravity : {0.0f, -100.0f}) {
        SCOPED_TRACE(gravity);
        TestFX* fx = Cast(
            "FX_FALL", [&](TestFX& f) { f.EMGRAVITY = gravity; }, nullptr);
        EXPECT_EQ(fx->trjMode, 0);
        const zVEC3 start = fx->GetPositionWorld();
        Frames(10);
        ExpectNear(fx->GetPositionWorld(), start + zVEC3(0, gravity, 0), 0.01f);
        fx->Kill();
    }
    // on a line, gravity lifts or lowers the trajectory's keys
    TestFX* fx = Cast(
        "FX_MOVE", [](TestFX& f) { f.EMGRAVITY = -100; }, victim);
    Frames(1);
    EXPECT_NEAR(fx->trajectory.GetKey(0).GetTranslation().y, -10, 0.01f);
    EXPECT_NEAR(fx->GetPositionWorld().y, -10, 0.01f);
    fx->Kill();
}

TEST_F(MovementTest, SpinAndDecalsKeepTheirOwnOrientation) {
    TestFX* spin = Cast("FX_SPIN");
    EXPECT_EQ(spin->spinVelocity, zVEC3(0, 90, 0));
    Frames(10);
    EXPECT_NEAR(Z(spin), 500, 0.5f) << "it moves along the line";
    EXPECT_NEAR(std::fabs(spin->GetAtVectorWorld().x), 1, 0.02f) << "turned 90 degrees in a second";
    EXPECT_NEAR(spin->GetAtVectorWorld().z, 0, 0.02f);
    spin->Kill();

    // a decal turns to the camera, from 50 in front of and 10 above its place on the path
    camVob->SetPositionWorld(zVEC3(1000, 10, 0));
    zCCamera::activeCamPos = zVEC3(1000, 10, 0);
    TestFX* decal = Cast("FX_DECAL");
    ASSERT_NE(dynamic_cast<zCDecal*>(decal->GetVisual()), nullptr);
    Frames(1);
    const zVEC3 p = decal->GetPositionWorld();
    zVEC3 toCam = zCCamera::activeCamPos - p;
    toCam.NormalizeSafe();
    ExpectNear(decal->GetAtVectorWorld(), toCam, 0.02f);
    EXPECT_NEAR(decal->GetRightVectorWorld().y, 0, 0.001f);
    EXPECT_NEAR(p.y, 10, 0.5f);
    decal->Kill();
    zCCamera::activeCamPos = zVEC3();
}

TEST_F(MovementTest, AFollowerLagsBehindItsPathByTheMeanOfTenSamples) {
    TestFX* fx = Cast(
        "FX_MOVE", [](TestFX& f) { f.trjMode |= zTRJ_FOLLOW; }, victim);
    EXPECT_EQ(fx->followSampleIndex, 0) << "the ring was filled at the start";
    Frames(10);
    // the path is at 500; the mean of the last ten samples (50 to 500) lags behind
    EXPECT_NEAR(Z(fx), 275, 1);
    fx->Kill();
}

TEST_F(MovementTest, AChildOnItsParentsTrajectoryTakesItsPlace) {
    TestFX* parent = Cast("FX_MOVE");
    auto* child = new TestFX;
    child->SetByScript("FX_FALL");
    world->AddVob(child);
    child->fxFlags |= oCVisualFX::kFlagSharedTrj;
    child->parent = parent;
    child->origin = caster;
    caster->AddRef();
    child->Cast(1);
    Frames(4);
    child->parent = child;
    // the parent's place of this frame or, when the child moved first, of the frame before
    EXPECT_TRUE(Z(child) == Z(parent) || Z(child) == Z(parent) - 50) << Z(child);
    child->Kill();
    parent->Kill();
}

TEST_F(MovementTest, TheDirectionOfMotionIsKeptUntilTheFirstCollision) {
    TestFX* fx = Cast("FX_MOVE");
    Frames(2);
    ExpectNear(fx->moveDir, zVEC3(0, 0, 1), 0.001f);
    EXPECT_EQ(oCVisualFX::lastTrjPos, zVEC3(0, 0, 50)) << "where the last movement began";
    fx->fxFlags |= oCVisualFX::kFlagCollided;
    fx->moveDir = zVEC3(1, 0, 0);
    Frames(1);
    EXPECT_EQ(fx->moveDir, zVEC3(1, 0, 0));
    fx->Kill();
}

TEST_F(MovementTest, EdgeValuesGiveNoNaN) {
    const struct {
        const char* what;
        float speed;
        float frameMs;
        bool sameSpot; // the target stands on the origin
    } cases[] = {
        {"sine with travel time 0 arrives at once", 0, kFrame, false},
        {"a frame of 0 ms", 2, 0, false},
        {"sine with travel time 0 and a frame of 0 ms", 0, 0, false},
        {"no direction: target on the origin", 2, kFrame, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        victim->SetPositionWorld(c.sameSpot ? caster->GetPositionWorld() : zVEC3(0, 0, 1000));
        for (int mode : {int{zTRJ_TARGET | zTRJ_LINE}, int{zTRJ_MISSILE}}) {
            SCOPED_TRACE(mode);
            TestFX* fx = Cast(
                "FX_MOVE",
                [&](TestFX& f) {
                    f.easeFunc = zTRJ_EASE_SINE;
                    f.EMTRJEASESPEED = c.speed;
                    f.trjMode = mode;
                },
                victim);
            for (int i = 0; i < 3; ++i)
                Frame(c.frameMs);
            const zVEC3 p = fx->GetPositionWorld();
            EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z));
            EXPECT_FALSE(std::isnan(fx->moveDir.x) || std::isnan(fx->moveDir.z));
            if (mode != zTRJ_MISSILE && c.speed == 0 && c.frameMs > 0 && !c.sameSpot) {
                EXPECT_NEAR(p.z, 1000, 0.5f);
            }
            fx->Kill();
        }
    }
    victim->SetPositionWorld(zVEC3(0, 0, 1000));
}

TEST_F(MovementTest, TheShapeFitsTheOriginsBox) {
    zCMesh* cube = Cube(250); // an extent of 500 on each axis
    caster->SetVisual(cube);
    const float radius = std::sqrt(3.0f) * 250; // of the sphere round the box
    const struct {
        const char* instance;
        float scale;      // of the start size 4 x 6
        zVEC3 dimensions; // the emitter's box afterwards (-1: as it was)
    } cases[] = {
        {"FX_FIT_BOX", 5, {-1, -1, -1}},               // 10 times is capped at 5
        {"FX_FIT_SMALLBOX", 1.25f, {-1, -1, -1}},      // 500 / 400
        {"FX_FIT_SPHERE", radius / 100, {-1, -1, -1}}, // the radius over the shape's
        {"FX_FIT_POINT", 1, {500, 500, 500}},          // another shape takes the extent
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instance);
        TestFX* fx = Cast(
            c.instance, [](TestFX&) {}, nullptr);
        auto* pfx = dynamic_cast<zCParticleFX*>(fx->GetVisual());
        ASSERT_NE(pfx, nullptr);
        const zVEC3 before = pfx->GetEmitter()->shapeDimVec;
        Frames(1);
        const zCParticleEmitter* e = pfx->GetEmitter();
        EXPECT_NEAR(e->sizeStartVec.x, 4 * c.scale, 0.01f);
        EXPECT_NEAR(e->sizeStartVec.y, 6 * c.scale, 0.01f);
        EXPECT_NEAR(e->shapeDimScalar, radius, 0.1f);
        ExpectNear(e->shapeDimVec, c.dimensions.x < 0 ? before : c.dimensions, 0.01f);
        EXPECT_EQ(e->shapeMeshObj, cube) << "a mesh origin lends its mesh";
        EXPECT_NE(Preset("TEST_BOX")->sizeStartVec.x, 20) << "the preset is not touched";
        fx->Kill();
    }
    // a decal takes the origin vob's box, four fifths of its height
    TestFX* decal = Cast(
        "FX_FIT_DECAL", [](TestFX&) {}, nullptr);
    Frames(1);
    auto* d = dynamic_cast<zCDecal*>(decal->GetVisual());
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->decalDimX, 500, 0.5f);
    EXPECT_NEAR(d->decalDimY, 400, 0.5f);
    decal->Kill();
    caster->SetVisual(nullptr);
    cube->Release();
}

TEST_F(MovementTest, ADecalGrowsToItsKeysSizeOverTheBlendTime) {
    TestFX* fx = New("FX_GROW");
    fx->Init(caster, nullptr, nullptr);
    auto* d = dynamic_cast<zCDecal*>(fx->GetVisual());
    ASSERT_NE(d, nullptr);
    ASSERT_NE(fx->lastSetKey, nullptr);
    const float w0 = d->decalDimX;
    const float h0 = d->decalDimY;
    Frames(10); // half the blend time
    EXPECT_NEAR(d->decalDimX, w0 + (60 - w0) * 0.5f, 0.5f);
    EXPECT_NEAR(d->decalDimY, h0 + (30 - h0) * 0.5f, 0.5f);
    Frames(20);
    EXPECT_NEAR(d->decalDimX, 60, 0.5f);
    EXPECT_NEAR(d->decalDimY, 30, 0.5f);
    // a key without a size of its own leaves the size alone
    fx->InvestNext();
    Frames(5);
    EXPECT_NEAR(d->decalDimX, 60, 0.5f);
    fx->Kill();
}

} // namespace

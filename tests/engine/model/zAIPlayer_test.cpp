// The movement controller walked through a fixture level: its configuration by size, the
// transitions between ground, sliding, being thrown off, falling, wading, swimming and diving at
// the stated angles and heights, landing, rolling and pitching, and its save-game entries.
#include "tests/engine/model/zAIPlayer_support.h"

#include "engine/base/zArchiver.h"

#include <functional>

using namespace aitest;

namespace {

// Places a character in small levels of floors, ramps and water, runs frames by hand and checks
// what the movement controller decides: its state, water level, physics, slides and falls. A frame
// is Begin, an optional request in nextState, and End; a request shows up as state one frame
// later, which is why some tests run frames in pairs. Other tests write collision flags, body
// velocity or controller fields directly and call a single step such as CheckPhysics. The last
// ones send the controller through an archiver and compare what comes back.
class AIPlayerTest : public AIPlayerWorld {};

TEST_F(AIPlayerTest, ConfigurationFollowsTheModelSize) {
    zCVob* v = Character(0, 0, 0);
    EXPECT_FLOAT_EQ(ai->stepHeight, 75);
    EXPECT_FLOAT_EQ(ai->waterDepthKnee, 50);
    EXPECT_FLOAT_EQ(ai->waterDepthChest, 151);
    EXPECT_FLOAT_EQ(ai->jumpUpForce, 60000);
    EXPECT_FLOAT_EQ(ai->slideAngle, 50 * kDeg);
    EXPECT_FLOAT_EQ(ai->maxGroundAngle, 70 * kDeg);
    EXPECT_EQ(ai->detectChasm, 1);
    EXPECT_EQ(ai->surfaceAlign, 0);
    EXPECT_FLOAT_EQ(v->GetRigidBody()->mass, 80);
    // (60000 / 80) squared is 562500, and 562500 / 1962 = 286.7, so a change of force or mass
    // moves this height. SetJumpUpForceByHeight runs it backwards: 80 x sqrt(200 x 1962) =
    // 50113.5.
    EXPECT_NEAR(ai->GetJumpUpHeight(), 286.7f, 0.05f);
    ai->SetJumpUpForceByHeight(200);
    EXPECT_NEAR(ai->jumpUpForce, 50113.47f, 0.05f);
    EXPECT_NEAR(ai->GetJumpUpHeight(), 200, 1e-3f);

    ai->Release();
    ai = nullptr;
    Character(200, 0, 0, zVEC3(50, 180, 50));
    // The step height scales with the box height plus 80: (180 + 80) / (200 + 80) x 75 = 69.6.
    EXPECT_NEAR(ai->stepHeight, 75 * 260.0f / 280.0f, 1e-3f);
}

TEST_F(AIPlayerTest, BeginIgnoresVobsWithoutAModel) {
    auto* box = new colltest::tstCollBoxVisual;
    zCVob* v = AddVob(zVEC3(0, 100, 0), box, &zCCollObjectCharacter::s_oCollObjClass);
    box->Release();
    auto* p = new zCAIPlayer;
    p->Begin(v);
    // Begin neither binds the vob nor fills in the values that depend on size, so stepHeight keeps
    // its initial 0.
    EXPECT_EQ(p->GetVob(), nullptr);
    EXPECT_FLOAT_EQ(p->stepHeight, 0);
    p->Release();
}

// One frame at a place of the fixture level, and what the controller made of it.
TEST_F(AIPlayerTest, StateTransitionsAtTheStatedAnglesAndHeights) {
    using Build = std::function<void(AIPlayerTest&)>;
    // The angle and height rows come in pairs around a limit: 70 and 80 around the step height of
    // 75, 49 and 51 around slideAngle (50), 69 and 71 around maxGroundAngle (70), water 49 and 50
    // at waterDepthKnee (50, which already counts as wading).
    const struct {
        const char* what;
        Build level;
        // On a ramp the soles have to lie on the surface at z = 150, for example tan(51) x 150 =
        // 185.2 on the rising ramp and 400 - 185.2 = 214.8 on the falling one.
        float feetY;    // soles at (0, feetY, 150)
        zVEC3 velocity; // model root velocity
        int physics;    // physics on after the frame
        int sliding;    // rigid body sliding
        int falls;      // fall animations started
        int waterLevel;
        int nextState;        // after a second frame's Begin
        // The character faces +z: on a ramp rising that way it slides backward (S_SLIDEB), on a
        // falling one forward (S_SLIDE).
        const char* slideAni; // the slide animation asked for, or ""
    } cases[] = {
        {"level ground",
         [](AIPlayerTest& t) { t.AddFloor(-300, -300, 300, 400, 0); },
         0,
         {},
         0,
         0,
         0,
         0,
         zCAIPlayer::zMOVE_GROUND,
         ""},
        {"70 above the floor stays on it",
         [](AIPlayerTest& t) { t.AddFloor(-300, -300, 300, 400, 0); },
         70,
         {},
         0,
         0,
         0,
         0,
         zCAIPlayer::zMOVE_GROUND,
         ""},
        {"80 above the floor falls",
         [](AIPlayerTest& t) { t.AddFloor(-300, -300, 300, 400, 0); },
         80,
         {},
         1,
         0,
         1,
         0,
         zCAIPlayer::zMOVE_AIR,
         ""},
        {"49 degrees: stands",
         [](AIPlayerTest& t) { t.Ramp(0, 49); },
         std::tan(49 * kDeg) * 150,
         {},
         0,
         0,
         0,
         0,
         zCAIPlayer::zMOVE_GROUND,
         ""},
        {"51 degrees: slides",
         [](AIPlayerTest& t) { t.Ramp(0, 51); },
         std::tan(51 * kDeg) * 150,
         {},
         1,
         1,
         0,
         0,
         zCAIPlayer::zMOVE_AIR,
         "S_SLIDEB"},
        {"51 degrees downhill forward", [](AIPlayerTest& t) { t.Ramp(0, -51, 400); },
         400 - std::tan(51 * kDeg) * 150, zVEC3(0, 0, 100), 1, 1, 0, 0, zCAIPlayer::zMOVE_AIR, "S_SLIDE"},
        {"51 degrees walking uphill", [](AIPlayerTest& t) { t.Ramp(0, 51); }, std::tan(51 * kDeg) * 150,
         zVEC3(0, 0, 100), 0, 0, 0, 0, zCAIPlayer::zMOVE_GROUND, ""},
        {"69 degrees: slides",
         [](AIPlayerTest& t) { t.Ramp(0, 69); },
         std::tan(69 * kDeg) * 150,
         {},
         1,
         1,
         0,
         0,
         zCAIPlayer::zMOVE_AIR,
         "S_SLIDEB"},
        {"71 degrees: thrown off",
         [](AIPlayerTest& t) { t.Ramp(0, 71); },
         std::tan(71 * kDeg) * 150,
         {},
         1,
         0,
         1,
         0,
         zCAIPlayer::zMOVE_AIR,
         ""},
        {"water 49 deep",
         [](AIPlayerTest& t) {
             t.AddFloor(-300, -300, 300, 400, 0);
             t.WaterSurface(49);
         },
         0,
         {},
         0,
         0,
         0,
         0,
         zCAIPlayer::zMOVE_GROUND,
         ""},
        {"water 50 deep: wading",
         [](AIPlayerTest& t) {
             t.AddFloor(-300, -300, 300, 400, 0);
             t.WaterSurface(50);
         },
         0,
         {},
         0,
         0,
         0,
         1,
         zCAIPlayer::zMOVE_GROUND,
         ""},
        // under the surface the floor counts 0.5 up and the water 0.5 down
        {"water 152 deep: deep",
         [](AIPlayerTest& t) {
             t.AddFloor(-300, -300, 300, 400, 0);
             // 152 - 0.5 - 0.5 = 151, which just reaches waterDepthChest.
             t.WaterSurface(152);
         },
         0,
         {},
         0,
         0,
         0,
         2,
         zCAIPlayer::zMOVE_GROUND,
         ""},
        {"deep water does not fall",
         [](AIPlayerTest& t) {
             t.AddFloor(-300, -300, 300, 400, 0);
             // The floor is 200 below the soles, far more than a step, yet at water level 2
             // physics stays off.
             t.WaterSurface(400);
         },
         200,
         {},
         0,
         0,
         0,
         2,
         zCAIPlayer::zMOVE_GROUND,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.level(*this);
        zCVob* v = Character(0, 150, c.feetY);
        // Has to come before the frame, which decides on sliding by it: "51 degrees: slides" and
        // "51 degrees walking uphill" are set up alike except for this velocity.
        SetModelVelocity(v, c.velocity);
        LogCapture log;
        Frame(v);
        EXPECT_EQ(v->GetPhysicsEnabled(), c.physics);
        EXPECT_EQ(v->GetRigidBody()->GetIsSliding(), c.sliding);
        EXPECT_EQ(ai->falls, c.falls);
        EXPECT_EQ(ai->waterLevel, c.waterLevel);
        EXPECT_EQ(ai->IsSliding(), c.physics && c.sliding ? 1 : 0);
        if (*c.slideAni) {
            // The prototype has no animations, so a request for one ends in this log line, and the
            // line tells which slide was asked for.
            EXPECT_EQ(log.Count(std::string("Ani not found: ") + c.slideAni), 1);
            EXPECT_EQ(Coll(v)->movementState, zCCollObjectCharacter::zCONFIG_MOVE_SLIDE);
        } else {
            EXPECT_EQ(log.Count("S_SLIDE"), 0);
        }
        // nextState is worked out in Begin from where the first frame left the character, so a
        // second frame is opened to read it, and End closes it again.
        ai->Begin(v);
        EXPECT_EQ(ai->nextState, c.nextState);
        ai->End();
    }
}

TEST_F(AIPlayerTest, FallTrackingAndLanding) {
    AddFloor(-300, -300, 300, 400, 0);
    zCVob* v = Character(0, 0, 300);
    Frame(v);
    ASSERT_EQ(v->GetPhysicsEnabled(), 1);
    // The frame that notices the missing floor switches physics on but still counts as ground; the
    // air state follows in the next frame.
    EXPECT_EQ(ai->state, zCAIPlayer::zMOVE_GROUND);
    // The heights of the fall are those of the vob's origin, 100 above the soles: 300 + 100 = 400.
    EXPECT_FLOAT_EQ(ai->fallStartY, 400);
    // the fall: the character dropped 150, now in the air
    v->SetPhysicsEnabled(1);
    v->SetPositionWorld(zVEC3(0, 250, 0));
    Frame(v);
    EXPECT_EQ(ai->state, zCAIPlayer::zMOVE_AIR);
    EXPECT_FLOAT_EQ(ai->fallStartY, 400);
    // 400 - 250 = 150. fallStartY must not move with the falling character, or the distance would
    // shrink.
    EXPECT_FLOAT_EQ(ai->fallDistY, 150);
    EXPECT_EQ(Coll(v)->movementState, zCCollObjectCharacter::zCONFIG_MOVE_AIR);
    // down within a step: physics goes off; landing asks for dust
    v->SetPositionWorld(zVEC3(0, 130, 0));
    // The soles are now at 130 - 100 = 30, which is less than the step height of 75 above the
    // floor.
    Frame(v);
    EXPECT_EQ(v->GetPhysicsEnabled(), 0);
    ai->LandAndStartAni(zSTRING("T_NO_SUCH_LANDING"));
    EXPECT_EQ(ai->dustOnLanding, 1);
    EXPECT_EQ(v->GetPhysicsEnabled(), 0);
}

TEST_F(AIPlayerTest, SlideEndsInWaterAndOnLevelGround) {
    // a 55 degree ramp running out into level ground
    Ramp(0, 55, 0, 200);
    zCVob* v = Character(0, 100, std::tan(55 * kDeg) * 100);
    Frame(v);
    ASSERT_EQ(ai->IsSliding(), 1);
    const int stands = ai->stands;
    // the same slope again: the slide goes on unchanged
    EXPECT_EQ(ai->CheckFloorSliding(), 0);
    EXPECT_EQ(ai->IsSliding(), 1);
    // water rises around it: the slide stops with the stand animation
    WaterSurface(400);
    // The character has not moved while the level around it has changed, so its spatial state is
    // marked stale to make the next frame look for floor and water anew.
    Coll(v)->MarkSpatialStateAsUninited(0);
    Frame(v);
    EXPECT_EQ(ai->IsSliding(), 0);
    EXPECT_EQ(v->GetPhysicsEnabled(), 0);
    EXPECT_EQ(ai->stands, stands + 1);
}

TEST_F(AIPlayerTest, SwimAndDiveKeepTheirStateInDeepWaterOnly) {
    AddFloor(-300, -300, 300, 400, 0);
    WaterSurface(300);
    zCVob* v = Character(0, 0, 0);
    // The request is written after Begin and becomes the state in the frame after, hence two
    // frames for swimming and two for diving.
    Frame(v, zCAIPlayer::zMOVE_SWIM);
    Frame(v);
    EXPECT_EQ(ai->waterLevel, 2);
    EXPECT_EQ(ai->state, zCAIPlayer::zMOVE_SWIM);
    EXPECT_EQ(ai->nextState, zCAIPlayer::zMOVE_SWIM);
    EXPECT_EQ(Coll(v)->movementState, zCCollObjectCharacter::zCONFIG_MOVE_SWIM);
    Frame(v, zCAIPlayer::zMOVE_DIVE);
    Frame(v);
    EXPECT_EQ(ai->state, zCAIPlayer::zMOVE_DIVE);
    EXPECT_EQ(Coll(v)->movementState, zCCollObjectCharacter::zCONFIG_MOVE_DIVE);
    // head under the surface while falling: buoyant and damped
    Model(v)->isFlying = 1;
    v->SetPhysicsEnabled(1);
    v->GetRigidBody()->SetVelocity(zVEC3(0, -100, 0));
    ai->waterLevel = 2;
    ai->headY = 200;
    ai->CheckPhysics();
    // The head at 200 is below the surface at 300: gravity drops to 0.7 and one call cuts the
    // speed from 100 to 80. With the head at 400 full gravity has to come back, or the character
    // would go on falling too slowly in the air.
    EXPECT_FLOAT_EQ(v->GetRigidBody()->GetGravityScale(), 0.7f);
    EXPECT_FLOAT_EQ(v->GetRigidBody()->GetVelocity().y, -80);
    ai->headY = 400;
    ai->CheckPhysics();
    EXPECT_FLOAT_EQ(v->GetRigidBody()->GetGravityScale(), 1.0f);
    Model(v)->isFlying = 0;
    v->SetPhysicsEnabled(0);

    // shallow water: the swimmer is back on the ground the next frame
    TearDown();
    SetUp();
    AddFloor(-300, -300, 300, 400, 0);
    WaterSurface(60);
    v = Character(0, 0, 0);
    Frame(v, zCAIPlayer::zMOVE_SWIM);
    EXPECT_EQ(ai->waterLevel, 1);
    Frame(v);
    EXPECT_EQ(ai->state, zCAIPlayer::zMOVE_SWIM);
    // At a depth of 60, over the knee depth of 50 but under the chest depth of 151, swimming is
    // not kept: state still holds the old request, nextState already says ground, and the third
    // frame carries it over.
    EXPECT_EQ(ai->nextState, zCAIPlayer::zMOVE_GROUND);
    Frame(v);
    EXPECT_EQ(ai->state, zCAIPlayer::zMOVE_GROUND);
}

TEST_F(AIPlayerTest, BumpingWhileFallingPushesOff) {
    AddFloor(-300, -300, 300, 400, 0);
    zCVob* v = Character(0, 0, 0);
    Frame(v);
    zCCollObjectCharacter* c = Coll(v);
    Model(v)->isFlying = 1; // the fall animation flies
    v->SetPhysicsEnabled(1);
    zCRigidBody* body = v->GetRigidBody();
    body->SetMode(zPHY_RBMODE_FLY);
    c->softFlags = zCCollObjectCharacter::zSOFT_FRONT;
    // This normal has length 2, and CheckPhysics brings it to length 1, as the check for -1 below
    // shows; the push is worked out with the unit normal. With (0, 0, -1) and a velocity of 200
    // along +z, vn is -200 and 150 + 100 = 250.
    c->collisionNormal = zVEC3(0, 0, -2);
    ztimer.frameTimeFloat = 10;
    body->SetVelocity(zVEC3(0, 0, 200));
    ai->CheckPhysics();
    // along the normal: 150 - vn / 2 = 250, damped by 1.1
    EXPECT_NEAR(body->GetVelocity().z, -250 / 1.1f, 1e-2f);
    EXPECT_FLOAT_EQ(c->collisionNormal.z, -1);
    // at 2000 cm/s the velocity is first scattered within -500 .. 499
    body->SetVelocity(zVEC3(0, 0, 2000));
    ai->CheckPhysics();
    EXPECT_LT(body->GetVelocity().Length(), 2000);
}

TEST_F(AIPlayerTest, ForceModelHaltOnceAfterABlockedMove) {
    AddFloor(-300, -300, 300, 400, 0);
    zCVob* v = Character(0, 0, 0);
    Frame(v);
    Coll(v)->hardFlags = zCCollObjectCharacter::zHARD_STEP_TOO_HIGH;
    ai->Begin(v);
    LogCapture log;
    EXPECT_EQ(ai->CheckForceModelHalt(zSTRING("S_RUN")), 1);
    // The blocked move is used up by the first call, so a repeated check in the same frame does
    // not halt the model again.
    EXPECT_EQ(ai->CheckForceModelHalt(zSTRING("S_RUN")), 0);
    ai->End();
    // sliding along a wall does not halt
    Coll(v)->hardFlags = zCCollObjectCharacter::zHARD_STEP_TOO_HIGH | zCCollObjectCharacter::zHARD_WALL_SLID;
    ai->Begin(v);
    EXPECT_EQ(ai->CheckForceModelHalt(zSTRING("S_RUN")), 0);
    ai->End();
}

TEST_F(AIPlayerTest, AutoRollDivePitchAndSurfaceAlignment) {
    AddFloor(-300, -300, 300, 400, 0);
    zCVob* v = Character(0, 0, 0);
    Frame(v);
    ztimer.frameTimeFloat = 100;
    ai->autoRollEnabled = 1;
    ai->autoRoll = 0;
    ai->autoRollTarget = 1;
    ai->DoAutoRoll();
    EXPECT_NEAR(ai->autoRoll, 0.15f, 1e-5f);
    // 90 - acos gives the tilt of the right vector in degrees: a roll value of 0.15 shows as 1.5
    // degrees, a factor of 10.
    EXPECT_NEAR(90 - std::acos(v->GetRightVectorWorld().y) / kDeg, 1.5f, 1e-2f);
    ai->ResetAutoRoll();
    EXPECT_NEAR(v->GetRightVectorWorld().y, 0, 1e-5f);

    // a diver pitched 70 down pitches by 10 more only
    v->RotateLocalX(70);
    float angle = 30;
    ai->DiveRotateX(angle);
    // 70 + 30 would be 100, beyond straight down, so the pitch stops at 80. The sign is turned
    // because a heading that points down has a negative y.
    EXPECT_NEAR(std::asin(-v->GetAtVectorWorld().y) / kDeg, 80, 0.05f);
    v->ResetXZRotationsWorld();

    // level ground under both probes keeps the heading level
    ai->surfaceAlign = 1;
    ztimer.frameTimeFloat = 10;
    Frame(v);
    EXPECT_NEAR(v->GetAtVectorWorld().y, 0, 1e-4f);
}

TEST_F(AIPlayerTest, SurfaceAlignmentTurnsTowardARise) {
    // only the front probe finds ground: a 30 degree rise ahead of the feet
    AddFloor(-300, -300, 300, 0, 0);
    Ramp(0, 30, 0, 300);
    zCVob* v = Character(0, -1, 0);
    Frame(v);
    ai->surfaceAlign = 1;
    ztimer.frameTimeFloat = 10;
    Frame(v);
    // Just the direction is checked, nose up; on level ground the test above wants y within 0.0001
    // of 0.
    EXPECT_GT(v->GetAtVectorWorld().y, 0.001f);
}

// A character vob whose collision class is the character's, as a save game recreates it.
class tstCharacterVob : public zCVob {
    zCLASS_DECLARATION(tstCharacterVob)
public:
    // Set in the constructor, so that a vob created by the archiver has its collision class before
    // a collision object is made for it.
    tstCharacterVob() { SetCollisionClass(&zCCollObjectCharacter::s_oCollObjClass); }
};
zCLASS_DEFINITION(tstCharacterVob, zCVob, 0, 0);

TEST_F(AIPlayerTest, SaveEntriesRoundTrip) {
    auto* v = new tstCharacterVob;
    v->CreateCollisionObject();
    auto* p = new zCAIPlayer;
    v->SetAI(p);
    p->SetVob(v);
    zCCollObjectCharacter* c = Coll(v);
    // The numbers differ from each other and from 0, so a mixed-up or missing entry shows after
    // reading.
    c->spatialState.floorY = 12.5f;
    c->spatialState.waterY = 60;
    c->spatialState.ceilY = 480;
    p->waterLevel = 1;
    p->feetY = 13;
    p->headY = 213;
    p->fallDistY = 42;
    p->fallStartY = 55;
    for (int saveGame : {1, 0}) {
        SCOPED_TRACE(saveGame);
        zCArchiver* w =
            zarcFactory.CreateArchiverWrite(zARC_MODE_ASCII, saveGame, zARC_FLAG_WRITE_BRIEF_HEADER);
        ASSERT_NE(w, nullptr);
        w->WriteObject("char", v);
        ASSERT_EQ(w->Close(), 1);
        zSTRING data;
        w->GetBufferString(data);
        w->Release();
        const std::string text = data.ToStdString();
        EXPECT_EQ(text.find("fallStartY=") != std::string::npos, saveGame == 1);
        zCArchiveStreamMemory stream(text.data(), text.size());
        zCArchiver* r = zarcFactory.CreateArchiverRead(&stream);
        ASSERT_NE(r, nullptr);
        zCObject* o = r->ReadObject("char", nullptr);
        r->Close();
        r->Release();
        auto* back = dynamic_cast<tstCharacterVob*>(o);
        ASSERT_NE(back, nullptr);
        auto* bp = dynamic_cast<zCAIPlayer*>(back->GetAI());
        ASSERT_NE(bp, nullptr);
        if (saveGame) {
            auto* bc = dynamic_cast<zCCollObjectCharacter*>(back->GetCollisionObject());
            ASSERT_NE(bc, nullptr);
            EXPECT_FLOAT_EQ(bc->spatialState.floorY, 12.5f);
            EXPECT_FLOAT_EQ(bc->spatialState.waterY, 60);
            EXPECT_FLOAT_EQ(bc->spatialState.ceilY, 480);
            EXPECT_EQ(bp->waterLevel, 1);
            EXPECT_FLOAT_EQ(bp->feetY, 13);
            EXPECT_FLOAT_EQ(bp->headY, 213);
            EXPECT_FLOAT_EQ(bp->fallDistY, 42);
            EXPECT_FLOAT_EQ(bp->fallStartY, 55);
        } else {
            // Without saveGame the running values are not restored, and the controller that was
            // read keeps its defaults.
            EXPECT_EQ(bp->waterLevel, 0);
            EXPECT_FLOAT_EQ(bp->fallStartY, 0);
        }
        // the controller reads into the vob without binding it
        EXPECT_EQ(bp->GetVob(), nullptr);
        // Release returns the count of references left, and the loop drops them all, so that the
        // object read in this pass does not outlive it.
        while (o->Release() > 0) {
        }
    }
    v->SetAI(nullptr);
    p->Release();
    v->Release();
}

TEST_F(AIPlayerTest, UnarchiveWithoutAParentVobReadsNothing) {
    AddFloor(-300, -300, 300, 400, 0);
    Character(0, 0, 0);
    ai->fallStartY = 77;
    zCArchiver* w = zarcFactory.CreateArchiverWrite(zARC_MODE_ASCII, 1, zARC_FLAG_WRITE_BRIEF_HEADER);
    ASSERT_NE(w, nullptr);
    w->WriteObject("ai", ai);
    // Written behind the controller as a marker: reading 7 back shows that the entries left unread
    // do not upset what follows them.
    w->WriteInt("after", 7);
    ASSERT_EQ(w->Close(), 1);
    zSTRING data;
    w->GetBufferString(data);
    w->Release();
    const std::string text = data.ToStdString();
    ASSERT_NE(text.find("fallStartY="), std::string::npos);
    zCArchiveStreamMemory stream(text.data(), text.size());
    zCArchiver* r = zarcFactory.CreateArchiverRead(&stream);
    ASSERT_NE(r, nullptr);
    zCObject* o = r->ReadObject("ai", nullptr);
    auto* back = dynamic_cast<zCAIPlayer*>(o);
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->fallStartY, 0);
    EXPECT_EQ(r->ReadInt("after"), 7);
    r->Close();
    r->Release();
    while (o->Release() > 0) {
    }
}

} // namespace

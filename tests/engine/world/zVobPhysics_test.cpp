// Physics vobs falling and coming to rest, ground polygons and the water test.
#include "tests/engine/world/world_support.h"

using namespace worldtest;

namespace {

// Gives each test a floor of 2000 by 2000 at height 0, centred on the origin. Tests that need a
// vob without ground place it beyond 1000 on x or z.
class PhysicsTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        ztimer.frameTimeFloat = 1; // 1 ms frames: gravity adds under 1 cm/s
        floor = AddLevelQuad(zVEC3(-1000, 0, 1000), zVEC3(-1000, 0, -1000), zVEC3(1000, 0, -1000),
                             zVEC3(1000, 0, 1000));
    }
    // A physics vob standing on the floor (box 0 .. 50 high).
    RecVob* Crate(const zVEC3& at) {
        RecVob* v = AddBox("CRATE", at + zVEC3(0, 25, 0), 25);
        // With collision off, the tests see the physics alone. The crate is set awake so that it
        // takes part in the next frame.
        v->SetCollDet(0);
        v->SetPhysicsEnabled(1);
        v->SetSleepingMode(zVOB_AWAKE);
        return v;
    }
    zCPolygon* floor = nullptr;
};

// Does nothing, but its presence matters: a resting vob with an AI must stay awake for it, where
// one without can sleep fully.
class NopAI : public zCAIBase {
public:
    void DoAI(zCVob*, int&) override {}
};

TEST_F(PhysicsTest, SlidingBodyComesToRestOnGentleSlowGround) {
    struct Case {
        float slope, speed;
        bool withAI;
        bool rests;
        zTVobSleepingMode mode;
    } cases[] = {
        {20, 0, false, true, zVOB_SLEEPING},  {20, 0, true, true, zVOB_AWAKE_DOAI_ONLY},
        {30, 40, false, true, zVOB_SLEEPING}, {40, 0, false, false, zVOB_AWAKE},
        {20, 60, false, false, zVOB_AWAKE},
    };
    // A crate rests when both slope and speed are low. The cases put the slope limit between 30
    // and 40 degrees and the speed limit between 40 and 60 cm/s; the last two each break one limit
    // while the other value is well inside.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.slope << " deg, " << c.speed << " cm/s, AI " << c.withAI);
        RecVob* v = Crate(zVEC3());
        if (c.withAI) {
            auto* ai = new NopAI;
            v->SetAI(ai);
            ai->Release();
        }
        zCRigidBody* body = v->GetRigidBody();
        body->SetMode(zPHY_RBMODE_SLIDE);
        // Slope and speed are written into the body directly, since the real floor is flat. One
        // frame is enough to decide whether the crate rests.
        body->slideAngle = c.slope;
        body->SetVelocity(zVEC3(c.speed, 0, 0));
        world->DoFrameActivity();
        EXPECT_EQ(v->GetPhysicsEnabled() == 0, c.rests);
        EXPECT_EQ(v->GetSleepingMode(), c.mode);
        if (c.rests) {
            EXPECT_EQ(body->GetVelocity(), zVEC3()) << "motion stopped";
        }
        world->RemoveVob(v);
    }
}

TEST_F(PhysicsTest, SlidingBodyWithoutGroundFlies) {
    // The crate's centre starts at 500 + 25 = 525, the height the fall is measured against below.
    RecVob* v = Crate(zVEC3(5000, 500, 5000)); // beside the floor
    v->GetRigidBody()->SetMode(zPHY_RBMODE_SLIDE);
    world->DoFrameActivity();
    EXPECT_EQ(v->GetRigidBody()->GetMode(), zPHY_RBMODE_FLY);
    EXPECT_TRUE(v->GetPhysicsEnabled());
    for (int i = 0; i < 10; ++i)
        world->DoFrameActivity();
    EXPECT_LT(v->GetPositionWorld().y, 525.0f) << "falls";
    EXPECT_LT(v->GetVelocity().y, 0.0f);
}

// The vob is made static first, so the later request to turn physics on is refused and no velocity
// remains.
TEST_F(PhysicsTest, StaticVobsKeepPhysicsOff) {
    RecVob* v = AddBox("V", zVEC3());
    v->SetStaticVob(1);
    v->SetPhysicsEnabled(1);
    EXPECT_FALSE(v->GetPhysicsEnabled());
    EXPECT_EQ(v->GetVelocity(), zVEC3());
}

TEST_F(PhysicsTest, GroundPolygonIsKeptWhileStillBelow) {
    RecVob* v = AddBox("V", zVEC3(0, 100, 0), 10);
    EXPECT_EQ(v->GetGroundPoly(), floor) << "entering the world places the vob";
    v->Move(1, 0, 0);
    EXPECT_EQ(v->GetGroundPoly(), floor);
    // A second floor above the first: the kept polygon is still below the centre, no new trace.
    zCPolygon* upper = AddLevelQuad(zVEC3(-1000, 50, 1000), zVEC3(-1000, 50, -1000), zVEC3(1000, 50, -1000),
                                    zVEC3(1000, 50, 1000));
    v->Move(1, 0, 0);
    EXPECT_EQ(v->GetGroundPoly(), floor);
    // Forgetting the kept polygon forces a new trace from the centre at y = 100, which meets the
    // upper floor at 50 before the one at 0.
    v->groundPoly = nullptr;
    v->Move(1, 0, 0);
    EXPECT_EQ(v->GetGroundPoly(), upper) << "a full trace finds the nearest";
    v->Move(5000, 0, 0);
    EXPECT_EQ(v->GetGroundPoly(), nullptr) << "no ground";
}

TEST_F(PhysicsTest, WaterAboveMarksTheVobButNotACharacter) {
    auto* water = new zCMaterial;
    water->matGroup = zMAT_GROUP_WATER;
    // The water surface faces down so the upward ray meets its front side.
    AddLevelQuad(zVEC3(-1000, 300, -1000), zVEC3(-1000, 300, 1000), zVEC3(1000, 300, 1000),
                 zVEC3(1000, 300, -1000), water);
    water->Release();
    RecVob* v = AddBox("V", zVEC3(0, 100, 0), 10);
    v->Move(1, 0, 0);
    EXPECT_TRUE(v->IsInWater());
    // Lifts the centre from 100 to 600, past the surface at 300, so the upward ray finds no water.
    v->Move(0, 500, 0);
    EXPECT_FALSE(v->IsInWater()) << "above the surface";

    // Differs from a plain test vob only in its reported class, which shows that the class
    // decides. AddBox cannot make one, so it is placed and registered by hand below.
    class Character : public RecVob {
    public:
        using RecVob::RecVob;
        zTVobCharClass GetCharacterClass() override { return zVOB_CHAR_CLASS_NPC; }
    };
    auto* npc = new Character(&events, "NPC");
    npc->SetPositionWorld(zVEC3(0, 100, 0));
    world->AddVob(npc);
    vobs.push_back(npc);
    npc->Move(1, 0, 0);
    EXPECT_FALSE(npc->IsInWater()) << "characters keep their own water state";
}

TEST_F(PhysicsTest, AVobStandingStillSeesWhatChangedAroundIt) {
    RecVob* v = AddBox("V", zVEC3(0, 100, 0), 10);
    // A move by zero still refreshes ground and water. The later checks rely on that, as the vob
    // does not leave its place in this test.
    v->Move(0, 0, 0);
    EXPECT_EQ(v->GetGroundPoly(), floor);
    EXPECT_FALSE(v->IsInWater());
    // A water surface laid above the vob where it stands: the level changed.
    auto* water = new zCMaterial;
    water->matGroup = zMAT_GROUP_WATER;
    AddLevelQuad(zVEC3(-1000, 300, -1000), zVEC3(-1000, 300, 1000), zVEC3(1000, 300, 1000),
                 zVEC3(1000, 300, -1000), water);
    v->Move(0, 0, 0);
    EXPECT_TRUE(v->IsInWater());
    // The materials change, the polygons stay: the surface is no water any more, the floor is.
    water->matGroup = zMAT_GROUP_UNDEF;
    water->Release();
    auto* pool = new zCMaterial;
    pool->matGroup = zMAT_GROUP_WATER;
    floor->SetMaterial(pool);
    pool->Release();
    v->Move(0, 0, 0);
    EXPECT_FALSE(v->IsInWater());
    EXPECT_EQ(v->GetGroundPoly(), nullptr) << "water is no ground";
}

} // namespace

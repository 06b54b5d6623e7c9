// The camera following a scripted hero through a fixture level with a wall, a low ceiling and a
// pool, frame by frame through the camera AI's own step with the links the game installs: the
// order of the stages, the ordinary camera behind the walking hero and kept off the wall, its
// swing round him where the place behind him is walled off or taken by a creature, the looking
// and first-person cameras, and the under-water look while the camera is below the surface.
#include "tests/engine/camera/camlevel_support.h"

#include <string>
#include <vector>

using namespace camfollow;

namespace {

class Level : public CamLevel {
protected:
    zVEC3 At() const { return camVob->GetTrafoObjToWorld().GetAtVector(); }
    void ExpectUpright(const char* where) const {
        EXPECT_GT(camVob->GetTrafoObjToWorld().GetUpVector().y, 0) << where;
        EXPECT_TRUE(camVob->GetTrafoObjToWorld().IsUpper3x3Orthonormal()) << where;
    }
};

// The stages of each frame as they name themselves.
struct StageLog {
    static inline std::vector<std::string> calls;
    static void Install() {
        zTAICameraLinks l = zCAICamera::S_GetLinks();
        l.traceStage = [](const char* stage) { calls.push_back(stage); };
        zCAICamera::S_SetLinks(l);
    }
};

TEST_F(Level, EachFrameRunsTheStagesInOrderWithTheModesBehaviour) {
    StageLog::Install();
    struct Case {
        const char* mode;
        const char* behaviour;
    };
    for (const Case& c : {Case{"CAMMODNORMAL", "normal"}, Case{"CAMMODLOOK", "look"},
                          Case{"CAMMODFIRSTPERSON", "first"}, Case{"CAMMODSWIM", "normal"}}) {
        ai->SetMode(c.mode, zCArray<zCVob*>());
        StageLog::calls.clear();
        Frame();
        EXPECT_EQ(StageLog::calls, (std::vector<std::string>{"keys", "water", "ring:cam", "ring:target",
                                                             "special", "keys", c.behaviour, "fade"}))
            << c.mode;
    }
}

TEST_F(Level, TheOrdinaryCameraFollowsBehindTheWalkingHeroAndSettlesAtItsFirstPosition) {
    for (int frame = 0; frame < 60; ++frame) {
        Walk(200, 0.025f);
        if (frame < 20) continue;
        const zVEC3 h = hero->GetPositionWorld(), c = Cam();
        const float range = (c - tracker->playerPos).Length();
        EXPECT_NEAR(c.x, h.x, 1) << frame;
        EXPECT_LT(c.z, h.z - 200) << frame;
        EXPECT_GT(c.y, h.y) << frame;
        EXPECT_GT(range, 140) << frame;
        EXPECT_LT(range, 450) << frame;
        EXPECT_GT(LooksAt(tracker->playerPos), 0.9f) << frame;
        ExpectUpright("walking");
    }
    // standing still the camera comes to rest at the mode's first position, 3 m behind and 20
    // degrees up
    Stand(4);
    EXPECT_LT((Cam() - ai->GetCamSysFirstPos()).Length(), 5);
    EXPECT_NEAR((Cam() - tracker->playerPos).Length(), 300, 10);
    EXPECT_NEAR(tracker->GetElevation(), 20, 2);
    // a quarter turn: the camera swings round behind the hero again
    Place(hero->GetPositionWorld(), 90);
    Stand(4);
    EXPECT_LT(Cam().x, hero->GetPositionWorld().x - 200);
    EXPECT_GT(LooksAt(tracker->playerPos), 0.9f);
    ExpectUpright("turned");
}

// A body the camera's rays cannot meet through its visual, as a soft-skinned character's.
class SkinnedBody : public worldtest::tstBoxVisual {
public:
    int CanTraceRay() override { return 1; }
    int TraceRay(const zVEC3&, const zVEC3&, int, zTTraceRayReport&) override { return 0; }
};

class TightSpot : public Level {
protected:
    void SetUp() override {
        Level::SetUp();
        world->compiled = 1; // the camera sphere keeps off the walls, as in a compiled level
    }
    void TearDown() override {
        for (SkinnedBody* b : bodies)
            b->Release();
        Level::TearDown();
    }
    // A creature standing at p with the half extents of its box.
    zCVob* Creature(const zVEC3& p, const zVEC3& half) {
        zCVob* v = Character("CREATURE", p, 1, zVOB_CHAR_CLASS_NPC);
        auto* body = new SkinnedBody;
        body->box.mins = -half;
        body->box.maxs = half;
        bodies.push_back(body);
        v->SetVisual(body);
        v->SetBBox3DLocal(body->box);
        v->SetPositionWorld(p);
        v->SetCollDetDyn(1);
        return v;
    }
    static bool Inside(const zTBBox3D& b, const zVEC3& p, float grow) {
        return p.x > b.mins.x - grow && p.x < b.maxs.x + grow && p.y > b.mins.y - grow &&
               p.y < b.maxs.y + grow && p.z > b.mins.z - grow && p.z < b.maxs.z + grow;
    }
    // Whether the segment from the camera to the focus point crosses a level polygon or a box
    // (not one that holds the focus point: nothing sees past that).
    bool FocusHidden(const std::vector<zCVob*>& blockers) {
        const zVEC3 c = Cam(), f = tracker->playerPos;
        if (world->TraceRayFirstHit(c, f - c, hero, zRAYFLAG_NO_VOBS)) return true;
        for (zCVob* v : blockers) {
            if (Inside(v->GetBBox3DWorld(), f, 0)) continue;
            zVEC3 hit;
            if (v->GetBBox3DWorld().TraceRay(c, f - c, hit) || Inside(v->GetBBox3DWorld(), c, 0)) return true;
        }
        return false;
    }
    std::vector<SkinnedBody*> bodies;
};

// Where the mode's place behind the hero is walled off, taken by a creature or in a corner, or a
// creature stands over him, the camera comes to rest where it sees the hero whole from outside
// every body: never in his head or middle, never inside the creature, never looking away over his
// shoulder.
TEST_F(TightSpot, TheCameraSwingsRoundTheHeroToAPlaceThatSeesHim) {
    struct Case {
        const char* what;
        zVEC3 at;
        float yaw;
        zVEC3 creature, half; // no creature with a zero half
        bool corner;          // a second wall across z = -600 beside the first
    };
    const zVEC3 none(0, 0, 0);
    const Case cases[] = {
        {"back to the wall in the open", zVEC3(kWallX - 45, kStandY, -1000), -90, none, none, false},
        {"back to the wall under the ceiling", zVEC3(kWallX - 60, kStandY, 0), -90, none, none, false},
        {"a creature between camera and hero", zVEC3(0, kStandY, -1000), 0, zVEC3(0, 70, -1180),
         zVEC3(60, 70, 80), false},
        {"backed into a creature", zVEC3(0, kStandY, -1000), 0, zVEC3(0, 70, -1130), zVEC3(60, 70, 70),
         false},
        // knocked down, the creature over him: its box holds his focus point
        {"a creature standing over him", zVEC3(0, kStandY, -1000), 0, zVEC3(0, 70, -1020), zVEC3(60, 70, 80),
         false},
        // last: its wall stays
        {"backed into a corner", zVEC3(kWallX - 45, kStandY, -645), -135, none, none, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.corner) WallZ(-600, -1500, kWallX, -800, 800);
        std::vector<zCVob*> blockers;
        if (c.half.x > 0) blockers.push_back(Creature(c.creature, c.half));
        Place(c.at, c.yaw);
        tracker->ReceiveMsg(zCAMMSG_RESET);
        for (int frame = 0; frame < 160; ++frame) {
            Frame();
            EXPECT_LT(Cam().x, kWallX) << frame;
            if (c.corner) {
                EXPECT_LT(Cam().z, -600) << frame;
            }
            ExpectUpright(c.what);
        }
        const float range = (Cam() - tracker->playerPos).Length();
        EXPECT_GT(range, 80) << "too close to the hero";
        EXPECT_FALSE(Inside(hero->GetBBox3DWorld(), Cam(), 0)) << "inside the hero";
        for (zCVob* v : blockers)
            EXPECT_FALSE(Inside(v->GetBBox3DWorld(), Cam(), 10)) << "inside the creature";
        EXPECT_FALSE(FocusHidden(blockers)) << "the hero hidden";
        EXPECT_GT(LooksAt(tracker->playerPos), 0.95f) << "looking away";
        EXPECT_EQ(hero->visualAlpha, 1) << "the hero faded out";
        EXPECT_LT(Cam().y, c.at.z == 0 ? kCeilingY : 800.0f);
        for (zCVob* v : blockers)
            world->RemoveVob(v);
    }
}

TEST_F(Level, AwayFromTheWallTheCameraBacksOffBehindTheHeroAgain) {
    Place(zVEC3(kWallX - 60, kStandY, 0), -90);
    Stand(3);
    // out in the open the camera backs off behind him and the hero is whole
    Walk(200, 3);
    EXPECT_GT((Cam() - tracker->playerPos).Length(), 250);
    EXPECT_LT(std::fabs(tracker->GetAzimuth()), 10);
    EXPECT_EQ(hero->visualAlpha, 1);
    EXPECT_EQ(hero->useVisualAlpha, 0);
}

TEST_F(Level, TheLookingCamOrbitsWithTheKeysThenLooksFromTheHead) {
    Stand(2);
    ai->SetMode("CAMMODLOOK", zCArray<zCVob*>());
    // from behind: the camera keeps its distance and "left" swings it round to the hero's right
    steer.logical = {kLeft};
    Stand(1.5f);
    EXPECT_EQ(ai->camSys.bestAzimuth, 90);
    EXPECT_EQ(ai->lookFirstPerson, 0);
    EXPECT_GT(Cam().x, hero->GetPositionWorld().x + 150);
    EXPECT_GT(LooksAt(tracker->playerPos), 0.9f);
    ExpectUpright("look orbit");
    // the look key takes the view into the head, where it stays
    steer.logical = {kLookFP};
    Frame();
    steer.logical.clear();
    EXPECT_EQ(ai->lookFirstPerson, 1);
    Stand(2);
    EXPECT_LT((Cam() - tracker->headPos).Length(), 10);
    // in the head view "left" turns the view the other way round, to the hero's left
    steer.logical = {kLeft};
    Stand(1);
    steer.logical.clear();
    EXPECT_FLOAT_EQ(ai->camSys.bestAzimuth, -95);
    EXPECT_LT(At().x, -0.5f);
    EXPECT_LT((Cam() - tracker->headPos).Length(), 10);
    ExpectUpright("look left");
    // the head view lasts until the mode changes
    ai->SetMode("CAMMODNORMAL", zCArray<zCVob*>());
    EXPECT_EQ(ai->lookFirstPerson, 0);
    Stand(3);
    EXPECT_GT((Cam() - tracker->playerPos).Length(), 250);
}

TEST_F(Level, TheFirstPersonEyeSitsAboveTheHeadAndLeadsItWhileWalking) {
    ai->SetMode("CAMMODFIRSTPERSON", zCArray<zCVob*>());
    Stand(1.5f);
    EXPECT_LT((Cam() - (tracker->headPos + zVEC3(0, 10, 0))).Length(), 2);
    EXPECT_GT(At() * HeroAt(), 0.99f);
    ExpectUpright("first person");
    steer.logical = {kUp};
    Walk(100, 1);
    const float ahead = (Cam() - tracker->headPos) * HeroAt();
    EXPECT_GT(ahead, 10);
    EXPECT_LT(ahead, 30);
    // the hero has no model: nothing fades it in this mode
    EXPECT_EQ(hero->visualAlpha, 1);
    EXPECT_EQ(hero->useVisualAlpha, 0);
}

TEST_F(Level, TheUnderWaterLookIsOnExactlyWhileTheCameraIsBelowTheSurface) {
    Place(zVEC3(0, kStandY, 1200), 0);
    Walk(200, 2);
    ASSERT_GT(Cam().z, kPoolZ) << "the camera follows into the pool's area";
    ai->SetMode("CAMMODDIVE", zCArray<zCVob*>());
    body->waterLevel = 2;
    int below = 0;
    const auto check = [&](const char* phase) {
        if (std::fabs(Cam().y - kWaterY) < 15) return; // within a frame's travel of the surface
        const int under = Cam().y < kWaterY ? 1 : 0;
        below += under;
        EXPECT_EQ(ai->underWater, under) << phase << " at y " << Cam().y;
        EXPECT_EQ(sky.switches.back(), under) << phase;
    };
    for (int i = 0; i < 80; ++i) {
        Place(hero->GetPositionWorld() + zVEC3(0, -5, 2), 0);
        Frame();
        check("down");
    }
    EXPECT_GT(below, 20);
    // up again and out of the water
    ai->SetMode("CAMMODSWIM", zCArray<zCVob*>());
    for (int i = 0; i < 120; ++i) {
        Place(hero->GetPositionWorld() + zVEC3(0, hero->GetPositionWorld().y < kWaterY + 40 ? 5.0f : 0.0f, 2),
              0);
        if (hero->GetPositionWorld().y > kWaterY) body->waterLevel = 0;
        Frame();
        check("up");
    }
    EXPECT_EQ(ai->underWater, 0);
    EXPECT_GT(Cam().y, kWaterY);
}

} // namespace

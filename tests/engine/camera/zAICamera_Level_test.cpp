// The camera following a scripted hero through a fixture level with a wall, a low ceiling and a
// pool, frame by frame through the camera AI's own step with the links the game installs: the
// order of the stages, the ordinary camera behind the walking hero and kept off the wall, the
// fading of the hero when the camera is pressed against it, the looking and first-person
// cameras, and the under-water look while the camera is below the surface.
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

// The standard links wrapped to record the stages of each frame.
struct StageLog {
    static inline std::vector<std::string> calls;
    static inline zTAICameraLinks real;
    static void Install() {
        real = zCAICamera::S_GetLinks();
        zTAICameraLinks l = real;
        l.checkKeys = [](zCAICamera* a) { calls.push_back("keys"), real.checkKeys(a); };
        l.checkUnderWaterFX = [](zCAICamera* a) { calls.push_back("water"), real.checkUnderWaterFX(a); };
        l.aiNormal = [](zCAICamera* a) { calls.push_back("normal"), real.aiNormal(a); };
        l.aiLookingCam = [](zCAICamera* a) { calls.push_back("look"), real.aiLookingCam(a); };
        l.aiFirstPerson = [](zCAICamera* a) { calls.push_back("first"), real.aiFirstPerson(a); };
        l.playerFading = [](zCAICamera* a) { calls.push_back("fade"), real.playerFading(a); };
        l.updateWayPoint = [](zCMovementTracker* t, int w) {
            calls.push_back(w == zWAYPOINT_CAM ? "ring:cam" : "ring:target"), real.updateWayPoint(t, w);
        };
        l.checkSpecialMoves = [](zCMovementTracker* t) {
            calls.push_back("special"), real.checkSpecialMoves(t);
        };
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

TEST_F(Level, AgainstTheWallUnderTheCeilingTheCameraStaysOnTheHerosSideAndFadesIt) {
    // back to the wall, under the low ceiling: the ideal place lies behind the wall
    Place(zVEC3(kWallX - 60, kStandY, 0), -90);
    for (int frame = 0; frame < 80; ++frame) {
        Frame();
        EXPECT_LT(Cam().x, kWallX) << frame;
        EXPECT_LT(Cam().y, kCeilingY) << frame;
        ExpectUpright("wall");
    }
    // pressed against the hero's head the hero is faded out
    EXPECT_LT((Cam() - tracker->headPos).Length(), 40);
    EXPECT_LT(hero->visualAlpha, 0.2f);
    EXPECT_EQ(hero->useVisualAlpha, 1);
    // out in the open the camera backs off and the hero is whole again
    Walk(200, 3);
    EXPECT_GT((Cam() - tracker->playerPos).Length(), 200);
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

// Ledges in front of a character (walls with tops of several shapes, faced at several angles),
// the ledge cache, hanging at a ledge, and the free-space checks against walls, slopes, beams,
// water and chasms.
#include "tests/engine/model/zAIPlayer_support.h"

#include <functional>

using namespace aitest;

namespace {

// Builds small levels out of quads, stands a character in them and asks the movement controller
// which ledge it finds, where it would hang and whether there is room to move. The table-driven
// tests rebuild the fixture for a row, lay the level, add the character, run a frame and then
// query; the level has to be in place before that frame. Found ledges live in a cache shared by
// the controllers, so detection, the ledge getters and the alignment to a ledge work on the same
// entry.
class AIPlayerLedgeTest : public AIPlayerWorld {
public:
    // The character at the origin on a floor, facing +z turned by yaw degrees, one frame done.
    zCVob* Stander(float yaw = 0) {
        AddFloor(-300, -300, 300, 60, 0);
        zCVob* v = Character(0, 0, 0);
        if (yaw != 0) v->RotateWorldY(yaw);
        Frame(v);
        return v;
    }
};

TEST_F(AIPlayerLedgeTest, LedgeCases) {
    using Build = std::function<void(AIPlayerLedgeTest&)>;
    // A row with found = 0 leaves edgeY and maxMove unread, so its zeros there mean nothing.
    const struct {
        const char* what;
        Build level;
        float yaw;
        int jump;
        int found;
        float edgeY;   // of the ledge point
        // In these rows it is the free depth of the top less 10 (25 gives 15, 15 gives 5), and 20
        // where the top runs on.
        float maxMove; // maxMoveForward
    } cases[] = {
        {"a wall 150 high with a flat top", [](AIPlayerLedgeTest& t) { t.Block(60, 150); }, 0, 1, 1, 150, 20},
        {"an obstacle 25 beyond the edge",
         [](AIPlayerLedgeTest& t) {
             t.Block(60, 150, 85);
             t.Block(85, 400);
             // a low ceiling over the character keeps the scan below the obstacle's top
             t.AddQuad(zVEC3(-300, 190, -300), zVEC3(300, 190, -300), zVEC3(300, 190, 30),
                       zVEC3(-300, 190, 30), zVEC3(0, -1, 0));
         },
         0, 1, 1, 150, 15},
        {"a top free for 15 only is still found alone",
         [](AIPlayerLedgeTest& t) {
             t.Block(60, 150, 75);
             t.Block(75, 400);
             t.AddQuad(zVEC3(-300, 190, -300), zVEC3(300, 190, -300), zVEC3(300, 190, 30),
                       zVEC3(-300, 190, 30), zVEC3(0, -1, 0));
         },
         0, 1, 1, 150, 5},
        {"faced at 50 degrees", [](AIPlayerLedgeTest& t) { t.Block(60, 150); }, 50, 1, 0, 0, 0},
        {"faced at 40 degrees", [](AIPlayerLedgeTest& t) { t.Block(60, 150); }, 40, 1, 1, 150, 20},
        {"a top sloping by 50 degrees",
         [](AIPlayerLedgeTest& t) {
             t.AddQuad(zVEC3(-300, 0, 60), zVEC3(300, 0, 60), zVEC3(300, 150, 60), zVEC3(-300, 150, 60),
                       zVEC3(0, 0, -1));
             t.Ramp(60, 50, 150, 100);
         },
         0, 1, 0, 0, 0},
        {"a wall leaning 50 degrees back",
         [](AIPlayerLedgeTest& t) {
             // The lean is measured from the vertical: tan(50) x 150 = 178.8, so the wall's upper
             // edge lies at z = 238.8, and the level floor must start there to leave no gap.
             const float run = 150 * std::tan(50 * kDeg);
             t.AddQuad(zVEC3(-300, 0, 60), zVEC3(300, 0, 60), zVEC3(300, 150, 60 + run),
                       zVEC3(-300, 150, 60 + run), zVEC3(0, 1, -1));
             t.AddFloor(-300, 60 + run, 300, 400, 150);
         },
         0, 1, 0, 0, 0},
        {"no standing room under an overhang",
         [](AIPlayerLedgeTest& t) {
             t.Block(60, 150);
             // The height left on the top is 200 - 150 = 50, against a character 200 high. The
             // overhang starts at z = 55, 5 in front of the edge.
             t.AddQuad(zVEC3(-300, 200, 55), zVEC3(300, 200, 55), zVEC3(300, 200, 400), zVEC3(-300, 200, 400),
                       zVEC3(0, -1, 0));
         },
         0, 1, 0, 0, 0},
        {"out of reach above the head without jump", [](AIPlayerLedgeTest& t) { t.Block(60, 490); }, 0, 0, 0,
         0, 0},
        {"above the head without jump", [](AIPlayerLedgeTest& t) { t.Block(60, 400); }, 0, 0, 1, 400, 20},
        {"a ceiling 100 above the head ends the range",
         [](AIPlayerLedgeTest& t) {
             // The top at 320 would be within the range without a ceiling (about 472, see
             // ScanRangeWithoutCeiling), so the ceiling at 300 is what rules it out.
             t.Block(60, 320);
             t.AddQuad(zVEC3(-300, 300, -300), zVEC3(300, 300, -300), zVEC3(300, 300, 30),
                       zVEC3(-300, 300, 30), zVEC3(0, -1, 0));
         },
         0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already run SetUp once. Each row starts from a fresh world, because
        // the quads and the controller of the row before would otherwise stay.
        TearDown();
        SetUp();
        c.level(*this);
        zCVob* v = Stander(c.yaw);
        // An entry made by hand is enough for GetFoundLedge to return 1 (see LedgeCacheEntries),
        // so the rows that expect 0 also show that a failed scan removes an older entry.
        ai->CreateLedgeInfo();
        zVEC3 out;
        EXPECT_EQ(ai->DetectClimbUpLedge(out, c.jump), c.found);
        EXPECT_EQ(ai->GetFoundLedge(), c.found);
        if (!c.found) continue;
        const zCAIPlayer::zTLedgeInfo* info = ai->GetLedgeInfo();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(out, info->ledgePoint);
        EXPECT_NEAR(info->ledgePoint.y, c.edgeY, 0.05f);
        EXPECT_NEAR(info->ledgePoint.z, 60, 0.05f);
        // The stored normal points along +z, into the wall, although the face of the block looks
        // toward -z at the character.
        EXPECT_NEAR(info->ledgeNormal.z, 1, 1e-4f);
        EXPECT_NEAR(info->ledgeNormal.y, 0, 1e-4f);
        EXPECT_NEAR(info->ledgeCont.y, 0, 1e-4f);
        EXPECT_NEAR(info->ledgeCont.Length(), 1, 1e-4f);
        // The dot product is the cosine between ledge direction and heading. For a direction
        // straight along +z, a heading 40 degrees off gives 0.766 and passes, while 50 degrees
        // would give 0.643.
        EXPECT_GT(info->ledgeCont * v->GetAtVectorWorld(), 0.7f);
        EXPECT_NEAR(info->maxMoveForward, c.maxMove, 0.05f);
    }
}

// The limit is worked out from the controller's own figures: 60000 / 80 = 750, 750 x 750 / 1962 =
// 286.7, the jump height that ConfigurationFollowsTheModelSize expects, and 95 percent of it is
// 272.4.
TEST_F(AIPlayerLedgeTest, ScanRangeWithoutCeiling) {
    // 0.95 x the jump height above the head; with jump the range starts at the feet
    const float J = 0.95f * 60000.0f * 60000.0f / (80.0f * 80.0f * 1962.0f);
    // The rows lie 5 to either side of the limit at 200 + 272.4 = 472.4: 467.4 is found, 477.4 is
    // not, with or without jump. At 150 the edge is below the head at 200, so jump decides.
    const struct {
        float height;
        int jump, found;
    } cases[] = {
        {200 + J - 5, 0, 1}, {200 + J + 5, 0, 0}, {200 + J - 5, 1, 1},
        {200 + J + 5, 1, 0}, {150, 0, 0},         {150, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        TearDown();
        SetUp();
        Block(60, c.height);
        Stander();
        zVEC3 out;
        EXPECT_EQ(ai->DetectClimbUpLedge(out, c.jump), c.found);
    }
}

TEST_F(AIPlayerLedgeTest, LedgeCacheEntries) {
    Stander();
    auto& cache = zCAIPlayer::S_GetLedgeCache();
    EXPECT_EQ(ai->GetLedgeInfo(), nullptr);
    EXPECT_EQ(ai->GetFoundLedge(), 0) << "asking created nothing";
    ai->CreateLedgeInfo();
    const zCAIPlayer::zTLedgeInfo* info = ai->GetLedgeInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->ledgePoint, zVEC3(0, 0, 0));
    EXPECT_EQ(info->maxMoveForward, 0);

    // A controller without a vob is enough to own an entry. This one is left untouched after its
    // creation, so it ages while the entry of ai is refreshed.
    tstAIPlayer other;
    other.CreateLedgeInfo();
    // The frame counter is static and outlives this test, so it is put back below.
    const int saved = zCCacheBase::s_currentFrame;
    zCCacheBase::s_currentFrame += 100;
    ai->GetLedgeInfo(); // touched now
    zCCacheBase::s_currentFrame += 1;
    // Ages at this purge: 101 frames for the entry of other, 1 frame for that of ai, which was
    // touched at saved + 100.
    cache.PurgeCache();
    EXPECT_EQ(other.GetFoundLedge(), 0) << "untouched for 101 frames";
    EXPECT_EQ(ai->GetFoundLedge(), 1) << "touched 1 frame ago";
    zCCacheBase::s_currentFrame = saved + 100;
    cache.PurgeCache();
    EXPECT_EQ(ai->GetFoundLedge(), 1) << "touched 100 frames ago stays";
    zCCacheBase::s_currentFrame = saved;
    ai->ClearFoundLedge();
    EXPECT_EQ(ai->GetFoundLedge(), 0);
    ai->CreateLedgeInfo();
    ai->Release(); // the destructor takes its entry along
    ai = nullptr;
    EXPECT_EQ(cache.GetNumEntries(), 0u);
}

TEST_F(AIPlayerLedgeTest, AligningToALedge) {
    Block(60, 150);
    zCVob* v = Stander();
    const zVEC3 before = v->GetPositionWorld();
    LogCapture log;
    // nothing found yet: refused, the character is left as it was
    EXPECT_EQ(ai->AlignModelToLedge(zSTRING("S_HANG")), 0);
    EXPECT_EQ(v->GetPositionWorld(), before);
    EXPECT_EQ(v->GetCollDetStat(), 1);

    zVEC3 out;
    ASSERT_EQ(ai->DetectClimbUpLedge(out, 1), 1);
    // the hang pose flies: the collision object leaves the feet off the floor
    Coll(v)->floorCorrection = 0;
    EXPECT_EQ(ai->AlignModelToLedge(zSTRING("S_HANG")), 1);
    EXPECT_EQ(v->GetCollDetStat(), 0);
    EXPECT_EQ(v->GetPhysicsEnabled(), 0);
    // The midpoint of the hands is put on the ledge point, not the vob's origin. It lies 40 above
    // and 30 ahead of the hip, so for the edge at (0, 150, 60) the origin goes from (0, 100, 0) to
    // (0, 110, 30).
    const zVEC3 hands = ai->GetHandPositionWorld();
    EXPECT_NEAR((hands - out).Length(), 0, 0.01f);
    EXPECT_NEAR(v->GetAtVectorWorld().z, 1, 1e-4f);
}

TEST_F(AIPlayerLedgeTest, HandPositionFallsBackWithoutHands) {
    zCVob* s = Stander();
    // midpoint of the two hand nodes, 40 above the hip and 30 ahead
    const zVEC3 expect = s->GetTrafoObjToWorld() * zVEC3(0, 40, 30);
    EXPECT_NEAR((ai->GetHandPositionWorld() - expect).Length(), 0, 1e-3f);
    ai->headNode = nullptr;
    // nodeList follows the order of the Node calls in SetUp, so index 2 is the right hand. It is
    // renamed before the next character is built, whose controller then finds no such node.
    proto->nodeList[2]->nodeName = "BIP01 R HAND GONE";
    ai->Release();
    ai = nullptr;
    zCVob* v = Character(100, 0, 0);
    Frame(v);
    EXPECT_EQ(ai->GetHandPositionWorld(), ai->position);
}

TEST_F(AIPlayerLedgeTest, SpaceChecks) {
    using Build = std::function<void(AIPlayerLedgeTest&)>;
    const struct {
        const char* what;
        Build level;
        int request; // owner's state for the frame, -1: none
        int noChasmCheck;
        int expect;
    } cases[] = {
        {"open floor", [](AIPlayerLedgeTest& t) { t.AddFloor(-300, -300, 300, 400, 0); }, -1, 0, 1},
        {"a wall at 1.2 x the free space",
         [](AIPlayerLedgeTest& t) {
             t.AddFloor(-300, -300, 300, 400, 0);
             // 60 / 1.2 and 70 / 1.4 both give a free space of 50, so the limit lies between 60
             // and 70 from the character's centre.
             t.Block(60, 300);
         },
         -1, 0, 0},
        {"a wall at 1.4 x the free space",
         [](AIPlayerLedgeTest& t) {
             t.AddFloor(-300, -300, 300, 400, 0);
             t.Block(70, 300);
         },
         -1, 0, 1},
        {"a swimmer is refused by a wall",
         [](AIPlayerLedgeTest& t) {
             t.AddFloor(-300, -300, 300, 400, 0);
             t.Block(60, 300);
         },
         zCAIPlayer::zMOVE_SWIM, 0, 0},
        {"a swimmer passes over a chasm", [](AIPlayerLedgeTest& t) { t.AddFloor(-300, -300, 300, 20, 0); },
         zCAIPlayer::zMOVE_SWIM, 0, 1},
        {"a slope of 60 degrees ahead",
         [](AIPlayerLedgeTest& t) {
             t.AddFloor(-300, -300, 300, 20, 0);
             t.Ramp(20, 60, 0, 200);
         },
         -1, 0, 0},
        {"a slope of 40 degrees ahead",
         [](AIPlayerLedgeTest& t) {
             t.AddFloor(-300, -300, 300, 20, 0);
             t.Ramp(20, 40, 0, 200);
         },
         -1, 0, 1},
        {"a beam 150 above the floor ahead",
         [](AIPlayerLedgeTest& t) {
             t.AddFloor(-300, -300, 300, 400, 0);
             t.AddQuad(zVEC3(-300, 150, 15), zVEC3(300, 150, 15), zVEC3(300, 150, 40), zVEC3(-300, 150, 40),
                       zVEC3(0, -1, 0));
         },
         -1, 0, 0},
        {"a beam ahead, already under a lower ceiling",
         [](AIPlayerLedgeTest& t) {
             t.AddFloor(-300, -300, 300, 400, 0);
             t.AddQuad(zVEC3(-300, 150, 15), zVEC3(300, 150, 15), zVEC3(300, 150, 40), zVEC3(-300, 150, 40),
                       zVEC3(0, -1, 0));
             // This ceiling over the character is lower than the beam, 140 against 150, so moving
             // on does not reduce the headroom and the beam does not block.
             t.AddQuad(zVEC3(-300, 140, -300), zVEC3(300, 140, -300), zVEC3(300, 140, 10),
                       zVEC3(-300, 140, 10), zVEC3(0, -1, 0));
         },
         -1, 0, 1},
        {"a chasm ahead", [](AIPlayerLedgeTest& t) { t.AddFloor(-300, -300, 300, 20, 0); }, -1, 0, 0},
        {"a chasm ahead, not checked", [](AIPlayerLedgeTest& t) { t.AddFloor(-300, -300, 300, 20, 0); }, -1,
         1, 1},
        {"a drop within a step",
         [](AIPlayerLedgeTest& t) {
             t.AddFloor(-300, -300, 300, 20, 0);
             // 60 down is less than the step height of 75, so this is no chasm; the chasm rows
             // have no floor beyond z = 20.
             t.AddFloor(-300, 20, 300, 400, -60);
         },
         -1, 0, 1},
        {"a chasm in shallow water",
         [](AIPlayerLedgeTest& t) {
             t.AddFloor(-300, -300, 300, 20, 0);
             t.WaterSurface(60);
         },
         -1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.level(*this);
        zCVob* v = Character(0, 0, 0);
        Frame(v);
        // Begin and End are called by hand, because the check has to run while the frame is open.
        // The request goes in after Begin, which works out nextState itself.
        ai->Begin(v);
        if (c.request >= 0) ai->nextState = static_cast<std::uint8_t>(c.request);
        EXPECT_EQ(ai->CheckEnoughSpaceMoveForward(c.noChasmCheck), c.expect);
        ai->End();
    }
}

TEST_F(AIPlayerLedgeTest, WaterStopsTheWallRayOnlyWhenWaterIsIgnored) {
    // a water surface standing upright ahead, as a wall of water
    AddFloor(-300, -300, 300, 400, 0);
    zCMaterial* w = Water();
    // At z = 40 the quad is nearer than the wall at 60 that SpaceChecks sees refused, so the first
    // check below passes because of the water material, not the distance.
    AddQuad(zVEC3(-300, 0, 40), zVEC3(300, 0, 40), zVEC3(300, 300, 40), zVEC3(-300, 300, 40), zVEC3(0, 0, -1),
            w);
    zCVob* v = Character(0, 0, 0);
    Frame(v);
    EXPECT_EQ(ai->CheckEnoughSpaceMoveForward(0), 1);
    ai->waterDepthKnee = 999999;
    EXPECT_EQ(ai->CheckEnoughSpaceMoveForward(0), 0);
    // the other directions: nothing behind or beside
    EXPECT_EQ(ai->CheckEnoughSpaceMoveBackward(1), 1);
    EXPECT_EQ(ai->CheckEnoughSpaceMoveLeft(1), 1);
    EXPECT_EQ(ai->CheckEnoughSpaceMoveRight(1), 1);
}

} // namespace

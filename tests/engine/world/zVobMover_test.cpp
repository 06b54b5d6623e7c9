/*
 * Steps movers through a test world by milliseconds and checks their position, state, sounds and
 * the messages they send to a vob named TARGET. Many tests get their mover from MakeMover, which
 * passes it through an archive first, then trigger it and run frames until advanceDir is 0. Sounds
 * gather in sound.calls and messages are drained by Take, so a test empties both before the part
 * it wants to judge. The segment and curve tests skip triggers and place a tstMover at fractional
 * key frames directly. The model test replaces key frames with hooks that report when an animation
 * is playing.
 */
#include "engine/world/zVobMover.h"
#include "tests/engine/world/logic_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace worldtest;

namespace {

// Opens the key-frame steps to the tests.
class tstMover : public zCMover {
public:
    using zCMover::InterpolateKeyframes_KF;
    using zCMover::SetToKeyframe_KF;
};

// Goes through the engine's matrix rotation, so the tests share its sense of rotation instead of
// fixing a sign of their own. The angle is in degrees.
zCQuat RotY(float deg) {
    zMAT4 m = zMAT4::s_identity;
    m.PostRotateY(deg);
    zCQuat q;
    q.Matrix4ToQuat(m);
    return q;
}

class MoverTest : public LogicFixture {
protected:
    // TARGET has to exist before a mover fires, because MakeMover names it as the trigger target
    // and the tests read its record through Take.
    void SetUp() override {
        LogicFixture::SetUp();
        sound.known = {"MOVING"};
        Rec("TARGET");
    }
    // A mover of that behaviour along the positions, read back from a level file (which loads
    // the moving sound and sets it to key frame 0).
    zCMover* MakeMover(int behavior, const std::vector<zVEC3>& keys, const char* name = "DOOR") {
        auto* m = new zCMover;
        m->moverBehavior = behavior;
        m->speedType = zCMover::ST_CONST;
        m->posLerpType = zCMover::PL_LINEAR;
        for (const zVEC3& p : keys)
            m->keyframeList.InsertEnd(zCMover::zTMov_Keyframe{p, zCQuat()});
        // No key frame in these tests lies at (7, 7, 7), so a mover found at its first key after
        // loading was put there by the load and did not just keep its stored position.
        m->SetPositionWorld(zVEC3(7, 7, 7));
        m->SetTriggerTarget("TARGET");
        m->sfxOpenStart = "OPEN_START";
        m->sfxOpenEnd = "OPEN_END";
        m->sfxCloseStart = "CLOSE_START";
        m->sfxCloseEnd = "CLOSE_END";
        m->sfxMoving = "MOVING";
        m->sfxUseLocked = "LOCKED";
        m->sfxUnlock = "UNLOCK";
        // The last argument 0 writes a level file; the save game tests pass 1, which keeps a
        // movement in progress. Only the copy read back enters the world, and the original is
        // released once it is written.
        auto* back = dynamic_cast<zCMover*>(Read(Write(m, zARC_MODE_BINARY, 0)));
        m->Release();
        EXPECT_NE(back, nullptr);
        Add(back, name);
        // Loading and adding can leave entries behind. Emptying both records here lets a test
        // compare whole lists with what its own triggers caused.
        sound.calls.clear();
        Take();
        return back;
    }
    // Frames of 10 ms until the mover stands (at most limit frames); the number of frames run.
    int RunUntilStanding(zCMover* m, int limit = 10000) {
        // A frame runs before the check, so a mover that already stands returns 1, not 0. The
        // limit turns a mover that does not stop into -1, which fails a count comparison instead
        // of hanging the test.
        for (int i = 1; i <= limit; ++i) {
            Run(10);
            if (m->advanceDir == 0) return i;
        }
        return -1;
    }
    LogicRec* hero = nullptr;
};

// One full cycle in numbers: 0.0032 of the segment per ms is 0.032 per 10 ms frame. After 31
// frames the door is at 0.992, and the 32nd would reach 1.024, so it is held at exactly 1 and the
// position can be compared without a tolerance.
TEST_F(MoverTest, ToggleDoorOpensAndClosesWithExactTimingSoundsAndTargets) {
    zCMover* door = MakeMover(zCMover::MB_2STATE_TOGGLE, {zVEC3(0, 0, 0), zVEC3(100, 0, 0)});
    EXPECT_EQ(door->GetPositionWorld(), zVEC3(0, 0, 0)) << "a level file starts the mover at key frame 0";
    EXPECT_EQ(door->GetMoverState(), zCMover::MOVER_STATE_CLOSED);

    door->GetEM()->OnTrigger(nullptr, nullptr);
    EXPECT_EQ(door->GetMoverState(), zCMover::MOVER_STATE_OPENING);
    EXPECT_FLOAT_EQ(door->moveSpeedUnit, 0.0032f) << "0.3 over the approximated 93.75";
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"play:OPEN_START:1", "loop:MOVING:2@DOOR"}));
    sound.calls.clear();
    EXPECT_EQ(RunUntilStanding(door), 32);
    EXPECT_EQ(door->GetMoverState(), zCMover::MOVER_STATE_OPEN);
    EXPECT_EQ(door->GetPositionWorld(), zVEC3(100, 0, 0));
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"stop:42", "play:OPEN_END:1"}));
    EXPECT_EQ(Take(), std::vector<std::string>{"TARGET:trigger:DOOR:DOOR"});
    // A toggle door has nothing to do until the next trigger, so it goes to sleep. The trigger
    // below must therefore also wake it.
    EXPECT_TRUE(door->GetSleeping());

    sound.calls.clear();
    door->GetEM()->OnTrigger(nullptr, nullptr);
    EXPECT_EQ(door->GetMoverState(), zCMover::MOVER_STATE_CLOSING);
    EXPECT_EQ(RunUntilStanding(door), 32);
    EXPECT_EQ(door->GetMoverState(), zCMover::MOVER_STATE_CLOSED);
    EXPECT_EQ(door->GetPositionWorld(), zVEC3(0, 0, 0));
    // The lists are compared in order, and the two directions differ: opening stops the moving
    // loop before the end sound, closing plays the end sound before it stops the loop.
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"play:CLOSE_START:1", "loop:MOVING:2@DOOR",
                                                     "play:CLOSE_END:1", "stop:42"}));
    EXPECT_EQ(Take(), std::vector<std::string>{"TARGET:untrigger:DOOR:DOOR"});
}

// After 160 ms the door is at 160 * 0.0032 = 0.512 of the way, x = 51.2. The reversal keeps that
// place: one frame back leaves 0.48, which takes 15 more frames of 0.032.
TEST_F(MoverTest, TriggerHalfWayReversesTheMovement) {
    zCMover* door = MakeMover(zCMover::MB_2STATE_TOGGLE, {zVEC3(0, 0, 0), zVEC3(100, 0, 0)});
    door->OnTrigger(nullptr, nullptr);
    Run(160);
    const float halfWay = door->GetPositionWorld().x;
    EXPECT_NEAR(halfWay, 51.2f, 0.01f);
    door->OnTrigger(nullptr, nullptr);
    EXPECT_EQ(door->GetMoverState(), zCMover::MOVER_STATE_CLOSING);
    Run(10);
    EXPECT_LT(door->GetPositionWorld().x, halfWay);
    EXPECT_EQ(RunUntilStanding(door), 15);
    EXPECT_EQ(door->GetMoverState(), zCMover::MOVER_STATE_CLOSED);
    // The door did not reach its open end, so TARGET gets no trigger message, only the untrigger
    // for arriving closed.
    EXPECT_EQ(Take(), std::vector<std::string>{"TARGET:untrigger:DOOR:DOOR"});
}

TEST_F(MoverTest, SegmentLengthsAndRotationOnlySegments) {
    auto* m = new tstMover;
    Add(m, "M");
    m->moveSpeed = 0.3f;
    m->keyframeList.InsertEnd({zVEC3(0, 0, 0), zCQuat()});
    m->keyframeList.InsertEnd({zVEC3(30, 40, 0), zCQuat()});
    // No trigger starts this mover, so the direction is set by hand before the key frame is
    // entered, which is when moveSpeedUnit is worked out.
    m->advanceDir = 1;
    m->SetToKeyframe_KF(0);
    // The true length of (30, 40, 0) is 50; the mover's length approximation gives 48.75. The
    // expected speed has to use the approximated value, or the comparison fails.
    EXPECT_FLOAT_EQ(m->moveSpeedUnit, 0.3f / 48.75f);

    // Turning on the spot about one axis: always ten seconds.
    m->keyframeList[0] = {zVEC3(0, 0, 0), RotY(10)};
    m->keyframeList[1] = {zVEC3(0, 0, 0), RotY(80)};
    // Both positions are equal, so there is no length to divide the speed by. Two different speeds
    // give the same 1/10000 per ms, which shows that moveSpeed plays no part in such a segment.
    for (float speed : {0.3f, 2.0f}) {
        m->moveSpeed = speed;
        m->advanceDir = 1;
        m->SetToKeyframe_KF(0);
        EXPECT_FLOAT_EQ(m->moveSpeedUnit, 1.0f / 10000.0f) << speed;
    }
    // A speed of 0 stands instead of dividing by zero.
    m->moveSpeed = 0;
    m->SetToKeyframe_KF(0);
    EXPECT_EQ(m->moveSpeedUnit, 0);
}

// The stay-open time is the mover's default, and the waits place it between 1990 and 2010 ms. The
// second trigger comes 1500 ms after opening, and the door is still open 3490 ms after it first
// stood, so the count began anew.
TEST_F(MoverTest, OpenTimeDoorClosesByItselfAndATriggerRestartsTheOpenTime) {
    zCMover* door = MakeMover(zCMover::MB_2STATE_OPEN_TIME, {zVEC3(0, 0, 0), zVEC3(100, 0, 0)});
    door->OnTrigger(nullptr, nullptr);
    EXPECT_EQ(RunUntilStanding(door), 32);
    EXPECT_EQ(door->GetMoverState(), zCMover::MOVER_STATE_OPEN);
    EXPECT_FALSE(door->GetSleeping()) << "awake to close itself";
    Run(1500);
    door->OnTrigger(nullptr, nullptr);
    Run(1990);
    EXPECT_EQ(door->GetMoverState(), zCMover::MOVER_STATE_OPEN);
    Run(20);
    EXPECT_EQ(door->GetMoverState(), zCMover::MOVER_STATE_CLOSING);
    RunUntilStanding(door);
    EXPECT_EQ(door->GetMoverState(), zCMover::MOVER_STATE_CLOSED);
    EXPECT_TRUE(door->GetSleeping());
}

// Two triggers need two untriggers: the first leaves one trigger outstanding and the door stays
// open, the second brings the count to zero and closes it.
TEST_F(MoverTest, TriggerControlledDoorCountsTriggersAndUntriggers) {
    zCMover* door = MakeMover(zCMover::MB_2STATE_TRIGGER_CTRL, {zVEC3(0, 0, 0), zVEC3(100, 0, 0)});
    door->OnTrigger(nullptr, nullptr);
    door->OnTrigger(nullptr, nullptr);
    RunUntilStanding(door);
    door->OnUntrigger(nullptr, nullptr);
    EXPECT_EQ(door->GetMoverState(), zCMover::MOVER_STATE_OPEN);
    door->OnUntrigger(nullptr, nullptr);
    EXPECT_EQ(door->GetMoverState(), zCMover::MOVER_STATE_CLOSING);
    RunUntilStanding(door);
    EXPECT_EQ(door->GetMoverState(), zCMover::MOVER_STATE_CLOSED);

    // An untrigger while opening turns it back.
    door->OnTrigger(nullptr, nullptr);
    Run(100);
    door->OnUntrigger(nullptr, nullptr);
    EXPECT_EQ(door->GetMoverState(), zCMover::MOVER_STATE_CLOSING);
}

// The second argument of OnTrigger is the vob that is matched against respondToVobName. STICK gets
// the locked sound and no movement; KEY_GATE matches in spite of the different case, clears
// moverLocked and opens the door with the same trigger.
TEST_F(MoverTest, LockedDoorOpensOnlyForItsKey) {
    zCMover* door = MakeMover(zCMover::MB_2STATE_TOGGLE, {zVEC3(0, 0, 0), zVEC3(100, 0, 0)});
    door->moverLocked = 1;
    door->respondToVobName = "Key_Gate"; // typed in another case than the upper-case object name
    LogicRec* other = Rec("STICK");
    LogicRec* key = Rec("KEY_GATE");
    door->OnTrigger(nullptr, other);
    EXPECT_EQ(sound.calls, std::vector<std::string>{"play:LOCKED:1"});
    EXPECT_EQ(door->GetMoverState(), zCMover::MOVER_STATE_CLOSED);
    sound.calls.clear();
    door->OnTrigger(nullptr, key);
    EXPECT_EQ(door->moverLocked, 0);
    EXPECT_EQ(door->GetMoverState(), zCMover::MOVER_STATE_OPENING);
    // Only the first entry is checked, since the opening sounds follow the unlock sound in the
    // same call.
    EXPECT_EQ(sound.calls.front(), "play:UNLOCK:1");

    // Without a key name the first trigger unlocks and opens.
    zCMover* gate = MakeMover(zCMover::MB_2STATE_TOGGLE, {zVEC3(0, 0, 0), zVEC3(100, 0, 0)}, "GATE");
    gate->moverLocked = 1;
    gate->OnTrigger(nullptr, nullptr);
    EXPECT_EQ(gate->moverLocked, 0);
    EXPECT_EQ(gate->GetMoverState(), zCMover::MOVER_STATE_OPENING);
}

// The same touch has two outcomes, decided by whether the door moves. While it moves, the blocker
// takes touchBlockerDamage and the direction stays as it was; once it stands, the touch filter
// lets the touch act as a trigger and no damage is sent.
TEST_F(MoverTest, MovingDoorDamagesItsBlockerInsteadOfReacting) {
    zCMover* door = MakeMover(zCMover::MB_2STATE_TOGGLE, {zVEC3(0, 0, 0), zVEC3(100, 0, 0)});
    door->touchBlockerDamage = 10;
    door->SetFilter(zCTrigger::REACT_TO_ON_TOUCH, true);
    LogicRec* guard = Rec("GUARD", zVOB_CHAR_CLASS_NPC);
    door->OnTrigger(nullptr, nullptr);
    door->GetEM()->OnTouch(guard);
    EXPECT_EQ(Take(), std::vector<std::string>{"GUARD:damage:10:1"});
    EXPECT_EQ(door->GetMoverState(), zCMover::MOVER_STATE_OPENING);
    RunUntilStanding(door);
    // Drops the message sent on arriving open, so that the empty check at the end speaks for the
    // second touch alone.
    Take();
    door->GetEM()->OnTouch(guard); // standing: a touch triggers it
    EXPECT_EQ(door->GetMoverState(), zCMover::MOVER_STATE_CLOSING);
    EXPECT_TRUE(Take().empty());
}

TEST_F(MoverTest, SingleKeyMoverFollowsKeyFrameMessages) {
    zCMover* lift = MakeMover(zCMover::MB_NSTATE_SINGLE_KEYS,
                              {zVEC3(0, 0, 0), zVEC3(0, 100, 0), zVEC3(0, 200, 0), zVEC3(0, 300, 0)});
    auto send = [&](std::uint16_t sub, int key = 0) {
        auto* msg = new zCEventMover(sub);
        msg->gotoFixedKeyframe = key;
        lift->GetEM()->OnMessage(msg, nullptr);
    };
    send(zCEventMover::zEVENT_GOTO_KEY_FIXED_DIRECTLY, 2);
    // If this message were queued or obeyed, the lift would end at key 3 instead of 2.
    send(zCEventMover::zEVENT_GOTO_KEY_NEXT); // ignored while moving
    RunUntilStanding(lift);
    EXPECT_EQ(lift->actKeyframe, 2);
    EXPECT_EQ(lift->GetMoverState(), zCMover::MOVER_STATE_OPEN);

    const struct {
        std::uint16_t sub;
        int key;
        int expected;
    } steps[] = {
        {zCEventMover::zEVENT_GOTO_KEY_NEXT, 0, 3},
        {zCEventMover::zEVENT_GOTO_KEY_NEXT, 0, 0},
        {zCEventMover::zEVENT_GOTO_KEY_PREV, 0, 3},
        {zCEventMover::zEVENT_GOTO_KEY_FIXED_DIRECTLY, 1, 1},
        {zCEventMover::zEVENT_GOTO_KEY_FIXED_DIRECTLY, 99, 3},
    };
    // The steps build on each other, each starting where the last one ended. With keys 0 to 3,
    // next from 3 wraps to 0 and previous from 0 wraps to 3, while the fixed key 99 is limited to
    // the last key, 3.
    for (const auto& s : steps) {
        const int from = lift->actKeyframe;
        send(s.sub, s.key);
        // One segment straight from the key frame to the target.
        Run(10);
        // From key 1 to key 3 the lift passes the height of key 2, yet actKeyframe stays 1 until
        // arrival and nextKeyframe is 3 from the first frame.
        EXPECT_EQ(lift->actKeyframe, from);
        EXPECT_EQ(lift->nextKeyframe, s.expected);
        RunUntilStanding(lift);
        EXPECT_EQ(lift->actKeyframe, s.expected);
        EXPECT_EQ(lift->nextKeyframe, s.expected);
        EXPECT_EQ(lift->GetPositionWorld(), zVEC3(0, 100.0f * s.expected, 0));
        EXPECT_EQ(lift->GetMoverState(), zCMover::MOVER_STATE_OPEN);
    }
    // The reset sends it home; triggers do nothing.
    lift->OnTrigger(nullptr, nullptr);
    EXPECT_EQ(lift->advanceDir, 0);
    lift->GetEM()->OnMessage(new zCEventCommon(zCEventCommon::zEVENT_RESET), nullptr);
    RunUntilStanding(lift);
    EXPECT_EQ(lift->actKeyframe, 0);
    EXPECT_EQ(lift->GetPositionWorld(), zVEC3(0, 0, 0));
}

// Each side of the square is 100 long and takes about 32 frames, so 200 frames cover a full round
// of four sides and more. Keys are noted only when they change, which makes the list the order of
// visits.
TEST_F(MoverTest, LoopRunsThroughAllKeyFramesAndBackToTheFirst) {
    zCMover* wheel = MakeMover(zCMover::MB_NSTATE_LOOP,
                               {zVEC3(0, 0, 0), zVEC3(100, 0, 0), zVEC3(100, 100, 0), zVEC3(0, 100, 0)});
    wheel->OnTrigger(nullptr, nullptr);
    std::vector<int> keys;
    bool sawClosingSegment = false;
    for (int i = 0; i < 200; ++i) {
        Run(10);
        if (keys.empty() || keys.back() != wheel->actKeyframe) keys.push_back(wheel->actKeyframe);
        // The way from the last key back to the first is a segment of its own; without it the
        // wheel would jump from key 3 to key 0.
        if (wheel->actKeyframe == 3 && wheel->nextKeyframe == 0) sawClosingSegment = true;
    }
    ASSERT_GE(keys.size(), 5u);
    EXPECT_EQ(std::vector<int>(keys.begin(), keys.begin() + 5), (std::vector<int>{0, 1, 2, 3, 0}));
    EXPECT_TRUE(sawClosingSegment);
    EXPECT_EQ(wheel->GetMoverState(), zCMover::MOVER_STATE_OPENING) << "a loop never finishes";
    // A running loop does not stop on a second trigger but turns round, seen as a negative
    // direction.
    wheel->OnTrigger(nullptr, nullptr);
    EXPECT_LT(wheel->advanceDir, 0);
}

// The key frames are 100 apart on x, so a fractional key frame f would sit at x = 100 * f if
// nothing were eased. Any difference from that is the work of the speed curve.
TEST_F(MoverTest, SpeedCurvesEaseOnlyTheirSegments) {
    auto* m = new tstMover;
    Add(m, "M");
    for (int i = 0; i < 5; ++i)
        m->keyframeList.InsertEnd({zVEC3(100.0f * i, 0, 0), zCQuat()});
    m->posLerpType = zCMover::PL_LINEAR;
    m->speedType = zCMover::ST_SLOW_START_END;
    m->advanceDir = 1;
    // The whole part of f picks the segment and the fraction is the progress within it. Both calls
    // are needed: the first sets the place, the second moves the vob there.
    auto xAt = [&](float f) {
        m->SetToKeyframe_KF(f);
        m->InterpolateKeyframes_KF();
        return m->GetPositionWorld().x;
    };
    // Half way in time gives 100 * (1 - cos 45°), about 29.3, so the mover lags behind the linear
    // 50. The last segment mirrors this with 300 + 100 * sin 45°, about 370.7, ahead of the linear
    // 350.
    EXPECT_NEAR(xAt(0.5f), 100 * (1 - std::cos(0.5f * 1.5707964f)), 0.5f) << "first segment: slow start";
    EXPECT_NEAR(xAt(1.5f), 150, 1e-3f) << "middle: linear";
    EXPECT_NEAR(xAt(2.5f), 250, 1e-3f);
    EXPECT_NEAR(xAt(3.5f), 300 + 100 * std::sin(0.5f * 1.5707964f), 0.5f) << "last segment: slow end";

    // Two key frames: the one segment is eased at both ends.
    m->keyframeList.DeleteList();
    m->keyframeList.InsertEnd({zVEC3(0, 0, 0), zCQuat()});
    m->keyframeList.InsertEnd({zVEC3(100, 0, 0), zCQuat()});
    // A quarter of the time covers about 14.6 of the 100 units; by symmetry, half the time covers
    // exactly half the way.
    EXPECT_NEAR(xAt(0.25f), 100 * (std::sin(0.25f * 3.14159265f - 1.5707964f) + 1) * 0.5f, 0.5f);
    EXPECT_NEAR(xAt(0.5f), 50, 0.5f);
}

TEST_F(MoverTest, CurvePositionsPassThroughTheKeyFrames) {
    auto* m = new tstMover;
    Add(m, "M");
    const zVEC3 p[4] = {zVEC3(0, 0, 0), zVEC3(100, 0, 0), zVEC3(100, 100, 0), zVEC3(0, 100, 50)};
    for (const zVEC3& v : p)
        m->keyframeList.InsertEnd({v, zCQuat()});
    m->speedType = zCMover::ST_CONST;
    m->posLerpType = zCMover::PL_CURVE;
    m->moverBehavior = zCMover::MB_NSTATE_LOOP;
    m->advanceDir = 1;
    m->SetToKeyframe_KF(1.0f);
    m->InterpolateKeyframes_KF();
    // At a whole key frame the curve terms vanish, so the position is the key itself and is
    // compared exactly.
    EXPECT_EQ(m->GetPositionWorld(), p[1]);
    m->SetToKeyframe_KF(1.5f);
    m->InterpolateKeyframes_KF();
    const float t = 0.5f;
    // The cubic for the segment from p[1] to p[2], shaped by the neighbours p[0] and p[3]. It
    // yields p[1] at t = 0 and p[2] at t = 1. At t = 0.5 it gives (125, 50, -6.25), well off the
    // straight line's (100, 50, 0), so linear interpolation would fail here.
    const zVEC3 expected = p[1] + (p[2] - p[0]) * t + ((p[0] - p[1]) * 2.0f - (p[3] - p[2])) * (t * t) +
                           ((p[3] - p[2]) - (p[0] - p[1])) * (t * t * t);
    EXPECT_NEAR((m->GetPositionWorld() - expected).Length(), 0, 1e-3f);
}

TEST_F(MoverTest, AutoRotateFacesTheDirectionOfTravel) {
    zCMover* cart = MakeMover(zCMover::MB_2STATE_TOGGLE, {zVEC3(0, 0, 0), zVEC3(0, 0, -100)});
    cart->autoRotate = 1;
    cart->OnTrigger(nullptr, nullptr);
    Run(50);
    EXPECT_NEAR(cart->GetAtVectorWorld().z, -1, 1e-4f);
    const zVEC3 at = cart->GetAtVectorWorld();
    // Stops the mover by hand in mid-segment. A frame without travel has no direction to face, and
    // the heading must stay as it was rather than be taken from a zero vector.
    cart->advanceDir = 0;
    cart->moveSpeedUnit = 0;
    Run(10); // no move: the heading stays
    EXPECT_EQ(cart->GetAtVectorWorld(), at);
}

// After 100 ms the door is at 0.32. The remaining 0.68 at 0.032 per frame takes 21.25 frames, so
// it arrives in the 22nd; a restart from the closed end would need 32.
TEST_F(MoverTest, SaveGameOfAMovingDoorContinuesItsMovement) {
    zCMover* door = MakeMover(zCMover::MB_2STATE_TOGGLE, {zVEC3(0, 0, 0), zVEC3(100, 0, 0)});
    door->OnTrigger(nullptr, nullptr);
    Run(100);
    const std::string data = Write(door, zARC_MODE_BINARY, 1);
    // Takes the old door out before its copy goes in, so only one vob named DOOR moves and reports
    // to TARGET.
    world->RemoveVob(door);
    auto* back = dynamic_cast<zCMover*>(Read(data));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetMoverState(), zCMover::MOVER_STATE_OPENING);
    EXPECT_NEAR(back->actKeyframeF, 0.32f, 1e-4f);
    Add(back, "DOOR");
    Take();
    EXPECT_EQ(RunUntilStanding(back), 22);
    EXPECT_EQ(back->GetMoverState(), zCMover::MOVER_STATE_OPEN);
    EXPECT_EQ(Take(), std::vector<std::string>{"TARGET:trigger:DOOR:DOOR"});

    // Stored indices outside the key frames are brought back inside.
    std::string edited = Write(back, zARC_MODE_ASCII, 1);
    // With two key frames the valid indices are 0 and 1, so 40 becomes 1 and -3 becomes 0.
    // Unlimited, they would index outside the key frame list.
    SetEntry(edited, "actKeyframe", "40");
    SetEntry(edited, "nextKeyframe", "-3");
    auto* clamped = dynamic_cast<zCMover*>(Read(edited));
    ASSERT_NE(clamped, nullptr);
    EXPECT_EQ(clamped->actKeyframe, 1);
    EXPECT_EQ(clamped->nextKeyframe, 0);
    clamped->Release();
}

// Covers the three archive modes with the same door. The values are compared for equality without
// a tolerance, so a mode that rounds floats would fail.
TEST_F(MoverTest, ArchiveKeepsTheKeyFramesByteForByte) {
    zCMover* door = MakeMover(zCMover::MB_2STATE_TOGGLE, {zVEC3(1, 2, 3), zVEC3(-4.5f, 5, 6)});
    door->keyframeList[1].quat = RotY(30);
    for (zTArchiveMode mode : {zARC_MODE_ASCII, zARC_MODE_BINARY, zARC_MODE_BINARY_SAFE}) {
        auto* back = dynamic_cast<zCMover*>(Read(Write(door, mode, 0)));
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->keyframeList.GetNum(), 2);
        EXPECT_EQ(back->keyframeList[1].pos, zVEC3(-4.5f, 5, 6));
        EXPECT_EQ(back->keyframeList[1].quat.y, door->keyframeList[1].quat.y);
        EXPECT_EQ(back->sfxMoving, "MOVING");
        back->Release();
    }
    const std::string ascii = Write(door, zARC_MODE_ASCII, 0);
    // 28 bytes per key frame: position then rotation, little-endian floats.
    EXPECT_NE(ascii.find("keyframes=raw:0000803f0000004000004040"), std::string::npos);
}

// A key-frame count beyond the stored block keeps the key frames that are there: a missing one
// would be a zero rotation that shrinks the mover's axes as it travels.
TEST_F(MoverTest, KeyFramesMissingFromTheBlockAreNotMadeUp) {
    zCMover* door = MakeMover(zCMover::MB_2STATE_TOGGLE, {zVEC3(0, 0, 0), zVEC3(100, 0, 0)});
    door->keyframeList[1].quat = RotY(90);
    // Both counts exceed the two stored key frames, one by a single entry and one by far.
    for (const char* count : {"3", "65535"}) {
        SCOPED_TRACE(count);
        std::string edited = Write(door, zARC_MODE_ASCII, 0);
        SetEntry(edited, "numKeyframes", count);
        auto* back = dynamic_cast<zCMover*>(Read(edited));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->keyframeList.GetNum(), 2);
        // The archive text was taken from door above, so it can leave the world now. The copy
        // takes its place and becomes the source for the next count.
        world->RemoveVob(door);
        Add(back, "DOOR");
        back->OnTrigger(nullptr, nullptr);
        // 300 frames are 3 seconds, far more than the 32 frames the way takes. The axes are
        // measured in each frame because a bad rotation shows while it is being interpolated, not
        // just at the ends.
        for (int frame = 0; frame < 300; ++frame) {
            Run(10);
            for (const zVEC3& axis :
                 {back->GetRightVectorWorld(), back->GetUpVectorWorld(), back->GetAtVectorWorld()})
                ASSERT_NEAR(axis.Length(), 1, 1e-3f) << frame;
        }
        door = back;
    }
}

} // namespace

namespace {

// The plate's top is at the lift's origin and the hero's feet are 1 above it. The touch makes the
// hero a child of the lift, so the rise of 100 takes the hero from y = 1 to y = 101.
TEST_F(MoverTest, AutoLinkingMoverCarriesWhatStandsOnIt) {
    zCMover* lift = MakeMover(zCMover::MB_2STATE_TOGGLE, {zVEC3(0, 0, 0), zVEC3(0, 100, 0)}, "LIFT");
    lift->autoLinkEnabled = 1;
    auto* plate = new tstBoxVisual;
    plate->box.mins = zVEC3(-100, -10, -100);
    plate->box.maxs = zVEC3(100, 0, 100);
    lift->SetVisual(plate);
    plate->Release();
    zTBBox3D box;
    LogicRec* hero = Rec("HERO", zVOB_CHAR_CLASS_PC);
    box.mins = zVEC3(-10, 0, -10);
    box.maxs = zVEC3(10, 40, 10);
    hero->SetBBox3DLocal(box);
    hero->SetPositionWorld(zVEC3(20, 1, 0));
    hero->SetCollDetDyn(1);
    EXPECT_TRUE(zCVob::CanAutoLinkWith(hero, lift));
    EXPECT_TRUE(lift->CanThisCollideWith(hero));

    lift->GetEM()->OnTouch(hero);
    EXPECT_EQ(hero->GetParentVob(), lift);
    EXPECT_EQ(zCVob::GetAutoLinkParent(hero), lift);
    EXPECT_EQ(hero->GetPositionWorld(), zVEC3(20, 1, 0)) << "linking keeps the pose";
    // Before the link the two could collide. As parent and child they must not, or the rising lift
    // would be blocked by its own passenger.
    EXPECT_FALSE(lift->CanThisCollideWith(hero)) << "a child vob";
    lift->OnTrigger(nullptr, nullptr);
    RunUntilStanding(lift);
    EXPECT_NEAR(hero->GetPositionWorld().y, 101, 1e-3f);

    // Walking off: unlinked where it stands.
    hero->SetPositionWorld(zVEC3(500, 101, 0));
    EXPECT_EQ(hero->GetParentVob(), nullptr);
    EXPECT_NEAR(hero->GetPositionWorld().x, 500, 1e-3f);
}

} // namespace

namespace {

// A model visual for the mover's model hooks: records the animations started.
std::vector<std::string>* g_anis = nullptr;
// Stands for the model's playback: set when an animation starting with T_ begins, cleared by the
// test to let it run out. The mover stays in its opening or closing state while this is true.
bool g_transitionPlaying = false;

TEST_F(MoverTest, ModelDoorPlaysItsStateAnimations) {
    std::vector<std::string> anis;
    g_anis = &anis;
    zTMoverModelHooks hooks;
    hooks.isModel = [](zCVisual* v) { return v->GetVisualName() == "DOOR.MDS"; };
    hooks.startAni = [](zCVisual*, const zSTRING& name) {
        g_anis->push_back(name.ToStdString());
        g_transitionPlaying = name.ToStdString().rfind("T_", 0) == 0;
    };
    hooks.isAniActive = [](zCVisual*, const zSTRING&) { return g_transitionPlaying; };
    hooks.reverseActiveAnis = [](zCVisual*) { g_anis->push_back("reverse"); };
    // The hooks must be in place before SetVisual, which asks isModel to decide whether the door
    // uses model animations.
    zCMover::S_SetModelHooks(hooks);

    auto* door = Add(new zCMover, "DOOR");
    door->SetTriggerTarget("TARGET");
    auto* model = new tstBoxVisual;
    model->name = "DOOR.MDS";
    door->SetVisual(model);
    model->Release();
    EXPECT_EQ(door->usesModelAnimation, 1);

    door->OnTrigger(nullptr, nullptr);
    Run(50);
    EXPECT_EQ(door->GetMoverState(), zCMover::MOVER_STATE_OPENING);
    // Two turns in a row leave the door opening again, so it ends open once the animation has run
    // out.
    door->OnTrigger(nullptr, nullptr); // turns the playing animation round
    door->OnTrigger(nullptr, nullptr);
    g_transitionPlaying = false; // the animation has run out
    Run(10);
    EXPECT_EQ(door->GetMoverState(), zCMover::MOVER_STATE_OPEN);
    // Turning round asks the model for the transition again (a playing animation goes on) and
    // reverses what plays.
    EXPECT_EQ(anis, (std::vector<std::string>{"S_UNLOCKED", "T_CLOSED_2_OPEN", "T_CLOSED_2_OPEN", "reverse",
                                              "T_CLOSED_2_OPEN", "reverse"}));
    anis.clear();
    door->OnTrigger(nullptr, nullptr);
    EXPECT_EQ(anis, std::vector<std::string>{"T_OPEN_2_CLOSED"});
    g_transitionPlaying = false;
    Run(10);
    EXPECT_EQ(door->GetMoverState(), zCMover::MOVER_STATE_CLOSED);
    // One message per arrival: the two turns on the way sent nothing.
    EXPECT_EQ(Take(), (std::vector<std::string>{"TARGET:trigger:DOOR:DOOR", "TARGET:untrigger:DOOR:DOOR"}));

    // The hooks are shared by all movers and reach a vector that ends with this test, so both are
    // reset before it leaves scope.
    zCMover::S_SetModelHooks(zTMoverModelHooks());
    g_anis = nullptr;
}

} // namespace

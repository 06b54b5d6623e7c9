// The camera's console commands and its debug display: the replies and switches of the four
// commands, the edit console over the mode's record, the marker and dots in the world and the
// state lines at their places on the screen.
#include "tests/engine/camera/aicamera_support.h"

#include "engine/camera/zPathSearch.h"
#include "engine/ui/zConsole.h"

using namespace aicamtest;

namespace {

// Fixture for driving the camera AI through its console entry point, with a hero as target and the
// normal mode set, so that a mode record and a target exist before the first command. The base
// set-up must run first, since it provides the world, the camera vob and the AI used here.
class CameraConsole : public AICamFixture {
protected:
    zCVob* hero = nullptr;
    void SetUp() override {
        AICamFixture::SetUp();
        // Static, so a value left by an earlier test would carry over into this one.
        zCAICamera::showDebug = 0;
        hero = Character("HERO", zVEC3(0, 0, 0));
        ai->SetVob(camVob);
        ai->SetTarget(hero);
        ai->SetMode("CAMMODNORMAL", zCArray<zCVob*>());
    }
    void TearDown() override {
        // The display is switched off through the command itself, while AI and world still exist,
        // so that marker and dots leave the world before the base class tears down. The null check
        // serves the test that gives up its AI.
        if (ai && ai->camDebug) Eval("TOGGLE CAMDEBUG");
        zCAICamera::showDebug = 0;
        AICamFixture::TearDown();
    }
    // As zcon asks it.
    int Eval(const char* line) {
        // Cleared first, so that an unhandled line shows an empty reply and not the one before it.
        reply.Clear();
        return zCAICamera::S_ConsoleEval(zSTRING(line), reply);
    }
    // Counts only dots that stand in this test's world; the entries are null while the display is
    // off, and those count as 0.
    int DotsInWorld() const {
        int n = 0;
        for (zCVob* d : ai->debugDots)
            n += d && d->GetHomeWorld() == world.get() ? 1 : 0;
        return n;
    }
    zSTRING reply;
};

TEST_F(CameraConsole, TheSwitchesReplyAfterTheirNewStateInAnyCase) {
    zCPathSearch* search = zCPathSearch::GetSearch();
    // Known starting states: collision on and averaging over 10 samples, so the first toggle of
    // each switch must report "off".
    search->collisionEnabled = 1;
    tracker->sampleCountTarget = 10;
    // The rows run in order and build on each other: each switch is toggled twice, off and on
    // again, which is why both values are back at their start after the loop. The escape \xE4 is a
    // single-byte a-umlaut; it ends before the "g", which is no hex digit.
    struct Case {
        const char* line;
        int handled;
        const char* reply;
    } const cases[] = {
        {"TOGGLE NOCLIP", 1, "Camera collision disabled"},
        {"toggle noclip", 1, "Camera collision enabled"},
        {"TOGGLE INERTIATARGET", 1, "target tr\xE4gheit aus"},
        {"Toggle InertiaTarget", 1, "target tr\xE4gheit an"},
        {"TOGGLE SOMETHING", 0, ""},
        {"EDIT SOMETHING", 0, ""},
        {"NOCLIP", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Eval(c.line), c.handled);
        EXPECT_EQ(reply, c.reply);
    }
    EXPECT_EQ(search->collisionEnabled, 1);
    EXPECT_EQ(tracker->sampleCountTarget, 10);
}

TEST_F(CameraConsole, InertiaRestartsTheAveragingFromThePlayersPosition) {
    // One sample is the switched-off state, so this toggle switches on. The average is set apart
    // from the position on purpose: had the switch kept the old average, it would still read (0,
    // 0, 0).
    tracker->sampleCountTarget = 1;
    tracker->playerPos = zVEC3(10, 20, 30);
    tracker->playerPosAvg = zVEC3(0, 0, 0);
    EXPECT_EQ(Eval("TOGGLE INERTIATARGET"), 1);
    EXPECT_EQ(tracker->sampleCountTarget, 10);
    EXPECT_EQ(tracker->playerPosAvg, zVEC3(10, 20, 30));
}

TEST_F(CameraConsole, WithoutACameraAINothingIsTaken) {
    ai->Release();
    zCAICamera::GlobalCleanUp();
    // Also keeps TearDown from reading camDebug through a released object.
    ai = nullptr;
    EXPECT_EQ(Eval("TOGGLE NOCLIP"), 0);
    EXPECT_TRUE(reply.IsEmpty());
}

TEST_F(CameraConsole, CamDebugPutsTheMarkerAndEightyDotsIntoTheWorldAndTakesThemOut) {
    EXPECT_EQ(Eval("TOGGLE CAMDEBUG"), 1);
    EXPECT_EQ(reply, "visualizing camera control dots enabled");
    EXPECT_EQ(ai->camDebug, 1);
    EXPECT_EQ(zCAICamera::showDebug, 1);
    ASSERT_NE(ai->targetHelperVob, nullptr);
    EXPECT_EQ(ai->targetHelperVob->GetHomeWorld(), world.get());
    EXPECT_EQ(DotsInWorld(), 80);
    for (zCVob* d : ai->debugDots) {
        EXPECT_EQ(d->traceRayIgnored, 1);
        EXPECT_EQ(d->dontWriteIntoArchive, 1);
        // The OR is 0 only if both the static and the dynamic collision flags are off.
        EXPECT_EQ(d->GetCollDetStat() | d->GetCollDetDyn(), 0);
    }
    // the player shows as a ghost
    EXPECT_EQ(hero->useVisualAlpha, 1);
    EXPECT_FLOAT_EQ(hero->visualAlpha, 0.1f);

    EXPECT_EQ(Eval("TOGGLE CAMDEBUG"), 1);
    EXPECT_EQ(reply, "visualizing camera control dots disabled");
    EXPECT_EQ(ai->camDebug, 0);
    EXPECT_EQ(zCAICamera::showDebug, 0);
    EXPECT_EQ(DotsInWorld(), 0);
    for (zCVob* d : ai->debugDots)
        EXPECT_EQ(d, nullptr);
    // the marker stays for the next switch-on, out of the world
    ASSERT_NE(ai->targetHelperVob, nullptr);
    EXPECT_EQ(ai->targetHelperVob->GetHomeWorld(), nullptr);
    EXPECT_EQ(hero->useVisualAlpha, 0);
    EXPECT_FLOAT_EQ(hero->visualAlpha, 1.0f);

    // without a target the alpha is left alone
    ai->target->Release();
    // The reference is released before the pointer is cleared. The display is left on at the end
    // of this test; TearDown toggles it off.
    ai->target = nullptr;
    EXPECT_EQ(Eval("TOGGLE CAMDEBUG"), 1);
    EXPECT_EQ(DotsInWorld(), 80);
    EXPECT_EQ(hero->useVisualAlpha, 0);
}

TEST_F(CameraConsole, TheFrameMovesTheMarkersOnlyWhileTheDisplayIsOn) {
    tracker->leftShoulderPos = zVEC3(1, 2, 3);
    tracker->rightShoulderPos = zVEC3(4, 5, 6);
    tracker->headPos = zVEC3(7, 8, 9);
    Eval("TOGGLE CAMDEBUG");
    zCAICameraTestAccess::DebugFrame(ai);
    // The first three dots stand for left shoulder, right shoulder and head, in that order.
    EXPECT_EQ(ai->debugDots[0]->GetPositionWorld(), zVEC3(1, 2, 3));
    EXPECT_EQ(ai->debugDots[1]->GetPositionWorld(), zVEC3(4, 5, 6));
    EXPECT_EQ(ai->debugDots[2]->GetPositionWorld(), zVEC3(7, 8, 9));
    // Clears only the static switch; camDebug stays 1, so the dots remain in the world and can
    // show that they no longer move.
    zCAICamera::showDebug = 0;
    tracker->headPos = zVEC3(70, 80, 90);
    zCAICameraTestAccess::DebugFrame(ai);
    EXPECT_EQ(ai->debugDots[2]->GetPositionWorld(), zVEC3(7, 8, 9));
    // Brings the static switch back in line with camDebug before TearDown toggles both.
    zCAICamera::showDebug = 1;
}

TEST_F(CameraConsole, DebugLinesStandAtTheirPlaces) {
    ai->raysCast = 12;
    tracker->playerPos = zVEC3(1.5f, 2, -3);
    tracker->rangeSpeed = 0.25f;
    tracker->camPos = zVEC3(1.5f, 2, 397); // 400 away: beyond the normal mode's range
    const std::vector<zTCamDebugLine> lines = ai->GetDebugLines();
    const struct {
        int y;
        const char* text;
    } expected[] = {
        {2700, "Rays casted:12"},
        {3000, "PlayerPos : 1.5 2 -3\n"},
        {3300, "target velo     : 0.25\n"},
        {4200, "Range To Player : 400\n"},
        {5100, ""},
        {6600, "NPC/focus count:\n0"},
        {6900, "ModeName:CAMMODNORMAL"},
    };
    for (const auto& e : expected) {
        // Without this flag a missing line would pass unnoticed, as the inner comparison would
        // never run.
        bool found = false;
        for (const zTCamDebugLine& l : lines)
            if (l.y == e.y) {
                found = true;
                EXPECT_EQ(l.text, e.text) << e.y;
            }
        EXPECT_TRUE(found) << e.y;
    }
    std::vector<int> ys;
    for (const zTCamDebugLine& l : lines)
        ys.push_back(l.y);
    // Checks the whole set and its order: lines stand 300 apart, with a gap between 3300 and 4200.
    EXPECT_EQ(ys, (std::vector<int>{2700, 3000, 3300, 4200, 4500, 4800, 5100, 5400, 5700, 6000, 6300, 6600, 6900}));
}

TEST_F(CameraConsole, MovementTurnAndRangeTextsFollowTheTrackersBits) {
    const auto lineAt = [&](int y) {
        for (const zTCamDebugLine& l : ai->GetDebugLines())
            if (l.y == y) return l.text.ToStdString();
        return std::string("<none>");
    };
    // Several bits at once show which wins: STILL hides any movement, left hides right,
    // NOT_TURNING hides a turn. Movements that can go together are joined with " | ".
    struct Case {
        int messages;
        const char* movement;
        const char* turn;
    } const cases[] = {
        {zCAMMSG_STILL | zCAMMSG_MOVE_LEFT | zCAMMSG_NOT_TURNING, "TARGET_STAND", "TARGET_ROT_NONE"},
        {zCAMMSG_MOVE_LEFT | zCAMMSG_MOVE_RIGHT | zCAMMSG_TURN_LEFT, "TARGET_MOVED_LEFT", "TARGET_ROTATED_LEFT"},
        {zCAMMSG_MOVE_RIGHT | zCAMMSG_MOVE_BACKWARD | zCAMMSG_MOVE_DOWN | zCAMMSG_TURN_RIGHT,
         "TARGET_MOVED_RIGHT | TARGET_MOVED_BACKWARD | TARGET_MOVED_DOWN", "TARGET_ROTATED_RIGHT"},
        {zCAMMSG_MOVE_FORWARD | zCAMMSG_MOVE_UP | zCAMMSG_NOT_TURNING | zCAMMSG_TURN_LEFT,
         "TARGET_MOVED_FORWARD | TARGET_MOVED_UP", "TARGET_ROT_NONE"},
        {0, "", ""},
    };
    for (const Case& c : cases) {
        tracker->messages = c.messages;
        EXPECT_EQ(lineAt(4500), c.movement) << c.messages;
        EXPECT_EQ(lineAt(4800), c.turn) << c.messages;
    }
    // ranges in metres against the range in centimetres
    ai->camSys.minRange = 1;
    // With 1 and 3 metres the limits lie at 100 and 300: 350 is too far, 50 too near, 200 within.
    ai->camSys.maxRange = 3;
    ai->extentOffset = 0;
    tracker->playerPos = zVEC3(0, 0, 0);
    const struct {
        float range;
        const char* text;
    } ranges[] = {{350, "Player out of maxRange\n"}, {50, "Player out of minRange\n"}, {200, "Player in Range\n"}};
    for (const auto& r : ranges) {
        // The player stands at the origin, so z alone is the distance.
        tracker->camPos = zVEC3(0, 0, r.range);
        EXPECT_EQ(lineAt(6000), r.text) << r.range;
    }
}

TEST_F(CameraConsole, EditCameraEditsTheCurrentModesRecordAndMovesTheFirstPosition) {
    EXPECT_EQ(Eval("edit camera"), 1);
    EXPECT_EQ(zcon.IsVisible(), 0);
    zCConsole* edit = zCConsole::cur_console;
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit, &zcon);
    const zVEC3 before = ai->GetCamSysFirstPos();
    // an edit goes straight into the record and takes effect at once
    edit->Eval("BESTRANGE = 6");
    EXPECT_FLOAT_EQ(ai->camSys.bestRange, 6.0f);
    // Read from the field, not through the getter, so the new position must come from the edit
    // itself.
    const zVEC3 after = ai->camSysFirstPos;
    // 6 metres in the record are 600 units in the world.
    EXPECT_NEAR((after - tracker->playerPos).Length(), 600, 0.5f);
    EXPECT_NE(after, before);
    // the next EDIT CAMERA replaces the console
    EXPECT_EQ(Eval("EDIT CAMERA"), 1);
    EXPECT_NE(zCConsole::cur_console, nullptr);
    // The current console is static too, so its focus is given up before another test runs.
    zCConsole::cur_console->RemoveFocus();
}

} // namespace

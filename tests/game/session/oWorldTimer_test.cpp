// The world clock: carries (also negative), comparisons at and around a minute, day and night
// limits, the sky's day fraction, the time string, and the day change with its calls.

#include "engine/base/zTimer.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/session/oWorld.h"
#include "game/session/oWorldTimer.h"
#include "game/session/life/oRtnManager.h"

#include <gtest/gtest.h>

namespace {

// A time of day is a float counted in ticks, so 10 * H is 10:00.
constexpr float H = oCWorldTimer::TICKS_PER_HOUR;
constexpr float M = oCWorldTimer::TICKS_PER_MIN;

// SetTime takes whole minutes, so the ticks between them are added straight to timeOfDay. Nothing
// wraps here: a negative extra steps back into the minute before.
oCWorldTimer At(int hour, int min, float extra = 0) {
    oCWorldTimer t;
    t.SetTime(hour, min);
    t.timeOfDay += extra;
    return t;
}

} // namespace

TEST(WorldTimer, SetAndGetTimeWrapHoursAndMinutesKeepingTheDay) {
    // Hours and minutes wrap separately, with no carry between them: 25:70 becomes 1:10 and not
    // 2:10, and 24:60 becomes 0:00.
    struct Case {
        int hour, min, wantHour, wantMin;
    } cases[] = {{8, 0, 8, 0}, {25, 70, 1, 10}, {23, 59, 23, 59}, {24, 60, 0, 0}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        oCWorldTimer t;
        t.SetDay(3);
        t.SetTime(c.hour, c.min);
        // No valid time has these values, so the 0:00 case cannot pass by GetTime leaving them
        // untouched.
        int h = -1, m = -1;
        t.GetTime(h, m);
        EXPECT_EQ(h, c.wantHour) << c.hour << ":" << c.min;
        EXPECT_EQ(m, c.wantMin) << c.hour << ":" << c.min;
        EXPECT_EQ(t.GetDay(), 3);
    }
    EXPECT_EQ(At(8, 5).GetTimeString().ToStdString(), "8:05");
    EXPECT_EQ(At(0, 0).GetTimeString().ToStdString(), "0:00");
    EXPECT_EQ(At(17, 30).GetTimeString().ToStdString(), "17:30");
    // the last half millisecond of an hour still reads as its last minute
    EXPECT_EQ(At(8, 59, oCWorldTimer::TICKS_PER_MIN - 0.25f).GetTimeString().ToStdString(), "8:59");
    EXPECT_EQ(At(8, 5, -1).GetTimeString().ToStdString(), "8:04");
}

TEST(WorldTimer, FullTimeCountsDaysAndPassedMinutes) {
    oCWorldTimer t;
    t.SetFullTime(2 * oCWorldTimer::TICKS_PER_DAY + 10 * H);
    EXPECT_EQ(t.GetDay(), 2);
    EXPECT_FLOAT_EQ(t.timeOfDay, 10 * H);
    EXPECT_FLOAT_EQ(t.GetFullTime(), 2 * oCWorldTimer::TICKS_PER_DAY + 10 * H);
    // Passed minutes are cut to whole ones, so the spare tick does not change the result but keeps
    // float rounding from giving 89.
    const float before = t.GetFullTime() - 90 * M - 1;
    EXPECT_EQ(t.GetPassedTime(before), 90);
}

TEST(WorldTimer, AddTimeCarriesMinutesAndWrapsHoursButKeepsNegatives) {
    // Minutes from 60 up carry: 8:45 plus 1:135 has 180 minutes, so 8 + 1 + 3 gives 12:00. The
    // hour then wraps at 24, so 22 + 3 is 1. Below zero neither happens: 10:00 less 30 minutes
    // stays 10 and -30.
    struct Case {
        int hour, min, addH, addM, wantH, wantM;
    } cases[] = {{23, 50, 0, 20, 0, 10},
                 {10, 0, 0, -30, 10, -30},
                 {22, 0, 3, 0, 1, 0},
                 {8, 45, 1, 135, 12, 0},
                 {0, 10, -2, 0, -2, 10}};
    for (const Case& c : cases) {
        int h = c.hour, m = c.min;
        oCWorldTimer::AddTime(h, m, c.addH, c.addM);
        EXPECT_EQ(h, c.wantH) << c.hour << ":" << c.min << " + " << c.addH << ":" << c.addM;
        EXPECT_EQ(m, c.wantM) << c.hour << ":" << c.min << " + " << c.addH << ":" << c.addM;
    }
}

TEST(WorldTimer, LaterComparesAgainstTheLastMillisecondOfTheMinute) {
    // The limit for 8:00 is M - 1 ticks after it. IsLater must be past the limit, IsLaterEqual at
    // least on it, so at 8:00 sharp both give 0 and at M - 1 they differ. For 7:59 the limit is
    // one tick before 8:00.
    struct Case {
        float extra; // beyond 8:00
        int later80, laterEq80, later759;
    } cases[] = {
        {0, 0, 0, 1}, {M - 1.5f, 0, 0, 1}, {M - 1, 0, 1, 1}, {M - 0.5f, 1, 1, 1}, {M + 10, 1, 1, 1},
    };
    for (const Case& c : cases) {
        const oCWorldTimer t = At(8, 0, c.extra);
        EXPECT_EQ(t.IsLater(8, 0), c.later80) << c.extra;
        EXPECT_EQ(t.IsLaterEqual(8, 0), c.laterEq80) << c.extra;
        EXPECT_EQ(t.IsLater(7, 59), c.later759) << c.extra;
    }
}

TEST(WorldTimer, TimeBetweenExcludesTheEndMinuteAndWrapsOverMidnight) {
    // The window closes at the start of the minute before its end: for 8:00 to 9:00, 8:59 sharp is
    // inside and one tick more is outside. A start later than the end runs over midnight. Equal
    // limits leave just the moment itself, 12:00 sharp.
    struct Case {
        int h, m;
        float extra;
        int night, morning, moment;
    } cases[] = {
        // IsTimeBetween(22, 0, 6, 0), (8, 0, 9, 0), (12, 0, 12, 0)
        {22, 0, 0, 1, 0, 0}, {23, 59, 0, 1, 0, 0}, {0, 0, 0, 1, 0, 0},  {5, 59, 0, 1, 0, 0},
        {5, 59, 1, 0, 0, 0}, {6, 0, 0, 0, 0, 0},   {8, 0, 0, 0, 1, 0},  {8, 59, 0, 0, 1, 0},
        {8, 59, 1, 0, 0, 0}, {12, 0, 0, 0, 0, 1},  {12, 0, 1, 0, 0, 0}, {21, 59, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const oCWorldTimer t = At(c.h, c.m, c.extra);
        EXPECT_EQ(t.IsTimeBetween(22, 0, 6, 0), c.night) << c.h << ":" << c.m << "+" << c.extra;
        EXPECT_EQ(t.IsTimeBetween(8, 0, 9, 0), c.morning) << c.h << ":" << c.m << "+" << c.extra;
        EXPECT_EQ(t.IsTimeBetween(12, 0, 12, 0), c.moment) << c.h << ":" << c.m << "+" << c.extra;
    }
}

TEST(WorldTimer, DayAndNightMeetAtTheirLimits) {
    // Day lasts from 6:30 to 18:29 sharp. Half a minute after 18:29 is already night, in line with
    // the closing rule of IsTimeBetween.
    struct Case {
        int h, m;
        float extra;
        int day;
    } cases[] = {{6, 30, 0, 1}, {18, 29, 0, 1}, {18, 29, M / 2, 0}, {18, 30, 0, 0},
                 {6, 29, 0, 0}, {12, 0, 0, 1},  {0, 0, 0, 0}};
    for (const Case& c : cases) {
        const oCWorldTimer t = At(c.h, c.m, c.extra);
        EXPECT_EQ(t.IsDay(), c.day) << c.h << ":" << c.m << "+" << c.extra;
        EXPECT_EQ(t.IsNight(), 1 - c.day) << c.h << ":" << c.m << "+" << c.extra;
    }
}

TEST(WorldTimer, SkyTimeRunsFromNoonWithNoonAtOne) {
    // The fraction counts from the last noon: 18:00 is 6 of 24 hours on, so 0.25. Noon sharp still
    // gives 1, and the drop to just above 0 comes after it.
    struct Case {
        int h, m;
        float want;
    } cases[] = {{0, 0, 0.5f}, {6, 0, 0.75f}, {12, 0, 1.0f}, {18, 0, 0.25f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(At(c.h, c.m).GetSkyTime(), c.want) << c.h << ":" << c.m;
    const float afterNoon = At(12, 0, 6000).GetSkyTime();
    EXPECT_GT(afterNoon, 0.0f);
    EXPECT_LT(afterNoon, 0.01f);
}

namespace {

// Counts the session's refreshes.
struct CountingGame : oCGame {
    int refreshes = 0;
    void RefreshNpcs() override { ++refreshes; }
};

// The clock advances by the global timer's frame time, which these tests set by hand, so the old
// value is put back for later tests.
struct ClockFrame : ::testing::Test {
    float savedFrame = 0;
    void SetUp() override { savedFrame = ztimer.frameTimeFloat; }
    void TearDown() override { ztimer.frameTimeFloat = savedFrame; }
};

} // namespace

TEST_F(ClockFrame, TheDayChangesOnlyPastItsEndAndChecksRoutinesEveryFrame) {
    oCWorldTimer t;
    t.timeOfDay = oCWorldTimer::TICKS_PER_DAY - 10;
    ztimer.frameTimeFloat = 20;
    t.Timer(); // no session: the day still changes
    EXPECT_EQ(t.GetDay(), 1);
    EXPECT_FLOAT_EQ(t.timeOfDay, 10);

    // The clock gets no pointer to this object: creating the game is enough to make it the session
    // whose RefreshNpcs is called.
    CountingGame game;
    t.timeOfDay = oCWorldTimer::TICKS_PER_DAY - 10;
    ztimer.frameTimeFloat = 10;
    t.Timer(); // exactly at the end of the day
    EXPECT_EQ(t.GetDay(), 1);
    EXPECT_EQ(game.refreshes, 0);
    ztimer.frameTimeFloat = 5;
    // A full day exactly was not past the end. Five ticks more are: the day goes from 1 to 2 and
    // the surplus 5 becomes the new time.
    t.Timer();
    EXPECT_EQ(t.GetDay(), 2);
    EXPECT_FLOAT_EQ(t.timeOfDay, 5);
    EXPECT_EQ(game.refreshes, 1);
    t.Timer();
    EXPECT_EQ(game.refreshes, 1);
}

TEST_F(ClockFrame, EveryTickChecksTheDailyRoutines) {
    oCGame game;
    game.WorldInit();
    auto* npc = new oCNpc;
    // a window over the whole day: every check makes it the character's current entry
    auto* entry = new oCRtnEntry(0, 0, 0, 0, 1, "WP", -1);
    entry->SetTime(0, 0, 23, 59);
    rtnMan.Insert(npc, entry);
    ztimer.frameTimeFloat = 5;
    for (int i = 0; i < 3; ++i) {
        // Cleared before each tick, so only a check made in that same tick can set it again.
        npc->state.rtnNow = nullptr;
        game.GetWorldTimer()->Timer();
        EXPECT_EQ(npc->state.rtnNow, entry) << "tick " << i;
    }
    // The routine manager is shared beyond this test, so the routine goes before the character is
    // released.
    rtnMan.RemoveRoutine(npc);
    npc->Release();
}

TEST_F(ClockFrame, RefreshReachesEveryCharacterButThePlayer) {
    oCGame game;
    game.WorldInit();
    auto* world = new oCWorld;
    auto* hero = new oCNpc;
    auto* farmer = new oCNpc;
    world->AddVob(hero);
    // He is listed but not in the tree, so his healing shows that the refresh does not depend on
    // the tree.
    world->InsertVobInWorld(farmer);
    // a refresh heals: both are wounded
    for (oCNpc* n : {hero, farmer}) {
        n->SetAttribute(NPC_ATR_HITPOINTSMAX, 10);
        n->SetAttribute(NPC_ATR_HITPOINTS, 1);
    }
    game.SetWorld(world);
    oCNpc::player = hero;
    game.GetWorldTimer()->timeOfDay = oCWorldTimer::TICKS_PER_DAY;
    ztimer.frameTimeFloat = 1;
    game.GetWorldTimer()->Timer();
    EXPECT_EQ(farmer->GetAttribute(NPC_ATR_HITPOINTS), 10) << "refreshed";
    EXPECT_EQ(hero->GetAttribute(NPC_ATR_HITPOINTS), 1) << "the player is left as he is";
    // The static player pointer would otherwise outlast the hero.
    oCNpc::player = nullptr;
    hero->Release();
    farmer->Release();
}

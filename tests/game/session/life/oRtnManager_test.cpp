// The routine manager: the list's order, the per-frame walk over midnight windows, the day's
// wrap and windows the clock passes over, the routine finds and positions, overlay saves, the
// overlap check, removal under the cursor; the way boxes against a brute-force query.

#include "tests/game/session/life/life_fixture.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zBuffer.h"
#include "engine/base/zRandom.h"

#include <set>

using lifetest::LifeTest;

namespace {

// Order copies the entries' pointers out of the manager's list, so tests compare identity and not
// just equal times.
struct Routines : LifeTest {
    std::vector<const oCRtnEntry*> Order() const {
        std::vector<const oCRtnEntry*> out;
        for (const auto& s : rtnMan.GetList()) out.push_back(s.entry);
        return out;
    }
};

} // namespace

TEST_F(Routines, EntriesStandInStartOrderEqualStartsKeepTheirOrderAndAnOverlayGoesFirst) {
    oCNpc* a = Npc("A");
    oCNpc* b = Npc("B");
    oCRtnEntry* late = Entry(a, 20, 0, 8, 0);
    oCRtnEntry* first = Entry(a, 8, 0, 20, 0);
    oCRtnEntry* second = Entry(b, 8, 0, 12, 0);
    oCRtnEntry* earlyMinute = Entry(b, 7, 59, 8, 0);
    oCRtnEntry* overlay = Entry(b, 8, 0, 9, 0, "WP", 1);
    // 7:59 comes first because minutes count too. Of the three that start at 8:00 the overlay
    // leads although it was added last, and the other two keep the order in which they were added.
    EXPECT_EQ(Order(), (std::vector<const oCRtnEntry*>{earlyMinute, overlay, first, second, late}));
}

TEST_F(Routines, AFrameFiresEveryDueEntryInListOrderAndTheDayWrapsAtMidnight) {
    oCNpc* a = Npc("A");
    oCNpc* b = Npc("B");
    oCRtnEntry* aDay = Entry(a, 8, 0, 22, 0);
    oCRtnEntry* bDay = Entry(b, 8, 0, 22, 0);
    oCRtnEntry* aNight = Entry(a, 22, 0, 8, 0);
    oCRtnEntry* bNight = Entry(b, 22, 0, 8, 0);
    Clock(7, 0);
    // Places the cursor at the first entry whose start is not over, here Aldo-free 8:00;
    // CheckRoutines then walks on from it. Without this the walk would not start from the clock
    // just set.
    rtnMan.UpdateGlobalRoutineEntry();
    rtnMan.CheckRoutines();
    EXPECT_EQ(a->state.rtnNow, nullptr) << "nothing is due before eight";
    // At 12:00, 23:30 and 0:10 no new entry starts, and the current one simply stays. The last
    // step at 8:00 needs the cursor to have wrapped to the front of the list after the night
    // entries.
    const struct {
        int hour, min;
        oCRtnEntry *a, *b;
    } steps[] = {{8, 0, aDay, bDay}, {12, 0, aDay, bDay}, {22, 0, aNight, bNight}, {23, 30, aNight, bNight},
                 {0, 10, aNight, bNight}, {8, 0, aDay, bDay}};
    for (const auto& s : steps) {
        Clock(s.hour, s.min);
        rtnMan.CheckRoutines();
        EXPECT_EQ(a->state.rtnNow, s.a) << s.hour << ":" << s.min;
        EXPECT_EQ(b->state.rtnNow, s.b) << s.hour << ":" << s.min;
    }
    EXPECT_EQ(a->state.rtnBefore, aNight) << "the entry before the current one";
}

TEST_F(Routines, AWindowTheClockPassesOverFiresOnceAndNeverStallsTheEntriesAfterIt) {
    oCNpc* a = Npc("A");
    oCNpc* b = Npc("B");
    // a window of no length holds only the exact first instant of 8:00
    oCRtnEntry* instant = Entry(a, 8, 0, 8, 1);
    oCRtnEntry* after = Entry(b, 9, 0, 10, 0);
    // One minute early, so the cursor waits at the 8:00 entry and has not passed it.
    Clock(7, 59);
    rtnMan.UpdateGlobalRoutineEntry();
    rtnMan.CheckRoutines();
    Clock(8, 0, 100); // the frame lands past the instant
    rtnMan.CheckRoutines();
    EXPECT_EQ(a->state.rtnNow, instant) << "fired once, late";
    // Cleared by hand, so a second firing of the same entry would show.
    a->state.rtnNow = nullptr;
    Clock(8, 30);
    rtnMan.CheckRoutines();
    EXPECT_EQ(a->state.rtnNow, nullptr) << "not again";
    Clock(9, 0, 50);
    rtnMan.CheckRoutines();
    EXPECT_EQ(b->state.rtnNow, after) << "the next entry was not held up";
}

TEST_F(Routines, RemovingTheEntryUnderTheCursorMovesTheCursorOn) {
    oCNpc* a = Npc("A");
    oCNpc* b = Npc("B");
    oCRtnEntry* gone = Entry(a, 10, 0, 11, 0);
    oCRtnEntry* next = Entry(b, 12, 0, 13, 0);
    Clock(9, 0);
    rtnMan.UpdateGlobalRoutineEntry();
    // At 9:00 the 10:00 entry is next, so the removal below hits the cursor itself.
    ASSERT_EQ(rtnMan.GetCursor(), gone);
    rtnMan.RemoveEntry(gone);
    ASSERT_NE(rtnMan.GetCursor(), nullptr);
    EXPECT_EQ(rtnMan.GetCursor(), next);
    // Takes out the last entry. The cursor must become null and not keep pointing at a deleted
    // entry.
    rtnMan.RemoveRoutine(b);
    EXPECT_EQ(rtnMan.GetCursor(), nullptr);
    rtnMan.CheckRoutines(); // an empty list does nothing
    oCRtnEntry *now = nullptr, *before = nullptr;
    // A character without entries gets 0.
    EXPECT_EQ(rtnMan.FindRoutine(a, now, before), 0);
}

TEST_F(Routines, HundredsOfEntriesInAnyOrderStandWhereAWalkFromTheFrontPutsThem) {
    oCNpc* a = Npc("A");
    oCNpc* b = Npc("B");
    // A fixed seed gives the same entries on each run.
    zSRand(11);
    // each put before the first entry it sorts ahead of; few distinct starts, so many are equal
    std::vector<const oCRtnEntry*> model;
    for (int i = 0; i < 400; ++i) {
        // Hours 0 to 24 and four quarter hours make at most 100 different starts for 400 entries,
        // about four to each, so the rule for equal starts is tested often. About a third are
        // overlays.
        const int h = zRand() % 25, m = zRand() % 4 * 15;
        oCRtnEntry* e = Entry(i % 2 ? a : b, h, m, (h + 1) % 24, m, "WP", zRand() % 3 == 0);
        auto at = model.begin();
        while (at != model.end() && oCRtnManager::Sort_Routine(e, const_cast<oCRtnEntry*>(*at)) >= 0) ++at;
        // The walk above passes entries that compare equal, so a new one lands behind them; an
        // overlay compares as less than a normal entry of its start and stops in front.
        model.insert(at, e);
    }
    ASSERT_EQ(Order(), model);
    // taken out one by one and a character's overlays at once, the rest keep their order
    for (std::size_t i = 0; i < model.size(); i += 7) {
        rtnMan.RemoveEntry(const_cast<oCRtnEntry*>(model[i]));
        // The manager has deleted the entry, so the pointer must not be read again. It is nulled
        // and not erased here, which keeps the remaining indices valid for the steps of 7.
        model[i] = nullptr;
    }
    // The nulls go before the next erase, whose test reads through each pointer.
    std::erase(model, nullptr);
    // out of the model first: the manager deletes them
    std::erase_if(model, [&](const oCRtnEntry* e) { return e->npc == b && e->overlay; });
    rtnMan.RemoveOverlay(b);
    EXPECT_EQ(Order(), model);
}

TEST_F(Routines, TheCursorStaysOnItsEntryWhileEntriesComeAndGoAroundIt) {
    oCNpc* a = Npc("A");
    oCNpc* b = Npc("B");
    oCRtnEntry* early = Entry(a, 6, 0, 7, 0);
    oCRtnEntry* due = Entry(b, 10, 0, 11, 0);
    oCRtnEntry* noon = Entry(a, 12, 0, 13, 0);
    Clock(9, 0);
    rtnMan.UpdateGlobalRoutineEntry();
    ASSERT_EQ(rtnMan.GetCursor(), due);
    // Sorts between 6:00 and the cursor's 10:00, so the cursor's position in the list shifts while
    // its entry must not.
    Entry(a, 8, 0, 9, 0);
    EXPECT_EQ(rtnMan.GetCursor(), due) << "an entry put before it";
    oCRtnEntry* overlay = Entry(a, 10, 0, 10, 30, "WP", 1);
    EXPECT_EQ(rtnMan.GetCursor(), due) << "an overlay of its start, put in front of it";
    oCRtnEntry* same = Entry(a, 10, 0, 10, 30);
    EXPECT_EQ(rtnMan.GetCursor(), due) << "an entry of its start, put behind it";
    rtnMan.RemoveEntry(early);
    EXPECT_EQ(rtnMan.GetCursor(), due) << "an entry before it taken out";
    // the walk goes on from there: the overlay before the cursor waits for the next round
    Clock(10, 0);
    // From the cursor on, the walk fires the 10:00 entry of B and then the later-added one of A.
    // It stops at 12:00, which is not due yet, and leaves the cursor there.
    rtnMan.CheckRoutines();
    EXPECT_EQ(b->state.rtnNow, due);
    EXPECT_EQ(a->state.rtnNow, same);
    EXPECT_NE(a->state.rtnNow, overlay);
    EXPECT_EQ(rtnMan.GetCursor(), noon);
    // past the last entry the cursor stays past the end while entries are put in, then starts
    // again at the front
    Clock(12, 30);
    rtnMan.CheckRoutines();
    ASSERT_EQ(rtnMan.GetCursor(), nullptr);
    // This one sorts to the very end, where a cursor past the end could wrongly pick it up; the
    // next one becomes the front.
    Entry(b, 23, 0, 23, 30);
    Entry(b, 1, 0, 2, 0);
    EXPECT_EQ(rtnMan.GetCursor(), nullptr);
    rtnMan.CheckRoutines();
    // The front is now the 1:00 entry. It is not due at 12:30, so the walk starts there and also
    // stops there.
    EXPECT_EQ(rtnMan.GetCursor(), rtnMan.GetList().front().entry);
}

TEST_F(Routines, AnEntryFiresAndTheCursorStandsExactlyAsTheClocksOwnTestsSay) {
    // The windows include ones with equal start and end, one minute long, across midnight, and
    // touching 0:00 from either side.
    const struct {
        int h1, m1, h2, m2;
    } windows[] = {{8, 0, 8, 0},   {8, 0, 8, 1},   {8, 0, 20, 30}, {22, 0, 6, 0},
                   {0, 0, 0, 0},   {23, 59, 0, 0}, {12, 7, 12, 8}, {0, 0, 23, 59}};
    // around each window's start, its end minute and the minute before, to a fraction of a tick
    const float offsets[] = {-1.0f, -0.25f, 0.0f, 0.25f, 1.0f, 4166.0f};
    oCWorldTimer* clock = game->GetWorldTimer();
    for (const auto& w : windows) {
        oCNpc* n = Npc("N");
        oCRtnEntry* e = Entry(n, w.h1, w.m1, w.h2, w.m2);
        for (const auto& [h, m] : {std::pair{w.h1, w.m1}, std::pair{w.h2, w.m2}, std::pair{w.h2, w.m2 - 1}})
            for (float d : offsets) {
                Clock(h, m);
                clock->timeOfDay += d;
                // A negative offset from 0:00 falls before the day begins, which is no time of
                // day, so it is left out.
                if (clock->timeOfDay < 0) continue;
                // The expected answer comes from the clock's own test, so the manager's comparison
                // has to agree with it at each boundary.
                const bool holds = clock->IsTimeBetween(w.h1, w.m1, w.h2, w.m2) != 0;
                // The clock jumps back and forth between rounds. Setting the cursor anew keeps an
                // entry from firing late merely because an earlier round left it behind.
                rtnMan.UpdateGlobalRoutineEntry(); // no window passed over since
                // Cleared, so that finding the entry afterwards means it fired in this round.
                n->state.rtnNow = nullptr;
                rtnMan.CheckRoutines();
                EXPECT_EQ(n->state.rtnNow == e, holds)
                    << w.h1 << ":" << w.m1 << "-" << w.h2 << ":" << w.m2 << " at " << clock->timeOfDay;
            }
        // Each window is tested with the list to itself.
        rtnMan.RemoveRoutine(n);
    }
    // the cursor: the first entry whose start minute is not over
    oCNpc* n = Npc("N");
    // Now all windows stand in the list together, since the cursor has to choose among them.
    for (const auto& w : windows) Entry(n, w.h1, w.m1, w.h2, w.m2);
    // Steps of 7 minutes share no factor with 60, so over the day the clock meets many different
    // minutes of the hour and not just round ones.
    for (int minute = 0; minute < 24 * 60; minute += 7)
        for (float d : offsets) {
            Clock(minute / 60, minute % 60);
            clock->timeOfDay += d;
            if (clock->timeOfDay < 0) continue;
            // The answer if all starts are over: the cursor wraps to the front for the next day.
            // The list is sorted, so otherwise the first entry not yet over is the right one.
            const oCRtnEntry* expected = rtnMan.GetList().front().entry;
            for (const auto& s : rtnMan.GetList())
                if (!clock->IsLater(s.entry->hour1, s.entry->min1)) {
                    expected = s.entry;
                    break;
                }
            rtnMan.UpdateGlobalRoutineEntry();
            EXPECT_EQ(rtnMan.GetCursor(), expected) << clock->timeOfDay;
        }
}

TEST_F(Routines, FindRoutineGivesTheActiveEntryAndTheOneBefore) {
    oCNpc* a = Npc("A");
    oCRtnEntry* morning = Entry(a, 6, 0, 12, 0);
    oCRtnEntry* noon = Entry(a, 12, 0, 18, 0);
    oCRtnEntry* night = Entry(a, 18, 0, 6, 0);
    // The second entry is not always the one that ran last: at 7:00 the morning comes with noon,
    // not with the night that ended at 6:00. At 20:00 and at 3:00 the night window gives the same
    // pair on both sides of midnight.
    const struct {
        int hour;
        oCRtnEntry *now, *before;
    } rows[] = {{7, morning, noon}, {13, noon, morning}, {20, night, noon}, {3, night, noon}};
    for (const auto& r : rows) {
        Clock(r.hour, 0);
        oCRtnEntry *now = nullptr, *before = nullptr;
        EXPECT_EQ(rtnMan.FindRoutine(a, now, before), 1);
        EXPECT_EQ(now, r.now) << r.hour;
        EXPECT_EQ(before, r.before) << r.hour;
    }
    oCNpc* single = Npc("S");
    oCRtnEntry* only = Entry(single, 1, 0, 2, 0);
    // 5:00 lies outside the window of 1:00 to 2:00, so no entry is active.
    Clock(5, 0);
    oCRtnEntry *now = nullptr, *before = nullptr;
    EXPECT_EQ(rtnMan.FindRoutine(single, now, before), 1);
    EXPECT_EQ(now, only);
    EXPECT_EQ(before, only) << "a character outside its only window gets it as both";
}

TEST_F(Routines, TheRoutinePositionFollowsTheRouteTheWaypointOrFallsBack) {
    Waypoint("WP_FIELD", zVEC3(1000, 0, 0));
    Waypoint("WP_BED", zVEC3(0, 0, 0));
    // The two waypoints need a way between them, or SetRoutine would find no route to follow.
    world->GetWayNet()->CreateWay(world->GetWayNet()->GetWaypoint("WP_BED"),
                                  world->GetWayNet()->GetWaypoint("WP_FIELD"));
    oCNpc* a = Npc("A");
    a->SetPositionWorld(zVEC3(5, 5, 5));
    oCRtnEntry* night = Entry(a, 22, 0, 6, 0, "WP_BED");
    oCRtnEntry* day = Entry(a, 6, 0, 22, 0, "WP_FIELD");
    // on the way from the bed to the field at half the route's pace, one game minute in
    Clock(6, 1);
    // The route leads from the waypoint of the second entry to that of the first. At 6:01 the day
    // entry has run for one minute.
    a->state.SetRoutine(day, night);
    ASSERT_NE(a->state.rtnRoute, nullptr);
    zVEC3 oneMinute, twoMinutes;
    a->state.rtnRoute->GetInterpolatedPosition(0.5f, 1, oneMinute);
    a->state.rtnRoute->GetInterpolatedPosition(0.5f, 2, twoMinutes);
    // Makes sure the positions after one and two minutes differ, since otherwise the comparison
    // below would also pass with the wrong minute.
    ASSERT_GT(oneMinute.x, 0.0f);
    ASSERT_LT(oneMinute.x, twoMinutes.x);
    EXPECT_EQ(rtnMan.GetRoutinePos(a), oneMinute);
    // without a route: the current entry's waypoint, else the one before, else where it stands
    delete a->state.rtnRoute;
    // Nulled after the delete, because GetRoutinePos takes the route as long as there is one.
    a->state.rtnRoute = nullptr;
    EXPECT_EQ(rtnMan.GetRoutinePos(a), zVEC3(1000, 0, 0));
    // A name that is not in the way net makes the lookup fail and sends the search on to the entry
    // before.
    day->waypoint = "NOWHERE";
    EXPECT_EQ(rtnMan.GetRoutinePos(a), zVEC3(0, 0, 0));
    night->waypoint = "NOWHERE";
    EXPECT_EQ(rtnMan.GetRoutinePos(a), zVEC3(5, 5, 5));
    // With no entries at all the character's own position is the answer again.
    a->state.rtnNow = a->state.rtnBefore = nullptr;
    EXPECT_EQ(rtnMan.GetRoutinePos(a), zVEC3(5, 5, 5));
    // The last two queries both end at the character's own position, yet the line is logged only
    // once in all.
    EXPECT_EQ(Count("U:AI: No alternative routine position possible."), 1);
}

TEST_F(Routines, AWindowOverMidnightCountsItsMinutesFromTheDayBefore) {
    Waypoint("A", zVEC3(0, 0, 0));
    // Far enough away that the character is still on the way after 190 minutes and has not reached
    // the end.
    Waypoint("B", zVEC3(400000, 0, 0));
    world->GetWayNet()->CreateWay(world->GetWayNet()->GetWaypoint("A"), world->GetWayNet()->GetWaypoint("B"));
    oCNpc* n = Npc("N");
    oCRtnEntry* day = Entry(n, 6, 0, 22, 0, "A");
    oCRtnEntry* night = Entry(n, 22, 0, 6, 0, "B");
    n->state.SetRoutine(night, day);
    ASSERT_NE(n->state.rtnRoute, nullptr);
    Clock(1, 10);
    // (1 + 24 - 22) * 60 + 10 = 190 minutes on the way, not 1:10 - 22:00 of one day
    zVEC3 expected, sameDay;
    n->state.rtnRoute->GetInterpolatedPosition(0.5f, 190, expected);
    // 70 is what counting 1:10 from midnight would give. The assertion below makes sure that this
    // leads to another place.
    n->state.rtnRoute->GetInterpolatedPosition(0.5f, 70, sameDay);
    ASSERT_FALSE(expected == sameDay);
    EXPECT_EQ(rtnMan.GetRoutinePos(n), expected);
}

TEST_F(Routines, TheOverlapCheckReportsEachOrderOfAnOverlappingPair) {
    oCNpc* a = Npc("A");
    Entry(a, 8, 0, 12, 0);
    Entry(a, 11, 0, 14, 0);
    Entry(a, 9, 0, 10, 0, "WP", 1); // overlays take no part
    rtnMan.CheckConsistency(a);
    // The pair shares 11:00 to 12:00, and each entry is checked against the other, which makes two
    // lines. The overlay lies wholly inside the first window and still adds none.
    EXPECT_EQ(Count("C: TA Error for NPC"), 2);
    oCNpc* b = Npc("B");
    Entry(b, 8, 0, 12, 0);
    Entry(b, 12, 0, 20, 0);
    // A's two lines must go before B is checked.
    lines.clear();
    rtnMan.CheckConsistency(b);
    EXPECT_EQ(Count("C: TA Error for NPC"), 0) << "windows that only meet";
}

TEST_F(Routines, OnlyOverlayEntriesAreSavedAndAReadOverlayReplacesTheRoutine) {
    oCNpc* a = Npc("A");
    // Three ordinary entries that must not appear in the save: the count read below is 2, not 5.
    for (int h : {6, 12, 18}) Entry(a, h, 0, h + 4, 0, "NORMAL");
    Entry(a, 9, 0, 10, 0, "OVER1", 1);
    Entry(a, 10, 0, 11, 0, "OVER2", 1);
    zCArchiver* out = zarcFactory.CreateArchiverWrite(zARC_MODE_BINARY_SAFE, 1);
    ASSERT_NE(out, nullptr);
    rtnMan.WriteRoutine(*out, a, 1);
    out->Close();
    zCBuffer in;
    // Copied before the archiver, which owns the buffer, is released.
    in.Write(out->GetBuffer()->GetBuffer(), out->GetBuffer()->GetSize());
    out->Release();
    in.SetPos(0);

    oCNpc* b = Npc("B");
    Entry(b, 1, 0, 2, 0, "OLD");
    zCArchiver* arc = zarcFactory.CreateArchiverRead(&in);
    ASSERT_NE(arc, nullptr);
    // This first reader only looks at the count. It moves the buffer's position, so the buffer is
    // set back and a second reader does the real read.
    EXPECT_EQ(arc->ReadInt("rtnCount"), 2) << "the overlay entries only";
    arc->Close();
    arc->Release();
    in.SetPos(0);
    arc = zarcFactory.CreateArchiverRead(&in);
    ASSERT_NE(arc, nullptr);
    // Replaces B's whole routine: the OLD entry is gone, and the entries read are still marked as
    // overlays.
    rtnMan.ReadRoutine(*arc, b);
    arc->Close();
    arc->Release();
    std::vector<std::string> got;
    for (const auto& s : rtnMan.GetList())
        if (s.npc == b) got.push_back(s.entry->waypoint.ToStdString() + (s.entry->overlay ? "/O" : ""));
    EXPECT_EQ(got, (std::vector<std::string>{"OVER1/O", "OVER2/O"}));
    EXPECT_EQ(rtnMan.GetNumOfWayBoxes(), 1) << "the read routine's way box";
}

TEST_F(Routines, TheDebugLineNamesTimesStateWaypointCutsceneAndOverlay) {
    oCRtnEntry e(8, 0, 20, 30, -5, "WP_FIELD", -1);
    EXPECT_EQ(oCRtnManager::GetRoutineString(&e).ToStdString(), "8:0 - 20:30  ???  WP:WP_FIELD");
    e.overlay = 1;
    e.cutscene = new oCRtnCutscene;
    e.cutscene->csName = "MEET.CS";
    // The cutscene and the (O) appear only when they are set, in this order after the waypoint.
    EXPECT_EQ(oCRtnManager::GetRoutineString(&e).ToStdString(), "8:0 - 20:30  ???  WP:WP_FIELD  CS:MEET.CS  (O)");
}

// ---- way boxes ----

namespace {

struct WayBoxes : LifeTest {};

// The corners are taken as given, so the caller passes the smaller value of each axis first.
zTBBox3D Box(float x0, float y0, float z0, float x1, float y1, float z1) {
    zTBBox3D b;
    b.mins = zVEC3(x0, y0, z0);
    b.maxs = zVEC3(x1, y1, z1);
    return b;
}

// Starts at the second node because the first is the list's head and carries no data. A set hides
// repeats, so tests that need each character once also compare GetNumInList.
std::set<oCNpc*> Found(zCList<oCNpc>& list) {
    std::set<oCNpc*> out;
    for (zCList<oCNpc>* c = list.GetNextInList(); c; c = c->GetNextInList()) out.insert(c->GetData());
    return out;
}

} // namespace

TEST_F(WayBoxes, ABoxSpansTheRoutinesWaypointsAndAQueryFindsItOnceFacesIncluded) {
    // The boxes are built from waypoints that are looked up by name in this world, so it is set
    // before CreateWayBoxes.
    rtnMan.SetWorld(world);
    Waypoint("W1", zVEC3(0, 0, 0));
    Waypoint("W2", zVEC3(100, 50, 200));
    oCNpc* a = Npc("A");
    Entry(a, 6, 0, 12, 0, "W1");
    Entry(a, 12, 0, 6, 0, "W2");
    Entry(a, 30, 0, 31, 0, "W2"); // a start hour past 24 is left out
    // An unknown waypoint adds nothing, so the box stays at 0, 0, 0 to 100, 50, 200.
    Entry(a, 1, 0, 2, 0, "MISSING");
    rtnMan.CreateWayBoxes(a);
    rtnMan.CreateWayBoxes(a); // built again: still one box
    EXPECT_EQ(rtnMan.GetNumOfWayBoxes(), 1);
    const struct {
        zTBBox3D query;
        bool hit;
    } rows[] = {
        {Box(100, 50, 200, 300, 300, 300), true},   // touches the far corner
        {Box(-50, -50, -50, -1, 10, 10), false},     // just before on x
        {Box(0, 60, 0, 100, 100, 200), false},       // overlaps x and z, not y
        {Box(20, 20, 20, 30, 30, 30), true},         // inside
    };
    for (const auto& r : rows) {
        zCList<oCNpc> found;
        EXPECT_EQ(rtnMan.CollidesWithWayBox(r.query, found), r.hit ? 1 : 0);
        EXPECT_EQ(found.GetNumInList(), r.hit ? 1 : 0);
        // Frees the list's nodes and not the characters, which are used again in the next round.
        found.DeleteList();
    }
    // a character put there before counts even without an overlap
    zCList<oCNpc> found;
    found.Insert(a);
    // The result tells whether the list holds anyone at the end and not whether this query hit a
    // box.
    EXPECT_EQ(rtnMan.CollidesWithWayBox(Box(-50, -50, -50, -1, 10, 10), found), 1);
    found.DeleteList();
    // no routine: no box; only missing waypoints: a box that overlaps nothing
    oCNpc* none = Npc("NONE");
    rtnMan.CreateWayBoxes(none);
    EXPECT_EQ(rtnMan.GetNumOfWayBoxes(), 1);
    oCNpc* lost = Npc("LOST");
    Entry(lost, 1, 0, 2, 0, "MISSING");
    rtnMan.CreateWayBoxes(lost);
    zCList<oCNpc> all;
    // A query over practically all space would find any box with an extent. LOST is missing from
    // the result, because its box was never widened by a waypoint.
    rtnMan.CollidesWithWayBox(Box(-1e30f, -1e30f, -1e30f, 1e30f, 1e30f, 1e30f), all);
    EXPECT_EQ(Found(all), (std::set<oCNpc*>{a}));
    all.DeleteList();
    rtnMan.RemoveRoutine(a);
    rtnMan.RemoveRoutine(lost);
    EXPECT_EQ(rtnMan.GetNumOfWayBoxes(), 0) << "a character's routine goes with its box";
}

TEST_F(WayBoxes, TheSweepFindsWhatABruteForceTestFindsOnThousandsOfRandomBoxes) {
    rtnMan.SetWorld(world);
    // The seed is fixed, so a query that fails can be run again with the same boxes.
    zSRand(7);
    auto coord = [] { return static_cast<float>(zRand() % 20000 - 10000); };
    constexpr int kBoxes = 3000;
    std::vector<std::pair<oCNpc*, zTBBox3D>> boxes;
    for (int i = 0; i < kBoxes; ++i) {
        const std::string name = "B" + std::to_string(i);
        // The size added is never negative, so p is the lower corner and q the upper one on each
        // axis, as Box needs. Heights are scaled to a tenth, which makes the boxes lie flat like
        // places in a landscape.
        const zVEC3 p(coord(), coord() * 0.1f, coord()), q = p + zVEC3(zRand() % 1500, zRand() % 300, zRand() % 1500);
        Waypoint((name + "A").c_str(), p);
        Waypoint((name + "B").c_str(), q);
        oCNpc* n = Npc(name.c_str());
        Entry(n, 6, 0, 18, 0, (name + "A").c_str());
        // The two entries name the two corners, so the way box the manager builds should equal the
        // box stored below for the comparison.
        Entry(n, 18, 0, 6, 0, (name + "B").c_str());
        rtnMan.CreateWayBoxes(n);
        boxes.push_back({n, Box(p.x, p.y, p.z, q.x, q.y, q.z)});
    }
    // queries inside one cell, over a few and over many
    for (const float reach : {300.0f, 2000.0f, 9000.0f})
        for (int k = 0; k < 30; ++k) {
            const zVEC3 c(coord(), coord() * 0.1f, coord());
            const zTBBox3D query =
                Box(c.x - reach, c.y - 400, c.z - reach, c.x + reach, c.y + 400, c.z + reach);
            // The reference answer: each of the 3000 boxes is tested by itself, without the
            // manager's search.
            std::set<oCNpc*> brute;
            for (const auto& [npc, b] : boxes)
                if (b.IsIntersecting(query)) brute.insert(npc);
            zCList<oCNpc> found;
            rtnMan.CollidesWithWayBox(query, found);
            EXPECT_EQ(Found(found), brute) << "reach " << reach << ", query " << k;
            // The sets above would be equal even if a character were listed twice, for instance
            // when a box reaches over several cells; the length of the list shows it.
            EXPECT_EQ(found.GetNumInList(), static_cast<int>(brute.size())) << "each once";
            found.DeleteList();
        }
}

// Missions: which of a character's missions is available to the hero, the order of the checks,
// the time limit, the status records kept per hero and through the manager, cancelling, the save
// entries with their order and what a bad save keeps, and the given mission item's success.

#include "tests/game/story/quest_fixture.h"

using questtest::QuestTest;
using questtest::ReadSave;
using questtest::WriteSave;

namespace {

// Base of the mission tests. Missions come into play only through a manager's query or offer, so
// the tests below start with a helper that forces one in before they set its user, status or
// clock.
struct Missions : QuestTest {
    int Mis(const char* name) const { return Index(name); }
    // Brings the mission into play without offering it: the query looks at the giver's first
    // number and creates the mission even though OFFERABLE is 0 and nothing is returned. Only then
    // does the manager's SetStatus find a mission to work on. OFFERABLE stays 0 and the giver's
    // first number is 0 afterwards, so a test sets both after this call, not before.
    oCMission* InPlay(const char* name, int status) {
        giver->mission[0] = Mis(name);
        SetVar("OFFERABLE", 0);
        misMan.GetAvailableMission(giver, hero, 0);
        giver->mission[0] = 0;
        misMan.SetStatus(hero, Mis(name), status);
        return misMan.GetMission(Mis(name));
    }
    // The address a script symbol such as SELF is bound to, to be compared with a character's
    // pointer.
    void* Bound(const char* name) const { return parser.GetSymbol(zSTRING(name))->GetInstanceAdr(); }
};

TEST_F(Missions, TheFirstMissionTheCharacterCanGiveNowIsAvailable) {
    struct Case {
        const char* what;
        std::vector<const char*> numbers; // the character's missions, "" for 0
        int important;
        int offerable;
        std::vector<std::pair<const char*, int>> statuses; // set before the query
        const char* expected;                              // null: none
        int offerCalls;
    };
    // The offer calls show where the search stops. With both missions refusing, both conditions
    // run, which makes 2. With important set, MIS_PLAIN is skipped before its condition is asked,
    // so only MIS_IMPORTANT's call counts. Statuses 1 and 3 return the mission with 0 calls.
    const Case cases[] = {
        {"a first number of 0 is passed over", {"", "MIS_PLAIN"}, 0, 1, {}, "MIS_PLAIN", 1},
        {"nothing offerable", {"MIS_PLAIN", "MIS_FULL"}, 0, 0, {}, nullptr, 2},
        {"important only skips an offerable mission that is not", {"MIS_PLAIN", "MIS_IMPORTANT"}, 1, 1, {},
         "MIS_IMPORTANT", 1},
        {"a taken mission needs no offer conditions", {"MIS_PLAIN"}, 0, 0, {{"MIS_PLAIN", 1}}, "MIS_PLAIN", 0},
        {"a running one neither", {"MIS_PLAIN"}, 0, 0, {{"MIS_PLAIN", 3}}, "MIS_PLAIN", 0},
        {"a cancelled one is passed over", {"MIS_PLAIN", "MIS_FULL"}, 0, 1, {{"MIS_PLAIN", 6}}, "MIS_FULL", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Status records live in the missions, so without this a status from the case before would
        // decide the next one.
        misMan.ClearMissions();
        for (const auto& [name, status] : c.statuses)
            InPlay(name, status);
        // All five numbers are written each time, unused ones and "" as 0, so none is left over
        // from a longer case or from InPlay.
        for (int i = 0; i < 5; ++i)
            giver->mission[i] = i < static_cast<int>(c.numbers.size()) && *c.numbers[i] ? Mis(c.numbers[i]) : 0;
        // These two come after InPlay, which sets OFFERABLE to 0 and runs a query of its own that
        // could raise OFFERCALLS.
        SetVar("OFFERABLE", c.offerable);
        SetVar("OFFERCALLS", 0);
        oCMission* m = misMan.GetAvailableMission(giver, hero, c.important);
        EXPECT_EQ(m ? m->instance : -1, c.expected ? Mis(c.expected) : -1);
        EXPECT_EQ(Var("OFFERCALLS"), c.offerCalls);
        // every mission looked at came into play, sorted, with the two as its user
        for (int i = 1; i < misMan.GetNum(); ++i)
            EXPECT_LT(misMan[i - 1]->instance, misMan[i]->instance);
        if (m) {
            oCNpc *n = nullptr, *p = nullptr;
            m->GetCurrentUser(n, p);
            EXPECT_EQ(n, giver);
            EXPECT_EQ(p, hero);
        }
    }
    // the conditions ran with SELF the giver and OTHER the hero
    EXPECT_EQ(Bound("SELF"), giver);
    EXPECT_EQ(Bound("OTHER"), hero);
    // Without a giver the query returns no mission.
    EXPECT_EQ(misMan.GetAvailableMission(nullptr, hero, 0), nullptr);
}

TEST_F(Missions, CheckingRunsTheFirstReactionWhoseConditionHolds) {
    // The first three are the answers the script's conditions will give; the number in reactions
    // tells which reaction ran, 0 for none.
    struct Case {
        int succeeds, fails, outdated, status;
        int result, reactions;
    };
    // The order is success, failure, time over, then running. {0, 1, 1, 3, 1, 2} has both failure
    // and time over true and gets reaction 2, so failure is asked first. With no condition true,
    // status 3 gives the running reaction 4, while statuses 1 and 0 give result 0 and no reaction.
    const Case cases[] = {
        {1, 1, 1, 3, 1, 1}, {0, 1, 1, 3, 1, 2}, {0, 0, 1, 3, 1, 3},
        {0, 0, 0, 3, 1, 4}, {0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 0, 0},
    };
    oCMission* m = InPlay("MIS_FULL", 0);
    ASSERT_NE(m, nullptr);
    m->SetCurrentUser(giver, hero);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.succeeds << c.fails << c.outdated << " status " << c.status);
        SetVar("SUCCEEDS", c.succeeds);
        SetVar("FAILS", c.fails);
        SetVar("OUTDATED", c.outdated);
        // Set back in each round, so that a 0 afterwards means no reaction ran and not that an old
        // number was kept.
        SetVar("REACTIONS", 0);
        m->SetStatus(c.status);
        EXPECT_EQ(m->CheckMission(), c.result);
        EXPECT_EQ(Var("REACTIONS"), c.reactions);
        EXPECT_EQ(m->GetStatus(), c.status) << "the reactions leave the status to the scripts";
    }
}

TEST_F(Missions, TheTimeLimitCountsGameHoursFromTheStart) {
    oCMission* m = InPlay("MIS_FULL", 0); // 2 hours
    m->SetCurrentUser(giver, hero);
    // The clock is set before the status, because SetStatus(3) stamps the start time from it.
    Clock(1000000);
    m->SetStatus(3);
    EXPECT_FLOAT_EQ(m->GetStartTime(), 1000000);
    // Two hours are 500000 units here. From 1000000 the limit falls on 1500000, which is still on
    // time; 1500001 is the first late value.
    const std::pair<float, int> cases[] = {{1000000, 1}, {1500000, 1}, {1500001, 0}, {6000000, 0}};
    for (const auto& [now, onTime] : cases) {
        Clock(now);
        EXPECT_EQ(m->OnTime(), onTime) << now;
    }
    // The clock still stands at 6000000 from the last round, far past the limit, so only the
    // duration of 0 can make this on time.
    m->pd.duration = 0;
    EXPECT_EQ(m->OnTime(), 1) << "no limit";
    m->pd.duration = 2;
    // Made outside the manager and given no user, so it has no status record; status and start
    // time then both read as -1.
    oCMission fresh(Mis("MIS_FULL"));
    EXPECT_EQ(fresh.GetStatus(), -1);
    EXPECT_FLOAT_EQ(fresh.GetStartTime(), -1.0f);
    Clock(400000);
    EXPECT_EQ(fresh.OnTime(), 1) << "without a record it starts at -1: 2 hours from then";
    // The limit counted from -1 ends at 499999, so 400000 was inside it and 500000 is just
    // outside.
    Clock(500000);
    EXPECT_EQ(fresh.OnTime(), 0);
    fresh.SetStatus(3);
    EXPECT_EQ(Count("U:MISSION:Used Mis_SetState without active Mission."), 1);
    fresh.SetStartTime(5);
    EXPECT_FLOAT_EQ(fresh.GetStartTime(), -1.0f) << "nothing to set without a record";
}

TEST_F(Missions, TheManagersStatusKeepsTheMissionsUserAndCancelsOnlyTakenOnes) {
    const int full = Mis("MIS_FULL");
    EXPECT_EQ(misMan.GetStatus(hero, full), -1) << "not in play";
    EXPECT_EQ(misMan.CancelMission(hero, full), 0);
    misMan.SetStatus(hero, full, 1);
    EXPECT_EQ(Count("U: MIS: Mission SetStatus failed "), 1);
    // Neither the failed cancel nor the failed SetStatus created the mission; a caller has to
    // bring it into play first.
    EXPECT_EQ(misMan.GetMission(full), nullptr) << "setting a status brings nothing into play";
    oCMission* m = InPlay("MIS_FULL", 0);
    m->SetCurrentUser(giver, hero);
    Clock(250000);
    misMan.SetStatus(hero, full, 3);
    oCNpc *n = nullptr, *p = nullptr;
    m->GetCurrentUser(n, p);
    EXPECT_EQ(n, giver) << "the character stays the mission's user";
    EXPECT_EQ(p, hero);
    EXPECT_EQ(m->GetStatus(), 3);
    EXPECT_FLOAT_EQ(m->GetStartTime(), 250000);
    // SetStatus was called for the same hero before, by InPlay and directly, and reused his record
    // instead of adding one.
    EXPECT_EQ(m->GetNumStatus(), 1) << "one record for the hero";

    // Status before the cancel and the result expected. Only 1 and 3 can be cancelled, and they
    // become 6; for 0, 2 and 6 the call returns 0 and the status stays as it was.
    const std::pair<int, int> cancel[] = {{0, 0}, {1, 1}, {3, 1}, {6, 0}, {2, 0}};
    for (const auto& [before, result] : cancel) {
        misMan.SetStatus(hero, full, before);
        EXPECT_EQ(misMan.CancelMission(hero, full), result) << before;
        EXPECT_EQ(misMan.GetStatus(hero, full), result ? 6 : before) << before;
    }
    zCArray<oCMission*> taken;
    InPlay("MIS_PLAIN", 0);
    // The loop left this mission at 2. With status 1 it belongs in the list, while MIS_PLAIN, in
    // play at 0, must stay out.
    misMan.SetStatus(hero, full, 1);
    misMan.CreateMissionInfoList(hero, taken);
    ASSERT_EQ(taken.GetNum(), 1);
    EXPECT_EQ(taken[0], m);

    Clock(42);
    // Two missions are in play already and are not created twice: the count ends at 3. Each one is
    // set to running and takes 42 as its start, including the two that had other statuses.
    misMan.CreateAllMissions();
    ASSERT_EQ(misMan.GetNum(), 3);
    for (int i = 0; i < misMan.GetNum(); ++i) {
        EXPECT_EQ(misMan[i]->GetStatus(), 3);
        EXPECT_FLOAT_EQ(misMan[i]->GetStartTime(), 42);
    }
    EXPECT_EQ(misMan.TestNextMission(), 1);
}

TEST_F(Missions, OfferingRunsTheOfferOrChecksATakenMission) {
    const int full = Mis("MIS_FULL");
    SetVar("OFFERABLE", 1);
    // The offer returns no mission even though it ran, so the test reads the effect from
    // REACTIONS, where 5 marks the offer.
    EXPECT_EQ(misMan.OfferThisMission(giver, hero, full), nullptr);
    EXPECT_EQ(Var("REACTIONS"), 5);
    // This works only because the offer above brought the mission into play with the hero as its
    // user; otherwise the manager would log a failure and the next call would not find it running.
    misMan.SetStatus(hero, full, 3);
    SetVar("REACTIONS", 0);
    misMan.OfferThisMission(giver, hero, full);
    EXPECT_EQ(Var("REACTIONS"), 4) << "running";
}

TEST_F(Missions, SavedMissionsComeBackWithTheirRecordsButTheScriptsDescription) {
    oCMission* plain = InPlay("MIS_PLAIN", 1);
    plain->AddEntry("Found it.");
    EXPECT_EQ(plain->pd.description.ToStdString(), "Bring the axe.<hr>Found it.");
    oCMission* full = InPlay("MIS_FULL", 0);
    full->AddEntry("X");
    // The script's description of MIS_FULL is empty, so the added entry leaves the separator at
    // the front.
    EXPECT_EQ(full->pd.description.ToStdString(), "<hr>X");
    Clock(777);
    full->SetCurrentUser(giver, hero);
    full->SetStatus(3);
    // without a hero the key stays: a second record under key 0 only by setting it back
    full->playerID = 0;
    full->SetCurrentUser(giver, nullptr);
    // This goes to the record under key 0, now the current one; the hero's record keeps status 3
    // and start 777, which the read below relies on.
    full->SetStatus(6);
    ASSERT_EQ(full->GetNumStatus(), 2);
    full->available = 0;
    zCBuffer buffer;
    WriteSave(buffer, [](zCArchiver& a) {
        misMan.Archive(a);
        a.WriteChunkStart("after"); // as the cutscene manager follows in the game's save
        a.WriteChunkEnd();
    });
    // Emptied first, so that what is found afterwards can only come from the save. From here the
    // missions are asked from the manager again and the old pointers are not used.
    misMan.ClearMissions();
    ReadSave(buffer, [](zCArchiver& a) { misMan.Unarchive(a); });
    ASSERT_EQ(misMan.GetNum(), 2);
    oCMission* back = misMan.GetMission(Mis("MIS_FULL"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->pd.description.ToStdString(), "") << "the script's text, without the entry";
    EXPECT_EQ(misMan.GetMission(Mis("MIS_PLAIN"))->pd.description.ToStdString(), "Bring the axe.");
    EXPECT_EQ(back->available, 0);
    EXPECT_EQ(back->playerID, 0);
    ASSERT_EQ(back->GetNumStatus(), 2);
    EXPECT_EQ(back->GetStatusRecord(0).vobID, 1);
    EXPECT_EQ(back->GetStatusRecord(0).status, 3);
    EXPECT_FLOAT_EQ(back->GetStatusRecord(0).startTime, 777);
    EXPECT_EQ(back->GetStatusRecord(1).vobID, 0);
    EXPECT_EQ(back->GetStatus(), 6) << "the current record is the second again";
    // Both start out non-null, so the nulls below prove that GetCurrentUser wrote them. The users
    // themselves do not come back with a save.
    oCNpc *n = giver, *p = hero;
    back->GetCurrentUser(n, p);
    EXPECT_EQ(n, nullptr);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(misMan.GetMission(Mis("MIS_PLAIN"))->GetStatus(), 1);
    EXPECT_EQ(Count("Warn"), 0) << testing::PrintToString(lines);
}

// Saves made by hand: what the manager keeps of each and the warning it gives.
TEST_F(Missions, ABadSaveKeepsWhatItHoldsAndNeverLaysAWrongInstanceOverAMission) {
    // Writes one mission's entries in the order the reader takes them, with as many records as it
    // counts. A case that needs the count and the records to disagree has to write its entries
    // itself.
    auto mission = [](zCArchiver& a, const char* name, int records, int current) {
        a.WriteString("name", name);
        a.WriteInt("ID", 1);
        a.WriteBool("Av", 1);
        a.WriteInt("NumInList", records);
        for (int i = 0; i < records; ++i) {
            a.WriteInt("VobIDL", 1);
            a.WriteInt("StatusL", 3);
            a.WriteFloat("startTimeL", 9);
        }
        a.WriteInt("StatusIndex", current);
    };
    struct Case {
        const char* what;
        std::function<void(zCArchiver&)> write;
        int missions;
        // The marker is -2 because -1 is a real expected value: the instance of a mission whose
        // name the script does not have as a mission.
        int firstInstanceOrMinus;  // -2: take MIS_PLAIN's
        int firstStatus;
        const char* warning;
    };
    const Case cases[] = {
        {"a name the script lacks keeps its records", [&](zCArchiver& a) {
             a.WriteInt("NumOfEntries", 1);
             mission(a, "MIS_GONE", 1, 0);
         }, 1, -1, 3, "mission \"MIS_GONE\" is no instance of C_MISSION"},
        {"an instance of another class is not laid over the block", [&](zCArchiver& a) {
             a.WriteInt("NumOfEntries", 1);
             mission(a, "NOT_A_MISSION", 1, 0);
         }, 1, -1, 3, "mission \"NOT_A_MISSION\" is no instance of C_MISSION"},
        {"a current record beyond the records", [&](zCArchiver& a) {
             // The one record is kept, but index 5 selects none, so the status reads -1 although
             // GetNumStatus is 1.
             a.WriteInt("NumOfEntries", 1);
             mission(a, "MIS_PLAIN", 1, 5);
         }, 1, -2, -1, "names status record 5 of 1: none is current"},
        {"more missions counted than written", [&](zCArchiver& a) {
             a.WriteInt("NumOfEntries", 4);
             mission(a, "MIS_PLAIN", 1, 0);
             // An entry of whatever follows in the save. The reader meets it where the second
             // mission's name should be and stops there, keeping the first.
             a.WriteInt("day", 1);
         }, 1, -2, 3, "missions end after 1 of 4"},
        {"a count beyond the archive", [&](zCArchiver& a) {
             a.WriteInt("NumOfEntries", 1 << 30);
             mission(a, "MIS_PLAIN", 1, 0);
         }, 1, -2, 3, "counts 1073741824 missions, more than it holds"},
        {"more records counted than written", [&](zCArchiver& a) {
             a.WriteInt("NumOfEntries", 1);
             a.WriteString("name", "MIS_PLAIN");
             a.WriteInt("ID", 1);
             a.WriteBool("Av", 1);
             // Three are counted and one is written, with no StatusIndex after it. The record read
             // so far stays, but none becomes current, hence status -1.
             a.WriteInt("NumInList", 3);
             a.WriteInt("VobIDL", 1);
             a.WriteInt("StatusL", 3);
             a.WriteFloat("startTimeL", 9);
         }, 1, -2, -1, "ends after 1 of 3 status records"},
        {"no missions in the save", [](zCArchiver& a) { a.WriteInt("day", 1); }, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The warnings are counted per case, so lines from earlier cases must go.
        lines.clear();
        InPlay("MIS_FULL", 1); // replaced by what the save holds
        zCBuffer buffer;
        WriteSave(buffer, c.write);
        ReadSave(buffer, [](zCArchiver& a) { misMan.Unarchive(a); });
        ASSERT_EQ(misMan.GetNum(), c.missions);
        if (c.warning) { EXPECT_EQ(Count(c.warning), 1); }
        // With no missions there is no first element to look at; the check above has already shown
        // that the old mission was replaced by nothing.
        if (!c.missions) continue;
        oCMission* m = misMan[0];
        EXPECT_EQ(m->instance, c.firstInstanceOrMinus == -2 ? Mis("MIS_PLAIN") : c.firstInstanceOrMinus);
        if (m->instance < 0) { EXPECT_TRUE(m->pd.name.IsEmpty()) << "the block keeps its defaults"; }
        EXPECT_EQ(m->GetStatus(), c.firstStatus);
        EXPECT_GE(m->GetNumStatus(), 1);
    }
    // outside a save game a mission reads nothing: a count read there ends at once
    {
        lines.clear();
        zCArchiver* w = zarcFactory.CreateArchiverWrite(zARC_MODE_BINARY_SAFE, 0);
        w->WriteInt("NumOfEntries", 1 << 30);
        w->Close();
        zCBuffer buffer;
        // The bytes are copied out before Release, since the buffer belongs to the archiver.
        buffer.Write(w->GetBuffer()->GetBuffer(), w->GetBuffer()->GetSize());
        w->Release();
        // Writing left the position at the end; reading has to start from the front.
        buffer.SetPos(0);
        ReadSave(buffer, [](zCArchiver& a) { misMan.Unarchive(a); });
        EXPECT_EQ(misMan.GetNum(), 0);
        EXPECT_EQ(Count("missions end after 0 of 1073741824"), 1);
    }
    // a character's mission number of another class is not laid over a mission either
    misMan.ClearMissions();
    giver->mission[0] = Mis("NOT_A_MISSION");
    EXPECT_EQ(misMan.GetAvailableMission(giver, hero, 0), nullptr);
    EXPECT_EQ(Count("is no instance of C_MISSION: the mission keeps no script data"), 1);
}

TEST_F(Missions, AGivenMissionItemSucceedsOnlyWhenTheAvailableMissionHas) {
    InPlay("MIS_FULL", 1);
    // Set after InPlay, which puts this number back to 0.
    giver->mission[0] = Mis("MIS_FULL");
    SetVar("SUCCEEDS", 0);
    EXPECT_FALSE(oCMissionManager::S_GivenItemSucceeds(giver, hero));
    SetVar("SUCCEEDS", 1);
    SetVar("REACTIONS", 0);
    // The query comes before S_GivenItemSuccess, which runs the success of the mission the query
    // found and uses it up.
    ASSERT_TRUE(oCMissionManager::S_GivenItemSucceeds(giver, hero));
    EXPECT_EQ(Var("REACTIONS"), 0) << "the condition alone";
    oCMissionManager::S_GivenItemSuccess(giver, hero);
    EXPECT_EQ(Var("REACTIONS"), 1);
    oCMissionManager::S_GivenItemSuccess(giver, hero);
    EXPECT_EQ(Var("REACTIONS"), 1) << "once per success found";
}

} // namespace

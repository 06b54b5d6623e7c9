// Timed object routines: time order with registration order for equal times, each applied once
// per day by the frame's walk, the walk's day restart, and time jumps (over midnight, after
// loading a time) that apply the skipped routines with interactive objects through their
// temporary state.

#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/session/oWorld.h"
#include "game/session/oWorldTimer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> s_log;

// A vob that notes its triggers.
class tstSwitch : public zCVob {
public:
    explicit tstSwitch(const char* name) { SetVobName(name); }
    void OnTrigger(zCVob*, zCVob*) override { s_log.push_back(GetVobName().ToStdString() + ":on"); }
    void OnUntrigger(zCVob*, zCVob*) override { s_log.push_back(GetVobName().ToStdString() + ":off"); }
};

// An interactive object of its name's scheme that notes its temporary state and its triggers.
class tstMob : public oCMobInter {
public:
    explicit tstMob(const char* name) {
        SetVobName(name);
        sceme = name;
    }
    void SetTempState(int state) override {
        oCMobInter::SetTempState(state);
        s_log.push_back(GetVobName().ToStdString() + ":tmp" + std::to_string(state));
    }
    void OnTrigger(zCVob* other, zCVob* instigator) override {
        s_log.push_back(GetVobName().ToStdString() + ":trig");
        oCMobInter::OnTrigger(other, instigator);
    }
};

struct RoutineTest : ::testing::Test {
    oCGame* game = nullptr;
    oCWorld* world = nullptr;

    void SetUp() override {
        s_log.clear();
        game = new oCGame;
        // the session's clock
        game->WorldInit();
        world = new oCWorld;
        game->SetWorld(world);
        for (const char* n : {"GATE", "BELL"}) {
            auto* v = new tstSwitch(n);
            world->AddVob(v);
            v->Release();
        }
        auto* mob = new tstMob("WELL");
        world->AddVob(mob);
        mob->Release();
    }
    void TearDown() override {
        delete game;
    }
    void SetClock(int day, int hour, int min, float extra = 0) {
        game->GetWorldTimer()->SetDay(day);
        game->GetWorldTimer()->SetTime(hour, min);
        game->GetWorldTimer()->timeOfDay += extra;
    }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(s_log);
        return out;
    }
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(RoutineTest, SortPutsEqualTimesInRegistrationOrder) {
    oCGame::TObjectRoutine a, b;
    a.hour1 = 10, b.hour1 = 10;
    EXPECT_EQ(oCGame::Sort_Routine(&a, &b), 1);
    b.min1 = 1;
    EXPECT_EQ(oCGame::Sort_Routine(&a, &b), -1);
    a.hour1 = 9, a.min1 = 59;
    EXPECT_EQ(oCGame::Sort_Routine(&a, &b), -1);
    EXPECT_EQ(oCGame::Sort_Routine(&b, &a), 1);
}

TEST_F(RoutineTest, TheFrameAppliesEachRoutineOnceInTimeOrder) {
    game->InsertObjectRoutine(1, "BELL", 10, 0, 1);
    game->InsertObjectRoutine(0, "WELL", 6, 0, 3);
    game->InsertObjectRoutine(1, "GATE", 10, 0, 0);
    game->InsertObjectRoutine(1, "GATE", 20, 0, 1);
    EXPECT_EQ(game->GetNumObjectRoutines(), 4);

    SetClock(0, 6, 0);
    game->CheckObjectRoutines(); // 6:00 exactly is not later than 6:00
    EXPECT_EQ(Take(), Log{});
    SetClock(0, 6, 1);
    game->CheckObjectRoutines();
    EXPECT_EQ(Take(), Log{"WELL:tmp3"});
    SetClock(0, 12, 0);
    game->CheckObjectRoutines();
    game->CheckObjectRoutines();
    EXPECT_EQ(Take(), (Log{"BELL:on", "GATE:off"}));
    SetClock(0, 23, 0);
    game->CheckObjectRoutines();
    game->CheckObjectRoutines();
    EXPECT_EQ(Take(), Log{"GATE:on"});
    // all of today's done: nothing until the day changes
    SetClock(0, 23, 30);
    game->CheckObjectRoutines();
    EXPECT_EQ(Take(), Log{});
    SetClock(1, 7, 0);
    game->CheckObjectRoutines();
    EXPECT_EQ(Take(), Log{"WELL:tmp3"});
}

TEST_F(RoutineTest, AResetRestartsTheWalkOfTheDay) {
    game->InsertObjectRoutine(1, "BELL", 8, 0, 1);
    SetClock(0, 9, 0);
    game->CheckObjectRoutines();
    game->ResetObjectRoutineList();
    EXPECT_EQ(game->objectRoutineDay, -1);
    game->CheckObjectRoutines();
    EXPECT_EQ(Take(), (Log{"BELL:on", "BELL:on"}));
    game->ClearObjectRoutineList();
    EXPECT_EQ(game->GetNumObjectRoutines(), 0);
    EXPECT_EQ(game->objectRoutineNext, nullptr);
    SetClock(1, 9, 0);
    game->CheckObjectRoutines();
    EXPECT_EQ(Take(), Log{});
}

TEST_F(RoutineTest, AJumpOverMidnightAppliesBothDaysOfTheInterval) {
    game->InsertObjectRoutine(1, "GATE", 1, 0, 1);
    game->InsertObjectRoutine(1, "BELL", 3, 0, 1);
    game->InsertObjectRoutine(1, "GATE", 21, 0, 0);
    game->InsertObjectRoutine(1, "BELL", 22, 30, 0);
    game->InsertObjectRoutine(0, "WELL", 23, 59, 1);
    SetClock(0, 22, 0);
    game->CheckObjectRoutines(); // up to 21:00 ran; next is 22:30
    EXPECT_EQ(Take(), (Log{"GATE:on", "BELL:on", "GATE:off"}));
    game->SetObjectRoutineTimeChange(22, 0, 2, 0);
    // the scheme call applies the state at once
    EXPECT_EQ(Take(), (Log{"BELL:off", "WELL:tmp1", "WELL:trig", "GATE:on"}));
}

TEST_F(RoutineTest, AJumpWithTodaysRoutinesDoneStillAppliesTheNextDaysPart) {
    game->InsertObjectRoutine(1, "GATE", 1, 0, 1);
    game->InsertObjectRoutine(1, "BELL", 21, 0, 0);
    SetClock(0, 22, 0);
    game->CheckObjectRoutines();
    EXPECT_EQ(Take(), (Log{"GATE:on", "BELL:off"}));
    ASSERT_EQ(game->objectRoutineNext, nullptr);
    game->SetObjectRoutineTimeChange(22, 0, 2, 0);
    EXPECT_EQ(Take(), (Log{"GATE:on"}));
}

TEST_F(RoutineTest, LoadingATimeAppliesEveryRoutineUpToItOnce) {
    game->InsertObjectRoutine(1, "GATE", 0, 0, 1);
    game->InsertObjectRoutine(1, "WELL", 6, 0, 1);
    game->InsertObjectRoutine(0, "WELL", 9, 0, 2);
    game->InsertObjectRoutine(1, "WELL", 12, 0, 0);
    game->InsertObjectRoutine(1, "BELL", 15, 30, 1);
    game->InsertObjectRoutine(1, "GATE", 15, 31, 0);
    std::vector<std::string> lines;
    zerr.SetFilterLevel(4);
    zerr.SetLineListener([&](const zSTRING& l) { lines.push_back(l.ToStdString()); });
    game->SetObjectRoutineTimeChange(0, 0, 15, 30);
    zerr.SetLineListener(nullptr);
    zerr.SetFilterLevel(-1);
    // the pending 0 meets state 0 when the temporary states are applied: no untrigger
    EXPECT_EQ(Take(), (Log{"GATE:on", "WELL:tmp1", "WELL:tmp2", "WELL:tmp0", "BELL:on"}));
    // objects changed: the one the scheme call changed, and one per state-1 trigger
    bool counted = false;
    for (const std::string& l : lines)
        counted = counted || l.find("U:MOB: Mobsis triggered :4") != std::string::npos;
    EXPECT_TRUE(counted);
    // the frame then goes on from the next routine
    SetClock(0, 15, 32);
    game->CheckObjectRoutines();
    EXPECT_EQ(Take(), Log{"GATE:off"});
}

TEST_F(RoutineTest, AnEmptyListOnlyMovesTheTemporaryStates) {
    auto* well = dynamic_cast<oCMobInter*>(world->SearchVobByName("WELL"));
    ASSERT_NE(well, nullptr);
    well->SetTempState(1);
    Take();
    game->SetObjectRoutineTimeChange(0, 0, 12, 0);
    EXPECT_EQ(Take(), Log{"WELL:trig"});
    EXPECT_FALSE(well->IsTempStateChanged());
}

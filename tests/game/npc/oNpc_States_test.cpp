// The AI state machine on fixture scripts: the frames of begin, loop and end, refusals and their
// texts, program states without functions, the hero's short list, routines and overlay routines,
// and a state that comes back from a save game or a packed buffer.
#include "engine/base/zArchiver.h"
#include "engine/base/zBuffer.h"
#include "tests/game/npc/ai_fixture.h"

namespace {

using namespace aitest;

using States = AITest;

TEST_F(States, BeginLoopAndEndRunInTheirOwnSteps) {
    oCNpc* npc = New("NPC_PLAIN");
    npc->attribute[NPC_ATR_HITPOINTS] = 10;
    const int zs = Func("ZS_FIXTURE");
    // out of any world the state waits for its first step
    EXPECT_EQ(npc->state.StartAIState(zs, 0, 0, 0, 0), 0);
    EXPECT_TRUE(npc->state.IsInState(zs));
    EXPECT_EQ(npc->state.GetState(), 0) << "not running yet";
    EXPECT_EQ(ScriptInt("ZSBEGIN"), 0);

    struct Step {
        int loopResult;
        int begin, loop, end;
        int running;
    } steps[] = {
        {0, 1, 0, 0, 1},                  // begin
        {0, 1, 1, 0, 1},                  // loop, goes on
        {0, 1, 2, 0, 1}, {1, 1, 3, 0, 1}, // loop says done
        {0, 1, 3, 1, 0},                  // end
        {0, 1, 3, 1, 0},                  // nothing left
    };
    for (const Step& s : steps) {
        SetScriptInt("ZSLOOPRESULT", s.loopResult);
        npc->state.DoAIState();
        SCOPED_TRACE(ScriptInt("ZSLOOP"));
        EXPECT_EQ(ScriptInt("ZSBEGIN"), s.begin);
        EXPECT_EQ(ScriptInt("ZSLOOP"), s.loop);
        EXPECT_EQ(ScriptInt("ZSEND"), s.end);
        EXPECT_EQ(npc->state.GetState() == zs, s.running != 0);
    }
    EXPECT_EQ(npc->state.GetLastState(), 0);
}

TEST_F(States, TheStateTimeCountsTheLoopAndEndingRunsTheEndOnce) {
    oCNpc* npc = Placed("NPC_PLAIN");
    const int zs = Func("ZS_FIXTURE");
    // in the world and awake the first step runs at once
    npc->state.StartAIState(zs, 0, 0, 0, 0);
    EXPECT_EQ(ScriptInt("ZSBEGIN"), 1);
    EXPECT_EQ(npc->state.GetState(), zs);
    ztimer.frameTimeFloat = 700;
    for (int i = 0; i < 4; ++i)
        npc->state.DoAIState();
    EXPECT_EQ(npc->state.GetStateTime(), 2) << "whole seconds of 2100 ms in the loop";
    EXPECT_EQ(npc->state.GetStateInfo().ToStdString().rfind("ZS_FIXTURE_LOOP/", 0), 0u);
    npc->state.EndCurrentState();
    EXPECT_EQ(ScriptInt("ZSEND"), 1);
    EXPECT_EQ(npc->state.GetState(), 0);
    EXPECT_EQ(npc->state.GetStateTime(), 0);

    // a new state with endOldState lets the old one end first, then begins
    npc->state.StartAIState(zs, 0, 0, 0, 0);
    npc->state.StartAIState(Func("ZS_OTHER"), 1, 0, 0, 0);
    EXPECT_EQ(ScriptInt("ZSEND"), 2) << "the old state's end";
    npc->state.DoAIState();
    EXPECT_EQ(ScriptInt("OTHERBEGIN"), 1);
    EXPECT_EQ(npc->state.GetLastState(), zs);
}

TEST_F(States, RefusalsGiveTheirTexts) {
    oCNpc* npc = Placed("NPC_PLAIN");
    // a plain function runs at once and is no state
    EXPECT_EQ(npc->state.StartAIState(Func("B_PLAIN"), 0, 0, 0, 0), 1);
    EXPECT_EQ(ScriptInt("PLAINCALLS"), 1);
    EXPECT_EQ(npc->state.GetState(), 0);

    EXPECT_EQ(npc->state.StartAIState(-7, 0, 0, 0, 0), 0);
    EXPECT_TRUE(Logged("U:NPC: NPC_PLAIN: Illegal AI-State-7 not found."));
    EXPECT_EQ(npc->state.StartAIState(-1, 0, 0, 0, 0), 0);
    EXPECT_EQ(npc->state.StartAIState(zSTRING("ZS_MISSING"), 0, 0, 0, 0), 0);
    EXPECT_TRUE(Logged("U:AI: Scriptstate ZS_MISSING not found."));
    EXPECT_EQ(npc->state.GetState(), 0);

    // the routine start: no routine, no condition, no entry
    EXPECT_EQ(npc->state.ActivateRtnState(0), 0) << "no start state either";
    npc->state.SetHasRoutine(1);
    EXPECT_EQ(npc->state.ActivateRtnState(0), 0);
    EXPECT_EQ(oCNpc_States::GetLastError(), "No current Routine.");
    npc->attribute[NPC_ATR_HITPOINTS] = 0;
    EXPECT_EQ(npc->state.ActivateRtnState(0), 0);
    EXPECT_EQ(oCNpc_States::GetLastError(), "Condition not valid.");

    // with the script AI off nothing starts or steps
    npc->attribute[NPC_ATR_HITPOINTS] = 10;
    oCNpc::SetNpcAIDisabled(1);
    EXPECT_EQ(npc->state.StartAIState(Func("ZS_FIXTURE"), 0, 0, 0, 0), 0);
    oCNpc::SetNpcAIDisabled(0);
    EXPECT_EQ(ScriptInt("ZSBEGIN"), 0);
}

TEST_F(States, ProgramStatesRunWithoutFunctions) {
    oCNpc* npc = Placed("NPC_PLAIN");
    struct Case {
        int state;
        int stepsRunning; // steps after the begin that keep it
    } cases[] = {{-2, 0}, {-3, 0}, {-6, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        npc->state.StartAIState(c.state, 0, 0, 0, 0);
        EXPECT_EQ(npc->state.GetState(), c.state);
        EXPECT_TRUE(npc->state.IsInState(c.state));
        for (int i = 0; i < c.stepsRunning; ++i)
            npc->state.DoAIState();
        EXPECT_EQ(npc->state.GetState(), c.state);
        npc->state.ClearAIState();
    }
    // without a function the loop is done at once: ZS_ANSWER ends after two steps
    npc->state.StartAIState(-2, 0, 0, 0, 0);
    npc->state.DoAIState();
    npc->state.DoAIState();
    EXPECT_EQ(npc->state.GetState(), 0);
    // unconscious and fading characters are not in condition
    npc->state.StartAIState(-4, 0, 0, 0, 0);
    EXPECT_EQ(npc->IsConditionValid(), 0);
}

TEST_F(States, TheHeroRunsOnlyHisStatesAndKeepsHisOwnWhenRefused) {
    oCNpc* hero = Placed("PC_HERO");
    hero->SetAsPlayer();
    const int sleep = Func("ZS_MAGICSLEEP");
    EXPECT_EQ(hero->state.StartAIState(sleep, 0, 0, 0, 0), 1);
    EXPECT_EQ(ScriptInt("HEROSTATEBEGIN"), 1);
    EXPECT_EQ(hero->state.GetState(), sleep);
    EXPECT_EQ(hero->state.CanPlayerUseAIState(), 1);
    // a state the hero may not run is refused and his own goes on
    EXPECT_EQ(hero->state.StartAIState(Func("ZS_FIXTURE"), 0, 0, 0, 0), 0);
    EXPECT_EQ(hero->state.GetState(), sleep);
    EXPECT_EQ(ScriptInt("ZSBEGIN"), 0);
    // the program's dead and unconscious are his, answering is not
    EXPECT_EQ(hero->state.StartAIState(-2, 0, 0, 0, 0), 0);
    EXPECT_EQ(hero->state.StartAIState(-3, 0, 0, 0, 0), 1);
    EXPECT_EQ(hero->state.GetState(), -3);
}

TEST_F(States, RoutinesChangeByNameAndByTime) {
    oCNpc* npc = Placed("NPC_WRITER"); // id 7
    const int zs = Func("ZS_FIXTURE"), other = Func("ZS_OTHER");
    // what the routine built-ins hand the machine while the routine function runs
    npc->state.InsertRoutine(6, 0, 12, 0, zs, zSTRING("WP_FIELD"), 0);
    npc->state.InsertRoutineCS(zSTRING("cs_field"), zSTRING("farmer"));
    npc->state.InsertRoutine(12, 0, 6, 0, other, zSTRING("WP_HOME"), 0);
    ASSERT_EQ(FakeRoutines::Get().entries.size(), 2u);
    const oCRtnEntry& first = *FakeRoutines::Get().entries[0];
    ASSERT_NE(first.cutscene, nullptr);
    EXPECT_EQ(first.cutscene->csName, "CS_FIELD.CS");
    EXPECT_EQ(first.cutscene->roleName, "FARMER");
    EXPECT_TRUE(npc->state.HasRoutine());

    FakeRoutines::Get().hour = 8;
    oServices::Routines().UpdateSingleRoutine(npc);
    EXPECT_EQ(npc->state.GetState(), zs);
    EXPECT_TRUE(npc->state.IsInRoutine());
    EXPECT_EQ(npc->scriptWp, "WP_FIELD");
    FakeRoutines::Get().hour = 13;
    oServices::Routines().UpdateSingleRoutine(npc);
    npc->state.DoAIState(); // the old routine state ends, then the new begins
    npc->state.DoAIState();
    EXPECT_EQ(npc->state.GetState(), other);
    EXPECT_EQ(npc->scriptWp, "WP_HOME");

    // by name: the routine function RTN_<name>_<id> with SELF bound, the old entries gone
    npc->state.ChangeRoutine(zSTRING("Day"));
    EXPECT_EQ(ScriptInt("RTNCALLS"), 1);
    EXPECT_EQ(npc->dailyRoutine, Func("RTN_DAY_7"));
    EXPECT_TRUE(FakeRoutines::Get().entries.empty());
    npc->state.ChangeRoutine(zSTRING("Night"));
    EXPECT_TRUE(Logged("U:RTN:Routine change failed:NPC_WRITER"));
    EXPECT_EQ(npc->dailyRoutine, Func("RTN_DAY_7"));
}

TEST_F(States, AnOverlayRoutineCountsFromNowAndEndsWithAClosingEntry) {
    oCNpc* npc = Placed("NPC_WRITER");
    const int zs = Func("ZS_FIXTURE");
    FakeRoutines::Get().hour = 22, FakeRoutines::Get().minute = 50;
    npc->state.BeginInsertOverlayRoutine();
    npc->state.InsertRoutine(1, 20, 2, 30, zs, zSTRING("WP_BAR"), 0);
    npc->state.StopInsertOverlayRoutine();
    auto& entries = FakeRoutines::Get().entries;
    ASSERT_EQ(entries.size(), 2u);
    const oCRtnEntry& e = *entries[0];
    EXPECT_EQ(e.overlay, 1);
    EXPECT_EQ(std::vector<int>({e.hour1, e.min1, e.hour2, e.min2}), (std::vector<int>{0, 10, 1, 20}))
        << "22:50 and 1:20 / 2:30 make 0:10 to 1:20";
    const oCRtnEntry& closing = *entries[1];
    EXPECT_EQ(closing.stateFunc, -1);
    EXPECT_EQ(closing.hour1, 1);
    EXPECT_EQ(closing.min1, 20);
    EXPECT_EQ(npc->state.rtnOverlayCount, 1);
    // the overlay runs at once: it covers the clock after midnight
    FakeRoutines::Get().hour = 0, FakeRoutines::Get().minute = 30;
    oServices::Routines().UpdateSingleRoutine(npc);
    EXPECT_EQ(npc->state.GetState(), zs);
    npc->state.RemoveOverlay();
    EXPECT_EQ(npc->state.rtnOverlayCount, 0);
    EXPECT_EQ(entries.size(), 0u) << "the overlay and the closing entry";
}

// Writes the machine's fields into a save-game archive and reads them into another machine.
std::string WriteStates(oCNpc_States& s) {
    zCArchiver* w = zarcFactory.CreateArchiverWrite(zARC_MODE_ASCII, 1, zARC_FLAG_WRITE_BRIEF_HEADER);
    s.Archive(*w);
    w->Close();
    zSTRING out;
    w->GetBufferString(out);
    w->Release();
    return out.ToStdString();
}

// A state holds the characters its globals name while it runs, never its own character: that
// reference would keep the character alive once everything else let it go.
TEST_F(States, AStateHoldsTheCharactersOfItsGlobalsButNeverItsOwn) {
    oCNpc* npc = New("NPC_PLAIN");
    oCNpc* other = New("NPC_PLAIN");
    const int own = npc->GetRefCtr(), others = other->GetRefCtr();
    const struct {
        const char* zs;
        oCNpc* other;
        oCNpc* victim;
    } starts[] = {{"ZS_FIXTURE", other, npc}, {"ZS_OTHER", npc, other}, {"ZS_FIXTURE", npc, npc}};
    for (const auto& s : starts) {
        parser.SetInstance(zSTRING("OTHER"), s.other);
        parser.SetInstance(zSTRING("VICTIM"), s.victim);
        npc->state.StartAIState(Func(s.zs), 0, 0, 0, 0);
        EXPECT_EQ(npc->GetRefCtr(), own) << s.zs;
        EXPECT_EQ(other->GetRefCtr(), others + (s.other == other || s.victim == other ? 1 : 0)) << s.zs;
    }
    parser.SetInstance(zSTRING("VICTIM"), other);
    npc->state.StartAIState(Func("ZS_OTHER"), 0, 0, 0, 0);
    npc->state.ClearParserReferences();
    EXPECT_EQ(npc->GetRefCtr(), own);
    EXPECT_EQ(other->GetRefCtr(), others);
}

TEST_F(States, EachCharactersLoopRunsWithItAsSelf) {
    oCNpc* first = Placed("NPC_PLAIN");
    oCNpc* second = Placed("NPC_PLAIN");
    first->attribute[NPC_ATR_HITPOINTS] = 11;
    second->attribute[NPC_ATR_HITPOINTS] = 22;
    for (oCNpc* npc : {first, second})
        npc->state.StartAIState(Func("ZS_FIXTURE"), 0, 0, 0, 0);
    SetScriptInt("ZSLOOPRESULT", 0);
    // the characters' frames alternate, each loop with its own character bound
    for (oCNpc* npc : {first, second, first, second}) {
        npc->state.DoAIState();
        EXPECT_EQ(ScriptInt("ZSLOOPSELFHP"), npc->attribute[NPC_ATR_HITPOINTS]);
    }
}

TEST_F(States, AStateFromASaveGameOrABufferBeginsAnew) {
    oCNpc* npc = Placed("NPC_PLAIN");
    const int zs = Func("ZS_FIXTURE");
    npc->state.StartAIState(zs, 0, 0, 0, 0);
    npc->state.DoAIState();
    ASSERT_EQ(ScriptInt("ZSLOOP"), 1);
    const std::string text = WriteStates(npc->state);
    EXPECT_NE(text.find("curState.name=string:ZS_FIXTURE"), std::string::npos) << text;
    EXPECT_EQ(text.find("curState.index"), std::string::npos) << "script indices are not stored";

    oCNpc* loaded = Placed("NPC_PLAIN");
    zCArchiveStreamMemory mem(text.data(), text.size());
    zCArchiver* r = zarcFactory.CreateArchiverRead(&mem, 0);
    ASSERT_NE(r, nullptr);
    loaded->state.Unarchive(*r);
    r->Close();
    r->Release();
    EXPECT_EQ(loaded->state.GetState(), zs);
    EXPECT_EQ(loaded->state.curState.loop, Func("ZS_FIXTURE_LOOP"));
    EXPECT_EQ(loaded->state.curState.phase, -1);
    loaded->state.DoAIState();
    EXPECT_EQ(ScriptInt("ZSBEGIN"), 2) << "the begin runs again";

    // the packed form: the same fields, a damaged buffer changes nothing
    zCBuffer buffer(256);
    npc->state.PackState(buffer);
    oCNpc* unpacked = Placed("NPC_PLAIN");
    buffer.SetPosBegin();
    unpacked->state.UnpackState(buffer);
    EXPECT_EQ(unpacked->state.GetState(), zs);
    EXPECT_EQ(unpacked->state.curState.end, Func("ZS_FIXTURE_END"));
    zCBuffer shortBuffer(4);
    shortBuffer.WriteBool(1, 32);
    shortBuffer.SetPosBegin();
    oCNpc* untouched = Placed("NPC_PLAIN");
    untouched->state.UnpackState(shortBuffer);
    EXPECT_EQ(untouched->state.GetState(), 0);
}

} // namespace

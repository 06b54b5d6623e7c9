// Body states and their modifiers, the character statics' set-up in its order, the AI switches
// frame by frame, the cutscene helpers, the spell book's life and the standing AI.
#include "tests/game/npc/npc_fixture.h"

#include "engine/base/zTimer.h"
#include "engine/cutscene/zCSCutscene.h"
#include "engine/world/zEventMan.h"
#include "game/npc/oNpc_Messages.h"
#include "tests/support/oCutsceneServiceDouble.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace npctest;

// The flag list is a static of oCNpc and outlives a single test, so the fixture copies it aside,
// gives it known values and puts the old ones back. The base set-up runs first and the base
// tear-down last, so both copies happen while the fixture's world exists.
struct NpcBodyState : NpcTest {
    int savedList[BS_MAX] = {};
    void SetUp() override {
        NpcTest::SetUp();
        std::copy(std::begin(oCNpc::bodyStateList), std::end(oCNpc::bodyStateList), savedList);
        // States that get no value below carry neither flag, so a row that expects 0 for both
        // answers cannot be disturbed by values an earlier test loaded.
        for (int& v : oCNpc::bodyStateList)
            v = 0;
        oCNpc::bodyStateList[BS_STAND] = 0x18000;
        oCNpc::bodyStateList[BS_WALK] = 0x8000;
        // The low fifteen bits overlap the state index and the modifiers in bodyState.
        // SetBodyState must therefore take only 0x8000 and 0x10000 from the list: sitting has to
        // end as 0x10000 | BS_SIT, not with 0x7FFF mixed in.
        oCNpc::bodyStateList[BS_SIT] = 0x10000 | 0x7FFF; // bits outside the two flags do not count
    }
    void TearDown() override {
        std::copy(std::begin(savedList), std::end(savedList), oCNpc::bodyStateList);
        NpcTest::TearDown();
    }
};

// As the rows show, bits 0 to 6 hold the index, bits 7 to 13 the seven modifiers, 0x8000 the
// interruptable flag and 0x10000 the free hands flag. The signed field ends at bit 18.
// SetBodyState replaces index and flags, also drops 0x4000 and 0x20000, and keeps the modifiers.
TEST_F(NpcBodyState, OperationsAndNames) {
    struct Case {
        const char* what;
        std::uint32_t before;
        std::function<void(oCNpc&)> op;
        // Compared as the whole 32-bit word, so an operation that touches bits above 18 is
        // noticed. The sitting row starts with 0x80000 set and must still have it afterwards.
        std::uint32_t after;
        // The field without its seven modifier bits, sign-extended from bit 18: 0x18000 | 0x80
        // reads as 0x18000, and 0x44000 reads as 0xFFFC4000.
        int full;
        // Yes only if 0x8000 is set and no modifier is: 0x18000 answers 1, 0x18000 | 0x80 answers
        // 0.
        int interruptable;
        // The same rule with 0x10000. Sitting has that flag, but in the drunk row the modifier
        // 0x100 turns the answer to 0.
        int freeHands;
        const char* name;
        // A null pointer means that the operation must log no warning at all.
        const char* warning;
    } cases[] = {
        {"stand: both flags from the script", 0, [](oCNpc& n) { n.SetBodyState(BS_STAND); }, 0x18000, 0x18000,
         1, 1, "BS_STAND", nullptr},
        {"sitting drunk: the modifier stays and blocks both answers", 0x100 | 0x4000 | 0x20000 | 0x80000,
         [](oCNpc& n) { n.SetBodyState(BS_SIT); }, 0x80000 | 0x10000 | 0x100 | BS_SIT, 0x10000 | BS_SIT, 0, 0,
         "BS_SIT", nullptr},
        {"walking, free hands dropped", 0x18000 | BS_STAND, [](oCNpc& n) { n.SetBodyState(BS_WALK); },
         0x8000 | BS_WALK, 0x8000 | BS_WALK, 1, 0, "BS_WALK", nullptr},
        {"31 is no body state", 0x18000 | 0x80, [](oCNpc& n) { n.SetBodyState(31); }, 0x18000 | 0x80, 0x18000,
         0, 0, "BS_STAND", "U:NPC: Unknown BodyState :31"},
        {"-1 neither", BS_SIT, [](oCNpc& n) { n.SetBodyState(-1); }, BS_SIT, BS_SIT, 0, 0, "BS_SIT",
         "U:NPC: Unknown BodyState :-1"},
        {"hidden is no part of the full state", 0x18000,
         [](oCNpc& n) { n.SetBodyStateModifier(BS_MOD_HIDDEN); }, 0x18000 | 0x80, 0x18000, 0, 0, "BS_STAND",
         nullptr},
        {"clearing comes after setting", 0x100, [](oCNpc& n) { n.ModifyBodyState(0x100, 0x100); }, 0, 0, 0, 0,
         "BS_STAND", nullptr},
        {"an index set by hand has no name", 0, [](oCNpc& n) { EXPECT_EQ(n.ModifyBodyState(31, 0), 31); }, 31,
         31, 0, 0, "unknown", nullptr},
        {"a clear modifier", 0x8000 | 0x1000 | 0x400,
         [](oCNpc& n) { n.ClrBodyStateModifier(BS_MOD_TRANSFORMED); }, 0x8000 | 0x400, 0x8000, 0, 0,
         "BS_STAND", nullptr},
        {"the seventh, unnamed modifier blocks as well", 0x18000,
         [](oCNpc& n) { n.SetBodyStateModifier(0x2000); }, 0x18000 | 0x2000, 0x18000, 0, 0, "BS_STAND",
         nullptr},
        {"masks reach no further than bit 18", 0, [](oCNpc& n) { n.SetBodyStateModifier(0x80000 | 0x8000); },
         0x8000, 0x8000, 1, 0, "BS_STAND", nullptr},
        {"bit 18 is the sign of the full state", 0, [](oCNpc& n) { n.ModifyBodyState(0x40000 | 0x4000, 0); },
         0x44000, static_cast<int>(0xFFFC4000u), 0, 0, "BS_STAND", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        oCNpc& npc = *New(nullptr);
        // Cleared after the character is made, so the warning count covers only the operation and
        // the questions after it.
        lines.clear();
        // Written directly, past the setters, because several rows start from bit patterns that
        // SetBodyState would not leave behind.
        npc.bodyState = c.before;
        c.op(npc);
        EXPECT_EQ(npc.bodyState, c.after);
        EXPECT_EQ(npc.GetBodyState(), static_cast<int>(c.after & 0x7F));
        EXPECT_EQ(npc.GetFullBodyState(), c.full);
        EXPECT_EQ(npc.IsBodyStateInterruptable(), c.interruptable);
        EXPECT_EQ(npc.HasBodyStateFreeHands(), c.freeHands);
        EXPECT_EQ(npc.GetBodyStateName(), c.name);
        EXPECT_EQ(Count("Warn:"), c.warning ? 1 : 0);
        if (c.warning) { EXPECT_EQ(Count(c.warning), 1); }
    }
}

// The names come in alphabetical order, one per line with a closing newline, not in bit order:
// hidden is the lowest modifier bit, 0x80, and still stands fourth.
TEST_F(NpcBodyState, ModifierTestsAndTheirNames) {
    oCNpc& npc = *New(nullptr);
    EXPECT_EQ(npc.GetBodyStateModifierNames(), "");
    // This sets bits 7 to 14, eight in all, yet six names come back: 0x2000 and 0x4000 have none.
    npc.bodyState = 0x7F80 | BS_SIT;
    EXPECT_EQ(
        npc.GetBodyStateModifierNames(),
        "BS_MOD_BURNING\nBS_MOD_CONTROLLED\nBS_MOD_DRUNK\nBS_MOD_HIDDEN\nBS_MOD_NUTS\nBS_MOD_TRANSFORMED\n");
    npc.bodyState = BS_MOD_NUTS | BS_MOD_BURNING;
    EXPECT_EQ(npc.GetBodyStateModifierNames(), "BS_MOD_BURNING\nBS_MOD_NUTS\n");
    EXPECT_EQ(npc.HasBodyStateModifier(BS_MOD_NUTS), 1);
    EXPECT_EQ(npc.HasBodyStateModifier(BS_MOD_DRUNK), 0);
    EXPECT_EQ(npc.HasBodyStateModifier(BS_MOD_NUTS | BS_MOD_DRUNK), 1) << "any bit of the mask";
    // the field is signed: a mask with the top bit tests as negative
    npc.bodyState = 0x40000;
    EXPECT_EQ(npc.HasBodyStateModifier(0x40000), 1);
    // With bit 18 set the field extends to 0xFFFC0000. Masked with 0x80000000 that leaves a
    // negative number, which counts as no; masked with 0x40000 it leaves a positive one, which
    // counts as yes. A plain test against zero would answer 1 here too.
    EXPECT_EQ(npc.HasBodyStateModifier(static_cast<int>(0x80000000u)), 0);
}

// ---- the statics ----------------------------------------------------------------------------

struct NpcStatics : NpcTest {
    // What the fight AI's load saw of the steps before it.
    struct Seen {
        int calls = 0;
        float angryTime = 0;
        // A set folds the whole array into its distinct values, so one comparison with {500}
        // proves that no range was left out.
        std::set<float> ranges;
        // ScriptInt answers -1 for a symbol it cannot find, so a counter that was never read
        // cannot pass for a real count.
        int percInitCalls = -1;
        int standValue = 0;
        int assessMagic = 0;
    };
    // One instance serves both the log listener and the test body. It lives as long as the
    // program, which is why the test resets it before use.
    static Seen& Observed() {
        static Seen s;
        return s;
    }
    static int ScriptInt(const char* name) {
        int v = -1;
        if (zCPar_Symbol* sym = parser.GetSymbol(zSTRING(name))) sym->GetValue(v, 0);
        return v;
    }
    // The fight scripts must be on disk before InitStatics runs, because that call reads them. The
    // .SRC file is the list that names the one script to compile.
    void SetUp() override {
        NpcTest::SetUp();
        // the fight script: the demo's tactics without their moves
        std::filesystem::create_directories(root + "/SCRIPTS/CONTENT/FIGHT");
        testsupport::WriteFileBytes(root + "/SCRIPTS/CONTENT/FIGHT.SRC", "FIGHT\\FIGHTAI.D\r\n");
        testsupport::WriteFileBytes(
            root + "/SCRIPTS/CONTENT/FIGHT/FIGHTAI.D",
            testsupport::ReadFileBytes(testsupport::Source("demo/data/scripts/content/fight/fightai.d")));
    }
    // The fight AI's tables are static too and have to go before the next test. After a test that
    // already called ReleaseStatics this runs a second time, on empty tables.
    void TearDown() override {
        oCNpc::ExitFightAI();
        NpcTest::TearDown();
    }
};

// Each static gets a value that InitStatics would not leave there. The listener then takes a
// snapshot in the middle of the call: what has changed by then belongs to an earlier step, what
// still has its planted value to a later one.
TEST_F(NpcStatics, InitStaticsRunsItsStepsInOrder) {
    CompileScripts();
    Observed() = Seen{};
    // the fight AI's load announces itself first: what the steps before it left is seen there
    zerr.SetLineListener([this](const zSTRING& l) {
        lines.push_back(l.ToStdString());
        // The closing message is skipped, for a snapshot taken there would overwrite the first
        // with a later state and raise the call count to 2.
        if (lines.back().find("U:AI: Reading Script-fight-ai") == std::string::npos ||
            lines.back().find("finished") != std::string::npos)
            return;
        Seen& s = Observed();
        ++s.calls;
        s.angryTime = oCNpc::NPC_ANGRY_TIME;
        s.ranges = std::set<float>(std::begin(oCNpc::percRange), std::end(oCNpc::percRange));
        s.percInitCalls = ScriptInt("PERCINITCALLS");
        s.standValue = oCNpc::bodyStateList[BS_STAND];
        s.assessMagic = oCNpc::playerPercAssessMagic;
    });
    oCNpc::NPC_ANGRY_TIME = 1;
    for (float& r : oCNpc::percRange)
        r = 7;
    oCNpc::bodyStateList[BS_STAND] = 7777;
    oCNpc::playerPercAssessMagic = -7;
    oCNpc::playerPercAssessStopMagic = -7;
    // Only the difference counts. Reading the counter first keeps the check independent of how
    // often the perception set-up ran before.
    const int initCalls = ScriptInt("PERCINITCALLS");
    lines.clear();

    oCNpc::InitStatics();
    const Seen& s = Observed();
    EXPECT_EQ(s.calls, 1);
    EXPECT_EQ(s.angryTime, 30000.0f) << "1: the angry time came before";
    EXPECT_EQ(s.ranges, std::set<float>{500.0f}) << "2: every range at 500";
    EXPECT_EQ(s.percInitCalls, initCalls + 1) << "3: the scripts' perception set-up";
    EXPECT_EQ(s.standValue, 7777) << "5: the body states come after";
    EXPECT_EQ(s.assessMagic, -7) << "6: and the player's magic perceptions";
    EXPECT_EQ(oCNpc::bodyStateList[BS_STAND], 0x18000);
    // The list keeps the low bits that the scripts give; the cut down to the two flags happens
    // later, in SetBodyState.
    EXPECT_EQ(oCNpc::bodyStateList[BS_SIT], BS_SIT | 0x10000) << "the whole script value";
    EXPECT_EQ(oCNpc::playerPercAssessMagic, parser.GetIndex(zSTRING("B_HEROASSESSMAGIC")));
    EXPECT_EQ(oCNpc::playerPercAssessStopMagic, parser.GetIndex(zSTRING("B_HEROASSESSSTOPMAGIC")));
    // The expected indices above come from the same parser lookup, so they alone would not prove
    // that the functions exist. These lines do.
    EXPECT_EQ(Count("U: NPC: Found player-perception AssessMagic."), 1);
    EXPECT_EQ(Count("U: NPC: Found player-perception AssessStopMagic."), 1);
    EXPECT_EQ(Count("U: AI: Script-func InitPerceptions not found."), 0);
    EXPECT_GT(oCNpc::s_varReferenceList.GetNum(), 0) << "7: the C_NPC variables, once per run";
    EXPECT_EQ(oCNpc::fightAITable.GetNum(), 2) << "4: the fight script's two tactics";
    EXPECT_EQ(Count("Warn:"), 0);

    oCNpc::ReleaseStatics();
    EXPECT_EQ(oCNpc::fightAITable.GetNum(), 0) << "the fight AI's tables go with the statics";
}

// Resetting the parser takes away its symbols, so InitStatics has to get along without script
// functions and constants.
TEST_F(NpcStatics, WithoutTheScriptsTheDefaultsStay) {
    CompileScripts();
    const int vars = oCNpc::s_varReferenceList.GetNum();
    parser.Reset();
    // The value that the run with scripts arrives at. Starting from it shows that a missing
    // constant does not overwrite it.
    oCNpc::NPC_ANGRY_TIME = 30000;
    oCNpc::bodyStateList[BS_SIT] = 99;
    lines.clear();
    oCNpc::InitStatics();
    EXPECT_EQ(Count("U: AI: Script-func InitPerceptions not found."), 1);
    EXPECT_EQ(Count("Warn:"), 1) << "nothing else is reported";
    EXPECT_EQ(oCNpc::NPC_ANGRY_TIME, 30000.0f);
    // The planted 99 must go: a state without a script value ends with no flags rather than with
    // what stood there before.
    EXPECT_EQ(oCNpc::bodyStateList[BS_SIT], 0);
    EXPECT_EQ(oCNpc::percRange[12], 500.0f);
    EXPECT_EQ(oCNpc::s_varReferenceList.GetNum(), vars) << "the variable list is built only once";
}

// ---- AI switches ----------------------------------------------------------------------------

struct NpcAISwitches : ::testing::Test {
    float savedFrame = 0;
    // Calling SetNpcAIDisabled with 0 also brings the skip values back to 0, so tests leave no
    // skip behind for one another.
    void SetUp() override {
        savedFrame = ztimer.frameTimeFloat;
        oCNpc::SetNpcAIDisabled(0);
    }
    void TearDown() override {
        ztimer.frameTimeFloat = savedFrame;
        oCNpc::SetNpcAIDisabled(0);
    }
    // Which of n frames let the AI run, one letter a frame: the AI asks, then the game's frame
    // advances the timers.
    static std::string Frames(int n, int (*enabled)()) {
        std::string out;
        for (int i = 0; i < n; ++i) {
            out += enabled() ? 'Y' : '.';
            oCNpc::ProcessAITimer();
        }
        return out;
    }
};

// Time beyond the skip value carries over, and reaching it exactly is not enough. With 100 and 40
// ms the timer reads 0, 40, 80, 120: the fourth frame runs and 20 remain. Then come 60, 100 and
// 140, so the seventh runs, 40 remain, and after 80 and 120 the ninth does.
TEST_F(NpcAISwitches, TheTimersFollowTheirSkipValuesFrameByFrame) {
    struct Case {
        const char* what;
        float skip;
        float frame;
        const char* frames;
    } cases[] = {
        {"every frame", 0, 40, "YYYYYYYYYYYY"},
        {"100 ms at 40 ms a frame", 100, 40, "...Y..Y.Y..Y"},
        {"100 ms at 50 ms a frame", 100, 50, "...Y.Y.Y.Y.Y"},
        {"a frame longer than the skip", 30, 100, ".YYYYYYYYYYY"},
        {"a paused game", 100, 0, "............"},
        {"never", -1, 40, "............"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ztimer.frameTimeFloat = c.frame;
        oCNpc::SetNpcAIDisabled(0);
        // Has to follow the reset above, which would put the skip value back to 0.
        oCNpc::ai_scriptStateSkip = c.skip;
        EXPECT_EQ(Frames(12, &oCNpc::IsScriptStateAIEnabled), c.frames);
        oCNpc::SetNpcAIDisabled(0);
        oCNpc::ai_messagesSkip = c.skip;
        EXPECT_EQ(Frames(12, &oCNpc::IsMessageAIEnabled), c.frames) << "the messages' pair alike";
        // The reset left the script states' skip at 0 while twelve more frames went by for the
        // messages. Their timer must not have gathered that time.
        EXPECT_EQ(oCNpc::ai_scriptStateSkipTimer, 0.0f) << "a skip value of 0 leaves its timer alone";
    }
}

TEST_F(NpcAISwitches, DisablingStopsScriptStatesAtOnceButNotMessages) {
    // With 20 of 50 ms gathered the messages would have to wait. The call sets both values to 0,
    // so they run in the very next question although the AI is disabled.
    oCNpc::ai_messagesSkip = 50;
    oCNpc::ai_messagesSkipTimer = 20;
    oCNpc::ai_baseEnabled = 0;
    oCNpc::SetNpcAIDisabled(1);
    EXPECT_EQ(oCNpc::ai_disabled, 1);
    EXPECT_EQ(oCNpc::ai_baseEnabled, 1);
    EXPECT_EQ(oCNpc::ai_scriptStateSkip, -1.0f);
    EXPECT_EQ(oCNpc::IsScriptStateAIEnabled(), 0);
    EXPECT_EQ(oCNpc::IsMessageAIEnabled(), 1);
    EXPECT_EQ(oCNpc::ai_messagesSkip, 0.0f);
    EXPECT_EQ(oCNpc::ai_messagesSkipTimer, 0.0f);
    oCNpc::SetNpcAIDisabled(0);
    EXPECT_EQ(oCNpc::ai_disabled, 0);
    EXPECT_EQ(oCNpc::IsScriptStateAIEnabled(), 1);
}

// ---- cutscenes, spell book, standing AI -----------------------------------------------------

struct NpcHelpers : NpcTest {};

// What the cutscene player would answer about a cutscene, and what it was asked to stop.
struct FakeCutscene : zCCutscene {
    // The hooks below cast each cutscene to this type without a check, so only a FakeCutscene may
    // be given to the event manager in this test.
    bool context = true, outputUnit = false, global = false;
    int stopped = 0;
};

TEST_F(NpcHelpers, OnlyAnOrdinaryCutsceneIsStopped) {
    testsupport::oCCutsceneServiceDouble cutscenes;
    cutscenes.isContext = [](zCCutscene* cs) { return static_cast<FakeCutscene*>(cs)->context; };
    cutscenes.isOutputUnit = [](zCCutscene* cs) { return static_cast<FakeCutscene*>(cs)->outputUnit; };
    cutscenes.isGlobal = [](zCCutscene* cs) { return static_cast<FakeCutscene*>(cs)->global; };
    cutscenes.stop = [](zCCutscene* cs) { ++static_cast<FakeCutscene*>(cs)->stopped; };
    oCNpc* npc = New(nullptr);
    EXPECT_EQ(npc->IsInGlobalCutscene(), 0);
    npc->StopCutscenes();
    // With 1 the call only looks for an existing manager, whereas the plain GetEM() further down
    // is used at once and makes one.
    EXPECT_EQ(npc->GetEM(1), nullptr) << "asking makes no event manager";

    struct Case {
        const char* what;
        bool context, outputUnit, global;
        int inGlobal, stopped;
    } cases[] = {
        {"an ordinary cutscene", true, false, false, 0, 1},
        {"a spoken line", true, true, false, 0, 0},
        {"a global cutscene", true, false, true, 1, 0},
        {"no cutscene context", false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* cs = new FakeCutscene;
        cs->context = c.context, cs->outputUnit = c.outputUnit, cs->global = c.global;
        npc->GetEM()->SetCutscene(cs);
        EXPECT_EQ(npc->IsInGlobalCutscene(), c.inGlobal);
        npc->StopCutscenes();
        EXPECT_EQ(cs->stopped, c.stopped);
        // Detached before the release, so the event manager does not keep a cutscene that the test
        // has given up. The stop count is read earlier for the same reason.
        npc->GetEM()->SetCutscene(nullptr);
        cs->Release();
    }
}

TEST_F(NpcHelpers, TheSpellBookAndTheStandingAI) {
    oCNpc* npc = New(nullptr);
    ASSERT_EQ(npc->GetSpellBook(), nullptr);
    npc->MakeSpellBook();
    oCMag_Book* book = npc->GetSpellBook();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->GetOwner(), npc);
    EXPECT_EQ(npc->spells, 1);
    npc->MakeSpellBook();
    EXPECT_EQ(npc->GetSpellBook(), book) << "one book a character";
    npc->DestroySpellBook();
    EXPECT_EQ(npc->GetSpellBook(), nullptr);
    // A second call, now without a book, must simply do nothing.
    npc->DestroySpellBook();

    npc->UseStandAI();
    zCAIBase* ai = npc->GetAI();
    ASSERT_NE(ai, nullptr);
    // Comparing the class definition demands this very class; a cast would also accept a derived
    // one.
    EXPECT_EQ(ai->_GetClassDef(), &oCAIHuman_Stand::classDef);
    EXPECT_EQ(ai->GetRefCtr(), 1) << "the vob holds it alone";

    // The flag holds 0 or 1 only, so 3 is stored as 1.
    npc->SetShowNews(3);
    EXPECT_EQ(npc->showNews, 1u);
    EXPECT_EQ(npc->GetDamageMultiplier(), 1.0f);
    npc->SetDamageMultiplier(0.5f);
    EXPECT_EQ(npc->GetDamageMultiplier(), 0.5f);
}

} // namespace

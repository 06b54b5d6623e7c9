// The perception, detection and AI-state built-ins through the interpreter on characters in a
// game world: the searches among what a character detected and what they bind, the state and
// routine messages queued, the state's time, dropping queued plays of an animation, the
// perception set-up, and null characters giving 0 with their warnings.

#include "tests/game/externals/character_builtins_fixture.h"

#include "game/items/oItem.h"

#include <limits>

using characterbuiltins::CharacterBuiltinsTest;

namespace {

// Drives perception and AI built-ins from C++ through a small script whose functions wrap the
// calls, and reads the effects back from the engine. SetUp parses the script, places three
// characters and forces the hero, the peasant and two items into what the guard has detected, so
// the searches choose from a fixed set. Results arrive as the returned int, in the script globals
// OTHER and ITEM, in the guard's message queue or in his state. Tests bind those globals to a
// known object before a search, because a global left alone and one set to null are different
// results. Warnings are counted in the captured log lines.
const char* const kScript = R"(
func void ZS_Look() {};
instance P_GUARD (C_NPC) { name[0] = "Guard"; guild = 3; attribute[ATR_HITPOINTS] = 10; };
instance P_PEASANT (C_NPC) { name[0] = "Peasant"; guild = 2; attribute[ATR_HITPOINTS] = 10; };
instance P_HERO (C_NPC) { name[0] = "Hero"; guild = 0; attribute[ATR_HITPOINTS] = 10; };
var C_NPC noNpc;
func int Any() { return Wld_DetectNpc(P_GUARD, -1, NOFUNC, -1); };
func int OfGuild2() { return Wld_DetectNpc(P_GUARD, -1, NOFUNC, 2); };
func int OfInstance() { return Wld_DetectNpc(P_GUARD, P_PEASANT, NOFUNC, -1); };
func int InState() { return Wld_DetectNpc(P_GUARD, -1, ZS_Look, -1); };
func int ExNoPlayer() { return Wld_DetectNpcEx(P_GUARD, -1, NOFUNC, -1, 0); };
func int ExPlayer() { return Wld_DetectNpcEx(P_GUARD, -1, NOFUNC, -1, 1); };
func int Player() { return Wld_DetectPlayer(P_GUARD); };
func int PlayerOfHero() { return Wld_DetectPlayer(P_HERO); };
func int Find(var int flags) { return Wld_DetectItem(P_GUARD, flags); };
func void Start() { AI_StartState(P_GUARD, ZS_Look, 3, "WP_TOWER"); };
func void Continue() { AI_ContinueRoutine(P_GUARD); };
func void Teleport() { AI_Teleport(P_GUARD, "WP_GATE"); };
func int StateTime() { return Npc_GetStateTime(P_GUARD); };
func void SetStateTime() { Npc_SetStateTime(P_GUARD, 5); };
func void StopWave() { Npc_StopAni(P_GUARD, "T_WAVE"); };
func void Ranges() { Perc_SetRange(2, 800); Perc_SetRange(33, 900); Perc_SetRange(-1, 900); };
func void PercTime() { Npc_SetPercTime(P_GUARD, 0.5); };
var float percEdge;
func void PercTimeEdge() { Npc_SetPercTime(P_GUARD, percEdge); };
func void Enable() { Npc_PercEnable(P_GUARD, 19, ZS_Look); Npc_PercEnable(P_GUARD, 1, ZS_Look); };
func void Disable() { Npc_PercDisable(P_GUARD, 19); };
func int Cutscene() { return Npc_IsInCutscene(P_GUARD) * 10 + Npc_IsVoiceActive(P_GUARD); };
func int Failing() {
    var int x;
    x = 0;
    x += Wld_DetectItem(noNpc, 0);
    x += Wld_DetectPlayer(noNpc);
    x += Wld_DetectNpc(noNpc, P_PEASANT, ZS_Look, -1);
    x += Wld_DetectNpcEx(noNpc, 123456, NOFUNC, -1, 1);
    x += Wld_DetectNpcExAtt(noNpc, -1, ZS_Look, -1, 1, 2);
    AI_StartState(noNpc, ZS_Look, 0, "WP_NONE");
    AI_ContinueRoutine(noNpc);
    x += Npc_GetStateTime(noNpc);
    Npc_SetStateTime(noNpc, 3);
    AI_Teleport(noNpc, "WP_NONE");
    x += Npc_IsInCutscene(noNpc);
    x += Npc_IsVoiceActive(noNpc);
    Npc_StopAni(noNpc, "T_WAVE");
    Npc_SetPercTime(noNpc, 1.0);
    Npc_PercEnable(noNpc, 1, ZS_Look);
    Npc_PercDisable(noNpc, 1);
    return x + 70;
};
)";

// The searches turn on the distances from the guard at the origin: hero 100, torch 200, peasant
// 300, bread 400. Moving one of them can change the nearest match and with it the expected
// results.
struct PerceptionBuiltins : CharacterBuiltinsTest {
    oCNpc* guard = nullptr;
    oCNpc* peasant = nullptr;
    oCNpc* hero = nullptr;
    // Both items are created with new and not added to the world here, so this fixture keeps them
    // and releases them in TearDown.
    oCItem* bread = nullptr;
    oCItem* torch = nullptr;

    // The script has to be parsed before Placed can find the P_ instances, and the objects must
    // exist before they can be forced on the guard.
    void SetUp() override {
        CharacterBuiltinsTest::SetUp();
        Start(kScript);
        guard = Placed("P_GUARD", zVEC3(0, 0, 0));
        hero = Placed("P_HERO", zVEC3(100, 0, 0), true);
        peasant = Placed("P_PEASANT", zVEC3(300, 0, 0));
        bread = new oCItem(Index("ITFO_BREAD"), 1);
        bread->SetPositionWorld(zVEC3(0, 0, 400));
        torch = new oCItem(Index("ITLS_FIXTURE"), 1);
        torch->SetPositionWorld(zVEC3(0, 0, 200));
        // The casts give the braced list one element type; a mix of character and item pointers
        // would not compile.
        for (zCVob* v : {static_cast<zCVob*>(hero), static_cast<zCVob*>(peasant), static_cast<zCVob*>(bread),
                         static_cast<zCVob*>(torch)})
            guard->ForceVobDetection(v);
    }
    // The guard's detected objects are dropped while the two items still exist; the base fixture
    // goes last.
    void TearDown() override {
        guard->ClearVobList();
        bread->Release();
        torch->Release();
        CharacterBuiltinsTest::TearDown();
    }
    using V = std::vector<std::string>;
};

// An argument of -1 or NOFUNC leaves that condition open. The hero at 100 wins wherever nothing
// excludes him, and the peasant at 300 is found only when a guild, instance, state or the
// no-player switch rules the hero out.
TEST_F(PerceptionBuiltins, CharacterSearchesBindTheNearestMatchToOther) {
    // The state is written straight into the fields instead of being started, which is enough for
    // the search by state.
    peasant->state.curState.valid = 1;
    peasant->state.curState.index = Index("ZS_LOOK");
    const struct {
        const char* fn;
        oCNpc* found;
    } cases[] = {
        {"Any", hero},           // the nearest of any kind, the hero included
        {"OfGuild2", peasant},
        {"OfInstance", peasant},
        {"InState", peasant},    // the one in ZS_Look
        {"ExNoPlayer", peasant}, // never the hero
        {"ExPlayer", hero},
    };
    for (const auto& c : cases) {
        // OTHER is reset to the guard, who is no expected result. Otherwise OfInstance could pass
        // on the peasant left behind by OfGuild2.
        Bind("OTHER", guard);
        EXPECT_EQ(CallInt(c.fn), 1) << c.fn;
        EXPECT_EQ(Bound("OTHER"), c.found) << c.fn;
    }
    // Only the valid mark is cleared and the index still names ZS_LOOK, so the search must heed
    // the mark and not the index alone.
    peasant->state.curState.valid = 0;
    Bind("OTHER", guard);
    EXPECT_EQ(CallInt("InState"), 0);
    EXPECT_EQ(Bound("OTHER"), guard) << "nothing found: OTHER is left alone";
}

// Unlike the character searches, these two overwrite their global when they find nothing: OTHER or
// ITEM becomes null instead of keeping its old object.
TEST_F(PerceptionBuiltins, PlayerAndItemSearchesBindEvenNothing) {
    Bind("OTHER", peasant);
    EXPECT_EQ(CallInt("Player"), 1);
    EXPECT_EQ(Bound("OTHER"), hero);
    Bind("OTHER", peasant);
    EXPECT_EQ(CallInt("PlayerOfHero"), 0) << "the hero detects nothing";
    EXPECT_EQ(Bound("OTHER"), nullptr);

    // With flags 0 the nearer torch at 200 beats the bread at 400. Several bits must all be
    // present on one item: the last row asks for two, and a match on either bit alone would have
    // returned an item instead of null.
    const struct {
        int flags;
        oCItem* found;
    } items[] = {{0, torch}, {1 << 21, bread}, {1 << 28, torch}, {(1 << 21) | (1 << 28), nullptr}};
    for (const auto& c : items) {
        // The peasant is no item, so neither a found item nor the expected null can be a leftover
        // from the row before.
        Bind("ITEM", peasant);
        EXPECT_EQ(CallInt("Find", c.flags), c.found ? 1 : 0) << c.flags;
        EXPECT_EQ(Bound("ITEM"), c.found) << c.flags;
    }
    // The torch matched 1 << 28 a moment ago; the added flag alone takes it out of the search.
    torch->SetFlag(0x800000); // held or flying
    EXPECT_EQ(CallInt("Find", 1 << 28), 0);
}

// Nothing is processed here. The messages are inspected while they wait in the queue, which is
// emptied between the parts so that each list holds one call's messages.
TEST_F(PerceptionBuiltins, StatesAndTheWayBackToTheRoutineAreQueued) {
    // Both globals are bound before the call because the queued message takes its other and victim
    // from them.
    Bind("OTHER", peasant);
    Bind("VICTIM", bread);
    Call("Start");
    // An assertion, since the next line casts message 0 without checking that it exists.
    ASSERT_EQ(Queue(guard), (V{"oCMsgState:EV_STARTSTATE"}));
    auto* start = static_cast<oCMsgState*>(guard->GetEM(1)->GetEventMessage(0));
    EXPECT_EQ(start->function, Index("ZS_LOOK"));
    EXPECT_EQ(start->endOldState, 1u) << "the low bit of 3";
    EXPECT_EQ(start->wp, "WP_TOWER");
    EXPECT_EQ(start->other, peasant);
    EXPECT_EQ(start->victim, nullptr) << "an item in VICTIM is no character";
    EXPECT_EQ(start->inRoutine, 1u) << "no state runs: the routine's";
    guard->GetEM(1)->KillMessages();

    Call("Continue");
    // The order matters: the character stands up, stops looking and pointing and puts the weapon
    // away before the state message, which comes last.
    EXPECT_EQ(Queue(guard), (V{"oCMsgMovement:EV_STANDUP", "oCMsgConversation:EV_STOPLOOKAT",
                               "oCMsgConversation:EV_STOPPOINTAT", "oCMsgWeapon:EV_REMOVEWEAPON",
                               "oCMsgState:EV_STARTSTATE"}));
    // Index 4 is the last of the five messages, and function 0 there names no script state.
    EXPECT_EQ(static_cast<oCMsgState*>(guard->GetEM(1)->GetEventMessage(4))->function, 0);
    guard->GetEM(1)->KillMessages();

    Call("Teleport");
    ASSERT_EQ(Queue(guard), (V{"oCMsgMovement:EV_BEAMTO"}));
    EXPECT_EQ(static_cast<oCMsgMovement*>(guard->GetEM(1)->GetEventMessage(0))->targetName, "WP_GATE");
}

// The engine keeps the time in milliseconds and the script sees seconds: 1999 reads as 1, cut and
// not rounded, and setting 5 stores 5000.
TEST_F(PerceptionBuiltins, TheStateTimeIsInWholeSecondsAndSetOnlyWhileAStateRuns) {
    Call("SetStateTime");
    EXPECT_EQ(guard->state.curState.stateTime, 0.0f) << "no state runs";
    EXPECT_EQ(CallInt("StateTime"), 0);
    guard->state.curState.valid = 1;
    guard->state.curState.stateTime = 1999;
    EXPECT_EQ(CallInt("StateTime"), 1);
    Call("SetStateTime");
    EXPECT_EQ(guard->state.curState.stateTime, 5000.0f);
    // The state was only marked as running, so the mark comes off before the fixture is torn down.
    guard->state.curState.valid = 0;
}

TEST_F(PerceptionBuiltins, StoppingAnAnimationDropsOnlyItsQueuedPlays) {
    zCEventManager* em = guard->GetEM();
    // Three names differ from the script's T_WAVE or repeat it on purpose: T_SIT is another
    // animation, and t_wave differs in case alone.
    for (const char* ani : {"T_WAVE", "T_SIT", "T_WAVE", "t_wave"})
        em->OnMessage(new oCMsgConversation(oCMsgConversation::EV_PLAYANI_NOOVERLAY, zSTRING(ani)), guard);
    em->OnMessage(new oCMsgConversation(oCMsgConversation::EV_PLAYANI, zSTRING("T_WAVE")), guard);
    Call("StopWave"); // the fixture has no model: nothing runs to stop, the queue is still cleaned
    std::vector<bool> deleted;
    // Dropped messages stay in the list and are only marked. In queue order these are the overlay
    // T_WAVE, then T_WAVE, T_SIT, T_WAVE and t_wave, so places 1 and 3 are marked.
    for (int i = 0; i < em->GetNumMessages(); ++i) deleted.push_back(em->GetEventMessage(i)->IsDeleted() != 0);
    // the overlay play stands first in the queue and stays; the name must match exactly
    EXPECT_EQ(deleted, (std::vector<bool>{false, true, false, true, false}));
}

TEST_F(PerceptionBuiltins, PerceptionsRangesAndTheirInterval) {
    // The ranges are one static table shared by all characters, so they are saved and put back.
    // The checks in between are EXPECTs, which do not leave the test before the table is restored.
    float saved[NPC_PERC_MAX];
    std::copy(std::begin(oCNpc::percRange), std::end(oCNpc::percRange), saved);
    std::fill(std::begin(oCNpc::percRange), std::end(oCNpc::percRange), 500.0f);
    Call("Ranges");
    // Slot 2 takes 800, while the calls for 33 and -1 must leave the others at the 500 filled in
    // before.
    for (int t = 0; t < NPC_PERC_MAX; ++t) EXPECT_EQ(oCNpc::percRange[t], t == 2 ? 800.0f : 500.0f) << t;
    std::copy(std::begin(saved), std::end(saved), oCNpc::percRange);

    // Half a second is stored as 500 milliseconds, and the refused values below must leave that
    // number standing.
    Call("PercTime");
    EXPECT_EQ(guard->percActiveDelta, 500.0f);
    // an interval of no number or without end is refused
    for (const float edge : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        parser.GetSymbol(zSTRING("PERCEDGE"))->SetValue(edge, 0);
        Call("PercTimeEdge");
        EXPECT_EQ(guard->percActiveDelta, 500.0f);
    }
    // The compared text stops before the value, so the warnings for both edge values are counted
    // together.
    EXPECT_EQ(Count("C: SCRIPT: Npc_SetPercTime(): illegal param: interval "), 2);

    // Two perceptions are enabled and one is disabled, which shows that disabling 19 does not
    // touch 1.
    Call("Enable");
    EXPECT_EQ(guard->GetPerceptionFunc(19), Index("ZS_LOOK"));
    EXPECT_EQ(guard->GetPerceptionFunc(1), Index("ZS_LOOK"));
    Call("Disable");
    EXPECT_FALSE(guard->HasPerception(19));
    EXPECT_TRUE(guard->HasPerception(1));
}

TEST_F(PerceptionBuiltins, NullCharactersGiveZeroWithTheirWarnings) {
    // The script returns the first answer times 10 plus the second, so one 0 covers both questions
    // for a valid character.
    EXPECT_EQ(CallInt("Cutscene"), 0);
    lines.clear();
    Bind("OTHER", peasant);
    Bind("ITEM", bread);
    // Each null call must add 0, and the 70 added at the end shows that the function ran through
    // with its sum intact.
    EXPECT_EQ(CallInt("Failing"), 70);
    EXPECT_EQ(Bound("OTHER"), peasant);
    EXPECT_EQ(Bound("ITEM"), bread);
    EXPECT_TRUE(Queue(guard).empty());
    // The lines with details tell the calls apart: Wld_DetectNpc names ZS_LOOK and P_PEASANT,
    // Wld_DetectNpcEx with 123456 and NOFUNC gives two unknowns, and Wld_DetectNpcExAtt with -1
    // has an unknown character only. The 16 caller lines match the 16 built-in calls in Failing,
    // so a call added there changes that count.
    const struct {
        const char* text;
        int times;
    } warnings[] = {
        {"C: SCRIPT: Wld_DetectItem(): illegal param: \"NONPC\" is NULL.", 1},
        {"C: SCRIPT: Wld_DetectNpc(): illegal param: \"NONPC\" is NULL.", 1},
        {"C: SCRIPT: ... aiState: ZS_LOOK, npc-name: P_PEASANT", 1},
        {"C: SCRIPT: ... aiState: [UNKNOWN], npc-name: [UNKNOWN]", 1},
        {"C: SCRIPT: ... aiState: ZS_LOOK, npc-name: [UNKNOWN]", 1},
        {"C: SCRIPT: ... aiState: ZS_LOOK, wp-name: WP_NONE", 1},
        {"C: SCRIPT: AI_ContinueRoutine(): illegal param: \"NONPC\" is NULL.", 1},
        {"C: SCRIPT: Npc_StopAni(): illegal param: \"NONPC\" is NULL.", 1},
        {"C: SCRIPT: Npc_PercDisable(): illegal param: \"NONPC\" is NULL.", 1},
        // every member names the caller once
        {"C: SCRIPT: last parser func-name: FAILING", 16},
    };
    for (const auto& w : warnings) EXPECT_EQ(Count(w.text), w.times) << w.text;
}

} // namespace

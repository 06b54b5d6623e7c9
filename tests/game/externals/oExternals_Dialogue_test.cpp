// The dialogue and spoken-line built-ins through the interpreter on two characters in a world:
// the turns that AI_Output queues on both queues, the standard lines, the waits, the walks and
// weapon moves, the info queries, running an info and its choices, a trader's goods, and their
// warnings.

#include "tests/game/session/dialogue_fixture.h"

#include "engine/world/zEventMan.h"
#include "game/externals/oExternals.h"
#include "game/session/oGame.h"
#include "tests/support/oSessionServiceDouble.h"

using dialoguetest::DialogueTest;

namespace {

// The three infos share one condition, which holds, and one function that counts the telling; they
// differ in number, importance and permanence, and the query test relies on that. Goods asks for
// 5, 1 and 0 coins for a and 2 for the missing character.
const char* const kScript = R"(
var C_NPC a;
var C_NPC b;
func void ThreeLines() {
    AI_Output(a, b, "LINE_1");
    AI_Output(b, a, "LINE_2");
    AI_Output(a, b, "LINE_3");
};
func void OneLine() { AI_Output(a, b, "ONLY"); };
func void NoListener() { AI_Output(a, victim, "ALONE"); };
func void SvmAfterLine() { AI_Output(b, a, "ASK"); AI_OutputSVM(a, b, "$GREETINGS"); };
func void Waits() { AI_Wait(a, 1.5); AI_Waitms(a, 250); AI_PlayAni(a, "T_STAND"); AI_PlayAniBS(a, "T_SIT", 3); };
func void WaitForB() { AI_WaitTillEnd(a, b); };
func void Walks() { AI_GotoWP(a, "WP_FIELD"); AI_GotoWP(a, ""); AI_GotoNpc(a, b); AI_SetWalkMode(a, 2);
                    AI_GotoFP(a, "bench"); AI_GotoNextFP(a, "bench"); AI_AlignToFP(a); AI_DrawWeapon(a); AI_RemoveWeapon(a); };
func int Fp() { return Wld_IsFPAvailable(victim, "bench"); };

var int told;
func int Yes() { return 1; };
func void TellQ() { told += 1; };
instance Q_Info (C_INFO) { npc = FIX_TALKER; nr = 1; condition = Yes; information = TellQ; description = "q"; };
instance Q_Imp (C_INFO) { npc = FIX_TALKER; nr = 2; important = 1; condition = Yes; information = TellQ; };
instance Q_Perm (C_INFO) { npc = FIX_TALKER; nr = 3; permanent = 1; condition = Yes; information = TellQ; description = "p"; };
func void Nop() {};
instance IT_COIN (C_ITEM) { flags = ITEM_MULTI; value = 1; };
func void Goods() { CreateInvItems(a, IT_COIN, 5); CreateInvItem(a, IT_COIN); CreateInvItems(a, IT_COIN, 0);
                    CreateInvItems(victim, IT_COIN, 2); };
func int Check(var int imp) { return Npc_CheckInfo(a, imp); };
func int Give(var int imp) { return Npc_GiveInfo(a, imp); };
func int Knows() { return Npc_KnowsInfo(a, Q_Info) * 10 + Npc_KnowsInfo(a, Q_Perm); };
func int KnowsNobody() { return Npc_KnowsInfo(victim, Q_Info); };
func void Choices() { Info_AddChoice(Q_Info, "yes", Nop); Info_AddChoice(Q_Info, "no", Nop); };
func void ClearThem() { Info_ClearChoices(Q_Info); };
func void WrongInfo() { Info_AddChoice(12345678, "lost", Nop); Info_ClearChoices(FIX_HERO); };
func int Finished() { return InfoManager_HasFinished(); };
func void Start() { AI_ProcessInfos(a); };
)";

// Binds the two characters to the script names. Unlike a test that needs a whole game, it starts
// no session, and the goods test depends on there being none at first.
struct Builtins : DialogueTest {
    oCNpc* a = nullptr; // the talker, A in the script
    oCNpc* b = nullptr; // the silent one, B in the script
    void SetUp() override {
        DialogueTest::SetUp();
        // Has to come before the lines below, which read the characters and bind names from the
        // compiled script.
        Cast(kScript, true);
        a = talker;
        b = silent;
        parser.SetInstance(zSTRING("A"), a);
        parser.SetInstance(zSTRING("B"), b);
        parser.SetInstance(zSTRING("VICTIM"), nullptr);
    }
    // The names are unbound before the base fixture takes the characters away, so the parser keeps
    // no pointer to them.
    void TearDown() override {
        parser.SetInstance(zSTRING("A"), nullptr);
        parser.SetInstance(zSTRING("B"), nullptr);
        DialogueTest::TearDown();
    }
    void Call(const char* fn) { parser.CallFunc(zSTRING(fn)); }
    // Copies the number out of the parser's result at once, before another call can replace it.
    int CallInt(const char* fn) { return *static_cast<int*>(parser.CallFunc(zSTRING(fn))); }
    int CallInt(const char* fn, int arg) { return *static_cast<int*>(parser.CallFunc(zSTRING(fn), arg)); }
    using V = std::vector<std::string>;
};

TEST_F(Builtins, SpokenLinesTakeTurnsThroughWaitsOnBothQueues) {
    Call("THREELINES");
    EXPECT_EQ(Queue(a), (V{"line LINE_1", "wait", "wait", "line LINE_3"}));
    EXPECT_EQ(Queue(b), (V{"wait", "line LINE_2", "wait"}));
    // each wait watches the other's message: A's first waits for line 2, B's first for line 1
    zCEventManager* ea = a->GetEM(1);
    zCEventManager* eb = b->GetEM(1);
    // The cast is unchecked, so it may be used only at positions that the queue checks above have
    // shown to be waits.
    auto watched = [](zCEventManager* em, int i) {
        return static_cast<oCMsgConversation*>(em->GetEventMessage(i))->refObject;
    };
    EXPECT_EQ(watched(eb, 0), ea->GetEventMessage(0));
    EXPECT_EQ(watched(ea, 1), eb->GetEventMessage(1));
    EXPECT_EQ(watched(ea, 2), eb->GetEventMessage(1));
    EXPECT_EQ(watched(eb, 2), ea->GetEventMessage(3));
    EXPECT_EQ(static_cast<oCMsgConversation*>(ea->GetEventMessage(0))->targetVob, b);
    // Both queues are emptied between the scenes, because pending messages decide whether the next
    // line gets waits.
    ea->KillMessages();
    eb->KillMessages();

    Call("ONELINE");
    EXPECT_EQ(Queue(a), (V{"line ONLY"})) << "nothing of B's pending: no waits";
    EXPECT_TRUE(Queue(b).empty());
    ea->KillMessages();

    Call("NOLISTENER");
    // A missing listener is reported, but the line is still queued, with a null target.
    EXPECT_EQ(Queue(a), (V{"line ALONE"}));
    EXPECT_EQ(Count("AI_Output(): illegal param: \"VICTIM\" is NULL."), 1);
    EXPECT_EQ(static_cast<oCMsgConversation*>(ea->GetEventMessage(0))->targetVob, nullptr);
    ea->KillMessages();

    Call("SVMAFTERLINE");
    // B's pending line makes A wait before the standard line, but B gets no wait in return, as it
    // would for an AI_Output.
    EXPECT_EQ(Queue(a), (V{"wait", "EV_OUTPUTSVM"}));
    EXPECT_EQ(Queue(b), (V{"line ASK"})) << "no wait for a standard line";
}

// Afterwards A's queue holds the line at 0, the wait without a watched message at 1, and at 2 the
// wait that watches B's message.
TEST_F(Builtins, AWatchedMessageFreedByItsQueueCannotMisleadTheWait) {
    Call("ONELINE");
    Call("WAITFORB"); // B's queue is empty: a wait without a watched message
    b->GetEM()->OnMessage(new oCMsgState(oCMsgState::EV_WAIT, 1000.0f), b);
    Call("WAITFORB");
    zCEventManager* ea = a->GetEM(1);
    auto* wait = static_cast<oCMsgConversation*>(ea->GetEventMessage(2));
    zCEventMessage* watched = b->GetEM(1)->GetEventMessage(0);
    ASSERT_EQ(wait->refObject, watched);
    // Taken while both B's queue and A's wait hold the message, so that clearing the queue must
    // lower it by exactly one.
    const int refs = watched->GetRefCtr();
    b->GetEM(1)->KillMessages();
    EXPECT_EQ(watched->GetRefCtr(), refs - 1) << "the wait keeps it alive, so no new message takes its place";
    // The message still exists but is no longer in B's queue, and that is what ends the wait.
    // Reading it here is valid only because A's wait still holds a reference.
    EXPECT_FALSE(b->GetEM(1)->IsRunning(watched));
    ea->KillMessages(); // releases the wait and with it the watched message
}

TEST_F(Builtins, WaitsAnimationsWalksAndWeaponsAreQueuedWithTheirFields) {
    Call("WAITS");
    zCEventManager* ea = a->GetEM(1);
    ASSERT_EQ(ea->GetNumMessages(), 4);
    // AI_Wait takes seconds and stores milliseconds, 1.5 becoming 1500, while AI_Waitms stores its
    // 250 unchanged.
    EXPECT_FLOAT_EQ(static_cast<oCMsgState*>(ea->GetEventMessage(0))->time, 1500.0f);
    EXPECT_FLOAT_EQ(static_cast<oCMsgState*>(ea->GetEventMessage(1))->time, 250.0f);
    auto* ani = static_cast<oCMsgConversation*>(ea->GetEventMessage(2));
    auto* bs = static_cast<oCMsgConversation*>(ea->GetEventMessage(3));
    EXPECT_EQ(ani->name, "T_STAND");
    // The plain animation call leaves number at 0; the BS variant puts its extra argument there, 3
    // in the script.
    EXPECT_EQ(ani->number, 0);
    EXPECT_EQ(bs->number, 3);
    ea->KillMessages();

    Call("WALKS");
    // The script makes nine calls and this one is dropped, so eight messages are expected below.
    EXPECT_EQ(Count("U:NPC:AI_GotoWP Waypoint is empty ! Ignored.message : FIX_TALKER"), 1);
    std::vector<std::pair<int, std::string>> got;
    for (int i = 0; i < ea->GetNumMessages(); ++i) {
        // The weapon messages are of another class, so the cast gives null and they are listed
        // with an empty name.
        auto* mv = dynamic_cast<oCMsgMovement*>(ea->GetEventMessage(i));
        got.emplace_back(ea->GetEventMessage(i)->GetSubType(), mv ? mv->targetName.ToStdString() : "");
    }
    const std::vector<std::pair<int, std::string>> want = {
        {oCMsgMovement::EV_GOROUTE, "WP_FIELD"}, {oCMsgMovement::EV_GOTOVOB, ""},
        {oCMsgMovement::EV_SETWALKMODE, ""},     {oCMsgMovement::EV_GOTOFP, "BENCH"},
        {oCMsgMovement::EV_GOTOFP, "BENCH"},     {oCMsgMovement::EV_ALIGNTOFP, ""},
        {oCMsgWeapon::EV_DRAWWEAPON, ""},        {oCMsgWeapon::EV_REMOVEWEAPON, ""}};
    EXPECT_EQ(got, want) << "no ranged weapon in hand: no stop of the aim";
    EXPECT_EQ(static_cast<oCMsgMovement*>(ea->GetEventMessage(1))->targetVob, b);
    EXPECT_EQ(static_cast<oCMsgMovement*>(ea->GetEventMessage(2))->targetMode, 2);
    // Both free point walks have the same sub-type and name; targetMode tells them apart, 1 for
    // AI_GotoFP and 0 for AI_GotoNextFP.
    EXPECT_EQ(static_cast<oCMsgMovement*>(ea->GetEventMessage(3))->targetMode, 1);
    EXPECT_EQ(static_cast<oCMsgMovement*>(ea->GetEventMessage(4))->targetMode, 0);

    // With no character the query answers 0 and logs the free point's name in upper case.
    EXPECT_EQ(CallInt("FP"), 0);
    EXPECT_EQ(Count("C: SCRIPT: ... fpName: BENCH"), 1);
}

TEST_F(Builtins, InfoQueriesAndChoicesActOnTheSessionsInfos) {
    parser.SetInstance(zSTRING("OTHER"), hero);
    // Importance 1 matches Q_Imp alone; the other two infos leave it unset.
    EXPECT_EQ(CallInt("CHECK", 1), 1);
    EXPECT_EQ(CallInt("CHECK", 2), 0) << "only exactly that importance";
    // Q_Info and Q_Perm both qualify, and the lower nr goes first, so this tells Q_Info.
    EXPECT_EQ(CallInt("GIVE", 0), 1);
    // The script returns ten times Q_Info plus Q_Perm, so 10 means the first is known and the
    // second is not.
    EXPECT_EQ(CallInt("KNOWS"), 10) << "told; the permanent one never reports told";
    // Q_Info is used up now, so the call falls through to Q_Perm, which can be told again and
    // again.
    EXPECT_EQ(CallInt("GIVE", 0), 1) << "the permanent one";
    EXPECT_EQ(CallInt("KNOWS"), 10);
    EXPECT_EQ(CallInt("GIVE", 5), 0);
    EXPECT_EQ(CallInt("KNOWSNOBODY"), 0);
    EXPECT_EQ(Count("C: SCRIPT: ... infoinstance: Q_INFO"), 1);

    Call("CHOICES");
    oCInfo* q = infos->GetInformation(Index("Q_INFO"));
    ASSERT_EQ(q->listChoices.GetNumInList(), 2);
    // The script adds "yes" and then "no", so the newest choice stands first in the list.
    EXPECT_EQ(q->listChoices.Get(0)->Text, "no");
    EXPECT_EQ(q->listChoices.Get(0)->Function, Index("NOP"));
    Call("CLEARTHEM");
    EXPECT_EQ(q->listChoices.GetNumInList(), 0);
    Call("WRONGINFO");
    // An id that is no symbol is printed as a number, while FIX_HERO, a symbol but no info, is
    // printed by name.
    EXPECT_EQ(Count("Info_AddChoice(): wrong or non-existant info with instance-id: 12345678, with text: lost"), 1);
    EXPECT_EQ(Count("Info_ClearChoices(): wrong or non-existant info with instance-id: FIX_HERO"), 1);
    EXPECT_EQ(Count("C: SCRIPT: last parser func-name: WRONGINFO"), 2);
}

TEST_F(Builtins, ProcessInfosQueuesTheDialogueOnlyWhileNoneRuns) {
    EXPECT_EQ(CallInt("FINISHED"), 1);
    Call("START");
    ASSERT_EQ(Queue(a), (V{"EV_PROCESSINFOS"}));
    auto* msg = static_cast<oCMsgConversation*>(a->GetEM(1)->GetEventMessage(0));
    // The message is aimed at the character itself, the one whose infos are to be processed.
    EXPECT_EQ(msg->targetVob, a);
    // Giving the shared manager a character makes the dialogue count as running, without the
    // queued message being handled.
    oCInformationManager::GetInformationManager().SetNpc(a);
    EXPECT_EQ(CallInt("FINISHED"), 0);
    Call("START");
    EXPECT_EQ(a->GetEM(1)->GetNumMessages(), 1) << "a running dialogue: nothing more";
    // The manager is shared by all tests, so the dialogue is ended here to keep it from running on
    // into the next one.
    oCInformationManager::GetInformationManager().Abort();
}

TEST_F(Builtins, GoodsAreMadeInTheCharactersInventoryAndNoneForNobody) {
    oCSessionServiceDouble hooks;
    // Stands in for the session's item creation. The multi flag is what lets the five coins and
    // the single one merge into one stack.
    hooks.createItem = [](int instance) -> oCItem* {
        auto* item = new oCItem;
        item->instanceIndex = instance;
        item->flags = ITM_FLAG_MULTI;
        return item;
    };
    hooks.Install();
    Call("GOODS");
    EXPECT_EQ(a->inventory.GetAmount(Index("IT_COIN")), 0) << "nothing without a game session";
    {
        // The session lives only in this block, so it is gone before the service double is
        // removed.
        oCGame session;
        // Even with a session present, the flag for a world being read stops the creation; it is
        // cleared before the third run.
        session.inLoadWorld = 1;
        Call("GOODS");
        EXPECT_EQ(a->inventory.GetAmount(Index("IT_COIN")), 0) << "nothing while a world file is read";
        session.inLoadWorld = 0;
        Call("GOODS");
    }
    hooks.Remove();
    // The script ran three times, but only the last run made coins: 5 + 1 + 0 = 6.
    EXPECT_EQ(a->inventory.GetAmount(Index("IT_COIN")), 6) << "five and one, in one stack; none for an amount of 0";
    // The two coins meant for the missing character did not end up with the hero.
    EXPECT_EQ(hero->inventory.GetAmount(Index("IT_COIN")), 0);
    // One report for each of the three runs, so the character is checked even when no item could
    // be made.
    EXPECT_EQ(Count("Npc_CreateInvItems(): illegal param: \"VICTIM\""), 3) << "the missing character is reported";
}

} // namespace

// Talking and trade glue: partners, a question asked and answered through scripted keys, the
// waiting for a question, and trade offers that go back or change hands.
#include "tests/game/npc/detect_fixture.h"

#include "engine/cutscene/zCSCutscene.h"
#include "engine/ui/zinput.h"
#include "engine/world/zEventMan.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpc_Messages.h"
#include "tests/support/oCutsceneServiceDouble.h"

namespace {

using namespace detecttest;
using aitest::Func;
using aitest::ScriptInt;

// Each function bumps a counter of its own, so a test can tell which answer ran and how often.
// B_NPCBye is named in no message below; its counter shows that a waiting ended by itself.
const char* kTalkScripts = R"(
var int yesCalls;
var int noCalls;
var int byeCalls;
func void Q_Yes() { yesCalls += 1; };
func void Q_No() { noCalls += 1; };
func void B_NPCBye() { byeCalls += 1; };
)";

// The action key as a script of the test sets it.
struct ScriptedKeys : zCInput {
    // The two flags are independent: held is a lasting state, toggled a single press that the
    // first query uses up.
    bool held = false, toggled = false;
    void ProcessInputEvents() override {}
    float GetState(unsigned short key) override { return key == 5 && held ? 1.0f : 0.0f; }
    // Reading the toggle of key 5 clears it, so a second query in the same frame gets 0. A query
    // for another key must leave the flag alone, or the press would be lost before the code under
    // test asks for it.
    int GetToggled(unsigned short key) override {
        const bool t = key == 5 && toggled;
        if (key == 5) toggled = false;
        return t ? 1 : 0;
    }
};

// The hero is the player at the origin and the asker stands 200 units away. A question travels in
// three steps: Ask queues it at the asker, Frame lets the queue start it, and SetCurrentAnswer
// offers an answer. The script counters are read after a further Frame.
struct Talk : DetectTest {
    oCNpc* hero = nullptr;
    oCNpc* asker = nullptr;
    ScriptedKeys keys;
    zCInput* savedInput = nullptr;

    void SetUp() override {
        DetectTest::SetUp();
        // Both script texts go into one compile, so the counters exist beside the AI scripts.
        CompileScripts(std::string(aitest::kAIScripts) + kTalkScripts);
        savedInput = zinput;
        // The global now points into the fixture, so TearDown has to put the old pointer back
        // before the fixture is gone.
        zinput = &keys;
        hero = Body(zVEC3());
        oCNpc::player = hero;
        asker = Body(zVEC3(0, 0, 200));
        oCNpc::SetPerceptionRange(19, 500);
        // These are statics that outlive a test. They are reset so that an answer from an earlier
        // test cannot count here; -2 differs from the -1, 0 and 1 that the tests pass.
        oCNpc::s_lastAnswer = -2;
        oCNpc::s_lastAnswerKey = 0;
    }
    void TearDown() override {
        zinput = savedInput;
        DetectTest::TearDown();
    }
    // Builds a question with Q_YES and Q_NO as its two outcomes and queues it at the asker.
    // Nothing is being waited for until the next Frame. The time matters to the waiting variant,
    // which is called with 250 and 5000.
    oCMsgConversation* Ask(int sub = oCMsgConversation::EV_ASK, float time = 0) {
        auto* msg = new oCMsgConversation(static_cast<oCMsgConversation::TConversationSubType>(sub),
                                          Func("Q_YES"), Func("Q_NO"), time);
        msg->text = "Yes";
        msg->name = "No";
        asker->GetEM()->OnMessage(msg, asker);
        return msg;
    }
    // One pass over the asker's queue only; the hero's own messages are not processed.
    void Frame() { asker->GetEM()->ProcessMessageList(); }
};

TEST_F(Talk, PartnersAreSetTogetherAndKeptByOthers) {
    oCNpc* third = Body(zVEC3(100, 0, 0));
    // One call sets both sides, while the SetTalkingWith calls below are checked on the hero's
    // side.
    hero->StartTalkingWith(asker);
    EXPECT_EQ(hero->GetTalkingWith(), asker);
    EXPECT_EQ(asker->GetTalkingWith(), hero);
    // With 0 as second argument the call clears the partner only if it names the current one. The
    // third character is not the partner, so the asker stays; the same call with the asker clears
    // it.
    hero->SetTalkingWith(third, 0);
    EXPECT_EQ(hero->GetTalkingWith(), asker) << "another than the partner, not talking: kept";
    hero->SetTalkingWith(asker, 0);
    EXPECT_EQ(hero->GetTalkingWith(), nullptr);
    hero->SetTalkingWith(third, 1);
    EXPECT_EQ(hero->GetTalkingWith(), third);
    // A null partner with 0 clears whoever is set, here the third character.
    hero->SetTalkingWith(nullptr, 0);
    EXPECT_EQ(hero->GetTalkingWith(), nullptr);
    asker->StopTalkingWith();
    EXPECT_EQ(hero->GetTalkingWith(), nullptr);
    asker->SetCanTalk(2);
    EXPECT_EQ(asker->CanTalk(), 0);
    // The timer is set to 0 by hand instead of letting time pass: CanTalk answers 0 while it runs
    // and 1 once it is used up.
    asker->canTalkTimer = 0;
    EXPECT_EQ(asker->CanTalk(), 1);
}

TEST_F(Talk, AQuestionIsAnsweredOnceThroughTheKeys) {
    // The question stays open while the hero has the asker in focus; the end of this test clears
    // the focus to close it.
    hero->SetFocusVob(asker);
    Ask();
    Frame();
    ASSERT_EQ(asker->IsWaitingForAnswer(), 1);
    EXPECT_EQ(asker->CanBeTalkedTo(), 1);

    // The yes and no columns are running totals, not calls per step. That is why yes stays at 1 in
    // the last row, where handled is 0 because no question is left to take the answer.
    struct Step {
        const char* name;
        bool held, toggled;
        int answer;
        int handled, yes, no;
    } steps[] = {
        {"the key opens the selection, no answer yet", true, true, 0, 1, 0, 0},
        {"held with no answer", true, false, 0, 1, 0, 0},
        {"yes", true, false, 1, 1, 1, 0},
        {"the question is gone", true, false, 1, 0, 1, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        keys.held = s.held, keys.toggled = s.toggled;
        // The return value tells whether a waiting question took the input. The counters are
        // compared only after the Frame that follows.
        EXPECT_EQ(asker->SetCurrentAnswer(s.answer, s.held, hero), s.handled);
        Frame();
        EXPECT_EQ(ScriptInt("YESCALLS"), s.yes);
        EXPECT_EQ(ScriptInt("NOCALLS"), s.no);
    }
    EXPECT_EQ(asker->IsWaitingForAnswer(), 0);

    // releasing the key commits the answer without a toggle in that call
    Ask();
    Frame();
    keys.held = true, keys.toggled = true;
    asker->SetCurrentAnswer(0, 1, hero);
    keys.held = false;
    // The -1 carries no new choice: the 0 passed while the key was down is what gets committed. So
    // the no counter goes from 0 to 1 and the yes counter keeps the 1 from the loop.
    EXPECT_EQ(asker->SetCurrentAnswer(-1, 0, hero), 1);
    Frame();
    EXPECT_EQ(ScriptInt("NOCALLS"), 1);
    EXPECT_EQ(ScriptInt("YESCALLS"), 1);

    // without the key the question is not answered and the box closes
    Ask();
    Frame();
    keys.held = false, keys.toggled = false;
    // A yes is passed, but the key is neither down nor toggled, so it is refused and the yes
    // counter stays at 1.
    EXPECT_EQ(asker->SetCurrentAnswer(1, 0, hero), 0);
    EXPECT_EQ(ScriptInt("YESCALLS"), 1);
    // the hero turns away and lets go of the key: the question ends unanswered
    hero->ClearFocusVob();
    Frame();
    Frame();
    EXPECT_EQ(asker->IsWaitingForAnswer(), 0);
    EXPECT_EQ(ScriptInt("YESCALLS"), 1);
}

TEST_F(Talk, WaitingForAQuestionEndsWithTheYesAnswerOrTheGoodbye) {
    // Each Frame uses up 100 of the waiting time. Of 250, two frames leave 50 and no goodbye; the
    // third goes past the end and B_NPCBye runs once.
    ztimer.frameTimeFloat = 100;
    Ask(oCMsgConversation::EV_WAITFORQUESTION, 250);
    Frame();
    EXPECT_EQ(asker->SetCurrentAnswer(-1, 0, hero), 0) << "only a yes answers";
    Frame();
    EXPECT_EQ(ScriptInt("BYECALLS"), 0);
    Frame();
    EXPECT_EQ(ScriptInt("BYECALLS"), 1);
    Frame();
    EXPECT_EQ(asker->IsWaitingForAnswer(), 0);

    // 5000 cannot run out within the two frames used here, so the yes must be what ends the
    // waiting. The goodbye counter keeps its 1 from the first half.
    Ask(oCMsgConversation::EV_WAITFORQUESTION, 5000);
    Frame();
    EXPECT_EQ(asker->SetCurrentAnswer(1, 0, hero), 1);
    Frame();
    EXPECT_EQ(ScriptInt("YESCALLS"), 1);
    EXPECT_EQ(asker->IsWaitingForAnswer(), 0);
    EXPECT_EQ(ScriptInt("BYECALLS"), 1);
}

TEST_F(Talk, ACutsceneThatIsNotGlobalStopsForTheTalk) {
    // The lambdas below capture nothing, so the values they read and record need static storage.
    // They are set anew before use because statics keep their value between runs.
    static zCCutscene* stopped;
    static bool global;
    stopped = nullptr;
    testsupport::oCCutsceneServiceDouble cutscenes;
    cutscenes.isContext = [](zCCutscene*) { return true; };
    cutscenes.isOutputUnit = [](zCCutscene*) { return false; };
    cutscenes.isGlobal = [](zCCutscene*) { return global; };
    cutscenes.stop = [](zCCutscene* cs) { stopped = cs; };
    auto* cs = new zCCutscene;
    for (bool g : {true, false}) {
        SCOPED_TRACE(g ? "global" : "not global");
        global = g;
        stopped = nullptr;
        asker->GetEM()->SetCutscene(cs);
        // a spoken line of the cutscene is running
        auto* line = new oCMsgConversation(oCMsgConversation::EV_PLAYANISOUND, zSTRING("LINE"));
        line->SetCutsceneMode(1);
        asker->GetEM()->OnMessage(line, asker);
        // This query also acts: it stops the running line, and the cutscene too if that is not
        // global. The checks after it depend on this call having been made.
        EXPECT_EQ(asker->CanBeTalkedTo(), 1);
        EXPECT_EQ(stopped, g ? nullptr : cs);
        EXPECT_TRUE(line->IsDeleted()) << "the running line is stopped in either case";
        // The queue is emptied and the cutscene detached, so the second round starts as the first
        // did and the Release after the loop comes when the manager no longer refers to it.
        asker->GetEM()->KillMessages();
        asker->GetEM()->SetCutscene(nullptr);
    }
    cs->Release();

    // in "ZS_TALK" only an empty queue lets the hero talk
    asker->state.StartAIState(zSTRING("ZS_TALK"), 0, 0, 0, 0);
    EXPECT_EQ(asker->CanBeTalkedTo(), 1);
    // No Frame follows, so the output message is still queued when the question is put again, and
    // the answer turns from 1 to 0.
    asker->GetEM()->OnMessage(new oCMsgConversation(oCMsgConversation::EV_OUTPUT, hero), asker);
    EXPECT_EQ(asker->CanBeTalkedTo(), 0);
}

struct Trade : Talk {
    // Returns what PutInInv hands back rather than the item created here, since the inventory
    // decides which object it keeps. The creation reference is dropped, so the caller must not
    // release the result.
    oCItem* Stack(oCNpc* owner, int instance, int amount, bool stackable) {
        auto* item = new oCItem;
        item->instanceIndex = instance;
        item->amount = amount;
        if (stackable) item->SetFlag(ITM_FLAG_MULTI);
        oCItem* kept = owner->PutInInv(item);
        item->Release();
        return kept;
    }
    // An instance that is not in the inventory counts as 0, so the tests can compare amounts
    // without a null check.
    static int Amount(oCNpc* npc, int instance) {
        oCItem* item = npc->inventory.IsIn(instance, 1);
        return item ? item->amount : 0;
    }
};

TEST_F(Trade, ACancelledTradeReturnsTheItems) {
    oCItem* gold = Stack(hero, 901, 5, true);
    oCItem* bread = Stack(asker, 902, 1, false);
    hero->OpenTradeContainer(gold, asker, 2);
    ASSERT_NE(hero->GetTradeItem(), nullptr);
    EXPECT_EQ(hero->GetTradeItem()->amount, 2);
    EXPECT_EQ(Amount(hero, 901), 3);
    EXPECT_EQ(hero->tradeContainer->posX, 4096) << "the hero's offer stands on the right";
    // A second offer from the same stack joins the first: 2 + 1 = 3 offered in a single entry, and
    // 5 - 3 = 2 left with the hero.
    hero->OpenTradeContainer(gold, asker, 1);
    EXPECT_EQ(hero->GetTradeItem()->amount, 3) << "one more of the offered stack";
    EXPECT_EQ(hero->tradeContainer->GetContents()->GetNumInList(), 1);
    EXPECT_EQ(Amount(hero, 901), 2);
    // The bread is a single item, so offering one takes the whole entry out of the asker's
    // inventory.
    asker->OpenTradeContainer(bread, hero, 1);
    EXPECT_EQ(Amount(asker, 902), 0);
    EXPECT_EQ(asker->tradeContainer->GetMode(), 5);

    // Closing the hero's side alone also closes the asker's: both offers go back and both partners
    // are cleared.
    hero->CloseTradeContainer();
    EXPECT_EQ(Amount(hero, 901), 5);
    EXPECT_EQ(Amount(asker, 902), 1);
    EXPECT_EQ(hero->GetTradeItem(), nullptr);
    EXPECT_EQ(asker->GetTradeItem(), nullptr);
    EXPECT_EQ(hero->GetTradeNpc(), nullptr);
    EXPECT_EQ(asker->GetTradeNpc(), nullptr);
    EXPECT_EQ(hero->tradeContainer->IsOpen(), 0);

    // without a module the check still closes both containers
    hero->OpenTradeContainer(Stack(hero, 903, 1, false), asker, 1);
    asker->OpenTradeContainer(asker->inventory.IsIn(902, 1), hero, 1);
    EXPECT_EQ(asker->CheckItemReactModule(hero, hero->GetTradeItem()), 0);
    EXPECT_EQ(Amount(hero, 903), 1);
    EXPECT_EQ(Amount(asker, 902), 1);
}

// The trade manager's module: bread for a gold piece (instance 901).
struct BreadForGold : oCItemReactModule {
    int reactions = 0;
    // Offers 3 pieces on purpose, so that the single piece a player gets in the test is visibly a
    // reduction.
    void GetOfferedInstance(int& instance, int& amount) override { instance = 901, amount = 3; }
    // The running count doubles as the result. It starts at 0, so the first reaction returns 1,
    // which lets the exchange go through.
    int StartReaction(int) override { return ++reactions; }
};

TEST_F(Trade, AnOfferFromTheModuleAndAReactionThatExchanges) {
    static BreadForGold module;
    module.reactions = 0;
    // The hook lives in the shared session and not in the fixture. It is set back to null at the
    // end, or later tests would find this module too.
    npctest::FakeSession::Life().getTradeModule = [](oCNpc*, oCNpc*, oCItem*) -> oCItemReactModule* {
        return &module;
    };
    Stack(asker, 901, 10, true);
    hero->OpenTradeContainer(Stack(hero, 902, 1, false), asker, 1);
    asker->OpenTradeOffer(hero);
    ASSERT_NE(asker->GetTradeItem(), nullptr);
    EXPECT_EQ(asker->GetTradeItem()->GetInstance(), 901);
    EXPECT_EQ(asker->GetTradeItem()->amount, 1) << "one piece for a player";
    // The check runs the reaction and, on its result, exchanges the offers: the asker's gold goes
    // from 10 to 9 and the hero gets the 1.
    EXPECT_EQ(asker->CheckItemReactModule(hero, hero->GetTradeItem()), 1);
    EXPECT_EQ(module.reactions, 1);
    EXPECT_EQ(Amount(asker, 902), 1) << "the bread changed hands";
    EXPECT_EQ(Amount(hero, 901), 1);
    EXPECT_EQ(Amount(asker, 901), 9);
    npctest::FakeSession::Life().getTradeModule = nullptr;
}

TEST_F(Trade, AnExchangeGivesEachTheOthersOffer) {
    hero->OpenTradeContainer(Stack(hero, 901, 4, true), asker, 4);
    asker->OpenTradeContainer(Stack(asker, 902, 1, false), hero, 1);
    // Called directly, without a module or a reaction. One call moves both offers: the full stack
    // of 4 one way and the bread the other, leaving neither with any of what he gave.
    asker->ExchangeTradeModules(hero);
    EXPECT_EQ(Amount(asker, 901), 4);
    EXPECT_EQ(Amount(hero, 902), 1);
    EXPECT_EQ(Amount(hero, 901), 0);
    EXPECT_EQ(Amount(asker, 902), 0);
}

} // namespace

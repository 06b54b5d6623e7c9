// The state and conversation messages' handlers: starting a state and waiting, a spoken line's
// duration and subtitle channel, cutscene names, quick looks, looking and pointing that end as
// they should, output units and the information manager's steps.
#include "engine/mesh/zMorphMesh_Instance.h"
#include "engine/model/zModelInstance.h"
#include "engine/ui/zview.h"
#include "engine/world/zEventMan.h"
#include "game/npc/oNpcMessage.h"
#include "tests/game/npc/ai_fixture.h"
#include "tests/support/oCutsceneServiceDouble.h"
#include "tests/support/oDialogueServiceDouble.h"

namespace {

using namespace aitest;

struct Conversation : AITest {
    testsupport::oCCutsceneServiceDouble cutscenes;
    testsupport::oCDialogueServiceDouble dialogue;
    float savedPerChar = 0;
    void SetUp() override {
        AITest::SetUp();
        savedPerChar = zCView::s_fViewTimePerChar;
        // At 100 ms per character the expected durations can be read off the text length. The
        // value is a static of the view and is put back afterwards.
        zCView::s_fViewTimePerChar = 100;
    }
    void TearDown() override {
        zCView::s_fViewTimePerChar = savedPerChar;
        AITest::TearDown();
    }
};

// The handlers answer 1 when a message is done and 0 when it wants another frame. EV_DoState
// finishes in one call, and by then the state's begin function has already run once.
TEST_F(Conversation, AStateMessageStartsTheStateAndWaitingCountsDown) {
    oCNpc* npc = Placed("NPC_PLAIN");
    oCMsgState start(oCMsgState::EV_STARTSTATE, Func("ZS_FIXTURE"), 0, zSTRING("WP_GATE"));
    EXPECT_EQ(npc->EV_DoState(&start), 1);
    EXPECT_EQ(npc->state.GetState(), Func("ZS_FIXTURE"));
    EXPECT_EQ(npc->scriptWp, "WP_GATE");
    EXPECT_EQ(ScriptInt("ZSBEGIN"), 1);

    oCMsgState wait(oCMsgState::EV_WAIT, 450.0f);
    ztimer.frameTimeFloat = 100;
    // Starts at 1 because the call that ends the loop does not reach the increment. The time goes
    // 350, 250, 150, 50, -50, so the fifth call is done. The limit of 100 keeps a handler that
    // never finishes from hanging the test.
    int frames = 1;
    while (!npc->EV_Wait(&wait) && frames < 100)
        ++frames;
    EXPECT_EQ(frames, 5) << "done once the time is below 0";
}

TEST_F(Conversation, ALinesDurationAndSubtitleChannelFollowWhoTakesPart) {
    oCNpc* speaker = Placed("FARMER_ALDO");
    oCNpc* partner = Placed("NPC_PLAIN", zVEC3(100, 0, 0));
    oCNpc* hero = Placed("PC_HERO", zVEC3(-100, 0, 0));
    hero->SetAsPlayer();
    static bool globalScene = false;
    // The lambda captures nothing and can reach only a static. Its initialiser runs once per
    // program, hence this separate assignment.
    globalScene = false;
    cutscenes.playingGlobalCutscene = [](zCWorld*) { return globalScene; };
    const int talk = Func("ZS_TALK");

    // without a sound the text's length times the time per character, from 1 to 8 seconds
    struct Duration {
        int chars;
        int ms;
    } durations[] = {{1, 1000}, {10, 1000}, {25, 2500}, {79, 7900}, {200, 8000}};
    // A new message for each length, since the first call works out the duration and stores it in
    // paramB. One character would give 100 ms and is raised to 1000, 79 give 7900 just below the
    // limit, 200 would give 20000 and are cut to 8000.
    for (const Duration& d : durations) {
        oCMsgConversation line(oCMsgConversation::EV_PLAYSOUND, zSTRING("NOSUCH.WAV"),
                               zSTRING(std::string(d.chars, 'a').c_str()));
        EXPECT_EQ(speaker->EV_PlaySound(&line), 0);
        EXPECT_EQ(line.paramB, d.ms) << d.chars;
    }

    // A global cutscene decides first and gives 3. Otherwise the partner counts: nobody gives 5,
    // another character 2, and the hero 1 if the speaker is in ZS_TALK, else 5.
    struct Channel {
        const char* what;
        oCNpc* with;
        bool speakerTalks;
        bool global;
        int channel;
    } channels[] = {
        {"said to nobody", nullptr, false, false, 5},
        {"said to nobody in a global cutscene", nullptr, false, true, 3},
        {"between two others", partner, false, false, 2},
        {"between two others in a global cutscene", partner, false, true, 3},
        {"to the hero in a dialogue", hero, true, false, 1},
        {"to the hero outside one", hero, false, false, 5},
    };
    for (const Channel& c : channels) {
        SCOPED_TRACE(c.what);
        speaker->talkOther = c.with;
        globalScene = c.global;
        // The row before the last leaves ZS_TALK running. Without this the last one would still
        // find the speaker in a dialogue.
        speaker->state.ClearAIState();
        if (c.speakerTalks) speaker->state.StartAIState(talk, 0, 0, 0, 0);
        oCMsgConversation line(oCMsgConversation::EV_PLAYSOUND, zSTRING("NOSUCH.WAV"), zSTRING("Good day."));
        speaker->EV_PlaySound(&line);
        EXPECT_EQ(line.paramA, c.channel);
        // it ends when its time is up, the talking face stops
        ztimer.frameTime = 600;
        // "Good day." has nine characters, so 900 ms are raised to 1000. The first call only sets
        // the line up; the next leaves 400 ms and answers 0, the one after goes below 0 and
        // answers 1.
        EXPECT_EQ(speaker->EV_PlaySound(&line), 0);
        EXPECT_EQ(speaker->EV_PlaySound(&line), 1);
    }
    // The partner is a plain pointer to another character, so it is cleared before the tear-down
    // takes the characters away.
    speaker->talkOther = nullptr;
}

TEST_F(Conversation, CutsceneNamesGetTheirExtension) {
    oCNpc* npc = Placed("NPC_PLAIN");
    static std::vector<std::string> started;
    started.clear();
    // Returning no cutscene also shows that the handler reports the message as done whether or not
    // one was started.
    cutscenes.startCutscene = [](zCWorld*, const zSTRING& name, zCVob*) -> zCCutscene* {
        started.push_back(name.ToStdString());
        return nullptr;
    };
    struct Case {
        const char* name;
        const char* started;
    } cases[] = {{"intro", "intro.CS"}, {"gate.cs", "gate.cs"}, {"a.b.cs", "a.b.cs"}, {".cs", ".cs.CS"}};
    // A name with an extension is passed on unchanged, in its own case. A dot in first place does
    // not count as the start of one, so ".cs" still gets ".CS" added.
    for (const Case& c : cases) {
        oCMsgConversation msg(oCMsgConversation::EV_CUTSCENE, zSTRING(c.name));
        EXPECT_EQ(npc->EV_Cutscene(&msg), 1);
        // A fatal check, because back() on an empty vector is undefined.
        ASSERT_FALSE(started.empty());
        EXPECT_EQ(started.back(), c.started) << c.name;
    }
    oCMsgConversation none(oCMsgConversation::EV_CUTSCENE, zSTRING(""));
    const size_t before = started.size();
    EXPECT_EQ(npc->EV_Cutscene(&none), 1);
    EXPECT_EQ(started.size(), before);
    EXPECT_TRUE(Logged("U: NPC: Tried to play Cutscene (or Output-Unit) with no name. That is evil !"));
}

TEST_F(Conversation, LooksAndPointsEndAsTheyShould) {
    oCNpc* npc = Placed("NPC_PLAIN");
    // The look target checked below belongs to the animation controller, which has to exist first.
    npc->InitHumanAI();
    oCNpc* other = Placed("NPC_PLAIN", zVEC3(0, 0, 200));
    ztimer.frameTime = 100;

    // a quick look lasts two seconds
    oCMsgConversation quick(oCMsgConversation::EV_QUICKLOOK, other);
    int frames = 1;
    while (!npc->EV_QuickLook(&quick) && frames < 100)
        ++frames;
    // Twenty calls at 100 ms each make up the 2000 ms.
    EXPECT_EQ(frames, 20);

    // a look runs until it is stopped; the stop takes the running look out of the queue
    zCEventManager* em = npc->GetEM();
    // Allocated with new because it goes into the queue, which keeps it over several frames. The
    // stop messages can live on the stack, as their handlers are called directly.
    auto* look = new oCMsgConversation(oCMsgConversation::EV_LOOKAT, other);
    em->OnMessage(look, npc);
    em->ProcessMessageList();
    EXPECT_EQ(npc->lookAtMessage, look);
    EXPECT_EQ(npc->GetAnictrl()->GetLookTarget(), other);
    oCMsgConversation stop(oCMsgConversation::EV_STOPLOOKAT);
    // The handler clears lookAtMessage at once, and after the next pass the queue is empty. From
    // here on the test no longer touches look, which the queue may have freed.
    EXPECT_EQ(npc->EV_StopLookAt(&stop), 1);
    EXPECT_EQ(npc->lookAtMessage, nullptr);
    em->ProcessMessageList();
    EXPECT_EQ(em->GetNumMessages(), 0);
    EXPECT_EQ(npc->GetAnictrl()->GetLookTarget(), nullptr);

    // pointing: the same through the queue
    auto* point = new oCMsgConversation(oCMsgConversation::EV_POINTAT, other);
    em->OnMessage(point, npc);
    em->ProcessMessageList();
    ASSERT_EQ(npc->pointAtMessage, point);
    oCMsgConversation stopPoint(oCMsgConversation::EV_STOPPOINTAT);
    EXPECT_EQ(npc->EV_StopPointAt(&stopPoint), 1);
    EXPECT_EQ(npc->pointAtMessage, nullptr);
    em->ProcessMessageList();
    EXPECT_EQ(em->GetNumMessages(), 0);
}

TEST_F(Conversation, OutputUnitsAndTheInformationManager) {
    oCNpc* npc = Placed("NPC_PLAIN");
    oCNpc* hero = Placed("PC_HERO", zVEC3(100, 0, 0));
    hero->SetAsPlayer();
    static std::vector<int> units;
    static int infoSteps = 0, infoExits = 0;
    static bool finished = false;
    // These statics survive the test, so they are reset before the hooks can write to them.
    units.clear(), infoSteps = infoExits = 0, finished = false;
    // A negative number means that the name is unknown. The handler then logs the name and starts
    // nothing, but still reports the message as done so that it does not block the queue.
    cutscenes.libValidateOU = [](const zSTRING& name) { return name == "DIA_HELLO" ? 12 : -1; };
    cutscenes.startOutputUnit = [](zCWorld*, int unit, zCVob*) -> zCCutscene* {
        units.push_back(unit);
        return nullptr;
    };
    dialogue.infoUpdate = [] { ++infoSteps; };
    dialogue.infoExit = [] { ++infoExits; };
    dialogue.infoManagerHasFinished = [] { return finished; };

    oCMsgConversation hello(oCMsgConversation::EV_OUTPUT, zSTRING("DIA_HELLO"));
    hello.targetVob = hero;
    EXPECT_EQ(npc->EV_Output(&hello), 1);
    oCMsgConversation unknown(oCMsgConversation::EV_OUTPUT, zSTRING("DIA_NONE"));
    EXPECT_EQ(npc->EV_Output(&unknown), 1);
    EXPECT_EQ(units, (std::vector<int>{12}));
    EXPECT_TRUE(Logged("U: AI: Output-unit DIA_NONE not found !"));

    // the dialogue: set up in the first frame, one step per frame until it is over
    oCMsgConversation infos(oCMsgConversation::EV_PROCESSINFOS, static_cast<zCVob*>(npc));
    // The hero runs the dialogue and the message carries the other character. The three calls make
    // two updates between them, and the one that finds the manager finished answers 1.
    EXPECT_EQ(hero->EV_ProcessInfos(&infos), 0);
    EXPECT_EQ(hero->EV_ProcessInfos(&infos), 0);
    finished = true;
    EXPECT_EQ(hero->EV_ProcessInfos(&infos), 1);
    EXPECT_EQ(infoSteps, 2);
    oCMsgConversation stop(oCMsgConversation::EV_STOPPROCESSINFOS);
    EXPECT_EQ(hero->EV_StopProcessInfos(&stop), 1);
    // Counted over both messages: the end of the dialogue and the stop together call the exit
    // once.
    EXPECT_EQ(infoExits, 1);
}

} // namespace

namespace {

using namespace aitest;

// The face of the demo's human blinks while it is awake.
TEST_F(AITest, TheFaceBlinksWhileTheCharacterIsAwake) {
    CopyModels();
    oCNpc* npc = NewHuman("FARMER_ALDO", "FARMER_ALDO");
    // Hit points above 0, so that the table alone decides whether the character is awake.
    npc->attribute[NPC_ATR_HITPOINTS] = npc->attribute[NPC_ATR_HITPOINTSMAX] = 20;
    world->AddVob(npc);
    npc->InitHumanAI();
    auto* ai = dynamic_cast<oCAIHuman*>(npc->GetAnictrl());
    ASSERT_NE(ai, nullptr);
    zCModelNodeInst* head = npc->GetModel()->SearchNode(zSTRING(zMDL_NODE_NAME_HEAD));
    ASSERT_NE(head, nullptr);
    auto* face = dynamic_cast<zCMorphMesh*>(head->nodeVisual);
    ASSERT_NE(face, nullptr);
    // Without this animation the rows that expect no blinking would pass for the wrong reason.
    ASSERT_NE(face->SearchAni(zSTRING("R_EYESBLINK")), nullptr);
    struct Step {
        int bodyState, unconscious;
        int blinks;
    } steps[] = {{BS_STAND, 0, 1}, {BS_LIE, 0, 0}, {BS_STAND, 0, 1}, {BS_STAND, 1, 0}};
    // All steps use the same character, so the order matters. Lying down has to take the running
    // blink off the face, standing up brings it back, and the unconscious row comes last because
    // nothing ends its AI state.
    for (const Step& s : steps) {
        npc->SetBodyState(s.bodyState);
        if (s.unconscious) npc->state.StartAIState(-4, 0, 0, 0, 0);
        int deleted = 0;
        ai->DoAI(npc, deleted);
        EXPECT_EQ(ai->eyeBlinkActive, static_cast<unsigned>(s.blinks)) << s.bodyState << " " << s.unconscious;
        EXPECT_EQ(face->randAniList.GetNum(), s.blinks);
    }
    world->RemoveVob(npc);
    npc->DeleteHumanAI();
}

} // namespace

// The cutscene context: its processing step with the distance, trigger and role checks and the
// play results they give, start, stop (with the properties' onStop script function), interrupt
// and resume, the contexts of a cutscene file, of a library unit and of a cutscene object, the
// history entry, the stage, the save-game entries and the debug print.
#include "tests/engine/cutscene/cutscene_support.h"

#include "engine/base/zDisk.h"
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"
#include "engine/cutscene/zCCSContext.h"
#include "engine/cutscene/zCCSPlayer.h"
#include "engine/cutscene/zCCSPool.h"
#include "engine/cutscene/zCCSProps.h"
#include "engine/net/zPlayerInfo.h"
#include "engine/script/zParser.h"
#include "engine/world/zWorld.h"
#include "tests/support/testsupport.h"

#include <filesystem>
#include <functional>

using namespace cstest;

namespace {

// Captures the log at filter level 8. The level is set after the capture base is constructed, so
// the base's constructor cannot override it.
struct tLog : LogCapture {
    tLog() { zerr.SetFilterLevel(8); }
};

// A player that reports the global cutscene of the test's choice and records what it forgets.
class tPlayer : public zCCSPlayer {
public:
    // Hands out whatever the test put into playing; the context compares it with itself to tell
    // its own run from another's.
    zCCSCutsceneContext* GetPlayingGlobalCutscene() override { return playing; }
    // Records the pointer without taking a reference, so an entry may outlive its context and
    // serves for comparison only. A cutscene that is not a context is recorded as null.
    void ForgetCutscene(zCCutscene* cs) override { forgotten.push_back(dynamic_cast<zCCSCutsceneContext*>(cs)); }
    zCCSCutsceneContext* playing = nullptr;
    std::vector<zCCSCutsceneContext*> forgotten;
};

// Properties that refuse the objects without a role (the stage's) with the reason of the test.
class tProps : public zCCSProps {
public:
    // Stage objects come without a role, so a null role is what marks them. Real roles go through
    // the normal check even while the stage is refused.
    int CheckRole(zCCSRole* role, zCVob* vob) override { return refuseStageObjects && !role ? 0 : zCCSProps::CheckRole(role, vob); }
    // The context asks for this after a refused check: 2 makes it interrupt, while the 1 and 3
    // used below make it stop.
    int GetCheckRoleResult() override { return reason; }
    int refuseStageObjects = 0;
    int reason = 0;
};

// A context whose stage objects the test can add.
class tContext : public zCCSCutsceneContext {
public:
    using zCCSCutsceneContext::zCCSCutsceneContext;
    using zCCutscene::RegisterAdditionalVob;
};

// One sync step holding one command. The reference from new passes to the block list it is
// inserted into, so callers do not release the step.
zCCSSyncBlock* Step(const char* ref, float minTime) {
    auto* step = new zCCSSyncBlock;
    step->InsertBlock(Atomic(ref, minTime), 0);
    return step;
}

// Shared scene for the context tests: Aldo as main role, a chair that can become a stage object, a
// stage, a recording player and one ready cutscene. The frame timer is global, so it is saved, set
// to zero and put back afterwards.
struct ContextTest : ::testing::Test {
    zCWorld world;
    // The vobs are kept alive by the world, not by these records.
    tActor aldo, prop;
    zCVob* stage = nullptr;
    tPlayer* player = nullptr;
    tContext* ctx = nullptr;
    // Points to the properties of the context made last and is owned by that context. It is no
    // longer valid once the context has released them.
    tProps* props = nullptr;
    zCCSCutsceneContext* elsewhere = nullptr; // another global cutscene
    float savedTime = 0;

    void SetUp() override {
        savedTime = ztimer.totalTimeFloat;
        ztimer.totalTimeFloat = 0;
        aldo = Place("ALDO", zVEC3(0, 0, 0));
        prop = Place("CHAIR", zVEC3(100, 0, 0));
        stage = Place("STAGE", zVEC3(0, 0, 0)).vob;
        player = new tPlayer;
        elsewhere = new zCCSCutsceneContext;
        // Comes last, since the cutscene is given the player, the stage and Aldo.
        ctx = MakeCutscene();
    }
    void TearDown() override {
        // A test that has released its context itself sets ctx to null.
        if (ctx) ctx->Release();
        // a context still playing is held by its role objects' managers, which it holds
        for (const tActor& a : {aldo, prop})
            a.em->SetCutscene(nullptr);
        // The player goes after the contexts that were given it as their owner.
        player->Release();
        elsewhere->Release();
        ztimer.totalTimeFloat = savedTime;
    }
    // A role object in the world (which holds it).
    tActor Place(const char* name, const zVEC3& pos) {
        tActor a = MakeActor(name);
        a.vob->SetPositionWorld(pos);
        world.AddVob(a.vob);
        // Gives up the reference from new. This must follow AddVob, or the vob would be gone
        // before the world holds it.
        a.vob->Release();
        return a;
    }
    // "SCENE.CS": Aldo's one step of a second, on the stage, Aldo bound as main role.
    tContext* MakeCutscene() {
        // Builds a fresh context and also points props at its new properties, so a test can call
        // this again for each case. The caller gets one reference.
        auto* c = new tContext;
        props = new tProps;
        props->name = "SCENE.CS";
        // The default properties are released before the pointer is overwritten. The new tProps
        // passes its only reference to the context.
        c->properties->Release();
        c->properties = props;
        // The role must exist before Aldo is added as main role, because a vob that fits no role
        // is refused.
        c->NewRole("ALDO");
        c->InsertBlock(Step("ALDO", 1.0f), 0);
        c->SetOwnerPlayer(player);
        c->SetStage(stage);
        c->AddMainRole(aldo.vob);
        return c;
    }
    // The run state by the time stamp, "stopped" once the player was told to forget it.
    std::string State() const {
        // Asked before the time stamp, so a context the player was told to forget counts as
        // stopped whatever its stamp says.
        if (std::find(player->forgotten.begin(), player->forgotten.end(), ctx) != player->forgotten.end())
            return "stopped";
        // The three negative stamps are states and not times. Other values are the start of the
        // current step in seconds, so a start at time 0 reads as playing.
        const float t = ctx->GetLastTimeStamp();
        return t == -1.0f ? "not started" : t == -2.0f ? "interrupted" : t == -3.0f ? "forced" : "playing";
    }
    // The timer counts in milliseconds, so At(1.5f) sets 1500.
    static void At(float seconds) { ztimer.totalTimeFloat = seconds * 1000.0f; }
};

// ---- the processing step --------------------------------------------------------------------

TEST_F(ContextTest, ThePlayResultsComeFromTheChecksInTheirOrder) {
    using F = std::function<void(ContextTest&)>;
    // One call of Play. ok is its return value and result the code from GetLastPlayResult: 0
    // started, 1 stopped, 2 interrupted, 3 resumed, 4 goes on, 6 start failed, 7 resume failed, 8
    // too far, 10 no trigger, 11 role check failed. A context that gives up before these checks
    // also reports 4.
    struct tStep {
        float at;   // seconds of the frame timer
        float x;    // the camera's distance along x
        F before;   // done before the step
        int ok;
        int result;
        const char* state;
    };
    // setUp changes a freshly made context before its first step and may be null. The steps then
    // run in order on that same context.
    struct Case {
        const char* what;
        F setUp;
        std::vector<tStep> steps;
    };
    // An empty function, which the loop recognises and does not call.
    auto none = F();
    auto trigger = F([](ContextTest& t) { t.ctx->HandleTrigger(); });
    auto finish = F([](ContextTest& t) { t.aldo.em->DoneAll(); });
    // The reason is captured by value, because the returned function runs long after this one has
    // ended.
    auto refuse = [](int reason) {
        return F([reason](ContextTest& t) {
            t.props->refuseStageObjects = 1;
            t.props->reason = reason;
        });
    };
    auto accept = F([](ContextTest& t) { t.props->refuseStageObjects = 0; });
    // The distance is taken between the position given to Play and the main role, as 15/16 of the
    // largest axis offset plus 3/8 of the others. Aldo at (-500,40,0) gives 468.75 + 15 = 483.75
    // and may start; at (-500,0,100) it is 468.75 + 37.5 = 506.25 and too far. A refusal that can
    // pass leaves the state alone, so the next step can still start the cutscene.
    const std::vector<Case> cases = {
        {"not loaded", [](ContextTest& t) { t.ctx->loaded = 0; }, {{0, 0, none, 1, 4, "not started"}}},
        {"no properties",
         [](ContextTest& t) {
             // Released and cleared together, so the context neither leaks its properties nor
             // keeps a dangling pointer. The fixture's props must not be used again until
             // MakeCutscene has set it.
             t.ctx->properties->Release();
             t.ctx->properties = nullptr;
         },
         {{0, 0, none, 0, 4, "not started"}}},
        {"interrupted by force", [](ContextTest& t) { t.ctx->ForcedInterrupt(); }, {{0, 0, none, 0, 4, "forced"}}},
        {"the pool forbids it", [](ContextTest& t) { t.ctx->allowedToPlay = 0; }, {{0, 0, none, 0, 4, "not started"}}},
        {"no main role",
         [](ContextTest& t) {
             // The context holds a reference to its main role, which has to be given back before
             // the pointer is cleared.
             t.ctx->mainRoleVob->Release();
             t.ctx->mainRoleVob = nullptr;
         },
         {{0, 0, none, 0, 4, "not started"}}},
        {"too far before the start", nullptr, {{0, 1000, none, 0, 8, "not started"}, {1, 0, none, 1, 0, "playing"}}},
        {"no distance limit", [](ContextTest& t) { t.props->distance = -1; }, {{0, 1e6f, none, 1, 0, "playing"}}},
        {"just within the distance: 15/16 of the largest and 3/8 of the others",
         nullptr,
         {{0, 0, F([](ContextTest& t) { t.aldo.vob->SetPositionWorld(zVEC3(-500, 40, 0)); }), 1, 0, "playing"}}},
        {"just beyond it",
         nullptr,
         {{0, 0, F([](ContextTest& t) { t.aldo.vob->SetPositionWorld(zVEC3(-500, 0, 100)); }), 0, 8, "not started"}}},
        {"waits for its trigger",
         [](ContextTest& t) { t.props->hasToBeTriggerd = 1; },
         {{0, 0, none, 0, 10, "not started"}, {1, 0, trigger, 1, 0, "playing"}}},
        {"a role nobody can take",
         [](ContextTest& t) { t.ctx->NewRole("BOB"); },
         {{0, 0, none, 0, 11, "not started"}}},
        {"starts and goes on", nullptr, {{0, 0, none, 1, 0, "playing"}, {0.5f, 0, none, 1, 4, "playing"}}},
        {"plays to its end and stops",
         nullptr,
         {{0, 0, none, 1, 0, "playing"}, {0.5f, 0, none, 1, 4, "playing"}, {1.5f, 0, finish, 1, 1, "stopped"}}},
        {"a looping cutscene starts over",
         [](ContextTest& t) { t.props->csLoop = 1; },
         {{0, 0, none, 1, 0, "playing"}, {1.5f, 0, finish, 1, 4, "playing"}}},
        {"another global cutscene runs",
         [](ContextTest& t) {
             // A global cutscene may not start beside another one. The refusal is result 6 with a
             // return value of 1, and it ends once the player reports nothing playing.
             t.props->globalCutscene = 1;
             t.player->playing = t.elsewhere;
         },
         {{0, 0, none, 1, 6, "not started"},
          {1, 0, F([](ContextTest& t) { t.player->playing = nullptr; }), 1, 0, "playing"}}},
        {"the global cutscene that runs is this one",
         [](ContextTest& t) {
             // The running global cutscene is compared by identity, so a context does not block
             // itself.
             t.props->globalCutscene = 1;
             t.player->playing = t.ctx;
         },
         {{0, 0, none, 1, 0, "playing"}}},
        {"a role object plays another cutscene",
         [](ContextTest& t) {
             // Aldo's manager keeps the other cutscene alive after this function drops its own
             // reference, and a manager that is busy prevents the start.
             auto* other = new zCCutscene;
             t.aldo.em->SetCutscene(other);
             other->Release();
         },
         {{0, 0, none, 1, 6, "not started"},
          {1, 0, F([](ContextTest& t) { t.aldo.em->SetCutscene(nullptr); }), 1, 0, "playing"}}},
        {"a non-looping cutscene plays on out of range",
         nullptr,
         {{0, 0, none, 1, 0, "playing"}, {0.5f, 1000, none, 1, 4, "playing"}}},
        {"a looping cutscene stops out of range",
         [](ContextTest& t) { t.props->csLoop = 1; },
         {{0, 0, none, 1, 0, "playing"}, {0.5f, 1000, none, 0, 1, "stopped"}}},
        {"a role check that fails with reason 2 interrupts, the next step resumes",
         [](ContextTest& t) { t.ctx->RegisterAdditionalVob(t.prop.vob); },
         {{0, 0, none, 1, 0, "playing"}, {0.5f, 0, refuse(2), 0, 2, "interrupted"}, {1, 0, accept, 1, 3, "playing"}}},
        {"a role check that fails otherwise stops",
         [](ContextTest& t) { t.ctx->RegisterAdditionalVob(t.prop.vob); },
         {{0, 0, none, 1, 0, "playing"}, {0.5f, 0, refuse(1), 0, 1, "stopped"}}},
        {"a restored run resumes",
         [](ContextTest& t) { t.ctx->timeStamp = zCCSCutsceneContext::kInterrupted; },
         {{0, 0, none, 1, 3, "playing"}}},
        {"a restored run that cannot resume",
         [](ContextTest& t) {
             // Sets the stamp directly, as reading a save game leaves it. With Aldo's manager busy
             // the resume fails with 7, but the stamp stays interrupted, so the next step tries
             // again.
             t.ctx->timeStamp = zCCSCutsceneContext::kInterrupted;
             auto* other = new zCCutscene;
             t.aldo.em->SetCutscene(other);
             other->Release();
         },
         {{0, 0, none, 1, 7, "interrupted"},
          {1, 0, F([](ContextTest& t) { t.aldo.em->SetCutscene(nullptr); }), 1, 3, "playing"}}},
        {"a forced interrupt waits for the forced resume",
         nullptr,
         {{0, 0, none, 1, 0, "playing"},
          {0.5f, 0, F([](ContextTest& t) { t.ctx->ForcedInterrupt(); }), 0, 4, "forced"},
          {1, 0, F([](ContextTest& t) { t.ctx->ForcedResume(); }), 1, 3, "playing"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ctx->Release(); // the last reference may be a role object's
        // A context still playing is held by Aldo's manager. Clearing it frees the old context and
        // leaves Aldo ready to play the next one.
        aldo.em->SetCutscene(nullptr);
        // Must be empty before a new context is made: that one could get the address of an old
        // one, and State would then report it as stopped.
        player->forgotten.clear();
        player->playing = nullptr;
        // The distance cases move Aldo, and a position left over would make the next case too far.
        aldo.vob->SetPositionWorld(zVEC3(0, 0, 0));
        ctx = MakeCutscene();
        if (c.setUp) c.setUp(*this);
        int n = 0;
        for (const tStep& s : c.steps) {
            SCOPED_TRACE(testing::Message() << "step " << n++);
            // The time is set before the step's action, so a forced interrupt or resume runs at
            // the time of its own step.
            At(s.at);
            if (s.before) s.before(*this);
            EXPECT_EQ(ctx->Play(zVEC3(s.x, 0, 0)), s.ok);
            // Receives the short text, which is shown only when the code differs.
            zSTRING text;
            EXPECT_EQ(ctx->GetLastPlayResult(text), s.result) << text.ToStdString();
            EXPECT_EQ(State(), s.state);
        }
        if (State() == "playing") {
            EXPECT_EQ(aldo.em->GetCutscene(), ctx) << "the main role's manager runs the context";
        }
    }
}

TEST_F(ContextTest, TheStepsPlayTheirWindowFromTheTimeBaseOfTheCurrentStep) {
    // A second step is needed to see the time base change in the middle of a run.
    ctx->InsertBlock(Step("ALDO", 1.0f), 1);
    At(10);
    ASSERT_EQ(ctx->Play(zVEC3(0, 0, 0)), 1);
    EXPECT_FLOAT_EQ(ctx->GetLastTimeStamp(), 10.0f) << "the frame timer's total time in seconds";
    EXPECT_FLOAT_EQ(ctx->GetLastTimePoint(), 0.0f);
    At(10.25f);
    ctx->Play(zVEC3(0, 0, 0));
    EXPECT_NEAR(ctx->GetLastTimePoint(), 0.25f, 1e-5f);
    // A step ends when its commands no longer run and its minimum time is over. This settles the
    // first condition and the jump to 11.5 the second.
    aldo.em->DoneAll();
    At(11.5f);
    ctx->Play(zVEC3(0, 0, 0));
    EXPECT_EQ(ctx->GetActualBlockNum(), 1) << "the second step";
    // The new base is the time of the frame that changed the step, 11.5, and not the 11.0 at which
    // the first step's second was over. The overshoot is not carried into the next step.
    EXPECT_FLOAT_EQ(ctx->GetLastTimeStamp(), 11.5f) << "a new time base";
    EXPECT_FLOAT_EQ(ctx->GetLastTimePoint(), 0.0f);
    EXPECT_EQ(props->playToEnd, 1);
    EXPECT_TRUE(ctx->IsPlaying());
}

// A context built around a library's unit and not a cutscene. It is known by its reference number,
// which also serves as its object name.
TEST_F(ContextTest, AnOutputUnitSkipsTheChecksAndPlaysItsSpeakersLine) {
    auto* unit = new zCCSBlock;
    unit->SetRoleName("DIA_ALDO_HELLO");
    unit->InsertBlock(Atomic("SPEAKER", 1.0f), 0);
    // The fixture's cutscene makes way, so that ctx means the output unit from here on.
    ctx->Release();
    ctx = new tContext(unit, 7, 1);
    EXPECT_EQ(ctx->IsCutscene(), 0);
    EXPECT_EQ(ctx->IsOutputUnit(), 1);
    EXPECT_EQ(ctx->GetReference(), 7);
    EXPECT_EQ(ctx->AreU(7), 1);
    EXPECT_EQ(ctx->GetObjectName(), "7");
    ASSERT_NE(ctx->properties, nullptr) << "the base's properties stay";
    ctx->SetOwnerPlayer(player);
    ctx->AddRoleOU(aldo.vob);
    // A context with 0 here does not play, as the table above shows, so the test gives the
    // permission itself.
    ctx->allowedToPlay = 1;
    // The position is a million units away, far beyond the distance at which the fixture's
    // cutscene refuses to start.
    EXPECT_EQ(ctx->Play(zVEC3(1e6f, 0, 0)), 1) << "no distance, trigger or role check";
    zSTRING text;
    EXPECT_EQ(ctx->GetLastPlayResult(text), zCCSCutsceneContext::CS_PLAY_STARTPLAY);
    EXPECT_EQ(aldo.em->GetCutscene(), ctx);
    // Stopping makes Aldo's manager let go of the context, so the release that follows can drop
    // the last reference.
    ctx->Stop();
    ctx->Release();
    // Keeps TearDown from releasing the context a second time.
    ctx = nullptr;
    EXPECT_EQ(unit->GetRefCtr(), 1) << "the library's unit stays the library's";
    unit->Release();
}

TEST_F(ContextTest, AReusedOutputUnitContextTakesTheOtherLineAndACutsceneIgnoresIt) {
    auto* first = new zCCSBlock;
    first->SetRoleName("A");
    auto* second = new zCCSBlock;
    second->SetRoleName("B");
    auto* ou = new tContext(first, 1, 1);
    // The new block takes the place of the old one, so the context still has a single child. A
    // null block is ignored and the line stays.
    ou->UseThisSubBlock(second);
    EXPECT_EQ(ou->GetNumOfChilds(), 1);
    EXPECT_EQ(ou->GetChild(0), second);
    ou->UseThisSubBlock(nullptr);
    EXPECT_EQ(ou->GetChild(0), second);
    ou->Release();
    // A cutscene keeps its own steps; only an output unit lets its block be exchanged.
    ctx->UseThisSubBlock(second);
    EXPECT_NE(ctx->GetChild(0), second);
    // Counts of 1 show that the contexts gave back their references, to the exchanged block as
    // well as to the one held at the end.
    EXPECT_EQ(first->GetRefCtr(), 1);
    EXPECT_EQ(second->GetRefCtr(), 1);
    first->Release();
    second->Release();
}

TEST_F(ContextTest, AContextOfACutsceneObjectCopiesItsStepsAndWaitsForProperties) {
    auto* source = new zCCutscene;
    source->InsertBlock(Step("ALDO", 1), 0);
    source->InsertBlock(Step("ALDO", 2), 1);
    // The 99 is dropped: the last argument says this is no output unit, and its reference becomes
    // 0.
    auto* copy = new tContext(source, 99, 0);
    EXPECT_EQ(copy->GetReference(), 0);
    EXPECT_EQ(copy->GetObjectName(), "0");
    EXPECT_EQ(copy->properties, nullptr);
    EXPECT_EQ(copy->IsCutscene(), 1);
    ASSERT_EQ(copy->GetNumOfChilds(), 2);
    // The list is copied but the blocks are shared, so both cutscenes point to the same step.
    EXPECT_EQ(copy->GetChild(1), source->GetChild(1));
    tLog cap;
    EXPECT_EQ(copy->Play(zVEC3(0, 0, 0)), 0);
    EXPECT_EQ(cap.Count("B: CS \"??\": Cutscene has no properties-object"), 1);
    EXPECT_EQ(copy->GetCSName(), "");
    EXPECT_EQ(copy->AreU(zSTRING("")), 0);
    EXPECT_EQ(copy->ReplayCutscene(), 0);
    copy->Release();
    EXPECT_EQ(source->GetChild(1)->GetRefCtr(), 1) << "the steps stay the source's";
    source->Release();
}

// ---- stopping -------------------------------------------------------------------------------

struct OnStopTest : ContextTest, testsupport::ScratchTree {
    zCOption options;
    // The global options pointer is borrowed for the test and has to be put back in TearDown.
    zCOption* savedOptions = nullptr;

    void SetUp() override {
        root = testsupport::ScratchDir("csonstop");
        zFILE::SetRootDirectory(zSTRING(root));
        savedOptions = zoptions;
        options.Init("", false);
        options.SetDirString(DIR_SCRIPTS, "\\SCRIPTS\\");
        zoptions = &options;
        // The script gives the stop function one visible effect: it stores the name it is passed
        // in STOPPED, which Stopped reads back.
        Write("SCRIPTS/T.D", "class C_NPC { var int id; };\r\n"
                             "var C_NPC self;\r\nvar C_NPC other;\r\nvar C_NPC victim;\r\n"
                             "var string STOPPED;\r\n"
                             "func void SCENE_STOPPED(var string name) { STOPPED = name; };\r\n");
        // The file was written behind the file system's directory cache, which has to be emptied
        // so the parser can find it.
        zFILE::FlushDirectoryCache();
        parser.Reset();
        // Parsing is switched on for this one script and off again once its code is made.
        zCParser::enableParsing = 1;
        zoptions->ChangeDir(DIR_SCRIPTS);
        parser.Parse("T.D");
        parser.CreatePCode();
        zCParser::enableParsing = 0;
        ASSERT_EQ(parser.Error(), 0);
        // The scene is built after the script is ready, since its contexts call into the parser
        // when they stop.
        ContextTest::SetUp();
    }
    void TearDown() override {
        // Contexts go first, while the script they may call is still loaded; the parser and the
        // options follow.
        ContextTest::TearDown();
        parser.Reset();
        zoptions = savedOptions;
        zFILE::FlushDirectoryCache();
    }
    // Reads the script's variable; an empty string means that the function did not run.
    std::string Stopped() const {
        zSTRING v;
        parser.GetSymbol(zSTRING("STOPPED"))->GetValue(v);
        return v.ToStdString();
    }
};

TEST_F(OnStopTest, AStoppedCutsceneCallsItsOnStopFunctionWithItsNameAndTheMainRoleAsSelf) {
    props->scriptFuncOnStop = "SCENE_STOPPED";
    // Makes the cutscene wait for a trigger, so the test can see that stopping uses the trigger
    // up.
    props->hasToBeTriggerd = 1;
    ctx->HandleTrigger();
    ASSERT_EQ(ctx->Play(zVEC3(0, 0, 0)), 1);
    // Begins after the start, so only the lines of Stop are counted.
    tLog cap;
    ctx->Stop();
    EXPECT_EQ(Stopped(), "SCENE.CS");
    // The script's SELF refers to the vob itself, and OTHER is cleared because the call has no
    // second person.
    EXPECT_EQ(parser.GetSymbol(zSTRING("SELF"))->GetInstanceAdr(), static_cast<void*>(aldo.vob));
    EXPECT_EQ(parser.GetSymbol(zSTRING("OTHER"))->GetInstanceAdr(), nullptr);
    EXPECT_EQ(cap.Count("CS: Calling onStop-ScriptFunction SCENE_STOPPED"), 1);
    EXPECT_EQ(cap.Count("B: CS \"SCENE.CS\": Stopping cutscene-context ..."), 1);
    EXPECT_EQ(cap.Count("B: CS: Cutscene-Context stopped."), 1);
    EXPECT_EQ(player->forgotten, std::vector<zCCSCutsceneContext*>{ctx});
    EXPECT_EQ(ctx->wasTriggered, 0) << "a new run waits for a new trigger";
    EXPECT_EQ(props->playToEnd, 0);
    EXPECT_EQ(aldo.em->GetCutscene(), nullptr);
}

TEST_F(OnStopTest, TheFunctionIsCalledOnlyWhenTheMainRoleRanThisCutscene) {
    struct Case {
        const char* what;
        const char* func;
        bool start;
        const char* stopped;
        int warned;
    } cases[] = {
        {"ran it", "SCENE_STOPPED", true, "SCENE.CS", 0},
        {"never started", "SCENE_STOPPED", false, "", 0},
        {"no function", "", true, "", 0},
        {"a missing function", "NO_SUCH_FUNC", true, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The parser lives through all the cases, so the value left by the case before has to be
        // wiped.
        parser.GetSymbol(zSTRING("STOPPED"))->SetValue(zSTRING(""));
        ctx->Release();
        // Each case ends with Stop, which frees Aldo's manager, so the new context finds him
        // available.
        ctx = MakeCutscene();
        props->scriptFuncOnStop = c.func;
        if (c.start) {
            ASSERT_EQ(ctx->Play(zVEC3(0, 0, 0)), 1);
        }
        tLog cap;
        ctx->Stop();
        EXPECT_EQ(Stopped(), c.stopped);
        // Expected once for the missing function and not at all in the other cases, so an empty
        // name gives no warning.
        EXPECT_EQ(cap.Count("CS: onStop-ScriptFunction not found: \"NO_SUCH_FUNC\""), c.warned);
        EXPECT_EQ(cap.Count("B: CS: Cutscene-Context stopped."), 1) << "the stop completes";
    }
}

TEST_F(ContextTest, AContextWithoutAPlayerCannotStopAndSaysSo) {
    ASSERT_EQ(ctx->Play(zVEC3(0, 0, 0)), 1);
    // Stop needs the player to tell it to forget the context. Without one it logs the fact and
    // returns before it changes anything.
    ctx->SetOwnerPlayer(nullptr);
    tLog cap;
    ctx->Stop();
    EXPECT_EQ(cap.Count("B: CS: Cutscene \"SCENE.CS\" has no player"), 1);
    EXPECT_EQ(aldo.em->GetCutscene(), ctx) << "nothing changed";
    EXPECT_EQ(State(), "playing");
    // With the player back the same call succeeds, which shows that the refused stop left the run
    // intact.
    ctx->SetOwnerPlayer(player);
    ctx->Stop();
    EXPECT_EQ(aldo.em->GetCutscene(), nullptr);
}

TEST_F(ContextTest, InterruptsAndTheirLogLines) {
    ASSERT_EQ(ctx->Play(zVEC3(0, 0, 0)), 1);
    tLog cap;
    // A plain interrupt frees the role's manager and clears playToEnd, and the next Play resumes
    // by itself.
    ctx->Interrupt();
    EXPECT_EQ(cap.Count("B: CS \"SCENE.CS\": Interrupt"), 1);
    EXPECT_EQ(ctx->GetLastTimeStamp(), zCCSCutsceneContext::kInterrupted);
    EXPECT_EQ(props->playToEnd, 0);
    EXPECT_EQ(aldo.em->GetCutscene(), nullptr);
    // Has no effect here, because it answers only to a forced interrupt.
    ctx->ForcedResume();
    EXPECT_EQ(ctx->GetLastTimeStamp(), zCCSCutsceneContext::kInterrupted) << "only a forced interrupt is resumed";
    // Resuming sets playToEnd again, which the check after the forced interrupt relies on.
    ctx->Play(zVEC3(0, 0, 0));
    EXPECT_EQ(cap.Count("B: CS \"SCENE.CS\": Resume playing ..."), 1);
    ctx->ForcedInterrupt();
    EXPECT_EQ(cap.Count("B: CS \"SCENE.CS\": Forced Interrupt"), 1);
    EXPECT_EQ(ctx->IsForcedInterrupted(), 1);
    EXPECT_EQ(props->playToEnd, 1) << "kept";
    ctx->HandleTrigger();
    EXPECT_EQ(cap.Count("B: CS \"SCENE.CS\": HandleTrigger"), 1);
}

TEST_F(ContextTest, TheRoleReactionsCheckInterruptsOrStopsAPlayingContextOnly) {
    // The chair takes part without a role, which makes it an object the test's properties can
    // refuse.
    ctx->RegisterAdditionalVob(prop.vob);
    props->refuseStageObjects = 1;
    props->reason = 2;
    // The failed check is reported although the context does not play yet, but only a running
    // context is interrupted or stopped by it.
    EXPECT_EQ(ctx->CheckRoleReactions(), 0);
    EXPECT_EQ(State(), "not started") << "not changed before it plays";
    props->refuseStageObjects = 0;
    ASSERT_EQ(ctx->Play(zVEC3(0, 0, 0)), 1);
    EXPECT_EQ(ctx->CheckRoleReactions(), 1);
    props->refuseStageObjects = 1;
    EXPECT_EQ(ctx->CheckRoleReactions(), 0);
    EXPECT_EQ(State(), "interrupted");
    zSTRING text;
    EXPECT_EQ(ctx->GetLastPlayResult(text), zCCSCutsceneContext::CS_PLAY_INTERRUPT);
    props->refuseStageObjects = 0;
    // Resumes the interrupted run. Without this the last check would meet a context that does not
    // play and would leave it unchanged.
    ctx->Play(zVEC3(0, 0, 0));
    props->refuseStageObjects = 1;
    props->reason = 3;
    EXPECT_EQ(ctx->CheckRoleReactions(), 0);
    EXPECT_EQ(State(), "stopped");
}

// ---- queries, history entry and stage --------------------------------------------------------

TEST(CutsceneContext, ThePlayResultsHaveTheirShortTexts) {
    // Indexed by the numeric play result, so the order of the texts is part of what is tested.
    const char* texts[] = {"startplay", "stop", "interpt", "resumed", "cont.", "xxx",
                           "startfail", "res.fail", "TooFar", "Max", "NoTrigger", "CheckFail"};
    auto* c = new zCCSCutsceneContext;
    // Runs one past both ends of the table: -1 and 12 have no text and must give "N/A", with the
    // code still returned as it is.
    for (int r = -1; r <= 12; ++r) {
        c->lastPlayResult = static_cast<zCCSCutsceneContext::zTCSPlayResult>(r);
        zSTRING text;
        EXPECT_EQ(c->GetLastPlayResult(text), r);
        EXPECT_EQ(text.ToStdString(), r >= 0 && r <= 11 ? texts[r] : "N/A") << r;
    }
    c->Release();
}

TEST(CutsceneContext, TheNameAnswersByteForByteAndTheSwitchKeepsItsOldValue) {
    auto* c = new zCCSCutsceneContext;
    c->properties->name = "ABC";
    // The whole name has to match: another letter case or a longer name is a different cutscene.
    EXPECT_EQ(c->AreU(zSTRING("ABC")), 1);
    EXPECT_EQ(c->AreU(zSTRING("abc")), 0);
    EXPECT_EQ(c->AreU(zSTRING("ABCD")), 0);
    EXPECT_EQ(c->AreU(-1), 1) << "a cutscene read by name has the reference -1";
    EXPECT_EQ(c->GetCSName(), "ABC");
    c->Release();
    // The switch is static and shared by all contexts, so its value is remembered here and put
    // back at the end.
    const int before = zCCSCutsceneContext::playDisabled;
    EXPECT_EQ(zCCSCutsceneContext::DisablePlayCutscenes(1), before);
    EXPECT_EQ(zCCSCutsceneContext::DisablePlayCutscenes(0), 1);
    zCCSCutsceneContext::DisablePlayCutscenes(before);
}

TEST_F(ContextTest, TheHistoryEntryIsDeactivatedForAMissingFileOrARefusedMainRole) {
    auto* item = new zCCSPoolItem(ctx);
    // The history entry is itself a string holding the cutscene's name, so it can be compared
    // directly.
    EXPECT_EQ(static_cast<zSTRING&>(*item), "SCENE.CS");
    ctx->SetPoolItem(item);
    // One reference is the test's and one the context's; setting the entry to null later gives the
    // second back.
    EXPECT_EQ(item->GetRefCtr(), 2);
    EXPECT_EQ(item->deactivated, 0);
    ASSERT_EQ(ctx->Play(zVEC3(0, 0, 0)), 1);
    EXPECT_EQ(item->HasFlags(zCCSPoolItem::zCS_POOL_STARTED | zCCSPoolItem::zCS_POOL_RUNNING), 1);
    // Stopping clears the running flag but keeps the started flag, so the history still knows that
    // the cutscene was played once.
    ctx->Stop();
    EXPECT_EQ(item->HasFlags(zCCSPoolItem::zCS_POOL_RUNNING), 0);
    EXPECT_EQ(item->HasFlags(zCCSPoolItem::zCS_POOL_STARTED), 1);
    auto* other = Place("STRANGER", zVEC3(0, 0, 0)).vob;
    // The cutscene has a role for ALDO only. The stranger is refused as main role, and this
    // switches the entry off.
    EXPECT_EQ(ctx->AddMainRole(other), 0);
    EXPECT_EQ(item->deactivated, 1);
    ctx->SetPoolItem(nullptr);
    EXPECT_EQ(item->GetRefCtr(), 1);

    auto* missing = new zCCSCutsceneContext;
    // Stands for a cutscene whose file could not be read. Attaching an entry to such a context
    // deactivates the entry at once.
    missing->loaded = 0;
    auto* entry = new zCCSPoolItem(missing);
    missing->SetPoolItem(entry);
    EXPECT_EQ(entry->deactivated, 1) << "never made again";
    missing->Release();
    entry->Release();
    item->Release();
}

TEST_F(ContextTest, TheStageIsTheLoadedStageElseTheGivenOne) {
    // No stage was loaded with the cutscene, so the one given to SetStage answers; it is stored in
    // altStage.
    EXPECT_EQ(ctx->GetStage(), stage);
    EXPECT_EQ(ctx->altStage, stage);
    // Others hold the stage as well, so the test compares the change in the count and not a fixed
    // number.
    const int held = stage->GetRefCtr();
    ctx->SetStage(nullptr);
    EXPECT_EQ(stage->GetRefCtr(), held - 1);
    EXPECT_EQ(ctx->GetStage(), nullptr);
    int reason = 0;
    EXPECT_EQ(ctx->CSCheck(reason), 0) << "no stage, no check";
}

TEST_F(ContextTest, ThePlayerIsCaughtFromTheStage) {
    zCPlayerInfo info;
    info.SetPlayerVob(aldo.vob);
    info.SetActive();
    EXPECT_EQ(ctx->CatchPlayer(nullptr), aldo.vob);
    ctx->SetStage(nullptr);
    // The player info is a local that ends before TearDown, so it lets go of Aldo first.
    info.SetPlayerVob(nullptr);
}

// Only -1, -2 and -3 are known states and only stamps above 0 count as running. The print
// therefore calls 0 unknown, while the fixture's State reads it as playing.
TEST_F(ContextTest, TheDebugPrintShowsTheRunStateForItsTwoSelectors) {
    struct Case {
        float stamp;
        const char* selector;
        std::vector<std::string> lines;
    } cases[] = {
        {-1, "STATES", {"B: CS: Cutscene \"SCENE.CS\"", "B:   CS: not playing"}},
        {-2, "STATES", {"B: CS: Cutscene \"SCENE.CS\"", "B:   CS: interrupted"}},
        {-3, "STATES", {"B: CS: Cutscene \"SCENE.CS\"", "B:   CS: forced stop"}},
        {4, "STATES", {"B: CS: Cutscene \"SCENE.CS\"", "B:   CS: running ..."}},
        {0, "STATES", {"B: CS: Cutscene \"SCENE.CS\"", "B:   CS: unknown state 0..."}},
        {-0.5f, "STATES", {"B: CS: Cutscene \"SCENE.CS\"", "B:   CS: unknown state -0.5..."}},
        {-1, "props", {"B: CS: Cutscene \"SCENE.CS\""}},
        {-1, "", {"B: CS: Cutscene \"SCENE.CS\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        ctx->timeStamp = c.stamp;
        tLog cap;
        ctx->PrintDebugInfo(zSTRING(c.selector));
        std::vector<std::string> got;
        for (const std::string& l : cap.lines) {
            // A captured line has text before the "B:" and may have a tail starting with " ....
            // <". Both are cut off, and without a tail the rest of the line is taken.
            const std::size_t at = l.find("B:");
            const std::size_t end = l.find(" .... <");
            got.push_back(l.substr(at, end == std::string::npos ? std::string::npos : end - at));
        }
        EXPECT_EQ(got, c.lines);
    }
    ctx->timeStamp = -1;
    tLog cap;
    // The selector is case-sensitive: "props" in the table prints the heading alone, "PROPS" adds
    // the properties.
    ctx->PrintDebugInfo(zSTRING("PROPS"));
    EXPECT_GT(cap.lines.size(), 2u) << "the properties follow";
}

// ---- the cutscene file ----------------------------------------------------------------------

struct FileTest : ::testing::Test, testsupport::ScratchTree {
    zCOption options;
    zCOption* savedOptions = nullptr;

    void SetUp() override {
        root = testsupport::ScratchDir("csfile");
        // The directory is made here because some cases write no file and still need a place to
        // look in.
        std::filesystem::create_directories(root + "/CS");
        zFILE::SetRootDirectory(zSTRING(root));
        savedOptions = zoptions;
        options.Init("", false);
        options.SetDirString(DIR_CUTSCENES, "\\CS\\");
        zoptions = &options;
    }
    void TearDown() override {
        // The options go back before the next test, and the flush drops cached entries of this
        // test's directory.
        zoptions = savedOptions;
        zFILE::FlushDirectoryCache();
    }
    // A cutscene with two roles and two steps as the tools write it.
    std::string CutsceneFile(zTArchiveMode mode) {
        // Builds the cutscene in memory and returns its archive's bytes in the given encoding.
        auto* cs = new zCCutscene;
        cs->NewRole("ALDO");
        cs->NewRole("BOB");
        cs->InsertBlock(Step("ALDO", 1), 0);
        cs->InsertBlock(Step("BOB", 1), 1);
        // A flag the reading test looks for, to show that the properties travel with the file.
        cs->properties->globalCutscene = 1;
        std::string bytes;
        // Only the bytes are wanted, so the object that was read back is released at once.
        RoundTrip(cs, mode, 0, &bytes)->Release();
        cs->Release();
        return bytes;
    }
};

TEST_F(FileTest, ACutsceneFileIsReadIntoTheContextInEveryEncoding) {
    for (zTArchiveMode mode : kAllModes) {
        SCOPED_TRACE(ModeName(mode));
        Write("CS/INTRO.CS", CutsceneFile(mode));
        // The same file name is written again for each encoding, so the cached directory entry
        // must not survive from the round before.
        zFILE::FlushDirectoryCache();
        tLog cap;
        // The name is given in lower case and comes back as INTRO.CS, while the log line about the
        // construction keeps the spelling it was given.
        auto* c = new zCCSCutsceneContext(zSTRING("intro.cs"));
        EXPECT_EQ(c->IsLoaded(), 1);
        EXPECT_EQ(c->roleList.GetNum(), 2);
        EXPECT_EQ(c->GetNumOfChilds(), 2);
        EXPECT_EQ(c->GetCSName(), "INTRO.CS");
        EXPECT_EQ(c->properties->globalCutscene, 1);
        EXPECT_EQ(c->GetObjectName().ToStdString(), "INTRO.CS");
        EXPECT_EQ(c->GetReference(), -1);
        EXPECT_EQ(cap.Count("B: CS \"\": 2 roles in cutscene"), 1) << "named before the name is set";
        EXPECT_EQ(cap.Count("B: CS: Cutscene-Context constructed: intro.cs"), 1);
        EXPECT_EQ(cap.Count("Fault"), 0);
        c->Release();
    }
}

TEST_F(FileTest, AMissingDamagedOrUnnamedFileLeavesTheContextNotLoaded) {
    // A good archive is the source of the damaged ones: one is cut in half, and in another the
    // first class name, ten characters long, is replaced so that the object is no cutscene.
    const std::string good = CutsceneFile(zARC_MODE_ASCII);
    struct Case {
        const char* what;
        const char* name;
        std::string bytes; // empty: no file
        const char* fault;
    } cases[] = {
        {"missing", "GONE.CS", "", "B: CS \"GONE.CS\": Cutscene not found ("},
        {"unnamed", "", "", "B: CS \"\": Cutscene without name not allowed"},
        {"cut off", "CUT.CS", good.substr(0, good.size() / 2), "B: CS \"\": the cutscene file \\CS\\CUT.CS is damaged"},
        {"no archive", "JUNK.CS", "not an archive at all", "B: CS \"JUNK.CS\": Cutscene not found ("},
        {"another class", "ROLE.CS", good.substr(0, good.find("zCCutscene")) + "zCCSRole" +
                                          good.substr(good.find("zCCutscene") + 10),
         "B: CS \"ROLE.CS\": Cutscene not found ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An entry without bytes leaves the file unwritten, which is the missing and the unnamed
        // case.
        if (!c.bytes.empty()) Write(std::string("CS/") + c.name, c.bytes);
        zFILE::FlushDirectoryCache();
        tLog cap;
        auto* ctx = new zCCSCutsceneContext(zSTRING(c.name));
        EXPECT_EQ(ctx->IsLoaded(), 0);
        // Even a half-read file may leave neither steps nor roles behind.
        EXPECT_EQ(ctx->GetNumOfChilds(), 0);
        EXPECT_EQ(ctx->roleList.GetNum(), 0);
        EXPECT_GE(cap.Count(c.fault), 1);
        zSTRING text;
        // Play returns 1 with the result "goes on", as for any context that is not loaded, so the
        // return value alone does not show that nothing played.
        EXPECT_EQ(ctx->Play(zVEC3(0, 0, 0)), 1) << "never plays";
        EXPECT_EQ(ctx->GetLastPlayResult(text), zCCSCutsceneContext::CS_PLAY_CONT);
        EXPECT_EQ(ctx->IsFinished(), 0) << "an ambient cutscene that is not loaded";
        ctx->Release();
    }
}

// ---- save games -----------------------------------------------------------------------------

TEST_F(ContextTest, AContextRoundTripsInSaveGamesAndResumesAtItsStep) {
    // The second step gives the run a position other than 0, so the saved step number can be told
    // from a default.
    ctx->InsertBlock(Step("ALDO", 1.0f), 1);
    props->hasToBeTriggerd = 1;
    ctx->HandleTrigger();
    ASSERT_EQ(ctx->Play(zVEC3(0, 0, 0)), 1);
    // Finishing the first command and passing its one second moves the run to step 1 before it is
    // saved.
    aldo.em->DoneAll();
    At(1.5f);
    ctx->Play(zVEC3(0, 0, 0));
    ASSERT_EQ(ctx->GetActualBlockNum(), 1);
    for (zTArchiveMode mode : kAllModes) {
        SCOPED_TRACE(ModeName(mode));
        std::string bytes;
        auto* back = dynamic_cast<zCCSCutsceneContext*>(RoundTrip(ctx, mode, 1, &bytes));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetCSName(), "SCENE.CS") << "the name is in save games";
        EXPECT_EQ(back->IsCutscene(), 1);
        EXPECT_EQ(back->allowedToPlay, 1);
        EXPECT_EQ(back->GetReference(), -1);
        // The run comes back at the step it had reached and not at the beginning.
        EXPECT_EQ(back->GetActualBlockNum(), 1);
        EXPECT_EQ(back->wasTriggered, 1);
        EXPECT_EQ(back->GetLastTimeStamp(), zCCSCutsceneContext::kInterrupted) << "the next step resumes";
        ASSERT_NE(back->altStage, nullptr);
        // Compared by name, since the archive returns its own copy of the stage and not the
        // fixture's object.
        EXPECT_EQ(back->altStage->GetObjectName(), "STAGE");
        EXPECT_EQ(back->stage, nullptr);
        EXPECT_EQ(back->GetNumOfChilds(), 2);
        back->Release();
        // Only the text encoding can be searched for its keys.
        if (mode == zARC_MODE_ASCII) {
            EXPECT_NE(bytes.find("isCutscene=bool:1"), std::string::npos);
            EXPECT_NE(bytes.find("actualBlock=int:1"), std::string::npos);
            EXPECT_NE(bytes.find("wasTriggered=bool:1"), std::string::npos);
        }
    }
    std::string plain;
    // The same context written without the save-game flag: the run's state must be missing, so
    // that a plain cutscene file holds none.
    RoundTrip(ctx, zARC_MODE_ASCII, 0, &plain)->Release();
    for (const char* key : {"isCutscene", "allowedToPlay", "actualBlock", "alt_stage", "wasTriggered"})
        EXPECT_EQ(plain.find(key), std::string::npos) << key << " is for save games only";
}

TEST(CutsceneContext, AnOutputUnitContextKeepsItsReferenceInSaveGames) {
    auto* unit = new zCCSBlock;
    unit->SetRoleName("SVM_3_HELP");
    // The last argument marks an output unit, which keeps the reference 12 that the library knows
    // it by.
    auto* ou = new zCCSCutsceneContext(unit, 12, 1);
    for (zTArchiveMode mode : kAllModes) {
        SCOPED_TRACE(ModeName(mode));
        LogCapture cap;
        zerr.SetFilterLevel(6);
        auto* back = dynamic_cast<zCCSCutsceneContext*>(RoundTrip(ou, mode, 1));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->IsOutputUnit(), 1);
        EXPECT_EQ(back->GetReference(), 12);
        EXPECT_EQ(back->altStage, nullptr);
        // This text and the next differ only in the case of one letter, and each must occur
        // exactly once.
        EXPECT_EQ(cap.Count("CS: -- Is Outputunit cutscene"), 1);
        EXPECT_EQ(cap.Count("CS: -- Is outputunit cutscene"), 1);
        EXPECT_EQ(cap.Count("B: CS: Unarchiving cutscene ... "), 1);
        EXPECT_EQ(cap.Count("B: CS: -> Cutscene archived"), 1);
        EXPECT_EQ(cap.Count("B: CS: -> Cutscene unarchived."), 1);
        back->Release();
    }
    // The context goes first and gives its reference to the unit back; the test's own reference is
    // the last one.
    ou->Release();
    unit->Release();
}

} // namespace

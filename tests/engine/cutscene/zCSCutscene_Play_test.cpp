// Run control of a cutscene: starting with its refusals, stepping and looping, stopping,
// interrupting and resuming, with the role objects' event managers bound to the cutscene and
// released from it, the cutscene messages each role object gets, and the player's cancel.
#include "tests/engine/cutscene/cutscene_support.h"

#include "engine/camera/zCSCamera.h"
#include "engine/cutscene/zCCSProps.h"
#include "engine/cutscene/zCSEvMsgCutscene.h"

using namespace cstest;

namespace {

// Every line up to the cutscenes' most detailed level.
struct tLog : LogCapture {
    // Create the log right before the call under test, so that lines written while the scene was
    // being set up do not enter the counts.
    tLog() { zerr.SetFilterLevel(8); }
};

// The cutscene messages an actor got, as "SUBTYPE NAME flags" (m main role, g global, o output
// unit).
std::vector<std::string> CutsceneMessages(const tActor& a) {
    // An actor's `got` list also holds the step commands, so the cast picks out the cutscene
    // messages and keeps their order. The space after the name stays even when no flag follows: a
    // second role in an ambient cutscene gives "EV_CS_STOP SCENE " with a trailing blank, and the
    // expected strings must contain it.
    std::vector<std::string> out;
    for (zCEventMessage* m : a.em->got)
        if (auto* cs = dynamic_cast<zCEvMsgCutscene*>(m)) {
            std::string s = cs->MD_GetSubTypeString(cs->GetSubType()).ToStdString() + " " +
                            cs->GetCutsceneName().ToStdString() + " ";
            if (cs->isMainRole) s += "m";
            if (cs->isGlobalCutscene) s += "g";
            if (cs->isOutputUnit) s += "o";
            out.push_back(s);
        }
    return out;
}

// The commands an actor got, by their role reference.
std::vector<std::string> Commands(const tActor& a) {
    // The record grows over the whole test: finishing the commands or clearing the manager does
    // not shorten it. A step that plays twice therefore shows its reference twice.
    std::vector<std::string> out;
    for (zCEventMessage* m : a.em->got)
        if (auto* c = dynamic_cast<tstCmd*>(m)) out.push_back(c->ref.ToStdString());
    return out;
}

// A step: a synchronised block with one command per role number, all at position 0 unless
// given.
zCCSSyncBlock* Step(const std::vector<std::pair<int, const char*>>& cmds, float minTime = 1.0f) {
    // The number in each pair is the role index within the step, which selects the manager that
    // plays the command. The new step is handed to a cutscene's InsertBlock, and the tests do not
    // release it themselves.
    auto* step = new zCCSSyncBlock;
    for (const auto& [role, ref] : cmds)
        step->InsertBlock(Atomic(ref, minTime), role);
    return step;
}

// SetUp gives the cutscene role names and one step with a command for each of roles 0 and 1, but
// no role objects. Each test calls Bind itself, because the refusals depend on what is bound and
// in which order.
struct PlayTest : ::testing::Test {
    tActor a, b;
    zCCutscene* cs = nullptr;

    void SetUp() override {
        a = MakeActor("ALDO");
        b = MakeActor("BOB");
        cs = NewCutscene("SCENE", {"ALDO", "BOB"});
        cs->InsertBlock(Step({{0, "ALDO"}, {1, "BOB"}}), 0);
    }
    void TearDown() override {
        // Every manager bound by a start holds a reference to the cutscene, so a test has to stop
        // or unbind first; otherwise this Release would not be the last one.
        if (cs) cs->Release();
        a.vob->Release();
        b.vob->Release();
    }
    static zCCutscene* NewCutscene(const char* name, const std::vector<const char*>& roles) {
        // The caller owns the one reference it gets back. Roles are numbered in the order of the
        // names, which has to match the order of the objects later passed to Bind.
        auto* c = new zCCutscene;
        c->properties->name = name;
        for (const char* r : roles)
            c->NewRole(r);
        return c;
    }
    // Binds the role objects in role order, the first as main role.
    static void Bind(zCCutscene* c, const std::vector<zCVob*>& vobs) {
        for (zCVob* v : vobs) {
            // The list needs a reference of its own, because stopping releases each role object.
            // The manager entry at the same index is a plain pointer without a count. The manager
            // does not know the cutscene yet; StartPlaying binds it.
            v->AddRef();
            c->roleVobList.InsertEnd(v);
            c->roleEMList.InsertEnd(v->GetEM());
        }
        if (!vobs.empty()) {
            // The main role is counted a second time, apart from its list entry. A bound ALDO thus
            // stands at 3 (test, list, main role) and BOB at 2 (test, list).
            vobs[0]->AddRef();
            c->mainRoleVob = vobs[0];
        }
    }
    // This only marks the commands as done. The cutscene moves on at the next PlaySub, not here.
    void FinishAll() {
        a.em->DoneAll();
        b.em->DoneAll();
    }
};

// ---- starting ---------------------------------------------------------------------------------

TEST_F(PlayTest, AStartSendsEachRoleObjectItsMessageBindsItsManagerAndPlaysTheFirstStep) {
    cs->properties->globalCutscene = 1;
    Bind(cs, {a.vob, b.vob});
    tLog cap;
    ASSERT_EQ(cs->StartPlaying(), 1);
    EXPECT_EQ(cap.Count("B: CS: Cutscene resetted."), 1);
    EXPECT_EQ(CutsceneMessages(a), std::vector<std::string>{"EV_CS_STARTPLAY SCENE mg"});
    EXPECT_EQ(CutsceneMessages(b), std::vector<std::string>{"EV_CS_STARTPLAY SCENE g"});
    EXPECT_EQ(a.em->GetCutscene(), cs);
    EXPECT_EQ(b.em->GetCutscene(), cs);
    EXPECT_EQ(cs->GetRefCtr(), 3) << "each bound manager holds the cutscene";
    EXPECT_EQ(Commands(a), std::vector<std::string>{"ALDO"});
    EXPECT_EQ(Commands(b), std::vector<std::string>{"BOB"});
    // Index 1, because message 0 is the EV_CS_STARTPLAY that arrived before the step's command.
    EXPECT_EQ(a.em->Cmd(1)->param, a.vob) << "the command is bound to its role object";
    EXPECT_EQ(cs->actualBlock, cs->GetChild(0));
    // Unbinds both managers, which takes the cutscene from 3 references back to the one TearDown
    // releases.
    cs->Stop();
}

TEST_F(PlayTest, AStartIsRefusedWhileARoleObjectPlaysAnotherCutsceneUnlessAGlobalOneTakesItFromAnAmbientOne) {
    struct Case {
        const char* what;
        bool props, global, otherGlobal;
        int started;
        const char* log;
    } cases[] = {
        {"ambient into ambient", true, false, false, 0,
         "B: CS \"SCENE\": Could not start playing: role \"ALDO\" is playing another cutscene!"},
        {"global into global", true, true, true, 0, "is playing another cutscene!"},
        {"ambient into global", true, false, true, 0, "is playing another cutscene!"},
        {"no properties", false, false, false, 0, "B: CS \"??\": Could not start playing"},
        {"global takes from ambient", true, true, false, 1, "B: CS \"SCENE\": Stopping ambient cutscene of role: ALDO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh actors for each case, since the messages of an earlier case would stay in the
        // record and spoil the exact lists compared below.
        tActor x = MakeActor("ALDO"), y = MakeActor("BOB");
        zCCutscene* other = NewCutscene("OTHER", {"ALDO"});
        other->properties->globalCutscene = c.otherGlobal;
        other->InsertBlock(Step({{0, "ALDO"}}), 0);
        Bind(other, {x.vob});
        ASSERT_EQ(other->StartPlaying(), 1);
        zCCutscene* scene = NewCutscene("SCENE", {"ALDO", "BOB"});
        scene->InsertBlock(Step({{0, "ALDO"}, {1, "BOB"}}), 0);
        scene->properties->globalCutscene = c.global;
        if (!c.props) {
            scene->properties->Release();
            scene->properties = nullptr;
        }
        Bind(scene, {x.vob, y.vob});
        tLog cap;
        EXPECT_EQ(scene->StartPlaying(), c.started);
        EXPECT_EQ(cap.Count(c.log), 1);
        if (c.started) {
            EXPECT_EQ(x.em->GetCutscene(), scene);
            EXPECT_TRUE(other->IsFinished()) << "the ambient cutscene stopped";
            EXPECT_EQ(other->mainRoleVob, nullptr);
            // The order matters: the ambient cutscene says its stop to the actor before the new
            // one announces its start, so the actor is never told of two running cutscenes at
            // once.
            EXPECT_EQ(CutsceneMessages(x), (std::vector<std::string>{"EV_CS_STARTPLAY OTHER m", "EV_CS_STOP OTHER m",
                                                                     "EV_CS_STARTPLAY SCENE mg"}));
        } else {
            EXPECT_EQ(x.em->GetCutscene(), other) << "the other keeps its actor";
            EXPECT_EQ(y.em->GetCutscene(), nullptr);
            EXPECT_EQ(scene->actualBlock, nullptr) << "nothing was prepared";
            EXPECT_TRUE(CutsceneMessages(y).empty());
        }
        // After a refusal this gives up the scene's own objects but leaves ALDO bound to the other
        // cutscene, which the next Stop then unbinds. After a takeover the other one has no main
        // role left, so its Stop only logs.
        scene->Stop();
        other->Stop();
        scene->Release();
        other->Release();
        x.vob->Release();
        y.vob->Release();
    }
}

TEST_F(PlayTest, EveryRoleIsExaminedAfterARefusalAndAmbientCutscenesStoppedOnTheWayStayStopped) {
    zCCutscene* global = NewCutscene("GLOBAL", {"ALDO"});
    global->properties->globalCutscene = 1;
    global->InsertBlock(Step({{0, "ALDO"}}), 0);
    Bind(global, {a.vob});
    ASSERT_EQ(global->StartPlaying(), 1);
    zCCutscene* ambient = NewCutscene("AMBIENT", {"BOB"});
    ambient->InsertBlock(Step({{0, "BOB"}}), 0);
    Bind(ambient, {b.vob});
    ASSERT_EQ(ambient->StartPlaying(), 1);

    // ALDO, role 0, is held by a global cutscene and already decides the refusal. BOB, role 1, is
    // still examined, and his ambient cutscene is stopped with nothing to restart it, so he ends
    // up bound to no cutscene.
    cs->properties->globalCutscene = 1;
    Bind(cs, {a.vob, b.vob});
    EXPECT_EQ(cs->StartPlaying(), 0);
    EXPECT_TRUE(ambient->IsFinished());
    EXPECT_EQ(b.em->GetCutscene(), nullptr);
    EXPECT_EQ(a.em->GetCutscene(), global);
    global->Stop();
    global->Release();
    ambient->Release();
}

TEST_F(PlayTest, TheRefusalNamesTheRoleTheObjectOrJustARole) {
    // a role of its own; only a role object (no role for it); only a manager entry
    for (int roles : {2, 1, 0}) {
        SCOPED_TRACE(roles);
        tActor x = MakeActor("ALDO"), y = MakeActor("BOB");
        zCCutscene* other = NewCutscene("OTHER", {"BOB"});
        other->InsertBlock(Step({{0, "BOB"}}), 0);
        Bind(other, {y.vob});
        ASSERT_EQ(other->StartPlaying(), 1);
        zCCutscene* scene = NewCutscene("SCENE", {"ALDO", "BOB"});
        // The conflict is at index 1 in all three rounds, and the log uses the best name found
        // there. With role 1 deleted the object's name is used; with only a manager entry at that
        // index there is no name at all.
        if (roles < 2) scene->DeleteRole(1);
        if (roles > 0) {
            Bind(scene, {x.vob, y.vob});
        } else {
            Bind(scene, {x.vob});
            scene->roleEMList.InsertEnd(y.em);
        }
        tLog cap;
        EXPECT_EQ(scene->StartPlaying(), 0);
        const char* who = roles == 2 ? "role \"BOB\" is playing" : roles == 1 ? "vob \"BOB\" is playing" : ": role is playing";
        EXPECT_EQ(cap.Count(who), 1);
        other->Stop();
        scene->Release();
        other->Release();
        x.vob->Release();
        y.vob->Release();
    }
}

TEST_F(PlayTest, ACutsceneWithoutRoleManagersDoesNotStart) {
    // Role names and a step are there, but Bind was not called, so the manager list is empty and
    // the start returns 0 before a step is chosen.
    EXPECT_EQ(cs->StartPlaying(), 0);
    EXPECT_EQ(cs->actualBlock, nullptr);
}

// ---- stepping ---------------------------------------------------------------------------------

TEST_F(PlayTest, TheNextStepStartsWhenTheActualOneIsFinished) {
    // The 0 is not a position: the new step goes behind the one from SetUp. The commands checked
    // below show it, with ALDO and BOB in the first step and BOB alone in the second.
    cs->InsertBlock(Step({{1, "BOB"}}), 0);
    Bind(cs, {a.vob, b.vob});
    ASSERT_EQ(cs->StartPlaying(), 1);
    // PlaySub returns 0 when no step change happened, 1 when a step was started, and 2 when the
    // cutscene stopped after its last step.
    EXPECT_EQ(cs->PlaySub(0.0f, 0.5f), 0) << "the step's commands still run";
    EXPECT_EQ(cs->GetActualBlockNum(), 0);
    FinishAll();
    EXPECT_EQ(cs->PlaySub(0.5f, 1.0f), 1);
    EXPECT_EQ(cs->GetActualBlockNum(), 1);
    EXPECT_EQ(Commands(b), (std::vector<std::string>{"BOB", "BOB"})) << "the second step started";
    EXPECT_EQ(Commands(a), std::vector<std::string>{"ALDO"});
    FinishAll();
    EXPECT_EQ(cs->PlaySub(0.0f, 0.5f), 2) << "past the last step the cutscene stops";
    EXPECT_TRUE(cs->IsFinished());
    EXPECT_EQ(cs->PlaySub(0.5f, 1.0f), 0) << "a finished cutscene plays nothing";
    EXPECT_EQ(Commands(b).size(), 2u);
}

TEST_F(PlayTest, ALoopingCutsceneRestartsItsLastStepInsteadOfStopping) {
    for (int loop : {1, 0}) {
        SCOPED_TRACE(loop);
        tActor x = MakeActor("ALDO");
        zCCutscene* scene = NewCutscene("SCENE", {"ALDO"});
        scene->properties->csLoop = loop;
        scene->InsertBlock(Step({{0, "ALDO"}}), 0);
        Bind(scene, {x.vob});
        ASSERT_EQ(scene->StartPlaying(), 1);
        x.em->DoneAll();
        // A loop restart reports 1, like any other step start. The only step here is also the
        // last, so the step number stays 0 and the actor gets its command a second time.
        EXPECT_EQ(scene->PlaySub(0.0f, 1.0f), loop ? 1 : 2);
        if (loop) {
            EXPECT_EQ(scene->GetActualBlockNum(), 0);
            EXPECT_EQ(Commands(x).size(), 2u) << "the step plays again";
            EXPECT_EQ(x.em->GetCutscene(), scene);
            EXPECT_EQ(x.vob->GetRefCtr(), 3);
            scene->Stop();
        } else {
            EXPECT_TRUE(scene->IsFinished());
            EXPECT_EQ(x.em->GetCutscene(), nullptr) << "released";
            EXPECT_EQ(x.vob->GetRefCtr(), 1);
            EXPECT_EQ(scene->mainRoleVob, nullptr);
        }
        scene->Release();
        x.vob->Release();
    }
}

TEST_F(PlayTest, OneRoleManagerPlaysTheWholeStepOnIt) {
    auto* step = Step({{0, "ALDO"}, {3, "ALDO"}});
    // Removes the step from SetUp, so that the step with roles 0 and 3 is the first one to play.
    // With a single manager the role number does not select anything.
    cs->DeleteChild(0);
    cs->InsertBlock(step, 0);
    Bind(cs, {a.vob});
    ASSERT_EQ(cs->StartPlaying(), 1);
    EXPECT_EQ(Commands(a), (std::vector<std::string>{"ALDO", "ALDO"})) << "role 3 plays on the one manager";
    cs->Stop();
}

// ---- stopping ---------------------------------------------------------------------------------

TEST_F(PlayTest, StopReleasesEveryRoleObjectAndUnbindsAndClearsTheirManagers) {
    Bind(cs, {a.vob, b.vob});
    zCVob* stageVob = new zCVob;
    // One reference for the list and one for the test. The object sits at index 2 while the
    // manager list ends at index 1, and Stop releases only objects that have a manager entry.
    stageVob->AddRef();
    cs->roleVobList.InsertEnd(stageVob); // a stage object: no manager entry
    ASSERT_EQ(cs->StartPlaying(), 1);
    tLog cap;
    cs->Stop();
    EXPECT_EQ(CutsceneMessages(a).back(), "EV_CS_STOP SCENE m");
    EXPECT_EQ(CutsceneMessages(b).back(), "EV_CS_STOP SCENE ");
    for (tActor* x : {&a, &b}) {
        EXPECT_EQ(x->em->GetCutscene(), nullptr);
        EXPECT_TRUE(x->em->WasCleared());
        EXPECT_EQ(x->vob->GetRefCtr(), 1) << "released";
    }
    // Entries are set to null and not removed, so the other indices stay valid and the stage
    // object is still found at 2.
    EXPECT_EQ(cs->roleVobList[0], nullptr);
    EXPECT_EQ(cs->roleEMList[1], nullptr);
    EXPECT_EQ(cs->roleVobList[2], stageVob) << "the stage's objects stay";
    EXPECT_EQ(cs->mainRoleVob, nullptr);
    EXPECT_TRUE(cs->IsFinished());
    EXPECT_EQ(cs->GetRefCtr(), 1);
    EXPECT_EQ(cap.Count("B: CS: Stopping cutscene ..."), 1);
    // The counts follow the order of release: ALDO's list entry goes at 3 (test, list, main role),
    // BOB's at 2, and the main role reference goes last, when ALDO is already down to 2.
    EXPECT_EQ(cap.Count("B: CS \"SCENE\": Release \"ALDO\" (refCtr before is 3) from Cutscene."), 1);
    EXPECT_EQ(cap.Count("B: CS \"SCENE\": Release \"BOB\" (refCtr before is 2) from Cutscene."), 1);
    EXPECT_EQ(cap.Count("B: CS \"SCENE\": Release Mainrole \"ALDO\" (refCtr before is 2) from Cutscene."), 1);
    EXPECT_EQ(cap.Count("B: CS: Cutscene stopped."), 1);
    stageVob->Release();
}

TEST_F(PlayTest, StopWithoutMainRoleDoesNothingButLog) {
    Bind(cs, {a.vob, b.vob});
    ASSERT_EQ(cs->StartPlaying(), 1);
    // Bind counted the main role separately, so that reference is given back before the pointer is
    // cleared; otherwise ALDO would end at 2 and not at 1.
    cs->mainRoleVob->Release();
    cs->mainRoleVob = nullptr;
    tLog cap;
    cs->Stop();
    EXPECT_EQ(cap.Count("B: CS: Stopping cutscene failed ... mainrole is NULL"), 1);
    EXPECT_EQ(a.em->GetCutscene(), cs) << "still bound";
    EXPECT_EQ(cs->GetActualBlockNum(), 0);
    cs->ClearCutscene();
    EXPECT_EQ(a.vob->GetRefCtr(), 1);
    // Stop did not unbind anything, so the test does it by hand to make sure no manager still
    // holds the cutscene at TearDown.
    a.em->SetCutscene(nullptr);
    b.em->SetCutscene(nullptr);
}

TEST_F(PlayTest, StopOfACutsceneWhoseMainRolePlaysAnotherSendsNoMessagesButReleasesEveryObject) {
    Bind(cs, {a.vob, b.vob});
    ASSERT_EQ(cs->StartPlaying(), 1);
    zCCutscene* other = NewCutscene("OTHER", {});
    // Rebinds the main role's manager behind the cutscene's back. The main role decides whether
    // stop messages go out, so BOB gets none either, although he is still unbound and released.
    a.em->SetCutscene(other);
    const std::size_t before = CutsceneMessages(b).size();
    tLog cap;
    cs->Stop();
    EXPECT_EQ(CutsceneMessages(b).size(), before) << "no EV_CS_STOP";
    EXPECT_EQ(cap.Count("B: CS \"SCENE\": Release of role \"ALDO\" failed: Wrong cutscene."), 1);
    EXPECT_EQ(a.em->GetCutscene(), other) << "the other keeps it";
    EXPECT_EQ(b.em->GetCutscene(), nullptr);
    EXPECT_EQ(a.vob->GetRefCtr(), 1);
    EXPECT_EQ(b.vob->GetRefCtr(), 1);
    a.em->SetCutscene(nullptr);
    other->Release();
}

TEST_F(PlayTest, ACameraPathAmongTheRoleObjectsIsToldToStop) {
    auto* camera = new zCCSCamera;
    camera->SetVobName("CAM");
    auto* spy = new SpyEM("CAM");
    spy->SetHostVob(camera);
    // The spy takes the place of the camera's manager to record the message. StopRole works on the
    // object it is given, so neither Bind nor a start is needed here.
    camera->eventManager = spy;
    tLog cap;
    cs->StopRole(a.vob);
    EXPECT_EQ(cap.Count("B: CS: Stopping CSCamera"), 0);
    cs->StopRole(camera);
    ASSERT_EQ(spy->got.size(), 1u);
    auto* msg = dynamic_cast<zCCSCamera_EventMsg*>(spy->got[0]);
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->GetSubType(), EV_CAM_STOP);
    EXPECT_EQ(cap.Count("B: CS: Stopping CSCamera"), 1);
    camera->Release();
}

// ---- interrupting and resuming ----------------------------------------------------------------

TEST_F(PlayTest, AnInterruptKeepsTheObjectsAndTheStepAndResumingPlaysTheStepAgainFromItsStart) {
    cs->InsertBlock(Step({{1, "BOB"}}), 0);
    Bind(cs, {a.vob, b.vob});
    ASSERT_EQ(cs->StartPlaying(), 1);
    // Moves on to step 1 before interrupting, so that a resume that went back to the beginning of
    // the cutscene would be noticed.
    FinishAll();
    ASSERT_EQ(cs->PlaySub(0.0f, 1.0f), 1);
    tLog cap;
    cs->Interrupt();
    EXPECT_EQ(CutsceneMessages(a).back(), "EV_CS_INTERRUPT SCENE m");
    EXPECT_EQ(CutsceneMessages(b).back(), "EV_CS_INTERRUPT SCENE ");
    EXPECT_EQ(cap.Count("B: CS \"SCENE\": Release \"BOB\" from Cutscene (interrupt)"), 1);
    for (tActor* x : {&a, &b}) {
        EXPECT_EQ(x->em->GetCutscene(), nullptr);
        EXPECT_TRUE(x->em->WasCleared());
    }
    EXPECT_EQ(a.vob->GetRefCtr(), 3) << "kept, as the main role too";
    EXPECT_EQ(b.vob->GetRefCtr(), 2) << "kept";
    EXPECT_EQ(cs->GetActualBlockNum(), 1);
    EXPECT_EQ(cs->mainRoleVob, a.vob);

    const std::size_t bobBefore = Commands(b).size();
    ASSERT_EQ(cs->ResumeActBlock(), 1);
    EXPECT_EQ(a.em->GetCutscene(), cs);
    EXPECT_EQ(b.em->GetCutscene(), cs);
    EXPECT_EQ(cs->roleVobList[1], b.vob) << "the same objects";
    EXPECT_EQ(Commands(b).size(), bobBefore + 1) << "the step plays again";
    // The last message is still the interrupt: EV_CS_RESUME goes only to managers already bound
    // when resuming begins, and the interrupt had unbound both.
    EXPECT_EQ(CutsceneMessages(b).back(), "EV_CS_INTERRUPT SCENE ") << "unbound managers get no resume";
    cs->Stop();
}

TEST_F(PlayTest, ResumingSendsItsMessageToManagersStillBoundAndIsRefusedByAnotherCutscene) {
    Bind(cs, {a.vob, b.vob});
    ASSERT_EQ(cs->StartPlaying(), 1);
    EXPECT_EQ(cs->ResumeActBlock(), 1) << "without an interrupt";
    EXPECT_EQ(CutsceneMessages(a).back(), "EV_CS_RESUME SCENE m");
    EXPECT_EQ(CutsceneMessages(b).back(), "EV_CS_RESUME SCENE ");
    cs->Interrupt();
    zCCutscene* other = NewCutscene("OTHER", {});
    // One role held by another cutscene is enough to refuse the resume, and the check comes before
    // any binding, so ALDO stays free too.
    b.em->SetCutscene(other);
    EXPECT_EQ(cs->ResumeActBlock(), 0);
    EXPECT_EQ(a.em->GetCutscene(), nullptr) << "nothing else happened";
    b.em->SetCutscene(nullptr);
    other->Release();
    // The interrupt kept the role objects, so a Stop is still needed to release them.
    cs->Stop();
}

TEST_F(PlayTest, ACutsceneMessageOfAnOutputUnitSaysSo) {
    struct tUnit : zCCutscene {
        int IsCutscene() override { return 0; }
    };
    auto* unit = new tUnit;
    // The lower-case name comes back as "LINE" in the message. No role is created either: the one
    // bound manager is enough for a start.
    unit->properties->name = "line";
    unit->InsertBlock(Step({{0, "ALDO"}}), 0);
    Bind(unit, {a.vob});
    ASSERT_EQ(unit->StartPlaying(), 1);
    EXPECT_EQ(CutsceneMessages(a), std::vector<std::string>{"EV_CS_STARTPLAY LINE mo"});
    unit->Stop();
    unit->Release();
}

// ---- the player's cancel ----------------------------------------------------------------------

TEST_F(PlayTest, OnlyAGlobalCutscenePastItsLockedStepsIsCancelled) {
    struct Case {
        // The step number must have reached the locked count: step 0 with 1 locked is refused,
        // step 1 with 1 locked is cancelled. The 16-bit comparison is signed, so -1 stays below
        // step 0 and locks nothing.
        int global, locked, step, cancelled;
    } cases[] = {{0, 0, 0, 0}, {1, 1, 0, 0}, {1, 1, 1, 1}, {1, 0, 0, 1}, {1, 65536, 0, 1}, {1, -1, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.global << " " << c.locked << " " << c.step);
        tActor x = MakeActor("ALDO");
        zCCutscene* scene = NewCutscene("SCENE", {"ALDO"});
        scene->properties->globalCutscene = c.global;
        scene->properties->numLockedBlocks = c.locked; // compared as 16 bits: 65536 is 0
        scene->InsertBlock(Step({{0, "ALDO"}}), 0);
        scene->InsertBlock(Step({{0, "ALDO"}}), 0);
        Bind(scene, {x.vob});
        ASSERT_EQ(scene->StartPlaying(), 1);
        if (c.step) {
            x.em->DoneAll();
            ASSERT_EQ(scene->PlaySub(0.0f, 1.0f), 1);
        }
        EXPECT_EQ(scene->TryToCancel(), c.cancelled);
        // A cancel that succeeds also unbinds the actor's manager, while a refused one leaves the
        // cutscene running with its actor.
        EXPECT_EQ(x.em->GetCutscene() == nullptr, c.cancelled != 0);
        scene->Stop();
        scene->Release();
        x.vob->Release();
    }
}

} // namespace

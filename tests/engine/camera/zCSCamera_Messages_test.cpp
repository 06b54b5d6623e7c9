// Camera path messages through the event manager: every sub-type, the job semantics, the saved
// and restored camera state, the message archives and traits, and the trigger cases.
#include "tests/engine/camera/camera_support.h"

using namespace camtest;

namespace {

// Cases talk to a path in two ways: Send goes through the path's event manager and its queue, a
// direct OnMessage call skips the queue. Afterwards they read the message's own state: IsDeleted
// marks it finished, evMsgList shows which jobs the path still holds.
class MessagesTest : public CamFixture {
protected:
    // Three keys on the x axis, fixed at 0, 5 and 10 s. Key 1 therefore lies at half time and key
    // 2 at the end, which the goto cases count on.
    zCCSCamera* LinePath(const char* name = "PATH") {
        zCCSCamera* path = Path({zVEC3(0, 0, 0), zVEC3(500, 0, 0), zVEC3(1000, 0, 0)}, {}, name);
        FixTimes(path, {0, 5, 10});
        return path;
    }
    // Runs one dispatch of the event managers without a Frames call, so queued messages move on
    // while the path's clock stands still.
    void Pump() { zCEventManager::DoFrameActivity(); }
};

TEST_F(MessagesTest, MessageTraitsNamesAndArchives) {
    for (int sub = 0; sub < 9; ++sub) {
        zCCSCamera_EventMsg m(static_cast<std::uint16_t>(sub));
        // Play and goto take time, so they are jobs with a default of 10 s. The other sub-types
        // act at once: their time field holds -1 for no duration, and MD_GetMinTime must report 0
        // for them, not the -1.
        const bool job = sub == EV_CAM_PLAY || sub == EV_CAM_GOTO_KEY;
        EXPECT_EQ(m.IsJob(), job ? 1 : 0) << sub;
        EXPECT_EQ(m.IsHighPriority(), 1);
        EXPECT_EQ(m.MD_GetTimeBehavior(), job ? TBFix : TBZero);
        EXPECT_EQ(m.time, job ? 10.0f : -1.0f);
        EXPECT_EQ(m.MD_GetMinTime(), job ? 10.0f : 0.0f);
    }
    zCCSCamera_EventMsg names;
    EXPECT_EQ(names.MD_GetNumOfSubTypes(), 9);
    EXPECT_EQ(names.MD_GetSubTypeString(5), zSTRING("EV_CAM_GOTO_KEY"));
    EXPECT_EQ(names.MD_GetSubTypeString(8), zSTRING(""));
    EXPECT_EQ(names.kfType, KF_CAM);
    // The activate messages are neither jobs nor high priority, unlike the ones above, so a
    // running job in the queue can hold them up.
    zCCSCamera_EventMsgActivate act(EV_CAM_SETTARGETREFERENCE);
    EXPECT_EQ(act.MD_GetNumOfSubTypes(), 3);
    EXPECT_EQ(act.MD_GetSubTypeString(2), zSTRING("EV_CAM_SETTARGETREFERENCE"));
    EXPECT_EQ(act.IsJob(), 0);
    EXPECT_EQ(act.IsHighPriority(), 0);

    auto* go = new zCCSCamera_EventMsg(EV_CAM_GOTO_KEY);
    // 2.5 s and KF_TARGET differ from the defaults of 10 s and KF_CAM checked above, so a field
    // lost in the archive can't pass as read.
    go->time = 2.5f;
    go->key = 3;
    go->kfType = KF_TARGET;
    const std::string data = Write(go, zARC_MODE_ASCII, 0);
    // The enum is stored by number, KF_TARGET as 1. Renumbering the enum would change what
    // existing archives mean, which a round trip alone wouldn't show.
    EXPECT_NE(data.find("kfType=enum:1"), std::string::npos) << data;
    auto* back = static_cast<zCCSCamera_EventMsg*>(Read(data));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSubType(), EV_CAM_GOTO_KEY);
    EXPECT_EQ(back->time, 2.5f);
    EXPECT_EQ(back->key, 3);
    EXPECT_EQ(back->kfType, KF_TARGET);
    back->Release();
    go->Release();
    auto* pause = new zCCSCamera_EventMsg(EV_CAM_PAUSE);
    // A message without a duration leaves the time entry out of its archive altogether.
    EXPECT_EQ(Write(pause, zARC_MODE_ASCII, 0).find("time="), std::string::npos);
    pause->Release();
    auto* ref = new zCCSCamera_EventMsgActivate(EV_CAM_SETPOSREFERENCE);
    ref->MD_SetVobRefName("HERO");
    // No vob called HERO exists in this case: the reference is carried as a name and survives the
    // binary mode without being resolved.
    auto* refBack = static_cast<zCCSCamera_EventMsgActivate*>(Read(Write(ref, zARC_MODE_BINARY, 0)));
    ASSERT_NE(refBack, nullptr);
    EXPECT_EQ(refBack->MD_GetVobRefName(), zSTRING("HERO"));
    refBack->Release();
    ref->Release();
}

TEST_F(MessagesTest, PlayIsAJobHeldUntilThePathFinishesIt) {
    zCCSCamera* path = LinePath();
    auto* play = Msg(EV_CAM_PLAY, 1);
    // The extra reference keeps the message readable after the path and the manager have let go of
    // it. The count of 1 at the end shows that both did.
    play->AddRef();
    Send(path, play);
    EXPECT_TRUE(path->started);
    EXPECT_EQ(zCCSCamera::GetActiveCSCamera(), path);
    EXPECT_EQ(path->evMsgList.GetNum(), 1);
    EXPECT_EQ(path->totalTime, 1);
    Pump(); // the job is dispatched again: still held once
    EXPECT_EQ(path->evMsgList.GetNum(), 1);
    // 12 frames of 100 ms are 1.2 s, past the total of 1 s that the play message set, so the path
    // reaches its end and marks the job as deleted.
    Frames(path, 12, 100);
    EXPECT_TRUE(play->IsDeleted());
    // The mark alone doesn't empty the queue; a dispatch has to run for the manager to drop the
    // job.
    Pump();
    EXPECT_EQ(path->GetEM()->GetNumMessages(), 0) << "the manager dropped the finished job";
    EXPECT_EQ(play->GetRefCtr(), 1);
    play->Release();
}

TEST_F(MessagesTest, ASecondPlayRestartsAndADefaultTimePlaysTenSeconds) {
    zCCSCamera* path = LinePath();
    auto* first = Msg(EV_CAM_PLAY, -1);
    path->OnMessage(first, nullptr);
    EXPECT_EQ(path->totalTime, 10);
    // Two seconds of playback move csTime away from 0, so the reset by the second play can be
    // seen.
    Frames(path, 20, 100);
    auto* second = Msg(EV_CAM_PLAY, 4);
    path->OnMessage(second, nullptr);
    EXPECT_EQ(path->csTime, 0);
    EXPECT_TRUE(first->IsDeleted()) << "the held play message is replaced";
    // The list must hold one play at a time. The first is finished as it is replaced, so whoever
    // waits for it isn't left hanging.
    ASSERT_EQ(path->evMsgList.GetNum(), 1);
    EXPECT_EQ(path->evMsgList[0], second);
    // A message handed straight to OnMessage stays the caller's to release, while Send takes the
    // reference over.
    first->Release();
    second->Release();
}

TEST_F(MessagesTest, StartingASecondPathStopsTheFirst) {
    zCCSCamera* a = LinePath("A");
    zCCSCamera* b = LinePath("B");
    Send(a, Msg(EV_CAM_PLAY));
    Send(b, Msg(EV_CAM_PLAY));
    EXPECT_FALSE(a->started);
    EXPECT_TRUE(b->started);
    EXPECT_EQ(zCCSCamera::GetActiveCSCamera(), b);
    // The counter is shared by the paths: had A not been stopped when B started, it would stand at
    // 2.
    EXPECT_EQ(zCCSCamera::playing, 1);
}

TEST_F(MessagesTest, PauseResumeDurationAndTime) {
    zCCSCamera* path = LinePath();
    {
        LogCapture log;
        auto* pause = Msg(EV_CAM_PAUSE);
        path->OnMessage(pause, nullptr);
        // Pausing a stopped path is reported, yet the message still counts as done.
        EXPECT_EQ(log.Count("C: zCCSCamera(zCCSCamera :: EV_Pause): called although not started!"), 1);
        EXPECT_TRUE(pause->IsDeleted());
        pause->Release();
    }
    // Cleared by hand, so that the steps below don't depend on what the early pause left in the
    // flag.
    path->paused = 0;
    Send(path, Msg(EV_CAM_PLAY, 10));
    // The play job is still in the queue here. These messages are high priority and get past it,
    // which an activate message would not.
    Send(path, Msg(EV_CAM_PAUSE));
    Frames(path, 10, 100);
    EXPECT_EQ(path->csTime, 0) << "paused";
    auto* resume = Msg(EV_CAM_RESUME);
    path->OnMessage(resume, nullptr);
    EXPECT_TRUE(resume->IsDeleted());
    EXPECT_FALSE(path->paused);
    auto* again = Msg(EV_CAM_RESUME);
    path->OnMessage(again, nullptr);
    EXPECT_FALSE(again->IsDeleted()) << "a resume of a running path stays unfinished";
    resume->Release();
    again->Release();
    // The new duration takes effect within the message: no frame runs before the checks, and the
    // splines must be usable by then.
    Send(path, Msg(EV_CAM_SET_DURATION, 20));
    EXPECT_EQ(path->totalTime, 20);
    EXPECT_TRUE(path->splinesValid);
    Send(path, Msg(EV_CAM_SET_TO_TIME, 7));
    EXPECT_EQ(path->csTime, 7);
}

TEST_F(MessagesTest, GotoKeyMovesAtTheSpeedOfItsDuration) {
    zCCSCamera* path = LinePath();
    Send(path, Msg(EV_CAM_PLAY, 10));
    // The goal lies at 5 s and the goto is to take 2 s, so from 1 s the speed is (5 - 1) / 2 = 2,
    // running forward.
    path->csTime = 1;
    auto* go = Msg(EV_CAM_GOTO_KEY, 2);
    go->key = 1; // at 5 s
    path->OnMessage(go, nullptr);
    EXPECT_EQ(path->gotoTargetTime, 5);
    EXPECT_FLOAT_EQ(path->timeSpeed, 2);
    EXPECT_EQ(path->timeDirection, 1);
    // The same goal again while on the way: nothing.
    auto* same = Msg(EV_CAM_GOTO_KEY, 2);
    same->key = 1;
    path->OnMessage(same, nullptr);
    EXPECT_EQ(path->evMsgList.GetNum(), 2) << "the play and the first goto";
    // 2.5 s at speed 2 would carry the clock from 1 to 6 s; it must stop at 5 instead.
    Frames(path, 25, 100);
    EXPECT_EQ(path->csTime, 5) << "held at the goal";
    EXPECT_TRUE(go->IsDeleted());
    // The repeated goto is neither held nor finished, so its IsDeleted doesn't tell the sender
    // that the goal was reached.
    EXPECT_FALSE(same->IsDeleted());
    same->Release();
    go->Release();

    LogCapture log;
    auto* bad = Msg(EV_CAM_GOTO_KEY, 0);
    // Both fields are wrong at once. Each is reported and replaced by a default, KF_CAM and key 0,
    // and the message still runs: it leads back from 5 s to the first key at 0 s.
    bad->kfType = KF_UNDEF;
    bad->key = 17;
    path->OnMessage(bad, nullptr);
    EXPECT_EQ(log.Count("Illegal key type for EV_GOTO_KEY Message"), 1);
    EXPECT_EQ(log.Count("Illegal key number for EV_GOTO_KEY Message"), 1);
    EXPECT_EQ(bad->kfType, KF_CAM);
    EXPECT_EQ(bad->key, 0);
    // Dividing the 5 s of distance by a duration of 0 would give an infinite speed, which would
    // spoil csTime on the next frame.
    EXPECT_TRUE(std::isfinite(path->timeSpeed)) << "a duration of 0 moves at once";
    Frames(path, 1, 100);
    EXPECT_EQ(path->csTime, 0);
    bad->Release();

    // The path has camera keys but no target keys, so there is no goal time to run to and the
    // clock stays put.
    auto* empty = Msg(EV_CAM_GOTO_KEY, 1);
    empty->kfType = KF_TARGET;
    path->OnMessage(empty, nullptr);
    EXPECT_TRUE(empty->IsDeleted()) << "no target keys: done at once";
    EXPECT_EQ(path->csTime, 0);
    empty->Release();
}

TEST_F(MessagesTest, GotoKeyStartsAStoppedPath) {
    zCCSCamera* path = LinePath();
    auto* go = Msg(EV_CAM_GOTO_KEY, 1);
    // Key 2 lies at 10 s. Starting from 0 with a duration of 1 s, the 11 frames (1.1 s) are enough
    // to get there.
    go->key = 2;
    Send(path, go);
    EXPECT_TRUE(path->started);
    EXPECT_EQ(zCCSCamera::playing, 1) << "the path vob has no visual";
    EXPECT_EQ(zCCSCamera::GetActiveCSCamera(), path);
    Frames(path, 11, 100);
    EXPECT_EQ(path->csTime, 10);
}

TEST_F(MessagesTest, StopRestoresOrHandsBackToTheCameraAI) {
    camVob->SetPositionWorld(zVEC3(7, 8, 9));
    ztimer.factorMotion = 0.8f;
    zCCSCamera* path = LinePath();
    // A time scale other than 1 on the middle key makes playback change the global motion factor,
    // so there is something to restore later.
    path->GetCamKey(1)->timeScale = 0.5f;
    path->Changed();
    PathAI();
    Send(path, Msg(EV_CAM_PLAY, 10));
    Frames(path, 30, 100);
    EXPECT_NE(CamPos(), zVEC3(7, 8, 9));
    EXPECT_NE(ztimer.factorMotion, 0.8f);
    // A player that may move: the camera AI places the camera anew.
    Send(path, Msg(EV_CAM_STOP));
    EXPECT_FALSE(path->started);
    EXPECT_EQ(zCCSCamera::playing, 0);
    EXPECT_TRUE(TakeResetMessage());
    // The saved state is dropped once the camera AI takes over; a leftover could be put back by a
    // later stop.
    EXPECT_EQ(zCCSCamera::camStateSaved, 0);
    // A path that holds the player gives the saved camera state back.
    ztimer.factorMotion = 0.8f;
    camVob->SetPositionWorld(zVEC3(7, 8, 9));
    // With the player held, the stop takes the other branch: position and motion factor go back to
    // the values they had when the play began, and the camera AI gets no reset message.
    path->autoCamPlayerMovable = 0;
    Send(path, Msg(EV_CAM_PLAY, 10));
    Frames(path, 30, 100);
    Send(path, Msg(EV_CAM_STOP));
    EXPECT_EQ(CamPos(), zVEC3(7, 8, 9));
    EXPECT_FLOAT_EQ(ztimer.factorMotion, 0.8f);
    EXPECT_FALSE(TakeResetMessage());
}

TEST_F(MessagesTest, DeactivateLeavesTheCameraWhereItIs) {
    zCCSCamera* path = LinePath();
    PathAI();
    Send(path, Msg(EV_CAM_PLAY, 10));
    Frames(path, 30, 100);
    const zVEC3 at = CamPos();
    // Sent past the queue, as the dialogue camera does: the running play job holds the queue.
    auto* off = new zCCSCamera_EventMsgActivate(EV_CAM_DEACTIVATE);
    path->OnMessage(off, nullptr);
    EXPECT_TRUE(off->IsDeleted());
    off->Release();
    EXPECT_FALSE(path->started);
    EXPECT_EQ(path->csTime, 0);
    // Unlike a stop, a deactivate resets the path's own clock and started flag but leaves the
    // shared state alone: the count stays at 1 and the path remains the active one.
    EXPECT_EQ(zCCSCamera::playing, 1) << "left as it was";
    EXPECT_EQ(zCCSCamera::GetActiveCSCamera(), path);
    EXPECT_FALSE(TakeResetMessage());
    EXPECT_EQ(CamPos(), at);
}

TEST_F(MessagesTest, ACutsceneStopEndsThePath) {
    // Static, because a lambda without captures can't reach an ordinary local variable.
    static zCEventMessage* stopMsg = nullptr;
    // The hooks are copied first, so that installing the changed set replaces one hook and keeps
    // the others.
    zTCSCameraHooks hooks = zCCSCamera::S_GetHooks();
    hooks.isCutsceneStopMessage = [](zCEventMessage* m) { return m == stopMsg ? 1 : 0; };
    zCCSCamera::S_SetHooks(hooks);
    zCCSCamera* path = LinePath();
    Send(path, Msg(EV_CAM_PLAY, 10));
    // stopMsg is still null here, so the hook answers 0 and the path has to go on playing.
    auto* other = new zCEventCore(zEVENT_TOUCH);
    path->OnMessage(other, nullptr);
    EXPECT_TRUE(path->started) << "other messages are ignored";
    stopMsg = new zCEventMessage(1);
    path->OnMessage(stopMsg, nullptr);
    EXPECT_FALSE(path->started);
    stopMsg->Release();
    stopMsg = nullptr;
    other->Release();
}

TEST_F(MessagesTest, ATriggerWithoutCameraWaitsAndIsRepeated) {
    zCCSCamera* path = LinePath();
    zCVob* hero = Rec("HERO");
    zCCamera::activeCam = nullptr;
    path->OnTrigger(hero, hero);
    EXPECT_TRUE(path->triggerPending);
    EXPECT_FALSE(path->started);
    EXPECT_EQ(path->GetSleeping(), 0) << "awake to repeat it";
    // A tick without a camera must keep the trigger pending. The next one, with the camera back,
    // carries it out and clears the flag.
    path->OnTick();
    EXPECT_TRUE(path->triggerPending);
    zCCamera::activeCam = camera;
    path->OnTick();
    EXPECT_FALSE(path->triggerPending);
    EXPECT_TRUE(path->triggered);
    EXPECT_TRUE(path->started);
}

TEST_F(MessagesTest, ATriggeredWorldPathLooksAtItsFocusAndEndsItself) {
    zCCSCamera* path = LinePath();
    zCVob* focus = Rec("FOCUS");
    focus->SetPositionWorld(zVEC3(500, 0, 400));
    // The vob is called FOCUS; the path has to find it in spite of the lower case.
    path->autoCamFocusVobName = "focus";
    path->autoCamUntriggerOnLastKeyDelay = 0.5f;
    // The camera AI lets the player move and the path does not. The trigger saves the AI's flag
    // before clearing it, and the untrigger puts the saved value back.
    PathAI()->playerMovable = 1;
    path->autoCamPlayerMovable = 0;
    LogCapture log;
    zerr.SetFilterLevel(10); // the trace lines of triggers are of level 8
    path->OnTrigger(path, nullptr);
    EXPECT_EQ(log.Count("C: zCCSCamera :: OnTrigger()"), 1);
    // The focus vob becomes a target key at its world position. A second trigger must not add
    // another.
    ASSERT_EQ(path->GetNumTargetKeys(), 1);
    EXPECT_EQ(path->GetTargetKey(0)->GetPositionWorld(), zVEC3(500, 0, 400));
    EXPECT_TRUE(path->evMsgList.IsEmpty()) << "a triggered path holds no play message";
    EXPECT_EQ(PathAI()->playerMovable, 0);
    EXPECT_EQ(path->GetSleeping(), 0);
    zVEC3 look = camVob->GetAtVectorWorld();
    // Seen from the first key at the origin, the focus lies along (500, 0, 400), of length about
    // 640, so z is about 0.62.
    EXPECT_GT(look.z, 0.5f);
    path->OnTrigger(path, nullptr); // already triggered
    EXPECT_EQ(path->GetNumTargetKeys(), 1);
    // 10.3 s: the path has ended at 10 s, but 0.3 s of the 0.5 s delay have passed. The ten frames
    // after that go beyond 10.5 s.
    Frames(path, 103, 100);
    EXPECT_TRUE(path->triggered) << "waits its delay at the end";
    Frames(path, 10, 100);
    EXPECT_FALSE(path->triggered);
    EXPECT_FALSE(path->started);
    EXPECT_TRUE(path->untriggered);
    EXPECT_EQ(PathAI()->playerMovable, 1) << "the saved flag is back";
    EXPECT_EQ(log.Count("C: zCCSCamera :: OnUntrigger()"), 1);
}

TEST_F(MessagesTest, ATriggeredObjectPathFliesRelativeToTheHero) {
    auto* path = Add(new zCCSCamera, "PATH");
    path->adaptToSurroundings = 0;
    path->camTrjFOR = zCAMTRJ_KEY_FOR_OBJECT;
    path->targetTrjFOR = zCAMTRJ_KEY_FOR_OBJECT;
    path->autoCamFocusVobName = "_PLAYER";
    path->autoCamPlayerMovable = 0;
    path->autoCamUntriggerOnLastKey = 0;
    // The key is an offset in the hero's frame. With the hero at x = 2000 the camera has to end up
    // at x = 2000 and z = -300.
    zCCamTrj_KeyFrame* k = Key(zVEC3(0, 50, -300));
    path->InsertCamKey(k);
    k->Release();
    zCVob* hero = Rec("HERO");
    hero->SetPositionWorld(zVEC3(2000, 0, 0));
    s_player = hero;
    LogCapture log;
    // No vob is passed in. The path gets its reference from the player that the name _PLAYER
    // stands for, and uses it for both frames.
    path->OnTrigger(nullptr, nullptr);
    EXPECT_EQ(log.Count("player can't untrigger camera"), 1);
    EXPECT_EQ(path->camRefVob, hero);
    EXPECT_EQ(path->targetRefVob, hero);
    // Each frame holds its own reference to the hero, even though both point to the same vob.
    EXPECT_EQ(hero->GetRefCtr(), 4) << "the fixture, the world and both frames";
    Frames(path, 3, 100);
    EXPECT_NEAR(CamPos().x, 2000, 1e-2f);
    EXPECT_NEAR(CamPos().z, -300, 1e-2f);
    path->OnUntrigger(nullptr, nullptr);
    EXPECT_FALSE(path->started);
    world->RemoveVob(path);
    s_player = nullptr;
}

} // namespace

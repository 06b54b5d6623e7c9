// The camera AI over the demo's camera script: the lazy start-up, mode switches with their rules,
// script lines and their replies, targets with the extent offset, and the ranges.
#include "tests/engine/camera/aicamera_support.h"

#include "engine/model/zModelInstance.h"

using namespace aicamtest;
using Access = zCAICameraTestAccess;

namespace {

// The hero stands at the origin without a visual and becomes the target before each test. No mode
// is chosen here, so a test that reads script values has to call SetMode first; SetTarget alone
// leaves the camera script unloaded.
class AICameraModes : public AICamFixture {
protected:
    zCVob* hero = nullptr;
    void SetUp() override {
        AICamFixture::SetUp();
        hero = Character("HERO", zVEC3(0, 0, 0));
        ai->SetTarget(hero);
    }
};

// The two static members are read before SetMode because that first call loads the script. A mode
// change placed earlier, here or in the fixture, would make the null check fail.
TEST_F(AICameraModes, ScriptLoadsAtTheFirstModeChangeAndEveryModeOfTheGameExists) {
    EXPECT_EQ(zCAICamera::camParser, nullptr);
    EXPECT_EQ(zCAICamera::startUpPending, 1);
    ai->SetMode("CAMMODNORMAL", zCArray<zCVob*>());
    ASSERT_NE(zCAICamera::camParser, nullptr);
    EXPECT_EQ(zCAICamera::startUpPending, 0);
    EXPECT_EQ(ai->GetMode(), "CAMMODNORMAL");
    // A field added to or dropped from the script's CCAMSYS class changes its size and shows up
    // here, before the wrong layout spoils the values of the modes.
    EXPECT_EQ(zCAICamera::camParser->CheckClassSize("CCAMSYS", 92), 1);
    EXPECT_NE(ai->targetHelperVob, nullptr);
    EXPECT_EQ(zCAICamera::dialogCamList.GetNum(), 8); // CAMERASTART dropped
    for (const zSTRING* m :
         {&CamModNormal,   &CamModRun,       &CamModDialog,     &CamModInventory, &CamModMelee,
          &CamModMagic,    &CamModMeleeMult, &CamModRanged,     &CamModSwim,      &CamModDive,
          &CamModJump,     &CamModJumpUp,    &CamModClimb,      &CamModDeath,     &CamModLook,
          &CamModLookBack, &CamModFocus,     &CamModRangedShrt, &CamModShoulder,  &CamModFirstPerson,
          &CamModThrow,    &CamModMobLadder, &CamModFall})
        EXPECT_EQ(ai->IsModeAvailable(*m), 1) << m->ToStdString();
    EXPECT_EQ(ai->IsModeAvailable("CAMMODMOBDEFAULT"), 1);
}

TEST_F(AICameraModes, ModeSwitchesFillTheRecordFromTheScript) {
    struct Case {
        const char* mode;
        float bestRange, bestElevation, bestAzimuth, targetOffsetX;
        int collision;
    };
    // The order matters. CAMMODNORMAL comes back after CAMMODSHOULDER, so azimuth 20 and offset 40
    // must be overwritten by zeros, and CAMMODDEATH's collision 0 sits between modes with 1. The
    // lower-case "cammodrun" shows that SetMode accepts either case.
    const Case cases[] = {
        {"CAMMODNORMAL", 3.0f, 20, 0, 0, 1},     {"cammodrun", 3.5f, 20, 0, 0, 1},
        {"CAMMODRANGED", 1.8f, 10, 12, 30, 1},   {"CAMMODDEATH", 3.0f, 50, 180, 0, 0},
        {"CAMMODSHOULDER", 1.2f, 10, 20, 40, 1}, {"CAMMODNORMAL", 3.0f, 20, 0, 0, 1},
    };
    zSTRING previous;
    for (const Case& c : cases) {
        ai->SetMode(c.mode, zCArray<zCVob*>());
        zSTRING upper(c.mode);
        upper.Upper();
        EXPECT_EQ(ai->GetMode(), upper);
        // The mode before the first case is not checked; from the second case on it must be the
        // mode of the case before.
        if (!previous.IsEmpty()) {
            EXPECT_EQ(ai->GetPreviousMode(), previous);
        }
        previous = upper;
        EXPECT_FLOAT_EQ(ai->camSys.bestRange, c.bestRange) << c.mode;
        EXPECT_FLOAT_EQ(ai->camSys.bestElevation, c.bestElevation) << c.mode;
        EXPECT_FLOAT_EQ(ai->camSys.bestAzimuth, c.bestAzimuth) << c.mode;
        EXPECT_FLOAT_EQ(ai->camSys.targetOffsetX, c.targetOffsetX) << c.mode;
        EXPECT_EQ(ai->camSys.collision, c.collision) << c.mode;
        EXPECT_FLOAT_EQ(ai->camSys.maxRange, 10.0f);
    }
    EXPECT_EQ(ai->IsModeActive("CAMMODNORMAL"), 1);
    // IsModeActive compares the name as given, unlike SetMode, so callers have to pass it in upper
    // case.
    EXPECT_EQ(ai->IsModeActive("cammodnormal"), 0);
}

TEST_F(AICameraModes, RefusedSwitchesChangeNothing) {
    ai->SetMode("CAMMODRUN", zCArray<zCVob*>());
    LogCapture log;
    ai->SetMode("CAMMODNOSUCH", zCArray<zCVob*>());
    // The count is taken before the direct SetByScript call with the same name below, so it covers
    // the one refused SetMode alone.
    EXPECT_EQ(
        log.Count("C: zAICamera : (zCAICamera :: SetByScript): Camera instance not found : CAMMODNOSUCH"), 1);
    EXPECT_EQ(ai->GetMode(), "CAMMODRUN");
    // SetByScript reports an unknown instance by returning 0, and the mode set before stays in
    // force.
    EXPECT_EQ(Access::SetByScript(ai, "CAMMODNOSUCH"), 0);
    // an instance of another class is no camera mode
    EXPECT_EQ(Access::SetByScript(ai, "CCAMSYS_DEF"), 0);

    ai->SetMode("CAMMODDIALOG", zCArray<zCVob*>());
    EXPECT_EQ(
        log.Count("C: zCAICamera :: SetMode(): tried to change to the dialog cam without given targets!"), 1);
    EXPECT_EQ(ai->GetMode(), "CAMMODRUN");

    // the current mode with a new list takes the list only
    zCVob* a = Character("A", zVEC3(100, 0, 0));
    // The 9 is a marker: reading CAMMODRUN from the script again would put 3.5 back, so its
    // survival shows that the record was not refilled.
    ai->camSys.bestRange = 9;
    ai->SetMode("CAMMODRUN", List({a}));
    EXPECT_EQ(ai->targetList.GetNum(), 1);
    EXPECT_FLOAT_EQ(ai->camSys.bestRange, 9);

    // switches off: the list goes in, the mode stays
    zCAICamera::bCamChanges = 0;
    ai->SetMode("CAMMODNORMAL", zCArray<zCVob*>());
    EXPECT_EQ(ai->targetList.GetNum(), 0);
    EXPECT_EQ(ai->GetMode(), "CAMMODRUN");
}

TEST_F(AICameraModes, ThrowModeHoldsWhileTheNumpadZeroKeyIsDown) {
    ai->SetMode("CAMMODTHROW", zCArray<zCVob*>());
    input.held = 0x52;
    // A result of 1 does not prove that the mode changed: with the key held the call returns 1 and
    // CAMMODTHROW stays. Callers that need to know must ask GetMode.
    EXPECT_EQ(Access::SetByScript(ai, "CAMMODNORMAL"), 1);
    EXPECT_EQ(ai->GetMode(), "CAMMODTHROW");
    input.held = -1;
    EXPECT_EQ(Access::SetByScript(ai, "CAMMODNORMAL"), 1);
    EXPECT_EQ(ai->GetMode(), "CAMMODNORMAL");
}

TEST_F(AICameraModes, TranslationInertiaAndKeptElevation) {
    ai->SetMode("CAMMODLOOK", zCArray<zCVob*>());
    EXPECT_EQ(tracker->inertiaTrans, 0.0f);
    EXPECT_EQ(tracker->sampleCountCam, 1);
    // Set by hand so that the 0 expected below can only come from the switch to CAMMODNORMAL.
    tracker->mouseControl = 1;
    ai->SetMode("CAMMODNORMAL", zCArray<zCVob*>());
    EXPECT_FLOAT_EQ(tracker->inertiaTrans, 0.1f);
    // The count is the inertia x 99 + 1 with the fraction dropped: 0.1 gives 10.9 and so 10, while
    // the 0 of CAMMODLOOK gives 1.
    EXPECT_EQ(tracker->sampleCountCam, 10);
    EXPECT_EQ(tracker->mouseControl, 0);

    struct Case {
        int mouse;
        const char* to;
        float elevation; // after the player raised it to 44
    };
    // Each case starts from the mode the one before left. With mouse steering on, 44 survives
    // between CAMMODNORMAL, CAMMODRUN and CAMMODMELEE. With it off the script's 20 returns.
    // CAMMODMAGIC takes its own 15, and the last case gets 20 although CAMMODNORMAL kept 44
    // earlier, so the mode being left counts as well as the new one.
    const Case cases[] = {{1, "CAMMODRUN", 44}, {1, "CAMMODMELEE", 44}, {1, "CAMMODNORMAL", 44},
                          {0, "CAMMODRUN", 20}, {1, "CAMMODMAGIC", 15}, {1, "CAMMODNORMAL", 20}};
    for (const Case& c : cases) {
        zCAICamera::mouseSteering = c.mouse;
        ai->camSys.bestElevation = 44;
        ai->SetMode(c.to, zCArray<zCVob*>());
        EXPECT_FLOAT_EQ(ai->camSys.bestElevation, c.elevation) << c.to << " mouse " << c.mouse;
    }
}

TEST_F(AICameraModes, ScriptLinesSetOneParameterAndReply) {
    ai->SetMode("CAMMODNORMAL", zCArray<zCVob*>());
    struct Case {
        const char* line;
        // The values live in the camera record or in the tracker, some as integers, so each case
        // brings a reader that is called only after its line has run.
        std::function<float()> field;
        float value;
    };
    const Case cases[] = {
        {"MINRANGE = 1.5", [&] { return ai->camSys.minRange; }, 1.5f},
        {"maxrange=12", [&] { return ai->camSys.maxRange; }, 12},
        {"BESTRANGE = 4", [&] { return ai->camSys.bestRange; }, 4},
        {"BESTAZIMUTH = -30", [&] { return ai->camSys.bestAzimuth; }, -30},
        {"MAXELEVATION = 70", [&] { return ai->camSys.maxElevation; }, 70},
        {"ROTOFFSETY = 5", [&] { return ai->camSys.rotOffsetY; }, 5},
        {"VELOROT = 3.25", [&] { return ai->camSys.veloRot; }, 3.25f},
        {"COLLISION = 0", [&] { return float(ai->camSys.collision); }, 0},
        {"TRANSLATE = 7", [&] { return float(ai->camSys.translate); }, 7},
        {"INERTIAHEAD = 0.5", [&] { return tracker->inertiaHead; }, 0.5f},
        {"INERTIATARGETROT = 0.25", [&] { return tracker->inertiaTargetRot; }, 0.25f},
        {"INERTIATRANS = 0.2", [&] { return tracker->inertiaTrans; }, 0.2f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Access::SetByScriptLine(ai, c.line), "\nCommand executed!") << c.line;
        EXPECT_FLOAT_EQ(c.field(), c.value) << c.line;
    }
    // the ring positions follow the last inertia line: 0.2 x 99 + 1
    EXPECT_EQ(tracker->sampleCountCam, 20);
    // BESTRANGE is found after MINRANGE and MAXRANGE: the first keyword in the order wins
    EXPECT_EQ(Access::SetByScriptLine(ai, "BESTRANGE_MINRANGE = 2"), "\nCommand executed!");
    EXPECT_FLOAT_EQ(ai->camSys.minRange, 2);

    EXPECT_EQ(Access::SetByScriptLine(ai, ""), "");
    // The table above left camSys.collision at 0, yet the first reply is 0 and the second 1, so
    // the reply is not simply that field flipped. Either case of the word is accepted.
    EXPECT_EQ(Access::SetByScriptLine(ai, "noclip"), "Collision: 0");
    EXPECT_EQ(Access::SetByScriptLine(ai, "NOCLIP"), "Collision: 1");
    // The reply quotes the line in upper case, and the whole text is compared letter for letter.
    EXPECT_EQ(Access::SetByScriptLine(ai, "fly = 3"),
              "C: zCAICamera (zCAICamera::SetByScriptLine): Unkown command: FLY = 3");
}

TEST_F(AICameraModes, ExtentOffsetFollowsTheTargetModelsBox) {
    struct Case {
        float extent;
        float offset;
    };
    // The offset is (height - 100) x 0.008, with no offset for heights close to 100. A height of
    // 110 still gives 0, 111 gives 11 x 0.008 = 0.088, 300 gives 1.6 and 50 gives -0.4.
    const Case cases[] = {{105, 0}, {95, 0}, {110, 0}, {111, 0.088f}, {300, 1.6f}, {50, -0.4f}};
    ai->SetMode("CAMMODNORMAL", zCArray<zCVob*>());
    for (const Case& c : cases) {
        auto* model = new zCModel();
        // The depth runs from minus half the extent to 30, so at extent 50 it is 55 and exceeds
        // the height. Measuring the longest side would give -0.36 there instead of the expected
        // -0.4.
        model->bbox3D.mins = zVEC3(-20, 0, -c.extent * 0.5f);
        model->bbox3D.maxs = zVEC3(20, c.extent, 30);
        zCVob* big = Character("BIG", zVEC3(0, 0, 0));
        big->SetVisual(model);
        // The vob keeps its own reference to the visual, so the one from new is given up here and
        // the model lives on for SetTarget.
        model->Release();
        ai->SetTarget(big);
        EXPECT_NEAR(ai->extentOffset, c.offset, 1e-5f) << c.extent;
        // The same offset shifts all three script ranges: at extent 300 the best range is 3 + 1.6
        // = 4.6.
        EXPECT_NEAR(ai->GetMinRange(), 1.4f + c.offset, 1e-5f);
        EXPECT_NEAR(ai->GetMaxRange(), 10.0f + c.offset, 1e-5f);
        EXPECT_NEAR(ai->GetBestRange(), 3.0f + c.offset, 1e-5f);
    }
    // a target without a model has none
    ai->SetTarget(hero);
    // The last case left -0.4, so 0 here means that changing the target clears the old offset.
    EXPECT_EQ(ai->extentOffset, 0);
}

TEST_F(AICameraModes, BestRangeWithZoomPortalRoomsAndLimits) {
    ai->SetMode("CAMMODNORMAL", zCArray<zCVob*>()); // best 3, min 1.4, max 10
    struct Case {
        float zoom;
        int portal;
        float best;
        float zoomAfter;
    };
    // The room state carries over from case to case, so the order matters. The result is 3 plus
    // the zoom, held to 1.4 and 10 (23 becomes 10, -2 becomes 1.4) and to 4.5 in a room. Only the
    // step from outside to inside cuts the zoom: the next case, already inside, keeps 2, and a
    // later entry with 0.4 is below 0.5 and stays.
    const Case cases[] = {
        {0, 0, 3, 0},    {3, 0, 6, 3}, {3, 1, 4.5f, 0.5f}, // entering cuts the zoom to 0.5
        {2, 1, 4.5f, 2}, {2, 0, 5, 2}, {0.4f, 1, 3.4f, 0.4f}, {20, 0, 10, 20}, {-5, 0, 1.4f, -5},
    };
    for (const Case& c : cases) {
        ai->zoomOffset = c.zoom;
        ai->SetHintTargetInPortalRoom(c.portal);
        EXPECT_FLOAT_EQ(ai->zoomOffset, c.zoomAfter) << c.zoom << "/" << c.portal;
        ai->zoomOffset = c.zoom; // the best range reads the zoom as it stands
        EXPECT_FLOAT_EQ(ai->GetBestRange(), c.best) << c.zoom << "/" << c.portal;
    }
}

TEST_F(AICameraModes, TargetListsHoldReferencesAndSkipTheFocusMode) {
    zCVob* a = Character("A", zVEC3(100, 0, 0));
    zCVob* b = Character("B", zVEC3(200, 0, 0));
    const int refA = a->GetRefCtr();
    ai->SetTargetList(List({a, b}));
    // The list holds one reference per entry. The count is still only one higher after two more
    // lists, so each replacement must release what the old list held.
    EXPECT_EQ(a->GetRefCtr(), refA + 1);
    EXPECT_EQ(ai->sameTargetListCount, 0);
    ai->SetTargetList(List({a, b}));
    EXPECT_EQ(ai->sameTargetListCount, 1);
    // The same vobs in another order count as a different list and set the repeat counter back to
    // 0.
    ai->SetTargetList(List({b, a}));
    EXPECT_EQ(ai->sameTargetListCount, 0);
    EXPECT_EQ(a->GetRefCtr(), refA + 1);

    ai->AddTarget(hero); // the target itself
    ai->AddTarget(a);    // already there
    EXPECT_EQ(ai->targetList.GetNum(), 2);
    zCVob* c = Character("C", zVEC3(300, 0, 0));
    ai->AddTarget(c);
    // The list is b, a, c at this point; c moves into the place of b, which gives c, a. Indices
    // kept from before a removal are therefore no longer valid.
    ai->SubTarget(b); // the last entry takes its place
    ASSERT_EQ(ai->targetList.GetNum(), 2);
    EXPECT_EQ(ai->targetList[0], c);
    EXPECT_EQ(ai->targetList[1], a);
    ai->ClearTargetList();
    EXPECT_EQ(a->GetRefCtr(), refA);

    // The list has to come in with the mode change, for once CAMMODFOCUS is active SetTargetList
    // leaves the entries alone.
    ai->SetMode("CAMMODFOCUS", List({a}));
    EXPECT_EQ(ai->targetList.GetNum(), 1);
    ai->SetTargetList(List({b, c}));
    ASSERT_EQ(ai->targetList.GetNum(), 1);
    EXPECT_EQ(ai->targetList[0], a);
}

TEST_F(AICameraModes, FirstPositionLiesBehindTheTargetAtTheBestRange) {
    ai->SetMode("CAMMODNORMAL", zCArray<zCVob*>()); // 3 m at elevation 20 behind
    const zVEC3 p = ai->GetCamSysFirstPos() - tracker->playerPos;
    // Script ranges are in metres and world positions in centimetres, so 3 becomes 300. At 20
    // degrees that is about 103 up and 282 back, along negative z for a hero facing positive z.
    EXPECT_NEAR(p.Length(), 300, 0.01f);
    EXPECT_NEAR(tracker->GetElevation(ai->GetCamSysFirstPos()), 20, 0.01f);
    EXPECT_NEAR(tracker->GetAzimuth(ai->GetCamSysFirstPos()), 0, 0.01f);
    EXPECT_LT(p.z, 0);
}

TEST_F(AICameraModes, MessagesReachTheTrackerOnlyForResetAndBackward) {
    tracker->ClearMessages();
    ai->ReceiveMsg(zCAMMSG_MOVE_LEFT);
    // The cleared word is 0x5000, not zero, and the left move adds nothing to it. Later messages
    // add their bits without removing earlier ones.
    EXPECT_EQ(tracker->messages, 0x5000);
    ai->ReceiveMsg(zCAMMSG_MOVE_BACKWARD);
    ai->ReceiveMsg(zCAMMSG_RESET);
    EXPECT_EQ(tracker->messages, 0x5000 | 0x8000 | 0x4);
}

TEST_F(AICameraModes, CreateHandsOutOneCameraAIUntilItGoes) {
    EXPECT_EQ(zCAICamera::Create(), ai);
    EXPECT_EQ(zCAICamera::GetCurrent(), ai);
    // The added reference keeps ai alive across the clean-up, so that its counter can still be
    // read afterwards; the Release at the end gives it back.
    ai->AddRef();
    zCAICamera::GlobalCleanUp();
    EXPECT_EQ(zCAICamera::GetCurrent(), nullptr);
    EXPECT_EQ(ai->GetRefCtr(), 2);
    ai->Release();
}

TEST_F(AICameraModes, FrameStepRunsTheStagesInOrderAndStandsAsideForPaths) {
    // The lambda below captures nothing, so it can reach the list only because it is static. A
    // static list also outlives a run of the test, hence the clear.
    static std::vector<std::string> calls;
    calls.clear();
    // the stages as they name themselves; the rings' stores are the level test's
    zTAICameraLinks links = zCAICamera::S_GetLinks();
    links.traceStage = [](const char* stage) {
        // Searching backwards from position 0 can match only at the start of the name, so this
        // drops names beginning with "ring:".
        if (std::string(stage).rfind("ring:", 0) != 0) calls.push_back(stage);
    };
    zCAICamera::S_SetLinks(links);
    ai->SetVob(camVob);
    int deleted = 0;
    // The frame time must not be 0, or DoAI would run no stage, as the last step of this test
    // shows.
    ztimer.frameTimeFloat = 20;
    ai->DoAI(camVob, deleted);
    EXPECT_EQ(calls, (std::vector<std::string>{"keys", "water", "special", "keys", "normal", "fade"}));
    calls.clear();
    ai->SetMode("CAMMODLOOK", zCArray<zCVob*>());
    ai->DoAI(camVob, deleted);
    // Index 4 is the behaviour stage, after the second "keys"; it is the entry that varies with
    // the mode.
    EXPECT_EQ(calls.at(4), "look");
    calls.clear();
    zCCSCamera::playing = 1;
    ai->DoAI(camVob, deleted);
    EXPECT_EQ(calls, (std::vector<std::string>{"visible"}));
    // Playing is put back first so that the empty list below is due to the zero frame time alone.
    zCCSCamera::playing = 0;
    calls.clear();
    ztimer.frameTimeFloat = 0;
    ai->DoAI(camVob, deleted);
    EXPECT_TRUE(calls.empty());
}

TEST_F(AICameraModes, HooksConnectTheSessionToTheCameraAI) {
    zTSessionHooks session;
    zCAICamera::InstallHooks(session);
    zCAIBase* made = session.createCameraAI();
    EXPECT_EQ(made, ai);
    // The hook hands out the existing camera AI with a reference for the caller, which the Release
    // at the end returns.
    EXPECT_EQ(ai->GetRefCtr(), 2);
    session.cameraAISetVob(made, camVob);
    EXPECT_EQ(ai->camVob, camVob);
    made->Release();
}

} // namespace

// The dialogue camera: the preset library read at start-up (and its conversion to text), the
// shots fitted to speaker and listener, the seeded chooser's rules over families and sides with
// line-of-sight tests, and a shot played for its duration through the camera path.
#include "tests/engine/camera/aicamera_support.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <set>

using namespace aicamtest;

namespace {

class DialogCam : public AICamFixture {
protected:
    zCVob* hero = nullptr;
    zCVob* npc = nullptr;
    void SetUp() override {
        AICamFixture::SetUp();
        hero = Character("HERO", zVEC3(100, 0, 0), 50, zVOB_CHAR_CLASS_PC);
        npc = Character("NPC", zVEC3(100, 0, 300), 50, zVOB_CHAR_CLASS_NPC);
        ai->SetVob(camVob);
        ai->SetTarget(hero);
        ai->SetMode("CAMMODNORMAL", zCArray<zCVob*>());
    }
    zSTRING Shot() const { return ai->curDialogCam ? ai->curDialogCam->GetObjectName() : zSTRING("-"); }
    // Enters the dialogue afresh; a seed of 0 goes on with the running sequence (runs of many
    // dialogues seed once: the first numbers after nearby seeds are alike).
    zSTRING Enter(std::uint32_t seed, zCVob* speaker, zCVob* listener) {
        ai->SetMode("CAMMODNORMAL", zCArray<zCVob*>());
        if (seed) zSRand(seed);
        ai->SetMode("CAMMODDIALOG", List({speaker, listener}));
        return Shot();
    }
};

TEST_F(DialogCam, LibraryIsReadOnceWithTheCameraKeysRaised) {
    ASSERT_EQ(zCAICamera::dialogCamList.GetNum(), 8);
    zCCSCamera* ar = zCAICamera::PickPreset("DIALOGCAM_AR", zCAICamera::dialogCamList);
    zCCSCamera* cr = zCAICamera::PickPreset("DIALOGCAM_CR", zCAICamera::dialogCamList);
    ASSERT_NE(ar, nullptr);
    ASSERT_NE(cr, nullptr);
    EXPECT_EQ(zCAICamera::PickPreset("DIALOGCAM_A", zCAICamera::dialogCamList), nullptr); // whole names only
    EXPECT_EQ(zCAICamera::PickPreset("CAMERASTART", zCAICamera::dialogCamList), nullptr);
    EXPECT_FLOAT_EQ(ar->GetCamKey(0)->originalPose.GetTranslation().y, 120 + 40);
    EXPECT_FLOAT_EQ(ar->GetCamKey(1)->originalPose.GetTranslation().y, 130 + 40);
    EXPECT_FLOAT_EQ(cr->GetCamKey(0)->originalPose.GetTranslation().y, 120 + 25);
    EXPECT_FLOAT_EQ(ar->GetTargetKey(0)->originalPose.GetTranslation().y, 100);
    EXPECT_EQ(ar->GetCamKey(2), nullptr);
}

class MissingPresets : public DialogCam {
protected:
    int fatal = 0;
    std::unique_ptr<LogCapture> log;
    void SetUp() override {
        zerr.SetExitHandler([this] { ++fatal; });
        log = std::make_unique<LogCapture>();
        DialogCam::SetUp();
    }
    void TearDown() override {
        DialogCam::TearDown();
        zerr.SetExitHandler([] { std::exit(1); });
    }
    void WritePresets() override {}
};

TEST_F(MissingPresets, StartUpStopsWithTheMessage) {
    // the set-up's first mode change ran the start-up
    EXPECT_EQ(fatal, 1);
    EXPECT_EQ(log->Count("C: Dialogcam Preset File is not present!"), 1);
    EXPECT_EQ(zCAICamera::dialogCamList.GetNum(), 0);
}

class ConvertPresets : public DialogCam {
protected:
    zSTRING CommandLine() const override { return zSTRING("-CONVERTDIALOGCAMS"); }
    void WritePresets() override {
        // a binary library: the switch rewrites it as text, without the dropped start path
        zCArchiver* arc = zarcFactory.CreateArchiverWrite(zARC_MODE_BINARY, 0, 0);
        for (const PresetSpec& s : StandardShots()) {
            zCCSCamera* p = MakePreset(s);
            arc->WriteObject("", p);
            p->ReleaseKeys();
            p->Release();
        }
        arc->Close();
        zSTRING out;
        arc->GetBufferString(out);
        arc->Release();
        ScratchTree::Write("PRESETS/DIALOGCAMS.YRV", out.ToStdString());
    }
};

TEST_F(ConvertPresets, TheLibraryIsWrittenBackAsText) {
    const std::string text = ScratchTree::Read("PRESETS/DIALOGCAMS.YRV");
    EXPECT_NE(text.find("\nASCII\r\n"), std::string::npos);
    EXPECT_NE(text.find("vobName=string:DIALOGCAM_ML"), std::string::npos);
    EXPECT_EQ(text.find("CAMERASTART"), std::string::npos);
    // written before the keys were raised: reading it again raises them once
    zCAICamera::GlobalCleanUp();
    ai->SetMode("CAMMODRUN", zCArray<zCVob*>());
    zCCSCamera* ar = zCAICamera::PickPreset("DIALOGCAM_AR", zCAICamera::dialogCamList);
    ASSERT_NE(ar, nullptr);
    EXPECT_FLOAT_EQ(ar->GetCamKey(0)->originalPose.GetTranslation().y, 160);
}

class BlockedPresets : public DialogCam {
protected:
    void WritePresets() override {
        std::vector<PresetSpec> shots = StandardShots();
        shots.resize(2); // DIALOGCAM_AR, DIALOGCAM_AL
        ScratchTree::Write("PRESETS/DIALOGCAMS.YRV", PresetFileText(shots));
    }
};

TEST_F(BlockedPresets, AllShotsBlockedStillGivesTheFirstShotAR) {
    int tests = 0;
    s_sight = [&](const zVEC3&, const zVEC3&) {
        ++tests;
        return 0;
    };
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        EXPECT_EQ(Enter(seed, npc, hero), "DIALOGCAM_AR");
        EXPECT_TRUE(ai->curDialogCam->GetHomeWorld() == world.get());
    }
    EXPECT_GT(tests, 0);
    // the line runs from the camera keys to the speaker
    s_sight = [&](const zVEC3& from, const zVEC3& to) {
        EXPECT_EQ(to, npc->GetPositionWorld());
        EXPECT_NE(from, to);
        return 1;
    };
    Enter(9, npc, hero);
}

TEST_F(DialogCam, ShotsAreFittedToTheListenerFacingTheSpeaker) {
    // listener at (100, 0, 0) facing +z: the preset frame is laid over it unturned
    Enter(1, npc, hero); // the NPC speaks to the hero
    EXPECT_EQ(ai->dialogRolesSwapped, 0);
    const zSTRING name = Shot();
    ASSERT_NE(ai->curDialogCam, nullptr);
    const float lift = name.Contains("_C") ? 25.0f : 40.0f;
    const zVEC3 key = ai->curDialogCam->GetCamKey(0)->GetPositionWorld();
    EXPECT_NEAR(key.x, 160, 0.01f) << name.ToStdString();
    EXPECT_NEAR(key.y, 120 + lift, 0.01f);
    EXPECT_EQ(ai->curDialogCam->camRefVob, hero);
    EXPECT_EQ(ai->curDialogCam->ignoreFORVobRotCam, 1);
    EXPECT_EQ(ai->curDialogCam->adaptToSurroundings, 1);
}

TEST_F(DialogCam, FirstShotsAreRightSidedAndCloseUpsAreRarer) {
    std::map<std::string, int> seen;
    zSRand(4711);
    for (int i = 0; i < 400; ++i)
        ++seen[Enter(0, npc, hero).ToStdString()];
    for (const auto& [name, n] : seen)
        EXPECT_TRUE(name == "DIALOGCAM_AR" || name == "DIALOGCAM_CR" || name == "DIALOGCAM_MR") << name;
    EXPECT_GT(seen["DIALOGCAM_CR"], 80); // about 0.3 x 0.985 of 400
    EXPECT_LT(seen["DIALOGCAM_CR"], 160);
    EXPECT_LT(seen["DIALOGCAM_MR"], 15); // about 1.5 percent
    EXPECT_GT(seen["DIALOGCAM_AR"], 220);
}

TEST_F(DialogCam, BigCharactersGetNoCloseUps) {
    zCVob* troll = Character("TROLL", zVEC3(100, 0, 600), 400, zVOB_CHAR_CLASS_NPC);
    std::set<std::string> seen;
    zSRand(99);
    for (int i = 0; i < 200; ++i) {
        seen.insert(Enter(0, troll, hero).ToStdString());
        ai->SetTargetList(List({hero, troll}));
        seen.insert(Shot().ToStdString());
        ai->SetTargetList(List({hero, troll})); // repeated lists follow the ordinary rule
        ai->SetTargetList(List({hero, troll}));
        EXPECT_NE(Shot(), "-");
        seen.insert(Shot().ToStdString());
    }
    for (const std::string& name : seen)
        EXPECT_EQ(name.find("DIALOGCAM_C"), std::string::npos) << name;
}

TEST_F(DialogCam, FollowUpShotsAlternateSides) {
    zCVob* other = Character("OTHER", zVEC3(400, 0, 300), 50, zVOB_CHAR_CLASS_NPC);
    zSRand(5);
    for (int seed = 0; seed < 60; ++seed) {
        Enter(0, npc, other);
        zCVob* pair[2][2] = {{other, npc}, {npc, other}};
        for (int i = 0; i < 6; ++i) {
            const bool wasRight = Shot().ToStdString().back() == 'R';
            ai->SetTargetList(List({pair[i % 2][0], pair[i % 2][1]}));
            ASSERT_NE(ai->curDialogCam, nullptr);
            const char side = Shot().ToStdString().back();
            EXPECT_EQ(side, wasRight ? 'L' : 'R') << seed << ":" << i;
            EXPECT_EQ(ai->lastShotNotRight, side != 'R');
            EXPECT_EQ(ai->lastDialogCamName, Shot());
        }
    }
}

TEST_F(DialogCam, ThePlayerOpeningSwapsRolesAndTheNextCallKeepsTheShot) {
    Enter(3, hero, npc);
    EXPECT_EQ(ai->dialogRolesSwapped, 1);
    EXPECT_EQ(ai->dialogCamStarts, 1);
    zCCSCamera* first = ai->curDialogCam;
    ASSERT_NE(first, nullptr);
    // the shot looks at the speaker, now the NPC at z 300
    EXPECT_NEAR(first->GetTargetKey(0)->GetPositionWorld().z, 300, 0.01f);
    EXPECT_LT(first->GetCamKey(0)->GetPositionWorld().z, 0);
    ai->SetTargetList(List({npc, hero}));
    EXPECT_EQ(ai->dialogCamStarts, 2);
    EXPECT_EQ(ai->curDialogCam, first);
    ai->SetTargetList(List({hero, npc}));
    EXPECT_EQ(ai->dialogCamStarts, 3);
    EXPECT_EQ(ai->dialogRolesSwapped, 0);
    EXPECT_NE(ai->curDialogCam, first);
    // leaving the mode clears the dialogue state and the shot
    ai->SetMode("CAMMODNORMAL", zCArray<zCVob*>());
    EXPECT_EQ(ai->curDialogCam, nullptr);
    EXPECT_EQ(ai->dialogCamStarts, 0);
    EXPECT_EQ(ai->dialogRolesSwapped, 0);
}

TEST_F(DialogCam, TheSameListAThirdTimeMayCutToTheOverShoulderShotOrKeepsTheShot) {
    std::map<std::string, int> outcome;
    zSRand(321);
    for (int i = 0; i < 200; ++i) {
        Enter(0, npc, hero);
        const zSTRING last = Shot();
        ai->SetTargetList(List({npc, hero})); // the same list a second time: no restart
        EXPECT_EQ(Shot(), last);
        zCCSCamera* running = ai->curDialogCam;
        ai->SetTargetList(List({npc, hero})); // a third time
        const std::string got = Shot().ToStdString();
        // no cut (never after a side shot) keeps the running shot on the faces
        if (got != "DIALOGCAM_ER" || last.Contains("DIALOGCAM_M")) {
            EXPECT_EQ(ai->curDialogCam, running) << got;
        }
        ++outcome[ai->curDialogCam == running ? "kept" : got];
    }
    EXPECT_GT(outcome["DIALOGCAM_ER"], 20);
    EXPECT_GT(outcome["kept"], 100);
}

TEST_F(DialogCam, ASingleTargetWaitsForTheSecond) {
    ai->SetMode("CAMMODDIALOG", List({npc}));
    EXPECT_EQ(ai->GetMode(), "CAMMODDIALOG");
    EXPECT_EQ(ai->curDialogCam, nullptr);
    EXPECT_EQ(ai->dialogCamStarts, 0);
    ai->SetTargetList(List({npc, hero}));
    EXPECT_NE(ai->curDialogCam, nullptr);
    EXPECT_EQ(ai->dialogCamStarts, 1);
}

TEST_F(DialogCam, SpeakerAndListenerInOnePlaceStartNoShot) {
    zCVob* twin = Character("TWIN", npc->GetPositionWorld());
    LogCapture log;
    ai->SetMode("CAMMODDIALOG", List({npc, twin}));
    EXPECT_EQ(log.Count("C: zCAICamera :: StartDialogCam(): listener and speaker have same position!"), 1);
    EXPECT_EQ(ai->curDialogCam, nullptr);
    EXPECT_EQ(ai->dialogCamStarts, 0);
}

TEST_F(DialogCam, AShotPlaysForItsDurationThroughTheCameraPath) {
    ai->SetDialogCamDuration(5000);
    zSRand(1);
    ai->SetMode("CAMMODDIALOG", List({npc, hero}));
    zCCSCamera* shot = ai->curDialogCam;
    ASSERT_NE(shot, nullptr);
    EXPECT_FLOAT_EQ(shot->totalTime, 5);
    EXPECT_EQ(zCCSCamera::playing, 1);
    EXPECT_EQ(zCCSCamera::GetActiveCSCamera(), shot);
    // the camera AI stands aside while the path plays
    int deleted = 0;
    ztimer.frameTimeFloat = 40;
    const zMAT4 before = camVob->GetTrafoObjToWorld();
    ai->DoAI(camVob, deleted);
    EXPECT_EQ(camVob->GetTrafoObjToWorld(), before);
    Frames(shot, 100, 40); // 4 s
    EXPECT_NEAR(shot->csTime, 4.0f, 1e-4f);
    // the camera follows the shot's keys, near the listener
    EXPECT_LT((CamPos() - hero->GetPositionWorld()).Length(), 400);
    ai->SetMode("CAMMODNORMAL", zCArray<zCVob*>());
    EXPECT_EQ(zCCSCamera::playing, 0);
}

} // namespace

// The camera path vob and its keys: defaults, the key lists and their frames, the reference
// counts between path and keys, the archive in every mode with a golden ASCII path, the life cycle.
#include "tests/engine/camera/camera_support.h"

#include "tests/support/testsupport.h"

using namespace camtest;

namespace {

// Builds camera paths in memory, sends them through messages, archives and the world, and checks
// the fields, key lists and reference counts that come out. FullPath supplies a path with both key
// lists filled, which the archive tests write, read back and compare, and Discard ends such a
// path. A path and its keys hold references to each other, so the cycle has to be broken before
// the last Release can destroy the path. Several tests finish by counting the living objects,
// which shows a cycle that was left standing.
class CSCameraTest : public CamFixture {
protected:
    // A path of both frames with every key field off its default.
    zCCSCamera* FullPath() {
        // The caller receives the creator's reference and ends the path with Discard, or with
        // ReleaseKeys followed by Release.
        auto* path = new zCCSCamera;
        path->SetVobName("CUTPATH");
        path->SetPositionWorld(zVEC3(100, 0, 0));
        // The two lists get different frames, so a read that mixes them up puts keys in the wrong
        // place.
        path->camTrjFOR = zCAMTRJ_KEY_FOR_OBJECT;
        path->targetTrjFOR = zCAMTRJ_KEY_FOR_WORLD;
        path->loopMode = zCAMTRJ_LOOPMODE_PINGPONG;
        path->splLerpMode = zTSPL_LERP_PATH_IGNOREROLL;
        path->ignoreFORVobRotCam = 1;
        path->easeToFirstKey = 1;
        path->totalTime = 8;
        path->autoCamFocusVobName = "HERO";
        path->autoCamPlayerMovable = 0;
        path->autoCamUntriggerOnLastKeyDelay = 1.5f;
        // The camera keys relative to the path itself.
        auto* setRef = new zCCSCamera_EventMsgActivate(EV_CAM_SETPOSREFERENCE);
        // This has to come before the keys are inserted, since inserting stores each pose in the
        // frame of its list. With the path at (100, 0, 0), the first camera key at world (100, 20,
        // 0) is stored as (0, 20, 0).
        path->OnMessage(setRef, nullptr);
        setRef->Release();
        // Each key gets another motion type, so keys that change places in an archive are noticed.
        const int motion[3] = {zCAMTRJ_KEY_MOTION_SLOW, zCAMTRJ_KEY_MOTION_FAST, zCAMTRJ_KEY_MOTION_STEP};
        for (int i = 0; i < 3; ++i) {
            zCCamTrj_KeyFrame* k = Key(zVEC3(100 + 50.0f * i, 20, 0));
            // The keys get rolls of 0, 5 and 10 degrees and view scales of 1, 1.25 and 1.5. These
            // and the fractions below are exact as floats, which lets the round trip compare with
            // EXPECT_EQ.
            k->angleRollDeg = 5.0f * i;
            k->camFOVScale = 1 + 0.25f * i;
            k->motionType = motion[i];
            k->motionTypeFOV = zCAMTRJ_KEY_MOTION_LINEAR;
            k->motionTypeRoll = zCAMTRJ_KEY_MOTION_CUSTOM;
            k->motionTypeTimeScale = zCAMTRJ_KEY_MOTION_UNDEF;
            k->tension = 0.5f;
            k->bias = -0.25f;
            k->continuity = 0.125f;
            k->timeScale = 0.5f;
            // Only the middle key has a fixed time, so both values of the flag pass through the
            // archive.
            k->timeIsFixed = i == 1;
            path->InsertCamKey(k);
            // The list took its own reference on insertion; giving up the creator's leaves the key
            // at a count of one, held by the path alone.
            k->Release();
        }
        for (int i = 0; i < 2; ++i) {
            zCCamTrj_KeyFrame* k = Key(zVEC3(0, 0, 300.0f * i));
            path->InsertTargetKey(k);
            k->Release();
        }
        return path;
    }
    // Puts a path (and keys) out of use: in a world and out again breaks the key cycle.
    void Discard(zCCSCamera* path) {
        // Release by itself would take a path from FullPath from six references to five, one for
        // each key, and never destroy it. Leaving the world empties both lists first, so the last
        // Release finds a count of one.
        world->AddVob(path);
        world->RemoveVob(path);
        path->Release();
    }
};

TEST_F(CSCameraTest, NewPathsAndKeysHaveTheirDefaults) {
    zCClassDef::EndStartup();
    // The object is made by class name through its class definition instead of with new, so the
    // defaults checked are the ones that route yields.
    auto* path = static_cast<zCCSCamera*>(zCClassDef::GetClassDef("zCCSCamera")->CreateNewInstance());
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->totalTime, 10.0f);
    EXPECT_EQ(path->splLerpMode, zTSPL_LERP_PATH);
    EXPECT_EQ(path->adaptToSurroundings, 1);
    EXPECT_EQ(path->autoCamUntriggerOnLastKey, 1);
    EXPECT_EQ(zCCSCamera::classDef.GetArchiveVersion(), 8);
    auto* key =
        static_cast<zCCamTrj_KeyFrame*>(zCClassDef::GetClassDef("zCCamTrj_KeyFrame")->CreateNewInstance());
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->time, -1.0f);
    EXPECT_EQ(key->motionType, zCAMTRJ_KEY_MOTION_SMOOTH);
    EXPECT_EQ(key->motionTypeTimeScale, zCAMTRJ_KEY_MOTION_SMOOTH);
    EXPECT_EQ(zCCamTrj_KeyFrame::classDef.GetArchiveVersion(), 7);
    EXPECT_EQ(zCCSCamera_EventMsg::classDef.GetArchiveVersion(), 6);
    EXPECT_EQ(zCCSCamera_EventMsgActivate::classDef.GetArchiveVersion(), 6);
    key->Release();
    path->Release();
}

TEST_F(CSCameraTest, KeyListsHoldReferencesBothWaysAndTheWorldBreaksTheCycle) {
    auto* path = new zCCSCamera;
    zCCamTrj_KeyFrame* a = Key(zVEC3(0, 0, 0));
    zCCamTrj_KeyFrame* b = Key(zVEC3(100, 0, 0));
    zCCamTrj_KeyFrame* c = Key(zVEC3(0, 0, 100));
    path->InsertCamKey(a);
    // Inserting at position 0 puts b in front of a, so the order is b, a although a was inserted
    // first.
    path->InsertCamKeyAtPos(b, 0);
    path->InsertTargetKey(c);
    EXPECT_EQ(path->GetCamKey(0), b);
    EXPECT_EQ(path->GetCamKey(1), a);
    // An index one past the end gives null in either list.
    EXPECT_EQ(path->GetCamKey(2), nullptr);
    EXPECT_EQ(path->GetTargetKey(1), nullptr);
    EXPECT_EQ(a->type, KF_CAM);
    EXPECT_EQ(c->type, KF_TARGET);
    // One reference belongs to the test and one to the list.
    EXPECT_EQ(a->GetRefCtr(), 2);
    EXPECT_EQ(path->GetRefCtr(), 4) << "one for the creator, one per key";
    EXPECT_TRUE(path->splinesValid);

    path->RemoveCamKey(c); // not a camera key: nothing
    EXPECT_EQ(path->GetNumCamKeys(), 2);
    path->RemoveCamKey(b);
    EXPECT_EQ(path->GetNumCamKeys(), 1);
    // Only the test's reference to b is left. Releasing it destroys b, and that is the moment b
    // lets go of the path, taking its count from 4 to 3.
    EXPECT_EQ(b->GetRefCtr(), 1);
    EXPECT_EQ(path->GetRefCtr(), 4) << "a removed key keeps its path until it is destroyed";
    b->Release();
    EXPECT_EQ(path->GetRefCtr(), 3);

    world->AddVob(path);
    world->RemoveVob(path);
    EXPECT_EQ(path->GetNumCamKeys(), 0);
    EXPECT_EQ(path->GetNumTargetKeys(), 0);
    // The list's reference is gone and the test's own remains. Releasing a and c destroys them and
    // takes the path from 3 references to its creator's one.
    EXPECT_EQ(a->GetRefCtr(), 1);
    a->Release();
    c->Release();
    EXPECT_EQ(path->GetRefCtr(), 1);
    path->Release();
}

TEST_F(CSCameraTest, KeysLeavingTheWorldLeaveTheirPath) {
    zCCSCamera* path = Path({zVEC3(0, 0, 0), zVEC3(100, 0, 0), zVEC3(200, 0, 0)});
    zCCamTrj_KeyFrame* middle = path->GetCamKey(1);
    // Keys are vobs themselves, so a key can be put in a world and taken out independently of its
    // path.
    world->AddVob(middle);
    world->RemoveVob(middle);
    ASSERT_EQ(path->GetNumCamKeys(), 2);
    // The former third key has moved up to index 1, which its x of 200 shows.
    EXPECT_EQ(path->GetCamKey(1)->GetPositionWorld().x, 200);
    EXPECT_TRUE(path->splinesValid);
}

TEST_F(CSCameraTest, KeyPosesAreStoredInTheirListsFrame) {
    auto* path = Add(new zCCSCamera, "PATH");
    zCVob* ref = Rec("REF");
    ref->SetPositionWorld(zVEC3(50, 0, 0));
    ref->RotateWorldY(90);
    // The frame and the reference vob must both be in place before the keys are inserted below.
    path->camTrjFOR = zCAMTRJ_KEY_FOR_OBJECT;
    auto* setRef = new zCCSCamera_EventMsgActivate(EV_CAM_SETPOSREFERENCE);
    setRef->MD_SetVobParam(ref);
    path->OnMessage(setRef, nullptr);
    // Handling the message marks it as deleted, but the test's reference keeps the object readable
    // until the Release that follows.
    EXPECT_TRUE(setRef->IsDeleted());
    setRef->Release();
    zCCamTrj_KeyFrame* cam = Key(zVEC3(50, 0, 100));
    zCCamTrj_KeyFrame* target = Key(zVEC3(50, 0, 100));
    path->InsertCamKey(cam);
    path->InsertTargetKey(target);
    const zVEC3 rel = cam->actPose.GetTranslation();
    // Taking the stored position back through the reference vob must give the world position the
    // key was created with. The tolerance allows for rounding in the rotation.
    const zVEC3 back = ref->GetTrafoObjToWorld() * rel;
    EXPECT_NEAR(back.x, 50, 1e-3f);
    EXPECT_NEAR(back.z, 100, 1e-3f);
    // The key stands 100 along world z from the reference vob. After the turn by 90 degrees that
    // offset falls on the vob's x axis, so about 100 appears in x. The sign is left open.
    EXPECT_GT(std::fabs(rel.x), 99) << "relative to the turned reference vob";
    EXPECT_EQ(cam->originalPose, cam->actPose);
    EXPECT_EQ(target->actPose.GetTranslation(), zVEC3(50, 0, 100)) << "target keys stay in the world frame";

    // Refresh keeps the poses of an OBJECT list without a reference vob.
    cam->actPose = At(zVEC3(1, 2, 3));
    auto* deactivate = new zCCSCamera_EventMsgActivate(EV_CAM_DEACTIVATE);
    // Deactivating clears the reference vob, so Refresh has no frame to work from and the pose
    // written by hand must survive it.
    path->OnMessage(deactivate, nullptr);
    deactivate->Release();
    EXPECT_EQ(path->camRefVob, nullptr);
    path->Refresh();
    EXPECT_EQ(cam->actPose.GetTranslation(), zVEC3(1, 2, 3));
    cam->Release();
    target->Release();
}

TEST_F(CSCameraTest, ArchivesRoundTripInEveryModeWithTheirFrames) {
    const zTArchiveMode modes[] = {zARC_MODE_ASCII, zARC_MODE_BINARY, zARC_MODE_BINARY_SAFE};
    for (zTArchiveMode mode : modes) {
        SCOPED_TRACE(mode);
        zCCSCamera* path = FullPath();
        // The flag is set on the written path only to show that the read one comes back with 0.
        path->easeFromLastKey = 1;
        const std::string data = Write(path, mode, 0);
        auto* read = static_cast<zCCSCamera*>(Read(data));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->camTrjFOR, zCAMTRJ_KEY_FOR_OBJECT);
        EXPECT_EQ(read->loopMode, zCAMTRJ_LOOPMODE_PINGPONG);
        EXPECT_EQ(read->splLerpMode, zTSPL_LERP_PATH_IGNOREROLL);
        EXPECT_EQ(read->ignoreFORVobRotCam, 1);
        EXPECT_EQ(read->easeToFirstKey, 1);
        EXPECT_EQ(read->easeFromLastKey, 0) << "never read back";
        EXPECT_EQ(read->totalTime, 8);
        EXPECT_EQ(read->autoCamFocusVobName, zSTRING("HERO"));
        EXPECT_EQ(read->autoCamPlayerMovable, 0);
        EXPECT_EQ(read->autoCamUntriggerOnLastKeyDelay, 1.5f);
        ASSERT_EQ(read->GetNumCamKeys(), 3);
        ASSERT_EQ(read->GetNumTargetKeys(), 2);
        for (int i = 0; i < 3; ++i) {
            const zCCamTrj_KeyFrame* a = path->GetCamKey(i);
            const zCCamTrj_KeyFrame* b = read->GetCamKey(i);
            EXPECT_EQ(b->time, a->time);
            EXPECT_EQ(b->angleRollDeg, a->angleRollDeg);
            EXPECT_EQ(b->camFOVScale, a->camFOVScale);
            EXPECT_EQ(b->motionType, a->motionType);
            EXPECT_EQ(b->motionTypeFOV, a->motionTypeFOV);
            EXPECT_EQ(b->motionTypeRoll, a->motionTypeRoll);
            EXPECT_EQ(b->motionTypeTimeScale, a->motionTypeTimeScale);
            EXPECT_EQ(b->tension, a->tension);
            EXPECT_EQ(b->bias, a->bias);
            EXPECT_EQ(b->continuity, a->continuity);
            EXPECT_EQ(b->timeScale, a->timeScale);
            EXPECT_EQ(b->timeIsFixed, a->timeIsFixed);
            // The original pose must match the written one, and the current pose of a key that was
            // just read starts out equal to it.
            EXPECT_EQ(b->originalPose, a->originalPose);
            EXPECT_EQ(b->actPose, b->originalPose);
            EXPECT_EQ(b->type, KF_CAM);
            EXPECT_EQ(b->cscam, read);
            EXPECT_EQ(b->GetRefCtr(), 1) << "only the list holds the key";
            // The camera list is in the OBJECT frame: its keys stand relative to the path.
            const zVEC3 expect = read->GetTrafoObjToWorld() * a->originalPose.GetTranslation();
            // For the second key the stored position is (50, 20, 0) and the path stands at (100,
            // 0, 0), which gives (150, 20, 0) in the world.
            EXPECT_EQ(b->GetPositionWorld(), expect);
        }
        // The target list is in the WORLD frame: its keys stand at their stored pose.
        EXPECT_EQ(read->GetTargetKey(1)->GetPositionWorld(), zVEC3(0, 0, 300));
        EXPECT_EQ(read->GetTargetKey(1)->type, KF_TARGET);
        // One reference for the test, three for the camera keys and two for the target keys.
        EXPECT_EQ(read->GetRefCtr(), 6);
        // The flag did not come back with the read, so it is set again before the two archives are
        // compared byte for byte.
        read->easeFromLastKey = 1;
        EXPECT_EQ(Write(read, mode, 0), data) << "written again unchanged";
        // A path that never joins a world lets its keys go by itself.
        read->ReleaseKeys();
        // With the lists emptied the count falls from 6 to 1, and the Release below destroys the
        // path without a visit to a world.
        EXPECT_EQ(read->GetRefCtr(), 1);
        read->Release();
        Discard(path);
    }
    // The counts are taken after all three modes, so a path or key left over from one round fails
    // here.
    EXPECT_EQ(zCCamTrj_KeyFrame::classDef.GetNumLivingObjects(), 0);
    EXPECT_EQ(zCCSCamera::classDef.GetNumLivingObjects(), 0);
}

TEST_F(CSCameraTest, GoldenAsciiPathPinsTheEntries) {
    zCCSCamera* path = FullPath();
    const std::string data = Write(path, zARC_MODE_ASCII, 0);
    const std::string golden =
        testsupport::ReadFileBytes(testsupport::Source("tests/engine/camera/data/path.zen"));
    // The whole text is compared, so a renamed, reordered or differently formatted entry fails.
    EXPECT_EQ(data, golden);
    // On a mismatch the new output goes to a scratch directory for comparison; the golden file
    // itself is not touched.
    if (data != golden) testsupport::WriteFileBytes(testsupport::ScratchDir("golden") + "/path.zen", data);
    // The golden text is read here, not the fresh output, so the stored file is shown to load even
    // when the comparison above has failed.
    auto* read = static_cast<zCCSCamera*>(Read(golden));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetNumCamKeys(), 3);
    Discard(read);
    Discard(path);
}

TEST_F(CSCameraTest, SaveGamesResumeAndPropertyArchivesCarryNoKeys) {
    zCCSCamera* path = FullPath();
    path->paused = 1;
    path->started = 1;
    path->gotoTimeMode = 1;
    path->csTime = 3.25f;
    // The last argument of Write selects a save game with 1; the other archives here pass 0.
    auto* saved = static_cast<zCCSCamera*>(Read(Write(path, zARC_MODE_BINARY, 1)));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->paused, 1);
    EXPECT_EQ(saved->started, 1);
    EXPECT_EQ(saved->gotoTimeMode, 1);
    EXPECT_EQ(saved->csTime, 3.25f);
    EXPECT_EQ(saved->GetNumCamKeys(), 3);
    // The play flag is cleared on the copy before Discard takes it through the world, as is done
    // for the original at the end.
    saved->started = 0;
    // The source path still has started at 1 and csTime at 3.25, so the zeros expected below come
    // from the kind of archive and not from the path.
    auto* world2 = static_cast<zCCSCamera*>(Read(Write(path, zARC_MODE_ASCII, 0)));
    ASSERT_NE(world2, nullptr);
    EXPECT_EQ(world2->started, 0) << "no play state outside save games";
    EXPECT_EQ(world2->csTime, 0);
    const std::string props = Write(path, zARC_MODE_ASCII_PROPS, 0);
    // Searching the text for the entry names shows that the keys are not written at all, which a
    // count of zero after reading would not prove.
    EXPECT_EQ(props.find("numPos"), std::string::npos);
    EXPECT_EQ(props.find("originalPose"), std::string::npos);
    auto* fromProps = static_cast<zCCSCamera*>(Read(props));
    ASSERT_NE(fromProps, nullptr);
    EXPECT_EQ(fromProps->GetNumCamKeys(), 0);
    EXPECT_EQ(fromProps->totalTime, 8);
    // Without keys there is no cycle, so a plain Release is enough.
    fromProps->Release();
    Discard(world2);
    Discard(saved);
    path->started = 0;
    Discard(path);
}

TEST_F(CSCameraTest, MalformedPathsAreRefusedWithoutHarm) {
    zCCSCamera* path = FullPath();
    std::string data = Write(path, zARC_MODE_ASCII, 0);
    // Counts far beyond the objects that follow, and enums out of range.
    SetEntry(data, "numPos", "2000000000");
    // One value lies above its enum's range and the other below, so both ends are tried.
    SetEntry(data, "loopMode", "77");
    SetEntry(data, "motionType", "-3");
    auto* read = static_cast<zCCSCamera*>(Read(data));
    ASSERT_NE(read, nullptr);
    // The archive holds three camera keys followed by two target keys. The huge count makes the
    // camera list take all five, and nothing is left for the target list.
    EXPECT_EQ(read->GetNumCamKeys(), 5) << "every key object that is there, nothing beyond";
    EXPECT_EQ(read->GetNumTargetKeys(), 0);
    // A value out of range falls back to a valid one: 77 becomes no looping, and -3 becomes the
    // smooth motion a new key starts with.
    EXPECT_EQ(read->loopMode, zCAMTRJ_LOOPMODE_NONE);
    EXPECT_EQ(read->GetCamKey(0)->motionType, zCAMTRJ_KEY_MOTION_SMOOTH);
    Discard(read);
    Discard(path);
}

// A path whose second camera key is a path of its own, keyed to itself: never made, else it would
// keep itself alive through its key. The list ends there, the path itself is kept.
TEST_F(CSCameraTest, APathInPlaceOfAKeyIsNeverMade) {
    const std::string data =
        testsupport::ReadFileBytes(testsupport::Source("tests/engine/camera/data/nested_path.zen"));
    // Without the nested path in the data, the single key expected below would prove nothing.
    ASSERT_NE(data.find("NESTED"), std::string::npos);
    auto* read = static_cast<zCCSCamera*>(Read(data));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetNumCamKeys(), 1);
    // Only the outer path is alive; a nested one held by its own key would raise this to 2.
    EXPECT_EQ(zCCSCamera::classDef.GetNumLivingObjects(), 1);
    Discard(read);
    EXPECT_EQ(zCCSCamera::classDef.GetNumLivingObjects(), 0);
    EXPECT_EQ(zCCamTrj_KeyFrame::classDef.GetNumLivingObjects(), 0);
}

// Two paths in one file, the second listing the first one's key, then a key of its own and one
// the read refuses: the first path keeps its key, the second is dropped with the failed read,
// and neither stays alive through the keys it held.
TEST_F(CSCameraTest, APathDroppedByAFailedReadLetsItsKeysGo) {
    const std::string data =
        testsupport::ReadFileBytes(testsupport::Source("tests/engine/camera/data/paths_failing_later.zen"));
    ASSERT_NE(data.find("SECOND"), std::string::npos);
    zCArchiveStreamMemory stream(data.data(), data.size());
    // The archiver is driven by hand because two objects come from one archive and the result of
    // Close is needed.
    zCArchiver* arc = zarcFactory.CreateArchiverRead(&stream);
    ASSERT_NE(arc, nullptr);
    auto* first = dynamic_cast<zCCSCamera*>(arc->ReadObject(nullptr));
    zCObject* second = arc->ReadObject(nullptr);
    // Close reports the failure for the archive as a whole, yet the first object, read before the
    // failure, stays usable.
    EXPECT_EQ(arc->Close(), 0) << "the singular key fails the read";
    arc->Release();
    EXPECT_EQ(second, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->GetNumCamKeys(), 1);
    // The second path listed this key too, and that must not have changed the path the key names
    // as its own.
    EXPECT_EQ(first->GetCamKey(0)->cscam, first) << "a key stays with its own path";
    EXPECT_EQ(zCCSCamera::classDef.GetNumLivingObjects(), 1);
    Discard(first);
    EXPECT_EQ(zCCSCamera::classDef.GetNumLivingObjects(), 0);
    EXPECT_EQ(zCCamTrj_KeyFrame::classDef.GetNumLivingObjects(), 0);
}

TEST_F(CSCameraTest, DrawShowsKeysWhileStoppedAndHidesThemWhilePlaying) {
    struct Sink : zCDebugLineSink {
        // Only the colours are kept, because the test asks whether lines were drawn and not where.
        void Line3D(const zVEC3&, const zVEC3&, const zCOLOR& c, int) override { colors.push_back(c); }
        void Line(int, int, int, int, const zCOLOR&) override {}
        std::vector<zCOLOR> colors;
    } sink;
    // The active sink is global state and the one set here is a local object, so the former sink
    // has to be put back before the function ends.
    zCDebugLineSink* saved = zCDebugLineSink::S_GetActive();
    zCDebugLineSink::S_SetActive(&sink);
    zCCSCamera* path = Path({zVEC3(0, 0, 0), zVEC3(100, 0, 0)});
    zCCamTrj_KeyFrame* t0 = Key(zVEC3(0, 0, 100));
    zCCamTrj_KeyFrame* t1 = Key(zVEC3(100, 0, 100));
    path->InsertTargetKey(t0);
    path->InsertTargetKey(t1);
    path->GetCamKey(0)->SetShowVisual(0);
    zCCSCamera::SetDrawEnabled(1);
    path->OnTick();
    EXPECT_EQ(path->GetCamKey(1)->GetShowVisual(), 1);
    int white = 0, green = 0;
    for (const zCOLOR& c : sink.colors) {
        // Each comparison adds 1 for a match and 0 otherwise.
        white += c == zCOLOR(255, 255, 255, 255);
        green += c == zCOLOR(0, 255, 0, 255);
    }
    EXPECT_GT(white, 0);
    EXPECT_GT(green, 0);
    // The lines of the first tick are dropped, so whatever is found afterwards comes from the
    // second.
    sink.colors.clear();
    path->started = 1;
    // The path is started but paused, which shows that a paused path still counts as playing and
    // hides its keys.
    path->paused = 1;
    path->OnTick();
    EXPECT_TRUE(sink.colors.empty());
    EXPECT_EQ(t1->GetShowVisual(), 0);
    path->started = 0;
    // The drawing switch is static and would stay on for the tests that follow.
    zCCSCamera::SetDrawEnabled(0);
    zCDebugLineSink::S_SetActive(saved);
    t0->Release();
    t1->Release();
}

} // namespace

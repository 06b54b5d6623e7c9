// Camera path correction against walls: a key behind a fixture wall is pulled in front of it
// and restored once its designed pose is free again; water is no wall; the sphere test and the
// line-of-sight test each decide their case.
#include "tests/engine/camera/camera_support.h"

using namespace camtest;

namespace {

class CorrectionTest : public CamFixture {
protected:
    void SetUp() override {
        CamFixture::SetUp();
        world->compiled = 1;
        // A wall at x = 100 from y, z = -100 to 100, facing the reference vob at the origin.
        wall = AddLevelQuad(zVEC3(100, -100, -100), zVEC3(100, 100, -100), zVEC3(100, 100, 100),
                            zVEC3(100, -100, 100));
        ref = Rec("REF");
        path = Add(new zCCSCamera, "PATH");
        path->camTrjFOR = zCAMTRJ_KEY_FOR_OBJECT;
        auto* setRef = new zCCSCamera_EventMsgActivate(EV_CAM_SETPOSREFERENCE);
        setRef->MD_SetVobParam(ref);
        path->OnMessage(setRef, nullptr);
        setRef->Release();
    }
    void AddKey(const zVEC3& p) {
        zCCamTrj_KeyFrame* k = Key(p);
        path->InsertCamKey(k);
        k->Release();
    }
    zCPolygon* wall = nullptr;
    zCVob* ref = nullptr;
    zCCSCamera* path = nullptr;
};

TEST_F(CorrectionTest, PosesBehindAWallComeInFrontOfItAndFreePosesStay) {
    zMAT4 behind = At(zVEC3(300, 0, 0));
    EXPECT_EQ(path->CheckAndCorrectPose(behind), 0);
    EXPECT_NEAR(behind.GetTranslation().x, 100 - 40 * 0.51f, 0.1f) << "the hit minus 0.51 sphere diameters";
    EXPECT_EQ(behind.ExtractRotation(), zMAT4::s_identity.ExtractRotation());
    zMAT4 free = At(zVEC3(-300, 0, 0));
    EXPECT_EQ(path->CheckAndCorrectPose(free), 1);
    EXPECT_EQ(free.GetTranslation(), zVEC3(-300, 0, 0));
    // In the wall: the sphere test pulls the centre back along the ray from the reference.
    zMAT4 inWall = At(zVEC3(95, 0, 0));
    EXPECT_EQ(path->IsPointNearWall(zVEC3(95, 0, 0)), 1);
    EXPECT_EQ(path->CheckAndCorrectPose(inWall), 0);
    EXPECT_NEAR(inWall.GetTranslation().x, 80, 0.1f);
    // A wall closer to the reference than the sphere radius: the camera goes to the reference.
    ref->SetPositionWorld(zVEC3(90, 0, 0));
    zMAT4 close = At(zVEC3(105, 0, 0));
    EXPECT_EQ(path->CheckAndCorrectPose(close), 0);
    EXPECT_EQ(close.GetTranslation(), zVEC3(90, 0, 0));
}

TEST_F(CorrectionTest, WaterIsNoWallAndNoReferenceMeansNoCorrection) {
    zCMaterial* water = new zCMaterial;
    water->SetMatGroup(zMAT_GROUP_WATER);
    AddLevelQuad(zVEC3(-500, -200, -100), zVEC3(-500, -200, 100), zVEC3(-300, -200, 100),
                 zVEC3(-300, -200, -100), water);
    EXPECT_EQ(path->IsPointNearWall(zVEC3(-400, -195, 0)), 0);
    world->compiled = 0;
    EXPECT_EQ(path->IsPointNearWall(zVEC3(95, 0, 0)), 0) << "no compiled level: nothing is near";
    world->compiled = 1;
    auto* off = new zCCSCamera_EventMsgActivate(EV_CAM_DEACTIVATE);
    path->OnMessage(off, nullptr);
    off->Release();
    zMAT4 behind = At(zVEC3(300, 0, 0));
    EXPECT_EQ(path->CheckAndCorrectPose(behind), 1);
    EXPECT_EQ(behind.GetTranslation(), zVEC3(300, 0, 0));
    water->Release();
}

TEST_F(CorrectionTest, AKeyBehindTheWallIsAdjustedAndRestoredWhenFreeAgain) {
    AddKey(zVEC3(-200, 0, 0));
    AddKey(zVEC3(300, 0, 0)); // behind the wall
    AddKey(zVEC3(-200, 0, 300));
    zCCamTrj_KeyFrame* key = path->GetCamKey(1);
    const zMAT4 designed = key->originalPose;
    path->RecalcTrajectories();
    EXPECT_EQ(key->adjusted, 1);
    EXPECT_LT(key->actPose.GetTranslation().x, 100);
    EXPECT_EQ(key->originalPose, designed);
    EXPECT_EQ(path->GetCamKey(0)->adjusted, 0);
    EXPECT_TRUE(path->splinesValid);
    // Still blocked: stays adjusted.
    EXPECT_EQ(path->CheckAndResetAdjustedKeys(), 1);
    // The reference walks past the wall's end: the designed pose is free again.
    ref->SetPositionWorld(zVEC3(0, 0, 1000));
    path->RecalcTrajectories();
    EXPECT_EQ(key->adjusted, 0);
    EXPECT_EQ(key->actPose, designed);
}

TEST_F(CorrectionTest, AdjustedKeysWaitWhileTheReferenceIsUnset) {
    AddKey(zVEC3(300, 0, 0));
    AddKey(zVEC3(-300, 0, 0));
    path->RecalcTrajectories();
    zCCamTrj_KeyFrame* key = path->GetCamKey(0);
    ASSERT_EQ(key->adjusted, 1);
    const zMAT4 corrected = key->actPose;
    auto* off = new zCCSCamera_EventMsgActivate(EV_CAM_DEACTIVATE);
    path->OnMessage(off, nullptr);
    off->Release();
    EXPECT_EQ(path->CheckAndResetAdjustedKeys(), 1);
    path->RecalcTrajectories();
    EXPECT_EQ(key->adjusted, 1);
    EXPECT_EQ(key->actPose, corrected);
    EXPECT_EQ(path->CheckAndCorrectKey(0), 1);
}

TEST_F(CorrectionTest, PlaybackKeepsTheCameraInFrontOfTheWall) {
    AddKey(zVEC3(300, 0, 0));
    AddKey(zVEC3(300, 0, 50));
    zCCSCamera_EventMsg* play = new zCCSCamera_EventMsg(EV_CAM_PLAY);
    path->OnMessage(play, nullptr);
    play->Release();
    Frames(path, 20, 100);
    EXPECT_LT(CamPos().x, 100);
    EXPECT_TRUE(path->GetCamKey(0)->adjusted || path->GetCamKey(1)->adjusted);
    // The wall frame only corrects OBJECT paths through their keys; the pose check stays.
    zMAT4 pose = At(zVEC3(300, 0, 10));
    path->camTrjFOR = zCAMTRJ_KEY_FOR_WORLD;
    EXPECT_EQ(path->CheckAndCorrectPose(pose), 0);
    path->EV_Stop(nullptr);
}

TEST_F(CorrectionTest, TheNearestPointOfAPolygon) {
    const zVEC3 onFace = path->GetPolyNearestPoint(wall, zVEC3(50, 10, 20));
    EXPECT_NEAR(onFace.x, 100, 1e-3f);
    EXPECT_NEAR(onFace.y, 10, 1e-3f);
    EXPECT_NEAR(onFace.z, 20, 1e-3f);
    const zVEC3 onEdge = path->GetPolyNearestPoint(wall, zVEC3(50, 0, 500));
    EXPECT_NEAR(onEdge.z, 100, 1e-3f);
    EXPECT_NEAR(onEdge.y, 0, 1e-3f);
}

} // namespace

// The demo level's camera path: a trigger and the path it plays, stored as ASCII vob chunks in
// demo/data/worlds/DEMO_CAMPATH.ZEN. The file is what BuildDemoObjects writes (a changed build
// shows up here first; the written text lands in the test's scratch directory).
#include "tests/engine/camera/camera_support.h"

#include "engine/world/zVobMisc.h"
#include "tests/support/testsupport.h"

using namespace camtest;

namespace {

const char kDemoFile[] = "demo/data/worlds/DEMO_CAMPATH.ZEN";

class DemoCamPathTest : public CamFixture {
protected:
    // The trigger at the crate and the path circling it, written one after the other.
    std::string BuildDemoText() {
        auto* trigger = new zCTrigger;
        trigger->SetVobName("DEMO_CAMPATH_TRIGGER");
        trigger->SetTriggerTarget("DEMO_CAMPATH");
        trigger->SetPositionWorld(zVEC3(0, 0, -300));
        zTBBox3D box;
        box.mins = zVEC3(-100, -100, -100);
        box.maxs = zVEC3(100, 100, 100);
        trigger->SetBBox3DLocal(box);

        auto* path = new zCCSCamera;
        path->SetVobName("DEMO_CAMPATH");
        path->SetPositionWorld(zVEC3(0, 300, 0));
        path->totalTime = 8;
        path->adaptToSurroundings = 0;
        path->autoCamUntriggerOnLastKeyDelay = 1;
        const zVEC3 ring[] = {zVEC3(0, 150, -400), zVEC3(400, 200, 0), zVEC3(0, 250, 400),
                              zVEC3(-400, 200, 0)};
        for (const zVEC3& p : ring) {
            zCCamTrj_KeyFrame* k = Key(p);
            path->InsertCamKey(k);
            k->Release();
        }
        path->GetCamKey(0)->motionType = zCAMTRJ_KEY_MOTION_SLOW;
        path->GetCamKey(3)->motionType = zCAMTRJ_KEY_MOTION_SLOW;
        zCCamTrj_KeyFrame* crate = Key(zVEC3(0, 50, 0));
        path->InsertTargetKey(crate);
        crate->Release();

        zCArchiver* arc = zarcFactory.CreateArchiverWrite(zARC_MODE_ASCII, 0, zARC_FLAG_WRITE_BRIEF_HEADER);
        arc->WriteObject(trigger);
        arc->WriteObject(path);
        arc->Close();
        zSTRING out;
        arc->GetBufferString(out);
        arc->Release();
        trigger->Release();
        path->ReleaseKeys();
        path->Release();
        return out.ToStdString();
    }
};

TEST_F(DemoCamPathTest, TheDemoFileHoldsTheBuiltPath) {
    const std::string built = BuildDemoText();
    const std::string file = testsupport::ReadFileBytes(testsupport::Source(kDemoFile));
    EXPECT_EQ(file, built);
    if (file != built)
        testsupport::WriteFileBytes(testsupport::ScratchDir("demo") + "/DEMO_CAMPATH.ZEN", built);
}

TEST_F(DemoCamPathTest, TheTriggerPlaysThePathAroundTheCrate) {
    const std::string file = testsupport::ReadFileBytes(testsupport::Source(kDemoFile));
    zCArchiveStreamMemory stream(file.data(), file.size());
    zCArchiver* arc = zarcFactory.CreateArchiverRead(&stream);
    ASSERT_NE(arc, nullptr);
    std::vector<zCObject*> objects;
    while (zCObject* o = arc->ReadObject(nullptr))
        objects.push_back(o);
    EXPECT_EQ(arc->Close(), 1);
    arc->Release();
    ASSERT_EQ(objects.size(), 2u);
    auto* trigger = static_cast<zCTrigger*>(objects[0]);
    auto* path = static_cast<zCCSCamera*>(objects[1]);
    ASSERT_EQ(path->GetNumCamKeys(), 4);
    world->AddVob(trigger);
    world->AddVob(path);
    vobs.push_back(trigger);
    vobs.push_back(path);

    zCVob* hero = Rec("HERO");
    PathAI();
    trigger->OnTrigger(hero, hero);
    EXPECT_TRUE(path->triggered);
    EXPECT_EQ(zCCSCamera::playing, 1);
    EXPECT_NEAR(CamPos().x, 0, 1e-2f);
    EXPECT_NEAR(CamPos().z, -400, 1e-2f);
    // Half way round, the camera still looks at the crate.
    Frames(path, 40, 100);
    zVEC3 toCrate = zVEC3(0, 50, 0) - CamPos();
    toCrate.Normalize();
    const zVEC3 at = camVob->GetAtVectorWorld();
    EXPECT_NEAR(at * toCrate, 1, 1e-3f);
    EXPECT_GT(CamPos().x, 100);
    // At the end it waits a second, then ends itself and hands the camera back.
    Frames(path, 45, 100);
    EXPECT_TRUE(path->triggered);
    Frames(path, 15, 100);
    EXPECT_FALSE(path->triggered);
    EXPECT_FALSE(path->started);
    EXPECT_TRUE(TakeResetMessage()) << "the camera AI places the camera anew";
}

} // namespace

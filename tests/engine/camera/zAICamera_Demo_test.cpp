// The demo's dialogue shots in demo/data/presets/DIALOGCAMS.YRV: the file is what the builder
// here writes (a changed build shows up here first; the written text lands in the test's
// scratch directory), and the camera AI loads it with every shot its chooser asks for.
#include "tests/engine/camera/aicamera_support.h"

using namespace aicamtest;

namespace {

const char kDemoFile[] = "demo/data/presets/DIALOGCAMS.YRV";

// In the frame "listener at the origin facing the speaker along +z"; target keys in the
// speaker's frame (facing the listener). R shots stand right of the listener, L shots left.
std::vector<PresetSpec> DemoShots() {
    std::vector<PresetSpec> shots;
    for (int side = 0; side < 2; ++side) {
        const float s = side ? -1.0f : 1.0f;
        const std::string letter = side ? "L" : "R";
        // over the listener's shoulder onto the speaker's face, drifting a little outward
        shots.push_back({"DIALOGCAM_A" + letter,
                         {zVEC3(s * 45, 135, -110), zVEC3(s * 55, 138, -125)},
                         {zVEC3(0, 150, 0)}});
        // closer over the shoulder
        shots.push_back(
            {"DIALOGCAM_C" + letter, {zVEC3(s * 30, 140, -55), zVEC3(s * 34, 141, -60)}, {zVEC3(0, 155, 0)}});
        // wide, from behind the speaker's side (it follows the speaker)
        shots.push_back({"DIALOGCAM_E" + letter,
                         {zVEC3(s * 110, 150, -240), zVEC3(s * 125, 155, -250)},
                         {zVEC3(0, 140, 0)}});
        // both from the side, moving slowly along them
        shots.push_back({"DIALOGCAM_M" + letter,
                         {zVEC3(s * 260, 130, 80), zVEC3(s * 260, 135, 140)},
                         {zVEC3(0, 130, 100)}});
    }
    return shots;
}

std::string BuildDemoText() {
    zCArchiver* arc = zarcFactory.CreateArchiverWrite(zARC_MODE_ASCII, 0, zARC_FLAG_WRITE_BRIEF_HEADER);
    for (const PresetSpec& spec : DemoShots()) {
        zCCSCamera* p = MakePreset(spec);
        p->totalTime = 6;
        arc->WriteObject("", p);
        p->ReleaseKeys();
        p->Release();
    }
    arc->Close();
    zSTRING out;
    arc->GetBufferString(out);
    arc->Release();
    return out.ToStdString();
}

class DemoDialogShots : public AICamFixture {
protected:
    void WritePresets() override {
        ScratchTree::Write("PRESETS/DIALOGCAMS.YRV",
                           testsupport::ReadFileBytes(testsupport::Source(kDemoFile)));
    }
};

TEST_F(DemoDialogShots, FileIsWhatTheBuilderWrites) {
    const std::string built = BuildDemoText();
    ScratchTree::Write("DIALOGCAMS.YRV", built);
    EXPECT_EQ(testsupport::ReadFileBytes(testsupport::Source(kDemoFile)), built)
        << "written to " << Host("DIALOGCAMS.YRV");
}

TEST_F(DemoDialogShots, CameraAILoadsEveryShotTheChooserAsksFor) {
    ai->SetMode("CAMMODNORMAL", zCArray<zCVob*>());
    ASSERT_EQ(zCAICamera::dialogCamList.GetNum(), 8);
    for (const char* family : {"DIALOGCAM_A", "DIALOGCAM_C", "DIALOGCAM_E", "DIALOGCAM_M"})
        for (const char* side : {"L", "R"}) {
            zCCSCamera* shot = zCAICamera::PickPreset(zSTRING(family) + side, zCAICamera::dialogCamList);
            ASSERT_NE(shot, nullptr) << family << side;
            EXPECT_EQ(shot->GetNumCamKeys(), 2);
            EXPECT_EQ(shot->GetNumTargetKeys(), 1);
        }
}

} // namespace

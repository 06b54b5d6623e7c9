// The demo's dialogue shots in demo/data/presets/DIALOGCAMS.YRV: the file is what the builder
// here writes (a changed build shows up here first; the written text lands in the test's
// scratch directory), the camera AI loads it with every shot its chooser asks for, and each shot
// it plays for two of the demo's characters, line by line through each of the demo's talks and
// from seventy centimetres apart to two and a half metres, shows the speaker's face in the upper
// half of the picture, above the dialogue's choice box and below a line's subtitle box.
#include "tests/engine/camera/aicamera_support.h"

#include <cmath>
#include <set>

using namespace aicamtest;

namespace {

const char kDemoFile[] = "demo/data/presets/DIALOGCAMS.YRV";

// In the frame "listener at the origin facing the speaker along +z"; target keys in the
// speaker's frame (facing the listener). A character's origin is its middle: its eyes stand about
// 45 above it, its feet about 85 below. The camera AI lifts the camera keys by 40 (the close-ups
// by 25) when it reads them, so the camera looks from about eye height. The target keys lie below
// the speaker's face, which so stands in the upper half of the picture, above the choice box.
// R shots stand right of the listener, L shots left.
std::vector<PresetSpec> DemoShots() {
    std::vector<PresetSpec> shots;
    for (int side = 0; side < 2; ++side) {
        const float s = side ? -1.0f : 1.0f;
        const std::string letter = side ? "L" : "R";
        // over the listener's shoulder onto the speaker's face, drifting a little outward
        shots.push_back(
            {"DIALOGCAM_A" + letter, {zVEC3(s * 50, 15, -55), zVEC3(s * 58, 18, -65)}, {zVEC3(0, 5, 0)}});
        // beside the listener's shoulder, nearer the speaker
        shots.push_back(
            {"DIALOGCAM_C" + letter, {zVEC3(s * 40, 30, -20), zVEC3(s * 44, 31, -25)}, {zVEC3(0, 25, 0)}});
        // wide and a little above, from behind the listener's side (it follows the speaker)
        shots.push_back(
            {"DIALOGCAM_E" + letter, {zVEC3(s * 110, 50, -240), zVEC3(s * 125, 55, -250)}, {zVEC3(0, 0, 0)}});
        // both from the side, moving slowly along them
        shots.push_back(
            {"DIALOGCAM_M" + letter, {zVEC3(s * 260, 15, 80), zVEC3(s * 260, 20, 140)}, {zVEC3(0, 10, 100)}});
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

// Where a point lands in the picture of the camera vob's pose: x from -1 (left edge) to 1 (right
// edge), y from -1 (bottom) to 1 (top), for the game's field of view of 90 degrees across a 4:3
// picture; z is the depth.
zVEC3 InPicture(const zMAT4& pose, const zVEC3& p) {
    const zVEC3 d = p - pose.GetTranslation();
    const float z = d * pose.GetAtVector();
    return zVEC3(d * pose.GetRightVector() / z, d * pose.GetUpVector() / z / 0.75f, z);
}

// The lines of the demo's talks with Aldo, by who speaks (a line's target list is its speaker and
// the one spoken to); each dialogue opens with the hero and the character.
struct Talk {
    const char* what;
    std::vector<bool> characterSpeaks; // per line: the character, else the hero
};
const Talk kTalks[] = {
    {"the first talk (he greets, the hero answers)", {true, false, true}},
    {"the tools brought back (the hero speaks first)", {false, true, false, true}},
    {"three lines of his in a row", {false, true, true, true, false}},
};

TEST_F(DemoDialogShots, EveryShotShowsTheSpeakersFaceClearOfTheBoxes) {
    // The demo's people: the origin in the middle of the body, the chin 30 above it, the top of
    // the head 56 (their model's box reaches from 83 below the origin to 56 above it). A line's
    // subtitle box covers the picture above 0.5, the choice box below -0.5.
    const float kChin = 30, kTop = 56;
    zCVob* hero = Character("HERO", zVEC3(0, 90, 0), 50, zVOB_CHAR_CLASS_PC);
    struct Pair {
        const char* what;
        zVEC3 other;
    } pairs[] = {{"two and a half metres apart", zVEC3(170, 90, 170)},
                 {"one and a half metres apart", zVEC3(0, 90, 150)},
                 {"one metre apart", zVEC3(70, 90, 70)},
                 {"seventy centimetres apart", zVEC3(0, 90, 70)}};
    std::set<std::string> seen;
    for (const Pair& pair : pairs) {
        zCVob* npc = Character(pair.what, pair.other, 50, zVOB_CHAR_CLASS_NPC);
        ai->SetVob(camVob);
        ai->SetTarget(hero);
        for (const Talk& talk : kTalks)
            for (std::uint32_t seed = 1; seed <= 40; ++seed) {
                ai->SetMode("CAMMODNORMAL", zCArray<zCVob*>());
                zSRand(seed);
                ai->SetMode("CAMMODDIALOG", List({hero, npc}));
                for (std::size_t i = 0; i < talk.characterSpeaks.size(); ++i) {
                    zCVob* speaker = talk.characterSpeaks[i] ? npc : hero;
                    zCVob* other = speaker == hero ? npc : hero;
                    ai->SetTargetList(List({speaker, other}));
                    const std::string where = std::string(talk.what) + ", line " + std::to_string(i + 1) +
                                              ", " + pair.what + ", seed " + std::to_string(seed);
                    zCCSCamera* shot = ai->curDialogCam;
                    ASSERT_NE(shot, nullptr) << where;
                    Frames(shot, 10, 40);
                    const std::string name = shot->GetObjectName().ToStdString();
                    seen.insert(name);
                    const zMAT4 pose = camVob->GetTrafoObjToWorld();
                    const zVEC3 at = speaker->GetPositionWorld();
                    const zVEC3 chin = InPicture(pose, at + zVEC3(0, kChin, 0));
                    const zVEC3 top = InPicture(pose, at + zVEC3(0, kTop, 0));
                    const std::string seenAs = where + ", " + name;
                    EXPECT_GT(chin.z, 0) << seenAs << ": the speaker behind the camera";
                    EXPECT_GT(chin.y, 0) << seenAs << ": the chin below the middle of the picture";
                    EXPECT_LT(top.y, 0.5f) << seenAs << ": the head behind the subtitle box";
                    EXPECT_LT(std::fabs(chin.x), 0.6f) << seenAs << ": the face off to the side";
                }
            }
        // out of the way of the next pair
        npc->SetPositionWorld(zVEC3(-2000, 90, -2000));
    }
    // the opening shots and their close-ups on both sides came up
    for (const char* name : {"DIALOGCAM_AR", "DIALOGCAM_AL", "DIALOGCAM_CR", "DIALOGCAM_CL"})
        EXPECT_EQ(seen.count(name), 1u) << name;
}

} // namespace

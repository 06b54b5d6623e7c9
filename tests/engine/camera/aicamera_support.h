#pragma once
// Test support for the camera AI: a scratch installation with the demo's camera script and a
// preset library built here, a camera vob in the world, a scripted target, the camera links
// recorded or faked, and a fresh tracker and camera AI for every test.

#include "engine/base/zDisk.h"
#include "engine/base/zRandom.h"
#include "engine/base/zoption.h"
#include "engine/camera/zAICamera.h"
#include "engine/script/zParser.h"
#include "engine/world/zSession.h"
#include "tests/engine/camera/camera_support.h"
#include "tests/engine/ui/zinput_fixture.h"
#include "tests/support/testsupport.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Reaches the camera AI's protected mode operations.
class zCAICameraTestAccess {
public:
    static int SetByScript(zCAICamera* ai, const char* mode) {
        zSTRING m(mode);
        return ai->SetByScript(m);
    }
    static zSTRING SetByScriptLine(zCAICamera* ai, const char* line) {
        return ai->SetByScriptLine(zSTRING(line));
    }
    // The frame step's debug display.
    static void DebugFrame(zCAICamera* ai) {
        if (zCAICamera::showDebug) ai->ShowDebug();
    }
};

namespace aicamtest {

using testsupport::LogCapture;

inline zCCamTrj_KeyFrame* KeyAt(const zVEC3& p) {
    auto* k = new zCCamTrj_KeyFrame;
    zMAT4 m = zMAT4::s_identity;
    m.SetTranslation(p);
    k->SetTrafoObjToWorld(m);
    return k;
}

// One preset: camera keys and target keys at positions relative to the preset vob at origin.
struct PresetSpec {
    std::string name;
    std::vector<zVEC3> cam;
    std::vector<zVEC3> target;
};

// The shots the chooser asks for, each a camera key behind the listener's shoulder (R: right of
// it, L: left) and a target key at the speaker, in the frame "listener at the origin looking
// along +z toward the speaker".
inline std::vector<PresetSpec> StandardShots() {
    std::vector<PresetSpec> shots;
    const char* families[] = {"DIALOGCAM_A", "DIALOGCAM_C", "DIALOGCAM_E", "DIALOGCAM_M"};
    const float back[] = {-150, -60, 250, -300};
    for (int f = 0; f < 4; ++f)
        for (int side = 0; side < 2; ++side) {
            const float x = side ? -60.0f : 60.0f;
            shots.push_back({std::string(families[f]) + (side ? "L" : "R"),
                             {zVEC3(x, 120, back[f]), zVEC3(x * 1.5f, 130, back[f] - 20)},
                             {zVEC3(0, 100, 0)}});
        }
    return shots;
}

// The presets as the file holds them (one reference for the caller each).
inline zCCSCamera* MakePreset(const PresetSpec& spec) {
    auto* path = new zCCSCamera;
    path->SetVobName(spec.name.c_str());
    path->camTrjFOR = zCAMTRJ_KEY_FOR_OBJECT;
    path->targetTrjFOR = zCAMTRJ_KEY_FOR_OBJECT;
    path->adaptToSurroundings = 0;
    for (const zVEC3& p : spec.cam) {
        zCCamTrj_KeyFrame* k = KeyAt(p);
        path->InsertCamKey(k);
        k->Release();
    }
    for (const zVEC3& p : spec.target) {
        zCCamTrj_KeyFrame* k = KeyAt(p);
        path->InsertTargetKey(k);
        k->Release();
    }
    return path;
}

// The archive text of the presets (ASCII), with a "CAMERASTART" path first when asked.
inline std::string PresetFileText(const std::vector<PresetSpec>& specs, bool withCameraStart = true) {
    zCArchiver* arc = zarcFactory.CreateArchiverWrite(zARC_MODE_ASCII, 0, 0);
    std::vector<PresetSpec> all = specs;
    if (withCameraStart) all.insert(all.begin(), PresetSpec{"CAMERASTART", {zVEC3(0, 0, -100)}, {}});
    for (const PresetSpec& s : all) {
        zCCSCamera* p = MakePreset(s);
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

struct KeyInput : inputtest::BareInput {
    int held = -1;
    int KeyPressed(int key) override { return key == held ? 1 : 0; }
};

class AICamFixture : public camtest::CamFixture, public testsupport::ScratchTree {
protected:
    void SetUp() override {
        CamFixture::SetUp();
        root = testsupport::ScratchDir("aicamera");
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root + "/SCRIPTS/_COMPILED");
        std::filesystem::create_directories(root + "/PRESETS");
        zFILE::SetRootDirectory(zSTRING(root.c_str()));
        savedOptions = zoptions;
        options.Init(CommandLine(), false);
        options.SetDirString(DIR_SCRIPTS, "\\SCRIPTS\\");
        options.SetDirString(DIR_COMPILED_SCRIPTS, "\\SCRIPTS\\_COMPILED\\");
        options.SetDirString(DIR_PRESETS, "\\PRESETS\\");
        zoptions = &options;
        savedInput = zinput;
        zinput = &input;
        WriteScripts();
        WritePresets();
        *zCMovementTracker::GetTracker() = zCMovementTracker();
        s_sight = nullptr;
        zTAICameraLinks links;
        links.lineOfSight = [](const zVEC3& from, const zVEC3& to) {
            return s_sight ? s_sight(from, to) : 1;
        };
        zCAICamera::S_SetLinks(links);
        zCAICamera::mouseSteering = 0;
        zCAICamera::bCamChanges = 1;
        zSRand(7);
        world->AddVob(camVob);
        ai = zCAICamera::Create();
        tracker = ai->moveTracker;
    }
    void TearDown() override {
        if (ai) ai->Release();
        zCAICamera::GlobalCleanUp();
        zCAICamera::S_SetLinks(zTAICameraLinks());
        *zCMovementTracker::GetTracker() = zCMovementTracker();
        if (camVob->GetHomeWorld()) world->RemoveVob(camVob);
        zinput = savedInput;
        zoptions = savedOptions;
        zFILE::SetRootDirectory(zSTRING(std::filesystem::current_path().string().c_str()));
        CamFixture::TearDown();
    }
    virtual zSTRING CommandLine() const { return zSTRING(); }
    // The demo's camera script.
    virtual void WriteScripts() {
        const std::string src = std::string(KORVAD_SOURCE_DIR) + "/demo/data/scripts/system/";
        ScratchTree::Write("SCRIPTS/SYSTEM/CAMERA.SRC", testsupport::ReadFileBytes(src + "camera.src"));
        ScratchTree::Write("SCRIPTS/SYSTEM/CAMERA/CAMCLASSES.D",
                           testsupport::ReadFileBytes(src + "camera/camclasses.d"));
        ScratchTree::Write("SCRIPTS/SYSTEM/CAMERA/CAMINST.D",
                           testsupport::ReadFileBytes(src + "camera/caminst.d"));
    }
    virtual void WritePresets() {
        ScratchTree::Write("PRESETS/DIALOGCAMS.YRV", PresetFileText(StandardShots()));
    }

    // A plain vob with a box of half size h around p (one reference held by the fixture).
    zCVob* Character(const char* name, const zVEC3& p, float h = 50,
                     zTVobCharClass cls = zVOB_CHAR_CLASS_NONE) {
        auto* v = new worldtest::LogicRec(nullptr, name, cls);
        zTBBox3D box;
        box.mins = zVEC3(-h, -h, -h);
        box.maxs = zVEC3(h, h, h);
        v->SetBBox3DLocal(box);
        v->SetPositionWorld(p);
        world->AddVob(v);
        vobs.push_back(v);
        return v;
    }
    static zCArray<zCVob*> List(std::initializer_list<zCVob*> l) {
        zCArray<zCVob*> a;
        for (zCVob* v : l)
            a.InsertEnd(v);
        return a;
    }

    static inline std::function<int(const zVEC3&, const zVEC3&)> s_sight;
    zCOption options;
    zCOption* savedOptions = nullptr;
    KeyInput input;
    zCInput* savedInput = nullptr;
    zCAICamera* ai = nullptr;
    zCMovementTracker* tracker = nullptr;
};

} // namespace aicamtest

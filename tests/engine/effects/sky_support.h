#pragma once
// Shared parts of the sky tests: a renderer that records what the sky asks of it, a sound
// link that records the weather sound, and a fixture with a scratch texture directory, a
// camera on a vob and a clean process-wide sky state.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/effects/zSky.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/zVob.h"
#include "tests/engine/render/zRenderer_stub.h"
#include "tests/engine/render/zTexture_fixture.h"

namespace skytest {

class RecRenderer : public rndstub::StubRenderer {
public:
    struct Clear {
        zCOLOR color;
        int which;
    };
    void Vid_Clear(zCOLOR& c, int which) override { clears.push_back({c, which}); }
    int Vid_GetActiveModeNr() override { return 0; }
    int Vid_GetModeInfo(zTRnd_VidModeInfo& info, int) override {
        info.xdim = width, info.ydim = height, info.bpp = 32, info.fullscreenOnly = 0;
        return 1;
    }
    void DrawPoly(zCPolygon* p) override {
        polys++;
        if (p && p->GetMaterial()) {
            lastPolyColor = p->GetMaterial()->color;
            lastPolyFunc = p->GetMaterial()->alphaFunc;
        }
    }
    void SetFogColor(const zCOLOR& c) override { fogColor = c; }
    zCOLOR GetFogColor() const override { return fogColor; }
    void SetFogRange(float n, float f, zTRnd_FogMode m) override { fogNear = n, fogFar = f, fogMode = m; }
    void GetFogRange(float& n, float& f, zTRnd_FogMode& m) override { n = fogNear, f = fogFar, m = fogMode; }
    std::vector<Clear> clears;
    int polys = 0;
    zCOLOR lastPolyColor;
    int lastPolyFunc = -1;
    zCOLOR fogColor;
    float fogNear = 0, fogFar = 0;
    zTRnd_FogMode fogMode = zRND_FOG_MODE_LINEAR;
    int width = 640, height = 480;
};

// A sound effect whose data load at once.
class LoadedSFX : public zCSoundFX {
public:
    int LoadResourceData() override { return 1; }
};

// The sound system the sky plays its weather on and muffles.
class RecSound : public zCSoundSystemDummy {
public:
    zCSoundFX* LoadSoundFX(const zSTRING& name) override {
        loads.push_back(name.ToStdString());
        if (missing) return nullptr;
        return new LoadedSFX;
    }
    zTSoundHandle PlaySound(zCSoundFX*, int slot, int freq, float vol, float pan) override {
        plays++;
        playing = 1;
        lastSlot = slot, lastFreq = freq, lastPan = pan, volume = vol;
        return 7;
    }
    int IsSoundActive(const zTSoundHandle& h) override { return h == 7 && playing; }
    void StopSound(const zTSoundHandle&) override {
        stops++;
        playing = 0;
    }
    void GetSoundProps(const zTSoundHandle&, int& freq, float& vol, float& pan) override {
        freq = lastFreq, vol = volume, pan = lastPan;
    }
    void UpdateSoundProps(const zTSoundHandle&, int, float vol, float) override { volume = vol; }
    void SetGlobalOcclusion(float o) override { occlusions.push_back(o); }
    std::vector<std::string> loads;
    std::vector<float> occlusions;
    int missing = 0;
    int plays = 0, stops = 0, playing = 0;
    int lastSlot = -1, lastFreq = 0;
    float lastPan = 0, volume = 0;
};

struct SkyTest : TexTest {
    RecRenderer rnd;
    RecSound sound;
    zCSoundSystem* savedSound = nullptr;
    zCVob* camVob = nullptr;
    std::unique_ptr<zCCamera> cam;

    void SetUp() override {
        TexTest::SetUp();
        // missing textures fall back to the default one
        Write("TEXTURES/DEFAULT.TGA", Tga24(4, 4, [](int, int) { return std::array<int, 3>{255, 0, 255}; }));
        zCSkyControler_Outdoor::S_ResetProcessState();
        zCSkyControler::s_skyEffectsEnabled = 1;
        savedSound = zsound;
        zsound = &sound;
        zrenderer = &rnd;
        zSRand(1);
        ztimer.frameTimeFloat = 10;
        ztimer.totalTimeFloat = 0;
        camVob = new zCVob;
        cam = std::make_unique<zCCamera>();
        cam->connectedVob = camVob;
        cam->vpWidth = rnd.width, cam->vpHeight = rnd.height;
        zCCamera::activeCam = cam.get();
    }
    void TearDown() override {
        zCSkyControler::s_activeSkyControler = nullptr;
        zCCamera::activeCam = nullptr;
        cam.reset();
        camVob->Release();
        zrenderer = nullptr;
        zsound = savedSound;
        zCSkyWorldLink::S_SetActive(nullptr);
        if (fatals != expectedFatals)
            for (const std::string& l : lines)
                ADD_FAILURE() << l;
        TexTest::TearDown();
    }
    void CamAt(const zVEC3& p) { camVob->SetPositionWorld(p); }
};

// The camera takes its vob's pose (the base link keeps every vob at the origin unturned).
class VobCamLink : public zCCameraLink {
public:
    zMAT4 GetVobTrafoObjToWorld(const zCVob* vob) override { return vob->GetTrafoObjToWorld(); }
};

// A world link with a level name and flags set by the test.
class NamedWorld : public zCSkyWorldLink {
public:
    zSTRING GetLevelName(zCWorld*) override { return name; }
    int GetWorldFlags(zCWorld*) override { return flags; }
    int GetAlternateRenderOrder() override { return alternate; }
    zSTRING name;
    int flags = 0;
    int alternate = 0;
};

} // namespace skytest

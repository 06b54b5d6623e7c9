#pragma once
// Test support for the camera's per-frame following: an input device with a mouse and logical
// keys set by hand, a sky that records its under-water switch, level quads with a material
// group, and a camera AI with the standard behaviour and interpolation links over a faked or
// real line-of-sight test.

#include "engine/camera/zPathSearch.h"
#include "engine/world/zSkyControler.h"
#include "engine/mesh/zMaterial.h"
#include "tests/engine/camera/aicamera_support.h"

#include <set>
#include <vector>

namespace camfollow {

struct SteerInput : inputtest::BareInput {
    int mouse = 1;
    float mx = 0, my = 0, mz = 0;
    float sensitivity = 1;
    std::set<int> raw;
    std::set<unsigned short> logical;
    int KeyPressed(int key) override { return raw.count(key) ? 1 : 0; }
    float GetState(unsigned short key) override { return logical.count(key) ? 1.0f : 0.0f; }
    int GetDeviceConnected(zTInputDevice d) override { return d == zINPUT_MOUSE ? mouse : 1; }
    int GetDeviceEnabled(zTInputDevice d) override { return d == zINPUT_MOUSE ? mouse : 1; }
    void GetMousePos(float& x, float& y, float& z) override { x = mx, y = my, z = mz; }
    void GetMouseSensitivity(float& x, float& y) override { x = y = sensitivity; }
};

// Records every switch of the under-water look.
class RecSky : public zCSkyControler {
public:
    float GetTime() override { return 0; }
    void SetFarZ(float) override {}
    float GetFarZ() override { return 5000; }
    zCOLOR GetBackgroundColor() override { return zCOLOR(); }
    zCOLOR GetBackgroundColorDef() override { return zCOLOR(); }
    void SetOverrideColor(const zVEC3&) override {}
    void SetOverrideColorFlag(int) override {}
    void SetGlobalSkyScale(float) override {}
    void SetUnderwaterFX(int on) override { switches.push_back(on); }
    std::vector<int> switches;
};

// Logical keys.
inline constexpr unsigned short kLeft = 1, kRight = 2, kUp = 3, kDown = 4, kLookFP = 23;

class FollowFixture : public aicamtest::AICamFixture {
protected:
    void SetUp() override {
        AICamFixture::SetUp();
        zinput = &steer;
        camVob->SetPositionWorld(zVEC3(0, 100, -300));
        camVob->SetSleeping(0);
        hero = Character("HERO", zVEC3(0, 0, 0), 90, zVOB_CHAR_CLASS_PC);
        ai->SetVob(camVob);
        ai->SetTarget(hero);
        ztimer.frameTimeFloat = 25;
        water = new zCMaterial(zSTRING("WATER"));
        water->SetMatGroup(zMAT_GROUP_WATER);
        stone = new zCMaterial(zSTRING("STONE"));
        // the world releases the skies it holds: two more references keep the fixture's own
        sky.AddRef();
        sky.AddRef();
        world->SetSkyControlerIndoor(&sky);
        world->SetSkyControlerOutdoor(&sky);
    }
    void TearDown() override {
        world->SetSkyControlerIndoor(nullptr);
        world->SetSkyControlerOutdoor(nullptr);
        water->Release();
        stone->Release();
        AICamFixture::TearDown();
    }
    // The camera's own links with the line of sight answered by s_sight (free when unset) and
    // the sphere adjustment left out, so that positions follow the rules alone.
    void FakeSight() {
        zTAICameraLinks links;
        links.lineOfSight = [](const zVEC3& a, const zVEC3& b) { return s_sight ? s_sight(a, b) : 1; };
        links.adjustCenterSphere = [](zVEC3&, const zVEC3&, float) {};
        zCAICamera::S_SetLinks(links);
    }
    // The camera's own links, as in the game: the search's own tests over the level.
    void RealLinks() {
        zCAICamera::S_SetLinks(zTAICameraLinks());
        zCPathSearch::GetSearch()->CamVobChanged();
        zCPathSearch::GetSearch()->TargetChanged();
    }
    // A horizontal quad at height y over [x0, x1] x [z0, z1], seen from above and below.
    void Surface(float y, float x0, float x1, float z0, float z1, zCMaterial* m) {
        AddLevelQuad(zVEC3(x0, y, z0), zVEC3(x0, y, z1), zVEC3(x1, y, z1), zVEC3(x1, y, z0), m);
        AddLevelQuad(zVEC3(x0, y, z0), zVEC3(x1, y, z0), zVEC3(x1, y, z1), zVEC3(x0, y, z1), m);
    }
    // A wall across z at depth z over [x0, x1] x [y0, y1], seen from both sides.
    void WallZ(float z, float x0, float x1, float y0, float y1) {
        AddLevelQuad(zVEC3(x0, y0, z), zVEC3(x0, y1, z), zVEC3(x1, y1, z), zVEC3(x1, y0, z), stone);
        AddLevelQuad(zVEC3(x0, y0, z), zVEC3(x1, y0, z), zVEC3(x1, y1, z), zVEC3(x0, y1, z), stone);
    }
    void WallX(float x, float z0, float z1, float y0, float y1) {
        AddLevelQuad(zVEC3(x, y0, z0), zVEC3(x, y1, z0), zVEC3(x, y1, z1), zVEC3(x, y0, z1), stone);
        AddLevelQuad(zVEC3(x, y0, z0), zVEC3(x, y0, z1), zVEC3(x, y1, z1), zVEC3(x, y1, z0), stone);
    }
    static zSPathSearchResult Result(const zVEC3& from, const zVEC3& to, zTPathLerpMode mode,
                                     float veloTrans = 5, float veloRot = 5) {
        zSPathSearchResult r;
        r.startPos = from;
        r.endPos = to;
        r.lerpMode = mode;
        r.veloTrans = veloTrans;
        r.veloRot = veloRot;
        return r;
    }
    static bool Near(const zVEC3& a, const zVEC3& b, float tol) { return (a - b).Length() <= tol; }

    SteerInput steer;
    RecSky sky;
    zCVob* hero = nullptr;
    zCMaterial* water = nullptr;
    zCMaterial* stone = nullptr;
};

} // namespace camfollow

/*
 * Replaces the sound system, the sky and the camera with objects a test can steer and inspect,
 * then runs the zone pass over a world without drawing anything. ZoneFixture installs them through
 * the engine's global pointers in SetUp and takes them out again in TearDown. A test typically
 * adds zones, moves the camera vob with CamAt, calls Frame, and then reads what arrived in the
 * recording sky or the sound log. Moving the camera alone does not run the pass.
 */
#pragma once
// Test support for zones and sound vobs: a sound system and a sky controller that record what
// they are asked, a camera whose vob the tests move, and a world fixture that installs all
// three.

#include "tests/engine/world/world_support.h"

#include "engine/world/zSkyControler.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/zZone.h"
#include "engine/world/zZoneWorld.h"

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace worldtest {

class ZoneSoundFX : public zCSoundFX {
public:
    explicit ZoneSoundFX(const std::string& n, int canLoad) : name(n), loadable(canLoad) {}
    int LoadResourceData() override { return loadable; }
    std::string name;
    int loadable;
};

// Every call as one line; handles count from 1; a sound plays until stopped or `Finish`ed.
class ZoneSound : public zCSoundSystemDummy {
public:
    // Shared by the play and update entries, so both show parameters in the same form.
    static std::string Params(const zTSound3DParams& p) {
        std::ostringstream s;
        s << "obs=" << p.obstruction << " vol=" << p.volume << " rad=" << p.radius << " loop=" << p.loopMode
          << " cone=" << p.coneAngle << " amb=" << p.ambient;
        return s.str();
    }
    // The call is logged even for a handle that is not playing; erasing an unknown handle does
    // nothing.
    void StopSound(const zTSoundHandle& h) override {
        calls.push_back("stop:" + std::to_string(h));
        playing.erase(h);
    }
    int UpdateSound3D(const zTSoundHandle& h, zTSound3DParams* p) override {
        // A null parameter block is logged as a plain move and leaves the stored parameters as
        // they were.
        if (!p) {
            calls.push_back("move:" + std::to_string(h));
            return 1;
        }
        props[h] = *p;
        calls.push_back("update:" + std::to_string(h) + " " + Params(*p));
        return 1;
    }
    zCSoundFX* LoadSoundFX(const zSTRING& name) override { return Load("file", name); }
    zCSoundFX* LoadSoundFXScript(const zSTRING& name) override { return Load("script", name); }
    zTSoundHandle PlaySound3D(zCSoundFX* sfx, zCVob*, int, zTSound3DParams* p) override {
        const int h = nextHandle++;
        playing.insert(h);
        props[h] = p ? *p : zTSound3DParams();
        // The cast relies on the effect having come from Load below, which creates no other class.
        calls.push_back("play:" + static_cast<ZoneSoundFX*>(sfx)->name + ":" + std::to_string(h) + " " +
                        Params(props[h]));
        return h;
    }
    int IsSoundActive(const zTSoundHandle& h) override { return playing.count(h) ? 1 : 0; }
    int GetSound3DProps(const zTSoundHandle& h, zTSound3DParams& p) override {
        // An ended sound answers 0 and leaves p untouched, although its last parameters stay in
        // props.
        if (!playing.count(h)) return 0;
        p = props[h];
        return 1;
    }
    void SetGlobalReverbPreset(int preset, float weight) override {
        std::ostringstream s;
        // Default stream formatting gives up to six significant digits and no trailing zeros, so a
        // weight of 1 reads "reverb:0,1".
        s << "reverb:" << preset << "," << weight;
        calls.push_back(s.str());
    }
    // The sound ends on its own.
    void Finish(int h) { playing.erase(h); }
    // Swapping hands over the log and leaves it empty, so each check sees only the calls since the
    // last one.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }

    std::vector<std::string> calls;
    std::set<int> playing;
    std::map<int, zTSound3DParams> props;
    std::set<std::string> missing;    // names that fail to load
    std::set<std::string> unloadable; // names whose data do not load (yet)
    int nextHandle = 1;

private:
    zCSoundFX* Load(const char* how, const zSTRING& name) {
        // Logged before the name is looked up, so failed attempts appear too. A missing name gives
        // null, while an unloadable one gives an effect whose data fail to load.
        calls.push_back(std::string("load") + how + ":" + name.ToStdString());
        if (missing.count(name.ToStdString())) return nullptr;
        return new ZoneSoundFX(name.ToStdString(), unloadable.count(name.ToStdString()) ? 0 : 1);
    }
};

class RecSky : public zCSkyControler {
public:
    float GetTime() override { return time; }
    void SetFarZ(float z) override { farZ = z; }
    float GetFarZ() override { return farZ; }
    zCOLOR GetBackgroundColor() override { return bgDef; }
    // Both background getters return the same colour, so tests set only bgDef.
    zCOLOR GetBackgroundColorDef() override { return bgDef; }
    void SetOverrideColor(const zVEC3& c) override { overrideColor = c; }
    void SetOverrideColorFlag(int on) override { overrideFlag = on; }
    void SetGlobalSkyScale(float s) override { skyScale = s; }
    float time = 0;
    float farZ = 8000;
    zCOLOR bgDef{100, 100, 100, 255};
    zVEC3 overrideColor;
    // The flag and the scale start at -1, which differs from the 0 and 1 that a reset writes.
    int overrideFlag = -1;
    float skyScale = -1;
};

class ZoneFixture : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        zsound = &sound;
        zCSkyControler::s_activeSkyControler = &sky;
        camVob = new zCVob;
        camera = std::make_unique<zCCamera>();
        camera->connectedVob = camVob;
        zCCamera::activeCam = camera.get();
    }
    void TearDown() override {
        // The base teardown runs first, while sound, sky and camera are still installed, so
        // whatever it calls still finds them. The camera goes before the vob it is connected to.
        WorldFixture::TearDown();
        zCCamera::activeCam = nullptr;
        camera.reset();
        camVob->Release();
        zCSkyControler::s_activeSkyControler = nullptr;
        zsound = nullptr;
    }
    void CamAt(const zVEC3& p) { camVob->SetPositionWorld(p); }
    // A zone of class Z with a box of half extents h around c, in the world (one reference kept).
    template <class Z> Z* AddZone(const zVEC3& c, const zVEC3& h, const char* name = "") {
        auto* z = new Z;
        if (*name) z->SetVobName(name);
        zTBBox3D box;
        // The local box is symmetric around the origin, so the world position set next becomes its
        // centre. The zone is placed before AddVob and enters the world where it belongs.
        box.mins = zVEC3(0, 0, 0) - h;
        box.maxs = h;
        z->SetBBox3DLocal(box);
        z->SetPositionWorld(c);
        world->AddVob(z);
        // The list keeps the creator's reference, so the returned pointer outlives a RemoveVob
        // within the test.
        vobs.push_back(z);
        return z;
    }
    void Frame() { zCWorldZones::ProcessZones(world.get()); }

    ZoneSound sound;
    RecSky sky;
    zCVob* camVob = nullptr;
    std::unique_ptr<zCCamera> camera;
};

} // namespace worldtest

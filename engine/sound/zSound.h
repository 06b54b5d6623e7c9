#pragma once
// The sound calls that world objects make: the sound system (`zsound`: loading sound effects,
// playing them in 3D at a vob, moving, changing and stopping a playing sound by handle, the
// listener and the environment reverb) and the sound manager (`zsndMan`, the slide and hit
// sounds chosen by media and materials). Both pointers are null until the sound subsystem
// installs its implementations; callers skip the call while they are null. Main thread only.

#include "engine/base/zResource.h"
#include "engine/base/zstring.h"

class zCCollisionReport;
class zCVob;

using zTSoundHandle = int;

// A loadable sound effect; the sound system derives its own. Reference counted.
class zCSoundFX : public zCResource {
    zCLASS_DECLARATION(zCSoundFX)
public:
    zCSoundFX() = default;
};

class zCSoundSystem {
public:
    // How a 3D sound plays; SetDefaults gives the values the system uses for fields not set.
    struct zTSound3DParams {
        float obstruction = 0;  // 0 free, 1 fully muffled
        float volume = 1.0f;    // 0 .. 1
        float radius = -1;      // cm; -1: the effect's own
        int loopType = 0;       // 1: loops
        float coneAngleDeg = 0; // 0: no cone
        float reverbLevel = 1.0f;
        int isAmbient3D = 0;
        float pitchOffset = -999999;
        void SetDefaults() { *this = zTSound3DParams(); }
    };

    virtual ~zCSoundSystem() = default;
    virtual void StopSound(zTSoundHandle handle) = 0;
    // Moves a playing 3D sound to its vob's position (no new parameters).
    virtual void UpdateSound3D(zTSoundHandle handle) = 0;
    // The same, then applies the parameters when given.
    virtual void UpdateSound3D(zTSoundHandle handle, zTSound3DParams* params) {
        (void)params;
        UpdateSound3D(handle);
    }
    // A new effect (one reference for the caller) from a file, or null.
    virtual zCSoundFX* LoadSoundFX(const zSTRING& fileName) {
        (void)fileName;
        return nullptr;
    }
    // A new effect (one reference for the caller) of the sound script, or null.
    virtual zCSoundFX* LoadSoundFXScript(const zSTRING& name) {
        (void)name;
        return nullptr;
    }
    // Loads the named effect and plays it once at the vob; the handle (0 when nothing plays).
    virtual zTSoundHandle PlaySound3D(const zSTRING& name, zCVob* source, int slot, zTSound3DParams* params) {
        (void)name, (void)source, (void)slot, (void)params;
        return 0;
    }
    // Starts the effect at the vob; the handle of the playing sound (0 when nothing plays).
    virtual zTSoundHandle PlaySound3D(zCSoundFX* sfx, zCVob* source, int slot, zTSound3DParams* params) {
        (void)sfx, (void)source, (void)slot, (void)params;
        return 0;
    }
    virtual int IsSoundActive(zTSoundHandle handle) {
        (void)handle;
        return 0;
    }
    // 1 with the record filled when the handle is known.
    virtual int GetSound3DProps(zTSoundHandle handle, zTSound3DParams& params) {
        (void)handle, (void)params;
        return 0;
    }
    // The environment reverb: a preset of the system, weighted 0 .. 1.
    virtual void SetGlobalReverbPreset(int preset, float weight) { (void)preset, (void)weight; }
    virtual int GetNumReverbPresets() { return 0; }
    virtual zSTRING GetReverbPresetName(int preset) {
        (void)preset;
        return zSTRING();
    }
    // The vob that hears (the camera's).
    virtual void SetListener(zCVob* listener) { (void)listener; }
    // Once per frame, after the listener and the sounds moved.
    virtual void DoSoundUpdate() {}

    // The options pages: a 2D effect, and the 3D provider and speaker choice of systems that
    // offer one (HasProviderChoice; the others ignore the choice).
    // Plays the effect once in 2D on the slot; the handle (0 when nothing plays).
    virtual zTSoundHandle PlaySound(zCSoundFX* sfx, int slot) {
        (void)sfx, (void)slot;
        return 0;
    }
    virtual int HasProviderChoice() { return 0; }
    virtual int GetNumProvider() { return 0; }
    virtual zSTRING GetProviderName(int provider) {
        (void)provider;
        return zSTRING();
    }
    virtual void SetProvider(int provider) { (void)provider; }
    virtual void SetSpeakerType(int type) { (void)type; }
};

class zCSoundManager {
public:
    virtual ~zCSoundManager() = default;
    // Starts the looping slide sound of the vob on ground of that material group.
    virtual zTSoundHandle StartSlideSound(zCVob* vob, int matGroup) = 0;
    // Plays the hit sound for two media and two materials (99: by medium only).
    virtual void StartHitSound(zCVob* vob, int medium1, int medium2, int material1, int material2,
                               const zCCollisionReport& report) = 0;
};

extern zCSoundSystem* zsound;
extern zCSoundManager* zsndMan;

#pragma once
// The sound calls that world objects make: the sound system (`zsound`: loading sound effects,
// playing them at a vob, stopping and moving a playing sound by handle, the listener) and the
// sound manager (`zsndMan`, the slide and hit sounds chosen by media and materials). Both
// pointers are null until the sound subsystem installs its implementations; callers skip the
// call while they are null. Main thread only.

#include "engine/base/zObject.h"
#include "engine/base/zstring.h"

class zCCollisionReport;
class zCVob;

using zTSoundHandle = int;

// A loaded sound effect; the sound subsystem derives its effects from it. Reference counted.
class zCSoundFX : public zCObject {
    zCLASS_DECLARATION(zCSoundFX) public : zCSoundFX() = default;
};

class zCSoundSystem {
public:
    // The 3D parameters of a playing sound.
    struct zTSound3DParams {
        float obstruction = 0;
        float volume = 1.0f;
        float radius = -1.0f; // -1: the sound effect's own radius
        int loopType = 0;     // 1 loops until StopSound
        float coneAngleDeg = 0;
        float reverbLevel = 1.0f;
        int isAmbient3D = 0;
        float pitchOffset = -999999.0f;
        void SetDefaults() { *this = zTSound3DParams(); }
    };

    virtual ~zCSoundSystem() = default;
    virtual void StopSound(zTSoundHandle handle) = 0;
    // Moves a playing 3D sound to its vob's position (no new parameters).
    virtual void UpdateSound3D(zTSoundHandle handle) = 0;
    // A sound effect by script name or file, with one reference for the caller; null when
    // the name is unknown.
    virtual zCSoundFX* LoadSoundFX(const zSTRING&) { return nullptr; }
    // Plays a sound at the vob; the handle, negative when nothing plays. Params may be null.
    virtual zTSoundHandle PlaySound3D(const zSTRING&, zCVob*, int /*slot*/, zTSound3DParams*) { return -1; }
    virtual zTSoundHandle PlaySound3D(zCSoundFX*, zCVob*, int /*slot*/, zTSound3DParams*) { return -1; }
    // The vob that hears (not owned).
    virtual void SetListener(zCVob*) {}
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

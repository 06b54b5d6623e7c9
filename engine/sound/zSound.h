#pragma once
// The sound calls that world objects make: the sound system (`zsound`, stopping and moving a
// playing sound by handle) and the sound manager (`zsndMan`, the slide and hit sounds chosen
// by media and materials). Both pointers are null until the sound subsystem installs its
// implementations; callers skip the call while they are null. Main thread only.

class zCCollisionReport;
class zCVob;

using zTSoundHandle = int;

class zCSoundSystem {
public:
    virtual ~zCSoundSystem() = default;
    virtual void StopSound(zTSoundHandle handle) = 0;
    // Moves a playing 3D sound to its vob's position (no new parameters).
    virtual void UpdateSound3D(zTSoundHandle handle) = 0;
    // Whether the sound of the handle still plays; a system that cannot tell reports it ended.
    virtual int IsSoundActive(zTSoundHandle /*handle*/) { return 0; }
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

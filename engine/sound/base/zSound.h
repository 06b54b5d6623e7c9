#pragma once
// The sound system interface `zsound`: loading sound effects, playing them in 2D or at a vob in
// 3D, following and changing playing sounds by handle, the listener, reverb presets, 3D
// providers and speaker types; the silent system that answers every request without playing;
// and the sound manager's plays `zsndMan` (the manager: engine/sound/zSoundMan.h).
// Handles: every play returns a handle that rises by one per play from 1 and is never reused;
// 0 means nothing was played, -1 that no sample could be had. Volumes are 0..1, pans -1..1
// (-2 the default), -1 for a frequency or a volume the sound's own value, distances cm.
// The pointers are null until the engine start-up installs the systems; callers skip their
// sounds while they are null. Main thread only, except where a declaration says otherwise.
//
// Calls out of this library that cross upward (filled by the program at start-up):
// - oTMusicZoneHooks (oMusicZone.h): the music zones to the game session's clock and hero.

#include "engine/base/zResource.h"
#include "engine/base/zstring.h"

#include <cstdint>

class zCCollisionReport;
class zCParser;
class zCVob;

using zTSoundHandle = int;

// A loadable sound effect made of channels (voices), each a list of frames (alternative
// recordings). Reference counted; loads of one name share one effect. The base answers every
// effect operation with nothing.
class zCSoundFX : public zCResource {
    zCLASS_DECLARATION(zCSoundFX)
public:
    zCSoundFX() = default;

    virtual int GetNumChannels() { return 0; }
    virtual int GetNumChannelFrames(int channel) {
        (void)channel;
        return 0;
    }
    virtual void GetChannelFrame(int channel, int frame) { (void)channel, (void)frame; }
    virtual void SetChannelFrame(int channel, int frame) { (void)channel, (void)frame; }
    // Milliseconds of the frame the next play uses.
    virtual float GetPlayingTimeMSEC() { return 0; }
    virtual float GetPan() { return 0; }
    virtual void SetPan(float pan) { (void)pan; }
    virtual float GetVolume() { return 0; }
    virtual void SetVolume(float volume) { (void)volume; }
    virtual int GetFrequency() { return 0; }
    virtual void SetFrequency(int hz) { (void)hz; }
    virtual void SetLooping(int loop) { (void)loop; }
    virtual int IsLooping() { return 0; }
    // The sounds of a fixed effect survive StopAllSounds.
    virtual void SetIsFixed(int fixed) { (void)fixed; }
    virtual int GetIsFixed() { return 0; }

    // [ENGINE] zSndCacheOutTimeMSec (20000) and zSndCacheSizeMaxBytes (20000000), both times 3
    // above 512 MB of physical memory and times 2 above 256 MB; read on the first call and kept.
    // Any thread.
    void GetCacheConfig(std::uint32_t& cacheOutTimeMSec, std::uint32_t& cacheSizeMaxBytes) override;
    // The same rule for a given memory size in megabytes and option values.
    static void CalcCacheConfig(std::uint32_t physMB, std::uint32_t& cacheOutTimeMSec,
                                std::uint32_t& cacheSizeMaxBytes);
};

class zCSoundSystem {
public:
    // Passed unchanged to the 3D provider.
    enum zTSpeakerType : int {
        zSPEAKER_TYPE_2_SPEAKER = 0,
        zSPEAKER_TYPE_HEADPHONE = 1,
        zSPEAKER_TYPE_SURROUND = 2,
        zSPEAKER_TYPE_4_SPEAKER = 3,
        zSPEAKER_TYPE_5_1 = 4,
        zSPEAKER_TYPE_7_1 = 5
    };

    // The optional parameters of every 3D play and update; SetDefaults gives the defaults.
    struct zTSound3DParams {
        float obstruction = 0;          // 0..1; above 0 turns the automatic obstruction off
        float volume = 1.0f;            // 0..1; -1 means 1, above 1 is cut to 1
        float radius = -1.0f;           // cm at which the sound falls silent; -1 the system's default
        int loopMode = 0;               // 0 the frame's own flag, 1 loop, else once
        float coneAngle = 0;            // inner cone, degrees; 0 means 360 (no cone)
        float reverbLevel = 1.0f;       // reverb send, used while reverb is enabled
        int ambient = 0;                // nonzero: a 2D sound panned and attenuated by the program
        float pitchOffset = -999999.0f; // semitones; -999999 none
        void SetDefaults() { *this = zTSound3DParams(); }
    };

    virtual ~zCSoundSystem() = default;

    // One reference for the caller, or null.
    virtual zCSoundFX* LoadSoundFX(const zSTRING& name) {
        (void)name;
        return nullptr;
    }
    virtual zCSoundFX* LoadSoundFXScript(const zSTRING& name) {
        (void)name;
        return nullptr;
    }
    // The parser that holds the sound-effect script, or null. Not owned.
    virtual zCParser* GetSFXParser() { return nullptr; }
    // Milliseconds of a loaded effect of that name; 0 when it is not loaded (nothing loads).
    virtual float GetPlayingTimeMSEC(const zSTRING& name) {
        (void)name;
        return 0;
    }
    virtual void SetSound3DDefaultRadius(float radius) { defaultRadius = radius; }
    virtual float GetSound3DDefaultRadius() { return defaultRadius; }
    virtual void SetMasterVolume(float volume) { (void)volume; }
    virtual float GetMasterVolume() { return 1.0f; }

    // A 2D play: frequency -1 the wave's rate, volume -1 the frame's, pan -2 the centre.
    virtual zTSoundHandle PlaySound(zCSoundFX* sfx, int slot, int frequency, float volume, float pan) = 0;
    // A 2D play with the frame's own properties.
    virtual zTSoundHandle PlaySound(zCSoundFX* sfx, int slot) = 0;
    // Loads the named effect and plays it at the vob (params may be null).
    virtual zTSoundHandle PlaySound3D(const zSTRING& name, zCVob* vob, int slot, zTSound3DParams* params) = 0;
    virtual zTSoundHandle PlaySound3D(zCSoundFX* sfx, zCVob* vob, int slot, zTSound3DParams* params) = 0;
    virtual void StopSound(const zTSoundHandle& handle) { (void)handle; }
    virtual void StopAllSounds() {}
    // 1 with params filled from the sound; 0 (params at their defaults) for an unknown handle.
    virtual int GetSound3DProps(const zTSoundHandle& handle, zTSound3DParams& params) = 0;
    // Moves the sound with its vob and applies the params when given; 0 for an unknown handle.
    virtual int UpdateSound3D(const zTSoundHandle& handle, zTSound3DParams* params) = 0;
    virtual void GetSoundProps(const zTSoundHandle& handle, int& frequency, float& volume, float& pan) {
        (void)handle, (void)frequency, (void)volume, (void)pan;
    }
    virtual void UpdateSoundProps(const zTSoundHandle& handle, int frequency, float volume, float pan) {
        (void)handle, (void)frequency, (void)volume, (void)pan;
    }
    virtual int IsSoundActive(const zTSoundHandle& handle) {
        (void)handle;
        return 0;
    }
    // Once per frame, after the listener was set.
    virtual void DoSoundUpdate() = 0;
    // The vob that hears; null leaves none.
    virtual void SetListener(zCVob* listener) { (void)listener; }
    // A preset of the table below, weighted 0..1.
    virtual void SetGlobalReverbPreset(int preset, float weight) { (void)preset, (void)weight; }
    virtual void SetReverbEnabled(int enabled) { (void)enabled; }
    virtual int GetReverbEnabled() { return 1; }
    virtual int GetNumProvider() { return 1; }
    // Not owned; null when there is no such provider.
    virtual const zSTRING* GetProviderName(int index) {
        (void)index;
        return nullptr;
    }
    virtual int SetProvider(int index) {
        (void)index;
        return 1;
    }
    virtual void SetSpeakerType(zTSpeakerType type) { (void)type; }
    virtual zTSpeakerType GetSpeakerType() { return zSPEAKER_TYPE_2_SPEAKER; }
    // 0 free, 1 fully muffled: every ambient sound.
    virtual void SetGlobalOcclusion(float occlusion) = 0;
    // 0..1; -1 unknown.
    virtual float GetCPULoad() { return -1.0f; }

    // Without moving the sound's parameters (the update with no params).
    int UpdateSound3D(const zTSoundHandle& handle) { return UpdateSound3D(handle, nullptr); }

    static constexpr int kNumReverbPresets = 26;
    int GetNumReverbPresets() const { return kNumReverbPresets; }
    // "GENERIC" .. "PSYCHOTIC", the room types given to the 3D provider; null from 26 on.
    static const zSTRING* GetReverbPresetName(int index);

protected:
    float defaultRadius = 0; // cm
};

// An effect with no channels; every effect operation gives the base answers.
class zCSoundFXDummy : public zCSoundFX {
    zCLASS_DECLARATION(zCSoundFXDummy)
public:
    zCSoundFXDummy() = default;
};

// Keeps the program running without sound: nothing plays, every play answers 0.
class zCSoundSystemDummy : public zCSoundSystem {
public:
    ~zCSoundSystemDummy() override = default;
    // A new zCSoundFXDummy on every call, one reference for the caller.
    zCSoundFX* LoadSoundFX(const zSTRING& name) override;
    zTSoundHandle PlaySound(zCSoundFX*, int, int, float, float) override { return 0; }
    zTSoundHandle PlaySound(zCSoundFX*, int) override { return 0; }
    zTSoundHandle PlaySound3D(const zSTRING&, zCVob*, int, zTSound3DParams*) override { return 0; }
    zTSoundHandle PlaySound3D(zCSoundFX*, zCVob*, int, zTSound3DParams*) override { return 0; }
    int GetSound3DProps(const zTSoundHandle&, zTSound3DParams&) override { return 0; }
    int UpdateSound3D(const zTSoundHandle&, zTSound3DParams*) override { return 0; }
    using zCSoundSystem::UpdateSound3D;
    void DoSoundUpdate() override {}
    void SetGlobalOcclusion(float) override {}
};

class zCCollisionReport;

// The sound manager's plays. The sound library's manager (engine/sound/zSoundMan.h) implements
// them; the libraries below it reach the manager only through this interface, whose type
// information is their own.
class zCSoundEvents {
public:
    virtual ~zCSoundEvents() = default;
    // The report may be null. Nothing for a vob outside a world or a contact under 80 cm/s.
    virtual void StartHitSound(zCVob* vob, int medium1, int medium2, int material1, int material2,
                               const zCCollisionReport* report) = 0;
    virtual void StartAttackSound(zCVob* vob, int attackerMedium, int targetMedium, int material1,
                                  int material2) = 0;
    // The slide sound's handle, or 0 when none was started.
    virtual zTSoundHandle StartSlideSound(zCVob* vob, int material) = 0;
    virtual void StartDestructionSound(zCVob* vob, int material) = 0;
};

extern zCSoundSystem* zsound;
// The sound manager, made by the engine's start-up.
extern zCSoundEvents* zsndMan;

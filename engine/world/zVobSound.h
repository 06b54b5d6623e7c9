#pragma once
// Sound vobs: zones that play one sound effect in 3D at their position while the camera is in
// their box: looping, once, or at random pauses; muffled when level geometry lies between the
// sound and the camera; as a sphere (the box is the cube around the radius) or an ellipsoid
// (the box is the vob's own and the volume follows its shape). Triggers switch a sound vob on
// and off. zCVobSoundDaytime plays a second sound outside a window of the day, fading at the
// window's ends. Playing goes through the sound system `zsound`. Main thread only.

#include "engine/sound/base/zSound.h"
#include "engine/world/zZone.h"

#include <cstdint>

class zCVobSound : public zCZone {
    zCLASS_DECLARATION(zCVobSound)
public:
    enum zTSoundMode : int { SOUND_MODE_LOOPING = 0, SOUND_MODE_ONCE = 1, SOUND_MODE_RANDOM = 2 };
    enum zTSoundVolType : int { SOUND_VOLTYPE_SPHERE = 0, SOUND_VOLTYPE_ELLIPSOID = 1 };

    zCVobSound();
    // Stops a running sound and releases the effect.
    ~zCVobSound() override;

    // Per-frame work of an active vob that may run: starts, moves and re-weights the sound.
    virtual void DoSoundUpdate(float volumeFactor);

    void ProcessZoneList(const zCZoneList& zoneList, const zCZoneList& zoneDeactivateList,
                         zCWorld* world) override;
    // Allowed to run, and started at once wherever the camera is.
    void OnTrigger(zCVob* other, zCVob* instigator) override;
    void OnUntrigger(zCVob* other, zCVob* instigator) override;
    // Event messages to sound vobs are ignored.
    void OnMessage(zCEventMessage*, zCVob*) override {}
    void EndMovement() override;
    void ThisVobAddedToWorld(zCWorld* world) override;
    void ThisVobRemovedFromWorld(zCWorld* world) override;
    zSTRING GetDebugDescString() override;
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;

    // Stops a playing sound, stores the name and loads its effect.
    void SetSound(const zSTRING& name);
    // A name with "." is a file, any other a sound of the sound script; null without a sound
    // system or when loading fails. One reference for the caller.
    static zCSoundFX* LoadSound(const zSTRING& name);
    void SetSoundVolume(float percent) { soundVolume = percent; }
    // A sphere also takes the cube around the radius as its box.
    void SetSoundRadius(float radius);
    // loadNow: an effect not in memory is loaded at once, else queued (a later frame retries).
    void StartSound(int loadNow);
    void StopSound();
    // 0 free, 1 blocked, faded over one second; re-traced once a second.
    float CalcObstruction();
    float CalcVolumeScale() const;
    int IsSoundRunning() const { return soundIsRunning; }
    int IsAllowedToRun() const { return soundAllowedToRun; }
    zTSoundHandle GetSoundHandle() const { return soundHandle; }
    zCSoundFX* GetSoundFX() const { return soundFX; }

    zSTRING soundName;
    float soundRadius = 1500;
    int soundMode = SOUND_MODE_LOOPING;
    std::uint8_t soundStartOn : 1 = 1;
    std::uint8_t soundIsRunning : 1 = 0;
    std::uint8_t soundIsAmbient3D : 1 = 0;
    std::uint8_t soundHasObstruction : 1 = 0;
    std::uint8_t soundVolType : 1 = SOUND_VOLTYPE_SPHERE;
    std::uint8_t soundAllowedToRun : 1 = 1;
    std::uint8_t soundStartPending : 1 = 1;
    float soundRandDelay = 5.0f;    // s
    float soundRandDelayVar = 2.0f; // s
    float soundVolume = 100;        // percent
    float soundConeAngle = 0;       // degrees

protected:
    void SetSphereBox();

    zCSoundFX* soundFX = nullptr; // one reference
    zTSoundHandle soundHandle = 0;
    float soundRandTimer = 0; // game time (ms) of the next random start
    float obstructionStart = -1;
    float obstructionTarget = -1;
    float obstructionTimer = -1;
};

class zCVobSoundDaytime : public zCVobSound {
    zCLASS_DECLARATION(zCVobSoundDaytime)
public:
    zCVobSoundDaytime() = default;
    ~zCVobSoundDaytime() override;

    // The first sound inside the window, the second outside it; the factor passed is not used.
    void DoSoundUpdate(float volumeFactor) override;
    zCClassDef* GetZoneMotherClass() const override { return &zCVobSound::classDef; }
    zSTRING GetDebugDescString() override;
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;

    // Where time lies in the window start .. end (hours; over midnight when start > end):
    // 1 with frac in 0 .. 1 inside, 0 outside or for a window of length 0 (frac unset).
    static int CalcTimeFrac(float start, float end, float time, float& frac);
    int GetActiveSection() const { return activeSection; }

    float soundStartTime = 0; // hours
    float soundEndTime = 0;   // hours
    zSTRING soundName2;

private:
    void ActivateSection(int section);

    zCSoundFX* soundFX2 = nullptr; // the effect not in use; one reference
    int activeSection = 0;
};

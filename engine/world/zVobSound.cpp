/*
 * Starts, re-weights and stops one 3D sound per zone as the camera enters and leaves it.
 * ProcessZoneList drives each vob: it uses up a pending start, then calls the virtual
 * DoSoundUpdate, which starts the sound by its mode and passes fresh volume and obstruction to the
 * sound system. soundHandle and soundIsRunning link these steps; StartSound sets them and
 * StopSound clears them, so a change of effect has to stop the sound first. The day-time variant
 * picks one of two effects by the hour, swaps it into soundFX and hands a fade factor to the base
 * update.
 */
#include "engine/world/zVobSound.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zRandom.h"
#include "engine/base/zResource.h"
#include "engine/base/zTimer.h"
#include "engine/world/zSkyControler.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/world/zWorld.h"
#include "engine/world/zZoneWorld.h"

#include <algorithm>
#include <cmath>

zCLASS_DEFINITION(zCVobSound, zCZone, 0, 4);
zCLASS_DEFINITION(zCVobSoundDaytime, zCVobSound, 0, 0);

namespace {

// The sound vob type of the vob type numbers.
constexpr zTVobType kVobTypeSound = static_cast<zTVobType>(2);

zCVob* CameraVob() {
    return zCCamera::activeCam ? zCCamera::activeCam->connectedVob : nullptr;
}

} // namespace

zCVobSound::zCVobSound() {
    type = kVobTypeSound;
    SetShowVisual(0);
    SetSphereBox();
}

zCVobSound::~zCVobSound() {
    StopSound();
    if (soundFX) soundFX->Release();
    soundFX = nullptr;
}

void zCVobSound::SetSphereBox() {
    zTBBox3D box;
    box.mins = zVEC3(-soundRadius, -soundRadius, -soundRadius);
    box.maxs = zVEC3(soundRadius, soundRadius, soundRadius);
    SetBBox3DLocal(box);
    // A box changed in the world has to be found in the zone sorter by its new extent.
    if (world) zCWorldZones::UpdateZone(world, this);
}

zCSoundFX* zCVobSound::LoadSound(const zSTRING& name) {
    if (!zsound) return nullptr;
    if (name.Search(".") >= 0) return zsound->LoadSoundFX(name);
    return zsound->LoadSoundFXScript(name);
}

// The new effect is loaded before the old one is released, so that an effect shared by both names
// does not lose its last reference in between. Nothing starts here: a looping sound comes back
// with the next DoSoundUpdate.
void zCVobSound::SetSound(const zSTRING& name) {
    StopSound();
    soundName = name;
    zCSoundFX* fx = LoadSound(name);
    if (soundFX) soundFX->Release();
    soundFX = fx;
}

void zCVobSound::SetSoundRadius(float radius) {
    soundRadius = radius;
    if (soundVolType == SOUND_VOLTYPE_SPHERE) SetSphereBox();
}

void zCVobSound::StartSound(int loadNow) {
    // soundIsRunning stays 1 when a sound ends by itself, so the sound system is asked here. A
    // sound that still plays is left alone and not restarted.
    if (soundIsRunning) {
        soundIsRunning = zsound && zsound->IsSoundActive(soundHandle) ? 1 : 0;
        if (soundIsRunning) return;
    }
    if (!soundFX || !zsound) return;
    if (soundFX->GetCacheState() == zRES_CACHED_IN) {
        soundFX->TouchTimeStamp();
    } else {
        if (loadNow && zresMan)
            zresMan->CacheIn(soundFX, -1);
        else
            soundFX->CacheIn(loadNow ? -1.0f : 0.5f);
        // Not in memory (queued, or its data failed to load): a later frame tries again.
        if (soundFX->GetCacheState() != zRES_CACHED_IN) return;
    }
    zCSoundSystem::zTSound3DParams params;
    params.SetDefaults();
    params.obstruction = CalcObstruction();
    params.volume = CalcVolumeScale();
    params.radius = soundRadius;
    params.loopMode = soundMode == SOUND_MODE_LOOPING ? 1 : 0;
    params.coneAngle = soundConeAngle;
    params.ambient = soundIsAmbient3D;
    soundHandle = zsound->PlaySound3D(soundFX, this, 0, &params);
    soundIsRunning = 1;
}

void zCVobSound::StopSound() {
    if (!soundIsRunning) return;
    if (zsound) zsound->StopSound(soundHandle);
    soundHandle = 0;
    soundIsRunning = 0;
}

// Fades from obstructionStart to obstructionTarget while obstructionTimer runs down from 1000.
// With start 0, target 1 and 250 left the result is 1 + (0 - 1) * 250 * 0.001 = 0.75. The timer
// moves on by one frame per call, so this is no plain query.
float zCVobSound::CalcObstruction() {
    zCVob* cam = CameraVob();
    if (!soundHasObstruction || !cam) return 0;
    if (obstructionTimer > 0) {
        const float r =
            obstructionTarget + (obstructionStart - obstructionTarget) * obstructionTimer * 0.001f;
        obstructionTimer -= ztimer.GetFrameTimeF();
        return r;
    }
    obstructionTimer = 1000;
    int hit = 0;
    if (zCWorld* w = GetHomeWorld()) {
        const zVEC3 from = GetPositionWorld();
        hit = w->TraceRayNearestHit(from, cam->GetPositionWorld() - from, nullptr, zRAYFLAG_NO_VOBS);
    }
    // The old target becomes the new start, so the value runs on without a jump. The first trace
    // has no old target (-1) and starts at its own result.
    obstructionStart = obstructionTarget;
    obstructionTarget = hit ? 1.0f : 0.0f;
    if (obstructionStart == -1) obstructionStart = obstructionTarget;
    return obstructionStart;
}

// For an ellipsoid the half extents are averaged, weighted by how far the camera lies along each
// axis relative to the box. With half extents 1000, 500, 500, radius 1000 and volume 100, a camera
// straight along x gets 1000 / 1000 = 1, one along y 500 / 1000 = 0.5.
float zCVobSound::CalcVolumeScale() const {
    const float v = soundVolume * 0.01f;
    zCVob* cam = CameraVob();
    if (soundVolType == SOUND_VOLTYPE_SPHERE || !cam || soundRadius <= 0) return v;
    const zTBBox3D& box = GetBBox3DWorld();
    const zVEC3 d = cam->GetPositionWorld() - box.GetCenter();
    const zVEC3 h = (box.maxs - box.mins) * 0.5f;
    // A flat box would divide by zero in px, py or pz, and a camera exactly at the centre would
    // make s zero.
    if (h.x <= 0 || h.y <= 0 || h.z <= 0 || (d.x == 0 && d.y == 0 && d.z == 0)) return v;
    const float px = std::fabs(d.x / h.x), py = std::fabs(d.y / h.y), pz = std::fabs(d.z / h.z);
    const float s = px + py + pz;
    const float effRadius = (h.x * px + h.y * py + h.z * pz) / s;
    return v * effRadius / soundRadius;
}

// A once-only sound is not started here; that is left to the pending start, a trigger or the
// day-time variant.
void zCVobSound::DoSoundUpdate(float volumeFactor) {
    switch (soundMode) {
    case SOUND_MODE_LOOPING:
        if (!soundIsRunning) StartSound(0);
        break;
    case SOUND_MODE_RANDOM: {
        const float now = ztimer.GetTotalTimeF();
        if (now >= soundRandTimer) {
            StartSound(1);
            // The next time is set even when the last sound was still playing. With delay 5,
            // variation 2 and a random value of 0.5 the pause is (5 + 2 * 0.5) * 1000 = 6000 ms,
            // counted from this moment and not from the sound's end.
            soundRandTimer = now + (soundRandDelay + soundRandDelayVar * zRandF2()) * 1000.0f;
        }
        break;
    }
    default:
        break;
    }
    if (!soundIsRunning || !zsound) return;
    // A plain sphere at full factor has no value that depends on the camera, so the update goes
    // without parameters and the ray trace is spared.
    if (soundVolType == SOUND_VOLTYPE_SPHERE && !soundHasObstruction && volumeFactor >= 1) {
        zsound->UpdateSound3D(soundHandle, nullptr);
        return;
    }
    zCSoundSystem::zTSound3DParams params;
    if (zsound->GetSound3DProps(soundHandle, params)) {
        params.obstruction = CalcObstruction();
        params.radius = soundRadius;
        params.volume = CalcVolumeScale() * volumeFactor;
        zsound->UpdateSound3D(soundHandle, &params);
    } else {
        zsound->UpdateSound3D(soundHandle, nullptr);
    }
}

void zCVobSound::ProcessZoneList(const zCZoneList& zoneList, const zCZoneList& zoneDeactivateList, zCWorld*) {
    for (zCZone* z : zoneList) {
        auto* s = static_cast<zCVobSound*>(z);
        if (s->soundAllowedToRun) {
            if (s->soundStartPending) {
                // Cleared before the start, so a once-only sound begins on the first pass with the
                // camera inside and does not repeat on later ones.
                s->soundStartPending = 0;
                s->StartSound(1);
            }
            s->DoSoundUpdate(1.0f);
        } else {
            s->StopSound();
        }
    }
    for (zCZone* z : zoneDeactivateList)
        static_cast<zCVobSound*>(z)->StopSound();
}

void zCVobSound::OnTrigger(zCVob*, zCVob*) {
    soundAllowedToRun = 1;
    StartSound(1);
}

void zCVobSound::OnUntrigger(zCVob*, zCVob*) {
    // Without clearing the flag the next zone pass would start a looping sound again.
    soundAllowedToRun = 0;
    StopSound();
}

void zCVobSound::EndMovement() {
    zCZone::EndMovement();
    // The radius follows the box: 2000 x 1000 x 600 gives 1000. For a sphere SetSphereBox goes the
    // other way.
    if (soundVolType == SOUND_VOLTYPE_ELLIPSOID) {
        const zTBBox3D box = GetBBox3DLocal();
        const zVEC3 e = box.maxs - box.mins;
        soundRadius = std::max({e.x, e.y, e.z}) * 0.5f;
    }
}

void zCVobSound::ThisVobAddedToWorld(zCWorld* w) {
    zCZone::ThisVobAddedToWorld(w);
}

void zCVobSound::ThisVobRemovedFromWorld(zCWorld* w) {
    zCZone::ThisVobRemovedFromWorld(w);
    StopSound();
}

zSTRING zCVobSound::GetDebugDescString() {
    zSTRING s = zCZone::GetDebugDescString() + ", ";
    if (soundHasObstruction) s += zSTRING("obs: ") + zSTRING(static_cast<double>(obstructionTarget), 2);
    if (soundVolType == SOUND_VOLTYPE_ELLIPSOID)
        s += zSTRING(", ellRad: ") + zSTRING(static_cast<double>(CalcVolumeScale()), 2);
    return s;
}

void zCVobSound::Archive(zCArchiver& arc) {
    zCZone::Archive(arc);
    arc.WriteGroupBegin("Sound");
    arc.WriteFloat("sndVolume", soundVolume);
    arc.WriteEnum("sndMode", "LOOPING;ONCE;RANDOM", soundMode);
    arc.WriteFloat("sndRandDelay", soundRandDelay);
    arc.WriteFloat("sndRandDelayVar", soundRandDelayVar);
    arc.WriteBool("sndStartOn", soundStartOn);
    arc.WriteBool("sndAmbient3D", soundIsAmbient3D);
    arc.WriteBool("sndObstruction", soundHasObstruction);
    arc.WriteFloat("sndConeAngle", soundConeAngle);
    arc.WriteEnum("sndVolType", "SPHERE;ELLIPSOID", soundVolType);
    arc.WriteFloat("sndRadius", soundRadius);
    arc.WriteString("sndName", soundName);
    arc.WriteGroupEnd("Sound");
    if (arc.InSaveGame()) {
        arc.WriteBool("soundIsRunning", soundIsRunning);
        arc.WriteBool("soundAllowedToRun", soundAllowedToRun);
    }
}

void zCVobSound::Unarchive(zCArchiver& arc) {
    StopSound();
    zCZone::Unarchive(arc);
    arc.ReadFloat("sndVolume", soundVolume);
    arc.ReadEnum("sndMode", soundMode);
    // A mode or shape outside the choices plays as the first choice.
    if (soundMode < SOUND_MODE_LOOPING || soundMode > SOUND_MODE_RANDOM) soundMode = SOUND_MODE_LOOPING;
    arc.ReadFloat("sndRandDelay", soundRandDelay);
    arc.ReadFloat("sndRandDelayVar", soundRandDelayVar);
    int startOn = soundStartOn, ambient = soundIsAmbient3D, obstruction = soundHasObstruction;
    arc.ReadBool("sndStartOn", startOn);
    arc.ReadBool("sndAmbient3D", ambient);
    arc.ReadBool("sndObstruction", obstruction);
    soundStartOn = startOn ? 1 : 0;
    soundIsAmbient3D = ambient ? 1 : 0;
    soundHasObstruction = obstruction ? 1 : 0;
    arc.ReadFloat("sndConeAngle", soundConeAngle);
    int volType = soundVolType;
    arc.ReadEnum("sndVolType", volType);
    soundVolType = volType == SOUND_VOLTYPE_ELLIPSOID ? 1 : 0;
    arc.ReadFloat("sndRadius", soundRadius);
    arc.ReadString("sndName", soundName);
    if (soundVolType == SOUND_VOLTYPE_SPHERE) SetSphereBox();
    zCSoundFX* fx = LoadSound(soundName);
    if (soundFX) soundFX->Release();
    soundFX = fx;
    // A running sound is not resumed at once but marked pending, so it starts with the next zone
    // pass that has the camera inside. Outside save games sndStartOn decides both flags, and a
    // sound that is off waits for a trigger.
    if (arc.InSaveGame()) {
        int running = soundStartOn, allowed = 1;
        arc.ReadBool("soundIsRunning", running);
        arc.ReadBool("soundAllowedToRun", allowed);
        soundStartPending = running ? 1 : 0;
        soundAllowedToRun = allowed ? 1 : 0;
    } else {
        soundStartPending = soundStartOn;
        soundAllowedToRun = soundStartOn;
    }
}

// ---- day time ---------------------------------------------------------------------------

zCVobSoundDaytime::~zCVobSoundDaytime() {
    if (soundFX2) soundFX2->Release();
    soundFX2 = nullptr;
}

// Over midnight, 22 to 4 at 1 o'clock becomes 25 in 22 .. 28: frac = 3 / 6 = 0.5, inside. frac is
// also written for a time outside the window, so the return value has to be checked first.
int zCVobSoundDaytime::CalcTimeFrac(float start, float end, float time, float& frac) {
    if (start > end) {
        if (time < start) time += 24;
        end += 24;
    }
    if (end - start == 0) return 0;
    const float f = (time - start) / (end - start);
    frac = f;
    return f >= 0 && f <= 1 ? 1 : 0;
}

// soundFX is the effect in use and soundFX2 the spare, so going back to a section loaded before
// only swaps them. The sound is stopped first, as StartSound would otherwise leave the old effect
// playing.
void zCVobSoundDaytime::ActivateSection(int section) {
    StopSound();
    soundHandle = 0;
    activeSection = section;
    // The effect the section needs, by its own name (a sound that failed to load stays silent
    // instead of playing the other one).
    if (!soundFX2) soundFX2 = LoadSound(section == 1 ? soundName2 : soundName);
    std::swap(soundFX, soundFX2);
}

void zCVobSoundDaytime::DoSoundUpdate(float) {
    zCSkyControler* sky = zCSkyControler::s_activeSkyControler;
    if (!GetHomeWorld() || !sky) return;
    // The sky's time counts in days from noon: 0.75 gives 0.75 * 24 + 12 = 30, taken back to 6
    // o'clock.
    float hour = sky->GetTime() * 24 + 12;
    if (hour > 24) hour -= 24;
    float frac = 0;
    int section = 0;
    bool plays = false;
    if (CalcTimeFrac(soundStartTime, soundEndTime, hour, frac)) {
        plays = true;
    } else if (!soundName2.IsEmpty()) {
        section = 1;
        plays = CalcTimeFrac(soundEndTime, soundStartTime, hour, frac) != 0;
    }
    if (section != activeSection && !soundName2.IsEmpty()) ActivateSection(section);
    if (!plays) {
        StopSound();
        return;
    }
    // Ramps over the first and last tenth of the window: frac 0.05 and 0.95 both give 0.5. In a
    // window from 6 to 16 that is one hour at each end.
    const float fade = frac < 0.1f ? frac * 10 : (frac > 0.9f ? 1 - (frac - 0.9f) * 10 : 1.0f);
    // StartSound uses the unfaded volume, so the base update has to follow in the same frame to
    // bring the fade in.
    if (!soundIsRunning) StartSound(0);
    zCVobSound::DoSoundUpdate(fade);
}

zSTRING zCVobSoundDaytime::GetDebugDescString() {
    return zCVobSound::GetDebugDescString() + ", seg: " + zSTRING(activeSection);
}

void zCVobSoundDaytime::Archive(zCArchiver& arc) {
    zCVobSound::Archive(arc);
    arc.WriteGroupBegin("SoundDaytime");
    arc.WriteFloat("sndStartTime", soundStartTime);
    arc.WriteFloat("sndEndTime", soundEndTime);
    arc.WriteString("sndName2", soundName2);
    arc.WriteGroupEnd("SoundDaytime");
}

void zCVobSoundDaytime::Unarchive(zCArchiver& arc) {
    zCVobSound::Unarchive(arc);
    arc.ReadFloat("sndStartTime", soundStartTime);
    arc.ReadFloat("sndEndTime", soundEndTime);
    arc.ReadString("sndName2", soundName2);
    // The base has just loaded the first sound into soundFX. Section 0 and an empty spare match
    // that; ActivateSection loads the second sound when it is needed.
    if (soundFX2) soundFX2->Release();
    soundFX2 = nullptr;
    activeSection = 0;
    // Hours are held in 0 .. 24, because CalcTimeFrac adds one day at most: a stored 30 becomes
    // 24.
    soundStartTime = zZoneClamp01(soundStartTime / 24.0f) * 24.0f;
    soundEndTime = zZoneClamp01(soundEndTime / 24.0f) * 24.0f;
}

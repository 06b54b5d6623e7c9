// Playing, updating and stopping sounds: 2D, 3D and ambient plays, their updates by handle, the
// listener and the per-frame update.
#include "engine/sound/zSndMSS.h"

#include "engine/base/zError.h"
#include "engine/base/zExceptionHandler.h"
#include "engine/base/zTimer.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include <cmath>

using namespace soundlib;

namespace {

zCSndFX_MSS* AsMSS(zCSoundFX* sfx) {
    // The cast is valid for this class and those derived from it; null and other effect classes
    // both give null.
    if (!sfx || !zCObject::CheckInheritance(&zCSndFX_MSS::classDef, sfx->_GetClassDef())) return nullptr;
    return static_cast<zCSndFX_MSS*>(sfx);
}

int SlotBits(int slot) {
    // Slot 0 means no slot: Play2D and the ambient play replace an earlier sound for other values
    // only.
    return slot & 7; // slot 8 is kept as 0
}

float CutVolume(float v) {
    // -1 stands for full volume and values above 1 are cut: 1.5 becomes 1, 0.4 stays.
    if (v == -1.0f) return 1.0f;
    return v > 1.0f ? 1.0f : v;
}

// The wave data of a frame for the library (copied there), under the pool's lock.
template <class F> int WithWave(zCSndFrame* frame, F&& f) {
    zCCriticalSectionLock guard(zCWavePool::GetPool().GetLock());
    zCWaveData* w = frame ? frame->wave : nullptr;
    // A wave without data counts as a refusal by the library, so callers have one failure to
    // handle.
    if (!w || !w->data) return 0;
    return f(static_cast<const void*>(w->data), static_cast<std::size_t>(w->size));
}

// The frame's wave set on a 2D or 3D sample; false, with the library's reason in the log, when
// the sample cannot take it (a wave of a format the library does not decode plays nothing).
void WaveDoesNotPlay(zCSndFrame* frame) {
    zerr.Warning("C: SND: the wave " + (frame && frame->wave ? frame->wave->GetName() : zSTRING()) +
                 " does not play: " + AIL_last_error());
}
bool SetWave2D(HSAMPLE s, zCSndFrame* frame) {
    if (WithWave(frame, [s](const void* data, std::size_t bytes) { return AIL_set_sample_file(s, data, bytes, 0); }))
        return true;
    WaveDoesNotPlay(frame);
    return false;
}
bool SetWave3D(H3DPOBJECT s, zCSndFrame* frame) {
    if (WithWave(frame, [s](const void* data, std::size_t bytes) { return AIL_set_3D_sample_file(s, data, bytes); }))
        return true;
    WaveDoesNotPlay(frame);
    return false;
}

int WaveRateOf(zCSndFrame* frame) {
    // Takes the pool's lock itself because plays and updates call it without holding it.
    zCCriticalSectionLock guard(zCWavePool::GetPool().GetLock());
    return frame && frame->wave && frame->wave->info ? static_cast<int>(frame->wave->info->rate) : 0;
}

// Everything a play does before it knows its kind: the frame chosen, the effect cached in, the
// wave checked, a record taken. Null when nothing can be played.
zCActiveSnd* BeginPlay(zCSndFX_MSS* fx, int for3D, zCSndFrame*& frame) {
    // The order matters: the frame is chosen before GetActFrame reads the choice, and the effect
    // is cached in before SetDefaultProperties needs the wave's rate.
    fx->ChooseVariance();
    // Marks the effect before it is loaded; CheckCanBeCachedOut removes the mark when none of its
    // waves is in the pool's list any more.
    fx->SetInUse(1);
    fx->CacheInNow();
    frame = fx->GetActFrame();
    // an effect without channels, or past its last channel or frame, plays nothing
    if (!frame) return nullptr;
    frame->SetDefaultProperties();
    {
        zCCriticalSectionLock guard(zCWavePool::GetPool().GetLock());
        // Loading may have failed, or the format may not suit a 2D or 3D sample; this is found out
        // before a record is taken, so nothing has to be given back.
        if (!frame->wave || !frame->wave->CheckForCorrectFormat(for3D)) return nullptr;
    }
    zCActiveSnd* snd = zCActiveSnd::AllocNextFreeSnd();
    if (!snd) return nullptr;
    snd->handle = zCActiveSnd::GetNextFreeHandle();
    // The effect itself is not entered or referenced yet; the plays do that once they can no
    // longer fail.
    snd->sourceFrm = frame;
    return snd;
}

// The start of a play at a vob: an effect of the sound-effect class (else the assertion of that
// play), its log line, and what every play does.
zCActiveSnd* BeginPlayAt(zCSoundFX* sfx, zCVob* vob, const char* badEffect, const char* logPrefix, int for3D,
                         zCSndFX_MSS*& fx, zCSndFrame*& frame) {
    fx = AsMSS(sfx);
    if (!fx) {
        ASSERT_FAIL("sndFX", __FILE__, __LINE__, badEffect);
        return nullptr;
    }
    if (zerr.filter_level >= 10)
        zERR_MESSAGE(10, 0,
                     logPrefix + fx->GetObjectName() + " for vob: " + (vob ? vob->GetVobName() : zSTRING()));
    return BeginPlay(fx, for3D, frame);
}

// A record taken for a play that did not start goes back to the pool.
zTSoundHandle GiveBack(zCActiveSnd* snd, zTSoundHandle result) {
    snd->Release();
    return result;
}

// An update of a 2D sound that lost its sample gets one with its wave, the reverb filter put on
// it when asked; false (with the warning) when none can be had. fresh tells it was new.
bool Update2DSample(zCActiveSnd* snd, HPROVIDER filter, bool withFilter, const char* warning, bool& fresh) {
    fresh = false;
    if (snd->sample) return true;
    if (!snd->RequestChannel()) return false;
    if (!snd->sample) {
        zerr.Warning(warning);
        return false;
    }
    HSAMPLE s = snd->sample;
    AIL_init_sample(s);
    if (!SetWave2D(s, snd->sourceFrm)) {
        // The handle is given up and the pointer cleared, so the next update asks for a sample
        // again instead of using one without a wave.
        AIL_release_sample_handle(s);
        snd->sample = nullptr;
        snd->active = 0;
        return false;
    }
    if (withFilter) AIL_set_sample_processor(s, 1, filter);
    snd->silentTime = 0;
    fresh = true;
    return true;
}

// A sound that was not playing plays again: from the start on a new sample, else on from where
// it stopped.
template <class H> void PlayOn(zCActiveSnd* snd, H sample, bool fresh, void (*start)(H), void (*resume)(H)) {
    // A playing sound is left alone, so frequent updates do not restart it. The updates stop a
    // silent sound but keep its sample, which makes resuming possible.
    if (snd->active) return;
    snd->active = 1;
    snd->silentTime = 0;
    if (fresh)
        start(sample);
    else
        resume(sample);
}

// An update's radius, volume and loop mode; without a given obstruction it is measured again.
void TakeUpdateParams(zCActiveSnd* snd, const zCSoundSystem::zTSound3DParams* params, float defaultRadius) {
    if (params) {
        // A radius of -1 asks for the default, the same rule as when the play starts.
        snd->radius = params->radius == -1.0f ? defaultRadius : params->radius;
        snd->paramVolume = CutVolume(params->volume);
        snd->loopType = params->loopMode;
        // An obstruction of 0 or less counts as not given.
        if (!(params->obstruction > 0)) snd->AutoCalcObstruction(0);
    } else {
        snd->AutoCalcObstruction(0);
    }
}

} // namespace

// ---- placement --------------------------------------------------------------------------------

float zCSndSys_MSS::NearDistance(zCActiveSnd* snd) {
    const float d = snd->GetListenerDistance();
    // A negative listener distance is taken as 0 before the near distance is worked out.
    return snd->GetNearDistance(d < 0 ? 0 : d);
}

void zCSndSys_MSS::SetSamplePlacement(zCActiveSnd* snd) {
    zCVob* vob = snd->sourceVob;
    // A sound that was too quiet at its start has no sample yet and is placed when an update gives
    // it one.
    if (!vob || !snd->sample3D) return;
    if (vob == s_listener) {
        // The listener's own sounds get a fixed place just above the origin, facing forward, and
        // skip the matrix below.
        AIL_set_3D_position(snd->sample3D, 0, 10, 0);
        AIL_set_3D_orientation(snd->sample3D, 0, 0, 1, 0, 1, 0);
        return;
    }
    // The library gets positions as seen from the listener, so the vob's matrix is taken into
    // listener space. s_listenerInv must be current; SetListener and DoSoundUpdate renew it.
    const zMAT4 m = s_listenerInv * vob->GetTrafoObjToWorld();
    const zVEC3 p = m.GetTranslation(), at = m.GetAtVector(), up = m.GetUpVector();
    AIL_set_3D_position(snd->sample3D, p.x, p.y, p.z);
    AIL_set_3D_orientation(snd->sample3D, at.x, at.y, at.z, up.x, up.y, up.z);
}

// ---- 2D ---------------------------------------------------------------------------------------

zTSoundHandle zCSndSys_MSS::PlaySound(zCSoundFX* sfx, int slot) {
    // With own set, Play2D takes the frame's values and does not read the last three arguments.
    return Play2D(sfx, slot, true, -1, -1.0f, -2.0f);
}

zTSoundHandle zCSndSys_MSS::PlaySound(zCSoundFX* sfx, int slot, int freq, float vol, float panArg) {
    return Play2D(sfx, slot, false, freq, vol, panArg);
}

zTSoundHandle zCSndSys_MSS::Play2D(zCSoundFX* sfx, int slot, bool own, int freq, float vol, float panArg) {
    zCSndFX_MSS* fx = AsMSS(sfx);
    if (!fx) return 0;
    zCSndFrame* frame = nullptr;
    zCActiveSnd* snd = BeginPlay(fx, 0, frame);
    if (!snd) return 0;
    int frequency, volume, pan;
    if (own) {
        // The effect's own play varies the pitch; a play with given values uses the plain rate.
        frequency = frame->CalcPitchVariance();
        volume = frame->actVolume;
        pan = frame->pan;
    } else {
        // -1, -1 and -2 mean the wave's rate, the script's volume and the middle. Otherwise a
        // volume of 0.5 gives 63, and a pan of -1 to 1 gives 0 to 127.
        frequency = freq == -1 ? WaveRateOf(frame) : freq;
        volume = vol == -1.0f ? frame->script.volume : static_cast<int>(vol * 127.0f);
        pan = panArg == -2.0f ? 64 : static_cast<int>((panArg + 1.0f) / 2.0f * 127.0f);
    }
    // Volume and pan are stored in one byte, where a value such as 300 would wrap to 44, so both
    // are cut to 0 to 127 first.
    volume = volume < 0 ? 0 : (volume > 127 ? 127 : volume);
    pan = pan < 0 ? 0 : (pan > 127 ? 127 : pan);
    snd->frequency = static_cast<std::uint32_t>(frequency < 0 ? 0 : frequency);
    snd->volume = static_cast<std::uint8_t>(volume);
    snd->pan = static_cast<std::uint8_t>(pan);
    snd->looping = frame->script.loop ? 1 : 0;
    snd->is3D = 0;
    snd->slot = static_cast<std::uint8_t>(SlotBits(slot));
    snd->reverbLevel = (reverbEnabled ? frame->script.reverbLevel : 0.0f) * 0.5f * s_reverbWeight;
    // Within a slot a new sound replaces the one before it. Sounds with a vob are not touched, and
    // this happens before a channel is requested, so the old sound's channel can be free by then.
    if (snd->slot != 0)
        for (zCActiveSnd* other : zCActiveSnd::activeSndList)
            if (!other->sourceVob && other->slot == snd->slot) {
                zCActiveSnd::RemoveSound(other);
                // Leaves the loop right after the removal, so it does not go on over a list that
                // has just changed.
                break;
            }
    if (!snd->RequestChannel()) return GiveBack(snd, -1);
    if (!snd->sample) {
        zerr.Warning("C: could not allocate sample");
        return GiveBack(snd, -1);
    }
    HSAMPLE s = snd->sample;
    // Puts the sample back to the library's defaults, so it must come before the settings below.
    AIL_init_sample(s);
    if (s_roomType != 0) {
        AIL_set_sample_processor(s, 1, s_reverbFilter);
        AIL_set_filter_sample_preference(s, "Reverb EAX Environment", float(s_roomType));
        AIL_set_filter_sample_preference(s, "Reverb Mix", snd->reverbLevel);
    }
    if (!SetWave2D(s, frame)) return GiveBack(snd, 0);
    AIL_set_sample_playback_rate(s, static_cast<int>(snd->frequency));
    AIL_set_sample_volume_pan(s, float(snd->volume) / 127.0f, float(snd->pan) / 127.0f);
    AIL_set_sample_loop_block(s, frame->script.loopStartOffset, frame->script.loopEndOffset);
    // A loop count of 0 repeats without end in the library; 1 plays once.
    AIL_set_sample_loop_count(s, snd->looping ? 0 : 1);
    AIL_start_sample(s);
    snd->active = 1;
    zCActiveSnd::AddSound(snd);
    zCActiveSnd::Trace(snd, true);
    // The sound holds its own reference to the effect, taken after the last point of failure, so a
    // play given back has none to undo.
    fx->AddRef();
    snd->sourceSnd = fx;
    return static_cast<zTSoundHandle>(snd->handle);
}

// ---- 3D ---------------------------------------------------------------------------------------

zTSoundHandle zCSndSys_MSS::PlaySound3D(const zSTRING& name, zCVob* vob, int slot, zTSound3DParams* params) {
    if (name.IsEmpty()) return 0;
    zCSoundFX* sfx = LoadSoundFX(name);
    if (!sfx) return 0;
    zTSoundHandle h = 0;
    if (AsMSS(sfx)) h = PlaySound3D(sfx, vob, slot, params);
    // Gives up the reference from LoadSoundFX. A sound that started has its own, and if none
    // started the effect is not held by this call.
    sfx->Release();
    return h;
}

zTSoundHandle zCSndSys_MSS::PlaySound3D(zCSoundFX* sfx, zCVob* vob, int slot, zTSound3DParams* params) {
    if (!sfx) return 0;
    // Ambient sounds run on 2D samples and take their own path, here and in UpdateSound3D.
    if (params && params->ambient) return PlaySound3DAmbient(sfx, vob, slot, params);
    zCSndFX_MSS* fx = nullptr;
    zCSndFrame* frame = nullptr;
    zCActiveSnd* snd =
        BeginPlayAt(sfx, vob, "C: PlaySound3D: Bad SFX Ptr!", "C: SND: PlaySound3D: ", 1, fx, frame);
    if (!snd) return 0;
    float cone = 360.0f;
    snd->reverbLevel = reverbEnabled ? frame->script.reverbLevel : 0.0f;
    bool autoObstruction = true;
    int loopMode = 0;
    if (params) {
        snd->obstruction = params->obstruction * 0.7f;
        // A given obstruction above 0 replaces the measurement that is otherwise made below.
        if (snd->obstruction > 0) autoObstruction = false;
        snd->reverbLevel = reverbEnabled ? params->reverbLevel : 0.0f;
        // A cone angle of 0 means no cone, that is, sound in all directions.
        cone = params->coneAngle == 0 ? 360.0f : params->coneAngle;
        snd->paramVolume = CutVolume(params->volume);
        // Must come before CalcPitchVariance below, which spreads around the frequency that this
        // sets.
        frame->CalcPitchOffset(params->pitchOffset);
        snd->pitchOffset = frame->script.pitchOffset;
        loopMode = params->loopMode;
    }
    snd->loopType = loopMode;
    snd->frequency = static_cast<std::uint32_t>(frame->CalcPitchVariance());
    snd->radius = params && params->radius != -1.0f ? params->radius : GetSound3DDefaultRadius();
    if (vob) vob->AddRef();
    snd->sourceVob = vob;
    snd->is3D = 1;
    snd->slot = static_cast<std::uint8_t>(SlotBits(slot));
    // Position and time are the starting point for the velocity that the first UpdateSound3D works
    // out.
    snd->lastPos = vob ? vob->GetPositionWorld() : zVEC3(0, 0, 0);
    snd->lastTime = ztimer.GetTotalTimeF();
    // Loop mode 1 forces looping, 0 follows the script, and other values play once.
    snd->looping = loopMode == 1 || (loopMode == 0 && frame->script.loop) ? 1 : 0;
    if (autoObstruction) snd->AutoCalcObstruction(1);
    snd->CalcListenerVolume();
    // Tests whether the volume reaches at least one step of 127: 0.005 gives 0 and takes no
    // sample, 0.01 gives 1. A silent sound is still listed and gets a handle, so UpdateSound3D can
    // start it once it can be heard.
    if (static_cast<int>(snd->GetVolume() * snd->GetVolumeFactor() * 127.0f) > 0) {
        // No channel or sample gives -1, while a wave that cannot be set gives 0, so callers can
        // tell the two apart.
        if (!snd->RequestChannel()) return GiveBack(snd, -1);
        if (!snd->sample3D) {
            zerr.Warning("C: could not allocate sample");
            return GiveBack(snd, -1);
        }
        H3DPOBJECT s = snd->sample3D;
        if (!SetWave3D(s, frame)) return GiveBack(snd, 0);
        AIL_set_3D_sample_playback_rate(s, static_cast<int>(snd->frequency));
        AIL_set_3D_sample_volume(s, float(snd->volume) / 127.0f);
        AIL_set_3D_sample_distances(s, RANGE_SCALE * snd->radius, RANGE_SCALE * NearDistance(snd));
        AIL_set_3D_sample_effects_level(s, s_reverbWeight == 0 ? 0.0f : s_reverbWeight * snd->reverbLevel);
        AIL_set_3D_sample_obstruction(s, snd->obstruction * 0.7f);
        AIL_set_3D_sample_occlusion(s, s_globalOcclusion);
        // The outer angle is the rest of the circle, with volume 0 outside it: a cone of 90 gives
        // 90 and 270, a full one 360 and 0.
        AIL_set_3D_sample_cone(s, cone, 360.0f - cone, 0);
        AIL_set_3D_sample_loop_block(s, frame->script.loopStartOffset, frame->script.loopEndOffset);
        AIL_set_3D_sample_loop_count(s, snd->looping ? 0 : 1);
        // Placed before the start, so the sound is not first heard from somewhere else.
        SetSamplePlacement(snd);
        AIL_start_3D_sample(s);
        snd->active = 1;
    }
    zCActiveSnd::AddSound(snd);
    zCActiveSnd::Trace(snd, true);
    fx->AddRef();
    snd->sourceSnd = fx;
    return static_cast<zTSoundHandle>(snd->handle);
}

zTSoundHandle zCSndSys_MSS::PlaySound3DAmbient(zCSoundFX* sfx, zCVob* vob, int slot,
                                               zTSound3DParams* params) {
    zCSndFX_MSS* fx = nullptr;
    zCSndFrame* frame = nullptr;
    zCActiveSnd* snd =
        BeginPlayAt(sfx, vob, "C: PlaySound3DAmbient: Bad SFX Ptr!", "C: PlaySound3DAmbient: ", 0, fx, frame);
    if (!snd) return 0;
    snd->reverbLevel = reverbEnabled ? frame->script.reverbLevel : 0.0f;
    bool autoObstruction = true;
    int loopMode = 0;
    if (params) {
        frame->CalcPitchOffset(params->pitchOffset);
        snd->pitchOffset = frame->script.pitchOffset;
        snd->obstruction = params->obstruction * 0.7f;
        if (snd->obstruction > 0) autoObstruction = false;
        snd->reverbLevel = params->reverbLevel;
        snd->paramVolume = CutVolume(params->volume);
        loopMode = params->loopMode;
    }
    snd->loopType = loopMode;
    snd->slot = static_cast<std::uint8_t>(SlotBits(slot));
    // One sound per vob and slot: the old one goes before the new one asks for a channel.
    if (snd->slot != 0) zCActiveSnd::RemoveSoundByVobSlot(vob, snd->slot);
    // The pan stays in the middle, so an ambient sound changes with its vob in volume, not in
    // direction.
    snd->pan = 64;
    snd->frequency = static_cast<std::uint32_t>(frame->CalcPitchVariance());
    snd->radius = params && params->radius != -1.0f ? params->radius : GetSound3DDefaultRadius();
    if (vob) vob->AddRef();
    snd->sourceVob = vob;
    // Sends later calls of UpdateSound3D to UpdateSoundPropsAmbient, since this sound has a 2D
    // sample.
    snd->ambient = 1;
    snd->looping = loopMode == 1 || (loopMode == 0 && frame->script.loop) ? 1 : 0;
    snd->reverbLevel *= 0.5f * s_reverbWeight;
    if (autoObstruction) snd->AutoCalcObstruction(1);
    // A volume of 0 takes no sample, but the sound is listed below and later updates can start it.
    if (snd->CalcListenerVolume() != 0) {
        if (!snd->RequestChannel()) return GiveBack(snd, -1);
        if (!snd->sample) {
            zerr.Warning("C: could not allocate sample");
            return GiveBack(snd, -1);
        }
        HSAMPLE s = snd->sample;
        AIL_init_sample(s);
        if (!SetWave2D(s, frame)) return GiveBack(snd, 0);
        AIL_set_sample_playback_rate(s, static_cast<int>(snd->frequency));
        // A 2D sample has no obstruction setting here, so it is taken off the volume: 100 with an
        // obstruction of 0.35 plays as 65 of 127.
        AIL_set_sample_volume_pan(s, (1.0f - snd->obstruction) * float(snd->volume) / 127.0f,
                                  float(snd->pan) / 127.0f);
        AIL_set_sample_processor(s, 1, s_reverbFilter);
        AIL_set_filter_sample_preference(s, "Reverb EAX Environment", float(s_roomType));
        AIL_set_filter_sample_preference(s, "Reverb Mix", s_roomType == 0 ? 0.0f : snd->reverbLevel);
        // Occlusion closes the lowpass filter: 0 gives 20000, 0.5 gives 10100 and 1 gives 200.
        AIL_set_filter_sample_preference(s, "Lowpass Cutoff", 20000.0f - s_globalOcclusion * 19800.0f);
        AIL_set_sample_loop_block(s, frame->script.loopStartOffset, frame->script.loopEndOffset);
        AIL_set_sample_loop_count(s, snd->looping ? 0 : 1);
        AIL_start_sample(s);
        snd->active = 1;
    }
    fx->AddRef();
    snd->sourceSnd = fx;
    zCActiveSnd::AddSound(snd);
    zCActiveSnd::Trace(snd, true);
    return static_cast<zTSoundHandle>(snd->handle);
}

// ---- updates ----------------------------------------------------------------------------------

int zCSndSys_MSS::UpdateSound3D(const zTSoundHandle& handle, zTSound3DParams* params) {
    if (handle == -1) return 0;
    zCActiveSnd* snd = zCActiveSnd::GetHandleSound(static_cast<std::uint32_t>(handle));
    if (!snd || !s_listener || !s_listener->GetHomeWorld()) return 0;
    if (snd->HasBeenUpdatedThisFrame()) return 0;
    zCSoundFX* fx = snd->sourceSnd;
    // Asks for the effect on every update, so one that was cached out is loaded again while its
    // sound lives.
    if (fx) fx->CacheIn(0.5f);
    // Stamped before the exits below, so further calls in this frame end at the check above even
    // while the effect is loading.
    snd->updateFrame = static_cast<int>(s_listener->GetHomeWorld()->masterFrameCtr);
    if (fx && fx->GetCacheState() != zRES_CACHED_IN) return 1;
    if (!snd->sourceVob) return 0;
    if (snd->ambient) {
        UpdateSoundPropsAmbient(snd, params);
        return 1;
    }
    zCSndFrame* frame = snd->sourceFrm;
    TakeUpdateParams(snd, params, GetSound3DDefaultRadius());
    // Too quiet to hear: the sample is stopped but kept, and PlayOn resumes it when the volume
    // returns.
    if (static_cast<int>(snd->GetVolume() * snd->GetVolumeFactor() * 127.0f) < 1) {
        if (snd->active) {
            snd->active = 0;
            AIL_stop_3D_sample(snd->sample3D);
        }
        return 1;
    }
    bool fresh = false;
    if (!snd->sample3D) {
        if (!snd->RequestChannel()) return 0;
        if (!snd->sample3D) {
            zerr.Warning("C: could not allocate sample");
            return 0;
        }
        H3DPOBJECT s = snd->sample3D;
        if (!SetWave3D(s, frame)) {
            // Clearing the pointer along with the handle lets the next update try again with a new
            // sample.
            AIL_release_3D_sample_handle(s);
            snd->sample3D = nullptr;
            snd->active = 0;
            return 0;
        }
        snd->silentTime = 0;
        fresh = true;
    }
    H3DPOBJECT s = snd->sample3D;
    if (params) {
        const float cone = params->coneAngle == 0 ? 360.0f : params->coneAngle;
        AIL_set_3D_sample_cone(s, cone, 360.0f - cone, 0);
        AIL_set_3D_sample_obstruction(s, params->obstruction * 0.7f);
        snd->reverbLevel = reverbEnabled ? params->reverbLevel : 0.0f;
    }
    snd->CalcListenerVolume();
    AIL_set_3D_sample_occlusion(s, s_globalOcclusion);
    AIL_set_3D_sample_playback_rate(s, static_cast<int>(snd->frequency));
    AIL_set_3D_sample_distances(s, RANGE_SCALE * snd->radius, RANGE_SCALE * NearDistance(snd));
    AIL_set_3D_sample_volume(s, float(snd->volume) / 127.0f);
    AIL_set_3D_sample_effects_level(s, s_reverbWeight == 0 ? 0.0f : s_reverbWeight * snd->reverbLevel);
    if (frame) AIL_set_3D_sample_loop_block(s, frame->script.loopStartOffset, frame->script.loopEndOffset);
    // Worked out again on each update, so a changed loop mode or script setting takes effect while
    // the sound plays.
    snd->looping = snd->loopType == 1 || (snd->loopType == 0 && frame && frame->script.loop) ? 1 : 0;
    AIL_set_3D_sample_loop_count(s, snd->looping ? 0 : 1);
    SetSamplePlacement(snd);
    const zVEC3 pos = snd->sourceVob->GetPositionWorld();
    const float now = ztimer.GetTotalTimeF();
    const float t = now - snd->lastTime;
    // The way moved since the last update over 100 times the time passed: 50 units in a time of 20
    // give 0.025. With no time passed the velocity is zero, which avoids a division by zero.
    const zVEC3 vel = t > 0 ? (pos - snd->lastPos) / (t * 100.0f) : zVEC3(0, 0, 0);
    AIL_set_3D_velocity_vector(s, vel.x, vel.y, vel.z);
    snd->lastPos = pos;
    snd->lastTime = now;
    // Comes last, so a new sample has its volume, place and velocity before it is heard.
    PlayOn<H3DPOBJECT>(snd, s, fresh, &AIL_start_3D_sample, &AIL_resume_3D_sample);
    return 1;
}

void zCSndSys_MSS::UpdateSoundPropsAmbient(zCActiveSnd* snd, zTSound3DParams* params) {
    zCSndFrame* frame = snd->sourceFrm;
    TakeUpdateParams(snd, params, GetSound3DDefaultRadius());
    // Stops the sample without giving it up, so the sound can go on from the same point.
    if (snd->CalcListenerVolume() == 0) {
        if (snd->active) {
            snd->active = 0;
            AIL_stop_sample(snd->sample);
        }
        return;
    }
    bool fresh = false;
    // Without a sample nothing below can be set; the record stays, and a later update tries again.
    if (!Update2DSample(snd, s_reverbFilter, true, "C: could not allocate sample", fresh)) return;
    HSAMPLE s = snd->sample;
    if (params) {
        snd->obstruction = params->obstruction * 0.7f;
        snd->reverbLevel = reverbEnabled ? params->reverbLevel : 0.0f;
    }
    AIL_set_sample_playback_rate(s, static_cast<int>(snd->frequency));
    // the volume holds its factors already, as in the play
    AIL_set_sample_volume_pan(s, (1.0f - snd->obstruction) * float(snd->volume) / 127.0f,
                              float(snd->pan) / 127.0f);
    if (frame) AIL_set_sample_loop_block(s, frame->script.loopStartOffset, frame->script.loopEndOffset);
    snd->looping = snd->loopType == 1 || (snd->loopType == 0 && frame && frame->script.loop) ? 1 : 0;
    AIL_set_sample_loop_count(s, snd->looping ? 0 : 1);
    if (reverbEnabled) {
        AIL_set_filter_sample_preference(s, "Reverb EAX Environment", float(s_roomType));
        AIL_set_filter_sample_preference(s, "Reverb Mix", s_roomType == 0 ? 0.0f : snd->reverbLevel);
    }
    AIL_set_filter_sample_preference(s, "Lowpass Cutoff", 20000.0f - s_globalOcclusion * 19800.0f);
    PlayOn<HSAMPLE>(snd, s, fresh, &AIL_start_sample, &AIL_resume_sample);
}

void zCSndSys_MSS::UpdateSoundProps(const zTSoundHandle& handle, int freq, float vol, float panArg) {
    zCActiveSnd* snd = zCActiveSnd::GetHandleSound(static_cast<std::uint32_t>(handle));
    if (!snd) return;
    // A 3D sound has its handle in sample3D, while the code below works on the 2D sample.
    if (snd->is3D) {
        zerr.Warning(
            "C: shit happens: a sound which should be an ambient sound is suddenly 3d, what the heck!!|!");
        return;
    }
    zCSndFrame* frame = snd->sourceFrm;
    snd->pan =
        static_cast<std::uint8_t>(panArg == -2.0f ? 64 : static_cast<int>((panArg + 1.0f) / 2.0f * 127.0f));
    // -1 returns to the script's volume, or to full volume if there is no frame.
    int volume = vol == -1.0f ? (frame ? frame->script.volume : 127) : static_cast<int>(vol * 127.0f);
    volume = volume < 0 ? 0 : (volume > 127 ? 127 : volume);
    snd->volume = static_cast<std::uint8_t>(volume);
    snd->frequency = static_cast<std::uint32_t>(freq == -1 ? WaveRateOf(frame) : freq);
    // A volume of 0 pauses the sound, and the new values stay in the record for the call that
    // brings it back.
    if (snd->volume == 0) {
        if (snd->active) {
            snd->active = 0;
            AIL_stop_sample(snd->sample);
        }
        return;
    }
    bool fresh = false;
    // The reverb filter is put on a new sample only when a room type is set.
    if (!Update2DSample(snd, s_reverbFilter, s_roomType != 0, "C: could not allocate sample for 2d sound",
                        fresh))
        return;
    HSAMPLE s = snd->sample;
    AIL_set_sample_playback_rate(s, static_cast<int>(snd->frequency));
    AIL_set_sample_volume_pan(s, float(snd->volume) / 127.0f, float(snd->pan) / 127.0f);
    if (s_roomType != 0 && reverbEnabled) {
        AIL_set_filter_sample_preference(s, "Reverb EAX Environment", float(s_roomType));
        AIL_set_filter_sample_preference(s, "Reverb Mix", snd->reverbLevel);
    }
    if (frame) AIL_set_sample_loop_block(s, frame->script.loopStartOffset, frame->script.loopEndOffset);
    AIL_set_sample_loop_count(s, snd->looping ? 0 : 1);
    PlayOn<HSAMPLE>(snd, s, fresh, &AIL_start_sample, &AIL_resume_sample);
}

// ---- queries and stops ------------------------------------------------------------------------

int zCSndSys_MSS::GetSound3DProps(const zTSoundHandle& handle, zTSound3DParams& params) {
    zCActiveSnd* snd = zCActiveSnd::GetHandleSound(static_cast<std::uint32_t>(handle));
    if (!snd) {
        params.SetDefaults();
        return 0;
    }
    // Undoes the factor that the play put on: a stored 0.35 is reported as 0.5.
    params.obstruction = snd->obstruction / 0.7f;
    params.volume = snd->paramVolume;
    params.radius = snd->radius;
    params.loopMode = snd->loopType;
    // The cone is known to the 3D sample alone, so without one the caller's coneAngle is left
    // unchanged.
    if (snd->is3D && snd->sample3D) {
        float inner = 360, outer = 360;
        int outerVolume = 0;
        AIL_3D_sample_cone(snd->sample3D, &inner, &outer, &outerVolume);
        params.coneAngle = inner;
    }
    params.reverbLevel = reverbEnabled ? snd->reverbLevel : 0.0f;
    params.ambient = snd->ambient;
    params.pitchOffset = snd->pitchOffset;
    return 1;
}

// Reverses the scaling of UpdateSoundProps and reports defaults by their special values, so the
// results can be passed back to it.
void zCSndSys_MSS::GetSoundProps(const zTSoundHandle& handle, int& frequency, float& volume, float& pan) {
    zCActiveSnd* snd = zCActiveSnd::GetHandleSound(static_cast<std::uint32_t>(handle));
    if (!snd) {
        zerr.Warning("C: zSndMSS.cpp(zCSndSys_MSS::GetSoundProps): Handle not used!");
        volume = 0;
        frequency = -1;
        pan = -2.0f;
        return;
    }
    zCSndFrame* frame = snd->sourceFrm;
    volume = frame && snd->volume == frame->script.volume ? -1.0f : float(snd->volume) / 127.0f;
    // 64 is reported as -2; otherwise 0 gives -1 and 127 gives 1.
    pan = snd->pan == 64 ? -2.0f : float(snd->pan) / 127.0f * 2.0f - 1.0f;
    const int rate = WaveRateOf(frame);
    frequency = static_cast<int>(snd->frequency) == rate ? -1 : static_cast<int>(snd->frequency);
}

float zCSndSys_MSS::GetActiveVolume(const zTSoundHandle& handle) {
    zCActiveSnd* snd = zCActiveSnd::GetHandleSound(static_cast<std::uint32_t>(handle));
    // -1 marks an unknown handle, apart from 0, which is a silent sound.
    return snd ? snd->GetVolume() * snd->GetVolumeFactor() : -1.0f;
}

int zCSndSys_MSS::IsSoundActive(const zTSoundHandle& handle) {
    return zCActiveSnd::GetHandleActive(static_cast<std::uint32_t>(handle));
}

void zCSndSys_MSS::StopSound(const zTSoundHandle& handle) {
    // A handle without a sound is ignored, so stopping a sound twice does no harm.
    if (zCActiveSnd* snd = zCActiveSnd::GetHandleSound(static_cast<std::uint32_t>(handle)))
        zCActiveSnd::RemoveSound(snd);
}

void zCSndSys_MSS::StopAllSounds() {
    // Goes backwards, so a removal does not shift entries still to be visited.
    for (int i = zCActiveSnd::activeSndList.GetNum() - 1; i >= 0; --i) {
        // One removal may shorten the list by more than one entry, so the index is checked again.
        if (i >= zCActiveSnd::activeSndList.GetNum()) continue;
        zCActiveSnd* snd = zCActiveSnd::activeSndList[i];
        // Sounds whose effect is fixed are left in the list.
        if (!snd->sourceSnd || !snd->sourceSnd->GetIsFixed()) zCActiveSnd::RemoveSound(snd);
    }
    zsndHandleMan.DisposeAllSamples();
}

// ---- listener and frame -----------------------------------------------------------------------

void zCSndSys_MSS::SetListener(zCVob* listener) {
    if (listener == s_listener) {
        // The same listener may have moved, so the matrix is renewed, but the reference count
        // stays as it is.
        if (listener) s_listenerInv = listener->GetTrafoObjToWorld().InverseLinTrafo();
        return;
    }
    if (s_listener) s_listener->Release();
    s_listener = listener;
    if (!listener) return;
    // The listener is kept between frames, so it is referenced here and released when another
    // takes its place.
    listener->AddRef();
    s_listenerInv = listener->GetTrafoObjToWorld().InverseLinTrafo();
}

void zCSndSys_MSS::DoSoundUpdate() {
    if (s_noSoundUpdate) return;
    // Comes first, so that sounds placed later use the listener's position of this frame.
    if (s_listener) s_listenerInv = s_listener->GetTrafoObjToWorld().InverseLinTrafo();
    zCWavePool::GetPool().NewFrame();
    zCActiveSnd::NewFrame();
    // Comes after the pool and the active sounds, because it asks the pool which waves are still
    // in its list.
    zCSndFX_MSS::NewFrame();
}

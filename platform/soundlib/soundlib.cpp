// The sound library stand-in over OpenAL Soft: driver, providers, the reverb filter and samples.
#include "platform/soundlib/soundlib_bench.h"
#include "platform/soundlib/soundlib_internal.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx-presets.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace soundlib {

namespace {

// ---- EFX entry points, loaded once a context is current ----
struct tEfx {
    // True when the device offers EFX and all thirteen entry points were found. EFX calls below
    // are made only after testing it, so without EFX samples still play, just without reverb and
    // filters.
    bool ok = false;
    // Picks the effect type in MakeReverb and the parameter set in LoadPreset; the two must agree,
    // since the parameter names of one type are not valid for the other.
    bool eaxReverb = false;
    LPALGENEFFECTS GenEffects = nullptr;
    LPALDELETEEFFECTS DeleteEffects = nullptr;
    LPALEFFECTI Effecti = nullptr;
    LPALEFFECTF Effectf = nullptr;
    LPALEFFECTFV Effectfv = nullptr;
    LPALGENFILTERS GenFilters = nullptr;
    LPALDELETEFILTERS DeleteFilters = nullptr;
    LPALFILTERI Filteri = nullptr;
    LPALFILTERF Filterf = nullptr;
    LPALGENAUXILIARYEFFECTSLOTS GenSlots = nullptr;
    LPALDELETEAUXILIARYEFFECTSLOTS DeleteSlots = nullptr;
    LPALAUXILIARYEFFECTSLOTI Sloti = nullptr;
    LPALAUXILIARYEFFECTSLOTF Slotf = nullptr;
};

// An unknown name yields null, so the pointers are checked together after loading, before ok is
// set.
template <class F> void Load(F& f, const char* name) {
    f = reinterpret_cast<F>(alGetProcAddress(name));
}

// The 26 environments, indexed by room type.
const EFXEAXREVERBPROPERTIES kPresets[26] = {
    EFX_REVERB_PRESET_GENERIC,    EFX_REVERB_PRESET_PADDEDCELL,    EFX_REVERB_PRESET_ROOM,
    EFX_REVERB_PRESET_BATHROOM,   EFX_REVERB_PRESET_LIVINGROOM,    EFX_REVERB_PRESET_STONEROOM,
    EFX_REVERB_PRESET_AUDITORIUM, EFX_REVERB_PRESET_CONCERTHALL,   EFX_REVERB_PRESET_CAVE,
    EFX_REVERB_PRESET_ARENA,      EFX_REVERB_PRESET_HANGAR,        EFX_REVERB_PRESET_CARPETEDHALLWAY,
    EFX_REVERB_PRESET_HALLWAY,    EFX_REVERB_PRESET_STONECORRIDOR, EFX_REVERB_PRESET_ALLEY,
    EFX_REVERB_PRESET_FOREST,     EFX_REVERB_PRESET_CITY,          EFX_REVERB_PRESET_MOUNTAINS,
    EFX_REVERB_PRESET_QUARRY,     EFX_REVERB_PRESET_PLAIN,         EFX_REVERB_PRESET_PARKINGLOT,
    EFX_REVERB_PRESET_SEWERPIPE,  EFX_REVERB_PRESET_UNDERWATER,    EFX_REVERB_PRESET_DRUGGED,
    EFX_REVERB_PRESET_DIZZY,      EFX_REVERB_PRESET_PSYCHOTIC};

// The providers as the library names them, and the one filter.
const char* const kProviderNames[] = {"Miles Fast 2D Positional Audio",
                                      "DirectSound3D Hardware Support",
                                      "Creative Labs EAX 2 (TM)",
                                      "Dolby Surround",
                                      "RAD Game Tools RSX 3D Audio",
                                      "DirectSound3D Software Emulation",
                                      "DirectSound3D 7+ Software - Pan and Volume",
                                      "DirectSound3D 7+ Software - Light HRTF",
                                      "DirectSound3D 7+ Software - Full HRTF",
                                      "Creative Labs EAX (TM)",
                                      "Creative Labs EAX 3 (TM)",
                                      "Aureal A3D Interactive (TM)",
                                      "Aureal A3D 2.0 (TM)"};
// Must equal the number of names above: the enumeration and the handle check both index the table
// by it.
constexpr int kNumProviders = 13;
// Lies outside the provider handles, which run from 1 to 13, so IndexOf rejects it and a provider
// handle is not taken for the filter.
constexpr HPROVIDER kFilterReverb3 = 0x100;
const char kFilterName[] = "Reverb3 Filter";

// Indexed by preference number; InitPrefs copies it into the state before a preference is read or
// changed.
constexpr int kPrefDefaults[AIL_NUM_PREFERENCES] = {0, 64, 0, 0, 0, 127};

} // namespace

// One voice, 2D or 3D, tied to one OpenAL source. It keeps the caller's settings next to the
// values last sent to OpenAL: the public setters write the former, and the Apply functions work
// out the latter and send what differs. The object stays in the driver's list after a release and
// is handed out again, so its address is the handle until the driver closes.
struct tSample {
    int id = 0;
    bool is3D = false;
    bool inUse = false;
    int status = SMP_FREE;
    ALuint source = 0;
    ALuint buffer = 0;
    ALuint direct = 0; // low-pass on the direct path
    ALuint send = 0;   // filter of the reverb send
    // the file
    bool hasFile = false;
    bool stereo = false;
    int fileRate = 0;
    int frames = 0;
    // Bytes of one frame in the source file, used to turn loop offsets from bytes into buffer
    // frames. It is a divisor, so SetFile keeps it at 1 or more.
    int srcFrameBytes = 1;
    int bufLoopStart = 0, bufLoopEnd = 0; // loop points on the buffer (frames; 0/0 whole)
    // settings
    int rate = 0;
    float volume = 1.0f;
    float pan = 0.5f;
    // Start and end are byte offsets into the source data, and a negative end means the end of the
    // data. A count of 0 loops without end; other counts leave source looping off.
    int loopStart = 0, loopEnd = -1, loopCount = 1;
    HPROVIDER processor = 0;
    float reverbMix = 0, cutoff = 20000.0f;
    int environment = 0;
    float maxDist = 1e9f, minDist = 1.0f;
    // A negative effects level is stored as -1 and stands for a full reverb send; otherwise the
    // three values lie between 0 and 1.
    float effects = 0, obstruction = 0, occlusion = 0;
    float coneInner = 360, coneOuter = 360;
    int coneOuterVolume = 127;
    float pos[3] = {0, 0, 0};
    float at[3] = {0, 0, 1};
    // what OpenAL was last given, to leave out repeated calls
    float alGain = -1, alPitch = -1, alRef = -1, alMax = -1;
    // Minus one lies outside the range of these gains, so the first comparison after a reset
    // differs and sends the value.
    float alDirectGain = -1, alDirectHF = -1, alSendGain = -1, alSendHF = -1;
    ALuint alSendSlot = 0;
    // Whether the last ApplyGain silenced the sample for distance; a move updates the gain only
    // when this changes.
    bool alMuted = false;
    int alLooping = -1;
};

// Owns the device, the context, the two reverb units and the samples. It has no destructor that
// closes them: CloseDriver does so, and AIL_waveOutOpen cleans up by hand on its failure paths.
struct tDriver {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    int rate = 0, channels = 0, bits = 0;
    std::string description;
    tEfx efx;
    ALuint roomSlot = 0, roomEffect = 0;     // the 3D provider's room
    ALuint filterSlot = 0, filterEffect = 0; // the reverb filter's environment
    // Minus one means that no room or environment has been chosen yet.
    int roomType = -1, filterEnvironment = -1;
    bool filterOpen = false;
    // Held by pointer so that the handles given to callers stay valid when the vector grows.
    std::vector<std::unique_ptr<tSample>> samples;
    int next2D = 0, next3D = 0;
};

namespace {

// The one shared state, which allows a single open driver at a time. Preferences, the distance
// factor and everOpened outlive that driver; the open provider is cleared with it.
struct tState {
    int prefs[AIL_NUM_PREFERENCES] = {};
    bool prefsSet = false;
    tDriver* driver = nullptr; // the open driver
    bool everOpened = false;
    int openProvider = 0; // 1-based, 0 none
    float distanceFactor = 1.0f;
    int speakerType = 0;
};
tState g;

// Fills in the defaults once, so values set before a driver opens are kept. ResetPreferences
// clears the flag to make it copy them again.
void InitPrefs() {
    if (g.prefsSet) return;
    std::copy(std::begin(kPrefDefaults), std::end(kPrefDefaults), g.prefs);
    g.prefsSet = true;
}

// The gate of the sample calls: with a null handle, a released sample or no open driver, they
// return without touching OpenAL.
bool Usable(const tSample* s) {
    return s && s->inUse && g.driver;
}

float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

void LoadPreset(tDriver& d, ALuint effect, ALuint slot, int preset) {
    if (!d.efx.ok || !effect) return;
    // Out-of-range presets are pulled to the ends of the table: -1 loads entry 0 and 30 loads
    // entry 25.
    const EFXEAXREVERBPROPERTIES& r = kPresets[std::clamp(preset, 0, 25)];
    tEfx& e = d.efx;
    if (d.efx.eaxReverb) {
        e.Effectf(effect, AL_EAXREVERB_DENSITY, r.flDensity);
        e.Effectf(effect, AL_EAXREVERB_DIFFUSION, r.flDiffusion);
        e.Effectf(effect, AL_EAXREVERB_GAIN, r.flGain);
        e.Effectf(effect, AL_EAXREVERB_GAINHF, r.flGainHF);
        e.Effectf(effect, AL_EAXREVERB_GAINLF, r.flGainLF);
        e.Effectf(effect, AL_EAXREVERB_DECAY_TIME, r.flDecayTime);
        e.Effectf(effect, AL_EAXREVERB_DECAY_HFRATIO, r.flDecayHFRatio);
        e.Effectf(effect, AL_EAXREVERB_DECAY_LFRATIO, r.flDecayLFRatio);
        e.Effectf(effect, AL_EAXREVERB_REFLECTIONS_GAIN, r.flReflectionsGain);
        e.Effectf(effect, AL_EAXREVERB_REFLECTIONS_DELAY, r.flReflectionsDelay);
        e.Effectfv(effect, AL_EAXREVERB_REFLECTIONS_PAN, r.flReflectionsPan);
        e.Effectf(effect, AL_EAXREVERB_LATE_REVERB_GAIN, r.flLateReverbGain);
        e.Effectf(effect, AL_EAXREVERB_LATE_REVERB_DELAY, r.flLateReverbDelay);
        e.Effectfv(effect, AL_EAXREVERB_LATE_REVERB_PAN, r.flLateReverbPan);
        e.Effectf(effect, AL_EAXREVERB_ECHO_TIME, r.flEchoTime);
        e.Effectf(effect, AL_EAXREVERB_ECHO_DEPTH, r.flEchoDepth);
        e.Effectf(effect, AL_EAXREVERB_MODULATION_TIME, r.flModulationTime);
        e.Effectf(effect, AL_EAXREVERB_MODULATION_DEPTH, r.flModulationDepth);
        e.Effectf(effect, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, r.flAirAbsorptionGainHF);
        e.Effectf(effect, AL_EAXREVERB_HFREFERENCE, r.flHFReference);
        e.Effectf(effect, AL_EAXREVERB_LFREFERENCE, r.flLFReference);
        e.Effectf(effect, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, r.flRoomRolloffFactor);
        e.Effecti(effect, AL_EAXREVERB_DECAY_HFLIMIT, r.iDecayHFLimit);
    } else {
        // The standard reverb has no low-frequency, panning, echo or modulation parameters, so
        // those preset fields are left out here.
        e.Effectf(effect, AL_REVERB_DENSITY, r.flDensity);
        e.Effectf(effect, AL_REVERB_DIFFUSION, r.flDiffusion);
        e.Effectf(effect, AL_REVERB_GAIN, r.flGain);
        e.Effectf(effect, AL_REVERB_GAINHF, r.flGainHF);
        e.Effectf(effect, AL_REVERB_DECAY_TIME, r.flDecayTime);
        e.Effectf(effect, AL_REVERB_DECAY_HFRATIO, r.flDecayHFRatio);
        e.Effectf(effect, AL_REVERB_REFLECTIONS_GAIN, r.flReflectionsGain);
        e.Effectf(effect, AL_REVERB_REFLECTIONS_DELAY, r.flReflectionsDelay);
        e.Effectf(effect, AL_REVERB_LATE_REVERB_GAIN, r.flLateReverbGain);
        e.Effectf(effect, AL_REVERB_LATE_REVERB_DELAY, r.flLateReverbDelay);
        e.Effectf(effect, AL_REVERB_AIR_ABSORPTION_GAINHF, r.flAirAbsorptionGainHF);
        e.Effectf(effect, AL_REVERB_ROOM_ROLLOFF_FACTOR, r.flRoomRolloffFactor);
        e.Effecti(effect, AL_REVERB_DECAY_HFLIMIT, r.iDecayHFLimit);
    }
    // an effect slot takes a changed effect only when it is attached again
    e.Sloti(slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect));
}

void MakeReverb(tDriver& d, ALuint& slot, ALuint& effect) {
    if (!d.efx.ok) return;
    // Clears an older error, so that the check below reports on the two calls between them.
    alGetError();
    d.efx.GenSlots(1, &slot);
    d.efx.GenEffects(1, &effect);
    if (alGetError() != AL_NO_ERROR) {
        // Both handles go back to zero together; later code reads a zero slot as no reverb to send
        // to.
        slot = effect = 0;
        return;
    }
    d.efx.Effecti(effect, AL_EFFECT_TYPE, d.efx.eaxReverb ? AL_EFFECT_EAXREVERB : AL_EFFECT_REVERB);
}

// The gain at 5 kHz of a first-order low-pass at the cutoff, as EFX's high-frequency gain.
float GainHFOfCutoff(float cutoff) {
    if (cutoff <= 0) return 0;
    // A cutoff of 5000 gives r = 1 and a gain of about 0.71; the default of 20000 gives r = 0.25
    // and about 0.97. A higher cutoff therefore leaves more treble.
    const float r = 5000.0f / cutoff;
    return Clamp(1.0f / std::sqrt(1.0f + r * r), 0.0f, 1.0f);
}

// Changes the filter object alone. A source keeps the parameters it was given when the filter was
// attached, so the caller has to attach the filter again afterwards.
void SetFilter(tDriver& d, ALuint filter, float gain, float gainHF) {
    d.efx.Filterf(filter, AL_LOWPASS_GAIN, Clamp(gain, 0, 1));
    d.efx.Filterf(filter, AL_LOWPASS_GAINHF, Clamp(gainHF, 0, 1));
}

// The direct path and the send after the sample's settings changed.
void ApplyPaths(tSample& s) {
    tDriver& d = *g.driver;
    if (!d.efx.ok || !s.direct) return;
    // The values for a 2D sample without the reverb filter: dry sound untouched and nothing sent
    // to a reverb.
    float directGain = 1, directHF = 1, sendGain = 0, sendHF = 1;
    ALuint slot = 0;
    if (s.is3D) {
        // Full obstruction alone gives a gain of 0.75 and a treble gain of 0.1. With full
        // occlusion as well, the factors multiply to 0.5625 and 0.01, so both mainly muffle the
        // sound.
        directGain = (1.0f - 0.25f * s.obstruction) * (1.0f - 0.25f * s.occlusion);
        directHF = (1.0f - 0.9f * s.obstruction) * (1.0f - 0.9f * s.occlusion);
        sendGain = s.effects < 0 ? 1.0f : s.effects;
        // Occlusion also dulls what reaches the room's reverb; obstruction affects the direct path
        // alone.
        sendHF = 1.0f - 0.9f * s.occlusion;
        // With no provider open the slot is 0, which disconnects the sample from the room the next
        // time its paths are applied.
        slot = g.openProvider ? d.roomSlot : 0;
    } else if (s.processor == kFilterReverb3 && d.filterOpen) {
        // The cutoff shapes the dry sound, while the mix sets how much goes to the slot that the
        // filtered 2D samples share.
        directHF = GainHFOfCutoff(s.cutoff);
        sendGain = s.reverbMix;
        slot = d.filterSlot;
    }
    if (directGain != s.alDirectGain || directHF != s.alDirectHF) {
        SetFilter(d, s.direct, directGain, directHF);
        alSourcei(s.source, AL_DIRECT_FILTER, static_cast<ALint>(s.direct));
        s.alDirectGain = directGain, s.alDirectHF = directHF;
    }
    // Without a slot the send level has no effect. Fixing it at 0 keeps the comparison below from
    // resending when just the level changes.
    if (!slot) sendGain = 0;
    if (sendGain != s.alSendGain || sendHF != s.alSendHF || slot != s.alSendSlot) {
        SetFilter(d, s.send, sendGain, sendHF);
        alSource3i(s.source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(slot), 0,
                   static_cast<ALint>(s.send));
        s.alSendGain = sendGain, s.alSendHF = sendHF, s.alSendSlot = slot;
    }
}

// Sources are placed relative to the listener, so the listener is the origin and the length of the
// position is the distance.
float Distance(const tSample& s) {
    return std::sqrt(s.pos[0] * s.pos[0] + s.pos[1] * s.pos[1] + s.pos[2] * s.pos[2]);
}

void ApplyGain(tSample& s) {
    float gain = s.volume;
    // OpenAL's clamped distance model stops attenuating at the maximum distance and would leave a
    // far sample faintly audible, so the cut to silence is made here.
    if (s.is3D) {
        // beyond the maximum distance nothing is heard
        s.alMuted = Distance(s) > s.maxDist;
        if (s.alMuted) gain = 0;
    }
    gain = Clamp(gain, 0, 1);
    if (gain != s.alGain) {
        alSourcef(s.source, AL_GAIN, gain);
        s.alGain = gain;
    }
}

void ApplyPitch(tSample& s) {
    // Speed is expressed as pitch: a 22050 Hz file played at 44100 gets 2.0. Without a file, or
    // with a rate of zero or less, the pitch stays 1.
    float pitch = s.fileRate > 0 && s.rate > 0 ? float(s.rate) / float(s.fileRate) : 1.0f;
    pitch = Clamp(pitch, 0.001f, 100.0f);
    if (pitch != s.alPitch) {
        alSourcef(s.source, AL_PITCH, pitch);
        s.alPitch = pitch;
    }
}

// A 2D sample stands on a unit circle before the listener: left at pan 0, right at 1.
void ApplyPan(tSample& s) {
    // Pan 0 gives -90 degrees and the point (-1, 0, 0), 0.5 gives (0, 0, -1) straight ahead, and 1
    // gives (1, 0, 0).
    const float a = (Clamp(s.pan, 0, 1) - 0.5f) * 3.14159265f;
    alSource3f(s.source, AL_POSITION, std::sin(a), 0.0f, -std::cos(a));
}

void ApplyDistances(tSample& s) {
    // The reference distance is kept above zero and the maximum at or above the reference. With a
    // minimum of 10 and a maximum of 5, OpenAL gets 10 for both, while muting still goes by the
    // caller's 5.
    const float ref = s.minDist > 0.001f ? s.minDist : 0.001f;
    const float mx = s.maxDist > ref ? s.maxDist : ref;
    if (ref != s.alRef) {
        alSourcef(s.source, AL_REFERENCE_DISTANCE, ref);
        s.alRef = ref;
    }
    if (mx != s.alMax) {
        alSourcef(s.source, AL_MAX_DISTANCE, mx);
        s.alMax = mx;
    }
    // A new maximum distance can mute a sample or make it audible again without a move, so the
    // gain is worked out afresh.
    ApplyGain(s);
}

// Widens the outer angle to at least the inner one and maps the outer volume from 0..127 to a
// gain: 127 gives 1 and 64 about 0.5. The direction's z is negated because OpenAL's axis points
// the other way.
void ApplyCone(tSample& s) {
    alSourcef(s.source, AL_CONE_INNER_ANGLE, Clamp(s.coneInner, 0, 360));
    alSourcef(s.source, AL_CONE_OUTER_ANGLE, Clamp(std::max(s.coneOuter, s.coneInner), 0, 360));
    alSourcef(s.source, AL_CONE_OUTER_GAIN, Clamp(float(s.coneOuterVolume) / 127.0f, 0, 1));
    // without a cone the direction stays unset (omnidirectional)
    if (s.coneInner >= 360)
        alSource3f(s.source, AL_DIRECTION, 0, 0, 0);
    else
        alSource3f(s.source, AL_DIRECTION, s.at[0], s.at[1], -s.at[2]);
}

// The order matters: OpenAL refuses to change the buffer of a playing source, and refuses to
// delete a buffer that is still attached to one.
void DetachBuffer(tSample& s) {
    alSourceStop(s.source);
    alSourcei(s.source, AL_BUFFER, 0);
    if (s.buffer) alDeleteBuffers(1, &s.buffer);
    s.buffer = 0;
    s.hasFile = false;
    // The loop points belonged to the deleted buffer, so the record goes back to "whole" for the
    // next one.
    s.bufLoopStart = s.bufLoopEnd = 0;
}

// Resets the caller's settings but neither the file data nor the record of what OpenAL was last
// given. SetupSource has to follow, to send the new values.
void ResetSettings(tSample& s) {
    tSample fresh;
    s.rate = 0, s.volume = 1.0f, s.pan = 0.5f;
    s.loopStart = 0, s.loopEnd = -1, s.loopCount = 1;
    s.processor = 0, s.reverbMix = 0, s.cutoff = 20000.0f, s.environment = 0;
    s.maxDist = fresh.maxDist, s.minDist = fresh.minDist;
    s.effects = 0, s.obstruction = 0, s.occlusion = 0;
    s.coneInner = s.coneOuter = 360, s.coneOuterVolume = 127;
    std::fill(std::begin(s.pos), std::end(s.pos), 0.0f);
    s.at[0] = 0, s.at[1] = 0, s.at[2] = 1;
}

// Brings the OpenAL source in line with the current settings, whatever it was used for before.
// Allocate and AIL_init_sample call it straight after ResetSettings.
void SetupSource(tSample& s) {
    alSourcei(s.source, AL_SOURCE_RELATIVE, AL_TRUE);
    // Without rolloff a 2D sample is not attenuated by distance, so its position serves for
    // panning only.
    alSourcef(s.source, AL_ROLLOFF_FACTOR, s.is3D ? 1.0f : 0.0f);
    alSource3f(s.source, AL_VELOCITY, 0, 0, 0);
    alSourcei(s.source, AL_LOOPING, AL_FALSE);
    // The remembered values are invalidated first, or the Apply calls below could skip a setting
    // that the source does not hold.
    s.alGain = s.alPitch = s.alRef = s.alMax = -1;
    s.alDirectGain = s.alDirectHF = s.alSendGain = s.alSendHF = -1;
    // A value meant to match no real slot. Even a slot of 0 then counts as a change and is sent,
    // which detaches the source from a reverb left over from earlier use.
    s.alSendSlot = 0xFFFFFFFFu;
    s.alLooping = 0;
    ApplyGain(s);
    ApplyPitch(s);
    if (s.is3D) {
        alSource3f(s.source, AL_POSITION, 0, 0, 0);
        ApplyDistances(s);
        ApplyCone(s);
    } else {
        ApplyPan(s);
    }
    ApplyPaths(s);
}

// Hands out a free sample of the wanted kind or makes a new one. It returns null, with the error
// text set, when no driver is open, when the channel limit is reached or when OpenAL has no source
// left.
tSample* Allocate(bool is3D) {
    tDriver* d = g.driver;
    if (!d) {
        detail::SetError("no driver open");
        return nullptr;
    }
    InitPrefs();
    int used = 0;
    tSample* reuse = nullptr;
    for (auto& s : d->samples) {
        // Used samples of both kinds count against the one channel limit, but a free one is reused
        // only for its own kind.
        if (s->inUse) {
            ++used;
        } else if (!reuse && s->is3D == is3D) {
            // a sample held back by the fake device's "never done" stays unusable
            if (s->status == SMP_FREE) reuse = s.get();
        }
    }
    if (used >= g.prefs[DIG_MIXER_CHANNELS]) {
        detail::SetError("all mixer channels are in use");
        return nullptr;
    }
    tSample* s = reuse;
    if (!s) {
        auto made = std::make_unique<tSample>();
        alGetError();
        alGenSources(1, &made->source);
        if (alGetError() != AL_NO_ERROR) {
            detail::SetError("OpenAL has no source left");
            return nullptr;
        }
        if (d->efx.ok) {
            d->efx.GenFilters(1, &made->direct);
            d->efx.GenFilters(1, &made->send);
            d->efx.Filteri(made->direct, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
            d->efx.Filteri(made->send, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
            // Missing filters are not fatal: with both at zero ApplyPaths returns early, and the
            // sample plays without filtering or reverb.
            if (alGetError() != AL_NO_ERROR) made->direct = made->send = 0;
        }
        made->is3D = is3D;
        // 2D and 3D samples are numbered separately from 1. A reused sample keeps its number, and
        // so its name in the recorded calls.
        made->id = is3D ? ++d->next3D : ++d->next2D;
        s = made.get();
        d->samples.push_back(std::move(made));
    }
    s->inUse = true;
    // A sample in use but not playing reports done; free is kept for samples that can be handed
    // out again.
    s->status = SMP_DONE;
    ResetSettings(*s);
    SetupSource(*s);
    return s;
}

// Drops the sound data but keeps the object and its source in the driver's list for the next
// Allocate.
void Release(tSample* s) {
    if (!Usable(s)) return;
    DetachBuffer(*s);
    s->inUse = false;
    const FakeDevice* fake = detail::Fake();
    // With this fake setting a sample that was not done keeps its status after the release.
    // Allocate reuses free samples only, so this one stays out of circulation.
    if (fake && fake->endNeverDone && s->status != SMP_DONE) return; // stays as it was
    s->status = SMP_FREE;
}

// Returns 1 on success and 0 on failure. The previous sound is dropped before the new image is
// decoded, so after a failure the sample is empty and Start ignores it.
int SetFile(tSample* s, const void* image, std::size_t bytes) {
    if (!Usable(s)) return 0;
    DetachBuffer(*s);
    s->status = SMP_DONE;
    detail::tPcm pcm;
    if (!detail::DecodeWave(image, bytes, pcm)) return 0;
    // OpenAL positions mono buffers only and would play a stereo one without regard to place or
    // distance.
    if (s->is3D && pcm.channels != 1) {
        detail::SetError("a 3D sample plays mono data only");
        return 0;
    }
    const ALenum format = pcm.channels == 2 ? (pcm.bits == 16 ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8)
                                            : (pcm.bits == 16 ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8);
    // Clears an older error that the check after the upload would otherwise take for a refusal of
    // this data.
    alGetError();
    alGenBuffers(1, &s->buffer);
    alBufferData(s->buffer, format, pcm.data.data(), static_cast<ALsizei>(pcm.data.size()), pcm.rate);
    if (alGetError() != AL_NO_ERROR) {
        if (s->buffer) alDeleteBuffers(1, &s->buffer);
        s->buffer = 0;
        detail::SetError("OpenAL refused the wave data");
        return 0;
    }
    alSourcei(s->source, AL_BUFFER, static_cast<ALint>(s->buffer));
    s->hasFile = true;
    s->stereo = pcm.channels == 2;
    s->fileRate = pcm.rate;
    // Loading a file sets the playback rate to the file's own, so a different rate has to be set
    // after the file.
    s->rate = pcm.rate;
    s->frames = pcm.frames;
    s->srcFrameBytes = pcm.srcFrameBytes > 0 ? pcm.srcFrameBytes : 1;
    ApplyPitch(*s);
    return 1;
}

// Loop points on the buffer (only while it is detached), then play from the start.
void Start(tSample* s) {
    if (!Usable(s) || !s->hasFile) return;
    alSourceStop(s->source);
    // The loop points are used only when looping; a sample that plays once runs over the whole
    // buffer.
    const bool looping = s->loopCount == 0;
    int ls = 0, le = 0;
    if (looping) {
        // Byte offsets become frames: for 16-bit mono with 2 bytes a frame, 2000 to 8000 becomes
        // 1000 to 4000. A negative start is raised to 0 and an end past the data is cut to the
        // last frame.
        ls = std::max(0, s->loopStart / s->srcFrameBytes);
        le = s->loopEnd < 0 ? s->frames : std::min(s->frames, s->loopEnd / s->srcFrameBytes);
        // An empty range and one that covers the whole buffer are both stored as 0/0, which loops
        // over everything.
        if (ls >= le || (ls == 0 && le == s->frames)) ls = le = 0;
    }
    // Detaching and attaching are skipped when the points are unchanged, as on a plain restart.
    if (ls != s->bufLoopStart || le != s->bufLoopEnd) {
        alSourcei(s->source, AL_BUFFER, 0);
        // Going back to the whole buffer writes 0 to the frame count, which overwrites points left
        // by an earlier partial loop.
        const ALint points[2] = {ls, le == 0 ? s->frames : le};
        alBufferiv(s->buffer, AL_LOOP_POINTS_SOFT, points);
        alSourcei(s->source, AL_BUFFER, static_cast<ALint>(s->buffer));
        s->bufLoopStart = ls, s->bufLoopEnd = le;
    }
    alSourcei(s->source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    s->alLooping = looping ? 1 : 0;
    // The rewind puts the source at its beginning, so a start on a paused or playing sample does
    // not go on from the middle.
    alSourceRewind(s->source);
    alSourcePlay(s->source);
    s->status = SMP_PLAYING;
}

// Pauses instead of stopping, because a stopped OpenAL source loses its place and Resume could not
// go on from there. Samples that are not marked as playing are left alone.
void Stop(tSample* s) {
    if (!Usable(s) || s->status != SMP_PLAYING) return;
    alSourcePause(s->source);
    s->status = SMP_STOPPED;
}

// Acts only after Stop. Playing a paused source continues at the point where it was held.
void Resume(tSample* s) {
    if (!Usable(s) || s->status != SMP_STOPPED) return;
    alSourcePlay(s->source);
    s->status = SMP_PLAYING;
}

// Ends playback for good; Resume has no effect afterwards, while Start plays the same file again.
// Under the fake device's setting the status stays as it was, though the source has stopped.
void End(tSample* s) {
    if (!Usable(s)) return;
    alSourceStop(s->source);
    const FakeDevice* fake = detail::Fake();
    if (fake && fake->endNeverDone) return;
    s->status = SMP_DONE;
}

// The natural end of a sound is noticed here and nowhere else: the stored status remains playing
// until someone asks, and this call then changes it to done.
int Status(tSample* s) {
    if (!s || !g.driver) return SMP_FREE;
    // A released sample normally reports free, except for one held back by the fake device, which
    // reports its old status.
    if (!s->inUse) return s->status;
    if (s->status == SMP_PLAYING) {
        const FakeDevice* fake = detail::Fake();
        // The fake device can hold samples in the playing state however short their data is, which
        // keeps timing out of the results.
        if (!fake || !fake->holdPlayback) {
            // Starts as playing, so a query that writes nothing does not end the sample.
            ALint state = AL_PLAYING;
            alGetSourcei(s->source, AL_SOURCE_STATE, &state);
            if (state == AL_STOPPED || state == AL_INITIAL) s->status = SMP_DONE;
        }
    }
    return s->status;
}

// Needs the context to be current. Each buffer is detached before it is deleted, and the filters
// go after the source that used them.
void FreeSampleObjects(tDriver& d) {
    for (auto& s : d.samples) {
        alSourceStop(s->source);
        alSourcei(s->source, AL_BUFFER, 0);
        if (s->buffer) alDeleteBuffers(1, &s->buffer);
        alDeleteSources(1, &s->source);
        if (d.efx.ok) {
            if (s->direct) d.efx.DeleteFilters(1, &s->direct);
            if (s->send) d.efx.DeleteFilters(1, &s->send);
        }
    }
    d.samples.clear();
}

// Frees samples and reverb units while the context is still current, then releases the context,
// and closes the device last. Sample handles die with the driver and must not be used afterwards.
void CloseDriver(tDriver* d) {
    if (!d) return;
    FreeSampleObjects(*d);
    if (d->efx.ok) {
        if (d->roomSlot) d->efx.DeleteSlots(1, &d->roomSlot);
        if (d->roomEffect) d->efx.DeleteEffects(1, &d->roomEffect);
        if (d->filterSlot) d->efx.DeleteSlots(1, &d->filterSlot);
        if (d->filterEffect) d->efx.DeleteEffects(1, &d->filterEffect);
    }
    alcMakeContextCurrent(nullptr);
    if (d->context) alcDestroyContext(d->context);
    if (d->device) alcCloseDevice(d->device);
    // Clearing the shared pointer makes Status report free and new allocations fail until another
    // driver opens.
    if (g.driver == d) {
        g.driver = nullptr;
        g.openProvider = 0;
    }
    delete d;
}

bool Accepted(const std::vector<int>& list, int v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

// Cuts the text to fit and ends it with a zero: "Dolby Surround" in a buffer of 5 becomes "Dolb".
// A null buffer or a size below 1 is left alone.
void CopyName(const std::string& text, char* out, int size) {
    if (!out || size <= 0) return;
    const std::size_t n = std::min(text.size(), std::size_t(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

// Handles are the table index plus one, which keeps 0 for "none", as in openProvider.
HPROVIDER ProviderOf(int index) {
    return static_cast<HPROVIDER>(index + 1);
}
int IndexOf(HPROVIDER p) {
    // The last provider, handle 13, gives index 12; 0, 14 and the filter's handle give -1.
    return p >= 1 && p <= HPROVIDER(kNumProviders) ? int(p) - 1 : -1;
}

// The calls 2D and 3D samples share.
void SetRate(tSample* s, int hz) {
    if (!Usable(s)) return;
    s->rate = hz;
    ApplyPitch(*s);
}

// Stores the offsets only. They reach the buffer at the next Start, since a buffer's loop points
// cannot change while it is attached.
void SetLoopBlock(tSample* s, int start, int end) {
    if (!Usable(s)) return;
    s->loopStart = start, s->loopEnd = end;
}

void SetLoopCount(tSample* s, int count) {
    if (!Usable(s)) return;
    s->loopCount = count;
    const int looping = count == 0 ? 1 : 0;
    // On a playing or paused sample the change takes effect at once: a count of 1 lets a looping
    // sound run on to the end of its buffer and finish. Otherwise Start applies it.
    if ((s->status == SMP_PLAYING || s->status == SMP_STOPPED) && looping != s->alLooping) {
        alSourcei(s->source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
        s->alLooping = looping;
    }
}

} // namespace

namespace detail {

// The short name used in the recorded calls: S1 for the first 2D sample, T1 for the first 3D one.
std::string NameOf(const tSample* s) {
    if (!s) return "null";
    return (s->is3D ? "T" : "S") + std::to_string(s->id);
}

// Stays true after the driver has closed.
bool AnyDriverOpened() {
    return g.everOpened;
}

} // namespace detail

using detail::Rec;
using detail::tSampleName;

// ---- start-up, preferences, errors ----

int AIL_startup() {
    Rec("AIL_startup");
    InitPrefs();
    return 1;
}

// Closes the open driver, if there is one. Preferences keep their values.
void AIL_shutdown() {
    Rec("AIL_shutdown");
    CloseDriver(g.driver);
}

int AIL_get_preference(unsigned number) {
    InitPrefs();
    // An unknown number reads as 0, the same answer as a preference set to 0.
    return number < AIL_NUM_PREFERENCES ? g.prefs[number] : 0;
}

int AIL_set_preference(unsigned number, int value) {
    Rec("AIL_set_preference", number, value);
    InitPrefs();
    if (number >= AIL_NUM_PREFERENCES) return 0;
    const int old = g.prefs[number];
    // The channel limit is read again at each allocation, but the number of sources asked of
    // OpenAL is fixed when the driver opens. Changes to the output choice likewise need a new
    // open.
    g.prefs[number] = value;
    return old;
}

void ResetPreferences() {
    g.prefsSet = false;
    InitPrefs();
}

const char* AIL_last_error() {
    return detail::LastError();
}

void AIL_MSS_version(char* text, int size) {
    CopyName("stand-in over OpenAL Soft", text, size);
}

// ---- the digital driver ----

int AIL_waveOutOpen(HDIGDRIVER* driver, void** waveOut, int deviceId, const AILPCMFORMAT* format) {
    (void)deviceId;
    // Opens the one driver: 0 means success and 1 failure. The driver handle is cleared before the
    // format is examined, so a refused open leaves the caller with null.
    InitPrefs();
    if (waveOut) *waveOut = nullptr;
    if (!driver || !format) return 1;
    *driver = nullptr;
    Rec("AIL_waveOutOpen", int(format->formatTag), int(format->channels), int(format->samplesPerSec),
        int(format->bitsPerSample), int(format->blockAlign), int(format->avgBytesPerSec),
        g.prefs[DIG_USE_WAVEOUT] ? "waveout" : "direct");
    if (g.driver) {
        detail::SetError("a driver is open already");
        return 1;
    }
    const int rate = static_cast<int>(format->samplesPerSec);
    const int bits = format->bitsPerSample;
    const int channels = format->channels;
    if (format->formatTag != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) ||
        rate <= 0) {
        detail::SetError("unsupported PCM format");
        return 1;
    }
    std::string description;
    // The fake device decides which formats are accepted and what the description says. A real
    // OpenAL device is still opened afterwards, so both conditions must hold.
    if (const FakeDevice* fake = detail::Fake()) {
        const bool waveOutDriver = g.prefs[DIG_USE_WAVEOUT] != 0;
        if (!waveOutDriver && fake->directFails) {
            detail::SetError("DirectSound: no device");
            return 1;
        }
        // The wave-out path has its own list of rates; when that list is empty the general one
        // applies to it too.
        const std::vector<int>& rates =
            waveOutDriver && !fake->wavOutRates.empty() ? fake->wavOutRates : fake->rates;
        if (!Accepted(rates, rate) || !Accepted(fake->bits, bits)) {
            detail::SetError("the device refuses " + std::to_string(rate) + " Hz " + std::to_string(bits) +
                             " bits");
            return 1;
        }
        description = waveOutDriver ? fake->wavOutDescription : fake->description;
    }
    // Set before the device is tried, so an attempt that passes the format checks counts even if
    // OpenAL then fails.
    g.everOpened = true;
    auto d = std::make_unique<tDriver>();
    d->device = alcOpenDevice(nullptr);
    if (!d->device) {
        detail::SetError("OpenAL could not open a device");
        return 1;
    }
    const bool efx = alcIsExtensionPresent(d->device, "ALC_EXT_EFX") == ALC_TRUE;
    // OpenAL needs a count of at least one even when the preference is 0 or negative.
    const int sources = std::max(1, g.prefs[DIG_MIXER_CHANNELS]);
    // Name and value pairs ended by 0. Without EFX the last name is itself 0 and ends the list
    // early, so the send is requested only where it is known.
    const ALCint attrs[] = {ALC_FREQUENCY,
                            rate,
                            ALC_MONO_SOURCES,
                            sources,
                            ALC_STEREO_SOURCES,
                            sources,
                            efx ? ALC_MAX_AUXILIARY_SENDS : 0,
                            efx ? 1 : 0,
                            0};
    d->context = alcCreateContext(d->device, attrs);
    if (!d->context || !alcMakeContextCurrent(d->context)) {
        // The context has to go before its device, and neither is released by the driver object
        // itself.
        if (d->context) alcDestroyContext(d->context);
        alcCloseDevice(d->device);
        detail::SetError("OpenAL could not create a context");
        return 1;
    }
    d->rate = rate, d->bits = bits, d->channels = channels;
    // A fake description takes precedence; otherwise the device's own name is used, with a fixed
    // text if it has none.
    if (description.empty()) {
        const ALCchar* name = alcGetString(d->device, ALC_DEVICE_SPECIFIER);
        description = name ? name : "OpenAL Soft";
    }
    d->description = description;
    if (efx) {
        // The entry points are looked up now because alGetProcAddress needs a current context.
        tEfx& e = d->efx;
        Load(e.GenEffects, "alGenEffects");
        Load(e.DeleteEffects, "alDeleteEffects");
        Load(e.Effecti, "alEffecti");
        Load(e.Effectf, "alEffectf");
        Load(e.Effectfv, "alEffectfv");
        Load(e.GenFilters, "alGenFilters");
        Load(e.DeleteFilters, "alDeleteFilters");
        Load(e.Filteri, "alFilteri");
        Load(e.Filterf, "alFilterf");
        Load(e.GenSlots, "alGenAuxiliaryEffectSlots");
        Load(e.DeleteSlots, "alDeleteAuxiliaryEffectSlots");
        Load(e.Sloti, "alAuxiliaryEffectSloti");
        Load(e.Slotf, "alAuxiliaryEffectSlotf");
        e.ok = e.GenEffects && e.DeleteEffects && e.Effecti && e.Effectf && e.Effectfv && e.GenFilters &&
               e.DeleteFilters && e.Filteri && e.Filterf && e.GenSlots && e.DeleteSlots && e.Sloti && e.Slotf;
        // An unknown name gives 0, and the standard reverb is used instead.
        e.eaxReverb = e.ok && alGetEnumValue("AL_EFFECT_EAXREVERB") != 0;
    }
    // With the rolloff of 1 that 3D samples use, a reference distance of 10 and a distance of 20
    // give 10 / (10 + 10) = half the gain. 2D samples have no rolloff and are unaffected.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alListenerf(AL_GAIN, 1.0f);
    // Ownership passes from the local pointer to the shared state; CloseDriver deletes it.
    g.driver = d.release();
    *driver = g.driver;
    return 0;
}

void AIL_waveOutClose(HDIGDRIVER driver) {
    Rec("AIL_waveOutClose");
    // The handle is compared before it is used, so an old handle is ignored instead of closed
    // again.
    if (driver && driver == g.driver) CloseDriver(driver);
}

void AIL_digital_configuration(HDIGDRIVER driver, int* rate, int* format, char* description, int size) {
    Rec("AIL_digital_configuration");
    if (rate) *rate = driver ? driver->rate : 0;
    // Bit 1 stands for stereo and bit 0 for 16 bits: 16-bit stereo gives 3 and 8-bit mono gives 0.
    if (format) *format = driver ? (driver->channels == 2 ? 2 : 0) + (driver->bits == 16 ? 1 : 0) : 0;
    CopyName(driver ? driver->description : std::string(), description, size);
}

void AIL_set_digital_master_volume_level(HDIGDRIVER driver, float volume) {
    Rec("AIL_set_digital_master_volume_level", volume);
    // The master volume is the listener's gain, so it scales 2D and 3D samples alike without
    // touching their own volumes.
    if (driver && driver == g.driver) alListenerf(AL_GAIN, Clamp(volume, 0, 1));
}

int AIL_digital_CPU_percent(HDIGDRIVER driver) {
    if (!driver) return 0;
    const FakeDevice* fake = detail::Fake();
    // A measured load is not available here: the fake device's figure is returned, or 0 without
    // one.
    return fake ? fake->cpuPercent : 0;
}

// ---- 3D providers ----

int AIL_enumerate_3D_providers(HPROENUM* next, HPROVIDER* provider, char* name, int size) {
    if (!next || !provider) return 0;
    // The caller's cursor is the table index. At 12 it yields the last name and moves to 13, and
    // the next call returns 0 to end the loop.
    if (*next >= HPROENUM(kNumProviders)) return 0;
    const int i = static_cast<int>(*next);
    Rec("AIL_enumerate_3D_providers", i);
    *provider = ProviderOf(i);
    CopyName(kProviderNames[i], name, size);
    ++*next;
    return 1;
}

// The providers share the same OpenAL output; the choice affects the recorded name, the fake
// failures and which handle may allocate 3D samples. Returns 0 on success, 1 on failure.
int AIL_open_3D_provider(HPROVIDER provider) {
    const int i = IndexOf(provider);
    Rec("AIL_open_3D_provider", i >= 0 ? kProviderNames[i] : "?");
    if (i < 0) {
        detail::SetError("no such provider");
        return 1;
    }
    if (!g.driver) {
        detail::SetError("no driver open");
        return 1;
    }
    if (const FakeDevice* fake = detail::Fake())
        for (const std::string& n : fake->failingProviders)
            if (n == kProviderNames[i]) {
                detail::SetError(n + " does not start");
                return 1;
            }
    tDriver& d = *g.driver;
    // The room is made once per driver and kept when the provider closes, so reopening finds it
    // again.
    if (!d.roomSlot) MakeReverb(d, d.roomSlot, d.roomEffect);
    // Replaces a provider that is already open without needing a close in between.
    g.openProvider = i + 1;
    if (d.roomType < 0) {
        d.roomType = 0;
        LoadPreset(d, d.roomEffect, d.roomSlot, 0);
    }
    return 0;
}

void AIL_close_3D_provider(HPROVIDER provider) {
    Rec("AIL_close_3D_provider", IndexOf(provider));
    // A provider that is not the open one is ignored. Existing 3D samples stay allocated, but new
    // ones need an open provider.
    if (IndexOf(provider) + 1 == g.openProvider) g.openProvider = 0;
}

void AIL_set_3D_distance_factor(HPROVIDER provider, float factor) {
    Rec("AIL_set_3D_distance_factor", IndexOf(provider), factor);
    if (!g.driver || factor <= 0) return;
    g.distanceFactor = factor;
    // The speed is given in world units: with a factor of 0.5 metres per unit, sound covers 686.6
    // units a second. Doppler shifts then fit velocities in those units.
    alSpeedOfSound(343.3f / factor);
    if (g.driver->efx.ok) alListenerf(AL_METERS_PER_UNIT, factor);
}

void AIL_set_3D_room_type(HPROVIDER provider, int roomType) {
    Rec("AIL_set_3D_room_type", IndexOf(provider), roomType);
    if (!g.driver || roomType < 0 || roomType > 25) return;
    tDriver& d = *g.driver;
    // Repeating the current type leaves the running reverb alone instead of attaching its effect
    // again.
    if (roomType == d.roomType) return;
    d.roomType = roomType;
    LoadPreset(d, d.roomEffect, d.roomSlot, roomType);
}

void AIL_set_3D_speaker_type(HPROVIDER provider, int speakerType) {
    Rec("AIL_set_3D_speaker_type", IndexOf(provider), speakerType);
    // the output layout is the device's: the type is kept only
    g.speakerType = speakerType;
}

// ---- filters ----

int AIL_enumerate_filters(HPROENUM* next, HPROVIDER* filter, char* name, int size) {
    // There is one filter, so the cursor must still be at its first value; the increment below
    // makes the next call return 0.
    if (!next || !filter || *next != HPROENUM_FIRST) return 0;
    if (!g.driver || !g.driver->efx.ok) return 0; // without EFX there is no reverb to offer
    Rec("AIL_enumerate_filters", 0);
    *filter = kFilterReverb3;
    CopyName(kFilterName, name, size);
    ++*next;
    return 1;
}

int AIL_open_filter(HPROVIDER filter, HDIGDRIVER driver) {
    Rec("AIL_open_filter", filter == kFilterReverb3 ? kFilterName : "?");
    if (filter != kFilterReverb3 || !driver || driver != g.driver || !driver->efx.ok) return 1;
    // The reverb unit is made on the first open and reused later, while the environment goes back
    // to 0 on each open.
    if (!driver->filterSlot) MakeReverb(*driver, driver->filterSlot, driver->filterEffect);
    if (!driver->filterSlot) return 1;
    driver->filterOpen = true;
    driver->filterEnvironment = 0;
    LoadPreset(*driver, driver->filterEffect, driver->filterSlot, 0);
    return 0;
}

void AIL_set_sample_processor(HSAMPLE sample, int stage, HPROVIDER filter) {
    Rec("AIL_set_sample_processor", tSampleName{sample}, stage,
        filter == kFilterReverb3 ? kFilterName : "none");
    if (!Usable(sample) || sample->is3D) return;
    // A handle other than the filter's takes the filter off the sample, and ApplyPaths then
    // restores the plain dry path.
    sample->processor = filter == kFilterReverb3 ? filter : 0;
    ApplyPaths(*sample);
}

void AIL_set_filter_sample_preference(HSAMPLE sample, const char* name, float value) {
    Rec("AIL_set_filter_sample_preference", tSampleName{sample},
        std::string("\"") + (name ? name : "") + "\"", value);
    if (!Usable(sample) || sample->is3D || !name) return;
    const std::string n = name;
    if (n == "Reverb EAX Environment") {
        // The filter has a single effect slot, so the environment set last is heard by the 2D
        // samples that use the filter. The sample keeps its own number as well.
        sample->environment = std::clamp(static_cast<int>(value), 0, 25);
        tDriver& d = *g.driver;
        // The preset is loaded only when it differs from the one in the slot, so several samples
        // asking for the same environment do not reload it.
        if (d.filterOpen && d.filterEnvironment != sample->environment) {
            d.filterEnvironment = sample->environment;
            LoadPreset(d, d.filterEffect, d.filterSlot, sample->environment);
        }
    } else if (n == "Reverb Mix") {
        sample->reverbMix = Clamp(value, 0, 1);
    } else if (n == "Lowpass Cutoff") {
        sample->cutoff = value;
    } else {
        return;
    }
    ApplyPaths(*sample);
}

// ---- 2D samples ----

HSAMPLE AIL_allocate_sample_handle(HDIGDRIVER driver) {
    // If both the argument and the open driver are null this test passes, and Allocate refuses the
    // call.
    HSAMPLE s = driver == g.driver ? Allocate(false) : nullptr;
    Rec("AIL_allocate_sample_handle", "->", tSampleName{s});
    return s;
}

void AIL_release_sample_handle(HSAMPLE sample) {
    Rec("AIL_release_sample_handle", tSampleName{sample});
    Release(sample);
}

void AIL_init_sample(HSAMPLE sample) {
    Rec("AIL_init_sample", tSampleName{sample});
    if (!Usable(sample)) return;
    // Puts the sample back to its state after allocation, without a file. The buffer goes first so
    // that the source is stopped before its settings change.
    DetachBuffer(*sample);
    sample->status = SMP_DONE;
    ResetSettings(*sample);
    SetupSource(*sample);
}

int AIL_set_sample_file(HSAMPLE sample, const void* image, std::size_t bytes, int block) {
    Rec("AIL_set_sample_file", tSampleName{sample}, bytes, block);
    // The block number is recorded but has no influence on what is loaded.
    return SetFile(sample, image, bytes);
}

void AIL_set_sample_playback_rate(HSAMPLE sample, int hz) {
    Rec("AIL_set_sample_playback_rate", tSampleName{sample}, hz);
    SetRate(sample, hz);
}

void AIL_set_sample_volume_pan(HSAMPLE sample, float volume, float pan) {
    Rec("AIL_set_sample_volume_pan", tSampleName{sample}, volume, pan);
    if (!Usable(sample)) return;
    sample->volume = volume;
    ApplyGain(*sample);
    // The starting pan was sent by SetupSource, so an equal value needs no new position.
    if (pan != sample->pan) {
        sample->pan = pan;
        ApplyPan(*sample);
    }
}

void AIL_set_sample_loop_block(HSAMPLE sample, int start, int end) {
    Rec("AIL_set_sample_loop_block", tSampleName{sample}, start, end);
    SetLoopBlock(sample, start, end);
}

void AIL_set_sample_loop_count(HSAMPLE sample, int count) {
    Rec("AIL_set_sample_loop_count", tSampleName{sample}, count);
    SetLoopCount(sample, count);
}

void AIL_start_sample(HSAMPLE sample) {
    Rec("AIL_start_sample", tSampleName{sample});
    Start(sample);
}
void AIL_stop_sample(HSAMPLE sample) {
    Rec("AIL_stop_sample", tSampleName{sample});
    Stop(sample);
}
void AIL_resume_sample(HSAMPLE sample) {
    Rec("AIL_resume_sample", tSampleName{sample});
    Resume(sample);
}
void AIL_end_sample(HSAMPLE sample) {
    Rec("AIL_end_sample", tSampleName{sample});
    End(sample);
}
int AIL_sample_status(HSAMPLE sample) {
    return Status(sample);
}

void AIL_sample_ms_position(HSAMPLE sample, int* total, int* current) {
    Rec("AIL_sample_ms_position", tSampleName{sample});
    // Both outputs are set before the checks, so an unusable or empty sample reads as 0 of 0.
    if (total) *total = 0;
    if (current) *current = 0;
    if (!Usable(sample) || !sample->hasFile) return;
    // Times are at the playback rate, not the file's: 44100 frames played at 22050 Hz last 2000
    // ms.
    const int rate = sample->rate > 0 ? sample->rate : sample->fileRate;
    if (rate <= 0) return;
    // The product needs 64 bits: 32 would overflow beyond 2147483 frames, about 48 seconds at
    // 44100 Hz.
    if (total) *total = static_cast<int>(static_cast<long long>(sample->frames) * 1000 / rate);
    if (current) {
        ALint offset = 0;
        // The offset counts buffer frames whatever the pitch, so the same rate converts it to
        // time.
        alGetSourcei(sample->source, AL_SAMPLE_OFFSET, &offset);
        *current = static_cast<int>(static_cast<long long>(offset) * 1000 / rate);
    }
}

// ---- 3D samples ----

H3DPOBJECT AIL_allocate_3D_sample_handle(HPROVIDER provider) {
    H3DPOBJECT s = nullptr;
    // The index is tested first because an unknown handle gives -1 + 1 = 0, which would match
    // openProvider while no provider is open.
    if (IndexOf(provider) >= 0 && IndexOf(provider) + 1 == g.openProvider)
        s = Allocate(true);
    else
        detail::SetError("the provider is not open");
    Rec("AIL_allocate_3D_sample_handle", "->", tSampleName{s});
    return s;
}

void AIL_release_3D_sample_handle(H3DPOBJECT sample) {
    Rec("AIL_release_3D_sample_handle", tSampleName{sample});
    Release(sample);
}

int AIL_set_3D_sample_file(H3DPOBJECT sample, const void* image, std::size_t bytes) {
    Rec("AIL_set_3D_sample_file", tSampleName{sample}, bytes);
    return SetFile(sample, image, bytes);
}

void AIL_set_3D_sample_playback_rate(H3DPOBJECT sample, int hz) {
    Rec("AIL_set_3D_sample_playback_rate", tSampleName{sample}, hz);
    SetRate(sample, hz);
}

void AIL_set_3D_sample_volume(H3DPOBJECT sample, float volume) {
    Rec("AIL_set_3D_sample_volume", tSampleName{sample}, volume);
    if (!Usable(sample)) return;
    sample->volume = volume;
    ApplyGain(*sample);
}

void AIL_set_3D_sample_distances(H3DPOBJECT sample, float max, float min) {
    Rec("AIL_set_3D_sample_distances", tSampleName{sample}, max, min);
    if (!Usable(sample)) return;
    sample->maxDist = max, sample->minDist = min;
    ApplyDistances(*sample);
}

void AIL_set_3D_sample_effects_level(H3DPOBJECT sample, float level) {
    Rec("AIL_set_3D_sample_effects_level", tSampleName{sample}, level);
    if (!Usable(sample)) return;
    // Negative levels are kept apart from 0: -1 sends the sample to the room at full level, while
    // 0 sends nothing.
    sample->effects = level < 0 ? -1.0f : Clamp(level, 0, 1);
    ApplyPaths(*sample);
}

void AIL_set_3D_sample_obstruction(H3DPOBJECT sample, float obstruction) {
    Rec("AIL_set_3D_sample_obstruction", tSampleName{sample}, obstruction);
    if (!Usable(sample)) return;
    sample->obstruction = Clamp(obstruction, 0, 1);
    ApplyPaths(*sample);
}

void AIL_set_3D_sample_occlusion(H3DPOBJECT sample, float occlusion) {
    Rec("AIL_set_3D_sample_occlusion", tSampleName{sample}, occlusion);
    if (!Usable(sample)) return;
    sample->occlusion = Clamp(occlusion, 0, 1);
    ApplyPaths(*sample);
}

void AIL_set_3D_sample_cone(H3DPOBJECT sample, float inner, float outer, int outerVolume) {
    Rec("AIL_set_3D_sample_cone", tSampleName{sample}, inner, outer, outerVolume);
    if (!Usable(sample)) return;
    // Repeated values are left out here because ApplyCone, unlike the gain and pitch functions,
    // sends its settings unconditionally.
    if (inner == sample->coneInner && outer == sample->coneOuter && outerVolume == sample->coneOuterVolume)
        return;
    sample->coneInner = inner, sample->coneOuter = outer, sample->coneOuterVolume = outerVolume;
    ApplyCone(*sample);
}

void AIL_3D_sample_cone(H3DPOBJECT sample, float* inner, float* outer, int* outerVolume) {
    const bool ok = Usable(sample);
    // An unusable sample reports the values of a fresh one: a full circle at full volume.
    if (inner) *inner = ok ? sample->coneInner : 360.0f;
    if (outer) *outer = ok ? sample->coneOuter : 360.0f;
    if (outerVolume) *outerVolume = ok ? sample->coneOuterVolume : 127;
}

void AIL_set_3D_sample_loop_block(H3DPOBJECT sample, int start, int end) {
    Rec("AIL_set_3D_sample_loop_block", tSampleName{sample}, start, end);
    SetLoopBlock(sample, start, end);
}

void AIL_set_3D_sample_loop_count(H3DPOBJECT sample, int count) {
    Rec("AIL_set_3D_sample_loop_count", tSampleName{sample}, count);
    SetLoopCount(sample, count);
}

void AIL_set_3D_position(H3DPOBJECT sample, float x, float y, float z) {
    Rec("AIL_set_3D_position", tSampleName{sample}, x, y, z);
    if (!Usable(sample)) return;
    // The position is kept as well, since Distance works from it when the gain is decided.
    sample->pos[0] = x, sample->pos[1] = y, sample->pos[2] = z;
    // the library's z runs ahead, OpenAL's behind the listener
    alSource3f(sample->source, AL_POSITION, x, y, -z);
    // The gain is touched only when the sample crosses its maximum distance; attenuation inside it
    // is OpenAL's work.
    const bool muted = Distance(*sample) > sample->maxDist;
    if (muted != sample->alMuted) ApplyGain(*sample);
}

void AIL_set_3D_orientation(H3DPOBJECT sample, float atX, float atY, float atZ, float upX, float upY,
                            float upZ) {
    Rec("AIL_set_3D_orientation", tSampleName{sample}, atX, atY, atZ, upX, upY, upZ);
    if (!Usable(sample)) return;
    // Kept even without a cone, so that ApplyCone can send the direction if a cone is set later.
    // The up vector is recorded only.
    sample->at[0] = atX, sample->at[1] = atY, sample->at[2] = atZ;
    if (sample->coneInner < 360) alSource3f(sample->source, AL_DIRECTION, atX, atY, -atZ);
}

void AIL_set_3D_velocity_vector(H3DPOBJECT sample, float x, float y, float z) {
    Rec("AIL_set_3D_velocity_vector", tSampleName{sample}, x, y, z);
    // The velocity is not stored: it goes straight to OpenAL, where it drives the Doppler shift. A
    // speed of 0.01 units a millisecond becomes 10 units a second.
    if (!Usable(sample)) return;
    // units per millisecond to units per second
    alSource3f(sample->source, AL_VELOCITY, x * 1000.0f, y * 1000.0f, -z * 1000.0f);
}

void AIL_start_3D_sample(H3DPOBJECT sample) {
    Rec("AIL_start_3D_sample", tSampleName{sample});
    Start(sample);
}
void AIL_stop_3D_sample(H3DPOBJECT sample) {
    Rec("AIL_stop_3D_sample", tSampleName{sample});
    Stop(sample);
}
void AIL_resume_3D_sample(H3DPOBJECT sample) {
    Rec("AIL_resume_3D_sample", tSampleName{sample});
    Resume(sample);
}
void AIL_end_3D_sample(H3DPOBJECT sample) {
    Rec("AIL_end_3D_sample", tSampleName{sample});
    End(sample);
}
int AIL_3D_sample_status(H3DPOBJECT sample) {
    return Status(sample);
}

// ---- benchmark baseline ----

void BenchSetDirect(const BenchSourceValues* values, int count) {
    // Writes straight to the sources, with neither recording nor comparison, as a measure of the
    // bare OpenAL cost. The samples' stored positions and remembered reference distances are not
    // updated, so they may differ from the sources afterwards.
    for (int i = 0; i < count; ++i) {
        const BenchSourceValues& v = values[i];
        if (!Usable(v.sample)) continue;
        const ALuint src = v.sample->source;
        alSource3f(src, AL_POSITION, v.pos[0], v.pos[1], -v.pos[2]);
        alSource3f(src, AL_VELOCITY, v.vel[0] * 1000.0f, v.vel[1] * 1000.0f, -v.vel[2] * 1000.0f);
        alSourcef(src, AL_REFERENCE_DISTANCE, v.refDistance);
    }
}

void BenchPauseMixing(bool pause) {
    // Pausing is an optional extension of the device; without it the call has no effect.
    if (!g.driver || !alcIsExtensionPresent(g.driver->device, "ALC_SOFT_pause_device")) return;
    using Pause = void(ALC_APIENTRY*)(ALCdevice*);
    auto* f = reinterpret_cast<Pause>(
        alcGetProcAddress(g.driver->device, pause ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT"));
    if (f) f(g.driver->device);
}

void BenchUseNullOutput() {
    // The last argument 0 keeps a value already set in the environment. The call must come before
    // the first device is opened, as OpenAL Soft reads the variable when it starts.
    setenv("ALSOFT_DRIVERS", "null", 0);
}

} // namespace soundlib

// The sound system on the sound library: construction and destruction, the driver with its
// fall-backs, the 3D provider, reverb, volume and speakers, and the console commands.
#include "engine/sound/zSndMSS.h"

#include "engine/base/zError.h"
#include "engine/base/zExceptionHandler.h"
#include "engine/base/zoption.h"
#include "engine/script/zParser.h"
#include "engine/ui/zConsole.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"
#include "platform/win32/sysinfo.h"

#include <cstring>

using namespace soundlib;

// The static state below is shared by the whole sound system and outlives any single object, so
// the constructor sets much of it back before it opens anything. Start-up has a fixed order: the
// effect script fills prefs, InitializeMSS opens driver, 3D provider and reverb filter from prefs
// and the options, and only then are reverb, speakers and the sound pool set up. The destructor
// ends sounds and samples before provider, driver and library close. Console commands arrive
// through the static EvalFunc, which reaches the living object through s_active.
zCDrvProperties_MSS zCSndSys_MSS::prefs;
float zCSndSys_MSS::RANGE_SCALE = 1.0f;
int zCSndSys_MSS::s_showSoundInfo = 0;
int zCSndSys_MSS::s_noSoundUpdate = 0;
int zCSndSys_MSS::s_showSounds = 0;
zCParser* zCSndSys_MSS::s_sfxParser = nullptr;
zCVob* zCSndSys_MSS::s_listener = nullptr;
zMAT4 zCSndSys_MSS::s_listenerInv = Alg_Identity3D();
HDIGDRIVER zCSndSys_MSS::s_driver = nullptr;
HPROVIDER zCSndSys_MSS::s_provider = 0;
// -1 while no provider is open, else the row of kProviders that was really opened; after a
// fall-back this differs from the row asked for.
int zCSndSys_MSS::s_providerIndex = -1;
zSTRING zCSndSys_MSS::s_providerName;
HPROVIDER zCSndSys_MSS::s_reverbFilter = 0;
// Together with s_reverbWeight this remembers the last preset sent to the provider, so that
// SetGlobalReverbPreset can drop a repeated call.
int zCSndSys_MSS::s_roomType = 0;
float zCSndSys_MSS::s_reverbWeight = 1.0f;
float zCSndSys_MSS::s_globalOcclusion = 0;
float zCSndSys_MSS::s_savedVolume = 0;
zCSndFrame* zCSndSys_MSS::s_editFrame = nullptr;

namespace {

// One selectable provider. libName must equal the name the library enumerates, character for
// character, because Start3DProvider compares the two with strcmp; display is the text
// GetProviderName hands out.
struct tProviderRow {
    const char* key;
    const char* display;
    const char* file; // the library's provider file (not read here)
    const char* libName;
    float distanceFactor;
};

// The row order is part of the interface: the option "soundProviderIndex" holds a row number, and
// GetNumProvider offers just the first three rows unless "extendedProviders" is set. Moving a row
// changes what a stored index means.
const tProviderRow kProviders[zCSndSys_MSS::kNumProviderRows] = {
    {"MILES", "Miles Fast", "MssSoft.m3d", "Miles Fast 2D Positional Audio", 1.0f},
    {"DS3D_HW", "DirectSound3D HW", "MssDS3D.m3d", "DirectSound3D Hardware Support", 0.01f},
    {"EAX2", "Creative EAX 2", "MssEAX.m3d", "Creative Labs EAX 2 (TM)", 0.01f},
    {"DOLBY", "Dolby Surround", "MssSoft.m3d", "Dolby Surround", 0.01f},
    {"RSX", "RSX 3D Audio", "MssRSX.m3d", "RAD Game Tools RSX 3D Audio", 0.01f},
    {"DS3D_SW", "DirectSound3D SW", "MssDS3D.m3d", "DirectSound3D Software Emulation", 0.01f},
    {"DX7_PV", "DS3D7 SW - Pan/Volume", "MssDX7.m3d", "DirectSound3D 7+ Software - Pan and Volume", 0.01f},
    {"DX7_HRTF", "DS3D7 SW - light HRTF", "MssDX7.m3d", "DirectSound3D 7+ Software - Light HRTF", 0.01f},
    {"DX7_FULL", "DS3D7 SW - full HRTF", "MssDX7.m3d", "DirectSound3D 7+ Software - Full HRTF", 0.01f},
    {"EAX", "Creative EAX", "MssEAX.m3d", "Creative Labs EAX (TM)", 0.01f},
    {"EAX3", "Creative EAX 3", "MssEAX.m3d", "Creative Labs EAX 3 (TM)", 0.01f},
    {"A3D", "Aureal A3D", "MssA3D.m3d", "Aureal A3D Interactive (TM)", 0.01f},
    {"A3D2", "Aureal A3D 2.0", "MssA3D.m3d", "Aureal A3D 2.0 (TM)", 0.01f},
};
// Must stay the index of the "MILES" row, as it is both the default and the fall-back for a bad
// index or a provider that does not open.
constexpr int kMilesRow = 0;

// Turns the table's texts into zSTRING objects once, at the first call, so callers can keep the
// returned references. which is 0 for the key, 1 for the display name, 2 for the library name.
// Neither index is checked here, so the caller must pass a valid row.
const zSTRING& RowText(int row, int which) {
    static zSTRING texts[zCSndSys_MSS::kNumProviderRows][3];
    static const bool filled = [] {
        for (int i = 0; i < zCSndSys_MSS::kNumProviderRows; ++i) {
            texts[i][0] = kProviders[i].key;
            texts[i][1] = kProviders[i].display;
            texts[i][2] = kProviders[i].libName;
        }
        return true;
    }();
    (void)filled;
    return texts[row][which];
}

// Set by the constructor and cleared by the destructor. The console function stays registered
// after the object is gone, so it has to test this for null.
zCSndSys_MSS* s_active = nullptr;

// The crash handler frees the sound system before the process ends.
void CrashRelease() {
    // Deleting runs the full shut-down, which also takes this callback off the handler's list. The
    // pointer is cleared so that later code sees no sound system; with none created the delete
    // does nothing.
    delete zsound;
    zsound = nullptr;
}

// The screen listing of the sounds while "ZTOGGLE SHOWSOUNDS" is on.
class zCSndDebugCallback : public zCWorldPerFrameCallback {
public:
    void DoWorldPerFrameCallback(zCWorld*, zCCamera*) override { zCWavePool::GetPool().DebugInfo2(); }
};
// A single object, so that registering and unregistering pass the same address.
zCSndDebugCallback sndDebugCallback;

// Words are counted from 1: for "EDIT SOUND X", word 3 is "X".
zSTRING Word(const zSTRING& s, unsigned n) {
    return s.PickWord(n, " ", " ");
}

} // namespace

const zSTRING& zCSndSys_MSS::GetProviderKey(int row) {
    return RowText(row, 0);
}
const zSTRING& zCSndSys_MSS::GetProviderRowMilesName(int row) {
    return RowText(row, 2);
}

// ---- construction and destruction -----------------------------------------------------------

zCSndSys_MSS::zCSndSys_MSS() {
    // The matching removal is in the destructor.
    zCExceptionHandler::AddUnhandledExceptionReleaseCallback(&CrashRelease);
    zERR_MESSAGE(5, 0, zSTRING("C: *** Miles Sound System implementation ") + "v 0.1");
    s_active = this;
    // The listener is held with one reference, so one left from before is released before the
    // pointer is cleared.
    if (s_listener) s_listener->Release();
    s_listener = nullptr;
    s_listenerInv = Alg_Identity3D();
    SetSound3DDefaultRadius(3500.0f);
    speakerType = zSPEAKER_TYPE_2_SPEAKER;
    s_roomType = 0;
    s_reverbWeight = 1.0f;
    s_globalOcclusion = 0;
    s_savedVolume = 0;
    // Back to the defaults before the script is read, so values the script does not set are not
    // left over from an earlier sound system.
    prefs = zCDrvProperties_MSS();
    zCActiveSnd::maxChannels = 16;

    if (zoptions) zoptions->ChangeDir(DIR_SCRIPTS);
    if (!s_sfxParser) s_sfxParser = new zCParser(100);
    const zSTRING source("system\\sfx.src");
    if (!s_sfxParser->LoadSystemScript(source)) {
        zerr.Fault("C: SND: the sound-effect script " + source + " could not be loaded");
    } else {
        // The parser writes script values straight into the C++ object, so the class is bound to
        // its block only when the script's class size equals the struct's. A mismatch would put
        // values into the wrong fields.
        if (s_sfxParser->CheckClassSize(zSTRING("C_SFX"), static_cast<int>(sizeof(zTSndFrameScript))))
            s_sfxParser->AddClassOffset(zSTRING("C_SFX"), 0, zPAR_BLOCK_POS(zCSndFrame, script));
        if (s_sfxParser->CheckClassSize(zSTRING("C_SNDSYS_CFG"),
                                        static_cast<int>(sizeof(zTSndSysConfigScript))))
            s_sfxParser->AddClassOffset(zSTRING("C_SNDSYS_CFG"), 0,
                                        zPAR_BLOCK_POS(zCDrvProperties_MSS, script));
        if (s_sfxParser->GetSymbol(zSTRING("sndSysConfig"))) {
            // Fills prefs.script with volume, bit depth, stereo and channel count. This has to
            // come before InitializeMSS, which builds the driver's wave format from these values.
            s_sfxParser->CreateInstance(zSTRING("sndSysConfig"), &prefs, "C_SNDSYS_CFG");
            zCActiveSnd::maxChannels = prefs.script.numChannels;
        }
    }

    InitializeMSS();
    if (reverbEnabled) SetGlobalReverbPreset(0, 0.0f);
    const int speaker = zoptions ? zoptions->ReadInt(zOPT_SEC_INTERNAL, "soundSpeakerIndex", 0) : 0;
    // The speaker type is sent to the 3D provider, so this has to follow InitializeMSS.
    SetSpeakerType(static_cast<zTSpeakerType>(speaker));

    // The console keeps its commands beyond this object; the static flag stops a second sound
    // system from registering them again.
    static bool registered = false;
    if (!registered) {
        zcon.Register("TOGGLE SOUNDINFO", "Toggles sound debugging messages");
        zcon.Register("ZTOGGLE SHOWSOUNDS", "Toggles sound debugging messages(2)");
        zcon.Register("EDIT SOUNDSYSPREFS", "edits sound system preferences");
        zcon.Register("EDIT SOUND", "edits a sound effect");
        zcon.Register("SOUNDSTAT", "shows sound mem used");
        zcon.AddEvalFunc(&EvalFunc);
        registered = true;
    }
    zCActiveSnd::InitPreAllocedData();
    s_editFrame = new zCSndFrame;
}

zCSndSys_MSS::~zCSndSys_MSS() {
    zCExceptionHandler::RemoveUnhandledExceptionReleaseCallback(&CrashRelease);
    zERR_MESSAGE(5, 0, "C: Shutting down MSS");
    // The frame's destructor removes its active sounds and lets its wave go, so it runs while the
    // sound list and the library are still up.
    delete s_editFrame;
    s_editFrame = nullptr;
    delete sfxConsole;
    delete frmConsole;
    sfxConsole = frmConsole = nullptr;
    if (s_showSounds && s_listener && s_listener->GetHomeWorld())
        s_listener->GetHomeWorld()->UnregisterPerFrameCallback(&sndDebugCallback);
    s_showSounds = 0;
    // Takes the library handles away from the sounds first, so that the removals below find no
    // sample left to end or to hand to the handle manager.
    DisposeAllSampleHandles();
    RemoveAllActiveSounds();
    // the pool's records go next: no sound may stay in the list
    while (zCActiveSnd::activeSndList.GetNum() > 0)
        zCActiveSnd::RemoveSound(zCActiveSnd::activeSndList[zCActiveSnd::activeSndList.GetNum() - 1]);
    // The manager still holds samples given back by sounds that finished earlier; they have to go
    // before the provider and the driver close.
    zsndHandleMan.DisposeAllSamples();
    const zCArray<zCObject*>& living = zCSoundFX::classDef.objectList;
    for (int i = 0; i < living.GetNum(); ++i)
        if (living[i]->_GetClassDef() == &zCSndFX_MSS::classDef)
            static_cast<zCSndFX_MSS*>(living[i])->SetInUse(0);
    // From here the order is provider, driver, library: each depends on the one closed after it.
    CloseProvider();
    AIL_waveOutClose(s_driver);
    s_driver = nullptr;
    AIL_shutdown();
    zCActiveSnd::CleanupPreAllocedData();
    zERR_MESSAGE(10, 0, "C: done");
    delete s_sfxParser;
    s_sfxParser = nullptr;
    if (s_listener) s_listener->Release();
    s_listener = nullptr;
    if (s_active == this) s_active = nullptr;
}

// ---- the library, the driver and the provider --------------------------------------------------

void zCSndSys_MSS::InitializeMSS() {
    // provider files are the library's own: nothing is deleted, copied or searched for here
    int providerIndex =
        zoptions ? zoptions->ReadInt(zOPT_SEC_INTERNAL, "soundProviderIndex", kMilesRow) : kMilesRow;
    // The index comes from the options and may be any number; 13 or -1, for example, is replaced
    // by row 0 with a warning.
    if (providerIndex < 0 || providerIndex >= kNumProviderRows) {
        zerr.Warning("C: SND: soundProviderIndex " + zSTRING(providerIndex) + " names no provider, using " +
                     kProviders[kMilesRow].key);
        providerIndex = kMilesRow;
    }
    SetReverbEnabled(zoptions ? zoptions->ReadBool(zOPT_SEC_SOUND, "soundUseReverb", 1) : 1);
    AIL_startup();
    char version[81] = {};
    AIL_MSS_version(version, sizeof version);
    zERR_MESSAGE(5, 0, zSTRING("C: SND: *** mss.dll version ") + version);

    const int channels = prefs.script.useStereo ? 2 : 1;
    const int rateIndex = zoptions ? zoptions->ReadInt(zOPT_SEC_INTERNAL, "soundSampleRateIndex", 0) : 0;
    // Option value 1 starts at 44100 Hz, any other at 22050 Hz.
    const int firstRate = rateIndex == 1 ? 44100 : 22050;
    int rate = firstRate;
    win32::OSVERSIONINFO os;
    const bool ntFamily = win32::GetVersionEx(&os) && os.platformId == 2;
    // Tries formats until one opens. Each failure halves the rate; below 11025 Hz the bit depth
    // drops from 16 to 8 and the rate starts again; after that the waveOut preference is set and
    // the whole series repeats. Starting at 22050 Hz and 16 bits, the tries are 22050/16,
    // 11025/16, 22050/8, 11025/8, then the same four through waveOut, then the fatal error.
    for (;;) {
        if (rate < 11025) {
            // the player is told the switch that starts the game without a sound device
            zerr.Fatal(zSTRING("C: failed to initialize sound, MSS reported: ") + AIL_last_error() +
                       " (start with -ZNOSOUND to play without sound)");
            return;
        }
        AILPCMFORMAT& f = prefs.waveFormat;
        f.formatTag = 1;
        f.channels = static_cast<std::uint16_t>(channels);
        f.samplesPerSec = static_cast<std::uint32_t>(rate);
        f.bitsPerSample = static_cast<std::uint16_t>(prefs.script.bitDepth);
        // Bytes per sample frame: 2 channels at 16 bits give 4, and at 22050 Hz that makes 88200
        // bytes per second. Both are worked out anew on each pass because rate and depth change.
        f.blockAlign = static_cast<std::uint16_t>(channels * prefs.script.bitDepth / 8);
        f.avgBytesPerSec = f.blockAlign * f.samplesPerSec;
        if (AIL_waveOutOpen(&s_driver, nullptr, -1, &f) == 0) {
            // From here prefs holds the rate that really opened, not the one the script asked for.
            prefs.script.sampleRate = rate;
            char config[256] = {};
            AIL_digital_configuration(s_driver, nullptr, nullptr, config, sizeof config);
            const zSTRING description = zSTRING("Device: ") + config;
            // The driver did open, but only emulated, so it is closed and the same rate and depth
            // are tried through waveOut. The preference test keeps this from happening twice,
            // which would otherwise loop without end.
            if (ntFamily && AIL_get_preference(DIG_USE_WAVEOUT) == 0 && description.Search("Emulated") >= 0) {
                zERR_MESSAGE(4, 0, "C: SND: DirectSound is emulated, switching to MME");
                AIL_waveOutClose(s_driver);
                s_driver = nullptr;
                AIL_set_preference(DIG_USE_WAVEOUT, 1);
                continue;
            }
            zERR_MESSAGE(5, 0, "C: SND: success :" + description);
            break;
        }
        s_driver = nullptr;
        rate /= 2;
        if (rate >= 11025) continue;
        if (prefs.script.bitDepth == 16) {
            prefs.script.bitDepth = 8;
            rate = firstRate;
        } else if (AIL_get_preference(DIG_USE_WAVEOUT)) {
            // Both driver kinds have failed at both depths; a rate below 11025 sends the next pass
            // into the error branch.
            rate = 0; // ends in the fatal error
        } else {
            zerr.Warning(zSTRING("C: SND: failed opening DirectSound, MSS reported error: ") +
                         AIL_last_error());
            zerr.Warning("C: SND: trying to open standard windows MME driver (not recommended)");
            AIL_set_preference(DIG_USE_WAVEOUT, 1);
            // The new driver kind gets the full series again, so depth and rate both go back to
            // their starting values.
            prefs.script.bitDepth = 16;
            rate = firstRate;
        }
    }
    AIL_set_digital_master_volume_level(s_driver, prefs.script.volume);
    if (!Start3DProvider(providerIndex))
        zerr.Fatal(
            "C: zCSndSys_MSS::InitializeMSS(): could not initialize 3D Provider. wrong/illegal provider in "
            "korvad.ini ?");

    HPROENUM next = HPROENUM_FIRST;
    HPROVIDER filter = 0;
    char name[129];
    s_reverbFilter = 0;
    HPROVIDER reverb = 0;
    while (AIL_enumerate_filters(&next, &filter, name, sizeof name)) {
        zERR_MESSAGE(5, 0, zSTRING("C: SND: found filter: ") + name);
        // The search is made on an upper-case copy, so the spelling of the filter's name does not
        // matter. When several match, the last one is taken.
        zSTRING upper(name);
        upper.Upper();
        if (upper.Search("REVERB3") >= 0) reverb = filter;
    }
    if (!reverb) {
        zerr.Warning(
            "C: SND: no reverb filter for ambient sounds found. Ambient sounds won't have reverb and "
            "occlusion!");
    } else {
        zERR_MESSAGE(4, 0, "C: SND: opening reverb3 filter processor");
        // s_reverbFilter is set only once the filter has opened, so a handle other than 0 always
        // means a usable filter.
        if (AIL_open_filter(reverb, s_driver) == 0) s_reverbFilter = reverb;
    }
}

int zCSndSys_MSS::Start3DProvider(int index) {
    if (index < 0 || index >= kNumProviderRows) index = kMilesRow;
    // Two attempts at most: the row asked for, then the default row. Asking for the default row
    // simply tries it twice.
    for (int attempt = 0; attempt < 2; ++attempt) {
        HPROENUM next = HPROENUM_FIRST;
        HPROVIDER p = 0, found = 0;
        char name[129];
        int n = 0;
        while (AIL_enumerate_3D_providers(&next, &p, name, sizeof name)) {
            zERR_MESSAGE(5, 0, zSTRING("C: found 3d sound provider: ") + name);
            ++n;
            if (std::strcmp(name, kProviders[index].libName) == 0) {
                found = p;
                break;
            }
        }
        prefs.numProviders = n;
        if (n <= 0 || !found)
            ASSERT_FAIL(
                "n > 0 && foundProvider", __FILE__, __LINE__,
                "illegal number of provider found. there has to be at least one M3D provider in the system "
                "directory!");
        if (found && AIL_open_3D_provider(found) == 0) {
            // Handle, row and name are set together and only after a successful open;
            // CloseProvider clears all three again.
            s_provider = found;
            s_providerIndex = index;
            s_providerName = kProviders[index].libName;
            AIL_set_3D_distance_factor(found, kProviders[index].distanceFactor);
            zERR_MESSAGE(5, 0, "C: used 3d sound provider: " + s_providerName);
            return 1;
        }
        zerr.Warning(zSTRING("C: could not initialize 3d provider, reason: ") + AIL_last_error());
        if (attempt == 1) break;
        // The option is changed as well, so that it no longer names the row that failed.
        if (zoptions) zoptions->WriteInt(zOPT_SEC_INTERNAL, "soundProviderIndex", kMilesRow);
        index = kMilesRow;
    }
    return 0;
}

void zCSndSys_MSS::CloseProvider() {
    // Makes a second call, or one without an open provider, harmless.
    if (!s_provider) return;
    AIL_close_3D_provider(s_provider);
    s_provider = 0;
    s_providerIndex = -1;
    s_providerName.Clear();
}

// ---- providers, speakers, reverb, volume ------------------------------------------------------

int zCSndSys_MSS::GetNumProvider() {
    const int extended = zoptions ? zoptions->ReadBool(zOPT_SEC_SOUND, "extendedProviders", 0) : 0;
    return extended ? kNumProviderRows : 3;
}

const zSTRING* zCSndSys_MSS::GetProviderName(int index) {
    // Accepts each row of the table, including those GetNumProvider does not offer.
    if (index < 0 || index >= kNumProviderRows) return nullptr;
    return &RowText(index, 1);
}

void zCSndSys_MSS::SetSpeakerType(zTSpeakerType type) {
    if (type >= 0 && type <= 5)
        AIL_set_3D_speaker_type(s_provider, type);
    else
        zERR_MESSAGE(10, 0, "C: speaker type not supported");
    speakerType = type;
}

void zCSndSys_MSS::SetReverbEnabled(int enabled) {
    // The reset has to come before the flag changes, because SetGlobalReverbPreset returns at once
    // while reverb is disabled and the old room would stay set.
    if (reverbEnabled && !enabled) SetGlobalReverbPreset(0, 0.0f);
    reverbEnabled = enabled;
}

void zCSndSys_MSS::SetGlobalReverbPreset(int preset, float weight) {
    if (!reverbEnabled) return;
    // Every provider but this one gets half the weight. The halving comes before the comparison
    // because the stored weight is the halved one: a call with 0.8 stores 0.4, and the same call
    // again is recognised as a repeat.
    if (!(s_providerName == "Creative Labs EAX 2 (TM)")) weight *= 0.5f;
    if (preset == s_roomType && weight == s_reverbWeight) return;
    AIL_set_3D_room_type(s_provider, preset);
    s_roomType = preset;
    s_reverbWeight = preset == 0 ? 0.0f : weight;
}

void zCSndSys_MSS::SetMasterVolume(float v) {
    const int def = AIL_get_preference(DIG_DEFAULT_VOLUME);
    // -1 asks for the library's default volume, 127 divided by the preference: a preference of 127
    // gives 1.0, one of 100 gives 1.27, and 0 gives 1.0 to avoid dividing by zero.
    prefs.script.volume = v == -1.0f ? (def ? 127.0f / float(def) : 1.0f) : v;
    AIL_set_digital_master_volume_level(s_driver, prefs.script.volume);
}

float zCSndSys_MSS::GetMasterVolume() {
    const int def = AIL_get_preference(DIG_DEFAULT_VOLUME);
    const float defaultVolume = def ? 127.0f / float(def) : 1.0f;
    // The reverse of SetMasterVolume: the default volume reads back as -1. With a preference of
    // 127, a volume set to 1.0 is therefore also reported as -1.
    return prefs.script.volume == defaultVolume ? -1.0f : prefs.script.volume;
}

void zCSndSys_MSS::MuteSFX() {
    // A toggle. The saved value starts at 0, so from 0.8 the first call leaves volume 0 and saves
    // 0.8, and the second call exchanges them back.
    std::swap(prefs.script.volume, s_savedVolume);
    AIL_set_digital_master_volume_level(s_driver, prefs.script.volume);
}

void zCSndSys_MSS::SetNumAudioChannels(int n) {
    AIL_set_preference(DIG_MIXER_CHANNELS, n);
    prefs.script.numChannels = n;
    // The sound list has its own copy of the limit, so both must change together with the
    // library's preference.
    zCActiveSnd::maxChannels = n;
}

float zCSndSys_MSS::GetCPULoad() {
    return float(AIL_digital_CPU_percent(s_driver)) * 0.01f;
}

zCParser* zCSndSys_MSS::GetSFXParser() {
    return s_sfxParser;
}

int zCSndSys_MSS::GetUsedSoundMem() const {
    // A loader thread may load or free waves meanwhile, and the byte count changes under this same
    // lock.
    zCCriticalSectionLock guard(zCWavePool::GetPool().GetLock());
    return zCWaveData::s_usedSoundMem;
}

int zCSndSys_MSS::GetNumSoundsPlaying() const {
    int n = 0;
    // The list may also hold sounds that wait without being started; these are not counted.
    for (zCActiveSnd* snd : zCActiveSnd::activeSndList)
        n += snd->active ? 1 : 0;
    return n;
}

void zCSndSys_MSS::RemoveAllActiveSounds() {
    // Goes from the end because each removal shortens the list; the bound is tested again in case
    // it shrank by more than one. Sounds that are not active stay.
    for (int i = zCActiveSnd::activeSndList.GetNum() - 1; i >= 0; --i)
        if (i < zCActiveSnd::activeSndList.GetNum() && zCActiveSnd::activeSndList[i]->active)
            zCActiveSnd::RemoveSound(zCActiveSnd::activeSndList[i]);
}

void zCSndSys_MSS::DisposeAllSampleHandles() {
    for (zCActiveSnd* snd : zCActiveSnd::activeSndList) {
        if (snd->sample3D) {
            // A sample that is still in use is ended before its handle is released.
            if (AIL_3D_sample_status(snd->sample3D) != SMP_FREE) AIL_end_3D_sample(snd->sample3D);
            AIL_release_3D_sample_handle(snd->sample3D);
            snd->sample3D = nullptr;
        }
        if (snd->sample) {
            HSAMPLE s = snd->sample;
            if (AIL_sample_status(s) != SMP_FREE) AIL_stop_sample(s);
            AIL_release_sample_handle(s);
            zSndWaitForStatus2D(s, SMP_FREE, "zCSndSys_MSS::DisposeAllSampleHandles");
            snd->sample = nullptr;
        }
        snd->active = 0;
    }
}

// ---- the console ------------------------------------------------------------------------------

int zCSndSys_MSS::EvalFunc(const zSTRING& command, zSTRING& answer) {
    // Commands are matched in upper case on a copy. The result is 1 when a command was recognised,
    // even if it could do nothing, and 0 when none matched.
    zSTRING line(command);
    line.Upper();
    const zSTRING w1 = Word(line, 1), w2 = Word(line, 2), w3 = Word(line, 3);
    zCSndSys_MSS* sys = s_active;
    if (w1 == "TOGGLE" && w2 == "SOUNDINFO") {
        s_showSoundInfo = !s_showSoundInfo;
        answer = s_showSoundInfo ? "sound debug messages enabled" : "sound debug messages disabled";
        return 1;
    }
    if (w1 == "TOGGLE" && w2 == "SOUNDUPDATE") {
        s_noSoundUpdate = !s_noSoundUpdate;
        answer = s_noSoundUpdate ? "no sound update on" : "no sound update off";
        return 1;
    }
    if (w1 == "ZTOGGLE" && w2 == "SHOWSOUNDS") {
        s_showSounds = !s_showSounds;
        // The listing is drawn by the world the listener is in; without one only the flag changes.
        zCWorld* world = s_listener ? s_listener->GetHomeWorld() : nullptr;
        if (world) {
            if (s_showSounds)
                world->RegisterPerFrameCallback(&sndDebugCallback);
            else
                world->UnregisterPerFrameCallback(&sndDebugCallback);
        }
        answer = s_showSounds ? "sound cache messages enabled" : "sound cache messages disabled";
        return 1;
    }
    if (w1 == "EDIT" && w2 == "SOUNDSYSPREFS") {
        // The toggles above need only static state, while this command needs the object that owns
        // the console window.
        if (!sys || !s_sfxParser) return 1;
        zcon.Hide();
        delete sys->sfxConsole;
        sys->sfxConsole = new zCConsole(0, 0, "Sound System Preferences");
        sys->sfxConsole->SetParser(s_sfxParser);
        sys->sfxConsole->SetChangedFunc(&SfxCon_ParamChanged);
        sys->sfxConsole->EditInstance(zSTRING("SNDSYSCONFIG"), &prefs);
        sys->sfxConsole->SetFocus();
        return 1;
    }
    if (w1 == "EDIT" && w2 == "SOUND") {
        if (w3.IsEmpty() || !sys || !s_sfxParser || !s_editFrame) return 1;
        // another class's instance laid over the frame would write past it
        if (!IsSoundInstance(w3)) {
            answer = "Sound Identifier \"" + w3 + "\" unknown !";
            return 1;
        }
        zcon.Hide();
        // Each edit opens a new window, so the one from the previous edit is freed first.
        delete sys->frmConsole;
        sys->frmConsole = new zCConsole(0, 0, "Sound");
        sys->frmConsole->SetParser(s_sfxParser);
        sys->frmConsole->SetChangedFunc(&FrmCon_ParamChanged);
        s_sfxParser->CreateInstance(w3, s_editFrame, "C_SFX");
        // FrmCon_ParamChanged compares file names as they are written, so the name is brought to
        // upper case, as it is in the frames CreateFrame fills.
        s_editFrame->script.file.Upper();
        // This name is how FrmCon_ParamChanged finds the frames that the edit applies to.
        s_editFrame->instance = w3;
        sys->frmConsole->EditInstance(w3, s_editFrame);
        sys->frmConsole->SetFocus();
        return 1;
    }
    if (w1 == "SOUNDSTAT") {
        answer = "sound Mem Used: " + zSTRING(sys ? sys->GetUsedSoundMem() : 0);
        zCWavePool::GetPool().DebugInfo();
        zCActiveSnd::DebugInfo();
        return 1;
    }
    return 0;
}

// Carries an edit of s_editFrame over to each frame in living effects that was made from the same
// script instance, so a change can be heard in sounds already playing.
void zCSndSys_MSS::FrmCon_ParamChanged(const zSTRING&) {
    zCSndFrame* edit = s_editFrame;
    if (!edit) return;
    const zCArray<zCObject*>& living = zCSoundFX::classDef.objectList;
    for (int i = 0; i < living.GetNum(); ++i) {
        // The list holds objects of the base class; the cast below is valid only for this exact
        // class.
        if (living[i]->_GetClassDef() != &zCSndFX_MSS::classDef) continue;
        auto* fx = static_cast<zCSndFX_MSS*>(living[i]);
        for (zCSndChannel* ch : fx->channels)
            for (zCSndFrame* f : ch->frames) {
                if (!(f->instance == edit->instance)) continue;
                // The wave is exchanged only for a different file name that is not empty; changes
                // to pitch, volume, loop or reverb leave the wave alone.
                const bool exchange = !(f->script.file == edit->script.file) && !edit->script.file.IsEmpty();
                if (exchange) {
                    f->script.file = edit->script.file;
                    // The sounds have to stop before the wave is released, since they may still be
                    // playing from its data.
                    zCActiveSnd::StopSoundsByFrame(f);
                    // the new file: the old wave goes, the new one is cached in by name
                    zCWavePool& pool = zCWavePool::GetPool();
                    // Held over both release and cache-in, so a loader thread cannot use the pool
                    // between the two steps.
                    zCCriticalSectionLock guard(pool.GetLock());
                    if (f->wave) pool.ReleaseWave(f->wave);
                    f->wave = pool.CacheIn(f->script.file);
                }
                f->script.file = edit->script.file;
                f->script.pitchOffset = edit->script.pitchOffset;
                f->script.pitchVariance = edit->script.pitchVariance;
                f->script.volume = edit->script.volume;
                f->script.loop = edit->script.loop;
                f->script.reverbLevel = edit->script.reverbLevel;
                zCActiveSnd::UpdateSoundsByFrame(f);
                // Only after the new wave and the new properties are in place, so the sounds start
                // again with both.
                if (exchange) zCActiveSnd::ResumeSoundsByFrame(f);
            }
    }
}

// The console edits prefs in place; nothing is passed on to the open driver from here.
void zCSndSys_MSS::SfxCon_ParamChanged(const zSTRING&) {}

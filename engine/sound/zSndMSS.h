#pragma once
// The sound system on the sound library (platform/soundlib): zCSndSys_MSS with its driver,
// 3D provider, reverb and console; the effects of the sound-effect script "system\sfx.src"
// (zCSndFX_MSS of channels zCSndChannel of frames zCSndFrame); the active sounds zCActiveSnd
// with their handles, pool and sample requests; the wave cache zCWavePool of zCWaveData; and
// the handle manager of free library samples.
// Everything runs on the main thread but the effects' resource loads, which may run on the
// resource manager's loader thread and touch waves only through the wave pool's lock.

#include "engine/base/zContainer.h"
#include "engine/base/zThread.h"
#include "engine/math/zAlgebra.h"
#include "engine/script/zParser_Symbol.h"
#include "engine/sound/base/zSound.h"
#include "platform/soundlib/soundlib.h"

#include <cstdint>

class zCActiveSnd;
class zCConsole;
class zCWaveData;
class zCWorld;

// The script class "C_SFX" laid over a frame: 68 bytes.
#pragma pack(push, 4)
struct zTSndFrameScript {
    zSTRING file;            // wave file name
    float pitchOffset = 0;   // semitones; -999999 none
    float pitchVariance = 0; // semitones of random spread per play
    int volume = 127;        // 0..127
    int loop = 0;
    int loopStartOffset = 0; // bytes of sample data
    int loopEndOffset = -1;  // -1 the end of the data
    float reverbLevel = 0.5f;
    zSTRING pfxName; // read by the sound manager only
};
#pragma pack(pop)
static_assert(sizeof(zTSndFrameScript) == 68, "C_SFX");
zPAR_BLOCK_OFFSET(zTSndFrameScript, pitchOffset, 20) zPAR_BLOCK_OFFSET(zTSndFrameScript, reverbLevel, 44)
    zPAR_BLOCK_OFFSET(zTSndFrameScript, pfxName, 48)

// The script class "C_SNDSYS_CFG" laid over the driver configuration: 40 bytes.
#pragma pack(push, 4)
        struct zTSndSysConfigScript {
    float volume = 1.0f;    // master volume 0..1
    int bitDepth = 16;      // of the first driver attempt
    int sampleRate = 22100; // overwritten by the driver start-up
    int useStereo = 1;
    int numChannels = 16; // copied to zCActiveSnd::maxChannels
    zSTRING unused;
};
#pragma pack(pop)
static_assert(sizeof(zTSndSysConfigScript) == 40, "C_SNDSYS_CFG");
zPAR_BLOCK_OFFSET(zTSndSysConfigScript, numChannels, 16)

    // One alternative recording: a wave file with its playing properties.
    class zCSndFrame {
public:
    // The script defaults.
    zCSndFrame();
    // Removes every active sound of the frame and lets its wave go under the pool's lock.
    ~zCSndFrame();
    zCSndFrame(const zCSndFrame&) = delete;
    zCSndFrame& operator=(const zCSndFrame&) = delete;

    // frequency = the wave's rate shifted by p semitones (-999999: unshifted).
    void CalcPitchOffset(float p);
    // The frequency spread at random by the pitch variance.
    int CalcPitchVariance();
    // Volume, centre pan and the rate after the pitch offset; caches the wave in when its size
    // is not known (frequency 0 when it has no data).
    void SetDefaultProperties();
    // Through the wave pool (under its lock). Any thread.
    void CacheIn();
    void CacheOut();
    zTSndFrameScript& Script() { return script; }

    zTSndFrameScript script; // "C_SFX"
    zSTRING instance;        // the script instance, or "Internal" for a wave file name
    int actVolume = 127;     // after the effect's volume factor
    int frequency = 44100;   // Hz after the pitch offset
    int pan = 64;            // 0..127
    zCWaveData* wave = nullptr;
};

// One voice: its alternatives.
class zCSndChannel {
public:
    zCSndChannel() = default;
    // Removes the active sounds of every frame and frees the frames.
    ~zCSndChannel();
    zCSndChannel(const zCSndChannel&) = delete;
    zCSndChannel& operator=(const zCSndChannel&) = delete;

    int actFrame = -1;
    int useCount = 1;
    int loaded = 0;
    zCArray<zCSndFrame*> frames; // owned
};

class zCSndFX_MSS : public zCSoundFX {
    zCLASS_DECLARATION(zCSndFX_MSS)
public:
    zCSndFX_MSS() = default;
    // Destroys every channel; a reference count that is not 0 is fatal.
    ~zCSndFX_MSS() override;

    // Caches every frame's wave in (by wave or by file name). Any thread.
    int LoadResourceData() override;
    // Caches every frame's wave out. Any thread.
    int ReleaseResourceData() override;
    // Caches the effect in at once, then the bytes of all its waves.
    int GetResSizeBytes() override;

    int GetNumChannels() override { return channels.GetNum(); }
    int GetNumChannelFrames(int channel) override;
    void GetChannelFrame(int, int) override {}
    void SetChannelFrame(int channel, int frame) override;
    float GetPlayingTimeMSEC() override;
    float GetPan() override { return pan; }
    void SetPan(float p) override;
    float GetVolume() override { return volume; }
    void SetVolume(float v) override;
    int GetFrequency() override { return frequency; }
    void SetFrequency(int f) override;
    void SetLooping(int b) override;
    int IsLooping() override;
    void SetIsFixed(int b) override { fixed = b; }
    int GetIsFixed() override { return fixed; }

    // A later load of a voice: marks it loaded (fatal when the script has no such voice) and
    // counts its use. 0 when it is not known.
    int LoadChannel(int voice);
    void SetDefaultProperties();
    // 1 while a playing sound plays one of its frames.
    int IsActive();
    // Clears the in-use mark when none of its waves is played now.
    void CheckCanBeCachedOut();
    // CheckCanBeCachedOut for every living effect.
    static void NewFrame();
    void CacheInActFrame();
    void CacheOutActFrame();
    void CacheInActChannel();
    void CacheOutActChannel();
    // Picks the frame of the current channel that the next play uses.
    void ChooseVariance();
    // The frame of the current channel the next play uses; null for an effect without that
    // channel or frame.
    zCSndFrame* GetActFrame();
    // Loaded now, or loaded at once on this thread.
    void CacheInNow();
    // The in-use mark.
    void SetInUse(int on) { SetCacheOutLock(on); }
    int GetInUse() const { return GetCacheOutLock(); }

    float volume = 1.0f;
    float pan = -2.0f;
    int frequency = 44100;
    int fixed = 0;
    int actChannel = 0;
    int actFrame = 0;
    int reqFrame = -1;
    zCArray<zCSndChannel*> channels; // owned
};

// One playing (or waiting) sound.
class zCActiveSnd {
public:
    zCActiveSnd() { Initialize(); }
    // As Release, but the record is not offered for reuse.
    ~zCActiveSnd();
    zCActiveSnd(const zCActiveSnd&) = delete;
    zCActiveSnd& operator=(const zCActiveSnd&) = delete;

    void Initialize();
    // Drops the vob and effect, gives a held sample back to the library, initialises the record
    // and makes it the next to be taken.
    void Release();
    // The listener-distance volume 0..1.
    float GetVolume();
    // The engine's quick distance (cm) between the vob and the listener; -1 without either.
    float GetListenerDistance() const;
    // The distance within which the sound is heard fully, for a listener at distance d: the
    // inner radius (0.3 of the radius) shrunk towards 0 at the radius.
    float GetNearDistance(float d) const;
    // The 0..127 volume: the distance volume for an ambient sound, else the frame's, times the
    // volume factor and the caller's volume.
    int CalcListenerVolume();
    int CalcListenerPan() { return 64; }
    int HasBeenUpdatedThisFrame();
    // A library sample for the sound, robbing a quiet or young one when none is free: 1 when
    // had. A 3D sound takes a 3D sample.
    int RequestChannel();
    int RequestChannel3D();
    // Moves the volume factor and obstruction towards where camera and sound are.
    void AutoCalcObstruction(int force);
    // The volume factor and the caller's volume together.
    float GetVolumeFactor() const { return volFactor * paramVolume; }

    static std::uint32_t GetNextFreeHandle() { return ++lastHandle; }
    static zCActiveSnd* AllocNextFreeSnd();
    static void AddSound(zCActiveSnd* snd);
    // Ends its samples (bounded waits), hands them to the handle manager, leaves the list.
    static void RemoveSound(zCActiveSnd* snd);
    static int GetHandleIndex(std::uint32_t handle);
    static zCActiveSnd* GetHandleSound(std::uint32_t handle);
    static int GetHandleActive(std::uint32_t handle);
    static int GetSoundActive(zCActiveSnd* snd);
    static int GetFrameActive(zCSndFrame* frame);
    static int GetNumActive() { return activeSndList.GetNum(); }
    static int GetNum3DSamplesUsed();
    static int GetNumAmbientSamplesUsed();
    static void RemoveSoundsByFrame(zCSndFrame* frame);
    static void RemoveSoundByVobSlot(zCVob* vob, int slot);
    static void StopSoundsByFrame(zCSndFrame* frame);
    static void ResumeSoundsByFrame(zCSndFrame* frame);
    static void UpdateSoundsByFrame(zCSndFrame* frame);
    // Removes finished and long-silent sounds, ages the rest, cuts the pool back.
    static void NewFrame();
    static void UpdateReverb(float level);
    static void InitPreAllocedData();
    static void CleanupPreAllocedData();
    static void DebugInfo();
    // The start or stop line while the sound trace is on.
    static void Trace(zCActiveSnd* snd, bool starting);

    std::uint32_t handle = 0;
    soundlib::HSAMPLE sample = nullptr;
    soundlib::H3DPOBJECT sample3D = nullptr;
    std::uint32_t age = 0;
    int loopType = 0;
    float radius = -1.0f;
    float reverbLevel = 0;
    float pitchOffset = -999999.0f;
    float volFactor = 1.0f;   // 0..1, driven by the automatic obstruction
    float paramVolume = 1.0f; // 0..1, the caller's volume (kept apart from the obstruction's)
    float obstruction = 0;
    float targetObstruction = 0;
    float targetVolume = 1.0f;
    int blendTime = 0;
    std::uint8_t active : 1 = 0; // holds a sample and was started
    std::uint8_t looping : 1 = 0;
    std::uint8_t ambient : 1 = 0;
    std::uint8_t is3D : 1 = 0;
    std::uint8_t allocated : 1 = 0; // taken from the pool
    std::uint8_t slot : 3 = 0;
    std::uint8_t pan = 64;
    std::uint8_t volume = 127;
    std::uint32_t frequency = 44100; // Hz (wider than 16 bits: a pitch offset may double 44100)
    int silentTime = 0;
    int updateFrame = 0;
    zVEC3 lastPos;
    float lastTime = 0;
    zCVob* sourceVob = nullptr; // one reference
    zCSndFrame* sourceFrm = nullptr;
    zCSoundFX* sourceSnd = nullptr; // one reference

    static zCArraySort<zCActiveSnd*> activeSndList; // by handle, ascending
    static zCArray<zCActiveSnd*> preAllocedSndList;
    static zCActiveSnd* nextFreeSnd;
    static std::uint32_t lastHandle;
    static int autoUpdate3D;
    static int maxChannels;
    // Bounded waits on a sample status: polls, one millisecond apart.
    static int s_statusWaitMSec;
};

// One wave file, loaded once and shared by the frames that name it.
class zCWaveData {
public:
    explicit zCWaveData(const zSTRING& name);
    // Reached only with refCtr 0 (else fatal); caches out once.
    ~zCWaveData();
    zCWaveData(const zCWaveData&) = delete;
    zCWaveData& operator=(const zCWaveData&) = delete;

    // Loads the data when not in memory, measures the duration once, counts one cache-in.
    // Under the pool's lock.
    void CacheIn();
    // Frees the data when the last cache-in goes. Under the pool's lock.
    void CacheOut();
    // 1 when the wave may be played (for3D: mono only, known formats).
    int CheckForCorrectFormat(int for3D);
    int Release();
    // The size; a wave whose size is 0 is cached in first (counted).
    int GetSize();
    const zSTRING& GetName() const { return name; }

    int size = 0;
    std::uint8_t* data = nullptr;
    float duration = 0; // ms
    soundlib::AILSOUNDINFO* info = nullptr;
    zSTRING name;
    int refCtr = 1;
    int cacheInCount = 0;
    int decompressed = 0; // data the library decompressed or decoded (freed through it)

    // Bytes of wave data in memory.
    static int s_usedSoundMem;

private:
    void LoadData();
};

// The one cache of wave files, and the list of waves played now.
class zCWavePool {
public:
    static zCWavePool& GetPool();

    // The entry of that file name (created or with one more reference), cached in. Any thread.
    zCWaveData* CacheIn(const zSTRING& name);
    void CacheIn(zCWaveData* wave);
    void CacheOut(zCWaveData* wave);
    // Leaves the index and drops one reference; -1 for null, else the new count.
    int ReleaseWave(zCWaveData* wave);
    // Rebuilds the list of waves of the active sounds. Main thread.
    void NewFrame();
    int IsInList(zCWaveData* wave) const { return activeWaves.IsInList(wave) ? 1 : 0; }
    void DebugInfo();
    void DebugInfo2();
    int GetNumWaves() const { return index.GetNum(); }
    zCCriticalSection& GetLock() { return lock; }

private:
    zCWavePool();
    ~zCWavePool();
    zCArraySort<zCWaveData*> index;
    zCWaveData* searchKey;
    zCCriticalSection lock;
    zCArray<zCWaveData*> activeWaves;
};

// Library samples that finished sounds gave back, for the next sounds.
class zCHandleManager {
public:
    soundlib::H3DPOBJECT Alloc3DSample();
    soundlib::HSAMPLE AllocSample();
    void Free3DSample(soundlib::H3DPOBJECT sample);
    void FreeSample(soundlib::HSAMPLE sample);
    void DisposeAllSamples();
    int GetNumFree3D() const { return free3D.GetNum(); }
    int GetNumFree2D() const { return free2D.GetNum(); }

    zCArray<soundlib::H3DPOBJECT> free3D;
    zCArray<soundlib::HSAMPLE> free2D;
};
extern zCHandleManager zsndHandleMan;

// The driver configuration: the script instance "sndSysConfig" over its first part, the PCM
// format of the driver and the number of 3D providers found.
class zCDrvProperties_MSS {
public:
    zTSndSysConfigScript script;
    soundlib::AILPCMFORMAT waveFormat;
    int numProviders = 0;
};

class zCSndSys_MSS : public zCSoundSystem {
public:
    // Reads "system\sfx.src", opens the driver, the 3D provider and the reverb filter and
    // registers the console commands. A driver that opens in no configuration is fatal.
    zCSndSys_MSS();
    ~zCSndSys_MSS() override;

    zCSoundFX* LoadSoundFX(const zSTRING& name) override;
    zCSoundFX* LoadSoundFXScript(const zSTRING& name) override;
    zCParser* GetSFXParser() override;
    float GetPlayingTimeMSEC(const zSTRING& name) override;
    void SetMasterVolume(float v) override;
    float GetMasterVolume() override;
    zTSoundHandle PlaySound(zCSoundFX* sfx, int slot, int frequency, float volume, float pan) override;
    zTSoundHandle PlaySound(zCSoundFX* sfx, int slot) override;
    zTSoundHandle PlaySound3D(const zSTRING& name, zCVob* vob, int slot, zTSound3DParams* params) override;
    zTSoundHandle PlaySound3D(zCSoundFX* sfx, zCVob* vob, int slot, zTSound3DParams* params) override;
    void StopSound(const zTSoundHandle& handle) override;
    void StopAllSounds() override;
    int GetSound3DProps(const zTSoundHandle& handle, zTSound3DParams& params) override;
    int UpdateSound3D(const zTSoundHandle& handle, zTSound3DParams* params) override;
    using zCSoundSystem::UpdateSound3D;
    void GetSoundProps(const zTSoundHandle& handle, int& frequency, float& volume, float& pan) override;
    void UpdateSoundProps(const zTSoundHandle& handle, int frequency, float volume, float pan) override;
    int IsSoundActive(const zTSoundHandle& handle) override;
    void DoSoundUpdate() override;
    void SetListener(zCVob* listener) override;
    void SetGlobalReverbPreset(int preset, float weight) override;
    void SetReverbEnabled(int enabled) override;
    int GetReverbEnabled() override { return reverbEnabled; }
    int GetNumProvider() override;
    const zSTRING* GetProviderName(int index) override;
    int SetProvider(int) override { return 1; }
    void SetSpeakerType(zTSpeakerType type) override;
    zTSpeakerType GetSpeakerType() override { return speakerType; }
    void SetGlobalOcclusion(float occlusion) override { s_globalOcclusion = occlusion; }
    float GetCPULoad() override;

    // Opens the library, the driver (with its fall-backs), the 3D provider and the filter.
    void InitializeMSS();
    // 1 when the provider of that row, or the default one, is open; a failed row writes the
    // default's index to the options.
    int Start3DProvider(int index);
    static void CloseProvider();
    void MuteSFX();
    void SetNumAudioChannels(int n);
    static soundlib::HDIGDRIVER GetDigitalDriverHandle() { return s_driver; }
    int GetUsedSoundMem() const;
    int GetNumSoundsPlaying() const;
    void RemoveAllActiveSounds();
    // The 2D volume of an active sound times its volume factor; -1 for an unknown handle.
    float GetActiveVolume(const zTSoundHandle& handle);

    static int EvalFunc(const zSTRING& command, zSTRING& answer);
    static void FrmCon_ParamChanged(const zSTRING& name);
    static void SfxCon_ParamChanged(const zSTRING& name);

    // ---- what the implementation shares (one instance each) ----
    static zCDrvProperties_MSS prefs;
    // Whether the effect script's symbol is an instance of the effect class "C_SFX".
    static bool IsSoundInstance(const zSTRING& name);
    static int GetRoomType() { return s_roomType; }
    static float GetReverbWeight() { return s_reverbWeight; }
    static float GetGlobalOcclusion() { return s_globalOcclusion; }
    static int GetProviderIndex() { return s_providerIndex; }
    static const zSTRING& GetProviderMilesName() { return s_providerName; }
    static soundlib::HPROVIDER GetProviderHandle() { return s_provider; }
    static soundlib::HPROVIDER GetReverbFilter() { return s_reverbFilter; }
    static zCVob* GetListener() { return s_listener; }
    static const zMAT4& GetListenerInverse() { return s_listenerInv; }
    // The frame "EDIT SOUND" fills and edits.
    static zCSndFrame* GetEditFrame() { return s_editFrame; }
    static int s_showSoundInfo; // "TOGGLE SOUNDINFO": the start and stop trace
    static int s_noSoundUpdate; // "TOGGLE SOUNDUPDATE": DoSoundUpdate does nothing
    static int s_showSounds;    // "ZTOGGLE SHOWSOUNDS": the screen listing

    // The distances given to the library are scaled by this.
    static float RANGE_SCALE;
    // Rows of the provider table.
    static constexpr int kNumProviderRows = 13;
    static const zSTRING& GetProviderKey(int row);
    static const zSTRING& GetProviderRowMilesName(int row);

private:
    friend class zCActiveSnd;
    zCSoundFX* LoadMulti(const zSTRING& base, int voice);
    zCSoundFX* LoadSingle(const zSTRING& name);
    // own: the frame's own frequency (with variance), volume and pan.
    zTSoundHandle Play2D(zCSoundFX* sfx, int slot, bool own, int frequency, float volume, float pan);
    zTSoundHandle PlaySound3DAmbient(zCSoundFX* sfx, zCVob* vob, int slot, zTSound3DParams* params);
    void UpdateSoundPropsAmbient(zCActiveSnd* snd, zTSound3DParams* params);
    void DisposeAllSampleHandles();
    // A new frame filled from the script instance (its file name upper case, "NOWAVE" when
    // empty); null when it is no instance of the effect class.
    static zCSndFrame* CreateFrame(const zSTRING& instance);
    // The listener-space placement of a 3D sound.
    static void SetSamplePlacement(zCActiveSnd* snd);
    static float NearDistance(zCActiveSnd* snd);

    zTSpeakerType speakerType = zSPEAKER_TYPE_2_SPEAKER;
    int reverbEnabled = 1;
    zCConsole* sfxConsole = nullptr;
    zCConsole* frmConsole = nullptr;

    static zCParser* s_sfxParser;
    static zCVob* s_listener;
    static zMAT4 s_listenerInv;
    static soundlib::HDIGDRIVER s_driver;
    static soundlib::HPROVIDER s_provider;
    static int s_providerIndex;
    static zSTRING s_providerName;
    static soundlib::HPROVIDER s_reverbFilter;
    static int s_roomType;
    static float s_reverbWeight;
    static float s_globalOcclusion;
    static float s_savedVolume;
    static zCSndFrame* s_editFrame;
};

// Waits a bounded time (zCActiveSnd::s_statusWaitMSec) for a sample status; false, with a
// warning, when it never came.
bool zSndWaitForStatus2D(soundlib::HSAMPLE sample, int wanted, const char* what);
bool zSndWaitForStatus3D(soundlib::H3DPOBJECT sample, int wanted, const char* what);

// The wave cache: wave files loaded once and shared, ADPCM decompression, the playing time, the
// format check, and the handle manager of free library samples.
#include "engine/sound/zSndMSS.h"

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zObject.h"
#include "engine/base/zoption.h"
#include "engine/ui/zview.h"

#include <chrono>
#include <cstring>
#include <thread>

using namespace soundlib;

// Keeps wave files in memory and shares them by name. A request goes to the pool, which finds or
// adds the record in its sorted index and lets the record read its bytes, decode them if needed
// and note size and playing time. Two counts run apart: references decide whether a record lives,
// cache-ins whether its bytes stay loaded. The records' own load, unload and release calls take no
// lock; the pool's methods hold the pool lock around them. Apart from this, the handle manager
// keeps returned library samples for the next request until all are disposed of.
int zCWaveData::s_usedSoundMem = 0;
zCHandleManager zsndHandleMan;

namespace {

// Waves larger than this are refused: no sound effect of the game comes near it.
constexpr long kMaxWaveBytes = 256L << 20;

// Orders the pool's index by name, byte for byte. The arguments are pointers to list elements,
// hence the double indirection. Insertion and search must both use this order, or a loaded wave
// would be missed and loaded again.
int CompareWaves(zCWaveData* const* a, zCWaveData* const* b) {
    const std::string_view x = (*a)->GetName().View(), y = (*b)->GetName().View();
    const int c = x.compare(y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Searches the file below the sound directory; true with the path found.
bool FindWave(const zSTRING& name, zSTRING& path) {
    const zSTRING dir = zoptions ? zoptions->GetDirString(DIR_SOUND) : zSTRING("\\");
    zFILE_VDFS file;
    // SearchFile answers 0 when it has found the file, so any other value means failure and leaves
    // the caller's path untouched.
    if (file.SearchFile(name, dir, true) != 0) return false;
    path = file.GetFullPath();
    return true;
}

} // namespace

// ---- zCWaveData -----------------------------------------------------------------------------

zCWaveData::zCWaveData(const zSTRING& n) : name(n) {}

// Expects the references to be gone already: Release sets the count to 0 before it deletes, and
// the pool does the same for its search key.
zCWaveData::~zCWaveData() {
    if (refCtr != 0) zERR_FATAL("C: zSndMSS.h(zCWaveData::~zCWaveData()) refCtr not zero!");
    if (cacheInCount > 0) CacheOut();
    // the wave ends: its data goes whatever cache-ins are still counted
    if (data) {
        // The flag tells which allocator the bytes came from. Decoded data belongs to the sound
        // library and must go back to it; file bytes came from new[].
        if (decompressed)
            AIL_mem_free_lock(data);
        else
            delete[] data;
        data = nullptr;
        s_usedSoundMem -= size;
    }
    delete info;
    info = nullptr;
    name.Clear();
}

// Reads the whole file, then replaces the bytes by a decoded copy where the format calls for it.
// On failure the data stays null, which is how CacheIn recognises it. Memory accounting is left to
// CacheIn, so that it counts the final size and not that of the file.
void zCWaveData::LoadData() {
    zSTRING path;
    if (!FindWave(name, path)) {
        zerr.Warning("C: zSndMSS.h(zCWaveData::zCWaveData): Wave not found: " + name);
        // The substitute changes the path but not the name, so the record stays indexed under the
        // name that was asked for.
        if (!FindWave("DEFAULT.WAV", path)) {
            zerr.Fatal("C: zSndMSS.h(zCWaveData::zCWaveData): Wave not found: DEFAULT.WAV");
            return;
        }
    }
    zFILE* file = zfactory ? zfactory->CreateZFile(path) : new zFILE_VDFS(path);
    if (!file || file->Open(false) != 0) {
        zerr.Fault("C: zCWaveData::CacheIn(): could not open file: " + path);
        delete file;
        return;
    }
    const long bytes = file->Size();
    if (bytes <= 0 || bytes > kMaxWaveBytes) {
        zerr.Fault("C: zCWaveData::CacheIn(): could not read file: " + path);
        file->Close();
        delete file;
        return;
    }
    auto* raw = new std::uint8_t[static_cast<std::size_t>(bytes)];
    const long got = file->Read(raw, bytes);
    file->Close();
    delete file;
    // A short read counts as a failure, so a truncated file never reaches the header parser with a
    // wrong length.
    if (got != bytes) {
        delete[] raw;
        zerr.Fault("C: zCWaveData::CacheIn(): could not read file: " + path);
        return;
    }
    AILSOUNDINFO fresh;
    if (!AIL_WAV_info(raw, static_cast<std::size_t>(bytes), &fresh)) {
        delete[] raw;
        zerr.Fault("C: zCWaveData::CacheIn(): not a wave file: " + path);
        return;
    }
    if (!info) info = new AILSOUNDINFO(fresh);
    // the record points into the data: a kept record follows the new bytes
    if (info->initial_ptr != raw) *info = fresh;
    data = raw;
    // The cast cannot overflow: the size limit of 256 MB is 268435456, well inside an int.
    size = static_cast<int>(bytes);
    if (AIL_file_type(raw, static_cast<std::size_t>(bytes)) == AILFILETYPE_ADPCM_WAV) {
        zERR_MESSAGE(9, 0, "C: SND: zCWaveData::CacheIn(): decompressing ADPCM Wave: " + name);
        void* pcm = nullptr;
        std::uint32_t pcmBytes = 0;
        AILSOUNDINFO decoded;
        // The second call runs on the output of the first, so success means the result is itself a
        // readable wave. If only the second fails, pcm is already allocated and has to be freed.
        if (!AIL_decompress_ADPCM(info, &pcm, &pcmBytes) || !AIL_WAV_info(pcm, pcmBytes, &decoded)) {
            if (pcm) AIL_mem_free_lock(pcm);
            zerr.Fault("C: zCWaveData::CacheIn(): could not decompress ADPCM file " + name);
            delete[] data;
            data = nullptr;
            size = 0;
            delete info;
            info = nullptr;
            return;
        }
        // The old bytes may go only now, because the decoder read them through the record that
        // points into them. The record is then overwritten so that it points into the new data.
        delete[] data;
        data = static_cast<std::uint8_t*>(pcm);
        *info = decoded;
        size = static_cast<int>(pcmBytes);
        decompressed = 1;
    } else if (info->format == DIG_F_UNKNOWN) {
        // samples the mixer does not take as they are (A-law, mu-law, float, 24 or 32 bits):
        // decoded once here, so that a 3D sound plays what a 2D sound plays; a wave no sample
        // plays stays as it is and its play says why
        void* pcm = nullptr;
        std::uint32_t pcmBytes = 0;
        AILSOUNDINFO decoded;
        // The tests run left to right: the output is parsed only after a successful decode, and
        // its format is looked at only after a successful parse.
        if (AIL_decode_WAV(info, &pcm, &pcmBytes) && AIL_WAV_info(pcm, pcmBytes, &decoded) &&
            decoded.format != DIG_F_UNKNOWN) {
            zERR_MESSAGE(9, 0, "C: SND: zCWaveData::CacheIn(): decoded to PCM: " + name);
            delete[] data;
            data = static_cast<std::uint8_t*>(pcm);
            *info = decoded;
            size = static_cast<int>(pcmBytes);
            decompressed = 1;
        } else if (pcm) {
            // Output that cannot be used is dropped. The file's own bytes stay as the data and the
            // flag stays 0, so they are later freed with delete[].
            AIL_mem_free_lock(pcm);
        }
    }
}

// The count goes up even when loading failed, so each call can be paired with one CacheOut. With
// the data still null, the next call tries the file again.
void zCWaveData::CacheIn() {
    if (!data) {
        LoadData();
        // Added once per load, with the same size that CacheOut or the destructor later subtracts;
        // a failed load adds nothing.
        s_usedSoundMem += data ? size : 0;
    }
    // the playing time, once: the length a sample holding the data reports (0 for data no
    // sample plays, tried again on the next cache-in)
    if (duration == 0 && data && info)
        duration = static_cast<float>(AIL_WAV_play_ms(data, static_cast<std::size_t>(size)));
    ++cacheInCount;
}

// Frees the bytes when the last cache-in is taken back. The record lives on with its name, size
// and duration, so a later CacheIn can load it again. Calls beyond the number of cache-ins do
// nothing.
void zCWaveData::CacheOut() {
    if (cacheInCount > 0) --cacheInCount;
    if (cacheInCount > 0 || !data) return;
    if (decompressed) {
        AIL_mem_free_lock(data);
        // the record of a decompressed wave is made again from the next load
        delete info;
        info = nullptr;
        // Must be reset with the data: the next load starts with bytes from new[], and a stale
        // flag would hand them to the library's free function.
        decompressed = 0;
    } else {
        delete[] data;
    }
    data = nullptr;
    s_usedSoundMem -= size;
}

// Answers 1 if the wave can be played in the wanted way, loading it first if needed. For 2D any
// loaded wave with a record passes; for 3D it must be mono and in one of the accepted formats.
int zCWaveData::CheckForCorrectFormat(int for3D) {
    zCCriticalSectionLock guard(zCWavePool::GetPool().GetLock());
    if (!data) CacheIn();
    if (!data || !info) return 0;
    if (!for3D) return 1;
    if (info->channels == 2) {
        zerr.Warning("C: SND: PlaySound3D: SoundFile " + name + " has to be a mono file");
        return 0;
    }
    switch (info->format) {
    case DIG_F_MONO_8:
    case DIG_F_MONO_16:
    case DIG_F_ADPCM_MONO_16:
        return 1;
    case DIG_F_STEREO_8:
    case DIG_F_STEREO_16:
    case DIG_F_ADPCM_STEREO_16:
        zerr.Warning("C: PlaySound3D: SoundFile " + name + " has to be a mono file");
        return 0;
    default:
        zerr.Warning(
            "C: PlaySound3D: SoundFile " + name +
            " is a unknown format (did you try to play a compressed file as non-ambient 3d sound ?)");
        return 0;
    }
}

int zCWaveData::Release() {
    const int n = --refCtr;
    if (n <= 0) {
        // Satisfies the destructor's check even if the count has dropped below zero. The result is
        // returned from a local copy, since the object no longer exists by then.
        refCtr = 0;
        delete this;
    }
    return n;
}

int zCWaveData::GetSize() {
    zCCriticalSectionLock guard(zCWavePool::GetPool().GetLock());
    // CacheOut leaves the size in place, so a wave that was loaded before answers without reading
    // the disk.
    if (size == 0) CacheIn();
    return size;
}

// ---- zCWavePool -----------------------------------------------------------------------------

zCWavePool::zCWavePool() : index(16), searchKey(new zCWaveData(zSTRING())) {
    index.SetCompare(&CompareWaves);
}

zCWavePool::~zCWavePool() {
    searchKey->refCtr = 0;
    delete searchKey;
}

// Built on the first call, so its construction does not depend on the order in which other globals
// are set up.
zCWavePool& zCWavePool::GetPool() {
    static zCWavePool pool;
    return pool;
}

zCWaveData* zCWavePool::CacheIn(const zSTRING& fileName) {
    zCCriticalSectionLock guard(lock);
    // One key object serves all searches, because the index compares wave records and not strings.
    // Writing to it needs the lock held.
    searchKey->name = fileName;
    const int at = index.Search(searchKey);
    zCWaveData* wave = nullptr;
    if (at >= 0) {
        wave = index[at];
        // A wave that is found gains a reference for this caller; a new one keeps the count it was
        // constructed with.
        ++wave->refCtr;
    } else {
        wave = new zCWaveData(fileName);
        index.InsertSort(wave);
    }
    if (zerr.filter_level >= 10) zERR_MESSAGE(10, 0, "C: SND: zCWavePool::CacheIn() for wave: " + fileName);
    wave->CacheIn();
    return wave;
}

void zCWavePool::CacheIn(zCWaveData* wave) {
    if (!wave) return;
    zCCriticalSectionLock guard(lock);
    if (zerr.filter_level >= 10)
        zERR_MESSAGE(10, 0, "C: SND: zCWavePool::CacheIn() for wave: " + wave->GetName());
    wave->CacheIn();
}

void zCWavePool::CacheOut(zCWaveData* wave) {
    if (!wave) return;
    zCCriticalSectionLock guard(lock);
    if (zerr.filter_level >= 10)
        zERR_MESSAGE(10, 0, "C: SND: zCWavePool::CacheOut() for wave: " + wave->GetName());
    wave->CacheOut();
}

int zCWavePool::ReleaseWave(zCWaveData* wave) {
    if (!wave) return -1;
    zCCriticalSectionLock guard(lock);
    // Both lists must drop the pointer before Release, which may delete the wave and leave them
    // pointing at freed memory.
    for (int i = 0; i < index.GetNum(); ++i)
        if (index[i] == wave) {
            index.RemoveOrderIndex(i);
            break;
        }
    activeWaves.Remove(wave);
    return wave->Release();
}

// Rebuilds the list of waves in use from the active sounds. A wave enters once, however many
// sounds play it, and only while its data is loaded.
void zCWavePool::NewFrame() {
    zCCriticalSectionLock guard(lock);
    activeWaves.EmptyList();
    for (zCActiveSnd* snd : zCActiveSnd::activeSndList) {
        zCWaveData* wave = snd->sourceFrm ? snd->sourceFrm->wave : nullptr;
        if (wave && wave->data && !activeWaves.IsInList(wave)) activeWaves.InsertEnd(wave);
    }
}

void zCWavePool::DebugInfo() {
    zCCriticalSectionLock guard(lock);
    zERR_MESSAGE(1, 0, "C: Actual loaded waves:");
    int total = 0;
    for (zCWaveData* w : index) {
        zERR_MESSAGE(1, 0, "C: " + w->GetName() + " (cached " + (w->data ? "in)" : "out)"));
        if (w->data) total += w->size;
    }
    zERR_MESSAGE(1, 0, "C: total memory used by all wave files : " + zSTRING(total));
}

void zCWavePool::DebugInfo2() {
    if (!screen) return;
    zCCriticalSectionLock guard(lock);
    zCArray<zCActiveSnd*> shown;
    int y = 0;
    for (zCActiveSnd* snd : zCActiveSnd::activeSndList) {
        if (!snd->sourceFrm || (!snd->sample && !snd->sample3D) || shown.IsInList(snd)) continue;
        shown.InsertEnd(snd);
        // A 3D volume is a fraction and is scaled to the 0 to 127 range for display: 0.5 gives
        // 63.5, cut to 63.
        const int vol = snd->is3D ? static_cast<int>(snd->GetVolume() * 127.0f) : snd->volume;
        screen->Print(0, y,
                      snd->sourceFrm->script.file + " (" + (snd->is3D ? "3D" : "AMBIENT") +
                          "), vol: " + zSTRING(vol));
        y += 300;
    }
    screen->Print(0, 7000, "num 3d: " + zSTRING(zCActiveSnd::GetNum3DSamplesUsed()));
    screen->Print(0, 7300, "num ambient: " + zSTRING(zCActiveSnd::GetNumAmbientSamplesUsed()));
    screen->Print(0, 7600, "mem: " + zSTRING(zCWaveData::s_usedSoundMem));
}

// ---- zCHandleManager ------------------------------------------------------------------------

namespace {

// Waits a bounded time for a sample status; a status that never comes is logged.
template <class F> bool WaitForStatus(F status, int wanted, const char* what) {
    // The status is read before the limit is tested, so it is checked at least once even with a
    // limit of 0. A limit of 3 gives four checks with three sleeps between them.
    for (int ms = 0;; ++ms) {
        if (status() == wanted) return true;
        if (ms >= zCActiveSnd::s_statusWaitMSec) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    zerr.Warning(zSTRING("C: SND: ") + what + ": the sample never reported status " + zSTRING(wanted));
    return false;
}

} // namespace

// Takes the handle returned last and asks the library for a new one only when none is waiting.
H3DPOBJECT zCHandleManager::Alloc3DSample() {
    if (free3D.GetNum() > 0) {
        H3DPOBJECT s = free3D[free3D.GetNum() - 1];
        free3D.RemoveIndex(free3D.GetNum() - 1);
        return s;
    }
    return AIL_allocate_3D_sample_handle(zCSndSys_MSS::GetProviderHandle());
}

HSAMPLE zCHandleManager::AllocSample() {
    if (free2D.GetNum() > 0) {
        HSAMPLE s = free2D[free2D.GetNum() - 1];
        free2D.RemoveIndex(free2D.GetNum() - 1);
        return s;
    }
    return AIL_allocate_sample_handle(zCSndSys_MSS::GetDigitalDriverHandle());
}

// The handle stays allocated in the library and is merely kept for reuse; nothing is stopped here.
// Null is ignored, so the list holds no empty entries.
void zCHandleManager::Free3DSample(H3DPOBJECT sample) {
    if (sample) free3D.InsertEnd(sample);
}

void zCHandleManager::FreeSample(HSAMPLE sample) {
    if (sample) free2D.InsertEnd(sample);
}

// Gives the waiting handles back to the library. Handles still in use are not in these lists and
// are not touched. Those the library already reports as free are skipped, so none is released
// twice.
void zCHandleManager::DisposeAllSamples() {
    for (H3DPOBJECT s : free3D) {
        if (AIL_3D_sample_status(s) == SMP_FREE) continue;
        AIL_end_3D_sample(s);
        AIL_release_3D_sample_handle(s);
    }
    for (HSAMPLE s : free2D) {
        if (AIL_sample_status(s) == SMP_FREE) continue;
        AIL_stop_sample(s);
        AIL_release_sample_handle(s);
        WaitForStatus([s] { return AIL_sample_status(s); }, SMP_FREE, "zCHandleManager::DisposeAllSamples");
    }
    free3D.DeleteList();
    free2D.DeleteList();
}

// Makes the file-local wait available to other sources; the lambda lets one loop serve both kinds
// of handle.
bool zSndWaitForStatus2D(HSAMPLE s, int wanted, const char* what) {
    return WaitForStatus([s] { return AIL_sample_status(s); }, wanted, what);
}

bool zSndWaitForStatus3D(H3DPOBJECT s, int wanted, const char* what) {
    return WaitForStatus([s] { return AIL_3D_sample_status(s); }, wanted, what);
}

/*
 * Holds the global sound pointers, the reverb preset names and the sizing of the sound cache.
 * GetCacheConfig reads the options and the physical memory once, has CalcCacheConfig scale both
 * values and answers later calls from the kept result.
 */
#include "engine/sound/base/zSound.h"

#include "engine/base/zoption.h"
#include "platform/win32/memstatus.h"

zCLASS_DEFINITION_ABSTRACT(zCSoundFX, zCResource, zCLASS_FLAG_SHARED, 0);
zCLASS_DEFINITION(zCSoundFXDummy, zCSoundFX, 0, 0);

zCSoundSystem* zsound = nullptr;
zCSoundEvents* zsndMan = nullptr;

namespace {

// The environments of the reverb, in the order the 3D provider numbers its room types.
const zSTRING kReverbPresets[zCSoundSystem::kNumReverbPresets] = {
    "GENERIC",     "PADDEDCELL", "ROOM",    "BATHROOM",  "LIVINGROOM",      "STONEROOM", "AUDITORIUM",
    "CONCERTHALL", "CAVE",       "ARENA",   "HANGAR",    "CARPETEDHALLWAY", "HALLWAY",   "STONECORRIDOR",
    "ALLEY",       "FOREST",     "CITY",    "MOUNTAINS", "QUARRY",          "PLAIN",     "PARKINGLOT",
    "SEWERPIPE",   "UNDERWATER", "DRUGGED", "DIZZY",     "PSYCHOTIC"};

} // namespace

const zSTRING* zCSoundSystem::GetReverbPresetName(int index) {
    if (index < 0 || index >= kNumReverbPresets) return nullptr;
    return &kReverbPresets[index];
}

void zCSoundFX::CalcCacheConfig(std::uint32_t physMB, std::uint32_t& cacheOutTimeMSec,
                                std::uint32_t& cacheSizeMaxBytes) {
    // The limits are exclusive: exactly 512 MB still gets factor 2 and exactly 256 MB factor 1.
    // The default 20000 ms becomes 60000 at 1024 MB and 40000 at 512 MB.
    if (physMB > 512) {
        cacheOutTimeMSec *= 3;
        cacheSizeMaxBytes *= 3;
    } else if (physMB > 256) {
        cacheOutTimeMSec *= 2;
        cacheSizeMaxBytes *= 2;
    }
}

void zCSoundFX::GetCacheConfig(std::uint32_t& cacheOutTimeMSec, std::uint32_t& cacheSizeMaxBytes) {
    struct Config {
        std::uint32_t time = 20000, size = 20000000;
    };
    // C++ initialises a static local once even when threads race for it, which is what allows
    // calls from any thread. Options changed after the first call have no effect.
    static const Config config = [] {
        Config c;
        if (zoptions) {
            c.time = zoptions->ReadDWord(zOPT_SEC_ENGINE, "zSndCacheOutTimeMSec", c.time);
            c.size = zoptions->ReadDWord(zOPT_SEC_ENGINE, "zSndCacheSizeMaxBytes", c.size);
        }
        win32::MemoryStatus status;
        win32::GlobalMemoryStatus(status);
        // Rounds up to whole megabytes: 256.5 MB counts as 257 and so already gets factor 2.
        const auto mb = static_cast<std::uint32_t>((status.totalPhys + (1u << 20) - 1) >> 20);
        CalcCacheConfig(mb, c.time, c.size);
        return c;
    }();
    cacheOutTimeMSec = config.time;
    cacheSizeMaxBytes = config.size;
}

zCSoundFX* zCSoundSystemDummy::LoadSoundFX(const zSTRING&) {
    return new zCSoundFXDummy;
}

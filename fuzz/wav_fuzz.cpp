// Wave files: the sound system's wave cache loading one (with ADPCM decompression and the
// format checks), and the sound library's reading and decoding of wave images.
#include "fuzz/fuzz_support.h"

#include "engine/sound/zSndMSS.h"
#include "platform/soundlib/soundlib_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    zoptions->SetDirString(DIR_SOUND, "\\SOUND\\");
    fuzzsupport::WriteHost("SOUND/FUZZ.WAV", data, size);
    fuzzsupport::WriteHost("SOUND/DEFAULT.WAV", data, size);
    {
        zCCriticalSectionLock guard(zCWavePool::GetPool().GetLock());
        auto* wave = new zCWaveData("FUZZ.WAV");
        wave->CacheIn();
        wave->CheckForCorrectFormat(1);
        wave->CheckForCorrectFormat(0);
        wave->CacheOut();
        wave->Release();
    }
    soundlib::AILSOUNDINFO info;
    if (soundlib::AIL_WAV_info(data, size, &info)) {
        void* pcm = nullptr;
        std::uint32_t bytes = 0;
        if (soundlib::AIL_decompress_ADPCM(&info, &pcm, &bytes)) soundlib::AIL_mem_free_lock(pcm);
    }
    soundlib::AIL_file_type(data, size);
    soundlib::detail::tPcm decoded;
    soundlib::detail::DecodeWave(data, size, decoded);
    return 0;
}

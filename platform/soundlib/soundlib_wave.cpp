// Wave file images: the information record from the RIFF chunks, the file type, decoding to PCM
// through SDL2's wave loader, and the ADPCM decompression (or any decoding) into a new PCM image.
#include "platform/soundlib/soundlib_internal.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace soundlib {

namespace {

constexpr std::uint16_t kTagPcm = 1;
constexpr std::uint16_t kTagMsAdpcm = 2;
constexpr std::uint16_t kTagImaAdpcm = 0x11;

std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

struct tChunks {
    const std::uint8_t* fmt = nullptr;
    std::uint32_t fmtLen = 0;
    const std::uint8_t* data = nullptr;
    std::uint32_t dataLen = 0;
};

// Walks the chunks of a RIFF WAVE image; every length is checked against the bytes left.
bool FindChunks(const void* image, std::size_t bytes, tChunks& c) {
    if (!image || bytes < 12) return false;
    const auto* p = static_cast<const std::uint8_t*>(image);
    if (std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return false;
    std::size_t at = 12;
    while (bytes - at >= 8) {
        const std::uint8_t* id = p + at;
        const std::uint32_t len = U32(p + at + 4);
        at += 8;
        const std::size_t left = bytes - at;
        // a data chunk cut off at the end of the file keeps what is there
        const std::uint32_t have = len > left ? static_cast<std::uint32_t>(left) : len;
        if (std::memcmp(id, "fmt ", 4) == 0 && !c.fmt) {
            if (len > left) return false;
            c.fmt = p + at, c.fmtLen = len;
        } else if (std::memcmp(id, "data", 4) == 0 && !c.data) {
            c.data = p + at, c.dataLen = have;
        }
        if (len > left) break;
        at += len + (len & 1);
        if (at > bytes) break;
    }
    return c.fmt && c.fmtLen >= 16 && c.data;
}

} // namespace

int AIL_WAV_info(const void* image, std::size_t bytes, AILSOUNDINFO* info) {
    detail::Rec("AIL_WAV_info", bytes);
    if (!info) return 0;
    *info = AILSOUNDINFO();
    tChunks c;
    if (!FindChunks(image, bytes, c)) {
        detail::SetError("not a readable wave file");
        return 0;
    }
    const std::uint16_t tag = U16(c.fmt);
    const int channels = U16(c.fmt + 2);
    const std::uint32_t rate = U32(c.fmt + 4);
    const std::uint16_t blockAlign = U16(c.fmt + 12);
    const int bits = U16(c.fmt + 14);
    info->data_ptr = c.data;
    info->data_len = c.dataLen;
    info->rate = rate;
    info->bits = bits;
    info->channels = channels;
    info->block_size = blockAlign;
    info->initial_ptr = image;
    info->file_len = static_cast<std::uint32_t>(bytes);
    if (tag == kTagPcm && (channels == 1 || channels == 2) && (bits == 8 || bits == 16)) {
        info->format = (channels == 2 ? 2 : 0) + (bits == 16 ? 1 : 0);
        const std::uint32_t frame = static_cast<std::uint32_t>(channels * bits / 8);
        info->samples = c.dataLen / frame;
    } else if (tag == kTagImaAdpcm && (channels == 1 || channels == 2) && blockAlign > 4u * channels) {
        info->format = channels == 2 ? DIG_F_ADPCM_STEREO_16 : DIG_F_ADPCM_MONO_16;
        // each block: a header of 4 bytes per channel holding one sample, then 2 samples a byte
        const std::uint32_t perBlock = (blockAlign - 4u * channels) * 2u / channels + 1u;
        info->samples = c.dataLen / blockAlign * perBlock;
    } else if (tag == kTagMsAdpcm && channels >= 1 && blockAlign >= 7u * channels) {
        info->format = channels == 1   ? DIG_F_ADPCM_MONO_16
                       : channels == 2 ? DIG_F_ADPCM_STEREO_16
                                       : DIG_F_UNKNOWN;
        // each block: a header of 7 bytes per channel holding two samples, then 2 samples a
        // byte; a cut last block holds what its bytes give
        const auto perBytes = [&](std::uint32_t b) {
            return b >= 7u * channels ? (b - 7u * channels) * 2u / channels + 2u : 0u;
        };
        info->samples = c.dataLen / blockAlign * perBytes(blockAlign) + perBytes(c.dataLen % blockAlign);
    } else {
        info->format = DIG_F_UNKNOWN;
        // any channel count and sample size the header gives (their product fits 32 bits)
        const std::uint32_t frame = std::uint32_t(channels) * std::uint32_t(bits) / 8u;
        info->samples = frame ? c.dataLen / frame : 0;
    }
    return 1;
}

int AIL_file_type(const void* image, std::size_t bytes) {
    detail::Rec("AIL_file_type", bytes);
    tChunks c;
    if (!FindChunks(image, bytes, c)) return AILFILETYPE_UNKNOWN;
    const std::uint16_t tag = U16(c.fmt);
    if (tag == kTagPcm) return AILFILETYPE_PCM_WAV;
    if (tag == kTagImaAdpcm || tag == kTagMsAdpcm) return AILFILETYPE_ADPCM_WAV;
    return AILFILETYPE_UNKNOWN;
}

namespace detail {

bool DecodeWave(const void* image, std::size_t bytes, tPcm& out) {
    out = tPcm();
    AILSOUNDINFO info;
    tChunks c;
    if (!image || bytes == 0 || bytes > 0x7FFFFFFF || !FindChunks(image, bytes, c)) {
        SetError("not a readable wave file");
        return false;
    }
    // SDL's loader allocates what the data chunk claims: a chunk cut off at the end of the file
    // goes to it with the length that is there.
    std::vector<std::uint8_t> clipped;
    const auto* p = static_cast<const std::uint8_t*>(image);
    const std::size_t lengthAt = static_cast<std::size_t>(c.data - p) - 4;
    if (U32(p + lengthAt) != c.dataLen) {
        clipped.assign(p, p + bytes);
        Put32(clipped.data() + lengthAt, c.dataLen);
        image = clipped.data();
    }
    SDL_RWops* rw = SDL_RWFromConstMem(image, static_cast<int>(bytes));
    if (!rw) {
        SetError(std::string("wave: ") + SDL_GetError());
        return false;
    }
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) {
        SetError(std::string("wave: ") + SDL_GetError());
        return false;
    }
    if (spec.channels < 1 || spec.channels > 2 || spec.freq <= 0) {
        SDL_FreeWAV(buf);
        SetError("wave: only mono and stereo waves play");
        return false;
    }
    out.channels = spec.channels;
    out.rate = spec.freq;
    if (spec.format == AUDIO_U8 || spec.format == AUDIO_S16LSB) {
        out.bits = spec.format == AUDIO_U8 ? 8 : 16;
        out.data.assign(buf, buf + len);
        SDL_FreeWAV(buf);
    } else {
        // other sample types (float, 32 bits, big-endian) become 16-bit
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16LSB, spec.channels,
                              spec.freq) < 0) {
            SDL_FreeWAV(buf);
            SetError(std::string("wave: ") + SDL_GetError());
            return false;
        }
        std::vector<std::uint8_t> work(std::size_t(len) * std::size_t(cvt.len_mult > 0 ? cvt.len_mult : 1));
        if (len) std::memcpy(work.data(), buf, len);
        SDL_FreeWAV(buf);
        cvt.buf = work.data();
        cvt.len = static_cast<int>(len);
        if (SDL_ConvertAudio(&cvt) < 0) {
            SetError(std::string("wave: ") + SDL_GetError());
            return false;
        }
        work.resize(std::size_t(cvt.len_cvt));
        out.bits = 16;
        out.data = std::move(work);
    }
    const int frameBytes = out.channels * out.bits / 8;
    out.frames = static_cast<int>(out.data.size() / std::size_t(frameBytes));
    out.data.resize(std::size_t(out.frames) * std::size_t(frameBytes));
    // loop blocks count bytes of the image's own data: plain PCM frames, else the decoded ones
    const std::uint16_t tag = U16(c.fmt);
    const int srcBits = U16(c.fmt + 14);
    out.srcFrameBytes =
        tag == kTagPcm && (srcBits == 8 || srcBits == 16) ? out.channels * srcBits / 8 : frameBytes;
    (void)info;
    return true;
}

} // namespace detail

namespace {

// The wave of info decoded as a sample decodes it, as a new PCM wave image.
int DecodeToImage(const AILSOUNDINFO* info, void** image, std::uint32_t* bytes) {
    detail::tPcm pcm;
    if (!detail::DecodeWave(info->initial_ptr, info->file_len, pcm)) return 0;
    const std::uint32_t dataLen = static_cast<std::uint32_t>(pcm.data.size());
    const std::uint32_t total = 44 + dataLen;
    auto* out = static_cast<std::uint8_t*>(std::malloc(total));
    if (!out) {
        detail::SetError("out of memory");
        return 0;
    }
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(pcm.channels * pcm.bits / 8);
    std::memcpy(out, "RIFF", 4);
    Put32(out + 4, total - 8);
    std::memcpy(out + 8, "WAVEfmt ", 8);
    Put32(out + 16, 16);
    Put16(out + 20, kTagPcm);
    Put16(out + 22, static_cast<std::uint32_t>(pcm.channels));
    Put32(out + 24, static_cast<std::uint32_t>(pcm.rate));
    Put32(out + 28, static_cast<std::uint32_t>(pcm.rate) * blockAlign);
    Put16(out + 32, blockAlign);
    Put16(out + 34, static_cast<std::uint32_t>(pcm.bits));
    std::memcpy(out + 36, "data", 4);
    Put32(out + 40, dataLen);
    if (dataLen) std::memcpy(out + 44, pcm.data.data(), dataLen); // a wave of no frames has no data
    *image = out;
    *bytes = total;
    return 1;
}

bool CanDecode(const AILSOUNDINFO* info, void** image, std::uint32_t* bytes) {
    if (image) *image = nullptr;
    if (bytes) *bytes = 0;
    return info && image && bytes && info->initial_ptr;
}

} // namespace

int AIL_decompress_ADPCM(const AILSOUNDINFO* info, void** image, std::uint32_t* bytes) {
    detail::Rec("AIL_decompress_ADPCM", info ? info->file_len : 0u);
    if (!CanDecode(info, image, bytes)) return 0;
    if (info->format != DIG_F_ADPCM_MONO_16 && info->format != DIG_F_ADPCM_STEREO_16) {
        detail::SetError("not an ADPCM wave");
        return 0;
    }
    return DecodeToImage(info, image, bytes);
}

int AIL_decode_WAV(const AILSOUNDINFO* info, void** image, std::uint32_t* bytes) {
    detail::Rec("AIL_decode_WAV", info ? info->file_len : 0u);
    if (!CanDecode(info, image, bytes)) return 0;
    return DecodeToImage(info, image, bytes);
}

int AIL_WAV_play_ms(const void* image, std::size_t bytes) {
    detail::Rec("AIL_WAV_play_ms", bytes);
    detail::tPcm pcm;
    if (!detail::DecodeWave(image, bytes, pcm)) return 0;
    if (pcm.rate <= 0) return 0;
    return static_cast<int>(static_cast<long long>(pcm.frames) * 1000 / pcm.rate);
}

void AIL_mem_free_lock(void* p) {
    detail::Rec("AIL_mem_free_lock");
    std::free(p);
}

} // namespace soundlib

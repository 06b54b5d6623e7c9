/*
 * Converts textures between pixel formats, sizes and mip chains, and compiles source images into
 * "-C.TEX" files. A conversion decodes one held level into working pixels of blue, green, red and
 * alpha bytes, resizes them if needed, then writes the wanted levels, block formats through
 * zTexDXT::EncodeChain. zCTexConGeneric keeps its levels one after another in one buffer and swaps
 * in the new one once nothing can fail any more. ScanConvertTextures hands files to
 * zCTextureFileHandler, which calls zCTexture::ConvertTexture for missing or outdated results;
 * that method takes format, mip and size choices from the directory name.
 */
#include "engine/render/zTexConvert.h"

#include "engine/base/zError.h"
#include "engine/base/zResource.h"
#include "engine/base/zThread.h"
#include "engine/base/zoption.h"
#include "engine/render/zTexConvPalette.h"
#include "engine/render/zTexFile.h"

#include "platform/s3tc/s3tc.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Gives an empty string while zoptions is null.
zSTRING DirOf(int index) {
    return zoptions ? zoptions->GetDirString(index) : zSTRING();
}

// Images from this many pixels on are decoded and summed on the threads.
constexpr std::size_t kThreadedPixels = 16384;

// A mip side stops at 1: Side(16, 3) is 2, Side(16, 6) is 1.
inline int Side(int size, int level) {
    const int s = size >> level;
    return s < 1 ? 1 : s;
}

// A range test, so the DXT formats must stay consecutive in the enumeration.
bool IsDXT(zTRnd_TextureFormat f) {
    return f >= zRND_TEX_FORMAT_DXT1 && f <= zRND_TEX_FORMAT_DXT5;
}

bool IsUnsupportedDXT(zTRnd_TextureFormat f) {
    return f == zRND_TEX_FORMAT_DXT2 || f == zRND_TEX_FORMAT_DXT4 || f == zRND_TEX_FORMAT_DXT5;
}

// Call it only for formats that IsUnsupportedDXT accepts; any other would be named DXT5.
const char* DXTName(zTRnd_TextureFormat f) {
    return f == zRND_TEX_FORMAT_DXT2 ? "DXT2" : f == zRND_TEX_FORMAT_DXT4 ? "DXT4" : "DXT5";
}

// Formats that hold alpha.
bool FormatHasAlpha(zTRnd_TextureFormat f) {
    // DXT1 counts as having no alpha here, although its encoding can keep one bit of it. HasAlpha,
    // and through it the format choice in zCTexture::ConvertTexture, follow this list.
    switch (f) {
    case zRND_TEX_FORMAT_ARGB_8888:
    case zRND_TEX_FORMAT_ABGR_8888:
    case zRND_TEX_FORMAT_RGBA_8888:
    case zRND_TEX_FORMAT_BGRA_8888:
    case zRND_TEX_FORMAT_ARGB_4444:
    case zRND_TEX_FORMAT_ARGB_1555:
    case zRND_TEX_FORMAT_DXT3:
        return true;
    default:
        return false;
    }
}

// Formats whose decoded pixels count as having alpha: also the DXT kinds this converter cannot
// decode.
bool SourceHasAlpha(zTRnd_TextureFormat f) {
    return FormatHasAlpha(f) || IsUnsupportedDXT(f);
}

// The bytes of levels 0 to levels - 1. Called with a level number, it gives the bytes in front of
// that level, which is how LevelOffset uses it.
std::size_t TotalBytes(const zCTextureInfo& info, int levels) {
    std::size_t sum = 0;
    for (int l = 0; l < levels; ++l)
        sum += static_cast<std::size_t>(
            zTexLevelBytes(info.texFormat, Side(info.sizeX, l), Side(info.sizeY, l)));
    return sum;
}

// The byte formats: which working channel (blue 0, green 1, red 2, alpha 3) each stored byte
// holds, in storage order.
struct tByteOrder {
    zTRnd_TextureFormat format;
    int bytes;
    unsigned char channel[4];
};
// In the first row {3, 2, 1, 0} means that the first stored byte is alpha and the last is blue.
// BGRA_8888 is left out because it is the working layout itself: Decode and Encode copy it whole,
// and Unlock brings its own row.
constexpr tByteOrder kByteOrders[] = {
    {zRND_TEX_FORMAT_ARGB_8888, 4, {3, 2, 1, 0}}, {zRND_TEX_FORMAT_ABGR_8888, 4, {3, 0, 1, 2}},
    {zRND_TEX_FORMAT_RGBA_8888, 4, {2, 1, 0, 3}}, {zRND_TEX_FORMAT_RGB_888, 3, {2, 1, 0}},
    {zRND_TEX_FORMAT_BGR_888, 3, {0, 1, 2}},
};

const tByteOrder* ByteOrderOf(zTRnd_TextureFormat f) {
    for (const tByteOrder& o : kByteOrders)
        if (o.format == f) return &o;
    return nullptr;
}

// Adds a row of a byte format to the sums of its working channels.
template <int Bytes>
void AddChannelsOf(const unsigned char* row, int w, const unsigned char* channel, std::uint64_t whole[4]) {
    std::uint64_t byte[Bytes] = {}; // by stored position: kept in registers
    for (int x = 0; x < w; ++x, row += Bytes)
        for (int k = 0; k < Bytes; ++k)
            byte[k] += row[k];
    // Adds to whole, so that rows can follow one another. A format of 3 bytes leaves whole[3]
    // alone, and the caller has to supply the alpha.
    for (int k = 0; k < Bytes; ++k)
        whole[channel[k]] += byte[k];
}

void AddChannels(const unsigned char* row, int w, const tByteOrder& o, std::uint64_t whole[4]) {
    if (o.bytes == 3)
        AddChannelsOf<3>(row, w, o.channel, whole);
    else
        AddChannelsOf<4>(row, w, o.channel, whole);
}

// n pixels of a byte format into working pixels.
template <int Bytes>
void DecodeBytes(const unsigned char* src, std::size_t n, const unsigned char* channel, unsigned char* out) {
    int ch[Bytes]; // held apart from the pixels the loop writes
    for (int k = 0; k < Bytes; ++k)
        ch[k] = channel[k];
    for (std::size_t i = 0; i < n; ++i, src += Bytes, out += 4) {
        // Must come before the channel loop: a format of 4 bytes then overwrites it with its own
        // alpha.
        out[3] = 255; // formats without alpha are opaque
        for (int k = 0; k < Bytes; ++k)
            out[ch[k]] = src[k];
    }
}

// One level of a format into working pixels (blue, green, red, alpha).
void Decode(const unsigned char* src, int w, int h, zTRnd_TextureFormat f, const unsigned char* pal,
            unsigned char* out) {
    // pal is read for PAL_8 alone. All formats but the DXT ones can be decoded a row at a time
    // with h = 1, as ConvertTextureFormat does; DXT needs the whole level, since its blocks span
    // four rows.
    const std::size_t n = std::size_t(w) * h;
    auto put = [&](std::size_t i, unsigned b, unsigned g, unsigned r, unsigned a) {
        unsigned char* o = out + 4 * i;
        o[0] = static_cast<unsigned char>(b);
        o[1] = static_cast<unsigned char>(g);
        o[2] = static_cast<unsigned char>(r);
        o[3] = static_cast<unsigned char>(a);
    };
    if (const tByteOrder* o = ByteOrderOf(f)) {
        if (o->bytes == 3)
            DecodeBytes<3>(src, n, o->channel, out);
        else
            DecodeBytes<4>(src, n, o->channel, out);
        return;
    }
    switch (f) {
    case zRND_TEX_FORMAT_BGRA_8888:
        std::memcpy(out, src, n * 4);
        break;
    case zRND_TEX_FORMAT_ARGB_4444:
        for (std::size_t i = 0; i < n; ++i, src += 2) {
            // Low byte first. The 4-bit fields move into the upper half of a byte without filling
            // the lower: 15 becomes 240, not 255, and Encode gets the same 15 back.
            const unsigned v = src[0] | (src[1] << 8);
            put(i, (v & 15) << 4, ((v >> 4) & 15) << 4, ((v >> 8) & 15) << 4, ((v >> 12) & 15) << 4);
        }
        break;
    case zRND_TEX_FORMAT_ARGB_1555:
        for (std::size_t i = 0; i < n; ++i, src += 2) {
            // 5-bit fields reach 248 at most; the alpha bit becomes 0 or 255.
            const unsigned v = src[0] | (src[1] << 8);
            put(i, (v & 31) << 3, ((v >> 5) & 31) << 3, ((v >> 10) & 31) << 3, (v & 0x8000) ? 255 : 0);
        }
        break;
    case zRND_TEX_FORMAT_RGB_565:
        for (std::size_t i = 0; i < n; ++i, src += 2) {
            // Green has 6 bits and reaches 252, red and blue reach 248.
            const unsigned v = src[0] | (src[1] << 8);
            put(i, (v & 31) << 3, ((v >> 5) & 63) << 2, ((v >> 11) & 31) << 3, 255);
        }
        break;
    case zRND_TEX_FORMAT_PAL_8:
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char* e = pal + 3 * src[i];
            put(i, e[0], e[1], e[2], 255);
        }
        break;
    case zRND_TEX_FORMAT_DXT1:
    case zRND_TEX_FORMAT_DXT3:
        // The block decoder writes whole 4 x 4 squares and would write outside the image for other
        // sides. Such an image falls through and becomes opaque black.
        if (w % 4 == 0 && h % 4 == 0) {
            zTexDXT::Decode(src, w, h, f, out);
            break;
        }
        [[fallthrough]];
    default:
        // no whole blocks to decode
        for (std::size_t i = 0; i < n; ++i)
            put(i, 0, 0, 0, 255);
        break;
    }
}

// Working pixels into one level of a format.
void Encode(const unsigned char* in, int w, int h, zTRnd_TextureFormat f, const unsigned char* pal,
            unsigned char* dst) {
    // dst must be zeroed beforehand, because a DXT level without whole blocks is not written at
    // all.
    const std::size_t n = std::size_t(w) * h;
    auto word = [&](std::size_t i, unsigned v) {
        dst[2 * i] = static_cast<unsigned char>(v);
        dst[2 * i + 1] = static_cast<unsigned char>(v >> 8);
    };
    if (const tByteOrder* o = ByteOrderOf(f)) {
        for (std::size_t i = 0; i < n; ++i, in += 4, dst += o->bytes)
            for (int k = 0; k < o->bytes; ++k)
                dst[k] = in[o->channel[k]];
        return;
    }
    switch (f) {
    case zRND_TEX_FORMAT_ARGB_4444:
        for (std::size_t i = 0; i < n; ++i, in += 4)
            word(i, (unsigned(in[3] >> 4) << 12) | (unsigned(in[2] >> 4) << 8) | (unsigned(in[1] >> 4) << 4) |
                        unsigned(in[0] >> 4));
        break;
    case zRND_TEX_FORMAT_ARGB_1555:
        // Alpha is reduced to one bit: 127 gives 0, 128 sets it.
        for (std::size_t i = 0; i < n; ++i, in += 4)
            word(i, (in[3] >= 128 ? 0x8000u : 0u) | (unsigned(in[2] >> 3) << 10) |
                        (unsigned(in[1] >> 3) << 5) | unsigned(in[0] >> 3));
        break;
    case zRND_TEX_FORMAT_RGB_565:
        for (std::size_t i = 0; i < n; ++i, in += 4)
            word(i, (unsigned(in[2] >> 3) << 11) | (unsigned(in[1] >> 2) << 5) | unsigned(in[0] >> 3));
        break;
    case zRND_TEX_FORMAT_BGRA_8888:
        std::memcpy(dst, in, n * 4);
        break;
    case zRND_TEX_FORMAT_PAL_8:
        // RGBPIXEL has the layout of a working pixel, so the cast needs no copy. The palette must
        // already be complete.
        tcConvertTexture(reinterpret_cast<const RGBPIXEL*>(in), dst, pal, static_cast<int>(n));
        break;
    case zRND_TEX_FORMAT_DXT1:
    case zRND_TEX_FORMAT_DXT3:
        // levels without whole blocks stay zero
        if (w >= 4 && h >= 4 && w % 4 == 0 && h % 4 == 0) zTexDXT::Encode(in, w, h, f, dst);
        break;
    default:
        break;
    }
}

// Row y of the halved image (each byte the mean of the 2 x 2 block it covers) into out. Each
// pixel is written after the pixels it averages are read, so out may be img itself.
void ReduceRow(const unsigned char* img, int w, int h, int y, bool detail, unsigned char* out) {
    // Sides halve downwards but stay at least 1: 5 gives 2, and the last column or row of an odd
    // side is not read.
    const int nw = w / 2 < 1 ? 1 : w / 2;
    // When the image is 1 pixel high both rows are row 0, so the mean is taken over the same row
    // twice. The columns below do the same for a width of 1.
    const int y0 = 2 * y < h ? 2 * y : h - 1, y1 = 2 * y + 1 < h ? 2 * y + 1 : h - 1;
    const unsigned char* r0 = img + 4 * std::size_t(y0) * w;
    const unsigned char* r1 = img + 4 * std::size_t(y1) * w;
    for (int x = 0; x < nw; ++x) {
        const int x0 = 2 * x < w ? 2 * x : w - 1, x1 = 2 * x + 1 < w ? 2 * x + 1 : w - 1;
        const unsigned char *a = r0 + 4 * x0, *b = r0 + 4 * x1, *c = r1 + 4 * x0, *d = r1 + 4 * x1;
        unsigned char px[4];
        // The mean is cut off: 1, 2, 2, 2 add up to 7 and give 1.
        for (int k = 0; k < 4; ++k)
            px[k] = static_cast<unsigned char>((unsigned(a[k]) + b[k] + c[k] + d[k]) >> 2);
        // Pulls the colour towards 127, which maps to itself (88.9 + 38.1), and leaves alpha
        // alone. Applied at each halving, it flattens the smaller levels more and more: black goes
        // to 38, then to 65. The result lies within 38..217 and needs no clamping.
        if (detail)
            for (int k = 0; k < 3; ++k)
                px[k] = static_cast<unsigned char>(std::lround(double(px[k]) * 0.7 + 38.1));
        std::memcpy(out + 4 * std::size_t(x), px, 4);
    }
}

// Adds a row of n working pixels to the channel sums (blue, green, red, alpha); opaque then
// sets their alpha to 255.
void SumRow(unsigned char* p, int n, bool opaque, std::uint64_t sum[4]) {
    std::uint64_t b = 0, g = 0, r = 0, a = 0; // kept in registers
    for (int x = 0; x < n; ++x, p += 4) {
        b += p[0];
        g += p[1];
        r += p[2];
        a += p[3];
        // The alpha was added before it is overwritten, so the sum keeps the original value. The
        // order of the two steps matters.
        if (opaque) p[3] = 255;
    }
    sum[0] += b;
    sum[1] += g;
    sum[2] += r;
    sum[3] += a;
}

// Halves the working image in place.
void Reduce(unsigned char* img, int w, int h, bool detail) {
    // Rows must run from top to bottom on one thread: each result row lands on pixels that have
    // been read already, while later rows still need the ones further on.
    const int nw = w / 2 < 1 ? 1 : w / 2, nh = h / 2 < 1 ? 1 : h / 2;
    for (int y = 0; y < nh; ++y)
        ReduceRow(img, w, h, y, detail, img + 4 * std::size_t(y) * nw);
}

} // namespace

// ---- DXT through the S3TC kit ----------------------------------------------------------------------------

namespace zTexDXT {

// Number of threads for a parallel region. On the loader thread one processor is left to others:
// with 8 processors and a limit of 8 the team is 7, and on a single processor it is still 1.
int TeamSize() {
    const int most = omp_get_max_threads();
    if (!zCResourceManager::OnLoaderThread()) return most;
    return std::max(1, std::min(most, omp_get_num_procs() - 1));
}

namespace {
// The three weights add up to 1. They go to the kit with each block, from several threads at once,
// so they must not change while an encoding runs.
float g_metric[3] = {0.3086f, 0.6094f, 0.0820f};

// The 4 x 4 pixels of the block at (bx, by) of a bgra image w pixels wide, in the kit's byte
// order (red, green, blue, alpha).
void GatherBlock(const unsigned char* bgra, int w, int bx, int by, unsigned char rgba[64]) {
    // bx and by are pixel positions, not block numbers, and the image must hold the full 4 x 4
    // square from there. Red and blue change places on the way.
    for (int y = 0; y < 4; ++y) {
        const unsigned char* s = bgra + 4 * (std::size_t(by + y) * w + bx);
        unsigned char* d = rgba + 16 * y;
        for (int x = 0; x < 4; ++x) {
            d[4 * x] = s[4 * x + 2];
            d[4 * x + 1] = s[4 * x + 1];
            d[4 * x + 2] = s[4 * x];
            d[4 * x + 3] = s[4 * x + 3];
        }
    }
}
} // namespace

void Encode(const unsigned char* bgra, int width, int height, zTRnd_TextureFormat format,
            unsigned char* blocks) {
    // Any format other than DXT1 is treated as DXT3; callers must have sorted out the rest.
    const s3tc::Format f = format == zRND_TEX_FORMAT_DXT1 ? s3tc::DXT1 : s3tc::DXT3;
    const int blockBytes = f == s3tc::DXT1 ? 8 : 16;
    const int across = width / 4, numBlocks = across * (height / 4);
    // A block's cost differs with its colours many times over: the threads take a few blocks at
    // a time, so that the last ones to finish leave the others idle only briefly (rows of blocks
    // split evenly among them leave some idle for a good part of a level). Each block gathers
    // its own pixels in the kit's byte order (red, green, blue, alpha).
#pragma omp parallel for schedule(dynamic, 8) num_threads(TeamSize())
    for (int b = 0; b < numBlocks; ++b) {
        // Blocks are numbered row by row. In an image 16 pixels wide, 4 blocks across, block 5
        // starts at pixel (4, 4). Each block has its own place in the output, so threads can
        // finish in any order.
        const int bx = 4 * (b % across), by = 4 * (b / across);
        unsigned char rgba[64];
        GatherBlock(bgra, width, bx, by, rgba);
        s3tc::CompressBlock(rgba, f, g_metric, blocks + std::size_t(b) * blockBytes);
    }
}

bool EncodeChain(const unsigned char* bgra, int width, int height, int levels, bool detail,
                 zTRnd_TextureFormat format, unsigned char* blocks) {
    // Fails only when the scratch memory for the smaller levels cannot be had, and then nothing
    // has been written to blocks. The caller must pass blocks zeroed and large enough for all
    // levels.
    const s3tc::Format f = format == zRND_TEX_FORMAT_DXT1 ? s3tc::DXT1 : s3tc::DXT3;
    const int blockBytes = f == s3tc::DXT1 ? 8 : 16;
    // first and count give the level's range in the common numbering of blocks; across turns a
    // number inside the level into a position.
    struct tLevel {
        const unsigned char* img;
        unsigned char* averaged; // where the level is averaged into, null when it takes the last one's pixels
        unsigned char* out;
        int w, h, across, first, count;
    };
    std::vector<tLevel> lv(std::size_t(levels < 1 ? 1 : levels));
    std::size_t chainBytes = 0;
    // Adds up the working pixels of the averaged levels. For 16 x 16 with 3 levels these are 8 x 8
    // and 4 x 4, together 320 bytes. Level 0 is read straight from bgra.
    for (int l = 1, w = width, h = height; l < levels; ++l) {
        w = w / 2 < 1 ? 1 : w / 2;
        h = h / 2 < 1 ? 1 : h / 2;
        if (w * h > 4) chainBytes += 4 * std::size_t(w) * h;
    }
    // With nothing to average, chain stays null without being a failure; the next line tells the
    // two cases apart.
    unsigned char* chain = chainBytes ? static_cast<unsigned char*>(std::malloc(chainBytes)) : nullptr;
    if (chainBytes && !chain) return false;
    int total = 0;
    std::size_t at = 0, offset = 0;
    for (int l = 0, w = width, h = height; l < int(lv.size()); ++l) {
        tLevel& v = lv[std::size_t(l)];
        v.w = w;
        v.h = h;
        v.averaged = l > 0 && w * h > 4 ? chain + at : nullptr;
        // A level of 4 pixels or fewer points at the previous level's pixels, but it has no whole
        // 4 x 4 block, so its count is 0 and no block is gathered from it.
        v.img = l == 0 ? bgra : v.averaged ? v.averaged : lv[std::size_t(l) - 1].img;
        if (v.averaged) at += 4 * std::size_t(w) * h;
        v.out = blocks + offset;
        // The offset also moves past levels that get no blocks, so each level lies where
        // zCTexConGeneric::LevelOffset expects it.
        offset += static_cast<std::size_t>(zTexLevelBytes(format, w, h));
        const bool whole = w >= 4 && h >= 4 && w % 4 == 0 && h % 4 == 0;
        v.across = w / 4;
        v.first = total;
        v.count = whole ? v.across * (h / 4) : 0;
        total += v.count;
        w = w / 2 < 1 ? 1 : w / 2;
        h = h / 2 < 1 ? 1 : h / 2;
    }
    // One team for the whole chain, its blocks of every level drawn from one pool, so that only
    // the chain's last blocks, not each level's, leave threads idle. The first thread to come
    // averages the levels meanwhile: waiting for the others on each level would cost more than
    // the averaging itself (they wake one by one), and level 0's blocks keep them busy far longer.
    // A thread that reaches a later level first averages them itself; one that reaches it while
    // another averages sleeps until they are done (the game's threads may need the processor).
    auto average = [&] {
        // Each level is made from the one before, so the order is fixed. Only the scratch memory
        // is written and bgra is just read, which is why blocks of level 0 can be encoded at the
        // same time.
        for (std::size_t l = 1; l < lv.size(); ++l) {
            const tLevel &v = lv[l], &src = lv[l - 1];
            if (v.averaged)
                for (int y = 0; y < v.h; ++y)
                    ReduceRow(src.img, src.w, src.h, y, detail, v.averaged + 4 * std::size_t(y) * v.w);
        }
    };
    // Besides running the averaging once, call_once makes the finished pixels visible to each
    // thread that returns from it. A thread must pass it before it reads any level above 0.
    std::once_flag averaged;
#pragma omp parallel num_threads(TeamSize())
    {
#pragma omp single nowait
        // nowait lets the other threads go straight to the blocks of level 0 instead of waiting
        // for the averaging.
        std::call_once(averaged, average);
        bool seen = false; // this thread has passed the averaging
#pragma omp for schedule(dynamic, 8)
        for (int b = 0; b < total; ++b) {
            // Finds the level that owns block b and steps over levels with a count of 0. For 16 x
            // 16 with 3 levels the counts are 16, 4 and 1, so block 17 is block 1 of level 1, at
            // pixel (4, 0).
            std::size_t l = 0;
            while (b >= lv[l].first + lv[l].count)
                ++l;
            if (l > 0 && !seen) {
                std::call_once(averaged, average);
                seen = true;
            }
            const tLevel& v = lv[l];
            const int i = b - v.first, bx = 4 * (i % v.across), by = 4 * (i / v.across);
            unsigned char rgba[64];
            GatherBlock(v.img, v.w, bx, by, rgba);
            s3tc::CompressBlock(rgba, f, g_metric, v.out + std::size_t(i) * blockBytes);
        }
    }
    // The parallel region ends with all threads joined, so nobody reads the scratch memory any
    // more.
    std::free(chain);
    return true;
}

void Decode(const unsigned char* blocks, int width, int height, zTRnd_TextureFormat format,
            unsigned char* bgra) {
    const bool dxt1 = format == zRND_TEX_FORMAT_DXT1;
    const s3tc::Format f = dxt1 ? s3tc::DXT1 : s3tc::DXT3;
    const int blockBytes = dxt1 ? 8 : 16;
    unsigned char rgba[64];
    // Blocks are read in sequence, row by row, and each writes a full 4 x 4 square, so both sides
    // must be multiples of 4. The Decode above checks this before it calls.
    for (int by = 0; by < height; by += 4)
        for (int bx = 0; bx < width; bx += 4) {
            s3tc::DecompressBlock(blocks, f, rgba);
            blocks += blockBytes;
            for (int y = 0; y < 4; ++y) {
                const unsigned char* s = rgba + 16 * y;
                unsigned char* d = bgra + 4 * (std::size_t(by + y) * width + bx);
                for (int x = 0; x < 4; ++x, s += 4, d += 4) {
                    d[0] = s[2];
                    d[1] = s[1];
                    d[2] = s[0];
                    d[3] = s[3];
                }
            }
        }
}

} // namespace zTexDXT

// ---- zCTexConGeneric -------------------------------------------------------------------------------------

zCTexConGeneric::zCTexConGeneric() = default;

zCTexConGeneric::~zCTexConGeneric() {
    // The buffer comes from calloc, hence free and not delete; a null buffer is fine.
    std::free(buffer);
}

std::size_t zCTexConGeneric::LevelBytes(const zCTextureInfo& info, int level) {
    return static_cast<std::size_t>(
        zTexLevelBytes(info.texFormat, Side(info.sizeX, level), Side(info.sizeY, level)));
}

std::size_t zCTexConGeneric::LevelOffset(const zCTextureInfo& info, int level) {
    return TotalBytes(info, level);
}

int zCTexConGeneric::Lock(int mode) {
    // Takes no mutual exclusion, it just records the mode. The buffer getters consult it to note a
    // possible change, and Unlock to decide whether the average colour is due.
    lockMode = mode;
    return 1;
}

int zCTexConGeneric::Unlock() {
    // The average colour is computed again only if a buffer or the palette was handed out under a
    // write lock. Block formats are left out, so their averageColor stays what the texture info
    // says.
    if ((lockMode & zTEX_LOCK_WRITE) && modified && buffer && !IsDXT(texInfo.texFormat) &&
        texInfo.sizeX > 0 && texInfo.sizeY > 0) {
        const int pitch = zTexRowBytes(texInfo.texFormat, texInfo.sizeX);
        const float bpp = texFormatInfoList[texInfo.texFormat].bytesPerPixel;
        // The channels are whole numbers: their sums are exact in any order, so the byte formats
        // and the lightmaps' 5-6-5 add up in integers.
        const std::uint64_t texels = std::uint64_t(texInfo.sizeX) * std::uint64_t(texInfo.sizeY);
        // Note the two orders: whole follows the working channels, blue first, while sum below is
        // red first, as zCOLOR takes it.
        std::uint64_t whole[4] = {}; // blue, green, red, alpha
        static constexpr tByteOrder kBGRA = {zRND_TEX_FORMAT_BGRA_8888, 4, {0, 1, 2, 3}};
        const tByteOrder* o =
            texInfo.texFormat == zRND_TEX_FORMAT_BGRA_8888 ? &kBGRA : ByteOrderOf(texInfo.texFormat);
        const bool integer = o || texInfo.texFormat == zRND_TEX_FORMAT_RGB_565;
        // The reduction gives each thread its own sums and adds them at the end. Below 16384
        // texels, the size of a 128 x 128 image, one thread does it all.
        if (o) {
#pragma omp parallel for schedule(dynamic, 16) reduction(+ : whole[:4]) num_threads(zTexDXT::TeamSize()) \
    if (texels >= kThreadedPixels)
            for (int y = 0; y < texInfo.sizeY; ++y)
                AddChannels(buffer + std::size_t(y) * pitch, texInfo.sizeX, *o, whole);
            // Without stored alpha each texel counts as 255, so that the average comes out as
            // exactly 255.
            if (o->bytes == 3) whole[3] = 255 * texels;
        } else if (texInfo.texFormat == zRND_TEX_FORMAT_RGB_565) {
            // A row's fields summed apart in runs of 16 texels (which the compiler turns into
            // vector code) and scaled once: the static lighting averages its lightmap pages
            // here on its one thread.
            for (int y = 0; y < texInfo.sizeY; ++y) {
                const unsigned char* row = buffer + std::size_t(y) * pitch;
                // 32 bits are enough for a row: even with 63 for every green field it would take
                // more than 68 million texels to overflow.
                std::uint32_t red = 0, green = 0, blue = 0;
                auto add = [&](const unsigned char* t) {
                    const std::uint32_t w = t[0] | (std::uint32_t(t[1]) << 8);
                    red += (w >> 11) & 31;
                    green += (w >> 5) & 63;
                    blue += w & 31;
                };
                int x = 0;
                for (; x + 16 <= texInfo.sizeX; x += 16)
                    for (int k = 0; k < 16; ++k)
                        add(row + 2 * (x + k));
                for (; x < texInfo.sizeX; ++x)
                    add(row + 2 * x);
                // Shifting the row's sum equals shifting each field, so the result agrees with the
                // widening in Decode: a white texel counts 248, 252, 248.
                whole[2] += std::uint64_t(red) << 3;
                whole[1] += std::uint64_t(green) << 2;
                whole[0] += std::uint64_t(blue) << 3;
            }
            whole[3] = 255 * texels;
        }
        double sum[4] = {double(whole[2]), double(whole[1]), double(whole[0]), double(whole[3])};
        // The remaining formats, such as PAL_8 and the 4-4-4-4 and 1-5-5-5 words, are read texel
        // by texel through GetRGBAAtPtr.
        if (!integer) {
            for (int y = 0; y < texInfo.sizeY; ++y)
                for (int x = 0; x < texInfo.sizeX; ++x) {
                    const zVEC4 c =
                        GetRGBAAtPtr(buffer + std::size_t(y) * pitch + std::size_t(float(x) * bpp), palette,
                                     texInfo.texFormat);
                    sum[0] += c.x;
                    sum[1] += c.y;
                    sum[2] += c.z;
                    sum[3] += c.w;
                }
        }
        const double n = double(texInfo.sizeX) * texInfo.sizeY;
        auto avg = [n](double s) { return static_cast<std::uint8_t>(std::lround(s / n)); };
        texInfo.averageColor = zCOLOR(avg(sum[0]), avg(sum[1]), avg(sum[2]), avg(sum[3]));
    }
    modified = false;
    return 1;
}

int zCTexConGeneric::SetTextureInfo(const zCTextureInfo& info) {
    // An unknown format is refused before anything changes.
    if (!zTexIsValidFormat(info.texFormat)) return 0;
    texInfo = info;
    hasInfo = true;
    if (info.sizeX > 0 && info.sizeY > 0) {
        const std::size_t need = TotalBytes(info, NumLevels());
        // The buffer only grows here. When the old one is large enough it is kept with its
        // contents; a new one starts zeroed and the old pixels are not carried over.
        if (!buffer || need > bufferSize) {
            // calloc may return null for 0 bytes, which would look like a lack of memory, so at
            // least 1 is asked for.
            unsigned char* block = static_cast<unsigned char*>(std::calloc(need ? need : 1, 1));
            if (!block) return 0;
            // The old block is freed only after the new one exists. If that fails, the new texture
            // info is already in place, and the size checks in GetTextureBuffer and
            // CopyTextureDataTo refuse levels that do not fit.
            std::free(buffer);
            buffer = block;
            bufferSize = need;
        }
    }
    return 1;
}

void* zCTexConGeneric::GetPaletteBuffer() {
    if (!hasInfo || texInfo.texFormat != zRND_TEX_FORMAT_PAL_8) return nullptr;
    // A changed palette entry changes the average colour even when no index does, so this counts
    // as a modification too.
    if (lockMode & zTEX_LOCK_WRITE) modified = true;
    return palette;
}

// True, with the caller's message as a warning, when the format is DXT1 or DXT3 and the level has
// a side below 4. Of an 8 x 8 texture level 1 passes and level 2, at 2 x 2, is refused.
bool zCTexConGeneric::DXTLevelRefused(int level, const char* message) const {
    if (texInfo.texFormat != zRND_TEX_FORMAT_DXT1 && texInfo.texFormat != zRND_TEX_FORMAT_DXT3) return false;
    if (Side(texInfo.sizeX, level) >= 4 && Side(texInfo.sizeY, level) >= 4) return false;
    zerr.Warning(message);
    return true;
}

int zCTexConGeneric::GetTextureBuffer(int level, void*& out, int& pitch) {
    // Cleared first, so that each failing path leaves a null pointer and a pitch of 0.
    out = nullptr;
    pitch = 0;
    if (lockMode & zTEX_LOCK_WRITE) modified = true;
    if (!hasInfo || texInfo.sizeX <= 0 || texInfo.sizeY <= 0) return 0;
    if (DXTLevelRefused(
            level, "X: zCTexConGeneric::GetTextureBuffer: DXT1 or DXT3 with width or height not a multiple "
                   "of 4 pixels !"))
        return 0;
    if (!buffer || level < 0 || level >= NumLevels()) return 0;
    if (LevelOffset(texInfo, level) + LevelBytes(texInfo, level) > bufferSize) return 0;
    // The pointer goes into the converter's own buffer. It must not be freed, and it dies when
    // SetTextureInfo enlarges the buffer or ConvertTextureFormat replaces it.
    out = buffer + LevelOffset(texInfo, level);
    pitch = zTexRowBytes(texInfo.texFormat, Side(texInfo.sizeX, level));
    return 1;
}

int zCTexConGeneric::CopyPaletteDataTo(void* dest) {
    // The format is not checked: for anything but PAL_8 the caller gets whatever the palette
    // holds. dest must have room for zTEX_PALETTE_BYTES.
    if (!dest) return 0;
    std::memcpy(dest, palette, zTEX_PALETTE_BYTES);
    return 1;
}

int zCTexConGeneric::CopyTextureDataTo(int level, void* dest, int destPitch) {
    if (DXTLevelRefused(level,
                        "X: zCTexConGeneric::CopyTextureDataTo: DXT1 or DXT3 with width or height not a "
                        "multiple of 4 pixels !"))
        return 0;
    if (!buffer || !dest || level < 0 || level >= NumLevels() ||
        LevelOffset(texInfo, level) + LevelBytes(texInfo, level) > bufferSize) {
        zERR_WARNING("C:CopyTextureDataTo//mipmap failed");
        return 0;
    }
    const unsigned char* src = buffer + LevelOffset(texInfo, level);
    const std::size_t bytes = LevelBytes(texInfo, level);
    const int rowBytes = zTexRowBytes(texInfo.texFormat, Side(texInfo.sizeX, level));
    // With equal pitches the level is copied in one piece; otherwise row by row, and the gap at
    // the end of each destination row is not touched.
    if (destPitch == rowBytes) {
        std::memcpy(dest, src, bytes);
        return 1;
    }
    unsigned char* d = static_cast<unsigned char*>(dest);
    std::size_t left = bytes;
    // left ends the loop when the level's bytes are used up, which comes before the last pixel row
    // if a stored row covers several of them, as with blocks.
    for (int r = 0; r < Side(texInfo.sizeY, level) && left > 0; ++r) {
        const std::size_t n = left < std::size_t(rowBytes) ? left : std::size_t(rowBytes);
        std::memcpy(d + std::size_t(r) * destPitch, src + std::size_t(r) * rowBytes, n);
        left -= n;
    }
    return 1;
}

int zCTexConGeneric::HasAlpha() {
    return FormatHasAlpha(texInfo.texFormat) ? 1 : 0;
}

int zCTexConGeneric::ConvertTextureFormat(const zCTextureInfo& wanted) {
    // Nothing is done when format, level count and size agree. The reference size and the average
    // colour are not compared and stay as they are, even if wanted differs in them.
    if (wanted.texFormat == texInfo.texFormat && wanted.numMipMap == texInfo.numMipMap &&
        wanted.sizeX == texInfo.sizeX && wanted.sizeY == texInfo.sizeY)
        return 1;
    if (!buffer) {
        zerr.Message("C: ConverTextureForamt: NO TEXTURE BUFFER, did you called SetTextureInfo first?.");
        return 0;
    }
    if (!zTexIsValidFormat(wanted.texFormat) || wanted.sizeX < 1 || wanted.sizeY < 1) return 0;
    // the held data stay as they are when a variant cannot be decoded or encoded
    if (IsUnsupportedDXT(texInfo.texFormat)) {
        zerr.Warning(zSTRING("Texture-Convert: get") + DXTName(texInfo.texFormat) +
                     " is not supported yet ! ");
        return 0;
    }
    if (IsUnsupportedDXT(wanted.texFormat)) {
        zerr.Warning(zSTRING("Texture-Convert: set") + DXTName(wanted.texFormat) +
                     " is not supported yet ! ");
        return 0;
    }

    // source level: the largest one not much bigger than wanted
    int W = texInfo.sizeX, H = texInfo.sizeY, n = NumLevels(), srcLevel = 0;
    // Takes a smaller stored level while both wanted sides are under about three quarters of the
    // current ones. From 256 x 256 to 64 x 64: 64 < 192 and 64 < 96 step down to 128 and 64, then
    // 64 < 48 ends it at level 2. For 200 x 200 the full level is used.
    while (wanted.sizeX < W - W / 4 && wanted.sizeY < H - H / 4 && n > 1) {
        W = W / 2 < 1 ? 1 : W / 2;
        H = H / 2 < 1 ? 1 : H / 2;
        --n;
        ++srcLevel;
    }
    // Levels that the wanted size allows, counting until a side reaches 1: 64 x 32 allows 6.
    // CalcNumMipMaps stops earlier, with 3, so its counts pass this test.
    int possible = 1;
    for (int x = wanted.sizeX, y = wanted.sizeY; x > 1 && y > 1; x /= 2, y /= 2)
        ++possible;
    // CalcNumMipMaps gives 0 for small textures; that is taken as one level.
    const int want = wanted.numMipMap < 1 ? 1 : wanted.numMipMap;
    if (want > possible) {
        zerr.Message("C: ConvertTextureFormat: WRONG mipmapcount want:" + zSTRING(want) +
                     " can:" + zSTRING(possible));
        return 0;
    }

    // The result has sides of at least 2, so a request for 1 x 8 produces 2 x 8.
    const int Wp = wanted.sizeX < 2 ? 2 : wanted.sizeX, Hp = wanted.sizeY < 2 ? 2 : wanted.sizeY;
    const zTRnd_TextureFormat S = texInfo.texFormat, T = wanted.texFormat;

    // decode the source level, then resize by point sampling
    unsigned char* work = static_cast<unsigned char*>(std::malloc(std::size_t(W) * H * 4));
    if (!work) {
        zERR_FATAL("C: No memory for conversion buffer...");
        return 0;
    }
    // large images decode row by row on the threads (a DXT source in one piece), so that the
    // threads of the encoding do not wait on one of them; when the size stays, each row is
    // summed for the average colour while it is at hand
    const unsigned char* source = buffer + LevelOffset(texInfo, srcLevel);
    // DXT1 keeps one-bit alpha only from a source that has alpha; the average takes the alpha
    // as it was
    const bool opaque = T == zRND_TEX_FORMAT_DXT1 && !SourceHasAlpha(S);
    const bool sameSize = Wp == W && Hp == H;
    std::uint64_t sum[4] = {}; // blue, green, red, alpha
    bool summed = false;
    // A DXT source is not summed here; the average follows after the resizing step.
    if (IsDXT(S)) {
        Decode(source, W, H, S, palette, work);
    } else {
        const std::size_t sourceRow = static_cast<std::size_t>(zTexRowBytes(S, W));
#pragma omp parallel for schedule(dynamic, 16) reduction(+ : sum[:4]) num_threads(zTexDXT::TeamSize()) \
    if (std::size_t(W) * H >= kThreadedPixels)
        for (int y = 0; y < H; ++y) {
            // Each thread writes a row of its own in work, so the rows need no further protection.
            unsigned char* row = work + 4 * std::size_t(y) * W;
            Decode(source + std::size_t(y) * sourceRow, W, 1, S, palette, row);
            if (sameSize) SumRow(row, W, opaque, sum);
        }
        summed = sameSize;
    }
    if (Wp != W || Hp != H) {
        unsigned char* resized = static_cast<unsigned char*>(std::malloc(std::size_t(Wp) * Hp * 4));
        if (!resized) {
            std::free(work);
            zERR_FATAL("C: ConvertTexture: Error...converttexture");
            return 0;
        }
        // From 3 columns to 2 the step is 1.5 and columns 0 and 1 are taken. No colours are mixed,
        // which keeps the sampled pixels exact.
        const float stepX = float(W) / float(Wp), stepY = float(H) / float(Hp);
        float fy = 0;
        for (int y = 0; y < Hp; ++y, fy += stepY) {
            int sy = static_cast<int>(fy);
            // fy is a running float sum whose rounding error could carry it to H; the clamp keeps
            // the read inside the image. The same holds for sx.
            if (sy > H - 1) sy = H - 1;
            float fx = 0;
            const std::uint32_t* srow = reinterpret_cast<const std::uint32_t*>(work) + std::size_t(sy) * W;
            std::uint32_t* drow = reinterpret_cast<std::uint32_t*>(resized) + std::size_t(y) * Wp;
            for (int x = 0; x < Wp; ++x, fx += stepX) {
                int sx = static_cast<int>(fx);
                if (sx > W - 1) sx = W - 1;
                drow[x] = srow[sx];
            }
        }
        std::free(work);
        work = resized;
    }

    // Starting from wanted also takes over its reference size; size and level count are then set
    // to what is really made.
    zCTextureInfo result = wanted;
    result.sizeX = Wp;
    result.sizeY = Hp;
    result.numMipMap = want;
    const std::size_t destBytes = TotalBytes(result, want);
    // Zeroed because DXT levels without whole blocks are never written.
    unsigned char* dest = static_cast<unsigned char*>(std::calloc(destBytes ? destBytes : 1, 1));
    if (!dest) {
        std::free(work);
        zERR_FATAL("C:ConvertTexture: can't alloc destination buffer");
        return 0;
    }

    const std::size_t pixels = std::size_t(Wp) * Hp;
    // Runs after a resize or a DXT source. It does more than sum: SumRow also makes the pixels
    // opaque when asked, so it has to come before the encoding.
    if (!summed) {
#pragma omp parallel for schedule(dynamic, 16) reduction(+ : sum[:4]) num_threads(zTexDXT::TeamSize()) \
    if (pixels >= kThreadedPixels)
        for (int y = 0; y < Hp; ++y)
            SumRow(work + 4 * std::size_t(y) * Wp, Wp, opaque, sum);
    }
    // Adding half the count rounds to the nearest value: a sum of 7 over 4 pixels gives (7 + 2) /
    // 4 = 2.
    auto avg = [pixels](std::uint64_t s) { return static_cast<std::uint8_t>((s + pixels / 2) / pixels); };
    result.averageColor = zCOLOR(avg(sum[2]), avg(sum[1]), avg(sum[0]), avg(sum[3]));

    // Must follow the decoding and precede the encoding. The palette is made from the largest
    // level and shared by all of them. A PAL_8 source keeps its palette, and the resized pixels
    // are matched to it again.
    if (T == zRND_TEX_FORMAT_PAL_8 && S != zRND_TEX_FORMAT_PAL_8)
        tcCreatePalette(reinterpret_cast<const RGBPIXEL*>(work), palette, static_cast<int>(pixels));

    if (IsDXT(T)) {
        // The last step that can fail. The held buffer and texture info are still untouched here,
        // so the caller keeps the old image.
        if (!zTexDXT::EncodeChain(work, Wp, Hp, want, detailMode != 0, T, dest)) {
            std::free(work);
            std::free(dest);
            zERR_FATAL("C: ConvertTexture: no memory for the mip chain");
            return 0;
        }
    } else {
        int w = Wp, h = Hp;
        std::size_t offset = 0;
        for (int l = 0; l < want; ++l) {
            // Each level is encoded before Reduce overwrites the working image with the next
            // smaller one.
            Encode(work, w, h, T, palette, dest + offset);
            offset += static_cast<std::size_t>(zTexLevelBytes(T, w, h));
            const int nw = w / 2 < 1 ? 1 : w / 2, nh = h / 2 < 1 ? 1 : h / 2;
            // a level of 4 pixels or fewer is not averaged: it takes the first pixels of the
            // working image as it stands
            if (l + 1 < want && nw * nh > 4) Reduce(work, w, h, detailMode != 0);
            w = nw;
            h = nh;
        }
    }
    std::free(work);

    // Nothing can fail from here on. The old buffer goes, and with it all pointers that
    // GetTextureBuffer gave out.
    std::free(buffer);
    buffer = dest;
    bufferSize = destBytes;
    texInfo = result;
    hasInfo = true;
    return 1;
}

// ---- zCTextureConvert ------------------------------------------------------------------------------------

namespace {

// Calls fn with each registered texture file format (a new object, released afterwards) until it
// returns true.
template <class Fn> bool ForEachFileFormat(Fn fn) {
    const int num = zCClassDef::GetNum();
    for (int i = 0; i < num; ++i) {
        zCClassDef* cd = zCClassDef::classDefList[i];
        // The base class itself and abstract classes cannot be instantiated and are passed over.
        if (!cd || cd == &zCTextureFileFormat::classDef || cd->IsAbstract()) continue;
        if (!zCObject::CheckInheritance(&zCTextureFileFormat::classDef, cd)) continue;
        zCObject* obj = cd->CreateNewInstance();
        if (!obj) continue;
        // fn gets the object only for the length of the call and must not keep it, because the
        // reference is released right after.
        const bool done = fn(static_cast<zCTextureFileFormat*>(obj));
        obj->Release();
        if (done) return true;
    }
    return false;
}

// op's result on the first registered format that reads (or writes) files with the name's
// extension; 0 when none does.
template <class Op> int WithFormatFor(const zSTRING& fileName, bool save, Op op) {
    zSTRING upper(fileName);
    upper.Upper();
    int result = 0;
    // The search ends at the first format that matches, whether op succeeds or not: a file that
    // this format fails to load is not offered to another one.
    ForEachFileFormat([&](zCTextureFileFormat* f) {
        if (!(save ? f->CanSave() : f->CanLoad()) || !upper.Contains(f->GetFileExtension().ToChar()))
            return false;
        result = op(f);
        return true;
    });
    return result;
}

} // namespace

int zCTextureConvert::LoadFromFileFormat(const zSTRING& fileName) {
    return WithFormatFor(fileName, false,
                         [&](zCTextureFileFormat* f) { return f->LoadTexture(fileName, this); });
}

int zCTextureConvert::SaveToFileFormat(const zSTRING& fileName) {
    return WithFormatFor(fileName, true,
                         [&](zCTextureFileFormat* f) { return f->SaveTexture(fileName, this); });
}

int zCTextureConvert::LoadFromFileFormat(zFILE& file, zCTextureFileFormat* format) {
    // The caller keeps its reference to format; a null format gives 0.
    return format ? format->LoadTexture(file, this) : 0;
}

int zCTextureConvert::SaveToFileFormat(zFILE& file, zCTextureFileFormat* format) {
    return format ? format->SaveTexture(file, this) : 0;
}

int zCTextureConvert::LoadInternal(zFILE& file) {
    // The new object holds one reference, which Release gives back on success and failure alike.
    zCTextureFileFormatInternal* f = new zCTextureFileFormatInternal;
    const int ok = f->LoadTexture(file, this);
    f->Release();
    return ok;
}

int zCTextureConvert::SaveInternal(zFILE& file) {
    zCTextureFileFormatInternal* f = new zCTextureFileFormatInternal;
    const int ok = f->SaveTexture(file, this);
    f->Release();
    return ok;
}

int zCTextureConvert::ConvertToNewFormat(zTRnd_TextureFormat format) {
    zCTextureInfo info = GetTextureInfo();
    info.texFormat = format;
    return ConvertTextureFormat(info);
}

int zCTextureConvert::ConvertToNewSize(int x, int y) {
    // Powers of two first: CorrectAspectRatio may then set a side to an eighth of the other, which
    // is a power of two again. 1000 x 60 becomes 512 x 32 and then 512 x 64.
    CorrectPow2(x, y);
    CorrectAspectRatio(x, y);
    zCTextureInfo info = GetTextureInfo();
    info.sizeX = x;
    info.sizeY = y;
    info.numMipMap = CalcNumMipMaps(static_cast<unsigned>(x), static_cast<unsigned>(y));
    return ConvertTextureFormat(info);
}

int zCTextureConvert::GenerateMipMaps() {
    zCTextureInfo info = GetTextureInfo();
    // Sets the full count for the present size. If the texture has that many levels already,
    // ConvertTextureFormat returns at once and keeps them.
    info.numMipMap = CalcNumMipMaps(static_cast<unsigned>(info.sizeX), static_cast<unsigned>(info.sizeY));
    return ConvertTextureFormat(info);
}

int zCTextureConvert::CalcNumMipMaps(unsigned int x, unsigned int y) {
    int n = 0;
    // Counts the levels whose sides are both above 4: 256 x 256 gives 6, the smallest being 8 x 8.
    // If either side is 4 or less at the start the result is 0.
    while (x > 4 && y > 4) {
        ++n;
        x /= 2;
        y /= 2;
    }
    return n;
}

void zCTextureConvert::CorrectAspectRatio(int& x, int& y) {
    if (x <= 0 || y <= 0) return;
    // Limits the ratio to 8 : 1 by enlarging the shorter side: 512 x 16 becomes 512 x 64. The
    // longer side is not changed, and exactly 8 : 1 passes.
    if (x > y) {
        if (x > 8 * y) y = x / 8;
    } else if (y > 8 * x) {
        x = y / 8;
    }
}

void zCTextureConvert::CorrectPow2(int& x, int& y) {
    auto pow2 = [](int v) {
        // Rounds down: 300 gives 256, and 256 stays. Values below 1 pass through unchanged.
        // Comparing with v / 2 keeps p from overflowing near the top of int.
        if (v < 1) return v;
        int p = 1;
        while (p <= v / 2)
            p *= 2;
        return p;
    };
    x = pow2(x);
    y = pow2(y);
}

// ---- compiling source images
// --------------------------------------------------------------------------------

int zCTexture::ConvertTexture(const zSTRING& sourceName) {
    // An empty name counts as done, not as a failure.
    if (sourceName.IsEmpty()) return 1;
    // Shared by all callers and held to the end of the method, so that one compilation runs at a
    // time.
    static zCCriticalSection convertLock;
    zCCriticalSectionLock hold(convertLock);

    zFILE_VDFS found;
    if (found.SearchFile(sourceName, DirOf(DIR_TEX), true) != zFILE_OK) return 0;
    zSTRING dir = found.GetDir();
    // The directory is put in upper case because the words searched for below are written that
    // way.
    dir.Upper();
    const bool noMip = dir.Contains("NOMIP");
    const bool detail = dir.Contains("\\_DETAIL");
    // The first match wins: a path with both 8BIT and 32BIT gives 8. 0 means that the path says
    // nothing and a block format is chosen.
    const int depthHint = dir.Contains("8BIT")    ? 8
                          : dir.Contains("16BIT") ? 16
                          : dir.Contains("32BIT") ? 32
                                                  : 0;
    int sizeHint = 0;
    // Tries the sizes upwards and stops at the first that follows a backslash in the path, such as
    // \256. The hint only affects the reference size, not the stored pixels.
    for (int hint = 4; hint <= 2048; hint *= 2)
        if (dir.Contains(("\\" + zSTRING(hint)).ToChar())) {
            sizeHint = hint;
            break;
        }

    zCTextureRendererLink* link = zCTextureRendererLink::S_GetActive();
    zCTextureConvert* source = link ? link->CreateTextureConvert() : nullptr;
    // Also covers a missing link, so link can be used without a test further down.
    if (!source) return 0;
    if (!source->LoadFromFileFormat(found.GetFullPath())) {
        delete source;
        return 0;
    }

    const zCTextureInfo srcInfo = source->GetTextureInfo();
    zCTextureInfo wanted = srcInfo;
    int x = srcInfo.sizeX, y = srcInfo.sizeY;
    zCTextureConvert::CorrectPow2(x, y);
    zCTextureConvert::CorrectAspectRatio(x, y);
    wanted.sizeX = x;
    wanted.sizeY = y;
    wanted.numMipMap = noMip ? 1
                             : zCTextureConvert::CalcNumMipMaps(static_cast<unsigned>(srcInfo.sizeX),
                                                                static_cast<unsigned>(srcInfo.sizeY));
    // Halves until the longer side is within the hint: 1024 x 512 with 256 gives 256 x 128. It
    // stops early once a side is 4 or less, even if the other is still above the hint.
    int refX = x, refY = y;
    if (sizeHint)
        while (refX > 4 && refY > 4 && (refX > refY ? refX : refY) > sizeHint) {
            refX /= 2;
            refY /= 2;
        }
    wanted.refSizeX = refX;
    wanted.refSizeY = refY;
    const bool alpha = source->HasAlpha() != 0;
    // Palettes and 5-6-5 have no room for alpha, so with alpha both the 8 and the 16 bit hint lead
    // to 4-4-4-4.
    switch (depthHint) {
    case 8:
        wanted.texFormat = alpha ? zRND_TEX_FORMAT_ARGB_4444 : zRND_TEX_FORMAT_PAL_8;
        break;
    case 16:
        wanted.texFormat = alpha ? zRND_TEX_FORMAT_ARGB_4444 : zRND_TEX_FORMAT_RGB_565;
        break;
    case 32:
        wanted.texFormat = alpha ? zRND_TEX_FORMAT_RGBA_8888 : zRND_TEX_FORMAT_RGB_888;
        break;
    default:
        wanted.texFormat = alpha ? zRND_TEX_FORMAT_DXT3 : zRND_TEX_FORMAT_DXT1;
        break;
    }

    zCTextureConvert* target = link->CreateTextureConvert();
    // From here ok guards each use of target, which may be null.
    int ok = target && CopyContents(source, target);
    if (ok) {
        // Has to be set before the conversion, which reads the mode while it averages the smaller
        // levels.
        target->SetDetailTextureMode(detail ? 1 : 0);
        ok = target->ConvertTextureFormat(wanted);
        // data already in the wanted form are not converted: the reference size still applies
        zCTextureInfo made = target->GetTextureInfo();
        if (ok && (made.refSizeX != wanted.refSizeX || made.refSizeY != wanted.refSizeY)) {
            made.refSizeX = wanted.refSizeX;
            made.refSizeY = wanted.refSizeY;
            ok = target->SetTextureInfo(made);
        }
    }
    // A block-compressed texture holds whole 4x4 blocks: a smaller one cannot be written, and
    // its cause is its size, not the file.
    zSTRING why;
    if (ok) {
        const zCTextureInfo made = target->GetTextureInfo();
        if ((made.texFormat == zRND_TEX_FORMAT_DXT1 || made.texFormat == zRND_TEX_FORMAT_DXT3) &&
            (made.sizeX < 4 || made.sizeY < 4)) {
            why = ": its " + zSTRING(srcInfo.sizeX) + "x" + zSTRING(srcInfo.sizeY) + " pixels make " +
                  zSTRING(made.sizeX) + "x" + zSTRING(made.sizeY) + " in " +
                  (made.texFormat == zRND_TEX_FORMAT_DXT1 ? "DXT1" : "DXT3") +
                  ", which needs sides of 4 pixels or more";
            ok = 0;
        }
    }
    // a failed conversion or save is reported, so that no caller takes the missing file for made
    if (ok) ok = target->SaveToFileFormat(found.GetFilename() + "-C.TEX");
    // Common end for failures of copying, converting, the size check and saving. why is filled in
    // only by the size check.
    if (!ok) zERR_WARNING("D: TEX: could not compile texture " + found.GetFullPath() + why);
    // Both converters belong to this method; deleting a null target does nothing.
    delete target;
    delete source;
    return ok ? 1 : 0;
}

zCTextureFileHandler::zCTextureFileHandler() {
    RegisterFileType("tga");
}

int zCTextureFileHandler::HandleFile(const zSTRING& fileName, const zSTRING& dir,
                                     const zTFileFindData& findData) {
    zSTRING upper(fileName);
    upper.Upper();
    if (upper.Contains(".TGA")) {
        zSTRING source = dir;
        // The test for an empty string comes first, since Length() - 1 would otherwise index in
        // front of the first character.
        if (source.IsEmpty() || (source[std::size_t(source.Length() - 1)] != '\\' &&
                                 source[std::size_t(source.Length() - 1)] != '/'))
            source += "\\";
        source += fileName;
        source.Lower();
        // the compiler writes NAME-C.TEX into the compiled-textures directory
        zFILE_FILE src(source);
        const zSTRING compiled = DirOf(DIR_COMPILED_TEXTURES) + src.GetFilename() + "-C.TEX";
        // FindFiles fills hits with the details of the compiled file, whose write time is needed
        // below.
        zCArray<zTFileFindData> hits;
        const bool exists = zFILE::FindFiles(compiled, hits) > 0;
        // exists is tested first because hits has no element 0 otherwise. Equal times count as up
        // to date.
        if (!exists || hits[0].time_write < findData.time_write) {
            zCTexture::ConvertTexture(source);
            // 1 says that a compilation was tried, not that it succeeded; the result of
            // ConvertTexture is not looked at.
            return 1;
        }
        return 0;
    }
    if (upper.Contains(".PCX")) {
        // Collected in the handler; ScanConvertTextures prints it as a warning after the scan.
        AddMessage("Attention: PCX-Files must be converted to TGA");
        return 0;
    }
    zERR_WARNING("B: SDIR: Unknown filetype. Can't handle file " + fileName);
    return 0;
}

void zCTexture::ScanConvertTextures(const zSTRING& subdir) {
    zerr.Message("D: TEX: Searching texture directory for unconverted textures...");
    zCScanDir scan;
    zCTextureFileHandler* handler = new zCTextureFileHandler;
    scan.RegisterFileHandler(handler, "TextureConvert");
    zSTRING dir = DirOf(DIR_TEX);
    // The backslash is added after the subdirectory only, so the texture directory string must end
    // in a separator itself.
    if (!subdir.IsEmpty()) dir += subdir + "\\";
    scan.Scan(dir);
    // The messages live in the handler, so they have to be printed before it is deleted.
    for (int i = 0; i < handler->GetMessages().GetNum(); ++i)
        zerr.Warning(handler->GetMessages()[i]);
    delete handler;
}

/*
 * Turns texture names into shared texture objects and fills them with pixels on demand. Load
 * returns an object already known by its key or creates new ones, linking numbered frames into
 * chains; no pixels are read at that point. LoadResourceData later goes through CacheInNamed,
 * which picks a depth and a compiled file, compiles the source if needed, and reads into the
 * texture directly or through a converter. A large screen texture is then split into a grid of
 * tiles. Tiles and animation frames use the same next/prev links, so a change to those links
 * affects both. AutoDetectRendererTexScale sets the quality statics that steer later loads;
 * textures read before it runs use the defaults.
 */
#include "engine/render/zTexture.h"

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/render/zRenderer.h"
#include "engine/render/zTexFile.h"
#include "platform/win32/memstatus.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

zCLASS_DEFINITION_ABSTRACT(zCTexture, zCResource, zCLASS_FLAG_SHARED, 0);

// ---- format helpers -----------------------------------------------------------------------------

bool zTexIsValidFormat(int format) {
    return format >= 0 && format < zRND_TEX_FORMAT_COUNT;
}

// Computed in double and rounded at the end because a compressed format can take less than one
// byte per pixel: at 0.5 bytes, a 64 x 64 level gives 2048. An invalid format or a size of zero or
// less gives 0 instead of indexing the format table.
std::int64_t zTexLevelBytes(zTRnd_TextureFormat format, int width, int height) {
    if (!zTexIsValidFormat(format) || width <= 0 || height <= 0) return 0;
    const double bytes = double(width) * double(height) * double(texFormatInfoList[format].bytesPerPixel);
    return static_cast<std::int64_t>(std::llround(bytes));
}

// CreateTextureTile uses this both for the length of a tile row and for the byte offset of a tile
// column, so a column index of 0 has to give 0, which the width check does.
int zTexRowBytes(zTRnd_TextureFormat format, int width) {
    if (!zTexIsValidFormat(format) || width <= 0) return 0;
    return static_cast<int>(std::lround(double(width) * double(texFormatInfoList[format].bytesPerPixel)));
}

int zTexFormatHasAlpha(zTRnd_TextureFormat format) {
    return zTexIsValidFormat(format) && texFormatInfoList[format].aSize > 0 ? 1 : 0;
}

namespace {

zSTRING DirOf(int index) {
    return zoptions ? zoptions->GetDirString(index) : zSTRING();
}

bool FileExists(const zSTRING& path) {
    zFILE_VDFS f(path);
    return f.Exists();
}

// Last write time of a plain file, seconds since 1970; false when it is not there.
bool FileWriteTime(const zSTRING& path, std::int64_t& time) {
    zCArray<zTFileFindData> found;
    // With no match found[0] would not exist, so the count is checked first and time is left
    // untouched.
    if (zFILE::FindFiles(path, found) < 1) return false;
    time = found[0].time_write;
    return true;
}

// Not owned here: whoever sets a link must keep it alive until it is replaced. While it is null,
// S_GetActive falls back to the renderer.
zCTextureRendererLink* g_rendererLink = nullptr;

// The active renderer as the texture code sees it.
class zCRendererTextureLink : public zCTextureRendererLink {
public:
    // These forwards read zrenderer on each call and keep no copy, so a replaced renderer is
    // picked up at once. They don't check it for null; S_GetActive hands this object out only
    // while zrenderer is set.
    zCTexture* CreateTexture() override { return zrenderer->CreateTexture(); }
    zCTextureConvert* CreateTextureConvert() override { return zrenderer->CreateTextureConvert(); }
    int GetTotalTextureMem() override { return zrenderer->GetTotalTextureMem(); }
    int SupportsTextureFormat(zTRnd_TextureFormat f) override { return zrenderer->SupportsTextureFormat(f); }
    int SupportsTextureFormatHardware(zTRnd_TextureFormat f) override {
        return zrenderer->SupportsTextureFormatHardware(f);
    }
    int GetMaxTextureSize() override { return zrenderer->GetMaxTextureSize(); }
};

} // namespace

void zCTextureRendererLink::S_SetActive(zCTextureRendererLink* link) {
    g_rendererLink = link;
}
// A link set through S_SetActive wins over the renderer, even when no renderer exists. The result
// is null when neither is there, so callers have to test it.
zCTextureRendererLink* zCTextureRendererLink::S_GetActive() {
    if (g_rendererLink) return g_rendererLink;
    static zCRendererTextureLink rendererLink;
    return zrenderer ? &rendererLink : nullptr;
}

// ---- zCTextureExchange ---------------------------------------------------------------------------

zVEC4 zCTextureExchange::GetRGBAAtPtr(const unsigned char* p, const unsigned char* pal,
                                      zTRnd_TextureFormat format) {
    // Builds a 16-bit texel from single bytes, low byte first, so p needs no alignment and the
    // result doesn't depend on the byte order of the machine.
    auto word = [p] { return static_cast<unsigned>(p[0] | (p[1] << 8)); };
    switch (format) {
    // The 8-bit formats are read in memory order, the first letter of the format name being p[0].
    // The result is in the order red, green, blue, alpha, with a range of 0 to 255.
    case zRND_TEX_FORMAT_ARGB_8888:
        return {float(p[1]), float(p[2]), float(p[3]), float(p[0])};
    case zRND_TEX_FORMAT_ABGR_8888:
        return {float(p[3]), float(p[2]), float(p[1]), float(p[0])};
    case zRND_TEX_FORMAT_RGBA_8888:
        return {float(p[0]), float(p[1]), float(p[2]), float(p[3])};
    case zRND_TEX_FORMAT_BGRA_8888:
        return {float(p[2]), float(p[1]), float(p[0]), float(p[3])};
    case zRND_TEX_FORMAT_RGB_888:
        return {float(p[0]), float(p[1]), float(p[2]), 255.0f};
    case zRND_TEX_FORMAT_BGR_888:
        return {float(p[2]), float(p[1]), float(p[0]), 255.0f};
    // Four bits are moved to the top of a byte without filling the low bits, so the largest value
    // of a channel, alpha included, is 15 << 4 = 240 and not 255.
    case zRND_TEX_FORMAT_ARGB_4444: {
        const unsigned w = word();
        return {float(((w >> 8) & 15) << 4), float(((w >> 4) & 15) << 4), float((w & 15) << 4),
                float(((w >> 12) & 15) << 4)};
    }
    // The single alpha bit becomes fully opaque or fully clear. The colours have five bits, so
    // they end at 31 << 3 = 248.
    case zRND_TEX_FORMAT_ARGB_1555: {
        const unsigned w = word();
        return {float(((w >> 10) & 31) << 3), float(((w >> 5) & 31) << 3), float((w & 31) << 3),
                (w & 0x8000) ? 255.0f : 0.0f};
    }
    // Green has six bits and so shifts by 2 where red and blue shift by 3: the word 0xFFFF gives
    // 248, 252, 248 with alpha 255.
    case zRND_TEX_FORMAT_RGB_565: {
        const unsigned w = word();
        return {float(((w >> 11) & 31) << 3), float(((w >> 5) & 63) << 2), float((w & 31) << 3), 255.0f};
    }
    // The texel is an index into a palette of three-byte entries stored blue, green, red. Index 10
    // reads bytes 30 to 32. Without a palette the result is opaque black.
    case zRND_TEX_FORMAT_PAL_8: {
        if (!pal) return {0, 0, 0, 255};
        const unsigned char* e = pal + 3 * p[0];
        return {float(e[2]), float(e[1]), float(e[0]), 255.0f};
    }
    // Formats without a case, the DXT ones among them, come out as opaque black, because their
    // texels can't be read from a single address.
    default:
        return {0, 0, 0, 255};
    }
}

// Takes coordinates in texels, not in the range 0 to 1, and blends the four nearest texels of
// level 0. The two failures can be told apart by colour: opaque black when the lock fails, opaque
// red when there is no buffer or no size.
zVEC4 zCTextureExchange::GetRGBAAtTexel(float x, float y) {
    if (!Lock(zTEX_LOCK_READ)) {
        zERR_WARNING("C: zCTextureExchange::GetRGBAAtTexel(): Texture could not be locked");
        return {0, 0, 0, 255};
    }
    const zCTextureInfo info = GetTextureInfo();
    void* buf = nullptr;
    int pitch = 0;
    if (!GetTextureBuffer(0, buf, pitch) || !buf || info.sizeX <= 0 || info.sizeY <= 0) {
        Unlock();
        return {255, 0, 0, 255};
    }
    const unsigned char* pal = static_cast<const unsigned char*>(GetPaletteBuffer());
    // Clamping keeps the reads inside the image. A NaN coordinate ends at the last texel, since
    // fmin returns its other argument.
    x = std::fmax(0.0f, std::fmin(x, float(info.sizeX - 1)));
    y = std::fmax(0.0f, std::fmin(y, float(info.sizeY - 1)));
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    // On the last column or row the neighbour is the texel itself, so nothing past the edge is
    // read. At x = 2.25 the columns are 2 and 3, weighted 0.75 and 0.25.
    const int x1 = x0 + 1 < info.sizeX ? x0 + 1 : x0, y1 = y0 + 1 < info.sizeY ? y0 + 1 : y0;
    const float fx = x - float(x0), fy = y - float(y0);
    const float bpp = zTexIsValidFormat(info.texFormat) ? texFormatInfoList[info.texFormat].bytesPerPixel : 0;
    const unsigned char* base = static_cast<const unsigned char*>(buf);
    auto at = [&](int px, int py) {
        return GetRGBAAtPtr(base + std::size_t(py) * pitch + std::size_t(float(px) * bpp), pal,
                            info.texFormat);
    };
    const zVEC4 c00 = at(x0, y0), c10 = at(x1, y0), c01 = at(x0, y1), c11 = at(x1, y1);
    const zVEC4 top = c00 * (1 - fx) + c10 * fx, bottom = c01 * (1 - fx) + c11 * fx;
    const zVEC4 result = top * (1 - fy) + bottom * fy;
    // The buffer and palette pointers belong to the lock, so the four texels are fetched and
    // blended before it is given up.
    Unlock();
    return result;
}

// Copies description, palette and mip levels from src to dst and returns 1 only if each step and
// both unlocks succeed. On a failure halfway, dst may already hold the new description and some of
// the levels.
int zCTextureExchange::CopyContents(zCTextureExchange* src, zCTextureExchange* dst) {
    if (!src || !dst) return 0;
    if (!dst->Lock(zTEX_LOCK_WRITE)) return 0;
    if (!src->Lock(zTEX_LOCK_READ)) {
        dst->Unlock();
        return 0;
    }
    const zCTextureInfo info = src->GetTextureInfo();
    // The description has to be set before dst is asked for its palette and level buffers, since
    // their size and number depend on it.
    int ok = dst->SetTextureInfo(info);
    if (ok) {
        if (void* pal = dst->GetPaletteBuffer()) ok = src->CopyPaletteDataTo(pal);
    }
    // A mip count below 1 still means one image, so level 0 is copied in any case.
    const int levels = info.numMipMap < 1 ? 1 : info.numMipMap;
    for (int i = 0; ok && i < levels; ++i) {
        void* buf = nullptr;
        int pitch = 0;
        ok = dst->GetTextureBuffer(i, buf, pitch) && buf && src->CopyTextureDataTo(i, buf, pitch);
    }
    // Both results are stored before they are tested. Calling Unlock inside the && below would
    // skip an unlock after an earlier failure and leave a texture locked.
    const int srcUnlocked = src->Unlock();
    const int dstUnlocked = dst->Unlock();
    return ok && srcUnlocked && dstUnlocked ? 1 : 0;
}

// Adds up the mip levels, halving each side per level but never below 1, plus the palette for
// PAL_8. A 256 x 256 RGB_565 texture with two levels gives 131072 + 32768 = 163840 bytes. Returns
// 0 without an active link.
int zCTextureExchange::GetMemSizeBytes() {
    if (!zCTextureRendererLink::S_GetActive()) return 0;
    const zCTextureInfo info = GetTextureInfo();
    if (!zTexIsValidFormat(info.texFormat)) return 0;
    const double bpp = texFormatInfoList[info.texFormat].bytesPerPixel;
    double sum = 0;
    int w = info.sizeX, h = info.sizeY;
    for (int i = 0; i < info.numMipMap; ++i) {
        sum += double(w < 1 ? 1 : w) * double(h < 1 ? 1 : h) * bpp;
        w = w / 2 < 1 ? 1 : w / 2;
        h = h / 2 < 1 ? 1 : h / 2;
    }
    if (info.texFormat == zRND_TEX_FORMAT_PAL_8) sum += zTEX_PALETTE_BYTES;
    return static_cast<int>(std::lround(sum));
}

// ---- zCTexture: statics -----------------------------------------------------------------------------

bool zCTexture::s_globalLoadTextures = true;
bool zCTexture::s_useDefaultTex = true;
bool zCTexture::s_autoConvertData = false;
const zSTRING zCTexture::zTEX_DEFAULT_TEXTURE_FILE("DEFAULT.TGA");
// Runs parallel to s_texDesiredBPPDefault: the same depth index picks the file suffix here and the
// pixel format there, so the order of both arrays must change together.
const zSTRING zCTexture::s_texDesiredBPPSuffix[4] = {zSTRING("-C"), zSTRING("-8"), zSTRING("-16"),
                                                     zSTRING("-32")};
const zTRnd_TextureFormat zCTexture::s_texDesiredBPPDefault[4] = {
    zRND_TEX_FORMAT_DXT1, zRND_TEX_FORMAT_PAL_8, zRND_TEX_FORMAT_RGB_565, zRND_TEX_FORMAT_RGB_888};
zCTexture::zTTexFileDesiredBPP zCTexture::s_texRefBPP = zCTexture::zTEX_FILE_DESIRED_BPP_8;
zCTexture::zTTexScaleSize zCTexture::s_texScaleSize = zCTexture::zTEX_SCALE_SIZE_2;
zCTexture::zTTexScaleBPP zCTexture::s_texScaleBPP = zCTexture::zTEX_SCALE_BPP_REF;
// In megabytes; AutoDetectRendererTexScale compares the renderer's texture memory with multiples
// of it.
float zCTexture::s_texRefRAM = 16.0f;
std::uint32_t zCTexture::s_texMaxPixelSize = 16384;
// Only its parity matters, in GetScaleShift. It is shared by the textures loaded, so the shift a
// texture gets can depend on the order of loading.
int zCTexture::s_texScaleCounter = 0;
int zCTexture::s_lightmapScaleCounter = 0;

// ---- zCTexture: life ---------------------------------------------------------------------------------

zCTexture::zCTexture() = default;

// Takes this texture out of its chains and gives up the reference that the chain holds on the next
// frame. If that was the last one, the next frame's destructor does the same, so a chain unwinds
// frame by frame.
zCTexture::~zCTexture() {
    for (int ch = zTEX_NUM_ANI_CHANNELS - 1; ch >= 0; --ch) {
        if (zCTexture* prev = prevAniTex[ch])
            if (prev->nextAniTex[ch] == this) prev->nextAniTex[ch] = nullptr;
        prevAniTex[ch] = nullptr;
        zCTexture* next = nextAniTex[ch];
        nextAniTex[ch] = nullptr;
        if (next) {
            // Clearing the back link first keeps the next frame from pointing at this dying
            // object, whether it is destroyed by the Release below or lives on because someone
            // else holds it.
            next->prevAniTex[ch] = nullptr;
            next->CacheOut();
            next->Release();
        }
    }
}

// Goes by the name alone: anything without a dot four characters from the end counts as a
// lightmap. Names made by MakeTextureKey end in ".TGA" and don't. A tile name such as "SKY.TGA10"
// does, which keeps LoadResourceData from looking for a file for it.
int zCTexture::IsLightmap() const {
    const zSTRING& name = GetObjectName();
    const int n = name.Length();
    return (n < 4 || name[std::size_t(n - 4)] != '.') ? 1 : 0;
}

void zCTexture::SetLoaded() {
    SetCacheState(zRES_CACHED_IN);
}

// ---- zCTexture: by name ---------------------------------------------------------------------------------

zSTRING zCTexture::MakeTextureKey(const zSTRING& name) {
    std::string s = name.ToStdString();
    const std::size_t slash = s.find_last_of("\\/");
    if (slash != std::string::npos) s.erase(0, slash + 1);
    const std::size_t dot = s.rfind('.');
    if (dot != std::string::npos) s.erase(dot);
    zSTRING key(s + ".TGA");
    key.Upper();
    return key;
}

// Changes the caller's string to upper case, which is why the parameter isn't const. No reference
// is added here; a caller that keeps the pointer has to call AddRef, as Load does.
zCTexture* zCTexture::SearchName(zSTRING& name) {
    name.Upper();
    zCObject* obj = zCTexture::classDef.SearchHashTable(name);
    return obj ? static_cast<zCTexture*>(obj) : nullptr;
}

// Looks from cheap to costly: objects in memory under the name as given and with ".TGA" added,
// then the compiled file, then a source with any extension. The name should come without
// extension, as the file checks append their own. It is left in upper case.
int zCTexture::Exists(zSTRING& name) {
    name.Upper();
    zSTRING key(name);
    if (SearchName(key)) return 1;
    key = name + ".TGA";
    if (SearchName(key)) return 1;
    if (FileExists(DirOf(DIR_COMPILED_TEXTURES) + name + "-C.TEX")) return 1;
    zFILE_VDFS f;
    return f.SearchFile(name + ".*", DirOf(DIR_TEX), true) == zFILE_OK ? 1 : 0;
}

// Creates and names the object without reading a file; LoadResourceData finds the file from the
// name later. So a missing file doesn't show here, and null means only an empty name, no active
// link or a failed creation. The caller owns the reference.
zCTexture* zCTexture::LoadSingle(const zSTRING& name, int screenTexture) {
    if (name.IsEmpty()) return nullptr;
    zCTextureRendererLink* link = zCTextureRendererLink::S_GetActive();
    if (!link) return nullptr;
    zCTexture* tex = link->CreateTexture();
    if (!tex) return nullptr;
    tex->isScreenTexture = (screenTexture & 1) != 0;
    tex->SetObjectName(MakeTextureKey(name));
    return tex;
}

namespace {

// A channel word: at least two characters, the first no digit, the second one.
bool IsChannelWord(const zSTRING& w) {
    // Only the first two characters count, so "A0", "A12" and "A0.TGA" all pass, and Load can
    // leave the extension on the file name.
    if (w.Length() < 2) return false;
    const char a = w[0], b = w[1];
    return !(a >= '0' && a <= '9') && (b >= '0' && b <= '9');
}

bool FrameExists(const zSTRING& frame) {
    if (FileExists(DirOf(DIR_COMPILED_TEXTURES) + frame + "-C.TEX")) return true;
    // With automatic conversion off, a frame that exists only as a source doesn't count and ends
    // the search for further frames.
    if (!zCTexture::s_autoConvertData) return false;
    zFILE_VDFS f;
    return f.SearchFile(frame + ".*", DirOf(DIR_TEX), true) == zFILE_OK;
}

int ChainLength(zCTexture* first, int channel) {
    int n = 0;
    // The limit ends the count if the links ever form a ring.
    for (zCTexture* t = first; t && n < 100000; t = t->GetNextAniTex(channel))
        ++n;
    return n;
}

} // namespace

// Returns a known texture with one more reference, or builds a new one. A name with channel words,
// such as "FIRE_A0.TGA", is loaded as a whole set starting at frame 0, whatever number the name
// carries, and the first frame is returned. Null comes back for an empty name, while loading is
// switched off, or when creation fails.
zCTexture* zCTexture::Load(const zSTRING& name, int screenTexture) {
    if (name.IsEmpty() || !s_globalLoadTextures) return nullptr;
    zSTRING key = MakeTextureKey(name);
    if (zCTexture* tex = SearchName(key)) {
        tex->AddRef();
        return tex;
    }

    // frames are looked up by file name
    std::string plain = name.ToStdString();
    const std::size_t slash = plain.find_last_of("\\/");
    if (slash != std::string::npos) plain.erase(0, slash + 1);
    const zSTRING fileName(plain);

    zSTRING prefix;
    zSTRING tags[5];
    int numChannels = 0;
    bool isPlain = false;
    for (unsigned int i = 1;; ++i) {
        const zSTRING word = fileName.PickWord(i, "_", "_");
        if (word.IsEmpty()) break;
        if (IsChannelWord(word)) {
            // Keeps just the letter: the number is replaced by the frame counters below.
            // "FIRE_A0_B0.TGA" gives the prefix "FIRE_" and the tags "_A" and "_B".
            tags[numChannels++] = zSTRING("_") + zSTRING(word[0]);
            if (numChannels == 5) break;
        } else if (numChannels == 0) {
            prefix += word + "_";
        } else {
            // An ordinary word after a channel word means the name only looked like a frame, so it
            // is loaded as a single texture.
            isPlain = true;
            break;
        }
    }
    if (numChannels == 0) isPlain = true;

    if (!isPlain) {
        // tags has room for five so that one channel too many can be noticed and reported; the
        // surplus is then ignored, as counter and the link arrays are sized by
        // zTEX_NUM_ANI_CHANNELS.
        if (numChannels > zTEX_NUM_ANI_CHANNELS) {
            zERR_WARNING("D: TEX: numTextureChannels > " + zSTRING(zTEX_NUM_ANI_CHANNELS) +
                         ", file: " + name);
            numChannels = zTEX_NUM_ANI_CHANNELS;
        }
        // Removes the trailing "_", because each tag brings its own.
        if (!prefix.IsEmpty()) prefix.Delete(static_cast<unsigned int>(prefix.Length() - 1), 1);

        int counter[zTEX_NUM_ANI_CHANNELS] = {};
        int lastAdvanced = numChannels - 1;
        zCTexture* result = nullptr;
        zCTexture* prev = nullptr;
        zCTexture* rowStart = nullptr;
        // Counts the last channel up until a frame is missing, then moves on in the channel before
        // it. With A0_B0, A0_B1 and A1_B0 on disk, A0_B1 is linked to A0_B0 on channel 1. A0_B2 is
        // missing, so A1_B0 is tried next and linked to A0_B0 on channel 0. Numbering must have no
        // gaps, as frames after a gap are not found.
        while (true) {
            zSTRING frame = prefix;
            for (int ch = 0; ch < numChannels; ++ch)
                frame += tags[ch] + zSTRING(counter[ch]);
            if (FrameExists(frame)) {
                zCTexture* tex = LoadSingle(frame + ".tga", screenTexture);
                if (!tex) break;
                if (!result)
                    result = tex;
                else
                    prev->AddAniTex(lastAdvanced, tex);
                if (!rowStart) rowStart = tex;
                prev = tex;
                ++counter[numChannels - 1];
                lastAdvanced = numChannels - 1;
            } else {
                // A null rowStart means that the first frame of a new row was missing too, so the
                // set is complete. With a single channel lastAdvanced is 0 and the first gap ends
                // the search.
                if (!rowStart || lastAdvanced == 0 || !prev) break;
                // The next row has to hang on the first frame of this row, not on its last,
                // because GetAniTexture steps along the earlier channel first.
                prev = rowStart;
                rowStart = nullptr;
                counter[lastAdvanced] = 0;
                --lastAdvanced;
                ++counter[lastAdvanced];
            }
        }
        if (result) {
            // Only the first frame carries the animated flag and the frame counts, so
            // GetAniTexture must be called on it; the other frames return themselves.
            result->isAnimated = true;
            for (int ch = 0; ch < numChannels; ++ch)
                result->numAniFrames[ch] = ChainLength(result, ch);
            return result;
        }
    }
    // Reached for plain names, and also for names with channel words when no first frame was
    // found.
    return LoadSingle(name, screenTexture);
}

// ---- zCTexture: animation -------------------------------------------------------------------------

zCTexture* zCTexture::GetAniTexture() {
    if (!isAnimated) return this;
    zCTexture* t = this;
    for (int ch = 0; ch < zTEX_NUM_ANI_CHANNELS; ++ch) {
        if (numAniFrames[ch] == 0) continue;
        for (int n = 0; n < actAniFrame[ch] && t->nextAniTex[ch]; ++n)
            t = t->nextAniTex[ch];
    }
    return t;
}

// Appends at the tail of the channel, so it can be called on any frame of the chain. No reference
// is added: the caller's own passes to the chain, and the destructor releases it. Links that the
// new frame already had on this channel are overwritten.
void zCTexture::AddAniTex(int channel, zCTexture* frame) {
    if (!frame || channel < 0 || channel >= zTEX_NUM_ANI_CHANNELS) return;
    zCTexture* t = this;
    while (t->nextAniTex[channel])
        t = t->nextAniTex[channel];
    t->nextAniTex[channel] = frame;
    frame->prevAniTex[channel] = t;
    frame->nextAniTex[channel] = nullptr;
}

// Follows channel 0 only; frames on other channels are not requested.
void zCTexture::PrecacheTexAniFrames(float priority) {
    for (zCTexture* t = this; t; t = t->nextAniTex[0])
        t->CacheIn(priority);
}

int zCTexture::GetNumAniFrames(int channel) const {
    return channel >= 0 && channel < zTEX_NUM_ANI_CHANNELS ? numAniFrames[channel] : 0;
}
int zCTexture::GetActAniFrame(int channel) const {
    return channel >= 0 && channel < zTEX_NUM_ANI_CHANNELS ? actAniFrame[channel] : 0;
}
void zCTexture::SetActAniFrame(int channel, int frame) {
    if (channel >= 0 && channel < zTEX_NUM_ANI_CHANNELS) actAniFrame[channel] = frame;
}
zCTexture* zCTexture::GetNextAniTex(int channel) const {
    return channel >= 0 && channel < zTEX_NUM_ANI_CHANNELS ? nextAniTex[channel] : nullptr;
}
zCTexture* zCTexture::GetPrevAniTex(int channel) const {
    return channel >= 0 && channel < zTEX_NUM_ANI_CHANNELS ? prevAniTex[channel] : nullptr;
}

// True for a screen texture with no predecessor on any channel. That covers the first tile of a
// grid as well as a screen texture that was never split.
int zCTexture::IsTextureTileBaseSlice() const {
    if (!isScreenTexture) return 0;
    for (int ch = 0; ch < zTEX_NUM_ANI_CHANNELS; ++ch)
        if (prevAniTex[ch]) return 0;
    return 1;
}

void zCTexture::GetPixelSize(int& x, int& y) {
    const zCTextureInfo info = GetTextureInfo();
    x = info.sizeX;
    y = info.sizeY;
}

void zCTexture::ForceConvertAndReloadTexture() {
    // Must come first, so that the CacheIn below reads the newly compiled file instead of finding
    // the old pixels still cached in.
    CacheOut();
    ConvertTexture(GetObjectName());
    CacheIn(0.5f);
}

// ---- zCTexture: the load road -------------------------------------------------------------------------

int zCTexture::LoadResourceData() {
    if (IsLightmap()) return 1;
    const zSTRING name = GetObjectName();
    return CacheInNamed(&name);
}

// Picks the depth, which selects the file suffix, and whether loading goes through a converter. A
// word in the name overrides the reference depth, and zTEX_SCALE_BPP_MORE then adds one step:
// "WALL_16BIT.TGA" goes from index 2 to 3, RGB_888, before the renderer's support is considered.
// The highest index is 3.
void zCTexture::CalcDesiredBPP(const zSTRING* name, zTTexFileDesiredBPP& depth, zTRnd_TextureFormat& format,
                               int& convert) {
    int d = s_texRefBPP;
    format = s_texDesiredBPPDefault[d];
    convert = 0;
    // Compressed mode returns before the name is looked at, so words like "32BIT" have no effect
    // in it.
    if (s_texScaleBPP == zTEX_SCALE_BPP_COMPRESSED) {
        depth = zTEX_FILE_DESIRED_BPP_C;
        format = zRND_TEX_FORMAT_DXT1;
        return;
    }
    if (name) {
        if (name->Contains("8BIT"))
            d = 1;
        else if (name->Contains("16BIT"))
            d = 2;
        else if (name->Contains("32BIT"))
            d = 3;
    }
    if (s_texScaleBPP == zTEX_SCALE_BPP_MORE) ++d;
    if (d >= 4) d = 3;
    format = CalcNextBestTexFormat(s_texDesiredBPPDefault[d]);
    const float bpp = zTexIsValidFormat(format) ? texFormatInfoList[format].bytesPerPixel : 0;
    // The renderer may have forced another format, so the depth is worked out again from the
    // format found. RGB_565 has two bytes and gives 2, the "-16" file.
    if (format == zRND_TEX_FORMAT_DXT1)
        d = 0;
    else if (bpp >= 3)
        d = 3;
    else if (bpp >= 2)
        d = 2;
    else
        d = 1;
    depth = static_cast<zTTexFileDesiredBPP>(d);
    convert = 1;
    for (zTRnd_TextureFormat f : s_texDesiredBPPDefault)
        if (f == format) convert = 0;
}

// Each repeat of the loop first turns triedCompile from false to true, so there are at most two
// passes. loadDepth limits the fallback: the default texture is tried once, and its pixels go into
// this object, which keeps its own name. Returns 1 only when the pixels are in place.
int zCTexture::CacheInNamed(const zSTRING* namePtr, int loadDepth) {
    if (!namePtr) return 0;
    const zSTRING name = *namePtr;
    zCTextureRendererLink* link = zCTextureRendererLink::S_GetActive();
    zTTexFileDesiredBPP depth;
    zTRnd_TextureFormat wantFormat;
    int convert = 0;
    CalcDesiredBPP(&name, depth, wantFormat, convert);

    zSTRING base = MakeTextureKey(name);
    base.Delete(static_cast<unsigned int>(base.Length() - 4), 4); // ".TGA"
    const zSTRING compiledDir = DirOf(DIR_COMPILED_TEXTURES);

    // The compiler writes only "-C" files: another depth uses its own file when one exists, else
    // that one. One compilation per call at most, so a failing compile or save never loops.
    bool triedCompile = false;
    int shift = 0, maxSize = 0;
    bool limitsSet = false;
    while (true) {
        zSTRING fileName = base + s_texDesiredBPPSuffix[depth] + ".TEX";
        bool exists = FileExists(compiledDir + fileName);
        if (!exists && depth != zTEX_FILE_DESIRED_BPP_C) {
            fileName = base + s_texDesiredBPPSuffix[zTEX_FILE_DESIRED_BPP_C] + ".TEX";
            exists = FileExists(compiledDir + fileName);
        }
        bool stale = false;
        // Compares file times only when automatic conversion is on and nothing was compiled in
        // this call. If either time can't be read, the compiled file counts as up to date.
        if (exists && s_autoConvertData && !triedCompile) {
            std::int64_t compiledTime = 0, sourceTime = 0;
            zFILE_VDFS src;
            if (src.SearchFile(name, DirOf(DIR_TEX), true) == zFILE_OK &&
                FileWriteTime(src.GetFullPath(), sourceTime) &&
                FileWriteTime(compiledDir + fileName, compiledTime))
                stale = compiledTime < sourceTime;
        }
        if ((!exists || stale) && !triedCompile) {
            triedCompile = true;
            // If compiling fails but an older compiled file exists, the code goes on and uses that
            // one.
            if (ConvertTexture(name)) continue;
        }
        if (!exists) {
            // The default texture can't stand in for itself, so its absence is fatal instead of a
            // warning.
            if (name == zTEX_DEFAULT_TEXTURE_FILE) {
                zERR_FATAL("D: Default Texture '" + name + "' not found!");
                return 0;
            }
            if (!s_useDefaultTex || loadDepth > 0) return 0;
            zERR_WARNING("D: Texture not found '" + name + "', using default-texture");
            return CacheInNamed(&zTEX_DEFAULT_TEXTURE_FILE, loadDepth + 1);
        }

        // Worked out once per call, because GetScaleShift may advance the shared counter. A second
        // pass after a recompile would otherwise advance it twice and change the shift.
        if (!limitsSet) {
            limitsSet = true;
            if (isScreenTexture) {
                // A screen texture goes through a converter in any case, because its size is
                // corrected and it may have to be split before it reaches this object.
                convert = 1;
                shift = GetScaleShift(zTEX_SCALE_SIZE_SCREEN, s_texScaleCounter);
                maxSize = 2048;
            } else {
                shift = GetScaleShift(s_texScaleSize, s_texScaleCounter);
                maxSize = static_cast<int>(s_texMaxPixelSize);
            }
        }
        zCTextureConvert* conv = nullptr;
        zCTextureExchange* target = this;
        if (convert) {
            conv = link ? link->CreateTextureConvert() : nullptr;
            if (!conv) return 0;
            target = conv;
        }
        zCTextureFileFormatInternal* reader = new zCTextureFileFormatInternal;
        reader->SetRefScaleShift(shift);
        reader->SetMaxPixelSize(maxSize);
        reader->SetLogSaving(false);
        const int ok = reader->LoadTexture(fileName, target);
        reader->Release();
        if (!ok) {
            // Deleted before the retry, since the next pass creates a new converter. Deleting null
            // does nothing, which covers the direct path.
            delete conv;
            if (!triedCompile) {
                // a refused compiled file (another version, damaged) is rebuilt from its source
                triedCompile = true;
                zERR_WARNING("D: TEX: compiled texture refused, converting its source again: " + fileName);
                if (ConvertTexture(name)) continue;
            }
            return 0;
        }

        CalcNextBestTexFormat(target->GetTextureInfo().texFormat);

        if (conv) {
            int done = 0;
            if (isScreenTexture) {
                zCTextureInfo info = conv->GetTextureInfo();
                zCTextureConvert::CorrectPow2(info.sizeX, info.sizeY);
                zCTextureConvert::CorrectAspectRatio(info.sizeX, info.sizeY);
                const int maxTex = link->GetMaxTextureSize();
                // CreateTextureTile cuts the image by pixel rows, which doesn't work on DXT data
                // stored in 4 x 4 blocks. DXT1 and DXT3 are therefore unpacked to 16-bit formats
                // first; ARGB_4444 keeps the four alpha bits that DXT3 has.
                if (info.sizeX > maxTex || info.sizeY > maxTex) {
                    switch (info.texFormat) {
                    case zRND_TEX_FORMAT_DXT1:
                        info.texFormat = zRND_TEX_FORMAT_RGB_565;
                        break;
                    case zRND_TEX_FORMAT_DXT3:
                        info.texFormat = zRND_TEX_FORMAT_ARGB_4444;
                        break;
                    case zRND_TEX_FORMAT_DXT2:
                    case zRND_TEX_FORMAT_DXT4:
                    case zRND_TEX_FORMAT_DXT5:
                        zerr.Warning("X: CreateTextureTile: Unsupported DXTC format.");
                        break;
                    default:
                        break;
                    }
                }
                done = conv->ConvertTextureFormat(info) && CreateTextureTile(conv);
            } else {
                zerr.Message("D: converting texture...");
                done = conv->ConvertTextureFormat(conv->GetTextureInfo()) && CopyContents(conv, this);
            }
            delete conv;
            if (!done) return 0;
        }
        hasAlpha = zTexFormatHasAlpha(GetTextureInfo().texFormat) != 0;
        return 1;
    }
}

// Splits source into tiles no larger than the renderer's limit: 1024 x 512 with a limit of 256
// gives 4 columns and 2 rows. This object becomes tile 0,0. Any side above the limit has to be a
// multiple of it, as the division drops a remainder. An image that fits in one tile is simply
// copied.
int zCTexture::CreateTextureTile(zCTextureExchange* source) {
    zCTextureRendererLink* link = zCTextureRendererLink::S_GetActive();
    if (!source || !link) return 0;
    const int maxSize = link->GetMaxTextureSize() > 0 ? link->GetMaxTextureSize() : 1;
    const zCTextureInfo info = source->GetTextureInfo();
    const int tilesX = info.sizeX / maxSize < 1 ? 1 : info.sizeX / maxSize;
    const int tilesY = info.sizeY / maxSize < 1 ? 1 : info.sizeY / maxSize;
    if (tilesX == 1 && tilesY == 1) return CopyContents(source, this);

    const int tileW = tilesX > 1 ? maxSize : info.sizeX;
    const int tileH = tilesY > 1 ? maxSize : info.sizeY;
    const zTRnd_TextureFormat fmt = info.texFormat;
    bool ok = true;
    for (int i = 0; i < tilesX && ok; ++i) {
        zCTexture* columnHead = nullptr;
        for (int j = 0; j < tilesY && ok; ++j) {
            zCTexture* tile = nullptr;
            bool created = false;
            if (i == 0 && j == 0)
                tile = this;
            else {
                // The column and row numbers go behind the full name, as in "SKY.TGA10" for column
                // 1, row 0. A later reload finds the tile again by that name and refills it
                // instead of creating a second one.
                zSTRING tileName = GetObjectName() + zSTRING(i) + zSTRING(j);
                tileName.Upper();
                tile = SearchName(tileName);
                if (tile) {
                    if (tile->GetCacheState() == zRES_CACHED_IN)
                        tile->TouchTimeStamp();
                    else
                        tile->CacheIn(-1.0f);
                } else {
                    tile = link->CreateTexture();
                    if (!tile) {
                        ok = false;
                        break;
                    }
                    tile->SetObjectName(tileName);
                    created = true;
                }
            }
            if (j == 0) columnHead = tile;
            tile->isScreenTexture = true;

            const int tileLocked = tile->Lock(zTEX_LOCK_WRITE);
            const int srcLocked = tileLocked ? source->Lock(zTEX_LOCK_READ) : 0;
            bool step = tileLocked && srcLocked;
            if (step) {
                // A tile describes its own size with a single mip level but keeps the size of the
                // whole image as the reference size.
                zCTextureInfo tinfo = info;
                tinfo.sizeX = tileW;
                tinfo.sizeY = tileH;
                tinfo.numMipMap = 1;
                tinfo.refSizeX = info.sizeX;
                tinfo.refSizeY = info.sizeY;
                step = tile->SetTextureInfo(tinfo) != 0;
                tile->hasAlpha = zTexFormatHasAlpha(fmt) != 0;
                void* srcPal = source->GetPaletteBuffer();
                void* dstPal = step ? tile->GetPaletteBuffer() : nullptr;
                if (srcPal && dstPal) std::memcpy(dstPal, srcPal, zTEX_PALETTE_BYTES);
                void *sbuf = nullptr, *dbuf = nullptr;
                int spitch = 0, dpitch = 0;
                step = step && source->GetTextureBuffer(0, sbuf, spitch) && sbuf &&
                       tile->GetTextureBuffer(0, dbuf, dpitch) && dbuf;
                if (step) {
                    const int rowBytes = zTexRowBytes(fmt, tileW);
                    // Skips the columns to the left. For RGB_565 and tiles 256 wide, column 1
                    // starts 512 bytes into each source row. The rows above are skipped by j *
                    // tileH in the copy below.
                    const int colOffset = zTexRowBytes(fmt, i * tileW);
                    const unsigned char* s = static_cast<const unsigned char*>(sbuf);
                    unsigned char* d = static_cast<unsigned char*>(dbuf);
                    for (int r = 0; r < tileH; ++r)
                        std::memcpy(d + std::size_t(r) * dpitch,
                                    s + std::size_t(j * tileH + r) * spitch + colOffset, rowBytes);
                }
            }
            const int srcUnlocked = srcLocked ? source->Unlock() : 0;
            const int tileUnlocked = tileLocked ? tile->Unlock() : 0;
            ok = step && srcUnlocked && tileUnlocked;
            // Tiles have no file to load, so they are marked as cached in by hand.
            if (tile != this) tile->SetLoaded();
            // Only new tiles are linked; those found by name are not linked a second time. This
            // happens even if the copy failed, so that the destructor still releases the tile.
            if (created) {
                if (j == 0)
                    AddAniTex(0, tile);
                else
                    columnHead->AddAniTex(1, tile);
            }
        }
    }
    numAniFrames[0] = tilesX;
    numAniFrames[1] = tilesY;
    isAnimated = true;
    if (!ok) zERR_FAULT("D: zCTexture(::CreateTextureTile): failed!");
    return ok ? 1 : 0;
}

// Drops the pixels but leaves the tiles linked. For a grid, the base slice does this for all the
// others.
int zCTexture::ReleaseResourceData() {
    ReleaseData();
    if (IsTextureTileBaseSlice()) {
        // the whole grid: the column heads along channel 0, each column's rows along channel 1
        for (zCTexture* col = this; col; col = col->nextAniTex[0]) {
            for (zCTexture* t = col; t; t = t->nextAniTex[1]) {
                if (t == this) continue;
                t->ReleaseData();
                // The slices keep the cached-in state without pixels. When the base is loaded
                // again, CreateTextureTile finds them by name, only touches their time stamp and
                // fills them anew.
                t->SetLoaded();
            }
        }
    }
    return 1;
}

// A slice with a predecessor reports 0, since its pixels are filled and released through the base
// slice and not on its own.
int zCTexture::GetResSizeBytes() {
    if (isScreenTexture)
        for (zCTexture* prev : prevAniTex)
            if (prev) return 0;
    return GetMemSizeBytes();
}

// Raises the configured limits by physical memory. With the defaults, 1024 MB gives 66,000,000
// bytes and 480,000 ms, and 384 MB gives 44,000,000 bytes and 360,000 ms. Missing hardware DXT1
// earns the middle step even on a small machine, but makes no difference above 512 MB.
void zCTexture::CalcCacheConfig(std::uint32_t physMemMB, int hardwareDXT1, std::uint32_t& cacheOutTimeMSec,
                                std::uint32_t& cacheSizeMaxBytes) {
    cacheOutTimeMSec = zoptions ? zoptions->ReadDWord("ENGINE", "zTexCacheOutTimeMSec", 240000) : 240000;
    cacheSizeMaxBytes =
        zoptions ? zoptions->ReadDWord("ENGINE", "zTexCacheSizeMaxBytes", 22000000) : 22000000;
    if (physMemMB > 512) {
        cacheSizeMaxBytes *= 3;
        cacheOutTimeMSec *= 2;
    } else if (physMemMB > 256 || !hardwareDXT1) {
        cacheOutTimeMSec = static_cast<std::uint32_t>(double(cacheOutTimeMSec) * 1.5);
        cacheSizeMaxBytes *= 2;
    }
}

void zCTexture::GetCacheConfig(std::uint32_t& cacheOutTimeMSec, std::uint32_t& cacheSizeMaxBytes) {
    struct Config {
        std::uint32_t time = 0, size = 0;
    };
    // Evaluated on the first call only, so options or a renderer link that change afterwards have
    // no effect on these values.
    static const Config config = [] {
        Config c;
        win32::MemoryStatus status;
        win32::GlobalMemoryStatus(status);
        // Rounds up to whole megabytes, so a machine that reports slightly less than 512 MB counts
        // as 512, which is still not above the 512 limit.
        const std::uint32_t mb = static_cast<std::uint32_t>((status.totalPhys + (1u << 20) - 1) >> 20);
        zCTextureRendererLink* link = zCTextureRendererLink::S_GetActive();
        const int hw = link ? link->SupportsTextureFormatHardware(zRND_TEX_FORMAT_DXT1) : 0;
        CalcCacheConfig(mb, hw, c.time, c.size);
        return c;
    }();
    cacheOutTimeMSec = config.time;
    cacheSizeMaxBytes = config.size;
}

// ---- quality settings ---------------------------------------------------------------------------------

namespace {

// The two tables are indexed by the same scale row; GetScaleShift limits the row to 0 to 7 before
// using them.
const int kScaleShift[8] = {-1, 0, 0, 1, 1, 1, 1, 8};
const bool kScaleAlternates[8] = {false, false, false, false, false, true, true, false};
// Each format's replacement when the renderer can't use it, -1 meaning none. The chains can run in
// a circle, such as 0, 1, 2, 3, 7 and back to 0, so whoever follows them has to remember where it
// has been.
const int kNextBestFormat[zRND_TEX_FORMAT_COUNT] = {1, 2, 3, 7, 5, 9, 7, 0, 4, 8, -1, 0, 0, 0, 0};

int ClampMaxSize(long long v) {
    if (v < 1) return 1;
    if (v > 65536) return 65536;
    return static_cast<int>(v);
}

// The smaller of the device limit and the option wins, and the sign of the option is ignored: a
// device limit of 2048 with an option of -512 gives 512. Without a link the device limit is taken
// as 256. The command-line switch can lower the result but not raise it.
std::uint32_t CalcTexMaxPixelSize(bool withSwitch) {
    zCTextureRendererLink* link = zCTextureRendererLink::S_GetActive();
    const long long device = link ? link->GetMaxTextureSize() : 256;
    const long long option =
        zoptions ? std::llabs(static_cast<long long>(zoptions->ReadInt("VIDEO", "zTexMaxSize", 16384)))
                 : 16384;
    int size = ClampMaxSize(device < option ? device : option);
    if (withSwitch && zoptions && zoptions->Parm("ZTEXMAXSIZE")) {
        const long long sw = std::llabs(static_cast<long long>(zoptions->ParmValueInt("ZTEXMAXSIZE")));
        if (sw < size) size = static_cast<int>(sw);
    }
    return static_cast<std::uint32_t>(size);
}

} // namespace

int zCTexture::GetNextBestTexFormat(zTRnd_TextureFormat format) {
    return zTexIsValidFormat(format) ? kNextBestFormat[format] : -1;
}

// Rows 5 and 6 alternate: an even counter gives the table value 1, an odd one gives 0, so every
// second call gets no shift. Other rows return a fixed value and leave the counter alone.
int zCTexture::GetScaleShift(int row, int& counter) {
    if (row < 0) row = 0;
    if (row > 7) row = 7;
    if (!kScaleAlternates[row]) return kScaleShift[row];
    const int c = counter++;
    return (c & 1) ? 0 : kScaleShift[row];
}

// Follows kNextBestFormat until the renderer supports a format. The search ends without one at -1,
// at a format already tried, or at an invalid start value, and that is fatal, as is a missing
// link.
zTRnd_TextureFormat zCTexture::CalcNextBestTexFormat(zTRnd_TextureFormat format) {
    zCTextureRendererLink* link = zCTextureRendererLink::S_GetActive();
    bool tried[zRND_TEX_FORMAT_COUNT] = {};
    zTRnd_TextureFormat cand = format;
    while (!zTexIsValidFormat(cand) || !link || !link->SupportsTextureFormat(cand)) {
        if (!zTexIsValidFormat(cand)) break;
        tried[cand] = true;
        const int next = kNextBestFormat[cand];
        if (next < 0 || tried[next]) break;
        cand = static_cast<zTRnd_TextureFormat>(next);
    }
    if (!zTexIsValidFormat(cand) || !link || !link->SupportsTextureFormat(cand))
        zERR_FATAL("D: no texture format found!");
    return cand;
}

// Sets the size scale, the depth scale and the largest texture size from the renderer's memory and
// formats. With DXT1 support the compressed mode is chosen and memory decides only the size scale;
// otherwise memory decides both.
void zCTexture::AutoDetectRendererTexScale() {
    zCTextureRendererLink* link = zCTextureRendererLink::S_GetActive();
    float mem = link ? std::round(float(link->GetTotalTextureMem()) / float(1 << 20)) : 0.0f;
    const float R = s_texRefRAM;
    if (link && link->SupportsTextureFormat(zRND_TEX_FORMAT_DXT1)) {
        s_texScaleBPP = zTEX_SCALE_BPP_COMPRESSED;
        if (mem >= 2 * R)
            s_texScaleSize = zTEX_SCALE_SIZE_6;
        else if (mem >= 1.5f * R)
            s_texScaleSize = zTEX_SCALE_SIZE_5;
        else if (mem < R)
            s_texScaleSize = zTEX_SCALE_SIZE_6;
        else
            s_texScaleSize = zTEX_SCALE_SIZE_3;
    } else {
        const zTRnd_TextureFormat def = s_texDesiredBPPDefault[s_texRefBPP];
        const zTRnd_TextureFormat found = CalcNextBestTexFormat(def);
        // Scales the memory by how much larger the replacement format is. With 32 MB, PAL_8 as
        // reference and RGB_565 as the format found, 32 * 1 / 2 = 16 counts, which is below 1.5 *
        // 16 = 24 and selects zTEX_SCALE_SIZE_2.
        mem *= texFormatInfoList[def].bytesPerPixel / texFormatInfoList[found].bytesPerPixel;
        if (mem >= 4 * R) {
            s_texScaleSize = zTEX_SCALE_SIZE_6;
            s_texScaleBPP = zTEX_SCALE_BPP_MORE;
        } else if (mem >= 2 * R) {
            s_texScaleSize = zTEX_SCALE_SIZE_6;
            s_texScaleBPP = zTEX_SCALE_BPP_REF;
        } else if (mem >= 1.5f * R) {
            s_texScaleSize = zTEX_SCALE_SIZE_3;
            s_texScaleBPP = zTEX_SCALE_BPP_REF;
        } else {
            s_texScaleSize = zTEX_SCALE_SIZE_2;
            s_texScaleBPP = zTEX_SCALE_BPP_REF;
        }
    }
    s_texMaxPixelSize = CalcTexMaxPixelSize(true);
    if (zerr.filter_level >= 3)
        zERR_MESSAGE(3, 0,
                     "D: TEX: texMaxSize: " + zSTRING(static_cast<unsigned int>(s_texMaxPixelSize)) +
                         ", texScaleSize: " + zSTRING(int(s_texScaleSize) - 2) +
                         ", texScaleBPP: " + zSTRING(int(s_texScaleBPP) - 1));
    if (s_texMaxPixelSize < 32)
        zERR_FATAL(
            "C: maximum texture size is lower than 32. possible reasons: wrong gfx driver setup (install "
            "other driver), bad os state (try to reboot), or insufficient gfx hardware (buy better gfx "
            "card!) ");
}

// The option is written first because CalcTexMaxPixelSize reads it back. Zero or a negative size
// writes nothing and just recalculates. The ZTEXMAXSIZE switch is left out here, so it no longer
// limits the size after this call.
void zCTexture::RefreshTexMaxSize(int newMaxSize) {
    if (newMaxSize > 0 && zoptions) zoptions->WriteInt("VIDEO", "zTexMaxSize", newMaxSize, 0);
    s_texMaxPixelSize = CalcTexMaxPixelSize(false);
}

// The switches only change the statics away from their defaults. ZTEXCONVERT comes last, so its
// scan runs with the other two already applied.
void zCTexture::ApplyCommandLine() {
    if (!zoptions) return;
    if (zoptions->Parm("ZNOTEX")) s_globalLoadTextures = false;
    if (zoptions->Parm("ZAUTOCONVERTDATA")) s_autoConvertData = true;
    if (zoptions->Parm("ZTEXCONVERT")) ScanConvertTextures(zoptions->ParmValue("ZTEXCONVERT"));
}

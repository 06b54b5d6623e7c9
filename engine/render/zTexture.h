#pragma once
// Textures: the exchange interface through which pixel data move between textures, converters
// and texture files (zCTextureExchange, zCTextureInfo), the converter interface
// (zCTextureConvert), and zCTexture, the named, shared resource whose data the resource manager
// loads on demand (on its loader thread) and releases when unused.
//
// Pixel data always stay in system memory here; the renderer's texture class derives from
// zCTexture, owns the pixel memory and implements the exchange operations. Only the main
// thread may touch the graphics device.
//
// Exchange protocol: a writer locks with zTEX_LOCK_WRITE, calls SetTextureInfo, fills the
// palette and every level's buffer, and unlocks; a reader locks with zTEX_LOCK_READ and reads
// the description, palette and levels. Mip level 0 is the largest. Palettes are 256 entries of
// blue, green, red.

#include "engine/base/zResource.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zTypes3D.h"
#include "engine/render/zTextureFormat.h"

#include <cstdint>

class zCTexture;
class zCTextureConvert;
class zCTextureFileFormat;
class zFILE;

enum zTTexLockMode { zTEX_LOCK_READ = 1, zTEX_LOCK_WRITE = 2 };

// Bytes of a palette: 256 entries of blue, green, red.
inline constexpr int zTEX_PALETTE_BYTES = 768;

// Description of texture data; a plain record copied by value.
struct zCTextureInfo {
    zTRnd_TextureFormat texFormat = zRND_TEX_FORMAT_ARGB_8888;
    int sizeX = 0;     // width of mip level 0 in pixels
    int sizeY = 0;     // height of mip level 0 in pixels
    int numMipMap = 0; // level i is max(1, sizeX >> i) x max(1, sizeY >> i)
    int refSizeX = 0;  // nominal size the quality setting scales on loading
    int refSizeY = 0;
    zCOLOR averageColor; // mean colour of level 0
};

// Bytes of one level: round(width x height x bytes per pixel of the format).
std::int64_t zTexLevelBytes(zTRnd_TextureFormat format, int width, int height);
// Bytes of one row of a level: round(width x bytes per pixel).
int zTexRowBytes(zTRnd_TextureFormat format, int width);
// Whether the format has alpha bits (aSize of its table row above 0).
int zTexFormatHasAlpha(zTRnd_TextureFormat format);
// Format value inside 0..14.
bool zTexIsValidFormat(int format);

// Moves pixel data. Not thread-safe: one user at a time.
class zCTextureExchange {
public:
    virtual ~zCTextureExchange() = default;
    // mode zTEX_LOCK_READ or zTEX_LOCK_WRITE; 0 means refused.
    virtual int Lock(int mode) = 0;
    virtual int Unlock() = 0;
    // Describes the data a writer is about to deliver; provides storage for all levels.
    virtual int SetTextureInfo(const zCTextureInfo& info) = 0;
    // The 768-byte palette, null for formats without palette.
    virtual void* GetPaletteBuffer() = 0;
    // Storage of one level and its row pitch in bytes; 0 when refused.
    virtual int GetTextureBuffer(int mipMapNr, void*& buffer, int& pitchXBytes) = 0;
    virtual zCTextureInfo GetTextureInfo() = 0;
    virtual int CopyPaletteDataTo(void* destPalette) = 0;
    virtual int CopyTextureDataTo(int mipMapNr, void* destBuffer, int destPitchXBytes) = 0;
    virtual int HasAlpha() = 0;
    // Bilinear colour at (x, y) in texels of level 0; components 0..255 as red, green, blue,
    // alpha. Locks for reading.
    virtual zVEC4 GetRGBAAtTexel(float x, float y);

    // Copies description, palette and every level from source into destination (format and
    // size unchanged). 1 only when every step succeeded.
    static int CopyContents(zCTextureExchange* source, zCTextureExchange* destination);
    // Bytes of all levels (plus 768 for a palette format); 0 without renderer.
    int GetMemSizeBytes();

    // One texel by format (as GetRGBAAtTexel reads it).
    static zVEC4 GetRGBAAtPtr(const unsigned char* texel, const unsigned char* palette,
                              zTRnd_TextureFormat format);
};

// A software converter: an exchange that can also change its own format, size and mip levels.
// Created by the renderer (CreateTextureConvert) for one job; the user deletes it.
class zCTextureConvert : public zCTextureExchange {
public:
    // Converts the held data to the wanted description; 1 on success.
    virtual int ConvertTextureFormat(const zCTextureInfo& wanted) = 0;
    // Detail-texture mode of the next conversion (0 off).
    virtual void SetDetailTextureMode(int mode) = 0;

    // Loads with the first registered file format that can load and whose extension the name
    // contains. 1 on success.
    int LoadFromFileFormat(const zSTRING& fileName);
    // Saves with the first file format that can save and whose extension the name contains
    // (compiled textures go to the compiled-textures directory). 1 when the save succeeded.
    int SaveToFileFormat(const zSTRING& fileName);
    int LoadFromFileFormat(zFILE& file, zCTextureFileFormat* format);
    int SaveToFileFormat(zFILE& file, zCTextureFileFormat* format);
    // The compiled texture record at the file's position (save-game thumbnails).
    int LoadInternal(zFILE& file);
    int SaveInternal(zFILE& file);
    // The held data converted to a new format / a new size (powers of two, aspect at most 8:1,
    // with mip maps) / its full mip chain.
    int ConvertToNewFormat(zTRnd_TextureFormat format);
    int ConvertToNewSize(int x, int y);
    int GenerateMipMaps();

    // Levels from level 0 down that are more than 4 pixels in both sides (256 x 256 gives 6).
    static int CalcNumMipMaps(unsigned int x, unsigned int y);
    // When the larger side exceeds 8 times the smaller, the smaller becomes larger / 8.
    static void CorrectAspectRatio(int& x, int& y);
    // Each side becomes the largest power of two not above it.
    static void CorrectPow2(int& x, int& y);
};

// What the texture code needs of the renderer. Without an installed link the active renderer
// (zrenderer) serves; tests and tools install their own with S_SetActive. Without either, no
// texture can be created and memory sizes count 0. Called from the loader thread too, so
// implementations must not touch the graphics device.
class zCTextureRendererLink {
public:
    virtual ~zCTextureRendererLink() = default;
    // A new empty texture of the renderer's own kind, one reference.
    virtual zCTexture* CreateTexture() = 0;
    // A new converter; the caller deletes it.
    virtual zCTextureConvert* CreateTextureConvert() = 0;
    // Video memory reported free at device creation, in bytes.
    virtual int GetTotalTextureMem() = 0;
    virtual int SupportsTextureFormat(zTRnd_TextureFormat format) = 0;
    virtual int SupportsTextureFormatHardware(zTRnd_TextureFormat format) = 0;
    // The smaller of the device's largest texture width and height.
    virtual int GetMaxTextureSize() = 0;

    // null goes back to zrenderer.
    static void S_SetActive(zCTextureRendererLink* link);
    // The installed link, else one over zrenderer, else null.
    static zCTextureRendererLink* S_GetActive();
};

// A named, shared texture. Created only through Load / LoadSingle (or as a lightmap or tile by
// the renderer's CreateTexture); shared by its object name; reference counted.
// Loading of data: LoadResourceData runs on the resource manager's loader thread (or the
// requesting thread for immediate requests); everything else on the main thread.
class zCTexture : public zCResource, public zCTextureExchange {
    zCLASS_DECLARATION(zCTexture)
public:
    // Desired pixel depth of a compiled file: 0 compressed ("-C"), 1 8 bits, 2 16 bits, 3 32 bits.
    enum zTTexFileDesiredBPP {
        zTEX_FILE_DESIRED_BPP_C = 0,
        zTEX_FILE_DESIRED_BPP_8 = 1,
        zTEX_FILE_DESIRED_BPP_16 = 2,
        zTEX_FILE_DESIRED_BPP_32 = 3
    };
    // Row of the scale table (0..7).
    enum zTTexScaleSize {
        zTEX_SCALE_SIZE_0 = 0,
        zTEX_SCALE_SIZE_1,
        zTEX_SCALE_SIZE_2,
        zTEX_SCALE_SIZE_3,
        zTEX_SCALE_SIZE_4,
        zTEX_SCALE_SIZE_5,
        zTEX_SCALE_SIZE_6,
        zTEX_SCALE_SIZE_SCREEN = 7
    };
    // 0 compressed textures (DXT1), 1 the reference depth, 2 one depth more than asked.
    enum zTTexScaleBPP { zTEX_SCALE_BPP_COMPRESSED = 0, zTEX_SCALE_BPP_REF = 1, zTEX_SCALE_BPP_MORE = 2 };

    static constexpr int zTEX_NUM_ANI_CHANNELS = 3;

    zCTexture();
    // Caches out and releases the frame that follows on channels 2, 1 and 0.
    ~zCTexture() override;

    // ---- by name (main thread) --------------------------------------------------------------
    // The texture of that name with one more reference, or a new one (or the frames of an
    // animated name) without data loaded; null for an empty name or while s_globalLoadTextures
    // is false. screenTexture 1 for fonts and views (full size, cut into tiles when too large).
    static zCTexture* Load(const zSTRING& name, int screenTexture = 0);
    // A new texture of that name (no lookup), one reference; null for an empty name or
    // without renderer.
    static zCTexture* LoadSingle(const zSTRING& name, int screenTexture = 0);
    // Upper-cases the name in place; the living texture of that object name, no reference added.
    static zCTexture* SearchName(zSTRING& name);
    // Upper-cases the name (without extension) in place; 1 when a texture of that name lives, its
    // compiled file exists or a source of that name lies below the textures directory.
    static int Exists(zSTRING& name);
    // "NAME.TGA": the file name without path and extension, ".TGA" added, upper case.
    static zSTRING MakeTextureKey(const zSTRING& name);

    // ---- animation ----------------------------------------------------------------------------
    // The frame to draw now: along each channel with frames, actAniFrame steps from this one.
    zCTexture* GetAniTexture();
    // Appends a frame at the end of the channel's chain from this texture (no reference taken).
    void AddAniTex(int channel, zCTexture* frame);
    // Requests this texture and every frame along channel 0 from the resource manager.
    void PrecacheTexAniFrames(float priority);
    int GetNumAniFrames(int channel) const;
    int GetActAniFrame(int channel) const;
    void SetActAniFrame(int channel, int frame);
    zCTexture* GetNextAniTex(int channel) const;
    zCTexture* GetPrevAniTex(int channel) const;
    int IsAnimated() const { return isAnimated ? 1 : 0; }
    int IsScreenTexture() const { return isScreenTexture ? 1 : 0; }
    // A screen texture without predecessor on any channel (the base of its tiles).
    int IsTextureTileBaseSlice() const;

    // ---- data ---------------------------------------------------------------------------------
    // sizeX and sizeY of GetTextureInfo.
    void GetPixelSize(int& x, int& y);
    int HasAlpha() override { return hasAlpha ? 1 : 0; }
    // Caches out, compiles the source image again and requests the texture again.
    void ForceConvertAndReloadTexture();

    virtual int GetChromaKeyingEnabled() const { return 0; }
    virtual void SetChromaKeyingEnabled(int) {}
    // The renderer's texture frees its pixel memory.
    virtual void ReleaseData() = 0;

    // Resource operations, called by the resource manager.
    int LoadResourceData() override;
    int ReleaseResourceData() override;
    int GetResSizeBytes() override;
    // Options "zTexCacheOutTimeMSec" / "zTexCacheSizeMaxBytes" of [ENGINE], read and adjusted
    // to the machine once. Thread-safe.
    void GetCacheConfig(std::uint32_t& cacheOutTimeMSec, std::uint32_t& cacheSizeMaxBytes) override;
    // The adjustment itself: physical memory in megabytes (rounded up) and whether the
    // renderer takes DXT1 directly.
    static void CalcCacheConfig(std::uint32_t physMemMB, int hardwareDXT1, std::uint32_t& cacheOutTimeMSec,
                                std::uint32_t& cacheSizeMaxBytes);

    // ---- lightmaps (textures named without extension; never loaded by name) -------------------
    // Fills this texture from a compiled texture record at the file's position; the file ends
    // behind the record. Marks the texture loaded and never cached out.
    int LoadAndConvertInternal(zFILE& file);
    // Writes this texture as a compiled record (PAL_8 above 1024 pixels, else RGB_565).
    int SaveAndConvertInternal(zFILE& file);

    // ---- compiling source images (any thread; serialised by one process-wide lock) ------------
    // Compiles the source image found below the textures directory into NAME-C.TEX, following
    // the hints of its directory. 1 on success or for an empty name.
    static int ConvertTexture(const zSTRING& sourceName);
    // Compiles every Targa image below DIR_TEX (or DIR_TEX + subdir) whose compiled file is
    // missing or older. Main thread.
    static void ScanConvertTextures(const zSTRING& subdir);
    // Start-up: "ZNOTEX" stops all texture loading, "ZAUTOCONVERTDATA" switches automatic
    // conversion on, "ZTEXCONVERT[:subdir]" runs the batch conversion.
    static void ApplyCommandLine();

    // ---- quality settings (main thread) -------------------------------------------------------
    // Chooses s_texScaleSize, s_texScaleBPP and s_texMaxPixelSize from the renderer.
    static void AutoDetectRendererTexScale();
    // Stores a new largest size in [VIDEO] "zTexMaxSize" when above 0; recomputes the limit.
    static void RefreshTexMaxSize(int newMaxSize);
    // The first format from the given one along the fallback chain that the renderer supports;
    // fatal error when none.
    static zTRnd_TextureFormat CalcNextBestTexFormat(zTRnd_TextureFormat format);
    // The next best format of the chain, -1 at its end.
    static int GetNextBestTexFormat(zTRnd_TextureFormat format);
    // The scale shift of a table row; alternating rows use the counter (read, then raised).
    static int GetScaleShift(int row, int& alternationCounter);

    // ---- statics ------------------------------------------------------------------------------
    static bool s_globalLoadTextures;               // false: Load returns null for every name
    static bool s_useDefaultTex;                    // a texture not found gets the default texture's data
    static bool s_autoConvertData;                  // sources are looked for and stale compiled files rebuilt
    static const zSTRING zTEX_DEFAULT_TEXTURE_FILE; // "DEFAULT.TGA"
    static const zSTRING s_texDesiredBPPSuffix[4];  // "-C", "-8", "-16", "-32"
    static const zTRnd_TextureFormat s_texDesiredBPPDefault[4];
    static zTTexFileDesiredBPP s_texRefBPP;
    static zTTexScaleSize s_texScaleSize;
    static zTTexScaleBPP s_texScaleBPP;
    static float s_texRefRAM;               // megabytes
    static std::uint32_t s_texMaxPixelSize; // largest side kept for ordinary textures
    static int s_texScaleCounter;           // alternation counter of ordinary textures
    static int s_lightmapScaleCounter;      // alternation counter of lightmaps

    // Read directly by the renderer's tile drawing and the texture animation of materials;
    // the chains are changed only through the operations above.
    zCTexture* nextAniTex[zTEX_NUM_ANI_CHANNELS] = {}; // one reference each
    zCTexture* prevAniTex[zTEX_NUM_ANI_CHANNELS] = {}; // no reference
    int actAniFrame[zTEX_NUM_ANI_CHANNELS] = {};       // current frame per channel
    int numAniFrames[zTEX_NUM_ANI_CHANNELS] = {};      // frames per channel, in the first frame
    bool hasAlpha = false;
    bool isAnimated = false;      // first frame of an animation or base of a tiled texture
    bool isScreenTexture = false; // loaded at full size, cut into tiles when too large

protected:
    // The object name has no extension (shorter than four characters, or no "." fourth from
    // the end).
    int IsLightmap() const;

private:
    // The load road from a name to pixel data. loadDepth guards the default-texture detour.
    int CacheInNamed(const zSTRING* name, int loadDepth = 0);
    static void CalcDesiredBPP(const zSTRING* name, zTTexFileDesiredBPP& depth, zTRnd_TextureFormat& format,
                               int& convert);
    int CreateTextureTile(zCTextureExchange* source);
    void SetLoaded();
};

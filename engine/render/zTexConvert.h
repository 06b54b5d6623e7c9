#pragma once
// The software texture converter: holds all levels in one block, decodes into a 32-bit working
// image (blue, green, red, alpha), resizes by point sampling, builds the mip chain by 2 x 2
// averaging and encodes every level into the target format (palettes by the colour quantiser,
// DXT1 and DXT3 through libsquish). One thread at a time per converter.

#include "engine/base/zDisk.h"
#include "engine/render/zTexture.h"

#include <cstddef>
#include <cstdint>

class zCTexConGeneric : public zCTextureConvert {
public:
    zCTexConGeneric();
    ~zCTexConGeneric() override;
    zCTexConGeneric(const zCTexConGeneric&) = delete;
    zCTexConGeneric& operator=(const zCTexConGeneric&) = delete;

    // Records the mode; always 1.
    int Lock(int mode) override;
    // After a write that handed out a buffer, the average colour of level 0 is recomputed
    // (not for compressed formats, whose described colour stands). Always 1.
    int Unlock() override;
    // Copies the description; provides a block for all levels when none is held or the held one
    // is too small. 0 when the block cannot be had.
    int SetTextureInfo(const zCTextureInfo& info) override;
    void* GetPaletteBuffer() override;
    // Refused for DXT1/DXT3 levels under 4 pixels a side, without block, or beyond the last level.
    int GetTextureBuffer(int mipMapNr, void*& buffer, int& pitchXBytes) override;
    zCTextureInfo GetTextureInfo() override { return texInfo; }
    int CopyPaletteDataTo(void* destPalette) override;
    int CopyTextureDataTo(int mipMapNr, void* destBuffer, int destPitchXBytes) override;
    int HasAlpha() override;
    zCOLOR GetAverageColor() const { return texInfo.averageColor; }

    // Same format, levels and size: nothing to do. Fails (held data unchanged) without block,
    // for more levels than the size allows and for DXT2, DXT4 and DXT5 either way.
    int ConvertTextureFormat(const zCTextureInfo& wanted) override;
    void SetDetailTextureMode(int mode) override { detailMode = mode; }

    // Bytes of one level inside the block (the real size of the level in its format) and the
    // offset of a level from the block's start.
    static std::size_t LevelBytes(const zCTextureInfo& info, int level);
    static std::size_t LevelOffset(const zCTextureInfo& info, int level);

private:
    int NumLevels() const { return texInfo.numMipMap < 1 ? 1 : texInfo.numMipMap; }
    bool DXTLevelRefused(int level, const char* message) const;

    zCTextureInfo texInfo;
    unsigned char* buffer = nullptr;
    std::size_t bufferSize = 0;
    unsigned char palette[zTEX_PALETTE_BYTES] = {};
    int lockMode = 0;
    bool modified = false;
    bool hasInfo = false;
    int detailMode = 0;
};

// Handler of the batch conversion: compiles a Targa image whose compiled file is missing or
// older than the image. Main thread.
class zCTextureFileHandler : public zCScanDirFileHandler {
public:
    zCTextureFileHandler();
    // 1 when the file was compiled.
    int HandleFile(const zSTRING& fileName, const zSTRING& dir, const zTFileFindData& findData) override;
};

// DXT codec (libsquish) over working images of 4 bytes blue, green, red, alpha per pixel.
// width and height are multiples of 4.
namespace zTexDXT {
// format DXT1 or DXT3; DXT1 keeps texels with alpha below 128 transparent. The blocks are
// libsquish's, bit for bit as its image call makes them, spread over OpenMP's threads
// (TeamSize of them).
void Encode(const unsigned char* bgra, int width, int height, zTRnd_TextureFormat format,
            unsigned char* blocks);
// A whole mip chain of levels levels from bgra (width x height, either side any size): each
// level after the first is the 2 x 2 mean of the one before (in detail mode brought towards
// grey), or, once it would have 4 pixels or fewer, the first pixels of the one before as they
// stand. Each level's blocks follow the levels before it; a level without whole blocks is left
// as it is. false when there is no memory for the chain.
bool EncodeChain(const unsigned char* bgra, int width, int height, int levels, bool detail,
                 zTRnd_TextureFormat format, unsigned char* blocks);
void Decode(const unsigned char* blocks, int width, int height, zTRnd_TextureFormat format,
            unsigned char* bgra);
// Threads a conversion on the calling thread is spread over: OpenMP's number for it, but on the
// resource loader thread, which converts while the game plays, at most one fewer than there are
// processors (at least one), so that the main thread keeps a processor of its own.
int TeamSize();
} // namespace zTexDXT

#pragma once
// Texture pixel formats shared by the renderer, the texture loaders and the converters.
#include <cstdint>

// For the 8888 and 888 formats the name gives the channels in the order of the bytes in memory,
// for the 16-bit formats from the highest bits down.
enum zTRnd_TextureFormat : int32_t {
    zRND_TEX_FORMAT_ARGB_8888 = 0,
    zRND_TEX_FORMAT_ABGR_8888 = 1,
    zRND_TEX_FORMAT_RGBA_8888 = 2,
    zRND_TEX_FORMAT_BGRA_8888 = 3,
    zRND_TEX_FORMAT_RGB_888 = 4,
    zRND_TEX_FORMAT_BGR_888 = 5,
    zRND_TEX_FORMAT_ARGB_4444 = 6,
    zRND_TEX_FORMAT_ARGB_1555 = 7,
    zRND_TEX_FORMAT_RGB_565 = 8,
    zRND_TEX_FORMAT_PAL_8 = 9, // 8-bit index into a palette
    zRND_TEX_FORMAT_DXT1 = 10,
    zRND_TEX_FORMAT_DXT2 = 11,
    zRND_TEX_FORMAT_DXT3 = 12,
    zRND_TEX_FORMAT_DXT4 = 13,
    zRND_TEX_FORMAT_DXT5 = 14,
};
// Number of formats; valid values are 0 .. zRND_TEX_FORMAT_COUNT - 1.
constexpr int zRND_TEX_FORMAT_COUNT = 15;

// One format: bytes per pixel (0.5 for DXT1), then the bit position of each channel within the pixel
// read as a little-endian integer and the bit count of each channel. A missing channel is 0, 0.
struct zTRnd_TexFormatInfo {
    float bytesPerPixel;
    int32_t rPos, gPos, bPos, aPos;
    int32_t rSize, gSize, bSize, aSize;
};

// Indexed by zTRnd_TextureFormat. Users test aSize to learn whether a format has alpha; of the
// compressed formats only DXT3 carries an alpha size (1). Immutable; any thread.
extern const zTRnd_TexFormatInfo texFormatInfoList[zRND_TEX_FORMAT_COUNT];

#pragma once
// Texture pixel formats and the layout table of each format.
// Placeholder of the texture work until the renderer's own header replaces it (same names).

#include <cstdint>

// For the 8888 and 888 formats the name gives the channels in the order of the bytes in memory,
// for the 16-bit formats from the highest bits down.
enum zTRnd_TextureFormat : int {
    zRND_TEX_FORMAT_ARGB_8888 = 0,
    zRND_TEX_FORMAT_ABGR_8888 = 1,
    zRND_TEX_FORMAT_RGBA_8888 = 2,
    zRND_TEX_FORMAT_BGRA_8888 = 3,
    zRND_TEX_FORMAT_RGB_888 = 4,
    zRND_TEX_FORMAT_BGR_888 = 5,
    zRND_TEX_FORMAT_ARGB_4444 = 6,
    zRND_TEX_FORMAT_ARGB_1555 = 7,
    zRND_TEX_FORMAT_RGB_565 = 8,
    zRND_TEX_FORMAT_PAL_8 = 9,
    zRND_TEX_FORMAT_DXT1 = 10,
    zRND_TEX_FORMAT_DXT2 = 11,
    zRND_TEX_FORMAT_DXT3 = 12,
    zRND_TEX_FORMAT_DXT4 = 13,
    zRND_TEX_FORMAT_DXT5 = 14
};

// Channel positions are bit positions in the pixel read as a little-endian integer.
struct zTRnd_TexFormatInfo {
    float bytesPerPixel;
    std::int32_t rPos, gPos, bPos, aPos;
    std::int32_t rSize, gSize, bSize, aSize;
};

// One row per format, indexed by the format value.
inline constexpr zTRnd_TexFormatInfo texFormatInfoList[15] = {
    {4.0f, 8, 16, 24, 0, 8, 8, 8, 8}, {4.0f, 24, 16, 8, 0, 8, 8, 8, 8}, {4.0f, 0, 8, 16, 24, 8, 8, 8, 8},
    {4.0f, 16, 8, 0, 24, 8, 8, 8, 8}, {3.0f, 0, 8, 16, 0, 8, 8, 8, 0},  {3.0f, 16, 8, 0, 0, 8, 8, 8, 0},
    {2.0f, 8, 4, 0, 12, 4, 4, 4, 4},  {2.0f, 10, 5, 0, 15, 5, 5, 5, 1}, {2.0f, 11, 5, 0, 0, 5, 6, 5, 0},
    {1.0f, 0, 0, 0, 0, 0, 0, 0, 0},   {0.5f, 0, 0, 0, 0, 0, 0, 0, 0},   {1.0f, 0, 0, 0, 0, 0, 0, 0, 0},
    {1.0f, 0, 0, 0, 0, 0, 0, 0, 1},   {1.0f, 0, 0, 0, 0, 0, 0, 0, 0},   {1.0f, 0, 0, 0, 0, 0, 0, 0, 0},
};

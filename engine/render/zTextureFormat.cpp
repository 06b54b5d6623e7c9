#include "engine/render/zTextureFormat.h"

const zTRnd_TexFormatInfo texFormatInfoList[zRND_TEX_FORMAT_COUNT] = {
    // bytes, rPos, gPos, bPos, aPos, rSize, gSize, bSize, aSize
    {4.0f, 8, 16, 24, 0, 8, 8, 8, 8}, // ARGB_8888
    {4.0f, 24, 16, 8, 0, 8, 8, 8, 8}, // ABGR_8888
    {4.0f, 0, 8, 16, 24, 8, 8, 8, 8}, // RGBA_8888
    {4.0f, 16, 8, 0, 24, 8, 8, 8, 8}, // BGRA_8888
    {3.0f, 0, 8, 16, 0, 8, 8, 8, 0},  // RGB_888
    {3.0f, 16, 8, 0, 0, 8, 8, 8, 0},  // BGR_888
    {2.0f, 8, 4, 0, 12, 4, 4, 4, 4},  // ARGB_4444
    {2.0f, 10, 5, 0, 15, 5, 5, 5, 1}, // ARGB_1555
    {2.0f, 11, 5, 0, 0, 5, 6, 5, 0},  // RGB_565
    {1.0f, 0, 0, 0, 0, 0, 0, 0, 0},   // PAL_8
    {0.5f, 0, 0, 0, 0, 0, 0, 0, 0},   // DXT1
    {1.0f, 0, 0, 0, 0, 0, 0, 0, 0},   // DXT2
    {1.0f, 0, 0, 0, 0, 0, 0, 0, 1},   // DXT3
    {1.0f, 0, 0, 0, 0, 0, 0, 0, 0},   // DXT4
    {1.0f, 0, 0, 0, 0, 0, 0, 0, 0},   // DXT5
};

#include <gtest/gtest.h>

#include "engine/render/zTextureFormat.h"

namespace {

// The channel layout of every uncompressed format must describe whole, non-overlapping channels
// that fill at most the pixel.
TEST(TexFormatInfo, UncompressedChannelsFitThePixel) {
    for (int f = zRND_TEX_FORMAT_ARGB_8888; f <= zRND_TEX_FORMAT_RGB_565; f++) {
        const zTRnd_TexFormatInfo& info = texFormatInfoList[f];
        const int bits = int(info.bytesPerPixel * 8);
        uint64_t used = 0;
        const int pos[4] = {info.rPos, info.gPos, info.bPos, info.aPos};
        const int size[4] = {info.rSize, info.gSize, info.bSize, info.aSize};
        for (int c = 0; c < 4; c++) {
            if (size[c] == 0) continue;
            ASSERT_LE(pos[c] + size[c], bits) << "format " << f << " channel " << c;
            const uint64_t mask = ((uint64_t(1) << size[c]) - 1) << pos[c];
            EXPECT_EQ(used & mask, 0u) << "format " << f << " channel " << c << " overlaps";
            used |= mask;
        }
    }
}

} // namespace

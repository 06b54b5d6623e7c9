/*
 * Forwards block encoding and decoding to libsquish, with Flags translating the format and
 * choosing the colour search.
 */
#include "platform/s3tc/s3tc.h"

#include <squish.h>

namespace s3tc {

namespace {
// Cluster fit steers the encoder's search, so decoding passes false for it. DXT1 has its own flag;
// the other format takes the DXT3 one.
int Flags(Format f, bool fit) {
    int flags = f == DXT1 ? squish::kDxt1 : squish::kDxt3;
    return fit ? flags | squish::kColourClusterFit : flags;
}
} // namespace

void CompressImage(const unsigned char* rgba, int width, int height, Format format, const float weights[3],
                   unsigned char* blocks) {
    // the library's weights are not const in its signature
    float metric[3] = {weights[0], weights[1], weights[2]};
    squish::CompressImage(rgba, width, height, width * 4, blocks, Flags(format, true), metric);
}

void CompressBlock(const unsigned char rgba[64], Format format, const float weights[3], unsigned char* block) {
    float metric[3] = {weights[0], weights[1], weights[2]};
    squish::Compress(rgba, block, Flags(format, true), metric);
}

void DecompressBlock(const unsigned char* block, Format format, unsigned char rgba[64]) {
    squish::Decompress(rgba, block, Flags(format, false));
}

} // namespace s3tc

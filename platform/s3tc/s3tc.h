#pragma once
// Stand-in for the S3TC kit: one encode and one decode of DXT1 and DXT3, backed by libsquish.
// Pixels are red, green, blue, alpha bytes. Thread-safe (no shared state).

namespace s3tc {

enum Format { DXT1, DXT3 };

// Bytes of one 4x4 block.
inline int BlockBytes(Format f) { return f == DXT1 ? 8 : 16; }

// Compresses a width x height image (pitch width * 4) into blocks, colour error weighted by
// weights (red, green, blue). Partial edge blocks are padded by the library.
void CompressImage(const unsigned char* rgba, int width, int height, Format format, const float weights[3],
                   unsigned char* blocks);
// Compresses one 4x4 block of 16 pixels.
void CompressBlock(const unsigned char rgba[64], Format format, const float weights[3], unsigned char* block);
// Decompresses one block into 16 pixels.
void DecompressBlock(const unsigned char* block, Format format, unsigned char rgba[64]);

} // namespace s3tc

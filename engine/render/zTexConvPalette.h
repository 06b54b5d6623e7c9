#pragma once
// Colour quantisation for the palette format: a palette of at most 256 colours by Wu's greedy
// orthogonal bipartition of colour space, and the nearest-colour mapping of pixels onto it.
// Pixels are 4 bytes blue, green, red, alpha (alpha ignored); the palette is 256 entries of
// blue, green, red. Any thread; no shared state between calls.

#include <cstdint>

struct RGBPIXEL {
    std::uint8_t blue, green, red, alpha;
};
static_assert(sizeof(RGBPIXEL) == 4, "a working pixel is 4 bytes");

// Of the last call on this thread: pixels of the image, and colours made (256 or fewer boxes).
extern thread_local int ImageSize;
extern thread_local int PalSize;

// Fills entries 0..PalSize-1 of the 768-byte palette; the others stay as they were.
void tcCreatePalette(const RGBPIXEL* pixels, std::uint8_t* palette, int pixelCount);
// Writes the index of the nearest palette entry (6 bits per channel; the last of equally near
// entries) for every pixel.
void tcConvertTexture(const RGBPIXEL* pixels, std::uint8_t* destination, const std::uint8_t* palette,
                      int pixelCount);

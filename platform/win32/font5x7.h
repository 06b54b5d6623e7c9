#pragma once
// A 5 x 7 pixel font for the stand-in's dialogs and painted captions. Thread-safe (constant data).

namespace win32 {

enum { kFontGlyphWidth = 5, kFontGlyphHeight = 7, kFontAdvance = 6 };

// Seven rows of the glyph, the leftmost pixel in bit 4; characters outside printable ASCII
// show as '?'.
const unsigned char* Font5x7Glyph(unsigned char c);

} // namespace win32

#pragma once
// Software painting for the stand-in's dialogs and the painted captions: a 32-bit pixel buffer
// (0x00RRGGBB, rows top-down) that tests can read, with rectangles and text in the 5 x 7 font.
// Not thread-safe per buffer.
#include "platform/win32/window.h"

#include <cstdint>
#include <string>
#include <vector>

namespace win32 {

struct Pixmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    void Resize(int w, int h, std::uint32_t fill = 0);
    // Outside the buffer: 0 (At) or nothing (Set).
    std::uint32_t At(int x, int y) const;
    void Set(int x, int y, std::uint32_t color);
    // Clipped to the buffer; right and bottom lie one past the area.
    void Fill(const RECT& r, std::uint32_t color);
    void Frame(const RECT& r, std::uint32_t color);
    // A raised (or sunken) 3D edge of one pixel.
    void Edge(const RECT& r, bool raised);
    // Copies src with its top-left at (x, y), clipped.
    void Blit(const Pixmap& src, int x, int y);
};

// Draws the text's first line at (x, y) as its top-left; each glyph pixel becomes a scale x
// scale square, bold draws each glyph twice one pixel apart. '&' marks the next letter (it is
// underlined, the '&' not drawn) when mnemonics is set. Returns the width drawn.
int DrawText(Pixmap& target, int x, int y, const std::string& text, std::uint32_t color, int scale = 1,
             bool bold = false, bool mnemonics = false);
int TextWidth(const std::string& text, int scale = 1, bool bold = false, bool mnemonics = false);
inline int TextHeight(int scale = 1) {
    return 7 * scale;
}
// Line height of dialog text in pixels.
enum { kDialogLineHeight = 10 };
// Breaks text at "\n" and, where a line is wider than width, at blanks.
std::vector<std::string> WrapText(const std::string& text, int width, bool mnemonics = false);

} // namespace win32

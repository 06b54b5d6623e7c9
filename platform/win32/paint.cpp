/*
 * Draws boxes, bevels and bitmap text into a pixel array in memory. Pixels are stored row by row,
 * and all drawing ends in Fill or Set, which clip to the pixmap, so callers may pass coordinates
 * that lie partly or wholly outside. Text is drawn by filling one small square per set font bit.
 * Measuring and wrapping work from the same fixed character advance as drawing and need no pixmap.
 */
#include "platform/win32/paint.h"

#include "platform/win32/font5x7.h"

#include <algorithm>

namespace win32 {

// Negative sizes count as zero, and the old contents are discarded, not kept or scaled.
void Pixmap::Resize(int w, int h, std::uint32_t fill) {
    width = w > 0 ? w : 0;
    height = h > 0 ? h : 0;
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
}

std::uint32_t Pixmap::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return pixels[static_cast<std::size_t>(y) * width + x];
}

void Pixmap::Set(int x, int y, std::uint32_t color) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    pixels[static_cast<std::size_t>(y) * width + x] = color;
}

// The right and bottom edges are exclusive, so {2, 0, 5, 1} colours the pixels 2, 3 and 4 of row
// 0. After clipping, an empty or outside rectangle leaves a start at or past its end, and the
// loops do nothing.
void Pixmap::Fill(const RECT& r, std::uint32_t color) {
    const int x0 = std::max(0, r.left), x1 = std::min(width, r.right);
    const int y0 = std::max(0, r.top), y1 = std::min(height, r.bottom);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] = color;
}

// Four strips one pixel thick, drawn just inside the rectangle, as right and bottom are exclusive.
void Pixmap::Frame(const RECT& r, std::uint32_t color) {
    Fill(RECT{r.left, r.top, r.right, r.top + 1}, color);
    Fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, color);
    Fill(RECT{r.left, r.top, r.left + 1, r.bottom}, color);
    Fill(RECT{r.right - 1, r.top, r.right, r.bottom}, color);
}

void Pixmap::Edge(const RECT& r, bool raised) {
    const std::uint32_t light = 0xFFFFFF, dark = 0x808080;
    const std::uint32_t tl = raised ? light : dark, br = raised ? dark : light;
    Fill(RECT{r.left, r.top, r.right, r.top + 1}, tl);
    Fill(RECT{r.left, r.top, r.left + 1, r.bottom}, tl);
    // Drawn after the top and left strips, so the shared top-right and bottom-left corner pixels
    // take this colour.
    Fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, br);
    Fill(RECT{r.right - 1, r.top, r.right, r.bottom}, br);
}

// Goes through Set pixel by pixel, so a source that hangs over the target's edge is cut off there.
// Every pixel is copied; no colour counts as transparent.
void Pixmap::Blit(const Pixmap& src, int x, int y) {
    for (int sy = 0; sy < src.height; ++sy)
        for (int sx = 0; sx < src.width; ++sx)
            Set(x + sx, y + sy, src.pixels[static_cast<std::size_t>(sy) * src.width + sx]);
}

namespace {

void Glyph(Pixmap& t, int x, int y, unsigned char c, std::uint32_t color, int scale) {
    const unsigned char* rows = Font5x7Glyph(c);
    // letters with descenders sit two rows lower
    if (c == 'g' || c == 'j' || c == 'p' || c == 'q' || c == 'y') y += 2 * scale;
    for (int r = 0; r < kFontGlyphHeight; ++r)
        for (int b = 0; b < kFontGlyphWidth; ++b)
            if (rows[r] & (0x10 >> b))
                t.Fill(RECT{x + b * scale, y + r * scale, x + (b + 1) * scale, y + (r + 1) * scale}, color);
}

} // namespace

int DrawText(Pixmap& target, int x, int y, const std::string& text, std::uint32_t color, int scale, bool bold,
             bool mnemonics) {
    // Bold is the glyph drawn twice, one pixel apart whatever the scale, so each character needs
    // one extra pixel.
    const int advance = kFontAdvance * scale + (bold ? 1 : 0);
    int pen = x;
    bool underline = false;
    for (std::size_t i = 0; i < text.size() && text[i] != '\n'; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r') continue; // line ends may come as CR LF
        // A single '&' before another character is not drawn; it marks that character for
        // underlining. "&Retry" shows as "Retry" with a line under the R.
        if (mnemonics && c == '&' && i + 1 < text.size() && text[i + 1] != '&') {
            underline = true;
            continue;
        }
        if (mnemonics && c == '&') ++i; // "&&" is one '&'
        Glyph(target, pen, y, c, color, scale);
        if (bold) Glyph(target, pen + 1, y, c, color, scale);
        if (underline) {
            target.Fill(RECT{pen, y + 8 * scale, pen + kFontGlyphWidth * scale, y + 8 * scale + scale},
                        color);
            underline = false;
        }
        pen += advance;
    }
    // The distance the pen moved, which includes the spacing after the last character. Drawing
    // stops at the first line end, so text of several lines goes through WrapText first.
    return pen - x;
}

int TextWidth(const std::string& text, int scale, bool bold, bool mnemonics) {
    int n = 0;
    for (std::size_t i = 0; i < text.size() && text[i] != '\n'; ++i) {
        if (text[i] == '\r') continue;
        if (mnemonics && text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&')
                ++i;
            else
                continue;
        }
        ++n;
    }
    return n * (kFontAdvance * scale + (bold ? 1 : 0));
}

std::vector<std::string> WrapText(const std::string& text, int width, bool mnemonics) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // With <= an empty text still gives one empty line, and a text ending in a line feed gives an
    // empty last line.
    while (start <= text.size()) {
        std::size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        std::string line;
        std::size_t p = 0;
        while (p <= para.size()) {
            std::size_t sp = para.find(' ', p);
            std::string word = para.substr(p, sp == std::string::npos ? std::string::npos : sp - p);
            std::string tryLine = line.empty() ? word : line + " " + word;
            // A line is broken only when it already holds something, so a word wider than the
            // limit gets a line to itself and is not split. With room for seven characters, "one
            // two three" becomes "one two" and "three".
            if (!line.empty() && TextWidth(tryLine, 1, false, mnemonics) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = tryLine;
            }
            if (sp == std::string::npos) break;
            p = sp + 1;
        }
        // The rest of the paragraph, possibly empty, so blank lines in the text are kept.
        lines.push_back(line);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

} // namespace win32

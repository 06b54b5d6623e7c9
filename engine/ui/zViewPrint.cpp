/*
 * Holds a list of text entries and draws them over the view's tile. Print, PrintLine and
 * PrintLines create entries at PositionCursor and move it on; the list owns them, and they are
 * deleted by removal, by an expired timer or with the view. Blit lets the base class step its
 * effect and draw the tile, then draws the texts if the view is fully open. Entry positions are
 * pixels relative to the view, so texts move with it. Measuring and drawing share PenAdvance,
 * which keeps the wrapping in step with what appears.
 */
#include "engine/ui/zViewPrint.h"

#include "engine/ui/zFonts.h"

zCLASS_DEFINITION(zCViewPrint, zCViewFX, 0, 0);

namespace {

// How far the pen moves over one character as BlitTextCharacters draws it: a blank or a control
// character by the blank's width, any other character by its glyph and the letter distance.
int PenAdvance(const zCFont& font, unsigned char c) {
    return c <= 32 ? font.GetWidth(' ') : font.GetWidth(static_cast<char>(c)) + font.GetLetterDistance();
}

// The same over a whole text.
int DrawnAdvance(const zCFont& font, const zSTRING& text) {
    // The letter distance is counted after the last character too: three glyphs 8 wide with a
    // distance of 1 give 27.
    int x = 0;
    for (int i = 0; i < text.Length(); ++i)
        x += PenAdvance(font, static_cast<unsigned char>(text[static_cast<std::size_t>(i)]));
    return x;
}

} // namespace

// ---- zCViewFont, zCViewText2 -------------------------------------------------------------------

void zCViewFont::SetFont(const zSTRING& name) {
    // Without a font manager the previous font stays in place.
    if (!zfontman) return;
    Font = zfontman->GetFont(zfontman->Load(name));
}

zCViewText2::zCViewText2(const zSTRING& text, const zCPosition& position, const zCOLOR& color, float time,
                         zCFont* font, int alpha, zTRnd_AlphaBlendFunc func)
    : EnabledColor(1), EnabledTimer(1), Position(position), Timer(time), Text(text),
      ViewFont(font, color, alpha, func) {
    // With the entry's own blending off, BlitTextLine uses the view's blend settings, or none. The
    // alpha and function given here are stored but take effect only once EnabledBlend is set.
    ViewFont.EnabledBlend = 0;
}

zCViewText2::zCViewText2(const zSTRING& text, const zCPosition& position, const zCOLOR& color, zCFont* font,
                         int alpha, zTRnd_AlphaBlendFunc func)
    : EnabledColor(1), Position(position), Text(text), ViewFont(font, color, alpha, func) {
    ViewFont.EnabledBlend = 0;
}

zCViewText2::zCViewText2(const zSTRING& text, const zCPosition& position, const zCOLOR& color, float time,
                         zCFont* font)
    : EnabledColor(1), EnabledTimer(1), Position(position), Timer(time), Text(text), ViewFont(font, color) {}

zCViewText2::zCViewText2(const zSTRING& text, const zCPosition& position, const zCOLOR& color, zCFont* font)
    : EnabledColor(1), Position(position), Text(text), ViewFont(font, color) {}

// The null font makes BlitTextLine take the view's font at the time of drawing, so this entry
// follows a later font change, while its colour stays its own.
zCViewText2::zCViewText2(const zSTRING& text, const zCPosition& position, const zCOLOR& color)
    : EnabledColor(1), Position(position), Text(text), ViewFont(nullptr, color) {}

zCViewText2::zCViewText2(const zSTRING& text, const zCPosition& position, float time, zCFont* font)
    : EnabledTimer(1), Position(position), Timer(time), Text(text), ViewFont(font) {}

zCViewText2::zCViewText2(const zSTRING& text, const zCPosition& position, zCFont* font)
    : Position(position), Text(text), ViewFont(font) {}

zCViewText2::zCViewText2(const zSTRING& text, const zCPosition& position, float time)
    : EnabledTimer(1), Position(position), Timer(time), Text(text) {}

zCViewText2::zCViewText2(const zSTRING& text, const zCPosition& position) : Position(position), Text(text) {}

// ---- texts -------------------------------------------------------------------------------------

zCViewPrint::~zCViewPrint() {
    RemoveAllTexts();
}

// The view takes ownership and later calls delete, so the entry must come from new and belong to
// one view only.
void zCViewPrint::AddText(zCViewText2* text) {
    if (text) ListTextLines.InsertEnd(text);
}

void zCViewPrint::RemoveText(zCViewText2* text) {
    if (!text) return;
    const int i = ListTextLines.Search(text);
    if (i < 0) return; // not ours: never delete what the view does not own
    ListTextLines.RemoveIndex(i);
    delete text;
}

void zCViewPrint::RemoveAllTexts() {
    for (int i = ListTextLines.GetNum() - 1; i >= 0; --i)
        delete ListTextLines[i];
    ListTextLines.EmptyList();
}

void zCViewPrint::ClearText() {
    RemoveAllTexts();
    // The margins are measured from the view's corner, as the cursor is, so this is the first
    // place inside them.
    PositionCursor = PixelMargins[0];
}

void zCViewPrint::GetPixelBorder(zCPosition& topLeft, zCPosition& bottomRight) const {
    topLeft = PixelPosition;
    topLeft += PixelMargins[0];
    // For a view at (100, 50) sized 200 x 80 with margins of 10 all round, the corners are (110,
    // 60) and (290, 120).
    bottomRight = PixelPosition;
    bottomRight += PixelSize;
    bottomRight -= PixelMargins[1];
}

void zCViewPrint::Print(const zSTRING& text) {
    zCFont* font = ViewFont.Font;
    if (!font) return;
    AddText(new zCViewText2(text, PositionCursor, ViewFont.Color, font, 255, zRND_ALPHA_FUNC_NONE));
    // Only X moves, so the next Print goes on in the same row; nothing wraps here.
    PositionCursor.X += font->GetFontX(text);
}

// Uses the font unchecked: callers must have made sure that the view has one, as PrintLine and
// PrintLines do.
void zCViewPrint::EmitLine(const zSTRING& line) {
    zCFont* font = ViewFont.Font;
    AddText(new zCViewText2(line, PositionCursor, ViewFont.Color, font, 255, zRND_ALPHA_FUNC_NONE));
    PositionCursor.X = PixelMargins[0].X;
    PositionCursor.Y += font->GetFontY();
}

void zCViewPrint::PrintLine(const zSTRING& text) {
    if (!ViewFont.Font) return;
    EmitLine(text);
}

void zCViewPrint::PrintLines(const zSTRING& text) {
    zCFont* font = ViewFont.Font;
    if (!font) return;
    static const zSTRING delimiters(" -_#+*~`\xB4=/&%$\xA7\"{[]})\\\n");
    static const zSTRING skip(zSTR_SKIP);
    const int left = PixelPosition.X + PixelMargins[0].X;
    const int right = PixelPosition.X + PixelSize.X - PixelMargins[1].X;
    // Each word is followed by a blank, which is drawn as the blank's width: the wrap counts the
    // same, so that a line's last word never reaches into the right margin.
    const int gap = font->GetWidth(' ');

    zSTRING all = text;
    // A line is emitted only at a newline or a wrap; without this extra newline the last one would
    // never be added.
    all += "\n";
    // The first line is drawn from the cursor, which need not stand at the left margin.
    int x = PixelPosition.X + PositionCursor.X;
    zSTRING line;
    for (unsigned int n = 1;; ++n) {
        const zSTRING w = all.PickWord(n, delimiters, skip);
        if (w.IsEmpty()) break;
        if (w == "\n") {
            EmitLine(line);
            line.Clear();
            x = left;
            continue;
        }
        const int width = DrawnAdvance(*font, w);
        // The blank after the word is left out of the test, so it may reach into the margin, where
        // it draws nothing. With right at 300 and x at 250, a word 49 wide fits and one 50 wide
        // wraps.
        if (x + width < right) {
            line += w;
            line += " ";
            x += width + gap;
        } else {
            // The word that did not fit opens the next line. It is not split, so a word wider than
            // the view is cut off when drawn.
            EmitLine(line);
            line = w;
            line += " ";
            x = left + gap + width;
        }
    }
}

void zCViewPrint::SizeHeightToContent(int /*flag*/) {
    zCFont* font = ViewFont.Font;
    if (!font) return;
    const zCPosition pos = PixelPosition;
    // Each entry counts as one row, even when several Print calls share a row. Three entries in a
    // font 16 high with margins of 10 give 48 + 20 + 1 = 69.
    const int h = ListTextLines.GetNum() * font->GetFontY() + PixelMargins[0].Y + PixelMargins[1].Y + 1;
    SetPixelSize(zCPosition(PixelSize.X, h));
    SetPixelPosition(pos);
}

// ---- drawing -----------------------------------------------------------------------------------

void zCViewPrint::Blit() {
    // Comes first: it steps the effect that decides whether the texts show, and the texts must lie
    // over the tile.
    zCViewFX::Blit();
    if (IsFullyOpen()) BlitText();
}

bool zCViewPrint::ExpireText(int index) {
    zCViewText2* t = ListTextLines[index];
    if (!t->EnabledTimer) return false;
    // The timer runs in real milliseconds and only while texts are drawn. With 30 left and frames
    // of 16 ms, 14 remain after the first; the second removes the entry without drawing it.
    const float remaining = t->Timer - RealFrameTime();
    if (remaining > 0) {
        t->Timer = remaining;
        return false;
    }
    ListTextLines.RemoveIndex(index);
    delete t;
    return true;
}

void zCViewPrint::BlitText() {
    // Goes backwards because ExpireText may remove entry i: the entries that move down have
    // already been visited.
    for (int i = ListTextLines.GetNum() - 1; i >= 0; --i) {
        if (i >= ListTextLines.GetNum() || !ListTextLines[i]) continue;
        if (ExpireText(i)) continue;
        BlitTextLine(ListTextLines[i]);
    }
}

void zCViewPrint::BlitTextLine(zCViewText2* text) {
    // Font, colour and blending are each chosen separately: the entry's own if it has one, else
    // the view's.
    zCFont* font = text->ViewFont.Font ? text->ViewFont.Font : ViewFont.Font;
    if (!font) return;
    zCOLOR color = text->EnabledColor ? text->ViewFont.Color : ViewFont.Color;
    const zCViewFont* blend = text->ViewFont.EnabledBlend ? &text->ViewFont
                              : ViewFont.EnabledBlend     ? &ViewFont
                                                          : nullptr;
    if (blend) {
        if (zrenderer) zrenderer->SetAlphaBlendFunc(blend->AlphaBlendFunc);
        // The blend alpha replaces the colour's own and is clamped, so that 300 becomes 255 and
        // does not wrap.
        color.alpha =
            static_cast<std::uint8_t>(blend->Alpha < 0 ? 0 : (blend->Alpha > 255 ? 255 : blend->Alpha));
    } else if (zrenderer) {
        // Set explicitly, because the tile or the entry drawn before may have left another blend
        // function active.
        zrenderer->SetAlphaBlendFunc(zRND_ALPHA_FUNC_NONE);
    }
    BlitTextCharacters(text, font, color);
}

void zCViewPrint::BlitTextCharacters(zCViewText2* text, zCFont* font, zCOLOR& color) {
    int x = text->Position.X + PixelPosition.X + OffsetTextPixel.X;
    const int y = text->Position.Y + PixelPosition.Y + OffsetTextPixel.Y;
    const int left = PixelPosition.X, top = PixelPosition.Y;
    const int right = PixelPosition.X + PixelSize.X, bottom = PixelPosition.Y + PixelSize.Y;
    const int height = font->GetFontY();
    const float depth = TileDepth();
    const zSTRING& s = text->Text;
    for (int i = 0; i < s.Length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[static_cast<std::size_t>(i)]);
        if (c > 32) {
            int w = 0;
            zVEC2 uv0, uv1;
            font->GetFontData(c, w, uv0, uv1);
            // The first glyph that does not fit completely ends the entry, even if later ones
            // would lie inside. With right at 300, a glyph 10 wide is drawn at x = 291 but not at
            // 292. Blanks skip the test and only move the pen.
            if (x < left || y < top || x + w - 1 > right || y + height - 1 > bottom) break;
            if (zrenderer)
                zrenderer->DrawTile(font->GetFontTexture(), zVEC2(float(x), float(y)),
                                    zVEC2(float(x + w - 1), float(y + height - 1)), depth, uv0, uv1, color);
        }
        x += PenAdvance(*font, c);
    }
}

// zCView text output: text lines, immediate and timed prints, glyph drawing, the print window
// with word wrap and auto-scroll, fonts of a view.
#include <cstring>
#include <vector>

#include "engine/base/zTimer.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/ui/zFonts.h"
#include "engine/ui/zview.h"
#include "engine/ui/zview_words.h"

namespace {

// Stores a view's text lines, wraps and scrolls its print window, and draws glyphs through the
// renderer. Print on an ordinary view and the PrintTimed calls put lines into textList, where the
// position identifies a line; BlitText later ages and draws them, while the screen and viewport
// views draw at once and store nothing. Printwin cuts text into words and passes finished lines to
// Nextline, which places them at the shared cursor and scrolls when the window is full. Positions
// stay in the view's own units, 8192 across, until nax and nay turn them into pixels for
// PrintChars. A font must be set before anything is measured or printed.
zCFont* DefaultFont() {
    return zfontman ? zfontman->GetFont(0) : nullptr;
}

// The two blend modes text may be drawn with; Print and PrintChars replace any other by plain
// blending.
bool BlendsOrAdds(zTRnd_AlphaBlendFunc f) {
    return f == zRND_ALPHA_FUNC_BLEND || f == zRND_ALPHA_FUNC_ADD;
}

} // namespace

// ---- the print window's words --------------------------------------------------------------

const zSTRING& zViewWordDelimiters() {
    // Line feed and tab are delimiters so that the wrapping loops meet them as words of their own.
    // The hex escape ends at the equals sign; a hex digit placed right after it would be swallowed
    // into the character.
    static const zSTRING delimiters(" #+*~`\xB4=/&\\\n\t");
    return delimiters;
}

// Nothing is dropped: "a  b" gives "a", " ", " ", "b", so joining the words restores the text.
// start is the index where the open run began, or -1 when none is open.
std::vector<zSTRING> zViewSplitWords(const zSTRING& text) {
    const zSTRING& delims = zViewWordDelimiters();
    std::vector<zSTRING> words;
    const char* p = text.ToChar();
    const int n = text.Length();
    int start = -1;
    for (int i = 0; i < n; ++i) {
        // The explicit length keeps the terminator of the delimiter string from counting as a
        // delimiter.
        const bool isDelim = std::memchr(delims.ToChar(), p[i], std::size_t(delims.Length())) != nullptr;
        if (!isDelim) {
            if (start < 0) start = i;
            continue;
        }
        if (start >= 0) words.emplace_back(p + start, std::size_t(i - start));
        start = -1;
        words.emplace_back(p + i, std::size_t(1));
    }
    if (start >= 0) words.emplace_back(p + start, std::size_t(n - start));
    return words;
}

std::vector<zSTRING> zViewBreakLines(zCView& view, const zSTRING& text, int width) {
    std::vector<zSTRING> lines;
    zSTRING line;
    for (const zSTRING& word : zViewSplitWords(text)) {
        // The test for an empty line lets a word wider than width stand alone without an empty
        // line before it.
        if (!line.IsEmpty() && view.FontSize(line + word) > width) {
            line.TrimRight(' ');
            lines.push_back(line);
            line.Clear();
            // Only a blank is dropped at a break; another delimiter, such as a slash, opens the
            // next line.
            if (word == " ") continue;
        }
        line += word;
    }
    if (!line.IsEmpty()) lines.push_back(line);
    return lines;
}

// ---- times ---------------------------------------------------------------------------------

float zCView::RealFrameTime() {
    // Divides the motion factor out so that text times run in real time: a 10 ms frame at factor
    // 0.5 counts as 20 ms. A factor of zero would divide by zero, so the plain frame time is used
    // then.
    const float factor = ztimer.GetMotionFactor();
    return factor > 0 ? ztimer.GetFrameTimeF() / factor : ztimer.GetFrameTimeF();
}

// -1 asks for a time in proportion to the text's length; other values, including the -2 that
// PrintTimed treats as untimed, pass through.
float zCView::TimeOf(const zSTRING& text, float time) {
    return time == -1 ? float(text.Length()) * s_fViewTimePerChar : time;
}

// ---- text lines ----------------------------------------------------------------------------

void zCView::TrackLongest(const zSTRING& text) {
    // Length here is the number of characters, not the printed width, and the first of equally
    // long texts is kept.
    if (text.Length() > longestTextLength) {
        longestText = text;
        longestTextLength = text.Length();
    }
}

// A second text at the same x and y takes over the existing line, so printing there every frame
// does not pile up lines. The returned line belongs to textList and dies with DeleteTexts, on
// expiry or when it scrolls out, so callers must not keep it.
zCViewText* zCView::CreateText(int x, int y, const zSTRING& text, float time, const zCOLOR& color, int timed,
                               int colored) {
    for (zCList<zCViewText>* c = textList.next; c; c = c->next) {
        zCViewText* line = c->data;
        if (line->posX != x || line->posY != y) continue;
        line->text = text;
        line->timer = time;
        line->timed = timed;
        line->textColor = color;
        line->colored = colored;
        // Takes the line out of the scrolling set; Nextline marks it again right after the call if
        // it belongs to the window.
        line->inPrintWin = 0;
        line->textFont = font;
        return line;
    }
    TrackLongest(text);
    zCViewText* line = new zCViewText(x, y, text, time, color, timed, colored);
    line->textFont = font;
    textList.Insert(line);
    return line;
}

zCViewText* zCView::CreateText(int x, int y, const zSTRING& text) {
    for (zCList<zCViewText>* c = textList.next; c; c = c->next) {
        zCViewText* line = c->data;
        if (line->posX != x || line->posY != y) continue;
        // The line remembers the font current at this call, so a later SetFont does not change it.
        line->textFont = font;
        line->textColor = fontColor;
        line->colored = 0;
        line->text = text;
        return line;
    }
    TrackLongest(text);
    zCViewText* line = new zCViewText(x, y, text, 0, fontColor, 0, 1);
    line->textFont = font;
    textList.Insert(line);
    return line;
}

void zCView::DeleteTexts() {
    textList.DeleteListDatas();
}

// The list's head cell carries no line, so the walk starts behind it. The text returned is that of
// the last cell, or an empty string when there is none.
zSTRING zCView::GetFirstText() {
    const zCList<zCViewText>* c = textList.next;
    if (!c) return zSTRING();
    while (c->next)
        c = c->next;
    return c->data->text;
}

// ---- printing ------------------------------------------------------------------------------

void zCView::Print(int x, int y, const zSTRING& text) {
    if (!font) return;
    autoScrollTime = 0;
    // Ordinary views store the line for BlitText. The screen and viewport views draw it now, so it
    // has to be printed again each frame.
    if (this != screen && viewID != VIEW_VIEWPORT) {
        CreateText(x, y, text);
        return;
    }
    if (!zrenderer) return;
    // PrintChars may change the blend function and does not put it back, so it is saved and
    // restored here.
    const zTRnd_AlphaBlendFunc old = zrenderer->GetAlphaBlendFunc();
    zrenderer->SetAlphaBlendFunc(BlendsOrAdds(alphaFunc) ? alphaFunc : zRND_ALPHA_FUNC_BLEND);
    PrintChars(nax(x), nay(y), text);
    zrenderer->SetAlphaBlendFunc(old);
}

// Centres by halving what is left of the 8192 units: a text 2192 wide starts at 3000. A wider text
// than the view gets a negative start.
void zCView::PrintCX(int y, const zSTRING& text) {
    Print((8192 - FontSize(text)) / 2, y, text);
}

void zCView::PrintCY(int x, const zSTRING& text) {
    Print(x, (8192 - FontY()) / 2, text);
}

void zCView::PrintCXY(const zSTRING& text) {
    Print((8192 - FontSize(text)) / 2, (8192 - FontY()) / 2, text);
}

// A time of -2 stores an untimed line that stays until it is replaced or deleted. Without a color
// the line is marked uncolored, and BlitText then ignores the stored black.
void zCView::PrintTimed(int x, int y, const zSTRING& text, float time, zCOLOR* color) {
    CreateText(x, y, text, TimeOf(text, time), color ? *color : zCOLOR(0, 0, 0, 0), time != -2 ? 1 : 0,
               color ? 1 : 0);
}

void zCView::PrintTimedCX(int y, const zSTRING& text, float time, zCOLOR* color) {
    PrintTimed((8192 - FontSize(text)) / 2, y, text, time, color);
}

void zCView::PrintTimedCY(int x, const zSTRING& text, float time, zCOLOR* color) {
    PrintTimed(x, (8192 - FontY()) / 2, text, time, color);
}

void zCView::PrintTimedCXY(const zSTRING& text, float time, zCOLOR* color) {
    PrintTimed((8192 - FontSize(text)) / 2, (8192 - FontY()) / 2, text, time, color);
}

void zCView::PrintChars(int px, int py, const zSTRING& text) {
    if (!font || !zrenderer) return;
    zCRenderer& r = *zrenderer;
    const int oldBilerp = r.GetBilerpFilterEnabled();
    const int oldZWrite = r.GetZBufferWriteEnabled();
    const zTRnd_ZBufferCmp oldZCmp = r.GetZBufferCompare();
    r.SetBilerpFilterEnabled(1);
    r.SetZBufferWriteEnabled(0);
    // Text is laid over whatever is there: no depth test can hide it, and with depth writes off it
    // leaves nothing for later drawing to be tested against.
    r.SetZBufferCompare(zRND_ZBUFFER_CMP_ALWAYS);

    const int height = font->GetFontY();
    // The last pixel column inside the view: pixelX 100 and width 50 give 149.
    const int right = pixelX + pixelWidth - 1;
    const int left = pixelX;
    if (!BlendsOrAdds(r.GetAlphaBlendFunc())) r.SetAlphaBlendFunc(zRND_ALPHA_FUNC_BLEND);
    const int distance = font->GetLetterDistance();
    const int spaceAdvance = font->GetWidth(' ');
    const float depth = zCCamera::activeCam ? zCCamera::activeCam->GetNearClipZ() + 1.0f : 1.0f;
    zCTexture* texture = font->GetFontTexture();

    const char* p = text.ToChar();
    for (int i = 0; i < text.Length(); ++i) {
        // As a signed char, codes above 127 would be negative and be skipped as control characters
        // below.
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c == 32) {
            px += spaceAdvance;
            continue;
        }
        if (c < 32) continue;
        int w = 0;
        zVEC2 uv0, uv1;
        font->GetFontData(c, w, uv0, uv1);
        // A glyph that would stick out ends the whole text. With right at 149, a glyph 10 wide is
        // drawn at px 140 but not at 141; on the left side glyphs are skipped one by one while px
        // still advances.
        if (px + w - 1 > right) break;
        // A glyph-less character has nothing to draw; it still advances by the letter distance.
        if (px >= left && w > 0)
            r.DrawTile(texture, zVEC2(float(px), float(py)), zVEC2(float(px + w - 1), float(py + height - 1)),
                       depth, uv0, uv1, fontColor);
        px += w + distance;
    }
    r.SetBilerpFilterEnabled(oldBilerp);
    r.SetZBufferWriteEnabled(oldZWrite);
    r.SetZBufferCompare(oldZCmp);
}

// prev stays where it is after a removal, because its next cell is then one not yet looked at; it
// moves on only past lines that stay.
void zCView::CheckTimedText() {
    const float dt = RealFrameTime();
    for (zCList<zCViewText>* prev = &textList; prev->next;) {
        zCViewText* line = prev->next->data;
        if (line->timed) {
            line->timer -= dt;
            if (line->timer <= 0) {
                textList.Remove(line); // the cell behind prev: prev now links the following one
                delete line;
                continue;
            }
        }
        prev = prev->next;
    }
}

// Scrolling and timers run before the isOpen test, so lines also expire in a closed view.
void zCView::BlitText() {
    CheckAutoScroll();
    CheckTimedText();
    if (!isOpen) return;
    for (zCList<zCViewText>* c = textList.next; c; c = c->next) {
        zCViewText* line = c->data;
        // PrintChars reads the font and fontColor members, so each line's own values are put there
        // before it is drawn.
        font = line->textFont ? line->textFont : DefaultFont();
        if (line->colored) fontColor = line->textColor;
        PrintChars(nax(line->posX) + pixelX, nay(line->posY) + pixelY, line->text);
    }
}

// ---- print window --------------------------------------------------------------------------

void zCView::DefPrintwin(int x0, int y0, int x1, int y1) {
    printWinX0 = x0;
    printWinY0 = y0;
    printWinX1 = x1;
    printWinY1 = y1;
    // Takes every line of the view, including those placed by Print outside the window.
    DeleteTexts();
    cursorX = x0;
    cursorY = y0;
    longestText.Clear();
    longestTextLength = 0;
    // Tells Printwin that the clearing before its first output has been done.
    textsCleared |= 1;
}

void zCView::ClrPrintwin() {
    DeleteTexts();
    cursorX = printWinX0;
    cursorY = printWinY0;
    longestText.Clear();
    longestTextLength = 0;
    textsCleared |= 1;
}

// Unlike ClrPrintwin, leaves the cursor and the longest text as they are.
void zCView::InitPrintwin() {
    DeleteTexts();
    textsCleared |= 1;
}

// Sets cursorX for the line from the centring flag or the left edge, makes room if needed, stores
// the line and steps cursorY down. Callers check the font first, since a height of 0 would put all
// lines on one spot.
void zCView::Nextline(const zSTRING& text, float time, zCOLOR* color, int* yOffset) {
    if (HasFlag(zVIEWFLAG_CENTERED_LINES))
        cursorX = 4096 - FontSize(text) / 2;
    else
        cursorX = printWinX0;

    const int h = FontY();
    // With printWinY1 8192, h 300 and cursorY 8000 the line would end at 8300, so the window lines
    // move up by 300 and the cursor goes to 7700. Lines pushed above the top are freed; those
    // without the window mark keep their place.
    if (cursorY + h > printWinY1) {
        for (zCList<zCViewText>* prev = &textList; prev->next;) {
            zCViewText* line = prev->next->data;
            if (line->inPrintWin) {
                line->posY -= h;
                if (line->posY < printWinY0) {
                    textList.Remove(line);
                    delete line;
                    continue;
                }
            }
            prev = prev->next;
        }
        cursorY -= h;
    }
    // Only a positive time makes the line expire.
    const int timed = time > 0 ? 1 : 0;
    zCViewText* line = CreateText(cursorX, cursorY - (yOffset ? *yOffset : 0), text, timed ? time : 0,
                                  color ? *color : GFX_WHITE, timed, color ? 1 : 0);
    line->inPrintWin = 1;
    cursorY += h;
    autoScrollTime = 0;
}

void zCView::Printwin(const zSTRING& text) {
    // The two characters backslash and n break a line too.
    std::string s;
    const std::string_view in = text.View();
    for (std::size_t i = 0; i < in.size(); ++i) {
        // Done before the split, because the backslash is itself a delimiter and would be parted
        // from its n. The bounds test keeps a backslash at the very end as it is.
        if (in[i] == '\\' && i + 1 < in.size() && in[i + 1] == 'n') {
            s += '\n';
            ++i;
        } else {
            s += in[i];
        }
    }
    // The added line feed flushes the last words, so no unfinished line carries over to the next
    // call.
    s += '\n';
    // The first output into a view removes what stood there; later calls add to it.
    if (!(textsCleared & 1)) {
        DeleteTexts();
        textsCleared |= 1;
    }
    if (!font || FontY() <= 0) return;

    zSTRING line;
    for (zSTRING word : zViewSplitWords(zSTRING(s))) {
        if (word == "\t") word = " ";
        if (word == "\n") {
            line.TrimLeft(' ');
            Nextline(line, 0, nullptr, nullptr);
            line.Clear();
            continue;
        }
        const int w = FontSize(word);
        if (cursorX + w >= printWinX1) {
            // A blank that caused the break was added to the new line, so leading blanks are
            // trimmed when a line goes out.
            line.TrimLeft(' ');
            Nextline(line, 0, nullptr, nullptr);
            line.Clear();
        }
        line += word;
        cursorX += w;
    }
}

void zCView::SetAutoScroll(float milliseconds) {
    if (milliseconds > 0) {
        Setflags(zVIEWFLAG_AUTOSCROLL);
        autoScrollInterval = milliseconds;
        autoScrollTime = 0;
    } else {
        ClrFlags(zVIEWFLAG_AUTOSCROLL);
    }
}

// Print and Nextline set the clock back to zero, so the interval counts real time since the last
// output.
void zCView::CheckAutoScroll() {
    if (!HasFlag(zVIEWFLAG_AUTOSCROLL)) return;
    autoScrollTime += RealFrameTime();
    if (autoScrollTime >= autoScrollInterval) {
        Printwin("\n");
        autoScrollTime -= autoScrollInterval;
    }
}

void zCView::StdPrintwin(const zSTRING& text) {
    if (stdoutput) stdoutput->Printwin(text);
}

void zCView::PrintDebug(const zSTRING& text) {
    if (showDebug && stdoutput) stdoutput->Printwin(text);
}

// ---- fonts ---------------------------------------------------------------------------------

void zCView::SetFont(zCFont* f) {
    // The default is null while there is no font manager, which is why the printing and measuring
    // methods test font.
    font = f ? f : DefaultFont();
}

void zCView::SetFont(const zSTRING& name) {
    if (zfontman) font = zfontman->GetFont(zfontman->Load(name));
}

zSTRING zCView::GetFontName() const {
    return font ? font->GetFontName() : zSTRING();
}

// One unit less than the converted pixel height, and 0 without a font. Wrapping callers reject
// zero or less because they divide by it or step the cursor with it.
int zCView::FontY() {
    return font ? any(font->GetFontY()) - 1 : 0;
}

int zCView::FontSize(const zSTRING& text) {
    return font ? anx(font->GetFontX(text)) : 0;
}

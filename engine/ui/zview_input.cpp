// zCView word-wrapped messages with a title, and the modal line and number input.
#include <algorithm>
#include <climits>

#include "engine/ui/zFonts.h"
#include "engine/ui/zview.h"
#include "engine/ui/zview_words.h"

namespace {

// Keys read after Enter to drop what is still pending; a device that never runs dry must not
// hold the caller for ever.
constexpr int kMaxDrainedKeys = 256;

bool IsEnter(std::uint16_t key) {
    return key == zVIEW_KEY_RETURN || key == zVIEW_KEY_NUMPADENTER;
}

} // namespace

// Line feeds and full lines both go out through Nextline, and in between cursorX holds the running
// width of the unfinished line. The return value counts the lines handed out, at most maxLines;
// PrintMessageCXY uses it to measure a block.
int zCView::WrapMessage(const zSTRING& text, float time, zCOLOR* color, int maxLines, int margin,
                        int* yOffset, bool marginAfterWrap) {
    int lines = 0;
    zSTRING line;
    for (zSTRING word : zViewSplitWords(text)) {
        if (lines >= maxLines) break;
        if (word == "\t") word = " ";
        if (word == "\n") {
            line.TrimLeft(' ');
            Nextline(line, time, color, yOffset);
            ++lines;
            line.Clear();
            continue;
        }
        const int w = FontSize(word);
        // Reaching the edge exactly already wraps: with printWinX1 8000, margin 100, cursorX 7500
        // and a word 400 wide the sum is 8000, so the line goes out first and the word opens the
        // next one.
        if (cursorX + w + margin >= printWinX1) {
            line.TrimLeft(' ');
            Nextline(line, time, color, yOffset);
            ++lines;
            line.Clear();
            if (marginAfterWrap) cursorX = printWinX0 + margin;
        }
        line += word;
        cursorX += w;
    }
    // Words after the last line feed stay unwritten: messages end with one.
    return lines;
}

// The time reaches Nextline unchanged, so zero or less leaves the lines untimed; -1 is not turned
// into a reading time as PrintTimed does.
void zCView::PrintMessage(const zSTRING& title, const zSTRING& text, float time, zCOLOR& color) {
    const int h = FontY();
    if (!font || h <= 0) return;
    const int maxLines = (printWinY1 - printWinY0) / h;
    zCOLOR white = GFX_WHITE;
    if (!title.IsEmpty()) Nextline(title, time, &white, nullptr);
    WrapMessage(text, time, &color, maxLines, 0, nullptr, false);
}

void zCView::PrintMessageCXY(const zSTRING& title, const zSTRING& text, float time, zCOLOR& color) {
    const int h = FontY();
    if (!font || h <= 0) return;
    const int m = (printWinY1 - printWinY0) / h;
    const int margin = anx(20);

    // A counting pass, written and thrown away, measures the block.
    ClrPrintwin();
    int n = WrapMessage(text, time, &color, m, margin, nullptr, true);
    if (!title.IsEmpty()) ++n;
    // Nextline subtracts this offset, so a negative value moves the block down: 3 lines in a
    // window of 9 with h 200 give -600 - 100 = -700, and each line lands 700 lower.
    int yOffset = int(float(n - m) * 0.5f * float(h) - 0.5f * float(h));
    ClrPrintwin();

    zCOLOR white = GFX_WHITE;
    if (!title.IsEmpty()) Nextline(title, time, &white, &yOffset);
    // Must follow the title, because Nextline puts cursorX back to the start of a line.
    cursorX = printWinX0 + margin;
    WrapMessage(text, time, &color, m, margin, &yOffset, true);
}

void zCView::PrintCentred(const zSTRING& line) {
    Print((8192 - FontSize(line)) / 2, (8192 - FontY()) / 2, line);
}

zSTRING zCView::Input(int maxLength) {
    zSTRING start;
    return Input(maxLength, start);
}

// Runs its own frame loop until Enter and returns the edited text; without a getKey hook it
// returns the start text at once. maxLength only stops additions, so a longer start text stays and
// can be shortened.
zSTRING zCView::EditCentredLine(zSTRING s, int maxLength, bool idle, bool digitsOnly) {
    int count = s.Length();
    PrintCentred(s + "|");
    const zTViewInputHooks& io = s_inputHooks;
    while (io.getKey) {
        if (io.pump) io.pump();
        if (idle && io.idle) io.idle(10);
        DrawItems();
        if (io.present) io.present();
        const std::uint16_t key = io.getKey();
        if (key == 0 || (key & 0x8000)) continue;
        if (IsEnter(key)) break;
        if (key == zVIEW_KEY_BACKSPACE) {
            if (count > 0) {
                s.Delete(unsigned(s.Length() - 1), 1);
                --count;
            }
        } else {
            const unsigned char c = io.getChar ? io.getChar() : 0;
            // A missing getChar hook yields 0, which both tests refuse.
            const bool taken = digitsOnly ? (c >= '0' && c <= '9') : c >= 32;
            if (taken && count < maxLength) {
                s += static_cast<char>(c);
                ++count;
            }
        }
        // The centred position shifts with the text's width, and CreateText replaces a line only
        // at the same position, so without clearing the old text would stay beside the new one.
        ClrPrintwin();
        PrintCentred(s + "|");
    }
    ClrPrintwin();
    PrintCentred(s);
    return s;
}

zSTRING zCView::Input(int maxLength, zSTRING& startText) {
    return EditCentredLine(startText, maxLength, true, false);
}

// Edits the caller's text in place as well as returning it, and sets no length limit. Characters
// below 32 other than 8 and 13 are ignored.
zSTRING zCView::Input(int x, int y, int /*unused*/, zSTRING& text) {
    int count = text.Length();
    const zTViewInputHooks& io = s_inputHooks;
    while (io.getChar) {
        if (io.pump) io.pump();
        if (io.idle) io.idle(10);
        ClrPrintwin();
        Print(x, y, text + "|");
        if (screen) screen->DrawItems();
        if (io.present) io.present();
        const unsigned char c = io.getChar();
        if (c == 13) break;
        if (c == 8) {
            if (count > 0) {
                text.Delete(unsigned(text.Length() - 1), 1);
                --count;
            }
        } else if (c >= 32) {
            text += static_cast<char>(c);
            ++count;
        }
    }
    // The Enter key must not reach the next receiver.
    for (int i = 0; io.getKey && i < kMaxDrainedKeys && io.getKey() != 0; ++i) {
    }
    return zSTRING(text);
}

int zCView::InputNumber(int value, int maxDigits) {
    // The digits are the one thing a number takes.
    const zSTRING s = EditCentredLine(zSTRING(value), maxDigits, false, true);

    // Decimal up to the first character that is not a digit, held inside the int range.
    const char* p = s.ToChar();
    const bool negative = *p == '-';
    if (negative) ++p;
    // The cap is one above INT_MAX so that -2147483648 survives the negation, while the same
    // digits without a sign are clamped to 2147483647. With no digits left the result is 0.
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        v = std::min<long long>(v * 10 + (*p - '0'), (long long)INT_MAX + 1);
    if (negative) v = -v;
    return int(std::max<long long>(INT_MIN, std::min<long long>(v, INT_MAX)));
}

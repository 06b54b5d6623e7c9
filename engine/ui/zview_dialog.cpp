// zCView opening and closing (the four states and the zoom effect) and the dialog boxes.
#include <algorithm>

#include "engine/base/zError.h"
#include "engine/ui/zFonts.h"
#include "engine/ui/zview.h"

namespace {

// Keeps a computed extent from being 0 or negative: an empty text that measures 0 still gives a
// box of 1 unit.
int AtLeast1(int v) {
    return v > 0 ? v : 1;
}

// The width of a text in units of the screen, measured with the screen's font (0 without).
int ScreenTextWidth(const zSTRING& text) {
    if (!screen || !screen->font) return 0;
    return screen->anx(screen->font->GetFontX(text));
}

} // namespace

// Leaves the view in the closing state, not closed at once. Open can follow directly, because it
// tests the progress values and Close has just left closeProgress at 0 for a settled view.
void zCView::Create(const zSTRING& textureName, zEViewFX openEffect, zEViewFX closeEffect, float autoScroll,
                    int fitText) {
    openFX = openEffect;
    closeFX = closeEffect;
    fitToText = fitText;
    if (!textureName.IsEmpty()) InsertBack(textureName);
    // -2 means that the scroll setting stays as it is.
    if (autoScroll != -2) SetAutoScroll(autoScroll);
    Close();
    alphaFunc = zRND_ALPHA_FUNC_BLEND;
}

void zCView::Close() {
    longestText.Clear();
    longestTextLength = 0;
    if (closeProgress > 0) return;
    // Closing takes over at the size the opening had reached: openProgress 0.25 gives
    // closeProgress 0.75, which the closing zoom draws at scale 1 - 0.75 = 0.25. A settled view
    // starts at 0, full size.
    closeProgress = isOpening ? 1 - openProgress : 0;
    openProgress = 0;
    isOpen = isOpening = isClosed = 0;
    isClosing = 1;
}

void zCView::Open() {
    longestText.Clear();
    longestTextLength = 0;
    // A running effect is left to finish, so the request is dropped; ForceOpen restarts it
    // instead.
    if (openProgress > 0 || closeProgress > 0) return;
    OpenNow();
}

void zCView::ForceOpen() {
    if (isClosing) zerr.Warning("U: VIE: Window was still closing while trying to open ...");
    longestText.Clear();
    longestTextLength = 0;
    OpenNow();
}

// A settled view, open or closed, is left alone. closeTimeout is not touched, so a timed box still
// closes later.
void zCView::OpenAtOnce() {
    if (!isOpening && !isClosing) return;
    openProgress = closeProgress = 0;
    isOpening = isClosing = isClosed = 0;
    isOpen = 1;
    if (screen && !screen->children.IsInList(this)) screen->InsertItem(this, 0);
}

// The print window is cleared here, so callers must add their texts after opening. closeTimeout
// keeps its old value; the dialog methods set it themselves.
void zCView::OpenNow() {
    printWinX0 = printWinY0 = 50;
    printWinX1 = printWinY1 = 8142;
    cursorX = cursorY = 50;
    openProgress = closeProgress = 0;
    isOpen = isClosing = isClosed = 0;
    isOpening = 1;
    ClrPrintwin();
    if (screen) screen->InsertItem(this, 0);
}

// Time passes only while the view is blitted. A timeout of 0 or less never closes the view, and
// one that runs out starts the closing step in this same call.
void zCView::ApplyOpenClose(zVEC2& p0, zVEC2& p1) {
    if (closeTimeout > 0) {
        closeTimeout -= RealFrameTime();
        if (closeTimeout <= 0) {
            closeTimeout = 0;
            Close();
        }
    }
    if (!isOpening && !isClosing) return;
    // Taken anew on each blit, so the zoom follows a view that is moved or resized during the
    // effect.
    fullRect0 = p0;
    fullRect1 = p1;
    // Only the zoom steps compute a rectangle; every other effect draws the view's own.
    const bool zoom = (isOpening ? openFX : closeFX) == VIEW_FX_ZOOM;
    if (!zoom) {
        zoomRect0 = fullRect0;
        zoomRect1 = fullRect1;
    }
    if (isOpening)
        UpdateOpen();
    else
        UpdateClose();
    p0 = zoomRect0;
    p1 = zoomRect1;
}

void zCView::UpdateOpen() {
    // Progress is tested before it is advanced, so the state changes on the blit after the one
    // that reached 1.
    if (openProgress >= 1) {
        openProgress = 0;
        isOpening = isClosing = isClosed = 0;
        isOpen = 1;
    } else if (openFX == VIEW_FX_ZOOM) {
        UpdateOpenZoom();
    } else {
        openProgress = 2; // the next blit ends the opening
    }
}

void zCView::UpdateClose() {
    if (closeProgress >= 1) {
        closeProgress = 0;
        isOpen = isOpening = isClosing = 0;
        isClosed = 1;
        // When the view was not in the screen's child list, a parent pointer still naming the
        // screen is cleared here.
        if (screen && !screen->Unlink(this) && parent == screen) parent = nullptr;
    } else if (closeFX == VIEW_FX_ZOOM) {
        UpdateCloseZoom();
    } else {
        closeProgress = 2;
    }
}

namespace {
// The rectangle at scale t around the centre of the full one; then progress grows by the step,
// landing exactly on 1 when it would pass it.
void ZoomStep(const zVEC2& f0, const zVEC2& f1, float t, zVEC2& z0, zVEC2& z1, float& progress, float step) {
    const zVEC2 c((f0.x + f1.x) * 0.5f, (f0.y + f1.y) * 0.5f);
    const zVEC2 e(c.x - f0.x, c.y - f0.y);
    z0 = zVEC2(c.x - e.x * t, c.y - e.y * t);
    z1 = zVEC2(c.x + e.x * t, c.y + e.y * t);
    const float before = progress;
    progress += step;
    if (before < 1 && progress > 1) progress = 1;
}
} // namespace

void zCView::UpdateOpenZoom() {
    ZoomStep(fullRect0, fullRect1, openProgress, zoomRect0, zoomRect1, openProgress,
             RealFrameTime() * openSpeed);
}

void zCView::UpdateCloseZoom() {
    // Progress still counts up while the scale runs down from 1 to 0.
    ZoomStep(fullRect0, fullRect1, 1 - closeProgress, zoomRect0, zoomRect1, closeProgress,
             RealFrameTime() * closeSpeed);
}

// ---- dialog boxes --------------------------------------------------------------------------

void zCView::Dialog(int x, int y, const zSTRING& text, float time, zCOLOR* color) {
    ForceOpen();
    const float t = TimeOf(text, time);
    closeTimeout = t;
    // With -2 the line is untimed. Without a colour the zero colour is only a filler, as colored
    // is 0.
    CreateText(x, y, text, t, color ? *color : zCOLOR(0, 0, 0, 0), time != -2 ? 1 : 0, color ? 1 : 0);
}

void zCView::DialogCY(int x, const zSTRING& text, float time, zCOLOR* color) {
    // Half the height left over goes above the line: a FontY of 400 gives y = 3896.
    Dialog(x, (8192 - FontY()) / 2, text, time, color);
}

void zCView::DialogCX(int y, const zSTRING& text, float time, zCOLOR* color) {
    ForceOpen();
    closeTimeout = TimeOf(text, time);
    PrintTimedCX(y, text, time, color);
}

void zCView::DialogCXY(const zSTRING& text, float time, zCOLOR* color) {
    ForceOpen();
    closeTimeout = TimeOf(text, time);
    PrintTimedCXY(text, time, color);
}

void zCView::DialogMessage(const zSTRING& title, const zSTRING& text, float time, zCOLOR& color) {
    ForceOpen();
    closeTimeout = TimeOf(text, time);
    if (fitToText) {
        if (longestText.Length() < text.Length()) {
            longestText = text;
            longestTextLength = std::min(text.Length(), 40);
        }
        // The cap applies to the text alone; the four spaces of padding come on top of it.
        const int c = std::min(ScreenTextWidth(longestText), 6144);
        const int d = FontSize("    ");
        // The fields are written directly, so the pixel size, the pixel position and the children
        // have to be recalculated afterwards.
        virtualWidth = AtLeast1(c + d);
        virtualHeight = AtLeast1(virtualHeight);
        CalcPixelSize();
        virtualX = (8192 - c) / 2;
        CalcPixelPos();
        RecalcChildsPos();
    }
    // The caller's time governs the box through closeTimeout; the lines are passed -1 instead.
    PrintMessage(title, text, -1, color);
}

void zCView::DialogMessageCXY(const zSTRING& title, const zSTRING& text, float time, zCOLOR& color) {
    ForceOpen();
    closeTimeout = TimeOf(text, time);
    if (fitToText) {
        if (longestText.Length() < text.Length()) {
            longestText = text;
            longestTextLength = std::min(text.Length(), 40);
        }
        // Here the padding counts towards the cap, and the same width centres the box: 3000 + 200
        // gives b = 3200 and x = 2496.
        const int b = std::min(ScreenTextWidth(longestText) + FontSize("    "), 6144);
        virtualWidth = AtLeast1(b);
        virtualHeight = AtLeast1(virtualHeight);
        CalcPixelSize();
        virtualX = (8192 - b) / 2;
        CalcPixelPos();
        RecalcChildsPos();
    }
    PrintMessageCXY(title, text, -1, color);
}

void zCView::DialogSelection(const zSTRING& text1, const zSTRING& text2, zCOLOR& color1, zCOLOR& color2,
                             float time) {
    // With -1 the longer text decides: lengths 12 and 30 give 30 times s_fViewTimePerChar.
    const float timeout =
        time == -1 ? float(std::max(text1.Length(), text2.Length())) * s_fViewTimePerChar : time;
    // Unlike ForceOpen, this leaves an open box and a running effect as they are, so a selection
    // can be printed again without restarting the zoom.
    auto openBox = [this] {
        if (isOpen) return;
        longestText.Clear();
        longestTextLength = 0;
        if (openProgress > 0 || closeProgress > 0) return;
        openProgress = closeProgress = 0;
        isOpen = isClosing = isClosed = 0;
        isOpening = 1;
        DefPrintwin(50, 50, 8142, 8142);
        if (screen) screen->InsertItem(this, 0);
    };
    if (fitToText) {
        closeTimeout = timeout;
        // While the box stays open longestText is kept between calls, so a shorter selection does
        // not narrow it.
        for (const zSTRING* t : {&text1, &text2})
            if (t->Length() > longestText.Length()) {
                longestText = *t;
                longestTextLength = t->Length();
            }
        const int w = ScreenTextWidth(longestText + "    ");
        virtualWidth = AtLeast1(std::min(w, 7168));
        virtualHeight = AtLeast1(virtualHeight);
        CalcPixelSize();
        virtualX = (8192 - w) / 2;
        CalcPixelPos();
        RecalcChildsPos();
        // Opening comes after the sizing because it clears longestText, which the width was
        // measured from.
        openBox();
    } else {
        openBox();
        closeTimeout = timeout;
    }
    PrintSelection(text1, text2, color1, color2);
}

void zCView::PrintSelection(const zSTRING& text1, const zSTRING& text2, zCOLOR& color1, zCOLOR& color2) {
    // Clearing first lets repeated calls replace the two lines instead of piling them up; with -2
    // they never expire by themselves.
    ClrPrintwin();
    // The pair meets at the middle of the view: a FontY of 300 puts the lines at 3796 and 4096.
    PrintTimedCX(4096 - FontY(), text1, -2, &color1);
    PrintTimedCX(4096, text2, -2, &color2);
}

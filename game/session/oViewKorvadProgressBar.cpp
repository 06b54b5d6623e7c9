/*
 * Draws loading progress as a textured bar inside a frame, resizing the inner view on each change
 * of the percentage.
 */
#include "game/session/oViewKorvadProgressBar.h"

const zSTRING oCViewKorvadProgressBar::TextureFrame("PROGRESS.TGA");
const zSTRING oCViewKorvadProgressBar::TextureBar("PROGRESS_BAR.TGA");

void oCViewKorvadProgressBar::Init() {
    zCViewProgressBar::Init();
    InsertBack(TextureFrame);
    SetAlphaBlendFunc(zRND_ALPHA_FUNC_BLEND);
    SetTransparency(255);
}

void oCViewKorvadProgressBar::HandleChange() {
    // Scales the percentage to virtual units: 50 gives 0.5 * 5792 = 2896, cut to a whole number.
    const int width = static_cast<int>(double(Percent) * 0.01 * double(BarFullWidth));
    if (!ViewBar) {
        ViewBar = new zCView(0, 0, 1000, 1000, VIEW_ITEM);
        InsertItem(ViewBar);
        ViewBar->InsertBack(TextureBar);
        ViewBar->SetPos(BarOffset, BarOffset);
    }
    ViewBar->SetSize(width, BarFullWidth);
    ViewBar->ClrPrintwin();
    Draw();
}

#include "engine/ui/zViewProgressBar.h"

#include "engine/base/zError.h"
#include "engine/render/zRenderer.h"

#include <algorithm>
#include <utility>

zCViewProgressBar::zCViewProgressBar(int x1, int y1, int x2, int y2, zTviewID id)
    : zCView(x1, y1, x2, y2, id) {}

zCViewProgressBar::~zCViewProgressBar() {
    while (zTProgressRange* r = ListRanges.Get(0)) {
        ListRanges.Remove(r);
        delete r;
    }
    delete ViewBar;
    ViewBar = nullptr;
}

void zCViewProgressBar::Init() {
    // The inner view is ours: dropping the pointer would leave it drawn and leaked.
    delete ViewBar;
    ViewBar = nullptr;
    MinStep = 1;
    Percent = 0;
    Text.Clear();
}

void zCViewProgressBar::SetRange(int min, int max) {
    auto* r = new zTProgressRange;
    r->Depth = ListRanges.GetNumInList();
    if (const zTProgressRange* t = ListRanges.Get(0)) {
        r->Min = CalcPercentOf(float(min), t->Min, t->Max);
        r->Max = CalcPercentOf(float(max), t->Min, t->Max);
    } else {
        r->Min = float(min);
        r->Max = float(max);
    }
    ListRanges.Insert(r);
}

void zCViewProgressBar::ResetRange() {
    if (zTProgressRange* r = ListRanges.Get(0)) {
        ListRanges.Remove(r);
        delete r;
    }
}

void zCViewProgressBar::SetPercent(int percent, const zSTRING& text) {
    percent = std::clamp(percent, 0, 100);
    float p = float(percent);
    if (const zTProgressRange* t = ListRanges.Get(0)) p = CalcPercentOf(float(percent), t->Min, t->Max);
    // the end always shows: a last step smaller than MinStep would leave the bar short of full
    if (Percent != 0 && Percent != 100 && p < 100 && p - float(Percent) < float(MinStep)) return;
    Percent = std::clamp(static_cast<int>(p), 0, 100);
    zSTRING msg("B: ---------- ");
    msg += zSTRING(Percent);
    msg += "% ----------";
    zerr.Report(zERR_TYPE_INFO, 0, msg, 3);
    if (!text.IsEmpty()) Text = text;
    HandleChange();
}

void zCViewProgressBar::HandleChange() {
    ClrPrintwin();
    zSTRING s(Percent);
    s += "%";
    Print(0, 0, s);
    Draw();
}

void zCViewProgressBar::Draw() {
    if (!zrenderer) return;
    zrenderer->BeginFrame();
    if (screen) screen->Render();
    zrenderer->EndFrame();
    zrenderer->Vid_Blit(0, nullptr, nullptr);
}

// ---- status bar --------------------------------------------------------------------------------

void zCViewStatusBar::Init() {
    MinLow = 0;
    MaxHigh = 100;
    Low = 0;
    High = 100;
    PreviewValue = 0;
    CurrentValue = 50;
}

void zCViewStatusBar::SetMaxRange(float low, float high) {
    low = std::max(low, 0.0f);
    high = std::max(high, 0.0f);
    if (low > high) std::swap(low, high);
    MinLow = low;
    MaxHigh = high;
    if (High > high) High = high;
    if (Low < low) Low = low;
}

void zCViewStatusBar::SetRange(float low, float high) {
    low = std::max(low, 0.0f);
    high = std::max(high, 0.0f);
    if (low > high) std::swap(low, high);
    if (low < MinLow) low = MinLow;
    if (high > MaxHigh) high = MaxHigh;
    Low = low;
    High = high;
}

void zCViewStatusBar::SetPreview(float value) {
    PreviewValue = std::clamp(value, MinLow, MaxHigh);
}

void zCViewStatusBar::SetValue(float value) {
    CurrentValue = std::clamp(value, MinLow, MaxHigh);
}

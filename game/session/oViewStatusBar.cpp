/*
 * Shows a value as two nested views: the range bar takes its share of the maximum range, and the
 * value bar fills part of the range bar. Changes run downwards, from SetMaxRange through SetRange
 * to SetValue, so each outer change resizes what lies inside it.
 */
#include "game/session/oViewStatusBar.h"

#include "engine/base/zError.h"

int oCViewStatusBar::hBorder = 350;
int oCViewStatusBar::vBorder = 1100;
int oCViewStatusBar::barWidth = 0;
int oCViewStatusBar::barHeight = 0;

oCViewStatusBar::~oCViewStatusBar() {
    // The value bar goes before the range bar, whose child it is.
    delete value_bar;
    value_bar = nullptr;
    delete range_bar;
    range_bar = nullptr;
}

void oCViewStatusBar::Init(int x, int y, float s) {
    scale = s;
    hBorder = 350;
    vBorder = 1100;
    barWidth = screen ? screen->anx(180) : 0;
    barHeight = screen ? screen->any(20) : 0;
    SetPos(x, y);
    SetSize(barWidth, barHeight);
    zCViewStatusBar::Init();
    // The null tests let Init run again without creating second bars.
    if (!range_bar) {
        range_bar = new zCView(0, 0, 4000, 4000, VIEW_ITEM);
        InsertItem(range_bar);
    }
    if (!value_bar) {
        value_bar = new zCView(0, 0, 2000, 2000, VIEW_ITEM);
        range_bar->InsertItem(value_bar);
    }
    SetMaxRange(0, 100);
    SetRange(0, 50);
    SetValue(25);
}

void oCViewStatusBar::SetTextures(const zSTRING& back, const zSTRING& range, const zSTRING& value,
                                  const zSTRING& /*preview*/) {
    texView = back;
    texRange = range;
    texValue = value;
    InsertBack(texView);
    SetTransparency(255);
    SetAlphaBlendFunc(zRND_ALPHA_FUNC_BLEND);
    if (range_bar) range_bar->InsertBack(texRange);
    if (value_bar) value_bar->InsertBack(texValue);
}

void oCViewStatusBar::SetMaxRange(float low, float high) {
    // An empty or reversed range is only reported, then still passed on.
    if (high - low <= 0) zerr.Warning("B: SB: Wrong maximum range for statusbar");
    zCViewStatusBar::SetMaxRange(low, high);
    SetRange(Low, High);
}

void oCViewStatusBar::SetRange(float low, float high) {
    zCViewStatusBar::SetRange(low, high);
    int width = 0;
    if (high - low > 0) {
        const float full = MaxHigh - MinLow;
        // With the initial ranges, 50 / 100 * (8192 - 700) gives a width of 3746.
        width = full > 0 ? static_cast<int>((High - Low) / full * float(8192 - 2 * hBorder)) : 0;
    }
    if (range_bar) {
        range_bar->SetPos(hBorder, vBorder);
        range_bar->SetSize(width, 8192 - 2 * vBorder);
    }
    SetPreview(PreviewValue);
    // The value bar's width depends on the range, so it is computed again.
    SetValue(CurrentValue);
}

void oCViewStatusBar::SetPreview(float value) {
    zCViewStatusBar::SetPreview(value);
}

void oCViewStatusBar::SetValue(float value) {
    zCViewStatusBar::SetValue(value);
    const float range = High - Low;
    // Uses the value stored by the base. After Init, 25 / 50 * 8192 gives 4096, half the range
    // bar; an empty range gives 0 and avoids the division.
    const int width = range > 0 ? static_cast<int>(CurrentValue / range * 8192.0f) : 0;
    if (value_bar) {
        value_bar->SetPos(0, 0);
        value_bar->SetSize(width, 8192);
    }
}

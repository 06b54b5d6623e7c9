#pragma once
// oCViewStatusBar: a head-up bar (hit points, mana, breath): a background view holding a range
// view (how much of the maximal range is reachable) holding a value view (how much is filled).
// Main thread only.
#include "engine/ui/zViewProgressBar.h"

class oCViewStatusBar : public zCViewStatusBar {
public:
    oCViewStatusBar() = default;
    oCViewStatusBar(int x, int y, int width, int height, zTviewID id = VIEW_ITEM)
        : zCViewStatusBar(x, y, width, height, id) {}
    // Deletes the value view and the range view.
    ~oCViewStatusBar() override;

    // Places and sizes the bar (x, y in virtual units of the screen), makes the inner views on
    // the first call, and shows 0..100 with the range 0..50 and the value 25. Call again after a
    // change of resolution.
    void Init(int x, int y, float scale);
    // Background, range and value textures; the preview name is not used.
    void SetTextures(const zSTRING& back, const zSTRING& range, const zSTRING& value, const zSTRING& preview);

    void SetMaxRange(float low, float high) override;
    void SetRange(float low, float high) override;
    void SetPreview(float value) override;
    void SetValue(float value) override;

    zCView* GetRangeView() const { return range_bar; }
    zCView* GetValueView() const { return value_bar; }

    float scale = 1.0f;
    zCView* range_bar = nullptr; // owned
    zCView* value_bar = nullptr; // owned, a child of range_bar
    zSTRING texView, texRange, texValue;

    // Layout shared by all status bars (set by every Init): borders in virtual units of the bar,
    // the bar's size in virtual units of the screen (180 x 20 pixels).
    static int hBorder, vBorder;
    static int barWidth, barHeight;
};

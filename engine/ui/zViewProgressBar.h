#pragma once
// zCViewProgressBar: the numbers of a progress bar for long operations (nested sub-ranges, a least
// step); every accepted step draws and presents a whole frame, as the main loop is not running.
// zCViewStatusBar: a value and a preview inside a current range inside a maximal range.
// Subclasses add the graphics. Main thread only.
#include "engine/base/zContainer.h"
#include "engine/ui/zview.h"

struct zTProgressRange {
    int Depth = 0; // ranges on the stack when it was pushed
    float Min = 0; // percent of the whole operation
    float Max = 100;
};

class zCViewProgressBar : public zCView {
public:
    zCViewProgressBar(int x1, int y1, int x2, int y2, zTviewID id = VIEW_ITEM);
    // Frees the ranges and deletes the inner bar view.
    ~zCViewProgressBar() override;

    // Deletes the owned inner view; least step 1, percent 0, no text. The ranges stay.
    virtual void Init();
    // Pushes a sub-range (percent of the innermost range, or absolute without one).
    virtual void SetRange(int min, int max);
    // Pops the innermost range; nothing without one.
    virtual void ResetRange();
    // percent of the innermost range (clamped to 0..100); redraws when it grew by MinStep.
    virtual void SetPercent(int percent, const zSTRING& text = zSTRING());
    int GetPercent() const { return Percent; }
    int GetNumRanges() const { return ListRanges.GetNumInList(); }

    zCView* ViewBar = nullptr; // owned
    int MinStep = 1;
    int Percent = 0;
    zSTRING Text;
    zCList<zTProgressRange> ListRanges; // innermost first, owned

protected:
    // Prints "<percent>%" into the bar's window, then Draw().
    virtual void HandleChange();
    // Renders the screen view and presents the frame.
    virtual void Draw();

private:
    static float CalcPercentOf(float percent, float min, float max) {
        return min + (max - min) * percent * 0.01f;
    }
};

class zCViewStatusBar : public zCView {
public:
    zCViewStatusBar() = default;
    zCViewStatusBar(int x1, int y1, int x2, int y2, zTviewID id = VIEW_ITEM) : zCView(x1, y1, x2, y2, id) {}

    // The six numbers back to their defaults.
    void Init();
    virtual void SetMaxRange(float low, float high);
    virtual void SetRange(float low, float high);
    virtual void SetPreview(float value);
    virtual void SetValue(float value);

    float MinLow = 0;
    float MaxHigh = 100;
    float Low = 0;
    float High = 100;
    float PreviewValue = 0;
    float CurrentValue = 50;
};

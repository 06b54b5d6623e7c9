#pragma once
// oCViewKorvadProgressBar: the loading-screen bar: a textured frame holding a textured inner bar
// whose width follows the percentage. Main thread only.
#include "engine/ui/zViewProgressBar.h"

class oCViewKorvadProgressBar : public zCViewProgressBar {
public:
    using zCViewProgressBar::zCViewProgressBar;

    // The base's Init, then the frame texture, blended, opaque.
    void Init() override;

    static const zSTRING TextureFrame; // "PROGRESS.TGA"
    static const zSTRING TextureBar;   // "PROGRESS_BAR.TGA"

    // Virtual width of the inner bar at full progress, and its place in the frame.
    static constexpr int BarFullWidth = 5792;
    static constexpr int BarOffset = 1200;

protected:
    // Sizes the inner bar (made on first use) to the percentage, then draws and presents.
    void HandleChange() override;
};

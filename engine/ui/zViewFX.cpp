/*
 * Steps a view through opening and closing once per drawn frame. A nonzero TimeOpen or TimeClose
 * means that effect is running, and starting one sets the other to zero. Blit advances the effect
 * first, which changes the alpha and the corner offsets, and then lets the base class draw with
 * them. IsOpen and IsClosed keep the starting state until the effect ends, so an opening view
 * still counts as closed.
 */
#include "engine/ui/zViewFX.h"

#include "engine/base/zTimer.h"

#include <cmath>

zCLASS_DEFINITION(zCViewFX, zCViewDraw, 0, 0);

float zCViewFX::RealFrameTime() {
    const float factor = ztimer.GetMotionFactor();
    // Undoes slow motion: 10 ms at a factor of 0.5 are 20 real ms. The test keeps a factor of 0
    // out of the division.
    return factor > 0 ? ztimer.GetFrameTimeF() / factor : ztimer.GetFrameTimeF();
}

void zCViewFX::Init(zCViewObject* parent, int open, std::uint32_t modeOpen, std::uint32_t modeClose,
                    float durationOpen, float durationClose, const zSTRING& texture) {
    if (parent) parent->AddChild(this);
    TimeOpen = TimeClose = 0;
    IsOpen = open ? 1 : 0;
    IsClosed = open ? 0 : 1;
    ModeOpen = modeOpen;
    ModeClose = modeClose;
    DurationOpen = durationOpen;
    DurationClose = durationClose;
    if (!texture.IsEmpty()) SetTexture(texture);
}

void zCViewFX::Open() {
    IsOpen = 0;
    IsClosed = 1;
    TimeClose = 0;
    TimeOpen = RealFrameTime();
}

void zCViewFX::OpenImmediately() {
    IsOpen = 1;
    IsClosed = 0;
    TimeOpen = TimeClose = 0;
}

void zCViewFX::OpenSafe() {
    if (TimeClose != 0) {
        // Reverse from where the closing stood, so the view does not jump back to invisible.
        const float f = DurationClose > 0 ? TimeClose / DurationClose : 1.0f;
        // A closing at 125 of 500 ms is 25% done, so an opening of 500 ms resumes at 375 ms, where
        // the view is equally visible.
        float start = (1.0f - f) * DurationOpen;
        if (start <= 0) start = RealFrameTime();
        if (start <= 0) start = 1e-3f; // a zero time would mean "no opening"
        IsOpen = 0;
        IsClosed = 1;
        TimeClose = 0;
        TimeOpen = start;
        return;
    }
    if (TimeOpen != 0) return; // opening
    if (IsOpen == 1) return;   // open (a choice view may have set its closed flag while shown)
    Open();
}

void zCViewFX::Close() {
    // IsClosed is also set while opening, so Close does nothing then; CloseSafe covers that case.
    if (IsClosed != 0 || TimeClose != 0) return;
    IsClosed = 0;
    IsOpen = 1;
    TimeOpen = 0;
    TimeClose = RealFrameTime();
}

void zCViewFX::CloseImmediately() {
    IsOpen = 0;
    IsClosed = 1;
    TimeOpen = TimeClose = 0;
}

void zCViewFX::CloseSafe() {
    if (TimeOpen != 0) {
        CloseImmediately();
        return;
    }
    if (TimeClose != 0) return;
    if (IsOpen == 1 && IsClosed == 0) Close();
}

void zCViewFX::ApplyOpenFade() {
    const float f = TimeOpen / DurationOpen;
    TextureAlphaBlendFunc = zRND_ALPHA_FUNC_BLEND;
    TextureAlpha = static_cast<int>(std::lround(float(TextureAlpha) * f));
}

void zCViewFX::ApplyOpenZoom() {
    const float f = TimeOpen / DurationOpen;
    // Half of the missing size goes to each side: for 200 x 100 at 25% the corners move in by 75
    // and 37.5, leaving 50 x 25 around the centre.
    const zVEC2 v = zVEC2(float(PixelSize.X), float(PixelSize.Y)) * (1.0f - f) * 0.5f;
    PositionOpenClose[0] += v;
    PositionOpenClose[1] -= v;
}

void zCViewFX::ApplyCloseFade() {
    const float f = TimeClose / DurationClose;
    TextureAlphaBlendFunc = zRND_ALPHA_FUNC_BLEND;
    TextureAlpha = static_cast<int>(std::lround((1.0f - f) * float(TextureAlpha)));
}

void zCViewFX::ApplyCloseZoom() {
    const float f = TimeClose / DurationClose;
    const zVEC2 v = zVEC2(float(PixelSize.X) * f, float(PixelSize.Y) * f) * 0.5f;
    PositionOpenClose[0] += v;
    PositionOpenClose[1] -= v;
}

void zCViewFX::ApplyOpenFX() {
    // Also ends an effect of zero duration before the fade and zoom divide by it.
    if (TimeOpen >= DurationOpen) {
        OpenImmediately();
        return;
    }
    if (ModeOpen & VIEW_FX_FADE) ApplyOpenFade();
    if (ModeOpen & VIEW_FX_ZOOM) ApplyOpenZoom();
    TimeOpen += RealFrameTime();
}

void zCViewFX::ApplyCloseFX() {
    if (TimeClose >= DurationClose) {
        // IsOpen and both times are zero after this, so Blit skips drawing in this same frame.
        CloseImmediately();
        return;
    }
    if (ModeClose & VIEW_FX_FADE) ApplyCloseFade();
    if (ModeClose & VIEW_FX_ZOOM) ApplyCloseZoom();
    TimeClose += RealFrameTime();
}

void zCViewFX::ApplyOpenCloseFX() {
    if (TimeOpen != 0)
        ApplyOpenFX();
    else if (TimeClose != 0)
        ApplyCloseFX();
}

void zCViewFX::EvaluateTexturePosition() {
    zCViewDraw::EvaluateTexturePosition();
    TexturePosition[0] += PositionOpenClose[0];
    TexturePosition[1] += PositionOpenClose[1];
}

void zCViewFX::Blit() {
    // The zooms add to the offsets, so these must start from zero each frame.
    PositionOpenClose[0] = PositionOpenClose[1] = zVEC2(0, 0);
    ApplyOpenCloseFX();
    if (IsOpen == 1 || TimeOpen != 0 || TimeClose != 0) zCViewDraw::Blit();
}

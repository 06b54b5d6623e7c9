#pragma once
// zCViewFX: a drawing view with timed open and close effects (zoom, fade) on real time, and the
// open/closed state that decides whether it is drawn. Main thread only.
#include "engine/ui/zViewDraw.h"

class zCViewFX : public zCViewDraw {
    zCLASS_DECLARATION(zCViewFX)
public:
    enum : std::uint32_t { VIEW_FX_NONE = 0, VIEW_FX_ZOOM = 1, VIEW_FX_FADE = 2 };

    // Open, fade both ways, 500 ms each.
    zCViewFX() = default;

    // Joins the parent (when given), sets the state (open or closed, no effect running), the
    // modes and durations (ms) and the texture (when named).
    void Init(zCViewObject* parent, int open, std::uint32_t modeOpen, std::uint32_t modeClose,
              float durationOpen, float durationClose, const zSTRING& texture);

    // Starts the opening from any state (a running closing is dropped).
    void Open();
    // Opening while closing (mirrored from the closing's progress); nothing when open or opening.
    void OpenSafe();
    // Only when open and not closing: starts the closing.
    void Close();
    // Opening: closed at once; open: Close(); closing or closed: nothing.
    void CloseSafe();

    // Real milliseconds of the frame: the timer's frame time without the motion factor.
    static float RealFrameTime();

    int IsOpen = 1;
    int IsClosed = 0;
    float TimeOpen = 0;
    float TimeClose = 0;
    float DurationOpen = 500;
    float DurationClose = 500;
    std::uint32_t ModeOpen = VIEW_FX_FADE;
    std::uint32_t ModeClose = VIEW_FX_FADE;
    zVEC2 PositionOpenClose[2];

protected:
    void OpenImmediately();
    void CloseImmediately();
    void ApplyOpenCloseFX();
    void ApplyOpenFX();
    void ApplyCloseFX();
    void ApplyOpenFade();
    void ApplyOpenZoom();
    void ApplyCloseFade();
    void ApplyCloseZoom();

    void EvaluateTexturePosition() override;
    void Blit() override;
};

#pragma once
// zCViewBase: the data-less base of both view families (the classic zCView and the view objects).
// Main thread only.
#include <cstdint>

#include "engine/math/zTypes3D.h"

class zCViewBase {
public:
    // Virtual units across each axis of a view, whatever its size in pixels.
    static constexpr std::uint16_t ViewVirtualWidth = 8192;
    static constexpr std::uint16_t ViewVirtualHeight = 8192;

    // Pixels to virtual units of the view (x, y axis).
    virtual int anx(int /*pixels*/) { return 0; }
    virtual int any(int /*pixels*/) { return 0; }
    // Virtual units of the view to pixels (x, y axis).
    virtual int nax(int /*units*/) { return 0; }
    virtual int nay(int /*units*/) { return 0; }
    // Clips a pixel line to the view in place; 0 when nothing is left.
    virtual int ClipLine(int& /*x0*/, int& /*y0*/, int& /*x1*/, int& /*y1*/) { return 0; }
    // A line given in virtual units.
    virtual void Line(int /*x0*/, int /*y0*/, int /*x1*/, int /*y1*/, const zCOLOR& /*color*/) {}
    // The view's pixel rectangle: x, y, width, height; unchanged by the base.
    virtual void GetViewport(int& /*x*/, int& /*y*/, int& /*w*/, int& /*h*/) {}
    // Writes the far depth into the z-buffer under the viewport (an invisible tile).
    virtual void FillZBuffer();
    // Drops the tile texture FillZBuffer keeps (shut-down); the next call loads it again.
    static void S_ReleaseZFillTexture();

protected:
    zCViewBase() = default;
    ~zCViewBase() = default;
    zCViewBase(const zCViewBase&) = default;
    zCViewBase& operator=(const zCViewBase&) = default;
    // Clipping outcode of a pixel point.
    virtual int GetCode(int /*x*/, int /*y*/) { return 0; }
};

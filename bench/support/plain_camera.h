#pragma once
// The active camera's view and projection as the device receives them (Direct3D's row-vector
// matrices), for the plain OpenGL loops that draw world points beside the engine.
#include "engine/mesh/render/zCamera.h"
#include "platform/d3d7/d3d7_bench.h"

namespace korvad_bench {

struct PlainCamera {
    // cam must have been activated for the frame.
    explicit PlainCamera(const zCCamera& cam) {
        const zMAT4 v = cam.trafoWorldView.Transpose();
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++) {
                view[r * 4 + c] = v[r][c];
                projection[r * 4 + c] = cam.projMatrix[r][c];
            }
    }
    // A depth-tested, depth-cleared frame through this camera.
    d3d7::PlainGLView View(uint32_t clearColor = 0xFF000000u) const {
        d3d7::PlainGLView v;
        v.view = view;
        v.projection = projection;
        v.depthTest = true;
        v.clearDepth = true;
        v.clearColor = clearColor;
        return v;
    }
    float view[16] = {}, projection[16] = {};
};

// An ARGB 4444 texel widened to 0xAARRGGBB.
inline uint32_t WidenArgb4444(uint16_t t) {
    auto n = [t](int shift) { return uint32_t((t >> shift) & 15) * 17; };
    return n(12) << 24 | n(8) << 16 | n(4) << 8 | n(0);
}

} // namespace korvad_bench

#pragma once
// The camera link of the draw benchmarks: the camera's view is the whole screen of w x h pixels.
#include "engine/mesh/render/zCamera.h"

class ScreenViewLink : public zCCameraLink {
public:
    int w = 0, h = 0;
    void GetViewport(zCViewBase*, int& x, int& y, int& width, int& height) override {
        x = y = 0;
        width = w;
        height = h;
    }
};

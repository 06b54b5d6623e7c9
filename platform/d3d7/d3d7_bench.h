#pragma once
// The baseline of the drawing benchmarks: the same screen triangles drawn with plain fixed-function
// OpenGL into the live utility context, past the Direct3D layer. Main thread; the layer's OpenGL
// state is saved and restored around every call.
#include <cstdint>

namespace d3d7 {

// A pre-transformed vertex: screen pixels, depth 0..1, colour 0xAARRGGBB, texture coordinates.
struct PlainGLVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};

// A w x h texture of 0xAARRGGBB texels; 0 without a live context.
unsigned PlainGLCreateTexture(const uint32_t* argb, int w, int h);
void PlainGLDeleteTexture(unsigned texture);
// One frame: clears to black, draws the triangle list (count vertices) with the texture modulated by
// the vertex colour, and presents it unless present is false. False without a live context.
bool PlainGLDrawFrame(const PlainGLVertex* vertices, int count, unsigned texture, bool present = true);
// Waits until every drawing command given so far has reached the frame (glFinish); the timed
// frames of the benchmarks end with it, so no case counts frames the rasteriser has not drawn.
void PlainGLFinish();
// The back buffer's pixel at (x, y) (pixels from the top left) as 0x00RRGGBB; -1 without a live
// context or outside the window. For checking an unpresented frame.
long PlainGLReadPixel(int x, int y);

} // namespace d3d7

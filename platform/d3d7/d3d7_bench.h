#pragma once
// The baseline of the drawing benchmarks: the same triangles drawn with plain fixed-function OpenGL
// into the live utility context, past the Direct3D layer. Main thread; the layer's OpenGL state is
// saved and restored around every call.
#include <cstdint>
#include <vector>

namespace d3d7 {

// A vertex: screen pixels and depth 0..1 (screen frames) or world units (camera frames), colour
// 0xAARRGGBB, texture coordinates.
struct PlainGLVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};

enum PlainGLBlend { kPlainGLOpaque, kPlainGLAlphaBlend, kPlainGLAdd };

// One triangle list of a frame with its texture (0: white) modulated by the vertex colour.
struct PlainGLDraw {
    const PlainGLVertex* vertices = nullptr;
    int count = 0;
    unsigned texture = 0;
    PlainGLBlend blend = kPlainGLOpaque;
    bool depthWrite = true;
};

// How a frame is drawn: with view and projection (Direct3D's row-vector matrices, 16 floats each,
// as the camera gives them to the device) the vertices are world points, else screen pixels.
struct PlainGLView {
    const float* view = nullptr;
    const float* projection = nullptr;
    bool depthTest = false;
    bool clearDepth = false;
    uint32_t clearColor = 0xFF000000u; // 0xAARRGGBB
};

// A w x h texture of 0xAARRGGBB texels; 0 without a live context.
unsigned PlainGLCreateTexture(const uint32_t* argb, int w, int h);
// The same from RGB 565 texels, stored as the device stores such a texture (so that both sample
// the same texels the same way); 0 without a live context.
unsigned PlainGLCreateTexture565(const uint16_t* rgb565, int w, int h);
// How a plain texture is stored: as 32 bits, or in the 16-bit layout the device gives an engine
// texture of that format (the texels should be exact in it), so both sides sample alike.
enum PlainGLStorage { kPlainGL8888, kPlainGL565, kPlainGL4444 };
// As PlainGLCreateTexture, stored as asked.
unsigned PlainGLCreateTextureStored(const uint32_t* argb, int w, int h, PlainGLStorage storage);
// A w x h texture of DXT1 (or DXT3) blocks given to OpenGL compressed, as the device gives them;
// 0 without a live context or when OpenGL takes no such blocks.
unsigned PlainGLCreateCompressedTexture(const void* blocks, int bytes, int w, int h, bool dxt3);
void PlainGLDeleteTexture(unsigned texture);
// One frame: clears to the view's colour (and the depth buffer when asked), draws the lists in order and
// presents the frame unless present is false. False without a live context.
bool PlainGLDrawFrame(const PlainGLView& view, const PlainGLDraw* draws, int numDraws, bool present = true);
// Waits until every drawing command given so far has reached the frame (glFinish); the timed
// frames of the benchmarks end with it, so no case counts frames the rasteriser has not drawn.
void PlainGLFinish();
// The back buffer's pixel at (x, y) (pixels from the top left) as 0x00RRGGBB; -1 without a live
// context or outside the window. For checking an unpresented frame.
long PlainGLReadPixel(int x, int y);
// The whole unpresented back buffer as 0x00RRGGBB, rows from the top; false without a live context.
bool PlainGLReadFrame(std::vector<uint32_t>& pixels, int& width, int& height);

// ---- The plain loop at its fastest ----
// The baseline as a plain program draws: its triangle lists uploaded once to vertex buffer
// objects, its state set once (again only after the device has drawn in between), and a frame
// that is the clear, one draw per list (its texture bound; blend and depth writes set where they
// change) and the present, finished before it returns (glFinish). Nothing is saved or put back:
// the device builds its own state again when it next draws. Main thread.
class PlainGLLoop {
public:
    PlainGLLoop() = default;
    ~PlainGLLoop();
    PlainGLLoop(const PlainGLLoop&) = delete;
    PlainGLLoop& operator=(const PlainGLLoop&) = delete;
    // Uploads the lists; false without a live context or when OpenGL has no vertex buffer
    // objects.
    bool Make(const PlainGLView& view, const PlainGLDraw* draws, int numDraws);
    // One frame; present false leaves it unpresented on the back buffer (for reading it back).
    // False when not made or without a live context.
    bool DrawFrame(bool present = true);

private:
    struct Impl;
    Impl* impl_ = nullptr;
};

// ---- A frame of the device as triangle lists ----
// While capturing, every triangle the device gives OpenGL is kept with the state it is drawn in,
// its corners in clip space (what the device's matrices make of them), so that a plain loop can
// draw the same triangles without the device. Lines and points are not kept.
struct PlainGLClipVertex {
    float x, y, z, w;
    uint32_t color; // 0xAARRGGBB
    float u, v;
};
struct PlainGLClipDraw {
    std::vector<PlainGLClipVertex> vertices; // 3 per triangle
    unsigned texture = 0;                    // unit 0's texture (0: its texels are not used)
    bool blend = false;
    unsigned srcFactor = 1, dstFactor = 0; // OpenGL blend factors
    bool depthTest = false, depthWrite = false;
    unsigned depthFunc = 0x0203; // GL_LEQUAL
    bool alphaTest = false;
    unsigned alphaFunc = 0x0207; // GL_ALWAYS
    float alphaRef = 0;
    bool cull = false;
    unsigned cullFace = 0x0405; // GL_BACK
    bool depthClamp = false;    // nothing cut at the near and far planes
    bool screen = false;        // pre-transformed (the device's screen vertices)
    int viewport[4] = {};       // x, y, w, h in OpenGL's window coordinates
    // Fog over the eye distance, which the replay takes from w (the eye's depth under the
    // device's projections).
    bool fog = false;
    unsigned fogMode = 0x2601; // GL_LINEAR
    float fogStart = 0, fogEnd = 1, fogDensity = 1;
    uint32_t fogColor = 0; // 0xAARRGGBB
};
void PlainGLCaptureStart();
// The draws since the start, neighbours in the same state joined.
std::vector<PlainGLClipDraw> PlainGLCaptureStop();
// One frame of such draws with plain OpenGL: clears colour (when asked) and depth, draws the lists
// in order (fogged by each vertex's w where the draw was), presents unless present is false. False
// without a live context.
bool PlainGLDrawClipFrame(const std::vector<PlainGLClipDraw>& draws, uint32_t clearColor, bool clearColour,
                          bool present = true);
// The same frames as a plain program draws them: the lists uploaded once to vertex buffer
// objects, the state that does not change set once (again only after the device has drawn in
// between), each draw's state set where it differs from the draw before, and every frame
// finished (glFinish). Nothing is saved or put back. Main thread.
class PlainGLClipLoop {
public:
    PlainGLClipLoop() = default;
    ~PlainGLClipLoop();
    PlainGLClipLoop(const PlainGLClipLoop&) = delete;
    PlainGLClipLoop& operator=(const PlainGLClipLoop&) = delete;
    // Uploads the draws; false without a live context or when OpenGL has no vertex buffer objects.
    bool Make(const std::vector<PlainGLClipDraw>& draws, uint32_t clearColor, bool clearColour);
    // One frame; present false leaves it on the back buffer. False when not made or without a
    // live context.
    bool DrawFrame(bool present = true);

private:
    struct Impl;
    Impl* impl_ = nullptr;
};

} // namespace d3d7

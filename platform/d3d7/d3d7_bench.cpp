// Plain OpenGL drawing of triangle lists, the baseline of the drawing benchmarks.
#include "platform/d3d7/d3d7_bench.h"

#include "platform/d3d7/d3d7_internal.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#ifndef GL_DEPTH_CLAMP
#define GL_DEPTH_CLAMP 0x864F
#endif

namespace d3d7 {

namespace {
// Hands out the device's core ready for direct OpenGL calls: its context is made current and the
// draws it had queued are issued first, so what follows lands after them. Gives null when there is
// no core or it is not usable, and callers must test for that before any gl call.
std::shared_ptr<d3d7impl::Core> LiveCore() {
    std::shared_ptr<d3d7impl::Core> core = d3d7impl::CurrentCore();
    if (!core || core->Usable() != D3D_OK) return nullptr;
    core->MakeCurrent();
    core->FlushDraws();
    return core;
}

// Every loop's own number for the context's plainLoopState (none given twice, so that a loop made
// where one that is gone was does not take its state for its own).
uint64_t NewLoopNumber() {
    // Counts from 1, so 0 is never a loop's number.
    static uint64_t last = 0;
    return ++last;
}

// Whatever the engine's device left enabled is switched off: the loop draws only with the arrays
// and states it sets itself.
void PlainState(d3d7impl::Core& core) {
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    // Counting down leaves unit 0 active at the end, which the rest of the drawing relies on: the
    // texture matrix, the texture binding and the coordinate array set later all go to the active
    // unit. With 4 units the order is 3, 2, 1, 0.
    for (GLint u = units - 1; u >= 0; --u) {
        if (core.fn.ActiveTexture) core.fn.ActiveTexture(GLenum(GL_TEXTURE0 + u));
        if (core.fn.ClientActiveTexture) core.fn.ClientActiveTexture(GLenum(GL_TEXTURE0 + u));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        // Without both selectors each pass would act on the same unit, so one is enough.
        if (!core.fn.ActiveTexture || !core.fn.ClientActiveTexture) break;
    }
    glDisableClientState(GL_FOG_COORD_ARRAY);
    glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
    glDisableClientState(GL_INDEX_ARRAY);
    glDisableClientState(GL_EDGE_FLAG_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisable(GL_DEPTH_CLAMP);
    // glClear obeys the scissor rectangle and the colour mask, so a leftover of either would clear
    // only part of the frame.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_COLOR_SUM);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_NORMALIZE);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    // Texture colour times vertex colour; a white texture therefore shows the vertex colour
    // unchanged.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// The device's mapping of Direct3D's clip space and pixel centres onto OpenGL's, loaded into the
// current projection (the camera's view into the modelview matrix); the texture matrix is the
// identity. Ends in the modelview mode.
void SetCamera(const d3d7impl::Core& core, const PlainGLView& view) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Both matrices are needed for a 3D view; if either is null the positions are taken as pixels.
    if (view.projection && view.view) {
        const float centre = 63.0f / 128.0f;
        const float dx = 2 * centre / float(core.width), dy = -2 * centre / float(core.height);
        // Column-major, applied after the view's projection: z becomes 2z - w, which takes
        // Direct3D's depth range 0..w to OpenGL's -w..w, and x and y move by dx * w and dy * w.
        // Clip space is 2 units across the window, so at width 640 dx is 0.984375 / 640, a shift
        // of 63/128 of a pixel to the right; the negative dy shifts as much downwards.
        const float fix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, dx, dy, -1, 1};
        glLoadMatrixf(fix);
        glMultMatrixf(view.projection);
    } else {
        // Pixels with the origin at the top left. Near 0 and far -1 make depth 2z - 1, so a z of 0
        // lands on the near end and 1 on the far end, as in the 3D case.
        glOrtho(0, double(core.width), double(core.height), 0, 0, -1);
    }
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    if (view.projection && view.view)
        glLoadMatrixf(view.view);
    else
        glLoadIdentity();
}

// As SetCamera, the layer's matrices pushed first (EndFrame pops them).
void LoadCamera(const d3d7impl::Core& core, const PlainGLView& view) {
    // glPushAttrib saves the matrix mode but not the matrices, so each stack is pushed by hand.
    // The texture stack belongs to the active unit, so PlainState must have run first to leave
    // unit 0 active, and EndFrame must pop with the same unit active.
    for (GLenum mode : {GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE}) {
        glMatrixMode(mode);
        glPushMatrix();
    }
    SetCamera(core, view);
}

// Opaque turns blending off altogether. Otherwise the source is weighted by its alpha and either
// added to what is there (kPlainGLAdd) or mixed with it by the inverse alpha. The factors are left
// alone when opaque, as they have no effect while blending is off.
void SetBlend(PlainGLBlend blend) {
    if (blend == kPlainGLOpaque) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, blend == kPlainGLAdd ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
}

// The view's depth test and clear values, the arrays of PlainGLVertex and unit 0's 2D texture on.
void ViewState(const PlainGLView& view) {
    if (view.depthTest) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    // clearColor is 0xAARRGGBB: 0x80FF0000 gives red 1, green and blue 0 and alpha 128 / 255.
    const uint32_t c = view.clearColor;
    glClearColor(float((c >> 16) & 255) / 255.0f, float((c >> 8) & 255) / 255.0f, float(c & 255) / 255.0f,
                 float(c >> 24) / 255.0f);
    glClearDepth(1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);
}

// OpenGL counts viewport rows from the bottom, so the picture is pushed up to the top edge of a
// drawable taller than the core's height: a drawable 600 high with a picture of 480 starts at row
// 120.
void WholeViewport(const d3d7impl::Core& core) {
    glViewport(0, core.DrawableHeight() - int(core.height), GLsizei(core.width), GLsizei(core.height));
}

// A frame's plain state, camera and whole-window viewport, the layer's own state saved; EndFrame puts
// it back and presents when asked.
void BeginFrame(d3d7impl::Core& core, const PlainGLView& view) {
    // Both pushes must come before PlainState, which changes server state (enables, masks) as well
    // as client state (the arrays). Every BeginFrame needs its EndFrame, or the attribute and
    // matrix stacks keep growing until they overflow.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    PlainState(core);
    LoadCamera(core, view);
    WholeViewport(core);
}

// Undoes BeginFrame in reverse. The matrices go first, while unit 0 is still the active one;
// glPopAttrib then brings back the earlier unit and matrix mode. Presenting comes last, so that
// Present runs with the layer's own state in place.
void EndFrame(d3d7impl::Core& core, bool present) {
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
    if (present) core.Present();
}

// A new texture bound to unit 0's 2D target, sampled linearly (the caller has pushed the texture
// state).
GLuint BindNewTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // The default minification filter wants mipmaps, and with level 0 alone such a texture would
    // be incomplete and not be sampled; GL_LINEAR needs no further levels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return name;
}
} // namespace

unsigned PlainGLCreateTexture(const uint32_t* argb, int w, int h) {
    return PlainGLCreateTextureStored(argb, w, h, kPlainGL8888);
}

// Makes a texture from 0xAARRGGBB pixels, top row of the array first, and asks OpenGL to keep it
// in the given storage; any value other than the 565 and 4444 ones means 8 bits a channel. Returns
// 0 with no live core, a null pointer or an empty size. The caller owns the name and gives it back
// through PlainGLDeleteTexture.
unsigned PlainGLCreateTextureStored(const uint32_t* argb, int w, int h, PlainGLStorage storage) {
    std::shared_ptr<d3d7impl::Core> core = LiveCore();
    if (!core || !argb || w <= 0 || h <= 0) return 0;
    // Saves the texture bindings, which BindNewTexture replaces; without the pop the device's own
    // next draw would find this texture bound.
    glPushAttrib(GL_TEXTURE_BIT);
    const GLuint name = BindNewTexture();
    const GLint internal = storage == kPlainGL565 ? GL_RGB5 : storage == kPlainGL4444 ? GL_RGBA4 : GL_RGBA8;
    // BGRA bytes are the memory order of a 0xAARRGGBB word on a little-endian machine, so no
    // swizzling is needed.
    glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, argb);
    glPopAttrib();
    return name;
}

unsigned PlainGLCreateCompressedTexture(const void* blocks, int bytes, int w, int h, bool dxt3) {
    std::shared_ptr<d3d7impl::Core> core = LiveCore();
    // The s3tc test has to come before the upload: the compressed formats below exist only with
    // that extension.
    if (!core || !core->info.s3tc || !blocks || bytes <= 0 || w <= 0 || h <= 0) return 0;
    glPushAttrib(GL_TEXTURE_BIT);
    const GLuint name = BindNewTexture();
    // DXT1 is uploaded in its RGBA form, so blocks with the one-bit transparency keep their clear
    // texels. bytes must be the exact size for w and h, or OpenGL rejects the upload: 8 bytes for
    // each 4x4 block in DXT1, 16 in DXT3, so 64x64 is 2048 or 4096.
    core->fn.CompressedTexImage2D(GL_TEXTURE_2D, 0,
                                  dxt3 ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT : GL_COMPRESSED_RGBA_S3TC_DXT1_EXT,
                                  w, h, 0, bytes, blocks);
    glPopAttrib();
    return name;
}

unsigned PlainGLCreateTexture565(const uint16_t* rgb565, int w, int h) {
    std::shared_ptr<d3d7impl::Core> core = LiveCore();
    if (!core || !rgb565 || w <= 0 || h <= 0) return 0;
    glPushAttrib(GL_TEXTURE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // Rows are packed 16-bit pixels. At the default alignment of 4 a row 3 pixels wide (6 bytes)
    // would be read as 8 and each following row would slip by a pixel.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    const GLuint name = BindNewTexture();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB5, w, h, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, rgb565);
    glPopClientAttrib();
    glPopAttrib();
    return name;
}

void PlainGLDeleteTexture(unsigned texture) {
    // Asking for the live core also makes its context current and issues the queued draws, so
    // those that use the texture are out before it goes. A name of 0 is ignored.
    if (!LiveCore() || !texture) return;
    GLuint name = texture;
    glDeleteTextures(1, &name);
}

// Draws one frame straight from the caller's memory, setting state and array pointers anew for
// each list. The vertices are read during glDrawArrays, so they need to live only until the call
// returns. A count of 0 with null draws is allowed and just clears; false means nothing was drawn.
bool PlainGLDrawFrame(const PlainGLView& view, const PlainGLDraw* draws, int numDraws, bool present) {
    std::shared_ptr<d3d7impl::Core> core = LiveCore();
    if (!core || (numDraws > 0 && !draws) || numDraws < 0) return false;
    BeginFrame(*core, view);
    ViewState(view);
    // glClear writes depth only where the depth mask allows it.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | (view.clearDepth ? GL_DEPTH_BUFFER_BIT : 0));
    for (int d = 0; d < numDraws; ++d) {
        const PlainGLDraw& draw = draws[d];
        if (!draw.vertices || draw.count <= 0) continue;
        // Texturing stays on for untextured lists too; the white texture leaves their vertex
        // colour as it is.
        glBindTexture(GL_TEXTURE_2D, draw.texture ? draw.texture : core->whiteTexture);
        SetBlend(draw.blend);
        glDepthMask(draw.depthWrite ? GL_TRUE : GL_FALSE);
        const PlainGLVertex* v = draw.vertices;
        // One interleaved array: the stride is the whole vertex, and each pointer starts at its
        // own member of the first one.
        glVertexPointer(3, GL_FLOAT, sizeof(PlainGLVertex), &v->x);
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(PlainGLVertex), &v->color);
        glTexCoordPointer(2, GL_FLOAT, sizeof(PlainGLVertex), &v->u);
        glDrawArrays(GL_TRIANGLES, 0, draw.count);
    }
    EndFrame(*core, present);
    return true;
}

void PlainGLFinish() {
    if (LiveCore()) glFinish();
}

// Gives the back buffer's colour as 0xRRGGBB, x and y counted from the top left, or -1 with no
// live core or outside the picture. Since a real colour is never negative the two can't be
// confused. It must be called before presenting, as a swap may leave the back buffer undefined.
long PlainGLReadPixel(int x, int y) {
    std::shared_ptr<d3d7impl::Core> core = LiveCore();
    if (!core || x < 0 || y < 0 || x >= int(core->width) || y >= int(core->height)) return -1;
    // The pixel mode group holds the read buffer chosen below; the pack alignment is client state
    // and has its own stack.
    glPushAttrib(GL_PIXEL_MODE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    uint8_t rgb[3] = {};
    // Rows count from the bottom here: with a drawable 480 high, y = 0 reads row 479.
    glReadPixels(x, core->DrawableHeight() - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    glPopClientAttrib();
    glPopAttrib();
    return long(rgb[0]) << 16 | long(rgb[1]) << 8 | long(rgb[2]);
}

// Copies the whole back buffer as 0x00RRGGBB, top row first. On failure the caller's vector and
// sizes are left untouched; otherwise pixels is resized to width * height.
bool PlainGLReadFrame(std::vector<uint32_t>& pixels, int& width, int& height) {
    std::shared_ptr<d3d7impl::Core> core = LiveCore();
    if (!core) return false;
    width = int(core->width);
    height = int(core->height);
    std::vector<uint32_t> rows(size_t(width) * size_t(height));
    glPushAttrib(GL_PIXEL_MODE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, core->DrawableHeight() - height, width, height, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    glPopClientAttrib();
    glPopAttrib();
    pixels.resize(rows.size());
    // OpenGL delivers the bottom row first, so rows are swapped end for end: at height 480, y = 0
    // takes row 479. The mask drops the alpha byte, so that frames compare by colour alone.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] =
                rows[size_t(height - 1 - y) * size_t(width) + size_t(x)] & 0x00FFFFFFu;
    return true;
}

// ---- the plain loops at their fastest ----

namespace {
// OpenGL's vertex buffer objects, looked up once per loop.
struct GLBuffers {
    void(APIENTRY* Gen)(GLsizei, GLuint*) = nullptr;
    void(APIENTRY* Delete)(GLsizei, const GLuint*) = nullptr;
    void(APIENTRY* Bind)(GLenum, GLuint) = nullptr;
    void(APIENTRY* Data)(GLenum, ptrdiff_t, const void*, GLenum) = nullptr;

    // Needs a current context, as the entry points are looked up through it. False if any of the
    // four is missing; the loop can't be built then.
    bool Load() {
        // Each slot's own function type is deduced, so one helper casts for all four signatures.
        auto load = [](auto& slot, const char* name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(SDL_GL_GetProcAddress(name));
        };
        load(Gen, "glGenBuffers");
        load(Delete, "glDeleteBuffers");
        load(Bind, "glBindBuffer");
        load(Data, "glBufferData");
        return Gen && Delete && Bind && Data;
    }
    // Copies the bytes into a new buffer and leaves it bound. While a buffer is bound, array
    // pointers are taken as offsets into it, so callers must bind 0 once their uploads are done.
    GLuint Upload(const void* data, size_t bytes) {
        GLuint buffer = 0;
        Gen(1, &buffer);
        Bind(GL_ARRAY_BUFFER, buffer);
        Data(GL_ARRAY_BUFFER, ptrdiff_t(bytes), data, GL_STATIC_DRAW);
        return buffer;
    }
};
} // namespace

// A loop's lists live in vertex buffers and its state stays in the context between frames, so a
// repeated frame costs little more than the draws. core ties the buffers to the context they were
// made in.
struct PlainGLLoop::Impl {
    std::shared_ptr<d3d7impl::Core> core;
    const uint64_t number = NewLoopNumber();
    GLBuffers gl;
    struct List {
        GLuint buffer = 0;
        GLsizei count = 0;
        unsigned texture = 0;
        PlainGLBlend blend = kPlainGLOpaque;
        bool depthWrite = true;
    };
    std::vector<List> lists;
    PlainGLView view;
    // Copies of the caller's matrices, since view holds only pointers to them. After Make, view's
    // two pointers serve just as flags for whether a matrix was given and are not read through.
    float viewMatrix[16] = {}, projection[16] = {};

    // The loop's whole state, after the device's.
    void SetState() {
        PlainState(*core);
        PlainGLView v = view;
        v.view = view.view ? viewMatrix : nullptr;
        v.projection = view.projection ? projection : nullptr;
        SetCamera(*core, v);
        WholeViewport(*core);
        ViewState(view);
        // Marks the context as set up for this loop; DrawFrame skips SetState as long as the
        // number stands. Anything that changes this state must also change plainLoopState, or the
        // loop draws with the wrong state.
        core->plainLoopState = number;
    }
};

PlainGLLoop::~PlainGLLoop() {
    if (!impl_) return;
    // Buffer names mean something only in the context that made them, so they are deleted only if
    // that very core is still the live one. Otherwise just the memory is released.
    if (LiveCore() == impl_->core)
        for (const Impl::List& l : impl_->lists)
            impl_->gl.Delete(1, &l.buffer);
    delete impl_;
}

// Uploads the lists once; the caller's vertices and matrices may go away afterwards, but the
// textures must outlive the loop, as only their names are kept. A loop is made once: a second call
// returns false. Lists without vertices are dropped.
bool PlainGLLoop::Make(const PlainGLView& view, const PlainGLDraw* draws, int numDraws) {
    std::shared_ptr<d3d7impl::Core> core = LiveCore();
    if (impl_ || !core || numDraws < 0 || (numDraws > 0 && !draws)) return false;
    auto* im = new Impl;
    // Owned by the loop from here on, so the destructor frees it even when a later step returns
    // early.
    impl_ = im;
    im->core = core;
    if (!im->gl.Load()) return false;
    im->view = view;
    if (view.view) std::memcpy(im->viewMatrix, view.view, sizeof im->viewMatrix);
    if (view.projection) std::memcpy(im->projection, view.projection, sizeof im->projection);
    for (int d = 0; d < numDraws; ++d) {
        const PlainGLDraw& draw = draws[d];
        if (!draw.vertices || draw.count <= 0) continue;
        Impl::List l;
        l.buffer = im->gl.Upload(draw.vertices, size_t(draw.count) * sizeof(PlainGLVertex));
        l.count = draw.count;
        l.texture = draw.texture ? draw.texture : core->whiteTexture;
        l.blend = draw.blend;
        l.depthWrite = draw.depthWrite;
        im->lists.push_back(l);
    }
    im->gl.Bind(GL_ARRAY_BUFFER, 0);
    return true;
}

// Draws the stored lists without saving or restoring the layer's state, unlike PlainGLDrawFrame.
// Two loops drawn in turn each find the other's number and set their whole state every frame; one
// loop drawn alone does so only the first time, if nothing else resets the number.
bool PlainGLLoop::DrawFrame(bool present) {
    Impl* im = impl_;
    if (!im || LiveCore() != im->core) return false;
    if (im->core->plainLoopState != im->number) im->SetState();
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | (im->view.clearDepth ? GL_DEPTH_BUFFER_BIT : 0));
    // -1 matches no value, so the first list always sets both. What the previous frame's last list
    // left behind is not relied on.
    int blend = -1, depthWrite = -1;
    for (const Impl::List& l : im->lists) {
        glBindTexture(GL_TEXTURE_2D, l.texture);
        if (int(l.blend) != blend) {
            SetBlend(l.blend);
            blend = int(l.blend);
        }
        if (int(l.depthWrite) != depthWrite) {
            glDepthMask(l.depthWrite ? GL_TRUE : GL_FALSE);
            depthWrite = int(l.depthWrite);
        }
        // The buffer must be bound before the pointer calls, because each of them records the
        // buffer bound at that moment.
        im->gl.Bind(GL_ARRAY_BUFFER, l.buffer);
        // offsets into the bound buffer
        const auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
        glVertexPointer(3, GL_FLOAT, sizeof(PlainGLVertex), at(offsetof(PlainGLVertex, x)));
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(PlainGLVertex), at(offsetof(PlainGLVertex, color)));
        glTexCoordPointer(2, GL_FLOAT, sizeof(PlainGLVertex), at(offsetof(PlainGLVertex, u)));
        glDrawArrays(GL_TRIANGLES, 0, l.count);
    }
    im->gl.Bind(GL_ARRAY_BUFFER, 0); // the device's arrays are in its own memory
    if (present) im->core->Present();
    // Waits until the GPU has finished, so time measured around the call includes the drawing
    // itself and not just the queuing.
    glFinish();
    return true;
}

// ---- capture ----

namespace {
// Guards g_captured, which CaptureDraw appends to and the start and stop calls empty.
std::mutex g_captureMutex;
std::vector<PlainGLClipDraw> g_captured;

// Decides whether two captured draws can be joined into one. The fog values count only if fog is
// on, since CaptureDraw fills them in only then; the other values count even while their switch is
// off, which at worst keeps two draws apart.
bool SameState(const PlainGLClipDraw& a, const PlainGLClipDraw& b) {
    return a.texture == b.texture && a.blend == b.blend && a.srcFactor == b.srcFactor &&
           a.dstFactor == b.dstFactor && a.depthTest == b.depthTest && a.depthWrite == b.depthWrite &&
           a.depthFunc == b.depthFunc && a.alphaTest == b.alphaTest && a.alphaFunc == b.alphaFunc &&
           a.alphaRef == b.alphaRef && a.cull == b.cull && a.cullFace == b.cullFace &&
           a.depthClamp == b.depthClamp && a.screen == b.screen &&
           std::memcmp(a.viewport, b.viewport, sizeof a.viewport) == 0 && a.fog == b.fog &&
           (!a.fog || (a.fogMode == b.fogMode && a.fogStart == b.fogStart && a.fogEnd == b.fogEnd &&
                       a.fogDensity == b.fogDensity && a.fogColor == b.fogColor));
}

// Column-major m times (x, y, z, w).
void Transform(const float* m, const float in[4], float out[4]) {
    for (int r = 0; r < 4; ++r)
        out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * in[3];
}

// Column-major out = a * b, so b acts on a vertex first. out must not be a or b, as their elements
// are still read after the first ones are written.
void Multiply(const float* a, const float* b, float* out) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + r] * b[c * 4 + k];
            out[c * 4 + r] = sum;
        }
}

// The corners OpenGL makes into triangles of a primitive of n corners.
std::vector<uint32_t> TriangleCorners(GLenum mode, uint32_t n, const uint16_t* indices) {
    // Without indices a corner's number is its position in the arrays.
    auto at = [indices](uint32_t i) { return indices ? uint32_t(indices[i]) : i; };
    std::vector<uint32_t> out;
    if (mode == GL_TRIANGLES) {
        // Left-over corners are dropped as OpenGL does: 7 corners give two triangles. Writing the
        // test as i + 2 < n keeps it right for n below 2, where n - 2 would wrap round.
        for (uint32_t i = 0; i + 2 < n; i += 3)
            out.insert(out.end(), {at(i), at(i + 1), at(i + 2)});
    } else if (mode == GL_TRIANGLE_FAN) {
        // Every triangle shares corner 0: five corners give 0 1 2, 0 2 3 and 0 3 4.
        for (uint32_t i = 1; i + 1 < n; ++i)
            out.insert(out.end(), {at(0), at(i), at(i + 1)});
    } else if (mode == GL_TRIANGLE_STRIP) {
        // Every second triangle has its first two corners swapped, which keeps the winding the
        // same for face culling: four corners give 0 1 2 and 2 1 3.
        for (uint32_t i = 0; i + 2 < n; ++i)
            if (i % 2 == 0)
                out.insert(out.end(), {at(i), at(i + 1), at(i + 2)});
            else
                out.insert(out.end(), {at(i + 1), at(i), at(i + 2)});
    }
    // Empty for any other mode, lines and points among them, and CaptureDraw then records nothing.
    return out;
}
} // namespace

void PlainGLCaptureStart() {
    std::lock_guard<std::mutex> lock(g_captureMutex);
    g_captured.clear();
    d3d7impl::g_capturing.store(true);
}

// Ends the capture and hands the collected draws to the caller. Queued draws are flushed while the
// flag is still up, so that they are counted in. The flush comes before the lock because
// CaptureDraw takes the same mutex, which can't be locked twice by one thread.
std::vector<PlainGLClipDraw> PlainGLCaptureStop() {
    std::shared_ptr<d3d7impl::Core> core = d3d7impl::CurrentCore();
    if (core && core->Usable() == D3D_OK) {
        core->MakeCurrent();
        core->FlushDraws();
    }
    d3d7impl::g_capturing.store(false);
    std::lock_guard<std::mutex> lock(g_captureMutex);
    return std::move(g_captured);
}

namespace {
// A clip draw's state, all of it (prev null) or where it differs from prev's.
void ApplyClipState(const d3d7impl::Core& core, const PlainGLClipDraw& d, const PlainGLClipDraw* prev) {
    // With prev given, the context must still hold exactly what applying prev left. A switched-off
    // feature's values are not sent, and need not be: turning it on later is itself a difference,
    // and that branch sends the values too.
    if (!prev || std::memcmp(prev->viewport, d.viewport, sizeof d.viewport) != 0)
        glViewport(d.viewport[0], d.viewport[1], d.viewport[2], d.viewport[3]);
    if (!prev || prev->texture != d.texture) {
        if (d.texture) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, d.texture);
        } else {
            glDisable(GL_TEXTURE_2D);
        }
    }
    if (!prev || prev->blend != d.blend || prev->srcFactor != d.srcFactor || prev->dstFactor != d.dstFactor) {
        if (d.blend) {
            glEnable(GL_BLEND);
            glBlendFunc(d.srcFactor, d.dstFactor);
        } else {
            glDisable(GL_BLEND);
        }
    }
    if (!prev || prev->depthTest != d.depthTest || prev->depthFunc != d.depthFunc) {
        if (d.depthTest) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(d.depthFunc);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
    }
    if (!prev || prev->depthWrite != d.depthWrite) glDepthMask(d.depthWrite ? GL_TRUE : GL_FALSE);
    if (!prev || prev->alphaTest != d.alphaTest || prev->alphaFunc != d.alphaFunc || prev->alphaRef != d.alphaRef) {
        if (d.alphaTest) {
            glEnable(GL_ALPHA_TEST);
            glAlphaFunc(d.alphaFunc, d.alphaRef);
        } else {
            glDisable(GL_ALPHA_TEST);
        }
    }
    if (!prev || prev->cull != d.cull || prev->cullFace != d.cullFace) {
        if (d.cull) {
            glEnable(GL_CULL_FACE);
            glCullFace(d.cullFace);
        } else {
            glDisable(GL_CULL_FACE);
        }
    }
    if (!prev || prev->depthClamp != d.depthClamp) d.depthClamp ? glEnable(GL_DEPTH_CLAMP) : glDisable(GL_DEPTH_CLAMP);
    // Fog counts as on only if the fog coordinate entry point exists; prev is judged the same way,
    // so the two stay comparable. Without it the draw goes out unfogged.
    const bool fog = d.fog && core.fn.FogCoordPointer;
    const bool prevFog = prev && prev->fog && core.fn.FogCoordPointer;
    if (fog && (!prevFog || prev->fogMode != d.fogMode || prev->fogStart != d.fogStart ||
                prev->fogEnd != d.fogEnd || prev->fogDensity != d.fogDensity || prev->fogColor != d.fogColor)) {
        glEnable(GL_FOG);
        glFogi(GL_FOG_MODE, GLint(d.fogMode));
        glFogf(GL_FOG_START, d.fogStart);
        glFogf(GL_FOG_END, d.fogEnd);
        glFogf(GL_FOG_DENSITY, d.fogDensity);
        const uint32_t f = d.fogColor;
        const float colour[4] = {float((f >> 16) & 255) / 255.0f, float((f >> 8) & 255) / 255.0f,
                                 float(f & 255) / 255.0f, 1};
        glFogfv(GL_FOG_COLOR, colour);
        // Fog is worked out from the per-vertex coordinate given by ClipArrays rather than from
        // the fragment's eye depth, which has no meaning here: with identity matrices the eye
        // position is the clip position.
        glFogi(GL_FOG_COORD_SRC, GL_FOG_COORD);
        glEnableClientState(GL_FOG_COORD_ARRAY);
    } else if (!fog && (!prev || prevFog)) {
        glDisable(GL_FOG);
        glDisableClientState(GL_FOG_COORD_ARRAY);
    }
}

// The clip vertices' arrays from base (client memory, or null for the bound buffer's offsets),
// fogged by each vertex's w where fog is on.
void ClipArrays(const d3d7impl::Core& core, const PlainGLClipVertex* v, bool fog) {
    // as numbers: a null base gives offsets, and no member of a null pointer is taken
    const auto at = [v](std::size_t offset) {
        return reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(v) + offset);
    };
    constexpr int stride = sizeof(PlainGLClipVertex);
    if (fog && core.fn.FogCoordPointer)
        core.fn.FogCoordPointer(GL_FLOAT, stride, at(offsetof(PlainGLClipVertex, w)));
    // All four components are passed, so OpenGL still does the clipping, the division by w and
    // perspective-correct interpolation.
    glVertexPointer(4, GL_FLOAT, stride, at(offsetof(PlainGLClipVertex, x)));
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, at(offsetof(PlainGLClipVertex, color)));
    glTexCoordPointer(2, GL_FLOAT, stride, at(offsetof(PlainGLClipVertex, u)));
}

// The corners are in clip space already: every matrix the identity.
void ClipCamera() {
    for (GLenum mode : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(mode);
        glLoadIdentity();
    }
}

// Depth is always cleared, colour only on request; without it the frame is drawn over what the
// back buffer holds. The alpha byte of clearColor is ignored and 1 used. The mask comes first
// because the last draw may have switched depth writes off.
void ClearClipFrame(uint32_t clearColor, bool clearColour) {
    glDepthMask(GL_TRUE);
    const uint32_t c = clearColor;
    glClearColor(float((c >> 16) & 255) / 255.0f, float((c >> 8) & 255) / 255.0f, float(c & 255) / 255.0f, 1);
    glClearDepth(1);
    glClear(GL_DEPTH_BUFFER_BIT | (clearColour ? GL_COLOR_BUFFER_BIT : 0));
}

void ClipClientArrays() {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}
} // namespace

bool PlainGLDrawClipFrame(const std::vector<PlainGLClipDraw>& draws, uint32_t clearColor, bool clearColour,
                          bool present) {
    std::shared_ptr<d3d7impl::Core> core = LiveCore();
    if (!core) return false;
    BeginFrame(*core, PlainGLView{});
    // Replaces the matrices BeginFrame loaded, on top of the ones it pushed, so EndFrame's pops
    // still balance.
    ClipCamera();
    ClearClipFrame(clearColor, clearColour);
    ClipClientArrays();
    for (const PlainGLClipDraw& d : draws) {
        if (d.vertices.empty()) continue;
        // A null prev sends the whole state for each draw, whereas the loop below sends only the
        // differences.
        ApplyClipState(*core, d, nullptr);
        ClipArrays(*core, d.vertices.data(), d.fog);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(d.vertices.size()));
    }
    EndFrame(*core, present);
    return true;
}

struct PlainGLClipLoop::Impl {
    std::shared_ptr<d3d7impl::Core> core;
    const uint64_t number = NewLoopNumber();
    GLBuffers gl;
    // draws, buffers and counts run in parallel: index i in each belongs to the same draw, so they
    // must grow together.
    std::vector<PlainGLClipDraw> draws; // their states (the vertices are in the buffers)
    std::vector<GLuint> buffers;
    std::vector<GLsizei> counts;
    uint32_t clearColor = 0;
    bool clearColour = true;
};

PlainGLClipLoop::~PlainGLClipLoop() {
    if (!impl_) return;
    if (LiveCore() == impl_->core)
        for (GLuint b : impl_->buffers)
            impl_->gl.Delete(1, &b);
    delete impl_;
}

// Uploads each draw's vertices into its own buffer and keeps only its state. Draws with no
// vertices are skipped in all three lists. Works once per loop and needs a live core; the textures
// named by the draws must stay alive as long as the loop.
bool PlainGLClipLoop::Make(const std::vector<PlainGLClipDraw>& draws, uint32_t clearColor, bool clearColour) {
    std::shared_ptr<d3d7impl::Core> core = LiveCore();
    if (impl_ || !core) return false;
    auto* im = new Impl;
    impl_ = im;
    im->core = core;
    if (!im->gl.Load()) return false;
    im->clearColor = clearColor;
    im->clearColour = clearColour;
    for (const PlainGLClipDraw& d : draws) {
        if (d.vertices.empty()) continue;
        im->buffers.push_back(im->gl.Upload(d.vertices.data(), d.vertices.size() * sizeof(PlainGLClipVertex)));
        im->counts.push_back(GLsizei(d.vertices.size()));
        im->draws.push_back(d);
        im->draws.back().vertices.clear();
    }
    im->gl.Bind(GL_ARRAY_BUFFER, 0);
    return true;
}

bool PlainGLClipLoop::DrawFrame(bool present) {
    Impl* im = impl_;
    if (!im || LiveCore() != im->core) return false;
    d3d7impl::Core& core = *im->core;
    // No viewport is set here, as each draw carries its own and the first of a frame applies it.
    if (core.plainLoopState != im->number) {
        PlainState(core);
        ClipCamera();
        ClipClientArrays();
        core.plainLoopState = im->number;
    }
    ClearClipFrame(im->clearColor, im->clearColour);
    const PlainGLClipDraw* prev = nullptr; // the frame's first draw sets its whole state
    for (size_t i = 0; i < im->draws.size(); ++i) {
        const PlainGLClipDraw& d = im->draws[i];
        ApplyClipState(core, d, prev);
        im->gl.Bind(GL_ARRAY_BUFFER, im->buffers[i]);
        ClipArrays(core, nullptr, d.fog); // offsets into the bound buffer
        glDrawArrays(GL_TRIANGLES, 0, im->counts[i]);
        // Points into the draws vector, which does not change after Make, so it stays valid
        // through the frame.
        prev = &d;
    }
    im->gl.Bind(GL_ARRAY_BUFFER, 0); // the device's arrays are in its own memory
    if (present) core.Present();
    glFinish();
    return true;
}

} // namespace d3d7

namespace d3d7impl {

// Raised by PlainGLCaptureStart and lowered by PlainGLCaptureStop.
std::atomic<bool> g_capturing{false};

// Records a draw as plain triangles in clip space by reading the state and array pointers back
// from OpenGL. It must therefore run with the context current, the arrays set up and enabled as
// for the draw itself, and the data in client memory, since the pointers are read directly.
void CaptureDraw(GLenum mode, GLsizei count, const uint16_t* indices) {
    const std::vector<uint32_t> corners = d3d7::TriangleCorners(mode, uint32_t(std::max(count, 0)), indices);
    if (corners.empty()) return;
    d3d7::PlainGLClipDraw d;
    GLint i = 0;
    GLboolean b = GL_FALSE;
    glGetIntegerv(GL_VIEWPORT, d.viewport);
    d.depthTest = glIsEnabled(GL_DEPTH_TEST);
    glGetIntegerv(GL_DEPTH_FUNC, &i);
    d.depthFunc = unsigned(i);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &b);
    d.depthWrite = b;
    d.blend = glIsEnabled(GL_BLEND);
    glGetIntegerv(GL_BLEND_SRC, &i);
    d.srcFactor = unsigned(i);
    glGetIntegerv(GL_BLEND_DST, &i);
    d.dstFactor = unsigned(i);
    d.alphaTest = glIsEnabled(GL_ALPHA_TEST);
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &i);
    d.alphaFunc = unsigned(i);
    glGetFloatv(GL_ALPHA_TEST_REF, &d.alphaRef);
    d.depthClamp = glIsEnabled(GL_DEPTH_CLAMP);
    d.cull = glIsEnabled(GL_CULL_FACE);
    glGetIntegerv(GL_CULL_FACE_MODE, &i);
    d.cullFace = unsigned(i);
    d.fog = glIsEnabled(GL_FOG);
    if (d.fog) {
        glGetIntegerv(GL_FOG_MODE, &i);
        d.fogMode = unsigned(i);
        glGetFloatv(GL_FOG_START, &d.fogStart);
        glGetFloatv(GL_FOG_END, &d.fogEnd);
        glGetFloatv(GL_FOG_DENSITY, &d.fogDensity);
        float c[4] = {};
        glGetFloatv(GL_FOG_COLOR, c);
        // Clamps and rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.
        auto channel = [](float f) { return uint32_t(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
        d.fogColor = 0xFF000000u | channel(c[0]) << 16 | channel(c[1]) << 8 | channel(c[2]);
    }

    std::shared_ptr<Core> core = CurrentCore();
    // The texture matrix, enables and coordinate pointers are read for the selected unit, so unit
    // 0 is chosen for the queries and the earlier selection put back afterwards. The server and
    // client selections are separate and each needs its own restore.
    GLint unit = GL_TEXTURE0, clientUnit = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &clientUnit);
    if (core && core->fn.ActiveTexture) core->fn.ActiveTexture(GL_TEXTURE0);
    if (core && core->fn.ClientActiveTexture) core->fn.ClientActiveTexture(GL_TEXTURE0);
    float texMatrix[16];
    glGetFloatv(GL_TEXTURE_MATRIX, texMatrix);
    if (glIsEnabled(GL_TEXTURE_2D)) {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &i);
        d.texture = unsigned(i);
        // a stage that passes the vertex colour and alpha on samples nothing
        GLint env = 0, rgb = 0, rgbSource = 0, alpha = 0, alphaSource = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_RGB, &rgb);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_SRC0_RGB, &rgbSource);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, &alpha);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_SRC0_ALPHA, &alphaSource);
        // On unit 0 there is no earlier stage, so GL_PREVIOUS is the vertex colour too. Recording
        // texture 0 makes the replay switch texturing off, where it would otherwise multiply the
        // texture in.
        auto vertexColour = [](GLint source) { return source == GL_PRIMARY_COLOR || source == GL_PREVIOUS; };
        if (env == GL_COMBINE && rgb == GL_REPLACE && alpha == GL_REPLACE && vertexColour(rgbSource) &&
            vertexColour(alphaSource))
            d.texture = 0;
    }
    const bool hasUV = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
    void* uvPtr = nullptr;
    GLint uvStride = 0, uvSize = 2;
    if (hasUV) {
        glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &uvPtr);
        glGetIntegerv(GL_TEXTURE_COORD_ARRAY_STRIDE, &uvStride);
        glGetIntegerv(GL_TEXTURE_COORD_ARRAY_SIZE, &uvSize);
    }
    if (core && core->fn.ActiveTexture) core->fn.ActiveTexture(GLenum(unit));
    if (core && core->fn.ClientActiveTexture) core->fn.ClientActiveTexture(GLenum(clientUnit));

    void* posPtr = nullptr;
    GLint posStride = 0, posSize = 3;
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &posPtr);
    glGetIntegerv(GL_VERTEX_ARRAY_STRIDE, &posStride);
    glGetIntegerv(GL_VERTEX_ARRAY_SIZE, &posSize);
    const bool hasColour = glIsEnabled(GL_COLOR_ARRAY);
    void* colourPtr = nullptr;
    GLint colourStride = 0, colourSize = 4;
    float current[4] = {1, 1, 1, 1};
    if (hasColour) {
        glGetPointerv(GL_COLOR_ARRAY_POINTER, &colourPtr);
        glGetIntegerv(GL_COLOR_ARRAY_STRIDE, &colourStride);
        glGetIntegerv(GL_COLOR_ARRAY_SIZE, &colourSize);
    } else {
        // With no colour array each corner takes the context's current colour.
        glGetFloatv(GL_CURRENT_COLOR, current);
    }
    float modelview[16], projection[16], both[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // Modelview first, then projection, in one matrix, so each corner needs a single transform.
    d3d7::Multiply(projection, modelview, both);
    d.screen = posSize == 4;
    // Comes after the unit selection is restored, so leaving here changes nothing in the context.
    if (!posPtr) return;
    // A stride of 0 means tightly packed: three floats give 12 bytes.
    if (posStride == 0) posStride = posSize * GLint(sizeof(float));
    if (uvStride == 0) uvStride = uvSize * GLint(sizeof(float));
    if (colourStride == 0) colourStride = 4;
    auto byte = [](float f) { return uint32_t(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
    const uint32_t fixedColour =
        byte(current[3]) << 24 | byte(current[0]) << 16 | byte(current[1]) << 8 | byte(current[2]);
    d.vertices.reserve(corners.size());
    for (uint32_t k : corners) {
        d3d7::PlainGLClipVertex out{};
        // Components the array lacks keep OpenGL's defaults, z 0 and w 1.
        float p[4] = {0, 0, 0, 1};
        std::memcpy(p, static_cast<const uint8_t*>(posPtr) + size_t(k) * size_t(posStride),
                    size_t(std::min(posSize, 4)) * sizeof(float));
        float clip[4];
        d3d7::Transform(both, p, clip);
        out.x = clip[0], out.y = clip[1], out.z = clip[2], out.w = clip[3];
        if (hasColour) {
            const uint8_t* c = static_cast<const uint8_t*>(colourPtr) + size_t(k) * size_t(colourStride);
            // The size query answers GL_BGRA for arrays in that order. Both branches build
            // 0xAARRGGBB: the bytes 10 20 30 FF (hex) become 0xFF302010 when blue comes first and
            // 0xFF102030 when red does.
            out.color = colourSize == GL_BGRA
                            ? uint32_t(c[3]) << 24 | uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | c[0]
                            : uint32_t(c[3]) << 24 | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
        } else {
            out.color = fixedColour;
        }
        if (hasUV && uvPtr) {
            // The last component of 1 lets a translation in the texture matrix take effect. The
            // matrix is applied here, so the replay can use the identity; u and v stay 0 when
            // there are no coordinates.
            float t[4] = {0, 0, 0, 1};
            std::memcpy(t, static_cast<const uint8_t*>(uvPtr) + size_t(k) * size_t(uvStride),
                        size_t(std::clamp(uvSize, 1, 2)) * sizeof(float));
            float m[4];
            d3d7::Transform(texMatrix, t, m);
            out.u = m[0], out.v = m[1];
        }
        d.vertices.push_back(out);
    }
    std::lock_guard<std::mutex> lock(d3d7::g_captureMutex);
    auto& captured = d3d7::g_captured;
    // A run of draws with equal state becomes one. That works because the corners are separate
    // triangles already multiplied by their matrices, so nothing but the recorded state sets them
    // apart. Only the newest entry is compared, which keeps the drawing order.
    if (!captured.empty() && d3d7::SameState(captured.back(), d))
        captured.back().vertices.insert(captured.back().vertices.end(), d.vertices.begin(), d.vertices.end());
    else
        captured.push_back(std::move(d));
}

} // namespace d3d7impl

// Plain OpenGL drawing of triangle lists, the baseline of the drawing benchmarks.
#include "platform/d3d7/d3d7_bench.h"

#include "platform/d3d7/d3d7_internal.h"

#include <algorithm>

#ifndef GL_DEPTH_CLAMP
#define GL_DEPTH_CLAMP 0x864F
#endif

namespace d3d7 {

namespace {
std::shared_ptr<d3d7impl::Core> LiveCore() {
    std::shared_ptr<d3d7impl::Core> core = d3d7impl::CurrentCore();
    if (!core || core->Usable() != D3D_OK) return nullptr;
    core->MakeCurrent();
    core->FlushDraws();
    return core;
}

// Whatever the engine's device left enabled is switched off: the loop draws only with the arrays
// and states it sets itself.
void PlainState(d3d7impl::Core& core) {
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    for (GLint u = units - 1; u >= 0; --u) {
        if (core.fn.ActiveTexture) core.fn.ActiveTexture(GLenum(GL_TEXTURE0 + u));
        if (core.fn.ClientActiveTexture) core.fn.ClientActiveTexture(GLenum(GL_TEXTURE0 + u));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        if (!core.fn.ActiveTexture || !core.fn.ClientActiveTexture) break;
    }
    glDisableClientState(GL_FOG_COORD_ARRAY);
    glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
    glDisableClientState(GL_INDEX_ARRAY);
    glDisableClientState(GL_EDGE_FLAG_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisable(GL_DEPTH_CLAMP);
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
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// The device's mapping of Direct3D's clip space and pixel centres onto OpenGL's.
void LoadCamera(const d3d7impl::Core& core, const PlainGLView& view) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    if (view.projection && view.view) {
        const float centre = 63.0f / 128.0f;
        const float dx = 2 * centre / float(core.width), dy = -2 * centre / float(core.height);
        const float fix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, dx, dy, -1, 1};
        glLoadMatrixf(fix);
        glMultMatrixf(view.projection);
    } else {
        glOrtho(0, double(core.width), double(core.height), 0, 0, -1);
    }
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    if (view.projection && view.view)
        glLoadMatrixf(view.view);
    else
        glLoadIdentity();
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
}

void SetBlend(PlainGLBlend blend) {
    if (blend == kPlainGLOpaque) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, blend == kPlainGLAdd ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
}

// A new texture bound to unit 0's 2D target, sampled linearly (the caller has pushed the texture
// state).
GLuint BindNewTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return name;
}
} // namespace

unsigned PlainGLCreateTexture(const uint32_t* argb, int w, int h) {
    return PlainGLCreateTextureStored(argb, w, h, kPlainGL8888);
}

unsigned PlainGLCreateTextureStored(const uint32_t* argb, int w, int h, PlainGLStorage storage) {
    std::shared_ptr<d3d7impl::Core> core = LiveCore();
    if (!core || !argb || w <= 0 || h <= 0) return 0;
    glPushAttrib(GL_TEXTURE_BIT);
    const GLuint name = BindNewTexture();
    const GLint internal = storage == kPlainGL565 ? GL_RGB5 : storage == kPlainGL4444 ? GL_RGBA4 : GL_RGBA8;
    glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, argb);
    glPopAttrib();
    return name;
}

unsigned PlainGLCreateCompressedTexture(const void* blocks, int bytes, int w, int h, bool dxt3) {
    std::shared_ptr<d3d7impl::Core> core = LiveCore();
    if (!core || !core->info.s3tc || !blocks || bytes <= 0 || w <= 0 || h <= 0) return 0;
    glPushAttrib(GL_TEXTURE_BIT);
    const GLuint name = BindNewTexture();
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
    if (!LiveCore() || !texture) return;
    GLuint name = texture;
    glDeleteTextures(1, &name);
}

bool PlainGLDrawFrame(const PlainGLView& view, const PlainGLDraw* draws, int numDraws, bool present) {
    std::shared_ptr<d3d7impl::Core> core = LiveCore();
    if (!core || (numDraws > 0 && !draws) || numDraws < 0) return false;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    PlainState(*core);
    LoadCamera(*core, view);
    glViewport(0, core->DrawableHeight() - int(core->height), GLsizei(core->width), GLsizei(core->height));
    if (view.depthTest) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(GL_TRUE);
    const uint32_t c = view.clearColor;
    glClearColor(float((c >> 16) & 255) / 255.0f, float((c >> 8) & 255) / 255.0f, float(c & 255) / 255.0f,
                 float(c >> 24) / 255.0f);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | (view.clearDepth ? GL_DEPTH_BUFFER_BIT : 0));
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);
    for (int d = 0; d < numDraws; ++d) {
        const PlainGLDraw& draw = draws[d];
        if (!draw.vertices || draw.count <= 0) continue;
        glBindTexture(GL_TEXTURE_2D, draw.texture ? draw.texture : core->whiteTexture);
        SetBlend(draw.blend);
        glDepthMask(draw.depthWrite ? GL_TRUE : GL_FALSE);
        const PlainGLVertex* v = draw.vertices;
        glVertexPointer(3, GL_FLOAT, sizeof(PlainGLVertex), &v->x);
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(PlainGLVertex), &v->color);
        glTexCoordPointer(2, GL_FLOAT, sizeof(PlainGLVertex), &v->u);
        const int step = view.chunk > 0 ? std::max(3, view.chunk / 3 * 3) : draw.count;
        for (int first = 0; first < draw.count; first += step) {
            glDrawArrays(GL_TRIANGLES, first, std::min(step, draw.count - first));
            if (view.chunk > 0) glFlush();
        }
    }
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
    if (present) core->Present();
    return true;
}

bool PlainGLDrawFrame(const PlainGLVertex* v, int count, unsigned texture, bool present) {
    if (!v || count < 0) return false;
    PlainGLDraw draw;
    draw.vertices = v;
    draw.count = count;
    draw.texture = texture;
    return PlainGLDrawFrame(PlainGLView{}, &draw, 1, present);
}

void PlainGLFinish() {
    if (LiveCore()) glFinish();
}

long PlainGLReadPixel(int x, int y) {
    std::shared_ptr<d3d7impl::Core> core = LiveCore();
    if (!core || x < 0 || y < 0 || x >= int(core->width) || y >= int(core->height)) return -1;
    glPushAttrib(GL_PIXEL_MODE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    uint8_t rgb[3] = {};
    glReadPixels(x, core->DrawableHeight() - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    glPopClientAttrib();
    glPopAttrib();
    return long(rgb[0]) << 16 | long(rgb[1]) << 8 | long(rgb[2]);
}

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
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] =
                rows[size_t(height - 1 - y) * size_t(width) + size_t(x)] & 0x00FFFFFFu;
    return true;
}

} // namespace d3d7

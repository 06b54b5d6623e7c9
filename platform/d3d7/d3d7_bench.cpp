// Plain OpenGL drawing of screen triangles, the baseline of the drawing benchmarks.
#include "platform/d3d7/d3d7_bench.h"

#include "platform/d3d7/d3d7_internal.h"

#ifndef GL_DEPTH_CLAMP
#define GL_DEPTH_CLAMP 0x864F
#endif

namespace d3d7 {

namespace {
std::shared_ptr<d3d7impl::Core> LiveCore() {
    std::shared_ptr<d3d7impl::Core> core = d3d7impl::CurrentCore();
    if (!core || core->Usable() != D3D_OK) return nullptr;
    core->MakeCurrent();
    return core;
}
} // namespace

unsigned PlainGLCreateTexture(const uint32_t* argb, int w, int h) {
    std::shared_ptr<d3d7impl::Core> core = LiveCore();
    if (!core || !argb || w <= 0 || h <= 0) return 0;
    glPushAttrib(GL_TEXTURE_BIT);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, argb);
    glPopAttrib();
    return name;
}

void PlainGLDeleteTexture(unsigned texture) {
    if (!LiveCore() || !texture) return;
    GLuint name = texture;
    glDeleteTextures(1, &name);
}

bool PlainGLDrawFrame(const PlainGLVertex* v, int count, unsigned texture, bool present) {
    std::shared_ptr<d3d7impl::Core> core = LiveCore();
    if (!core || !v || count < 0) return false;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    // whatever the engine's device left enabled is switched off: the loop draws only with the
    // arrays and states it sets itself
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    for (GLint u = units - 1; u >= 0; --u) {
        if (core->fn.ActiveTexture) core->fn.ActiveTexture(GLenum(GL_TEXTURE0 + u));
        if (core->fn.ClientActiveTexture) core->fn.ClientActiveTexture(GLenum(GL_TEXTURE0 + u));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        if (!core->fn.ActiveTexture || !core->fn.ClientActiveTexture) break;
    }
    glDisableClientState(GL_FOG_COORD_ARRAY);
    glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
    glDisableClientState(GL_INDEX_ARRAY);
    glDisableClientState(GL_EDGE_FLAG_ARRAY);
    glDisable(GL_DEPTH_CLAMP);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_COLOR_SUM);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_NORMALIZE);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, double(core->width), double(core->height), 0, 0, -1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, core->DrawableHeight() - int(core->height), GLsizei(core->width), GLsizei(core->height));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(PlainGLVertex), &v->x);
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(PlainGLVertex), &v->color);
    glTexCoordPointer(2, GL_FLOAT, sizeof(PlainGLVertex), &v->u);
    glDrawArrays(GL_TRIANGLES, 0, count);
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

} // namespace d3d7

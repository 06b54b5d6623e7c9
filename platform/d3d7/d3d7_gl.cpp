// OpenGL side of the layer: what the machine's OpenGL offers, device capabilities built from it, and
// the context core with its frame-buffer operations (present, read back, write back, clear).
#include "platform/d3d7/d3d7_internal.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#ifndef GL_DEPTH_CLAMP
#define GL_DEPTH_CLAMP 0x864F
#endif
#ifndef GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT 0x84FF
#endif

namespace d3d7impl {
namespace {

// Guards g_current, which CurrentCore and SetCurrentCore may touch from different threads.
std::mutex g_coreMutex;
// Held weakly, so this global never keeps a context alive: once the last owner lets go,
// CurrentCore returns null.
std::weak_ptr<Core> g_current;
std::mutex g_deleteMutex;
// Each entry pairs an OpenGL name with the generation of the context that made it. Both lists are
// guarded by g_deleteMutex.
std::vector<std::pair<GLuint, uint64_t>> g_deletes, g_bufferDeletes;
GLInfo g_probe;
bool g_probed = false;

// Finds the PCI vendor id from the driver's vendor string, 0 when no name matches. The search is
// case-sensitive, which keeps the "ati" in "NVIDIA Corporation" or "Intel Corporation" from
// counting as "ATI".
uint32_t VendorIdOf(const std::string& vendor) {
    auto has = [&](const char* s) { return vendor.find(s) != std::string::npos; };
    if (has("NVIDIA")) return 0x10DE;
    if (has("ATI") || has("AMD")) return 0x1002;
    if (has("Intel")) return 0x8086;
    if (has("Matrox")) return 0x102B;
    if (has("3Dfx")) return 0x121A;
    return 0;
}

} // namespace

// Needs a current context. Several variables are given a fallback before their query, because
// glGetIntegerv leaves its output alone when the driver rejects the enumerant.
void QueryGLInfo(GLInfo& info) {
    auto str = [](GLenum e) {
        const GLubyte* s = glGetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    info.vendor = str(GL_VENDOR);
    info.renderer = str(GL_RENDERER);
    info.version = str(GL_VERSION);
    info.major = info.minor = 0;
    // Takes the leading numbers only: "4.6.0 Example" gives 4 and 6. A string that does not start
    // with a number, such as "OpenGL ES 3.2", leaves both at 0, and valid then ends up false.
    std::sscanf(info.version.c_str(), "%d.%d", &info.major, &info.minor);
    GLint v = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &v);
    info.maxTextureSize = v;
    v = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &v);
    // Kept between 1 and the number of Direct3D stages, so loops over units and the stage counts
    // in DeviceCaps stay in range.
    info.textureUnits = std::clamp(int(v), 1, int(D3DMAXTEXTURESTAGES));
    v = 8;
    glGetIntegerv(GL_MAX_LIGHTS, &v);
    info.maxLights = v;
    GLint vp[2] = {4096, 4096};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, vp);
    // Width and height limits can differ; the smaller one holds for both axes and later becomes
    // the guard band.
    info.maxViewport = std::min(vp[0], vp[1]);
    auto ext = [](const char* name) { return SDL_GL_ExtensionSupported(name) == SDL_TRUE; };
    info.s3tc = ext("GL_EXT_texture_compression_s3tc");
    // Mesa's software rasterisers decode a compressed texel at every sample
    for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer"})
        if (info.renderer.find(name) != std::string::npos) info.softwareRaster = true;
    info.combine3 = ext("GL_ATI_texture_env_combine3");
    // BGRA vertex colours became core in OpenGL 3.2, so a new enough version counts even when
    // neither extension is listed.
    info.bgra = ext("GL_EXT_vertex_array_bgra") || ext("GL_ARB_vertex_array_bgra") || info.major > 3 ||
                (info.major == 3 && info.minor >= 2);
    info.depthClamp = ext("GL_ARB_depth_clamp") || ext("GL_NV_depth_clamp");
    info.fogDistance = ext("GL_NV_fog_distance");
    info.provoking = ext("GL_EXT_provoking_vertex") || ext("GL_ARB_provoking_vertex");
    info.anisotropic = ext("GL_EXT_texture_filter_anisotropic") || ext("GL_ARB_texture_filter_anisotropic");
    info.dot3 = ext("GL_ARB_texture_env_dot3") || info.major >= 2;
    info.maxAnisotropy = 1;
    if (info.anisotropic) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &info.maxAnisotropy);
    info.vendorId = VendorIdOf(info.vendor);
    uint64_t mem = 0;
    if (ext("GL_NVX_gpu_memory_info")) {
        GLint kb = 0;
        glGetIntegerv(0x9048, &kb); // total available memory, kilobytes
        mem = uint64_t(kb) * 1024;
    } else if (ext("GL_ATI_meminfo")) {
        GLint kb[4] = {0, 0, 0, 0};
        glGetIntegerv(0x87FC, kb); // free texture memory, kilobytes
        mem = uint64_t(kb[0]) * 1024;
    }
    // Reached when neither extension exists or the query gave 0. Half the system memory in
    // megabytes, at least 64, shifted to bytes: 16384 MB of RAM gives 8192 MB, which the next line
    // then caps.
    if (mem == 0) mem = uint64_t(std::max(64, SDL_GetSystemRAM() / 2)) << 20; // shares system memory
    // 2047 MB is 2146435072 bytes, just under 2^31, so the figure still fits a signed 32-bit
    // number.
    info.videoMemory = std::min<uint64_t>(mem, uint64_t(2047) << 20);
    // Empties the error queue, so that an enumerant rejected above does not show up later as the
    // failure of some other call.
    while (glGetError() != GL_NO_ERROR) {
    }
    info.valid = info.major >= 2 && info.maxTextureSize > 0;
}

// Fills the table from the current context and returns false if a required entry is missing.
// ProvokingVertex and the buffer functions may stay null without failing the load, so test the
// pointer, or Buffers(), before using them.
bool LoadGLFuncs(GLFuncs& fn) {
    auto load = [](auto& slot, const char* name) {
        // The cast takes its type from the slot itself, so each pointer gets exactly the signature
        // declared in GLFuncs.
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(SDL_GL_GetProcAddress(name));
    };
    load(fn.ActiveTexture, "glActiveTexture");
    load(fn.ClientActiveTexture, "glClientActiveTexture");
    load(fn.CompressedTexImage2D, "glCompressedTexImage2D");
    load(fn.FogCoordPointer, "glFogCoordPointer");
    load(fn.SecondaryColorPointer, "glSecondaryColorPointer");
    load(fn.WindowPos2i, "glWindowPos2i");
    load(fn.ProvokingVertex, "glProvokingVertex");
    load(fn.MultiTexCoord4f, "glMultiTexCoord4f");
    load(fn.GenBuffers, "glGenBuffers");
    load(fn.DeleteBuffers, "glDeleteBuffers");
    load(fn.BindBuffer, "glBindBuffer");
    load(fn.BufferData, "glBufferData");
    load(fn.BufferSubData, "glBufferSubData");
    return fn.ActiveTexture && fn.ClientActiveTexture && fn.CompressedTexImage2D && fn.FogCoordPointer &&
           fn.SecondaryColorPointer && fn.WindowPos2i && fn.MultiTexCoord4f;
}

const GLInfo& MachineGLInfo() {
    if (std::shared_ptr<Core> core = CurrentCore()) return core->info;
    if (g_probed) return g_probe;
    // Set before the attempt, so a failed probe is not repeated: later calls get g_probe with
    // valid still false.
    g_probed = true;
    if (!win32::EnsureSdlVideo()) return g_probe;
    // A hidden window only to ask the driver what it offers; made once per process.
    SDL_Window* w = SDL_CreateWindow("probe", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!w) return g_probe;
    // SDL makes a new context current as it creates it, so the caller's context and window are
    // remembered here and put back at the end.
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    if (SDL_GLContext c = SDL_GL_CreateContext(w)) {
        QueryGLInfo(g_probe);
        SDL_GL_DeleteContext(c);
    }
    SDL_DestroyWindow(w);
    if (previous) SDL_GL_MakeCurrent(previousWindow, previous);
    return g_probe;
}

// Turns the OpenGL limits into a Direct3D 7 description. Features that depend on an extension are
// announced only when info has it, since a game picks its rendering paths from these bits.
D3DDEVICEDESC7 DeviceCaps(const GLInfo& info, bool hardwareTnL) {
    D3DDEVICEDESC7 d{};
    d.dwDevCaps = D3DDEVCAPS_FLOATTLVERTEX | D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
                  D3DDEVCAPS_HWRASTERIZATION | (hardwareTnL ? D3DDEVCAPS_HWTRANSFORMANDLIGHT : 0);
    D3DPRIMCAPS p{};
    p.dwSize = sizeof p;
    p.dwRasterCaps =
        D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE |
        D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_ZBIAS | D3DPRASTERCAPS_WFOG | D3DPRASTERCAPS_ZFOG |
        (info.fogDistance ? D3DPRASTERCAPS_FOGRANGE : 0) | (info.anisotropic ? D3DPRASTERCAPS_ANISOTROPY : 0);
    // One bit for each of the eight comparison functions; OpenGL has an equivalent for all of
    // them.
    p.dwZCmpCaps = 0xFF;
    p.dwAlphaCmpCaps = 0xFF;
    p.dwSrcBlendCaps = 0x1FFF;
    // Same factors as for the source, except source-alpha-saturate, which classic OpenGL accepts
    // only as a source factor.
    p.dwDestBlendCaps = 0x1FFF & ~D3DPBLENDCAPS(D3DBLEND_SRCALPHASAT);
    p.dwShadeCaps =
        D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND | D3DPSHADECAPS_FOGGOURAUD;
    p.dwTextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED;
    p.dwTextureFilterCaps =
        D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
        D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR |
        (info.anisotropic ? D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC : 0);
    p.dwTextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                             D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV;
    d.dpcLineCaps = p;
    d.dpcTriCaps = p;
    d.dwMinTextureWidth = d.dwMinTextureHeight = 1;
    d.dwMaxTextureWidth = d.dwMaxTextureHeight = uint32_t(info.maxTextureSize);
    d.dwMaxTextureRepeat = 32768;
    d.dwMaxAnisotropy = uint32_t(std::max(1.0f, info.maxAnisotropy));
    // OpenGL clips exactly, so any coordinate inside the viewport limits is safe.
    float band = float(info.maxViewport);
    d.dvGuardBandLeft = -band;
    d.dvGuardBandTop = -band;
    d.dvGuardBandRight = band;
    d.dvGuardBandBottom = band;
    // Only the saturating increment and decrement are announced; the wrapping INCR and DECR are
    // left out.
    d.dwStencilCaps = D3DSTENCILCAPS_KEEP | D3DSTENCILCAPS_ZERO | D3DSTENCILCAPS_REPLACE |
                      D3DSTENCILCAPS_INCRSAT | D3DSTENCILCAPS_DECRSAT | D3DSTENCILCAPS_INVERT;
    // The low bits of this field hold the number of texture coordinate sets a vertex may carry.
    d.dwFVFCaps = D3DMAXTEXTURESTAGES;
    uint32_t ops = 0;
    // Collects one capability bit per texture operation, leaving out those that are never offered
    // and those whose extension is absent. Without combine3, for example, ADDSMOOTH and the
    // MODULATE...ADD group disappear while plain MODULATE stays.
    for (uint32_t op = D3DTOP_DISABLE; op <= D3DTOP_DOTPRODUCT3; ++op) {
        bool needsCombine3 = op == D3DTOP_ADDSMOOTH || op == D3DTOP_BLENDTEXTUREALPHAPM ||
                             (op >= D3DTOP_MODULATEALPHA_ADDCOLOR && op <= D3DTOP_MODULATEINVCOLOR_ADDALPHA);
        if (op == D3DTOP_PREMODULATE || op == D3DTOP_BUMPENVMAP || op == D3DTOP_BUMPENVMAPLUMINANCE) continue;
        if (needsCombine3 && !info.combine3) continue;
        if (op == D3DTOP_DOTPRODUCT3 && !info.dot3) continue;
        ops |= D3DTEXOPCAPS(op);
    }
    d.dwTextureOpCaps = ops;
    d.wMaxTextureBlendStages = uint16_t(info.textureUnits);
    d.wMaxSimultaneousTextures = uint16_t(info.textureUnits);
    d.dwMaxActiveLights = uint32_t(info.maxLights);
    d.dvMaxVertexW = 1e10f;
    d.deviceGUID = hardwareTnL ? IID_IDirect3DTnLHalDevice : IID_IDirect3DHALDevice;
    d.dwVertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 |
                               D3DVTXPCAPS_DIRECTIONALLIGHTS | D3DVTXPCAPS_POSITIONALLIGHTS |
                               D3DVTXPCAPS_LOCALVIEWER;
    return d;
}

// The returned pointer keeps the core alive while the caller holds it; it is null when no core is
// set or the last one is gone.
std::shared_ptr<Core> CurrentCore() {
    std::lock_guard<std::mutex> lock(g_coreMutex);
    return g_current.lock();
}

void SetCurrentCore(const std::shared_ptr<Core>& core) {
    std::lock_guard<std::mutex> lock(g_coreMutex);
    g_current = core;
}

// Can be called from any thread, since it makes no OpenGL call; the name waits until
// DeletePendingTextures runs with a context current. Name 0 means no texture and is ignored.
void QueueTextureDelete(GLuint name, uint64_t generation) {
    if (!name) return;
    std::lock_guard<std::mutex> lock(g_deleteMutex);
    g_deletes.emplace_back(name, generation);
}

void QueueBufferDelete(GLuint name, uint64_t generation) {
    if (!name) return;
    std::lock_guard<std::mutex> lock(g_deleteMutex);
    g_bufferDeletes.emplace_back(name, generation);
}

// Retire makes OpenGL calls and so belongs to the main thread; a core released on another thread
// skips it. After an explicit Retire there is nothing left to do here.
Core::~Core() {
    if (!dead && OnMainThread()) Retire();
}

// A retired core is reported as gone whichever thread asks, because dead is tested first.
HRESULT Core::Usable() const {
    if (dead) return D3DERR_DEVICEGONE;
    if (!OnMainThread()) return D3DERR_NOTMAINTHREAD;
    return D3D_OK;
}

// Height of the window's real drawable, which can be larger than the back buffer. OpenGL counts
// rows from the bottom while the picture sits in the top left corner, so callers subtract from
// this value: with a drawable of 1080 and a picture of 480, the picture's lowest row is 600. Falls
// back to the back buffer height when SDL reports none.
int Core::DrawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(win32::GetSdlWindow(window), &w, &h);
    return h > 0 ? h : int(height);
}

void Core::MakeCurrent() {
    if (SDL_GL_GetCurrentContext() != gl) SDL_GL_MakeCurrent(win32::GetSdlWindow(window), gl);
}

// Must run with this core's context current.
void Core::DeletePendingTextures() {
    std::vector<std::pair<GLuint, uint64_t>> list, buffers;
    {
        // The lists are swapped out under the lock and worked through after it, so other threads
        // can go on queueing during the OpenGL calls.
        std::lock_guard<std::mutex> lock(g_deleteMutex);
        list.swap(g_deletes);
        buffers.swap(g_bufferDeletes);
    }
    // Names of another generation are dropped without a call: the same number in this context may
    // belong to a texture in use.
    for (auto& [name, gen] : list)
        if (gen == generation) glDeleteTextures(1, &name);
    for (auto& [name, gen] : buffers)
        if (gen == generation && fn.DeleteBuffers) fn.DeleteBuffers(1, &name);
}

namespace {
// Pixels from glDrawPixels and glCopyPixels pass through the same fragment stages as triangles, so
// a test, blend, fog or mask left on would alter them. The texture switch here reaches only the
// active unit.
void PlainPixelState() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DITHER);
    glDisable(GL_COLOR_SUM);
    glDisable(GL_TEXTURE_2D);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}
} // namespace

// every texture unit off and the plain state, for pixels copied or drawn as they are
void Core::PixelCopyState() {
    // The texture enable belongs to each unit separately, so every one is visited; unit 0 is left
    // active. Nothing is saved here: callers wrap this in glPushAttrib and glPopAttrib.
    for (int unit = 0; unit < info.textureUnits; ++unit) {
        fn.ActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glDisable(GL_TEXTURE_2D);
    }
    fn.ActiveTexture(GL_TEXTURE0);
    PlainPixelState();
}

void Core::Present() {
    MakeCurrent();
    FlushDraws();
    // After FlushDraws, since draws held back may still use a texture that is queued for deletion.
    DeletePendingTextures();
    SDL_Window* sdl = win32::GetSdlWindow(window);
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(sdl, &dw, &dh);
    // a full screen of a larger mode than the picture: it is shown scaled over the screen, and
    // the back buffer keeps it in its corner for the next frame, as a window keeps it
    if (!fullscreen || dw < int(width) || dh < int(height) || (dw == int(width) && dh == int(height))) {
        SDL_GL_SwapWindow(sdl);
        return;
    }
    // Four bytes a pixel whatever the back buffer's depth, as the read and both draws use BGRA
    // bytes.
    std::vector<uint8_t> picture(size_t(width) * height * 4);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    PixelCopyState();
    // Rows must be tightly packed to match the vector; pixel store settings left by other code
    // would shift them or run past its end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_BACK);
    glReadPixels(0, dh - int(height), GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_BYTE, picture.data());
    // Black for the bars around the fitted picture. The clear covers the whole drawable because
    // PixelCopyState has turned the scissor test off.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const RECT fit = win32::FitPicture(int(width), int(height), dw, dh);
    // If the fitted rectangle is 1440 by 1080 for a 640 by 480 picture, both factors are 2.25.
    glPixelZoom(float(fit.right - fit.left) / float(width), float(fit.bottom - fit.top) / float(height));
    // fit counts from the top, the raster position from the bottom, so its lower edge is flipped.
    // WindowPos2i also bypasses the matrices and the viewport.
    fn.WindowPos2i(fit.left, dh - fit.bottom);
    glDrawPixels(GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_BYTE, picture.data());
    SDL_GL_SwapWindow(sdl);
    // The back buffer's contents are undefined after a swap, so the unscaled picture is drawn
    // again into the top left corner, where the next frame, ReadBack and CopyRegion expect it.
    glPixelZoom(1, 1);
    fn.WindowPos2i(0, dh - int(height));
    glDrawPixels(GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_BYTE, picture.data());
    glPopClientAttrib();
    glPopAttrib();
}

// pitch must be at least width times the bytes per pixel. Any bytes beyond that in a row come out
// as zero.
void Core::ReadBack(std::vector<uint8_t>& out, uint32_t pitch) {
    MakeCurrent();
    FlushDraws();
    bool wide = BackFormat() == Pf::XRGB8888;
    uint32_t bpp = wide ? 4 : 2;
    std::vector<uint8_t> tmp(size_t(width) * height * bpp);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // Without this, OpenGL's default alignment of 4 would pad rows: 3 pixels of 16 bits take 6
    // bytes but would advance by 8, past the end of tmp.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, DrawableHeight() - int(height), GLsizei(width), GLsizei(height), wide ? GL_BGRA : GL_RGB,
                 wide ? GL_UNSIGNED_BYTE : GL_UNSIGNED_SHORT_5_6_5, tmp.data());
    glPopClientAttrib();
    out.assign(size_t(pitch) * height, 0);
    // OpenGL delivers the bottom row first, so the order is reversed: for a height of 480, output
    // row 0 comes from row 479 of tmp.
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(&out[size_t(y) * pitch], &tmp[size_t(height - 1 - y) * width * bpp], size_t(width) * bpp);
}


// The inverse of ReadBack, with the same format and pitch rules; in must hold height rows of pitch
// bytes, the last of which may stop after its pixels.
void Core::WriteBack(const std::vector<uint8_t>& in, uint32_t pitch) {
    MakeCurrent();
    FlushDraws();
    bool wide = BackFormat() == Pf::XRGB8888;
    uint32_t bpp = wide ? 4 : 2;
    std::vector<uint8_t> tmp(size_t(width) * height * bpp);
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(&tmp[size_t(height - 1 - y) * width * bpp], &in[size_t(y) * pitch], size_t(width) * bpp);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    PixelCopyState();
    // A zoom left over from other code would stretch the picture.
    glPixelZoom(1, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glDrawBuffer(GL_BACK);
    fn.WindowPos2i(0, DrawableHeight() - int(height));
    glDrawPixels(GLsizei(width), GLsizei(height), wide ? GL_BGRA : GL_RGB,
                 wide ? GL_UNSIGNED_BYTE : GL_UNSIGNED_SHORT_5_6_5, tmp.data());
    glPopClientAttrib();
    glPopAttrib();
}

// A null rect means the whole back buffer. Stencil is ignored when the context has no stencil
// bits, and a call with nothing left to clear returns before touching any OpenGL state.
void Core::ClearRect(const RECT* rect, uint32_t flags, D3DCOLOR color, float z, uint32_t stencil) {
    MakeCurrent();
    FlushDraws();
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) mask |= GL_COLOR_BUFFER_BIT;
    if (flags & D3DCLEAR_ZBUFFER) mask |= GL_DEPTH_BUFFER_BIT;
    if ((flags & D3DCLEAR_STENCIL) && stencilBits) mask |= GL_STENCIL_BUFFER_BIT;
    if (!mask) return;
    RECT r = rect ? *rect : RECT{0, 0, int32_t(width), int32_t(height)};
    // Clipped to the back buffer: with a width of 640, left -10 and right 50 become 0 to 50. A
    // rectangle wholly outside ends up empty and is dropped.
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, int32_t(width));
    r.bottom = std::min(r.bottom, int32_t(height));
    if (r.right <= r.left || r.bottom <= r.top) return;
    // These groups cover everything changed below: the write masks, the clear values and the
    // scissor.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_SCISSOR_BIT);
    // glClear ignores the viewport, so the scissor is what confines it to the rectangle.
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.left, DrawableHeight() - r.bottom, r.right - r.left, r.bottom - r.top);
    // glClear obeys the write masks; a mask the game left off, such as depth writes, would
    // otherwise make the clear do nothing.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(~0u);
    // The colour is 0xAARRGGBB: 0xFF800000 gives red 128/255, about 0.5, no green or blue, and
    // alpha 1.
    glClearColor(float((color >> 16) & 255) / 255.0f, float((color >> 8) & 255) / 255.0f,
                 float(color & 255) / 255.0f, float(color >> 24) / 255.0f);
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
    glClearStencil(GLint(stencil));
    glClear(mask);
    glPopAttrib();
}

// Empty or inverted rectangles are ignored, so the zoom never divides by zero or mirrors.
// Rectangles are not clipped to the back buffer here.
void Core::CopyRegion(const RECT& src, const RECT& dst) {
    MakeCurrent();
    FlushDraws();
    int sw = src.right - src.left, sh = src.bottom - src.top;
    int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    int drawH = DrawableHeight();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    PixelCopyState();
    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_BACK);
    // Scales from source to target size: 320 pixels wide onto 640 gives 2.
    glPixelZoom(float(dw) / float(sw), float(dh) / float(sh));
    // Both rectangles are placed by their lower left corner, flipped to OpenGL's rows from the
    // bottom, so the image keeps its orientation without a row swap.
    fn.WindowPos2i(dst.left, drawH - dst.bottom);
    glCopyPixels(src.left, drawH - src.bottom, sw, sh, GL_COLOR);
    glPopAttrib();
}

// Can be called again without effect, as dead is set at once; from then on Usable answers
// D3DERR_DEVICEGONE.
void Core::Retire() {
    if (dead) return;
    dead = true;
    if (!gl) return;
    // The held-back draws and the deletions need a live context, so they come before it is
    // released and deleted.
    MakeCurrent();
    FlushDraws();
    DeletePendingTextures();
    if (whiteTexture) glDeleteTextures(1, &whiteTexture);
    whiteTexture = 0;
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(gl);
    gl = nullptr;
    // The window may already be gone by now, so it is checked before it is taken out of full
    // screen.
    if (fullscreen && win32::IsAppWindow(window)) win32::SetWindowFullscreen(window, false, 0, 0, 0);
}

} // namespace d3d7impl

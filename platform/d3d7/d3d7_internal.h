#pragma once
// Inside of the Direct3D 7 layer (not for engine code: it includes SDL and OpenGL).
#include "platform/d3d7/d3d7_record.h"
#include "platform/d3d7/d3dx7.h"
#include "platform/win32/window_sdl.h"

#include <SDL_opengl.h>

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace d3d7impl {

// ---- Tracing: recording, injected failures, last failure ----
extern std::atomic<bool> g_traceOn; // recording on, or failures injected
std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
void SetDetail(const std::string& detail); // why the current call fails
HRESULT FinishTraced(const std::string& text, HRESULT hr);
HRESULT InjectedFor(const std::string& text);
void NoteFailure(const char* name, HRESULT hr);
void RecordEvent(const std::string& text); // an internal step worth seeing (uploads), when recording
bool Recording();

template <class TextFn, class BodyFn> HRESULT Traced(const char* name, TextFn text, BodyFn body) {
    if (!g_traceOn.load(std::memory_order_relaxed)) {
        HRESULT hr = body();
        if (hr < 0) NoteFailure(name, hr);
        return hr;
    }
    std::string t = text();
    if (HRESULT injected = InjectedFor(t)) return FinishTraced(t, injected);
    return FinishTraced(t, body());
}

const char* RenderStateName(uint32_t state); // null for a state without a name
const char* StageStateName(uint32_t state);
const char* PrimitiveName(uint32_t type);
const char* TransformName(uint32_t type);
std::string LockFlagsText(uint32_t flags);
std::string FvfText(uint32_t fvf);

// ---- Reference counting ----
template <class I> class ComObject : public I {
public:
    uint32_t AddRef() override { return refs_.fetch_add(1) + 1; }
    uint32_t Release() override {
        uint32_t left = refs_.fetch_sub(1) - 1;
        if (left == 0) delete this;
        return left;
    }
    HRESULT QueryInterface(REFIID, void** out) override {
        if (out) *out = nullptr;
        return DDERR_NOINTERFACE;
    }

protected:
    std::atomic<uint32_t> refs_{1};
};

// ---- Pixel formats ----
enum class Pf {
    None,
    RGB565,
    XRGB1555,
    ARGB1555,
    ARGB4444,
    RGB888,
    XRGB8888,
    ARGB8888,
    PAL8,
    DXT1,
    DXT2,
    DXT3,
    DXT4,
    DXT5
};
Pf PfFromDD(const DDPIXELFORMAT& format);
DDPIXELFORMAT DDFromPf(Pf pf);
const char* PfName(Pf pf);
bool PfCompressed(Pf pf);
uint32_t PfBytesPerPixel(Pf pf); // 0 for compressed
// Bytes of one level; pitch gets the row pitch (the block-row pitch for DXT).
uint32_t LevelBytes(Pf pf, uint32_t width, uint32_t height, uint32_t* pitch);
// Whole level to 0xAARRGGBB pixels, row by row (alpha 255 where the format has none).
void DecodeLevel(Pf pf, const uint8_t* src, uint32_t pitch, uint32_t width, uint32_t height, uint32_t* out,
                 const PALETTEENTRY* palette);
// 0xAARRGGBB pixels into an uncompressed RGB format (not PAL8, not DXT).
void EncodeLevel(Pf pf, const uint32_t* in, uint32_t width, uint32_t height, uint8_t* dst, uint32_t pitch);

// ---- OpenGL ----
struct GLFuncs {
    void(APIENTRY* ActiveTexture)(GLenum) = nullptr;
    void(APIENTRY* ClientActiveTexture)(GLenum) = nullptr;
    void(APIENTRY* CompressedTexImage2D)(GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei,
                                         const void*) = nullptr;
    void(APIENTRY* FogCoordPointer)(GLenum, GLsizei, const void*) = nullptr;
    void(APIENTRY* SecondaryColorPointer)(GLint, GLenum, GLsizei, const void*) = nullptr;
    void(APIENTRY* WindowPos2i)(GLint, GLint) = nullptr;
    void(APIENTRY* ProvokingVertex)(GLenum) = nullptr;
    void(APIENTRY* MultiTexCoord4f)(GLenum, GLfloat, GLfloat, GLfloat, GLfloat) = nullptr;
    // Buffer objects (OpenGL 1.5).
    void(APIENTRY* GenBuffers)(GLsizei, GLuint*) = nullptr;
    void(APIENTRY* DeleteBuffers)(GLsizei, const GLuint*) = nullptr;
    void(APIENTRY* BindBuffer)(GLenum, GLuint) = nullptr;
    void(APIENTRY* BufferData)(GLenum, std::ptrdiff_t, const void*, GLenum) = nullptr;
    void(APIENTRY* BufferSubData)(GLenum, std::intptr_t, std::ptrdiff_t, const void*) = nullptr;
    bool Buffers() const { return GenBuffers && DeleteBuffers && BindBuffer && BufferData && BufferSubData; }
};

struct GLInfo {
    bool valid = false;
    std::string vendor, renderer, version;
    int major = 0, minor = 0;
    int maxTextureSize = 0;
    int textureUnits = 1;
    int maxLights = 8;
    float maxAnisotropy = 1;
    int maxViewport = 4096;
    bool s3tc = false, combine3 = false, bgra = false, depthClamp = false, fogDistance = false,
         provoking = false, anisotropic = false, dot3 = false;
    bool softwareRaster = false; // texels drawn by the processor (Mesa's llvmpipe and the like)
    uint32_t vendorId = 0;
    uint64_t videoMemory = 0; // bytes
};

// Reads the info of the current context.
void QueryGLInfo(GLInfo& info);
bool LoadGLFuncs(GLFuncs& fn);
// The info of the machine's OpenGL (from the live context, else from a hidden probe made once).
const GLInfo& MachineGLInfo();
D3DDEVICEDESC7 DeviceCaps(const GLInfo& info, bool hardwareTnL);

class Device;
class Surface;

// The OpenGL context of a utility context with its frame buffer; shared by everything bound to it.
class Core {
public:
    ~Core();
    HWND window = nullptr;
    SDL_GLContext gl = nullptr;
    uint64_t generation = 0;
    std::thread::id mainThread;
    uint32_t width = 0, height = 0; // back buffer
    uint32_t colorBits = 32, depthBits = 16, alphaBits = 0, stencilBits = 0;
    bool fullscreen = false;
    uint32_t refresh = 0;
    uint32_t display = 0;
    bool hardwareTnL = true;
    bool dead = false; // retired by a newer context
    GLInfo info;
    GLFuncs fn;
    GLuint whiteTexture = 0;
    DDGAMMARAMP ramp{};
    bool rampApplied = false;
    Device* device = nullptr; // not owned
    // The number of the benchmarks' plain loop that has set the context's state its own way
    // (d3d7_bench.cpp), 0 when none has: another loop sets its own again, and the device builds
    // all of its state again before it draws and clears this.
    uint64_t plainLoopState = 0;

    bool OnMainThread() const { return std::this_thread::get_id() == mainThread; }
    HRESULT Usable() const; // D3D_OK, D3DERR_DEVICEGONE or D3DERR_NOTMAINTHREAD
    int DrawableHeight() const;
    Pf BackFormat() const { return colorBits == 16 ? Pf::RGB565 : Pf::XRGB8888; }
    void MakeCurrent();
    // Draws what the device holds back (every use of the frame buffer past the device comes
    // after it). Main thread.
    void FlushDraws();
    void Present();
    // Back buffer rows (top row first) in BackFormat, and back.
    void ReadBack(std::vector<uint8_t>& out, uint32_t pitch);
    void WriteBack(const std::vector<uint8_t>& in, uint32_t pitch);
    void PixelCopyState();
    void ClearRect(const RECT* rect, uint32_t flags, D3DCOLOR color, float z, uint32_t stencil);
    // Copies a region of the back buffer onto another (scaled), before presenting.
    void CopyRegion(const RECT& src, const RECT& dst);
    void Retire(); // destroys the GL context (main thread)
    void DeletePendingTextures(); // and buffer objects
};

std::shared_ptr<Core> CurrentCore();
void SetCurrentCore(const std::shared_ptr<Core>& core);
// Queue a GL texture of a generation for deletion on the main thread.
void QueueTextureDelete(GLuint name, uint64_t generation);
void QueueBufferDelete(GLuint name, uint64_t generation);

// ---- Objects ----
class Palette : public ComObject<IDirectDrawPalette7> {
public:
    explicit Palette(const PALETTEENTRY* entries);
    HRESULT GetEntries(uint32_t flags, uint32_t start, uint32_t count, PALETTEENTRY* entries) override;
    HRESULT SetEntries(uint32_t flags, uint32_t start, uint32_t count, const PALETTEENTRY* entries) override;
    void Copy(PALETTEENTRY out[256]);
    uint32_t id;
    std::atomic<uint32_t> version{1};

private:
    std::mutex mutex_;
    PALETTEENTRY entries_[256];
};

enum class SurfKind { Memory, Primary, Back, ZBuffer };

class Surface : public ComObject<IDirectDrawSurface7> {
public:
    // A memory surface chain (levels >= 1) or one of the context's buffers.
    static Surface* CreateMemory(Pf pf, uint32_t width, uint32_t height, uint32_t levels,
                                 const DDSCAPS2& caps);
    static Surface* CreateBuffer(SurfKind kind, const std::shared_ptr<Core>& core);

    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT QueryInterface(REFIID iid, void** out) override;
    HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, uint32_t flags, void* event) override;
    HRESULT Unlock(RECT* rect) override;
    HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) override;
    HRESULT GetPixelFormat(DDPIXELFORMAT* format) override;
    HRESULT GetCaps(DDSCAPS2* caps) override;
    HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** surface) override;
    HRESULT Blt(RECT* dstRect, IDirectDrawSurface7* src, RECT* srcRect, uint32_t flags, DDBLTFX* fx) override;
    HRESULT Flip(IDirectDrawSurface7* target, uint32_t flags) override;
    HRESULT SetPalette(IDirectDrawPalette7* palette) override;
    HRESULT GetPalette(IDirectDrawPalette7** palette) override;
    HRESULT IsLost() override;
    HRESULT Restore() override;

    // Main thread: makes the GL texture of the chain current for the core (uploads when changed).
    // False when nothing can be sampled yet (the caller binds white).
    bool Bind(Core& core);
    // Whether Bind would bind the uploaded texture as it is (nothing to upload, no level locked).
    bool BoundAsIs(const Core& core) const;
    void DropGL(); // forget the GL texture (queued for deletion)
    std::string Label() const;

    SurfKind kind = SurfKind::Memory;
    uint32_t id = 0;
    Pf pf = Pf::None;
    uint32_t width = 0, height = 0, pitch = 0;
    uint32_t level = 0;
    DDSCAPS2 caps{};
    std::vector<uint8_t> data;
    Surface* root = this;
    std::vector<Surface*> levels; // root only; levels[0] is the root
    std::shared_ptr<Core> core;   // buffers only
    bool locked = false;
    uint32_t lockFlags = 0;
    // Root only, guarded by mutex: palette, GL texture and upload state.
    std::mutex mutex;
    Palette* palette = nullptr;
    bool dirty = true;
    GLuint glTexture = 0;
    uint64_t glGeneration = 0;
    uint32_t uploadedPalette = 0;
    // Sampler state last set on the GL texture (main thread).
    GLint glWrapS = 0, glWrapT = 0, glMin = 0, glMag = 0, glBase = -1;
    float glAniso = -1;
    uint32_t glBorder = 0xFFFFFFFFu;
    bool glBorderSet = false;

    uint32_t Levels() const { return uint32_t(root->levels.size()); }
    bool AnyLevelLocked() const;

private:
    Surface() = default;
    ~Surface() override;
    void Upload(Core& core);
};

// Memory root surfaces alive (for eviction and context changes).
void ForEachTexture(void (*fn)(Surface*));

class VertexBuffer : public ComObject<IDirect3DVertexBuffer7> {
public:
    VertexBuffer(uint32_t fvf, uint32_t count, uint32_t caps);
    ~VertexBuffer() override;
    HRESULT Lock(uint32_t flags, void** data, uint32_t* size) override;
    HRESULT Unlock() override;
    HRESULT Optimize(IDirect3DDevice7* device, uint32_t flags) override;
    HRESULT GetVertexBufferDesc(D3DVERTEXBUFFERDESC* desc) override;
    uint32_t id, fvf, count, caps, stride;
    std::vector<uint8_t> data;
    std::atomic<bool> locked{false};
    bool optimized = false;
    std::atomic<uint32_t> version{0}; // counts unlocks: each may have changed any vertex
    // The buffer object the device draws from (main thread): the vertex ranges in valid are
    // what data held at glVersion, sorted and apart.
    GLuint glBuffer = 0;
    uint64_t glGeneration = 0;
    uint32_t glVersion = 0;
    std::vector<std::pair<uint32_t, uint32_t>> valid; // [first, end)
};

class DirectDraw;
class Direct3D : public ComObject<IDirect3D7> {
public:
    Direct3D(uint32_t display, std::shared_ptr<Core> core);
    HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK7 callback, void* context) override;
    HRESULT CreateVertexBuffer(D3DVERTEXBUFFERDESC* desc, IDirect3DVertexBuffer7** buffer,
                               uint32_t flags) override;
    HRESULT EvictManagedTextures() override;
    uint32_t display;
    std::shared_ptr<Core> core;
};

class DirectDraw : public ComObject<IDirectDraw7> {
public:
    DirectDraw(uint32_t display, std::shared_ptr<Core> core);
    HRESULT QueryInterface(REFIID iid, void** out) override;
    HRESULT GetDeviceIdentifier(DDDEVICEIDENTIFIER2* id, uint32_t flags) override;
    HRESULT EnumDisplayModes(uint32_t flags, DDSURFACEDESC2* filter, void* context,
                             LPDDENUMMODESCALLBACK2 callback) override;
    HRESULT GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps) override;
    HRESULT GetAvailableVidMem(DDSCAPS2* caps, uint32_t* total, uint32_t* free) override;
    HRESULT SetCooperativeLevel(HWND window, uint32_t flags) override;
    HRESULT SetDisplayMode(uint32_t width, uint32_t height, uint32_t bpp, uint32_t refresh,
                           uint32_t flags) override;
    HRESULT RestoreDisplayMode() override;
    HRESULT GetDisplayMode(DDSURFACEDESC2* mode) override;
    HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, IUnknown* outer) override;
    HRESULT CreatePalette(uint32_t flags, const PALETTEENTRY* entries, IDirectDrawPalette7** palette,
                          IUnknown* outer) override;
    HRESULT WaitForVerticalBlank(uint32_t flags, void* event) override;
    uint32_t display;
    std::shared_ptr<Core> core;
    HWND coopWindow = nullptr;
    uint32_t coopFlags = 0;
    bool modeSet = false;
    uint32_t modeWidth = 0, modeHeight = 0, modeBpp = 0, modeRefresh = 0;
};

// Display modes of a display (sizes from SDL, each at 32 and 16 bits), in SDL's order.
struct DisplayMode {
    uint32_t width, height, bpp, refresh;
};
std::vector<DisplayMode> DisplayModes(uint32_t display);
uint32_t DisplayCount();
GUID DisplayGuid(uint32_t display);
std::string DisplayDescription(uint32_t display);

Device* CreateDevice(const std::shared_ptr<Core>& core);

// The benchmarks' capture of drawn triangles (d3d7_bench.cpp): while on, the device calls
// CaptureDraw with what it is about to give glDrawArrays / glDrawElements, its state applied.
extern std::atomic<bool> g_capturing;
void CaptureDraw(GLenum mode, GLsizei count, const uint16_t* indices);
IDirect3DDevice7* AsInterface(Device* device);
IDirectDrawGammaControl* MakeGammaControl(const std::shared_ptr<Core>& core);

} // namespace d3d7impl

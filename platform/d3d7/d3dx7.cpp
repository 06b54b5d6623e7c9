// The utility library: device list, context creation and the context object.
#include "platform/d3d7/d3d7_internal.h"

#include <cstring>

namespace d3d7impl {
namespace {

// D3DXInitialize sets this and D3DXUninitialize clears it. While it is false, D3DXGetDeviceCount
// gives 0 and the description and context calls return D3DXERR_D3DXNOTSTARTEDYET. It is a plain
// bool without a lock, which relies on these calls staying on the main thread.
bool g_started = false;
// Numbers the cores that MakeContext builds. The value is raised before it is taken, so the first
// core gets 1, and a core that is refused afterwards has still used up its number.
std::atomic<uint64_t> g_generations{0};

// Log text of one argument: 0xFFFFFFFF prints as DEFAULT and 640 as "640", so the log shows which
// choices the caller left open.
std::string DefaultOr(uint32_t v) {
    return v == D3DX_DEFAULT ? std::string("DEFAULT") : Fmt("%u", v);
}

// Holds one reference to each object of the context and hands out further ones through Ref. Size,
// bit depths and window live in the shared core. UpdateFrame, Clear and Resize ask core_->Usable()
// first, so they return its error once the core is retired; the clear values are plain members and
// can be set without that check.
class Context : public ComObject<ID3DXContext> {
public:
    // Expects a core whose size and bit depths are already filled in, as MakeContext does. The
    // references taken here are the ones the destructor gives back.
    explicit Context(std::shared_ptr<Core> core) : core_(std::move(core)) {
        dd_ = new DirectDraw(core_->display, core_);
        d3d_ = new Direct3D(core_->display, core_);
        device_ = AsInterface(CreateDevice(core_));
        primary_ = Surface::CreateBuffer(SurfKind::Primary, core_);
        back_ = Surface::CreateBuffer(SurfKind::Back, core_);
        z_ = Surface::CreateBuffer(SurfKind::ZBuffer, core_);
    }
    // Releases in reverse order of creation. An object the caller still holds lives on through the
    // caller's own reference. core_ is a member, so it is let go after this body has run and is
    // still there during the releases.
    ~Context() override {
        z_->Release();
        back_->Release();
        primary_->Release();
        device_->Release();
        d3d_->Release();
        dd_->Release();
    }
    IDirectDraw7* GetDD() override { return Ref(dd_); }
    IDirect3D7* GetD3D() override { return Ref(d3d_); }
    IDirect3DDevice7* GetD3DDevice() override { return Ref(device_); }
    IDirectDrawSurface7* GetPrimary() override { return Ref(primary_); }
    // An index other than 0 gives null and adds no reference, in line with GetNumBackBuffers
    // answering 1.
    IDirectDrawSurface7* GetBackBuffer(uint32_t which) override { return which == 0 ? Ref(back_) : nullptr; }
    IDirectDrawSurface7* GetZBuffer() override { return Ref(z_); }
    HWND GetWindow() override { return core_->window; }

    HRESULT UpdateFrame(uint32_t flags) override {
        return Traced(
            "UpdateFrame", [&] { return Fmt("UpdateFrame flags=%u", flags); },
            [&]() -> HRESULT {
                // Usable gives zero when drawing is possible; a nonzero code is handed to the
                // caller unchanged and nothing is presented.
                if (HRESULT hr = core_->Usable()) return hr;
                core_->Present();
                return D3D_OK;
            });
    }
    // The setters store their value and touch no OpenGL state; it takes effect at the next Clear,
    // which passes all three on.
    HRESULT SetClearColor(D3DCOLOR color) override {
        clearColor_ = color;
        return D3D_OK;
    }
    D3DCOLOR GetClearColor() override { return clearColor_; }
    HRESULT SetClearDepth(float z) override {
        // Written as a negated range test so that NaN is refused too: both comparisons are false
        // for it. The ends 0 and 1 are accepted, and a refused value leaves the old depth in
        // place.
        if (!(z >= 0 && z <= 1)) return D3DXERR_INVALIDPARAMETER;
        clearDepth_ = z;
        return D3D_OK;
    }
    float GetClearDepth() override { return clearDepth_; }
    HRESULT SetClearStencil(uint32_t stencil) override {
        clearStencil_ = stencil;
        return D3D_OK;
    }
    HRESULT Clear(uint32_t flags) override {
        return Traced(
            "Clear",
            [&] { return Fmt("Clear context flags=%u color=0x%08X z=%g", flags, clearColor_, clearDepth_); },
            [&]() -> HRESULT {
                if (HRESULT hr = core_->Usable()) return hr;
                // One unknown bit refuses the whole call before anything is cleared, even if the
                // other bits are valid.
                if (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))
                    return D3DXERR_INVALIDPARAMETER;
                core_->ClearRect(nullptr, flags, clearColor_, clearDepth_, clearStencil_);
                return D3D_OK;
            });
    }
    // The window changes first and the records follow once it has succeeded, so a refused size
    // leaves the core and the surfaces describing the old one.
    HRESULT Resize(uint32_t width, uint32_t height) override {
        return Traced(
            "Resize", [&] { return Fmt("Resize %ux%u", width, height); },
            [&]() -> HRESULT {
                if (HRESULT hr = core_->Usable()) return hr;
                // The same limits as in MakeContext. They keep the casts to int below in range,
                // and they also refuse D3DX_DEFAULT, which has no meaning here.
                if (width == 0 || height == 0 || width > 16384 || height > 16384)
                    return D3DXERR_INVALIDPARAMETER;
                // A fullscreen context changes the display mode and keeps the refresh rate it was
                // created with; a windowed one changes the client area.
                bool ok = core_->fullscreen
                              ? win32::SetWindowFullscreen(core_->window, true, int(width), int(height),
                                                           int(core_->refresh))
                              : win32::SetWindowClientSize(core_->window, int(width), int(height));
                if (!ok) {
                    SetDetail(win32::GetLastWindowError());
                    return D3DXERR_INVALIDMODE;
                }
                core_->width = width;
                core_->height = height;
                // Each surface carries its own width, height and pitch, so all three must be
                // brought in line with the core.
                for (Surface* s : {primary_, back_, z_}) {
                    s->width = width;
                    s->height = height;
                    // LevelBytes is called for the pitch it writes. A surface without a pixel
                    // format has no row size to work out and is skipped.
                    if (s->pf != Pf::None) LevelBytes(s->pf, width, height, &s->pitch);
                }
                // The viewport is reset to the whole new area with the full depth range. The size
                // has already changed by now, and the result of SetViewport becomes the result of
                // Resize.
                D3DVIEWPORT7 vp{0, 0, width, height, 0, 1};
                return device_->SetViewport(&vp);
            });
    }
    // Each pointer may be null if the caller does not want that value.
    HRESULT GetNumBits(uint32_t* color, uint32_t* depth, uint32_t* alpha, uint32_t* stencil) override {
        if (color) *color = core_->colorBits;
        if (depth) *depth = core_->depthBits;
        if (alpha) *alpha = core_->alphaBits;
        if (stencil) *stencil = core_->stencilBits;
        return D3D_OK;
    }
    uint32_t GetNumBackBuffers() override { return 1; }

private:
    // Adds the reference that goes to the caller. The pointer must not be null, because AddRef is
    // called through it.
    template <class T> static T* Ref(T* p) {
        p->AddRef();
        return p;
    }
    std::shared_ptr<Core> core_;
    IDirectDraw7* dd_ = nullptr;
    IDirect3D7* d3d_ = nullptr;
    IDirect3DDevice7* device_ = nullptr;
    Surface* primary_ = nullptr;
    Surface* back_ = nullptr;
    Surface* z_ = nullptr;
    // Until a setter is called, Clear uses colour 0, the far depth 1 and stencil 0.
    D3DCOLOR clearColor_ = 0;
    float clearDepth_ = 1;
    uint32_t clearStencil_ = 0;
};

// Works in stages: check the arguments and resolve the defaults, retire the old core, prepare the
// window, create the OpenGL context, compare what the driver gave with what was asked, and publish
// the new core last. A failure in the first stage leaves the present context working; a later one
// finds it already retired.
HRESULT MakeContext(uint32_t deviceIndex, uint32_t flags, HWND window, uint32_t colorBits, uint32_t alphaBits,
                    uint32_t depthBits, uint32_t stencilBits, uint32_t numBackBuffers, uint32_t width,
                    uint32_t height, uint32_t refreshRate, ID3DXContext** out) {
    if (!g_started) return D3DXERR_D3DXNOTSTARTEDYET;
    // After this check *out is set to null, so the failures below leave the caller with a null
    // pointer.
    if (!out) return D3DXERR_NULLPOINTER;
    *out = nullptr;
    if (!win32::IsAppWindow(window)) return D3DXERR_NOWINDOW;
    uint32_t count = D3DXGetDeviceCount();
    // Index 1 is display 0 (1 / 2) with transform and lighting (1 & 1). If the device count is 0,
    // the next line refuses this default as well.
    if (deviceIndex == D3DX_DEFAULT) deviceIndex = 1;
    if (deviceIndex >= count) return D3DXERR_INVALIDD3DXDEVICEINDEX;
    uint32_t color = colorBits == D3DX_DEFAULT ? 32 : colorBits;
    if (color != 16 && color != 32) return D3DXERR_INVALIDPARAMETER;
    // Remembered because the check after creation differs: a default depth takes whatever nonzero
    // depth the context has, an explicit one is a minimum.
    bool depthDefault = depthBits == D3DX_DEFAULT;
    uint32_t depth = depthDefault ? 16 : depthBits;
    uint32_t alpha = alphaBits == D3DX_DEFAULT ? 0 : alphaBits;
    uint32_t stencil = stencilBits == D3DX_DEFAULT ? 0 : stencilBits;
    uint32_t backBuffers = numBackBuffers == D3DX_DEFAULT ? 1 : numBackBuffers;
    if (depth > 32 || alpha > 8 || stencil > 8 || backBuffers > 3) return D3DXERR_INVALIDPARAMETER;
    // Width and height default separately: 800 with a default height takes just the height from
    // the window's client area. The zeros set here are refused below if they are still zero.
    if (width == D3DX_DEFAULT || height == D3DX_DEFAULT) {
        int w = 0, h = 0;
        win32::GetWindowClientSize(window, &w, &h);
        if (width == D3DX_DEFAULT) width = uint32_t(w);
        if (height == D3DX_DEFAULT) height = uint32_t(h);
    }
    if (width == 0 || height == 0 || width > 16384 || height > 16384) return D3DXERR_INVALIDPARAMETER;
    // 0 stands for no chosen rate; WaitForVerticalBlank then asks the display.
    uint32_t refresh = refreshRate == D3DX_DEFAULT ? 0 : refreshRate;
    bool fullscreen = (flags & D3DX_CONTEXT_FULLSCREEN) != 0;

    // Placed after the argument checks so that a bad argument does not cost the caller the running
    // context.
    if (std::shared_ptr<Core> old = CurrentCore()) old->Retire(); // one live context at a time

    win32::WindowGLConfig config;
    // 16-bit colour asks for 5, 6 and 5 bits, 32-bit for 8 each. Alpha is requested separately, so
    // 32-bit colour with default alpha asks for no alpha bits.
    config.red = color == 16 ? 5 : 8;
    config.green = color == 16 ? 6 : 8;
    config.blue = color == 16 ? 5 : 8;
    config.alpha = int(alpha);
    config.depth = int(depth);
    config.stencil = int(stencil);
    if (!win32::PrepareWindowForGL(window, config)) {
        SetDetail(win32::GetLastWindowError());
        return D3DXERR_CAPSNOTSUPPORTED;
    }
    // A windowed context first leaves fullscreen and then sets its client size; the second step is
    // skipped if the first fails.
    bool sized = fullscreen ? win32::SetWindowFullscreen(window, true, int(width), int(height), int(refresh))
                            : (win32::SetWindowFullscreen(window, false, 0, 0, 0) &&
                               win32::SetWindowClientSize(window, int(width), int(height)));
    if (!sized) {
        SetDetail(win32::GetLastWindowError());
        return D3DXERR_INVALIDMODE;
    }
    SDL_Window* sdl = win32::GetSdlWindow(window);
    SDL_GLContext gl = SDL_GL_CreateContext(sdl);
    if (!gl) {
        SetDetail(SDL_GetError());
        return D3DXERR_STARTUPFAILED;
    }
    auto core = std::make_shared<Core>();
    core->window = window;
    core->gl = gl;
    core->mainThread = std::this_thread::get_id();
    core->generation = ++g_generations;
    // These queries need a current context, and SDL_GL_CreateContext has just made the new one
    // current.
    QueryGLInfo(core->info);
    bool funcs = LoadGLFuncs(core->fn);
    GLint got = 0, red = 0, stencilGot = 0;
    // The configuration was a request, so the depth, red and stencil bits that were really given
    // are read back.
    glGetIntegerv(GL_DEPTH_BITS, &got);
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_STENCIL_BITS, &stencilGot);
    // With an explicit depth of 24, a context that has 16 is refused; with the default depth the
    // same context is accepted. A depth of 0 is refused either way, as are fewer stencil bits than
    // asked for and fewer than 5 red bits.
    HRESULT refused = D3D_OK;
    if (!core->info.valid || !funcs) {
        SetDetail("OpenGL 2.1 is needed, the driver gives " + core->info.version);
        refused = D3DXERR_STARTUPFAILED;
    } else if ((!depthDefault && uint32_t(got) < depth) || got == 0 || uint32_t(stencilGot) < stencil ||
               red < 5) {
        SetDetail(Fmt("the context has %d depth, %d stencil and %d red bits", got, stencilGot, red));
        refused = D3DXERR_CAPSNOTSUPPORTED;
    }
    if (refused) {
        core->dead = true;
        // The context is unbound before it is deleted. The core has not been published yet, so it
        // goes away with this function.
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(gl);
        return refused;
    }
    core->width = width;
    core->height = height;
    core->colorBits = color;
    // Depth and stencil record what the driver gave, colour and alpha what was asked for: a
    // request for 16 depth bits answered with 24 is reported as 24.
    core->depthBits = uint32_t(got);
    core->alphaBits = alpha;
    core->stencilBits = uint32_t(stencilGot);
    core->fullscreen = fullscreen;
    core->refresh = refresh;
    // The index packs display and device kind: 3 means display 1 with transform and lighting, 2
    // the same display without.
    core->display = deviceIndex / 2;
    core->hardwareTnL = (deviceIndex & 1) != 0;
    // An identity ramp over 16 bits: 255 * 257 is 65535 and 128 * 257 is 32896. GetGammaRamp
    // returns it until another one is set.
    for (int i = 0; i < 256; ++i)
        core->ramp.red[i] = core->ramp.green[i] = core->ramp.blue[i] = uint16_t(i * 257);
    SDL_GL_SetSwapInterval(fullscreen ? 1 : 0); // a flip waits for the display, a windowed present does not
    glGenTextures(1, &core->whiteTexture);
    glBindTexture(GL_TEXTURE_2D, core->whiteTexture);
    // A single texel with all channels at full, which leaves a colour multiplied by it unchanged.
    // All bytes are equal, so their order does not matter.
    const uint32_t white = 0xFFFFFFFFu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Published once its fields are filled in, and before the Context builds its objects on it.
    SetCurrentCore(core);
    *out = new Context(core);
    return D3D_OK;
}

} // namespace
} // namespace d3d7impl

using namespace d3d7impl;

// No count of calls is kept: a second call succeeds as well, and one D3DXUninitialize then ends
// both.
HRESULT D3DXInitialize() {
    return Traced(
        "D3DXInitialize", [] { return std::string("D3DXInitialize"); },
        []() -> HRESULT {
            if (!win32::EnsureSdlVideo()) {
                SetDetail(win32::GetLastWindowError());
                return D3DXERR_STARTUPFAILED;
            }
            g_started = true;
            return D3D_OK;
        });
}

HRESULT D3DXUninitialize() {
    return Traced(
        "D3DXUninitialize", [] { return std::string("D3DXUninitialize"); },
        []() -> HRESULT {
            if (!g_started) return D3DXERR_D3DXNOTSTARTEDYET;
            // Clears the flag and nothing else; a context that already exists is not retired here.
            g_started = false;
            return D3D_OK;
        });
}

uint32_t D3DXGetDeviceCount() {
    // A count of 0 makes the index checks of the callers refuse every index.
    if (!g_started || !MachineGLInfo().valid) return 0;
    return DisplayCount() * 2;
}

HRESULT D3DXGetDeviceDescription(uint32_t deviceIndex, D3DX_DEVICEDESC* desc) {
    return Traced(
        "D3DXGetDeviceDescription", [&] { return Fmt("D3DXGetDeviceDescription %u", deviceIndex); },
        [&]() -> HRESULT {
            if (!g_started) return D3DXERR_D3DXNOTSTARTEDYET;
            if (!desc) return D3DXERR_NULLPOINTER;
            if (deviceIndex >= D3DXGetDeviceCount()) return D3DXERR_INVALIDD3DXDEVICEINDEX;
            uint32_t display = deviceIndex / 2;
            // Even indices are the rasterising devices, odd ones those with transform and
            // lighting; both of a display share its ddDeviceID.
            bool tnl = (deviceIndex & 1) != 0;
            *desc = D3DX_DEVICEDESC{};
            desc->deviceIndex = deviceIndex;
            desc->hwLevel = tnl ? D3DX_HWLEVEL_TL : D3DX_HWLEVEL_RASTER;
            desc->ddDeviceID = DisplayGuid(display);
            desc->d3dDeviceGuid = tnl ? IID_IDirect3DTnLHalDevice : IID_IDirect3DHALDevice;
            std::string text = DisplayDescription(display);
            // Copies at most 255 characters, which leaves room for the terminator in the 256-byte
            // field.
            size_t n = std::min(sizeof desc->driverDesc - 1, text.size());
            std::memcpy(desc->driverDesc, text.data(), n);
            desc->driverDesc[n] = '\0';
            desc->onPrimary = display == 0;
            return D3D_OK;
        });
}

// The focus window has no name because it is not used. The arguments are logged before MakeContext
// replaces the defaults, so the log shows what the caller passed.
HRESULT D3DXCreateContextEx(uint32_t deviceIndex, uint32_t flags, HWND window, HWND, uint32_t colorBits,
                            uint32_t alphaBits, uint32_t depthBits, uint32_t stencilBits,
                            uint32_t numBackBuffers, uint32_t width, uint32_t height, uint32_t refreshRate,
                            ID3DXContext** context) {
    return Traced(
        "D3DXCreateContextEx",
        [&] {
            return Fmt(
                "D3DXCreateContextEx dev=%s flags=%u color=%s alpha=%s depth=%s stencil=%s backbuffers=%s "
                "size=%sx%s refresh=%s",
                DefaultOr(deviceIndex).c_str(), flags, DefaultOr(colorBits).c_str(),
                DefaultOr(alphaBits).c_str(), DefaultOr(depthBits).c_str(), DefaultOr(stencilBits).c_str(),
                DefaultOr(numBackBuffers).c_str(), DefaultOr(width).c_str(), DefaultOr(height).c_str(),
                DefaultOr(refreshRate).c_str());
        },
        [&]() -> HRESULT {
            return MakeContext(deviceIndex, flags, window, colorBits, alphaBits, depthBits, stencilBits,
                               numBackBuffers, width, height, refreshRate, context);
        });
}

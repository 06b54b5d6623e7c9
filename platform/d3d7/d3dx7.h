#pragma once
// The Direct3D utility library stand-in: its device list, the context that owns the window's OpenGL
// context with its primary, back and depth buffers and device, and the text of every error code.
// Only one context is live at a time: creating a new one retires the old one (its objects then fail
// with D3DERR_DEVICEGONE). The context and everything it hands out belong to the main thread.
#include "platform/d3d7/d3d7.h"

constexpr uint32_t D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr uint32_t D3DX_CONTEXT_FULLSCREEN = 0x1;

// Hardware levels of a device description.
constexpr uint32_t D3DX_HWLEVEL_NULL = D3DX_DEFAULT - 1;
constexpr uint32_t D3DX_HWLEVEL_REFERENCE = D3DX_DEFAULT - 2;
constexpr uint32_t D3DX_HWLEVEL_2D = D3DX_DEFAULT - 3;
constexpr uint32_t D3DX_HWLEVEL_RASTER = D3DX_DEFAULT - 4; // -5
constexpr uint32_t D3DX_HWLEVEL_TL = D3DX_DEFAULT - 5;     // -6

constexpr HRESULT D3DXERR_NOMEMORY = MakeDDResult(2100);
constexpr HRESULT D3DXERR_NULLPOINTER = MakeDDResult(2101);
constexpr HRESULT D3DXERR_INVALIDD3DXDEVICEINDEX = MakeDDResult(2102);
constexpr HRESULT D3DXERR_NOWINDOW = MakeDDResult(2103);
constexpr HRESULT D3DXERR_INVALIDPARAMETER = MakeDDResult(2104);
constexpr HRESULT D3DXERR_D3DXNOTSTARTEDYET = MakeDDResult(2105);
constexpr HRESULT D3DXERR_CAPSNOTSUPPORTED = MakeDDResult(2106); // pixel format (colour/depth) refused
constexpr HRESULT D3DXERR_INVALIDMODE = MakeDDResult(2107);      // display mode or window size refused
constexpr HRESULT D3DXERR_STARTUPFAILED = MakeDDResult(2108);    // no OpenGL 2.1 context
constexpr HRESULT D3DXERR_BADD3DXCONTEXT = MakeDDResult(2109);

// One device of one display: per display a rasterising device and one with transform and lighting.
struct D3DX_DEVICEDESC {
    uint32_t deviceIndex; // argument of D3DXCreateContextEx
    uint32_t hwLevel;     // D3DX_HWLEVEL_RASTER or D3DX_HWLEVEL_TL
    GUID ddDeviceID;      // identifies the display driver (the same for all devices of a display)
    GUID d3dDeviceGuid;
    char driverDesc[256]; // the display driver's description
    bool onPrimary;
};

class ID3DXContext : public IUnknown {
public:
    // Each getter adds a reference the caller releases.
    virtual IDirectDraw7* GetDD() = 0;
    virtual IDirect3D7* GetD3D() = 0;
    virtual IDirect3DDevice7* GetD3DDevice() = 0;
    virtual IDirectDrawSurface7* GetPrimary() = 0;
    virtual IDirectDrawSurface7* GetBackBuffer(uint32_t which) = 0; // only 0 exists
    virtual IDirectDrawSurface7* GetZBuffer() = 0;
    virtual HWND GetWindow() = 0;
    // Presents the back buffer.
    virtual HRESULT UpdateFrame(uint32_t flags) = 0;
    virtual HRESULT SetClearColor(D3DCOLOR color) = 0;
    virtual D3DCOLOR GetClearColor() = 0;
    virtual HRESULT SetClearDepth(float z) = 0;
    virtual float GetClearDepth() = 0;
    virtual HRESULT SetClearStencil(uint32_t stencil) = 0;
    // D3DCLEAR_TARGET / ZBUFFER / STENCIL over the whole back buffer.
    virtual HRESULT Clear(uint32_t flags) = 0;
    // New back-buffer size (windowed); the window follows.
    virtual HRESULT Resize(uint32_t width, uint32_t height) = 0;
    virtual HRESULT GetNumBits(uint32_t* colorBits, uint32_t* depthBits, uint32_t* alphaBits,
                               uint32_t* stencilBits) = 0;
    virtual uint32_t GetNumBackBuffers() = 0;
};

// Starts and stops the library (main thread). Calls other than these fail before D3DXInitialize.
HRESULT D3DXInitialize();
HRESULT D3DXUninitialize();

// Two devices per display, displays in SDL's order.
uint32_t D3DXGetDeviceCount();
HRESULT D3DXGetDeviceDescription(uint32_t deviceIndex, D3DX_DEVICEDESC* desc);

// Makes the window's OpenGL context at the given size and pixel format. D3DX_DEFAULT picks: device
// the primary's T&L device, colour 32, alpha 0, depth 16 or more, stencil 0, one back buffer, the
// window's client size, any refresh rate. Explicit colour (16 or 32) and depth bits are minimums
// that the context must meet; otherwise D3DXERR_CAPSNOTSUPPORTED, and the caller may retry lower.
// With D3DX_CONTEXT_FULLSCREEN the window takes the display mode nearest the size.
HRESULT D3DXCreateContextEx(uint32_t deviceIndex, uint32_t flags, HWND window, HWND focusWindow,
                            uint32_t colorBits, uint32_t alphaBits, uint32_t depthBits, uint32_t stencilBits,
                            uint32_t numBackBuffers, uint32_t width, uint32_t height, uint32_t refreshRate,
                            ID3DXContext** context);

// Text of a result code ("NAME: what it means"), truncated to fit the buffer and always terminated;
// unknown codes give "Unknown error 0x........". Any thread.
HRESULT D3DXGetErrorString(HRESULT hr, uint32_t bufferSize, char* buffer);

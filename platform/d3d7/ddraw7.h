#pragma once
// DirectDraw 7 stand-in, the part of the Direct3D 7 layer that lists displays and modes and holds
// surfaces, palettes and the gamma ramp. Backed by SDL2 and OpenGL 2.1 (compatibility profile):
// - drivers are SDL's displays, modes are what SDL lists for them (16 and 32 bits for each size);
// - every surface is a system-memory buffer; textures reach OpenGL when they are bound, on the main
//   thread, so texture surfaces may be created, locked, filled and released on any thread;
// - the primary and back buffer belong to the utility context (d3dx7.h): locking the back buffer reads
//   the OpenGL frame, unlocking it writes it back; blitting the back buffer onto the primary presents;
// - the gamma ramp goes to SDL and is kept when the display cannot take it, so it always reads back.
// Every operation returns an HRESULT; D3DXGetErrorString (d3dx7.h) gives each code's text and
// d3d7_record.h the recording of calls and the last failure. No SDL or OpenGL type appears here.
#include <cstdint>

#include "platform/win32/window.h"

using HRESULT = int32_t;
inline constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
inline constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
using REFIID = const GUID&;
bool operator==(const GUID& a, const GUID& b);

extern const GUID IID_IDirectDraw7;
extern const GUID IID_IDirect3D7;
extern const GUID IID_IDirectDrawGammaControl;
extern const GUID IID_IDirect3DRGBDevice;
extern const GUID IID_IDirect3DHALDevice;
extern const GUID IID_IDirect3DTnLHalDevice;

// ---- Result codes (DD_OK and D3D_OK are 0; failures are negative) ----
constexpr HRESULT DD_OK = 0;
constexpr HRESULT MakeDDResult(uint32_t code) {
    return HRESULT(0x88760000u | code);
}
constexpr HRESULT DDERR_GENERIC = HRESULT(0x80004005u);
constexpr HRESULT DDERR_UNSUPPORTED = HRESULT(0x80004001u);
constexpr HRESULT DDERR_NOINTERFACE = HRESULT(0x80004002u);
constexpr HRESULT DDERR_OUTOFMEMORY = HRESULT(0x8007000Eu);
constexpr HRESULT DDERR_INVALIDPARAMS = HRESULT(0x80070057u);
constexpr HRESULT DDERR_INVALIDCAPS = MakeDDResult(100);
constexpr HRESULT DDERR_INVALIDMODE = MakeDDResult(120);
constexpr HRESULT DDERR_INVALIDOBJECT = MakeDDResult(130);
constexpr HRESULT DDERR_INVALIDPIXELFORMAT = MakeDDResult(145);
constexpr HRESULT DDERR_INVALIDRECT = MakeDDResult(150);
constexpr HRESULT DDERR_NOEXCLUSIVEMODE = MakeDDResult(225);
constexpr HRESULT DDERR_NOPALETTEATTACHED = MakeDDResult(255);
constexpr HRESULT DDERR_NOTFOUND = MakeDDResult(257);
constexpr HRESULT DDERR_NOTLOCKED = MakeDDResult(584);
constexpr HRESULT DDERR_NOTPALETTIZED = MakeDDResult(589);
constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = MakeDDResult(380);
constexpr HRESULT DDERR_SURFACEBUSY = HRESULT(0x887601AEu);
constexpr HRESULT DDERR_SURFACELOST = HRESULT(0x887601C2u);
constexpr HRESULT DDERR_WRONGMODE = MakeDDResult(587);
constexpr HRESULT DDERR_NODIRECTDRAWHW = MakeDDResult(562);

// ---- Flags ----
constexpr uint32_t DDENUM_ATTACHEDSECONDARYDEVICES = 0x1;
constexpr uint32_t DDENUM_DETACHEDSECONDARYDEVICES = 0x2;
constexpr uint32_t DDENUM_NONDISPLAYDEVICES = 0x4;
constexpr int DDENUMRET_CANCEL = 0;
constexpr int DDENUMRET_OK = 1;

constexpr uint32_t DDSCL_FULLSCREEN = 0x1;
constexpr uint32_t DDSCL_ALLOWREBOOT = 0x2;
constexpr uint32_t DDSCL_NORMAL = 0x8;
constexpr uint32_t DDSCL_EXCLUSIVE = 0x10;

constexpr uint32_t DDSD_CAPS = 0x1;
constexpr uint32_t DDSD_HEIGHT = 0x2;
constexpr uint32_t DDSD_WIDTH = 0x4;
constexpr uint32_t DDSD_PITCH = 0x8;
constexpr uint32_t DDSD_BACKBUFFERCOUNT = 0x20;
constexpr uint32_t DDSD_LPSURFACE = 0x800;
constexpr uint32_t DDSD_PIXELFORMAT = 0x1000;
constexpr uint32_t DDSD_MIPMAPCOUNT = 0x20000;
constexpr uint32_t DDSD_REFRESHRATE = 0x40000;
constexpr uint32_t DDSD_LINEARSIZE = 0x80000;

constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr uint32_t DDPF_FOURCC = 0x4;
constexpr uint32_t DDPF_PALETTEINDEXED8 = 0x20;
constexpr uint32_t DDPF_RGB = 0x40;
constexpr uint32_t DDPF_ZBUFFER = 0x400;

constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t FOURCC_DXT1 = MakeFourCC('D', 'X', 'T', '1');
constexpr uint32_t FOURCC_DXT2 = MakeFourCC('D', 'X', 'T', '2');
constexpr uint32_t FOURCC_DXT3 = MakeFourCC('D', 'X', 'T', '3');
constexpr uint32_t FOURCC_DXT4 = MakeFourCC('D', 'X', 'T', '4');
constexpr uint32_t FOURCC_DXT5 = MakeFourCC('D', 'X', 'T', '5');

constexpr uint32_t DDSCAPS_BACKBUFFER = 0x4;
constexpr uint32_t DDSCAPS_COMPLEX = 0x8;
constexpr uint32_t DDSCAPS_FLIP = 0x10;
constexpr uint32_t DDSCAPS_FRONTBUFFER = 0x20;
constexpr uint32_t DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr uint32_t DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr uint32_t DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr uint32_t DDSCAPS_TEXTURE = 0x1000;
constexpr uint32_t DDSCAPS_3DDEVICE = 0x2000;
constexpr uint32_t DDSCAPS_VIDEOMEMORY = 0x4000;
constexpr uint32_t DDSCAPS_ZBUFFER = 0x20000;
constexpr uint32_t DDSCAPS_MIPMAP = 0x400000;
constexpr uint32_t DDSCAPS2_HINTDYNAMIC = 0x4;
constexpr uint32_t DDSCAPS2_TEXTUREMANAGE = 0x10;

constexpr uint32_t DDLOCK_WAIT = 0x1;
constexpr uint32_t DDLOCK_READONLY = 0x10;
constexpr uint32_t DDLOCK_WRITEONLY = 0x20;
constexpr uint32_t DDLOCK_NOSYSLOCK = 0x800;
constexpr uint32_t DDLOCK_NOOVERWRITE = 0x1000;
constexpr uint32_t DDLOCK_DISCARDCONTENTS = 0x2000;

constexpr uint32_t DDBLT_COLORFILL = 0x400;
constexpr uint32_t DDBLT_WAIT = 0x1000000;
constexpr uint32_t DDFLIP_WAIT = 0x1;
constexpr uint32_t DDWAITVB_BLOCKBEGIN = 0x1;

constexpr uint32_t DDPCAPS_8BIT = 0x4;
constexpr uint32_t DDPCAPS_ALLOW256 = 0x40;

constexpr uint32_t DDCAPS_3D = 0x1;
constexpr uint32_t DDCAPS_BLT = 0x40;
constexpr uint32_t DDCAPS2_PRIMARYGAMMA = 0x20000;
constexpr uint32_t DDCAPS2_CANRENDERWINDOWED = 0x80000;

// ---- Records ----
struct DDPIXELFORMAT {
    uint32_t dwSize;
    uint32_t dwFlags;
    uint32_t dwFourCC;
    uint32_t dwRGBBitCount;
    uint32_t dwRBitMask;
    uint32_t dwGBitMask;
    uint32_t dwBBitMask;
    uint32_t dwRGBAlphaBitMask;
};

struct DDSCAPS2 {
    uint32_t dwCaps;
    uint32_t dwCaps2;
    uint32_t dwCaps3;
    uint32_t dwCaps4;
};

struct DDSURFACEDESC2 {
    uint32_t dwSize; // must be sizeof(DDSURFACEDESC2)
    uint32_t dwFlags;
    uint32_t dwHeight;
    uint32_t dwWidth;
    union {
        int32_t lPitch;        // bytes from one row to the next (uncompressed)
        uint32_t dwLinearSize; // bytes of the whole level (DXT)
    };
    uint32_t dwBackBufferCount;
    uint32_t dwMipMapCount;
    uint32_t dwAlphaBitDepth;
    uint32_t dwRefreshRate;
    void* lpSurface;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS2 ddsCaps;
    uint32_t dwTextureStage;
};

struct DDBLTFX {
    uint32_t dwSize;      // must be sizeof(DDBLTFX)
    uint32_t dwFillColor; // a raw pixel of the destination's format
};

struct DDCAPS {
    uint32_t dwSize; // must be sizeof(DDCAPS)
    uint32_t dwCaps;
    uint32_t dwCaps2;
    uint32_t dwVidMemTotal; // bytes
    uint32_t dwVidMemFree;
    DDSCAPS2 ddsCaps;
};

struct DDDEVICEIDENTIFIER2 {
    char szDriver[512];
    char szDescription[512];
    uint64_t liDriverVersion; // product, version, sub-version, build: 16 bits each, high to low
    uint32_t dwVendorId;
    uint32_t dwDeviceId;
    uint32_t dwSubSysId;
    uint32_t dwRevision;
    GUID guidDeviceIdentifier;
    uint32_t dwWHQLLevel;
};

struct PALETTEENTRY {
    uint8_t peRed;
    uint8_t peGreen;
    uint8_t peBlue;
    uint8_t peFlags;
};

struct DDGAMMARAMP {
    uint16_t red[256];
    uint16_t green[256];
    uint16_t blue[256];
};

// ---- Interfaces (reference counted; Release returns the references left) ----
class IUnknown {
public:
    virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

class IDirectDrawPalette7;
class IDirectDrawSurface7;

using LPDDENUMCALLBACKEXA = int (*)(GUID* guid, char* description, char* name, void* context, void* monitor);
using LPDDENUMMODESCALLBACK2 = HRESULT (*)(DDSURFACEDESC2* mode, void* context);

// Any thread for surfaces, palettes, modes and identifiers; the main thread for display changes.
class IDirectDraw7 : public IUnknown {
public:
    // Display driver identity (the OpenGL renderer's vendor, name and version).
    virtual HRESULT GetDeviceIdentifier(DDDEVICEIDENTIFIER2* id, uint32_t flags) = 0;
    // Calls back once per mode (width, height, bits, refresh) in the order SDL lists them.
    virtual HRESULT EnumDisplayModes(uint32_t flags, DDSURFACEDESC2* filter, void* context,
                                     LPDDENUMMODESCALLBACK2 callback) = 0;
    virtual HRESULT GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps) = 0;
    virtual HRESULT GetAvailableVidMem(DDSCAPS2* caps, uint32_t* total, uint32_t* free) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, uint32_t flags) = 0;
    // Needs DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN with a window; switches it to full screen.
    virtual HRESULT SetDisplayMode(uint32_t width, uint32_t height, uint32_t bpp, uint32_t refresh,
                                   uint32_t flags) = 0;
    virtual HRESULT RestoreDisplayMode() = 0;
    virtual HRESULT GetDisplayMode(DDSURFACEDESC2* mode) = 0;
    // System-memory surfaces: textures (mip chains with DDSCAPS_MIPMAP | DDSCAPS_COMPLEX) and plain
    // off-screen surfaces, in 16-, 24- and 32-bit RGB, 8-bit palettised and DXT1..DXT5.
    virtual HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, IUnknown* outer) = 0;
    virtual HRESULT CreatePalette(uint32_t flags, const PALETTEENTRY* entries, IDirectDrawPalette7** palette,
                                  IUnknown* outer) = 0;
    // Waits for the start of the display's next refresh period (paced by the display's refresh rate).
    virtual HRESULT WaitForVerticalBlank(uint32_t flags, void* event) = 0;
};

class IDirectDrawSurface7 : public IUnknown {
public:
    // Null rect locks the whole surface. The pointer stays valid until Unlock. A second lock of a
    // locked surface gives DDERR_SURFACEBUSY.
    virtual HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, uint32_t flags, void* event) = 0;
    virtual HRESULT Unlock(RECT* rect) = 0;
    virtual HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) = 0;
    virtual HRESULT GetPixelFormat(DDPIXELFORMAT* format) = 0;
    virtual HRESULT GetCaps(DDSCAPS2* caps) = 0;
    // The next level of a mip chain (caps DDSCAPS_TEXTURE | DDSCAPS_MIPMAP), with a reference added.
    virtual HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** surface) = 0;
    // Copies (converting between RGB formats, decompressing DXT), fills (DDBLT_COLORFILL), or, onto
    // the primary from the back buffer, presents the frame.
    virtual HRESULT Blt(RECT* dstRect, IDirectDrawSurface7* src, RECT* srcRect, uint32_t flags,
                        DDBLTFX* fx) = 0;
    // On the primary: presents the back buffer.
    virtual HRESULT Flip(IDirectDrawSurface7* target, uint32_t flags) = 0;
    virtual HRESULT SetPalette(IDirectDrawPalette7* palette) = 0;
    virtual HRESULT GetPalette(IDirectDrawPalette7** palette) = 0;
    virtual HRESULT IsLost() = 0;
    virtual HRESULT Restore() = 0;
};

class IDirectDrawPalette7 : public IUnknown {
public:
    virtual HRESULT GetEntries(uint32_t flags, uint32_t start, uint32_t count, PALETTEENTRY* entries) = 0;
    virtual HRESULT SetEntries(uint32_t flags, uint32_t start, uint32_t count,
                               const PALETTEENTRY* entries) = 0;
};

// Of the primary surface (QueryInterface with IID_IDirectDrawGammaControl). Main thread.
class IDirectDrawGammaControl : public IUnknown {
public:
    virtual HRESULT GetGammaRamp(uint32_t flags, DDGAMMARAMP* ramp) = 0;
    virtual HRESULT SetGammaRamp(uint32_t flags, const DDGAMMARAMP* ramp) = 0;
};

// Lists the display drivers: the primary display driver (null GUID) and, with
// DDENUM_ATTACHEDSECONDARYDEVICES on a machine with several displays, each display with its GUID.
HRESULT DirectDrawEnumerateExA(LPDDENUMCALLBACKEXA callback, void* context, uint32_t flags);
// The DirectDraw object of a driver (null GUID: the primary display); iid must be IID_IDirectDraw7.
HRESULT DirectDrawCreateEx(GUID* guid, void** directDraw, REFIID iid, IUnknown* outer);

// Device enumeration and set-up of the Direct3D renderer, the renderer object's life cycle.
#include <algorithm>
#include <cstring>

#include "engine/base/zExceptionHandler.h"
#include "engine/base/zoption.h"
#include "engine/render/d3d/zRndD3D.h"
#include "engine/render/d3d/zRndD3D_Log.h"

// ---- Globals ----

std::vector<dxDEVICE> dxDevice;
// Equals the size of dxDevice during an enumeration, so before its increment it is the index of
// the device just stored.
int dxDeviceNum = 0;
// Index of the stored device after which the enumeration callbacks ask to stop.
int dxSelectDevice = -1;
// Row of dxDeviceMode that the driver being enumerated will fill. It advances only when a driver
// reported at least one usable mode.
int dxDeviceNumber = 0;
std::vector<std::vector<dxDDMODE>> dxDeviceMode;
// This flag, the GUID and dddi hand the current driver's data from the DirectDraw callback to the
// nested device callback, which has no other access to it.
int dxDeviceGUIDflag = 0;
GUID dxDeviceGUID{};
DDDEVICEIDENTIFIER2 dddi{};
// Slot 0 holds the paletted format, slots 1 to 4 the RGB layouts of kSlots in
// XD3D_EnumTextureCallback. A zeroed slot means the device did not offer that format.
DDPIXELFORMAT pflist[zD3D_NUM_PIXELFORMATS];
// Index i stands for DXT(i + 1), so DXT3 is entry 2.
int supportDXTC[5];
int xd3d_palsupp = 0;
zD3DTEX tex[zD3D_MAX_TEX];

// Gives 0 for a driver number outside the table, so callers can loop over the result without
// checking the number first.
int dxDeviceModeNum(int driver) {
    if (driver < 0 || driver >= int(dxDeviceMode.size())) return 0;
    return int(dxDeviceMode[size_t(driver)].size());
}

uint32_t zCRnd_D3D::xd3d_actFrameNumber = 0;
int zCRnd_D3D::projectionSet = 0;
uint32_t zCRnd_D3D::ambientLightIndex = 0xFFFF;
// The context and the three interfaces below it are static, so other classes reach the device
// through them. XD3D_InitPerDX fills them and XD3D_ReleaseInterfaces releases and nulls them; in
// between they are null.
ID3DXContext* zCRnd_D3D::xd3d_pd3dx = nullptr;
IDirectDraw7* zCRnd_D3D::xd3d_pdd7 = nullptr;
IDirect3D7* zCRnd_D3D::xd3d_pd3d7 = nullptr;
IDirect3DDevice7* zCRnd_D3D::xd3d_pd3dDevice7 = nullptr;
std::atomic<int> zCRnd_D3D::xd3d_dd7inuse{0};
zTRnd_PolyDrawMode zCRnd_D3D::global_PolyDrawMode = zRND_DRAW_MATERIAL;
zCRndD3D_TextureLayer* zCRnd_D3D::s_textureLayer = nullptr;

// Returns 1 on success without logging, and 0 after a warning that joins the text with the D3DX
// error string. It only reports, so stopping or cleaning up is left to the caller.
int DXTryWarning(HRESULT result, const char* text) {
    if (SUCCEEDED(result)) return 1;
    char err[128];
    D3DXGetErrorString(result, sizeof(err), err);
    if (text)
        zD3D_Warn(std::string(text) + " Error: " + err);
    else
        zD3D_Warn(std::string("(w/o info) Error: ") + err);
    return 0;
}

namespace {

const char* kSecRnd = "RENDERER_D3D";

// The options object may not exist yet, in which case the default is used and nothing is read.
int ReadOptBool(const char* sec, const char* key, int def) {
    return zoptions ? zoptions->ReadBool(sec, key, def) : def;
}
int ReadOptInt(const char* sec, const char* key, int def) {
    return zoptions ? zoptions->ReadInt(sec, key, def) : def;
}

// The exception handler takes a plain function, so this one finds the renderer through the global
// pointer. The cast relies on zrenderer being a zCRnd_D3D whenever it is set.
void zD3D_emergencyExit() {
    if (zrenderer) static_cast<zCRnd_D3D*>(zrenderer)->EmergencyExit();
}

// Changes ASCII letters only, which is enough for the adapter names compared in
// zD3D_DecideAdapterFixes.
std::string Upper(const char* s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return u;
}

// Copies a text, cut to fit and always terminated.
template <size_t N> void CopyText(char (&dst)[N], const char* src) {
    // Reading at most N - 1 characters keeps room for the terminator: a 40-character text copied
    // into a 32-byte field keeps 31 characters.
    const size_t n = strnlen(src, N - 1);
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

// ---- Enumeration callbacks ----

HRESULT XD3D_EnumDeviceCallback(char* description, char* name, D3DDEVICEDESC7* desc, void*) {
    if (!description || !desc) return D3DENUMRET_OK;
    dxDEVICE d{};
    if (name) CopyText(d.name, name);
    CopyText(d.description, description);
    d.deviceGUID = desc->deviceGUID;
    d.hasGUID = dxDeviceGUIDflag;
    d.driverGUID = dxDeviceGUID;
    // The mode row of this driver is stored after its devices are enumerated, so this is the
    // number of a row still to come.
    d.driverNumber = dxDeviceNumber;
    // Only the plain HAL device is stored. Software devices and those with another GUID are passed
    // over and use up no device index.
    if (!(d.deviceGUID == IID_IDirect3DHALDevice)) return D3DENUMRET_OK;
    d.hardware = 1;
    CopyText(d.driverDescription, dddi.szDescription);
    zD3D_Info(5, std::string("X: Store Device: ") + d.driverDescription);
    dxDevice.push_back(d);
    const int before = dxDeviceNum++;
    // The comparison uses the index before the increment: with dxSelectDevice 1 the second stored
    // device cancels the enumeration.
    return before == dxSelectDevice ? D3DENUMRET_CANCEL : D3DENUMRET_OK;
}

HRESULT XD3D_EnumModeCallback(DDSURFACEDESC2* mode, void* ctx) {
    auto* row = static_cast<std::vector<dxDDMODE>*>(ctx);
    const int bpp = int(mode->ddpfPixelFormat.dwRGBBitCount);
    // Drops palettized display modes; 16 bits and more are kept.
    if (bpp <= 8) return DDENUMRET_OK;
    row->push_back({int(mode->dwWidth), int(mode->dwHeight), bpp});
    zD3D_Info(8, "X: Device supports mode -  (w*h*bpp) " + zD3D_Num(mode->dwWidth) + "*" +
                     zD3D_Num(mode->dwHeight) + "*" + zD3D_Num(bpp));
    return DDENUMRET_OK;
}

// Runs once per DirectDraw driver. It publishes the driver's GUID and identifier in the globals,
// then enumerates its 3D devices and its display modes, and releases the temporary interfaces
// before returning.
int XD3D_AppIDDEnumCallbackEx(GUID* guid, char*, char*, void*, void*) {
    IDirectDraw7* dd = nullptr;
    if (FAILED(DirectDrawCreateEx(guid, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr)) || !dd)
        return DDENUMRET_OK;
    // A null GUID denotes the primary display driver. The flag records this, because the GUID copy
    // is then all zero and could not tell.
    dxDeviceGUIDflag = guid ? 1 : 0;
    dxDeviceGUID = guid ? *guid : GUID{};
    // Cleared first, so that a failed identifier query leaves empty texts instead of those of the
    // previous driver.
    std::memset(&dddi, 0, sizeof(dddi));
    dd->GetDeviceIdentifier(&dddi, 0);
    IDirect3D7* d3d = nullptr;
    if (SUCCEEDED(dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d))) && d3d) {
        d3d->EnumDevices(XD3D_EnumDeviceCallback, nullptr);
    }
    std::vector<dxDDMODE> row;
    dd->EnumDisplayModes(0, nullptr, &row, XD3D_EnumModeCallback);
    // A driver without usable modes gets no row and does not advance the number, so the rows stay
    // free of gaps.
    if (!row.empty()) {
        if (int(dxDeviceMode.size()) <= dxDeviceNumber) dxDeviceMode.resize(size_t(dxDeviceNumber) + 1);
        dxDeviceMode[size_t(dxDeviceNumber)] = std::move(row);
        dxDeviceNumber++;
    }
    if (d3d) d3d->Release();
    dd->Release();
    return dxDeviceNum - 1 == dxSelectDevice ? DDENUMRET_CANCEL : DDENUMRET_OK;
}

// Rebuilds the device and mode tables from nothing. The counters and the stop index must be set
// before the call, since the callbacks index and compare with them. Device indices held by callers
// refer to the order produced here.
void RunEnumeration(int stopIndex) {
    dxDevice.clear();
    dxDeviceMode.clear();
    dxDeviceNum = 0;
    dxDeviceNumber = 0;
    dxSelectDevice = stopIndex;
    DirectDrawEnumerateExA(XD3D_AppIDDEnumCallbackEx, nullptr,
                           DDENUM_ATTACHEDSECONDARYDEVICES | DDENUM_NONDISPLAYDEVICES);
}

// Sorts each texture format of the device into pflist or supportDXTC. It only ever sets entries,
// so XD3D_InitPort has to clear the tables beforehand.
HRESULT XD3D_EnumTextureCallback(DDPIXELFORMAT* pf, void*) {
    if (!pf) return D3DENUMRET_OK;
    if (pf->dwFlags & DDPF_PALETTEINDEXED8) {
        pflist[0] = *pf;
        zD3D_Info(5, "X: XD3D_EnumTextureCallback: Store Paletted Format");
        xd3d_palsupp = 1;
        return D3DENUMRET_OK;
    }
    if (pf->dwFlags & DDPF_FOURCC) {
        // The order of the codes fixes the meaning of the supportDXTC indices.
        const uint32_t codes[5] = {FOURCC_DXT1, FOURCC_DXT2, FOURCC_DXT3, FOURCC_DXT4, FOURCC_DXT5};
        for (int i = 0; i < 5; i++) {
            if (pf->dwFourCC != codes[i]) continue;
            supportDXTC[i] = 1;
            zD3D_Info(5, "X: XD3D_EnumTextureCallback: Device supports DXT" + zD3D_Num(i + 1));
        }
        return D3DENUMRET_OK;
    }
    // One wanted RGB layout: its pflist index, the bit count and the four channel masks that must
    // all match exactly.
    struct Slot {
        int slot;
        uint32_t bits, r, g, b, a;
    };
    static const Slot kSlots[] = {
        {1, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
        {2, 16, 0xF800, 0x07E0, 0x001F, 0},
        {3, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
        {4, 16, 0x7C00, 0x03E0, 0x001F, 0},
    };
    // The alpha mask field is meaningful only with DDPF_ALPHAPIXELS. Treating it as 0 otherwise is
    // what separates slot 3 from slot 4, whose colour masks are the same: 0x8000 selects 3, and 0
    // selects 4.
    const uint32_t alpha = (pf->dwFlags & DDPF_ALPHAPIXELS) ? pf->dwRGBAlphaBitMask : 0;
    for (const Slot& s : kSlots) {
        if (pf->dwRGBBitCount == s.bits && pf->dwRBitMask == s.r && pf->dwGBitMask == s.g &&
            pf->dwBBitMask == s.b && alpha == s.a) {
            pflist[s.slot] = *pf;
            zD3D_Info(5, "X: XD3D_EnumTextureCallback: Store RGB Format");
        }
    }
    return D3DENUMRET_OK;
}

} // namespace

// ---- Decisions ----

std::vector<D3DX_DEVICEDESC> zD3D_GroupDeviceDescs(const std::vector<D3DX_DEVICEDESC>& descs) {
    std::vector<D3DX_DEVICEDESC> list;
    for (size_t i = 0; i < descs.size(); i++) {
        const D3DX_DEVICEDESC& d = descs[i];
        // Only the last group is compared, so entries of one adapter have to be neighbours to be
        // merged. Within a group a TL entry replaces whatever is there, and a RASTER entry
        // replaces anything but TL: RASTER followed by TL keeps TL, and TL followed by RASTER also
        // keeps TL.
        if (list.empty() || !(d.ddDeviceID == list.back().ddDeviceID)) {
            list.push_back(d);
        } else if (d.hwLevel == D3DX_HWLEVEL_TL ||
                   (list.back().hwLevel != D3DX_HWLEVEL_TL && d.hwLevel == D3DX_HWLEVEL_RASTER)) {
            list.back() = d;
        }
    }
    return list;
}

// Derives the workarounds from the adapter's identity, the options and the raster caps, without
// touching the device or the renderer. XD3D_InitPort applies the result.
zTD3D_AdapterFixes zD3D_DecideAdapterFixes(const DDDEVICEIDENTIFIER2& id, uint32_t rasterCaps) {
    zTD3D_AdapterFixes fixes{};
    const std::string desc = Upper(id.szDescription);
    const bool geforce = id.dwVendorId == 0x10DE && (desc.find("GEFORCE3") != std::string::npos ||
                                                     desc.find("GEFORCE4") != std::string::npos);
    // Both are read at every creation, so a missing entry is written with its default.
    const int hackOpt = ReadOptBool(kSecRnd, "geforce3HackWBufferBug", 1);
    const int forceZ = ReadOptBool(kSecRnd, "zForceZBuffer", 0);
    fixes.geforceHack = geforce && hackOpt;
    // Decided by the description alone, without the vendor id. It also keeps such an adapter out
    // of otherAti below, so it may still use the w-buffer.
    const bool lateRadeon =
        desc.find("RADEON") != std::string::npos &&
        (desc.find("9700") != std::string::npos || desc.find("9000") != std::string::npos ||
         desc.find("9500") != std::string::npos);
    fixes.syncOnAmbientCol = lateRadeon ? ReadOptBool(kSecRnd, "radeonHackAmbientColBug", 1) : 0;
    const bool otherAti = !lateRadeon && id.dwVendorId == 0x1002;
    // The w-buffer needs the raster cap and no objection. With geforceHack set the result is 0
    // even if the cap is present; setting geforce3HackWBufferBug to 0 lifts that one objection,
    // while zForceZBuffer still overrides the rest.
    fixes.useWBuffer = !(otherAti || forceZ || fixes.geforceHack || !(rasterCaps & D3DPRASTERCAPS_WBUFFER));
    return fixes;
}

// ---- Construction ----

zCRnd_D3D::zCRnd_D3D() {
    polyDrawMode = zRND_DRAW_MATERIAL;
    polySortMode = zRND_SORT_NONE;
    material.diffuseRGBA = zVEC4(1, 1, 1, 1);
    material.ambientRGBA = zVEC4(1, 1, 1, 1);
    alphaPolyPool = new zD3D_alphaPoly[MAXALPHAPOLYS];
    zD3D_Info(2, "X: RND_D3D: Initializing Direct3D ...");
    DXTryWarning(D3DXInitialize(), "X: [RND3D-Constructor]: Can't initialize D3DX !");
    zD3D_Info(5, "X: [RND3D-Constructor]: D3DXInitialize done");
    fogDisabledOption = ReadOptBool(kSecRnd, "zFogDisabled", 0);
    radialFog = ReadOptBool(kSecRnd, "zFogRadial", 1);
    syncOnAmbientCol = ReadOptBool(kSecRnd, "zSyncAmbientCol", 0);
    // Type 1 is used only when fog is enabled and radial fog is wanted; either option can force
    // type 2. The defaults, 0 and 1, give type 1.
    fogType = (fogDisabledOption || !radialFog) ? 2 : 1;
    // From here on an unhandled exception leads to EmergencyExit, so that a device created later
    // is released even if the destructor never runs.
    zCExceptionHandler::AddUnhandledExceptionReleaseCallback(zD3D_emergencyExit);
    if (!s_textureLayer) s_textureLayer = zCTex_D3D::S_GetTextureLayer();
    xd3d_pd3dx = nullptr;
    xd3d_pdd7 = nullptr;
    xd3d_pd3d7 = nullptr;
    xd3d_pd3dDevice7 = nullptr;
    XD3D_EnumerateModes();
    for (auto& b : alphaSortBuckets)
        b = nullptr;
    XD3D_FillCaches(zD3D_CACHE_UNKNOWN);
    ResetStatistics();
    surfaceLost = 0;
}

zCRnd_D3D::~zCRnd_D3D() {
    // Removed before the teardown, so that an exception during it cannot start EmergencyExit on a
    // half-destroyed renderer.
    zCExceptionHandler::RemoveUnhandledExceptionReleaseCallback(zD3D_emergencyExit);
    zD3D_Info(5, "X: Shutdown D3D subsystem (Destructor)");
    // The interfaces must be gone before D3DXUninitialize shuts down the library that created
    // them.
    XD3D_ClearDevice();
    if (window || ownWindow) XD3D_CloseWin();
    if (DXTryWarning(D3DXUninitialize(), "X: [RND3D-Destructor]: Can't uninitialize D3DX Utility Library !"))
        zD3D_Info(5, "X: [RND3D-Destructor]: D3DXUninitialize done");
    // Textures saved for a rebuild that never came are still queued here. This runs after
    // XD3D_ClearDevice, which can itself add to the list.
    while (savedTextures) {
        zD3D_savedTexture* n = savedTextures;
        savedTextures = n->next;
        delete n->texConvert;
        delete n;
    }
    delete[] alphaPolyPool;
}

// Sets every cached render state and texture stage state to one value. Callers pass
// zD3D_CACHE_UNKNOWN when the cached values no longer describe what the device holds.
void zCRnd_D3D::XD3D_FillCaches(uint32_t value) {
    for (uint32_t& v : renderStateCache)
        v = value;
    for (auto& stage : texStageStateCache)
        for (uint32_t& v : stage)
            v = value;
}

// Releases surfaces before the device, and the context last, since all the others were obtained
// through it. Each pointer is nulled, so a repeated call or one after a partly failed
// XD3D_InitPerDX skips what is not held.
void zCRnd_D3D::XD3D_ReleaseInterfaces() {
    auto rel = [](auto*& p) {
        if (p) p->Release();
        p = nullptr;
    };
    rel(backBuffer);
    rel(frontBuffer);
    rel(zBuffer);
    rel(gammaControl);
    rel(xd3d_pd3dDevice7);
    rel(xd3d_pd3d7);
    rel(xd3d_pdd7);
    rel(xd3d_pd3dx);
}

// Shortened teardown for the exception handler: it drops the interfaces directly, without the
// texture rescue and vertex buffer work of XD3D_ClearDevice. It ends early when no context exists.
void zCRnd_D3D::EmergencyExit() {
    zCExceptionHandler::RemoveUnhandledExceptionReleaseCallback(zD3D_emergencyExit);
    if (!xd3d_pd3dx) return;
    zD3D_Info(5, "X: EmergencyExit: Releasing all DirectX-Objects ...");
    XD3D_ReleaseInterfaces();
    if (DXTryWarning(D3DXUninitialize(),
                     "X: [RND3D]EmergencyExit: Can't uninitialize D3DX Utility Library !")) {
        zD3D_Info(5, "X: EmergencyExit: D3DXUninitialize done");
        if (window || ownWindow) XD3D_CloseWin();
        if (DXTryWarning(D3DXUninitialize(),
                         "X: [RND3D-Destructor]: Can't uninitialize D3DX Utility Library !"))
            zD3D_Info(5, "X: [RND3D-Destructor]: D3DXUninitialize done");
    }
}

// ---- Enumeration and device switching ----

int zCRnd_D3D::XD3D_EnumerateModes() {
    // No real device has index -1, so the device callback does not cancel at any stored device.
    RunEnumeration(-1);
    numDevices = dxDeviceNum;
    return 0;
}

// Switches between windowed and full screen, or to another size, by tearing the old device down
// and building a new one. Windowed modes always use device 0, whatever number was passed. Returns
// 1 on success or when nothing had to change.
int zCRnd_D3D::XD3D_SetDevice(int device, int x, int y, int bpp, zTRnd_ScreenMode mode) {
    // Refreshes dxDevice, which XD3D_InitPort consults to see whether the device has a driver
    // GUID.
    RunEnumeration(device);
    screenMode = mode;
    win32::ShowCursor(mode != zRND_SCRMODE_FULLSCREEN);
    // Both windowed variants are stored as one, so later tests of screenMode need to know a single
    // value.
    if (mode == zRND_SCRMODE_WINDOWED_2) screenMode = zRND_SCRMODE_WINDOWED;
    int ok;
    if (mode != zRND_SCRMODE_FULLSCREEN) {
        const bool differs = lastDevice != 0 || lastWidth != x || lastHeight != y || lastBpp != bpp;
        // Equal settings are not enough to skip the work: coming from full screen, the device has
        // to be rebuilt even at the same size.
        if (!differs && windowed) return 1;
        if (differs) {
            lastDevice = 0;
            lastWidth = x;
            lastHeight = y;
            lastBpp = bpp;
        } else {
            zD3D_Info(5, "X: XD3D_SetDevice: Switching to windowed on same device ...");
        }
        windowed = 1;
        // Must be set before XD3D_ClearDevice, which then rescues memory-only textures and
        // destroys the vertex buffers. XD3D_InitPort sees the same flag, restores both and clears
        // it.
        rebuildPending = 1;
        XD3D_ClearDevice();
        ok = XD3D_InitPort(x, y, bpp, 0, 0);
        if (ok) activeDevice = 0;
    } else {
        const bool same = lastDevice == device && lastWidth == x && lastHeight == y && lastBpp == bpp;
        if (same && !windowed) return 1;
        if (same) {
            zD3D_Info(5, "X: XD3D_SetDevice: Switching to fullscreen on same device ...");
        } else {
            lastDevice = device;
            lastWidth = x;
            lastHeight = y;
            lastBpp = bpp;
        }
        windowed = 0;
        rebuildPending = 1;
        XD3D_ClearDevice();
        ok = XD3D_InitPort(x, y, bpp, device, 1);
        // Recorded only after success, so activeDevice never names a device that failed to start.
        if (ok) activeDevice = device;
    }
    if (!ok) {
        zerr.Fatal(
            zSTRING("D: Direct3D Renderer: Cannot initialize Direct3D Device. Unsupported Video-Hardware or "
                    "Video-Drivers? Terminating now."));
        return 0;
    }
    return 1;
}

// ---- Port set-up ----

int zCRnd_D3D::XD3D_InitPort(int x, int y, int bpp, int device, int mode) {
    if (s_textureLayer) s_textureLayer->ClearCaches();
    portWidth = x;
    portHeight = y;
    zD3D_Info(5, "X: XD3D_InitPort: " + zD3D_Num(x) + " x " + zD3D_Num(y) + " x " + zD3D_Num(bpp) +
                     "(device:" + zD3D_Num(device) + " mode:" + zD3D_Num(mode) + ")");

    // Only a device with its own driver GUID keeps its number. One on the primary driver, or a
    // number outside the list, is passed on as device 0.
    const bool hasGuid = device >= 0 && device < int(dxDevice.size()) && dxDevice[size_t(device)].hasGUID;
    if (!XD3D_InitPerDX(mode != 0, x, y, bpp, hasGuid ? device : 0)) {
        zD3D_Warn(hasGuid ? "X: XD3D_InitPort: xInitPerID with ID failed !"
                          : "X: XD3D_InitPort: xInitPerDX without ID failed !");
        return 0;
    }
    // Common exit for errors after the device exists: it logs the cause, tears down what was built
    // and yields the 0 that is returned.
    auto fail = [&](HRESULT hr, const char* text) {
        DXTryWarning(hr, text);
        XD3D_ClearDevice();
        return 0;
    };

    screenPixelFormat = DDPIXELFORMAT{};
    // DirectDraw checks dwSize and rejects the structure if it is not filled in; the same holds
    // for DDCAPS further down.
    screenPixelFormat.dwSize = sizeof(screenPixelFormat);
    HRESULT hr = frontBuffer->GetPixelFormat(&screenPixelFormat);
    if (FAILED(hr)) return fail(hr, "X: [RND3D]XD3D_InitPort: Can't get pixel format of the front buffer !");
    D3DVIEWPORT7 vp{0, 0, uint32_t(x), uint32_t(y), 0.0f, 1.0f};
    hr = xd3d_pd3dDevice7->SetViewport(&vp);
    if (FAILED(hr)) return fail(hr, "X: [RND3D]XD3D_InitPort: Can't set viewport !");

    // XD3D_InitPerDX has reset inScene, so a new device gets its scene opened here.
    if (!inScene) {
        DXTryWarning(xd3d_pd3dDevice7->BeginScene(), "X: [RND3D]XD3D_InitPort: Can't begin scene !");
        inScene = 1;
    }
    zCOLOR black(0, 0, 0, 0);
    Vid_Clear(black, 3);
    BeginFrame();
    EndFrame();
    Vid_Blit(1, nullptr, nullptr);
    Vid_Clear(black, 3);

    // The new device starts with its own default states, so values cached for the previous one
    // must not be taken as current when the states below are set.
    XD3D_FillCaches(zD3D_CACHE_UNKNOWN);
    XD3D_SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
    XD3D_SetRenderState(D3DRENDERSTATE_DITHERENABLE, 1);
    XD3D_SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    XD3D_SetRenderState(D3DRENDERSTATE_CLIPPING, 0);
    XD3D_SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    XD3D_SetRenderState(D3DRENDERSTATE_SPECULARENABLE, 0);
    XD3D_SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
    XD3D_SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
    XD3D_SetRenderState(D3DRENDERSTATE_ZBIAS, 0);
    XD3D_SetRenderState(D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1);
    XD3D_SetRenderState(D3DRENDERSTATE_AMBIENT, 0);
    XD3D_SetRenderState(D3DRENDERSTATE_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
    d3dZFunc = D3DCMP_LESSEQUAL;

    deviceIdentifier = DDDEVICEIDENTIFIER2{};
    hr = xd3d_pdd7->GetDeviceIdentifier(&deviceIdentifier, 0);
    if (FAILED(hr)) return fail(hr, "X: [RND3D]XD3D_InitPort: Can't get device identifier !");
    {
        const DDDEVICEIDENTIFIER2& id = deviceIdentifier;
        // The version packs four 16-bit fields, highest first: 0x0005000D000A0064 is logged as
        // product 5, version 13, subversion 10 and build 100.
        const uint64_t v = id.liDriverVersion;
        zD3D_Info(5, std::string("X: D3D Device-Info: szDriver=") + id.szDriver);
        zD3D_Info(5, std::string("X: D3D Device-Info: szDescription=") + id.szDescription);
        zD3D_Info(5, "X: D3D Device-Info: wProduct=" + zD3D_Num((v >> 48) & 0xFFFF));
        zD3D_Info(5, "X: D3D Device-Info: wVersion=" + zD3D_Num((v >> 32) & 0xFFFF));
        zD3D_Info(5, "X: D3D Device-Info: wSubVersion=" + zD3D_Num((v >> 16) & 0xFFFF));
        zD3D_Info(5, "X: D3D Device-Info: wBuild=" + zD3D_Num(v & 0xFFFF));
        zD3D_Info(5, "X: D3D Device-Info: dwVendorId=" + zD3D_Num(id.dwVendorId));
        zD3D_Info(5, "X: D3D Device-Info: dwDeviceId=" + zD3D_Num(id.dwDeviceId));
        zD3D_Info(5, "X: D3D Device-Info: dwSubSysId=" + zD3D_Num(id.dwSubSysId));
        zD3D_Info(5, "X: D3D Device-Info: dwRevision=" + zD3D_Num(id.dwRevision));
    }

    DXTryWarning(xd3d_pd3dDevice7->SetTexture(0, nullptr), "X: [RND3D]XD3D_InitPort: Can't unbind texture !");
    std::memset(tex, 0, sizeof(tex));
    {
        D3DMATERIAL7 m{};
        m.dcvDiffuse = {1, 1, 1, 1};
        m.dcvAmbient = {1, 1, 1, 1};
        DXTryWarning(xd3d_pd3dDevice7->SetMaterial(&m), "X: [RND3D]XD3D_InitPort: Can't set material !");
    }
    // The enumeration callback only adds entries, so formats of the previous device would survive
    // without this clearing.
    xd3d_palsupp = 0;
    std::memset(supportDXTC, 0, sizeof(supportDXTC));
    std::memset(pflist, 0, sizeof(pflist));
    hr = xd3d_pd3dDevice7->EnumTextureFormats(XD3D_EnumTextureCallback, nullptr);
    if (FAILED(hr)) return fail(hr, "X: [RND3D]XD3D_InitPort: Can't enumerate texture formats !");
    paletteSupported = xd3d_palsupp;
    if (xd3d_palsupp) zD3D_Info(5, "X: XD3D_InitPort: Palette format supported");

    D3DDEVICEDESC7 dc{};
    hr = xd3d_pd3dDevice7->GetCaps(&dc);
    if (FAILED(hr)) return fail(hr, "X: [RND3D]XD3D_InitPort: Can't get the caps of the device !");
    zD3D_Info(5, "X: XD3D_InitPort: Maximal texture width  -> " + zD3D_Num(dc.dwMaxTextureWidth));
    zD3D_Info(5, "X: XD3D_InitPort: Maximal texture height -> " + zD3D_Num(dc.dwMaxTextureHeight));
    caps.blendDiffuseAlpha = (dc.dwTextureOpCaps & D3DTEXOPCAPS_BLENDDIFFUSEALPHA) ? 1 : 0;
    caps.stencilSupported = dc.dwStencilCaps != 0;
    // Alpha testing counts as supported only if the greater-or-equal comparison is available.
    alphaTestSupported = (dc.dpcTriCaps.dwAlphaCmpCaps & D3DPCMPCAPS_GREATEREQUAL) ? 1 : 0;
    zD3D_Info(5, alphaTestSupported ? "X: XD3D_InitPort: Alpha testing supported"
                                    : "X: XD3D_InitPort: Alpha testing not supported");

    // Adapter fixes and the depth buffer.
    const zTD3D_AdapterFixes fixes = zD3D_DecideAdapterFixes(deviceIdentifier, dc.dpcTriCaps.dwRasterCaps);
    if (fixes.geforceHack) zD3D_Warn("C: geforce 3 or 4 found, setting to z buffer mode due to driver bug!");
    syncOnAmbientCol = fixes.syncOnAmbientCol;
    int depthOk;
    if (!fixes.useWBuffer) {
        zD3D_Info(5, "X: XD3D_InitPort: no w-buffering");
        wBuffer = 0;
        depthOk = XD3D_SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
    } else {
        wBuffer = 1;
        // The raster cap does not guarantee that the state is accepted, so a refusal falls back to
        // the z-buffer and wBuffer is corrected to match.
        depthOk = XD3D_SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_USEW);
        if (!depthOk) {
            zD3D_Info(5, "X: XD3D_InitPort: no w-buffering");
            wBuffer = 0;
            depthOk = XD3D_SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
        }
    }
    // A missing depth buffer is logged but does not end the set-up.
    if (!depthOk) zD3D_Info(5, "X: XD3D_InitPort: no z-buffering");

    uint32_t colorBits = 0, depthBits = 0, alphaBits = 0, stencilBits = 0;
    // Asks the context for the real depths, because XD3D_InitPerDX may have settled for fewer bits
    // than it first requested.
    xd3d_pd3dx->GetNumBits(&colorBits, &depthBits, &alphaBits, &stencilBits);
    portBpp = bpp;
    zD3D_Info(5, "X: XD3D_InitPort: Color-Buffer depth:" + zD3D_Num(colorBits));
    // A 24-bit buffer becomes W24 with w-buffering and Z24 otherwise. Adapters with this vendor id
    // are given the Z names even when wBuffer is set.
    if (wBuffer && deviceIdentifier.dwVendorId != 0x102B) {
        depthFormat = depthBits == 16   ? zD3D_DEPTH_W16
                      : depthBits == 24 ? zD3D_DEPTH_W24
                      : depthBits == 32 ? zD3D_DEPTH_W32
                                        : zD3D_DEPTH_OTHER;
        zD3D_Info(5, "X: XD3D_InitPort: W-Buffer depth:" + zD3D_Num(depthBits));
    } else {
        depthFormat = depthBits == 16   ? zD3D_DEPTH_Z16
                      : depthBits == 24 ? zD3D_DEPTH_Z24
                      : depthBits == 32 ? zD3D_DEPTH_Z32
                                        : zD3D_DEPTH_OTHER;
        zD3D_Info(5, "X: XD3D_InitPort: Z-Buffer depth:" + zD3D_Num(depthBits));
    }

    caps.guardLeft = dc.dvGuardBandLeft;
    caps.guardTop = dc.dvGuardBandTop;
    caps.guardRight = dc.dvGuardBandRight;
    caps.guardBottom = dc.dvGuardBandBottom;
    // Usable only if the band reaches beyond the port on all four sides. For 800 x 600, a band
    // from -1024 to 2048 both ways qualifies, while one ending at exactly 800 on the right does
    // not.
    caps.guardBandUsable =
        caps.guardLeft < 0 && caps.guardTop < 0 && float(x) < caps.guardRight && float(y) < caps.guardBottom;
    // One limit serves both directions, so the stricter one counts: a device allowing 2048 x 1024
    // gets 1024. The minimum takes the larger value for the same reason.
    caps.maxTextureSize = int(std::min(dc.dwMaxTextureWidth, dc.dwMaxTextureHeight));
    caps.minTextureSize = int(std::max(dc.dwMinTextureWidth, dc.dwMinTextureHeight));
    if (caps.maxTextureSize == 0) {
        zerr.Fatal(zSTRING("D: Direct3D Device reports maximum texture dimension to be 0! Direct3D or the "
                           "VideoDriver fails."));
        XD3D_ClearDevice();
        return 0;
    }
    caps.multiTexture = dc.wMaxSimultaneousTextures > 1;
    caps.maxBlendStages = dc.wMaxTextureBlendStages;
    // Capped at 4: a device with 8 simultaneous textures is driven with 4 stages. The set-up loop
    // below and the unbinding in XD3D_ClearDevice both run to this count.
    caps.numTextureStages = std::clamp(int(dc.wMaxSimultaneousTextures), 0, 4);
    caps.maxActiveLights = int(dc.dwMaxActiveLights);
    caps.reserved1 = 1;
    caps.vertexBuffers = 1;

    DDCAPS ddc{};
    ddc.dwSize = sizeof(ddc);
    hr = xd3d_pdd7->GetCaps(&ddc, nullptr);
    if (FAILED(hr)) return fail(hr, "X: [RND3D]XD3D_InitPort: Can't get caps of DirectDraw !");
    caps.windowedPossible = (ddc.dwCaps2 & DDCAPS2_CANRENDERWINDOWED) ? 1 : 0;
    if (caps.windowedPossible) zD3D_Info(5, "X: XD3D_InitPort: caps - windowed mode possible");
    caps.videoMemTotal = ddc.dwVidMemTotal;
    caps.videoMemFree = ddc.dwVidMemFree;
    zD3D_Info(5, "X: XD3D_InitPort: caps - total videomem:" + zD3D_Num(caps.videoMemTotal));
    zD3D_Info(5, "X: XD3D_InitPort: caps - free videomem:" + zD3D_Num(caps.videoMemFree));
    // Gamma control is an extra interface of the front buffer. If it cannot be had, gammaControl
    // stays null and the set-up continues, since caps were zeroed in XD3D_InitPerDX.
    if (ddc.dwCaps2 & DDCAPS2_PRIMARYGAMMA) {
        hr =
            frontBuffer->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&gammaControl));
        if (SUCCEEDED(hr) && gammaControl) {
            caps.gammaSupported = 1;
            zD3D_Info(5, "X: XD3D_InitPort: caps - gamma correction enabled");
        } else {
            gammaControl = nullptr;
            DXTryWarning(hr, "X: [RND3D]XD3D_InitPort: caps - gamma correction not activated !");
            caps.gammaSupported = 0;
        }
    }
    // Replaces whatever value the option held before, and does so at each set-up on such an
    // adapter.
    if (deviceIdentifier.dwVendorId == 0x102B && zoptions) zoptions->WriteInt("ENGINE", "ZMAXFPS", 400);
    if (dc.dpcTriCaps.dwRasterCaps & D3DPRASTERCAPS_WFOG)
        zD3D_Info(5, "X: XD3D_InitPort: caps - w-based fog supported");

    const int aniso = ReadOptBool("ENGINE", "zTexAnisotropicFiltering", 0);
    anisotropic = aniso ? 1 : 0;
    for (int s = 0; s < caps.numTextureStages; s++) {
        SetTextureStageState(s, zRND_TSS_ADDRESSU, D3DTADDRESS_WRAP);
        SetTextureStageState(s, zRND_TSS_ADDRESSV, D3DTADDRESS_WRAP);
        SetTextureStageState(s, zRND_TSS_MAGFILTER, aniso ? D3DTFG_ANISOTROPIC : D3DTFG_LINEAR);
        SetTextureStageState(s, zRND_TSS_MINFILTER, aniso ? D3DTFN_ANISOTROPIC : D3DTFN_LINEAR);
        SetTextureStageState(s, zRND_TSS_MIPFILTER, D3DTFP_LINEAR);
        SetTextureStageState(s, zRND_TSS_COLORARG1, zRND_TA_TEXTURE);
        SetTextureStageState(s, zRND_TSS_COLORARG2, zRND_TA_CURRENT);
        SetTextureStageState(s, zRND_TSS_ALPHAARG1, zRND_TA_TEXTURE);
        SetTextureStageState(s, zRND_TSS_ALPHAARG2, zRND_TA_CURRENT);
    }

    // Gamma, fog and material are kept in the renderer across device changes. Passing the members
    // back to their own setters sends them to the new device.
    Vid_SetGammaCorrection(gamma, 0.5f, 0.5f);
    SetFogRange(fogNear, fogFar, fogMode);
    SetFogColor(fogColor);
    SetFog(fogEnabled);
    SetMaterial(material);
    if (s_textureLayer) s_textureLayer->ResetSurfaceList();

    // Runs only after a switch made by XD3D_SetDevice. The vertex buffer objects outlived the old
    // device and recreate their contents through callbacks; one that fails is logged and the rest
    // go on.
    if (rebuildPending) {
        zD3D_Info(5, "X: XD3D_InitPort: Start to rebuild vertexbuffers ...");
        zCArray<zCVertexBuffer_D3D*>& list = zCVertexBuffer_D3D::xvb_vertexbufferList;
        for (int i = 0; i < list.GetNum(); i++) {
            if (!list[i]->CallRecreateLostVBCallbacks())
                zD3D_Warn("X: XD3D_InitPort: Can't recreate vertexbuffer at list position " + zD3D_Num(i) +
                          " !");
        }
        zD3D_Info(5, "X: XD3D_InitPort: Vertexbuffers rebuild done.");
        XD3D_TextureRebuild();
        rebuildPending = 0;
    }

    // The set-up and the rebuild may have left stage entries behind, so the bookkeeping starts out
    // with no texture bound.
    for (int s = 0; s < zD3D_MAX_STAGES; s++) {
        stageTexture[s] = nullptr;
        stageSurface[s] = nullptr;
    }
    for (auto& stage : texStageStateCache)
        for (uint32_t& v : stage)
            v = 0xFFFFFFFF;
    // The render-state cache keeps what was sent above.
    delete zD3D_alphaPoly::vertexbufferdyn;
    zD3D_alphaPoly::vertexbufferdyn = new zCVertexBufferDyn(0x1A, 1024);
    // Borrowed from vertexbufferdyn, which owns it. It is therefore never deleted on its own, and
    // both pointers have to be replaced together.
    zD3D_alphaPoly::vertexbuffer = zD3D_alphaPoly::vertexbufferdyn->GetVertexBuffer();
    if (zD3D_alphaPoly::vertexbuffer)
        zD3D_alphaPoly::vertexbuffer->SetPrimitiveType(zVBUFFER_PT_TRIANGLELIST);
    zD3D_alphaPoly::locked = 0;
    zD3D_alphaPoly::startvertex = zD3D_alphaPoly::actvertex = 0;
    zD3D_alphaPoly::numberofvertices = zD3D_alphaPoly::actnov = 0;
    locked = 0;
    return 1;
}

// Picks the adapter, creates the D3DX context with falling demands, and fetches the interfaces the
// renderer works with. Any nonzero flags value means full screen. The result is that of
// XD3D_TestCapabilities, so 1 means the device also has the required features.
int zCRnd_D3D::XD3D_InitPerDX(long flags, int x, int y, int bpp, int device) {
    zD3D_Info(5, "X: XD3D_InitPerDX: D3DXInitialize done");
    const uint32_t count = D3DXGetDeviceCount();
    std::vector<D3DX_DEVICEDESC> descs;
    // At least one description is requested even if the count is 0, so a system without devices
    // normally ends in the error branch below.
    for (uint32_t i = 0; i < std::max<uint32_t>(count, 1); i++) {
        D3DX_DEVICEDESC d{};
        HRESULT hr = D3DXGetDeviceDescription(i, &d);
        if (FAILED(hr)) {
            DXTryWarning(hr, "X: [RND3D]XD3D_InitPerDX: Can't get device description !");
            return 0;
        }
        descs.push_back(d);
    }
    const std::vector<D3DX_DEVICEDESC> list = zD3D_GroupDeviceDescs(descs);
    numDevices = int(list.size());
    for (const D3DX_DEVICEDESC& d : list)
        zD3D_Info(5, std::string("X: XD3D_InitPerDX: Found ") + d.driverDesc);
    // Device numbers run backwards through the grouped list: with three adapters, device 0 is
    // entry 2 and device 2 is entry 0. Device 5 would give -3 and falls into the range check.
    int entry = numDevices - device - 1;
    if (entry < 0 || entry >= numDevices) {
        // A device number the utility library does not list: take its first adapter.
        zD3D_Warn("X: XD3D_InitPerDX: Illegal devicenumber " + zD3D_Num(device) +
                  ", using the first adapter");
        entry = numDevices - 1;
    }
    const D3DX_DEVICEDESC& chosen = list[size_t(entry)];
    zD3D_Info(5, std::string("X: XD3D_InitPerDX: Switching to ") + chosen.driverDesc);
    // Cleared here and not in XD3D_InitPort, which adds its own fields afterwards; a reset there
    // would lose hardwareTnL.
    caps = zTRnd_D3DCaps{};
    caps.hardwareTnL = chosen.hwLevel == D3DX_HWLEVEL_TL;
    zD3D_Info(5, caps.hardwareTnL ? "X: XD3D_InitPerDX: Hardware TnL supported."
                                  : "X: XD3D_InitPerDX: Hardware TnL not supported.");

    uint32_t refresh = zoptions ? zoptions->ReadDWord(kSecRnd, "zVidRefreshRate", 0) : 0;
    // An option value of 0 leaves the choice of refresh rate to D3DX.
    if (refresh == 0) refresh = D3DX_DEFAULT;
    const uint32_t ctxFlags = flags ? D3DX_CONTEXT_FULLSCREEN : 0;
    // The attempts differ only in colour and depth bits, so the other context parameters stay the
    // same through all the fallbacks.
    auto create = [&](uint32_t colorBits, uint32_t depthBits) {
        return D3DXCreateContextEx(chosen.deviceIndex, ctxFlags, window, nullptr, colorBits, D3DX_DEFAULT,
                                   depthBits, 0, D3DX_DEFAULT, uint32_t(x), uint32_t(y), refresh,
                                   &xd3d_pd3dx);
    };
    HRESULT hr = create(uint32_t(bpp), 32);
    if (FAILED(hr)) {
        zD3D_Warn("X: XD3D_InitPerDX: Can't initialize with 32 bit depth buffer, trying 24 bit ... ");
        hr = create(uint32_t(bpp), 24);
    }
    if (FAILED(hr)) {
        zD3D_Warn("X: XD3D_InitPerDX: Can't initialize with 24 bit depth buffer, trying default ... ");
        hr = create(uint32_t(bpp), D3DX_DEFAULT);
    }
    // Skipped for 16 bpp, because the attempt just before was already the same request.
    if (FAILED(hr) && bpp != 16) {
        zD3D_Warn("X: XD3D_InitPerDX: Can't initialize with " + zD3D_Num(bpp) + " bpp - try 16 bpp ... ");
        hr = create(16, D3DX_DEFAULT);
        if (SUCCEEDED(hr)) zD3D_Info(5, "X: XD3D_InitPerDX: Initialized with 16 bpp !");
    }
    if (FAILED(hr)) {
        char err[128];
        D3DXGetErrorString(hr, sizeof(err), err);
        zerr.Fault(zSTRING(std::string("X: XD3D_InitPerDX: Can't create D3DX context ! Error: ") + err));
        // A null context is what XD3D_ClearDevice and EmergencyExit test to see that there is
        // nothing to release.
        xd3d_pd3dx = nullptr;
        return 0;
    }

    int modeW = 0, modeH = 0, modeHz = 0;
    // Full screen may end up in a mode other than the requested one. The difference is only
    // logged; x and y stay as they were passed.
    if (flags && win32::GetWindowFullscreenMode(window, &modeW, &modeH, &modeHz)) {
        const std::string took = zD3D_Num(modeW) + "x" + zD3D_Num(modeH) + " at " + zD3D_Num(modeHz) + " Hz";
        if (modeW != x || modeH != y)
            zD3D_Warn("X: XD3D_InitPerDX: the display lacks " + zD3D_Num(x) + "x" + zD3D_Num(y) +
                      ", full screen takes its nearest mode " + took);
        else
            zD3D_Info(5, "X: XD3D_InitPerDX: full screen takes the display's mode " + took);
    }

    xd3d_pdd7 = xd3d_pd3dx->GetDD();
    // Each fetch runs only if the ones before it succeeded, so missing names the first failure.
    // The pointers not reached stay null, which XD3D_ReleaseInterfaces accepts.
    const char* missing = nullptr;
    if (!xd3d_pdd7) missing = "X: XD3D_InitPerDX: Can't get DirectDraw !";
    if (!missing && !(xd3d_pd3d7 = xd3d_pd3dx->GetD3D())) missing = "X: XD3D_InitPerDX: Can't get Direct3D !";
    if (!missing && !(xd3d_pd3dDevice7 = xd3d_pd3dx->GetD3DDevice()))
        missing = "X: XD3D_InitPerDX: Can't get Direct3DDevice !";
    if (!missing && !(frontBuffer = xd3d_pd3dx->GetPrimary()))
        missing = "X: XD3D_InitPerDX: Can't get pointer to frontbuffer !";
    if (!missing && !(backBuffer = xd3d_pd3dx->GetBackBuffer(0)))
        missing = "X: XD3D_InitPerDX: Can't get pointer to backbuffer !";
    if (!missing && !(zBuffer = xd3d_pd3dx->GetZBuffer()))
        missing = "X: XD3D_InitPerDX: Can't get pointer to z-buffer !";
    if (missing) {
        zD3D_Warn(missing);
        XD3D_ReleaseInterfaces();
        return 0;
    }
    inScene = 0;
    if (ReadOptInt("ENGINE", "zVidEnableAntiAliasing", 0))
        XD3D_SetRenderState(D3DRENDERSTATE_ANTIALIAS, D3DANTIALIAS_SORTINDEPENDENT);
    return XD3D_TestCapabilities();
}

// Compares the device with the minimum the renderer needs. All checks run before the verdict, so
// the fatal message lists every lacking feature at once.
int zCRnd_D3D::XD3D_TestCapabilities() {
    D3DDEVICEDESC7 dc{};
    HRESULT hr = xd3d_pd3dDevice7->GetCaps(&dc);
    if (FAILED(hr)) {
        DXTryWarning(hr, "X: [RND3D]XD3D_InitPort: Can't get the caps of the device !");
        return 0;
    }
    std::string log;
    bool failed = false;
    auto check = [&](bool ok, const char* text) {
        if (ok) return;
        zD3D_Warn(text);
        log += text;
        failed = true;
    };
    // The smaller dimension decides: 512 x 128 fails although its width is sufficient.
    check(std::min(dc.dwMaxTextureWidth, dc.dwMaxTextureHeight) >= 256,
          "X: XD3D_TestCapabilities: failure, texture dimensions of at least 256 are not supported! \n");
    check(dc.dwTextureOpCaps & D3DTEXOPCAPS_ADD,
          "X: XD3D_TestCapabilities: D3DTEXOPCAPS_ADD not supported \n");
    check(dc.dwTextureOpCaps & D3DTEXOPCAPS_MODULATE,
          "X: XD3D_TestCapabilities: D3DTEXOPCAPS_MODULATE not supported \n");
    check(dc.dwTextureOpCaps & D3DTEXOPCAPS_SELECTARG1,
          "X: XD3D_TestCapabilities: D3DTEXOPCAPS_SELECTARG1 not supported \n");
    check(dc.dwTextureOpCaps & D3DTEXOPCAPS_SELECTARG2,
          "X: XD3D_TestCapabilities: D3DTEXOPCAPS_SELECTARG2 not supported \n");
    check(dc.dpcTriCaps.dwTextureAddressCaps & D3DPTADDRESSCAPS_CLAMP,
          "X: XD3D_TestCapabilities: D3DPTADDRESSCAPS_CLAMP not supported \n");
    check(dc.dpcTriCaps.dwTextureAddressCaps & D3DPTADDRESSCAPS_WRAP,
          "X: XD3D_TestCapabilities: D3DPTADDRESSCAPS_WRAP not supported \n");
    check(dc.dpcTriCaps.dwZCmpCaps & D3DPCMPCAPS_LESSEQUAL,
          "X: XD3D_TestCapabilities: D3DPCMPCAPS_LESSEQUAL not supported \n");
    check(dc.dwDevCaps & D3DDEVCAPS_DRAWPRIMTLVERTEX,
          "X: XD3D_TestCapabilities: D3DDEVCAPS_DRAWPRIMTLVERTEX not supported \n");
    check(dc.dwDevCaps & D3DDEVCAPS_FLOATTLVERTEX,
          "X: XD3D_TestCapabilities: D3DDEVCAPS_FLOATTLVERTEX not supported \n");
    // The power-of-2 restriction is only logged and does not fail the test.
    if ((dc.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_POW2) &&
        !(dc.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL))
        zD3D_Info(
            5,
            "X: XD3D_TestCapabilities: All textures must have widths and heights specified as powers of 2 !");
    if (!failed) {
        zD3D_Info(5, "X: XD3D_TestCapabilities: Device has passed capability tests.");
        return 1;
    }
    zerr.Fatal(
        zSTRING("D: Direct3D Renderer: Direct3D Device does not support all required features. Terminating "
                "now. Log: " +
                log));
    return 0;
}

// Takes the device down in reverse order of use: unbind textures, save and cache them out, end the
// scene, drop vertex buffers, then release the interfaces. Returns 0 if no context exists. With
// rebuildPending set, whatever has no other source is preserved for XD3D_InitPort.
int zCRnd_D3D::XD3D_ClearDevice() {
    if (!xd3d_pd3dx) return 0;
    zD3D_Info(5, "X: XD3D_ClearDevice: Releasing old mode ...");
    // A bound texture is referenced by the device, so unbinding lets the surfaces really go when
    // the cache releases them.
    if (xd3d_pd3dDevice7)
        for (int s = 0; s < caps.numTextureStages; s++)
            xd3d_pd3dDevice7->SetTexture(uint32_t(s), nullptr);
    if (rebuildPending) zD3D_Info(5, "X: Start to save textures (lightmaps) ...");
    if (s_textureLayer) {
        zCArray<zCTex_D3D*> live;
        s_textureLayer->GetLiveTextures(live);
        int saved = 0;
        for (int i = 0; i < live.GetNum(); i++) {
            // The rescue has to come before CacheOut, because a memory-only texture cannot be
            // loaded again once its surface is gone.
            if (rebuildPending && s_textureLayer->IsMemoryOnly(live[i]))
                if (XD3D_TextureRescue(live[i])) saved++;
            s_textureLayer->CacheOut(live[i]);
        }
        if (rebuildPending) zD3D_Info(5, "X: Number of saved textures:" + zD3D_Num(saved));
    } else if (rebuildPending) {
        zD3D_Info(5, "X: Number of saved textures:0");
    }
    if (xd3d_pd3d7) xd3d_pd3d7->EvictManagedTextures();
    if (s_textureLayer) s_textureLayer->ClearCaches();
    if (inScene && xd3d_pd3dDevice7) {
        xd3d_pd3dDevice7->EndScene();
        inScene = 0;
    }
    if (rebuildPending) {
        zD3D_Info(5, "X: Destroy all vertexbuffers.");
        zCArray<zCVertexBuffer_D3D*>& list = zCVertexBuffer_D3D::xvb_vertexbufferList;
        for (int i = 0; i < list.GetNum(); i++)
            list[i]->Destroy();
    }
    delete zD3D_alphaPoly::vertexbufferdyn;
    zD3D_alphaPoly::vertexbufferdyn = nullptr;
    zD3D_alphaPoly::vertexbuffer = nullptr;
    for (int s = 0; s < zD3D_MAX_STAGES; s++) {
        stageTexture[s] = nullptr;
        stageSurface[s] = nullptr;
    }
    XD3D_ReleaseInterfaces();
    inScene = 0;
    locked = 0;
    lastDevice = -1;
    return 1;
}

// Queues a saved copy of the texture for XD3D_TextureRebuild. Returns 1 only if the copy was made.
int zCRnd_D3D::XD3D_TextureRescue(zCTex_D3D* texture) {
    auto* node = new (std::nothrow) zD3D_savedTexture;
    if (!node) {
        zD3D_Info(5, "X: XD3D_TextureRescue: RescueTexture failed (no memory for zD3D_savedTexture)");
        return 0;
    }
    node->texture = texture;
    node->next = savedTextures;
    savedTextures = node;
    if (!s_textureLayer || !s_textureLayer->RescueTexture(texture, node)) {
        zD3D_Info(5, "X: XD3D_TextureRescue: RescueTexture failed");
        // Undoes the insertion above. This works because the node is still the head of the list.
        savedTextures = node->next;
        delete node;
        return 0;
    }
    return 1;
}

// Empties the saved list, newest entry first. A node is unlinked before its rebuild and deleted
// even if that fails, so no texture is tried twice, and the logged count includes failures.
int zCRnd_D3D::XD3D_TextureRebuild() {
    zD3D_Info(5, "X: Start to rebuild saved textures (lightmaps) ...");
    int count = 0;
    while (savedTextures) {
        zD3D_savedTexture* node = savedTextures;
        savedTextures = node->next;
        if (!s_textureLayer || !s_textureLayer->RebuildTexture(node->texture, node))
            zD3D_Info(5, "X: XD3D_TextureRebuild: RebuildTexture failed");
        delete node;
        count++;
    }
    zD3D_Info(5, "X: Number of rebuild textures:" + zD3D_Num(count));
    return 1;
}

// ---- Window ----

int zCRnd_D3D::XD3D_CreateWin(int x, int y, int bpp) {
    screenWidth = x;
    screenHeight = y;
    screenBpp = bpp;
    bool ok;
    if (userWindow) {
        ok = win32::SetWindowClientSize(userWindow, x, y);
    } else if (ownWindow && win32::IsAppWindow(ownWindow)) {
        ok = win32::SetWindowClientSize(ownWindow, x, y);
    } else {
        win32::WindowDesc desc;
        desc.title = "Korvad II";
        desc.width = x;
        desc.height = y;
        ownWindow = win32::CreateAppWindow(desc);
        ok = ownWindow != nullptr;
    }
    if (ok)
        zD3D_Info(6, "X: Opened window with x: " + zD3D_Num(x) + " y: " + zD3D_Num(y));
    else
        zD3D_Warn("X: Failed to open window with x: " + zD3D_Num(x) + " y: " + zD3D_Num(y));
    if (userWindow) {
        window = userWindow;
    } else if (ownWindow) {
        window = ownWindow;
    } else {
        window = win32::GetActiveAppWindow();
        zD3D_Warn("X: XD3D_CreateWin: Using active window (please set win handle) !!!");
    }
    if (window) win32::ShowAppWindow(window, win32::WindowShow::Raise);
    return ok ? 1 : 0;
}

// Destroys only the window the renderer created itself; a userWindow belongs to its supplier and
// is left open. Afterwards window is pointed at the active one, so it does not keep the destroyed
// handle.
int zCRnd_D3D::XD3D_CloseWin() {
    if (ownWindow) {
        win32::DestroyAppWindow(ownWindow);
        ownWindow = nullptr;
    }
    window = win32::GetActiveAppWindow();
    return 1;
}

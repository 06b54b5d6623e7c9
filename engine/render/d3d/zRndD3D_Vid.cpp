// Video operations of the Direct3D renderer: presentation, clearing, back-buffer access, devices and
// modes, the gamma ramp.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "engine/render/d3d/zRndD3D.h"
#include "engine/render/d3d/zRndD3D_Log.h"

#include "engine/render/zTexConvert.h"

// Fills the 256 entries from three settings, each clamped to 0.1..0.9. An entry goes through a
// line of slope s around the middle (contrast), a power e (gamma) and an offset o (brightness).
// With all three at 0.5, c is 0.5 and s is 1, g is 0.5 and e is 1, b is 0.5 and o is 0, so the
// ramp is the identity and entry i becomes i * 257.
void zD3D_ComputeGammaRamp(float gamma, float contrast, float brightness, DDGAMMARAMP& ramp) {
    gamma = std::clamp(gamma, 0.1f, 0.9f);
    contrast = std::clamp(contrast, 0.1f, 0.9f);
    brightness = std::clamp(brightness, 0.1f, 0.9f);
    const float c = 0.3f + 0.4f * (1.0f - contrast);
    const float s = c / (1.0f - c);
    const float g = 0.1f + 0.8f * gamma;
    // g runs from 0.18 to 0.82, so the divisor stays positive and e falls from about 2.88 to 0.44:
    // a higher gamma setting lifts the middle tones.
    const float e = 1.0f / (3.0f * g * g + 0.25f);
    const float b = 0.3f + 0.4f * brightness;
    const float o = 2.0f * b - 1.0f;
    for (int i = 0; i < 256; i++) {
        // The ramp of each entry in double precision: in single precision i / 255 * 65535 lands just
        // below the whole number it stands for (entry 1 would give 256, not 257).
        double x = double(s) * (double(i) / 255.0 - 0.5) + 0.5;
        // Must come before pow, which gives NaN for a negative base with a fractional exponent. A
        // steep s does push the low entries below zero.
        if (!(x > 0.0)) x = 0.0; // also minus zero
        if (x > 1.0) x = 1.0;
        double y = std::pow(x, double(e)) + double(o);
        y = std::clamp(y, 0.0, 1.0);
        // The cast truncates, so the tiny addend lifts products that land a hair under a whole
        // number. It is far too small to change any other entry.
        const uint16_t v = uint16_t(y * 65535.0 + 1e-7);
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = v;
    }
}

// Finds the texture format by bit depth and red mask alone; green and blue masks are not looked
// at. On false, format is left as it was, so callers must test the result before using it.
bool zD3D_BackBufferFormat(uint32_t bits, uint32_t redMask, zTRnd_TextureFormat& format) {
    struct Row {
        uint32_t bits, red;
        zTRnd_TextureFormat format;
    };
    // The 16-bit names read from the highest bit down, the 24 and 32-bit names in memory byte
    // order. Red at 0x00FF0000 in 32 bits is the third byte, hence BGRA; red at 0x7C00 in 16 bits
    // sits below one alpha bit, hence ARGB_1555.
    static const Row kRows[] = {
        {16, 0x0F00, zRND_TEX_FORMAT_ARGB_4444},     {16, 0x7C00, zRND_TEX_FORMAT_ARGB_1555},
        {16, 0xF800, zRND_TEX_FORMAT_RGB_565},       {24, 0x000000FF, zRND_TEX_FORMAT_RGB_888},
        {24, 0x00FF0000, zRND_TEX_FORMAT_BGR_888},   {32, 0x000000FF, zRND_TEX_FORMAT_RGBA_8888},
        {32, 0x0000FF00, zRND_TEX_FORMAT_ARGB_8888}, {32, 0x00FF0000, zRND_TEX_FORMAT_BGRA_8888},
        {32, 0xFF000000, zRND_TEX_FORMAT_ABGR_8888},
    };
    for (const Row& r : kRows) {
        if (r.bits == bits && r.red == redMask) {
            format = r.format;
            return true;
        }
    }
    return false;
}

// Ends the scene, presents, and opens the next scene, so drawing code can rely on a running scene
// between two calls. The two rectangles matter only in the copy branch; UpdateFrame ignores them.
void zCRnd_D3D::Vid_Blit(int flip, RECT* srcRect, RECT* dstRect) {
    // Has to run while the scene is still open, since Direct3D expects drawing between BeginScene
    // and EndScene.
    DrawHeldSky();
    if (inScene && xd3d_pd3dDevice7) {
        xd3d_pd3dDevice7->EndScene();
    }
    inScene = 0;
    // Loading and menu screens draw nothing: keep them from spinning faster than the display.
    if (renderStats.numPolysRendered == 0 && xd3d_pdd7)
        xd3d_pdd7->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
    if (!xd3d_pd3dx) {
        zD3D_Warn("X: Vid_Blit: Don't use Vid_Blit after releasing D3DX !");
        return;
    }
    // A spin lock: exchange returns the old value, so the loop ends for the one caller that found
    // 0. The flag must go back to 0 on every path after this point, or the next Vid_Blit spins
    // forever.
    while (xd3d_dd7inuse.exchange(1)) {
        if (zerr.GetFilterLevel() > 4) zD3D_Info(5, "X: DirectDraw Vid_Blit out of sync !");
        std::this_thread::yield();
    }
    if (flip || windowed) {
        DXTryWarning(xd3d_pd3dx->UpdateFrame(0), "X: [RND3D]Vid_Blit: Can't present the frame !");
    } else {
        // Full screen without a flip: the back buffer is copied to the front one and keeps its
        // role, so its contents can be drawn on further.
        DXTryWarning(frontBuffer->Blt(dstRect, backBuffer, srcRect, DDBLT_WAIT, nullptr),
                     "X: [RND3D]Vid_Blit: Can't copy the back buffer !");
    }
    xd3d_dd7inuse = 0;
    if (xd3d_pd3dDevice7)
        DXTryWarning(xd3d_pd3dDevice7->BeginScene(), "X: [RND3D]Vid_Blit: Can't begin scene !");
    inScene = 1;
}

// which selects the buffers: 1 clears colour only, 2 depth only, any other value both.
void zCRnd_D3D::Vid_Clear(zCOLOR& color, int which) {
    if (!xd3d_pd3dx) return;
    DrawHeldSky();
    uint32_t flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
    if (which == 1) flags = D3DCLEAR_TARGET;
    if (which == 2) flags = D3DCLEAR_ZBUFFER;
    DXTryWarning(xd3d_pd3dx->SetClearDepth(1.0f), "X: [RND3D]Vid_Clear: Can't set clear depth !");
    DXTryWarning(xd3d_pd3dx->SetClearColor(color.GetDWord()), "X: [RND3D]Vid_Clear: Can't set clear color !");
    // depthClean changes only when the clear succeeded: 1 if depth was among the cleared buffers,
    // 0 after a colour-only clear.
    if (DXTryWarning(xd3d_pd3dx->Clear(flags), "X: [RND3D]Vid_Clear: Can't clear render target !"))
        depthClean = (flags & D3DCLEAR_ZBUFFER) ? 1 : 0;
}

// Gives the caller direct write access to the back buffer. On success desc.bufferPtr stays valid
// until Vid_Unlock, which must follow; a second lock before that returns 0. On failure desc is not
// written.
int zCRnd_D3D::Vid_Lock(zTRndSurfaceDesc& desc) {
    if (locked || !backBuffer) return 0;
    DrawHeldSky();
    DDSURFACEDESC2 d{};
    // DirectDraw checks dwSize and refuses a descriptor where it is not set.
    d.dwSize = sizeof(d);
    HRESULT hr = backBuffer->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_WRITEONLY | DDLOCK_NOSYSLOCK, nullptr);
    if (!DXTryWarning(hr, "X: Vid_Lock: Can't lock the back buffer surface !")) return 0;
    desc.bufferPtr = d.lpSurface;
    // Rows must be stepped by this pitch and not by width times pixel size, as a surface may pad
    // its rows.
    desc.bytePitch = uint32_t(d.lPitch);
    desc.pixelWidth = d.dwWidth;
    desc.pixelHeight = d.dwHeight;
    desc.bitsPerPixel = d.ddpfPixelFormat.dwRGBBitCount;
    desc.redMask = d.ddpfPixelFormat.dwRBitMask;
    desc.greenMask = d.ddpfPixelFormat.dwGBitMask;
    desc.blueMask = d.ddpfPixelFormat.dwBBitMask;
    locked = 1;
    return 1;
}

// Returns 0 when there is nothing to unlock. The flag is cleared even if the back buffer is gone,
// so a later Vid_Lock is not blocked by it.
int zCRnd_D3D::Vid_Unlock() {
    if (!locked) return 0;
    if (backBuffer) backBuffer->Unlock(nullptr);
    locked = 0;
    return 1;
}

// Locks the back buffer for reading and asks the target callback for memory once size and format
// are known. The callback returns the destination and sets its pitch, or returns null to cancel.
// This lock does not use the locked flag of Vid_Lock, and each exit after it succeeds has to
// unlock the surface.
int zCRnd_D3D::XD3D_CopyBackBuffer(zTBackBufferTarget target, void* context) {
    if (!backBuffer) return 0;
    DrawHeldSky();
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof(d);
    HRESULT hr = backBuffer->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY | DDLOCK_NOSYSLOCK, nullptr);
    if (!DXTryWarning(hr, "X: Vid_GetFrontBufferCopy: Can't lock the back buffer surface !")) return 0;
    zTRnd_TextureFormat format;
    const uint32_t bits = d.ddpfPixelFormat.dwRGBBitCount;
    if (!zD3D_BackBufferFormat(bits, d.ddpfPixelFormat.dwRBitMask, format)) {
        backBuffer->Unlock(nullptr);
        zD3D_Warn("X: Vid_GetFrontBufferCopy: Illegal pixel format.");
        return 0;
    }
    int pitch = 0;
    uint8_t* dst = target(context, format, int(d.dwWidth), int(d.dwHeight), pitch);
    if (!dst) {
        backBuffer->Unlock(nullptr);
        return 0;
    }
    // Only visible pixels are copied, row by row, because the two pitches can differ. At 640
    // pixels and 16 bits a row is 1280 bytes, whatever padding either side has.
    const size_t rowBytes = size_t(d.dwWidth) * (bits / 8);
    const uint8_t* src = static_cast<const uint8_t*>(d.lpSurface);
    for (uint32_t row = 0; row < d.dwHeight; row++)
        std::memcpy(dst + size_t(row) * size_t(pitch), src + size_t(row) * size_t(d.lPitch), rowBytes);
    backBuffer->Unlock(nullptr);
    return 1;
}

// Fills the converter with the back buffer's pixels as a texture of one mip level. The callback
// describes the texture first and then fetches the buffer for it. The converter stays locked
// around the whole copy and is unlocked on failure too.
int zCRnd_D3D::Vid_GetFrontBufferCopy(zCTextureConvert& converter) {
    auto target = [](void* ctx, zTRnd_TextureFormat format, int w, int h, int& pitch) -> uint8_t* {
        zCTextureConvert* conv = static_cast<zCTextureConvert*>(ctx);
        zCTextureInfo info;
        info.texFormat = format;
        info.sizeX = w;
        info.sizeY = h;
        info.numMipMap = 1;
        info.refSizeX = w;
        info.refSizeY = h;
        info.averageColor = zCOLOR(0, 0, 0, 0);
        conv->SetTextureInfo(info);
        void* buffer = nullptr;
        if (!conv->GetTextureBuffer(0, buffer, pitch)) return nullptr;
        return static_cast<uint8_t*>(buffer);
    };
    converter.Lock(zTEX_LOCK_WRITE);
    const int ok = XD3D_CopyBackBuffer(target, &converter);
    converter.Unlock();
    return ok;
}

// Only records the choice. It takes effect when XD3D_SetMode or Vid_SetScreenMode next hands
// selectedDevice to XD3D_SetDevice; until then the mode list is still that of activeDevice.
int zCRnd_D3D::Vid_SetDevice(int device) {
    if (device == selectedDevice) {
        zD3D_Info(5, "X: Vid_SetDevice: No changes ...");
        return 1;
    }
    if (device < 0 || device >= numDevices || device >= int(dxDevice.size())) {
        zD3D_Info(5, "X: Vid_SetDevice: Illegal devicenumber");
        return 0;
    }
    zD3D_Info(5, std::string("X: Vid_SetDevice: Change device to:") +
                     dxDevice[size_t(device)].driverDescription);
    selectedDevice = device;
    return 1;
}

int zCRnd_D3D::Vid_GetDeviceInfo(zTRnd_DeviceInfo& info, int device) {
    if (device < 0 || device >= numDevices || device >= int(dxDevice.size())) {
        zD3D_Info(5, "X: Vid_GetDeviceInfo: Wrong devicenumber: " + zD3D_Num(device));
        return 0;
    }
    info.deviceName = zSTRING(dxDevice[size_t(device)].driverDescription);
    return 1;
}

// Counts the modes of the active device, not of one merely selected. Mode numbers are indices into
// that device's list, so they may mean something else after a device change.
int zCRnd_D3D::Vid_GetNumModes() {
    return dxDeviceModeNum(activeDevice);
}

int zCRnd_D3D::Vid_GetModeInfo(zTRnd_VidModeInfo& info, int mode) {
    if (mode < 0 || mode >= Vid_GetNumModes()) {
        zD3D_Warn("X: Vid_GetModeInfo: Wrong modenumber: " + zD3D_Num(mode));
        return 0;
    }
    const dxDDMODE& m = dxDeviceMode[size_t(activeDevice)][size_t(mode)];
    info.xdim = m.w;
    info.ydim = m.h;
    info.bpp = m.bpp;
    // Taken from the device caps, so it is the same for each mode.
    info.fullscreenOnly = caps.windowedPossible ? 0 : 1;
    return 1;
}

// Out-of-range numbers are corrected rather than refused: with 12 modes, 15 becomes 11 and -1
// becomes 0. Only an empty mode list or a failed switch returns 0, and activeMode then keeps its
// value. A given window handle is stored in either case.
int zCRnd_D3D::Vid_SetMode(int mode, HWND* windowHandle) {
    if (windowHandle) userWindow = *windowHandle;
    const int numModes = Vid_GetNumModes();
    if (numModes <= 0) {
        zD3D_Warn("X: Vid_SetMode: No video modes for device " + zD3D_Num(activeDevice) + " !");
        return 0;
    }
    if (mode >= numModes) {
        zD3D_Warn("X: " + zD3D_Num(mode) + "illegal modenumber, correct to highest possible");
        mode = numModes - 1;
    } else if (mode < 0) {
        zD3D_Warn("X: " + zD3D_Num(mode) + "illegal modenumber, correct to lowest possible");
        mode = 0;
    }
    // A copy, so the values hold whatever the switch does to the mode table.
    const dxDDMODE m = dxDeviceMode[size_t(activeDevice)][size_t(mode)];
    if (!XD3D_SetMode(m.w, m.h, m.bpp)) return 0;
    activeMode = mode;
    return 1;
}

// Sets up window and device for a size and depth, or does nothing when they equal the current port
// values. There is a single exit, so that the zERR_BEGIN report always gets its zERR_END.
int zCRnd_D3D::XD3D_SetMode(int x, int y, int bpp) {
    zerr.Report(zERR_TYPE_INFO, 0, zSTRING("X: RND_D3D: SetMode .."), 4, zERR_BEGIN);
    screenWidth = x;
    screenHeight = y;
    int ok = 1;
    if (x == portWidth && y == portHeight && bpp == portBpp) {
        zD3D_Info(5, "X: Vid_SetMode: No changes ...");
    } else {
        portWidth = x;
        portHeight = y;
        portBpp = bpp;
        // The window is handled before the device that will present into it.
        XD3D_CreateWin(x, y, bpp);
        ok = XD3D_SetDevice(selectedDevice, x, y, bpp, screenMode);
        if (ok)
            modeSet = 1;
        else
            zD3D_Warn("X: Vid_SetMode: SetD3Ddevice failed !");
    }
    zerr.Report(zERR_TYPE_INFO, 0, zSTRING(), 4, zERR_END);
    return ok;
}

void zCRnd_D3D::Vid_SetScreenMode(zTRnd_ScreenMode mode) {
    if (mode == zRND_SCRMODE_WINDOWED_2) mode = zRND_SCRMODE_WINDOWED;
    if (mode == screenMode) {
        zD3D_Info(5, "X: Vid_SetScreenMode: No changes ...");
        return;
    }
    // With no device running yet the mode is only remembered; XD3D_SetMode passes screenMode on
    // when it sets the device.
    if (!xd3d_pdd7 || modeSet != 1) {
        zD3D_Info(5, "X: Vid_SetScreenMode: Setting New Mode...");
        screenMode = mode;
        return;
    }
    // Saved before the switch, so the fallback below has the right mode whatever XD3D_SetDevice
    // does to screenMode.
    const zTRnd_ScreenMode oldMode = screenMode;
    if (XD3D_SetDevice(selectedDevice, portWidth, portHeight, portBpp, mode)) {
        if (mode == zRND_SCRMODE_WINDOWED) {
            zD3D_Info(5, "X: Vid_SetScreenMode: Switched to windowed mode   ...");
            win32::ShowCursor(true);
        } else {
            zD3D_Info(5, "X: Vid_SetScreenMode: Switched to fullscreen mode ...");
            win32::ShowCursor(false);
        }
        screenMode = mode;
    } else {
        zD3D_Warn("X: Vid_SetScreenMode: SetD3Ddevice failed !");
        XD3D_SetDevice(activeDevice, portWidth, portHeight, portBpp, oldMode);
    }
    SetSurfaceLost(0);
}

// Does nothing without gamma support. The member gamma keeps the value as given; clamping happens
// only in the ramp and in the logged figures.
void zCRnd_D3D::Vid_SetGammaCorrection(float gammaValue, float contrast, float brightness) {
    if (!caps.gammaSupported || !gammaControl) return;
    gamma = gammaValue;
    DDGAMMARAMP ramp;
    zD3D_ComputeGammaRamp(gammaValue, contrast, brightness, ramp);
    DXTryWarning(gammaControl->SetGammaRamp(0, &ramp),
                 "X: [RND3D]Vid_SetGammaCorrection: Can't set gamma ramp !");
    // The same mapping as in zD3D_ComputeGammaRamp, repeated for the log, so a change there has to
    // be made here too. The log shows mapped values: a contrast of 0.9 appears as 0.34.
    const float c = 0.3f + 0.4f * (1.0f - std::clamp(contrast, 0.1f, 0.9f));
    const float g = 0.1f + 0.8f * std::clamp(gammaValue, 0.1f, 0.9f);
    const float b = 0.3f + 0.4f * std::clamp(brightness, 0.1f, 0.9f);
    zD3D_Info(8, "X: Vid_SetGammaCorrection:");
    zD3D_Info(8, "X:     Contrast    -> " + std::to_string(c));
    zD3D_Info(8, "X:     Gamma       -> " + std::to_string(g));
    zD3D_Info(8, "X:     Brightness  -> " + std::to_string(b));
}

// Only sets the depth mapping to the range xd3d_zMIN to xd3d_zMAX; locking the buffer is left to
// Vid_Lock.
void zCRnd_D3D::Vid_BeginLfbAccess() {
    XD3D_SetDepthMapping(xd3d_zMIN, xd3d_zMAX);
}

/*
 * Supplies do-nothing base classes, so that a render test can create a renderer or a texture
 * without a graphics device. Calls that report success answer 0 here, and the two create calls
 * give null, so code under test takes its failure path until a derived class overrides the slot.
 * The few other answers are plain settings: bilinear filtering on, windowed mode and a gamma of
 * 0.5. Neither class holds state of its own.
 */
#pragma once
// A renderer and a texture that do nothing: every slot the interfaces leave open answers
// neutrally (no devices, no modes, nothing drawn, no texture data). Test renderers and textures
// derive from them and override what they watch.
#include "engine/render/zRenderer.h"
#include "engine/render/zTexture.h"

namespace rndstub {

class StubRenderer : public zCRenderer {
public:
    void BeginFrame() override {}
    void EndFrame() override {}
    void FlushPolys() override {}
    void DrawPoly(zCPolygon*) override {}
    void DrawLine(float, float, float, float, const zCOLOR) override {}
    void SetPixel(float, float, const zCOLOR) override {}
    void SetFog(int) override {}
    void SetRadialFog(int) override {}
    void SetFogColor(const zCOLOR&) override {}
    void SetFogRange(float, float, zTRnd_FogMode) override {}
    void SetBilerpFilterEnabled(int) override {}
    int GetBilerpFilterEnabled() const override { return 1; }
    // Code that creates a texture through the renderer gets null from here; a test that needs one
    // has to override this.
    zCTexture* CreateTexture() override { return nullptr; }
    int GetTotalTextureMem() override { return 0; }
    void GetStatistics(zTRnd_Stats&) override {}
    void ResetStatistics() override {}
    void Vid_Blit(int, RECT*, RECT*) override {}
    void Vid_Clear(zCOLOR&, int) override {}
    int Vid_Lock(zTRndSurfaceDesc&) override { return 0; }
    int Vid_Unlock() override { return 0; }
    int Vid_IsLocked() override { return 0; }
    int Vid_GetFrontBufferCopy(zCTextureConvert&) override { return 0; }
    int Vid_GetNumDevices() override { return 0; }
    int Vid_GetActiveDeviceNr() override { return 0; }
    int Vid_SetDevice(int) override { return 0; }
    int Vid_GetDeviceInfo(zTRnd_DeviceInfo&, int) override { return 0; }
    int Vid_GetNumModes() override { return 0; }
    int Vid_GetModeInfo(zTRnd_VidModeInfo&, int) override { return 0; }
    int Vid_GetActiveModeNr() override { return 0; }
    using zCRenderer::Vid_SetMode;
    // Declaring this overload alone would hide the inherited ones of the same name, and the call
    // by width, height and depth would no longer compile on a stub. Derived classes that override
    // it need the same using line.
    int Vid_SetMode(int, HWND*) override { return 0; }
    void Vid_SetScreenMode(zTRnd_ScreenMode) override {}
    zTRnd_ScreenMode Vid_GetScreenMode() override { return zRND_SCRMODE_WINDOWED; }
    void Vid_SetGammaCorrection(float, float, float) override {}
    float Vid_GetGammaCorrection() override { return 0.5f; }
    void Vid_BeginLfbAccess() override {}
    void Vid_EndLfbAccess() override {}
    void Vid_SetLfbAlpha(int) override {}
    void Vid_SetLfbAlphaFunc(const zTRnd_AlphaBlendFunc&) override {}
    int DrawVertexBuffer(zCVertexBuffer*, int, int, unsigned short*, unsigned long) override { return 0; }
    zCVertexBuffer* CreateVertexBuffer() override { return nullptr; }
};

// A refused lock is the default, so a test whose code must get past Lock overrides it, together
// with Unlock.
class StubTexture : public zCTexture {
public:
    int Lock(int) override { return 0; }
    int Unlock() override { return 0; }
    int SetTextureInfo(const zCTextureInfo&) override { return 0; }
    void* GetPaletteBuffer() override { return nullptr; }
    // Returns 0 without touching the buffer and pitch references, so their values mean nothing
    // after the call.
    int GetTextureBuffer(int, void*&, int&) override { return 0; }
    zCTextureInfo GetTextureInfo() override { return zCTextureInfo(); }
    int CopyPaletteDataTo(void*) override { return 0; }
    int CopyTextureDataTo(int, void*, int) override { return 0; }
    void ReleaseData() override {}
};

} // namespace rndstub

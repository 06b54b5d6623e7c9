#pragma once
// The Direct3D 7 renderer: device set-up and enumeration, video modes and presentation, render-state
// caches, the renderer object with its frames, its vertex buffers, the polygon and alpha paths, and
// the Direct3D textures with their surface caches. Main thread only, except where a line says
// otherwise (textures are filled on the loader thread; the busy flag `xd3d_dd7inuse` serialises
// their DirectDraw calls with the presentation).
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/base/zContainer.h"
#include "engine/render/zRenderer.h"
#include "engine/render/zTexture.h"
#include "engine/render/zVertexBuffer.h"
#include "platform/d3d7/d3dx7.h"

class zCLightMap;
class zCMaterial;
class zCTex_D3D;
class zCRnd_D3D;

// Logs a failed Direct3D result as the warning "%s Error: %s" (or "(w/o info) Error: %s" without a
// text); 1 for a success code. Any thread.
int DXTryWarning(HRESULT result, const char* text);

// ---- Enumeration tables (filled by the enumeration; growable, so any number of devices and modes
// a display lists is kept) ----

struct dxDEVICE {
    char name[256];
    char description[256];
    char driverDescription[256]; // the DirectDraw driver the device belongs to
    int hardware;                // 1: the hardware abstraction layer device
    int driverNumber;            // index of the DirectDraw driver (row of dxDeviceMode)
    int hasGUID;                 // the driver is not the primary display driver
    GUID deviceGUID;
    GUID driverGUID;
};

struct dxDDMODE {
    int w, h, bpp;
};

extern std::vector<dxDEVICE> dxDevice;
extern int dxDeviceNum;
extern int dxSelectDevice; // the device index at which the enumeration stops (-1: none)
extern int dxDeviceNumber; // the DirectDraw driver being enumerated
// One row of modes per DirectDraw driver that yielded modes.
extern std::vector<std::vector<dxDDMODE>> dxDeviceMode;
// Modes stored for a driver (0 for a driver without a row).
int dxDeviceModeNum(int driver);
extern int dxDeviceGUIDflag;
extern GUID dxDeviceGUID;
extern DDDEVICEIDENTIFIER2 dddi;

// Texture formats the device offers: slot 0 the 8-bit paletted format, 1 ARGB 4444, 2 RGB 565,
// 3 ARGB 1555, 4 RGB 555; a slot is empty while its bit count is 0.
constexpr int zD3D_NUM_PIXELFORMATS = 32;
extern DDPIXELFORMAT pflist[zD3D_NUM_PIXELFORMATS];
extern int supportDXTC[5]; // the device samples DXT1 .. DXT5
extern int xd3d_palsupp;   // the device takes paletted textures

// The texture registry of the Direct3D texture layer; the device set-up clears it.
struct zD3DTEX {
    int used;
    zCTex_D3D* texture;
};
constexpr int zD3D_MAX_TEX = 10000;
extern zD3DTEX tex[zD3D_MAX_TEX];

// A node of the list of textures saved across a device change.
struct zD3D_savedTexture {
    zCTex_D3D* texture = nullptr;
    zCTextureConvert* texConvert = nullptr; // the saved pixels (the texture's rescue fills it)
    zD3D_savedTexture* next = nullptr;
};

// What the device set-up asks of the Direct3D texture layer and its surface caches around a device
// change. The texture layer installs one (zCRnd_D3D::SetTextureLayer); without one there are no
// textures to save.
class zCRndD3D_TextureLayer {
public:
    virtual ~zCRndD3D_TextureLayer() = default;
    // Every live texture object (a copy: caching out changes the live list).
    virtual void GetLiveTextures(zCArray<zCTex_D3D*>& out) = 0;
    // The texture exists only in memory (its cache-out lock is set), so it must be saved.
    virtual int IsMemoryOnly(zCTex_D3D* texture) = 0;
    virtual int RescueTexture(zCTex_D3D* texture, zD3D_savedTexture* node) = 0;
    virtual int RebuildTexture(zCTex_D3D* texture, zD3D_savedTexture* node) = 0;
    virtual void CacheOut(zCTex_D3D* texture) = 0;
    // Empties the surface cache and the compressed-texture cache.
    virtual void ClearCaches() = 0;
    // Clears the surface cache's list of surfaces in use.
    virtual void ResetSurfaceList() = 0;
};

// ---- Direct3D textures ----

// Pixel-format indices of the surface-cache key.
enum : uint32_t {
    zD3D_PF_ARGB4444 = 0,
    zD3D_PF_ARGB1555 = 1,
    zD3D_PF_RGB565 = 2,
    zD3D_PF_PAL8 = 3,
    zD3D_PF_DXT1 = 4,
    zD3D_PF_DXT3 = 5,
};

// Waits (yielding) until the DirectDraw busy flag is clear and takes it; at the given log level
// and above each pass of the wait is logged. Any thread.
void zD3D_AcquireDD(int logLevel);
void zD3D_ReleaseDD();

// The Direct3D texture: one mip-mapped surface chain, filled through the texture exchange (on the
// loader thread as well) and bound on the main thread. Levels 0..11.
class zCTex_D3D : public zCTexture {
public:
    static constexpr uint32_t zD3D_INIT_MARKER = 0xDEADFACE;
    static constexpr int zD3D_MAX_LEVELS = 12;
    // xtexFlags.
    static constexpr uint32_t zD3D_FLAG_DXTC_CACHE = 0x20000; // DXT data arrive through the DXT cache
    static constexpr uint32_t zD3D_FLAG_LOCKED = 0x40000;     // locked for filling or reading
    static constexpr uint32_t zD3D_FLAG_PALSUPP = 0x80000;    // the device takes paletted textures
    static constexpr uint32_t LevelLockedBit(int level) { return 1u << (20 + level); }

    zCTex_D3D();
    // Caches out; surfaces still held (a texture that may not be cached out) are given back too.
    ~zCTex_D3D() override;

    // Gives the surfaces back (RemoveTexture) and leaves the registry.
    void ReleaseData() override;

    // The exchange. Lock loads an unloaded texture at once; the mode has no effect. 1.
    int Lock(int mode) override;
    // Unlocks every level, finishes a fill through the DXT cache, marks the texture loaded. 1.
    int Unlock() override;
    // Refuses a size of 0 and formats the surfaces cannot hold (formats 6..9, DXT1 and DXT3 only).
    int SetTextureInfo(const zCTextureInfo& info) override;
    // The 768 bytes of a PAL_8 texture (made on first request), null for other formats.
    void* GetPaletteBuffer() override;
    // Locks level mipMapNr for writing (surfaces are built on the first call); 0 when refused.
    int GetTextureBuffer(int mipMapNr, void*& buffer, int& pitchXBytes) override;
    // Loads an unloaded texture at once.
    zCTextureInfo GetTextureInfo() override;
    int CopyPaletteDataTo(void* destPalette) override;
    // Locks level mipMapNr for reading and copies its rows (DXT: the whole level).
    int CopyTextureDataTo(int mipMapNr, void* destBuffer, int destPitchXBytes) override;

    // Width and height of the description (without loading).
    void GetPixelSize(int& x, int& y);

    // Binds the top surface to a texture unit (main thread); a lost surface is restored and its
    // data loaded again first. 1 on success.
    int SetTexture(int unit);
    // As SetTexture, and counts the texture among this frame's textures.
    int InsertTexture(int unit, int = 0);
    // Asks the device to upload the top surface now.
    int PreloadTexture();
    // Gives the top surface to the surface cache (or releases it), releases the palette.
    int RemoveTexture();
    // Saves the contents into a new converter of the record before the device goes.
    int RescueTexture(zD3D_savedTexture* saved);
    // Fills the texture again from the record's converter (converted when the device cannot take
    // its format); the converter is deleted.
    int RebuildTexture(zD3D_savedTexture* saved);

    int HasAlpha16() const { return hasAlpha16; }
    IDirectDrawSurface7* GetSurface(int level) const { return surfaces[level]; }

    // The layer the device set-up talks to about textures and caches.
    static zCRndD3D_TextureLayer* S_GetTextureLayer();

    uint32_t initMarker = zD3D_INIT_MARKER;
    uint32_t xtexFlags = 0;
    zCTextureInfo texInfo;
    uint32_t slotKey[5] = {};
    uint8_t* paletteBuffer = nullptr; // 768 bytes, owned
    IDirectDrawPalette7* ddPalette = nullptr;
    int registryIndex = -1;
    int hasAlpha16 = 0;
    IDirectDrawSurface7* surfaces[zD3D_MAX_LEVELS] = {};
    IDirectDrawSurface7* dxtcSurfaces[zD3D_MAX_LEVELS] = {};
    uint32_t lastFrameUsed = 0;
    void* lastLockedBuffer = nullptr;

private:
    int CheckInit(const char* warning) const;
    int XTEX_BuildSurfaces(int build);
    // Locks a surface whole under the busy flag, trying again while it is busy; the texts are the
    // warning and the information line of a retry.
    HRESULT XTEX_LockSurface(IDirectDrawSurface7* surface, DDSURFACEDESC2& desc, uint32_t flags,
                             const char* failText, const char* retryText);
    int XTEX_Bind(int unit, const char* lostText);
    void XTEX_Register();
    void XTEX_LoadNow();
};

// The registry: every texture holding surfaces (10000 entries; when full, all are removed).
// Thread-safe.
int zD3D_RegisterTexture(zCTex_D3D* texture);
void zD3D_UnregisterTexture(zCTex_D3D* texture);
int zD3D_NumRegisteredTextures();

// Keeps the mip-mapped top surfaces of removed textures for reuse, keyed by their exact
// description (kind, pixel-format index, highest mip index, log2 width, log2 height); at most 128.
// Thread-safe (the loader thread fills and removes textures too).
class zCSurfaceCache_D3D {
public:
    struct zD3D_SurfaceNode {
        IDirectDrawSurface7* surface; // one reference
        uint32_t frame;               // renderer frame at insertion
        zD3D_SurfaceNode* next;
    };
    struct zD3D_SlotHeader {
        zD3D_SurfaceNode* first = nullptr;
        zD3D_SurfaceNode* last = nullptr;
    };
    static constexpr int zD3D_NUM_SLOTS = 20736;
    static constexpr int zD3D_MAX_CACHED = 128;

    zCSurfaceCache_D3D() = default;
    zCSurfaceCache_D3D(const zCSurfaceCache_D3D&) = delete;
    zCSurfaceCache_D3D& operator=(const zCSurfaceCache_D3D&) = delete;

    // Takes the surface with its reference; a full cache evicts the oldest of the first non-empty
    // slot in insertion order first. 0 for a bad key (the caller keeps the surface).
    int CacheInSurface(IDirectDrawSurface7* surface, const uint32_t key[5]);
    // The oldest surface of the key's slot with its reference, or null.
    IDirectDrawSurface7* CacheOutSurface(const uint32_t key[5]);
    // Releases every cached surface.
    void ClearCache();
    int GetNumCached() const { return xsc_cacheentryCounter; }
    // The slot of a key (whose fields are in range).
    static int SlotOf(const uint32_t key[5]) {
        return int(key[2] + 12 * key[4] + 144 * key[3] + 1728 * key[1] + 10368 * key[0]);
    }
    // Forgets the insertion order.
    static void ResetSurfaceList();

    int xsc_cacheentryCounter = 0;
    zD3D_SlotHeader slots[zD3D_NUM_SLOTS];

    static zD3D_SlotHeader* xsc_listofsurfaces[zD3D_MAX_CACHED];
    static int xsc_listposition;

private:
    int CheckKey(const uint32_t key[5], const char* const warnings[5]) const;
    void XSC_ClearSlot(int slot);
    void XSC_KillLastSurfaceInSlot(int slot);
    std::mutex mutex;
};
extern zCSurfaceCache_D3D global_surfaceCache;

// Staging surfaces for DXT1 and DXT3 data on a device that cannot sample them, by size. Thread-safe.
class zCDXTCCache_D3D {
public:
    struct zD3D_Entry {
        IDirectDrawSurface7* surface; // owned
        int inUse;
        zD3D_Entry* next;
    };
    static constexpr int zD3D_NUM_SLOTS = 288;

    zCDXTCCache_D3D() = default;
    ~zCDXTCCache_D3D();
    zCDXTCCache_D3D(const zCDXTCCache_D3D&) = delete;
    zCDXTCCache_D3D& operator=(const zCDXTCCache_D3D&) = delete;

    // A free staging surface of 2^w x 2^h for DXT1 (format 10) or DXT3 (any other format), made when
    // none is free; null when it cannot be made (or w, h lie outside 0..11).
    IDirectDrawSurface7* Lock(int log2Width, int log2Height, zTRnd_TextureFormat format);
    // Frees the staging surface for reuse; 0 for a surface this cache did not hand out.
    int Unlock(int log2Width, int log2Height, zTRnd_TextureFormat format, IDirectDrawSurface7* surface);
    void ClearCache();

    int xdxtc_cacheentryCounter = 0;
    zD3D_Entry* slots[zD3D_NUM_SLOTS] = {};

private:
    IDirectDrawSurface7* XDXTC_CreateSurface(int log2Width, int log2Height, zTRnd_TextureFormat format,
                                             zD3D_Entry* entry);
    std::mutex mutex;
};
extern zCDXTCCache_D3D global_DXTCCache;

// The Direct3D depth function of a depth compare; known is false (and LESSEQUAL given) for a
// compare the device has none for (zRndD3D_State.cpp).
uint32_t zD3D_ZFuncOf(int cmp, bool& known);

// ---- Textures as the drawing paths use them (zRndD3D_Texture.cpp) ----

// Makes the texture resident: touched when loaded, else asked for with priority 0.5. 1 when loaded.
int zD3D_TexMakeResident(zCTexture* texture);
// The texture's 16-bit surfaces carry alpha (the drawing paths' alpha channel).
int zD3D_TexHasAlphaChannel(zCTexture* texture);
// The texture's own alpha flag.
int zD3D_TexHasAlpha(zCTexture* texture);
// Binds the texture to a stage and counts it for the frame; 1 on success.
int zD3D_TexInsert(zCTexture* texture, int stage);
// The lightmap's texture (null without one) and its mapping: u = (p - origin) . right, v = (p -
// origin) . up.
zCTexture* zD3D_LightMapTexture(zCLightMap* lightmap);
void zD3D_LightMapMapping(zCLightMap* lightmap, zVEC3& origin, zVEC3& right, zVEC3& up);

// ---- Alpha polygons ----

// A blending polygon copied for the sorted alpha pass: screen vertices with their states.
class zD3D_alphaPoly : public zCRndAlphaSortObject {
public:
    struct zTVertex {
        float x, y, z, rhw;
        uint32_t color; // zCOLOR byte order with alpha
        float u, v;
    };
    static_assert(sizeof(zTVertex) == 28, "screen vertex layout XYZRHW, DIFFUSE, TEX1");

    void Draw(int index) override;
    int IsAlphaPoly() override { return 1; }

    zTRnd_AlphaBlendFunc alphaFunc = zRND_ALPHA_FUNC_NONE;
    zCTexture* texture = nullptr;
    int texWrap = 1;
    zTRnd_ZBufferCmp zFunc = zRND_ZBUFFER_CMP_LESS;
    int numVert = 0; // at most 8
    int zBias = 0;
    zTVertex vert[8];

    // The open batch.
    static zCVertexBufferDyn* vertexbufferdyn;
    static zCVertexBuffer* vertexbuffer;
    static int locked;
    static uint32_t startvertex, actvertex, numberofvertices, actnov;
};

// ---- The renderer ----

// Device capabilities found at set-up (zeroed before every context creation).
struct zTRnd_D3DCaps {
    uint32_t videoMemTotal, videoMemFree; // bytes
    int minTextureSize, maxTextureSize;
    int windowedPossible;
    int gammaSupported;
    int multiTexture;
    int guardBandUsable;
    float guardLeft, guardRight, guardTop, guardBottom;
    int maxBlendStages;
    int numTextureStages; // simultaneous textures, 0..4
    int hardwareTnL;
    int maxActiveLights;
    int blendDiffuseAlpha;
    int stencilSupported;
    int reserved1;     // always 1
    int vertexBuffers; // always 1
};

// depthFormat codes.
enum : int {
    zD3D_DEPTH_W32 = 0,
    zD3D_DEPTH_W24 = 1,
    zD3D_DEPTH_W16 = 2,
    zD3D_DEPTH_Z32 = 3,
    zD3D_DEPTH_Z24 = 4,
    zD3D_DEPTH_Z16 = 5,
    zD3D_DEPTH_OTHER = 6,
};

constexpr uint32_t zD3D_CACHE_UNKNOWN = 0xFAFBFCFD; // no value sent since the device was made
constexpr uint32_t zD3D_CACHE_FOG_RESEND = 0x1F1F1F1F;
constexpr int zD3D_NUM_RENDERSTATES = 160;
constexpr int zD3D_MAX_STAGES = 4;
constexpr int MAXALPHAPOLYS = 2048;
constexpr int zD3D_ALPHA_LIMIT = 1748; // GetAlphaLimitReached from here on
constexpr int zD3D_NUM_SORT_BUCKETS = 256;

class zCRnd_D3D : public zCRenderer {
public:
    // Initialises the utility library, reads the [RENDERER_D3D] options and enumerates the displays;
    // creates no device. Needs zoptions.
    zCRnd_D3D();
    // Releases the device, closes the window and uninitialises the utility library.
    ~zCRnd_D3D() override;

    // Frames.
    void BeginFrame() override;
    void EndFrame() override { DrawHeldSky(); }
    void FlushPolys() override { RenderAlphaSortList(); }
    void DrawPoly(zCPolygon* poly) override;
    void DrawLightmapList(zCPolygon** polys, int count) override;
    void DrawLine(float x1, float y1, float x2, float y2, const zCOLOR color) override;
    void DrawLineZ(float x1, float y1, float z1, float x2, float y2, float z2, const zCOLOR color) override;
    void SetPixel(float x, float y, const zCOLOR color) override;
    void DrawPolySimple(zCTexture* texture, zTRndSimpleVertex* vertices, int count) override;

    // Fog.
    void SetFog(int on) override;
    int GetFog() const override { return fogEnabled; }
    void SetRadialFog(int on) override;
    int GetRadialFog() const override { return radialFog && fogEnabled ? 1 : 0; }
    void SetFogColor(const zCOLOR& color) override;
    zCOLOR GetFogColor() const override { return fogColor; }
    void SetFogRange(float nearZ, float farZ, zTRnd_FogMode mode) override;
    void GetFogRange(float& nearZ, float& farZ, zTRnd_FogMode& mode) override;
    // 1: range-based vertex fog, 2: table fog; other values do nothing.
    void SetFogType(int type);

    // Stored switches and depth state.
    int GetSurfaceLost() const override { return surfaceLost; }
    void SetSurfaceLost(int lost) override { surfaceLost = lost; }
    int GetSyncOnAmbientCol() const override { return syncOnAmbientCol; }
    void SetSyncOnAmbientCol(int on) override { syncOnAmbientCol = on; }
    void SetTextureWrapEnabled(int on) override { texWrapEnabled = on; }
    int GetTextureWrapEnabled() const override { return texWrapEnabled; }
    void SetBilerpFilterEnabled(int on) override;
    int GetBilerpFilterEnabled() const override { return bilerpFilterEnabled; }
    void SetDitherEnabled(int on) override { ditherEnabled = on; }
    int GetDitherEnabled() const override { return ditherEnabled; }
    void SetPolySortMode(const zTRnd_PolySortMode& mode) override;
    int GetZBufferWriteEnabled() const override { return zWriteEnabled; }
    void SetZBufferWriteEnabled(int on) override;
    void SetZBias(int bias) override;
    int GetZBias() const override { return zBias; }
    zTRnd_ZBufferCmp GetZBufferCompare() override { return zBufferCmp; }
    void SetZBufferCompare(const zTRnd_ZBufferCmp& cmp) override;
    int GetPixelWriteEnabled() const override { return pixelWriteEnabled; }
    // Pixel writes stay on whatever the argument.
    void SetPixelWriteEnabled(int) override { pixelWriteEnabled = 1; }
    void SetAlphaBlendSource(const zTRnd_AlphaBlendSource& source) override { alphaBlendSource = source; }
    zTRnd_AlphaBlendSource GetAlphaBlendSource() const override { return alphaBlendSource; }
    void SetAlphaBlendFunc(const zTRnd_AlphaBlendFunc& func) override { alphaBlendFunc = func; }
    zTRnd_AlphaBlendFunc GetAlphaBlendFunc() const override { return alphaBlendFunc; }
    float GetAlphaBlendFactor() const override { return alphaBlendFactor; }
    void SetAlphaBlendFactor(const float& factor) override { alphaBlendFactor = factor; }
    void SetAlphaReference(unsigned long ref) override { alphaReference = uint32_t(ref); }
    unsigned long GetAlphaReference() const override { return alphaReference; }
    int GetCacheAlphaPolys() const override { return cacheAlphaPolys; }
    void SetCacheAlphaPolys(int on) override { cacheAlphaPolys = on; }
    int GetAlphaLimitReached() const override { return alphaLimitReached; }
    void AddAlphaPoly(const zCPolygon* poly) override;
    void FlushAlphaPolys() override;
    void SetRenderMode(const zTRnd_RenderMode mode) override;
    zTRnd_RenderMode GetRenderMode() const override { return renderMode; }
    int HasCapability(const zTRnd_Capability cap) const override;
    void GetGuardBandBorders(float& left, float& top, float& right, float& bottom) override;
    void ResetZTest() override {}
    int HasPassedZTest() override { return 0; }
    int SupportAlphaTesting() const { return alphaTestSupported; }
    unsigned short GetTexturePortableBinaryVersion() const { return 0; }

    // Textures.
    zCTexture* CreateTexture() override;
    zCTextureConvert* CreateTextureConvert() override;
    int GetTotalTextureMem() override { return int(caps.videoMemTotal); }
    int SupportsTextureFormat(const zTRnd_TextureFormat format) override;
    int SupportsTextureFormatHardware(const zTRnd_TextureFormat format) override;
    int GetMaxTextureSize() override { return caps.maxTextureSize; }

    void GetStatistics(zTRnd_Stats& stats) override;
    void ResetStatistics() override;

    // Video.
    void Vid_Blit(int flip = 1, RECT* srcRect = nullptr, RECT* dstRect = nullptr) override;
    void Vid_Clear(zCOLOR& color, int which = 3) override;
    int Vid_Lock(zTRndSurfaceDesc& desc) override;
    int Vid_Unlock() override;
    int Vid_IsLocked() override { return locked; }
    int Vid_GetFrontBufferCopy(zCTextureConvert& converter) override;
    int Vid_GetNumDevices() override { return numDevices; }
    int Vid_GetActiveDeviceNr() override { return activeDevice; }
    int Vid_SetDevice(int device) override;
    int Vid_GetDeviceInfo(zTRnd_DeviceInfo& info, int device) override;
    int Vid_GetNumModes() override;
    int Vid_GetModeInfo(zTRnd_VidModeInfo& info, int mode) override;
    int Vid_GetActiveModeNr() override { return activeMode; }
    using zCRenderer::Vid_SetMode;
    int Vid_SetMode(int mode, HWND* window = nullptr) override;
    void Vid_SetScreenMode(zTRnd_ScreenMode mode) override;
    zTRnd_ScreenMode Vid_GetScreenMode() override { return screenMode; }
    void Vid_SetGammaCorrection(float gamma = 0.5f, float contrast = 0.5f, float brightness = 0.5f) override;
    float Vid_GetGammaCorrection() override { return gamma; }
    void Vid_BeginLfbAccess() override;
    void Vid_EndLfbAccess() override {}
    void Vid_SetLfbAlpha(int) override {}
    void Vid_SetLfbAlphaFunc(const zTRnd_AlphaBlendFunc&) override {}

    // Immediate device state.
    int SetTransform(zTRnd_TrafoType type, const zMAT4& matrix) override;
    int SetViewport(int x, int y, int width, int height) override;
    int SetLight(unsigned long index, zCRenderLight* light) override;
    int GetMaterial(zTMaterial& mat) override;
    int SetMaterial(const zTMaterial& mat) override;
    int SetTexture(unsigned long stage, zCTexture* texture) override;
    int SetTextureStageState(unsigned long stage, zTRnd_TextureStageState state,
                             unsigned long value) override;
    int SetAlphaBlendFuncImmed(zTRnd_AlphaBlendFunc func) override;
    int SetRenderState(zTRnd_RenderStateType type, unsigned long value) override;
    unsigned long GetRenderState(zTRnd_RenderStateType type) override;

    void AddAlphaSortObject(zCRndAlphaSortObject* object) override;
    void RenderAlphaSortList() override;
    void SetSkyUnderlay(int on) override;
    // Before every draw on the device: the held sky is drawn unless the coming draw covers what it
    // draws (opaque, depth written).
    void BeforeDraw() {
        depthClean = 0;
        if (!heldSky.empty() && !releasingSky) CheckHeldSky();
    }
    // Before a clear, a present or a read of the frame: the held sky is drawn.
    void DrawHeldSky() {
        depthClean = 0;
        if (!heldSky.empty() && !releasingSky) ReleaseHeldSky();
    }
    void CheckHeldSky();
    // Draws the held sky, leaving the device and the caches as they were.
    void ReleaseHeldSky();

    int DrawVertexBuffer(zCVertexBuffer* vb, int first, int count, unsigned short* indices = nullptr,
                         unsigned long numIndices = 0) override;
    zCVertexBuffer* CreateVertexBuffer() override;

    // Binds a surface to a stage unless it is bound already; 1 on success.
    int XD3D_SetTexture(unsigned long stage, IDirectDrawSurface7* surface);
    // Cached render state: reaches the device only when it differs from the cache.
    int XD3D_SetRenderState(D3DRENDERSTATETYPE state, uint32_t value);

    // Copies the back buffer into storage the target hands out for its format and size: target
    // returns the row storage and its pitch, or null to give up. 1 when the copy was made.
    using zTBackBufferTarget = uint8_t* (*)(void* context, zTRnd_TextureFormat format, int width, int height,
                                            int& pitch);
    int XD3D_CopyBackBuffer(zTBackBufferTarget target, void* context);

    // Releases everything on a crash; installed with the crash handler.
    void EmergencyExit();

    // The Direct3D texture layer (not owned; null: none).
    static void SetTextureLayer(zCRndD3D_TextureLayer* layer) { s_textureLayer = layer; }

protected:
    void GetScreenSize(int& width, int& height) const override {
        width = screenWidth;
        height = screenHeight;
    }

public:
    // ---- Device set-up ----
    int XD3D_EnumerateModes();
    int XD3D_SetDevice(int device, int x, int y, int bpp, zTRnd_ScreenMode mode);
    int XD3D_InitPort(int x, int y, int bpp, int device, int mode);
    int XD3D_InitPerDX(long flags, int x, int y, int bpp, int device);
    int XD3D_TestCapabilities();
    int XD3D_ClearDevice();
    int XD3D_TextureRescue(zCTex_D3D* texture);
    int XD3D_TextureRebuild();
    int XD3D_CreateWin(int x, int y, int bpp);
    int XD3D_CloseWin();
    int XD3D_SetMode(int x, int y, int bpp);
    void XD3D_SetDepthMapping(float nearZ, float farZ);

    // ---- Fields ----
    uint32_t renderStateCache[zD3D_NUM_RENDERSTATES];
    uint32_t texStageStateCache[zD3D_MAX_STAGES][zRND_TSS_COUNT];

    int texWrapEnabled = 1;
    int bilerpFilterEnabled = 1;
    int ditherEnabled = 1;
    int fogEnabled = 0;
    float fogNear = 0, fogFar = 0;
    zCOLOR fogColor = zCOLOR(0, 0, 0, 0);
    zTRnd_FogMode fogMode = zRND_FOG_MODE_LINEAR;
    zTRnd_AlphaBlendFunc alphaBlendFunc = zRND_ALPHA_FUNC_MAT_DEFAULT;
    zTRnd_AlphaBlendSource alphaBlendSource = zRND_ALPHA_SOURCE_MATERIAL;
    float alphaBlendFactor = 1.0f;
    int pixelWriteEnabled = 1;
    zTRnd_ZBufferCmp zBufferCmp = zRND_ZBUFFER_CMP_LESS;
    int zWriteEnabled = 1;
    int zBias = 0;
    uint32_t d3dZFunc = D3DCMP_LESSEQUAL;

    // Depth mapping: depth = zMapScale / z + zMapOffset, rhw = 1 / z.
    float xd3d_zMAX = 2.0f;
    float xd3d_zMIN = 0.25f;
    float zMapOffset = 1.0f;
    float zMapScale = 0;
    float zMapW = 1.0f;

    zCMaterial* lastMaterial = nullptr; // null forces a new polygon state set-up
    zTMaterial material{};
    zTRnd_Stats renderStats{};
    zTRnd_RenderMode renderMode = zRND_RENDER_MODE_VERTLIGHT;
    int lastAppliedMode = 0; // 3 while the lightmap-pass state is applied
    int fogDisabledOption = 0;
    int radialFog = 1;
    int fogType = 1;

    zD3D_alphaPoly* alphaPolyPool; // MAXALPHAPOLYS records
    int xd3d_numAlphaPolys = 0;
    zCRndAlphaSortObject* alphaSortBuckets[zD3D_NUM_SORT_BUCKETS];
    float alphaSortScale = 0;
    uint32_t alphaReference = 176;
    uint32_t vbModeFlag = 0;
    uint32_t textureFactor = 0;
    int alphaLimitReached = 0;
    int surfaceLost = 0;
    zCTexture* stageTexture[zD3D_MAX_STAGES]{};
    IDirectDrawSurface7* stageSurface[zD3D_MAX_STAGES]{};
    int texturesThisFrame = 0;
    int cacheAlphaPolys = 1;
    int syncOnAmbientCol = 0;
    zD3D_alphaPoly* alphaListFirst = nullptr;
    zD3D_alphaPoly* alphaListLast = nullptr;
    // The sky underlay: held polygons in their drawing order, the viewport they were made for.
    std::vector<zD3D_alphaPoly> heldSky;
    std::vector<char> heldSkyListEnd; // the last of a flush: batches do not reach past it
    D3DVIEWPORT7 heldSkyViewport{};
    int holdingSky = 0, releasingSky = 0;
    int depthClean = 0; // nothing drawn since the depth was cleared

    // Device level.
    int portWidth = 0, portHeight = 0, portBpp = 0;
    int screenWidth = 0, screenHeight = 0, screenBpp = 0;
    zTRnd_ScreenMode screenMode = zRND_SCRMODE_FULLSCREEN;
    int modeSet = 0;
    int selectedDevice = 0;
    int activeDevice = 0;
    int numDevices = 0;
    int activeMode = 0;
    int locked = 0;
    HWND userWindow = nullptr;
    HWND window = nullptr;
    HWND ownWindow = nullptr; // the window this renderer opened itself (closed by XD3D_CloseWin)
    int lastDevice = -1, lastWidth = 0, lastHeight = 0, lastBpp = 0;
    int windowed = 0;
    int rebuildPending = 0;
    IDirectDrawSurface7* frontBuffer = nullptr;
    IDirectDrawSurface7* backBuffer = nullptr;
    IDirectDrawSurface7* zBuffer = nullptr;
    IDirectDrawGammaControl* gammaControl = nullptr;
    int inScene = 0;
    DDPIXELFORMAT screenPixelFormat{};
    DDDEVICEIDENTIFIER2 deviceIdentifier{};
    zTRnd_D3DCaps caps{};
    int alphaTestSupported = 0;
    int wBuffer = 0;
    int depthFormat = zD3D_DEPTH_OTHER;
    int anisotropic = 0;
    int paletteSupported = 0;
    float gamma = 0.45f;
    zD3D_savedTexture* savedTextures = nullptr;

    // Statics.
    static uint32_t xd3d_actFrameNumber;
    static int projectionSet;
    static uint32_t ambientLightIndex;
    static ID3DXContext* xd3d_pd3dx;
    static IDirectDraw7* xd3d_pdd7;
    static IDirect3D7* xd3d_pd3d7;
    static IDirect3DDevice7* xd3d_pd3dDevice7;
    // Busy flag around a presentation and the DirectDraw surface calls of the texture layer: taken
    // with one atomic exchange, polled with a yield. Any thread.
    static std::atomic<int> xd3d_dd7inuse;
    static zTRnd_PolyDrawMode global_PolyDrawMode;

    static zCRndD3D_TextureLayer* s_textureLayer;

    // ---- Polygon paths ----
    // Screen vertex of the polygon paths: XYZRHW, DIFFUSE, SPECULAR, TEX1 (FVF 0x1C4) and with a
    // second pair of texture coordinates (FVF 0x2C4).
    struct zTD3DVertex {
        float x, y, z, rhw;
        uint32_t diffuse, specular;
        float u, v;
    };
    struct zTD3DVertex2 {
        float x, y, z, rhw;
        uint32_t diffuse, specular;
        float u0, v0, u1, v1;
    };
    static_assert(sizeof(zTD3DVertex) == 32 && sizeof(zTD3DVertex2) == 40, "screen vertex layouts");

    // The state set-up of a polygon's material; 0 when the polygon is not to be drawn. texture: the
    // texture chosen (null when untextured).
    int XD3D_SetupPolyMaterial(zCMaterial* material, zCTexture*& texture);
    void XD3D_PolyDrawOnePassVertLight(zCPolygon* poly);
    void XD3D_PolyDrawOnePassMultiTex(zCPolygon* poly);
    void XD3D_PolyDrawTwoPassTexture(zCPolygon* poly);
    void XD3D_PolyDrawTwoPassLightMap(zCPolygon* poly);
    void XD3D_AlphaTestPoly(zCPolygon* poly);
    void XD3D_AlphaBlendPoly(zCPolygon* poly, zCMaterial* material);
    // Hands a blending polygon (by its material or a non-material alpha source) to the alpha pass;
    // true when it did.
    bool XD3D_DivertBlendingPoly(zCPolygon* poly);
    // Fills pool record xd3d_numAlphaPolys from the polygon and the set-up texture.
    void XD3D_FillAlphaPoly(const zCPolygon* poly, zCMaterial* material, zD3D_alphaPoly& record);
    // The screen vertices of the polygon's clipped corners into vertBuffer; false when a corner has
    // no transform this frame.
    enum zTVertColor { zVERTCOLOR_LIGHT, zVERTCOLOR_PRODUCT, zVERTCOLOR_MATERIAL, zVERTCOLOR_WHITE };
    bool XD3D_BuildVertices(const zCPolygon* poly, zTVertColor color, int withUV);
    // Wire frame of the built vertices (line strip back to corner 0, white) or their triangle fan.
    void XD3D_DrawBuiltVertices(int numVert);
    // States for an untextured line or point: no clipping, culling, blending or alpha test, the
    // given stage-0 colour operation, the current depth compare; depth writes off unless kept.
    void XD3D_SetupFlatPrimitive(zTRnd_TextureStageOp colorOp, bool keepDepthWrites);

    // Material values (null: untextured, opaque, in a new material's grey).
    static zCTexture* MatAniTexture(zCMaterial* material);
    static zTRnd_AlphaBlendFunc MatAlphaFunc(const zCMaterial* material);
    static zCOLOR MatColor(const zCMaterial* material);

    std::vector<zTD3DVertex> vertBuffer;
    std::vector<zTD3DVertex2> vertBuffer2;
    std::vector<uint16_t> wireIndices;

private:
    void XD3D_FillCaches(uint32_t value);
    void XD3D_ReleaseInterfaces();
};

// The Direct3D form of a vertex buffer. Every live one is listed in xvb_vertexbufferList.
class zCVertexBuffer_D3D : public zCVertexBuffer {
public:
    zCVertexBuffer_D3D();
    ~zCVertexBuffer_D3D() override;

    int Create(uint32_t vertexFormat, uint32_t numVertex, uint32_t createFlags) override;
    int Destroy() override;
    int Lock(uint32_t lockFlags) override;
    int Unlock() override;
    int IsLocked() override { return xvb_locked; }
    int Optimize() override;
    int SetPrimitiveType(zTVBufferPrimitiveType type) override {
        xvb_primitiveType = uint32_t(type) & 0xF;
        return 1;
    }
    zTVBufferPrimitiveType GetPrimitiveType() override { return zTVBufferPrimitiveType(xvb_primitiveType); }
    uint32_t GetVertexFormat() override { return xvb_vertexFormat; }
    zTVBufferVertexType GetVertexType() override { return zTVBufferVertexType(xvb_vertexType); }
    int SetIndexList(const zCArray<uint16_t>& indices) override;
    int SetIndexListSize(uint32_t n) override;
    uint32_t GetIndexListSize() override { return uint32_t(xvb_indexList.GetNum()); }
    uint16_t* GetIndexListPtr() override {
        return xvb_indexList.GetNum() > 0 ? xvb_indexList.GetArray() : nullptr;
    }

    // The Direct3D FVF of a vertex format.
    static uint32_t GetD3DFVF(uint32_t vertexFormat);

    uint32_t xvb_optimized : 1;
    uint32_t xvb_locked : 1;
    uint32_t xvb_vertexType : 3;
    uint32_t xvb_primitiveType : 4;
    uint32_t xvb_vertexFormat = 0;
    IDirect3DVertexBuffer7* xvb_vertexBuffer = nullptr;
    zCArray<uint16_t> xvb_indexList;

    static zCArray<zCVertexBuffer_D3D*> xvb_vertexbufferList;
};

// The primitive a buffer's primitive type draws.
D3DPRIMITIVETYPE zD3D_PrimitiveOf(zTVBufferPrimitiveType type);

// ---- Decisions of the set-up, kept apart so that they can be checked without a device ----

// Per adapter one device: a later description of the same display replaces the kept one when it
// does transform and lighting, or rasterises while the kept one does not transform.
std::vector<D3DX_DEVICEDESC> zD3D_GroupDeviceDescs(const std::vector<D3DX_DEVICEDESC>& descs);

struct zTD3D_AdapterFixes {
    int geforceHack;      // a GeForce 3/4 with the w-buffer fix switched on
    int syncOnAmbientCol; // the ambient-colour scene restart
    int useWBuffer;       // try w-buffering first
};
// From the device identifier, the device's raster caps and the [RENDERER_D3D] options.
zTD3D_AdapterFixes zD3D_DecideAdapterFixes(const DDDEVICEIDENTIFIER2& id, uint32_t rasterCaps);

// The ramp from gamma, contrast and brightness (each clamped to 0.1 .. 0.9).
void zD3D_ComputeGammaRamp(float gamma, float contrast, float brightness, DDGAMMARAMP& ramp);

// The texture format of a back buffer; false for a pixel format without one.
bool zD3D_BackBufferFormat(uint32_t bitsPerPixel, uint32_t redMask, zTRnd_TextureFormat& format);

#pragma once
// The abstract renderer everything draws through, reached through `zrenderer`, with the render
// types shared by the renderer, the textures, the render manager and their callers.
// All renderer operations belong to the main thread unless a line says otherwise.
//
// Calls out of this library that cross upward (filled by the program at start-up):
// - zCCameraLink (zCamera.h): the camera to its vob and view.
// - zCTextureRendererLink (zTexture.h): the textures to the active renderer.
#include <cstdint>

#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zTypes3D.h"
#include "engine/render/zTextureFormat.h"
#include "platform/win32/window.h"

class zCPolygon;
class zCTexture;
class zCTextureConvert;
class zCVertexBuffer;
class zCRenderLight;

// ---- Enumerations (all 32-bit; fixed underlying type so that any stored value is valid) ----

enum zTRnd_AlphaBlendFunc : int {
    zRND_ALPHA_FUNC_MAT_DEFAULT = 0, // the material's own function
    zRND_ALPHA_FUNC_NONE = 1,
    zRND_ALPHA_FUNC_BLEND = 2, // src * srcAlpha + frame * (1 - srcAlpha)
    zRND_ALPHA_FUNC_ADD = 3,   // src * srcAlpha + frame
    zRND_ALPHA_FUNC_SUB = 4,   // drawn without blending by the Direct3D renderer
    zRND_ALPHA_FUNC_MUL = 5,   // frame * src
    zRND_ALPHA_FUNC_MUL2 = 6,  // 2 * frame * src
    zRND_ALPHA_FUNC_TEST = 7,  // alpha test, no blending
    zRND_ALPHA_FUNC_BLEND_TEST = 8,
};

enum zTRnd_AlphaBlendSource : int {
    zRND_ALPHA_SOURCE_MATERIAL = 0,
    zRND_ALPHA_SOURCE_CONSTANT = 1, // vertex alpha scaled by the alpha blend factor
};

enum zTRnd_PolyDrawMode : int {
    zRND_DRAW_MATERIAL = 0,
    zRND_DRAW_MATERIAL_WIRE = 1,
    zRND_DRAW_FLAT = 2,
    zRND_DRAW_WIRE = 3,
};

enum zTRnd_PolySortMode : int {
    zRND_SORT_NONE = 0,    // depth buffer off
    zRND_SORT_ZBUFFER = 1, // depth buffer on
};

// Any value above 3 behaves as 3.
enum zTRnd_ZBufferCmp : int {
    zRND_ZBUFFER_CMP_ALWAYS = 0,
    zRND_ZBUFFER_CMP_NEVER = 1,
    zRND_ZBUFFER_CMP_LESS = 2,
    zRND_ZBUFFER_CMP_LESS_EQUAL = 3,
};

enum zTRnd_RenderMode : int {
    zRND_RENDER_MODE_VERTLIGHT = 0,
    zRND_RENDER_MODE_MULTITEX = 1,
    zRND_RENDER_MODE_TWOPASS_TEXTURE = 2,
    zRND_RENDER_MODE_TWOPASS_LIGHTMAP = 3,
    zRND_RENDER_MODE_VERTLIGHT_2 = 4,
};

enum zTRnd_Capability : int {
    zRND_CAP_GUARD_BAND = 0,
    zRND_CAP_RESERVED_1 = 1,
    zRND_CAP_MAX_BLEND_STAGES = 2,
    zRND_CAP_MAX_SIMUL_TEXTURES = 3,
    zRND_CAP_ADAPTER_QUIRK = 4,
    zRND_CAP_VERTEX_BUFFERS = 5,
    zRND_CAP_TNL = 6,
    zRND_CAP_MAX_ACTIVE_LIGHTS = 7,
    zRND_CAP_DEPTH_BUFFER_PREC = 8, // bits; negative for a w-buffer
    zRND_CAP_BLEND_DIFFUSE_ALPHA = 9,
};

enum zTRnd_FogMode : int {
    zRND_FOG_MODE_LINEAR = 0,
};

// WINDOWED_2 is accepted wherever a screen mode is taken and stored as WINDOWED.
enum zTRnd_ScreenMode : int {
    zRND_SCRMODE_FULLSCREEN = 0,
    zRND_SCRMODE_WINDOWED = 1,
    zRND_SCRMODE_WINDOWED_2 = 2,
};

enum zTRnd_RenderStateType : int {
    zRND_RENDERSTATE_VB_MODE = 0,       // recorded only
    zRND_RENDERSTATE_TEXTUREFACTOR = 1, // the device's texture factor colour
};

enum zTRnd_TrafoType : int {
    zRND_TRAFO_VIEW = 0, // world-to-view; the device receives it as its world transform
    zRND_TRAFO_PROJECTION = 1,
    zRND_TRAFO_TEXTURE0 = 2,
    zRND_TRAFO_TEXTURE1 = 3,
    zRND_TRAFO_TEXTURE2 = 4,
    zRND_TRAFO_TEXTURE3 = 5,
};

// The Direct3D 7 texture stage states in their order, each the Direct3D value minus one.
enum zTRnd_TextureStageState : int {
    zRND_TSS_COLOROP = 0,
    zRND_TSS_COLORARG1,
    zRND_TSS_COLORARG2,
    zRND_TSS_ALPHAOP,
    zRND_TSS_ALPHAARG1,
    zRND_TSS_ALPHAARG2,
    zRND_TSS_BUMPENVMAT00,
    zRND_TSS_BUMPENVMAT01,
    zRND_TSS_BUMPENVMAT10,
    zRND_TSS_BUMPENVMAT11,
    zRND_TSS_TEXCOORDINDEX,
    zRND_TSS_ADDRESS,
    zRND_TSS_ADDRESSU,
    zRND_TSS_ADDRESSV,
    zRND_TSS_BORDERCOLOR,
    zRND_TSS_MAGFILTER,
    zRND_TSS_MINFILTER,
    zRND_TSS_MIPFILTER,
    zRND_TSS_MIPMAPLODBIAS,
    zRND_TSS_MAXMIPLEVEL,
    zRND_TSS_MAXANISOTROPY,
    zRND_TSS_BUMPENVLSCALE,
    zRND_TSS_BUMPENVLOFFSET,
    zRND_TSS_TEXTURETRANSFORMFLAGS,
};
constexpr int zRND_TSS_COUNT = 24;

// Values of the two operation states: the Direct3D 7 texture operations minus one.
enum zTRnd_TextureStageOp : int {
    zRND_TOP_DISABLE = 0,
    zRND_TOP_SELECTARG1,
    zRND_TOP_SELECTARG2,
    zRND_TOP_MODULATE,
    zRND_TOP_MODULATE2X,
    zRND_TOP_MODULATE4X,
    zRND_TOP_ADD,
    zRND_TOP_ADDSIGNED,
    zRND_TOP_ADDSIGNED2X,
    zRND_TOP_SUBTRACT,
    zRND_TOP_ADDSMOOTH,
    zRND_TOP_BLENDDIFFUSEALPHA,
    zRND_TOP_BLENDTEXTUREALPHA,
    zRND_TOP_BLENDFACTORALPHA,
    zRND_TOP_BLENDTEXTUREALPHAPM,
    zRND_TOP_BLENDCURRENTALPHA,
    zRND_TOP_PREMODULATE,
    zRND_TOP_MODULATEALPHA_ADDCOLOR,
    zRND_TOP_MODULATECOLOR_ADDALPHA,
    zRND_TOP_MODULATEINVALPHA_ADDCOLOR,
    zRND_TOP_MODULATEINVCOLOR_ADDALPHA,
    zRND_TOP_BUMPENVMAP,
    zRND_TOP_BUMPENVMAPLUMINANCE,
    zRND_TOP_DOTPRODUCT3,
};

// Values of the four argument states.
enum zTRnd_TextureStageArg : int {
    zRND_TA_CURRENT = 0,
    zRND_TA_DIFFUSE = 1,
    zRND_TA_SELECTMASK = 2,
    zRND_TA_TEXTURE = 3,
    zRND_TA_TFACTOR = 4,
    zRND_TA_SPECULAR = 5,
};

// ---- Records ----

// A screen-space vertex of a simple polygon. The constructor leaves it uninitialised.
struct zTRndSimpleVertex {
    zVEC2 pos; // pixels
    float z;   // passed through as depth
    zVEC2 uv;
    zCOLOR color;
    zTRndSimpleVertex() {}
};

struct zTRnd_Stats {
    int texMemUsed;
    int texMemFetched;
    int numTexturesFetched;
    int numTexturesUsed;
    int reserved; // reset each frame; nothing counts into it
    int numPolysRendered;
    int numTrisRendered;
    int numAlphaPolys;
    int numAlphaPolyBatches;
};

struct zTRnd_DeviceInfo {
    zSTRING deviceName; // the display driver's description
};

struct zTRnd_VidModeInfo {
    int xdim;
    int ydim;
    int bpp;
    int fullscreenOnly; // 1 when the device cannot render into a window
};

// The locked back buffer.
struct zTRndSurfaceDesc {
    void* bufferPtr;
    uint32_t bytePitch;
    uint32_t pixelWidth;
    uint32_t pixelHeight;
    uint32_t bitsPerPixel;
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
};

// Anything drawn in the depth-sorted alpha pass.
class zCRndAlphaSortObject {
public:
    zCRndAlphaSortObject() = default;
    virtual ~zCRndAlphaSortObject() = default;
    virtual void Draw(int index) = 0;
    virtual int IsAlphaPoly() { return 0; }

    zCRndAlphaSortObject* next = nullptr; // list link of the sort buckets
    float zvalue = 0;                     // depth; 0 keeps the object out of the sort
};

// ---- The renderer ----

class zCRenderer {
public:
    // Colours of the device's own lighting, r g b a as 0..1.
    struct zTMaterial {
        zVEC4 diffuseRGBA;
        zVEC4 ambientRGBA;
    };

    zCRenderer() = default;
    zCRenderer(const zCRenderer&) = delete;
    zCRenderer& operator=(const zCRenderer&) = delete;

    // Slot 0: deleting the renderer releases the device.
    virtual ~zCRenderer() = default;

    // Frame bracket and polygons.
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void FlushPolys() = 0;
    virtual void DrawPoly(zCPolygon* poly) = 0;
    virtual void DrawLightmapList(zCPolygon** /*polys*/, int /*count*/) {}
    virtual void DrawLine(float x1, float y1, float x2, float y2, const zCOLOR color) = 0;
    // z values are reciprocal depths (1/z).
    virtual void DrawLineZ(float /*x1*/, float /*y1*/, float /*z1*/, float /*x2*/, float /*y2*/, float /*z2*/,
                           const zCOLOR /*color*/) {}
    virtual void SetPixel(float x, float y, const zCOLOR color) = 0;
    // A fan of count vertices; nothing is drawn without a texture.
    virtual void DrawPolySimple(zCTexture* /*texture*/, zTRndSimpleVertex* /*vertices*/, int /*count*/) {}

    // Fog.
    virtual void SetFog(int on) = 0;
    virtual int GetFog() const { return 0; }
    virtual void SetRadialFog(int on) = 0;
    virtual int GetRadialFog() const { return 0; }
    virtual void SetFogColor(const zCOLOR& color) = 0;
    virtual zCOLOR GetFogColor() const { return zCOLOR(0, 0, 0, 255); }
    virtual void SetFogRange(float nearZ, float farZ, zTRnd_FogMode mode) = 0;
    virtual void GetFogRange(float& /*nearZ*/, float& /*farZ*/, zTRnd_FogMode& /*mode*/) {}

    virtual zTRnd_PolyDrawMode GetPolyDrawMode() const { return polyDrawMode; }
    virtual void SetPolyDrawMode(const zTRnd_PolyDrawMode& mode) { polyDrawMode = mode; }
    virtual int GetSurfaceLost() const { return 0; }
    virtual void SetSurfaceLost(int /*lost*/) {}
    virtual int GetSyncOnAmbientCol() const { return 0; }
    virtual void SetSyncOnAmbientCol(int /*on*/) {}
    virtual void SetTextureWrapEnabled(int /*on*/) {}
    virtual int GetTextureWrapEnabled() const { return 1; }
    virtual void SetBilerpFilterEnabled(int on) = 0;
    virtual int GetBilerpFilterEnabled() const = 0;
    virtual void SetDitherEnabled(int /*on*/) {}
    virtual int GetDitherEnabled() const { return 1; }
    virtual zTRnd_PolySortMode GetPolySortMode() const { return polySortMode; }
    virtual void SetPolySortMode(const zTRnd_PolySortMode& mode) { polySortMode = mode; }
    virtual int GetZBufferWriteEnabled() const { return 1; }
    virtual void SetZBufferWriteEnabled(int /*on*/) {}
    virtual void SetZBias(int /*bias*/) {}
    virtual int GetZBias() const { return 0; }
    virtual zTRnd_ZBufferCmp GetZBufferCompare() { return zRND_ZBUFFER_CMP_LESS; }
    virtual void SetZBufferCompare(const zTRnd_ZBufferCmp& /*cmp*/) {}
    virtual int GetPixelWriteEnabled() const { return 1; }
    virtual void SetPixelWriteEnabled(int /*on*/) {}
    virtual void SetAlphaBlendSource(const zTRnd_AlphaBlendSource& /*source*/) {}
    virtual zTRnd_AlphaBlendSource GetAlphaBlendSource() const { return zRND_ALPHA_SOURCE_MATERIAL; }
    virtual void SetAlphaBlendFunc(const zTRnd_AlphaBlendFunc& /*func*/) {}
    virtual zTRnd_AlphaBlendFunc GetAlphaBlendFunc() const { return zRND_ALPHA_FUNC_MAT_DEFAULT; }
    virtual float GetAlphaBlendFactor() const { return 1.0f; }
    virtual void SetAlphaBlendFactor(const float& /*factor*/) {}
    virtual void SetAlphaReference(unsigned long /*ref*/) {}
    virtual unsigned long GetAlphaReference() const { return 0; }
    virtual int GetCacheAlphaPolys() const { return 1; }
    virtual void SetCacheAlphaPolys(int /*on*/) {}
    virtual int GetAlphaLimitReached() const { return 0; }
    virtual void AddAlphaPoly(const zCPolygon* /*poly*/) {}
    virtual void FlushAlphaPolys() {}
    virtual void SetRenderMode(const zTRnd_RenderMode /*mode*/) {}
    virtual zTRnd_RenderMode GetRenderMode() const { return zRND_RENDER_MODE_VERTLIGHT; }
    virtual int HasCapability(const zTRnd_Capability /*cap*/) const { return 0; }
    virtual void GetGuardBandBorders(float& /*left*/, float& /*top*/, float& /*right*/, float& /*bottom*/) {}
    virtual void ResetZTest() {}
    virtual int HasPassedZTest() { return 1; }

    // Textures. The caller owns the new object (one reference).
    virtual zCTexture* CreateTexture() = 0;
    virtual zCTextureConvert* CreateTextureConvert() { return nullptr; }
    virtual int GetTotalTextureMem() = 0;
    virtual int SupportsTextureFormat(const zTRnd_TextureFormat /*format*/) { return 0; }
    virtual int SupportsTextureFormatHardware(const zTRnd_TextureFormat /*format*/) { return 0; }
    virtual int GetMaxTextureSize() { return 256; }

    virtual void GetStatistics(zTRnd_Stats& stats) = 0;
    virtual void ResetStatistics() = 0;

    // Video: presentation, clearing, back-buffer access, devices and modes, gamma.
    virtual void Vid_Blit(int flip = 1, RECT* srcRect = nullptr, RECT* dstRect = nullptr) = 0;
    // which: 1 colour only, 2 depth only, anything else both.
    virtual void Vid_Clear(zCOLOR& color, int which = 3) = 0;
    virtual int Vid_Lock(zTRndSurfaceDesc& desc) = 0;
    virtual int Vid_Unlock() = 0;
    virtual int Vid_IsLocked() = 0;
    virtual int Vid_GetFrontBufferCopy(zCTextureConvert& converter) = 0;
    virtual int Vid_GetNumDevices() = 0;
    virtual int Vid_GetActiveDeviceNr() = 0;
    virtual int Vid_SetDevice(int device) = 0;
    virtual int Vid_GetDeviceInfo(zTRnd_DeviceInfo& info, int device) = 0;
    virtual int Vid_GetNumModes() = 0;
    virtual int Vid_GetModeInfo(zTRnd_VidModeInfo& info, int mode) = 0;
    virtual int Vid_GetActiveModeNr() = 0;
    virtual int Vid_SetMode(int mode, HWND* window = nullptr) = 0;
    virtual void Vid_SetScreenMode(zTRnd_ScreenMode mode) = 0;
    virtual zTRnd_ScreenMode Vid_GetScreenMode() = 0;
    virtual void Vid_SetGammaCorrection(float gamma = 0.5f, float contrast = 0.5f,
                                        float brightness = 0.5f) = 0;
    virtual float Vid_GetGammaCorrection() = 0;
    virtual void Vid_BeginLfbAccess() = 0;
    virtual void Vid_EndLfbAccess() = 0;
    virtual void Vid_SetLfbAlpha(int alpha) = 0;
    virtual void Vid_SetLfbAlphaFunc(const zTRnd_AlphaBlendFunc& func) = 0;

    // Immediate device state; 1 on success. The base reports failure.
    virtual int SetTransform(zTRnd_TrafoType /*type*/, const zMAT4& /*matrix*/) { return 0; }
    virtual int SetViewport(int /*x*/, int /*y*/, int /*width*/, int /*height*/) { return 0; }
    virtual int SetLight(unsigned long /*index*/, zCRenderLight* /*light*/) { return 0; }
    virtual int GetMaterial(zTMaterial& /*material*/) { return 0; }
    virtual int SetMaterial(const zTMaterial& /*material*/) { return 0; }
    virtual int SetTexture(unsigned long /*stage*/, zCTexture* /*texture*/) { return 0; }
    virtual int SetTextureStageState(unsigned long /*stage*/, zTRnd_TextureStageState /*state*/,
                                     unsigned long /*value*/) {
        return 0;
    }
    virtual int SetAlphaBlendFuncImmed(zTRnd_AlphaBlendFunc /*func*/) { return 0; }
    virtual int SetRenderState(zTRnd_RenderStateType /*type*/, unsigned long /*value*/) { return 0; }
    virtual unsigned long GetRenderState(zTRnd_RenderStateType /*type*/) { return 0; }

    virtual void AddAlphaSortObject(zCRndAlphaSortObject* /*object*/) {}
    virtual void RenderAlphaSortList() {}
    // While on (right after a clear of the depth), the alpha sort list's polygons are held and drawn
    // at the far depth under what the scene has covered by then, before the first draw they could
    // show through or that could show through them: the same picture, without shading the sky
    // that the ground hides.
    virtual void SetSkyUnderlay(int /*on*/) {}

    // count < 0 draws the whole buffer; numIndices 0 uses the buffer's own index list.
    virtual int DrawVertexBuffer(zCVertexBuffer* vb, int first, int count, unsigned short* indices = nullptr,
                                 unsigned long numIndices = 0) = 0;
    // A new empty vertex buffer of the renderer's kind (one reference, for the caller).
    virtual zCVertexBuffer* CreateVertexBuffer() = 0;

    // Blend function from script text: case-sensitive substring search; none found gives NONE.
    static zTRnd_AlphaBlendFunc AlphaBlendFuncStringToType(const zSTRING& name);
    // 0..6 give their text forms, anything else "NONE".
    static zSTRING AlphaBlendFuncTypeToString(zTRnd_AlphaBlendFunc func);

    // Sets the mode of that depth nearest in size; 1 when one was set (0: no such mode).
    int Vid_SetMode(int x, int y, int bpp, HWND* window = nullptr);

    // The row of texFormatInfoList; a format outside 0..14 gives an all-zero row. Any thread.
    static const zTRnd_TexFormatInfo& GetTexFormatInfo(zTRnd_TextureFormat format);

    // A textured screen rectangle from pos1 (top left) to pos2 (bottom right), clipped to the screen;
    // tile textures are drawn tile by tile.
    void DrawTile(zCTexture* texture, const zVEC2& pos1, const zVEC2& pos2, float z, const zVEC2& uv1,
                  const zVEC2& uv2, zCOLOR color);

protected:
    // The size drawing clips to (pixels); 0, 0 before a mode is set.
    virtual void GetScreenSize(int& width, int& height) const {
        width = 0;
        height = 0;
    }

    zTRnd_PolySortMode polySortMode = zRND_SORT_NONE;
    zTRnd_PolyDrawMode polyDrawMode = zRND_DRAW_MATERIAL;
};

// The one renderer (null before start-up creates it).
extern zCRenderer* zrenderer;

// ---- Tile drawing geometry (shared by DrawTile and its tests) ----

// One screen piece of a tile drawing: corner 0 top left, corner 2 bottom right, and the tile
// (column, row) it shows; -1, -1 for a drawing without tiles.
struct zTRndTilePiece {
    zVEC2 pos0, pos2;
    zVEC2 uv0, uv2;
    int column, row;
};

// Clips a rectangle to the screen, moving the texture coordinates along; false when it lies off
// the screen. Returns the four corners of the quad to draw in v (0 top left, clockwise).
bool zRnd_ClipTileQuad(zVEC2 pos0, zVEC2 pos2, zVEC2 uv0, zVEC2 uv2, int screenW, int screenH,
                       zTRndSimpleVertex v[4]);

// Splits a drawing of a tiles x tiles texture from uv1 to uv2 into its pieces (local texture
// coordinates per tile), in row-major order. tilesX, tilesY at least 1.
int zRnd_SplitTiles(const zVEC2& pos1, const zVEC2& pos2, const zVEC2& uv1, const zVEC2& uv2, int tilesX,
                    int tilesY, zTRndTilePiece* out, int maxOut);

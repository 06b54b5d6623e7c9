#pragma once
// Direct3D 7 stand-in over OpenGL 2.1 (compatibility profile, fixed function):
// - render and texture-stage states map to GL blending, alpha test, depth, fog, culling, shading and
//   ARB_texture_env_combine stages (a stage without a texture samples opaque white);
// - transforms (world, view, projection, texture), lights and the material go to the GL matrices and
//   lights; Direct3D's depth range 0..1 and pixel-centre convention are kept;
// - pre-transformed vertices (D3DFVF_XYZRHW) are drawn with w = 1/rhw through an orthographic mapping
//   of screen x, y, z, so texturing stays perspective-correct; table fog for them uses w;
// - vertex buffers live in system memory and are drawn from there; lock flags are recorded only;
// - the device, its states and drawing belong to the main thread (the thread that made the context):
//   a call from another thread fails with D3DERR_NOTMAINTHREAD. Vertex buffers may be filled anywhere.
#include "platform/d3d7/ddraw7.h"

using D3DCOLOR = uint32_t; // 0xAARRGGBB
using D3DVALUE = float;

constexpr HRESULT D3D_OK = 0;
constexpr HRESULT D3DERR_INVALIDPRIMITIVETYPE = MakeDDResult(712);
constexpr HRESULT D3DERR_INVALIDVERTEXTYPE = MakeDDResult(713);
constexpr HRESULT D3DERR_INVALIDVERTEXFORMAT = MakeDDResult(2070);
constexpr HRESULT D3DERR_VERTEXBUFFEROPTIMIZED = MakeDDResult(2060);
constexpr HRESULT D3DERR_VERTEXBUFFERLOCKED = MakeDDResult(2062);
constexpr HRESULT D3DERR_SCENE_IN_SCENE = MakeDDResult(742);
constexpr HRESULT D3DERR_SCENE_NOT_IN_SCENE = MakeDDResult(743);
constexpr HRESULT D3DERR_LIGHT_SET_FAILED = MakeDDResult(750);
constexpr HRESULT D3DERR_NOTMAINTHREAD = MakeDDResult(2200); // device call off the context's thread
constexpr HRESULT D3DERR_DEVICEGONE = MakeDDResult(2201);    // its context was replaced by a newer one

// ---- Vertex formats ----
constexpr uint32_t D3DFVF_XYZ = 0x002;
constexpr uint32_t D3DFVF_XYZRHW = 0x004;
constexpr uint32_t D3DFVF_POSITION_MASK = 0x00E;
constexpr uint32_t D3DFVF_NORMAL = 0x010;
constexpr uint32_t D3DFVF_DIFFUSE = 0x040;
constexpr uint32_t D3DFVF_SPECULAR = 0x080;
constexpr uint32_t D3DFVF_TEXCOUNT_MASK = 0xF00;
constexpr uint32_t D3DFVF_TEXCOUNT_SHIFT = 8;
constexpr uint32_t D3DFVF_TEX0 = 0x000;
constexpr uint32_t D3DFVF_TEX1 = 0x100;
constexpr uint32_t D3DFVF_TEX2 = 0x200;
constexpr uint32_t D3DFVF_TEX3 = 0x300;
constexpr uint32_t D3DFVF_TEX4 = 0x400;
constexpr uint32_t D3DFVF_TLVERTEX = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
// Bytes per vertex of a format (0 for a format the layer refuses).
uint32_t D3DFVFVertexSize(uint32_t fvf);

enum D3DPRIMITIVETYPE : uint32_t {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

enum D3DTRANSFORMSTATETYPE : uint32_t {
    D3DTRANSFORMSTATE_WORLD = 1,
    D3DTRANSFORMSTATE_VIEW = 2,
    D3DTRANSFORMSTATE_PROJECTION = 3,
    D3DTRANSFORMSTATE_TEXTURE0 = 16,
    D3DTRANSFORMSTATE_TEXTURE1 = 17,
    D3DTRANSFORMSTATE_TEXTURE2 = 18,
    D3DTRANSFORMSTATE_TEXTURE3 = 19,
    D3DTRANSFORMSTATE_TEXTURE4 = 20,
    D3DTRANSFORMSTATE_TEXTURE5 = 21,
    D3DTRANSFORMSTATE_TEXTURE6 = 22,
    D3DTRANSFORMSTATE_TEXTURE7 = 23,
};

// Render states (0..159 are valid; the caller's cache is indexed by these numbers).
enum D3DRENDERSTATETYPE : uint32_t {
    D3DRENDERSTATE_ANTIALIAS = 2,
    D3DRENDERSTATE_TEXTUREPERSPECTIVE = 4,
    D3DRENDERSTATE_ZENABLE = 7,
    D3DRENDERSTATE_FILLMODE = 8,
    D3DRENDERSTATE_SHADEMODE = 9,
    D3DRENDERSTATE_ZWRITEENABLE = 14,
    D3DRENDERSTATE_ALPHATESTENABLE = 15,
    D3DRENDERSTATE_SRCBLEND = 19,
    D3DRENDERSTATE_DESTBLEND = 20,
    D3DRENDERSTATE_CULLMODE = 22,
    D3DRENDERSTATE_ZFUNC = 23,
    D3DRENDERSTATE_ALPHAREF = 24,
    D3DRENDERSTATE_ALPHAFUNC = 25,
    D3DRENDERSTATE_DITHERENABLE = 26,
    D3DRENDERSTATE_ALPHABLENDENABLE = 27,
    D3DRENDERSTATE_FOGENABLE = 28,
    D3DRENDERSTATE_SPECULARENABLE = 29,
    D3DRENDERSTATE_FOGCOLOR = 34,
    D3DRENDERSTATE_FOGTABLEMODE = 35,
    D3DRENDERSTATE_FOGSTART = 36, // float bits; also the table fog start
    D3DRENDERSTATE_FOGEND = 37,
    D3DRENDERSTATE_FOGDENSITY = 38,
    D3DRENDERSTATE_ZBIAS = 47,
    D3DRENDERSTATE_RANGEFOGENABLE = 48,
    D3DRENDERSTATE_TEXTUREFACTOR = 60,
    D3DRENDERSTATE_CLIPPING = 136,
    D3DRENDERSTATE_LIGHTING = 137,
    D3DRENDERSTATE_AMBIENT = 139,
    D3DRENDERSTATE_FOGVERTEXMODE = 140,
    D3DRENDERSTATE_COLORVERTEX = 141,
    D3DRENDERSTATE_LOCALVIEWER = 142,
    D3DRENDERSTATE_NORMALIZENORMALS = 143,
    D3DRENDERSTATE_DIFFUSEMATERIALSOURCE = 145,
    D3DRENDERSTATE_SPECULARMATERIALSOURCE = 146,
    D3DRENDERSTATE_AMBIENTMATERIALSOURCE = 147,
    D3DRENDERSTATE_EMISSIVEMATERIALSOURCE = 148,
};
constexpr uint32_t D3DRENDERSTATE_COUNT = 160;

constexpr uint32_t D3DZB_FALSE = 0, D3DZB_TRUE = 1, D3DZB_USEW = 2;
constexpr uint32_t D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3;
constexpr uint32_t D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2;
constexpr uint32_t D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3;
constexpr uint32_t D3DCMP_NEVER = 1, D3DCMP_LESS = 2, D3DCMP_EQUAL = 3, D3DCMP_LESSEQUAL = 4,
                   D3DCMP_GREATER = 5, D3DCMP_NOTEQUAL = 6, D3DCMP_GREATEREQUAL = 7, D3DCMP_ALWAYS = 8;
constexpr uint32_t D3DBLEND_ZERO = 1, D3DBLEND_ONE = 2, D3DBLEND_SRCCOLOR = 3, D3DBLEND_INVSRCCOLOR = 4,
                   D3DBLEND_SRCALPHA = 5, D3DBLEND_INVSRCALPHA = 6, D3DBLEND_DESTALPHA = 7,
                   D3DBLEND_INVDESTALPHA = 8, D3DBLEND_DESTCOLOR = 9, D3DBLEND_INVDESTCOLOR = 10,
                   D3DBLEND_SRCALPHASAT = 11, D3DBLEND_BOTHSRCALPHA = 12, D3DBLEND_BOTHINVSRCALPHA = 13;
constexpr uint32_t D3DFOG_NONE = 0, D3DFOG_EXP = 1, D3DFOG_EXP2 = 2, D3DFOG_LINEAR = 3;
constexpr uint32_t D3DANTIALIAS_NONE = 0, D3DANTIALIAS_SORTDEPENDENT = 1, D3DANTIALIAS_SORTINDEPENDENT = 2;
constexpr uint32_t D3DMCS_MATERIAL = 0, D3DMCS_COLOR1 = 1, D3DMCS_COLOR2 = 2;

// Texture stage states (stages 0..7).
enum D3DTEXTURESTAGESTATETYPE : uint32_t {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_BUMPENVMAT00 = 7,
    D3DTSS_BUMPENVMAT01 = 8,
    D3DTSS_BUMPENVMAT10 = 9,
    D3DTSS_BUMPENVMAT11 = 10,
    D3DTSS_TEXCOORDINDEX = 11,
    D3DTSS_ADDRESS = 12, // sets ADDRESSU and ADDRESSV
    D3DTSS_ADDRESSU = 13,
    D3DTSS_ADDRESSV = 14,
    D3DTSS_BORDERCOLOR = 15,
    D3DTSS_MAGFILTER = 16,
    D3DTSS_MINFILTER = 17,
    D3DTSS_MIPFILTER = 18,
    D3DTSS_MIPMAPLODBIAS = 19, // float bits
    D3DTSS_MAXMIPLEVEL = 20,
    D3DTSS_MAXANISOTROPY = 21,
    D3DTSS_BUMPENVLSCALE = 22,
    D3DTSS_BUMPENVLOFFSET = 23,
    D3DTSS_TEXTURETRANSFORMFLAGS = 24,
};
constexpr uint32_t D3DTSS_COUNT = 25;
constexpr uint32_t D3DMAXTEXTURESTAGES = 8;

enum D3DTEXTUREOP : uint32_t {
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
    D3DTOP_MODULATE2X = 5,
    D3DTOP_MODULATE4X = 6,
    D3DTOP_ADD = 7,
    D3DTOP_ADDSIGNED = 8,
    D3DTOP_ADDSIGNED2X = 9,
    D3DTOP_SUBTRACT = 10,
    D3DTOP_ADDSMOOTH = 11,
    D3DTOP_BLENDDIFFUSEALPHA = 12,
    D3DTOP_BLENDTEXTUREALPHA = 13,
    D3DTOP_BLENDFACTORALPHA = 14,
    D3DTOP_BLENDTEXTUREALPHAPM = 15,
    D3DTOP_BLENDCURRENTALPHA = 16,
    D3DTOP_PREMODULATE = 17,
    D3DTOP_MODULATEALPHA_ADDCOLOR = 18,
    D3DTOP_MODULATECOLOR_ADDALPHA = 19,
    D3DTOP_MODULATEINVALPHA_ADDCOLOR = 20,
    D3DTOP_MODULATEINVCOLOR_ADDALPHA = 21,
    D3DTOP_BUMPENVMAP = 22,
    D3DTOP_BUMPENVMAPLUMINANCE = 23,
    D3DTOP_DOTPRODUCT3 = 24,
};

// Texture arguments: a source in the low four bits and two modifiers.
constexpr uint32_t D3DTA_CURRENT = 0, D3DTA_DIFFUSE = 1, D3DTA_TEXTURE = 3, D3DTA_TFACTOR = 4,
                   D3DTA_SPECULAR = 5;
constexpr uint32_t D3DTA_SELECTMASK = 0x0F, D3DTA_COMPLEMENT = 0x10, D3DTA_ALPHAREPLICATE = 0x20;

constexpr uint32_t D3DTADDRESS_WRAP = 1, D3DTADDRESS_MIRROR = 2, D3DTADDRESS_CLAMP = 3,
                   D3DTADDRESS_BORDER = 4;
constexpr uint32_t D3DTFG_POINT = 1, D3DTFG_LINEAR = 2, D3DTFG_ANISOTROPIC = 5;
constexpr uint32_t D3DTFN_POINT = 1, D3DTFN_LINEAR = 2, D3DTFN_ANISOTROPIC = 3;
constexpr uint32_t D3DTFP_NONE = 1, D3DTFP_POINT = 2, D3DTFP_LINEAR = 3;
constexpr uint32_t D3DTTFF_DISABLE = 0, D3DTTFF_COUNT1 = 1, D3DTTFF_COUNT2 = 2, D3DTTFF_COUNT3 = 3,
                   D3DTTFF_COUNT4 = 4, D3DTTFF_PROJECTED = 0x100;
// TEXCOORDINDEX high word: generated coordinates.
constexpr uint32_t D3DTSS_TCI_PASSTHRU = 0x00000, D3DTSS_TCI_CAMERASPACENORMAL = 0x10000,
                   D3DTSS_TCI_CAMERASPACEPOSITION = 0x20000, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000;

constexpr uint32_t D3DCLEAR_TARGET = 0x1, D3DCLEAR_ZBUFFER = 0x2, D3DCLEAR_STENCIL = 0x4;
constexpr uint32_t D3DDP_WAIT = 0x1, D3DDP_DONOTCLIP = 0x4, D3DDP_DONOTUPDATEEXTENTS = 0x8,
                   D3DDP_DONOTLIGHT = 0x10;
constexpr int D3DENUMRET_CANCEL = 0, D3DENUMRET_OK = 1;

// ---- Records ----
struct D3DVECTOR {
    float x, y, z;
};
struct D3DCOLORVALUE {
    float r, g, b, a;
};
// Row-vector convention: a point p becomes p * M; m[3][0..2] holds the translation.
struct D3DMATRIX {
    float m[4][4];
};
struct D3DVIEWPORT7 {
    uint32_t dwX, dwY, dwWidth, dwHeight;
    float dvMinZ, dvMaxZ;
};
struct D3DMATERIAL7 {
    D3DCOLORVALUE dcvDiffuse, dcvAmbient, dcvSpecular, dcvEmissive;
    float dvPower;
};
enum D3DLIGHTTYPE : uint32_t { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT = 2, D3DLIGHT_DIRECTIONAL = 3 };
struct D3DLIGHT7 {
    D3DLIGHTTYPE dltType;
    D3DCOLORVALUE dcvDiffuse, dcvSpecular, dcvAmbient;
    D3DVECTOR dvPosition;  // world space
    D3DVECTOR dvDirection; // the way the light travels
    float dvRange;         // not applied (fixed-function OpenGL has no cut-off)
    float dvFalloff;
    float dvAttenuation0, dvAttenuation1, dvAttenuation2;
    float dvTheta, dvPhi; // inner and outer cone angles in radians
};

constexpr uint32_t D3DVBCAPS_DONOTCLIP = 0x1;
constexpr uint32_t D3DVBCAPS_SYSTEMMEMORY = 0x800;
constexpr uint32_t D3DVBCAPS_WRITEONLY = 0x10000;
constexpr uint32_t D3DVBCAPS_OPTIMIZED = 0x80000000;
struct D3DVERTEXBUFFERDESC {
    uint32_t dwSize; // must be sizeof(D3DVERTEXBUFFERDESC)
    uint32_t dwCaps;
    uint32_t dwFVF;
    uint32_t dwNumVertices;
};

// Capability bits.
constexpr uint32_t D3DDEVCAPS_FLOATTLVERTEX = 0x1;
constexpr uint32_t D3DDEVCAPS_TLVERTEXSYSTEMMEMORY = 0x40;
constexpr uint32_t D3DDEVCAPS_DRAWPRIMTLVERTEX = 0x400;
constexpr uint32_t D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x10000;
constexpr uint32_t D3DDEVCAPS_HWRASTERIZATION = 0x80000;
constexpr uint32_t D3DPRASTERCAPS_DITHER = 0x1;
constexpr uint32_t D3DPRASTERCAPS_ZTEST = 0x10;
constexpr uint32_t D3DPRASTERCAPS_FOGVERTEX = 0x80;
constexpr uint32_t D3DPRASTERCAPS_FOGTABLE = 0x100;
constexpr uint32_t D3DPRASTERCAPS_MIPMAPLODBIAS = 0x2000;
constexpr uint32_t D3DPRASTERCAPS_ZBIAS = 0x4000;
constexpr uint32_t D3DPRASTERCAPS_FOGRANGE = 0x10000;
constexpr uint32_t D3DPRASTERCAPS_ANISOTROPY = 0x20000;
constexpr uint32_t D3DPRASTERCAPS_WBUFFER = 0x40000;
constexpr uint32_t D3DPRASTERCAPS_WFOG = 0x100000;
constexpr uint32_t D3DPRASTERCAPS_ZFOG = 0x200000;
constexpr uint32_t D3DPCMPCAPS_NEVER = 0x1, D3DPCMPCAPS_LESS = 0x2, D3DPCMPCAPS_EQUAL = 0x4,
                   D3DPCMPCAPS_LESSEQUAL = 0x8, D3DPCMPCAPS_GREATER = 0x10, D3DPCMPCAPS_NOTEQUAL = 0x20,
                   D3DPCMPCAPS_GREATEREQUAL = 0x40, D3DPCMPCAPS_ALWAYS = 0x80;
constexpr uint32_t D3DPSHADECAPS_COLORGOURAUDRGB = 0x8, D3DPSHADECAPS_ALPHAGOURAUDBLEND = 0x4000,
                   D3DPSHADECAPS_FOGGOURAUD = 0x80000;
constexpr uint32_t D3DPTEXTURECAPS_PERSPECTIVE = 0x1, D3DPTEXTURECAPS_POW2 = 0x2, D3DPTEXTURECAPS_ALPHA = 0x4,
                   D3DPTEXTURECAPS_NONPOW2CONDITIONAL = 0x100, D3DPTEXTURECAPS_PROJECTED = 0x400;
constexpr uint32_t D3DPTFILTERCAPS_MINFPOINT = 0x100, D3DPTFILTERCAPS_MINFLINEAR = 0x200,
                   D3DPTFILTERCAPS_MINFANISOTROPIC = 0x400, D3DPTFILTERCAPS_MIPFPOINT = 0x10000,
                   D3DPTFILTERCAPS_MIPFLINEAR = 0x20000, D3DPTFILTERCAPS_MAGFPOINT = 0x1000000,
                   D3DPTFILTERCAPS_MAGFLINEAR = 0x2000000, D3DPTFILTERCAPS_MAGFANISOTROPIC = 0x4000000;
constexpr uint32_t D3DPTADDRESSCAPS_WRAP = 0x1, D3DPTADDRESSCAPS_MIRROR = 0x2, D3DPTADDRESSCAPS_CLAMP = 0x4,
                   D3DPTADDRESSCAPS_BORDER = 0x8, D3DPTADDRESSCAPS_INDEPENDENTUV = 0x10;
constexpr uint32_t D3DSTENCILCAPS_KEEP = 0x1, D3DSTENCILCAPS_ZERO = 0x2, D3DSTENCILCAPS_REPLACE = 0x4,
                   D3DSTENCILCAPS_INCRSAT = 0x8, D3DSTENCILCAPS_DECRSAT = 0x10, D3DSTENCILCAPS_INVERT = 0x20;
constexpr uint32_t D3DVTXPCAPS_TEXGEN = 0x1, D3DVTXPCAPS_MATERIALSOURCE7 = 0x2,
                   D3DVTXPCAPS_DIRECTIONALLIGHTS = 0x8, D3DVTXPCAPS_POSITIONALLIGHTS = 0x10,
                   D3DVTXPCAPS_LOCALVIEWER = 0x20;
// One bit per texture operation: D3DTEXOPCAPS(op) = 1 << (op - 1).
constexpr uint32_t D3DTEXOPCAPS(uint32_t op) {
    return 1u << (op - 1);
}
constexpr uint32_t D3DTEXOPCAPS_SELECTARG1 = D3DTEXOPCAPS(D3DTOP_SELECTARG1);
constexpr uint32_t D3DTEXOPCAPS_SELECTARG2 = D3DTEXOPCAPS(D3DTOP_SELECTARG2);
constexpr uint32_t D3DTEXOPCAPS_MODULATE = D3DTEXOPCAPS(D3DTOP_MODULATE);
constexpr uint32_t D3DTEXOPCAPS_ADD = D3DTEXOPCAPS(D3DTOP_ADD);
constexpr uint32_t D3DTEXOPCAPS_BLENDDIFFUSEALPHA = D3DTEXOPCAPS(D3DTOP_BLENDDIFFUSEALPHA);
// One bit per blend factor: D3DPBLENDCAPS(blend) = 1 << (blend - 1).
constexpr uint32_t D3DPBLENDCAPS(uint32_t blend) {
    return 1u << (blend - 1);
}

struct D3DPRIMCAPS {
    uint32_t dwSize;
    uint32_t dwMiscCaps;
    uint32_t dwRasterCaps;
    uint32_t dwZCmpCaps;
    uint32_t dwSrcBlendCaps;
    uint32_t dwDestBlendCaps;
    uint32_t dwAlphaCmpCaps;
    uint32_t dwShadeCaps;
    uint32_t dwTextureCaps;
    uint32_t dwTextureFilterCaps;
    uint32_t dwTextureBlendCaps;
    uint32_t dwTextureAddressCaps;
    uint32_t dwStippleWidth;
    uint32_t dwStippleHeight;
};

struct D3DDEVICEDESC7 {
    uint32_t dwDevCaps;
    D3DPRIMCAPS dpcLineCaps;
    D3DPRIMCAPS dpcTriCaps;
    uint32_t dwDeviceRenderBitDepth;
    uint32_t dwDeviceZBufferBitDepth;
    uint32_t dwMinTextureWidth, dwMinTextureHeight;
    uint32_t dwMaxTextureWidth, dwMaxTextureHeight;
    uint32_t dwMaxTextureRepeat;
    uint32_t dwMaxTextureAspectRatio;
    uint32_t dwMaxAnisotropy;
    float dvGuardBandLeft, dvGuardBandTop, dvGuardBandRight, dvGuardBandBottom;
    float dvExtentsAdjust;
    uint32_t dwStencilCaps;
    uint32_t dwFVFCaps;
    uint32_t dwTextureOpCaps;
    uint16_t wMaxTextureBlendStages;
    uint16_t wMaxSimultaneousTextures;
    uint32_t dwMaxActiveLights;
    float dvMaxVertexW;
    GUID deviceGUID;
    uint16_t wMaxUserClipPlanes;
    uint16_t wMaxVertexBlendMatrices;
    uint32_t dwVertexProcessingCaps;
};

class IDirect3DDevice7;
class IDirect3DVertexBuffer7;

using LPD3DENUMDEVICESCALLBACK7 = HRESULT (*)(char* description, char* name, D3DDEVICEDESC7* desc,
                                              void* context);
using LPD3DENUMPIXELFORMATSCALLBACK = HRESULT (*)(DDPIXELFORMAT* format, void* context);

// From IDirectDraw7::QueryInterface(IID_IDirect3D7) or the utility context. Any thread, except
// EvictManagedTextures (main thread).
class IDirect3D7 : public IUnknown {
public:
    // Per display: "RGB Emulation", "Direct3D HAL" and "Direct3D T&L HAL" (IID_IDirect3D...Device).
    virtual HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK7 callback, void* context) = 0;
    // A system-memory buffer; fvf must be one the layer draws (D3DFVFVertexSize not 0).
    virtual HRESULT CreateVertexBuffer(D3DVERTEXBUFFERDESC* desc, IDirect3DVertexBuffer7** buffer,
                                       uint32_t flags) = 0;
    // Drops the OpenGL copies of every managed texture; they upload again when next bound.
    virtual HRESULT EvictManagedTextures() = 0;
};

class IDirect3DVertexBuffer7 : public IUnknown {
public:
    // The whole buffer; D3DERR_VERTEXBUFFERLOCKED when locked, D3DERR_VERTEXBUFFEROPTIMIZED after
    // Optimize. DDLOCK_DISCARDCONTENTS and DDLOCK_NOOVERWRITE keep the same memory (drawing copies
    // the vertices at the draw call, so nothing is ever in use by the device).
    virtual HRESULT Lock(uint32_t flags, void** data, uint32_t* size) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT Optimize(IDirect3DDevice7* device, uint32_t flags) = 0;
    virtual HRESULT GetVertexBufferDesc(D3DVERTEXBUFFERDESC* desc) = 0;
};

class IDirect3DDevice7 : public IUnknown {
public:
    // Capabilities taken from the OpenGL context (texture size, stages, lights, S3TC, anisotropy).
    virtual HRESULT GetCaps(D3DDEVICEDESC7* desc) = 0;
    // 16-bit RGB, 32-bit RGB, 8-bit palettised (expanded on upload) and, with S3TC, DXT1/DXT3/DXT5.
    virtual HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT Clear(uint32_t count, const RECT* rects, uint32_t flags, D3DCOLOR color, float z,
                          uint32_t stencil) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT7* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT7* viewport) = 0;
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL7* material) = 0;
    virtual HRESULT GetMaterial(D3DMATERIAL7* material) = 0;
    // Light indices 0..4095; at most dwMaxActiveLights enabled lights take part (lowest index first).
    virtual HRESULT SetLight(uint32_t index, const D3DLIGHT7* light) = 0;
    virtual HRESULT GetLight(uint32_t index, D3DLIGHT7* light) = 0;
    virtual HRESULT LightEnable(uint32_t index, bool enable) = 0;
    virtual HRESULT GetLightEnable(uint32_t index, bool* enable) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) = 0;
    virtual HRESULT SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t value) = 0;
    virtual HRESULT GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t* value) = 0;
    // The device keeps a reference to a bound texture until it is unbound.
    virtual HRESULT SetTexture(uint32_t stage, IDirectDrawSurface7* texture) = 0;
    virtual HRESULT GetTexture(uint32_t stage, IDirectDrawSurface7** texture) = 0;
    // Uploads the texture now instead of at its first use.
    virtual HRESULT PreLoad(IDirectDrawSurface7* texture) = 0;
    // Counts are vertex counts; drawing needs an open scene.
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t fvf, const void* vertices, uint32_t count,
                                  uint32_t flags) = 0;
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, uint32_t fvf, const void* vertices,
                                         uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                         uint32_t flags) = 0;
    virtual HRESULT DrawPrimitiveVB(D3DPRIMITIVETYPE type, IDirect3DVertexBuffer7* buffer, uint32_t start,
                                    uint32_t count, uint32_t flags) = 0;
    // Indices count from start.
    virtual HRESULT DrawIndexedPrimitiveVB(D3DPRIMITIVETYPE type, IDirect3DVertexBuffer7* buffer,
                                           uint32_t start, uint32_t vertexCount, const uint16_t* indices,
                                           uint32_t indexCount, uint32_t flags) = 0;
};

// Immediate device state and vertex-buffer drawing of the Direct3D renderer. The polygon, line and
// screen-polygon paths, lights, texture binding and the alpha polygons are completed by the texture
// and drawing layers; until then their bodies keep the device untouched.
#include <cstring>

#include "engine/render/d3d/zRndD3D.h"
#include "engine/render/d3d/zRndD3D_Log.h"

// ---- Alpha polygons ----

zCVertexBufferDyn* zD3D_alphaPoly::vertexbufferdyn = nullptr;
zCVertexBuffer* zD3D_alphaPoly::vertexbuffer = nullptr;
int zD3D_alphaPoly::locked = 0;
uint32_t zD3D_alphaPoly::startvertex = 0;
uint32_t zD3D_alphaPoly::actvertex = 0;
uint32_t zD3D_alphaPoly::numberofvertices = 0;
uint32_t zD3D_alphaPoly::actnov = 0;

void zD3D_alphaPoly::Draw(int) {}

void zCRnd_D3D::AddAlphaPoly(const zCPolygon*) {}
void zCRnd_D3D::FlushAlphaPolys() {}

// ---- Drawing paths ----

void zCRnd_D3D::DrawPoly(zCPolygon*) {}
void zCRnd_D3D::DrawLightmapList(zCPolygon**, int) {}
void zCRnd_D3D::DrawLine(float, float, float, float, const zCOLOR) {}
void zCRnd_D3D::DrawLineZ(float, float, float, float, float, float, const zCOLOR) {}
void zCRnd_D3D::SetPixel(float, float, const zCOLOR) {}
void zCRnd_D3D::DrawPolySimple(zCTexture*, zTRndSimpleVertex*, int) {}

// ---- Textures ----

zCTexture* zCRnd_D3D::CreateTexture() {
    return nullptr;
}
zCTextureConvert* zCRnd_D3D::CreateTextureConvert() {
    return nullptr;
}

int zCRnd_D3D::SupportsTextureFormat(const zTRnd_TextureFormat format) {
    switch (format) {
    case zRND_TEX_FORMAT_ARGB_4444:
    case zRND_TEX_FORMAT_ARGB_1555:
    case zRND_TEX_FORMAT_RGB_565:
    case zRND_TEX_FORMAT_DXT1:
    case zRND_TEX_FORMAT_DXT3:
        return 1;
    default:
        return 0;
    }
}

int zCRnd_D3D::SupportsTextureFormatHardware(const zTRnd_TextureFormat format) {
    switch (format) {
    case zRND_TEX_FORMAT_ARGB_4444:
    case zRND_TEX_FORMAT_ARGB_1555:
    case zRND_TEX_FORMAT_RGB_565:
        return 1;
    case zRND_TEX_FORMAT_DXT1:
        return supportDXTC[0];
    case zRND_TEX_FORMAT_DXT3:
        return supportDXTC[2];
    default:
        return 0;
    }
}

int zCRnd_D3D::XD3D_SetTexture(unsigned long stage, IDirectDrawSurface7* surface) {
    if (stage >= unsigned(zD3D_MAX_STAGES) || !xd3d_pd3dDevice7) return 0;
    if (stageSurface[stage] == surface) return 1;
    if (!DXTryWarning(xd3d_pd3dDevice7->SetTexture(uint32_t(stage), surface),
                      "X: [RND3D]SetTexture: Set texture failed!"))
        return 0;
    stageSurface[stage] = surface;
    return 1;
}

int zCRnd_D3D::SetTexture(unsigned long stage, zCTexture* texture) {
    if (stage >= unsigned(zD3D_MAX_STAGES)) return 0;
    // Binding a texture belongs to the Direct3D texture object; without it a texture cannot be bound.
    if (texture) return 0;
    if (stageSurface[stage]) {
        if (!xd3d_pd3dDevice7 || !DXTryWarning(xd3d_pd3dDevice7->SetTexture(uint32_t(stage), nullptr),
                                               "X: [RND3D]SetTexture: Set texture failed!"))
            return 0;
    }
    stageSurface[stage] = nullptr;
    stageTexture[stage] = nullptr;
    return 1;
}

// ---- Immediate state ----

int zCRnd_D3D::SetTransform(zTRnd_TrafoType type, const zMAT4& matrix) {
    static const struct {
        D3DTRANSFORMSTATETYPE state;
        const char* message;
    } kTrafos[] = {
        {D3DTRANSFORMSTATE_WORLD, "X: [RND3D]SetTransform: Set world trafo matrix failed!"},
        {D3DTRANSFORMSTATE_PROJECTION, "X: [RND3D]SetTransform: Set projection matrix failed!"},
        {D3DTRANSFORMSTATE_TEXTURE0, "X: [RND3D]SetTransform: Set texture stage 0 trafo matrix failed!"},
        {D3DTRANSFORMSTATE_TEXTURE1, "X: [RND3D]SetTransform: Set texture stage 1 trafo matrix failed!"},
        {D3DTRANSFORMSTATE_TEXTURE2, "X: [RND3D]SetTransform: Set texture stage 2 trafo matrix failed!"},
        {D3DTRANSFORMSTATE_TEXTURE3, "X: [RND3D]SetTransform: Set texture stage 3 trafo matrix failed!"},
    };
    if (int(type) < 0 || int(type) > 5) return 1;
    D3DMATRIX m;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            m.m[r][c] = matrix[r][c];
    if (type == zRND_TRAFO_PROJECTION && m.m[3][3] != 0.0f)
        zD3D_Warn("X: SetTransform: matrix[3][3]!=0.0f !!!");
    const HRESULT hr =
        xd3d_pd3dDevice7 ? xd3d_pd3dDevice7->SetTransform(kTrafos[type].state, &m) : D3DERR_DEVICEGONE;
    const int ok = DXTryWarning(hr, kTrafos[type].message);
    if (type == zRND_TRAFO_PROJECTION) {
        zMapOffset = m.m[2][2];
        zMapScale = m.m[3][2];
        zMapW = m.m[2][3];
        projectionSet = 1;
    }
    return ok;
}

int zCRnd_D3D::SetViewport(int x, int y, int width, int height) {
    if (width < 1 || height < 1 || !xd3d_pd3dDevice7) return 0;
    D3DVIEWPORT7 vp{uint32_t(x), uint32_t(y), uint32_t(width), uint32_t(height), 0.0f, 1.0f};
    return DXTryWarning(xd3d_pd3dDevice7->SetViewport(&vp), "X: [RND3D]SetViewport: Set viewport failed!");
}

int zCRnd_D3D::SetLight(unsigned long index, zCRenderLight* light) {
    if (!xd3d_pd3dDevice7) return 0;
    // Only switching a slot off is possible here; the light record comes with the light container.
    if (light && index < unsigned(HasCapability(zRND_CAP_MAX_ACTIVE_LIGHTS))) return 0;
    if (ambientLightIndex == index) {
        ambientLightIndex = 0xFFFF;
        if (!XD3D_SetRenderState(D3DRENDERSTATE_AMBIENT, 0)) return 0;
    }
    return DXTryWarning(xd3d_pd3dDevice7->LightEnable(uint32_t(index), false),
                        "X: [RND3D]SetLight: Light disable failed!");
}

int zCRnd_D3D::GetMaterial(zTMaterial& mat) {
    mat = material;
    return 1;
}

int zCRnd_D3D::SetMaterial(const zTMaterial& mat) {
    if (!xd3d_pd3dDevice7) return 0;
    D3DMATERIAL7 m{};
    m.dcvDiffuse = {mat.diffuseRGBA.x, mat.diffuseRGBA.y, mat.diffuseRGBA.z, mat.diffuseRGBA.w};
    m.dcvAmbient = {mat.ambientRGBA.x, mat.ambientRGBA.y, mat.ambientRGBA.z, mat.ambientRGBA.w};
    if (!DXTryWarning(xd3d_pd3dDevice7->SetMaterial(&m), "X: [RND3D]SetMaterial: Set material failed !"))
        return 0;
    material = mat;
    return 1;
}

int zCRnd_D3D::SetTextureStageState(unsigned long stage, zTRnd_TextureStageState state, unsigned long value) {
    if (stage >= unsigned(zD3D_MAX_STAGES) || int(state) < 0 || int(state) >= zRND_TSS_COUNT) return 0;
    if (texStageStateCache[stage][state] == uint32_t(value)) return 1;
    uint32_t d3dValue = uint32_t(value);
    switch (state) {
    case zRND_TSS_COLOROP:
    case zRND_TSS_ALPHAOP:
        d3dValue = uint32_t(value) + 1;
        break;
    case zRND_TSS_COLORARG1:
    case zRND_TSS_COLORARG2:
    case zRND_TSS_ALPHAARG1:
    case zRND_TSS_ALPHAARG2: {
        static const uint32_t kArgs[] = {D3DTA_CURRENT, D3DTA_DIFFUSE, D3DTA_SELECTMASK,
                                         D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTA_SPECULAR};
        if (value < 6) d3dValue = kArgs[value];
        break;
    }
    default:
        break;
    }
    if (!xd3d_pd3dDevice7 ||
        !DXTryWarning(xd3d_pd3dDevice7->SetTextureStageState(
                          uint32_t(stage), D3DTEXTURESTAGESTATETYPE(uint32_t(state) + 1), d3dValue),
                      "X: [RND3D]SetTextureStageState: Set texture stage state failed!"))
        return 0;
    texStageStateCache[stage][state] = uint32_t(value);
    return 1;
}

int zCRnd_D3D::SetAlphaBlendFuncImmed(zTRnd_AlphaBlendFunc func) {
    auto blend = [&](uint32_t src, uint32_t dst) {
        XD3D_SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        XD3D_SetRenderState(D3DRENDERSTATE_SRCBLEND, src);
        XD3D_SetRenderState(D3DRENDERSTATE_DESTBLEND, dst);
    };
    int tail = 3;
    switch (func) {
    case zRND_ALPHA_FUNC_BLEND:
        blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        tail = 1;
        break;
    case zRND_ALPHA_FUNC_ADD:
        blend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
        tail = 1;
        break;
    case zRND_ALPHA_FUNC_MUL:
        blend(D3DBLEND_DESTCOLOR, D3DBLEND_ZERO);
        tail = 1;
        break;
    case zRND_ALPHA_FUNC_MUL2:
        blend(D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR);
        tail = 1;
        break;
    case zRND_ALPHA_FUNC_TEST:
        blend(D3DBLEND_ONE, D3DBLEND_ZERO);
        tail = 2;
        break;
    case zRND_ALPHA_FUNC_BLEND_TEST:
        blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        tail = 2;
        break;
    default:
        XD3D_SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
        break;
    }
    if (tail == 1) {
        XD3D_SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 0);
        XD3D_SetRenderState(D3DRENDERSTATE_DITHERENABLE, 0);
        XD3D_SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
        SetZBufferCompare(zBufferCmp);
    } else if (tail == 2) {
        XD3D_SetRenderState(D3DRENDERSTATE_DITHERENABLE, 0);
        XD3D_SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
        XD3D_SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 1);
        XD3D_SetRenderState(D3DRENDERSTATE_ALPHAREF, alphaReference);
    } else {
        XD3D_SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 0);
        XD3D_SetRenderState(D3DRENDERSTATE_DITHERENABLE, uint32_t(ditherEnabled));
        XD3D_SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, uint32_t(zWriteEnabled));
        SetZBufferCompare(zBufferCmp);
    }
    return 1;
}

int zCRnd_D3D::SetRenderState(zTRnd_RenderStateType type, unsigned long value) {
    switch (type) {
    case zRND_RENDERSTATE_VB_MODE:
        vbModeFlag = uint32_t(value);
        return 1;
    case zRND_RENDERSTATE_TEXTUREFACTOR:
        XD3D_SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, uint32_t(value));
        textureFactor = uint32_t(value);
        return 1;
    }
    return 0;
}

unsigned long zCRnd_D3D::GetRenderState(zTRnd_RenderStateType type) {
    switch (type) {
    case zRND_RENDERSTATE_VB_MODE:
        return vbModeFlag;
    case zRND_RENDERSTATE_TEXTUREFACTOR:
        return textureFactor;
    }
    return 0;
}

// ---- Vertex-buffer drawing ----

namespace {
HRESULT DrawVB(IDirect3DDevice7* dev, zCVertexBuffer_D3D* vb, D3DPRIMITIVETYPE prim, int first, int count,
               unsigned short* indices, unsigned long numIndices, const char* indexedMsg,
               const char* plainMsg) {
    if (indices)
        return DXTryWarning(dev->DrawIndexedPrimitiveVB(prim, vb->xvb_vertexBuffer, uint32_t(first),
                                                        uint32_t(count), indices, uint32_t(numIndices), 0),
                            indexedMsg)
                   ? D3D_OK
                   : DDERR_GENERIC;
    return DXTryWarning(dev->DrawPrimitiveVB(prim, vb->xvb_vertexBuffer, uint32_t(first), uint32_t(count), 0),
                        plainMsg)
               ? D3D_OK
               : DDERR_GENERIC;
}
} // namespace

int zCRnd_D3D::DrawVertexBuffer(zCVertexBuffer* vbBase, int first, int count, unsigned short* indices,
                                unsigned long numIndices) {
    if (count == 0) return 1;
    auto* vb = static_cast<zCVertexBuffer_D3D*>(vbBase);
    if (!vb || !vb->xvb_vertexBuffer || !xd3d_pd3dDevice7) return 0;
    if (count < 0) count = int(vb->numVertex);
    const D3DPRIMITIVETYPE prim = zD3D_PrimitiveOf(vb->GetPrimitiveType());
    if (numIndices == 0) {
        numIndices = vb->GetIndexListSize();
        indices = vb->GetIndexListPtr();
        if (numIndices == 0) indices = nullptr;
    }
    const int n = indices ? int(numIndices) : count;
    switch (vb->GetPrimitiveType()) {
    case zVBUFFER_PT_TRIANGLELIST:
        renderStats.numPolysRendered += n / 3;
        renderStats.numTrisRendered += n / 3;
        break;
    case zVBUFFER_PT_TRIANGLESTRIP:
        renderStats.numPolysRendered += n - 2;
        renderStats.numTrisRendered += n - 2;
        break;
    case zVBUFFER_PT_TRIANGLEFAN:
        renderStats.numTrisRendered += n - 2;
        renderStats.numPolysRendered += 1;
        break;
    default:
        break;
    }
    bool lighting = false;
    switch (vb->GetVertexType()) {
    case zVBUFFER_VERTTYPE_UNLIT:
        vbModeFlag = 1;
        lighting = true;
        break;
    case zVBUFFER_VERTTYPE_LIT:
        vbModeFlag = 1;
        break;
    default:
        break;
    }
    XD3D_SetRenderState(D3DRENDERSTATE_LIGHTING, lighting ? 1 : 0);
    if (vb->GetVertexType() == zVBUFFER_VERTTYPE_TRANSFORMED) {
        XD3D_SetRenderState(D3DRENDERSTATE_CLIPPING, 0);
        XD3D_SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    } else {
        XD3D_SetRenderState(D3DRENDERSTATE_CLIPPING, 1);
        XD3D_SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
    }

    auto wire = [&]() {
        SetTexture(0, nullptr);
        XD3D_SetRenderState(D3DRENDERSTATE_FILLMODE, D3DFILL_WIREFRAME);
        SetRenderState(zRND_RENDERSTATE_TEXTUREFACTOR, 0xFFFFFFFF);
        SetTextureStageState(0, zRND_TSS_COLOROP, lighting ? zRND_TOP_MODULATE4X : zRND_TOP_SELECTARG1);
        SetTextureStageState(0, zRND_TSS_COLORARG1, zRND_TA_TFACTOR);
        SetTextureStageState(0, zRND_TSS_COLORARG2, zRND_TA_DIFFUSE);
        SetTextureStageState(1, zRND_TSS_COLOROP, zRND_TOP_DISABLE);
        const HRESULT hr = DrawVB(xd3d_pd3dDevice7, vb, prim, first, count, indices, numIndices,
                                  "X: [RND3D]XD3D_DrawVertexBufferFlat: Draw VB (indexed) failed",
                                  "X: [RND3D]XD3D_DrawVertexBufferFlat: Draw VB (non-indexed) failed");
        XD3D_SetRenderState(D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID);
        return hr;
    };
    auto flat = [&]() {
        SetTexture(0, nullptr);
        XD3D_SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, 0xFFFFFFFF);
        SetTextureStageState(0, zRND_TSS_COLOROP, zRND_TOP_SELECTARG1);
        SetTextureStageState(0, zRND_TSS_COLORARG1, zRND_TA_DIFFUSE);
        SetTextureStageState(1, zRND_TSS_COLOROP, zRND_TOP_DISABLE);
        return DrawVB(xd3d_pd3dDevice7, vb, prim, first, count, indices, numIndices,
                      "X: [RND3D]XD3D_DrawVertexBufferFlat: Draw VB (indexed) failed",
                      "X: [RND3D]XD3D_DrawVertexBufferFlat: Draw VB (non-indexed) failed");
    };
    auto normal = [&]() {
        return DrawVB(xd3d_pd3dDevice7, vb, prim, first, count, indices, numIndices,
                      "X: [RND3D]DrawVertexBuffer: Draw VB (indexed) failed",
                      "X: [RND3D]DrawVertexBuffer: Draw VB (non-indexed) failed");
    };
    HRESULT hr = D3D_OK;
    switch (polyDrawMode) {
    case zRND_DRAW_MATERIAL_WIRE:
        hr = normal();
        XD3D_SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
        if (FAILED(wire())) hr = DDERR_GENERIC;
        break;
    case zRND_DRAW_FLAT:
        hr = flat();
        break;
    case zRND_DRAW_WIRE:
        hr = wire();
        break;
    default:
        hr = normal();
        break;
    }
    if (lighting) XD3D_SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    return FAILED(hr) ? 0 : 1;
}

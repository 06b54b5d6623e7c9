// Drawing of the Direct3D renderer: the polygon paths, the alpha polygons and their batches, lines,
// pixels and screen polygons, the immediate device state (transforms, lights, material, texture
// stages, blending) and vertex-buffer drawing.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/render/d3d/zRndD3D.h"
#include "engine/render/d3d/zRndD3D_Log.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zRenderLightContainer.h"

namespace {

// Each set of flags has to match the struct handed over with it, because the device derives the
// vertex size from the flags. kFVF_TL goes with zTD3DVertex (position with rhw, two colours, one
// uv pair: 16 + 8 + 8 = 32 bytes), kFVF_TL2 with zTD3DVertex2 (a second uv pair, 40 bytes) and
// kFVF_Alpha with zD3D_alphaPoly::zTVertex (no specular, 28 bytes). A field added to one of these
// structs needs its flag here.
constexpr uint32_t kFVF_TL = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;  // 0x1C4
constexpr uint32_t kFVF_TL2 = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2; // 0x2C4
constexpr uint32_t kFVF_Alpha = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;                 // 0x144

// A screen quad (corners 0 and 2 opposite, u along x and v along y) that gives every texel of
// level 0 at least a pixel on both axes: sampling takes level 0 whatever the mip filter, so a
// filter without mipmaps gives the same pixels and spares the rasteriser its level choice.
bool ShowsLevelZeroOnly(zCTexture* texture, const zTRndSimpleVertex* v, int n) {
    if (n != 4) return false;
    const zCTextureInfo info = texture->GetTextureInfo();
    if (info.numMipMap <= 1 || info.sizeX <= 0 || info.sizeY <= 0) return false;
    const zTRndSimpleVertex &a = v[0], &c = v[2];
    // The comparisons are exact on purpose. A rotated or skewed quad, or one whose corners run the
    // other way round, fails them, and the only result is that the caller keeps its mip filter.
    const bool rectangle = v[1].pos.x == c.pos.x && v[1].pos.y == a.pos.y && v[3].pos.x == a.pos.x &&
                           v[3].pos.y == c.pos.y && v[1].uv.x == c.uv.x && v[1].uv.y == a.uv.y &&
                           v[3].uv.x == a.uv.x && v[3].uv.y == c.uv.y;
    const float w = std::fabs(c.pos.x - a.pos.x), h = std::fabs(c.pos.y - a.pos.y);
    // Texels covered must not exceed pixels covered. A texture 64 texels wide with u running from
    // 0 to 1 covers 64 texels: on a quad 128 pixels wide the test holds, on one 32 pixels wide it
    // fails and the smaller levels stay in use.
    return rectangle && w > 0 && h > 0 && std::fabs(c.uv.x - a.uv.x) * float(info.sizeX) <= w &&
           std::fabs(c.uv.y - a.uv.y) * float(info.sizeY) <= h;
}

// Per channel (light * colour) >> 8, with the given alpha.
uint32_t ProductColor(const zCOLOR& light, const zCOLOR& color, uint8_t alpha) {
    zCOLOR c;
    c.blue = uint8_t((light.blue * color.blue) >> 8);
    c.green = uint8_t((light.green * color.green) >> 8);
    c.red = uint8_t((light.red * color.red) >> 8);
    c.alpha = alpha;
    return c.GetDWord();
}

} // namespace

// ---- Material values ----

zCTexture* zCRnd_D3D::MatAniTexture(zCMaterial* material) {
    return material ? material->GetAniTexture() : nullptr;
}
zTRnd_AlphaBlendFunc zCRnd_D3D::MatAlphaFunc(const zCMaterial* material) {
    return material ? zTRnd_AlphaBlendFunc(material->alphaFunc) : zRND_ALPHA_FUNC_NONE;
}
// Without a material the polygon gets an opaque mid grey, so the colour products further down need
// no null check of their own.
zCOLOR zCRnd_D3D::MatColor(const zCMaterial* material) {
    return material ? material->color : zCOLOR(150, 150, 150, 255);
}

// ---- Polygon paths ----

bool zCRnd_D3D::XD3D_BuildVertices(const zCPolygon* poly, zTVertColor mode, int withUV) {
    const int n = poly->numClipVert;
    if (n < 3 || !poly->clipVert || !poly->clipFeat) return false;
    // The buffer grows but is not shrunk here, so its size says nothing about the current polygon.
    // Draw calls have to pass the corner count themselves.
    if (int(vertBuffer.size()) < n) vertBuffer.resize(size_t(n));
    // The two modes that don't read the material colour skip the lookup.
    const zCOLOR matColor =
        mode == zVERTCOLOR_LIGHT || mode == zVERTCOLOR_WHITE ? zCOLOR() : MatColor(poly->material);
    for (int i = 0; i < n; i++) {
        const zCVertexTransform* t = poly->clipVert[i] ? zCVertexTransform::Of(*poly->clipVert[i]) : nullptr;
        const zCVertFeature* f = poly->clipFeat[i];
        if (!t || !f) return false;
        zTD3DVertex& v = vertBuffer[size_t(i)];
        v.x = t->vertScrX;
        v.y = t->vertScrY;
        v.rhw = t->vertCamSpaceZInv;
        // Depth comes from the reciprocal camera depth with the two projection terms that
        // SetTransform stores. With a near plane of 1 and a far plane of 1000 they are about
        // -1.001 (scale) and 1.001 (offset): a corner at depth 1 gets 0, one at depth 1000 gets
        // 1.001 - 0.001 = 1. Depths are thus comparable with geometry that the device projects
        // with the same matrix.
        v.z = zMapScale * v.rhw + zMapOffset;
        switch (mode) {
        case zVERTCOLOR_LIGHT:
            v.diffuse = f->lightDyn.GetDWord();
            break;
        case zVERTCOLOR_PRODUCT:
            v.diffuse = ProductColor(f->lightDyn, matColor, 0);
            break;
        case zVERTCOLOR_MATERIAL:
            v.diffuse = matColor.GetDWord();
            break;
        case zVERTCOLOR_WHITE:
            v.diffuse = 0xFFFFFFFF;
            break;
        }
        v.specular = 0;
        v.u = withUV ? f->texu : 0.0f;
        v.v = withUV ? f->texv : 0.0f;
    }
    return true;
}

// Draws the first n corners that XD3D_BuildVertices has just written, as a fan, or as an outline
// in wire mode. Wire mode overwrites the diffuse colours in vertBuffer, so they can't be reused
// afterwards.
void zCRnd_D3D::XD3D_DrawBuiltVertices(int n) {
    BeforeDraw();
    if (polyDrawMode == zRND_DRAW_WIRE) {
        // One index more than corners, because the strip returns to its start: a quad is drawn as
        // 0, 1, 2, 3, 0. A line strip shows the outline without the inner edges that a wireframe
        // fan would have.
        if (int(wireIndices.size()) < n + 1) wireIndices.resize(size_t(n) + 1);
        for (int i = 0; i < n; i++) {
            wireIndices[size_t(i)] = uint16_t(i);
            vertBuffer[size_t(i)].diffuse = 0xFFFFFFFF;
        }
        wireIndices[size_t(n)] = 0;
        SetTexture(0, nullptr);
        xd3d_pd3dDevice7->DrawIndexedPrimitive(D3DPT_LINESTRIP, kFVF_TL, vertBuffer.data(), uint32_t(n),
                                               wireIndices.data(), uint32_t(n) + 1, 0);
    } else {
        xd3d_pd3dDevice7->DrawPrimitive(D3DPT_TRIANGLEFAN, kFVF_TL, vertBuffer.data(), uint32_t(n), 0);
    }
}

// Prepares stage 0 and the render states for a material and hands back its current texture. A
// return of 0 means the polygon is not to be drawn now. With 1, texture may still be null: then
// the caller draws with the material colour. Blending materials get no states here, but
// stageTexture[0] is set for them too, and XD3D_FillAlphaPoly reads it from there.
int zCRnd_D3D::XD3D_SetupPolyMaterial(zCMaterial* mat, zCTexture*& texture) {
    texture = MatAniTexture(mat);
    // Both must match, because an animated material changes its texture while the pointer to it
    // stays the same. Code that alters the device state behind this cache sets lastMaterial to
    // null, which forces the full setup on the next polygon.
    if (mat == lastMaterial && texture == stageTexture[0]) return 1;
    lastMaterial = mat;
    bool known;
    d3dZFunc = zD3D_ZFuncOf(int(zBufferCmp), known);
    const zTRnd_AlphaBlendFunc alphaFunc = MatAlphaFunc(mat);
    if (texture && polyDrawMode == zRND_DRAW_MATERIAL && !zD3D_TexMakeResident(texture)) {
        if (alphaFunc != zRND_ALPHA_FUNC_NONE) {
            // Blending polygons wait for their texture; the next one of this material asks again.
            lastMaterial = nullptr;
            return 0;
        }
        // An opaque polygon is drawn at once in its plain colour. stageTexture[0] then becomes
        // null and differs from the material's texture, so the shortcut at the top fails and the
        // next polygon asks for the texture again.
        texture = nullptr;
    }
    stageTexture[0] = texture;
    const uint32_t address = texWrapEnabled ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
    auto bind = [&]() {
        if (polyDrawMode == zRND_DRAW_MATERIAL)
            zD3D_TexInsert(texture, 0);
        else
            SetTexture(0, nullptr);
    };
    if (!texture) {
        SetTexture(0, nullptr);
        XD3D_SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
        XD3D_SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 0);
        XD3D_SetRenderState(D3DRENDERSTATE_DITHERENABLE, uint32_t(ditherEnabled));
        XD3D_SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, uint32_t(zWriteEnabled));
        SetZBufferCompare(zBufferCmp);
    } else if (alphaFunc == zRND_ALPHA_FUNC_NONE && zD3D_TexHasAlphaChannel(texture)) {
        if (SupportAlphaTesting()) {
            if (polyDrawMode == zRND_DRAW_MATERIAL) {
                SetTextureStageState(0, zRND_TSS_TEXTURETRANSFORMFLAGS, 0);
                SetTextureStageState(0, zRND_TSS_TEXCOORDINDEX, 0);
                XD3D_SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
                XD3D_SetRenderState(D3DRENDERSTATE_DITHERENABLE, 0);
                XD3D_SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
                SetTextureStageState(0, zRND_TSS_ALPHAARG1, zRND_TA_TEXTURE);
                SetTextureStageState(0, zRND_TSS_ALPHAARG2, zRND_TA_DIFFUSE);
                SetTextureStageState(0, zRND_TSS_COLORARG1, zRND_TA_TEXTURE);
                SetTextureStageState(0, zRND_TSS_COLORARG2, zRND_TA_DIFFUSE);
                XD3D_SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
                SetTextureStageState(0, zRND_TSS_ALPHAOP, zRND_TOP_SELECTARG1);
                SetTextureStageState(0, zRND_TSS_COLOROP, zRND_TOP_MODULATE);
                // Factors of one and zero replace the target pixel, so blending is on but has no
                // visible effect. The alpha test alone decides which pixels appear, and those also
                // write depth. That is why such polygons need no sorting.
                XD3D_SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
                XD3D_SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO);
                XD3D_SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 1);
            }
            SetTextureStageState(0, zRND_TSS_ADDRESSU, address);
            SetTextureStageState(0, zRND_TSS_ADDRESSV, address);
            bind();
        }
    } else if (alphaFunc == zRND_ALPHA_FUNC_NONE) {
        XD3D_SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
        XD3D_SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 0);
        XD3D_SetRenderState(D3DRENDERSTATE_DITHERENABLE, uint32_t(ditherEnabled));
        XD3D_SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, uint32_t(zWriteEnabled));
        SetZBufferCompare(zBufferCmp);
        bind();
        XD3D_SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, uint32_t(zWriteEnabled));
        XD3D_SetRenderState(D3DRENDERSTATE_ZFUNC, d3dZFunc);
        SetTextureStageState(0, zRND_TSS_ADDRESSU, address);
        SetTextureStageState(0, zRND_TSS_ADDRESSV, address);
    }
    // Blending materials set their states when the alpha polygon is drawn.
    return 1;
}

// Entry for one clipped and projected polygon. It sets the states common to the paths and then
// hands over by render mode. Polygons with fewer than three corners left after clipping are
// dropped before they are counted.
void zCRnd_D3D::DrawPoly(zCPolygon* poly) {
    if (GetSurfaceLost() || !poly || poly->numClipVert < 3 || !xd3d_pd3dDevice7) return;
    renderStats.numPolysRendered++;
    // A fan of n corners holds n - 2 triangles, so a polygon clipped to 5 corners counts as 3.
    renderStats.numTrisRendered += poly->numClipVert - 2;
    const bool radialSwitch = radialFog && fogEnabled;
    // radialFog is changed only while fog is off, so that the SetFog(1) that follows sets fog up
    // with the new value. The same steps run backwards at the end. A return added between the two
    // would leave radial fog switched off for later draws.
    if (radialSwitch) {
        SetFog(0);
        radialFog = 0;
        SetFog(1);
    }
    XD3D_SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    SetTextureStageState(0, zRND_TSS_COLOROP, zRND_TOP_MODULATE);
    // The corners are already clipped and in screen space, so the device need not clip them again,
    // and culling by winding is left off.
    XD3D_SetRenderState(D3DRENDERSTATE_CLIPPING, 0);
    XD3D_SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    switch (int(renderMode)) {
    case zRND_RENDER_MODE_VERTLIGHT:
    case zRND_RENDER_MODE_VERTLIGHT_2:
        XD3D_PolyDrawOnePassVertLight(poly);
        break;
    case zRND_RENDER_MODE_MULTITEX:
        XD3D_PolyDrawOnePassMultiTex(poly);
        break;
    case zRND_RENDER_MODE_TWOPASS_TEXTURE:
        XD3D_PolyDrawTwoPassTexture(poly);
        break;
    case zRND_RENDER_MODE_TWOPASS_LIGHTMAP:
        XD3D_PolyDrawTwoPassLightMap(poly);
        break;
    default:
        zD3D_Warn("X: DrawPoly: Not supported render mode !");
        break;
    }
    if (radialSwitch) {
        SetFog(0);
        radialFog = 1;
        SetFog(1);
    }
}

// Returns true when the polygon has been passed to the alpha path, and the caller must then not
// draw it. Any blend source other than the material sends opaque materials there as well.
// XD3D_SetupPolyMaterial has to run first, since the alpha record takes its texture from
// stageTexture[0].
bool zCRnd_D3D::XD3D_DivertBlendingPoly(zCPolygon* poly) {
    if (alphaBlendSource == zRND_ALPHA_SOURCE_MATERIAL &&
        MatAlphaFunc(poly->material) == zRND_ALPHA_FUNC_NONE)
        return false;
    XD3D_AlphaBlendPoly(poly, poly->material);
    return true;
}

void zCRnd_D3D::XD3D_PolyDrawOnePassVertLight(zCPolygon* poly) {
    zCTexture* texture;
    if (!XD3D_SetupPolyMaterial(poly->material, texture) || XD3D_DivertBlendingPoly(poly)) return;
    if (texture && zD3D_TexHasAlphaChannel(texture)) {
        if (SupportAlphaTesting()) XD3D_AlphaTestPoly(poly);
        return;
    }
    // With a texture the vertex carries light alone and the stage multiplies it by the texel.
    // Without one, the material colour has to be multiplied in here, and uv is not needed.
    if (!XD3D_BuildVertices(poly, texture ? zVERTCOLOR_LIGHT : zVERTCOLOR_PRODUCT, texture ? 1 : 0)) return;
    XD3D_SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    SetTextureStageState(0, zRND_TSS_COLOROP, zRND_TOP_MODULATE);
    SetTextureStageState(1, zRND_TSS_COLOROP, zRND_TOP_DISABLE);
    XD3D_DrawBuiltVertices(poly->numClipVert);
}

void zCRnd_D3D::XD3D_AlphaTestPoly(zCPolygon* poly) {
    if (!XD3D_BuildVertices(poly, zVERTCOLOR_LIGHT, 1)) return;
    SetTextureStageState(1, zRND_TSS_COLOROP, zRND_TOP_DISABLE);
    XD3D_DrawBuiltVertices(poly->numClipVert);
}

void zCRnd_D3D::XD3D_PolyDrawOnePassMultiTex(zCPolygon* poly) {
    zCTexture* texture;
    if (!XD3D_SetupPolyMaterial(poly->material, texture)) return;
    if (polyDrawMode != zRND_DRAW_MATERIAL) return;
    zCTexture* lightTex = poly->lightmap ? zD3D_LightMapTexture(poly->lightmap) : nullptr;
    // With no lightmap, or one whose texture isn't ready, the vertex light is used alone. The
    // repeated material setup in that path normally ends at the lastMaterial shortcut.
    if (!lightTex || !zD3D_TexMakeResident(lightTex)) {
        XD3D_PolyDrawOnePassVertLight(poly);
        return;
    }
    zD3D_TexInsert(lightTex, 1);
    if (MatAlphaFunc(poly->material) != zRND_ALPHA_FUNC_NONE ||
        (stageTexture[0] && zD3D_TexHasAlphaChannel(stageTexture[0])))
        return;
    // The shared builder fills the one-uv buffer first. The loop below copies it into the wider
    // layout and adds the lightmap coordinates as the second pair.
    if (!XD3D_BuildVertices(poly, texture ? zVERTCOLOR_LIGHT : zVERTCOLOR_PRODUCT, texture ? 1 : 0)) return;
    const int n = poly->numClipVert;
    if (int(vertBuffer2.size()) < n) vertBuffer2.resize(size_t(n));
    zVEC3 origin, right, up;
    zD3D_LightMapMapping(poly->lightmap, origin, right, up);
    for (int i = 0; i < n; i++) {
        const zTD3DVertex& a = vertBuffer[size_t(i)];
        zTD3DVertex2& b = vertBuffer2[size_t(i)];
        b.x = a.x;
        b.y = a.y;
        b.z = a.z;
        b.rhw = a.rhw;
        b.diffuse = a.diffuse;
        b.specular = 0;
        b.u0 = a.u;
        b.v0 = a.v;
        // The lightmap lies on a plane given by an origin and two axes, and a corner's coordinates
        // are the dot products of its offset with them. The axes carry the scale: with right =
        // (0.1, 0, 0), a corner 5 units along x from the origin gets u1 = 0.5. This uses the
        // untransformed position, since the mapping doesn't depend on the camera.
        const zVEC3 d = poly->clipVert[i]->position - origin;
        b.u1 = d * right;
        b.v1 = d * up;
    }
    // Stage 1 adds the lightmap to the result of stage 0, which is texture times vertex light. The
    // lightmap therefore brightens the polygon and can't darken it.
    SetTextureStageState(1, zRND_TSS_COLOROP, zRND_TOP_ADD);
    SetTextureStageState(1, zRND_TSS_COLORARG1, zRND_TA_TEXTURE);
    SetTextureStageState(1, zRND_TSS_COLORARG2, zRND_TA_CURRENT);
    BeforeDraw();
    xd3d_pd3dDevice7->DrawPrimitive(D3DPT_TRIANGLEFAN, kFVF_TL2, vertBuffer2.data(), uint32_t(n), 0);
}

// First pass of the two-pass mode: the material texture alone. The lightmap follows in a separate
// pass through XD3D_PolyDrawTwoPassLightMap, so the vertex colour chosen here depends on whether
// that pass will come.
void zCRnd_D3D::XD3D_PolyDrawTwoPassTexture(zCPolygon* poly) {
    zCTexture* texture;
    if (!XD3D_SetupPolyMaterial(poly->material, texture) || XD3D_DivertBlendingPoly(poly)) return;
    zTVertColor color;
    if (texture && zD3D_TexHasAlphaChannel(texture)) {
        if (!SupportAlphaTesting()) return;
        color = zVERTCOLOR_LIGHT;
    } else if (poly->lightmap) {
        // The lightmap pass supplies the light.
        color = texture ? zVERTCOLOR_WHITE : zVERTCOLOR_MATERIAL;
    } else {
        // No lightmap pass follows for this polygon, so the vertex light has to go in now,
        // multiplied by the material colour if there is no texture to do that.
        color = texture ? zVERTCOLOR_LIGHT : zVERTCOLOR_PRODUCT;
    }
    if (!XD3D_BuildVertices(poly, color, texture ? 1 : 0)) return;
    SetTextureStageState(1, zRND_TSS_COLOROP, zRND_TOP_DISABLE);
    XD3D_DrawBuiltVertices(poly->numClipVert);
}

// Draws the polygon with its lightmap as the only texture. It sets no blend state itself, so how
// the light combines with what is already on the target is up to the states in force. A polygon
// without a ready lightmap is skipped.
void zCRnd_D3D::XD3D_PolyDrawTwoPassLightMap(zCPolygon* poly) {
    zCTexture* lightTex = poly->lightmap ? zD3D_LightMapTexture(poly->lightmap) : nullptr;
    if (!lightTex || !zD3D_TexMakeResident(lightTex)) return;
    // Built without uv, because the loop below writes the lightmap coordinates into the same u and
    // v fields.
    if (!XD3D_BuildVertices(poly, zVERTCOLOR_LIGHT, 0)) return;
    zD3D_TexInsert(lightTex, 0);
    zVEC3 origin, right, up;
    zD3D_LightMapMapping(poly->lightmap, origin, right, up);
    const int n = poly->numClipVert;
    for (int i = 0; i < n; i++) {
        const zVEC3 d = poly->clipVert[i]->position - origin;
        vertBuffer[size_t(i)].u = d * right;
        vertBuffer[size_t(i)].v = d * up;
    }
    SetTextureStageState(1, zRND_TSS_COLOROP, zRND_TOP_DISABLE);
    BeforeDraw();
    xd3d_pd3dDevice7->DrawPrimitive(D3DPT_TRIANGLEFAN, kFVF_TL, vertBuffer.data(), uint32_t(n), 0);
    // Stage 0 now holds a lightmap instead of the material's texture. Clearing this makes the next
    // XD3D_SetupPolyMaterial bind and set everything again.
    lastMaterial = nullptr;
}

// Runs the lightmap pass over a list of polygons, without the render mode switch and fog handling
// of DrawPoly. It therefore sets clipping and culling itself. Null entries and polygons with fewer
// than three corners are skipped.
void zCRnd_D3D::DrawLightmapList(zCPolygon** polys, int count) {
    if (!polys || count <= 0 || !xd3d_pd3dDevice7) return;
    XD3D_SetRenderState(D3DRENDERSTATE_CLIPPING, 0);
    XD3D_SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    renderStats.numPolysRendered += count;
    for (int i = 0; i < count; i++) {
        if (!polys[i] || polys[i]->numClipVert < 3) continue;
        renderStats.numTrisRendered += polys[i]->numClipVert - 2;
        XD3D_PolyDrawTwoPassLightMap(polys[i]);
    }
}

// ---- Alpha polygons ----

zCVertexBufferDyn* zD3D_alphaPoly::vertexbufferdyn = nullptr;
zCVertexBuffer* zD3D_alphaPoly::vertexbuffer = nullptr;
// State of the one open batch, shared by the alpha polygons because several Draw calls fill it
// together. While locked is 1, startvertex is where the batch begins in the buffer, actvertex is
// the next vertex to write, numberofvertices is the space reserved and actnov is how much of it
// has been used. Between batches these are zero.
int zD3D_alphaPoly::locked = 0;
uint32_t zD3D_alphaPoly::startvertex = 0;
uint32_t zD3D_alphaPoly::actvertex = 0;
uint32_t zD3D_alphaPoly::numberofvertices = 0;
uint32_t zD3D_alphaPoly::actnov = 0;

// Copies into the record what is needed to draw the polygon later: texture, wrap, depth settings,
// blend function and finished vertices. Drawing happens after the renderer's state and the
// polygon's clip data may have changed, so the record keeps no pointer to the polygon.
// XD3D_SetupPolyMaterial must have run for the same material.
void zCRnd_D3D::XD3D_FillAlphaPoly(const zCPolygon* poly, zCMaterial* material, zD3D_alphaPoly& rec) {
    static int lastNumVert = 0;
    static float ooLastNumVert = 0;
    rec.texture = stageTexture[0];
    rec.texWrap = texWrapEnabled;
    rec.zFunc = zBufferCmp;
    rec.zBias = zBias;
    const zTRnd_AlphaBlendFunc matFunc = MatAlphaFunc(material);
    // A texture with its own alpha channel sets S to 0, which keeps the material's blend function
    // even if the renderer asks for another source. Otherwise the renderer's blend function stands
    // in, but only for materials that have none.
    const int S = rec.texture && zD3D_TexHasAlphaChannel(rec.texture) ? 0 : int(alphaBlendSource);
    rec.alphaFunc = S == 1 && matFunc == zRND_ALPHA_FUNC_NONE ? alphaBlendFunc : matFunc;
    // A record has room for eight corners; further ones are cut off. The arrays of the wire
    // drawing in zD3D_alphaPoly::Draw rely on the same limit.
    const int n = poly->numClipVert < 8 ? poly->numClipVert : 8;
    // The count stays 0 until every corner has been converted. If one lacks its data, the early
    // return leaves 0 and the callers discard the record.
    rec.numVert = 0;
    if (n < 1 || !poly->clipVert || !poly->clipFeat) return;
    const zCOLOR matColor = MatColor(material);
    // The factor becomes a whole number with 256 standing for 1.0, so 0.5 gives 128. Each product
    // below is shifted back by 8 bits per extra factor.
    const int f = int(std::lround(alphaBlendFactor * 256.0f));
    const int m = matColor.alpha;
    float depth = 0;
    for (int i = 0; i < n; i++) {
        const zCVertexTransform* t = poly->clipVert[i] ? zCVertexTransform::Of(*poly->clipVert[i]) : nullptr;
        const zCVertFeature* feat = poly->clipFeat[i];
        if (!t || !feat) return;
        const int a = feat->lightDyn.alpha;
        int alpha;
        // With factor 0.5 (f = 128), vertex alpha 255 and material alpha 200, this branch gives
        // 32640 >> 8 = 127. The constant branch gives 6528000 >> 16 = 99, and the last one 51000
        // >> 8 = 199.
        if (S == 1)
            alpha = (f * a) >> 8;
        else if (alphaBlendSource == zRND_ALPHA_SOURCE_CONSTANT)
            alpha = (f * a * m) >> 16;
        else
            alpha = (a * m) >> 8;
        // A blend factor above 1 can leave the byte range: 2.0 with vertex alpha 255 gives 510,
        // which becomes 255 here instead of wrapping round in the cast.
        alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
        zD3D_alphaPoly::zTVertex& v = rec.vert[i];
        v.x = t->vertScrX;
        v.y = t->vertScrY;
        v.rhw = t->vertCamSpaceZInv;
        v.z = zMapScale * v.rhw + zMapOffset;
        if (rec.texture) {
            zCOLOR c = feat->lightDyn;
            c.alpha = uint8_t(alpha);
            v.color = c.GetDWord();
            v.u = feat->texu;
            v.v = feat->texv;
        } else {
            v.color = ProductColor(feat->lightDyn, matColor, uint8_t(alpha));
            v.u = v.v = 0;
        }
        depth += t->vertCamSpace.z;
    }
    rec.numVert = n;
    // The reciprocal is kept between calls, so runs of polygons with equal corner counts need no
    // new division.
    if (n != lastNumVert) {
        lastNumVert = n;
        ooLastNumVert = 1.0f / float(n);
    }
    // Mean camera depth of the corners: depths of 10, 20 and 30 give 20. It is one value for the
    // whole polygon.
    rec.zvalue = depth * ooLastNumVert;
}

// Records a polygon met on the normal drawing path and passes it to AddAlphaSortObject, where
// AddAlphaPoly below keeps a list of its own. Both take their records from the same pool. With the
// pool full the polygon is dropped, and the fault is reported only the first time.
void zCRnd_D3D::XD3D_AlphaBlendPoly(zCPolygon* poly, zCMaterial* material) {
    static int ignore = 0;
    // The limit is only signalled here. Polygons are still accepted until the pool itself is full.
    alphaLimitReached = xd3d_numAlphaPolys >= zD3D_ALPHA_LIMIT ? 1 : 0;
    if (xd3d_numAlphaPolys >= MAXALPHAPOLYS) {
        if (!ignore) {
            ignore = 1;
            zerr.Fault(
                zSTRING("X: XD3D_AlphaBlendPoly: xd3d_numAlphaPolys>=MAXALPHAPOLYS (Too many alphapolys)"));
        }
        return;
    }
    zD3D_alphaPoly& rec = alphaPolyPool[xd3d_numAlphaPolys];
    rec.next = nullptr;
    XD3D_FillAlphaPoly(poly, material, rec);
    // Returning before the counter moves leaves the slot free, so the next polygon overwrites the
    // unusable record.
    if (rec.numVert < 3) return;
    AddAlphaSortObject(&rec);
    xd3d_numAlphaPolys++;
    renderStats.numAlphaPolys++;
}

// Appends the polygon to the renderer's own list, which keeps the order of the calls;
// FlushAlphaPolys draws it in that order without sorting. The polygon counts as rendered even when
// the pool is full and it is dropped.
void zCRnd_D3D::AddAlphaPoly(const zCPolygon* poly) {
    static int ignore = 0;
    if (!poly || poly->numClipVert < 3 || GetSurfaceLost()) return;
    zCTexture* texture;
    if (!XD3D_SetupPolyMaterial(poly->material, texture)) return;
    renderStats.numPolysRendered++;
    renderStats.numTrisRendered += poly->numClipVert - 2;
    if (xd3d_numAlphaPolys >= MAXALPHAPOLYS) {
        if (!ignore) {
            ignore = 1;
            zerr.Fault(zSTRING("X: AddAlphaPoly: xd3d_numAlphaPolys>=MAXALPHAPOLYS (Too many alphapolys)"));
        }
        return;
    }
    zD3D_alphaPoly& rec = alphaPolyPool[xd3d_numAlphaPolys];
    rec.next = nullptr;
    XD3D_FillAlphaPoly(poly, poly->material, rec);
    if (rec.numVert < 3) return;
    if (alphaListLast)
        alphaListLast->next = &rec;
    else
        alphaListFirst = &rec;
    alphaListLast = &rec;
    xd3d_numAlphaPolys++;
    renderStats.numAlphaPolys++;
}

void zCRnd_D3D::FlushAlphaPolys() {
    if (!alphaListFirst) return;
    SetTextureStageState(0, zRND_TSS_COLOROP, zRND_TOP_MODULATE);
    XD3D_SetRenderState(D3DRENDERSTATE_CLIPPING, 0);
    XD3D_SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    zCRndAlphaSortObject* rec = alphaListFirst;
    // The list is emptied before the first draw, and the loop goes on with its own pointer. A
    // record added during drawing would start a new list instead of joining this one.
    alphaListFirst = alphaListLast = nullptr;
    int drawn = 0;
    while (rec) {
        // The link stays while the record draws: the batch looks at the records behind it.
        zCRndAlphaSortObject* next = rec->next;
        rec->Draw(drawn++);
        // Cleared only after the draw, so that a record carries no stale link into its next use.
        rec->next = nullptr;
        rec = next;
    }
    xd3d_numAlphaPolys -= drawn;
    if (xd3d_numAlphaPolys < 0) xd3d_numAlphaPolys = 0;
}

// Sets the states for this record and then adds its triangles to the open batch, or opens one. The
// polygon that ends the batch issues the draw call for everything gathered. This works because
// neighbours are drawn one after the other in the order of their next links.
void zD3D_alphaPoly::Draw(int) {
    auto* rnd = static_cast<zCRnd_D3D*>(zrenderer);
    if (!rnd || !zCRnd_D3D::xd3d_pd3dDevice7 || numVert < 3) return;
    // a batch of alpha polygons blends: the held sky goes before it
    if (!locked && !rnd->heldSky.empty() && !rnd->releasingSky) rnd->ReleaseHeldSky();
    rnd->SetTextureStageState(1, zRND_TSS_COLOROP, zRND_TOP_DISABLE);
    rnd->XD3D_SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 0);
    rnd->SetTextureStageState(0, zRND_TSS_ALPHAARG1, zRND_TA_TEXTURE);
    rnd->SetTextureStageState(0, zRND_TSS_ALPHAARG2, zRND_TA_DIFFUSE);
    rnd->SetTextureStageState(0, zRND_TSS_COLORARG1, zRND_TA_TEXTURE);
    rnd->SetTextureStageState(0, zRND_TSS_COLORARG2, zRND_TA_DIFFUSE);
    rnd->SetTextureStageState(0, zRND_TSS_TEXTURETRANSFORMFLAGS, 0);
    rnd->SetTextureStageState(0, zRND_TSS_TEXCOORDINDEX, 0);
    // Blended polygons test depth but don't write it, so they can't hide others that are drawn
    // after them and lie behind.
    rnd->XD3D_SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
    bool known;
    const uint32_t zf = zD3D_ZFuncOf(int(zFunc), known);
    if (known)
        rnd->XD3D_SetRenderState(D3DRENDERSTATE_ZFUNC, zf);
    else
        zD3D_Warn("X: FlushPolys: Not supported z function !");
    rnd->SetZBias(zBias);

    // Fog: radial fog is drawn as table fog here, as in DrawPoly; both are put back on every exit.
    const int fogWasOn = rnd->fogEnabled;
    const bool radialSwitch = rnd->radialFog && fogWasOn;
    if (radialSwitch) {
        rnd->SetFog(0);
        rnd->radialFog = 0;
        rnd->SetFog(1);
    }
    // Fog may have been switched off for the blend function as well, so the earlier setting is put
    // back in any case, not only after a radial switch. Each return below has to call this first.
    auto restoreFog = [&]() {
        if (radialSwitch) {
            rnd->SetFog(0);
            rnd->radialFog = 1;
        }
        rnd->SetFog(fogWasOn);
    };

    // Subtractive blending falls back to normal blending with a warning. The record itself keeps
    // its function, so the warning comes again with each such polygon.
    zTRnd_AlphaBlendFunc func = alphaFunc;
    if (func == zRND_ALPHA_FUNC_SUB) {
        zD3D_Warn("X: FlushPolys: Alpha function zRND_ALPHA_FUNC_SUB is not supported");
        func = zRND_ALPHA_FUNC_BLEND;
    }
    if (texture) {
        const uint32_t address = texWrap ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
        rnd->SetTextureStageState(0, zRND_TSS_ADDRESSU, address);
        rnd->SetTextureStageState(0, zRND_TSS_ADDRESSV, address);
        if (zCRnd_D3D::global_PolyDrawMode == zRND_DRAW_MATERIAL)
            zD3D_TexInsert(texture, 0);
        else
            rnd->SetTexture(0, nullptr);
        // With an alpha channel the texel alpha scales the vertex alpha. Without one, the vertex
        // alpha (argument 2) is taken alone.
        const zTRnd_TextureStageOp alphaOp =
            zD3D_TexHasAlphaChannel(texture) ? zRND_TOP_MODULATE : zRND_TOP_SELECTARG2;
        switch (func) {
        case zRND_ALPHA_FUNC_ADD:
            rnd->SetTextureStageState(0, zRND_TSS_ALPHAOP, alphaOp);
            rnd->SetTextureStageState(0, zRND_TSS_COLOROP, zRND_TOP_MODULATE);
            rnd->SetAlphaBlendFuncImmed(zRND_ALPHA_FUNC_ADD);
            // Fog mixes its colour into the source, and additive blending would then add that
            // colour on top of a target that has its own fog already. Distant glows would turn
            // into fog-coloured patches.
            rnd->SetFog(0);
            break;
        case zRND_ALPHA_FUNC_MUL:
            // The multiplying functions use the texel colour alone. Vertex light is left out,
            // because it would darken the target a second time.
            rnd->SetTextureStageState(0, zRND_TSS_COLOROP, zRND_TOP_SELECTARG1);
            rnd->SetFog(0);
            rnd->SetAlphaBlendFuncImmed(zRND_ALPHA_FUNC_MUL);
            break;
        case zRND_ALPHA_FUNC_MUL2:
            rnd->SetTextureStageState(0, zRND_TSS_COLOROP, zRND_TOP_SELECTARG1);
            rnd->SetAlphaBlendFuncImmed(zRND_ALPHA_FUNC_MUL2);
            break;
        default:
            rnd->SetTextureStageState(0, zRND_TSS_ALPHAOP, alphaOp);
            rnd->SetTextureStageState(0, zRND_TSS_COLOROP, zRND_TOP_MODULATE);
            rnd->SetAlphaBlendFuncImmed(zRND_ALPHA_FUNC_BLEND);
            break;
        }
    } else {
        // Without a texture, colour and alpha both come from the vertex. XD3D_FillAlphaPoly has
        // already multiplied the material colour into it.
        rnd->SetTextureStageState(0, zRND_TSS_ALPHAOP, zRND_TOP_SELECTARG2);
        rnd->SetTextureStageState(0, zRND_TSS_COLOROP, zRND_TOP_SELECTARG2);
        switch (func) {
        case zRND_ALPHA_FUNC_ADD:
            rnd->SetAlphaBlendFuncImmed(zRND_ALPHA_FUNC_ADD);
            rnd->SetFog(0);
            break;
        case zRND_ALPHA_FUNC_MUL:
            rnd->SetAlphaBlendFuncImmed(zRND_ALPHA_FUNC_MUL);
            break;
        case zRND_ALPHA_FUNC_MUL2:
            rnd->SetAlphaBlendFuncImmed(zRND_ALPHA_FUNC_MUL2);
            break;
        default:
            rnd->SetAlphaBlendFuncImmed(zRND_ALPHA_FUNC_BLEND);
            break;
        }
    }

    if (zCRnd_D3D::global_PolyDrawMode == zRND_DRAW_WIRE) {
        // The outline is drawn from a white copy, which leaves the record's own colours as they
        // are. Eight corners and the closing index make nine. Wire polygons are not batched.
        zTVertex wire[8];
        uint16_t idx[9];
        for (int i = 0; i < numVert; i++) {
            wire[i] = vert[i];
            wire[i].color = 0xFFFFFFFF;
            idx[i] = uint16_t(i);
        }
        idx[numVert] = 0;
        rnd->SetTexture(0, nullptr);
        zCRnd_D3D::xd3d_pd3dDevice7->DrawIndexedPrimitive(D3DPT_LINESTRIP, kFVF_Alpha, wire,
                                                          uint32_t(numVert), idx, uint32_t(numVert) + 1, 0);
        restoreFog();
        return;
    }

    // Batching: neighbouring alpha polygons with this texture go into one vertex-buffer draw.
    auto batchVerts = [](const zD3D_alphaPoly* p) { return uint32_t(3 * (p->numVert - 2)); };
    auto batchable = [&](zCRndAlphaSortObject* o) {
        return o && o->IsAlphaPoly() && static_cast<const zD3D_alphaPoly*>(o)->texture == texture;
    };
    auto resetBatch = []() {
        locked = 0;
        startvertex = actvertex = numberofvertices = actnov = 0;
    };
    const uint32_t mine = batchVerts(this);
    if (!locked) {
        // The first polygon looks ahead and reserves room for itself and the neighbours that will
        // follow. A quad, a quad and a triangle reserve 6 + 6 + 3 = 15 vertices. The search ends
        // at a different texture, at another kind of sort object, or before 1024 would be passed:
        // 170 quads make 1020, and the next one starts a new batch.
        uint32_t total = mine;
        for (zCRndAlphaSortObject* o = next; batchable(o); o = o->next) {
            const uint32_t more = batchVerts(static_cast<const zD3D_alphaPoly*>(o));
            if (total + more > 1024) break;
            total += more;
        }
        uint32_t first = 0;
        if (!vertexbufferdyn || !vertexbufferdyn->Lock(total, first)) {
            zD3D_Warn("X: zD3D_alphaPoly::Draw() - vertex buffer lock failed.");
            // Without a lock this polygon is lost, but the state goes back to zero so that the
            // next one tries to open a batch of its own.
            resetBatch();
            restoreFog();
            return;
        }
        startvertex = actvertex = first;
        numberofvertices = total;
        actnov = 0;
        locked = 1;
    }
    if (actnov + mine <= numberofvertices && vertexbuffer && vertexbuffer->basePtr) {
        const uint32_t stride = vertexbuffer->arrayStride;
        auto put = [&](int corner) {
            // The write position uses the stride of the buffer while the copied size is that of
            // the record's vertex. Both describe the same layout, so a change to zTVertex must be
            // matched in the buffer's format.
            std::memcpy(vertexbuffer->basePtr + size_t(actvertex) * stride, &vert[corner], sizeof(zTVertex));
            actvertex++;
            actnov++;
        };
        // Splits the fan into separate triangles round corner 0: a quad becomes 0, 1, 2 and 0, 2,
        // 3.
        for (int k = 2; k < numVert; k++) {
            put(0);
            put(k - 1);
            put(k);
        }
    }
    zCRndAlphaSortObject* following = next;
    // The batch ends when the next object can't join or no longer fits the reserved space. This
    // must agree with the look-ahead above: closing too late would leave the buffer locked with no
    // polygon left to finish it.
    const bool closes = !batchable(following) || actnov >= numberofvertices ||
                        actnov + batchVerts(static_cast<const zD3D_alphaPoly*>(following)) > numberofvertices;
    if (closes) {
        // The buffer has to be unlocked before the device may draw from it.
        vertexbufferdyn->Unlock();
        if (actnov > 0) rnd->DrawVertexBuffer(vertexbuffer, int(startvertex), int(actnov));
        resetBatch();
        rnd->renderStats.numAlphaPolyBatches++;
    }
    restoreFog();
}

// ---- Lines, pixels and screen polygons ----

void zCRnd_D3D::DrawPolySimple(zCTexture* texture, zTRndSimpleVertex* vertices, int n) {
    if (!texture || !vertices || n < 3 || !xd3d_pd3dDevice7) return;
    if (!zD3D_TexMakeResident(texture) || GetSurfaceLost()) return;
    const int fogWasOn = fogEnabled;
    SetFog(0);
    // The depth of the first corner holds for the whole polygon; the z of the others is not read.
    // It must not be zero. A depth of 2 gives rhw 0.5 and a buffer depth of about 0.5, and a depth
    // of 1 gives 0, the nearest value.
    const float rhw = 1.0f / vertices[0].z;
    const float depth = 1.0000153f * (1.0f - rhw);

    SetTextureStageState(0, zRND_TSS_ALPHAOP,
                         alphaBlendSource == zRND_ALPHA_SOURCE_MATERIAL ? zRND_TOP_MODULATE
                                                                        : zRND_TOP_SELECTARG2);
    XD3D_SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 0);
    XD3D_SetRenderState(D3DRENDERSTATE_DITHERENABLE, uint32_t(ditherEnabled));
    XD3D_SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, uint32_t(zWriteEnabled));
    const uint32_t address = texWrapEnabled ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
    SetTextureStageState(0, zRND_TSS_ADDRESSU, address);
    SetTextureStageState(0, zRND_TSS_ADDRESSV, address);
    SetTextureStageState(0, zRND_TSS_ALPHAARG1, zRND_TA_TEXTURE);
    SetTextureStageState(0, zRND_TSS_ALPHAARG2, zRND_TA_DIFFUSE);
    SetTextureStageState(0, zRND_TSS_COLORARG1, zRND_TA_TEXTURE);
    SetTextureStageState(0, zRND_TSS_COLORARG2, zRND_TA_DIFFUSE);
    SetTextureStageState(0, zRND_TSS_TEXTURETRANSFORMFLAGS, 0);
    SetTextureStageState(0, zRND_TSS_TEXCOORDINDEX, 0);
    SetTextureStageState(1, zRND_TSS_COLOROP, zRND_TOP_DISABLE);
    SetZBufferCompare(zBufferCmp);

    auto blend = [&](zTRnd_TextureStageOp colorOp, uint32_t src, uint32_t dst) {
        XD3D_SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        SetTextureStageState(0, zRND_TSS_COLOROP, colorOp);
        XD3D_SetRenderState(D3DRENDERSTATE_SRCBLEND, src);
        XD3D_SetRenderState(D3DRENDERSTATE_DESTBLEND, dst);
    };
    // Cleared by the functions whose result doesn't use the source alpha; the vertices then get
    // alpha 0.
    bool useAlpha = true;
    switch (alphaBlendFunc) {
    case zRND_ALPHA_FUNC_BLEND:
        blend(zRND_TOP_MODULATE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        break;
    case zRND_ALPHA_FUNC_ADD:
        blend(zRND_TOP_MODULATE, D3DBLEND_SRCALPHA, D3DBLEND_ONE);
        break;
    case zRND_ALPHA_FUNC_SUB:
        zD3D_Warn("X: DrawPolySimple: Not supported alpha blending function !");
        blend(zRND_TOP_MODULATE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        break;
    case zRND_ALPHA_FUNC_MUL:
        blend(zRND_TOP_SELECTARG1, D3DBLEND_DESTCOLOR, D3DBLEND_ZERO);
        useAlpha = false;
        break;
    case zRND_ALPHA_FUNC_MUL2:
        blend(zRND_TOP_SELECTARG1, D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR);
        useAlpha = false;
        break;
    default:
        // No blend function is set, so the texture decides: one with alpha is blended by it, any
        // other is drawn opaque.
        if (zD3D_TexHasAlpha(texture)) {
            blend(zRND_TOP_MODULATE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
            SetTextureStageState(0, zRND_TSS_ALPHAOP, zRND_TOP_MODULATE);
        } else {
            XD3D_SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
            SetTextureStageState(0, zRND_TSS_COLOROP, zRND_TOP_MODULATE);
            useAlpha = false;
        }
        break;
    }

    if (int(vertBuffer.size()) < n) vertBuffer.resize(size_t(n));
    for (int i = 0; i < n; i++) {
        const zTRndSimpleVertex& s = vertices[i];
        zTD3DVertex& v = vertBuffer[size_t(i)];
        v.x = s.pos.x;
        v.y = s.pos.y;
        v.z = depth;
        v.rhw = rhw;
        zCOLOR c = s.color;
        if (!useAlpha)
            c.alpha = 0;
        else if (alphaBlendSource == zRND_ALPHA_SOURCE_CONSTANT)
            c.alpha = uint8_t(float(c.alpha) * alphaBlendFactor);
        v.diffuse = c.GetDWord();
        v.specular = 0;
        v.u = s.uv.x;
        v.v = s.uv.y;
    }
    zD3D_TexInsert(texture, 0);
    SetTextureStageState(1, zRND_TSS_COLOROP, zRND_TOP_DISABLE);
    XD3D_SetRenderState(D3DRENDERSTATE_CLIPPING, 0);
    XD3D_SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    // The cache holds the values as callers passed them. Only operations and arguments are
    // translated on their way to the device, so a filter value can be compared with the Direct3D
    // constant and set again after the draw.
    const uint32_t mipFilter = texStageStateCache[0][zRND_TSS_MIPFILTER];
    const bool levelZero = mipFilter != D3DTFP_NONE && ShowsLevelZeroOnly(texture, vertices, n);
    if (levelZero) SetTextureStageState(0, zRND_TSS_MIPFILTER, D3DTFP_NONE);
    BeforeDraw();
    xd3d_pd3dDevice7->DrawPrimitive(D3DPT_TRIANGLEFAN, kFVF_TL, vertBuffer.data(), uint32_t(n), 0);
    if (levelZero) SetTextureStageState(0, zRND_TSS_MIPFILTER, mipFilter);
    renderStats.numPolysRendered++;
    renderStats.numTrisRendered += n - 2;
    // Stage 0 and the blend states were changed without the material setup, so its shortcut must
    // not match on the next polygon.
    lastMaterial = nullptr;
    SetFog(fogWasOn);
}

// Common states for untextured lines and pixels. With keepDepthWrites false, depth writing is
// turned off and the caller has to turn it back to zWriteEnabled. The texture is removed as well,
// so callers clear lastMaterial afterwards.
void zCRnd_D3D::XD3D_SetupFlatPrimitive(zTRnd_TextureStageOp colorOp, bool keepDepthWrites) {
    XD3D_SetRenderState(D3DRENDERSTATE_CLIPPING, 0);
    XD3D_SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    XD3D_SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    SetTextureStageState(0, zRND_TSS_COLOROP, colorOp);
    SetTextureStageState(1, zRND_TSS_COLOROP, zRND_TOP_DISABLE);
    if (!keepDepthWrites) XD3D_SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
    XD3D_SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 0);
    SetZBufferCompare(zBufferCmp);
    SetTexture(0, nullptr);
}

void zCRnd_D3D::DrawLine(float x1, float y1, float x2, float y2, const zCOLOR color) {
    if (!xd3d_pd3dDevice7) return;
    const int fogWasOn = fogEnabled;
    SetFog(0);
    XD3D_SetupFlatPrimitive(zRND_TOP_MODULATE2X, false);
    zCOLOR c = color;
    c.alpha = 255;
    // Depth 0 is the near end of the range and rhw 1 means no perspective, so the line lies in
    // front of the scene under a normal depth compare.
    const zTD3DVertex v[2] = {{x1, y1, 0, 1.0f, c.GetDWord(), 0, 0, 0},
                              {x2, y2, 0, 1.0f, c.GetDWord(), 0, 0, 0}};
    BeforeDraw();
    xd3d_pd3dDevice7->DrawPrimitive(D3DPT_LINELIST, kFVF_TL, v, 2, 0);
    XD3D_SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, uint32_t(zWriteEnabled));
    XD3D_SetRenderState(D3DRENDERSTATE_ZFUNC, d3dZFunc);
    lastMaterial = nullptr;
    SetFog(fogWasOn);
}

// z1 and z2 are reciprocal camera depths, not distances: they go straight into rhw and through the
// same mapping as the polygon corners. An end point 50 units away is passed as 0.02. Depth writes
// stay as they were.
void zCRnd_D3D::DrawLineZ(float x1, float y1, float z1, float x2, float y2, float z2, const zCOLOR color) {
    if (!xd3d_pd3dDevice7) return;
    const int fogWasOn = fogEnabled;
    SetFog(0);
    XD3D_SetupFlatPrimitive(zRND_TOP_MODULATE, true);
    zCOLOR c = color;
    c.alpha = 255;
    const zTD3DVertex v[2] = {{x1, y1, zMapScale * z1 + zMapOffset, z1, c.GetDWord(), 0, 0, 0},
                              {x2, y2, zMapScale * z2 + zMapOffset, z2, c.GetDWord(), 0, 0, 0}};
    BeforeDraw();
    xd3d_pd3dDevice7->DrawPrimitive(D3DPT_LINELIST, kFVF_TL, v, 2, 0);
    lastMaterial = nullptr;
    SetFog(fogWasOn);
}

void zCRnd_D3D::SetPixel(float x, float y, const zCOLOR color) {
    if (!xd3d_pd3dDevice7) return;
    XD3D_SetupFlatPrimitive(zRND_TOP_MODULATE, false);
    zCOLOR c = color;
    c.alpha = 255;
    const zTD3DVertex v = {x, y, 0, 1.0f, c.GetDWord(), 0, 0, 0};
    BeforeDraw();
    xd3d_pd3dDevice7->DrawPrimitive(D3DPT_POINTLIST, kFVF_TL, &v, 1, 0);
    XD3D_SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, uint32_t(zWriteEnabled));
    XD3D_SetRenderState(D3DRENDERSTATE_ZFUNC, d3dZFunc);
    lastMaterial = nullptr;
}

// ---- Immediate state ----

int zCRnd_D3D::SetTransform(zTRnd_TrafoType type, const zMAT4& matrix) {
    // Indexed directly by the transform type, so the rows must stay in the order of the enum. A
    // new type needs a row here and a higher limit in the check below, which answers other values
    // with 1 and does nothing.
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
    // In a perspective matrix w comes from the depth alone and this element is zero. The mapping
    // from reciprocal depth to buffer depth relies on that.
    if (type == zRND_TRAFO_PROJECTION && m.m[3][3] != 0.0f)
        zD3D_Warn("X: SetTransform: matrix[3][3]!=0.0f !!!");
    const HRESULT hr =
        xd3d_pd3dDevice7 ? xd3d_pd3dDevice7->SetTransform(kTrafos[type].state, &m) : D3DERR_DEVICEGONE;
    const int ok = DXTryWarning(hr, kTrafos[type].message);
    // The depth terms are stored even if the device call failed or there is no device. For a
    // camera depth z, the projected depth is m[2][2] + m[3][2] / z when m[2][3] is 1, which is why
    // one term is the offset and the other the scale. Corners built before this call keep the old
    // mapping.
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

namespace {
std::string Real(float v) {
    // Nine significant digits are enough to identify a float exactly, and the longest such text
    // fits the buffer.
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%.9g", double(v));
    return buf;
}
std::string Vec(const D3DVECTOR& v) {
    return Real(v.x) + " " + Real(v.y) + " " + Real(v.z);
}
void DumpLight(unsigned long index, const D3DLIGHT7& d) {
    zD3D_Info(5, "X: LightIndex: " + zD3D_Num((long long)index));
    zD3D_Info(5, "X: dltType: " + zD3D_Num(d.dltType));
    zD3D_Info(5, "X: dvRange: " + Real(d.dvRange));
    zD3D_Info(5, "X: dvPosition: " + Vec(d.dvPosition));
    zD3D_Info(5, "X: dvDirection: " + Vec(d.dvDirection));
    zD3D_Info(5, "X: dvAttenuation0: " + Real(d.dvAttenuation0));
    zD3D_Info(5, "X: dvAttenuation1: " + Real(d.dvAttenuation1));
    zD3D_Info(5, "X: dvAttenuation2: " + Real(d.dvAttenuation2));
}
} // namespace

// Puts a light into a device slot. A null light or an index beyond the device's limit disables the
// slot instead. Ambient light uses no device light: its colour goes into a render state, and
// ambientLightIndex remembers which slot it came from, so that reusing or clearing that slot also
// removes the ambient colour.
int zCRnd_D3D::SetLight(unsigned long index, zCRenderLight* light) {
    if (!xd3d_pd3dDevice7) return 0;
    // The slot that carried the ambient light gives it up.
    auto dropAmbient = [&]() {
        // Answers 1 for a slot that didn't carry the ambient light, so callers can treat the
        // result as success or failure. 0xFFFF marks that no slot carries it.
        if (ambientLightIndex != index) return 1;
        ambientLightIndex = 0xFFFF;
        return XD3D_SetRenderState(D3DRENDERSTATE_AMBIENT, 0);
    };
    if (!light || index >= unsigned(HasCapability(zRND_CAP_MAX_ACTIVE_LIGHTS))) {
        if (!dropAmbient()) return 0;
        return DXTryWarning(xd3d_pd3dDevice7->LightEnable(uint32_t(index), false),
                            "X: [RND3D]SetLight: Light disable failed!");
    }
    D3DLIGHT7 d{};
    // Light colours run from 0 to 255 in the engine and from 0 to 1 in Direct3D, so 128 becomes
    // about 0.5.
    d.dcvDiffuse = {light->colorDiffuse.x / 255.0f, light->colorDiffuse.y / 255.0f,
                    light->colorDiffuse.z / 255.0f, 0.0f};
    switch (light->lightType) {
    case zLIGHT_TYPE_AMBIENT: {
        ambientLightIndex = uint32_t(index);
        // Packed as red, green, blue from the high byte down: (255, 128, 0) gives 0x00FF8000.
        // Components are masked, not clamped, so 256 would become 0.
        const uint32_t color = (uint32_t(int(light->colorDiffuse.x)) & 0xFF) << 16 |
                               (uint32_t(int(light->colorDiffuse.y)) & 0xFF) << 8 |
                               (uint32_t(int(light->colorDiffuse.z)) & 0xFF);
        if (!XD3D_SetRenderState(D3DRENDERSTATE_AMBIENT, color)) {
            DumpLight(index, d);
            return 0;
        }
        if (!DXTryWarning(xd3d_pd3dDevice7->LightEnable(uint32_t(index), false),
                          "X: [RND3D]SetLight: Light disable failed!")) {
            DumpLight(index, d);
            return 0;
        }
        return 1;
    }
    case zLIGHT_TYPE_POINT:
        d.dltType = D3DLIGHT_POINT;
        // The other attenuation terms stay zero, so brightness is 1 / (0.009 * distance): about
        // 0.56 at a distance of 200, and full at about 111. Beyond dvRange the light has no
        // effect.
        d.dvAttenuation1 = 0.009f;
        d.dvRange = light->range;
        d.dvPosition = {light->positionLS.x, light->positionLS.y, light->positionLS.z};
        break;
    case zLIGHT_TYPE_SPOT:
        d.dltType = D3DLIGHT_SPOT;
        d.dvAttenuation1 = 1.0f;
        d.dvRange = light->range;
        d.dvPosition = {light->positionLS.x, light->positionLS.y, light->positionLS.z};
        d.dvFalloff = 1.0f;
        d.dvTheta = 0;
        d.dvPhi = 0.6981317f;
        break;
    case zLIGHT_TYPE_DIR:
        d.dltType = D3DLIGHT_DIRECTIONAL;
        // Direct3D needs a direction that isn't zero, so a zero vector is replaced by the x axis.
        // This changes the caller's light, not just the copy for the device.
        if (light->directionLS.x == 0 && light->directionLS.y == 0 && light->directionLS.z == 0)
            light->directionLS = zVEC3(1, 0, 0);
        d.dvDirection = {light->directionLS.x, light->directionLS.y, light->directionLS.z};
        break;
    default:
        d.dltType = D3DLIGHTTYPE(0);
        break;
    }
    if (!DXTryWarning(xd3d_pd3dDevice7->SetLight(uint32_t(index), &d),
                      "X: [RND3D]SetLight: Set light data failed!") ||
        !DXTryWarning(xd3d_pd3dDevice7->LightEnable(uint32_t(index), true),
                      "X: [RND3D]SetLight: Light enable failed!")) {
        DumpLight(index, d);
        return 0;
    }
    // Done last, so that the ambient colour is removed only once the new light is set and enabled
    // in its slot.
    return dropAmbient() ? 1 : 0;
}

int zCRnd_D3D::GetMaterial(zTMaterial& mat) {
    mat = material;
    return 1;
}

// The renderer's copy changes only after the device has accepted the material, so GetMaterial
// returns the last one that took effect. Specular, emissive and power stay zero.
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

// Sets one texture stage state, translated from the engine's numbering to that of Direct3D. Stage
// and state are checked first because they index the cache. A value equal to the cached one
// returns 1 without a device call, so a state set on the device by another way would go unnoticed
// here.
int zCRnd_D3D::SetTextureStageState(unsigned long stage, zTRnd_TextureStageState state, unsigned long value) {
    if (stage >= unsigned(zD3D_MAX_STAGES) || int(state) < 0 || int(state) >= zRND_TSS_COUNT) return 0;
    if (texStageStateCache[stage][state] == uint32_t(value)) return 1;
    uint32_t d3dValue = uint32_t(value);
    switch (state) {
    case zRND_TSS_COLOROP:
    case zRND_TSS_ALPHAOP:
        // The engine counts operations from 0 and Direct3D from 1, so an engine value of 0 becomes
        // D3DTOP_DISABLE. The state numbers are shifted by one in the same way in the call below.
        d3dValue = uint32_t(value) + 1;
        break;
    case zRND_TSS_COLORARG1:
    case zRND_TSS_COLORARG2:
    case zRND_TSS_ALPHAARG1:
    case zRND_TSS_ALPHAARG2: {
        // Arguments follow no common order, so they go through a table: engine value 3 becomes
        // D3DTA_TEXTURE. Values from 6 up are passed on unchanged.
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
    // Written only after success and in the engine's numbering, so a failed call is tried again
    // next time.
    texStageStateCache[stage][state] = uint32_t(value);
    return 1;
}

namespace {
// The immediate blend functions: source and destination factors, and whether the alpha test
// follows (with depth writes) or blending goes without depth writes.
struct tBlendImmed {
    zTRnd_AlphaBlendFunc func;
    uint32_t src, dst;
    bool alphaTest;
};
// The two doubled factors of MUL2 add source times target twice, so a texel of 128 leaves the
// target almost unchanged (2 * 128 / 255 is about 1.0), darker ones darken it and brighter ones
// brighten it. MUL can only darken.
constexpr tBlendImmed kBlendImmed[] = {
    {zRND_ALPHA_FUNC_BLEND, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false},
    {zRND_ALPHA_FUNC_ADD, D3DBLEND_SRCALPHA, D3DBLEND_ONE, false},
    {zRND_ALPHA_FUNC_MUL, D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, false},
    {zRND_ALPHA_FUNC_MUL2, D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR, false},
    {zRND_ALPHA_FUNC_TEST, D3DBLEND_ONE, D3DBLEND_ZERO, true},
    {zRND_ALPHA_FUNC_BLEND_TEST, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true},
};
} // namespace

// Applies a row of the table above at once. A function without a row, such as NONE, turns blending
// and alpha test off and returns to the renderer's own dither and depth settings. It touches no
// texture stage, so callers set the stage operations themselves.
int zCRnd_D3D::SetAlphaBlendFuncImmed(zTRnd_AlphaBlendFunc func) {
    const tBlendImmed* b = nullptr;
    for (const tBlendImmed& e : kBlendImmed)
        if (e.func == func) b = &e;
    if (!b) {
        XD3D_SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
        XD3D_SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 0);
        XD3D_SetRenderState(D3DRENDERSTATE_DITHERENABLE, uint32_t(ditherEnabled));
        XD3D_SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, uint32_t(zWriteEnabled));
        SetZBufferCompare(zBufferCmp);
        return 1;
    }
    XD3D_SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    XD3D_SetRenderState(D3DRENDERSTATE_SRCBLEND, b->src);
    XD3D_SetRenderState(D3DRENDERSTATE_DESTBLEND, b->dst);
    if (b->alphaTest) {
        XD3D_SetRenderState(D3DRENDERSTATE_DITHERENABLE, 0);
        XD3D_SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
        XD3D_SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 1);
        // The reference value matters only while the alpha test is on, so it is set in this branch
        // alone.
        XD3D_SetRenderState(D3DRENDERSTATE_ALPHAREF, alphaReference);
    } else {
        XD3D_SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 0);
        XD3D_SetRenderState(D3DRENDERSTATE_DITHERENABLE, 0);
        XD3D_SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
        SetZBufferCompare(zBufferCmp);
    }
    return 1;
}

// Handles two states: one is a flag kept in the renderer, the other goes to the device and is also
// remembered for GetRenderState. Other types return 0 and change nothing.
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
// Draws with or without indices, depending on the pointer. DXTryWarning answers with nonzero for
// success, which is turned back into an HRESULT so that the callers can use FAILED. The device's
// own error code is lost; only the message tells the cases apart.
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

// Draws part or all of a vertex buffer under the current draw mode. A count of 0 is a success
// without a draw, and a negative count means all vertices of the buffer. Texture and blend states
// are not set for a normal draw: they must be in place, as zD3D_alphaPoly::Draw does before it
// draws its batch.
int zCRnd_D3D::DrawVertexBuffer(zCVertexBuffer* vbBase, int first, int count, unsigned short* indices,
                                unsigned long numIndices) {
    if (count == 0) return 1;
    auto* vb = static_cast<zCVertexBuffer_D3D*>(vbBase);
    if (!vb || !vb->xvb_vertexBuffer || !xd3d_pd3dDevice7) return 0;
    BeforeDraw();
    if (count < 0) count = int(vb->numVertex);
    const D3DPRIMITIVETYPE prim = zD3D_PrimitiveOf(vb->GetPrimitiveType());
    // Without a caller's index count, the buffer's own index list is used. If that is empty too,
    // the pointer is cleared, since DrawVB decides by it and not by the count.
    if (numIndices == 0) {
        numIndices = vb->GetIndexListSize();
        indices = vb->GetIndexListPtr();
        if (numIndices == 0) indices = nullptr;
    }
    // The statistics count what forms the primitives: 36 indices of a triangle list make 12
    // triangles whatever the vertex count, and a strip of 10 entries makes 8.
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
    // Only the unlit vertex type has the device compute light. The other types bring their colour
    // with them.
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
    // Transformed vertices are in screen space already, so they are neither clipped nor culled.
    // Other types go through the device's transform, and clockwise faces are removed.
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
        // Lines take the white texture factor. With lighting on it is multiplied by the lit vertex
        // colour, and by four, so that edges in dim places stay visible.
        SetTextureStageState(0, zRND_TSS_COLOROP, lighting ? zRND_TOP_MODULATE4X : zRND_TOP_SELECTARG1);
        SetTextureStageState(0, zRND_TSS_COLORARG1, zRND_TA_TFACTOR);
        SetTextureStageState(0, zRND_TSS_COLORARG2, zRND_TA_DIFFUSE);
        SetTextureStageState(1, zRND_TSS_COLOROP, zRND_TOP_DISABLE);
        const HRESULT hr = DrawVB(xd3d_pd3dDevice7, vb, prim, first, count, indices, numIndices,
                                  "X: [RND3D]XD3D_DrawVertexBufferFlat: Draw VB (indexed) failed",
                                  "X: [RND3D]XD3D_DrawVertexBufferFlat: Draw VB (non-indexed) failed");
        // Set back here because the other draw calls rely on solid filling and don't set it
        // themselves.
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
        // The lines have the same depth as the surface just drawn, so the compare must let equal
        // depths pass or the wire would vanish.
        XD3D_SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
        // A failed wire pass marks the whole draw as failed, while a successful one leaves a
        // failure of the first pass in place.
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
    // The polygon, line and pixel paths bring finished colours and don't set this state, so
    // lighting is switched off again after use.
    if (lighting) XD3D_SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    return FAILED(hr) ? 0 : 1;
}

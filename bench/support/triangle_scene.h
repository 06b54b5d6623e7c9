#pragma once
// The screen-triangle scene the draw benchmarks share: 50,000 textured screen triangles over the
// screen (KORVAD_SCENE_WIDTH x KORVAD_SCENE_HEIGHT, 640 x 480 unless the including benchmark says
// otherwise), the Direct3D renderer and its texture, the engine frame bracket with its drawn
// check, the plain OpenGL loop that is the reference, and the camera link and leaves the world
// cases build on. The engine is given the triangles in Direct3D's pixel convention, so that it
// draws the plain loop's picture pixel for pixel. One benchmark program includes it once.

#include "bench/support/screen_link.h"
#include "bench/support/side_by_side.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/render/d3d/zRndD3D.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/mesh/render/zRenderManager.h"
#include "platform/d3d7/d3d7_bench.h"

#ifndef KORVAD_SCENE_WIDTH
#define KORVAD_SCENE_WIDTH 640
#define KORVAD_SCENE_HEIGHT 480
#endif

namespace {

constexpr int kTriangles = 50000;
constexpr int kWidth = KORVAD_SCENE_WIDTH, kHeight = KORVAD_SCENE_HEIGHT;
constexpr int kTexSize = 64;
constexpr int kBuffers = 4;        // buffers hold at most 65535 vertices
constexpr float kWorldDepth = 400; // camera distance of the world polygons
constexpr int kLeafPolys = 64;     // polygons per leaf of the stand-in spatial tree
// The device's offset from Direct3D's pixel centres (on whole pixels) to OpenGL's, in pixels.
constexpr float kPixelCentre = 63.0f / 128.0f;

struct Scene {
    zCRnd_D3D* rnd = nullptr;
    zCTex_D3D* texture = nullptr;
    unsigned glTexture = 0;
    std::vector<d3d7::PlainGLVertex> verts; // 3 per triangle, as the plain loop draws them
    // The same in Direct3D's screen space: the device's pixel-centre shift puts them back on verts.
    std::vector<d3d7::PlainGLVertex> engineVerts;
    zCVertexBuffer* buffers[kBuffers] = {};
    int bufferVerts[kBuffers] = {};
    zCMaterial* material = nullptr;
    std::unique_ptr<zCVertex[]> polyVerts;
    std::unique_ptr<zCPolygon[]> polys;
    std::unique_ptr<d3d7::PlainGLLoop> plain; // the triangles in one draw of a vertex buffer object
    bool ok = false;
};

Scene* g_scene = nullptr;

uint32_t Texel(int x, int y) {
    const int r = (x * 4) & 255, g = (y * 4) & 255, b = ((x ^ y) * 8) & 255;
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

uint16_t To565(uint32_t t) {
    return uint16_t(((t >> 19) & 31) << 11 | ((t >> 10) & 63) << 5 | ((t >> 3) & 31));
}

uint32_t Widen565(uint16_t t) {
    const uint32_t r = t >> 11, g = (t >> 5) & 63, b = t & 31;
    return 0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// Triangles of 12 x 12 pixels tiled over the screen, cycling until there are 50,000.
void MakeTriangles(std::vector<d3d7::PlainGLVertex>& out) {
    out.clear();
    const int cols = kWidth / 12, rows = kHeight / 12;
    for (int t = 0; t < kTriangles; t++) {
        const int cell = (t / 2) % (cols * rows);
        const float x = float(cell % cols * 12), y = float(cell / cols * 12);
        const uint32_t c = 0xFF000000u | uint32_t(128 + (t & 127)) * 0x010101u;
        if (t & 1) {
            out.push_back({x + 12, y, 0.5f, c, 1, 0});
            out.push_back({x + 12, y + 12, 0.5f, c, 1, 1});
            out.push_back({x, y + 12, 0.5f, c, 0, 1});
        } else {
            out.push_back({x, y, 0.5f, c, 0, 0});
            out.push_back({x + 12, y, 0.5f, c, 1, 0});
            out.push_back({x, y + 12, 0.5f, c, 0, 1});
        }
    }
}

// The DrawPoly polygons' corners get their screen positions; again after a case that starts
// frames of its own transforms.
void SetScreenTransforms(Scene& s) {
    zCVertexTransform::ResetAll();
    for (int i = 0; i < kTriangles * 3; i++) {
        const d3d7::PlainGLVertex& v = s.engineVerts[size_t(i)];
        zCVertexTransform* tr = zCVertexTransform::Get(s.polyVerts[size_t(i)]);
        tr->vertScrX = v.x;
        tr->vertScrY = v.y;
        tr->vertCamSpace = zVEC3(0, 0, 10);
        tr->vertCamSpaceZInv = 0.1f;
    }
}

Scene* GetScene() {
    if (g_scene) return g_scene->ok ? g_scene : nullptr;
    g_scene = new Scene;
    Scene& s = *g_scene;
    zFILE::SetRootDirectory(zSTRING(std::filesystem::temp_directory_path().string()));
    zoptions = new zCOption();
    zerr.SetFilterLevel(-1);
    s.rnd = new zCRnd_D3D();
    zrenderer = s.rnd;
    s.rnd->Vid_SetScreenMode(zRND_SCRMODE_WINDOWED);
    if (!s.rnd->zCRenderer::Vid_SetMode(kWidth, kHeight, 32, nullptr)) return nullptr;

    // The texture as RGB565, for plain OpenGL widened to 32 bits and stored as the device stores
    // the engine's.
    std::vector<uint32_t> texels(size_t(kTexSize * kTexSize));
    for (int y = 0; y < kTexSize; y++)
        for (int x = 0; x < kTexSize; x++)
            texels[size_t(y * kTexSize + x)] = Widen565(To565(Texel(x, y)));
    s.texture = static_cast<zCTex_D3D*>(s.rnd->CreateTexture());
    zCTextureInfo info;
    info.texFormat = zRND_TEX_FORMAT_RGB_565;
    info.sizeX = info.sizeY = kTexSize;
    info.numMipMap = 1;
    s.texture->Lock(zTEX_LOCK_WRITE);
    s.texture->SetTextureInfo(info);
    void* buf = nullptr;
    int pitch = 0;
    if (!s.texture->GetTextureBuffer(0, buf, pitch)) return nullptr;
    for (int y = 0; y < kTexSize; y++)
        for (int x = 0; x < kTexSize; x++) {
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(buf) + y * pitch)[x] = To565(Texel(x, y));
        }
    s.texture->Unlock();
    s.material = new zCMaterial();
    s.material->color = zCOLOR(255, 255, 255, 255);
    s.material->SetTexture(s.texture);
    s.glTexture = d3d7::PlainGLCreateTextureStored(texels.data(), kTexSize, kTexSize, d3d7::kPlainGL565);

    MakeTriangles(s.verts);
    s.engineVerts = s.verts;
    for (d3d7::PlainGLVertex& v : s.engineVerts) {
        v.x -= kPixelCentre;
        v.y -= kPixelCentre;
    }

    // Vertex buffers of screen vertices (x, y, z, 1/w, colour, u, v).
    const int perBuffer = kTriangles / kBuffers * 3;
    for (int b = 0; b < kBuffers; b++) {
        zCVertexBuffer* vb = s.rnd->CreateVertexBuffer();
        if (!vb->Create(0x1A, uint32_t(perBuffer), zVBUFFER_CREATE_WRITEONLY) ||
            !vb->Lock(zVBUFFER_LOCK_WRITEONLY))
            return nullptr;
        for (int i = 0; i < perBuffer; i++) {
            const d3d7::PlainGLVertex& v = s.engineVerts[size_t(b * perBuffer + i)];
            const float rec[4] = {v.x, v.y, v.z, 1.0f};
            uint8_t* p = vb->basePtr + size_t(i) * vb->arrayStride;
            std::memcpy(p, rec, 16);
            std::memcpy(p + 16, &v.color, 4);
            std::memcpy(p + 20, &v.u, 4);
            std::memcpy(p + 24, &v.v, 4);
        }
        vb->Unlock();
        s.buffers[b] = vb;
        s.bufferVerts[b] = perBuffer;
    }

    // Polygons whose corners carry this frame's screen transforms.
    s.polyVerts.reset(new zCVertex[size_t(kTriangles) * 3]);
    s.polys.reset(new zCPolygon[kTriangles]);
    for (int t = 0; t < kTriangles; t++) {
        zCPolygon& p = s.polys[size_t(t)];
        p.AllocVerts(3);
        for (int k = 0; k < 3; k++) {
            const d3d7::PlainGLVertex& v = s.engineVerts[size_t(t * 3 + k)];
            p.SetVertex(k, &s.polyVerts[size_t(t * 3 + k)]);
            p.feature[k]->lightDyn = zCOLOR(v.color);
            p.feature[k]->texu = v.u;
            p.feature[k]->texv = v.v;
        }
        p.Unclip();
        p.material = s.material;
    }
    SetScreenTransforms(s);
    d3d7::PlainGLDraw draw;
    draw.vertices = s.verts.data();
    draw.count = int(s.verts.size());
    draw.texture = s.glTexture;
    s.plain = std::make_unique<d3d7::PlainGLLoop>();
    if (!s.plain->Make(d3d7::PlainGLView{}, &draw, 1)) return nullptr;
    s.ok = true;
    return g_scene;
}

void BeginEngineFrame(Scene& s) {
    zCOLOR black(0, 0, 0, 255);
    s.rnd->BeginFrame();
    s.rnd->Vid_Clear(black, 1);
    s.rnd->SetPolySortMode(zRND_SORT_NONE);
}

// Pixels inside a triangle of every layer, where the texture is not black either.
constexpr int kProbes[2][2] = {{4, 3}, {26 * 12 + 4, 20 * 12 + 3}};

// The unpresented frame on the back buffer is drawn at the probes (brighter than the black clear).
bool EngineFrameDrawn(Scene& s) {
    zTRndSurfaceDesc d{};
    if (!s.rnd->Vid_Lock(d)) return false;
    bool drawn = d.bufferPtr && d.bitsPerPixel == 32;
    for (const auto& p : kProbes) {
        if (!drawn) break;
        uint32_t px = 0;
        std::memcpy(
            &px, static_cast<const uint8_t*>(d.bufferPtr) + size_t(p[1]) * d.bytePitch + size_t(p[0]) * 4, 4);
        drawn = (px & (d.redMask | d.greenMask | d.blueMask)) != 0;
    }
    s.rnd->Vid_Unlock();
    return drawn;
}

// Times presented frames of draw, after one unpresented frame proved that draw reaches the
// back buffer.
constexpr int kWarmFrames = 3;

template <class Draw> void EngineFrame(Scene& s, Draw& draw) {
    draw();
    s.rnd->Vid_Blit(1);
    d3d7::PlainGLFinish();
}

void PlainGLFrame(Scene& s) {
    s.plain->DrawFrame();
}

// One unpresented frame of the plain loop reaches the back buffer.
bool PlainGLDraws(Scene& s) {
    s.plain->DrawFrame(false);
    for (const auto& p : kProbes)
        if (d3d7::PlainGLReadPixel(p[0], p[1]) <= 0) return false;
    return true;
}

// ---- the world polygons of the batching and tree cases ----

// The camera object stands at the origin looking along +z (the link's default pose); its view
// (ScreenViewLink) is the whole screen, as the other cases draw into. A leaf is a run of
// polygons with their box.
struct Leaf {
    zTBBox3D box;
    int first = 0, count = 0;
};

// The screen triangles lifted to world polygons at kWorldDepth that the camera projects back
// onto the same pixels, facing the camera, in leaves of kLeafPolys consecutive polygons; the
// triangles' colours become the dynamic light (and the static light too when asked). False
// when a triangle has no normal.
bool LiftTriangles(const Scene& s, const zCCamera& cam, bool staticLight, std::unique_ptr<zCVertex[]>& verts,
                   std::unique_ptr<zCPolygon[]>& polys, std::vector<Leaf>& leaves) {
    verts.reset(new zCVertex[size_t(kTriangles) * 3]);
    polys.reset(new zCPolygon[kTriangles]);
    for (int t = 0; t < kTriangles; t++) {
        zCPolygon& p = polys[size_t(t)];
        p.AllocVerts(3);
        for (int k = 0; k < 3; k++) {
            const d3d7::PlainGLVertex& v = s.engineVerts[size_t(t * 3 + k)];
            zCVertex& vert = verts[size_t(t * 3 + k)];
            vert.position = zVEC3((v.x - cam.vpXCenter) * kWorldDepth * cam.viewDistXInv,
                                  (cam.vpYCenter - v.y) * kWorldDepth * cam.viewDistYInv, kWorldDepth);
            p.SetVertex(k, &vert);
            p.feature[k]->lightDyn = zCOLOR(v.color);
            if (staticLight) p.feature[k]->lightStat = zCOLOR(v.color);
            p.feature[k]->texu = v.u;
            p.feature[k]->texv = v.v;
        }
        if (!p.CalcNormal()) return false;
        if (p.polyPlane.normal.z > 0) p.Flip();
        p.Unclip();
        p.material = s.material;
    }
    for (int first = 0; first < kTriangles; first += kLeafPolys) {
        Leaf leaf;
        leaf.first = first;
        leaf.count = std::min(kLeafPolys, kTriangles - first);
        leaf.box.Init();
        for (int i = first; i < first + leaf.count; i++)
            for (int k = 0; k < 3; k++)
                leaf.box.AddPoint(polys[size_t(i)].vertex[k]->position);
        leaves.push_back(leaf);
    }
    return true;
}

} // namespace

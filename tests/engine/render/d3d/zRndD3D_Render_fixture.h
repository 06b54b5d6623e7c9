#pragma once
// A windowed Direct3D renderer with a frame begun on black, materials read through a fake material
// link, screen polygons whose corners carry this frame's transforms, and textures filled through
// the texture exchange.
#include "tests/engine/render/d3d/zRenderer_d3d_fixture.h"
#include "tests/engine/render/zTexture_mem.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>

#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/render/z3d.h"

namespace rndtest {

// A material of the tests: white and opaque unless a test says otherwise.
struct tMat : public zCMaterial {
    tMat() { color = zCOLOR(255, 255, 255, 255); }
    zCMaterial* Get() { return this; }
};

// A polygon of screen corners at camera depth z, each corner lit with `light` and mapped with uv.
class tScreenPoly {
public:
    tScreenPoly(std::initializer_list<zVEC2> corners, float z, zCOLOR light, tMat* mat,
                std::initializer_list<zVEC2> uv = {})
        : verts(new zCVertex[corners.size()]) {
        const int n = int(corners.size());
        poly.AllocVerts(n);
        int i = 0;
        for (const zVEC2& c : corners) {
            zCVertex& v = verts[size_t(i)];
            v.position = zVEC3(c.x, c.y, z);
            poly.SetVertex(i, &v);
            zCVertexTransform* t = zCVertexTransform::Get(v);
            t->vertScrX = c.x;
            t->vertScrY = c.y;
            t->vertCamSpace = zVEC3(0, 0, z);
            t->vertCamSpaceZInv = 1.0f / z;
            poly.feature[i]->lightDyn = light;
            i++;
        }
        i = 0;
        for (const zVEC2& t : uv) {
            poly.feature[i]->texu = t.x;
            poly.feature[i]->texv = t.y;
            i++;
        }
        poly.Unclip();
        poly.material = mat ? mat->Get() : nullptr;
    }
    // The records of this frame lose their vertices, which go now.
    ~tScreenPoly() {
        poly.material = nullptr;
        for (int i = 0; i < poly.polyNumVert; i++)
            zCVertexTransform::Reset(verts[size_t(i)]);
    }
    zCPolygon* operator->() { return &poly; }
    zCPolygon* Get() { return &poly; }

    std::unique_ptr<zCVertex[]> verts;
    zCPolygon poly;
};

class DrawTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        OpenWindowed();
        zCVertexTransform::ResetAll();
        BeginBlackFrame();
        d3d7::ClearRecords();
    }
    void TearDown() override {
        zCVertexTransform::ResetAll();
        global_surfaceCache.ClearCache();
        global_DXTCCache.ClearCache();
        RendererTest::TearDown();
    }

    void BeginBlackFrame() {
        zCOLOR black(0, 0, 0, 255);
        rnd->BeginFrame();
        rnd->Vid_Clear(black, 3);
        rnd->SetPolySortMode(zRND_SORT_NONE);
    }

    // A quad from (x0, y0) to (x1, y1) at depth z with uv 0..1.
    std::unique_ptr<tScreenPoly> Quad(float x0, float y0, float x1, float y1, float z, zCOLOR light,
                                      tMat* mat) {
        return std::make_unique<tScreenPoly>(
            std::initializer_list<zVEC2>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, z, light, mat,
            std::initializer_list<zVEC2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    }

    // A texture of one level per entry of `levels` (w x h, halving), every texel from texel(level, x, y)
    // written as the format's raw 16-bit value. Filled through the exchange; one reference.
    zCTex_D3D* MakeTexture16(zTRnd_TextureFormat format, int w, int h, int levels,
                             const std::function<uint16_t(int, int, int)>& texel) {
        auto* t = static_cast<zCTex_D3D*>(rnd->CreateTexture());
        zCTextureInfo info = TexInfoOf(format, w, h, levels);
        EXPECT_EQ(t->Lock(zTEX_LOCK_WRITE), 1);
        EXPECT_EQ(t->SetTextureInfo(info), 1);
        for (int l = 0; l < levels; l++) {
            void* buf = nullptr;
            int pitch = 0;
            EXPECT_EQ(t->GetTextureBuffer(l, buf, pitch), 1) << "level " << l;
            if (!buf) continue;
            const int lw = std::max(1, w >> l), lh = std::max(1, h >> l);
            for (int y = 0; y < lh; y++)
                for (int x = 0; x < lw; x++)
                    reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(buf) + size_t(y) * size_t(pitch))[x] =
                        texel(l, x, y);
        }
        EXPECT_EQ(t->Unlock(), 1);
        return t;
    }
    static uint16_t Rgb565(int r, int g, int b) {
        return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    }
    static uint16_t Argb4444(int a, int r, int g, int b) {
        return uint16_t((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
    }
};

} // namespace rndtest

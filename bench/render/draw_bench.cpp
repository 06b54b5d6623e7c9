// Frames of 50,000 textured screen triangles on a 640 x 480 window:
// - Engine_VertexBuffers: the renderer's vertex-buffer draw (four pre-filled buffers of screen
//   vertices with one texture), which batched polygons end in;
// - Engine_DrawPoly: every triangle through DrawPoly, one polygon at a time with its material;
// - PlainGL: the same triangles drawn by a minimal OpenGL loop (client arrays, one draw call),
//   the baseline.
// Each frame is cleared, drawn and presented; the fps counter is frames per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/render/d3d/zRndD3D.h"
#include "engine/render/z3d.h"
#include "platform/d3d7/d3d7_bench.h"

namespace {

constexpr int kTriangles = 50000;
constexpr int kWidth = 640, kHeight = 480;
constexpr int kTexSize = 64;
constexpr int kBuffers = 4; // buffers hold at most 65535 vertices

struct Scene {
    zCRnd_D3D* rnd = nullptr;
    zCTex_D3D* texture = nullptr;
    unsigned glTexture = 0;
    std::vector<d3d7::PlainGLVertex> verts; // 3 per triangle
    zCVertexBuffer* buffers[kBuffers] = {};
    int bufferVerts[kBuffers] = {};
    zCMaterial* material = nullptr;
    std::unique_ptr<zCVertex[]> polyVerts;
    std::unique_ptr<zCPolygon[]> polys;
    bool ok = false;
};

Scene* g_scene = nullptr;

uint32_t Texel(int x, int y) {
    const int r = (x * 4) & 255, g = (y * 4) & 255, b = ((x ^ y) * 8) & 255;
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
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

Scene* GetScene() {
    if (g_scene) return g_scene->ok ? g_scene : nullptr;
    g_scene = new Scene;
    Scene& s = *g_scene;
    zFILE::SetRootDirectory(zSTRING(std::string(KORVAD_SOURCE_DIR) + "/build"));
    zoptions = new zCOption();
    zerr.SetFilterLevel(-1);
    s.rnd = new zCRnd_D3D();
    zrenderer = s.rnd;
    s.rnd->Vid_SetScreenMode(zRND_SCRMODE_WINDOWED);
    if (!s.rnd->zCRenderer::Vid_SetMode(kWidth, kHeight, 32, nullptr)) return nullptr;

    // The texture, in the engine as RGB565 and for plain OpenGL as 32 bits.
    std::vector<uint32_t> texels(size_t(kTexSize * kTexSize));
    for (int y = 0; y < kTexSize; y++)
        for (int x = 0; x < kTexSize; x++)
            texels[size_t(y * kTexSize + x)] = Texel(x, y);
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
            const uint32_t t = Texel(x, y);
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(buf) + y * pitch)[x] =
                uint16_t(((t >> 19) & 31) << 11 | ((t >> 10) & 63) << 5 | ((t >> 3) & 31));
        }
    s.texture->Unlock();
    s.material = new zCMaterial();
    s.material->color = zCOLOR(255, 255, 255, 255);
    s.material->SetTexture(s.texture);
    s.glTexture = d3d7::PlainGLCreateTexture(texels.data(), kTexSize, kTexSize);

    MakeTriangles(s.verts);

    // Vertex buffers of screen vertices (x, y, z, 1/w, colour, u, v).
    const int perBuffer = kTriangles / kBuffers * 3;
    for (int b = 0; b < kBuffers; b++) {
        zCVertexBuffer* vb = s.rnd->CreateVertexBuffer();
        if (!vb->Create(0x1A, uint32_t(perBuffer), zVBUFFER_CREATE_WRITEONLY) ||
            !vb->Lock(zVBUFFER_LOCK_WRITEONLY))
            return nullptr;
        for (int i = 0; i < perBuffer; i++) {
            const d3d7::PlainGLVertex& v = s.verts[size_t(b * perBuffer + i)];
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
    zCVertex::ResetVertexTransforms();
    s.polyVerts.reset(new zCVertex[size_t(kTriangles) * 3]);
    s.polys.reset(new zCPolygon[kTriangles]);
    for (int t = 0; t < kTriangles; t++) {
        zCPolygon& p = s.polys[size_t(t)];
        p.AllocVerts(3);
        for (int k = 0; k < 3; k++) {
            const d3d7::PlainGLVertex& v = s.verts[size_t(t * 3 + k)];
            zCVertex& vert = s.polyVerts[size_t(t * 3 + k)];
            p.SetVertex(k, &vert);
            zCVertexTransform* tr = zCVertexTransform::Get(vert);
            tr->vertScrX = v.x;
            tr->vertScrY = v.y;
            tr->vertCamSpace = zVEC3(0, 0, 10);
            tr->vertCamSpaceZInv = 0.1f;
            p.feature[k]->lightDyn = zCOLOR(v.color);
            p.feature[k]->texu = v.u;
            p.feature[k]->texv = v.v;
        }
        p.Unclip();
        p.material = s.material;
    }
    s.ok = true;
    return g_scene;
}

void BeginEngineFrame(Scene& s) {
    zCOLOR black(0, 0, 0, 255);
    s.rnd->BeginFrame();
    s.rnd->Vid_Clear(black, 1);
    s.rnd->SetPolySortMode(zRND_SORT_NONE);
}

void Engine_VertexBuffers(benchmark::State& state) {
    Scene* s = GetScene();
    if (!s) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) {
        BeginEngineFrame(*s);
        s->rnd->SetTexture(0, s->texture);
        s->rnd->SetTextureStageState(0, zRND_TSS_COLOROP, zRND_TOP_MODULATE);
        s->rnd->SetTextureStageState(0, zRND_TSS_COLORARG1, zRND_TA_TEXTURE);
        s->rnd->SetTextureStageState(0, zRND_TSS_COLORARG2, zRND_TA_DIFFUSE);
        for (int b = 0; b < kBuffers; b++)
            s->rnd->DrawVertexBuffer(s->buffers[b], 0, s->bufferVerts[b]);
        s->rnd->Vid_Blit(1);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void Engine_DrawPoly(benchmark::State& state) {
    Scene* s = GetScene();
    if (!s) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) {
        BeginEngineFrame(*s);
        for (int t = 0; t < kTriangles; t++)
            s->rnd->DrawPoly(&s->polys[size_t(t)]);
        s->rnd->Vid_Blit(1);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void PlainGL(benchmark::State& state) {
    Scene* s = GetScene();
    if (!s) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state)
        d3d7::PlainGLDrawFrame(s->verts.data(), int(s->verts.size()), s->glTexture);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(PlainGL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Engine_VertexBuffers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Engine_DrawPoly)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

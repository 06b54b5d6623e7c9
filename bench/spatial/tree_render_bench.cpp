// Frames of a demo level view through the spatial tree's render pass: 50,000 textured
// triangles in front of the camera, built into a tree of 64-polygon leafs; each frame the tree
// culls its leafs, the polygon pipeline rejects back faces, lights, clips and projects each
// polygon (clip:1; clip:0 is the renderer transform path where the device projects) and the
// render manager batches them. The reference is the same visible triangles drawn by a minimal
// OpenGL loop (client arrays, one draw call). Every frame is cleared, drawn, presented and
// finished with glFinish. After the Google Benchmark cases the program prints the frame rate of
// each tree case as a ratio to the plain loop (processor and wall time, median of five
// interleaved rounds), and the share of the tree case's processor time spent outside OpenGL
// (1 - reference time / case time, both drawing the same pixels).
#include <benchmark/benchmark.h>

#include "bench/support/side_by_side.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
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
#include "engine/render/zCamera.h"
#include "engine/render/zRenderManager.h"
#include "engine/spatial/zBspTree.h"
#include "engine/world/zVob.h"
#include "platform/d3d7/d3d7_bench.h"

namespace {

constexpr int kTriangles = 50000;
constexpr int kWidth = 800, kHeight = 600;
constexpr int kTexSize = 64;
constexpr int kBuffers = 4;        // buffers hold at most 65535 vertices
constexpr float kWorldDepth = 400; // camera distance of the world polygons
constexpr int kLeafPolys = 64;     // polygons per leaf of the stand-in spatial tree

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

// The DrawPoly polygons' corners get their screen positions; again after a case that starts
// frames of its own transforms.
void SetScreenTransforms(Scene& s) {
    zCVertex::ResetVertexTransforms();
    for (int i = 0; i < kTriangles * 3; i++) {
        const d3d7::PlainGLVertex& v = s.verts[size_t(i)];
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
    s.polyVerts.reset(new zCVertex[size_t(kTriangles) * 3]);
    s.polys.reset(new zCPolygon[kTriangles]);
    for (int t = 0; t < kTriangles; t++) {
        zCPolygon& p = s.polys[size_t(t)];
        p.AllocVerts(3);
        for (int k = 0; k < 3; k++) {
            const d3d7::PlainGLVertex& v = s.verts[size_t(t * 3 + k)];
            p.SetVertex(k, &s.polyVerts[size_t(t * 3 + k)]);
            p.feature[k]->lightDyn = zCOLOR(v.color);
            p.feature[k]->texu = v.u;
            p.feature[k]->texv = v.v;
        }
        p.Unclip();
        p.material = s.material;
    }
    SetScreenTransforms(s);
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

template <class Draw> void TimeEngineFrames(benchmark::State& state, Scene& s, Draw draw) {
    draw();
    const bool drawn = EngineFrameDrawn(s);
    s.rnd->Vid_Blit(1);
    if (!drawn) {
        state.SkipWithError("frame not drawn");
        return;
    }
    for (int i = 0; i < kWarmFrames; i++)
        EngineFrame(s, draw);
    for (auto _ : state)
        EngineFrame(s, draw);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void DrawVertexBuffers(Scene& s) {
    BeginEngineFrame(s);
    s.rnd->SetTexture(0, s.texture);
    s.rnd->SetTextureStageState(0, zRND_TSS_COLOROP, zRND_TOP_MODULATE);
    s.rnd->SetTextureStageState(0, zRND_TSS_COLORARG1, zRND_TA_TEXTURE);
    s.rnd->SetTextureStageState(0, zRND_TSS_COLORARG2, zRND_TA_DIFFUSE);
    for (int b = 0; b < kBuffers; b++)
        s.rnd->DrawVertexBuffer(s.buffers[b], 0, s.bufferVerts[b]);
}

void DrawPolys(Scene& s) {
    BeginEngineFrame(s);
    for (int t = 0; t < kTriangles; t++)
        s.rnd->DrawPoly(&s.polys[size_t(t)]);
}

void Engine_VertexBuffers(benchmark::State& state) {
    Scene* s = GetScene();
    if (!s) {
        state.SkipWithError("no device");
        return;
    }
    TimeEngineFrames(state, *s, [s] { DrawVertexBuffers(*s); });
}

void Engine_DrawPoly(benchmark::State& state) {
    Scene* s = GetScene();
    if (!s) {
        state.SkipWithError("no device");
        return;
    }
    TimeEngineFrames(state, *s, [s] { DrawPolys(*s); });
}

void PlainGLFrame(Scene& s) {
    d3d7::PlainGLDrawFrame(s.verts.data(), int(s.verts.size()), s.glTexture);
    d3d7::PlainGLFinish();
}

void PlainGL(benchmark::State& state) {
    Scene* s = GetScene();
    if (!s) {
        state.SkipWithError("no device");
        return;
    }
    d3d7::PlainGLDrawFrame(s->verts.data(), int(s->verts.size()), s->glTexture, false);
    for (const auto& p : kProbes)
        if (d3d7::PlainGLReadPixel(p[0], p[1]) <= 0) {
            state.SkipWithError("frame not drawn");
            return;
        }
    for (int i = 0; i < kWarmFrames; i++)
        PlainGLFrame(*s);
    for (auto _ : state)
        PlainGLFrame(*s);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// ---- the world polygons of Engine_Batching ----

// The camera object stands at the origin looking along +z (the link's default pose); its view
// is the whole screen, as the other cases draw into.
class ScreenViewLink : public zCCameraLink {
public:
    int w = 0, h = 0;
    void GetViewport(zCViewBase*, int& x, int& y, int& width, int& height) override {
        x = y = 0;
        width = w;
        height = h;
    }
};

struct Leaf {
    zTBBox3D box;
    int first = 0, count = 0;
};

struct World {
    ScreenViewLink link;
    int camObject = 0; // stands in for the camera vob and the view: only their addresses are used
    std::unique_ptr<zCCamera> cam;
    std::unique_ptr<zCVertex[]> verts;
    std::unique_ptr<zCPolygon[]> polys;
    std::vector<Leaf> leaves;
    int frame = 0;
    zCBspTree tree;
    zCVob* camVob = nullptr;
    bool ok = false;
};

World* g_world = nullptr;

// The screen triangles lifted to world polygons at kWorldDepth that the camera projects back
// onto the same pixels, facing the camera, in leaves of kLeafPolys consecutive polygons.
World* GetWorld(Scene& s) {
    if (g_world) return g_world->ok ? g_world : nullptr;
    g_world = new World;
    World& w = *g_world;
    w.link.w = s.rnd->screenWidth;
    w.link.h = s.rnd->screenHeight;
    zCCameraLink::S_SetActive(&w.link);
    zrenderMan.InitRenderManager();
    w.cam = std::make_unique<zCCamera>();
    zCCamera& cam = *w.cam;
    w.camVob = new zCVob;
    cam.connectedVob = w.camVob;
    cam.SetRenderTarget(reinterpret_cast<zCViewBase*>(&w.camObject));
    cam.SetFOV(90);
    if (cam.vpWidth <= 0 || cam.vpHeight <= 0) return nullptr;

    w.verts.reset(new zCVertex[size_t(kTriangles) * 3]);
    w.polys.reset(new zCPolygon[kTriangles]);
    for (int t = 0; t < kTriangles; t++) {
        zCPolygon& p = w.polys[size_t(t)];
        p.AllocVerts(3);
        for (int k = 0; k < 3; k++) {
            const d3d7::PlainGLVertex& v = s.verts[size_t(t * 3 + k)];
            zCVertex& vert = w.verts[size_t(t * 3 + k)];
            vert.position = zVEC3((v.x - cam.vpXCenter) * kWorldDepth * cam.viewDistXInv,
                                  (cam.vpYCenter - v.y) * kWorldDepth * cam.viewDistYInv, kWorldDepth);
            p.SetVertex(k, &vert);
            p.feature[k]->lightDyn = zCOLOR(v.color);
            p.feature[k]->lightStat = zCOLOR(v.color);
            p.feature[k]->texu = v.u;
            p.feature[k]->texv = v.v;
        }
        if (!p.CalcNormal()) return nullptr;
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
                leaf.box.AddPoint(w.polys[size_t(i)].vertex[k]->position);
        w.leaves.push_back(leaf);
    }
    std::vector<zCPolygon*> ptrs;
    for (int t = 0; t < kTriangles; t++)
        ptrs.push_back(&w.polys[size_t(t)]);
    w.tree.BuildFromPolys(ptrs.data(), kTriangles, zBSP_MODE_INDOOR, kLeafPolys);
    w.ok = true;
    return g_world;
}

// The world's part of a frame as the spatial tree draws it: leaves outside the frustum are
// dropped, each polygon is handled once, back faces are rejected; with clip the polygon is
// clipped to the planes its leaf crosses and its corners get their camera-space and screen
// values (a polygon wholly beyond the far plane is dropped); then it is queued on its material.
// The render manager draws the queue at the end.
void RenderWorld(World& w, bool clip) {
    zCRenderManager::s_useRendererTNL = clip ? 0 : 1;
    w.cam->Activate();
    zCVertex::ResetVertexTransforms();
    zCPolygon::PrepareRendering();
    w.tree.Render();
}

// The other cases draw without a camera and with their own vertex transforms.
void LeaveWorld(Scene& s) {
    zCCamera::activeCam = nullptr;
    zCFrustumSource::S_SetActive(nullptr);
    zCRnd_D3D::projectionSet = 0;
    SetScreenTransforms(s);
}

void TreeRender(benchmark::State& state) {
    Scene* s = GetScene();
    World* w = s ? GetWorld(*s) : nullptr;
    if (!w) {
        state.SkipWithError(s ? "no world" : "no device");
        return;
    }
    const bool clip = state.range(0) != 0;
    TimeEngineFrames(state, *s, [s, w, clip] {
        BeginEngineFrame(*s);
        RenderWorld(*w, clip);
    });
    LeaveWorld(*s);
}

BENCHMARK(PlainGL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TreeRender)->ArgName("clip")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each engine case beside the plain loop: per round kRatioFrames finished frames of the loop,
// then of the case, each after its warm frames; the ratio is the loop's time over the case's
// (1 = as fast as the plain loop), the median of five rounds.
void PrintRatios() {
    Scene* s = GetScene();
    World* w = s ? GetWorld(*s) : nullptr;
    if (!w) {
        std::printf("tree render ratios: no device\n");
        return;
    }
    constexpr int kRatioFrames = 20, kRounds = 5;
    struct Times {
        double cpu, wall;
    };
    auto time = [](const std::function<void()>& frame) {
        for (int i = 0; i < kWarmFrames; i++)
            frame();
        const auto w0 = std::chrono::steady_clock::now();
        const double c0 = korvad_bench::ProcessSeconds();
        for (int i = 0; i < kRatioFrames; i++)
            frame();
        const double cpu = korvad_bench::ProcessSeconds() - c0;
        return Times{cpu, std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count()};
    };
    auto engine = [s](std::function<void()> draw) { return [s, draw] { EngineFrame(*s, draw); }; };
    struct Case {
        const char* name;
        std::function<void()> frame;
        bool world;
    };
    const Case cases[] = {
        {"TreeRender/clip:1", engine([s, w] {
             BeginEngineFrame(*s);
             RenderWorld(*w, true);
         }),
         true},
        {"TreeRender/clip:0", engine([s, w] {
             BeginEngineFrame(*s);
             RenderWorld(*w, false);
         }),
         true},
    };
    const std::function<void()> plain = [s] { PlainGLFrame(*s); };
    for (const Case& c : cases) {
        std::vector<double> cpu, wall, fps;
        for (int r = 0; r < kRounds; r++) {
            const Times base = time(plain);
            const Times t = time(c.frame);
            if (c.world) LeaveWorld(*s);
            cpu.push_back(base.cpu / t.cpu);
            wall.push_back(base.wall / t.wall);
            fps.push_back(kRatioFrames / t.wall);
        }
        std::printf(
            "%s / PlainGL speed: %.3f processor time, %.3f wall time (medians of %d interleaved rounds); "
            "%.1f fps; engine share of processor time %.2f\n",
            c.name, korvad_bench::Median(cpu), korvad_bench::Median(wall), kRounds, fps.back(),
            1.0 - korvad_bench::Median(cpu));
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatios();
    return 0;
}

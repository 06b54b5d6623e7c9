// Full rain per frame: every one of the 1024 drops and 1024 splashes of the rain effect in
// front of the camera, drawn by zCOutdoorRainFX::RenderParticles (culling, streak and splash
// geometry, writing into the render manager's dynamic vertex buffers, drawing), against the
// reference: the same triangles, computed once beforehand and drawn by a plain OpenGL loop with
// the same textures (their texels stored as the device stores the engine's), alpha blending and
// depth test, through the same camera. Headless, 640 x 480 windowed;
// each frame is cleared, drawn, presented and finished (glFinish). Every side first draws untimed frames.
// Processor time of the whole process; the figure is the median of the per-round ratios of interleaved
// rounds, followed by the frame rate in wall time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/support/plain_camera.h"
#include "bench/support/screen_link.h"
#include "bench/support/side_by_side.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"
#include "engine/effects/zSky.h"
#include "engine/render/d3d/zRndD3D.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/mesh/render/zRenderManager.h"
#include "engine/render/zVertexBuffer.h"
#include "engine/world/zVob.h"
#include "platform/d3d7/d3d7_bench.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
// Each side draws 40 frames a round, so with seven rounds the side-by-side comparison rests on 280
// timed frames for each of them.
constexpr int kFramesPerRound = 40;
constexpr int kRounds = 7;

// The conversion operator lets the triangle code push a Vertex straight into the vectors of
// d3d7::PlainGLVertex, with the colour packed into one 32-bit word on the way.
struct Vertex {
    zVEC3 p;
    zCOLOR c;
    float u, v;
    operator d3d7::PlainGLVertex() const { return {p.x, p.y, p.z, c.GetDWord(), u, v}; }
};

struct Scene {
    zCRnd_D3D* rnd = nullptr;
    ScreenViewLink link;
    // Only the address of this int is used, as the camera's render target. Scene lives on the heap
    // and is not moved, so the address stays valid.
    int target = 0;
    zCVob* camVob = nullptr;
    std::unique_ptr<zCCamera> cam;
    std::unique_ptr<zCOutdoorRainFX> fx;
    std::vector<d3d7::PlainGLVertex> drops, splashes; // the reference's triangles
    unsigned glDrop = 0, glSplash = 0;
    std::unique_ptr<korvad_bench::PlainCamera> matrices;
    bool ok = false;
};

// Packs alpha into the top four bits over a constant colour. Kind 0 is a vertical streak: column
// 16 gives 200 >> 4 = 12, column 17 gives 152 >> 4 = 9, and from column 20 on alpha is 0. Kind 1
// is a diamond around the centre that reaches alpha 0 at a summed distance of 24. The max keeps
// negative values out of the shift.
uint16_t Texel(int x, int y, int kind) {
    const int d = kind ? std::abs(x - 16) + std::abs(y - 16) : std::abs(x - 16) * 6;
    return uint16_t(uint16_t(std::max(0, 200 - d * 8) >> 4) << 12 | 0x0CDE);
}

// A 32 x 32 texture with alpha, filled directly.
zCTexture* MakeTexture(zCRnd_D3D* rnd, int kind) {
    auto* tex = static_cast<zCTex_D3D*>(rnd->CreateTexture());
    zCTextureInfo info;
    info.texFormat = zRND_TEX_FORMAT_ARGB_4444;
    info.sizeX = info.sizeY = 32;
    info.numMipMap = 1;
    tex->Lock(zTEX_LOCK_WRITE);
    tex->SetTextureInfo(info);
    void* buf = nullptr;
    int pitch = 0;
    if (!tex->GetTextureBuffer(0, buf, pitch)) return nullptr;
    // Rows are stepped by the returned pitch in bytes, not by 32 texels, because a locked row may
    // be longer than the texels it holds.
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(buf) + y * pitch)[x] = Texel(x, y, kind);
    tex->Unlock();
    return tex;
}

// Takes its texels from the same Texel function as the engine's textures, so a change of pattern
// reaches both sides. They are widened to 32 bits for the upload, and the storage format brings
// them back to four bits a channel.
unsigned MakePlainTexture(int kind) {
    std::vector<uint32_t> texels(32 * 32);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
            texels[size_t(y * 32 + x)] = korvad_bench::WidenArgb4444(Texel(x, y, kind));
    return d3d7::PlainGLCreateTextureStored(texels.data(), 32, 32, d3d7::kPlainGL4444);
}

// The triangles RenderParticles draws for the effect's state, computed the same way.
void ReferenceTriangles(Scene& s, zCOLOR color) {
    const zCOutdoorRainFX& fx = *s.fx;
    const zVEC3 c = s.camVob->GetPositionWorld(), a = s.camVob->GetAtVectorWorld();
    // Depth along the view direction of a plane 15 units in front of the camera. With the camera
    // at the origin looking along z, a point at z = 15 is skipped and one at z = 16 is kept.
    const float cull = a * c + 15;
    // st reaches 230 units back against the fall and gives the streak its length; o is the whole
    // way a drop falls, also pointing backwards, from the landing point to the start.
    const zVEC3 st = fx.fallDir * -230.0f, o = fx.fallDir * (-fx.fallSpeed * fx.fallTime);
    zCOLOR dc = color;
    dc.alpha = 255;
    for (int i = 0; i < fx.numDrops; i++) {
        const auto& d = fx.drops[i];
        if (d.state > 1) continue;
        // State runs down towards the landing point: at 1 the drop is at the start of its fall, at
        // 0.25 a quarter of the way is left, at 0 it is at pos. States above 1 lie before the
        // start and were skipped.
        const zVEC3 p = d.pos + o * d.state;
        if (a * p - cull <= 0) continue;
        // The cross product is at right angles to both the line of sight and the fall, so the
        // streak turns its broad side to the camera. After scaling, its base is 16 units wide.
        zVEC3 side = (p - c) ^ o;
        side.Normalize();
        side *= 8.0f;
        s.drops.push_back(Vertex{p - side, dc, 0, 1});
        s.drops.push_back(Vertex{p + st, dc, 0.5f, 0});
        s.drops.push_back(Vertex{p + side, dc, 1, 1});
    }
    for (int i = 0; i < fx.numSplashes; i++) {
        const auto& sp = fx.splashes[i];
        // Lifts the splash along its normal, one unit for the unit normals set up here, so that it
        // does not lie in the surface itself.
        const zVEC3 q = sp.pos + sp.normal;
        if (a * q - cull <= 0) continue;
        // A splash grows as its state falls: state 0.2 gives h = 20, a square of 40 by 40 units.
        // The two edge vectors span the plane across the normal; the upright normals of the set-up
        // keep the product with the x axis from vanishing.
        const float h = (1 - sp.state) * 25;
        const zVEC3 t1 = (sp.normal ^ zVEC3(1, 0, 0)) * h, t2 = t1 ^ sp.normal;
        zCOLOR col = color;
        // Fades the splash while it grows: state 1 gives 255, state 0.2 gives 95, state 0 gives
        // 55, so for states from 0 to 1 the sum fits the byte.
        col.alpha = std::uint8_t(std::lround(sp.state * 200) + 55);
        const zVEC3 p00 = q - t1 - t2, p10 = q + t1 - t2, p11 = q + t1 + t2, p01 = q - t1 + t2;
        // Two triangles that share the diagonal from p00 to p11, six vertices a splash.
        for (const Vertex& v : {Vertex{p00, col, 0, 0}, Vertex{p10, col, 1, 0}, Vertex{p11, col, 1, 1},
                                Vertex{p00, col, 0, 0}, Vertex{p11, col, 1, 1}, Vertex{p01, col, 0, 1}})
            s.splashes.push_back(v);
    }
}

// Builds the scene on the first call and hands the same one to both benchmarks and main. A set-up
// that stops early leaves ok false, so later calls return null without trying again.
Scene* GetScene() {
    static Scene* scene = nullptr;
    if (scene) return scene->ok ? scene : nullptr;
    scene = new Scene;
    Scene& s = *scene;
    zFILE::SetRootDirectory(zSTRING(std::filesystem::temp_directory_path().string()));
    zoptions = new zCOption();
    zerr.SetFilterLevel(-1);
    s.rnd = new zCRnd_D3D();
    zrenderer = s.rnd;
    s.rnd->Vid_SetScreenMode(zRND_SCRMODE_WINDOWED);
    // The qualified name calls zCRenderer's own Vid_SetMode and bypasses virtual dispatch. The
    // link's size is read from the renderer afterwards, once the mode is set.
    if (!s.rnd->zCRenderer::Vid_SetMode(kWidth, kHeight, 32, nullptr)) {
        std::printf("rain: no display mode\n");
        return nullptr;
    }
    s.link.w = s.rnd->screenWidth;
    s.link.h = s.rnd->screenHeight;
    zCCameraLink::S_SetActive(&s.link);
    zrenderMan.InitRenderManager();
    s.camVob = new zCVob;
    s.cam = std::make_unique<zCCamera>();
    s.cam->connectedVob = s.camVob;
    // No zCViewBase exists here: the pointer is a mere handle, and nothing may read or write a
    // view through it.
    s.cam->SetRenderTarget(reinterpret_cast<zCViewBase*>(&s.target));
    s.cam->SetFOV(90);
    s.cam->SetFarClipZ(20000);

    // Full rain: every drop falling and every splash alive, all in front of the camera.
    s.fx = std::make_unique<zCOutdoorRainFX>();
    zCOutdoorRainFX& fx = *s.fx;
    fx.dropTexture = MakeTexture(s.rnd, 0);
    fx.splashTexture = MakeTexture(s.rnd, 1);
    if (!fx.dropTexture || !fx.splashTexture) {
        std::printf("rain: no textures\n");
        return nullptr;
    }
    fx.SetEffectWeight(1, 0);
    // A fixed seed gives the same drops and splashes on every run, which keeps the triangle counts
    // comparable.
    zSRand(9);
    auto r = [] { return float(zRand()) / 32767.0f; };
    for (int i = 0; i < zCOutdoorRainFX::zMAX_DROPS; i++) {
        fx.drops[i].state = 0.05f + 0.95f * r();
        // These are landing points, far below the camera; the place where a drop is drawn lies
        // further up its path, depending on its state.
        fx.drops[i].pos = zVEC3((r() - 0.5f) * 3000, -1500 - r() * 400, 300 + r() * 2500);
        fx.drops[i].normal = zVEC3(0, 1, 0);
    }
    fx.freeDrops.EmptyList();
    for (int i = 0; i < zCOutdoorRainFX::zMAX_SPLASHES; i++) {
        fx.splashes[i].state = 0.05f + 0.95f * r();
        fx.splashes[i].pos = zVEC3((r() - 0.5f) * 2000, -200 + r() * 100, 200 + r() * 1500);
        fx.splashes[i].normal = zVEC3(0, 1, 0);
    }
    fx.numSplashes = zCOutdoorRainFX::zMAX_SPLASHES;
    // Must follow the filling of drops and splashes, as it reads their states once. The frames
    // only render and do not advance the effect, so the triangles stay valid. The colour has to
    // match the one RainFrame passes.
    ReferenceTriangles(s, zCOLOR(200, 200, 200, 255));
    s.cam->Activate();
    // Taken after Activate, so that the reference gets the matrices of the camera as it is set up
    // for drawing.
    s.matrices = std::make_unique<korvad_bench::PlainCamera>(*s.cam);
    s.glDrop = MakePlainTexture(0);
    s.glSplash = MakePlainTexture(1);
    // With either list empty the reference would draw less than the comparison claims, so the
    // scene does not count as usable.
    s.ok = !s.drops.empty() && !s.splashes.empty();
    return scene;
}

void BeginFrame(Scene& s) {
    zCOLOR grey(90, 90, 100, 255);
    s.rnd->BeginFrame();
    s.rnd->Vid_Clear(grey, 3);
    s.rnd->SetPolySortMode(zRND_SORT_ZBUFFER);
    s.cam->Activate();
    // The effect's positions are already in world space, so the world matrix must be the identity.
    s.cam->SetTransform(zCAM_TRAFO_WORLD, zMAT4::s_identity);
}

void EndFrame(Scene& s) {
    s.rnd->EndFrame();
    s.rnd->Vid_Blit(1);
    // Waits until the drawing is complete; otherwise queued work of one side could run on into the
    // time of the other.
    d3d7::PlainGLFinish();
}

void RainFrame(Scene& s) {
    BeginFrame(s);
    zTRenderContext ctx;
    ctx.clipFlags = -1;
    ctx.cam = s.cam.get();
    s.fx->RenderParticles(ctx, zCOLOR(200, 200, 200, 255));
    EndFrame(s);
}

void ReferenceFrame(Scene& s) {
    d3d7::PlainGLDraw draws[2];
    draws[0].vertices = s.drops.data();
    draws[0].count = int(s.drops.size());
    draws[0].texture = s.glDrop;
    draws[1].vertices = s.splashes.data();
    draws[1].count = int(s.splashes.size());
    draws[1].texture = s.glSplash;
    for (d3d7::PlainGLDraw& d : draws) {
        d.blend = d3d7::kPlainGLAlphaBlend;
        // The blended triangles are tested against the depth buffer but leave no depth behind, so
        // a nearer streak does not cut out one drawn after it.
        d.depthWrite = false;
    }
    // The clear colour equals BeginFrame's grey: 0x5A is 90 and 0x64 is 100.
    d3d7::PlainGLDrawFrame(s.matrices->View(0xFF5A5A64u), draws, 2);
    d3d7::PlainGLFinish();
}

void BM_RainEffect(benchmark::State& state) {
    Scene* s = GetScene();
    if (!s) return state.SkipWithError("no scene");
    for (int i = 0; i < 3; i++)
        RainFrame(*s);
    for (auto _ : state)
        RainFrame(*s);
}
BENCHMARK(BM_RainEffect)->Unit(benchmark::kMillisecond);

void BM_PlainGL(benchmark::State& state) {
    Scene* s = GetScene();
    if (!s) return state.SkipWithError("no scene");
    for (int i = 0; i < 3; i++)
        ReferenceFrame(*s);
    for (auto _ : state)
        ReferenceFrame(*s);
}
BENCHMARK(BM_PlainGL)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Scene* s = GetScene();
    if (!s) {
        std::printf("rain: no scene\n");
        return 1;
    }
    // Three vertices make a triangle, and a splash has two: 1024 splashes with none culled count
    // as 2048.
    std::printf("rain: %zu drop and %zu splash triangles per frame\n", s->drops.size() / 3,
                s->splashes.size() / 3);
    for (int i = 0; i < 3; i++)
        RainFrame(*s), ReferenceFrame(*s);
    // The rain is passed first and the reference second. Each callback times a whole round, so the
    // cost of reading the clock is spread over 40 frames.
    korvad_bench::PrintMedianRatio(
        "full rain (RenderParticles) vs the same triangles by a plain OpenGL loop", kRounds,
        [&] {
            return korvad_bench::TimeProcess([&] {
                for (int i = 0; i < kFramesPerRound; i++)
                    RainFrame(*s);
            });
        },
        [&] {
            return korvad_bench::TimeProcess([&] {
                for (int i = 0; i < kFramesPerRound; i++)
                    ReferenceFrame(*s);
            });
        });
    std::printf("rain frames: %.1f fps wall (median of %d rounds)\n",
                korvad_bench::MedianWallFps(kRounds, kFramesPerRound, [&] { RainFrame(*s); }), kRounds);
    benchmark::Shutdown();
    return 0;
}

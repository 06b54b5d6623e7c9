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

#define KORVAD_SCENE_WIDTH 800
#define KORVAD_SCENE_HEIGHT 600
#include "bench/support/side_by_side.h"
#include "bench/support/triangle_scene.h"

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

// The camera over the lifted screen triangles.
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

    if (!LiftTriangles(s, cam, true, w.verts, w.polys, w.leaves)) return nullptr;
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

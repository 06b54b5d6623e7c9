// Frames of the world's render pass (zCWorld::Render: the spatial tree walked front to back,
// polygons lit, queued and batched by the render manager) over the demo level and three larger
// levels made of its pieces (8,432, 33,728 and 75,888 triangles; bench/support/demo_level.h),
// each material with a 64 x 64 texture in RGB 565, at 800 x 600. The camera stands at a corner
// of the level, above it, looking across it with the far plane behind its far side, so that the
// whole level is in view. Two cases per level: clip:0, the renderer transform path where the
// device projects (the default), and clip:1 (ZTOGGLE TNL off), where the engine clips and
// projects every polygon itself; the switch is put back after every case. The camera carries no
// light, as the game has it on an outdoor level (its camera light range, "cameraLightRange", is 0
// unless set); --camera-light=<range> gives it one (the engine's own start value is 7000), which
// relights every polygon every frame.
//
// The reference is the fastest plain OpenGL loop drawing the triangles the engine frame drew
// (the polygons it queued, with their vertex colours and the same 565 texels, stored as the
// device stores them) in world space with the same camera matrices, a depth buffer and the same
// clear: one list per texture in a vertex buffer object uploaded once, one draw each, its state
// set once (again only after the engine drew). Every frame is cleared (colour and depth), drawn,
// presented and finished (glFinish).
//
// After the Google Benchmark cases the program prints for every case the speed of the engine
// over the plain loop (the plain loop's processor time over the engine's for the same number of
// frames: 1 = as fast) as the median of interleaved rounds with their range and both sides'
// processor time a frame, and the engine's frames per second in wall time (not when
// --benchmark_filter picks cases; only they with --ratios, or those of one level with
// --ratios=<size>). --frames=<size>,<clip>,<n> draws n frames of one case alone (clip 2 the plain
// loop) and prints their processor time with the main thread's share; --calls=<size>,<clip> lists
// the draws one engine frame gives OpenGL with their state and counts its device calls. With
// --dump=<directory> it writes one frame of every case as a PPM picture there instead (for
// comparing the pixels of two builds).
#include <benchmark/benchmark.h>

#define KORVAD_SCENE_WIDTH 800
#define KORVAD_SCENE_HEIGHT 600
#include "bench/support/demo_level.h"
#include "bench/support/plain_camera.h"
#include "bench/support/screen_link.h"
#include "bench/support/side_by_side.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/d3d/zRndD3D.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/mesh/render/zRenderLightContainer.h"
#include "engine/mesh/render/zRenderManager.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/zVob.h"
#include "platform/d3d7/d3d7_bench.h"
#include "platform/d3d7/d3d7_record.h"

#include <map>

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kTexSize = 64;
constexpr int kSizes[] = {0, 2, 4, 6};
constexpr int kWarmFrames = 3;

// The renderer with its windowed mode set to any size (the offscreen display lists one mode).
class Renderer : public zCRnd_D3D {
public:
    using zCRnd_D3D::XD3D_SetMode;
};

// Cameras follow their vobs, as the program's link has them do; the view is the whole screen.
class CameraLink : public ScreenViewLink {
public:
    zMAT4 GetVobTrafoObjToWorld(const zCVob* vob) override { return vob->GetTrafoObjToWorld(); }
};

struct Device {
    Renderer* rnd = nullptr;
    CameraLink link;
    bool ok = false;
};

Device& TheDevice() {
    static Device d;
    static bool tried = false;
    if (tried) return d;
    tried = true;
    zoptions = new zCOption();
    zerr.SetFilterLevel(-1);
    d.rnd = new Renderer();
    zrenderer = d.rnd;
    d.rnd->Vid_SetScreenMode(zRND_SCRMODE_WINDOWED);
    if (!d.rnd->zCRenderer::Vid_SetMode(kWidth, kHeight, 32, nullptr)) return d;
    if (d.rnd->screenWidth != kWidth || d.rnd->screenHeight != kHeight)
        d.rnd->XD3D_SetMode(kWidth, kHeight, 32);
    d.link.w = d.rnd->screenWidth;
    d.link.h = d.rnd->screenHeight;
    zCCameraLink::S_SetActive(&d.link);
    zrenderMan.InitRenderManager();
    d.ok = true;
    return d;
}

// A texel of material m's pattern, tinted by its colour.
uint32_t Texel(int x, int y, int m, zCOLOR tint) {
    const int checker = ((x >> 3) ^ (y >> 3) ^ m) & 1;
    const int shade = 160 + checker * 60 + ((x * 7 + y * 3 + m * 11) & 31);
    auto ch = [&](int c) { return uint32_t(std::min(255, c * shade / 255 + 40)); };
    return 0xFF000000u | ch(tint.red) << 16 | ch(tint.green) << 8 | ch(tint.blue);
}

// One level with its textures, camera and the plain loop's copy of the visible triangles.
struct Level {
    explicit Level(int size) : level(size) {}
    ~Level() {
        if (camVob) {
            level.world.RemoveVob(camVob);
            camVob->Release();
        }
        for (zCTexture* t : textures)
            t->Release();
        for (unsigned t : glTextures)
            d3d7::PlainGLDeleteTexture(t);
    }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    korvad_bench::DemoLevel level;
    std::vector<zCTexture*> textures;
    std::vector<unsigned> glTextures;
    std::vector<zCMaterial*> materials;
    int camObject = 0; // stands in for the view: only its address is used
    std::unique_ptr<zCCamera> cam;
    zCVob* camVob = nullptr;
    std::vector<std::vector<d3d7::PlainGLVertex>> visible; // per material
    std::unique_ptr<korvad_bench::PlainCamera> matrices;
    d3d7::PlainGLLoop plain;
    int visibleTriangles = 0;
    bool ok = false;
};

Level* g_level = nullptr;
int g_levelSize = -1;

bool MakeTextures(Device& d, Level& l) {
    l.materials = l.level.Materials();
    std::vector<uint32_t> texels(size_t(kTexSize * kTexSize));
    std::vector<uint16_t> packed(texels.size());
    for (size_t m = 0; m < l.materials.size(); ++m) {
        zCMaterial* mat = l.materials[m];
        const zCOLOR tint = mat->color;
        for (int y = 0; y < kTexSize; y++)
            for (int x = 0; x < kTexSize; x++)
                texels[size_t(y * kTexSize + x)] = Texel(x, y, int(m), tint);
        auto* tex = static_cast<zCTex_D3D*>(d.rnd->CreateTexture());
        zCTextureInfo info;
        info.texFormat = zRND_TEX_FORMAT_RGB_565;
        info.sizeX = info.sizeY = kTexSize;
        info.numMipMap = 1;
        tex->Lock(zTEX_LOCK_WRITE);
        tex->SetTextureInfo(info);
        void* buf = nullptr;
        int pitch = 0;
        if (!tex->GetTextureBuffer(0, buf, pitch)) return false;
        for (int y = 0; y < kTexSize; y++)
            for (int x = 0; x < kTexSize; x++) {
                const uint32_t t = texels[size_t(y * kTexSize + x)];
                const uint16_t p = uint16_t(((t >> 19) & 31) << 11 | ((t >> 10) & 63) << 5 | ((t >> 3) & 31));
                reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(buf) + y * pitch)[x] = p;
                packed[size_t(y * kTexSize + x)] = p;
            }
        tex->Unlock();
        mat->SetTexture(tex);
        mat->color = zCOLOR(255, 255, 255, 255);
        l.textures.push_back(tex);
        l.glTextures.push_back(d3d7::PlainGLCreateTexture565(packed.data(), kTexSize, kTexSize));
    }
    return true;
}

void EngineFrame(Device& d, Level& l) {
    zCOLOR black(0, 0, 0, 255);
    d.rnd->BeginFrame();
    d.rnd->Vid_Clear(black, 0);
    l.level.world.Render(*l.cam);
    d.rnd->EndFrame();
    d.rnd->Vid_Blit(1);
    d3d7::PlainGLFinish();
}

// The polygons the last engine frame queued, as world triangles per material.
void GatherVisible(Level& l) {
    l.visible.assign(l.materials.size(), {});
    l.visibleTriangles = 0;
    zCMesh* mesh = l.level.world.GetBspTree().GetMesh();
    const zVEC3 eye = l.camVob->GetPositionWorld();
    for (int i = 0; mesh && i < mesh->numPoly; ++i) {
        zCPolygon* p = mesh->SharePoly(i);
        if (p->lastTimeDrawn != bspFrameCtr || p->flags.portalType != 0) continue;
        if (p->polyPlane.normal * eye <= p->polyPlane.distance) continue;
        const auto at = std::find(l.materials.begin(), l.materials.end(), p->GetMaterial());
        if (at == l.materials.end()) continue;
        std::vector<d3d7::PlainGLVertex>& out = l.visible[size_t(at - l.materials.begin())];
        for (int t = 1; t + 1 < p->polyNumVert; ++t)
            for (int c : {0, t, t + 1}) {
                const zVEC3& q = p->vertex[c]->position;
                const zCVertFeature* f = p->feature[c];
                out.push_back({q.x, q.y, q.z, f->lightDyn.GetDWord() | 0xFF000000u, f->texu, f->texv});
            }
        l.visibleTriangles += p->polyNumVert - 2;
    }
}

// The plain loop with the visible triangles uploaded, one list per texture.
bool MakePlainLoop(Level& l) {
    std::vector<d3d7::PlainGLDraw> draws;
    for (size_t m = 0; m < l.visible.size(); ++m) {
        d3d7::PlainGLDraw draw;
        draw.vertices = l.visible[m].data();
        draw.count = int(l.visible[m].size());
        draw.texture = l.glTextures[m];
        draws.push_back(draw);
    }
    return l.plain.Make(l.matrices->View(0xFF000000u), draws.data(), int(draws.size()));
}

void PlainFrame(Level& l, bool present = true) {
    l.plain.DrawFrame(present);
}

template <class Frame> double ProcessSecondsOf(int frames, Frame&& frame) {
    for (int i = 0; i < kWarmFrames; i++)
        frame();
    return korvad_bench::TimeProcess([&] {
        for (int i = 0; i < frames; i++)
            frame();
    });
}

// n frames of a case after its warm frames (the function a profiler may count alone).
[[gnu::noinline]] void ProfiledFrames(Level& l, int clip, int n) {
    for (int f = 0; f < n; ++f)
        clip == 2 ? PlainFrame(l) : EngineFrame(TheDevice(), l);
}

// The level of the given size, built on first use (one at a time).
Level* GetLevel(int size) {
    if (g_levelSize == size) return g_level && g_level->ok ? g_level : nullptr;
    Device& d = TheDevice();
    if (!d.ok) return nullptr;
    delete g_level;
    g_level = nullptr;
    g_levelSize = size;
    auto* l = new Level(size);
    g_level = l;
    if (!l->level.ok || !MakeTextures(d, *l)) return nullptr;
    l->cam = std::make_unique<zCCamera>();
    zCCamera& cam = *l->cam;
    l->camVob = new zCVob;
    const float half = l->level.extent * 0.5f;
    const zVEC3 eye(-half - 300, 900 + l->level.extent * 0.08f, -half - 300);
    l->camVob->SetPositionWorld(eye);
    l->level.world.AddVob(l->camVob);
    l->camVob->SetHeadingWorld(zVEC3(0, 0, 0));
    cam.connectedVob = l->camVob;
    cam.SetRenderTarget(reinterpret_cast<zCViewBase*>(&l->camObject));
    cam.SetFOV(90);
    cam.SetFarClipZ(l->level.extent * 1.6f + 1000);
    if (cam.vpWidth <= 0 || cam.vpHeight <= 0) return nullptr;

    // One engine frame on the default path gives the visible set and the camera's matrices.
    const int tnl = zCRenderManager::s_useRendererTNL;
    zCRenderManager::s_useRendererTNL = 1;
    EngineFrame(d, *l);
    zCRenderManager::s_useRendererTNL = tnl;
    GatherVisible(*l);
    l->matrices = std::make_unique<korvad_bench::PlainCamera>(cam);
    if (!MakePlainLoop(*l)) return nullptr;
    l->ok = true;
    return l;
}

void RunCase(benchmark::State& state, int size, int clip, bool plain) {
    Level* l = GetLevel(size);
    if (!l) {
        state.SkipWithError("no level or no device");
        return;
    }
    Device& d = TheDevice();
    const int tnl = zCRenderManager::s_useRendererTNL;
    zCRenderManager::s_useRendererTNL = clip ? 0 : 1;
    for (int i = 0; i < kWarmFrames; i++)
        plain ? PlainFrame(*l) : EngineFrame(d, *l);
    for (auto _ : state)
        plain ? PlainFrame(*l) : EngineFrame(d, *l);
    zCRenderManager::s_useRendererTNL = tnl;
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["triangles"] = l->visibleTriangles;
}

void RegisterCases() {
    for (int size : kSizes) {
        const std::string level = "level" + std::to_string(size);
        benchmark::RegisterBenchmark(("PlainGL/" + level).c_str(),
                                     [size](benchmark::State& s) { RunCase(s, size, 0, true); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        for (int clip : {0, 1})
            benchmark::RegisterBenchmark(("TreeRender/" + level + "/clip:" + std::to_string(clip)).c_str(),
                                         [size, clip](benchmark::State& s) { RunCase(s, size, clip, false); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
}

// Each case beside the plain loop: per round kRatioFrames finished frames of the loop, then of
// the case, each after its warm frames.
void PrintRatios(int only = -1) {
    constexpr int kRatioFrames = 50, kRounds = 5;
    Device& d = TheDevice();
    for (int size : kSizes) {
        if (only >= 0 && size != only) continue;
        Level* l = GetLevel(size);
        if (!l) {
            std::printf("level %d: no level or no device\n", size);
            continue;
        }
        std::printf("level %d: %d triangles, %d drawn at %dx%d\n", size, l->level.numPolys,
                    l->visibleTriangles, d.rnd->screenWidth, d.rnd->screenHeight);
        for (int clip : {0, 1}) {
            std::vector<double> ratio, fps, plainMs, engineMs;
            const int tnl = zCRenderManager::s_useRendererTNL;
            for (int r = 0; r < kRounds; r++) {
                const double base = ProcessSecondsOf(kRatioFrames, [l] { PlainFrame(*l); });
                zCRenderManager::s_useRendererTNL = clip ? 0 : 1;
                const auto w0 = std::chrono::steady_clock::now();
                const double ours = ProcessSecondsOf(kRatioFrames, [&d, l] { EngineFrame(d, *l); });
                const double wall =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
                zCRenderManager::s_useRendererTNL = tnl;
                ratio.push_back(base / ours);
                plainMs.push_back(base * 1000 / kRatioFrames);
                engineMs.push_back(ours * 1000 / kRatioFrames);
                fps.push_back((kRatioFrames + kWarmFrames) / wall);
            }
            std::printf(
                "  TreeRender/level%d/clip:%d / PlainGL speed: %.3f (range %.3f-%.3f), processor time, "
                "median of %d interleaved rounds (%.1f ms against %.1f ms a frame); %.1f fps wall (range "
                "%.1f-%.1f)\n",
                size, clip, korvad_bench::Median(ratio), *std::min_element(ratio.begin(), ratio.end()),
                *std::max_element(ratio.begin(), ratio.end()), kRounds, korvad_bench::Median(engineMs),
                korvad_bench::Median(plainMs), korvad_bench::Median(fps),
                *std::min_element(fps.begin(), fps.end()), *std::max_element(fps.begin(), fps.end()));
            std::fflush(stdout);
        }
    }
}

bool WritePicture(const std::string& name) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (!d3d7::PlainGLReadFrame(px, w, h)) return false;
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    for (uint32_t p : px) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                      static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, f);
    }
    return std::fclose(f) == 0;
}

// One unpresented frame of every case as <dir>/level<size>_clip<c>.ppm, and the plain loop's as
// <dir>/level<size>_plain.ppm.
int Dump(const std::string& dir) {
    Device& d = TheDevice();
    int written = 0;
    for (int size : kSizes) {
        Level* l = GetLevel(size);
        if (!l) continue;
        const std::string stem = dir + "/level" + std::to_string(size);
        for (int clip : {0, 1}) {
            const int tnl = zCRenderManager::s_useRendererTNL;
            zCRenderManager::s_useRendererTNL = clip ? 0 : 1;
            for (int i = 0; i < kWarmFrames; i++)
                EngineFrame(d, *l);
            zCOLOR black(0, 0, 0, 255);
            d.rnd->BeginFrame();
            d.rnd->Vid_Clear(black, 0);
            l->level.world.Render(*l->cam);
            d.rnd->EndFrame();
            zCRenderManager::s_useRendererTNL = tnl;
            written += WritePicture(stem + "_clip" + std::to_string(clip) + ".ppm") ? 1 : 0;
            d.rnd->Vid_Blit(1);
        }
        PlainFrame(*l, false);
        written += WritePicture(stem + "_plain.ppm") ? 1 : 0;
    }
    std::printf("%d frames written to %s\n", written, dir.c_str());
    return written > 0 ? 0 : 1;
}

// One engine frame of the level at the given clip setting as OpenGL gets it: its draws with
// their triangles and state, then its device calls counted by their name and the first word after
// it (the draws, the states set, the locks), for comparing two builds' frames or the plain loop's.
int ListCalls(int size, int clip) {
    Level* l = GetLevel(size);
    if (!l) return 1;
    zCRenderManager::s_useRendererTNL = clip ? 0 : 1;
    EngineFrame(TheDevice(), *l);
    d3d7::ClearRecords();
    d3d7::SetRecording(true);
    EngineFrame(TheDevice(), *l);
    d3d7::SetRecording(false);
    d3d7::PlainGLCaptureStart();
    EngineFrame(TheDevice(), *l);
    for (const d3d7::PlainGLClipDraw& d : d3d7::PlainGLCaptureStop())
        std::printf("draw: %s tris=%zu tex=%u blend=%d z=%d/%d func=%x clamp=%d alpha=%d cull=%d fog=%d\n",
                    d.screen ? "screen" : "world", d.vertices.size() / 3, d.texture, d.blend, d.depthTest,
                    d.depthWrite, d.depthFunc, d.depthClamp, d.alphaTest, d.cull, d.fog);
    std::map<std::string, int> counts;
    for (const std::string& r : d3d7::Records()) {
        const size_t first = r.find(' ');
        const size_t second = first == std::string::npos ? first : r.find(' ', first + 1);
        counts[r.substr(0, second)]++;
    }
    for (const auto& [call, n] : counts)
        std::printf("%6d %s\n", n, call.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    playerLightInt = 0;
    for (int i = 1; i < argc; ++i)
        std::sscanf(argv[i], "--camera-light=%d", &playerLightInt);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--dump=", 7) == 0) return Dump(argv[i] + 7);
    bool filtered = false;
    for (int i = 1; i < argc; ++i) {
        int size = 0, clip = 0, frames = 0;
        if (std::sscanf(argv[i], "--calls=%d,%d", &size, &clip) == 2) return ListCalls(size, clip);
        if (std::sscanf(argv[i], "--frames=%d,%d,%d", &size, &clip, &frames) == 3) {
            // frames of one case and nothing else, for a profiler or an instruction count
            Level* l = GetLevel(size);
            if (!l) return 1;
            zCRenderManager::s_useRendererTNL = clip ? 0 : 1;
            for (int f = 0; f < kWarmFrames; ++f)
                clip == 2 ? PlainFrame(*l) : EngineFrame(TheDevice(), *l);
            double mainSeconds = 0;
            const double seconds = korvad_bench::TimeProcess(
                [&] { mainSeconds = korvad_bench::TimeThread([&] { ProfiledFrames(*l, clip, frames); }); });
            std::printf(
                "level %d clip %d: %.2f ms processor time per frame, %.2f ms of it on the main thread\n",
                size, clip, seconds * 1000 / frames, mainSeconds * 1000 / frames);
            delete g_level;
            return 0;
        }
        if (std::strcmp(argv[i], "--ratios") == 0 || std::sscanf(argv[i], "--ratios=%d", &size) == 1) {
            PrintRatios(std::strcmp(argv[i], "--ratios") == 0 ? -1 : size);
            delete g_level;
            return 0;
        }
        filtered = filtered || std::strncmp(argv[i], "--benchmark_filter=", 19) == 0;
    }
    RegisterCases();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!filtered) PrintRatios(); // a chosen case runs alone
    delete g_level;
    return 0;
}

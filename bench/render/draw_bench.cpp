// Frames of 50,000 textured screen triangles covering 640 x 480 pixels, in the display mode
// nearest to 640 x 480 (headless, the offscreen display's only mode, 1024 x 768):
// - Engine_VertexBuffers: the renderer's vertex-buffer draw (four pre-filled buffers of screen
//   vertices with one texture), which batched polygons end in;
// - Engine_DrawPoly: every triangle through DrawPoly, one polygon at a time with its material;
// - Engine_Batching: the triangles as world polygons in front of a camera, drawn the way the
//   spatial tree does: leaves tested against the frustum, back faces rejected, polygons queued
//   on their material and the render manager's Flush batching them into dynamic vertex buffers
//   at the end of the frame. With clip:1 every polygon is also clipped to the planes its leaf
//   crosses and its corners get this frame's camera-space and screen values (the work of the
//   path where the engine projects itself); clip:0 is the renderer transform path, where the
//   device does that;
// - PlainGL: the same triangles drawn by a plain OpenGL loop at its fastest, the baseline: they
//   lie in a vertex buffer object uploaded once, the loop's state is set once (again only after
//   the device drew), and a frame is the clear, one draw and the present (the engine texture's
//   texels stored as the device stores them).
// Each frame is cleared, drawn, presented and finished (glFinish: the rasteriser has drawn it);
// every case first draws a few untimed frames, so none starts with a warmer allocator or driver
// than another, and the plain loop switches off whatever the engine's device left enabled.
// Before the timing each case draws one frame without presenting it, checks that it is not the
// clear colour and prints how many of its pixels differ from the plain loop's (the engine is given
// the triangles in Direct3D's pixel convention: none should). The program prints each engine case
// as a ratio to the plain loop (frame rate of the case / frame rate of the loop, processor time of
// the whole process, with the range, and wall time), its processor time per frame and its frame
// rate in wall time; medians of seven interleaved rounds (only paired figures: a case timed
// alone would meet a warmer or colder machine than its reference). With --replay it prints
// instead the batching case's own frame replayed by a plain loop beside the plain loop, and how
// far their pictures are from the engine's (PrintReplayRatios).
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
#include <string>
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

namespace {

size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); i++)
        n += a[i] != b[i] ? 1 : 0;
    return n;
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

struct World {
    ScreenViewLink link;
    int camObject = 0; // stands in for the camera vob and the view: only their addresses are used
    std::unique_ptr<zCCamera> cam;
    std::unique_ptr<zCVertex[]> verts;
    std::unique_ptr<zCPolygon[]> polys;
    std::vector<Leaf> leaves;
    int frame = 0;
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
    cam.connectedVob = reinterpret_cast<zCVob*>(&w.camObject);
    cam.SetRenderTarget(reinterpret_cast<zCViewBase*>(&w.camObject));
    cam.SetFOV(90);
    if (cam.vpWidth <= 0 || cam.vpHeight <= 0) return nullptr;

    if (!LiftTriangles(s, cam, false, w.verts, w.polys, w.leaves)) return nullptr;
    w.ok = true;
    return g_world;
}

// The world's part of a frame as the spatial tree draws it: leaves outside the frustum are
// dropped, each polygon is handled once, back faces are rejected; with clip the polygon is
// clipped to the planes its leaf crosses and its corners get their camera-space and screen
// values (a polygon wholly beyond the far plane is dropped); then it is queued on its material.
// The render manager draws the queue at the end.
void RenderWorld(World& w, bool clip) {
    zCCamera& cam = *w.cam;
    cam.Activate();
    zCVertexTransform::ResetAll();
    zCPolygon::PrepareRendering();
    const int frame = ++w.frame;
    const zVEC3 eye = zCCamera::activeCamPos;
    for (const Leaf& leaf : w.leaves) {
        int mask = 63;
        if (cam.BBox3DInFrustum(leaf.box, mask) == zCAM_CLIP_OUTSIDE) continue;
        for (int i = leaf.first; i < leaf.first + leaf.count; i++) {
            zCPolygon& p = w.polys[size_t(i)];
            if (p.lastTimeDrawn == frame) continue;
            p.lastTimeDrawn = frame;
            if (p.polyPlane.normal * eye <= p.polyPlane.distance) continue;
            if (clip) {
                if (!p.ClipToFrustum(mask)) continue;
                bool beforeFar = false;
                for (int k = 0; k < p.numClipVert; k++) {
                    zCVertex& v = *p.clipVert[k];
                    zCVertexTransform* tr = zCVertexTransform::Of(v);
                    if (!tr) {
                        tr = zCVertexTransform::Create(v);
                        tr->vertCamSpace = cam.trafoWorldView * v.position;
                        tr->vertCamSpaceZInv = 1.0f / tr->vertCamSpace.z;
                        cam.Project(tr->vertCamSpace, tr->vertCamSpaceZInv, tr->vertScrX, tr->vertScrY);
                    }
                    if (tr->vertCamSpace.z < cam.farClipZ) beforeFar = true;
                }
                if (!beforeFar) continue;
            }
            zCMaterial* m = p.material;
            if (m->polyListTimeStamp != zrenderMan.frameCtr) {
                m->polyListTimeStamp = zrenderMan.frameCtr;
                zrenderMan.materialList.InsertEnd(m);
            }
            m->polyList.InsertEnd(&p);
        }
    }
    zrenderMan.Flush();
}

// The other cases draw without a camera and with their own vertex transforms.
void LeaveWorld(Scene& s) {
    zCCamera::activeCam = nullptr;
    zCFrustumSource::S_SetActive(nullptr);
    zCRnd_D3D::projectionSet = 0;
    SetScreenTransforms(s);
}

// Each engine case beside the plain loop: per round kRatioFrames finished frames of the loop,
// then of the case, each after its warm frames; the figure is the loop's processor time over the
// case's (1 = as fast as the plain loop), the median of kRounds rounds with their range.
void PrintRatios() {
    Scene* s = GetScene();
    World* w = s ? GetWorld(*s) : nullptr;
    if (!w) {
        std::printf("draw ratios: no device\n");
        return;
    }
    constexpr int kRatioFrames = 20, kRounds = 7;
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
    struct Case {
        const char* name;
        std::function<void()> draw; // the frame unpresented
        bool world;
        std::function<void()> frame;
    };
    Case cases[] = {
        {"Engine_VertexBuffers", [s] { DrawVertexBuffers(*s); }, false, {}},
        {"Engine_DrawPoly", [s] { DrawPolys(*s); }, false, {}},
        {"Engine_Batching/clip:1",
         [s, w] {
             BeginEngineFrame(*s);
             RenderWorld(*w, true);
         },
         true,
         {}},
        {"Engine_Batching/clip:0",
         [s, w] {
             BeginEngineFrame(*s);
             RenderWorld(*w, false);
         },
         true,
         {}},
    };
    std::vector<uint32_t> plainPixels, pixels;
    int pw = 0, ph = 0;
    if (!PlainGLDraws(*s) || !s->plain->DrawFrame(false) || !d3d7::PlainGLReadFrame(plainPixels, pw, ph)) {
        std::printf("draw ratios: the plain loop's frame is not drawn\n");
        return;
    }
    // every case has drawn the plain loop's picture and run before the rounds, so none starts colder
    for (Case& c : cases) {
        c.frame = [s, draw = c.draw] { EngineFrame(*s, draw); };
        c.draw();
        const bool drawn = EngineFrameDrawn(*s) && d3d7::PlainGLReadFrame(pixels, pw, ph);
        s->rnd->Vid_Blit(1);
        time(c.frame);
        if (c.world) LeaveWorld(*s);
        if (!drawn || pixels.size() != plainPixels.size()) {
            std::printf("draw ratios: %s's frame is not drawn\n", c.name);
            return;
        }
        std::printf("%s: %zu of %zu pixels differ from the plain loop's frame\n", c.name,
                    Differing(pixels, plainPixels), pixels.size());
    }
    std::printf("PlainGL: %d triangles in one draw from a vertex buffer object\n", kTriangles);
    const std::function<void()> plain = [s] { PlainGLFrame(*s); };
    for (const Case& c : cases) {
        std::vector<double> cpu, wall, fps;
        double caseCpu = 0;
        for (int r = 0; r < kRounds; r++) {
            const Times base = time(plain);
            const Times t = time(c.frame);
            if (c.world) LeaveWorld(*s);
            cpu.push_back(base.cpu / t.cpu);
            wall.push_back(base.wall / t.wall);
            if (t.wall > 0) fps.push_back(kRatioFrames / t.wall);
            caseCpu += t.cpu;
        }
        const korvad_bench::RoundRatios r = korvad_bench::Summarise(cpu);
        std::printf(
            "%s / PlainGL speed: %.3f (%.3f-%.3f) processor time, %.3f wall time, %.1f ms processor time "
            "per frame, %.1f fps wall (medians of %d interleaved rounds; load %s)\n",
            c.name, r.median, r.low, r.high, korvad_bench::Median(wall),
            caseCpu / (kRounds * kRatioFrames) * 1000, fps.empty() ? 0.0 : korvad_bench::Median(fps), kRounds,
            korvad_bench::LoadAverages().c_str());
    }
    std::fflush(stdout);
}

// What the device gives OpenGL against how it gives it: the batching case's frame (clip:0) as
// captured at the device (its triangles in clip space with their state) is drawn by a plain loop
// from buffer objects uploaded once. First how many pixels of the replay's frame and of the plain
// loop's differ from the engine's, then each beside the plain loop as PrintRatios has them, in
// the same rounds.
void PrintReplayRatios() {
    Scene* s = GetScene();
    World* w = s ? GetWorld(*s) : nullptr;
    if (!w) {
        std::printf("replay ratios: no device\n");
        return;
    }
    constexpr int kRatioFrames = 20, kRounds = 7;
    const std::function<void()> engine = [s, w] {
        auto draw = [s, w] {
            BeginEngineFrame(*s);
            RenderWorld(*w, false);
        };
        EngineFrame(*s, draw);
    };
    engine();
    d3d7::PlainGLCaptureStart();
    engine();
    std::vector<d3d7::PlainGLClipDraw> captured = d3d7::PlainGLCaptureStop();
    d3d7::PlainGLClipLoop replay;
    if (captured.empty() || !replay.Make(captured, 0xFF000000u, true)) {
        std::printf("replay ratios: no captured frame\n");
        return;
    }
    std::vector<uint32_t> enginePixels, pixels;
    int pw = 0, ph = 0;
    BeginEngineFrame(*s);
    RenderWorld(*w, false);
    const bool read = d3d7::PlainGLReadFrame(enginePixels, pw, ph);
    s->rnd->Vid_Blit(1);
    LeaveWorld(*s);
    if (!read || !replay.DrawFrame(false) || !d3d7::PlainGLReadFrame(pixels, pw, ph) ||
        pixels.size() != enginePixels.size()) {
        std::printf("replay ratios: a frame is not read\n");
        return;
    }
    std::printf("replay: %zu of %zu pixels differ from the engine's frame\n", Differing(pixels, enginePixels),
                pixels.size());
    if (s->plain->DrawFrame(false) && d3d7::PlainGLReadFrame(pixels, pw, ph) &&
        pixels.size() == enginePixels.size())
        std::printf("the plain loop: %zu pixels differ from the engine's frame\n",
                    Differing(pixels, enginePixels));
    auto time = [](const std::function<void()>& frame) {
        for (int i = 0; i < kWarmFrames; i++)
            frame();
        return korvad_bench::TimeProcess([&] {
            for (int i = 0; i < kRatioFrames; i++)
                frame();
        });
    };
    struct Case {
        const char* name;
        std::function<void()> frame;
        std::vector<double> ratios;
    };
    Case cases[] = {
        {"Replay of Engine_Batching/clip:0", [&replay] { replay.DrawFrame(); }, {}},
        {"Engine_Batching/clip:0", engine, {}},
    };
    const std::function<void()> plain = [s] { PlainGLFrame(*s); };
    for (int r = 0; r < kRounds; r++)
        for (Case& c : cases) {
            const double base = time(plain);
            c.ratios.push_back(base / time(c.frame));
            LeaveWorld(*s);
        }
    for (const Case& c : cases) {
        const korvad_bench::RoundRatios r = korvad_bench::Summarise(c.ratios);
        std::printf("%s / PlainGL speed: %.3f (%.3f-%.3f) processor time (medians of %d interleaved rounds; "
                    "load %s)\n",
                    c.name, r.median, r.low, r.high, kRounds, korvad_bench::LoadAverages().c_str());
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--replay") == 0) {
            PrintReplayRatios();
            return 0;
        }
    PrintRatios();
    return 0;
}

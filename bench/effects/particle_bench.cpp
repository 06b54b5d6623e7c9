// A full particle pool per frame: 50 looping effects whose particles fill the pool of 4096,
// each emitting, simulating and drawing its camera-facing quads through zCParticleFX::Render,
// against the reference: the same number of quads, computed once beforehand and drawn by a
// plain OpenGL loop with the same texture (its texels stored as the device stores the engine's),
// additive blending and depth test, through the same camera. Headless, 640 x 480 windowed; each frame is
// cleared, drawn, presented and finished (glFinish). Every side first draws untimed frames. Processor time of
// the whole process; the figure is the median of the per-round ratios of interleaved rounds, followed by
// the frame rate in wall time.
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
#include "engine/effects/zParticle.h"
#include "engine/render/d3d/zRndD3D.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/mesh/render/zRenderManager.h"
#include "engine/render/zTexture.h"
#include "engine/render/zVertexBuffer.h"
#include "engine/world/zVob.h"
#include "platform/d3d7/d3d7_bench.h"

namespace {

// Draws a steady cloud of particles through the engine and the same number of still quads through
// plain OpenGL, and compares their cost. GetScene builds the renderer, camera, texture and effects
// on first use, runs the effects until births and deaths balance, then copies the living particles
// into a fixed triangle list. ParticleFrame keeps simulating from the state the previous frame
// left, while ReferenceFrame redraws that list unchanged. Both step the shared ztimer by hand, so
// frame order and count affect the engine's state.
constexpr int kWidth = 640, kHeight = 480;
constexpr int kEffects = 50;
constexpr int kFramesPerRound = 40;
constexpr int kRounds = 7;

// The engine is given the addresses of link, target and the camera, so a Scene must stay where it
// was allocated. ok becomes true only at the very end of the set-up.
struct Scene {
    zCRnd_D3D* rnd = nullptr;
    ScreenViewLink link;
    int target = 0;
    zCVob* camVob = nullptr;
    std::unique_ptr<zCCamera> cam;
    zCParticleEmitter* preset = nullptr;
    std::vector<zCVob*> vobs;
    std::vector<zCParticleFX*> effects;
    std::vector<d3d7::PlainGLVertex> quads; // the reference's triangles
    unsigned glTexture = 0;
    std::unique_ptr<korvad_bench::PlainCamera> matrices;
    bool ok = false;
};

// A diamond-shaped spot in 4-bit ARGB: the colour nibbles are constant and alpha falls with the
// distance d from (16, 16). At d = 0 alpha is 255 >> 4 = 15, giving 0xFFA6; at d = 5 it is 185 >>
// 4 = 11, giving 0xBFA6; from d = 18 on it is 0.
uint16_t Texel(int x, int y) {
    const int d = std::abs(x - 16) + std::abs(y - 16);
    return uint16_t(uint16_t(std::max(0, 255 - d * 14) >> 4) << 12 | 0x0FA6);
}

zCTexture* MakeTexture(zCRnd_D3D* rnd) {
    auto* tex = static_cast<zCTex_D3D*>(rnd->CreateTexture());
    zCTextureInfo info;
    info.texFormat = zRND_TEX_FORMAT_ARGB_4444;
    info.sizeX = info.sizeY = 32;
    info.numMipMap = 1;
    tex->Lock(zTEX_LOCK_WRITE);
    // Size and format are set before the buffer is requested, since its layout depends on them.
    tex->SetTextureInfo(info);
    void* buf = nullptr;
    int pitch = 0;
    if (!tex->GetTextureBuffer(0, buf, pitch)) return nullptr;
    // pitch is in bytes and may exceed the 64 bytes of a row, so the row is found on a byte
    // pointer before the cast to 16-bit texels.
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(buf) + y * pitch)[x] = Texel(x, y);
    tex->Unlock();
    return tex;
}

// Uses the same Texel values, widened to 32 bits for the upload but stored with 4 bits per
// channel, so both sides sample equal texels.
unsigned MakePlainTexture() {
    std::vector<uint32_t> texels(32 * 32);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
            texels[size_t(y * 32 + x)] = korvad_bench::WidenArgb4444(Texel(x, y));
    return d3d7::PlainGLCreateTextureStored(texels.data(), 32, 32, d3d7::kPlainGL4444);
}

void BeginFrame(Scene& s) {
    zCOLOR grey(40, 40, 50, 255);
    s.rnd->BeginFrame();
    s.rnd->Vid_Clear(grey, 3);
    s.rnd->SetPolySortMode(zRND_SORT_ZBUFFER);
    s.cam->Activate();
}

void EndFrame(Scene& s) {
    s.rnd->EndFrame();
    s.rnd->Vid_Blit(1);
    // Waits until the driver has finished, so that a frame's work is not charged to the next one.
    d3d7::PlainGLFinish();
    // The sum is kept in floating point and the integer time derived from it, so fractions of a
    // millisecond would not be lost frame by frame.
    ztimer.totalTimeFloat += ztimer.frameTimeFloat;
    ztimer.totalTime = static_cast<std::uint32_t>(ztimer.totalTimeFloat);
}

void ParticleFrame(Scene& s) {
    BeginFrame(s);
    zTRenderContext ctx;
    ctx.clipFlags = -1;
    ctx.cam = s.cam.get();
    for (zCParticleFX* fx : s.effects) {
        // Each effect starts from the camera's own state, whatever the previous Render left
        // active.
        s.cam->Activate();
        fx->Render(ctx);
    }
    // Draws what the effects queued in the render manager; this has to happen before EndFrame
    // closes the frame.
    zrenderMan.Flush();
    EndFrame(s);
}

void ReferenceFrame(Scene& s) {
    d3d7::PlainGLDraw draw;
    draw.vertices = s.quads.data();
    draw.count = int(s.quads.size());
    draw.texture = s.glTexture;
    draw.blend = d3d7::kPlainGLAdd;
    // Blended quads overlap, and writing depth would let nearer ones hide those drawn after them.
    draw.depthWrite = false;
    // 0xFF282832 is the opaque grey 40, 40, 50 that BeginFrame clears to.
    d3d7::PlainGLDrawFrame(s.matrices->View(0xFF282832u), &draw, 1);
    d3d7::PlainGLFinish();
    ztimer.totalTimeFloat += ztimer.frameTimeFloat;
    ztimer.totalTime = static_cast<std::uint32_t>(ztimer.totalTimeFloat);
}

Scene* GetScene() {
    static Scene* scene = nullptr;
    // The pointer is set before the set-up runs, so a failed attempt is not repeated: later calls
    // find ok false and return null.
    if (scene) return scene->ok ? scene : nullptr;
    scene = new Scene;
    Scene& s = *scene;
    zFILE::SetRootDirectory(zSTRING(std::filesystem::temp_directory_path().string()));
    zoptions = new zCOption();
    zerr.SetFilterLevel(-1);
    s.rnd = new zCRnd_D3D();
    zrenderer = s.rnd;
    s.rnd->Vid_SetScreenMode(zRND_SCRMODE_WINDOWED);
    // The qualified name calls the base class's version directly, without virtual dispatch.
    if (!s.rnd->zCRenderer::Vid_SetMode(kWidth, kHeight, 32, nullptr)) {
        std::printf("particles: no display mode\n");
        return nullptr;
    }
    // Read after the mode is set, so the link reports the size actually in use.
    s.link.w = s.rnd->screenWidth;
    s.link.h = s.rnd->screenHeight;
    zCCameraLink::S_SetActive(&s.link);
    zrenderMan.InitRenderManager();
    zoptions->Init("-znopfx", false); // no particle script: the preset comes from here
    zCParticleFX::InitParticleFX();
    s.camVob = new zCVob;
    s.cam = std::make_unique<zCCamera>();
    s.cam->connectedVob = s.camVob;
    s.cam->SetRenderTarget(reinterpret_cast<zCViewBase*>(&s.target));
    s.cam->SetFOV(90);
    s.cam->SetFarClipZ(20000);
    zCCamera::activeCam = s.cam.get();

    // 80 living particles per effect: 80 per second for 1 s at 20 ms frames.
    s.preset = new zCParticleEmitter();
    zCParticleEmitter& e = *s.preset;
    // Fifty effects with 80 particles each want 4000 of the 4096 pool records. At 20 ms a frame,
    // each effect emits 1.6 particles per frame on average.
    e.rateValue = 80;
    e.rateKeysLoop = 1;
    e.shapeType_S = "SPHERE";
    e.shapeDim_S = "40";
    e.shapeVolume = 1;
    e.launchSpeed = 0.05f;
    e.lifeTime = 1000;
    e.motionGravity_S = "0 -0.0001 0";
    e.lookOrientation_S = "NONE";
    e.lookQuad = 1;
    e.lookColorStart_S = "255 200 120";
    e.lookColorEnd_S = "255 80 20";
    e.lookSizeStart_S = "8 8";
    e.lookSizeEndScale = 2;
    e.lookBlend_S = "ADD";
    e.lookAlphaStart = 255;
    e.lookAlphaEnd = 0;
    // Works the text fields above into usable values, so it must follow them. The texture is
    // replaced only afterwards, so this call cannot overwrite it.
    e.UpdateInternals();
    if (e.visualTexture) e.visualTexture->Release();
    e.visualTexture = MakeTexture(s.rnd);
    if (!e.visualTexture) return nullptr;
    e.name = "BENCH";
    ztimer.frameTimeFloat = 20;
    // A fixed seed gives each run the same random sequence.
    zSRand(3);
    for (int i = 0; i < kEffects; i++) {
        auto* v = new zCVob;
        // Ten columns, five rows and three depths around the view axis: effect 23 stands at x = 3
        // * 120 - 540 = -180, y = 2 * 100 - 200 = 0 and z = 900 + 2 * 150 = 1200.
        v->SetPositionWorld(
            zVEC3(float(i % 10) * 120 - 540, float(i / 10) * 100 - 200, 900 + float(i % 3) * 150));
        auto* fx = new zCParticleFX();
        v->SetVisual(fx);
        fx->SetAndStartEmitter(s.preset, 0);
        // The vob keeps the visual alive from here on, so the raw pointers in effects are good as
        // long as the vobs exist.
        fx->Release();
        s.vobs.push_back(v);
        s.effects.push_back(fx);
    }
    // 80 frames of 20 ms are 1600 ms, longer than the 1000 ms lifetime, so the first particles
    // have died and the number alive has levelled off.
    for (int i = 0; i < 80; i++)
        ParticleFrame(s);
    // the reference: the quads of the particles living now, with the same colours
    for (zCParticleFX* fx : s.effects)
        for (zSParticle* p = fx->GetFirstParticle(); p; p = p->next) {
            const zVEC3 q = p->worldPosition;
            // Size is taken as a half extent: 8 gives a quad 16 units wide.
            const float x = p->size.x, y = p->size.y;
            // One colour serves all quads, close to the middle of the fade from 255 200 120 to 255
            // 80 20 at half alpha.
            const uint32_t c = zCOLOR(255, 150, 60, 128).GetDWord();
            // The corners run clockwise from the top left at a constant z, so the quads face the
            // camera only while it looks along the z axis.
            const d3d7::PlainGLVertex v0{q.x - x, q.y + y, q.z, c, 0, 0}, v1{q.x + x, q.y + y, q.z, c, 1, 0},
                v2{q.x + x, q.y - y, q.z, c, 1, 1}, v3{q.x - x, q.y - y, q.z, c, 0, 1};
            // Two triangles share the diagonal v0 to v2 and have the same winding.
            for (const d3d7::PlainGLVertex& v : {v0, v2, v1, v0, v3, v2})
                s.quads.push_back(v);
        }
    // Activated again so that the matrices copied next are the camera's current ones.
    s.cam->Activate();
    s.matrices = std::make_unique<korvad_bench::PlainCamera>(*s.cam);
    s.glTexture = MakePlainTexture();
    // Six vertices make a quad, so more than 3000 particles must be alive, against about 4000
    // expected. With fewer, the scene is refused to every caller.
    s.ok = s.quads.size() > 6 * 3000;
    if (!s.ok) std::printf("particles: only %zu quads alive\n", s.quads.size() / 6);
    return s.ok ? scene : nullptr;
}

void BM_ParticleEffects(benchmark::State& state) {
    Scene* s = GetScene();
    if (!s) return state.SkipWithError("no scene");
    for (auto _ : state)
        ParticleFrame(*s);
}
BENCHMARK(BM_ParticleEffects)->Unit(benchmark::kMillisecond);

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
    // Returns the scene the cases used, or builds it now if a filter left them all out.
    Scene* s = GetScene();
    if (!s) {
        std::printf("particles: no scene\n");
        return 1;
    }
    std::printf("particles: %d effects, %zu quads per frame, %d of %d pool records free\n", kEffects,
                s->quads.size() / 6, zCParticleFX::GetNumFreeParticles(), zCParticleFX::kPoolSize);
    // The comma puts both calls in the loop body, so the two sides warm up in turn.
    for (int i = 0; i < 3; i++)
        ParticleFrame(*s), ReferenceFrame(*s);
    korvad_bench::PrintMedianRatio(
        "50 effects filling the pool (emission, simulation, drawing) vs the same quads by a plain OpenGL "
        "loop",
        kRounds,
        [&] {
            // Both sides draw the same 40 frames per round, so the ratio needs no division by the
            // frame count.
            return korvad_bench::TimeProcess([&] {
                for (int i = 0; i < kFramesPerRound; i++)
                    ParticleFrame(*s);
            });
        },
        [&] {
            return korvad_bench::TimeProcess([&] {
                for (int i = 0; i < kFramesPerRound; i++)
                    ReferenceFrame(*s);
            });
        });
    // Runs its own rounds after the ratio is done, so the wall-clock figure does not disturb it.
    std::printf("particle frames: %.1f fps wall (median of %d rounds)\n",
                korvad_bench::MedianWallFps(kRounds, kFramesPerRound, [&] { ParticleFrame(*s); }), kRounds);
    benchmark::Shutdown();
    return 0;
}

// A full particle pool per frame: 50 looping effects whose particles fill the pool of 4096,
// each emitting, simulating and drawing its camera-facing quads through zCParticleFX::Render,
// against the reference: the same number of quads, computed once beforehand, copied into a
// dynamic vertex buffer and drawn with an equal shader. Headless, 640 x 480 windowed; each
// frame is cleared, drawn, presented and finished (glFinish). Every side first draws untimed
// frames. Processor time of the whole process; the figure is the median of the per-round
// ratios of interleaved rounds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/support/screen_link.h"
#include "bench/support/side_by_side.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"
#include "engine/effects/zParticle.h"
#include "engine/render/d3d/zRndD3D.h"
#include "engine/render/z3d.h"
#include "engine/render/zCamera.h"
#include "engine/render/zRenderManager.h"
#include "engine/render/zTexture.h"
#include "engine/render/zVertexBuffer.h"
#include "engine/world/zVob.h"
#include "platform/d3d7/d3d7_bench.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kEffects = 50;
constexpr int kFramesPerRound = 40;
constexpr int kRounds = 5;

struct Vertex {
    zVEC3 p;
    zCOLOR c;
    float u, v;
};

struct Scene {
    zCRnd_D3D* rnd = nullptr;
    ScreenViewLink link;
    int target = 0;
    zCVob* camVob = nullptr;
    std::unique_ptr<zCCamera> cam;
    zCParticleEmitter* preset = nullptr;
    std::vector<zCVob*> vobs;
    std::vector<zCParticleFX*> effects;
    std::vector<Vertex> quads; // the reference's triangles
    zCShader shader;
    zCShaderStage stage;
    bool ok = false;
};

zCTexture* MakeTexture(zCRnd_D3D* rnd) {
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
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            const int d = std::abs(x - 16) + std::abs(y - 16);
            const uint16_t a = uint16_t(std::max(0, 255 - d * 14) >> 4);
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(buf) + y * pitch)[x] =
                uint16_t(a << 12 | 0x0FA6);
        }
    tex->Unlock();
    return tex;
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
    d3d7::PlainGLFinish();
    ztimer.totalTimeFloat += ztimer.frameTimeFloat;
    ztimer.totalTime = static_cast<std::uint32_t>(ztimer.totalTimeFloat);
}

void ParticleFrame(Scene& s) {
    BeginFrame(s);
    zTRenderContext ctx;
    ctx.clipFlags = -1;
    ctx.cam = s.cam.get();
    for (zCParticleFX* fx : s.effects) {
        s.cam->Activate();
        fx->Render(ctx);
    }
    zrenderMan.Flush();
    EndFrame(s);
}

void ReferenceFrame(Scene& s) {
    BeginFrame(s);
    s.cam->SetTransform(zCAM_TRAFO_WORLD, zMAT4::s_identity);
    zCVertexBufferDyn2* dyn = zrenderMan.GetFreeDynVertexBuffer(&s.shader);
    zCVertexBuffer* vb = dyn->GetVertexBuffer();
    const uint32_t chunk = std::min<uint32_t>(1536, dyn->numVertex / 2);
    for (size_t first = 0; first < s.quads.size(); first += chunk) {
        const uint32_t n = uint32_t(std::min<size_t>(chunk, s.quads.size() - first));
        dyn->ReserveVerts(n);
        vb->SetPrimitiveType(zVBUFFER_PT_TRIANGLELIST);
        uint32_t start = 0;
        if (!dyn->Lock(start)) return;
        const uint32_t stride = vb->arrayStride;
        for (uint32_t i = 0; i < n; i++) {
            const Vertex& v = s.quads[first + i];
            std::memcpy(vb->XYZPtr + size_t(start + i) * stride, &v.p, 12);
            std::memcpy(vb->colorPtr + size_t(start + i) * stride, &v.c, 4);
            const float uv[2] = {v.u, v.v};
            std::memcpy(vb->texUV0Ptr + size_t(start + i) * stride, uv, 8);
        }
        dyn->Unlock(n);
        zrenderMan.DrawVertexBuffer(vb, int(start), int(n), nullptr, 0, &s.shader);
    }
    zrenderMan.Flush();
    EndFrame(s);
}

Scene* GetScene() {
    static Scene* scene = nullptr;
    if (scene) return scene->ok ? scene : nullptr;
    scene = new Scene;
    Scene& s = *scene;
    zFILE::SetRootDirectory(zSTRING(std::string(KORVAD_SOURCE_DIR) + "/build"));
    zoptions = new zCOption();
    zerr.SetFilterLevel(-1);
    s.rnd = new zCRnd_D3D();
    zrenderer = s.rnd;
    s.rnd->Vid_SetScreenMode(zRND_SCRMODE_WINDOWED);
    if (!s.rnd->zCRenderer::Vid_SetMode(kWidth, kHeight, 32, nullptr)) {
        std::printf("particles: no display mode\n");
        return nullptr;
    }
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
    e.UpdateInternals();
    if (e.visualTexture) e.visualTexture->Release();
    e.visualTexture = MakeTexture(s.rnd);
    if (!e.visualTexture) return nullptr;
    e.name = "BENCH";
    ztimer.frameTimeFloat = 20;
    zSRand(3);
    for (int i = 0; i < kEffects; i++) {
        auto* v = new zCVob;
        v->SetPositionWorld(
            zVEC3(float(i % 10) * 120 - 540, float(i / 10) * 100 - 200, 900 + float(i % 3) * 150));
        auto* fx = new zCParticleFX();
        v->SetVisual(fx);
        fx->SetAndStartEmitter(s.preset, 0);
        fx->Release();
        s.vobs.push_back(v);
        s.effects.push_back(fx);
    }
    for (int i = 0; i < 80; i++)
        ParticleFrame(s);
    // the reference: the quads of the particles living now, with the same colours
    for (zCParticleFX* fx : s.effects)
        for (zSParticle* p = fx->GetFirstParticle(); p; p = p->next) {
            const zVEC3 q = p->worldPosition;
            const float x = p->size.x, y = p->size.y;
            const zCOLOR c(255, 150, 60, 128);
            const Vertex v0{{q.x - x, q.y + y, q.z}, c, 0, 0}, v1{{q.x + x, q.y + y, q.z}, c, 1, 0},
                v2{{q.x + x, q.y - y, q.z}, c, 1, 1}, v3{{q.x - x, q.y - y, q.z}, c, 0, 1};
            for (const Vertex& v : {v0, v2, v1, v0, v3, v2})
                s.quads.push_back(v);
        }
    s.stage.stageKind = zSHADER_STAGE_TEXTURE;
    s.stage.texture = e.visualTexture;
    s.stage.alphaFunc = zRND_ALPHA_FUNC_ADD;
    s.stage.alphaSource = zSHADER_ALPHA_VERTEX;
    s.stage.colorMode = zSHADER_COLOR_TEXTURE_VERTEX;
    s.stage.texCoordSource = zSHADER_TEXCOORD_SET0;
    s.stage.factorColor = zCOLOR(255, 255, 255, 255);
    s.stage.materialColor = zCOLOR(255, 255, 255, 255);
    s.shader.Clear();
    s.shader.numStages = 1;
    s.shader.stages[0] = &s.stage;
    s.shader.textureReady = 1;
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

void BM_DynamicBufferOnly(benchmark::State& state) {
    Scene* s = GetScene();
    if (!s) return state.SkipWithError("no scene");
    for (int i = 0; i < 3; i++)
        ReferenceFrame(*s);
    for (auto _ : state)
        ReferenceFrame(*s);
}
BENCHMARK(BM_DynamicBufferOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Scene* s = GetScene();
    if (!s) {
        std::printf("particles: no scene\n");
        return 1;
    }
    std::printf("particles: %d effects, %zu quads per frame, %d of %d pool records free\n", kEffects,
                s->quads.size() / 6, zCParticleFX::GetNumFreeParticles(), zCParticleFX::kPoolSize);
    for (int i = 0; i < 3; i++)
        ParticleFrame(*s), ReferenceFrame(*s);
    korvad_bench::PrintMedianRatio(
        "50 effects filling the pool (emission, simulation, drawing) vs the same quads through a dynamic "
        "vertex "
        "buffer",
        kRounds,
        [&] {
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
    benchmark::Shutdown();
    return 0;
}

// The following camera's whole per-frame step (zCAICamera::DoAI with the behaviours, the
// validity tests, the interpolation and the way-point rings) while a scripted hero walks through
// a level with a floor, a long wall, a low ceiling and a pool. Side by side: the same number of
// rays per frame cast straight through the world (TraceRayNearestHit with the camera's trace
// flags) from the camera positions of the recorded run to the hero's body points (the
// reference). Both sides start every round from the same state.
#include "bench/support/side_by_side.h"
#include "engine/base/zTimer.h"
#include "engine/camera/zAICamera.h"
#include "engine/camera/zPathSearch.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kFrames = 400; // 10 s at 40 frames per second
constexpr int kRounds = 9;
constexpr int kWalksPerRound = 10;

struct Recorded {
    zVEC3 cam;
    zVEC3 points[3]; // head, focus, shoulder
    int rays = 0;
};

struct Scene {
    Scene() {
        world = std::make_unique<zCWorld>();
        stone = new zCMaterial(zSTRING("STONE"));
        water = new zCMaterial(zSTRING("WATER"));
        water->SetMatGroup(zMAT_GROUP_WATER);
        // floor up to the pool, pool bottom, water surface, the long wall, the pool's edge, a
        // low ceiling by the wall
        Quad(zVEC3(-1500, 0, -2000), zVEC3(-1500, 0, 1000), zVEC3(1500, 0, 1000), zVEC3(1500, 0, -2000),
             stone);
        Quad(zVEC3(-1500, -800, 1000), zVEC3(-1500, -800, 4000), zVEC3(1500, -800, 4000),
             zVEC3(1500, -800, 1000), stone);
        TwoSided(zVEC3(-1500, -50, 1000), zVEC3(-1500, -50, 4000), zVEC3(1500, -50, 4000),
                 zVEC3(1500, -50, 1000), water);
        TwoSided(zVEC3(300, -800, -2000), zVEC3(300, 800, -2000), zVEC3(300, 800, 4000),
                 zVEC3(300, -800, 4000), stone);
        TwoSided(zVEC3(-1500, -800, 1000), zVEC3(-1500, 0, 1000), zVEC3(1500, 0, 1000),
                 zVEC3(1500, -800, 1000), stone);
        TwoSided(zVEC3(100, 200, -300), zVEC3(100, 200, 300), zVEC3(300, 200, 300), zVEC3(300, 200, -300),
                 stone);

        camVob = new zCVob;
        camVob->SetVobName("CAMVOB");
        world->AddVob(camVob);
        camVob->SetSleeping(0);
        camera = std::make_unique<zCCamera>();
        camera->connectedVob = camVob;
        camera->SetFOV(90);
        zCCamera::activeCam = camera.get();

        hero = new zCVob;
        hero->SetVobName("HERO");
        zTBBox3D box;
        box.mins = zVEC3(-60, -60, -60);
        box.maxs = zVEC3(60, 60, 60);
        hero->SetBBox3DLocal(box);
        world->AddVob(hero);

        zCAICamera::S_SetLinks(zTAICameraLinks());
        ai = zCAICamera::Create();
        ai->camSys = zTCamSys();
        ai->camSys.bestRange = 3;
        ai->camSys.minRange = 1.4f;
        ai->camSys.maxRange = 10;
        ai->camSys.bestElevation = 20;
        ai->camSys.rotOffsetX = 20;
        ai->camSys.veloTrans = 40;
        ai->camSys.veloRot = 2;
        ai->curMode = CamModNormal;
        ai->SetVob(camVob);
        ai->SetTarget(hero);
        // the search counts its rays into raysCast: read the count where the tracker's update
        // ends, at its special moves (the count restarts after it)
        zTAICameraLinks l = zCAICamera::S_GetLinks();
        l.traceStage = [](const char* stage) {
            zCAICamera* cam = zCAICamera::GetCurrent();
            if (cam && std::strcmp(stage, "special") == 0) s_beforeReset = cam->raysCast;
        };
        zCAICamera::S_SetLinks(l);
    }
    ~Scene() {
        ai->Release();
        zCAICamera::GlobalCleanUp();
        zCAICamera::S_SetLinks(zTAICameraLinks());
        zCCamera::activeCam = nullptr;
        world->RemoveVob(hero);
        world->RemoveVob(camVob);
        hero->Release();
        camVob->Release();
        world.reset();
        stone->Release();
        water->Release();
    }
    void Quad(const zVEC3& a, const zVEC3& b, const zVEC3& c, const zVEC3& d, zCMaterial* m) {
        polys.push_back(std::make_unique<zCPolygon>());
        zCPolygon* p = polys.back().get();
        p->AllocVerts(4);
        const zVEC3 corners[4] = {a, b, c, d};
        for (int i = 0; i < 4; ++i) {
            verts.push_back(std::make_unique<zCVertex>(corners[i]));
            p->SetVertex(i, verts.back().get());
        }
        p->CalcNormal();
        p->SetMaterial(m);
        world->GetBspTree().AddPoly(p);
    }
    void TwoSided(const zVEC3& a, const zVEC3& b, const zVEC3& c, const zVEC3& d, zCMaterial* m) {
        Quad(a, b, c, d, m);
        Quad(a, d, c, b, m);
    }

    // The hero's path: along the wall, round under the ceiling, into the pool and down.
    static void HeroPose(int frame, zMAT4& m) {
        const float t = frame * 0.025f;
        zVEC3 p(0, 60, -1000 + 200 * t);
        float yaw = 0;
        if (t > 4 && t < 5.5f) p = zVEC3(240, 60, -200 + 100 * (t - 4)), yaw = -90;
        if (t >= 8) p.y = 60 - 40 * (t - 8);
        m = Alg_Rotation3D(zVEC3(0, 1, 0), yaw);
        m.SetTranslation(p);
    }
    void Reset() {
        zMAT4 m;
        HeroPose(0, m);
        hero->SetTrafoObjToWorld(m);
        camVob->SetPositionWorld(zVEC3(0, 200, -1400));
        ai->moveTracker->ReceiveMsg(zCAMMSG_RESET);
        ai->underWater = 0;
        ai->raysCast = 0;
    }
    // One camera frame of the walk; the rays it cast.
    int Frame(int frame) {
        zMAT4 m;
        HeroPose(frame, m);
        hero->SetTrafoObjToWorld(m);
        ztimer.frameTimeFloat = 25;
        const int start = ai->raysCast;
        s_beforeReset = start;
        int deleted = 0;
        ai->DoAI(camVob, deleted);
        return (s_beforeReset - start) + ai->raysCast;
    }
    void Record() {
        Reset();
        rec.clear();
        for (int f = 0; f < kFrames; ++f) {
            Recorded r;
            r.rays = Frame(f);
            r.cam = camVob->GetPositionWorld();
            const zCMovementTracker& t = *ai->moveTracker;
            r.points[0] = t.headPos;
            r.points[1] = t.playerPos;
            r.points[2] = t.rightShoulderPos;
            rec.push_back(r);
        }
    }
    int Reference() {
        int hits = 0;
        for (const Recorded& r : rec)
            for (int i = 0; i < r.rays; ++i) {
                const zVEC3& to = r.points[i % 3];
                hits += world->TraceRayNearestHit(r.cam, to - r.cam, hero, standardTraceFlags);
            }
        return hits;
    }

    std::unique_ptr<zCWorld> world;
    std::unique_ptr<zCCamera> camera;
    std::vector<std::unique_ptr<zCVertex>> verts;
    std::vector<std::unique_ptr<zCPolygon>> polys;
    std::vector<Recorded> rec;
    zCMaterial* stone = nullptr;
    zCMaterial* water = nullptr;
    zCVob* camVob = nullptr;
    zCVob* hero = nullptr;
    zCAICamera* ai = nullptr;
    static inline int s_beforeReset = 0;
};

void BM_CameraFrames(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        s.Reset();
        for (int f = 0; f < kFrames; ++f)
            benchmark::DoNotOptimize(s.Frame(f));
    }
}
BENCHMARK(BM_CameraFrames)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Scene s;
    s.Record();
    long rays = 0;
    for (const Recorded& r : s.rec)
        rays += r.rays;
    std::printf("camera: %ld rays in %d frames (%.1f per frame)\n", rays, kFrames, double(rays) / kFrames);
    korvad_bench::PrintMedianRatio(
        "camera per-frame step vs the same number of world rays cast straight", kRounds,
        [&] {
            return korvad_bench::TimeProcess([&] {
                for (int w = 0; w < kWalksPerRound; ++w) {
                    s.Reset();
                    for (int f = 0; f < kFrames; ++f)
                        benchmark::DoNotOptimize(s.Frame(f));
                }
            });
        },
        [&] {
            return korvad_bench::TimeProcess([&] {
                for (int w = 0; w < kWalksPerRound; ++w)
                    benchmark::DoNotOptimize(s.Reference());
            });
        });
    benchmark::Shutdown();
    return 0;
}

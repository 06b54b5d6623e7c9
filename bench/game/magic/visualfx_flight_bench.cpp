// 500 visual effects flying to and fro on splines over a small level with their collisions on,
// ticked by the world, against the reference: 500 plain vobs of the same visual and collision
// class ticked by a world of the same level, each moved on a copy of the same spline at the same
// speed inside its own movement, without any effect logic. Frames of 40 ms; processor time of the
// whole process per batch of frames; the figure is the median of the per-round ratios of
// interleaved rounds.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/game/magic/effect_script.h"
#include "bench/support/scratch_dir.h"
#include "bench/support/side_by_side.h"
#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMesh.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/spatial/zCollisionDetector.h"
#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/zWorld.h"
#include "game/npc/magic/oTrajectory.h"
#include "game/npc/magic/oVisFX.h"

namespace {

constexpr int kEffects = 500;
constexpr int kFrames = 40;
constexpr int kRounds = 9;
constexpr float kSpeed = 600; // cm per second

// A random walk of a few keys to the target, smoothed into a spline, flown to and fro; the
// trajectory is never re-aimed; collisions with the level bounce, with vobs collide.
const char* const kInstances = R"(
instance FX_FLY (CFX_BASE) {
    EMTRJMODE_S = "TARGET SPLINE RANDOM"; EMTRJNUMKEYS = 3; EMTRJPITCHJITTER = 10; EMTRJYAWJITTER = 20;
    EMTRJEASING_S = "LINEAR"; EMTRJEASESPEED = 600; EMTRJREPEAT_S = "PINGPONG"; EMTRJREAIMDELAY = 100000;
    EMCHECKCOLLISION = 1; EMCOLLSTATACTION_S = "BOUNCE"; EMCOLLDYNACTION_S = "COLLIDE";
};
)";

// The level: a floor 6000 on a side at height 0 and four walls round it.
class Level {
public:
    explicit Level(zCWorld& world) {
        const float e = 3000, h = 800;
        Quad(world, {-e, 0, -e}, {e, 0, -e}, {e, 0, e}, {-e, 0, e});
        Quad(world, {-e, 0, -e}, {-e, h, -e}, {e, h, -e}, {e, 0, -e});
        Quad(world, {-e, 0, e}, {e, 0, e}, {e, h, e}, {-e, h, e});
        Quad(world, {-e, 0, -e}, {-e, 0, e}, {-e, h, e}, {-e, h, -e});
        Quad(world, {e, 0, -e}, {e, h, -e}, {e, h, e}, {e, 0, e});
    }

private:
    void Quad(zCWorld& world, const zVEC3& a, const zVEC3& b, const zVEC3& c, const zVEC3& d) {
        polys.push_back(std::make_unique<zCPolygon>());
        zCPolygon* poly = polys.back().get();
        poly->AllocVerts(4);
        const zVEC3 corners[4] = {a, b, c, d};
        for (int i = 0; i < 4; ++i) {
            verts.push_back(std::make_unique<zCVertex>(corners[i]));
            poly->SetVertex(i, verts.back().get());
        }
        poly->CalcNormal();
        world.GetBspTree().AddPoly(poly);
    }
    std::vector<std::unique_ptr<zCVertex>> verts;
    std::vector<std::unique_ptr<zCPolygon>> polys;
};

// A plain vob that flies its spline to and fro inside its own movement, collisions on.
class tFlyer : public zCVob {
public:
    void OnTick() override {
        distance += kSpeed * ztimer.GetFrameTimeF() * 0.001f * direction;
        if (distance < 0 || distance > trajectory.length) {
            distance = distance < 0 ? 0 : trajectory.length;
            direction = -direction;
        }
        BeginMovement();
        SetTrafo(trajectory.Interpolate(distance));
        EndMovement();
    }
    oCTrajectory trajectory;
    float distance = 0, direction = 1;
};

struct Scene {
    korvad_bench::ScratchDir dir{"korvad_visualfx_flight_bench"};
    zCCollisionDetector detector;
    zCCollisionDetector* savedDetector = nullptr;
    zCWorld* effectWorld = nullptr;
    zCWorld* plainWorld = nullptr;
    std::unique_ptr<Level> effectLevel, plainLevel;
    zCMesh* mesh = nullptr;
    std::vector<zCVob*> ends; // origins and targets, one reference each
    std::vector<oCVisualFX*> effects;
    std::vector<tFlyer*> flyers;
    bool ok = false;

    Scene() {
        if (dir.Path().empty() || !korvad_bench::LoadEffectScript(dir.Path(), kInstances, "FX_FLY")) return;

        savedDetector = zCVob::s_poCollisionDetector;
        zCCollObjectBase::S_RegisterCollisionTestFuncs(&detector);
        zCVob::s_poCollisionDetector = &detector;
        effectWorld = new zCWorld;
        plainWorld = new zCWorld;
        effectLevel = std::make_unique<Level>(*effectWorld);
        plainLevel = std::make_unique<Level>(*plainWorld);
        mesh = zCMesh::CreateQuadMesh(1);
        ztimer.frameTimeFloat = 40;
        zSRand(11);
        for (int i = 0; i < kEffects; ++i) {
            // 25 rows of 20 lanes, each flying 4000 along z at 100 to 500 above the floor
            const float x = -2400 + static_cast<float>(i % 20) * 250;
            const float y = 150 + static_cast<float>((i / 20) % 5) * 80;
            const float z = -2000 + static_cast<float>(i / 100) * 20;
            auto* from = new zCVob;
            from->SetPositionWorld(zVEC3(x, y, z));
            effectWorld->AddVob(from);
            auto* to = new zCVob;
            to->SetPositionWorld(zVEC3(x, y, z + 4000));
            effectWorld->AddVob(to);
            ends.push_back(from);
            ends.push_back(to);
            // the plain world holds as many vobs standing still
            for (const zVEC3& p : {zVEC3(x, y, z), zVEC3(x, y, z + 4000)}) {
                auto* still = new zCVob;
                still->SetPositionWorld(p);
                plainWorld->AddVob(still);
                ends.push_back(still);
            }

            auto* fx = new oCVisualFX;
            fx->SetByScript("FX_FLY");
            fx->SetIsProjectile(1);
            fx->SetVisual(mesh);
            fx->Init(from, to, nullptr);
            fx->Cast(1);
            fx->SetCollisionEnabled(1);
            effects.push_back(fx);

            // the same spline over copies of the finished keys
            auto* flyer = new tFlyer;
            for (int k = 0; k < fx->trajectory.GetNumKeys(); ++k) {
                flyer->trajectory.InsertKey(fx->trajectory.GetKey(k));
                flyer->trajectory.keyList[k]->time = fx->trajectory.keyList[k]->time;
            }
            flyer->trajectory.mode = fx->trajectory.mode;
            flyer->trajectory.RebuildSpline();
            flyer->trajectory.length = flyer->trajectory.spline->GetLength();
            flyer->SetVisual(mesh);
            flyer->SetTrafo(flyer->trajectory.Interpolate(0));
            plainWorld->AddVob(flyer);
            flyer->SetSleeping(0);
            flyer->SetCollisionClass(&zCCollObjectProjectile::s_oCollObjClass);
            flyer->SetCollDetStat(1);
            flyer->SetCollDetDyn(1);
            flyers.push_back(flyer);
        }
        // both sides fly: the effects on their splines in their world, with collision detection on
        const zVEC3 fxAt = effects[0]->GetPositionWorld(), flyerAt = flyers[0]->GetPositionWorld();
        Frame(effectWorld);
        Frame(plainWorld);
        ok = effects[0]->GetState() == 4 && effects[0]->GetHomeWorld() == effectWorld &&
             effects[0]->trajectory.spline && effects[0]->GetCollDetStat() &&
             effects[0]->GetCollisionClass() == &zCCollObjectProjectile::s_oCollObjClass &&
             flyers[0]->trajectory.spline && (effects[0]->GetPositionWorld() - fxAt).Length() > 1 &&
             (flyers[0]->GetPositionWorld() - flyerAt).Length() > 1;
    }
    ~Scene() {
        for (oCVisualFX* fx : effects)
            fx->Release();
        for (tFlyer* f : flyers)
            f->Release();
        for (zCVob* v : ends)
            v->Release();
        if (effectWorld) effectWorld->Release();
        if (plainWorld) plainWorld->Release();
        if (mesh) mesh->Release();
        if (effectWorld) zCVob::s_poCollisionDetector = savedDetector;
        korvad_bench::UnloadEffectScript();
    }
    static void Frame(zCWorld* world) {
        ztimer.frameTimeFloat = 40;
        ztimer.frameTime = 40;
        ztimer.frameTimeFloatSecs = 0.04f;
        ztimer.totalTimeFloat += 40;
        world->DoFrameActivity();
    }
};

void BM_FlyingEffectsWithCollision(benchmark::State& state) {
    Scene scene;
    if (!scene.ok) {
        state.SkipWithError("the effects do not fly on splines with collisions on");
        return;
    }
    auto ours = [&] {
        for (int i = 0; i < kFrames; ++i)
            Scene::Frame(scene.effectWorld);
    };
    auto reference = [&] {
        for (int i = 0; i < kFrames; ++i)
            Scene::Frame(scene.plainWorld);
    };
    korvad_bench::TimeRatioLoop(state, ours, reference, "ms_per_40_frames");
    korvad_bench::PrintMedianRatio(
        "500 flying effects / 500 vobs moved on the same splines, per frame", kRounds,
        [&] { return korvad_bench::TimeProcess(ours); },
        [&] { return korvad_bench::TimeProcess(reference); });
    // still flying, none stopped by the level
    int flying = 0;
    for (oCVisualFX* fx : scene.effects)
        flying += fx->GetState() == 4 ? 1 : 0;
    state.counters["flying"] = flying;
}
BENCHMARK(BM_FlyingEffectsWithCollision)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

} // namespace

BENCHMARK_MAIN();

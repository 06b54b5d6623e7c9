// 500 arrows a frame: the missiles' AIs (trail, hit handling, dust, fading) on top of the rigid
// body and the collision step, against the same missiles flying with an AI that does nothing.
// Each round starts both sides from the same launch; the ratio is (AI + physics) / physics. In
// flight the wall lies beyond the frames' reach, so both sides do the same physical work; at
// the impact the arrows reach it half-way, and stuck arrows leave the physics to the fading.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/support/side_by_side.h"
#include "engine/base/zTimer.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/spatial/zCollisionDetector.h"
#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/spatial/zRigidBody.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"
#include "game/items/oAIVobMove.h"

namespace {

constexpr int kArrows = 500;
constexpr int kFrames = 40;

// An AI that leaves the missile to its rigid body and the collision step.
class tstIdleAI : public zCAIBase {
public:
    void DoAI(zCVob*, int& deleted) override { deleted = 0; }
};

struct tVolley {
    std::unique_ptr<zCWorld> world = std::make_unique<zCWorld>();
    std::vector<zCVob*> arrows;
    std::vector<std::unique_ptr<zCVertex>> verts;
    zCPolygon wall;
    zCMaterial* wood = new zCMaterial;

    tVolley(bool withAI, float wallZ) {
        // a wooden wall ahead, facing the archers
        wood->matGroup = zMAT_GROUP_WOOD;
        wall.AllocVerts(4);
        const zVEC3 corners[4] = {zVEC3(3000, -200, wallZ), zVEC3(3000, 400, wallZ), zVEC3(-3000, 400, wallZ),
                                  zVEC3(-3000, -200, wallZ)};
        for (int i = 0; i < 4; ++i) {
            verts.push_back(std::make_unique<zCVertex>(corners[i]));
            wall.SetVertex(i, verts.back().get());
        }
        wall.CalcNormal();
        wall.SetMaterial(wood);
        world->GetBspTree().AddPoly(&wall);
        zTBBox3D box;
        box.mins = zVEC3(-40, -1, -1);
        box.maxs = zVEC3(40, 1, 1);
        for (int i = 0; i < kArrows; ++i) {
            auto* arrow = new zCVob;
            arrow->SetBBox3DLocal(box);
            arrow->SetPositionWorld(zVEC3(-2500.0f + 10.0f * i, 100.0f + (i % 7) * 20.0f, 0));
            world->AddVob(arrow);
            zMAT4 trafo = zMAT4::s_identity;
            trafo.SetTranslation(arrow->GetPositionWorld());
            if (withAI) {
                auto* ai = new oCAIArrow;
                arrow->SetAI(ai);
                ai->Release();
                ai->SetupAIVob(arrow, nullptr, nullptr);
                // straight at the wall, as an aimed shot leaves
                arrow->SetTrafoObjToWorld(trafo);
                arrow->GetRigidBody()->SetVelocity(zVEC3(0, 0, oCAIArrow::kSpeed));
            } else {
                auto* ai = new tstIdleAI;
                arrow->SetAI(ai);
                ai->Release();
                arrow->SetTrafoObjToWorld(trafo);
                arrow->SetSleeping(0);
                arrow->SetPhysicsEnabled(1);
                arrow->GetRigidBody()->SetGravityEnabled(0);
                arrow->SetCollisionClass(&zCCollObjectProjectile::s_oCollObjClass);
                arrow->SetCollDet(1);
                arrow->GetRigidBody()->SetVelocity(zVEC3(0, 0, oCAIArrow::kSpeed));
            }
            arrows.push_back(arrow);
        }
    }
    ~tVolley() {
        for (zCVob* a : arrows) {
            a->SetAI(nullptr);
            if (a->GetHomeWorld()) a->GetHomeWorld()->RemoveVob(a);
            a->Release();
        }
        world.reset();
        wood->Release();
    }
    // kFrames frames of every awake missile.
    void Fly() {
        for (int f = 0; f < kFrames; ++f)
            for (zCVob* a : arrows)
                if (a->GetHomeWorld()) a->DoFrameActivity();
    }
};

struct tDetector {
    zCCollisionDetector* saved = zCVob::s_poCollisionDetector;
    zCCollisionDetector detector;
    tDetector() {
        zCCollObjectBase::S_RegisterCollisionTestFuncs(&detector);
        zCVob::s_poCollisionDetector = &detector;
    }
    ~tDetector() { zCVob::s_poCollisionDetector = saved; }
};

void Volleys(benchmark::State& state, float wallZ) {
    tDetector detector;
    ztimer.frameTimeFloat = 10;
    ztimer.frameTimeFloatSecs = 0.01f;
    std::vector<double> ratios;
    double sum = 0;
    long long n = 0;
    for (auto _ : state) {
        double a = 0, b = 0;
        {
            tVolley withAI(true, wallZ);
            a = korvad_bench::TimeProcess([&] { withAI.Fly(); });
        }
        {
            tVolley alone(false, wallZ);
            b = korvad_bench::TimeProcess([&] { alone.Fly(); });
        }
        sum += a;
        ++n;
        if (b > 0) ratios.push_back(a / b);
    }
    state.counters["ratio"] = korvad_bench::Median(ratios);
    state.counters["ms_per_frame"] = n > 0 ? sum / double(n) / kFrames * 1000.0 : 0;
}

// 40 frames of 10 ms carry an arrow 800 units.
void BM_Arrows500Flight(benchmark::State& state) {
    Volleys(state, 5000);
}
void BM_Arrows500Impact(benchmark::State& state) {
    Volleys(state, 400);
}
BENCHMARK(BM_Arrows500Flight)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_Arrows500Impact)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

BENCHMARK_MAIN();

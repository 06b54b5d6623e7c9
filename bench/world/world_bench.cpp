// One world frame of 5,000 awake vobs that each move once per frame inside their frame bracket:
// the collision step against the neighbours (100 trigger volumes and each other, found through
// the spatial tree), the touch lists, the re-sort in the tree, and the ground and water tests
// against a level floor of quads. Side by side: the same frame with collision switched off, and a plain
// loop over the same transform and box updates (the reference).
//
// The collision shape tests of the engine are still few: the box sweep against pass-through
// boxes; the vob-against-vob pairs here use the same box sweep.
#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/math/zPolygon.h"
#include "engine/spatial/zCollisionDetector.h"
#include "engine/spatial/zCollisionObject.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kVobs = 5000;
constexpr int kTriggers = 100;
constexpr float kHalfWorld = 5000.0f; // vobs roam -5000 .. 5000 on x and z
constexpr int kTiles = 32;

float Rand(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(zRand()) / 32767.0f;
}

// Walks straight on and turns back at the border.
class Walker : public zCVob {
public:
    void OnTick() override {
        const zVEC3 p = GetNewTrafoObjToWorld().GetTranslation();
        if (p.x + step.x > kHalfWorld || p.x + step.x < -kHalfWorld) step.x = -step.x;
        if (p.z + step.z > kHalfWorld || p.z + step.z < -kHalfWorld) step.z = -step.z;
        Move(step.x, 0, step.z);
    }
    zVEC3 step;
};

struct Scene {
    explicit Scene(bool collisions) {
        zSRand(4711);
        ztimer.frameTimeFloat = 16;
        detector = std::make_unique<zCCollisionDetector>();
        zCCollObjectBase::S_RegisterCollisionTestFuncs(detector.get());
        detector->RegisterDynamicIntersectionTest(&zCCollObjectPoint::s_oCollObjClass,
                                                  &zCCollObjectPoint::s_oCollObjClass,
                                                  &TestDynamic_XXX_BoxPassThrough);
        zCVob::s_poCollisionDetector = detector.get();
        world = std::make_unique<zCWorld>();

        // a floor of kTiles x kTiles quads, so the spatial tree has leafs to sort the vobs into
        const float e = kHalfWorld + 1000, tile = 2 * e / kTiles;
        verts.resize(static_cast<std::size_t>((kTiles + 1) * (kTiles + 1)));
        for (int z = 0; z <= kTiles; ++z)
            for (int x = 0; x <= kTiles; ++x)
                verts[static_cast<std::size_t>(z * (kTiles + 1) + x)] =
                    zCVertex(zVEC3(-e + x * tile, 0, -e + z * tile));
        floor = std::make_unique<zCPolygon[]>(static_cast<std::size_t>(kTiles * kTiles));
        for (int z = 0; z < kTiles; ++z)
            for (int x = 0; x < kTiles; ++x) {
                zCPolygon& quad = floor[static_cast<std::size_t>(z * kTiles + x)];
                const int corner[4] = {(z + 1) * (kTiles + 1) + x, z * (kTiles + 1) + x,
                                       z * (kTiles + 1) + x + 1, (z + 1) * (kTiles + 1) + x + 1};
                quad.AllocVerts(4);
                for (int i = 0; i < 4; ++i)
                    quad.SetVertex(i, &verts[static_cast<std::size_t>(corner[i])]);
                quad.CalcNormal();
                world->GetBspTree().AddPoly(&quad);
            }

        zTBBox3D box;
        for (int i = 0; i < kTriggers; ++i) {
            auto* t = new zCVob;
            t->SetCollisionClass(&zCCollObjectBoxPassThrough::s_oCollObjClass);
            t->SetPositionWorld(zVEC3(Rand(-kHalfWorld, kHalfWorld), 100, Rand(-kHalfWorld, kHalfWorld)));
            box.mins = zVEC3(-200, -100, -200);
            box.maxs = zVEC3(200, 100, 200);
            t->SetBBox3DLocal(box);
            t->SetCollDet(1);
            world->AddVob(t);
            t->Release();
        }
        for (int i = 0; i < kVobs; ++i) {
            auto* v = new Walker;
            v->SetCollisionClass(&zCCollObjectPoint::s_oCollObjClass);
            v->SetPositionWorld(zVEC3(Rand(-kHalfWorld, kHalfWorld), 50, Rand(-kHalfWorld, kHalfWorld)));
            box.mins = zVEC3(-20, -50, -20);
            box.maxs = zVEC3(20, 50, 20);
            v->SetBBox3DLocal(box);
            v->step = zVEC3(Rand(-8, 8), 0, Rand(-8, 8));
            v->SetCollDet(collisions ? 1 : 0);
            world->AddVob(v);
            v->SetSleepingMode(zVOB_AWAKE);
            v->Release();
        }
        world->DoFrameActivity(); // every vob has its ground polygon from here on
    }
    ~Scene() {
        world.reset();
        zCVob::s_poCollisionDetector = nullptr;
    }
    std::unique_ptr<zCCollisionDetector> detector;
    std::unique_ptr<zCWorld> world;
    std::vector<zCVertex> verts;
    std::unique_ptr<zCPolygon[]> floor;
};

void BM_WorldFrame(benchmark::State& state) {
    Scene scene(state.range(0) != 0);
    for (auto _ : state)
        scene.world->DoFrameActivity();
    state.SetItemsProcessed(state.iterations() * kVobs);
}
BENCHMARK(BM_WorldFrame)
    ->ArgName("collision")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// The reference: the same pose and box updates in a plain array, nothing else.
void BM_PlainTransformLoop(benchmark::State& state) {
    struct Body {
        zMAT4 trafo = zMAT4::s_identity;
        zTBBox3D box;
        zVEC3 step;
    };
    zSRand(4711);
    std::vector<Body> bodies(kVobs);
    for (Body& b : bodies) {
        b.trafo.SetTranslation(zVEC3(Rand(-kHalfWorld, kHalfWorld), 50, Rand(-kHalfWorld, kHalfWorld)));
        b.box.mins = b.trafo.GetTranslation() + zVEC3(-20, -50, -20);
        b.box.maxs = b.trafo.GetTranslation() + zVEC3(20, 50, 20);
        b.step = zVEC3(Rand(-8, 8), 0, Rand(-8, 8));
    }
    for (auto _ : state) {
        for (Body& b : bodies) {
            const zVEC3 p = b.trafo.GetTranslation();
            if (p.x + b.step.x > kHalfWorld || p.x + b.step.x < -kHalfWorld) b.step.x = -b.step.x;
            if (p.z + b.step.z > kHalfWorld || p.z + b.step.z < -kHalfWorld) b.step.z = -b.step.z;
            b.trafo.Translate(b.step);
            b.box.mins += b.step;
            b.box.maxs += b.step;
        }
        benchmark::DoNotOptimize(bodies.data());
    }
    state.SetItemsProcessed(state.iterations() * kVobs);
}
BENCHMARK(BM_PlainTransformLoop)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

BENCHMARK_MAIN();

// The hero's focus collection among 500 candidates (characters, items and interactive objects
// with box visuals, a few walls between them) in every frame, forced, against the world's box
// query and the ray traces every collection makes alone: the same box around the hero and the
// first sight ray to every candidate. The collection's own work beyond them is the ranking and
// the focus rays of the candidates still in the running. Both run in turn each frame from the
// same state, on processor time.
#include "engine/base/zTimer.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/zWorld.h"
#include "game/npc/oFocus.h"
#include "game/npc/oNpc.h"

#include "bench/support/side_by_side.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kCandidates = 500;
constexpr float kRange = 1500;

class BoxVisual : public zCVisual {
public:
    explicit BoxVisual(const zVEC3& half) {
        box.mins = zVEC3(-half.x, 0, -half.z);
        box.maxs = zVEC3(half.x, 2 * half.y, half.z);
    }
    int Render(zTRenderContext&) override { return 1; }
    zTBBox3D GetBBox3D() override { return box; }
    zSTRING GetVisualName() override { return zSTRING("BOX"); }
    zTBBox3D box;
};

void GiveBox(zCVob* vob, const zVEC3& half) {
    auto* v = new BoxVisual(half);
    vob->SetVisual(v);
    v->Release();
}

zVEC3 Raised(zCVob* vob) {
    const zTBBox3D& b = vob->GetBBox3DWorld();
    zVEC3 c = b.GetCenter();
    c.y += (b.maxs.y - b.mins.y) * 0.25f;
    return c;
}

struct tWorkload {
    zCWorld* world = nullptr;
    oCNpc* hero = nullptr;
    oCNpcFocus mode;
    std::vector<zCVob*> vobs;

    tWorkload() {
        ztimer.frameTimeFloat = 16;
        world = new zCWorld;
        // characters first, then items and objects close by, as the talking mode has it
        mode.npcMaxRange = kRange * kRange, mode.npcAzimuth = 45, mode.npcPriority = 1;
        mode.npcElevationLow = -89, mode.npcElevationHigh = 89;
        mode.itemMaxRange = 300 * 300, mode.itemAzimuth = 45, mode.itemPriority = 0;
        mode.itemElevationLow = -89, mode.itemElevationHigh = 89;
        mode.mobMaxRange = 300 * 300, mode.mobAzimuth = 45, mode.mobPriority = 0;
        mode.mobElevationLow = -89, mode.mobElevationHigh = 89;
        mode.maxRange = kRange;
        oCNpcFocus::focus = &mode;

        hero = new oCNpc;
        hero->attribute[NPC_ATR_HITPOINTS] = 10;
        GiveBox(hero, zVEC3(30, 90, 30));
        world->AddVob(hero);
        oCNpc::player = hero;
        for (int i = 0; i < kCandidates; ++i) {
            // a golden-angle spiral around the hero, all within the mode's largest range
            const float r = 100 + (kRange - 150) * std::sqrt(float(i) / kCandidates);
            const float a = float(i) * 2.39996f;
            const zVEC3 at(r * std::sin(a), 0, r * std::cos(a));
            zCVob* v = nullptr;
            if (i % 5 < 3) {
                auto* npc = new oCNpc;
                npc->attribute[NPC_ATR_HITPOINTS] = i % 17 == 0 ? 0 : 10;
                GiveBox(npc, zVEC3(30, 90, 30));
                v = npc;
            } else if (i % 5 == 3) {
                v = new oCItem;
                GiveBox(v, zVEC3(15, 10, 15));
            } else {
                v = new oCMOB;
                GiveBox(v, zVEC3(60, 50, 40));
            }
            v->SetPositionWorld(at);
            world->AddVob(v);
            vobs.push_back(v);
        }
        for (int k = 0; k < 20; ++k) {
            auto* wall = new zCVob;
            GiveBox(wall, zVEC3(80, 150, 10));
            wall->SetCollDetDyn(1);
            const float a = float(k) * 0.9f;
            wall->SetPositionWorld(zVEC3(600 * std::sin(a), 0, 600 * std::cos(a)));
            world->AddVob(wall);
            vobs.push_back(wall);
        }
    }
    void Collect() {
        hero->CollectFocusVob(1);
        benchmark::DoNotOptimize(hero->focusVob);
    }
    void Queries() {
        zCArray<zCVob*> found;
        const zVEC3 p = hero->GetPositionWorld();
        zTBBox3D box;
        box.mins = p - zVEC3(kRange, kRange, kRange);
        box.maxs = p + zVEC3(kRange, kRange, kRange);
        world->GetBspTree().CollectVobsInBBox3D(found, box);
        const zVEC3 eye = Raised(hero);
        int hits = 0;
        for (zCVob* v : found) {
            if (v == hero || v->GetVobType() < zVOB_TYPE_MOB) continue;
            hits += world->TraceRayFirstHit(eye, (Raised(v) - eye) * 0.95f, v, 0x900);
        }
        benchmark::DoNotOptimize(hits);
    }
};

tWorkload& Work() {
    static tWorkload w;
    return w;
}

// "ratio": the processor time of one forced collection over that of its box query and rays
// alone; "ms_per_frame": one collection's milliseconds.
void BM_FocusCollectionOverItsQueries(benchmark::State& state) {
    tWorkload& w = Work();
    korvad_bench::TimeRatioLoop(
        state, [&] { w.Collect(); }, [&] { w.Queries(); });
    state.SetItemsProcessed(state.iterations() * kCandidates);
}

} // namespace

BENCHMARK(BM_FocusCollectionOverItsQueries)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

BENCHMARK_MAIN();

// The world's life at scale. Daily routines: 2000 characters with 8 three-hour windows each
// (16000 entries, the starts spread over the minutes of the hour) over a game day of one-minute
// frames, the routine manager's cursor walk against the loop that tests every entry's window in
// every frame and fires the ones that became active; both fire the same entries, the loop finds
// them by the whole scan. Way boxes: 2000 routine characters' boxes over a 1000 m square, 200
// queries of the spawn manager's insert box around cameras across it, the sorted-list query
// against the test of every box. Each pair runs in turn from the same state, on processor time.
#include "engine/base/zError.h"
#include "engine/world/zWaynet.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/session/oWorld.h"
#include "game/session/oWorldTimer.h"
#include "game/session/life/oRtnManager.h"

#include "bench/support/side_by_side.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int kCharacters = 2000;
constexpr int kWindows = 8;
constexpr int kQueries = 200;
constexpr float kArea = 100000;
constexpr float kInsertRange = 4500;

struct tLife {
    oCGame* game = nullptr;
    oCWorld* world = nullptr;
    std::vector<oCNpc*> npcs;
    std::vector<zVEC3> cameras;

    tLife() {
        zerr.SetFilterLevel(-1);
        game = new oCGame;
        world = new oCWorld;
        game->SetWorld(world);
        game->WorldInit();
        rtnMan.SetWorld(world);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> where(0, kArea), near(-1500, 1500);
        for (int i = 0; i < kCharacters; ++i) {
            auto* npc = new oCNpc;
            npc->state.hasRoutine = 1;
            const int minute = i % 60;
            // two places per character: its work and its bed, a few metres to 30 m apart
            const zVEC3 home(where(rng), 0, where(rng));
            const zVEC3 work = home + zVEC3(near(rng), 0, near(rng));
            const zSTRING wpHome("WP_HOME_" + zSTRING(i)), wpWork("WP_WORK_" + zSTRING(i));
            for (const auto& [name, at] : {std::pair{wpHome, home}, std::pair{wpWork, work}}) {
                auto* wp = new zCWaypoint;
                wp->Init(at);
                wp->SetName(name);
                world->GetWayNet()->InsertWaypoint(wp);
            }
            for (int w = 0; w < kWindows; ++w) {
                const int h1 = w * 3, h2 = (w * 3 + 3) % 24;
                // the route search of each change is left out: the waypoints have no ways
                rtnMan.Insert(npc, new oCRtnEntry(h1, minute, h2, minute, 1, w % 2 ? wpWork : wpHome, -1));
            }
            rtnMan.CreateWayBoxes(npc);
            npcs.push_back(npc);
        }
        for (int q = 0; q < kQueries; ++q) cameras.emplace_back(where(rng), 0, where(rng));
    }

    void Clock(int frame) { game->GetWorldTimer()->SetTime(frame / 60, frame % 60); }

    void ManagerDay() {
        Clock(0);
        rtnMan.UpdateGlobalRoutineEntry();
        for (int frame = 0; frame < 24 * 60; ++frame) {
            Clock(frame);
            rtnMan.CheckRoutines();
        }
    }
    void ScanDay() {
        for (int frame = 0; frame < 24 * 60; ++frame) {
            Clock(frame);
            const oCWorldTimer* clock = game->GetWorldTimer();
            for (auto* c = rtnMan.GetList().GetFirstNode(); c; c = c->next) {
                oCRtnEntry* e = c->data;
                oCNpc_States& st = e->npc->state;
                if (st.rtnNow != e && clock->IsTimeBetween(e->hour1, e->min1, e->hour2, e->min2))
                    st.SetRoutine(e, st.rtnNow);
            }
        }
    }

    static zTBBox3D InsertBox(const zVEC3& at) {
        zTBBox3D box;
        box.mins = at - zVEC3(kInsertRange, kInsertRange, kInsertRange);
        box.maxs = at + zVEC3(kInsertRange, kInsertRange, kInsertRange);
        return box;
    }
    void Queries() {
        int found = 0;
        for (const zVEC3& at : cameras) {
            zCList<oCNpc> near;
            rtnMan.CollidesWithWayBox(InsertBox(at), near);
            found += near.GetNumInList();
            near.DeleteList();
        }
        benchmark::DoNotOptimize(found);
    }
    void BruteForce() {
        int found = 0;
        for (const zVEC3& at : cameras) {
            const zTBBox3D q = InsertBox(at);
            zCList<oCNpc> near;
            for (auto* c = rtnMan.GetWayBoxListX().GetFirstNode(); c; c = c->next) {
                const zTBBox3D& b = c->data->bbox;
                bool overlap = true;
                for (int i = 0; i < 3; ++i) overlap = overlap && b.mins[i] <= q.maxs[i] && q.mins[i] <= b.maxs[i];
                if (overlap && !near.IsInList(c->data->npc)) near.Insert(c->data->npc);
            }
            found += near.GetNumInList();
            near.DeleteList();
        }
        benchmark::DoNotOptimize(found);
    }
};

tLife& Life() {
    static tLife life;
    return life;
}

// "ratio": one game day of the routine manager's frames over the same day of the scan of every
// window; "ms_per_day": the manager's milliseconds for the day.
void BM_RoutineDayOverScanningEveryWindow(benchmark::State& state) {
    tLife& l = Life();
    korvad_bench::TimeRatioLoop(
        state, [&] { l.ManagerDay(); }, [&] { l.ScanDay(); }, "ms_per_day");
    state.SetItemsProcessed(state.iterations() * kCharacters * kWindows);
}

// "ratio": 200 way-box queries over the test of every box for the same cameras;
// "ms_per_200": the queries' milliseconds.
void BM_WayBoxQueryOverTestingEveryBox(benchmark::State& state) {
    tLife& l = Life();
    korvad_bench::TimeRatioLoop(
        state, [&] { l.Queries(); }, [&] { l.BruteForce(); }, "ms_per_200");
    state.SetItemsProcessed(state.iterations() * kQueries);
}

} // namespace

BENCHMARK(BM_RoutineDayOverScanningEveryWindow)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_WayBoxQueryOverTestingEveryBox)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();

// The world's life at scale. Daily routines: 2000 characters with 8 three-hour windows each
// (16000 entries, the starts spread over the minutes of the hour) over a game day of one-minute
// frames, the routine manager's cursor walk against a timer list: the entries' start times in one
// sorted array with a cursor that fires every entry whose start the clock passed; both fire the
// same entries with the same calls. Way boxes: 2000 routine characters' boxes over a 1000 m
// square, 200 queries of the spawn manager's insert box around cameras across it, the manager's
// query against a uniform grid of 50 m cells over the same boxes (each box listed in every cell it
// touches, a stamp per box so that it is taken once), both putting the characters found into the
// spawn manager's list. Each pair runs in turn from the same state, on processor time.
#include "engine/base/zError.h"
#include "engine/world/zWaynet.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/session/oWorld.h"
#include "game/session/oWorldTimer.h"
#include "game/session/life/oRtnManager.h"

#include "bench/support/side_by_side.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kCharacters = 2000;
constexpr int kWindows = 8;
constexpr int kQueries = 200;
constexpr float kArea = 100000;
constexpr float kInsertRange = 4500;
constexpr float kCell = 5000;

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
        for (int q = 0; q < kQueries; ++q)
            cameras.emplace_back(where(rng), 0, where(rng));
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
    // The timer list: the entries by start time of day, built once like the manager's list.
    std::vector<std::pair<float, oCRtnEntry*>> timers;

    void MakeTimers() {
        for (const auto& slot : rtnMan.GetList()) {
            oCRtnEntry* e = slot.entry;
            timers.emplace_back(
                e->hour1 * oCWorldTimer::TICKS_PER_HOUR + e->min1 * oCWorldTimer::TICKS_PER_MIN, e);
        }
        std::sort(timers.begin(), timers.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    void TimerDay() {
        Clock(0);
        const float start = game->GetWorldTimer()->timeOfDay;
        std::size_t next = 0;
        while (next < timers.size() && timers[next].first <= start)
            ++next;
        for (int frame = 0; frame < 24 * 60; ++frame) {
            Clock(frame);
            const float now = game->GetWorldTimer()->timeOfDay;
            for (; next < timers.size() && timers[next].first <= now; ++next) {
                oCRtnEntry* e = timers[next].second;
                oCNpc_States& st = e->npc->state;
                st.SetRoutine(e, st.rtnNow);
                if (st.IsInRoutine()) st.StartRtnState(1);
            }
        }
    }

    // The grid: per cell the indices of the boxes that touch it.
    struct tBox {
        zTBBox3D box;
        oCNpc* npc;
    };
    std::vector<tBox> boxes;
    std::vector<std::vector<int>> cells;
    std::vector<unsigned> stamps;
    unsigned stamp = 0;
    int cellsX = 0, cellsZ = 0;
    float originX = 0, originZ = 0;

    int CellX(float x) const { return std::clamp(int(std::floor((x - originX) / kCell)), 0, cellsX - 1); }
    int CellZ(float z) const { return std::clamp(int(std::floor((z - originZ) / kCell)), 0, cellsZ - 1); }
    void MakeGrid() {
        zTBBox3D all;
        all.Init();
        for (auto* c = rtnMan.GetWayBoxListX().GetFirstNode(); c; c = c->next) {
            boxes.push_back({c->data->bbox, c->data->npc});
            for (int i = 0; i < 3; ++i) {
                all.mins[i] = std::min(all.mins[i], c->data->bbox.mins[i]);
                all.maxs[i] = std::max(all.maxs[i], c->data->bbox.maxs[i]);
            }
        }
        originX = all.mins.x;
        originZ = all.mins.z;
        cellsX = int((all.maxs.x - originX) / kCell) + 1;
        cellsZ = int((all.maxs.z - originZ) / kCell) + 1;
        cells.resize(std::size_t(cellsX) * cellsZ);
        stamps.assign(boxes.size(), 0);
        for (int b = 0; b < int(boxes.size()); ++b) {
            const zTBBox3D& box = boxes[b].box;
            for (int z = CellZ(box.mins.z); z <= CellZ(box.maxs.z); ++z)
                for (int x = CellX(box.mins.x); x <= CellX(box.maxs.x); ++x)
                    cells[std::size_t(z) * cellsX + x].push_back(b);
        }
    }
    int GridQueries() {
        int found = 0;
        for (const zVEC3& at : cameras) {
            const zTBBox3D q = InsertBox(at);
            zCList<oCNpc> near;
            ++stamp;
            for (int z = CellZ(q.mins.z); z <= CellZ(q.maxs.z); ++z)
                for (int x = CellX(q.mins.x); x <= CellX(q.maxs.x); ++x)
                    for (int b : cells[std::size_t(z) * cellsX + x]) {
                        if (stamps[b] == stamp) continue;
                        stamps[b] = stamp;
                        const zTBBox3D& box = boxes[b].box;
                        if (box.maxs.x < q.mins.x || box.mins.x > q.maxs.x || box.maxs.y < q.mins.y ||
                            box.mins.y > q.maxs.y || box.maxs.z < q.mins.z || box.mins.z > q.maxs.z)
                            continue;
                        near.Insert(boxes[b].npc); // one box per character
                    }
            found += near.GetNumInList();
            near.DeleteList();
        }
        benchmark::DoNotOptimize(found);
        return found;
    }

    static zTBBox3D InsertBox(const zVEC3& at) {
        zTBBox3D box;
        box.mins = at - zVEC3(kInsertRange, kInsertRange, kInsertRange);
        box.maxs = at + zVEC3(kInsertRange, kInsertRange, kInsertRange);
        return box;
    }
    int Queries() {
        int found = 0;
        for (const zVEC3& at : cameras) {
            zCList<oCNpc> near;
            rtnMan.CollidesWithWayBox(InsertBox(at), near);
            found += near.GetNumInList();
            near.DeleteList();
        }
        benchmark::DoNotOptimize(found);
        return found;
    }

    std::vector<oCRtnEntry*> Routines() const {
        std::vector<oCRtnEntry*> now;
        for (oCNpc* npc : npcs)
            now.push_back(npc->state.rtnNow);
        return now;
    }
    // Both sides must end the day with every character in the same routine entry and find the
    // same characters.
    void Check() {
        MakeTimers();
        MakeGrid();
        ManagerDay();
        const auto byManager = Routines();
        TimerDay();
        const int q = Queries(), g = GridQueries();
        if (byManager != Routines() || q != g)
            std::fprintf(stderr, "life_bench: the sides differ (routines %s, %d and %d found)\n",
                         byManager == Routines() ? "alike" : "differ", q, g);
    }
};

tLife& Life() {
    static tLife* life = [] {
        auto* l = new tLife;
        l->Check();
        return l;
    }();
    return *life;
}

// A round of either side is a fraction of a millisecond: each round repeats it, the same on both
// sides, so that the processor clock and the machine's interruptions weigh less in its ratio.
constexpr int kDaysPerRound = 4;
constexpr int kQueryRepeats = 10;

// "ratio": game days of the routine manager's frames over the same days of the timer list;
// "ms_per_day": the manager's milliseconds for a day.
void BM_RoutineDayOverTimerList(benchmark::State& state) {
    tLife& l = Life();
    korvad_bench::TimeRatioLoop(
        state,
        [&] {
            for (int d = 0; d < kDaysPerRound; ++d) l.ManagerDay();
        },
        [&] {
            for (int d = 0; d < kDaysPerRound; ++d) l.TimerDay();
        },
        "ms_per_round");
    state.counters["ms_per_day"] = state.counters["ms_per_round"] / kDaysPerRound;
    state.SetItemsProcessed(state.iterations() * kDaysPerRound * kCharacters * kWindows);
}

// "ratio": the 200 way-box queries over the uniform grid's for the same cameras;
// "ms_per_200": the manager's milliseconds for the 200.
void BM_WayBoxQueryOverUniformGrid(benchmark::State& state) {
    tLife& l = Life();
    korvad_bench::TimeRatioLoop(
        state,
        [&] {
            for (int r = 0; r < kQueryRepeats; ++r) l.Queries();
        },
        [&] {
            for (int r = 0; r < kQueryRepeats; ++r) l.GridQueries();
        },
        "ms_per_round");
    state.counters["ms_per_200"] = state.counters["ms_per_round"] / kQueryRepeats;
    state.SetItemsProcessed(state.iterations() * kQueryRepeats * kQueries);
}

} // namespace

BENCHMARK(BM_RoutineDayOverTimerList)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_WayBoxQueryOverUniformGrid)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

BENCHMARK_MAIN();

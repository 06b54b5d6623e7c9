// One world frame of 5,000 awake vobs that each move once per frame inside their frame bracket:
// the collision step against the neighbours (100 trigger volumes and each other, found through
// the spatial tree), the touch lists, the re-sort in the tree, and the ground and water tests
// against a level floor of quads. Side by side: the same frame with collision switched off, and
// the reference, a plain loop doing the same collision work over flat arrays: each body moved,
// its swept box looked up in a uniform grid of the bodies and triggers, the same box sweep test
// against every one it overlaps, the move cut where it first meets another body (as the
// engine's point objects answer a hit), the floor quads under it taken as the step's level
// polygons (passed over when the move runs along them), its touch list compared with the last
// frame's, its grid cell kept, its ground quad tested again (and found by cell when it left it)
// and the quads above it looked up for water.
//
// The program prints the frame's processor milliseconds and its time over the reference's
// (median of interleaved rounds with the range) twice. From the start: every round begins from
// the same state, both worlds built anew from the same seed (untimed), and times their first
// frames. Settled: both worlds run a few hundred frames first, by which time the walkers that met
// head on stand pressed together in clusters (most moves end in a hit), and the rounds follow on
// from there.
//
// The collision shape tests of the engine are still few: the box sweep against pass-through
// boxes; the vob-against-vob pairs here use the same box sweep.
#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/math/zPolygon.h"
#include "engine/world/spatial/zCollisionDetector.h"
#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include "bench/support/bench_main.h"
#include "bench/support/side_by_side.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

// The touch events the walkers get, in order, folded into one number (--end_state only).
struct EventLog {
    bool on = false;
    std::uint64_t digest = 1469598103934665603ull, count = 0;
    void Add(std::uint64_t v) {
        digest = (digest ^ v) * 1099511628211ull;
        ++count;
    }
} g_events;

// Walks straight on and turns back at the border.
class Walker : public zCVob {
public:
    void OnTick() override {
        const zVEC3 p = GetNewTrafoObjToWorld().GetTranslation();
        if (p.x + step.x > kHalfWorld || p.x + step.x < -kHalfWorld) step.x = -step.x;
        if (p.z + step.z > kHalfWorld || p.z + step.z < -kHalfWorld) step.z = -step.z;
        Move(step.x, 0, step.z);
    }
    void OnTouch(zCVob* other) override {
        if (g_events.on) Log(1, other);
    }
    void OnUntouch(zCVob* other) override {
        if (g_events.on) Log(2, other);
    }
    void Log(int kind, zCVob* other) {
        const auto* w = dynamic_cast<Walker*>(other);
        g_events.Add(std::uint64_t(kind) << 40 | std::uint64_t(id) << 20 | std::uint64_t(w ? w->id + 1 : 0));
    }
    zVEC3 step;
    int id = 0;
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
            v->id = i;
            v->SetCollDet(collisions ? 1 : 0);
            world->AddVob(v);
            v->SetSleepingMode(zVOB_AWAKE);
            walkers.push_back(v);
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
    std::vector<Walker*> walkers; // the world holds them
};

// One timed frame of a case (a function of its own, for a profile to count).
[[gnu::noinline]] void CaseFrame(Scene& scene) {
    scene.world->DoFrameActivity();
}

void BM_WorldFrame(benchmark::State& state) {
    Scene scene(state.range(0) != 0);
    for (auto _ : state)
        CaseFrame(scene);
    state.SetItemsProcessed(state.iterations() * kVobs);
}
BENCHMARK(BM_WorldFrame)
    ->ArgName("collision")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();


// The same frame once the walkers stand pressed together in clusters.
void BM_WorldFrameSettled(benchmark::State& state) {
    Scene scene(true);
    for (int i = 0; i < 400; ++i)
        scene.world->DoFrameActivity();
    for (auto _ : state)
        CaseFrame(scene);
    state.SetItemsProcessed(state.iterations() * kVobs);
}
BENCHMARK(BM_WorldFrameSettled)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The reference's world: the same bodies and triggers on the same floor, in flat arrays with a
// uniform grid of cells the size of a floor tile.
class PlainWorld {
public:
    explicit PlainWorld(bool collisions) {
        zSRand(4711);
        const float e = kHalfWorld + 1000;
        tile = 2 * e / kTiles;
        origin = -e;
        cells.resize(size_t(kTiles * kTiles));
        for (int i = 0; i < kTriggers; ++i) {
            Body b;
            b.pos = zVEC3(Rand(-kHalfWorld, kHalfWorld), 100, Rand(-kHalfWorld, kHalfWorld));
            b.half = zVEC3(200, 100, 200);
            b.moving = false;
            Add(b);
        }
        for (int i = 0; i < kVobs; ++i) {
            Body b;
            b.pos = zVEC3(Rand(-kHalfWorld, kHalfWorld), 50, Rand(-kHalfWorld, kHalfWorld));
            b.half = zVEC3(20, 50, 20);
            b.step = zVEC3(Rand(-8, 8), 0, Rand(-8, 8));
            b.collides = collisions;
            Add(b);
        }
        for (Body& b : bodies)
            b.ground = FloorAt(b.pos);
    }

    // One frame: every moving body in turn, as the world's frame moves its awake vobs.
    long Frame() {
        long work = 0;
        for (int i = 0; i < int(bodies.size()); ++i) {
            Body& b = bodies[size_t(i)];
            if (!b.moving) continue;
            zVEC3 step = b.step;
            if (b.pos.x + step.x > kHalfWorld || b.pos.x + step.x < -kHalfWorld) b.step.x = step.x = -step.x;
            if (b.pos.z + step.z > kHalfWorld || b.pos.z + step.z < -kHalfWorld) b.step.z = step.z = -step.z;
            float free = 1; // share of the step before the first hit of another body
            if (b.collides) work += Collide(i, step, free);
            b.pos += step * free;
            Resort(i);
            // the ground quad again, or the one below by cell; the quads above for water
            if (!OnFloor(b.ground, b.pos)) b.ground = FloorAt(b.pos);
            work += b.ground + WaterAbove(b.pos);
        }
        return work;
    }

private:
    struct Body {
        zVEC3 pos, half, step;
        bool moving = true, collides = true;
        int cell = -1, ground = -1;
        std::vector<int> touching; // sorted
    };
    zTBBox3D Box(const Body& b) const {
        zTBBox3D box;
        box.mins = b.pos - b.half;
        box.maxs = b.pos + b.half;
        return box;
    }
    int Col(float v) const { return std::clamp(int((v - origin) / tile), 0, kTiles - 1); }
    int CellOf(float x, float z) const {
        const int cx = std::clamp(int((x - origin) / tile), 0, kTiles - 1);
        const int cz = std::clamp(int((z - origin) / tile), 0, kTiles - 1);
        return cz * kTiles + cx;
    }
    void Add(const Body& b) {
        maxHalf = std::max({maxHalf, b.half.x, b.half.z});
        bodies.push_back(b);
        Resort(int(bodies.size()) - 1);
    }
    void Resort(int i) {
        Body& b = bodies[size_t(i)];
        const int cell = CellOf(b.pos.x, b.pos.z);
        if (cell == b.cell) return;
        if (b.cell >= 0) {
            std::vector<int>& old = cells[size_t(b.cell)];
            old.erase(std::find(old.begin(), old.end(), i));
        }
        cells[size_t(cell)].push_back(i);
        b.cell = cell;
    }
    // The sweep of body i by step against everything its swept box overlaps (the cells that box
    // reaches, widened by the largest body's half width); the touch list kept, and free set to
    // the share of the step left before the first moving body it meets (triggers are passed
    // through). Returns the pairs tested.
    long Collide(int i, const zVEC3& step, float& free) {
        Body& b = bodies[size_t(i)];
        const zTBBox3D box = Box(b);
        zTBBox3D swept = box;
        swept.mins += zVEC3(std::min(step.x, 0.0f), std::min(step.y, 0.0f), std::min(step.z, 0.0f));
        swept.maxs += zVEC3(std::max(step.x, 0.0f), std::max(step.y, 0.0f), std::max(step.z, 0.0f));
        touched.clear();
        long tested = 0;
        // the cells whose bodies may overlap the swept box: a body is filed by its centre
        for (int z = Col(swept.mins.z - maxHalf); z <= Col(swept.maxs.z + maxHalf); ++z)
            for (int x = Col(swept.mins.x - maxHalf); x <= Col(swept.maxs.x + maxHalf); ++x)
                for (int k : cells[size_t(z * kTiles + x)]) {
                    if (k == i || !bodies[size_t(k)].collides) continue;
                    const zTBBox3D other = Box(bodies[size_t(k)]);
                    if (!swept.IsIntersecting(other)) continue;
                    ++tested;
                    float t = 0;
                    if (!box.IsIntersectingSweep(step, other, t)) continue;
                    touched.push_back(k);
                    if (bodies[size_t(k)].moving) free = std::min(free, t * 0.95f);
                }
        // The floor quads under the swept box stand for the step's level polygons: one the move
        // runs along or away from is passed over, as the engine does, the rest meet the box test.
        const float down = -step.y; // the move against the up-facing normal
        for (int z = Col(swept.mins.z); z <= Col(swept.maxs.z); ++z)
            for (int x = Col(swept.mins.x); x <= Col(swept.maxs.x); ++x) {
                if (down <= 0) continue;
                tested += 1 + (swept.mins.y <= 0 && swept.maxs.y >= 0 ? 1 : 0);
            }
        std::sort(touched.begin(), touched.end());
        if (touched != b.touching) b.touching = touched;
        return tested;
    }
    // The floor quad below (x, z), by cell.
    int FloorAt(const zVEC3& p) const { return CellOf(p.x, p.z); }
    bool OnFloor(int quad, const zVEC3& p) const {
        if (quad < 0) return false;
        const float x0 = origin + float(quad % kTiles) * tile, z0 = origin + float(quad / kTiles) * tile;
        return p.x >= x0 && p.x < x0 + tile && p.z >= z0 && p.z < z0 + tile && p.y >= 0;
    }
    // Quads of the cell above the point (the floor lies below every body: none).
    int WaterAbove(const zVEC3& p) const { return OnFloor(CellOf(p.x, p.z), p) && p.y < 0 ? 1 : 0; }

    std::vector<Body> bodies;
    std::vector<std::vector<int>> cells;
    std::vector<int> touched;
    float tile = 0, origin = 0;
    float maxHalf = 0; // the largest half width of a body over x and z
};

void BM_PlainCollisionLoop(benchmark::State& state) {
    PlainWorld plain(state.range(0) != 0);
    long work = 0;
    for (auto _ : state)
        work += plain.Frame();
    benchmark::DoNotOptimize(work);
    state.SetItemsProcessed(state.iterations() * kVobs);
}
BENCHMARK(BM_PlainCollisionLoop)
    ->ArgName("collision")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// kFrames frames of each side in turn per round; the worlds made by make() before every round, or
// once and run for their settling frames before the first.
struct Figures {
    std::vector<double> ms, ratios;
};

template <class Worlds> Figures Rounds(bool freshEachRound, int settleFrames, Worlds&& make) {
    constexpr int kRounds = 7, kFrames = 50;
    Figures f;
    long work = 0;
    auto worlds = make();
    for (int r = 0; r < kRounds; ++r) {
        if (freshEachRound && r > 0) {
            worlds.first.reset(); // the world leaves the collision detector it set up
            worlds.second.reset();
            worlds = make();
        }
        if (r == 0)
            for (int i = 0; i < settleFrames; ++i) {
                worlds.first->world->DoFrameActivity();
                work += worlds.second->Frame();
            }
        const double ours = korvad_bench::TimeProcess([&] {
            for (int i = 0; i < kFrames; ++i)
                worlds.first->world->DoFrameActivity();
        });
        const double ref = korvad_bench::TimeProcess([&] {
            for (int i = 0; i < kFrames; ++i)
                work += worlds.second->Frame();
        });
        f.ms.push_back(ours / kFrames * 1000);
        if (ref > 0) f.ratios.push_back(ours / ref);
    }
    benchmark::DoNotOptimize(work);
    return f;
}

void Print(const char* state, bool collisions, const Figures& f) {
    const korvad_bench::RoundRatios ms = korvad_bench::Summarise(f.ms), ratio = korvad_bench::Summarise(f.ratios);
    std::printf("world frame of %d moving vobs, collision %s, %s: %.3f ms (range %.3f-%.3f) per frame; over "
                "the plain loop %.2f (range %.2f-%.2f); processor time, median of %d interleaved rounds\n",
                kVobs, collisions ? "on" : "off", state, ms.median, ms.low, ms.high, ratio.median, ratio.low,
                ratio.high, int(f.ms.size()));
}

void PrintRatios() {
    constexpr int kSettleFrames = 400;
    for (bool collisions : {true, false}) {
        auto make = [collisions] {
            return std::make_pair(std::make_unique<Scene>(collisions), std::make_unique<PlainWorld>(collisions));
        };
        Print("from the start", collisions, Rounds(true, 0, make));
        Print("settled", collisions, Rounds(false, kSettleFrames, make));
    }
    std::fflush(stdout);
}

// --end_state: where the walkers stand after the settling frames and the touch events they got
// on the way, as digests, for telling that a change to the engine left its results as they were.
void PrintEndState() {
    g_events.on = true;
    Scene scene(true);
    for (int i = 0; i < 450; ++i)
        scene.world->DoFrameActivity();
    std::uint64_t where = 1469598103934665603ull;
    for (const Walker* v : scene.walkers) {
        std::uint32_t bits[12];
        std::memcpy(bits, &v->GetTrafoObjToWorld().v[0], sizeof(bits));
        for (std::uint32_t b : bits)
            where = (where ^ b) * 1099511628211ull;
    }
    const int walkers = int(scene.walkers.size());
    std::printf("end state: %d walkers, positions %016llx, %llu touch events %016llx\n", walkers,
                static_cast<unsigned long long>(where), static_cast<unsigned long long>(g_events.count),
                static_cast<unsigned long long>(g_events.digest));
}

// --profile_start, --profile_settled: a fixed count of frames of the case for a profiler (the
// cases above run as many as their time asks), after the settling frames for the second.
void ProfileFrames(int settleFrames) {
    Scene scene(true);
    for (int i = 0; i < settleFrames; ++i)
        scene.world->DoFrameActivity();
    for (int i = 0; i < 5; ++i)
        CaseFrame(scene);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--end_state") == 0) {
        PrintEndState();
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--profile_start") == 0) {
        ProfileFrames(0);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--profile_settled") == 0) {
        ProfileFrames(400);
        return 0;
    }
    return korvad_bench::RunBenchmarks(argc, argv, PrintRatios);
}

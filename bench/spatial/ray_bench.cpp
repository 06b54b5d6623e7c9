// Ray traces through the spatial tree of a fixture level of 100,352 triangles (a bumpy terrain
// of 224 x 224 cells of 10 units): 1,000,000 segments of up to about 250 units, each the
// nearest hit. The reference is the brute-force test of every polygon, run on a 1,012-triangle
// patch of the same level with the first 20,000 of the same rays: its time per ray scaled up by
// the "scale" counter (99.16) stands for the brute force on the whole level; one case runs
// the two side by side on the same 20,000 rays and prints the median ratio. A third case traces families of
// nearly equal rays through a ray cache, beside the same rays uncached. Processor time on every side; each
// case builds its state the same way.
#include "engine/base/zRandom.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zVisual.h"
#include "engine/spatial/zBspTree.h"
#include "engine/spatial/zRayCache.h"

#include "bench/support/side_by_side.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kCells = 224; // 224 * 224 * 2 = 100,352 triangles
constexpr float kCell = 10.0f;
constexpr int kRays = 1000000;
constexpr int kPatchCells = 22; // 22 * 23 * 2 = 1,012 triangles ~ 1,000
constexpr int kPatchRows = 23;

float Height(int x, int z) {
    return static_cast<float>((x * 7 + z * 13) % 11) + static_cast<float>((x * z) % 5) * 0.5f;
}

float Rand01() {
    return static_cast<float>(zRand()) / 32767.0f;
}

struct Level {
    Level() {
        verts.reserve(static_cast<std::size_t>((kCells + 1) * (kCells + 1)));
        for (int x = 0; x <= kCells; ++x)
            for (int z = 0; z <= kCells; ++z)
                verts.push_back(std::make_unique<zCVertex>(zVEC3(x * kCell, Height(x, z), z * kCell)));
        auto at = [this](int x, int z) {
            return verts[static_cast<std::size_t>(x * (kCells + 1) + z)].get();
        };
        for (int x = 0; x < kCells; ++x)
            for (int z = 0; z < kCells; ++z) {
                Tri(at(x, z), at(x + 1, z + 1), at(x, z + 1), x, z);
                Tri(at(x, z), at(x + 1, z), at(x + 1, z + 1), x, z);
            }
    }
    void Tri(zCVertex* a, zCVertex* b, zCVertex* c, int x, int z) {
        polys.push_back(std::make_unique<zCPolygon>());
        zCPolygon* p = polys.back().get();
        p->AllocVerts(3);
        p->SetVertex(0, a);
        p->SetVertex(1, b);
        p->SetVertex(2, c);
        p->CalcNormal();
        all.push_back(p);
        if (x < kPatchCells && z < kPatchRows) patch.push_back(p);
    }
    std::vector<std::unique_ptr<zCVertex>> verts;
    std::vector<std::unique_ptr<zCPolygon>> polys;
    std::vector<zCPolygon*> all, patch;
};

Level& TheLevel() {
    static Level level;
    return level;
}

struct Ray {
    zVEC3 start, end;
};

// The same rays for every case: starts above the terrain, ends below it up to ~180 units away.
std::vector<Ray> MakeRays(int n, float extent) {
    zSRand(4711);
    std::vector<Ray> rays(static_cast<std::size_t>(n));
    for (Ray& r : rays) {
        r.start = zVEC3(Rand01() * extent, 20 + Rand01() * 60, Rand01() * extent);
        r.end = r.start + zVEC3((Rand01() - 0.5f) * 360, -80 - Rand01() * 40, (Rand01() - 0.5f) * 360);
    }
    return rays;
}

// Nearest hits of rays[0 .. n) through the tree; the number of hits.
long TraceTree(zCBspTree& tree, const std::vector<Ray>& rays, std::size_t n) {
    long hits = 0;
    for (std::size_t i = 0; i < n; ++i) {
        zVEC3 at;
        zCPolygon* poly = nullptr;
        hits += tree.TraceRay(rays[i].start, rays[i].end, zRAYFLAG_NEAREST_POLY, at, poly, nullptr);
    }
    return hits;
}

// Every polygon for each of rays[0 .. n), nearest hit, the same 1.001 lengthening.
long TraceBruteForce(const std::vector<zCPolygon*>& polys, const std::vector<Ray>& rays, std::size_t n) {
    long hits = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Ray& r = rays[i];
        const zVEC3 ray = (r.end - r.start) * 1.001f;
        float best = 2;
        for (zCPolygon* p : polys) {
            zVEC3 at;
            float t = 0;
            if (p->CheckRayPolyIntersection(r.start, ray, at, t) && t < best) best = t;
        }
        hits += best < 2;
    }
    return hits;
}

void BM_TreeRays(benchmark::State& state) {
    Level& level = TheLevel();
    zCBspTree tree;
    tree.BuildFromPolys(level.all.data(), static_cast<int>(level.all.size()));
    const std::vector<Ray> rays = MakeRays(kRays, kCells * kCell);
    long hits = 0;
    for (auto _ : state)
        hits += TraceTree(tree, rays, rays.size());
    benchmark::DoNotOptimize(hits);
    state.counters["polys"] = static_cast<double>(level.all.size());
    state.counters["hitShare"] =
        static_cast<double>(hits) / static_cast<double>(rays.size() * state.iterations());
    state.SetItemsProcessed(static_cast<long>(rays.size()) * state.iterations());
}

// Every polygon of the patch for each ray, nearest hit, the same 1.001 lengthening.
void BM_BruteForcePatchRays(benchmark::State& state) {
    Level& level = TheLevel();
    const std::vector<Ray> rays = MakeRays(kRays, kCells * kCell);
    const std::vector<zCPolygon*>& polys = level.patch;
    const int n = static_cast<int>(state.range(0));
    long hits = 0;
    for (auto _ : state)
        hits += TraceBruteForce(polys, rays, static_cast<std::size_t>(n));
    benchmark::DoNotOptimize(hits);
    state.counters["polys"] = static_cast<double>(polys.size());
    // The same rays against the whole level would cost this many times more.
    state.counters["scale"] = static_cast<double>(level.all.size()) / static_cast<double>(polys.size());
    state.SetItemsProcessed(static_cast<long>(n) * state.iterations());
}

// Side by side: the tree against the brute force over the whole level (the patch's time scaled
// up), the same 20,000 rays per round, five interleaved rounds.
void BM_TreeOverBruteForce(benchmark::State& state) {
    Level& level = TheLevel();
    zCBspTree tree;
    tree.BuildFromPolys(level.all.data(), static_cast<int>(level.all.size()));
    const std::vector<Ray> rays = MakeRays(kRays, kCells * kCell);
    const std::size_t n = 20000;
    const double scale = static_cast<double>(level.all.size()) / static_cast<double>(level.patch.size());
    long hits = 0;
    double ratio = 0;
    for (auto _ : state)
        ratio = korvad_bench::PrintMedianRatio(
            "tree rays / brute force on the whole level", 5,
            [&] { return korvad_bench::TimeProcess([&] { hits += TraceTree(tree, rays, n); }); },
            [&] {
                return scale *
                       korvad_bench::TimeProcess([&] { hits += TraceBruteForce(level.patch, rays, n); });
            });
    benchmark::DoNotOptimize(hits);
    state.counters["ratio"] = ratio;
}

// Families of 100 rays, each a small step from the one before (a character's probe).
std::vector<Ray> MakeFamilies(int n) {
    zSRand(815);
    std::vector<Ray> rays(static_cast<std::size_t>(n));
    Ray cur{};
    for (int i = 0; i < n; ++i) {
        if (i % 100 == 0) {
            cur.start = zVEC3(Rand01() * kCells * kCell, 40, Rand01() * kCells * kCell);
            cur.end = cur.start + zVEC3(60, -70, 30);
        }
        const zVEC3 step((Rand01() - 0.5f) * 0.5f, 0, (Rand01() - 0.5f) * 0.5f);
        cur.start += step;
        cur.end += step;
        rays[static_cast<std::size_t>(i)] = cur;
    }
    return rays;
}

void BM_TreeRayFamilies(benchmark::State& state) {
    const bool cached = state.range(0) != 0;
    Level& level = TheLevel();
    zCBspTree tree;
    tree.BuildFromPolys(level.all.data(), static_cast<int>(level.all.size()));
    const std::vector<Ray> rays = MakeFamilies(200000);
    zCRayCache cache;
    long hits = 0;
    for (auto _ : state) {
        for (const Ray& r : rays) {
            zVEC3 at;
            zCPolygon* poly = nullptr;
            if (cached) zCBspTree::SetRayCache(&cache);
            hits += tree.TraceRay(r.start, r.end, zRAYFLAG_NEAREST_POLY, at, poly, nullptr);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(static_cast<long>(rays.size()) * state.iterations());
}

} // namespace

BENCHMARK(BM_TreeRays)->Iterations(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_BruteForcePatchRays)
    ->Arg(20000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_TreeOverBruteForce)->Iterations(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_TreeRayFamilies)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

BENCHMARK_MAIN();

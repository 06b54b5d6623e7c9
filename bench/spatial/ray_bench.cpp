// Ray traces through the spatial tree of fixture levels of 2,048, 20,000 and 100,352 triangles
// (a bumpy terrain of 32 x 32, 100 x 100 and 224 x 224 cells of 10 units): segments of up to
// about 250 units, each the nearest hit. The reference is a flat loop over the same triangles
// (their corners in one array, each ray tested against every triangle, nearest hit), run on the
// same rays; the program prints for each level the tree's processor time per ray over the flat
// loop's (median of interleaved rounds with the range). A further case traces families of nearly
// equal rays through a ray cache, beside the same rays uncached. Processor time on every side;
// each case builds its state the same way.
#include "engine/base/zRandom.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zVisual.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/spatial/zRayCache.h"

#include "bench/support/side_by_side.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kSizes[] = {32, 100, 224}; // cells per side; two triangles a cell
constexpr int kCells = 224;              // the level of the cached families
constexpr float kCell = 10.0f;
constexpr int kRays = 1000000;

float Height(int x, int z) {
    return static_cast<float>((x * 7 + z * 13) % 11) + static_cast<float>((x * z) % 5) * 0.5f;
}

float Rand01() {
    return static_cast<float>(zRand()) / 32767.0f;
}

struct Level {
    explicit Level(int cells) : cells(cells) {
        verts.reserve(static_cast<std::size_t>((cells + 1) * (cells + 1)));
        for (int x = 0; x <= cells; ++x)
            for (int z = 0; z <= cells; ++z)
                verts.push_back(std::make_unique<zCVertex>(zVEC3(x * kCell, Height(x, z), z * kCell)));
        auto at = [this, cells](int x, int z) {
            return verts[static_cast<std::size_t>(x * (cells + 1) + z)].get();
        };
        for (int x = 0; x < cells; ++x)
            for (int z = 0; z < cells; ++z) {
                Tri(at(x, z), at(x + 1, z + 1), at(x, z + 1));
                Tri(at(x, z), at(x + 1, z), at(x + 1, z + 1));
            }
        tree.BuildFromPolys(all.data(), static_cast<int>(all.size()));
    }
    void Tri(zCVertex* a, zCVertex* b, zCVertex* c) {
        polys.push_back(std::make_unique<zCPolygon>());
        zCPolygon* p = polys.back().get();
        p->AllocVerts(3);
        p->SetVertex(0, a);
        p->SetVertex(1, b);
        p->SetVertex(2, c);
        p->CalcNormal();
        all.push_back(p);
        flat.push_back({a->position, b->position - a->position, c->position - a->position});
    }
    float Extent() const { return static_cast<float>(cells) * kCell; }
    struct Flat {
        zVEC3 a, ab, ac;
    };
    int cells;
    std::vector<std::unique_ptr<zCVertex>> verts;
    std::vector<std::unique_ptr<zCPolygon>> polys;
    std::vector<zCPolygon*> all;
    std::vector<Flat> flat; // the reference's triangles
    zCBspTree tree;
};

// Levels made so far; let go before the program's statics end.
std::map<int, std::unique_ptr<Level>>& Levels() {
    static std::map<int, std::unique_ptr<Level>> made;
    return made;
}

Level& TheLevel(int cells) {
    std::unique_ptr<Level>& l = Levels()[cells];
    if (!l) l = std::make_unique<Level>(cells);
    return *l;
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

// The flat loop: every triangle for each of rays[0 .. n), nearest hit (Moeller-Trumbore), the
// same 1.001 lengthening.
long TraceFlat(const std::vector<Level::Flat>& tris, const std::vector<Ray>& rays, std::size_t n) {
    long hits = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Ray& r = rays[i];
        const zVEC3 dir = (r.end - r.start) * 1.001f;
        float best = 2;
        for (const Level::Flat& t : tris) {
            const zVEC3 p = dir ^ t.ac;
            const float det = t.ab * p;
            if (det > -1e-12f && det < 1e-12f) continue;
            const float inv = 1.0f / det;
            const zVEC3 s = r.start - t.a;
            const float u = (s * p) * inv;
            if (u < 0 || u > 1) continue;
            const zVEC3 q = s ^ t.ab;
            const float v = (dir * q) * inv;
            if (v < 0 || u + v > 1) continue;
            const float d = (t.ac * q) * inv;
            if (d >= 0 && d <= 1 && d < best) best = d;
        }
        hits += best < 2;
    }
    return hits;
}

// Rays of a level: as many as keep the flat loop near 2e7 triangle tests (500 .. 20,000).
std::size_t RaysFor(const Level& level) {
    return std::clamp<std::size_t>(20000000 / level.flat.size(), 500, 20000);
}

void BM_TreeRays(benchmark::State& state) {
    Level& level = TheLevel(static_cast<int>(state.range(0)));
    const std::vector<Ray> rays = MakeRays(kRays, level.Extent());
    long hits = 0;
    for (auto _ : state)
        hits += TraceTree(level.tree, rays, rays.size());
    benchmark::DoNotOptimize(hits);
    state.counters["polys"] = static_cast<double>(level.all.size());
    state.counters["hitShare"] =
        static_cast<double>(hits) / static_cast<double>(rays.size() * state.iterations());
    state.SetItemsProcessed(static_cast<long>(rays.size()) * state.iterations());
}

void BM_FlatLoopRays(benchmark::State& state) {
    Level& level = TheLevel(static_cast<int>(state.range(0)));
    const std::vector<Ray> rays = MakeRays(kRays, level.Extent());
    const std::size_t n = RaysFor(level);
    long hits = 0;
    for (auto _ : state)
        hits += TraceFlat(level.flat, rays, n);
    benchmark::DoNotOptimize(hits);
    state.counters["polys"] = static_cast<double>(level.flat.size());
    state.SetItemsProcessed(static_cast<long>(n) * state.iterations());
}

// Side by side on each level: the tree and the flat loop on the same rays, interleaved rounds.
void PrintRatios() {
    constexpr int kRounds = 5;
    for (int cells : kSizes) {
        Level& level = TheLevel(cells);
        const std::vector<Ray> rays = MakeRays(kRays, level.Extent());
        const std::size_t n = RaysFor(level);
        long hits = 0, treeHits = 0, flatHits = 0;
        std::vector<double> ratios;
        for (int r = 0; r < kRounds; ++r) {
            // the tree's share of rays is short: it runs them several times over
            constexpr int kTreeRepeats = 20;
            const double tree = korvad_bench::TimeProcess([&] {
                                    for (int k = 0; k < kTreeRepeats; ++k)
                                        treeHits = TraceTree(level.tree, rays, n);
                                }) /
                                kTreeRepeats;
            const double flat = korvad_bench::TimeProcess([&] { flatHits = TraceFlat(level.flat, rays, n); });
            hits += treeHits + flatHits;
            if (tree > 0 && flat > 0) ratios.push_back(tree / flat);
        }
        benchmark::DoNotOptimize(hits);
        if (ratios.empty()) continue;
        std::printf(
            "tree rays / flat loop over the same %zu triangles: %.5f (range %.5f-%.5f), %zu rays, hits %ld "
            "and %ld, processor time, median of %d interleaved rounds\n",
            level.flat.size(), korvad_bench::Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
            *std::max_element(ratios.begin(), ratios.end()), n, treeHits, flatHits, kRounds);
    }
    std::fflush(stdout);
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
    Level& level = TheLevel(kCells);
    zCBspTree& tree = level.tree;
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

BENCHMARK(BM_TreeRays)
    ->Arg(32)
    ->Arg(100)
    ->Arg(224)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_FlatLoopRays)
    ->Arg(32)
    ->Arg(100)
    ->Arg(224)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_TreeRayFamilies)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatios();
    Levels().clear();
    return 0;
}

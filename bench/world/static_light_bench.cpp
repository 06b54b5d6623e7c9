// The static lighting of the demo courtyard (vertex light and lightmaps of patch size 25 from
// three static lights) and of the demo level family (bench/support/demo_level.h at 1, 2 x 2, 3 x 3,
// 4 x 4 and 6 x 6 copies, 2,292 to 82,512 triangles: the sun's vertex light and lightmaps of patch size
// 25 from a lamp in each building). The reference is the same shadow rays (one per vertex and
// light in reach, one per patch and light it faces) cast one by one straight through the tree on
// one thread. The family's rounds go over the levels in turn, each level made anew (with its
// reference rays) and lit once before it is timed. For every level the program prints the
// lighting on all cores over the straight rays (processor time, every thread counted), the
// lighting's processor time on one thread and on all, the wall-clock gain of four threads and of
// all over one, beside it the gain of the straight rays on four plain threads over one (the most
// the machine's cores give to work with nothing serial in it), and the growth of the time per
// polygon over the smallest level with its exponent (time ~ polygons ^ exponent) taken within
// each round; medians of interleaved rounds with their range. Last, a digest of what the lighting
// made on each level, on one thread and on four, to compare across changes.
#include "engine/base/zDisk.h"
#include "engine/base/zoption.h"
#include "engine/mesh/zFile3ds.h"
#include "engine/world/spatial/zLightmapGen.h"
#include "engine/world/zVob.h"

#include "bench/support/bench_main.h"
#include "bench/support/demo_level.h"
#include "bench/support/side_by_side.h"
#include "tests/engine/world/spatial/static_light_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Ray {
    zVEC3 start, end;
    int flags;
};

void LightWorld(zCWorld& world) {
    const zCWorld::zTStaticWorldLightMode mode = zCWorld::zWLD_LIGHT_VERTLIGHT_LIGHTMAPS_HI_QUAL;
    world.GenerateStaticWorldLighting(mode, nullptr);
    benchmark::DoNotOptimize(zLightmapGen::GetNumLightmaps());
}

// The shadow rays the lighting casts: per light the vertices in its reach (the sun: every
// vertex; an outdoor level's vertices see the sun only), per patch the lights in reach that it
// faces.
std::vector<Ray> GatherRays(zCWorld& world, const std::vector<zCVobLight*>& lights, bool outdoorSun) {
    std::vector<Ray> rays;
    zCMesh* mesh = world.GetBspTree().GetMesh();
    if (outdoorSun) {
        zVEC3 d(0.4495f, -0.866f, -0.2181f);
        d.Normalize();
        for (int i = 0; i < mesh->numVert; ++i) {
            const zVEC3 q = mesh->ShareVert(i)->position;
            rays.push_back({q - d * 10000.0f, q - d * 100.0f, zRAYFLAG_FIRST_HIT});
        }
    } else {
        for (zCVobLight* l : lights) {
            const zVEC3 p = l->GetPositionWorld();
            for (int i = 0; i < mesh->numVert; ++i) {
                const zVEC3 q = mesh->ShareVert(i)->position;
                const float d = (q - p).Length();
                if (d > l->GetRange() || 1 - d * l->lightData.rangeInv <= 0) continue;
                rays.push_back({p, p + (q - p) * 0.96f, zRAYFLAG_FIRST_HIT});
            }
        }
    }
    zLightmapGen::SetPatchSize(25);
    zLightmapGen::CollectStaticLights(&world.GetGlobalVobTree(), zLightmapGen::StaticLights());
    world.GenerateSurfaces(0, nullptr);
    zCArray<zCPatchMap*>& maps = zLightmapGen::RadiosityList();
    for (zCPatchMap* map : maps) {
        const zVEC3 n0 = map->surface[0]->GetPlane().normal;
        for (zCVobLight* l : lights) {
            const zVEC3 p = l->GetPositionWorld();
            for (zCPatch* patch : map->patchList) {
                zVEC3 d = patch->samplePoint - p;
                if (d.Length2() > l->GetRange() * l->GetRange()) continue;
                d.Normalize();
                if (-(d * patch->normal) < 0) continue;
                rays.push_back(
                    {p, patch->position + n0 * 11.0f, zRAYFLAG_IGNORE_TRANSP | zRAYFLAG_NEAREST_POLY});
            }
        }
        delete map;
    }
    maps.DeleteList();
    zLightmapGen::StaticLights().EmptyList();
    return rays;
}

std::vector<zCVobLight*> Lights(lighttest::tLevel& level) {
    std::vector<zCVobLight*> out;
    for (zCVob* v : level.vobs)
        out.push_back(static_cast<zCVobLight*>(v));
    return out;
}
std::vector<Ray> GatherCourtyardRays() {
    lighttest::tLevel level;
    lighttest::BuildCourtyard(level);
    return GatherRays(*level.world, Lights(level), false);
}

// The same rays on plain threads that take runs of them in turn, through the tree's
// shared trace: work with nothing serial in it, so its gain is what the machine's cores give at
// best.
long TraceOnThreads(const zCBspTree& tree, const std::vector<Ray>& rays, int threads) {
    constexpr int kRun = 256;
    std::atomic<std::size_t> next{0};
    std::atomic<long> hits{0};
    auto work = [&] {
        long h = 0;
        for (;;) {
            const std::size_t begin = next.fetch_add(kRun, std::memory_order_relaxed);
            if (begin >= rays.size()) break;
            const std::size_t end = std::min(rays.size(), begin + kRun);
            for (std::size_t i = begin; i < end; ++i) {
                zVEC3 at;
                zCPolygon* poly = nullptr;
                h += tree.TraceRayLevelShared(rays[i].start, rays[i].end, rays[i].flags, at, poly);
            }
        }
        hits += h;
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers)
        t.join();
    return hits;
}

long TraceAll(zCBspTree& tree, const std::vector<Ray>& rays) {
    long hits = 0;
    for (const Ray& r : rays) {
        zVEC3 at;
        zCPolygon* poly = nullptr;
        hits += tree.TraceRay(r.start, r.end, r.flags, at, poly, nullptr);
    }
    return hits;
}

void BM_LightCourtyardAllCores(benchmark::State& state) {
    lighttest::tLightmapTextures textures;
    zerr.SetFilterLevel(-1);
    zStaticLightJobs::SetNumThreads(0);
    lighttest::tLevel level;
    lighttest::BuildCourtyard(level);
    for (auto _ : state)
        LightWorld(*level.world);
    state.counters["lightmaps"] = zLightmapGen::GetNumLightmaps();
    state.counters["threads"] = zStaticLightJobs::GetNumThreads();
}

void BM_LightCourtyardOverStraightRays(benchmark::State& state) {
    lighttest::tLightmapTextures textures;
    zerr.SetFilterLevel(-1);
    zStaticLightJobs::SetNumThreads(0);
    const std::vector<Ray> rays = GatherCourtyardRays();
    lighttest::tLevel level;
    lighttest::BuildCourtyard(level);
    lighttest::tLevel refLevel;
    lighttest::BuildCourtyard(refLevel);
    zCBspTree& tree = refLevel.world->GetBspTree();
    tree.GetRoot();
    long hits = 0;
    double ratio = 0;
    for (auto _ : state) {
        ratio = korvad_bench::PrintMedianRatio(
            "static lighting (all cores) / the same rays straight through the tree (one thread)", 9,
            [&] { return korvad_bench::TimeProcess([&] { LightWorld(*level.world); }); },
            [&] { return korvad_bench::TimeProcess([&] { hits += TraceAll(tree, rays); }); });
    }
    state.counters["ratio"] = ratio;
    state.counters["rays"] = static_cast<double>(rays.size());
    state.counters["threads"] = zStaticLightJobs::GetNumThreads();
    benchmark::DoNotOptimize(hits);

    // wall-clock gain of the threads over one thread (informational)
    auto wall = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        LightWorld(*level.world);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    std::vector<double> gains;
    for (int r = 0; r < 9; ++r) {
        zStaticLightJobs::SetNumThreads(1);
        const double one = wall();
        zStaticLightJobs::SetNumThreads(0);
        const double all = wall();
        gains.push_back(one / all);
    }
    state.counters["wallGainOverOneThread"] = korvad_bench::Median(gains);
    std::printf("static lighting: wall-clock one thread / %d threads = %.2f (median of 9)\n",
                zStaticLightJobs::GetNumThreads(), korvad_bench::Median(gains));
}

double Wall(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::string Range(const std::vector<double>& v, const char* format) {
    char buf[96];
    const std::string f = std::string(format) + " (range " + format + "-" + format + ")";
    std::snprintf(buf, sizeof buf, f.c_str(), korvad_bench::Median(v), *std::min_element(v.begin(), v.end()),
                  *std::max_element(v.begin(), v.end()));
    return buf;
}

constexpr int kFamily[] = {1, 2, 3, 4, 6};
constexpr int kFewThreads = 4;

// One level of the family with its lamps and its straight rays.
struct FamilyLevel {
    explicit FamilyLevel(int size) : level(size) {
        if (!level.ok) return;
        lamps = lighttest::AddDemoLevelLamps(level.world, size, korvad_bench::DemoLevel::kCell);
        zStaticLightJobs::SetNumThreads(0);
        rays = GatherRays(level.world, lamps, true);
        level.world.GetBspTree().GetRoot();
    }
    ~FamilyLevel() {
        for (zCVobLight* l : lamps) {
            level.world.RemoveVob(l);
            l->Release();
        }
    }
    korvad_bench::DemoLevel level;
    std::vector<zCVobLight*> lamps;
    std::vector<Ray> rays;
};

// Rounds over the levels in turn, each level made anew in each round (one at a time: the copies
// of the demo level share their materials) and lit once before it is timed: the straight rays,
// the lighting on all threads, on kFewThreads and on one. The growth of a level's time per
// polygon over the smallest level's (and its exponent: time ~ polygons ^ exponent) is taken
// within each round.
void PrintFamily() {
    lighttest::tLightmapTextures textures;
    zerr.SetFilterLevel(-1);
    constexpr int kRounds = 7;
    constexpr int kSizes = static_cast<int>(std::size(kFamily));
    struct Figures {
        int polys = 0;
        std::size_t rays = 0;
        std::vector<double> ratio, one, all, gain, fewGain, rayGain, perPoly, growth, exponent;
    } figures[kSizes];
    long hits = 0;
    for (int r = 0; r < kRounds; ++r) {
        for (int k = 0; k < kSizes; ++k) {
            FamilyLevel f(kFamily[k]);
            if (!f.level.ok) continue;
            Figures& out = figures[k];
            out.polys = f.level.numPolys;
            out.rays = f.rays.size();
            zCBspTree& tree = f.level.world.GetBspTree();
            auto light = [&](int threads, double& cpu) {
                zStaticLightJobs::SetNumThreads(threads);
                return Wall([&] { cpu = korvad_bench::TimeProcess([&] { LightWorld(f.level.world); }); });
            };
            double cpuAll = 0, cpuFew = 0, cpuOne = 0;
            light(0, cpuAll);
            const double straight = korvad_bench::TimeProcess([&] { hits += TraceAll(tree, f.rays); });
            const double wallAll = light(0, cpuAll);
            const double wallFew = light(kFewThreads, cpuFew);
            const double wallOne = light(1, cpuOne);
            const double raysOne = Wall([&] { hits += TraceOnThreads(tree, f.rays, 1); });
            const double raysFew = Wall([&] { hits += TraceOnThreads(tree, f.rays, kFewThreads); });
            out.ratio.push_back(cpuAll / straight);
            out.all.push_back(cpuAll);
            out.one.push_back(cpuOne);
            out.gain.push_back(wallOne / wallAll);
            out.fewGain.push_back(wallOne / wallFew);
            out.rayGain.push_back(raysOne / raysFew);
            out.perPoly.push_back(cpuOne / f.level.numPolys);
        }
        for (Figures& f : figures) {
            if (f.perPoly.size() != static_cast<std::size_t>(r + 1) || figures[0].perPoly.empty()) continue;
            const double g = f.perPoly.back() / figures[0].perPoly.back();
            const double n = double(f.polys) / double(figures[0].polys);
            f.growth.push_back(g);
            if (n > 1) f.exponent.push_back(1 + std::log(g) / std::log(n));
        }
    }
    // what the lighting made, bit for bit (lightmap texels and mapping, vertex light and
    // normals), on one thread and on kFewThreads: a faster lighting must leave it as it is
    std::uint64_t digests[kSizes][2] = {};
    for (int k = 0; k < kSizes; ++k) {
        FamilyLevel f(kFamily[k]);
        if (!f.level.ok) continue;
        for (int t = 0; t < 2; ++t) {
            zStaticLightJobs::SetNumThreads(t == 0 ? 1 : kFewThreads);
            LightWorld(f.level.world);
            digests[k][t] = lighttest::LightDigest(f.level.world.GetBspTree().GetMesh());
        }
    }
    zStaticLightJobs::SetNumThreads(0);
    benchmark::DoNotOptimize(hits);
    for (int k = 0; k < kSizes; ++k) {
        const Figures& f = figures[k];
        if (f.perPoly.empty()) {
            std::printf("demo level family %d: the level did not compile\n", kFamily[k]);
            continue;
        }
        std::printf(
            "demo level family %d (%d triangles, %zu rays): all cores (%d threads) / straight rays %s; "
            "processor time one thread %s s, all threads %s s; wall gain over one thread of %d threads %s, "
            "of "
            "all %s (the straight rays on %d plain threads: %s); time per polygon over the smallest "
            "level's %s, growth exponent %s (medians of %d interleaved rounds)\n",
            kFamily[k], f.polys, f.rays, zStaticLightJobs::GetNumThreads(), Range(f.ratio, "%.2f").c_str(),
            Range(f.one, "%.3f").c_str(), Range(f.all, "%.3f").c_str(), kFewThreads,
            Range(f.fewGain, "%.2f").c_str(), Range(f.gain, "%.2f").c_str(), kFewThreads,
            Range(f.rayGain, "%.2f").c_str(), Range(f.growth, "%.2f").c_str(),
            f.exponent.empty() ? "-" : Range(f.exponent, "%.2f").c_str(), kRounds);
        std::printf("demo level family %d: lighting digest %016llx on one thread, %016llx on %d threads\n",
                    kFamily[k], static_cast<unsigned long long>(digests[k][0]),
                    static_cast<unsigned long long>(digests[k][1]), kFewThreads);
    }
    std::fflush(stdout);
}

} // namespace

BENCHMARK(BM_LightCourtyardAllCores)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_LightCourtyardOverStraightRays)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

int main(int argc, char** argv) {
    return korvad_bench::RunBenchmarks(argc, argv, PrintFamily);
}

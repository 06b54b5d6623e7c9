// The static lighting of the demo courtyard (vertex light and lightmaps of patch size 25 from
// three static lights) and of the compiled demo level (the sun's vertex light, lightmaps of
// patch size 25 from a lamp in each building) on every core the machine has. The reference is the same shadow
// rays (one per vertex and light in reach, one per patch and light it faces) cast one by one straight through
// the tree on one thread. Every round lights the same level again (the lighting starts by clearing what the
// last one made); the reference rays are gathered once. Processor time on both sides (every thread counted);
// the wall-clock gain of the threads over one thread is printed beside it.
#include "engine/base/zDisk.h"
#include "engine/base/zoption.h"
#include "engine/mesh/zFile3ds.h"
#include "engine/spatial/zLightmapGen.h"
#include "engine/world/zVob.h"

#include "bench/support/side_by_side.h"
#include "tests/engine/spatial/static_light_support.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <cstdio>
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

// The compiled demo level with a lamp in each building, read from a copy of the demo files.
class tDemoLevel {
public:
    tDemoLevel() {
        root = (std::filesystem::temp_directory_path() / "korvad_static_light_bench").string();
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root + "/WORLDS");
        std::filesystem::create_directories(root + "/MESHES");
        const std::string src = KORVAD_SOURCE_DIR;
        std::filesystem::copy_file(src + "/demo/data/meshes/DEMO_LEVEL.3DS", root + "/MESHES/DEMO_LEVEL.3DS");
        std::filesystem::copy_file(src + "/demo/data/worlds/DEMO_LEVEL.YRV", root + "/WORLDS/DEMO_LEVEL.YRV");
        zFILE::SetRootDirectory(zSTRING(root));
        savedOptions = zoptions;
        options.Init("", false);
        options.SetDirString(DIR_WORLD, "\\WORLDS\\");
        options.SetDirString(DIR_MESHES, "\\MESHES\\");
        zoptions = &options;
        zCMesh::S_RegisterStandardImporters();
        zCVisual::InitVisualSystem();
        ok = world.LoadWorld("DEMO_LEVEL.YRV", zCWorld::zWLD_LOAD_TOOL_NO_TREE) &&
             world.CompileWorld(zBSP_MODE_OUTDOOR, 0.5f, 0, 0, nullptr) == 1;
        lamps = lighttest::AddDemoLevelLamps(world);
    }
    ~tDemoLevel() {
        for (zCVobLight* l : lamps) {
            world.RemoveVob(l);
            l->Release();
        }
        world.DisposeWorld();
        zCVisual::CleanupVisualSystem();
        zCFile3DS::S_ReleaseKeptMaterials();
        zoptions = savedOptions;
        std::filesystem::remove_all(root);
    }
    tDemoLevel(const tDemoLevel&) = delete;
    tDemoLevel& operator=(const tDemoLevel&) = delete;

    std::string root;
    zCOption options;
    zCOption* savedOptions = nullptr;
    zCWorld world;
    std::vector<zCVobLight*> lamps;
    bool ok = false;
};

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

void BM_LightDemoLevelOverStraightRays(benchmark::State& state) {
    lighttest::tLightmapTextures textures;
    zerr.SetFilterLevel(-1);
    zStaticLightJobs::SetNumThreads(0);
    tDemoLevel level;
    if (!level.ok) {
        state.SkipWithError("the demo level did not load and compile");
        return;
    }
    const std::vector<Ray> rays = GatherRays(level.world, level.lamps, true);
    zCBspTree& tree = level.world.GetBspTree();
    tree.GetRoot();
    long hits = 0;
    double ratio = 0;
    for (auto _ : state) {
        ratio = korvad_bench::PrintMedianRatio(
            "demo level static lighting (all cores) / the same rays straight through the tree (one thread)",
            9, [&] { return korvad_bench::TimeProcess([&] { LightWorld(level.world); }); },
            [&] { return korvad_bench::TimeProcess([&] { hits += TraceAll(tree, rays); }); });
    }
    state.counters["ratio"] = ratio;
    state.counters["rays"] = static_cast<double>(rays.size());
    state.counters["lightmaps"] = zLightmapGen::GetNumLightmaps();
    state.counters["threads"] = zStaticLightJobs::GetNumThreads();
    benchmark::DoNotOptimize(hits);
}

} // namespace

BENCHMARK(BM_LightCourtyardAllCores)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_LightCourtyardOverStraightRays)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

BENCHMARK(BM_LightDemoLevelOverStraightRays)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

BENCHMARK_MAIN();

// Loading a generated world file of 50,000 vobs (a tree of groups, each vob named and placed)
// with its waypoint network, in BIN_SAFE and ASCII, side by side with reading the same file's
// bytes raw through the file layer (the reference). Each round starts from an empty world made
// outside the timing.
#include "bench/support/side_by_side.h"

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zRandom.h"
#include "engine/base/zoption.h"
#include "engine/world/zVob.h"
#include "engine/world/zWaynet.h"
#include "engine/world/zWorld.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kVobs = 50000;
constexpr int kGroup = 50; // vobs per group: a group vob with 49 children

float Rand(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(zRand()) / 32767.0f;
}

struct Files {
    Files() {
        root = (std::filesystem::temp_directory_path() / "korvad-world-bench").string();
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root + "/WORLDS");
        zFILE::SetRootDirectory(zSTRING(root));
        options.Init("", false);
        options.SetDirString(DIR_WORLD, "\\WORLDS\\");
        zoptions = &options;
        zerr.SetTarget(0);
        zerr.SetFilterLevel(-1);
        zSRand(4711);
        zCWorld world;
        zCVob* group = nullptr;
        for (int i = 0; i < kVobs; ++i) {
            auto* v = new zCVob;
            v->SetVobName(zSTRING("VOB_") + zSTRING(i));
            v->SetPositionWorld(zVEC3(Rand(-50000, 50000), Rand(0, 2000), Rand(-50000, 50000)));
            if (i % kGroup == 0) {
                world.AddVob(v);
                group = v;
            } else {
                world.AddVobAsChild(v, group);
            }
            v->Release();
        }
        zCWayNet* net = world.GetWayNet();
        zCWaypoint* prev = nullptr;
        for (int i = 0; i < 1000; ++i) {
            zCWaypoint* wp = net->InsertWaypoint(Rand(-50000, 50000), 0, Rand(-50000, 50000));
            wp->SetName(zSTRING("WP_") + zSTRING(i));
            if (prev) net->CreateWay(prev, wp);
            prev = wp;
        }
        world.SaveWorld("BIG_BINSAFE.YRV", zCWorld::zWLD_SAVE_LEVEL_NO_TREE, 1, 0);
        world.SaveWorld("BIG_ASCII.YRV", zCWorld::zWLD_SAVE_LEVEL_NO_TREE, 0, 0);
    }
    ~Files() {
        zoptions = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string root;
    zCOption options;
};

Files& TheFiles() {
    static Files files;
    return files;
}

// The file's bytes through the file layer, in one read.
long ReadRaw(const char* name) {
    zoptions->ChangeDir(DIR_WORLD);
    zFILE_FILE f{zSTRING(name)};
    if (f.Open(false) != 0) return 0;
    std::vector<char> bytes(static_cast<std::size_t>(f.Size()));
    const long got = f.Read(bytes.data(), static_cast<long>(bytes.size()));
    f.Close();
    benchmark::DoNotOptimize(bytes.data());
    return got;
}

double TimeLoad(const char* name) {
    auto world = std::make_unique<zCWorld>();
    int ok = 0;
    const double s =
        korvad_bench::TimeProcess([&] { ok = world->LoadWorld(name, zCWorld::zWLD_LOAD_TOOL_NO_TREE); });
    const bool whole = ok && world->GetNumVobs() == kVobs;
    world.reset();
    return whole ? s : -1;
}

void BM_LoadWorldFile(benchmark::State& state) {
    TheFiles();
    const char* name = state.range(0) ? "BIG_ASCII.YRV" : "BIG_BINSAFE.YRV";
    double ratio = 0;
    for (auto _ : state)
        ratio = korvad_bench::PrintMedianRatio(
            state.range(0) ? "load of 50,000 vobs, ASCII / raw read of the file"
                           : "load of 50,000 vobs, BIN_SAFE / raw read of the file",
            5, [&] { return TimeLoad(name); },
            [&] {
                long got = 0;
                const double s = korvad_bench::TimeProcess([&] { got = ReadRaw(name); });
                return got > 0 ? s : -1;
            });
    state.counters["ratio"] = ratio;
}
BENCHMARK(BM_LoadWorldFile)->ArgName("ascii")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

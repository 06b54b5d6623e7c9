// Loading generated world files of 5,000, 15,000 and 50,000 vobs (a tree of groups, each vob
// named and placed) with a waypoint network of a vob in fifty, in each encoding: ASCII and
// BIN_SAFE (level files) and BINARY (a game state, loaded over an empty world), side by side
// with reading the same file's bytes raw through the file layer (the reference, repeated for as
// long as the load took and averaged, so that a short read is timed well). Each round
// starts from an empty world made outside the timing. The program prints, for every size and
// encoding, the load's processor time over the raw read's (median of interleaved rounds with the
// range) and the load's time per vob. The files live in a temporary directory of the run.
#include "bench/support/bench_main.h"
#include "bench/support/scratch_dir.h"
#include "bench/support/side_by_side.h"

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zRandom.h"
#include "engine/base/zoption.h"
#include "engine/world/zVob.h"
#include "engine/world/zWaynet.h"
#include "engine/world/zWorld.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// BIN_SAFE keeps at most 65535 distinct names in a file
constexpr int kSizes[] = {5000, 15000, 50000};
constexpr int kGroup = 50; // vobs per group: a group vob with 49 children

struct Encoding {
    const char* name;
    int binary;
    zCWorld::zTWorldSaveMode save;
    zCWorld::zTWorldLoadMode load;
};
constexpr Encoding kEncodings[] = {
    {"ASCII", 0, zCWorld::zWLD_SAVE_LEVEL_NO_TREE, zCWorld::zWLD_LOAD_TOOL_NO_TREE},
    {"BIN_SAFE", 1, zCWorld::zWLD_SAVE_LEVEL_NO_TREE, zCWorld::zWLD_LOAD_TOOL_NO_TREE},
    {"BINARY", 1, zCWorld::zWLD_SAVE_GAME_STATE, zCWorld::zWLD_LOAD_GAME_SAVED_VOBTREE},
};

float Rand(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(zRand()) / 32767.0f;
}

std::string FileName(int vobs, const Encoding& e) {
    return "BIG" + std::to_string(vobs) + "_" + e.name + ".YRV";
}

struct Files {
    Files() {
        std::filesystem::create_directories(root + "/WORLDS");
        zFILE::SetRootDirectory(zSTRING(root));
        options.Init("", false);
        options.SetDirString(DIR_WORLD, "\\WORLDS\\");
        zoptions = &options;
        zerr.SetTarget(0);
        zerr.SetFilterLevel(-1);
        for (int vobs : kSizes) {
            zSRand(4711);
            zCWorld world;
            zCVob* group = nullptr;
            for (int i = 0; i < vobs; ++i) {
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
            for (int i = 0; i < vobs / kGroup; ++i) {
                zCWaypoint* wp = net->InsertWaypoint(Rand(-50000, 50000), 0, Rand(-50000, 50000));
                wp->SetName(zSTRING("WP_") + zSTRING(i));
                if (prev) net->CreateWay(prev, wp);
                prev = wp;
            }
            for (const Encoding& e : kEncodings)
                world.SaveWorld(FileName(vobs, e).c_str(), e.save, e.binary, 0);
        }
    }
    ~Files() { zoptions = nullptr; }
    korvad_bench::ScratchDir dir{"korvad_world_bench"};
    std::string root = dir.Path();
    zCOption options;
};

Files& TheFiles() {
    static Files files;
    return files;
}

// The file's bytes through the file layer, in one read.
long ReadRaw(const std::string& name) {
    zoptions->ChangeDir(DIR_WORLD);
    zFILE_FILE f{zSTRING(name.c_str())};
    if (f.Open(false) != 0) return 0;
    std::vector<char> bytes(static_cast<std::size_t>(f.Size()));
    const long got = f.Read(bytes.data(), static_cast<long>(bytes.size()));
    f.Close();
    benchmark::DoNotOptimize(bytes.data());
    return got;
}

double TimeLoad(int vobs, const Encoding& e) {
    auto world = std::make_unique<zCWorld>();
    int ok = 0;
    const std::string name = FileName(vobs, e);
    const double s = korvad_bench::TimeProcess([&] { ok = world->LoadWorld(name.c_str(), e.load); });
    const bool whole = ok && world->GetNumVobs() == vobs;
    world.reset();
    return whole ? s : -1;
}

// Seconds of one raw read, averaged over as many reads as the load takes time.
double TimeRaw(int vobs, const Encoding& e, double loadSeconds) {
    long got = 0;
    const std::string name = FileName(vobs, e);
    int reads = 0;
    const double s = korvad_bench::TimeProcess([&] {
        const double t0 = korvad_bench::ProcessSeconds();
        do {
            got = ReadRaw(name);
            ++reads;
        } while (got > 0 && korvad_bench::ProcessSeconds() - t0 < loadSeconds);
    });
    return got > 0 ? s / reads : -1;
}

void BM_LoadWorldFile(benchmark::State& state) {
    TheFiles();
    const int vobs = static_cast<int>(state.range(0));
    const Encoding& e = kEncodings[state.range(1)];
    for (auto _ : state)
        if (TimeLoad(vobs, e) < 0) {
            state.SkipWithError("load failed");
            break;
        }
    state.SetItemsProcessed(state.iterations() * vobs);
}
BENCHMARK(BM_LoadWorldFile)
    ->ArgNames({"vobs", "encoding"})
    ->ArgsProduct({{5000, 15000, 50000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

void PrintRatios() {
    TheFiles();
    constexpr int kRounds = 5;
    for (int vobs : kSizes)
        for (const Encoding& e : kEncodings) {
            std::vector<double> ratios, ours;
            for (int r = 0; r < kRounds; ++r) {
                const double a = TimeLoad(vobs, e), b = a > 0 ? TimeRaw(vobs, e, a) : -1;
                if (a <= 0 || b <= 0) break;
                ratios.push_back(a / b);
                ours.push_back(a);
            }
            if (ratios.size() != kRounds) {
                std::printf("load of %d vobs, %s: not measured\n", vobs, e.name);
                continue;
            }
            std::printf(
                "load of %d vobs, %s / raw read of the file: %.2f (range %.2f-%.2f), %.2f us per vob, "
                "processor time, median of %d interleaved rounds\n",
                vobs, e.name, korvad_bench::Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), korvad_bench::Median(ours) * 1e6 / vobs,
                kRounds);
        }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    return korvad_bench::RunBenchmarks(argc, argv, PrintRatios);
}

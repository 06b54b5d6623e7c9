// 3D Studio export and import of generated floors of 5,000 to 180,000 triangles (the larger
// ones are written as several 3D Studio objects). BM_Read3DSBytes reads the same file's bytes
// through the file layer, beside the load. After the cases the program prints the time per
// polygon of each size relative to the smallest (1 = linear): in every round each size is loaded
// and saved in turn, each timing repeated over about as many polygons as the largest size has,
// and the ratio to the smallest size of the same round counts; the median of the rounds' ratios
// is printed with their range. Processor time; files only in a temporary directory of the run.
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/mesh/zFile3ds.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"

#include <benchmark/benchmark.h>

#include "bench/support/bench_main.h"
#include "bench/support/scratch_dir.h"
#include "bench/support/side_by_side.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A floor of cells x cells squares, two triangles each, one material.
zCMesh* Floor(int cells) {
    static zCMaterial* mat = new zCMaterial("BENCH_3DS_MAT");
    auto* m = new zCMesh;
    m->AllocVerts((cells + 1) * (cells + 1));
    m->AllocPolys(2 * cells * cells);
    std::vector<zCVertex*> v;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            v.push_back(m->AddVertex(zVEC3(x * 100.0f, 0, z * 100.0f)));
    auto at = [&](int x, int z) { return v[static_cast<std::size_t>(z * (cells + 1) + x)]; };
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            m->AddPoly(at(x, z), at(x + 1, z + 1), at(x + 1, z))->SetMaterial(mat);
            m->AddPoly(at(x, z), at(x, z + 1), at(x + 1, z + 1))->SetMaterial(mat);
        }
    m->CalcBBox3D(1);
    return m;
}

// The run's directory as the file system's root, made on first use.
void Scratch() {
    static korvad_bench::ScratchDir dir("korvad_import_bench");
    static const bool rooted = zFILE::SetRootDirectory(zSTRING(dir.Path()));
    (void)rooted;
}

// cells x cells floors: 5k, 20k, 45k, 80k and 180k triangles
#define KORVAD_3DS_SIZES ->Arg(50)->Arg(100)->Arg(150)->Arg(200)->Arg(300)
const int kSizes[] = {50, 100, 150, 200, 300};

zSTRING FileFor(int cells) {
    Scratch();
    return "\\BENCH" + zSTRING(cells) + ".3DS";
}

// The floor's file, written once per size.
const zSTRING& Written(int cells) {
    static std::vector<std::unique_ptr<zSTRING>> done(400);
    if (!done[static_cast<std::size_t>(cells)]) {
        const zSTRING name = FileFor(cells);
        zCMesh* mesh = Floor(cells);
        zCFile3DS().Save3DS(name, mesh);
        mesh->Release();
        done[static_cast<std::size_t>(cells)] = std::make_unique<zSTRING>(name);
    }
    return *done[static_cast<std::size_t>(cells)];
}

bool SaveOnce(const zSTRING& name, zCMesh* mesh) {
    return zCFile3DS().Save3DS(name, mesh) != 0;
}

int LoadOnce(const zSTRING& name) {
    auto* mesh = new zCMesh;
    const int polys = zCFile3DS().Load3DS(name, mesh) ? mesh->numPoly : -1;
    mesh->Release();
    return polys;
}

long ReadBytes(const zSTRING& name) {
    std::unique_ptr<zFILE> f(zfactory ? zfactory->CreateZFile(name) : new zFILE_VDFS(name));
    if (f->Open(false) != zFILE_OK) return -1;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(f->Size()));
    const long got = f->Read(bytes.data(), static_cast<long>(bytes.size()));
    f->Close();
    benchmark::DoNotOptimize(bytes.data());
    return got;
}

void BM_Save3DS(benchmark::State& state) {
    const zSTRING name = FileFor(static_cast<int>(state.range(0))) + "OUT";
    zCMesh* mesh = Floor(static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (!SaveOnce(name, mesh)) state.SkipWithError("save failed");
    state.SetItemsProcessed(state.iterations() * mesh->numPoly);
    mesh->Release();
}
BENCHMARK(BM_Save3DS) KORVAD_3DS_SIZES->Unit(benchmark::kMillisecond);

void BM_Load3DS(benchmark::State& state) {
    const zSTRING& name = Written(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const int polys = LoadOnce(name);
        if (polys < 0) state.SkipWithError("load failed");
        state.SetItemsProcessed(state.items_processed() + polys);
    }
}
BENCHMARK(BM_Load3DS) KORVAD_3DS_SIZES->Unit(benchmark::kMillisecond);

// The raw read of the same bytes that BM_Load3DS reads.
void BM_Read3DSBytes(benchmark::State& state) {
    const zSTRING& name = Written(static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (ReadBytes(name) < 0) state.SkipWithError("read failed");
}
BENCHMARK(BM_Read3DSBytes) KORVAD_3DS_SIZES->Unit(benchmark::kMillisecond);

// Seconds per polygon of every size over that of the smallest, for load and save.
void PrintGrowth() {
    constexpr int kRounds = 7;
    const int n = static_cast<int>(sizeof kSizes / sizeof kSizes[0]);
    const double largest = 2.0 * kSizes[n - 1] * kSizes[n - 1];
    std::vector<zCMesh*> meshes;
    for (int cells : kSizes) {
        Written(cells);
        meshes.push_back(Floor(cells));
    }
    // per size: seconds per polygon of every round, and the rounds' ratios to the smallest size
    struct tSeries {
        std::vector<double> perPoly, ratio;
    };
    std::vector<tSeries> load(static_cast<std::size_t>(n)), save(static_cast<std::size_t>(n));
    for (int r = 0; r < kRounds; r++)
        for (int i = 0; i < n; i++) {
            const std::size_t k = static_cast<std::size_t>(i);
            const double polys = 2.0 * kSizes[i] * kSizes[i];
            const int reps = std::max(1, static_cast<int>(largest / polys + 0.5));
            const zSTRING& name = Written(kSizes[i]);
            load[k].perPoly.push_back(korvad_bench::TimeProcess([&] {
                                          for (int t = 0; t < reps; ++t)
                                              LoadOnce(name);
                                      }) /
                                      (polys * reps));
            save[k].perPoly.push_back(korvad_bench::TimeProcess([&] {
                                          for (int t = 0; t < reps; ++t)
                                              SaveOnce(name + "OUT", meshes[k]);
                                      }) /
                                      (polys * reps));
            load[k].ratio.push_back(load[k].perPoly.back() / load[0].perPoly.back());
            save[k].ratio.push_back(save[k].perPoly.back() / save[0].perPoly.back());
        }
    auto lo = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    auto hi = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    for (int i = 0; i < n; i++) {
        const tSeries& l = load[static_cast<std::size_t>(i)];
        const tSeries& s = save[static_cast<std::size_t>(i)];
        std::printf(
            "3DS %d polygons: time per polygon over the 5k case: load %.2f (range %.2f-%.2f), save %.2f "
            "(range %.2f-%.2f); %.3f / %.3f us per polygon; processor time, medians of %d interleaved "
            "rounds\n",
            2 * kSizes[i] * kSizes[i], korvad_bench::Median(l.ratio), lo(l.ratio), hi(l.ratio),
            korvad_bench::Median(s.ratio), lo(s.ratio), hi(s.ratio), korvad_bench::Median(l.perPoly) * 1e6,
            korvad_bench::Median(s.perPoly) * 1e6, kRounds);
    }
    std::fflush(stdout);
    for (zCMesh* m : meshes)
        m->Release();
}

} // namespace

int main(int argc, char** argv) {
    return korvad_bench::RunBenchmarks(argc, argv, PrintGrowth);
}

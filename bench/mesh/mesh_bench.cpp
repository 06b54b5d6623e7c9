// The compiled mesh file and feature sharing on a generated level-sized mesh: 200,000 triangles
// (a 400 x 250 grid of squares, each cut in two) of eight materials, with planar texture
// coordinates and flat normals. After the cases the program prints how triangle merging grows
// over linear (processor time per triangle, large grid over small, median of five interleaved
// rounds).
#include "engine/base/zDisk.h"
#include "engine/base/zoption.h"
#include "engine/mesh/zFile3d.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"

#include <benchmark/benchmark.h>

#include "bench/support/bench_main.h"
#include "bench/support/side_by_side.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kCellsX = 400, kCellsZ = 250; // 2 x 100,000 triangles

zCOption g_options;

// heightStep 0: a flat floor, else an uneven one (every triangle a plane of its own)
zCMesh* BuildGrid(int cellsX = kCellsX, int cellsZ = kCellsZ, int heightStep = 1) {
    static std::vector<zCMaterial*> mats;
    if (mats.empty())
        for (int i = 0; i < 8; ++i)
            mats.push_back(new zCMaterial(("BENCH_MAT_" + std::to_string(i)).c_str()));
    auto* m = new zCMesh;
    m->AllocVerts((cellsX + 1) * (cellsZ + 1));
    m->AllocPolys(2 * cellsX * cellsZ);
    std::vector<zCVertex*> v;
    for (int z = 0; z <= cellsZ; ++z)
        for (int x = 0; x <= cellsX; ++x)
            v.push_back(m->AddVertex(
                zVEC3(x * 100.0f, static_cast<float>(((x * 7 + z * 13) % 5) * heightStep), z * 100.0f)));
    auto at = [&](int x, int z) { return v[static_cast<std::size_t>(z * (cellsX + 1) + x)]; };
    for (int z = 0; z < cellsZ; ++z)
        for (int x = 0; x < cellsX; ++x) {
            zCMaterial* mat = mats[static_cast<std::size_t>((x / 50 + z / 50) % 8)];
            zCVertex* q[4] = {at(x, z), at(x + 1, z), at(x + 1, z + 1), at(x, z + 1)};
            zCPolygon* a = m->AddPoly(q[0], q[2], q[1]);
            zCPolygon* b = m->AddPoly(q[0], q[3], q[2]);
            for (zCPolygon* p : {a, b}) {
                p->SetMaterial(mat);
                for (int c = 0; c < 3; ++c)
                    p->SetMapping(c, zVEC2(p->vertex[c]->position.x / 400, p->vertex[c]->position.z / 400));
            }
        }
    m->CalcVertexNormals(zCMesh::zVERTNORMAL_FLAT, nullptr);
    m->CalcBBox3D(1);
    return m;
}

// The generated mesh's compiled file, written once.
const zSTRING& CompiledFile() {
    static const zSTRING name = [] {
        const auto dir = std::filesystem::temp_directory_path() / "korvad_mesh_bench";
        std::error_code ec;
        std::filesystem::create_directories(dir / "compiled", ec);
        zFILE::SetRootDirectory(zSTRING(dir.string()));
        g_options.Init("", false);
        g_options.SetDirString(DIR_MESHES, "\\");
        g_options.SetDirString(DIR_COMPILED_MESHES, "\\compiled\\");
        zoptions = &g_options;
        zCMesh* m = BuildGrid();
        m->SaveMSH(zSTRING("GRID.MSH"));
        m->Release();
        return zSTRING("GRID.MSH");
    }();
    return name;
}

void BM_LoadMSH(benchmark::State& state) {
    const zSTRING& name = CompiledFile();
    const int packed = static_cast<int>(state.range(0));
    int polys = 0;
    for (auto _ : state) {
        zCMesh* m = new zCMesh;
        if (!m->LoadMSH(name, packed)) state.SkipWithError("load failed");
        polys = m->numPoly;
        state.PauseTiming();
        m->Release();
        state.ResumeTiming();
    }
    state.counters["polys"] = polys;
    state.SetLabel(packed ? "packed, shared features" : "listed");
}
BENCHMARK(BM_LoadMSH)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ShareFeatures(benchmark::State& state) {
    CompiledFile();
    zCMesh* m = BuildGrid();
    for (auto _ : state) {
        state.PauseTiming();
        m->UnshareFeatures();
        state.ResumeTiming();
        m->ShareFeatures();
    }
    state.counters["corners"] = 6.0 * kCellsX * kCellsZ;
    state.counters["features"] = m->numFeat;
    m->Release();
}
BENCHMARK(BM_ShareFeatures)->Unit(benchmark::kMillisecond);

void BM_SaveMSH(benchmark::State& state) {
    CompiledFile();
    zCMesh* m = BuildGrid();
    for (auto _ : state)
        if (!m->SaveMSH(zSTRING("GRID2.MSH"))) state.SkipWithError("save failed");
    m->Release();
}
BENCHMARK(BM_SaveMSH)->Unit(benchmark::kMillisecond);

// Merging triangles into polygons on a square grid of n x n cells (2 n^2 triangles), flat
// (large coplanar groups) or uneven (every triangle its own group).
void BM_ConvertTrisToNPolys(benchmark::State& state) {
    CompiledFile();
    const int n = static_cast<int>(state.range(0));
    const int heightStep = static_cast<int>(state.range(1));
    int polys = 0;
    for (auto _ : state) {
        state.PauseTiming();
        zCMesh* m = BuildGrid(n, n, heightStep);
        state.ResumeTiming();
        zCMesh::ConvertTrisToNPolys(m->polyList, m->numPoly, m, 0);
        polys = m->numPoly;
        state.PauseTiming();
        m->Release();
        state.ResumeTiming();
    }
    state.counters["triangles"] = 2.0 * n * n;
    state.counters["polys"] = polys;
}
BENCHMARK(BM_ConvertTrisToNPolys)
    ->Args({40, 0})
    ->Args({200, 0})
    ->Args({80, 1})
    ->Args({316, 1})
    ->Unit(benchmark::kMillisecond);

// Processor seconds per triangle of one merge on an n x n grid (the grid built outside the time).
double MergeSecondsPerTriangle(int n, int heightStep) {
    zCMesh* m = BuildGrid(n, n, heightStep);
    const double s =
        korvad_bench::TimeProcess([&] { zCMesh::ConvertTrisToNPolys(m->polyList, m->numPoly, m, 0); });
    m->Release();
    return s / (2.0 * n * n);
}

// Growth over linear: the time per triangle of the large grid over that of the small one.
void PrintMergeGrowth() {
    CompiledFile();
    korvad_bench::PrintMedianRatio(
        "triangle merging, flat, 80,000 over 3,200 triangles, per triangle", 5,
        [] { return MergeSecondsPerTriangle(200, 0); }, [] { return MergeSecondsPerTriangle(40, 0); });
    korvad_bench::PrintMedianRatio(
        "triangle merging, uneven, 199,712 over 12,800 triangles, per triangle", 5,
        [] { return MergeSecondsPerTriangle(316, 1); }, [] { return MergeSecondsPerTriangle(80, 1); });
}

} // namespace

int main(int argc, char** argv) {
    return korvad_bench::RunBenchmarks(argc, argv, PrintMergeGrowth);
}

// 3D Studio export and import of generated floors. The export welds each corner against the
// vertices of one leaf of its tree along x (a column of the floor here); the import of one object
// merges through the vertex cache.
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/mesh/zFile3ds.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"

#include <benchmark/benchmark.h>

#include <filesystem>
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

zSTRING Scratch() {
    const auto dir = std::filesystem::temp_directory_path() / "korvad_import_bench";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    zFILE::SetRootDirectory(zSTRING(dir.string()));
    return "\\BENCH.3DS";
}

void BM_Save3DS(benchmark::State& state) {
    const zSTRING name = Scratch();
    zCMesh* mesh = Floor(static_cast<int>(state.range(0)));
    zCFile3DS file;
    for (auto _ : state)
        benchmark::DoNotOptimize(file.Save3DS(name, mesh));
    state.SetItemsProcessed(state.iterations() * mesh->numPoly);
    mesh->Release();
}
BENCHMARK(BM_Save3DS)->Arg(100)->Arg(200)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_Load3DS(benchmark::State& state) {
    const zSTRING name = Scratch();
    {
        zCMesh* mesh = Floor(static_cast<int>(state.range(0)));
        zCFile3DS().Save3DS(name, mesh);
        mesh->Release();
    }
    for (auto _ : state) {
        auto* mesh = new zCMesh;
        zCFile3DS file;
        benchmark::DoNotOptimize(file.Load3DS(name, mesh));
        state.SetItemsProcessed(state.items_processed() + mesh->numPoly);
        mesh->Release();
    }
}
// up to 40,401 vertices: one object
BENCHMARK(BM_Load3DS)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// The soft skin's software transform for 200 characters a frame: each character a skin of 800
// positions over 20 nodes, every second position bound to two nodes (1200 weights), all
// positions present (full detail: every weight blended). The reference runs the same matrix-
// vertex multiplies and weighted sums over plain arrays (node index, weight and position per
// entry, the count per position), the fastest ordinary form of the same work. Both sides on
// processor time, from the same matrices, each frame's result read back.
#include "engine/math/zAlgebra.h"
#include "engine/mesh/zMeshSoftSkin.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <vector>

namespace {

constexpr int kCharacters = 200;
constexpr int kPositions = 800;
constexpr int kNodes = 20;

struct tWorkload {
    zCMeshSoftSkin* skin = nullptr;
    std::vector<std::vector<zMAT4>> matrices; // per character, per node
    std::vector<zCArray<zMAT4*>> nodeLists;
    // the reference's arrays
    std::vector<int> counts;
    std::vector<int> nodes;
    std::vector<float> weights;
    std::vector<zVEC3> places;
    std::vector<zVEC3> out;
    int numWeights = 0;

    tWorkload() {
        skin = new zCMeshSoftSkin;
        std::uint8_t* pool = skin->AllocDataPool(12 * kPositions);
        skin->posList.SetArray(reinterpret_cast<zVEC3*>(pool), kPositions);
        numWeights = kPositions + kPositions / 2;
        skin->AllocVertWeightStream(kPositions, numWeights);
        for (int i = 0; i < kPositions; ++i) {
            const int n = i % 2 == 0 ? 2 : 1;
            skin->AddNumWeightEntry(n);
            counts.push_back(n);
            for (int e = 0; e < n; ++e) {
                zCMeshSoftSkin::zTWeightEntry w{};
                w.weight = n == 1 ? 1.0f : (e == 0 ? 0.7f : 0.3f);
                const zVEC3 p(float(i % 13), float(i % 7) * 3, float(i % 11) - 5);
                w.SetPos(p);
                w.nodeIndex = static_cast<std::uint8_t>((i + 3 * e) % kNodes);
                skin->AddWeightEntry(w);
                nodes.push_back(w.nodeIndex);
                weights.push_back(w.weight);
                places.push_back(p);
            }
        }
        matrices.resize(kCharacters);
        nodeLists.resize(kCharacters);
        for (int c = 0; c < kCharacters; ++c) {
            for (int n = 0; n < kNodes; ++n) {
                zMAT4 m = zMAT4::s_identity;
                m.PostRotateY(float(c * 7 + n * 11));
                m.SetTranslation(zVEC3(float(c), float(n), 300));
                matrices[c].push_back(m);
            }
            for (int n = 0; n < kNodes; ++n)
                nodeLists[c].InsertEnd(&matrices[c][static_cast<std::size_t>(n)]);
        }
        out.resize(kPositions);
    }
};

tWorkload& Work() {
    static tWorkload w;
    return w;
}

// One frame of the soft skin's transform for every character.
void SkinFrame(tWorkload& w) {
    const zCProgMeshProto::zTLODRenderArgs args{1.0f, kPositions, kPositions, 1};
    for (int c = 0; c < kCharacters; ++c) {
        w.skin->ResetVertWeightIterator();
        w.skin->SkinPositions(w.nodeLists[static_cast<std::size_t>(c)], args, 0, 0);
        benchmark::DoNotOptimize(zCProgMeshProto::s_posCacheList[kPositions - 1]);
    }
}

// The same multiplies and sums over plain arrays.
void PlainFrame(tWorkload& w) {
    for (int c = 0; c < kCharacters; ++c) {
        const zMAT4* m = w.matrices[static_cast<std::size_t>(c)].data();
        std::size_t e = 0;
        for (int i = 0; i < kPositions; ++i) {
            zVEC3 sum(0, 0, 0);
            for (int k = 0; k < w.counts[static_cast<std::size_t>(i)]; ++k, ++e)
                sum += (m[w.nodes[e]] * w.places[e]) * w.weights[e];
            w.out[static_cast<std::size_t>(i)] = sum;
        }
        benchmark::DoNotOptimize(w.out[kPositions - 1]);
        benchmark::ClobberMemory();
    }
}

void BM_SoftSkinTransform(benchmark::State& state) {
    tWorkload& w = Work();
    for (auto _ : state)
        SkinFrame(w);
    state.SetItemsProcessed(state.iterations() * kCharacters * kPositions);
}

void BM_PlainMatrixVertexLoop(benchmark::State& state) {
    tWorkload& w = Work();
    for (auto _ : state)
        PlainFrame(w);
    state.SetItemsProcessed(state.iterations() * kCharacters * kPositions);
}

// Both frames in turn within each iteration, so that the machine's load falls on both alike;
// the counter "ratio" is the soft skin's processor time over the plain loop's.
void BM_SoftSkinOverPlainLoop(benchmark::State& state) {
    tWorkload& w = Work();
    double skin = 0, plain = 0;
    for (auto _ : state) {
        const std::clock_t t0 = std::clock();
        SkinFrame(w);
        const std::clock_t t1 = std::clock();
        PlainFrame(w);
        const std::clock_t t2 = std::clock();
        skin += double(t1 - t0);
        plain += double(t2 - t1);
    }
    state.counters["ratio"] = plain > 0 ? skin / plain : 0;
}

} // namespace

BENCHMARK(BM_SoftSkinTransform)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainMatrixVertexLoop)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoftSkinOverPlainLoop)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();

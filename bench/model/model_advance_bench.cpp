// The per-frame advance of 30, 300 and 3,000 models, each playing two looping animations that drive all of
// its 20 nodes (a walk with root motion on layer 1 and an upper-layer animation blended over
// it), seen near the camera so that samples are interpolated. The reference does the same
// sample work over plain arrays: per model and node two packed samples of each animation
// unpacked and slerped, the two rotations merged by weight into the node matrix, the frame
// stepped and wrapped, the root step taken. Both sides on processor time, from the same state.
// After the cases the program prints the advance's time over the plain loop's for each count
// (median of interleaved rounds, with the range) and the advance's milliseconds per frame.
#include "engine/base/zTimer.h"
#include "engine/model/zModelInstance.h"

#include "bench/support/bench_main.h"
#include "bench/support/side_by_side.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <ctime>
#include <vector>

namespace {

constexpr int kCounts[] = {30, 300, 3000};
constexpr int kNodes = 20;
constexpr int kFrames = 40;
constexpr float kFrameMs = 16.0f;

zCModelAni* MakeAni(zCModelPrototype* p, const char* name, int layer, const char* flags, float phase) {
    auto* a = new zCModelAni;
    a->aniName = name;
    a->numFrames = kFrames, a->numNodes = kNodes;
    std::vector<std::vector<zMAT4>> m(kNodes, std::vector<zMAT4>(kFrames));
    std::vector<zMAT4*> rows;
    for (int n = 0; n < kNodes; ++n) {
        for (int f = 0; f < kFrames; ++f) {
            const float angle = phase + 0.03f * float(f) + 0.1f * float(n);
            zMAT4 t = zMAT4::s_identity;
            zCQuat(0, std::sin(angle), 0, std::cos(angle)).QuatToMatrix4(t);
            t.SetTranslation(zVEC3(n == 0 ? 2.0f * float(f) : 0.0f, 10.0f, 0));
            m[std::size_t(n)][std::size_t(f)] = t;
        }
        rows.push_back(m[std::size_t(n)].data());
    }
    a->fpsRate = 25;
    a->AddTrafoMatrix(rows.data());
    std::vector<zCTree<zCModelNode>*> trees;
    for (int n = 0; n < kNodes; ++n) {
        trees.push_back(p->FindMeshTreeNode(p->nodeList[n]->nodeName));
        a->nodeIndexList.InsertEnd(n);
    }
    a->AddNodeList(trees.data());
    a->rootNodeIndex = 0;
    a->layer = layer;
    a->SetFlags(flags);
    a->nextAniName = name;
    a->SetBlendingSec(0.2f, 0.2f);
    p->AddAni(a);
    return a;
}

struct tWorkload {
    int count = 0;
    zCModelPrototype* proto = nullptr;
    std::vector<zCModel*> models;
    // the reference's state
    zCModelAni* anis[2] = {};
    std::vector<float> frames[2];
    std::vector<zMAT4> trafos;
    std::vector<zVEC3> roots;

    explicit tWorkload(int n) : count(n) {
        proto = new zCModelPrototype;
        proto->SetModelProtoName("BENCH_HUMAN");
        for (int n = 0; n < kNodes; ++n) {
            auto* node = new zCModelNode;
            node->nodeName = ("BIP01 N" + std::to_string(n)).c_str();
            node->trafo = zMAT4::s_identity;
            proto->AddNode(node, n == 0 ? nullptr : proto->nodeList[(n - 1) / 2]);
        }
        anis[0] = MakeAni(proto, "S_WALK", 1, "M", 0);
        anis[1] = MakeAni(proto, "S_AIM", 2, "", 0.5f);
        proto->ResolveReferences();
        SetFrame();
        for (int i = 0; i < count; ++i) {
            proto->AddRef();
            auto* m = new zCModel(proto);
            m->StartAni("S_WALK");
            m->StartAni("S_AIM");
            // different phases; the upper animation half blended in
            m->aniChannels[0]->actFrame = float(i % kFrames);
            m->aniChannels[1]->actFrame = float((i * 7) % kFrames);
            for (int k = 0; k < 3; ++k) {
                m->rootNodeCamDist = 500;
                m->AdvanceAnis();
            }
            models.push_back(m);
        }
        for (int a = 0; a < 2; ++a)
            for (int i = 0; i < count; ++i)
                frames[a].push_back(float((i * (a ? 7 : 1)) % kFrames));
        trafos.assign(std::size_t(count * kNodes), zMAT4::s_identity);
        roots.assign(std::size_t(count), zVEC3());
    }
    static void SetFrame() {
        ztimer.frameTimeFloat = kFrameMs;
        ztimer.frameTime = static_cast<std::uint32_t>(kFrameMs);
    }
};

// The workload of n models, made on first use.
tWorkload& Work(int n) {
    static std::map<int, std::unique_ptr<tWorkload>> made;
    std::unique_ptr<tWorkload>& w = made[n];
    if (!w) w = std::make_unique<tWorkload>(n);
    return *w;
}

void ModelFrame(tWorkload& w) {
    tWorkload::SetFrame();
    for (zCModel* m : w.models) {
        m->rootNodeCamDist = 500; // drawn near the camera last frame
        m->AdvanceAnis();
        benchmark::DoNotOptimize(m->vobTrans);
    }
    benchmark::ClobberMemory();
}

void PlainFrame(tWorkload& w) {
    const float weight = 0.5f;
    for (int i = 0; i < w.count; ++i) {
        zCQuat q[2][kNodes];
        zVEC3 rootT;
        for (int a = 0; a < 2; ++a) {
            zCModelAni* ani = w.anis[a];
            float& f = w.frames[a][std::size_t(i)];
            const int fi = static_cast<int>(f);
            const int fn = fi + 1 < kFrames ? fi + 1 : 0;
            const float frac = f - float(fi);
            zTMdl_AniSample::SetSamplePosConstants(ani->samplePosRangeMin, ani->samplePosScaler);
            for (int n = 0; n < kNodes; ++n) {
                zCQuat q1, q2;
                zVEC3 t1, t2;
                ani->aniSampleMatrix[fi * kNodes + n].Unpack(q1, t1);
                ani->aniSampleMatrix[fn * kNodes + n].Unpack(q2, t2);
                q[a][n].Slerp(frac, q1, q2);
                if (a == 0 && n == 0)
                    rootT = t1 + (t2 - t1) * frac;
                else
                    w.trafos[std::size_t(i * kNodes + n)].SetTranslation(t1);
            }
            f += ani->fpsRate * 0.001f * kFrameMs;
            if (f >= float(kFrames)) f -= float(kFrames);
        }
        for (int n = 0; n < kNodes; ++n) {
            zCQuat r;
            r.Slerp(weight, q[0][n], q[1][n]);
            r.QuatToMatrix4(w.trafos[std::size_t(i * kNodes + n)]);
        }
        zVEC3& last = w.roots[std::size_t(i)];
        benchmark::DoNotOptimize(rootT - last);
        last = rootT;
    }
    benchmark::ClobberMemory();
}

void BM_ModelAdvance(benchmark::State& state) {
    tWorkload& w = Work(int(state.range(0)));
    for (auto _ : state)
        ModelFrame(w);
    state.SetItemsProcessed(state.iterations() * w.count);
}

void BM_PlainSampleLoop(benchmark::State& state) {
    tWorkload& w = Work(int(state.range(0)));
    for (auto _ : state)
        PlainFrame(w);
    state.SetItemsProcessed(state.iterations() * w.count);
}

// Rounds of frames of each side in turn, so that the machine's load falls on both alike.
void PrintRatios() {
    constexpr int kRounds = 9;
    for (int n : kCounts) {
        tWorkload& w = Work(n);
        const int frames = std::max(1, 3000 / n);
        std::vector<double> ours, ratios;
        for (int r = 0; r < kRounds; ++r) {
            const double a = korvad_bench::TimeProcess([&] {
                for (int f = 0; f < frames; ++f)
                    ModelFrame(w);
            });
            const double b = korvad_bench::TimeProcess([&] {
                for (int f = 0; f < frames; ++f)
                    PlainFrame(w);
            });
            ours.push_back(a / frames * 1000.0);
            if (b > 0) ratios.push_back(a / b);
        }
        if (ratios.empty()) continue;
        std::printf(
            "advance of %d models / plain sample loop: %.3f (range %.3f-%.3f), %.3f ms per frame, processor "
            "time, median of %d interleaved rounds\n",
            n, korvad_bench::Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
            *std::max_element(ratios.begin(), ratios.end()), korvad_bench::Median(ours), kRounds);
    }
    std::fflush(stdout);
}

// Both frames in turn within each iteration, so that the machine's load falls on both alike;
// "ratio" is the advance's processor time over the plain loop's, "ms_per_frame" the advance's
// processor milliseconds for one frame of all the models.
void BM_ModelAdvanceOverPlainLoop(benchmark::State& state) {
    tWorkload& w = Work(int(state.range(0)));
    korvad_bench::TimeRatioLoop(
        state, [&] { ModelFrame(w); }, [&] { PlainFrame(w); });
}

} // namespace

BENCHMARK(BM_ModelAdvance)
    ->Arg(30)
    ->Arg(300)
    ->Arg(3000)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSampleLoop)
    ->Arg(30)
    ->Arg(300)
    ->Arg(3000)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelAdvanceOverPlainLoop)
    ->Arg(30)
    ->Arg(300)
    ->Arg(3000)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

int main(int argc, char** argv) {
    return korvad_bench::RunBenchmarks(argc, argv, PrintRatios);
}

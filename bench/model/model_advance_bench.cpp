// The per-frame advance of 300 models, each playing two looping animations that drive all of
// its 20 nodes (a walk with root motion on layer 1 and an upper-layer animation blended over
// it), seen near the camera so that samples are interpolated. The reference does the same
// sample work over plain arrays: per model and node two packed samples of each animation
// unpacked and slerped, the two rotations merged by weight into the node matrix, the frame
// stepped and wrapped, the root step taken. Both sides on processor time, from the same state.
#include "engine/base/zTimer.h"
#include "engine/model/zModelInstance.h"

#include "bench/support/side_by_side.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <vector>

namespace {

constexpr int kModels = 300;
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
    zCModelPrototype* proto = nullptr;
    std::vector<zCModel*> models;
    // the reference's state
    zCModelAni* anis[2] = {};
    std::vector<float> frames[2];
    std::vector<zMAT4> trafos;
    std::vector<zVEC3> roots;

    tWorkload() {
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
        for (int i = 0; i < kModels; ++i) {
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
            for (int i = 0; i < kModels; ++i)
                frames[a].push_back(float((i * (a ? 7 : 1)) % kFrames));
        trafos.assign(std::size_t(kModels * kNodes), zMAT4::s_identity);
        roots.assign(std::size_t(kModels), zVEC3());
    }
    static void SetFrame() {
        ztimer.frameTimeFloat = kFrameMs;
        ztimer.frameTime = static_cast<std::uint32_t>(kFrameMs);
    }
};

tWorkload& Work() {
    static tWorkload w;
    return w;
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
    for (int i = 0; i < kModels; ++i) {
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

void BM_ModelAdvance300(benchmark::State& state) {
    tWorkload& w = Work();
    for (auto _ : state)
        ModelFrame(w);
    state.SetItemsProcessed(state.iterations() * kModels);
}

void BM_PlainSampleLoop300(benchmark::State& state) {
    tWorkload& w = Work();
    for (auto _ : state)
        PlainFrame(w);
    state.SetItemsProcessed(state.iterations() * kModels);
}

// Both frames in turn within each iteration, so that the machine's load falls on both alike;
// "ratio" is the advance's processor time over the plain loop's, "ms_per_frame" the advance's
// processor milliseconds for one frame of all 300 models.
void BM_ModelAdvanceOverPlainLoop(benchmark::State& state) {
    tWorkload& w = Work();
    korvad_bench::TimeRatioLoop(
        state, [&] { ModelFrame(w); }, [&] { PlainFrame(w); });
}

} // namespace

BENCHMARK(BM_ModelAdvance300)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSampleLoop300)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelAdvanceOverPlainLoop)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();

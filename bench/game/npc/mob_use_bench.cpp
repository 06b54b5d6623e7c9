// 100 characters each working a lever of their own through AI_UseMobToState every frame: up to
// state 1, down to 0, and again, with the transition animations of both models running. Against
// the line-of-sight rays their position searches cast: one ray from each character to its
// lever's place, the test every search repeats. Each frame the models advance first (outside
// both timings), then the use and the rays run in turn from the same state, on processor time.
#include "engine/base/zTimer.h"
#include "engine/model/zModelInstance.h"
#include "engine/world/zWorld.h"
#include "game/npc/oMobInter.h"
#include "game/npc/oMobKinds.h"
#include "game/npc/oNpc.h"

#include "bench/support/side_by_side.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Sets the number of character and lever pairs, and also the items counted per iteration, so the
// reported throughput is per use.
constexpr int kUsers = 100;
constexpr int kNodes = 4;
constexpr float kFrameMs = 16.0f;

// A looping or leading-on animation of every node of the prototype, gently turning.
void MakeAni(zCModelPrototype* p, const std::string& name, const std::string& next, int frames) {
    // The node count is read from the prototype here, so every node must be added before the first
    // animation is made.
    auto* a = new zCModelAni;
    a->aniName = name.c_str();
    const int nodes = p->nodeList.GetNum();
    a->numFrames = static_cast<std::int16_t>(frames), a->numNodes = static_cast<std::int16_t>(nodes);
    // One row of frame matrices per node. All rows get their full size up front, because the
    // pointers collected in rows would dangle if a row were resized later.
    std::vector<std::vector<zMAT4>> m(static_cast<std::size_t>(nodes), std::vector<zMAT4>(static_cast<std::size_t>(frames)));
    std::vector<zMAT4*> rows;
    for (int n = 0; n < nodes; ++n) {
        for (int f = 0; f < frames; ++f) {
            zMAT4 t = zMAT4::s_identity;
            // Each frame adds 0.02 and each node 0.1, so node 2 at frame 10 gets 0.2 + 0.2 = 0.4.
            // Sine and cosine of the same angle keep the quaternion at unit length.
            const float angle = 0.02f * float(f) + 0.1f * float(n);
            zCQuat(0, std::sin(angle), 0, std::cos(angle)).QuatToMatrix4(t);
            // Each node keeps its own offset from the prototype in every frame, so only the
            // rotation changes.
            t.SetTranslation(p->nodeList[n]->trafo.GetTranslation());
            m[std::size_t(n)][std::size_t(f)] = t;
        }
        rows.push_back(m[std::size_t(n)].data());
    }
    a->fpsRate = 25;
    a->AddTrafoMatrix(rows.data());
    std::vector<zCTree<zCModelNode>*> trees;
    // Track n drives prototype node n: the tree nodes and the index list are filled in the same
    // order as the matrix rows.
    for (int n = 0; n < nodes; ++n) {
        trees.push_back(p->FindMeshTreeNode(p->nodeList[n]->nodeName));
        a->nodeIndexList.InsertEnd(n);
    }
    a->AddNodeList(trees.data());
    a->rootNodeIndex = 0;
    a->layer = 1;
    // Passing an animation's own name makes it loop; a transition passes the state it ends in, as
    // T_LEVER_S0_2_S1 passes S_LEVER_S1.
    a->nextAniName = next.c_str();
    p->AddAni(a);
}

// Builds a flat skeleton, with every extra node hanging directly from the root.
zCModelPrototype* Proto(const char* name, std::initializer_list<const char*> extraNodes) {
    auto* p = new zCModelPrototype;
    p->SetModelProtoName(name);
    auto* root = new zCModelNode;
    root->nodeName = "BIP01";
    root->trafo = zMAT4::s_identity;
    p->AddNode(root, nullptr);
    int i = 0;
    for (const char* n : extraNodes) {
        auto* node = new zCModelNode;
        node->nodeName = n;
        node->trafo = zMAT4::s_identity;
        // The extra nodes sit at z -80, -81, -82 in list order, so the lever's ZS_POS0 lies 80
        // units in front of its origin.
        node->trafo.SetTranslation(zVEC3(0, 0, -80.0f - float(i++)));
        p->AddNode(node, root);
    }
    p->bbox3D.mins = zVEC3(-30, 0, -30), p->bbox3D.maxs = zVEC3(30, 180, 30);
    p->CalcNodeListChecksum();
    return p;
}

// The vectors npcs, levers and targets run in parallel: index i is one character, its lever and
// the state it is heading for.
struct tWorkload {
    zCWorld* world = nullptr;
    zCModelPrototype* human = nullptr;
    zCModelPrototype* lever = nullptr;
    std::vector<oCNpc*> npcs;
    std::vector<oCMobInter*> levers;
    std::vector<int> targets;

    tWorkload() {
        ztimer.frameTimeFloat = kFrameMs;
        ztimer.frameTime = static_cast<std::uint32_t>(kFrameMs);
        oCNpc::player = nullptr;
        human = Proto("BENCH_HUMAN", {"BIP01 HEAD", "BIP01 L HAND", "BIP01 R HAND"});
        MakeAni(human, "S_RUN", "S_RUN", 20);
        // Each state gets its loop, the way in from standing and the way back, which ends in
        // S_RUN.
        for (int s = 0; s <= 1; ++s) {
            const std::string st = "S_LEVER_S" + std::to_string(s);
            MakeAni(human, st, st, 20);
            MakeAni(human, "T_LEVER_STAND_2_S" + std::to_string(s), st, 8);
            MakeAni(human, "T_LEVER_S" + std::to_string(s) + "_2_STAND", "S_RUN", 8);
        }
        MakeAni(human, "T_LEVER_S0_2_S1", "S_LEVER_S1", 10);
        MakeAni(human, "T_LEVER_S1_2_S0", "S_LEVER_S0", 10);
        // Comes after the last MakeAni, since the animations refer to their successors by name.
        human->ResolveReferences();
        lever = Proto("LEVER_BENCH", {"ZS_POS0", "GRIP", "BASE"});
        MakeAni(lever, "S_S0", "S_S0", 20);
        MakeAni(lever, "S_S1", "S_S1", 20);
        MakeAni(lever, "T_S0_2_S1", "S_S1", 10);
        MakeAni(lever, "T_S1_2_S0", "S_S0", 10);
        lever->ResolveReferences();

        world = new zCWorld;
        for (int i = 0; i < kUsers; ++i) {
            // A grid of ten per row, 300 units apart: pair 37 stands at x 2100, z 900.
            const zVEC3 at(float(i % 10) * 300.0f, 0, float(i / 10) * 300.0f);
            auto* mob = new oCMobSwitch;
            // All levers share one prototype, so a reference is added for each model built on it.
            lever->AddRef();
            auto* mobModel = new zCModel(lever);
            mob->SetVisual(mobModel);
            mobModel->Release();
            world->AddVob(mob);
            mob->SetPositionWorld(at);
            levers.push_back(mob);

            auto* npc = new oCNpc;
            npc->attribute[NPC_ATR_HITPOINTS] = npc->attribute[NPC_ATR_HITPOINTSMAX] = 10;
            human->AddRef();
            auto* model = new zCModel(human);
            npc->SetVisual(model);
            model->Release();
            npc->InitHumanAI();
            world->AddVob(npc);
            // At 100 units in front of the lever, the character starts 20 units from ZS_POS0.
            npc->SetPositionWorld(at + zVEC3(0, 0, -100));
            // The model pointer is used after its Release, which relies on the character holding
            // it as its visual.
            model->StartAni(model->GetAniIDFromAniName("S_RUN"));
            npcs.push_back(npc);
            targets.push_back(1);
        }
    }
    void Advance() {
        ztimer.frameTimeFloat = kFrameMs;
        for (int i = 0; i < kUsers; ++i) {
            if (zCModel* m = npcs[std::size_t(i)]->GetModel()) m->AdvanceAnis();
            if (zCModel* m = levers[std::size_t(i)]->GetModel()) m->AdvanceAnis();
        }
    }
    void Use() {
        for (std::size_t i = 0; i < npcs.size(); ++i) {
            // A nonzero result means the target state was reached, so the target flips between 1
            // and 0; until then the same target is asked for again each frame.
            if (levers[i]->AI_UseMobToState(npcs[i], targets[i])) {
                targets[i] = 1 - targets[i];
                ++reached;
            }
        }
    }
    long long reached = 0;
    void Rays() {
        int free = 0;
        for (std::size_t i = 0; i < npcs.size(); ++i) {
            // Aims at the first listed position, or at the lever's origin when there is no list or
            // entry.
            TMobOptPos* pos = levers[i]->optimalPosList ? levers[i]->optimalPosList->Get(0) : nullptr;
            const zVEC3 to = pos ? pos->trafo.GetTranslation() : levers[i]->GetPositionWorld();
            free += npcs[i]->FreeLineOfSight(to, nullptr);
        }
        // Keeps the compiler from dropping the rays as unused work.
        benchmark::DoNotOptimize(free);
    }
};

tWorkload& Work() {
    // Built on the first call and kept, so if the library runs the benchmark function again,
    // animations and targets carry on where they stood; only the reached count starts over.
    static tWorkload w;
    return w;
}

// "ratio": one frame of the 100 uses over the 100 rays; "ms_per_frame": the uses' milliseconds.
void BM_MobUseOverItsSightRays(benchmark::State& state) {
    tWorkload& w = Work();
    w.reached = 0;
    std::vector<double> ratios;
    double sum = 0;
    long long n = 0;
    for (auto _ : state) {
        w.Advance();
        const double a = korvad_bench::TimeProcess([&] { w.Use(); });
        const double b = korvad_bench::TimeProcess([&] { w.Rays(); });
        sum += a;
        ++n;
        // A frame whose rays measure as zero time gives no ratio, but its use time still counts in
        // the mean.
        if (b > 0) ratios.push_back(a / b);
    }
    state.counters["ratio"] = korvad_bench::Median(ratios);
    // A mean over all frames, from seconds to milliseconds: 0.5 s over 250 frames gives 2 ms.
    state.counters["ms_per_frame"] = n > 0 ? sum / double(n) * 1000.0 : 0;
    // states reached per frame: that the levers really go up and down
    state.counters["reached_per_frame"] = n > 0 ? double(w.reached) / double(n) : 0;
    state.SetItemsProcessed(state.iterations() * kUsers);
}

} // namespace

// The library's own time covers the whole loop body, including the model advance, so the
// comparison is read from the counters.
BENCHMARK(BM_MobUseOverItsSightRays)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();

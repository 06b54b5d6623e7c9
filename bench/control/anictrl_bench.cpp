// The human animation controller's per-frame work for 300 characters on the demo's human model
// (the water check, the dying driver, the state queries, walking off and stopping, turning, the
// head's look and the automatic roll), against the advance of the same 300 models. Both run in
// turn inside each game frame from the state the frame before left, on processor time.
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/model/zModelImportASC.h"
#include "engine/model/zModelInstance.h"
#include "engine/model/zModelScript.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/npc/oNpc.h"

#include "bench/support/demo_anims.h"
#include "bench/support/side_by_side.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

constexpr int kCharacters = 300;
constexpr float kFrameMs = 16.0f;

struct tWorkload {
    std::vector<oCNpc*> npcs;
    std::vector<oCAniCtrl_Human*> controllers;
    std::vector<zCModel*> models;
    zVEC3 lookPoint{150, 170, 400};
    int frame = 0;
    bool ok = false;

    tWorkload() {
        korvad_bench::InstallDemoAnims("korvad_anictrl_bench");
        SetFrame();
        for (int i = 0; i < kCharacters; ++i) {
            auto* npc = new oCNpc;
            npc->attribute[NPC_ATR_HITPOINTS] = 10;
            npc->SetVisual(zSTRING("HUMANS.MDS"));
            auto* model = dynamic_cast<zCModel*>(npc->GetVisual());
            if (!model) {
                std::printf("anictrl_bench: the demo's HUMANS.MDS did not load\n");
                return;
            }
            npc->SetPositionWorld(zVEC3(float(i % 20) * 150, 0, float(i / 20) * 150));
            npc->RotateWorld(zVEC3(0, 1, 0), float(i * 37 % 360));
            npc->CreateCollisionObject();
            npc->InitHumanAI();
            npcs.push_back(npc);
            controllers.push_back(npc->GetAnictrl());
            models.push_back(model);
        }
        // a few frames so that every character walks, stands or looks in its own phase
        for (int k = 0; k < 30; ++k)
            GameFrame();
        ok = true;
    }
    static void SetFrame() {
        ztimer.frameTimeFloat = kFrameMs;
        ztimer.frameTime = static_cast<std::uint32_t>(kFrameMs);
    }
    // What the human AI asks of the controller for one character in one frame: a third walks off
    // and turns, a third stops, a third stands looking at a point; every one checks the water,
    // its death, its roll and the head.
    void ControllerFrame() {
        SetFrame();
        ++frame;
        for (int i = 0; i < int(controllers.size()); ++i) {
            oCAniCtrl_Human* c = controllers[std::size_t(i)];
            c->CheckWaterLevel();
            benchmark::DoNotOptimize(c->IsDead());
            switch ((i + frame / 60) % 3) {
            case 0:
                if (c->IsStanding()) c->_Forward();
                c->Turn(0.3f, 1);
                break;
            case 1:
                if (c->IsWalking()) c->_Stand();
                break;
            default:
                if (frame % 30 == 0) c->SetLookAtTarget(lookPoint);
                break;
            }
            benchmark::DoNotOptimize(c->IsRunning() + c->IsAiming() + c->IsWalkingBackward());
            c->LookAtTarget();
            c->DoAutoRoll();
        }
        benchmark::ClobberMemory();
    }
    void ModelFrame() {
        SetFrame();
        for (zCModel* m : models) {
            m->rootNodeCamDist = 500; // drawn near the camera last frame
            m->AdvanceAnis();
            benchmark::DoNotOptimize(m->vobTrans);
        }
        benchmark::ClobberMemory();
    }
    void GameFrame() {
        ControllerFrame();
        ModelFrame();
    }
};

tWorkload& Work() {
    static tWorkload w;
    return w;
}

void BM_ControllerFrame300(benchmark::State& state) {
    tWorkload& w = Work();
    if (!w.ok) return state.SkipWithError("no demo model");
    for (auto _ : state) {
        w.ControllerFrame();
        state.PauseTiming();
        w.ModelFrame();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}

void BM_ModelAdvance300(benchmark::State& state) {
    tWorkload& w = Work();
    if (!w.ok) return state.SkipWithError("no demo model");
    for (auto _ : state) {
        state.PauseTiming();
        w.ControllerFrame();
        state.ResumeTiming();
        w.ModelFrame();
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}

// Both halves of each game frame timed in turn; "ratio" is the controller's processor time over
// the model advance's, "ms_per_frame" the controller's milliseconds for all 300 characters.
void BM_ControllerOverModelAdvance(benchmark::State& state) {
    tWorkload& w = Work();
    if (!w.ok) return state.SkipWithError("no demo model");
    korvad_bench::TimeRatioLoop(
        state, [&] { w.ControllerFrame(); }, [&] { w.ModelFrame(); });
}

} // namespace

BENCHMARK(BM_ControllerFrame300)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelAdvance300)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ControllerOverModelAdvance)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

BENCHMARK_MAIN();

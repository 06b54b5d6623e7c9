// The character AI's frame for 200 non-player characters on the demo's human model in a world,
// each with its player, enemy, fighter and body perceptions checked at a 100 ms interval and
// everything in range sensed: the human AI's frame and the models' advance, against the same
// frame with the character AI switched off (the models' advance alone). Both run in turn inside
// each game frame from the state the frame before left, on processor time.
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/model/zModelImportASC.h"
#include "engine/model/zModelInstance.h"
#include "engine/model/zModelScript.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAIHuman.h"
#include "game/npc/oNpc.h"

#include "bench/support/demo_anims.h"
#include "bench/support/side_by_side.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

constexpr int kCharacters = 200;
constexpr float kFrameMs = 16.0f;

struct tWorkload {
    zCWorld* world = nullptr;
    oCNpc* hero = nullptr;
    std::vector<oCNpc*> npcs;
    std::vector<oCAIHuman*> ais;
    std::vector<zCModel*> models;
    bool ok = false;

    tWorkload() {
        korvad_bench::InstallDemoAnims("korvad_aihuman_bench");
        SetFrame();
        world = new zCWorld;
        hero = new oCNpc;
        hero->attribute[NPC_ATR_HITPOINTS] = 10;
        hero->SetPositionWorld(zVEC3(1500, 0, 750));
        world->AddVob(hero);
        oCNpc::player = hero;
        for (int i = 0; i < kCharacters; ++i) {
            auto* npc = new oCNpc;
            npc->attribute[NPC_ATR_HITPOINTS] = npc->attribute[NPC_ATR_HITPOINTSMAX] = 10;
            npc->SetVisual(zSTRING("HUMANS.MDS"));
            auto* model = dynamic_cast<zCModel*>(npc->GetVisual());
            if (!model) {
                std::printf("aihuman_bench: the demo's HUMANS.MDS did not load\n");
                return;
            }
            npc->SetPositionWorld(zVEC3(float(i % 20) * 150, 0, float(i / 20) * 150));
            npc->RotateWorld(zVEC3(0, 1, 0), float(i * 37 % 360));
            // by smell: every vob in range is sensed, the check collects and sorts them all
            npc->senses = 4;
            npc->sensesRange = 800;
            world->AddVob(npc);
            npc->CreateCollisionObject();
            npc->InitHumanAI();
            // the reactions have no script here: the check runs, no state starts
            for (int type = 1; type <= 4; ++type)
                npc->EnablePerception(type, -1);
            npc->SetPerceptionTime(100);
            npc->percActiveTime = float(i % 7) * 16; // not all in the same frame
            if (i % 10 == 0) npc->attribute[NPC_ATR_HITPOINTS] = 0; // a few bodies lie around
            npcs.push_back(npc);
            ais.push_back(dynamic_cast<oCAIHuman*>(npc->GetAnictrl()));
            models.push_back(model);
        }
        for (int k = 0; k < 30; ++k) {
            AIFrame();
            ModelFrame();
        }
        ok = true;
    }
    static void SetFrame() {
        ztimer.frameTimeFloat = kFrameMs;
        ztimer.frameTime = static_cast<std::uint32_t>(kFrameMs);
    }
    void AIFrame() {
        SetFrame();
        for (std::size_t i = 0; i < ais.size(); ++i) {
            int deleted = 0;
            ais[i]->DoAI(npcs[i], deleted);
            benchmark::DoNotOptimize(deleted);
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
};

tWorkload& Work() {
    static tWorkload w;
    return w;
}

// The frame with the character AI over the frame without it: "ratio" is the processor time of
// the AI's frame and the models' advance over that of the models' advance alone, "ms_per_frame"
// the milliseconds of the whole frame with the AI for all 200 characters.
void BM_CharacterAIFrameOverFrameWithoutAI(benchmark::State& state) {
    tWorkload& w = Work();
    if (!w.ok) return state.SkipWithError("no demo model");
    korvad_bench::TimeRatioLoop(
        state,
        [&] {
            w.AIFrame();
            w.ModelFrame();
        },
        [&] { w.ModelFrame(); });
    state.SetItemsProcessed(state.iterations() * kCharacters);
}

} // namespace

BENCHMARK(BM_CharacterAIFrameOverFrameWithoutAI)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

BENCHMARK_MAIN();

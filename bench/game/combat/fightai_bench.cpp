// 50 fighting pairs on the demo's human model in a world, in fist mode, each the other's enemy,
// fighting by the demo's fight script: the fight AI's step of every fighter whose queue is empty
// (as the fight state's built-in runs it), against the rest of their frame (the human AI's frame,
// the models' advance and the event managers running the queued attack, parade and movement
// messages). Both run in turn inside each game frame from the state the frame before left, on
// processor time.
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/combat/oFightAI.h"
#include "game/npc/control/oAIHuman.h"
#include "game/npc/oNpc.h"

#include "bench/support/demo_anims.h"
#include "bench/support/side_by_side.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

constexpr int kPairs = 50;
constexpr float kFrameMs = 16.0f;

struct tWorkload {
    zCWorld* world = nullptr;
    std::vector<oCNpc*> npcs;
    std::vector<oCAIHuman*> ais;
    std::vector<zCModel*> models;
    bool ok = false;

    tWorkload() {
        korvad_bench::InstallDemoAnims("korvad_fightai_bench");
        namespace fs = std::filesystem;
        // the demo's fight script below the scripts directory
        const fs::path root(zFILE::GetRootDirectory().ToChar());
        fs::create_directories(root / "SCRIPTS" / "CONTENT" / "FIGHT");
        const fs::path demo = fs::path(KORVAD_SOURCE_DIR) / "demo/data/scripts/content";
        fs::copy_file(demo / "fight.src", root / "SCRIPTS" / "CONTENT" / "FIGHT.SRC",
                      fs::copy_options::overwrite_existing);
        for (const char* f : {"fightai.d", "fai_human.d"})
            fs::copy_file(demo / "fight" / f, root / "SCRIPTS" / "CONTENT" / "FIGHT" / f,
                          fs::copy_options::overwrite_existing);
        zFILE::FlushDirectoryCache();
        zoptions->SetDirString(DIR_SCRIPTS, "\\SCRIPTS\\");
        zCParser::enableParsing = 1;
        oCNpc::InitFightAI();
        if (oCNpc::fightAITable.GetNum() < 1) {
            std::printf("fightai_bench: the demo's fight script did not load\n");
            return;
        }
        oCNpc::InstallAttackHandlers();
        oCNpc::InstallMovementHandlers();
        zSRand(1);
        SetFrame();
        world = new zCWorld;
        for (int p = 0; p < kPairs; ++p) {
            const float x = float(p % 10) * 600, z = float(p / 10) * 600;
            oCNpc* pair[2] = {};
            for (int k = 0; k < 2; ++k) {
                auto* npc = new oCNpc;
                npc->attribute[NPC_ATR_HITPOINTS] = npc->attribute[NPC_ATR_HITPOINTSMAX] = 1000;
                npc->flags |= NPC_FLAG_IMMORTAL;
                npc->SetVisual(zSTRING("HUMANS.MDS"));
                auto* model = dynamic_cast<zCModel*>(npc->GetVisual());
                if (!model) {
                    std::printf("fightai_bench: the demo's HUMANS.MDS did not load\n");
                    return;
                }
                npc->SetPositionWorld(zVEC3(x, 0, z + float(k) * 180));
                npc->SetHeadingAtWorld(zVEC3(0, 0, k ? -1.0f : 1.0f));
                world->AddVob(npc);
                npc->CreateCollisionObject();
                npc->InitHumanAI();
                npc->fightMode = NPC_WEAPON_FIST;
                npc->fightRangeBase = 70;
                npc->fightRangeFist = 50;
                npc->fightRangeG = 150;
                oCAniCtrl_Human* ai = npc->GetAnictrl();
                ai->InitAnimations();
                ai->SetFightAnis(NPC_WEAPON_FIST);
                ai->SetWalkMode(oCAniCtrl_Human::ANI_WALKMODE_RUN);
                ai->StartAni(ai->_s_walk);
                pair[k] = npc;
                npcs.push_back(npc);
                ais.push_back(dynamic_cast<oCAIHuman*>(ai));
                models.push_back(model);
            }
            pair[0]->SetEnemy(pair[1]);
            pair[1]->SetEnemy(pair[0]);
        }
        for (int k = 0; k < 30; ++k) {
            FightFrame();
            RestFrame();
        }
        ok = true;
    }
    static void SetFrame() {
        ztimer.frameTimeFloat = kFrameMs;
        ztimer.frameTime = static_cast<std::uint32_t>(kFrameMs);
    }
    // The fight state's step: the fight AI of every fighter with nothing queued.
    void FightFrame() {
        SetFrame();
        for (oCNpc* npc : npcs) {
            npc->attribute[NPC_ATR_HITPOINTS] = 1000;
            if (npc->GetEM()->GetNumMessages() == 0) npc->Fighting();
        }
        benchmark::ClobberMemory();
    }
    // The rest of the fighters' frame.
    void RestFrame() {
        SetFrame();
        for (std::size_t i = 0; i < ais.size(); ++i) {
            int deleted = 0;
            ais[i]->DoAI(npcs[i], deleted);
            benchmark::DoNotOptimize(deleted);
        }
        for (zCModel* m : models) {
            m->rootNodeCamDist = 500;
            m->AdvanceAnis();
        }
        zCEventManager::DoFrameActivity();
        benchmark::ClobberMemory();
    }
};

tWorkload& Work() {
    static tWorkload w;
    return w;
}

// "ratio": the processor time of the fight AI's steps over that of the rest of the fighters'
// frame; "ms_per_frame": the fight AI's milliseconds per frame for all 100 fighters.
void BM_FightAIOverTheRestOfTheFrame(benchmark::State& state) {
    tWorkload& w = Work();
    if (!w.ok) return state.SkipWithError("no demo model or fight script");
    korvad_bench::TimeRatioLoop(state, [&] { w.FightFrame(); }, [&] { w.RestFrame(); });
    state.SetItemsProcessed(state.iterations() * kPairs * 2);
}

} // namespace

BENCHMARK(BM_FightAIOverTheRestOfTheFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();

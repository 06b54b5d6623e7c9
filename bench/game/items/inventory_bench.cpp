// The hero's open inventory on the demo level against its items rendered alone: the program
// starts as MainProg does on a copy of the demo, the new game enters the demo level and the hero
// carries a full page of the demo's items; each round draws frames of the containers' pass (the
// grid, cells, amounts, title, info panel and every item rendered in its cell) and frames that
// render the same items into cells of the same size straight through their render world, each
// frame between the renderer's frame begin and end and finished with glFinish. The ratio is the
// inventory's frame over the items' renders; above 1 is the container's own share. A second ratio
// sets the inventory's frame beside its own picture drawn by plain OpenGL: the draws one frame gave
// the device, captured there, uploaded once to vertex buffer objects and drawn with each draw's
// state (the cost of the picture alone; above 1 is the engine's share of the frame).
#include <benchmark/benchmark.h>

#include "game/shell/oGameManager.h"
#include "app/zProgram.h"
#include "engine/window/zWin32.h"
#include "bench/support/side_by_side.h"
#include "engine/base/zDisk.h"
#include "engine/render/zRenderer.h"
#include "engine/script/zParser.h"
#include "engine/ui/zview.h"
#include "engine/world/zWorld.h"
#include "game/items/oItem.h"
#include "game/npc/oItemContainer.h"
#include "game/npc/oNpc.h"
#include "game/services/oSessionService.h"
#include "game/session/oGame.h"
#include "platform/d3d7/d3d7_bench.h"
#include "tests/support/installation_copy.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kFramesPerRound = 20;
constexpr double kFrameBudgetMs = 1000.0 / 60;
constexpr const char* kItems[] = {"ITMW_SWORD", "ITRW_BOW",      "ITMI_GOLD", "ITFO_APPLE",
                                  "ITKE_SHED",  "ITKE_LOCKPICK", "ITLSTORCH"};

CGameManager* g_manager = nullptr;
fs::path g_root;
oCNpc* g_hero = nullptr;
zCWorld* g_renderWorld = nullptr;
std::vector<zCView*> g_cells;

struct tMenuPhase : CGameManager {
    using CGameManager::InitScreen_Close;
};

bool StartNewGame() {
    const fs::path& root = g_root =
        fs::temp_directory_path() / ("korvad_inventory_bench_" + std::to_string(getpid()));
    fs::remove_all(root);
    testsupport::CopyInstallation(fs::path(KORVAD_SOURCE_DIR) / "demo", root);
    zFILE::SetRootDirectory(zSTRING(root.string().c_str()));
    sysCommandLine = "-zres:800,600,32 -ZNOFASTEXIT -NOMENU -3D:DEMO_LEVEL.YRV -OUTDOOR";
    g_manager = zProgram_StartUp();
    if (!g_manager) return false;
    g_manager->Menu(0);
    (g_manager->*(&tMenuPhase::InitScreen_Close))();
    if (!ogame || !ogame->GetWorld() || !oCNpc::player) return false;
    g_hero = oCNpc::player;
    // a full page: non-stacking pieces of every demo item, a stack of gold
    for (int round = 0; round < 4; ++round)
        for (const char* name : kItems) {
            oCItem* item = oServices::Session().CreateItem(parser.GetIndex(zSTRING(name)));
            if (!item) return false;
            g_hero->PutInInv(item);
            item->Release();
        }
    g_hero->SetBodyState(BS_STAND);
    g_hero->OpenInventory(0);
    if (!g_hero->inventory.IsOpen()) return false;
    g_renderWorld = new zCWorld;
    const int n = g_hero->inventory.GetNumListed();
    for (int i = 0; i < n && i < 20; ++i) {
        auto* cell = new zCView(4096 + (i % 5) * 700, 600 + (i / 5) * 900, 4096 + (i % 5) * 700 + 700,
                                600 + (i / 5) * 900 + 900);
        g_cells.push_back(cell);
    }
    return true;
}

void InventoryFrames() {
    for (int i = 0; i < kFramesPerRound; ++i) {
        zrenderer->BeginFrame();
        oCItemContainer::Container_PrepareDraw();
        oCItemContainer::Container_Draw();
        zrenderer->EndFrame();
        d3d7::PlainGLFinish();
    }
}

void ItemFrames() {
    oTItemList& list = g_hero->inventory.GetList();
    for (int i = 0; i < kFramesPerRound; ++i) {
        zrenderer->BeginFrame();
        int k = 0;
        for (oTItemList::Cell* c = list.GetFirstNode(); c && k < static_cast<int>(g_cells.size());
             c = c->next, ++k) {
            screen->InsertItem(g_cells[k]);
            c->data->RenderItem(g_renderWorld, g_cells[k], 0.0f);
            screen->RemoveItem(g_cells[k]);
        }
        zrenderer->EndFrame();
        d3d7::PlainGLFinish();
    }
}

// The inventory's picture as the device drew it in one frame, in plain OpenGL.
std::unique_ptr<d3d7::PlainGLClipLoop> g_plainLoop;

bool MakePlainLoop() {
    InventoryFrames(); // past the frames that load what the inventory shows
    zrenderer->BeginFrame();
    d3d7::PlainGLCaptureStart();
    oCItemContainer::Container_PrepareDraw();
    oCItemContainer::Container_Draw();
    const std::vector<d3d7::PlainGLClipDraw> frame = d3d7::PlainGLCaptureStop();
    zrenderer->EndFrame();
    d3d7::PlainGLFinish();
    g_plainLoop = std::make_unique<d3d7::PlainGLClipLoop>();
    // the inventory draws over the screen as it is: no colour cleared
    if (g_plainLoop->Make(frame, 0, false)) return true;
    g_plainLoop.reset();
    return false;
}

void PlainFrames() {
    for (int i = 0; i < kFramesPerRound; ++i)
        g_plainLoop->DrawFrame(); // finished
}

void BM_InventoryBesideItemRenders(benchmark::State& state) {
    if (!g_hero) {
        state.SkipWithError("no hero");
        return;
    }
    korvad_bench::TimeRatioLoop(state, InventoryFrames, ItemFrames, "ms_per_20_frames");
}
BENCHMARK(BM_InventoryBesideItemRenders)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!StartNewGame()) {
        std::fprintf(stderr, "the demo's new game with the hero's inventory did not start\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    // the engine against itself: the container's drawing beside the item renders it holds
    korvad_bench::PrintMedianRatio(
        "inventory frame / item renders (a full page of demo items, 20 frames; the engine against itself)",
        15, [] { return korvad_bench::TimeProcess(InventoryFrames); },
        [] { return korvad_bench::TimeProcess(ItemFrames); });
    // beside the rasteriser's work for the same picture
    if (MakePlainLoop())
        korvad_bench::PrintMedianRatio(
            "inventory frame / its own draws in plain OpenGL (the same picture in vertex buffer objects, 20 frames)",
            15, [] { return korvad_bench::TimeProcess(InventoryFrames); },
            [] { return korvad_bench::TimeProcess(PlainFrames); });
    else
        std::printf("inventory frame beside its own draws: no vertex buffer objects, not measured\n");
    // the budget on processor time: every rasteriser thread's work counted, as one thread would
    // do it (LP_NUM_THREADS=0 draws on the main thread alone)
    std::vector<double> cpu, wall;
    for (int r = 0; r < 5; ++r) {
        cpu.push_back(korvad_bench::TimeProcess(InventoryFrames) / kFramesPerRound);
        wall.push_back(korvad_bench::TimeWall(InventoryFrames) / kFramesPerRound);
    }
    const double ms = korvad_bench::Median(cpu) * 1000;
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf(
        "inventory frame at 800x600: %.2f ms processor time (range %.2f-%.2f), %.2f ms wall (medians "
        "of 5 rounds of %d frames; LP_NUM_THREADS=%s; load %s); budget %.1f ms, a 60 fps frame on one "
        "rasteriser thread: %s\n",
        ms, *std::min_element(cpu.begin(), cpu.end()) * 1000,
        *std::max_element(cpu.begin(), cpu.end()) * 1000, korvad_bench::Median(wall) * 1000, kFramesPerRound,
        threads ? threads : "unset", korvad_bench::LoadAverages().c_str(), kFrameBudgetMs,
        ms <= kFrameBudgetMs ? "within" : "over");
    benchmark::Shutdown();
    g_plainLoop.reset();
    g_hero->CloseInventory();
    for (zCView* v : g_cells)
        delete v;
    g_renderWorld->Release();
    zProgram_ShutDown(g_manager);
    std::error_code ignored;
    fs::remove_all(g_root, ignored);
    return 0;
}

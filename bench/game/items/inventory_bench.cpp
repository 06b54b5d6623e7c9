// The hero's open inventory on the demo level against its items rendered alone: the program
// starts as MainProg does on a copy of the demo, the new game enters the demo level and the hero
// carries a full page of the demo's items; each round draws frames of the containers' pass (the
// grid, cells, amounts, title, info panel and every item rendered in its cell) and frames that
// render the same items into cells of about the same size (68 by 66 pixels at 800x600, the
// inventory's are 70 by 70, 70 by 43 above an amount) straight through their render world, each
// frame between the renderer's frame begin and end and finished with glFinish. The ratio is the
// inventory's frame over the items' renders; above 1 is the container's own share (its grid, cells,
// panel and texts, and the selected item rendered once more in the panel). A second ratio
// sets the inventory's frame beside its own picture drawn by plain OpenGL: the draws one frame gave
// the device, captured there, uploaded once to vertex buffer objects and drawn with each draw's
// state (the cost of the picture alone; above 1 is the engine's share of the frame). Both frames
// are also counted as the rasteriser gets them: draws, triangles and the pixels they cover.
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
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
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

void InventoryFrame() {
    oCItemContainer::Container_PrepareDraw();
    oCItemContainer::Container_Draw();
}

void ItemFrame() {
    oTItemList& list = g_hero->inventory.GetList();
    int k = 0;
    for (oTItemList::Cell* c = list.GetFirstNode(); c && k < static_cast<int>(g_cells.size()); c = c->next, ++k) {
        screen->InsertItem(g_cells[k]);
        c->data->RenderItem(g_renderWorld, g_cells[k], 0.0f);
        screen->RemoveItem(g_cells[k]);
    }
}

void InventoryFrames() {
    for (int i = 0; i < kFramesPerRound; ++i) {
        zrenderer->BeginFrame();
        InventoryFrame();
        zrenderer->EndFrame();
        d3d7::PlainGLFinish();
    }
}

void ItemFrames() {
    for (int i = 0; i < kFramesPerRound; ++i) {
        zrenderer->BeginFrame();
        ItemFrame();
        zrenderer->EndFrame();
        d3d7::PlainGLFinish();
    }
}

// What one frame gives the rasteriser, from the device's captured draws: the pixels each triangle
// covers inside its viewport, split into the 2D art (pre-transformed and not writing depth), the
// depth-only tiles that clear each item's view before it renders, and the items' meshes.
struct tFrameCount {
    size_t draws = 0, triangles = 0;
    double art = 0, clears = 0, meshes = 0, blended = 0;
};

double CoveredPixels(const d3d7::PlainGLClipVertex* t, const int* viewport) {
    struct P {
        double x, y;
    };
    std::vector<P> poly, next;
    for (int k = 0; k < 3; ++k) {
        if (!(t[k].w > 0)) return 0; // behind the eye: not in an item's picture
        poly.push_back({viewport[0] + (t[k].x / t[k].w + 1) * 0.5 * viewport[2],
                        viewport[1] + (t[k].y / t[k].w + 1) * 0.5 * viewport[3]});
    }
    // cut to the viewport's four sides
    const double lo[2] = {double(viewport[0]), double(viewport[1])};
    const double hi[2] = {lo[0] + viewport[2], lo[1] + viewport[3]};
    for (int side = 0; side < 4 && !poly.empty(); ++side) {
        const int axis = side / 2;
        auto inside = [&](const P& p) {
            const double v = axis ? p.y : p.x;
            return side % 2 ? v <= hi[axis] : v >= lo[axis];
        };
        next.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            const P& a = poly[i];
            const P& b = poly[(i + 1) % poly.size()];
            if (inside(a)) next.push_back(a);
            if (inside(a) != inside(b)) {
                const double edge = side % 2 ? hi[axis] : lo[axis];
                const double f = ((axis ? a.y : a.x) - edge) / ((axis ? a.y : a.x) - (axis ? b.y : b.x));
                next.push_back({a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f});
            }
        }
        poly.swap(next);
    }
    double twice = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const P& a = poly[i];
        const P& b = poly[(i + 1) % poly.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) * 0.5;
}

tFrameCount CountFrame(void (*draw)()) {
    zrenderer->BeginFrame();
    d3d7::PlainGLCaptureStart();
    draw();
    const std::vector<d3d7::PlainGLClipDraw> frame = d3d7::PlainGLCaptureStop();
    zrenderer->EndFrame();
    d3d7::PlainGLFinish();
    tFrameCount n;
    n.draws = frame.size();
    for (const d3d7::PlainGLClipDraw& d : frame) {
        double px = 0;
        for (size_t i = 0; i + 2 < d.vertices.size(); i += 3)
            px += CoveredPixels(&d.vertices[i], d.viewport);
        n.triangles += d.vertices.size() / 3;
        (d.screen ? (d.depthWrite ? n.clears : n.art) : n.meshes) += px;
        if (d.blend) n.blended += px;
    }
    return n;
}

void PrintFrameCounts() {
    const std::pair<const char*, tFrameCount> counts[] = {{"inventory frame", CountFrame(InventoryFrame)},
                                                          {"item renders", CountFrame(ItemFrame)}};
    for (const auto& [name, n] : counts)
        std::printf("%s, as the rasteriser gets it: %zu draws, %zu triangles, %.0f pixels covered (2D art %.0f, "
                    "item views' depth-only clearing tiles %.0f, item meshes %.0f; blended %.0f)\n",
                    name, n.draws, n.triangles, n.art + n.clears + n.meshes, n.art, n.clears, n.meshes, n.blended);
}

// The inventory's picture as the device drew it in one frame, in plain OpenGL.
std::unique_ptr<d3d7::PlainGLClipLoop> g_plainLoop;

bool MakePlainLoop() {
    InventoryFrames(); // past the frames that load what the inventory shows
    zrenderer->BeginFrame();
    d3d7::PlainGLCaptureStart();
    InventoryFrame();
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
    PrintFrameCounts();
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

// The game session's full frame on the demo level against the world's Render alone: the program
// starts as MainProg does on a copy of the demo, the menu's new game enters the demo level, then
// each round draws frames of the session (clock, sky time, world, level-change check, desktop with
// the status bars, routines, world clock) and frames of the bare world render with the renderer's
// frame begin and end, every frame finished with glFinish. The ratio is the session's frame over
// the world's render; above 1 is the session's own share.
#include <benchmark/benchmark.h>

#include "app/oGameManager.h"
#include "app/zProgram.h"
#include "app/zWin32.h"
#include "bench/support/side_by_side.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/render/zCamera.h"
#include "engine/render/zRenderer.h"
#include "engine/world/zWorld.h"
#include "game/session/oGame.h"
#include "platform/d3d7/d3d7_bench.h"
#include "tests/support/installation_copy.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kFramesPerRound = 20;

CGameManager* g_manager = nullptr;
fs::path g_root;

struct tMenuPhase : CGameManager {
    using CGameManager::InitScreen_Close;
};

bool StartNewGame() {
    const fs::path& root = g_root =
        fs::temp_directory_path() / ("korvad_session_bench_" + std::to_string(getpid()));
    fs::remove_all(root);
    testsupport::CopyInstallation(fs::path(KORVAD_SOURCE_DIR) / "demo", root);
    zFILE::SetRootDirectory(zSTRING(root.string().c_str()));
    sysCommandLine = "-zres:320,240,32 -ZNOFASTEXIT -NOMENU -3D:DEMO_LEVEL.YRV -OUTDOOR";
    g_manager = zProgram_StartUp();
    if (!g_manager) return false;
    g_manager->Menu(0);
    (g_manager->*(&tMenuPhase::InitScreen_Close))();
    if (!ogame || !ogame->GetCamera() || !ogame->GetWorld()) return false;
    // past the settling frames
    ogame->enterWorldSimulation = 0;
    for (int i = 0; i < 5; ++i)
        ogame->Render();
    return true;
}

void SessionFrames() {
    for (int i = 0; i < kFramesPerRound; ++i) {
        ogame->Render();
        d3d7::PlainGLFinish();
    }
}

void WorldFrames() {
    zCWorld* world = ogame->GetWorld();
    zCCamera* camera = ogame->GetCamera();
    for (int i = 0; i < kFramesPerRound; ++i) {
        zrenderer->BeginFrame();
        world->Render(*camera);
        zrenderer->EndFrame();
        d3d7::PlainGLFinish();
    }
}

void BM_SessionFrameBesideWorldRender(benchmark::State& state) {
    if (!ogame) {
        state.SkipWithError("no game session");
        return;
    }
    korvad_bench::TimeRatioLoop(state, SessionFrames, WorldFrames, "ms_per_20_frames");
}
BENCHMARK(BM_SessionFrameBesideWorldRender)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!StartNewGame()) {
        std::fprintf(stderr, "the demo's new game did not start\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    korvad_bench::PrintMedianRatio(
        "session frame / world render (demo level, 20 frames)", 15,
        [] { return korvad_bench::TimeProcess(SessionFrames); },
        [] { return korvad_bench::TimeProcess(WorldFrames); });
    benchmark::Shutdown();
    zProgram_ShutDown(g_manager);
    std::error_code ignored;
    fs::remove_all(g_root, ignored);
    return 0;
}

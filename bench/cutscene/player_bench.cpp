// The cutscene player's pass over a play list of 200 running output units: each context speaks
// one line (an atomic block with a core event) for its own speaker, and the speakers' event
// managers never run, so every pass finds every context still playing. After the cases the
// program prints a pass (zCCSPlayer::Process at its 250 ms interval) against calling the same
// contexts' Play one after the other (processor time, median of interleaved rounds).
#include "engine/base/zError.h"
#include "engine/cutscene/zCCSContext.h"
#include "engine/cutscene/zCCSManager.h"
#include "engine/cutscene/zCCSPlayer.h"
#include "engine/cutscene/zCCSProps.h"
#include "engine/cutscene/zCSBlock.h"
#include "engine/world/zEventMessage.h"
#include "engine/world/zSession.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include <benchmark/benchmark.h>

#include "bench/support/bench_main.h"
#include "bench/support/side_by_side.h"

#include <cstdio>
#include <vector>

namespace {

constexpr int kContexts = 200;
constexpr int kPasses = 200;

// A session whose camera vob the bench gives.
class tSession : public zCSession {
public:
    explicit tSession(zCVob* cam) { cameraVob = cam; }
    ~tSession() override { cameraVob = nullptr; }
};

struct Fixture {
    zCWorld world;
    zCVob* camera = new zCVob;
    tSession* session = nullptr;
    zCCSManager* man = new zCCSManager;
    zCCSPlayer* player = nullptr;
    std::vector<zCCSCutsceneContext*> contexts;

    Fixture() {
        zerr.SetFilterLevel(-1);
        world.AddVob(camera);
        session = new tSession(camera);
        world.SetOwnerSession(session);
        player = man->CreateCutscenePlayer(&world);
        for (int i = 0; i < kContexts; ++i) {
            auto* unit = new zCCSBlock;
            unit->SetRoleName(zSTRING("DIA_BENCH_") + zSTRING(i));
            auto* atomic = new zCCSAtomicBlock;
            atomic->SetCommand(new zCEventCore(zEVENT_TRIGGER));
            unit->InsertBlock(atomic, 0);
            man->LibAddOU(unit);
            unit->Release();
        }
        for (int i = 0; i < kContexts; ++i) {
            auto* speaker = new zCVob;
            speaker->SetVobName(zSTRING("SPEAKER_") + zSTRING(i));
            speaker->SetPositionWorld(zVEC3(float(i % 20) * 100.0f, 0, float(i / 20) * 100.0f));
            world.AddVob(speaker);
            speaker->Release();
            auto* ctx = new zCCSCutsceneContext(man->LibGet(i), i, 1);
            ctx->properties->name = zSTRING(i);
            player->InsertCutscene(ctx);
            ctx->AddRoleOU(speaker);
            contexts.push_back(ctx);
            ctx->Release();
        }
        Pass(); // the first pass starts every unit
    }
    void Pass() {
        player->timeSinceProcess = zCCSPlayer::kProcessInterval;
        player->Process();
    }
    int Playing() {
        int n = 0;
        for (zCCSCutsceneContext* c : contexts)
            n += c->IsPlaying() ? 1 : 0;
        return n;
    }
};

Fixture& Fix() {
    static Fixture f;
    return f;
}

void BM_PlayerPass(benchmark::State& state) {
    Fixture& f = Fix();
    for (auto _ : state)
        f.Pass();
    state.counters["playing"] = f.Playing();
}
BENCHMARK(BM_PlayerPass)->Unit(benchmark::kMicrosecond);

void BM_ContextsPlayedDirectly(benchmark::State& state) {
    Fixture& f = Fix();
    const zVEC3 at = f.camera->GetPositionWorld();
    for (auto _ : state)
        for (zCCSCutsceneContext* c : f.contexts)
            benchmark::DoNotOptimize(c->Play(at));
}
BENCHMARK(BM_ContextsPlayedDirectly)->Unit(benchmark::kMicrosecond);

void PrintRatios() {
    Fixture& f = Fix();
    if (f.Playing() != kContexts || f.player->GetNumInPlayList() != kContexts) {
        std::printf("the play list holds %d contexts, %d playing: not measured\n", f.player->GetNumInPlayList(),
                    f.Playing());
        return;
    }
    const zVEC3 at = f.camera->GetPositionWorld();
    // the engine against itself: the player's pass beside the calls it makes
    const double ratio = korvad_bench::PrintMedianRatio(
        "the player's pass over 200 playing contexts (200 passes) vs their contexts' own Play calls "
        "(the engine against itself)",
        9,
        [&] {
            return korvad_bench::TimeProcess([&] {
                for (int p = 0; p < kPasses; ++p)
                    f.Pass();
            });
        },
        [&] {
            return korvad_bench::TimeProcess([&] {
                for (int p = 0; p < kPasses; ++p)
                    for (zCCSCutsceneContext* c : f.contexts)
                        benchmark::DoNotOptimize(c->Play(at));
            });
        });
    if (ratio <= 0) return;
    std::vector<double> ms;
    for (int r = 0; r < 9; ++r)
        ms.push_back(korvad_bench::TimeProcess([&] {
                         for (int p = 0; p < kPasses; ++p)
                             f.Pass();
                     }) /
                     kPasses * 1000);
    const double pass = korvad_bench::Median(ms);
    // a pass runs every 250 ms; it should take no more than a twentieth of a 60 fps frame
    constexpr double kBudgetMs = 1000.0 / 60 / 20;
    std::printf(
        "one pass over 200 playing contexts: %.4f ms processor time (median of 9 rounds; budget %.3f ms, "
        "a twentieth of a 60 fps frame): %s\n",
        pass, kBudgetMs, pass <= kBudgetMs ? "within" : "over");
}

} // namespace

int main(int argc, char** argv) {
    return korvad_bench::RunBenchmarks(argc, argv, PrintRatios);
}

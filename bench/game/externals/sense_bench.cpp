// The sense, distance and news built-ins from a script: one compiled function asks, for each of
// 300 characters in a world, its distance to its neighbour ("Npc_GetDistToNpc"), whether it sees
// it ("Npc_CanSeeNpc") and the number of a news about it ("Npc_HasNews"), 900 built-in calls; the
// reference makes the same native calls for the same pairs in a plain loop. Both sides run on the
// same characters, each remembering the same news.
#include "bench/support/side_by_side.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/script/zParser.h"
#include "engine/world/zWorld.h"
#include "game/externals/oExternals.h"
#include "game/npc/oNews.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The characters form a ring: each is paired with the next one, and number 299 with number 0.
constexpr int kNpcs = 300;
constexpr int kPasses = 20; // calls of the script function a round
constexpr int kRounds = 11;
constexpr int kNewsId = 7;

struct Program {
    zCOption options;
    zCWorld* world = nullptr;
    std::vector<oCNpc*> npcs;
    int loop = -1;
    long sum = 0;

    Program() {
        namespace fs = std::filesystem;
        const std::string root = (fs::temp_directory_path() / "korvad_sense_bench").string();
        fs::create_directories(root + "/SCRIPTS");
        // A minimal class is enough, because the characters are created in C++ and bound to the
        // variables rather than initialised from script instances.
        std::string src = "class C_NPC { var int id; };\nvar int sum;\n";
        // One variable for each character lets the function name its pairs directly, so no binding
        // of SELF or OTHER falls into the measured time.
        for (int i = 0; i < kNpcs; ++i) src += "var C_NPC n" + std::to_string(i) + ";\n";
        src += "func void Senses() {\n";
        // Unrolled into 900 statements without a script loop. With 20 passes a round makes 18,000
        // built-in calls.
        for (int i = 0; i < kNpcs; ++i) {
            const std::string a = "n" + std::to_string(i), b = "n" + std::to_string((i + 1) % kNpcs);
            src += "    sum += Npc_GetDistToNpc(" + a + ", " + b + ");\n";
            src += "    sum += Npc_CanSeeNpc(" + a + ", " + b + ");\n";
            // The neighbour is passed twice, as both persons of the news, which matches the way
            // the news are created below and the arguments of the native search.
            src += "    sum += Npc_HasNews(" + a + ", " + std::to_string(kNewsId) + ", " + b + ", " + b + ");\n";
        }
        src += "};\n";
        std::ofstream(root + "/SCRIPTS/BENCH.D") << src;
        std::ofstream(root + "/SCRIPTS/BENCH.SRC") << "BENCH.D\r\n";
        zFILE::SetRootDirectory(zSTRING(root.c_str()));
        options.Init("", false);
        options.SetDirString(DIR_SCRIPTS, "\\SCRIPTS\\");
        options.SetDirString(DIR_COMPILED_SCRIPTS, "\\SCRIPTS\\");
        zoptions = &options;
        parser.Reset();
        // Has to come between the reset and Parse, so that the built-ins are known when the
        // generated calls are compiled.
        oDefineExternals_Moxi(&parser);
        zCParser::enableParsing = 1;
        parser.EnableTreeLoad(0);
        parser.EnableTreeSave(0);
        if (parser.Parse("BENCH.SRC") != 0) return;
        oCNpc::AddScriptClassOffset(parser);
        parser.CreatePCode();
        if (parser.Error()) return;
        world = new zCWorld;
        for (int i = 0; i < kNpcs; ++i) {
            auto* npc = new oCNpc;
            npc->sensesRange = 2000;
            // A grid of 20 columns, 250 units apart. Neighbours in a row are well within the range
            // of 2000, but the last of a row is paired with the first of the next: number 19 at x
            // = 4750 with number 20 at x = 0. Those 15 pairs, the closing one from 299 to 0
            // included, lie beyond it.
            npc->SetPositionWorld(zVEC3(float(i % 20) * 250, 0, float(i / 20) * 250));
            world->AddVob(npc);
            npcs.push_back(npc);
            // The source declares n0, n1 and so on; the symbols are looked up in capitals, as with
            // SENSES.
            parser.SetInstance(zSTRING(("N" + std::to_string(i)).c_str()), npc);
        }
        // a few news each, the one asked for behind the others
        for (int i = 0; i < kNpcs; ++i) {
            oCNpc* next = npcs[(i + 1) % kNpcs];
            // The searched news names the next character twice, as the queries do. The four others
            // differ in their number alone, 8 to 11, so the search has to tell them apart by it.
            npcs[i]->knownNews.Insert(new oCNews(kNewsId, 0, npcs[i], next, next, 0));
            for (int k = 0; k < 4; ++k) npcs[i]->knownNews.Insert(new oCNews(kNewsId + 1 + k, 0, npcs[i], next, next, 0));
        }
        // Looked up last: a constructor that returned early leaves loop at -1, so Ready can rely
        // on this one index.
        loop = parser.GetIndex(zSTRING("SENSES"));
    }
    bool Ready() const { return loop > 0; }
    // Returns the processor seconds of 20 calls; the lookup of the function is done beforehand and
    // not timed.
    double Script() {
        const double t0 = korvad_bench::ProcessSeconds();
        for (int p = 0; p < kPasses; ++p) parser.CallFunc(loop);
        return korvad_bench::ProcessSeconds() - t0;
    }
    double Native() {
        const double t0 = korvad_bench::ProcessSeconds();
        for (int p = 0; p < kPasses; ++p)
            for (int i = 0; i < kNpcs; ++i) {
                oCNpc* a = npcs[i];
                oCNpc* b = npcs[(i + 1) % kNpcs];
                // The cast to int matches the script, which adds the distance up in an int
                // variable. Adding the results to a member keeps them in use, so the calls are not
                // idle work to the compiler.
                sum += static_cast<int>(a->GetDistanceToVob(*b));
                sum += a->CanSee(b, 0);
                sum += a->knownNews.SearchNews(kNewsId, b, b);
            }
        return korvad_bench::ProcessSeconds() - t0;
    }
};

// The first call builds the world and compiles the script, which must happen outside the timed
// callbacks; main makes that call before measuring.
Program& Prog() {
    static Program prog;
    return prog;
}

void SenseBuiltinsAgainstNativeCalls(benchmark::State& state) {
    Program& prog = Prog();
    if (!prog.Ready()) {
        state.SkipWithError("the bench script did not compile");
        return;
    }
    korvad_bench::TimeRatioLoop(
        state, [&] { benchmark::DoNotOptimize(prog.Script()); }, [&] { benchmark::DoNotOptimize(prog.Native()); },
        "ms_per_round");
}
BENCHMARK(SenseBuiltinsAgainstNativeCalls)->Iterations(kRounds)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Set before Prog is first called, so the filter already applies while the script is parsed
    // and the world is filled.
    zerr.SetFilterLevel(-1);
    Program& prog = Prog();
    if (prog.Ready())
        korvad_bench::PrintMedianRatio(
            "three sense built-ins for 300 characters from a script against the native calls", kRounds,
            [&] { return prog.Script(); }, [&] { return prog.Native(); });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

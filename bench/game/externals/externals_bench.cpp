// The built-ins' argument routine: a compiled script function calls a built-in 200 times with
// SELF, and the program calls that function 5,000 times (a million built-in calls a round). The
// built-in takes its character through PopNpcParam (the symbol, the class of the instance, the
// type test); side by side, the same built-in pops the instance raw and casts it (the
// reference). Both sides run the same script on the same bound character.
#include "bench/support/side_by_side.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/script/zParser.h"
#include "game/externals/oExternals.h"
#include "game/npc/oNpc.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kCallsPerFunction = 200;
constexpr int kFunctionCalls = 5000;
constexpr int kRounds = 11;

long s_found = 0;

int TakeNpc() {
    oCNpc* npc = PopNpcParam("B_TakeNpc", 1);
    s_found += npc ? 1 : 0;
    zCParser::GetParser()->SetReturn(npc ? 1 : 0);
    return 0;
}

int TakeRaw() {
    auto* npc = static_cast<oCNpc*>(zCParser::GetParser()->GetInstance());
    s_found += npc ? 1 : 0;
    zCParser::GetParser()->SetReturn(npc ? 1 : 0);
    return 0;
}

struct Program {
    zCOption options;
    oCNpc* npc = nullptr;
    int withPop = -1, raw = -1;

    Program() {
        namespace fs = std::filesystem;
        const std::string root = (fs::temp_directory_path() / "korvad_externals_bench").string();
        fs::create_directories(root + "/SCRIPTS");
        std::string src = "class C_NPC { var int id; };\nvar C_NPC self;\nvar int sum;\n";
        for (const char* name : {"B_TakeNpc", "B_TakeRaw"}) {
            src += std::string("func void Loop_") + name + "() {\n";
            for (int i = 0; i < kCallsPerFunction; ++i)
                src += std::string("    sum += ") + name + "(self);\n";
            src += "};\n";
        }
        std::ofstream(root + "/SCRIPTS/BENCH.D") << src;
        std::ofstream(root + "/SCRIPTS/BENCH.SRC") << "BENCH.D\r\n";
        zFILE::SetRootDirectory(zSTRING(root.c_str()));
        options.Init("", false);
        options.SetDirString(DIR_SCRIPTS, "\\SCRIPTS\\");
        options.SetDirString(DIR_COMPILED_SCRIPTS, "\\SCRIPTS\\");
        zoptions = &options;
        parser.Reset();
        parser.DefineExternal("B_TakeNpc", &TakeNpc, zPAR_TYPE_INT, zPAR_TYPE_INSTANCE, 0);
        parser.DefineExternal("B_TakeRaw", &TakeRaw, zPAR_TYPE_INT, zPAR_TYPE_INSTANCE, 0);
        zCParser::enableParsing = 1;
        parser.EnableTreeLoad(0);
        parser.EnableTreeSave(0);
        if (parser.Parse("BENCH.SRC") != 0) return;
        parser.CreatePCode();
        if (parser.Error()) return;
        npc = new oCNpc;
        parser.SetInstance(zSTRING("SELF"), npc);
        withPop = parser.GetIndex(zSTRING("LOOP_B_TAKENPC"));
        raw = parser.GetIndex(zSTRING("LOOP_B_TAKERAW"));
    }
    bool Ready() const { return withPop > 0 && raw > 0; }
    // Processor seconds of one round of the function, or -1 when a call missed its character.
    double Round(int fn) {
        s_found = 0;
        const double t0 = korvad_bench::ProcessSeconds();
        for (int i = 0; i < kFunctionCalls; ++i)
            parser.CallFunc(fn);
        const double t = korvad_bench::ProcessSeconds() - t0;
        return s_found == static_cast<long>(kFunctionCalls) * kCallsPerFunction ? t : -1;
    }
};

Program& Prog() {
    static Program prog;
    return prog;
}

void PopNpcParamAgainstRaw(benchmark::State& state) {
    Program& prog = Prog();
    if (!prog.Ready()) {
        state.SkipWithError("the bench script did not compile");
        return;
    }
    korvad_bench::TimeRatioLoop(
        state, [&] { benchmark::DoNotOptimize(prog.Round(prog.withPop)); },
        [&] { benchmark::DoNotOptimize(prog.Round(prog.raw)); }, "ms_per_round");
}
BENCHMARK(PopNpcParamAgainstRaw)->Iterations(kRounds)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Program& prog = Prog();
    if (prog.Ready())
        korvad_bench::PrintMedianRatio(
            "PopNpcParam against the raw pop, a million calls", kRounds,
            [&] { return prog.Round(prog.withPop); }, [&] { return prog.Round(prog.raw); });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

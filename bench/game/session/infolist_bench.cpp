// The choice list of a character with 50 (and 400) available infos built as the information
// manager builds it each time it opens (one walk over the infos running each condition with SELF
// and OTHER bound). Side by side: the same conditions called directly once each after binding
// SELF and OTHER (the reference), so the ratio shows what the walk costs beyond the conditions
// themselves; the two sizes show how the walk grows with the infos. Each round times a batch of
// lists on each side in turn (one list takes microseconds, below the processor clock's grain).
#include "bench/support/bench_main.h"
#include "bench/support/scratch_dir.h"
#include "bench/support/side_by_side.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/script/zParser.h"
#include "game/npc/oNpc.h"
#include "game/session/oInfo.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSizes[] = {50, 400};
constexpr int kRounds = 11;
constexpr int kConditionsPerRound = 200000; // lists per round: this over the infos

// The script and the manager of one size; building one resets the parser (one alive at a time).
struct Bench {
    const int size;
    korvad_bench::ScratchDir dir{"korvad-infolist-bench"};
    zCOption options;
    oCNpc* npc = nullptr;
    oCNpc* hero = nullptr;
    std::unique_ptr<oCInfoManager> infos;
    std::vector<int> conditions;

    explicit Bench(int infoCount) : size(infoCount) {
        zerr.SetFilterLevel(-1);
        std::string src = "class C_NPC { var int id; };\nvar C_NPC self;\nvar C_NPC other;\n"
                          "class C_INFO { var int npc; var int nr; var int important; var func condition;"
                          " var func information; var string description; var int trade; var int permanent; };\n"
                          "var int asked;\nfunc void Tell() {};\n"
                          "instance TALKER (C_NPC) { id = 1; };\n";
        for (int i = 0; i < size; ++i) {
            const std::string n = std::to_string(i);
            src += "func int Cond" + n + "() { asked += 1; if (asked > 0) { return 1; }; return 0; };\n";
            src += "instance Info" + n + " (C_INFO) { npc = TALKER; nr = " + n + "; condition = Cond" + n +
                   "; information = Tell; description = \"line " + n + "\"; };\n";
        }
        std::ofstream(dir.Path() + "/INFOS.D") << src;
        zFILE::SetRootDirectory(zSTRING(dir.Path().c_str()));
        options.Init("", false);
        options.SetDirString(DIR_SCRIPTS, "\\");
        zoptions = &options;
        parser.Reset();
        zCParser::enableParsing = 1;
        parser.EnableTreeLoad(0);
        parser.EnableTreeSave(0);
        parser.EnableDatSave(0);
        parser.Parse("INFOS.D");
        parser.CreatePCode();
        npc = new oCNpc;
        npc->instanceIndex = parser.GetIndex(zSTRING("TALKER"));
        hero = new oCNpc;
        infos = std::make_unique<oCInfoManager>(&parser);
        for (int i = 0; i < size; ++i)
            conditions.push_back(parser.GetIndex(zSTRING("COND") + zSTRING(i)));
    }

    int Ours() { return static_cast<int>(infos->GetInfosUnimportant(hero, npc).size()); }
    int Reference() {
        int entries = 0;
        parser.SetInstance(zSTRING("SELF"), npc);
        parser.SetInstance(zSTRING("OTHER"), hero);
        for (int index : conditions)
            entries += *static_cast<int*>(parser.CallFunc(index)) == 1 ? 1 : 0;
        return entries;
    }
    bool Sound() { return Ours() == size && Reference() == size; }
    int Lists() const { return kConditionsPerRound / size; }
};

// The list alone (for a profile with --no_report).
void BM_ChoiceList(benchmark::State& state) {
    Bench b(static_cast<int>(state.range(0)));
    if (!b.Sound()) {
        state.SkipWithError("the fixture's infos are not all available");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(b.Ours());
    state.SetItemsProcessed(state.iterations() * b.size);
}
BENCHMARK(BM_ChoiceList)->ArgName("infos")->Arg(50)->Arg(400)->Unit(benchmark::kMicrosecond);

void PrintRatios() {
    double perInfo[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
        Bench b(kSizes[s]);
        if (!b.Sound()) {
            std::printf("choice list of %d infos: the fixture's infos are not all available\n", b.size);
            return;
        }
        const int lists = b.Lists();
        auto batch = [&](auto side) {
            return korvad_bench::TimeProcess([&] {
                for (int i = 0; i < lists; ++i)
                    benchmark::DoNotOptimize(side());
            });
        };
        const std::string label = "choice list of " + std::to_string(b.size) + " infos (" +
                                  std::to_string(lists) +
                                  " lists a round) vs their conditions called directly";
        std::vector<double> ours;
        korvad_bench::PrintMedianRatio(
            label.c_str(), kRounds,
            [&] {
                const double t = batch([&] { return b.Ours(); });
                ours.push_back(t);
                return t;
            },
            [&] { return batch([&] { return b.Reference(); }); });
        perInfo[s] = korvad_bench::Median(ours) / lists / b.size * 1e9;
        std::printf("  the list: %.2f us, %.1f ns an info\n", korvad_bench::Median(ours) / lists * 1e6,
                    perInfo[s]);
    }
    if (perInfo[0] > 0)
        std::printf("time an info at 400 infos over at 50: %.2f (1 is linear)\n", perInfo[1] / perInfo[0]);
}

} // namespace

int main(int argc, char** argv) {
    return korvad_bench::RunBenchmarks(argc, argv, PrintRatios);
}

// The choice list of a character with 50 available infos built as the information manager
// builds it each time it opens (one walk over the infos running each condition with SELF and
// OTHER bound). Side by side: the 50 condition functions called directly once each (the
// reference), so the ratio shows what the walk costs beyond the conditions themselves.
#include "bench/support/scratch_dir.h"
#include "bench/support/side_by_side.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/script/zParser.h"
#include "game/npc/oNpc.h"
#include "game/session/oInfo.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kInfos = 50;
constexpr int kRounds = 11;

struct Bench {
    korvad_bench::ScratchDir dir{"korvad-infolist-bench"};
    zCOption options;
    oCNpc* npc = nullptr;
    oCNpc* hero = nullptr;
    oCInfoManager* infos = nullptr;
    std::vector<int> conditions;

    Bench() {
        zerr.SetFilterLevel(-1);
        std::string src = "class C_NPC { var int id; };\nvar C_NPC self;\nvar C_NPC other;\n"
                          "class C_INFO { var int npc; var int nr; var int important; var func condition;"
                          " var func information; var string description; var int trade; var int permanent; };\n"
                          "var int asked;\nfunc void Tell() {};\n"
                          "instance TALKER (C_NPC) { id = 1; };\n";
        for (int i = 0; i < kInfos; ++i) {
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
        infos = new oCInfoManager(&parser);
        for (int i = 0; i < kInfos; ++i)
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
};

Bench& Get() {
    static Bench b;
    return b;
}

void BM_ChoiceListOf50Infos(benchmark::State& state) {
    Bench& b = Get();
    if (b.Ours() != kInfos || b.Reference() != kInfos) {
        state.SkipWithError("the fixture's infos are not all available");
        return;
    }
    korvad_bench::TimeRatioLoop(
        state, [&] { benchmark::DoNotOptimize(b.Ours()); }, [&] { benchmark::DoNotOptimize(b.Reference()); },
        "ms_per_list");
}
BENCHMARK(BM_ChoiceListOf50Infos)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

} // namespace

BENCHMARK_MAIN();

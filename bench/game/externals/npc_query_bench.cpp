// A script AI state built on the character query built-ins, run for 300 characters a frame: each
// character's loop function asks for its attitudes to the hero, its inventory counts, its weapons
// and fight mode, whether it aims at the hero (its target) and whether it has detected him. Side
// by side, the same queries called natively on the same characters (the reference). Both sides
// start each frame from the same state and finish every character before the frame counts.
#include "bench/support/side_by_side.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/script/zParser.h"
#include "game/externals/oExternals.h"
#include "game/items/oItem.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcInventory.h"
#include "game/session/oGame.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kCharacters = 300;
constexpr int kFramesPerRound = 50;
constexpr int kRounds = 11;

// The weights spread the answers over the sum, so that a differing answer shows in the total: the
// attitudes count 1, 5 and 25 times, the yes-or-no queries 1000 to 16000. NativeFrame repeats the
// same queries with the same weights; a change here needs the same change there, or Round reports
// a mismatch.
const char* const kScript = R"(
instance Bench_Villager (C_NPC) { name[0] = "Villager"; guild = GIL_FARMER; attribute[ATR_HITPOINTS] = 40; };
instance Bench_Hero (C_NPC) { name[0] = "Hero"; attribute[ATR_HITPOINTS] = 40; };
instance Bench_Coin (C_ITEM) { mainflag = ITEM_KAT_NONE; flags = ITEM_MULTI; };
instance Bench_Apple (C_ITEM) { mainflag = ITEM_KAT_FOOD; flags = ITEM_MULTI; };
var int benchScore;
func int ZS_Bench_Loop() {
    var int score;
    score = Npc_GetAttitude(self, other) + Npc_GetPermAttitude(self, other) * 5;
    score += Npc_GetGuildAttitude(self, other) * 25;
    score += Npc_HasItems(self, Bench_Coin) + Npc_HasItems(self, Bench_Apple);
    if (Npc_HasEquippedMeleeWeapon(self)) { score += 1000; };
    if (Npc_IsInFightMode(self, 0)) { score += 2000; };
    if (Npc_IsAiming(self, other)) { score += 4000; };
    if (Npc_HasDetectedNpc(self, other)) { score += 8000; };
    if (Npc_IsDead(other)) { score += 16000; };
    benchScore += score;
    return 0;
};
)";

struct Program {
    // zoptions points at this member, so the Program has to outlive the engine's use of the
    // options; the static in Prog sees to that.
    zCOption options;
    std::vector<oCNpc*> npcs;
    oCNpc* hero = nullptr;
    int loop = -1, coin = -1, apple = -1, score = -1, self = -1, other = -1;
    long nativeScore = 0;

    Program() {
        namespace fs = std::filesystem;
        const std::string root = (fs::temp_directory_path() / "korvad_npc_query_bench").string();
        fs::create_directories(root + "/SCRIPTS/CONTENT");
        const std::string demo = std::string(KORVAD_SOURCE_DIR) + "/demo/data/scripts/content/";
        for (const char* f : {"constants.d", "classes.d"})
            fs::copy_file(demo + f, root + "/SCRIPTS/CONTENT/" + f, fs::copy_options::overwrite_existing);
        std::ofstream(root + "/SCRIPTS/BENCH.D") << kScript;
        // The order matters: the constants and classes come before the bench script, whose
        // instances use C_NPC, C_ITEM and names such as GIL_FARMER.
        std::ofstream(root + "/SCRIPTS/BENCH.SRC") << "CONTENT\\CONSTANTS.D\r\nCONTENT\\CLASSES.D\r\nBENCH.D\r\n";
        zFILE::SetRootDirectory(zSTRING(root.c_str()));
        options.Init("", false);
        options.SetDirString(DIR_SCRIPTS, "\\SCRIPTS\\");
        options.SetDirString(DIR_COMPILED_SCRIPTS, "\\SCRIPTS\\");
        zoptions = &options;
        // The files were written behind the engine's back, so a directory listing it may have
        // cached is dropped before parsing.
        zFILE::FlushDirectoryCache();
        parser.Reset();
        // The built-ins are registered after the reset, which would clear them, and before Parse,
        // which has to know their names when it meets the calls.
        oDefineExternals_Moxi(&parser);
        zCParser::enableParsing = 1;
        // Without loading or saving parse trees each run compiles the sources just written, not a
        // result left by an earlier run.
        parser.EnableTreeLoad(0);
        parser.EnableTreeSave(0);
        // A failed parse leaves the indices at -1 and npcs empty, which Ready turns into a skipped
        // benchmark.
        if (parser.Parse("BENCH.SRC") != 0) return;
        // Ties the script classes to the C++ classes. It needs the parsed classes, and the
        // InitByScript calls further down need it.
        oCNpc::AddScriptClassOffset(parser);
        oCItem::AddScriptClassOffset(parser);
        parser.CreatePCode();
        if (parser.Error()) return;
        coin = parser.GetIndex(zSTRING("BENCH_COIN"));
        apple = parser.GetIndex(zSTRING("BENCH_APPLE"));
        hero = new oCNpc;
        hero->InitByScript(parser.GetIndex(zSTRING("BENCH_HERO")), 0);
        oCNpc::player = hero;
        for (int i = 0; i < kCharacters; ++i) {
            auto* npc = new oCNpc;
            npc->InitByScript(parser.GetIndex(zSTRING("BENCH_VILLAGER")), 0);
            for (int instance : {coin, apple}) {
                // The amounts run from 1 to 7 and repeat: villager 0 has one coin and one apple,
                // villager 6 seven of each, villager 7 one of each again. The two item queries
                // together thus add 2 to 14.
                auto* item = new oCItem(instance, 1 + i % 7);
                npc->PutInInv(item);
                // Gives up the reference held since the item was created; from here on the
                // inventory keeps it.
                item->Release();
            }
            npcs.push_back(npc);
        }
        loop = parser.GetIndex(zSTRING("ZS_BENCH_LOOP"));
        self = parser.GetIndex(zSTRING("SELF"));
        other = parser.GetIndex(zSTRING("OTHER"));
        score = parser.GetIndex(zSTRING("BENCHSCORE"));
        // the first villager has seen the hero: the detection search finds something
        npcs[0]->SetAttitude(NPC_ATT_HOSTILE);
        zerr.SetFilterLevel(-1);
    }
    // The character count shows that the set-up got past parsing, and the indices that the
    // script's symbols were found.
    bool Ready() const { return loop > 0 && score > 0 && self >= 0 && other >= 0 && npcs.size() == kCharacters; }

    int ScriptScore() const {
        int v = 0;
        parser.GetSymbol(score)->GetValue(v, 0);
        return v;
    }
    // One frame of the script state for every character.
    void ScriptFrame() {
        // OTHER is the hero for the whole frame and is bound once; SELF changes with each
        // character and must be bound before the call, since the loop function takes no
        // parameters.
        parser.SetInstance(other, hero);
        for (oCNpc* npc : npcs) {
            parser.SetInstance(self, npc);
            parser.CallFunc(loop);
        }
    }
    // The same queries, natively.
    void NativeFrame() {
        // Mirrors the script function line by line. The guild query needs the hero's guild here,
        // where the built-in takes the hero himself.
        for (oCNpc* npc : npcs) {
            int s = npc->GetAttitude(hero) + npc->GetPermAttitude(hero) * 5;
            s += npc->GetGuildAttitude(hero->GetTrueGuild()) * 25;
            s += npc->inventory.GetAmount(coin) + npc->inventory.GetAmount(apple);
            if (npc->GetEquippedMeleeWeapon()) s += 1000;
            if (npc->IsInFightMode_S(0)) s += 2000;
            if (npc->IsAiming_S(hero)) s += 4000;
            if (npc->HasVobDetected(hero)) s += 8000;
            if (hero->IsDead()) s += 16000;
            nativeScore += s;
        }
    }
    // Processor seconds of a round of frames from the same state; -1 when the two sides disagree.
    double Round(bool script) {
        // Both totals start from zero, so each stands for exactly one round and can be compared
        // with the other side's. Five flags make 31000 a character; 300 characters over 50 frames
        // add up to about 465 million, which still fits the script's int.
        parser.GetSymbol(score)->SetValue(0, 0);
        nativeScore = 0;
        const double t0 = korvad_bench::ProcessSeconds();
        for (int f = 0; f < kFramesPerRound; ++f)
            script ? ScriptFrame() : NativeFrame();
        // The clock is read before the script's total is fetched, so the symbol lookup stays out
        // of the measured time.
        const double t = korvad_bench::ProcessSeconds() - t0;
        if (script) s_scriptScore = ScriptScore();
        else s_nativeScore = nativeScore;
        // Compares the latest totals of both sides once each has run. After the first script round
        // the native total is still -1, so the time is returned; if the totals later differ, say
        // 5000 against 6000, the result is -1.
        return s_scriptScore >= 0 && s_nativeScore >= 0 && s_scriptScore != s_nativeScore ? -1 : t;
    }
    // -1 marks a side that has not finished a round yet.
    long s_scriptScore = -1, s_nativeScore = -1;
};

// Built on the first call, from main, when the global parser it resets already exists. The
// benchmark and main share the one instance.
Program& Prog() {
    static Program prog;
    return prog;
}

void ScriptStateAgainstNativeQueries(benchmark::State& state) {
    Program& prog = Prog();
    if (!prog.Ready()) {
        state.SkipWithError("the bench script did not compile");
        return;
    }
    korvad_bench::TimeRatioLoop(
        state, [&] { benchmark::DoNotOptimize(prog.Round(true)); },
        [&] { benchmark::DoNotOptimize(prog.Round(false)); }, "ms_per_round");
}
BENCHMARK(ScriptStateAgainstNativeQueries)->Iterations(kRounds)->Unit(benchmark::kMillisecond);

} // namespace

// Prints the side-by-side ratio first, then runs the registered benchmark on the same characters.
// If the script did not compile, the benchmark is still run and reports itself as skipped.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Program& prog = Prog();
    if (prog.Ready())
        korvad_bench::PrintMedianRatio(
            "a script AI state of query built-ins for 300 characters against the native queries, 50 frames", kRounds,
            [&] { return prog.Round(true); }, [&] { return prog.Round(false); });
    else
        std::printf("the bench script did not compile\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

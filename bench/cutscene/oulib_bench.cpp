// The output-unit library at its full size: a generated library of 15,000 spoken lines (each a
// block with one EV_PLAYANISOUND, tokens like the game's) is written as a BIN_SAFE "ou.bin" and
// read by the cutscene manager, and every token is looked up. After the cases the program prints
// the load against reading the file's bytes raw (one read's share of ten), and the lookups against a binary search over
// the same tokens as sorted strings (processor time, median of interleaved rounds).
#include "engine/base/zArchiver.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/cutscene/zCCSLib.h"
#include "engine/cutscene/zCCSManager.h"
#include "engine/cutscene/zCSBlock.h"
#include "game/npc/oNpcMessage.h"

#include <benchmark/benchmark.h>

#include "bench/support/bench_main.h"
#include "bench/support/scratch_dir.h"
#include "bench/support/side_by_side.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Writes a generated output-unit library to a scratch folder once, then measures loading it and
// finding its tokens. Fix hands out the one Fixture, whose constructor builds the library in
// memory, archives it to disk and installs the global options through which Load finds the file.
// Each Load makes a new manager that the caller must release. The benchmark cases time single
// operations, while PrintRatios sets the same operations beside a raw file read and a binary
// search.
constexpr int kUnits = 15000;

// Tokens as the game names its lines: dialogue lines of many speakers, and standard-voice lines.
std::vector<std::string> MakeTokens() {
    std::vector<std::string> t;
    for (int i = 0; i < kUnits; ++i) {
        // No two tokens are equal. SVM lines differ by i / 5. In the DIA lines the NPC and INFO
        // numbers repeat after 311 * 40 = 12440 units, but i % 16 then differs by 8: unit 1 is
        // DIA_NPC001_INFO00_01_01 and unit 12441 is DIA_NPC001_INFO00_09_02.
        char buf[64];
        if (i % 5 == 0)
            std::snprintf(buf, sizeof buf, "SVM_%d_LINE%04d", i % 17, i / 5);
        else
            std::snprintf(buf, sizeof buf, "DIA_NPC%03d_INFO%02d_%02d_%02d", i % 311, (i / 311) % 40, i % 16,
                          i % 7);
        t.push_back(buf);
    }
    return t;
}

// dir and tokens are initialised before the constructor body, which uses both. zoptions keeps
// pointing at the options member, so the fixture has to outlive every load.
struct Fixture {
    korvad_bench::ScratchDir dir{"korvad_oulib_bench"};
    zCOption options;
    std::vector<std::string> tokens = MakeTokens();
    std::string binPath;

    Fixture() {
        zerr.SetFilterLevel(-1);
        zFILE::SetRootDirectory(zSTRING(dir.Path().c_str()));
        std::filesystem::create_directories(dir.Path() + "/OU");
        options.Init("", false);
        // This folder under the scratch root and binPath below must name the same place, because
        // the manager reads through the option and ReadRaw through the path.
        options.SetDirString(DIR_OUTPUTUNITS, "\\OU\\");
        zoptions = &options;
        auto* lib = new zCCSLib;
        lib->loaded = 1;
        for (const std::string& token : tokens) {
            auto* unit = new zCCSBlock;
            unit->SetRoleName(zSTRING(token.c_str()));
            auto* atomic = new zCCSAtomicBlock;
            auto* line = new oCMsgConversation(oCMsgConversation::EV_PLAYANISOUND);
            line->text = "A line of the game that someone says.";
            line->name = zSTRING((token + ".WAV").c_str());
            atomic->SetCommand(line);
            unit->InsertBlock(atomic, 0);
            lib->Add(unit);
            // Drops only the local reference; the library still needs the unit when it is written
            // below.
            unit->Release();
        }
        // The archive is built in memory. It is closed before its buffer is fetched, and released
        // only after the bytes have been taken.
        zCArchiver* arc = zarcFactory.CreateArchiverWrite(zARC_MODE_BINARY_SAFE, 0, 0);
        arc->WriteObject(lib);
        arc->Close();
        zSTRING bytes;
        arc->GetBufferString(bytes);
        arc->Release();
        lib->Release();
        binPath = dir.Path() + "/OU/OU.BIN";
        // The explicit length matters, as binary data may hold zero bytes. The temporary stream
        // closes at the end of this statement, so the file is complete before anything loads it.
        std::ofstream(binPath, std::ios::binary).write(bytes.ToChar(), bytes.Length());
        // The file was created behind zFILE's back, so a directory listing cached earlier would
        // not show it.
        zFILE::FlushDirectoryCache();
    }
};

Fixture& Fix() {
    static Fixture f;
    return f;
}

zCCSManager* Load() {
    auto* man = new zCCSManager;
    man->LibLoad(zCCSManager::zLIB_BINARY);
    return man;
}

// Returns the byte count so that callers can tell a real read from a file that did not open, which
// gives 0.
std::size_t ReadRaw() {
    std::ifstream in(Fix().binPath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.size();
}

// A result of 0 or more counts as a hit, so a full pass returns the number of tokens.
int LookUpAll(zCCSManager& man, const std::vector<zSTRING>& tokens) {
    int found = 0;
    for (const zSTRING& t : tokens)
        found += man.LibValidateOU(t) >= 0;
    return found;
}

// The queries come in generation order, as in LookUpAll; only the searched list is sorted.
int SearchAll(const std::vector<std::string>& sorted, const std::vector<std::string>& tokens) {
    int found = 0;
    for (const std::string& t : tokens)
        found += std::binary_search(sorted.begin(), sorted.end(), t);
    return found;
}

void BM_LoadLibrary(benchmark::State& state) {
    // Builds the fixture ahead of the loop, so that writing the library is not timed.
    Fix();
    for (auto _ : state) {
        zCCSManager* man = Load();
        benchmark::DoNotOptimize(man->GetLibrary()->GetNum());
        // Tearing down 15,000 units is kept out of the load time.
        state.PauseTiming();
        man->Release();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadLibrary)->Unit(benchmark::kMillisecond);

void BM_LookUpEveryToken(benchmark::State& state) {
    zCCSManager* man = Load();
    // Converted beforehand, so the loop times lookups and no string building.
    std::vector<zSTRING> tokens;
    for (const std::string& t : Fix().tokens)
        tokens.emplace_back(t.c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(LookUpAll(*man, tokens));
    man->Release();
}
BENCHMARK(BM_LookUpEveryToken)->Unit(benchmark::kMillisecond);

void PrintRatios() {
    Fixture& f = Fix();
    korvad_bench::PrintMedianRatio(
        "loading a 15,000-unit ou.bin vs reading its bytes raw", 7,
        [] {
            zCCSManager* man = nullptr;
            const double s = korvad_bench::TimeProcess([&] { man = Load(); });
            // A load that yields the wrong number of units returns 0.0 in place of a time. The
            // release stays outside the timed part on both paths.
            if (man->GetLibrary()->GetNum() != kUnits) {
                std::printf("the library holds %d units\n", man->GetLibrary()->GetNum());
                man->Release();
                return 0.0;
            }
            man->Release();
            return s;
        },
        [] {
            // ten reads, for a time the processor clock resolves; one read's share
            std::size_t n = 0;
            const double s = korvad_bench::TimeProcess([&] {
                for (int k = 0; k < 10; ++k)
                    n += ReadRaw();
            });
            return n ? s / 10 : 0.0;
        });

    zCCSManager* man = Load();
    std::vector<zSTRING> tokens;
    for (const std::string& t : f.tokens)
        tokens.emplace_back(t.c_str());
    // binary_search needs sorted input, so a copy is sorted and f.tokens keeps its order for the
    // queries.
    std::vector<std::string> sorted = f.tokens;
    std::sort(sorted.begin(), sorted.end());
    constexpr int kPasses = 20;
    korvad_bench::PrintMedianRatio(
        "looking up all 15,000 tokens (20 passes) vs std::binary_search over the sorted strings", 7,
        [&] {
            int found = 0;
            const double s = korvad_bench::TimeProcess([&] {
                for (int p = 0; p < kPasses; ++p)
                    found += LookUpAll(*man, tokens);
            });
            // Both sides must find 20 * 15000 = 300000 tokens; a single miss turns the round's
            // time into 0.0.
            return found == kPasses * kUnits ? s : 0.0;
        },
        [&] {
            int found = 0;
            const double s = korvad_bench::TimeProcess([&] {
                for (int p = 0; p < kPasses; ++p)
                    found += SearchAll(sorted, f.tokens);
            });
            return found == kPasses * kUnits ? s : 0.0;
        });
    man->Release();
}

} // namespace

int main(int argc, char** argv) {
    return korvad_bench::RunBenchmarks(argc, argv, PrintRatios);
}

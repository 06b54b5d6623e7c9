// Saving and restoring a slot of 200 files (50 MB in all): the save-game manager's
// CopyFromCurrent then CopyToCurrent against the same two copies made in this process by
// std::filesystem (each first emptying its target, as the manager does). Processor time of this
// process on both sides; both sides start from the same tree, in a temporary directory of the
// run.
#include "game/shell/oSavegame.h"
#include "bench/support/bench_main.h"
#include "bench/support/scratch_dir.h"
#include "bench/support/side_by_side.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 200;
constexpr std::size_t kBytesPerFile = (50u << 20) / kFiles;

struct Tree {
    korvad_bench::ScratchDir dir{"korvad_savegame_bench"};
    std::string root = dir.Path();
    Tree() {
        fs::create_directories(root + "/SAVES/current");
        fs::create_directories(root + "/SAVES/savegame7");
        std::string block(kBytesPerFile, '\0');
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>((i * 131u) >> 3);
        for (int f = 0; f < kFiles; ++f) {
            block[0] = static_cast<char>(f);
            std::ofstream(root + "/SAVES/current/level" + std::to_string(f) + ".sav", std::ios::binary)
                .write(block.data(), static_cast<std::streamsize>(block.size()));
        }
        zerr.SetFilterLevel(-1);
        zFILE::SetRootDirectory(zSTRING(root));
        zoptions = new zCOption();
        zoptions->SetDirString(DIR_SAVEGAMES, "\\SAVES\\");
    }
    ~Tree() {
        delete zoptions;
        zoptions = nullptr;
    }
    bool Complete(const char* dir) const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(root + "/SAVES/" + dir))
            n += e.is_regular_file() && e.file_size() == kBytesPerFile ? 1 : 0;
        return n == kFiles;
    }
};

// The plain copy of every file of one directory into another, after emptying the target.
bool PlainCopy(const std::string& from, const std::string& to) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(to, ec))
        fs::remove(e.path(), ec);
    for (const auto& e : fs::directory_iterator(from, ec))
        if (!fs::copy_file(e.path(), fs::path(to) / e.path().filename(), ec)) return false;
    return !ec;
}

// Both copies of a round: current to the slot, then the slot back to the emptied current.
double PlainSeconds(const Tree& t) {
    const std::string s = t.root + "/SAVES/";
    bool ok = true;
    const double seconds = korvad_bench::TimeProcess(
        [&] { ok = PlainCopy(s + "current", s + "savegame7") && PlainCopy(s + "savegame7", s + "current"); });
    return ok ? seconds : -1;
}

void BM_SaveAndRestoreSlot(benchmark::State& state) {
    Tree t;
    oCSavegameManager man;
    for (auto _ : state) {
        if (!man.CopyFromCurrent(7) || !man.CopyToCurrent(7)) {
            state.SkipWithError("copy failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * 2 * static_cast<std::int64_t>(kFiles * kBytesPerFile));
}
BENCHMARK(BM_SaveAndRestoreSlot)->Unit(benchmark::kMillisecond)->Iterations(5);

void PrintRatio() {
    Tree t;
    oCSavegameManager man;
    korvad_bench::PrintMedianRatio(
        "save and restore of a 200-file, 50 MB slot vs a plain copy in this process", 7,
        [&] {
            const double s =
                korvad_bench::TimeProcess([&] { man.CopyFromCurrent(7) && man.CopyToCurrent(7); });
            return t.Complete("current") && t.Complete("savegame7") ? s : -1;
        },
        [&] {
            const double s = PlainSeconds(t);
            return t.Complete("current") && t.Complete("savegame7") ? s : -1;
        });
}

} // namespace

int main(int argc, char** argv) {
    return korvad_bench::RunBenchmarks(argc, argv, PrintRatio);
}

// Saving and restoring a slot of 200 files (50 MB in all): the save-game manager's
// CopyFromCurrent then CopyToCurrent against the same two copies made by cp (each first emptying
// its target, as the manager does). Processor time on both sides: ours from this process's
// clock, cp's from the shell's children times. Both sides start from the same tree.
#include "app/oSavegame.h"
#include "bench/support/side_by_side.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 200;
constexpr std::size_t kBytesPerFile = (50u << 20) / kFiles;

struct Tree {
    std::string root;
    Tree() {
        const char* tmp = std::getenv("TMPDIR");
        root = (fs::path(tmp ? tmp : "/tmp") / "korvad_savegame_bench").string();
        fs::remove_all(root);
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
        fs::remove_all(root);
    }
    bool Complete(const char* dir) const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(root + "/SAVES/" + dir))
            n += e.is_regular_file() && e.file_size() == kBytesPerFile ? 1 : 0;
        return n == kFiles;
    }
};

// cp's processor seconds (user and system of the shell's children), -1 when it failed.
double CpSeconds(const Tree& t) {
    const std::string s = t.root + "/SAVES/";
    const std::string out = t.root + "/times.txt";
    const std::string cmd = "sh -c 'rm -f " + s + "savegame7/* && cp " + s + "current/* " + s +
                            "savegame7/ && rm -f " + s + "current/* && cp " + s + "savegame7/* " + s +
                            "current/ && times' > " + out + " 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return -1;
    std::ifstream in(out);
    std::string shellUser, shellSys, childUser, childSys;
    in >> shellUser >> shellSys >> childUser >> childSys;
    auto seconds = [](const std::string& v) { // "0m0.123s"
        const std::size_t m = v.find('m');
        if (m == std::string::npos) return -1.0;
        return std::atof(v.substr(0, m).c_str()) * 60 + std::atof(v.substr(m + 1).c_str());
    };
    const double u = seconds(childUser), y = seconds(childSys);
    return u < 0 || y < 0 ? -1 : u + y;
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
        "save and restore of a 200-file, 50 MB slot vs cp", 7,
        [&] {
            const double s =
                korvad_bench::TimeProcess([&] { man.CopyFromCurrent(7) && man.CopyToCurrent(7); });
            return t.Complete("current") && t.Complete("savegame7") ? s : -1;
        },
        [&] {
            const double s = CpSeconds(t);
            return t.Complete("current") && t.Complete("savegame7") ? s : -1;
        });
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatio();
    return 0;
}

// Replays the fuzz targets in the normal build: each target's seeds and a fixed set of damaged
// copies of each, one child process per target, so that the targets keep compiling and every
// loader keeps refusing broken input without a crash or a hang between the clang runs.
//   fuzz_replay SEEDS [TARGET...]      SEEDS as fuzz_seeds writes it: SEEDS/<target>/<file>
#include "fuzz_replay_targets.h"

#include "fuzz/fuzz_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A loader that takes longer than this on one small input has hung.
constexpr unsigned kSecondsPerTarget = 300;

using Bytes = std::vector<std::uint8_t>;

Bytes ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The damage a careless writer or a cut download does: cuts, flipped bytes, and a count or size
// field turned huge.
std::vector<std::pair<std::string, Bytes>> Damaged(const Bytes& seed) {
    std::vector<std::pair<std::string, Bytes>> out;
    out.emplace_back("as it is", seed);
    const std::size_t n = seed.size();
    for (std::size_t cut : {std::size_t{0}, n / 4, n / 2, n > 0 ? n - 1 : 0})
        if (cut < n) out.emplace_back("cut at " + std::to_string(cut), Bytes(seed.begin(), seed.begin() + cut));
    for (int k = 0; k < 6 && n > 0; ++k) {
        const std::size_t at = (n * static_cast<std::size_t>(2 * k + 1)) / 12;
        Bytes b = seed;
        b[at] ^= 0xFF;
        out.emplace_back("byte " + std::to_string(at) + " flipped", std::move(b));
    }
    for (int k = 0; k < 4 && n >= 4; ++k) {
        const std::size_t at = ((n - 4) * static_cast<std::size_t>(2 * k + 1)) / 8;
        Bytes b = seed;
        std::fill(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at) + 4, 0xFF);
        out.emplace_back("bytes " + std::to_string(at) + "..+3 set to 0xFF", std::move(b));
    }
    return out;
}

// Runs in the child: every input of the target; the line naming an input goes to the pipe
// before the input runs, so the parent can say which one killed the child.
int RunTarget(const TReplayTarget& t, const fs::path& dir, int report) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        for (auto& [what, bytes] : Damaged(ReadFile(f))) {
            const std::string line = f.filename().string() + ", " + what + "\n";
            if (write(report, line.data(), line.size()) < 0) return 3;
            t.run(bytes.data(), bytes.size());
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_replay SEEDS [TARGET...]\n");
        return 2;
    }
    const fs::path seeds = argv[1];
    std::vector<std::string> wanted(argv + 2, argv + argc);
    int failed = 0, ran = 0;
    for (const TReplayTarget& t : kReplayTargets) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), t.name) == wanted.end()) continue;
        const fs::path dir = seeds / t.name;
        if (!fs::is_directory(dir)) {
            std::fprintf(stderr, "fuzz_replay: %s: no seeds in %s\n", t.name, dir.c_str());
            ++failed;
            continue;
        }
        int fds[2];
        if (pipe(fds) != 0) return 3;
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0) return 3;
        if (pid == 0) {
            close(fds[0]);
            alarm(kSecondsPerTarget);
            const int code = RunTarget(t, dir, fds[1]);
            fuzzsupport::RemoveRoot();
            _exit(code);
        }
        close(fds[1]);
        std::string lines, last;
        char buf[4096];
        for (ssize_t got; (got = read(fds[0], buf, sizeof buf)) != 0;) {
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) break;
            lines.append(buf, static_cast<std::size_t>(got));
        }
        close(fds[0]);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        const std::size_t inputs = static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\n'));
        if (!lines.empty()) {
            const std::size_t end = lines.size() - 1;
            const std::size_t start = lines.rfind('\n', end - 1);
            last = lines.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
        }
        ++ran;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            std::printf("fuzz_replay: %s: %zu inputs, no fault\n", t.name, inputs);
            continue;
        }
        ++failed;
        if (WIFSIGNALED(status))
            std::printf("fuzz_replay: %s: FAULT (%s) on %s\n", t.name,
                        WTERMSIG(status) == SIGALRM ? "no end within the time" : strsignal(WTERMSIG(status)),
                        last.c_str());
        else
            std::printf("fuzz_replay: %s: FAULT (exit %d) on %s\n", t.name, WEXITSTATUS(status), last.c_str());
    }
    std::printf("fuzz_replay: %d targets, %d with a fault\n", ran, failed);
    return failed ? 1 : 0;
}

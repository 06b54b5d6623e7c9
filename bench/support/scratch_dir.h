#pragma once
// A bench's own directory under the system's temporary directory: made fresh under a name no
// other run uses (benches of several checkouts may run at once), removed with everything in it
// when the object goes. Benches write nowhere else. Main thread.
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace korvad_bench {

class ScratchDir {
public:
    explicit ScratchDir(const std::string& stem) {
        namespace fs = std::filesystem;
        std::random_device device;
        std::mt19937_64 pick(device() ^ static_cast<std::uint64_t>(
                                            std::chrono::steady_clock::now().time_since_epoch().count()));
        std::error_code ec;
        const fs::path tmp = fs::temp_directory_path(ec);
        for (int tries = 0; tries < 100 && m_path.empty(); ++tries) {
            const fs::path p = tmp / (stem + "_" + std::to_string(pick() % 1000000000ull));
            if (fs::create_directory(p, ec)) m_path = p.string();
        }
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // The directory, empty when none could be made.
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace korvad_bench

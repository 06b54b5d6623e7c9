#pragma once
// A copy of an installation (the demo) for a program run of its own: everything but what a run
// leaves behind (settings, logs, saves, compiled twins and work files). Header only, so that the
// benchmarks can use it without the test library.
#include <filesystem>
#include <string>

namespace testsupport {

inline void CopyInstallation(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    fs::create_directories(to);
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(from)) {
        const fs::path rel = fs::relative(e.path(), from);
        const std::string first = rel.begin()->string();
        bool skip = first == "system" || first == "saves";
        for (const fs::path& part : rel) {
            const std::string p = part.string();
            if (p == "_compiled" || p == "_COMPILED" || p == "_work") skip = true;
        }
        if (skip) continue;
        if (e.is_directory())
            fs::create_directories(to / rel);
        else
            fs::copy_file(e.path(), to / rel, fs::copy_options::overwrite_existing);
    }
}

} // namespace testsupport

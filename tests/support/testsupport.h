#pragma once
// Helpers for tests: fixture paths in the source tree and a scratch directory per test.
#include <string>
#include <vector>

namespace testsupport {

// Absolute path of a file in the source tree, e.g. Source("tests/engine/base/data/x.ini").
std::string Source(const std::string& relative);

// A fresh, empty directory for the running test and this name (removed and re-created
// on each call). Lives under the build tree, never in the source tree.
std::string ScratchDir(const std::string& name);

// Whole file as bytes; empty when missing.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// How many of the lines (log lines, call records) contain part.
int CountContaining(const std::vector<std::string>& lines, const std::string& part);

// Files below a scratch root by relative name ("/" separators).
struct ScratchTree {
    std::string root;

    std::string Host(const std::string& rel) const { return root + "/" + rel; }
    std::string Read(const std::string& rel) const { return ReadFileBytes(Host(rel)); }
    // Creates the directories on the way.
    void Write(const std::string& rel, const std::string& bytes) const;
};

} // namespace testsupport

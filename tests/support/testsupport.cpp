/*
 * Builds paths into the source tree and the scratch area, and reads and writes whole files there
 * for tests. ScratchDir supplies a root that a ScratchTree can work under, and its Write goes
 * through WriteFileBytes. File errors are not reported by these helpers, so a failure shows up in
 * what the test reads back.
 */
#include "tests/support/testsupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <gtest/gtest.h>

#ifndef KORVAD_SOURCE_DIR
// Without the build's definition, source paths are relative to the working directory.
#define KORVAD_SOURCE_DIR "."
#endif
#ifndef KORVAD_TEST_TMP
#define KORVAD_TEST_TMP "test-tmp"
#endif

namespace testsupport {

std::string Source(const std::string& relative) {
    return std::string(KORVAD_SOURCE_DIR) + "/" + relative;
}

std::string ScratchDir(const std::string& name) {
    namespace fs = std::filesystem;
    // ctest runs each test in its own process, possibly side by side: the running
    // test's name keeps their directories apart.
    std::string test = "no-test";
    // Null when no test is running, in which case the directory falls under "no-test".
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        test = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterized tests have slashes in their names: "Sizes/Foo.Bar/0" becomes
    // "Sizes_Foo.Bar_0", one directory level instead of three.
    for (char& c : test)
        if (c == '/') c = '_';
    fs::path p = fs::path(KORVAD_TEST_TMP) / test / name;
    std::error_code ec;
    fs::remove_all(p, ec);
    fs::create_directories(p, ec);
    return fs::absolute(p).string();
}

std::string ReadFileBytes(const std::string& path) {
    // Binary mode keeps line endings and zero bytes as they are.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int CountContaining(const std::vector<std::string>& lines, const std::string& part) {
    // Counts lines, not occurrences: a line with part in it twice adds one, and an empty part
    // matches each line.
    int n = 0;
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos) ++n;
    return n;
}

void ScratchTree::Write(const std::string& rel, const std::string& bytes) const {
    std::error_code ec;
    // Must come before the write, since an ofstream does not create directories.
    std::filesystem::create_directories(std::filesystem::path(Host(rel)).parent_path(), ec);
    WriteFileBytes(Host(rel), bytes);
}

} // namespace testsupport

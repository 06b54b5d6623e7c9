#pragma once
// A copy of the mixed-case fixture tree as the file system's root, with the log captured.
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

struct TreeTest : ::testing::Test {
    std::string root;
    std::vector<std::string> log;

    void SetUp() override {
        namespace fs = std::filesystem;
        root = testsupport::ScratchDir("tree");
        std::error_code ec;
        fs::copy(testsupport::Source("tests/engine/base/data/tree"), root, fs::copy_options::recursive, ec);
        ASSERT_FALSE(ec) << ec.message();
        zFILE::SetRootDirectory(zSTRING(root));
        zerr.SetTarget(0);
        zerr.SetFilterLevel(10);
        zerr.SetLineListener([this](const zSTRING& l) { log.push_back(l.ToStdString()); });
    }
    void TearDown() override {
        zerr.SetLineListener(nullptr);
        zerr.SetFilterLevel(-1);
        zFILE_VDFS::DeinitFileSystem();
        zFILE_VDFS::s_volumeDirString = "\\DATA\\";
        zFILE::SetRootDirectory(zSTRING(std::filesystem::current_path().string()));
    }
    std::string Host(const std::string& rel) const { return root + "/" + rel; }
    std::string Read(const std::string& rel) const { return testsupport::ReadFileBytes(Host(rel)); }
    void Write(const std::string& rel, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(Host(rel)).parent_path());
        testsupport::WriteFileBytes(Host(rel), bytes);
    }
    bool Logged(const std::string& part) const {
        for (const auto& l : log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

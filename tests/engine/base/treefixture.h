/*
 * Gives a test a scratch copy of the fixture tree as the file layer's root and gathers the error
 * log's lines in a vector, with SetUp installing both and TearDown restoring volumes, root and
 * filter.
 */
#pragma once
// A copy of the mixed-case fixture tree as the file system's root, with the log captured.
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

struct TreeTest : ::testing::Test, testsupport::ScratchTree {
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
        // The listener captures this and appends to log, so it has to be detached before the
        // fixture object dies.
        zerr.SetLineListener(nullptr);
        zerr.SetFilterLevel(-1);
        zFILE_VDFS::DeinitFileSystem();
        zFILE_VDFS::s_volumeDirString = "\\DATA\\";
        zFILE::SetRootDirectory(zSTRING(std::filesystem::current_path().string()));
    }
    bool Logged(const std::string& part) const { return testsupport::CountContaining(log, part) > 0; }
};

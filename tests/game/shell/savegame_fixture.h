#pragma once
// Save slots over a scratch installation: the texture test set-up (scratch root, options with
// the directory table, a fake renderer link, the log) with the save-game directory "\SAVES\" and
// a fixed clock for the save date.
#include "game/shell/oSavegame.h"
#include "engine/base/zArchiver.h"
#include "engine/base/zDisk.h"
#include "tests/engine/render/zTexture_fixture.h"

#include <filesystem>
#include <set>
#include <string>

namespace gameshelltest {

// 5 March 2003, 9:07.
inline zDATE FixedNow() {
    zDATE d;
    d.year = 2003;
    d.month = 3;
    d.day = 5;
    d.hour = 9;
    d.minute = 7;
    return d;
}

struct SavegameTest : TexTest {
    void SetUp() override {
        TexTest::SetUp();
        zoptions->SetDirString(DIR_SAVEGAMES, "\\SAVES\\");
        std::filesystem::create_directories(root + "/SAVES");
        oCSavegameInfo::s_now = &FixedNow;
    }
    void TearDown() override {
        oCSavegameInfo::s_now = nullptr;
        TexTest::TearDown();
    }
    // The plain files of a directory below the scratch root.
    std::set<std::string> Files(const std::string& rel) const {
        std::set<std::string> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(root) / rel, ec))
            if (e.is_regular_file()) out.insert(e.path().filename().string());
        return out;
    }
    // A header file of the given body lines after a brief ASCII archive header.
    static std::string HeaderFile(const std::string& entries) {
        return "Yorvan Archive\nver 1\nzCArchiverGeneric\nASCII\nsaveGame 0\nEND\n"
               "[% oCSavegameInfo 0 0]\n" +
               entries + "[]\n";
    }
};

} // namespace gameshelltest

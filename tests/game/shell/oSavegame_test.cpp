// Save slots: the header file and its version rules, the thumbnail, the slot table, the slot
// directories and the copies between a slot and the current-game directory.
#include <gtest/gtest.h>

#include "engine/window/zWin32.h"
#include "engine/base/zArchiver.h"
#include "engine/render/zTexConvert.h"
#include "engine/render/zTexFile.h"
#include "tests/game/shell/savegame_fixture.h"

#include <cstring>
#include <filesystem>

namespace {

using namespace gameshelltest;

// ---- the header -----------------------------------------------------------------------------------

oCSavegameInfo* SampleHeader() {
    // The caller gets the only reference and has to release it.
    oCSavegameInfo* info = new oCSavegameInfo(4);
    info->title = "Before the storm";
    info->worldName = "NEWWORLD";
    // Days count from 0, so this one is shown as "Day 4".
    info->timeDay = 3;
    info->timeHour = 8;
    info->timeMin = 5;
    info->playTimeSeconds = 7500;
    // whatever the members say, the running program's version is written
    info->versionMajor = 1;
    info->versionMinor = 20;
    info->versionPoint = 7;
    info->versionInt = 9;
    info->versionAppName = "someone else";
    info->notCompatible = 1;
    return info;
}

std::string ArchiveToText(oCSavegameInfo* info) {
    zCArchiver* arc = zarcFactory.CreateArchiverWrite(zARC_MODE_ASCII, 0, zARC_FLAG_WRITE_BRIEF_HEADER);
    // Writing also changes the object: it stamps the save date and clears notCompatible, as the
    // header test checks afterwards.
    arc->WriteObject(info);
    zSTRING text;
    // The text is taken while the archive is still open.
    arc->GetBufferString(text);
    arc->Close();
    arc->Release();
    return text.ToStdString();
}

oCSavegameInfo* ReadHeaderText(const std::string& text) {
    // The stream is local and the archive reads from it, so the archive is closed and released
    // before the function returns.
    zCArchiveStreamMemory stream(text.data(), text.size());
    zCArchiver* arc = zarcFactory.CreateArchiverRead(&stream);
    // Text that is no archive gives null, which callers check before using the result.
    if (!arc) return nullptr;
    // The slot is given here because the file does not hold it; the version test checks that 2
    // survives the read. The caller releases the object.
    oCSavegameInfo* info = new oCSavegameInfo(2);
    arc->ReadObject(info);
    arc->Close();
    arc->Release();
    return info;
}

TEST_F(SavegameTest, HeaderMatchesTheGoldenFileAndReadsBack) {
    oCSavegameInfo* info = SampleHeader();
    const std::string text = ArchiveToText(info);
    EXPECT_EQ(text, testsupport::ReadFileBytes(testsupport::Source("tests/app/data/saveinfo_golden.sav")));
    // SampleHeader set this to 1; writing stamps the running version and so clears it.
    EXPECT_EQ(info->notCompatible, 0);
    EXPECT_EQ(info->saveDate.ToStdString(), "5.3.2003 - 9:07");
    EXPECT_EQ(info->versionMinor, 20) << "the members stay as they were";
    info->Release();

    oCSavegameInfo* back = ReadHeaderText(text);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->title.ToStdString(), "Before the storm");
    EXPECT_EQ(back->worldName.ToStdString(), "NEWWORLD");
    EXPECT_EQ(back->GetGameTime().ToStdString(), "Day 4 - 8:05");
    EXPECT_EQ(back->saveDate.ToStdString(), "5.3.2003 - 9:07");
    EXPECT_EQ(back->playTimeSeconds, 7500);
    EXPECT_EQ(back->versionMajor, 1);
    // The file carries the program's 1.30, although the object that was written still says 1.20.
    EXPECT_EQ(back->versionMinor, 30);
    EXPECT_EQ(back->versionPoint, 0);
    EXPECT_EQ(back->versionInt, 0);
    EXPECT_EQ(back->versionAppName.ToStdString(), "Korvad II - 1.30 (fix)");
    EXPECT_EQ(back->notCompatible, 0);
    EXPECT_TRUE(back->IsCurrentVersion());
    back->Release();
}

TEST_F(SavegameTest, OlderIncompatibleAndNewerHeadersFollowTheVersionRules) {
    const std::string older = "\tTitle=string:Old\n\tWorldName=string:NEWWORLD\n\tTimeDay=int:1\n"
                              "\tTimeHour=int:2\n\tTimeMin=int:3\n\tSaveDate=string:1.1.2002 - 1:01\n";
    const std::string newer = "\tVersionPoint=int:0\n\tVersionInt=int:2\n\tVersionAppName=string:Later\n";
    struct Case {
        int major, minor;
        bool newerEntries;
        int point, integer;
        const char* appName;
        int notCompatible;
    } cases[] = {
        {1, 29, false, -1, -1, "", 0},
        {1, 29, true, -1, -1, "", 0}, // entries of a 1.29 file are not
                                      // looked at
        {1, 28, false, -1, -1, "", 0},
        {1, 27, false, -1, -1, "", 1},
        {0, 99, false, -1, -1, "", 0},
        {1, 31, true, 0, 2, "Later", 0},
        {2, 0, true, 0, 2, "Later", 0},
    };
    for (const Case& c : cases) {
        // The message is counted for each case, so lines of the case before must go.
        lines.clear();
        const std::string body = older + "\tVersionMajor=int:" + std::to_string(c.major) +
                                 "\n\tVersionMinor=int:" + std::to_string(c.minor) +
                                 "\n\tPlayTimeSeconds=int:59\n" + (c.newerEntries ? newer : "");
        oCSavegameInfo* info = ReadHeaderText(HeaderFile(body));
        ASSERT_NE(info, nullptr);
        const std::string label = std::to_string(c.major) + "." + std::to_string(c.minor);
        EXPECT_EQ(info->versionPoint, c.point) << label;
        EXPECT_EQ(info->versionInt, c.integer) << label;
        EXPECT_EQ(info->versionAppName.ToStdString(), c.appName) << label;
        EXPECT_EQ(info->notCompatible, c.notCompatible) << label;
        EXPECT_EQ(info->playTimeSeconds, 59) << label;
        EXPECT_EQ(info->GetSlot(), 2) << label << ": the slot is not in the file";
        // The text names version 1:27 and is expected once for that case and not at all for the
        // others.
        EXPECT_EQ(CountLogged(
                      "B: VER: Version of savegame \"Old\" (1:27) is incompatible to current version (1:30)"),
                  c.notCompatible)
            << label;
        info->Release();
    }
}

TEST_F(SavegameTest, SaveDateGameTimeAndSlotDirectories) {
    zDATE d = FixedNow();
    // Only the minute is padded to two digits; day, month and hour are written as they are.
    EXPECT_EQ(oCSavegameInfo::FormatSaveDate(d).ToStdString(), "5.3.2003 - 9:07");
    d.day = 12;
    d.month = 11;
    d.hour = 10;
    d.minute = 30;
    EXPECT_EQ(oCSavegameInfo::FormatSaveDate(d).ToStdString(), "12.11.2003 - 10:30");

    oCSavegameInfo info;
    EXPECT_EQ(info.GetSlot(), -1);
    EXPECT_FALSE(info.DoesSavegameExist());
    EXPECT_EQ(info.GetGameTime().ToStdString(), "");
    info.timeDay = 0;
    info.timeHour = 8;
    info.timeMin = 5;
    // No file was written: whether a savegame exists is answered from the members, and setting the
    // time is enough here.
    EXPECT_TRUE(info.DoesSavegameExist());
    EXPECT_EQ(info.GetGameTime().ToStdString(), "Day 1 - 8:05") << "the first day is day 1, as in the log";

    struct Case {
        int slot;
        const char* dir;
    } cases[] = {{0, "quicksave\\"}, {1, "savegame1\\"}, {20, "savegame20\\"}, {21, ""}, {-1, ""}, {-3, ""}};
    for (const Case& c : cases) {
        // The members are set to values that differ from a fresh object's, to show what SetSlot
        // resets: the title stays, while the play time, the compatibility mark and the version go
        // back.
        info.title = "kept";
        info.playTimeSeconds = 100;
        info.notCompatible = 1;
        info.versionMinor = 27;
        info.SetSlot(c.slot);
        EXPECT_EQ(info.GetDir().ToStdString(), c.dir) << c.slot;
        EXPECT_EQ(info.GetSlot(), c.slot);
        EXPECT_EQ(info.title.ToStdString(), "kept");
        EXPECT_EQ(info.playTimeSeconds, 0);
        EXPECT_EQ(info.notCompatible, 0);
        EXPECT_TRUE(info.IsCurrentVersion());
        // The two differ for -1: the manager names the current-game directory, while a header with
        // that slot has no directory. Slots outside the table give an empty name in both.
        EXPECT_EQ(oCSavegameManager::GetSlotDirName(c.slot).ToStdString(),
                  c.slot == -1 ? "current\\" : c.dir);
    }
    EXPECT_EQ(oCSavegameManager::GetSlotDirName(-2).ToStdString(), "");
}

// ---- the thumbnail --------------------------------------------------------------------------------

// A screen copy of w x h in 32 bits: a horizontal ramp.
zCTexConGeneric* Screenshot(int w, int h) {
    // The caller owns the converter and deletes it; UpdateThumbPic does not take it over.
    zCTexConGeneric* conv = new zCTexConGeneric;
    zCTextureInfo info;
    info.texFormat = zRND_TEX_FORMAT_BGRA_8888;
    info.sizeX = w;
    info.sizeY = h;
    info.numMipMap = 1;
    info.refSizeX = w;
    info.refSizeY = h;
    conv->Lock(zTEX_LOCK_WRITE);
    conv->SetTextureInfo(info);
    void* buffer = nullptr;
    int pitch = 0;
    conv->GetTextureBuffer(0, buffer, pitch);
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by the pitch the converter reports, which may be larger than w * 4.
        unsigned char* row = static_cast<unsigned char*>(buffer) + y * pitch;
        for (int x = 0; x < w; ++x) {
            // The bytes stand in the order blue, green, red, alpha. The value wraps after 255, so
            // a picture 320 wide starts its ramp again at x = 256.
            row[x * 4 + 0] = static_cast<unsigned char>(x);
            row[x * 4 + 1] = static_cast<unsigned char>(y);
            row[x * 4 + 2] = 200;
            row[x * 4 + 3] = 255;
        }
    }
    conv->Unlock();
    return conv;
}

// Reads four bytes in the machine's own byte order. memcpy allows an offset of any alignment, but
// nothing checks the length: at + 4 must lie within the string.
std::uint32_t U32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

TEST_F(SavegameTest, ThumbnailRoundTripsAsCompiledTexture) {
    oCSavegameInfo info(3);
    zCTexConGeneric* shot = Screenshot(320, 200);
    // 320x200 is neither square nor a power of two; the stored picture below is 256x256 whatever
    // the shape of the copy.
    ASSERT_EQ(info.UpdateThumbPic(shot), 1);
    delete shot;
    EXPECT_EQ(info.GetThumbPic(), nullptr) << "the menus load the new picture when they need it";

    const std::string file = Read("SAVES/savegame3/thumb.sav");
    // The fields read below lie in the first 36 bytes, so a shorter file has to stop the test
    // here.
    ASSERT_GE(file.size(), 36u);
    EXPECT_EQ(file.substr(0, 4), "ZTEX");
    EXPECT_EQ(U32(file, 8), std::uint32_t(zRND_TEX_FORMAT_RGB_565));
    EXPECT_EQ(U32(file, 12), 256u);
    EXPECT_EQ(U32(file, 16), 256u);
    EXPECT_EQ(U32(file, 20), 1u);
    // A 36-byte header and 256 * 256 pixels of two bytes each: 36 + 131072 = 131108, with a single
    // mip level.
    EXPECT_EQ(file.size(), 36u + 256u * 256u * 2u);
    // The temporary file of the write must not remain beside the finished picture.
    EXPECT_FALSE(HostExists("SAVES/savegame3/thumb.sav.tmp~"));

    ASSERT_EQ(info.ReloadResources(), 1);
    ASSERT_NE(info.GetThumbPic(), nullptr);
    int x = 0, y = 0;
    info.GetThumbPic()->GetPixelSize(x, y);
    EXPECT_GT(x, 0);
    EXPECT_EQ(x, y);
    info.ReleaseThumbPic();
    EXPECT_EQ(info.GetThumbPic(), nullptr);
}

TEST_F(SavegameTest, ThumbnailFailuresAreLoggedAndLeaveNoPicture) {
    oCSavegameInfo info(6);
    // Without a picture the call fails before it creates the slot's directory.
    EXPECT_EQ(info.UpdateThumbPic(nullptr), 0);
    EXPECT_FALSE(HostExists("SAVES/savegame6"));

    // missing: quietly no picture
    EXPECT_EQ(info.ReloadResources(), 0);
    EXPECT_EQ(info.GetThumbPic(), nullptr);
    EXPECT_FALSE(Logged("Thumbnail"));

    // unreadable: no picture, a warning
    Write("SAVES/savegame6/thumb.sav", "ZTEX\0\0\0\0garbage");
    EXPECT_EQ(info.ReloadResources(), 0);
    EXPECT_EQ(info.GetThumbPic(), nullptr);
    EXPECT_TRUE(Logged("B: SG: Thumbnail could not be loaded"));

    // cannot be written: the old picture stays
    Write("SAVES/savegame6/thumb.sav", "old picture");
    // A directory in the place of the temporary file makes the write fail.
    std::filesystem::create_directories(root + "/SAVES/savegame6/thumb.sav.tmp~");
    zFILE::FlushDirectoryCache();
    zCTexConGeneric* shot = Screenshot(64, 64);
    EXPECT_EQ(info.UpdateThumbPic(shot), 0);
    delete shot;
    EXPECT_TRUE(Logged("B: SG: Thumbnail could not be written"));
    EXPECT_EQ(Read("SAVES/savegame6/thumb.sav"), "old picture");
}

// ---- the slot table -------------------------------------------------------------------------------

TEST_F(SavegameTest, EmptySaveDirectoryGivesEmptySlots) {
    oCSavegameManager man;
    man.Reinit();
    // The end is included: slot 0 is the quicksave and the numbered slots run up to 20, so 21 is
    // the first out of range.
    for (int slot = 0; slot <= SAVEGAME_SLOT_MAX; ++slot) {
        oCSavegameInfo* info = man.GetSavegame(slot);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->GetSlot(), slot);
        EXPECT_EQ(info->title.ToStdString(), "---");
        EXPECT_FALSE(info->DoesSavegameExist());
    }
    EXPECT_EQ(man.GetSavegame(21), nullptr);
    EXPECT_TRUE(Logged("B: SG: Savegame slot out of range: 21"));

    // Negative slots share one spare object, and each request sets its slot number. Asking for -3
    // therefore also changes the object that was handed out for -1.
    oCSavegameInfo* spare = man.GetSavegame(-1);
    EXPECT_EQ(spare->GetSlot(), -1);
    EXPECT_EQ(spare->GetDir().ToStdString(), "");
    EXPECT_EQ(man.GetSavegame(-3), spare);
    EXPECT_EQ(spare->GetSlot(), -3);
}

TEST_F(SavegameTest, WrittenHeadersAreReadAtStartOnceAndAgainOnReinit) {
    {
        oCSavegameManager man;
        oCSavegameInfo* info = SampleHeader();
        info->SetSlot(7);
        ASSERT_EQ(man.SetAndWriteSavegame(7, info), 1);
        EXPECT_EQ(man.GetSavegame(7), info);
        // One reference is the test's and one the table's. After the release below the pointer
        // stays usable because the table still holds the object.
        EXPECT_EQ(info->GetRefCtr(), 2);
        info->Release();

        // the object already in the table: count unchanged, file rewritten
        info->title = "After the storm";
        // Storing the object that is already in its place must not count it twice, and must not
        // release it before it is stored again.
        ASSERT_EQ(man.SetAndWriteSavegame(7, info), 1);
        EXPECT_EQ(info->GetRefCtr(), 1);
        EXPECT_FALSE(HostExists("SAVES/savegame7/saveinfo.sav.tmp~"));
    }
    Write(
        "SAVES/savegame2/saveinfo.sav",
        HeaderFile("\tTitle=string:Ancient\n\tTimeDay=int:0\n\tVersionMajor=int:1\n\tVersionMinor=int:27\n"));
    Write("SAVES/savegame9/saveinfo.sav", "not an archive");

    // A second manager has nothing in memory, so what it shows was read from the files.
    oCSavegameManager man;
    lines.clear();
    man.Init();
    // A second Init does nothing, as the single log line proves; reading the directory again takes
    // Reinit.
    man.Init();
    EXPECT_EQ(CountLogged("B: SG: Initializing savegame-manager ..."), 1);
    EXPECT_EQ(man.GetSavegame(7)->title.ToStdString(), "After the storm");
    EXPECT_TRUE(man.GetSavegame(7)->DoesSavegameExist());
    EXPECT_EQ(man.GetSavegame(7)->GetDir().ToStdString(), "savegame7\\");
    EXPECT_TRUE(Logged("BS: Savegame 7 found: \"After the storm\""));
    EXPECT_EQ(man.GetSavegame(2)->notCompatible, 1);
    // A file that is no archive leaves the slot looking empty, and the start goes on.
    EXPECT_EQ(man.GetSavegame(9)->title.ToStdString(), "---");
    EXPECT_FALSE(man.GetSavegame(9)->DoesSavegameExist());

    // The slot is deleted past zFILE, so the cached listing has to be dropped before Reinit can
    // notice.
    std::filesystem::remove_all(root + "/SAVES/savegame7");
    zFILE::FlushDirectoryCache();
    man.Reinit();
    EXPECT_EQ(CountLogged("B: SG: Initializing savegame-manager ..."), 2);
    EXPECT_EQ(man.GetSavegame(7)->title.ToStdString(), "---");
}

TEST_F(SavegameTest, HeaderWritesOutsideTheTableOrThatFailAreReported) {
    oCSavegameManager man;
    oCSavegameInfo* info = new oCSavegameInfo(3);
    for (int slot : {-1, -3, 21, 1000})
        EXPECT_EQ(man.SetAndWriteSavegame(slot, info), 0) << slot;
    EXPECT_EQ(man.SetAndWriteSavegame(3, nullptr), 0);
    // Refused calls must not take a reference, or the object would leak.
    EXPECT_EQ(info->GetRefCtr(), 1);
    EXPECT_FALSE(HostExists("SAVES/savegame3"));

    Write("SAVES/savegame3/saveinfo.sav", "the old header");
    std::filesystem::create_directories(root + "/SAVES/savegame3/saveinfo.sav.tmp~");
    zFILE::FlushDirectoryCache();
    EXPECT_EQ(man.SetAndWriteSavegame(3, info), 0);
    EXPECT_TRUE(Logged("B: SG: Savegame header could not be written"));
    EXPECT_EQ(Read("SAVES/savegame3/saveinfo.sav"), "the old header");
    // The failure concerns the file only: the table holds the new header although the old one is
    // still on disk.
    EXPECT_EQ(man.GetSavegame(3), info);
    info->Release();
}

// ---- copies ---------------------------------------------------------------------------------------

TEST_F(SavegameTest, CopiesMakeTheTargetHoldExactlyTheSourceFiles) {
    // One file of the slot lies in a subdirectory, and the current directory has a stale file and
    // a subdirectory of its own. Copies and clearing work on the files directly inside a
    // directory, so deep.sav stays behind and keep/inner.sav survives.
    Write("SAVES/savegame5/savehdr.sav", "hdr5");
    Write("SAVES/savegame5/newworld.sav", "level5");
    Write("SAVES/savegame5/sub/deep.sav", "not copied");
    Write("SAVES/current/stale.sav", "stale");
    Write("SAVES/current/keep/inner.sav", "subdirectories stay");
    oCSavegameManager man;
    lines.clear();
    ASSERT_EQ(man.CopyToCurrent(5), 1);
    EXPECT_TRUE(Logged("B: SG: Copying savegame to current-dir ..."));
    // stale.sav is gone: the target is emptied of its own files before the new ones count, so a
    // level of another game cannot mix in.
    EXPECT_EQ(Files("SAVES/current"), (std::set<std::string>{"newworld.sav", "savehdr.sav"}));
    EXPECT_EQ(Read("SAVES/current/newworld.sav"), "level5");
    EXPECT_EQ(Read("SAVES/current/keep/inner.sav"), "subdirectories stay");

    Write("SAVES/current/oldworld.sav", "level from the session");
    // Slot 12 has no directory yet, so the copy creates it.
    ASSERT_EQ(man.CopyFromCurrent(12), 1);
    EXPECT_TRUE(Logged("B: SG: Copying current-dir to savegame..."));
    EXPECT_EQ(Files("SAVES/savegame12"),
              (std::set<std::string>{"newworld.sav", "oldworld.sav", "savehdr.sav"}));

    ASSERT_EQ(man.CopyFromCurrent(0), 1);
    EXPECT_EQ(Files("SAVES/quicksave").size(), 3u);

    ASSERT_EQ(man.ClearCurrent(), 1);
    EXPECT_TRUE(Files("SAVES/current").empty());
    EXPECT_EQ(Read("SAVES/current/keep/inner.sav"), "subdirectories stay");
}

TEST_F(SavegameTest, FailedCopiesLeaveBothDirectoriesAlone) {
    Write("SAVES/current/level.sav", "the running game");
    Write("SAVES/savegame4/level.sav", "saved game");
    oCSavegameManager man;
    // a slot that was never saved
    EXPECT_EQ(man.CopyToCurrent(8), 0);
    EXPECT_TRUE(Logged("B: SG: Savegame directory missing, nothing copied"));
    EXPECT_FALSE(HostExists("SAVES/savegame8"));
    EXPECT_EQ(Read("SAVES/current/level.sav"), "the running game");
    // outside the table
    for (int slot : {-1, -2, 21}) {
        // -1 does have a directory name, "current\", so it has to be refused explicitly or the
        // current game would be copied onto itself.
        EXPECT_EQ(man.CopyToCurrent(slot), 0) << slot;
        EXPECT_EQ(man.CopyFromCurrent(slot), 0) << slot;
    }
    EXPECT_EQ(Read("SAVES/current/level.sav"), "the running game");
    // no current game
    std::filesystem::remove_all(root + "/SAVES/current");
    zFILE::FlushDirectoryCache();
    // With no current directory the slot keeps its files, and the missing directory is not created
    // on the way.
    EXPECT_EQ(man.CopyFromCurrent(4), 0);
    EXPECT_EQ(Read("SAVES/savegame4/level.sav"), "saved game");
    EXPECT_FALSE(HostExists("SAVES/current"));
    // clearing creates the directory
    EXPECT_EQ(man.ClearCurrent(), 1);
    EXPECT_TRUE(HostExists("SAVES/current"));
}

} // namespace

// ---- a slot written aside ----

namespace {
// A file with its directories.
void Put(const std::string& path, const std::string& bytes) {
    // Files are written straight to the host, past zFILE, so tests flush its directory cache
    // before the manager looks. The directories come first, since writing a file does not create
    // them.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testsupport::WriteFileBytes(path, bytes);
}
} // namespace

TEST_F(SavegameTest, ASlotWrittenAsideReplacesTheOldOneOnlyWhenCommitted) {
    oCSavegameManager man;
    Put(root + "/SAVES/current/LEVEL.sav", "new level");
    Put(root + "/SAVES/savegame4/LEVEL.sav", "old level");
    Put(root + "/SAVES/savegame4/OTHER.sav", "old other");
    Put(root + "/SAVES/savegame4/saveinfo.sav", "header");
    Put(root + "/SAVES/savegame4/thumb.sav", "picture");
    // half a write a kill left: no file of the game
    Put(root + "/SAVES/current/thumb.sav.tmp~", "half");
    zFILE::FlushDirectoryCache();

    // aborted: the slot is as it was, the aside copy gone; the old header and picture are no
    // part of the new save
    ASSERT_EQ(man.BeginSlotWrite(4), "savegame4.tmp~\\");
    // thumb.sav.tmp~ is left out of the copy.
    EXPECT_EQ(Files("SAVES/savegame4.tmp~"), (std::set<std::string>{"LEVEL.sav"}));
    man.AbortSlotWrite(4);
    EXPECT_FALSE(std::filesystem::exists(root + "/SAVES/savegame4.tmp~"));
    EXPECT_EQ(testsupport::ReadFileBytes(root + "/SAVES/savegame4/LEVEL.sav"), "old level");

    // committed: exactly the new files with the new header, which the table then holds
    auto* info = new oCSavegameInfo(4);
    info->title = "the new one";
    info->worldName = "LEVEL";
    info->timeDay = 3;
    // The header is handed over before Begin and waits for the commit, which writes it into the
    // aside directory's files. The null stands for no picture, so the slot ends up without
    // thumb.sav.
    man.SetSlotWriteHeader(4, info, nullptr);
    ASSERT_FALSE(man.BeginSlotWrite(4).IsEmpty());
    EXPECT_EQ(man.CommitSlotWrite(4), 1);
    // The table takes this very object, so the test can give up its own reference next.
    EXPECT_EQ(man.GetSavegame(4), info);
    info->Release();
    EXPECT_EQ(Files("SAVES/savegame4"), (std::set<std::string>{"LEVEL.sav", "saveinfo.sav"}));
    EXPECT_EQ(testsupport::ReadFileBytes(root + "/SAVES/savegame4/LEVEL.sav"), "new level");
    EXPECT_NE(testsupport::ReadFileBytes(root + "/SAVES/savegame4/saveinfo.sav").find("the new one"),
              std::string::npos);
    // The old slot is moved to this name during the commit and deleted once the new one is in
    // place.
    EXPECT_FALSE(std::filesystem::exists(root + "/SAVES/savegame4.old~"));
    // without a header and with no state to make one from, nothing is committed
    ASSERT_FALSE(man.BeginSlotWrite(4).IsEmpty());
    // The earlier commit used up its header. A replacement would have to be made from savehdr.sav,
    // which this slot's files lack, so the commit fails, names that file and leaves the slot as it
    // was.
    EXPECT_EQ(man.CommitSlotWrite(4), 0);
    EXPECT_NE(man.GetWriteProblem().Search("savehdr.sav"), -1) << man.GetWriteProblem().ToStdString();
    EXPECT_EQ(Files("SAVES/savegame4"), (std::set<std::string>{"LEVEL.sav", "saveinfo.sav"}));
    EXPECT_EQ(man.CommitSlotWrite(4), 0) << "nothing aside to commit";
    // The current-game directory and numbers past the table cannot be written as slots; an empty
    // name is the sign of refusal.
    for (int slot : {-1, 21})
        EXPECT_TRUE(man.BeginSlotWrite(slot).IsEmpty()) << slot;
}

// The three flags say which directories a kill left: the slot, its old copy (.old~) and the
// unfinished one (.tmp~). If the slot is missing, the old copy is moved back; if it is there, it
// wins over both. An unfinished directory is thrown away even when it is the only newer data.
TEST_F(SavegameTest, InitUndoesWhatASaveKilledBetweenItsRenamesLeft) {
    struct Case {
        const char* what;
        bool slot, old, aside;
        const char* expected; // the slot's level after Init
    } cases[] = {
        {"killed after the old slot went aside", false, true, true, "old level"},
        {"killed before the old copy was deleted", true, true, false, "new level"},
        {"killed while writing aside", true, false, true, "new level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds its directories from nothing, so leftovers of the last one cannot
        // decide the result.
        std::filesystem::remove_all(root + "/SAVES");
        // In the second case the slot already holds the new level, since the kill came after the
        // last rename.
        if (c.slot) Put(root + "/SAVES/savegame2/LEVEL.sav", "new level");
        if (c.old) Put(root + "/SAVES/savegame2.old~/LEVEL.sav", "old level");
        if (c.aside) Put(root + "/SAVES/savegame2.tmp~/LEVEL.sav", "half");
        // the temporaries of writes a kill cut short, which would be copied into every later save
        Put(root + "/SAVES/savegame2" + std::string(c.slot ? "" : ".old~") + "/thumb.sav.tmp~", "half");
        Put(root + "/SAVES/current/LEVEL.sav.tmp~", "half");
        zFILE::FlushDirectoryCache();
        // A new manager for each case, because Init does its work once per manager.
        oCSavegameManager man;
        man.Init();
        EXPECT_EQ(testsupport::ReadFileBytes(root + "/SAVES/savegame2/LEVEL.sav"), c.expected);
        EXPECT_FALSE(std::filesystem::exists(root + "/SAVES/savegame2.old~"));
        EXPECT_FALSE(std::filesystem::exists(root + "/SAVES/savegame2.tmp~"));
        // In the first case this file started in the old copy, so it has to be removed there or
        // after the move back.
        EXPECT_FALSE(std::filesystem::exists(root + "/SAVES/savegame2/thumb.sav.tmp~"));
        EXPECT_FALSE(std::filesystem::exists(root + "/SAVES/current/LEVEL.sav.tmp~"));
    }
}

TEST_F(SavegameTest, ASlotWithoutAReadableHeaderIsListedFromItsStateOrSaysWhyNot) {
    std::filesystem::remove_all(root + "/SAVES");
    // slot 5 has no header, slots 8 to 10 one that does not read; all hold a whole state
    const struct {
        int slot;
        const char* header; // null: none
    } whole[] = {
        {5, nullptr},
        {8, ""},
        {9, "a picture, not a header"},
        {10, "Yorvan Archive\nver 1\nzCArchiverGeneric\nASCII\nsaveGame 0\nEND\n[% oCNoSuchInfo 0 0]\n[]\n"},
    };
    for (const auto& c : whole) {
        const std::string dir = root + "/SAVES/savegame" + std::to_string(c.slot);
        // The first line names the world; its state file has the same base name, here ARENA.sav,
        // and that file must exist for the slot to count as whole.
        Put(dir + "/savehdr.sav", "ARENA.YRV\n");
        Put(dir + "/ARENA.sav", "the level state");
        if (c.header) Put(dir + "/saveinfo.sav", c.header);
        // The archive is written through the engine, which has to see the directory just made on
        // the host.
        zFILE::FlushDirectoryCache();
        zCArchiver* arc = zarcFactory.CreateArchiverWrite(
            zSTRING(("\\SAVES\\savegame" + std::to_string(c.slot) + "\\savedat.sav").c_str()),
            zARC_MODE_BINARY_SAFE, 1);
        ASSERT_NE(arc, nullptr);
        // The clock for the listing comes from savedat.sav when the header gives none: day 4,
        // counted from 0, with 7 and 5 becomes "Day 5 - 7:05".
        arc->WriteInt("day", 4);
        arc->WriteInt("hour", 7);
        arc->WriteInt("min", 5);
        // The result of closing is checked, since an incomplete file would make the slot fail for
        // the wrong reason.
        ASSERT_EQ(arc->Close(), 1);
        arc->Release();
    }
    // Slots 6 and 11 name a world whose state file is absent, so no entry can be made from them;
    // 11 also has an empty header file.
    Put(root + "/SAVES/savegame6/savehdr.sav", "ARENA.YRV\n");
    Put(root + "/SAVES/savegame11/savehdr.sav", "ARENA.YRV\n");
    Put(root + "/SAVES/savegame11/saveinfo.sav", "");
    std::filesystem::create_directories(root + "/SAVES/savegame7");
    zFILE::FlushDirectoryCache();

    oCSavegameManager man;
    man.Init();
    for (const auto& c : whole) {
        const oCSavegameInfo* info = man.GetSavegame(c.slot);
        EXPECT_TRUE(info->DoesSavegameExist()) << c.slot;
        EXPECT_EQ(info->GetWorldName(), "ARENA") << c.slot;
        EXPECT_EQ(info->GetGameTime(), "Day 5 - 7:05") << c.slot;
        // The player's title is lost with the header, so the name is built from the world.
        EXPECT_EQ(info->GetName(), "... ARENA") << c.slot;
        EXPECT_TRUE(man.GetSlotProblem(c.slot).IsEmpty()) << c.slot;
    }
    for (int slot : {6, 11}) {
        EXPECT_FALSE(man.GetSavegame(slot)->DoesSavegameExist()) << slot;
        // Search gives -1 when the text is not found, so this asks for the reason to name the
        // missing file.
        EXPECT_NE(man.GetSlotProblem(slot).Search("ARENA.sav is missing"), -1)
            << man.GetSlotProblem(slot).ToStdString();
    }
    // Slot 11 reports both troubles in one text, the unreadable header as well as the missing
    // state.
    EXPECT_NE(man.GetSlotProblem(11).Search("damaged saveinfo.sav"), -1) << man.GetSlotProblem(11).ToStdString();
    EXPECT_TRUE(man.GetSlotProblem(7).IsEmpty()) << "an empty folder is an empty slot";
}

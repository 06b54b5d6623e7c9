/*
 * Runs the engine's file layer against a small directory tree on the host disk and checks names,
 * reading, searching, copying, replacing writes, directory scans and zip volumes. A test usually
 * prepares host files with Write, acts through zFILE_FILE or zFILE_VDFS under engine names, and
 * checks the outcome with Read, Host or std::filesystem. The current directory, the direct access
 * count, the fault hook, the armed disk failure and the mounted volumes are static state, not
 * state of one file object, so a test that changes them has to mind what it leaves for its later
 * steps. Zip volumes must be written before InitFileSystem mounts them.
 */
#include "engine/base/zDisk.h"

#include "tests/engine/base/treefixture.h"
#include "tests/engine/base/zipfixture.h"

#include "engine/base/zoption.h"
#include "platform/win32/diskflush.h"

#include "tests/support/logcapture.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using DiskTest = TreeTest;

TEST_F(DiskTest, NamesMapToTheHostWithoutRegardToCaseAndSeparators) {
    // Five spellings of one file. The fourth climbs further than it descended: data and the first
    // ".." cancel out, the two extra ".." stay at the root, "." is dropped, and System\korvad.ini
    // remains. The third has no leading separator and so relies on the current directory being the
    // root.
    const char* names[] = {"\\SYSTEM\\KORVAD.INI", "/system/korvad.ini", "System\\Korvad.INI",
                           "\\data\\..\\..\\..\\System\\.\\korvad.ini", "C:\\system\\KORVAD.ini"};
    for (const char* n : names) {
        zFILE_FILE f(n);
        EXPECT_TRUE(f.Exists()) << n;
        // The host path carries the spelling found on the disk, not the caller's, which matters on
        // a host whose file names are case-sensitive.
        EXPECT_EQ(zFILE::ToHostPath(n).ToStdString(), Host("System/Korvad.INI")) << n;
        ASSERT_EQ(f.Open(false), zFILE_OK) << n;
        zSTRING line;
        EXPECT_EQ(f.Read(line), zFILE_OK);
        EXPECT_EQ(line, zSTRING("; Korvad II options, written by hand"));
    }
    // a file the program creates is named as the program spells it, inside the real directories
    zFILE_FILE created("\\DATA\\scripts\\NewFile.Txt");
    ASSERT_EQ(created.Create(), zFILE_OK);
    created.Write(zSTRING("x"));
    created.Close();
    EXPECT_TRUE(fs::exists(Host("Data/Scripts/NewFile.Txt")));
    // one made behind the file layer's back is found on the next miss
    Write("Data/Late.bin", "late");
    EXPECT_TRUE(zFILE_FILE("\\data\\LATE.BIN").Exists());
}

TEST_F(DiskTest, PathPartsComeBackUpperCase) {
    // The name has two dots on purpose: the last one splits it, giving WALL.STONE and TGA.
    zFILE_FILE f("C:\\Work\\Data\\wall.stone.Tga");
    EXPECT_EQ(f.GetFullPath(), zSTRING("C:\\WORK\\DATA\\WALL.STONE.TGA"));
    EXPECT_EQ(f.GetDrive(), zSTRING("C"));
    EXPECT_EQ(f.GetDir(), zSTRING("\\WORK\\DATA\\"));
    EXPECT_EQ(f.GetDirectoryPath(), zSTRING("C:\\WORK\\DATA\\"));
    EXPECT_EQ(f.GetFile(), zSTRING("WALL.STONE.TGA"));
    EXPECT_EQ(f.GetFilename(), zSTRING("WALL.STONE"));
    EXPECT_EQ(f.GetExt(), zSTRING("TGA"));
    // The leading dot of the new extension is accepted and not doubled.
    f.SetExt(".mrm");
    EXPECT_EQ(f.GetFile(), zSTRING("WALL.STONE.MRM"));
    // Setting a directory without a drive also drops the old "C:", and the missing closing
    // separator is added.
    f.SetDir("\\other");
    EXPECT_EQ(f.GetFullPath(), zSTRING("\\OTHER\\WALL.STONE.MRM"));
    f.SetFilename("x");
    EXPECT_EQ(f.GetFile(), zSTRING("X.MRM"));
    zFILE_FILE noExt("\\a\\README");
    EXPECT_EQ(noExt.GetExt(), zSTRING());
    // A relative path is completed with the current directory, here the root, so it gains a
    // leading separator but no drive.
    zPATH p("textures\\wall.tga");
    EXPECT_EQ(p.GetPath(), zSTRING("\\TEXTURES\\WALL.TGA"));
    EXPECT_EQ(p.GetDrive(), zSTRING());
}

TEST_F(DiskTest, LinesBlocksPositionsAndTheEndOfTheFile) {
    zFILE_FILE f("\\Data\\Scripts\\menu.d");
    ASSERT_EQ(f.Open(false), zFILE_OK);
    EXPECT_EQ(f.Size(), static_cast<long>(fs::file_size(Host("Data/Scripts/Menu.D"))));
    std::vector<std::string> lines;
    zSTRING line;
    // Eof must turn true as soon as the last line has been read, although that line has no line
    // end. If it waited for a failed read, the loop would go round once more and the assertion
    // would meet zFILE_ERR_EOF.
    while (!f.Eof()) {
        ASSERT_EQ(f.Read(line), zFILE_OK);
        lines.push_back(line.ToStdString());
    }
    // The empty third line counts as a line, and line ends are not part of what Read returns.
    EXPECT_EQ(lines, (std::vector<std::string>{"line one", "line two", "", "last line without end"}));
    EXPECT_EQ(f.Read(line), zFILE_ERR_EOF);
    // Seeking back has to lift the end state left by the loop. Offset 5 lies behind "line ", so
    // three bytes give "one" and the position becomes 5 + 3 = 8.
    EXPECT_EQ(f.Seek(5), zFILE_OK);
    EXPECT_FALSE(f.Eof());
    char buf[8] = {};
    EXPECT_EQ(f.Read(buf, 3), 3);
    EXPECT_EQ(std::string(buf), "one");
    EXPECT_EQ(f.Pos(), 8);
    f.Reset();
    // SeekText stops just behind the match. Nothing but the line end follows "two", so the next
    // Read returns an empty line and not "line two".
    EXPECT_EQ(f.SeekText("two"), zFILE_OK);
    EXPECT_EQ(f.Read(line), zFILE_OK);
    EXPECT_EQ(line, zSTRING(""));
    // A search without a match uses up the rest of the file, so a caller must Seek or Reset before
    // reading on.
    EXPECT_EQ(f.SeekText("nowhere"), zFILE_ERR_NOT_FOUND);
    EXPECT_TRUE(f.Eof());
    f.Close();

    // a read that ends exactly at the end has met it
    zFILE_FILE tex("\\data\\textures\\wall_stone.tga");
    ASSERT_EQ(tex.Open(false), zFILE_OK);
    char all[10];
    EXPECT_EQ(tex.Read(all, 10), 10);
    EXPECT_TRUE(tex.Eof());

    // write mode creates a missing file; Append goes to the end
    zFILE_FILE w("\\log.txt");
    // Opening for reading reports a missing file and does not create it.
    EXPECT_EQ(zFILE_FILE("\\missing.txt").Open(false), zFILE_ERR_NOT_FOUND);
    ASSERT_EQ(w.Open(true), zFILE_OK);
    w.Write(zSTRING("ab"));
    w.Close();
    // Reopening in write mode must not truncate: "ab" has to survive for the appended "cd" to give
    // "abcd".
    ASSERT_EQ(w.Open(true), zFILE_OK);
    w.Append();
    w.Write("cd", 2);
    w.Close();
    EXPECT_EQ(Read("log.txt"), "abcd");
}

TEST_F(DiskTest, RelativeNamesResolveOnceAgainstTheFileLayersCurrentDirectory) {
    std::error_code ec;
    fs::path processDir = fs::current_path();
    ASSERT_TRUE(zFILE::SetCurrentDirectory("\\data\\textures"));
    EXPECT_EQ(zFILE::GetCurrentDirectory(), zSTRING("\\data\\textures\\"));
    zFILE_FILE early("sub\\deep.tga");
    zFILE::SetCurrentDirectory("\\System\\");
    EXPECT_TRUE(early.Exists()); // resolved when it took its path
    EXPECT_EQ(early.GetFullPath(), zSTRING("\\DATA\\TEXTURES\\SUB\\DEEP.TGA"));
    EXPECT_TRUE(zFILE_FILE("korvad.ini").Exists());
    EXPECT_EQ(fs::current_path(), processDir); // the process's directory never moves

    zFILE_FILE cur;
    EXPECT_EQ(cur.SetCurrentDir(), zSTRING("\\SYSTEM\\"));

    // direct access: counted, gives host paths, restores the directory at the last switch-off
    zSTRING path = "korvad.ini";
    // The return value tells whether direct access was on before the call. The count goes 0 to 1
    // (false), 1 to 2 (true), 2 to 1 (true), 1 to 0 (true), and one more switch-off at 0 returns
    // false.
    EXPECT_FALSE(zFILE::DirectFileAccess(true, path));
    EXPECT_EQ(path.ToStdString(), Host("System/Korvad.INI"));
    EXPECT_TRUE(zFILE::DirectFileAccess(true));
    // Moved while the count is 2. The first switch-off leaves direct access on; the second brings
    // back \System\, the directory that was current when access was first switched on.
    zFILE::SetCurrentDirectory("\\Data\\");
    EXPECT_TRUE(zFILE::DirectFileAccess(false));
    EXPECT_TRUE(zFILE::IsDirectFileAccess());
    EXPECT_TRUE(zFILE::DirectFileAccess(false));
    EXPECT_FALSE(zFILE::IsDirectFileAccess());
    EXPECT_EQ(zFILE::GetCurrentDirectory(), zSTRING("\\System\\"));
    EXPECT_FALSE(zFILE::DirectFileAccess(false)); // an extra switch-off changes nothing
}

TEST_F(DiskTest, ALoaderThreadsFilesIgnoreDirectoryChangesOnTheMainThread) {
    // Atomic because the main thread writes it while the changer thread polls it.
    std::atomic<bool> stop{false};
    std::thread changer([&] {
        for (int i = 0; !stop; ++i)
            zFILE::SetCurrentDirectory(i % 2 ? "\\System\\" : "\\Data\\");
    });
    // Successes are counted, not asserted, inside the loop. A fatal assertion would return while
    // the thread is still joinable, and destroying a joinable std::thread terminates the process.
    int good = 0;
    for (int i = 0; i < 300; ++i) {
        zFILE_VDFS f("\\data\\textures\\wall_stone.tga");
        char buf[16] = {};
        // Reads 9 of the file's 10 bytes, leaving out the line end. The zero-filled buffer of 16
        // ends the string for the comparison.
        if (f.Open(false) == zFILE_OK && f.Read(buf, 9) == 9 && std::string(buf) == "TGA stone") ++good;
    }
    // Must come before join, which would otherwise wait for a loop that does not end.
    stop = true;
    changer.join();
    EXPECT_EQ(good, 300);
}

TEST_F(DiskTest, SearchFileWalksTheTreeAndNamesTheFileFound) {
    // Gives the tree a second deep.tga, so the search has to choose by the order of its walk.
    Write("Data/Other/Sub/deep.TGA", "second");
    zFILE_FILE f;
    ASSERT_EQ(f.SearchFile("DEEP.TGA", "\\data", true), zFILE_OK);
    EXPECT_EQ(f.GetFullPath(), zSTRING("\\DATA\\OTHER\\SUB\\DEEP.TGA")); // "Other" before "Textures"
    // The name may bring directories of its own, and they are matched further down too: starting
    // at the root, textures\sub is found below \DATA.
    ASSERT_EQ(f.SearchFile("textures\\sub\\deep.tga", "\\", true), zFILE_OK);
    EXPECT_EQ(f.GetFullPath(), zSTRING("\\DATA\\TEXTURES\\SUB\\DEEP.TGA"));
    EXPECT_EQ(f.SearchFile("deep.tga", "\\data\\", false), zFILE_ERR_NOT_FOUND);
    EXPECT_EQ(f.GetFullPath(), zSTRING("\\DATA\\TEXTURES\\SUB\\DEEP.TGA")); // unchanged
    EXPECT_EQ(f.SearchFile("nothing.tga", "\\", true), 5003);
    zPATH p;
    ASSERT_EQ(p.SearchFile("menu.d", zFILE::s_virtPathString, true), zFILE_OK);
    EXPECT_EQ(p.GetDir(), zSTRING("\\DATA\\SCRIPTS\\"));
    EXPECT_EQ(p.GetFilename(), zSTRING("MENU"));
    // a wildcard file part finds a name of any extension
    ASSERT_EQ(f.SearchFile("deep.*", "\\data\\other", true), zFILE_OK);
    EXPECT_EQ(f.GetFullPath(), zSTRING("\\DATA\\OTHER\\SUB\\DEEP.TGA"));
    // The wildcard stands for the extension alone; "dee" does not match DEEP, as the name before
    // the dot must agree in full.
    EXPECT_EQ(f.SearchFile("dee.*", "\\data", true), zFILE_ERR_NOT_FOUND);
}

TEST_F(DiskTest, StatsAndDates) {
    zFILE_FILE f("\\data\\textures\\wall_stone.tga");
    auto when = fs::last_write_time(Host("Data/Textures/Wall_Stone.TGA"));
    zFILE_STATS st;
    ASSERT_EQ(f.GetStats(st), zFILE_OK);
    EXPECT_EQ(st.size, 10);
    // The expected date is built from the host's own time stamp, moved from the file clock to the
    // system clock and cut to whole seconds, the finest field zDATE is given here.
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(
                    std::chrono::file_clock::to_sys(when).time_since_epoch())
                    .count();
    EXPECT_EQ(st.modifyDate, zDATE::FromTime(secs));
    EXPECT_GE(st.modifyDate.year, 2020u);
    zFILE_STATS untouched;
    // A marker value: a failing GetStats must leave the caller's structure as it was.
    untouched.size = 77;
    EXPECT_NE(zFILE_FILE("\\none").GetStats(untouched), zFILE_OK);
    EXPECT_EQ(untouched.size, 77);

    auto date = [](unsigned y, unsigned mo, unsigned d, unsigned h, unsigned mi, unsigned s) {
        zDATE z;
        z.year = y;
        z.month = static_cast<std::uint16_t>(mo);
        z.day = static_cast<std::uint16_t>(d);
        z.hour = static_cast<std::uint16_t>(h);
        z.minute = static_cast<std::uint16_t>(mi);
        z.second = static_cast<std::uint16_t>(s);
        return z;
    };
    // The second row checks the rank of the fields. 1 February 00:00:00 is later than 31 January
    // 23:59:59 although its day, hour, minute and second are all smaller, so the month has to
    // decide first.
    struct Case {
        zDATE a, b;
        bool less, equal;
    } cases[] = {
        {date(2002, 5, 1, 0, 0, 0), date(2003, 1, 1, 0, 0, 0), true, false},
        {date(2003, 2, 1, 0, 0, 0), date(2003, 1, 31, 23, 59, 59), false, false},
        {date(2003, 1, 1, 10, 0, 0), date(2003, 1, 1, 10, 0, 1), true, false},
        {date(2003, 1, 1, 10, 0, 0), date(2003, 1, 1, 10, 0, 0), false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a < c.b, c.less);
        EXPECT_EQ(c.a == c.b, c.equal);
    }
    zDATE x = date(2003, 1, 1, 0, 0, 0);
    x.unused = 9; // not compared
    EXPECT_TRUE(x == date(2003, 1, 1, 0, 0, 0));
}

TEST_F(DiskTest, CopyDeleteAndDirectories) {
    zFILE_FILE src("\\data\\textures\\wall_stone.tga");
    EXPECT_FALSE(src.FileCopy("\\Saves\\Copy.tga")); // missing directory: fails
    EXPECT_FALSE(fs::exists(Host("Saves/Copy.tga")));
    zFILE_FILE dir("\\Saves\\Slot1\\");
    EXPECT_TRUE(dir.DirCreate());
    EXPECT_TRUE(dir.DirCreate()); // an existing one is kept
    EXPECT_TRUE(fs::is_directory(Host("Saves/Slot1")));
    EXPECT_TRUE(src.FileCopy("\\saves\\slot1\\Copy.tga"));
    EXPECT_EQ(Read("Saves/Slot1/Copy.tga"), "TGA stone\n");
    // With false as second argument an existing target is refused, and it is recognised although
    // "copy.tga" differs in case from the file on the disk.
    EXPECT_FALSE(src.FileCopy("\\saves\\slot1\\copy.tga", false));
    zFILE_FILE copy("\\saves\\slot1\\copy.tga");
    // Takes away write permission, as FileDelete has to remove a read-only file as well.
    fs::permissions(Host("Saves/Slot1/Copy.tga"), fs::perms::owner_read, fs::perm_options::replace);
    EXPECT_TRUE(copy.FileDelete());
    EXPECT_FALSE(copy.Exists());

    zCArray<zTFileFindData> found;
    EXPECT_EQ(zFILE::FindFiles("\\data\\textures\\*.TGA", found), 1);
    // Find results keep the spelling of the disk, unlike the upper-case parts a file object
    // returns.
    EXPECT_EQ(found[0].name, zSTRING("Wall_Stone.TGA"));
    EXPECT_EQ(found[0].size, 10);
    found.EmptyList();
    // "*.*" also matches a name without a dot, which is how the directory "Sub" gets into the
    // result.
    EXPECT_EQ(zFILE::FindFiles("\\data\\textures\\*.*", found), 2); // the file and "Sub"
    EXPECT_TRUE(found[0].isDir);
}

TEST_F(DiskTest, DirClearAndDirCopy) {
    Write("Saves/Current/a.sav", "a");
    Write("Saves/Current/B.SAV", "b");
    Write("Saves/Current/keep.txt", "k");
    Write("Saves/Current/Sub/inner.sav", "i");
    // The pattern ignores case, so a.sav and B.SAV both go. Clearing does not descend:
    // Sub/inner.sav matches the pattern and stays.
    EXPECT_TRUE(Dir_Clear("\\saves\\current", "*.SAV"));
    EXPECT_FALSE(fs::exists(Host("Saves/Current/a.sav")));
    EXPECT_FALSE(fs::exists(Host("Saves/Current/B.SAV")));
    EXPECT_TRUE(fs::exists(Host("Saves/Current/keep.txt")));
    EXPECT_TRUE(fs::exists(Host("Saves/Current/Sub/inner.sav")));
    // Clearing a directory that does not exist creates it and counts as success.
    EXPECT_TRUE(Dir_Clear("\\saves\\new", "*.*"));
    EXPECT_TRUE(fs::is_directory(Host("Saves/new")));

    Write("Saves/Slot1/savedat.sav", "slot");
    Write("Saves/Slot1/thumb.sav", "pic");
    Write("Saves/Slot1/thumb.sav.tmp~", "half a write a kill left");
    zFILE::SetCurrentDirectory("\\saves");
    // every copy reaches the disk, the temporary is not copied
    std::vector<std::string> ops;
    // The hook is called with the kind of operation and its host path. Returning 0 lets the
    // operation proceed; another value makes it fail with that error number. This one captures a
    // local by reference, so it must be taken out before the test ends.
    zDiskTestFault = [&](zTDiskOp op, const std::string& path) {
        if (op == zTDiskOp::Copy || op == zTDiskOp::Sync)
            ops.push_back((op == zTDiskOp::Copy ? "copy " : "sync ") + fs::path(path).filename().string());
        return 0;
    };
    // Both names are relative to \saves. The target is emptied of its files first, which is why
    // keep.txt is missing from the list below, while its subdirectory is kept.
    EXPECT_TRUE(Dir_Copy("slot1", "current"));
    zDiskTestFault = nullptr;
    EXPECT_EQ(ops, (std::vector<std::string>{"copy savedat.sav", "sync savedat.sav", "copy thumb.sav",
                                             "sync thumb.sav"}));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Host("Saves/Current")))
        if (e.is_regular_file()) names.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"savedat.sav", "thumb.sav"}));
    EXPECT_TRUE(fs::exists(Host("Saves/Current/Sub/inner.sav")));

    // a missing source must not empty the target
    EXPECT_FALSE(Dir_Copy("slot9", "current"));
    EXPECT_EQ(Read("Saves/Current/savedat.sav"), "slot");
    // The failed copy still leaves a directory for the missing source, as clearing does for a
    // missing target.
    EXPECT_TRUE(fs::is_directory(Host("Saves/slot9")));
}

// Each file written aside reaches the disk once, before its rename, and its folder after it.
TEST_F(DiskTest, AFileWrittenAsideIsSyncedOnceBeforeItsRename) {
    std::vector<std::string> ops;
    zDiskTestFault = [&](zTDiskOp op, const std::string& path) {
        // Indexed by the numeric value of zTDiskOp, so the entries must stay in the order of the
        // enumerators. A new operation without an entry here would read past the table.
        static const char* const names[] = {"create", "write", "close",    "sync",       "rename",
                                            "copy",   "mkdir", "sync dir", "rename dir", "remove dir"};
        ops.push_back(std::string(names[static_cast<int>(op)]) + " " + fs::path(path).filename().string());
        return 0;
    };
    // The buffer form reports a single write step for its temporary, while the writer form reports
    // create, write, close and sync one by one. Both end with the rename and the sync of the
    // folder.
    EXPECT_TRUE(zFILE::WriteReplacing("\\system\\whole.bin", "new", 3));
    EXPECT_TRUE(
        zFILE::WriteReplacing("\\system\\streamed.bin", [](zFILE& f) { return f.Write("x", 1) == 1; }));
    zDiskTestFault = nullptr;
    // the whole write flushes its own data before it closes
    EXPECT_EQ(ops, (std::vector<std::string>{"write whole.bin.tmp~", "rename whole.bin", "sync dir System",
                                             "create streamed.bin.tmp~", "write streamed.bin.tmp~",
                                             "close streamed.bin.tmp~", "sync streamed.bin.tmp~",
                                             "rename streamed.bin", "sync dir System"}));
}

// A failed operation says why in a player's words, and a folder that cannot be made is no
// success of the clearing or copying that needs it.
TEST_F(DiskTest, AFailingFileOperationKeepsItsCause) {
    // Pairs an error number handed in through the hook with the words that must come back from
    // zDiskLastWriteError.
    struct Case {
        int error;
        const char* cause;
    } cases[] = {{ENOSPC, "the disk is full"},
                 {EIO, "the disk could not be written (an I/O error)"},
                 {EROFS, "the disk is read-only"},
                 {EACCES, "the folder is read-only (no permission to write)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        // Without this a cause kept from the row before could hide that the present failure
        // recorded none.
        zDiskClearWriteError();
        // Fails just the write step, which both forms of WriteReplacing pass through.
        zDiskTestFault = [&](zTDiskOp op, const std::string&) { return op == zTDiskOp::Write ? c.error : 0; };
        EXPECT_FALSE(zFILE::WriteReplacing("\\system\\keep.bin", "new", 3));
        EXPECT_FALSE(
            zFILE::WriteReplacing("\\system\\keep.bin", [](zFILE& f) { return f.Write("x", 1) == 1; }));
        zDiskTestFault = nullptr;
        EXPECT_EQ(zDiskLastWriteError(), zSTRING(c.cause));
        EXPECT_FALSE(fs::exists(Host("System/keep.bin.tmp~")));
    }
    // a file stands where the folder belongs: the clearing fails and tells so
    zDiskClearWriteError();
    Write("Saves/blocked", "a file");
    // Created after the loop above, so the messages counted below come from the two directory
    // failures and not from the failed writes.
    testsupport::LogCapture log;
    EXPECT_FALSE(Dir_Clear("\\saves\\blocked\\", "*.*"));
    EXPECT_EQ(log.Count("could not be made"), 1);
    EXPECT_FALSE(zDiskLastWriteError().IsEmpty());
    // a read-only save folder
    Write("Saves/Current/a.sav", "a");
    // Every attempt to make a folder now fails as on a read-only disk. The copy needs
    // \saves\other\, which does not exist yet, and so must report failure.
    zDiskTestFault = [](zTDiskOp op, const std::string&) { return op == zTDiskOp::DirCreate ? EROFS : 0; };
    EXPECT_FALSE(Dir_Copy("\\saves\\current\\", "\\saves\\other\\"));
    zDiskTestFault = nullptr;
    EXPECT_EQ(log.Count("the disk is read-only"), 1);
    EXPECT_FALSE(fs::exists(Host("Saves/other")));
}

TEST_F(DiskTest, UpdateBlockKeepsABackupAndReplacesTheRange) {
    Write("Data/Scripts/fx.d", "instance A(C_FX) { x = 1; };\n");
    zFILE_FILE f("\\data\\scripts\\FX.D");
    // Offset 19 is the "x" behind "{ ", and the 6 bytes from there are "x = 1;". The 7 bytes put
    // in their place make the file one byte longer, so the tail " };" has to move and not be
    // overwritten.
    EXPECT_EQ(f.UpdateBlock("x = 22;", 19, 6), zFILE_OK); // the backup is named as spelled here
    EXPECT_EQ(Read("Data/Scripts/fx.d"), "instance A(C_FX) { x = 22; };\n");
    EXPECT_EQ(Read("Data/Scripts/FX.bak"), "instance A(C_FX) { x = 1; };\n");
    EXPECT_EQ(f.UpdateBlock("!", 1000, 5), zFILE_OK); // past the end: appended
    EXPECT_EQ(Read("Data/Scripts/fx.d"), "instance A(C_FX) { x = 22; };\n!");
    EXPECT_EQ(zFILE_FILE("\\none.d").UpdateBlock("x", 0, 0), zFILE_ERR_NOT_FOUND);
}

// A write that fails at any step, the flush and the close too, leaves the old file and no
// temporary; a temporary left by a crash is replaced.
TEST_F(DiskTest, ReplacingWritesKeepTheOldFileWhateverStepFails) {
    using win32::DiskStep;
    Write("System/keep.bin", "old");
    for (DiskStep step : {DiskStep::Write, DiskStep::Flush, DiskStep::Close}) {
        SCOPED_TRACE(static_cast<int>(step));
        // Arms one failure, which is used up when that step is reached, so each pass arms its own.
        win32::FailNextDiskStep(step);
        EXPECT_FALSE(zFILE::WriteReplacing("\\system\\keep.bin", "new", 3));
        EXPECT_EQ(Read("System/keep.bin"), "old");
        EXPECT_FALSE(fs::exists(Host("System/keep.bin.tmp~")));
    }
    Write("System/keep.bin.tmp~", "half a file from a crash");
    // Succeeds without disarming anything, and must not stumble over the leftover temporary that
    // already has the name it needs.
    EXPECT_TRUE(zFILE::WriteReplacing("\\system\\keep.bin", "new", 3));
    EXPECT_EQ(Read("System/keep.bin"), "new");
    EXPECT_FALSE(fs::exists(Host("System/keep.bin.tmp~")));

    // streamed content: a writer that fails, or data that cannot reach the disk, keeps the old
    // file and leaves no aside; a new directory is made on the way
    auto writeFresh = [](zFILE& f) { return f.Write("streamed", 8) == 8; };
    // Three bytes are already in the temporary when the writer returns false; the return value
    // decides that they are thrown away.
    EXPECT_FALSE(zFILE::WriteReplacing("\\system\\keep.bin", [](zFILE& f) {
        f.Write("par", 3);
        return false;
    }));
    win32::FailNextDiskStep(DiskStep::Flush);
    EXPECT_FALSE(zFILE::WriteReplacing("\\system\\keep.bin", writeFresh));
    EXPECT_EQ(Read("System/keep.bin"), "new");
    EXPECT_FALSE(fs::exists(Host("System/keep.bin.tmp~")));
    EXPECT_TRUE(zFILE::WriteReplacing("\\system\\deeper\\made.bin", writeFresh));
    EXPECT_EQ(Read("System/deeper/made.bin"), "streamed");

    // a renaming writer: nothing is renamed when the data cannot reach the disk
    Write("System/aside.tmp", "fresh");
    zFILE_FILE aside("\\system\\aside.tmp");
    win32::FailNextDiskStep(DiskStep::Flush);
    // The source is flushed before the rename. As the failed move leaves it in place, the same
    // object can simply try again two lines on.
    EXPECT_FALSE(aside.FileMove("\\system\\keep.bin"));
    EXPECT_EQ(Read("System/keep.bin"), "new");
    EXPECT_TRUE(aside.FileMove("\\system\\keep.bin"));
    EXPECT_EQ(Read("System/keep.bin"), "fresh");

    // the options file, with an error on closing its temporary
    Write("System/opts.ini", "[GAME]\nx=1\n");
    zCOption opt;
    opt.WriteInt("GAME", "x", 2);
    // Save goes through a temporary as well, so a failing close leaves x=1 in the old file.
    win32::FailNextDiskStep(DiskStep::Close);
    EXPECT_FALSE(opt.Save("\\system\\opts.ini"));
    EXPECT_EQ(Read("System/opts.ini"), "[GAME]\nx=1\n");
    // Disarms whatever may still be pending, so that it cannot hit a later test.
    win32::FailNextDiskStep(DiskStep::None);
}

// Records each file it is handed as directory, name and size in one string, so that a single
// comparison checks selection, order and size.
struct CountingHandler : zCScanDirFileHandler {
    std::vector<std::string> seen;
    int HandleFile(const zSTRING& name, const zSTRING& dir, const zTFileFindData& data) override {
        seen.push_back(dir.ToStdString() + name.ToStdString() + ":" + std::to_string(data.size));
        return 1;
    }
};

TEST_F(DiskTest, ScanHandsRegisteredTypesToTheirHandlersThroughTheWholeTree) {
    // Registered by address below. Being declared before the scan object, the handlers are
    // destroyed after it.
    CountingHandler tga, d;
    // A type may be given with or without its dot and in either case, as the two registrations
    // show.
    tga.RegisterFileType("tga");
    d.RegisterFileType(".D");
    zCScanDir scan;
    scan.RegisterFileHandler(&tga, "TextureConvert");
    scan.RegisterFileHandler(&d, "Scripts");
    // Counts the files handed over: two for each handler.
    EXPECT_EQ(scan.Scan("\\"), 4);
    EXPECT_EQ(tga.GetName(), zSTRING("TextureConvert"));
    // A directory's own files come before those of its subdirectories, so WALL_STONE precedes
    // SUB\DEEP.
    EXPECT_EQ(tga.seen, (std::vector<std::string>{"\\DATA\\TEXTURES\\WALL_STONE.TGA:10",
                                                  "\\DATA\\TEXTURES\\SUB\\DEEP.TGA:13"}));
    EXPECT_EQ(d.seen,
              (std::vector<std::string>{"\\PATHS.D:" + std::to_string(fs::file_size(Host("Paths.D"))),
                                        "\\DATA\\SCRIPTS\\MENU.D:" +
                                            std::to_string(fs::file_size(Host("Data/Scripts/Menu.D")))}));
    tga.AddMessage("Attention");
    EXPECT_EQ(tga.GetMessages().GetNum(), 1);
}

// ---- volumes ------------------------------------------------------------------------------

struct VolumeTest : TreeTest {
    // Writes a zip into Data, made of pairs of entry name and content. InitFileSystem has to run
    // afterwards for it to be seen.
    void Volume(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
        Write("Data/" + name, zipfixture::Zip(entries));
    }
    std::string ReadVirtual(const char* name) {
        zFILE_VDFS f(name);
        if (f.Open(false) != zFILE_OK) return "<none>";
        std::string s(static_cast<std::size_t>(f.Size()), '\0');
        f.Read(s.data(), f.Size());
        return s;
    }
};

TEST_F(VolumeTest, PlainFilesComeFirstThenTheVolumesLastByName) {
    // The first entry has the same name as a plain file of the tree and must lose to it. Hut.3ds
    // is packed again in the second volume, which decides between volumes.
    Volume("base.zip", {{"Data/Textures/Wall_Stone.TGA", "packed stone"},
                        {"Data/Textures/Packed.tga", "packed one"},
                        {"data/meshes/", ""},
                        {"Data/Meshes/Hut.3ds", "hut base"},
                        {"Data/Scripts/List.src", "first.d\r\nsecond.d\n"}});
    // Sorts behind base.zip and therefore wins for HUT.3DS. Its upper-case extension and the
    // backslashes in its entry name must make no difference.
    Volume("Patch.ZIP", {{"DATA\\MESHES\\HUT.3DS", "hut patched"}});
    ASSERT_TRUE(zFILE_VDFS::InitFileSystem());
    EXPECT_EQ(zFILE_VDFS::GetNumVolumes(), 2);
    EXPECT_EQ(ReadVirtual("\\data\\textures\\wall_stone.tga"), "TGA stone\n"); // the plain file wins
    EXPECT_EQ(ReadVirtual("\\DATA\\TEXTURES\\PACKED.TGA"), "packed one");
    EXPECT_EQ(ReadVirtual("/data/meshes/hut.3ds"), "hut patched");
    EXPECT_TRUE(zFILE_VDFS("\\data\\meshes\\HUT.3DS").Exists());
    // zFILE_FILE looks at the directories alone, so a packed file does not exist for it.
    EXPECT_FALSE(zFILE_FILE("\\data\\meshes\\HUT.3DS").Exists());

    // a file from a volume reads like a plain one
    zFILE_VDFS f("\\data\\textures\\packed.tga");
    ASSERT_EQ(f.Open(false), zFILE_OK);
    EXPECT_TRUE(f.IsInVolume());
    zSTRING line;
    f.Read(line);
    EXPECT_EQ(line, zSTRING("packed one"));
    EXPECT_TRUE(f.Eof());
    zFILE_VDFS list("\\data\\scripts\\list.src");
    ASSERT_EQ(list.Open(false), zFILE_OK);
    std::vector<std::string> lines;
    // The first packed line ends in CR LF and the second in LF; neither character may remain in
    // the text.
    while (!list.Eof() && list.Read(line) == zFILE_OK)
        lines.push_back(line.ToStdString());
    EXPECT_EQ(lines, (std::vector<std::string>{"first.d", "second.d"}));
    EXPECT_EQ(f.Seek(7), zFILE_OK);
    EXPECT_EQ(f.Pos(), 7);
    EXPECT_EQ(f.Write("x", 1), 0); // volumes are read only
    zFILE_STATS st;
    ASSERT_EQ(f.GetStats(st), zFILE_OK);
    EXPECT_EQ(st.size, 10);
    // The zip was written during this test, so a date in 2020 has to come from the entry and not
    // from the zip file on the disk.
    EXPECT_EQ(st.modifyDate.year, 2020u);
    EXPECT_EQ(st.modifyDate.month, 6);
    EXPECT_EQ(st.modifyDate.day, 15);
    f.Close();

    zPATH p;
    ASSERT_EQ(p.SearchFile("HUT.3DS", "\\data", true), zFILE_OK);
    EXPECT_EQ(p.GetPath(), zSTRING("\\DATA\\MESHES\\HUT.3DS"));
    EXPECT_TRUE(f.FileCopy("\\Copied.tga"));
    EXPECT_EQ(Read("Copied.tga"), "packed one");

    // direct access sees the directories only
    zFILE::DirectFileAccess(true);
    EXPECT_FALSE(zFILE_VDFS("\\data\\textures\\packed.tga").Exists());
    EXPECT_EQ(ReadVirtual("\\data\\textures\\packed.tga"), "<none>");
    zFILE::DirectFileAccess(false);
    EXPECT_EQ(ReadVirtual("\\data\\textures\\packed.tga"), "packed one");

    zFILE_VDFS::DeinitFileSystem();
    EXPECT_EQ(ReadVirtual("\\data\\textures\\packed.tga"), "<none>");
}

TEST_F(VolumeTest, DamagedVolumesAreRefusedClearlyAndTheRestStillWorks) {
    Volume("a_good.zip",
           {{"Data/good.txt", "fine"}, {"Data/bad.txt", "0123456789"}, {"../escape.txt", "no"}});
    Write("Data/b_garbage.zip", "this is no zip at all");
    std::string whole = zipfixture::Zip({{"Data/lost.txt", "never seen"}});
    // Cutting off the last 30 bytes takes the closing record of the zip with it, without which its
    // directory cannot be located.
    Write("Data/c_truncated.zip", whole.substr(0, whole.size() - 30));
    Write("Data/d_empty.zip", "");
    // damage the stored bytes of one entry: its check sum no longer matches
    std::string good = Read("Data/a_good.zip");
    // Finds the content in the raw zip, which works because the entry is stored uncompressed; the
    // assertion below stops the test if it is not.
    std::size_t at = good.find("0123456789");
    ASSERT_NE(at, std::string::npos);
    // Changes one byte and keeps the length, so the offsets in the zip stay valid and the volume
    // can still be mounted.
    good[at + 3] = 'X';
    Write("Data/a_good.zip", good);

    // Refused volumes do not make the start fail. Of the four files just a_good.zip counts, and
    // its bad entries do not cost it the good one.
    ASSERT_TRUE(zFILE_VDFS::InitFileSystem());
    EXPECT_EQ(zFILE_VDFS::GetNumVolumes(), 1);
    EXPECT_TRUE(Logged("b_garbage.zip: volume refused"));
    EXPECT_TRUE(Logged("c_truncated.zip: volume refused"));
    EXPECT_TRUE(Logged("d_empty.zip: volume refused"));
    EXPECT_TRUE(Logged("\"../escape.txt\" leaves the root, skipped"));
    EXPECT_EQ(ReadVirtual("\\data\\good.txt"), "fine");
    EXPECT_EQ(ReadVirtual("\\data\\lost.txt"), "<none>");
    EXPECT_EQ(ReadVirtual("\\escape.txt"), "<none>");
    // Empties the log so that the fault checked below must come from opening the damaged entry and
    // not from mounting.
    log.clear();
    EXPECT_EQ(ReadVirtual("\\data\\bad.txt"), "<none>");
    EXPECT_TRUE(Logged("Fault:") && Logged("bad.txt"));
}

TEST_F(VolumeTest, WithoutVolumesEverythingComesFromTheDirectories) {
    // Having no volume at all is a normal start, not an error.
    ASSERT_TRUE(zFILE_VDFS::InitFileSystem());
    EXPECT_EQ(zFILE_VDFS::GetNumVolumes(), 0);
    EXPECT_EQ(ReadVirtual("\\data\\textures\\wall_stone.tga"), "TGA stone\n");
    // A file created through the volume-aware class becomes a plain file in the real directory.
    zFILE_VDFS w("\\data\\new.txt");
    ASSERT_EQ(w.Create(), zFILE_OK);
    w.Write(zSTRING("written"));
    w.Close();
    EXPECT_EQ(Read("Data/new.txt"), "written");
}

} // namespace

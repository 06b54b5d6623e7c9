/*
 * Runs the options store against real files: ini loading and saving, typed and raw values, live
 * and saved sides, change handlers, command-line switches and the directory table. Apart from the
 * command-line test, each test gets a fresh zCOption on a scratch tree, where Read, Write and Host
 * address files directly and Logged looks up the messages. Saved files are compared as whole
 * texts, so order, spelling, comments and line ends all count. Tests that read the ini go through
 * LoadFixture, since the file name is resolved only after Init has read the directories and
 * ChangeDir has picked one.
 */
#include "engine/base/zoption.h"

#include "tests/engine/base/treefixture.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Builds the expected text of a saved file: "a\nb" becomes "a\r\nb". The input must hold bare line
// feeds, as a "\r\n" in it would come out as "\r\r\n".
std::string Crlf(const std::string& lf) {
    std::string out;
    for (char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

struct OptionTest : TreeTest {
    zCOption opt;
    // The order matters: Init with true fills the directory table, ChangeDir needs that table, and
    // Load is given a bare file name. A failed ASSERT here leaves only this helper; the calling
    // test still goes on.
    void LoadFixture() {
        ASSERT_TRUE(opt.Init("", true));
        ASSERT_TRUE(opt.ChangeDir(DIR_SYSTEM));
        ASSERT_TRUE(opt.Load("korvad.ini")); // the file is spelled "Korvad.INI"
    }
};

TEST_F(OptionTest, UntouchedFileRoundTripsWithOrderSpellingAndComments) {
    LoadFixture();
    // Taken before Save, which rewrites this very file. The sections are then read as "game" and
    // "VIDEO" although the text is expected back unchanged, so a lookup must not alter the stored
    // spelling.
    std::string before = Read("System/Korvad.INI");
    EXPECT_EQ(opt.ReadString("game", "playerName", "x"), zSTRING("Hero of Korvad"));
    EXPECT_EQ(opt.ReadReal("VIDEO", "zVidGamma", 1.0f), 0.5f);
    ASSERT_TRUE(opt.Save("korvad.ini"));
    EXPECT_EQ(Read("System/Korvad.INI"), Crlf(before)); // only the line ends change
    // saved under its own spelling, no second file, no temporary left behind
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Host("System")))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Korvad.INI"});
}

TEST_F(OptionTest, ChangesNewKeysNewSectionsRemovalsAndDontSaveLandInPlace) {
    LoadFixture();
    opt.WriteInt("GAME", "enableJoystick", 1);      // changed: written anew as key=value
    opt.WriteString("game", "newKey", "new value"); // behind the last entry of [GAME]
    opt.ReadBool("SOUND", "musicEnabled", 1);       // a read creates it: new section at the end
    opt.RemoveEntry("Video", "zVidBrightness");
    // Written first and flagged afterwards. The expected [Video] block below therefore holds
    // neither this key nor the removed zVidBrightness, only zVidGamma.
    opt.WriteInt("VIDEO", "vidResIndex", 3);
    opt.SetFlag("VIDEO", "vidResIndex", ENTRY_DONT_SAVE);
    ASSERT_TRUE(opt.Save("korvad.ini"));
    // The blank line that closes [GAME] has to stay behind newKey, and the handwritten comments
    // keep their places although the entry between them was rewritten.
    EXPECT_EQ(Read("System/Korvad.INI"), Crlf("; Korvad II options, written by hand\n"
                                              "[GAME]\n"
                                              "PATCHVERSION=2\n"
                                              "enableJoystick=1\n"
                                              "; the name shown in the menu\n"
                                              "playerName=Hero of Korvad\n"
                                              "newKey=new value\n"
                                              "\n"
                                              "[Video]\n"
                                              "zVidGamma=0.5\n"
                                              "\n"
                                              "[KEYS]\n"
                                              "keyUp=c800\n"
                                              "\n"
                                              "[SOUND]\n"
                                              "musicEnabled=1\n"));
}

TEST_F(OptionTest, TypedValuesAndTheirText) {
    // Only "1" and "true" in any mix of case count as true. Other texts read as 0 and not as the
    // default, even "yes" and the non-zero number "2".
    struct BoolCase {
        const char* text;
        int value;
    } bools[] = {{"1", 1}, {"TRUE", 1},  {"true", 1}, {"True", 1},
                 {"0", 0}, {"FALSE", 0}, {"yes", 0},  {"2", 0}};
    for (const auto& c : bools) {
        opt.WriteString("GAME", "flag", c.text);
        // The default is the opposite of the expected value, so a read that merely fell back to it
        // would fail.
        EXPECT_EQ(opt.ReadBool("GAME", "flag", 1 - c.value), c.value) << c.text;
    }
    // Any non-zero value is stored as "1". Storing "7" would read back as false by the table
    // above.
    opt.WriteBool("GAME", "flag", 7);
    EXPECT_EQ(opt.ReadString("GAME", "flag"), zSTRING("1"));

    opt.WriteReal("GAME", "a", 0.8f);
    opt.WriteReal("GAME", "b", 1.3f);
    // Nine significant digits identify a float exactly. The float nearest to 0.8 is about
    // 0.8000000119, hence the odd tail, and 1.3f survives the trip through text with plain
    // equality.
    EXPECT_EQ(opt.ReadString("GAME", "a"), zSTRING("0.800000012"));
    EXPECT_EQ(opt.ReadString("GAME", "b"), zSTRING("1.29999995"));
    EXPECT_EQ(opt.ReadReal("GAME", "b", 0), 1.3f);

    // Lies above 2147483647, the largest signed 32-bit value, so going through a signed int on
    // either side would show as a negative number.
    opt.WriteDWord("GAME", "d", 4000000000u);
    EXPECT_EQ(opt.ReadString("GAME", "d"), zSTRING("4000000000"));
    EXPECT_EQ(opt.ReadDWord("GAME", "d", 0), 4000000000u);
    opt.WriteString("GAME", "i", "abc");
    EXPECT_EQ(opt.ReadInt("GAME", "i", 5), 0); // no number reads as 0, the entry stays

    // missing and empty entries take the default as both values
    EXPECT_EQ(opt.ReadInt("GAME", "missing", 42), 42);
    opt.WriteString("GAME", "empty", "");
    EXPECT_EQ(opt.ReadReal("GAME", "empty", 2.5f), 2.5f);
    // Switches reads to the saved side. The earlier read stored its default 42 there too, so the
    // new default 7 has no effect, and the empty entry now holds "2.5".
    opt.SetReadTemp(false);
    EXPECT_EQ(opt.ReadInt("GAME", "missing", 7), 42);
    EXPECT_EQ(opt.ReadString("GAME", "empty"), zSTRING("2.5"));
    opt.SetReadTemp(true);
}

TEST_F(OptionTest, TemporaryWritesChangeOnlyTheLiveValueAndNeverReachTheFile) {
    opt.WriteString("INTERNAL", "gamePath", "old.yrv");
    // The last argument 1 makes the write temporary: it replaces the live value and leaves
    // "old.yrv" on the saved side.
    opt.WriteString("INTERNAL", "gamePath", "NEW.YRV", 1);
    opt.WriteString("INTERNAL", "playerInstanceName", "PC_TEST", 1); // only live
    EXPECT_EQ(opt.ReadString("INTERNAL", "gamePath"), zSTRING("NEW.YRV"));
    // The return value is the previous setting: true here, since live reads are the initial state,
    // and false when it is switched back below.
    EXPECT_TRUE(opt.SetReadTemp(false));
    EXPECT_EQ(opt.ReadString("INTERNAL", "gamePath"), zSTRING("old.yrv"));
    // reading the saved side of a live-only entry gives the default there, the live value stays
    EXPECT_EQ(opt.ReadString("INTERNAL", "playerInstanceName", "PC_HERO"), zSTRING("PC_HERO"));
    EXPECT_FALSE(opt.SetReadTemp(true));
    EXPECT_EQ(opt.ReadString("INTERNAL", "playerInstanceName", "PC_HERO"), zSTRING("PC_TEST"));

    // Has no saved value and is not read from the saved side, so it is absent from the file.
    // playerInstanceName does appear, because the read above put its default PC_HERO there.
    opt.WriteString("INTERNAL", "onlyLive", "x", 1);
    ASSERT_TRUE(opt.Save("\\out.ini"));
    EXPECT_EQ(Read("out.ini"), Crlf("[INTERNAL]\ngamePath=old.yrv\nplayerInstanceName=PC_HERO\n"));
}

// The handlers are plain functions without a context argument, so they leave their record in this
// shared list. A test that uses them has to clear it first.
std::vector<std::string> g_calls;
int HandlerA(zCOptionEntry& e) {
    g_calls.push_back("A:" + e.GetName().ToStdString() + "=" + e.GetValue().ToStdString());
    return 0;
}
// Returning 1 ends the chain, so HandlerC, registered behind this one, must leave no "C" in the
// record.
int HandlerB(zCOptionEntry& e) {
    g_calls.push_back("B:" + e.GetValue().ToStdString());
    return 1;
}
int HandlerC(zCOptionEntry&) {
    g_calls.push_back("C");
    return 0;
}

TEST_F(OptionTest, HandlersRunInOrderAfterTheStoreUntilOneReturnsOne) {
    g_calls.clear();
    // Registered before the entry exists. The handlers belong to the section and key name and must
    // already be in place when the first read creates the entry.
    opt.InsertChangeHandler("SOUND", "soundVolume", HandlerA);
    opt.InsertChangeHandler("SOUND", "soundVolume", HandlerB);
    opt.InsertChangeHandler("SOUND", "soundVolume", HandlerC);
    // creating the entry by a read changes its text: the handlers see the default
    EXPECT_EQ(opt.ReadReal("SOUND", "soundVolume", 1.0f), 1.0f);
    opt.WriteReal("SOUND", "soundVolume", 1.0f);    // same text: nothing
    opt.WriteReal("sound", "soundVolume", 0.5f, 1); // temporary writes count
    opt.RemoveEntry("SOUND", "soundVolume");
    // Two changes reach two handlers each, which makes four records. The write of the same text
    // and the removal add none, and the lower-case "sound" found the same handlers.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A:soundVolume=1", "B:1", "A:soundVolume=0.5", "B:0.5"}));
}

TEST_F(OptionTest, RawValuesAsLowerCaseHexPairs) {
    // The zero byte and 0x1E check that each byte takes two digits: 00 and 1e, not 0 and 1e. Four
    // bytes give eight characters.
    const unsigned char keys[] = {0xC8, 0x00, 0x1E, 0xAB};
    opt.WriteRaw("KEYS", "keyUp", keys, 4);
    EXPECT_EQ(opt.ReadString("KEYS", "keyUp"), zSTRING("c800"
                                                       "1eab"));
    // ReadRaw allocates the buffer and the caller owns it. It must be released with delete[] as
    // unsigned char, and before buf is passed in again, since the next call overwrites the
    // pointer.
    void* buf = nullptr;
    ASSERT_EQ(opt.ReadRaw("KEYS", "keyUp", buf), 4);
    EXPECT_EQ(std::memcmp(buf, keys, 4), 0);
    delete[] static_cast<unsigned char*>(buf);

    // a missing entry with a default is written first; without one it stays missing
    const unsigned char def[] = {0x01, 0x02};
    EXPECT_EQ(opt.ReadRaw("KEYS", "keyDown", buf, def, 2), 2);
    delete[] static_cast<unsigned char*>(buf);
    EXPECT_EQ(opt.ReadString("KEYS", "keyDown"), zSTRING("0102"));
    // buf still holds the address freed above, so the null check below proves that ReadRaw resets
    // it when there is nothing to return.
    EXPECT_EQ(opt.ReadRaw("KEYS", "keyNone", buf), 0);
    EXPECT_EQ(buf, nullptr);
    EXPECT_EQ(opt.EntryExists("KEYS", "keyNone"), 0);

    // Two digits make a byte and an odd last digit is dropped, so "abc" gives one byte. Decoding
    // stops at the first pair that is not hex: "00zz11" yields only 00. Upper-case digits are
    // accepted.
    struct Case {
        const char* text;
        int bytes;
    } cases[] = {{"", 0}, {"a", 0}, {"abc", 1}, {"ABCD", 2}, {"00zz11", 1}};
    for (const auto& c : cases) {
        opt.WriteString("KEYS", "k", c.text);
        EXPECT_EQ(opt.ReadRaw("KEYS", "k", buf), c.bytes) << c.text;
        delete[] static_cast<unsigned char*>(buf);
    }
    EXPECT_TRUE(Logged("not a hex value"));
    opt.WriteRaw("KEYS", "k", keys, 0);
    EXPECT_EQ(opt.ReadString("KEYS", "k", "default"), zSTRING("default")); // empty, so the default
}

TEST_F(OptionTest, SectionsIgnoreCaseKeysDoNotAndTheLastDuplicateWins) {
    // Starts with a UTF-8 byte order mark, which must not hide the first heading. The stray text
    // is the sixth line, the number expected in the log message.
    Write("dup.ini", "\xEF\xBB\xBF[Game]\nkey=first\nKey=other\n[GAME]\nkey=second\nstray line\n");
    ASSERT_TRUE(opt.Load("\\dup.ini"));
    EXPECT_EQ(opt.ReadString("game", "key"), zSTRING("second"));
    EXPECT_EQ(opt.ReadString("GAME", "Key"), zSTRING("other"));
    EXPECT_EQ(opt.EntryExists("GAME", "KEY"), 0);
    EXPECT_TRUE(Logged("dup.ini(6): line not understood"));
    ASSERT_TRUE(opt.Save("\\dup.ini"));
    // Saving drops the overruled "key=first" but keeps both headings, the mark and the line that
    // was not understood.
    EXPECT_EQ(Read("dup.ini"), Crlf("\xEF\xBB\xBF[Game]\nKey=other\n[GAME]\nkey=second\nstray line\n"));
}

TEST_F(OptionTest, MissingFileLoadsEmptyAndAFailedSaveKeepsTheOldFile) {
    EXPECT_FALSE(opt.Load("\\none.ini"));
    EXPECT_EQ(opt.SectionExists("GAME"), 0);

    Write("keep.ini", "[GAME]\nx=1\n");
    // The store now holds x=2 while the file says x=1, so the save has a real change to lose.
    opt.WriteInt("GAME", "x", 2);
    // A directory takes the name of the temporary file, so that file cannot be opened for writing.
    std::filesystem::create_directories(Host("keep.ini.tmp~")); // the temporary cannot be made
    EXPECT_FALSE(opt.Save("\\keep.ini"));
    // The bare line feeds also prove the file untouched, as a completed save writes "\r\n".
    EXPECT_EQ(Read("keep.ini"), "[GAME]\nx=1\n");
    EXPECT_TRUE(Logged("could not be written"));
}

TEST_F(OptionTest, AFileTooLargeToLoadIsNeverOverwritten) {
    Write("big.ini", "[GAME]\n");
    // 17u << 20 is 17825792 bytes, one MiB above the limit of 16777216. The growth is filled with
    // zero bytes.
    std::filesystem::resize_file(Host("big.ini"), 17u << 20);
    EXPECT_FALSE(opt.Load("\\big.ini"));
    EXPECT_TRUE(Logged("larger than 16 MiB"));
    // The store holds nothing of the file after the refused load, so saving under that name would
    // replace its contents. The size check below confirms that it stayed.
    EXPECT_FALSE(opt.Save("\\big.ini"));
    EXPECT_EQ(std::filesystem::file_size(Host("big.ini")), 17u << 20);
}

TEST(OptionCommandLine, SwitchesMatchAsWholeWordsWithoutRegardToCase) {
    zCOption opt;
    // The value starts behind the first colon, so "-time:12:30" gives "12:30". Values come back in
    // upper case, which is why "5,f" is expected as "5,F".
    opt.Init("-zlog:5,f -3D:newworld\\World.YRV -ZNOSOUNDX -time:12:30 X-DEVMODE -Player -ini:", false);
    struct Case {
        const char* name;
        int present;
        const char* value;
    } cases[] = {
        {"ZLOG", 1, "5,F"},   {"zlog", 1, "5,F"},   {"3D", 1, "NEWWORLD\\WORLD.YRV"},
        {"ZNOSOUND", 0, ""},                                            // only a prefix of another switch
        {"ZNOSOUNDX", 1, ""}, {"TIME", 1, "12:30"}, {"DEVMODE", 0, ""}, // inside another word
        {"PLAYER", 1, ""},                                              // no value
        {"INI", 1, ""},                                                 // empty value
        {"ZLO", 0, ""},       {"", 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(opt.Parm(c.name), c.present) << c.name;
        // An absent switch and one without a value both give an empty text; only Parm tells them
        // apart.
        EXPECT_EQ(opt.ParmValue(c.name), zSTRING(c.value)) << c.name;
    }
    opt.Init("-ZMAXFRAMERATE:60 -ZTEXMAXSIZE:abc", false);
    EXPECT_EQ(opt.ParmValueInt("ZMAXFRAMERATE"), 60);
    EXPECT_EQ(opt.ParmValueInt("ZTEXMAXSIZE"), 0);
}

TEST_F(OptionTest, DirectoryTableFromPathsD) {
    ASSERT_TRUE(opt.Init("", true));
    EXPECT_EQ(opt.GetDirString(DIR_SYSTEM), zSTRING("\\System\\"));
    EXPECT_EQ(opt.GetDirString(DIR_TEX), zSTRING("\\data\\textures\\"));
    EXPECT_EQ(opt.GetDirString(DIR_SCRIPTS), zSTRING("\\Data\\Scripts\\")); // "/" and no leading "\"
    EXPECT_EQ(opt.GetDirString(DIR_WORLD), zSTRING());
    EXPECT_EQ(opt.GetDirString(999), zSTRING());
    // DIR_TOOLS has no index, so its name is the only way to reach it. The name is matched without
    // regard to case.
    EXPECT_EQ(opt.GetDirString("dir_tools"), zSTRING("\\Tools\\")); // kept by name
    EXPECT_EQ(opt.GetDirString("DIR_DATA"), zSTRING("\\Data\\"));
    EXPECT_TRUE(Logged("DIR_TOOLS has no fixed index"));
    EXPECT_TRUE(Logged("only string constants"));
    // the volumes are looked for in DIR_DATA, the log lives in the system directory
    EXPECT_EQ(zFILE_VDFS::s_volumeDirString, zSTRING("\\Data\\"));
    EXPECT_EQ(zerr.GetLogFileName().ToStdString(),
              Host("System") + "/" + zERROR::LogFileBaseName().ToStdString());

    ASSERT_TRUE(opt.ChangeDir(DIR_TEX));
    EXPECT_EQ(zFILE::GetCurrentDirectory(), zSTRING("\\data\\textures\\"));
    // Opened by its bare name, so it is found only if ChangeDir really moved the current
    // directory.
    zFILE_FILE tex("wall_stone.tga");
    EXPECT_TRUE(tex.Exists());
    EXPECT_FALSE(opt.ChangeDir(DIR_WORLD));
    EXPECT_TRUE(Logged("ChangeDir: directory 14 is not defined"));
    EXPECT_EQ(zFILE::GetCurrentDirectory(), zSTRING("\\data\\textures\\"));
    // Init placed the global log in this test's scratch tree; shutting it down keeps later tests
    // from inheriting that file.
    zerr.Shutdown();
}

TEST_F(OptionTest, DirectoryTableErrorsNameTheirLinesAndKeepTheGoodConstants) {
    Write("bad.d", "const string DIR_DATA = \"\\Data\\\";\n"
                   "const string DIR_WORLD \"\\World\\\";\n"
                   "string DIR_MESHES = \"\\M\\\";\n"
                   "const string DIR_ANIMS = \"\\Anims\\\";\n"
                   "const string DIR_SOUND = \"\\unterminated;\n"
                   "/* open comment");
    EXPECT_FALSE(opt.ReadDirectoryTable("\\bad.d"));
    EXPECT_EQ(opt.GetDirString(DIR_DATA), zSTRING("\\Data\\"));
    EXPECT_EQ(opt.GetDirString(DIR_ANIMS), zSTRING("\\Anims\\"));
    EXPECT_EQ(opt.GetDirString(DIR_WORLD), zSTRING());
    EXPECT_EQ(opt.GetDirString(DIR_MESHES), zSTRING());
    EXPECT_TRUE(Logged("bad.d(2): DIR_WORLD: expected const string"));
    EXPECT_TRUE(Logged("bad.d(3): expected \"const\""));
    EXPECT_TRUE(Logged("bad.d(5): DIR_SOUND: unterminated string"));
    EXPECT_TRUE(Logged("bad.d(6): unterminated comment"));
    EXPECT_FALSE(opt.ReadDirectoryTable("\\missing.d"));
}

// An entry the program needs that is missing or unreadable stops it with the entry's name (and
// line): the system directory holds the log, the options file and the crash report.
TEST_F(OptionTest, NeededDirectoriesMissingOrUnreadableAreNamed) {
    const struct {
        const char* what;
        const char* table;
        const char* logged;
    } cases[] = {
        {"no system directory", "const string DIR_DATA = \"\\Data\\\";\n", "paths.d: DIR_SYSTEM is missing"},
        {"cut in the middle of a line",
         "const string DIR_DATA = \"\\Data\\\";\nconst string DIR_SYSTEM = \"\\Sys",
         "paths.d(2): DIR_SYSTEM could not be read"},
        {"an entry naming itself", "const string DIR_SYSTEM = DIR_SYSTEM;\n",
         "paths.d(1): DIR_SYSTEM could not be read"},
        {"read well, then broken", "const string DIR_SYSTEM = \"\\System\\\";\nconst string DIR_SYSTEM = ;\n",
         "paths.d(2): DIR_SYSTEM could not be read"},
    };
    zerr.Shutdown(); // no log directory yet
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, since three of them share parts of their message and an older one
        // could satisfy the check.
        log.clear();
        Write("paths.d", c.table);
        zCOption o;
        EXPECT_FALSE(o.Init("", true));
        EXPECT_TRUE(Logged(c.logged));
        EXPECT_EQ(zerr.GetLogFileName(), zSTRING()) << "no log file anywhere else";
    }
    Write("paths.d", "const string DIR_SYSTEM = \"\\System\\\";\n"
                     "const string DIR_COMPILED_SCRIPTS = DIR_COMPILED_SCRIPTS;\n");
    zCOption o;
    EXPECT_FALSE(o.Init("", true));
    // Init has already reported errors of its own; from here on, the log shows only what
    // CheckDirectories says.
    log.clear();
    // Both bad entries must be named by one call, so the check may not stop at the first. The
    // self-reference is reported with its line, the entry that does not occur without one.
    EXPECT_FALSE(o.CheckDirectories({DIR_SYSTEM, DIR_COMPILED_SCRIPTS, DIR_MESHES}));
    EXPECT_TRUE(Logged("paths.d(2): DIR_COMPILED_SCRIPTS could not be read"));
    EXPECT_TRUE(Logged("paths.d: DIR_MESHES is missing"));
    EXPECT_FALSE(Logged("DIR_SYSTEM"));
    EXPECT_TRUE(o.CheckDirectories({DIR_SYSTEM}));
    zerr.Shutdown();
}

} // namespace

// The output-unit library: the token order and its binary search, the two files and the order
// in which they are read, "ou.bin" written from "ou.csl", the refusals of damaged files, units
// by index (nulled, deleted, added) and the cursor, and the standard-voice modules.
#include "tests/engine/cutscene/cutscene_support.h"

#include "engine/base/zDisk.h"
#include "engine/base/zoption.h"
#include "engine/cutscene/zCCSLib.h"
#include "engine/cutscene/zCCSManager.h"
#include "engine/world/zSession.h"
#include "tests/support/testsupport.h"

#include <filesystem>
#include <random>

using namespace cstest;

namespace {

// The caller owns the one reference that new gives and must release it, or hand it over as the
// search test does with InsertEnd. The token passed to SetRoleName is what the library later sorts
// and searches by, and what the tests read back as blockName.
zCCSBlock* Unit(const std::string& token) {
    auto* b = new zCCSBlock;
    b->SetRoleName(zSTRING(token.c_str()));
    b->InsertBlock(Atomic("SPEAKER", 1.0f), 0);
    return b;
}

// An empty slot shows as "-", so a nulled unit can be told from one that was deleted and let the
// later ones move down.
std::vector<std::string> Tokens(zCCSLib& lib) {
    std::vector<std::string> out;
    for (zCCSBlock* b : lib.ouList)
        out.push_back(b ? b->blockName.ToStdString() : "-");
    return out;
}

// Gives each test its own directory tree, its own options and a fresh manager with nothing loaded.
// The global zoptions points into this object while the test runs, so TearDown must put the old
// pointer back before the object dies.
struct LibTest : ::testing::Test, testsupport::ScratchTree {
    zCOption options;
    zCOption* savedOptions = nullptr;
    zCCSManager* man = nullptr;

    void SetUp() override {
        root = testsupport::ScratchDir("cslib");
        std::filesystem::create_directories(root + "/OU");
        zFILE::SetRootDirectory(zSTRING(root));
        savedOptions = zoptions;
        options.Init("", false);
        // Sends the library's file access to the OU directory made above; it has to be set before
        // a test causes the first load.
        options.SetDirString(DIR_OUTPUTUNITS, "\\OU\\");
        zoptions = &options;
        man = new zCCSManager;
    }
    void TearDown() override {
        // The manager goes while the test's options are still the global ones.
        man->Release();
        zoptions = savedOptions;
        // The cache outlives the test, and what it holds about this scratch tree must not answer
        // for the next one.
        zFILE::FlushDirectoryCache();
    }
    // A library file with the units in this order, written as the library writes itself.
    void WriteFile(const std::string& file, const std::vector<std::string>& tokens, zTArchiveMode mode) {
        auto* lib = new zCCSLib;
        // Add refuses units with -1 while the library is not loaded, so the flag is set by hand on
        // a library that never read a file.
        lib->loaded = 1;
        for (const std::string& t : tokens) {
            zCCSBlock* u = Unit(t);
            lib->Add(u);
            // Add took a reference of its own; this gives up the one from Unit and leaves the
            // library as the unit's holder.
            u->Release();
        }
        zCArchiver* arc = zarcFactory.CreateArchiverWrite(mode, 0, zARC_FLAG_WRITE_BRIEF_HEADER);
        arc->WriteObject("", lib);
        arc->Close();
        zSTRING bytes;
        arc->GetBufferString(bytes);
        arc->Release();
        lib->Release();
        Write("OU/" + file, bytes.ToStdString());
        // The tree has just changed, and a cached listing from before could hide the new file from
        // the next load.
        zFILE::FlushDirectoryCache();
    }
    bool Exists(const std::string& rel) const { return std::filesystem::exists(Host(rel)); }
};

// ---- the token order ------------------------------------------------------------------------

TEST(OutputUnitLibrary, TokensCompareByteByByteCaseSensitivelyAPrefixFirstAndEmptySlotsLast) {
    // The expected order is only a sign. "A\xE4" against "Az" needs bytes compared as unsigned:
    // 0xE4 is 228 and comes after 'z' at 122, while as a signed char it would be -28 and come
    // first. A nullptr stands for an empty slot, which sorts behind a real token, unlike the empty
    // string, which sorts before "A".
    struct Case {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"X1", "X2", -1},  {"X2", "X1", 1},   {"AB", "ABX", -1}, {"ABX", "AB", 1},    {"AB", "AB", 0},
        {"X1", "x1", -1},  {"Z", "a", -1},    {"", "A", -1},     {"A\xE4", "Az", 1}, {"SVM_3_A", "SVM_3_", 1},
        {nullptr, "A", 1}, {"A", nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.a ? c.a : "empty slot") << " / " << (c.b ? c.b : "empty slot"));
        zCCSBlock* a = c.a ? Unit(c.a) : nullptr;
        zCCSBlock* b = c.b ? Unit(c.b) : nullptr;
        // The comparison takes the addresses of the block pointers, as a sort over an array of
        // pointers passes them, so it must cope with either pointer being null.
        const int r = zCCSLib::CompareTokens(&a, &b);
        EXPECT_EQ(r < 0 ? -1 : r > 0 ? 1 : 0, c.order);
        if (a) a->Release();
        if (b) b->Release();
    }
}

TEST(OutputUnitLibrary, TheBinarySearchFindsEveryTokenOfASortedLibraryAndNothingElse) {
    // The fixed seed gives the same tokens on every run, so a failure can be repeated.
    std::mt19937 rnd(7);
    for (int n : {0, 1, 2, 3, 7, 64, 257}) {
        SCOPED_TRACE(n);
        auto* lib = new zCCSLib;
        std::vector<std::string> tokens;
        for (int i = 0; i < n; ++i) {
            std::string t = "DIA_";
            for (int k = 0, len = 1 + int(rnd() % 6); k < len; ++k)
                t += char('A' + rnd() % 4);
            tokens.push_back(t);
            // InsertEnd is called on the list itself, past Add, and the reference from Unit stays
            // with the list; that is why no Release follows here, unlike in WriteFile.
            lib->ouList.InsertEnd(Unit(t));
        }
        // The binary search relies on sorted slots, and the units went in as they were drawn.
        lib->ouList.QuickSort();
        lib->loaded = 1;
        for (const std::string& t : tokens) {
            const int i = lib->ValidateToken(zSTRING(t.c_str()));
            ASSERT_GE(i, 0) << t;
            // The token is compared and not the index, because short draws from four letters
            // repeat: with duplicates the search may land on any of the equal units.
            EXPECT_EQ(lib->GetOU(i)->blockName.ToStdString(), t);
        }
        // None of these can be drawn above, where one to six letters from A to D follow "DIA_".
        // They probe before the first token (""), a bare common prefix, a letter past D, seven
        // letters instead of six at most, and two places behind the last token, one of them
        // through lower case.
        for (const char* missing : {"", "DIA_", "DIA_E", "DIA_AAAAAAA", "ZZZ", "dia_A"})
            if (std::find(tokens.begin(), tokens.end(), missing) == tokens.end()) {
                EXPECT_EQ(lib->ValidateToken(zSTRING(missing)), -1) << missing;
            }
        lib->Release();
    }
}

// ---- loading and storing --------------------------------------------------------------------

TEST_F(LibTest, TheAsciiFileIsReadSortedAndTheBinaryOneWrittenFromIt) {
    // The units are stored out of order, so the sorted result below can only come from the load.
    WriteFile("ou.csl", {"X2", "X1", "X3"}, zARC_MODE_ASCII);
    LogCapture cap;
    zerr.SetFilterLevel(5);
    EXPECT_EQ(man->LibIsLoaded(), 0);
    EXPECT_EQ(man->LibValidateOU(zSTRING("X1")), 0) << "the lookup loads the library first";
    EXPECT_EQ(man->LibIsLoaded(), 1);
    EXPECT_EQ(Tokens(*man->GetLibrary()), (std::vector<std::string>{"X1", "X2", "X3"}));
    EXPECT_EQ(man->LibValidateOU(zSTRING("X3")), 2);
    EXPECT_EQ(man->LibValidateOU(zSTRING("x1")), -1) << "case-sensitive";
    EXPECT_EQ(cap.Count("B: EDR: Loading ascii output-library OU.CSL..."), 1);
    EXPECT_EQ(cap.Count("B: CSLib: loading library ..."), 1);
    EXPECT_EQ(cap.Count("CSLib: Number of items: 3 (UnArc)"), 1);
    EXPECT_EQ(cap.Count("CSLib: Sorting library ..."), 1);
    EXPECT_EQ(cap.Count("B: CSLib: finished loading library"), 1);
    EXPECT_EQ(cap.Count("B: CSL: Writing binary version of Cutscene-Library (OutputUnits) to 'OU.BIN'..."), 1);
    EXPECT_EQ(cap.Count("B: CSLib: Number of items: 3 (Arc)"), 1);
    ASSERT_TRUE(Exists("OU/ou.bin"));
    EXPECT_NE(Read("OU/ou.bin").find("BIN_SAFE"), std::string::npos) << "a BIN_SAFE archive";
    EXPECT_NE(Read("OU/ou.bin").find("saveGame 0"), std::string::npos);
    // Neither the sort nor the writing of the binary file marks the library as changed.
    EXPECT_EQ(man->GetLibrary()->WasChanged(), 0);

    // a second load takes the binary file and gives the same library
    auto* again = new zCCSManager;
    LogCapture cap2;
    zerr.SetFilterLevel(5);
    again->LibForceToLoad();
    EXPECT_EQ(cap2.Count("B: EDR: Loading binary output-library OU.BIN..."), 1);
    EXPECT_EQ(cap2.Count("ascii"), 0);
    ASSERT_EQ(Tokens(*again->GetLibrary()), Tokens(*man->GetLibrary()));
    // Equal tokens would not show a difference inside the units, so each pair is also written out
    // as ascii text and compared whole. RoundTrip hands back an object that has to be released.
    for (int i = 0; i < 3; ++i) {
        std::string first, second;
        RoundTrip(man->LibGet(i), zARC_MODE_ASCII, 0, &first)->Release();
        RoundTrip(again->LibGet(i), zARC_MODE_ASCII, 0, &second)->Release();
        EXPECT_EQ(first, second) << i;
    }
    again->Release();
}

// Flag 1 asks for the ascii file and 2 for the binary one; 3 allows both and tries the binary one
// first. The units differ by file, C1 and C2 against B1, so the tokens tell which file was read.
// With flag 1 alone, reading "ou.csl" does not create "ou.bin".
TEST_F(LibTest, TheFlagsChooseTheFilesAndAMissingFileLeavesAnEmptyLoadedLibrary) {
    struct Case {
        const char* what;
        bool csl, bin;
        int flags;
        std::vector<std::string> tokens;
        bool binWritten;
    } cases[] = {
        {"no file", false, false, 3, {}, false},
        {"only ascii, binary asked", true, false, 2, {}, false},
        {"only ascii, ascii asked", true, false, 1, {"C1", "C2"}, false},
        {"both, binary first", true, true, 3, {"B1"}, false},
        {"both, ascii asked", true, true, 1, {"C1", "C2"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(Host("OU"));
        std::filesystem::create_directories(Host("OU"));
        if (c.csl) WriteFile("ou.csl", {"C2", "C1"}, zARC_MODE_ASCII);
        if (c.bin) WriteFile("ou.bin", {"B1"}, zARC_MODE_BINARY_SAFE);
        LogCapture cap;
        // The same manager serves each case, so a load must replace the units of the one before:
        // after C1 and C2 the next case has to end with B1 alone.
        man->LibLoad(c.flags);
        EXPECT_EQ(man->LibIsLoaded(), 1);
        EXPECT_EQ(Tokens(*man->GetLibrary()), c.tokens);
        EXPECT_EQ(Exists("OU/ou.bin"), c.bin || c.binWritten);
        EXPECT_EQ(cap.Count("damaged"), 0);
    }
}

TEST_F(LibTest, ADamagedFileIsRefusedAndLeavesAnEmptyLoadedLibrary) {
    WriteFile("ou.csl", {"A1", "A2", "A3"}, zARC_MODE_ASCII);
    const std::string good = Read("OU/ou.csl");
    // The edits below search for exact text, and replace throws if its position is npos; this
    // check fails first and prints the file.
    ASSERT_NE(good.find("NumOfItems=int:3"), std::string::npos) << good;
    struct Case {
        const char* what;
        const char* from;
        const char* to;
    } cases[] = {
        {"a negative count", "NumOfItems=int:3", "NumOfItems=int:-1"},
        {"a count the file cannot hold", "NumOfItems=int:3", "NumOfItems=int:2000000000"},
        {"a unit of another class", "zCCSBlock", "zCCSRole"},
        {"another object than a library", "zCCSLib", "zCCSBlock"},
        {"more units than the file holds", "NumOfItems=int:3", "NumOfItems=int:4"},
        {"cut off", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the intact text. An empty "from" marks the case that drops the
        // second half of the file in place of an edit.
        std::string text = good;
        if (*c.from)
            text.replace(text.find(c.from), std::string(c.from).size(), c.to);
        else
            text.resize(text.size() / 2);
        // Without a binary file, the load with flag 3 has to go on to the damaged ascii one, and
        // the Exists check below speaks for this case alone.
        std::filesystem::remove(Host("OU/ou.bin"));
        Write("OU/ou.csl", text);
        zFILE::FlushDirectoryCache();
        LogCapture cap;
        zerr.SetFilterLevel(5);
        man->LibLoad(3);
        EXPECT_EQ(man->LibIsLoaded(), 1);
        EXPECT_TRUE(Tokens(*man->GetLibrary()).empty());
        EXPECT_EQ(cap.Count("B: CSLib: the output-library"), 1) << "a clear error";
        EXPECT_FALSE(Exists("OU/ou.bin")) << "nothing is written from a damaged file";
        // The library counts as loaded though empty, so the lookup answers -1 from it.
        EXPECT_EQ(man->LibValidateOU(zSTRING("A1")), -1);
    }
    // a damaged binary file is passed over for the ascii one, which writes it anew
    Write("OU/ou.csl", good);
    // The header is complete up to END, so the file looks like a binary archive at first; only two
    // bytes follow where the library should be.
    Write("OU/ou.bin", "Yorvan Archive\r\nver 1\r\nzCArchiverBinSafe\r\nBIN_SAFE\r\nsaveGame 0\r\nEND\r\n\x01\x02");
    zFILE::FlushDirectoryCache();
    man->LibLoad(3);
    EXPECT_EQ(Tokens(*man->GetLibrary()), (std::vector<std::string>{"A1", "A2", "A3"}));
    auto* again = new zCCSManager;
    // Flag 2 asks for the binary file alone, so finding the three units here proves that the load
    // above replaced the damaged one.
    again->LibLoad(2);
    EXPECT_EQ(Tokens(*again->GetLibrary()), (std::vector<std::string>{"A1", "A2", "A3"}));
    again->Release();
}

TEST_F(LibTest, AFailedWriteLeavesTheOldFile) {
    WriteFile("ou.csl", {"A1"}, zARC_MODE_ASCII);
    // Plain text that no archive writer would produce, so one comparison tells whether the file
    // was touched. The load with flag 1 neither reads nor rewrites it.
    Write("OU/ou.bin", "old");
    man->LibLoad(1);
    ASSERT_EQ(man->LibIsLoaded(), 1);
    // the file written aside cannot be made: a directory has its name
    std::filesystem::create_directories(Host("OU/ou.bin.tmp~/x"));
    zFILE::FlushDirectoryCache();
    LogCapture cap;
    // The new bytes go to a second file first, and "ou.bin" is replaced only once that has worked;
    // here the first step fails, so the old content stays.
    man->LibStore(2);
    EXPECT_EQ(Read("OU/ou.bin"), "old");
    EXPECT_EQ(cap.Count("B: CSL: could not write"), 1);
    std::filesystem::remove_all(Host("OU/ou.bin.tmp~"));
    zFILE::FlushDirectoryCache();
    // The failed attempt leaves the library loaded and able to be stored: with the directory out
    // of the way, the same call succeeds.
    man->LibStore(2);
    EXPECT_NE(Read("OU/ou.bin"), "old");
}

TEST_F(LibTest, StoringWritesTheNonEmptySlotsAndNothingForALibraryNotLoaded) {
    // Unlike a lookup or an add, a store does not load the library first.
    man->LibStore(3);
    EXPECT_FALSE(Exists("OU/ou.csl"));
    EXPECT_FALSE(Exists("OU/ou.bin"));
    WriteFile("ou.csl", {"A1", "A2", "A3"}, zARC_MODE_ASCII);
    // Nothing has been loaded yet, so this call loads the three units before it empties the middle
    // slot.
    man->LibNullOU(1);
    LogCapture cap;
    zerr.SetFilterLevel(4);
    man->LibStore(3);
    EXPECT_EQ(cap.Count("B: CSL: Writing ascii version of Cutscene-Library (OutputUnits) to 'OU.CSL' ..."), 1);
    const std::string text = Read("OU/ou.csl");
    // The count written is that of the units stored, two, not of the three slots; a count of 3
    // would promise the reader a unit that is not there.
    EXPECT_NE(text.find("NumOfItems=int:2"), std::string::npos);
    EXPECT_EQ(text.find("A2"), std::string::npos);
    EXPECT_NE(text.find("saveGame 0"), std::string::npos);
}

// ---- units by index -------------------------------------------------------------------------

TEST_F(LibTest, NullingKeepsTheSlotsAndDeletingMovesTheLaterUnitsDown) {
    WriteFile("ou.csl", {"A1", "A2", "A3"}, zARC_MODE_ASCII);
    man->LibNullOU(1);
    EXPECT_EQ(Tokens(*man->GetLibrary()), (std::vector<std::string>{"A1", "-", "A3"}));
    // The overload that takes an index answers 1 for valid and 0 for not valid, while the one that
    // takes a token answers an index or -1. A 0 therefore means "no unit" here but "found in the
    // first slot" further down.
    EXPECT_EQ(man->LibValidateOU(1), 0);
    EXPECT_EQ(man->LibGet(1), nullptr);
    // These overloads keep the position in the caller's variable: LibGetFirst sets it and
    // LibGetNext goes on from it.
    int index = -1;
    ASSERT_NE(man->LibGetFirst(index), nullptr);
    EXPECT_EQ(index, 0);
    ASSERT_NE(man->LibGetNext(index), nullptr);
    EXPECT_EQ(index, 2) << "the empty slot is passed over";
    EXPECT_EQ(man->LibGetNext(index), nullptr);
    EXPECT_EQ(index, 2) << "kept when nothing is found";
    // The search has to work with an empty slot in the middle, at index 1.
    EXPECT_EQ(man->LibValidateOU(zSTRING("A1")), 0);
    EXPECT_EQ(man->LibValidateOU(zSTRING("A2")), -1) << "the nulled unit is gone";

    // Loading again brings A2 back from the file, since the nulling was never stored.
    man->LibLoad(3);
    man->LibDelOU(1);
    EXPECT_EQ(Tokens(*man->GetLibrary()), (std::vector<std::string>{"A1", "A3"}));
    EXPECT_EQ(man->LibGet(1)->blockName, "A3") << "the former index 2 is now 1";
    // Two units are left, so 2 is the first index past the end, -1 lies below the range and 99 far
    // beyond it. Deleting or nulling at such an index must change nothing, which the count after
    // the loop confirms.
    for (int bad : {-1, 2, 99}) {
        EXPECT_EQ(man->LibValidateOU(bad), 0) << bad;
        EXPECT_EQ(man->LibGet(bad), nullptr) << bad;
        man->LibDelOU(bad);
        man->LibNullOU(bad);
    }
    EXPECT_EQ(man->GetLibrary()->GetNum(), 2);
}

TEST_F(LibTest, AnAddedUnitIsValidByIndexAtOnceAndFoundByTokenAfterAStoreAndLoad) {
    auto* lib = new zCCSLib;
    zCCSBlock* u = Unit("LOOSE");
    EXPECT_EQ(lib->Add(u), -1) << "a library not loaded takes nothing";
    lib->Release();

    EXPECT_EQ(man->LibIsLoaded(), 0);
    EXPECT_EQ(man->LibAddOU(u), 0) << "the add loads the (missing) library first";
    EXPECT_EQ(man->LibIsLoaded(), 1);
    // One reference is the test's own and the other is the library's.
    EXPECT_EQ(u->GetRefCtr(), 2);
    zCCSBlock* first = Unit("ZZ");
    zCCSBlock* second = Unit("AA");
    EXPECT_EQ(man->LibAddOU(first), 1);
    EXPECT_EQ(man->LibAddOU(second), 2);
    EXPECT_EQ(man->GetLibrary()->WasChanged(), 1);
    EXPECT_EQ(man->LibValidateOU(2), 1);
    EXPECT_EQ(man->LibGet(2), second) << "appended, not sorted";
    man->LibStore(1);
    // The file holds the units as they were added, LOOSE, ZZ, AA; the load sorts them, so AA moves
    // from index 2 to 0. Indexes taken before a load must not be used after it.
    man->LibLoad(1);
    EXPECT_EQ(Tokens(*man->GetLibrary()), (std::vector<std::string>{"AA", "LOOSE", "ZZ"}));
    EXPECT_EQ(man->LibValidateOU(zSTRING("AA")), 0);
    // The load built new units from the file. The count can still be read only because the test
    // kept its own reference.
    EXPECT_EQ(u->GetRefCtr(), 1) << "the load let the old units go";
    u->Release();
    first->Release();
    second->Release();
}

TEST_F(LibTest, TheCursorMovesWithEveryAccessAndTheNextNeedsALoadedLibrary) {
    EXPECT_EQ(man->LibGetNext(), nullptr) << "loads nothing";
    EXPECT_EQ(man->LibIsLoaded(), 0);
    WriteFile("ou.csl", {"A1", "A2", "A3"}, zARC_MODE_ASCII);
    EXPECT_EQ(man->LibGetFirst()->blockName, "A1");
    EXPECT_EQ(man->LibGetNext()->blockName, "A2");
    // A read by index also sets the manager's cursor, here back to 0, so the next LibGetNext
    // returns index 1 again and not 2.
    EXPECT_EQ(man->LibGet(0)->blockName, "A1");
    EXPECT_EQ(man->libIterator, 0);
    EXPECT_EQ(man->LibGetNext()->blockName, "A2") << "from where LibGet put the cursor";
    EXPECT_EQ(man->LibGetSvmModuleName(2), "") << "the module's look-up moves it too";
    // The module look-up left the cursor on index 2, the last unit, so nothing follows.
    EXPECT_EQ(man->LibGetNext(), nullptr);
}

// ---- large libraries ------------------------------------------------------------------------

TEST_F(LibTest, ALoadMakesRoomForFifteenThousandUnitsAndKeepsTheWindowAnsweringEvery250) {
    // The tokens run from U1000 to U1500, all of one length, so byte order is also number order
    // and U1500 ends up at index 500.
    std::vector<std::string> tokens;
    for (int i = 0; i < 501; ++i)
        tokens.push_back("U" + std::to_string(1000 + i));
    WriteFile("ou.bin", tokens, zARC_MODE_BINARY_SAFE);
    // Static, so that the pump can be a lambda without captures; it is set to zero by hand because
    // a static keeps its value if the test runs again.
    static int pumps;
    pumps = 0;
    zCSession::S_SetMessagePump([] { ++pumps; });
    man->LibLoad(3);
    // The pump is global to the session class and is taken out again, so that loads in later tests
    // do not call it.
    zCSession::S_SetMessagePump(nullptr);
    EXPECT_EQ(pumps, 3) << "units 0, 250 and 500";
    // This checks the room allocated, not the number of units, which is only 501.
    EXPECT_GE(man->GetLibrary()->ouList.GetNumAlloc(), zCCSLib::kReservedSlots);
    EXPECT_EQ(man->LibValidateOU(zSTRING("U1500")), 500);
}

// ---- standard-voice modules -----------------------------------------------------------------

TEST_F(LibTest, UnitsOfOneModuleShareItsRunningStateAndUnitsWithoutOneAlwaysStartAndStop) {
    WriteFile("ou.csl", {"SVM_3_GREET_1", "SVM_3_GREET_2", "SVM_3_HELP", "DIA_ALDO_HELLO", "SVM"},
              zARC_MODE_ASCII);
    man->LibForceToLoad();
    // The load sorts the units, so their indexes differ from the order written: DIA_ALDO_HELLO
    // comes to 0, SVM to 1 and SVM_3_GREET_1 to 2. Looking each one up by token avoids fixed
    // numbers.
    auto at = [&](const char* t) { return man->LibValidateOU(zSTRING(t)); };
    const int greet1 = at("SVM_3_GREET_1"), greet2 = at("SVM_3_GREET_2"), help = at("SVM_3_HELP"),
              plain = at("DIA_ALDO_HELLO"), bare = at("SVM");
    EXPECT_EQ(man->LibGetSvmModuleName(greet1), "GREET");
    EXPECT_EQ(man->LibGetSvmModuleName(help), "HELP");
    // Three words are not enough: this token has a third one, HELLO, but does not begin with SVM,
    // so it belongs to no module.
    EXPECT_EQ(man->LibGetSvmModuleName(plain), "");
    EXPECT_EQ(man->LibGetSvmModuleName(bare), "") << "no third word";
    EXPECT_EQ(man->LibGetSvmModuleName(99), "");

    // The steps share one state and must run in this order. A start gives 1 when the module was
    // not running and 0 when it was; a stop gives 1 when it was running. GREET is started through
    // greet 1 and stopped through greet 2, so the later stop of greet 1 gives 0. The plain unit
    // has no module to record, so its starts and stops give 1 each time and it never counts as
    // running.
    struct Step {
        const char* what;
        std::function<int()> call;
        int result;
    } steps[] = {
        {"start greet 1", [&] { return man->LibSvmModuleStart(greet1); }, 1},
        {"start greet 1 again", [&] { return man->LibSvmModuleStart(greet1); }, 0},
        {"greet 1 runs", [&] { return man->LibIsSvmModuleRunning(greet1); }, 1},
        {"greet 2 runs with it", [&] { return man->LibIsSvmModuleRunning(greet2); }, 1},
        {"start greet 2", [&] { return man->LibSvmModuleStart(greet2); }, 0},
        {"help does not run", [&] { return man->LibIsSvmModuleRunning(help); }, 0},
        {"start help", [&] { return man->LibSvmModuleStart(help); }, 1},
        {"stop greet 2", [&] { return man->LibSvmModuleStop(greet2); }, 1},
        {"stop greet 1", [&] { return man->LibSvmModuleStop(greet1); }, 0},
        {"help still runs", [&] { return man->LibIsSvmModuleRunning(help); }, 1},
        {"a plain line starts", [&] { return man->LibSvmModuleStart(plain); }, 1},
        {"and again", [&] { return man->LibSvmModuleStart(plain); }, 1},
        {"never runs", [&] { return man->LibIsSvmModuleRunning(plain); }, 0},
        {"stops", [&] { return man->LibSvmModuleStop(plain); }, 1},
        {"stop help", [&] { return man->LibSvmModuleStop(help); }, 1},
    };
    for (const Step& s : steps)
        EXPECT_EQ(s.call(), s.result) << s.what;
    // GREET and HELP were both stopped, and the plain unit's two starts against one stop left
    // nothing behind.
    EXPECT_TRUE(man->runningSvmModules.IsEmpty());
}

} // namespace

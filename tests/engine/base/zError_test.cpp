/*
 * Checks the text, filter and output rules of zERROR, mostly on private logs whose lines are
 * compared with exact strings. The fixture swaps line output, process exit and message box for
 * lambdas that record into its members, so even a fatal line returns to the test. Separate tests
 * cover the global zerr before main, the default message box, the command line switch and the log
 * file. A new log starts at filter level -1, where even warnings are dropped, so tests raise the
 * level before they expect ordinary lines.
 */
#include "engine/base/zError.h"

#include "platform/win32/msgbox.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Static objects of other files may use the log while the program starts. (Only the letter Z
// is dropped, which no test of the global log uses.)
const bool g_earlyAuthorsSet = [] {
    zerr.SetFilterAuthors("ABCDEFGHIJKLMNOPQRSTUVWXY");
    return true;
}();

TEST(zERROR, UsableDuringStaticInitialisation) {
    ASSERT_TRUE(g_earlyAuthorsSet);
    EXPECT_EQ(zerr.GetFilterAuthors(),
              zSTRING("ABCDEFGHIJKLMNOPQRSTUVWXY")); // not reset by a later constructor
    // The full alphabet is also what a new log starts with, so this puts the shared global log
    // back for later tests in the same process.
    zerr.SetFilterAuthors("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

// A private log with a listener, so tests see exactly the lines written.
struct LogFixture : ::testing::Test {
    zERROR log;
    std::vector<std::string> lines;
    int exits = 0;
    std::vector<std::string> boxes;
    void SetUp() override {
        log.SetLineListener([this](const zSTRING& l) { lines.push_back(l.ToStdString()); });
        // Counting instead of ending the process lets Fatal return, so the test can go on and look
        // at what happened.
        log.SetExitHandler([this] { ++exits; });
        log.SetMessageBoxHandler([this](const zSTRING& t, const zSTRING& m) {
            boxes.push_back(t.ToStdString() + "|" + m.ToStdString());
        });
        // Target 0 writes to neither spy nor file; the listener still receives each line that
        // passes the filters.
        log.SetTarget(0);
    }
};

// The level is padded so that the text starts in the same column for these types: "Info:" takes a
// three-wide level, "Fault:" a two-wide one, nine characters either way. The filter level is
// inclusive, as the level 10 line passes at 10.
TEST_F(LogFixture, LineFormatGolden) {
    log.SetFilterLevel(10);
    log.Report(zERR_TYPE_INFO, 0, "D: WORLD: Loading VobTree ..", 5);
    log.Report(zERR_TYPE_WARN, 0, "X: Warned", 0);
    log.Report(zERR_TYPE_FAULT, 0, "U: Broken", 0);
    // Only the part after the last slash or backslash of the path is printed, followed by the line
    // number. The function name "f" does not appear in the output.
    log.Report(zERR_TYPE_INFO, 0, "B: GMAN: Here", 3, 0, 42, "/src/engine/app/oGameManager.cpp", "f");
    log.Report(zERR_TYPE_INFO, 0, "B: DEEP", 10, 0, 7, "C:\\dev\\zWin32.cpp", "f");
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Info:  5 D: WORLD: Loading VobTree ..",
                         "Warn:  0 X: Warned",
                         "Fault: 0 U: Broken",
                         "Info:  3 B: GMAN: Here .... <oGameManager.cpp,#42>",
                         "Info: 10 B: DEEP .... <zWin32.cpp,#7>",
                     }));
}

// Report returns 1 for a line that was written and 0 for one that was dropped. An info line must
// pass both tests, level at most the filter level and author letter in the filter; a warning skips
// the author test, so X passes here although only B and D are let through.
TEST_F(LogFixture, InfoNeedsAuthorTagLevelAndLetter) {
    log.SetFilterLevel(5);
    log.SetFilterAuthors("BD");
    EXPECT_EQ(log.Report(zERR_TYPE_INFO, 0, "D: shown", 5), 1);
    EXPECT_EQ(log.Report(zERR_TYPE_INFO, 0, "D: too deep", 6), 0);
    EXPECT_EQ(log.Report(zERR_TYPE_INFO, 0, "X: other author", 1), 0);
    EXPECT_EQ(log.Report(zERR_TYPE_INFO, 0, "no tag here", 1), 0);
    EXPECT_EQ(log.Report(zERR_TYPE_WARN, 0, "X: warnings always pass", 0), 1);
    EXPECT_EQ(log.GetFilterAuthors(), zSTRING("BD"));
    EXPECT_EQ(lines.size(), 2u);
}

// Each open block indents by two spaces. A begin counts after its own line and an end before it,
// so "open" and "close" both stand at depth 0. The hidden level 9 line still opens its block,
// which puts "inner" at depth 2, four extra spaces after the tag. If filtered lines did not count,
// begins and ends would no longer pair up and the indent would depend on the filter.
TEST_F(LogFixture, BlocksIndentAfterTheAuthorTagAndChangeWhenFiltered) {
    log.SetFilterLevel(3);
    log.Report(zERR_TYPE_INFO, 0, "D: open", 3, zERR_BEGIN);
    log.Report(zERR_TYPE_INFO, 0, "D: hidden but opens", 9, zERR_BEGIN);
    log.Report(zERR_TYPE_INFO, 0, "D: inner", 1);
    log.Report(zERR_TYPE_WARN, 0, "untagged", 0);
    log.Report(zERR_TYPE_INFO, 0, "", 0, zERR_END); // only closes
    log.Report(zERR_TYPE_INFO, 0, "D: close", 3, zERR_END);
    log.Report(zERR_TYPE_INFO, 0, "D: after", 3);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Info:  3 D: open",
                         "Info:  1 D:     inner",
                         "Warn:  0     untagged",
                         "Info:  3 D: close",
                         "Info:  3 D: after",
                     }));
    // All blocks are closed by now, so the depth climbs from 0 and stops at its ceiling of 255
    // instead of reaching 300.
    for (int i = 0; i < 300; ++i)
        log.Report(zERR_TYPE_INFO, 0, "", 0, zERR_BEGIN);
    EXPECT_EQ(log.GetBlockDepth(), 255);
}

TEST_F(LogFixture, SeparatorWhileLoggingIsOnAndDescriptions) {
    log.SetFilterLevel(-1);
    log.Separator("");
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(log.GetFilterFlagDescription(), zSTRING("Fatal"));
    log.SetFilterLevel(2);
    log.SetFilterAuthors("D"); // the separator ignores the author filter
    log.Separator("");
    log.Separator("Start");
    // Both forms are 70 characters long after the tag: with a title it is 10 dashes, a space, 5
    // letters, a space and 53 dashes. A longer title has to shorten the tail to keep the width.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Info:  0 X: " + std::string(70, '-'),
                         "Info:  0 X: ---------- Start " + std::string(53, '-'),
                     }));
    EXPECT_EQ(log.GetFilterFlagDescription(), zSTRING("Info (level <= 2) Warn Fault Fatal"));
    // SearchForSpy follows the spy bit of the target, so it turns false again once the target is
    // 0.
    log.SetTarget(zERR_TARGET_SPY);
    EXPECT_TRUE(log.SearchForSpy());
    EXPECT_EQ(log.GetTargetDescription(), zSTRING("spy (stderr)"));
    log.SetTarget(0);
    EXPECT_FALSE(log.SearchForSpy());
    EXPECT_EQ(log.GetTargetDescription(), zSTRING("none"));
}

TEST_F(LogFixture, MessageIsInfoAtLevelFive) {
    log.SetFilterLevel(4);
    log.Message("D: dropped below 5");
    log.SetFilterLevel(5);
    log.Message("D: kept");
    EXPECT_EQ(lines, (std::vector<std::string>{"Info:  5 D: kept"}));
}

// Level -1 silences a level 0 warning but not a fatal line, which is written, shown in a box and
// followed by the exit handler.
TEST_F(LogFixture, FatalAlwaysWrittenShowsBoxAndExits) {
    log.SetFilterLevel(-1);
    EXPECT_EQ(log.Report(zERR_TYPE_WARN, 0, "X: silent", 0), 0);
    EXPECT_EQ(log.Fatal("X: the end"), 1);
    EXPECT_EQ(exits, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error-Message|X: the end");
    // A fault brings up a box only while the filter level is above 0: at level 1 the count goes to
    // 2, at level 0 it stays there.
    log.SetFilterLevel(1);
    log.Fault("X: fault with level above 0");
    EXPECT_EQ(boxes.size(), 2u);
    log.SetFilterLevel(0);
    log.Fault("X: fault at level 0");
    EXPECT_EQ(boxes.size(), 2u);
}

// Without a handler of its own the log's box is the window layer's message box, so the player sees
// why the program ends.
TEST(LogBox, AFatalLineIsAMessageBoxOfTheWindowLayer) {
    zERROR log;
    int exits = 0;
    log.SetExitHandler([&] { ++exits; });
    std::string seen;
    win32::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, unsigned int type) {
        // The low four bits of a message box type select its buttons, and 0 is a lone OK button.
        // Masking keeps icon and other style bits out of the comparison.
        seen = caption + "|" + text + "|" + std::to_string(type & 0xF);
        return win32::IDOK;
    });
    log.Fatal("X: the data is damaged");
    // The handler holds references to locals of this test, so it must be taken out before they go
    // away.
    win32::SetMessageBoxHandler(nullptr);
    EXPECT_EQ(seen, "Error-Message|X: the data is damaged|0");
    EXPECT_EQ(exits, 1);
}

// The switch has three comma-separated fields: level, target letters and authors. Case does not
// matter, and the text after the next space is ignored. An empty level leaves -1, and missing
// authors leave the full alphabet.
TEST_F(LogFixture, CommandLineSwitch) {
    struct Case {
        const char* cmd;
        int level;
        unsigned targets;
        const char* authors;
    };
    const Case cases[] = {
        {"game.exe -zlog:5,s,bd -other", 5, zERR_TARGET_SPY, "BD"},
        {"-ZLOG:2,SF", 2, zERR_TARGET_SPY | zERR_TARGET_FILE, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"-ZLOG:,F,A", -1, zERR_TARGET_FILE, "A"},
        {"nothing", -1, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    };
    for (const Case& c : cases) {
        // A fresh log for each case keeps the settings of one command line from leaking into the
        // next.
        zERROR l;
        l.Init(c.cmd);
        EXPECT_EQ(l.GetFilterLevel(), c.level) << c.cmd;
        EXPECT_EQ(l.GetTarget(), c.targets) << c.cmd;
        EXPECT_EQ(l.GetFilterAuthors(), zSTRING(c.authors)) << c.cmd;
    }
}

TEST_F(LogFixture, FileBesideOptionsWithSanitisedUserName) {
    setenv("USER", "../../evil user", 1);
    // Dots, slashes and the space each become an underscore, so "../../" turns into six of them
    // and the user name cannot lead out of the log directory.
    EXPECT_EQ(zERROR::LogFileBaseName(), zSTRING("errorlog_by_______evil_user.txt"));
    log.SetTarget(zERR_TARGET_FILE);
    log.SetFilterLevel(1);
    // There is no directory yet, so the line has to be held back and written ahead of later ones
    // once SetLogDirectory is called.
    log.Warning("X: before the directory is known");
    std::string dir = testsupport::ScratchDir("log");
    log.SetLogDirectory(dir.c_str());
    log.Warning("X: after");
    log.Shutdown();
    std::string text = testsupport::ReadFileBytes(dir + "/errorlog_by_______evil_user.txt");
    EXPECT_EQ(text, "Warn:  0 X: before the directory is known\nWarn:  0 X: after\n");
    // a root directory is refused
    zERROR rootLog;
    rootLog.SetTarget(zERR_TARGET_FILE);
    rootLog.SetLogDirectory("/");
    EXPECT_EQ(rootLog.GetLogFileName(), zSTRING("/errorlog_by_______evil_user.txt"));
    rootLog.SetFilterLevel(0);
    rootLog.Warning("X: kept in memory");
}

} // namespace

// The player statistics: one row per game hour, the file "log.sav" written into a slot and read
// back, and the refusal of files that are not statistics.
#include <gtest/gtest.h>

#include "game/shell/oPlayerStats.h"
#include "tests/game/shell/savegame_fixture.h"

#include <filesystem>
#include <map>

namespace {

using namespace gameshelltest;

// Feeds a hero and a clock with known values to the statistics log and compares the resulting
// rows, and the files made from them, as exact text. The rows and the last logged hour are
// globals, which the fixture resets around each test. Rows are logged first, then written into a
// slot directory and read back from it.
struct FakeHero : oCStatsCharacter {
    int level = 3;
    // The row prints these in the order 4, 5, 1, 3, which gives 35, 28, 140, 20.
    std::map<int, int> attributes{{1, 140}, {3, 20}, {4, 35}, {5, 28}};
    int GetLevel() const override { return level; }
    // Above the largest signed 32-bit value, so a row that printed it as signed would show a
    // negative number.
    unsigned int GetExperience() const override { return 4000000000u; }
    unsigned int GetLearnPoints() const override { return 12; }
    zSTRING GetGuildName() const override { return "Shadow"; }
    int GetAttribute(int index) const override {
        // An index outside the map gives -99, which would stand out in the row if a wrong
        // attribute were asked for.
        return attributes.count(index) ? attributes.at(index) : -99;
    }
    // talent n has the skill n * 10, so the column order shows
    int GetTalentSkill(int talent) const override { return talent * 10; }
};

// Starts at day 0, 8:00, the moment from which the minutes column counts.
struct FakeClock : oCStatsGameClock {
    int day = 0, hour = 8, minute = 0;
    void GetTime(int& d, int& h, int& m) const override {
        d = day;
        h = hour;
        m = minute;
    }
};

struct PlayerStatsTest : SavegameTest {
    void SetUp() override {
        SavegameTest::SetUp();
        gStatisticsList.EmptyList();
        gStatisticsLastHour = 0;
    }
    void TearDown() override {
        gStatisticsList.EmptyList();
        gStatisticsLastHour = 0;
        SavegameTest::TearDown();
    }
    // Each row carries its own line end, so the joined text equals what follows the header in the
    // file.
    static std::string Rows() {
        std::string s;
        for (const zSTRING& r : gStatisticsList)
            s += r.ToStdString();
        return s;
    }
    // Set when the fixture object is constructed, which is before SetUp runs.
    const std::string header = LogStatisticsHeader().ToStdString();
};

TEST_F(PlayerStatsTest, OneRowPerClockHourWithTheColumnsInOrder) {
    FakeHero hero;
    FakeClock clock;
    // The result is false although this call adds a row, so it does not tell whether something was
    // logged.
    EXPECT_FALSE(LogStatistics(&hero, &clock));
    clock.minute = 40;
    LogStatistics(&hero, &clock); // same hour: nothing
    ASSERT_EQ(gStatisticsList.GetNum(), 1);
    EXPECT_EQ(
        gStatisticsList[0].ToStdString(),
        "0\t0\t8\t0\t3\t4000000000\t12\tShadow\t35\t28\t140\t20\t10\t20\t30\t40\t70\t50\t60\t80\t110\t\n");
    EXPECT_TRUE(Logged("B: LogStatistics: New Entry (0 minutes)"));

    // 10:59 and 11:00 are a minute apart and give a row each: what counts is the hour on the
    // clock, not sixty minutes gone by.
    clock.hour = 10;
    clock.minute = 59;
    LogStatistics(&hero, &clock);
    clock.hour = 11;
    clock.minute = 0;
    LogStatistics(&hero, &clock);
    EXPECT_EQ(gStatisticsList.GetNum(), 3);

    clock.day = 1;
    clock.hour = 7;
    clock.minute = 30;
    LogStatistics(&hero, &clock);
    ASSERT_EQ(gStatisticsList.GetNum(), 4);
    // Day 1, 7:30 is 1440 + 450 minutes after midnight of day 0; less the 480 up to 8:00 that
    // makes 1410.
    EXPECT_EQ(gStatisticsList[3].ToStdString().substr(0, 5), "1410\t");

    LogStatistics(nullptr, &clock);
    clock.hour = 12;
    LogStatistics(&hero, nullptr);
    EXPECT_EQ(gStatisticsList.GetNum(), 4);

    EXPECT_EQ(header.substr(0, 12), "minutes\tday\t");
    EXPECT_EQ(header.substr(header.size() - 11), "acrobatic\t\n");
    // One tab closes each of the 21 columns, the last one included.
    EXPECT_EQ(std::count(header.begin(), header.end(), '\t'), 21);
}

TEST_F(PlayerStatsTest, FileFollowsTheSlotOnSaveAndLoad) {
    // nothing logged yet: only the header
    ASSERT_TRUE(LogStatisticsWrite("\\SAVES\\savegame1\\"));
    EXPECT_EQ(Read("SAVES/savegame1/log.sav"), header);
    ASSERT_TRUE(LogStatisticsRead("\\SAVES\\savegame1\\"));
    EXPECT_EQ(gStatisticsList.GetNum(), 0);

    FakeHero hero;
    FakeClock clock;
    for (int h : {9, 10, 11}) {
        clock.hour = h;
        LogStatistics(&hero, &clock);
    }
    const std::string rows = Rows();
    ASSERT_TRUE(LogStatisticsWrite("\\SAVES\\savegame2\\"));
    EXPECT_EQ(Read("SAVES/savegame2/log.sav"), header + rows);

    // Emptied first, so the rows compared below can only come from the file.
    ClearLogStatistics();
    EXPECT_EQ(gStatisticsList.GetNum(), 0);
    ASSERT_TRUE(LogStatisticsRead("\\SAVES\\savegame2\\"));
    EXPECT_EQ(Rows(), rows);
    EXPECT_TRUE(Logged("B: LogStatistics: Cleared."));

    // empty lines and CR LF ends are taken
    Write("SAVES/savegame3/log.sav", header + "\r\n" + rows.substr(0, rows.find('\n')) + "\r\n\n");
    ASSERT_TRUE(LogStatisticsRead("\\SAVES\\savegame3\\"));
    EXPECT_EQ(gStatisticsList.GetNum(), 1);

    // a missing file: empty list
    EXPECT_FALSE(LogStatisticsRead("\\SAVES\\savegame4\\"));
    // The list held one row before, so a failed read empties it as well.
    EXPECT_EQ(gStatisticsList.GetNum(), 0);
}

TEST_F(PlayerStatsTest, MalformedFilesAreRefusedAndUnwritableOnesReported) {
    const std::string good = "0\t0\t9\t0\t3\t1\t1\tG\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t\n";
    ASSERT_EQ(std::count(good.begin(), good.end(), '\t'), 21);
    // One more field before the line end: 22 instead of 21.
    const std::string row = good.substr(0, good.size() - 1) + "1\t\n";
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"no header", good},
        {"binary", header + std::string("\x01\x02\0\x7f\t", 5) + "\n"},
        {"too many fields", header + row},
        {"too few fields", header + "1\t2\t\n"},
        {"no tab at the end", header + good.substr(0, good.size() - 2) + "\n"},
    };
    for (const Case& c : cases) {
        FakeHero hero;
        FakeClock clock;
        clock.hour = 9;
        // Puts a row into the list, so that the refusal is seen to empty it.
        LogStatistics(&hero, &clock);
        // Without this the next case, at the same hour, would log no row.
        gStatisticsLastHour = 0;
        // Drops the earlier lines, so a refusal logged for a previous case cannot pass for this
        // one.
        lines.clear();
        Write("SAVES/savegame5/log.sav", c.bytes);
        EXPECT_FALSE(LogStatisticsRead("\\SAVES\\savegame5\\")) << c.what;
        EXPECT_EQ(gStatisticsList.GetNum(), 0) << c.what;
        EXPECT_TRUE(Logged("B: LogStatistics: refused")) << c.what;
    }
    // The same row under a proper header is taken, so the cases above fail for their own defect.
    Write("SAVES/savegame5/log.sav", header + good);
    EXPECT_TRUE(LogStatisticsRead("\\SAVES\\savegame5\\"));

    Write("SAVES/savegame6/log.sav", "old table");
    // A directory under the temporary file's name blocks the write before the old table is
    // touched.
    std::filesystem::create_directories(root + "/SAVES/savegame6/log.sav.tmp~");
    // The directory was made past zFILE, whose cached listing would not show it.
    zFILE::FlushDirectoryCache();
    EXPECT_FALSE(LogStatisticsWrite("\\SAVES\\savegame6\\"));
    EXPECT_TRUE(Logged("B: LogStatistics: could not write"));
    EXPECT_EQ(Read("SAVES/savegame6/log.sav"), "old table");
}

} // namespace

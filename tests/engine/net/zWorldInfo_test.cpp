// The world record: entering and leaving, the history of those who left, the level master and
// the debug lines.
#include "engine/net/zPlayerGroup.h"
#include "engine/net/zPlayerInfo.h"
#include "engine/net/zWorldInfo.h"
#include "tests/support/logcapture.h"

#include <gtest/gtest.h>

namespace {

using testsupport::LogCapture;

zCPlayerInfo* Player(const char* name) {
    auto* p = new zCPlayerInfo;
    p->SetName(name);
    p->CreateDistinctPlayer();
    return p;
}

TEST(WorldInfo, HistoryAndLevelMaster) {
    zCWorldInfo world("NEWWORLD");
    EXPECT_EQ(world.GetPlayerGroup()->GetName(), "World_NEWWORLD");
    EXPECT_EQ(world.GetLevelMaster(), nullptr);
    zCPlayerInfo* a = Player("a");
    zCPlayerInfo* b = Player("b");
    world.EnterWorld(b);
    world.EnterWorld(a);
    EXPECT_EQ(a->GetWorldInfo(), &world);
    EXPECT_EQ(world.GetLevelMaster(), a) << "the lowest id";
    world.LeaveWorld(a);
    EXPECT_EQ(a->GetWorldInfo(), nullptr);
    EXPECT_EQ(world.IsMember(a), 0);
    EXPECT_EQ(world.GetLevelMaster(), b);
    world.LeaveWorld(b);
    world.LeaveWorld(b);
    EXPECT_EQ(world.GetHistoryEntry(0), b) << "newest first, once";
    EXPECT_EQ(world.GetHistoryEntry(1), a);
    EXPECT_EQ(world.GetHistoryEntry(2), nullptr);
    EXPECT_EQ(world.GetLevelMaster(), b) << "the last to leave";
    world.EnterWorld(b);
    EXPECT_EQ(world.GetHistoryEntry(0), a) << "back in the world, out of the history";
    EXPECT_EQ(world.GetHistoryEntry(1), nullptr);

    LogCapture log;
    zerr.SetFilterLevel(1);
    world.ShowDebugInfo();
    EXPECT_EQ(log.Count("B: LEVEL: NEWWORLD"), 1);
    EXPECT_EQ(log.Count("History-List"), 1);
    EXPECT_EQ(log.Count("... Player: \"a\" id=" + std::to_string(a->GetID())), 1);

    delete a; // ends while listed: the history lets it go
    EXPECT_EQ(world.GetHistoryEntry(0), nullptr);
    // b belongs to the world's group and to "all"; the world's end deletes it
}

} // namespace

// The active player: becoming it (logged once), losing it with the record, and the counted vob
// it steers.
#include "engine/net/zGameInfo.h"
#include "engine/net/zPlayerInfo.h"
#include "engine/world/zVob.h"
#include "tests/support/logcapture.h"

#include <gtest/gtest.h>

namespace {

using testsupport::LogCapture;

struct tLog : LogCapture {
    tLog() { zerr.SetFilterLevel(7); }
};

TEST(ActivePlayer, BecomingActiveIsLoggedOnceAndAnotherRecordTakesItsPlace) {
    ASSERT_EQ(zCPlayerInfo::GetActivePlayer(), nullptr);
    zCPlayerInfo first, second;
    first.SetName("Hero");
    EXPECT_EQ(first.IsActive(), 0);
    tLog cap;
    first.SetActive();
    EXPECT_EQ(zCPlayerInfo::GetActivePlayer(), &first);
    EXPECT_EQ(first.IsActive(), 1);
    EXPECT_EQ(cap.Count("B: PINFO: Setting player Hero(0) as active player"), 1);
    first.SetActive();
    EXPECT_EQ(cap.Count("as active player"), 1) << "already active: nothing logged";
    second.SetActive();
    EXPECT_EQ(zCPlayerInfo::GetActivePlayer(), &second);
    EXPECT_EQ(first.IsActive(), 0);
    EXPECT_EQ(first.GetName(), "Hero") << "the first record is unchanged";
    EXPECT_EQ(cap.Count("B: PINFO: Setting player (0) as active player"), 1) << "the game's player has no name";
}

TEST(ActivePlayer, DestroyingTheActivePlayerLeavesNone) {
    auto* player = new zCPlayerInfo;
    player->SetActive();
    zCPlayerInfo other;
    delete player;
    EXPECT_EQ(zCPlayerInfo::GetActivePlayer(), nullptr);
    other.SetActive();
    {
        zCPlayerInfo passing;
    }
    EXPECT_EQ(zCPlayerInfo::GetActivePlayer(), &other) << "only the active record's end clears it";
}

TEST(ActivePlayer, ThePlayerVobIsCounted) {
    auto* hero = new zCVob;
    auto* other = new zCVob;
    {
        zCPlayerInfo player;
        player.SetPlayerVob(hero);
        EXPECT_EQ(hero->GetRefCtr(), 2);
        player.SetPlayerVob(hero);
        EXPECT_EQ(hero->GetRefCtr(), 2) << "the same vob again keeps one reference";
        player.SetPlayerVob(other);
        EXPECT_EQ(hero->GetRefCtr(), 1);
        EXPECT_EQ(player.GetPlayerVob(), other);
        player.SetPlayerVob(nullptr);
        EXPECT_EQ(other->GetRefCtr(), 1);
        EXPECT_EQ(player.GetPlayerVob(), nullptr);
        player.SetPlayerVob(hero);
        zCGameInfo game;
        game.AddPlayer(&player);
        EXPECT_EQ(game.GetNumPlayers(), 1);
        game.RemPlayer(&player);
    }
    EXPECT_EQ(hero->GetRefCtr(), 1) << "the record's end lets its vob go";
    hero->Release();
    other->Release();
}

} // namespace

// The player record: the active player (logged once, lost with the record), the counted vob it
// steers, ids and their reuse, the packed record and its refusal, pings, the vob as an archive;
// player groups: order, ownership, the group list, the nearest player and the debug lines.
#include "engine/net/zGameInfo.h"
#include "engine/net/zPlayerInfo.h"
#include "engine/world/zVob.h"
#include "tests/support/logcapture.h"

#include <gtest/gtest.h>

namespace {

using testsupport::LogCapture;

// Sets the filter level itself, since zerr is shared by all tests and may still have the level an
// earlier one chose.
struct tLog : LogCapture {
    tLog() { zerr.SetFilterLevel(7); }
};

TEST(ActivePlayer, BecomingActiveIsLoggedOnceAndAnotherRecordTakesItsPlace) {
    // The active player is static, so this test relies on the earlier ones having destroyed or
    // replaced theirs. Its own records clear the pointer when they go out of scope.
    ASSERT_EQ(zCPlayerInfo::GetActivePlayer(), nullptr);
    zCPlayerInfo first, second;
    first.SetName("Hero");
    EXPECT_EQ(first.IsActive(), 0);
    tLog cap;
    first.SetActive();
    EXPECT_EQ(zCPlayerInfo::GetActivePlayer(), &first);
    EXPECT_EQ(first.IsActive(), 1);
    // The number in brackets is the player's id, 0 here because CreateDistinctPlayer was not
    // called.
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
        // Never becomes active. Its destructor has to compare itself with the active player before
        // clearing the pointer, or other would lose its place.
        zCPlayerInfo passing;
    }
    EXPECT_EQ(zCPlayerInfo::GetActivePlayer(), &other) << "only the active record's end clears it";
}

TEST(ActivePlayer, ThePlayerVobIsCounted) {
    // A new vob starts with one reference, which belongs to the test. The record adds its own,
    // hence the count of 2 after SetPlayerVob.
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
        // Set again so that the record still holds a vob when the scope ends and its destructor
        // has a reference to give back.
        player.SetPlayerVob(hero);
        zCGameInfo game;
        game.AddPlayer(&player);
        EXPECT_EQ(game.GetNumPlayers(), 1);
        // Taken out by hand before game ends, because the record lives on the stack and must not
        // be left to another owner.
        game.RemPlayer(&player);
    }
    EXPECT_EQ(hero->GetRefCtr(), 1) << "the record's end lets its vob go";
    hero->Release();
    other->Release();
}

} // namespace

// ---- ids, packing, pings and the vob script --------------------------------------------------

#include "engine/base/zArchiver.h"
#include "engine/base/zBuffer.h"
#include "engine/base/zObject.h"
#include "engine/base/zTimer.h"
#include "engine/net/zNetHost.h"
#include "engine/net/zNetSession.h"
#include "engine/net/zPlayerGroup.h"

#include <memory>
#include <vector>

namespace {

using testsupport::LogCapture;

// Copies the free ids in list order. The order matters to the tests, as the id released first is
// handed out first.
std::vector<int> FreeIDs() {
    std::vector<int> ids;
    for (int id : zCPlayerInfo::GetFreeIDs()) ids.push_back(id);
    return ids;
}

TEST(PlayerIDs, HandedOutFromOneAndReused) {
    // The counter and the free list are static. Each test has to give back what it took, until the
    // counter is at 1 and the list is empty, or the numbers expected in the next test are off.
    ASSERT_EQ(zCPlayerInfo::GetNextID(), 1);
    ASSERT_TRUE(FreeIDs().empty());
    LogCapture log;
    zerr.SetFilterLevel(4);
    auto* a = new zCPlayerInfo;
    auto* b = new zCPlayerInfo;
    auto* c = new zCPlayerInfo;
    a->SetName("A");
    EXPECT_EQ(a->CreateDistinctPlayer(), a);
    EXPECT_EQ(b->CreateDistinctPlayer()->GetID(), 2);
    EXPECT_EQ(c->CreateDistinctPlayer()->GetID(), 3);
    EXPECT_EQ(a->GetID(), 1);
    EXPECT_EQ(log.Count("B: PINFO: Created distinct player A with id: 1"), 1);
    delete c; // the highest: the counter goes back
    EXPECT_EQ(zCPlayerInfo::GetNextID(), 3);
    EXPECT_TRUE(FreeIDs().empty());
    c = new zCPlayerInfo;
    c->CreateDistinctPlayer();
    EXPECT_EQ(c->GetID(), 3);
    delete a;
    EXPECT_EQ(log.Count("B: PINFO: Removed player A with id 1"), 1);
    // Id 3 is still in use, so 1 and 2 cannot lower the counter and go to the free list in the
    // order of their release. The next player takes 1 from its front.
    delete b;
    EXPECT_EQ(FreeIDs(), (std::vector<int>{1, 2}));
    auto* d = new zCPlayerInfo;
    d->CreateDistinctPlayer();
    EXPECT_EQ(d->GetID(), 1);
    EXPECT_EQ(FreeIDs(), (std::vector<int>{2}));
    const int logged = int(log.lines.size());
    {
        zCPlayerInfo none;
    }
    EXPECT_EQ(int(log.lines.size()), logged) << "a player without id releases nothing";
    // Id 1 joins the list behind 2. Then c gives back 3, the highest, which lowers the counter to
    // 3 and adds nothing to the list.
    delete d;
    delete c;
    EXPECT_EQ(FreeIDs(), (std::vector<int>{2, 1}));
    // the last two released in any order still come back before new ones
    auto* e = new zCPlayerInfo;
    auto* f = new zCPlayerInfo;
    e->CreateDistinctPlayer();
    f->CreateDistinctPlayer();
    EXPECT_EQ(e->GetID(), 2);
    EXPECT_EQ(f->GetID(), 1);
    // The order counts: 2 goes while the counter is at 3 and lowers it to 2, then 1 lowers it to
    // 1. The other way round, 1 would land in the free list.
    delete e; // each the highest in turn: the counter goes back to the start
    delete f;
    EXPECT_EQ(zCPlayerInfo::GetNextID(), 1);
    EXPECT_TRUE(FreeIDs().empty());
}

TEST(PlayerIDs, NoIDIsHandedOutTwiceOrWrapsToNone) {
    std::vector<std::unique_ptr<zCPlayerInfo>> players;
    // Uses up the ids 1 to 255. The next number would be 256, which in eight bits is 0, the value
    // that stands for no id.
    for (int i = 0; i < 255; ++i) {
        players.emplace_back(new zCPlayerInfo);
        players.back()->CreateDistinctPlayer();
        ASSERT_EQ(players.back()->GetID(), i + 1);
    }
    LogCapture log;
    auto extra = std::make_unique<zCPlayerInfo>();
    extra->SetName("late");
    extra->CreateDistinctPlayer();
    EXPECT_EQ(extra->GetID(), 0) << "a 256th id in use is refused";
    EXPECT_EQ(log.Count("B: PINFO: No player id left for late"), 1);
    // Index 40 holds id 41, since ids start at 1. It is the one free id, so extra gets exactly
    // that.
    players[40].reset();
    extra->CreateDistinctPlayer();
    EXPECT_EQ(extra->GetID(), 41);
    // a player that asks again gives its old id back first
    const std::uint8_t before = players[0]->GetID();
    // All 255 ids are in use at this point. The call can succeed only if the player's own id is
    // released before a new one is looked for, and that same id then comes back.
    players[0]->CreateDistinctPlayer();
    EXPECT_EQ(players[0]->GetID(), before);
    // each the highest in turn, 41 (now extra's) in its place: the counter goes back to the start
    while (players.size() > 41) players.pop_back();
    // The loop above has released 255 down to 42, so 41 is now the highest. The vector's entry at
    // index 40 is already empty, and the remaining players give back 40 down to 1.
    extra.reset();
    while (!players.empty()) players.pop_back();
    EXPECT_EQ(zCPlayerInfo::GetNextID(), 1);
    EXPECT_TRUE(FreeIDs().empty());
}

TEST(PlayerInfo, InitReplacesTheHostOnlyWhenGivenOne) {
    zCNetSession session(zNET_ADDR_IP);
    // A host is made for the current session, which is a global pointer. It is set to the local
    // session here and cleared at the end, before that session goes out of scope.
    znetSession = &session;
    zCPlayerInfo p;
    p.Init("Hero", zSTRING("10.0.0.5"));
    ASSERT_NE(p.GetNetHost(), nullptr);
    zCNetHost* host = p.GetNetHost();
    p.Init("Hero2", zSTRING());
    EXPECT_EQ(p.GetNetHost(), host);
    EXPECT_EQ(p.GetName(), "Hero2");
    // The cast selects the overload that takes a handle, not the one that takes a host name. A
    // null handle keeps the old host just as an empty name does.
    p.Init("Hero3", static_cast<zNET_HANDLE>(nullptr));
    EXPECT_EQ(p.GetNetHost(), host);
    p.CreateDistinctPlayer();
    EXPECT_EQ(host->GetPlayerID(), p.GetID()) << "the id is copied to the host";
    // The flag is taken from the lowest bit: 2 has it clear and gives 0, while 3, passed to
    // SetReady below, has it set and gives 1.
    p.Deactivate(2);
    EXPECT_EQ(p.IsDeactivated(), 0) << "bit 0 counts";
    p.Deactivate(1);
    p.SetReady(3);
    EXPECT_EQ(p.IsDeactivated(), 1);
    EXPECT_EQ(p.IsReady(), 1);
    znetSession = nullptr;
}

// CreateFromBuffer gets its new record from the global factory; without one it returns null, as
// the end of the next test shows.
struct tPlayerFactory : zCObjectFactory {
    zCPlayerInfo* CreatePlayerInfo() override { return new zCPlayerInfo; }
};

TEST(PlayerInfo, PackedRecordsReadBackAndCutsAreRefused) {
    zCNetSession session(zNET_ADDR_IP);
    znetSession = &session;
    zCPlayerInfo plain;
    plain.SetName("Hero");
    plain.SetReady(1);
    zCBuffer buf;
    plain.PackToBuffer(buf);
    // a 0 bit, then the name from bit 1 on
    ASSERT_EQ(buf.GetSize(), 7u); // 1 + 40 + 8 + 1 bits
    // The leading 0 bit moves the name up by one: 'H' is 0x48, and the first byte reads 0x90.
    EXPECT_EQ(buf.GetBuffer()[0], std::uint8_t('H' << 1));
    // Packing leaves the position behind the last bit written, so the buffer is rewound before it
    // is read.
    buf.SetPosBegin();
    // Has a host on purpose: a record packed without one must remove it, not leave the old one in
    // place.
    zCPlayerInfo hadHost;
    hadHost.Init("old", zSTRING("10.0.0.5"));
    ASSERT_EQ(hadHost.Unpack(buf), 1);
    EXPECT_EQ(hadHost.GetNetHost(), nullptr);
    EXPECT_EQ(hadHost.GetName(), "Hero");
    EXPECT_EQ(hadHost.IsReady(), 1);

    zCPlayerInfo full;
    full.Init("Mage", zSTRING("10.0.0.5"));
    full.CreateDistinctPlayer();
    full.Deactivate(1);
    zCBuffer rec;
    full.PackToBuffer(rec);
    zCObjectFactory* saved = zfactory;
    tPlayerFactory factory;
    zfactory = &factory;
    rec.SetPosBegin();
    std::unique_ptr<zCPlayerInfo> read(zCPlayerInfo::CreateFromBuffer(rec));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetName(), "Mage");
    EXPECT_EQ(read->GetID(), full.GetID());
    EXPECT_EQ(read->IsReady(), 0);
    EXPECT_EQ(read->IsDeactivated(), 0) << "not packed";
    ASSERT_NE(read->GetNetHost(), nullptr);
    EXPECT_EQ(read->GetNetHost()->GetHostname(), "10.0.0.5");
    EXPECT_EQ(read->GetNetHost()->GetPlayerID(), full.GetID());
    // The id 1 in the record still belongs to full. Were it released with the copy, the counter
    // would fall back to 1 and the id could be given to a second player.
    read.reset();
    EXPECT_EQ(zCPlayerInfo::GetNextID(), 2) << "a packed id is not released here";

    LogCapture log;
    // Tries each length short of the whole record, from empty to one byte missing. Both ways of
    // reading must refuse it, and the buffer is rewound between them because the first one has
    // moved the position.
    for (std::uint32_t n = 0; n < rec.GetSize(); ++n) {
        SCOPED_TRACE(n);
        zCBuffer cut;
        if (n) cut.Write(rec.GetBuffer(), n);
        cut.SetPosBegin();
        EXPECT_EQ(zCPlayerInfo::CreateFromBuffer(cut), nullptr);
        cut.SetPosBegin();
        EXPECT_EQ(hadHost.Unpack(cut), 0);
        EXPECT_EQ(hadHost.GetName(), "Hero") << "a refused record changes nothing";
    }
    EXPECT_GE(log.Count("B: PINFO: player record cut short or malformed"), int(rec.GetSize()));
    // Even a complete record cannot be read without a factory. The saved one is put back right
    // after.
    zfactory = nullptr;
    rec.SetPosBegin();
    EXPECT_EQ(zCPlayerInfo::CreateFromBuffer(rec), nullptr);
    zfactory = saved;
    znetSession = nullptr;
}

TEST(PlayerInfo, PingsAndLostPings) {
    zCPlayerInfo p;
    EXPECT_EQ(p.SetPingEnd(), 0u) << "no ping outstanding";
    while (sysGetTime() == 0) {
    } // the clock's first millisecond reads as "no ping"
    EXPECT_EQ(p.SetPingStart(), 0u);
    // The first ping has had no answer when the second starts, so it counts as lost. The answer
    // below sets the count back to 0.
    p.SetPingStart();
    EXPECT_EQ(p.GetLostPings(), 1);
    p.SetPingEnd();
    EXPECT_EQ(p.GetLostPings(), 0);
    EXPECT_LT(p.GetPingTime(), 5000u);
    // The ping was closed above, so a second end finds none outstanding and returns 0.
    EXPECT_EQ(p.SetPingEnd(), 0u);
}

TEST(PlayerInfo, ThePlayerVobAsAnArchiveInMemory) {
    zCPlayerInfo p;
    auto* vob = new zCVob;
    vob->SetVobName("HERO");
    // The record adds a reference to the one the test holds, which makes two.
    p.SetPlayerVob(vob);
    EXPECT_EQ(p.GetPlayerVobScript(), nullptr);
    p.StorePlayerVobAsScript();
    zCBuffer* script = p.GetPlayerVobScript();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->GetPos(), 0u);
    EXPECT_GT(script->GetSize(), 0u);
    // Reads a second vob from the stored archive and puts it in the place of the first. The record
    // gives back its reference to the old one, so both vobs end with a count of 1.
    zCVob* back = p.CreatePlayerVobFromScript();
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back, vob);
    EXPECT_EQ(back->GetVobName(), "HERO");
    EXPECT_EQ(p.GetPlayerVob(), back);
    EXPECT_EQ(back->GetRefCtr(), 1) << "the record keeps the read's reference";
    EXPECT_EQ(vob->GetRefCtr(), 1);
    zCPlayerInfo q;
    // The script was already read once to make back, yet q builds its vob from it as well, so
    // where that read stopped must not matter.
    q.SetPlayerVobScript(script);
    EXPECT_EQ(q.GetPlayerVobScript()->GetSize(), script->GetSize());
    zCVob* copy = q.CreatePlayerVobFromScript();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetVobName(), "HERO");
    zCPlayerInfo none;
    // Without a vob there is nothing to store, so creating one from the script gives null.
    none.StorePlayerVobAsScript();
    EXPECT_EQ(none.CreatePlayerVobFromScript(), nullptr);
    vob->Release();
}

// ---- groups ----------------------------------------------------------------------------------

struct tGroup : zCPlayerGroup {
    using zCPlayerGroup::AddGroupToList;
    using zCPlayerGroup::RemoveGroupFromList;
    using zCPlayerGroup::zCPlayerGroup;
};

// Three players with ids 1 to 3, named P1 to P3 to match. This holds only if the tests before have
// given all their ids back.
struct PlayerGroups : ::testing::Test {
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            players[i] = new zCPlayerInfo;
            players[i]->SetName(zSTRING("P") + zSTRING(i + 1));
            players[i]->CreateDistinctPlayer();
        }
    }
    void TearDown() override {
        // The group of all players is static and outlives the test, so it is emptied before the
        // next test builds new players.
        zCPlayerGroup::allPlayerGroup.ResetPlayerList();
        // From the highest id down, so that each release lowers the counter and the free list
        // stays empty for the next test.
        for (int i = 2; i >= 0; --i) {
            if (players[i] && !owned) delete players[i];
            players[i] = nullptr;
        }
    }
    std::vector<std::string> Names(const zCPlayerGroup& g) {
        std::vector<std::string> out;
        int pos;
        for (zCPlayerInfo* p = g.GetFirstPlayer(pos); p; p = g.GetNextPlayer(pos)) out.push_back(p->GetName().ToStdString());
        return out;
    }
    zCPlayerInfo* players[3] = {};
    // Set by a test whose groups have deleted the players. The pointers then lead nowhere, and
    // TearDown must not delete them again.
    bool owned = false;
};

TEST_F(PlayerGroups, MembersSortedByIDOnce) {
    tGroup g("party");
    // Added as 3, 1, 2 and then 1 once more: the group keeps them in the order of their ids and
    // takes each of them once.
    EXPECT_EQ(g.AddPlayer(players[2]), 0);
    g.AddPlayer(players[0]);
    g.AddPlayer(players[1]);
    g.AddPlayer(players[0]);
    EXPECT_EQ(Names(g), (std::vector<std::string>{"P1", "P2", "P3"}));
    EXPECT_EQ(g.GetPlayerByID(2), players[1]);
    EXPECT_EQ(g.GetPlayerByID(9), nullptr);
    // The position is an index, and 2 is the last of three members, so there is no next one.
    int pos = 2;
    EXPECT_EQ(g.GetNextPlayer(pos), nullptr);
    EXPECT_EQ(g.IsMember(players[1]), 1);
    EXPECT_EQ(g.RemPlayer(players[1]), 1);
    EXPECT_EQ(g.RemPlayer(players[1]), 0);
    EXPECT_EQ(g.IsMember(players[1]), 0);
    // The group would delete its remaining members when it ends, and TearDown would then delete
    // them a second time. Other tests here empty their groups for the same reason.
    g.RemPlayer(players[0]);
    g.RemPlayer(players[2]);
}

TEST_F(PlayerGroups, TheGroupListNewestFirst) {
    int pos;
    EXPECT_EQ(zCPlayerGroup::GetFirstGroup(pos), &zCPlayerGroup::allPlayerGroup);
    EXPECT_EQ(zCPlayerGroup::allPlayerGroup.GetName(), "all");
    LogCapture log;
    {
        // A group enters the list when it is made and leaves it when it ends. New ones go to the
        // front, so b comes before a and the static group comes last.
        tGroup a("a"), b("b");
        EXPECT_EQ(zCPlayerGroup::GetFirstGroup(pos), &b);
        EXPECT_EQ(zCPlayerGroup::GetNextGroup(pos), &a);
        EXPECT_EQ(zCPlayerGroup::GetNextGroup(pos), &zCPlayerGroup::allPlayerGroup);
        EXPECT_EQ(zCPlayerGroup::GetNextGroup(pos), nullptr);
        a.AddGroupToList();
        EXPECT_EQ(log.Count("B: (zCPlayerGroup::AddGroupToList) Group is already in list"), 1);
        b.RemoveGroupFromList();
        b.RemoveGroupFromList();
        EXPECT_EQ(log.Count("B: (zCPlayerGroup::RemoveGroupFromList) Group is not in list"), 1);
        // Back in the list, so that b ends like any other group, with its destructor finding it
        // there.
        b.AddGroupToList();
    }
    EXPECT_EQ(zCPlayerGroup::GetFirstGroup(pos), &zCPlayerGroup::allPlayerGroup);
    EXPECT_EQ(zCPlayerGroup::GetNextGroup(pos), nullptr);
}

TEST_F(PlayerGroups, AGroupOwnsItsPlayersWhoLeaveEveryGroup) {
    zCPlayerGroup& all = zCPlayerGroup::allPlayerGroup;
    auto* party = new zCPlayerGroup("party");
    for (zCPlayerInfo* p : players) {
        all.AddPlayer(p);
        party->AddPlayer(p);
    }
    // The record's end takes it out of all the groups that hold it. The pointer is cleared so that
    // TearDown passes over it.
    delete players[0];
    players[0] = nullptr;
    EXPECT_EQ(Names(all), (std::vector<std::string>{"P2", "P3"}));
    EXPECT_EQ(Names(*party), (std::vector<std::string>{"P2", "P3"}));
    delete party; // deletes P2 and P3, which leave "all"
    EXPECT_EQ(all.GetNumPlayers(), 0);
    owned = true;
}

TEST_F(PlayerGroups, ResettingTheGroupListKeepsAll) {
    zCPlayerGroup& all = zCPlayerGroup::allPlayerGroup;
    auto* party = new zCPlayerGroup("party");
    party->AddPlayer(players[0]);
    all.AddPlayer(players[1]);
    all.AddPlayer(players[2]);
    // The other groups are deleted with their players. The static group stays in the list but
    // loses its members, so all three players are gone and owned is set.
    zCPlayerGroup::ResetGroupList();
    int pos;
    EXPECT_EQ(zCPlayerGroup::GetFirstGroup(pos), &all);
    EXPECT_EQ(zCPlayerGroup::GetNextGroup(pos), nullptr);
    EXPECT_EQ(all.GetNumPlayers(), 0);
    owned = true;
}

TEST_F(PlayerGroups, TheNearestPlayer) {
    tGroup g("near");
    zCVob* vobs[3];
    // With the target at the origin the distances are 10, 5 and 5. P2 and P3 tie, and P2 wins as
    // the one with the lower id. Leaving P2 out gives P3, and once both have lost their vobs P1
    // wins at distance 10.
    const float x[3] = {10, 5, 5};
    for (int i = 0; i < 3; ++i) {
        vobs[i] = new zCVob;
        vobs[i]->SetPositionWorld(zVEC3(x[i], 0, 0));
        g.AddPlayer(players[i]);
    }
    auto* target = new zCVob;
    EXPECT_EQ(g.GetNearestPlayerToVob(target, nullptr), nullptr) << "members without vob never win";
    for (int i = 0; i < 3; ++i) players[i]->SetPlayerVob(vobs[i]);
    EXPECT_EQ(g.GetNearestPlayerToVob(target, nullptr), players[1]) << "a tie: the lower id";
    EXPECT_EQ(g.GetNearestPlayerToVob(target, players[1]), players[2]);
    players[1]->SetPlayerVob(nullptr);
    players[2]->SetPlayerVob(nullptr);
    EXPECT_EQ(g.GetNearestPlayerToVob(target, nullptr), players[0]);
    for (zCPlayerInfo* p : players) g.RemPlayer(p);
    // Gives back the test's own references. The one P1 still holds goes with its record in
    // TearDown.
    for (zCVob* v : vobs) v->Release();
    target->Release();
}

TEST_F(PlayerGroups, DebugLines) {
    zCNetSession session(zNET_ADDR_IP);
    znetSession = &session;
    tGroup g("party");
    players[1]->Init("P2", zSTRING("10.0.0.5"));
    // Id 2 is given back and, as the first in the free list, handed out again, so the player keeps
    // its number while the new host learns it.
    players[1]->CreateDistinctPlayer(); // copies the id to the new host
    g.AddPlayer(players[0]);
    g.AddPlayer(players[1]);
    LogCapture log;
    zerr.SetFilterLevel(1);
    g.ShowDebugInfo();
    const std::vector<std::string> expected = {
        // the lines inside the block are indented by the log after "B:"
        "B: PGROUP: PlayerGroup \"party\")",
        "PGROUP: 2 players",
        "PGROUP: Player: \"P1\" (no host) id=1",
        "PGROUP: Player: \"P2\" (10.0.0.5:2) id=2",
    };
    for (const std::string& line : expected) EXPECT_EQ(log.Count(line), 1) << line;
    g.RemPlayer(players[0]);
    g.RemPlayer(players[1]);
    znetSession = nullptr;
}

} // namespace

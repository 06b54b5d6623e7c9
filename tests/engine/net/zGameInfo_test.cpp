// The game record: its players are those of "all"; the packed record by its flags, read back
// through the object factory, and its refusal; the look-ups by id, vob and address.
#include "engine/base/zBuffer.h"
#include "engine/base/zObject.h"
#include "engine/net/zGameInfo.h"
#include "engine/net/zNetHost.h"
#include "engine/net/zNetSession.h"
#include "engine/net/zPlayerGroup.h"
#include "engine/net/zPlayerInfo.h"
#include "engine/world/zVob.h"
#include "tests/support/logcapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::LogCapture;

// The engine's factory makes no records; the network layer's tests need both kinds.
class RecordFactory : public zCObjectFactory {
public:
    zCGameInfo* CreateGameInfo() override { return new zCGameInfo; }
    zCPlayerInfo* CreatePlayerInfo() override { return new zCPlayerInfo; }
};

// The factory, the session and the group "all" are process-wide, so each test gets its own set and
// TearDown puts the old factory back. The group is emptied at both ends, so no player of one test
// is counted in the next.
struct GameInfoTest : ::testing::Test {
    zCObjectFactory* saved = nullptr;
    zCNetSession session{zNET_ADDR_IP};
    void SetUp() override {
        saved = zfactory;
        zfactory = new RecordFactory;
        znetSession = &session;
        zCPlayerGroup::allPlayerGroup.ResetPlayerList();
    }
    void TearDown() override {
        zCPlayerGroup::allPlayerGroup.ResetPlayerList();
        znetSession = nullptr;
        zfactory->Release();
        zfactory = saved;
    }
    // An empty host string gives a player without a net host. The group deletes its members when
    // it is reset, so a test deletes a returned player itself only after removing it from the
    // group.
    static zCPlayerInfo* Player(const char* name, const char* host = "") {
        auto* p = new zCPlayerInfo;
        p->Init(name, zSTRING(host));
        p->CreateDistinctPlayer();
        zCPlayerGroup::allPlayerGroup.AddPlayer(p);
        return p;
    }
    static std::vector<std::string> Names() {
        std::vector<std::string> out;
        int pos = 0;
        for (zCPlayerInfo* p = zCPlayerGroup::allPlayerGroup.GetFirstPlayer(pos); p;
             p = zCPlayerGroup::allPlayerGroup.GetNextPlayer(pos))
            out.push_back(p->GetName().ToStdString());
        return out;
    }
};

TEST_F(GameInfoTest, InitEmptiesAllAndThePlayersAreAllsMembers) {
    zCGameInfo game;
    zCPlayerInfo* a = Player("a");
    a->SetActive();
    Player("b");
    EXPECT_EQ(game.GetNumPlayers(), 2);
    EXPECT_EQ(game.GetPlayerByID(a->GetID()), a);
    // With an id of 3, for example, 259 is 0x103, and its low 8 bits are 3 again.
    EXPECT_EQ(game.GetPlayerByID(a->GetID() + 256), a) << "the id is taken as 8 bits";
    // Removal only ends the membership: the player is not deleted and can be added again below.
    // The second call returns 0 because it is no longer a member.
    EXPECT_EQ(game.RemPlayer(a), 1);
    EXPECT_EQ(game.RemPlayer(a), 0);
    game.AddPlayer(a);
    game.SetName("Valley");
    // From here on a points to a deleted player and must not be used.
    game.Reset();
    EXPECT_EQ(game.GetNumPlayers(), 0) << "Reset runs Init, which deletes the players";
    EXPECT_EQ(zCPlayerInfo::GetActivePlayer(), nullptr) << "the active player among them";
    EXPECT_EQ(game.GetName(), "Valley") << "the base keeps its name";
}

// Bytes of the record by flags, and what reading them back gives.
TEST_F(GameInfoTest, TheRecordFollowsItsFlags) {
    // Each case packs a record named "Vale" with the given flags. With both flags the bytes are
    // the flags, the name with its closing zero, and the player count as a word, low byte first: 1
    // + 5 + 2 = 8 before the first player. The 0xF1 case shows that the upper bits are written as
    // given but add nothing to the record.
    struct Case {
        std::uint8_t flags;
        int players;
        std::vector<std::uint8_t> head; // the first bytes
        std::uint32_t size;             // 0: not checked
        const char* name;               // read back
    } cases[] = {
        {0, 2, {0x00}, 1, ""},
        {zGAMEINFO_PLAYERS, 0, {0x02, 0x00, 0x00}, 3, ""},
        {zGAMEINFO_NAME, 2, {0x01, 'V', 'a', 'l', 'e', 0x00}, 6, "Vale"},
        {0xF1, 0, {0xF1, 'V', 'a', 'l', 'e', 0x00}, 6, "Vale"},
        {zGAMEINFO_NAME | zGAMEINFO_PLAYERS, 2, {0x03, 'V', 'a', 'l', 'e', 0x00, 0x02, 0x00}, 0, "Vale"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.flags));
        zCPlayerGroup::allPlayerGroup.ResetPlayerList();
        zCGameInfo game;
        game.SetName("Vale");
        for (int i = 0; i < c.players; ++i) Player(i ? "far" : "near", i ? "10.0.0.5" : "");
        // The order is noted before reading, which deletes these players and makes new ones.
        const std::vector<std::string> packedOrder = Names();
        zCBuffer buffer;
        game.PackToBuffer(buffer, c.flags);
        if (c.size) { EXPECT_EQ(buffer.GetSize(), c.size); }
        // The comparison below reads head.size() bytes from the buffer, so a shorter one must end
        // the test here.
        ASSERT_GE(buffer.GetSize(), c.head.size());
        EXPECT_EQ(std::vector<std::uint8_t>(buffer.GetBuffer(), buffer.GetBuffer() + c.head.size()), c.head);

        // This player is not in the packed record; it has to vanish even when the flags carry no
        // players.
        Player("stale");
        buffer.SetPosBegin();
        // The record returned belongs to the caller.
        std::unique_ptr<zCGameInfo> read{zCGameInfo::CreateFromBuffer(buffer)};
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetName(), c.name);
        const bool withPlayers = c.flags & zGAMEINFO_PLAYERS;
        EXPECT_EQ(read->GetNumPlayers(), withPlayers ? c.players : 0) << "reading empties all first";
        if (withPlayers) { EXPECT_EQ(Names(), packedOrder); }
        int pos = 0;
        for (zCPlayerInfo* p = zCPlayerGroup::allPlayerGroup.GetFirstPlayer(pos); p;
             p = zCPlayerGroup::allPlayerGroup.GetNextPlayer(pos))
            EXPECT_EQ(p->GetNetHost() != nullptr, p->GetName() == "far") << "the host comes with its player";
    }
}

TEST_F(GameInfoTest, ARecordEndingEarlyIsRefusedWithAFault) {
    zCGameInfo game;
    game.SetName("Vale");
    Player("one");
    Player("two");
    zCBuffer whole;
    game.PackToBuffer(whole, zGAMEINFO_NAME | zGAMEINFO_PLAYERS);
    // where the cut lands: in the flags, the name, the count, the second player
    struct Case {
        // The number of bytes kept: 3 ends after "Va", 6 ends just before the count, and one byte
        // less than the whole breaks only the second player, so the first has already joined
        // "all".
        std::uint32_t keep;
        int playersLeft;
    } cases[] = {{0, 0}, {3, 0}, {6, 0}, {whole.GetSize() - 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keep);
        zCBuffer cut;
        if (c.keep) cut.Write(whole.GetBuffer(), c.keep);
        cut.SetPosBegin();
        LogCapture log;
        EXPECT_EQ(zCGameInfo::CreateFromBuffer(cut), nullptr);
        EXPECT_EQ(log.Count("B: GINFO: game record"), 1);
        EXPECT_EQ(zCPlayerGroup::allPlayerGroup.GetNumPlayers(), c.playersLeft)
            << "the players before the short one stay";
    }
    // a count beyond the players that follow stops at the first missing one
    zCBuffer inflated;
    inflated.Write(whole.GetBuffer(), whole.GetSize());
    // Offset 6, behind one flag byte and five name bytes, is the low byte of the count. The count
    // goes from 2 to 255, while two players follow.
    inflated.GetBuffer()[6] = 0xFF;
    inflated.SetPosBegin();
    LogCapture log;
    EXPECT_EQ(zCGameInfo::CreateFromBuffer(inflated), nullptr);
    EXPECT_EQ(log.Count("ends inside player 3 of 255"), 1);
    EXPECT_EQ(zCPlayerGroup::allPlayerGroup.GetNumPlayers(), 2);

    // without a factory that makes game records nothing is read
    zCObjectFactory* records = zfactory;
    // The record factory is kept aside and put back at the end, since TearDown releases whatever
    // zfactory points to.
    zfactory = new zCObjectFactory;
    // The cuts were made from copies, so whole is still a good record and only the factory can be
    // the reason for the null.
    whole.SetPosBegin();
    EXPECT_EQ(zCGameInfo::CreateFromBuffer(whole), nullptr);
    zfactory->Release();
    zfactory = records;
}

TEST_F(GameInfoTest, PlayersAreFoundByVobAndByAddress) {
    zCGameInfo game;
    zCPlayerInfo* bare = Player("bare");
    zCPlayerInfo* far = Player("far", "10.0.0.5");
    auto* vob = new zCVob;
    far->SetPlayerVob(vob);
    EXPECT_EQ(game.GetPlayerByVobID(vob->GetVobRefID()), far);
    EXPECT_EQ(game.GetPlayerByVobID(vob->GetVobRefID() + 1), nullptr);
    EXPECT_EQ(game.GetPlayerByVobID(0), nullptr) << "members without vob never match";
    bare->SetPlayerVob(nullptr);

    ASSERT_NE(far->GetNetHost(), nullptr);
    EXPECT_EQ(game.GetPlayerByNetAddress(far->GetNetHost()->GetDgramAddr()), far);
    zTNetAddress elsewhere = far->GetNetHost()->GetDgramAddr();
    // XOR with a value other than zero changes the byte whatever it held, so this address surely
    // differs from the player's.
    elsewhere.data[2] ^= 0x7F;
    EXPECT_EQ(game.GetPlayerByNetAddress(elsewhere), nullptr);
    // The player and its host outlive the removal, so the address can still be asked of it while
    // only the member without a host is left to search.
    game.RemPlayer(far);
    EXPECT_EQ(game.GetPlayerByNetAddress(far->GetNetHost()->GetDgramAddr()), nullptr)
        << "the member without host never matches";
    // No longer a member of "all", this player would not be deleted by the reset in TearDown.
    delete far;
    vob->Release();
}

} // namespace

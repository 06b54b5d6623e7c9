// The network core on loopback: construction and resets, two cores of one process sharing their
// sockets, datagram stamps, datagrams to players and groups with their counts and failures,
// malformed datagrams, the queues and their lock, the send steps, stream messages in pieces,
// files with their checksum and name, and the stream's bad input. Every address is 127.0.0.1,
// every port free, every wait bounded.
#include "engine/net/zNet.h"

#include "engine/base/zChecksum.h"
#include "engine/base/zDisk.h"
#include "engine/base/zoption.h"
#include "engine/net/zNetMessage.h"
#include "engine/net/zPlayerGroup.h"
#include "tests/engine/net/netcore_fixture.h"
#include "tests/support/logcapture.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace nettest;
using testsupport::LogCapture;

// Every message these tests build, as an object or as raw header bytes, carries this one id, so a
// test can check GetID without caring which helper made the message.
constexpr std::uint32_t kID = 0x00050002;

// Fills n bytes from position and seed, each cut to eight bits. The i / 251 term breaks the period
// of 256 that i * 31 has alone: with seed 1, byte 0 is 1 and byte 256 is 2, so a piece that is
// lost, doubled or swapped at a round offset shows up in the comparison.
std::string Pattern(std::size_t n, int seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 31 + i / 251 + seed);
    return s;
}

// Writes the low byte first whatever the host's own byte order is: 0x00050002 becomes 02 00 05 00.
// The caller provides four writable bytes.
void PutU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Builds the header bytes without a message behind them, so the announced dataSize may differ from
// what follows it. Header(400) + Pattern(20, 2) is a message that claims 400 bytes and brings 20.
std::string Header(std::uint32_t dataSize, std::uint8_t flags = zNET_MSGFLAG_LOG) {
    zTNetMessageHeader h;
    h.id = kID;
    h.dataSize = dataSize;
    h.flags = flags;
    std::uint8_t b[zNET_MSG_HEADER_SIZE];
    h.ToBytes(b);
    // The length is passed because the header holds zero bytes, the two in kID among them, at
    // which a plain C string would end.
    return std::string(reinterpret_cast<char*>(b), sizeof b);
}

// Lays out the block that follows the header of a file message: the file's size in the first four
// bytes, the name from byte 4 on, zeros after it. The size is not compared with any data, so a
// test can announce 50 bytes and send 20. A name longer than its field is cut, and one that fills
// the field has no zero after it.
std::string FileBlock(std::uint32_t size, const std::string& name) {
    std::string b(zNET_FILE_BLOCK_SIZE, '\0');
    PutU32(reinterpret_cast<std::uint8_t*>(b.data()), size);
    std::memcpy(b.data() + 4, name.data(), std::min<std::size_t>(name.size(), zNET_FILE_NAME_SIZE));
    return b;
}

// Four bytes in the same order as PutU32, used for the checksum that follows a file's data on the
// stream.
std::string U32(std::uint32_t v) {
    std::string b(4, '\0');
    PutU32(reinterpret_cast<std::uint8_t*>(b.data()), v);
    return b;
}

// The socket layer for the test; no core.
struct NetLayerOnly : ::testing::Test {
    void SetUp() override {
        const zTNetAddress any = Loopback();
        ASSERT_EQ(netStartUp(&any), 1);
    }
    // Runs after the test body has returned, so the cores declared in a body are destroyed while
    // the socket layer is still up.
    void TearDown() override { netExit(); }
    // A member, so it captures from before SetUp until the fixture ends. Tests that need a count
    // starting at zero open a second capture of their own.
    LogCapture log;
};

TEST_F(NetLayerOnly, ACoreStartsOffOnItsSessionAndLeavesNothingOpen) {
    // On the heap so that the test can end the core midway and then look at the static state it
    // leaves behind.
    auto* core = new OpenCore(LoopbackSession());
    EXPECT_FALSE(core->IsNetworkEnabled());
    EXPECT_EQ(znetSession, core->GetSession());
    ASSERT_NE(zCNet::GetDgramHandle(), nullptr);
    EXPECT_NE(core->GetSession()->GetDgramAddr().GetPort(), 0) << "the chosen port is kept";
    EXPECT_EQ(core->GetSendCount(), 0);
    EXPECT_EQ(core->GetRecvCount(), 0);
    EXPECT_EQ(log.Count("Session could not be initialized"), 0);
    ASSERT_NE(core->GetLocalAddress(), nullptr);
    EXPECT_EQ(core->GetLocalAddress()->GetIP() >> 24, 127u);
    delete core;
    EXPECT_EQ(znetSession, nullptr);
    EXPECT_EQ(zCNet::GetDgramHandle(), nullptr);
}

TEST_F(NetLayerOnly, TwoCoresInOneProcessShareTheirSocketsAndQueues) {
    OpenCore sender(LoopbackSession());
    sender.EnableNetwork(true);
    OpenCore receiver(LoopbackSession());
    receiver.EnableNetwork(true);
    // the second core's reset took the shared datagram socket over
    EXPECT_EQ(receiver.DgramAddr().GetPort(), receiver.GetSession()->GetDgramAddr().GetPort());
    // The first address is for datagrams and the second for streams. No stream is opened here, so
    // the datagram address fills both places.
    HostedPlayer peer("peer", new AddressedHost(receiver.DgramAddr(), receiver.DgramAddr()));
    peer.CreateDistinctPlayer();
    auto* m = new zCNetMessage(kID, 8);
    m->Add(zSTRING("hi"));
    m->SetTarget(&peer);
    EXPECT_EQ(sender.MsgPut(m), zNET_RESULT_OK);
    // Delivery takes a moment even on loopback, so Handle is called again and again until the
    // message is in the queue; a single call could come too early.
    ASSERT_TRUE(PumpUntil([&] {
        receiver.Handle();
        return receiver.GetRecvCount() == 1;
    }));
    zCNetMessage* got = nullptr;
    receiver.MsgGet(got, 0);
    ASSERT_NE(got, nullptr);
    // MsgGet takes the message out of the queue and hands it to the caller, who has to delete it.
    std::unique_ptr<zCNetMessage> own(got);
    zSTRING text;
    got->Get(text);
    EXPECT_EQ(text.ToStdString(), "hi");
}

TEST_F(NetLayerOnly, AQueuedMessageGoesWithTheCore) {
    {
        OpenCore core(LoopbackSession());
        core.QueueForSending(new zCNetMessage(kID, 8));
        // The queues are static and would outlive the core. One message waits for sending and one
        // in a receive queue other than 0, so the core's end has to empty both kinds. The test
        // deletes neither itself.
        zCNet::GetRecvQueue(2).Push(new zCNetMessage(kID, 8));
    }
    EXPECT_EQ(zCNet::GetSendQueue(0).GetNum(), 0);
    EXPECT_EQ(zCNet::GetRecvQueue(2).GetNum(), 0);
}

TEST_F(NetLayerOnly, UnsupportedTypesAndAMissingSessionAreFaults) {
    for (std::uint16_t type : {std::uint16_t(zNET_ADDR_IPX), std::uint16_t(7)}) {
        // A fresh capture for each type, so that the expected count is 1 in both passes.
        LogCapture here;
        zCNet core(type);
        EXPECT_EQ(here.Count("B: (zCNet::construct) Session could not be initialized"), 1) << type;
        EXPECT_EQ(zCNet::GetDgramHandle(), nullptr) << type;
    }
    LogCapture here;
    zCNet core(static_cast<zCNetSession*>(nullptr));
    EXPECT_EQ(here.Count("B: (zCNet::construct) Session could not be initialized"), 1);
    EXPECT_EQ(here.Count("B: (zCNet::NetReset) \"session\" is not defined."), 1);
    // The return value is 0 here just as it is when a listener does open, so the handle is what
    // tells the two apart.
    EXPECT_EQ(core.StreamListen([](zNET_HANDLE) { return 0; }), 0);
    EXPECT_EQ(zCNet::GetStreamListenHandle(), nullptr) << "no session, no listener";
}

TEST_F(NetLayerOnly, StampsRunPerDestinationAndResetsClearThem) {
    OpenCore core(LoopbackSession());
    zCNetMessage m(kID, 8);
    // Stamps the same message again and again. The counter belongs to the destination id and not
    // to the message, so one object is enough to follow several destinations.
    auto stamp = [&](int id) {
        core.ApplyTimestamp(&m, id);
        return int(m.GetTimestamp());
    };
    for (int id : {3, 255}) {
        // Stamps run from 0 to 100, which is 101 values; the next one starts over at 0. Ids 3 and
        // 255 go through the same run without disturbing each other.
        for (int i = 0; i < 101; ++i) ASSERT_EQ(stamp(id), i) << id;
        EXPECT_EQ(stamp(id), 0) << "the 102nd message of " << id;
        EXPECT_EQ(stamp(id), 1) << id;
    }
    // Id 0 is the player without an id: its messages get stamp 0 each time and nothing is counted
    // up.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(stamp(0), 0);
    struct Case {
        int reset;
        int nextOf3;
    };
    // player 3 stands at 2 before each case
    const Case cases[] = {{3, 0}, {255, 2}, {-1, 2}, {256, 2}, {4, 2}};
    for (const Case& c : cases) {
        // Makes the cases independent of each other: after this reset the two calls take stamps 0
        // and 1, so an untouched counter gives 2 next.
        core.NetReset(3);
        stamp(3);
        stamp(3);
        EXPECT_EQ(core.NetReset(c.reset), 0);
        EXPECT_EQ(stamp(3), c.nextOf3) << "reset " << c.reset;
    }
    // The table has reset 255 already, so these two calls take 0 and 1. GetSendStamp then reports
    // 2, the stamp the next message would get and not the last one used.
    stamp(255);
    stamp(255);
    EXPECT_EQ(zCNet::GetSendStamp(255), 2);
    core.NetReset(255);
    EXPECT_EQ(zCNet::GetSendStamp(255), 0) << "every 8-bit id has its stamp";
    // Without an argument the reset covers player 3 as well, which stood at 3 after the last case.
    core.NetReset();
    EXPECT_EQ(stamp(3), 0);
    EXPECT_EQ(core.CheckTimestamp(&m, 3), 0);
}

// A core on loopback, enabled as znet, with a data directory.
struct NetCore : ::testing::Test {
    void SetUp() override {
        const zTNetAddress any = Loopback();
        ASSERT_EQ(netStartUp(&any), 1);
        zerr.SetFilterLevel(10);
        tree.root = testsupport::ScratchDir("netcore");
        zFILE::SetRootDirectory(zSTRING(tree.root.c_str()));
        // The data directory comes from an options object of the fixture's own. The global pointer
        // is saved first and put back in TearDown, since it must not point at this object once the
        // fixture is gone.
        options.SetDirString(DIR_DATA, "\\DATA\\");
        savedOptions = zoptions;
        zoptions = &options;
        core = new OpenCore(LoopbackSession());
        core->EnableNetwork(true);
        core->SetStreamTimeout(2000);
        znet = core;
    }
    void TearDown() override {
        zCNetMessage* m = nullptr;
        // MsgGet sets m to null when a queue is empty, and the comma makes the loop test m and not
        // the returned result. The messages belong to whoever takes them out, so they are deleted
        // here while the core still exists.
        for (std::uint8_t q = 0; q < zNET_QUEUES; ++q)
            while (core->MsgGet(m, q), m) delete m;
        // The players go before the core, and the core before the socket layer, so nothing is torn
        // down while something that uses it is still alive.
        players.clear();
        delete core;
        znet = nullptr;
        for (zNET_HANDLE h : opened) netClose(h);
        netExit();
        zoptions = savedOptions;
        // The next test has another root directory, for which cached directory entries would be
        // wrong.
        zFILE::FlushDirectoryCache();
    }
    // A player reached at this core's own datagram socket.
    HostedPlayer* Peer(const char* name) {
        // The fixture owns the player. The vector holds pointers, so the one returned stays valid
        // when later calls make the vector grow.
        players.push_back(std::make_unique<HostedPlayer>(name, new AddressedHost(core->DgramAddr(), core->DgramAddr())));
        players.back()->CreateDistinctPlayer();
        return players.back().get();
    }
    // The message belongs to the caller until it is sent, queued or put; an enabled core then
    // takes it over.
    zCNetMessage* Text(const std::string& text) {
        auto* m = new zCNetMessage(kID, 64);
        m->Add(zSTRING(text.c_str()));
        return m;
    }
    // Queues what arrives until n are waiting.
    bool Collect(int n) {
        // Each pass lets the core read its sockets. The test is for at least n, so a surplus
        // message ends the wait too and is left for the caller's own count to find.
        return PumpUntil([&] {
            core->Handle();
            return core->GetRecvCount() >= n;
        });
    }
    // A stream from writer (a player whose host connects to this core's listener) to reader
    // (a player on the accepted end).
    void ConnectStream(HostedPlayer*& writer, HostedPlayer*& reader) {
        // Cleared so that the wait below ends on this call's connection and not on one accepted
        // earlier in the same test.
        s_accepted = nullptr;
        // one listener per test: its port stays in use by the connections it accepted
        if (!zCNet::GetStreamListenHandle()) { ASSERT_EQ(core->StreamListen(&Accept), 0); }
        ASSERT_NE(zCNet::GetStreamListenHandle(), nullptr);
        writer = Peer("writer");
        // Peer gives its host the datagram address for both uses. StreamConnect needs the
        // listener's address, so the host is replaced before connecting.
        writer->SetHost(new AddressedHost(core->DgramAddr(), core->StreamAddr()));
        ASSERT_EQ(core->StreamConnect(*writer->GetNetHost()), zNET_RESULT_OK);
        opened.push_back(writer->GetNetHost()->GetStreamHandle());
        // The connection is accepted when netAcceptPendingConnections runs, which hands the new
        // handle to Accept. Until then only the connecting end exists.
        ASSERT_TRUE(PumpUntil([] {
            netAcceptPendingConnections();
            return s_accepted != nullptr;
        }));
        opened.push_back(s_accepted);
        reader = Peer("reader");
        auto* host = new AddressedHost(core->DgramAddr(), core->StreamAddr());
        // With the accepted handle in its host, reading from this player yields what was written
        // to the writer player.
        host->SetStreamHandle(s_accepted);
        reader->SetHost(host);
    }
    // Writes straight to the socket, past the core's own send steps and their checks, so that
    // malformed messages can reach the reader.
    void Raw(HostedPlayer* writer, const std::string& bytes) {
        ASSERT_EQ(netWrite(writer->GetNetHost()->GetStreamHandle(), bytes.data(), static_cast<int>(bytes.size()), 1), 1);
    }
    static int Accept(zNET_HANDLE h) {
        s_accepted = h;
        return 0;
    }
    // Static because Accept is static and has no fixture object to store the handle in.
    static inline zNET_HANDLE s_accepted = nullptr;

    LogCapture log;
    testsupport::ScratchTree tree;
    zCOption options;
    zCOption* savedOptions = nullptr;
    OpenCore* core = nullptr;
    std::vector<std::unique_ptr<HostedPlayer>> players;
    std::vector<zNET_HANDLE> opened;
};

TEST_F(NetCore, DatagramsArriveInOrderWithStampsAndCounts) {
    HostedPlayer* peer = Peer("peer");
    core->GetStatistics().Start();
    const char* texts[] = {"one", "two", "three"};
    double sentBytes = 0;
    for (const char* t : texts) {
        zCNetMessage* m = Text(t);
        m->SetTarget(peer);
        // The size is taken before Send, which gives the message away; it must not be touched
        // afterwards.
        sentBytes += m->GetSize();
        m->Send();
    }
    ASSERT_TRUE(Collect(3));
    EXPECT_EQ(core->Handle(), zNET_RESULT_NOTHING);
    EXPECT_EQ(log.Count("(zCNetHandle)"), 0);
    EXPECT_EQ(zCNet::IsQueuesLocked(), 0);
    EXPECT_EQ(core->GetLastResult(), 0);
    for (int i = 0; i < 3; ++i) {
        zCNetMessage* m = nullptr;
        EXPECT_EQ(core->MsgGet(m, 0), 0);
        ASSERT_NE(m, nullptr);
        std::unique_ptr<zCNetMessage> own(m);
        zSTRING text;
        m->Get(text);
        EXPECT_EQ(text.ToStdString(), texts[i]);
        // The peer's counter starts at 0 with the new core, so the three messages carry 0, 1 and
        // 2.
        EXPECT_EQ(m->GetTimestamp(), i);
        EXPECT_EQ(m->GetID(), kID);
        EXPECT_FALSE(m->IsStream());
    }
    // Starts out as a pointer that is not null, to show that MsgGet writes null for an empty queue
    // and does not just leave the variable alone.
    zCNetMessage* none = reinterpret_cast<zCNetMessage*>(1);
    core->MsgGet(none, 0);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(core->GetRecvCount(), 0);
    const zCNetStatistics& s = core->GetStatistics();
    EXPECT_EQ(s.packetsSent, 3);
    EXPECT_EQ(s.bytesSent, sentBytes);
    EXPECT_EQ(s.packetsRecv, 3);
    EXPECT_EQ(s.bytesRecv, sentBytes);
}

TEST_F(NetCore, DatagramsSkipTheActivePlayer) {
    const zTNetAddress any = Loopback();
    // A socket the test reads by itself. The active player's address points here, so a datagram
    // sent to that player would be caught and not mixed with the ones the core receives.
    zNET_HANDLE trap = netListenPacket(&any);
    ASSERT_NE(trap, nullptr);
    opened.push_back(trap);
    {
        // The group deletes its members when it ends, so the players added below are not freed by
        // the test.
        zCPlayerGroup group("party");
        auto* self = new HostedPlayer("self", new AddressedHost(*netGetLocalAddr(trap), *netGetLocalAddr(trap)));
        self->CreateDistinctPlayer();
        self->SetActive();
        group.AddPlayer(self);
        for (const char* name : {"a", "b"}) {
            auto* p = new HostedPlayer(name, new AddressedHost(core->DgramAddr(), core->DgramAddr()));
            p->CreateDistinctPlayer();
            group.AddPlayer(p);
        }
        zCNetMessage* m = Text("all");
        m->SetTarget(&group);
        EXPECT_EQ(m->IsMultiMessage(), 1);
        EXPECT_EQ(m->GetSenderID(), self->GetID());
        m->Send();
        zCNetMessage* toSelf = Text("self");
        toSelf->SetTarget(self);
        // The active player is skipped without an error: the result is OK and the message is used
        // up although nothing goes out.
        EXPECT_EQ(core->MsgPut(toSelf), zNET_RESULT_OK);
        ASSERT_TRUE(Collect(2));
        // a datagram sent after the group's to the same socket arrives after anything the group
        // sent there: it must be the first
        HostedPlayer marker("marker", new AddressedHost(*netGetLocalAddr(trap), *netGetLocalAddr(trap)));
        marker.CreateDistinctPlayer();
        zCNetMessage* after = Text("marker");
        after->SetTarget(&marker);
        EXPECT_EQ(core->MsgPut(after), zNET_RESULT_OK);
        zTNetPacket* first = nullptr;
        // netRecv gives null while nothing has arrived. The first packet it does give is kept,
        // because its content is what decides the test.
        ASSERT_TRUE(PumpUntil([&] { return (first = netRecv(trap)) != nullptr; }));
        EXPECT_NE(std::string(reinterpret_cast<const char*>(first->data), std::size_t(first->length))
                      .find("marker"),
                  std::string::npos)
            << "the active player gets no datagram of its own";
        EXPECT_EQ(netRecv(trap), nullptr);
        zCPlayerGroup empty("empty");
        // Lives on the stack: DGramWriteToGroup leaves the message to its caller, unlike MsgPut on
        // an enabled core.
        zCNetMessage lone(kID, 8);
        EXPECT_EQ(core->DGramWriteToGroup(&lone, &empty), 0);
    }
    // One more pass picks up anything that came late; a third message in the queue would mean that
    // the group's send reached too many.
    core->Handle();
    EXPECT_EQ(core->GetRecvCount(), 2);
}

TEST_F(NetCore, ADisabledCoreLeavesTheMessageAndFailedSendsAreReported) {
    core->EnableNetwork(false);
    zCNetMessage* kept = Text("kept");
    kept->SetTarget(Peer("peer"));
    // A disabled core returns 0 and does not take the message over, which is why the test deletes
    // it. The data size is 5, one byte more than the four letters of the text.
    EXPECT_EQ(core->MsgPut(kept), 0);
    EXPECT_EQ(kept->GetDataSize(), 5u) << "still the caller's";
    delete kept;
    core->EnableNetwork(true);
    EXPECT_EQ(core->MsgPut(nullptr), 0);
    EXPECT_EQ(log.Count("B: (zCNet::MsgPut) There is no message to \"put\""), 1);

    // a player without a host, and a datagram beyond the socket layer's limit
    auto* lost = new zCNetMessage(kID, 8);
    // A failed send uses the message up as well: neither this message nor the big one below is
    // deleted by the test.
    players.push_back(std::make_unique<HostedPlayer>("hostless"));
    lost->SetTarget(players.back().get());
    EXPECT_EQ(core->MsgPut(lost), zNET_RESULT_SEND_FAILED);
    EXPECT_EQ(log.Count("B: (zCNet::DGramWriteToPlayer) Could not send message: "), 1);

    HostedPlayer* peer = Peer("peer");
    auto* big = new zCNetMessage(kID, 600);
    const std::string bytes = Pattern(600, 1);
    big->Add(bytes.data(), 600);
    big->SetTarget(peer);
    EXPECT_EQ(core->MsgPut(big), zNET_RESULT_SEND_FAILED);
    EXPECT_EQ(log.Count("B: (zCNet::DGramWriteToPlayer) Could not send message: "), 2);
    // The port is chosen at run time, so the expected line is put together from the core's own
    // address.
    const std::string where = "B: (zCNet::DGramWriteToPlayer) ... 127.0.0.1:" +
                              std::to_string(core->DgramAddr().GetPort()) + "(1)";
    EXPECT_EQ(log.Count(where), 1) << where;
    EXPECT_EQ(core->GetLastResult(), zNET_RESULT_SEND_FAILED);
}

TEST_F(NetCore, MalformedDatagramsAreDroppedAndTheNextOneTaken) {
    HostedPlayer* peer = Peer("peer");
    const zTNetAddress to = core->DgramAddr();
    // Five bytes are fewer than a header needs. The second datagram has a whole header but
    // announces 400 bytes and holds 20.
    const std::string cut = "12345";
    const std::string overstated = Header(400) + Pattern(20, 2);
    ASSERT_EQ(netSend(&to, cut.data(), static_cast<int>(cut.size()), nullptr), 1);
    ASSERT_EQ(netSend(&to, overstated.data(), static_cast<int>(overstated.size()), nullptr), 1);
    zCNetMessage* good = Text("good");
    good->SetTarget(peer);
    good->Send();
    // The good message was sent last to the same socket, so its arrival shows that neither bad
    // datagram stopped the reading.
    ASSERT_TRUE(Collect(1));
    EXPECT_EQ(log.Count("B: (zCNet::DGramRead) A datagram shorter than a message header was dropped"), 1);
    EXPECT_EQ(log.Count("B: (zCNet::DGramRead) A datagram announcing more data than it holds was dropped"), 1);
    EXPECT_EQ(log.Count("(zCNetHandle)"), 0);
    EXPECT_EQ(core->GetRecvCount(), 1);
}

TEST_F(NetCore, LockedQueuesAreWaitedForWithinTheTimeOut) {
    HostedPlayer* peer = Peer("peer");
    zCNetMessage* m = Text("x");
    m->SetTarget(peer);
    m->Send();
    ASSERT_TRUE(Collect(1));
    // Shortened because the next MsgGet waits for the full time-out: the test holds the lock and
    // nobody else releases it.
    core->SetStreamTimeout(50);
    core->LockQueues(1);
    zCNetMessage* got = nullptr;
    EXPECT_EQ(core->MsgGet(got, 0), 0);
    EXPECT_EQ(log.Count("B: (zCNet) The queues stayed locked"), 1);
    // Whether a message was handed out in spite of the lock is left open; deleting a null pointer
    // does nothing.
    delete got;
    // Unlocked before the test ends, or TearDown would run into the time-out while it empties the
    // queues.
    core->LockQueues(0);
}

TEST_F(NetCore, TheSendStepsEmptySendQueueZero) {
    EXPECT_EQ(core->MsgSendFromQueue(), zNET_RESULT_NOTHING);
    EXPECT_EQ(core->HandleSending(), zNET_RESULT_NOTHING);
    HostedPlayer* peer = Peer("peer");
    for (const char* t : {"a", "b", "c"}) {
        zCNetMessage* m = Text(t);
        m->SetTarget(peer);
        core->QueueForSending(m);
    }
    // One call sends one message, so two of the three remain. HandleSending then repeats the step
    // until the queue is empty, and reports that as NOTHING.
    EXPECT_EQ(core->MsgSendFromQueue(), zNET_RESULT_OK);
    EXPECT_EQ(core->GetSendCount(), 2);
    EXPECT_EQ(core->HandleSending(), zNET_RESULT_NOTHING);
    EXPECT_EQ(core->GetSendCount(), 0);
    EXPECT_EQ(log.Count("(zCNetHandle)"), 0);
    ASSERT_TRUE(Collect(3));
}

TEST_F(NetCore, StreamMessagesArriveWholeWhateverTheirSize) {
    HostedPlayer* writer = nullptr;
    HostedPlayer* reader = nullptr;
    ConnectStream(writer, reader);
    // An empty payload, a single byte and two sizes large enough to be carried in several pieces.
    // The size serves as the pattern's seed too, so bytes left over from the previous message
    // would not match.
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(20480), std::size_t(50000)}) {
        auto* m = new zCNetMessage(kID, static_cast<std::uint32_t>(size));
        const std::string bytes = Pattern(size, static_cast<int>(size));
        m->Add(bytes.data(), static_cast<std::uint32_t>(size));
        m->SetStream(1);
        m->SetTarget(writer);
        m->Send();
        zCNetMessage* got = nullptr;
        ASSERT_EQ(core->WaitForStreamMessage(reader, got), 1) << size;
        std::unique_ptr<zCNetMessage> own(got);
        EXPECT_TRUE(got->IsStream());
        ASSERT_EQ(got->GetDataSize(), size);
        EXPECT_EQ(got->GetCursorPtr(), got->GetDataPtr()) << "read from the first payload byte";
        EXPECT_EQ(std::string(reinterpret_cast<char*>(got->GetDataPtr()), size), bytes) << size;
    }
    // The wait is logged once for each message, not once for each piece that arrives.
    EXPECT_EQ(log.Count("B: zNET: Wait for Stream-Message"), 4);
}

TEST_F(NetCore, StreamFailuresEndWithoutAMessage) {
    // nothing listens at the port of a socket just closed
    const zTNetAddress any = Loopback();
    // Opening a listener and closing it again gives a port that was free a moment ago and has
    // nobody listening on it.
    zNET_HANDLE gone = netListenStream(&any, &Accept);
    const zTNetAddress at = *netGetLocalAddr(gone);
    netClose(gone);
    AddressedHost host(at, at);
    EXPECT_EQ(core->StreamConnect(host), zNET_RESULT_NO_STREAM);
    EXPECT_EQ(host.GetStreamHandle(), nullptr);

    players.push_back(std::make_unique<HostedPlayer>("hostless"));
    zCNetMessage* m = reinterpret_cast<zCNetMessage*>(1);
    EXPECT_EQ(core->MsgGetFromStream(players.back().get(), m), 0);
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(log.Count("B: (zCNet::MsgGetFromStream) Player has not network-host-data"), 1);

    HostedPlayer* writer = nullptr;
    HostedPlayer* reader = nullptr;
    ConnectStream(writer, reader);
    // Nothing is written to this stream, so the wait below lasts for the whole time-out.
    core->SetStreamTimeout(200);
    EXPECT_EQ(core->WaitForStreamMessage(reader, m), 0) << "nothing came within the time-out";
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(core->MsgGetFromStream(reader, m), 0) << "nothing waiting is no message";
    EXPECT_EQ(core->StreamDisconnect(*writer->GetNetHost()), 0);
    EXPECT_EQ(writer->GetNetHost()->GetStreamHandle(), nullptr);
    std::erase(opened, nullptr);
}

TEST_F(NetCore, BadStreamInputIsDroppedWithAFault) {
    struct Case {
        const char* what;
        std::string bytes;
        bool close;
        const char* fault;
    };
    // Where close is true the input simply runs short, and the reader can tell that only when the
    // stream ends. The others are refused for what the header or the block says, while the stream
    // is still open: 0x7FFFFFF0 bytes of payload are turned down without waiting for them, and
    // "\DIR\" leaves no name after its last separator.
    const Case cases[] = {
        {"a cut header", Header(4).substr(0, 5), true, "B: (zCNet::StreamRead) A stream header was cut short"},
        {"an oversized payload", Header(0x7FFFFFF0u), false, "B: (zCNet::StreamRead) A stream message announcing"},
        {"a cut payload", Header(100) + Pattern(10, 3), true, "B: (zCNet::StreamRead) The stream ended inside a message"},
        {"a cut file block", Header(0, zNET_MSGFLAG_FILE) + FileBlock(4, "X").substr(0, 100), true,
         "B: (zCNet::StreamReadFile) The file block was cut short"},
        {"a file too big", Header(0, zNET_MSGFLAG_FILE) + FileBlock(0xFFFFFFF0u, "X"), false,
         "B: (zCNet::StreamReadFile) The file is too big"},
        {"a nameless file", Header(0, zNET_MSGFLAG_FILE) + FileBlock(0, "\\DIR\\") + U32(0), false,
         "B: (zCNet::StreamReadFile) The file block names no file"},
        {"a cut file", Header(0, zNET_MSGFLAG_FILE) + FileBlock(50, "X") + Pattern(20, 4), true,
         "B: (zCNet::StreamReadFile) The stream ended inside the file"},
    };
    core->SetStreamTimeout(300);
    for (const Case& c : cases) {
        HostedPlayer* writer = nullptr;
        HostedPlayer* reader = nullptr;
        ConnectStream(writer, reader);
        LogCapture here;
        Raw(writer, c.bytes);
        if (c.close) {
            netClose(writer->GetNetHost()->GetStreamHandle());
            // Taken out of the list so that TearDown does not close the handle a second time. It
            // is looked up through the host, so the host may forget it only afterwards.
            std::erase(opened, writer->GetNetHost()->GetStreamHandle());
            writer->GetNetHost()->SetStreamHandle(nullptr);
        }
        zCNetMessage* m = nullptr;
        // Gives the bytes, and the close where there is one, a bounded time to arrive before the
        // single read below.
        PumpUntil([&] { return here.Count(c.fault) > 0; }, 200);
        core->MsgGetFromStream(reader, m);
        EXPECT_EQ(m, nullptr) << c.what;
        EXPECT_EQ(here.Count(c.fault), 1) << c.what;
        delete m;
    }
    // None of the refused files may leave a partly written temporary file behind.
    EXPECT_FALSE(std::filesystem::exists(tree.Host("DATA/temp.dat")));
}

TEST_F(NetCore, FilesArriveInTempDatWithTheirName) {
    HostedPlayer* writer = nullptr;
    HostedPlayer* reader = nullptr;
    ConnectStream(writer, reader);
    for (std::size_t size : {std::size_t(0), std::size_t(20480), std::size_t(50000)}) {
        const std::string bytes = Pattern(size, 7 + static_cast<int>(size));
        tree.Write("OUT/SENT.BIN", bytes);
        // The file was written behind the engine's back, so cached directory entries could hide it
        // from zFILE_FILE.
        zFILE::FlushDirectoryCache();
        auto* m = Text("file");
        m->SetFileMessage(new zFILE_FILE("\\OUT\\SENT.BIN"), nullptr);
        m->SetTarget(writer);
        m->Send();
        zCNetMessage* got = nullptr;
        ASSERT_EQ(core->WaitForStreamMessage(reader, got), 1) << size;
        std::unique_ptr<zCNetMessage> own(got);
        zSTRING text;
        got->Get(text);
        EXPECT_EQ(text.ToStdString(), "file");
        zFILE* dest = nullptr;
        // Two files come back: the returned one holds the received data, and dest names the place
        // where it belongs. The receiver does not copy one to the other, so SENT.BIN never appears
        // in the data directory.
        zFILE* file = got->GetFile(dest);
        ASSERT_NE(file, nullptr);
        ASSERT_NE(dest, nullptr);
        EXPECT_EQ(file->GetFullPath().ToStdString(), "\\DATA\\TEMP.DAT");
        EXPECT_EQ(dest->GetFullPath().ToStdString(), "\\DATA\\SENT.BIN") << "only the name the sender gave";
        EXPECT_EQ(tree.Read("DATA/temp.dat"), bytes) << size;
    }
    EXPECT_EQ(log.Count("B: zNET: Sending file ..."), 3);
    EXPECT_EQ(log.Count("B: zNET: StreamWriteFile: Sent 50000 bytes"), 1);
    EXPECT_EQ(log.Count("B: zNET: Read file-header: \\OUT\\SENT.BIN ( 20480 byte)"), 1);
    EXPECT_EQ(log.Count("B: zNET: StreamReadFile finished"), 3);
    EXPECT_FALSE(std::filesystem::exists(tree.Host("DATA/SENT.BIN")));
}

TEST_F(NetCore, AFileFailingItsChecksumIsRejectedAndNamesStayInTheDataDirectory) {
    // Known content, so that a rejected transfer which still wrote to the file would be noticed.
    tree.Write("DATA/temp.dat", "old");
    const std::string data = "evil";
    const std::uint32_t crc = zCChecksum::GetBufferCRC32(data.data(), data.size());
    struct Case {
        std::string name;
        std::uint32_t sum;
        bool accepted;
        const char* dest;
    };
    // The rejected case has to run first, as the accepted ones replace the old content. Its sum
    // differs from the right one in a single bit. The names show that both kinds of slash end a
    // directory part: "C:/etc/passwd" leaves PASSWD, placed in the data directory.
    const Case cases[] = {
        {"..\\..\\EVIL.TXT", crc ^ 1u, false, nullptr},
        {"..\\..\\EVIL.TXT", crc, true, "\\DATA\\EVIL.TXT"},
        {"C:/etc/passwd", crc, true, "\\DATA\\PASSWD"},
    };
    for (const Case& c : cases) {
        HostedPlayer* writer = nullptr;
        HostedPlayer* reader = nullptr;
        ConnectStream(writer, reader);
        Raw(writer, Header(0, zNET_MSGFLAG_FILE) + FileBlock(4, c.name) + data + U32(c.sum));
        zCNetMessage* got = nullptr;
        // Waits until the whole transfer is buffered at the reader: 11 bytes of header, 264 of
        // file block, then 4 of data and 4 of checksum.
        PumpUntil([&] { return netGetBufferInfo(s_accepted)->bytes >= 11 + 264 + 8; });
        core->MsgGetFromStream(reader, got);
        std::unique_ptr<zCNetMessage> own(got);
        EXPECT_EQ(got != nullptr, c.accepted) << c.name;
        if (c.accepted) {
            zFILE* dest = nullptr;
            got->GetFile(dest);
            ASSERT_NE(dest, nullptr);
            EXPECT_EQ(dest->GetFullPath().ToStdString(), c.dest);
            EXPECT_EQ(tree.Read("DATA/temp.dat"), data);
        } else {
            EXPECT_EQ(log.Count("does not match: rejected"), 1);
            EXPECT_EQ(tree.Read("DATA/temp.dat"), "old") << "the file there stays";
        }
    }
    EXPECT_FALSE(std::filesystem::exists(tree.Host("EVIL.TXT")));
    EXPECT_FALSE(std::filesystem::exists(tree.Host("DATA/EVIL.TXT")));
}

TEST_F(NetCore, WhatTheReceiverWouldRefuseIsNotSent) {
    HostedPlayer* writer = nullptr;
    HostedPlayer* reader = nullptr;
    ConnectStream(writer, reader);
    // The two directory names make 261 characters with their slash. With the leading backslash and
    // "\F.BIN" the path has 268, too many for the name field, while each single name stays short
    // enough for the host's file system.
    std::string longDir(130, 'D'); // appended, not added: g++ 12 takes the sum for an overrun
    longDir.append("/").append(130, 'E');
    tree.Write(longDir + "/F.BIN", "abc");
    zFILE::FlushDirectoryCache();
    struct Case {
        std::string path;
        const char* warning;
    };
    const Case cases[] = {
        {"\\" + longDir + "\\F.BIN", "The file's path is too long for the file block"},
        {"\\NO\\SUCH.BIN", "Could not open the file"},
    };
    for (const Case& c : cases) {
        auto* m = Text("file");
        m->SetFileMessage(new zFILE_FILE(zSTRING(c.path.c_str())), nullptr);
        m->SetTarget(writer);
        EXPECT_EQ(core->MsgPut(m), zNET_RESULT_SEND_FAILED) << c.path;
        EXPECT_EQ(log.Count(c.warning), 1) << c.path;
    }
    // One byte above the limit, so a check that is off by one would let it through.
    auto* huge = new zCNetMessage(kID, zNET_MAX_STREAM_DATA + 1);
    const std::string bytes(zNET_MAX_STREAM_DATA + 1, 'h');
    huge->Add(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    huge->SetStream(1);
    huge->SetTarget(writer);
    EXPECT_EQ(core->MsgPut(huge), zNET_RESULT_SEND_FAILED);
    EXPECT_EQ(log.Count("B: (zCNet::Send) The message is too big for a receiver to take: not sent"), 1);
    // The condition is never true, so this is a plain wait: a header sent by mistake would have
    // time to arrive before the read below.
    PumpUntil([] { return false; }, 100);
    zCNetMessage* got = nullptr;
    EXPECT_EQ(core->MsgGetFromStream(reader, got), 0);
    EXPECT_EQ(got, nullptr) << "not even the header went";
}

} // namespace

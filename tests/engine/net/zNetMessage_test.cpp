// The network message: its header bytes, payload limits, targets, attached files, sending and
// the log line; the network statistics and their summary.
#include "engine/base/zBuffer.h"
#include "engine/base/zDisk.h"
#include "engine/net/zNetMessage.h"
#include "engine/net/zNetSession.h"
#include "engine/net/zNetStatistics.h"
#include "engine/net/zPlayerGroup.h"
#include "engine/net/zPlayerInfo.h"
#include "tests/support/logcapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::LogCapture;

// Builds messages by hand, with no core running, and checks them through their raw bytes, sizes,
// flags and log lines; the statistics are checked through their counters and the lines they log. A
// message's buffer starts with an 11-byte header and the payload follows it, so the total size is
// the payload plus 11. Some tests set the active player or znetSession, which are process-wide,
// and the state is cleared again before the objects behind it are gone.
std::vector<std::uint8_t> HeaderBytes(zCNetMessage& m) { return {m.GetPtr(), m.GetPtr() + 11}; }

// Keeps what is written and counts its closes and deletions.
struct tFile : zFILE_FILE {
    std::string text;
    bool open = true;
    // Optional counter, which several files can share; the destructor adds one to it.
    int* deleted = nullptr;
    ~tFile() override {
        if (deleted) ++*deleted;
    }
    bool IsOpened() const override { return open; }
    int Close() override {
        open = false;
        return 0;
    }
    long Write(const void* data, long bytes) override {
        text.append(static_cast<const char*>(data), static_cast<std::size_t>(bytes));
        return bytes;
    }
    using zFILE::Write;
};

// Players with fresh ids until one has the id (ids of ended players come back first).
std::vector<std::unique_ptr<zCPlayerInfo>> PlayersUpTo(std::uint8_t id) {
    std::vector<std::unique_ptr<zCPlayerInfo>> players;
    // All players made so far stay alive in the vector, which keeps their ids taken; otherwise the
    // same id could come back each time. The limit of 255 ends the loop if the id never turns up,
    // and the check below then reports it.
    while (players.size() < 255 && (players.empty() || players.back()->GetID() != id)) {
        players.push_back(std::make_unique<zCPlayerInfo>());
        players.back()->CreateDistinctPlayer();
    }
    EXPECT_EQ(players.back()->GetID(), id);
    return players;
}

// ---- message -------------------------------------------------------------------------------

TEST(NetMessage, HeaderOfANewMessage) {
    // With an active player the header would carry that player's id as sender instead of 0.
    ASSERT_EQ(zCPlayerInfo::GetActivePlayer(), nullptr);
    // 327683 is 5 * 65536 + 3, or 0x00050003, so with the low byte first the header starts 3, 0,
    // 5, 0.
    const std::uint32_t id = 327683;
    zCNetMessage m(id, 512);
    EXPECT_EQ(HeaderBytes(m), (std::vector<std::uint8_t>{3, 0, 5, 0, 0, 0, 0, 0, 0, 0, 2}));
    EXPECT_EQ(m.GetSize(), 11u);
    // The buffer has room for 20 bytes more than the 512 asked for.
    EXPECT_EQ(m.GetRestSize(), 532u);
    EXPECT_EQ(m.GetID(), 327683u);
    EXPECT_EQ(m.GetBuffer()->GetMode(), zBUFFER_MODE_READWRITE);

    {
        // The players live only in this block; when they are destroyed the active player is null
        // again, as checked after it.
        std::vector<std::unique_ptr<zCPlayerInfo>> players = PlayersUpTo(7);
        players.back()->SetActive();
        zCNetMessage sent(id, 8);
        EXPECT_EQ(sent.GetSenderID(), 7);
    }
    EXPECT_EQ(zCPlayerInfo::GetActivePlayer(), nullptr);
}

TEST(NetMessage, PayloadStopsAtTheBuffersEnd) {
    LogCapture log;
    const std::uint32_t id = 1;
    std::vector<std::uint8_t> bytes(600, 0xAB);
    {
        zCNetMessage m(id, 512);
        // Exactly 532 bytes fit. One more byte logs a fault and leaves the size at 11 + 532 = 543.
        m.Add(bytes.data(), 532);
        EXPECT_EQ(log.Count("Data is too long"), 0);
        m.Add(bytes.data(), 1);
        EXPECT_EQ(log.Count("B: (zCNetMessage::Add) Data is too long for message"), 1);
        EXPECT_EQ(m.GetSize(), 543u);
    }
    {
        zCNetMessage m(id, 512);
        m.Add(bytes.data(), 600);
        // A block that is too long is shortened, not refused: of 600 bytes 532 are kept.
        EXPECT_EQ(m.GetDataSize(), 532u);
        m.Add(nullptr, 5);
        m.Add(bytes.data(), 0);
        EXPECT_EQ(m.GetDataSize(), 532u);
    }
    // read back in order; asking for more than there is reads what is left
    zCNetMessage m(id, 64);
    const std::uint32_t value = 0x01020304;
    m.Add(&value, 4);
    m.Add(zSTRING("Hallo"));
    m.Add(bytes.data(), 3);
    // Adding leaves the cursor behind the last byte, so it goes back to the start of the payload
    // before reading.
    m.ResetCursorPtr();
    std::uint32_t got = 0;
    EXPECT_EQ(m.Get(&got, 4), 4u);
    EXPECT_EQ(got, value);
    zSTRING text;
    m.Get(text);
    EXPECT_EQ(text, "Hallo");
    std::uint8_t rest[16] = {};
    // Only the three bytes added last are left, so a request for 16 returns 3 and logs one fault.
    EXPECT_EQ(m.Get(rest, 16), 3u);
    EXPECT_EQ(log.Count("B: (zCNetMessage::Get) Requested data is bigger than message"), 1);
    EXPECT_EQ(rest[2], 0xAB);
}

TEST(NetMessage, FromADatagramAndAHeader) {
    LogCapture log;
    zTNetPacket packet{};
    {
        // Without znetSession the message gets no buffer and reports an error.
        zCNetMessage none(packet);
        EXPECT_EQ(none.GetBuffer(), nullptr);
        EXPECT_EQ(log.Count("B: (zCNetMessage) No session-data available!"), 1);
        EXPECT_TRUE(none.HasError());
    }
    zCNetSession session(zNET_ADDR_IP);
    znetSession = &session;
    zTNetMessageHeader h;
    h.id = 0x20001;
    h.senderID = 4;
    h.dataSize = 3;
    // The header takes bytes 0 to 10 of the packet, so the payload starts at 11.
    h.ToBytes(packet.data);
    packet.data[11] = 9;
    packet.data[12] = 8;
    packet.data[13] = 7;
    struct tCase {
        int length;
        std::uint32_t rest, firstRead;
    };
    // What can be read follows from the received length, not from the header's dataSize of 3. 14 -
    // 11 leaves 3, a length below 11 or negative leaves nothing, and 9999 is limited to 512, which
    // leaves 501.
    for (const tCase& c : {tCase{14, 3, 3}, tCase{11, 0, 0}, tCase{5, 0, 0}, tCase{-3, 0, 0}, tCase{9999, 501, 4}}) {
        SCOPED_TRACE(c.length);
        packet.length = c.length;
        zCNetMessage m(packet);
        EXPECT_EQ(m.GetRestSize(), c.rest);
        std::uint8_t got[4] = {};
        EXPECT_EQ(m.Get(got, 4), c.firstRead);
        // A shorter packet does not hold a whole header, so its id and sender are not checked.
        if (c.length >= 11) {
            EXPECT_EQ(m.GetID(), 0x20001u);
            EXPECT_EQ(m.GetSenderID(), 4);
        }
        if (c.firstRead) {
            EXPECT_EQ(got[0], 9);
        }
    }
    // The session is a local object, so the global pointer is cleared before it goes out of scope.
    znetSession = nullptr;

    zCNetMessage fromHeader(h);
    // Room for the announced 3 bytes plus 20: 11 + 3 + 20 = 34 in all.
    EXPECT_EQ(fromHeader.GetRestSize(), 34u - 11u);
    EXPECT_EQ(fromHeader.GetHeader().dataSize, 3u);
    EXPECT_EQ(fromHeader.GetHeader().flags, 2);
}

TEST(NetMessage, CopyTakesThePayloadNotTheHeader) {
    const std::uint32_t a = 5, b = 6;
    zCNetMessage from(a, 32), to(b, 32);
    from.Add("xyz", 3);
    from.SetStream(1);
    zCPlayerGroup group("g");
    to.SetTarget(&group);
    // The stream setting comes along with the payload, while the id stays and the target set just
    // before is dropped.
    to.CopyFrom(from);
    EXPECT_EQ(to.GetID(), 6u);
    EXPECT_EQ(to.GetDataSize(), 3u);
    EXPECT_EQ(std::memcmp(to.GetDataPtr(), "xyz", 3), 0);
    EXPECT_EQ(to.IsStream(), 1);
    // A dummy that is never dereferenced; both pointers start non-null to show that GetTarget
    // overwrites them with null.
    zCPlayerInfo* p = reinterpret_cast<zCPlayerInfo*>(1);
    zCPlayerGroup* g = &group;
    to.GetTarget(p, g);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(g, nullptr);
}

TEST(NetMessage, TargetsAndFilesOnlyTouchTheirBits) {
    const std::uint32_t id = 1;
    zCNetMessage m(id, 16);
    zCPlayerGroup group("g");
    zCPlayerInfo player;
    int deleted = 0;
    auto* f = new tFile;
    auto* dest = new tFile;
    f->deleted = dest->deleted = &deleted;
    m.SetFileMessage(f, dest);
    // The flags add up from single bits: 2 is there from the start, 1 marks a file message and 4 a
    // group target.
    EXPECT_EQ(m.GetFlags(), 3);
    m.SetTarget(&group);
    EXPECT_EQ(m.GetFlags(), 7);
    EXPECT_EQ(m.IsMultiMessage(), 1);
    m.SetTarget(&player);
    EXPECT_EQ(m.GetFlags(), 3);
    zCPlayerInfo* p = nullptr;
    zCPlayerGroup* g = nullptr;
    m.GetTarget(p, g);
    EXPECT_EQ(p, &player);
    // Setting a player clears bit 4 but does not forget the group, so GetTarget returns both and
    // the bit tells which one is meant.
    EXPECT_EQ(g, &group);

    zFILE* d = nullptr;
    EXPECT_EQ(m.GetFile(d), f);
    EXPECT_EQ(d, dest);
    m.SetFileMessage(nullptr, nullptr);
    EXPECT_EQ(deleted, 2) << "the previous files are closed and deleted";
    EXPECT_EQ(m.GetFlags(), 2);
    // dest is already deleted; only the pointer value serves here, to show that GetFile sets it to
    // null.
    d = dest;
    EXPECT_EQ(m.GetFile(d), nullptr);
    EXPECT_EQ(d, nullptr);

    auto* last = new tFile;
    last->deleted = &deleted;
    {
        zCNetMessage owner(id, 4);
        owner.SetFileMessage(last, nullptr);
    }
    // The message owns its file, so its destructor deleted the third one.
    EXPECT_EQ(deleted, 3);
}

TEST(NetMessage, SendWritesTheSizeOrKeepsAnIllegalMessage) {
    LogCapture log;
    zCBuffer::ByteFreq_Reset();
    const std::uint32_t id = 1;
    // On the heap because Send takes the message over; m must not be used after the call.
    auto* m = new zCNetMessage(id, 512);
    std::uint8_t payload[20] = {};
    m->Add(payload, 20);
    m->Send(); // handed on; no core runs, so it is gone
    EXPECT_EQ(log.Count("Did not sent it"), 0);

    zCNetMessage bad(id, 4);
    bad.GetBuffer()->SetPos(0);
    bad.GetBuffer()->SetPosRel(-1); // puts the buffer in error
    ASSERT_TRUE(bad.HasError());
    // Send refuses a message in error and leaves it with the caller, so this one can be a local
    // object.
    bad.Send();
    EXPECT_EQ(log.Count("B: (zCNetMessage::Send) Message is illegal. Did not sent it!"), 1);
    EXPECT_EQ(bad.GetID(), 1u) << "still the caller's";
}

TEST(NetMessage, LogLine) {
    const std::uint32_t id = 65537;
    std::vector<std::unique_ptr<zCPlayerInfo>> players = PlayersUpTo(2);
    players.back()->SetActive();
    zCNetMessage m(id, 32);
    std::uint8_t payload[19] = {};
    m.Add(payload, 19);
    ASSERT_EQ(m.GetSize(), 30u);
    tFile out;
    m.LogMessage(out, "");
    // 19 payload bytes and 11 of header give 00030. The id is padded to at least six columns, and
    // a longer one, as with wide below, widens the line.
    EXPECT_EQ(out.text, "<DGRAM>    65537 from   2 (00030 bytes)\n");
    out.text.clear();
    m.SetStream(1);
    m.LogMessage(out, "> ");
    EXPECT_EQ(out.text, "> <STREAM>   65537 from   2 (00030 bytes)\n");
    out.text.clear();
    const std::uint32_t big = 0xFFFFFFFFu;
    zCNetMessage wide(big, 512);
    std::uint8_t full[532] = {};
    wide.Add(full, 532);
    wide.LogMessage(out, "");
    EXPECT_EQ(out.text, "<DGRAM>   4294967295 from   2 (00543 bytes)\n");
    out.text.clear();
    // The flags are the last header byte, at offset 10; without the log bit LogMessage writes
    // nothing.
    m.GetPtr()[10] = 0; // log bit clear
    m.LogMessage(out, "");
    EXPECT_EQ(out.text, "");
}

// ---- statistics ----------------------------------------------------------------------------

struct tStats : zCNetStatistics {
    // Moves the start into the past, so that a test gets elapsed seconds without waiting.
    void Backdate(long s) { startTime -= s; }
};

TEST(NetStatistics, CountsOnlyWhileRunning) {
    LogCapture log;
    zerr.SetFilterLevel(3);
    tStats s;
    s.AddPacketSend(100);
    s.AddPacketRecv(100);
    s.AddLostRecv(2);
    EXPECT_EQ(s.packetsSent + s.bytesSent + s.packetsRecv + s.bytesRecv, 0);
    // Lost packets are counted even while stopped, but Start sets them back to 0.
    EXPECT_EQ(s.lostRecv, 2);
    s.Start();
    EXPECT_EQ(s.lostRecv, 0);
    s.AddPacketSend(100);
    s.AddPacketRecv(40);
    EXPECT_EQ(s.bytesSent, 100);
    EXPECT_EQ(s.packetsRecv, 1);
    // Reset of running statistics stops them, clears the counters and starts them again, which
    // gives the three log lines expected below.
    s.Reset();
    EXPECT_EQ(s.bytesSent + s.packetsSent + s.bytesRecv + s.packetsRecv, 0);
    EXPECT_EQ(s.IsRunning(), 1);
    std::vector<std::string> order;
    for (const std::string& l : log.lines)
        if (l.find("Network-Statistics:") != std::string::npos)
            order.push_back(l.substr(l.find("Network"), l.find(" .... <") - l.find("Network")));
    EXPECT_EQ(order, (std::vector<std::string>{"Network-Statistics: Started", "Network-Statistics: Stopped",
                                               "Network-Statistics: Started"}));
    s.Backdate(30);
    EXPECT_GE(s.GetSeconds(), 30);
    s.Stop();
    EXPECT_EQ(s.IsRunning(), 0);
}

// The line from part on, without the block's indent and the source position.
std::string LineWith(const LogCapture& log, const std::string& part) {
    for (std::string l : log.lines) {
        // Takes two of the three blanks after "B:" away, so an indented line reads like an
        // unindented one.
        if (const auto at = l.find("B:   "); at != std::string::npos) l.erase(at + 3, 2);
        if (l.find(part) != std::string::npos) {
            std::string from = l.substr(l.find(part));
            return from.substr(0, from.find(" .... <"));
        }
    }
    return "";
}

TEST(NetStatistics, PrintsTheSummary) {
    tStats s;
    s.Start();
    for (int i = 0; i < 3; ++i) s.AddPacketSend(100);
    s.AddPacketSend(1236); // 1536 bytes in all
    s.Backdate(125);
    LogCapture log;
    zerr.SetFilterLevel(1);
    s.Print();
    EXPECT_EQ(LineWith(log, "B: zNET: Network-Statistics"), "B: zNET: Network-Statistics Snapshot");
    // Every figure is cut down to a whole number: 1536 / 1024 = 1 kilobyte, 1536 / 125 = 12 bytes
    // per second, 4 * 60 / 125 = 1 packet per minute and 1536 / 4 = 384 bytes per packet. 125
    // seconds print as 2:05.
    const std::vector<std::string> expected = {
        "B: zNET: Time recorded..: 2:05",
        "B: zNET: Kilobytes .....:       1 sent,       0 received.",
        "B: zNET: Packets........:       4 sent,       0 received.",
        "B: zNET: Bytes/sec......:      12 sent,       0 received.",
        "B: zNET: Packets/min....:       1 sent,       0 received.",
        "B: zNET: Bytes/Packet...:     384 sent,       0 received.",
        "B: zNET: Bytes lost.....: not yet implemented",
        "B: zNET: Packets lost...:       0 recv",
    };
    for (const std::string& e : expected) EXPECT_EQ(LineWith(log, e), e);

    // nothing recorded, no time: rates of 0
    tStats idle;
    LogCapture again;
    zerr.SetFilterLevel(1);
    idle.Print();
    // The heading says "Snapshot" only for statistics that are still running; these were never
    // started.
    EXPECT_EQ(LineWith(again, "B: zNET: Network-Statistics"), "B: zNET: Network-Statistics");
    EXPECT_NE(LineWith(again, "B: zNET: Bytes/Packet...:       0 sent,       0 received."), "");

    LogCapture quiet;
    s.Print();
    EXPECT_EQ(quiet.Count("B: zNET:"), 0) << "below level 1 the summary is not logged";
}

} // namespace

// The socket layer over loopback: datagrams and their queues, streams with accepts announced
// once, connects that fail or time out, errors as tabled, address texts, look-ups, the exit, and
// a stream to a child process and back. Every address is 127.0.0.1, every port bound as 0 and
// read back, every wait bounded.
#include "engine/window/zWin32.h"
#include "engine/net/zNet_Win32.h"
#include "platform/win32/childprocess.h"
#include "tests/engine/net/netcore_fixture.h"
#include "tests/support/logcapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#ifndef NET_PEER_PROGRAM
#error "NET_PEER_PROGRAM names the child program"
#endif

namespace {

using testsupport::LogCapture;
using nettest::kLoopback;
using nettest::Loopback;
using nettest::PumpUntil;

// A handle is the address of the layer's own record. The cast lets the tests look at fields that
// have no query function, and is valid only while the handle is open.
zTNetSocket* Rec(zNET_HANDLE h) {
    return static_cast<zTNetSocket*>(h);
}

// Turns a text into a string so that comparisons go by content and not by address. A null pointer
// must be caught first, because std::string cannot be built from one.
std::string Str(const char* s) {
    return s ? s : "(null)";
}

// Runs each test between a start and an exit of the layer, with a default datagram socket on
// loopback. Handles a test opens go into the opened list and are closed before the exit, which
// would otherwise log a warning for each. A test that closes a handle itself takes it out of the
// list.
struct NetLayer : ::testing::Test {
    void SetUp() override {
        const zTNetAddress any = Loopback();
        ASSERT_EQ(netStartUp(&any), 1);
        // Reading an error also resets it. The two calls throw away what an earlier test left, the
        // number and the text separately.
        netGetLastError();
        netGetLastErrorString();
    }
    void TearDown() override {
        for (zNET_HANDLE h : opened) netClose(h);
        netExit();
        // One test cuts the last of these values, the limit for connects, to 300. The full set is
        // written again so that later tests do not run with it.
        const zTNetTimeout ip = {10000, 10000, 1000, 10000};
        netSetTimeOut(zNET_ADDR_IP, &ip);
    }
    // A null handle is passed through but not listed, so a test can wrap the opening call and
    // still check its result.
    zNET_HANDLE Keep(zNET_HANDLE h) {
        if (h) opened.push_back(h);
        return h;
    }
    zNET_HANDLE Packet() { return Keep(netListenPacket(&loopback)); }
    std::vector<zNET_HANDLE> opened;
    zTNetAddress loopback = Loopback();
};

// ---- texts and errors ------------------------------------------------------------------------

TEST(NetAddressText, AsTabled) {
    zTNetAddress ip = Loopback(7208);
    zTNetAddress ipx;
    ipx.type = zNET_ADDR_IPX;
    const std::uint8_t net[4] = {0, 0, 0, 1}, node[6] = {0x00, 0x60, 0x08, 0x12, 0x34, 0x56};
    // The data of an IPX address holds four bytes of network and then six of node. The text prints
    // them in hex in the same order, with the socket added only when the port is asked for.
    std::memcpy(ipx.data, net, 4);
    std::memcpy(ipx.data + 4, node, 6);
    ipx.SetIPXSocket(0x4000);
    zTNetAddress other;
    other.type = 2;
    struct Case {
        const zTNetAddress* address;
        int withPort;
        const char* text;
    } cases[] = {
        {&ip, 1, "127.0.0.1 port 7208"},
        {&ip, 0, "127.0.0.1"},
        {&ipx, 1, "00000001:006008123456 socket 4000h"},
        {&ipx, 0, "00000001:006008123456"},
        {&other, 1, "Unknown network address"},
        {nullptr, 0, "Unknown network address"},
    };
    for (const Case& c : cases) EXPECT_EQ(Str(netAddrToString(c.address, c.withPort)), c.text);
    // the record layout: type, port, address, little-endian
    std::uint8_t bytes[14];
    ip.ToBytes(bytes);
    // Type 1 gives 01 00. Port 7208 is 1C28 in hex and gives 28 1C. The address 7F000001 gives 01
    // 00 00 7F. The last six bytes are not used by an IP address and stay zero.
    const std::uint8_t expected[14] = {1, 0, 0x28, 0x1C, 1, 0, 0, 0x7F, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, expected, 14), 0);
}

TEST(NetErrors, SystemErrorsMapAsTabled) {
    // Pairs a Winsock error with the layer's own number and text. The gone flag marks the six
    // errors after which the connection is over, so that the record must be closed as well. The
    // last row has a number the table does not know: it becomes 1 and the text carries the
    // original number.
    struct Row {
        int system, own;
        bool gone;
        const char* text;
    } rows[] = {
        {0, 0, false, "No error"},
        {10093, 3, false, "You must call WSAStartup() first."},
        {10047, 5, false, "Address family not supported"},
        {10035, 7, false, "Call would block socket"},
        {10036, 6, false, "Blocking call is in progress"},
        {11001, 13, false, "Host not found"},
        {11002, 14, false, "Try again"},
        {11003, 15, false, "Unrecoverable error"},
        {11004, 16, false, "No data found"},
        {10024, 8, false, "No more socket descriptors"},
        {10055, 9, false, "Memory missing. Too many sockets open?"},
        {10043, 10, false, "Protocol not supported"},
        {10041, 11, false, "Illegal protocol for socket"},
        {10044, 12, false, "Socket not supported with this address family"},
        {10048, 17, false, "Addressstill used by another socket."},
        {10056, 18, false, "Socket is already connected"},
        {10049, 19, false, "Address not available"},
        {10061, 20, false, "Connection refused"},
        {10051, 21, false, "Network is unreachable"},
        {10060, 2, false, "Time out"},
        {10013, 25, false, "Access to address denied"},
        {10004, 26, false, "Network call canceled"},
        {10040, 30, false, "Datagram size too large"},
        {10065, 33, false, "Host unreachable"},
        {10038, 34, false, "This is not a socket."},
        {10050, 4, true, "Access to the network failed."},
        {10052, 27, true, "Network has reset connection"},
        {10057, 28, true, "Socket not connected"},
        {10058, 29, true, "Socket has been shut down"},
        {10053, 31, true, "Connection was aborted due to timeout or failure."},
        {10054, 32, true, "Connection reset by remote host"},
        {12345, 1, false, "Unknown Error 12345"},
    };
    const zTNetAddress any = Loopback();
    ASSERT_EQ(netStartUp(nullptr), 1);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.system);
        // Each row takes a fresh socket, because a row with the gone flag leaves its record marked
        // as closed.
        zNET_HANDLE h = netListenPacket(&any);
        ASSERT_NE(h, nullptr);
        // The error is handed in directly, so no real network failure has to be provoked.
        netFailure(r.system, h);
        EXPECT_EQ(netGetLastError(), r.own);
        // The number was read one line above, yet the text is still there: each of the two is
        // reset only by its own reading.
        EXPECT_EQ(Str(netGetLastErrorString()), r.text);
        EXPECT_EQ(netGetLastError(), 0) << "read once, then reset";
        EXPECT_EQ(netGetLastErrorString(), nullptr);
        EXPECT_EQ(Rec(h)->closed, r.gone ? 1 : 0);
        netClose(h);
    }
    netExit();
}

TEST_F(NetLayer, IllegalHandlesAreRefusedWithoutReadingThem) {
    LogCapture log;
    EXPECT_EQ(netRecv(nullptr), nullptr);
    EXPECT_EQ(netGetLastError(), 22);
    EXPECT_EQ(netGetLastError(), 0);
    EXPECT_EQ(Str(winGetLastTrace().ToChar()), "NET: netRecv failed: Illegal zNET_HANDLE\r\n");
    // Not put in the opened list, since the test closes it at once to get a stale handle.
    zNET_HANDLE h = netListenPacket(&loopback);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(netClose(h), 1);
    // the record is gone: every call refuses the stale handle
    EXPECT_EQ(netClose(h), 0);
    EXPECT_EQ(netGetLastError(), 22);
    EXPECT_EQ(Str(winGetLastTrace().ToChar()), "NET: netClose failed: Illegal zNET_HANDLE\r\n");
    // A refused read gives -1, which keeps it apart from 0, the result of an open stream with
    // nothing to read.
    EXPECT_EQ(netRead(h, nullptr, 0), -1);
    EXPECT_EQ(netWrite(h, "x", 1, 1), 0);
    EXPECT_EQ(netGetLastError(), 22);
    EXPECT_EQ(netClose(nullptr), 0);
    EXPECT_EQ(netGetLastError(), 0) << "a null handle closes silently";
    EXPECT_EQ(netWrite(nullptr, "x", 1, 1), 0);
    EXPECT_EQ(netGetLastError(), 22);
    // The array has the size of a record and begins with its magic, followed by zeros. It is
    // refused all the same, so a handle must be one that the layer itself made.
    char fake[sizeof(zTNetSocket)] = "SOCK";
    EXPECT_EQ(netRecv(fake), nullptr) << "the magic alone does not make a record";
    EXPECT_EQ(netGetLastError(), 22);
}

TEST_F(NetLayer, AddressesOfOtherTypesAndIPXFail) {
    zTNetAddress odd = Loopback();
    // Type 2 is neither IP nor IPX and gives 5, an unsupported address family. IPX further down is
    // a known type without a working protocol and gives 10 instead.
    odd.type = 2;
    EXPECT_EQ(netListenPacket(&odd), nullptr);
    EXPECT_EQ(netGetLastError(), 5);
    EXPECT_EQ(netListenStream(&odd, nullptr), nullptr);
    EXPECT_EQ(netGetLastError(), 5);
    EXPECT_EQ(netConnect(&odd), nullptr);
    EXPECT_EQ(netGetLastError(), 5);
    EXPECT_EQ(netSend(&odd, "x", 1, nullptr), 0);
    EXPECT_EQ(netGetLastError(), 5);
    zTNetAddress ipx;
    ipx.type = zNET_ADDR_IPX;
    EXPECT_EQ(netListenPacket(&ipx), nullptr);
    EXPECT_EQ(netGetLastError(), 10);
    EXPECT_EQ(Str(netGetLastErrorString()), "Protocol not supported");
    EXPECT_EQ(netGetProtocolSupported(zNET_ADDR_IPX), 0);
    EXPECT_EQ(netGetProtocolSupported(zNET_ADDR_IP), 1);
    EXPECT_EQ(netGetProtocolSupported(2), 0);
}

// ---- datagrams -------------------------------------------------------------------------------

TEST_F(NetLayer, DatagramsArriveInOrderWithTheirSender) {
    zNET_HANDLE a = Packet(), b = Packet();
    ASSERT_TRUE(a && b);
    // Copied by value, so the target stays usable whatever later calls do with the record.
    const zTNetAddress to = *netGetLocalAddr(b);
    ASSERT_NE(to.GetPort(), 0) << "the bound port is read back";
    const std::uint32_t before = sysGetTime();
    for (const char* text : {"one", "two", "three"}) ASSERT_EQ(netSend(&to, text, int(std::strlen(text)), a), 1);
    // Arriving datagrams enter the queue only while messages are pumped, so the test pumps until
    // all three are there. Their lengths 3, 3 and 5 make the 11 bytes checked next.
    ASSERT_TRUE(PumpUntil([&] { return netGetBufferInfo(b)->packets == 3; }));
    EXPECT_EQ(netGetBufferInfo(b)->bytes, 11);
    for (const char* text : {"one", "two", "three"}) {
        zTNetPacket* p = netRecv(b);
        ASSERT_NE(p, nullptr);
        // The data has no terminating zero, so the string is built with the packet's length.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(p->data), p->length), text);
        EXPECT_EQ(p->from.GetPort(), netGetLocalAddr(a)->GetPort());
        EXPECT_EQ(p->from.GetIP(), kLoopback);
        EXPECT_GE(p->time, before);
    }
    EXPECT_EQ(netRecv(b), nullptr);
    EXPECT_EQ(netGetBufferInfo(b)->packets, 0);
    EXPECT_EQ(netGetBufferInfo(b)->bytes, 0);
    // without a handle the default datagram socket sends
    ASSERT_EQ(netSend(&to, "dflt", 4, nullptr), 1);
    ASSERT_TRUE(PumpUntil([&] { return netGetBufferInfo(b)->packets == 1; }));
    EXPECT_EQ(netRecv(b)->from.GetPort(), netGetLocalAddr(netGetPacketHandle(zNET_ADDR_IP))->GetPort());
}

// A queued datagram node: its next pointer, then the packet.
struct tQueuedPacket {
    tQueuedPacket* next;
    zTNetPacket packet;
};

// Reads back the integer that the queue test sends as its payload. A missing packet gives -1,
// which none of the sent numbers equals. The bytes are copied because the data need not be aligned
// for an int.
int Number(const zTNetPacket* p) {
    int v = -1;
    if (p) std::memcpy(&v, p->data, 4);
    return v;
}

TEST_F(NetLayer, QueuesKeepTheNewestDatagrams) {
    zNET_HANDLE a = Packet(), b = Packet();
    ASSERT_TRUE(a && b);
    const zTNetAddress to = *netGetLocalAddr(b);
    auto send = [&](int i) { ASSERT_EQ(netSend(&to, &i, sizeof i, a), 1); };
    // Looks at the last queued datagram without taking it out. The packet count cannot serve for
    // waiting: with a limit of 2 it stays 2 when the third arrives.
    auto newest = [&] {
        auto* tail = static_cast<tQueuedPacket*>(Rec(b)->queueTail);
        return tail ? Number(&tail->packet) : -1;
    };
    ASSERT_EQ(netSetMaxInQueuePackets(b, 2), 1);
    // Waiting for each number before sending the next fixes the order of arrival. With the limit
    // at 2, number 3 pushes out number 1, and 2 and 3 remain with 4 bytes each.
    for (int i = 1; i <= 3; ++i) {
        send(i);
        ASSERT_TRUE(PumpUntil([&] { return newest() == i; }));
    }
    EXPECT_EQ(netGetBufferInfo(b)->packets, 2);
    EXPECT_EQ(netGetBufferInfo(b)->bytes, 8);
    EXPECT_EQ(Number(netRecv(b)), 2);
    EXPECT_EQ(Number(netRecv(b)), 3);
    EXPECT_EQ(netRecv(b), nullptr);

    ASSERT_EQ(netSetMaxInQueuePackets(b, 550), 1);
    for (int i = 100; i < 125; ++i) {
        send(i);
        ASSERT_TRUE(PumpUntil([&] { return newest() == i; }));
    }
    EXPECT_EQ(netGetBufferInfo(b)->packets, 25);
    // A lower limit takes effect at once on what is already queued. Of 100 to 124 the oldest 15
    // are dropped, so 115 is now the first and 10 times 4 bytes remain.
    ASSERT_EQ(netSetMaxInQueuePackets(b, 10), 1);
    EXPECT_EQ(netGetBufferInfo(b)->packets, 10);
    EXPECT_EQ(netGetBufferInfo(b)->bytes, 40);
    EXPECT_EQ(Number(netRecv(b)), 115);
    // A limit of 0 and a null handle are both refused with 0.
    EXPECT_EQ(netSetMaxInQueuePackets(b, 0), 0);
    EXPECT_EQ(netSetMaxInQueuePackets(nullptr, 5), 0);
}

TEST_F(NetLayer, DatagramSendsThatCannotGoAreRefused) {
    zNET_HANDLE a = Packet();
    ASSERT_NE(a, nullptr);
    const zTNetAddress to = *netGetLocalAddr(a);
    // Counts as success but puts no datagram on the way: the first packet received further down is
    // the one with 512 bytes.
    EXPECT_EQ(netSend(&to, nullptr, 0, a), 1) << "nothing to send";
    // One byte over the limit. The layer refuses it with 30 and does not shorten it.
    std::vector<char> big(zNET_MAX_PACKET + 1, 'x');
    EXPECT_EQ(netSend(&to, big.data(), int(big.size()), a), 0);
    EXPECT_EQ(netGetLastError(), 30);
    EXPECT_EQ(netSend(&to, big.data(), zNET_MAX_PACKET, a), 1) << "512 bytes still go";
    ASSERT_TRUE(PumpUntil([&] { return netGetBufferInfo(a)->packets == 1; }));
    EXPECT_EQ(netRecv(a)->length, zNET_MAX_PACKET);
    // without any socket the send fails
    netExit();
    EXPECT_EQ(netSend(&to, "x", 1, nullptr), 0);
    EXPECT_EQ(netGetLastError(), 34);
    opened.clear();
}

// ---- streams ---------------------------------------------------------------------------------

std::vector<zNET_HANDLE> g_announced;
// The callback is a plain function pointer without a context argument, so it leaves its handles in
// a global list. By the time it runs the record has already changed from accepted to stream.
int Announce(zNET_HANDLE h) {
    g_announced.push_back(h);
    EXPECT_EQ(Rec(h)->kind, zNET_SOCK_STREAM) << "announced as a connection";
    return 0;
}

// The record the listener accepted for the client (records sort by socket number: it comes
// after both).
zNET_HANDLE FindAccepted(zNET_HANDLE listener, zNET_HANDLE client) {
    // On loopback both ends are records of the same list. The accepted one is known by its remote
    // port, which equals the client's local port.
    for (zTNetSocket* r = Rec(listener); r; r = r->next)
        if (r != client && r != listener && r->remoteAddr.GetPort() == netGetLocalAddr(client)->GetPort()) return r;
    return nullptr;
}

// Adds a connected pair within one process: a listener, the client that connects to it, and the
// server end accepted for that client. A test calls Connect first and then pumps messages to move
// data, since both ends are served by the same message loop.
struct NetStreams : NetLayer {
    void Connect() {
        // The list is global and would still hold handles from an earlier connection.
        g_announced.clear();
        listener = Keep(netListenStream(&loopback, &Announce));
        ASSERT_NE(listener, nullptr);
        ASSERT_NE(netGetLocalAddr(listener)->GetPort(), 0);
        client = Keep(netConnect(netGetLocalAddr(listener)));
        ASSERT_NE(client, nullptr);
        EXPECT_EQ(Rec(client)->kind, zNET_SOCK_STREAM);
        EXPECT_EQ(netGetRemoteAddr(client)->GetPort(), netGetLocalAddr(listener)->GetPort());
        // The connect can return before the layer has accepted the other end. That happens while
        // messages are pumped, so the server handle exists only after this wait.
        ASSERT_TRUE(PumpUntil([&] { return FindAccepted(listener, client) != nullptr; }));
        server = FindAccepted(listener, client);
        opened.push_back(server);
    }
    // Pumps and reads until n bytes came.
    std::string ReadAll(zNET_HANDLE h, std::size_t n) {
        std::string got;
        // The result of the wait is not checked here. If time runs out, the caller gets what came
        // so far and its comparison fails.
        PumpUntil([&] {
            char buf[4096];
            int r;
            while ((r = netRead(h, buf, sizeof buf)) > 0) got.append(buf, std::size_t(r));
            return got.size() >= n;
        });
        return got;
    }
    zNET_HANDLE listener = nullptr, client = nullptr, server = nullptr;
};

TEST_F(NetStreams, AcceptsAreAnnouncedOnce) {
    Connect();
    // An accepted connection keeps this kind until netAcceptPendingConnections has announced it.
    // That is how a second call knows that nothing is left.
    EXPECT_EQ(Rec(server)->kind, zNET_SOCK_ACCEPTED);
    EXPECT_TRUE(g_announced.empty()) << "the window procedure does not call back";
    EXPECT_EQ(netGetRemoteAddr(server)->GetPort(), netGetLocalAddr(client)->GetPort());
    netAcceptPendingConnections();
    ASSERT_EQ(g_announced.size(), 1u);
    EXPECT_EQ(g_announced[0], server);
    netAcceptPendingConnections();
    EXPECT_EQ(g_announced.size(), 1u) << "nothing left to announce";
}

TEST_F(NetStreams, BytesFlowBothWaysInChunks) {
    Connect();
    // Three full chunks and a rest, so that both whole and partly filled chunks are passed on.
    std::string sent(3 * zNET_STREAM_CHUNK + 77, '\0');
    // Seven times i alone would repeat every 256 bytes. The slowly growing second term breaks that
    // period, so lost or swapped blocks show up in the comparison.
    for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = char(i * 7 + i / 251);
    EXPECT_EQ(netWrite(client, sent.data(), int(sent.size()), 1), 1);
    EXPECT_EQ(ReadAll(server, sent.size()), sent);
    EXPECT_EQ(netGetBufferInfo(server)->bytes, 0);
    ASSERT_EQ(netWrite(server, "0123456789abcdefghijklmnopqrst", 30, 1), 1);
    // All 30 bytes must be there first, because the single read below expects them in one go.
    ASSERT_TRUE(PumpUntil([&] { return netGetBufferInfo(client)->bytes == 30; }));
    char buf[100];
    EXPECT_EQ(netRead(client, buf, 100), 30);
    EXPECT_EQ(std::string(buf, 30), "0123456789abcdefghijklmnopqrst");
    EXPECT_EQ(Rec(client)->queueHead, nullptr) << "the read chunk is freed";
    EXPECT_EQ(netRead(client, buf, 100), 0);
}

TEST_F(NetStreams, ABlockedSendKeepsItsBytes) {
    Connect();
    // far more than the system buffers: part of it waits in the record
    std::string sent(32 << 20, '\0');
    for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = char(i % 253);
    // The last argument is what netWrite returns when the send would block. The 7 is neither the 0
    // of a failure nor the 1 used elsewhere, so the test can tell that the block really happened.
    EXPECT_EQ(netWrite(client, sent.data(), int(sent.size()), 7), 7) << "the caller's result on a block";
    EXPECT_GT(Rec(client)->pendingSize, 0);
    // The pumping inside serves both ends: the server takes bytes in, which makes room, and the
    // client sends the rest waiting in its record.
    const std::string got = ReadAll(server, sent.size());
    EXPECT_EQ(got.size(), sent.size());
    // Compared inside EXPECT_TRUE so that a failure does not print 32 megabytes twice.
    EXPECT_TRUE(got == sent);
    EXPECT_EQ(Rec(client)->pendingSize, 0);
}

// Either end sees a peer that closes as soon as the end of its stream arrives, after the bytes
// sent before it; a peer that resets is seen without a write.
TEST_F(NetStreams, AClosedPeerMarksTheConnectionAtEitherEnd) {
    struct Case {
        const char* what;
        bool clientCloses; // else the accepted end closes
        bool reset;        // closes before it read what came
    } cases[] = {
        {"the connecting end closes", true, false},
        {"the accepted end closes", false, false},
        {"the accepted end resets", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Connect();
        // A reference, so that setting it to null further down clears the fixture's own member.
        // The watching end is a plain copy.
        zNET_HANDLE& closing = c.clientCloses ? client : server;
        zNET_HANDLE watching = c.clientCloses ? server : client;
        EXPECT_EQ(netIsHandleClosed(watching), 0);
        // a reset: bytes still in the system's buffer when the socket closes
        if (c.reset)
            ASSERT_EQ(netWrite(watching, "unread", 6, 1), 1);
        else
            ASSERT_EQ(netWrite(closing, "last", 4, 1), 1);
        ASSERT_EQ(netClose(closing), 1);
        opened.erase(std::find(opened.begin(), opened.end(), closing));
        closing = nullptr;
        // The watching end neither reads nor writes during this wait, so the mark can come only
        // from the network events being pumped.
        ASSERT_TRUE(PumpUntil([&] { return Rec(watching)->closed == 1; }));
        EXPECT_EQ(netIsHandleClosed(watching), 1);
        if (!c.reset) {
            char buf[8];
            EXPECT_EQ(netRead(watching, buf, 8), 4) << "what came before the end is kept";
            EXPECT_EQ(std::string(buf, 4), "last");
        }
        // Drops any error left from the closing, so that the 23 below surely comes from the write.
        netGetLastError();
        EXPECT_EQ(netWrite(watching, "x", 1, 1), 0);
        EXPECT_EQ(netGetLastError(), 23);
        EXPECT_EQ(Str(netGetLastErrorString()), "zNET_HANDLE has closed");
        // Each row connects anew, so the two handles still open are closed and taken off the list
        // before the next Connect replaces them.
        for (zNET_HANDLE h : {listener, watching}) {
            netClose(h);
            opened.erase(std::find(opened.begin(), opened.end(), h));
        }
    }
}

TEST_F(NetStreams, AResetConnectionFailsItsWrites) {
    Connect();
    ASSERT_EQ(netWrite(client, "unread", 6, 1), 1);
    // The bytes must have reached the server end before it closes, otherwise there would be
    // nothing unread to cause the reset.
    ASSERT_TRUE(PumpUntil([&] { return netGetBufferInfo(server)->bytes == 6; }));
    // closing with unread bytes resets the connection
    ASSERT_EQ(netClose(server), 1);
    opened.erase(std::find(opened.begin(), opened.end(), server));
    // writes without taking the close event in: the failure comes from the system
    int result = 1;
    // The first writes may still succeed, since the system learns of the reset a little later. The
    // loop repeats them for at most five seconds and deliberately pumps no messages.
    for (const std::uint32_t deadline = sysGetTime() + 5000; result && sysGetTime() < deadline;)
        result = netWrite(client, "more", 4, 1);
    ASSERT_EQ(result, 0);
    // The first failure carries the system's reason, 32 for a reset, and marks the record as
    // closed. From then on the layer refuses writes itself with 23 and does not ask the system.
    EXPECT_EQ(netGetLastError(), 32);
    EXPECT_EQ(Rec(client)->closed, 1);
    EXPECT_EQ(netWrite(client, "x", 1, 1), 0);
    EXPECT_EQ(netGetLastError(), 23);
}

TEST_F(NetLayer, ConnectsToAClosedPortAreRefused) {
    zNET_HANDLE l = netListenStream(&loopback, nullptr);
    ASSERT_NE(l, nullptr);
    // Opening and closing a listener yields a port that nobody listens on any more. The address is
    // copied before the close, because the record it lies in goes away.
    const zTNetAddress gone = *netGetLocalAddr(l);
    ASSERT_EQ(netClose(l), 1);
    EXPECT_EQ(netConnect(&gone), nullptr);
    EXPECT_EQ(netGetLastError(), 20);
    EXPECT_EQ(Str(netGetLastErrorString()), "Connection refused");
}

TEST_F(NetLayer, ConnectsWithoutAnswerTimeOut) {
    // a listener that never accepts: once its queue is full, connects get no answer
    using namespace winsock;
    // A raw socket is used because the layer's own listener would accept the connects, and the
    // queue would never fill.
    const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr = htonl(kLoopback);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&in), sizeof in), 0);
    ASSERT_EQ(listen(s, 0), 0);
    int len = sizeof in;
    ASSERT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&in), &len), 0);
    const zTNetAddress to = Loopback(ntohs(in.sin_port));
    // Only the last value matters here. It limits a connect to 300 milliseconds, the time measured
    // below.
    const zTNetTimeout quick = {10000, 10000, 1000, 300};
    netSetTimeOut(zNET_ADDR_IP, &quick);
    int error = 0;
    // How many connects fit into the queue is up to the system, so up to eight are tried. Those
    // that succeed are kept open to hold their place, and the first failure ends the loop.
    for (int i = 0; i < 8 && error == 0; ++i) {
        const std::uint32_t start = sysGetTime();
        if (zNET_HANDLE h = netConnect(&to)) {
            Keep(h);
            continue;
        }
        error = netGetLastError();
        EXPECT_GE(sysGetTime() - start, 300u);
    }
    EXPECT_EQ(error, 2);
    closesocket(s);
}

// ---- names -----------------------------------------------------------------------------------

TEST_F(NetLayer, LookUps) {
    EXPECT_EQ(Str(netGetLocalHost()), "127.0.0.1");
    zTNetAddress* a = netGetHostAddr("127.0.0.1");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetIP(), kLoopback);
    EXPECT_EQ(a->GetPort(), 0);
    a = netGetHostAddr("localhost");
    ASSERT_NE(a, nullptr) << Str(netGetLastErrorString());
    // Only the top byte is checked, since any address that begins with 127 is loopback.
    EXPECT_EQ(a->GetIP() >> 24, 127u);
    EXPECT_EQ(netGetHostAddr(nullptr), nullptr);
    EXPECT_EQ(netGetLastError(), 24);
    const zTNetAddress self = Loopback();
    const char* name = netGetHostName(&self);
    // The name depends on the machine, so the test asks only that there is one.
    EXPECT_NE(name, nullptr) << Str(netGetLastErrorString());
    EXPECT_EQ(netGetHostName(nullptr), nullptr);
    EXPECT_EQ(netGetServicePort("korvad-no-such-service", 1), 0u);
    EXPECT_EQ(netGetLastError(), 16);
    EXPECT_EQ(netGetServicePort("x", 2), 0u);
}

// ---- the exit --------------------------------------------------------------------------------

TEST(NetExit, ClosesWhatIsLeftAndTheUninitialisedLayerDoesNothing) {
    LogCapture log;
    // Called before any start: the exit and the calls after it must neither fail nor log a line.
    netExit();
    netAcceptPendingConnections();
    EXPECT_EQ(netGetProtocolSupported(zNET_ADDR_IP), 0);
    EXPECT_EQ(log.lines.size(), 0u);
    const zTNetAddress any = Loopback();
    ASSERT_EQ(netStartUp(&any), 1);
    EXPECT_NE(netGetPacketHandle(zNET_ADDR_IP), nullptr);
    // This socket and the listener below are left open on purpose, so that the exit finds two to
    // warn about. The default socket, opened by the start itself, is closed without a warning.
    ASSERT_NE(netListenPacket(&any), nullptr);
    ASSERT_NE(netListenStream(&any, nullptr), nullptr);
    netExit();
    EXPECT_EQ(log.Count("B: (netExit) A socket was not closed on network-exit."), 2) << "the default one is not warned";
    EXPECT_EQ(netGetPacketHandle(zNET_ADDR_IP), nullptr);
    EXPECT_EQ(netGetProtocolSupported(zNET_ADDR_IP), 0);
}

TEST_F(NetLayer, TheWindowProcedureLogsStreamEventsAtLevel11) {
    LogCapture log;
    zerr.SetFilterLevel(11);
    // The window procedure is called directly with a made-up socket number. The macro packs the
    // event into the low half and the error into the high half, so FD_READ with no error is logged
    // as event 1 and error 0.
    EXPECT_EQ(netWindowProc(nullptr, zNET_WINMSG_STREAM, 12345, winsock::WSAMAKESELECTREPLY(winsock::FD_READ, 0)), 0);
    EXPECT_EQ(log.Count("B: (netWindowProc) Receiving WINMSG_STREAM, Socket 12345, wsaErr 0, wsaEvent 1"), 1);
    EXPECT_EQ(log.Count("B: (netWindowProc) WINMSG_STREAM::FD_READ"), 1);
    netWindowProc(nullptr, zNET_WINMSG_HOSTADDR, 0, winsock::WSAMAKESELECTREPLY(0, 11001));
    // The count is still the two lines of the stream event, so the failed look-up added none.
    EXPECT_EQ(log.lines.size(), 2u) << "answers are not logged";
}

// ---- another process -------------------------------------------------------------------------

zNET_HANDLE g_peer = nullptr;
// Keeps the announced connection in a global, because the callback has no other way to hand it to
// the test.
int TakePeer(zNET_HANDLE h) {
    g_peer = h;
    return 0;
}

TEST_F(NetStreams, AChildProcessSendsAStreamAndGetsItBack) {
    g_peer = nullptr;
    // Connect is not used here: the connecting end lives in the child process, so only the
    // listener and the announced handle exist on this side.
    listener = Keep(netListenStream(&loopback, &TakePeer));
    ASSERT_NE(listener, nullptr);
    const int bytes = 200000;
    win32::ChildProgram child;
    ASSERT_TRUE(child.Start(NET_PEER_PROGRAM,
                            {std::to_string(netGetLocalAddr(listener)->GetPort()), std::to_string(bytes)}, "."));
    ASSERT_TRUE(PumpUntil(
        [&] {
            // The callback runs only from this call, so it has to be repeated within the wait.
            netAcceptPendingConnections();
            return g_peer != nullptr;
        },
        20000))
        << child.Output();
    opened.push_back(g_peer);
    // echo everything back as it comes
    int echoed = 0;
    ASSERT_TRUE(PumpUntil(
        [&] {
            char buf[8192];
            int r;
            while ((r = netRead(g_peer, buf, sizeof buf)) > 0) {
                // The result is 1 whether the bytes went out or had to wait in the record, so only
                // a real failure gives 0.
                EXPECT_NE(netWrite(g_peer, buf, r, 1), 0);
                echoed += r;
            }
            return echoed >= bytes;
        },
        20000))
        << child.Output();
    EXPECT_EQ(echoed, bytes);
    // keep pumping while the child reads the echo
    int code = -1;
    // Wait gives -1 as long as the child runs. Echo bytes that were blocked leave only while
    // messages are pumped, so a plain wait for the child could leave both sides stuck.
    PumpUntil([&] { return (code = child.Wait(1)) != -1; }, 20000);
    EXPECT_EQ(code, 0) << child.Output();
}

} // namespace

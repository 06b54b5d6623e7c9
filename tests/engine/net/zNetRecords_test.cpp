// Version, session and host records: their fixed values, the ports the session decides, the
// packed forms and the refusal of records cut short.
#include "engine/base/zBuffer.h"
#include "engine/net/zNetHost.h"
#include "engine/net/zNetSession.h"
#include "engine/net/zNetVersion.h"
#include "tests/support/logcapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using testsupport::LogCapture;

// Checks the fixed values and byte layouts of the network records without sending anything. The
// host tests depend on a global session, which a fixture installs and one plain test leaves unset,
// so host set-up runs both with and without it. Records are packed into a buffer and read back
// whole, altered and truncated. Tests that start the network layer also end it, because what later
// checks see depends on whether it is running.
zTNetAddress IP(std::uint32_t ip, std::uint16_t port) {
    zTNetAddress a;
    a.type = zNET_ADDR_IP;
    a.SetIP(ip);
    a.SetPort(port);
    return a;
}
constexpr std::uint32_t k10_0_0_5 = 0x0A000005;

// ---- version ---------------------------------------------------------------------------------

struct tLaterVersion : zCNetVersion {
    // Replaces only the virtual getter; the stored number stays 1. CreateChecksum goes through the
    // getter, which is how one record can hold number 1 and checksum 42.
    int GetVersionNumber() const override { return 42; }
};

TEST(NetVersion, ComparesChecksumsAndNumbers) {
    zCNetVersion a, b;
    EXPECT_EQ(a.GetVersionString(), "1");
    // A fresh record's checksum is 0, so two fresh ones are equal. Once a holds 1 and b still 0
    // they differ, although their version numbers match.
    EXPECT_EQ(a == b, 1);
    EXPECT_EQ(a.CreateChecksum(), 1);
    EXPECT_EQ(a == b, 0);
    b.CreateChecksum();
    EXPECT_EQ(a == b, 1);
    tLaterVersion later;
    EXPECT_EQ(later.CreateChecksum(), 42);
    EXPECT_EQ(later.GetChecksum(), 42);
    EXPECT_EQ(later == a, 0);

    LogCapture log;
    zerr.SetFilterLevel(4);
    (void)(a == later);
    EXPECT_EQ(log.Count("B: VERSION: Checksums: 1 / 42"), 1);
    // The log shows the stored numbers, hence 1 / 1 even though the getter of later answers 42.
    EXPECT_EQ(log.Count("B: VERSION: zVersions: 1 / 1"), 1);
    zerr.SetFilterLevel(3);
    (void)(a == later);
    // The count is cumulative: these are the two lines of the first comparison, and the one at
    // level 3 adds none.
    EXPECT_EQ(log.Count("B: VERSION:"), 2) << "below level 4 nothing is logged";
}

TEST(NetVersion, PacksEightBytesAndRefusesFewer) {
    zCNetVersion v;
    zCBuffer buf;
    v.Pack(buf);
    ASSERT_EQ(buf.GetSize(), 8u);
    // The number comes first, low byte first, then the checksum, which is 0 because CreateChecksum
    // was never called on v.
    const std::uint8_t expected[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(buf.GetBuffer(), expected, 8), 0);
    tLaterVersion later;
    later.CreateChecksum();
    zCBuffer two;
    later.Pack(two); // its own number stays 1, the checksum 42
    two.SetPosBegin();
    zCNetVersion read;
    ASSERT_EQ(read.Unpack(two), 1);
    EXPECT_EQ(read.GetChecksum(), 42);
    EXPECT_EQ(read.GetVersionNumber(), 1);
    zCBuffer cut;
    // Seven bytes hold the whole number but only three of the checksum's four.
    cut.Write(two.GetBuffer(), 7);
    cut.SetPosBegin();
    zCNetVersion untouched;
    LogCapture log;
    EXPECT_EQ(untouched.Unpack(cut), 0);
    EXPECT_EQ(untouched.GetChecksum(), 0);
    EXPECT_EQ(log.Count("version record cut short"), 1);
}

// ---- session ---------------------------------------------------------------------------------

TEST(NetSession, PortsAndTypesByProtocol) {
    // 7 is neither IP nor IPX: such a session keeps the type as given and gets port 0.
    zCNetSession ip(zNET_ADDR_IP), ipx(zNET_ADDR_IPX), odd(7);
    EXPECT_EQ(ip.GetDgramAddr().type, zNET_ADDR_IP);
    EXPECT_EQ(ip.GetDgramAddr().GetPort(), 7207);
    EXPECT_EQ(ip.GetDgramAddr().GetIP(), 0u);
    EXPECT_EQ(ip.GetStreamAddr().type, zNET_ADDR_IP);
    EXPECT_EQ(ip.GetStreamAddr().GetPort(), 7208);
    EXPECT_EQ(ipx.GetDgramAddr().type, zNET_ADDR_IPX);
    EXPECT_EQ(ipx.GetStreamAddr().GetIPXSocket(), 0);
    EXPECT_EQ(odd.GetDgramAddr().type, 7);
    EXPECT_EQ(odd.GetDgramAddr().GetPort(), 0);
    // the layer is not started: no protocol is supported
    EXPECT_EQ(ip.IsProtocolSupported(), 0);
    EXPECT_EQ(ipx.IsProtocolSupported(), 0);
    const zTNetAddress any = IP(0x7F000001, 0);
    ASSERT_EQ(netStartUp(&any), 1);
    // Reset follows each start and exit so that the sessions are set up against the layer's
    // current state before support is asked.
    ip.Reset();
    ipx.Reset();
    EXPECT_EQ(ip.IsProtocolSupported(), 1);
    EXPECT_EQ(ipx.IsProtocolSupported(), 0);
    netExit();
    ip.Reset();
    EXPECT_EQ(ip.IsProtocolSupported(), 0);
}

// ---- host ------------------------------------------------------------------------------------

struct NetHost : ::testing::Test {
    // Must be set before a test builds a host, which takes its ports from this global. TearDown
    // clears it so that it does not point to the fixture's session after that is gone.
    void SetUp() override { znetSession = &session; }
    void TearDown() override { znetSession = nullptr; }
    zCNetSession session{zNET_ADDR_IP};
};

TEST_F(NetHost, TheSessionDecidesThePorts) {
    // Port 80 does not survive: the session's 7207 and 7208 replace it, and only the IP is kept
    // for both addresses.
    zCNetHost host(IP(k10_0_0_5, 80));
    EXPECT_EQ(host.IsValid(), 1);
    EXPECT_EQ(host.GetDgramAddr().type, zNET_ADDR_IP);
    EXPECT_EQ(host.GetDgramAddr().GetPort(), 7207);
    EXPECT_EQ(host.GetStreamAddr().GetPort(), 7208);
    EXPECT_EQ(host.GetStreamAddr().GetIP(), k10_0_0_5);
    EXPECT_EQ(host.GetReadableAddr(), "10.0.0.5");
    EXPECT_EQ(host.GetHostname(), "") << "made from an address: no name";
    zTNetAddress ipx;
    ipx.type = zNET_ADDR_IPX;
    struct Case {
        zTNetAddress address;
        int has;
    } cases[] = {{IP(k10_0_0_5, 9999), 1}, {IP(k10_0_0_5, 7207), 1}, {IP(0x0A000006, 7207), 0}, {ipx, 0}};
    for (const Case& c : cases) EXPECT_EQ(host.HasAddress(&c.address), c.has);
    EXPECT_EQ(host.HasAddress(nullptr), 0);
}

TEST_F(NetHost, NamedHosts) {
    zCNetHost all(zSTRING("broadcast"));
    EXPECT_EQ(all.IsValid(), 1);
    EXPECT_EQ(all.GetDgramAddr().GetIP(), 0xFFFFFFFFu);
    EXPECT_EQ(all.GetDgramAddr().GetPort(), 7207);
    EXPECT_EQ(all.GetHostname(), "255.255.255.255");
    zCNetHost dotted(zSTRING("10.0.0.5"));
    EXPECT_EQ(dotted.IsValid(), 1);
    EXPECT_EQ(dotted.GetHostname(), "10.0.0.5");
    EXPECT_EQ(dotted.GetStreamAddr().GetPort(), 7208);
    // the local machine is looked up by the layer's own host name
    ASSERT_EQ(netStartUp(nullptr), 1);
    {
        // Building this host sets the static localhost pointer to it. The inner block ends its
        // life early, so the check after it can see the pointer cleared.
        zCNetHost local(zSTRING("127.0.0.1"));
        EXPECT_EQ(zCNetHost::localhost, &local);
        EXPECT_EQ(local.GetHostname(), "127.0.0.1");
    }
    EXPECT_EQ(zCNetHost::localhost, nullptr) << "no pointer to a host that ended";
    netExit();
    // The cast selects the constructor that takes a stream handle; a null handle still gives a
    // valid host, with an empty name.
    zCNetHost fromStream(static_cast<zNET_HANDLE>(nullptr));
    EXPECT_EQ(fromStream.GetHostname(), "");
    EXPECT_EQ(fromStream.IsValid(), 1);
}

TEST(NetHostWithoutSession, KeepsPlainCopiesAndFails) {
    LogCapture log;
    zCNetHost host(IP(k10_0_0_5, 80));
    EXPECT_EQ(host.GetDgramAddr().GetPort(), 80);
    EXPECT_EQ(host.InitHost("broadcast"), 0);
    EXPECT_EQ(host.InitHost("10.0.0.5"), 0);
    zCNetHost named(zSTRING("10.0.0.5"));
    EXPECT_EQ(named.IsValid(), 0);
    // One line for each attempt: the constructor from an address, the two InitHost calls and the
    // constructor from a name.
    EXPECT_EQ(log.Count("B: (zCNetHost) No session-data available!"), 4);
}

TEST_F(NetHost, PackedRecordsAndTheirRefusal) {
    zCNetHost host(zSTRING("10.0.0.5"));
    host.SetPlayerID(7);
    zCBuffer buf;
    host.PackToBuffer(buf);
    // Datagram address, stream address, player id, then the name: eight characters and a closing
    // zero. The id is therefore at offset 28 and the name starts at 29.
    ASSERT_EQ(buf.GetSize(), 14u + 14u + 1u + 9u);
    EXPECT_EQ(buf.GetBuffer()[28], 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buf.GetBuffer() + 29)), "10.0.0.5");
    // the packed stream address is not used: this session's ports and the datagram address
    std::uint8_t other[14];
    IP(0x01020304, 1).ToBytes(other);
    std::memcpy(buf.GetBuffer() + 14, other, 14);
    buf.SetPosBegin();
    zCNetHost* read = zCNetHost::CreateFromBuffer(buf);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetPlayerID(), 7);
    EXPECT_EQ(read->GetHostname(), "10.0.0.5");
    EXPECT_EQ(read->GetStreamAddr().GetIP(), k10_0_0_5);
    EXPECT_EQ(read->GetStreamAddr().GetPort(), 7208);
    EXPECT_EQ(read->GetStreamHandle(), nullptr);
    EXPECT_EQ(read->IsValid(), 1);
    delete read;

    LogCapture log;
    // Tries each shorter length, from an empty buffer to 37 of the 38 bytes. At 37 only the name's
    // closing zero is missing, and that is refused too. Each refusal logs one line, so the count
    // equals the record's size.
    for (std::uint32_t n = 0; n < buf.GetSize(); ++n) {
        SCOPED_TRACE(n);
        zCBuffer cut;
        if (n) cut.Write(buf.GetBuffer(), n);
        cut.SetPosBegin();
        EXPECT_EQ(zCNetHost::CreateFromBuffer(cut), nullptr);
    }
    EXPECT_EQ(log.Count("B: (zCNetHost) host record cut short"), int(buf.GetSize()));
    zCBuffer odd;
    odd.Write(buf.GetBuffer(), buf.GetSize());
    // Byte 0 belongs to the type of the leading datagram address; the record is otherwise
    // complete, so the refusal comes from the type and not from the length.
    odd.GetBuffer()[0] = 5;
    odd.SetPosBegin();
    EXPECT_EQ(zCNetHost::CreateFromBuffer(odd), nullptr) << "an unknown address type";
}

} // namespace

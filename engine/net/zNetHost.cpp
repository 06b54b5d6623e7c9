/*
 * Holds the addresses of one machine in the game and turns names, raw addresses, open streams and
 * packed records into them. All these ways meet in InitHostAddr, which keeps the machine part of
 * an address and puts in the ports of the global znetSession. The session should therefore exist
 * before a host is made; InitHost refuses to work without it.
 */
#include "engine/net/zNetHost.h"

#include "engine/base/zBuffer.h"
#include "engine/base/zError.h"
#include "engine/net/zNetSession.h"

zCNetHost* zCNetHost::localhost = nullptr;

zCNetHost::zCNetHost(zNET_HANDLE stream) {
    Init();
    streamHandle = stream;
    InitHostAddr(netGetRemoteAddr(stream));
    valid = 1;
}

zCNetHost::zCNetHost(const zSTRING& name) {
    Init();
    valid = InitHost(name);
}

zCNetHost::zCNetHost(const zTNetAddress& address) {
    Init();
    InitHostAddr(&address);
    valid = 1;
}

// Clears the shared localhost pointer if it names this host, so that it never dangles. The stream
// handle is not closed here.
zCNetHost::~zCNetHost() {
    valid = 0;
    if (localhost == this) localhost = nullptr;
}

void zCNetHost::Init() {
    playerID = 0;
    streamHandle = nullptr;
    valid = 0;
    hostName = zSTRING();
    streamAddr = zTNetAddress{};
    dgramAddr = zTNetAddress{};
}

// With a session of datagram port 2000 and stream port 2001, an address given with port 3000 ends
// up as 2000 in dgramAddr and 2001 in streamAddr. The type is replaced by the session's as well. A
// null address changes nothing.
void zCNetHost::InitHostAddr(const zTNetAddress* address) {
    if (!address) return;
    dgramAddr = *address;
    streamAddr = *address;
    if (!znetSession) {
        zERR_FAULT("B: (zCNetHost) No session-data available!");
        return;
    }
    const std::uint16_t type = znetSession->GetProtocolType();
    if (type == zNET_ADDR_IPX) {
        dgramAddr.type = streamAddr.type = zNET_ADDR_IPX;
        streamAddr.SetIPXSocket(znetSession->GetStreamAddr().GetIPXSocket());
        dgramAddr.SetIPXSocket(znetSession->GetDgramAddr().GetIPXSocket());
    } else if (type == zNET_ADDR_IP) {
        dgramAddr.type = streamAddr.type = zNET_ADDR_IP;
        streamAddr.SetPort(znetSession->GetStreamAddr().GetPort());
        dgramAddr.SetPort(znetSession->GetDgramAddr().GetPort());
    } else {
        zERR_FATAL("B: (zCNetHost) unknown port-specifier");
    }
}

// The result becomes the host's valid flag when called from the name constructor.
int zCNetHost::InitHost(const zSTRING& name) {
    streamHandle = nullptr;
    if (name == "broadcast") return InitHostForBroadcast();
    if (!znetSession) {
        zERR_FAULT("B: (zCNetHost) No session-data available!");
        return 0;
    }
    streamAddr = zTNetAddress{};
    dgramAddr = zTNetAddress{};
    zSTRING lookFor = name;
    if (name == "127.0.0.1") {
        // The loopback address means nothing to other machines, so the machine's own host name is
        // looked up instead.
        lookFor = zSTRING(netGetLocalHost());
        localhost = this;
    }
    const zTNetAddress* found = netGetHostAddr(lookFor.ToChar());
    if (!found) {
        zerr.Message("B: (zCNetHost) Could not retrieve ip for " + lookFor);
        return 0;
    }
    InitHostAddr(found);
    // Keeps the readable form of the address found, not the name that was asked for.
    hostName = GetReadableAddr();
    return 1;
}

int zCNetHost::InitHostForBroadcast() {
    streamHandle = nullptr;
    if (!znetSession) {
        zERR_FAULT("B: (zCNetHost) No session-data available!");
        return 0;
    }
    zTNetAddress all;
    all.type = znetSession->GetProtocolType();
    // All bits set is the IP broadcast address.
    all.SetIP(0xFFFFFFFFu);
    InitHostAddr(&all);
    hostName = GetReadableAddr();
    return 1;
}

zSTRING zCNetHost::GetReadableAddr() const {
    return zSTRING(netAddrToString(&dgramAddr, 0));
}

// Compares the machine only: the same IP on ports 2000 and 3000 matches. The ports are cleared in
// copies, so neither address changes.
int zCNetHost::HasAddress(const zTNetAddress* address) const {
    if (!address || address->type != dgramAddr.type) return 0;
    zTNetAddress a = *address, own = dgramAddr;
    if (a.type == zNET_ADDR_IP) {
        a.SetPort(0);
        own.SetPort(0);
    } else if (a.type == zNET_ADDR_IPX) {
        a.SetIPXSocket(0);
        own.SetIPXSocket(0);
    }
    std::uint8_t x[14], y[14];
    a.ToBytes(x);
    own.ToBytes(y);
    for (int i = 0; i < 14; ++i)
        if (x[i] != y[i]) return 0;
    return 1;
}

// Record layout: 14 bytes datagram address, 14 bytes stream address, player id byte, name.
// CreateFromBuffer depends on this order.
void zCNetHost::PackToBuffer(zCBuffer& buffer) {
    std::uint8_t bytes[14];
    dgramAddr.ToBytes(bytes);
    buffer.Write(bytes, 14);
    streamAddr.ToBytes(bytes);
    buffer.Write(bytes, 14);
    Pack(buffer);
}

void zCNetHost::Pack(zCBuffer& buffer) {
    buffer.WriteByte(playerID);
    buffer.WriteString(hostName);
}

int zCNetHost::Unpack(zCBuffer& buffer) {
    const std::uint8_t id = buffer.ReadByte();
    const zSTRING name = buffer.ReadString();
    // Both values are read into locals first, so a short record leaves the host unchanged. The
    // 64-bit product matters: 536870912 bytes times 8 would wrap to 0 in 32 bits.
    if (buffer.HasError() || buffer.GetBitPos() > std::uint64_t{buffer.GetSize()} * 8) return 0;
    playerID = id;
    hostName = name;
    return 1;
}

zCNetHost* zCNetHost::CreateFromBuffer(zCBuffer& buffer) {
    std::uint8_t dgram[14] = {}, stream[14] = {};
    buffer.Read(dgram, 14);
    // Read only to move on to the player id; the stream address is rebuilt from the datagram
    // address and the local session.
    buffer.Read(stream, 14);
    zTNetAddress address;
    address.FromBytes(dgram);
    // Only types 0 (IPX) and 1 (IP) pass; a 2 is refused.
    if (buffer.HasError() || buffer.GetBitPos() > std::uint64_t{buffer.GetSize()} * 8 || address.type > zNET_ADDR_IP) {
        zERR_WARNING("B: (zCNetHost) host record cut short or with an unknown address type");
        return nullptr;
    }
    auto* host = new zCNetHost;
    host->InitHostAddr(&address);
    host->valid = 1;
    if (!host->Unpack(buffer)) {
        zERR_WARNING("B: (zCNetHost) host record cut short");
        delete host;
        return nullptr;
    }
    // The caller owns the new host.
    return host;
}

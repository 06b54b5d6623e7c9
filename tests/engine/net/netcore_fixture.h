#pragma once
// Network cores on loopback for tests: sessions on 127.0.0.1 with free ports, hosts and players
// reached at given addresses, a core whose protected steps are open, and a bounded pump.
#include "engine/window/zWin32.h"
#include "engine/net/zNet.h"
#include "engine/net/zNetHost.h"
#include "engine/net/zNetSession.h"
#include "engine/net/zPlayerInfo.h"

#include <cstdint>

namespace nettest {

constexpr std::uint32_t kLoopback = 0x7F000001;

inline zTNetAddress Loopback(std::uint16_t port = 0) {
    zTNetAddress a;
    a.type = zNET_ADDR_IP;
    a.SetIP(kLoopback);
    a.SetPort(port);
    return a;
}

// Both sockets on 127.0.0.1, their ports chosen by the system when bound.
inline zCNetSession* LoopbackSession() { return new zCNetSession(zNET_ADDR_IP, Loopback(), Loopback()); }

// A host at the addresses given (another core's bound ports), whatever the local session says.
class AddressedHost : public zCNetHost {
public:
    AddressedHost(const zTNetAddress& dgram, const zTNetAddress& stream) {
        dgramAddr = dgram;
        streamAddr = stream;
        valid = 1;
    }
};

// A player whose host is set directly (owned, as any player's).
class HostedPlayer : public zCPlayerInfo {
public:
    explicit HostedPlayer(const char* name, zCNetHost* host = nullptr) {
        SetName(name);
        SetHost(host);
    }
    void SetHost(zCNetHost* host) {
        delete netHost;
        netHost = host;
    }
};

// A core with its steps open.
class OpenCore : public zCNet {
public:
    using zCNet::zCNet;
    using zCNet::ApplyTimestamp;
    using zCNet::CheckTimestamp;
    using zCNet::DGramRead;
    using zCNet::DGramWriteToGroup;
    using zCNet::DGramWriteToPlayer;
    using zCNet::Send;
    using zCNet::StreamRead;
    using zCNet::StreamReadFile;
    using zCNet::StreamReadFromPlayer;
    using zCNet::StreamWriteFile;
    using zCNet::StreamWriteMessage;
    // Queues a message for the send steps (nothing in the game does).
    void QueueForSending(zCNetMessage* message) {
        sendQueue[0].Push(message);
        ++sendCount;
    }
    // The addresses this core is reached at.
    zTNetAddress DgramAddr() const { return *netGetLocalAddr(GetDgramHandle()); }
    zTNetAddress StreamAddr() const { return *netGetLocalAddr(GetStreamListenHandle()); }
};

template <class Done> bool PumpUntil(Done done, std::uint32_t ms = 5000) {
    const std::uint32_t deadline = sysGetTime() + ms;
    while (!done()) {
        sysEvent();
        if (static_cast<std::int32_t>(sysGetTime() - deadline) >= 0) return done();
    }
    return true;
}

} // namespace nettest

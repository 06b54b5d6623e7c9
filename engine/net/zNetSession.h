#pragma once
// zCNetSession: the address type of a networked game and the local addresses of its datagram
// socket and stream listener, from which hosts take their ports. Main thread only; the game
// creates none.
#include "engine/net/zNet_Win32.h"

#include <cstdint>

// The fixed ports of an IP session.
constexpr std::uint16_t zNET_SESSION_PACKET_PORT = 7207;
constexpr std::uint16_t zNET_SESSION_STREAM_PORT = 7208;

class zCNetSession {
public:
    explicit zCNetSession(std::uint16_t protocolType);
    // On chosen local addresses (both of the address type), e.g. 127.0.0.1 with port 0 for a
    // free port.
    zCNetSession(std::uint16_t protocolType, const zTNetAddress& dgram, const zTNetAddress& stream);
    virtual ~zCNetSession() = default;
    // protocolSupported follows the socket layer again.
    void Reset();

    std::uint16_t GetProtocolType() const { return protocolType; }
    const zTNetAddress& GetDgramAddr() const { return dgramAddr; }
    const zTNetAddress& GetStreamAddr() const { return streamAddr; }
    int IsProtocolSupported() const { return protocolSupported; }
    // The ports the sockets were bound to, once the system chose them (port 0 asked for).
    void SetBoundAddrs(const zTNetAddress* dgram, const zTNetAddress* stream);

protected:
    std::uint16_t protocolType;
    zTNetAddress dgramAddr;
    zTNetAddress streamAddr;
    int protocolSupported = 0;
};

// The session of the network core (null while no core runs, as in the game); hosts take their
// ports from it.
extern zCNetSession* znetSession;

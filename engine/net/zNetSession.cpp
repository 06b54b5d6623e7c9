/*
 * Holds a session's address type and its two local addresses, and keeps both addresses on that
 * type: the constructors stamp it on them, and SetBoundAddrs accepts only addresses that match.
 */
#include "engine/net/zNetSession.h"

zCNetSession* znetSession = nullptr;

zCNetSession::zCNetSession(std::uint16_t type) : protocolType(type) {
    if (type == zNET_ADDR_IP) {
        dgramAddr.SetPort(zNET_SESSION_PACKET_PORT);
        streamAddr.SetPort(zNET_SESSION_STREAM_PORT);
    } else if (type == zNET_ADDR_IPX) {
        dgramAddr.SetIPXSocket(0);
        streamAddr.SetIPXSocket(0);
    }
    dgramAddr.type = type;
    streamAddr.type = type;
    // Types above zNET_ADDR_IP are not asked about and stay unsupported.
    if (type <= zNET_ADDR_IP) protocolSupported = netGetProtocolSupported(type);
}

void zCNetSession::Reset() {
    protocolSupported = netGetProtocolSupported(protocolType);
}

zCNetSession::zCNetSession(std::uint16_t type, const zTNetAddress& dgram, const zTNetAddress& stream)
    : protocolType(type), dgramAddr(dgram), streamAddr(stream) {
    dgramAddr.type = type;
    streamAddr.type = type;
    if (type <= zNET_ADDR_IP) protocolSupported = netGetProtocolSupported(type);
}

void zCNetSession::SetBoundAddrs(const zTNetAddress* dgram, const zTNetAddress* stream) {
    // Null or an address of another type keeps the stored one, so either address can be updated
    // alone.
    if (dgram && dgram->type == protocolType) dgramAddr = *dgram;
    if (stream && stream->type == protocolType) streamAddr = *stream;
}

#pragma once
// zCNetHost: where a player can be reached: datagram and stream address, the open stream
// connection (not owned) and a readable name. The ports of both addresses come from the network
// core's session (znetSession), so a host names a machine and the session decides the ports.
// The packed record: datagram and stream address (14 bytes each), the player id byte, the name
// (characters and a zero byte). Main thread only.
#include "engine/base/zstring.h"
#include "engine/net/zNet_Win32.h"

#include <cstdint>

class zCBuffer;

class zCNetHost {
public:
    // From an open stream connection: both addresses from its peer; no name.
    explicit zCNetHost(zNET_HANDLE stream);
    // valid is InitHost's result.
    explicit zCNetHost(const zSTRING& hostName);
    explicit zCNetHost(const zTNetAddress& address);
    virtual ~zCNetHost();
    zCNetHost(const zCNetHost&) = delete;
    zCNetHost& operator=(const zCNetHost&) = delete;

    // "broadcast": 255.255.255.255; "127.0.0.1": the socket layer's local host name, and this
    // host becomes localhost. 1 when the name resolved.
    int InitHost(const zSTRING& hostName);
    int InitHostForBroadcast();
    // The datagram address without port.
    zSTRING GetReadableAddr() const;
    zSTRING GetHostname() const { return hostName; }
    // The datagram address apart from the port (IP) or socket number (IPX).
    int HasAddress(const zTNetAddress* address) const;

    void PackToBuffer(zCBuffer& buffer);
    // The packed stream address is read and not used: this machine's session decides the ports.
    // Null, with a warning, for a record cut short or with an unknown address type.
    static zCNetHost* CreateFromBuffer(zCBuffer& buffer);

    std::uint8_t GetPlayerID() const { return playerID; }
    void SetPlayerID(std::uint8_t id) { playerID = id; }
    const zTNetAddress& GetDgramAddr() const { return dgramAddr; }
    const zTNetAddress& GetStreamAddr() const { return streamAddr; }
    zNET_HANDLE GetStreamHandle() const { return streamHandle; }
    void SetStreamHandle(zNET_HANDLE handle) { streamHandle = handle; }
    int IsValid() const { return valid; }

    // The last host set up from the name "127.0.0.1".
    static zCNetHost* localhost;

protected:
    zCNetHost() { Init(); }
    void Init();
    void InitHostAddr(const zTNetAddress* address);
    void Pack(zCBuffer& buffer);
    int Unpack(zCBuffer& buffer);

    std::uint8_t playerID = 0;
    zSTRING hostName;
    zTNetAddress streamAddr;
    zTNetAddress dgramAddr;
    int valid = 0;
    zNET_HANDLE streamHandle = nullptr;
};

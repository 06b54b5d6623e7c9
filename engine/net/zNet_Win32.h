#pragma once
// The socket layer: free functions over the Windows Sockets stand-in (platform/winsock) for the
// rest of the network layer: datagram and stream sockets, host and service look-ups, address
// and error texts. Sockets are opaque handles to records in one list sorted by socket number.
// Socket events and look-up answers arrive as window messages at the network window
// (netWindowProc), which queues received datagrams and stream bytes on the records; the read
// functions take them from there. Waits (connect, look-ups) pump the window messages (sysEvent)
// up to their time-out.
//
// The game never starts the layer (netInit is empty): its flag, mutex, window, default datagram
// sockets and local host name stay unset, netAcceptPendingConnections and netExit return at
// once. netStartUp sets them up for tests. Main thread only; the mutex guards the list and
// queues against the window procedure.
#include "platform/win32/message.h"
#include "platform/winsock/winsock.h"

#include <cstdint>

typedef void* zNET_HANDLE;

// 14 bytes: the type (0 IPX, 1 IP), then for IP the port (host order) and the IPv4 address
// (host order, the first dotted number most significant), 6 zero bytes; for IPX the network
// number (4 bytes) and node (6 bytes) as on the wire and the socket number (host order).
// Numbers are stored little-endian, as in the records that carry the address.
struct zTNetAddress {
    std::uint16_t type = 0;
    std::uint8_t data[12] = {};

    std::uint16_t GetPort() const { return static_cast<std::uint16_t>(data[0] | (data[1] << 8)); }
    void SetPort(std::uint16_t port) {
        data[0] = static_cast<std::uint8_t>(port);
        data[1] = static_cast<std::uint8_t>(port >> 8);
    }
    std::uint32_t GetIP() const {
        return std::uint32_t(data[2]) | (std::uint32_t(data[3]) << 8) | (std::uint32_t(data[4]) << 16) |
               (std::uint32_t(data[5]) << 24);
    }
    void SetIP(std::uint32_t ip) {
        for (int i = 0; i < 4; ++i) data[2 + i] = static_cast<std::uint8_t>(ip >> (8 * i));
    }
    // IPX: network number data[0..3], node data[4..9], socket number data[10..11].
    std::uint16_t GetIPXSocket() const { return static_cast<std::uint16_t>(data[10] | (data[11] << 8)); }
    void SetIPXSocket(std::uint16_t socket) {
        data[10] = static_cast<std::uint8_t>(socket);
        data[11] = static_cast<std::uint8_t>(socket >> 8);
    }
    // The 14 bytes of the record layout, and back.
    void ToBytes(std::uint8_t out[14]) const;
    void FromBytes(const std::uint8_t in[14]);
};
static_assert(sizeof(zTNetAddress) == 14);

enum : std::uint16_t { zNET_ADDR_IPX = 0, zNET_ADDR_IP = 1 };

struct zTNetTimeout {
    std::uint32_t addrLookup;
    std::uint32_t nameLookup;
    std::uint32_t serviceLookup;
    std::uint32_t connectWait;
};

struct zTNetBufferInfo {
    int packets; // queued datagrams
    int bytes;   // queued bytes not yet read
};

constexpr int zNET_MAX_PACKET = 512;
constexpr int zNET_STREAM_CHUNK = 8192;
constexpr int zNET_MAX_IN_QUEUE = 550;

struct zTNetPacket {
    zTNetAddress from;
    std::uint32_t time; // arrival, sysGetTime
    int length;
    std::uint8_t data[zNET_MAX_PACKET];
};

typedef int (*zTNetAcceptCallback)(zNET_HANDLE connection);

// Socket kinds.
enum : std::uint8_t {
    zNET_SOCK_LISTEN = 1,
    zNET_SOCK_PACKET = 2,
    zNET_SOCK_STREAM = 3,
    zNET_SOCK_ACCEPTED = 4, // not yet announced by netAcceptPendingConnections
};

// A socket record: what a handle points at.
struct zTNetSocket {
    char magic[5]; // "SOCK"
    zTNetSocket* next;
    winsock::SOCKET socket;
    std::uint8_t kind;
    std::uint8_t closed; // the connection is known to be gone
    void* lastPacket;    // the datagram netRecv handed out last
    void* queueHead;
    void* queueTail;
    zTNetAcceptCallback acceptCallback;
    zTNetAddress localAddr;
    zTNetAddress remoteAddr;
    int maxPackets;
    zTNetBufferInfo bufferInfo;
    // stream bytes that a blocked send left, sent on the next writable event
    std::uint8_t* pendingOut;
    int pendingSize;
    int pendingCapacity;
};

// The window messages of the network window.
enum : unsigned int {
    zNET_WINMSG_STREAM = win32::WM_USER + 1,
    zNET_WINMSG_PACKET = win32::WM_USER + 2,
    zNET_WINMSG_HOSTNAME = win32::WM_USER + 3, // answer of a name look-up by address
    zNET_WINMSG_HOSTADDR = win32::WM_USER + 4, // answer of an address look-up by name
    zNET_WINMSG_SERVICE = win32::WM_USER + 5,
};
// The answer code that ends the connect wait.
constexpr std::uint16_t zNET_CONNECT_ANSWER = 1088;

// Life cycle.
// Sets up what netInit leaves unset (tests only): the mutex, the network window (class
// "DDWinSock"), the local host name "127.0.0.1", and the default IP datagram socket on the given
// address (none for null). 1 on success.
int netStartUp(const zTNetAddress* packetAddress);
// When initialised: closes the default datagram sockets, then (with a warning each) every socket
// left, and returns to the uninitialised state. Else nothing.
void netExit();
int netGetProtocolSupported(int type);
zNET_HANDLE netGetPacketHandle(std::uint32_t type);
void netSetTimeOut(int type, const zTNetTimeout* timeout);
zTNetTimeout netGetTimeOut(int type);

// Opening and closing; null (0) on failure, netGetLastError tells why.
zNET_HANDLE netListenPacket(const zTNetAddress* address);
zNET_HANDLE netListenStream(const zTNetAddress* address, zTNetAcceptCallback callback);
zNET_HANDLE netConnect(const zTNetAddress* address);
int netClose(zNET_HANDLE handle);
int netIsHandleClosed(zNET_HANDLE handle);

// Datagrams. A sent datagram is at most zNET_MAX_PACKET bytes. The packet netRecv returns stays
// valid until the next netRecv on the handle or its netClose.
int netSend(const zTNetAddress* address, const void* data, int length, zNET_HANDLE handle);
zTNetPacket* netRecv(zNET_HANDLE handle);
int netSetMaxInQueuePackets(zNET_HANDLE handle, int count);
zTNetBufferInfo* netGetBufferInfo(zNET_HANDLE handle);

// Streams. netWrite returns 1 when every byte went out, resultOnBlock when the socket blocked
// (the rest is kept and sent when it can write again), 0 on failure.
int netWrite(zNET_HANDLE handle, const void* data, int length, int resultOnBlock);
// The bytes copied (0: none queued); -1 for an illegal handle.
int netRead(zNET_HANDLE handle, void* buffer, int length);
// Announces the accepted connections once each (their listener's callback), outside the window
// procedure.
void netAcceptPendingConnections();

// Addresses and names.
zTNetAddress* netGetRemoteAddr(zNET_HANDLE handle);
zTNetAddress* netGetLocalAddr(zNET_HANDLE handle);
const char* netGetLocalHost();
// The layer's one static address (IP, port 0), or null.
zTNetAddress* netGetHostAddr(const char* name);
// Valid until the next name look-up; null on failure.
const char* netGetHostName(const zTNetAddress* address);
// protocolIndex 0 "udp", 1 "tcp"; 0 on failure.
std::uint32_t netGetServicePort(const char* name, int protocolIndex);
// The layer's one static text.
const char* netAddrToString(const zTNetAddress* address, int withPort);

// Errors and diagnostics; both getters reset what they return.
int netGetLastError();
const char* netGetLastErrorString();
void netDumpSocketLL();
// The failure routine for a system error code, as after a failed call (tests): the last error
// from the table, the record marked closed when the error means the connection is gone.
void netFailure(int systemError, zNET_HANDLE concerned);

long netWindowProc(HWND window, std::uint16_t message, WPARAM wParam, LPARAM lParam);

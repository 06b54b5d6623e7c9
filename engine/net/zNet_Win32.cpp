/*
 * Runs IPX and IP sockets on window messages: the system posts socket events and look-up answers
 * to a hidden window, and netWindowProc turns them into queued data and flags. A handle is the
 * address of a record in the list behind g_head, which is sorted by socket. netRecv and netRead
 * take only from the queues, so new data shows up once messages have been pumped. netConnect and
 * the look-ups pump messages themselves until an answer or a time-out. netStartUp makes the window
 * and mutex the rest relies on; netExit closes what is left.
 */
#include "engine/net/zNet_Win32.h"

#include "engine/window/zWin32.h"
#include "engine/base/zError.h"
#include "engine/base/zTimer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

using namespace winsock;

namespace {

struct tPacketNode {
    // Must stay the first member here and in tStreamChunk, since FreeQueue walks either queue
    // without knowing its kind.
    tPacketNode* next;
    zTNetPacket packet;
};

// The bytes from readPos up to size are unread. OnStreamRead appends at size in the tail chunk,
// while netRead takes from readPos in the head chunk.
struct tStreamChunk {
    tStreamChunk* next;
    int size;
    int readPos;
    std::uint8_t data[zNET_STREAM_CHUNK];
};

// Per address type: IPX (0), IP (1).
const int kFamily[2] = {AF_IPX, AF_INET};
// For IP, protocol 0 lets the system choose by socket type: TCP for streams, UDP for datagrams.
const int kStreamProtocol[2] = {NSPROTO_SPX, 0};
const int kPacketProtocol[2] = {NSPROTO_IPX, 0};
// Where the bare host address lies inside a socket address, for netGetHostName. IPX: behind the
// 2-byte family, 4 bytes of net and 6 of node. IP: behind family and port, 2 bytes each, the 4
// address bytes.
const int kHostPartOffset[2] = {2, 4};
const int kHostPartLength[2] = {10, 4};
// Indexed by the protocolIndex of netGetServicePort, not by address type like the tables above.
const char* const kServiceProtocol[2] = {"udp", "tcp"};

// One row per address type, with longer waits for IP than for IPX; netSetTimeOut replaces a whole
// row.
zTNetTimeout g_timeout[2] = {{1000, 1000, 250, 500}, {10000, 10000, 1000, 10000}};

// Translates a system error into the layer's own number and text. gone marks the errors after
// which a connection is finished; Failure and OnStreamRead set closed on them.
struct tErrorRow {
    int own;
    int system;
    bool gone;
    const char* text;
};

const tErrorRow kErrors[] = {
    {0, 0, false, "No error"},
    {3, WSANOTINITIALISED, false, "You must call WSAStartup() first."},
    {5, WSAEAFNOSUPPORT, false, "Address family not supported"},
    {7, WSAEWOULDBLOCK, false, "Call would block socket"},
    {6, WSAEINPROGRESS, false, "Blocking call is in progress"},
    {13, WSAHOST_NOT_FOUND, false, "Host not found"},
    {14, WSATRY_AGAIN, false, "Try again"},
    {15, WSANO_RECOVERY, false, "Unrecoverable error"},
    {16, WSANO_DATA, false, "No data found"},
    {8, WSAEMFILE, false, "No more socket descriptors"},
    {9, WSAENOBUFS, false, "Memory missing. Too many sockets open?"},
    {10, WSAEPROTONOSUPPORT, false, "Protocol not supported"},
    {11, WSAEPROTOTYPE, false, "Illegal protocol for socket"},
    {12, WSAESOCKTNOSUPPORT, false, "Socket not supported with this address family"},
    {17, WSAEADDRINUSE, false, "Addressstill used by another socket."},
    {18, WSAEISCONN, false, "Socket is already connected"},
    {19, WSAEADDRNOTAVAIL, false, "Address not available"},
    {20, WSAECONNREFUSED, false, "Connection refused"},
    {21, WSAENETUNREACH, false, "Network is unreachable"},
    {2, WSAETIMEDOUT, false, "Time out"},
    {25, WSAEACCES, false, "Access to address denied"},
    {26, WSAEINTR, false, "Network call canceled"},
    {30, WSAEMSGSIZE, false, "Datagram size too large"},
    {33, WSAEHOSTUNREACH, false, "Host unreachable"},
    {34, WSAENOTSOCK, false, "This is not a socket."},
    {4, WSAENETDOWN, true, "Access to the network failed."},
    {27, WSAENETRESET, true, "Network has reset connection"},
    {28, WSAENOTCONN, true, "Socket not connected"},
    {29, WSAESHUTDOWN, true, "Socket has been shut down"},
    {31, WSAECONNABORTED, true, "Connection was aborted due to timeout or failure."},
    {32, WSAECONNRESET, true, "Connection reset by remote host"},
};

// Errors the layer finds itself, without a system code. The numbers fill a gap in kErrors, where 1
// is also free because Failure uses it for unknown codes.
enum : int { ERR_ILLEGAL_HANDLE = 22, ERR_HANDLE_CLOSED = 23, ERR_ILLEGAL_HOST = 24 };

const char* OwnErrorText(int own) {
    switch (own) {
    case ERR_ILLEGAL_HANDLE: return "Illegal zNET_HANDLE";
    case ERR_HANDLE_CLOSED: return "zNET_HANDLE has closed";
    case ERR_ILLEGAL_HOST: return "Illegal host name";
    default: return nullptr;
    }
}

// ---- layer state -----------------------------------------------------------------------------

zTNetSocket g_head = {{'S', 'O', 'C', 'K', 0}, nullptr, INVALID_SOCKET, 0, 0, nullptr, nullptr, nullptr,
                      nullptr, {}, {}, 0, {0, 0}, nullptr, 0, 0};
int g_initialised = 0;
std::recursive_mutex* g_mutex = nullptr;
HWND g_window = nullptr;
// The sockets netSend falls back on when it gets no handle, by address type. netClose empties a
// slot whose record it frees, so no slot points at freed memory.
zNET_HANDLE g_packetHandle[2] = {nullptr, nullptr};
std::string g_localHost;
int g_lastError = 0;
const char* g_lastErrorText = nullptr;
// One shared slot for the latest answer, so one wait can run at a time. ClearAnswer has to come
// before a request starts, or WaitForAnswer could take the previous answer for the new one.
std::uint16_t g_answerEvent = 0;
std::uint16_t g_answerError = 0;
int g_pendingConnections = 0;
// netGetHostAddr, netAddrToString and netGetHostName return pointers into the statics from here
// on, so a result lasts until the next call of the same function.
zTNetAddress g_hostAddr;
char g_addrText[96];
char g_unknownText[48];
// The system builds a hostent or servent in here, together with the strings and pointer arrays it
// refers to, hence the alignment.
alignas(16) char g_answer[MAXGETHOSTSTRUCT];
std::string g_hostName;

// The mutex when the layer has one (the uninitialised layer has none and runs unlocked).
class tLock {
public:
    tLock() : m_mutex(g_mutex) {
        if (m_mutex) m_mutex->lock();
    }
    ~tLock() { Unlock(); }
    void Unlock() {
        // m_locked remembers the state, so the destructor does not release a mutex that an earlier
        // Unlock already gave back.
        if (m_mutex && m_locked) m_mutex->unlock();
        m_locked = false;
    }
    void Lock() {
        if (m_mutex && !m_locked) m_mutex->lock();
        m_locked = true;
    }

private:
    std::recursive_mutex* m_mutex;
    bool m_locked = true;
};

// The failure routine after a failed system call.
void Failure(zTNetSocket* record) {
    // Has to run before another socket call can replace the last error. WSAECONNRESET, for
    // instance, becomes 32 and sets closed on a given record, while WSAENOBUFS becomes 9 and
    // leaves the record open.
    const int code = WSAGetLastError();
    for (const tErrorRow& row : kErrors) {
        if (row.system != code) continue;
        g_lastError = row.own;
        g_lastErrorText = row.text;
        if (row.gone && record) record->closed = 1;
        return;
    }
    // A code without a row gets number 1 and a text in a static buffer, which the next unknown
    // code overwrites.
    std::snprintf(g_unknownText, sizeof g_unknownText, "Unknown Error %u", static_cast<unsigned>(code));
    g_lastError = 1;
    g_lastErrorText = g_unknownText;
}

void FailWith(int systemError, zTNetSocket* record = nullptr) {
    // Goes through the system's last error, so that errors detected here use the same table and
    // the same closing rule as those of system calls.
    WSASetLastError(systemError);
    Failure(record);
}

void OwnError(int own, const char* function) {
    g_lastError = own;
    // own must be one of the three numbers OwnErrorText knows; for others the text is null and
    // would reach the trace as a string.
    g_lastErrorText = OwnErrorText(own);
    TRACE("NET: %s failed: %s", function, g_lastErrorText);
}

// A handle is legal when it is a record of the list (found by address, so a stale handle is
// never read), with its magic and a known kind.
zTNetSocket* Legal(zNET_HANDLE handle) {
    // Records no error; callers that want one call OwnError or FailWith after a null result.
    if (!handle) return nullptr;
    for (zTNetSocket* r = g_head.next; r; r = r->next) {
        if (r != handle) continue;
        if (std::memcmp(r->magic, "SOCK", 4) != 0 || r->kind == 0 || r->kind >= 5) return nullptr;
        return r;
    }
    return nullptr;
}

zTNetSocket* NewRecord() {
    // Only four fields are set below. The others, such as next, closed and pendingSize, are used
    // as sysAlloc leaves them, so the memory has to come zeroed; the same goes for the queue
    // nodes.
    auto* r = static_cast<zTNetSocket*>(sysAlloc(sizeof(zTNetSocket)));
    std::memcpy(r->magic, "SOCK", 5);
    r->socket = INVALID_SOCKET;
    r->maxPackets = zNET_MAX_IN_QUEUE;
    return r;
}

// Keeps the list in ascending socket order, which FindBySocket depends on: with 100 and 300
// present, 200 goes between them. The socket must therefore be set before this call and not change
// while the record is listed.
void Enter(zTNetSocket* record) {
    zTNetSocket* at = &g_head;
    while (at->next && at->next->socket < record->socket) at = at->next;
    record->next = at->next;
    at->next = record;
}

// Stops at the first socket that is not below s, or at the last record. Looking for 200 among 100
// and 300 stops at 300 and gives null.
zTNetSocket* FindBySocket(SOCKET s) {
    zTNetSocket* r = g_head.next;
    if (!r) return nullptr;
    while (r->next && r->socket < s) r = r->next;
    return r->socket == s ? r : nullptr;
}

// Frees the packet netRecv handed out last and the unsent output as well. The counters keep their
// old values, so this suits a record about to be cleared, as in netClose.
void FreeQueue(zTNetSocket* r) {
    void* node = r->queueHead;
    while (node) {
        void* next = *static_cast<void**>(node); // both node kinds begin with their next
        sysFree(node);
        node = next;
    }
    r->queueHead = r->queueTail = nullptr;
    if (r->lastPacket) sysFree(r->lastPacket);
    r->lastPacket = nullptr;
    if (r->pendingOut) sysFree(r->pendingOut);
    r->pendingOut = nullptr;
}

// For packet records only, as the cast would misread a stream chunk.
void DropOldestPacket(zTNetSocket* r) {
    auto* node = static_cast<tPacketNode*>(r->queueHead);
    if (!node) return;
    r->queueHead = node->next;
    // The tail must go with the last node, or OnPacketRead would append to freed memory.
    if (!r->queueHead) r->queueTail = nullptr;
    r->bufferInfo.packets--;
    r->bufferInfo.bytes -= node->packet.length;
    sysFree(node);
}

// Besides the null test, this keeps type within the two-entry tables, so callers check it before
// they index with it.
bool ValidType(const zTNetAddress* a) {
    return a && a->type <= zNET_ADDR_IP;
}

// The socket address of an address of type 0 or 1.
sockaddr ToSockAddr(const zTNetAddress& a) {
    // Port, IP and IPX socket number are turned into network order; IPX net and node bytes are
    // copied as they are. Types other than IP are treated as IPX, hence the need for ValidType
    // beforehand.
    sockaddr out{};
    if (a.type == zNET_ADDR_IP) {
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_port = htons(a.GetPort());
        in.sin_addr = htonl(a.GetIP());
        std::memcpy(&out, &in, sizeof in);
    } else {
        sockaddr_ipx ipx{};
        ipx.sa_family = AF_IPX;
        std::memcpy(ipx.sa_netnum, a.data, 4);
        std::memcpy(ipx.sa_nodenum, a.data + 4, 6);
        ipx.sa_socket = htons(a.GetIPXSocket());
        std::memcpy(&out, &ipx, sizeof ipx);
    }
    return out;
}

// A family other than these two leaves the target untouched. The listening functions copy the
// requested address in first, so there is a value in that case too.
void FromSockAddr(const sockaddr& s, zTNetAddress* a) {
    if (s.sa_family == AF_INET) {
        sockaddr_in in;
        std::memcpy(&in, &s, sizeof in);
        *a = zTNetAddress{};
        a->type = zNET_ADDR_IP;
        a->SetPort(ntohs(in.sin_port));
        a->SetIP(ntohl(in.sin_addr));
    } else if (s.sa_family == AF_IPX) {
        sockaddr_ipx ipx;
        std::memcpy(&ipx, &s, sizeof ipx);
        *a = zTNetAddress{};
        a->type = zNET_ADDR_IPX;
        std::memcpy(a->data, ipx.sa_netnum, 4);
        std::memcpy(a->data + 4, ipx.sa_nodenum, 6);
        a->SetIPXSocket(ntohs(ipx.sa_socket));
    }
}

void ClearAnswer() {
    g_answerEvent = 0;
    g_answerError = 0;
}

// Pumps the window messages until the answer comes or the time is up.
bool WaitForAnswer(std::uint16_t code, std::uint32_t timeout) {
    // The sum may wrap around; the signed difference below copes with that. At time 0xFFFFFF00
    // with a timeout of 1000 the deadline is 0x2E8, and the difference still reads as -1000, not
    // as past due.
    const std::uint32_t deadline = sysGetTime() + timeout;
    while (g_answerEvent != code) {
        sysEvent();
        // Tested again before the clock, so an answer that came in with this pump is not reported
        // as a time-out.
        if (g_answerEvent == code) break;
        if (static_cast<std::int32_t>(sysGetTime() - deadline) >= 0) return false;
    }
    return true;
}

// The wait for a look-up's answer: a request that did not start, a time-out (the request
// cancelled) and an answer with an error run the failure routine and give false.
bool AwaitLookUp(HANDLE request, std::uint16_t code, std::uint32_t timeout) {
    if (!request) {
        Failure(nullptr);
        return false;
    }
    if (!WaitForAnswer(code, timeout)) {
        // Without the cancelling, the system could still write into g_answer while a later look-up
        // is using it.
        WSACancelAsyncRequest(request);
        FailWith(WSAETIMEDOUT);
        return false;
    }
    if (g_answerError) {
        FailWith(g_answerError);
        return false;
    }
    return true;
}

// Sends what a blocked send left; false when the connection failed.
bool FlushPending(zTNetSocket* r) {
    int sent = 0;
    // With 100 bytes pending, a send that takes 60 and then blocks leaves 40, which move to the
    // front of the buffer. A blocked socket is no failure, so the result is true and the caller
    // looks at pendingSize.
    while (sent < r->pendingSize) {
        const int n = send(r->socket, reinterpret_cast<const char*>(r->pendingOut) + sent, r->pendingSize - sent, 0);
        if (n == SOCKET_ERROR) {
            if (WSAGetLastError() == WSAEWOULDBLOCK) break;
            Failure(r);
            // The rest is dropped, so neither the next netWrite nor an FD_WRITE tries to send it
            // again.
            r->pendingSize = 0;
            return false;
        }
        sent += n;
    }
    std::memmove(r->pendingOut, r->pendingOut + sent, static_cast<std::size_t>(r->pendingSize - sent));
    r->pendingSize -= sent;
    return true;
}

void KeepPending(zTNetSocket* r, const std::uint8_t* data, int length) {
    if (r->pendingSize + length > r->pendingCapacity) {
        // At least doubles the room and starts with no less than one chunk, so a run of small
        // blocked writes does not reallocate each time.
        int capacity = std::max(r->pendingCapacity * 2, r->pendingSize + length);
        capacity = std::max(capacity, zNET_STREAM_CHUNK);
        r->pendingOut = static_cast<std::uint8_t*>(sysReAlloc(r->pendingOut, static_cast<std::size_t>(capacity)));
        r->pendingCapacity = capacity;
    }
    std::memcpy(r->pendingOut + r->pendingSize, data, static_cast<std::size_t>(length));
    r->pendingSize += length;
}

bool Info11() {
    return zerr.GetFilterLevel() >= 11;
}

void OnStreamRead(zTNetSocket* r) {
    auto* tail = static_cast<tStreamChunk*>(r->queueTail);
    // A full tail gets a successor before the read. Asking recv for 0 bytes could return 0, which
    // is taken below for the end of the stream.
    if (!tail || tail->size >= zNET_STREAM_CHUNK) {
        auto* chunk = static_cast<tStreamChunk*>(sysAlloc(sizeof(tStreamChunk)));
        if (!tail) {
            r->queueHead = r->queueTail = chunk;
            if (Info11()) zERR_MESSAGE(11, 0, "B: (netWindowProc) Allocated new packet as sole entry in linked list");
        } else {
            tail->next = chunk;
            r->queueTail = chunk;
            if (Info11()) zERR_MESSAGE(11, 0, "B: (netWindowProc) Allocated new at tail of linked list");
        }
        tail = chunk;
    }
    const int before = tail->size;
    // One read per event is enough: what does not fit stays with the system, which posts FD_READ
    // again after a recv that leaves data behind.
    const int n = recv(r->socket, reinterpret_cast<char*>(tail->data + before), zNET_STREAM_CHUNK - before, 0);
    if (Info11())
        zERR_MESSAGE(11, 0,
                     "B: (netWindowProc) Read " + zSTRING(n) + " zBYTEs at pos " + zSTRING(before) + " in packet");
    if (n != SOCKET_ERROR) {
        tail->size += n;
        r->bufferInfo.bytes += n;
    }
    // nothing to read on a read event is the peer's end of stream; a failure that means the
    // connection is gone closes it as well (the caller's last error stays as it was)
    if (n == 0) r->closed = 1;
    if (n == SOCKET_ERROR) {
        const int code = WSAGetLastError();
        for (const tErrorRow& row : kErrors)
            if (row.system == code && row.gone) r->closed = 1;
    }
    if (Info11()) zERR_MESSAGE(11, 0, "B: (netWindowProc) Total in input queue " + zSTRING(r->bufferInfo.bytes));
}

void OnAccept(SOCKET listener) {
    sockaddr from{};
    int len = sizeof from;
    const SOCKET s = accept(listener, &from, &len);
    if (s == INVALID_SOCKET) return;
    // The connection is accepted before this search, so when the listener has no record the new
    // socket has to be closed here.
    zTNetSocket* l = FindBySocket(listener);
    if (!l) {
        closesocket(s);
        return;
    }
    // An accepted socket inherits the listener's event selection, which covers only FD_ACCEPT;
    // without this call its data and close events would not arrive.
    WSAAsyncSelect(s, g_window, zNET_WINMSG_STREAM, FD_READ | FD_WRITE | FD_CLOSE);
    zTNetSocket* r = NewRecord();
    r->socket = s;
    // The callback is not run from the window procedure. This kind marks the record as waiting for
    // netAcceptPendingConnections, and data may be queued on it in the meantime.
    r->kind = zNET_SOCK_ACCEPTED;
    r->maxPackets = l->maxPackets;
    r->acceptCallback = l->acceptCallback;
    FromSockAddr(from, &r->remoteAddr);
    Enter(r);
    g_pendingConnections = 1;
}

void OnPacketRead(SOCKET s) {
    zTNetSocket* r = FindBySocket(s);
    if (!r) return;
    // Allocated before the read because recvfrom writes straight into the node; a failed read or
    // an empty datagram frees it again.
    auto* node = static_cast<tPacketNode*>(sysAlloc(sizeof(tPacketNode)));
    sockaddr from{};
    int len = sizeof from;
    const int n = recvfrom(s, reinterpret_cast<char*>(node->packet.data), zNET_MAX_PACKET, 0, &from, &len);
    if (n == SOCKET_ERROR || n <= 0) {
        sysFree(node);
        return;
    }
    node->packet.length = n;
    if (r->queueTail)
        static_cast<tPacketNode*>(r->queueTail)->next = node;
    else
        r->queueHead = node;
    r->queueTail = node;
    r->bufferInfo.packets++;
    r->bufferInfo.bytes += n;
    // The oldest packet makes room for the newest. With a limit of 1 or more the dropped node is
    // not the one just added, which is still written to below; netSetMaxInQueuePackets refuses
    // smaller limits.
    if (r->bufferInfo.packets > r->maxPackets) DropOldestPacket(r);
    node->packet.time = sysGetTime();
    FromSockAddr(from, &node->packet.from);
}

LRESULT LayerWindowProc(HWND window, unsigned int message, WPARAM wParam, LPARAM lParam) {
    // netWindowProc takes 16 bits; a larger number cut down to that could pass for one of the
    // layer's own messages.
    if (message > 0xFFFF) return win32::DefWindowProc(window, message, wParam, lParam);
    return netWindowProc(window, static_cast<std::uint16_t>(message), wParam, lParam);
}

} // namespace

// ---- addresses -------------------------------------------------------------------------------

void zTNetAddress::ToBytes(std::uint8_t out[14]) const {
    // The type goes low byte first whatever the machine's order, so IP (1) starts with 01 00; the
    // 12 data bytes follow unchanged.
    out[0] = static_cast<std::uint8_t>(type);
    out[1] = static_cast<std::uint8_t>(type >> 8);
    std::memcpy(out + 2, data, 12);
}

void zTNetAddress::FromBytes(const std::uint8_t in[14]) {
    type = static_cast<std::uint16_t>(in[0] | (in[1] << 8));
    std::memcpy(data, in + 2, 12);
}

// ---- life cycle ------------------------------------------------------------------------------

int netStartUp(const zTNetAddress* packetAddress) {
    if (g_initialised) return 1;
    // The class may still be registered from an earlier start, since netExit destroys only the
    // window.
    if (!win32::GetClassProc("DDWinSock") && !win32::RegisterClass("DDWinSock", LayerWindowProc, 0)) return 0;
    win32::WindowDesc desc;
    desc.title = "DDWinSock";
    desc.width = 1;
    desc.height = 1;
    desc.visible = false;
    g_window = win32::CreateClassWindow("DDWinSock", desc);
    if (!g_window) return 0;
    g_mutex = new std::recursive_mutex;
    g_localHost = "127.0.0.1";
    g_initialised = 1;
    // Has to follow the window, which netListenPacket names as the receiver of its events, and
    // g_initialised, without which netExit would return at once and undo nothing.
    if (packetAddress) {
        g_packetHandle[zNET_ADDR_IP] = netListenPacket(packetAddress);
        if (!g_packetHandle[zNET_ADDR_IP]) {
            netExit();
            return 0;
        }
    }
    return 1;
}

void netExit() {
    if (!g_initialised) return;
    // The layer's own packet sockets go first, so they do not raise the warning below, which is
    // meant for sockets the game left open.
    for (zNET_HANDLE& h : g_packetHandle) {
        if (h) netClose(h);
        h = nullptr;
    }
    while (g_head.next) {
        zERR_WARNING("B: (netExit) A socket was not closed on network-exit.");
        if (!netClose(g_head.next)) {
            // a record that cannot be closed still leaves the list
            zTNetSocket* r = g_head.next;
            g_head.next = r->next;
        }
    }
    WSACleanup();
    // Deleted after the last netClose, whose tLock still uses it.
    delete g_mutex;
    g_mutex = nullptr;
    if (g_window) win32::DestroyClassWindow(g_window);
    g_window = nullptr;
    g_localHost.clear();
    g_pendingConnections = 0;
    g_initialised = 0;
}

int netGetProtocolSupported(int type) {
    return g_initialised && (type == zNET_ADDR_IPX || type == zNET_ADDR_IP) && g_packetHandle[type] ? 1 : 0;
}

zNET_HANDLE netGetPacketHandle(std::uint32_t type) {
    return type <= zNET_ADDR_IP ? g_packetHandle[type] : nullptr;
}

void netSetTimeOut(int type, const zTNetTimeout* timeout) {
    if ((type == zNET_ADDR_IPX || type == zNET_ADDR_IP) && timeout) g_timeout[type] = *timeout;
}

zTNetTimeout netGetTimeOut(int type) {
    // Types other than IPX read the IP row, so no type reaches outside the table.
    return g_timeout[type == zNET_ADDR_IPX ? 0 : 1];
}

// ---- opening and closing ---------------------------------------------------------------------

zNET_HANDLE netListenPacket(const zTNetAddress* address) {
    if (!ValidType(address)) {
        FailWith(WSAEAFNOSUPPORT);
        return nullptr;
    }
    const int t = address->type;
    const SOCKET s = socket(kFamily[t], SOCK_DGRAM, kPacketProtocol[t]);
    if (s == INVALID_SOCKET) {
        Failure(nullptr);
        return nullptr;
    }
    const int one = 1;
    // Without this option the system refuses datagrams to broadcast addresses.
    setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&one), sizeof one);
    const sockaddr local = ToSockAddr(*address);
    if (bind(s, &local, sizeof local) == SOCKET_ERROR ||
        WSAAsyncSelect(s, g_window, zNET_WINMSG_PACKET, FD_READ) == SOCKET_ERROR) {
        // Comes before closesocket, which could replace the error that is to be reported.
        Failure(nullptr);
        closesocket(s);
        return nullptr;
    }
    zTNetSocket* r = NewRecord();
    r->socket = s;
    r->kind = zNET_SOCK_PACKET;
    r->localAddr = *address;
    // the port the system chose for port 0
    sockaddr bound{};
    int len = sizeof bound;
    if (getsockname(s, &bound, &len) != SOCKET_ERROR) FromSockAddr(bound, &r->localAddr);
    Enter(r);
    return r;
}

zNET_HANDLE netListenStream(const zTNetAddress* address, zTNetAcceptCallback callback) {
    if (!ValidType(address)) {
        FailWith(WSAEAFNOSUPPORT);
        return nullptr;
    }
    const int t = address->type;
    const SOCKET s = socket(kFamily[t], SOCK_STREAM, kStreamProtocol[t]);
    if (s == INVALID_SOCKET) {
        Failure(nullptr);
        return nullptr;
    }
    const sockaddr local = ToSockAddr(*address);
    sockaddr bound{};
    int len = sizeof bound;
    // Up to 3 connections may wait in the system's queue before they are accepted. The socket's
    // address is read back because port 0 lets the system choose one.
    if (bind(s, &local, sizeof local) == SOCKET_ERROR || listen(s, 3) == SOCKET_ERROR ||
        WSAAsyncSelect(s, g_window, zNET_WINMSG_STREAM, FD_ACCEPT) == SOCKET_ERROR ||
        getsockname(s, &bound, &len) == SOCKET_ERROR) {
        Failure(nullptr);
        closesocket(s);
        return nullptr;
    }
    zTNetSocket* r = NewRecord();
    r->socket = s;
    r->kind = zNET_SOCK_LISTEN;
    r->localAddr = *address;
    FromSockAddr(bound, &r->localAddr);
    // Not called for the listener itself: OnAccept copies it into the record of each accepted
    // connection.
    r->acceptCallback = callback;
    Enter(r);
    return r;
}

zNET_HANDLE netConnect(const zTNetAddress* address) {
    if (!ValidType(address)) {
        FailWith(WSAEAFNOSUPPORT);
        return nullptr;
    }
    const int t = address->type;
    const sockaddr remote = ToSockAddr(*address);
    sockaddr local{};
    local.sa_family = remote.sa_family;
    // The record stays out of the list until the connection stands, so a failure frees it directly
    // and not through netClose, which would find the handle illegal.
    zTNetSocket* r = NewRecord();
    r->socket = socket(kFamily[t], SOCK_STREAM, kStreamProtocol[t]);
    ClearAnswer();
    bool ok = r->socket != INVALID_SOCKET;
    if (ok)
        ok = bind(r->socket, &local, sizeof local) != SOCKET_ERROR &&
             // the close event too: the connecting end sees a peer that closes as the accepted end does
             WSAAsyncSelect(r->socket, g_window, zNET_WINMSG_STREAM,
                            FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE) != SOCKET_ERROR;
    // WSAAsyncSelect has made the socket non-blocking, so connect usually ends with
    // WSAEWOULDBLOCK; the real result comes later with FD_CONNECT.
    if (ok && connect(r->socket, &remote, sizeof remote) == SOCKET_ERROR) ok = WSAGetLastError() == WSAEWOULDBLOCK;
    if (ok) {
        if (!WaitForAnswer(zNET_CONNECT_ANSWER, g_timeout[t].connectWait)) {
            // Time-out and answer error are put back as the system's last error, so that the one
            // failure branch below can report either of them.
            WSASetLastError(WSAETIMEDOUT);
            ok = false;
        } else if (g_answerError) {
            WSASetLastError(g_answerError);
            ok = false;
        }
    }
    if (ok) {
        sockaddr peer{}, self{};
        int lp = sizeof peer, ls = sizeof self;
        ok = getpeername(r->socket, &peer, &lp) != SOCKET_ERROR && getsockname(r->socket, &self, &ls) != SOCKET_ERROR;
        if (ok) {
            FromSockAddr(peer, &r->remoteAddr);
            FromSockAddr(self, &r->localAddr);
        }
    }
    if (!ok) {
        if (WSAGetLastError() == WSAEWOULDBLOCK) WSASetLastError(WSAETIMEDOUT);
        Failure(nullptr);
        if (r->socket != INVALID_SOCKET) closesocket(r->socket);
        sysFree(r);
        return nullptr;
    }
    r->kind = zNET_SOCK_STREAM;
    r->maxPackets = zNET_MAX_IN_QUEUE;
    Enter(r);
    return r;
}

int netClose(zNET_HANDLE handle) {
    if (!handle) return 0;
    tLock lock;
    zTNetSocket* r = Legal(handle);
    if (!r) {
        OwnError(ERR_ILLEGAL_HANDLE, "netClose");
        return 0;
    }
    closesocket(r->socket);
    // The walk needs no test for the end of the list, because Legal has just found r in it.
    zTNetSocket* at = &g_head;
    while (at->next != r) at = at->next;
    at->next = r->next;
    FreeQueue(r);
    *r = zTNetSocket{};
    sysFree(r);
    for (zNET_HANDLE& h : g_packetHandle)
        if (h == handle) h = nullptr;
    return 1;
}

int netIsHandleClosed(zNET_HANDLE handle) {
    zTNetSocket* r = Legal(handle);
    if (!r) {
        OwnError(ERR_ILLEGAL_HANDLE, "netIsHandleClosed");
        return 1;
    }
    // closed says nothing about the queue: bytes that arrived earlier can still be fetched with
    // netRead. An illegal handle, above, counts as closed too.
    if (r->closed) return 1;
    sockaddr peer{};
    int len = sizeof peer;
    if (getpeername(r->socket, &peer, &len) == SOCKET_ERROR) Failure(r);
    return 0;
}

// ---- datagrams -------------------------------------------------------------------------------

int netSend(const zTNetAddress* address, const void* data, int length, zNET_HANDLE handle) {
    // An empty send succeeds before address and handle are looked at.
    if (length == 0) return 1;
    if (!ValidType(address)) {
        FailWith(WSAEAFNOSUPPORT);
        return 0;
    }
    // An explicit handle wins over the default socket of the address type. The type was checked
    // above and is a valid index.
    zTNetSocket* r = Legal(handle ? handle : g_packetHandle[address->type]);
    if (!r) {
        if (handle)
            OwnError(ERR_ILLEGAL_HANDLE, "netSend");
        else
            FailWith(WSAENOTSOCK);
        return 0;
    }
    if (!data || length < 0) {
        // WSAEFAULT has no row in kErrors, so the caller reads number 1 with an "Unknown Error"
        // text.
        FailWith(WSAEFAULT, r);
        return 0;
    }
    if (length > zNET_MAX_PACKET) {
        FailWith(WSAEMSGSIZE);
        return 0;
    }
    const sockaddr to = ToSockAddr(*address);
    const int n = sendto(r->socket, static_cast<const char*>(data), length, 0, &to, sizeof to);
    if (n == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK) {
        Failure(r);
        return 0;
    }
    if (n != length) {
        zERR_WARNING("B: (netSend) Not all bytes of datagram were send");
        // A blocked datagram is not kept for later, as netWrite does with stream bytes; the caller
        // gets 0 and has to send it again if it matters.
        if (n == SOCKET_ERROR) Failure(r);
        return 0;
    }
    return 1;
}

zTNetPacket* netRecv(zNET_HANDLE handle) {
    tLock lock;
    zTNetSocket* r = Legal(handle);
    if (!r) {
        OwnError(ERR_ILLEGAL_HANDLE, "netRecv");
        return nullptr;
    }
    // The returned packet belongs to the record. It lives until the next netRecv on this handle or
    // until netClose, so callers copy what they need and do not free it.
    if (r->lastPacket) sysFree(r->lastPacket);
    r->lastPacket = nullptr;
    if (r->kind != zNET_SOCK_PACKET) return nullptr;
    auto* node = static_cast<tPacketNode*>(r->queueHead);
    if (!node) return nullptr;
    r->queueHead = node->next;
    if (!r->queueHead) r->queueTail = nullptr;
    r->bufferInfo.packets--;
    r->bufferInfo.bytes -= node->packet.length;
    node->next = nullptr;
    r->lastPacket = node;
    return &node->packet;
}

int netSetMaxInQueuePackets(zNET_HANDLE handle, int count) {
    if (!handle || count <= 0) return 0;
    tLock lock;
    zTNetSocket* r = Legal(handle);
    if (!r) {
        OwnError(ERR_ILLEGAL_HANDLE, "netSetMaxInQueuePackets");
        return 0;
    }
    while (r->kind == zNET_SOCK_PACKET && r->bufferInfo.packets > count) DropOldestPacket(r);
    // OnPacketRead enforces the limit from now on; for a listener, OnAccept passes it to new
    // connections.
    r->maxPackets = count;
    return 1;
}

zTNetBufferInfo* netGetBufferInfo(zNET_HANDLE handle) {
    zTNetSocket* r = Legal(handle);
    // Points into the record, so the figures change as data comes and goes, and the pointer ends
    // with the handle.
    return r ? &r->bufferInfo : nullptr;
}

// ---- streams ---------------------------------------------------------------------------------

int netWrite(zNET_HANDLE handle, const void* data, int length, int resultOnBlock) {
    zTNetSocket* r = Legal(handle);
    if (!r) {
        OwnError(ERR_ILLEGAL_HANDLE, "netWrite");
        return 0;
    }
    if (r->closed) {
        OwnError(ERR_HANDLE_CLOSED, "netWrite");
        return 0;
    }
    if (!data || length < 0) {
        FailWith(WSAEFAULT);
        return 0;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // bytes a blocked send left go out first
    if (r->pendingSize > 0) {
        if (!FlushPending(r)) return 0;
        // Still blocked: the new bytes queue up behind the old ones, since sending them now would
        // break the order of the stream.
        if (r->pendingSize > 0) {
            KeepPending(r, bytes, length);
            return resultOnBlock;
        }
    }
    int left = length;
    while (left > 0) {
        // send may take a part only. If 3000 of 5000 bytes go out and the next call blocks, the
        // other 2000 are kept and sent on FD_WRITE. resultOnBlock therefore means "accepted but
        // delayed", and the caller must not write the same bytes again.
        const int n = send(r->socket, reinterpret_cast<const char*>(bytes), left, 0);
        if (n == SOCKET_ERROR) {
            if (WSAGetLastError() == WSAEWOULDBLOCK) {
                KeepPending(r, bytes, left);
                return resultOnBlock;
            }
            Failure(r);
            return 0;
        }
        bytes += n;
        left -= n;
    }
    return 1;
}

int netRead(zNET_HANDLE handle, void* buffer, int length) {
    tLock lock;
    zTNetSocket* r = Legal(handle);
    if (!r) {
        OwnError(ERR_ILLEGAL_HANDLE, "netRead");
        return -1;
    }
    // 0 also stands for "nothing there yet", while -1 is kept for an illegal handle.
    if (r->kind == zNET_SOCK_PACKET || !buffer || length <= 0) return 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    int copied = 0;
    // Reads across chunk borders. With 10 unread bytes in the head chunk and 30 wanted, it takes
    // 10, frees that chunk and takes 20 from the next, which stays queued with its readPos moved
    // on if it holds more.
    while (copied < length && r->queueHead) {
        auto* chunk = static_cast<tStreamChunk*>(r->queueHead);
        const int take = std::min(chunk->size - chunk->readPos, length - copied);
        std::memcpy(out + copied, chunk->data + chunk->readPos, static_cast<std::size_t>(take));
        chunk->readPos += take;
        copied += take;
        if (chunk->readPos < chunk->size) break;
        r->queueHead = chunk->next;
        // With the tail cleared, OnStreamRead starts a new chunk instead of appending to the freed
        // one.
        if (!r->queueHead) r->queueTail = nullptr;
        sysFree(chunk);
    }
    r->bufferInfo.bytes -= copied;
    return copied;
}

void netAcceptPendingConnections() {
    if (!g_pendingConnections) return;
    tLock lock;
    for (;;) {
        // Each round starts again at the head, because the callback runs unlocked and may close
        // this or other records.
        zTNetSocket* r = g_head.next;
        while (r && r->kind != zNET_SOCK_ACCEPTED) r = r->next;
        if (!r) break;
        // Changed before the callback, or the next round would find the same record again.
        r->kind = zNET_SOCK_STREAM;
        zTNetAcceptCallback callback = r->acceptCallback;
        // Released for the callback, so that other threads are not held up while the game's code
        // runs.
        lock.Unlock();
        if (callback) callback(r);
        lock.Lock();
    }
    g_pendingConnections = 0;
}

// ---- addresses and names ---------------------------------------------------------------------

zTNetAddress* netGetRemoteAddr(zNET_HANDLE handle) {
    zTNetSocket* r = Legal(handle);
    return r ? &r->remoteAddr : nullptr;
}

zTNetAddress* netGetLocalAddr(zNET_HANDLE handle) {
    zTNetSocket* r = Legal(handle);
    return r ? &r->localAddr : nullptr;
}

const char* netGetLocalHost() {
    return g_localHost.c_str();
}

zTNetAddress* netGetHostAddr(const char* name) {
    if (!name) {
        OwnError(ERR_ILLEGAL_HOST, "netGetHostAddr");
        return nullptr;
    }
    const std::uint32_t dotted = inet_addr(name);
    if (dotted != INADDR_NONE) {
        g_hostAddr = zTNetAddress{};
        g_hostAddr.type = zNET_ADDR_IP;
        g_hostAddr.SetIP(ntohl(dotted));
        return &g_hostAddr;
    }
    ClearAnswer();
    const HANDLE request = WSAAsyncGetHostByName(g_window, zNET_WINMSG_HOSTADDR, name, g_answer, sizeof g_answer);
    if (!AwaitLookUp(request, zNET_WINMSG_HOSTADDR, g_timeout[zNET_ADDR_IP].addrLookup)) return nullptr;
    const auto* h = reinterpret_cast<const hostent*>(g_answer);
    // Only a 4-byte address fits the IP form; other answers count as "no data".
    if (!h->h_addr_list || !h->h_addr_list[0] || h->h_length != 4) {
        FailWith(WSANO_DATA);
        return nullptr;
    }
    std::uint32_t ip;
    // Copied out, since the entry points into g_answer, which the next look-up overwrites.
    std::memcpy(&ip, h->h_addr_list[0], 4);
    g_hostAddr = zTNetAddress{};
    g_hostAddr.type = zNET_ADDR_IP;
    g_hostAddr.SetIP(ntohl(ip));
    return &g_hostAddr;
}

const char* netGetHostName(const zTNetAddress* address) {
    if (!address) return nullptr;
    if (!ValidType(address)) {
        FailWith(WSAEAFNOSUPPORT);
        return nullptr;
    }
    const int t = address->type;
    const sockaddr s = ToSockAddr(*address);
    // Points at the host part inside s, which has to live until the request has been started.
    const char* part = reinterpret_cast<const char*>(&s) + kHostPartOffset[t];
    ClearAnswer();
    const HANDLE request = WSAAsyncGetHostByAddr(g_window, zNET_WINMSG_HOSTNAME, part, kHostPartLength[t], kFamily[t],
                                                 g_answer, sizeof g_answer);
    if (!AwaitLookUp(request, zNET_WINMSG_HOSTNAME, g_timeout[t].nameLookup)) return nullptr;
    const auto* h = reinterpret_cast<const hostent*>(g_answer);
    g_hostName = h->h_name ? h->h_name : "";
    return g_hostName.c_str();
}

std::uint32_t netGetServicePort(const char* name, int protocolIndex) {
    if (!name) {
        OwnError(ERR_ILLEGAL_HOST, "netGetServicePort");
        return 0;
    }
    if (protocolIndex != 0 && protocolIndex != 1) {
        FailWith(WSAEPROTONOSUPPORT);
        return 0;
    }
    ClearAnswer();
    const HANDLE request = WSAAsyncGetServByName(g_window, zNET_WINMSG_SERVICE, name, kServiceProtocol[protocolIndex],
                                                 g_answer, sizeof g_answer);
    if (!AwaitLookUp(request, zNET_WINMSG_SERVICE, g_timeout[zNET_ADDR_IP].serviceLookup)) return 0;
    const auto* s = reinterpret_cast<const servent*>(g_answer);
    // s_port comes in network order and is turned into the machine's; 0 is left for failures.
    return ntohs(static_cast<std::uint16_t>(s->s_port));
}

const char* netAddrToString(const zTNetAddress* address, int withPort) {
    if (address && address->type == zNET_ADDR_IP) {
        const std::uint32_t ip = address->GetIP();
        int n = std::snprintf(g_addrText, sizeof g_addrText, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 0xFF,
                              (ip >> 8) & 0xFF, ip & 0xFF);
        if (withPort) std::snprintf(g_addrText + n, sizeof g_addrText - n, " port %u", unsigned(address->GetPort()));
    } else if (address && address->type == zNET_ADDR_IPX) {
        int n = 0;
        for (int i = 0; i < 4; ++i) n += std::snprintf(g_addrText + n, sizeof g_addrText - n, "%02X", address->data[i]);
        // 4 net bytes make 8 digits, then come the colon and 12 digits of node: 21 characters,
        // leaving ample room for the socket number.
        g_addrText[n++] = ':';
        for (int i = 4; i < 10; ++i) n += std::snprintf(g_addrText + n, sizeof g_addrText - n, "%02X", address->data[i]);
        g_addrText[n] = 0;
        if (withPort)
            std::snprintf(g_addrText + n, sizeof g_addrText - n, " socket %04Xh", unsigned(address->GetIPXSocket()));
    } else {
        std::snprintf(g_addrText, sizeof g_addrText, "Unknown network address");
    }
    return g_addrText;
}

// ---- errors and diagnostics ------------------------------------------------------------------

int netGetLastError() {
    const int e = g_lastError;
    // Reading clears the number but not the text; netGetLastErrorString does the same for its own
    // half, so each can be fetched once per failure.
    g_lastError = 0;
    return e;
}

const char* netGetLastErrorString() {
    const char* t = g_lastErrorText;
    g_lastErrorText = nullptr;
    return t;
}

void netDumpSocketLL() {
    tLock lock;
    TRACE("NET: -- Sockets dump ------------------");
    // Starts at g_head itself, so the first line shows the list's anchor and not an open socket.
    for (zTNetSocket* r = &g_head; r; r = r->next)
        TRACE("NET: Socket %d This %u Next %u", static_cast<int>(r->socket),
              static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(r)),
              static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(r->next)));
    TRACE("%s", "");
}

void netFailure(int systemError, zNET_HANDLE concerned) {
    // An illegal handle becomes null here: the error is recorded, but no record is marked closed.
    FailWith(systemError, Legal(concerned));
}

// ---- window procedure ------------------------------------------------------------------------

long netWindowProc(HWND window, std::uint16_t message, WPARAM wParam, LPARAM lParam) {
    if (message < zNET_WINMSG_STREAM || message > zNET_WINMSG_SERVICE)
        return static_cast<long>(win32::DefWindowProc(window, message, wParam, lParam));
    const auto event = static_cast<std::uint16_t>(WSAGETSELECTEVENT(lParam));
    const auto error = static_cast<std::uint16_t>(WSAGETSELECTERROR(lParam));
    // Look-up answers carry a request handle in wParam, not a socket, so they must not reach the
    // code below. The error sits in the high word of lParam for both sorts of message, so the
    // value read above serves here too.
    if (message >= zNET_WINMSG_HOSTNAME) {
        g_answerError = error;
        g_answerEvent = message;
        return 0;
    }
    tLock lock;
    const auto s = static_cast<SOCKET>(wParam);
    if (message == zNET_WINMSG_PACKET) {
        if (event == FD_READ) OnPacketRead(s);
        return 0;
    }
    if (Info11())
        zERR_MESSAGE(11, 0,
                     "B: (netWindowProc) Receiving WINMSG_STREAM, Socket " + zSTRING(static_cast<int>(s)) +
                         ", wsaErr " + zSTRING(int(error)) + ", wsaEvent " + zSTRING(int(event)));
    switch (event) {
    case FD_READ: {
        if (Info11()) zERR_MESSAGE(11, 0, "B: (netWindowProc) WINMSG_STREAM::FD_READ");
        if (zTNetSocket* r = FindBySocket(s)) OnStreamRead(r);
        break;
    }
    // The system posts this when a blocked socket has room again; it is what sends the bytes
    // KeepPending stored if no further netWrite comes.
    case FD_WRITE:
        if (zTNetSocket* r = FindBySocket(s))
            if (r->pendingSize > 0) FlushPending(r);
        break;
    case FD_CLOSE:
        // Only marks the record. It stays listed with its queue until netClose, so a handle the
        // caller holds remains legal.
        if (zTNetSocket* r = FindBySocket(s)) r->closed = 1;
        break;
    case FD_ACCEPT: OnAccept(s); break;
    case FD_CONNECT:
        // The connecting record is not in the list yet and could not be found by socket, so the
        // result goes to netConnect through the shared answer slot.
        g_answerError = error;
        g_answerEvent = zNET_CONNECT_ANSWER;
        break;
    default: break;
    }
    return 0;
}

#pragma once
// Stand-in for the Windows Sockets 1.1 calls the network layer makes, over non-blocking POSIX
// sockets. A socket number is the system's descriptor. Socket events asked for with
// WSAAsyncSelect are found by polling the selected sockets in WSAPumpSocketEvents (the window
// layer's message pump calls it) and posted to the window as its message, wParam the socket,
// lParam the event in the low and the error in the high 16 bits; an event is posted once and
// raised again by the call that reads it (recv, recvfrom, accept, a blocked send). The three
// look-ups run on a worker thread each and post their answer the same way (wParam the request
// handle, the error in the high 16 bits of lParam). Errors are the Windows Sockets codes.
// Only the internet family is served: IPX addresses (family 6) fail as an unsupported protocol.
// Main thread only, except that the look-up workers post from their own threads.
#include "platform/win32/window.h"

#include <cstdint>

namespace winsock {

typedef std::uintptr_t SOCKET;
typedef std::uintptr_t HANDLE;
constexpr SOCKET INVALID_SOCKET = ~SOCKET(0);
constexpr int SOCKET_ERROR = -1;

enum : int {
    AF_UNSPEC = 0,
    AF_INET = 2,
    AF_IPX = 6,
    SOCK_STREAM = 1,
    SOCK_DGRAM = 2,
    NSPROTO_IPX = 1000,
    NSPROTO_SPX = 1256,
    SOL_SOCKET = 0xFFFF,
    SO_BROADCAST = 0x0020,
};

// Event bits of WSAAsyncSelect.
enum : long { FD_READ = 1, FD_WRITE = 2, FD_OOB = 4, FD_ACCEPT = 8, FD_CONNECT = 16, FD_CLOSE = 32 };

enum : int {
    WSAEINTR = 10004,
    WSAEBADF = 10009,
    WSAEACCES = 10013,
    WSAEFAULT = 10014,
    WSAEINVAL = 10022,
    WSAEMFILE = 10024,
    WSAEWOULDBLOCK = 10035,
    WSAEINPROGRESS = 10036,
    WSAEALREADY = 10037,
    WSAENOTSOCK = 10038,
    WSAEDESTADDRREQ = 10039,
    WSAEMSGSIZE = 10040,
    WSAEPROTOTYPE = 10041,
    WSAENOPROTOOPT = 10042,
    WSAEPROTONOSUPPORT = 10043,
    WSAESOCKTNOSUPPORT = 10044,
    WSAEOPNOTSUPP = 10045,
    WSAEAFNOSUPPORT = 10047,
    WSAEADDRINUSE = 10048,
    WSAEADDRNOTAVAIL = 10049,
    WSAENETDOWN = 10050,
    WSAENETUNREACH = 10051,
    WSAENETRESET = 10052,
    WSAECONNABORTED = 10053,
    WSAECONNRESET = 10054,
    WSAENOBUFS = 10055,
    WSAEISCONN = 10056,
    WSAENOTCONN = 10057,
    WSAESHUTDOWN = 10058,
    WSAETIMEDOUT = 10060,
    WSAECONNREFUSED = 10061,
    WSAEHOSTUNREACH = 10065,
    WSANOTINITIALISED = 10093,
    WSAHOST_NOT_FOUND = 11001,
    WSATRY_AGAIN = 11002,
    WSANO_RECOVERY = 11003,
    WSANO_DATA = 11004,
};

constexpr std::uint32_t INADDR_NONE = 0xFFFFFFFFu;
// The largest answer of a look-up.
constexpr int MAXGETHOSTSTRUCT = 1024;

// A socket address as the calls take it; the family says which of the two forms it is.
struct sockaddr {
    std::uint16_t sa_family;
    char sa_data[14];
};
struct sockaddr_in {
    std::uint16_t sin_family;
    std::uint16_t sin_port; // network order
    std::uint32_t sin_addr; // network order
    char sin_zero[8];
};
struct sockaddr_ipx {
    std::uint16_t sa_family;
    char sa_netnum[4];
    char sa_nodenum[6];
    std::uint16_t sa_socket; // network order
};
static_assert(sizeof(sockaddr) == 16 && sizeof(sockaddr_in) == 16 && sizeof(sockaddr_ipx) == 14);

// Answers of the look-ups, laid out at the start of the caller's buffer, the texts and lists
// behind them in the same buffer.
struct hostent {
    char* h_name;
    char** h_aliases;
    std::int16_t h_addrtype;
    std::int16_t h_length;
    char** h_addr_list; // each address h_length bytes, network order
};
struct servent {
    char* s_name;
    char** s_aliases;
    std::int16_t s_port; // network order
    char* s_proto;
};

inline long WSAMAKESELECTREPLY(unsigned event, unsigned error) {
    return static_cast<long>((event & 0xFFFFu) | ((error & 0xFFFFu) << 16));
}
inline unsigned WSAGETSELECTEVENT(std::intptr_t lParam) {
    return static_cast<unsigned>(lParam & 0xFFFF);
}
inline unsigned WSAGETSELECTERROR(std::intptr_t lParam) {
    return static_cast<unsigned>((lParam >> 16) & 0xFFFF);
}
inline unsigned WSAGETASYNCERROR(std::intptr_t lParam) {
    return static_cast<unsigned>((lParam >> 16) & 0xFFFF);
}

int WSAGetLastError();
void WSASetLastError(int error);
// Cancels the look-ups still running (their answers are dropped); the sockets stay as they are.
int WSACleanup();

// Sets the socket non-blocking and asks for the events as the message to the window (events 0:
// none). A second call replaces the first.
int WSAAsyncSelect(SOCKET s, HWND window, unsigned int message, long events);
HANDLE WSAAsyncGetHostByName(HWND window, unsigned int message, const char* name, char* buffer, int length);
HANDLE WSAAsyncGetHostByAddr(HWND window, unsigned int message, const char* address, int addressLength,
                             int family, char* buffer, int length);
HANDLE WSAAsyncGetServByName(HWND window, unsigned int message, const char* name, const char* protocol,
                             char* buffer, int length);
// The answer of a cancelled request is neither written nor posted.
int WSACancelAsyncRequest(HANDLE request);

// Polls every selected socket once, without waiting, and posts the events that are due.
void WSAPumpSocketEvents();

SOCKET socket(int family, int type, int protocol);
int setsockopt(SOCKET s, int level, int option, const char* value, int length);
int bind(SOCKET s, const sockaddr* address, int length);
int listen(SOCKET s, int backlog);
SOCKET accept(SOCKET s, sockaddr* address, int* length);
int connect(SOCKET s, const sockaddr* address, int length);
int send(SOCKET s, const char* data, int length, int flags);
int sendto(SOCKET s, const char* data, int length, int flags, const sockaddr* to, int toLength);
int recv(SOCKET s, char* data, int length, int flags);
// A datagram longer than the buffer is cut to it and fails with WSAEMSGSIZE.
int recvfrom(SOCKET s, char* data, int length, int flags, sockaddr* from, int* fromLength);
int closesocket(SOCKET s);
int getpeername(SOCKET s, sockaddr* address, int* length);
int getsockname(SOCKET s, sockaddr* address, int* length);
// Dotted decimal to an address in network order; INADDR_NONE for anything else.
std::uint32_t inet_addr(const char* text);

inline std::uint16_t ntohs(std::uint16_t v) {
    return static_cast<std::uint16_t>((v >> 8) | (v << 8));
}
inline std::uint16_t htons(std::uint16_t v) {
    return ntohs(v);
}
inline std::uint32_t ntohl(std::uint32_t v) {
    return __builtin_bswap32(v);
}
inline std::uint32_t htonl(std::uint32_t v) {
    return ntohl(v);
}

} // namespace winsock

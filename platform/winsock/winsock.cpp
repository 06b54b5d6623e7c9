/*
 * Implements the Winsock 1.1 calls over POSIX sockets, turning socket readiness and finished
 * look-ups into window messages. A SOCKET is the descriptor number, and a table keeps for each one
 * its selected events and which of them may be posted again. WSAAsyncSelect fills that selection,
 * WSAPumpSocketEvents must then be called regularly to poll and post, and accept, recv and
 * recvfrom re-arm what they consumed. Host and service look-ups run on detached threads that write
 * into the caller's buffer and post one message, unless cancelled first. The socket table has no
 * lock, so socket calls and the pump belong on one thread.
 */
#include "platform/winsock/winsock.h"

#include "platform/win32/message.h"

// The Windows values of the names that the system headers below take over as macros.
namespace {
// These must stay above the system includes: once the names are macros, the preprocessor would
// replace the part after winsock:: and the lines would not compile.
constexpr int kWinSolSocket = winsock::SOL_SOCKET;
constexpr int kWinSoBroadcast = winsock::SO_BROADCAST;
constexpr int kWinAfIpx = winsock::AF_IPX;
} // namespace

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace winsock {
namespace {

// One value per thread, and a successful call leaves it unchanged. Look-up workers therefore send
// their error in the message instead of setting it here.
thread_local int t_lastError = 0;

// What the pump knows of a socket.
struct tSocketState {
    // A null window or an empty event mask keeps the socket out of the pump altogether.
    HWND window = nullptr;
    unsigned message = 0;
    long events = 0;
    bool stream = false;
    bool listening = false;
    // Set when connect returns with the attempt still running; the pump clears it once the outcome
    // is known.
    bool connecting = false;
    bool connected = false;
    // An armed event may be posted once. Posting disarms it and the matching read or accept arms
    // it again, so a slow window is not sent the same event on every pump.
    bool readArmed = true;
    bool acceptArmed = true;
    // Starts false: FD_WRITE is due after a send that would have blocked, or after a new selection
    // on a connected socket.
    bool writeArmed = false;
    // Set again by a new selection and by nothing else, so the end of a stream is announced once
    // per selection.
    bool closeArmed = true;
};

// A std::map keeps its entries in place, so a pointer from Find survives the opening of other
// sockets and dies when its own socket is closed.
std::map<SOCKET, tSocketState>& Sockets() {
    static std::map<SOCKET, tSocketState> sockets;
    return sockets;
}

// Zero stays zero, which the pump relies on when it posts FD_CONNECT for a successful connection.
// A code without a counterpart here becomes WSAEINVAL.
int FromErrno(int e) {
    switch (e) {
    case 0: return 0;
    case EWOULDBLOCK: return WSAEWOULDBLOCK;
    // Winsock reports a non-blocking connect that has started as "would block", not as "in
    // progress".
    case EINPROGRESS: return WSAEWOULDBLOCK;
    case EALREADY: return WSAEALREADY;
    case EINTR: return WSAEINTR;
    case EBADF:
    case ENOTSOCK: return WSAENOTSOCK;
    case EACCES:
    case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET:
    // The sends pass MSG_NOSIGNAL, so a broken pipe arrives here as an error instead of a signal,
    // and is reported as a reset connection.
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
    }
}

// Returns SOCKET_ERROR so that int functions can end with "return Fail(...)"; those that return a
// SOCKET call it for its effect and return INVALID_SOCKET themselves.
int Fail(int error) {
    t_lastError = error;
    return SOCKET_ERROR;
}
// Must directly follow the failed system call, before another call can change errno.
int FailErrno() {
    return Fail(FromErrno(errno));
}

// Values beyond the largest int, 0x7FFFFFFF, become -1, which no system call accepts as a
// descriptor.
int Fd(SOCKET s) {
    return s > SOCKET(0x7FFFFFFF) ? -1 : static_cast<int>(s);
}

// Null for a handle that was not opened through socket or accept here, or is already closed, even
// if the number is a valid descriptor of something else.
tSocketState* Find(SOCKET s) {
    auto it = Sockets().find(s);
    return it == Sockets().end() ? nullptr : &it->second;
}

void Post(SOCKET s, const tSocketState& st, unsigned event, unsigned error) {
    win32::PostMessage(st.window, st.message, static_cast<WPARAM>(s), WSAMAKESELECTREPLY(event, error));
}

// Zero timeout, so it never waits. Hang-up and error count as readable because the next read then
// returns at once.
bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
}

// After a read: the event comes again at once while more is waiting.
void Rearm(SOCKET s, long event) {
    tSocketState* st = Find(s);
    if (!st) return;
    bool& armed = event == FD_ACCEPT ? st->acceptArmed : st->readArmed;
    if (armed) return;
    // Stays armed on the early returns below, which leaves the next report to the pump.
    armed = true;
    if (!(st->events & event) || !st->window) return;
    if (!Readable(Fd(s))) return;
    if (event == FD_READ && st->stream) {
        char b;
        if (::recv(Fd(s), &b, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) return; // the end: FD_CLOSE's
    }
    // Disarmed again because the event is posted right here; otherwise the pump would post it a
    // second time.
    armed = false;
    Post(s, *st, static_cast<unsigned>(event), 0);
}

// Sets the last error itself, so callers just return SOCKET_ERROR. Port and address are already in
// network order and are copied unchanged.
bool ToPosix(const sockaddr* a, int length, ::sockaddr_in* out) {
    if (!a || length < static_cast<int>(sizeof(sockaddr_in))) {
        t_lastError = WSAEFAULT;
        return false;
    }
    if (a->sa_family == kWinAfIpx) {
        t_lastError = WSAEPROTONOSUPPORT;
        return false;
    }
    if (a->sa_family != AF_INET) {
        t_lastError = WSAEAFNOSUPPORT;
        return false;
    }
    sockaddr_in in;
    // Copied out rather than read through a cast pointer, since the caller's bytes may not be
    // aligned for the structure.
    std::memcpy(&in, a, sizeof in);
    std::memset(out, 0, sizeof *out);
    out->sin_family = AF_INET;
    out->sin_port = in.sin_port;
    out->sin_addr.s_addr = in.sin_addr;
    return true;
}

// A missing or too small target is skipped silently, so accept and recvfrom still succeed for a
// caller that does not want the address.
void FromPosix(const ::sockaddr_in& in, sockaddr* a, int* length) {
    if (!a || !length || *length < static_cast<int>(sizeof(sockaddr_in))) return;
    sockaddr_in w{};
    w.sin_family = AF_INET;
    w.sin_port = in.sin_port;
    w.sin_addr = in.sin_addr.s_addr;
    std::memcpy(a, &w, sizeof w);
    *length = sizeof w;
}

// ---- look-ups --------------------------------------------------------------------------------

struct tRequest {
    // Guards cancelled and is held while the worker fills the buffer and posts.
    std::mutex lock;
    // True once the request is settled, either by a cancel or by its answer.
    bool cancelled = false;
    HWND window = nullptr;
    unsigned message = 0;
    HANDLE handle = 0;
    // The caller's memory, not owned: it has to stay valid until the message is posted or the
    // cancel returns.
    char* buffer = nullptr;
    int length = 0;
};

// Guards the counter and the table. Where both locks are held, this one is taken before a
// request's own lock; workers take just the latter, so the two cannot deadlock.
std::mutex g_requestLock;
// Starts at 1 because 0 is the look-up calls' failure result.
HANDLE g_nextRequest = 1;
// Weak pointers, since the worker owns the request: an entry that no longer locks belongs to a
// worker that has finished.
std::map<HANDLE, std::weak_ptr<tRequest>>& Requests() {
    static std::map<HANDLE, std::weak_ptr<tRequest>> requests;
    return requests;
}

// Packs an answer into the caller's buffer: the record, then the lists and texts.
class tAnswerWriter {
public:
    tAnswerWriter(char* buffer, int length, std::size_t head) : m_buf(buffer), m_len(length), m_pos(head) {}
    // Overflow sticks, so one check after several pieces is enough: a piece that does not fit
    // moves the position past the end and all later ones fail too.
    bool Fits() const { return m_pos <= static_cast<std::size_t>(m_len); }
    char* Text(const std::string& s) {
        Align(1);
        char* at = Take(s.size() + 1);
        if (at) std::memcpy(at, s.c_str(), s.size() + 1);
        return at;
    }
    // Reserves one slot more than count for the closing null and leaves the slots unset; the
    // caller fills them once Fits has passed.
    char** List(std::size_t count) {
        Align(alignof(char*));
        return reinterpret_cast<char**>(Take((count + 1) * sizeof(char*)));
    }
    char* Bytes(const void* data, std::size_t n) {
        char* at = Take(n);
        if (at) std::memcpy(at, data, n);
        return at;
    }

private:
    // Rounds the offset up to a multiple of a: with a = 8, offset 33 gives (33 + 7) / 8 * 8 = 40,
    // and 40 stays 40.
    void Align(std::size_t a) { m_pos = (m_pos + a - 1) / a * a; }
    char* Take(std::size_t n) {
        if (m_pos + n > static_cast<std::size_t>(m_len)) {
            m_pos = static_cast<std::size_t>(m_len) + 1;
            return nullptr;
        }
        char* at = m_buf + m_pos;
        m_pos += n;
        return at;
    }
    char* m_buf;
    int m_len;
    std::size_t m_pos;
};

// The two guarded codes are extensions that not every C library defines. Whatever is not listed
// counts as a failure that a retry will not cure.
int FromGai(int e) {
    switch (e) {
    case EAI_NONAME: return WSAHOST_NOT_FOUND;
    case EAI_AGAIN: return WSATRY_AGAIN;
#ifdef EAI_NODATA
    case EAI_NODATA: return WSANO_DATA;
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY: return WSANO_DATA;
#endif
    case EAI_MEMORY: return WSAENOBUFS;
    default: return WSANO_RECOVERY;
    }
}

// The answer as the worker found it, written into the buffer on delivery.
struct tAnswer {
    // A Winsock code; when it is not 0 the worker sends it on and leaves the caller's buffer
    // alone.
    int error = 0;
    std::string name;
    std::vector<std::uint32_t> addresses; // network order
    int port = -1;                        // network order, services only
    std::string protocol;
};

// Lays out record, name, alias list, address list, then the addresses. If the record took 32 bytes
// and pointers 8, a 7-letter name would end at 40, the empty alias list at 48, a list for two
// addresses at 72 and the addresses at 80. Returns WSAENOBUFS when the buffer is too short.
int WriteHost(const tAnswer& a, char* buffer, int length) {
    if (!buffer || length < static_cast<int>(sizeof(hostent))) return WSAENOBUFS;
    tAnswerWriter w(buffer, length, sizeof(hostent));
    hostent h{};
    h.h_addrtype = AF_INET;
    h.h_length = 4;
    h.h_name = w.Text(a.name);
    h.h_aliases = w.List(0);
    h.h_addr_list = w.List(a.addresses.size());
    // Has to come before the loop, because a list that did not fit is a null pointer.
    if (!w.Fits()) return WSAENOBUFS;
    for (std::size_t i = 0; i < a.addresses.size(); ++i) h.h_addr_list[i] = w.Bytes(&a.addresses[i], 4);
    if (!w.Fits()) return WSAENOBUFS;
    h.h_aliases[0] = nullptr;
    h.h_addr_list[a.addresses.size()] = nullptr;
    // The record goes in last, so a buffer that proves too small never receives one with null or
    // dangling members.
    std::memcpy(buffer, &h, sizeof h);
    return 0;
}

int WriteService(const tAnswer& a, char* buffer, int length) {
    if (!buffer || length < static_cast<int>(sizeof(servent))) return WSAENOBUFS;
    tAnswerWriter w(buffer, length, sizeof(servent));
    servent s{};
    s.s_name = w.Text(a.name);
    s.s_proto = w.Text(a.protocol);
    s.s_aliases = w.List(0);
    if (!w.Fits()) return WSAENOBUFS;
    s.s_aliases[0] = nullptr;
    // The cast keeps the 16 bits in network order. On a little-endian machine port 200 is held as
    // 0xC800, which reads as -14336 here but has the right bytes.
    s.s_port = static_cast<std::int16_t>(a.port);
    std::memcpy(buffer, &s, sizeof s);
    return 0;
}

// Registers the request, runs work on its own thread and returns the handle at once. The message
// carries the handle in WPARAM and the error in LPARAM. Returns 0 when no thread can be started.
template <class Work>
HANDLE StartRequest(HWND window, unsigned message, char* buffer, int length, bool service, Work work) {
    auto req = std::make_shared<tRequest>();
    req->window = window;
    req->message = message;
    req->buffer = buffer;
    req->length = length;
    {
        std::lock_guard<std::mutex> g(g_requestLock);
        // Numbered before the thread starts, because the worker puts the handle into its message.
        req->handle = g_nextRequest++;
        Requests()[req->handle] = req;
    }
    try {
        std::thread([req, service, work]() {
            // The look-up may block for long, so it runs without the lock and a cancel need not
            // wait for it.
            const tAnswer a = work();
            // Held through writing and posting: a cancel comes either before both, and nothing is
            // touched, or after both, and is told it is too late.
            std::lock_guard<std::mutex> g(req->lock);
            if (req->cancelled) return;
            int error = a.error;
            if (!error) error = service ? WriteService(a, req->buffer, req->length) : WriteHost(a, req->buffer, req->length);
            req->cancelled = true; // answered: a later cancel has nothing to stop
            win32::PostMessage(req->window, req->message, static_cast<WPARAM>(req->handle),
                               WSAMAKESELECTREPLY(0, static_cast<unsigned>(error)));
        }).detach();
    } catch (...) {
        // std::thread throws when the system refuses a new thread; the entry is taken back so that
        // no handle remains for a request that never ran.
        std::lock_guard<std::mutex> g(g_requestLock);
        Requests().erase(req->handle);
        t_lastError = WSAENOBUFS;
        return 0;
    }
    return req->handle;
}

} // namespace

int WSAGetLastError() {
    return t_lastError;
}

void WSASetLastError(int error) {
    t_lastError = error;
}

// Stops the pending look-ups and leaves the sockets as they are. Workers still inside a look-up
// run on, but find themselves cancelled and neither write nor post.
int WSACleanup() {
    std::lock_guard<std::mutex> g(g_requestLock);
    for (auto& [handle, weak] : Requests()) {
        if (auto req = weak.lock()) {
            std::lock_guard<std::mutex> r(req->lock);
            req->cancelled = true;
        }
    }
    Requests().clear();
    return 0;
}

// Replaces the socket's earlier selection as a whole and makes it non-blocking, also when events
// is 0.
int WSAAsyncSelect(SOCKET s, HWND window, unsigned int message, long events) {
    const int fd = Fd(s);
    if (fd < 0 || ::fcntl(fd, F_GETFL) < 0) return Fail(WSAENOTSOCK);
    tSocketState* st = Find(s);
    if (!st) return Fail(WSAENOTSOCK);
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return FailErrno();
    st->window = window;
    st->message = message;
    st->events = events;
    // Everything is armed afresh, so data or a connection that was already waiting is announced by
    // the next pump.
    st->readArmed = st->acceptArmed = st->closeArmed = true;
    // a connection that is up may write at once
    st->writeArmed = st->connected;
    return 0;
}

// Takes a snapshot of the selected sockets, polls them together without waiting and posts what is
// due. The entries of fds and ids match by index.
void WSAPumpSocketEvents() {
    std::vector<pollfd> fds;
    std::vector<SOCKET> ids;
    for (auto& [s, st] : Sockets()) {
        if (!st.events || !st.window) continue;
        short want = POLLIN;
        // A connected socket is writable nearly all the time, so POLLOUT is asked for just while
        // someone waits for it.
        if (st.connecting || st.writeArmed) want |= POLLOUT;
        fds.push_back(pollfd{Fd(s), want, 0});
        ids.push_back(s);
    }
    if (fds.empty() || ::poll(fds.data(), fds.size(), 0) <= 0) return;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        const short ev = fds[i].revents;
        if (!ev) continue;
        tSocketState* st = Find(ids[i]);
        if (!st) continue;
        const SOCKET s = ids[i];
        const int fd = fds[i].fd;
        if (st->connecting) {
            // The outcome of a connect shows as writable, error or hang-up; anything else means it
            // is still running.
            if (!(ev & (POLLOUT | POLLERR | POLLHUP))) continue;
            int err = 0;
            socklen_t len = sizeof err;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
            st->connecting = false;
            // Posted for failure as well, with the reason in the error part; a failed attempt then
            // gets no FD_WRITE.
            if (st->events & FD_CONNECT) Post(s, *st, FD_CONNECT, static_cast<unsigned>(FromErrno(err)));
            if (err) continue;
            st->connected = true;
            // The first FD_WRITE is posted right here; the next one waits until a send would have
            // blocked.
            st->writeArmed = false;
            if (st->events & FD_WRITE) Post(s, *st, FD_WRITE, 0);
            continue;
        }
        if (st->listening) {
            if ((ev & POLLIN) && st->acceptArmed && (st->events & FD_ACCEPT)) {
                st->acceptArmed = false;
                Post(s, *st, FD_ACCEPT, 0);
            }
            continue;
        }
        // Datagram sockets have no end of stream, so there is no FD_CLOSE to tell apart and no
        // peek is needed.
        if (!st->stream) {
            if ((ev & POLLIN) && st->readArmed && (st->events & FD_READ)) {
                st->readArmed = false;
                Post(s, *st, FD_READ, 0);
            }
            continue;
        }
        if (ev & (POLLIN | POLLHUP | POLLERR)) {
            char b;
            // Poll reports waiting data and the end of the stream alike; peeking one byte
            // separates them without consuming it: 1 is data, 0 an orderly end, -1 an error.
            // FD_CLOSE thus waits until the buffered data has been read.
            const ssize_t n = ::recv(fd, &b, 1, MSG_PEEK | MSG_DONTWAIT);
            if (n > 0) {
                if (st->readArmed && (st->events & FD_READ)) {
                    st->readArmed = false;
                    Post(s, *st, FD_READ, 0);
                }
            } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                if (st->closeArmed && (st->events & FD_CLOSE)) {
                    st->closeArmed = false;
                    Post(s, *st, FD_CLOSE, n == 0 ? 0u : static_cast<unsigned>(FromErrno(errno)));
                }
                // Keeps the check below from posting FD_WRITE for a stream that has ended.
                st->writeArmed = false;
            }
        }
        if ((ev & POLLOUT) && st->writeArmed && (st->events & FD_WRITE)) {
            st->writeArmed = false;
            Post(s, *st, FD_WRITE, 0);
        }
    }
}

HANDLE WSAAsyncGetHostByName(HWND window, unsigned int message, const char* name, char* buffer, int length) {
    if (!name || !buffer) {
        t_lastError = WSAEFAULT;
        return 0;
    }
    // Copied because the worker outlives this call and the caller's text may be gone by then.
    const std::string host(name);
    return StartRequest(window, message, buffer, length, false, [host]() {
        tAnswer a;
        addrinfo hints{};
        hints.ai_family = AF_INET;
        // Without a socket type getaddrinfo lists each address once per type, and the answer would
        // hold duplicates.
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_CANONNAME;
        addrinfo* list = nullptr;
        const int r = ::getaddrinfo(host.c_str(), nullptr, &hints, &list);
        if (r != 0) {
            a.error = FromGai(r);
            return a;
        }
        // The canonical name comes with the first entry of the list; the name asked for stands in
        // when there is none.
        a.name = list && list->ai_canonname ? list->ai_canonname : host;
        for (addrinfo* i = list; i; i = i->ai_next)
            if (i->ai_family == AF_INET && i->ai_addrlen >= sizeof(::sockaddr_in))
                a.addresses.push_back(reinterpret_cast<const ::sockaddr_in*>(i->ai_addr)->sin_addr.s_addr);
        ::freeaddrinfo(list);
        // A look-up that succeeds without a usable IPv4 address is still a failure to the caller.
        if (a.addresses.empty()) a.error = WSANO_DATA;
        return a;
    });
}

// The address is four raw bytes in network order, not text. A wrong family or length is refused at
// once, with no message to follow.
HANDLE WSAAsyncGetHostByAddr(HWND window, unsigned int message, const char* address, int addressLength,
                             int family, char* buffer, int length) {
    if (!address || !buffer) {
        t_lastError = WSAEFAULT;
        return 0;
    }
    if (family != AF_INET || addressLength != 4) {
        t_lastError = family == kWinAfIpx ? WSAEPROTONOSUPPORT : WSAEAFNOSUPPORT;
        return 0;
    }
    std::uint32_t ip;
    std::memcpy(&ip, address, 4);
    return StartRequest(window, message, buffer, length, false, [ip]() {
        tAnswer a;
        ::sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_addr.s_addr = ip;
        char host[NI_MAXHOST];
        // NI_NAMEREQD makes an address without a name fail; otherwise the numeric text would come
        // back as if it were the host name.
        const int r = ::getnameinfo(reinterpret_cast<const ::sockaddr*>(&in), sizeof in, host, sizeof host,
                                    nullptr, 0, NI_NAMEREQD);
        if (r != 0) {
            a.error = FromGai(r);
            return a;
        }
        a.name = host;
        a.addresses.push_back(ip);
        return a;
    });
}

HANDLE WSAAsyncGetServByName(HWND window, unsigned int message, const char* name, const char* protocol,
                             char* buffer, int length) {
    if (!name || !buffer) {
        t_lastError = WSAEFAULT;
        return 0;
    }
    // A null protocol is held as an empty string and turned back into null for the look-up, where
    // it matches any protocol.
    const std::string service(name), proto(protocol ? protocol : "");
    return StartRequest(window, message, buffer, length, true, [service, proto]() {
        tAnswer a;
        ::servent entry{};
        // The result's texts point into this array, so they are copied into the answer before it
        // goes out of scope. The reentrant call is needed because several workers may look up at
        // once.
        char work[1024];
        ::servent* result = nullptr;
        if (::getservbyname_r(service.c_str(), proto.empty() ? nullptr : proto.c_str(), &entry, work,
                              sizeof work, &result) != 0 ||
            !result) {
            a.error = WSANO_DATA;
            return a;
        }
        a.name = result->s_name ? result->s_name : service;
        a.protocol = result->s_proto ? result->s_proto : proto;
        a.port = result->s_port;
        return a;
    });
}

// On 0, no message will come and the buffer is free again. An unknown or already cancelled handle
// gives WSAEINVAL, an answered one WSAEALREADY.
int WSACancelAsyncRequest(HANDLE request) {
    std::shared_ptr<tRequest> req;
    {
        std::lock_guard<std::mutex> g(g_requestLock);
        auto it = Requests().find(request);
        if (it == Requests().end()) return Fail(WSAEINVAL);
        req = it->second.lock();
        Requests().erase(it);
    }
    if (!req) return Fail(WSAEALREADY);
    // Taken after the table lock is released. It may wait for a worker that is just delivering;
    // the flag then shows that the answer went out.
    std::lock_guard<std::mutex> r(req->lock);
    if (req->cancelled) return Fail(WSAEALREADY);
    req->cancelled = true;
    return 0;
}

// Opens IPv4 stream (1) and datagram (2) sockets with the default protocol. The socket starts out
// blocking: until a selection is made, connect and accept can wait, while the send and receive
// calls pass MSG_DONTWAIT and do not.
SOCKET socket(int family, int type, int protocol) {
    if (family == kWinAfIpx) {
        t_lastError = WSAEPROTONOSUPPORT;
        return INVALID_SOCKET;
    }
    if (family != AF_INET) {
        t_lastError = WSAEAFNOSUPPORT;
        return INVALID_SOCKET;
    }
    if (type != 1 && type != 2) { // stream, datagram
        t_lastError = WSAESOCKTNOSUPPORT;
        return INVALID_SOCKET;
    }
    if (protocol != 0) {
        t_lastError = WSAEPROTONOSUPPORT;
        return INVALID_SOCKET;
    }
    const int fd = ::socket(AF_INET, int(type == 1 ? SOCK_STREAM : SOCK_DGRAM) | int(SOCK_CLOEXEC), 0);
    if (fd < 0) {
        FailErrno();
        return INVALID_SOCKET;
    }
    tSocketState st;
    st.stream = type == 1;
    Sockets()[static_cast<SOCKET>(fd)] = st;
    return static_cast<SOCKET>(fd);
}

int setsockopt(SOCKET s, int level, int option, const char* value, int length) {
    if (!Find(s)) return Fail(WSAENOTSOCK);
    if (level != kWinSolSocket || option != kWinSoBroadcast) return Fail(WSAENOPROTOOPT);
    if (!value || length < 1) return Fail(WSAEFAULT);
    // Cleared first because the caller may pass fewer than four bytes: a single byte of 0xFF still
    // gives a non-zero value, which the next line turns into 1.
    int on = 0;
    std::memcpy(&on, value, std::min<int>(length, sizeof on));
    on = on ? 1 : 0;
    if (::setsockopt(Fd(s), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) < 0) return FailErrno();
    return 0;
}

int bind(SOCKET s, const sockaddr* address, int length) {
    if (!Find(s)) return Fail(WSAENOTSOCK);
    ::sockaddr_in in;
    if (!ToPosix(address, length, &in)) return SOCKET_ERROR;
    if (::bind(Fd(s), reinterpret_cast<const ::sockaddr*>(&in), sizeof in) < 0) return FailErrno();
    return 0;
}

int listen(SOCKET s, int backlog) {
    tSocketState* st = Find(s);
    if (!st) return Fail(WSAENOTSOCK);
    if (!st->stream) return Fail(WSAEOPNOTSUPP);
    if (::listen(Fd(s), backlog) < 0) return FailErrno();
    // From here on the pump treats a readable socket as a waiting connection and posts FD_ACCEPT
    // instead of reading from it.
    st->listening = true;
    return 0;
}

SOCKET accept(SOCKET s, sockaddr* address, int* length) {
    tSocketState* st = Find(s);
    if (!st) {
        Fail(WSAENOTSOCK);
        return INVALID_SOCKET;
    }
    ::sockaddr_in in{};
    socklen_t len = sizeof in;
    const int fd = ::accept4(Fd(s), reinterpret_cast<::sockaddr*>(&in), &len, SOCK_CLOEXEC);
    // Saved because Rearm polls and may change errno.
    const int err = errno;
    Rearm(s, FD_ACCEPT);
    if (fd < 0) {
        Fail(FromErrno(err));
        return INVALID_SOCKET;
    }
    const tSocketState& listener = *Find(s);
    tSocketState c;
    c.stream = true;
    c.connected = true;
    // the new socket takes the listener's selection, as its events
    c.window = listener.window;
    c.message = listener.message;
    c.events = listener.events;
    // Non-blocking mode is not inherited from the listener on Linux, so it is set again for a
    // socket that takes over a selection.
    if (listener.events) {
        const int flags = ::fcntl(fd, F_GETFL);
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    }
    // Its events start armed, so data that arrived before the accept is announced by the next
    // pump.
    Sockets()[static_cast<SOCKET>(fd)] = c;
    FromPosix(in, address, length);
    return static_cast<SOCKET>(fd);
}

int connect(SOCKET s, const sockaddr* address, int length) {
    tSocketState* st = Find(s);
    if (!st) return Fail(WSAENOTSOCK);
    ::sockaddr_in in;
    if (!ToPosix(address, length, &in)) return SOCKET_ERROR;
    if (::connect(Fd(s), reinterpret_cast<const ::sockaddr*>(&in), sizeof in) == 0) {
        st->connected = true;
        if (st->events && st->window) {
            if (st->events & FD_CONNECT) Post(s, *st, FD_CONNECT, 0);
            if (st->events & FD_WRITE) Post(s, *st, FD_WRITE, 0);
            // With a selection, even a connect that finished at once reports "would block", so the
            // caller has a single path: wait for FD_CONNECT.
            return Fail(WSAEWOULDBLOCK);
        }
        return 0;
    }
    if (errno == EINPROGRESS) {
        st->connecting = true;
        return Fail(WSAEWOULDBLOCK);
    }
    return FailErrno();
}

// The flags argument is ignored. The result may be less than length when the system's buffer takes
// just a part.
int send(SOCKET s, const char* data, int length, int) {
    tSocketState* st = Find(s);
    if (!st) return Fail(WSAENOTSOCK);
    if (length < 0 || (!data && length > 0)) return Fail(WSAEFAULT);
    const ssize_t n = ::send(Fd(s), data, static_cast<std::size_t>(length), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
        const int err = errno;
        // The pump posts FD_WRITE once there is room again, which tells a stream's owner to retry.
        if (err == EAGAIN || err == EWOULDBLOCK) st->writeArmed = true;
        return Fail(FromErrno(err));
    }
    return static_cast<int>(n);
}

int sendto(SOCKET s, const char* data, int length, int, const sockaddr* to, int toLength) {
    tSocketState* st = Find(s);
    if (!st) return Fail(WSAENOTSOCK);
    if (length < 0 || (!data && length > 0)) return Fail(WSAEFAULT);
    ::sockaddr_in in;
    if (!ToPosix(to, toLength, &in)) return SOCKET_ERROR;
    const ssize_t n = ::sendto(Fd(s), data, static_cast<std::size_t>(length), MSG_NOSIGNAL | MSG_DONTWAIT,
                               reinterpret_cast<const ::sockaddr*>(&in), sizeof in);
    if (n < 0) {
        const int err = errno;
        if (err == EAGAIN || err == EWOULDBLOCK) st->writeArmed = true;
        return Fail(FromErrno(err));
    }
    return static_cast<int>(n);
}

int recv(SOCKET s, char* data, int length, int) {
    if (!Find(s)) return Fail(WSAENOTSOCK);
    if (length < 0 || (!data && length > 0)) return Fail(WSAEFAULT);
    const ssize_t n = ::recv(Fd(s), data, static_cast<std::size_t>(length), MSG_DONTWAIT);
    const int err = errno;
    // Comes after the read, so that it sees what is left: more data posts FD_READ again, while the
    // end of the stream is left to the pump's FD_CLOSE.
    Rearm(s, FD_READ);
    if (n < 0) return Fail(FromErrno(err));
    return static_cast<int>(n);
}

int recvfrom(SOCKET s, char* data, int length, int, sockaddr* from, int* fromLength) {
    if (!Find(s)) return Fail(WSAENOTSOCK);
    if (length < 0 || (!data && length > 0)) return Fail(WSAEFAULT);
    ::sockaddr_in in{};
    socklen_t len = sizeof in;
    // MSG_TRUNC makes the result the datagram's full length: a 700-byte datagram read into 512
    // bytes gives 700, which the size check below reports as WSAEMSGSIZE. The first 512 bytes are
    // in the buffer and the rest is lost.
    const ssize_t n = ::recvfrom(Fd(s), data, static_cast<std::size_t>(length), MSG_DONTWAIT | MSG_TRUNC,
                                 reinterpret_cast<::sockaddr*>(&in), &len);
    const int err = errno;
    Rearm(s, FD_READ);
    if (n < 0) return Fail(FromErrno(err));
    // Done before the size check, so the sender is known even for a datagram that was cut off.
    FromPosix(in, from, fromLength);
    if (n > length) return Fail(WSAEMSGSIZE);
    return static_cast<int>(n);
}

int closesocket(SOCKET s) {
    auto it = Sockets().find(s);
    if (it == Sockets().end()) return Fail(WSAENOTSOCK);
    // The entry goes before the descriptor, and goes even if close fails: the system reuses the
    // number, and a new socket must not meet old state.
    Sockets().erase(it);
    if (::close(Fd(s)) < 0) return FailErrno();
    return 0;
}

namespace {

// getpeername and getsockname: one of the socket's two addresses.
template <class Query> int SocketAddress(SOCKET s, sockaddr* address, int* length, Query query) {
    if (!Find(s)) return Fail(WSAENOTSOCK);
    // Unlike accept and recvfrom, where the address is optional, a missing or short buffer is an
    // error here because the address is the whole result.
    if (!address || !length || *length < static_cast<int>(sizeof(sockaddr_in))) return Fail(WSAEFAULT);
    ::sockaddr_in in{};
    socklen_t len = sizeof in;
    if (query(Fd(s), reinterpret_cast<::sockaddr*>(&in), &len) < 0) return FailErrno();
    FromPosix(in, address, length);
    return 0;
}

} // namespace

int getpeername(SOCKET s, sockaddr* address, int* length) {
    return SocketAddress(s, address, length, [](int fd, ::sockaddr* a, socklen_t* l) { return ::getpeername(fd, a, l); });
}

int getsockname(SOCKET s, sockaddr* address, int* length) {
    return SocketAddress(s, address, length, [](int fd, ::sockaddr* a, socklen_t* l) { return ::getsockname(fd, a, l); });
}

std::uint32_t inet_addr(const char* text) {
    if (!text) return INADDR_NONE;
    in_addr a{};
    if (::inet_pton(AF_INET, text, &a) != 1) return INADDR_NONE;
    return a.s_addr;
}

} // namespace winsock

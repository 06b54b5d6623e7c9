/*
 * Moves bytes between loopback sockets on plain POSIX calls and returns how many arrived, one
 * function for datagrams and one for a stream. Both get their bound sockets from BoundSocket,
 * which also reports the port to aim at. The sockets are non-blocking and one thread plays sender
 * and receiver in turn, so each loop sends a portion, drains the other end and waits in poll when
 * nothing is there. No state is kept between calls.
 */
#include "platform/winsock/winsock_bench.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace winsock_bench {
namespace {

int BoundSocket(int type, sockaddr_in& at) {
    const int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    at = sockaddr_in{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof at;
    // The zeroed port lets bind choose a free one; getsockname writes it back into at, where the
    // callers read the address to send or connect to.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) < 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &len) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Gives up after one second and reports nothing, so a return is no proof of data; RawDatagrams
// simply tries its receive again.
void WaitReadable(int fd) {
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, 1000);
}

} // namespace

long long RawDatagrams(int count, int size, int batch) {
    sockaddr_in a{}, b{};
    const int from = BoundSocket(SOCK_DGRAM, a), to = BoundSocket(SOCK_DGRAM, b);
    if (from < 0 || to < 0) return -1;
    std::vector<char> out(static_cast<std::size_t>(size), 'd'), in(512);
    long long received = 0;
    for (int sent = 0; sent < count;) {
        // The last batch is cut to what is left: count 10 and batch 4 give 4, 4 and 2.
        const int n = sent + batch > count ? count - sent : batch;
        for (int i = 0; i < n; ++i)
            ::sendto(from, out.data(), out.size(), 0, reinterpret_cast<const sockaddr*>(&b), sizeof b);
        sent += n;
        for (int got = 0; got < n;) {
            sockaddr_in sender{};
            socklen_t len = sizeof sender;
            const ssize_t r = ::recvfrom(to, in.data(), in.size(), 0, reinterpret_cast<sockaddr*>(&sender), &len);
            // Progress needs r above 0, so size must be at least 1. A datagram over 512 bytes is
            // cut to the buffer and counts as 512.
            if (r > 0) {
                received += r;
                ++got;
            } else {
                WaitReadable(to);
            }
        }
    }
    ::close(from);
    ::close(to);
    return received;
}

long long RawStream(long long total, int piece) {
    sockaddr_in at{};
    const int listener = BoundSocket(SOCK_STREAM, at);
    if (listener < 0 || ::listen(listener, 3) < 0) return -1;
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ::connect(client, reinterpret_cast<const sockaddr*>(&at), sizeof at);
    // The non-blocking connect returns before the handshake is done; the listener turns readable
    // once the connection can be accepted.
    WaitReadable(listener);
    const int server = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (server < 0) return -1;
    // Writable means that the client's side of the connect has finished.
    pollfd w{client, POLLOUT, 0};
    ::poll(&w, 1, 1000);
    std::vector<char> out(static_cast<std::size_t>(piece), 's'), in(8192);
    long long sent = 0, received = 0;
    std::size_t offset = 0;
    while (received < total) {
        if (sent < total) {
            // Bounded by the rest of the piece and of the total: piece 1000, offset 600 and 300
            // bytes still to send give 300.
            const std::size_t want = static_cast<std::size_t>(std::min<long long>(piece - offset, total - sent));
            const ssize_t n = ::send(client, out.data() + offset, want, MSG_NOSIGNAL);
            if (n > 0) {
                sent += n;
                offset = (offset + static_cast<std::size_t>(n)) % static_cast<std::size_t>(piece);
            }
        }
        for (;;) {
            const ssize_t r = ::recv(server, in.data(), in.size(), 0);
            if (r <= 0) break;
            received += r;
        }
        // The client is watched just while there is something to send; an idle stream socket is
        // nearly always writable and would end each wait at once.
        pollfd p[2] = {{server, POLLIN, 0}, {client, POLLOUT, 0}};
        ::poll(p, sent < total ? 2 : 1, 1000);
    }
    ::close(client);
    ::close(server);
    ::close(listener);
    return received;
}

} // namespace winsock_bench

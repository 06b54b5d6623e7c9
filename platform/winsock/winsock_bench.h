#pragma once
// The benchmarks' direct baseline for the socket layer: the same loopback transfers written
// straight on POSIX sockets, with no stand-in, records or queues in between. Main thread.
#include <cstddef>
#include <cstdint>

namespace winsock_bench {

// count datagrams of size bytes from one loopback socket to another, batch at a time, each
// batch received (sendto, poll, recvfrom) before the next is sent. The bytes received; -1 when
// the sockets could not be made.
long long RawDatagrams(int count, int size, int batch);
// total bytes over a loopback stream connection in pieces of piece bytes, written (send) and
// read (recv) in turn with poll in between. The bytes received; -1 when it could not connect.
long long RawStream(long long total, int piece);

} // namespace winsock_bench

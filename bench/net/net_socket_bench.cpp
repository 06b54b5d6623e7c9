// The socket layer over loopback against the same transfers written straight on POSIX sockets:
// 100,000 datagrams of 256 bytes in batches of 64 (each batch received before the next goes),
// and 100 MB of stream in 64 KB pieces. Ours goes through netSend / netRecv and netWrite /
// netRead with the message pump (sysEvent) delivering the socket events to the network window.
// Processor time, median of three interleaved rounds; the program prints ours over the
// reference for each.
#include "engine/window/zWin32.h"
#include "engine/net/zNet_Win32.h"
#include "platform/winsock/winsock_bench.h"

#include "bench/net/net_datagrams.h"
#include "bench/support/side_by_side.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kDatagrams = 100000;
constexpr int kDatagramSize = 256;
constexpr int kBatch = 64;
constexpr long long kStreamBytes = 100LL << 20;
constexpr int kPiece = 64 << 10;

using netbench::Loopback;

long long OursDatagrams() {
    const zTNetAddress any = Loopback();
    zNET_HANDLE from = netListenPacket(&any);
    if (!from) return -1;
    const long long received = netbench::LayerDatagrams(from, kDatagrams, kDatagramSize, kBatch);
    netClose(from);
    return received;
}

zNET_HANDLE g_accepted = nullptr;
int Accept(zNET_HANDLE h) {
    g_accepted = h;
    return 0;
}

long long OursStream() {
    const zTNetAddress any = Loopback();
    g_accepted = nullptr;
    zNET_HANDLE listener = netListenStream(&any, &Accept);
    if (!listener) return -1;
    zNET_HANDLE client = netConnect(netGetLocalAddr(listener));
    if (!client) return -1;
    while (!g_accepted) {
        sysEvent();
        netAcceptPendingConnections();
    }
    std::vector<char> out(kPiece, 's'), in(8192);
    long long sent = 0, received = 0;
    while (received < kStreamBytes) {
        // a piece while the last one has gone out
        if (sent < kStreamBytes && static_cast<zTNetSocket*>(client)->pendingSize == 0) {
            netWrite(client, out.data(), kPiece, 1);
            sent += kPiece;
        }
        sysEvent();
        int r;
        while ((r = netRead(g_accepted, in.data(), int(in.size()))) > 0) received += r;
    }
    netClose(client);
    netClose(g_accepted);
    netClose(listener);
    return received;
}

template <class F> double Seconds(F&& run, long long expected) {
    long long got = 0;
    const double s = korvad_bench::TimeProcess([&] { got = run(); });
    return got == expected ? s : -1;
}

} // namespace

int main() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!netStartUp(nullptr)) {
        std::printf("net_socket_bench: no network window\n");
        return 1;
    }
    korvad_bench::PrintMedianRatio(
        "100,000 datagrams of 256 bytes", 3,
        [] { return Seconds(OursDatagrams, 1LL * kDatagrams * kDatagramSize); },
        [] {
            return Seconds([] { return winsock_bench::RawDatagrams(kDatagrams, kDatagramSize, kBatch); },
                           1LL * kDatagrams * kDatagramSize);
        });
    korvad_bench::PrintMedianRatio(
        "100 MB of stream", 3, [] { return Seconds(OursStream, kStreamBytes); },
        [] { return Seconds([] { return winsock_bench::RawStream(kStreamBytes, kPiece); }, kStreamBytes); });
    netExit();
    return 0;
}

#pragma once
// The socket layer's side of the datagram benchmarks: count datagrams of size bytes from one
// socket (null: the layer's default one) to a new one over loopback, in batches, each batch
// received before the next goes. The bytes received, or -1 when no socket opened.
#include "engine/window/zWin32.h"
#include "engine/net/zNet_Win32.h"

#include <vector>

namespace netbench {

inline zTNetAddress Loopback() {
    zTNetAddress a;
    a.type = zNET_ADDR_IP;
    a.SetIP(0x7F000001);
    return a;
}

inline long long LayerDatagrams(zNET_HANDLE from, int count, int size, int batch) {
    const zTNetAddress any = Loopback();
    zNET_HANDLE to = netListenPacket(&any);
    if (!to) return -1;
    const zTNetAddress dest = *netGetLocalAddr(to);
    std::vector<char> out(static_cast<std::size_t>(size), 'd');
    long long received = 0;
    for (int sent = 0; sent < count;) {
        const int n = sent + batch > count ? count - sent : batch;
        for (int i = 0; i < n; ++i) netSend(&dest, out.data(), size, from);
        sent += n;
        for (int got = 0; got < n;) {
            if (zTNetPacket* p = netRecv(to)) {
                received += p->length;
                ++got;
            } else {
                sysEvent();
            }
        }
    }
    netClose(to);
    return received;
}

} // namespace netbench
